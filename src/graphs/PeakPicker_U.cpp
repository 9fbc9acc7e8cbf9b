/*
 * Runs the peak search on a private copy of one spectrum and shows the result in its own graph
 * viewer. PeakPickerOpen sets the order: copy the source, smooth it, show the viewer, then search.
 * A search turns the mode into index ranges, marks peaks from the smoothed values on the source,
 * measures them and finishes the two trial curves. The buffer, the viewer handle, the levels and
 * the peak list are shared by the functions here, and all four spectra use the same point index.
 * The table window is reached through hooks alone.
 */
#include "core/Array_L.h"
#include "graphs/PeakPicker_U.h"

#include "graphs/BuffSpectraViewer_U.h"
#include "graphs/CustomGraphViewer_L.h"
#include "graphs/SpcDataBuffer_L.h"
#include "graphs/SpcMarkers_L.h"
#include "graphs/SpcMath_U.h"
#include "imagewindow/ImgWnd_U.h"
#include "services/LanguageTranslator_L.h"
#include "services/WndFunc_L.h"

#include <cmath>

// The peak window installs these hooks. Each may be empty and is tested before it is called, so a
// search also works without the window.
std::function<void()> PeakPickerTableHook;
std::function<void(bool)> PeakPickerWindowHook;
std::function<void(int32_t)> PeakPickerSelectRowHook;

