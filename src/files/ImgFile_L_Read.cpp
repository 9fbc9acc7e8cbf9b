// Reading a page of an own TIFF file into an image slot.
#include "files/ImgFile_L.h"

#include "core/Array_L.h"
#include "core/ByteStream_L.h"
#include "core/Extension_L.h"
#include "files/Tiff_L.h"
#include "imagebuffer/ArrPixel_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/DynBitmap_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagebuffer/Img_L.h"
#include "services/EventProc_L.h"
#include "tools/ImgTool_L.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QtEndian>
#include <QtGui/QImage>
#include <QtGui/QPicture>

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t LayoutOlder = 333000;

// Whether the page holds X x Y pixels of Type as the headers say; unencoded
// pixels must stand in the file whole.
bool PagePixelsFit(tTiffFile &Tiff, int32_t Page, const TDataHdrImg &D, int32_t Type)
{
    int32_t W = 0, H = 0;
    TiffGetTagLong(Tiff, Page, TiffTagImageWidth, W, 0, false);
    TiffGetTagLong(Tiff, Page, TiffTagImageLength, H, 0, false);
    return W == D.Xsize && H == D.Ysize && W > 0 && H > 0 &&
           (D.EncryptMode != 0 || int64_t(W) * H * TypeGetSize(Type) <= Tiff.SourceSize);
}

// The page's pixels into h, an array of the page's shape and type.
bool ReadPixelsInto(tTiffFile &Tiff, int32_t Page, const TDataHdrImg &D, int32_t Type, int32_t h)
{
    try {
        TArrSession S(h, ArrSessionWrite);
        bool Ok = S.Opened() && (D.EncryptMode != 0 ? TiffReadImage(Tiff, Page, h) : TiffReadRawImage(Tiff, Page, h));
        int32_t Layout = LayoutOlder;
        TiffGetTagLong(Tiff, Page, TiffPrvLayout, Layout, LayoutOlder, true);
        if (Ok && Layout != LayoutOlder && ImgItemTypeIsRGB(Type))
            ArrSwapRB(h);
        return S.Close() && Ok;
    } catch (...) {
        return false;
    }
}

// The page's pixels into a new array of X x Y of Type; -1 when they cannot be read.
int32_t ReadPagePixels(tTiffFile &Tiff, int32_t Page, const TDataHdrImg &D, int32_t Type)
{
    int32_t h = -1;
    if (!ArrCreate(h, D.Xsize, D.Ysize, 1, Type))
        return -1;
    ArrSetCanBeSwapped(h, false);
    if (!ReadPixelsInto(Tiff, Page, D, Type, h)) {
        ArrFree(h);
        return -1;
    }
    return h;
}

// Unencoded pixels go straight into the slot's own array when it already has
// the page's shape and type and holds its data: a reopened image or the next
// page of a series then costs no fresh memory. The read is checked against
// the file first, so it fails only when the file changes under it or the disk
// fails. Encoded pages, which may prove broken half way, are read aside.
bool ReadsInPlace(int32_t Slot, const TDataHdrImg &D, int32_t Type)
{
    int32_t X = 0, Y = 0, Z = 0;
    return D.EncryptMode == 0 && ArrGetDims(Slot, X, Y, Z) && X == D.Xsize && Y == D.Ysize && Z == 1 &&
           ArrGetItemType(Slot) == Type && ArrGetData(Slot) != nullptr;
}

} // namespace

// The pixels of Src become Dst's, both in memory and of one shape and type:
// the data blocks change places, or, where they cannot, the bytes are copied.
bool ImgFileTakePixels(int32_t Dst, int32_t Src)
{
    TArrSession W(Dst, ArrSessionWrite);
    TArrSession R(Src, ArrSessionWrite);
    if (!W.Opened() || !R.Opened())
        return false;
    if (!ArrExchangeData(Dst, Src)) {
        void *D = ArrGetData(Dst);
        const void *S = ArrGetData(Src);
        if (!D || !S || ArrGetDataSize(Dst) != ArrGetDataSize(Src))
            return false;
        std::memcpy(D, S, size_t(ArrGetDataSize(Src)));
    }
    return W.Close();
}

int32_t ImgFileTiffPageType(int32_t Flags, int32_t Samples, int32_t Bits)
{
    if (Flags & fhiLegacyFloat80)
        return itFloat64;
    if (Flags & fhiLegacyFloat40)
        return itWord;
    if (Samples == 3) {
        switch (Bits) {
        case 8: return itRGB24;
        case 16: return itRGB48;
        case 32: return itRGBF32;
        default: return itNone;
        }
    }
    if (Samples == 1) {
        switch (Bits) {
        case 8: return itByte;
        case 16: return itWord;
        case 32: return itFloat32;
        case 64: return itFloat64;
        default: return itNone;
        }
    }
    return itNone;
}

