// The Sector's hit test, mouse and key editing, cursor and drawing, and the
// ray geometry it shares with the double circle in sector mode.
#include "toolkinds/ToolSector_L.h"

#include "imagebuffer/BufPxl_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagebuffer/Img_L.h"
#include "services/EventProc_L.h"
#include "services/Service_L_Ctrl.h"
#include "toolkinds/ImgToolMode_L.h"
#include "toolkinds/ToolCircle_L.h"
#include "toolkinds/ToolKindShared_L.h"
#include "toolkinds/ToolLabel_L.h"
#include "toolkinds/ToolLine_L.h"
#include "tools/ImgTool_L.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

constexpr double SectorTwoPi = 2 * std::numbers::pi;
// Ray directions closer than this are one ray.
constexpr double SectorSameRay = 1e-4;

// The gate for the functions below: a missing tool, another kind or fewer than three points gives
// null, so after one check they can index points 0 to 2. Code that calls out to something that may
// end or replace the tool asks again instead of keeping the old pointer.
PToolImg SectorToolOf(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    return T && T->TypeTool == ttSector && T->DblCoord.size() >= 3 ? T : nullptr;
}

TDoublePoint SectorD(const TPoint &P) { return {double(P.X), double(P.Y)}; }
// Snaps to whole pixels but stays in double, so the result can go straight back into DblCoord.
TDoublePoint SectorRounded(const TDoublePoint &P) { return SectorD(ToolRoundPoint(P)); }

void SectorCoeffs(const TDoublePoint &P0, const TDoublePoint &P, double &A, double &B)
{
    GeoLineCoeffs(P0.X, P0.Y, P.X, P.Y, A, B);
}

// Records the shape a later drag starts from. On a centre-locked image the drag reads the old
// points back to hold the arm lengths, so this has to run at the press and again once an edit is
// finished.
void SectorSetOld(PImgBuffer Buff, int32_t Index, int32_t Tool, TToolImg &T)
{
    T.OldParam1 = DoublePointDistance(T.DblCoord[0], T.DblCoord[1]);
    ImgToolSetOldPoints(Buff, Index, Tool, ToolRoundPoint(T.DblCoord[1]), ToolRoundPoint(T.DblCoord[2]));
}

} // namespace

// ---------------------------------------------------------------------------
// Shared with the double circle.

bool ToolSectorDirInside(const TDoublePoint &P0, const TDoublePoint &P1, const TDoublePoint &P2,
                         const TDoublePoint &M)
{
    double E = GeoVectorAngle(P1.X - P0.X, P1.Y - P0.Y);
    const double G = GeoVectorAngle(P2.X - P0.X, P2.Y - P0.Y);
    double C = GeoVectorAngle(M.X - P0.X, M.Y - P0.Y);
    // Ray 1 is lifted above ray 2 so that the sweep is a plain interval starting at G. With ray 2
    // at 100 degrees and ray 1 at 20, E becomes 380 and the sweep is 280 degrees.
    if (E < G)
        E += SectorTwoPi;
    // The second test catches a ray 1 that lies a hair below ray 2: the lift has just put it
    // almost a full turn above G, which would otherwise pass for a full sweep.
    if (std::abs(G - E) <= SectorSameRay || std::abs(E - G - SectorTwoPi) <= SectorSameRay)
        return false;
    // M is lifted the same way. In the example above a direction of 10 degrees becomes 370, which
    // is 270 past G and inside; 50 becomes 410, which is 310 past G and outside.
    if (C < G)
        C += SectorTwoPi;
    return C - G >= 0 && C - G <= E - G;
}

void ToolSectorAlong(const TDoublePoint &P0, const TDoublePoint &Towards, double D, TDoublePoint &P)
{
    // A zero vector has no direction to measure along.
    if (Towards.X == P0.X && Towards.Y == P0.Y)
        return;
    DoublePointAlong(P0, Towards, D, P);
}

