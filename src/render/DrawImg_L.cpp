/*
 * Turns a rectangle of an image into rows of 32-bit pixels in a bitmap or a dynamic bitmap, both
 * reached through a table of target functions. ImgRenderPrepare fills a tImgRenderJob with
 * geometry, palette, row pointers and an open read session; the row kernels then write pixels and
 * counts, and ImgRenderFinish merges the counts into the image. Once a preparation returns Render
 * true, either ImgRenderFinish or ImgRenderAbandon has to follow, since they close the session and
 * restore range checking. Threshold renderings share one module-wide overlay bitmap, so two of
 * them must not overlap.
 */
#include "render/DrawImg_L.h"

#include "core/Array_L.h"
#include "core/Errors_L.h"
#include "core/ItemTraits_L.h"
#include "core/Memory_L.h"
#include "core/ProgOptions_H.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/DynBitmap_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgZoom_L.h"
#include "imagebuffer/PalBitmap_L.h"
#include "imagebuffer/Thread_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "render/ImgBmpBuilderThread_L.h"
#include "render/RangePalette_L.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// Reused and resized by each threshold rendering, so a pointer from ImgRenderOverlay shows the
// latest overlay and dangles after DrawImgDone.
std::unique_ptr<TBitmap> g_OverlayBmp;

// ---- targets ----

bool BmpTargetSetSize(void *Target, int32_t W, int32_t H)
{
    auto *B = static_cast<TBitmap *>(Target);
    B->SetPixelFormat(pf32bit);
    B->SetSize(W, H);
    // Reading the size back is how a refusal shows. The 32-bit format matters as much, because the
    // kernels write four bytes per pixel straight into the rows.
    return B->Width() == W && B->Height() == H;
}

uint8_t *BmpTargetScanLine(void *Target, int32_t Row) { return static_cast<TBitmap *>(Target)->ScanLine(Row); }

TCanvas *BmpTargetDC(void *Target) { return &static_cast<TBitmap *>(Target)->Canvas(); }

void BmpTargetClear(void *Target)
{
    TBitmap *B = static_cast<TBitmap *>(Target);
    B->Canvas().Brush.Color = ImgRenderClearColor;
    B->Canvas().Brush.Style = bsSolid;
    B->Canvas().FillRect(TRect{0, 0, B->Width(), B->Height()});
}

// The pointer is only a container for the 32-bit handle, packed through intptr_t by
// ImgRenderToDynBmp and unpacked the same way here. It must not be dereferenced.
int32_t DynHandle(void *Target) { return int32_t(reinterpret_cast<intptr_t>(Target)); }

bool DynBmpTargetSetSize(void *Target, int32_t W, int32_t H)
{
    return GraphResSetPixelFormat(DynHandle(Target), pf32bit) && GraphResSetSize(DynHandle(Target), W, H);
}

uint8_t *DynBmpTargetScanLine(void *Target, int32_t Row)
{
    // Starts null so that a refusal which leaves P untouched comes back as nullptr, which
    // ImgRenderPrepare takes as a failed target.
    uint8_t *P = nullptr;
    GraphResGetScanLine(DynHandle(Target), Row, P);
    return P;
}

TCanvas *DynBmpTargetDC(void *Target)
{
    TCanvas *DC = nullptr;
    GraphResGetDC(DynHandle(Target), DC);
    return DC;
}

void DynBmpTargetClear(void *Target) { GraphResFill(DynHandle(Target), -1, -1, ImgRenderClearColor); }

// The overlay sized for the rendering, its rows taken here.
bool PrepareOverlay(tImgRenderJob &J)
{
    if (!g_OverlayBmp)
        g_OverlayBmp = std::make_unique<TBitmap>();
    // The 64-bit factors keep the product from overflowing: 30000 x 30000 pixels need
    // 3,600,000,000 bytes, more than an int32_t holds. When less memory is available, arrays are
    // asked to swap out first; the sizing goes ahead either way.
    const uint64_t Need = uint64_t(J.W) * uint64_t(J.H) * 4;
    if (MemGetAvailable() < Need)
        ArrSwapOutOldest(Need);
    TBitmap &O = *g_OverlayBmp;
    O.SetPixelFormat(pf32bit);
    O.SetSize(J.W, J.H);
    // The kernels write through these pointers, so the overlay must keep its size until the last
    // row is done. One missing row fails the whole preparation.
    J.OverlayRows.resize(size_t(J.H));
    for (int32_t r = 0; r < J.H; ++r)
        if (!(J.OverlayRows[size_t(r)] = O.ScanLine(r)))
            return false;
    return true;
}

