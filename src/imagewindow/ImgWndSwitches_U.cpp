#include "imagewindow/ImgWndSwitches_U.h"

#include "imagebuffer/ImgBuff_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "services/EventProc_L.h"

std::function<void(PImgBuffer, int32_t)> ImgWndSyncToolButtonsHook;
std::function<void(PImgBuffer)> ImgBuffApplyPanelsHook;

namespace {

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
    if (ToolType == 3 || ToolType == 16)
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
