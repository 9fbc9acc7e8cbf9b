// The Rectangle's hit test, mouse and key editing, cursor and drawing. The
// own frame of a rectangle is the image turned back by its RotAngle: there
// its sides run along the axes, P0 and P1 at opposite corners.
#include "toolkinds/ToolRect_L.h"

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
#include <utility>

namespace {

// Numeric keypad + and -.
constexpr uint16_t RectKeyGrow = 107, RectKeyShrink = 109;

// Null also stands for a tool of another kind or one with fewer than two points, so after one null
// test callers may index DblCoord[0] and [1].
PToolImg RectToolOf(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    return T && T->TypeTool == ttRectangle && T->DblCoord.size() >= 2 ? T : nullptr;
}

TDoublePoint RectOwn(TDoublePoint P, double Th)
{
    // With the turn taken out, widths and heights are plain coordinate differences. RectBack is
    // the inverse for the same angle, and a point changed in the own frame must go through it
    // before it is stored.
    DoublePointRotate(P, -Th);
    return P;
}

TDoublePoint RectBack(TDoublePoint P, double Th)
{
    DoublePointRotate(P, Th);
    return P;
}

// The four corners C0 (P0), C1 (P1), C2 and C3, rounded.
std::array<TPoint, 4> RectCorners(const TToolImg &T)
{
    TDoublePoint C0, C1, C2, C3;
    ImgToolRectGetCorners(T, C0, C1, C2, C3);
    return {ToolRoundPoint(C0), ToolRoundPoint(C1), ToolRoundPoint(C2), ToolRoundPoint(C3)};
}

// The turn about P0 that points P0->From at P0->To, the y differences taken
// upwards: P1 turned by it, and the angle kept in 0 .. 2 pi.
void RectTurn(TDoublePoint &P1, const TDoublePoint &P0, const TDoublePoint &To, double &Th)
{
    // Image y grows downwards, so the y differences are negated for both angles. If P1 is seen at
    // 350 degrees and To at 10, D is -340 and becomes 20; a Th of 350 then passes 360 and ends at
    // 10.
    const double A0 = GeoVectorAngle(P1.X - P0.X, P0.Y - P1.Y);
    const double A1 = GeoVectorAngle(To.X - P0.X, P0.Y - To.Y);
    double D = A1 - A0;
    if (D < 0)
        D += 2 * std::numbers::pi;
    std::array<TDoublePoint, 1> Q{P1};
    DoublePolygonRotate(Q, 0, P0.X, P0.Y, D);
    // P1 is turned and not set to To, so its distance from P0, and with it the size, stays the
    // same however far away the mouse is.
    P1 = Q[0];
    Th += D;
    if (Th > 2 * std::numbers::pi)
        Th -= 2 * std::numbers::pi;
}

// W and H from the corners as they stand, in the own frame.
void RectSizeFromCorners(TToolImg &T)
{
    // Either value is negative when P1 lies left of or above P0 in the own frame.
    const TDoublePoint A = RectOwn(T.DblCoord[0], T.RotAngle), B = RectOwn(T.DblCoord[1], T.RotAngle);
    T.Params[0] = B.X - A.X;
    T.Params[1] = B.Y - A.Y;
}

void RectStorePoints(PImgBuffer Buff, int32_t Img, int32_t Tool, const TDoublePoint &P0, const TDoublePoint &P1)
{
    ImgToolSetDblPointRec(Buff, Img, Tool, 0, P0);
    ImgToolSetDblPointRec(Buff, Img, Tool, 1, P1);
}

// The own-frame change of the arrow keys at a hit place; false for a place
// that does not resize.
bool RectKeyResize(int32_t Place, int32_t DX, int32_t DY, TDoublePoint &A, TDoublePoint &B, double &W, double &H)
{
    // A is the top-left and B the bottom-right corner in the own frame, so an arrow moves a side
    // of a turned rectangle along the rectangle's own axes. Left and top places change the size
    // against the step: at the left side a DX of 3 takes A.X from 10 to 13 and W from 50 to 47. W
    // and H must change along with the corners, as the caller stores both.
    switch (Place) {
    case hpRectTopLeft:
        A = {A.X + DX, A.Y + DY};
        W -= DX;
        H -= DY;
        return true;
    case hpRectLeft:
        A.X += DX;
        W -= DX;
        return true;
    case hpRectBottomLeft:
        // No stored corner sits at the bottom left: its x belongs to A and its y to B, so both
        // change.
        A.X += DX;
        B.Y += DY;
        W -= DX;
        H += DY;
        return true;
    case hpRectBottom:
        B.Y += DY;
        H += DY;
        return true;
    case hpRectBottomRight:
        B = {B.X + DX, B.Y + DY};
        W += DX;
        H += DY;
        return true;
    case hpRectRight:
        B.X += DX;
        W += DX;
        return true;
    case hpRectTopRight:
        // The mirror case of the bottom left: y belongs to A and x to B.
        A.Y += DY;
        B.X += DX;
        W += DX;
        H -= DY;
        return true;
    case hpRectTop:
        A.Y += DY;
        H -= DY;
        return true;
    default:
        return false;
    }
}

// The corners on the canvas of a drawing at Zoom.
std::array<TPoint, 4> RectWindowCorners(const TToolImg &T, double Zoom)
{
    // The corners are rounded to image pixels before the zoom, so the drawn outline follows whole
    // pixels at a high zoom too.
    std::array<TPoint, 4> S = RectCorners(T);
    for (TPoint &P : S)
        P = ToolToWindow(Zoom, P);
    return S;
}

TPoint RectCentre(const std::array<TPoint, 4> &S)
{
    // S[0] and S[1] are the ends of a diagonal, so their midpoint is the centre. Dividing by 2.0
    // keeps the half for the rounding.
    return {ToolRoundInt((S[0].X + S[1].X) / 2.0), ToolRoundInt((S[0].Y + S[1].Y) / 2.0)};
}

// The handle of the far corner: a square of half-side M about it.
void RectHandleSquare(tBufPxl &Bp, const TPoint &C, int32_t M)
{
    BufPxlQuad(Bp, {C.X - M, C.Y - M}, {C.X + M, C.Y - M}, {C.X + M, C.Y + M}, {C.X - M, C.Y + M});
}

} // namespace

