// The Polygon's hit test, inside test, number box, mouse and key editing,
// drawing, cursor, and the vertex operations of its popup menu. SubType is
// the kind of outline (0 free, 1 broken, 2 smooth in, 3 smooth out; other
// values behave as free but take no editing); GroupIndex is the group.
#include "toolkinds/ToolPolygone_L.h"

#include "core/Events_H.h"
#include "imagebuffer/BufPxl_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagebuffer/ImgZoom_L.h"
#include "imagebuffer/Img_L.h"
#include "services/EventProc_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Mouse_L.h"
#include "services/Msg_L.h"
#include "toolkinds/ImgToolModeRes_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "toolkinds/ToolKindShared_L.h"
#include "toolkinds/ToolLabel_L.h"
#include "tools/ImgTool_L.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Tells where a pixel falls on a polygon, turns mouse and key input into changes of its vertices,
// and paints the result. The hit test yields a place code; the mouse and cursor code read theirs
// from S.MouseToolPos, while keys and drawing go by the tool's Hitplace, with iActPoint naming the
// vertex or edge meant. Vertices are kept as doubles in DblCoord and rounded to whole pixels for
// testing and drawing, so both see the same outline. Helpers that look the tool up with ImgToolGet
// also serve the polyline; those using PolygonOf refuse it. Code that changes vertices in place
// drops the legend cache afterwards, and a history entry is pushed once an edit is complete.
PToolImg PolygonOf(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    return T && T->TypeTool == ttPolygon ? T : nullptr;
}

// False for 0 and for unknown sub-types alike, so callers that must tell these two apart compare
// SubType with 0 themselves.
bool PolygonVertexKind(int32_t Sub) { return Sub >= 1 && Sub <= 3; }
bool PolygonSmooth(int32_t Sub) { return Sub == 2 || Sub == 3; }

int32_t PolyHit(int32_t X, int32_t Y, int32_t Tol, const TPoint &A, const TPoint &B)
{
    // Rotating onto the segment's axis costs a sine and a cosine: a point
    // well outside the segment's box cannot be near it.
    const int64_t M = int64_t(Tol) + 2;
    // The sums are 64-bit, so coordinates near the int32 limits cannot wrap. With Tol 5 the margin
    // is 7: for a segment spanning X 10 to 20, X 27 still goes on to the exact test and X 28 is a
    // miss.
    if (X < int64_t(std::min(A.X, B.X)) - M || X > int64_t(std::max(A.X, B.X)) + M ||
        Y < int64_t(std::min(A.Y, B.Y)) - M || Y > int64_t(std::max(A.Y, B.Y)) + M)
        return shtMiss;
    // Starts as a miss, so that is the answer unless the call below sets another code.
    int32_t Code = shtMiss;
    GeoSegmentHitTest(X, Y, Tol, A, B, Code);
    return Code;
}

// One end of an interval of the segment's parameter, N / D with D > 0.
struct TPolyBound {
    // Kept as an exact fraction, because a rounded parameter could put a segment that just touches
    // a pixel's border on the wrong side.
    int64_t N = 0, D = 1;
    // Whether the end itself belongs to the interval.
    bool Closed = true;
};

// Orders two bounds by value alone, answering -1, 0 or 1; Closed is left for the caller to weigh
// when they are equal.
int PolyCompare(const TPolyBound &A, const TPolyBound &B)
{
    // Cross-multiplying keeps the order because both denominators are positive. Numerator and
    // denominator can each need about 33 bits, so the products may not fit in 64.
    const __int128 L = __int128(A.N) * B.D, R = __int128(B.N) * A.D;
    return L < R ? -1 : L > R ? 1 : 0;
}

// Narrows [Lo, Hi] to the parameters where A + t (B - A) has its coordinate
// in [P, P + 1) along one axis; false when nothing is left.
bool PolyClip(int64_t A, int64_t B, int64_t P, TPolyBound &Lo, TPolyBound &Hi)
{
    const int64_t D = B - A;
    // The segment does not move along this axis, so it is in the strip for its whole length or not
    // at all, and Lo and Hi stay as they are.
    if (D == 0)
        return A >= P && A < P + 1;
    // Entering at P (closed) and leaving at P + 1 (open), in the direction of travel.
    TPolyBound In{D > 0 ? P - A : A - P - 1, D > 0 ? D : -D, D > 0};
    // From 0 to 4 with P 2, the segment is in the strip from 2/4 (closed) to 3/4 (open).
    // Travelling back from 4 to 0 it enters after 1/4 (open) and leaves at 2/4 (closed), which is
    // why the closed flag changes sides with the direction.
    TPolyBound Out{D > 0 ? P + 1 - A : A - P, D > 0 ? D : -D, D < 0};
    const int C1 = PolyCompare(In, Lo);
    // At equal values an open bound replaces a closed one, since it is the narrower; the upper end
    // follows the same rule.
    if (C1 > 0 || (C1 == 0 && !In.Closed))
        Lo = In;
    const int C2 = PolyCompare(Out, Hi);
    if (C2 < 0 || (C2 == 0 && !Out.Closed))
        Hi = Out;
    const int C = PolyCompare(Lo, Hi);
    // When both ends meet, one parameter is left, and it counts only if neither end excludes it.
    return C < 0 || (C == 0 && Lo.Closed && Hi.Closed);
}

// The segment from A to B passes through pixel (X, Y), the square
// [X, X + 1) x [Y, Y + 1): the pen's one-pixel outline lies on such pixels.
bool PolyTouches(int64_t X, int64_t Y, const TPoint &A, const TPoint &B)
{
    // A cheap rejection before the fractions. It lets the column and row just before the segment's
    // box through; PolyClip then rejects them.
    if (X < std::min<int64_t>(A.X, B.X) - 1 || X > std::max<int64_t>(A.X, B.X) ||
        Y < std::min<int64_t>(A.Y, B.Y) - 1 || Y > std::max<int64_t>(A.Y, B.Y))
        return false;
    // Starts with the whole segment, both ends included. The Y clip narrows what the X clip left,
    // so one common parameter must satisfy both axes. For (0, 0) to (2, 1), pixel (1, 0) is
    // touched from 1/2 up to 1, while pixel (1, 1) would need exactly 1, which the X clip has
    // excluded.
    TPolyBound Lo{0, 1, true}, Hi{1, 1, true};
    return PolyClip(A.X, B.X, X, Lo, Hi) && PolyClip(A.Y, B.Y, Y, Lo, Hi);
}

