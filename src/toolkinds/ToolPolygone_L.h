#pragma once
// The Polygon tool; the polyline shares its start and its rules.
#include "core/Img_H.h"
#include "core/ImgTool_H.h"
#include "imagebuffer/Geometry_L.h"

#include <cstdint>

// Where a polygon is held (MouseToolPos, Hitplace). Broken and smooth ones
// answer GeoSegmentHitTest's codes on the edge hit; free ones the number of
// the edge hit (n the closing edge), or the number box.
enum TPolygoneHitPlace : int32_t {
    hpPolygoneNone = 0,
    hpPolygoneEdgeStart = shtFirstEnd, // the vertices of the edge hit
    hpPolygoneEdgeEnd = shtSecondEnd,
    hpPolygoneEdge = shtAlong,
    hpPolygoneInside = 9,
    hpPolygoneNumber = 1, // free: the number box
};

class TCanvas;
struct TToolInfoAt;
struct tImgToolState;
struct TToolImgGeo;
struct TToolNew;
struct TToolPlace;
struct TToolCreateAt;

void ToolPolygoneInit();

// One point at (0, 0), the sub-type asked for, the colour of an unknown
// group, the image's marker position in Params[0], point 0 active.
void ToolPolygoneStart(PImgBuffer Buff, int32_t Index, int32_t Tool, TToolImg &T, const TToolNew &New);
// Wholly outside (keep), or partly outside (reset): moved so that point 0
// lies on the image centre.
bool ToolPolygoneKeepInside(PImgBuffer Buff, int32_t Index, int32_t Tool, TToolImg &T, const TToolImgGeo &G);
bool ToolPolygoneResetOutside(PImgBuffer Buff, int32_t Index, int32_t Tool, TToolImg &T,
                              const TToolImgGeo &G);
// Moved so that point 0 lies on the rectangle's middle.
void ToolPolygonePlace(PImgBuffer Buff, int32_t Index, int32_t Tool, TToolImg &T, const TToolPlace &P);
// The first geometry of a polygon (or polyline) made by a press: one
// point, or two for the shapes drawn segment by segment, at the press; the
// creation type and colour of the tool state; the image's current group.
void ToolPolygoneCreateAt(PImgBuffer Buff, int32_t Index, int32_t Tool, const TToolCreateAt &At, bool Polyline);

// ---------------------------------------------------------------------------
// The kind's operations (hit places: 1, 5 a vertex, 10 an edge, 9 inside for
// broken and smooth polygons; edge i, n the closing edge, 1 the number box,
// 9 inside for free ones).
bool ToolPolygoneHitTest(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t X, int32_t Y, TCanvas *Canvas,
                         int32_t &HitPlace);
uint32_t ToolPolygoneMouseEdit(PImgBuffer Buff, tImgToolState &S, int32_t ToolMode, bool &KeepCursorInside);
void ToolPolygoneDraw(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &Canvas, double Zoom, bool ForPrint);
void ToolPolygoneSetCursor(PImgBuffer Buff, tImgToolState &S);
bool ToolPolygoneKeyDown(PImgBuffer Buff, int32_t Index, int32_t Tool, uint16_t Key, bool Ctrl, bool Shift,
                         bool Alt);

// Whether the pixel lies inside the outline through the points, rounded:
// inside their bounding box without its right column and bottom row, its
// centre enclosed (even-odd), and no edge passing through it (where the
// one-pixel outline is drawn).
bool ToolPolygoneIsInsidePts(const TDynDoublePointArr &Pts, int32_t X, int32_t Y);
bool ToolPolygoneIsInside(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t X, int32_t Y);
// Code := Round(Params[0]), the place of the number box; always true.
bool ToolPolygoneGetLabelPos(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t &Code);
// The number box in window pixels (at Zoom, before the drawing origin) by
// the label position code, sized by "999" on Canvas; false with fewer than
// 2 vertices.
bool ToolNumberRectPolygon(PImgBuffer Buff, int32_t Index, int32_t Tool, double Zoom, TCanvas &Canvas, TRect &Box);
// The measurement label of polygons and polylines: its box goes up and to
// the right of the leftmost vertex (or point of a smooth polygon's curve).
void ToolPolylineDrawLabel(PImgBuffer Buff, int32_t Index, int32_t Tool, double Zoom, int32_t OffsetX,
                           int32_t OffsetY, TCanvas &Canvas, bool ScaleFont);

// Shared with the polyline: the whole tool moved by (DX, DY), limited in
// tools-bound mode; a vertex placed by a click while drawing (true when the
// click closed the polygon at vertex 0, which CloseAtFirst allows); the
// grabbed vertex (1, 5) or edge (10) of the tool's own active vertex dragged,
// the edge of the last vertex closing to vertex 0 when Closed.
void ToolPolygoneMoveWhole(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t DX, int32_t DY);
bool ToolPolygonePlaceVertex(PImgBuffer Buff, int32_t Img, int32_t Tool, const TPoint &M, bool CloseAtFirst,
                             tImgToolState &S);
void ToolPolygoneDragVertices(PImgBuffer Buff, int32_t Img, int32_t Tool, int32_t Pos, bool Closed, int32_t DX,
                              int32_t DY);
// Moves every vertex (First -1) or vertices First and Second (-1 none) by
// (DX, DY) onto whole pixels; false, nothing moved, when one would leave the
// image in tools-bound mode.
bool ToolPolyKeyMove(PImgBuffer Buff, int32_t Index, TToolImg &T, int32_t First, int32_t Second, int32_t DX,
                     int32_t DY);
// Which vertices an arrow key moves (First -1: all; Second -1: one); false
// when the key moves none.
using TToolPolyKeyPick = bool (*)(PImgBuffer Buff, int32_t Index, int32_t Tool, const TToolImg &T, bool Shift,
                                  int32_t &First, int32_t &Second);
// The arrow keys of polygons and polylines: the selection moves together,
// else the vertices Pick names, all or nothing in tools-bound mode.
bool ToolPolyKeyDown(PImgBuffer Buff, int32_t Index, int32_t Tool, uint16_t Key, bool Shift, TToolPolyKeyPick Pick);

// The popup menu: a vertex half-way along the active edge (more than 2
// vertices) becomes the active one; the active vertex removed (more than 3,
// after a question with Ask), the edge before it active; the vertices
// replaced by a fitted form (0 none, 1 circle, 2 ellipse, 3 square, 4
// rectangle; the last two need 4 vertices).
void ToolPolygoneAddPoint(PImgBuffer Buff, int32_t Index, int32_t Tool);
void ToolPolygoneDeletePoint(PImgBuffer Buff, int32_t Index, int32_t Tool, bool Ask);
bool ToolPolygoneSetForm(TToolImg &T, int32_t Form);
// The readout of a polygon or a polyline: points, lengths, the segments at
// the active point and, counted, the region's statistics.
void ToolPolygoneInfo(const TToolInfoAt &At, tInfoTool &I);
