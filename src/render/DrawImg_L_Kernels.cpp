// The renderer's row kernels: one per item type, chosen once per rendering.
// Items of at most 16 bits go through per-value tables built from the same
// pixel functions, so both ways give the same bytes.
#include "render/DrawImg_L.h"

#include "core/Array_L.h"
#include "core/Convert_L.h"
#include "core/ItemTraits_L.h"
#include "render/RangePalette_L.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace {

// Index into a 256-entry gamma table.
inline size_t GammaIndex(double X) { return X <= 0 ? 0 : X >= 255 ? 255 : size_t(X); }

// Grey level of a mono value through the display range and the common gamma.
inline uint8_t MonoLevel(const tImgRenderJob &J, float V)
{
    // A range from 100 with Zrange 200 maps the value 150 to 50 x 255 / 200 = 63.75, which is
    // rounded to 64 at the end. The product is formed in double and only then narrowed.
    float G = J.EmptyRange ? 0.0f : float((double(V) - J.visZmin) * 255.0 / J.Zrange);
    // The table holds offsets to add, not replacement levels. The level may still lie outside
    // 0..255 here, so GammaIndex limits the index and the tests below limit the sum.
    if (J.Gamma && !std::isnan(G))
        G = G + (*J.GammaY)[0][GammaIndex(G)];
    if (G < 0)
        return 0;
    // Written as a negation because each comparison with a NaN is false, so a NaN ends up here
    // too.
    if (!(G <= 255))
        return 255; // above, or not a number
    return uint8_t(std::nearbyint(G));
}

inline uint32_t MonoPixel(const tImgRenderJob &J, uint8_t G)
{
    // The palette entry has alpha 0, so the OR sets the top byte without disturbing the colour.
    return J.Pal32[G] | uint32_t(J.FillAlpha ? G : 255) << 24;
}

inline uint32_t GreyOfPixel(uint32_t Px)
{
    const uint32_t B = Px & 0xFF, G = (Px >> 8) & 0xFF, R = (Px >> 16) & 0xFF;
    // The weights add up to 100, so white gives 25500 / 100 = 255 and the result always fits a
    // byte.
    return (R * 30 + G * 59 + B * 11) / 100;
}

// The overlay pixel of X (0: not coloured), with the palette histogram bin
// and the sub-range whose statistics X joins (-1: none), as the range
// palette's counting lookup would count them.
inline uint32_t OverlayOf(const tImgRenderJob &J, double X, int32_t &Bin, int32_t &Range)
{
    const tRangePalette &P = *J.RangePal;
    // Palette types other than 0 leave both at -1, so nothing is counted for them.
    Bin = Range = -1;
    uint32_t Px = 0;
    switch (P.nPalType) {
    case 0:
        Bin = RangePalHistBin(P, X);
        if (Bin < 0)
            return 0;
        Range = RangePalFindRange(P, X);
        // Bin and Range keep their values on this return: a sub-range that shows no colour still
        // counts in the histogram and statistics.
        if (!RangePalRangeColours(P, Range))
            return 0;
        Px = RangePalItemPixel(P.SubItems[size_t(Range)], X);
        break;
    case 1:
    case -1:
        if (!RangePalLookup(P, X, Px))
            return 0;
        break;
    default:
        return 0;
    }
    // The fixed alpha of 255 keeps even a black overlay colour different from 0, the mark for not
    // coloured.
    const uint32_t A = J.FillAlpha ? GreyOfPixel(Px) : 255;
    return (Px & 0x00FFFFFF) | A << 24;
}

// Callers come here only with row statistics, which implies PalCounts and no tables, so
// ImgRenderNewPart has given PalHist its bins.
inline void CountOverlay(tImgRenderPart &P, tPalStatItem *Stats, double X, int32_t Bin, int32_t Range)
{
    if (Bin >= 0)
        P.PalHist[size_t(Bin)] += 1;
    if (Range >= 0)
        RangePalStatAdd(Stats[Range], X);
}

tPalStatItem *RowStatsOf(const tImgRenderJob &J, int32_t Row)
{
    // Each output row owns NumSubs consecutive entries: with 3 sub-ranges, row 2 starts at entry
    // 6. Bands on different rows therefore write without a lock.
    return J.PalCounts ? J.RowStats.data() + size_t(Row) * size_t(J.NumSubs) : nullptr;
}

