/*
 * Implements the polygon tool kind: creating, placing and measuring outlines, stepping through
 * their handles, and registering these operations in ToolPolygoneInit. Sub-types 1 to 3 are made
 * of separate vertices and edges, with iActPoint naming the active one and nShowMode telling a
 * vertex (0) from an edge (1). A polygon also belongs to a group, taken from its image at
 * creation, which decides whether it is drawn. The creation and readout code serves polylines too,
 * switching on a flag or on the tool type.
 */
#include "toolkinds/ToolPolygone_L.h"

#include "toolkinds/ImgToolModeRes_L.h"
#include "core/ImgToolMode_H.h"
#include "imagewindow/ImgWnd_U.h"
#include "toolkinds/ToolKindShared_L.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "tools/ImgTool_L.h"
#include "tools/ToolKind_L.h"
#include "tools/ToolModeBtn_L.h"
#include "toolkinds/ToolKindShared_L.h"
#include "core/Number_L.h"
#include "imagebuffer/ShapeStat_L.h"
#include "tools/ToolInfo_L.h"

#include <algorithm>
#include <utility>

#include <vector>

namespace {

// Moves the outline by whole pixels until the rounded first vertex is on X, Y. A first vertex at
// 10.4 with X 50 gives a shift of 40 and ends at 50.4, so fractions survive. There must be at
// least one point; the callers check this.
void PolygoneCentreFirst(TToolImg &T, int32_t X, int32_t Y)
{
    const TPoint R = DoublePointRound(T.DblCoord[0]);
    ToolMoveAll(T, X - R.X, Y - R.Y);
}

} // namespace

void ToolPolygoneStart(PImgBuffer Buff, int32_t Index, int32_t, TToolImg &T, const TToolNew &New)
{
    T.DblCoord = {{0, 0}};
    // The sub-type asked for is the polygon group; the kind (SubType) is
    // chosen by the drawing that follows.
    T.SubType = 0;
    // A negative request, such as the -1 that PolygoneNewSubType can return, falls into group 0.
    T.GroupIndex = std::max(New.SubType, 0);
    T.Color = PolygnGroupColor(New.SubType);
    T.Params[0] = Buff->ImgArr.at(size_t(Index)).OprHdrImg.PlgnMarkerPos;
    T.nShowMode = 0;
}

bool ToolPolygoneKeepInside(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolImgGeo &G)
{
    const auto &P = T.DblCoord;
    // One vertex inside is enough to leave the polygon alone; it is moved only when it lies wholly
    // outside by its vertices.
    if (P.empty() || std::any_of(P.begin(), P.end(), [&](const TDoublePoint &Q) { return G.In(Q); }))
        return false;
    PolygoneCentreFirst(T, G.CX, G.CY);
    return true;
}

bool ToolPolygoneResetOutside(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolImgGeo &G)
{
    const auto &P = T.DblCoord;
    // Stricter than ToolPolygoneKeepInside: a single vertex outside triggers the move. With one of
    // four vertices outside, this function moves the polygon and the other leaves it. Only the
    // first vertex is placed, so a large outline may still reach outside afterwards.
    if (P.empty() || std::all_of(P.begin(), P.end(), [&](const TDoublePoint &Q) { return G.In(Q); }))
        return false;
    PolygoneCentreFirst(T, G.CX, G.CY);
    return true;
}

void ToolPolygonePlace(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolPlace &P)
{
    // A polygon without points has nothing to place.
    if (!T.DblCoord.empty())
        PolygoneCentreFirst(T, P.QX, P.QY);
}

void ToolPolygoneCreateAt(PImgBuffer Buff, int32_t Index, int32_t Tool, const TToolCreateAt &At, bool Polyline)
{
    tImgToolState &S = *ImgToolStateGet();
    const int32_t Type = Polyline ? ttPolyline : ttPolygon;
    const int32_t Sub = Polyline ? S.PolylineType : S.PolygoneType;
    // These sub-types are drawn edge by edge and start with two points, both at the pressed place.
    // The others start with a single point.
    const bool TwoPoints = Polyline ? Sub == 0 : Sub >= 1 && Sub <= 3;
    S.MouseToolPos = hpPolygoneNone;
    // The image's group is read into the shared tool state first, because both the new tool's
    // group and the later write back to the image use that value.
    ImgGetPolygonGroup(Buff, Index, S.MousePlgnGrp);
    ImgToolSetPointCount(Buff, Index, Tool, TwoPoints ? 2 : 1);
    ToolCreateSetPoints(Buff, Index, Tool, 0, TwoPoints ? 1 : 0, At.Pt);
    const uint32_t Color = ImgGetToolTypeColor(Buff, Index, Type);
    ImgToolSetSubType(Buff, Index, Tool, Sub);
    ImgToolSetGroupIndex(Buff, Index, Tool, S.MousePlgnGrp);
    ImgToolSetColor(Buff, Index, Tool, Color);
    ImgSetPolygonGroup(Buff, Index, S.MousePlgnGrp);
    // The polyline names its type and sub-type for the creating mode, while the polygon passes -1
    // for both. The mode is set last, once the tool has its points, group and colour.
    if (Polyline)
        ImgSetToolMode(Buff, Index, tmCreating, At.NewType, Sub);
    else
        ImgSetToolMode(Buff, Index, tmCreating, -1, -1);
}