void ToolRectNormalize(TToolImg &T)
{
    if (T.DblCoord.size() < 2)
        return;
    const double Th = T.RotAngle;
    const TDoublePoint A = RectOwn(T.DblCoord[0], Th), B = RectOwn(T.DblCoord[1], Th);
    // Corners already in order are left exactly as they are, without rounding.
    if (A.X <= B.X && A.Y <= B.Y)
        return;
    // Smaller and larger coordinates are picked per axis in the own frame. Unturned corners (50,
    // 40) and (10, 80) become (10, 40) and (50, 80), with width and height 40.
    const TDoublePoint L{std::min(A.X, B.X), std::min(A.Y, B.Y)}, R{std::max(A.X, B.X), std::max(A.Y, B.Y)};
    T.DblCoord[0] = ToolRoundedPoint(RectBack(L, Th));
    T.DblCoord[1] = ToolRoundedPoint(RectBack(R, Th));
    T.Params[0] = R.X - L.X;
    T.Params[1] = R.Y - L.Y;
}

bool ToolRectHitTest(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t X, int32_t Y, TCanvas *, int32_t &HitPlace)
{
    const PToolImg T = RectToolOf(Buff, Index, Tool);
    if (!T)
        return false;
    const double Th = T->RotAngle;
    TDoublePoint C0, C1, C2, C3;
    ImgToolRectGetCorners(*T, C0, C1, C2, C3);
    // Corners and mouse are both turned back by the angle, so one axis-parallel test serves every
    // rectangle.
    const TPoint A = ToolRoundPoint(RectOwn(C0, Th)), B = ToolRoundPoint(RectOwn(C1, Th));
    int32_t XO = X, YO = Y;
    GeoRotateXY(XO, YO, -Th);
    int32_t Code = 0;
    RectHitTestPts(XO, YO, ToolPickDistance, A, B, Code);
    // HitPlace is written only on a hit; after a miss the caller still has its old value.
    if (Code < hpRectTopLeft || Code > hpRectInside)
        return false;
    // When sizing is off, a grab at the border counts as inside, so it can move the rectangle but
    // not resize it.
    if (Code != hpRectInside && !ImgIsSizeRectEnable(Buff, Index))
        Code = hpRectInside;
    HitPlace = Code;
    return true;
}

