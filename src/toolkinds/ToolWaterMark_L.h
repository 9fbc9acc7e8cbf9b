#pragma once
// The water mark tool: the buffer's text along an axis from point 0 to point
// 1, filling a stripe of half height Params[0] around it, one per image.
#include "core/Img_H.h"
#include "core/ImgTool_H.h"

#include <QtCore/QSize>
#include <QtCore/QString>

#include <cstdint>

// Where a water mark is held (MouseToolPos, Hitplace). Its ends are free in
// the free mode and slide along the axis, as the caps, in the others; with
// Ctrl the codes of the stripe's outline stand for them, and a free end
// slides too.
enum TWaterMarkHitPlace : int32_t {
    hpWaterMarkStart = 1,
    hpWaterMarkLower = 2, // the long sides
    hpWaterMarkEndCap = 4,
    hpWaterMarkEnd = 5,
    hpWaterMarkUpper = 6,
    hpWaterMarkStartCap = 8,
    hpWaterMarkBody = 10, // the axis and the inside
    hpWaterMarkStartCtrl = hpWaterMarkStart + hpCtrl,
    hpWaterMarkEndCtrl = hpWaterMarkEnd + hpCtrl,
};

class TCanvas;

void ToolWaterMarkInit();

// The largest font size (at least 1) whose Text is narrower than MaxW and
// lower than MaxH on Canvas, which keeps that size; Last is the extent at
// the first size that does not fit.
int32_t ToolWaterMarkFitSize(TCanvas &Canvas, const QString &Text, int32_t MaxW, int32_t MaxH, QSize &Last);
// Image point against the ends (1 and 5 in the free mode, 8 and 4 in the
// others), the long sides (6 upper, 2 lower; not with Ctrl), the axis and
// inside (10) and, with Ctrl, the corners and sides of the stripe.
bool ToolWaterMarkHitTest(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t X, int32_t Y, TCanvas *Canvas,
                          int32_t &HitPlace);
// Moves an end, slides it along the axis, sets the half height or moves the
// whole water mark; the axis goes to the buffer and its other images.
uint32_t ToolWaterMarkMouseEdit(PImgBuffer Buff, tImgToolState &State, int32_t ToolMode, bool &KeepCursorInside);
void ToolWaterMarkSetCursor(PImgBuffer Buff, tImgToolState &State);
// The dash-dot stripe, the text lines along the axis in the fitted font and,
// in the free mode, the handles at both ends. Nothing for an empty text.
void ToolWaterMarkDraw(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &Canvas, double Zoom, bool ForPrint);
