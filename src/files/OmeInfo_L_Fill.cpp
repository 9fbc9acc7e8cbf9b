// OME metadata refreshed from an image's own headers, for a converted copy
// about to be saved.
#include "files/OmeInfo_L_Fill.h"

#include "core/Img_H.h"
#include "imagebuffer/ImgMetric_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "platform/CodePage.h"
#include "platform/FormatSettings.h"
#include "services/LanguageTranslator_L.h"

#include <cmath>

namespace {
constexpr int32_t OmeFillUnitNm = 3;
}

QString OmePixelTypeText(const TDataHdrImg &DataHdr, const TFileHdrImg &FileHdr)
{
    const int32_t F = FileHdr.Flags;
    const bool Colour = DataHdr.IndexPalette == ImgPaletteRGB;
    auto Pick = [Colour](const char *Mono, const char *ColourKey) {
        return Colour ? LngTranslate(QString::fromLatin1(ColourKey)) : QString::fromLatin1(Mono);
    };
    if (F & fhiFloat64)
        return Pick("double", "<$RGB float$>");
    if (F & fhiFloat32)
        return Pick("float", "<$RGB float$>");
    if (F & fhiMono16)
        return QStringLiteral("int32");
    if (F & fhiData16)
        return Pick("uint16", "<$RGB48$>");
    if (F & fhiData8)
        return Pick("uint8", "<$RGB24$>");
    return {};
}

void OmeFillInfo(tImgBuff *Buffer, int32_t Index)
{
    const tImg &Img = ImgSlot(Buffer, Index);
    const TDataHdrImg &D = Img.DataHdrImg;
    auto *O = dynamic_cast<TOmeInfo *>(D.OmeInfo.get());
    if (!O)
        return;
    O->SetCreator(PlatAnsiToString(D.SoftwareName));
    O->SetMicroscopeModel(D.MicroscopeType);
    O->SetObjectiveNominalMagn(D.EMSMagnification);
    O->SetDetectorVoltage(0, D.EMSHightVoltage / 1000.0); // only onto a listed detector
    O->SetExperimenterUserName(PlatAnsiToString(D.AuthorCreator));
    if (O->ImageID().isEmpty())
        O->SetImageID(QStringLiteral("image:%1").arg(Index));
    if (O->GetImageName().isEmpty())
        O->SetImageName(ImgGetName(Buffer, Index));
    // OME dates are ISO dates, whatever the locale's time separator.
    O->SetImageAcquisitionDate(PlatFormatDateTime(QStringLiteral("yyyy-mm-dd\"T\"hh\":\"nn\":\"ss"), D.DateTime));
    O->SetImageDescription(D.Specimen);
    if (O->ImagePixelsID().isEmpty())
        O->SetImagePixelsID(QStringLiteral("Pixels:01"));
    O->SetImagePixelsDimOrder(QStringLiteral("XYZCT"));
    O->SetImagePixelsType(OmePixelTypeText(D, Img.FileHdrImg));
    O->SetImagePixelsSizeC(1);
    O->SetImagePixelsSizeT(1);
    O->SetImagePixelsSizeX(D.Xsize);
    O->SetImagePixelsSizeY(D.Ysize);
    O->SetImagePixelsSizeZ(1);
    O->SetImagePixelsSignBits(D.NumBits);
    // The width of a pixel: the step from column 0 to column 1, which neither
    // the origin nor a calibration offset changes. The pixel size is passed
    // so that an uncalibrated image keeps the size it always stored.
    const double P = ImgGetPixelSizeX(Buffer, Index);
    const double Size = std::fabs(ImgPixelToMetricXF(Buffer, Index, 1.0, P, OmeFillUnitNm) -
                                  ImgPixelToMetricXF(Buffer, Index, 0.0, P, OmeFillUnitNm));
    O->SetImagePixelsPhysSizeX(Size);
    O->SetImagePixelsPhysSizeY(Size);
    O->SetImagePixelsPhysSizeZ(1);
    O->SetImagePixelsChannelSamplesPerPixel(0, D.IndexPalette == ImgPaletteRGB ? 3 : 1);
}