// Rounds as ToolRoundInt does (halves to even), without a library call for
// the coordinates an image can have: the hover test rounds every vertex.
inline int32_t PolyRound(double V)
{
    // Doubles of this size are spaced 1 apart, so the addition itself rounds to a whole number and
    // the subtraction recovers it: 2.5 gives 2 and 3.5 gives 4. This relies on the default
    // rounding mode and on the compiler not simplifying the two operations away.
    constexpr double Magic = 6755399441055744.0; // 1.5 * 2^52
    // A NaN fails this comparison as well as large values do, so both take the library path and
    // not the cast.
    if (std::fabs(V) < 1e9)
        return int32_t((V + Magic) - Magic);
    return ToolRoundInt(V);
}

// Vertex I rounded to whole pixels.
TPoint PolyPoint(const TToolImg &T, size_t I) { return {PolyRound(T.DblCoord[I].X), PolyRound(T.DblCoord[I].Y)}; }

// The inside test of one pixel, edge by edge along the closed outline (each
// vertex once as the end of an edge): the bounds, the crossings of the row
// through the pixel's centre, and whether an edge passes through the pixel.
struct TPolyInside {
    int64_t X, Y;
    double SX, SY;
    // Bounds of the rounded vertices, started inside out so that the first vertex replaces them
    // all.
    int32_t L = INT32_MAX, T = INT32_MAX, R = INT32_MIN, B = INT32_MIN;
    // Odd is the parity of the edges crossed to the right of the pixel's centre.
    bool Odd = false, OnEdge = false;

    // Vertices are whole numbers and the centre lies at a half, so the row tested cannot run
    // through a vertex and no crossing is counted twice there.
    TPolyInside(int32_t PX, int32_t PY) : X(PX), Y(PY), SX(PX + 0.5), SY(PY + 0.5) {}
    void Edge(const TPoint &A, const TPoint &C)
    {
        L = std::min(L, C.X);
        R = std::max(R, C.X);
        T = std::min(T, C.Y);
        B = std::max(B, C.Y);
        // True only when the ends lie on opposite sides of the row, so the division below cannot
        // be by zero. For pixel (1, 1) the row is 1.5: an edge from (4, 0) to (4, 4) crosses it at
        // X 4, right of 1.5, and flips Odd; the same edge at X 0 lies to the left and does not.
        if ((A.Y > SY) != (C.Y > SY)) {
            const double XC = A.X + (SY - A.Y) * (double(C.X) - A.X) / (double(C.Y) - A.Y);
            if (SX < XC)
                Odd = !Odd;
        }
        // One touching edge settles it, so later edges skip the costlier exact test.
        if (!OnEdge && PolyTouches(X, Y, A, C))
            OnEdge = true;
    }
    // Left and top edges belong to the box, right and bottom do not.
    bool Inside() const { return R != L && B != T && X >= L && X < R && Y >= T && Y < B && !OnEdge && Odd; }
    // The edges from vertex I - 1 on while both their ends lie more than M
    // rows (after rounding) above or below the pixel: such an edge neither
    // crosses its row, touches it nor comes within M - 2 of it, so only the
    // bounds take its end. Rounding keeps order: the bounds of the doubles,
    // rounded at the end, are those of the rounded vertices. Not finite
    // coordinates are never far. Answers the first edge not skipped.
    size_t SkipFar(const TDoublePoint *P, size_t I, size_t N, double M)
    {
        // The extra half covers the rounding of the vertices. With Y 100 and M 7 the upper limit
        // is 107.5, and anything beyond it rounds to 108 or more, which is over 7 rows away.
        const double Lo = double(Y) - M - 0.5, Hi = double(Y) + M + 0.5;
        double L0 = DL, R0 = DR, T0 = DT, B0 = DB; // kept in registers
        for (; I < N; ++I) {
            const double AY = P[I - 1].Y, CY = P[I].Y;
            // Both ends must be far on the same side; an edge from far above to far below still
            // crosses the row and has to be tested.
            if (!((AY > Hi && CY > Hi) || (AY < Lo && CY < Lo)))
                break;
            L0 = std::min(L0, P[I].X);
            R0 = std::max(R0, P[I].X);
            T0 = std::min(T0, CY);
            B0 = std::max(B0, CY);
        }
        // Stored back so that the next call goes on widening the same bounds.
        DL = L0, DR = R0, DT = T0, DB = B0;
        return I;
    }
    // Merges the bounds of the skipped edges into the whole-pixel ones. It has to run before
    // Inside(), which would otherwise judge by a box lacking the skipped vertices.
    void FoldBounds()
    {
        // No edge was skipped, so the bounds still hold their infinite start values, which must
        // not reach the rounding.
        if (DL > DR)
            return;
        L = std::min(L, PolyRound(DL));
        R = std::max(R, PolyRound(DR));
        T = std::min(T, PolyRound(DT));
        B = std::max(B, PolyRound(DB));
    }
    // The unrounded bounds of the edge ends SkipFar passed over, kept apart from L, T, R and B
    // until FoldBounds.
    double DL = HUGE_VAL, DR = -HUGE_VAL, DT = HUGE_VAL, DB = -HUGE_VAL;
};

TDoublePoint PolyAdd(const TDoublePoint &P, double DX, double DY) { return {P.X + DX, P.Y + DY}; }

// The vertex branch's index of a dragged vertex, -1 when the tool has no such vertex.
int32_t PolyVertex(const TToolImg &T, int32_t K)
{
    // The sign is tested first, because a negative index converted to size_t would become a huge
    // number.
    return K >= 0 && size_t(K) < T.DblCoord.size() ? K : -1;
}

} // namespace

// ---------------------------------------------------------------------------
// Inside test and number box.

bool ToolPolygoneIsInsidePts(const TDynDoublePointArr &Pts, int32_t X, int32_t Y)
{
    const size_t N = Pts.size();
    if (N < 2)
        return false;
    // The fill covers the pixels whose centres the outline encloses (even-odd);
    // the pen's pixels, on the edges, are drawn over it.
    TPolyInside In(X, Y);
    const auto Round = [](const TDoublePoint &D) { return TPoint{PolyRound(D.X), PolyRound(D.Y)}; };
    // Starting from the last vertex makes the closing edge the first one tested, so the loop needs
    // no special case for it.
    TPoint A = Round(Pts[N - 1]);
    for (size_t i = 0; i < N; ++i) {
        const TPoint C = Round(Pts[i]);
        In.Edge(A, C);
        A = C;
    }
    // For the square (0, 0), (4, 0), (4, 4), (0, 4) the pixels from 1 to 3 on both axes are
    // inside: column 0 and row 0 lie on edges, and column 4 and row 4 are outside the box.
    return In.Inside();
}

