/*
 * Creates and feeds the viewer window that plots the spectra of the shared buffer.
 * SpcBuffViewerShow makes the viewer on first use, and SpcBuffViewerCreate builds it, installs the
 * callbacks and applies a stored configuration. From then on the viewer calls back:
 * RebuildBufferGraphs puts the buffer's spectra into it as graphs, SpcBuffViewerUpdateView brings
 * the display up to date, and mouse, stripe and activation events pass to the stripe statistics.
 * The handle g_buffViewer and SpcBuffViewerConfig are the shared state. SpcBuffViewerInit belongs
 * before the first showing and SpcBuffViewerDone at the end.
 */
#include "graphs/BuffSpectraViewer_U.h"

#include "graphs/SpcBuff_U.h"
#include "graphs/SpcDataBuffer_L.h"
#include "services/LanguageTranslator_L.h"

#include <QtCore/QUuid>

TGraphViewerConfig SpcBuffViewerConfig;

namespace {
int32_t g_buffViewer = -1;

void RebuildBufferGraphs(int32_t h)
{
    if (!GraphViewerIsValid(h))
        return;
    const int32_t hBuff = SpcBuffGetHandle();
    const int32_t nPkgs = SpcDataBuffGetPkgCount(hBuff);
    for (int32_t i = 0; i < nPkgs; ++i) {
        const int32_t n = SpcDataBuffGetSpcCount(hBuff, i);
        if (n <= 0) {
            GraphViewerClear(h);
            continue;
        }
        bool Add = false;
        // Runs from the last spectrum to the first and takes the checked ones and the active one,
        // checked or not. With five spectra, 1 and 3 checked and 4 active, the order is 4, 3, 1;
        // only the first of them is put with bAdd false.
        for (int32_t j = n - 1; j >= 0; --j)
            if (SpcDataBuffIsChecked(hBuff, i, j) || j == SpcBuffGetActiveSpc()) {
                SpcBuffViewerPutSpcTo(h, hBuff, i, j, Add);
                Add = true;
            }
        QUuid Active;
        // The active graph is looked up by GUID because graph numbers do not follow spectrum
        // numbers: unchecked spectra are skipped and the loop above runs downwards.
        if (!SpcDataBuffGetSpcGUID(hBuff, SpcBuffGetActivePkg(), SpcBuffGetActiveSpc(), Active))
            continue;
        if (const TCustomGraphViewer *V = GraphViewerGet(h))
            for (int32_t g = 0; g < V->GetNumGraph(); ++g)
                if (V->GraphArr[size_t(g)].nGUID == Active) {
                    GraphViewerSetActiveGraph(h, g);
                    break;
                }
    }
}

// Without an owner record nothing is installed. The lambdas capture nothing and get the viewer's
// handle as their argument.
void InstallBufferCallbacks(int32_t h)
{
    TGraphOwnerProcs *P = GraphViewerOwnerProcs(h);
    if (!P)
        return;
    GraphViewerSetProcOnMouseDown(h, [](int32_t W) {
        if (GraphViewerGetMousePlace(W) == GvPlacePlot)
            GraphViewerUpdateFormMarkerPanel(W);
    });
    GraphViewerSetProcOnMouseMove(h, [](int32_t W) {
        const TCustomGraphViewer *V = GraphViewerGet(W);
        const int32_t Mode = GraphViewerGetMouseMode(W);
        // These tests keep ordinary mouse moves cheap: without them each move would recompute the
        // statistics whenever their window is visible.
        if (V && GraphViewerGetMousePlace(W) == GvPlacePlot && V->nMouseState == 1 && Mode >= 0 && Mode <= 5) {
            GraphViewerUpdateFormMarkerPanel(W);
            BandStatUpdate(W);
        }
    });
    GraphViewerSetProcOnKeyDown(h, [](int32_t W, uint16_t, uint32_t) {
        if (GraphViewerGetMousePlace(W) == GvPlacePlot)
            GraphViewerUpdateFormMarkerPanel(W);
    });
    // The buffer's handle and active indexes are asked for at each call, not stored here, so the
    // viewer follows a later change of the active spectrum.
    P->GetActBuff = [](int32_t) { return SpcBuffGetHandle(); };
    P->GetActPkg = [](int32_t) { return SpcBuffGetActivePkg(); };
    P->GetActSpc = [](int32_t) { return SpcBuffGetActiveSpc(); };
    P->UpdateGraphs = RebuildBufferGraphs;
    P->UpdateGraphsView = SpcBuffViewerUpdateView;
    GraphViewerSetProcActivateStripe(h, [](int32_t W) {
        if (GraphViewerIsValid(W))
            BandStatUpdate(W);
    });
    // Activating a viewer's form makes it the one whose stripe the statistics window shows.
    P->ActivateForm = [](int32_t W) { BandStatUpdate(W); };
    // The count is ignored here; the change only brings an update of the view.
    P->SetSmoothIterationCount = [](int32_t W, int32_t) { GraphViewerUpdateGraphsView(W, false, false, false); };
}
} // namespace

