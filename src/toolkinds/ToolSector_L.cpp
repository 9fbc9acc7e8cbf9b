/*
 * Supplies what the rest of the program asks about sectors: start and placing positions, bounds,
 * scaling, readouts and handle order, gathered in one table under ttSector. Nothing here runs by
 * itself; once ToolSectorInit has registered the table, callers reach these functions through its
 * members, beside the hit test, editing and drawing functions the header declares. The geometry
 * lives in DblCoord, centre first and then the two ray ends. Angles are swept from ray 2 up to ray
 * 1, and the shorter arm sets the radius of the arc.
 */
#include "toolkinds/ToolSector_L.h"

#include "imagebuffer/ImgView_L.h"
#include "toolkinds/ImgToolModeRes_L.h"
#include "toolkinds/ToolKindShared_L.h"
#include "imagebuffer/Geometry_L.h"
#include "tools/ImgTool_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "tools/ToolKind_L.h"
#include "tools/ToolInfo_L.h"
#include "toolkinds/ToolKindShared_L.h"
#include "tools/ToolModeBtn_L.h"
#include "imagebuffer/ShapeStat_L.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <numbers>
#include <algorithm>
#include <cmath>

namespace {

// Y grows downwards, so subtracting a quarter of the height puts point 2 above the centre. In a
// 400 by 300 image centred at (200, 150) the points become (200, 150), (300, 150) and (200, 75).
// The whole list is assigned, so the tool has its three points whatever it held before.
void SectorDefaults(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolNew &New)
{
    const TToolImgGeo &G = New.G;
    T.DblCoord = {{G.cx, G.cy}, {G.cx + G.W / 4.0, G.cy}, {G.cx, G.cy - G.H / 4.0}};
    T.Color = New.TypeColor;
    T.Hitplace = hpSectorCentre;
}

// Kept and reset alike: only a sector wholly outside comes back, its
// centre on the image centre, reset when it still does not fit.
bool SectorInside(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolImgGeo &G)
{
    auto &P = T.DblCoord;
    // One point in the image is enough to leave the tool alone; false means nothing was changed.
    if (G.In(P[0]) || G.In(P[1]) || G.In(P[2]))
        return false;
    // P refers to the tool's own list, so the tests below see the moved points. The shift keeps
    // the shape: a ray of 500 pixels in a 400 by 300 image still sticks out afterwards, and then
    // the default shape replaces it.
    ToolMoveAll(T, G.cx - P[0].X, G.cy - P[0].Y);
    if (!G.In(P[0]) || !G.In(P[1]) || !G.In(P[2]))
        ToolSectorResetPoints(T, G);
    return true;
}

void SectorPlace(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolPlace &Pl)
{
    auto &P = T.DblCoord;
    P[0] = ToolPointOf(Pl.QX, Pl.QY);
    P[1] = ToolPointOf(Pl.QX + Pl.RW / 4, Pl.QY);
    P[2] = ToolPointOf(Pl.QX, Pl.QY - Pl.RH / 4);
    // N = 1 gives no turn, N = 2 gives -14 degrees and N = 3 gives -28, so sectors placed on one
    // spot fan out instead of covering each other.
    ToolRotateAbout(T, P[0].X, P[0].Y, DegToRad(-(Pl.N - 1) * 14.0));
    if (ToolOutsideImage(DoublePointRound(P[0]), Pl.W, Pl.H))
        P[0] = ToolPointOf(Pl.QX, Pl.QY);
}

} // namespace

void ToolSectorResetPoints(TToolImg &T, const TToolImgGeo &G)
{
    T.DblCoord[0] = {G.cx, G.cy};
    T.DblCoord[1] = {G.cx + G.W / 4.0, G.cy};
    T.DblCoord[2] = {G.cx, G.cy - G.H / 4.0};
}

namespace {

void SectorCreateAt(PImgBuffer Buff, int32_t Index, int32_t Tool, const TToolCreateAt &At)
{
    ToolCreateSetPoints(Buff, Index, Tool, 0, 2, At.Pt);
    ToolCreateSetMode(Buff, Index, tmCreating, At);
    if (!At.Locked)
        return;
    // With the centre fixed by the lock, the press already settles ray 1: its length is stored,
    // the ends start at the mouse, and creation goes straight to tmCreatingArc, where ray 2 is
    // placed. Without the lock it waits in tmCreating for ray 1.
    ImgToolSetParam(Buff, Index, Tool, 0, DoublePointDistance(At.C, At.M));
    ToolCreateSetPoints(Buff, Index, Tool, 1, 2, At.M);
    ToolCreateSetMode(Buff, Index, tmCreatingArc, At);
}

} // namespace