bool ImgFileReadTiffImage(PImgBuffer Buff, int32_t Index, tTiffFile &Tiff, int32_t Page)
{
    if (!Buff || Index < 0 || Index >= int32_t(Buff->ImgArr.size()) || Page < 0 ||
        Page >= int32_t(Tiff.TiffsData.size()))
        return false;
    TDataHdrImg D;
    ImgDataHdrInit(D);
    D.MetricCoeffX = D.MetricCoeffY = 1.0f;
    PExtContainer Ext;
    ExtContainerCreate(Ext);
    D.Extension = Ext;
    TFileHdrImg F;
    ImgFileHdrInit(F);
    ImgFileReadTiffHeader(F, D, nullptr, Tiff, Page);
    if (D.Xsize < 1 || D.Ysize < 1)
        return false;
    uint16_t Samples = 1, Bits = 8;
    TiffGetTagShort(Tiff, Page, TiffTagSamplesPerPixel, Samples, 1, false);
    TiffGetTagShort(Tiff, Page, TiffTagBitsPerSample, Bits, 8, false);
    const int32_t Type = ImgFileTiffPageType(F.Flags, Samples, Bits);
    if (Type == itNone)
        return false;
    if (!PagePixelsFit(Tiff, Page, D, Type))
        return false;

    tImg &S = Buff->ImgArr[size_t(Index)];
    if (ReadsInPlace(S.hImgZ, D, Type)) {
        // The swap type first: a write-through policy would write the whole
        // array out again when the read's session closes.
        ArrSetSwapType(S.hImgZ, 2);
        if (!ReadPixelsInto(Tiff, Page, D, Type, S.hImgZ))
            return false;
    } else {
        const int32_t Pixels = ReadPagePixels(Tiff, Page, D, Type);
        if (Pixels < 0)
            return false;
        bool Ok = ImgSetSize(Buff, Index, D.Xsize, D.Ysize, Type);
        if (Ok) {
            ArrSetSwapType(S.hImgZ, 2);
            Ok = ImgFileTakePixels(S.hImgZ, Pixels);
        }
        ArrFree(Pixels);
        if (!Ok)
            return false;
    }

    // The image keeps its own extension container, which takes the page's blocks.
    const PExtContainer Own = S.DataHdrImg.Extension;
    ImgDataHdrCopy(S.DataHdrImg, D);
    S.DataHdrImg.Extension = Own;
    S.DataHdrImg.Xsize = D.Xsize;
    S.DataHdrImg.Ysize = D.Ysize;
    S.DataHdrImg.IndexPalette = ImgItemTypeIsRGB(Type) ? ImgPaletteRGB : (D.IndexPalette == ImgPaletteRGB ? 0 : D.IndexPalette);
    const int32_t TypeBits = S.FileHdrImg.Flags & (fhiData8 | fhiFloat32 | fhiFloat64 | fhiData16);
    S.FileHdrImg = F;
    S.FileHdrImg.Flags = (F.Flags & ~(fhiData8 | fhiFloat32 | fhiFloat64 | fhiData16)) | TypeBits;
    if (Own) {
        ExtContainerClear(Own);
        ExtContainerCopy(Own, Ext, tCopyParams());
    }

    int32_t Type50 = 0;
    uint32_t Count = 0;
    if (TiffGetTagInfo(Tiff, Page, 50, Type50, Count, true) && Count > 0)
        TiffGetTagArr(Tiff, Page, 50, S.hImgX, true);
    if (TiffGetTagInfo(Tiff, Page, 51, Type50, Count, true) && Count > 0)
        TiffGetTagArr(Tiff, Page, 51, S.hImgY, true);

    tOprHdrImg &O = S.OprHdrImg;
    for (int k = 0; k < ImgGammaChannels; ++k) {
        uint16_t N = 0;
        TiffGetTagShort(Tiff, Page, 122 + 3 * k, N, 0, true);
        if (N == 0)
            continue;
        TDynSingleArr X(N, 0.0f), Y(N, 0.0f);
        TiffGetTagData(Tiff, Page, 123 + 3 * k, X.data(), int64_t(N) * 4, true);
        TiffGetTagData(Tiff, Page, 124 + 3 * k, Y.data(), int64_t(N) * 4, true);
        O.GammaPointsX[size_t(k)] = std::move(X);
        O.GammaPointsY[size_t(k)] = std::move(Y);
    }

    QImage Thumb;
    if (Buff->hGlyphImg >= 0 && TiffGetTagBitmap(Tiff, Page, 53, &Thumb, true) && !Thumb.isNull()) {
        TBitmap B;
        B.SetImage(Thumb);
        GraphResAssignFrom(Buff->hGlyphImg, &B);
    }
    tTiffGraphic G;
    if (O.OverlayImg && TiffGetTagGraphic(Tiff, Page, 54, &G, true) && !G.IsEmpty())
        O.OverlayImg->setData(G.Data.constData(), uint(G.Data.size()));

    ImgFileReadTiffTools(O, Tiff, Page);
    ImgToolCreate(Buff, Index, ttLegend, 0);
    ImgToolCreate(Buff, Index, ttWaterMark, 0);

    int32_t Contrast = 0;
    TiffGetTagLong(Tiff, Page, 59, Contrast, 0, true);
    if (Contrast == cmManual) {
        const intptr_t Common = EvtFindServer(QString::fromLatin1(EvtNameCommonServer));
        if (Common >= 0)
            EvtSend(Common, EvtCmdShowContrast, reinterpret_cast<intptr_t>(Buff), -1);
        ImgBuffSetContrastMode(Buff, cmManual, -1);
    }
    return true;
}

