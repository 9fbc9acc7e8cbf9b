// The Polyline's hit test, mouse and key editing, drawing and cursor.
// SubType 0 is broken (vertices placed by clicks, a stripe of half-width
// Params[1] while polylines are shown as stripes), 1 flexible (drawn
// freehand, moved only whole).
#include "toolkinds/ToolPolyline_L.h"

#include "core/Events_H.h"
#include "imagebuffer/BufPxl_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagebuffer/Img_L.h"
#include "services/EventProc_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "toolkinds/ToolKindShared_L.h"
#include "toolkinds/ToolPolygone_L.h"
#include "tools/ImgTool_L.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The gate of the handlers below: a missing tool and a tool of another kind both give null, so one
// check covers both.
PToolImg PolylineOf(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    return T && T->TypeTool == ttPolyline ? T : nullptr;
}

// Capped below INT32_MAX so that a loop counter running up to the count, and the count plus one,
// still fit in int32_t.
int32_t PlCount(const TToolImg &T) { return int32_t(std::min<size_t>(T.DblCoord.size(), INT32_MAX - 1)); }

// The stripe's half-width in whole pixels, bounded for a value from a file.
int32_t PlHalfWidth(const TToolImg &T)
{
    const double W = std::nearbyint(T.Params[1]);
    // The clamp comes before the cast because converting an out-of-range double to an integer is
    // undefined. NaN and infinities give 1. A negative width stays negative, which is why the hit
    // test takes its absolute value.
    return std::isfinite(W) ? int32_t(std::clamp(W, -1e6, 1e6)) : 1;
}

// No point of the segment's box widened by Reach is near (X, Y).
bool PlFar(int32_t X, int32_t Y, const TPoint &A, const TPoint &B, int64_t Reach)
{
    // A cheap rejection before the exact tests. For a segment from (10, 10) to (50, 20) with Reach
    // 5, X = 55 is still examined and X = 56 is far. The 64-bit sums keep extreme coordinates from
    // overflowing.
    return X < int64_t(std::min(A.X, B.X)) - Reach || X > int64_t(std::max(A.X, B.X)) + Reach ||
           Y < int64_t(std::min(A.Y, B.Y)) - Reach || Y > int64_t(std::max(A.Y, B.Y)) + Reach;
}

int32_t PlSegHit(int32_t X, int32_t Y, int32_t Tol, const TPoint &A, const TPoint &B)
{
    // Starts as a miss, since only Code is looked at and the call's own result is dropped.
    int32_t Code = shtMiss;
    GeoSegmentHitTest(X, Y, Tol, A, B, Code);
    return Code;
}

// The buffer is the program's main image buffer, whose releases keep a history.
bool PlInMainBuffer(PImgBuffer Buff)
{
    // Compared by name and not by address, ignoring case.
    return Buff->NameBuff.compare(MainImgBuff.NameBuff, Qt::CaseInsensitive) == 0;
}

// The tick across the direction From -> To at C, S window pixels to each side.
void PlTick(tBufPxl &Bp, const TPoint &From, const TPoint &To, const TPoint &C, int32_t S)
{
    TPoint A, B;
    // A and B are used only when the call succeeds; otherwise no tick is drawn.
    if (GeoPerpPoints(From, To, C, S, A, B))
        BufPxlLineTo(Bp, A, B);
}

} // namespace

