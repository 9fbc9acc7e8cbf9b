/*
 * Turns the mouse event held in the shared tImgToolState into creating, grabbing, editing and
 * hovering over tools. On a press, ToolMouseHandler first offers the point to the metric, legend
 * and water mark tools, then lets the kind in the state create, grab or edit, and last moves the
 * cursor tool and posts updates. ToolMouseHover makes a similar search without a press, to choose
 * the cursor shape. The tool type, index and hit place stay in the state between events, so
 * ToolMouseGrab needs them filled in beforehand.
 */
#include "toolkinds/ImgToolMode_L.h"

#include "core/Events_H.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagebuffer/ImgZoom_L.h"
#include "imagebuffer/Img_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "services/EventProc_L.h"
#include "services/Mouse_L.h"
#include "tools/ImgTool_L.h"
#include "tools/ToolKind_L.h"

#include <algorithm>

// May stay null: ToolMouseCreate tests it before the call and then takes it that no series is
// running.
bool (*ToolAcqSeriesRunningHook)() = nullptr;

namespace {

// Gives -1 when the image has no tool of the type.
int32_t FirstOfType(PImgBuffer Buff, int32_t Index, int32_t Type)
{
    int32_t T = -1;
    return ImgToolFindNext(Buff, Index, Type, -1, T) ? T : -1;
}

// The first tool of the type, when the type is shown, hit at (X, Y): its
// index and hit place go into the state under the type.
bool TakePress(PImgBuffer Buff, int32_t Index, int32_t Type, int32_t X, int32_t Y, tImgToolState &S)
{
    if (!ImgToolIsTypeVisible(Buff, Index, Type, -1))
        return false;
    const int32_t T = FirstOfType(Buff, Index, Type);
    int32_t Place = 0;
    if (!ToolKindHitTest(Buff, Index, T, X, Y, Place))
        return false;
    // The state is written only on a hit, so a miss leaves the type and index of the earlier tool
    // for the caller to go on with.
    S.MouseToolPos = Place;
    S.MouseToolType = Type;
    S.MouseCaptureMode = true;
    S.MouseToolInd = T;
    return true;
}

// Covers the waiting mode as well as the two modes in which a tool is being drawn, and depends on
// the tm constants staying in order.
bool CreatingMode(int32_t Mode) { return Mode >= tmCreateWait && Mode <= tmCreatingArc; }

// One row of the table that ToolSetCursor searches by Code. Window and Update apply to an image
// with a window, ScreenDrag to one without.
struct TCursorCode {
    int32_t Code;
    int16_t Window;     // the paint box's cursor
    bool Update;        // the paint box is updated at once
    bool ScreenDrag;    // without a window: the drag cursor, else the default
};

// Code 0 has no row, because ToolSetCursor deals with it before the search.
const TCursorCode CursorCodes[] = {
    {1, crPencil, false, true},    {2, crPencil, false, true},      {3, crPencil, false, true},
    {4, crMove, true, true},       {5, crRotate, false, false},     {6, crHSplit, false, false},
    {7, crVSplit, false, false},   {8, crRotate2, false, false},    {100, crSizeAll, false, false},
    {101, crSizeNS, false, false}, {102, crSizeWE, false, false},   {103, crSizeNESW, false, false},
    {104, crSizeNWSE, false, false}, {105, crToolMove, false, false}, {200, crCheckPoint, false, false},
};

} // namespace

// Shows the cursor for a code, on the image's window if it has one and on the screen otherwise. A
// code that is not in the table leaves the present cursor alone.
void ToolSetCursor(PImgBuffer Buff, int32_t Index, int32_t Code)
{
    const bool Window = ImgHasWnd(Buff, Index);
    // Hovering asks for code 0 at every miss, so the window's cursor is set, with its immediate
    // update, only when it is not the default already.
    if (Code == 0) {
        if (!Window)
            MouseSetDefault();
        else if (ImgWndGetMouseCursor(Buff, Index) != crDefault)
            ImgWndSetMouseCursor(Buff, Index, crDefault, true);
        return;
    }
    const auto It = std::find_if(std::begin(CursorCodes), std::end(CursorCodes),
                                 [&](const TCursorCode &C) { return C.Code == Code; });
    if (It == std::end(CursorCodes))
        return;
    if (Window)
        ImgWndSetMouseCursor(Buff, Index, It->Window, It->Update);
    else if (It->ScreenDrag)
        MouseSetDrag();
    else
        MouseSetDefault();
}

