#pragma once
// Services of the tool kinds that the tool model and the image buffers call:
// the tool undo history of an image and the move limit of a tool in
// tools-bound mode. Main thread only.
#include "core/Img_H.h"
#include "core/Type_H.h"
#include "tools/ToolKind_L.h"

#include <QtCore/QString>

#include <cstddef>
#include <cstdint>
#include <functional>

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
// Whether an Undo or a Redo of the image would step (false for an invalid
// image).
bool ToolHistoryCanUndo(PImgBuffer Buff, int32_t Index);
bool ToolHistoryCanRedo(PImgBuffer Buff, int32_t Index);

// Sets the mouse cursor of the image's window by a cursor code: 0 default
// (only when another is shown), 1-3 creation, 4 move, 5 rotate, 6 and 7 the
// splits, 8 the second rotate, 100-104 the size cursors, 105 tool move, 200
// check point. Without a window the screen cursor: the drag cursor for 1-4,
// the default for the others. Any other code changes nothing.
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
// The dispatch of the kinds: hit tests, keys, cursors, handles, the pick of a
// polygon's segment and moving the selected tools.

// Holds ToolPickDistance at the pick distance of a zoom (the kept value
// divided by the zoom, rounded, at least Min) while it lives, and puts the
// kept value back however the scope ends. The default only keeps it.
class TToolPickScope {
public:
    TToolPickScope() : FKept(ToolPickDistance) {}
    TToolPickScope(double Zoom, int32_t Min);
    ~TToolPickScope();
    TToolPickScope(const TToolPickScope &) = delete;
    TToolPickScope &operator=(const TToolPickScope &) = delete;

private:
    int32_t FKept;
};
// The smallest pick distance of a hit test in image pixels.
constexpr int32_t ToolPickMinimum = 3;

// Lends a canvas to the drawing context of every tool of the image while it
// lives (ImgToolsSetCanvas), and takes it back; nothing for a null canvas.
class TToolsCanvasScope {
public:
    TToolsCanvasScope(PImgBuffer Buff, int32_t Index, TCanvas *Canvas);
    ~TToolsCanvasScope();
    TToolsCanvasScope(const TToolsCanvasScope &) = delete;
    TToolsCanvasScope &operator=(const TToolsCanvasScope &) = delete;

private:
    PImgBuffer FBuff;
    int32_t FIndex;
    bool FActive;
};

// Gives the drawing context of every tool of the image the canvas.
void ImgToolsSetCanvas(PImgBuffer Buff, int32_t Index, TCanvas *Canvas);
// Hit test of one tool at an image point by its kind; false for tool -1, an
// invalid tool, a type without a hit test, and a kind that measures text
// while the image has no window. The window's canvas is lent to the tools
// for the call.
bool ToolKindHitTest(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t X, int32_t Y, int32_t &HitPlace);
// The first visible tool of the type under a window point, with the pick
// distance divided by the zoom (at least 3) for the search; its hit place
// goes into the tool state's MouseToolPos (-1 when nothing is hit).
bool ToolHitTestType(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t WindowX, int32_t WindowY,
                     int32_t &Tool);
// KeyDown of the tool's kind; false for an invalid tool or a kind without keys.
bool ToolKindKeyDown(PImgBuffer Buff, int32_t Index, int32_t Tool, uint16_t Key, bool Ctrl, bool Shift, bool Alt);
// The kind of State.MouseToolType sets the cursor (the default one for a
// kind without SetCursor); nothing while ToolMode is not 0.
void ToolKindSetCursor(PImgBuffer Buff, int32_t ToolMode, tImgToolState &State);
// The image point of a handle of the tool; (0, 0) for an invalid tool.
void ToolGetHandlePoint(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t &X, int32_t &Y, int32_t HitPlace);
// Makes the point or segment of a broken or smooth polygon, or of a broken
// polyline, under the image point the active one (iActPoint, nShowMode and
// the state's PolylinePntNum); false when nothing is hit.
bool ToolPickSegment(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t X, int32_t Y);
// ToolPickSegment on the first visible, unselected tool of the type hit at
// a window point; true when there is one.
bool ToolPickSegmentAt(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t WindowX, int32_t WindowY);
// Moves every selected, shown tool of the image by (DX, DY), shortened so
// that the group stays inside the image; false, nothing moved, for a locked
// centre or a tool that is invalid, unselected or without bounds.
bool ToolLimitSelMove(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t DX, int32_t DY);

