// The affine grid's hit test, mouse and key editing, cursor and drawing.
#include "toolkinds/ToolAfineGrid_L.h"

#include "core/Errors_L.h"
#include "imagebuffer/BufPxl_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagebuffer/ImgZoom_L.h"
#include "imagebuffer/Img_L.h"
#include "services/Service_L_Ctrl.h"
#include "toolkinds/ImgToolMode_L.h"
#include "toolkinds/ToolKindShared_L.h"
#include "tools/ImgTool_L.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr double AfnPi = std::numbers::pi;
constexpr double AfnMinAngle = GridMinAngle * AfnPi / 180;
constexpr double AfnKeyTurn = 0.5 * AfnPi / 180;

// A grid with its origin and counts; nullptr otherwise (a record read short
// is neither drawn nor hit nor edited).
PToolImg AfnGridOf(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    return T && T->TypeTool == ttGrid && T->DblCoord.size() >= 2 ? T : nullptr;
}

bool AfnAngleAllowed(double A) { return A >= AfnMinAngle && A <= AfnPi - AfnMinAngle; }

// The axis angle as the grid uses it.
double AfnAngle(const TToolImg &T)
{
    const double A = T.Params[2];
    // A NaN angle fails the comparison and becomes the smallest angle, so the callers get a usable
    // value for any stored one.
    return A >= AfnMinAngle ? std::min(A, AfnPi - AfnMinAngle) : AfnMinAngle;
}

double AfnNorm(double A)
{
    AngleNormalize(A);
    return A;
}

// The grid coordinates of an image point, the point rounded to whole pixels.
TPoint AfnToGrid(const TMatrix3x3 &ToGrid, const TPoint &P)
{
    int32_t X = P.X, Y = P.Y;
    MatTransformPoint(ToGrid, X, Y);
    return {X, Y};
}

// What an edit may have to put back.
struct TAfnSaved {
    // Origin, both cell sizes, the angle between the axes and the turn of the grid. The cell
    // counts are absent because no edit here writes them.
    TDoublePoint O;
    double A, B, Alpha, Theta;
};

TAfnSaved AfnSave(const TToolImg &T) { return {T.DblCoord[0], T.Params[0], T.Params[1], T.Params[2], T.RotAngle}; }

void AfnRestore(TToolImg &T, const TAfnSaved &S)
{
    T.DblCoord[0] = S.O;
    T.Params[0] = S.A;
    T.Params[1] = S.B;
    T.Params[2] = S.Alpha;
    T.RotAngle = S.Theta;
}

// With tools bound to the image, a grid reaching out of it is put back.
bool AfnKeptInside(PImgBuffer Buff, int32_t Index, int32_t Tool, TToolImg &T, const TAfnSaved &S)
{
    TRect Bounds;
    // Without bounds there is nothing to compare: only the origin goes back, new sizes and angles
    // stay, and the edit counts as kept.
    if (!ImgToolGridGetBounds(Buff, Index, Tool, Bounds)) {
        T.DblCoord[0] = S.O;
        return true;
    }
    if (RectInRect(Bounds, ToolImageRect(Buff, Index)))
        return true;
    AfnRestore(T, S);
    return false;
}

int32_t AfnCursorCode(int32_t Pos)
{
    switch (Pos) {
    case hpAfineGridOrigin: return 4;
    case hpAfineGridAxis1:
    case hpAfineGridAxis2: return 100;
    case hpAfineGridAxis1Alt: return 102;
    case hpAfineGridAxis2Alt: return 101;
    default: return -1;
    }
}

// The four corners of a handle mark, from grid coordinates to the canvas.
void AfnMark(tBufPxl &Bp, const TMatrix3x3 &ToImage, double Zoom, const std::array<TPoint, 4> &G)
{
    std::array<TPoint, 4> W;
    for (size_t K = 0; K < 4; ++K) {
        TPoint P = G[K];
        // Corners are transformed one by one, so a mark leans and turns with the axes of the grid
        // instead of staying upright.
        MatTransformPoint(ToImage, P.X, P.Y);
        W[K] = ToolToWindow(Zoom, P);
    }
    BufPxlQuad(Bp, W[0], W[1], W[2], W[3]);
}

