// The Line's hit test, mouse and key editing, cursor and drawing. Point 0 is
// the start P0, point 1 the end P1 (point 2 a copy of it); Params[1] and
// Params[2] are the distances of the two profile marks from P0, Params[3]
// the length at the last press.
#include "toolkinds/ToolLine_L.h"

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
#include "tools/ImgTool_L.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

PToolImg LineToolOf(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t Type)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    // Editing writes DblCoord[2] as well, so a line with fewer than three points is treated as
    // missing. Callers can then index all three without a check.
    return T && T->TypeTool == Type && T->DblCoord.size() >= 3 ? T : nullptr;
}

TDoublePoint LineAdd(const TDoublePoint &A, double DX, double DY) { return {A.X + DX, A.Y + DY}; }

// Gives the zero vector when both points meet, which avoids a division by zero; ToolLineSlideEnd
// tests for exactly that.
TDoublePoint LineUnit(const TDoublePoint &From, const TDoublePoint &To)
{
    const double L = DoublePointDistance(From, To);
    return L > 0 ? TDoublePoint{(To.X - From.X) / L, (To.Y - From.Y) / L} : TDoublePoint{};
}

} // namespace

// ---------------------------------------------------------------------------
// Shared with the line stripe.

TPoint ToolLineMark(const TPoint &P0, const TPoint &P1, double Dist)
{
    // The mark is stepped from P0 along the angle towards P1: from (0, 0) towards (30, 40), a
    // distance of 10 gives (6, 8).
    const double G = GeoVectorAngle(P1.X - P0.X, P1.Y - P0.Y);
    return {ToolRoundInt(P0.X + Dist * std::cos(G)), ToolRoundInt(P0.Y + Dist * std::sin(G))};
}

TDoublePoint ToolLineTurnEnd(const TDoublePoint &Moving, const TDoublePoint &Pivot, const TDoublePoint &Towards)
{
    // With Towards on the pivot there is no direction, and the zero vector from LineUnit would
    // drop the end onto the pivot.
    if (Towards.X == Pivot.X && Towards.Y == Pivot.Y)
        return Moving;
    const double L = DoublePointDistance(Pivot, Moving);
    const TDoublePoint U = LineUnit(Pivot, Towards);
    // With the pivot at (0, 0), the end at (10, 0) and Towards at (0, 3), the end goes to (0, 10).
    return {Pivot.X + U.X * L, Pivot.Y + U.Y * L};
}

TDoublePoint ToolLineSlideEnd(const TDoublePoint &Moving, const TDoublePoint &Pivot, double Dist)
{
    const TDoublePoint U = LineUnit(Pivot, Moving);
    if (U.X == 0 && U.Y == 0)
        return Moving;
    return {Pivot.X + U.X * Dist, Pivot.Y + U.Y * Dist};
}

double ToolLineMarkAt(const TDoublePoint &P0, const TDoublePoint &P1, const TPoint &M)
{
    TDoublePoint F;
    GeoPerpFootF({double(M.X), double(M.Y)}, P0, P1, F);
    // The foot lies on the line through both ends, so clamping each axis to the ends' box lands on
    // the nearer end when the foot is past it. For P0 (0, 0), P1 (30, 40) and M (60, 80) the
    // result is 50.
    F.X = std::clamp(F.X, std::min(P0.X, P1.X), std::max(P0.X, P1.X));
    F.Y = std::clamp(F.Y, std::min(P0.Y, P1.Y), std::max(P0.Y, P1.Y));
    return DoublePointDistance(P0, F);
}

void ToolLineClampMarks(TToolImg &T)
{
    // Needed after each change of length: a mark at 100 on a line that is now 80 long moves to 80.
    const double L = DoublePointDistance(T.DblCoord[0], T.DblCoord[1]);
    T.Params[1] = std::clamp(T.Params[1], 0.0, L);
    T.Params[2] = std::clamp(T.Params[2], 0.0, L);
}

