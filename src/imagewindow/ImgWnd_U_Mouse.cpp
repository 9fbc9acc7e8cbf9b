// Mouse and keys on the image: what a press, move, release or key on an
// image window does to the tool state, the tools, the zoom band and the
// scroll position, and which window events announce it.
#include "imagewindow/ImgWnd_U.h"

#include "core/ImgTool_H.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgCopy_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagewindow/ImgWnd_F.h"
#include "platform/KeyCodes.h"
#include "services/EventProc_L.h"
#include "services/Mouse_L.h"
#include "services/Service_L_Ctrl.h"
#include "toolkinds/ImgToolModeRes_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "toolkinds/ToolCursor_L.h"
#include "tools/ImgTool_L.h"
#include "tools/ToolKind_L.h"

#include <QtWidgets/QMenu>

#include <algorithm>
#include <cmath>

// Called for a right press on a tool, with buffer, image, tool type and screen position. While it
// is empty the tool is still activated, but no menu opens from here.
std::function<void(PImgBuffer, int32_t, int32_t, int32_t, int32_t)> ImgWndToolPopupHook;

// The form converts Qt's events with ShiftStateFromQt.
static_assert(ssShift == 1 && ssAlt == 2 && ssCtrl == 4 && ssLeft == 8 && ssRight == 16 && ssMiddle == 32);

