#pragma once
// The Ellipse tool: an axis from point 0 to point 1 and a half-width; the
// blob shares its reset.
#include "core/Img_H.h"
#include "core/ImgTool_H.h"

#include <cstdint>

// Where an ellipse is held (MouseToolPos, Hitplace). With Ctrl the codes of
// the bounding stripe's outline stand for the handles and sides.
enum TEllipseHitPlace : int32_t {
    hpEllipseNone = 0, // also a short side on a centre-locked image
    hpEllipseEndA = 1,
    hpEllipseMinorQ2 = 2, // the minor-axis ends
    hpEllipseCorner = 3,  // the stripe's corner past B, only with Ctrl
    hpEllipseSideB = 4,   // the stripe's short side across B
    hpEllipseEndB = 5,
    hpEllipseMinorQ6 = 6,
    hpEllipseLongSide = 7,
    hpEllipseSideA = 8,
    hpEllipseInside = 9, // never reported: the inside is the body
    hpEllipseBody = 10,
    // With Alt an end slides along the axis: its place plus this while a
    // drag runs, never stored.
    hpEllipseAlt = 20,
    hpEllipseEndAAlt = hpEllipseEndA + hpEllipseAlt,
    hpEllipseEndBAlt = hpEllipseEndB + hpEllipseAlt,
};

class TCanvas;
struct TToolImgGeo;

void ToolEllipseInit();

// The axis from an eighth of the image size above-left of the centre to an
// eighth below-right, with its length and drag points.
void ToolEllipseResetAxis(TToolImg &T, const TToolImgGeo &G);

// ---------------------------------------------------------------------------
// Editing and drawing (ToolEllipse_L_Edit.cpp). Hit places: 1 end A, 5 end
// B, 2 and 6 the minor-axis ends, 7 a long side of the bounding stripe, 4
// and 8 its short sides across B and A, 10 the body; with Ctrl the stripe's
// own codes (3 its corner past B).
bool ToolEllipseHitTest(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t X, int32_t Y, TCanvas *Canvas,
                        int32_t &HitPlace);
uint32_t ToolEllipseMouseEdit(PImgBuffer Buff, tImgToolState &State, int32_t ToolMode, bool &KeepCursorInside);
void ToolEllipseDraw(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &Canvas, double Zoom, bool ForPrint);
// The mark of the grabbed part in the active colour.
void ToolEllipseOutline(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &Canvas, double Zoom);
void ToolEllipseSetCursor(PImgBuffer Buff, tImgToolState &State);
bool ToolEllipseKeyDown(PImgBuffer Buff, int32_t Index, int32_t Tool, uint16_t Key, bool Ctrl, bool Shift,
                        bool Alt);