void ToolSectorTurnTo(const TDoublePoint &P0, TDoublePoint &P1, TDoublePoint &P2, double R1, double R2, double A,
                      const TDoublePoint &Target)
{
    if (Target.X == P0.X && Target.Y == P0.Y)
        return;
    // Only the direction of Target counts, not its distance. The opening is subtracted because it
    // runs from ray 2 up to ray 1. With P0 at (0, 0), R1 = 10, R2 = 5, A = pi/2 and Target (0,
    // 20), F is pi/2, P1 becomes (0, 10) and P2 becomes (5, 0).
    const double F = GeoVectorAngle(Target.X - P0.X, Target.Y - P0.Y);
    P1 = {P0.X + R1 * std::cos(F), P0.Y + R1 * std::sin(F)};
    P2 = {P0.X + R2 * std::cos(F - A), P0.Y + R2 * std::sin(F - A)};
}

// Copies by value, so it must be built before the edit writes to the tool.
TToolCircularKept::TToolCircularKept(const TToolImg &T)
    : Pts(T.DblCoord), Params(T.Params), A(T.LineCoeffA), B(T.LineCoeffB)
{
}

// Puts back only what was copied; the hit place and the old points stay as the edit left them.
void TToolCircularKept::Restore(TToolImg &T) const
{
    T.DblCoord = Pts;
    T.Params = Params;
    T.LineCoeffA = A;
    T.LineCoeffB = B;
}

bool ToolCircularBoundOut(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    TRect R;
    // The bounds are those of the tool as stored now. Callers therefore write the new points
    // first, ask here, and restore their kept copy on true. When the mode is off or no bounds can
    // be had, the answer is false and the edit stands.
    return Buff->bIsToolsBound && ImgToolGetBoundRect(Buff, Index, Tool, R) &&
           !RectInRect(R, ToolImageRect(Buff, Index));
}

// ---------------------------------------------------------------------------

bool ToolSectorHitTest(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t X, int32_t Y, TCanvas *,
                       int32_t &HitPlace)
{
    const PToolImg T = SectorToolOf(Buff, Index, Tool);
    if (!T)
        return false;
    const TPoint P0 = ToolRoundPoint(T->DblCoord[0]), P1 = ToolRoundPoint(T->DblCoord[1]),
                 P2 = ToolRoundPoint(T->DblCoord[2]);
    const TPoint M{X, Y};
    const int32_t t = ToolPickDistance;
    TPoint P2In = P2;
    // The grab point of end 2 is pulled back towards the centre by the pick distance, so it can
    // still be reached when both ends lie on one spot. With t = 5 and both ends 100 from the
    // centre, end 1 takes 95 to 105 along the ray, and 90 to 95 is left for end 2.
    GeoPointAlong(P2, P0, t, P2In);
    int32_t C1 = 0, C2 = 0;
    GeoSegmentHitTest(X, Y, t, P0, P1, C1);
    GeoSegmentHitTest(X, Y, t, P0, P2, C2);
    // The order of the tests is the priority: centre, end 1, end 2, ray 1, ray 2, inside. Near the
    // centre both rays are within reach as well, so testing them earlier would make the centre
    // impossible to grab.
    const double d = PointDistance(P0, M);
    if (d <= t)
        HitPlace = ImgGetCenterLock(Buff, Index) != 0 ? hpSectorLockedCentre : hpSectorCentre;
    else if (PointDistance(P1, M) <= t)
        HitPlace = hpSectorEnd1;
    else if (PointDistance(P2In, M) <= t)
        HitPlace = hpSectorEnd2;
    else if (C1 == shtFirstEnd || C1 == shtSecondEnd || C1 == shtAlong)
        HitPlace = hpSectorRay1;
    else if (C2 == shtFirstEnd || C2 == shtAlong)
        HitPlace = hpSectorRay2;
    else if (d < std::min(PointDistance(P0, P1), PointDistance(P0, P2)) &&
             ToolSectorDirInside(SectorD(P0), SectorD(P1), SectorD(P2), SectorD(M))) {
        // With the centre locked the hit still counts, but HitPlace is left as the caller passed
        // it.
        if (ImgGetCenterLock(Buff, Index) == 0)
            HitPlace = hpSectorInside;
    } else
        return false;
    // With sizing switched off, handles and rays act like the inside, so a grab there moves the
    // whole sector. The locked centre keeps its own code.
    if (HitPlace != hpSectorLockedCentre && HitPlace != hpSectorUnused && !ImgIsSizeSectorEnable(Buff, Index))
        HitPlace = hpSectorInside;
    return true;
}

