// The line stripe's hit test, mouse and key editing, cursor and drawing: a
// line (points 0 and 1, marks in Params[1] and Params[2], the length of the
// press in Params[3]) with a half-width in Params[0] and NumSegments equal
// parts.
#include "toolkinds/ToolLnStripe_L.h"

#include "imagebuffer/BufPxl_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "render/Palette_L.h"
#include "services/EventProc_L.h"
#include "services/Service_L_Ctrl.h"
#include "toolkinds/ImgToolMode_L.h"
#include "toolkinds/ToolKindShared_L.h"
#include "toolkinds/ToolLine_L.h"
#include "tools/ImgTool_L.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Gives null for a missing tool, one of another kind or one with fewer than three points, so
// callers that test the result may index DblCoord[0] to DblCoord[2] freely. It is also called
// again after steps that can remove the tool.
PToolImg LnStripeOf(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    return T && T->TypeTool == ttLineStripe && T->DblCoord.size() >= 3 ? T : nullptr;
}

// The hit test and the drawing both ask this, so the first mark can be grabbed under the same
// condition as it is drawn.
bool LnStripeMarksShown(PImgBuffer Buff) { return ToolLineMarksShown(Buff) || ImgSpcPreviewActive(); }

// The corners of the band around the rounded ends: c1 P0's and c2 P1's side
// at -w, c3 P1's and c4 P0's at +w.
std::array<TPoint, 4> LnStripeCorners(const TPoint &P0, const TPoint &P1, int32_t W)
{
    std::array<TPoint, 4> C;
    // The corners run round the band: 0 to 1 is one long side, 1 to 2 the cap at the end, 2 to 3
    // the other long side and 3 to 0 the cap at the start. The hit test, the outline and the
    // guides index them by this order.
    GeoStripeCorners(P0.X, P0.Y, P1.X, P1.Y, W, C[0], C[1], C[2], C[3]);
    return C;
}

// What an edit may have to put back. The length in Params[3] and the line coefficients are not
// part of it; the coefficients can be derived again from the points.
struct TLnStripeKept {
    std::array<double, 3> Params;
    std::array<TDoublePoint, 3> Points;
};

TLnStripeKept LnStripeKeep(const TToolImg &T) { return {{T.Params[0], T.Params[1], T.Params[2]}, {T.DblCoord[0], T.DblCoord[1], T.DblCoord[2]}}; }

// In tools-bound mode an edit that takes the band out of the image is
// undone whole; true when it was.
bool LnStripeRestoreOutside(PImgBuffer Buff, int32_t Index, int32_t Tool, const TLnStripeKept &K, bool KeepMark2)
{
    if (!Buff->bIsToolsBound)
        return false;
    TRect Box;
    // The test uses the bounding box of the whole tool, so a wide band can fail it although both
    // ends of the axis lie in the image.
    if (!ImgToolGetBoundRect(Buff, Index, Tool, Box) || RectInRect(Box, ToolImageRect(Buff, Index)))
        return false;
    const PToolImg T = LnStripeOf(Buff, Index, Tool);
    T->Params[0] = K.Params[0];
    T->Params[1] = K.Params[1];
    // The key handler asks for the second mark to stay as edited, while the mouse edit has both
    // marks restored.
    if (!KeepMark2)
        T->Params[2] = K.Params[2];
    for (size_t i = 0; i < 3; ++i)
        T->DblCoord[i] = K.Points[i];
    return true;
}

// The coefficients are derived from the two ends and go stale as soon as either one moves, so this
// belongs after a change to DblCoord[0] or DblCoord[1].
void LnStripeCoeffs(TToolImg &T)
{
    GeoLineCoeffs(T.DblCoord[0].X, T.DblCoord[0].Y, T.DblCoord[1].X, T.DblCoord[1].Y, T.LineCoeffA[0],
                  T.LineCoeffB[0]);
}

} // namespace

