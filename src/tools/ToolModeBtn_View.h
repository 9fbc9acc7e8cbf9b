#pragma once
// Showing a tool-mode configuration on a tool bar.
#include "core/ImgToolMode_H.h"

#include <QtCore/Qt>

#include <cstdint>

class QToolBar;
class QToolButton;
struct TImageList;

// The handler every tool-mode button calls when a mouse button is released
// over it (a left click after the button toggled); the button carries its
// configuration's UITag in "Tag".
using TToolModeMouseUpFn = void (*)(QToolButton *Button, Qt::MouseButton MouseButton);

// Puts ConfigList[ActiveTool] on the bar: slot k on button k + 1 (button 0
// is left alone; the bar gets its ToolModeBtnSlots + 1 buttons the first
// time). A slot of button number 0 is a disabled spacer. A button's image
// index goes to its "ImageIndex" property, plus ToolModeDownImgOffset when
// it is down or the active slot; its icon is that image of
// ToolModeBarImages, in its pressed look then. The bar then takes the width
// of its shown buttons. Changed: a visible bar had some button property
// changed.
void ToolModeBtnApply(const tToolTBButtons &Cfg, QToolBar *Bar, TToolModeMouseUpFn OnMouseUp, bool &Changed);
// Count of the images of the tool-mode bar's image list; image i + this
// count is the pressed look of image i. 0 until that list is loaded.
extern int32_t ToolModeBarImageCount;
// The glyphs of the tool-mode bars: ToolModeBarImageCount images followed by
// their pressed looks; none until the tool-mode resources load them.
extern const TImageList *ToolModeBarImages;