bool ToolPolygoneIsInside(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t X, int32_t Y)
{
    // Works for whatever kind of tool is at the index, and on the straight outline through the
    // vertices even if the polygon is drawn as a curve.
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    return T && ToolPolygoneIsInsidePts(T->DblCoord, X, Y);
}

bool ToolPolygoneGetLabelPos(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t &Code)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    // A missing tool gives code 0, and the answer is still true.
    Code = T ? ToolRoundInt(T->Params[0]) : 0;
    return true;
}

bool ToolNumberRectPolygon(PImgBuffer Buff, int32_t Index, int32_t Tool, double Zoom, TCanvas &Canvas, TRect &Box)
{
    // Also serves polylines; the kind only decides whether a smooth curve replaces the vertices.
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T || T->DblCoord.size() < 2)
        return false;
    const TDynPointArr P = ToolGetPoints(*T);
    const bool Smooth = T->TypeTool == ttPolygon && PolygonSmooth(T->SubType);
    TPoint S = P[0];
    TDynPointArr Curve;
    if (Smooth) {
        // A smooth polygon starts from the middle of its first edge instead of from a vertex,
        // which the curve need not pass through. The sums are 64-bit so that large coordinates
        // cannot overflow.
        S = {int32_t((int64_t(P[0].X) + P[1].X) / 2), int32_t((int64_t(P[0].Y) + P[1].Y) / 2)};
        Curve = GeoSmoothCurve(P, 30, T->SubType == 2);
    }
    const TDynPointArr &C = Smooth ? Curve : P;
    const size_t M = C.size();
    const int32_t Code = ToolRoundInt(T->Params[0]);
    // The sums begin with the start point and the loop with index 1, so S stands for element 0 and
    // the average for code 9 is over M points.
    int64_t SumX = S.X, SumY = S.Y;
    // Code 11 keeps the start point, so the walk is not needed.
    if (Code != 11)
        for (size_t k = 1; k < M; ++k) {
            const TPoint &Q = C[k];
            // Picks the point with the largest Y (4), largest X (6) or smallest Y (8), or sums for
            // the mean (9); other codes take the smallest X. The strict comparisons keep the
            // earlier point on a tie.
            switch (Code) {
            case 4: if (Q.Y > S.Y) S = Q; break;
            case 6: if (Q.X > S.X) S = Q; break;
            case 8: if (Q.Y < S.Y) S = Q; break;
            case 9: SumX += Q.X; SumY += Q.Y; break;
            default: if (Q.X < S.X) S = Q; break;
            }
        }
    // An empty curve leaves S at its start point and avoids dividing by zero. The mean is cut
    // towards zero, not rounded.
    if (Code == 9 && M > 0)
        S = {int32_t(SumX / int64_t(M)), int32_t(SumY / int64_t(M))};
    // Measured with a fixed text, so the box does not change size with the number shown in it.
    const int32_t W = Canvas.TextWidth(QStringLiteral("999")), H = Canvas.TextHeight(QStringLiteral("999"));
    TPoint A;
    ScaleMulPoint(Zoom, S, A);
    Box = {0, 0, W, H + 2};
    // With W 20, H 12 and the scaled point at (100, 50), codes 4 and 6 pass (100, 50), code 9
    // passes (88, 44) to centre the box, and the rest pass (80, 38), up and to the left of the
    // point.
    switch (Code) {
    case 4:
    case 6: RectMoveTo(A.X, A.Y, Box); break;
    case 9: RectMoveTo(A.X - W / 2 - 2, A.Y - H / 2, Box); break;
    default: RectMoveTo(A.X - W, A.Y - H, Box); break;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Hit test.

bool ToolPolygoneHitTest(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t X, int32_t Y, TCanvas *,
                         int32_t &HitPlace)
{
    const PToolImg T = PolygonOf(Buff, Index, Tool);
    if (!T || T->DblCoord.size() <= 1)
        return false;
    const int32_t N = int32_t(std::min<size_t>(T->DblCoord.size(), INT32_MAX));
    const int32_t Tol = ToolPickDistance;
    // Decides what Hit means below: a vertex or edge code for broken and smooth polygons, the
    // number of the edge for the others.
    const bool Vertexed = PolygonVertexKind(T->SubType);
    int32_t Hit = 0;
    bool Found = false;
    // One walk along the outline answers the edges and, when none is hit,
    // the inside.
    // Edges far from the pixel's row only widen the bounds: most vertices of a
    // large outline are never rounded.
    TPolyInside In(X, Y);
    const TDynDoublePointArr &D = T->DblCoord;
    const double Near = double(Tol) + 2;
    const TPoint P0 = PolyPoint(*T, 0);
    TPoint A = P0;
    for (int32_t i = 1; i < N && !Found; ++i) {
        // Jumps to the next edge near the pixel's row; reaching N means that no open edge is left
        // to test.
        i = int32_t(In.SkipFar(D.data(), size_t(i), size_t(N), Near));
        if (i >= N)
            break;
        // Rounded anew, because after a jump the end of the edge tested last is no longer this
        // edge's start.
        A = PolyPoint(*T, size_t(i) - 1);
        const TPoint B = PolyPoint(*T, size_t(i));
        // Fed to the inside test before the hit is known; after a hit the half-filled result is
        // not read.
        In.Edge(A, B);
        const int32_t Code = PolyHit(X, Y, Tol, A, B);
        if (Code != shtMiss) {
            // The edge from vertex 1 to vertex 2 answers 2 in a free polygon; in a broken one it
            // answers which end was hit, or the length between.
            Hit = Vertexed ? Code : i;
            Found = true;
        }
    }
    // Needed before the inside test below, as the walk has kept the bounds of the skipped edges
    // apart.
    In.FoldBounds();
    if (!Found) {
        A = PolyPoint(*T, size_t(N) - 1);
        In.Edge(A, P0);
        const int32_t Code = PolyHit(X, Y, Tol, A, P0);
        // For broken and smooth polygons only the stretch between the ends counts here: both ends
        // also belong to the first and last open edges, which were tested before.
        if (Vertexed ? Code == shtAlong : Code != shtMiss) {
            Hit = Vertexed ? hpPolygoneEdge : N;
            Found = true;
        }
    }
    // The number box ranks below the edges but above the inside, so it can be grabbed even where
    // it covers the polygon's interior.
    if (!Found && !Vertexed && ImgIsLabelVisible(Buff, Index, ttPolygon)) {
        const double Zoom = ImgGetZoomFactor(Buff, Index);
        TRect Box;
        if (T->BufPxl.bpCanvas && ToolNumberRectPolygon(Buff, Index, Tool, Zoom, *T->BufPxl.bpCanvas, Box)) {
            int32_t Code = 0;
            // The box is in window pixels, so the mouse point and the tolerance are scaled by the
            // zoom to match it.
            RectHitTest(ToolRoundInt(X * Zoom), ToolRoundInt(Y * Zoom), ToolRoundInt(Tol * Zoom), Box, Code);
            if (Code != 0) {
                Hit = hpPolygoneNumber;
                Found = true;
            }
        }
    }
    if (!Found && In.Inside()) {
        Hit = hpPolygoneInside;
        Found = true;
    }
    if (!Found)
        return false;
    // With polygon sizing switched off, a vertex, an edge or the number box answers as inside, so
    // a drag that starts there moves the whole polygon.
    if (Hit != hpPolygoneNone && Hit != hpPolygoneInside && !ImgIsSizePolygonEnable(Buff, ImgToolStateGet()->hMouseImg))
        Hit = hpPolygoneInside;
    // Written only on a hit; on a miss the caller's value stays as it was.
    HitPlace = Hit;
    return true;
}

// ---------------------------------------------------------------------------
// Mouse editing.

void ToolPolygoneMoveWhole(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t DX, int32_t DY)
{
    // Both limits are applied before any vertex moves, so all vertices get the same step and the
    // shape is kept.
    ToolLimitMoveBound(Buff, Index, Tool, DX, DY);
    bool LX = false, LY = false;
    ImgToolLimitMove(Buff, Index, Tool, DX, DY, LX, LY);
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T)
        return;
    // Adds the whole-pixel step to the doubles without rounding, so fractions in the coordinates
    // survive a drag.
    for (TDoublePoint &P : T->DblCoord)
        P = PolyAdd(P, DX, DY);
    // Asks again with a zero step, now that the tool has moved. If a limit is reported, the
    // returned correction is applied to every vertex and the list is then clamped to the image.
    int32_t CX = 0, CY = 0;
    ImgToolLimitMove(Buff, Index, Tool, CX, CY, LX, LY);
    if (LX || LY) {
        for (TDoublePoint &P : T->DblCoord)
            P = PolyAdd(P, CX, CY);
        DoublePolygonClamp(T->DblCoord, int32_t(T->DblCoord.size()) - 1, ToolImageRect(Buff, Index));
    }
    if (DX != 0 || DY != 0)
        ImgToolClearLegendCache(Buff, Index, Tool);
}

