#pragma once
// The double circle tool: two circles about one centre (point 0) through
// points 1 and 2, radii Params[0] and Params[1]; sub-type 1 is the ring
// sector between the rays to points 1 and 2, opening Params[3].
#include "core/Img_H.h"
#include "core/ImgTool_H.h"
#include "core/Type_H.h"

#include <cstdint>

// Where a double circle is held (MouseToolPos, Hitplace): concentric, its
// two circles; as a ring sector, its rays and the handles of its circles.
enum TDblCircleHitPlace : int32_t {
    hpDblCircleLockedCentre = 0, // the centre on a centre-locked image
    hpDblCircleCircle1 = 1,
    hpDblCircleCircle2 = 2,
    hpDblCircleRay1 = 4,
    hpDblCircleRay2 = 5,
    hpDblCircleHandle2 = 6,
    hpDblCircleHandle1 = 7,
    hpDblCircleCentre = 9,
    hpDblCircleInside = 10, // inside the ring or the sector
};

class TCanvas;

void ToolDblCircleInit();

// Hit places: 9 the centre (0 on a centre-locked image), 10 inside the ring
// or sector; concentric 1 and 2 the circles; ring sector 7 the handle of
// circle 1, 6 that of circle 2, 4 ray 1, 5 ray 2.
bool ToolDblCircleHitTest(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t X, int32_t Y, TCanvas *Canvas,
                          int32_t &HitPlace);
uint32_t ToolDblCircleMouseEdit(PImgBuffer Buff, tImgToolState &State, int32_t ToolMode, bool &KeepCursorInside);
void ToolDblCircleDraw(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &Canvas, double Zoom,
                       bool ForPrint);
void ToolDblCircleOutline(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &Canvas, double Zoom);
void ToolDblCircleSetCursor(PImgBuffer Buff, tImgToolState &State);
bool ToolDblCircleKeyDown(PImgBuffer Buff, int32_t Index, int32_t Tool, uint16_t Key, bool Ctrl, bool Shift,
                          bool Alt);
// "R1xR2=" with the radii, the area and the sum (and the angle line of a
// ring sector, with its dotted mark about the centre), above the centre.
void ToolDblCircleDrawLabel(PImgBuffer Buff, int32_t Index, int32_t Tool, double Zoom, int32_t OffsetX,
                            int32_t OffsetY, TCanvas &Canvas, bool ScaleFont);
