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

// The scan-converted polygon over the image's pixels, freed with the object.
class TPolygonScan {
public:
    TPolygonScan(std::span<const TPoint> Pts, int32_t Cols, int32_t Rows)
    {
        if (!Pts.empty() && PlgnObjCreate(FObj, Pts, int32_t(Pts.size()) - 1, 0, Rows - 1, 0, Cols - 1))
            PlgnObjReset(FObj);
        else
            FObj = nullptr;
    }
    ~TPolygonScan() { PlgnObjFree(FObj); }
    TPolygonScan(const TPolygonScan &) = delete;
    TPolygonScan &operator=(const TPolygonScan &) = delete;

    // Every span of the polygon cut to columns 0..W-1 of the rows 0..H-1; spans
    // wholly outside are left out.
    template <class F> void ForEachSpan(int32_t W, int32_t H, F &&Visit)
    {
        if (!FObj)
            return;
        int32_t Y = 0;
        while (PlgnObjNextLine(FObj, Y)) {
            if (Y < 0 || Y >= H)
                continue;
            int32_t X1 = 0, X2 = 0;
            while (PlgnObjNextSpan(FObj, X1, X2)) {
                if (X1 > X2)
                    std::swap(X1, X2);
                if (X2 < 0 || X1 > W - 1)
                    continue;
                Visit(Y, std::max(X1, 0), std::min(X2, W - 1));
            }
        }
    }

private:
    tPlgnObj *FObj = nullptr;
};

// Adds the pixels of the polygon to Stat as it stands.
void ScanPolygonInto(int32_t Src, std::span<const TPoint> Pts, TStatPrmImg &Stat)
{
    if (ArrIsEmpty(Src))
        return;
    int32_t W = 0, H = 0;
    ArrGetSize(Src, W, H);
    TPolygonScan Scan(Pts, W, H);
    WithPixelSource(Src, [&](auto &Px) {
        Stat.ItIsRGB = Px.IsRGB();
        TImgAcc Acc(Stat);
        Scan.ForEachSpan(W, H, [&](int32_t Y, int32_t X1, int32_t X2) { Px.AddSpan(Acc, Y, X1, X2); });
    });
}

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
    TDynPointArr Pts;
    GeoSectorPoints(CX, CY, std::max(RInner, 0), ROuter, 0, 2 * std::numbers::pi, Pts, false);
    ScanPolygonInto(Src, Pts, Stat);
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
    if (std::fabs(A1 - A2) <= 1e-4) {
        A2 = 0;
        A1 = 2 * std::numbers::pi;
    }
    TDynPointArr Pts;
    GeoSectorPoints(CX, CY, 0, R, A2, A1, Pts, true);
    ScanPolygonInto(Src, Pts, Stat);
}

void StatEllipse(int32_t Src, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t HalfWidth,
                 TStatPrmImg &Stat)
{
    ZeroStat(Stat);
    TPoint C0, C1, C2, C3;
    GeoStripeCorners(X1, Y1, X2, Y2, HalfWidth, C0, C1, C2, C3);
    const double A = std::nearbyint(PointDistance(C0, C1) / 2);
    const double B = std::nearbyint(PointDistance(C1, C2) / 2);
    const int32_t CX = int32_t((int64_t(X1) + X2) / 2), CY = int32_t((int64_t(Y1) + Y2) / 2);
    const double Rot = -GeoVectorAngle(double(X2) - X1, double(Y2) - Y1);
    TDynPointArr Pts;
    GeoEllipseArcPoints(CX, CY, A, B, 0, 2 * std::numbers::pi, Rot, Pts);
    ScanPolygonInto(Src, Pts, Stat);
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
