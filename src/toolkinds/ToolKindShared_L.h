#pragma once
// Small pieces the kinds share: rounding, the mouse step of an edit, window
// points of a drawing, when the grabbed part is marked, and the angle, handle
// steps and summary readout of several kinds.
#include "core/Img_H.h"
#include "core/ImgTool_H.h"
#include "core/Type_H.h"
#include "imagebuffer/Canvas_L.h"

#include <QtCore/QString>

#include <cstdint>
#include <initializer_list>
#include <utility>

// Arrow keys.
constexpr uint16_t ToolKeyLeft = 37, ToolKeyUp = 38, ToolKeyRight = 39, ToolKeyDown = 40;

// The step of an arrow key; (0, 0) for any other key.
void ToolArrowStep(uint16_t Key, int32_t &DX, int32_t &DY);
// Round (halves to even), saturated to 32 bits.
int32_t ToolRoundInt(double V);
TPoint ToolRoundPoint(const TDoublePoint &P);
// The mouse point of the state in image pixels, and the step since the
// previous mouse event.
TPoint ToolMouseImgPoint(PImgBuffer Buff, const tImgToolState &S);
void ToolMouseStep(PImgBuffer Buff, const tImgToolState &S, int32_t &DX, int32_t &DY);
// An image point on the canvas of a drawing at Zoom (ToolDrawOrigin taken off).
TPoint ToolToWindow(double Zoom, const TPoint &P);
// The canvas font Points points high (at 96 pixels an inch).
void ToolSetFontPoints(TCanvas &C, int32_t Points);
// The grabbed part of the tool is marked: the tool is active and of the
// image's current type, and a print marks the active tool.
bool ToolOutlineWanted(PImgBuffer Buff, int32_t Index, const TToolImg &T, bool ForPrint);
// The rectangle R of the image (0, 0, width - 1, height - 1).
TRect ToolImageRect(PImgBuffer Buff, int32_t Index);
bool ToolPointIn(const TRect &R, const TPoint &P);

// The canvas pen in another colour for the scope.
class TToolPenScope {
public:
    TToolPenScope(TCanvas &C, uint32_t Color) : FC(C), FOld(C.Pen.Color) { C.Pen.Color = Color; }
    ~TToolPenScope() { FC.Pen.Color = FOld; }
    TToolPenScope(const TToolPenScope &) = delete;
    TToolPenScope &operator=(const TToolPenScope &) = delete;

private:
    TCanvas &FC;
    uint32_t FOld;
};

// In tools-bound mode, a tool whose reference points cannot fit into the
// image on an axis (ImgToolLimitMove of a zero move) is centred on that axis
// by the shift it answers, every point then clamped into the image.
void ToolZeroMoveCorrect(PImgBuffer Buff, int32_t Index, int32_t Tool);
struct tBufPxl;
// A cross about C with arms from M div 2 to M out and an open centre.
void ToolDrawOpenCross(tBufPxl &Bp, const TPoint &C, int32_t M);
// Before a two-ended tool is drawn: when neither end, rounded, lies in the
// image and no button is down, the image's tools of the type that left it
// are reset (ImgToolResetOutside). True when they were: the record may have
// been replaced.
bool ToolResetWhenEndsOutside(PImgBuffer Buff, int32_t Index, const TToolImg &T);
// Whether a two-ended tool shows its guides across the image: it is the
// active tool of the image's current type and, with the left button, is
// being created or pressed while the mouse, turned by G like the drawing's
// frame, lies in Box of that frame (left and top inclusive).
bool ToolGuidesWanted(PImgBuffer Buff, int32_t Index, const TToolImg &T, double G, const TRect &Box);

// ---------------------------------------------------------------------------
// The tool as a whole, where several kinds do the same (the slots Center,
// Bounds, MoveRef, MoveBy, Scale and Outline of their records).

