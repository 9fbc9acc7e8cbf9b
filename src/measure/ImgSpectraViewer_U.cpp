/*
 * Links a graph viewer window to an image buffer and keeps the graph's cursors in step with the
 * measuring tool whose curve is the active graph. The link is held twice, in the buffer's nSpcWnd
 * and in the viewer's custom parameters, and ActiveBinding follows it from handle to buffer,
 * active graph, binding and tool. SpcImgCursorsFromTool carries the tool into the cursors and
 * MoveCursor carries a cursor back into the tool, with g_cursorsFromTool keeping the first from
 * setting off the second. ImgSpectraViewerInit comes before any viewer is made, since it fills the
 * configuration they are set up from.
 */
#include "measure/ImgSpectraViewer_U.h"

#include "core/Events_H.h"
#include "graphs/BuffSpectraViewer_U.h"
#include "graphs/SpcDataBuffer_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "measure/MeasureKinds_U.h"
#include "measure/SpcImg_U.h"
#include "services/EventProc_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/WndFunc_L.h"
#include "tools/ImgTool_L.h"

#include <algorithm>
#include <cmath>

TGraphViewerConfig SpcImgViewerConfig;

namespace {

// While the cursors follow the tool, their moves are not the user's.
bool g_cursorsFromTool = false;

PImgBuffer BufferNamed(const char *Name)
{
    for (PImgBuffer B : ImgBuffAll)
        if (B && B->NameBuff.compare(QLatin1String(Name), Qt::CaseInsensitive) == 0)
            return B;
    return nullptr;
}

// The binding of the active graph with its tool; false when either is gone.
bool ActiveBinding(int32_t h, PImgBuffer &B, TSpcBuffHdr &Bd, int32_t &Tool)
{
    B = SpcImgViewerBuffer(h);
    if (!B || B->SpcBuff < 0)
        return false;
    // The graph number doubles as the binding index, which holds because RebuildGraphs puts
    // spectra 0 to n-1 in that order.
    const int32_t g = GraphViewerGetActiveGraph(h);
    if (!SpcImgBindingValid(B, g))
        return false;
    Bd = B->SpcArrayBuffHdr[size_t(g)];
    // The binding keeps the tool's UID, so its present index is looked up on each call; -1 stands
    // for an invalid image index as well as for a tool that is not found.
    Tool = ImgIndexValid(B, Bd.iImg) ? ImgToolFindByUID(B, Bd.iImg, Bd.ToolsUID) : -1;
    return Tool >= 0;
}

void RebuildGraphs(int32_t h)
{
    const PImgBuffer B = SpcImgViewerBuffer(h);
    if (!B)
        return;
    GraphViewerClear(h);
    // The graphs are the tool curves: a spectrum is one while a binding ties
    // it to a tool (the buffer's first spectrum is there before any is).
    const int32_t n = std::min(SpcDataBuffGetSpcCount(B->SpcBuff, 0), SpcImgBindingCount(B));
    for (int32_t i = 0; i < n; ++i)
        SpcBuffViewerPutSpcTo(h, B->SpcBuff, 0, i, true);
}

void UpdateGraphsView(int32_t h, bool FitX, bool FitY, bool Third)
{
    // The cursors are moved first so that the refresh below already works with their new
    // positions.
    SpcImgCursorsFromTool(h);
    SpcBuffViewerUpdateView(h, FitX, FitY, Third);
}

// A graph cursor was moved by the user: the tool follows and the image
// redraws its tools now.
void MoveCursor(int32_t h)
{
    if (g_cursorsFromTool)
        return;
    PImgBuffer B = SpcImgViewerBuffer(h);
    // When no tool took the cursor's position, nothing on the image has changed and the redraw is
    // skipped.
    if (!B || !SpcImgToolFromCursors(h))
        return;
    const int32_t A = ImgBuffGetActive(B);
    EvtSendWnd(B, EvtWndRedrawOverlay, A);
    if (ToolSyncEnabled)
        ImgToolUpdate(B, A);
}

void NotifyTool(int32_t h)
{
    if (PImgBuffer B = SpcImgViewerBuffer(h))
        ImgToolNotifyActiveChanged(B, ImgBuffGetActive(B), false);
}

// The image whose overlay the graph goes to: the current buffer's active one.
bool OverlayImage(PImgBuffer &B, int32_t &I)
{
    B = ActImgBuff;
    I = B ? ImgBuffGetActive(B) : -1;
    return B && ImgIndexValid(B, I);
}

// The callbacks capture nothing: each works from the handle it is passed and looks the buffer up
// again, so one that fires after the buffer is gone gets nullptr instead of a stale pointer.
void InstallCallbacks(int32_t h)
{
    TGraphOwnerProcs *P = GraphViewerOwnerProcs(h);
    if (!P)
        return;
    P->GetActBuff = [](int32_t W) {
        const PImgBuffer B = SpcImgViewerBuffer(W);
        return B ? B->SpcBuff : -1;
    };
    // Package 0 matches RebuildGraphs, which counts and puts the spectra of that package alone.
    P->GetActPkg = [](int32_t) { return 0; };
    P->GetActSpc = [](int32_t W) { return GraphViewerIsValid(W) ? GraphViewerGetActiveGraph(W) : -1; };
    P->UpdateGraphs = RebuildGraphs;
    P->UpdateGraphsView = UpdateGraphsView;
    P->ActivateForm = [](int32_t W) { BandStatUpdate(W); };
    P->SetSmoothIterationCount = [](int32_t W, int32_t) { GraphViewerUpdateGraphsView(W, false, false, false); };
    P->SetOverlaySpcVisible = [](int32_t, bool) {
        PImgBuffer B = nullptr;
        int32_t I = -1;
        if (!OverlayImage(B, I))
            return;
        // The new state comes from the image, not from the bool passed in: an overlay of type 0
        // flips its visibility, while one of another type is replaced by a visible type 0.
        ImgWndSetOverlay(B, I, false, ImgGetOverlayType(B, I) == 0 ? !ImgIsOverlayVisible(B, I) : true, 0);
    };
    P->GetOverlaySpcVisible = [](int32_t) {
        PImgBuffer B = nullptr;
        int32_t I = -1;
        return OverlayImage(B, I) && ImgGetOverlayType(B, I) == 0 && ImgIsOverlayVisible(B, I);
    };
    GraphViewerSetProcActivateStripe(h, [](int32_t W) { BandStatUpdate(W); });
    GraphViewerSetProcMoveCursor(h, MoveCursor);
    GraphViewerSetProcOnMouseDown(h, [](int32_t W) {
        if (GraphViewerGetMousePlace(W) == GvPlacePlot)
            NotifyTool(W);
    });
    GraphViewerSetProcOnMouseMove(h, [](int32_t W) {
        const int32_t Mode = GraphViewerGetMouseMode(W);
        if (GraphViewerGetMousePlace(W) == GvPlacePlot && Mode >= 0 && Mode <= 5) {
            NotifyTool(W);
            BandStatUpdate(W);
        }
    });
    GraphViewerSetProcOnKeyDown(h, [](int32_t W, uint16_t Key, uint32_t) {
        if (GraphViewerGetMousePlace(W) == GvPlacePlot && (Key == 37 || Key == 39))
            NotifyTool(W);
    });
}

QWidget *CreateFor(PImgBuffer B)
{
    if (!B)
        return nullptr;
    SpcImgCreateViewer(B);
    // nSpcWnd is read only after the call above, which sets it when the buffer had no window yet;
    // an existing window is returned unchanged.
    return GraphViewerGetForm(B->nSpcWnd);
}

// The handles of a two-ended profile's tool that carry the graph's first
// and second cursor.
struct TProfileHandles {
    int32_t First = -1, Second = -1;
};
// A type without a row gets the default TProfileHandles, so First < 0 is the test for a tool that
// has no two-ended profile.
const TMeasureKindRow<TProfileHandles> ProfileHandlesByKind[] = {{ttLine, {2, 6}}, {ttLineStripe, {3, 7}}};

} // namespace

