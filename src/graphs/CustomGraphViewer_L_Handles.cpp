// Handle operations of the graph windows of tools: settings forwarders,
// cursors, the owner's routines, spectra to points and the window's refresh
// methods.
#include "graphs/CustomGraphViewer_L.h"

#include "core/Array_L.h"
#include "graphs/SpcDataBuffer_L.h"

#include <QtCore/QMetaObject>

#include <algorithm>
#include <utility>

namespace {

// The pointer leads into the window table, which an owner's routine may grow. Look it up again
// after such a call instead of keeping it. An unknown handle gives null.
TCustomGraphViewer *HdlViewer(int32_t iWnd)
{
    TCustomGraphWnd *W = GraphViewerGetSlot(iWnd);
    return W ? &W->Viewer : nullptr;
}

// Base of the plain setters: Field names the member to write, and an unknown handle drops the
// value silently. T and V are deduced apart, so the value converts on assignment and a moved
// routine is moved in. Nothing is repainted here; the caller refreshes when it has set all it
// wants.
template <class T, class V> void HdlPut(int32_t iWnd, T TCustomGraphViewer::*Field, V &&Value)
{
    if (TCustomGraphViewer *W = HdlViewer(iWnd))
        W->*Field = std::forward<V>(Value);
}

// The same for switches kept in the window's form part, which HdlPut cannot reach because it
// starts at the viewer.
template <class V> void HdlPutForm(int32_t iWnd, bool TCustomGraphForm::*Field, V Value)
{
    if (TCustomGraphWnd *W = GraphViewerGetSlot(iWnd))
        W->GraphForm.*Field = Value;
}

// The number is checked before the cast to size_t, which would turn -1 into a huge index. Null
// covers both an unknown handle and an unknown cursor, so callers need one test.
TViewerCursor *HdlCursor(int32_t iWnd, int32_t c)
{
    TCustomGraphViewer *W = HdlViewer(iWnd);
    return W && W->IsValidCursor(c) ? &W->CursorArr[size_t(c)] : nullptr;
}

// A refresh method of the viewer's window, by name.
void HdlRefresh(int32_t iWnd, const char *Method)
{
    TCustomGraphWnd *W = GraphViewerGetSlot(iWnd);
    // A slot may have no window attached; the refresh is then skipped.
    if (!W || !W->GraphForm.Form)
        return;
    QObject *F = W->GraphForm.Form;
    // The lookup needs the full signature, so "UpdateViewInfo" is searched as "UpdateViewInfo()":
    // the method must take no parameters and be known to Qt's meta-object. A window without it is
    // passed over quietly. The direct connection runs the method before this call returns.
    if (F->metaObject()->indexOfMethod(QByteArray(Method) + "()") >= 0)
        QMetaObject::invokeMethod(F, Method, Qt::DirectConnection);
}

} // namespace

// The slot keeps the bare pointer and nothing here copies or frees the block, so it must stay
// alive for as long as it is read back through the handle.
void GraphViewerSetCustomParams(int32_t iWnd, void *Params)
{
    if (TCustomGraphWnd *W = GraphViewerGetSlot(iWnd))
        W->pBuff = Params;
}

// Null means either an unknown handle or that no parameters are set.
void *GraphViewerGetCustomParams(int32_t iWnd)
{
    const TCustomGraphWnd *W = GraphViewerGetSlot(iWnd);
    return W ? W->pBuff : nullptr;
}

