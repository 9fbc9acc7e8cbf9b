#pragma once
// Showing a tool-mode configuration on a tool bar.
#include "core/ImgToolMode_H.h"

#include <cstdint>

class QToolBar;
class QToolButton;

// The handler every tool-mode button calls when it is released; the button
// carries its configuration's UITag in "Tag".
using TToolModeMouseUpFn = void (*)(QToolButton *Button);

// Puts ConfigList[ActiveTool] on the bar: slot k on button k + 1 (button 0
// is left alone; the bar gets its ToolModeBtnSlots + 1 buttons the first
// time). A slot of button number 0 is a disabled spacer. A button's image
// index goes to its "ImageIndex" property, plus ToolModeBarImageCount when
// it is down or the active slot. The bar then takes the width of its shown
// buttons. Changed: a visible bar had some button property changed.
void ToolModeBtnApply(const tToolTBButtons &Cfg, QToolBar *Bar, TToolModeMouseUpFn OnMouseUp, bool &Changed);
// Count of the images of the tool-mode bar's image list; image i + this
// count is the pressed look of image i. 0 until that list is loaded.
extern int32_t ToolModeBarImageCount;