// Handles one mouse event, both while a sector is being created and when a finished one is
// dragged. Creation goes from tmCreating, where ray 1 follows the mouse, to tmCreatingArc, where
// ray 2 does, and a press there ends it. A drag works on local copies of the points and
// parameters, writes them back together and undoes the lot if the bounds leave the image. The
// result tells the caller what to refresh; 0 means there is no sector here.
uint32_t ToolSectorMouseEdit(PImgBuffer Buff, tImgToolState &S, int32_t ToolMode, bool &KeepCursorInside)
{
    const int32_t Img = S.hMouseImg, Tool = S.MouseToolInd;
    PToolImg T = SectorToolOf(Buff, Img, Tool);
    if (!T)
        return 0;
    if (Tool < 0 || (!S.MouseCaptureMode && ToolMode != tmCreating && ToolMode != tmCreatingArc))
        return tmeRedraw;
    const bool Locked = ImgGetCenterLock(Buff, Img) != 0;
    // Place 0 has no branch in the drag code below, so a locked centre cannot be pulled away even
    // if it was grabbed as place 1.
    if (Locked && S.MouseToolPos == hpSectorCentre)
        S.MouseToolPos = hpSectorLockedCentre;
    const bool Bound = Buff->bIsToolsBound;
    const TRect Rect = ToolImageRect(Buff, Img);
    const auto Clamp = [&](TDoublePoint &P) {
        if (Bound)
            DoublePointClamp(P, Rect);
    };
    const TDoublePoint M = SectorD(ToolMouseImgPoint(Buff, S));
    int32_t DX = 0, DY = 0;
    ToolMouseStep(Buff, S, DX, DY);
    // These are copies; the tool changes only where they are assigned back.
    TDoublePoint P0 = T->DblCoord[0], P1 = T->DblCoord[1], P2 = T->DblCoord[2];

    switch (S.MouseEvent) {
    case mePress:
        // The first press fixes ray 1 and hands over to the arc stage; the next one fixes ray 2.
        // Only then are both directions known, so the opening is computed there.
        if (ToolMode == tmCreating) {
            P1 = M;
            Clamp(P1);
            SectorCoeffs(P0, P1, T->LineCoeffA[0], T->LineCoeffB[0]);
            T->Params[0] = DoublePointDistance(P0, P1);
            T->DblCoord[1] = P1;
            ImgSetToolMode(Buff, Img, tmCreatingArc, ttSector, -1);
        } else if (ToolMode == tmCreatingArc) {
            P2 = M;
            Clamp(P2);
            SectorCoeffs(P0, P2, T->LineCoeffA[1], T->LineCoeffB[1]);
            T->Params[1] = DoublePointDistance(P0, P2);
            T->Params[2] = DoubleAngleAtVertex(P0, P1, P2);
            T->DblCoord[2] = P2;
            ToolCreateEnd(Buff, Img, Tool, ttSector, tceSnapshot, KeepCursorInside);
        }
        // Ending the creation may have changed the tool, so it is looked up again before the
        // starting shape for later drags is recorded.
        if ((T = SectorToolOf(Buff, Img, Tool)))
            SectorSetOld(Buff, Img, Tool, *T);
        break;
    case meMove:
        if (ToolMode == tmCreating) {
            P1 = M;
            Clamp(P1);
            SectorCoeffs(P0, P1, T->LineCoeffA[0], T->LineCoeffB[0]);
            T->DblCoord[1] = P1;
            T->Params[0] = DoublePointDistance(P0, P1);
            ToolZeroMoveCorrect(Buff, Img, Tool);
        } else if (ToolMode == tmCreatingArc) {
            // Only the point follows the mouse here; length, opening and coefficients of ray 2 are
            // set by the press that ends the creation.
            P2 = M;
            Clamp(P2);
            T->DblCoord[2] = P2;
            ToolZeroMoveCorrect(Buff, Img, Tool);
        } else if (T->Enable != 0 && !ToolLimitSelMove(Buff, Img, Tool, DX, DY)) {
            // Taken before any write, so a step that leaves the image can be undone as a whole.
            const TToolCircularKept Kept(*T);
            double R1 = T->Params[0], R2 = T->Params[1], A = T->Params[2];
            // A reference, so the Ctrl change lasts into later moves even after the key is
            // released. Place 2 becomes 79 and 3 becomes 80; neither matches the test again, so
            // the offset is added once.
            int32_t &Pos = S.MouseToolPos;
            // Ctrl turns an end drag into a slide for the rest of the drag.
            if (SvcIsCtrlDown() && (Pos == hpSectorEnd1 || Pos == hpSectorEnd2))
                Pos += hpCtrl;
            // An exact match: with a further key or button held this is not a whole move.
            const bool Shifted = S.KeyShiftState == (ssShift | ssLeft);
            const bool Whole = Pos == hpSectorInside ||
                               (Shifted && ((Pos >= hpSectorCentre && Pos <= hpSectorRay2) ||
                                            Pos == hpSectorEnd1Ctrl || Pos == hpSectorEnd2Ctrl));
            if (Whole) {
                if (!Locked) {
                    // Both limits may shorten DX and DY, so they must run before the points are
                    // shifted. All three points then get the same step, which keeps the shape.
                    ToolLimitMoveBound(Buff, Img, Tool, DX, DY);
                    bool LX = false, LY = false;
                    ImgToolLimitMove(Buff, Img, Tool, DX, DY, LX, LY);
                    for (TDoublePoint *P : {&P0, &P1, &P2})
                        DoublePointOffset(DX, DY, *P);
                } else {
                    // With the centre fixed, only a grab on a ray moves anything: the change of
                    // the mouse direction in this step becomes the turn. Other places fall through
                    // to the length correction.
                    if (Pos == hpSectorRay1 || Pos == hpSectorRay2) {
                        // Both arms turn with the mouse about the fixed centre.
                        const double Prev = GeoVectorAngle(M.X - DX - P0.X, M.Y - DY - P0.Y);
                        const double Now = GeoVectorAngle(M.X - P0.X, M.Y - P0.Y);
                        const double Cs = std::cos(Now - Prev), Sn = std::sin(Now - Prev);
                        for (TDoublePoint *P : {&P1, &P2}) {
                            const double VX = P->X - P0.X, VY = P->Y - P0.Y;
                            *P = SectorRounded({P0.X + std::nearbyint(VX * Cs - VY * Sn),
                                                P0.Y + std::nearbyint(VX * Sn + VY * Cs)});
                        }
                    }
                    // The arms keep the lengths they had at the press.
                    const auto Keep = [&](TDoublePoint &P, const TDoublePoint &Old, int32_t I) {
                        // Rounding to whole pixels at each step would let the arms slowly grow or
                        // shrink, so the point is scaled back to its old distance. If the old
                        // length was 50 and the turned point lies 48 away, its offset is
                        // multiplied by 50 / 48. At distance 0 there is no direction to scale, and
                        // the stored point is used.
                        const double L = DoublePointDistance(P0, SectorRounded(Old)), D = DoublePointDistance(P0, P);
                        if (D == 0)
                            P = T->DblCoord[size_t(I)];
                        else
                            P = SectorRounded({P0.X + (P.X - P0.X) * L / D, P0.Y + (P.Y - P0.Y) * L / D});
                    };
                    Keep(P1, T->OldPoint1, 1);
                    Keep(P2, T->OldPoint2, 2);
                }
                // The opening is left alone: shifting or turning both arms together does not
                // change it.
                R1 = DoublePointDistance(P0, P1);
                R2 = DoublePointDistance(P0, P2);
            } else if (ImgIsSizeSectorEnable(Buff, Img)) {
                const bool Resize = ImgToolGetCanResize(Buff, Img, Tool);
                // An end slides along its own ray: its direction as it is
                // now, not a stored slope (which a vertical ray lacks and
                // keys leave behind).
                const auto Slide = [&](TDoublePoint &P) {
                    // The end goes as far out as the mouse is, whatever the mouse's direction.
                    // With the centre at (0, 0), an end at (10, 0) and the mouse at (0, 25), the
                    // end moves to (25, 0). P is both the direction and the result.
                    ToolSectorAlong(P0, P, DoublePointDistance(P0, M), P);
                    Clamp(P);
                };
                switch (Pos) {
                case hpSectorCentre:
                    if (Resize) {
                        // The ends stay where they are, so moving the centre changes both arm
                        // lengths.
                        DoublePointOffset(DX, DY, P0);
                        Clamp(P0);
                        R1 = DoublePointDistance(P0, P1);
                        R2 = DoublePointDistance(P0, P2);
                    }
                    break;
                case hpSectorEnd1:
                case hpSectorEnd2:
                case hpSectorEnd1Ctrl:
                case hpSectorEnd2Ctrl:
                    if (Resize) {
                        const bool First = Pos == hpSectorEnd1 || Pos == hpSectorEnd1Ctrl;
                        TDoublePoint &P = First ? P1 : P2;
                        // Codes below hpCtrl follow the mouse freely; the shifted ones slide.
                        if (Pos < hpCtrl)
                            DoublePointOffset(DX, DY, P);
                        else
                            Slide(P);
                        (First ? R1 : R2) = DoublePointDistance(P0, P);
                        A = DoubleAngleAtVertex(P0, P1, P2);
                    }
                    break;
                case hpSectorRay1:
                    // Ray 1 turns the sector as a rigid shape, so it needs the right to rotate,
                    // and lengths and opening stay.
                    if (ImgToolGetCanRotate(Buff, Img, Tool))
                        ToolSectorTurnTo(P0, P1, P2, R1, R2, A, M);
                    break;
                case hpSectorRay2:
                    if (Resize) {
                        // Ray 2 swings alone at its own length. That changes the opening, so it
                        // counts as a resize, not as a rotation.
                        ToolSectorAlong(P0, M, R2, P2);
                        A = DoubleAngleAtVertex(P0, P1, P2);
                    }
                    break;
                default:
                    break;
                }
            }
            // Points, parameters and coefficients are written before the bounds test, because that
            // test measures the stored tool.
            T->DblCoord[0] = P0;
            T->DblCoord[1] = P1;
            T->DblCoord[2] = P2;
            T->Params[0] = R1;
            T->Params[1] = R2;
            T->Params[2] = A;
            SectorCoeffs(P0, P1, T->LineCoeffA[0], T->LineCoeffB[0]);
            SectorCoeffs(P0, P2, T->LineCoeffA[1], T->LineCoeffB[1]);
            if (ToolCircularBoundOut(Buff, Img, Tool))
                Kept.Restore(*T);
        }
        break;
    case meRelease:
        if (ToolMode == tmCreating) {
            // A release more than one pixel from the centre on either axis means ray 1 was drawn
            // with the button held, so the arc stage starts with ray 2 on top of ray 1. After a
            // plain click the mode stays, and the next press sets ray 1.
            if (std::abs(P1.X - P0.X) > 1 || std::abs(P1.Y - P0.Y) > 1) {
                ImgSetToolMode(Buff, Img, tmCreatingArc, ttSector, -1);
                T->DblCoord[2] = P1;
                ImgToolKeepInside(Buff, Img, S.MouseToolType, Tool, KeepCursorInside);
                ImgWndPostUpdate(Buff, Img);
            }
        } else if (S.MouseButton == mbLeft && ToolMode != tmCreatingArc && ToolMode != tmCreateWait) {
            // In mode 1 the press before ended a creation and took the
            // snapshot; a second one would make undo seem to do nothing.
            ToolHistoryPush(Buff, Img);
        }
        if ((T = SectorToolOf(Buff, Img, Tool)))
            SectorSetOld(Buff, Img, Tool, *T);
        ImgToolKeepInside(Buff, Img, S.MouseToolType, Tool, KeepCursorInside);
        break;
    default:
        break;
    }
    return tmeAll;
}