// ---------------------------------------------------------------------------
// Mouse editing. The image window fills the mouse fields of the tool state
// (ImgToolStateGet) and calls ToolPickSegmentAt and ToolMouseHandler on a
// press, ToolMouseHandler on a move with a button and on a release, and
// ToolMouseHover on a move without one.

// Handles the event of the tool state: the scale bar, the legend and the
// water mark get a press first, then the kind of MouseToolType (creating or
// grabbing first as its record says). False, doing nothing, without a
// pressed button in tool mode 0.
bool ToolMouseHandler(PImgBuffer Buff);
// The end of a kind's mouse edit on tool Tool of image Index: the steps
// (tme...) its edit answered, in their fixed order.
void ToolMouseEditTail(PImgBuffer Buff, const tImgToolState &S, int32_t Index, int32_t Tool, uint32_t Steps);
// The steps that end the creation of a tool, always in this order: the tool
// is made (no longer in creation) and creation of its type is armed again
// for the next one; then, as asked, the tool is kept inside the image, the
// overlay redrawn and the history's snapshot taken. With tceSnapshotCreating
// (ToolReleaseEdit) the snapshot follows any release in creation mode.
enum : uint32_t { tceKeepInside = 1, tceRedraw = 2, tceSnapshot = 4, tceSnapshotCreating = 8 };
void ToolCreateEnd(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t ToolType, uint32_t Steps,
                   bool &KeepCursorInside);
// The release that ends a drag of tool Tool of image Index, for the kinds
// drawn in one drag: in creation mode a drag that Made the tool ends its
// creation (ToolCreateEnd with Steps); out of it, a left release takes the
// history's snapshot. Last the tool is kept inside the image.
void ToolReleaseEdit(PImgBuffer Buff, const tImgToolState &S, int32_t Index, int32_t Tool, int32_t ToolMode,
                     bool Made, uint32_t Steps, bool &KeepCursorInside);
// A move without a button: the tool and hit place under the mouse and the
// kind's cursor, or the default cursor over nothing.
void ToolMouseHover(PImgBuffer Buff);
// A press in creation mode 1 creates the armed tool at the image point and
// gives it the first geometry of its kind; in mode 0 the tool under the
// mouse is grabbed (true then). Nothing but on a press.
bool ToolMouseCreate(PImgBuffer Buff, int32_t Index, const TPoint &MousePoint);
// A press on an existing tool: Ctrl with the left button toggles its
// selection without a drag; otherwise it takes the hit place and becomes
// the active tool of its type.
void ToolMouseGrab(PImgBuffer Buff);
// Arms creation of a tool type (tool mode 1, the creation cursor).
void ToolStartCreate(PImgBuffer Buff, int32_t Index, int32_t ToolType);
// Whether an acquisition in series mode is running; set by the main window.
extern bool (*ToolAcqSeriesRunningHook)();

// Points First..Last of a tool being created := P, rounded to whole pixels;
// the point list grows when it is shorter.
void ToolCreateSetPoints(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t First, int32_t Last,
                         const TDoublePoint &P);
// The image's tool mode with the armed type and sub-type.
void ToolCreateSetMode(PImgBuffer Buff, int32_t Index, int32_t Mode, const TToolCreateAt &At);

// ---------------------------------------------------------------------------
// Keyboard editing. The image window stores a key in the tool state
// (KeyPressed, KeyEvent, KeyShiftState with the modifiers of the event,
// hKeyImg, KeyToolType) on key down and key up and calls ToolKeyHandler.

