#pragma once
// The Marker tool: an anchor (point 0), the height of its flag in window
// pixels (the x of point 1) and the offset of its text box's centre from the
// anchor (point 2), with a pointer line and arrow head from the box to the
// anchor.
#include "core/Img_H.h"
#include "core/ImgTool_H.h"

#include <QtCore/QSize>
#include <QtCore/QString>

#include <cstdint>

// Where a marker is held (MouseToolPos, Hitplace).
enum TMarkerHitPlace : int32_t {
    hpMarkerNone = 0,
    hpMarkerFlag = 1, // the anchor
    hpMarkerBox = 9,  // the text box
    hpMarkerPointer = 10, // the pointer line, or the flag of a marker with text and no pointer
};

class TCanvas;

void ToolMarkerInit();

// The frame of an inactive marker's text box that shows its border.
extern uint32_t MarkerBorderColor;

// The text without leading and trailing blanks and control characters.
QString ToolMarkerTrim(const QString &Text);
// Sets the canvas font as the marker's text is drawn at Zoom (FontSize x
// zoom, rounded half away from zero, at least 6 points) and answers the size
// of Text in it.
QSize ToolMarkerTextSize(TCanvas &Canvas, const TToolImg &T, double Zoom, const QString &Text);

// Hit places: 1 the flag (anchor), 9 the text box, 10 the pointer line (or
// the flag of a marker with text and no pointer); the box is measured in the
// font it is drawn in, on Canvas (no box without one).
bool ToolMarkerHitTest(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t X, int32_t Y, TCanvas *Canvas,
                       int32_t &HitPlace);
// Drags the anchor alone (1), the text box alone (9) or the whole marker
// (10, or 1 and 9 with Shift); while being created the box follows the mouse.
uint32_t ToolMarkerMouseEdit(PImgBuffer Buff, tImgToolState &State, int32_t ToolMode, bool &KeepCursorInside);
// The flag (no text and no pointer shown), the pointer with its arrow head
// and the text box with its background and frames.
void ToolMarkerDraw(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &Canvas, double Zoom, bool ForPrint);
void ToolMarkerSetCursor(PImgBuffer Buff, tImgToolState &State);
// Arrows move the anchor (and the box with it) by one pixel; with tools bound
// to the image not past its edge.
bool ToolMarkerKeyDown(PImgBuffer Buff, int32_t Index, int32_t Tool, uint16_t Key, bool Ctrl, bool Shift,
                       bool Alt);