// Candidates are tried from the smallest to the largest, and the first hit wins: marks, ends, long
// sides, axis, then the band as a whole. With Ctrl down the ends and long sides are skipped, so
// the axis and the band test get those places. HitPlace is written only when the result is true.
bool ToolLnStripeHitTest(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t X, int32_t Y, TCanvas *,
                         int32_t &HitPlace)
{
    const PToolImg T = LnStripeOf(Buff, Index, Tool);
    if (!T)
        return false;
    const tImgToolState &S = *ImgToolStateGet();
    const int32_t t = ToolPickDistance;
    const bool Ctrl = SvcIsCtrlDown();
    const bool Locked = ImgGetCenterLock(Buff, Index) != 0;
    const TPoint P0 = ToolRoundPoint(T->DblCoord[0]), P1 = ToolRoundPoint(T->DblCoord[1]);
    const TPoint M{X, Y};
    int32_t Hit = 0;
    // Marks come first but with half the pick distance, so an end under a mark can still be
    // grabbed from a little further off. Dividing by 2.0 keeps the fraction: a distance of 5 gives
    // 2.5, not 2.
    if (LnStripeMarksShown(Buff) && S.NumLnToolCurs >= 1) {
        if (PointDistance(M, ToolLineMark(P0, P1, T->Params[1])) <= t / 2.0)
            Hit = hpLnStripeMark1;
        else if (S.NumLnToolCurs >= 2 && PointDistance(M, ToolLineMark(P0, P1, T->Params[2])) <= t / 2.0)
            Hit = hpLnStripeMark2;
    }
    if (Hit == 0 && !Ctrl) {
        TPoint Q = P1;
        // The grab zone of the end is centred one pick distance back from P1 towards the start.
        // With a distance of 5 it covers the last 10 pixels of the axis, and a press beyond P1 is
        // left to the later tests. The end is tested before the start, so it wins on a very short
        // stripe.
        GeoPointAlong(P1, P0, t, Q);
        if (PointDistance(M, Q) <= t)
            Hit = hpLnStripeEnd;
        else if (PointDistance(M, P0) <= t)
            Hit = Locked ? -1 : hpLnStripeStart;
    }
    const std::array<TPoint, 4> C = LnStripeCorners(P0, P1, ToolRoundInt(T->Params[0]));
    int32_t Code = 0;
    if (Hit == 0 && !Ctrl) {
        GeoSegmentHitTest(X, Y, t, C[0], C[1], Code);
        if (Code != 0)
            Hit = hpLnStripeSide1;
        else {
            GeoSegmentHitTest(X, Y, t, C[2], C[3], Code);
            if (Code != 0)
                Hit = hpLnStripeSide2;
        }
    }
    if (Hit == 0) {
        GeoSegmentHitTest(X, Y, t, P0, P1, Code);
        // Only a hit along the segment counts as the body here; any other code falls through to
        // the band test below.
        if (Code == shtAlong)
            Hit = hpLnStripeBody;
    }
    if (Hit == 0) {
        GeoQuadHitTest(X, Y, t, C[0], C[1], C[2], C[3], Code);
        // Apart from htInside, the code of the quad test is used as the hit place itself, so the
        // numbers of TLnStripeHitPlace must stay in step with those codes. On a centre-locked
        // image htTop becomes the locked start.
        Hit = Code == htInside ? hpLnStripeBody : (Code == htTop && Locked) ? -1 : Code;
    }
    if (Hit == 0)
        return false;
    // -1 stands for the hit place 0 of a locked start while searching.
    Hit = std::max(Hit, 0);
    // With sizing disabled each handle acts as the body, so the stripe can still be moved. Only
    // the locked start keeps its own place.
    if (Hit != hpLnStripeLockedStart && !ImgIsSizeLnStripeEnable(Buff, Index))
        Hit = hpLnStripeBody;
    HitPlace = Hit;
    return true;
}