void GraphViewerSetVisibleTitle(int32_t iWnd, bool Value) { HdlPut(iWnd, &TCustomGraphViewer::bVisibleTitle, Value); }
// Out-of-range precisions are pulled to the nearest bound rather than refused, so -3 is stored as
// 0. The other three precision setters do the same.
void GraphViewerSetPrecisionAxisX(int32_t iWnd, int32_t Value) { HdlPut(iWnd, &TCustomGraphViewer::nPrecisionAxisX, std::clamp(Value, 0, GraphPrecisionMax)); }
void GraphViewerSetPrecisionAxisY(int32_t iWnd, int32_t Value) { HdlPut(iWnd, &TCustomGraphViewer::nPrecisionAxisY, std::clamp(Value, 0, GraphPrecisionMax)); }
void GraphViewerSetPrecisionCursorX(int32_t iWnd, int32_t Value)
{
    HdlPut(iWnd, &TCustomGraphViewer::nPrecisionCursorX, std::clamp(Value, 0, GraphPrecisionMax));
}
void GraphViewerSetPrecisionCursorY(int32_t iWnd, int32_t Value)
{
    HdlPut(iWnd, &TCustomGraphViewer::nPrecisionCursorY, std::clamp(Value, 0, GraphPrecisionMax));
}
// The lower bound is 1, as a font of size 0 could not be drawn.
void GraphViewerSetOverlayFontSize(int32_t iWnd, int32_t Value) { HdlPut(iWnd, &TCustomGraphViewer::nOverlayFontSize, std::clamp(Value, 1, GraphFontSizeMax)); }
void GraphViewerSetVisibleCursorInfo(int32_t iWnd, bool Value) { HdlPut(iWnd, &TCustomGraphViewer::bVisibleCursorInfo, Value); }
// A second name for the setter above; both write the same switch.
void GraphViewerSetCursorInfoVisible(int32_t iWnd, bool Value) { GraphViewerSetVisibleCursorInfo(iWnd, Value); }
void GraphViewerSetGraphListVisible(int32_t iWnd, bool Value) { HdlPut(iWnd, &TCustomGraphViewer::bVisibleGraphList, Value); }
bool GraphViewerIsGraphListVisible(int32_t iWnd) { return HdlViewer(iWnd) && HdlViewer(iWnd)->bVisibleGraphList; }
void GraphViewerSetColorRangesVisible(int32_t iWnd, bool Value)
{
    HdlPut(iWnd, &TCustomGraphViewer::bVisibleColorRanges, Value);
}
// This switch and the other control switches written through HdlPutForm are only stored. The
// window is not told until a refresh method is called.
void GraphViewerSetMarkersCtrlVisible(int32_t iWnd, bool Value) { HdlPutForm(iWnd, &TCustomGraphForm::bMarkersCtrlVis, Value); }
void GraphViewerSetCopyToBufferCtrlVisible(int32_t iWnd, bool Value)
{
    HdlPutForm(iWnd, &TCustomGraphForm::bCopyToBufferCtrlVis, Value);
}
void GraphViewerSetPeaksCtrlVisible(int32_t iWnd, bool Value) { HdlPutForm(iWnd, &TCustomGraphForm::PeaksCtrlVis, Value); }
void GraphViewerSetStripesCtrlVisible(int32_t iWnd, bool Value) { HdlPutForm(iWnd, &TCustomGraphForm::StripesCtrlVis, Value); }
void GraphViewerSetOverlayCtrlVisible(int32_t iWnd, bool Value) { HdlPutForm(iWnd, &TCustomGraphForm::OverlayCtrlVis, Value); }

// Gives read access to the form part inside the slot, or null for an unknown handle. Like the
// viewer pointer, it should not be held across calls to the owner.
const TCustomGraphForm *GraphViewerGetFormPart(int32_t iWnd)
{
    const TCustomGraphWnd *W = GraphViewerGetSlot(iWnd);
    return W ? &W->GraphForm : nullptr;
}

void GraphViewerSetSmoothingVisible(int32_t iWnd, bool Value)
{
    HdlPut(iWnd, &TCustomGraphViewer::bVisibleSmoothingPanel, Value);
}
void GraphViewerSetView3DVisible(int32_t iWnd, bool Value) { HdlPut(iWnd, &TCustomGraphViewer::bVisibleView3D, Value); }
void GraphViewerSetChangeableVisibleMinMax(int32_t iWnd, bool Value)
{
    HdlPut(iWnd, &TCustomGraphViewer::bChangeableVisibleMinMax, Value);
}
void GraphViewerSetGraphBringToFront(int32_t iWnd, bool Value) { HdlPut(iWnd, &TCustomGraphViewer::bGraphBringToFront, Value); }
void GraphViewerSetShowStripeCaptions(int32_t iWnd, bool Value)
{
    HdlPut(iWnd, &TCustomGraphViewer::bVisibleStripeCaption, Value);
}
void GraphViewerSetMarkersVisible(int32_t iWnd, bool Value) { HdlPut(iWnd, &TCustomGraphViewer::bVisibleMarkers, Value); }

// Stored as given; GraphViewerGoToNextMarker limits it to 0..255 when it builds the search mask.
void GraphViewerSetSearchMarkerType(int32_t iWnd, int32_t Value)
{
    if (TCustomGraphWnd *W = GraphViewerGetSlot(iWnd))
        W->nSearchMarkerType = Value;
}

// A negative count is ignored, not raised to 0; a count of 0 is passed on.
void GraphViewerSetNumCursor(int32_t iWnd, int32_t Count)
{
    if (TCustomGraphViewer *W = HdlViewer(iWnd); W && Count >= 0)
        W->SetNumCursor(Count);
}

// A number that is no cursor of this viewer leaves the active cursor as it was.
void GraphViewerSetActiveCursor(int32_t iWnd, int32_t c)
{
    if (TCustomGraphViewer *W = HdlViewer(iWnd); W && W->IsValidCursor(c))
        W->nActCursor = c;
}

// The -1 for an unknown handle matches no cursor, so it can be passed on to the other cursor
// calls, which then do nothing or return their fallback.
int32_t GraphViewerGetActiveCursor(int32_t iWnd) { return HdlViewer(iWnd) ? HdlViewer(iWnd)->nActCursor : -1; }

