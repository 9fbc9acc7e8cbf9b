#pragma once
// The colour grid tool: a square of nodes (points 0 and 1 its corners,
// Params[0] its cells per side) whose nodes clicks and drags mark in one of
// nine colours.
#include "core/Img_H.h"
#include "core/ImgTool_H.h"
#include "core/Type_H.h"

#include <QtCore/QString>

#include <cstdint>

// Where a colour grid is held (MouseToolPos, Hitplace).
enum TColorGridHitPlace : int32_t {
    hpColorGridNone = 0,
    hpColorGridNode = 9, // a node's box
    hpColorGridRect = 10, // elsewhere on the grid's rectangle
};

class TCanvas;

void ToolColorGridInit();

// 9 on a node's box, 10 elsewhere on the grid's rectangle.
bool ToolColorGridHitTest(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t X, int32_t Y, TCanvas *Canvas,
                          int32_t &HitPlace);
// While the button is held every node the mouse passes is marked (or, in
// the removing mode or with Ctrl, unmarked); the last becomes the active node.
uint32_t ToolColorGridMouseEdit(PImgBuffer Buff, tImgToolState &State, int32_t ToolMode, bool &KeepCursorInside);
// The grid lines, in the active colour while it is the active tool of the
// image's current type.
void ToolColorGridDraw(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &Canvas, double Zoom, bool ForPrint);
void ToolColorGridSetCursor(PImgBuffer Buff, tImgToolState &State);
// The box of a node's mark in window pixels (right and bottom exclusive),
// kept inside the grid: the size of "99,99" on Canvas when FontSize is at
// least 8 and it fits two thirds of a cell (Caption kept), else a square of
// the text height or a third of a cell (Caption emptied). False for a node
// the grid does not have.
bool ToolColorGridNodeRect(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t Node, double Zoom, TCanvas &Canvas,
                           TRect &Box, int32_t FontSize, QString &Caption);
// The marks of the marked nodes, each in its colour with its caption when it
// fits; on the tool's drawing context (burnt in burn mode).
void ToolColorGridDrawNodes(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &Canvas, double Zoom);