void RestoreRangeChecking(tImgRenderJob &J)
{
    // Only receives the value being replaced; the exchange has no further use for it.
    bool Old = false;
    ArrExchangeRangeChecking(J.hImgZ, J.OldRangeChecking, Old);
}

} // namespace

const tImgRenderTarget BmpTarget{&BmpTargetSetSize, &BmpTargetScanLine, &BmpTargetDC, &BmpTargetClear};
const tImgRenderTarget DynBmpTarget{&DynBmpTargetSetSize, &DynBmpTargetScanLine, &DynBmpTargetDC, &DynBmpTargetClear};

const TBitmap *ImgRenderOverlay() { return g_OverlayBmp.get(); }

// Within 8192 x 8192 the code passes through unchanged. Beyond that the larger excess decides:
// 20000 x 100 gives F = 2.44, rounded to 2, hence code -2. A stronger reduction already asked for
// wins, so -4 stays -4. Ties round to even: 12288 gives 1.5 and so -2.
int32_t ImgWndRenderCode(int32_t Zoom, int32_t W, int32_t H)
{
    if (W <= 8192 && H <= 8192)
        return Zoom;
    const double F = std::max(W / 8192.0, H / 8192.0);
    int32_t Code = std::min(Zoom, -static_cast<int32_t>(std::nearbyint(F)));
    // At -24 the reduction stops growing, so an area far wider than 24 x 8192 pixels still comes
    // out wider than 8192.
    Code = std::clamp(Code, -24, 24);
    return Code == 0 ? 1 : Code;
}

bool ImgWndRenderDivisor(PImgBuffer Buff, int32_t Index, int32_t &Divisor)
{
    Divisor = 1;
    int32_t OffsX = 0, OffsY = 0, Zoom = 1;
    double F = 1;
    TRect Part, Dest;
    if (!ImgWndCalcRenderRect(Buff, Index, OffsX, OffsY, Zoom, F, Part, Dest))
        return false;
    // Right and Bottom belong to the shown area, hence the + 1 on both sizes.
    const int32_t Code = ImgWndRenderCode(Zoom, Dest.Right - Dest.Left + 1, Dest.Bottom - Dest.Top + 1);
    Divisor = Code < 0 ? -Code : 1;
    return true;
}

void DrawImgInit() {}

void DrawImgDone() { g_OverlayBmp.reset(); }

