#pragma once
// The Polyline tool: an open polygon, broken (vertices placed by clicks,
// shown as a stripe of half-width Params[1] while IsStripePolyline is on)
// or flexible (drawn freehand). Hit places: 1, 5 a vertex, 10 a segment
// (the whole line of a flexible one), 2 a stripe edge.
#include "core/Img_H.h"
#include "core/ImgTool_H.h"
#include "imagebuffer/Geometry_L.h"

#include <cstdint>

// Where a polyline is held (MouseToolPos, Hitplace): GeoSegmentHitTest's
// codes on the segment hit, or the edge of its stripe.
enum TPolylineHitPlace : int32_t {
    hpPolylineNone = 0,
    hpPolylineSegStart = shtFirstEnd, // the vertices of the segment hit
    hpPolylineStripe = 2,
    hpPolylineSegEnd = shtSecondEnd,
    hpPolylineUnused = 9, // the inside of a polygon: never reported, kept by the size switch
    hpPolylineSegment = shtAlong, // the whole line of a flexible one
};

class TCanvas;

void ToolPolylineInit();

bool ToolPolylineHitTest(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t X, int32_t Y, TCanvas *Canvas,
                         int32_t &HitPlace);
uint32_t ToolPolylineMouseEdit(PImgBuffer Buff, tImgToolState &S, int32_t ToolMode, bool &KeepCursorInside);
void ToolPolylineDraw(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &Canvas, double Zoom, bool ForPrint);
void ToolPolylineSetCursor(PImgBuffer Buff, tImgToolState &S);
bool ToolPolylineKeyDown(PImgBuffer Buff, int32_t Index, int32_t Tool, uint16_t Key, bool Ctrl, bool Shift,
                         bool Alt);
