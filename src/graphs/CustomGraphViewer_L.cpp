/*
 * Keeps the table of graph viewers, where a viewer's index is its handle, together with the stored
 * configurations and the fixed colour palette. GraphViewerAlloc hands out a slot,
 * GraphViewerAttachForm ties a window to it and GraphViewerClose frees it for reuse. Functions
 * that take a handle look it up first, and an invalid one gives a neutral result or no action.
 * Input reaches a viewer through the Route functions, which run its own handler and the owner's
 * callback in a fixed order and look the handle up again after the callback. GraphViewerInit
 * empties the table before use and GraphViewerDone drops everything.
 */
#include "graphs/CustomGraphViewer_L.h"

#include "services/LanguageTranslator_L.h"
#include "services/Msg_L.h"

#include <array>

#include <QtCore/QVariant>

namespace {

// Entries are never removed one by one, so a handle keeps its index while it is open. Adding an
// entry may move the whole vector, so a pointer into it must not be kept across GraphViewerAlloc.
std::vector<TCustomGraphWnd> g_wnds;
bool g_started = false;

TCustomGraphWnd *Slot(int32_t iWnd) { return GraphViewerIsValid(iWnd) ? &g_wnds[size_t(iWnd)] : nullptr; }

// Restores the defaults of the window part except Form, which the callers set themselves.
void ResetForm(TCustomGraphForm &F)
{
    F.Caption.clear();
    F.bMarkersCtrlVis = true;
    F.bCopyToBufferCtrlVis = true;
    F.PeaksCtrlVis = true;
    F.StripesCtrlVis = true;
    F.OverlayCtrlVis = true;
}

} // namespace

// A closed handle is invalid until it is handed out again: its chart is gone.
bool GraphViewerIsValid(int32_t iWnd) { return iWnd >= 0 && iWnd < GraphViewerCount() && g_wnds[size_t(iWnd)].bUsed; }

TCustomGraphWnd *GraphViewerGetSlot(int32_t iWnd) { return Slot(iWnd); }

int32_t GraphViewerCount() { return static_cast<int32_t>(g_wnds.size()); }

// Reuses the lowest free slot before the table grows: with handles 0, 1 and 2 open and 1 closed,
// the next call returns 1 again. A handle kept after closing may thus come to mean another viewer.
int32_t GraphViewerAlloc()
{
    for (size_t i = 0; i < g_wnds.size(); ++i)
        if (!g_wnds[i].bUsed) {
            g_wnds[i].bUsed = true;
            g_wnds[i].Viewer.iHandle = int32_t(i);
            return static_cast<int32_t>(i);
        }
    g_wnds.emplace_back();
    g_wnds.back().bUsed = true;
    g_wnds.back().Viewer.iHandle = GraphViewerCount() - 1;
    return GraphViewerCount() - 1;
}

// Clears the slot for its next user. It must be marked unused last, because GraphViewerDetachForm
// ignores a handle that is no longer valid. The window itself is not deleted, only forgotten.
void GraphViewerClose(int32_t iWnd)
{
    if (TCustomGraphWnd *W = Slot(iWnd)) {
        GraphViewerDetachForm(iWnd);
        W->Viewer.SetDefaultViewerParameters();
        W->Viewer.View = nullptr;
        W->nSearchMarkerType = -1;
        W->pBuff = nullptr;
        W->Procs = {};
        W->bUsed = false;
    }
}

// Resets the caption and the control switches first, so these have to be set after the window is
// attached. The table holds a plain pointer and does not own the window.
void GraphViewerAttachForm(int32_t iWnd, QObject *Form)
{
    TCustomGraphWnd *W = Slot(iWnd);
    if (!W)
        return;
    ResetForm(W->GraphForm);
    W->GraphForm.Form = Form;
    // The window finds its viewer through this tag.
    if (Form)
        Form->setProperty("Tag", iWnd);
}

void GraphViewerDetachForm(int32_t iWnd)
{
    if (TCustomGraphWnd *W = Slot(iWnd)) {
        W->GraphForm.Form = nullptr;
        ResetForm(W->GraphForm);
    }
}

bool GraphViewerHasForm(int32_t iWnd)
{
    const TCustomGraphWnd *W = Slot(iWnd);
    return W && W->GraphForm.Form;
}

