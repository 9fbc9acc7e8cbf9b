#pragma once
// The Line tool; the line stripe builds on its start and placement.
#include "core/Img_H.h"
#include "core/ImgTool_H.h"

#include <cstdint>

// Where a line is held (MouseToolPos, Hitplace); the line stripe shares the
// ends and the body. With Ctrl an end slides along the line instead.
enum TLineHitPlace : int32_t {
    hpLineLockedStart = 0, // the start on a centre-locked image
    hpLineStart = 1,
    hpLineMark1 = 2, // the profile marks, while the spectrum window shows
    hpLineEnd = 5,
    hpLineMark2 = 6,
    hpLineBody = 10,
    hpLineStartCtrl = hpLineStart + hpCtrl,
    hpLineEndCtrl = hpLineEnd + hpCtrl,
};

class TCanvas;
struct tBufPxl;
struct TToolImgGeo;
struct TToolNew;
struct TToolPlace;

void ToolLineInit();

// A new two-ended tool from its centre start to End (point 2 on point 1),
// turned by 14 degrees for every tool of its type before it, with the
// type colour, Width in Params[0], its length parameters and hit place 10.
void ToolLineStart(PImgBuffer Buff, int32_t Index, int32_t Type, TToolImg &T, const TToolNew &New,
                   const TDoublePoint &End, double Width);
// The ends at a quarter of the centre in from the top-left and the
// bottom-right corner.
void ToolLineResetEnds(TToolImg &T, const TToolImgGeo &G);
// From the rectangle's middle a quarter of its size down and right, turned
// by 11 degrees for every tool of its type before it; a stripe gets the
// width of a quarter of its length, at least 2.
void ToolLinePlace(TToolImg &T, const TToolPlace &P, bool Stripe);

// ---------------------------------------------------------------------------
// Editing and drawing (ToolLine_L_Edit.cpp). Hit places: 1 start, 5 end, 2
// and 6 the profile marks (while the spectrum window shows), 10 the body; 0
// the start of a line on a centre-locked image.
bool ToolLineHitTest(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t X, int32_t Y, TCanvas *Canvas,
                     int32_t &HitPlace);
uint32_t ToolLineMouseEdit(PImgBuffer Buff, tImgToolState &State, int32_t ToolMode, bool &KeepCursorInside);
void ToolLineDraw(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &Canvas, double Zoom, bool ForPrint);
// The mark of the grabbed part in the active colour.
void ToolLineOutline(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &Canvas, double Zoom);
void ToolLineSetCursor(PImgBuffer Buff, tImgToolState &State);
bool ToolLineKeyDown(PImgBuffer Buff, int32_t Index, int32_t Tool, uint16_t Key, bool Ctrl, bool Shift,
                     bool Alt);

// Shared with the line stripe.
// The profile mark at Dist from P0 along P0->P1, rounded.
TPoint ToolLineMark(const TPoint &P0, const TPoint &P1, double Dist);
// Moving turned about Pivot towards Towards, its distance kept.
TDoublePoint ToolLineTurnEnd(const TDoublePoint &Moving, const TDoublePoint &Pivot, const TDoublePoint &Towards);
// Moving put at Dist from Pivot on its own side; unchanged when they meet.
TDoublePoint ToolLineSlideEnd(const TDoublePoint &Moving, const TDoublePoint &Pivot, double Dist);
// The distance from P0 of the foot of M on P0P1, kept within the segment.
double ToolLineMarkAt(const TDoublePoint &P0, const TDoublePoint &P1, const TPoint &M);
// Params[1] and Params[2] into 0 .. the length.
void ToolLineClampMarks(TToolImg &T);
// In tools-bound mode a tool whose ends cannot fit is centred on the image
// and clamped into it.
void ToolLineBoundCorrect(PImgBuffer Buff, int32_t Index, TToolImg &T);
// The guide length of a drag and the handle size m, in window pixels.
int32_t ToolLineGuideLength(PImgBuffer Buff, int32_t Index, double Zoom);
int32_t ToolLineHandle(double Zoom);
bool ToolLineMarksShown(PImgBuffer Buff);
bool ToolLineSecondMarkShown(PImgBuffer Buff);
// The segment A-B of the turned frame drawn turned back by G.
void ToolLineSegmentTurned(tBufPxl &Bp, const TPoint &A, const TPoint &B, double G);
// The arrow-key step of a line-like tool at its Hitplace: the whole tool
// (Shift, or 10; turned about a locked centre) or an end (1, 5: turned,
// slid or moved as the tool may). 1 done, -1 refused in tools-bound mode
// (nothing changed), 0 another hit place.
int32_t ToolLineKeyMoveEnds(PImgBuffer Buff, int32_t Index, TToolImg &T, int32_t DX, int32_t DY, bool Shift,
                            bool SizeEnabled);
