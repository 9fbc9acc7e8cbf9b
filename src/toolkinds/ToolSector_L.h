#pragma once
// The Sector tool: a centre (point 0) and the ends of two rays (points 1
// and 2); Params[0], Params[1] the arm lengths R1, R2 and Params[2] the
// opening A from ray 2 to ray 1 in the direction of growing angle. The
// double circle in sector mode shares its reset, its turn and its inside
// test.
#include "core/Img_H.h"
#include "core/ImgTool_H.h"
#include "core/Type_H.h"

#include <array>
#include <cstdint>
#include <vector>

// Where a sector is held (MouseToolPos, Hitplace). With Ctrl the end of a
// ray slides along it for the rest of the drag.
enum TSectorHitPlace : int32_t {
    hpSectorLockedCentre = 0, // the centre on a centre-locked image
    hpSectorCentre = 1,
    hpSectorEnd1 = 2, // the ends of the rays
    hpSectorEnd2 = 3,
    hpSectorRay1 = 4,
    hpSectorRay2 = 5,
    hpSectorUnused = 9, // the inside of other kinds: never reported, kept by the size switch
    hpSectorInside = 10,
    hpSectorEnd1Ctrl = hpSectorEnd1 + hpCtrl,
    hpSectorEnd2Ctrl = hpSectorEnd2 + hpCtrl,
};

class TCanvas;
struct TToolImgGeo;

void ToolSectorInit();

// Centre on the image centre, point 1 a quarter of the width to the right,
// point 2 a quarter of the height up.
void ToolSectorResetPoints(TToolImg &T, const TToolImgGeo &G);

// Hit places: 1 the centre (0 on a centre-locked image), 2 the end of ray 1,
// 3 the end of ray 2, 4 ray 1, 5 ray 2, 10 inside; 79 and 80 are 2 and 3
// while Ctrl slides the end along its ray.
bool ToolSectorHitTest(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t X, int32_t Y, TCanvas *Canvas,
                       int32_t &HitPlace);
uint32_t ToolSectorMouseEdit(PImgBuffer Buff, tImgToolState &State, int32_t ToolMode, bool &KeepCursorInside);
void ToolSectorDraw(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &Canvas, double Zoom, bool ForPrint);
void ToolSectorOutline(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &Canvas, double Zoom);
void ToolSectorSetCursor(PImgBuffer Buff, tImgToolState &State);
bool ToolSectorKeyDown(PImgBuffer Buff, int32_t Index, int32_t Tool, uint16_t Key, bool Ctrl, bool Shift,
                       bool Alt);
// "Angle=" with its unit, the area and the sum, at the centre away from
// the end of ray 1.
void ToolSectorDrawLabel(PImgBuffer Buff, int32_t Index, int32_t Tool, double Zoom, int32_t OffsetX, int32_t OffsetY,
                         TCanvas &Canvas, bool ScaleFont);

// ---------------------------------------------------------------------------
// Shared with the double circle.

// The direction of M seen from P0 lies in the sweep from the direction of
// P2 to that of P1 (growing angle); rays closer than 1e-4 sweep nothing.
bool ToolSectorDirInside(const TDoublePoint &P0, const TDoublePoint &P1, const TDoublePoint &P2,
                         const TDoublePoint &M);
// Ray 1 turned to point at Target with length R1, ray 2 following at the
// opening A with length R2. Nothing when Target is the centre.
void ToolSectorTurnTo(const TDoublePoint &P0, TDoublePoint &P1, TDoublePoint &P2, double R1, double R2, double A,
                      const TDoublePoint &Target);
// The point at distance D from P0 towards Towards; P unchanged when they meet.
void ToolSectorAlong(const TDoublePoint &P0, const TDoublePoint &Towards, double D, TDoublePoint &P);
// What a sector or double circle edit may have to give back: the points,
// the parameters and the line coefficients.
struct TToolCircularKept {
    std::vector<TDoublePoint> Pts;
    std::array<double, 4> Params{};
    std::array<double, 2> A{}, B{};
    explicit TToolCircularKept(const TToolImg &T);
    void Restore(TToolImg &T) const;
};
// In tools-bound mode the tool's bounds leave the image.
bool ToolCircularBoundOut(PImgBuffer Buff, int32_t Index, int32_t Tool);