// Visibility is read as a Qt property because the window is held as a QObject, which has no
// isVisible of its own. A viewer without a window counts as not visible.
bool GraphViewerIsFormVisible(int32_t iWnd)
{
    const TCustomGraphWnd *W = Slot(iWnd);
    return W && W->GraphForm.Form && W->GraphForm.Form->property("visible").toBool();
}

// Cursors below the new count keep their state, and added ones start with their defaults. A
// negative count is ignored.
void GraphViewerSetCursorCount(int32_t iWnd, int32_t Count)
{
    if (TCustomGraphWnd *W = Slot(iWnd); W && Count >= 0)
        W->Viewer.CursorArr.resize(size_t(Count));
}

void GraphViewerSetCursorVisible(int32_t iWnd, int32_t iCursor, bool Visible)
{
    TCustomGraphWnd *W = Slot(iWnd);
    if (W && W->Viewer.IsValidCursor(iCursor))
        W->Viewer.CursorArr[size_t(iCursor)].bVisible = Visible;
}

bool GraphViewerIsCursorVisible(int32_t iWnd, int32_t iCursor)
{
    const TCustomGraphWnd *W = Slot(iWnd);
    return W && W->Viewer.IsValidCursor(iCursor) && W->Viewer.CursorArr[size_t(iCursor)].bVisible;
}

bool SpcWndIsCursorVisible(int32_t Viewer, int32_t CursorIndex)
{
    return GraphViewerIsCursorVisible(Viewer, CursorIndex);
}

namespace {
std::array<TGraphViewerConfig, GraphViewerConfigCount> g_graphConfigs;

TCustomGraphViewer *V(int32_t iWnd) { return GraphViewerIsValid(iWnd) ? &g_wnds[size_t(iWnd)].Viewer : nullptr; }

// Kinds 3..6: the kinds each one blocks while it shows, and its name.
struct TExclusion {
    std::array<int32_t, 3> Blocks;
    const char *Name;
};
constexpr TExclusion kExclusions[4] = {{{4, 6, -1}, "<$EFTEM$>"},
                                       {{3, 5, 6}, "<$Colouring$>"},
                                       {{4, 6, -1}, "<$Brightness & Contrast$>"},
                                       {{3, 4, 5}, "<$Analyze Particles$>"}};

// Collects the X values of a graph, or its Y values when Y is set. The list is emptied first, so
// an invalid handle or graph gives an empty result and not the caller's old data.
void XValues(std::vector<double> &Values, int32_t iWnd, int32_t Graph, bool Y)
{
    Values.clear();
    const TCustomGraphViewer *W = V(iWnd);
    if (!W || !W->IsValidGraph(Graph))
        return;
    for (const TViewerPoint &P : W->GraphArr[size_t(Graph)].Points)
        Values.push_back(Y ? P.dY : P.dX);
}

// Stripe s of a valid handle, or nullptr.
TViewerStripe *Stripe(int32_t iWnd, int32_t s)
{
    TCustomGraphViewer *W = V(iWnd);
    return W && W->IsValidStripe(s) ? &W->arrStripes[size_t(s)] : nullptr;
}
} // namespace

TCustomGraphViewer *GraphViewerGet(int32_t iWnd) { return V(iWnd); }

namespace {
// Sets one member through a member pointer if the handle is open. T is deduced from the field and
// from the value, so the two types have to be the same.
template <class T>
void SetField(int32_t iWnd, T TCustomGraphViewer::*Field, T Value)
{
    if (TCustomGraphViewer *W = V(iWnd))
        W->*Field = std::move(Value);
}
} // namespace

void GraphViewerSetViewerType(int32_t iWnd, int32_t Type) { SetField(iWnd, &TCustomGraphViewer::nViewerType, Type); }

int32_t GraphViewerGetViewerType(int32_t iWnd)
{
    const TCustomGraphViewer *W = V(iWnd);
    return W ? W->nViewerType : -1;
}

// The caption is held twice, for the window and for the viewer, and both are set here so that they
// agree.
void GraphViewerSetCaption(int32_t iWnd, const QString &Caption)
{
    if (TCustomGraphWnd *W = Slot(iWnd)) {
        W->GraphForm.Caption = Caption;
        W->Viewer.stCaption = Caption;
    }
}

