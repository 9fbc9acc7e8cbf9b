#include "imagebuffer/ShapeStat_L.h"

#include "core/Array_L.h"
#include "core/Convert_L.h"
#include "core/ItemTraits_L.h"
#include "core/MatFun_L.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/RegionStat_L.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <type_traits>
#include <vector>

namespace {

// StatAddValue over many values at once: the running sums are kept in locals
// and every derived field is written once at the end, with exactly the values
// that calling StatAddValue for each value in turn leaves behind.
class TRunAcc {
public:
    explicit TRunAcc(TStatPrm &P)
        : FP(P), FNum(P.Num), FSum(P.Sum), FAccVari(P.accVari), FAccX(P.accXcm),
          FAccY(P.accYcm)
    {
        // Runs of samples that are never negative may be summed exactly and
        // added at the end: the sum then is 0 exactly while every sample so
        // far was 0, so the centre takes in the same samples, and no running
        // sum can come near the limits of the safe arithmetic.
        const auto Small = [](double V) { return std::fabs(V) < 1e30; };
        FRunsOk = FNum == 0 || (FSum >= 0 && Small(FSum) && Small(FAccVari) &&
                                  Small(FAccX) && Small(FAccY));
    }
    bool RunsOk() const { return FRunsOk; }

    // Samples X1..X1+N-1 of row P (row Y) with their exact sums. The run is
    // searched for the first position of an extreme only when it is a new one.
    template <class T>
    void AddRun(int32_t Y, int32_t X1, int32_t N, const TRunSums &R, const T *P)
    {
        const auto First = [&](int32_t V) {
            int32_t X = X1;
            while (int32_t(P[X]) != V)
                ++X;
            return X;
        };
        if (FNum == 0) {
            FSum = FAccVari = FAccX = FAccY = 0;
            FP.Xcm = FP.Ycm = 0;
            FP.Min = R.Min;
            FP.Xmin = First(R.Min);
            FP.Ymin = Y;
            FP.Max = R.Max;
            FP.Xmax = First(R.Max);
            FP.Ymax = Y;
            FCmSet = false;
        } else {
            if (R.Min < FP.Min) {
                FP.Min = R.Min;
                FP.Xmin = First(R.Min);
                FP.Ymin = Y;
            }
            if (R.Max > FP.Max) {
                FP.Max = R.Max;
                FP.Xmax = First(R.Max);
                FP.Ymax = Y;
            }
        }
        FNum += uint64_t(N);
        FRunS += R.S;
        FRunS2 += R.S2;
        FRunX += R.SX + __int128(X1) * R.S;
        FRunY += __int128(Y) * R.S;
        FRuns = FDirty = true;
    }
    ~TRunAcc() { Flush(); }
    TRunAcc(const TRunAcc &) = delete;
    TRunAcc &operator=(const TRunAcc &) = delete;

    void Add(int32_t X, int32_t Y, double V)
    {
        if (FNum == 0) {
            FSum = FAccVari = FAccX = FAccY = 0;
            FP.Xcm = FP.Ycm = 0;
            FP.Min = FP.Max = V;
            FP.Xmin = FP.Xmax = X;
            FP.Ymin = FP.Ymax = Y;
            FCmSum = 0;
            FCmSet = false;
        }
        if (V < FP.Min) {
            FP.Min = V;
            FP.Xmin = X;
            FP.Ymin = Y;
        } else if (V > FP.Max) {
            FP.Max = V;
            FP.Xmax = X;
            FP.Ymax = Y;
        }
        ++FNum;
        FSum = MathSafeAdd(FSum, V);
        FAccVari = MathSafeAdd(FAccVari, MathSafeMul(V, V));
        if (std::fabs(FSum) > 1.5e-45) {
            FAccX = MathSafeAdd(FAccX, V * X);
            FAccY = MathSafeAdd(FAccY, V * Y);
            FCmSum = FSum;
            FCmSet = true;
        }
        FDirty = true;
    }