namespace {

// The arc of the sector at the shorter arm, a full circle for one ray.
void SectorArc(tBufPxl &Bp, const TPoint &C, const TPoint &S1, const TPoint &S2)
{
    // The radius rule and the lowering of ray 2's angle match those in SectorBounds; if they drift
    // apart, the drawn arc can leave the reported bounds.
    const int32_t R = std::min(ToolRoundInt(PointDistance(C, S1)), ToolRoundInt(PointDistance(C, S2)));
    const double U = GeoVectorAngle(S1.X - C.X, S1.Y - C.Y);
    double Z = GeoVectorAngle(S2.X - C.X, S2.Y - C.Y);
    if (Z > U)
        Z -= SectorTwoPi;
    if (std::abs(U - Z) <= SectorSameRay)
        BufPxlSector(Bp, C.X, C.Y, R, R, 0, SectorTwoPi, false, false);
    else
        BufPxlSector(Bp, C.X, C.Y, R, R, Z, U, false, false);
}

// The bar across the ray from C at its end S, L to either side; with Stub
// also L of the ray back from S.
void SectorEndBar(tBufPxl &Bp, const TPoint &C, const TPoint &S, int32_t L, bool Stub)
{
    const double G = GeoVectorAngle(S.X - C.X, S.Y - C.Y);
    TPoint A = C, B = S;
    // The ray is turned level first, so the bar is a simple upright line through B; drawing with
    // the angle G turns it back onto the ray.
    PointPairRotate(A, B, G);
    ToolLineSegmentTurned(Bp, {B.X, B.Y - L}, {B.X, B.Y + L}, G);
    if (Stub)
        ToolLineSegmentTurned(Bp, {B.X - L, B.Y}, B, G);
}

// The three points in window pixels, with the handle length L for the same zoom.
struct TSectorWin {
    TPoint C, S1, S2;
    int32_t L;
};

TSectorWin SectorWindow(const TToolImg &T, double Zoom)
{
    // Points are rounded before the zoom is applied, so 10.4 is drawn at pixel 10 at any zoom.
    return {ToolToWindow(Zoom, ToolRoundPoint(T.DblCoord[0])), ToolToWindow(Zoom, ToolRoundPoint(T.DblCoord[1])),
            ToolToWindow(Zoom, ToolRoundPoint(T.DblCoord[2])), ToolLineHandle(Zoom)};
}

} // namespace

