// The Ellipse's hit test, mouse and key editing, cursor and drawing. Point 0
// is the axis end A, point 1 the end B (point 2 a copy of B after keys);
// Params[0] is the half-width b across the axis, Params[1] and Params[2]
// two places along it, Params[3] the axis length at the last press. The
// minor-axis end Q6 lies on the side of +(-u.y, u.x) for u along A->B, Q2
// on the other.
#include "toolkinds/ToolEllipse_L.h"

#include "imagebuffer/BufPxl_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagebuffer/Img_L.h"
#include "services/EventProc_L.h"
#include "services/Service_L_Ctrl.h"
#include "toolkinds/ImgToolMode_L.h"
#include "toolkinds/ToolKindShared_L.h"
#include "toolkinds/ToolLine_L.h"
#include "tools/ImgTool_L.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

// Below this half-width a turn at the minor axis has no direction.
constexpr double EllipseMinHalfWidth = 1.0;
// A short-side drag keeps at least this axis length.
constexpr double EllipseMinAxis = 2.0;

// The gate for the hit test, edits and drawing: it gives null for a missing tool, another kind or
// fewer than three points. Callers that pass it may index points 0 to 2 without further checks.
PToolImg EllipseToolOf(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    return T && T->TypeTool == ttEllipse && T->DblCoord.size() >= 3 ? T : nullptr;
}

TDoublePoint EllipseD(const TPoint &P) { return {double(P.X), double(P.Y)}; }

// Distance from P to the line through L1 and L2, measured to the foot of the perpendicular. Drags
// use it to turn a mouse position into a half-width or an axis length.
double EllipseLineDistance(const TDoublePoint &L1, const TDoublePoint &L2, const TDoublePoint &P)
{
    TDoublePoint F;
    GeoPerpFootF(P, L1, L2, F);
    return DoublePointDistance(P, F);
}

TDoublePoint EllipseImageCentre(PImgBuffer Buff, int32_t Index)
{
    int32_t X = 0, Y = 0;
    ImgGetCenter(Buff, Index, X, Y);
    return {double(X), double(Y)};
}

// The stripe of half-width Round(b) about the rounded axis: S1 and S4
// across A, S2 and S3 across B.
std::array<TPoint, 4> EllipseStripe(const TPoint &A, const TPoint &B, double HalfWidth)
{
    // The corners run round the stripe, so S[0]-S[1] and S[2]-S[3] are the long sides, while
    // S[0]-S[3] lies across A and S[1]-S[2] across B. The hit test and the short-side drag both
    // rely on this order.
    std::array<TPoint, 4> S;
    GeoStripeCorners(A.X, A.Y, B.X, B.Y, ToolRoundInt(HalfWidth), S[0], S[1], S[2], S[3]);
    return S;
}

// The axis turned about the midpoint so that the minor-axis end of Place
// (2 or 6) points from the midpoint towards To; lengths and sides kept.
void EllipseTurnAtMinor(TDoublePoint &A, TDoublePoint &B, int32_t Place, const TDoublePoint &To)
{
    const TDoublePoint Cm{(A.X + B.X) / 2, (A.Y + B.Y) / 2};
    const double L = DoublePointDistance(Cm, To);
    // A target on the midpoint gives no direction and would divide by zero, so the axis stays as
    // it is.
    if (L <= 0)
        return;
    // v: the unit vector from the Q6 end to the Q2 end.
    const double S = Place == hpEllipseMinorQ2 ? 1 : -1;
    const TDoublePoint V{S * (To.X - Cm.X) / L, S * (To.Y - Cm.Y) / L};
    // Half the length has to be taken before the ends are overwritten. Both new ends then come
    // from the midpoint alone. For A (0, 50), B (100, 50) and place 6 pulled to (80, 50), V is
    // (-1, 0), so B becomes (50, 0) and A (50, 100): the axis stands upright and is still 100
    // long.
    const double H = DoublePointDistance(A, B) / 2;
    B = {Cm.X - H * V.Y, Cm.Y + H * V.X};
    A = {Cm.X + H * V.Y, Cm.Y - H * V.X};
}

