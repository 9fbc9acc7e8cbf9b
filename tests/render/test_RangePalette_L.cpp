// Range palettes: the default grey ramp, the builders' rounding, the scheme
// presets and a complete copy.
#include "core/Errors_L.h"
#include "render/RangePalette_L.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

int Grey(const TRGB24 &C)
{
    EXPECT_TRUE(C.r == C.g && C.g == C.b) << int(C.r) << " " << int(C.g) << " " << int(C.b);
    return C.r;
}

TEST(RangePalette, InitGivesTheGreyRamp)
{
    EXPECT_FALSE(RangePalInit(nullptr, -1));

    tRangePalette P;
    P.PalDatMode = 1;
    P.Histogram.HistMin = 7;
    P.SubItems.resize(4);
    ASSERT_TRUE(RangePalInit(&P, -1));
    EXPECT_EQ(P.nPalType, -1);
    ASSERT_EQ(P.SubItems.size(), 1u);
    const tRangePalleteItem &I = P.SubItems[0];
    EXPECT_EQ(I.MinVal.Value, 0.0);
    EXPECT_EQ(I.MaxVal.Value, 255.0);
    EXPECT_NE(I.Enabled, 0);
    EXPECT_EQ(P.ActMin, 0.0);
    EXPECT_EQ(P.ActMax, 255.0);
    // Through the base colour at entry 126: 16 .. 127 | 128 .. 240.
    const std::pair<int, int> Pal[] = {{0, 16}, {1, 17}, {126, 127}, {127, 128}, {254, 239}, {255, 240}};
    for (auto [i, v] : Pal)
        EXPECT_EQ(Grey(I.ShortPal[i]), v) << "entry " << i;
    const std::pair<int, int> Alpha[] = {{0, 0}, {4, 1}, {128, 16}, {255, 32}};
    for (auto [i, v] : Alpha)
        EXPECT_EQ(I.ShortAlpha[i], v) << "alpha " << i;
    // Initialisation leaves these alone.
    EXPECT_EQ(P.PalDatMode, 1);
    EXPECT_EQ(P.Histogram.HistMin, 7);
}

TEST(RangePalette, GradientRounding)
{
    tShortPalette Pal{};
    RangePalBuildGradient(0, 255, TRGB24{127, 127, 127}, Pal);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(Grey(Pal[i]), i);
    // Both grades on the dark side: a plain ramp of 256 steps from black.
    RangePalBuildGradient(0, 64, TRGB24{127, 127, 127}, Pal);
    EXPECT_EQ(Grey(Pal[0]), 0);
    EXPECT_EQ(Grey(Pal[128]), 32); // 64 * 128 / 256

    RangePalBuildSingleShade(0, TRGB24{10, 20, 30}, Pal);
    EXPECT_EQ(Pal[77].r + Pal[77].g + Pal[77].b, 0);

    tShortAlpha A{};
    EXPECT_THROW(RangePalBuildAlpha(0, 256, A), ERangeError);
    EXPECT_THROW(RangePalBuildAlpha(-1, 10, A), ERangeError);
}

// Positional gradient: the linear position plus the grade shift is rounded
// once, halves to even; a reversed global range turns its targets round.
TEST(RangePalette, PositionalGradientTables)
{
    struct Case {
        double G0, G1, Min, Max;
        int GradMin;
        int R, G, B; // base colour
        int Entry, ExpR, ExpG, ExpB;
    } Cases[] = {
        {0, 1000, 100, 700, 127, 255, 0, 0, 18, 73, 0, 0},
        {-50, 50, -40, 45, 152, 36, 69, 255, 0, 14, 27, 100},
        {1000, 0, 100, 700, 127, 255, 0, 0, 0, 255, 205, 205},
    };
    for (const Case &C : Cases) {
        tShortPalette Pal{};
        RangePalBuildPosGradient(C.G0, C.G1, C.Min, C.Max, C.GradMin, TRGB24{uint8_t(C.B), uint8_t(C.G), uint8_t(C.R)},
                                 Pal);
        const TRGB24 &E = Pal[C.Entry];
        const std::array<int, 3> Got{E.r, E.g, E.b}, Want{C.ExpR, C.ExpG, C.ExpB};
        EXPECT_EQ(Got, Want)
            << C.G0 << ".." << C.G1 << " sub-range " << C.Min << ".." << C.Max;
    }
    // The same through a rebuilt palette.
    tRangePalette P;
    RangePalInit(P, 1);
    P.GlobalMin = 0;
    P.GlobalMax = 1000;
    tRangePalleteItem &I = P.SubItems[0];
    I.MinVal.Value = 100;
    I.MaxVal.Value = 700;
    I.ColorMode = 2;
    I.ColorGrad.GradMin = 127;
    I.ColorGrad.ColorMin = TRGB24{0, 0, 255};
    RangePalRebuild(P);
    EXPECT_EQ(I.ShortPal[18].r, 73);
    // A value that is not a number sits at the lower end.
    tShortPalette Pal{};
    RangePalBuildPosGradient(0, 1000, std::nan(""), 1000, 127, TRGB24{127, 127, 127}, Pal);
    EXPECT_EQ(Grey(Pal[0]), 0);
}

