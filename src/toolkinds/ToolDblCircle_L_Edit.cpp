// The double circle's hit test, mouse and key editing, cursor and drawing.
// Its points are edited as whole pixels.
#include "toolkinds/ToolDblCircle_L.h"

#include "imagebuffer/BufPxl_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagebuffer/Img_L.h"
#include "services/EventProc_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "toolkinds/ToolCircle_L.h"
#include "toolkinds/ToolKindShared_L.h"
#include "toolkinds/ToolLabel_L.h"
#include "toolkinds/ToolLine_L.h"
#include "toolkinds/ToolSector_L.h"
#include "tools/ImgTool_L.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

// Gives the tool only if it exists, is a double circle and has its three points, so callers may
// index DblCoord[0] to [2] after a null check. Callers fetch it again after calls that may have
// changed the tool.
PToolImg DblToolOf(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    return T && T->TypeTool == ttDblCircle && T->DblCoord.size() >= 3 ? T : nullptr;
}

TDoublePoint DblD(const TPoint &P) { return {double(P.X), double(P.Y)}; }

bool DblRingSector(const TToolImg &T) { return T.SubType == 1; }

// The point at distance D from P0 towards Q, in whole pixels; P unchanged
// when Q is the centre.
void DblAlong(const TPoint &P0, const TPoint &Q, double D, TPoint &P)
{
    // Callers pass the same variable as Q and P, so Q must be read before P is written.
    if (Q.X == P0.X && Q.Y == P0.Y)
        return;
    GeoPointAlongF(P0, Q, D, P);
}

// The ring sector turned so that ray 1 points at Target, both radii and the
// opening kept; the ends in whole pixels.
void DblTurn(const TPoint &P0, TPoint &P1, TPoint &P2, double R1, double R2, double A, const TPoint &Target)
{
    // The turn is computed in doubles and rounded once at the end, so P1 and P2 pass through no
    // whole-pixel step in between.
    TDoublePoint Q1 = DblD(P1), Q2 = DblD(P2);
    ToolSectorTurnTo(DblD(P0), Q1, Q2, R1, R2, A, DblD(Target));
    P1 = ToolRoundPoint(Q1);
    P2 = ToolRoundPoint(Q2);
}

void DblSetPoints(TToolImg &T, const TPoint &P0, const TPoint &P1, const TPoint &P2)
{
    T.DblCoord[0] = DblD(P0);
    T.DblCoord[1] = DblD(P1);
    T.DblCoord[2] = DblD(P2);
}

// Radii and opening from the points as they stand.
void DblParamsFromPoints(TToolImg &T)
{
    // Params[2] is left alone. With the centre at (50, 50), point 1 at (80, 50) and point 2 at
    // (50, 10), the radii become 30 and 40.
    const TDoublePoint P0 = T.DblCoord[0], P1 = T.DblCoord[1], P2 = T.DblCoord[2];
    T.Params[0] = DoublePointDistance(P0, P1);
    T.Params[1] = DoublePointDistance(P0, P2);
    T.Params[3] = DoubleAngleAtVertex(P0, P1, P2);
}

} // namespace