// ToolKeyProcess with the key and the modifiers of the tool state.
void ToolKeyHandler(PImgBuffer Buff);
// Tab (key down, no modifiers) steps the current type through the tool
// bar; PageUp and PageDown the active tool of the type; Home and End its
// handle; arrows and the pad's plus and minus (not with Ctrl) go to the
// kind of the active tool; Delete removes the active point or the selected
// tools; Insert arms creation. A change is announced (2117, 1013, 1016,
// 1007); polygons also send 2107 after an arrow. False when nothing changed.
bool ToolKeyProcess(PImgBuffer Buff, int32_t Index, uint16_t Key, int32_t KeyToolType, bool KeyDown, bool Ctrl,
                    bool Shift, bool Alt);

// ---------------------------------------------------------------------------
// Drawing the tools of an image.

class TCanvas;
struct tBufPxl;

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
// Prepares pen, brush and font from the tool and calls its kind's Draw, the
// canvas lent to the tool's context for the call; nothing without Prepare.
void ToolKindDraw(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas *Canvas, double Zoom, bool Prepare,
                  bool DrawLabel, bool ScaleFont, bool ForPrint);
// The scale bar alone (through ToolMetricDrawHook).
void ToolMetricDraw(PImgBuffer Buff, int32_t Index, double Zoom, TCanvas *Canvas, const TRect &Place,
                    bool ScaleFont);
// Through ToolMetricLayoutHook; false, nothing changed, for a tool that is
// not a scale bar, a null canvas or no hook.
bool ToolMetricLayout(PImgBuffer Buff, int32_t Index, int32_t Tool, double Zoom, TCanvas *Canvas, TRect &Box,
                      TRect &Bar, TRect &Text, int32_t &BarLength, bool ScaleFont);
// Marks in red the active vertex or edge of the active polygon or broken
// polyline of its kind (the last edge while it is being drawn).
void ToolDrawActivePoint(PImgBuffer Buff, int32_t Index, int32_t Tool, double Zoom);
// Pen, brush and font of Canvas from the tool, as its kind draws with them.
// The font is at least 5 and at most ToolFontSizeMax pixels high.
void ToolPrepareCanvas(const TToolImg &T, TCanvas &Canvas);
// The largest tool font: a size read from a file is not trusted further.
constexpr int32_t ToolFontSizeMax = 1000;

// Holds ToolHandleSize at the handle size of a zoom (the kept value divided
// by the zoom, rounded, at least 1) while it lives, and puts it back however
// the scope ends.
class TToolHandleScope {
public:
    explicit TToolHandleScope(double Zoom);
    ~TToolHandleScope();
    TToolHandleScope(const TToolHandleScope &) = delete;
    TToolHandleScope &operator=(const TToolHandleScope &) = delete;

private:
    int32_t FKept;
};

// Text with its top left at canvas point (X, Y) through a tool's drawing
// context: lines broken at "\r", on a box in the canvas's brush unless that
// is clear. Transparency 1..254 lets that much of what lies under the box
// show through; 0 and 255 give an opaque box (a caller wanting the text
// alone clears the brush). Only the part inside the canvas's clip is
// composed. Burning writes the composed pixels into the context's array.
void ToolDrawText(PImgBuffer Buff, int32_t Index, tBufPxl &Context, int32_t X, int32_t Y, const QString &Text,
                  int32_t Transparency);
// Text with its top left at canvas point (X, Y), turned by the canvas
// font's orientation, in the font colour without a box, through a tool's
// drawing context (burnt into its array in burn mode).
void ToolDrawTurnedText(tBufPxl &Context, int32_t X, int32_t Y, const QString &Text);
// In burn mode: Paint draws on a transparent surface standing for the
// canvas rectangle Rect (right and bottom exclusive; Paint gets it in the
// surface's pixels), and every pixel it covers is burnt through the
// context. Only the part inside the context's array is composed.
void ToolBurnPainted(tBufPxl &Context, const TRect &Rect,
                     const std::function<void(TCanvas &Surface, const TRect &Local)> &Paint);