    void Flush()
    {
        if (!FDirty)
            return;
        FDirty = false;
        if (FRuns) {
            FRuns = false;
            FSum = MathSafeAdd(FSum, double(FRunS));
            FAccVari = MathSafeAdd(FAccVari, double(FRunS2));
            if (FSum > 1.5e-45) {
                FAccX = MathSafeAdd(FAccX, double(FRunX));
                FAccY = MathSafeAdd(FAccY, double(FRunY));
                FCmSum = FSum;
                FCmSet = true;
            }
            FRunS = FRunS2 = 0;
            FRunX = FRunY = 0;
        }
        FP.Num = FNum;
        FP.Sum = FSum;
        FP.Mean = FSum / double(FNum);
        FP.accVari = FAccVari;
        FP.Vari = FAccVari / double(FNum) - MathSafeMul(FP.Mean, FP.Mean);
        FP.Rms = MathSignedSqrt(FP.Vari);
        FP.accXcm = FAccX;
        FP.accYcm = FAccY;
        if (FCmSet) {
            FP.Xcm = FAccX / FCmSum;
            FP.Ycm = FAccY / FCmSum;
        }
    }

private:
    TStatPrm &FP;
    uint64_t FNum;
    double FSum, FAccVari, FAccX, FAccY;
    double FCmSum = 0;
    bool FCmSet = false;
    bool FDirty = false;
    bool FRunsOk = false;
    bool FRuns = false;
    __int128 FRunS = 0, FRunS2 = 0, FRunX = 0, FRunY = 0;
};

// The four accumulators of one record: grey, R, G, B.
struct TImgAcc {
    explicit TImgAcc(TStatPrmImg &S) : Grey(S), R(S.R), G(S.G), B(S.B) {}
    TRunAcc Grey, R, G, B;
};

// One pixel as StatAddPixel takes it: grey from the channels read as singles.
template <class T> inline void AddItem(TImgAcc &A, int32_t X, int32_t Y, const T &V)
{
    if constexpr (ItemIsColour<T>) {
        const double R = float(V.r), G = float(V.g), B = float(V.b);
        A.Grey.Add(X, Y, CnvGrey(R, G, B));
        A.R.Add(X, Y, R);
        A.G.Add(X, Y, G);
        A.B.Add(X, Y, B);
    } else {
        A.Grey.Add(X, Y, double(V));
    }
}

// The item types read straight from the array's lines, when the array's item
// size is the storage type's size.
using TShapeItems = TItemJoin<TItemSet<itByte, itWord, itInt16, itWord32, itInt32, itInt64, itFloat32, itFloat64, itFloat80>,
                              TItemsColour>;

// Reads the pixels of one source, a row at a time: the array's own lines of
// items T, or (T void) through a line reader.
template <class T> class TPixelSource {
public:
    explicit TPixelSource(int32_t Src) : FSrc(Src)
    {
        ArrGetSize(Src, FW, FH);
        FRGB = ArrIsRGB(Src);
        if constexpr (std::is_void_v<T>)
            ArrHdrOpenRead(Src, FRGB ? itRGBF32 : itFloat64, FHdr, 0, 0);
    }

    bool IsRGB() const { return FRGB; }

    // Columns X1..X2 of row Y, all inside the array.
    void AddSpan(TImgAcc &A, int32_t Y, int32_t X1, int32_t X2)
    {
        if constexpr (std::is_void_v<T>) {
            if (Y != FHdr.yRowRead || !FHdr.pRowRead)
                ArrHdrSetReadLine(FHdr, Y);
            for (int32_t X = X1; X <= X2; ++X) {
                FHdr.valF64 = 0;
                FHdr.valRGBF32 = TRGBF32{0, 0, 0};
                ArrHdrReadItem(FHdr, X);
                if (FRGB)
                    AddItem(A, X, Y, FHdr.valRGBF32);
                else
                    AddItem(A, X, Y, FHdr.valF64);
            }
        } else {
            if (Y != FRowY || !FRow) {
                FRow = static_cast<const uint8_t *>(ArrGetLine(FSrc, Y));
                FRowY = Y;
                if (!FRow)
                    return;
            }
            const T *P = reinterpret_cast<const T *>(FRow);
            if constexpr (std::is_same_v<T, uint8_t> || std::is_same_v<T, uint16_t>) {
                if (A.Grey.RunsOk()) {
                    const int32_t N = X2 - X1 + 1;
                    A.Grey.AddRun(Y, X1, N, StatRunSums(P + X1, N), P);
                    return;
                }
            }
            for (int32_t X = X1; X <= X2; ++X)
                AddItem(A, X, Y, P[X]);
        }
    }

private:
    int32_t FSrc;
    int32_t FW = 0, FH = 0;
    bool FRGB = false;
    THeaderRW FHdr;
    const uint8_t *FRow = nullptr;
    int32_t FRowY = -1;
};

// Calls F once with the pixel source for Src's item type.
template <class Fn> void WithPixelSource(int32_t Src, Fn &&F)
{
    const int32_t Size = ArrGetItemSize(Src);
    bool Native = false;
    ItemDispatch<TShapeItems>(ArrGetItemType(Src), [&]<class T>(std::type_identity<T>) {
        if (Size != int32_t(sizeof(T)))
            return;
        Native = true;
        TPixelSource<T> Px(Src);
        F(Px);
    });
    if (!Native) {
        TPixelSource<void> Px(Src);
        F(Px);
    }
}

void ZeroStat(TStatPrmImg &Stat)
{
    Stat = TStatPrmImg{};
}

// The pixels of a polygon with integer corners: those whose centres lie
// inside it (even-odd) or on its outline, found a row at a time with exact
// arithmetic, as the disc and the ellipse take theirs.
class TPolygonScan {
public:
    TPolygonScan(std::span<const TPoint> Pts, int32_t /*Cols*/, int32_t /*Rows*/)
    {
        const size_t N = Pts.size();
        // A polygon of one point holds nothing.
        if (std::all_of(Pts.begin(), Pts.end(), [&](const TPoint &P) { return P.X == Pts[0].X && P.Y == Pts[0].Y; }))
            return;
        FEdges.reserve(N);
        for (size_t i = 0; i < N; ++i) {
            const TPoint &A = Pts[i], &B = Pts[(i + 1) % N];
            if (A.Y <= B.Y)
                FEdges.push_back({A.X, A.Y, B.X, B.Y});
            else
                FEdges.push_back({B.X, B.Y, A.X, A.Y});
        }
        std::sort(FEdges.begin(), FEdges.end(), [](const TEdge &A, const TEdge &B) { return A.Y1 < B.Y1; });
    }