void AfnHandle(tBufPxl &Bp, const TMatrix3x3 &ToImage, double Zoom, int32_t Which, int32_t A, int32_t B, int32_t S)
{
    switch (Which) {
    case hpAfineGridOrigin: AfnMark(Bp, ToImage, Zoom, {{{-S, S}, {S, S}, {S, -S}, {-S, -S}}}); break;
    // A diamond centred on the corner of the first cell, its long diagonal across the axis it
    // belongs to. With S = 3 and B = 40 it runs from (-6, 40) to (6, 40) and from (0, 37) to (0,
    // 43).
    case hpAfineGridAxis2: AfnMark(Bp, ToImage, Zoom, {{{-2 * S, B}, {0, B - S}, {2 * S, B}, {0, B + S}}}); break;
    case hpAfineGridAxis1: AfnMark(Bp, ToImage, Zoom, {{{A, -2 * S}, {A + S, 0}, {A, 2 * S}, {A - S, 0}}}); break;
    default: break;
    }
}

} // namespace

bool ToolAfineGridHitTest(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t X, int32_t Y, TCanvas *,
                          int32_t &HitPlace)
{
    std::array<TPoint, 8> P;
    if (!AfnGridOf(Buff, Index, Tool) || !ImgToolGridGetOutline(Buff, Index, Tool, 2, 2, P))
        return false;
    GeoQuadHitTest(X, Y, ToolPickDistance, P[0], P[1], P[2], P[3], HitPlace);
    const TPoint M{X, Y};
    const double T = ToolPickDistance;
    // The order matters when small cells bring the handles within one pick distance: axis 1 wins
    // over axis 2, and both win over the origin.
    if (PointDistance(M, P[4]) <= T)
        HitPlace = SvcIsAltDown() ? hpAfineGridAxis1Alt : hpAfineGridAxis1;
    else if (PointDistance(M, P[5]) <= T)
        HitPlace = SvcIsAltDown() ? hpAfineGridAxis2Alt : hpAfineGridAxis2;
    else if (PointDistance(M, P[0]) <= T)
        HitPlace = hpAfineGridOrigin;
    else
        return false;
    return true;
}

uint32_t ToolAfineGridMouseEdit(PImgBuffer Buff, tImgToolState &S, int32_t ToolMode, bool &KeepCursorInside)
{
    const int32_t Img = S.hMouseImg, Tool = S.MouseToolInd;
    const PToolImg T = Tool >= 0 ? AfnGridOf(Buff, Img, Tool) : nullptr;
    if (!T || !S.MouseCaptureMode)
        return 0;
    const TPoint M = ToolMouseImgPoint(Buff, S);
    // The step from the capture point is added to the grid as it stands now, so the capture point
    // has to advance between moves or a step would count twice.
    const TPoint D{M.X - S.MouseCaptureX, M.Y - S.MouseCaptureY};
    const TPoint P{S.MouseCaptureX, S.MouseCaptureY};
    const TAfnSaved Saved = AfnSave(*T);
    try {
        if (S.MouseEvent == meMove && T->Enable != 0 && ToolMode != tmCreateWait && !ToolLimitSelMove(Buff, Img, Tool, D.X, D.Y)) {
            TMatrix3x3 ToImage, ToGrid;
            if (ImgToolGridGetAxes(Buff, Img, Tool, ToImage, ToGrid)) {
                const TDoublePoint O = T->DblCoord[0];
                // The smaller turn: a mouse passing the +x direction is no
                // turn of a whole circle.
                double Turn = GeoVectorAngle(M.X - O.X, M.Y - O.Y) - GeoVectorAngle(P.X - O.X, P.Y - O.Y);
                // From 350 to 10 degrees the difference is -340; adding 360 leaves a turn of 20.
                if (Turn > AfnPi)
                    Turn -= 2 * AfnPi;
                else if (Turn <= -AfnPi)
                    Turn += 2 * AfnPi;
                const double Alpha = AfnAngle(*T);
                // Both points go through the axes as they were before this step, so a turn applied
                // below does not alter the measured change in size.
                const TPoint GM = AfnToGrid(ToGrid, M), GP = AfnToGrid(ToGrid, P);
                switch (S.MouseToolPos) {
                case hpAfineGridOrigin: T->DblCoord[0] = {O.X + D.X, O.Y + D.Y}; break;
                case hpAfineGridAxis1:
                    // The two angles change by opposite amounts, so their sum, and with it the
                    // direction of axis 2, stays the same: 90 and 0 degrees with a turn of 10
                    // become 100 and -10 before normalising. A refused turn still falls through to
                    // the size change.
                    if (AfnAngleAllowed(Alpha + Turn)) {
                        T->Params[2] = Alpha + Turn;
                        T->RotAngle = AfnNorm(T->RotAngle - Turn);
                    }
                    [[fallthrough]];
                case hpAfineGridAxis1Alt: T->Params[0] = std::max(T->Params[0] + (GM.X - GP.X), AfineGridMinCell); break;
                case hpAfineGridAxis2:
                    // Here only the angle between the axes changes; RotAngle is left alone, so
                    // axis 1 stays where it is.
                    if (AfnAngleAllowed(Alpha - Turn))
                        T->Params[2] = Alpha - Turn;
                    [[fallthrough]];
                case hpAfineGridAxis2Alt: T->Params[1] = std::max(T->Params[1] + (GM.Y - GP.Y), AfineGridMinCell); break;
                default: break;
                }
            }
        } else if (S.MouseEvent == meRelease) {
            ImgToolKeepInside(Buff, Img, S.MouseToolType, Tool, KeepCursorInside);
        }
        if (ImgBuffIsToolsBound(Buff)) {
            if (const PToolImg U = AfnGridOf(Buff, Img, Tool)) {
                if (ToolMode == tmCreateWait && U->Enable != 0)
                    U->DblCoord[0] = {double(M.X), double(M.Y)};
                AfnKeptInside(Buff, Img, Tool, *U, Saved);
            }
        }
    } catch (const EPictoraError &) {
        // Beyond the pixel range: the grid stays as it was.
        if (const PToolImg U = AfnGridOf(Buff, Img, Tool))
            AfnRestore(*U, Saved);
    }
    // The change is announced before the redraw, unlike the common end.
    ImgToolNotifyChanged(Buff, Img, Tool, false);
    // Both calls are also made when the edit was refused or undone.
    ImgWndPostUpdate(Buff, Img);
    return 0;
}

