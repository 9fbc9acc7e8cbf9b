/*
 * Works out which pixel values an image shows as dark and bright, and keeps the measurements this
 * rests on. ImgUpdateStat measures the pixels, ImgBuildHistogram counts them into HistogWhole, the
 * trims and percentage cuts narrow the range, and the result lands in the image header as data
 * range (rngZMin, rngZMax), display range (visZmin, visZmax) and MinZ/MaxZ. ImgUpdateDisplayRange
 * drives this through ApplyMode according to the buffer's ContrastMode. Statistics must exist
 * before a histogram can be built, and a defined flag has to be cleared before the same thing is
 * computed again. Value counts are shared through g_ValueHist while a TValueHistScope is alive.
 */
#include "imagebuffer/ImgRange_L.h"

#include "core/Array_L.h"
#include "core/ItemTraits_L.h"
#include "core/MatFun_L.h"
#include "core/Number_L.h"
#include "core/ProgOptions_H.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgSample_L.h"
#include "imagebuffer/Img_L.h"
#include "imagebuffer/RegionStat_L.h"
#include "services/EventProc_L.h"
#include "tools/ImgTool_L.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

// May stay null: ImgPreviewFromStat then draws nothing and leaves the stored preview as it was,
// just as when the hook returns false.
bool (*ImgPreviewRenderHook)(PImgBuffer Buff, int32_t Index, TBitmap &Bmp, TRect Rect, int32_t &Zoom) = nullptr;