// Keeps the tables small: 256 entries for one-byte items, 65536 for two-byte items.
template <class T> constexpr bool HasLut = std::is_integral_v<T> && sizeof(T) <= 2;

// Evaluates the pixel functions once for each possible item value, so the job's range, gamma,
// palette and overlay settings must be final before this runs.
template <class T> void BuildLut(tImgRenderJob &J)
{
    constexpr int32_t First = std::numeric_limits<T>::min();
    constexpr int32_t Count = int32_t(1) << (8 * sizeof(T));
    J.LutFirst = First;
    J.LutPixel.resize(Count);
    J.LutGrey.resize(Count);
    if (J.Threshold) {
        J.LutOverlay.resize(Count);
        J.LutBin.resize(Count);
        J.LutRange.resize(Count);
    }
    for (int32_t i = 0; i < Count; ++i) {
        // A float holds all 16-bit integers exactly, so the tables see the same value as the
        // direct path.
        const float V = float(First + i);
        const uint8_t G = MonoLevel(J, V);
        J.LutGrey[size_t(i)] = G;
        J.LutPixel[size_t(i)] = MonoPixel(J, G);
        if (J.Threshold) {
            // The target pixel already under its overlay: both follow from the value.
            int32_t Bin = -1, Range = -1;
            const uint32_t Over = OverlayOf(J, V, Bin, Range);
            J.LutOverlay[size_t(i)] = Over;
            // Blending here saves it per pixel, and ImgRenderRows has to skip its own blend for
            // tabled jobs or the overlay would be applied twice.
            if (Over != 0)
                J.LutPixel[size_t(i)] = ImgBlendPixel(J.LutPixel[size_t(i)], Over, uint32_t(J.OverlayAlpha));
            // Narrowed to save space, so bin and sub-range numbers have to fit an int16_t.
            J.LutBin[size_t(i)] = int16_t(Bin);
            J.LutRange[size_t(i)] = int16_t(Range);
        }
    }
}

template <class T, bool Lut>
void MonoRow(const tImgRenderJob &J, tImgRenderPart &P, int32_t Row, const uint8_t *Line, int32_t C0, int32_t C1)
{
    const int32_t D = J.Div, N = C1 - C0;
    // Points at the source item of output column C0. Rect.Left may be negative, but C0 was chosen
    // so that the sum lies inside the line: Left -5, divisor 2 and C0 3 give column 1.
    const T *S = reinterpret_cast<const T *>(Line) + (J.Rect.Left + int64_t(C0) * D);
    uint32_t *Dst = reinterpret_cast<uint32_t *>(J.Rows[size_t(Row)]) + C0;
    int32_t *Hist = P.HistogVis.data();
    [[maybe_unused]] const uint32_t *LP = nullptr;
    // Shifted by LutFirst so that the item value itself is the index: for 16-bit signed items,
    // -32768 reaches entry 0.
    if constexpr (Lut)
        LP = J.LutPixel.data() - J.LutFirst;
    if constexpr (Lut) {
        // Counting happens on the item values; see ImgRenderFinish.
        uint32_t *Count = P.ValueCounts.empty() ? nullptr : P.ValueCounts.data() - J.LutFirst;
        // Split into separate loops so that the plain case does one lookup per pixel, with no test
        // inside.
        if (!J.Threshold) {
            if (Count) {
                for (int32_t i = 0; i < N; ++i) {
                    const T V = S[int64_t(i) * D];
                    Dst[i] = LP[V];
                    Count[V] += 1;
                }
            } else {
                for (int32_t i = 0; i < N; ++i)
                    Dst[i] = LP[S[int64_t(i) * D]];
            }
            return;
        }
        uint32_t *Ovl = reinterpret_cast<uint32_t *>(J.OverlayRows[size_t(Row)]) + C0;
        const uint32_t *LO = J.LutOverlay.data() - J.LutFirst;
        for (int32_t i = 0; i < N; ++i) {
            const T V = S[int64_t(i) * D];
            // Already blended with the overlay. The overlay bitmap still gets its own pixel, since
            // ImgRenderOverlay hands it out.
            Dst[i] = LP[V];
            Ovl[i] = LO[V];
            if (Count)
                Count[V] += 1;
        }
        return;
    }
    if (!J.Threshold) {
        for (int32_t i = 0; i < N; ++i) {
            const uint8_t G = MonoLevel(J, float(S[int64_t(i) * D]));
            Dst[i] = MonoPixel(J, G);
            if (J.BuildHistogram)
                Hist[G] += 1;
        }
        return;
    }
    uint32_t *Ovl = reinterpret_cast<uint32_t *>(J.OverlayRows[size_t(Row)]) + C0;
    tPalStatItem *Stats = RowStatsOf(J, Row);
    for (int32_t i = 0; i < N; ++i) {
        // Grey level, overlay and statistics all use this single-precision value. Large integers
        // lose low digits here: 16777217 becomes 16777216.
        const float F = float(S[int64_t(i) * D]);
        const uint8_t G = MonoLevel(J, F);
        int32_t Bin = -1, Range = -1;
        Dst[i] = MonoPixel(J, G);
        Ovl[i] = OverlayOf(J, F, Bin, Range);
        if (Stats)
            CountOverlay(P, Stats, F, Bin, Range);
        if (J.BuildHistogram)
            Hist[G] += 1;
    }
}

