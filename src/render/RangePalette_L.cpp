/*
 * Turns the settings of a range palette into 256-step colour and alpha tables and answers lookups
 * of single values from them. RangePalSetScheme changes the number, limits and look of the
 * sub-ranges but builds no table, so RangePalRebuild has to follow before lookups show the change.
 * A lookup finds the sub-range that holds a value and scales the value to a table index. The
 * statistical lookup also counts a histogram bin and can update the running statistics of the
 * sub-range, which RangePalStatMerge joins when they were gathered in separate parts.
 */
#include "render/RangePalette_L.h"

#include "core/Errors_L.h"
#include "core/MatFun_L.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr TRGB24 kBlack{0, 0, 0};
constexpr TRGB24 kWhite{255, 255, 255};
constexpr TRGB24 kGrey{127, 127, 127};
constexpr TRGB24 kGreen{0, 255, 0};  // b, g, r
constexpr TRGB24 kCyan{255, 255, 0}; // b, g, r

int32_t RoundEven(double X) { return static_cast<int32_t>(std::nearbyint(X)); }

int32_t Clamp255(int32_t V) { return std::clamp(V, 0, 255); }

// The base colour darkened towards black (g < 128) or lightened towards white.
TRGB24 Shade(const TRGB24 &Base, int32_t G)
{
    // Grade 255 gives step 0 from white and grade 0 step 0 from black. Grades 128 and 127 both
    // give step 254 of 255, so the two halves meet right beside the base colour.
    if (G > 127)
        return MathLerpColor(kWhite, Base, 255, 2 * (255 - G));
    return MathLerpColor(kBlack, Base, 255, 2 * G);
}

// Position of X in Lo..Hi mapped onto 0..Top (halves away from zero).
int32_t Interpolate(double Lo, double Hi, double X, int32_t Top)
{
    // Reversed ends are put in order, so the lower number maps to 0 in either case.
    if (Lo > Hi)
        std::swap(Lo, Hi);
    // Also keeps a range of almost no width away from the division below.
    if (X <= Lo || Hi - Lo < 1e-6)
        return 0;
    if (X >= Hi)
        return Top;
    // With 0..100 and Top 255, X = 50 gives 127.5 and so 128.
    const double T = std::round(Top * (X - Lo) / (Hi - Lo));
    // Not a number (a NaN X, infinite ends): the lower end.
    return T >= 0 ? static_cast<int32_t>(std::min<double>(T, Top)) : 0;
}

// Both grades on one side of the base colour: a plain ramp of 256 steps.
// Otherwise the table passes through the base colour at entry m; Extra is 1
// for the positional gradient, whose halves take one step more.
void BuildRamp(int32_t A, int32_t B, const TRGB24 &Base, int32_t Extra, tShortPalette &Pal)
{
    const TRGB24 Lo = Shade(Base, A);
    const TRGB24 Hi = Shade(Base, B);
    if ((A > 127) == (B > 127)) {
        // Divides by 256 while i ends at 255, so the last entry stays one step short of Hi.
        for (int32_t i = 0; i < RangePalSteps; ++i)
            Pal[i] = MathLerpColor(Lo, Hi, 256, i);
        return;
    }
    // The grades lie on different sides of 127 here, so B - A cannot be 0.
    const double K = 255.0 / (B - A);
    // M is the entry where grade 127 falls: 127 for grades 0 to 255, 128 for 255 to 0.
    const int32_t M = Clamp255(RoundEven(K * 127 - K * A));
    for (int32_t i = 0; i <= M; ++i)
        Pal[i] = MathLerpColor(Lo, Base, M + Extra, i);
    // Entry M is written by both loops; the second write, which starts from the base colour,
    // stays.
    for (int32_t i = M; i < RangePalSteps; ++i)
        Pal[i] = MathLerpColor(Base, Hi, 255 - M + Extra, i - M);
}

// The alpha of both limits is kept. Lookups test Enabled against 0, so -1 means on.
void SetLimits(tRangePalleteItem &Item, double Min, bool MinFixed, double Max, bool MaxFixed)
{
    Item.MinVal.Value = Min;
    Item.MinVal.IsFixed = MinFixed;
    Item.MaxVal.Value = Max;
    Item.MaxVal.IsFixed = MaxFixed;
    Item.Enabled = -1;
}