namespace {
// -1 stands for no buffer and no viewer.
int32_t g_pkBuff = -1, g_pkViewer = -1;
// Numbers of the four spectra in the one package. They serve as the viewer's graph numbers too, so
// graph 0 must stay the source.
constexpr int32_t pkPkg = 0, pkSource = 0, pkSmooth = 1, pkGauss = 2, pkLorentz = 3;
double g_minLevel = 0, g_maxLevel = 0;
int32_t g_mode = 0, g_passes = 10;
// True while the markers on the source may belong to an earlier smoothing or other levels. It
// stays set until a search has measured its peaks, so a search that stops early does not lose the
// request.
bool g_smoothChanged = false;
// In the order of the table: entry k is shown in row k + 1.
std::vector<TPeakInfo> g_peaks;

QString PkTr(const char *T) { return LngTranslate(QString::fromLatin1(T)); }

int32_t SourceLen() { return SpcDataBuffGetSpcLen(g_pkBuff, pkPkg, pkSource); }

// The marker flags are read and written under a session of the caller's.
struct TMarkSession {
    explicit TMarkSession(int32_t Spc)
        : S(SpcDataBuffGetArr(g_pkBuff, pkPkg, Spc, SDB_KIND_MRK), ArrSessionRead | ArrSessionWrite)
    {
    }
    TArrSession S;
};

int32_t PrevEdge(int32_t From)
{
    // The session needs a name: an unnamed temporary would end at its semicolon, before the search
    // reads the flags.
    const TMarkSession M(pkSource);
    return SpcMathPrevEdge(g_pkBuff, pkPkg, pkSource, From);
}

int32_t NextEdge(int32_t From)
{
    const TMarkSession M(pkSource);
    return SpcMathNextEdge(g_pkBuff, pkPkg, pkSource, From);
}

bool ClearMarks(int32_t Spc)
{
    const TMarkSession M(Spc);
    return SpcMathClearItems(g_pkBuff, pkPkg, Spc);
}

// The source point nearest to X on graph 0 of the viewer, clamped.
int32_t IndexOfX(double X)
{
    const TCustomGraphViewer *V = GraphViewerGet(g_pkViewer);
    const int32_t n = SourceLen();
    if (!V || V->GraphArr.empty() || n <= 0)
        return 0;
    const TViewerPointArr &P = V->GraphArr[0].Points;
    // The viewer may still hold the points of another spectrum, so the scan stays inside both
    // lengths.
    const int32_t m = std::min<int32_t>(n, int32_t(P.size()));
    int32_t Best = 0;
    double BestD = INFINITY;
    // Scans every point, so X may rise or fall. On a tie the earlier point wins: for X = 401
    // between 400 and 402, both are 1 away and the index of the first one met stays. An X beyond
    // the data gives the nearest end.
    for (int32_t i = 0; i < m; ++i)
        if (const double D = std::fabs(P[size_t(i)].dX - X); D < BestD) {
            BestD = D;
            Best = i;
        }
    return Best;
}

void CopyTexts(int32_t Spc, const QString &Name, TColor Color)
{
    SpcDataBuffSetSpcName(g_pkBuff, pkPkg, Spc, Name);
    SpcDataBuffSetComment(g_pkBuff, pkPkg, Spc, SpcDataBuffGetComment(g_pkBuff, pkPkg, pkSource));
    SpcDataBuffSetUnitX(g_pkBuff, pkPkg, Spc, SpcDataBuffGetUnitX(g_pkBuff, pkPkg, pkSource));
    SpcDataBuffSetUnitY(g_pkBuff, pkPkg, Spc, SpcDataBuffGetUnitY(g_pkBuff, pkPkg, pkSource));
    SpcDataBuffSetSpcColor(g_pkBuff, pkPkg, Spc, int32_t(Color));
}

// The peaks of the smoothed values marked straight on the source, in place
// of all its flags: the smoothed copy's own markers are never drawn, and
// marking there first cost a clear and a copy of every marker item.
bool MarkPeaks(const TPeakRangeArr &Ranges)
{
    // Flags outside the ranges go as well, so afterwards the source carries just the markers of
    // this search.
    if (!ClearMarks(pkSource))
        return false;
    for (const TPeakRange &R : Ranges)
        SpcMathFindPeaksOn(g_pkBuff, pkPkg, pkSmooth, pkSource, R.nMin, R.nMax, g_maxLevel, g_minLevel);
    return true;
}

// Lists the flagged peaks range by range and fits them all in one call, which also fills the two
// trial curves. Where stripes overlap, a shared peak is listed once for each. The result says
// whether a peak was flagged, not whether one could be measured.
bool MeasurePeaks(const TPeakRangeArr &Ranges)
{
    std::vector<int32_t> Listed;
    for (const TPeakRange &R : Ranges) {
        const std::vector<int32_t> Peaks = SpcMathListFlags(g_pkBuff, pkPkg, pkSource, R.nMin, R.nMax, SpcMrkPeak);
        Listed.insert(Listed.end(), Peaks.begin(), Peaks.end());
    }
    // A peak that cannot be measured keeps a row of zeros. Each row is
    // written once, when its peak is done: the table is a large block.
    g_peaks.clear();
    g_peaks.reserve(Listed.size());
    SpcMathFitPeaks(g_pkBuff, pkPkg, pkSource, g_pkBuff, pkPkg, pkGauss, pkLorentz, Listed,
                    [&](size_t k, const TSpcPeakFit &F) {
                        // Fills the gap left by peaks that were skipped, so row k belongs to
                        // Listed[k]. If calls come for 0 and 3 only, the size goes from 1 to 3
                        // here, and the push then makes row 3. The calls must come with rising k,
                        // since a smaller one would cut rows off.
                        g_peaks.resize(k);
                        // Built whole: a row cleared first and then filled
                        // cost a string store of 200 bytes each.
                        g_peaks.push_back(TPeakInfo{F.Params, Listed[k], F.EdgeL, F.EdgeR, F.XL, F.XR, F.CorrG,
                                                    F.CorrL, F.CorrMix});
                    });
    // Adds the zero rows for peaks skipped after the last measured one.
    g_peaks.resize(Listed.size());
    return !Listed.empty();
}

// Names the curve and levels its two ends; the part between comes from the fit in MeasurePeaks,
// which must run first. Without peaks just the texts are set.
void BuildCurve(int32_t Spc, const char *Name, TColor Color)
{
    CopyTexts(Spc, PkTr(Name), Color);
    if (g_peaks.empty())
        return;
    const int32_t n = SourceLen();
    const int32_t L = NextEdge(0);
    const int32_t R = PrevEdge(n - 1);
    const int32_t hS = SpcDataBuffGetArr(g_pkBuff, pkPkg, pkSource, SDB_KIND_Y);
    const int32_t hC = SpcDataBuffGetArr(g_pkBuff, pkPkg, Spc, SDB_KIND_Y);
    const TD1View S(hS), C(hC, ArrSessionRead | ArrSessionWrite);
    // With 100 points and outer edges at 10 and 90, points 0 to 10 take the source value at 10,
    // and points 90 to 99 the value at 90. An edge index outside the data leaves its end alone.
    if (L >= 0 && L < n)
        for (int32_t i = 0; i <= L; ++i)
            C.Put(i, S.At(L));
    if (R >= 0 && R < n)
        for (int32_t i = R; i < n; ++i)
            C.Put(i, S.At(R));
}

// Puts the four spectra into the viewer again but keeps which graphs are visible and which is
// active, both read before the first is replaced.
void RebuildPeakGraphs(int32_t h)
{
    if (!GraphViewerIsValid(h))
        return;
    const int32_t Active = GraphViewerGetActiveGraph(h);
    bool Vis[4];
    // A graph that does not exist yet counts as visible, so the first build shows all four.
    for (int32_t g = 0; g < 4; ++g)
        Vis[g] = !GraphViewerIsValidGraph(h, g) || GraphViewerIsGraphVisible(h, g);
    SpcBuffViewerPutSpcTo(h, g_pkBuff, pkPkg, pkSource, false);
    GraphViewerSetGraphVisible(h, 0, Vis[0]);
    const int32_t Others[] = {pkSmooth, pkGauss, pkLorentz};
    for (int32_t g = 1; g < 4; ++g) {
        // Leaves the source as the one curve with markers.
        ClearMarks(Others[g - 1]);
        SpcBuffViewerPutSpcTo(h, g_pkBuff, pkPkg, Others[g - 1], true);
        GraphViewerSetGraphVisible(h, g, Vis[g]);
    }
    // The first time the source, not the last curve put: the cursor reads
    // and the level boxes take the data's values.
    GraphViewerSetActiveGraph(h, GraphViewerIsValidGraph(h, Active) ? Active : 0);
}
} // namespace

