// The Circle's hit test, mouse and key editing, cursor and drawing, and the
// pieces the circular kinds share.
#include "toolkinds/ToolCircle_L.h"

#include "core/Number_L.h"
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
#include "toolkinds/ToolLabel_L.h"
#include "toolkinds/ToolLine_L.h"
#include "tools/ImgTool_L.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Two points are demanded although the centre would define the circle, because the editing and the
// guide lines use the rim point without a further check.
PToolImg CircleToolOf(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    return T && T->TypeTool == ttCircle && T->DblCoord.size() >= 2 ? T : nullptr;
}

TDoublePoint CircleD(const TPoint &P) { return {double(P.X), double(P.Y)}; }

// A radius read back from a file may be 0: it is shown (and kept) as 20.
double CircleShownRadius(TToolImg &T)
{
    if (T.Params[0] == 0)
        T.Params[0] = 20;
    return T.Params[0];
}

// In tools-bound mode a radius that fits between the centre and the image's
// sides; the upper limit wins where it is below 1.
double CircleBoundRadius(PImgBuffer Buff, int32_t Index, const TPoint &C, double R)
{
    if (!Buff->bIsToolsBound)
        return R;
    int32_t W = 0, H = 0;
    ImgGetSize(Buff, Index, W, H);
    // The two clamps work one after the other on R, so the tighter side wins. In an image of 200
    // by 100 with the centre at (30, 80), a radius of 50 is cut to 30 by the left side and then to
    // 20 by the bottom.
    NumClampF(1, std::min(C.X, W - C.X), R);
    NumClampF(1, std::min(C.Y, H - C.Y), R);
    return R;
}

} // namespace

// ---------------------------------------------------------------------------
// Shared by the circular kinds.

int32_t ToolCircularMode(PImgBuffer Buff, int32_t Index)
{
    // The other two results are required by the call and dropped.
    int32_t Mode = 0, NT = -1, NS = -1;
    ImgGetToolMode(Buff, Index, Mode, NT, NS);
    return Mode;
}

void ToolCircularSetImageCentre(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T || T->DblCoord.empty() || !ImgHasCenterFlag(Buff, Index))
        return;
    int32_t W = 0, H = 0;
    ImgGetSize(Buff, Index, W, H);
    const TPoint C = ToolRoundPoint(T->DblCoord[0]);
    // The image's centre is kept as an offset from the middle: in an image 641 wide the middle is
    // 320, so a tool centre at X 350 gives 30.
    ImgSetCenterDX(Buff, Index, C.X - W / 2);
    ImgSetCenterDY(Buff, Index, C.Y - H / 2);
}

void ToolCircularSetCursor(PImgBuffer Buff, tImgToolState &S, int32_t (*Code)(PImgBuffer, const tImgToolState &))
{
    const PToolImg T = ImgToolGet(Buff, S.hMouseImg, S.MouseToolInd);
    if (!T)
        return;
    // The state is compared as a whole, so Shift together with a held button does not count. For a
    // selected tool Code is not asked at all.
    const int32_t C = T->Select || S.KeyShiftState == ssShift ? 4 : Code(Buff, S);
    if (C >= 0)
        ToolSetCursor(Buff, S.hMouseImg, C);
}

bool ToolCircularKeyStart(PImgBuffer Buff, int32_t Index, int32_t Tool, uint16_t Key, int32_t &DX, int32_t &DY,
                          bool &Done)
{
    ToolArrowStep(Key, DX, DY);
    // The selected tools get the step first; when they took it, the caller must not move its own
    // tool again.
    Done = ToolLimitSelMove(Buff, Index, Tool, DX, DY);
    // True has two meanings, so the caller has to return Done and not simply true.
    // ToolCircleKeyDown does these steps itself, because keypad plus and minus give no arrow step
    // and must still reach its rim branch.
    return Done || (DX == 0 && DY == 0);
}