// Fills J in an order the later steps depend on: the size comes before the row pointers, and all
// display settings come before ImgRenderSelectKernel, which bakes them into tables. Returns before
// the range checking exchange need no undoing; the one after it restores the old state itself.
tImgRenderPrep ImgRenderPrepare(tImgRenderJob &J, PImgBuffer ImgBuff, int32_t Index, void *Target,
                                const tImgRenderTarget &Ops, TRect Rect, int32_t &Zoom, bool FillAlpha,
                                bool Threshold, int32_t OverlayAlpha, bool BuildHistogram)
{
    tImgRenderPrep R;
    if (!ImgIndexValid(ImgBuff, Index))
        return R;
    J.Buff = ImgBuff;
    J.Index = Index;
    J.Img = &ImgBuff->ImgArr[size_t(Index)];
    TDataHdrImg &D = J.Img->DataHdrImg;
    tOprHdrImg &O = J.Img->OprHdrImg;
    J.hImgZ = J.Img->hImgZ;
    J.FillAlpha = FillAlpha;
    J.Threshold = Threshold;
    J.BuildHistogram = BuildHistogram;
    // Values beyond the ends are pulled in, so 300 blends like 255. ImgBlendPixel needs this
    // range: with a larger Alpha its unsigned Keep could wrap below zero.
    J.OverlayAlpha = std::clamp(OverlayAlpha, 0, 255);

    // Geometry.
    if (!ArrGetSize(J.hImgZ, J.ImgW, J.ImgH))
        J.ImgW = J.ImgH = 0;
    J.ItemType = ArrGetItemType(J.hImgZ);
    // For an array without a size this gives 0, 0, -1, -1, whose inclusive width and height are 0.
    if (Rect.Left == -1 && Rect.Top == -1 && Rect.Right == -1 && Rect.Bottom == -1)
        Rect = TRect{0, 0, J.ImgW - 1, J.ImgH - 1};
    J.Rect = Rect;
    // Computed in 64 bits because the corners may lie anywhere and their difference can exceed an
    // int32_t. A reversed rectangle gives zero or less and is treated as empty below.
    const int64_t RW = int64_t(Rect.Right) - Rect.Left + 1, RH = int64_t(Rect.Bottom) - Rect.Top + 1;
    // Zoom belongs to the caller and is overwritten with the code really used; J.Div is derived
    // from this new value.
    Zoom = ImgWndRenderCode(Zoom, int32_t(std::clamp<int64_t>(RW, 0, INT32_MAX)),
                            int32_t(std::clamp<int64_t>(RH, 0, INT32_MAX)));
    ZoomDivisor(Zoom, J.Div);
    // The division drops an incomplete last step: 100 source pixels at divisor 3 give 33 output
    // pixels, the last one taken from offset 96.
    J.W = int32_t(std::max<int64_t>(RW, 0) / J.Div);
    J.H = int32_t(std::max<int64_t>(RH, 0) / J.Div);
    if (!Ops.SetSize(Target, J.W, J.H))
        return R;

    // Palette.
    J.Mono = !(D.IndexPalette == ImgPaletteRGB || ItemTypeIsColour(J.ItemType));
    // Writes into the image's own palette. Index 7 skips the build and keeps the entries ImgPal
    // already holds.
    if (J.Mono && D.IndexPalette != 7)
        PalBuild(D.IndexPalette, &D.ImgPal, clWhite);
    // The alpha byte is left at 0 so that MonoPixel can simply OR its own alpha in.
    for (size_t i = 0; i < 256; ++i)
        J.Pal32[i] = RangePalPixel(TRGB24{D.ImgPal[i].B, D.ImgPal[i].G, D.ImgPal[i].R}, 0);

    // The target's rows.
    J.Rows.resize(size_t(J.H));
    for (int32_t r = 0; r < J.H; ++r)
        if (!(J.Rows[size_t(r)] = Ops.ScanLine(Target, r)))
            return R;

    // Threshold.
    if (Threshold) {
        if (!PrepareOverlay(J))
            return R;
        J.RangePal = &D.RangePalette;
        // The counts of this rendering are added to the range palette, so those of the previous
        // one have to go first.
        RangePalClearStats(*J.RangePal);
        J.PalCounts = J.RangePal->nPalType == 0;
        if (J.PalCounts)
            J.NumSubs = int32_t(J.RangePal->SubItems.size());
    }

    // Values.
    if (!ArrExchangeRangeChecking(J.hImgZ, false, J.OldRangeChecking))
        J.OldRangeChecking = true;
    // EmptyRange catches a zero or negative range and the smallest positive float, and the kernels
    // test it before dividing by Zrange.
    J.Zrange = D.visZmax - D.visZmin;
    J.visZmin = D.visZmin;
    J.EmptyRange = J.Zrange <= 1.5e-45f;
    // Scales channel values down to the 256 steps of the gamma tables: 16 bits give 2^8 = 256, so
    // 65535 lands at 255.99 and index 255. Up to 8 bits the factor is 1.
    J.BitsCoeff = D.NumBits < 8 ? 1.0 : std::ldexp(1.0, std::min(D.NumBits, 64) - 8);
    J.Gamma = MainCfgSettings.MakeGammaCorr; // the active configuration's switch
    J.GammaY = &O.GammaCoeffY;
    J.FactorR = O.FactorR;
    J.FactorG = O.FactorG;
    J.FactorB = O.FactorB;
    // ImgRenderFinish adds to these counters, so they start from zero.
    if (BuildHistogram)
        O.HistogVis.fill(0);

    // The pixels: a refused read shows the clear colour.
    try {
        // An exception of this type is swallowed on purpose; Opened() below tells the outcome.
        J.Session.Open(J.hImgZ, ArrSessionRead);
    } catch (const EPictoraError &) {
    }
    if (!J.Session.Opened()) {
        RestoreRangeChecking(J);
        Ops.Clear(Target);
        R.Cleared = true;
        return R;
    }
    // An empty array is no failure: ImgRenderRows then clears each row to 0 and the rendering
    // still succeeds.
    J.HasData = !ArrIsEmpty(J.hImgZ) && ArrGetLine(J.hImgZ, 0) != nullptr;
    ImgRenderSelectKernel(J);
    R.Render = true;
    R.Result = true;
    return R;
}

