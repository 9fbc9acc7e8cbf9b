#pragma once
// The procedural layer over image windows: creating, destroying, showing,
// hiding and placing the window of an image slot, the image index a window
// shows, and the texts and geometry other code asks of a window. Every
// operation addresses an image as (buffer, image index), runs on the main
// thread and does nothing for an invalid index or an image without a window
// unless said otherwise. Window events go on the buffer's WindowServerID
// channel with the buffer as first and the image index as second parameter.
#include "core/Img_H.h"
#include "core/Type_H.h"

#include <QtCore/QString>
#include <cstdint>

class QWidget;

// Registers (or finds) the event server "IMGWND_SERVER" and returns its id.
intptr_t ImgWndGetServerID();

// Whether the image has a window (ImgGetWnd of the image buffers: image 0's
// in a single-window buffer).
bool ImgHasWnd(PImgBuffer Buff, int32_t Index);

// Creates the window of an image slot (slot 0 in single-window buffers) and
// sends window event 2001. True when the slot has a window afterwards.
bool ImgWndCreate(PImgBuffer Buff, int32_t Index);
// Sends 2002 at once, marks the window destroyed, clears the slot's ImgForm
// and frees the window; nothing for an invalid index or without a window.
void ImgWndDestroy(PImgBuffer Buff, int32_t Index);
// Shows the window, creating it first when Create is set; false when there
// is none.
bool ImgWndShow(PImgBuffer Buff, int32_t Index, bool Create);
// Hides the window and its magnifier; false only when there is no window.
bool ImgWndHide(PImgBuffer Buff, int32_t Index);
// Whether the image has a window and that window is visible.
bool ImgWndIsVisible(PImgBuffer Buff, int32_t Index);
// Tells the window (window 0 in single-window buffers) which image it shows;
// nothing when image 0 is not valid or there is no window.
void ImgWndSetIndex(PImgBuffer Buff, int32_t Index);
// The magnifier window attached to the image's window, or nullptr.
QWidget *ImgWndGetMagnifier(PImgBuffer Buff, int32_t Index);
// Whether that magnifier exists and is visible.
bool ImgWndMagnifierVisible(PImgBuffer Buff, int32_t Index);
// Shows or hides the file panel of an image window; nothing for nullptr.
void ImgWndSetFilePanelVisible(TImgWnd *Wnd, bool Visible);

// Re-places and resizes the window for its zoom; posts window event 2014 and
// buffer event 1007 when the zoom factor changed or Force is set. Skipped in
// a single-window buffer for any index but the active image.
void ImgWndUpdatePlacement(PImgBuffer Buff, int32_t Index, bool Force);
// The part of the image, in image pixels (inclusive), that its window shows:
// the whole image without a window, (0, 0, 1, 1) for an invalid index.
void ImgWndGetVisibleRect(PImgBuffer Buff, int32_t Index, TRect &Rect);

// Kind 0: the current tool readout's unit name translated in the section
// "ImgWnd"; kind 1: its coordinate text. InfoText for TextKind 0: "<$Magn$>"
// translated, ":" and EMSMagnification; 1: "<$HV$>:" translated and
// EMSHightVoltage / 1000; 2: "<$eV$>:" translated and EMSEnergy. Other kinds
// give empty texts; an invalid index leaves both texts untouched.
void ImgWndInfoTexts(PImgBuffer Buff, int32_t Index, int32_t Kind, int32_t TextKind, QString &Text,
                     QString &InfoText);
// Rebuilds the caption and status line of the image's magnifier window from
// the buffer's magnifier settings; nothing without a magnifier.
void ImgMagnUpdateCaption(PImgBuffer Buff, int32_t Index);

// How strongly an image is reduced on screen: divisor 1 and false for an
// index outside the buffer or an image without a shown area; otherwise the
// reduction of the displayed zoom code. The program block installs it into
// ImgSampleStepHook.
bool ImgWndRenderDivisor(PImgBuffer Buff, int32_t Index, int32_t &Divisor);
// The render code of a shown area W x H (inclusive sizes) at zoom code Zoom:
// an area wider or higher than 8192 pixels forces a reduction.
int32_t ImgWndRenderCode(int32_t Zoom, int32_t W, int32_t H);

// ---- buffer preview ----
// Redraws the buffer's preview bitmap (hGlyphImg) from image Index over its
// displayed range; false for an index outside the buffer.
bool ImgUpdatePreview(PImgBuffer Buff, int32_t Index);
// Draws image Index into the dynamic bitmap Handle as an ImgPreviewSide
// square, centred and with its aspect kept, values Lo..Hi spread over the
// image's palette (colour images by channel; in threshold mode through the
// range palette, which still counts its histogram). 32 bits, alpha 255.
// False, the bitmap unchanged, for an invalid index or the handle -1; false
// with a black bitmap when the pixels cannot be read.
bool ImgPreviewBuild(PImgBuffer Buff, int32_t Index, double Lo, double Hi, int32_t Handle);