void ToolSectorOutline(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &Canvas, double Zoom)
{
    const PToolImg T = SectorToolOf(Buff, Index, Tool);
    if (!T)
        return;
    const TToolPenScope Pen(Canvas, ToolActiveColor);
    const TSectorWin W = SectorWindow(*T, Zoom);
    tBufPxl &Bp = T->BufPxl;
    // Marks the part a drag or key would act on. Ray 1 shows both rays because it turns them
    // together, ray 2 only itself. The locked centre and the Ctrl places have no mark.
    switch (T->Hitplace) {
    case hpSectorCentre:
        ToolDrawOpenCross(Bp, W.C, W.L);
        break;
    case hpSectorEnd1:
        SectorEndBar(Bp, W.C, W.S1, W.L, true);
        break;
    case hpSectorEnd2:
        SectorEndBar(Bp, W.C, W.S2, W.L, true);
        break;
    case hpSectorRay1:
        BufPxlLineTo(Bp, W.C, W.S1);
        BufPxlLineTo(Bp, W.C, W.S2);
        break;
    case hpSectorRay2:
        BufPxlLineTo(Bp, W.C, W.S2);
        break;
    case hpSectorInside:
        SectorArc(Bp, W.C, W.S1, W.S2);
        break;
    default:
        break;
    }
}