TEST(RangePalette, SchemePresets)
{
    tRangePalette P;
    RangePalInit(P, 1);
    P.GlobalMin = 0;
    P.GlobalMax = 300;

    RangePalSetScheme(P, 3);
    ASSERT_EQ(P.SubItems.size(), 3u);
    EXPECT_EQ(P.PalRngMode, 0);
    EXPECT_EQ(P.PalScheme, 3);
    EXPECT_TRUE(P.SubItems[0].MinVal.IsFixed);
    EXPECT_EQ(P.SubItems[0].MaxVal.Value, 100.0);
    EXPECT_EQ(P.SubItems[1].MinVal.Value, 100.0);
    EXPECT_EQ(P.SubItems[1].MaxVal.Value, 200.0);
    EXPECT_EQ(P.SubItems[1].ColorMode, 1);
    EXPECT_EQ(P.SubItems[1].ColorGrad.ColorMin.g, 255);
    EXPECT_TRUE(P.SubItems[2].MaxVal.IsFixed);
    EXPECT_EQ(P.SubItems[2].ColorGrad.GradMin, 255);

    // The same scheme again keeps the user's colour of the middle range.
    P.SubItems[1].ColorGrad.ColorMin = TRGB24{1, 2, 3};
    RangePalSetScheme(P, 3);
    EXPECT_EQ(P.SubItems[1].ColorGrad.ColorMin.r, 3);

    // An unknown scheme only unfixes the limits.
    RangePalSetScheme(P, 9);
    EXPECT_EQ(P.PalScheme, 0);
    EXPECT_EQ(P.SubItems.size(), 3u);
    EXPECT_FALSE(P.SubItems[0].MinVal.IsFixed);
    EXPECT_FALSE(P.SubItems[2].MaxVal.IsFixed);

    // Rebuilding follows the limits.
    RangePalRebuild(P);
    EXPECT_EQ(P.ActMin, 0.0);
    EXPECT_EQ(P.ActMax, 300.0);
}

TEST(RangePalette, CopyIsCompleteButKeepsTargetState)
{
    tRangePalette Src;
    RangePalInit(Src, 0);
    RangePalSetScheme(Src, 2);
    RangePalRebuild(Src);
    Src.PalScheme = 7;
    Src.PalDatMode = 5;
    Src.IsIntValues = -1;
    Src.SubItems[1].StatInfo.Num = 11;
    Src.Histogram.HistArr[999] = 42;
    Src.Histogram.HistBit[3] = true;
    Src.Histogram.HistMax = 999;

    tRangePalette Dst;
    RangePalInit(Dst, -1);
    Dst.InPercents = -1;
    Dst.ActRange = 2;
    RangePalCopy(Src, Dst);
    EXPECT_EQ(Dst.nPalType, 0);
    EXPECT_EQ(Dst.IsIntValues, -1);
    EXPECT_EQ(Dst.PalScheme, 3);
    EXPECT_EQ(Dst.PalDatMode, 1);
    ASSERT_EQ(Dst.SubItems.size(), 2u);
    EXPECT_EQ(Dst.SubItems[1].StatInfo.Num, 11);
    EXPECT_EQ(Grey(Dst.SubItems[1].ShortPal[5]), Grey(Src.SubItems[1].ShortPal[5]));
    EXPECT_EQ(Dst.Histogram.HistArr[999], 42);
    EXPECT_TRUE(Dst.Histogram.HistBit[3]);
    EXPECT_EQ(Dst.Histogram.HistMax, 999);
    EXPECT_EQ(Dst.InPercents, -1);
    EXPECT_EQ(Dst.ActRange, 2);

    // A source without sub-ranges initialises the target.
    tRangePalette Empty;
    RangePalCopy(Empty, Dst);
    EXPECT_EQ(Dst.nPalType, -1);
    ASSERT_EQ(Dst.SubItems.size(), 1u);
    EXPECT_EQ(Grey(Dst.SubItems[0].ShortPal[0]), 16);
}