// Both colours are set, though the table builders take ColorMin alone as their base colour.
void SetLook(tRangePalleteItem &Item, const TRGB24 &Base, int32_t GradMin, int32_t GradMax, int32_t Mode)
{
    Item.ColorGrad.ColorMin = Base;
    Item.ColorGrad.ColorMax = Base;
    Item.ColorGrad.GradMin = GradMin;
    Item.ColorGrad.GradMax = GradMax;
    Item.ColorMode = Mode;
}

} // namespace

void RangePalItemInit(tRangePalleteItem &Item)
{
    Item.MinVal = {0.0, 0, false};
    Item.MaxVal = {255.0, 32, false};
    Item.ColorMode = 0;
    Item.ColorGrad.GradMin = 16;
    Item.ColorGrad.GradMax = 240;
    Item.ColorGrad.ColorMin = kGrey;
    Item.ColorGrad.ColorMax = kGrey;
    Item.Enabled = -1;
}

bool RangePalInit(tRangePalette *Pal, int32_t PalType)
{
    if (!Pal)
        return false;
    Pal->nPalType = PalType;
    Pal->IsIntValues = 0;
    Pal->GlobalMin = 0.0;
    Pal->GlobalMax = 255.0;
    Pal->ActMin = 0.0;
    Pal->ActMax = 255.0;
    Pal->PalRngMode = 1;
    // Set before RangePalSetScheme runs, so that call sees no change of scheme and leaves the
    // grades 16 to 240 from RangePalItemInit in place.
    Pal->PalScheme = 0;
    Pal->InPercents = 0;
    Pal->ActRange = 0;
    Pal->SubItems.resize(1);
    RangePalItemInit(Pal->SubItems[0]);
    RangePalSetScheme(*Pal, 0);
    RangePalRebuild(*Pal);
    return true;
}

bool RangePalInit(tRangePalette &Pal, int32_t PalType) { return RangePalInit(&Pal, PalType); }

void RangePalSetScheme(tRangePalette &Pal, int32_t Scheme)
{
    const double G0 = Pal.GlobalMin;
    const double G1 = Pal.GlobalMax;
    const double Third = (G1 - G0) / 3;
    const double Mid = (G0 + G1) / 2;
    // Compared before PalScheme is overwritten. Choosing the current scheme again resets the
    // limits but keeps the adjustable colours and grades.
    const bool Changed = Pal.PalScheme != Scheme;
    auto &It = Pal.SubItems;
    switch (Scheme) {
    case 0:
        Pal.PalRngMode = 1;
        It.resize(1);
        SetLimits(It[0], G0, false, G1, false);
        It[0].ColorMode = 0;
        if (Changed)
            SetLook(It[0], kGrey, 0, 255, 0);
        break;
    case 1:
        Pal.PalRngMode = 1;
        It.resize(1);
        SetLimits(It[0], G0 + Third, false, G1 - Third, false);
        if (Changed)
            SetLook(It[0], kGreen, 127, 127, 1);
        break;
    // Two halves meeting in the middle; for 0..255 that is 127.5. Grades 0 and 255 make them plain
    // black and plain white.
    case 2:
        Pal.PalRngMode = 0;
        It.resize(2);
        SetLimits(It[0], G0, true, Mid, false);
        SetLook(It[0], kGrey, 0, 0, 0);
        SetLimits(It[1], Mid, false, G1, true);
        SetLook(It[1], kGrey, 255, 255, 0);
        break;
    // For 0..255 the limits are 0..85, 85..170 and 170..255. Only the middle range has a look that
    // survives a repeated call.
    case 3:
        Pal.PalRngMode = 0;
        It.resize(3);
        SetLimits(It[0], G0, true, G0 + Third, false);
        SetLook(It[0], kGrey, 0, 0, 0);
        SetLimits(It[1], G0 + Third, false, G1 - Third, false);
        if (Changed)
            SetLook(It[1], kCyan, 127, 127, 1);
        SetLimits(It[2], G1 - Third, false, G1, true);
        SetLook(It[2], kGrey, 255, 255, 0);
        break;
    // An unknown scheme is stored as 0, but the sub-ranges stay as they are and only their limits
    // are released.
    default:
        Pal.PalScheme = 0;
        for (auto &I : It) {
            I.MinVal.IsFixed = false;
            I.MaxVal.IsFixed = false;
        }
        return;
    }
    Pal.PalScheme = Scheme;
}