// The moved end of an axis by what the ellipse may do: turned about Other
// towards To, slid along the axis to To's distance, put at To, or kept.
TDoublePoint EllipseEndTo(const TDoublePoint &End, const TDoublePoint &Other, const TDoublePoint &To, bool Rotate,
                          bool Resize)
{
    if (Rotate && !Resize)
        return ToolLineTurnEnd(End, Other, To);
    // Sliding uses only the distance of To from the fixed end: with Other at (0, 0) and To at (30,
    // 40), the end goes to 50 along the present axis.
    if (Resize && !Rotate)
        return ToolLineSlideEnd(End, Other, DoublePointDistance(Other, To));
    return Rotate && Resize ? To : End;
}

void EllipseStoreAxis(PImgBuffer Buff, int32_t Img, int32_t Tool, const TDoublePoint &A, const TDoublePoint &B)
{
    ImgToolSetDblPointRec(Buff, Img, Tool, 0, A);
    ImgToolSetDblPointRec(Buff, Img, Tool, 1, B);
    // The tool is fetched again and the old points are taken from what was stored, not from the
    // arguments.
    const PToolImg T = ImgToolGet(Buff, Img, Tool);
    if (T)
        ImgToolSetOldPoints(Buff, Img, Tool, ToolRoundPoint(T->DblCoord[0]), ToolRoundPoint(T->DblCoord[1]));
}

// After every edit: the marks within the axis and a half-width that keeps
// a direction across it.
void EllipseSettle(TToolImg &T)
{
    ToolLineClampMarks(T);
    // Dragging a long side onto the axis gives 0, and key steps can even go below it, such as 3 -
    // 10 = -7; both end up as 1.
    T.Params[0] = std::max(T.Params[0], EllipseMinHalfWidth);
}

// In tools-bound mode: the bounding rectangle inside the image.
bool EllipseFits(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    if (!Buff->bIsToolsBound)
        return true;
    TRect R;
    // A tool for which no bounding rectangle can be had counts as fitting, so the edit is kept.
    return !ImgToolGetBoundRect(Buff, Index, Tool, R) || RectInRect(R, ToolImageRect(Buff, Index));
}

// The points and parameters an edit may have to give back.
struct TEllipseKept {
    // Filled at the start of an edit, before anything is written, so that Restore can undo the
    // points and the half-width together.
    std::vector<TDoublePoint> P;
    std::array<double, 4> Params;
    // The length of the press stays.
    void Restore(TToolImg &T) const
    {
        // Read before Params is overwritten. A press has just measured this length and a locked
        // whole drag depends on it, so going back to the older value would change the size of the
        // next drag.
        const double Pressed = T.Params[3];
        T.DblCoord = P;
        T.Params = Params;
        T.Params[3] = Pressed;
    }
};

} // namespace

