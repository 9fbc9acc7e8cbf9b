// Polygon scan conversion: the boundary is walked pixel by pixel, each step
// leaves crossings on a row, and the sorted crossings of a row read in pairs
// give its spans.
#include "imagebuffer/Geometry_L.h"

#include <algorithm>
#include <memory>

namespace {

// Calls Step(xp, yp, xc, yc) for every pixel step of the closed boundary.
template <typename TStep>
void WalkBoundary(std::span<const TPoint> Pts, int32_t H, TStep &&Step)
{
    for (int32_t k = 1; k <= H + 1; ++k) {
        const TPoint P0 = Pts[size_t(k - 1)];
        const TPoint P1 = Pts[size_t(k <= H ? k : 0)];
        if (k == H + 1 && P0 == P1)
            break;
        // 64 bits: the error terms of far-apart ends exceed int32.
        int64_t X = P0.X, Y = P0.Y;
        const int64_t X1 = P1.X, Y1 = P1.Y;
        const int64_t SX = X1 - X < 0 ? -1 : 1, SY = Y1 - Y < 0 ? -1 : 1;
        const int64_t AX = (X1 - X) * SX, AY = (Y1 - Y) * SY;
        if (AX == 0 && AY == 0) {
            Step(X, Y, X, Y);
        } else if (AX > AY) {
            int64_t Err = 2 * AY - AX;
            do {
                const int64_t XP = X, YP = Y;
                X += SX;
                if (Err < 0) {
                    Err += 2 * AY;
                } else {
                    Y += SY;
                    Err += 2 * AY - 2 * AX;
                }
                Step(XP, YP, X, Y);
            } while (X != X1);
        } else {
            int64_t Err = 2 * AX - AY;
            do {
                const int64_t XP = X, YP = Y;
                Y += SY;
                if (Err < 0) {
                    Err += 2 * AX;
                } else {
                    X += SX;
                    Err += 2 * AX - 2 * AY;
                }
                Step(XP, YP, X, Y);
            } while (Y != Y1);
        }
    }
}

// One variant under construction.
struct TVariant {
    bool UpperRow;
    std::unique_ptr<tPlgnObj> Obj;
    int32_t UsedLines = 0;
    int32_t Crossings = 0;

    // The line a step is counted on; a step that changes row leaves one
    // crossing there, a step along the row two.
    size_t LineOf(int64_t YP, int64_t YC) const
    {
        const int64_t R = UpperRow ? std::min(YP, YC) : std::max(YP, YC);
        return size_t(R - Obj->BoundR.Top);
    }
    void Count(int64_t YP, int64_t YC)
    {
        Obj->LenIntrLines[LineOf(YP, YC)] += YP != YC ? 1 : 2;
    }
    void Record(int64_t XP, int64_t YP, int64_t XC, int64_t YC)
    {
        auto &Line = Obj->IntrLines[LineOf(YP, YC)];
        if (YP != YC) {
            Line.push_back(static_cast<float>((double(XP) + double(XC)) / 2));
        } else {
            Line.push_back(static_cast<float>(XP));
            Line.push_back(static_cast<float>(XC));
        }
    }
};

// Counts the crossings of every line of the variants in one walk of the
// boundary, which is all the choice between them needs.
void CountVariants(std::span<const TPoint> Pts, int32_t H, TVariant *V, int NV)
{
    if (H >= 0 && size_t(H) >= Pts.size())
        throw ERangeError();
    TRect Bound;
    PolygonBounds(Pts, H, Bound, true);
    const int32_t NumLines = RectHeight(Bound);
    for (int i = 0; i < NV; ++i) {
        V[i].Obj = std::make_unique<tPlgnObj>();
        tPlgnObj &O = *V[i].Obj;
        O.BoundR = Bound;
        O.NumLines = NumLines;
        O.LenIntrLines.assign(size_t(NumLines), 0);
    }
    WalkBoundary(Pts, H, [&](int64_t, int64_t YP, int64_t, int64_t YC) {
        for (int i = 0; i < NV; ++i)
            V[i].Count(YP, YC);
    });
    for (int i = 0; i < NV; ++i) {
        int64_t Total = 0;
        int32_t Used = 0;
        for (const int32_t N : V[i].Obj->LenIntrLines) {
            Used += N > 0;
            Total += N;
        }
        if (Total > INT32_MAX)
            throw EIntOverflow();
        V[i].UsedLines = Used;
        V[i].Crossings = int32_t(Total);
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
    WalkBoundary(Pts, H, [&](int64_t XP, int64_t YP, int64_t XC, int64_t YC) {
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
    CountVariants(Pts, H, &V, 1);
    FillVariant(Pts, H, V);
    UsedLines = V.UsedLines;
    Crossings = V.Crossings;
    Obj = V.Obj.release();
}

bool PlgnObjCreate(tPlgnObj *&Obj, std::span<const TPoint> Pts, int32_t H)
{
    // Both variants are counted, only the kept one is stored.
    TVariant V[2] = {{true, nullptr}, {false, nullptr}};
    CountVariants(Pts, H, V, 2);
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