namespace {

void PolygoneCreateAt(PImgBuffer Buff, int32_t Index, int32_t Tool, const TToolCreateAt &At)
{
    ToolPolygoneCreateAt(Buff, Index, Tool, At, false);
}

} // namespace

namespace {

void PolygonScaleBy(PImgBuffer, int32_t, int32_t, TToolImg &T, const TRect &Bounds, double FX, double FY)
{
    // The last argument index is the final vertex, so an empty outline passes -1. The top-left of
    // the bounds is handed over as the reference point of the scaling.
    DoublePolygonScale(T.DblCoord, static_cast<int32_t>(T.DblCoord.size()) - 1, Bounds.Left, Bounds.Top, FX, FY);
}

// The smooth kinds (sub-types 2 and 3) are their curve through the vertices.
void PolygonRegion(PImgBuffer, int32_t, const TToolImg &T, int32_t, TDynPointArr &Pts)
{
    TDynPointArr P;
    for (const TDoublePoint &Q : T.DblCoord)
        P.push_back(DoublePointRound(Q));
    Pts = T.SubType == 2 || T.SubType == 3 ? GeoSmoothCurve(P, 30, T.SubType == 2) : std::move(P);
}

} // namespace

// What the readouts, handle steps and tool-mode buttons of the kind ask.
namespace {

// Vertices and the edges after them, sub-types 1..3.
bool PolygoneStepHandle(PImgBuffer, int32_t, TToolImg &T, bool Next)
{
    // Steps through a ring: inside, vertex 0, edge 0, vertex 1, edge 1 and so on to the last edge,
    // then inside again. A triangle has seven stops, and stepping back takes them in reverse. Edge
    // i is the one that leaves vertex i.
    const int32_t N = int32_t(T.DblCoord.size());
    if (T.SubType < 1 || T.SubType > 3 || N < 1)
        return false;
    // Tested before nShowMode, because arriving at the inside changes only Hitplace and leaves the
    // old vertex number and mode behind.
    if (T.Hitplace == hpPolygoneInside) {
        T.iActPoint = Next ? 0 : N - 1;
        T.nShowMode = Next ? 0 : 1;
        T.Hitplace = Next ? hpPolygoneEdgeStart : hpPolygoneEdge;
    } else if (T.nShowMode == 0) {
        if (Next) {
            T.nShowMode = 1;
            T.Hitplace = hpPolygoneEdge;
        } else if (T.iActPoint == 0) {
            T.Hitplace = hpPolygoneInside;
        } else {
            --T.iActPoint;
            T.nShowMode = 1;
        }
    } else if (T.nShowMode == 1) {
        if (!Next) {
            T.nShowMode = 0;
            T.Hitplace = hpPolygoneEdgeStart;
        } else if (T.iActPoint == N - 1) {
            T.Hitplace = hpPolygoneInside;
        } else {
            ++T.iActPoint;
            T.nShowMode = 0;
            T.Hitplace = hpPolygoneEdgeStart;
        }
    }
    // A show mode other than 0 or 1 also ends here: nothing has changed, yet the step counts as
    // handled.
    return true;
}

void PolygoneButtons(tTBButtonCfgArr &C, int32_t Cfg)
{
    ToolModeBtnAddLabelLegendColourResize(C, Cfg, 402, false);
    C.AddButton(ToolModeBtn(Cfg, 401, ToolModeBtnHint("<$Form$>"), 21));
    C.AddButton(ToolModeBtn(Cfg, 403, ToolModeBtnHint("<$Load$>"), 8));
    C.AddButton(ToolModeBtn(Cfg, 404, ToolModeBtnHint("<$Save$>"), 10));
}

} // namespace

