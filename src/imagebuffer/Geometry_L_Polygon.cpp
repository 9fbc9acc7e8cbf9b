// Polygon scan conversion: the boundary is walked pixel by pixel, each step
// leaves crossings on a row, and the sorted crossings of a row read in pairs
// give its spans.
#include "imagebuffer/Geometry_L.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

using TWide = __int128;

// Smallest whole number not below A / B, for A >= 0 and B > 0.
int64_t CeilDiv(TWide A, TWide B)
{
    return int64_t((A + B - 1) / B);
}

// Calls Step(xp, yp, xc, yc) for every pixel step of the closed boundary that
// leaves row RowLo .. RowHi. A step's state is known in closed form, so each
// edge jumps to its first step inside those rows: a polygon millions of rows
// tall costs only what its rows in the window cost. Steps along a row that
// leave from outside columns ColLo .. ColHi are skipped: each adds two
// crossings on one side of the columns, which leaves the spans there as they
// are, so an edge millions of columns long costs only its columns in the window.
template <typename TStep>
void WalkBoundary(std::span<const TPoint> Pts, int32_t H, int64_t RowLo, int64_t RowHi, int64_t ColLo,
                  int64_t ColHi, TStep &&Step)
{
    for (int32_t k = 1; k <= H + 1; ++k) {
        const TPoint P0 = Pts[size_t(k - 1)];
        const TPoint P1 = Pts[size_t(k <= H ? k : 0)];
        if (k == H + 1 && P0 == P1)
            break;
        // 64 bits: the error terms of far-apart ends exceed int32.
        const int64_t X0 = P0.X, Y0 = P0.Y;
        const int64_t X1 = P1.X, Y1 = P1.Y;
        const int64_t SX = X1 - X0 < 0 ? -1 : 1, SY = Y1 - Y0 < 0 ? -1 : 1;
        const int64_t AX = (X1 - X0) * SX, AY = (Y1 - Y0) * SY;
        if (AX == 0 && AY == 0) {
            if (Y0 >= RowLo && Y0 <= RowHi && X0 >= ColLo && X0 <= ColHi)
                Step(X0, Y0, X0, Y0);
            continue;
        }
        // The row changes taken before a step that leaves a window row.
        const int64_t MFirst = SY > 0 ? RowLo - Y0 : Y0 - RowHi;
        const int64_t MLast = SY > 0 ? RowHi - Y0 : Y0 - RowLo;
        if (MLast < 0 || MFirst > AY)
            continue;
        if (AX > AY) {
            // Step n has taken (2 AY n + AX) div (2 AX) row changes.
            int64_t N0 = 0, N1 = AX - 1;
            if (AY == 0) {
                if (MFirst > 0)
                    continue;
            } else {
                if (MFirst > 0)
                    N0 = CeilDiv(TWide(AX) * (2 * MFirst - 1), 2 * TWide(AY));
                N1 = std::min(N1, CeilDiv(TWide(AX) * (2 * MLast + 1), 2 * TWide(AY)) - 1);
            }
            if (N0 > N1)
                continue;
            int64_t X = 0, Y = 0, Err = 0;
            auto JumpTo = [&](int64_t n) {
                const int64_t M = int64_t((2 * TWide(AY) * n + AX) / (2 * TWide(AX)));
                X = X0 + SX * n;
                Y = Y0 + SY * M;
                Err = int64_t(2 * TWide(AY) - AX + 2 * TWide(AY) * n - 2 * TWide(AX) * M);
            };
            JumpTo(N0);
            // The steps that leave from a column of the window.
            const int64_t NC0 = SX > 0 ? ColLo - X0 : X0 - ColHi, NC1 = SX > 0 ? ColHi - X0 : X0 - ColLo;
            for (int64_t n = N0; n <= N1; ++n) {
                if (n < NC0 || n > NC1) {
                    // Outside the columns only the step that leaves this row
                    // counts, until the edge enters them.
                    int64_t Next = INT64_MAX;
                    if (AY > 0) {
                        const int64_t M = (Y - Y0) * SY;
                        Next = CeilDiv(TWide(AX) * (2 * TWide(M) + 1), 2 * TWide(AY)) - 1;
                    }
                    if (n < NC0)
                        Next = std::min(Next, NC0);
                    if (Next > N1)
                        break;
                    if (Next != n) {
                        n = Next;
                        JumpTo(n);
                    }
                }
                const int64_t XP = X, YP = Y;
                X += SX;
                if (Err < 0) {
                    Err += 2 * AY;
                } else {
                    Y += SY;
                    Err += 2 * AY - 2 * AX;
                }
                Step(XP, YP, X, Y);
            }
        } else {
            // Step n has taken (2 AX n + AY) div (2 AY) column changes.
            const int64_t N0 = std::max<int64_t>(MFirst, 0), N1 = std::min(MLast, AY - 1);
            if (N0 > N1)
                continue;
            const int64_t M = int64_t((2 * TWide(AX) * N0 + AY) / (2 * TWide(AY)));
            int64_t X = X0 + SX * M, Y = Y0 + SY * N0;
            int64_t Err = int64_t(2 * TWide(AX) - AY + 2 * TWide(AX) * N0 - 2 * TWide(AY) * M);
            for (int64_t n = N0; n <= N1; ++n) {
                const int64_t XP = X, YP = Y;
                Y += SY;
                if (Err < 0) {
                    Err += 2 * AX;
                } else {
                    X += SX;
                    Err += 2 * AX - 2 * AY;
                }
                Step(XP, YP, X, Y);
            }
        }
    }
}