// The number of the tool (its ordinal among the tools of its type, from 1,
// and the type's letter) in a white octagon beside it; red and bold for the
// active tool of the image's current type. Nothing for a type without a
// number, labels of the type hidden, or a tool short of points.
void ToolDrawNumbers(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas *Canvas, double Zoom);
// The letter of a type's number; 0 for a type without one.
char16_t ToolNumberLetter(int32_t ToolType);
// Boxes of the number label in window pixels (right and bottom exclusive),
// the size of "999" in the canvas's font: past the end of the segment A-B
// (image points), by the middle of the first two points, by the first point.
// False when the tool has too few points.
bool ToolNumberRectLine(PImgBuffer Buff, int32_t Index, int32_t Tool, const TPoint &A, const TPoint &B,
                        double Zoom, TCanvas &Canvas, TRect &Rect);
bool ToolNumberRectTwoPoint(PImgBuffer Buff, int32_t Index, int32_t Tool, double Zoom, TCanvas &Canvas,
                            TRect &Rect);
bool ToolNumberRectRect(PImgBuffer Buff, int32_t Index, int32_t Tool, double Zoom, TCanvas &Canvas, TRect &Rect);
bool ToolNumberRectCenter(PImgBuffer Buff, int32_t Index, int32_t Tool, double Zoom, TCanvas &Canvas,
                          TRect &Rect);
// Past the end of the last segment.
bool ToolNumberRectLastSegment(PImgBuffer Buff, int32_t Index, int32_t Tool, double Zoom, TCanvas &Canvas,
                               TRect &Rect);

// ---------------------------------------------------------------------------
// Burning tools and the scale bar into an image's pixels for a save, and
// taking them out again. Main thread only.

// Draws the image's tools into its pixel data through each tool's drawing
// context (hidden tools of types shown in the background first, then the
// visible ones, as ImgToolsDrawAll shows them: numbers and labels too),
// colours mapped into the image's MinZ..MaxZ for an output of item type
// DstType. Every overwritten item is kept with the burn (its place and the
// item) for ImgToolsUnburn. The scale bar is left to the scale-bar routines.
// Nothing reaches the image's window.
void ImgToolsBurn(PImgBuffer Buff, int32_t Index, int32_t DstType);
// Puts back every item ImgToolsBurn overwrote as it was before the burn.
void ImgToolsUnburn(PImgBuffer Buff, int32_t Index);
// What the burn of the image keeps until its unburn: the number of items
// saved, and the bytes held for them (answered); 0 without a burn.
size_t ImgToolsBurnKept(PImgBuffer Buff, int32_t Index, size_t &Items);
// The scale bar's rectangle in image pixels, one pixel wider on every side
// and cut to one pixel around the image, and a copy of the items under it in
// SaveArray (resized to it; its item type must be the image's). ScaleFont
// lays it out as ImgScaleBarBurn will. Rect is (0, 0, 0, 0) and nothing is
// copied without a scale-bar tool or layout. False when nothing was saved.
bool ImgScaleBarSavePixels(PImgBuffer Buff, int32_t Index, TRect &Rect, int32_t SaveArray, bool ScaleFont);
// Draws the first scale-bar tool into the image's data as grey values in the
// image's MinZ..MaxZ (white is MaxZ, black MinZ).
void ImgScaleBarBurn(PImgBuffer Buff, int32_t Index, bool ScaleFont);
// Copies what ImgScaleBarSavePixels saved back into Rect; nothing for an
// empty Rect or a SaveArray of another item type.
void ImgScaleBarRestorePixels(PImgBuffer Buff, int32_t Index, const TRect &Rect, int32_t SaveArray);