namespace {

// Re-entry guard of ImgBuffSetContrastMode.
bool g_SettingContrastMode = false;

// Pixels left out at both ends of the cursor's row and column.
constexpr int32_t CrossMargin = 9;
// Share of the sampled pixels below which a tail counts as thin.
constexpr double ThinShare = 0.001;
// Bins 0..13 and 242..255: the outer five percent of the scale at each end.
constexpr int32_t LowTailLast = 13;
constexpr int32_t HighTailFirst = 242;

// Both helpers return references into the slot, so writes through them change the image itself; an
// index outside the slot array raises ERangeError in ImgSlot.
TDataHdrImg &Hdr(PImgBuffer Buff, int32_t Index) { return ImgSlot(Buff, Index).DataHdrImg; }
tOprHdrImg &Opr(PImgBuffer Buff, int32_t Index) { return ImgSlot(Buff, Index).OprHdrImg; }

// Number of pixels a histogram of step Step samples.
double SampledCount(PImgBuffer Buff, int32_t Index, int32_t Step)
{
    int32_t W = 0, H = 0;
    ArrGetSize(ImgSlot(Buff, Index).hImgZ, W, H);
    if (Step < 1)
        Step = 1;
    // Integer division drops the incomplete step at the edge: 1000 x 1000 pixels with Step 3 give
    // 333 * 333 = 110889. The product is formed in double, so large images do not overflow.
    return double(W / Step) * double(H / Step);
}

// Counts of every value of a small integer item type, sampled with Step.
// Inside one automatic range the pixels cannot change, so its repeated
// rebuilds are answered from one pass over the image.
struct TValueHist {
    // Handle and Step together are the key of the cache; -1 means that nothing usable is stored. A
    // change of the pixels is not noticed, which is why reuse is tied to a scope.
    int32_t Handle = -1;
    int32_t Step = 0;
    int32_t First = 0; // the value of Counts[0]
    std::vector<int32_t> Counts;
};
TValueHist g_ValueHist;
// A depth count rather than a flag, because scopes nest: ApplyMode opens one and ImgAutoRange or
// ImgZeroMaxRange opens another inside it.
int32_t g_ValueHistScopes = 0; // > 0: g_ValueHist may be reused

// Allows ValueHistogram to reuse its counts for as long as an instance lives. Just the outermost
// instance discards them, on entry and on exit, so an inner scope keeps what the outer one has
// collected. The pixels must not be modified while one is alive.
class TValueHistScope {
public:
    // Counts left from before the scope may be of other pixels.
    TValueHistScope()
    {
        if (g_ValueHistScopes++ == 0)
            g_ValueHist.Handle = -1;
    }
    ~TValueHistScope()
    {
        if (--g_ValueHistScopes == 0)
            g_ValueHist.Handle = -1;
    }
    TValueHistScope(const TValueHistScope &) = delete;
    TValueHistScope &operator=(const TValueHistScope &) = delete;
};

// First value and number of values of the item types counted by value.
bool ValueRange(int32_t Handle, int32_t &First, int32_t &Count)
{
    // The item size is tested along with the type, since the counting relies on one fixed value
    // span. First and Count may be filled in although the result is false, so use them after a
    // true result.
    const int32_t Size = ArrGetItemSize(Handle);
    switch (ArrGetItemType(Handle)) {
    case itByte: First = 0, Count = 256; return Size == 1;
    case itWord: First = 0, Count = 65536; return Size == 2;
    case itInt16: First = -32768, Count = 65536; return Size == 2;
    default: return false;
    }
}

// Returns counts per pixel value, or nullptr for item types that ValueRange rejects; callers then
// fall back to ArrHistogram or ArrHistogram256. The pointer leads to the one shared cache, so the
// next call for another handle or step overwrites its contents. Outside a scope each call counts
// again.
const TValueHist *ValueHistogram(int32_t Handle, int32_t Step)
{
    int32_t First = 0, Count = 0;
    if (!ValueRange(Handle, First, Count))
        return nullptr;
    TValueHist &V = g_ValueHist;
    if (g_ValueHistScopes > 0 && V.Handle == Handle && V.Step == Step)
        return &V;
    V.Counts.assign(size_t(Count), 0);
    // One bin per value: the bin is the value itself.
    ArrHistogram(Handle, First, double(First) + Count, V.Counts.data(), Step, Count, -1, -1, -1,
                 -1);
    V.Handle = Handle;
    V.Step = Step;
    V.First = First;
    return &V;
}

// The statistics of the whole array, with the counts of every value kept for
// ValueHistogram at Step 1; false for item types not counted by value.
bool StatValueCounts(int32_t Handle, TStatPrmImg &Stat)
{
    TValueHist &V = g_ValueHist;
    // Marked unusable first: if the counting fails after touching Counts, ValueHistogram must not
    // take the remains for a finished result.
    V.Handle = -1;
    if (!StatArrValueCounts(Handle, Stat, V.Counts, V.First))
        return false;
    V.Handle = Handle;
    V.Step = 1;
    return true;
}

int32_t SaturatedCount(int64_t N)
{
    return int32_t(std::min<int64_t>(N, std::numeric_limits<int32_t>::max()));
}

// HistogWhole over [Lo, Hi]: bin trunc((v - Lo) / ((Hi - Lo) / 256)) for the
// values in [Lo, Hi), and the values at Hi itself - the image maximum on the
// first build - in the top bin: left out, a saturated image would look like
// one with an empty top and the tail trimming would cut its brightest pixels
// away.
void WholeHistogram(int32_t Handle, double Lo, double Hi, int32_t Step, tHistBmpArr &Counts)
{
    Counts.fill(0);
    // The extra count at Hi needs a proper finite range; with Hi equal to Lo, or not finite, the
    // top bin gets no addition.
    const bool HasTop = Hi > Lo && std::isfinite(Hi);
    if (const TValueHist *V = ValueHistogram(Handle, Step)) {
        // Example with Lo = 0, Hi = 255: D = 0.996, so value 128 gives 128.5 and goes to bin 128,
        // and 254 gives 254.996 and goes to bin 254. Value 255 would give 256, past the last bin,
        // and is put into bin 255 by the test for Hi. Values outside the range are dropped.
        const double D = (Hi - Lo) / 256;
        if (Lo == Hi || !std::isfinite(D) || D == 0)
            return;
        // Many values can fall into one bin, so the sums run in 64 bits and are limited to the
        // int32_t range at the end.
        std::array<int64_t, 256> Sum{};
        for (size_t i = 0; i < V->Counts.size(); ++i) {
            const int32_t C = V->Counts[i];
            if (C == 0)
                continue;
            const double Value = double(V->First + int32_t(i));
            if (HasTop && Value == Hi) {
                Sum[255] += C;
                continue;
            }
            const double Q = (Value - Lo) / D;
            if (Q >= 0 && Q < 256)
                Sum[size_t(Q)] += C;
        }
        for (size_t b = 0; b < 256; ++b)
            Counts[b] = SaturatedCount(Sum[b]);
        return;
    }
    ArrHistogram(Handle, Lo, Hi, Counts.data(), Step, 256, -1, -1, -1, -1);
    if (!HasTop)
        return;
    // The second call counts the values equal to Hi: its single bin reaches from Hi to the next
    // larger double, and no other value fits between them.
    int32_t Top = 0;
    ArrHistogram(Handle, Hi, std::nextafter(Hi, std::numeric_limits<double>::infinity()), &Top,
                 Step, 1, -1, -1, -1, -1);
    Counts[255] = SaturatedCount(int64_t(Counts[255]) + Top);
}

// Rebuilds HistogWhole over [Lo, Hi] with Step; false when it could not be
// built (no valid statistics).
bool Rebuild(PImgBuffer Buff, int32_t Index, double Lo, double Hi, int32_t Step)
{
    // ImgBuildHistogram returns at once while the flag is set, so it has to be cleared first. The
    // flag read afterwards tells whether the build took place, since the returned step is 1 both
    // for a refusal and for a full build.
    ImgSetHistDefined(Buff, Index, false);
    ImgBuildHistogram(Buff, Index, Lo, Hi, Step);
    return ImgIsHistDefined(Buff, Index);
}

// New low end after one upward scan of a thin low tail; Lo when nothing moves.
double ScanLowTail(const tHistBmpArr &H, double N, double Lo, double W)
{
    // Example with N = 1000000, Lo = 0 and W = 1: the limit is 1000 pixels. If bins 0..13 hold 200
    // together, Thin is set at k = 13; if the running sum first exceeds 1000 at bin 40, the new
    // low end is 40. If bins 0..13 already hold 1000 or more, the scan stops and Lo stays, unless
    // they hold the whole image.
    double Sum = 0;
    bool Thin = false;
    for (int32_t k = 0; k < 256; ++k) {
        Sum += H[size_t(k)];
        // Everything lies in the first bins: the end stays at or above where it was.
        if (!Thin && Sum >= N)
            return Lo + std::max(k - 1, 0) * W;
        if (Thin && Sum > ThinShare * N)
            return Lo + k * W;
        if (!Thin && k >= LowTailLast && Sum < ThinShare * N)
            Thin = true;
        if (!Thin && k >= LowTailLast)
            break;
    }
    return Lo;
}

// New high end after one downward scan; the end stops one bin outside the
// bin where the tail thickens.
double ScanHighTail(const tHistBmpArr &H, double N, double Hi, double W)
{
    // Mirror of ScanLowTail, with one bin of slack: for Hi = 255 and W = 1, a tail that thickens
    // at bin 200 gives 255 - 54 = 201.
    double Sum = 0;
    bool Thin = false;
    for (int32_t k = 255; k >= 0; --k) {
        Sum += H[size_t(k)];
        if (!Thin && Sum >= N)
            return Hi - (255 - k) * W;
        if (Thin && Sum > ThinShare * N)
            return Hi - (254 - k) * W;
        if (!Thin && k <= HighTailFirst && Sum < ThinShare * N)
            Thin = true;
        if (!Thin && k <= HighTailFirst)
            break;
    }
    return Hi;
}

// The trimmed range has shrunk below 256e-9: no further pass.
bool RangeExhausted(double Lo, double Hi)
{
    // The first test also catches NaN and keeps log10 away from zero and negative arguments.
    return !(Hi - Lo > 0) || std::log10((Hi - Lo) / 256) < -9;
}

// Shared loop of both trims. Every pass moves the ends inward only; a pass
// that would turn the range over or moves nothing ends it (the histogram
// would come out the same and the loop would never end).
void TrimLoop(PImgBuffer Buff, int32_t Index, double &Lo, double &Hi, int32_t Step, bool LowEnd)
{
    if (!(Hi > Lo))
        return;
    const int32_t BuildStep = LowEnd ? Step : 1;
    if (!Rebuild(Buff, Index, Lo, Hi, BuildStep))
        return;
    const double N = SampledCount(Buff, Index, Step);
    bool Low = LowEnd && ImgHistLowTailThin(Buff, Index, Step);
    bool High = ImgHistHighTailThin(Buff, Index, Step);
    while (Low || High) {
        const tHistBmpArr &H = Opr(Buff, Index).HistogWhole;
        // 255 steps lie between the first and the last bin, so bin 0 stands for Lo and bin 255 for
        // Hi; a scan that returns bin 0 or 255 leaves that end in place.
        const double W = (Hi - Lo) / 255;
        const double NewLo = Low ? ScanLowTail(H, N, Lo, W) : Lo;
        const double NewHi = High ? ScanHighTail(H, N, Hi, W) : Hi;
        // A scan result outside the present range is ignored here, which keeps the passes moving
        // inward.
        const double NextLo = std::max(Lo, NewLo), NextHi = std::min(Hi, NewHi);
        if (NextLo > NextHi || (NextLo == Lo && NextHi == Hi))
            break;
        // Lo and Hi are the caller's variables: the ends reached so far remain when a later pass
        // stops the loop or its rebuild fails.
        Lo = NextLo;
        Hi = NextHi;
        if (RangeExhausted(Lo, Hi))
            break;
        if (!Rebuild(Buff, Index, Lo, Hi, BuildStep))
            break;
        Low = LowEnd && ImgHistLowTailThin(Buff, Index, Step);
        High = ImgHistHighTailThin(Buff, Index, Step);
    }
}

void CutPercent(PImgBuffer Buff, int32_t Index, double &Lo, double &Hi, int32_t Step,
                double LowPct, double HighPct)
{
    if (!(Hi > Lo))
        return;
    const tHistBmpArr &H = Opr(Buff, Index).HistogWhole;
    const double N = SampledCount(Buff, Index, Step);
    // Taken before Lo moves, because the high end is measured in bins of the same histogram and
    // needs the old width.
    const double W = (Hi - Lo) / 255;
    const double LowCount = std::nearbyint(N * LowPct / 100);
    double Sum = 0;
    for (int32_t k = 0; k < 256; ++k) {
        Sum += H[size_t(k)];
        if (Sum >= LowCount) {
            Lo += k * W;
            break;
        }
    }
    const double HighCount = std::nearbyint(N * HighPct / 100);
    Sum = 0;
    for (int32_t k = 255; k >= 0; --k) {
        Sum += H[size_t(k)];
        if (Sum >= HighCount) {
            Hi -= (255 - k) * W;
            break;
        }
    }
}

// Two zeros switch the correction off, including the tail trimming in the callers. With a sum of
// 100 or more the two cuts could pass each other.
bool PercentagesApply(double A, double B) { return (A != 0 || B != 0) && A + B < 100; }

// Shared steps of the contrast modes.
TStatPrmImg StatStep(PImgBuffer Buff, int32_t Index)
{
    // The update can fail when the array cannot be opened. The stored statistics are then returned
    // as they are, so a caller that depends on fresh values has to check ImgIsStatDefined, as
    // ImgBitDepthRange does.
    if (!ImgIsStatDefined(Buff, Index))
        ImgUpdateStat(Buff, Index);
    TStatPrmImg S;
    ImgGetStat(Buff, Index, S);
    return S;
}

// With Force, puts the data range, the stored extremes and the display range back to the measured
// values. It runs before the cursor or tool range is looked up, so a forced update that finds no
// usable cursor or tool ends with the full range and not with the previous one.
void ResetStep(PImgBuffer Buff, int32_t Index, bool Force)
{
    if (!Force)
        return;
    const TStatPrmImg S = StatStep(Buff, Index);
    ImgSetRangeZ(Buff, Index, S.Min, S.Max);
    ImgSetMinMaxMean(Buff, Index, S.Min, S.Max, S.Mean, S.Sum);
    ImgSetVisRange(Buff, Index, S.Min, S.Max);
}

bool CursorCondition(PImgBuffer Buff, int32_t Index)
{
    // A changed image qualifies even without a visible cursor; ImgUpdateDisplayRange therefore
    // clears bIsImgChanged after the mode has been applied.
    return ImgToolIsTypeVisible(Buff, Index, ttCursor, -1) || Opr(Buff, Index).bIsImgChanged;
}

// Display range from the extremes along the first Cursor tool's row and
// column (Row, Col: which of them).
void CrossRange(PImgBuffer Buff, int32_t Index, bool Row, bool Col)
{
    const int32_t H = ImgSlot(Buff, Index).hImgZ;
    int32_t X = 0, Y = 0;
    ImgToolGetCursorPos(Buff, Index, -1, X, Y);
    int32_t W0 = 0, H0 = 0;
    ArrGetSize(H, W0, H0);
    // A cursor off the image has no row or column to measure.
    if ((Row && (Y < 0 || Y >= H0)) || (Col && (X < 0 || X >= W0)))
        return;
    double Min = 0, Max = 0;
    if (Row && Col)
        ArrCrossMinMax(H, X, Y, CrossMargin, Min, Max);
    else if (Row)
        ArrRowMinMax(H, Y, CrossMargin, Min, Max);
    else
        ArrColMinMax(H, X, CrossMargin, Min, Max);
    ImgSetVisRange(Buff, Index, Min, Max);
}

void MagnifierRange(PImgBuffer Buff, int32_t Index)
{
    TRect R;
    if (!ImgGetCursorRect(Buff, Index, R))
        return;
    int32_t Num = -1;
    double Min = 0, Max = 0, Sum = 0;
    ArrStatSampled(ImgSlot(Buff, Index).hImgZ, Num, Min, Max, Sum, R.Left, R.Top,
                   R.Right - R.Left + 1, R.Bottom - R.Top + 1, 1);
    // Num stays -1 when the square lies wholly off the image.
    if (Num > 0)
        ImgSetVisRange(Buff, Index, Min, Max);
}

// Takes the display range from the pixels under the current tool. Without a current tool type
// nothing is touched, not even with Force. Tools measured at the cursor, and a tool still being
// drawn, use the cursor's row and column; a rectangle is measured here; other types use the
// ToolMin and ToolMax already stored in InfoToolCoord.
void ToolRange(PImgBuffer Buff, int32_t Index, bool Force)
{
    int32_t T = -1;
    if (!ImgToolGetCurrType(Buff, Index, T))
        return;
    ResetStep(Buff, Index, Force);
    int32_t Tool = -1;
    if (!ImgToolFindActive(Buff, Index, T, -1, Tool))
        return;
    const PToolImg P = ImgToolGet(Buff, Index, Tool);
    if (ToolTypeRangeFromCursor(T) || (P && P->IsCreating)) {
        if (CursorCondition(Buff, Index))
            CrossRange(Buff, Index, true, true);
    } else if (T == ttRectangle) {
        TPoint P1, P2;
        int32_t RectTool = -1;
        if (!ImgToolGetActiveRect(Buff, Index, RectTool, P1, P2))
            return;
        // Corners may come in any order.
        const int32_t X1 = std::min(P1.X, P2.X), X2 = std::max(P1.X, P2.X);
        const int32_t Y1 = std::min(P1.Y, P2.Y), Y2 = std::max(P1.Y, P2.Y);
        // Both corners belong to the rectangle, hence the + 1: corners (10, 5) and (40, 20) give
        // 31 x 16 pixels.
        int32_t X = X1, Y = Y1, W = X2 - X1 + 1, H = Y2 - Y1 + 1;
        const int32_t Handle = ImgSlot(Buff, Index).hImgZ;
        if (!ArrClipRect(Handle, X, Y, W, H))
            return;
        double Min = 0, Max = 0;
        ArrMinMaxRect(Handle, Min, Max, X, Y, W, H);
        ImgSetVisRange(Buff, Index, Min, Max);
    } else {
        const tInfoTool &I = Opr(Buff, Index).InfoToolCoord;
        ImgSetVisRange(Buff, Index, I.ToolMin, I.ToolMax);
    }
}

// Moves one end, or the whole display window, by a twentieth of a range; applying the same mode
// again moves it once more. The comparisons rely on the numeric order of the mode constants: the
// modes for single display ends first, then the window shifts, then the data range modes.
void StepRange(PImgBuffer Buff, int32_t Index, int32_t Mode)
{
    TDataHdrImg &D = Hdr(Buff, Index);
    double Lo = D.visZmin, Hi = D.visZmax;
    if (Mode >= cmRngLowDown) {
        // The step follows the current data range and so changes with it: 0..1000 gives 50, and
        // after raising the low end to 50 the next step is 47.5.
        const double E = (D.rngZMax - D.rngZMin) / 20;
        double A = D.rngZMin, B = D.rngZMax;
        switch (Mode) {
        case cmRngLowDown: A -= E; break;
        case cmRngLowUp: A += E; break;
        case cmRngHighDown: B -= E; break;
        default: B += E; break;
        }
        NumOrderF(A, B);
        ImgSetRangeZ(Buff, Index, A, B);
        return;
    }
    // This step comes from MinZ and MaxZ, which are not changed here, so repeated display steps
    // keep the same size.
    const double Step = (double(D.MaxZ) - double(D.MinZ)) / 20;
    const double Width = Hi - Lo;
    switch (Mode) {
    case cmVisLowDown: Lo -= Step; break;
    case cmVisLowUp: Lo += Step; break;
    case cmVisHighDown: Hi -= Step; break;
    case cmVisHighUp: Hi += Step; break;
    case cmVisShiftDown:
        Hi -= Step;
        Lo = Hi - Width;
        break;
    default:
        Lo += Step;
        Hi = Lo + Width;
        break;
    }
    // The data range grows where needed but does not shrink. When one end was moved it must
    // contain the whole display window; for a shifted window its centre is enough. Example: a
    // window 0..100 shifted up by 10 becomes 10..110, so the data range has to contain 60.
    double A = D.rngZMin, B = D.rngZMax;
    if (Mode <= cmVisHighUp) {
        NumOrderF(Lo, Hi);
        A = std::min(A, Lo);
        B = std::max(B, Hi);
    } else {
        // A moved window keeps its orientation; the data range takes its centre.
        const double C = (Lo + Hi) / 2;
        A = std::min(A, C);
        B = std::max(B, C);
    }
    ImgSetRangeZ(Buff, Index, A, B);
    ImgSetVisRange(Buff, Index, Lo, Hi);
}

void ApplyMode(PImgBuffer Buff, int32_t Index, int32_t Mode, bool Force)
{
    TDataHdrImg &D = Hdr(Buff, Index);
    switch (Mode) {
    case cmNone:
        // Fills a data range whose ends practically coincide from the display range; otherwise
        // this mode changes nothing.
        if (std::fabs(D.rngZMax - D.rngZMin) <= 1.5e-45)
            ImgSetRangeZ(Buff, Index, D.visZmin, D.visZmax);
        break;
    case cmRange: {
        double Lo = 0, Hi = 0;
        if (!ImgBitDepthRange(Buff, Index, Lo, Hi))
            break;
        ImgSetRangeZ(Buff, Index, Lo, Hi);
        ImgSetVisRange(Buff, Index, Lo, Hi);
        break;
    }
    case cmMinMax:
    case cmZeroMax: {
        // A defined histogram means that the range of this mode has already been computed.
        // ImgBuffSetContrastMode clears the flag on a change of mode, and Force gets past it.
        if (ImgIsHistDefined(Buff, Index) && !Force)
            break;
        // Opened before StatStep, so that counts gathered while measuring the statistics serve the
        // histogram passes of the trimming as well.
        const TValueHistScope Scope;
        const TStatPrmImg S = StatStep(Buff, Index);
        double Lo = S.Min, Hi = S.Max;
        if (Mode == cmMinMax) {
            ImgSetRangeZ(Buff, Index, Lo, Hi);
            ImgAutoRange(Buff, Index, Lo, Hi);
        } else {
            // Read before ImgZeroMaxRange overwrites the data range with the trimmed one. Example:
            // with a data range of -50..1000 and a trimmed range of 0..800, the display gets
            // 0..800 and the data range returns to -50..1000.
            const double A = D.rngZMin, B = D.rngZMax;
            Lo = 0;
            ImgZeroMaxRange(Buff, Index, Lo, Hi);
            ImgSetMinMaxMean(Buff, Index, Lo, Hi, S.Mean, S.Sum);
            ImgSetVisRange(Buff, Index, Lo, Hi);
            ImgSetRangeZ(Buff, Index, std::min(A, Lo), std::max(B, Hi));
            break;
        }
        // MinZ and MaxZ now hold the trimmed ends; the measured extremes remain in StatPrm, from
        // where cmManual copies them back.
        ImgSetMinMaxMean(Buff, Index, Lo, Hi, S.Mean, S.Sum);
        ImgSetVisRange(Buff, Index, Lo, Hi);
        break;
    }
    case cmMagnifier:
        ResetStep(Buff, Index, Force);
        MagnifierRange(Buff, Index);
        break;
    case cmCursor:
    case cmColumn:
    case cmLine:
        if (!CursorCondition(Buff, Index))
            break;
        ResetStep(Buff, Index, Force);
        // cmCursor measures row and column, cmColumn just the column and cmLine just the row.
        CrossRange(Buff, Index, Mode != cmColumn, Mode != cmLine);
        break;
    case cmManual: {
        const TStatPrmImg S = StatStep(Buff, Index);
        ImgSetMinMaxMean(Buff, Index, S.Min, S.Max, S.Mean, S.Sum);
        break;
    }
    case cmTool: ToolRange(Buff, Index, Force); break;
    default:
        if (Mode >= cmVisLowDown && Mode <= cmRngHighUp)
            StepRange(Buff, Index, Mode);
        break;
    }
}

// Restores a Boolean on every path.
class TFlagGuard {
public:
    explicit TFlagGuard(bool &Flag) : FFlag(Flag) { FFlag = true; }
    // Writes false and not the value found on entry, so two guards must not overlap on one flag.
    // ImgBuffSetContrastMode ensures this by returning before the guard when the flag is already
    // set.
    ~TFlagGuard() { FFlag = false; }
    TFlagGuard(const TFlagGuard &) = delete;
    TFlagGuard &operator=(const TFlagGuard &) = delete;

private:
    bool &FFlag;
};

} // namespace