// What the whole boundary leaves, from its edges alone: the crossings (one
// per row change, two per step along a row) and whether a step runs along the
// top or the bottom row of the bounds. Along an edge that is not flat, its
// first row has such a step when it runs more than twice as far across as
// down, its last row when at least twice as far.
void BoundaryTotals(std::span<const TPoint> Pts, int32_t H, const TRect &Bound, int64_t &Total, bool &AlongTop,
                    bool &AlongBottom)
{
    Total = 0;
    AlongTop = AlongBottom = false;
    auto Along = [&](int64_t Y) {
        AlongTop |= Y == Bound.Top;
        AlongBottom |= Y == Bound.Bottom;
    };
    for (int32_t k = 1; k <= H + 1; ++k) {
        const TPoint P0 = Pts[size_t(k - 1)];
        const TPoint P1 = Pts[size_t(k <= H ? k : 0)];
        if (k == H + 1 && P0 == P1)
            break;
        const int64_t AX = std::abs(int64_t(P1.X) - P0.X), AY = std::abs(int64_t(P1.Y) - P0.Y);
        if (AX == 0 && AY == 0) {
            Total += 2;
            Along(P0.Y);
        } else if (AX > AY) {
            Total += 2 * AX - AY;
            if (AY == 0 || AX > 2 * AY)
                Along(P0.Y);
            if (AY == 0 || AX >= 2 * AY)
                Along(P1.Y);
        } else {
            Total += AY;
        }
    }
}

// One variant under construction: the object holds only the rows of the
// window asked for, so a polygon far taller than its image costs memory for
// the image's rows alone.
struct TVariant {
    bool UpperRow;
    std::unique_ptr<tPlgnObj> Obj;
    int32_t UsedLines = 0;
    int32_t Crossings = 0;
    // Crossings beyond the columns asked for are kept one column outside
    // them: a span reaching in from far away still starts outside.
    int64_t ColLo = int64_t(INT32_MIN) - 1;
    int64_t ColHi = int64_t(INT32_MAX) + 1;

    // The line of the object a step is counted on, or -1 outside the window;
    // a step that changes row leaves one crossing there, a step along the row
    // two.
    int64_t LineOf(int64_t YP, int64_t YC) const
    {
        const int64_t L = (UpperRow ? std::min(YP, YC) : std::max(YP, YC)) - Obj->BoundR.Top;
        return L >= 0 && L < Obj->NumLines ? L : -1;
    }
    void Count(int64_t YP, int64_t YC)
    {
        const int64_t L = LineOf(YP, YC);
        if (L >= 0)
            Obj->LenIntrLines[size_t(L)] += YP != YC ? 1 : 2;
    }
    void Record(int64_t XP, int64_t YP, int64_t XC, int64_t YC)
    {
        const int64_t L = LineOf(YP, YC);
        if (L < 0)
            return;
        auto &Line = Obj->IntrLines[size_t(L)];
        auto Keep = [&](double X) {
            Line.push_back(static_cast<float>(std::clamp(X, double(ColLo), double(ColHi))));
        };
        if (YP != YC) {
            Keep((double(XP) + double(XC)) / 2);
        } else {
            Keep(double(XP));
            Keep(double(XC));
        }
    }
};

// Counts the crossings of the variants in one walk of the boundary, which is
// all the choice between them needs, and per line of the window.
//
// The closed boundary moves at most one row per step, so it crosses between
// every two neighbouring rows of its bounds: the upper variant counts on all
// rows but the bottom one, the lower on all but the top one, and each counts
// that remaining row only when a step runs along it.
void CountVariants(std::span<const TPoint> Pts, int32_t H, int32_t RowFirst, int32_t RowLast, int32_t ColFirst,
                   int32_t ColLast, TVariant *V, int NV)
{
    if (H >= 0 && size_t(H) >= Pts.size())
        throw ERangeError();
    TRect Bound;
    PolygonBounds(Pts, H, Bound, true);
    const int64_t Rows = int64_t(Bound.Bottom) - Bound.Top + 1;
    const int32_t First = std::max(Bound.Top, RowFirst), Last = std::min(Bound.Bottom, RowLast);
    for (int i = 0; i < NV; ++i) {
        V[i].Obj = std::make_unique<tPlgnObj>();
        tPlgnObj &O = *V[i].Obj;
        O.BoundR = TRect{Bound.Left, First, Bound.Right, std::max(Last, First - 1)};
        O.NumLines = std::max(Last - First + 1, 0);
        O.LenIntrLines.assign(size_t(O.NumLines), 0);
        V[i].ColLo = int64_t(ColFirst) - 1;
        V[i].ColHi = int64_t(ColLast) + 1;
    }
    int64_t Total = 0;
    bool AlongTop = false, AlongBottom = false;
    BoundaryTotals(Pts, H, Bound, Total, AlongTop, AlongBottom);
    // Steps counted on a window row leave from it or from a neighbour.
    WalkBoundary(Pts, H, int64_t(First) - 1, int64_t(Last) + 1, V[0].ColLo, V[0].ColHi,
                 [&](int64_t, int64_t YP, int64_t, int64_t YC) {
        for (int i = 0; i < NV; ++i)
            V[i].Count(YP, YC);
    });
    // Only the window's crossings are stored; the totals just weigh the
    // variants, so beyond int32 they saturate.
    for (int i = 0; i < NV; ++i) {
        const bool Along = V[i].UpperRow ? AlongBottom : AlongTop;
        V[i].UsedLines = Total == 0 ? 0 : int32_t(std::min<int64_t>(Rows - 1 + Along, INT32_MAX));
        V[i].Crossings = int32_t(std::min<int64_t>(Total, INT32_MAX));
    }
}

