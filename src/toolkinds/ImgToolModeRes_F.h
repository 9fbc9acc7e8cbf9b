#pragma once
// Tool-mode selection and creation: the layer between an image window's
// tool controls and the tool model; it shows each image's tool-mode bar
// configuration on the window's tool-mode bar. The procedures are declared
// widget-free in ImgToolModeRes_L.h for the model.
#include "toolkinds/ImgToolModeRes_L.h"

#include <QtCore/Qt>

class QToolButton;

// The image of the tool-mode bar clicked last (its bar's "Tag").
extern int32_t ToolModeImage;
int32_t ToolModeGetImage();
// The glyphs of the tool-mode bars, made once: the designed images and their
// pressed looks (ToolModeBarImages, ToolModeBarImageCount).
void ToolModeResLoadImages();
// A mouse button released over a tool-mode bar button: acts on image
// ToolModeImage of WndImgBuff by the button's number, then shows the bars of
// every image of the buffer again.
void OnToolModeMouseUp(QToolButton *Button, Qt::MouseButton MouseButton);