namespace {

// The centre, both arm ends, and the axis points the arc passes at the
// shorter arm's radius.
bool SectorBounds(PImgBuffer, int32_t, int32_t, TToolImg &T, TRect &Rect)
{
    const auto &P = T.DblCoord;
    const TPoint C = DoublePointRound(P[0]), P1 = DoublePointRound(P[1]), P2 = DoublePointRound(P[2]);
    const int32_t Ri = RoundToInt32(std::min(PointDistance(C, P1), PointDistance(C, P2)));
    double A1 = GeoVectorAngle(P1.X - C.X, P1.Y - C.Y);
    double A2 = GeoVectorAngle(P2.X - C.X, P2.Y - C.Y);
    // A2 must not lie above A1, or the sweep would cover the wrong side. With A1 = 0 and A2 = 3/2
    // pi, A2 becomes -pi/2 and the sweep is a quarter turn.
    if (A2 > A1)
        A2 -= 2 * std::numbers::pi;
    // Coinciding rays stand for a full circle, so the range is opened to a whole turn; a sweep of
    // zero would leave bounds that hold just the ray.
    if (std::abs(A1 - A2) <= 0.0001) {
        A2 = 0;
        A1 = 2 * std::numbers::pi;
    }
    TDynPointArr Pts{C, P1, P2};
    ToolAddArcAxisPoints(Pts, A2, A1, P[0].X, P[0].Y, Ri);
    Rect = ToolBoundsOfPoints(Pts);
    return true;
}

void SectorScaleBy(PImgBuffer Buff, int32_t Index, int32_t Tool, TToolImg &T, const TRect &Bounds, double FX,
                   double FY)
{
    const double L = Bounds.Left, Top = Bounds.Top;
    const int32_t N = std::min(static_cast<int32_t>(T.DblCoord.size()), 3);
    for (int32_t K = 0; K < N; ++K) {
        // The top left corner of Bounds stays fixed while distances from it are scaled: with L =
        // 10 and FX = 2 a point at X = 30 goes to 50.
        const TDoublePoint Q = T.DblCoord[size_t(K)];
        ImgToolSetDblPointRec(Buff, Index, Tool, K, {L + (Q.X - L) * FX, Top + (Q.Y - Top) * FY});
    }
}

void SectorRegion(PImgBuffer, int32_t, const TToolImg &T, int32_t Diag, TDynPointArr &Pts)
{
    const auto &D = T.DblCoord;
    // A tool with fewer than three points leaves Pts as the caller passed it.
    if (D.size() >= 3)
        ToolArmsPolygon(DoublePointRound(D[0]), DoublePointRound(D[1]), DoublePointRound(D[2]), false, Diag, Pts);
}

} // namespace