// Stores the crossings of one counted variant, each line allocated once, and
// sorts every line.
void FillVariant(std::span<const TPoint> Pts, int32_t H, TVariant &V)
{
    tPlgnObj &O = *V.Obj;
    O.IntrLines.resize(size_t(O.NumLines));
    for (size_t L = 0; L < O.IntrLines.size(); ++L)
        O.IntrLines[L].reserve(size_t(O.LenIntrLines[L]));
    const int64_t First = O.BoundR.Top;
    WalkBoundary(Pts, H, First - 1, First + O.NumLines, V.ColLo, V.ColHi,
                 [&](int64_t XP, int64_t YP, int64_t XC, int64_t YC) {
        V.Record(XP, YP, XC, YC);
    });
    for (auto &Line : O.IntrLines)
        std::sort(Line.begin(), Line.end());
}

} // namespace

void PlgnObjBuild(tPlgnObj *&Obj, std::span<const TPoint> Pts, int32_t H, bool UpperRow,
                  int32_t &UsedLines, int32_t &Crossings)
{
    TVariant V{UpperRow, nullptr};
    CountVariants(Pts, H, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, &V, 1);
    FillVariant(Pts, H, V);
    UsedLines = V.UsedLines;
    Crossings = V.Crossings;
    Obj = V.Obj.release();
}

bool PlgnObjCreate(tPlgnObj *&Obj, std::span<const TPoint> Pts, int32_t H, int32_t RowFirst, int32_t RowLast,
                   int32_t ColFirst, int32_t ColLast)
{
    // Both variants are counted, only the kept one is stored.
    TVariant V[2] = {{true, nullptr}, {false, nullptr}};
    CountVariants(Pts, H, RowFirst, RowLast, ColFirst, ColLast, V, 2);
    TVariant &A = V[0], &B = V[1];
    if (int64_t(A.UsedLines) * A.Crossings == 0 && int64_t(B.UsedLines) * B.Crossings == 0)
        return false;
    // The variant that covers more rows wins; on a tie the one with more
    // crossings, the upper one when those tie too.
    bool KeepA;
    if (A.UsedLines != B.UsedLines)
        KeepA = A.UsedLines > B.UsedLines;
    else
        KeepA = A.Crossings >= B.Crossings;
    TVariant &Kept = KeepA ? A : B;
    FillVariant(Pts, H, Kept);
    Obj = Kept.Obj.release();
    return true;
}

void PlgnObjReset(tPlgnObj *Obj)
{
    Obj->CurLine = -1;
    Obj->CurLinePnt = -2;
}

bool PlgnObjNextLine(tPlgnObj *Obj, int32_t &Y)
{
    if (Obj->CurLine < Obj->NumLines)
        ++Obj->CurLine;
    Y = GeoAdd(Obj->BoundR.Top, Obj->CurLine);
    Obj->CurLinePnt = -2;
    return Obj->CurLine >= 0 && Obj->CurLine < Obj->NumLines;
}

bool PlgnObjNextSpan(tPlgnObj *Obj, int32_t &X1, int32_t &X2)
{
    // Only a line the iterator stands on has spans.
    if (Obj->CurLine < 0 || Obj->CurLine >= Obj->NumLines)
        return false;
    const auto &C = Obj->IntrLines[size_t(Obj->CurLine)];
    const int64_t N = int64_t(C.size());
    Obj->CurLinePnt += 2;
    const int64_t I = Obj->CurLinePnt;
    if (I < 0 || I + 1 >= N)
        return false;
    X1 = GeoFloor(C[size_t(I)]);
    X2 = GeoFloor(C[size_t(I + 1)]);
    for (int64_t J = I + 2; J + 1 < N; J += 2) {
        if (GeoFloor(C[size_t(J)]) > X2)
            break;
        X2 = GeoFloor(C[size_t(J + 1)]);
        Obj->CurLinePnt = int32_t(J);
    }
    return true;
}

void PlgnObjFree(tPlgnObj *&Obj)
{
    delete Obj;
    Obj = nullptr;
}