// Tries the handles first, then the long sides, the axis line and finally the stripe as a whole,
// so a handle wins over the side or body beneath it. HitPlace is written only when something was
// found, and a find may still carry place 0, as for a short side on a locked image.
bool ToolEllipseHitTest(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t X, int32_t Y, TCanvas *, int32_t &HitPlace)
{
    const PToolImg T = EllipseToolOf(Buff, Index, Tool);
    if (!T)
        return false;
    const int32_t t = ToolPickDistance;
    const TPoint A = ToolRoundPoint(T->DblCoord[0]), B = ToolRoundPoint(T->DblCoord[1]);
    const TPoint C{(A.X + B.X) / 2, (A.Y + B.Y) / 2};
    const TPoint M{X, Y};
    const bool Locked = ImgGetCenterLock(Buff, Index) != 0;
    const double b = T->Params[0];
    TPoint Q6 = C, Q2 = C, E = B;
    GeoPerpPoints(A, B, C, b, Q6, Q2);
    // The target for B is moved inwards by the pick distance and has the smaller radius. With a
    // pick distance of 5 it is a circle of 5 around a point 5 before B, whereas A and the minor
    // ends catch within 11.
    GeoPointAlong(B, A, t, E);
    int32_t Hit = 0;
    bool Found = true;
    // B is tested before A, so it wins where the two areas overlap on a short axis. With a locked
    // centre the minor-axis ends report the long side, and dragging them changes the width instead
    // of turning the axis.
    if (PointDistance(M, E) <= t)
        Hit = hpEllipseEndB;
    else if (PointDistance(M, A) <= 2.2 * t)
        Hit = hpEllipseEndA;
    else if (PointDistance(M, Q6) <= 2.2 * t)
        Hit = Locked ? hpEllipseLongSide : hpEllipseMinorQ6;
    else if (PointDistance(M, Q2) <= 2.2 * t)
        Hit = Locked ? hpEllipseLongSide : hpEllipseMinorQ2;
    else
        Found = false;
    const bool Ctrl = SvcIsCtrlDown();
    if (!Found || Ctrl) {
        // With Ctrl the stripe's own codes stand in for the handles and sides.
        const std::array<TPoint, 4> S = EllipseStripe(A, B, b);
        int32_t Code = 0;
        bool Done = false;
        // Without Ctrl the first long side that is hit settles the place. With Ctrl the loop never
        // stops early, and the axis and stripe tests below overwrite its code.
        for (const auto &[P1, P2] : {std::pair{S[0], S[1]}, std::pair{S[2], S[3]}}) {
            GeoSegmentHitTest(X, Y, t, P1, P2, Code);
            Hit = Code;
            if (Code != 0 && !Ctrl) {
                Hit = hpEllipseLongSide;
                Found = Done = true;
                break;
            }
        }
        if (!Done) {
            GeoSegmentHitTest(X, Y, t, A, B, Code);
            Hit = Code;
            // A hit along the axis keeps the segment test's own code and skips the test of the
            // whole stripe.
            if (Code == shtAlong) {
                Found = true;
            } else {
                // The codes of the quad test are used directly as hit places, so the enum values
                // for corners and sides must stay equal to them. Only the inside is translated, to
                // the body.
                GeoQuadHitTest(X, Y, t, S[0], S[1], S[2], S[3], Code);
                Hit = Code;
                if (Code != 0) {
                    if (Code == htInside)
                        Hit = hpEllipseBody;
                    else if (Locked && (Code == hpEllipseSideB || Code == hpEllipseSideA))
                        Hit = hpEllipseNone;
                    Found = true;
                }
            }
        }
    }
    // When sizing is off, every grabbed part acts as the body, so the ellipse can still be moved
    // but not reshaped.
    if (Hit != hpEllipseNone && Hit != hpEllipseInside && !ImgIsSizeEllipseEnable(Buff, Index))
        Hit = hpEllipseBody;
    if (Found)
        HitPlace = Hit;
    return Found;
}

void ToolEllipseSetCursor(PImgBuffer Buff, tImgToolState &S)
{
    const PToolImg T = ImgToolGet(Buff, S.hMouseImg, S.MouseToolInd);
    if (!T)
        return;
    int32_t Code = 100;
    // A selected tool or Shift alone takes the body's cursor whatever part is under the mouse,
    // because a drag then moves the whole ellipse. The sides keep the initial code.
    if (T->Select || S.KeyShiftState == ssShift)
        Code = 4;
    else if (S.MouseToolPos == hpEllipseEndA || S.MouseToolPos == hpEllipseEndB)
        Code = 105;
    else if (S.MouseToolPos == hpEllipseMinorQ2 || S.MouseToolPos == hpEllipseMinorQ6)
        Code = 5;
    else if (S.MouseToolPos == hpEllipseBody)
        Code = 4;
    ToolSetCursor(Buff, S.hMouseImg, Code);
}