// The mode is stored without a range check.
void GraphViewerSetStripeMode(int32_t iWnd, int32_t Value) { HdlPut(iWnd, &TCustomGraphViewer::nStripeMode, Value); }
void GraphViewerSetShowStripes(int32_t iWnd, bool Value) { HdlPut(iWnd, &TCustomGraphViewer::bVisibleStripes, Value); }
void GraphViewerSetVisibleStripeInfo(int32_t iWnd, bool Value) { HdlPut(iWnd, &TCustomGraphViewer::bVisibleStripeInfo, Value); }
void GraphViewerSetStripeLimitedMovement(int32_t iWnd, bool Value)
{
    HdlPut(iWnd, &TCustomGraphViewer::bStripeLimitedMovement, Value);
}
void GraphViewerSetGraphColorMode(int32_t iWnd, int32_t Value) { HdlPut(iWnd, &TCustomGraphViewer::nGraphColorMode, Value); }

// Unlike the precisions, a wrong palette is refused and not clamped: with three palettes 0 to 2
// are taken, while 3 leaves the present one in place.
void GraphViewerSetActivePalette(int32_t iWnd, int32_t Value)
{
    if (Value >= 0 && Value < GraphPaletteCount())
        HdlPut(iWnd, &TCustomGraphViewer::nActivePalette, Value);
}

// Takes a place in the palette, not a colour, and does not check it. GraphViewerApplyConfig starts
// from a colour and looks the place up.
void GraphViewerSetPassiveGraphColorIndex(int32_t iWnd, int32_t Value)
{
    HdlPut(iWnd, &TCustomGraphViewer::nPassiveGraphColorIndex, Value);
}
void GraphViewerSetActiveGraphColorIndex(int32_t iWnd, int32_t Value)
{
    HdlPut(iWnd, &TCustomGraphViewer::nActiveGraphColorIndex, Value);
}
void GraphViewerSetMarkerTextSize(int32_t iWnd, int32_t Value) { HdlPut(iWnd, &TCustomGraphViewer::nMarkerTextSize, std::clamp(Value, 1, GraphFontSizeMax)); }
void GraphViewerSetMarkerTextColor(int32_t iWnd, int32_t Value)
{
    HdlPut(iWnd, &TCustomGraphViewer::nMarkerTextColor, TColor(Value));
}
// The angle is stored as it comes, without the clamp the text size gets.
void GraphViewerSetMarkerTextAngle(int32_t iWnd, int32_t Value) { HdlPut(iWnd, &TCustomGraphViewer::nMarkerTextAngle, Value); }
void GraphViewerSetMarkerTextFont(int32_t iWnd, const QString &Value)
{
    HdlPut(iWnd, &TCustomGraphViewer::stMarkerTextFont, Value);
}

// Copies a whole configuration into the viewer, then refreshes the unit display and repaints once
// at the end. An unknown handle changes nothing.
void GraphViewerApplyConfig(int32_t iWnd, const TGraphViewerConfig &Config)
{
    TCustomGraphViewer *W = HdlViewer(iWnd);
    if (!W)
        return;
    // Clamping works on a copy, so the caller's configuration stays as it was and the fields below
    // can be written directly without limits of their own.
    TGraphViewerConfig C = Config;
    GraphViewerConfigClamp(C);
    // The cursor style and line style go to all present cursors; cursors added later do not get
    // them from here.
    for (TViewerCursor &K : W->CursorArr)
        K.nType = C.nCursorStyle;
    for (TViewerCursor &K : W->CursorArr)
        K.nStyle = C.nCursorLineStyle;
    W->nPrecisionAxisX = C.nPrecisionAxisX;
    W->nPrecisionAxisY = C.nPrecisionAxisY;
    W->nPrecisionCursorX = C.nPrecisionCursorX;
    W->nPrecisionCursorY = C.nPrecisionCursorY;
    // Has to come before the colour look-ups below, which search the palette that is active then.
    // The setter keeps the old palette if the number is not valid.
    GraphViewerSetActivePalette(iWnd, C.nActivePalette);
    W->nGraphColorMode = C.nGraphColorMode;
    // Colours exist for the first two cursors. With fewer cursors the call does nothing, and
    // further cursors keep their colour.
    GraphViewerSetCursorColor(iWnd, 0, C.nCursor1Color);
    GraphViewerSetCursorColor(iWnd, 1, C.nCursor2Color);
    // The configuration holds colours; the viewer their places in its palette.
    W->nPassiveGraphColorIndex = GraphPaletteFindColor(W->nActivePalette, TColor(C.nPassiveGraphColorIndex));
    // Searches the viewer's palette and not the one named in C, so the place fits the palette
    // really in use even if the setter refused the new one.
    W->nActiveGraphColorIndex = GraphPaletteFindColor(W->nActivePalette, TColor(C.nActiveGraphColorIndex));
    W->nMarkerTextSize = C.nMarkerTextSize;
    W->nMarkerTextColor = TColor(C.nMarkerTextColor);
    W->nMarkerTextAngle = C.nMarkerTextAngle;
    W->stMarkerTextFont = C.stMarkerTextFont;
    W->nOverlayFontSize = C.nOverlayFontSize;
    // The window's method runs inside this call, so it has to follow the assignments above to see
    // the new precisions.
    GraphViewerUpdateUnitInfo(iWnd);
    W->RepaintView();
}