// Handles one mouse event for the held stripe. The event changes the ends, marks or half-width
// first; then a common tail clamps the marks, renews the coefficients, undoes an edit that left
// the image and remembers the half-width. It returns 0 when the tool is no line stripe, tmeRedraw
// when nothing is held, tmeReleased when the tool is gone afterwards and tmeAll otherwise.
uint32_t ToolLnStripeMouseEdit(PImgBuffer Buff, tImgToolState &S, int32_t ToolMode, bool &KeepCursorInside)
{
    const int32_t Img = S.hMouseImg;
    const int32_t Tool = S.MouseToolInd;
    PToolImg T = LnStripeOf(Buff, Img, Tool);
    if (!T)
        return 0;
    if (!S.MouseCaptureMode && ToolMode != tmCreating)
        return tmeRedraw;
    // Taken before anything is changed, since the tail restores from it.
    const TLnStripeKept Kept = LnStripeKeep(*T);
    const TRect R = ToolImageRect(Buff, Img);
    const bool Bound = Buff->bIsToolsBound;
    const bool Locked = ImgGetCenterLock(Buff, Img) != 0;
    // P0 and P1 are working copies that reach the tool only when they are stored; P0c and P1c keep
    // the ends as they were on entry and serve as fixed anchors for the cap drags.
    TDoublePoint P0 = T->DblCoord[0], P1 = T->DblCoord[1];
    const TDoublePoint P0c = P0, P1c = P1;
    // Place 0 has no case in the switch below and lies outside the Shift range, so a drag there
    // leaves the start where it is.
    if (Locked && S.MouseToolPos == hpLnStripeStart)
        S.MouseToolPos = hpLnStripeLockedStart;
    const TPoint M = ToolMouseImgPoint(Buff, S);
    const TDoublePoint MD{double(M.X), double(M.Y)};
    int32_t DX = 0, DY = 0;
    ToolMouseStep(Buff, S, DX, DY);
    const auto Clamp = [&](TDoublePoint &P) {
        if (Bound)
            DoublePointClamp(P, R);
    };
    // Writes both ends together with what hangs on them. The old points matter to the key handler,
    // which slides a cap along their direction.
    const auto Store = [&] {
        T->DblCoord[0] = P0;
        T->DblCoord[1] = P1;
        ImgToolSetOldPoints(Buff, Img, Tool, ToolRoundPoint(P0), ToolRoundPoint(P1));
        LnStripeCoeffs(*T);
    };
    // While a new stripe is drawn its marks sit at the thirds.
    const auto Creation = [&] {
        P1 = MD;
        Clamp(P1);
        // The subtype is applied after clamping, so the axis stays exactly horizontal or vertical.
        // From P0 at 10, 20 with the mouse at 100, 50, type 1 gives P1 at 100, 20, a length of 90
        // and marks at 30 and 60.
        if (S.LineStripeType == 1)
            P1.Y = P0.Y;
        else if (S.LineStripeType == 2)
            P1.X = P0.X;
        Store();
        const double Len = DoublePointDistance(P0, P1);
        T->Params[1] = Len / 3;
        T->Params[2] = 2 * Len / 3;
        T->Params[3] = Len;
    };
    switch (S.MouseEvent) {
    case mePress:
        if (ToolMode == tmCreating) {
            Creation();
            ToolCreateEnd(Buff, Img, Tool, ttLineStripe, 0, KeepCursorInside);
        }
        // The length at the press is what a drag on a centre-locked image holds on to while it
        // turns the stripe.
        T->Params[3] = DoublePointDistance(T->DblCoord[0], T->DblCoord[1]);
        break;
    case meMove:
        if (ToolMode == tmCreating) {
            Creation();
            ToolLineBoundCorrect(Buff, Img, *T);
        } else if (S.MouseCaptureMode && T->Enable != 0) {
            int32_t Pos = S.MouseToolPos;
            // Ctrl changes only Pos, turning an end drag into a slide along the axis. Held keeps
            // the plain place for the test of a whole move below.
            if (SvcIsCtrlDown() && (Pos == hpLnStripeStart || Pos == hpLnStripeEnd))
                Pos += hpCtrl;
            const int32_t Held = S.MouseToolPos;
            // The shift state is compared for equality, so Shift with the left button moves the
            // whole stripe from any handle, but a further modifier turns that off.
            const bool Whole = Held == hpLnStripeBody || (S.KeyShiftState == (ssShift | ssLeft) &&
                                                          Held >= hpLnStripeStart && Held <= hpLnStripeStartCap);
            if (ToolLimitSelMove(Buff, Img, Tool, DX, DY)) {
                // The selection moved together.
            } else if (Whole) {
                if (T->bCanMove) {
                    if (Locked) {
                        // On a centre-locked image the start stays and the end turns towards the
                        // mouse at the length of the press. With P0 at 100, 100, a length of 50
                        // and the mouse at 160, 180, the distance is 100 and P1 lands on 130, 140.
                        // Using the stored length keeps the rounding of P1 from adding up over
                        // many moves. A mouse exactly on P0 gives no direction and would divide by
                        // zero, so P1 is left alone.
                        const double L = T->Params[3], Sd = DoublePointDistance(P0, MD);
                        if (Sd > 0)
                            P1 = {double(ToolRoundInt(P0.X + (MD.X - P0.X) * L / Sd)),
                                  double(ToolRoundInt(P0.Y + (MD.Y - P0.Y) * L / Sd))};
                    } else {
                        // The step is limited before it is added, and both ends get the same step,
                        // so length and angle survive at the border.
                        ToolLimitMoveBound(Buff, Img, Tool, DX, DY);
                        P0 = {P0.X + DX, P0.Y + DY};
                        P1 = {P1.X + DX, P1.Y + DY};
                    }
                    T->DblCoord[0] = P0;
                    T->DblCoord[1] = P1;
                    ImgToolSetOldPoints(Buff, Img, Tool, ToolRoundPoint(P0), ToolRoundPoint(P1));
                }
            } else if (ImgIsSizeLnStripeEnable(Buff, Img)) {
                const bool Length = T->bCanResizeLength != 0;
                const bool Resize = Length || T->bCanResizeWidth != 0;
                const bool Rotate = T->bCanRotate != 0;
                // What an end may do depends on the permissions: rotation alone turns it about the
                // other end, length alone slides it along the axis, and rotation together with
                // either resize lets it follow the mouse step freely. If none of these applies,
                // the end stays where it is.
                const auto EndDrag = [&](TDoublePoint &End, const TDoublePoint &Other) {
                    if (Rotate && !Resize)
                        End = ToolLineTurnEnd(End, Other, MD);
                    else if (Resize && !Rotate && Length)
                        End = ToolLineSlideEnd(End, Other, DoublePointDistance(Other, MD));
                    else if (Resize && Rotate)
                        End = {End.X + DX, End.Y + DY};
                    Clamp(End);
                    Store();
                };
                // Lengths follow the mouse along the axis as it is now.
                const auto Slide = [&](TDoublePoint &End, const TDoublePoint &From) {
                    if (!Length)
                        return;
                    // The distance of the mouse from the fixed end becomes the new length,
                    // whatever its direction: with the fixed end at 0, 0, the other at 100, 0 and
                    // the mouse at 30, 40, the length is 50. Unlike Store this leaves the old
                    // points alone.
                    End = ToolLineSlideEnd(End, From, DoublePointDistance(From, MD));
                    Clamp(End);
                    T->DblCoord[0] = P0;
                    T->DblCoord[1] = P1;
                };
                switch (Pos) {
                case hpLnStripeStart:
                    EndDrag(P0, P1);
                    break;
                case hpLnStripeEnd:
                    EndDrag(P1, P0);
                    break;
                case hpLnStripeSide2:
                case hpLnStripeSide1:
                    if (T->bCanResizeWidth)
                        T->Params[0] = GeoPointLineDistance(ToolRoundPoint(P0), ToolRoundPoint(P1), M);
                    break;
                case hpLnStripeMark1:
                case hpLnStripeMark2:
                    T->DblCoord[2] = P1;
                    // The mark is stored as it comes; the tail calls ToolLineClampMarks for it.
                    T->Params[Pos == hpLnStripeMark1 ? 1 : 2] = ToolLineMarkAt(P0, P1, M);
                    break;
                case hpLnStripeEndCap:
                case hpLnStripeEndCtrl:
                    P0 = P0c;
                    Slide(P1, P0c);
                    break;
                case hpLnStripeStartCap:
                case hpLnStripeStartCtrl:
                    P1 = P1c;
                    Slide(P0, P1c);
                    break;
                default:
                    break;
                }
            }
            ToolLineBoundCorrect(Buff, Img, *T);
        }
        break;
    case meRelease:
        // The flag tells whether the stripe has any real extent: ends that differ by at most 1 in
        // both directions, such as 5, 5 and 6, 6, count as none.
        ToolReleaseEdit(Buff, S, Img, Tool, ToolMode, std::abs(P1.X - P0.X) > 1 || std::abs(P1.Y - P0.Y) > 1,
                        tceKeepInside | tceRedraw | tceSnapshotCreating, KeepCursorInside);
        break;
    default:
        break;
    }
    // Ending a creation or a release can leave no such tool at this index, so it is fetched afresh
    // before the tail writes through it.
    if (!(T = LnStripeOf(Buff, Img, Tool)))
        return tmeReleased;
    ToolLineClampMarks(*T);
    LnStripeCoeffs(*T);
    // The restore brings back the old ends but not their coefficients, which is why they are
    // computed a second time.
    if (LnStripeRestoreOutside(Buff, Img, Tool, Kept, false))
        LnStripeCoeffs(*T);
    // Remembered only after a possible undo, so a new stripe never inherits a half-width that was
    // just rejected.
    ImgToolStateGet()->LnStripeWidth = T->Params[0];
    return tmeAll;
}