    // Every run of the polygon's pixels cut to columns 0..W-1 of the rows
    // 0..H-1, left to right in each row; runs wholly outside are left out.
    template <class F> void ForEachSpan(int32_t W, int32_t H, F &&Visit)
    {
        if (FEdges.empty() || W <= 0 || H <= 0)
            return;
        int64_t Top = FEdges.front().Y1, Bottom = Top;
        for (const TEdge &E : FEdges)
            Bottom = std::max(Bottom, E.Y2);
        Top = std::max<int64_t>(Top, 0);
        Bottom = std::min<int64_t>(Bottom, int64_t(H) - 1);
        std::vector<const TEdge *> Active;
        std::vector<TCut> Cuts;
        std::vector<std::pair<int64_t, int64_t>> Runs;
        size_t Next = 0;
        for (int64_t Y = Top; Y <= Bottom; ++Y) {
            while (Next < FEdges.size() && FEdges[Next].Y1 <= Y)
                Active.push_back(&FEdges[Next++]);
            std::erase_if(Active, [Y](const TEdge *E) { return E->Y2 < Y; });
            Cuts.clear();
            Runs.clear();
            for (const TEdge *E : Active) {
                if (E->Y1 == E->Y2) { // a level edge lies on its row
                    Runs.emplace_back(std::min(E->X1, E->X2), std::max(E->X1, E->X2));
                    continue;
                }
                // x = Num / Den where the edge meets the row's centre line.
                const int64_t Den = E->Y2 - E->Y1;
                const int64_t Num = E->X1 * Den + (Y - E->Y1) * (E->X2 - E->X1);
                if (Num % Den == 0)
                    Runs.emplace_back(Num / Den, Num / Den); // a centre on the outline
                if (Y < E->Y2) // each crossing once: upper end in, lower end out
                    Cuts.push_back({Num, Den});
            }
            std::sort(Cuts.begin(), Cuts.end(), [](const TCut &A, const TCut &B) {
                return __int128(A.Num) * B.Den < __int128(B.Num) * A.Den;
            });
            for (size_t k = 0; k + 1 < Cuts.size(); k += 2) {
                const int64_t L = CeilDiv(Cuts[k].Num, Cuts[k].Den), R = FloorDiv(Cuts[k + 1].Num, Cuts[k + 1].Den);
                if (L <= R)
                    Runs.emplace_back(L, R);
            }
            std::sort(Runs.begin(), Runs.end());
            for (size_t k = 0; k < Runs.size();) {
                int64_t L = Runs[k].first, R = Runs[k].second;
                for (++k; k < Runs.size() && Runs[k].first <= R + 1; ++k)
                    R = std::max(R, Runs[k].second);
                L = std::max<int64_t>(L, 0);
                R = std::min<int64_t>(R, int64_t(W) - 1);
                if (L <= R)
                    Visit(int32_t(Y), int32_t(L), int32_t(R));
            }
        }
    }

private:
    struct TEdge {
        int64_t X1, Y1, X2, Y2; // Y1 <= Y2
    };
    struct TCut {
        int64_t Num, Den; // Den > 0
    };
    static int64_t FloorDiv(int64_t A, int64_t B) { return A / B - ((A % B != 0) && (A < 0)); }
    static int64_t CeilDiv(int64_t A, int64_t B) { return A / B + ((A % B != 0) && (A > 0)); }
    std::vector<TEdge> FEdges;
};

// Adds the pixels that Spans visits, as (row, first column, last column)
// inside the array, to Stat as it stands.
template <class FSpans> void ScanSpansInto(int32_t Src, TStatPrmImg &Stat, FSpans &&Spans)
{
    if (ArrIsEmpty(Src))
        return;
    int32_t W = 0, H = 0;
    ArrGetSize(Src, W, H);
    WithPixelSource(Src, [&](auto &Px) {
        Stat.ItIsRGB = Px.IsRGB();
        TImgAcc Acc(Stat);
        Spans(W, H, [&](int32_t Y, int32_t X1, int32_t X2) { Px.AddSpan(Acc, Y, X1, X2); });
    });
}

// Adds the pixels of the polygon to Stat as it stands.
void ScanPolygonInto(int32_t Src, std::span<const TPoint> Pts, TStatPrmImg &Stat)
{
    ScanSpansInto(Src, Stat, [&](int32_t W, int32_t H, auto &&Visit) {
        TPolygonScan Scan(Pts, W, H);
        Scan.ForEachSpan(W, H, Visit);
    });
}

// The largest k with k * k <= N, for 0 <= N < 2^63.
int64_t ShapeISqrt(int64_t N)
{
    int64_t K = int64_t(std::sqrt(double(N)));
    while (K > 0 && K * K > N)
        --K;
    while ((K + 1) * (K + 1) <= N)
        ++K;
    return K;
}

// Columns X1..X2 of row Y cut to 0..W-1, visited when any is left.
template <class F> void ShapeVisitCut(int64_t Y, int64_t X1, int64_t X2, int32_t W, F &&Visit)
{
    X1 = std::max<int64_t>(X1, 0);
    X2 = std::min<int64_t>(X2, int64_t(W) - 1);
    if (X1 <= X2)
        Visit(int32_t(Y), int32_t(X1), int32_t(X2));
}

// The pixels whose centres lie at most ROut from (CX, CY) and, when RIn is
// above 0, more than RIn from it: a disc, or a ring whose hole is the disc
// of RIn, so that the disc of RIn and the ring make the disc of ROut.
template <class F>
void RingSpans(int64_t CX, int64_t CY, int64_t RIn, int64_t ROut, int32_t W, int32_t H, F &&Visit)
{
    const int64_t Top = std::max<int64_t>(CY - ROut, 0), Bottom = std::min<int64_t>(CY + ROut, int64_t(H) - 1);
    for (int64_t Y = Top; Y <= Bottom; ++Y) {
        const int64_t DY2 = (Y - CY) * (Y - CY);
        const int64_t KOut = ShapeISqrt(ROut * ROut - DY2);
        if (RIn <= 0 || DY2 > RIn * RIn) {
            ShapeVisitCut(Y, CX - KOut, CX + KOut, W, Visit);
        } else {
            const int64_t KIn = ShapeISqrt(RIn * RIn - DY2);
            ShapeVisitCut(Y, CX - KOut, CX - KIn - 1, W, Visit);
            ShapeVisitCut(Y, CX + KIn + 1, CX + KOut, W, Visit);
        }
    }
}

// The ellipse with the segment (X1, Y1)-(X2, Y2) as its axis and semi-axis
// B across it: the ellipse inscribed in the stripe of half-width B around
// the segment. Its pixels are those whose centres lie inside or on it.
class TEllipseMask {
public:
    TEllipseMask(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t B)
        : FSX(int64_t(X1) + X2), FSY(int64_t(Y1) + Y2), FDX(int64_t(X2) - X1), FDY(int64_t(Y2) - Y1),
          FM(FDX * FDX + FDY * FDY), FB2(double(B) * B)
    {
    }
    bool Empty() const { return FM == 0 || FB2 == 0; }