void ToolLineBoundCorrect(PImgBuffer Buff, int32_t Index, TToolImg &T)
{
    if (!Buff->bIsToolsBound)
        return;
    const TRect R = ToolImageRect(Buff, Index);
    const std::array<TDoublePoint, 2> Ends{TDoublePoint{double(ToolRoundInt(T.DblCoord[0].X)), double(ToolRoundInt(T.DblCoord[0].Y))},
                                           TDoublePoint{double(ToolRoundInt(T.DblCoord[1].X)), double(ToolRoundInt(T.DblCoord[1].Y))}};
    int32_t DX = 0, DY = 0;
    bool LX = false, LY = false;
    DoublePolygonClampShift(Ends, R, DX, DY, LX, LY);
    if (!LX && !LY)
        return;
    // The copy in point 2 is moved along too, so it does not fall behind point 1.
    for (TDoublePoint &P : T.DblCoord) {
        P = LineAdd(P, DX, DY);
        DoublePointClamp(P, R);
    }
}

int32_t ToolLineGuideLength(PImgBuffer Buff, int32_t Index, double Zoom)
{
    int32_t W = 0, H = 0;
    ImgGetSize(Buff, Index, W, H);
    const int32_t L = std::max(W, H);
    // For an image of 1000 by 800 this gives 1500 at zoom 1 or below and 2000 at zoom 2. One and a
    // half sides is more than the diagonal of a square image, about 1.41 sides, so at the small
    // zooms a guide crosses the image at any angle.
    return Zoom <= 1 ? L + L / 2 : ToolRoundInt(L * Zoom);
}

int32_t ToolLineHandle(double Zoom) { return ToolRoundInt(ToolHandleSize * Zoom); }

bool ToolLineMarksShown(PImgBuffer Buff) { return ImgBuffSpcWndVisible(Buff); }

bool ToolLineSecondMarkShown(PImgBuffer Buff)
{
    return ImgBuffSpcWndVisible(Buff) && ImgBuffSpcCursorVisible(Buff, 1);
}

void ToolLineSegmentTurned(tBufPxl &Bp, const TPoint &A, const TPoint &B, double G)
{
    TPoint P = A, Q = B;
    // The caller passes points in the frame where the line lies flat, so ticks and guides need
    // only plain offsets in X and Y; turning by -G brings them back. P and Q are copies because
    // the turn changes both in place.
    PointPairRotate(P, Q, -G);
    BufPxlLineTo(Bp, P, Q);
}

// ---------------------------------------------------------------------------

bool ToolLineHitTest(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t X, int32_t Y, TCanvas *, int32_t &HitPlace)
{
    const PToolImg T = LineToolOf(Buff, Index, Tool, ttLine);
    if (!T)
        return false;
    const tImgToolState &S = *ImgToolStateGet();
    const double t = ToolPickDistance;
    const TDoublePoint P0 = T->DblCoord[0], P1 = T->DblCoord[1];
    const TPoint R0 = ToolRoundPoint(P0), R1 = ToolRoundPoint(P1);
    const TPoint M{X, Y};
    const TDoublePoint MD{double(X), double(Y)};
    // Hit 0 is a real answer, the locked start, so Found tells separately whether anything was
    // hit.
    int32_t Hit = 0;
    bool Found = false;
    if (ToolLineMarksShown(Buff) && S.NumLnToolCurs >= 1) {
        // The marks are placed from the unrounded start, as drawn.
        const double G = GeoVectorAngle(P1.X - P0.X, P1.Y - P0.Y);
        const auto Mark = [&](double D) {
            return TPoint{ToolRoundInt(P0.X + D * std::cos(G)), ToolRoundInt(P0.Y + D * std::sin(G))};
        };
        // Marks are tried before the ends and the body, or a mark lying on them could not be
        // grabbed. Mark 1 wins where both marks meet.
        if (PointDistance(M, Mark(T->Params[1])) <= t / 2) {
            Hit = hpLineMark1;
            Found = true;
        } else if (S.NumLnToolCurs >= 2 && PointDistance(M, Mark(T->Params[2])) <= t / 2) {
            Hit = hpLineMark2;
            Found = true;
        }
    }
    if (!Found) {
        TDoublePoint Q = P1;
        DoublePointAlong(P1, P0, t, Q);
        // The end is tried before the start, so it wins on a line so short that both zones
        // overlap. The zones differ in size: for a pick distance of 5, the end takes 5 around Q
        // and the start 11 around P0.
        if (DoublePointDistance(MD, Q) <= t) {
            Hit = hpLineEnd;
            Found = true;
        } else if (DoublePointDistance(MD, P0) <= 2.2 * t) {
            Hit = ImgGetCenterLock(Buff, Index) != 0 ? hpLineLockedStart : hpLineStart;
            Found = true;
        }
    }
    if (!Found) {
        int32_t Code = 0;
        GeoSegmentHitTest(X, Y, int32_t(t), R0, R1, Code);
        Hit = Code;
        Found = Code != 0;
    }
    if (!Found)
        return false;
    // When sizing is off, marks and ends cannot be held on their own and count as the body. The
    // locked start keeps its 0.
    if (Hit != hpLineLockedStart && !ImgIsSizeLineEnable(Buff, Index))
        Hit = hpLineBody;
    HitPlace = Hit;
    return true;
}