// Allocates a handle, opens its form and then sets it up, in that order because each setter needs
// the handle. What differs between kinds of viewer comes from Kind, colours, precisions and marker
// text come from C, and the rest is fixed here. The form is not shown; that is left to the caller.
int32_t GraphViewerMakeOfKind(const TSpcViewerKind &Kind, const QString &Caption, const TGraphViewerConfig &C)
{
    const int32_t h = GraphViewerAlloc();
    GraphViewerOpenForm(h);
    GraphViewerSetViewerType(h, Kind.nViewerType);
    GraphViewerSetCaption(h, Caption);
    GraphViewerSetVisibleTitle(h, true);
    GraphViewerSetUnitX(h, QStringLiteral("Pixels"));
    GraphViewerSetUnitY(h, QStringLiteral("Intensity"));
    GraphViewerSetPrecisionAxisX(h, C.nPrecisionAxisX);
    GraphViewerSetPrecisionAxisY(h, C.nPrecisionAxisY);
    GraphViewerSetPrecisionCursorX(h, C.nPrecisionCursorX);
    GraphViewerSetPrecisionCursorY(h, C.nPrecisionCursorY);
    GraphViewerSetOverlayFontSize(h, C.nOverlayFontSize);
    GraphViewerSetCursorInfoVisible(h, true);
    GraphViewerSetGraphListVisible(h, Kind.bGraphList);
    GraphViewerSetColorRangesVisible(h, false);
    GraphViewerSetMarkersCtrlVisible(h, Kind.bMarkersCtrl);
    GraphViewerSetCopyToBufferCtrlVisible(h, Kind.bCopyToBuffer);
    GraphViewerSetPeaksCtrlVisible(h, Kind.bPeaks);
    GraphViewerSetStripesCtrlVisible(h, true);
    GraphViewerSetOverlayCtrlVisible(h, Kind.bOverlay);
    GraphViewerSetSmoothingVisible(h, Kind.bSmoothing);
    GraphViewerSetView3DVisible(h, Kind.bView3D);
    GraphViewerSetChangeableVisibleMinMax(h, true);
    GraphViewerSetGraphBringToFront(h, true);
    GraphViewerSetShowStripeCaptions(h, true);
    GraphViewerSetMarkersVisible(h, true);
    GraphViewerSetSearchMarkerType(h, 0);
    GraphViewerSetNumCursor(h, Kind.nCursors);
    // The first cursor has its own colour and any others share the second. Only the first starts
    // visible, which fits its being made the active one below.
    for (int32_t c = 0; c < Kind.nCursors; ++c) {
        GraphViewerSetCursorPosByIndex(h, c, 0);
        GraphViewerSetCursorColor(h, c, c == 0 ? C.nCursor1Color : C.nCursor2Color);
        GraphViewerSetCursorStyle(h, c, C.nCursorStyle);
        GraphViewerSetCursorLineStyle(h, c, C.nCursorLineStyle);
        GraphViewerSetCursorVisible(h, c, c == 0);
    }
    GraphViewerSetCursorInfoVisible(h, true);
    GraphViewerSetActiveCursor(h, 0);
    GraphViewerSetStripeMode(h, 2);
    GraphViewerSetShowStripes(h, true);
    GraphViewerSetVisibleStripeInfo(h, true);
    GraphViewerSetStripeLimitedMovement(h, true);
    GraphViewerSetGraphColorMode(h, C.nGraphColorMode);
    GraphViewerSetActivePalette(h, C.nActivePalette);
    GraphViewerSetPassiveGraphColorIndex(h, C.nPassiveGraphColorIndex);
    GraphViewerSetActiveGraphColorIndex(h, C.nActiveGraphColorIndex);
    GraphViewerSetMarkerTextSize(h, C.nMarkerTextSize);
    GraphViewerSetMarkerTextColor(h, C.nMarkerTextColor);
    GraphViewerSetMarkerTextAngle(h, C.nMarkerTextAngle);
    GraphViewerSetMarkerTextFont(h, C.stMarkerTextFont);
    return h;
}

void SpcBuffViewerShowForm(int32_t h)
{
    GraphViewerShowForm(h);
    GraphViewerUpdateFormGraphList(h);
    GraphViewerUpdateFormCaption(h);
    GraphViewerUpdateFormControlsVisibility(h);
    GraphViewerUpdateFormToolBar(h);
    GraphViewerUpdateFormSmoothing(h);
    GraphViewerUpdateFormMarkerPanel(h);
    GraphViewerUpdateColorRangePanel(h);
}