bool ToolCircularGuides(PImgBuffer Buff, int32_t Index, const TToolImg &T, bool Near, bool Creating)
{
    int32_t Curr = -1;
    ImgToolGetCurrType(Buff, Index, Curr);
    // The left button has to be down for a creation as well, so the guides vanish at the release.
    return (Near || Creating) && ImgToolStateGet()->MouseButton == mbLeft && T.Active != 0 && T.TypeTool == Curr;
}

// ---------------------------------------------------------------------------

bool ToolCircleHitTest(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t X, int32_t Y, TCanvas *,
                       int32_t &HitPlace)
{
    const PToolImg T = CircleToolOf(Buff, Index, Tool);
    if (!T)
        return false;
    const double d = DoublePointDistance(T->DblCoord[0], {double(X), double(Y)});
    const double r = T->Params[0], t = ToolPickDistance;
    const bool Locked = ImgGetCenterLock(Buff, Index) != 0;
    // The rim is tested first and so wins on both sides of the line. With a tolerance of 5 and
    // radius 50, distance 46 is the rim, 30 the inside and 56 a miss, which leaves HitPlace as it
    // was.
    if (std::abs(d - r) <= t)
        HitPlace = hpCircleRim;
    else if (d < t || d < r)
        HitPlace = Locked ? hpCircleLockedCentre : hpCircleCentre;
    else
        return false;
    // Turns a grip on the rim into a move. It yields hpCircleCentre even on a centre-locked image;
    // ToolCircleMouseEdit turns that into the locked centre before it acts.
    if (HitPlace == hpCircleRim && (SvcIsCtrlDown() || !ImgIsSizeCircleEnable(Buff, Index)))
        HitPlace = hpCircleCentre;
    return true;
}

