#pragma once
// The scale bar tool: a bar of a round metric length with its length beside
// it, laid out in window pixels at a fraction of the image (point 0, 0 ..
// 100000 on both axes) or in a corner (Params[0] 1, 3, 5, 7). Point 1 x is
// the length step 1..20, point 2 the segments and the style, point 3 x the
// bar thickness, point 4 the margin and the inset. The length rule is
// shared with the microscope strip's scale line.
#include "core/Img_H.h"
#include "core/ImgTool_H.h"
#include "core/Type_H.h"

#include <cstdint>

// Where the scale bar is held (MouseToolPos, Hitplace): the ends of a
// horizontal bar, the ends of a vertical one, or its box.
enum TMetricHitPlace : int32_t {
    hpMetricLeft = 2,
    hpMetricBottom = 4,
    hpMetricRight = 6,
    hpMetricTop = 8,
    hpMetricBox = 9,
};

class TCanvas;

void ToolMetricInit();

// Pixels in: a requested bar length in image pixels. Out: Length, a round
// metric length in the default unit (1, 2.5, 5 or 10 times a power of ten
// as a whole number, halved until the bar is at most 3/4 of the image
// width), and Pixels, its length in image pixels. Nothing for an invalid
// index.
void ToolScaleBarLength(PImgBuffer Buff, int32_t Index, double &Length, int32_t &Pixels);

// The layout of the scale bar at Zoom on Canvas, in canvas pixels: the box
// (bar, label and inset), the bar, the text (its top-left is the origin of
// the turned label) and the bar length. Sets the canvas font and stores the
// clamped step, a missing font size (9), the anchor of a corner and the
// label (WideParam). ScaleFont sizes the font by the image window's zoom
// (5..46). False, nothing changed, for a tool that is not a scale bar or
// has fewer than 5 points.
bool ToolMetricLayoutOn(PImgBuffer Buff, int32_t Index, int32_t Tool, double Zoom, TCanvas &Canvas, TRect &Box,
                        TRect &Bar, TRect &Text, int32_t &BarLength, bool ScaleFont);
// Draws the image's first scale bar: Place (-1, -1, -1, -1) at Zoom in the
// canvas's own pixels, a rectangle wider than one pixel as the place of the
// whole image (a page). Nothing on FFT and centred images.
void ToolMetricDrawOn(PImgBuffer Buff, int32_t Index, double Zoom, TCanvas &Canvas, const TRect &Place,
                      bool ScaleFont);
// Image point (X, Y) against the box laid out on the window's canvas: 2 or
// 6 the left or right end of a horizontal bar, 8 or 4 the top or bottom
// end of a vertical one, 9 the box.
bool ToolMetricHitTest(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t X, int32_t Y, TCanvas *Canvas,
                       int32_t &HitPlace);
// A drag of the box moves the anchor (the bar leaves its corner); a drag of
// an end sets the length step on every image of the buffer.
uint32_t ToolMetricMouseEdit(PImgBuffer Buff, tImgToolState &State, int32_t ToolMode, bool &KeepCursorInside);
void ToolMetricSetCursor(PImgBuffer Buff, tImgToolState &State);