void ToolRectSetCursor(PImgBuffer Buff, tImgToolState &S)
{
    const PToolImg T = ImgToolGet(Buff, S.hMouseImg, S.MouseToolInd);
    if (!T)
        return;
    // A code of -1 leaves the cursor alone, which is what happens at a place without a case below.
    int32_t Code = -1;
    // Shift makes a grab at any handle move the whole rectangle, hence the same code as for the
    // inside.
    if (T->Select || S.KeyShiftState == ssShift) {
        Code = 4;
    } else {
        switch (S.MouseToolPos) {
        case hpRectTopLeft:
            Code = 104;
            break;
        case hpRectLeft:
        case hpRectRight:
            Code = 102;
            break;
        case hpRectBottomLeft:
        case hpRectTopRight:
            Code = 103;
            break;
        case hpRectBottom:
        case hpRectTop:
            Code = 101;
            break;
        case hpRectBottomRight:
            // Only this corner turns the rectangle under Alt; otherwise it shares its code with
            // the opposite corner.
            Code = S.KeyShiftState == ssAlt ? 5 : 104;
            break;
        case hpRectInside:
            Code = 4;
            break;
        default:
            break;
        }
    }
    if (Code >= 0)
        ToolSetCursor(Buff, S.hMouseImg, Code);
}