void RangePalBuildGradient(int32_t GradMin, int32_t GradMax, const TRGB24 &Base, tShortPalette &Pal)
{
    BuildRamp(GradMin, GradMax, Base, 0, Pal);
}

void RangePalBuildSingleShade(int32_t GradMin, const TRGB24 &Base, tShortPalette &Pal)
{
    Pal.fill(Shade(Base, GradMin));
}

// Grades both limits by their place in the global range, shifted by GradMin - 127. For 0..200 and
// GradMin 127, a limit of 50 gives 63.75 and so grade 64; with the global range reversed it gives
// 191.25 and so 191.
void RangePalBuildPosGradient(double GlobalMin, double GlobalMax, double MinValue, double MaxValue,
                              int32_t GradMin, const TRGB24 &Base, tShortPalette &Pal)
{
    // The position stays unrounded until the grade shift is added; a reversed
    // global range turns its targets round with it (its lower end gives 255).
    auto Grade = [&](double V) {
        double Lo = GlobalMin, Hi = GlobalMax, T0 = 0, T1 = 255;
        if (Lo > Hi) {
            std::swap(Lo, Hi);
            std::swap(T0, T1);
        }
        // The starting value serves limits at or above the upper end, which neither branch below
        // handles.
        double Pos = T1;
        if (!(V > Lo) || Hi - Lo < 1e-6) // a NaN value too
            Pos = T0;
        else if (V < Hi)
            Pos = T0 + (T1 - T0) * (V - Lo) / (Hi - Lo);
        const double P = Pos + (GradMin - 127);
        if (!(P >= 0)) // also a NaN position
            return 0;
        return P > 255 ? 255 : RoundEven(P);
    };
    BuildRamp(Grade(MinValue), Grade(MaxValue), Base, 1, Pal);
}

void RangePalBuildAlpha(int32_t MinAlpha, int32_t MaxAlpha, tShortAlpha &Alpha)
{
    // Checked before the first write, so a throw leaves the alpha table as it was.
    if (MinAlpha < 0 || MinAlpha > 255 || MaxAlpha < 0 || MaxAlpha > 255)
        throw ERangeError();
    // Alpha 0 to 32 gives 16 at entry 128 and exactly 32 at entry 255.
    for (int32_t i = 0; i < RangePalSteps; ++i)
        Alpha[i] = static_cast<uint8_t>(RoundEven(MinAlpha + (MaxAlpha - MinAlpha) / 255.0 * i));
}

// Modes other than 1 and 2 get the plain gradient. The colours are built before the alpha, so an
// alpha out of range throws when the colour table is already new.
void RangePalItemBuild(double GlobalMin, double GlobalMax, tRangePalleteItem &Item)
{
    const tColorGradItem &G = Item.ColorGrad;
    switch (Item.ColorMode) {
    case 1:
        RangePalBuildSingleShade(G.GradMin, G.ColorMin, Item.ShortPal);
        break;
    case 2:
        RangePalBuildPosGradient(GlobalMin, GlobalMax, Item.MinVal.Value, Item.MaxVal.Value, G.GradMin,
                                 G.ColorMin, Item.ShortPal);
        break;
    default:
        RangePalBuildGradient(G.GradMin, G.GradMax, G.ColorMin, Item.ShortPal);
        break;
    }
    RangePalBuildAlpha(Item.MinVal.Alpha, Item.MaxVal.Alpha, Item.ShortAlpha);
}

void RangePalRebuild(tRangePalette &Pal)
{
    if (Pal.SubItems.empty())
        return;
    // All tables are blanked before the first is built; if a bad alpha throws midway, the later
    // sub-ranges stay black with alpha 0.
    for (auto &I : Pal.SubItems) {
        I.ShortPal.fill(kBlack);
        I.ShortAlpha.fill(0);
    }
    // Takes the first lower and the last upper limit, so the sub-ranges must be in ascending
    // order.
    Pal.ActMin = Pal.SubItems.front().MinVal.Value;
    Pal.ActMax = Pal.SubItems.back().MaxVal.Value;
    for (auto &I : Pal.SubItems)
        RangePalItemBuild(Pal.GlobalMin, Pal.GlobalMax, I);
}