uint32_t ToolLineMouseEdit(PImgBuffer Buff, tImgToolState &S, int32_t ToolMode, bool &KeepCursorInside)
{
    const int32_t Img = S.hMouseImg;
    const int32_t Tool = S.MouseToolInd;
    const PToolImg T = LineToolOf(Buff, Img, Tool, ttLine);
    if (!T)
        return 0;
    // Hovering edits nothing. While a line is being created the mouse need not be captured, as its
    // end follows the pointer between two clicks.
    if (!S.MouseCaptureMode && ToolMode != tmCreating)
        return tmeRedraw;
    const TRect R = ToolImageRect(Buff, Img);
    const bool Bound = Buff->bIsToolsBound;
    const bool Locked = ImgGetCenterLock(Buff, Img) != 0;
    TDoublePoint P0 = T->DblCoord[0], P1 = T->DblCoord[1];
    // The ends as they stood before this event: a refused drag returns to them, and a Ctrl slide
    // measures from them.
    const TDoublePoint P0c = P0, P1c = P1;
    // A and B start from the stored coefficients because they are written back at the end of the
    // function; a step that does not refresh them leaves them as they were.
    double A = T->LineCoeffA[0], B = T->LineCoeffB[0];
    // No case of the drag switch takes 0, so an end drag cannot pull the fixed centre away.
    if (Locked && S.MouseToolPos == hpLineStart)
        S.MouseToolPos = hpLineLockedStart;
    const TPoint M = ToolMouseImgPoint(Buff, S);
    const TDoublePoint MD{double(M.X), double(M.Y)};
    int32_t DX = 0, DY = 0;
    ToolMouseStep(Buff, S, DX, DY);

    const auto Store = [&](bool Coeffs) {
        T->DblCoord[0] = P0;
        T->DblCoord[1] = P1;
        ImgToolSetOldPoints(Buff, Img, Tool, ToolRoundPoint(P0), ToolRoundPoint(P1));
        if (Coeffs)
            GeoLineCoeffs(P0.X, P0.Y, P1.X, P1.Y, A, B);
    };
    const auto Clamp = [&](TDoublePoint &P) {
        if (Bound)
            DoublePointClamp(P, R);
    };
    // Type 1 keeps the line level and type 2 upright; the end gives way and the start stays.
    const auto Straighten = [&] {
        if (S.LineType == 1)
            P1.Y = P0.Y;
        else if (S.LineType == 2)
            P1.X = P0.X;
    };

    switch (S.MouseEvent) {
    case mePress:
        if (ToolMode == tmCreating) {
            // The second click of a two-click line sets its end.
            P1 = MD;
            Straighten();
            Clamp(P1);
            Store(true);
            ToolCreateEnd(Buff, Img, Tool, ttLine, 0, KeepCursorInside);
        }
        // Turns about a locked centre scale to this length rather than to the current one, so that
        // rounding the end at each move does not add up.
        T->Params[3] = DoublePointDistance(T->DblCoord[0], T->DblCoord[1]);
        break;
    case meMove:
        if (ToolMode == tmCreating) {
            P1 = MD;
            Clamp(P1);
            Straighten();
            Store(true);
            // Works on the record and not on P0 and P1, so it has to follow Store.
            ToolLineBoundCorrect(Buff, Img, *T);
        } else if (S.MouseCaptureMode && T->Enable != 0) {
            int32_t Pos = S.MouseToolPos;
            if (SvcIsCtrlDown() && (Pos == hpLineStart || Pos == hpLineEnd))
                Pos += hpCtrl;
            // Held stays free of the Ctrl offset, so the Shift test compares plain hit places. The
            // shift state must match exactly: Shift and the left button, nothing more.
            const int32_t Held = S.MouseToolPos;
            const bool Whole = Held == hpLineBody || (S.KeyShiftState == (ssShift | ssLeft) &&
                                                      (Held == hpLineStart || Held == hpLineMark1 ||
                                                       Held == hpLineEnd || Held == hpLineMark2));
            if (ToolLimitSelMove(Buff, Img, Tool, DX, DY)) {
                // The selection moved together.
            } else if (Whole) {
                if (Locked) {
                    // About the fixed centre, at the length of the press.
                    const double L = T->Params[3], Sd = DoublePointDistance(P0, MD);
                    // With the centre at (0, 0), a length of 50 and the mouse at (60, 80), Sd is
                    // 100 and the end goes to (30, 40). A mouse on the centre gives no direction,
                    // so the end stays.
                    if (Sd > 0)
                        P1 = {double(ToolRoundInt(P0.X + (MD.X - P0.X) * L / Sd)),
                              double(ToolRoundInt(P0.Y + (MD.Y - P0.Y) * L / Sd))};
                } else {
                    // The step passes through this limit before either end is moved; both ends
                    // then take the same step, so length and angle hold.
                    ToolLimitMoveBound(Buff, Img, Tool, DX, DY);
                    P0 = LineAdd(P0, DX, DY);
                    P1 = LineAdd(P1, DX, DY);
                }
                Store(false);
            } else if (ImgIsSizeLineEnable(Buff, Img)) {
                const bool Resize = T->bCanResizeLength != 0 || T->bCanResizeWidth != 0;
                const bool Rotate = T->bCanRotate != 0;
                // What an end drag does depends on the tool's rights: turning alone keeps the
                // length, resizing alone keeps the direction, both together let the end move
                // freely, and with neither the whole line moves.
                const auto EndDrag = [&](TDoublePoint &End, const TDoublePoint &Other) {
                    if (Rotate && !Resize)
                        End = ToolLineTurnEnd(End, Other, MD);
                    else if (Resize && !Rotate)
                        End = ToolLineSlideEnd(End, Other, DoublePointDistance(Other, MD));
                    else if (Resize && Rotate)
                        End = LineAdd(End, DX, DY);
                    else {
                        P0 = LineAdd(P0, DX, DY);
                        P1 = LineAdd(P1, DX, DY);
                    }
                    // The clamp is tried on copies: pushing a single coordinate back would change
                    // the length or angle that the drag may have to keep.
                    TDoublePoint C0 = P0, C1 = P1;
                    Clamp(C0);
                    Clamp(C1);
                    // A drag that would need clamping is dropped whole.
                    if (C0.X != P0.X || C0.Y != P0.Y || C1.X != P1.X || C1.Y != P1.Y) {
                        P0 = P0c;
                        P1 = P1c;
                        return;
                    }
                    Store(true);
                };
                // The length follows the mouse along the line's own axis
                // (a stored slope is 0 for a vertical line and stale after keys).
                const auto Length = [&](TDoublePoint &End, const TDoublePoint &Other) {
                    // With the other end at (0, 0), this end at (30, 40) and a step of (0, 10), Q
                    // is (30, 50) and Len about 58.3, so the end slides to about (35, 46.6).
                    const TPoint Q = ToolRoundPoint(LineAdd(End, DX, DY));
                    const double Len = DoublePointDistance(Other, {double(Q.X), double(Q.Y)});
                    End = ToolLineSlideEnd(End, Other, Len);
                    Clamp(End);
                    T->DblCoord[0] = P0;
                    T->DblCoord[1] = P1;
                };
                switch (Pos) {
                case hpLineStart:
                    EndDrag(P0, P1);
                    break;
                case hpLineEnd:
                    EndDrag(P1, P0);
                    break;
                case hpLineStartCtrl:
                    P1 = P1c;
                    Length(P0, P1c);
                    break;
                case hpLineEndCtrl:
                    P0 = P0c;
                    Length(P1, P0c);
                    break;
                case hpLineMark1:
                    T->Params[1] = ToolLineMarkAt(P0, P1, M);
                    break;
                case hpLineMark2:
                    T->Params[2] = ToolLineMarkAt(P0, P1, M);
                    break;
                default:
                    break;
                }
            }
            ToolLineBoundCorrect(Buff, Img, *T);
        }
        break;
    case meRelease:
        // The condition tells whether the line spans more than one pixel on either axis, so that a
        // mere dot can be told from a drawn line.
        ToolReleaseEdit(Buff, S, Img, Tool, ToolMode, std::abs(P1.X - P0.X) > 1 || std::abs(P1.Y - P0.Y) > 1,
                        tceKeepInside | tceRedraw | tceSnapshot, KeepCursorInside);
        break;
    default:
        break;
    }
    // The history and keep-inside steps may have replaced the record.
    const PToolImg U = LineToolOf(Buff, Img, Tool, ttLine);
    if (!U)
        return tmeReleased;
    U->DblCoord[2] = U->DblCoord[1];
    U->LineCoeffA[0] = A;
    U->LineCoeffB[0] = B;
    ToolLineClampMarks(*U);
    return tmeAll;
}