// Negative indexes are not stopped here: the viewer would clamp -1 to point 0. Callers that mean
// "no point" must test before calling, as GraphViewerGoToNextMarker does.
void GraphViewerSetCursorPosByIndex(int32_t iWnd, int32_t c, int32_t Index)
{
    if (TCustomGraphViewer *W = HdlViewer(iWnd))
        W->SetCursorPosByIndex(c, Index);
}

int32_t GraphViewerGetCursorPosIndex(int32_t iWnd, int32_t c)
{
    const TCustomGraphViewer *W = HdlViewer(iWnd);
    return W ? W->GetCursorPosIndex(c) : -1;
}

// Changes the stored colour without a repaint. An unknown cursor is ignored, which lets
// GraphViewerApplyConfig call this without knowing how many cursors there are.
void GraphViewerSetCursorColor(int32_t iWnd, int32_t c, int32_t Color)
{
    if (TViewerCursor *K = HdlCursor(iWnd, c))
        K->clColor = TColor(Color);
}

// The style lands in nType, whereas nStyle holds the line style set by
// GraphViewerSetCursorLineStyle. Keep the two apart when reading the fields directly.
void GraphViewerSetCursorStyle(int32_t iWnd, int32_t c, int32_t Style)
{
    if (TViewerCursor *K = HdlCursor(iWnd, c))
        K->nType = Style;
}

void GraphViewerSetCursorLineStyle(int32_t iWnd, int32_t c, int32_t Style)
{
    if (TViewerCursor *K = HdlCursor(iWnd, c))
        K->nStyle = Style;
}

// This and the following routine setters take the routine by value and move it into the viewer.
// The caller's own object stays usable, and a later call replaces the routine set before.
void GraphViewerSetProcOnMouseWheelUp(int32_t iWnd, TProcMouseEvent Proc)
{
    HdlPut(iWnd, &TCustomGraphViewer::pProcOnMouseWheelUpExt, std::move(Proc));
}
void GraphViewerSetProcOnMouseWheelDown(int32_t iWnd, TProcMouseEvent Proc)
{
    HdlPut(iWnd, &TCustomGraphViewer::pProcOnMouseWheelDownExt, std::move(Proc));
}
void GraphViewerSetProcOnDblClick(int32_t iWnd, TProcMouseEvent Proc)
{
    HdlPut(iWnd, &TCustomGraphViewer::pProcOnMouseDblClickExt, std::move(Proc));
}
// The key routine is kept in a field with Mouse in its name, next to those for the wheel and
// double click.
void GraphViewerSetProcOnKeyDown(int32_t iWnd, TProcKeyDownEvent Proc)
{
    HdlPut(iWnd, &TCustomGraphViewer::pProcOnMouseKeyDownExt, std::move(Proc));
}
void GraphViewerSetProcActivateStripe(int32_t iWnd, TProcActivateStripe Proc)
{
    HdlPut(iWnd, &TCustomGraphViewer::pProcActivateStripe, std::move(Proc));
}
void GraphViewerSetProcMoveCursor(int32_t iWnd, TProcMoveCursor Proc)
{
    HdlPut(iWnd, &TCustomGraphViewer::pProcMoveCursor, std::move(Proc));
}
void GraphViewerSetProcSetCursorPos(int32_t iWnd, TProcSetCursorPos Proc)
{
    HdlPut(iWnd, &TCustomGraphViewer::pProcSetCursorPos, std::move(Proc));
}

// Gives the owner's routines for filling in or calling. The pointer leads into the slot, so copy a
// routine out before running it if it may change the table.
TGraphOwnerProcs *GraphViewerOwnerProcs(int32_t iWnd)
{
    TCustomGraphWnd *W = GraphViewerGetSlot(iWnd);
    return W ? &W->Procs : nullptr;
}

// Does nothing when the handle is unknown or the owner has set no routine. Viewer pointers taken
// before this call may be stale afterwards.
void GraphViewerUpdateGraphs(int32_t iWnd)
{
    if (const TGraphOwnerProcs *P = GraphViewerOwnerProcs(iWnd); P && P->UpdateGraphs) {
        const auto Proc = P->UpdateGraphs; // the routine may reset the slot
        Proc(iWnd);
    }
}

