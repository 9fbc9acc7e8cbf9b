// Keys on the focused image's tools.
#include "toolkinds/ImgToolMode_L.h"

#include "core/Events_H.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagebuffer/Img_L.h"
#include "platform/KeyCodes.h"
#include "services/EventProc_L.h"
#include "toolkinds/ImgToolModeRes_L.h"
#include "tools/ImgTool_L.h"
#include "tools/ToolKind_L.h"

#include <algorithm>

namespace {

// The test is a range over the tm constants, so it relies on their order: a mode placed between
// tmCreateWait and tmCreatingArc counts as creating too.
bool KeyCreating(PImgBuffer Buff, int32_t Index)
{
    int32_t Mode = 0, NT = -1, NS = -1;
    ImgGetToolMode(Buff, Index, Mode, NT, NS);
    return Mode >= tmCreateWait && Mode <= tmCreatingArc;
}

// The active tool of the image's current type, -1 without one.
int32_t KeyActiveTool(PImgBuffer Buff, int32_t Index, int32_t &Type)
{
    // Type is an output on the failing path as well: with a current type but no active tool the
    // result is -1, yet KeyStep still reads Type for its window message.
    Type = -1;
    int32_t A = -1;
    if (!ImgToolGetCurrType(Buff, Index, Type) || Type < 0)
        return -1;
    if (!ImgToolFindActive(Buff, Index, Type, -1, A) || !ImgToolIsValid(Buff, Index, A))
        return -1;
    return A;
}

// Steps the active tool's hit place forward or back, then puts the image cursor on the handle it
// reached. The result tells ToolKeyProcess whether to announce an edit.
bool KeyHandle(PImgBuffer Buff, int32_t Index, bool Next)
{
    int32_t Type = -1;
    const int32_t A = KeyActiveTool(Buff, Index, Type);
    if (A < 0)
        return false;
    const bool Changed = Next ? ImgToolNextHitplace(Buff, Index, A) : ImgToolPrevHitplace(Buff, Index, A);
    // A HandleStepStill kind returns true here with its hit place changed, but neither
    // MouseToolPos nor the cursor follows.
    if (!Changed || ToolKindIs(Type, &TToolKind::HandleStepStill))
        return Changed;
    const int32_t Place = ImgToolGetHitplace(Buff, Index, A);
    ImgToolStateGet()->MouseToolPos = Place;
    int32_t X = 0, Y = 0, W = 0, H = 0;
    ToolGetHandlePoint(Buff, Index, A, X, Y, Place);
    ImgGetSize(Buff, Index, W, H);
    // A handle may lie off the image: X = 700 on a 640 pixel wide image becomes 639. The inner max
    // keeps the upper bound at 0 or more, since std::clamp needs bounds in order.
    ImgToolSetCursorPos(Buff, Index, std::clamp(X, 0, std::max(W - 1, 0)), std::clamp(Y, 0, std::max(H - 1, 0)));
    ImgSetChanged(Buff, Index, true);
    return true;
}

// Hands the key to the active tool's kind, brings the tool back inside the image, then lets the
// cursor tool follow. A disabled tool skips all of that and gives false.
bool KeyStep(PImgBuffer Buff, int32_t Index, uint16_t Key, bool Ctrl, bool Shift, bool Alt)
{
    int32_t Type = -1;
    const int32_t A = KeyActiveTool(Buff, Index, Type);
    bool Changed = false;
    if (A >= 0 && ImgToolGetEnable(Buff, Index, A) != 0) {
        Changed = ToolKindKeyDown(Buff, Index, A, Key, Ctrl, Shift, Alt);
        bool Moved = false;
        ImgToolKeepInside(Buff, Index, Type, A, Moved);
        // With bound tools, a key the kind did not act on still counts as a change, so the cursor
        // step below and the caller's announcement both run.
        if (Buff->bIsToolsBound && !Changed) {
            ImgToolResetOutside(Buff, Index, Type, A, Moved);
            Changed = true;
        }
        const TToolKind *Kind = ToolKindFind(Type);
        // When the cursor is itself the active tool it has already taken the key above; following
        // would step it twice. A kind with no CursorFollowsKeys function is followed at any hit
        // place.
        const bool CursorFollows = Type != ttCursor && (!Kind || !Kind->CursorFollowsKeys ||
                                                        Kind->CursorFollowsKeys(ImgToolGetHitplace(Buff, Index, A)));
        int32_t C = -1;
        if (Changed && CursorFollows && ImgToolFindActive(Buff, Index, ttCursor, -1, C) &&
            ImgToolIsValid(Buff, Index, C)) {
            int32_t W = 0, H = 0;
            ImgGetSize(Buff, Index, W, H);
            // The bounds are inclusive: 640 by 480 pixels gives 0..639 and 0..479.
            const TRect R{0, 0, W - 1, H - 1};
            if (Key != VkAdd && Key != VkSubtract)
                ToolKindKeyDown(Buff, Index, C, Key, Ctrl, Shift, Alt);
            // A tool that was pushed back takes the cursor with it for any key, whereas plus and
            // minus without such a push leave the cursor where it is.
            if (Moved) {
                ImgToolPlaceInRect(Buff, Index, C, R, false);
            } else if (Key != VkAdd && Key != VkSubtract) {
                int32_t X = 0, Y = 0;
                ImgToolGetPointXY(Buff, Index, C, 0, X, Y);
                ImgToolSetDblPoint(Buff, Index, C, 0, std::clamp(X, 0, std::max(R.Right, 0)),
                                   std::clamp(Y, 0, std::max(R.Bottom, 0)));
            }
        }
    }
    // This stands outside the enable test, so the window hears of the key even when no tool
    // changed.
    if (ToolKindIs(Type, &TToolKind::GroupWindow))
        EvtSendWnd(Buff, EvtWndPolygonChanged, Index);
    return Changed;
}

// Removes either one vertex or the whole selection. It returns nothing, so ToolKeyProcess
// announces no edit for Delete.
void KeyDelete(PImgBuffer Buff, int32_t Index)
{
    int32_t Type = -1;
    const int32_t A = KeyActiveTool(Buff, Index, Type);
    if (A < 0)
        return;
    // The active tool's own kind decides, not the kind set for new ones.
    const int32_t Sub = ImgToolGetSubType(Buff, Index, A);
    const bool Vertices = ToolKindVertexList(Type, Sub);
    if (!Vertices) {
        ToolModeDeleteSelected(Buff, Index, true);
        return;
    }
    // While a vertex list is being created Delete does nothing; tools without vertices were dealt
    // with above, whatever the mode.
    if (KeyCreating(Buff, Index))
        return;
    const PToolImg T = ImgToolGet(Buff, Index, A);
    const TToolKind *Kind = ToolKindFind(Type);
    // A held segment, or a vertex the tool cannot lose: the tool goes.
    if (T->nShowMode != 0 || !Kind || !Kind->DeleteVertex || !Kind->DeleteVertex(Buff, Index, A))
        ToolModeDeleteSelected(Buff, Index, true);
}

// A MadeOnSelect kind is created at once if the image has none, and the result is true. Other
// kinds only enter the waiting mode; the tool comes with the next mouse press, so there is no edit
// to announce yet.
bool KeyInsert(PImgBuffer Buff, int32_t Index, int32_t KeyToolType)
{
    tImgToolState &S = *ImgToolStateGet();
    if (ToolKindIs(KeyToolType, &TToolKind::MadeOnSelect)) {
        int32_t N = 0;
        ImgToolCount(Buff, Index, KeyToolType, -1, N);
        if (N == 0)
            ImgToolCreateNew(Buff, Index, KeyToolType, -1);
        ToolModeStartCreate(Buff, Index, tmNone, KeyToolType, -1);
        S.hMouseImg = Index;
        return true;
    }
    if (KeyCreating(Buff, Index))
        return false;
    ToolModeStartCreate(Buff, Index, tmCreateWait, KeyToolType, -1);
    // Forgets the tool of the last press; ToolMouseCreate fills the index in again when the new
    // tool exists.
    S.MouseToolInd = -1;
    S.hMouseImg = Index;
    return false;
}

} // namespace