// Handles press, move and release for both creating and editing. Each event works on copies of the
// ends, stores them, then settles the half-width and undoes the step if the result breaks the
// bounds. It returns 0 when there is no usable ellipse, and tmeReleased alone when the tool is
// gone after the event.
uint32_t ToolEllipseMouseEdit(PImgBuffer Buff, tImgToolState &S, int32_t ToolMode, bool &KeepCursorInside)
{
    const int32_t Img = S.hMouseImg;
    const int32_t Tool = S.MouseToolInd;
    if (Tool < 0)
        return 0;
    PToolImg T = EllipseToolOf(Buff, Img, Tool);
    if (!T)
        return 0;
    // Without a captured mouse nothing is edited, except while creating, where the end follows the
    // mouse with no button held.
    if (!S.MouseCaptureMode && ToolMode != tmCreating)
        return tmeRedraw;
    // Must come before the first write, since this is the state the bounds check at the end goes
    // back to.
    const TEllipseKept Kept{T->DblCoord, T->Params};
    TDoublePoint A = T->DblCoord[0], B = T->DblCoord[1];
    const TDoublePoint C = EllipseImageCentre(Buff, Img);
    const bool Enabled = T->Enable != 0;
    const bool Bound = Buff->bIsToolsBound;
    const bool Locked = ImgGetCenterLock(Buff, Img) != 0;
    const TRect R = ToolImageRect(Buff, Img);
    const TPoint MI = ToolMouseImgPoint(Buff, S);
    const TDoublePoint M = EllipseD(MI);
    int32_t DX = 0, DY = 0;
    ToolMouseStep(Buff, S, DX, DY);
    const auto Clamp = [&](TDoublePoint &P) {
        if (Bound)
            DoublePointClamp(P, R);
    };

    const auto DragStep = [&] {
        // Pos carries the Alt variant, for instance 1 + 20 = 21 for end A, while the stored
        // MouseToolPos stays plain. The test for a whole drag below uses the plain value, so Alt
        // doesn't disturb it.
        int32_t Pos = S.MouseToolPos;
        if (SvcIsAltDown() && (Pos == hpEllipseEndA || Pos == hpEllipseEndB))
            Pos += hpEllipseAlt;
        // When the selection handles the step, this ellipse must not be moved a second time on its
        // own.
        if (ToolLimitSelMove(Buff, Img, Tool, DX, DY))
            return;
        const int32_t Held = S.MouseToolPos;
        // Shift with the left button turns a grab on any handle or side into a move of the whole,
        // apart from the stripe corner.
        const bool Whole = Held == hpEllipseBody || (S.KeyShiftState == (ssShift | ssLeft) && Held >= hpEllipseEndA &&
                                                    Held <= hpEllipseSideA && Held != hpEllipseCorner);
        const bool Resize = ImgToolGetCanResize(Buff, Img, Tool);
        const bool Rotate = ImgToolGetCanRotate(Buff, Img, Tool);
        if (Whole) {
            if (Locked) {
                // Turned about the fixed centre at the length of the press.
                const double L = T->Params[3], Sd = DoublePointDistance(C, M);
                if (Sd > 0) {
                    // Scales the vector from centre to mouse to half the pressed length: for a
                    // length of 100 and a mouse 50 away F is 1, for one 100 away it is 0.5. Taking
                    // the length of the press keeps rounding from shrinking or growing the ellipse
                    // step by step. The check on Sd avoids dividing by zero at the centre.
                    const double F = L / (2 * Sd);
                    A = ToolRoundedPoint({C.X - (M.X - C.X) * F, C.Y - (M.Y - C.Y) * F});
                    B = ToolRoundedPoint({C.X + (M.X - C.X) * F, C.Y + (M.Y - C.Y) * F});
                    EllipseStoreAxis(Buff, Img, Tool, A, B);
                }
            } else {
                // May shorten DX and DY, so it has to run before they are added to the ends.
                ToolLimitMoveBound(Buff, Img, Tool, DX, DY);
                EllipseStoreAxis(Buff, Img, Tool, {A.X + DX, A.Y + DY}, {B.X + DX, B.Y + DY});
            }
            return;
        }
        // Placed after the whole-ellipse branch, so moving still works when sizing is off.
        if (!ImgIsSizeEllipseEnable(Buff, Img))
            return;
        // An end: the other one stays, or mirrors it through a locked centre.
        const auto EndDrag = [&](TDoublePoint &End, TDoublePoint &Other) {
            // A free end moves by the mouse step, which keeps its offset from the pointer; an end
            // that may only turn or only slide is aimed at the pointer itself.
            End = EllipseEndTo(End, Other, Resize && Rotate ? TDoublePoint{End.X + DX, End.Y + DY} : M, Rotate,
                               Resize);
            Clamp(End);
            // The mirroring comes after the clamp, so the opposite end matches the position really
            // taken. An end at (130, 140) about a centre of (100, 100) puts the other at (70, 60).
            if (Locked)
                DoublePointAlong(End, C, 2 * DoublePointDistance(C, End), Other);
        };
        // A short side: that end slides along the axis to the mouse's
        // distance from the other short side.
        const auto SideDrag = [&](TDoublePoint &End, const TDoublePoint &Other, const TPoint &S1, const TPoint &S2) {
            // The minimum of 2 keeps the axis from collapsing to a point, which would leave it
            // without a direction for the next step.
            const double D = std::max(EllipseLineDistance(EllipseD(S1), EllipseD(S2), M), EllipseMinAxis);
            DoublePointAlong(Other, End, D, End);
            Clamp(End);
        };
        // Built from the ends as they stood before this step, so the side being measured from is
        // the one that stays in place.
        const std::array<TPoint, 4> St = EllipseStripe(ToolRoundPoint(A), ToolRoundPoint(B), T->Params[0]);
        switch (Pos) {
        case hpEllipseEndA:
            EndDrag(A, B);
            EllipseStoreAxis(Buff, Img, Tool, A, B);
            break;
        case hpEllipseEndB:
            EndDrag(B, A);
            EllipseStoreAxis(Buff, Img, Tool, A, B);
            break;
        case hpEllipseMinorQ2:
        case hpEllipseMinorQ6:
            if (Rotate) {
                // Only the direction of the mouse from the midpoint counts here; neither its
                // distance nor the half-width enters the turn.
                EllipseTurnAtMinor(A, B, Pos, M);
                EllipseStoreAxis(Buff, Img, Tool, A, B);
            }
            break;
        case hpEllipseLongSide:
            if (Resize)
                T->Params[0] = EllipseLineDistance(A, B, M);
            break;
        case hpEllipseSideB:
        case hpEllipseEndBAlt:
            if (Resize) {
                // B is measured from the side across A, and the case for side A below uses the
                // side across B. Alt on an end shares the branch, which is how it slides along the
                // axis without turning.
                SideDrag(B, A, St[0], St[3]);
                ImgToolSetDblPointRec(Buff, Img, Tool, 1, B);
            }
            break;
        case hpEllipseSideA:
        case hpEllipseEndAAlt:
            if (Resize) {
                SideDrag(A, B, St[1], St[2]);
                ImgToolSetDblPointRec(Buff, Img, Tool, 0, A);
            }
            break;
        default:
            break;
        }
    };

    switch (S.MouseEvent) {
    case mePress:
        if (ToolMode == tmCreating) {
            // The second click of a two-click ellipse sets its end.
            B = M;
            Clamp(B);
            EllipseStoreAxis(Buff, Img, Tool, A, B);
            ToolCreateEnd(Buff, Img, Tool, ttEllipse, 0, KeepCursorInside);
        }
        // Remembers the axis length for the whole drag; the locked turn in DragStep reads it on
        // every move.
        T->Params[3] = DoublePointDistance(T->DblCoord[0], T->DblCoord[1]);
        break;
    case meMove:
        if (ToolMode == tmCreating) {
            B = M;
            Clamp(B);
            EllipseStoreAxis(Buff, Img, Tool, A, B);
            ToolZeroMoveCorrect(Buff, Img, Tool);
        } else if (Enabled) {
            DragStep();
            ToolZeroMoveCorrect(Buff, Img, Tool);
        }
        break;
    case meRelease:
        if (ToolMode != tmCreating && S.MouseButton == mbLeft && ImgHasCenterFlag(Buff, Img)) {
            // The image's centre follows the released ellipse.
            TDoublePoint Cm = A;
            DoublePointAlong(A, B, DoublePointDistance(A, B) / 2, Cm);
            // The offset is counted from the middle of the image, with Right as the last pixel: a
            // Right of 799 gives 400, so a midpoint at 450 sets 50.
            ImgSetCenterDX(Buff, Img, ToolRoundInt(Cm.X - (R.Right + 1) / 2.0));
            ImgSetCenterDY(Buff, Img, ToolRoundInt(Cm.Y - (R.Bottom + 1) / 2.0));
        }
        // The size condition holds once the ends differ by more than one pixel in x or in y: (10,
        // 10) to (11, 11) fails, (10, 10) to (12, 10) passes.
        ToolReleaseEdit(Buff, S, Img, Tool, ToolMode, std::abs(B.X - A.X) > 1 || std::abs(B.Y - A.Y) > 1,
                        tceKeepInside | tceRedraw | tceSnapshotCreating, KeepCursorInside);
        break;
    default:
        break;
    }
    // The history and keep-inside steps may have replaced the record.
    if (!(T = EllipseToolOf(Buff, Img, Tool)))
        return tmeReleased;
    // The half-width is settled before the bounds are checked, because it takes part in the extent
    // of the ellipse.
    EllipseSettle(*T);
    if (!EllipseFits(Buff, Img, Tool))
        Kept.Restore(*T);
    // Read after a possible Restore, so a rejected half-width is never passed on to the next
    // ellipse.
    ImgToolStateGet()->EllipseWidth = T->Params[0];
    return tmeReleased | tmeRedraw | tmeChanged;
}