void ToolAfineGridSetCursor(PImgBuffer Buff, tImgToolState &S)
{
    if (const int32_t C = AfnCursorCode(S.MouseToolPos); C >= 0)
        ToolSetCursor(Buff, S.hMouseImg, C);
}

bool ToolAfineGridKeyDown(PImgBuffer Buff, int32_t Index, int32_t Tool, uint16_t Key, bool, bool, bool)
{
    const PToolImg T = AfnGridOf(Buff, Index, Tool);
    if (!T)
        return false;
    int32_t DX = 0, DY = 0;
    ToolArrowStep(Key, DX, DY);
    if (DX == 0 && DY == 0)
        return false;
    // A step refused here still counts as handled, though nothing moved.
    if (ToolLimitSelMove(Buff, Index, Tool, DX, DY))
        return true;
    const bool Bound = Buff->bIsToolsBound;
    const TAfnSaved Saved = AfnSave(*T);
    TMatrix3x3 ToImage, ToGrid;
    std::array<TPoint, 8> H;
    // The axes and handle points are read before the edit, so the steps below are measured on the
    // unchanged grid.
    if (!ImgToolGridGetAxes(Buff, Index, Tool, ToImage, ToGrid) || !ImgToolGridGetOutline(Buff, Index, Tool, -1, -1, H))
        return false;
    bool Result = false;
    try {
        const double Alpha = AfnAngle(*T);
        switch (T->Hitplace) {
        case hpAfineGridOrigin: {
            // The origin is rounded before the step: 10.6 with a step of 1 gives 12, not 11.6.
            TPoint O = ToolRoundPoint(T->DblCoord[0]);
            O = {O.X + DX, O.Y + DY};
            if (Bound)
                PointClamp(O, ToolImageRect(Buff, Index));
            T->DblCoord[0] = {double(O.X), double(O.Y)};
            Result = true;
            break;
        }
        case hpAfineGridAxis1:
            // Up and down turn axis 1, left and right resize its cell. A turn reports true only
            // when the new angle is allowed.
            if (DY != 0) {
                const double Turn = DY < 0 ? -AfnKeyTurn : AfnKeyTurn;
                if (AfnAngleAllowed(Alpha + Turn)) {
                    T->Params[2] = Alpha + Turn;
                    T->RotAngle = AfnNorm(T->RotAngle - Turn);
                    Result = true;
                }
            } else {
                const TPoint Q = H[4];
                // Translates the image step into a change along axis 1: the handle, and the handle
                // less the step, are both taken to grid coordinates and subtracted. With axis 1
                // along image x and a cell of 50, a step of 1 gives 50 - 49, so the cell becomes
                // 51.
                const int32_t Du = AfnToGrid(ToGrid, Q).X - AfnToGrid(ToGrid, {Q.X - DX, Q.Y - DY}).X;
                T->Params[0] = std::max(T->Params[0] + Du, AfineGridMinCell);
                Result = true;
            }
            break;
        case hpAfineGridAxis2:
            // The roles of the arrows swap for axis 2: left and right turn it, and right narrows
            // the angle. RotAngle stays, as in the mouse edit.
            if (DX != 0) {
                const double Turn = DX > 0 ? -AfnKeyTurn : AfnKeyTurn;
                if (AfnAngleAllowed(Alpha + Turn)) {
                    T->Params[2] = Alpha + Turn;
                    Result = true;
                }
            } else {
                const TPoint Q = H[5];
                const int32_t Dv = AfnToGrid(ToGrid, Q).Y - AfnToGrid(ToGrid, {Q.X - DX, Q.Y - DY}).Y;
                T->Params[1] = std::max(T->Params[1] + Dv, AfineGridMinCell);
                Result = true;
            }
            break;
        // The Alt places 5 and 6 end here too, so arrows change nothing and the answer is false.
        default: break;
        }
        // Comes after the switch because it judges the finished grid; it also undoes an edit that
        // leaves the image, and the false answer reports that.
        if (Bound && !AfnKeptInside(Buff, Index, Tool, *T, Saved))
            Result = false;
    } catch (const EPictoraError &) {
        AfnRestore(*T, Saved);
        Result = false;
    }
    return Result;
}