namespace {

bool IsCreatingMode(int32_t Mode) { return Mode == tmCreating || Mode == tmCreatingArc; }

void ScrollPos(TImgWnd *W, int32_t &H, int32_t &V)
{
    H = V = 0;
    if (W)
        W->GetScrollBoxPosition(H, V);
}

// The part of the paint box that shows image pixels, in its own coordinates.
QRect VisibleImageArea(TImgWnd *W)
{
    // The image may be smaller than the view or the view smaller than the image, so the lesser
    // extent counts: 300 in a scroll box of 500 gives 300. At least 1 is kept, so the clip area is
    // never empty.
    int32_t PW = 0, PH = 0, SW = 0, SH = 0;
    W->GetPntBoxImgSize(PW, PH);
    W->GetScrollBoxImgSize(SW, SH);
    return QRect(0, 0, std::max(std::min(PW, SW), 1), std::max(std::min(PH, SH), 1));
}

void Unclip() { MouseUnclip(); }

void DefaultCursor(PImgBuffer Buff, int32_t Index) { ImgWndSetMouseCursor(Buff, Index, crDefault, false); }

int32_t CurrType(PImgBuffer Buff, int32_t Index)
{
    int32_t T = -1;
    ImgToolGetCurrType(Buff, Index, T);
    return T;
}

// The tool that the creation just ended made: the active one of the type.
int32_t ActiveSubType(PImgBuffer Buff, int32_t Index, int32_t Type)
{
    int32_t T = -1;
    if (!ImgToolFindActive(Buff, Index, Type, -1, T) || T < 0)
        return -2;
    return ImgToolGetSubType(Buff, Index, T);
}

// Tries three things in turn: end a creation under way, leave the waiting for one, or hit-test for
// a menu. Clearing MousePressed tells ImgWndMouseDown that the press is used up, and makes
// ImgWndMouseUp ignore the release.
void RightPress(PImgBuffer Buff, int32_t Index, TImgWnd *W, int32_t Mode, int32_t NewSub, int32_t X, int32_t Y)
{
    tImgToolState &S = *ImgToolStateGet();
    const int32_t Type = CurrType(Buff, Index);
    const bool Creating = IsCreatingMode(Mode);
    if (ImgToolEndCreate(Buff, Index, true)) {
        if (Creating && ToolKindIs(Type, &TToolKind::Grouped)) {
            ImgSetToolMode(Buff, Index, tmNone, Type, NewSub);
            Unclip();
            DefaultCursor(Buff, Index);
            ToolModeUpdateButtons(Buff, Index);
            // The sub-type comes from the finished tool, so it is asked for only after the
            // creation has ended. An arc creation (tmCreatingArc) adds nothing to the history
            // here.
            const int32_t Sub = ActiveSubType(Buff, Index, Type);
            if (Mode == tmCreating && ToolKindVertexList(Type, Sub))
                ToolHistoryPush(Buff, Index);
        }
        S.MousePressed = false;
        return;
    }
    if (Mode == tmCreateWait) {
        ImgSetToolMode(Buff, Index, tmNone, -1, -1);
        Unclip();
        DefaultCursor(Buff, Index);
        ToolModeUpdateButtons(Buff, Index);
        S.MousePressed = false;
        return;
    }
    int32_t Tool = -1;
    // The Cursor's hit test takes the whole image; its menu needs the cross.
    const bool Hit = ToolHitTestType(Buff, Index, Type, X, Y, Tool) && ImgToolIsValid(Buff, Index, Tool) &&
                     (Type != ttCursor || ToolCursorNearCross(Buff, Index, Tool, X, Y));
    EvtSendWnd(Buff, EvtWndMouseDown, Index, X, Y, double(mbRight));
    const TPoint Screen = W ? W->PntBoxImgClientToScreen(TPoint{X, Y}) : TPoint{X, Y};
    if (Hit) {
        if (!ToolKindIs(Type, &TToolKind::Pointer))
            ImgToolStoreLastSize(Buff, Index, Type, Tool);
        ImgToolActivate(Buff, Index, Tool);
        ImgWndRedrawOverlay(Buff, Index);
        if (ImgWndToolPopupHook)
            ImgWndToolPopupHook(Buff, Index, Type, Screen.X, Screen.Y);
    } else if (!S.ZoomRectMode) {
        if (W && W->GetPntBoxImgPopupMenu() && !W->GetPntBoxImgPopupMenu()->actions().isEmpty())
            W->GetPntBoxImgPopupMenu()->popup(QPoint(Screen.X, Screen.Y));
        // The release may go to the menu instead of the image; without this, later moves could
        // count as a drag.
        S.MousePressed = false;
    }
}

void LeftPress(PImgBuffer Buff, int32_t Index, TImgWnd *W, int32_t Mode, int32_t NewType, int32_t X, int32_t Y)
{
    tImgToolState &S = *ImgToolStateGet();
    // ToolMouseHandler gets only the buffer; the event and the image reach it through the shared
    // state, which must be filled first.
    S.MouseEvent = mePress;
    S.hMouseImg = Index;
    if (S.ZoomRectMode) {
        if (W)
            MouseClipToControl(W->PntBoxImg, VisibleImageArea(W));
        return;
    }
    ImgToolGetCurrTypeGroup(Buff, Index, S.MouseToolType, S.MousePlgnGrp);
    if (const TToolKind *K = ToolKindFind(S.MouseToolType); K && K->Grouped) {
        ImgGetPolygonGroup(Buff, Index, S.MousePlgnGrp);
        // NewSubType is a pointer to a member of tImgToolState: the kind names the field that
        // holds the sub-type for its new tools. A kind without one passes -1.
        ImgSetToolMode(Buff, Index, Mode, NewType, K->NewSubType ? S.*(K->NewSubType) : -1);
    }
    // A range test, so it depends on the modes from tmCreateWait to tmCreatingArc being
    // consecutive values. During these the press belongs to the new tool, not to a segment of an
    // existing one.
    if (Mode < tmCreateWait || Mode > tmCreatingArc)
        ToolPickSegmentAt(Buff, Index, S.MouseToolType, X, Y);
    ToolMouseHandler(Buff);
    if (S.MouseCaptureMode && W)
        MouseClipToControl(W->PntBoxImg, VisibleImageArea(W));
    EvtSendWnd(Buff, EvtWndMouseDown, Index, X, Y, double(mbLeft));
}

} // namespace