void ToolSectorDraw(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &Canvas, double Zoom, bool ForPrint)
{
    PToolImg T = SectorToolOf(Buff, Index, Tool);
    if (!T)
        return;
    const tImgToolState &S = *ImgToolStateGet();
    int32_t Wd = 0, Ht = 0;
    ImgGetSize(Buff, Index, Wd, Ht);
    const auto Out = [&](const TDoublePoint &P) {
        const TPoint R = ToolRoundPoint(P);
        // Valid pixels end one short of the size: in an image 100 wide, X = 99 is in and X = 100
        // is out.
        return R.X < 0 || R.Y < 0 || R.X >= Wd || R.Y >= Ht;
    };
    // A sector lost outside the image is brought back when it is drawn, but not while a button is
    // down, since that would pull it from under the mouse. The tool is fetched again because the
    // reset may have changed it.
    if (Out(T->DblCoord[0]) && Out(T->DblCoord[1]) && Out(T->DblCoord[2]) && !S.MousePressed) {
        bool Changed = false;
        ImgToolResetOutside(Buff, Index, ttSector, -1, Changed);
        if (!(T = SectorToolOf(Buff, Index, Tool)))
            return;
    }
    const TSectorWin W = SectorWindow(*T, Zoom);
    tBufPxl &Bp = T->BufPxl;
    const int32_t Mode = ToolCircularMode(Buff, Index);
    if (ToolCircularGuides(Buff, Index, *T, S.MousePressed, Mode == tmCreating || Mode == tmCreatingArc)) {
        // The guide form replaces the plain rays: a level and an upright line through the centre,
        // and both rays drawn on past their ends by w.
        const int32_t w = ToolLineGuideLength(Buff, Index, Zoom);
        BufPxlLineTo(Bp, {W.C.X - w, W.C.Y}, {W.C.X + w, W.C.Y});
        BufPxlLineTo(Bp, {W.C.X, W.C.Y - w}, {W.C.X, W.C.Y + w});
        for (const TPoint &E : {W.S1, W.S2}) {
            const double G = GeoVectorAngle(E.X - W.C.X, E.Y - W.C.Y);
            TPoint A = W.C, B = E;
            PointPairRotate(A, B, G);
            // In the turned position the ray runs along X, so adding w to B.X lengthens it without
            // changing its direction.
            ToolLineSegmentTurned(Bp, A, {B.X + w, B.Y}, G);
        }
    } else {
        BufPxlLineTo(Bp, W.C, W.S1);
        BufPxlLineTo(Bp, W.C, W.S2);
    }
    ToolDrawOpenCross(Bp, W.C, W.L);
    SectorEndBar(Bp, W.C, W.S1, W.L, false);
    SectorEndBar(Bp, W.C, W.S2, W.L, false);
    SectorArc(Bp, W.C, W.S1, W.S2);
    // Drawn last, so the marked part lies over the normal lines.
    if (ToolOutlineWanted(Buff, Index, *T, ForPrint))
        ToolSectorOutline(Buff, Index, Tool, Canvas, Zoom);
}

