#include "graphs/MathD1_L.h"

#include "core/ItemTraits_L.h"
#include "core/MatFun_L.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

const TPeakWidths MathD1PeakLevels = {0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.68};

namespace {

// The crossings of one level by the last peak measured: state 0 none, 1 the
// left one, 2 both.
struct TD1Level {
    int32_t State = 0;
    double PosL = 0, PosR = 0, XL = 0, XR = 0;
};

struct TD1LastPeak {
    std::array<TD1Level, 7> Levels{};
    double NetHeight = 0;
};

TD1LastPeak g_d1Last;
std::vector<double> g_d1Scratch;

bool D1Typed(int32_t Type) { return Type == itFloat32 || Type == itFloat64; }

// One moving-average pass. Dst may be Src (the same items): Hist keeps the w
// original values before item i, so the sum of every window is taken over the
// original values in window order.
// Half width 1, the common case: the original value before item i is held in
// a register instead of the ring.
template <class TD, class TS> void D1SmoothRun3(TD *Dst, const TS *Src, int32_t n, bool Smooth)
{
    double Prev = double(Src[0]), Cur = Prev;
    double Next = double(Src[1]);
    double Mean = MathSafeAdd(MathSafeAdd(0.0, Cur), Next) / 2;
    Dst[0] = static_cast<TD>(Smooth ? Mean : Cur - Mean);
    for (int32_t i = 1; i < n - 1; ++i) {
        Cur = Next;
        Next = double(Src[i + 1]);
        Mean = MathSafeAdd(MathSafeAdd(MathSafeAdd(0.0, Prev), Cur), Next) / 3;
        Dst[i] = static_cast<TD>(Smooth ? Mean : Cur - Mean);
        Prev = Cur;
    }
    Mean = MathSafeAdd(MathSafeAdd(0.0, Prev), Next) / 2;
    Dst[n - 1] = static_cast<TD>(Smooth ? Mean : Next - Mean);
}

template <class TD, class TS>
void D1SmoothRun(TD *Dst, const TS *Src, int32_t n, int32_t w, bool Smooth, double *Hist)
{
    if (w == 1 && n >= 3) {
        D1SmoothRun3(Dst, Src, n, Smooth);
        return;
    }
    int32_t r = 0; // the ring slot of item i
    for (int32_t i = 0; i < n; ++i) {
        double Sum = 0;
        int32_t Terms = 0;
        if (i >= w) {
            for (int32_t t = 0, k = r; t < w; ++t) {
                Sum = MathSafeAdd(Sum, Hist[k]);
                if (++k == w)
                    k = 0;
            }
            Terms = w;
        } else {
            for (int32_t k = 0; k < i; ++k)
                Sum = MathSafeAdd(Sum, Hist[k]);
            Terms = i;
        }
        const int32_t Hi = std::min(n - 1, i + w);
        for (int32_t k = i; k <= Hi; ++k)
            Sum = MathSafeAdd(Sum, double(Src[k]));
        Terms += Hi - i + 1;
        const double Orig = double(Src[i]);
        const double Mean = Sum / Terms;
        Hist[r] = Orig;
        if (++r == w)
            r = 0;
        Dst[i] = static_cast<TD>(Smooth ? Mean : Orig - Mean);
    }
}

using TD1Types = TItemSet<itFloat32, itFloat64>;

} // namespace

TD1View::TD1View(int32_t Handle, uint8_t Flags) : FSession(Handle, Flags)
{
    if (!FSession.Opened())
        return;
    FType = ArrGetItemType(Handle);
    FData = ArrGetData(Handle);
    if (FData && D1Typed(FType))
        FWidth = ArrGetWidth(Handle);
    else
        FData = nullptr;
}

bool TD1View::Put(int64_t i, double V) const
{
    if (i < 0 || i >= FWidth)
        return false;
    if (FType == itFloat64)
        static_cast<double *>(FData)[i] = V;
    else
        static_cast<float *>(FData)[i] = static_cast<float>(V);
    return true;
}

void MathD1FitRange(int32_t h, int32_t &Start, int32_t &Count)
{
    if (Count <= 0) {
        Start = 0;
        Count = ArrGetWidth(h);
    }
}

