// What the buttons, menus and track bar of a graph window do beyond
// forwarding: switches, markers at the cursor point, smoothing of the shown
// spectrum and the depth of the 3-D view.
#include "graphs/CustomGraphViewer_L.h"

#include "graphs/SpcDataBuffer_L.h"
#include "graphs/SpcMarkers_L.h"
#include "graphs/SpcMath_U.h"

#include <algorithm>
#include <cmath>

// Both hooks are tested before they are called, so a program that installs neither still runs
// these actions; the request for that window is then dropped.
std::function<void(int32_t iWnd)> GraphViewerBandStatShowHook;
std::function<void(int32_t hBuff, int32_t iPkg, int32_t iSpc)> GraphViewerPeakPickerOpenHook;

namespace {

// Shared by all viewers: the depth in pixels aimed at, and the graph count
// the last fitting saw.
int32_t g_depthTarget = 0;
// Zero stands for no fitting yet: the next one with two or more graphs scales the percent by 0,
// lands on the lower bound 1 and grows from there.
int32_t g_depthLastCount = 0;

// The spectrum the viewer shows and the point under its active cursor.
struct TActShown {
    int32_t b = -1, k = -1, s = -1, p = -1;
};

// Buffer, package and spectrum come from the owner's routines, the point from the viewer. An
// unknown handle yields -1 in all four. The owner's routines may grow the window table, so fetch a
// viewer pointer again after this call.
TActShown ActShown(int32_t iWnd)
{
    TActShown S;
    S.b = GraphViewerGetActBuff(iWnd);
    S.k = GraphViewerGetActPkg(iWnd);
    S.s = GraphViewerGetActSpc(iWnd);
    S.p = GraphViewerGetCursorPosIndex(iWnd, GraphViewerGetActiveCursor(iWnd));
    return S;
}

// The owner rebuilds the graph with the new markers.
void ActRebuild(int32_t iWnd)
{
    GraphViewerUpdateGraphs(iWnd);
    // The rebuild has to come first, so that the view is brought up to date with the new markers.
    // With both fit flags false the user's zoom is not asked to change.
    GraphViewerUpdateGraphsView(iWnd, false, false, false);
}

// Flag picks the switch to flip and Max the limit that goes with it. Switching on fits that limit
// to the graphs inside the visible X range; switching off leaves the limit where it stands.
void ActToggleFit(int32_t iWnd, bool TCustomGraphViewer::*Flag, bool Max)
{
    TCustomGraphViewer *V = GraphViewerGet(iWnd);
    if (!V)
        return;
    V->*Flag = !(V->*Flag);
    if (V->*Flag) {
        if (Max)
            V->dVisMaxY = V->GetAllGraphsLocalMaxY(V->dVisMinX, V->dVisMaxX);
        else
            V->dVisMinY = V->GetAllGraphsLocalMinY(V->dVisMinX, V->dVisMaxX);
    }
    GraphViewerUpdate(iWnd, false);
    GraphViewerUpdateFormToolBar(iWnd);
}

// Flips the switch and refreshes like ActToggleFit, but moves no visible limit.
void ActToggleSync(int32_t iWnd, bool TCustomGraphViewer::*Flag)
{
    TCustomGraphViewer *V = GraphViewerGet(iWnd);
    if (!V)
        return;
    V->*Flag = !(V->*Flag);
    GraphViewerUpdate(iWnd, false);
    GraphViewerUpdateFormToolBar(iWnd);
}

} // namespace

void GraphViewerToggleFittingToMinY(int32_t iWnd) { ActToggleFit(iWnd, &TCustomGraphViewer::bGraphFittingToMinY, false); }
void GraphViewerToggleFittingToMaxY(int32_t iWnd) { ActToggleFit(iWnd, &TCustomGraphViewer::bGraphFittingToMaxY, true); }

// Refreshes the toolbar alone; the viewer itself is not updated, unlike with the fitting and
// synchronizing switches.
void GraphViewerToggleGraphDragging(int32_t iWnd)
{
    if (TCustomGraphViewer *V = GraphViewerGet(iWnd)) {
        V->bGraphDragging = !V->bGraphDragging;
        GraphViewerUpdateFormToolBar(iWnd);
    }
}

void GraphViewerToggleSynchronizableByX(int32_t iWnd) { ActToggleSync(iWnd, &TCustomGraphViewer::bGraphSynchronizableByX); }
void GraphViewerToggleSynchronizableByY(int32_t iWnd) { ActToggleSync(iWnd, &TCustomGraphViewer::bGraphSynchronizableByY); }

