#pragma once
// The Blob tool: a pair of equal circles or ellipses (SubType 1) whose
// centres (points 0 and 1) lie mirrored about the image centre. Hit places:
// circles 1 and 7 the rims, 2 and 6 the insides of circle 0 and 1; ellipses
// 1-4 and 6-9 the axis ends, 5 and 10 the boxes of ellipse 0 and 1.
#include "core/Img_H.h"
#include "core/ImgTool_H.h"

#include <cstdint>

// Where a blob is held (MouseToolPos, Hitplace); circles and ellipses share
// the numbers.
enum TBlobHitPlace : int32_t {
    hpBlobNone = 0,
    hpBlobRim0 = 1, // circles
    hpBlobInside0 = 2,
    hpBlobInside1 = 6,
    hpBlobRim1 = 7,
    hpBlobEnd0 = 1, // ellipses: the axis ends (a, 0), (-a, 0), (0, b), (0, -b)
    hpBlobEnd0Last = 4,
    hpBlobBox0 = 5,
    hpBlobEnd1 = 6,
    hpBlobEnd1Last = 9,
    hpBlobBox1 = 10,
    // With Alt an axis end reshapes without turning: these stand for the
    // ends while a drag runs, never stored.
    hpBlobEnd0Alt = 21,
    hpBlobEnd0AltLast = 24,
    hpBlobEnd1Alt = 46,
    hpBlobEnd1AltLast = 49,
};

class TCanvas;

void ToolBlobInit();

bool ToolBlobHitTest(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t X, int32_t Y, TCanvas *Canvas,
                     int32_t &HitPlace);
uint32_t ToolBlobMouseEdit(PImgBuffer Buff, tImgToolState &S, int32_t ToolMode, bool &KeepCursorInside);
void ToolBlobDraw(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &Canvas, double Zoom, bool ForPrint);
// The handles of the active blob of the current type, in ToolActiveColor.
void ToolBlobOutline(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &Canvas, double Zoom);
void ToolBlobSetCursor(PImgBuffer Buff, tImgToolState &S);