TEST(RangePalette, ClearStatsKeepsTheDeviationSum)
{
    tRangePalette P;
    RangePalInit(P, 0);
    P.SubItems[0].StatInfo = {3, 1, 3, 6, 2, 1, 2, 0.5};
    P.Histogram.HistArr[10] = 4;
    P.Histogram.HistBit[10] = true;
    P.Histogram.HistMax = 50;
    RangePalClearStats(P);
    const tPalStatItem &S = P.SubItems[0].StatInfo;
    EXPECT_EQ(S.Num, 0);
    EXPECT_EQ(S.Sum, 0);
    EXPECT_EQ(S.Ssp, 0);
    EXPECT_EQ(S.Tds, 2);
    EXPECT_EQ(P.Histogram.HistArr[10], 0);
    EXPECT_FALSE(P.Histogram.HistBit[10]);
    EXPECT_EQ(P.Histogram.HistMax, 50);
}

// Bytes b, g, r, a of a looked-up pixel.
std::array<int, 4> Bytes(tRangePalPixel P) { return {int(P & 255), int(P >> 8 & 255), int(P >> 16 & 255), int(P >> 24)}; }

TEST(RangePaletteLookup, DefaultPalette)
{
    tRangePalette P;
    RangePalInit(P, -1);
    const tRangePalleteItem &I = P.SubItems[0];
    struct {
        double X;
        int D; // table entry, -1: no colour
    } const Cases[] = {{127.5, 128}, {0, 0}, {255, 255}, {254.6, 255}, {-5, -1}, {300, -1}, {std::nan(""), -1}};
    for (const auto &C : Cases) {
        tRangePalPixel Px = 0xDEADBEEF;
        EXPECT_EQ(RangePalMapValue(P, C.X, Px, true), C.D >= 0) << C.X;
        if (C.D < 0) {
            EXPECT_EQ(Px, 0u) << C.X;
            continue;
        }
        const std::array<int, 4> Want{I.ShortPal[C.D].b, I.ShortPal[C.D].g, I.ShortPal[C.D].r, I.ShortAlpha[C.D]};
        EXPECT_EQ(Bytes(Px), Want) << C.X;
    }
    tRangePalPixel Px = 1;
    P.nPalType = 5;
    EXPECT_FALSE(RangePalMapValue(P, 10, Px, true));
}

// Two sub-ranges sharing the limit 100, each one flat shade.
tRangePalette TwoRanges(int32_t Type)
{
    tRangePalette P;
    RangePalInit(P, Type);
    P.SubItems.resize(2);
    P.SubItems[0].MinVal = {0, 10, false};
    P.SubItems[0].MaxVal = {100, 10, false};
    P.SubItems[0].ColorMode = 1;
    P.SubItems[0].ColorGrad.GradMin = 0; // black
    P.SubItems[1] = P.SubItems[0];
    P.SubItems[1].MinVal.Value = 100;
    P.SubItems[1].MaxVal.Value = 200;
    P.SubItems[1].ColorGrad.GradMin = 255; // white
    RangePalRebuild(P);
    return P;
}