QString ImgContrastModeCaption(int32_t Mode)
{
    // Indexed by the mode number, so the order has to match the values of the mode constants.
    // Numbers outside 0..9 yield an empty string.
    static const char *const Captions[] = {"None",      "Range",  "Min/Max", "0/Max", "Magnifier",
                                           "Cursor",    "Column", "Line",    "Manual", "Tool"};
    if (Mode < 0 || Mode >= int32_t(std::size(Captions)))
        return QString();
    return QString::fromLatin1(Captions[Mode]);
}

int32_t ImgBuffContrastCursorType(int32_t Mode, int32_t LastCursorType)
{
    switch (Mode) {
    case cmMagnifier:
        return 4;
    case cmCursor:
        // Keeps the last cursor type if it is one of the two allowed for this mode, otherwise
        // falls back to 1. The -1 of the default branch stands for modes without a cursor type of
        // their own.
        return LastCursorType == 0 || LastCursorType == 1 ? LastCursorType : 1;
    case cmColumn:
        return 2;
    case cmLine:
        return 3;
    default:
        return -1;
    }
}

// ---------------------------------------------------------------------------
// Ranges and stored values.

void ImgGetVisRange(PImgBuffer Buff, int32_t Index, double &Min, double &Max)
{
    const TDataHdrImg &D = Hdr(Buff, Index);
    Min = D.visZmin;
    Max = D.visZmax;
}