uint32_t ToolRectMouseEdit(PImgBuffer Buff, tImgToolState &S, int32_t ToolMode, bool &KeepCursorInside)
{
    const int32_t Img = S.hMouseImg;
    const int32_t Tool = S.MouseToolInd;
    if (Tool < 0)
        return 0;
    PToolImg T = RectToolOf(Buff, Img, Tool);
    if (!T)
        return 0;
    TDoublePoint P0 = T->DblCoord[0], P1 = T->DblCoord[1];
    // The corners as they stood on entry, which the release compares to tell a click from a drag.
    const TDoublePoint P0c = P0, P1c = P1;
    double W = T->Params[0], H = T->Params[1], Th = T->RotAngle;
    const bool Sw = ImgIsSizeRectEnable(Buff, Img);
    const bool Enabled = T->Enable != 0;
    const bool Bound = Buff->bIsToolsBound;
    const TRect R = ToolImageRect(Buff, Img);
    const TPoint M = ToolMouseImgPoint(Buff, S);
    const TDoublePoint MD{double(M.X), double(M.Y)};
    int32_t DX = 0, DY = 0;
    ToolMouseStep(Buff, S, DX, DY);

    // The far corner of a rectangle being drawn follows the mouse.
    const auto CreateCorner = [&] {
        P1 = MD;
        if (Bound)
            DoublePointClamp(P1, R);
        ImgToolSetDblPointRec(Buff, Img, Tool, 1, P1);
        // The size is read back from the stored points, after any clamping. The angle is 0 during
        // creation, so plain differences are enough; they are negative for a rectangle drawn up or
        // to the left until the release normalizes it.
        T->Params[0] = T->DblCoord[1].X - T->DblCoord[0].X;
        T->Params[1] = T->DblCoord[1].Y - T->DblCoord[0].Y;
    };

    const auto DragStep = [&] {
        // A true result means the step needs no further work here, so the single-tool edit below
        // is skipped.
        if (ToolLimitSelMove(Buff, Img, Tool, DX, DY))
            return;
        ToolRectSetCursor(Buff, S);
        const int32_t Pos = S.MouseToolPos;
        if (Pos == hpRectInside ||
            (S.KeyShiftState == (ssShift | ssLeft) && Pos >= hpRectTopLeft && Pos <= hpRectTop)) {
            bool LX = false, LY = false;
            // The limit is applied to the step and not to the corners, so both move equally and
            // the size holds.
            ImgToolLimitMove(Buff, Img, Tool, DX, DY, LX, LY);
            P0 = {P0.X + DX, P0.Y + DY};
            P1 = {P1.X + DX, P1.Y + DY};
        } else if (S.KeyShiftState == (ssAlt | ssLeft) && Pos == hpRectBottomRight) {
            RectTurn(P1, P0, MD, Th);
            T->RotAngle = Th;
        } else if (ImgToolGetCanResize(Buff, Img, Tool)) {
            // All three points are in the own frame and hold the state before this step. A side
            // dragged past the opposite one makes W or H negative, which is left so until the
            // release.
            const TDoublePoint Mo = RectOwn(MD, Th), A = RectOwn(P0, Th), B = RectOwn(P1, Th);
            switch (Pos) {
            case hpRectTopLeft:
                P0 = MD;
                W = B.X - Mo.X;
                H = B.Y - Mo.Y;
                break;
            case hpRectLeft:
                // Only x follows the mouse. The top comes from B.Y - H rather than A.Y, so it
                // rests on the kept height: with B at (100, 80), H 60 and Mo.X 30, P0 becomes (30,
                // 20) and W 70.
                P0 = RectBack({Mo.X, B.Y - H}, Th);
                W = B.X - Mo.X;
                break;
            case hpRectBottomLeft:
                // The grabbed corner is not a stored one, so P0 takes its x and P1 its y.
                P0 = RectBack({Mo.X, A.Y}, Th);
                P1 = RectBack({B.X, Mo.Y}, Th);
                W = B.X - Mo.X;
                H = Mo.Y - A.Y;
                break;
            case hpRectBottom:
                // The right edge comes from the kept width W, as the left side drag uses H.
                P1 = RectBack({A.X + W, Mo.Y}, Th);
                H = Mo.Y - A.Y;
                break;
            case hpRectBottomRight:
                P1 = MD;
                W = Mo.X - A.X;
                H = Mo.Y - A.Y;
                break;
            case hpRectRight:
                P1 = RectBack({Mo.X, A.Y + H}, Th);
                W = Mo.X - A.X;
                break;
            case hpRectTopRight:
                P0 = RectBack({A.X, Mo.Y}, Th);
                P1 = RectBack({Mo.X, B.Y}, Th);
                W = Mo.X - A.X;
                H = B.Y - Mo.Y;
                break;
            case hpRectTop:
                P0 = RectBack({B.X - W, Mo.Y}, Th);
                H = B.Y - Mo.Y;
                break;
            default:
                break;
            }
            T->Params[0] = W;
            T->Params[1] = H;
        }
        // With sizing off the hit test reports border grabs as inside, so moves still get through
        // here.
        if (Sw || Pos == hpRectInside) {
            RectStorePoints(Buff, Img, Tool, P0, P1);
            ToolZeroMoveCorrect(Buff, Img, Tool);
        }
    };

    switch (S.MouseEvent) {
    case mePress:
        if (ToolMode == tmCreating) {
            // A press while the rectangle is still drawn sets its far corner.
            CreateCorner();
            ToolCreateEnd(Buff, Img, Tool, ttRectangle, 0, KeepCursorInside);
        }
        ToolRectSetCursor(Buff, S);
        ImgWndPostUpdate(Buff, Img);
        break;
    case meMove:
        if (ToolMode == tmCreating) {
            CreateCorner();
            // Runs after the corner is stored, as it works on the tool in the buffer.
            ToolZeroMoveCorrect(Buff, Img, Tool);
            ImgWndPostUpdate(Buff, Img);
        } else if (Enabled && S.MouseCaptureMode) {
            DragStep();
            ImgWndPostUpdate(Buff, Img);
        }
        break;
    case meRelease:
        if (!Enabled)
            break;
        // Up to one pixel on both axes counts as a click, which allows for a slight shake of the
        // hand.
        if (ToolMode == tmCreating && std::abs(P1c.X - P0c.X) <= 1 && std::abs(P1c.Y - P0c.Y) <= 1) {
            // A click: the size and angle of the rectangle edited last,
            // centred on the click.
            const auto [Wl, Hl, Al] = ImgToolLastRectSize;
            // A last width of 80 and a click at x 200 give 160 and 240. The box is laid out
            // unturned and then turned about the click, so its centre stays there.
            std::array<TDoublePoint, 2> Q{TDoublePoint{MD.X - Wl / 2, MD.Y - Hl / 2},
                                          TDoublePoint{MD.X + Wl / 2, MD.Y + Hl / 2}};
            DoublePolygonRotate(Q, 1, MD.X, MD.Y, Al);
            RectStorePoints(Buff, Img, Tool, Q[0], Q[1]);
            // The angle must be in place before ToolRectNormalize, which uses it to find the own
            // frame of the new corners.
            T->RotAngle = Al;
            T->Params[0] = Wl;
            T->Params[1] = Hl;
        }
        // Hit place 1 is to mean P0 however the rectangle was drawn.
        ToolRectNormalize(*T);
        ImgToolKeepInside(Buff, Img, S.MouseToolType, Tool, KeepCursorInside);
        ImgWndPostUpdate(Buff, Img);
        // History is pushed here and not in meMove, so a whole drag makes one entry. Creation ends
        // through ToolCreateEnd with its own snapshot flag.
        if (ToolMode == tmCreating) {
            ToolCreateEnd(Buff, Img, Tool, ttRectangle, tceRedraw | tceSnapshot, KeepCursorInside);
        } else if (S.MouseButton == mbLeft) {
            ToolHistoryPush(Buff, Img);
        }
        break;
    default:
        break;
    }
    // A rectangle still being drawn must not replace the last size, since a click takes its size
    // from there.
    if (ToolMode != tmCreating)
        ImgToolStoreLastSize(Buff, Img, S.MouseToolType, Tool);
    // A disabled rectangle's release is not told.
    return (Enabled ? uint32_t(tmeReleased) : 0u) | tmeChanged;
}

