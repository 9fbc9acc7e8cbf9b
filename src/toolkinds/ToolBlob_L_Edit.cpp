// The Blob's hit test, mouse editing, drawing and cursor: two equal circles
// or ellipses (SubType 1) about the centres C0 (point 0) and C1 (point 1),
// which lie mirrored about the image centre; Params[0] the radius or the
// first semi-axis, Params[1] the second, RotAngle the turn of both ellipses.
#include "toolkinds/ToolBlob_L.h"

#include "core/Events_H.h"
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

#include <array>
#include <cmath>
#include <numbers>

namespace {

// A second semi-axis below this counts as not set, which in BlobFixAxis covers zero and negative
// values.
constexpr double BlobTiny = 1.5e-45;

// A blob with both centres; a record from a file may have fewer.
PToolImg BlobOf(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    // The size check is what lets the callers index points 0 and 1 without testing again, so a
    // null result has to end their work.
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    return T && T->TypeTool == ttBlob && T->DblCoord.size() >= 2 ? T : nullptr;
}

// Writes the repair into the tool itself, so it lasts beyond the call. The negated comparison also
// catches a NaN, which a plain "less than" would let through. With Params 40 and 0 the ellipse
// becomes a circle of 40 and 40.
void BlobFixAxis(TToolImg &T)
{
    if (!(T.Params[1] >= BlobTiny))
        T.Params[1] = T.Params[0];
}

// The angle of (DX, DY) counted counter-clockwise on the screen.
double BlobAngle(double DX, double DY) { return GeoVectorAngle(DX, -DY); }

// The four axis ends (a, 0), (-a, 0), (0, b), (0, -b) turned by Rot and moved to C.
std::array<TPoint, 4> BlobAxisEnds(const TPoint &C, int32_t A, int32_t B, double Rot)
{
    // The order is a contract: entries 0 and 1 lie on the first axis, 2 and 3 on the second. The
    // hit test adds the index to hpBlobEnd0 or hpBlobEnd1, and the mouse editing takes it back out
    // as Axis.
    std::array<TPoint, 4> E{TPoint{A, 0}, TPoint{-A, 0}, TPoint{0, B}, TPoint{0, -B}};
    // The turn is about the origin and has to come before the shift to C; the other way round the
    // ends would swing about the image's corner.
    PolygonRotateAt(E, 3, 0, 0, Rot);
    for (TPoint &P : E)
        P = {C.X + P.X, C.Y + P.Y};
    return E;
}

std::array<TPoint, 4> BlobBox(const TPoint &C, int32_t A, int32_t B, double Rot)
{
    // The corners go round the box, neighbours joined by a side, as a quad needs them. For A 30
    // and B 10 they are (-30, 10), (-30, -10), (30, -10) and (30, 10) before the turn.
    std::array<TPoint, 4> E{TPoint{-A, B}, TPoint{-A, -B}, TPoint{A, -B}, TPoint{A, B}};
    PolygonRotateAt(E, 3, 0, 0, Rot);
    for (TPoint &P : E)
        P = {C.X + P.X, C.Y + P.Y};
    return E;
}

// Both mirror about the one image centre that creation and keeping inside
// use, so that the pair does not jump at a release.
TDoublePoint BlobMirror(PImgBuffer Buff, int32_t Index, const TDoublePoint &P)
{
    int32_t CX = 0, CY = 0;
    ImgGetCenter(Buff, Index, CX, CY);
    // Twice the centre minus the point is its reflection: about (100, 80) the point (70, 90) gives
    // (130, 70).
    return ToolRoundedPoint({2.0 * CX - P.X, 2.0 * CY - P.Y});
}

// Moves centre I by the step, clamped into the image, and the other to its mirror.
void BlobMoveCentre(PImgBuffer Buff, int32_t Img, int32_t Tool, int32_t I, int32_t DX, int32_t DY)
{
    const PToolImg T = BlobOf(Buff, Img, Tool);
    if (!T)
        return;
    // A step that would leave the image is cut at its edge first. The partner is then derived from
    // the cut position and not from the step, so the two centres stay mirrored.
    TDoublePoint P{T->DblCoord[size_t(I)].X + DX, T->DblCoord[size_t(I)].Y + DY};
    DoublePointClamp(P, ToolImageRect(Buff, Img));
    ImgToolSetDblPointRec(Buff, Img, Tool, I, P);
    ImgToolSetDblPointRec(Buff, Img, Tool, 1 - I, BlobMirror(Buff, Img, P));
}

} // namespace

