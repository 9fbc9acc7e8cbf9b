#pragma once
// The line stripe tool: a line with a width.
#include "core/Img_H.h"
#include "core/ImgTool_H.h"

#include <cstdint>

// Where a line stripe is held (MouseToolPos, Hitplace). With Ctrl an end
// slides along the axis instead.
enum TLnStripeHitPlace : int32_t {
    hpLnStripeLockedStart = 0, // the start on a centre-locked image
    hpLnStripeStart = 1,
    hpLnStripeSide2 = 2, // the long sides
    hpLnStripeMark1 = 3, // the profile marks
    hpLnStripeEndCap = 4,
    hpLnStripeEnd = 5,
    hpLnStripeSide1 = 6,
    hpLnStripeMark2 = 7,
    hpLnStripeStartCap = 8,
    hpLnStripeBody = 10, // the axis and the inside
    hpLnStripeStartCtrl = hpLnStripeStart + hpCtrl,
    hpLnStripeEndCtrl = hpLnStripeEnd + hpCtrl,
};

class TCanvas;

void ToolLnStripeInit();

// Hit places: 1 start and 5 end (not with Ctrl), 3 and 7 the profile marks,
// 2 and 6 the long sides, 4 the cap at the end and 8 at the start, 10 the
// axis and the inside; 0 the start of a stripe on a centre-locked image.
bool ToolLnStripeHitTest(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t X, int32_t Y, TCanvas *Canvas,
                         int32_t &HitPlace);
// As the line's, with the width and the caps; in tools-bound mode an edit
// that takes the band out of the image is undone.
uint32_t ToolLnStripeMouseEdit(PImgBuffer Buff, tImgToolState &State, int32_t ToolMode, bool &KeepCursorInside);
void ToolLnStripeDraw(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &Canvas, double Zoom, bool ForPrint);
void ToolLnStripeOutline(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &Canvas, double Zoom);
void ToolLnStripeSetCursor(PImgBuffer Buff, tImgToolState &State);
bool ToolLnStripeKeyDown(PImgBuffer Buff, int32_t Index, int32_t Tool, uint16_t Key, bool Ctrl, bool Shift,
                         bool Alt);