namespace {
// Acts on the marker items of the shown spectrum, then the owner rebuilds.
template <class F> void ActOnMarkers(int32_t iWnd, F Action)
{
    // Without this test an unknown handle would still run Action, with -1 for every index.
    if (!GraphViewerIsValid(iWnd))
        return;
    const TActShown S = ActShown(iWnd);
    Action(S);
    ActRebuild(iWnd);
}
} // namespace

void GraphViewerToggleMarker(int32_t iWnd, int32_t Kind)
{
    ActOnMarkers(iWnd, [Kind](const TActShown &S) { SpcMarkerToggle(S.b, S.k, S.s, S.p, Kind); });
}

void GraphViewerClearMarker(int32_t iWnd)
{
    // Clears the one point under the active cursor, while GraphViewerClearAllMarkers ignores the
    // point and clears the whole spectrum.
    ActOnMarkers(iWnd, [](const TActShown &S) { SpcMathClearItem(S.b, S.k, S.s, S.p); });
}

void GraphViewerClearAllMarkers(int32_t iWnd)
{
    ActOnMarkers(iWnd, [](const TActShown &S) { SpcMathClearItems(S.b, S.k, S.s); });
}

void GraphViewerSetMarkerText(int32_t iWnd, const QString &Text)
{
    // Capturing Text by reference is enough, because the action runs before ActOnMarkers returns.
    ActOnMarkers(iWnd, [&Text](const TActShown &S) { SpcMarkerSetText(S.b, S.k, S.s, S.p, Text); });
}

// Reading changes nothing, so this does not go through ActOnMarkers, which would rebuild. An
// unknown handle gives an empty text.
QString GraphViewerGetMarkerText(int32_t iWnd)
{
    QString Text;
    if (GraphViewerIsValid(iWnd)) {
        const TActShown S = ActShown(iWnd);
        SpcMarkerGetText(S.b, S.k, S.s, S.p, Text);
    }
    return Text;
}

// Direction 0 searches backwards from the cursor point and 1 forwards. Any other value finds
// nothing and just refreshes the displays.
void GraphViewerGoToNextMarker(int32_t iWnd, int32_t Direction)
{
    if (!GraphViewerIsValid(iWnd))
        return;
    const TActShown S = ActShown(iWnd);
    // The clamp precedes the narrowing to eight bits: 256 becomes 255 instead of wrapping to 0,
    // and -1 becomes 0 instead of 255.
    const uint8_t Mask = uint8_t(std::clamp(GraphViewerGetSearchMarkerType(iWnd), 0, 255));
    int32_t q = -1;
    if (Direction == 0)
        q = SpcMarkerFindPrev(S.b, S.k, S.s, S.p, Mask);
    else if (Direction == 1)
        q = SpcMarkerFindNext(S.b, S.k, S.s, S.p, Mask);
    // No marker of the mask: the cursor stays (a -1 would clamp to point 0).
    if (q >= 0)
        GraphViewerSetCursorPosByIndex(iWnd, GraphViewerGetActiveCursor(iWnd), q);
    // These run after the cursor has moved, so they work with its new point, and also when no
    // marker was found.
    GraphViewerChangeActiveMarker(iWnd);
    GraphViewerRepaint(iWnd);
    GraphViewerUpdateViewInfo(iWnd);
    GraphViewerUpdateFormMarkerPanel(iWnd);
}

void GraphViewerSetSmoothIterationCount(int32_t iWnd, int32_t Count)
{
    TCustomGraphViewer *V = GraphViewerGet(iWnd);
    if (!V)
        return;
    // Type 2 leaves the data buffer alone; its count lives with the owner's routine called at the
    // end.
    if (V->nViewerType != 2) {
        const TActShown S = ActShown(iWnd);
        // The chain stops at the first step that fails, and then neither the graphs nor the limits
        // are touched.
        if (SpcDataBuffFilterBegin(S.b, S.k, S.s) && SpcDataBuffFilterSetPasses(S.b, S.k, S.s, Count) &&
            SpcDataBuffFilterApply(S.b, S.k, S.s)) {
            GraphViewerUpdateGraphs(iWnd);
            // The owner's rebuild may have grown the table.
            if (TCustomGraphViewer *W = GraphViewerGet(iWnd)) {
                // Smoothing changes the heights, so a limit that is set to follow the graphs is
                // fitted again over the visible X range.
                if (W->bGraphFittingToMinY)
                    W->dVisMinY = W->GetAllGraphsLocalMinY(W->dVisMinX, W->dVisMaxX);
                if (W->bGraphFittingToMaxY)
                    W->dVisMaxY = W->GetAllGraphsLocalMaxY(W->dVisMinX, W->dVisMaxX);
            }
        }
    }
    // Reached for each viewer type, even after a failed filter step.
    GraphViewerFormSetSmoothIterationCount(iWnd, Count);
}