void ImgWndMouseDown(PImgBuffer Buff, int32_t Index, int32_t Button, uint16_t Shift, int32_t X, int32_t Y)
{
    tImgToolState &S = *ImgToolStateGet();
    S.MouseButton = TMouseButton(std::clamp(Button, 0, 2));
    S.KeyShiftState = Shift;
    if (!ImgIndexValid(Buff, Index))
        return;
    // The pressed image's own mode: the previous event may have been on
    // another image, and a press need not follow a move.
    int32_t Mode = 0, NewType = -1, NewSub = -1;
    ImgGetToolMode(Buff, Index, Mode, NewType, NewSub);
    TImgWnd *W = ImgGetWnd(Buff, Index);
    int32_t H = 0, V = 0;
    ScrollPos(W, H, V);
    if (W) {
        const TPoint P = W->PntBoxImgClientToScreen(TPoint{X, Y});
        // Kept in screen coordinates, as ImgWndMouseMove passes them to ImgWndDragScroll: client
        // coordinates shift with the image while it scrolls.
        S.MouseScrollImgX = P.X;
        S.MouseScrollImgY = P.Y;
    }
    S.MouseImgX = X;
    S.MouseImgY = Y;
    // Stored without the scroll offset, as an empty band at the press: X = 350 with H = 300 gives
    // 50. ImgWndMouseUp adds the offset back.
    S.MouseZoomRect = TRect{X - H, Y - V, X - H, Y - V};
    S.MousePressed = true;
    if (Button == mbRight) {
        RightPress(Buff, Index, W, Mode, NewSub, X, Y);
        if (!S.MousePressed)
            return;
    } else if (Button == mbLeft) {
        LeftPress(Buff, Index, W, Mode, NewType, X, Y);
    }
    ToolModeUpdateButtons(Buff, S.hMouseImg);
}

void ImgWndMouseMove(PImgBuffer Buff, int32_t Index, uint16_t Shift, int32_t X, int32_t Y)
{
    TImgWnd *W = ImgIndexValid(Buff, Index) ? ImgGetWnd(Buff, Index) : nullptr;
    if (!W)
        return;
    tImgToolState &S = *ImgToolStateGet();
    // A left drag scrolls the view when a scroll bar is shown and no tool is held, or the type is
    // of a pointer kind. It returns before the shared mouse position changes, so the tools see no
    // move.
    if ((W->HorzBarShown() || W->VertBarShown()) && S.MousePressed && (Shift & ssLeft) &&
        S.MouseToolType != ttAnalyzeParticles &&
        (S.MouseToolInd == -1 || ToolKindIs(S.MouseToolType, &TToolKind::Pointer)) && !S.ZoomRectMode) {
        ImgWndSetMouseCursor(Buff, Index, crHandPoint, false);
        const TPoint P = W->PntBoxImgClientToScreen(TPoint{X, Y});
        ImgWndDragScroll(Buff, Index, P.X, P.Y);
        return;
    }
    const int32_t PrevX = S.MouseImgX, PrevY = S.MouseImgY;
    S.MouseImgX = X;
    S.MouseImgY = Y;
    S.MouseEvent = meMove;
    S.hMouseImg = Index;
    S.KeyShiftState = Shift;
    const int32_t T = S.MouseToolType;
    if (!S.MouseCaptureMode && !ToolKindIs(T, &TToolKind::Annotation))
        ImgToolGetCurrTypeGroup(Buff, Index, S.MouseToolType, S.MousePlgnGrp);
    // The comparison is exact, so holding Shift, Ctrl or Alt stops the band from following. Only
    // the far corner moves; it may lie left of or above the start until ImgWndMouseUp sorts the
    // corners.
    if (S.MousePressed && S.ZoomRectMode && Shift == ssLeft) {
        int32_t H = 0, V = 0;
        ScrollPos(W, H, V);
        S.MouseZoomRect.Right = X - H;
        S.MouseZoomRect.Bottom = Y - V;
        EvtPostWnd(Buff, EvtWndRender, Index);
        return;
    }
    if (!ToolMouseHandler(Buff))
        ToolMouseHover(Buff);
    EvtSendWnd(Buff, EvtWndMouseMove, Index, X, Y, double(PrevX), double(PrevY));
    int32_t Mode = 0, NewType = -1, NewSub = -1;
    ImgGetToolMode(Buff, S.hMouseImg, Mode, NewType, NewSub);
    if (Mode == tmCreating)
        ToolSetCursor(Buff, S.hMouseImg, 2);
}