void GraphViewerUpdateGraphsView(int32_t iWnd, bool FitX, bool FitY, bool Third)
{
    if (const TGraphOwnerProcs *P = GraphViewerOwnerProcs(iWnd); P && P->UpdateGraphsView) {
        // Copied for the same reason as in GraphViewerUpdateGraphs: the slot may change while the
        // routine runs.
        const auto Proc = P->UpdateGraphsView;
        Proc(iWnd, FitX, FitY, Third);
    }
}

// Turns one spectrum of the data buffer into viewer points, one for each X value, with the
// spectrum's colour and the markers. On false, Points is empty, because it is cleared before the
// first test.
bool GraphViewerSpcToPoints(int32_t hBuff, int32_t iPkg, int32_t iSpc, TViewerPointArr &Points)
{
    Points.clear();
    const int32_t X = SpcDataBuffGetArr(hBuff, iPkg, iSpc, SDB_KIND_X);
    const int32_t Y = SpcDataBuffGetArr(hBuff, iPkg, iSpc, SDB_KIND_Y);
    const int32_t M = SpcDataBuffGetArr(hBuff, iPkg, iSpc, SDB_KIND_MRK);
    // The marker array is required too, even for a spectrum that has no markers set.
    if (!ArrIsValid(X) || !ArrIsValid(Y) || !ArrIsValid(M))
        return false;
    // One session object covers the three arrays and lives until the function returns, so the
    // whole loop reads under it.
    TArrSessions S;
    if (!S.Open({X, Y, M}, -1))
        return false;
    const TColor Color = TColor(SpcDataBuffGetSpcColor(hBuff, iPkg, iSpc));
    const int32_t N = ArrGetWidth(X);
    const int32_t NY = ArrGetWidth(Y);
    // The X array decides the count. The bound of 0 keeps a negative width from becoming a huge
    // size in the cast.
    Points.resize(size_t(std::max(N, 0)));
    for (int32_t i = 0; i < N; ++i) {
        TViewerPoint &P = Points[size_t(i)];
        ArrGetDouble(X, i, P.dX);
        // The calibrated X starts out equal to the raw X; no calibration is applied here.
        P.dClbrX = P.dX;
        // A shorter Y array is allowed: with 5 X values and 3 Y values, points 3 and 4 keep their
        // default dY.
        if (i < NY)
            ArrGetDouble(Y, i, P.dY);
        P.Color = Color;
        TSpcMarkerItem Item;
        // A point without a marker record keeps its default marker type and text.
        if (SpcDataBuffGetMarker(hBuff, iPkg, iSpc, i, Item)) {
            // The viewer holds one type per point, so the flags are ranked: peak gives 1, then
            // edge 16, then marker 2, otherwise 0. An item flagged as both peak and edge becomes
            // 1.
            P.nMarkerType = Item.dwMrkFlag & SpcMrkPeak ? 1 : Item.dwMrkFlag & SpcMrkEdge ? 16 : Item.dwMrkFlag & SpcMrkMarker ? 2 : 0;
            // Tested apart from the type, so an item with just an inscription has type 0 and still
            // carries its text.
            if (Item.dwMrkFlag & SpcMrkInscription)
                P.stMarkerText = QString::fromLatin1(Item.stInscription);
        }
    }
    return true;
}

int32_t GraphViewerGetActiveGraph(int32_t iWnd) { return HdlViewer(iWnd) ? HdlViewer(iWnd)->nActGraph : -1; }

// An invalid graph number leaves the active graph unchanged, as with the active cursor.
void GraphViewerSetActiveGraph(int32_t iWnd, int32_t Graph)
{
    if (TCustomGraphViewer *W = HdlViewer(iWnd); W && W->IsValidGraph(Graph))
        W->nActGraph = Graph;
}

// A result of 0 does not tell an empty graph from an unknown one; ask GraphViewerIsValidGraph for
// that.
int32_t GraphViewerGetGraphPointCount(int32_t iWnd, int32_t Graph)
{
    const TCustomGraphViewer *W = HdlViewer(iWnd);
    return W && W->IsValidGraph(Graph) ? int32_t(W->GraphArr[size_t(Graph)].Points.size()) : 0;
}

// Sets the full and the visible limits of the chosen axes to the extent of the graphs, so any zoom
// on these axes is lost. An axis not asked for keeps both pairs. There is no repaint here.
void GraphViewerFitVisible(int32_t iWnd, bool FitX, bool FitY)
{
    TCustomGraphViewer *W = HdlViewer(iWnd);
    if (!W)
        return;
    if (FitX) {
        W->dMinX = W->dVisMinX = W->GetAllGraphsMinX();
        W->dMaxX = W->dVisMaxX = W->GetAllGraphsMaxX();
    }
    if (FitY) {
        W->dMinY = W->dVisMinY = W->GetAllGraphsMinY();
        W->dMaxY = W->dVisMaxY = W->GetAllGraphsMaxY();
    }
}