void ImgSetVisRange(PImgBuffer Buff, int32_t Index, double Min, double Max)
{
    TDataHdrImg &D = Hdr(Buff, Index);
    // The display range is stored in single precision, the data range in double: 16777217 comes
    // back from here as 16777216. Do not test the two ranges for exact equality.
    D.visZmin = float(Min);
    D.visZmax = float(Max);
}

void ImgGetRangeZ(PImgBuffer Buff, int32_t Index, double &Min, double &Max)
{
    // An invalid index yields 0..255 here, whereas ImgGetVisRange raises ERangeError.
    if (!ImgIndexValid(Buff, Index)) {
        Min = 0;
        Max = 255;
        return;
    }
    const TDataHdrImg &D = Hdr(Buff, Index);
    Min = D.rngZMin;
    Max = D.rngZMax;
}

void ImgSetRangeZ(PImgBuffer Buff, int32_t Index, double Min, double Max)
{
    if (!ImgIndexValid(Buff, Index))
        return;
    TDataHdrImg &D = Hdr(Buff, Index);
    D.rngZMin = Min;
    D.rngZMax = Max;
}

void ImgGetMinMaxMean(PImgBuffer Buff, int32_t Index, double &Min, double &Max, double &Mean)
{
    const TDataHdrImg &D = Hdr(Buff, Index);
    Min = D.MinZ;
    Max = D.MaxZ;
    Mean = D.MeanZ;
}