namespace {

// Whether the points of a tool reach more than a pixel from its first one.
bool DrawnAnyExtent(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T || T->DblCoord.empty())
        return false;
    const TDoublePoint P0 = T->DblCoord.front();
    // Each axis is tested alone: from (10, 10) a point at (11, 11) is no extent, one at (12, 10)
    // is.
    return std::any_of(T->DblCoord.begin(), T->DblCoord.end(), [&P0](const TDoublePoint &P) {
        return std::abs(P.X - P0.X) > 1 || std::abs(P.Y - P0.Y) > 1;
    });
}

} // namespace

void ImgWndMouseUp(PImgBuffer Buff, int32_t Index, int32_t Button, uint16_t Shift, int32_t X, int32_t Y)
{
    tImgToolState &S = *ImgToolStateGet();
    S.MouseImgX = X;
    S.MouseImgY = Y;
    if (!ImgIndexValid(Buff, Index) || !S.MousePressed)
        return;
    S.MouseButton = TMouseButton(std::clamp(Button, 0, 2));
    int32_t Mode = 0, NewType = -1, NewSub = -1;
    // The mode is that of the pressed image and is read before hMouseImg changes and before
    // ToolMouseHandler runs; the branches at the end rely on this earlier value.
    ImgGetToolMode(Buff, ImgIndexValid(Buff, S.hMouseImg) ? S.hMouseImg : Index, Mode, NewType, NewSub);
    const bool Creating = IsCreatingMode(Mode);
    S.MouseZoomRect.Right = X;
    S.MouseZoomRect.Bottom = Y;
    S.MouseEvent = meRelease;
    S.hMouseImg = Index;
    S.KeyShiftState = Shift;
    TImgWnd *W = ImgGetWnd(Buff, Index);
    TRect &Z = S.MouseZoomRect;
    const auto Normalise = [&Z] {
        if (Z.Left > Z.Right)
            std::swap(Z.Left, Z.Right);
        if (Z.Top > Z.Bottom)
            std::swap(Z.Top, Z.Bottom);
    };
    if (S.ZoomRectMode && W) {
        int32_t H = 0, V = 0;
        ScrollPos(W, H, V);
        // The start corner was stored without the scroll offset, so the release is made to match
        // before sorting. With H = 300, a drag from 350 to 450 is held as 50 to 150 and becomes
        // 350 to 450 again.
        Z.Right = X - H;
        Z.Bottom = Y - V;
        Normalise();
        Z = TRect{Z.Left + H, Z.Top + V, Z.Right + H, Z.Bottom + V};
        S.ZoomRectMode = false;
        DefaultCursor(Buff, Index);
        // The posted event is handled later and reads S.MouseZoomRect then, so the rectangle has
        // to stay as it is until that time.
        EvtPostWnd(Buff, EvtWndZoomRect, Index);
    } else {
        Normalise();
        ToolMouseHandler(Buff);
        EvtSendWnd(Buff, EvtWndMouseUp, Index, X, Y);
    }
    S.MousePressed = false;
    S.MouseCaptureMode = false;
    S.MouseEvent = meIdle;
    const int32_t Type = CurrType(Buff, Index);
    const TToolKind *Kind = ToolKindFind(Type);
    const auto Freehand = [&] {
        // Freehand is a question to the kind about a sub-type, here the one currently chosen for
        // new tools. Kinds without the function or the field count as not freehand.
        return Kind && Kind->Freehand && Kind->NewSubType && Kind->Freehand(S.*(Kind->NewSubType));
    };
    // A click without a drag draws nothing freehand: no tool is left of it
    // (it would show nowhere and keep the next right click from its menu).
    int32_t Drawn = -1;
    if (Creating && Freehand() && ImgToolFindActive(Buff, Index, Type, -1, Drawn) &&
        ImgToolGetCreating(Buff, Index, Drawn) && !DrawnAnyExtent(Buff, Index, Drawn)) {
        ImgToolDelete(Buff, Index, Drawn, true, true);
        EvtPostWnd(Buff, EvtWndRender, Index);
    }
    // An open freehand line ends with its drag; a closed one is let go below.
    const bool Closed = ToolKindIs(Type, &TToolKind::ClosedVertices);
    if (Creating && !Closed && Freehand())
        ImgToolEndCreate(Buff, Index, true);
    Unclip();
    if (Mode == tmCreateWait) {
        ToolSetCursor(Buff, Index, 1);
    } else if (Creating && Freehand()) {
        // A freehand outline is done at the release: the next press draws
        // another one, and the one drawn is no longer being created.
        int32_t Done = -1;
        if (Closed && ImgToolFindActive(Buff, Index, Type, -1, Done) && ImgToolGetCreating(Buff, Index, Done))
            ImgToolSetCreating(Buff, Index, Done, false);
        ImgSetToolMode(Buff, Index, tmCreateWait, Type, NewSub);
        ToolSetCursor(Buff, Index, 1);
    } else if (!Creating) {
        // A creation that is not freehand reaches none of these branches, so it keeps its mode and
        // cursor past the release.
        DefaultCursor(Buff, Index);
    }
}