void ToolLineOutline(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &Canvas, double Zoom)
{
    const PToolImg T = LineToolOf(Buff, Index, Tool, ttLine);
    if (!T)
        return;
    const TToolPenScope Pen(Canvas, ToolActiveColor);
    const TPoint R0 = ToolRoundPoint(T->DblCoord[0]), R1 = ToolRoundPoint(T->DblCoord[1]);
    const TPoint S0 = ToolToWindow(Zoom, R0), S1 = ToolToWindow(Zoom, R1);
    const int32_t m = ToolLineHandle(Zoom);
    // At least 2, so that a mark can still be seen when the zoom makes m small: m = 3 would give
    // 1.
    const int32_t r = std::max(m / 2, 2);
    const double G = GeoVectorAngle(R1.X - R0.X, R1.Y - R0.Y);
    TPoint A = S0, B = S1;
    PointPairRotate(A, B, G);
    tBufPxl &Bp = T->BufPxl;
    const tImgToolState &S = *ImgToolStateGet();
    switch (T->Hitplace) {
    case hpLineBody:
        BufPxlLineTo(Bp, S0, S1);
        break;
    case hpLineStart:
        // A tick reaching m to both sides crosses the start, and a foot of length m runs inwards
        // along the line; at the end the foot points the other way.
        ToolLineSegmentTurned(Bp, {A.X, A.Y - m}, {A.X, A.Y + m}, G);
        ToolLineSegmentTurned(Bp, A, {A.X + m, A.Y}, G);
        break;
    case hpLineEnd:
        ToolLineSegmentTurned(Bp, {B.X, B.Y - m}, {B.X, B.Y + m}, G);
        ToolLineSegmentTurned(Bp, {B.X - m, B.Y}, B, G);
        break;
    case hpLineMark1:
        if (ToolLineMarksShown(Buff) && S.NumLnToolCurs >= 1) {
            const TPoint C = ToolToWindow(Zoom, ToolLineMark(R0, R1, T->Params[1]));
            BufPxlCircle(Bp, C.X, C.Y, r, BufPxlTranslucentFill);
        }
        break;
    case hpLineMark2:
        if (ToolLineSecondMarkShown(Buff) && S.NumLnToolCurs >= 2) {
            const TPoint C = ToolToWindow(Zoom, ToolLineMark(R0, R1, T->Params[2]));
            BufPxlCircle(Bp, C.X, C.Y, r, BufPxlTranslucentFill);
        }
        break;
    default:
        break;
    }
}

