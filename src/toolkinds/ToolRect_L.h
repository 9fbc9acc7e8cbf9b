#pragma once
// The Rectangle tool: two opposite corners and a turn.
#include "core/Img_H.h"
#include "core/ImgTool_H.h"
#include "imagebuffer/Geometry_L.h"

#include <cstdint>

// Where a rectangle is held (MouseToolPos, Hitplace): the codes of
// RectHitTestPts in the rectangle's own frame. P0 is its top-left corner,
// P1 the bottom-right one, which Alt turns.
enum TRectHitPlace : int32_t {
    hpRectNone = htOutside,
    hpRectTopLeft = htTopLeft,
    hpRectLeft = htLeft,
    hpRectBottomLeft = htBottomLeft,
    hpRectBottom = htBottom,
    hpRectBottomRight = htBottomRight,
    hpRectRight = htRight,
    hpRectTopRight = htTopRight,
    hpRectTop = htTop,
    hpRectInside = htInside,
};

class TCanvas;

void ToolRectInit();

// ---------------------------------------------------------------------------
// Editing and drawing (ToolRect_L_Edit.cpp). Point 0 is the corner P0,
// point 1 the opposite corner P1; Params[0] and Params[1] the width and
// height in the rectangle's own frame (turned back by RotAngle). Hit places
// are those of RectHitTestPts on the own frame: 1 top-left (P0) ... 5
// bottom-right (P1) ... 8 top, 9 inside.
bool ToolRectHitTest(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t X, int32_t Y, TCanvas *Canvas,
                     int32_t &HitPlace);
uint32_t ToolRectMouseEdit(PImgBuffer Buff, tImgToolState &State, int32_t ToolMode, bool &KeepCursorInside);
void ToolRectDraw(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &Canvas, double Zoom, bool ForPrint);
// The mark of the grabbed part in the active colour.
void ToolRectOutline(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &Canvas, double Zoom);
void ToolRectSetCursor(PImgBuffer Buff, tImgToolState &State);
// Arrows move the grabbed part (Shift the whole rectangle, Alt at the
// bottom-right corner turns it); keypad + and - grow and shrink it at P1.
bool ToolRectKeyDown(PImgBuffer Buff, int32_t Index, int32_t Tool, uint16_t Key, bool Ctrl, bool Shift,
                     bool Alt);
// A rectangle drawn up or to the left gets P0 at its own-frame top-left
// and a width and height of at least 0.
void ToolRectNormalize(TToolImg &T);