bool ToolPolygonePlaceVertex(PImgBuffer Buff, int32_t Img, int32_t Tool, const TPoint &M, bool CloseAtFirst,
                             tImgToolState &S)
{
    const PToolImg T = ImgToolGet(Buff, Img, Tool);
    if (!T)
        return false;
    // One below the maximum, so that N + 1 further down cannot overflow.
    const int32_t N = int32_t(std::min<size_t>(T->DblCoord.size(), INT32_MAX - 1));
    const TDoublePoint MD{double(M.X), double(M.Y)};
    int32_t Count = 0;
    if (N == 0) {
        // The first click makes two vertices at once: one fixed, and one that follows the mouse
        // until the next click.
        Count = 2;
    } else if (CloseAtFirst && std::abs(T->DblCoord[0].X - M.X) < 10 && std::abs(T->DblCoord[0].Y - M.Y) < 10) {
        // A click less than 10 image pixels from vertex 0 on both axes comes here: with vertex 0
        // at (100, 100), (109, 91) closes and (110, 100) does not. T is not used after this call,
        // since ending the creation may remove the tool.
        if (ImgToolEndCreate(Buff, Img, true)) {
            ImgSetToolMode(Buff, Img, tmCreateWait, ttPolygon, -1);
            MouseUnclip();
            ToolSetCursor(Buff, Img, 1);
            ToolModeUpdateButtons(Buff, Img);
            ToolHistoryPush(Buff, Img);
        }
        // Answered even when the creation did not end; in either case the click has not placed a
        // vertex.
        return true;
    } else if (N >= 2 && T->DblCoord[size_t(N - 2)].X == MD.X && T->DblCoord[size_t(N - 2)].Y == MD.Y) {
        // A click at the last fixed vertex adds nothing.
        return false;
    } else {
        Count = N + 1;
    }
    // The vertex that followed the mouse becomes fixed at the click, and a new one is added on top
    // of it to follow next. With three vertices, index 2 is set to M and index 3 is added at M;
    // the move handler then changes only the last.
    T->DblCoord.resize(size_t(Count));
    T->DblCoord[size_t(Count - 1)] = MD;
    T->DblCoord[size_t(Count - 2)] = MD;
    ImgToolClearLegendCache(Buff, Img, Tool);
    S.MouseToolPos = Count;
    return false;
}

void ToolPolygoneDragVertices(PImgBuffer Buff, int32_t Img, int32_t Tool, int32_t Pos, bool Closed, int32_t DX,
                              int32_t DY)
{
    const PToolImg T = ImgToolGet(Buff, Img, Tool);
    if (!T)
        return;
    // The grabbed tool's own active vertex: the pick of the press may have
    // been another tool's, and a file's active vertex may lie past the list.
    const int32_t N = int32_t(std::min<size_t>(T->DblCoord.size(), INT32_MAX));
    const int32_t K = PolyVertex(*T, T->iActPoint);
    if (K < 0)
        return;
    if (Pos == hpPolygoneEdgeStart || Pos == hpPolygoneEdgeEnd) {
        // Start and end are treated alike, because iActPoint already names the vertex that was
        // grabbed.
        T->DblCoord[size_t(K)] = PolyAdd(T->DblCoord[size_t(K)], DX, DY);
    } else if (Pos == hpPolygoneEdge) {
        // Edge K runs from vertex K to the next one. With 4 vertices, edge 3 ends at vertex 0 when
        // Closed and does not exist otherwise.
        const int32_t J = K + 1 < N ? K + 1 : Closed ? 0 : -1;
        // With a single vertex the closing edge would join it to itself, and the two additions
        // below would move it twice.
        if (J < 0 || J == K)
            return;
        T->DblCoord[size_t(K)] = PolyAdd(T->DblCoord[size_t(K)], DX, DY);
        T->DblCoord[size_t(J)] = PolyAdd(T->DblCoord[size_t(J)], DX, DY);
    } else {
        // Other places, such as the inside, change nothing, so the legend cache is kept.
        return;
    }
    ImgToolClearLegendCache(Buff, Img, Tool);
}