// Works on local copies of the centre and the radius and stores them at the end of a move. A press
// just notes the rim point, moves do the shaping, and the release settles the size, the position
// and the history.
uint32_t ToolCircleMouseEdit(PImgBuffer Buff, tImgToolState &S, int32_t ToolMode, bool &KeepCursorInside)
{
    const int32_t Img = S.hMouseImg, Tool = S.MouseToolInd;
    int32_t W = 0, H = 0;
    ImgGetSize(Buff, Img, W, H);
    const TPoint M = ToolMouseImgPoint(Buff, S);
    int32_t DX = 0, DY = 0;
    ToolMouseStep(Buff, S, DX, DY);
    const bool SizeOn = ImgIsSizeCircleEnable(Buff, Img);
    // The locked centre matches neither the move nor the resize branch below, so a drag cannot
    // shift the circle. This has to happen before the event is handled.
    if (ImgGetCenterLock(Buff, Img) != 0 && (S.MouseToolPos == hpCircleCentre || (S.MouseToolPos == hpCircleRim && !SizeOn)))
        S.MouseToolPos = hpCircleLockedCentre;
    const PToolImg T = CircleToolOf(Buff, Img, Tool);
    if (!T || Tool < 0)
        return 0;
    double r = T->Params[0];
    TPoint C = ToolRoundPoint(T->DblCoord[0]);
    const bool Bound = Buff->bIsToolsBound;

    switch (S.MouseEvent) {
    case mePress:
        T->DblCoord[1] = CircleD(M);
        break;
    case meMove:
        if (ToolMode == tmCreating) {
            // The limited radius is stored, but the rim point below keeps the true mouse position,
            // as it is needed for its direction alone.
            r = CircleBoundRadius(Buff, Img, C, PointDistance(C, M));
            T->Params[0] = r;
            T->DblCoord[1] = CircleD(M);
            // A mouse that shakes during a click does not replace the size
            // the click is to take.
            if (std::abs(M.X - C.X) > 1 || std::abs(M.Y - C.Y) > 1)
                ImgToolLastCircleRadius = r;
        } else if (S.MouseCaptureMode && T->Enable != 0 && !ToolLimitSelMove(Buff, Img, Tool, DX, DY)) {
            // Reached when ToolLimitSelMove did not already move the selected tools together;
            // otherwise this circle would take the step twice. Shift with the left button moves
            // the circle by its rim.
            if (S.MouseToolPos == hpCircleCentre ||
                (S.MouseToolPos == hpCircleRim && S.KeyShiftState == (ssShift | ssLeft))) {
                ToolLimitMoveBound(Buff, Img, Tool, DX, DY);
                C = {C.X + DX, C.Y + DY};
                if (Bound) {
                    const int32_t R = ToolRoundInt(r);
                    // Leaves room for the radius on all sides: in an image 200 wide a circle of
                    // radius 30 can have its centre from 30 to 169.
                    PointClamp(C, {R, R, W - 1 - R, H - 1 - R});
                }
                // The rim point travels with the centre, so the guide lines keep their direction.
                T->DblCoord[1] = {T->DblCoord[1].X + DX, T->DblCoord[1].Y + DY};
            } else if (S.MouseToolPos == hpCircleRim && ImgToolGetCanResize(Buff, Img, Tool)) {
                r = CircleBoundRadius(Buff, Img, C, PointDistance(C, M));
                T->DblCoord[1] = CircleD(M);
            }
            // Also reached when neither branch applied; then the rounded centre is simply stored
            // again. The floor of 1 keeps a circle from vanishing when the mouse is dragged onto
            // its centre.
            T->DblCoord[0] = CircleD(C);
            T->Params[0] = std::max(r, 1.0);
        }
        break;
    case meRelease: {
        // Comes first because it can change the circle. That is why the code below fetches the
        // tool again as U and reads its centre anew instead of using C.
        ImgToolKeepInside(Buff, Img, S.MouseToolType, Tool, KeepCursorInside);
        if (ToolMode == tmCreating) {
            if (const PToolImg U = CircleToolOf(Buff, Img, Tool)) {
                const TPoint Cr = ToolRoundPoint(U->DblCoord[0]);
                // No more than one pixel from the centre counts as a click, which takes the last
                // radius; the same threshold guards that radius during the move. The rim point is
                // then set to the right: centre (100, 80) with radius 40 gives (140, 80).
                if (std::abs(M.X - Cr.X) <= 1 && std::abs(M.Y - Cr.Y) <= 1) {
                    U->Params[0] = ImgToolLastCircleRadius;
                    U->DblCoord[1] = {double(Cr.X + ToolRoundInt(ImgToolLastCircleRadius)), double(Cr.Y)};
                }
            }
            // Follows the choice of the size, so the creation ends with the final radius.
            ToolCreateEnd(Buff, Img, Tool, ttCircle, tceRedraw | tceSnapshot, KeepCursorInside);
        } else if (S.MouseButton == mbLeft) {
            // On a centre-locked image the press made the whole circle and
            // armed the next: this release ends its creation.
            if (const PToolImg U = CircleToolOf(Buff, Img, Tool); U && ToolMode == tmCreateWait)
                U->IsCreating = false;
            ToolCircularSetImageCentre(Buff, Img, Tool);
            // Pushed once at the release and not at each move, so a whole drag makes one step.
            ToolHistoryPush(Buff, Img);
        }
        break;
    }
    default:
        break;
    }
    return tmeAll;
}

void ToolCircleOutline(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &Canvas, double Zoom)
{
    const PToolImg T = CircleToolOf(Buff, Index, Tool);
    if (!T)
        return;
    const TToolPenScope Pen(Canvas, ToolActiveColor);
    const double r = CircleShownRadius(*T);
    const TPoint C = ToolToWindow(Zoom, ToolRoundPoint(T->DblCoord[0]));
    // The locked centre matches neither case, so such a circle gets no mark.
    if (T->Hitplace == hpCircleCentre)
        ToolDrawOpenCross(T->BufPxl, C, ToolLineHandle(Zoom));
    else if (T->Hitplace == hpCircleRim && ImgIsSizeCircleEnable(Buff, Index)) {
        int32_t R = 0;
        // Rounded before scaling, just as in ToolCircleDraw, so the mark falls exactly on the
        // circle already drawn.
        ScaleMul(Zoom, ToolRoundInt(r), R);
        BufPxlCircle(T->BufPxl, C.X, C.Y, R, BufPxlTranslucentFill);
    }
}