// Enters the waiting mode with sub-type -1; the tool itself is made by ToolMouseCreate at the next
// press.
void ToolStartCreate(PImgBuffer Buff, int32_t Index, int32_t ToolType)
{
    ImgSetToolMode(Buff, Index, tmCreateWait, ToolType, -1);
    ToolSetCursor(Buff, Index, 1);
}

// Makes the tool under a press the active one, or with Ctrl toggles its selection. It works on
// MouseToolInd, MouseToolPos and MouseToolType as the state holds them, and does no hit test of
// its own.
void ToolMouseGrab(PImgBuffer Buff)
{
    tImgToolState &S = *ImgToolStateGet();
    S.MouseCaptureMode = true;
    const int32_t Img = S.hMouseImg;
    const PToolImg T = ImgToolGet(Buff, Img, S.MouseToolInd);
    // Capture has been switched on already, so it stays on even when the press met no tool.
    if (S.MouseToolInd <= -1 || !T)
        return;
    const bool GroupTool = ToolKindIs(T->TypeTool, &TToolKind::GroupWindow);
    // Ctrl with a click on a colour grid unmarks a node; it selects nothing.
    if (S.KeyShiftState == (ssCtrl | ssLeft) && !ToolKindIs(T->TypeTool, &TToolKind::OwnCtrlClick)) {
        // The modifier state is compared as a whole: Ctrl+Shift with a click does not match and
        // goes on as an ordinary grab.
        T->Hitplace = S.MouseToolPos;
        ImgToolToggleSelect(Buff, Img, S.MouseToolInd);
        ImgWndPostRedrawOverlay(Buff, Img);
        if (GroupTool)
            EvtPostWnd(Buff, EvtWndPolygonChanged, Img);
        // Capture is given up again, so the moves after a Ctrl+click do not count as a captured
        // drag.
        S.MouseCaptureMode = false;
        return;
    }
    // A plain press on a tool outside the selection starts anew, as a click
    // does in a list: a selection left from before (an Undo brings one back)
    // would otherwise turn the next Ctrl+click into taking a tool out of it.
    // A press on a selected tool keeps the selection, to drag it whole.
    if (S.KeyShiftState == ssLeft && !T->Select)
        ImgToolSelectAll(Buff, Img, false);
    // A polygon group tool that is not active yet keeps its old hit place: the first press only
    // activates it, and a later one takes hold of a part.
    if (!GroupTool || ImgToolGetActive(Buff, Img, S.MouseToolInd))
        T->Hitplace = S.MouseToolPos;
    // A polygon's or polyline's group is its group index; its sub-type is its shape.
    S.MousePlgnGrp = ToolKindIs(T->TypeTool, &TToolKind::Grouped) ? T->GroupIndex : T->SubType;
    ImgToolSetCurrTypeGroup(Buff, Img, S.MouseToolType, S.MousePlgnGrp);
    ImgToolStoreLastSize(Buff, Img, S.MouseToolType, S.MouseToolInd);
    ImgToolActivate(Buff, Img, S.MouseToolInd);
    ImgWndPostRedrawOverlay(Buff, Img);
}