// Tests from the most specific place to the least: the centre, then handles and rays or the
// circles, then the inside. The first match wins, so the order decides where places overlap.
bool ToolDblCircleHitTest(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t X, int32_t Y, TCanvas *,
                          int32_t &HitPlace)
{
    const PToolImg T = DblToolOf(Buff, Index, Tool);
    if (!T)
        return false;
    const TPoint P0 = ToolRoundPoint(T->DblCoord[0]), P1 = ToolRoundPoint(T->DblCoord[1]),
                 P2 = ToolRoundPoint(T->DblCoord[2]);
    const TPoint M{X, Y};
    const int32_t t = ToolPickDistance;
    const bool Locked = ImgGetCenterLock(Buff, Index) != 0;
    const double d = PointDistance(P0, M);
    const auto Inside = [&] {
        // On a centre-locked image the inside still counts as a hit, but HitPlace keeps the value
        // the caller passed in.
        if (!Locked)
            HitPlace = hpDblCircleInside;
    };
    if (d <= t) {
        HitPlace = Locked ? hpDblCircleLockedCentre : hpDblCircleCentre;
    } else if (DblRingSector(*T)) {
        // The hit spot of handle 2 is moved from point 2 towards the centre by the pick distance.
        // With a distance of 5, centre (50, 50) and point 2 at (50, 10), it is centred on (50,
        // 15).
        TDoublePoint P2In = DblD(P2), E1 = DblD(P1), E2 = DblD(P2);
        DoublePointAlong(DblD(P2), DblD(P0), t, P2In);
        // Both rays are drawn out to the larger radius, so both are tested at that length,
        // whichever circle their own point lies on.
        const double f = std::max(T->Params[0], T->Params[1]);
        ToolSectorAlong(DblD(P0), DblD(P1), f, E1);
        ToolSectorAlong(DblD(P0), DblD(P2), f, E2);
        int32_t C1 = 0, C2 = 0;
        GeoSegmentHitTest(X, Y, t, P0, ToolRoundPoint(E1), C1);
        GeoSegmentHitTest(X, Y, t, P0, ToolRoundPoint(E2), C2);
        // The handles sit on the rays, so they must be tested first or the rays would hide them.
        if (PointDistance(P1, M) <= t)
            HitPlace = hpDblCircleHandle1;
        else if (DoublePointDistance(P2In, DblD(M)) <= t)
            HitPlace = hpDblCircleHandle2;
        else if (C1 == shtFirstEnd || C1 == shtSecondEnd || C1 == shtAlong)
            HitPlace = hpDblCircleRay1;
        else if (C2 == shtFirstEnd || C2 == shtAlong)
            HitPlace = hpDblCircleRay2;
        else if (d < f && ToolSectorDirInside(DblD(P0), E1, E2, DblD(M)))
            Inside();
        else
            return false;
    } else {
        // Circle 1 wins where both are in reach: with radii 30 and 40 and a pick distance of 5,
        // the mouse at 35 takes circle 1 and at 37 circle 2. The inside test orders the radii
        // because either circle may be the outer one.
        const double d1 = PointDistance(P0, P1), d2 = PointDistance(P0, P2);
        const double Lo = std::min(T->Params[0], T->Params[1]), Hi = std::max(T->Params[0], T->Params[1]);
        if (std::abs(d - d1) <= t)
            HitPlace = hpDblCircleCircle1;
        else if (std::abs(d - d2) <= t)
            HitPlace = hpDblCircleCircle2;
        else if (Lo <= d && d <= Hi)
            Inside();
        else
            return false;
    }
    // When sizing is off, a handle acts as the centre, so dragging it moves the whole tool.
    if (HitPlace != hpDblCircleLockedCentre && HitPlace != hpDblCircleCentre && !ImgIsSizeDblCircleEnable(Buff, Index))
        HitPlace = hpDblCircleCentre;
    return true;
}