namespace {

double D1SumBetween(const TD1View &V, int32_t First, int32_t Last)
{
    if (First < 0 || Last < 0 || First >= V.Width() || Last >= V.Width() || Last < First)
        return 0;
    double Sum = 0;
    for (int32_t i = First; i <= Last; ++i)
        Sum += V.At(i);
    return Sum;
}

double D1Mean(const TD1View &V, int32_t Start, int32_t Count)
{
    if (Count == 0)
        return 0;
    return D1SumBetween(V, Start, int32_t(std::clamp<int64_t>(int64_t(Start) + Count - 1, INT32_MIN, INT32_MAX))) /
           Count;
}

double D1StdDev(const TD1View &V, int32_t Start, int32_t Count)
{
    const double m = D1Mean(V, Start, Count);
    double Sum = 0;
    for (int32_t i = 0; i < Count; ++i)
        Sum = MathSafeAdd(Sum, MathSafeDiv(MathSafeSqr(MathSafeSub(V.At(int64_t(Start) + i), m)), Count));
    return MathSignedSqrt(Sum);
}

} // namespace

double MathD1SumBetween(int32_t h, int32_t First, int32_t Last)
{
    const TD1View V(h);
    return D1SumBetween(V, First, Last);
}

double MathD1Mean(int32_t h, int32_t Start, int32_t Count)
{
    MathD1FitRange(h, Start, Count);
    const TD1View V(h);
    return D1Mean(V, Start, Count);
}

void MathD1MinMaxSum(int32_t h, double &Min, double &Max, double &Sum, int32_t Start, int32_t Count)
{
    MathD1FitRange(h, Start, Count);
    const TD1View V(h);
    Min = Max = V.At(Start);
    Sum = 0;
    for (int32_t i = 0; i < Count; ++i) {
        const double x = V.At(int64_t(Start) + i);
        if (x < Min)
            Min = x;
        else if (x > Max)
            Max = x;
        Sum += x;
    }
}

double MathD1StdDev(int32_t h, int32_t Start, int32_t Count)
{
    MathD1FitRange(h, Start, Count);
    const TD1View V(h);
    return D1StdDev(V, Start, Count);
}

double MathD1Correlation(int32_t hA, int32_t hB, int32_t StartA, int32_t StartB, int32_t Count)
{
    if (Count < 1) {
        MathD1FitRange(hA, StartA, Count);
        StartB = 0;
    }
    const TD1View A(hA), B(hB);
    const double mA = D1Mean(A, StartA, Count), mB = D1Mean(B, StartB, Count);
    const double sA = D1StdDev(A, StartA, Count), sB = D1StdDev(B, StartB, Count);
    double Sum = 0;
    for (int32_t i = 0; i < Count; ++i)
        Sum = MathSafeAdd(Sum, MathSafeDiv(MathSafeMul(MathSafeSub(A.At(int64_t(StartA) + i), mA),
                                                       MathSafeSub(B.At(int64_t(StartB) + i), mB)),
                                           Count));
    return MathSafeDiv(Sum, sA * sB);
}

void MathD1Diff(int32_t hDst, int32_t hSrc, int32_t DstStart, int32_t SrcStart, int32_t Count)
{
    if (Count < 1) {
        MathD1FitRange(hSrc, SrcStart, Count);
        DstStart = 0;
    }
    if (hDst == hSrc) {
        const TD1View V(hDst, ArrSessionRead | ArrSessionWrite);
        for (int64_t k = int64_t(Count) - 2; k >= 0; --k)
            V.Put(DstStart + k + 1, V.At(SrcStart + k + 1) - V.At(SrcStart + k));
        return;
    }
    const TD1View S(hSrc), D(hDst, ArrSessionWrite);
    for (int64_t k = int64_t(Count) - 2; k >= 0; --k)
        D.Put(DstStart + k + 1, S.At(SrcStart + k + 1) - S.At(SrcStart + k));
}

bool MathD1FindMaxIn(const double *D, int32_t Width, int32_t &Pos, int32_t Start, int32_t Count)
{
    if (Count <= 0) {
        Start = 0;
        Count = Width;
    }
    // A range past an end reads 0 there.
    return MathD1FindMaxBy([&](int64_t i) { return i >= 0 && i < Width ? D[i] : 0.0; }, Pos, Start, Count);
}

bool MathD1FindValleysIn(const double *D, int32_t Width, int32_t Peak, int32_t &Left, int32_t &Right)
{
    return MathD1FindValleysBy([&](int64_t i) { return D[i]; }, Width, Peak, Left, Right);
}