void ImgSetMinMaxMean(PImgBuffer Buff, int32_t Index, double Min, double Max, double Mean,
                      double Sum)
{
    TDataHdrImg &D = Hdr(Buff, Index);
    D.MinZ = float(Min);
    D.MaxZ = float(Max);
    D.MeanZ = float(Mean);
    D.SumZ = Sum;
}

void ImgGetStat(PImgBuffer Buff, int32_t Index, TStatPrmImg &Stat)
{
    // Stat keeps its previous contents for an invalid index, so the caller has to initialise it.
    if (ImgIndexValid(Buff, Index))
        Stat = Hdr(Buff, Index).StatPrm;
}

void ImgSetStat(PImgBuffer Buff, int32_t Index, const TStatPrmImg &Stat)
{
    if (ImgIndexValid(Buff, Index))
        Hdr(Buff, Index).StatPrm = Stat;
}

bool ImgIsStatDefined(PImgBuffer Buff, int32_t Index)
{
    return ImgIndexValid(Buff, Index) && Hdr(Buff, Index).bIsStatDefined != 0;
}

void ImgSetStatDefined(PImgBuffer Buff, int32_t Index, bool Value)
{
    if (ImgIndexValid(Buff, Index))
        Hdr(Buff, Index).bIsStatDefined = Value ? -1 : 0;
}