void ToolLineDraw(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &Canvas, double Zoom, bool ForPrint)
{
    PToolImg T = LineToolOf(Buff, Index, Tool, ttLine);
    if (!T)
        return;
    const tImgToolState &S = *ImgToolStateGet();
    // The record is fetched again only when the reset acted, since the reset may have replaced it.
    if (ToolResetWhenEndsOutside(Buff, Index, *T) && !(T = LineToolOf(Buff, Index, Tool, ttLine)))
        return;
    const TPoint R0 = ToolRoundPoint(T->DblCoord[0]), R1 = ToolRoundPoint(T->DblCoord[1]);
    const TPoint S0 = ToolToWindow(Zoom, R0), S1 = ToolToWindow(Zoom, R1);
    const int32_t m = ToolLineHandle(Zoom);
    const double G = GeoVectorAngle(R1.X - R0.X, R1.Y - R0.Y);
    Canvas.Brush.Color = Canvas.Pen.Color;
    TPoint A = S0, B = S1;
    PointPairRotate(A, B, G);
    tBufPxl &Bp = T->BufPxl;

    // While the active line of the current type is dragged, guides across
    // the image replace the end ticks.
    if (ToolGuidesWanted(Buff, Index, *T, G, {A.X - m, A.Y - m, B.X + m, B.Y + m})) {
        const int32_t L = ToolLineGuideLength(Buff, Index, Zoom);
        ToolLineSegmentTurned(Bp, {A.X, A.Y - L}, {A.X, A.Y + L}, G);
        ToolLineSegmentTurned(Bp, {B.X, B.Y - L}, {B.X, B.Y + L}, G);
        ToolLineSegmentTurned(Bp, {A.X - L, A.Y}, A, G);
        ToolLineSegmentTurned(Bp, B, {B.X + L, B.Y}, G);
    } else {
        ToolLineSegmentTurned(Bp, {A.X, A.Y - m}, {A.X, A.Y + m}, G);
        ToolLineSegmentTurned(Bp, {B.X, B.Y - m}, {B.X, B.Y + m}, G);
    }
    BufPxlLineTo(Bp, S0, S1);

    const int32_t r = std::max(m / 2, 2);
    if (ToolLineMarksShown(Buff)) {
        if (S.NumLnToolCurs >= 1) {
            const TPoint C = ToolToWindow(Zoom, ToolLineMark(R0, R1, T->Params[1]));
            BufPxlCircle(Bp, C.X, C.Y, r, BufPxlTranslucentFill);
        }
        if (ToolLineSecondMarkShown(Buff) && S.NumLnToolCurs >= 2) {
            const TPoint C = ToolToWindow(Zoom, ToolLineMark(R0, R1, T->Params[2]));
            BufPxlCircle(Bp, C.X, C.Y, r, BufPxlTranslucentFill);
        }
    }
    // Drawn last, so that the active colour lies over the line and its marks.
    if (ToolOutlineWanted(Buff, Index, *T, ForPrint))
        ToolLineOutline(Buff, Index, Tool, Canvas, Zoom);
}