namespace {

// The items of a difference array as Doubles.
std::vector<double> D1Values(int32_t h)
{
    const TD1View V(h);
    std::vector<double> R(size_t(V.Width()));
    for (int32_t i = 0; i < V.Width(); ++i)
        R[size_t(i)] = V.At(i);
    return R;
}

} // namespace

bool MathD1FindMax(int32_t hD, int32_t &Pos, int32_t Start, int32_t Count)
{
    const std::vector<double> D = D1Values(hD);
    return MathD1FindMaxIn(D.data(), int32_t(D.size()), Pos, Start, Count);
}

bool MathD1FindValleys(int32_t hD, int32_t Peak, int32_t &Left, int32_t &Right)
{
    const std::vector<double> D = D1Values(hD);
    return MathD1FindValleysIn(D.data(), int32_t(D.size()), Peak, Left, Right);
}

bool MathD1PeakParams(int32_t hY, int32_t hX, int32_t Left, int32_t Peak, int32_t Right, bool Net,
                      TPeakParams &Params)
{
    const TD1View Y(hY), X(hX);
    if (Left < 0 || Right - Left < 2 || Right > Y.Width() - 1 || Peak < Left || Peak > Right)
        return false;
    // The net values above the straight baseline from Left to Right.
    const double yL = Y.At(Left), yR = Y.At(Right);
    g_d1Scratch.assign(size_t(Right - Left + 1), 0.0);
    const auto Net_ = [&](int32_t i) -> double & { return g_d1Scratch[size_t(i - Left)]; };
    double RawSum = 0, NetSum = 0;
    for (int32_t i = Left; i <= Right; ++i) {
        const double y = Y.At(i);
        RawSum += y;
        const double b = double(i - Left) * (yR - yL) / double(Right - Left) + yL;
        if (y > b) {
            NetSum += y - b;
            Net_(i) = y - b;
        }
    }

    // Every measurement starts from no crossings: a level it does not cross
    // keeps the peak point, never another peak's crossings.
    TD1LastPeak &S = g_d1Last;
    const double xPeak = X.At(Peak);
    for (TD1Level &L : S.Levels)
        L = {0, double(Peak), double(Peak), xPeak, xPeak};
    S.Levels[0] = {2, double(Left), double(Right), X.At(Left), X.At(Right)};
    const double h = Net_(Peak);
    S.NetHeight = h;

    for (int32_t i = Left + 1; i <= Right; ++i) {
        const double s0 = Net_(i - 1), s1 = Net_(i);
        const double lo = std::min(s0, s1), hi = std::max(s0, s1);
        if (lo == hi)
            continue;
        const double x0 = X.At(i - 1), x1 = X.At(i);
        for (size_t j = 1; j < S.Levels.size(); ++j) {
            const double L = h * MathD1PeakLevels[j];
            if (!(lo <= L && L < hi))
                continue;
            TD1Level &C = S.Levels[j];
            const double Pos = (i - 1) + (L - s0) / (s1 - s0);
            const double XV = x0 + (x1 - x0) * (L - s0) / (s1 - s0);
            if (i > Peak) {
                if (C.State == 1) {
                    C.State = 2;
                    C.PosR = Pos;
                    C.XR = XV;
                }
            } else if (C.State == 0) {
                C.State = 1;
                C.PosL = Pos;
                C.XL = XV;
            }
        }
    }

    Params = TPeakParams();
    for (size_t j = 0; j < S.Levels.size(); ++j) {
        const TD1Level &C = S.Levels[j];
        if (C.State == 2) {
            Params.PixelWidth[j] = C.PosR - C.PosL;
            Params.WL_Width[j] = std::fabs(C.XR - C.XL);
        }
    }
    Params.dbIntegral = Net ? NetSum : RawSum;
    Params.dbHeight = Net ? h : Y.At(Peak);
    const TD1Level &Half = S.Levels[MathD1HalfLevel];
    if (Half.State == 2) {
        Params.dbWaveLen = Half.XL + (Half.XR - Half.XL) / 2;
        Params.dbPosInd = Half.PosL + (Half.PosR - Half.PosL) / 2;
    } else {
        Params.dbWaveLen = xPeak;
        Params.dbPosInd = Peak;
    }
    return true;
}