bool ImgIsHistDefined(PImgBuffer Buff, int32_t Index)
{
    return ImgIndexValid(Buff, Index) && Hdr(Buff, Index).bIsHistDefined != 0;
}

void ImgSetHistDefined(PImgBuffer Buff, int32_t Index, bool Value)
{
    if (ImgIndexValid(Buff, Index))
        Hdr(Buff, Index).bIsHistDefined = Value ? -1 : 0;
}

int32_t ImgGetActRange(PImgBuffer Buff, int32_t Index)
{
    return ImgIndexValid(Buff, Index) ? Hdr(Buff, Index).RangePalette.ActRange : -1;
}

void ImgResetHistogMinMax(PImgBuffer Buff, int32_t Index)
{
    Opr(Buff, Index).bHistogMinMaxReady = 0;
}

bool ImgGetRangePalette(PImgBuffer Buff, int32_t Index, tRangePalette *&Palette)
{
    if (!ImgIndexValid(Buff, Index))
        return false;
    // Points into the image's own header: changes take effect directly, and the pointer must not
    // outlive the slot. It is left unset when the result is false.
    Palette = &Hdr(Buff, Index).RangePalette;
    return true;
}

void ImgBuffSetRepaintHistog(PImgBuffer Buff, bool Value)
{
    if (Buff)
        Buff->RepaintHistog = Value ? -1 : 0;
}

bool ImgBuffGetRepaintHistog(PImgBuffer Buff) { return Buff && Buff->RepaintHistog != 0; }

void ImgSetChanged(PImgBuffer Buff, int32_t Index, bool Value)
{
    Opr(Buff, Index).bIsImgChanged = Value;
    // Setting the flag also redraws the preview while the image list shows previews; clearing it
    // does not.
    if (Value && ImgListShowPreview)
        ImgPreviewFromStat(Buff, Index);
}

bool ImgIsChanged(PImgBuffer Buff, int32_t Index) { return Opr(Buff, Index).bIsImgChanged; }

// ---------------------------------------------------------------------------
// Statistics and histograms.

void ImgUpdateStat(PImgBuffer Buff, int32_t Index)
{
    if (!ImgIndexValid(Buff, Index))
        return;
    tImg &Img = ImgSlot(Buff, Index);
    TDataHdrImg &D = Img.DataHdrImg;
    // Measured once until someone clears the flag. After pixels have changed, ImgSetStatDefined
    // with false must come first or the old values stay.
    if (D.bIsStatDefined)
        return;
    {
        const TArrSession Session(Img.hImgZ, ArrSessionRead);
        if (!Session.Opened())
            return;
        TStatPrmImg S = D.StatPrm;
        // Inside an automatic range the counts of every value follow: they
        // come from the same pass over the pixels.
        if (!(g_ValueHistScopes > 0 && StatValueCounts(Img.hImgZ, S)))
            StatArrRect(Img.hImgZ, S, -1, -1, -1, -1);
        // Measuring also replaces the data range and MinZ/MaxZ, which discards trimmed values; the
        // display range is left alone.
        ImgSetRangeZ(Buff, Index, S.Min, S.Max);
        ImgSetMinMaxMean(Buff, Index, S.Min, S.Max, MathSafeDiv(S.Sum, double(S.Num)), S.Sum);
        D.StatPrm = S;
        // Measured data stays valid even when every pixel is 0; only an
        // array without data has nothing to keep.
        const bool Measured = !ArrIsEmpty(Img.hImgZ) || S.Min != 0 || S.Max != 0 || S.Mean != 0;
        D.bIsStatDefined = Measured ? -1 : 0;
    }
    // Posted after the session has closed and the flag is stored, and skipped when the array could
    // not be opened.
    EvtPostBuf(Buff, EvtBufStatusChanged, Index);
}

void ImgDetectNumBits(PImgBuffer Buff, int32_t Index)
{
    if (!ImgIndexValid(Buff, Index))
        return;
    tImg &Img = ImgSlot(Buff, Index);
    int32_t Num = 0;
    double Min = 0, Max = 0, Sum = 0;
    {
        const TArrSession Session(Img.hImgZ, ArrSessionRead);
        if (!Session.Opened())
            return;
        ArrStatSampled(Img.hImgZ, Num, Min, Max, Sum, -1, -1, -1, -1, 1);
    }
    // 0 .. 2^n - 1 must hold the maximum itself.
    int32_t Bits = 16;
    // A maximum of 255 gives 8 bits, 256 gives 9 and 4095 gives 12. Eight is the least result, and
    // maxima above 65535 keep the preset 16.
    for (int32_t n = 8; n <= 16; ++n) {
        if (Max <= std::ldexp(1.0, n) - 1) {
            Bits = n;
            break;
        }
    }
    Img.DataHdrImg.NumBits = Bits;
}