void PeakPickerInit()
{
    g_minLevel = g_maxLevel = 0;
    g_passes = 10;
    // A second call resets the levels and passes but keeps a valid buffer and its spectra.
    if (!SpcDataBuffIsValid(g_pkBuff)) {
        g_pkBuff = SpcDataBuffCreate(1, 4, 1, BDT_FLOAT64);
        SpcDataBuffSetClbrMode(g_pkBuff, SDB_CM_MULTI);
    }
}

void PeakPickerDone()
{
    // Closing a handle keeps its window; at the end nothing else frees it.
    if (const TCustomGraphForm *F = GraphViewerGetFormPart(g_pkViewer))
        delete F->Form.data();
    // The form was found through this handle, so the handle is closed after it.
    if (GraphViewerIsValid(g_pkViewer))
        GraphViewerClose(g_pkViewer);
    g_pkViewer = -1;
    if (SpcDataBuffIsValid(g_pkBuff))
        SpcDataBuffFree(g_pkBuff);
    g_pkBuff = -1;
    g_peaks.clear();
    g_mode = 0;
    g_smoothChanged = false;
    PeakPickerTableHook = nullptr;
}

int32_t PeakPickerGetBuffer() { return g_pkBuff; }
const std::vector<TPeakInfo> &PeakPickerPeaks() { return g_peaks; }