// Depends on the tables, so it can be called only after ImgRenderPrepare. A vector left empty is a
// signal too: MonoRow skips counting when ValueCounts has no entries.
tImgRenderPart ImgRenderNewPart(const tImgRenderJob &J)
{
    tImgRenderPart P;
    if (!J.LutPixel.empty()) {
        if (J.BuildHistogram || J.PalCounts)
            P.ValueCounts.assign(J.LutPixel.size(), 0);
    } else if (J.PalCounts) {
        P.PalHist.assign(RangeHistBins, 0);
    }
    return P;
}

// Also the last step of ImgRenderFinish, so success and failure release the session and the range
// checking the same way. Call one of the two, once.
void ImgRenderAbandon(tImgRenderJob &J)
{
    J.Session.Close();
    RestoreRangeChecking(J);
}

namespace {

// Integer counts are the same in any order of the bands.
void MergeValueCounts(tImgRenderJob &J, const std::vector<tImgRenderPart> &Parts)
{
    // Wider than the 32-bit counters of a band, so adding many bands cannot overflow the total.
    std::vector<uint64_t> Total(J.LutPixel.size(), 0);
    for (const tImgRenderPart &P : Parts)
        for (size_t i = 0; i < Total.size(); ++i)
            Total[i] += P.ValueCounts[i];
    if (J.BuildHistogram) {
        auto &Vis = J.Img->OprHdrImg.HistogVis;
        // Several item values may share a grey level, so their counts add up in one entry.
        for (size_t i = 0; i < Total.size(); ++i)
            Vis[J.LutGrey[i]] += int32_t(Total[i]);
    }
    if (!J.PalCounts)
        return;
    // Exact sums per sub-range: count, sum, sum of squares, ends.
    struct TSums {
        uint64_t N = 0, Sum2 = 0;
        int64_t Sum = 0, Min = 0, Max = 0;
    };
    std::vector<TSums> Sums(size_t(J.NumSubs));
    tRangeHistogram &H = J.RangePal->Histogram;
    for (size_t i = 0; i < Total.size(); ++i) {
        const uint64_t C = Total[i];
        if (C == 0)
            continue;
        const int16_t Bin = J.LutBin[i];
        H.HistArr[size_t(Bin)] += int32_t(C);
        H.HistBit[size_t(Bin)] = true;
        const int16_t Range = J.LutRange[i];
        // Such a value counts in the histogram but belongs to no sub-range's statistics.
        if (Range < 0)
            continue;
        // Turns the table index back into the item value: with LutFirst -32768, index 32769 is the
        // value 1.
        const int64_t V = J.LutFirst + int64_t(i);
        TSums &S = Sums[size_t(Range)];
        if (S.N == 0)
            S.Min = V;
        S.Max = V; // values come in ascending order
        S.N += C;
        S.Sum += int64_t(C) * V;
        S.Sum2 += C * uint64_t(V * V);
    }
    for (int32_t r = 0; r < J.NumSubs; ++r) {
        const TSums &S = Sums[size_t(r)];
        if (S.N == 0)
            continue;
        // n sum(x^2) - (sum x)^2 >= 0, exact in 128 bits.
        const __int128 Dev = static_cast<__int128>(S.N) * S.Sum2 - static_cast<__int128>(S.Sum) * S.Sum;
        J.RangePal->SubItems[size_t(r)].StatInfo = RangePalStatOf(int32_t(S.N), double(S.Min), double(S.Max),
                                                                  double(S.Sum), double(Dev) / double(S.N));
    }
}

} // namespace