    // With t = 2x - (X1 + X2), s = 2y - (Y1 + Y2), U = t DX + s DY and
    // V = s DX - t DY (both 2 L times the pixel's coordinates along and
    // across the axis, L the segment's length), the pixel is inside when
    // U^2 / L^4 + V^2 / (4 L^2 B^2) <= 1, that is 4 B^2 U^2 + M V^2 <= 4 M^2 B^2
    // with M = L^2: whole numbers, exact in long double at any usual size.
    bool Inside(int64_t X, int64_t Y) const
    {
        const long double T = 2 * X - FSX, S = 2 * Y - FSY;
        const long double U = T * FDX + S * FDY, V = S * FDX - T * FDY;
        const long double M = FM, B2 = FB2;
        return 4 * B2 * U * U + M * V * V <= 4 * M * M * B2;
    }

    template <class F> void Spans(int32_t W, int32_t H, F &&Visit) const
    {
        if (Empty())
            return;
        const long double M = FM, B2 = FB2, DX = FDX, DY = FDY;
        // Half the height of the bounding box: sqrt(a^2 sin^2 + b^2 cos^2).
        const long double HalfH = std::sqrt(DY * DY / 4 + B2 * DX * DX / M);
        const long double CY = FSY / 2.0L;
        const int64_t Top = std::max<int64_t>(int64_t(std::floor(std::max(CY - HalfH, -1.0L))) - 1, 0);
        const int64_t Bottom =
            std::min<int64_t>(int64_t(std::ceil(std::min(CY + HalfH, (long double)H))) + 1, int64_t(H) - 1);
        // The inequality as a t^2 + b t + c <= 0 in t for the row's s.
        const long double A = 4 * B2 * DX * DX + M * DY * DY;
        for (int64_t Y = Top; Y <= Bottom; ++Y) {
            const long double S = 2 * Y - FSY;
            const long double Bq = 2 * S * DX * DY * (4 * B2 - M);
            const long double Cq = S * S * (4 * B2 * DY * DY + M * DX * DX) - 4 * M * M * B2;
            const long double Mid = -Bq / (2 * A), Disc = Bq * Bq - 4 * A * Cq;
            const long double Half = Disc > 0 ? std::sqrt(Disc) / (2 * A) : 0;
            // From t back to columns; the ends are then settled by the exact
            // test (a row of a convex shape is one run).
            const long double Lo = (Mid - Half + FSX) / 2, Hi = (Mid + Half + FSX) / 2;
            int64_t XL = int64_t(std::ceil(std::clamp(Lo, -1.0L, (long double)W)));
            int64_t XH = int64_t(std::floor(std::clamp(Hi, -1.0L, (long double)W)));
            XL = std::max<int64_t>(XL, 0);
            XH = std::min<int64_t>(XH, int64_t(W) - 1);
            while (XL > 0 && Inside(XL - 1, Y))
                --XL;
            while (XL <= XH && !Inside(XL, Y))
                ++XL;
            while (XH < int64_t(W) - 1 && XH + 1 >= XL && Inside(XH + 1, Y))
                ++XH;
            while (XH >= XL && !Inside(XH, Y))
                --XH;
            if (XL <= XH)
                Visit(int32_t(Y), int32_t(XL), int32_t(XH));
        }
    }

private:
    int64_t FSX, FSY, FDX, FDY, FM;
    double FB2;
};

// The directions swept from V2 to V1 the way the angles grow (clockwise on
// the screen), rays included; the centre (0, 0) is in.
struct TSectorMask {
    int64_t X1, Y1, X2, Y2;
    static int64_t Cross(int64_t AX, int64_t AY, int64_t BX, int64_t BY) { return AX * BY - AY * BX; }
    bool Inside(int64_t X, int64_t Y) const
    {
        const int64_t C = Cross(X2, Y2, X1, Y1);
        const bool HalfOrLess = C > 0 || (C == 0 && X2 * X1 + Y2 * Y1 < 0);
        if (HalfOrLess)
            return Cross(X2, Y2, X, Y) >= 0 && Cross(X, Y, X1, Y1) >= 0;
        // More than half a turn: all but what lies strictly in the rest.
        return !(Cross(X1, Y1, X, Y) > 0 && Cross(X, Y, X2, Y2) > 0);
    }
};

int32_t RoundInt(double V)
{
    return RoundToInt32(V);
}

} // namespace