// Moves the part named by the tool's Hitplace by one arrow step. The new ends are built in local
// copies, and the early exits for a point outside the image come before those copies are stored.
// Returns false when the key is no arrow or the step is refused.
bool ToolEllipseKeyDown(PImgBuffer Buff, int32_t Index, int32_t Tool, uint16_t Key, bool, bool Shift, bool)
{
    const PToolImg T = EllipseToolOf(Buff, Index, Tool);
    if (!T)
        return false;
    int32_t DX = 0, DY = 0;
    ToolArrowStep(Key, DX, DY);
    if (ToolLimitSelMove(Buff, Index, Tool, DX, DY))
        return true;
    if (DX == 0 && DY == 0)
        return false;
    const TEllipseKept Kept{T->DblCoord, T->Params};
    const TRect R = ToolImageRect(Buff, Index);
    const bool Bound = Buff->bIsToolsBound;
    const bool Locked = ImgGetCenterLock(Buff, Index) != 0;
    const auto Fits = [&](const TPoint &P) { return !Bound || RectContainsPoint(R, P); };
    TPoint A = ToolRoundPoint(T->DblCoord[0]), B = ToolRoundPoint(T->DblCoord[1]);
    const TPoint C = ToolRoundPoint(EllipseImageCentre(Buff, Index));
    const auto Store = [&] {
        T->DblCoord[0] = EllipseD(A);
        T->DblCoord[1] = EllipseD(B);
        ImgToolSetOldPoints(Buff, Index, Tool, A, B);
    };
    const auto MoveBoth = [&] {
        // Limits the step first, then reports whether both ends are still allowed; nothing is
        // written until the caller stores the result.
        ToolLimitMoveBound(Buff, Index, Tool, DX, DY);
        A = {A.X + DX, A.Y + DY};
        B = {B.X + DX, B.Y + DY};
        return Fits(A) && Fits(B);
    };
    const bool Resize = ImgToolGetCanResize(Buff, Index, Tool);
    const bool Rotate = ImgToolGetCanRotate(Buff, Index, Tool);
    // An end moved by the key, the other one mirrored through a locked centre.
    const auto KeyEnd = [&](TPoint &End, TPoint &Other) {
        const TDoublePoint E = EllipseEndTo(EllipseD(End), EllipseD(Other), EllipseD({End.X + DX, End.Y + DY}),
                                            Rotate, Resize);
        // Ends are kept on whole pixels here, so a small step can vanish. For an end at (100, 0)
        // that may only slide from (0, 0), a step of 1 across the axis gives a distance of 100.005
        // and rounds back to (100, 0).
        End = ToolRoundPoint(E);
        if (Bound)
            PointClamp(End, R);
        if (Locked)
            GeoPointAlongF(End, C, 2 * PointDistance(C, End), Other);
        Store();
    };
    if (Shift && !Locked) {
        if (!MoveBoth())
            return false;
        Store();
    } else if (ImgIsSizeEllipseEnable(Buff, Index)) {
        // Taken before any case stores new ends, since Store replaces the old points. The
        // short-side cases need them as a steady axis direction.
        const TPoint Old1 = ToolRoundPoint(T->OldPoint1), Old2 = ToolRoundPoint(T->OldPoint2);
        switch (T->Hitplace) {
        case hpEllipseEndA:
            KeyEnd(A, B);
            break;
        case hpEllipseEndB:
            KeyEnd(B, A);
            break;
        case hpEllipseBody:
            if (Locked) {
                const TPoint Cm{(A.X + B.X) / 2, (A.Y + B.Y) / 2};
                // A takes the step with its vertical part reversed and B becomes its mirror image
                // in the midpoint: from (0, 50) and (100, 50), a step of (0, 1) gives (0, 49) and
                // (100, 51), so the ellipse turns in place.
                A = {A.X + DX, A.Y - DY};
                if (!Fits(A))
                    return false;
                B = {2 * Cm.X - A.X, 2 * Cm.Y - A.Y};
                if (!Fits(B))
                    return false;
            } else if (!MoveBoth()) {
                return false;
            }
            Store();
            break;
        case hpEllipseMinorQ2:
        case hpEllipseMinorQ6:
            if (Rotate) {
                TDoublePoint DA = EllipseD(A), DB = EllipseD(B);
                const TPoint Cm{(A.X + B.X) / 2, (A.Y + B.Y) / 2};
                TPoint Q6 = Cm, Q2 = Cm;
                // The point only supplies a direction, so its distance sets how far one step
                // turns. With a half-width of 40 it lies 20 from the midpoint, and a step of 1
                // parallel to the axis turns it by about 2.9 degrees.
                GeoPerpPoints(A, B, Cm, T->Params[0] / 2, Q6, Q2);
                const TPoint &Q = T->Hitplace == hpEllipseMinorQ2 ? Q2 : Q6;
                EllipseTurnAtMinor(DA, DB, T->Hitplace, EllipseD({Q.X + DX, Q.Y + DY}));
                A = ToolRoundPoint(DA);
                B = ToolRoundPoint(DB);
                Store();
            }
            break;
        case hpEllipseLongSide:
            // A vertical step takes precedence over a horizontal one. The value may drop below the
            // minimum here and is raised again by EllipseSettle.
            if (Resize)
                T->Params[0] += DY != 0 ? DY : DX;
            break;
        case hpEllipseSideB:
            if (Resize) {
                // B is placed on the line through the old points at the stepped distance from
                // Old1: with ends (0, 0) and (100, 0), a step of 1 to the right gives (101, 0).
                // Only the point itself is written, not the old points, so repeated rounding can't
                // tilt the axis.
                GeoPointAlongF(Old1, Old2, PointDistance(Old1, {B.X + DX, B.Y + DY}), B);
                if (!Fits(B))
                    return false;
                T->DblCoord[1] = EllipseD(B);
            }
            break;
        case hpEllipseSideA:
            if (Resize) {
                GeoPointAlongF(Old2, Old1, PointDistance(Old2, {A.X + DX, A.Y + DY}), A);
                if (!Fits(A))
                    return false;
                T->DblCoord[0] = EllipseD(A);
            }
            break;
        default:
            break;
        }
    }
    // Point 2 repeats end B and has to follow it after each key edit.
    T->DblCoord[2] = T->DblCoord[1];
    EllipseSettle(*T);
    if (!EllipseFits(Buff, Index, Tool)) {
        Kept.Restore(*T);
        return false;
    }
    return true;
}