// Reads from where the setter stores: the owner for type 2, the filter of the data buffer for the
// others. A failed read gives 0.
int32_t GraphViewerGetSmoothIterationCount(int32_t iWnd)
{
    const TCustomGraphViewer *V = GraphViewerGet(iWnd);
    if (!V)
        return 0;
    if (V->nViewerType == 2)
        return GraphViewerFormGetSmoothIterationCount(iWnd);
    const TActShown S = ActShown(iWnd);
    int32_t n = 0;
    return SpcDataBuffFilterGetPasses(S.b, S.k, S.s, n) ? n : 0;
}

void GraphViewerToggleView3D(int32_t iWnd)
{
    TCustomGraphViewer *V = GraphViewerGet(iWnd);
    if (!V)
        return;
    V->bView3D = !V->bView3D;
    V->bView3DWalls = V->bView3D;
    V->RepaintView();
    GraphViewerUpdateFormToolBar(iWnd);
    // Returns at once when the switch has just turned the 3-D view off.
    GraphViewerFitDepth(iWnd);
}

bool GraphViewerIsView3D(int32_t iWnd)
{
    const TCustomGraphViewer *V = GraphViewerGet(iWnd);
    return V && V->bView3D;
}

// Rescales the depth percent when the graph count changes, then steps it until the depth meets the
// target. With percent 60 and a change from 2 to 4 graphs, 60 / 4 * 2 gives 30 as the starting
// point for the steps.
void GraphViewerFitDepth(int32_t iWnd)
{
    TCustomGraphViewer *V = GraphViewerGet(iWnd);
    if (!V || !V->bView3D)
        return;
    // Taken from the first 3-D viewer fitted and kept until the reset. A height of 300 gives a
    // target of 100.
    if (g_depthTarget == 0) {
        const double H = V->ViewSize.height() > 0 ? V->ViewSize.height() : V->PlotRect.height();
        g_depthTarget = int32_t(std::nearbyint(H / 3));
    }
    const int32_t n = V->GetNumGraph();
    if (n != g_depthLastCount) {
        if (n < 2) {
            V->nChart3DPercent = 0;
            V->RepaintView();
        } else {
            V->nChart3DPercent =
                std::clamp(int32_t(std::nearbyint(double(V->nChart3DPercent) / n * g_depthLastCount)), 1, 100);
            // The depth follows the percent and the plot height alone, so the
            // steps need no drawing between them.
            if (V->Height3D() > g_depthTarget) {
                // Shrinking ends at the first percent whose depth is not above the target, growing
                // at the first not below it. The bounds 1 and 100 end the loops when the target is
                // out of reach.
                while (V->Height3D() > g_depthTarget && V->nChart3DPercent > 1)
                    --V->nChart3DPercent;
            } else {
                while (V->Height3D() < g_depthTarget && V->nChart3DPercent < 100)
                    ++V->nChart3DPercent;
            }
            V->RepaintView();
        }
    }
    // Stored for fewer than two graphs as well. Their percent of 0 scales to 0 later, and the
    // clamp lifts it to 1 before the steps.
    g_depthLastCount = n;
}

void GraphViewerDepthState(int32_t &Target, int32_t &LastCount)
{
    Target = g_depthTarget;
    LastCount = g_depthLastCount;
}

// Hiding calls no hook, but the band statistic is updated either way.
void GraphViewerShowStripeStatistic(int32_t iWnd, bool Show)
{
    if (!GraphViewerIsValid(iWnd))
        return;
    if (Show && GraphViewerBandStatShowHook)
        GraphViewerBandStatShowHook(iWnd);
    BandStatUpdate(iWnd);
}

void GraphViewerOpenPeakPicker(int32_t iWnd)
{
    // An invalid handle gives no spectrum: the picker opens without one.
    const int32_t b = GraphViewerGetActBuff(iWnd), k = GraphViewerGetActPkg(iWnd), s = GraphViewerGetActSpc(iWnd);
    if (GraphViewerPeakPickerOpenHook)
        GraphViewerPeakPickerOpenHook(b, k, s);
}

// After this the next fitting measures a new target from its own viewer.
void GraphViewerActionsReset()
{
    g_depthTarget = 0;
    g_depthLastCount = 0;
}