void StatLine(int32_t Src, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TStatPrmImg &Stat,
              bool Clear, bool IncludeLast)
{
    if (Clear)
        ZeroStat(Stat);
    if (ArrIsEmpty(Src))
        return;
    int32_t W = 0, H = 0;
    ArrGetSize(Src, W, H);
    // The integer line steps one along its major axis per point; after k
    // steps the other axis has moved floor((2 m k + M) / (2 M)), which is
    // where the decision value of the stepping puts it. Only the steps whose
    // major coordinate lies inside the array are walked.
    const int64_t DX = int64_t(X2) - X1, DY = int64_t(Y2) - Y1;
    const bool AlongX = (DX < 0 ? -DX : DX) > (DY < 0 ? -DY : DY);
    const int64_t DMaj = AlongX ? DX : DY, DMin = AlongX ? DY : DX;
    const int64_t SMaj = DMaj < 0 ? -1 : 1, SMin = DMin < 0 ? -1 : 1;
    const int64_t Major = DMaj * SMaj, Minor = DMin * SMin;
    const int64_t Maj0 = AlongX ? X1 : Y1, Min0 = AlongX ? Y1 : X1;
    const int64_t MajSize = AlongX ? W : H, MinSize = AlongX ? H : W;
    const int64_t Count = IncludeLast ? Major + 1 : Major;
    int64_t KLo = 0, KHi = Count - 1;
    if (SMaj > 0) {
        KLo = std::max(KLo, -Maj0);
        KHi = std::min(KHi, MajSize - 1 - Maj0);
    } else {
        KLo = std::max(KLo, Maj0 - (MajSize - 1));
        KHi = std::min(KHi, Maj0);
    }
    WithPixelSource(Src, [&](auto &Px) {
        Stat.ItIsRGB = Px.IsRGB();
        TImgAcc Acc(Stat);
        for (int64_t K = KLo; K <= KHi; ++K) {
            const int64_t Off = Major == 0 ? 0 : int64_t((__int128(2) * Minor * K + Major) / (2 * __int128(Major)));
            const int64_t Maj = Maj0 + SMaj * K, Mn = Min0 + SMin * Off;
            if (Mn < 0 || Mn >= MinSize)
                continue;
            const int32_t X = int32_t(AlongX ? Maj : Mn), Y = int32_t(AlongX ? Mn : Maj);
            Px.AddSpan(Acc, Y, X, X);
        }
    });
}

