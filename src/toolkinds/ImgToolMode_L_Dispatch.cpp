/*
 * Finds which tool, vertex or segment lies under a point, and routes hit tests, keys, cursors and
 * handle points to the operations registered for a tool's kind. Window coordinates are first
 * divided by the zoom, and the shared pick distance is scaled with them for the length of the
 * search. Each candidate then goes through ToolKindHitTest, which lends it a canvas, and the
 * polygon and polyline pickers refine a hit into an active point and a segment flag stored in the
 * tool. The last function moves the selected tools together, kept within the image.
 */
#include "toolkinds/ImgToolMode_L.h"

#include "core/Errors_L.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagebuffer/ImgZoom_L.h"
#include "imagebuffer/Img_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "toolkinds/ToolLine_L.h"
#include "toolkinds/ToolPolygone_L.h"
#include "toolkinds/ToolStripe_L.h"
#include "tools/ImgTool_L.h"
#include "tools/ToolKind_L.h"

#include <algorithm>
#include <cmath>

namespace {


// Only Code carries the answer; it starts as a miss and the call's own result is not looked at.
int32_t SegmentHit(int32_t X, int32_t Y, int32_t Tol, const TPoint &A, const TPoint &B)
{
    int32_t Code = shtMiss;
    GeoSegmentHitTest(X, Y, Tol, A, B, Code);
    return Code;
}

// The polygon's mapping of a segment answer onto (point, segment flag).
bool SegmentPick(int32_t Code, int32_t I, int32_t &Point, int32_t &Segment)
{
    switch (Code) {
    case shtFirstEnd: Point = I - 1; Segment = 0; return true;
    case shtSecondEnd: Point = I; Segment = 0; return true;
    case shtAlong: Point = I - 1; Segment = 1; return true;
    default: return false;
    }
}

// The first segment that answers wins, so a vertex shared by two segments is reported by the
// earlier one. P must not be empty, as the closing test reads P[N - 1] and P[0]; ToolPickSegment
// turns away tools with fewer than two coordinates beforehand.
bool PickPolygon(const TDynPointArr &P, int32_t X, int32_t Y, int32_t Pick,
                 int32_t &Point, int32_t &Segment)
{
    const int32_t N = int32_t(P.size());
    for (int32_t i = 1; i < N; ++i)
        if (SegmentPick(SegmentHit(X, Y, Pick, P[size_t(i - 1)], P[size_t(i)]), i, Point, Segment))
            return true;
    // The closing segment counts only along its length; its ends are the
    // first and last points, found above.
    if (SegmentHit(X, Y, Pick, P[size_t(N - 1)], P[0]) == shtAlong) {
        Point = N - 1;
        Segment = 1;
        return true;
    }
    return false;
}

bool PickPolyline(const TToolImg &T, const TDynPointArr &P, int32_t X, int32_t Y, int32_t Pick,
                  int32_t &Point, int32_t &Segment)
{
    const bool Stripe = ImgToolStateGet()->IsStripePolyline;
    const double HalfW = Stripe ? std::nearbyint(T.Params[1]) : 1.0;
    // Clamped before the cast, since converting a double beyond the int32_t range is undefined; a
    // value that is not finite becomes 1.
    const int32_t W = std::isfinite(HalfW) ? int32_t(std::clamp(HalfW, -1e6, 1e6)) : 1;
    const int32_t N = int32_t(P.size());
    const int32_t A = T.iActPoint;
    for (int32_t i = 1; i < N; ++i) {
        const TPoint &P0 = P[size_t(i - 1)], &P1 = P[size_t(i)];
        TPoint C1, C2, C3, C4;
        GeoStripeCorners(P0.X, P0.Y, P1.X, P1.Y, W, C1, C2, C3, C4);
        for (const auto &[E0, E1] : {std::pair{C1, C2}, std::pair{C4, C3}}) {
            const int32_t Code = SegmentHit(X, Y, Pick, E0, E1);
            // A plain polyline ignores both edges and is picked by its centre line below; a stripe
            // tries its edges first.
            if (!Stripe || Code == shtMiss)
                continue;
            if (Code == shtAlong) {
                Point = i - 1;
                Segment = 1;
            } else {
                Segment = 0;
                // A corner hit does not say which vertex is meant by its end code, so the vertex
                // active until now decides. With N = 5 and i = 2, an active point 0, 1 or 4 gives
                // point 1, while 2 or 3 gives point 2.
                if (A == i - 1)
                    Point = A;
                else if (A == N - 1 || (A == i - 2 && i > 1))
                    Point = i - 1;
                else
                    Point = i;
            }
            return true;
        }
        if (SegmentPick(SegmentHit(X, Y, Pick, P0, P1), i, Point, Segment))
            return true;
    }
    return false;
}

// The kind's record when it has the operation, else nullptr.
template <typename Fn> Fn KindOp(int32_t Type, Fn TToolKind::*Op)
{
    const TToolKind *K = ToolKindFind(Type);
    return K ? K->*Op : nullptr;
}

} // namespace