namespace {

// The drawing's frame: the window ends turned by g onto +x, their middle,
// the half-width in window pixels, the handle size.
struct TEllipseFrame {
    TPoint S0, S1, A, B, Cc;
    int32_t Bw = 0, m = 0;
    double G = 0;

    TEllipseFrame(const TToolImg &T, double Zoom)
    {
        // The ends are rounded in image pixels before zooming, so at a large zoom the drawing sits
        // on the pixel grid that the hit test uses as well.
        const TPoint R0 = ToolRoundPoint(T.DblCoord[0]), R1 = ToolRoundPoint(T.DblCoord[1]);
        S0 = ToolToWindow(Zoom, R0);
        S1 = ToolToWindow(Zoom, R1);
        ScaleMul(Zoom, ToolRoundInt(T.Params[0]), Bw);
        m = ToolLineHandle(Zoom);
        // Taken from the image points rather than the zoomed ones, so rounding to window pixels
        // doesn't affect the angle.
        G = GeoVectorAngle(R1.X - R0.X, R1.Y - R0.Y);
        A = S0;
        B = S1;
        // Turns A and B in place, after which the axis runs level with A on the left. S0 and S1
        // keep the unturned window ends. The middle is computed afterwards because it belongs to
        // the turned frame.
        PointPairRotate(A, B, G);
        Cc = {(A.X + B.X) / 2, (A.Y + B.Y) / 2};
    }
    // A point of the turned frame back on the canvas.
    TPoint Back(TPoint P) const
    {
        PointRotate(P, -G);
        return P;
    }
    void Circle(tBufPxl &Bp, TPoint P, int32_t R) const
    {
        // The centre is turned back before drawing; the radius needs no change under a turn.
        P = Back(P);
        BufPxlCircle(Bp, P.X, P.Y, R, false);
    }
    void Outline(tBufPxl &Bp) const
    {
        const TPoint C = Back(Cc);
        // Half the level distance from A to B is the long semi-axis, which holds only in the
        // turned frame. The arc is therefore drawn round the centre turned back, with the angle
        // -G.
        BufPxlArc(Bp, C.X, C.Y, (B.X - A.X) / 2, Bw, 0, 2 * std::numbers::pi, -G);
    }
    void Axes(tBufPxl &Bp) const
    {
        ToolLineSegmentTurned(Bp, {Cc.X, Cc.Y - Bw}, {Cc.X, Cc.Y + Bw}, G);
        ToolLineSegmentTurned(Bp, A, B, G);
    }
};

} // namespace