// Axis ends are tried before the boxes of an ellipse, since an end also lies on its box. On a miss
// HitPlace becomes 0, but a tool that is no blob leaves it untouched.
bool ToolBlobHitTest(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t X, int32_t Y, TCanvas *, int32_t &HitPlace)
{
    const PToolImg T = BlobOf(Buff, Index, Tool);
    if (!T)
        return false;
    const int32_t Tol = ToolPickDistance;
    const TPoint P0 = ToolRoundPoint(T->DblCoord[0]), P1 = ToolRoundPoint(T->DblCoord[1]);
    const TPoint M{X, Y};
    int32_t Hit = 0;
    if (T->SubType == 1) {
        // Has to precede the reading of Params[1], or an unset second axis would give a flat
        // ellipse with two ends on its centre.
        BlobFixAxis(*T);
        const int32_t A = ToolRoundInt(T->Params[0]), B = ToolRoundInt(T->Params[1]);
        const auto Ends0 = BlobAxisEnds(P0, A, B, T->RotAngle), Ends1 = BlobAxisEnds(P1, A, B, T->RotAngle);
        for (int32_t k = 0; k < 4 && Hit == 0; ++k)
            if (PointDistance(M, Ends0[size_t(k)]) <= Tol)
                Hit = hpBlobEnd0 + k;
        // Runs even when ellipse 0 was hit, so where ends of both ellipses lie within the
        // tolerance, ellipse 1 wins.
        for (int32_t k = 0; k < 4; ++k)
            if (PointDistance(M, Ends1[size_t(k)]) <= Tol) {
                Hit = hpBlobEnd1 + k;
                break;
            }
        if (Hit == 0) {
            // The whole turned box counts as the body, including the corners that the ellipse
            // itself does not fill.
            const auto Box0 = BlobBox(P0, A, B, T->RotAngle), Box1 = BlobBox(P1, A, B, T->RotAngle);
            int32_t Code = 0;
            GeoQuadHitTest(X, Y, Tol, Box0[0], Box0[1], Box0[2], Box0[3], Code);
            if (Code != 0) {
                Hit = hpBlobBox0;
            } else {
                GeoQuadHitTest(X, Y, Tol, Box1[0], Box1[1], Box1[2], Box1[3], Code);
                if (Code != 0)
                    Hit = hpBlobBox1;
            }
        }
    } else {
        const double R = T->Params[0];
        const double D0 = PointDistance(M, P0), D1 = PointDistance(M, P1);
        // The radii are equal, so the nearer centre decides which circle is meant; at equal
        // distances it is circle 1.
        const bool First = D1 > D0;
        const double D = First ? D0 : D1;
        int32_t Code = 0;
        // The D > Tol condition keeps a small circle movable: near its centre the rim is within
        // reach too, yet the inside wins. With a tolerance of 5 and radius 20, distance 16 is the
        // rim, 10 the inside, 24 the rim again and 26 a miss. With radius 6, distance 4 is still
        // the inside.
        if (D < R)
            Code = Tol >= R - D && D > Tol ? hpBlobRim0 : hpBlobInside0;
        else if (Tol >= D - R)
            Code = hpBlobRim0;
        if (Code == hpBlobRim0 && SvcIsCtrlDown())
            Code = hpBlobInside0;
        // Code is worked out in the numbers of circle 0 and translated for circle 1: 1 becomes 7
        // and 2 becomes 6.
        if (Code != 0)
            Hit = First ? Code : Code == hpBlobRim0 ? hpBlobRim1 : hpBlobInside1;
    }
    HitPlace = Hit;
    return Hit > 0;
}