void ToolCircleDraw(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &Canvas, double Zoom, bool ForPrint)
{
    PToolImg T = CircleToolOf(Buff, Index, Tool);
    if (!T)
        return;
    const tImgToolState &S = *ImgToolStateGet();
    int32_t W = 0, H = 0;
    ImgGetSize(Buff, Index, W, H);
    const TPoint C0 = ToolRoundPoint(T->DblCoord[0]);
    // Brings back a circle whose centre was left outside, for instance after the image changed. It
    // waits while a mouse button is down so as not to disturb a drag.
    if ((C0.X < 0 || C0.Y < 0 || C0.X >= W || C0.Y >= H) && !S.MousePressed) {
        bool Changed = false;
        ImgToolResetOutside(Buff, Index, ttCircle, -1, Changed);
        // The assignment is intended: after the reset the old pointer is not relied on, and the
        // points below are read from the tool as it is now.
        if (!(T = CircleToolOf(Buff, Index, Tool)))
            return;
    }
    const TPoint P0 = ToolRoundPoint(T->DblCoord[0]), P1 = ToolRoundPoint(T->DblCoord[1]);
    const TPoint C = ToolToWindow(Zoom, P0);
    const int32_t L = ToolLineHandle(Zoom);
    int32_t R = 0;
    ScaleMul(Zoom, ToolRoundInt(CircleShownRadius(*T)), R);
    tBufPxl &Bp = T->BufPxl;

    const TPoint Mouse{S.MouseImgX - ToolDrawOrigin.X, S.MouseImgY - ToolDrawOrigin.Y};
    // Near covers the whole disc and a margin of one handle length around it.
    const bool Near = S.MousePressed && PointDistance(Mouse, C) <= R + L;
    if (ToolCircularGuides(Buff, Index, *T, Near, ToolCircularMode(Buff, Index) == tmCreating)) {
        const double G = GeoVectorAngle(P1.X - P0.X, P1.Y - P0.Y);
        TPoint A = C, B = ToolToWindow(Zoom, P1);
        // The lines are laid out parallel to the axes in a turned frame, and ToolLineSegmentTurned
        // takes G to bring them to the direction of the rim point.
        PointPairRotate(A, B, G);
        const int32_t h = ToolLineGuideLength(Buff, Index, Zoom);
        // One line runs through the centre and two touch the circle. Together with the three
        // crosswise ones they frame it: for R 40 the outer lines lie 80 apart each way.
        for (const int32_t Dy : {0, -R, R})
            ToolLineSegmentTurned(Bp, {A.X - h, A.Y + Dy}, {B.X + h, A.Y + Dy}, G);
        for (const int32_t Dx : {0, -R, R})
            ToolLineSegmentTurned(Bp, {A.X + Dx, A.Y - h}, {A.X + Dx, A.Y + h}, G);
    }
    // Drawn after the guides, so that the circle lies on top of them; the active mark follows
    // last.
    ToolDrawOpenCross(Bp, C, L);
    BufPxlCircle(Bp, C.X, C.Y, R, BufPxlTranslucentFill);
    if (ToolOutlineWanted(Buff, Index, *T, ForPrint))
        ToolCircleOutline(Buff, Index, Tool, Canvas, Zoom);
}

namespace {

// Outside the rim this is the same move cursor that ToolCircularSetCursor uses for selected tools.
int32_t CircleCursorCode(PImgBuffer, const tImgToolState &S) { return S.MouseToolPos == hpCircleRim ? 100 : 4; }

} // namespace