// Returns false before touching the viewer when the spectrum gives no points, and also when the
// viewer refuses the graph.
bool SpcBuffViewerPutSpcTo(int32_t h, int32_t hBuff, int32_t nPkg, int32_t nSpc, bool bAdd)
{
    TSpcToGraphPrm P;
    if (!GraphViewerSpcToPoints(hBuff, nPkg, nSpc, P.PointsArr))
        return false;
    P.stName = SpcDataBuffGetSpcName(hBuff, nPkg, nSpc);
    P.stComment = QString::fromLatin1(SpcDataBuffGetComment(hBuff, nPkg, nSpc));
    P.nAddMode = bAdd ? 0 : 1;
    P.nStyle = GvStyleFastLine;
    P.Color = TColor(SpcDataBuffGetSpcColor(hBuff, nPkg, nSpc));
    P.bSingleColor = true;
    // RebuildBufferGraphs later compares this GUID to find the active graph.
    SpcDataBuffGetSpcGUID(hBuff, nPkg, nSpc, P.nGUID);
    P.stUnitX = QString::fromLatin1(SpcDataBuffGetUnitX(hBuff, nPkg, nSpc));
    P.stUnitY = QString::fromLatin1(SpcDataBuffGetUnitY(hBuff, nPkg, nSpc));
    // Fitting and repainting stay off for each put, so a rebuild with many spectra does not repeat
    // them; SpcBuffViewerUpdateView does that work once.
    P.bStyleStairs = P.bFitXByGraph = P.bFitYByGraph = P.bRepaint = false;
    if (!GraphViewerPutSpc(h, std::move(P)))
        return false;
    // Relies on the graph just put being the active one; otherwise the X values would be read from
    // and set on another graph. P has been moved from and must not be used any more.
    const int32_t g = GraphViewerGetActiveGraph(h);
    std::vector<double> X;
    GraphViewerGetGraphXValues(X, h, g);
    GraphViewerSetBreakPointValues(h, g, X);
    return true;
}

void SpcBuffViewerUpdateView(int32_t h, bool FitX, bool FitY, bool UpdateCursor)
{
    if (!GraphViewerIsValid(h))
        return;
    // Fitting comes before the update so that the display and the info panels after it work with
    // the new ranges.
    GraphViewerFitVisible(h, FitX, FitY);
    GraphViewerUpdate(h, UpdateCursor);
    GraphViewerUpdateViewInfo(h);
    GraphViewerUpdateUnitInfo(h);
    GraphViewerUpdateFormGraphList(h);
    GraphViewerUpdateFormCaption(h);
    GraphViewerUpdateFormSmoothing(h);
    GraphViewerUpdateFormMarkerPanel(h);
}

// The viewer is first built with the current SpcBuffViewerConfig. If the kind's slot holds a
// configuration, it replaces that shared one and is applied over the first settings; otherwise the
// first settings stand.
int32_t SpcBuffViewerCreate(int32_t nViewerType, const QString &stCaption)
{
    TSpcViewerKind Kind;
    Kind.nViewerType = nViewerType;
    const int32_t h = GraphViewerMakeOfKind(Kind, stCaption, SpcBuffViewerConfig);
    InstallBufferCallbacks(h);
    if (GraphViewerConfigGet(Kind.nConfigSlot, SpcBuffViewerConfig))
        GraphViewerApplyConfig(h, SpcBuffViewerConfig);
    return h;
}

void SpcBuffViewerShow()
{
    // The viewer is reused as long as its handle has a form, and a new one is made otherwise,
    // including the first time, when the handle is -1.
    if (!GraphViewerHasForm(g_buffViewer))
        g_buffViewer = SpcBuffViewerCreate(1, LngTranslate(QStringLiteral("<$Graph BUFFER$>")));
    SpcBuffViewerShowForm(g_buffViewer);
}

int32_t SpcBuffViewerGetHandle() { return g_buffViewer; }

// Drops the result; a caller that must know whether the graph was put calls SpcBuffViewerPutSpcTo.
void SpcBuffViewerPutSpc(int32_t hBuff, int32_t nPkg, int32_t nSpc, bool bAdd)
{
    SpcBuffViewerPutSpcTo(g_buffViewer, hBuff, nPkg, nSpc, bAdd);
}

// SpcBuffViewerCreate builds the viewer from this configuration, so the defaults have to be in
// place before the first showing.
void SpcBuffViewerInit() { GraphViewerConfigDefault(SpcBuffViewerConfig); }

void SpcBuffViewerDone()
{
    // Closing a handle keeps its window; at the end nothing else frees it.
    if (const TCustomGraphForm *F = GraphViewerGetFormPart(g_buffViewer))
        delete F->Form.data();
    if (GraphViewerIsValid(g_buffViewer))
        GraphViewerClose(g_buffViewer);
    // With the handle back at -1 a later SpcBuffViewerShow builds a new viewer, starting from the
    // defaults restored below.
    g_buffViewer = -1;
    GraphViewerConfigDefault(SpcBuffViewerConfig);
}