namespace {

// Sum, extremes and area of a polygon or polyline, their lengths and the
// segments at the active point.
// Returns the point text.
QString PolygonePolyInfo(const TToolInfoAt &C, bool Polygon, tInfoTool &I)
{
    int32_t Mode = 0, Type = 0, Sub = 0;
    ImgGetToolMode(C.Buff, C.Index, Mode, Type, Sub);
    const bool Building = Mode == tmCreating || Mode == tmCreatingArc;
    // A range test over the mode constants, so it depends on their order. It includes waiting to
    // create, which Building does not.
    const bool Creating = Mode >= tmCreateWait && Mode <= tmCreatingArc;
    const TToolImg &T = C.T;
    const bool WithStat = C.Stat;
    const int32_t Src = C.Src;
    // Lengths, statistics and coordinates below use this rounded copy, so the tool's fractional
    // vertices stay untouched.
    std::vector<TPoint> Pt(T.DblCoord.size());
    for (size_t K = 0; K < Pt.size(); ++K)
        Pt[K] = {NumRoundSat(T.DblCoord[K].X), NumRoundSat(T.DblCoord[K].Y)};
    const int32_t N = int32_t(Pt.size());
    const int32_t A = T.iActPoint;
    // An index out of range gives 0, 0, so an empty outline or an unset active point cannot read
    // past the vector.
    auto At = [&](int32_t K) { return K >= 0 && K < N ? Pt[size_t(K)] : TPoint{0, 0}; };
    // The end of the active edge. The last edge of a polygon closes the outline and therefore ends
    // at vertex 0.
    const TPoint Q2 = Polygon && A == N - 1 ? At(0) : At(A + 1);
    if (T.nShowMode == 0) {
        // During creation the newest vertex is reported instead of the active one.
        const TPoint Q = Building ? At(N - 1) : At(A);
        I.ToolMetricX1 = C.X(Q.X);
        I.ToolMetricY1 = C.Y(Q.Y);
    } else if (T.nShowMode == 1) {
        I.ToolMetricX1 = C.X(At(A).X);
        I.ToolMetricY1 = C.Y(At(A).Y);
        I.ToolMetricX2 = C.X(Q2.X);
        I.ToolMetricY2 = C.Y(Q2.Y);
    }
    double L = 0;
    for (int32_t K = 1; K < N; ++K)
        L += C.D(At(K - 1), At(K));
    // The closing edge counts only once the polygon is finished. With a scale of one unit per
    // pixel, vertices 0, 0 then 3, 0 then 3, 4 measure 3 + 4 = 7 while being drawn and 12
    // afterwards.
    if (Polygon && !Building && N > 0)
        L += C.D(At(0), At(N - 1));
    I.ToolLength = L;
    // Params[1] is half the stripe's width, hence the factor 2 here; StatPolyline below is given
    // the half value.
    if (!Polygon)
        I.ToolThickness = C.Len(2 * NumRoundSat(T.Params[1]));
    const bool Segments = Polygon ? T.SubType >= 1 && T.SubType <= 3 : T.SubType == 0;
    if (Segments) {
        // During creation only the segment just drawn is reported, whichever vertex is active.
        if (Creating && N > 1) {
            I.ToolSegm1Len = C.D(At(N - 1), At(N - 2));
        } else if (T.nShowMode == 0) {
            // For a vertex, the first length is the edge before it and the second the edge after
            // it. In a polygon the ends wrap around: with four vertices, vertex 0 has the edge to
            // vertex 3 before it. A polyline's end has one neighbour, so just one of the two
            // fields is set.
            if (A == 0 && N > 1) {
                if (Polygon)
                    I.ToolSegm1Len = C.D(At(0), At(N - 1));
                I.ToolSegm2Len = C.D(At(0), At(1));
            } else if (A == N - 1 && N > 1) {
                I.ToolSegm1Len = C.D(At(N - 1), At(N - 2));
                if (Polygon)
                    I.ToolSegm2Len = C.D(At(N - 1), At(0));
            } else if (A >= 0 && A <= N - 1 && N > 2) {
                I.ToolSegm1Len = C.D(At(A - 1), At(A));
                I.ToolSegm2Len = C.D(At(A), At(A + 1));
            }
        } else if (T.nShowMode == 1) {
            I.ToolSegm1Len = C.D(At(A), Q2);
        }
    }
    // A position counted from 1 for display: the active vertex 0 shows as 1. In the creating modes
    // it is the number of points so far.
    I.ToolX1 = N == 0 ? 0 : Creating ? N : A + 1;
    I.ToolX2 = N;
    // The area of one pixel, from a length of 100 pixels: if that measures 50 units, the result is
    // 2500 / 10000 = 0.25 square units.
    const double PixelArea = C.Len(100) * C.Len(100) / 10000;
    if (Polygon) {
        if (WithStat) {
            TStatPrmImg S;
            StatPolygon(Src, Pt, S);
            I.ToolSum = S.Sum;
            I.ToolArea = S.Num * PixelArea;
        } else {
            // Without statistics the pixels are merely counted for the area, and ToolSum is left
            // as it was.
            I.ToolArea = PolygonPixelCount(Src, Pt) * PixelArea;
        }
    } else if (WithStat) {
        TStatPrmImg S;
        const bool Stripe = ImgToolStateGet()->IsStripePolyline;
        if (T.SubType == 0)
            StatPolyline(Src, Pt, Stripe, NumRoundSat(T.Params[1]), S);
        else
            StatPolygon(Src, Pt, S);
        ToolInfoTakeStat(I, S);
        // An open line has no area of its own, so one is reported only when the vertex polyline is
        // measured as a stripe.
        I.ToolArea = Stripe && T.SubType == 0 ? S.Num * PixelArea : 0;
    }
    auto XY = [&](const char *X, const char *Y, const TPoint &P) {
        return "(" + QString::fromLatin1(X) + ToolInfoNum(C.X(P.X)) + " " + QString::fromLatin1(Y) +
               ToolInfoNum(C.Y(P.Y)) + ")";
    };
    // A freehand outline has no active vertex worth naming, so its first point stands for it.
    if (!Segments)
        return XY("X:", "Y:", At(0));
    if (T.nShowMode == 0)
        return XY("X:", "Y:", At(A));
    return XY("X0:", "Y0:", At(A)) + XY("X1:", "Y1:", Q2);
}

// The images take their polygon group along; the first polygon is armed.
void PolygoneButtonPress(PImgBuffer Buff, int32_t Index, int32_t)
{
    for (int32_t I : ImgWndSelectedOrActive(Buff, Index)) {
        int32_t Group = -1;
        ImgGetPolygonGroup(Buff, I, Group);
        ImgToolSetCurrTypeGroup(Buff, I, ttPolygon, Group);
    }
    int32_t N = 0;
    // The image at Index alone decides between starting a new polygon and activating an existing
    // one; the loop above may have covered several images.
    ImgToolCount(Buff, Index, ttPolygon, -1, N);
    if (N == 0)
        ToolModeStartCreate(Buff, Index, tmCreateWait, ttPolygon, -1);
    else
        ImgWndActivateTool(Buff, Index, ttPolygon, -1, false);
}

} // namespace