bool ToolRectKeyDown(PImgBuffer Buff, int32_t Index, int32_t Tool, uint16_t Key, bool, bool Shift, bool Alt)
{
    const PToolImg T = RectToolOf(Buff, Index, Tool);
    if (!T)
        return false;
    int32_t DX = 0, DY = 0;
    ToolArrowStep(Key, DX, DY);
    const int32_t K = Key == RectKeyGrow ? 1 : Key == RectKeyShrink ? -1 : 0;
    const bool Bound = Buff->bIsToolsBound;
    const bool Sw = ImgIsSizeRectEnable(Buff, Index);
    const TRect R = ToolImageRect(Buff, Index);
    // With the tools not bound to the image every point fits.
    const auto Fits = [&](const TDoublePoint &P) { return !Bound || RectContainsDoublePoint(R, P); };

    // A true result skips the arrow edit below, but the keypad part still runs and the key counts
    // as handled.
    bool Result = ToolLimitSelMove(Buff, Index, Tool, DX, DY);
    if (!Result && (DX != 0 || DY != 0)) {
        TDoublePoint P0 = T->DblCoord[0], P1 = T->DblCoord[1];
        double W = T->Params[0], H = T->Params[1], Th = T->RotAngle;
        bool Changed = false;
        if (T->Hitplace == hpRectInside || Shift) {
            bool LX = false, LY = false;
            ImgToolLimitMove(Buff, Index, Tool, DX, DY, LX, LY);
            P0 = {P0.X + DX, P0.Y + DY};
            P1 = {P1.X + DX, P1.Y + DY};
            Changed = true;
        } else if (ImgToolGetCanResize(Buff, Index, Tool)) {
            if (T->Hitplace == hpRectBottomRight && Alt) {
                // The arrow step gives a target next to P1; RectTurn takes only its direction, so
                // the size stays.
                RectTurn(P1, P0, {P1.X + DX, P1.Y + DY}, Th);
                // When P1 is exactly as far below P0 as in an unturned rectangle, the angle is set
                // to a clean 0, free of what repeated turns add up to.
                if (P1.Y == P0.Y + H)
                    Th = 0;
                Changed = true;
            } else {
                TDoublePoint A = RectOwn(P0, Th), B = RectOwn(P1, Th);
                if (RectKeyResize(T->Hitplace, DX, DY, A, B, W, H)) {
                    P0 = RectBack(A, Th);
                    P1 = RectBack(B, Th);
                    Changed = true;
                }
            }
        }
        if (Changed && Sw) {
            // All changes so far are in local copies, so leaving here keeps the tool as it was.
            // Both corners are tested because a move or resize can push out either one.
            if (!Fits(P0) || !Fits(P1))
                return Result;
            RectStorePoints(Buff, Index, Tool, P0, P1);
            T->Params[0] = W;
            T->Params[1] = H;
            T->RotAngle = Th;
            Result = true;
        }
    }
    if (Sw && K != 0) {
        const TDoublePoint P0 = T->DblCoord[0];
        TDoublePoint P1{T->DblCoord[1].X + K, T->DblCoord[1].Y + K};
        if (!Fits(P1))
            return Result;
        // Shrinking stops at P0: with P0 at (10, 10) and P1 at (10, 30), minus gives (9, 29),
        // which becomes (10, 29).
        P1 = {std::max(P1.X, P0.X), std::max(P1.Y, P0.Y)};
        ImgToolSetDblPointRec(Buff, Index, Tool, 1, P1);
        // The readouts and the side drags work from W and H.
        RectSizeFromCorners(*T);
        Result = true;
    }
    return Result;
}