// Turns the pick distance from window into image pixels until the scope ends: a distance of 6
// becomes 3 at zoom 2 and 12 at zoom 0.5, but not less than Min. An unusable zoom leaves the
// distance unscaled. Nested scopes would scale twice.
TToolPickScope::TToolPickScope(double Zoom, int32_t Min) : FKept(ToolPickDistance)
{
    const double Q = Zoom > 0 && std::isfinite(Zoom) ? std::nearbyint(FKept / Zoom) : double(FKept);
    ToolPickDistance = Q < Min ? Min : int32_t(std::min(Q, 1e6));
}

TToolPickScope::~TToolPickScope() { ToolPickDistance = FKept; }

TToolsCanvasScope::TToolsCanvasScope(PImgBuffer Buff, int32_t Index, TCanvas *Canvas)
    : FBuff(Buff), FIndex(Index), FActive(Canvas != nullptr)
{
    if (FActive)
        ImgToolsSetCanvas(Buff, Index, Canvas);
}

TToolsCanvasScope::~TToolsCanvasScope()
{
    // The pointers are cleared, not put back to what they were, so an inner scope on the same
    // image also ends the loan of an outer one.
    if (FActive)
        ImgToolsSetCanvas(FBuff, FIndex, nullptr);
}

void ImgToolsSetCanvas(PImgBuffer Buff, int32_t Index, TCanvas *Canvas)
{
    int32_t N = 0;
    ImgToolCount(Buff, Index, -1, -1, N);
    for (int32_t i = 0; i < N; ++i)
        if (const PToolImg T = ImgToolGet(Buff, Index, i))
            T->BufPxl.bpCanvas = Canvas;
}

bool ToolKindHitTest(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t X, int32_t Y, int32_t &HitPlace)
{
    if (Tool == -1)
        return false;
    // Cleared before the tool is looked up, so later failures report hpNone; a Tool of -1 leaves
    // the caller's value untouched.
    HitPlace = hpNone;
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T)
        return false;
    const TToolKind *K = ToolKindFind(T->TypeTool);
    if (!K || !K->HitTest)
        return false;
    TCanvas *Canvas = ImgHasWnd(Buff, Index) ? ImgWndGetCanvas(Buff, Index) : nullptr;
    if (K->HitNeedsCanvas && !Canvas)
        return false;
    // The window's canvas is lent to the tools for the test only: a tool
    // copied meanwhile must not keep a canvas that may go away.
    const TToolsCanvasScope Lent(Buff, Index, Canvas);
    try {
        return K->HitTest(Buff, Index, Tool, X, Y, Canvas, HitPlace);
    } catch (const EPictoraError &) {
        // Numbers beyond the pixel range (the readers bring a file's within
        // it; other sources may not): such a tool is skipped, as it would
        // otherwise raise on every move of the mouse.
        HitPlace = hpNone;
        return false;
    }
}

bool ToolHitTestType(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t WindowX, int32_t WindowY,
                     int32_t &Tool)
{
    Tool = -1;
    tImgToolState &S = *ImgToolStateGet();
    // Reset before the index check, so a failed search leaves no position from an earlier hit.
    S.MouseToolPos = -1;
    if (!ImgIndexValid(Buff, Index))
        return false;
    const double Zoom = ImgGetZoomFactor(Buff, Index);
    int32_t X = 0, Y = 0;
    ScaleDivXY(Zoom, WindowX, WindowY, X, Y);
    // Must stay alive through the loop, because the hit tests and pickers work in image pixels.
    const TToolPickScope Pick(Zoom, ToolPickMinimum);
    int32_t I = -1;
    while (ImgToolFindNext(Buff, Index, ToolType, -1, I)) {
        int32_t Place = 0;
        if (ImgToolGetVisible(Buff, Index, I) && ToolKindHitTest(Buff, Index, I, X, Y, Place)) {
            Tool = I;
            S.MouseToolPos = Place;
            return true;
        }
    }
    return false;
}

bool ToolKindKeyDown(PImgBuffer Buff, int32_t Index, int32_t Tool, uint16_t Key, bool Ctrl, bool Shift, bool Alt)
{
    if (!ImgToolIsValid(Buff, Index, Tool))
        return false;
    const auto Fn = KindOp(ImgToolGetType(Buff, Index, Tool), &TToolKind::KeyDown);
    return Fn && Fn(Buff, Index, Tool, Key, Ctrl, Shift, Alt);
}