void RangePalClearStats(tRangePalette &Pal)
{
    for (auto &I : Pal.SubItems) {
        // Tds survives the reset until the first sample or merge replaces it.
        const double Tds = I.StatInfo.Tds;
        I.StatInfo = tPalStatItem();
        I.StatInfo.Tds = Tds;
    }
    Pal.Histogram.HistArr.fill(0);
    Pal.Histogram.HistBit.fill(false);
}

void RangePalCopy(const tRangePalette &Src, tRangePalette &Dest)
{
    if (&Src == &Dest)
        return;
    // A source without sub-ranges is not copied; the target becomes a default palette of type -1
    // instead.
    if (Src.SubItems.empty()) {
        RangePalInit(Dest, -1);
        return;
    }
    Dest.nPalType = Src.nPalType;
    Dest.IsIntValues = Src.IsIntValues;
    Dest.GlobalMin = Src.GlobalMin;
    Dest.GlobalMax = Src.GlobalMax;
    Dest.ActMin = Src.ActMin;
    Dest.ActMax = Src.ActMax;
    Dest.PalRngMode = std::clamp(Src.PalRngMode, 0, 1);
    Dest.PalScheme = std::clamp(Src.PalScheme, 0, 3);
    Dest.PalDatMode = std::clamp(Src.PalDatMode, 0, 1);
    Dest.SubItems = Src.SubItems;
    Dest.Histogram = Src.Histogram;
}

// ---- lookups ----

bool RangePalMapValue(tRangePalette &Pal, double X, tRangePalPixel &Pixel, bool DoStats)
{
    switch (Pal.nPalType) {
    // This path counts the value in the histogram even when DoStats is false; the types below
    // leave the palette unchanged.
    case 0: {
        int32_t Index = -1;
        return RangePalLookupStat(Pal, X, Pixel, Index, DoStats);
    }
    case 1:
    case -1:
        return RangePalLookup(Pal, X, Pixel);
    default:
        return false;
    }
}

tRangePalPixel RangePalItemPixel(const tRangePalleteItem &Item, double X)
{
    // The index is within 0..255 for any X, so the table accesses need no check.
    const int32_t D = Interpolate(Item.MinVal.Value, Item.MaxVal.Value, X, RangePalSteps - 1);
    return RangePalPixel(Item.ShortPal[size_t(D)], Item.ShortAlpha[size_t(D)]);
}

bool RangePalLookup(const tRangePalette &Pal, double X, tRangePalPixel &Pixel)
{
    Pixel = 0;
    const auto &It = Pal.SubItems;
    const auto Holds = [X](const tRangePalleteItem &I) { return I.MinVal.Value <= X && X <= I.MaxVal.Value; };
    // Sub-range 0 is tried last, as a fallback, and without looking at Enabled. A value on the
    // border of ranges 0 and 1 therefore takes the colour of range 1, whereas RangePalFindRange
    // gives it to range 0.
    for (size_t i = 1; i < It.size(); ++i)
        if (It[i].Enabled != 0 && Holds(It[i])) {
            Pixel = RangePalItemPixel(It[i], X);
            return true;
        }
    if (It.empty() || !Holds(It[0]))
        return false;
    Pixel = RangePalItemPixel(It[0], X);
    return true;
}

// Values outside the global range fall into the first or last bin; only NaN has none.
int32_t RangePalHistBin(const tRangePalette &Pal, double X)
{
    if (std::isnan(X))
        return -1;
    return Interpolate(Pal.GlobalMin, Pal.GlobalMax, X, RangeHistBins - 1);
}

// The first match wins and disabled ranges count too, so statistics are also kept for ranges that
// do not colour.
int32_t RangePalFindRange(const tRangePalette &Pal, double X)
{
    for (size_t i = 0; i < Pal.SubItems.size(); ++i) {
        const tRangePalleteItem &I = Pal.SubItems[i];
        if (I.MinVal.Value <= X && X <= I.MaxVal.Value)
            return int32_t(i);
    }
    return -1;
}

