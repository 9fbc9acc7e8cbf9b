#pragma once
// The preview navigator of the Buffers window: a small picture of the active
// image with the rectangle of the part its window shows. Dragging inside the
// rectangle pans the window, dragging an edge or a corner zooms it, a click
// centres it on the clicked point. Box is the paint box's client rectangle;
// the picture in it is the image fitted into Box keeping its aspect and
// centred. Main thread only.
#include "core/Img_H.h"
#include "core/Type_H.h"

#include <cstdint>

class TCanvas;

// Part of the view rectangle under a point (RectHitTest, tolerance 1): 0 off
// it, 1..8 corners and edges, 9 inside.
extern TPoint GlyphDownPos;
extern TPoint GlyphViewCentre;
extern double GlyphZoomAtDown;
extern int32_t GlyphHitCode;

// Image pixels per box pixel (Sx, Sy), the picture's origin (Ox, Oy) and
// rectangle P. False for an invalid index, an empty visible part, a whole
// image in view, or a picture without width or height.
bool ImgGlyphGetScale(PImgBuffer Buff, int32_t Index, const TRect &Box, double &Sx, double &Sy, int32_t &Ox,
                      int32_t &Oy, TRect &P);
// A box point to the image point under it (halves to even).
void ImgGlyphToImage(double Sx, double Sy, int32_t Ox, int32_t Oy, TPoint &Pt);
// The visible part in box pixels; (0, 0, 0, 0) and false when there is none
// to show (see ImgGlyphGetScale) or the buffer fits its images to their
// windows.
bool ImgGlyphGetViewRect(PImgBuffer Buff, int32_t Index, const TRect &Box, TRect &R);
// Outlines the view rectangle in pure green with the inside tinted; nothing
// without one. True.
bool ImgGlyphDrawViewRect(PImgBuffer Buff, int32_t Index, TCanvas &Canvas, const TRect &Box);

// Cursors the box's panel shows while the mouse moves over it.
enum TGlyphCursor : int32_t {
    gcUnchanged = -1, gcDefault = 0, gcSizeNWSE = 1, gcSizeWE = 2, gcSizeNESW = 3, gcSizeNS = 4, gcMove = 5
};
// Mouse handlers of the box. LeftHeld: the left button is down during the
// move. Cursor: what the panel shows now.
void ImgGlyphMouseDown(PImgBuffer Buff, int32_t Index, const TRect &Box, bool Left, int32_t X, int32_t Y);
void ImgGlyphMouseMove(PImgBuffer Buff, int32_t Index, const TRect &Box, bool LeftHeld, int32_t X, int32_t Y,
                       int32_t &Cursor);
void ImgGlyphMouseUp(PImgBuffer Buff, int32_t Index, const TRect &Box, int32_t X, int32_t Y, int32_t &Cursor);
// The zoom code of a zoom factor: 1 near 0, -Round(1 / Z) below 1, else
// Round(Z); within -24..24, -1 shown as 1.
int32_t ImgGlyphZoomCode(double Z);