namespace {

// Stores the key state before ToolKeyHandler, which again gets only the buffer. The window event
// is posted, so its clients run after the tools have dealt with the key.
void KeyToTools(PImgBuffer Buff, int32_t Index, uint16_t Key, uint16_t Shift, bool Down)
{
    tImgToolState &S = *ImgToolStateGet();
    S.KeyPressed = Down;
    S.KeyEvent = Key;
    S.KeyShiftState = Shift;
    if (!ImgIndexValid(Buff, Index))
        return;
    S.hKeyImg = Index;
    S.KeyToolType = CurrType(Buff, Index);
    ToolKeyHandler(Buff);
    EvtPostWnd(Buff, Down ? EvtWndKeyDown : EvtWndKeyUp, Index, Key, Shift);
}

} // namespace

void ImgWndKeyDown(PImgBuffer Buff, int32_t Index, uint16_t Key, uint16_t Shift)
{
    KeyToTools(Buff, Index, Key, Shift, true);
}

void ImgWndKeyUp(PImgBuffer Buff, int32_t Index, uint16_t Key, uint16_t Shift)
{
    KeyToTools(Buff, Index, Key, Shift, false);
}

void ImgWndKeepToolsInside(int32_t Index, bool AllTools)
{
    const PImgBuffer Buff = ImgCurrentBuffer();
    if (!ImgIndexValid(Buff, Index))
        return;
    ImgToolsKeepInside(Buff, Index, AllTools, true, true);
}

// ---- the window's own keys, before the tools get them ----

void ImgWndZoomStep(PImgBuffer Buff, int32_t Index, int32_t Sign)
{
    if (!ImgIndexValid(Buff, Index))
        return;
    ImgBuffSetZoomByWnd(Buff, false);
    // The sign only requests a direction; the step itself is left to the handling of
    // EvtWndResized. A Sign of 0 counts as zooming in.
    Buff->ImgArr[size_t(Index)].OprHdrImg.ZoomImgSign = Sign < 0 ? -1 : 1;
    EvtSendWnd(Buff, EvtWndResized, Index);
}

void ImgWndZoomButton(PImgBuffer Buff, int32_t Index, int32_t Sign)
{
    if (!ImgIndexValid(Buff, Index))
        return;
    QVector<int32_t> Selected;
    if (!ImgBuffIsSingleForm(Buff))
        Selected = ImgBuffGetSelectedList(Buff);
    // The whole selection is zoomed only if the pressed image belongs to it: with 2, 3 and 5
    // selected, the button of 3 steps all three, that of 4 only image 4.
    if (!Selected.empty() && std::find(Selected.begin(), Selected.end(), Index) != Selected.end()) {
        for (int32_t I : Selected)
            ImgWndZoomStep(Buff, I, Sign);
    } else {
        ImgWndZoomStep(Buff, Index, Sign);
    }
}