// Walks the segments in vertex order and stops at the first hit, so where the line crosses itself
// the earlier segment wins. HitPlace is written only when true is returned.
bool ToolPolylineHitTest(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t X, int32_t Y, TCanvas *,
                         int32_t &HitPlace)
{
    const PToolImg T = PolylineOf(Buff, Index, Tool);
    if (!T || T->DblCoord.size() <= 1)
        return false;
    const int32_t N = PlCount(*T);
    const int32_t Tol = ToolPickDistance;
    const bool Stripe = ImgToolStateGet()->IsStripePolyline && T->SubType == 0;
    const int32_t W = Stripe ? PlHalfWidth(*T) : 1;
    // The box must be widened by the stripe's half-width as well as the pick distance, or PlFar
    // would reject points on the stripe's edges. With a half-width of 10, Reach is the pick
    // distance plus 12.
    const int64_t Reach = int64_t(Tol) + std::abs(int64_t(W)) + 2;
    int32_t Hit = 0;
    TPoint A = ToolRoundPoint(T->DblCoord[0]);
    for (int32_t i = 1; i < N && Hit == 0; ++i) {
        const TPoint B = ToolRoundPoint(T->DblCoord[size_t(i)]);
        if (!PlFar(X, Y, A, B, Reach)) {
            if (Stripe) {
                TPoint C1, C2, C3, C4;
                GeoStripeCorners(A.X, A.Y, B.X, B.Y, W, C1, C2, C3, C4);
                // The stripe's long edges are tried before the centre line, so an edge wins where
                // both are within reach.
                if (PlSegHit(X, Y, Tol, C1, C2) != shtMiss || PlSegHit(X, Y, Tol, C4, C3) != shtMiss)
                    Hit = hpPolylineStripe;
            }
            if (Hit == 0) {
                const int32_t Code = PlSegHit(X, Y, Tol, A, B);
                // A flexible line reports the same place wherever it is touched, ends included,
                // because it is moved only whole.
                if (Code != shtMiss)
                    Hit = T->SubType == 1 ? hpPolylineSegment : Code;
            }
        }
        // Must also run for segments skipped as far, or the next one would start from the wrong
        // vertex.
        A = B;
    }
    if (Hit == 0)
        return false;
    // With sizing off, vertices and stripe edges are reported as a plain segment, so no resize
    // grip is offered.
    if (Hit != hpPolylineUnused && !ImgIsSizePolylineEnable(Buff, ImgToolStateGet()->hMouseImg))
        Hit = hpPolylineSegment;
    HitPlace = Hit;
    return true;
}

