#pragma once
// The buffer-wide switches of image windows that the Settings dialog and the
// popup menus set: which tool buttons the windows show, the mode tool bar
// and the bottom panel. Each switch is stored in the buffer record and the
// windows follow through the hooks the image windows install and the window
// events posted here. Main thread only.
#include "core/Img_H.h"
#include "imagewindow/ImgWnd_U.h"

#include <cstdint>
#include <functional>

// Brings the tool buttons of the image's window in line with the buffer's
// VisBtnToolsWnd. Installed by the image windows; empty until then.
extern std::function<void(PImgBuffer Buff, int32_t Index)> ImgWndSyncToolButtonsHook;
// Applies the buffer's panel switches to every window it has. Installed by
// the image windows; empty until then.
extern std::function<void(PImgBuffer Buff)> ImgBuffApplyPanelsHook;

// The tool-button slot of ToolType (0 .. ToolTypeCount - 1) is switched on or
// off, then the buttons are synchronised: of the active image in a
// single-window buffer, else of every image whose window is visible. Showing
// leaves types 3 (Stripe) and 16 (Grid) alone; a type outside the slots
// changes nothing.
void ImgWndShowToolButton(PImgBuffer Buff, int32_t ToolType);
void ImgWndHideToolButton(PImgBuffer Buff, int32_t ToolType);
// Stores the buffer's mode-tool-bar (bottom-panel) switch, applies the
// panels, posts window event 2111 (2112) for image 0 and 2015 for every image.
void ImgBuffSetModePanelVisible(PImgBuffer Buff, bool Value);
void ImgBuffSetBottomPanelVisible(PImgBuffer Buff, bool Value);
// ImgWndSetCursorType: in ImgWnd_U.h, where the tool-mode bar reaches it.
