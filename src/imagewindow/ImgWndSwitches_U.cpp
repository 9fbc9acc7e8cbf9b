/*
 * Changes which tool buttons and panels an image buffer shows, and switches the type of its active
 * cursor tool. The button and panel setters store a flag in the buffer first, then call an
 * optional hook so the interface can catch up; panel changes also post window events. A cursor
 * change starts at one image and, outside single-form mode, is copied to the active cursors of the
 * buffer's other images.
 */
#include "imagewindow/ImgWndSwitches_U.h"

#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "services/EventProc_L.h"
#include "tools/ImgTool_L.h"

// Either hook may be left empty; the callers test it first, so the flags are still stored without
// it.
std::function<void(PImgBuffer, int32_t)> ImgWndSyncToolButtonsHook;
std::function<void(PImgBuffer)> ImgBuffApplyPanelsHook;

namespace {

// In single-form mode only the active image is synced; otherwise each visible window is.
void SwSyncButtons(PImgBuffer Buff)
{
    if (!ImgWndSyncToolButtonsHook)
        return;
    if (ImgBuffIsSingleForm(Buff)) {
        ImgWndSyncToolButtonsHook(Buff, ImgBuffGetActive(Buff));
        return;
    }
    const int32_t Count = ImgBuffGetCount(Buff);
    for (int32_t I = 0; I < Count; ++I)
        if (ImgWndIsVisible(Buff, I))
            ImgWndSyncToolButtonsHook(Buff, I);
}

void SwSetToolButton(PImgBuffer Buff, int32_t ToolType, bool Visible)
{
    if (!Buff || ToolType < 0 || ToolType >= ToolTypeCount)
        return;
    Buff->VisBtnToolsWnd[size_t(ToolType)] = Visible;
    SwSyncButtons(Buff);
}

// The member pointer picks the flag, so both panels share one sequence. The flag is written before
// the hook runs, so the hook can read the new value. A resize event follows for each image index.
void SwSetPanel(PImgBuffer Buff, bool tImgBuff::*Switch, bool Value, TWndEvent Event)
{
    if (!Buff)
        return;
    Buff->*Switch = Value;
    if (ImgBuffApplyPanelsHook)
        ImgBuffApplyPanelsHook(Buff);
    EvtPostWnd(Buff, Event, 0);
    const int32_t Count = ImgBuffGetCount(Buff);
    for (int32_t I = 0; I < Count; ++I)
        EvtPostWnd(Buff, EvtWndResized, I);
}

} // namespace

void ImgWndShowToolButton(PImgBuffer Buff, int32_t ToolType)
{
    // Stripe and Grid buttons are never offered.
    if (ToolType == ttStripe || ToolType == ttGrid)
        return;
    SwSetToolButton(Buff, ToolType, true);
}

void ImgWndHideToolButton(PImgBuffer Buff, int32_t ToolType)
{
    SwSetToolButton(Buff, ToolType, false);
}

void ImgBuffSetModePanelVisible(PImgBuffer Buff, bool Value)
{
    SwSetPanel(Buff, &tImgBuff::bVisibleModeToolPanel, Value, EvtWndViewSwitches);
}

void ImgBuffSetBottomPanelVisible(PImgBuffer Buff, bool Value)
{
    SwSetPanel(Buff, &tImgBuff::bVisibleBotPanel, Value, EvtWndBottomPanel);
}

namespace {

// Returns null for a bad index, no active cursor, or a tool index outside the array.
PToolImg SwActiveCursor(PImgBuffer Buff, int32_t Index)
{
    int32_t Tool = -1;
    if (!ImgIndexValid(Buff, Index) || !ImgToolFindActive(Buff, Index, ttCursor, -1, Tool))
        return nullptr;
    const tToolImgArr &Tools = Buff->ImgArr[size_t(Index)].OprHdrImg.ToolImgArr;
    return Tool >= 0 && size_t(Tool) < Tools.size() ? Tools[size_t(Tool)].get() : nullptr;
}

} // namespace

void ImgWndSetCursorType(PImgBuffer Buff, int32_t Index, int32_t Type)
{
    if (!ImgIndexValid(Buff, Index) || Type < 0 || Type > 3)
        return;
    // Types 0 and 1 are remembered even if this image turns out to have no active cursor.
    if (Type <= 1)
        if (tImgToolState *S = ImgToolStateGet())
            S->LastCursorType = Type;
    PToolImg Cursor = SwActiveCursor(Buff, Index);
    if (!Cursor)
        return;
    // An out-of-range stored value counts as 0: with 7 stored, a request for 2 goes on, while a
    // request for 0 returns here.
    const int32_t Now = Cursor->FlagsTool >= 0 && Cursor->FlagsTool <= 3 ? Cursor->FlagsTool : 0;
    if (Now == Type)
        return;
    Cursor->FlagsTool = Type;
    ImgToolSetCurrType(Buff, Index, ttCursor, -1);
    ImgBuffSetContrastMode(Buff, Type <= 1 ? cmCursor : Type == 2 ? cmColumn : cmLine, Index);
    EvtPostWnd(Buff, EvtWndRender, Index);
    EvtPostBuf(Buff, EvtBufMagnifierRefresh, Index);
    EvtPostBuf(Buff, EvtBufToolsChanged, Index);
    // Single-form mode stops here, so the other images' cursors keep their type.
    if (Buff->flgSingleForm) {
        EvtPostBuf(Buff, EvtBufImgDataChanged, Buff->iActImg);
        return;
    }
    for (int32_t J = 0; J < int32_t(Buff->ImgArr.size()); ++J) {
        PToolImg Other = J == Index ? nullptr : SwActiveCursor(Buff, J);
        if (!Other)
            continue;
        // The type is stored even when another tool is current there; only the refresh events are
        // skipped.
        Other->FlagsTool = Type;
        if (Buff->ImgArr[size_t(J)].OprHdrImg.CurrTypeTool != ttCursor)
            continue;
        if (!ToolSyncEnabled) {
            EvtPostWnd(Buff, EvtWndRender, J);
            EvtPostBuf(Buff, EvtBufMagnifierRefresh, J);
        } else if (ImgWndIsVisible(Buff, J)) {
            EvtPostBuf(Buff, EvtBufImgDataChanged, J);
        }
    }
}
