#pragma once
// The affine grid tool: an origin, two cell sizes (Params[0], Params[1])
// and the angle between its axes (Params[2]); its sub-type is its group.
#include "core/Img_H.h"
#include "core/ImgTool_H.h"

#include <cstdint>

// Where an affine grid is held (MouseToolPos, Hitplace): its origin and the
// corners of its first cell on each axis, which turn the axis and size the
// cells; with Alt they only size them.
enum TAfineGridHitPlace : int32_t {
    hpAfineGridOrigin = 1,
    hpAfineGridAxis1 = 3,
    hpAfineGridAxis2 = 4,
    hpAfineGridAxis1Alt = 5,
    hpAfineGridAxis2Alt = 6,
};

class TCanvas;

void ToolAfineGridInit();

// The grid is hit only at its handles: 1 the origin, 3 the corner of the
// first cell on axis 1 (5 with Alt), 4 the corner on axis 2 (6 with Alt).
bool ToolAfineGridHitTest(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t X, int32_t Y, TCanvas *Canvas,
                          int32_t &HitPlace);
// Moves the grid (1), turns an axis about the origin and resizes its cells
// (3, 4), or only resizes them (5, 6). Axes never come closer than
// GridMinAngle degrees, cells never below 4 pixels; with tools bound to the
// image an edit that would leave it is refused whole.
uint32_t ToolAfineGridMouseEdit(PImgBuffer Buff, tImgToolState &State, int32_t ToolMode, bool &KeepCursorInside);
// The 2 nx + 1 by 2 ny + 1 lines (nx, ny held to 1..7) and the three
// handles; the handle in use again in the active colour.
void ToolAfineGridDraw(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &Canvas, double Zoom, bool ForPrint);
void ToolAfineGridSetCursor(PImgBuffer Buff, tImgToolState &State);
// Arrows move the origin (1), turn an axis by half a degree or resize a
// cell by the step (3, 4).
bool ToolAfineGridKeyDown(PImgBuffer Buff, int32_t Index, int32_t Tool, uint16_t Key, bool Ctrl, bool Shift,
                          bool Alt);

// The smallest cell size an edit leaves, and the largest count of cells to
// either side of the origin (the grid-size menu's 15 x 15).
constexpr double AfineGridMinCell = 4;
constexpr int32_t AfineGridMaxCells = 7;
