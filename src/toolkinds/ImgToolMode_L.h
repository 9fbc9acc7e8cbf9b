#pragma once
// Services of the tool kinds that the tool model and the image buffers call:
// the tool undo history of an image and the move limit of a tool in
// tools-bound mode. Main thread only.
#include "core/Img_H.h"
#include "core/Type_H.h"
#include "tools/ToolKind_L.h"

#include <cstdint>

// Stores a snapshot of the image's tools after the current position (at most
// the buffer's nToolsHistoryMaxSize snapshots, the oldest dropped). Nothing
// for an invalid image.
void ToolHistoryPush(PImgBuffer Buff, int32_t Index);
// Cuts the history of every image of the current buffer to its limit, the
// newest snapshots kept.
void ToolHistoryApplyMaxSize();
// Step one snapshot back or forward, copy it into the tool list and post
// window event 2029; nothing at either end.
void ToolHistoryUndo(PImgBuffer Buff, int32_t Index);
void ToolHistoryRedo(PImgBuffer Buff, int32_t Index);

// Sets the mouse cursor of the image's window from a cursor code; 0 is the
// default cursor. Nothing without a window.
void ToolSetCursor(PImgBuffer Buff, int32_t Index, int32_t Code);

// Shortens (DX, DY) so that Rect moved by it stays inside Limit (whose left
// and top are 0); true.
bool RectLimitMove(const TRect &Rect, const TRect &Limit, int32_t &DX, int32_t &DY);
// In the buffer's tools-bound mode, shortens a move of the tool so that its
// bounding rectangle and then its reference points (ImgToolLimitMove) stay
// inside the image; false, with DX and DY unchanged, when not bound or the
// tool has no bounding rectangle.
bool ToolLimitMoveBound(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t &DX, int32_t &DY);

// ---------------------------------------------------------------------------
// Drawing the tools of an image.

class TCanvas;

// Handle size of the tools in window pixels (7); the drawing of one tool
// sees it divided by the zoom, at least 1.
extern int32_t ToolHandleSize;
// Pen colour of selected tools.
constexpr uint32_t ToolSelectedPenColor = 0x00FFFFFF;
// The image point that lies at the canvas's top-left corner while
// ImgToolsDrawAll runs, in window pixels (Round(origin x zoom)): a kind
// subtracts it from its zoomed coordinates. (0, 0) outside a drawing.
extern TPoint ToolDrawOrigin;

// Sets the Draw slot of a tool type's record (0..21; a type without a record
// gets one that only draws); nullptr removes it. Types without a Draw draw
// nothing.
void ToolKindSetDraw(int32_t ToolType, TToolKindDrawFn Fn);
// The scale bar's drawing (Buff, Index, Zoom, Canvas, place, scale font),
// set by its kind; empty until then.
using TToolMetricDrawFn = void (*)(PImgBuffer Buff, int32_t Index, double Zoom, TCanvas &Canvas,
                                   const TRect &Place, bool ScaleFont);
extern TToolMetricDrawFn ToolMetricDrawHook;
// The scale bar's layout at Zoom on Canvas (the box, the bar, the text and
// the bar length, in canvas pixels), set by its kind; empty until then.
using TToolMetricLayoutFn = bool (*)(PImgBuffer Buff, int32_t Index, int32_t Tool, double Zoom, TCanvas &Canvas,
                                     TRect &Box, TRect &Bar, TRect &Text, int32_t &BarLength, bool ScaleFont);
extern TToolMetricLayoutFn ToolMetricLayoutHook;
// Whether the polygons of a group are shown; every group until the polygon
// groups set it.
extern bool (*PolygnGroupIsSelectedHook)(int32_t Group);

// Draws every visible tool of the image in list order, the scale bar last
// and only with DrawScaleBar; OriginX, OriginY are the image pixel at the
// canvas's top-left corner. Nothing for a null canvas or an invalid index.
void ImgToolsDrawAll(PImgBuffer Buff, int32_t Index, int32_t OriginX, int32_t OriginY, double Zoom,
                     TCanvas *Canvas, bool DrawLabels, bool DrawScaleBar, bool ScaleFont, bool ForPrint);
// Prepares pen, brush and font from the tool and calls its kind's Draw.
void ToolKindDraw(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas *Canvas, double Zoom, bool Prepare,
                  bool DrawLabel, bool ScaleFont, bool ForPrint);
// The scale bar alone (through ToolMetricDrawHook).
void ToolMetricDraw(PImgBuffer Buff, int32_t Index, double Zoom, TCanvas *Canvas, const TRect &Place,
                    bool ScaleFont);
// Through ToolMetricLayoutHook; false, nothing changed, for a tool that is
// not a scale bar, a null canvas or no hook.
bool ToolMetricLayout(PImgBuffer Buff, int32_t Index, int32_t Tool, double Zoom, TCanvas *Canvas, TRect &Box,
                      TRect &Bar, TRect &Text, int32_t &BarLength, bool ScaleFont);
// Pen, brush and font of Canvas from the tool, as its kind draws with them.
void ToolPrepareCanvas(const TToolImg &T, TCanvas &Canvas);

// ---------------------------------------------------------------------------
// Burning tools and the scale bar into an image's pixels for a save, and
// taking them out again. Main thread only.

// Only the first this many tools of a list are burnt (and restored).
constexpr int32_t ToolsBurnMax = 2000;
// Draws the image's tools into its pixel data through each tool's drawing
// context (hidden tools of types shown in the background first, then the
// visible ones), colours mapped into the image's MinZ..MaxZ for an output of
// item type DstType. Every overwritten item is kept in the tool's context
// for ImgToolsUnburn. The scale bar is left to the scale-bar routines.
void ImgToolsBurn(PImgBuffer Buff, int32_t Index, int32_t DstType);
// Puts back every item ImgToolsBurn overwrote, in exactly the reverse order.
void ImgToolsUnburn(PImgBuffer Buff, int32_t Index);
// The scale bar's rectangle in image pixels, one pixel wider on every side,
// and a copy of the items under it in SaveArray (resized to it; its item type
// must be the image's). Rect is (0, 0, 0, 0) and nothing is copied without a
// scale-bar tool or layout. False when nothing was saved.
bool ImgScaleBarSavePixels(PImgBuffer Buff, int32_t Index, TRect &Rect, int32_t SaveArray);
// Draws the first scale-bar tool into the image's data as grey values in the
// image's MinZ..MaxZ (white is MaxZ, black MinZ).
void ImgScaleBarBurn(PImgBuffer Buff, int32_t Index, bool ScaleFont);
// Copies what ImgScaleBarSavePixels saved back into Rect; nothing for an
// empty Rect or a SaveArray of another item type.
void ImgScaleBarRestorePixels(PImgBuffer Buff, int32_t Index, const TRect &Rect, int32_t SaveArray);