uint32_t ToolPolygoneMouseEdit(PImgBuffer Buff, tImgToolState &S, int32_t ToolMode, bool &KeepCursorInside)
{
    const int32_t Img = S.hMouseImg, Tool = S.MouseToolInd;
    PToolImg T = PolygonOf(Buff, Img, Tool);
    if (!T)
        return 0;
    const bool Creating = ToolMode == tmCreateWait || ToolMode == tmCreating;
    const TPoint M = ToolMouseImgPoint(Buff, S);
    int32_t DX = 0, DY = 0;
    ToolMouseStep(Buff, S, DX, DY);

    // Free polygons are finished in this block: they are drawn by dragging and afterwards move
    // only as a whole, so no vertex handling is needed.
    if (T->SubType == 0) {
        if (S.MouseEvent == mePress && !Creating) {
            S.MouseToolPos = hpPolygoneNone;
            // A polygon's group is its group index, not its kind.
            S.MousePlgnGrp = T->GroupIndex;
            ImgSetPolygonGroup(Buff, Img, S.MousePlgnGrp);
            int32_t Pos = 0;
            ToolPolygoneGetLabelPos(Buff, Img, Tool, Pos);
            ImgSetPlgnMarkerPos(Buff, Img, Pos);
            EvtSendWnd(Buff, EvtWndPolygonChanged, Img);
        }
        // The tool is looked up again because the press above has notified the window, whose
        // handler may have changed the tool list.
        if (Tool < 0 || !S.MouseCaptureMode || !(T = PolygonOf(Buff, Img, Tool)))
            return 0;
        if (S.MouseEvent == meMove && T->Enable != 0) {
            if (ToolMode == tmCreating) {
                const double Zoom = ImgGetZoomFactor(Buff, Img);
                // About 5 window pixels, expressed in image pixels: zoom 0.5 gives 10. At zoom 10
                // the quotient rounds to 0, and the minimum of 1 keeps repeated moves at the same
                // pixel from adding points.
                const int32_t Step = std::max(ToolRoundInt(5 / Zoom), 1);
                const int32_t N = int32_t(std::min<size_t>(T->DblCoord.size(), INT32_MAX - 1));
                // The distance on either axis is enough. The first point is added without a test.
                if (N == 0 || std::abs(T->DblCoord[size_t(N - 1)].X - M.X) >= Step ||
                    std::abs(T->DblCoord[size_t(N - 1)].Y - M.Y) >= Step) {
                    T->DblCoord.push_back({double(M.X), double(M.Y)});
                    // N was taken before the push, so it is the index of the new point.
                    S.MouseToolPos = N;
                }
            } else if (!ToolLimitSelMove(Buff, Img, Tool, DX, DY)) {
                // Reached when the selection did not take the step; otherwise the polygon would
                // move twice.
                ToolPolygoneMoveWhole(Buff, Img, Tool, DX, DY);
            }
            EvtSendWnd(Buff, EvtWndPolygonChanged, Img);
            ImgWndPostUpdate(Buff, Img);
        } else if (S.MouseEvent == meRelease) {
            if (ToolMode == tmCreating) {
                // Two points or fewer enclose nothing, so neither the end of the creation is
                // announced nor a history entry made.
                if (T->DblCoord.size() > 2) {
                    ImgToolClearLegendCache(Buff, Img, Tool);
                    EvtSendWnd(Buff, EvtWndToolCreateEnded, Img);
                    EvtPostWnd(Buff, EvtWndPolygonComplete, Img, Tool);
                    ToolHistoryPush(Buff, Img);
                }
            } else if (S.MouseButton == mbLeft) {
                ToolHistoryPush(Buff, Img);
            }
            ImgToolKeepInside(Buff, Img, S.MouseToolType, Tool, KeepCursorInside);
            // Here the overlay is redrawn before the release is told.
            ImgWndPostUpdate(Buff, Img);
        }
        // The same flags go back for every event that gets here, including a move of a disabled
        // tool.
        return tmeReleased | tmeChanged;
    }
    if (!PolygonVertexKind(T->SubType))
        return 0;

    if (S.MouseEvent == mePress && !Creating) {
        ImgSetPolygonGroup(Buff, Img, S.MousePlgnGrp);
        int32_t Pos = 0;
        ToolPolygoneGetLabelPos(Buff, Img, Tool, Pos);
        ImgSetPlgnMarkerPos(Buff, Img, Pos);
    }
    // While a polygon is being drawn click by click, the mouse also moves with no button held, so
    // capture is not required then.
    if (Tool < 0 || !(S.MouseCaptureMode || ToolMode == tmCreating))
        return 0;
    switch (S.MouseEvent) {
    case mePress:
        // The call does the work: a click that only adds a vertex answers false and leaves the
        // switch normally.
        if (ToolMode == tmCreating && S.MouseButton == mbLeft && ToolPolygonePlaceVertex(Buff, Img, Tool, M, true, S)) {
            // The click closed the polygon, which may be gone now.
            return tmeRedraw | tmeToolsChanged;
        }
        break;
    case meMove:
        if (T->Enable == 0)
            break;
        if (ToolMode == tmCreating) {
            if (!T->DblCoord.empty()) {
                // The last vertex is the one not yet fixed, so it jumps to the mouse instead of
                // moving by a step.
                T->DblCoord.back() = {double(M.X), double(M.Y)};
                ImgToolClearLegendCache(Buff, Img, Tool);
                S.MouseToolPos = int32_t(std::min<size_t>(T->DblCoord.size(), INT32_MAX)) - 1;
            }
        } else if (S.MouseCaptureMode && !ToolLimitSelMove(Buff, Img, Tool, DX, DY)) {
            const int32_t Pos = S.MouseToolPos;
            // An exact comparison: with Ctrl held as well, this is not a Shift drag.
            const bool ShiftLeft = S.KeyShiftState == (ssShift | ssLeft);
            // Shift on a vertex or edge, or a grab of the inside, moves the whole polygon. Other
            // drags reshape it, provided that both the image and the tool allow resizing.
            if ((ShiftLeft && (Pos == hpPolygoneEdgeStart || Pos == hpPolygoneEdgeEnd || Pos == hpPolygoneEdge)) ||
                Pos == hpPolygoneInside)
                ToolPolygoneMoveWhole(Buff, Img, Tool, DX, DY);
            else if (ImgIsSizePolygonEnable(Buff, Img) && ImgToolGetCanResize(Buff, Img, Tool))
                ToolPolygoneDragVertices(Buff, Img, Tool, Pos, true, DX, DY);
        }
        break;
    case meRelease:
        // Clicks during creation make no entry of their own; ToolPolygonePlaceVertex pushes one
        // when the polygon closes.
        if (S.MouseButton == mbLeft && ToolMode != tmCreating)
            ToolHistoryPush(Buff, Img);
        ImgToolKeepInside(Buff, Img, S.MouseToolType, Tool, KeepCursorInside);
        break;
    default:
        break;
    }
    return tmeAll;
}

