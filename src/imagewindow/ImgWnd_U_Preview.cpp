// The buffer preview: a small square picture of one image.
#include "imagewindow/ImgWnd_U.h"

#include "core/Array_L.h"
#include "core/Convert_L.h"
#include "core/Errors_L.h"
#include "core/ItemTraits_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/DynBitmap_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagebuffer/PalBitmap_L.h"
#include "render/DrawImg_L.h"
#include "render/RangePalette_L.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// Builds a square 32-bit thumbnail of one image by picking a single source pixel for each preview
// pixel. ImgUpdatePreview reads the visible range and hands it to ImgPreviewBuild, which fills a
// TPreviewJob with row pointers, source positions, mode and palette. The drawing templates then
// read nothing but that job. The array session has to stay open while they run, because the job
// points straight at the pixel lines.
constexpr uint32_t kOpaque = 0xFF000000u;

enum TPreviewMode { pmMono, pmColour, pmThreshold };

struct TPreviewJob {
    int32_t N = 0;
    std::vector<int32_t> Xs, Ys; // source column / row of each preview column / row, -1 outside
    std::vector<uint32_t *> Rows;
    const uint8_t *Data = nullptr; // line 0 of the pixels
    int64_t LineSize = 0;
    TPreviewMode Mode = pmMono;
    double Lo = 0;
    float Range = 0;
    std::array<uint32_t, 256> Pal32{};
    tRangePalette *RangePal = nullptr;
};

// Source position of preview position K: centred, Scale source pixels per
// preview pixel.
int32_t PreviewSource(int32_t K, int32_t N, double Scale, int32_t Len)
{
    // Bounds are tested on the double, before the cast. With N = 4, Scale = 2 and Len = 4, K = 0
    // gives -2 and so -1, K = 1 gives 0, K = 2 gives 2, and K = 3 gives 4, again -1.
    const double V = std::trunc((K - N / 2.0) * Scale + Len / 2.0);
    return V >= 0 && V < Len ? int32_t(V) : -1;
}

inline uint32_t ScaledByte(const TPreviewJob &J, double V)
{
    // Maps Lo..Lo+Range onto 0..255: with Lo = 100 and Range = 200, a value of 150 becomes 63.75
    // before the byte conversion. Range must be above zero, which ImgPreviewBuild settles before
    // it draws.
    return RenderByteTrunc((V - J.Lo) * 255.0 / J.Range);
}

template <class T> inline float ItemSingle(const T &V)
{
    if constexpr (ItemIsColour<T>)
        return float(CnvGrey(V.r, V.g, V.b));
    else
        return float(V);
}

template <TPreviewMode Mode, class T> inline uint32_t PreviewPixel(const TPreviewJob &J, const T *Item)
{
    // A null Item means the position lies outside the image. Threshold and colour modes paint it
    // black, as they do a value the range palette does not map.
    if constexpr (Mode == pmThreshold) {
        if (!Item)
            return kOpaque;
        tRangePalPixel Px = 0;
        if (!RangePalMapValue(*J.RangePal, ItemSingle(*Item), Px, false))
            return kOpaque;
        return (Px & 0x00FFFFFFu) | kOpaque;
    } else if constexpr (Mode == pmColour) {
        if (!Item)
            return kOpaque;
        double R, G, B;
        RenderItemColour(*Item, R, G, B);
        // Blue sits in the lowest byte and red in the third, under an opaque top byte.
        return ScaledByte(J, B) | ScaledByte(J, G) << 8 | ScaledByte(J, R) << 16 | kOpaque;
    } else {
        // Outside positions count as the value -1 here, so their colour follows the range and
        // palette and need not be black.
        return J.Pal32[ScaledByte(J, Item ? ItemSingle(*Item) : -1.0f)];
    }
}

template <TPreviewMode Mode, class T> void PreviewDrawAs(const TPreviewJob &J)
{
    for (int32_t i = 0; i < J.N; ++i) {
        uint32_t *Dst = J.Rows[size_t(i)];
        const int32_t Y = J.Ys[size_t(i)];
        // LineSize is 64-bit, so the product is computed in 64 bits even for large images.
        const T *Line = Y >= 0 ? reinterpret_cast<const T *>(J.Data + Y * J.LineSize) : nullptr;
        for (int32_t j = 0; j < J.N; ++j) {
            const int32_t X = J.Xs[size_t(j)];
            Dst[j] = PreviewPixel<Mode, T>(J, Line && X >= 0 ? Line + X : nullptr);
        }
    }
}

template <class T> void PreviewDraw(const TPreviewJob &J)
{
    switch (J.Mode) {
    case pmThreshold:
        PreviewDrawAs<pmThreshold, T>(J);
        break;
    case pmColour:
        PreviewDrawAs<pmColour, T>(J);
        break;
    default:
        PreviewDrawAs<pmMono, T>(J);
        break;
    }
}

} // namespace