// Handles a press for kinds that can be created. True means only that the press was passed to
// ToolMouseGrab, which tells ToolMouseHandler not to grab again; each creation path returns false,
// also when a tool was made.
bool ToolMouseCreate(PImgBuffer Buff, int32_t Index, const TPoint &MousePoint)
{
    tImgToolState &S = *ImgToolStateGet();
    TToolCreateAt At;
    At.M = TDoublePoint(MousePoint);
    At.Pt = At.M;
    int32_t CX = 0, CY = 0;
    ImgGetCenter(Buff, Index, CX, CY);
    At.C = {double(CX), double(CY)};
    At.Locked = ImgGetCenterLock(Buff, Index) != 0;
    // With the centre locked, Pt becomes the image centre while M keeps the real mouse point, so a
    // kind's Create has both to work with.
    if (At.Locked && !ToolKindIs(S.MouseToolType, &TToolKind::FreeOfCentreLock))
        At.Pt = At.C;
    if (S.MouseEvent != mePress)
        return false;
    int32_t Mode = 0;
    ImgGetToolMode(Buff, Index, Mode, At.NewType, At.NewSub);
    // A press during drawing belongs to the tool already begun; ToolMouseHandler passes it on to
    // the kind's MouseEdit.
    if (Mode == tmCreating || Mode == tmCreatingArc)
        return false;
    if (Mode != tmCreateWait) {
        ToolMouseGrab(Buff);
        return true;
    }
    // Such a kind is refused while a series is running in single form mode, and the waiting
    // creation is ended rather than left pending.
    if (ToolKindIs(At.NewType, &TToolKind::NoneWhileAcquiring) && ImgBuffIsSingleForm(Buff) &&
        ToolAcqSeriesRunningHook && ToolAcqSeriesRunningHook()) {
        ImgToolEndCreate(Buff, Index, true);
        return false;
    }
    S.MouseToolType = At.NewType;
    S.MousePlgnGrp = At.NewSub;
    S.MouseToolInd = ImgToolCreateNew(Buff, Index, At.NewType, At.NewSub);
    // If the new index does not lead to a tool of the requested type, creation is called off: the
    // mode returns to tmNone and the pencil cursor goes away.
    if (ImgToolGetType(Buff, Index, S.MouseToolInd) != S.MouseToolType) {
        ImgSetToolMode(Buff, Index, tmNone, -1, -1);
        ImgToolEndCreate(Buff, Index, true);
        ToolSetCursor(Buff, Index, 0);
        return false;
    }
    if (S.MouseToolInd < 0)
        return false;
    // The kind sets up its tool here, before the tool is made visible and active.
    if (const TToolKind *K = ToolKindFind(At.NewType); K && K->Create)
        K->Create(Buff, Index, S.MouseToolInd, At);
    ImgToolSetVisible(Buff, Index, S.MouseToolInd, true);
    // Capture, index and hit place stay in the state, which is how the events after this press
    // find the new tool.
    S.MouseCaptureMode = true;
    S.MouseToolPos = hpNewToolEnd;
    ImgToolActivate(Buff, Index, S.MouseToolInd);
    ImgToolSetCreating(Buff, Index, S.MouseToolInd, true);
    return false;
}