// Ellipses and circles take separate paths, because the same hit numbers mean different parts in
// each. Both write through the ImgToolSet calls and leave the repainting to the returned flags.
uint32_t ToolBlobMouseEdit(PImgBuffer Buff, tImgToolState &S, int32_t ToolMode, bool &KeepCursorInside)
{
    const int32_t Img = S.hMouseImg, Tool = S.MouseToolInd;
    PToolImg T = BlobOf(Buff, Img, Tool);
    if (!T || Tool < 0 || !S.MouseCaptureMode || T->Enable == 0)
        return 0;
    const TPoint M = ToolMouseImgPoint(Buff, S);
    const TDoublePoint MD{double(M.X), double(M.Y)};
    int32_t DX = 0, DY = 0;
    ToolMouseStep(Buff, S, DX, DY);
    // Copies, so the geometry below is measured from where the centres stood when the event came
    // in.
    const TDoublePoint P0 = T->DblCoord[0], P1 = T->DblCoord[1];

    if (T->SubType == 1) {
        double A = T->RotAngle;
        if (S.MouseEvent == meMove) {
            // A local copy: the modifier keys change the meaning of this one step, while
            // S.MouseToolPos keeps the grabbed part. Pressing or letting go of Ctrl or Alt during
            // a drag therefore takes effect at the next move.
            int32_t K = S.MouseToolPos;
            // Ctrl moves instead of reshaping, Alt reshapes without turning;
            // with both, Ctrl wins.
            if (SvcIsCtrlDown())
                K = K >= hpBlobEnd0 && K <= hpBlobEnd0Last   ? hpBlobBox0
                    : K >= hpBlobEnd1 && K <= hpBlobEnd1Last ? hpBlobBox1
                                                             : K;
            else if (SvcIsAltDown())
                K = K >= hpBlobEnd0 && K <= hpBlobEnd0Last   ? K - hpBlobEnd0 + hpBlobEnd0Alt
                    : K >= hpBlobEnd1 && K <= hpBlobEnd1Last ? K - hpBlobEnd1 + hpBlobEnd1Alt
                                                             : K;
            const bool Second =
                (K >= hpBlobEnd1 && K <= hpBlobEnd1Last) || (K >= hpBlobEnd1Alt && K <= hpBlobEnd1AltLast);
            const TDoublePoint C = Second ? P1 : P0;
            const double Dist = DoublePointDistance(MD, C);
            // Brings the three number ranges back to the index of BlobAxisEnds: 3 gives 2, 8 gives
            // 7 % 5 = 2, 23 gives 2 and 48 gives 2. The boxes get a value without meaning here,
            // but they are handled before Axis is used.
            const int32_t Axis = K <= hpBlobEnd1Last      ? (K - hpBlobEnd0) % (hpBlobEnd1 - hpBlobEnd0)
                                 : K <= hpBlobEnd0AltLast ? K - hpBlobEnd0Alt
                                                          : K - hpBlobEnd1Alt;
            if (K == hpBlobBox0) {
                BlobMoveCentre(Buff, Img, Tool, 0, DX, DY);
            } else if (K == hpBlobBox1) {
                BlobMoveCentre(Buff, Img, Tool, 1, DX, DY);
            } else if (((K >= hpBlobEnd0 && K <= hpBlobEnd0Last) || (K >= hpBlobEnd1 && K <= hpBlobEnd1Last) ||
                        (K >= hpBlobEnd0Alt && K <= hpBlobEnd0AltLast) ||
                        (K >= hpBlobEnd1Alt && K <= hpBlobEnd1AltLast)) &&
                       Dist >= 1) {
                // The distance from the centre to the mouse becomes the semi-axis. Both ellipses
                // share Params, so the other one changes along; the Dist >= 1 test above keeps an
                // axis from collapsing.
                ImgToolSetParam(Buff, Img, Tool, Axis < 2 ? 0 : 1, Dist);
                // The Alt numbers lie above hpBlobEnd1Last, so they skip the turn and keep the old
                // angle.
                if (K <= hpBlobEnd1Last) {
                    const double Out = BlobAngle(MD.X - C.X, MD.Y - C.Y);
                    const double In = BlobAngle(C.X - MD.X, C.Y - MD.Y);
                    const double Half = std::numbers::pi / 2;
                    // Lays the dragged axis through the mouse. Ends 1 and 3 lie opposite to 0 and
                    // 2 and so use the reversed direction, and the second axis stands at a right
                    // angle to the first, so a quarter turn comes off.
                    A = Axis == 0 ? Out : Axis == 1 ? In : Axis == 2 ? Out - Half : In - Half;
                }
            }
        }
        ImgToolSetRotAngle(Buff, Img, Tool, A);
        return tmeRedraw | tmeChanged;
    }

    if (S.MouseEvent == meMove) {
        // Up to 10 pixels from centre 0 the blob keeps its starting size, so a short click does
        // not shrink it to a dot.
        if (ToolMode == tmCreating && DoublePointDistance(MD, P0) > 10) {
            TDoublePoint Q = MD;
            if (Buff->bIsToolsBound)
                DoublePointClamp(Q, ToolImageRect(Buff, Img));
            const double R = DoublePointDistance(Q, P0);
            ImgToolSetParam(Buff, Img, Tool, 0, R);
            // The second semi-axis follows the radius, so the shape is still round when read as an
            // ellipse.
            ImgToolSetParam(Buff, Img, Tool, 1, R);
            ImgWndPostUpdate(Buff, Img);
        }
        switch (S.MouseToolPos) {
        case hpBlobRim0:
        case hpBlobRim1: {
            // Measured from the centre of the grabbed circle; the one stored radius then resizes
            // both.
            const double R = DoublePointDistance(MD, S.MouseToolPos == hpBlobRim0 ? P0 : P1);
            if (R >= 1) {
                ImgToolSetParam(Buff, Img, Tool, 0, R);
                ImgToolSetParam(Buff, Img, Tool, 1, R);
            }
            break;
        }
        case hpBlobInside0:
            BlobMoveCentre(Buff, Img, Tool, 0, DX, DY);
            break;
        case hpBlobInside1:
            BlobMoveCentre(Buff, Img, Tool, 1, DX, DY);
            break;
        default:
            break;
        }
    } else if (S.MouseEvent == meRelease) {
        if (ToolMode == tmCreating)
            ToolCreateEnd(Buff, Img, Tool, ttBlob, tceRedraw, KeepCursorInside);
        // Comes after the end of creation and runs for a plain drag too, so a new blob and a moved
        // one are brought inside by the same rule.
        ImgToolKeepInside(Buff, Img, S.MouseToolType, Tool, KeepCursorInside);
    }
    return S.MouseEvent == meMove ? tmeRedraw | tmeChanged : tmeReleased | tmeChanged;
}