bool PeakPickerSetSource(int32_t hBuff, int32_t nPkg, int32_t nSpc)
{
    if (!SpcDataBuffIsValidSpc(hBuff, nPkg, nSpc) || !SpcDataBuffIsValid(g_pkBuff))
        return false;
    int32_t Dst = pkSource;
    if (!SpcDataBuffCopySpc(g_pkBuff, pkPkg, Dst, hBuff, nPkg, nSpc))
        return false;
    SpcDataBuffSetSpcName(g_pkBuff, pkPkg, pkSource, PkTr("<$Source$>"));
    SpcDataBuffSetComment(g_pkBuff, pkPkg, pkSource, SpcDataBuffGetComment(hBuff, nPkg, nSpc));
    SpcDataBuffSetUnitX(g_pkBuff, pkPkg, pkSource, SpcDataBuffGetUnitX(hBuff, nPkg, nSpc));
    SpcDataBuffSetUnitY(g_pkBuff, pkPkg, pkSource, SpcDataBuffGetUnitY(hBuff, nPkg, nSpc));
    SpcDataBuffSetSpcColor(g_pkBuff, pkPkg, pkSource, 0);
    // Markers copied along with the spectrum would satisfy PeakPickerHasMarkers, and the next
    // search would measure them instead of marking its own.
    ClearMarks(pkSource);
    const int32_t n = SourceLen();
    // The other three get the source's length and X, since one point index is used for all of
    // them.
    for (int32_t s : {pkSmooth, pkGauss, pkLorentz}) {
        int32_t d = s;
        SpcDataBuffAllocSpc(g_pkBuff, pkPkg, d, n);
        SpcDataBuffCopyX(g_pkBuff, pkPkg, s, g_pkBuff, pkPkg, pkSource);
    }
    // A resize keeps the values: the last spectrum's trial curves would be
    // drawn over this one wherever its search fits no peak.
    for (int32_t s : {pkGauss, pkLorentz}) {
        const int32_t hY = SpcDataBuffGetArr(g_pkBuff, pkPkg, s, SDB_KIND_Y);
        const TArrSession Write(hY, ArrSessionWrite);
        ArrFillDouble(hY, 0);
    }
    double Min = 0, Max = 0, Sum = 0;
    {
        // The block ends the read session before the hook below runs.
        const int32_t hY = SpcDataBuffGetArr(g_pkBuff, pkPkg, pkSource, SDB_KIND_Y);
        const TArrSession Read(hY, ArrSessionRead);
        MathD1MinMaxSum(hY, Min, Max, Sum, 0, n);
    }
    // The new spectrum starts with its full Y range as levels.
    g_minLevel = Min;
    g_maxLevel = Max;
    // The old rows point into another spectrum: a search that cannot run
    // on this one leaves no row, not them.
    g_peaks.clear();
    if (PeakPickerTableHook)
        PeakPickerTableHook();
    return true;
}

// Starts from the source each time, so passes do not add up over calls: 10 and then 20 gives 20,
// not 30. It does not ask for new markers; the caller has to.
bool PeakPickerSmooth()
{
    CopyTexts(pkSmooth, PkTr("<$Smooth$>"), 0x00BB00);
    SpcMathSmooth(g_pkBuff, pkPkg, pkSmooth, g_pkBuff, pkPkg, pkSource, g_passes, 3, true);
    return true;
}

void PeakViewerGetRanges(int32_t nMode, TPeakRangeArr &Ranges)
{
    Ranges.clear();
    const int32_t n = SourceLen();
    const int32_t h = g_pkViewer;
    const auto Range = [&](double A, double B) {
        int32_t a = IndexOfX(A), b = IndexOfX(B);
        // On a falling X axis the lower X has the higher index: 90 and 40 become the range 40 to
        // 90.
        if (a > b)
            std::swap(a, b);
        Ranges.push_back({a, b});
    };
    switch (nMode) {
    case PeakModeSpectra:
        Ranges.push_back({0, n});
        break;
    case PeakModeVisible:
        Range(GraphViewerGetVisibleMinX(h), GraphViewerGetVisibleMaxX(h));
        break;
    case PeakModeStripe: {
        const int32_t t = GraphViewerGetActiveStripe(h);
        // Without a valid stripe this gives one range at point 0, not an empty list, so the search
        // goes on and replaces the old results. An empty list, as from no stripes at all below,
        // makes it keep them.
        if (GraphViewerGet(h) && GraphViewerGet(h)->IsValidStripe(t))
            Range(GraphViewerGetStripeMin(h, t), GraphViewerGetStripeMax(h, t));
        else
            Ranges.push_back({0, 0});
        break;
    }
    case PeakModeAllStripes:
        for (int32_t t = 0; t < GraphViewerGetNumStripes(h); ++t)
            Range(GraphViewerGetStripeMin(h, t), GraphViewerGetStripeMax(h, t));
        break;
    default:
        break;
    }
}