void StatPolyline(int32_t Src, std::span<const TPoint> Points, bool WithWidth, int32_t HalfWidth,
                  TStatPrmImg &Stat)
{
    ZeroStat(Stat);
    if (Points.size() < 2)
        return;
    const size_t Last = Points.size() - 2;
    for (size_t i = 0; i <= Last; ++i) {
        const TPoint &A = Points[i], &B = Points[i + 1];
        if (WithWidth && HalfWidth != 0)
            StatStripe(Src, A.X, A.Y, B.X, B.Y, HalfWidth, Stat, false);
        else
            StatLine(Src, A.X, A.Y, B.X, B.Y, Stat, false, i == Last);
    }
}

void StatStripe(int32_t Src, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t HalfWidth,
                TStatPrmImg &Stat, bool Clear)
{
    if (Clear)
        ZeroStat(Stat);
    TPoint C[5];
    GeoStripeCorners(X1, Y1, X2, Y2, HalfWidth, C[0], C[1], C[2], C[3]);
    C[4] = C[0];
    ScanPolygonInto(Src, C, Stat);
}

void StatQuad(int32_t Src, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3,
              int32_t X4, int32_t Y4, TStatPrmImg &Stat, bool Clear)
{
    if (Clear)
        ZeroStat(Stat);
    const TPoint C[5] = {{X1, Y1}, {X2, Y2}, {X3, Y3}, {X4, Y4}, {X1, Y1}};
    ScanPolygonInto(Src, C, Stat);
}