namespace {

// A freshly read image as the viewer shows it: the Cursor in the centre,
// no stored zoom, all tools hidden but the scale bar when the buffer shows
// it, the Cursor type current and no tool being made. With Decorations the
// image also gets its Legend and WaterMark and shows an overlay it holds.
void SetUpRead(PImgBuffer Buff, int32_t Index, bool Decorations)
{
    int32_t X = 0, Y = 0;
    ImgGetCenter(Buff, Index, X, Y);
    ImgToolSetCursorPos(Buff, Index, X, Y);
    tOprHdrImg &O = Buff->ImgArr[size_t(Index)].OprHdrImg;
    O.IsZoomStored = 0;
    if (Decorations) {
        ImgToolCreate(Buff, Index, ttLegend, 0);
        ImgToolCreate(Buff, Index, ttWaterMark, 0);
    }
    for (TToolImgPtr &T : O.ToolImgArr)
        if (T)
            T->Visible = 0;
    ImgToolSetTypeVisible(Buff, Index, ttMetric, -1, ImgBuffIsScaleVisible(Buff));
    ImgToolSetCurrType(Buff, Index, ttCursor, -1);
    ImgSetToolMode(Buff, Index, tmNone, -1, -1);
    if (Decorations) {
        ImgUpdateOverlayVis(Buff, Index);
        if (O.OverlayVis)
            ImgSetOverlayType(Buff, Index, 0);
    }
}

} // namespace

bool ImgFileReadTiff(PImgBuffer Buff, int32_t Index, const QString &FileName, int32_t Page)
{
    tTiffFile Tiff;
    int32_t Pages = 0;
    if (!ImgFileOpenTiff(FileName, Tiff, Pages) || Pages == 0)
        return false;
    const bool Ok = ImgFileReadTiffImage(Buff, Index, Tiff, Page);
    if (Ok)
        ImgSetName(Buff, Index, FileName);
    TiffClose(Tiff, true);
    if (!Ok)
        return false;
    SetUpRead(Buff, Index, true);
    return true;
}

bool ImgFileLoadOwn(PImgBuffer Buff, int32_t Index, const QString &FileName, int32_t Page)
{
    if (!Buff || !ImgIndexValid(Buff, Index))
        return false;
    const QString Ext = QFileInfo(FileName).suffix().toUpper();
    if (Ext == QLatin1String("TIF") || Ext == QLatin1String("TIFF")) {
        if (!ImgFileReadTiff(Buff, Index, FileName, Page))
            return false;
    } else {
        QFile File(FileName);
        if (!File.open(QIODevice::ReadOnly))
            return false;
        // Records of a series follow each other; Page picks one of them.
        for (int32_t P = 0; P <= std::max(Page, 0); ++P)
            if (!ImgFileReadLegacy(Buff, Index, File))
                return false;
        ImgSetName(Buff, Index, FileName);
        // The stored tools replace the image's; a file without them keeps its
        // tools. Only a single image carries them after its record.
        if (Page <= 0)
            ImgToolReadFile(Buff, Index, {}, false, File);
    }
    ImgBuffSelect(Buff, Index);
    SetUpRead(Buff, Index, false);
    EvtPostBuf(Buff, EvtBufImgResized, Index);
    ImgToolNotifyActiveChanged(Buff, Index, true);
    return true;
}