void ToolPolygoneInfo(const TToolInfoAt &At, tInfoTool &I)
{
    const TToolImg &T = At.T;
    const bool Polygon = T.TypeTool == ttPolygon;
    I.ToolCoordInf = At.Name + At.Pre + PolygonePolyInfo(At, Polygon, I) + ToolInfoTr(" <$Pnts:$>") +
                     QString::number(int32_t(T.DblCoord.size()));
    const QString Segm = ToolInfoTr(" <$Prev. Segm$>:") + ToolInfoNum(I.ToolSegm1Len) + ToolInfoTr(" <$Next Segm$>:") +
                         ToolInfoNum(I.ToolSegm2Len);
    if (Polygon) {
        if (T.SubType >= 1 && T.SubType <= 3)
            I.ToolCoordInf += Segm;
    } else {
        I.ToolCoordInf += ToolInfoTr(" <$Length$>:") + ToolInfoNum(I.ToolLength);
        if (T.SubType == 0 && ImgToolStateGet()->IsStripePolyline)
            I.ToolCoordInf += ToolInfoTr(" <$Width$>:") + ToolInfoNum(I.ToolThickness);
        if (T.SubType == 0)
            I.ToolCoordInf += Segm;
    }
}

namespace {

// Only the polygons of the chosen groups are drawn.
bool PolygoneInList(TToolImg &T, bool, bool &, bool &)
{
    // Without a hook there is no selection of groups, and each polygon is let through.
    return !PolygnGroupIsSelectedHook || PolygnGroupIsSelectedHook(T.GroupIndex);
}

} // namespace