void GraphViewerWarnOpenTwice(int32_t Type)
{
    if (Type < 3 || Type > 6)
        return;
    MsgInformation({LngTranslateFmt(QStringLiteral("<$Please, close window \"%s\" and try again.$>"),
                                    {LngTranslate(QString::fromLatin1(kExclusions[Type - 3].Name))})});
}

// Tells whether a viewer of this kind may be opened beside those now visible. The loop does not
// stop at the first conflict, so the user gets one message for each blocking window. For Type 5
// with a visible viewer of kind 4, the list {3, 5, 6} contains 5 and the result is false.
bool GraphViewerCheckSingleWnd(int32_t Type)
{
    bool Result = true;
    for (int32_t i = 0; i < GraphViewerCount(); ++i) {
        if (!GraphViewerIsFormVisible(i))
            continue;
        const int32_t k = GraphViewerGetViewerType(i);
        if (k < 3 || k > 6)
            continue;
        const auto &B = kExclusions[k - 3].Blocks;
        if (std::find(B.begin(), B.end(), Type) != B.end()) {
            GraphViewerWarnOpenTwice(k);
            Result = false;
        }
    }
    return Result;
}

// Works on a copy, because the other overload rewrites the units and moves the data out of its
// argument.
bool GraphViewerPutSpc(int32_t iWnd, const TSpcToGraphPrm &Prm) { return GraphViewerPutSpc(iWnd, TSpcToGraphPrm(Prm)); }

// Mode 1 removes the present graphs first, mode 2 tries to replace a graph, and other modes add
// one. When nothing can be replaced in mode 2, the spectrum is added like any other. The result is
// false for an invalid handle or when the viewer refuses the graph.
bool GraphViewerPutSpc(int32_t iWnd, TSpcToGraphPrm &&Prm)
{
    TCustomGraphViewer *W = V(iWnd);
    if (!W)
        return false;
    GraphViewerNormalizeUnits(Prm.stUnitX, Prm.stUnitY);
    if (Prm.nAddMode == 1)
        W->ClearGraphs();
    // A replacement keeps the ranges, stairs and view: the caller refreshes.
    else if (Prm.nAddMode == 2 && W->ReplaceGraphToViewer(Prm))
        return true;
    // The switches are copied now because Prm is moved away in the next step and must not be read
    // after it.
    const bool FitX = Prm.bFitXByGraph, FitY = Prm.bFitYByGraph, Repaint = Prm.bRepaint, Stairs = Prm.bStyleStairs;
    if (!W->AddGraphToViewer(std::move(Prm)))
        return false;
    GraphViewerFitToAllGraphs(iWnd, W->nActGraph, FitX, FitY);
    GraphViewerSetStairs(iWnd, Stairs);
    // The cursors stay where they are: putting them again would move the
    // owner's tools while they are dragged.
    if (Repaint) {
        W->RepaintView();
        GraphViewerFitDepth(iWnd);
    }
    return true;
}

// Graph serves only as a check that the viewer has such a graph; the limits always span all
// graphs. The full range is renewed in any case, the visible one just for the axes asked for, so a
// zoomed axis stays zoomed when its switch is false.
void GraphViewerFitToAllGraphs(int32_t iWnd, int32_t Graph, bool FitX, bool FitY)
{
    TCustomGraphViewer *W = V(iWnd);
    if (!W || !W->IsValidGraph(Graph))
        return;
    W->dMinX = W->GetAllGraphsMinX();
    W->dMaxX = W->GetAllGraphsMaxX();
    if (FitX) {
        W->dVisMinX = W->dMinX;
        W->dVisMaxX = W->dMaxX;
    }
    W->dMinY = W->GetAllGraphsMinY();
    W->dMaxY = W->GetAllGraphsMaxY();
    if (FitY) {
        W->dVisMinY = W->dMinY;
        W->dVisMaxY = W->dMaxY;
    }
}

// Changes every graph of the four listed styles, not only the one added last. Through
// GraphViewerPutSpc a new spectrum therefore decides the stairs of those already shown.
void GraphViewerSetStairs(int32_t iWnd, bool Stairs)
{
    if (TCustomGraphViewer *W = V(iWnd))
        for (TViewerGraph &G : W->GraphArr)
            if (G.nStyle == GvStyleLine || G.nStyle == GvStyleFastLine || G.nStyle == GvStyleArea ||
                G.nStyle == GvStylePoint)
                G.bStairs = Stairs;
}