// What the readouts, handle steps and tool-mode buttons of the kind ask.
namespace {

bool SectorAngle(PImgBuffer, int32_t, int32_t, const TToolImg &T, double &Angle)
{
    TPoint P[3];
    // On failure Angle keeps the caller's value, so the result has to be checked before it is
    // used.
    if (!ToolRoundedPoints(T, 3, P))
        return false;
    Angle = ToolArmsOpening(P[0], P[1], P[2]);
    // Arms that agree make a full circle, not an empty sector.
    if (std::abs(Angle) <= 0.0001)
        Angle = 6.283185307179586;
    return true;
}

bool SectorStepHandle(PImgBuffer, int32_t, TToolImg &T, bool Next)
{
    int32_t &H = T.Hitplace;
    // The steps form a ring: centre, end 1, end 2, ray 1, ray 2, inside and back to the centre.
    // The second table is the same ring reversed, so a new hit place needs an entry in both.
    H = Next ? ToolStepHandle({{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 10}, {10, 1}}, H)
             : ToolStepHandle({{1, 10}, {10, 5}, {5, 4}, {4, 3}, {3, 2}, {2, 1}}, H);
    return true;
}

void SectorButtons(tTBButtonCfgArr &C, int32_t Cfg)
{
    ToolModeBtnAddLabelLegendColourResize(C, Cfg, 1201);
}

// The area is that of the smaller arm's circle.
void SectorInfo(const TToolInfoAt &At, tInfoTool &I)
{
    At.SetEnds(I);
    I.ToolDeltaX_R1 = At.X(At.P2.X);
    I.ToolDeltaY_R2 = At.Y(At.P2.Y);
    I.ToolPerimeter = At.L;
    I.ToolLength = At.D(At.P0, At.P2);
    I.ToolAngle = At.A;
    // The area formula needs radians, while At.A comes in the unit the user reads. With unit 0, an
    // angle of 90 and R = 10 this gives 1.5708 * 100 / 2 = 78.54.
    const double Rad = At.AngleUnit == 0 ? At.A * std::numbers::pi / 180 : At.A;
    const double R = std::min(At.D(At.P0, At.P1), At.D(At.P0, At.P2));
    I.ToolArea = Rad * R * R / 2;
    I.ToolCoordInf = At.Name + At.Pre + ToolInfoTr("(<$Xc:$>") + ToolInfoNum(At.MX1) + ToolInfoTr(" <$Yc:$>") +
                     ToolInfoNum(At.MY1) + ")" + At.AngleText;
    if (At.Stat) {
        TStatPrmImg S;
        StatSector(At.Src, At.P0.X, At.P0.Y, At.P1.X, At.P1.Y, At.P2.X, At.P2.Y, S);
        ToolInfoTakeStat(I, S);
    }
}

} // namespace

namespace {

TPoint SectorHandle(PImgBuffer, int32_t, int32_t, const TToolImg &T, int32_t HitPlace)
{
    // Only the centre and the two ends have a point of their own; rays, the inside and the locked
    // centre answer (0, 0).
    if (HitPlace < hpSectorCentre || HitPlace > hpSectorEnd2)
        return {0, 0};
    return ToolPointOrZero(T, HitPlace == hpSectorCentre ? 0 : HitPlace == hpSectorEnd1 ? 1 : 2);
}

} // namespace

// Designated initialisers must follow the order in which the table's type declares its members,
// and members left out take their defaults. SectorInside fills two members, so a change to it
// affects both keeping a sector inside and resetting it.
void ToolSectorInit()
{
    ToolKindRegister(ttSector, {.Name = "<$Sector$>",
                                .MeasureItem = {"mniMeasureSector", "Sector", 10},
                                .TypeButton = {"btnSector", "Sector", 14},
                                .MinPoints = 3,
                                .Center = ToolCenterFirstPoint,
                                .Bounds = SectorBounds,
                                .MoveRef = ToolMoveRefAllPoints,
                                .MoveBy = ToolMoveAllPoints,
                                .Scale = SectorScaleBy,
                                .Outline = SectorRegion,
                                .Defaults = SectorDefaults,
                                .KeepInside = SectorInside,
                                .ResetOutside = SectorInside,
                                .PlaceInRect = SectorPlace,
                                .HitTest = ToolSectorHitTest,
                                .MouseEdit = ToolSectorMouseEdit,
                                .Draw = ToolSectorDraw,
                                .SetCursor = ToolSectorSetCursor,
                                .KeyDown = ToolSectorKeyDown,
                                .DrawLabel = ToolSectorDrawLabel,
                                .MousePress = tpmCreate,
                                .Create = SectorCreateAt,
                                .Info = SectorInfo,
                                .Summary = ToolSummaryNamed,
                                .StepHandle = SectorStepHandle,
                                .Buttons = SectorButtons,
                                .Angle = SectorAngle,
                                .Label = {.First = "<$Angle=$>",
                                          .Value = &tInfoTool::ToolAngle,
                                          .InAngleUnit = true,
                                          .Area = true},
                                .StoredPoints = 3,
                                .NumberLetter = u'S',
                                .NumberRect = ToolNumberRectCenter,
                                .HandlePoint = SectorHandle,
                                .SizeEnabled = ImgIsSizeSectorEnable,
                                .BarState = ToolBarLabelLockColour,
                                .NewButton = true,
                                .ArcStep = true,
                                .EndCreateTakesActive = true,
                                .ProfileCurve = true});
}