// Handles one mouse event for the held tool and returns 0 when there is nothing to edit. Creation
// has two stages: in tmCreating points 1 and 2 follow the mouse together, in tmCreatingArc only
// point 2 does, and a press there ends it. Otherwise a move edits local copies of points and radii
// and writes them back, and a release records the result in the history.
uint32_t ToolDblCircleMouseEdit(PImgBuffer Buff, tImgToolState &S, int32_t ToolMode, bool &KeepCursorInside)
{
    const int32_t Img = S.hMouseImg, Tool = S.MouseToolInd;
    PToolImg T = DblToolOf(Buff, Img, Tool);
    if (!T || Tool < 0 || (!S.MouseCaptureMode && ToolMode != tmCreating && ToolMode != tmCreatingArc))
        return 0;
    // Taken before any change, so that the end of the function can put the tool back if the edit
    // breaks the bounds.
    const TToolCircularKept Kept(*T);
    TPoint P0 = ToolRoundPoint(T->DblCoord[0]), P1 = ToolRoundPoint(T->DblCoord[1]),
           P2 = ToolRoundPoint(T->DblCoord[2]);
    double R1 = T->Params[0], R2 = T->Params[1];
    // The locked centre has no case in the move code below, so dragging it leaves the points where
    // they are.
    if (ImgGetCenterLock(Buff, Img) != 0 && (S.MouseToolPos == hpDblCircleCentre || S.MouseToolPos == hpDblCircleInside))
        S.MouseToolPos = hpDblCircleLockedCentre;
    const bool Bound = Buff->bIsToolsBound;
    const TRect Rect = ToolImageRect(Buff, Img);
    TPoint M = ToolMouseImgPoint(Buff, S);
    // Creation uses the clamped point; dragging uses the raw one, so radius and ray follow the
    // mouse even beyond the image edge.
    const TPoint MRaw = M;
    if (Bound)
        PointClamp(M, Rect);
    int32_t DX = 0, DY = 0;
    ToolMouseStep(Buff, S, DX, DY);
    const int32_t Stage2Hit = ImgToolStateGet()->DblCirType == 1 ? hpDblCircleHandle2 : hpDblCircleCircle2;

    switch (S.MouseEvent) {
    case mePress:
        // ToolMode is the mode the event came in with. Switching to tmCreatingArc here does not
        // change it, so the same press does not also end the creation below.
        if (ToolMode == tmCreating) {
            T->DblCoord[1] = T->DblCoord[2] = DblD(M);
            ImgSetToolMode(Buff, Img, tmCreatingArc, ttDblCircle, -1);
            T->Hitplace = Stage2Hit;
        } else if (ToolMode == tmCreatingArc) {
            T->DblCoord[2] = DblD(M);
            T->Hitplace = hpDblCircleCentre;
        }
        // The radii before the history takes its snapshot.
        DblParamsFromPoints(*T);
        if (ToolMode == tmCreatingArc)
            ToolCreateEnd(Buff, Img, Tool, ttDblCircle, tceSnapshot, KeepCursorInside);
        break;
    case meMove:
        if (ToolMode == tmCreating) {
            T->DblCoord[1] = T->DblCoord[2] = DblD(M);
            ToolZeroMoveCorrect(Buff, Img, Tool);
            const TDoublePoint Q0 = T->DblCoord[0], Q1 = T->DblCoord[1];
            T->Params[0] = T->Params[1] = DoublePointDistance(Q0, Q1);
            T->Params[2] = GeoVectorAngle(Q0.X - Q1.X, Q0.Y - Q1.Y);
        } else if (ToolMode == tmCreatingArc) {
            T->DblCoord[2] = DblD(M);
            ToolZeroMoveCorrect(Buff, Img, Tool);
            DblParamsFromPoints(*T);
        } else if (T->Enable != 0 && !ToolLimitSelMove(Buff, Img, Tool, DX, DY)) {
            const int32_t Pos = S.MouseToolPos;
            const double G = PointDistance(P0, MRaw);
            double A = T->Params[3];
            // Closer than one pixel the mouse gives no usable radius or ray direction, so points
            // and radii stay as they are.
            if (G >= 1) {
                // The comparison is exact: Shift with the left button moves the whole tool from
                // any handle, but a further key in the state cancels that.
                const bool Shifted = S.KeyShiftState == (ssShift | ssLeft);
                if (Pos == hpDblCircleCentre || Pos == hpDblCircleInside ||
                    (Shifted && (Pos == hpDblCircleCircle1 || Pos == hpDblCircleCircle2 || Pos == hpDblCircleRay1 ||
                                 Pos == hpDblCircleRay2 || Pos == hpDblCircleHandle2 || Pos == hpDblCircleHandle1))) {
                    ToolLimitMoveBound(Buff, Img, Tool, DX, DY);
                    for (TPoint *P : {&P0, &P1, &P2})
                        *P = {P->X + DX, P->Y + DY};
                    if (DX != 0 || DY != 0)
                        ImgToolClearLegendCache(Buff, Img, Tool);
                } else if (ImgIsSizeDblCircleEnable(Buff, Img) && ImgToolGetCanResize(Buff, Img, Tool)) {
                    switch (Pos) {
                    // The point slides along its own ray, so the angle stays. With the centre at
                    // (50, 50), point 1 at (80, 50) and the mouse at (50, 95), G is 45 and point 1
                    // goes to (95, 50).
                    case hpDblCircleCircle1:
                    case hpDblCircleHandle1:
                        R1 = G;
                        DblAlong(P0, P1, G, P1);
                        break;
                    case hpDblCircleCircle2:
                    case hpDblCircleHandle2:
                        R2 = G;
                        DblAlong(P0, P2, G, P2);
                        break;
                    // Ray 1 carries ray 2 with it and keeps the opening; ray 2 moves alone, so
                    // only its case measures the opening anew.
                    case hpDblCircleRay1:
                        DblTurn(P0, P1, P2, R1, R2, A, MRaw);
                        break;
                    case hpDblCircleRay2:
                        DblAlong(P0, MRaw, R2, P2);
                        A = GeoAngleAtVertex(P0, P1, P2);
                        break;
                    default:
                        break;
                    }
                }
            }
            // A radius never goes below 1 here. These radii come from the unrounded mouse
            // distance; the release measures them again from the whole-pixel points.
            T->Params[0] = R1 <= 1 ? 1 : R1;
            T->Params[1] = R2 <= 1 ? 1 : R2;
            T->Params[3] = A;
            DblSetPoints(*T, P0, P1, P2);
        }
        break;
    case meRelease:
        if (ToolMode == tmCreating) {
            // More than one pixel on either axis counts as a drag that has set the first radius. A
            // plain click leaves tmCreating on, and the next press sets it instead.
            if (std::abs(P1.X - P0.X) > 1 || std::abs(P1.Y - P0.Y) > 1) {
                T->Hitplace = Stage2Hit;
                ImgSetToolMode(Buff, Img, tmCreatingArc, ttDblCircle, -1);
                T->DblCoord[2] = T->DblCoord[1];
                ImgToolKeepInside(Buff, Img, S.MouseToolType, Tool, KeepCursorInside);
                // Keeping the tool inside may have changed it, so it is fetched again before its
                // radii are measured.
                if ((T = DblToolOf(Buff, Img, Tool)))
                    T->Params[0] = T->Params[1] = DoublePointDistance(T->DblCoord[0], T->DblCoord[1]);
                ImgWndPostUpdate(Buff, Img);
            }
        } else {
            DblParamsFromPoints(*T);
            // In mode 1 the press before ended a creation and took the
            // snapshot; a second one would make undo seem to do nothing.
            if (S.MouseButton == mbLeft && ToolMode != tmCreatingArc && ToolMode != tmCreateWait) {
                ToolCircularSetImageCentre(Buff, Img, Tool);
                ToolHistoryPush(Buff, Img);
            }
        }
        ImgToolKeepInside(Buff, Img, S.MouseToolType, Tool, KeepCursorInside);
        break;
    default:
        break;
    }
    // The tool is fetched afresh because the calls above may have changed it; an edit that breaks
    // the bounds is undone as a whole.
    if ((T = DblToolOf(Buff, Img, Tool)) && ToolCircularBoundOut(Buff, Img, Tool))
        Kept.Restore(*T);
    return tmeAll;
}

