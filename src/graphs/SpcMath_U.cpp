/*
 * Reads and changes the marker flags of a spectrum's points, marks peaks with their edges, and
 * measures, fits and smooths spectra. Functions on a single item go through the buffer's get and
 * put calls and open no session here; the searches and the peak marking work on the marker block
 * through TSpcFlagsView, which keeps a session open as long as it lives. The marks link the steps:
 * SpcMathFindPeaksOn sets a peak flag and two edge flags, and measuring or fitting refuses a point
 * without the peak flag or without an edge on both sides. The numeric work itself is left to the
 * MathD1 functions.
 */
#include "graphs/SpcMath_U.h"

#include "core/ItemTraits_L.h"
#include "graphs/SpcDataBuffer_L.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// The flags of a spectrum's marker items straight from the data block, under
// a session of the view's own. Items outside the array read as plain points.
class TSpcFlagsView {
public:
    TSpcFlagsView(int32_t h, int32_t p, int32_t s, uint8_t Flags = ArrSessionRead)
        : FArr(SpcDataBuffGetArr(h, p, s, SDB_KIND_MRK)), FSession(FArr, Flags)
    {
        // A session that does not open, or items of another size, leave FData null and FWidth 0.
        // Loops up to Width() then run zero times, so the searches need no validity test of their
        // own.
        if (!FSession.Opened() || ArrGetItemSize(FArr) != SpcMarkerItemSize)
            return;
        FData = static_cast<uint8_t *>(ArrGetData(FArr));
        if (FData)
            FWidth = ArrGetWidth(FArr);
    }
    bool Valid() const { return FData != nullptr; }
    int32_t Width() const { return FWidth; }
    uint32_t Flags(int64_t i) const
    {
        // The flags are the first four bytes of an item. The 64-bit index keeps the byte offset
        // from overflowing on long arrays, and memcpy makes no demand on alignment.
        uint32_t F = 0;
        if (i >= 0 && i < FWidth)
            std::memcpy(&F, FData + i * SpcMarkerItemSize, sizeof F);
        return F;
    }
    // Sets bits without clearing others and leaves the rest of the item alone. The view must have
    // been opened with ArrSessionWrite as well; the default is reading only.
    void Add(int64_t i, uint32_t Flag) const
    {
        if (i < 0 || i >= FWidth)
            return;
        const uint32_t F = Flags(i) | Flag;
        std::memcpy(FData + i * SpcMarkerItemSize, &F, sizeof F);
    }

private:
    // Must stay declared before FSession: members are initialised in this order, and the session
    // is opened on FArr.
    int32_t FArr;
    TArrSession FSession;
    uint8_t *FData = nullptr;
    int32_t FWidth = 0;
};

uint32_t SpcMathMaskOf(uint8_t Mask) { return Mask == 0 ? uint32_t(SpcMrkAll) : Mask; }

// Reads the whole item, changes the one flag and writes it back, so the other flags and the
// inscription text survive.
bool SpcMathChangeFlag(int32_t h, int32_t p, int32_t s, int32_t i, uint32_t Flag, bool On)
{
    TSpcMarkerItem Item;
    if (!SpcDataBuffGetMarker(h, p, s, i, Item))
        return false;
    Item.dwMrkFlag = On ? Item.dwMrkFlag | Flag : Item.dwMrkFlag & ~Flag;
    return SpcDataBuffPutMarker(h, p, s, i, Item);
}

bool SpcMathHasFlag(int32_t h, int32_t p, int32_t s, int32_t i, uint32_t Flag)
{
    TSpcMarkerItem Item;
    return SpcDataBuffGetMarker(h, p, s, i, Item) && (Item.dwMrkFlag & Flag) != 0;
}