void ToolRectOutline(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &Canvas, double Zoom)
{
    const PToolImg T = RectToolOf(Buff, Index, Tool);
    if (!T)
        return;
    // A named local lives to the end of the function and so spans the drawing below; an unnamed
    // temporary would end on this line.
    const TToolPenScope Pen(Canvas, ToolActiveColor);
    const std::array<TPoint, 4> S = RectWindowCorners(*T, Zoom);
    const int32_t m = ToolLineHandle(Zoom);
    tBufPxl &Bp = T->BufPxl;
    // The sides a hit place marks: left S0-S2, bottom S2-S1, right S1-S3,
    // top S3-S0.
    enum : uint8_t { L = 1, Bo = 2, R = 4, To = 8 };
    // Indexed by hit place, so the order must match the codes 1 to 8; entry 0 only fills the gap.
    // Place 3, bottom left, gives L and Bo, and the loop below draws S0-S2 and S2-S1.
    constexpr uint8_t Sides[] = {0, L | To, L, L | Bo, Bo, Bo | R, R, To | R, To};
    const int32_t Place = T->Hitplace;
    if (Place == hpRectNone) {
        BufPxlQuad(Bp, S[0], S[2], S[1], S[3]);
    } else if (Place == hpRectBottomRight && SvcIsAltDown()) {
        RectHandleSquare(Bp, S[1], m);
    } else if (Place >= hpRectTopLeft && Place <= hpRectTop) {
        const uint8_t Mask = Sides[Place];
        const std::pair<uint8_t, std::pair<int, int>> Lines[] = {{L, {0, 2}}, {Bo, {2, 1}}, {R, {1, 3}}, {To, {3, 0}}};
        for (const auto &[Bit, Ends] : Lines)
            if (Mask & Bit)
                BufPxlLineTo(Bp, S[size_t(Ends.first)], S[size_t(Ends.second)]);
    }
    // Drawn for each hit place; for the inside it is the only mark.
    ToolDrawOpenCross(Bp, RectCentre(S), m);
}

void ToolRectDraw(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &Canvas, double Zoom, bool ForPrint)
{
    PToolImg T = RectToolOf(Buff, Index, Tool);
    if (!T)
        return;
    const TRect Img = ToolImageRect(Buff, Index);
    const std::array<TPoint, 4> C = RectCorners(*T);
    const bool Out = std::any_of(C.begin(), C.end(), [&](const TPoint &P) { return !ToolPointIn(Img, P); });
    // Drawing can move the tool: one with a corner outside is brought back first. This waits until
    // the mouse button is up, so that a rectangle does not shift under a drag.
    if (Out && !ImgToolStateGet()->MousePressed) {
        bool Changed = false;
        ImgToolResetOutside(Buff, Index, ttRectangle, -1, Changed);
        // Fetched again because the reset works on the stored tools; the corners for drawing are
        // computed only after this.
        if (!(T = RectToolOf(Buff, Index, Tool)))
            return;
    }
    const std::array<TPoint, 4> S = RectWindowCorners(*T, Zoom);
    const int32_t m = ToolLineHandle(Zoom);
    tBufPxl &Bp = T->BufPxl;
    BufPxlQuad(Bp, S[0], S[2], S[1], S[3]);
    ToolDrawOpenCross(Bp, RectCentre(S), m);
    // A circle marks P0 and a square P1, which shows the corner that turns under Alt.
    BufPxlCircle(Bp, S[0].X, S[0].Y, m, BufPxlTranslucentFill);
    RectHandleSquare(Bp, S[1], m);
    // Comes last, so the active mark lies over the plain outline.
    if (ToolOutlineWanted(Buff, Index, *T, ForPrint))
        ToolRectOutline(Buff, Index, Tool, Canvas, Zoom);
}