void ToolLineSetCursor(PImgBuffer Buff, tImgToolState &S)
{
    const PToolImg T = ImgToolGet(Buff, S.hMouseImg, S.MouseToolInd);
    if (!T)
        return;
    const int32_t Pos = S.MouseToolPos;
    if (T->Select || Pos == hpLineBody || S.KeyShiftState == ssShift)
        ToolSetCursor(Buff, S.hMouseImg, 4);
    else if (Pos == hpLineStart || Pos == hpLineEnd)
        ToolSetCursor(Buff, S.hMouseImg, 105);
    else if (Pos == hpLineMark1 || Pos == hpLineMark2)
        ToolSetCursor(Buff, S.hMouseImg, 100);
}

int32_t ToolLineKeyMoveEnds(PImgBuffer Buff, int32_t Index, TToolImg &T, int32_t DX, int32_t DY, bool Shift,
                            bool SizeEnabled)
{
    const TRect R = ToolImageRect(Buff, Index);
    const bool Bound = Buff->bIsToolsBound;
    const auto Fits = [&](const TPoint &P) { return !Bound || ToolPointIn(R, P); };
    const auto D = [](const TPoint &P) { return TDoublePoint{double(P.X), double(P.Y)}; };
    TPoint P0 = ToolRoundPoint(T.DblCoord[0]), P1 = ToolRoundPoint(T.DblCoord[1]);
    const bool Locked = ImgGetCenterLock(Buff, Index) != 0;
    if (Shift || T.Hitplace == hpLineBody) {
        if (Locked) {
            // Only the end is stepped and then brought back to the stored length: with the centre
            // at (0, 0), the end at (50, 0) and L = 50, a step of (0, 1) gives (50, 1) after
            // rounding.
            const TPoint Q{P1.X + DX, P1.Y + DY};
            const double L = T.Params[3], F = PointDistance(P0, Q);
            if (F > 0)
                P1 = {ToolRoundInt(P0.X + (Q.X - P0.X) * L / F), ToolRoundInt(P0.Y + (Q.Y - P0.Y) * L / F)};
        } else {
            P0 = {P0.X + DX, P0.Y + DY};
            P1 = {P1.X + DX, P1.Y + DY};
        }
        // Tested before the record is written, so a refused step leaves the tool as it was. If one
        // end would be out, neither moves.
        if (!Fits(P0) || !Fits(P1))
            return -1;
        T.DblCoord[0] = D(P0);
        T.DblCoord[1] = D(P1);
        return 1;
    }
    if (!SizeEnabled || (T.Hitplace != hpLineStart && T.Hitplace != hpLineEnd))
        return 0;
    // Reports the step as done without a change: the locked centre uses up the key but stays.
    if (T.Hitplace == hpLineStart && Locked)
        return 1;
    const bool Resize = T.bCanResizeLength != 0 || T.bCanResizeWidth != 0;
    const bool Rotate = T.bCanRotate != 0;
    const bool Start = T.Hitplace == hpLineStart;
    const TPoint End = Start ? P0 : P1, Other = Start ? P1 : P0;
    const TDoublePoint Q = D({End.X + DX, End.Y + DY});
    TDoublePoint E = D(End);
    // With neither right E stays the old end, unlike the mouse drag, which then moves the whole
    // line.
    if (Rotate && !Resize)
        E = ToolLineTurnEnd(E, D(Other), Q);
    else if (Resize && !Rotate)
        E = ToolLineSlideEnd(E, D(Other), DoublePointDistance(D(Other), Q));
    else if (Resize && Rotate)
        E = Q;
    const TPoint N = ToolRoundPoint(E);
    if (!Fits(N))
        return -1;
    T.DblCoord[Start ? 0 : 1] = D(N);
    return 1;
}