namespace {

struct TDblWin {
    TPoint C, S1, S2;
    int32_t L;
};

// Points are rounded to whole image pixels before zooming, as in the hit test, so the drawn places
// match those that can be picked.
TDblWin DblWindow(const TToolImg &T, double Zoom)
{
    return {ToolToWindow(Zoom, ToolRoundPoint(T.DblCoord[0])), ToolToWindow(Zoom, ToolRoundPoint(T.DblCoord[1])),
            ToolToWindow(Zoom, ToolRoundPoint(T.DblCoord[2])), ToolLineHandle(Zoom)};
}

// The ray from C towards S, Len long.
void DblRay(tBufPxl &Bp, const TPoint &C, const TPoint &S, double Len)
{
    TPoint E = S;
    DblAlong(C, S, Len, E);
    BufPxlLineTo(Bp, C, E);
}

} // namespace

// Draws only the held part over the normal picture. Places that do not belong to the current
// sub-type draw nothing.
void ToolDblCircleOutline(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &Canvas, double Zoom)
{
    const PToolImg T = DblToolOf(Buff, Index, Tool);
    if (!T)
        return;
    const TToolPenScope Pen(Canvas, ToolActiveColor);
    const TDblWin W = DblWindow(*T, Zoom);
    const double d1 = PointDistance(W.C, W.S1), d2 = PointDistance(W.C, W.S2);
    tBufPxl &Bp = T->BufPxl;
    const int32_t H = T->Hitplace;
    if (H == hpDblCircleCentre || H == hpDblCircleInside) {
        ToolDrawOpenCross(Bp, W.C, W.L);
    } else if (!DblRingSector(*T)) {
        if (H == hpDblCircleCircle1 || H == hpDblCircleCircle2)
            BufPxlCircle(Bp, W.C.X, W.C.Y, ToolRoundInt(H == hpDblCircleCircle1 ? d1 : d2), false);
    } else if (H == hpDblCircleRay1 || H == hpDblCircleRay2) {
        // Holding ray 1 marks both rays, since turning it carries ray 2 along; holding ray 2 marks
        // that one alone.
        if (H == hpDblCircleRay1)
            DblRay(Bp, W.C, W.S1, std::max(d1, d2));
        DblRay(Bp, W.C, W.S2, std::max(d1, d2));
    } else if (H == hpDblCircleHandle2 || H == hpDblCircleHandle1) {
        const TPoint &S = H == hpDblCircleHandle2 ? W.S2 : W.S1;
        BufPxlCircle(Bp, S.X, S.Y, W.L / 2, false);
    }
}

