// Tool profiles over tools of any content: a tools stream read into a grey
// and a colour image, then the curve of every profile tool computed once
// per colour channel.
#include "FuzzEntry.h"

#include "core/Errors_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "measure/SpcImg_U.h"
#include "tools/ImgTool_L.h"

#include <QtCore/QBuffer>

#include <cstdlib>

namespace {

// Returns one image per colour mode, created on the first request and then kept for later calls,
// so inputs don't pay for creating it again. Because its slot 0 is reused, a caller must leave the
// tool list empty when it is done, as CurvesOf does.
PImgBuffer FuzzProfileImage(bool Colour)
{
    static tImgBuff *Grey = nullptr, *Rgb = nullptr;
    tImgBuff *&B = Colour ? Rgb : Grey;
    if (!B) {
        B = new tImgBuff;
        ImgBuffCreate(B, 1, 64, 64, Colour ? QStringLiteral("FUZZPROFRGB") : QStringLiteral("FUZZPROF"),
                      Colour ? itRGB24 : itWord, true);
        if (Colour)
            ImgSlot(B, 0).DataHdrImg.IndexPalette = ImgPaletteRGB;
        // Registered once for each image created, so the handler can run twice. The first run
        // destroys both images and nulls the pointers; the second then finds nothing to free.
        std::atexit([] {
            for (tImgBuff *P : {Grey, Rgb})
                if (P) {
                    ImgBuffDestroy(P);
                    delete P;
                }
            Grey = Rgb = nullptr;
        });
    }
    return B;
}

void CurvesOf(PImgBuffer B, const QByteArray &Bytes)
{
    QByteArray Copy = Bytes;
    QBuffer Dev(&Copy);
    Dev.open(QIODevice::ReadOnly);
    ImgToolReadFile(B, 0, {}, false, Dev);
    int32_t N = 0;
    ImgToolCount(B, 0, -1, -1, N);
    for (int32_t i = 0; i < N && i < 64; ++i) {
        const int32_t Type = ImgToolGetType(B, 0, i);
        if (!SpcImgIsProfileTool(Type))
            continue;
        for (int32_t Ch = 0; Ch < SpcImgCurveCount(B, 0); ++Ch) {
            TSpcBuffHdr Bd;
            Bd.ToolsUID = ImgToolGetUID(B, 0, i);
            Bd.ColorChannel = Ch;
            Bd.iImg = 0;
            Bd.hSpc = 0;
            Bd.nGraphSpc = Ch;
            // A rejected tool is a normal result here and the next channel goes on. An exception
            // not derived from EPictoraError still escapes and ends the run as a finding.
            try {
                SpcImgCalcCurve(B, Bd);
            } catch (const EPictoraError &) {
            }
        }
    }
    // Without this the tools of one input would remain in the shared image for the next, and a
    // result would depend on the order of inputs.
    ImgToolListSetLength(B, 0, 0);
}

} // namespace

int FuzzToolProfile(const uint8_t *Data, size_t Size)
{
    const QByteArray Bytes = FuzzBytes(Data, Size);
    CurvesOf(FuzzProfileImage(false), Bytes);
    CurvesOf(FuzzProfileImage(true), Bytes);
    return 0;
}