// Looks for an edge, then a peak, then another edge, the least that bounds a peak. Edge at 3, peak
// at 7 and edge at 12 gives true; a peak before the first edge does not count, so peak at 2 and
// edge at 5 gives false.
bool PeakPickerHasMarkers()
{
    const int32_t n = SourceLen();
    if (n <= 0 || !SpcDataBuffIsArrValid(g_pkBuff, pkPkg, pkSource, SDB_KIND_MRK))
        return false;
    const TMarkSession M(pkSource);
    bool Edge = false, PeakAfter = false, EdgeAfter = false;
    for (int32_t i = 0; i < n && !(Edge && PeakAfter && EdgeAfter); ++i) {
        if (SpcMathIsPeak(g_pkBuff, pkPkg, pkSource, i)) {
            PeakAfter = PeakAfter || Edge;
        } else if (SpcMathIsEdge(g_pkBuff, pkPkg, pkSource, i)) {
            if (PeakAfter)
                EdgeAfter = true;
            else
                Edge = true;
        }
    }
    return Edge && PeakAfter && EdgeAfter;
}

bool PeakPickerFindPeaks(int32_t nMode)
{
    TPeakRangeArr Ranges;
    PeakViewerGetRanges(nMode, Ranges);
    if (Ranges.empty()) {
        // Nothing to search in (all stripes, and none drawn): the peaks, the
        // table, the markers and the trial curves stay; only a changed
        // smoothing is drawn anew.
        if (g_smoothChanged)
            RebuildPeakGraphs(g_pkViewer);
        return false;
    }
    // Markers are made anew when the smoothing or the levels changed, or when no bounded peak is
    // marked. Otherwise those present are measured as they stand, with the user's edits, and the
    // ranges only choose among them.
    if ((g_smoothChanged || !PeakPickerHasMarkers()) && !MarkPeaks(Ranges))
        return false;
    const bool Found = MeasurePeaks(Ranges);
    g_smoothChanged = false;
    // Both curves are finished after the measuring, because that writes their middle parts and the
    // peak list they test.
    BuildCurve(pkGauss, "<$Gauss$>", 0x00FF1010);
    BuildCurve(pkLorentz, "<$Lorenz$>", 0x00FF00FF);
    // A search that found nothing shows no row and a viewer without the
    // old markers, not the last results.
    if (PeakPickerTableHook)
        PeakPickerTableHook();
    GraphViewerUpdateGraphs(g_pkViewer);
    GraphViewerUpdateGraphsView(g_pkViewer, false, false, true);
    return Found;
}

int32_t PeakPickerFindPeakAt(int32_t hBuff, int32_t nPkg, int32_t nSpc, int32_t nPoint)
{
    // Compares X values, not indices, with both edges included. When two peaks share an edge, a
    // point on it belongs to the one listed first.
    const double x = SpcMathXAt(hBuff, nPkg, nSpc, nPoint);
    for (size_t k = 0; k < g_peaks.size(); ++k)
        if (g_peaks[k].dPeakLeft <= x && x <= g_peaks[k].dPeakRight)
            return int32_t(k);
    return -1;
}

void PeakPickerSelectPeak(int32_t k)
{
    if (k < 0 || size_t(k) >= g_peaks.size() || !GraphViewerIsValid(g_pkViewer))
        return;
    const TPeakInfo &P = g_peaks[size_t(k)];
    const int32_t h = g_pkViewer;
    GraphViewerSetCursorPosByIndex(h, GraphViewerGetActiveCursor(h), P.nPeakPos);
    GraphViewerUpdate(h, true);
    const int32_t t = GraphViewerGetActiveStripe(h);
    // Without a valid stripe only the cursor moves. With one, a later search of the active stripe
    // covers just this peak.
    if (GraphViewerGet(h)->IsValidStripe(t)) {
        GraphViewerSetStripeMin(h, t, P.dPeakLeft);
        GraphViewerSetStripeMax(h, t, P.dPeakRight);
    }
    GraphViewerRepaint(h);
}