namespace {

// The stripe in window pixels, ready for drawing. In the turned frame the axis lies along x, so
// caps, sides and guides are plain horizontal or vertical offsets; m is the handle size, w the
// half-width and G the angle needed to turn back.
struct TLnStripeFrame {
    TPoint S0, S1, A, B; // window ends, and turned onto +x
    std::array<TPoint, 4> C; // corners in the turned frame
    int32_t m = 0, w = 0;
    double G = 0;
};

TLnStripeFrame LnStripeFrameOf(const TToolImg &T, double Zoom)
{
    TLnStripeFrame F;
    const TPoint R0 = ToolRoundPoint(T.DblCoord[0]), R1 = ToolRoundPoint(T.DblCoord[1]);
    F.S0 = ToolToWindow(Zoom, R0);
    F.S1 = ToolToWindow(Zoom, R1);
    F.m = ToolLineHandle(Zoom);
    // The half-width is rounded in image pixels before zooming, like the ends, so the band keeps
    // to whole image pixels at any zoom: 2.6 at zoom 2 gives 6, not 5.
    F.w = ToolRoundInt(ToolRoundInt(T.Params[0]) * Zoom);
    F.G = GeoVectorAngle(R1.X - R0.X, R1.Y - R0.Y);
    F.A = F.S0;
    F.B = F.S1;
    PointPairRotate(F.A, F.B, F.G);
    F.C = LnStripeCorners(F.A, F.B, F.w);
    return F;
}

// Undoes the turn of LnStripeFrameOf for one point, so it must be given the same angle G.
TPoint LnStripeTurnBack(TPoint P, double G)
{
    PointRotate(P, -G);
    return P;
}

void LnStripeSide(tBufPxl &Bp, const TLnStripeFrame &F, int32_t I, int32_t J)
{
    BufPxlLineTo(Bp, LnStripeTurnBack(F.C[size_t(I)], F.G), LnStripeTurnBack(F.C[size_t(J)], F.G));
}

// The axis, each of its N parts in the colour of the stripe's segment
// palette, first entry to last; false (nothing drawn) without such a
// palette or with parts under a pixel long.
bool LnStripeAxisInPalette(tBufPxl &Bp, TCanvas &Canvas, const TToolImg &T, const TLnStripeFrame &F)
{
    const int32_t N = T.NumSegments;
    const double Len = PointDistance(F.S0, F.S1);
    // The lower limit of 2 also keeps N - 1 from being zero in the palette index below.
    if (!T.bUseSegmentsPalette || N < 2 || N > Len)
        return false;
    // The palette list is built on first need and has to exist before a table is looked up.
    if (!PalListBuilt)
        PalListBuild();
    tArrPal Pal{};
    if (!PalListGetTable(T.nSegmentsPalette, Pal))
        return false;
    // Pen colour and burn value are changed for each part and put back after the loop, so that the
    // ticks and marks drawn later keep the colour of the stripe.
    const TColor Pen = Canvas.Pen.Color;
    const TRGBF32 Burned = Bp.WriteClr;
    TPoint From = F.S0;
    for (int32_t i = 0; i < N; ++i) {
        TPoint To = F.S1;
        // The last part ends exactly on S1, because truncated distances could stop short of it. A
        // length of 100 in 3 parts is cut at 33 and 66, and the third runs on to the end.
        if (i + 1 < N)
            GeoPointAlong(F.S0, F.S1, int32_t(Len / N * (i + 1)), To);
        // Spreads the parts over entries 0 to 255 with both limits included: 4 parts take 0, 85,
        // 170 and 255.
        const tColorEntry &E = Pal[size_t(i * 255 / (N - 1))];
        // TColor holds red in its lowest byte, then green, then blue.
        Canvas.Pen.Color = TColor(E.R) | TColor(E.G) << 8 | TColor(E.B) << 16;
        // When drawing is burned into the pixels the colour must also be converted to a pixel
        // value, since the pen alone would not change what is written.
        if (Bp.BurnPxl)
            BufPxlColorToValue(Bp.WriteClr, Bp, Canvas.Pen.Color);
        BufPxlLineTo(Bp, From, To);
        From = To;
    }
    Canvas.Pen.Color = Pen;
    Bp.WriteClr = Burned;
    return true;
}

} // namespace