namespace {

// The label button is lit, not held down, while the labels show.
void PolygoneBarState(const TToolBarAt &At)
{
    At.Slot(At.G.nLabelBtnInd).UpImgIndex = ImgIsLabelVisible(At.Buff, At.Index, At.Type) ? 19 + At.ImageCount : 19;
    At.ResizeLock();
    At.Colour();
}

// A new polygon joins the image's current group.
int32_t PolygoneNewSubType(PImgBuffer Buff, int32_t Index)
{
    // The group travels in place of a sub-type, which is how ToolPolygoneStart reads New.SubType.
    // It stays -1 if the image supplies none.
    int32_t Group = -1;
    ImgGetPolygonGroup(Buff, Index, Group);
    return Group;
}

// Whatever the polygon's shape.
bool PolygonTrailingPoint(int32_t) { return true; }
// Outside 1 to 3, so ToolPolygoneCreateAt starts these with a single point and they have no handle
// steps or segment lengths.
bool PolygoneFixedPoints(int32_t Sub) { return Sub == -2 || Sub == -3 || Sub == -4; }

bool PolygoneFreehand(int32_t Sub) { return Sub == 0; }

// Delete takes the active vertex while more than three remain.
bool PolygoneDeleteVertex(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    // Three vertices are the least that enclose an area, so a triangle is refused and left
    // unchanged.
    if (ImgToolGetPointCount(Buff, Index, Tool) <= 3)
        return false;
    ToolPolygoneDeletePoint(Buff, Index, Tool, true);
    return true;
}

} // namespace

void ToolPolygoneInit()
{
    // The range 1 to 3 in VertexList is repeated in ToolPolygoneCreateAt, PolygoneStepHandle,
    // PolygonePolyInfo and ToolPolygoneInfo. A new vertex sub-type has to be added to each of
    // them, or its handles, creation and readout will disagree.
    ToolKindRegister(ttPolygon, {.Name = "<$Polygon$>",
                                 .MeasureItem = {"mniMeasurePolygon", "Polygon", 6},
                                 .TypeButton = {"btnPolygone", "Polygon", 7},
                                 .MinPoints = 0,
                                 .Bounds = ToolBoundsPolygon,
                                 .MoveRef = ToolMoveRefAllPoints,
                                 .MoveBy = ToolMoveAllPoints,
                                 .Scale = PolygonScaleBy,
                                 .Outline = PolygonRegion,
                                 .Defaults = ToolPolygoneStart,
                                 .KeepInside = ToolPolygoneKeepInside,
                                 .ResetOutside = ToolPolygoneResetOutside,
                                 .PlaceInRect = ToolPolygonePlace,
                                 .HitTest = ToolPolygoneHitTest,
                                 .MouseEdit = ToolPolygoneMouseEdit,
                                 .Draw = ToolPolygoneDraw,
                                 .SetCursor = ToolPolygoneSetCursor,
                                 .KeyDown = ToolPolygoneKeyDown,
                                 .DrawLabel = ToolPolylineDrawLabel,
                                 .MousePress = tpmCreate,
                                 .Create = PolygoneCreateAt,
                                 .Info = ToolPolygoneInfo,
                                 .Summary = ToolSummaryNamed,
                                 .StepHandle = PolygoneStepHandle,
                                 .Buttons = PolygoneButtons,
                                 .Label = {.First = "<$Len=$>",
                                           .Value = &tInfoTool::ToolLength,
                                           .Area = true,
                                           .SumsOnDemand = true},
                                 .NumberLetter = u'G',
                                 .NumberRect = ToolNumberRectPolygon,
                                 .DrawInList = PolygoneInList,
                                 .HandlePoint = ToolHandleActiveVertex,
                                 .SizeEnabled = ImgIsSizePolygonEnable,
                                 .DefaultSubType = PolygoneNewSubType,
                                 .BarState = PolygoneBarState,
                                 .ButtonPress = PolygoneButtonPress,
                                 .VertexList = [](int32_t Sub) { return Sub >= 1 && Sub <= 3; },
                                 .NewButton = true,
                                 .Grouped = true,
                                 .NewSubType = &tImgToolState::PolygoneType,
                                 .ClosedVertices = true,
                                 .TrailingPoint = PolygonTrailingPoint,
                                 .GroupWindow = true,
                                 .RangeFromCursor = true,
                                 .FixedPoints = PolygoneFixedPoints,
                                 .Freehand = PolygoneFreehand,
                                 .DeleteVertex = PolygoneDeleteVertex,
                                 // Its creation spans presses that a series' new images would cut.
                                 .NoneWhileAcquiring = true,
                                 .EndCreateTakesActive = true});
}