void ToolDblCircleDraw(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &Canvas, double Zoom,
                       bool ForPrint)
{
    PToolImg T = DblToolOf(Buff, Index, Tool);
    if (!T)
        return;
    int32_t Wd = 0, Ht = 0;
    ImgGetSize(Buff, Index, Wd, Ht);
    const TPoint C0 = ToolRoundPoint(T->DblCoord[0]);
    // The reset waits until the mouse button is up, so a tool being dragged past the edge is not
    // pulled back in the middle of the drag.
    if ((C0.X < 0 || C0.Y < 0 || C0.X >= Wd || C0.Y >= Ht) && !ImgToolStateGet()->MousePressed) {
        bool Changed = false;
        ImgToolResetOutside(Buff, Index, ttDblCircle, -1, Changed);
        if (!(T = DblToolOf(Buff, Index, Tool)))
            return;
    }
    const TDblWin W = DblWindow(*T, Zoom);
    tBufPxl &Bp = T->BufPxl;
    if (!DblRingSector(*T)) {
        if (ImgGetCenterLock(Buff, Index) == 0)
            ToolDrawOpenCross(Bp, W.C, W.L);
        const int32_t r1 = ToolRoundInt(PointDistance(W.C, W.S1)), r2 = ToolRoundInt(PointDistance(W.C, W.S2));
        BufPxlRing(Bp, W.C.X, W.C.Y, r1, r2, false);
        BufPxlCircle(Bp, W.C.X, W.C.Y, r1, false);
        BufPxlCircle(Bp, W.C.X, W.C.Y, r2, false);
    } else {
        ToolDrawOpenCross(Bp, W.C, W.L);
        BufPxlCircle(Bp, W.S1.X, W.S1.Y, W.L / 2, false);
        BufPxlCircle(Bp, W.S2.X, W.S2.Y, W.L / 2, false);
        // The sector takes its radii from Params and the zoom: at zoom 2, radii 30 and 40 become
        // 60 and 80, and both rays reach 80. A radius of 0 or less is drawn as 1.
        const double R1w = T->Params[0] > 0 ? T->Params[0] * Zoom : 1;
        const double R2w = T->Params[1] > 0 ? T->Params[1] * Zoom : 1;
        const double v = std::max(R1w, R2w);
        TPoint E1 = W.S1, E2 = W.S2;
        DblAlong(W.C, W.S1, v, E1);
        DblAlong(W.C, W.S2, v, E2);
        BufPxlLineTo(Bp, W.C, E1);
        BufPxlLineTo(Bp, W.C, E2);
        const double a1 = GeoVectorAngle(E1.X - W.C.X, E1.Y - W.C.Y);
        const double a2 = GeoVectorAngle(E2.X - W.C.X, E2.Y - W.C.Y);
        // The start angle must not exceed the end angle a1, so a larger a2 is taken back one full
        // turn.
        BufPxlRingSector(Bp, W.C.X, W.C.Y, ToolRoundInt(R1w), ToolRoundInt(R2w),
                         a1 < a2 ? a2 - 2 * std::numbers::pi : a2, a1);
    }
    if (ToolOutlineWanted(Buff, Index, *T, ForPrint))
        ToolDblCircleOutline(Buff, Index, Tool, Canvas, Zoom);
}