// Compares with the translated names, ignoring case, and writes one translated spelling. Pixel
// names on the Y axis become counts. The empty mark "<$$>" becomes an empty string, and an unknown
// unit stays as it is.
void GraphViewerNormalizeUnits(QString &UnitX, QString &UnitY)
{
    const auto Is = [](const QString &Unit, std::initializer_list<const char *> Names) {
        for (const char *N : Names)
            if (Unit.compare(LngTranslate(QString::fromLatin1(N)), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    const auto Empty = [](const QString &Unit) { return Unit.isEmpty() || Unit == QLatin1String("<$$>"); };
    if (Is(UnitX, {"<$pxl$>", "<$pixel$>", "<$pixels$>"}))
        UnitX = LngTranslate(QStringLiteral("<$Pixels$>"));
    else if (Empty(UnitX))
        UnitX.clear();
    if (Is(UnitY, {"<$Counts$>", "<$pixel$>", "<$pixels$>"}))
        UnitY = LngTranslate(QStringLiteral("<$Counts$>"));
    else if (Empty(UnitY))
        UnitY.clear();
}

void GraphViewerClear(int32_t iWnd)
{
    if (TCustomGraphViewer *W = V(iWnd)) {
        W->ClearGraphs();
        W->RepaintView();
    }
}

int32_t GraphViewerGetNumGraph(int32_t iWnd)
{
    const TCustomGraphViewer *W = V(iWnd);
    return W ? int32_t(W->GraphArr.size()) : 0;
}

void GraphViewerGetGraphXValues(std::vector<double> &Values, int32_t iWnd, int32_t Graph)
{
    XValues(Values, iWnd, Graph, false);
}

void GraphViewerGetGraphYValues(std::vector<double> &Values, int32_t iWnd, int32_t Graph)
{
    XValues(Values, iWnd, Graph, true);
}

// Replaces the graph's whole list of break points; an empty list removes them.
void GraphViewerSetBreakPointValues(int32_t iWnd, int32_t Graph, const std::vector<double> &Values)
{
    if (TCustomGraphViewer *W = V(iWnd); W && W->IsValidGraph(Graph))
        W->GraphArr[size_t(Graph)].BreakPoints = Values;
}

QString GraphViewerGetUnitX(int32_t iWnd) { return V(iWnd) ? V(iWnd)->stUnitX : QString(); }
QString GraphViewerGetUnitY(int32_t iWnd) { return V(iWnd) ? V(iWnd)->stUnitY : QString(); }

void GraphViewerSetUnitX(int32_t iWnd, const QString &Unit) { SetField(iWnd, &TCustomGraphViewer::stUnitX, Unit); }

void GraphViewerSetUnitY(int32_t iWnd, const QString &Unit) { SetField(iWnd, &TCustomGraphViewer::stUnitY, Unit); }

int32_t GraphViewerGetMouseMode(int32_t iWnd) { return V(iWnd) ? V(iWnd)->nMouseMode : -1; }

int32_t GraphViewerGetNumStripes(int32_t iWnd) { return V(iWnd) ? int32_t(V(iWnd)->arrStripes.size()) : 0; }

void GraphViewerAddStripe(int32_t iWnd, double Min, double Max, const QString &Caption, const tArrPal &Table,
                          int32_t Orientation)
{
    if (TCustomGraphViewer *W = V(iWnd))
        W->AddStripe(Min, Max, Caption, Table, Orientation);
}

// The result 0 also stands for a stripe that does not exist, so a caller that must tell the two
// apart checks GraphViewerGetNumStripes first.
double GraphViewerGetStripeMin(int32_t iWnd, int32_t s) { return Stripe(iWnd, s) ? Stripe(iWnd, s)->dMin : 0; }
double GraphViewerGetStripeMax(int32_t iWnd, int32_t s) { return Stripe(iWnd, s) ? Stripe(iWnd, s)->dMax : 0; }

// Goes through the viewer's own method and does not write dMin directly. A valid stripe implies an
// open handle, so V cannot be null here.
void GraphViewerSetStripeMin(int32_t iWnd, int32_t s, double Value)
{
    if (Stripe(iWnd, s))
        V(iWnd)->SetStripeMin(s, Value);
}

void GraphViewerSetStripeMax(int32_t iWnd, int32_t s, double Value)
{
    if (Stripe(iWnd, s))
        V(iWnd)->SetStripeMax(s, Value);
}

// An invalid handle gives 0, which may also be a real limit of the axis.
double GraphViewerGetVisibleMinX(int32_t iWnd) { return V(iWnd) ? V(iWnd)->dVisMinX : 0; }
double GraphViewerGetVisibleMaxX(int32_t iWnd) { return V(iWnd) ? V(iWnd)->dVisMaxX : 0; }

// Only stores the limit; nothing is redrawn until the caller updates or repaints the viewer.
void GraphViewerSetVisibleMinX(int32_t iWnd, double Value) { SetField(iWnd, &TCustomGraphViewer::dVisMinX, Value); }

void GraphViewerSetVisibleMaxX(int32_t iWnd, double Value) { SetField(iWnd, &TCustomGraphViewer::dVisMaxX, Value); }

void GraphViewerUpdate(int32_t iWnd, bool UpdateCursor)
{
    if (TCustomGraphViewer *W = V(iWnd)) {
        W->UpdateViewer(UpdateCursor);
        GraphViewerFitDepth(iWnd);
    }
}

void GraphViewerRepaint(int32_t iWnd)
{
    if (TCustomGraphViewer *W = V(iWnd))
        W->RepaintView();
}

void GraphViewerSetProcOnMouseDown(int32_t iWnd, TProcMouseEvent Proc) { SetField(iWnd, &TCustomGraphViewer::pProcOnMouseDownExt, std::move(Proc)); }

void GraphViewerSetProcOnMouseMove(int32_t iWnd, TProcMouseEvent Proc) { SetField(iWnd, &TCustomGraphViewer::pProcOnMouseMoveExt, std::move(Proc)); }

void GraphViewerSetProcOnMouseUp(int32_t iWnd, TProcMouseEvent Proc) { SetField(iWnd, &TCustomGraphViewer::pProcOnMouseUpExt, std::move(Proc)); }

void GraphViewerSetProcOnMouseEnter(int32_t iWnd, TProcMouseEvent Proc) { SetField(iWnd, &TCustomGraphViewer::pProcOnMouseEnter, std::move(Proc)); }

void GraphViewerSetProcOnMouseLeave(int32_t iWnd, TProcMouseEvent Proc) { SetField(iWnd, &TCustomGraphViewer::pProcOnMouseLeave, std::move(Proc)); }

// A callback may grow the table, so the viewer is looked up again after it.
namespace {
// Runs an owner's callback if one is set.
void Call(int32_t iWnd, TProcMouseEvent TCustomGraphViewer::*Proc)
{
    if (TCustomGraphViewer *W = V(iWnd); W && W->*Proc) {
        // Called through a copy, because the callback may replace itself or make the table grow,
        // which would destroy the stored function while it runs.
        const TProcMouseEvent P = W->*Proc;
        P(iWnd);
    }
}
void Repaint(int32_t iWnd)
{
    if (const TCustomGraphViewer *W = V(iWnd))
        W->RepaintView();
}
} // namespace

// The place under the mouse is worked out before OnMouseDown, and the owner's callback comes after
// it, so the callback sees the state the press has led to. Each step looks the viewer up again.
void GraphViewerRouteMouseDown(int32_t iWnd, const QPointF &P, uint32_t Shift)
{
    if (!V(iWnd))
        return;
    V(iWnd)->DefineMousePlace(P);
    V(iWnd)->OnMouseDown(P, Shift);
    Call(iWnd, &TCustomGraphViewer::pProcOnMouseDownExt);
    Repaint(iWnd);
}

void GraphViewerRouteMouseMove(int32_t iWnd, const QPointF &P)
{
    if (!V(iWnd))
        return;
    V(iWnd)->OnMouseMove(P);
    Call(iWnd, &TCustomGraphViewer::pProcOnMouseMoveExt);
    // Moving the mouse redraws the view only while nMouseState is 1; other moves still reach the
    // viewer and the callback.
    if (const TCustomGraphViewer *W = V(iWnd); W && W->nMouseState == 1)
        Repaint(iWnd);
}

// Here the owner's callback runs before OnMouseUp, the reverse of the press, so it still sees the
// state the viewer had during the drag. The check after it covers a callback that closes the
// viewer.
void GraphViewerRouteMouseUp(int32_t iWnd)
{
    Call(iWnd, &TCustomGraphViewer::pProcOnMouseUpExt);
    if (!V(iWnd))
        return;
    V(iWnd)->OnMouseUp();
    Repaint(iWnd);
}

void GraphViewerRouteMouseEnter(int32_t iWnd) { Call(iWnd, &TCustomGraphViewer::pProcOnMouseEnter); }

void GraphViewerRouteMouseLeave(int32_t iWnd) { Call(iWnd, &TCustomGraphViewer::pProcOnMouseLeave); }

// Does nothing without a valid active graph. The mouse position is turned into an X value first,
// which OnMouseWheel takes along with the direction.
void GraphViewerRouteWheel(int32_t iWnd, const QPointF &P, bool Up)
{
    if (TCustomGraphViewer *W = V(iWnd); W && W->IsValidGraph(W->nActGraph)) {
        W->DefineMousePlace(P);
        W->OnMouseWheel(W->ValueX(P.x()), Up);
        W->RepaintView();
    }
}

// No position is passed in, so the mode comes from nMousePos as the last mouse event left it. The
// mode is put back to none after the callback, which can therefore still read it.
void GraphViewerRouteDblClick(int32_t iWnd)
{
    TCustomGraphViewer *W = V(iWnd);
    if (!W)
        return;
    W->nMouseMode = W->DefineMouseMode(W->nMousePos, -1);
    W->OnMouseDblClick();
    Call(iWnd, &TCustomGraphViewer::pProcOnMouseDblClickExt);
    if (TCustomGraphViewer *After = V(iWnd)) {
        After->nMouseMode = GvModeNone;
        After->RepaintView();
    }
}

// The viewer handles the key and is redrawn before the owner's callback gets it. There is no
// redraw afterwards, so a callback that changes the view has to ask for one.
void GraphViewerRouteKeyDown(int32_t iWnd, uint16_t Key, uint32_t Shift)
{
    TCustomGraphViewer *W = V(iWnd);
    if (!W)
        return;
    W->OnKeyDown(Key);
    W->RepaintView();
    if (TCustomGraphViewer *After = V(iWnd); After && After->pProcOnMouseKeyDownExt) {
        const TProcKeyDownEvent P = After->pProcOnMouseKeyDownExt;
        P(iWnd, Key, Shift);
    }
}

void GraphViewerConfigDefault(TGraphViewerConfig &Cfg) { Cfg = TGraphViewerConfig(); }

TGraphViewerConfig GraphViewerGetConfig(int32_t Index)
{
    if (Index < 0 || Index >= GraphViewerConfigCount)
        return TGraphViewerConfig();
    return g_graphConfigs[size_t(Index)];
}

// Brings precisions into 0 to GraphPrecisionMax and font sizes into 1 to GraphFontSizeMax: a
// precision of -2 becomes 0 and a size of 0 becomes 1. Other fields are left alone.
void GraphViewerConfigClamp(TGraphViewerConfig &C)
{
    for (int32_t *P : {&C.nPrecisionAxisX, &C.nPrecisionAxisY, &C.nPrecisionCursorX, &C.nPrecisionCursorY})
        *P = std::clamp(*P, 0, GraphPrecisionMax);
    for (int32_t *F : {&C.nMarkerTextSize, &C.nOverlayFontSize})
        *F = std::clamp(*F, 1, GraphFontSizeMax);
}

// The stored copy is clamped and the caller's is not, so a caller that goes on using its values
// should read them back, as the settings dialog does. An index outside the table is ignored.
void GraphViewerSetConfig(int32_t Index, const TGraphViewerConfig &Config)
{
    if (Index >= 0 && Index < GraphViewerConfigCount) {
        g_graphConfigs[size_t(Index)] = Config;
        GraphViewerConfigClamp(g_graphConfigs[size_t(Index)]);
    }
}

// Unlike GraphViewerGetConfig, which answers a wrong index with defaults, this reports it and
// leaves Cfg untouched.
bool GraphViewerConfigGet(int32_t Index, TGraphViewerConfig &Cfg)
{
    if (Index < 0 || Index >= GraphViewerConfigCount)
        return false;
    Cfg = g_graphConfigs[size_t(Index)];
    return true;
}

namespace {
// Colours are written with blue in the high byte and red in the low one: 0x1C81F5 is red 245,
// green 129, blue 28.
struct TNamedColor {
    const char *Name;
    TColor Color;
};
// Palette 0 of the graph colour mode; the names are not translated.
constexpr TNamedColor kStandart[] = {{"Black", 0x404040}, {"Red", 0x0000C3},  {"Orange", 0x1C81F5},
                                     {"Green", 0x7D922B}, {"Sky", 0xEAAB02},  {"Blue", 0xA36644},
                                     {"Purple", 0xCC3399}, {"Brown", 0x3A7190}};
// The choices for cursor and marker colours. The first entry is also the default of those rows in
// the settings dialog, so the list must not be empty.
constexpr TNamedColor kSystem[] = {{"Black", 0x000000}, {"Red", 0x0000FF},  {"Yellow", 0x00FFFF},
                                   {"Lime", 0x00FF00},  {"Aqua", 0xFFFF00}, {"Blue", 0xFF0000},
                                   {"Fuchsia", 0xFF00FF}};

bool GraphPaletteValid(int32_t iPalette) { return iPalette == 0; }
} // namespace

int32_t GraphPaletteCount() { return 1; }

// An unknown palette leaves Colors as it was, whereas GraphPaletteGetName empties its result
// before the check.
bool GraphPaletteGetColors(int32_t iPalette, TGraphColors &Colors)
{
    if (!GraphPaletteValid(iPalette))
        return false;
    Colors.clear();
    for (const TNamedColor &C : kStandart)
        Colors.push_back({QString::fromLatin1(C.Name), C.Color});
    return true;
}

bool GraphPaletteGetName(int32_t iPalette, QString &Name)
{
    Name.clear();
    if (!GraphPaletteValid(iPalette))
        return false;
    Name = QStringLiteral("Standart");
    return true;
}

// Color is written only on success, so a caller sets its own fallback for a palette or index out
// of range.
bool GraphPaletteGetColor(int32_t iPalette, int32_t iColor, TColor &Color)
{
    if (!GraphPaletteValid(iPalette) || iColor < 0 || iColor >= int32_t(std::size(kStandart)))
        return false;
    Color = kStandart[iColor].Color;
    return true;
}

bool GraphPaletteGetColorName(int32_t iPalette, int32_t iColor, QString &Name)
{
    if (!GraphPaletteValid(iPalette) || iColor < 0 || iColor >= int32_t(std::size(kStandart)))
        return false;
    Name = QString::fromLatin1(kStandart[iColor].Name);
    return true;
}

// Needs an exact match: 0x7D922B gives 3, while the system red 0x0000FF gives -1 because this
// palette's red is 0x0000C3.
int32_t GraphPaletteFindColor(int32_t iPalette, TColor Color)
{
    if (!GraphPaletteValid(iPalette))
        return -1;
    for (size_t i = 0; i < std::size(kStandart); ++i)
        if (kStandart[i].Color == Color)
            return int32_t(i);
    return -1;
}

TGraphColors GraphPaletteGetSystemColors()
{
    TGraphColors R;
    for (const TNamedColor &C : kSystem)
        R.push_back({QString::fromLatin1(C.Name), C.Color});
    return R;
}

// A repeated call returns at once, so it does not close viewers that are already open.
void GraphViewerInit()
{
    if (g_started)
        return;
    g_started = true;
    g_wnds.clear();
}

// Ends all viewers at once without going through GraphViewerClose, so every handle is invalid
// afterwards. The configurations return to their defaults, and settings to be kept must be read
// before this call. GraphViewerInit may then start afresh.
void GraphViewerDone()
{
    g_started = false;
    GraphViewerActionsReset();
    g_wnds.clear();
    g_wnds.shrink_to_fit();
    g_graphConfigs = {};
}