void ToolEllipseOutline(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &Canvas, double Zoom)
{
    const PToolImg T = EllipseToolOf(Buff, Index, Tool);
    if (!T)
        return;
    // The pen object is named so that it lives to the end of the function and covers all the marks
    // below.
    const TToolPenScope Pen(Canvas, ToolActiveColor);
    const TEllipseFrame F(*T, Zoom);
    tBufPxl &Bp = T->BufPxl;
    const TPoint &A = F.A, &B = F.B;
    const int32_t m = F.m;
    switch (T->Hitplace) {
    case hpEllipseEndA:
        // A bar of twice the handle size across the axis, and a stub of one handle size pointing
        // into the ellipse; end B gets the mirror image.
        ToolLineSegmentTurned(Bp, {A.X, A.Y - m}, {A.X, A.Y + m}, F.G);
        ToolLineSegmentTurned(Bp, A, {A.X + m, A.Y}, F.G);
        break;
    case hpEllipseEndB:
        ToolLineSegmentTurned(Bp, {B.X, B.Y - m}, {B.X, B.Y + m}, F.G);
        ToolLineSegmentTurned(Bp, {B.X - m, B.Y}, B, F.G);
        break;
    case hpEllipseMinorQ2:
        // In the turned frame A to B is +x, so Q2 lies at minus Bw and Q6 at plus Bw. This must
        // agree with the sides used by the hit test, or the wrong end would light up.
        F.Circle(Bp, {F.Cc.X, F.Cc.Y - F.Bw}, m / 2);
        break;
    case hpEllipseMinorQ6:
        F.Circle(Bp, {F.Cc.X, F.Cc.Y + F.Bw}, m / 2);
        break;
    case hpEllipseSideB:
    case hpEllipseLongSide:
    case hpEllipseSideA:
        // A grabbed side belongs to the bounding stripe, which isn't drawn, so the whole ellipse
        // is marked in its place.
        F.Outline(Bp);
        break;
    case hpEllipseBody:
        F.Axes(Bp);
        break;
    default:
        break;
    }
}