void ToolCircleSetCursor(PImgBuffer Buff, tImgToolState &S) { ToolCircularSetCursor(Buff, S, CircleCursorCode); }

// Returns true when the key changed something. A step that does not fit is refused whole and not
// shortened, so the circle stops short of the edge.
bool ToolCircleKeyDown(PImgBuffer Buff, int32_t Index, int32_t Tool, uint16_t Key, bool, bool, bool)
{
    const PToolImg T = CircleToolOf(Buff, Index, Tool);
    if (!T)
        return false;
    int32_t DX = 0, DY = 0;
    ToolArrowStep(Key, DX, DY);
    if (ToolLimitSelMove(Buff, Index, Tool, DX, DY))
        return true;
    const TPoint C = ToolRoundPoint(T->DblCoord[0]);
    const TRect Img = ToolImageRect(Buff, Index);
    // The centre and the four extreme points of the rim lie in the image.
    const auto Fits = [&](const TPoint &Ct, double R) {
        if (!Buff->bIsToolsBound)
            return true;
        // In an image with straight sides the four extreme points are enough: when they lie
        // inside, so does the rest of the rim.
        const int32_t Ri = ToolRoundInt(R);
        for (const TPoint &P : {Ct, TPoint{Ct.X, Ct.Y - Ri}, TPoint{Ct.X, Ct.Y + Ri}, TPoint{Ct.X - Ri, Ct.Y},
                                TPoint{Ct.X + Ri, Ct.Y}})
            if (!ToolPointIn(Img, P))
                return false;
        return true;
    };
    if (T->Hitplace == hpCircleCentre) {
        if ((DX == 0 && DY == 0) || ImgGetCenterLock(Buff, Index) != 0)
            return false;
        const TPoint N{C.X + DX, C.Y + DY};
        if (!Fits(N, T->Params[0]))
            return false;
        // Stored after the checks have passed; the rim point moves along to keep its direction.
        T->DblCoord[0] = CircleD(N);
        T->DblCoord[1] = {T->DblCoord[1].X + DX, T->DblCoord[1].Y + DY};
        return true;
    }
    if (T->Hitplace == hpCircleRim && ImgIsSizeCircleEnable(Buff, Index) && ImgToolGetCanResize(Buff, Index, Tool)) {
        if (DX == 0 && DY == 0 && Key != ToolKeyPadPlus && Key != ToolKeyPadMinus)
            return false;
        // Y grows downwards, so a negative DY is the Up key.
        const bool Grow = DX > 0 || DY < 0 || Key == ToolKeyPadPlus;
        const double R = T->Params[0] + (Grow ? 1 : -1);
        // At radius 1 a further shrink would give 0 and is refused, so the circle cannot disappear
        // by the keyboard.
        if (!(R > 0) || !Fits(C, R))
            return false;
        T->Params[0] = R;
        return true;
    }
    return false;
}

void ToolCircleDrawLabel(PImgBuffer Buff, int32_t Index, int32_t Tool, double Zoom, int32_t OffsetX, int32_t OffsetY,
                         TCanvas &Canvas, bool ScaleFont)
{
    const PToolImg T = CircleToolOf(Buff, Index, Tool);
    if (!T)
        return;
    // From the centre, away from the rim point on its right.
    const TPoint C = ToolRoundPoint(T->DblCoord[0]);
    // The second anchor is the rim point level with the centre: for centre (100, 80) and radius 40
    // it is (140, 80), before the zoom is applied.
    ToolDrawKindLabel(Buff, Index, Tool, Zoom, OffsetX, OffsetY, &Canvas, ScaleFont, tlvLength | tlvArea | tlvSum,
                      ToolLabelAnchor(Zoom, CircleD(C)),
                      ToolLabelAnchor(Zoom, {double(ToolRoundInt(C.X + T->Params[0])), double(C.Y)}), false);
}