// ---------------------------------------------------------------------------
// Cursor and keys.

void ToolPolygoneSetCursor(PImgBuffer Buff, tImgToolState &S)
{
    const PToolImg T = PolygonOf(Buff, S.hMouseImg, S.MouseToolInd);
    if (!T)
        return;
    const int32_t Pos = S.MouseToolPos;
    // A free polygon shows one cursor for its edges, number box and inside, as each of them moves
    // the whole.
    if (T->SubType == 0) {
        if (Pos != hpPolygoneNone)
            ToolSetCursor(Buff, S.hMouseImg, 4);
        return;
    }
    if (!PolygonVertexKind(T->SubType))
        return;
    // Checked before the place, because with Shift a grabbed vertex or edge does not reshape the
    // polygon but moves all of it.
    if (T->Select || S.KeyShiftState == ssShift)
        ToolSetCursor(Buff, S.hMouseImg, 4);
    else if (Pos == hpPolygoneEdgeStart || Pos == hpPolygoneEdgeEnd)
        ToolSetCursor(Buff, S.hMouseImg, 105);
    else if (Pos == hpPolygoneInside)
        ToolSetCursor(Buff, S.hMouseImg, 4);
    else if (Pos == hpPolygoneEdge)
        ToolSetCursor(Buff, S.hMouseImg, 100);
}

bool ToolPolyKeyMove(PImgBuffer Buff, int32_t Index, TToolImg &T, int32_t First, int32_t Second, int32_t DX,
                     int32_t DY)
{
    const TRect R = ToolImageRect(Buff, Index);
    const bool Bound = Buff->bIsToolsBound;
    const int32_t N = int32_t(std::min<size_t>(T.DblCoord.size(), INT32_MAX));
    // Rounds first and then adds the step, so a vertex at 10.4 moved by 1 lands on 11. The 64-bit
    // sum is clamped so that it cannot wrap at the int32 limits.
    const auto Moved = [&](int32_t I) {
        const TPoint P = ToolRoundPoint(T.DblCoord[size_t(I)]);
        return TPoint{int32_t(std::clamp<int64_t>(int64_t(P.X) + DX, INT32_MIN, INT32_MAX)),
                      int32_t(std::clamp<int64_t>(int64_t(P.Y) + DY, INT32_MIN, INT32_MAX))};
    };
    // Runs Fn on each vertex meant and stops at the first false. Check and move share it, so they
    // cover the same vertices.
    const auto Each = [&](auto &&Fn) {
        if (First < 0) {
            for (int32_t i = 0; i < N; ++i)
                if (!Fn(i))
                    return false;
            return true;
        }
        // A Second of -1 or past the list is passed over without failing.
        for (int32_t I : {First, Second})
            if (I >= 0 && I < N && !Fn(I))
                return false;
        return true;
    };
    if (First >= N)
        return false;
    // All the targets are checked before any is written; checking while moving could leave an edge
    // with only one end moved.
    if (Bound && !Each([&](int32_t I) { return ToolPointIn(R, Moved(I)); }))
        return false;
    Each([&](int32_t I) {
        const TPoint P = Moved(I);
        T.DblCoord[size_t(I)] = {double(P.X), double(P.Y)};
        return true;
    });
    return true;
}

bool ToolPolyKeyDown(PImgBuffer Buff, int32_t Index, int32_t Tool, uint16_t Key, bool Shift, TToolPolyKeyPick Pick)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T)
        return false;
    int32_t DX = 0, DY = 0;
    ToolArrowStep(Key, DX, DY);
    // When the selection takes the step, the key counts as handled and Pick is not asked.
    if (ToolLimitSelMove(Buff, Index, Tool, DX, DY))
        return true;
    // Both start at -1, so a Pick that answers true without setting them moves every vertex.
    int32_t First = -1, Second = -1;
    if (!Pick(Buff, Index, Tool, *T, Shift, First, Second) || !ToolPolyKeyMove(Buff, Index, *T, First, Second, DX, DY))
        return false;
    if (DX != 0 || DY != 0)
        ImgToolClearLegendCache(Buff, Index, Tool);
    return true;
}

namespace {

// Every vertex with Shift, of a free polygon and of the inside (9); the
// active vertex (1, 5) or edge (10) of a broken or smooth one.
bool PolygonKeyPick(PImgBuffer Buff, int32_t Index, int32_t Tool, const TToolImg &T, bool Shift, int32_t &First,
                    int32_t &Second)
{
    if (Shift || T.SubType == 0)
        return true;
    // Unknown sub-types take no arrow keys without Shift, nor do polygons in an image where sizing
    // them is off.
    if (!PolygonVertexKind(T.SubType) || !ImgIsSizePolygonEnable(Buff, Index))
        return false;
    const bool Resize = ImgToolGetCanResize(Buff, Index, Tool);
    const int32_t N = int32_t(std::min<size_t>(T.DblCoord.size(), INT32_MAX));
    First = PolyVertex(T, T.iActPoint);
    switch (T.Hitplace) {
    case hpPolygoneEdgeStart:
    case hpPolygoneEdgeEnd:
        // First has to be a real vertex: -1 means all of them to ToolPolyKeyMove, so an invalid
        // active vertex would move the whole polygon. nShowMode 0 goes with an active vertex, 1
        // with an active edge.
        return Resize && T.nShowMode == 0 && First >= 0;
    case hpPolygoneInside:
        // Undoes the active vertex taken above, so that the whole polygon moves.
        First = -1;
        return true;
    case hpPolygoneEdge:
        // The edge of the last vertex closes to vertex 0: with 4 vertices and First 3, Second is
        // 0.
        Second = First + 1 < N ? First + 1 : 0;
        return Resize && T.nShowMode == 1 && First >= 0;
    default:
        return false;
    }
}

} // namespace