// Circles are retraced whole, ellipses get a small ring on each axis end. Params[1] is taken as it
// is; ToolBlobDraw has repaired it before calling here.
void ToolBlobOutline(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &Canvas, double Zoom)
{
    const PToolImg T = BlobOf(Buff, Index, Tool);
    if (!T)
        return;
    const TToolPenScope Pen(Canvas, ToolActiveColor);
    const TPoint W0 = ToolToWindow(Zoom, ToolRoundPoint(T->DblCoord[0]));
    const TPoint W1 = ToolToWindow(Zoom, ToolRoundPoint(T->DblCoord[1]));
    const int32_t Ra = ToolRoundInt(T->Params[0] * Zoom);
    tBufPxl &Bp = T->BufPxl;
    if (T->SubType != 1) {
        BufPxlCircle(Bp, W0.X, W0.Y, Ra, BufPxlTranslucentFill);
        BufPxlCircle(Bp, W1.X, W1.Y, Ra, BufPxlTranslucentFill);
        return;
    }
    const int32_t Rb = ToolRoundInt(T->Params[1] * Zoom);
    int32_t Hs = 0;
    ScaleMul(Zoom, ToolHandleSize, Hs);
    // Half the scaled handle size is the ring's radius, with 2 as the floor so that it stays
    // visible at a small zoom: 8 gives 4, 3 gives 2.
    Hs = std::max(Hs / 2, 2);
    for (const TPoint &C : {W0, W1})
        for (const TPoint &E : BlobAxisEnds(C, Ra, Rb, T->RotAngle))
            BufPxlCircle(Bp, E.X, E.Y, Hs, BufPxlTranslucentFill);
}

void ToolBlobDraw(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &Canvas, double Zoom, bool ForPrint)
{
    const PToolImg T = BlobOf(Buff, Index, Tool);
    if (!T)
        return;
    // Needed before Rb is computed, and the outline drawn at the end relies on it as well.
    BlobFixAxis(*T);
    const int32_t Ra = ToolRoundInt(T->Params[0] * Zoom), Rb = ToolRoundInt(T->Params[1] * Zoom);
    const TPoint W0 = ToolToWindow(Zoom, ToolRoundPoint(T->DblCoord[0]));
    const TPoint W1 = ToolToWindow(Zoom, ToolRoundPoint(T->DblCoord[1]));
    tBufPxl &Bp = T->BufPxl;
    for (const TPoint &C : {W0, W1}) {
        if (T->SubType == 1)
            BufPxlArc(Bp, C.X, C.Y, Ra, Rb, 0, 2 * std::numbers::pi, T->RotAngle);
        else
            BufPxlCircle(Bp, C.X, C.Y, Ra, BufPxlTranslucentFill);
    }
    if (ToolOutlineWanted(Buff, Index, *T, ForPrint) && T->TypeTool == ttBlob)
        ToolBlobOutline(Buff, Index, Tool, Canvas, Zoom);
}

void ToolBlobSetCursor(PImgBuffer Buff, tImgToolState &S)
{
    const PToolImg T = BlobOf(Buff, S.hMouseImg, S.MouseToolInd);
    if (!T)
        return;
    // The numbers 2 and 6 are the inside of a circle but an axis end of an ellipse, so only there
    // SubType has to choose the cursor. The other numbers listed get the same cursor for both
    // shapes.
    switch (S.MouseToolPos) {
    case hpBlobInside0:
    case hpBlobInside1: ToolSetCursor(Buff, S.hMouseImg, T->SubType == 0 ? 4 : 100); break;
    case hpBlobRim0:
    case hpBlobEnd0 + 2:
    case hpBlobEnd0Last:
    case hpBlobRim1:
    case hpBlobEnd1 + 2:
    case hpBlobEnd1Last: ToolSetCursor(Buff, S.hMouseImg, 100); break;
    case hpBlobBox0:
    case hpBlobBox1: ToolSetCursor(Buff, S.hMouseImg, 4); break;
    default: break;
    }
}