// Draws only the handle named by Hitplace, in the active colour, over the stripe that
// ToolLnStripeDraw has already drawn.
void ToolLnStripeOutline(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &Canvas, double Zoom)
{
    const PToolImg T = LnStripeOf(Buff, Index, Tool);
    if (!T)
        return;
    const TToolPenScope Pen(Canvas, ToolActiveColor);
    const TLnStripeFrame F = LnStripeFrameOf(*T, Zoom);
    const tImgToolState &S = *ImgToolStateGet();
    // The same radius as in ToolLnStripeDraw, so the highlighted circle covers the mark exactly;
    // the minimum of 2 keeps it visible with a small handle size.
    const int32_t r = std::max(F.m / 2, 2);
    const TPoint R0 = ToolRoundPoint(T->DblCoord[0]), R1 = ToolRoundPoint(T->DblCoord[1]);
    tBufPxl &Bp = T->BufPxl;
    switch (T->Hitplace) {
    case hpLnStripeStart:
        // An end is shown as a T: a bar of one handle size to either side of the axis and a stub
        // pointing into the stripe. The far end mirrors it.
        ToolLineSegmentTurned(Bp, {F.A.X, F.A.Y - F.m}, {F.A.X, F.A.Y + F.m}, F.G);
        ToolLineSegmentTurned(Bp, F.A, {F.A.X + F.m, F.A.Y}, F.G);
        break;
    case hpLnStripeEnd:
        ToolLineSegmentTurned(Bp, {F.B.X, F.B.Y - F.m}, {F.B.X, F.B.Y + F.m}, F.G);
        ToolLineSegmentTurned(Bp, {F.B.X - F.m, F.B.Y}, F.B, F.G);
        break;
    case hpLnStripeSide2:
    case hpLnStripeSide1:
        // Both long sides light up whichever one is held, because dragging either changes the
        // width on both.
        LnStripeSide(Bp, F, 0, 1);
        LnStripeSide(Bp, F, 2, 3);
        break;
    case hpLnStripeStartCap:
        LnStripeSide(Bp, F, 3, 0);
        break;
    case hpLnStripeEndCap:
        LnStripeSide(Bp, F, 1, 2);
        break;
    case hpLnStripeMark1:
        if (S.NumLnToolCurs >= 1) {
            const TPoint C = ToolToWindow(Zoom, ToolLineMark(R0, R1, T->Params[1]));
            BufPxlCircle(Bp, C.X, C.Y, r, BufPxlTranslucentFill);
        }
        break;
    case hpLnStripeMark2:
        if (ToolLineSecondMarkShown(Buff) && S.NumLnToolCurs >= 2) {
            const TPoint C = ToolToWindow(Zoom, ToolLineMark(R0, R1, T->Params[2]));
            BufPxlCircle(Bp, C.X, C.Y, r, BufPxlTranslucentFill);
        }
        break;
    case hpLnStripeBody:
        BufPxlLineTo(Bp, F.S0, F.S1);
        break;
    default:
        break;
    }
}