void ImgRenderFinish(tImgRenderJob &J, std::vector<tImgRenderPart> &Parts)
{
    // With tables the bands counted only item values, and both histograms are derived from those.
    // Without tables the kernels filled the histograms and row statistics directly.
    if (!J.LutPixel.empty() && (J.BuildHistogram || J.PalCounts)) {
        MergeValueCounts(J, Parts);
    } else {
        if (J.BuildHistogram) {
            auto &Vis = J.Img->OprHdrImg.HistogVis;
            for (const tImgRenderPart &P : Parts)
                for (size_t g = 0; g < Vis.size(); ++g)
                    Vis[g] += P.HistogVis[g];
        }
        if (J.PalCounts) {
            tRangeHistogram &H = J.RangePal->Histogram;
            for (const tImgRenderPart &P : Parts)
                for (size_t b = 0; b < size_t(RangeHistBins); ++b) {
                    H.HistArr[b] += P.PalHist[b];
                    if (P.PalHist[b] != 0)
                        H.HistBit[b] = true;
                }
            auto &Subs = J.RangePal->SubItems;
            // Going by rows, not by bands, fixes the order of the floating-point merges.
            for (int32_t r = 0; r < J.H; ++r)
                for (int32_t i = 0; i < J.NumSubs; ++i)
                    RangePalStatMerge(Subs[size_t(i)].StatInfo,
                                      J.RowStats[size_t(r) * size_t(J.NumSubs) + size_t(i)]);
        }
    }
    ImgRenderAbandon(J);
}

void ImgBlendOverlayRow(uint8_t *Target, const uint8_t *Overlay, int32_t N, int32_t Alpha)
{
    auto *T = reinterpret_cast<uint32_t *>(Target);
    const auto *O = reinterpret_cast<const uint32_t *>(Overlay);
    for (int32_t c = 0; c < N; ++c)
        if (O[c] != 0) // not coloured: the target stays
            T[c] = ImgBlendPixel(T[c], O[c], uint32_t(Alpha));
}

bool ImgRenderSingle(PImgBuffer ImgBuff, int32_t Index, void *Target, const tImgRenderTarget &Ops, TRect Rect,
                     int32_t &Zoom, bool FillAlpha, bool Threshold, int32_t OverlayAlpha, bool BuildHistogram)
{
    tImgRenderJob J;
    const tImgRenderPrep Prep = ImgRenderPrepare(J, ImgBuff, Index, Target, Ops, Rect, Zoom, FillAlpha, Threshold,
                                                 OverlayAlpha, BuildHistogram);
    if (!Prep.Render)
        return Prep.Result;
    std::vector<tImgRenderPart> Parts{ImgRenderNewPart(J)};
    // An exception from the rows must not leave the session open or range checking off, so both
    // are put back before it travels on.
    try {
        ImgRenderRows(J, Parts[0], 0, J.H);
    } catch (...) {
        ImgRenderAbandon(J);
        throw;
    }
    ImgRenderFinish(J, Parts);
    return true;
}

namespace {

bool ImgRenderPick(PImgBuffer ImgBuff, int32_t Index, void *Target, const tImgRenderTarget &Ops, TRect Rect,
                   int32_t &Zoom, bool FillAlpha, bool Threshold, int32_t OverlayAlpha, bool BuildHistogram)
{
    // Both ways take the same arguments; a second worker is what makes cutting into bands
    // worthwhile.
    if (ThreadWorkerCount() > 1)
        return ImgRenderThreaded(ImgBuff, Index, Target, Ops, Rect, Zoom, FillAlpha, Threshold, OverlayAlpha,
                                 BuildHistogram);
    return ImgRenderSingle(ImgBuff, Index, Target, Ops, Rect, Zoom, FillAlpha, Threshold, OverlayAlpha,
                           BuildHistogram);
}

} // namespace

bool ImgRenderToBitmap(PImgBuffer ImgBuff, int32_t Index, TBitmap *Bitmap, TRect Rect, int32_t &Zoom,
                       bool FillAlpha, bool Threshold, int32_t OverlayAlpha, bool BuildHistogram)
{
    if (!Bitmap)
        return false;
    return ImgRenderPick(ImgBuff, Index, Bitmap, BmpTarget, Rect, Zoom, FillAlpha, Threshold, OverlayAlpha,
                         BuildHistogram);
}

bool ImgRenderToDynBmp(PImgBuffer ImgBuff, int32_t Index, int32_t Handle, TRect Rect, int32_t &Zoom,
                       bool FillAlpha, bool Threshold, int32_t OverlayAlpha, bool BuildHistogram)
{
    if (Handle == -1)
        return false;
    // Handle 0 becomes a null pointer here, so Target must not be tested for null on this path.
    return ImgRenderPick(ImgBuff, Index, reinterpret_cast<void *>(intptr_t(Handle)), DynBmpTarget, Rect, Zoom,
                         FillAlpha, Threshold, OverlayAlpha, BuildHistogram);
}