void ToolEllipseDraw(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &Canvas, double Zoom, bool ForPrint)
{
    PToolImg T = EllipseToolOf(Buff, Index, Tool);
    if (!T)
        return;
    // The reset may replace the tool record, so the pointer is fetched again and checked before
    // the frame is built from it.
    if (ToolResetWhenEndsOutside(Buff, Index, *T) && !(T = EllipseToolOf(Buff, Index, Tool)))
        return;
    const TEllipseFrame F(*T, Zoom);
    Canvas.Brush.Color = Canvas.Pen.Color;
    tBufPxl &Bp = T->BufPxl;
    const TPoint &A = F.A, &B = F.B, &Cc = F.Cc;
    const int32_t m = F.m, Bw = F.Bw;

    // While the active ellipse of the current type is dragged, guides
    // across the image replace the axes.
    if (ToolGuidesWanted(Buff, Index, *T, F.G, {A.X - m, A.Y - Bw - m, B.X + m, B.Y + Bw + m})) {
        const int32_t L = ToolLineGuideLength(Buff, Index, Zoom);
        ToolLineSegmentTurned(Bp, {Cc.X, Cc.Y - L}, {Cc.X, Cc.Y + L}, F.G);
        ToolLineSegmentTurned(Bp, {A.X, A.Y - L}, {A.X, A.Y + L}, F.G);
        ToolLineSegmentTurned(Bp, {B.X, B.Y - L}, {B.X, B.Y + L}, F.G);
        ToolLineSegmentTurned(Bp, {A.X - L, A.Y}, {B.X + L, B.Y}, F.G);
        // These two run parallel to the axis at one half-width on either side, touching the
        // ellipse at its minor-axis ends.
        ToolLineSegmentTurned(Bp, {A.X - L, Cc.Y + Bw}, {A.X + L, A.Y + Bw}, F.G);
        ToolLineSegmentTurned(Bp, {A.X - L, Cc.Y - Bw}, {A.X + L, A.Y - Bw}, F.G);
    } else {
        F.Axes(Bp);
    }
    F.Circle(Bp, {Cc.X, Cc.Y - Bw}, m / 2);
    F.Circle(Bp, {Cc.X, Cc.Y + Bw}, m / 2);
    F.Outline(Bp);
    // Drawn last so that the mark in the active colour lies over the plain lines.
    if (ToolOutlineWanted(Buff, Index, *T, ForPrint))
        ToolEllipseOutline(Buff, Index, Tool, Canvas, Zoom);
}