void ToolLnStripeDraw(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &Canvas, double Zoom, bool ForPrint)
{
    PToolImg T = LnStripeOf(Buff, Index, Tool);
    if (!T)
        return;
    const tImgToolState &S = *ImgToolStateGet();
    // The reset can leave the pointer stale, so the tool is looked up again before it is used.
    if (ToolResetWhenEndsOutside(Buff, Index, *T) && !(T = LnStripeOf(Buff, Index, Tool)))
        return;
    const TLnStripeFrame F = LnStripeFrameOf(*T, Zoom);
    Canvas.Brush.Color = Canvas.Pen.Color;
    tBufPxl &Bp = T->BufPxl;

    const int32_t m = F.m;
    // The box passed on is in the turned frame, between opposite corners and widened by the handle
    // size. Guides replace the outline of the band: their lines run through the axis, both caps
    // and both long sides.
    if (ToolGuidesWanted(Buff, Index, *T, F.G, {F.C[0].X - m, F.C[0].Y - m, F.C[2].X + m, F.C[2].Y + m})) {
        const int32_t L = ToolLineGuideLength(Buff, Index, Zoom);
        const TPoint &A = F.A, &B = F.B, &C1 = F.C[0], &C4 = F.C[3];
        ToolLineSegmentTurned(Bp, {A.X - L, A.Y}, A, F.G);
        ToolLineSegmentTurned(Bp, B, {B.X + L, B.Y}, F.G);
        ToolLineSegmentTurned(Bp, {A.X, A.Y - L}, {A.X, A.Y + L}, F.G);
        ToolLineSegmentTurned(Bp, {B.X, B.Y - L}, {B.X, B.Y + L}, F.G);
        ToolLineSegmentTurned(Bp, {C1.X - L, C1.Y}, {C1.X + L, C1.Y}, F.G);
        ToolLineSegmentTurned(Bp, {C4.X - L, C4.Y}, {C4.X + L, C4.Y}, F.G);
    } else {
        BufPxlQuad(Bp, LnStripeTurnBack(F.C[0], F.G), LnStripeTurnBack(F.C[1], F.G), LnStripeTurnBack(F.C[2], F.G), LnStripeTurnBack(F.C[3], F.G));
    }
    // False means nothing was drawn, so the axis is drawn here in the plain pen.
    if (!LnStripeAxisInPalette(Bp, Canvas, *T, F))
        BufPxlLineTo(Bp, F.S0, F.S1);
    if (T->NumSegments > 1) {
        const double Len = PointDistance(F.S0, F.S1);
        // A count from a file may be absurd: with more parts than the axis
        // has pixels every pixel gets its tick once.
        const bool Dense = T->NumSegments > Len;
        // Ticks start at 1 and stop before Last, so neither cap gets one. A length of 100 with 4
        // parts gives ticks at 25, 50 and 75; a length of 50 with a million parts gives one per
        // pixel from 1 to 49, which bounds the loop by the length on screen.
        const int32_t Last = Dense ? int32_t(Len) : T->NumSegments;
        for (int32_t i = 1; i < Last; ++i) {
            TPoint Q, P, N;
            GeoPointAlong(F.S0, F.S1, Dense ? i : int32_t(Len / T->NumSegments * i), Q);
            // Each tick crosses the band from side to side, half a width either way from the axis.
            GeoPerpPoints(F.S0, F.S1, Q, F.w, P, N);
            BufPxlLineTo(Bp, P, N);
        }
    }
    const int32_t r = std::max(m / 2, 2);
    const TPoint R0 = ToolRoundPoint(T->DblCoord[0]), R1 = ToolRoundPoint(T->DblCoord[1]);
    if (LnStripeMarksShown(Buff)) {
        if (S.NumLnToolCurs >= 1) {
            const TPoint C = ToolToWindow(Zoom, ToolLineMark(R0, R1, T->Params[1]));
            BufPxlCircle(Bp, C.X, C.Y, r, BufPxlTranslucentFill);
        }
        if ((ToolLineSecondMarkShown(Buff) || ImgSpcPreviewActive()) && S.NumLnToolCurs >= 2) {
            const TPoint C = ToolToWindow(Zoom, ToolLineMark(R0, R1, T->Params[2]));
            BufPxlCircle(Bp, C.X, C.Y, r, BufPxlTranslucentFill);
        }
    }
    // Comes last so that the highlight lies on top of the band, ticks and marks.
    if (ToolOutlineWanted(Buff, Index, *T, ForPrint))
        ToolLnStripeOutline(Buff, Index, Tool, Canvas, Zoom);
}