namespace {

int32_t SectorCursorCode(PImgBuffer, const tImgToolState &S)
{
    // Places not listed, among them the locked centre and both Ctrl places, give -1.
    switch (S.MouseToolPos) {
    case hpSectorCentre: return 105;
    case hpSectorEnd1:
    case hpSectorEnd2: return 100;
    case hpSectorRay1: return 5;
    case hpSectorRay2: return 8;
    case hpSectorInside: return 4;
    default: return -1;
    }
}

} // namespace

void ToolSectorSetCursor(PImgBuffer Buff, tImgToolState &S) { ToolCircularSetCursor(Buff, S, SectorCursorCode); }

// Moves the sector by one key step, following the hit place as the mouse does. True means the tool
// was changed here or the shared key start had already dealt with the key; on false from the
// bounds checks the tool is as it was before.
bool ToolSectorKeyDown(PImgBuffer Buff, int32_t Index, int32_t Tool, uint16_t Key, bool, bool Shift, bool)
{
    const PToolImg T = SectorToolOf(Buff, Index, Tool);
    int32_t DX = 0, DY = 0;
    bool Done = false;
    if (!T || ToolCircularKeyStart(Buff, Index, Tool, Key, DX, DY, Done))
        return Done;
    const TToolCircularKept Kept(*T);
    // Keys step from whole pixels: an X of 10.4 becomes 10 and then 11.
    TDoublePoint P0 = SectorRounded(T->DblCoord[0]), P1 = SectorRounded(T->DblCoord[1]),
                 P2 = SectorRounded(T->DblCoord[2]);
    double R1 = T->Params[0], R2 = T->Params[1], A = T->Params[2];
    const bool Locked = ImgGetCenterLock(Buff, Index) != 0;
    const auto Step = [&](const TDoublePoint &P) { return TDoublePoint{P.X + DX, P.Y + DY}; };
    // An end keeps its ray and goes to the distance of the stepped point.
    const auto AlongRay = [&](TDoublePoint &P) {
        TPoint Q = ToolRoundPoint(P);
        // From (10, 0) with the centre at (0, 0), a step to the right gives distance 11 and moves
        // the end to (11, 0). A step down gives about 10.05, which still lands on (10, 0), so a
        // key across the ray does nothing.
        GeoPointAlongF(ToolRoundPoint(P0), ToolRoundPoint(P), DoublePointDistance(P0, Step(P)), Q);
        P = SectorD(Q);
    };
    if (Shift || T->Hitplace == hpSectorInside) {
        // A locked centre stays put while both ends take the step.
        if (!Locked)
            P0 = Step(P0);
        P1 = Step(P1);
        P2 = Step(P2);
    } else if (ImgIsSizeSectorEnable(Buff, Index)) {
        const bool Resize = ImgToolGetCanResize(Buff, Index, Tool);
        switch (T->Hitplace) {
        case hpSectorCentre:
            if (Resize && !Locked) {
                P0 = Step(P0);
                R1 = DoublePointDistance(P0, P1);
                R2 = DoublePointDistance(P0, P2);
            }
            break;
        case hpSectorEnd1:
            if (Resize) {
                AlongRay(P1);
                R1 = DoublePointDistance(P0, P1);
                A = DoubleAngleAtVertex(P0, P1, P2);
            }
            break;
        case hpSectorEnd2:
            if (Resize) {
                AlongRay(P2);
                R2 = DoublePointDistance(P0, P2);
                A = DoubleAngleAtVertex(P0, P1, P2);
            }
            break;
        case hpSectorRay1:
            if (ImgToolGetCanRotate(Buff, Index, Tool)) {
                // The lengths come from the parameters, not from the rounded points, so repeated
                // key turns do not add up rounding errors in the arms.
                ToolSectorTurnTo(P0, P1, P2, R1, R2, A, Step(P1));
                P1 = SectorRounded(P1);
                P2 = SectorRounded(P2);
            }
            break;
        case hpSectorRay2:
            if (Resize) {
                TPoint Q = ToolRoundPoint(P2);
                // The stepped end gives only a direction; the end is set at R2 along it, so ray 2
                // swings without changing its length.
                GeoPointAlongF(ToolRoundPoint(P0), ToolRoundPoint(Step(P2)), R2, Q);
                P2 = SectorD(Q);
                A = DoubleAngleAtVertex(P0, P1, P2);
            }
            break;
        default:
            break;
        }
    }
    const TRect R = ToolImageRect(Buff, Index);
    // Checked on the local copies, so nothing has to be undone when a point would leave the image.
    if (Buff->bIsToolsBound)
        for (const TDoublePoint &P : {P0, P1, P2})
            if (!ToolPointIn(R, ToolRoundPoint(P)))
                return false;
    T->DblCoord[0] = P0;
    T->DblCoord[1] = P1;
    T->DblCoord[2] = P2;
    // An arm that has shrunk to nothing keeps its last length in the parameters, which gives a
    // later turn a radius to work with.
    if (R1 > 0)
        T->Params[0] = R1;
    if (R2 > 0)
        T->Params[1] = R2;
    T->Params[2] = A;
    // The points may all be inside while the arc between them is not: with rays up to the left and
    // up to the right, its top lies above both ends. This can only be measured once the points are
    // stored.
    if (ToolCircularBoundOut(Buff, Index, Tool)) {
        Kept.Restore(*T);
        return false;
    }
    return true;
}

void ToolSectorDrawLabel(PImgBuffer Buff, int32_t Index, int32_t Tool, double Zoom, int32_t OffsetX, int32_t OffsetY,
                         TCanvas &Canvas, bool ScaleFont)
{
    const PToolImg T = SectorToolOf(Buff, Index, Tool);
    if (!T)
        return;
    // The end of ray 1 is passed as the second anchor, so the text can keep clear of that ray.
    ToolDrawKindLabel(Buff, Index, Tool, Zoom, OffsetX, OffsetY, &Canvas, ScaleFont, tlvLength | tlvArea | tlvSum,
                      ToolLabelAnchor(Zoom, T->DblCoord[0]), ToolLabelAnchor(Zoom, T->DblCoord[1]), false);
}