// Entry point for mouse events on an image. It returns false for an invalid image, and for a move
// without a button while nothing is being created; otherwise true, even if no tool was hit.
bool ToolMouseHandler(PImgBuffer Buff)
{
    tImgToolState &S = *ImgToolStateGet();
    const int32_t Img = S.hMouseImg;
    if (!ImgIndexValid(Buff, Img))
        return false;
    int32_t Mode = 0, NewType = -1, NewSub = -1;
    ImgGetToolMode(Buff, Img, Mode, NewType, NewSub);
    if (!S.MousePressed && Mode == tmNone)
        return false;
    ImgGetPolygonGroup(Buff, Img, S.MousePlgnGrp);
    const double Zoom = ImgGetZoomFactor(Buff, Img);
    const TToolPickScope KeptPick;
    int32_t X = 0, Y = 0;
    // Brings the mouse from zoomed to image pixels: 300 at zoom 2 is pixel 150. Most steps below
    // use X and Y, not the raw values.
    ScaleDivXY(Zoom, S.MouseImgX, S.MouseImgY, X, Y);
    const TPoint P{X, Y};

    // In normal mode the cursor tool follows the mouse for contrast modes from cmCursor to cmLine,
    // unless the cursor is the tool being handled. In the other modes it does so only for a
    // pressed ttAnalyzeParticles.
    if (Mode == tmNone ? S.MouseToolType != ttCursor && Buff->ContrastMode >= cmCursor && Buff->ContrastMode <= cmLine
                  : S.MousePressed && S.MouseToolType == ttAnalyzeParticles)
        ImgToolSetCursorPos(Buff, Img, X, Y);

    bool Taken = false;
    if (!CreatingMode(Mode) && S.MouseEvent == mePress) {
        // A hit on the metric tool sets Taken, which skips both the legend and water mark tests
        // and the kind's own handling below.
        if (ImgToolIsTypeVisible(Buff, Img, ttMetric, -1)) {
            Taken = TakePress(Buff, Img, ttMetric, X, Y, S);
            if (!Taken)
                S.MouseCaptureMode = false;
        }
        if (!Taken) {
            // The results are not kept in Taken, so a legend or water mark that was hit still goes
            // through the block below, under the type TakePress has just put into the state.
            TakePress(Buff, Img, ttLegend, X, Y, S);
            // Over a legend the water mark still wins.
            const TToolPickScope Pick(Zoom, ToolPickMinimum);
            TakePress(Buff, Img, ttWaterMark, X, Y, S);
        }
    }

    bool Keep = false;
    if (!Taken) {
        if (const TToolKind *K = ToolKindFind(S.MouseToolType)) {
            bool Grabbed = false;
            if (K->MousePress == tpmCreate || K->MousePress == tpmCreateGrab)
                Grabbed = ToolMouseCreate(Buff, Img, P);
            // A press in normal mode was grabbed by the creation step already;
            // a second grab would toggle a Ctrl+click back.
            if ((K->MousePress == tpmGrab || K->MousePress == tpmCreateGrab) && S.MouseEvent == mePress && !Grabbed)
                ToolMouseGrab(Buff);
            if (K->MouseEdit) {
                // The index is kept before MouseEdit runs, because that call can change the state;
                // the messages then name the tool that was edited.
                const int32_t Tool = S.MouseToolInd;
                ToolMouseEditTail(Buff, S, Img, Tool, K->MouseEdit(Buff, S, Mode, Keep));
            }
        }
    }

    int32_t W = 0, H = 0;
    ImgGetSize(Buff, Img, W, H);
    // Keep is set by the kind's MouseEdit when the cursor tool has to be brought back within the
    // image.
    if (Keep) {
        const int32_t C = FirstOfType(Buff, Img, ttCursor);
        if (C >= 0)
            ImgToolPlaceInRect(Buff, Img, C, TRect{0, 0, W - 1, H - 1}, false);
    }
    if (S.MouseCaptureMode || Mode == tmCreating || Mode == tmCreatingArc) {
        const int32_t T = S.MouseToolType;
        // During a captured drag the cursor tool follows the mouse, except for annotations and for
        // the cursor itself.
        if (ImgToolIsValid(Buff, Img, S.MouseToolInd) && T != ttCursor && S.CursorCaptureMode &&
            !ToolKindIs(T, &TToolKind::Annotation)) {
            const int32_t CX = std::clamp(X, 0, std::max(W - 1, 0)), CY = std::clamp(Y, 0, std::max(H - 1, 0));
            // With Keep set the cursor has been placed just above, and the mouse position must not
            // overwrite that.
            if (!Keep)
                ImgToolSetCursorPos(Buff, Img, CX, CY);
            EvtPostBuf(Buff, EvtBufMagnifierRefresh, Img);
        }
        // The unclamped point is stored, so it can lie outside the image during a drag.
        S.MouseCaptureX = X;
        S.MouseCaptureY = Y;
        if (Mode == tmCreateWait)
            ToolSetCursor(Buff, Img, 1);
        // Comes after the pencil is set, so releasing the right button ends with the default
        // cursor even in the waiting mode.
        if (S.MouseEvent == meRelease && S.MouseButton == mbRight)
            ToolSetCursor(Buff, Img, 0);
        if (ToolSyncEnabled)
            ImgToolUpdate(Buff, Img);
    }
    if (S.MouseEvent == meMove && S.MousePressed)
        EvtSendWnd(Buff, EvtWndToolDragging, Img);
    if (Mode == tmNone && !ImgToolIsTypeVisible(Buff, Img, ttCursor, -1)) {
        ImgSetChanged(Buff, Img, true);
        EvtPostWnd(Buff, EvtWndRender, Img);
    }
    return true;
}

// Sends the messages a kind's MouseEdit asked for through the bits it returned. The released
// message also needs a release event with capture still on, so the bit alone does not trigger it.
void ToolMouseEditTail(PImgBuffer Buff, const tImgToolState &S, int32_t Index, int32_t Tool, uint32_t Steps)
{
    if ((Steps & tmeReleased) && S.MouseEvent == meRelease && S.MouseCaptureMode)
        EvtPostWnd(Buff, EvtWndToolReleased, Index, S.MouseToolType, Tool);
    if (Steps & tmeRedraw)
        ImgWndPostUpdate(Buff, Index);
    if (Steps & tmeChanged)
        ImgToolNotifyChanged(Buff, Index, Tool, false);
    if (Steps & tmeToolsChanged)
        EvtPostBuf(Buff, EvtBufToolsChanged, Index);
}

// Finishes a tool and returns to the waiting mode for the same type, so the next press starts
// another one.
void ToolCreateEnd(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t ToolType, uint32_t Steps,
                   bool &KeepCursorInside)
{
    ImgToolSetCreating(Buff, Index, Tool, false);
    ToolStartCreate(Buff, Index, ToolType);
    // The tool is brought inside before the snapshot, so the history holds its final position.
    if (Steps & tceKeepInside)
        ImgToolKeepInside(Buff, Index, ToolType, Tool, KeepCursorInside);
    if (Steps & tceRedraw)
        ImgWndPostUpdate(Buff, Index);
    if (Steps & tceSnapshot)
        ToolHistoryPush(Buff, Index);
}