uint32_t ToolPolylineMouseEdit(PImgBuffer Buff, tImgToolState &S, int32_t ToolMode, bool &KeepCursorInside)
{
    const int32_t Img = S.hMouseImg, Tool = S.MouseToolInd;
    PToolImg T = PolylineOf(Buff, Img, Tool);
    if (!T)
        return 0;
    const bool Creating = ToolMode == tmCreateWait || ToolMode == tmCreating;
    // Done ahead of the capture check below, so a press on an existing polyline updates the group
    // and marker position even when the function then returns 0.
    if (S.MouseEvent == mePress && !Creating) {
        ImgSetPolygonGroup(Buff, Img, S.MousePlgnGrp);
        int32_t Pos = 0;
        ToolPolygoneGetLabelPos(Buff, Img, Tool, Pos);
        ImgSetPlgnMarkerPos(Buff, Img, Pos);
    }
    // Outside tmCreating, events count only while the mouse is captured.
    if (Tool < 0 || !(S.MouseCaptureMode || ToolMode == tmCreating))
        return 0;
    const TPoint M = ToolMouseImgPoint(Buff, S);
    int32_t DX = 0, DY = 0;
    ToolMouseStep(Buff, S, DX, DY);
    const bool Flexible = T->SubType == 1;
    switch (S.MouseEvent) {
    case mePress:
        if (ToolMode == tmCreating && S.MouseButton == mbLeft)
            ToolPolygonePlaceVertex(Buff, Img, Tool, M, false, S);
        break;
    case meMove: {
        if (T->Enable == 0)
            break;
        const int32_t N = PlCount(*T);
        if (ToolMode == tmCreating && !Flexible) {
            if (N > 0) {
                // While a broken polyline is being created its last vertex follows the mouse. The
                // N > 0 check is needed because back() on an empty list is undefined.
                T->DblCoord.back() = {double(M.X), double(M.Y)};
                ImgToolClearLegendCache(Buff, Img, Tool);
                // During creation MouseToolPos holds a vertex index; during editing it holds a hit
                // place.
                S.MouseToolPos = N - 1;
            }
        } else if (ToolMode == tmCreating) {
            // A vertex for every image pixel of travel, at any zoom.
            if (S.MouseCaptureMode && (N == 0 || std::abs(T->DblCoord[size_t(N - 1)].X - M.X) >= 1 ||
                                       std::abs(T->DblCoord[size_t(N - 1)].Y - M.Y) >= 1)) {
                // Appended only after a full pixel of travel in X or Y: with the last vertex at
                // (10, 10), a repeated (10, 10) adds nothing and (11, 10) adds one.
                T->DblCoord.push_back({double(M.X), double(M.Y)});
                ImgToolClearLegendCache(Buff, Img, Tool);
                // N was taken before the append, so it is the index of the new vertex.
                S.MouseToolPos = N;
            }
        } else if (S.MouseCaptureMode && !ToolLimitSelMove(Buff, Img, Tool, DX, DY)) {
            const int32_t Pos = S.MouseToolPos;
            // An exact match: Shift and the left button with a further modifier held does not
            // count.
            const bool ShiftLeft = S.KeyShiftState == (ssShift | ssLeft);
            if ((ShiftLeft && (Pos == hpPolylineSegStart || Pos == hpPolylineStripe || Pos == hpPolylineSegEnd ||
                               Pos == hpPolylineSegment)) ||
                (Pos == hpPolylineSegment && Flexible)) {
                // Moving the whole line skips the sizing checks, which guard only changes of shape
                // and width below.
                ToolPolygoneMoveWhole(Buff, Img, Tool, DX, DY);
            } else if (ImgIsSizePolylineEnable(Buff, Img) && ImgToolGetCanResize(Buff, Img, Tool)) {
                if (Pos == hpPolylineStripe) {
                    // The grabbed tool's own active vertex and the next one
                    // make the segment; without both the width is 0.
                    const int32_t K = T->iActPoint;
                    double Half = 0;
                    // The half-width becomes the mouse's distance from the segment's line: with
                    // vertices (0, 0) and (100, 0) and the mouse at (30, 12) it is 12.
                    if (N >= 2 && K >= 0 && K + 1 < N)
                        Half = GeoPointLineDistance(ToolRoundPoint(T->DblCoord[size_t(K + 1)]),
                                                    ToolRoundPoint(T->DblCoord[size_t(K)]), M);
                    ImgToolSetParam(Buff, Img, Tool, 1, Half);
                } else if (Pos == hpPolylineSegStart || Pos == hpPolylineSegEnd || (Pos == hpPolylineSegment && !Flexible)) {
                    ToolPolygoneDragVertices(Buff, Img, Tool, Pos, false, DX, DY);
                }
            }
        }
        break;
    }
    case meRelease:
        if (S.MouseButton == mbLeft && PlInMainBuffer(Buff)) {
            int32_t Ord = -1;
            // A flexible line being created is recorded on release, but a broken one is not, as
            // its clicks are still adding vertices. Outside creation only the call's success
            // matters; Ord itself is unused.
            if (ToolMode == tmCreating ? Flexible : ImgToolGetOrdinal(Buff, Img, Tool, Ord))
                ToolHistoryPush(Buff, Img);
        }
        ImgToolKeepInside(Buff, Img, S.MouseToolType, Tool, KeepCursorInside);
        break;
    default:
        break;
    }
    return tmeAll;
}