// Looks the offset up on the 0..255 scale and adds it on the scale of the item: with Bits 256, C =
// 1000 gives X = 3.9, so 256 x T[3] is added. A NaN cannot form an index and is passed on
// unchanged.
inline double GammaStep(double C, double Bits, const std::array<float, 256> &T)
{
    const double X = C / Bits;
    return std::isnan(X) ? C : C + Bits * T[GammaIndex(X)];
}

inline uint32_t ChannelByte(const tImgRenderJob &J, double C)
{
    if (J.EmptyRange)
        return 0;
    // Truncates where MonoLevel rounds: 63.75 becomes 63. A NaN gives 0.
    return RenderByteTrunc((C - J.visZmin) * 255.0 / J.Zrange);
}

// Also serves grey items under the RGB palette; RenderItemColour then delivers the same value in
// all three channels.
template <class T>
void ColourRow(const tImgRenderJob &J, tImgRenderPart &P, int32_t Row, const uint8_t *Line, int32_t C0, int32_t C1)
{
    const int32_t D = J.Div, N = C1 - C0;
    const T *S = reinterpret_cast<const T *>(Line) + (J.Rect.Left + int64_t(C0) * D);
    uint32_t *Dst = reinterpret_cast<uint32_t *>(J.Rows[size_t(Row)]) + C0;
    uint32_t *Ovl = J.Threshold ? reinterpret_cast<uint32_t *>(J.OverlayRows[size_t(Row)]) + C0 : nullptr;
    tPalStatItem *Stats = RowStatsOf(J, Row);
    const auto &Gm = *J.GammaY;
    // R x FactorR / 0.3 with the factor taken first: the default balance is exactly 1.
    const double KR = J.FactorR / 0.3, KG = J.FactorG / 0.59, KB = J.FactorB / 0.11;
    for (int32_t i = 0; i < N; ++i) {
        double R, G, B;
        RenderItemColour(S[int64_t(i) * D], R, G, B);
        if (Ovl) {
            // Taken before gamma and colour balance, so the limits of the range palette apply to
            // the stored values, not to the shown ones.
            const float Grey = float(CnvGrey(R, G, B));
            int32_t Bin = -1, Range = -1;
            Ovl[i] = OverlayOf(J, Grey, Bin, Range);
            if (Stats)
                CountOverlay(P, Stats, Grey, Bin, Range);
        }
        if (J.Gamma) {
            // Each channel's own table goes first and the common table 0 second. The order
            // matters, because the second index comes from the already corrected value.
            R = GammaStep(R, J.BitsCoeff, Gm[1]);
            G = GammaStep(G, J.BitsCoeff, Gm[2]);
            B = GammaStep(B, J.BitsCoeff, Gm[3]);
            R = GammaStep(R, J.BitsCoeff, Gm[0]);
            G = GammaStep(G, J.BitsCoeff, Gm[0]);
            B = GammaStep(B, J.BitsCoeff, Gm[0]);
        }
        const uint32_t r = ChannelByte(J, R * KR), g = ChannelByte(J, G * KG), b = ChannelByte(J, B * KB);
        const uint32_t Grey = (r * 30 + g * 59 + b * 11) / 100;
        // The weights add up to 100 and each channel is at most 255, so Grey stays inside the 256
        // entries.
        if (J.BuildHistogram)
            P.HistogVis[Grey] += 1;
        Dst[i] = b | g << 8 | r << 16 | (J.FillAlpha ? Grey : 255) << 24;
    }
}

} // namespace

