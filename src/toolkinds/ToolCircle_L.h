#pragma once
// The Circle tool: a centre (point 0) and a radius (Params[0]); point 1 is
// the rim point of the last drag, read only for its direction. The double
// circle and the sector share its event step, cursor and key start.
#include "core/Img_H.h"
#include "core/ImgTool_H.h"
#include "core/Type_H.h"

#include <cstdint>

// Where a circle is held (MouseToolPos, Hitplace).
enum TCircleHitPlace : int32_t {
    hpCircleLockedCentre = 0, // the centre or inside on a centre-locked image
    hpCircleCentre = 1,       // the centre or inside
    hpCircleRim = 2,
};

class TCanvas;

void ToolCircleInit();

// Hit places: 1 the centre or inside (0 on a centre-locked image), 2 the rim.
bool ToolCircleHitTest(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t X, int32_t Y, TCanvas *Canvas,
                       int32_t &HitPlace);
uint32_t ToolCircleMouseEdit(PImgBuffer Buff, tImgToolState &State, int32_t ToolMode, bool &KeepCursorInside);
void ToolCircleDraw(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &Canvas, double Zoom, bool ForPrint);
// The mark of the grabbed part in the active colour.
void ToolCircleOutline(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &Canvas, double Zoom);
void ToolCircleSetCursor(PImgBuffer Buff, tImgToolState &State);
// Arrows move a grabbed centre or grow (Right, Up, keypad +) and shrink
// (Left, Down, keypad -) a grabbed rim by one pixel.
bool ToolCircleKeyDown(PImgBuffer Buff, int32_t Index, int32_t Tool, uint16_t Key, bool Ctrl, bool Shift,
                       bool Alt);
// "R=" with the radius, the area and the sum, beside the centre.
void ToolCircleDrawLabel(PImgBuffer Buff, int32_t Index, int32_t Tool, double Zoom, int32_t OffsetX, int32_t OffsetY,
                         TCanvas &Canvas, bool ScaleFont);

// ---------------------------------------------------------------------------
// Shared by the circular kinds.

// Numeric-pad plus and minus.
constexpr uint16_t ToolKeyPadPlus = 107, ToolKeyPadMinus = 109;
// The image's tool mode alone.
int32_t ToolCircularMode(PImgBuffer Buff, int32_t Index);
// On an image with the centre flag, the tool's centre (point 0) becomes the
// image's centre.
void ToolCircularSetImageCentre(PImgBuffer Buff, int32_t Index, int32_t Tool);
// The cursor over the tool under the mouse: the move cursor (4) while it
// is selected or Shift alone is held, else Code's (none for -1).
void ToolCircularSetCursor(PImgBuffer Buff, tImgToolState &S, int32_t (*Code)(PImgBuffer, const tImgToolState &));
// The first step of an arrow key: true when it is the whole answer (Done):
// the key moved the selected tools together, or it is no arrow.
bool ToolCircularKeyStart(PImgBuffer Buff, int32_t Index, int32_t Tool, uint16_t Key, int32_t &DX, int32_t &DY,
                          bool &Done);
// Guide lines belong to this tool now: the active tool of the current type
// while the left button drags it (Near) or while it is created.
bool ToolCircularGuides(PImgBuffer Buff, int32_t Index, const TToolImg &T, bool Near, bool Creating);