int32_t GraphViewerGetMousePlace(int32_t iWnd) { return HdlViewer(iWnd) ? HdlViewer(iWnd)->nMousePlace : -1; }

// This and the following refreshes pass the method name as text. The compiler cannot check it:
// renaming a method in the window without changing it here makes the refresh stop without a
// message.
void GraphViewerUpdateViewInfo(int32_t iWnd) { HdlRefresh(iWnd, "UpdateViewInfo"); }
void GraphViewerUpdateUnitInfo(int32_t iWnd) { HdlRefresh(iWnd, "UpdateUnitInfo"); }
void GraphViewerUpdateColorRangePanel(int32_t iWnd) { HdlRefresh(iWnd, "UpdateColorRangePanel"); }
void GraphViewerUpdateFormGraphList(int32_t iWnd) { HdlRefresh(iWnd, "UpdateFormGraphList"); }
void GraphViewerUpdateFormCaption(int32_t iWnd) { HdlRefresh(iWnd, "UpdateFormCaption"); }
void GraphViewerUpdateFormControlsVisibility(int32_t iWnd) { HdlRefresh(iWnd, "UpdateFormControlsVisibility"); }
void GraphViewerUpdateFormToolBar(int32_t iWnd) { HdlRefresh(iWnd, "UpdateFormToolBar"); }
void GraphViewerUpdateFormSmoothing(int32_t iWnd) { HdlRefresh(iWnd, "UpdateFormSmoothing"); }
void GraphViewerUpdateFormMarkerPanel(int32_t iWnd) { HdlRefresh(iWnd, "UpdateFormMarkerPanel"); }



namespace {

// Base of the plain getters, returning a copy of the field or Default for an unknown handle. T is
// deduced from both arguments, so the default must have exactly the field's type; that is why a
// colour default is written TColor(0).
template <class T> T HdlGet(int32_t iWnd, T TCustomGraphViewer::*Field, T Default)
{
    const TCustomGraphViewer *W = HdlViewer(iWnd);
    return W ? W->*Field : Default;
}

// An unknown handle reads as false, the same as a control that is switched off.
bool HdlGetForm(int32_t iWnd, bool TCustomGraphForm::*Field)
{
    const TCustomGraphWnd *W = GraphViewerGetSlot(iWnd);
    return W && W->GraphForm.*Field;
}

// Read-only counterpart of HdlCursor for graphs. The setters below go through HdlViewer instead,
// since they need to write.
const TViewerGraph *HdlGraph(int32_t iWnd, int32_t g)
{
    const TCustomGraphViewer *W = HdlViewer(iWnd);
    return W && W->IsValidGraph(g) ? &W->GraphArr[size_t(g)] : nullptr;
}

} // namespace

bool GraphViewerIsGraphDragging(int32_t iWnd) { return HdlGet(iWnd, &TCustomGraphViewer::bGraphDragging, false); }
bool GraphViewerIsGraphFittingToMinY(int32_t iWnd) { return HdlGet(iWnd, &TCustomGraphViewer::bGraphFittingToMinY, false); }
bool GraphViewerIsGraphFittingToMaxY(int32_t iWnd) { return HdlGet(iWnd, &TCustomGraphViewer::bGraphFittingToMaxY, false); }
bool GraphViewerIsGraphSynchronizableByX(int32_t iWnd)
{
    return HdlGet(iWnd, &TCustomGraphViewer::bGraphSynchronizableByX, false);
}
bool GraphViewerIsGraphSynchronizableByY(int32_t iWnd)
{
    return HdlGet(iWnd, &TCustomGraphViewer::bGraphSynchronizableByY, false);
}
bool GraphViewerIsShowStripes(int32_t iWnd) { return HdlGet(iWnd, &TCustomGraphViewer::bVisibleStripes, false); }
bool GraphViewerIsMarkersVisible(int32_t iWnd) { return HdlGet(iWnd, &TCustomGraphViewer::bVisibleMarkers, false); }
bool GraphViewerIsSmoothingVisible(int32_t iWnd) { return HdlGet(iWnd, &TCustomGraphViewer::bVisibleSmoothingPanel, false); }
bool GraphViewerIsView3DVisible(int32_t iWnd) { return HdlGet(iWnd, &TCustomGraphViewer::bVisibleView3D, false); }
// The fallback -1 differs from any stripe number counted from 0.
int32_t GraphViewerGetActiveStripe(int32_t iWnd) { return HdlGet(iWnd, &TCustomGraphViewer::nActStripe, -1); }

// A stripe number that is not valid is ignored, so the result of GraphViewerGetActiveStripe can be
// passed here without a test.
void GraphViewerDeleteStripe(int32_t iWnd, int32_t s)
{
    if (TCustomGraphViewer *W = HdlViewer(iWnd); W && W->IsValidStripe(s))
        W->DeleteStripe(s);
}