// Common end of an edit for the kinds. In tmCreating the tool is finished only if Made is true;
// otherwise creation goes on, as with a tool that needs several clicks. Outside tmCreating a left
// button release records one history step.
void ToolReleaseEdit(PImgBuffer Buff, const tImgToolState &S, int32_t Index, int32_t Tool, int32_t ToolMode,
                     bool Made, uint32_t Steps, bool &KeepCursorInside)
{
    if (ToolMode == tmCreating) {
        if (Made)
            ToolCreateEnd(Buff, Index, Tool, S.MouseToolType, Steps, KeepCursorInside);
        // This bit records a step on each call in tmCreating, also while the tool is not finished.
        if (Steps & tceSnapshotCreating)
            ToolHistoryPush(Buff, Index);
    } else if (S.MouseButton == mbLeft) {
        ToolHistoryPush(Buff, Index);
    }
    ImgToolKeepInside(Buff, Index, S.MouseToolType, Tool, KeepCursorInside);
}

// Finds what lies under the mouse without a press and sets the cursor for it. It writes the type
// and hit place into the state as it searches, so a hover changes what the state held.
void ToolMouseHover(PImgBuffer Buff)
{
    tImgToolState &S = *ImgToolStateGet();
    const int32_t Img = S.hMouseImg;
    if (!ImgIndexValid(Buff, Img))
        return;
    int32_t Mode = 0, NewType = -1, NewSub = -1;
    ImgGetToolMode(Buff, Img, Mode, NewType, NewSub);
    ImgGetPolygonGroup(Buff, Img, S.MousePlgnGrp);
    int32_t X = 0, Y = 0;
    ScaleDivXY(ImgGetZoomFactor(Buff, Img), S.MouseImgX, S.MouseImgY, X, Y);
    bool Hit = false;
    if (!CreatingMode(Mode) && ImgToolIsTypeVisible(Buff, Img, ttMetric, -1)) {
        S.MouseToolType = ttMetric;
        int32_t Place = 0;
        Hit = ToolKindHitTest(Buff, Img, FirstOfType(Buff, Img, ttMetric), X, Y, Place);
        S.MouseToolPos = Place;
    }
    for (int32_t Type : {ttLegend, ttWaterMark}) {
        if (Hit || CreatingMode(Mode) || !ImgToolIsTypeVisible(Buff, Img, Type, -1))
            continue;
        S.MouseToolType = Type;
        // ToolHitTestType is given the raw mouse position, whereas ToolKindHitTest above gets the
        // position divided by the zoom.
        Hit = ToolHitTestType(Buff, Img, Type, S.MouseImgX, S.MouseImgY, S.MouseToolInd);
    }
    // The tests above overwrite MouseToolType even when they miss, so the current type is loaded
    // again before it is tested.
    if (!Hit) {
        ImgToolGetCurrTypeGroup(Buff, Img, S.MouseToolType, S.MouseToolInd);
        Hit = ToolHitTestType(Buff, Img, S.MouseToolType, S.MouseImgX, S.MouseImgY, S.MouseToolInd) &&
              ImgToolIsValid(Buff, Img, S.MouseToolInd);
    }
    // A hit with no hit place shows the default cursor, the same as a miss.
    if (Hit && S.MouseToolPos != hpNone)
        ToolKindSetCursor(Buff, Mode, S);
    else
        ToolSetCursor(Buff, Img, 0);
}

// Puts all points from First to Last, both included, on the same spot, which gives a new tool its
// points before a drag spreads them. The list grows if needed but is not shortened: First 0 and
// Last 1 on an empty tool make two points, while a tool with five keeps five.
void ToolCreateSetPoints(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t First, int32_t Last,
                         const TDoublePoint &P)
{
    if (!ImgToolIsValid(Buff, Index, Tool) || First < 0 || Last < First)
        return;
    if (ImgToolGetPointCount(Buff, Index, Tool) <= Last)
        ImgToolSetPointCount(Buff, Index, Tool, Last + 1);
    for (int32_t i = First; i <= Last; ++i)
        ImgToolSetDblPointRec(Buff, Index, Tool, i, P);
}

// Changes the creation mode but keeps the type and sub-type read at the press, so the rest of the
// creation works on the same kind.
void ToolCreateSetMode(PImgBuffer Buff, int32_t Index, int32_t Mode, const TToolCreateAt &At)
{
    ImgSetToolMode(Buff, Index, Mode, At.NewType, At.NewSub);
}