void PeakPickerOpen(int32_t hBuff, int32_t nPkg, int32_t nSpc)
{
    if (!SpcDataBuffIsValid(g_pkBuff))
        PeakPickerInit();
    // Creates the window without showing it, so that its table hook is in place when
    // PeakPickerSetSource calls it.
    if (PeakPickerWindowHook)
        PeakPickerWindowHook(false);
    if (!PeakPickerSetSource(hBuff, nPkg, nSpc))
        return;
    // The order matters: the viewer draws the smoothed copy, and a search by visible area or
    // stripe turns X into indices through the viewer's points, so these must be loaded before it.
    PeakPickerSmooth();
    PeakViewerShow();
    GraphViewerUpdateGraphs(g_pkViewer);
    // The view still spans the last spectrum, whose X may lie elsewhere: a
    // search of the visible area would read that span on the new curve.
    GraphViewerFitVisible(g_pkViewer, true, true);
    // The table comes up last, over the graph: it is what the user works in.
    if (PeakPickerWindowHook)
        PeakPickerWindowHook(true);
    PeakPickerFindPeaks(g_mode);
    GraphViewerUpdateGraphsView(g_pkViewer, true, true, true);
}

void PeakPickerSetLevels(double Min, double Max)
{
    // Markers found between other levels do not answer these: the next
    // search marks anew (edited markers stay while the levels do).
    if (Min != g_minLevel || Max != g_maxLevel)
        g_smoothChanged = true;
    g_minLevel = Min;
    g_maxLevel = Max;
}
double PeakPickerGetMinLevel() { return g_minLevel; }
double PeakPickerGetMaxLevel() { return g_maxLevel; }
void PeakPickerSetMode(int32_t Mode) { g_mode = Mode; }
int32_t PeakPickerGetMode() { return g_mode; }
// Only stores the number; PeakPickerSetSmoothCount also smooths and searches again.
void PeakPickerSetSmoothPasses(int32_t n) { g_passes = n; }
int32_t PeakPickerGetSmoothPasses() { return g_passes; }

void PeakPickerSetSmoothCount(int32_t n)
{
    g_passes = n;
    // Set before the search, or the markers of the old smoothing would be measured again.
    g_smoothChanged = true;
    PeakPickerSmooth();
    PeakPickerFindPeaks(g_mode);
    GraphViewerUpdateGraphsView(g_pkViewer, false, false, false);
}

std::vector<double> PeakPickerRowValues(const TPeakInfo &P)
{
    const TPeakParams &M = P.PeakParams;
    // Same order as the table headings after N. The width is the one at index 5, half height.
    return {M.dbWaveLen, M.WL_Width[MathD1HalfLevel], M.dbHeight, M.dbIntegral, P.dPeakLeft,
            P.dPeakRight, P.dPeakGauss, P.dPeakLorenz, P.dPeakGL};
}

int32_t PeakViewerGetHandle() { return g_pkViewer; }