void GraphViewerDeleteAllStripes(int32_t iWnd)
{
    if (TCustomGraphViewer *W = HdlViewer(iWnd))
        W->DeleteAllStripes();
}

// Mode, table and orientation are handed on unchecked; the viewer's AddStripeByMode does the work.
void GraphViewerAddStripe(int32_t iWnd, int32_t AddMode, const QString &Caption, const tArrPal &Table,
                          int32_t Orientation)
{
    if (TCustomGraphViewer *W = HdlViewer(iWnd))
        W->AddStripeByMode(AddMode, Caption, Table, Orientation);
}

bool GraphViewerIsValidGraph(int32_t iWnd, int32_t g) { return HdlGraph(iWnd, g) != nullptr; }
bool GraphViewerIsGraphVisible(int32_t iWnd, int32_t g) { return HdlGraph(iWnd, g) && HdlGraph(iWnd, g)->bVisible; }

// Writes the switch alone. The caller has to refresh the view and the graph list.
void GraphViewerSetGraphVisible(int32_t iWnd, int32_t g, bool Visible)
{
    if (TCustomGraphViewer *W = HdlViewer(iWnd); W && W->IsValidGraph(g))
        W->GraphArr[size_t(g)].bVisible = Visible;
}

void GraphViewerSetGraphComment(int32_t iWnd, int32_t g, const QString &Comment)
{
    if (TCustomGraphViewer *W = HdlViewer(iWnd); W && W->IsValidGraph(g))
        W->GraphArr[size_t(g)].stComment = Comment;
}

QString GraphViewerGetGraphName(int32_t iWnd, int32_t g) { return HdlGraph(iWnd, g) ? HdlGraph(iWnd, g)->stName : QString(); }

// The viewer works out the colour it draws with, so this can depend on more than the graph's own
// entry. The graph is checked first, and an unknown one gives 0, which is also a possible colour.
TColor GraphViewerGetGraphColor(int32_t iWnd, int32_t g)
{
    return HdlGraph(iWnd, g) ? HdlViewer(iWnd)->GetGraphDrawColor(g) : 0;
}

// With 0 for an unknown handle, a loop over the cursors simply does not run.
int32_t GraphViewerGetNumCursor(int32_t iWnd) { return HdlViewer(iWnd) ? int32_t(HdlViewer(iWnd)->CursorArr.size()) : 0; }
bool GraphViewerIsValidCursor(int32_t iWnd, int32_t c) { return HdlCursor(iWnd, c) != nullptr; }
// The fallback here is 255, not the 0 used for graph colours.
TColor GraphViewerGetCursorColor(int32_t iWnd, int32_t c) { return HdlCursor(iWnd, c) ? HdlCursor(iWnd, c)->clColor : 255; }
int32_t GraphViewerGetCursorStyle(int32_t iWnd, int32_t c) { return HdlCursor(iWnd, c) ? HdlCursor(iWnd, c)->nType : -1; }
int32_t GraphViewerGetCursorLineStyle(int32_t iWnd, int32_t c)
{
    return HdlCursor(iWnd, c) ? HdlCursor(iWnd, c)->nStyle : -1;
}
int32_t GraphViewerGetMarkerTextSize(int32_t iWnd) { return HdlGet(iWnd, &TCustomGraphViewer::nMarkerTextSize, -1); }
TColor GraphViewerGetMarkerTextColor(int32_t iWnd) { return HdlGet(iWnd, &TCustomGraphViewer::nMarkerTextColor, TColor(0)); }
// Falls back to an angle of 90, while the text size falls back to -1, which the clamped setter
// never stores.
int32_t GraphViewerGetMarkerTextAngle(int32_t iWnd) { return HdlGet(iWnd, &TCustomGraphViewer::nMarkerTextAngle, 90); }
QString GraphViewerGetMarkerTextFont(int32_t iWnd)
{
    return HdlGet(iWnd, &TCustomGraphViewer::stMarkerTextFont, QStringLiteral("Arial"));
}

// The -1 of an unknown handle turns into an empty mask when GraphViewerGoToNextMarker clamps it.
int32_t GraphViewerGetSearchMarkerType(int32_t iWnd)
{
    const TCustomGraphWnd *W = GraphViewerGetSlot(iWnd);
    return W ? W->nSearchMarkerType : -1;
}