// Lets callers step one point beyond an index in 64 bits: INT32_MIN - 1 comes back as INT32_MIN
// instead of wrapping round to a large positive index.
int32_t SpcMathClampIndex(int64_t i)
{
    return int32_t(std::clamp<int64_t>(i, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The edges of the marked peak at Peak: the nearest before and after it.
bool SpcMathPeakEdgesIn(const TSpcFlagsView &M, int32_t Peak, int32_t &Left, int32_t &Right)
{
    if (!M.Valid() || !(M.Flags(Peak) & SpcMrkPeak))
        return false;
    // Both scans start beside the peak, so an edge flag on the peak point itself does not count.
    // With edges at 45, 50 and 58, a peak at 50 gets 45 and 58. When one side has no edge the
    // result is false, though the other output may already be set.
    Left = Right = -1;
    for (int32_t i = Peak - 1; i >= 0 && Left < 0; --i)
        if (M.Flags(i) & SpcMrkEdge)
            Left = i;
    for (int32_t i = Peak + 1; i < M.Width() && Right < 0; ++i)
        if (M.Flags(i) & SpcMrkEdge)
            Right = i;
    return Left >= 0 && Right >= 0;
}

bool SpcMathPeakEdges(int32_t h, int32_t p, int32_t s, int32_t Peak, int32_t &Left, int32_t &Right)
{
    return SpcMathPeakEdgesIn(TSpcFlagsView(h, p, s), Peak, Left, Right);
}

// SpcMathXAt with the X items read through a view of the X array; positions
// whose items it does not hold go the long way.
double SpcMathXAtIn(const TD1View &X, int32_t h, int32_t p, int32_t s, double Pos)
{
    // Written as a negated comparison so that NaN is refused too. The limit also keeps the cast to
    // int32_t and the later i + 1 in range.
    if (!(std::fabs(Pos) < 2147483647.0))
        return 0;
    const double t = std::trunc(Pos);
    const int32_t i = int32_t(t);
    const bool Between = Pos - t > 0;
    // A fractional position needs its right neighbour as well. With 10 items, 9.0 is read from the
    // view, while 9.5 would need item 10 and goes to SpcMathXAt.
    if (i < 0 || int64_t(i) + (Between ? 1 : 0) >= X.Width())
        return SpcMathXAt(h, p, s, Pos);
    // As SpcDataBuffGetX reads them: in single precision.
    const auto At = [&X](int32_t k) { return double(CnvSatSingle(X.At(k))); };
    if (!Between)
        return At(i);
    // Linear interpolation: Pos 4.25 with X values 100 and 102 at points 4 and 5 gives 100 + 2 *
    // 0.25 = 100.5.
    const double a = At(i), b = At(i + 1);
    return a + (b - a) * (Pos - t);
}

} // namespace

bool SpcMathSetPeak(int32_t h, int32_t p, int32_t s, int32_t i, bool On)
{
    return SpcMathChangeFlag(h, p, s, i, SpcMrkPeak, On);
}

bool SpcMathIsPeak(int32_t h, int32_t p, int32_t s, int32_t i) { return SpcMathHasFlag(h, p, s, i, SpcMrkPeak); }

bool SpcMathSetMarker(int32_t h, int32_t p, int32_t s, int32_t i, bool On)
{
    return SpcMathChangeFlag(h, p, s, i, SpcMrkMarker, On);
}

bool SpcMathIsMarker(int32_t h, int32_t p, int32_t s, int32_t i) { return SpcMathHasFlag(h, p, s, i, SpcMrkMarker); }

bool SpcMathSetEdge(int32_t h, int32_t p, int32_t s, int32_t i, bool On)
{
    return SpcMathChangeFlag(h, p, s, i, SpcMrkEdge, On);
}

bool SpcMathIsEdge(int32_t h, int32_t p, int32_t s, int32_t i) { return SpcMathHasFlag(h, p, s, i, SpcMrkEdge); }

bool SpcMathSetInscription(int32_t h, int32_t p, int32_t s, int32_t i, const QString &Text)
{
    TSpcMarkerItem Item;
    if (!SpcDataBuffGetMarker(h, p, s, i, Item))
        return false;
    Item.dwMrkFlag |= SpcMrkInscription;
    // Converted first and cut afterwards, so the limit counts characters of the stored form.
    Item.stInscription = PlatStringToAnsi(Text).left(SpcMarkerTextMax);
    return SpcDataBuffPutMarker(h, p, s, i, Item);
}

bool SpcMathGetInscription(int32_t h, int32_t p, int32_t s, int32_t i, QString &Text)
{
    Text.clear();
    TSpcMarkerItem Item;
    if (!SpcDataBuffGetMarker(h, p, s, i, Item) || !(Item.dwMrkFlag & SpcMrkInscription))
        return false;
    Text = PlatAnsiToString(Item.stInscription);
    return true;
}

bool SpcMathHasInscription(int32_t h, int32_t p, int32_t s, int32_t i)
{
    return SpcMathHasFlag(h, p, s, i, SpcMrkInscription);
}

bool SpcMathClearItem(int32_t h, int32_t p, int32_t s, int32_t i) { return SpcDataBuffClearMarker(h, p, s, i); }

bool SpcMathClearItems(int32_t h, int32_t p, int32_t s) { return SpcDataBuffClearMarkers(h, p, s); }

int32_t SpcMathNextFlag(int32_t h, int32_t p, int32_t s, int32_t From, uint8_t Mask)
{
    const TSpcFlagsView M(h, p, s);
    const uint32_t m = SpcMathMaskOf(Mask);
    // From itself is tested, and a negative From starts at point 0. To continue behind a hit, a
    // caller passes the hit plus one.
    for (int32_t i = std::max(From, 0); i < M.Width(); ++i)
        if (M.Flags(i) & m)
            return i;
    return -1;
}

std::vector<int32_t> SpcMathListFlags(int32_t h, int32_t p, int32_t s, int32_t From, int32_t To, uint8_t Mask)
{
    std::vector<int32_t> R;
    const TSpcFlagsView M(h, p, s);
    const uint32_t m = SpcMathMaskOf(Mask);
    for (int32_t i = std::max(From, 0); i < std::min(To, M.Width()); ++i)
        if (M.Flags(i) & m)
            R.push_back(i);
    return R;
}

int32_t SpcMathPrevFlag(int32_t h, int32_t p, int32_t s, int32_t From, uint8_t Mask)
{
    const TSpcFlagsView M(h, p, s);
    const uint32_t m = SpcMathMaskOf(Mask);
    // A From past the end starts at the last point. Without a valid view the start is at most -1
    // and the loop does not run.
    for (int32_t i = std::min(From, M.Width() - 1); i >= 0; --i)
        if (M.Flags(i) & m)
            return i;
    return -1;
}

int32_t SpcMathPrevEdge(int32_t h, int32_t p, int32_t s, int32_t From)
{
    return SpcMathPrevFlag(h, p, s, From, SpcMrkEdge);
}

int32_t SpcMathNextEdge(int32_t h, int32_t p, int32_t s, int32_t From)
{
    return SpcMathNextFlag(h, p, s, From, SpcMrkEdge);
}

int32_t SpcMathNearestFlag(int32_t h, int32_t p, int32_t s, int32_t At, uint8_t Mask)
{
    const int32_t d = SpcMathPrevFlag(h, p, s, SpcMathClampIndex(int64_t(At) - 1), Mask);
    // At + 1 would overflow at the largest index, where no later point can exist anyway.
    const int32_t e = At == std::numeric_limits<int32_t>::max() ? -1 : SpcMathNextFlag(h, p, s, At + 1, Mask);
    if (d < 0 || e < 0)
        return d < 0 ? e : d;
    // The strict comparison gives a tie to the earlier point: with flags at 3 and 9, At 6 is 3
    // away from both and yields 3, while At 7 yields 9. The distances are taken in 64 bits because
    // At may lie far outside the array.
    return int64_t(e) - At < int64_t(At) - d ? e : d;
}

bool SpcMathFindPeaks(int32_t h, int32_t p, int32_t s, int32_t From, int32_t To, double MaxValue, double MinValue)
{
    return SpcMathFindPeaksOn(h, p, s, s, From, To, MaxValue, MinValue);
}

bool SpcMathFindPeaksOn(int32_t h, int32_t p, int32_t s, int32_t sMarks, int32_t From, int32_t To, double MaxValue,
                        double MinValue)
{
    const int32_t Len = SpcDataBuffGetSpcLen(h, p, s);
    const int32_t hY = SpcDataBuffGetArr(h, p, s, SDB_KIND_Y);
    if (Len <= 0 || hY == -1)
        return false;
    // A caller's -1 or a range past the end reads no made-up zeros.
    From = std::clamp(From, 0, Len);
    To = std::clamp(To, 0, Len);
    const int32_t n = To - From;
    // Also catches a reversed range, where n is negative.
    if (n <= 2)
        return false;
    const TD1View Y(hY);
    const TSpcFlagsView M(h, p, sMarks, ArrSessionRead | ArrSessionWrite);
    // The length reported for the spectrum is not taken as proof of the array sizes: the range
    // must fit both the values of s and the markers of sMarks, since the search reads V without
    // further checks.
    if (!M.Valid() || int64_t(From) + n > Y.Width() || int64_t(From) + n > M.Width())
        return false;
    // Each peak found and its edges, kept from search to search.
    thread_local std::vector<int32_t> Found;
    Found.clear();
    ItemDispatch<TItemSet<itFloat32, itFloat64>>(Y.ItemType(), [&](auto T) {
        using TT = typename decltype(T)::type;
        // V starts at From, so the positions found are relative to the range and get From added
        // back when they are marked.
        const TT *V = static_cast<const TT *>(Y.Data()) + From;
        // The differences straight from the values: D[0] is 0.
        const auto D = [V, n](int64_t k) { return k > 0 && k < n ? double(V[k]) - double(V[k - 1]) : 0.0; };
        int32_t k = 0, Pos = 0, Left = 0, Right = 0;
        // The search resumes one point behind the last maximum, whether that one was kept or not.
        // A maximum is dropped when its value lies outside the limits, both inclusive, or when no
        // valleys are found for it.
        while (k < n && MathD1FindMaxBy(D, Pos, k, n - k)) {
            const double v = double(V[Pos]);
            if (v >= MinValue && v <= MaxValue && MathD1FindValleysBy(D, n, Pos, Left, Right))
                Found.insert(Found.end(), {Pos, Left, Right});
            k = Pos + 1;
        }
    });
    // Marked after the search, in a loop of their own: the marker items are
    // far apart in a large block, and their reads then overlap instead of
    // each waiting behind the search's branches.
    for (size_t q = 0; q < Found.size(); q += 3) {
        M.Add(int64_t(From) + Found[q], SpcMrkPeak);
        M.Add(int64_t(From) + Found[q + 1], SpcMrkEdge);
        M.Add(int64_t(From) + Found[q + 2], SpcMrkEdge);
    }
    // True means that the search ran; it may have marked nothing.
    return true;
}

bool SpcMathPeakParams(int32_t h, int32_t p, int32_t s, int32_t Peak, bool Net, TPeakParams &Params)
{
    int32_t Left = -1, Right = -1;
    if (!SpcMathPeakEdges(h, p, s, Peak, Left, Right))
        return false;
    return MathD1PeakParams(SpcDataBuffGetArr(h, p, s, SDB_KIND_Y), SpcDataBuffGetArr(h, p, s, SDB_KIND_X), Left,
                            Peak, Right, Net, Params);
}

bool SpcMathFitPeak(int32_t h, int32_t p, int32_t s, int32_t hF, int32_t pF, int32_t sGauss, int32_t sLorentz,
                    int32_t Peak, double &CorrG, double &CorrL, double &CorrMix)
{
    const int32_t Len = SpcDataBuffGetSpcLen(h, p, s);
    // Left, Peak and Right index the data and both profiles alike, so all three spectra must have
    // one length before anything is measured or written.
    if (Len <= 0 || SpcDataBuffGetSpcLen(hF, pF, sGauss) != Len || SpcDataBuffGetSpcLen(hF, pF, sLorentz) != Len)
        return false;
    int32_t Left = -1, Right = -1;
    if (!SpcMathPeakEdges(h, p, s, Peak, Left, Right))
        return false;
    const int32_t hY = SpcDataBuffGetArr(h, p, s, SDB_KIND_Y);
    // The profiles take the height and width of this peak, whatever was
    // measured before.
    TPeakParams Params;
    if (!MathD1PeakParams(hY, SpcDataBuffGetArr(h, p, s, SDB_KIND_X), Left, Peak, Right, true, Params))
        return false;
    return MathD1FitGaussLorentz(hY, SpcDataBuffGetArr(hF, pF, sGauss, SDB_KIND_Y),
                                 SpcDataBuffGetArr(hF, pF, sLorentz, SDB_KIND_Y), Left, Peak, Right, CorrG, CorrL,
                                 CorrMix);
}

void SpcMathFitPeaks(int32_t h, int32_t p, int32_t s, int32_t hF, int32_t pF, int32_t sGauss, int32_t sLorentz,
                     const std::vector<int32_t> &Peaks,
                     const std::function<void(size_t k, const TSpcPeakFit &Fit)> &Fitted)
{
    const int32_t Len = SpcDataBuffGetSpcLen(h, p, s);
    // Tested once for all peaks. A mismatch does not end the function, but Fitted is then not
    // called.
    const bool Lengths = Len > 0 && SpcDataBuffGetSpcLen(hF, pF, sGauss) == Len &&
                         SpcDataBuffGetSpcLen(hF, pF, sLorentz) == Len;
    const TSpcFlagsView M(h, p, s);
    const TD1View Y(SpcDataBuffGetArr(h, p, s, SDB_KIND_Y)), X(SpcDataBuffGetArr(h, p, s, SDB_KIND_X));
    const uint8_t RW = ArrSessionRead | ArrSessionWrite;
    // The profiles are written through these views, hence the write flag; the views of the data
    // and the markers stay read-only.
    const TD1View G(SpcDataBuffGetArr(hF, pF, sGauss, SDB_KIND_Y), RW),
        L(SpcDataBuffGetArr(hF, pF, sLorentz, SDB_KIND_Y), RW);
    // One record serves all peaks and is overwritten by the next, so Fitted must copy what it
    // wants to keep beyond the call.
    TSpcPeakFit F;
    for (size_t k = 0; k < Peaks.size(); ++k) {
        const int32_t Peak = Peaks[k];
        int32_t Left = -1, Right = -1;
        // A refused peak leaves a gap in the numbering: with Peaks 40, 75, 90 and no edge right of
        // 75, Fitted can get k 0 and 2 but not 1.
        if (!SpcMathPeakEdgesIn(M, Peak, Left, Right))
            continue;
        // Without profiles to write the peak is still measured: it is the
        // last one, which a later fit takes.
        if (!Lengths) {
            MathD1PeakParams(Y, X, Left, Peak, Right, true, F.Params);
            continue;
        }
        if (!MathD1MeasureFit(Y, X, G, L, Left, Peak, Right, F.Params, F.CorrG, F.CorrL, F.CorrMix))
            continue;
        // Set after the fit, from the measured position, which may lie between two points.
        F.Params.dbWaveLen = SpcMathXAtIn(X, h, p, s, F.Params.dbPosInd);
        // The edge scan skips the peak point, so one that is an edge as well is handled here. With
        // a peak and edge at 50 and edges at 45 and 58, the fit runs over 45..58, but EdgeL and
        // EdgeR are both 50 and XL equals XR.
        const bool OnEdge = (M.Flags(Peak) & SpcMrkEdge) != 0;
        F.EdgeL = OnEdge ? Peak : Left;
        F.EdgeR = OnEdge ? Peak : Right;
        F.XL = SpcMathXAtIn(X, h, p, s, F.EdgeL);
        F.XR = SpcMathXAtIn(X, h, p, s, F.EdgeR);
        Fitted(k, F);
    }
}

bool SpcMathSmoothRange(int32_t dh, int32_t dp, int32_t ds, int32_t DstIndex, int32_t sh, int32_t sp, int32_t ss,
                        int32_t SrcIndex, int32_t n, int32_t Passes, int32_t Width, bool Smooth)
{
    // The window needs a middle point: Width 5 is passed on below as a half width of 2. An even
    // width is refused even when there are no passes and the values would just be copied.
    if (Width % 2 == 0)
        return false;
    const int32_t hD = SpcDataBuffGetArr(dh, dp, ds, SDB_KIND_Y);
    const int32_t hS = SpcDataBuffGetArr(sh, sp, ss, SDB_KIND_Y);
    // The sums are formed in 64 bits so that a large index plus n cannot wrap and slip past the
    // width test.
    if (hD == -1 || hS == -1 || n < 0 || DstIndex < 0 || SrcIndex < 0 ||
        int64_t(DstIndex) + n > ArrGetWidth(hD) || int64_t(SrcIndex) + n > ArrGetWidth(hS))
        return false;
    if (Passes <= 0) {
        // Nothing to copy, or a copy onto itself, succeeds without opening a session.
        // SpcDataBuffFilterApply ends here when it has 0 passes.
        if (n == 0 || (hD == hS && DstIndex == SrcIndex))
            return true;
        TArrSessions Sessions;
        const bool Ok = Sessions.Open({hS}, hD) && ArrGetData(hS) && ArrGetData(hD) &&
                        ArrCopyItems(hD, DstIndex, hS, SrcIndex, n);
        Sessions.Close();
        return Ok;
    }
    // The first pass reads the source, every later one the destination in place.
    return MathD1SmoothPasses(hD, hS, Width / 2, Smooth, DstIndex, SrcIndex, n, Passes);
}

bool SpcMathSmooth(int32_t dh, int32_t dp, int32_t ds, int32_t sh, int32_t sp, int32_t ss, int32_t Passes,
                   int32_t Width, bool Smooth)
{
    const int32_t Len = SpcDataBuffGetSpcLen(sh, sp, ss);
    if (Len < 0 || SpcDataBuffGetSpcLen(dh, dp, ds) != Len)
        return false;
    return SpcMathSmoothRange(dh, dp, ds, 0, sh, sp, ss, 0, Len, Passes, Width, Smooth);
}

double SpcMathXAt(int32_t h, int32_t p, int32_t s, double Pos)
{
    if (!(std::fabs(Pos) < 2147483647.0))
        return 0;
    const double t = std::trunc(Pos);
    const int32_t i = int32_t(t);
    // Truncation goes towards zero, so a whole position and any negative one read a single item
    // without interpolation: -0.5 gives the X of point 0.
    if (Pos - t <= 0)
        return SpcDataBuffGetX(h, p, s, i);
    const double a = SpcDataBuffGetX(h, p, s, i), b = SpcDataBuffGetX(h, p, s, i + 1);
    return a + (b - a) * (Pos - t);
}

bool SpcDataBuffFilterApply(int32_t h, int32_t p, int32_t s)
{
    const TSpcFilter *F = SpcDataBuffGetFilter(h, p, s);
    const int32_t hY = SpcDataBuffGetArr(h, p, s, SDB_KIND_Y);
    // The kept copy is put back before smoothing in place. Each call thus starts from the same
    // values, and changing nPasses or nWidth does not smooth an already smoothed result again.
    if (!F || hY == -1 || !SpcDataBuffCopyValues(hY, F->hArrSrc, ArrGetWidth(hY)))
        return false;
    return SpcMathSmooth(h, p, s, h, p, s, F->nPasses, F->nWidth, true);
}