void ToolAfineGridDraw(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &Canvas, double Zoom, bool ForPrint)
{
    const PToolImg T = AfnGridOf(Buff, Index, Tool);
    TMatrix3x3 ToImage, ToGrid;
    if (!T || !ImgToolGridGetAxes(Buff, Index, Tool, ToImage, ToGrid))
        return;
    // Counts from a file may be anything: the menu's sizes bound the lines.
    const auto Count = [](double V) {
        // The test for finite values comes first, since converting NaN to an integer is undefined.
        // A count of 9.2 becomes 7, while 0 and NaN become 1.
        return std::isfinite(V) ? int32_t(std::clamp(std::nearbyint(V), 1.0, double(AfineGridMaxCells))) : 1;
    };
    const int32_t NX = Count(T->DblCoord[1].X), NY = Count(T->DblCoord[1].Y);
    // Cells beyond the pixel range are drawn at its limit.
    const auto Cell = [](double V) {
        // The lower limit means that a stored size under 4 is still drawn as 4; the upper one
        // keeps the conversion to int32_t below in range.
        return std::isfinite(V) ? std::clamp(std::nearbyint(V), AfineGridMinCell, double(1 << 28)) : AfineGridMinCell;
    };
    const double A = Cell(T->Params[0]), B = Cell(T->Params[1]);
    const auto Line = [&](double U0, double V0, double U1, double V1) {
        MatTransformF(ToImage, U0, V0);
        MatTransformF(ToImage, U1, V1);
        // Rounding waits until after the transform and the zoom, so errors do not add up from line
        // to line.
        const TPoint P{ToolRoundInt(U0 * Zoom) - ToolDrawOrigin.X, ToolRoundInt(V0 * Zoom) - ToolDrawOrigin.Y};
        const TPoint Q{ToolRoundInt(U1 * Zoom) - ToolDrawOrigin.X, ToolRoundInt(V1 * Zoom) - ToolDrawOrigin.Y};
        BufPxlLineTo(T->BufPxl, P, Q);
    };
    for (int32_t I = -NX; I <= NX; ++I)
        Line(A * I, -B * NY, A * I, B * NY);
    for (int32_t J = -NY; J <= NY; ++J)
        Line(-A * NX, B * J, A * NX, B * J);

    const int32_t S = std::max(ToolHandleSize, 1);
    const int32_t IA = int32_t(A), IB = int32_t(B);
    AfnHandle(T->BufPxl, ToImage, Zoom, 1, IA, IB, S);
    AfnHandle(T->BufPxl, ToImage, Zoom, 4, IA, IB, S);
    AfnHandle(T->BufPxl, ToImage, Zoom, 3, IA, IB, S);
    if (!ToolOutlineWanted(Buff, Index, *T, ForPrint))
        return;
    // The handle in use, with the cell sizes as stored.
    const TToolPenScope Pen(Canvas, ToolActiveColor);
    // Clamped before rounding so the result fits an int32_t. A stored size under 4 is not raised
    // here, so this mark can lie off the plain one.
    const int32_t RA = ToolRoundInt(std::clamp(T->Params[0], -double(1 << 28), double(1 << 28)));
    const int32_t RB = ToolRoundInt(std::clamp(T->Params[1], -double(1 << 28), double(1 << 28)));
    // The Alt places have no mark of their own and borrow that of the same axis; a place that is
    // no handle draws nothing.
    const int32_t Which = T->Hitplace == hpAfineGridAxis1Alt   ? hpAfineGridAxis1
                         : T->Hitplace == hpAfineGridAxis2Alt ? hpAfineGridAxis2
                                                              : T->Hitplace;
    AfnHandle(T->BufPxl, ToImage, Zoom, Which, RA, RB, S);
}