// The fallback 0 is a valid precision as well, so the precision getters cannot be used to test a
// handle.
int32_t GraphViewerGetPrecisionAxisX(int32_t iWnd) { return HdlGet(iWnd, &TCustomGraphViewer::nPrecisionAxisX, 0); }
int32_t GraphViewerGetPrecisionAxisY(int32_t iWnd) { return HdlGet(iWnd, &TCustomGraphViewer::nPrecisionAxisY, 0); }
int32_t GraphViewerGetPrecisionCursorX(int32_t iWnd) { return HdlGet(iWnd, &TCustomGraphViewer::nPrecisionCursorX, 0); }
int32_t GraphViewerGetPrecisionCursorY(int32_t iWnd) { return HdlGet(iWnd, &TCustomGraphViewer::nPrecisionCursorY, 0); }
int32_t GraphViewerGetOverlayFontSize(int32_t iWnd) { return HdlGet(iWnd, &TCustomGraphViewer::nOverlayFontSize, 0); }
int32_t GraphViewerGetActivePalette(int32_t iWnd) { return HdlGet(iWnd, &TCustomGraphViewer::nActivePalette, -1); }
int32_t GraphViewerGetGraphColorMode(int32_t iWnd) { return HdlGet(iWnd, &TCustomGraphViewer::nGraphColorMode, -1); }
int32_t GraphViewerGetActiveGraphColorIndex(int32_t iWnd)
{
    return HdlGet(iWnd, &TCustomGraphViewer::nActiveGraphColorIndex, -1);
}
int32_t GraphViewerGetPassiveGraphColorIndex(int32_t iWnd)
{
    return HdlGet(iWnd, &TCustomGraphViewer::nPassiveGraphColorIndex, -1);
}

QString GraphViewerGetCaption(int32_t iWnd)
{
    const TCustomGraphWnd *W = GraphViewerGetSlot(iWnd);
    return W ? W->GraphForm.Caption : QString();
}

bool GraphViewerIsMarkersCtrlVisible(int32_t iWnd) { return HdlGetForm(iWnd, &TCustomGraphForm::bMarkersCtrlVis); }
bool GraphViewerIsCopyToBufferCtrlVisible(int32_t) { return false; }
bool GraphViewerIsPeaksCtrlVisible(int32_t iWnd) { return HdlGetForm(iWnd, &TCustomGraphForm::PeaksCtrlVis); }
bool GraphViewerIsStripesCtrlVisible(int32_t iWnd) { return HdlGetForm(iWnd, &TCustomGraphForm::StripesCtrlVis); }
bool GraphViewerIsOverlayCtrlVisible(int32_t iWnd) { return HdlGetForm(iWnd, &TCustomGraphForm::OverlayCtrlVis); }

namespace {
// The owner's routine R of a valid handle, copied out: it may grow the table.
template <class F> F HdlProc(int32_t iWnd, F TGraphOwnerProcs::*R)
{
    // An unknown handle and a routine that was not set both come out as an empty F, so the callers
    // below have a single test to make.
    const TGraphOwnerProcs *P = GraphViewerOwnerProcs(iWnd);
    return P ? P->*R : F();
}
} // namespace

// With GraphViewerGetActPkg and GraphViewerGetActSpc this names the shown spectrum. Each is a
// separate call to the owner, and -1 stands for no answer.
int32_t GraphViewerGetActBuff(int32_t iWnd)
{
    const auto P = HdlProc(iWnd, &TGraphOwnerProcs::GetActBuff);
    return P ? P(iWnd) : -1;
}

int32_t GraphViewerGetActPkg(int32_t iWnd)
{
    const auto P = HdlProc(iWnd, &TGraphOwnerProcs::GetActPkg);
    return P ? P(iWnd) : -1;
}

int32_t GraphViewerGetActSpc(int32_t iWnd)
{
    const auto P = HdlProc(iWnd, &TGraphOwnerProcs::GetActSpc);
    return P ? P(iWnd) : -1;
}

void GraphViewerChangeActiveMarker(int32_t iWnd)
{
    if (const auto P = HdlProc(iWnd, &TGraphOwnerProcs::ChangeActiveMarker))
        P(iWnd);
}

// Passes the count to the owner and leaves the data buffer alone.
// GraphViewerSetSmoothIterationCount is the call that also filters.
void GraphViewerFormSetSmoothIterationCount(int32_t iWnd, int32_t Count)
{
    if (const auto P = HdlProc(iWnd, &TGraphOwnerProcs::SetSmoothIterationCount))
        P(iWnd, Count);
}

// GraphViewerGetSmoothIterationCount relies on this for viewers of type 2; without an owner's
// routine the count is 0.
int32_t GraphViewerFormGetSmoothIterationCount(int32_t iWnd)
{
    const auto P = HdlProc(iWnd, &TGraphOwnerProcs::GetSmoothIterationCount);
    return P ? P(iWnd) : 0;
}

void GraphViewerSetOverlaySpcVisible(int32_t iWnd, bool Visible)
{
    if (const auto P = HdlProc(iWnd, &TGraphOwnerProcs::SetOverlaySpcVisible))
        P(iWnd, Visible);
}

bool GraphViewerGetOverlaySpcVisible(int32_t iWnd)
{
    const auto P = HdlProc(iWnd, &TGraphOwnerProcs::GetOverlaySpcVisible);
    // The test of P comes first so that an empty routine is not called; without one the overlay
    // counts as hidden.
    return P && P(iWnd);
}