bool MathD1FitGaussLorentz(int32_t hY, int32_t hG, int32_t hL, int32_t Left, int32_t Peak, int32_t Right,
                           double &CorrG, double &CorrL, double &CorrMix)
{
    const TD1LastPeak &S = g_d1Last;
    const TD1Level &Half = S.Levels[MathD1HalfLevel];
    {
        const TD1View Y(hY), G(hG, ArrSessionRead | ArrSessionWrite), L(hL, ArrSessionRead | ArrSessionWrite);
        if (Left < 0 || Right - Left < 2 || Y.Width() != G.Width() || Y.Width() != L.Width() ||
            Right > Y.Width() - 1 || Peak < Left || Peak > Right)
            return false;
        const double g = S.NetHeight;
        double w = Half.State == 2 ? Half.PosR - Half.PosL : 0.0;
        if (w == 0)
            w = 1;
        const double k = -4 * std::numbers::ln2 / (w * w);
        const double hw2 = (w / 2) * (w / 2);
        const double yL = Y.At(Left), yR = Y.At(Right);
        for (int32_t i = Left; i <= Right; ++i) {
            const double b = double(i - Left) * (yR - yL) / double(Right - Left) + yL;
            const double d2 = double(i - Peak) * double(i - Peak);
            G.Put(i, MathSafeExp(d2 * k) * g + b);
            L.Put(i, b + hw2 / (d2 + hw2) * g);
        }
    }
    CorrG = MathD1Correlation(hY, hG, Left, Left, Right - Left + 1);
    CorrL = MathD1Correlation(hY, hL, Left, Left, Right - Left + 1);
    CorrMix = 0;
    if (Half.State == 2 && std::isfinite(Half.PosL) && std::isfinite(Half.PosR)) {
        const double t = std::nearbyint(Half.PosL), v = std::nearbyint(Half.PosR);
        if (Left < t && t < v && v < Right) {
            const int32_t T = int32_t(t), V = int32_t(v);
            CorrMix = (MathD1Correlation(hY, hL, Left, Left, T - Left + 1) + MathD1Correlation(hY, hG, T, T, V - T + 1) +
                       MathD1Correlation(hY, hL, V, V, Right - V + 1)) /
                      3;
        }
    }
    return true;
}

bool MathD1Smooth(int32_t hDst, int32_t hSrc, int32_t HalfWidth, bool Smooth, int32_t DstStart, int32_t SrcStart,
                  int32_t Count)
{
    int32_t d = DstStart;
    if (Count <= 0) {
        MathD1FitRange(hSrc, SrcStart, Count);
        d = 0;
    }
    if (Count < 3)
        return false;
    const int32_t w = std::min(std::max(HalfWidth, 1), (Count - 1) / 2);
    std::vector<double> Hist(static_cast<size_t>(w));
    const bool Same = hDst == hSrc;
    const TD1View S(hSrc, Same ? ArrSessionRead | ArrSessionWrite : ArrSessionRead);
    const TD1View D(hDst, ArrSessionWrite);
    const bool Inside = SrcStart >= 0 && int64_t(SrcStart) + Count <= S.Width() && d >= 0 &&
                        int64_t(d) + Count <= D.Width();
    if (Inside && (!Same || d == SrcStart)) {
        ItemDispatch<TD1Types>(D.ItemType(), [&](auto TD) {
            ItemDispatch<TD1Types>(S.ItemType(), [&](auto TS) {
                using TTD = typename decltype(TD)::type;
                using TTS = typename decltype(TS)::type;
                D1SmoothRun(static_cast<TTD *>(D.Data()) + d, static_cast<const TTS *>(S.Data()) + SrcStart, Count, w,
                            Smooth, Hist.data());
            });
        });
        return true;
    }
    // Runs that pass an end or overlap elsewhere: through copies, reading 0
    // outside the source and skipping items outside the destination.
    std::vector<double> Src(static_cast<size_t>(Count)), Out(static_cast<size_t>(Count));
    for (int32_t i = 0; i < Count; ++i)
        Src[size_t(i)] = S.At(int64_t(SrcStart) + i);
    D1SmoothRun(Out.data(), Src.data(), Count, w, Smooth, Hist.data());
    for (int32_t i = 0; i < Count; ++i)
        D.Put(int64_t(d) + i, Out[size_t(i)]);
    return true;
}

void MathD1Done()
{
    g_d1Last = TD1LastPeak();
    g_d1Scratch = std::vector<double>();
}