void PeakViewerShow()
{
    // The viewer is built and wired once; later calls just bring up its form.
    if (!GraphViewerHasForm(g_pkViewer)) {
        TSpcViewerKind Kind;
        Kind.nViewerType = 2;
        Kind.bGraphList = true;
        Kind.bCopyToBuffer = true;
        Kind.bPeaks = false;
        Kind.bView3D = false;
        Kind.nConfigSlot = 3;
        const int32_t h = GraphViewerMakeOfKind(Kind, PkTr("<$Graph PEAKS$>"), SpcBuffViewerConfig);
        g_pkViewer = h;
        TGraphOwnerProcs *P = GraphViewerOwnerProcs(h);
        const auto Marker = [](int32_t W) {
            GraphViewerChangeActiveMarker(W);
            GraphViewerUpdateFormMarkerPanel(W);
        };
        GraphViewerSetProcOnMouseDown(h, [Marker](int32_t W) {
            if (GraphViewerGetMousePlace(W) == GvPlacePlot)
                Marker(W);
        });
        GraphViewerSetProcOnMouseMove(h, [Marker](int32_t W) {
            const TCustomGraphViewer *V = GraphViewerGet(W);
            const int32_t Mode = GraphViewerGetMouseMode(W);
            if (V && GraphViewerGetMousePlace(W) == GvPlacePlot && V->nMouseState == 1 && Mode >= 0 && Mode <= 5)
                Marker(W);
        });
        GraphViewerSetProcOnKeyDown(h, [](int32_t W, uint16_t, uint32_t) {
            if (GraphViewerGetMousePlace(W) == GvPlacePlot)
                GraphViewerUpdateFormMarkerPanel(W);
        });
        // The viewer is told that it works on the source, the spectrum whose markers the search
        // reads.
        P->GetActBuff = [](int32_t) { return g_pkBuff; };
        P->GetActPkg = [](int32_t) { return pkPkg; };
        P->GetActSpc = [](int32_t) { return pkSource; };
        P->UpdateGraphs = RebuildPeakGraphs;
        P->UpdateGraphsView = SpcBuffViewerUpdateView;
        P->ChangeActiveMarker = [](int32_t W) {
            const int32_t c = GraphViewerGetCursorPosIndex(W, GraphViewerGetActiveCursor(W));
            // The smoothed copy has the source's X, so either gives the same peak. The row hook
            // selects without reporting back, so the cursor does not jump to the peak's top.
            const int32_t k = c >= 0 ? PeakPickerFindPeakAt(g_pkBuff, pkPkg, pkSmooth, c) : -1;
            if (k >= 0 && PeakPickerSelectRowHook)
                PeakPickerSelectRowHook(k);
        };
        P->SetSmoothIterationCount = [](int32_t, int32_t n) { PeakPickerSetSmoothCount(n); };
        P->GetSmoothIterationCount = [](int32_t) { return g_passes; };
        TGraphViewerConfig C;
        if (GraphViewerConfigGet(Kind.nConfigSlot, C))
            GraphViewerApplyConfig(h, C);
        if (QWidget *F = GraphViewerGetForm(h)) {
            WndPlaceNewForm(F, QPoint(ImgWndDefaultLeft, ImgWndDefaultTop));
            WndSetFormHint(F, QStringLiteral("position only"));
            WndRegisterForm(F, QString::fromLatin1(PeakViewerGUID));
            // Restoring comes after the default placement, so that a stored place can replace it.
            WndRestoreForm(F);
            LngTranslateControl(F);
        }
    }
    SpcBuffViewerShowForm(g_pkViewer);
}

// Gives the Y of the active graph at the active cursor, or 0 when there is no viewer, graph or
// point.
double PeakViewerGetCursorValue()
{
    const int32_t h = g_pkViewer;
    const TCustomGraphViewer *V = GraphViewerGet(h);
    if (!V)
        return 0;
    const int32_t c = GraphViewerGetCursorPosIndex(h, GraphViewerGetActiveCursor(h));
    const int32_t g = GraphViewerGetActiveGraph(h);
    if (g < 0 || size_t(g) >= V->GraphArr.size() || c < 0 || size_t(c) >= V->GraphArr[size_t(g)].Points.size())
        return 0;
    return V->GraphArr[size_t(g)].Points[size_t(c)].dY;
}

namespace {
// Prefers the active stripe, then takes the first one with nOrientation 1. The pointer leads into
// the viewer's own array, so read it at once and do not keep it.
const TViewerStripe *LevelStripe()
{
    const TCustomGraphViewer *V = GraphViewerGet(g_pkViewer);
    if (!V)
        return nullptr;
    const int32_t t = GraphViewerGetActiveStripe(g_pkViewer);
    if (V->IsValidStripe(t) && V->arrStripes[size_t(t)].nOrientation == 1)
        return &V->arrStripes[size_t(t)];
    for (const TViewerStripe &S : V->arrStripes)
        if (S.nOrientation == 1)
            return &S;
    return nullptr;
}
} // namespace

// When false is returned, d is left unchanged.
bool PeakViewerGetLevelStripeMin(double &d)
{
    const TViewerStripe *S = LevelStripe();
    if (S)
        d = S->dMin;
    return S != nullptr;
}

bool PeakViewerGetLevelStripeMax(double &d)
{
    const TViewerStripe *S = LevelStripe();
    if (S)
        d = S->dMax;
    return S != nullptr;
}

double PeakPickerLevelFromCursor(bool Max)
{
    double d = 0;
    if (Max ? PeakViewerGetLevelStripeMax(d) : PeakViewerGetLevelStripeMin(d))
        return d;
    return PeakViewerGetCursorValue();
}