// Point 0 on the centre, also as the start of the next drag.
void ToolCenterFirstPoint(TToolImg &T, int32_t CX, int32_t CY);
// The smallest rectangle holding the points ((0, 0, 1, 1) for none); the
// rounded one of the doubles.
TRect ToolBoundsOfPoints(const TDynPointArr &Pts);
TRect ToolBoundsOfDoubles(const TDynDoublePointArr &P);
// Adds the points where a circle of radius Ri about (X, Y) crosses the axes
// between the angles A2 <= A1.
void ToolAddArcAxisPoints(TDynPointArr &Pts, double A2, double A1, double X, double Y, int32_t Ri);
// Bounds of every point; of a polygon of at least 3 points; of the stripe of
// half-width Params[0] along points 0 and 1; of the box of points 0 and 1.
bool ToolBoundsAllPoints(PImgBuffer Buff, int32_t Index, int32_t Tool, TToolImg &T, TRect &Rect);
bool ToolBoundsPolygon(PImgBuffer Buff, int32_t Index, int32_t Tool, TToolImg &T, TRect &Rect);
bool ToolBoundsAlongStripe(PImgBuffer Buff, int32_t Index, int32_t Tool, TToolImg &T, TRect &Rect);
bool ToolBoundsTwoCorners(PImgBuffer Buff, int32_t Index, int32_t Tool, TToolImg &T, TRect &Rect);
// The move references: points 0 and 1; every point.
void ToolMoveRefTwoEnds(PImgBuffer Buff, int32_t Index, int32_t Tool, const TToolImg &T, TDynPointArr &Ref);
void ToolMoveRefAllPoints(PImgBuffer Buff, int32_t Index, int32_t Tool, const TToolImg &T, TDynPointArr &Ref);
// Point K moved by (DX, DY), stored rounded; nothing for a point the record
// lacks.
void ToolMovePointBy(PImgBuffer Buff, int32_t Index, int32_t Tool, const TToolImg &T, size_t K, int32_t DX,
                     int32_t DY);
// Every point into R.
void ToolClampAllPoints(TToolImg &T, const TRect &R);
// Moves of point 0; of points 0 and 1 (point 2, the last drag end, follows
// point 1); of every point. A limited move clamps every point into Img.
void ToolMoveFirstPoint(PImgBuffer Buff, int32_t Index, int32_t Tool, TToolImg &T, int32_t DX, int32_t DY,
                        const TRect &Img, bool Limited);
void ToolMoveTwoEnds(PImgBuffer Buff, int32_t Index, int32_t Tool, TToolImg &T, int32_t DX, int32_t DY,
                     const TRect &Img, bool Limited);
void ToolMoveAllPoints(PImgBuffer Buff, int32_t Index, int32_t Tool, TToolImg &T, int32_t DX, int32_t DY,
                       const TRect &Img, bool Limited);
// Point 1 stretched away from point 0; the half-width (Params[0]) follows
// once, by the smaller factor.
void ToolScaleAlongFirst(PImgBuffer Buff, int32_t Index, int32_t Tool, TToolImg &T, const TRect &Bounds, double FX,
                         double FY);
// A radius, or Diag when it is longer.
int32_t ToolRadiusWithin(double R, int32_t Diag);
// The ends A, B (points 0 and 1) and the corners of the stripe of half-width
// Params[0] (kept within Diag) along them; false without two points.
bool ToolStripeRegionCorners(const TToolImg &T, int32_t Diag, TPoint &A, TPoint &B, TPoint (&C)[4]);
// The ring sector (Ring) or pie slice between the arms P1 and P2 about P0:
// out to the nearer arm, or between the two arms' radii.
void ToolArmsPolygon(const TPoint &P0, const TPoint &P1, const TPoint &P2, bool Ring, int32_t Diag,
                     TDynPointArr &Pts);

// The angle slots of the kinds: the direction from point 0 to point 1 with
// y counted upwards (false short of two points), and the tool's rotation.
bool ToolAngleOfEnds(PImgBuffer Buff, int32_t Index, int32_t Tool, const TToolImg &T, double &Angle);
bool ToolAngleOfRotation(PImgBuffer Buff, int32_t Index, int32_t Tool, const TToolImg &T, double &Angle);

// Handle steps of Home and End: pairs (from, to).
using TToolHandleSteps = std::initializer_list<std::pair<int32_t, int32_t>>;
// The handle that follows H in the steps; H itself when none starts there.
int32_t ToolStepHandle(TToolHandleSteps Steps, int32_t H);
// 9 (the whole tool) when H is one of From, else H.
int32_t ToolStepCatchAll(int32_t H, std::initializer_list<int32_t> From);

// The summary readout of most kinds: the type's name and "(active/count)".
QString ToolSummaryNamed(int32_t ToolType, const QString &Of);

// ---------------------------------------------------------------------------
// Handle points (the slot HandlePoint) several kinds share.

// The tool's integer point I; (0, 0) for a point it does not have.
TPoint ToolPointOrZero(const TToolImg &T, int32_t I);
// Point 0.
TPoint ToolHandleFirst(PImgBuffer Buff, int32_t Index, int32_t Tool, const TToolImg &T, int32_t HitPlace);
// A two-ended tool: its profile marks along the line, its end, its middle
// for the body, else its start.
TPoint ToolHandleTwoEnded(PImgBuffer Buff, int32_t Index, int32_t Tool, const TToolImg &T, int32_t HitPlace);
// The active vertex when an edge's start is hit, else (0, 0).
TPoint ToolHandleActiveVertex(PImgBuffer Buff, int32_t Index, int32_t Tool, const TToolImg &T, int32_t HitPlace);