bool ToolLineKeyDown(PImgBuffer Buff, int32_t Index, int32_t Tool, uint16_t Key, bool, bool Shift, bool)
{
    const PToolImg T = LineToolOf(Buff, Index, Tool, ttLine);
    if (!T)
        return false;
    int32_t DX = 0, DY = 0;
    ToolArrowStep(Key, DX, DY);
    if (ToolLimitSelMove(Buff, Index, Tool, DX, DY))
        return true;
    // A key that is no arrow leaves both steps at 0 and is reported as not handled.
    if (DX == 0 && DY == 0)
        return false;
    const bool SizeEnabled = ImgIsSizeLineEnable(Buff, Index);
    const int32_t Ends = ToolLineKeyMoveEnds(Buff, Index, *T, DX, DY, Shift, SizeEnabled);
    if (Ends < 0)
        return false;
    // With sizing on, 0 means that neither the body nor an end was held, so a mark may be meant.
    // The step counts along the line, whichever way it runs: a mark at 20 with DY = 1 goes to 21,
    // and DX is used only when DY is 0.
    if (Ends == 0 && SizeEnabled) {
        if (T->Hitplace == hpLineMark1)
            T->Params[1] += DY != 0 ? DY : DX;
        else if (T->Hitplace == hpLineMark2)
            T->Params[2] += DY != 0 ? DY : DX;
    }
    T->DblCoord[2] = T->DblCoord[1];
    ToolLineClampMarks(*T);
    return true;
}