bool ToolPolygoneKeyDown(PImgBuffer Buff, int32_t Index, int32_t Tool, uint16_t Key, bool, bool Shift, bool)
{
    // The kind is checked first, as ToolPolyKeyDown itself accepts any tool. Ctrl and Alt have no
    // effect.
    return PolygonOf(Buff, Index, Tool) && ToolPolyKeyDown(Buff, Index, Tool, Key, Shift, PolygonKeyPick);
}

// ---------------------------------------------------------------------------
// Drawing.

void ToolPolygoneCross(tBufPxl &Bp, const TPoint &C, int32_t S)
{
    // Four strokes that leave the middle open: with S 8 they run from 4 to 8 pixels away from C on
    // each side.
    BufPxlLine(Bp, C.X - S, C.Y, C.X - S / 2, C.Y, true, true);
    BufPxlLine(Bp, C.X + S / 2, C.Y, C.X + S, C.Y, true, true);
    BufPxlLine(Bp, C.X, C.Y - S, C.X, C.Y - S / 2, true, true);
    BufPxlLine(Bp, C.X, C.Y + S / 2, C.X, C.Y + S, true, true);
}

void ToolPolygoneDraw(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &Canvas, double Zoom, bool ForPrint)
{
    const PToolImg T = PolygonOf(Buff, Index, Tool);
    if (!T || T->DblCoord.size() < 2)
        return;
    const tImgToolState &S = *ImgToolStateGet();
    int32_t Mode = 0, NT = -1, NS = -1;
    // Asked of the image the mouse works in, because the mode only serves to tell whether this
    // polygon is being drawn right now.
    ImgGetToolMode(Buff, S.hMouseImg, Mode, NT, NS);
    int32_t Cur = -1;
    ImgToolGetCurrType(Buff, Index, Cur);
    const size_t N = T->DblCoord.size();
    TDynPointArr W(N);
    int64_t SumX = 0, SumY = 0;
    for (size_t i = 0; i < N; ++i) {
        // Rounded to image pixels before scaling, as in the hit test, so the drawn edges lie where
        // they can be grabbed.
        W[i] = ToolToWindow(Zoom, PolyPoint(*T, i));
        SumX += W[i].X;
        SumY += W[i].Y;
    }
    const int32_t H = int32_t(std::min<size_t>(N, INT32_MAX)) - 1;
    int32_t Sz = 0;
    ScaleMul(Zoom, ToolHandleSize, Sz);
    int32_t Active = -1;
    ImgToolFindActive(Buff, Index, ttPolygon, T->SubType, Active);
    const bool IsActive = Active == Tool;
    // On screen the active polygon is marked whenever polygons are the current kind; in print the
    // legend properties must also ask for it.
    const bool Marked = (!ForPrint || Buff->ToolLegendViewProps.bIsMarkActTool) && Cur == ttPolygon && IsActive;
    // The mean of the vertices, not the centre of the area: window points (10, 0), (20, 0) and (0,
    // 30) give (10, 10). A crowd of vertices on one side pulls the cross that way.
    const TPoint C{ToolRoundInt(double(SumX) / double(N)), ToolRoundInt(double(SumY) / double(N))};
    tBufPxl &Bp = T->BufPxl;
    const bool Being = Mode == tmCreating && Tool == S.MouseToolInd;

    if (PolygonVertexKind(T->SubType)) {
        // Until it is finished the outline stays open, with no closing edge and no cross.
        if (Being) {
            BufPxlPolyline(Bp, W, H, 0, false);
        } else {
            // A broken polygon is its straight outline. For a smooth one the straight lines only
            // help with editing, so they appear on screen for the active tool alone.
            if (T->SubType == 1 || (!ForPrint && Cur == ttPolygon && IsActive))
                BufPxlPolygon(Bp, W, H, false, false, 1);
            if (Marked && T->Hitplace == hpPolygoneInside) {
                Canvas.Pen.Color = 0x0000FF;
                Canvas.Brush.Color = 0x0000FF;
            }
            ToolPolygoneCross(Bp, C, Sz);
            if (Marked && T->Hitplace != hpPolygoneInside)
                ToolDrawActivePoint(Buff, Index, Tool, Zoom);
        }
        // Runs during creation too, so the curve can be seen while the vertices are being placed.
        // It takes three vertices to have one.
        if (PolygonSmooth(T->SubType) && N >= 3) {
            const TDynPointArr Curve = GeoSmoothCurve(W, 30, T->SubType == 2);
            if (!Curve.empty())
                BufPxlPolygon(Bp, Curve, int32_t(Curve.size()) - 1, false, false, 2);
        }
        return;
    }
    // While the outline is being dragged out, only the pieces drawn so far appear; the closing
    // edge and the cross follow once this ends.
    if (Index == ImgBuffGetActive(Buff) && Being && S.MouseEvent == meMove && S.MouseCaptureMode) {
        for (size_t i = 1; i < N; ++i)
            BufPxlLineTo(Bp, W[i - 1], W[i]);
        return;
    }
    BufPxlPolygon(Bp, W, H, false, false, 1);
    // Kept so that the caller gets its canvas colours back after the cross.
    const uint32_t Pen = Canvas.Pen.Color, Brush = Canvas.Brush.Color;
    if (Marked && T->Hitplace == hpPolygoneInside) {
        Canvas.Pen.Color = 0x0000FF;
        Canvas.Brush.Color = 0x0000FF;
    }
    ToolPolygoneCross(Bp, C, Sz);
    Canvas.Pen.Color = Pen;
    Canvas.Brush.Color = Brush;
}

// ---------------------------------------------------------------------------
// The popup menu's vertex operations.