namespace {

// A circle or handle that may not be resized gives -1, the same answer as a place without a case
// of its own.
int32_t DblCursorCode(PImgBuffer Buff, const tImgToolState &S)
{
    switch (S.MouseToolPos) {
    case hpDblCircleCircle1:
    case hpDblCircleCircle2:
    case hpDblCircleHandle2:
    case hpDblCircleHandle1: return ImgToolGetCanResize(Buff, S.hMouseImg, S.MouseToolInd) ? 100 : -1;
    case hpDblCircleRay1: return 5;
    case hpDblCircleRay2: return 8;
    case hpDblCircleCentre:
    case hpDblCircleInside: return 4;
    default: return -1;
    }
}

} // namespace

void ToolDblCircleSetCursor(PImgBuffer Buff, tImgToolState &S) { ToolCircularSetCursor(Buff, S, DblCursorCode); }

// Returns true when the key was used. An edit that would end a radius or break the bounds returns
// false and leaves the tool unchanged.
bool ToolDblCircleKeyDown(PImgBuffer Buff, int32_t Index, int32_t Tool, uint16_t Key, bool, bool Shift, bool)
{
    const PToolImg T = DblToolOf(Buff, Index, Tool);
    int32_t DX = 0, DY = 0;
    bool Done = false;
    if (!T || ToolCircularKeyStart(Buff, Index, Tool, Key, DX, DY, Done))
        return Done;
    const TToolCircularKept Kept(*T);
    TPoint P0 = ToolRoundPoint(T->DblCoord[0]), P1 = ToolRoundPoint(T->DblCoord[1]),
           P2 = ToolRoundPoint(T->DblCoord[2]);
    double R1 = T->Params[0], R2 = T->Params[1], A = T->Params[3];
    const auto Step = [&](const TPoint &P) { return TPoint{P.X + DX, P.Y + DY}; };
    const int32_t H = T->Hitplace;
    if (Shift || H == hpDblCircleCentre || H == hpDblCircleInside) {
        P0 = Step(P0);
        P1 = Step(P1);
        P2 = Step(P2);
    } else if (ImgIsSizeDblCircleEnable(Buff, Index) && ImgToolGetCanResize(Buff, Index, Tool)) {
        // Image Y grows downwards, so left (-1, 0) and down (0, 1) shrink the radius by 1, while
        // right (1, 0) and up (0, -1) let it grow.
        const double Dr = DX <= 0 && DY >= 0 ? -1 : 1;
        switch (H) {
        case hpDblCircleCircle1:
        case hpDblCircleHandle1:
            R1 += Dr;
            // Nothing has been written to the tool yet, so returning here keeps it whole: a radius
            // of 1 cannot be stepped down to 0.
            if (R1 <= 0)
                return false;
            DblAlong(P0, P1, R1, P1);
            break;
        case hpDblCircleCircle2:
        case hpDblCircleHandle2:
            R2 += Dr;
            if (R2 <= 0)
                return false;
            DblAlong(P0, P2, R2, P2);
            break;
        // The arrow step is applied to point 1 and only its direction is used, so the radius does
        // not change.
        case hpDblCircleRay1:
            DblTurn(P0, P1, P2, R1, R2, A, Step(P1));
            break;
        case hpDblCircleRay2:
            DblAlong(P0, Step(P2), R2, P2);
            A = GeoAngleAtVertex(P0, P1, P2);
            break;
        default:
            break;
        }
    }
    DblSetPoints(*T, P0, P1, P2);
    if (R1 > 0)
        T->Params[0] = R1;
    if (R2 > 0)
        T->Params[1] = R2;
    T->Params[3] = A;
    if (ToolCircularBoundOut(Buff, Index, Tool)) {
        Kept.Restore(*T);
        return false;
    }
    return true;
}