void ImgSpectraViewerInit()
{
    GraphViewerConfigDefault(SpcImgViewerConfig);
    // The creators find their buffer when they are called, not here, so the buffers need not exist
    // yet; a missing one yields a null widget.
    WndRegisterCreator([] { return CreateFor(ActImgBuff); }, QString::fromLatin1(SpcImgGuidBuffer1));
    WndRegisterCreator([] { return CreateFor(BufferNamed("FFT")); }, QString::fromLatin1(SpcImgGuidFFT));
    WndRegisterCreator([] { return CreateFor(BufferNamed("SEARCH")); }, QString::fromLatin1(SpcImgGuidSearch));
    WndRegisterCreator([] { return CreateFor(BufferNamed("ROI")); }, QString::fromLatin1(SpcImgGuidROI));
}

void ImgSpectraViewerDone() { GraphViewerConfigDefault(SpcImgViewerConfig); }

QString SpcImgViewerGUID(PImgBuffer B)
{
    if (!B)
        return QString();
    if (ImgBuffIsFFT(B))
        return QString::fromLatin1(SpcImgGuidFFT);
    const struct {
        const char *Name, *Guid;
    } Names[] = {{"BUFFER1", SpcImgGuidBuffer1}, {"SEARCH", SpcImgGuidSearch}, {"ROI", SpcImgGuidROI}};
    for (const auto &N : Names)
        if (B->NameBuff.compare(QLatin1String(N.Name), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(N.Guid);
    return QString();
}

int32_t SpcImgViewerSetup(int32_t ViewerType, const QString &Caption)
{
    TSpcViewerKind Kind;
    Kind.nViewerType = ViewerType;
    Kind.bGraphList = true;
    Kind.bMarkersCtrl = false;
    Kind.bCopyToBuffer = true;
    Kind.bOverlay = true;
    Kind.bSmoothing = false;
    Kind.bView3D = false;
    Kind.nCursors = 2;
    const int32_t h = GraphViewerMakeOfKind(Kind, Caption, SpcImgViewerConfig);
    InstallCallbacks(h);
    // The viewer has already been made with the settings as they stood; they are applied again
    // only when configuration 1 could be fetched.
    if (GraphViewerConfigGet(1, SpcImgViewerConfig))
        GraphViewerApplyConfig(h, SpcImgViewerConfig);
    return h;
}

void SpcImgCreateViewer(PImgBuffer B)
{
    if (!B || GraphViewerHasForm(B->nSpcWnd))
        return;
    const int32_t h = SpcImgViewerSetup(0, LngTranslate(QStringLiteral("<$Graph TOOLS$>")));
    // Both halves of the link are set before the window is placed and restored, because
    // SpcImgViewerBuffer rejects a handle whose buffer does not point back at it.
    B->nSpcWnd = h;
    GraphViewerSetCustomParams(h, B);
    QWidget *Form = GraphViewerGetForm(h);
    // The default position goes first; set after WndRestoreForm, it would overwrite whatever that
    // call restores.
    WndPlaceNewForm(Form, QPoint(ImgWndDefaultLeft, ImgWndDefaultTop));
    if (const QString Guid = SpcImgViewerGUID(B); !Guid.isEmpty())
        WndRegisterForm(Form, Guid);
    WndRestoreForm(Form);
    LngTranslateControl(Form);
}

void SpcImgInitViewer(PImgBuffer B)
{
    if (!B)
        return;
    SpcImgCreateViewer(B);
    SpcBuffViewerShowForm(B->nSpcWnd);
}

bool SpcImgViewerVisible(int32_t Handle) { return GraphViewerIsFormVisible(Handle); }

PImgBuffer SpcImgViewerBuffer(int32_t Handle)
{
    auto *P = static_cast<tImgBuff *>(GraphViewerGetCustomParams(Handle));
    // The buffer may have been destroyed since.
    return P && std::find(ImgBuffAll.begin(), ImgBuffAll.end(), P) != ImgBuffAll.end() && P->nSpcWnd == Handle
               ? P
               : nullptr;
}

void SpcImgCursorsFromTool(int32_t h)
{
    PImgBuffer B = nullptr;
    TSpcBuffHdr Bd;
    int32_t T = -1;
    if (!ActiveBinding(h, B, Bd, T))
        return;
    const int32_t I = Bd.iImg;
    const int32_t Type = ImgToolGetType(B, I, T);
    const int32_t Hit = ImgToolGetHitplace(B, I, T);
    // Nothing between here and the reset may return early, or MoveCursor would go on ignoring the
    // user's moves.
    g_cursorsFromTool = true;
    if (MeasureKindIn(MeasureAxisProfileKinds, Type)) {
        int32_t X = 0, Y = 0;
        ImgToolGetCursorPos(B, I, T, X, Y);
        // The image coordinate serves directly as point index: a tool at (40, 25) puts the cursor
        // at 25 when its flags are 2, otherwise at 40.
        GraphViewerSetCursorPosByIndex(h, 0, ImgToolGetFlags(B, I, T) == 2 ? Y : X);
        GraphViewerSetActiveCursor(h, 0);
    } else if (const TProfileHandles Handles = MeasureByKind(ProfileHandlesByKind, Type); Handles.First >= 0) {
        // Only a hit on one of the two handles changes the active cursor; for a ttLine that is 2
        // for cursor 0 and 6 for cursor 1. The positions are set in either case.
        if (Hit == Handles.First)
            GraphViewerSetActiveCursor(h, 0);
        else if (Hit == Handles.Second)
            GraphViewerSetActiveCursor(h, 1);
        int32_t S1 = 0, S2 = 0;
        ImgToolProfileCursors(B, I, T, S1, S2);
        GraphViewerSetCursorPosByIndex(h, 0, S1);
        GraphViewerSetCursorPosByIndex(h, 1, S2);
    }
    g_cursorsFromTool = false;
}

bool SpcImgToolFromCursors(int32_t h)
{
    PImgBuffer B = nullptr;
    TSpcBuffHdr Bd;
    int32_t T = -1;
    if (!ActiveBinding(h, B, Bd, T))
        return false;
    const int32_t I = Bd.iImg;
    const int32_t Type = ImgToolGetType(B, I, T);
    const int32_t n = GraphViewerGetGraphPointCount(h, GraphViewerGetActiveGraph(h));
    const int32_t C0 = GraphViewerGetCursorPosIndex(h, 0), C1 = GraphViewerGetCursorPosIndex(h, 1);
    if (MeasureKindIn(MeasureAxisProfileKinds, Type)) {
        TDoublePoint P;
        // The point is read first so that the coordinate the graph does not show is written back
        // unchanged.
        if (C0 < 0 || !ImgToolGetDblPoint(B, I, T, 0, P))
            return false;
        if (ImgToolGetFlags(B, I, T) == 2)
            P.Y = C0;
        else
            P.X = C0;
        return ImgToolSetDblPoint(B, I, T, 0, P.X, P.Y);
    }
    const TProfileHandles Handles = MeasureByKind(ProfileHandlesByKind, Type);
    if (Handles.First < 0)
        return false;
    const TPoint P0 = ImgToolGetPoint(B, I, T, 0), P1 = ImgToolGetPoint(B, I, T, 1);
    const double d = std::hypot(double(P1.X) - P0.X, double(P1.Y) - P0.Y);
    // A graph of one point has no step to scale by.
    if (!(d > 1) || n < 2)
        return false;
    const bool Second = GraphViewerGetActiveCursor(h) == 1;
    // Only the active cursor's end is written; the other end keeps its parameter.
    const int32_t C = Second ? C1 : C0;
    if (C < 0)
        return false;
    // Turns a point index into a distance along the line: with d = 100, n = 201 and C = 50 the
    // step is 0.5 and the parameter becomes 25. The last index, 200, gives the full length.
    ImgToolSetParam(B, I, T, Second ? 2 : 1, d / (n - 1) * C);
    // SpcImgCursorsFromTool picks the active cursor by this handle, so the cursor being dragged
    // stays the active one when the tool is read back.
    ImgToolSetHitplace(B, I, T, Second ? Handles.Second : Handles.First);
    return true;
}
