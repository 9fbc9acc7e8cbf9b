#pragma once
// The Stripe tool: a band of rows (point 0 holds its first and last row).
#include "core/Img_H.h"
#include "core/ImgTool_H.h"

#include <cstdint>

// Where a stripe of rows is held (MouseToolPos); a drag stores which part
// it moved in Hitplace, with numbers of its own.
enum TStripeHitPlace : int32_t {
    hpStripeRow1 = 1,
    hpStripeRow2 = 5,
    hpStripeBand = 9,
    hpStripeMovedBand = 0,
    hpStripeMovedRow1 = 1,
    hpStripeMovedRow2 = 2,
};

class TCanvas;

void ToolStripeInit();

// Hit places: 1 the first row, 5 the second, 9 the band, each within the
// pick distance (rows only). Dragged, Hitplace becomes 0 (whole band), 1 or 2.
bool ToolStripeHitTest(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t X, int32_t Y, TCanvas *Canvas,
                       int32_t &HitPlace);
// Drags rows or the band; the release puts the rows in order.
uint32_t ToolStripeMouseEdit(PImgBuffer Buff, tImgToolState &State, int32_t ToolMode, bool &KeepCursorInside);
void ToolStripeDraw(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &Canvas, double Zoom, bool ForPrint);
// Left and Right move the second row (the band keeps at least one row), Up
// and Down both; in tools-bound mode the first row stays in the image.
bool ToolStripeKeyDown(PImgBuffer Buff, int32_t Index, int32_t Tool, uint16_t Key, bool Ctrl, bool Shift,
                       bool Alt);

struct TToolBarAt;
// The bar of the stripes across and along a line: averaging, label, resize
// lock and colour.
void ToolStripeBarState(const TToolBarAt &At);