bool ImgUpdatePreview(PImgBuffer Buff, int32_t Index)
{
    if (!ImgIndexValid(Buff, Index))
        return false;
    double Lo = 0, Hi = 0;
    ImgGetVisRange(Buff, Index, Lo, Hi);
    const bool Built = ImgPreviewBuild(Buff, Index, Lo, Hi, Buff->hGlyphImg);
    // The hook runs even if the build failed, since the glyph bitmap may have been changed by
    // then.
    if (Buff == ActImgBuff && Index == Buff->iActImg && ImgWndRepaintPreviewHook)
        ImgWndRepaintPreviewHook();
    return Built;
}

bool ImgPreviewBuild(PImgBuffer Buff, int32_t Index, double Lo, double Hi, int32_t Handle)
{
    if (!ImgIndexValid(Buff, Index) || Handle == -1)
        return false;
    const tImg &Img = Buff->ImgArr[size_t(Index)];
    const TDataHdrImg &D = Img.DataHdrImg;
    TPreviewJob J;
    // At least 1, because Scale divides by N.
    J.N = std::max(ImgPreviewSide, 1);
    // Every pixel is drawn below (black where nothing else): no fill first.
    if (!GraphResSetPixelFormat(Handle, pf32bit) || !GraphResSetSize(Handle, J.N, J.N))
        return false;
    J.Rows.resize(size_t(J.N));
    for (int32_t i = 0; i < J.N; ++i) {
        uint8_t *P = nullptr;
        if (!GraphResGetScanLine(Handle, i, P))
            return false;
        J.Rows[size_t(i)] = reinterpret_cast<uint32_t *>(P);
    }

    int32_t W = 0, H = 0;
    ArrGetSize(Img.hImgZ, W, H);
    // The longer side fills the square. A 200 x 100 image at N = 50 has Scale 4: its columns span
    // the full width, while rows 13 to 37 show pixels and the rest map to -1.
    const double Scale = double(std::max(W, H)) / J.N;
    J.Xs.resize(size_t(J.N));
    J.Ys.resize(size_t(J.N));
    for (int32_t k = 0; k < J.N; ++k) {
        J.Xs[size_t(k)] = PreviewSource(k, J.N, Scale, W);
        J.Ys[size_t(k)] = PreviewSource(k, J.N, Scale, H);
    }
    J.Lo = Lo;
    J.Range = float(Hi - Lo);
    if (Buff->bIsThresholdMode != 0) {
        J.Mode = pmThreshold;
        // Fetched through Buff again because Img is const and the job keeps a non-const pointer.
        // It points into ImgArr, which must not be resized during drawing.
        J.RangePal = &Buff->ImgArr[size_t(Index)].DataHdrImg.RangePalette;
    } else if (D.IndexPalette == ImgPaletteRGB) {
        J.Mode = pmColour;
    } else {
        tArrPal Pal = D.ImgPal;
        // Code 7 keeps the image's own palette; codes outside 0..6 other than schWhite fall back
        // to grey.
        if (D.IndexPalette != 7) {
            const int32_t Code = D.IndexPalette;
            PalBuild((Code >= 0 && Code <= 6) || Code == schWhite ? Code : schGrey, &Pal, clWhite);
        }
        for (size_t i = 0; i < 256; ++i)
            J.Pal32[i] = RangePalPixel(TRGB24{Pal[i].B, Pal[i].G, Pal[i].R}, 255);
    }
    // An empty range: mono previews show entry 0, the others black.
    if (!(J.Range > 0)) {
        const uint32_t Fill = J.Mode == pmMono ? J.Pal32[0] : kOpaque;
        for (uint32_t *Row : J.Rows)
            std::fill(Row, Row + J.N, Fill);
        return true;
    }

    TArrSession Session;
    try {
        Session.Open(Img.hImgZ, ArrSessionRead);
    } catch (const EPictoraError &) {
    }
    if (!Session.Opened()) {
        for (uint32_t *Row : J.Rows)
            std::fill(Row, Row + J.N, kOpaque);
        return false;
    }
    J.Data = static_cast<const uint8_t *>(ArrGetLine(Img.hImgZ, 0));
    // The line distance is measured from two real lines. With a single line it stays 0, which
    // suffices because Y can then be only 0.
    if (H > 1 && J.Data)
        J.LineSize = static_cast<const uint8_t *>(ArrGetLine(Img.hImgZ, 1)) - J.Data;
    const int32_t Size = ArrGetItemSize(Img.hImgZ);
    bool Drawn = false;
    if (J.Data && !ArrIsEmpty(Img.hImgZ))
        ItemDispatch<TRenderItems>(ArrGetItemType(Img.hImgZ), [&]<class T>(std::type_identity<T>) {
            // Line + X steps by sizeof(T), so a differing stored item size would read the wrong
            // bytes; such an image counts as not drawn.
            if (Size == int32_t(sizeof(T))) {
                PreviewDraw<T>(J);
                Drawn = true;
            }
        });
    if (!Drawn) {
        // No data, or items we do not read: every sample lies outside.
        J.Ys.assign(J.Ys.size(), -1);
        // With all rows at -1 no item is read, so the type named here does not matter.
        PreviewDraw<uint8_t>(J);
    }
    Session.Close();
    return true;
}