void ToolPolylineDraw(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &, double Zoom, bool ForPrint)
{
    const PToolImg T = PolylineOf(Buff, Index, Tool);
    if (!T || T->DblCoord.size() < 2)
        return;
    const tImgToolState &S = *ImgToolStateGet();
    int32_t Mode = 0, NT = -1, NS = -1;
    ImgGetToolMode(Buff, S.hMouseImg, Mode, NT, NS);
    int32_t Cur = -1;
    ImgToolGetCurrType(Buff, Index, Cur);
    const int32_t N = PlCount(*T);
    TDynPointArr W(static_cast<size_t>(N));
    // Rounded to whole image pixels before zooming, so the drawn vertices agree with those used by
    // the hit test.
    for (int32_t i = 0; i < N; ++i)
        W[size_t(i)] = ToolToWindow(Zoom, ToolRoundPoint(T->DblCoord[size_t(i)]));
    int32_t Sz = 0;
    ScaleMul(Zoom, ToolHandleSize, Sz);
    tBufPxl &Bp = T->BufPxl;
    const bool Broken = T->SubType != 1;
    const int32_t A = T->iActPoint;
    if (!(Broken && S.IsStripePolyline)) {
        bool Start = false, End = false;
        // During creation only the start gets a tick, since the last vertex is still moving with
        // the mouse.
        if (Broken && (Mode == tmCreating || Mode == tmCreatingArc)) {
            Start = true;
        } else if (Broken) {
            // An end loses its tick when it is the active vertex. With four vertices and vertex 0
            // active only the far end is ticked; with segment 0 active both ends are.
            Start = T->nShowMode == 1 || A != 0;
            End = A != N - 1;
        } else {
            Start = A != 0;
            End = A != N - 1;
        }
        if (Start)
            PlTick(Bp, W[0], W[1], W[0], Sz);
        if (End)
            PlTick(Bp, W[size_t(N - 2)], W[size_t(N - 1)], W[size_t(N - 1)], Sz);
    }
    if (!Broken) {
        for (int32_t i = 1; i < N; ++i)
            BufPxlLineTo(Bp, W[size_t(i - 1)], W[size_t(i)]);
        return;
    }
    // The half-width is scaled to window pixels, so 10 at zoom 2 gives 20; with stripes off it is
    // 0.
    BufPxlPolyline(Bp, W, N - 1, S.IsStripePolyline ? ToolRoundInt(Zoom * T->Params[1]) : 0, false);
    int32_t Active = -1;
    // The active handle is left out of prints and drawn only on the active tool while its type is
    // the current one.
    if (!ForPrint && Cur == NT && ImgToolFindActive(Buff, Index, ttPolyline, 0, Active) && Active == Tool) {
        const bool Kept = BufPxlTranslucentFill;
        BufPxlTranslucentFill = false;
        ToolDrawActivePoint(Buff, Index, Tool, Zoom);
        // The fill switch is global, so it must be put back or later drawing would inherit the
        // change.
        BufPxlTranslucentFill = Kept;
    }
}

void ToolPolylineSetCursor(PImgBuffer Buff, tImgToolState &S)
{
    const PToolImg T = PolylineOf(Buff, S.hMouseImg, S.MouseToolInd);
    if (!T)
        return;
    const int32_t Pos = S.MouseToolPos;
    // Selection or Shift alone overrides the hit place. A place matched by no branch leaves the
    // cursor as it was.
    if (T->Select || S.KeyShiftState == ssShift)
        ToolSetCursor(Buff, S.hMouseImg, 4);
    else if (Pos == hpPolylineSegment)
        ToolSetCursor(Buff, S.hMouseImg, 100);
    else if (Pos == hpPolylineSegStart || Pos == hpPolylineSegEnd)
        ToolSetCursor(Buff, S.hMouseImg, 105);
    else if (Pos == hpPolylineStripe)
        ToolSetCursor(Buff, S.hMouseImg, 4);
}

namespace {

// Every vertex with Shift and of a flexible polyline; the active vertex or
// segment of a broken one.
bool PlKeyPick(PImgBuffer Buff, int32_t Index, int32_t Tool, const TToolImg &T, bool Shift, int32_t &First,
               int32_t &Second)
{
    // First and Second stay as the caller set them, which here stands for the whole line.
    if (Shift || T.SubType == 1)
        return true;
    if (T.SubType != 0 || !ImgIsSizePolylineEnable(Buff, Index) || !ImgToolGetCanResize(Buff, Index, Tool))
        return false;
    // An active vertex from a file may lie past the list: nothing moves then.
    const int32_t N = PlCount(T), K = T.iActPoint;
    // Written before the range check, so the caller may use it only when true is returned.
    First = K;
    if (T.nShowMode == 0)
        return K >= 0 && K < N;
    Second = K + 1;
    // With four vertices, segment 2 gives the pair 2 and 3, while 3 is refused because no vertex
    // follows it.
    return T.nShowMode == 1 && K >= 0 && K + 1 < N;
}

} // namespace

bool ToolPolylineKeyDown(PImgBuffer Buff, int32_t Index, int32_t Tool, uint16_t Key, bool, bool Shift, bool)
{
    // The kind is checked first, so keys for another tool return false untouched. PlKeyPick tells
    // the shared key code which vertices to move; Ctrl and Alt are ignored.
    return PolylineOf(Buff, Index, Tool) && ToolPolyKeyDown(Buff, Index, Tool, Key, Shift, PlKeyPick);
}