TEST(RangePaletteLookup, SharedLimitAndDisabledRanges)
{
    tRangePalette P = TwoRanges(0);
    tRangePalPixel Px = 0;
    int32_t Index = -1;
    EXPECT_TRUE(RangePalLookup(P, 100, Px));
    EXPECT_EQ(Bytes(Px), (std::array<int, 4>{255, 255, 255, 10})) << "the later range";
    EXPECT_TRUE(RangePalLookupStat(P, 100, Px, Index, false));
    EXPECT_EQ(Index, 0);
    EXPECT_EQ(Bytes(Px), (std::array<int, 4>{0, 0, 0, 10})) << "the first range";

    // A disabled range 0 still colours in the plain lookup, never in the
    // counting one, whose statistics count the value all the same.
    P.SubItems[0].Enabled = 0;
    EXPECT_TRUE(RangePalLookup(P, 50, Px));
    Px = 0x12345678;
    EXPECT_FALSE(RangePalLookupStat(P, 50, Px, Index, true));
    EXPECT_EQ(Px, 0x12345678u);
    EXPECT_EQ(Index, 0);
    EXPECT_EQ(P.SubItems[0].StatInfo.Num, 1);
    // A disabled later range is passed over by the plain lookup.
    P.SubItems[0].Enabled = -1;
    P.SubItems[1].Enabled = 0;
    EXPECT_TRUE(RangePalLookup(P, 100, Px));
    EXPECT_EQ(Bytes(Px)[0], 0);
    // Scheme 3 colours from the middle range only.
    P.PalScheme = 3;
    P.SubItems[1].Enabled = -1;
    EXPECT_FALSE(RangePalLookupStat(P, 50, Px, Index, false));
    EXPECT_TRUE(RangePalLookupStat(P, 150, Px, Index, false));
}

TEST(RangePaletteLookup, HistogramBins)
{
    tRangePalette P = TwoRanges(0);
    RangePalClearStats(P);
    tRangePalPixel Px = 0;
    int32_t Index = 7;
    // Outside every range, still counted at the ends of the global range.
    EXPECT_FALSE(RangePalLookupStat(P, -7, Px, Index, true));
    EXPECT_EQ(Index, -1);
    EXPECT_FALSE(RangePalLookupStat(P, 1000, Px, Index, true));
    EXPECT_EQ(P.Histogram.HistArr[0], 1);
    EXPECT_EQ(P.Histogram.HistArr[999], 1);
    EXPECT_TRUE(P.Histogram.HistBit[999]);
    // A NaN is neither counted nor coloured.
    Px = 5;
    EXPECT_FALSE(RangePalLookupStat(P, std::nan(""), Px, Index, true));
    EXPECT_EQ(Index, -1);
    EXPECT_EQ(Px, 5u);
    int Total = 0;
    for (int32_t C : P.Histogram.HistArr)
        Total += C;
    EXPECT_EQ(Total, 2);
    EXPECT_EQ(RangePalHistBin(P, 127.5), 500); // 999 * 127.5 / 255 = 499.5, half away from zero
}

TEST(RangePaletteLookup, StatisticsRunningAndMerged)
{
    tRangePalette P;
    RangePalInit(P, 0);
    tRangePalPixel Px = 0;
    int32_t Index = -1;
    for (double X : {1.0, 2.0, 3.0})
        RangePalLookupStat(P, X, Px, Index, true);
    const tPalStatItem &S = P.SubItems[0].StatInfo;
    EXPECT_EQ(S.Num, 3);
    EXPECT_EQ(S.Sum, 6);
    EXPECT_EQ(S.Avg, 2);
    EXPECT_EQ(S.Tds, 2);
    EXPECT_EQ(S.Dsp, 1);
    EXPECT_EQ(S.Min, 1);
    EXPECT_EQ(S.Max, 3);

    // The same values in two runs, merged.
    tPalStatItem A, B;
    RangePalStatAdd(A, 1);
    RangePalStatAdd(B, 2);
    RangePalStatAdd(B, 3);
    tPalStatItem M;
    RangePalStatMerge(M, A);
    RangePalStatMerge(M, tPalStatItem());
    RangePalStatMerge(M, B);
    EXPECT_EQ(M.Num, 3);
    EXPECT_EQ(M.Sum, 6);
    EXPECT_EQ(M.Avg, 2);
    EXPECT_DOUBLE_EQ(M.Tds, 2);
    EXPECT_DOUBLE_EQ(M.Dsp, 1);
    EXPECT_EQ(M.Min, 1);
    EXPECT_EQ(M.Max, 3);
}

} // namespace