void ToolKindSetCursor(PImgBuffer Buff, int32_t ToolMode, tImgToolState &State)
{
    if (ToolMode != tmNone)
        return;
    if (const auto Fn = KindOp(State.MouseToolType, &TToolKind::SetCursor))
        Fn(Buff, State);
    else
        ToolSetCursor(Buff, State.hMouseImg, 0);
}

// The point stays (0, 0) when the tool or its HandlePoint operation is missing, which a caller
// cannot tell from a real handle there.
void ToolGetHandlePoint(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t &X, int32_t &Y, int32_t HitPlace)
{
    X = 0;
    Y = 0;
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T)
        return;
    const TToolKind *K = ToolKindFind(T->TypeTool);
    if (!K || !K->HandlePoint)
        return;
    const TPoint R = K->HandlePoint(Buff, Index, Tool, *T, HitPlace);
    X = R.X;
    Y = R.Y;
}

bool ToolPickSegment(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t X, int32_t Y)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T || T->DblCoord.size() < 2)
        return false;
    const bool Vertices = ToolKindVertexList(T->TypeTool, T->SubType);
    const bool Polygon = Vertices && ToolKindIs(T->TypeTool, &TToolKind::ClosedVertices);
    const bool Polyline = Vertices && !Polygon;
    if (!Polygon && !Polyline)
        return false;
    const TDynPointArr P = ToolGetPoints(*T);
    // Seeded with the present values, and the tool is written only after a hit, so a miss changes
    // nothing. PickPolyline also relies on the old iActPoint still being in the tool.
    int32_t Point = T->iActPoint, Segment = T->nShowMode;
    const bool Hit = Polygon ? PickPolygon(P, X, Y, ToolPickDistance, Point, Segment)
                             : PickPolyline(*T, P, X, Y, ToolPickDistance, Point, Segment);
    if (!Hit)
        return false;
    T->iActPoint = Point;
    T->nShowMode = Segment;
    ImgToolStateGet()->PolylinePntNum = Point;
    return true;
}

bool ToolPickSegmentAt(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t WindowX, int32_t WindowY)
{
    if (!ImgIndexValid(Buff, Index))
        return false;
    const double Zoom = ImgGetZoomFactor(Buff, Index);
    int32_t X = 0, Y = 0;
    ScaleDivXY(Zoom, WindowX, WindowY, X, Y);
    const TToolPickScope Pick(Zoom, ToolPickMinimum);
    int32_t I = -1;
    while (ImgToolFindNext(Buff, Index, ToolType, -1, I)) {
        int32_t Place = 0;
        if (ImgToolGetVisible(Buff, Index, I) && ToolKindHitTest(Buff, Index, I, X, Y, Place) &&
            !ImgToolGetSelect(Buff, Index, I)) {
            // The result is ignored: a hit on an unselected tool counts even when no vertex or
            // segment was picked.
            ToolPickSegment(Buff, Index, I, X, Y);
            return true;
        }
    }
    return false;
}

bool ToolLimitSelMove(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t DX, int32_t DY)
{
    if (!ImgIndexValid(Buff, Index) || ImgGetCenterLock(Buff, Index) != 0)
        return false;
    TRect U;
    if (!ImgToolIsValid(Buff, Index, Tool) || !ImgToolGetSelect(Buff, Index, Tool) ||
        !ImgToolGetBoundRect(Buff, Index, Tool, U))
        return false;
    std::vector<int32_t> Group;
    int32_t N = 0;
    ImgToolCount(Buff, Index, -1, -1, N);
    for (int32_t i = 0; i < N; ++i) {
        const PToolImg T = ImgToolGet(Buff, Index, i);
        if (!T || T->TypeTool == ToolTypeFree || !T->Select)
            continue;
        if (!T->Visible && !ImgIsToolBkgVisible(Buff, Index, T->TypeTool))
            continue;
        TRect R;
        if (!ImgToolGetBoundRect(Buff, Index, i, R))
            continue;
        // U grows to enclose all tools that will move, so one limit serves the whole group and
        // their relative positions hold. This needs the full pass before the first move.
        RectUnion(U, R, U);
        Group.push_back(i);
    }
    int32_t W = 0, H = 0;
    ImgGetSize(Buff, Index, W, H);
    // The bounds are inclusive: a width of 100 allows x from 0 to 99.
    RectLimitMove(U, TRect{0, 0, W - 1, H - 1}, DX, DY);
    for (int32_t i : Group)
        ImgToolMoveBy(Buff, Index, i, DX, DY);
    return true;
}