bool ImgBitDepthRange(PImgBuffer Buff, int32_t Index, double &Lo, double &Hi)
{
    if (!ImgIndexValid(Buff, Index))
        return false;
    // Floating-point pixels have no bit depth, so their measured extremes are used instead.
    if (ItemTypeIsFloat(ArrGetItemType(ImgSlot(Buff, Index).hImgZ))) {
        const TStatPrmImg S = StatStep(Buff, Index);
        if (!ImgIsStatDefined(Buff, Index))
            return false;
        Lo = S.Min;
        Hi = S.Max;
        return true;
    }
    TDataHdrImg &D = Hdr(Buff, Index);
    if (D.NumBits <= 0)
        ImgDetectNumBits(Buff, Index);
    if (D.NumBits <= 0)
        return false;
    // In 64 bits: 2^31 - 1 and beyond do not fit an Integer.
    const int32_t N = std::min(D.NumBits, 64);
    Lo = 0;
    // 12 bits give 0..4095. Shifting a signed 64-bit one by 63 would overflow, so from 63 bits on
    // the power is formed in double.
    Hi = N < 63 ? double((int64_t(1) << N) - 1) : std::ldexp(1.0, N) - 1;
    return true;
}

int32_t ImgBuildHistogram(PImgBuffer Buff, int32_t Index, double Min, double Max, int32_t Step)
{
    // Refuses with 1 when a histogram is already defined or statistics are missing. Since 1 is
    // also a regular step, success has to be read from ImgIsHistDefined.
    if (!ImgIndexValid(Buff, Index) || ImgIsHistDefined(Buff, Index) ||
        !ImgIsStatDefined(Buff, Index))
        return 1;
    if (Step == -1)
        Step = ImgSampleStep(Buff, Index);
    tImg &Img = ImgSlot(Buff, Index);
    {
        const TArrSession Session(Img.hImgZ, ArrSessionRead);
        if (!Session.Opened())
            return 1;
        WholeHistogram(Img.hImgZ, Min, Max, Step, Img.OprHdrImg.HistogWhole);
    }
    ImgSetHistDefined(Buff, Index, true);
    return Step;
}

void ImgBuildVisHistogram(PImgBuffer Buff, int32_t Index)
{
    if (!ImgIndexValid(Buff, Index))
        return;
    tImg &Img = ImgSlot(Buff, Index);
    const TDataHdrImg &D = Img.DataHdrImg;
    // Nothing measured yet. An image measured as all zero has a histogram too.
    if (D.SumZ == 0 && D.MaxZ == 0 && !D.bIsStatDefined)
        return;
    tHistBmpArr &Vis = Img.OprHdrImg.HistogVis;
    Vis.fill(0);
    int32_t W = 0, H = 0;
    ArrGetSize(Img.hImgZ, W, H);
    const double Lo = D.visZmin;
    double Hi = D.visZmax;
    double Range = Hi - Lo;
    // A window of practically no width is widened to 1, which keeps the scale below finite.
    if (std::fabs(Range) < 1e-8) {
        Range = 1;
        Hi = Lo + 1;
    }
    const TArrSession Session(Img.hImgZ, ArrSessionRead);
    if (!Session.Opened())
        return;
    // A reversed window has no usable scale; the whole pixel count goes into the middle bin.
    if (Range <= 0) {
        Vis[127] = SaturatedCount(int64_t(W) * H);
        return;
    }
    const TValueHist *V = ValueHistogram(Img.hImgZ, 1);
    if (!V) {
        ArrHistogram256(Img.hImgZ, Lo, Hi, Vis.data(), -1, -1, -1, -1);
        return;
    }
    // Integer images: every value's bin once, from the counts of one pass.
    const double Scale = 255 / Range;
    std::array<int64_t, 256> Sum{};
    for (size_t i = 0; i < V->Counts.size(); ++i) {
        if (V->Counts[i] == 0)
            continue;
        // Rounds to the nearest bin and, unlike HistogWhole, gathers values outside the window in
        // the end bins. With a window of 0..1020 the scale is 0.25: value 400 goes to bin 100 and
        // value 2000 to bin 255.
        const double T = Scale * (double(V->First + int32_t(i)) - Lo);
        const size_t Bin = T < 0 ? 0 : T > 255 ? 255 : size_t(std::nearbyint(T));
        Sum[Bin] += V->Counts[i];
    }
    for (size_t b = 0; b < 256; ++b)
        Vis[b] = SaturatedCount(Sum[b]);
}

bool ImgEnsureVisHistogram(PImgBuffer Buff, int32_t Index)
{
    // With a window nothing is built here and the result is true; false means that the histogram
    // was attempted here.
    if (ImgGetWnd(Buff, Index))
        return true;
    ImgBuildVisHistogram(Buff, Index);
    return false;
}

bool ImgHistLowTailThin(PImgBuffer Buff, int32_t Index, int32_t Step)
{
    const tHistBmpArr &H = Opr(Buff, Index).HistogWhole;
    double Sum = 0;
    for (int32_t k = 0; k <= LowTailLast; ++k)
        Sum += H[size_t(k)];
    // For 1000 x 1000 pixels at Step 1 the tail is thin below 1000 pixels. With a sampled count of
    // 0 the strict comparison is false, so the trimming loop does not start.
    return Sum < ThinShare * SampledCount(Buff, Index, Step);
}

bool ImgHistHighTailThin(PImgBuffer Buff, int32_t Index, int32_t Step)
{
    const tHistBmpArr &H = Opr(Buff, Index).HistogWhole;
    double Sum = 0;
    for (int32_t k = HighTailFirst; k <= 255; ++k)
        Sum += H[size_t(k)];
    return Sum < ThinShare * SampledCount(Buff, Index, Step);
}

void ImgRangeTrimTails(PImgBuffer Buff, int32_t Index, double &Min, double &Max, int32_t Step)
{
    TrimLoop(Buff, Index, Min, Max, Step, true);
}

void ImgRangeTrimTop(PImgBuffer Buff, int32_t Index, double &Min, double &Max, int32_t Step)
{
    TrimLoop(Buff, Index, Min, Max, Step, false);
}

void ImgRangeCutMinMax(PImgBuffer Buff, int32_t Index, double &Min, double &Max, int32_t Step)
{
    CutPercent(Buff, Index, Min, Max, Step, ContrastCorrection.MinMax_Min,
               ContrastCorrection.MinMax_Max);
}

void ImgRangeCutZeroMax(PImgBuffer Buff, int32_t Index, double &Min, double &Max, int32_t Step)
{
    CutPercent(Buff, Index, Min, Max, Step, ContrastCorrection.ZeroMax_Zero,
               ContrastCorrection.ZeroMax_Max);
}