void ToolPolygoneAddPoint(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    const PToolImg T = PolygonOf(Buff, Index, Tool);
    if (!T || T->DblCoord.size() <= 2 || !PolygonVertexKind(T->SubType))
        return;
    const int32_t N = int32_t(std::min<size_t>(T->DblCoord.size(), INT32_MAX - 1));
    // An active vertex from a file may lie anywhere: the last one stands in.
    const int32_t K = PolyVertex(*T, T->iActPoint) < 0 ? N - 1 : T->iActPoint;
    // The last vertex's edge ends at vertex 0. With 4 vertices and K 1 the new vertex goes in at
    // index 2; with K 3 it goes in at index 0, which also lies between the old last and first
    // vertices. Either way J is its index.
    const int32_t J = K == N - 1 ? 0 : K + 1;
    const TPoint PK = PolyPoint(*T, size_t(K)), PJ = PolyPoint(*T, size_t(J));
    TPoint Q;
    if (GeoPointAlongF(PK, PJ, GeoDistanceXY(PK.X, PK.Y, PJ.X, PJ.Y) / 2, Q)) {
        // The insertion is made in a copy, and the finished list is handed over in one call.
        TDynDoublePointArr Pts = T->DblCoord;
        Pts.insert(Pts.begin() + J, TDoublePoint{double(Q.X), double(Q.Y)});
        ImgToolSetDblPoints(Buff, Index, Tool, Pts);
    }
    T->iActPoint = J;
    // Makes the active index mean a vertex, the state that deleting and the arrow keys expect.
    T->nShowMode = 0;
    ImgToolAnnounceEdited(Buff, Index);
    ToolHistoryPush(Buff, Index);
}

void ToolPolygoneDeletePoint(PImgBuffer Buff, int32_t Index, int32_t Tool, bool Ask)
{
    // Checked before asking, so no question appears for a tool that is not a polygon.
    if (!PolygonOf(Buff, Index, Tool))
        return;
    if (Ask && !MsgConfirm({LngTranslate(QStringLiteral("<$Do you want to delete active point?$>"))}))
        return;
    // The question ran an event loop: look the tool up again.
    const PToolImg T = PolygonOf(Buff, Index, Tool);
    // More than 3 vertices means that a triangle is the least that can remain. With nShowMode
    // other than 0 an edge is active and there is no vertex to delete.
    if (!T || T->DblCoord.size() <= 3 || !PolygonVertexKind(T->SubType) || T->nShowMode != 0)
        return;
    const int32_t K = PolyVertex(*T, T->iActPoint);
    if (K < 0)
        return;
    const int32_t N = int32_t(std::min<size_t>(T->DblCoord.size(), INT32_MAX));
    TDynDoublePointArr Pts = T->DblCoord;
    Pts.erase(Pts.begin() + K);
    ImgToolSetDblPoints(Buff, Index, Tool, Pts);
    // N is the count before the removal, so N - 2 is the new last index. With 5 vertices, deleting
    // vertex 0 activates edge 3, the closing one of the remaining four, and deleting vertex 2
    // activates edge 1.
    T->iActPoint = K == 0 ? N - 2 : K - 1;
    T->nShowMode = 1;
    ImgToolAnnounceEdited(Buff, Index);
    ToolHistoryPush(Buff, Index);
}

bool ToolPolygoneSetForm(TToolImg &T, int32_t Form)
{
    if (T.TypeTool != ttPolygon || T.DblCoord.empty())
        return false;
    bool Ok = false;
    switch (Form) {
    case 0:
        // Form 0 leaves the vertices as they are and counts as success.
        Ok = true;
        break;
    case 1: {
        int32_t CX = 0, CY = 0, R = 0;
        // The centre and radius are not needed here; the result wanted is the changed vertex list.
        Ok = GeoFitCircle(T.DblCoord, CX, CY, R);
        break;
    }
    case 2: {
        TPoint C1, C2, C3, C4;
        Ok = GeoFitEllipse(T.DblCoord, C1, C2, C3, C4);
        break;
    }
    case 3:
    case 4: {
        TDoubleRect Box;
        // The count is tested first, so the fit does not run on fewer than 4 vertices.
        Ok = T.DblCoord.size() >= 4 && GeoFitRect(T.DblCoord, Form == 3, Box);
        break;
    }
    default:
        return false;
    }
    const int32_t N = int32_t(std::min<size_t>(T.DblCoord.size(), INT32_MAX));
    // Applied even when the fit fails. With 4 vertices an active point of 0 becomes 1 and one of 9
    // becomes 3; fewer than 2 vertices give 0.
    T.iActPoint = N >= 2 ? std::clamp(T.iActPoint, 1, N - 1) : 0;
    return Ok;
}

// ---------------------------------------------------------------------------
// The label shared with the polyline.

void ToolPolylineDrawLabel(PImgBuffer Buff, int32_t Index, int32_t Tool, double Zoom, int32_t OffsetX,
                           int32_t OffsetY, TCanvas &Canvas, bool ScaleFont)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T || T->DblCoord.size() < 2)
        return;
    TDynPointArr P(T->DblCoord.size());
    for (size_t i = 0; i < P.size(); ++i)
        P[i] = PolyPoint(*T, i);
    // With only two vertices there is no curve to follow, so the vertices themselves are used.
    if (T->TypeTool == ttPolygon && PolygonSmooth(T->SubType) && P.size() > 2)
        P = GeoSmoothCurve(P, 30, T->SubType == 2);
    // The curve may come back empty, and the search below dereferences its result.
    if (P.empty())
        return;
    // The first of the leftmost points.
    const TPoint L = *std::min_element(P.begin(), P.end(), [](const TPoint &A, const TPoint &B) { return A.X < B.X; });
    const TPoint A = ToolLabelAnchor(Zoom, {double(L.X), double(L.Y)});
    // The second point lies 100 window pixels right of the anchor and 100 above it: (50, 80) gives
    // (150, -20). The sums are clamped so that an anchor near the int32 limits cannot wrap.
    const TPoint B{int32_t(std::clamp<int64_t>(int64_t(A.X) + 100, INT32_MIN, INT32_MAX)),
                   int32_t(std::clamp<int64_t>(int64_t(A.Y) - 100, INT32_MIN, INT32_MAX))};
    ToolDrawKindLabel(Buff, Index, Tool, Zoom, OffsetX, OffsetY, &Canvas, ScaleFont, tlvLength | tlvArea | tlvSum, A, B,
                      false);
}