void ToolLnStripeSetCursor(PImgBuffer Buff, tImgToolState &S)
{
    const PToolImg T = ImgToolGet(Buff, S.hMouseImg, S.MouseToolInd);
    if (!T)
        return;
    const int32_t Pos = S.MouseToolPos;
    // A selected stripe, its body, and Shift held alone all announce a move of the whole, which is
    // what the mouse edit makes of them; the ends get a cursor of their own among the remaining
    // handles.
    if (T->Select || Pos == hpLnStripeBody || S.KeyShiftState == ssShift)
        ToolSetCursor(Buff, S.hMouseImg, 4);
    else
        ToolSetCursor(Buff, S.hMouseImg, Pos == hpLnStripeStart || Pos == hpLnStripeEnd ? 105 : 100);
}

// True means that the key was used and its effect kept. An arrow first goes to a moving selection,
// then to the ends or the whole stripe, and only then to the handle in Hitplace.
bool ToolLnStripeKeyDown(PImgBuffer Buff, int32_t Index, int32_t Tool, uint16_t Key, bool, bool Shift, bool)
{
    const PToolImg T = LnStripeOf(Buff, Index, Tool);
    if (!T)
        return false;
    const TLnStripeKept Kept = LnStripeKeep(*T);
    int32_t DX = 0, DY = 0;
    ToolArrowStep(Key, DX, DY);
    if (ToolLimitSelMove(Buff, Index, Tool, DX, DY))
        return true;
    if (DX == 0 && DY == 0)
        return false;
    const bool SizeEnabled = ImgIsSizeLnStripeEnable(Buff, Index);
    // A negative result refuses the key, 0 leaves the step to the handle in Hitplace, and a
    // positive one means the ends have been dealt with.
    const int32_t Ends = ToolLineKeyMoveEnds(Buff, Index, *T, DX, DY, Shift, SizeEnabled);
    if (Ends < 0)
        return false;
    // Width and marks need a single signed number, so the vertical step is taken if there is one
    // and the horizontal step otherwise.
    const int32_t Step = DY != 0 ? DY : DX;
    const bool Resize = T->bCanResizeLength != 0 || T->bCanResizeWidth != 0;
    if (Ends == 0 && SizeEnabled) {
        const TRect R = ToolImageRect(Buff, Index);
        const TPoint O1 = ToolRoundPoint(T->OldPoint1), O2 = ToolRoundPoint(T->OldPoint2);
        // A cap slides its end along the direction of the old points.
        const auto Cap = [&](int32_t K, const TPoint &From, const TPoint &To) {
            const TPoint End = ToolRoundPoint(T->DblCoord[size_t(K)]);
            const TPoint Q{End.X + DX, End.Y + DY};
            TPoint N;
            // The end is shifted by the step, and its new distance from the fixed end is laid off
            // along the old direction. From 0, 0 towards 100, 0 a step right makes the distance
            // 101 and gives 101, 0, so the axis does not turn.
            GeoPointAlongF(From, To, PointDistance(From, Q), N);
            // Refused before anything is written, so the end stays as it was.
            if (Buff->bIsToolsBound && !ToolPointIn(R, N))
                return false;
            T->DblCoord[size_t(K)] = {double(N.X), double(N.Y)};
            return true;
        };
        switch (T->Hitplace) {
        case hpLnStripeSide2:
        case hpLnStripeSide1:
            // A width never goes below 0: the next stripe would inherit it.
            if (Resize)
                T->Params[0] = std::max(0.0, T->Params[0] + Step);
            break;
        case hpLnStripeMark1:
            // The marks may overshoot here, as ToolLineClampMarks follows below.
            T->Params[1] += Step;
            break;
        case hpLnStripeMark2:
            T->Params[2] += Step;
            break;
        case hpLnStripeEndCap:
            if (Resize && !Cap(1, O1, O2))
                return false;
            break;
        case hpLnStripeStartCap:
            // The start cap is anchored at the other end, hence the swapped points.
            if (Resize && !Cap(0, O2, O1))
                return false;
            break;
        default:
            break;
        }
    }
    // The third point follows the end, as it does in a mark drag with the mouse.
    T->DblCoord[2] = T->DblCoord[1];
    ToolLineClampMarks(*T);
    LnStripeCoeffs(*T);
    return !LnStripeRestoreOutside(Buff, Index, Tool, Kept, true);
}