void ToolDblCircleDrawLabel(PImgBuffer Buff, int32_t Index, int32_t Tool, double Zoom, int32_t OffsetX,
                            int32_t OffsetY, TCanvas &Canvas, bool ScaleFont)
{
    const PToolImg T = DblToolOf(Buff, Index, Tool);
    if (!T || !ImgBuffGetPaintToolLegend(Buff))
        return;
    bool Len = false, Area = false, Sum = false;
    ImgBuffGetPaintToolValues(Buff, Len, Area, Sum);
    const bool Wide = ImgBuffGetPaintToolWideParam(Buff);
    if (!Len && !Area && !Sum && !Wide)
        return;
    ToolMeasureText(Buff, Index, Tool);
    // The extra text joins the legend after the measuring call, on a line of its own if there is
    // already some text.
    if (Wide && !T->WideParam.isEmpty()) {
        if (!T->TxtLegend.isEmpty())
            T->TxtLegend += QChar(13);
        T->TxtLegend += T->WideParam;
    }
    const TDblWin W = DblWindow(*T, Zoom);
    const bool Ring = DblRingSector(*T);
    // Above the centre: the ring sector's angle mark, or the outer circle.
    TPoint A{W.C.X - 10, W.C.Y - 2 * W.L}, Bp{W.C.X + 10, W.C.Y - 2 * W.L};
    if (!Ring) {
        const TPoint C = ToolRoundPoint(T->DblCoord[0]);
        const double l =
            std::max(DoublePointDistance(T->DblCoord[0], T->DblCoord[1]), DoublePointDistance(T->DblCoord[0], T->DblCoord[2]));
        const int32_t Y = ToolRoundInt(C.Y - l);
        A = ToolToWindow(Zoom, {C.X - 10, Y});
        Bp = ToolToWindow(Zoom, {C.X + 10, Y});
    }
    TToolLabelBox Box;
    if (!ToolDrawLabelBox(Buff, Index, Tool, Zoom, Canvas, ScaleFont, A, Bp, OffsetX, OffsetY, Box, false))
        return;
    Canvas.Brush.Color = 0x800000;
    Canvas.Pen.Color = 0xFFFFFF;
    if (Ring) {
        // From ray 1 round to ray 2, the way the opening runs on the screen.
        Canvas.Pen.Style = psDot;
        // The arc goes straight to the canvas, so the paint offset has to be added here by hand.
        const TPoint C{W.C.X + OffsetX, W.C.Y + OffsetY}, S1{W.S1.X + OffsetX, W.S1.Y + OffsetY};
        const double G1 = GeoVectorAngle(S1.X - C.X, S1.Y - C.Y);
        const int32_t R = 2 * W.L;
        // The arc takes its start and its sweep in sixteenths of a degree: an opening of pi / 2
        // becomes 90 * 16 = 1440.
        Canvas.Arc(C.X - R, C.Y - R, C.X + R, C.Y + R, ToolRoundInt(-G1 * 180 / std::numbers::pi * 16),
                   ToolRoundInt(DoubleAngleAtVertex(T->DblCoord[0], T->DblCoord[1], T->DblCoord[2]) * 180 /
                                std::numbers::pi * 16));
        Canvas.Pen.Style = psSolid;
    }
    ToolDrawLabelText(Buff, Index, Tool, T->TxtLegend, &Canvas, Box.FontSize, Box.TextAngle, Box.TopLeft);
    // The canvas is left with the tool's own colours, not with those it had on entry.
    Canvas.Pen.Color = T->Color;
    Canvas.Font.Color = T->FontColor;
    Canvas.Brush.Color = T->BkgColor;
}