void ImgWndFormKeyDown(PImgBuffer Buff, int32_t Index, uint16_t Key, uint16_t Shift)
{
    if (!ImgIndexValid(Buff, Index))
        return;
    ImgSetCurrentBuffer(Buff, Index);
    tImgToolState &S = *ImgToolStateGet();
    S.ZoomRectMode = false;
    DefaultCursor(Buff, Index);
    const bool Ctrl = SvcIsCtrlDown(), ShiftDown = SvcIsShiftDown();
    const bool Magn = ImgWndMagnifierVisible(Buff, Index);
    const int32_t Type = CurrType(Buff, Index);
    // Mouse button bits are masked out so the equality tests hold while a button is down: ssCtrl
    // with ssLeft is 12 and becomes 4.
    const uint16_t Mods = Shift & (ssShift | ssAlt | ssCtrl);
    const bool PlusMinus = Key == VkAdd || Key == VkSubtract;
    // Plus and minus zoom with Ctrl alone, or with a pointer kind while no magnifier is visible;
    // otherwise they go on to the tools.
    const bool ZoomKey = PlusMinus && (Mods == ssCtrl || (!Magn && ToolKindIs(Type, &TToolKind::Pointer)));
    if (Key == VkEscape) {
        Unclip();
        ImgToolEndCreate(Buff, Index, true);
        // A left release is played at the last mouse position to clear the press and capture
        // state. It comes after ImgToolEndCreate, so a creation has been ended first, and it
        // changes little when no button was pressed.
        ImgWndMouseUp(Buff, Index, mbLeft, ssLeft, S.MouseImgX, S.MouseImgY);
        ToolModeUpdateButtons(Buff, Index);
        ToolSetCursor(Buff, Index, 0);
        DefaultCursor(Buff, Index);
    } else if (Key == VkTab && !Ctrl && !ShiftDown) {
        EvtPostBuf(Buff, EvtBufShowBuffers, Index, 1);
    } else if (Ctrl && Key >= VkLeft && Key <= VkDown) {
        if (TImgWnd *W = ImgGetWnd(Buff, Index)) {
            const int32_t Way = (Key == VkLeft || Key == VkUp) ? -1 : 1;
            if (Key == VkLeft || Key == VkRight)
                W->DoHorzScrollBy(Way);
            else
                W->DoVertScrollBy(Way);
        }
    } else if (Mods == ssCtrl && !PlusMinus) {
        if (Key == VkInsert || Key == 'C')
            EvtPostBuf(Buff, EvtBufCopyToClipboard, Index, 1);
        else if (Key == 'V' && !ImgIsFFT(Buff, Index))
            ImgPasteFromClipboard(Buff, Index);
    } else if (Mods == ssShift) {
        // 0 means no line key. Shift with H, V or F stores 1, 2 or -1 as the sub-type for new
        // tools, provided the kind allows such keys.
        const int32_t LineType = Key == 'F' ? -1 : Key == 'V' ? 2 : Key == 'H' ? 1 : 0;
        const TToolKind *K = ToolKindFind(Type);
        if (Key == VkInsert)
            ImgPasteFromClipboard(Buff, Index);
        else if (LineType != 0 && K && K->SubTypeKeys && K->NewSubType)
            ImgToolStateGet()->*(K->NewSubType) = LineType;
    } else if (ZoomKey) {
        Buff->ImgArr[size_t(Index)].OprHdrImg.ZoomImgSign = Key == VkAdd ? 1 : -1;
        EvtPostWnd(Buff, EvtWndResized, Index);
    } else if (Key == VkMultiply) {
        // Stored first, since the fit replaces the zoom.
        ImgStoreZoom(Buff, Index);
        ImgWndFitZoomCode(Buff, Index);
        EvtPostBuf(Buff, EvtBufImgDataChanged, Index);
    }
    // Zoom keys end here; other keys reach the tools even when handled above, Escape included.
    if (!ZoomKey)
        ImgWndKeyDown(Buff, Index, Key, Shift);
}