// Narrows the range passed in, normally the measured extremes, and returns it through Min and Max.
// Trimming comes first because it leaves the histogram that the percentage cut reads.
int32_t ImgAutoRange(PImgBuffer Buff, int32_t Index, double &Min, double &Max)
{
    const TContrastCorrection &C = ContrastCorrection;
    const TValueHistScope Scope;
    if (!ImgIsEmpty(Buff, Index) && Min != Max && PercentagesApply(C.MinMax_Min, C.MinMax_Max)) {
        ImgRangeTrimTails(Buff, Index, Min, Max, 1);
        ImgRangeCutMinMax(Buff, Index, Min, Max, 1);
    }
    ImgSetRangeZ(Buff, Index, Min, Max);
    // The histogram at hand still covers the range from before the percentage cut, so it is built
    // again over the final one.
    ImgSetHistDefined(Buff, Index, false);
    return ImgBuildHistogram(Buff, Index, Min, Max, 1);
}

int32_t ImgZeroMaxRange(PImgBuffer Buff, int32_t Index, double &Min, double &Max)
{
    const TContrastCorrection &C = ContrastCorrection;
    const TValueHistScope Scope;
    if (!ImgIsEmpty(Buff, Index) && PercentagesApply(C.ZeroMax_Zero, C.ZeroMax_Max)) {
        // Zero is the starting point of the trim, which moves just the top; the percentage cut
        // afterwards may still raise Min. If Max is not above 0, both steps return without a
        // change.
        Min = 0;
        ImgRangeTrimTop(Buff, Index, Min, Max, 1);
        ImgRangeCutZeroMax(Buff, Index, Min, Max, 1);
    }
    ImgSetRangeZ(Buff, Index, Min, Max);
    ImgSetHistDefined(Buff, Index, false);
    return ImgBuildHistogram(Buff, Index, Min, Max, 1);
}

// ---------------------------------------------------------------------------
// Display range by the contrast mode.

void ImgUpdateDisplayRange(PImgBuffer Buff, int32_t Index, bool Force)
{
    if (!ImgIndexValid(Buff, Index))
        return;
    {
        const TArrSession Session(ImgSlot(Buff, Index).hImgZ, ArrSessionRead);
        if (Session.Opened())
            ApplyMode(Buff, Index, Buff->ContrastMode, Force);
    }
    // Comes last because CursorCondition reads this flag while the mode is applied. It is cleared
    // even if the array could not be opened.
    ImgSetChanged(Buff, Index, false);
}

// Stores the mode and announces it; the range itself is not computed here but by
// ImgUpdateDisplayRange. Index -1 means the active image. A call made while an earlier one is
// still running, such as from an event handler, returns without effect.
void ImgBuffSetContrastMode(PImgBuffer Buff, int32_t Mode, int32_t Index)
{
    if (!Buff || g_SettingContrastMode)
        return;
    TFlagGuard Guard(g_SettingContrastMode);
    if (Index == -1)
        Index = Buff->iActImg;
    if (Mode != Buff->ContrastMode)
        ImgSetHistDefined(Buff, Index, false);
    Buff->ContrastMode = Mode;
    EvtPostBuf(Buff, EvtBufContrastModeSet, Index);
    if (Mode != cmNone)
        ImgPostDataChanged(Buff, Index, 0);
    if (Mode == cmMagnifier)
        EvtPostBuf(Buff, EvtBufMagnifierContrast, Index);
}

void ImgPreviewFromStat(PImgBuffer Buff, int32_t Index)
{
    if (!ImgIndexValid(Buff, Index))
        return;
    TDataHdrImg &D = Hdr(Buff, Index);
    // The renderer works on the image's own display range, so that is set to the measured extremes
    // for the drawing and put back afterwards. An early return added in between would leave the
    // wrong range behind.
    const float SavedMin = D.visZmin, SavedMax = D.visZmax;
    ImgUpdateStat(Buff, Index);
    ImgSetVisRange(Buff, Index, D.StatPrm.Min, D.StatPrm.Max);
    int32_t W = 0, H = 0;
    ArrGetSize(Buff->ImgArr[size_t(Index)].hImgZ, W, H);
    // Reduced to about the largest preview of the image list.
    int32_t Zoom = -(W / ImgPreviewBmpSize);
    TBitmap Bmp;
    const bool Drawn = ImgPreviewRenderHook && ImgPreviewRenderHook(Buff, Index, Bmp, TRect{0, 0, W - 1, H - 1}, Zoom);
    D.visZmin = SavedMin;
    D.visZmax = SavedMax;
    QImage *&P = Buff->ImgArr[size_t(Index)].OprHdrImg.PreviewBmp;
    // Replaces the contents of an existing preview image; none is created here when the pointer is
    // null.
    if (Drawn && P)
        *P = Bmp.Image();
}

void ImgMedianMinMax(PImgBuffer Buff, const std::vector<int32_t> &Indices, double &MedianMin,
                     double &MedianMax)
{
    MedianMin = MedianMax = 0;
    if (Indices.empty())
        return;
    std::vector<double> Mins, Maxs;
    Mins.reserve(Indices.size());
    Maxs.reserve(Indices.size());
    for (const int32_t I : Indices) {
        const TDataHdrImg &D = Hdr(Buff, I);
        Mins.push_back(D.MinZ);
        Maxs.push_back(D.MaxZ);
    }
    const int32_t N = int32_t(Indices.size());
    MathSortDoubles(N, Mins.data());
    MathSortDoubles(N, Maxs.data());
    // The element at N / 2 is taken without averaging, so four images yield the third of the
    // sorted values. Minima and maxima are sorted separately, and the two results may come from
    // different images.
    MedianMin = Mins[size_t(N / 2)];
    MedianMax = Maxs[size_t(N / 2)];
}

void ImgRangeInit() { g_SettingContrastMode = false; }

void ImgRangeDone() { g_SettingContrastMode = false; }