void StatCircle(int32_t Src, int32_t CX, int32_t CY, int32_t RInner, int32_t ROuter,
                TStatPrmImg &Stat)
{
    ZeroStat(Stat);
    if (ROuter <= 0)
        return;
    const int64_t RIn = std::max(std::min(RInner, ROuter), 0), ROut = std::max(RInner, ROuter);
    ScanSpansInto(Src, Stat, [&](int32_t W, int32_t H, auto &&Visit) { RingSpans(CX, CY, RIn, ROut, W, H, Visit); });
}

void StatSector(int32_t Src, int32_t CX, int32_t CY, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2,
                TStatPrmImg &Stat)
{
    ZeroStat(Stat);
    const double DX1 = double(X1) - CX, DY1 = double(Y1) - CY;
    const double DX2 = double(X2) - CX, DY2 = double(Y2) - CY;
    const double D1 = std::nearbyint(DX1 * DX1 + DY1 * DY1);
    const double D2 = std::nearbyint(DX2 * DX2 + DY2 * DY2);
    const int32_t R = RoundInt(std::sqrt(std::min(D1, D2)));
    if (R <= 0)
        return;
    double A1 = GeoVectorAngle(DX1, DY1);
    double A2 = GeoVectorAngle(DX2, DY2);
    if (A2 > A1)
        A2 -= 2 * std::numbers::pi;
    // Two points in one direction (to a hair) give the full disc.
    const bool Full = std::fabs(A1 - A2) <= 1e-4;
    const TSectorMask M{int64_t(X1) - CX, int64_t(Y1) - CY, int64_t(X2) - CX, int64_t(Y2) - CY};
    ScanSpansInto(Src, Stat, [&](int32_t W, int32_t H, auto &&Visit) {
        RingSpans(CX, CY, 0, R, W, H, [&](int32_t Y, int32_t XA, int32_t XB) {
            if (Full)
                return Visit(Y, XA, XB);
            // A row of the disc crosses the sector in at most two runs.
            int32_t Start = -1;
            for (int32_t X = XA; X <= XB; ++X) {
                const bool In = M.Inside(int64_t(X) - CX, int64_t(Y) - CY);
                if (In && Start < 0)
                    Start = X;
                else if (!In && Start >= 0) {
                    Visit(Y, Start, X - 1);
                    Start = -1;
                }
            }
            if (Start >= 0)
                Visit(Y, Start, XB);
        });
    });
}

void StatEllipse(int32_t Src, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t HalfWidth,
                 TStatPrmImg &Stat)
{
    ZeroStat(Stat);
    const TEllipseMask E(X1, Y1, X2, Y2, HalfWidth);
    ScanSpansInto(Src, Stat, [&](int32_t W, int32_t H, auto &&Visit) { E.Spans(W, H, Visit); });
}

void StatPolygon(int32_t Src, std::span<const TPoint> Points, TStatPrmImg &Stat)
{
    ZeroStat(Stat);
    ScanPolygonInto(Src, Points, Stat);
}

int32_t PolygonPixelCount(int32_t Src, std::span<const TPoint> Points)
{
    if (ArrIsEmpty(Src))
        return 0;
    int32_t W = 0, H = 0;
    ArrGetSize(Src, W, H);
    int64_t N = 0;
    TPolygonScan Scan(Points, W, H);
    Scan.ForEachSpan(W, H, [&](int32_t, int32_t X1, int32_t X2) { N += int64_t(X2) - X1 + 1; });
    return int32_t(std::min<int64_t>(N, INT32_MAX));
}