void ImgRenderSelectKernel(tImgRenderJob &J)
{
    // Stays null when no branch below picks a kernel, for example on an item size that differs
    // from the type's. ImgRenderRows then clears the rows instead of reading items with the wrong
    // stride.
    J.Kernel = nullptr;
    const int32_t Size = ArrGetItemSize(J.hImgZ);
    ItemDispatch<TRenderItems>(J.ItemType, [&]<class T>(std::type_identity<T>) {
        if (Size != int32_t(sizeof(T)))
            return;
        // Decided at compile time, so the mono kernels are not instantiated for colour items,
        // which have no single value to convert to float.
        if constexpr (ItemIsColour<T>) {
            J.Kernel = &ColourRow<T>;
        } else if (!J.Mono) {
            J.Kernel = &ColourRow<T>;
        } else if constexpr (HasLut<T>) {
            // A table pays once the image has a quarter as many pixels as it entries.
            if (sizeof(T) == 1 || int64_t(J.W) * J.H >= 16384) {
                BuildLut<T>(J);
                J.Kernel = &MonoRow<T, true>;
            } else {
                J.Kernel = &MonoRow<T, false>;
            }
        } else {
            J.Kernel = &MonoRow<T, false>;
        }
    });
    // Tabled jobs derive their statistics from the value counts and need no row entries. This test
    // works only after the dispatch has built the tables.
    if (J.PalCounts && J.LutPixel.empty())
        J.RowStats.assign(size_t(J.H) * size_t(J.NumSubs), tPalStatItem());
}

void ImgRenderRows(const tImgRenderJob &J, tImgRenderPart &P, int32_t Row0, int32_t Rows)
{
    // Output columns whose source column lies inside the image.
    const int64_t L = J.Rect.Left, D = J.Div;
    // Rounds up to the first output column at or right of source column 0: Left -5 and divisor 2
    // give (5 + 1) / 2 = 3, since column 2 would read -1.
    const int64_t First = L >= 0 ? 0 : (-L + D - 1) / D;
    // One past the last column that still hits the image: with ImgW 10, Left -5 and divisor 2 it
    // is 14 / 2 + 1 = 8, and column 7 reads source column 9. A rectangle left of the image gives
    // End no greater than First, so nothing is drawn.
    const int64_t End = L > int64_t(J.ImgW) - 1 ? 0 : std::min<int64_t>(J.W, (int64_t(J.ImgW) - 1 - L) / D + 1);
    // The kernels write every pixel between First and End; the rest is cleared.
    const auto Clear = [&J](int32_t r, int64_t From, int64_t To) {
        if (From >= To)
            return;
        std::memset(J.Rows[size_t(r)] + 4 * From, 0, size_t(To - From) * 4);
        // The overlay is reused between renderings, so pixels outside the image would otherwise
        // show the previous one.
        if (J.Threshold)
            std::memset(J.OverlayRows[size_t(r)] + 4 * From, 0, size_t(To - From) * 4);
    };
    for (int32_t r = Row0; r < Row0 + Rows; ++r) {
        // In 64 bits, so a far-off rectangle cannot overflow before the range test.
        const int64_t Y = J.Rect.Top + int64_t(r) * D;
        const auto *Line = J.HasData && J.Kernel && First < End && Y >= 0 && Y < J.ImgH
                               ? static_cast<const uint8_t *>(ArrGetLine(J.hImgZ, int32_t(Y)))
                               : nullptr;
        // Covers rows above or below the image, an empty array, a missing kernel and a refused
        // line alike.
        if (!Line) {
            Clear(r, 0, J.W);
            continue;
        }
        Clear(r, 0, First);
        Clear(r, End, J.W);
        J.Kernel(J, P, r, Line, int32_t(First), int32_t(End));
        // Runs over the full width: the cleared overlay pixels are 0 and leave the target as it
        // is.
        if (J.Threshold && J.LutPixel.empty()) // tables hold the blended pixels
            ImgBlendOverlayRow(J.Rows[size_t(r)], J.OverlayRows[size_t(r)], J.W, J.OverlayAlpha);
    }
}