void ToolKeyHandler(PImgBuffer Buff)
{
    const tImgToolState &S = *ImgToolStateGet();
    // The window hands over the modifiers of the event, left and right keys alike.
    ToolKeyProcess(Buff, S.hKeyImg, S.KeyEvent, S.KeyToolType, S.KeyPressed, (S.KeyShiftState & ssCtrl) != 0,
                   (S.KeyShiftState & ssShift) != 0, (S.KeyShiftState & ssAlt) != 0);
}

// Returns true only for keys that reported a change, which is then announced once at the end. Tab
// and Delete may act and still return false.
bool ToolKeyProcess(PImgBuffer Buff, int32_t Index, uint16_t Key, int32_t KeyToolType, bool KeyDown, bool Ctrl,
                    bool Shift, bool Alt)
{
    // One step per press: the key up of Tab steps nothing.
    if (!KeyDown || !ImgIndexValid(Buff, Index))
        return false;
    const bool Plain = !Ctrl && !Shift && !Alt;
    bool Changed = false;
    switch (Key) {
    case VkTab:
        if (Plain && ImgBuffGetToolPanelVis(Buff)) {
            int32_t Type = -1;
            if (ImgToolNextTypeInOrder(Buff, Index, Type))
                ImgToolSetCurrType(Buff, Index, Type, -1);
        }
        return false;
    // Changed is set whatever the call found, so Page Down and Page Up are announced even if the
    // active tool stays the same.
    case VkNext:
        ImgToolActivatePrev(Buff, Index);
        Changed = true;
        break;
    case VkPrior:
        ImgToolActivateNext(Buff, Index);
        Changed = true;
        break;
    case VkHome:
    case VkEnd:
        Changed = KeyHandle(Buff, Index, Key == VkHome);
        break;
    case VkLeft:
    case VkUp:
    case VkRight:
    case VkDown:
    case VkAdd:
    case VkSubtract:
        // Arrows, plus and minus with Ctrl are left alone, so KeyStep is reached only with Ctrl
        // false.
        if (!Ctrl)
            Changed = KeyStep(Buff, Index, Key, Ctrl, Shift, Alt);
        break;
    case VkDelete:
        KeyDelete(Buff, Index);
        break;
    case VkInsert:
        if (Plain)
            Changed = KeyInsert(Buff, Index, KeyToolType);
        break;
    default:
        break;
    }
    if (Changed)
        ImgToolAnnounceEdited(Buff, Index);
    return Changed;
}
