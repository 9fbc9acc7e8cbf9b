#include "graphs/MathD1_L.h"

#include "core/ItemTraits_L.h"
#include "core/MatFun_L.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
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

// True when no item of the n from P is above Limit in size, none infinite or
// NaN: the magnitudes compared as bit patterns, which order as the values do,
// so that the loop has no branch and is vectorised.
template <class T> [[gnu::always_inline]] inline bool D1Below(const T *P, int64_t n, double Limit)
{
    const uint64_t Lim = std::bit_cast<uint64_t>(Limit), Abs = ~uint64_t(0) >> 1;
    uint64_t Acc = 0;
    for (int64_t k = 0; k < n; ++k)
        Acc |= Lim - (std::bit_cast<uint64_t>(double(P[k])) & Abs);
    return (Acc >> 63) == 0;
}

// One moving-average pass of half width w. Dst may be Src (the same items):
// Hist keeps the w original values before item i, so the sum of every window
// is taken over the original values in window order.
template <class TD, class TS>
void D1SmoothRunW(TD *Dst, const TS *Src, int32_t n, int32_t w, bool Smooth, double *Hist)
{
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

// Items up to this size keep every safe sum of a 3-point mean passing (the
// sums stay below 3.4e38), and their means stay within it.
constexpr double D1Pass3Bound = 1e38;

// One pass of the 3-point average over the items [Lo, Hi) of n, In and Out
// holding the items from Base on; the ends of the data take the two items they
// have. Each mean is summed from 0 in window order, as every width sums it.
// Plain: the caller knows that no item read is beyond D1Pass3Bound; else they
// are looked at here.
template <bool Smooth, class TD, class TI>
[[gnu::always_inline]] inline void D1Pass3(TD *Out, const TI *In, int32_t Lo, int32_t Hi, int32_t n, int32_t Base,
                                           bool Plain)
{
    if (Lo == 0) {
        const double a = double(In[0 - Base]), b = double(In[1 - Base]);
        const double Mean = MathSafeAdd(MathSafeAdd(0.0, a), b) / 2;
        Out[0 - Base] = static_cast<TD>(Smooth ? Mean : a - Mean);
        Lo = 1;
    }
    const bool Last = Hi == n;
    const int64_t e = int64_t(Last ? n - 1 : Hi) - Base;
    const int64_t b0 = int64_t(Lo) - Base;
    if (b0 < e && (Plain || D1Below(In + b0 - 1, e - b0 + 2, D1Pass3Bound))) {
        // Every test of the safe sums passes: the plain sums, vectorised.
        for (int64_t k = b0; k < e; ++k) {
            const double a = double(In[k - 1]), b = double(In[k]), c = double(In[k + 1]);
            const double Mean = (((0.0 + a) + b) + c) / 3;
            Out[k] = static_cast<TD>(Smooth ? Mean : b - Mean);
        }
    } else {
        for (int64_t k = b0; k < e; ++k) {
            const double a = double(In[k - 1]), b = double(In[k]), c = double(In[k + 1]);
            const double Mean = MathSafeAdd(MathSafeAdd(MathSafeAdd(0.0, a), b), c) / 3;
            Out[k] = static_cast<TD>(Smooth ? Mean : b - Mean);
        }
    }
    if (Last) {
        const double a = double(In[n - 2 - Base]), b = double(In[n - 1 - Base]);
        const double Mean = MathSafeAdd(MathSafeAdd(0.0, a), b) / 2;
        Out[n - 1 - Base] = static_cast<TD>(Smooth ? Mean : b - Mean);
    }
}

// Passes of the 3-point average, the first from Src, each later one over the
// last one's items as TD stores them; Dst may be Src. Block by block with every
// pass in buffers of the block and a margin of one item a pass on each side,
// so the data is read and written once whatever the number of passes; the
// margins' sums are the ones a whole-array pass takes.
template <bool Smooth, class TD, class TS>
[[gnu::always_inline]] inline void D1SmoothPasses3Body(TD *Dst, const TS *Src, int32_t n, int32_t Passes)
{
    const int32_t P = Passes;
    const int32_t Block = std::max<int32_t>(2048, 16 * P);
    const size_t Room = size_t(Block) + 2 * size_t(P);
    std::vector<TS> In(Room), Kept(static_cast<size_t>(P));
    std::vector<TD> A(Room), B(Room);
    // The items pass p gives: those of the block and P - p more on each side.
    const auto Lo = [&](int32_t i0, int32_t p) { return int32_t(std::max<int64_t>(0, int64_t(i0) - (P - p))); };
    const auto Hi = [&](int32_t i1, int32_t p) { return int32_t(std::min<int64_t>(n, int64_t(i1) + (P - p))); };
    for (int32_t i0 = 0; i0 < n; i0 += Block) {
        const int32_t i1 = int32_t(std::min<int64_t>(n, int64_t(i0) + Block));
        const int32_t Base = Lo(i0, 0), Top = Hi(i1, 0);
        // The source items before i0 as they were: in place, the last block's
        // results are there now.
        std::copy(Kept.end() - (i0 - Base), Kept.end(), In.begin());
        std::copy(Src + i0, Src + Top, In.begin() + (i0 - Base));
        if (i1 < n)
            std::copy(In.begin() + (i1 - P - Base), In.begin() + (i1 - Base), Kept.begin());
        // Means never leave the range of the items they are taken of: the
        // block's source items looked at once serve every pass (differences
        // can grow, so those are looked at pass by pass).
        const bool Plain = Smooth && D1Below(In.data(), Top - Base, D1Pass3Bound);
        D1Pass3<Smooth>(A.data(), In.data(), Lo(i0, 1), Hi(i1, 1), n, Base, Plain);
        TD *Cur = A.data(), *Next = B.data();
        for (int32_t p = 2; p <= P; ++p) {
            D1Pass3<Smooth>(Next, static_cast<const TD *>(Cur), Lo(i0, p), Hi(i1, p), n, Base, Plain);
            std::swap(Cur, Next);
        }
        std::copy(Cur + (i0 - Base), Cur + (i1 - Base), Dst + i0);
    }
}

template <bool Smooth, class TD, class TS> void D1SmoothPasses3(TD *Dst, const TS *Src, int32_t n, int32_t Passes)
{
    D1SmoothPasses3Body<Smooth>(Dst, Src, n, Passes);
}

#if defined(__x86_64__)
// The same passes in AVX2's wider vectors: the same IEEE operations on every
// item (nothing is contracted), so the same bits, twice the divisions a cycle.
template <bool Smooth, class TD, class TS>
__attribute__((target("avx2"))) void D1SmoothPasses3Wide(TD *Dst, const TS *Src, int32_t n, int32_t Passes)
{
    D1SmoothPasses3Body<Smooth>(Dst, Src, n, Passes);
}
#endif

template <bool Smooth, class TD, class TS> void D1SmoothPasses3Any(TD *Dst, const TS *Src, int32_t n, int32_t Passes)
{
#if defined(__x86_64__)
    if (ArrWideVectors())
        return D1SmoothPasses3Wide<Smooth>(Dst, Src, n, Passes);
#endif
    D1SmoothPasses3<Smooth>(Dst, Src, n, Passes);
}

// Moving-average passes of half width w over n items, the first from Src, each
// later one in place; Hist holds w items.
template <class TD, class TS>
void D1SmoothRun(TD *Dst, const TS *Src, int32_t n, int32_t w, int32_t Passes, bool Smooth, double *Hist)
{
    if (w == 1 && n >= 3) {
        if (Smooth)
            D1SmoothPasses3Any<true>(Dst, Src, n, Passes);
        else
            D1SmoothPasses3Any<false>(Dst, Src, n, Passes);
        return;
    }
    D1SmoothRunW(Dst, Src, n, w, Smooth, Hist);
    for (int32_t p = 1; p < Passes; ++p)
        D1SmoothRunW(Dst, static_cast<const TD *>(Dst), n, w, Smooth, Hist);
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

// The items Start..Start+Count-1 of a view, inside it, as Doubles.
void D1Read(const TD1View &V, int32_t Start, int32_t Count, double *Out)
{
    if (V.ItemType() == itFloat64) {
        std::memcpy(Out, static_cast<const double *>(V.Data()) + Start, sizeof(double) * size_t(Count));
        return;
    }
    const float *P = static_cast<const float *>(V.Data()) + Start;
    for (int32_t i = 0; i < Count; ++i)
        Out[i] = double(P[i]);
}

// Stores Count Doubles from Start on, inside the view, as Put does.
void D1Write(const TD1View &V, int32_t Start, int32_t Count, const double *In)
{
    if (V.ItemType() == itFloat64) {
        std::memcpy(static_cast<double *>(V.Data()) + Start, In, sizeof(double) * size_t(Count));
        return;
    }
    float *P = static_cast<float *>(V.Data()) + Start;
    for (int32_t i = 0; i < Count; ++i)
        P[i] = static_cast<float>(In[i]);
}

bool D1RunInside(const TD1View &V, int32_t Start, int32_t Count)
{
    return Start >= 0 && Count >= 1 && int64_t(Start) + Count <= V.Width();
}

// Items no larger than this keep every test of the safe operations of a
// correlation passing: deviations below 3.4e19, their squares and products,
// over the count and summed, below 3.4e38.
constexpr double D1CorrBound = 1e18;

// The correlation of A with B over n items as MathD1Correlation takes it:
// the means summed in item order, the safe sums of the squared deviations and
// of their products over n, each in item order.
double D1CorrSafe(const double *A, const double *B, int32_t n)
{
    double SA = 0, SB = 0;
    for (int32_t i = 0; i < n; ++i) {
        SA += A[i];
        SB += B[i];
    }
    const double mA = SA / n, mB = SB / n;
    double VA = 0, VB = 0, C = 0;
    for (int32_t i = 0; i < n; ++i) {
        const double a = MathSafeSub(A[i], mA), b = MathSafeSub(B[i], mB);
        VA = MathSafeAdd(VA, MathSafeDiv(MathSafeSqr(a), n));
        VB = MathSafeAdd(VB, MathSafeDiv(MathSafeSqr(b), n));
        C = MathSafeAdd(C, MathSafeDiv(MathSafeMul(a, b), n));
    }
    return MathSafeDiv(C, MathSignedSqrt(VA) * MathSignedSqrt(VB));
}

// The correlations of Y with each of NB runs over n items, all items within
// D1CorrBound: the safe operations reduce to plain ones, with the same sums in
// the same order. The terms of a chunk are worked out first, a loop of
// divisions the compiler vectorises, then added up, every sum a chain of its
// own beside the others.
template <int NB>
[[gnu::always_inline]] inline void D1CorrPlain(const double *Y, const std::array<const double *, NB> &B, int32_t n, double *Corr)
{
    const double N = n;
    double SY = 0;
    std::array<double, NB> SB{};
    for (int32_t i = 0; i < n; ++i) {
        SY += Y[i];
        for (int b = 0; b < NB; ++b)
            SB[b] += B[b][i];
    }
    const double mY = SY / N;
    std::array<double, NB> mB{}, VB{}, C{};
    for (int b = 0; b < NB; ++b)
        mB[b] = SB[b] / N;
    double VY = 0;
    constexpr int32_t Chunk = 64;
    double tY[Chunk], tB[NB][Chunk], tC[NB][Chunk];
    for (int32_t c0 = 0; c0 < n; c0 += Chunk) {
        const int32_t m = std::min(Chunk, n - c0);
        for (int32_t j = 0; j < m; ++j) {
            const double y = Y[c0 + j] - mY;
            tY[j] = y * y / N;
            for (int b = 0; b < NB; ++b) {
                const double v = B[b][c0 + j] - mB[b];
                tB[b][j] = v * v / N;
                tC[b][j] = y * v / N;
            }
        }
        for (int32_t j = 0; j < m; ++j) {
            VY += tY[j];
            for (int b = 0; b < NB; ++b) {
                VB[b] += tB[b][j];
                C[b] += tC[b][j];
            }
        }
    }
    const double sY = MathSignedSqrt(VY);
    for (int b = 0; b < NB; ++b)
        Corr[b] = MathSafeDiv(C[b], sY * MathSignedSqrt(VB[b]));
}

// Whether the plain correlation serves runs of n items.
bool D1CorrPlainFits(const double *Y, const double *B, int32_t n)
{
    return D1Below(Y, n, D1CorrBound) && D1Below(B, n, D1CorrBound);
}

double D1Corr(const double *A, const double *B, int32_t n)
{
    if (!D1CorrPlainFits(A, B, n))
        return D1CorrSafe(A, B, n);
    double R = 0;
    D1CorrPlain<1>(A, {B}, n, &R);
    return R;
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
    if (D1RunInside(A, StartA, Count) && D1RunInside(B, StartB, Count)) {
        std::vector<double> a(static_cast<size_t>(Count)), b(static_cast<size_t>(Count));
        D1Read(A, StartA, Count, a.data());
        D1Read(B, StartB, Count, b.data());
        return D1Corr(a.data(), b.data(), Count);
    }
    // Runs past an end: the reads there give 0, a mean of such a run is 0.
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
    return MathD1PeakParams(Y, X, Left, Peak, Right, Net, Params);
}

namespace {

bool D1PeakRunFits(const TD1View &Y, int32_t Left, int32_t Peak, int32_t Right)
{
    return Left >= 0 && Right - Left >= 2 && Right <= Y.Width() - 1 && Peak >= Left && Peak <= Right;
}

// Count items of a view from Start as Doubles: the array's own when it holds
// Doubles, else converted into Buf.
const double *D1Items(const TD1View &V, int32_t Start, int32_t Count, double *Buf)
{
    if (V.ItemType() == itFloat64)
        return static_cast<const double *>(V.Data()) + Start;
    D1Read(V, Start, Count, Buf);
    return Buf;
}

// The straight baseline of the m items y from the first to the last.
[[gnu::always_inline]] inline void D1Baseline(const double *y, int32_t m, double *Base)
{
    const double yL = y[0], Rise = y[m - 1] - yL, Span = double(m - 1);
    for (int32_t j = 0; j < m; ++j)
        Base[j] = double(j) * Rise / Span + yL;
}

// Measures the peak at Peak over the m = Right - Left + 1 items y from Left
// on, as MathD1PeakParams does; Base and Net take m items each.
[[gnu::always_inline]] inline void D1MeasureRun(const double *y, double *Base, double *Net_, const TD1View &X,
                                                int32_t Left, int32_t Peak, int32_t Right, bool Net,
                                                TPeakParams &Params)
{
    // The values, the straight baseline from Left to Right and the net values
    // above it, each a loop of its own: the baseline's divisions vectorise.
    const int32_t m = Right - Left + 1;
    D1Baseline(y, m, Base);
    for (int32_t j = 0; j < m; ++j)
        Net_[j] = y[j] > Base[j] ? y[j] - Base[j] : 0.0;
    // A point at or below the baseline adds +0 to the net sum, which does not
    // change it: the sum only ever holds +0 and positive values.
    double RawSum = 0, NetSum = 0;
    for (int32_t j = 0; j < m; ++j) {
        RawSum += y[j];
        NetSum += Net_[j];
    }

    // Every measurement starts from no crossings: a level it does not cross
    // keeps the peak point, never another peak's crossings.
    TD1LastPeak &S = g_d1Last;
    const double xPeak = X.At(Peak);
    for (TD1Level &L : S.Levels)
        L = {0, double(Peak), double(Peak), xPeak, xPeak};
    S.Levels[0] = {2, double(Left), double(Right), X.At(Left), X.At(Right)};
    const int32_t P = Peak - Left;
    const double h = Net_[P];
    S.NetHeight = h;
    std::array<double, 7> Level{};
    for (size_t j = 1; j < Level.size(); ++j)
        Level[j] = h * MathD1PeakLevels[j];
    // A level is crossed between two points when exactly one of them is above
    // it (net values are never NaN); the crossing is where the line between
    // them meets it.
    const auto Cross = [&](int32_t j, int32_t i, double &Pos, double &XV) {
        const double L = Level[size_t(j)], s0 = Net_[i - 1], s1 = Net_[i];
        const double x0 = X.At(int64_t(Left) + i - 1), x1 = X.At(int64_t(Left) + i);
        Pos = (Left + i - 1) + (L - s0) / (s1 - s0);
        XV = x0 + (x1 - x0) * (L - s0) / (s1 - s0);
    };
    // The levels rise with the fractions (h is +0 or more, the first net
    // value +0, below or at all of them): going right from the left edge, a
    // level's first crossing is the first point above it, and those of higher
    // levels come no earlier.
    int32_t Up = 1;
    for (int32_t i = 1; i <= P && Up < 7; ++i)
        for (; Up < 7 && Net_[i] > Level[size_t(Up)]; ++Up) {
            TD1Level &C = S.Levels[size_t(Up)];
            C.State = 1;
            Cross(Up, i, C.PosL, C.XL);
        }
    // Right of the peak, the levels crossed on the left: those the peak point
    // is above are crossed at the first point at or below them (the highest
    // first), the others at the first point above them (the lowest first).
    int32_t Hi = 1;
    while (Hi < Up && Net_[P] > Level[size_t(Hi)])
        ++Hi;
    int32_t Down = Hi - 1, Rise = Hi;
    for (int32_t i = P + 1; i < m && (Down >= 1 || Rise < Up); ++i) {
        for (; Down >= 1 && !(Net_[i] > Level[size_t(Down)]); --Down) {
            TD1Level &C = S.Levels[size_t(Down)];
            C.State = 2;
            Cross(Down, i, C.PosR, C.XR);
        }
        for (; Rise < Up && Net_[i] > Level[size_t(Rise)]; ++Rise) {
            TD1Level &C = S.Levels[size_t(Rise)];
            C.State = 2;
            Cross(Rise, i, C.PosR, C.XR);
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
    Params.dbHeight = Net ? h : y[P];
    const TD1Level &Half = S.Levels[MathD1HalfLevel];
    if (Half.State == 2) {
        Params.dbWaveLen = Half.XL + (Half.XR - Half.XL) / 2;
        Params.dbPosInd = Half.PosL + (Half.PosR - Half.PosL) / 2;
    } else {
        Params.dbWaveLen = xPeak;
        Params.dbPosInd = Peak;
    }
}

// D1Corr of a part of runs that fit the plain sums (Plain), which then fits
// them too.
[[gnu::always_inline]] inline double D1CorrIn(bool Plain, const double *A, const double *B, int32_t n)
{
    if (!Plain)
        return D1Corr(A, B, n);
    double R = 0;
    D1CorrPlain<1>(A, {B}, n, &R);
    return R;
}

// The Gauss and Lorentz profiles of the last measured peak over Left..Right
// above the baseline Base, written into G and L, and the correlations of Y's
// items with them as the arrays then hold them. y: Y's items from Left on
// when they are the array's own and G and L are other arrays, else null (they
// are read after the profiles are written, which may change them).
[[gnu::always_inline]] inline void D1FitRun(const TD1View &Y, const TD1View &G, const TD1View &L, const double *y,
                                            const double *Base, int32_t Left, int32_t Peak, int32_t Right,
                                            double *Room, double &CorrG, double &CorrL, double &CorrMix)
{
    const TD1LastPeak &S = g_d1Last;
    const TD1Level &Half = S.Levels[MathD1HalfLevel];
    const double g = S.NetHeight;
    double w = Half.State == 2 ? Half.PosR - Half.PosL : 0.0;
    if (w == 0)
        w = 1;
    const double k = -4 * std::numbers::ln2 / (w * w);
    const double hw2 = (w / 2) * (w / 2);
    const int32_t m = Right - Left + 1, Far = std::max(Peak - Left, Right - Peak);
    // The profiles' terms once for each distance from the peak (both sides
    // have the same), then the profiles; then the three runs as the arrays
    // hold them (they may be Singles, or one array).
    double *const Gv = Room, *const Lv = Gv + m, *const Gd = Lv + m, *const Ld = Gd + Far + 1;
    double *const Buf = Ld + Far + 1;
    for (int32_t t = 0; t <= Far; ++t)
        Gd[t] = MathSafeExp(double(t) * double(t) * k) * g;
    for (int32_t t = 0; t <= Far; ++t) {
        const double d2 = double(t) * double(t);
        Ld[t] = hw2 / (d2 + hw2) * g;
    }
    for (int32_t j = 0; j < m; ++j) {
        const int32_t d = Left + j - Peak, t = d < 0 ? -d : d;
        Gv[j] = Gd[t] + Base[j];
        Lv[j] = Base[j] + Ld[t];
    }
    D1Write(G, Left, m, Gv);
    D1Write(L, Left, m, Lv);
    if (!y) {
        D1Read(Y, Left, m, Buf);
        y = Buf;
    }
    // G holds its profile unless it is L, written after it.
    const bool GOwn = G.ItemType() == itFloat64 && G.Data() != L.Data();
    const double *const gr = GOwn ? Gv : (D1Read(G, Left, m, Buf + m), Buf + m);
    const double *const lr = L.ItemType() == itFloat64 ? Lv : (D1Read(L, Left, m, Buf + 2 * m), Buf + 2 * m);

    const bool Plain = D1Below(y, m, D1CorrBound) && D1Below(gr, m, D1CorrBound) && D1Below(lr, m, D1CorrBound);
    if (Plain) {
        double R[2];
        D1CorrPlain<2>(y, {gr, lr}, m, R);
        CorrG = R[0];
        CorrL = R[1];
    } else {
        CorrG = D1CorrSafe(y, gr, m);
        CorrL = D1CorrSafe(y, lr, m);
    }
    CorrMix = 0;
    if (Half.State == 2 && std::isfinite(Half.PosL) && std::isfinite(Half.PosR)) {
        const double t = std::nearbyint(Half.PosL), v = std::nearbyint(Half.PosR);
        if (Left < t && t < v && v < Right) {
            const int32_t T = int32_t(t) - Left, V = int32_t(v) - Left;
            CorrMix = (D1CorrIn(Plain, y, lr, T + 1) + D1CorrIn(Plain, y + T, gr + T, V - T + 1) +
                       D1CorrIn(Plain, y + V, lr + V, m - V)) /
                      3;
        }
    }
}

// Room for D1FitRun over Left..Right.
size_t D1FitRoom(int32_t Left, int32_t Peak, int32_t Right)
{
    const size_t m = size_t(Right - Left + 1);
    return 5 * m + 2 * (size_t(std::max(Peak - Left, Right - Peak)) + 1);
}

bool D1FitViewsFit(const TD1View &Y, const TD1View &G, const TD1View &L, int32_t Left, int32_t Peak, int32_t Right)
{
    return D1PeakRunFits(Y, Left, Peak, Right) && Y.Width() == G.Width() && Y.Width() == L.Width();
}

// MathD1PeakParams (net) and MathD1FitGaussLorentz one after the other, the
// fit on the measure's baseline (the same values).
[[gnu::always_inline]] inline bool D1MeasureFitBody(const TD1View &Y, const TD1View &X, const TD1View &G,
                                                    const TD1View &L, int32_t Left, int32_t Peak, int32_t Right,
                                                    TPeakParams &Params, double &CorrG, double &CorrL,
                                                    double &CorrMix)
{
    if (!D1PeakRunFits(Y, Left, Peak, Right))
        return false;
    const int32_t m = Right - Left + 1;
    g_d1Scratch.resize(3 * size_t(m) + D1FitRoom(Left, Peak, Right));
    double *const Base = g_d1Scratch.data(), *const Net_ = Base + m, *const Buf = Net_ + m, *const Room = Buf + m;
    const double *const y = D1Items(Y, Left, m, Buf);
    D1MeasureRun(y, Base, Net_, X, Left, Peak, Right, true, Params);
    if (!D1FitViewsFit(Y, G, L, Left, Peak, Right))
        return false;
    const bool Own = y != Buf && Y.Data() != G.Data() && Y.Data() != L.Data() && G.Data() != L.Data();
    D1FitRun(Y, G, L, Own ? y : nullptr, Base, Left, Peak, Right, Room, CorrG, CorrL, CorrMix);
    return true;
}

bool D1MeasureFitBase(const TD1View &Y, const TD1View &X, const TD1View &G, const TD1View &L, int32_t Left,
                      int32_t Peak, int32_t Right, TPeakParams &Params, double &CorrG, double &CorrL, double &CorrMix)
{
    return D1MeasureFitBody(Y, X, G, L, Left, Peak, Right, Params, CorrG, CorrL, CorrMix);
}

#if defined(__x86_64__)
// In AVX2's wider vectors: the same IEEE operations on every item, the same
// bits, twice the divisions a cycle.
__attribute__((target("avx2"))) bool D1MeasureFitWide(const TD1View &Y, const TD1View &X, const TD1View &G,
                                                      const TD1View &L, int32_t Left, int32_t Peak, int32_t Right,
                                                      TPeakParams &Params, double &CorrG, double &CorrL,
                                                      double &CorrMix)
{
    return D1MeasureFitBody(Y, X, G, L, Left, Peak, Right, Params, CorrG, CorrL, CorrMix);
}
#endif

} // namespace

bool MathD1PeakParams(const TD1View &Y, const TD1View &X, int32_t Left, int32_t Peak, int32_t Right, bool Net,
                      TPeakParams &Params)
{
    if (!D1PeakRunFits(Y, Left, Peak, Right))
        return false;
    const int32_t m = Right - Left + 1;
    g_d1Scratch.resize(3 * size_t(m));
    double *const Base = g_d1Scratch.data(), *const Net_ = Base + m, *const Buf = Net_ + m;
    D1MeasureRun(D1Items(Y, Left, m, Buf), Base, Net_, X, Left, Peak, Right, Net, Params);
    return true;
}

bool MathD1FitGaussLorentz(int32_t hY, int32_t hG, int32_t hL, int32_t Left, int32_t Peak, int32_t Right,
                           double &CorrG, double &CorrL, double &CorrMix)
{
    const TD1View Y(hY), G(hG, ArrSessionRead | ArrSessionWrite), L(hL, ArrSessionRead | ArrSessionWrite);
    return MathD1FitGaussLorentz(Y, G, L, Left, Peak, Right, CorrG, CorrL, CorrMix);
}

bool MathD1FitGaussLorentz(const TD1View &Y, const TD1View &G, const TD1View &L, int32_t Left, int32_t Peak,
                           int32_t Right, double &CorrG, double &CorrL, double &CorrMix)
{
    if (!D1FitViewsFit(Y, G, L, Left, Peak, Right))
        return false;
    const int32_t m = Right - Left + 1;
    g_d1Scratch.resize(2 * size_t(m) + D1FitRoom(Left, Peak, Right));
    double *const Base = g_d1Scratch.data(), *const Buf = Base + m, *const Room = Buf + m;
    D1Baseline(D1Items(Y, Left, m, Buf), m, Base);
    D1FitRun(Y, G, L, nullptr, Base, Left, Peak, Right, Room, CorrG, CorrL, CorrMix);
    return true;
}

bool MathD1MeasureFit(const TD1View &Y, const TD1View &X, const TD1View &G, const TD1View &L, int32_t Left,
                      int32_t Peak, int32_t Right, TPeakParams &Params, double &CorrG, double &CorrL, double &CorrMix)
{
#if defined(__x86_64__)
    if (ArrWideVectors())
        return D1MeasureFitWide(Y, X, G, L, Left, Peak, Right, Params, CorrG, CorrL, CorrMix);
#endif
    return D1MeasureFitBase(Y, X, G, L, Left, Peak, Right, Params, CorrG, CorrL, CorrMix);
}

bool MathD1Smooth(int32_t hDst, int32_t hSrc, int32_t HalfWidth, bool Smooth, int32_t DstStart, int32_t SrcStart,
                  int32_t Count)
{
    return MathD1SmoothPasses(hDst, hSrc, HalfWidth, Smooth, DstStart, SrcStart, Count, 1);
}

bool MathD1SmoothPasses(int32_t hDst, int32_t hSrc, int32_t HalfWidth, bool Smooth, int32_t DstStart, int32_t SrcStart,
                        int32_t Count, int32_t Passes)
{
    if (Passes < 1)
        return false;
    const int32_t Given = Count, GivenDst = DstStart, GivenSrc = SrcStart;
    int32_t d = DstStart;
    if (Count <= 0) {
        MathD1FitRange(hSrc, SrcStart, Count);
        d = 0;
    }
    if (Count < 3)
        return false;
    const int32_t w = std::min(std::max(HalfWidth, 1), (Count - 1) / 2);
    std::vector<double> Hist(static_cast<size_t>(w));
    {
        const bool Same = hDst == hSrc;
        const TD1View S(hSrc, Same ? ArrSessionRead | ArrSessionWrite : ArrSessionRead);
        const TD1View D(hDst, ArrSessionWrite);
        const bool Inside = SrcStart >= 0 && int64_t(SrcStart) + Count <= S.Width() && d >= 0 &&
                            int64_t(d) + Count <= D.Width();
        // Every later pass smooths the destination's own run in place; a whole
        // array taken for a count of 0 is the destination's only for one pass.
        const bool AllHere = Passes == 1 || Given > 0;
        if (Inside && (!Same || d == SrcStart) && AllHere) {
            ItemDispatch<TD1Types>(D.ItemType(), [&](auto TD) {
                ItemDispatch<TD1Types>(S.ItemType(), [&](auto TS) {
                    using TTD = typename decltype(TD)::type;
                    using TTS = typename decltype(TS)::type;
                    D1SmoothRun(static_cast<TTD *>(D.Data()) + d, static_cast<const TTS *>(S.Data()) + SrcStart, Count,
                                w, Passes, Smooth, Hist.data());
                });
            });
            return true;
        }
        if (Passes == 1) {
            // Runs that pass an end or overlap elsewhere: through copies,
            // reading 0 outside the source and skipping items outside the
            // destination.
            std::vector<double> Src(static_cast<size_t>(Count)), Out(static_cast<size_t>(Count));
            for (int32_t i = 0; i < Count; ++i)
                Src[size_t(i)] = S.At(int64_t(SrcStart) + i);
            D1SmoothRun(Out.data(), Src.data(), Count, w, 1, Smooth, Hist.data());
            for (int32_t i = 0; i < Count; ++i)
                D.Put(int64_t(d) + i, Out[size_t(i)]);
            return true;
        }
    }
    if (!MathD1SmoothPasses(hDst, hSrc, HalfWidth, Smooth, GivenDst, GivenSrc, Given, 1))
        return false;
    for (int32_t p = 1; p < Passes; ++p)
        if (!MathD1SmoothPasses(hDst, hDst, HalfWidth, Smooth, GivenDst, GivenDst, Given, 1))
            return false;
    return true;
}

void MathD1Done()
{
    g_d1Last = TD1LastPeak();
    g_d1Scratch = std::vector<double>();
}