// In scheme 3 only the middle range colours.
bool RangePalRangeColours(const tRangePalette &Pal, int32_t Index)
{
    return Index >= 0 && size_t(Index) < Pal.SubItems.size() && Pal.SubItems[size_t(Index)].Enabled != 0 &&
           (Pal.PalScheme != 3 || Index == 1);
}

// Updates mean and squared deviations without storing the samples. Adding 4 to a single sample 2
// gives mean 3, Delta 1, Tds 1 + 1 = 2 and Dsp sqrt(2).
void RangePalStatAdd(tPalStatItem &S, double X)
{
    if (S.Num <= 0) {
        S = tPalStatItem{1, X, X, X, X, 0, 0, 0};
        return;
    }
    const double N = S.Num;
    const double A = (S.Avg * N + X) / (N + 1);
    const double Delta = A - S.Avg;
    // Needs the old Ssp and the old mean, so it must run before both are updated.
    S.Tds += (X - A) * (X - A) + N * Delta * Delta + 2 * Delta * S.Ssp;
    S.Ssp = S.Ssp - N * Delta + (X - A);
    if (X < S.Min)
        S.Min = X;
    if (X > S.Max)
        S.Max = X;
    S.Num += 1;
    S.Avg = A;
    S.Sum += X;
    // N is still the count before this sample, which is the new count less one.
    S.Dsp = std::sqrt(S.Tds / N);
}

tPalStatItem RangePalStatOf(int32_t N, double Min, double Max, double Sum, double Tds)
{
    // The mean divides by N, so N must not be 0. A single sample keeps deviation 0.
    tPalStatItem S{N, Min, Max, Sum, Sum / N, 0, Tds, 0};
    if (N > 1)
        S.Dsp = std::sqrt(Tds / (N - 1));
    return S;
}

void RangePalStatMerge(tPalStatItem &Into, const tPalStatItem &Later)
{
    if (Later.Num <= 0)
        return;
    if (Into.Num <= 0) {
        Into = Later;
        return;
    }
    const double NA = Into.Num, NB = Later.Num, N = NA + NB;
    // Merging 1, 3 with 5, 7 joins means 2 and 6 into 4; Tds becomes 2 + 2 * 4 + 2 + 2 * 4 = 20,
    // the same as over all four values.
    const double A = (Into.Avg * NA + Later.Avg * NB) / N;
    // Each part's sums of deviations moved from its own mean to the new one.
    const double DA = Into.Avg - A, DB = Later.Avg - A;
    Into.Tds = Into.Tds + 2 * DA * Into.Ssp + NA * DA * DA + Later.Tds + 2 * DB * Later.Ssp + NB * DB * DB;
    Into.Ssp = Into.Ssp + NA * DA + Later.Ssp + NB * DB;
    Into.Min = std::min(Into.Min, Later.Min);
    Into.Max = std::max(Into.Max, Later.Max);
    Into.Num += Later.Num;
    Into.Avg = A;
    Into.Sum += Later.Sum;
    // Both parts hold at least one sample here, so N - 1 is at least 1.
    Into.Dsp = std::sqrt(Into.Tds / (N - 1));
}

bool RangePalLookupStat(tRangePalette &Pal, double X, tRangePalPixel &Pixel, int32_t &Index, bool DoStats)
{
    Index = -1;
    const int32_t Bin = RangePalHistBin(Pal, X);
    if (Bin < 0)
        return false;
    // Counted before the range search, so a value outside all sub-ranges still enters the
    // histogram.
    Pal.Histogram.HistArr[size_t(Bin)] += 1;
    Pal.Histogram.HistBit[size_t(Bin)] = true;
    Index = RangePalFindRange(Pal, X);
    if (Index < 0)
        return false;
    tRangePalleteItem &I = Pal.SubItems[size_t(Index)];
    // When the range does not colour, the result is false and Pixel is left as it was, but Index
    // is set and the statistics can still grow.
    const bool Colours = RangePalRangeColours(Pal, Index);
    if (Colours)
        Pixel = RangePalItemPixel(I, X);
    if (DoStats)
        RangePalStatAdd(I.StatInfo, X);
    return Colours;
}

QString RangePalIndexedName(const QString &Text, int32_t Number)
{
    return Text + QLatin1Char('_') + QString::number(Number);
}
