#include "imagebuffer/Profile_L.h"

#include "core/Array_L.h"
#include "core/Convert_L.h"
#include "core/Errors_L.h"
#include "core/ItemTraits_L.h"
#include "core/MatFun_L.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/Thread_L.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

std::array<int32_t, 4> ProfileStatCount{};
std::array<double, 4> ProfileStatSum{};
double ProfileStatMin = 0;
double ProfileStatMax = 0;

namespace {

constexpr double ProfileTwoPi = 2 * std::numbers::pi;

// One pixel as the profiles see it: the value (grey for colour) and the channels.
struct TSample {
    double V = 0;
    double R = 0, G = 0, B = 0;
};

inline void ToSample(double V, TSample &S) { S.V = V; }
inline void ToSample(const TRGBF32 &C, TSample &S)
{
    S.R = C.r;
    S.G = C.g;
    S.B = C.b;
    S.V = CnvRGBF32ToGrey(C);
}
inline void ToSample(const TRGB24 &C, TSample &S) { ToSample(CnvRGB24ToRGBF32(C), S); }
inline void ToSample(const TRGB48 &C, TSample &S) { ToSample(CnvRGB48ToRGBF32(C), S); }
template <class T> inline void ToSample(T V, TSample &S) { S.V = double(V); }

// Pixels of one item type read straight from the array's lines.
// The item types read straight from the array's lines.
using TProfItems = TItemJoin<TItemSet<itByte, itWord, itInt16, itWord32, itInt32, itFloat32, itFloat64>, TItemsColour>;

template <class T> struct TPxLines {
    static constexpr bool Colour = ItemIsColour<T>;
    const uint8_t *Base = nullptr;
    int64_t Stride = 0;
    int32_t W = 0, H = 0;

    bool Inside(int64_t X, int64_t Y) const { return uint64_t(X) < uint64_t(W) && uint64_t(Y) < uint64_t(H); }
    void Load(int64_t X, int64_t Y, TSample &S) const
    {
        T V;
        std::memcpy(&V, Base + Y * Stride + X * int64_t(sizeof(T)), sizeof(T));
        ToSample(V, S);
    }
};

// Item types without a kernel of their own, read as Doubles through the line reader.
struct TPxReader {
    static constexpr bool Colour = false;
    mutable THeaderRW Hdr;
    int32_t W = 0, H = 0;

    bool Inside(int64_t X, int64_t Y) const { return uint64_t(X) < uint64_t(W) && uint64_t(Y) < uint64_t(H); }
    void Load(int64_t X, int64_t Y, TSample &S) const
    {
        ArrHdrReadItemAt(Hdr, int32_t(X), int32_t(Y));
        S.V = Hdr.valF64;
    }
};

// Calls F once with the pixel source of Src's item type. A source without data
// (or an invalid handle) has no pixels.
template <class Fn> void ProfDispatch(int32_t Src, Fn &&F)
{
    const auto *Base = static_cast<const uint8_t *>(ArrGetLine(Src, 0));
    int32_t W = 0, H = 0;
    if (Base)
        ArrGetSize(Src, W, H);
    const int32_t Type = Base ? ArrGetItemType(Src) : itNone;
    const int64_t ItemSize = Base ? ArrGetItemSize(Src) : 0;
    bool Done = false;
    ItemDispatch<TProfItems>(Type, [&]<class T>(std::type_identity<T>) {
        if (ItemSize != int64_t(sizeof(T)))
            return;
        F(TPxLines<T>{Base, int64_t(W) * ItemSize, W, H});
        Done = true;
    });
    if (Done)
        return;
    TPxReader Px;
    if (Base && TypeIsValidCode(Type) && ArrHdrOpenRead(Src, itFloat64, Px.Hdr, 0, 0)) {
        Px.W = W;
        Px.H = H;
    }
    F(std::as_const(Px));
}

// Dst's first line, item by item through a Double reader-writer; Cap is the
// number of items that may be written (0 when Dst has no data or no conversion).
class TProfDst {
public:
    explicit TProfDst(int32_t Dst)
    {
        if (ArrHdrOpenRead(Dst, itFloat64, FHdr, 0, 0) && ArrHdrOpenWrite(Dst, itFloat64, FHdr, 0, 0) &&
            FHdr.pRowRead && FHdr.pRowWrite)
            Cap = FHdr.iNumItemsWrite;
    }
    double Get(int32_t I)
    {
        ArrHdrReadItem(FHdr, I);
        return FHdr.valF64;
    }
    void Put(int32_t I, double V)
    {
        FHdr.valF64 = V;
        ArrHdrWriteItem(FHdr, I);
    }
    bool Holds(int32_t I) const { return I >= 0 && I < Cap; }
    int32_t Cap = 0;

private:
    THeaderRW FHdr;
};

// A working copy of the statistics variables: loaded from the globals (or
// reset) on entry, stored back on exit. The additions happen in sample order,
// as if made on the globals.
struct TProfStat {
    int64_t Count = 0;
    double Sum[4] = {0, 0, 0, 0};
    double Min = 0, Max = 0;

    void Reset(double First)
    {
        *this = TProfStat{};
        Min = Max = First;
        ProfileStatCount = {0, 0, 0, 0};
    }
    void Load()
    {
        Count = ProfileStatCount[0];
        std::copy(ProfileStatSum.begin(), ProfileStatSum.end(), Sum);
        Min = ProfileStatMin;
        Max = ProfileStatMax;
    }
    void Store() const
    {
        ProfileStatCount[0] = int32_t(std::min<int64_t>(Count, std::numeric_limits<int32_t>::max()));
        std::copy(Sum, Sum + 4, ProfileStatSum.begin());
        ProfileStatMin = Min;
        ProfileStatMax = Max;
    }
    // A sample inside Src: counted, and its contribution to the profile returned.
    template <bool Colour> double Take(const TSample &S, int32_t Channel)
    {
        ++Count;
        Sum[0] += S.V;
        if constexpr (Colour) {
            Sum[1] += S.R;
            Sum[2] += S.G;
            Sum[3] += S.B;
        }
        // Min <= Max throughout, so a new minimum is never a new maximum.
        Min = Min > S.V ? S.V : Min;
        Max = S.V > Max ? S.V : Max;
        if constexpr (Colour) {
            switch (Channel) {
            case 1: return S.R;
            case 2: return S.G;
            case 3: return S.B;
            default: return S.V;
            }
        } else {
            return S.V;
        }
    }
};

// The value at (X, Y), 0 outside: where the extremes start.
template <class P> double FirstValue(const P &Px, int64_t X, int64_t Y)
{
    if (!Px.Inside(X, Y))
        return 0;
    TSample S;
    Px.Load(X, Y, S);
    return S.V;
}

// A sample at (X, Y) inside Src counted into St, its contribution added to
// Sum and Count; nothing outside.
template <class P>
inline void SumInside(const P &Px, TProfStat &St, int32_t Channel, int64_t X, int64_t Y, double &Sum, int64_t &Count)
{
    if (!Px.Inside(X, Y))
        return;
    TSample S;
    Px.Load(X, Y, S);
    Sum += St.template Take<P::Colour>(S, Channel);
    ++Count;
}

// Visits at most Limit points of the integer line from (X1, Y1) to (X2, Y2),
// start first, the end point only with IncludeLast.
template <class Fn>
void WalkLine(int64_t X1, int64_t Y1, int64_t X2, int64_t Y2, bool IncludeLast, int64_t Limit, Fn &&Visit)
{
    const int64_t DX = X2 - X1, DY = Y2 - Y1;
    const bool AlongX = std::abs(DX) > std::abs(DY);
    const int64_t DMaj = AlongX ? DX : DY, DMin = AlongX ? DY : DX;
    const int64_t SMaj = DMaj < 0 ? -1 : 1, SMin = DMin < 0 ? -1 : 1;
    const int64_t Major = DMaj * SMaj, Minor = DMin * SMin;
    int64_t Maj = AlongX ? X1 : Y1, Mn = AlongX ? Y1 : X1;
    const int64_t N = std::min(IncludeLast ? Major + 1 : Major, Limit);
    int64_t D = 2 * Minor - Major;
    for (int64_t K = 0; K < N; ++K) {
        if (AlongX)
            Visit(Maj, Mn);
        else
            Visit(Mn, Maj);
        if (D >= 0) {
            Mn += SMin;
            D += 2 * Minor - 2 * Major;
        } else {
            D += 2 * Minor;
        }
        Maj += SMaj;
    }
}

template <class P>
void SegmentMean(const P &Px, TProfDst &Dst, TProfStat &St, int32_t Channel, int64_t X1, int64_t Y1,
                 int64_t X2, int64_t Y2, int32_t &Index, bool UnitWeight, bool IncludeLast)
{
    if (!Dst.Holds(Index))
        return;
    double Sum = 0;
    int64_t Count = 0;
    WalkLine(X1, Y1, X2, Y2, IncludeLast, std::numeric_limits<int64_t>::max(),
             [&](int64_t X, int64_t Y) { SumInside(Px, St, Channel, X, Y, Sum, Count); });
    const double Weight = UnitWeight ? 1.0 : GeoDistanceXYF(double(X1), double(Y1), double(X2), double(Y2)) + 1;
    Dst.Put(Index, Count > 0 ? Sum / double(Count) * Weight : 0.0);
    ++Index;
}

// The offset of an arc's sample at angle A from the centre: Trunc(R cos A),
// Trunc(R sin A).
inline void ArcOffset(double R, double A, int64_t &DX, int64_t &DY)
{
    DX = int64_t(R * std::cos(A));
    DY = int64_t(R * std::sin(A));
}

// The cosines and sines of m Step, m < Turns, by repeated rotation.
void RotationTable(double Step, int64_t Turns, double *CM, double *SM)
{
    const double CD = std::cos(Step), SD = std::sin(Step);
    CM[0] = 1;
    SM[0] = 0;
    for (int64_t M = 1; M < Turns; ++M) {
        CM[M] = CM[M - 1] * CD - SM[M - 1] * SD;
        SM[M] = SM[M - 1] * CD + CM[M - 1] * SD;
    }
}

// True when a circle of radius R about (CX, CY) may hold a pixel of the
// source: truncation moves a sample less than 1 along each axis towards the
// centre, so a circle farther out than the farthest corner holds none.
template <class P> bool ArcMayTouch(const P &Px, int64_t CX, int64_t CY, double R)
{
    if (Px.W <= 0 || Px.H <= 0)
        return false;
    const double FX = std::max(std::fabs(double(CX)), std::fabs(double(Px.W - 1 - CX)));
    const double FY = std::max(std::fabs(double(CY)), std::fabs(double(Px.H - 1 - CY)));
    return R - 2 <= std::hypot(FX, FY);
}

// True when every sample of a circle of radius R about (CX, CY) lies inside
// the source: truncation never moves a sample away from the centre.
template <class P> bool ArcWhollyInside(const P &Px, int64_t CX, int64_t CY, double R)
{
    return CX - R >= 0 && CX + R <= Px.W - 1 && CY - R >= 0 && CY + R <= Px.H - 1;
}

// Samples per rotation block.
constexpr int64_t RadialBlock = 128;
// Offsets of arcs below this radius fit 32 bits with room to spare.
constexpr double RadialOffsetLimit = 1 << 30;

// One arc of a profile: its samples' offsets from the centre, exactly as
// ArcOffset gives them, and its integer sums (order-free sources). A sine
// and a cosine per sample would cost most of a radial profile's time, so a
// sample's direction is the library's direction at the start of its block
// turned by the angle m Step of a table built by repeated rotation. The
// result stays within 1e-12 of the library's own values (rounding grows by a
// few units of 1e-16 per turn), and a sample whose truncation a difference
// within the margin (ten times more) could change is taken from the library
// too. Far from 0 the angles themselves carry larger errors: there every
// sample comes from the library.
struct TRadialArc {
    double RD = 0, Step = 0, Margin = 0;
    int64_t N = 0;        // samples, 0 for an arc that misses Src
    bool Library = false; // every sample's direction from the library
    bool Whole = false;   // every sample lies inside Src
    int64_t Sum = 0, Count = 0;
    double CM[RadialBlock], SM[RadialBlock];

    // The arc of radius R as ArcValue takes it.
    template <class P> void Set(const P &Px, int32_t CX, int32_t CY, int64_t R, double A0, double Span)
    {
        RD = double(R);
        const double AbsR = std::fabs(RD);
        Sum = Count = 0;
        Library = true;
        Step = 0;
        N = 0;
        Whole = ArcWhollyInside(Px, CX, CY, AbsR);
        if (!ArcMayTouch(Px, CX, CY, AbsR))
            return;
        const double NR = std::nearbyint(AbsR * std::fabs(Span) / 2);
        N = 1;
        if (NR == 0)
            return;
        N = std::max<int64_t>(int64_t(NR), 2);
        Step = Span / double(N - 1);
        Library = !(std::fabs(A0) <= 64 && std::fabs(A0 + double(N) * Step) <= 64);
        Margin = 1e-11 * std::max(1.0, AbsR);
        RotationTable(Step, std::min(N, RadialBlock), CM, SM);
    }

    // The offsets of samples K0 .. K0 + Count - 1 (Count <= RadialBlock),
    // exactly as ArcOffset gives them. False, with nothing written, when
    // every one of them lies outside Src.
    template <class P>
    bool Offsets(const P &Px, int32_t CX, int32_t CY, double A0, int64_t K0, int64_t Count, int32_t *DX,
                 int32_t *DY) const
    {
        int64_t X, Y;
        if (Library) {
            for (int64_t M = 0; M < Count; ++M) {
                ArcOffset(RD, A0 + double(K0 + M) * Step, X, Y);
                DX[M] = int32_t(X);
                DY[M] = int32_t(Y);
            }
            return true;
        }
        const double A = A0 + double(K0) * Step;
        const double C0 = std::cos(A), S0 = std::sin(A);
        // The stretch of circle lies within the box of its ends widened by
        // its bulge, and truncation moves a sample less than 1 along each axis.
        const double Turn = double(Count - 1) * std::fabs(Step);
        if (!Whole && Turn < 3) {
            const double CE = C0 * CM[Count - 1] - S0 * SM[Count - 1];
            const double SE = S0 * CM[Count - 1] + C0 * SM[Count - 1];
            const double Wide = std::fabs(RD) * Turn * Turn / 8 + 2;
            const double X0 = RD * C0, X1 = RD * CE, Y0 = RD * S0, Y1 = RD * SE;
            if (CX + std::max(X0, X1) + Wide < 0 || CX + std::min(X0, X1) - Wide > Px.W - 1 ||
                CY + std::max(Y0, Y1) + Wide < 0 || CY + std::min(Y0, Y1) - Wide > Px.H - 1)
                return false;
        }
        DX[0] = int32_t(RD * C0);
        DY[0] = int32_t(RD * S0);
        if (!RotatedOffsets(*this, C0, S0, Count, DX, DY)) [[likely]]
            return true;
        // Some truncation was in doubt: every sample again, one by one.
        for (int64_t M = 1; M < Count; ++M) {
            const double XR = RD * (C0 * CM[M] - S0 * SM[M]);
            const double YR = RD * (S0 * CM[M] + C0 * SM[M]);
            DX[M] = int32_t(XR - Margin);
            DY[M] = int32_t(YR - Margin);
            if (DX[M] != int32_t(XR + Margin) || DY[M] != int32_t(YR + Margin)) {
                ArcOffset(RD, A0 + double(K0 + M) * Step, X, Y);
                DX[M] = int32_t(X);
                DY[M] = int32_t(Y);
            }
        }
        return true;
    }

    // Samples 1 .. Count - 1 turned from (C0, S0) by the table and truncated
    // from below the margin; true when one would truncate otherwise from
    // above it.
    static bool RotatedOffsetsPlain(const TRadialArc &A, int64_t From, double C0, double S0, int64_t Count,
                                    int32_t *DX, int32_t *DY)
    {
        bool Doubt = false;
        for (int64_t M = From; M < Count; ++M) {
            const double XR = A.RD * (C0 * A.CM[M] - S0 * A.SM[M]);
            const double YR = A.RD * (S0 * A.CM[M] + C0 * A.SM[M]);
            const int32_t XL = int32_t(XR - A.Margin), YL = int32_t(YR - A.Margin);
            DX[M] = XL;
            DY[M] = YL;
            Doubt |= (XL != int32_t(XR + A.Margin)) | (YL != int32_t(YR + A.Margin));
        }
        return Doubt;
    }
#if defined(__x86_64__)
    __attribute__((target("avx2"))) static bool RotatedOffsetsAVX2(const TRadialArc &A, double C0, double S0,
                                                                   int64_t Count, int32_t *DX, int32_t *DY)
    {
        const __m256d VC = _mm256_set1_pd(C0), VS = _mm256_set1_pd(S0), VR = _mm256_set1_pd(A.RD);
        const __m256d VM = _mm256_set1_pd(A.Margin);
        __m128i Differ = _mm_setzero_si128();
        int64_t M = 1;
        for (; M + 4 <= Count; M += 4) {
            const __m256d CM = _mm256_loadu_pd(A.CM + M), SM = _mm256_loadu_pd(A.SM + M);
            const __m256d XR = _mm256_mul_pd(VR, _mm256_sub_pd(_mm256_mul_pd(VC, CM), _mm256_mul_pd(VS, SM)));
            const __m256d YR = _mm256_mul_pd(VR, _mm256_add_pd(_mm256_mul_pd(VS, CM), _mm256_mul_pd(VC, SM)));
            const __m128i XL = _mm256_cvttpd_epi32(_mm256_sub_pd(XR, VM));
            const __m128i YL = _mm256_cvttpd_epi32(_mm256_sub_pd(YR, VM));
            const __m128i XH = _mm256_cvttpd_epi32(_mm256_add_pd(XR, VM));
            const __m128i YH = _mm256_cvttpd_epi32(_mm256_add_pd(YR, VM));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(DX + M), XL);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(DY + M), YL);
            Differ = _mm_or_si128(Differ, _mm_or_si128(_mm_xor_si128(XL, XH), _mm_xor_si128(YL, YH)));
        }
        const bool Doubt = !_mm_testz_si128(Differ, Differ);
        return RotatedOffsetsPlain(A, M, C0, S0, Count, DX, DY) || Doubt;
    }
#endif
    static bool RotatedOffsets(const TRadialArc &A, double C0, double S0, int64_t Count, int32_t *DX, int32_t *DY)
    {
#if defined(__x86_64__)
        if (ArrWideVectors())
            return RotatedOffsetsAVX2(A, C0, S0, Count, DX, DY);
#endif
        return RotatedOffsetsPlain(A, 1, C0, S0, Count, DX, DY);
    }
};

// The mean over the arc of radius R (see ProfileArcMean), its samples counted
// into St.
template <class P>
double ArcValue(const P &Px, TProfStat &St, int32_t Channel, int32_t CX, int32_t CY, int32_t R, double A0,
                double A1, bool UnitWeight)
{
    const double Span = A1 - A0;
    const double RD = R;
    const double AbsR = std::fabs(RD);
    const double NR = std::nearbyint(AbsR * std::fabs(Span) / 2);
    if (!std::isfinite(NR))
        throw ERangeError();
    double Sum = 0;
    int64_t Count = 0;
    // A local copy the compiler can keep in registers (pixel loads through
    // byte pointers could otherwise alias it); the same additions in the same
    // order, so the same bits.
    TProfStat L = St;
    auto Take = [&](int64_t DX, int64_t DY) { SumInside(Px, L, Channel, CX + DX, CY + DY, Sum, Count); };
    TRadialArc Arc;
    Arc.Set(Px, CX, CY, R, A0, Span);
    if (AbsR >= RadialOffsetLimit) {
        // Offsets that may not fit 32 bits: every sample from the library.
        for (int64_t K = 0; K < Arc.N; ++K) {
            int64_t DX, DY;
            ArcOffset(RD, A0 + double(K) * Arc.Step, DX, DY);
            Take(DX, DY);
        }
    } else {
        int32_t DX[RadialBlock], DY[RadialBlock];
        for (int64_t K0 = 0; K0 < Arc.N; K0 += RadialBlock) {
            const int64_t Run = std::min(Arc.N - K0, RadialBlock);
            if (Arc.Offsets(Px, CX, CY, A0, K0, Run, DX, DY))
                for (int64_t M = 0; M < Run; ++M)
                    Take(DX[M], DY[M]);
        }
    }
    St = L;
    const double Weight = UnitWeight || R == 0 ? 1.0 : std::fabs(Span) * AbsR;
    return Count > 0 ? Sum / double(Count) * Weight : 0.0;
}

template <class P>
void ArcMean(const P &Px, TProfDst &Dst, TProfStat &St, int32_t Channel, int32_t CX, int32_t CY, int32_t R,
             double A0, double A1, int32_t &Index, bool UnitWeight)
{
    if (!Dst.Holds(Index))
        return;
    Dst.Put(Index, ArcValue(Px, St, Channel, CX, CY, R, A0, A1, UnitWeight));
    ++Index;
}

// Sources whose statistics sums are exact whatever their order: integers of
// at most 16 bits, summed in doubles far below 2^53. Their radial profiles
// take integer sums, may visit the samples in any order and run in bands of
// radii with the statistics merged afterwards.
template <class P> constexpr bool ProfOrderFreeSums = false;
template <> constexpr bool ProfOrderFreeSums<TPxLines<uint8_t>> = true;
template <> constexpr bool ProfOrderFreeSums<TPxLines<uint16_t>> = true;
template <> constexpr bool ProfOrderFreeSums<TPxLines<int16_t>> = true;

// Below this many samples in all, threads cost more than they save.
constexpr double RadialBandMinSamples = 1 << 18;
// Neighbouring radii walked together block by block: the same block of each
// covers about the same stretch of the image, so the rows the first radius
// fetched are still in cache for the others, where one whole circle after the
// other would fetch nearly every sample's row anew. The next block's pixels
// are prefetched while one is summed.
constexpr int64_t RadialGroup = 64;

// Integer statistics of a band of radii.
struct TRadialStat {
    int64_t Count = 0, Sum = 0;
    int32_t Min = 0, Max = 0;
};

// The arcs K0 .. K1 - 1 (radius RFirst + Dir k) of an order-free source, their
// means into Means[k].
template <class T>
void RadialBand(const TPxLines<T> &Px, TRadialStat &BS, double *Means, int32_t CX, int32_t CY, int64_t RFirst,
                int64_t Dir, int64_t K0, int64_t K1, double A0, double A1, bool UnitWeight)
{
    const double Span = A1 - A0;
    std::vector<TRadialArc> Arcs(static_cast<size_t>(RadialGroup));
    // Offsets of one block of every arc of the group, two blocks: the next
    // one's pixels are fetched while this one's are summed.
    std::vector<int32_t> Buf(size_t(4 * RadialGroup * RadialBlock));
    int64_t Runs[2][RadialGroup];
    int64_t Sum = BS.Sum, Count = BS.Count;
    int32_t Min = BS.Min, Max = BS.Max;
    const uintptr_t Centre = uintptr_t(Px.Base) + uintptr_t(int64_t(CY) * Px.Stride + int64_t(CX) * int64_t(sizeof(T)));
    for (int64_t G0 = K0; G0 < K1; G0 += RadialGroup) {
        const int64_t G = std::min(RadialGroup, K1 - G0);
        int64_t Longest = 0;
        for (int64_t I = 0; I < G; ++I) {
            Arcs[size_t(I)].Set(Px, CX, CY, RFirst + Dir * (G0 + I), A0, Span);
            Longest = std::max(Longest, Arcs[size_t(I)].N);
        }
        auto Prepare = [&](int64_t B0, int Side, bool Fetch) {
            for (int64_t I = 0; I < G; ++I) {
                const TRadialArc &A = Arcs[size_t(I)];
                int64_t &Run = Runs[Side][I];
                Run = std::max<int64_t>(0, std::min(A.N - B0, RadialBlock));
                int32_t *DX = &Buf[size_t(((2 * Side) * RadialGroup + I) * RadialBlock)];
                int32_t *DY = DX + RadialGroup * RadialBlock;
                if (Run == 0 || !A.Offsets(Px, CX, CY, A0, B0, Run, DX, DY)) {
                    Run = 0;
                    continue;
                }
                if (Fetch)
                    for (int64_t M = 0; M < Run; ++M)
                        __builtin_prefetch(reinterpret_cast<const void *>(
                            Centre + uintptr_t(int64_t(DY[M]) * Px.Stride + int64_t(DX[M]) * int64_t(sizeof(T)))));
            }
        };
        Prepare(0, 0, false);
        int Side = 0;
        for (int64_t B0 = 0; B0 < Longest; B0 += RadialBlock, Side ^= 1) {
            if (B0 + RadialBlock < Longest)
                Prepare(B0 + RadialBlock, Side ^ 1, true);
            for (int64_t I = 0; I < G; ++I) {
                TRadialArc &A = Arcs[size_t(I)];
                const int64_t Run = Runs[Side][I];
                const int32_t *DX = &Buf[size_t(((2 * Side) * RadialGroup + I) * RadialBlock)];
                const int32_t *DY = DX + RadialGroup * RadialBlock;
                int64_t ASum = 0, ACount = 0;
                auto Take = [&](int64_t X, int64_t Y) {
                    T V;
                    std::memcpy(&V, Px.Base + Y * Px.Stride + X * int64_t(sizeof(T)), sizeof(T));
                    const int32_t I32 = V;
                    ASum += I32;
                    ++ACount;
                    Min = std::min(Min, I32);
                    Max = std::max(Max, I32);
                };
                if (A.Whole) {
                    for (int64_t M = 0; M < Run; ++M)
                        Take(int64_t(CX) + DX[M], int64_t(CY) + DY[M]);
                } else {
                    for (int64_t M = 0; M < Run; ++M) {
                        const int64_t X = int64_t(CX) + DX[M], Y = int64_t(CY) + DY[M];
                        if (Px.Inside(X, Y))
                            Take(X, Y);
                    }
                }
                A.Sum += ASum;
                A.Count += ACount;
            }
        }
        for (int64_t I = 0; I < G; ++I) {
            const TRadialArc &A = Arcs[size_t(I)];
            Sum += A.Sum;
            Count += A.Count;
            const double Weight = UnitWeight || A.RD == 0 ? 1.0 : std::fabs(Span) * std::fabs(A.RD);
            Means[G0 + I] = A.Count > 0 ? double(A.Sum) / double(A.Count) * Weight : 0.0;
        }
    }
    BS.Sum = Sum;
    BS.Count = Count;
    BS.Min = Min;
    BS.Max = Max;
}

// The arcs RFirst + Dir k, k < N, of an order-free source in bands of about
// equal work (a split by the arguments and the worker count), each band's
// statistics merged in band order: the same items and the same statistics as
// one pass, because the sums are integers. False, with nothing done, where integer sums or offsets could
// overflow or the radii are too many.
template <class T>
bool RadialOrderFree(const TPxLines<T> &Px, TProfDst &Dst, TProfStat &St, int32_t CX, int32_t CY, int64_t RFirst,
                     int64_t Dir, int64_t N, double A0, double A1, bool UnitWeight)
{
    // Every radius that touches Src is below this, and so is every offset.
    // The plain pass needs no memory per radius: it takes the profiles that
    // reach far beyond any image.
    const double FX = std::fabs(double(CX)) + Px.W, FY = std::fabs(double(CY)) + Px.H;
    if (!(std::hypot(FX, FY) + 4 < RadialOffsetLimit) || N > (int64_t(1) << 24))
        return false;
    // The work of each arc: its samples, as ArcValue takes them (1 for a
    // skipped arc), those outside Src counted at a fraction (a stretch of
    // them costs next to nothing), as far as directions evenly spread over
    // the span tell.
    constexpr int32_t Probes = 64;
    double PX[Probes], PY[Probes];
    for (int32_t J = 0; J < Probes; ++J) {
        const double A = A0 + (J + 0.5) * (A1 - A0) / Probes;
        PX[J] = std::cos(A);
        PY[J] = std::sin(A);
    }
    std::vector<double> Cost(size_t(N) + 1, 0);
    const double Span = std::fabs(A1 - A0);
    double Total = 0;
    for (int64_t K = 0; K < N; ++K) {
        const double RD = double(RFirst + Dir * K), AbsR = std::fabs(RD);
        const double NR = std::nearbyint(AbsR * Span / 2);
        const bool Touch = ArcMayTouch(Px, CX, CY, AbsR);
        const double Samples = !Touch || NR == 0 ? 1 : std::max(NR, 2.0);
        Total += Samples;
        double Inside = Probes;
        if (Touch && !ArcWhollyInside(Px, CX, CY, AbsR)) {
            Inside = 0;
            for (int32_t J = 0; J < Probes; ++J) {
                const double X = CX + RD * PX[J], Y = CY + RD * PY[J];
                Inside += X >= 0 && X <= Px.W - 1 && Y >= 0 && Y <= Px.H - 1;
            }
        }
        Cost[size_t(K) + 1] = Cost[size_t(K)] + Samples * (Inside + 4) / (Probes + 4);
    }
    // Sums of 16-bit values stay exact in 64 bits and in doubles.
    if (!(Total < double(int64_t(1) << 36)))
        return false;
    const double Work = Cost[size_t(N)];
    const int32_t Cores = ThreadWorkerCount(64);
    const int32_t Workers = Total < RadialBandMinSamples || N < 2 * Cores ? 1 : Cores;
    std::vector<int64_t> Bounds(size_t(Workers) + 1, N);
    Bounds[0] = 0;
    for (int32_t B = 1; B < Workers; ++B)
        Bounds[size_t(B)] = std::lower_bound(Cost.begin(), Cost.end(), Work * B / Workers) - Cost.begin();
    std::vector<double> Means(size_t(N), 0);
    std::vector<TRadialStat> Stats(static_cast<size_t>(Workers));
    for (TRadialStat &BS : Stats) {
        BS.Min = int32_t(St.Min);
        BS.Max = int32_t(St.Max);
    }
    auto Band = [&](int32_t B) {
        RadialBand(Px, Stats[size_t(B)], Means.data(), CX, CY, RFirst, Dir, Bounds[size_t(B)],
                   Bounds[size_t(B) + 1], A0, A1, UnitWeight);
    };
    if (Workers == 1)
        Band(0);
    else
        ThreadRunBands(Workers, Band);
    int64_t Count = 0, Sum = 0;
    for (const TRadialStat &BS : Stats) {
        Count += BS.Count;
        Sum += BS.Sum;
        St.Min = std::min(St.Min, double(BS.Min));
        St.Max = std::max(St.Max, double(BS.Max));
    }
    St.Count += Count;
    St.Sum[0] += double(Sum);
    for (int64_t K = 0; K < N; ++K)
        Dst.Put(int32_t(K), Means[size_t(K)]);
    return true;
}

} // namespace

bool ProfileSamplePixel(THeaderRW &Src, THeaderRW &Dst, int32_t Channel, int32_t A, int32_t X,
                        int32_t Y, int32_t &Counter, bool MeanMode)
{
    const bool Colour = Src.iTypeReadVal == itRGBF32;
    const bool Inside = ArrInBounds(Src.hArrRead, X, Y) && ArrHdrReadItemAt(Src, X, Y);
    double Contribution = 0;
    if (Inside) {
        TSample S;
        if (Colour)
            ToSample(Src.valRGBF32, S);
        else
            S.V = Src.valF64;
        TProfStat St;
        St.Load();
        Contribution = Colour ? St.Take<true>(S, Channel) : St.Take<false>(S, Channel);
        St.Store();
    }
    const int32_t Item = MeanMode ? A : Counter;
    if (Item >= 0 && Item < Dst.iNumItemsWrite && Dst.pRowWrite) {
        double V = 0;
        if (MeanMode ? Counter != 0 : A != 0) {
            ArrHdrReadItem(Dst, Item);
            V = Dst.valF64;
        }
        Dst.valF64 = V + Contribution;
        ArrHdrWriteItem(Dst, Item);
    }
    if (!MeanMode || Inside)
        ++Counter;
    return Inside;
}

void ProfileLinePixels(int32_t Src, int32_t Dst, int32_t Channel, bool AddFlag, int32_t X1,
                       int32_t Y1, int32_t X2, int32_t Y2, int32_t &Index, bool IncludeLast)
{
    Index = 0;
    TProfDst D(Dst);
    ProfDispatch(Src, [&](const auto &Px) {
        using P = std::remove_cvref_t<decltype(Px)>;
        TProfStat St;
        St.Reset(FirstValue(Px, X1, Y1));
        int32_t I = 0;
        WalkLine(X1, Y1, X2, Y2, IncludeLast, D.Cap, [&](int64_t X, int64_t Y) {
            double C = 0;
            if (Px.Inside(X, Y)) {
                TSample S;
                Px.Load(X, Y, S);
                C = St.template Take<P::Colour>(S, Channel);
            }
            D.Put(I, (AddFlag ? D.Get(I) : 0.0) + C);
            ++I;
        });
        Index = I;
        St.Store();
    });
}

void ProfileSegmentMean(int32_t Src, int32_t Dst, int32_t Channel, int32_t X1, int32_t Y1,
                        int32_t X2, int32_t Y2, int32_t &Index, bool UnitWeight, bool IncludeLast)
{
    TProfDst D(Dst);
    ProfDispatch(Src, [&](const auto &Px) {
        TProfStat St;
        St.Load();
        SegmentMean(Px, D, St, Channel, X1, Y1, X2, Y2, Index, UnitWeight, IncludeLast);
        St.Store();
    });
}

void ProfileArcMean(int32_t Src, int32_t Dst, int32_t Channel, int32_t CX, int32_t CY, int32_t R,
                    double A0, double A1, int32_t &Index, bool UnitWeight)
{
    TProfDst D(Dst);
    ProfDispatch(Src, [&](const auto &Px) {
        TProfStat St;
        St.Load();
        ArcMean(Px, D, St, Channel, CX, CY, R, A0, A1, Index, UnitWeight);
        St.Store();
    });
}

void ProfileAlongLine(int32_t Src, int32_t Dst, int32_t Channel, int32_t X1, int32_t Y1,
                      int32_t X2, int32_t Y2, int32_t OX, int32_t OY, int32_t &Index,
                      bool UnitWeight, bool IncludeLast)
{
    ArrSetRangeChecking(Src, true);
    TProfDst D(Dst);
    ProfDispatch(Src, [&](const auto &Px) {
        TProfStat St;
        St.Reset(FirstValue(Px, X1, Y1));
        // The walk ends where Dst does.
        const int64_t Room = D.Holds(Index) ? int64_t(D.Cap) - Index : 0;
        WalkLine(X1, Y1, X2, Y2, IncludeLast, Room, [&](int64_t X, int64_t Y) {
            SegmentMean(Px, D, St, Channel, X, Y, X + OX, Y + OY, Index, UnitWeight, true);
        });
        St.Store();
    });
}

void ProfileRadial(int32_t Src, int32_t Dst, int32_t Channel, int32_t CX, int32_t CY, int32_t X1,
                   int32_t Y1, int32_t X2, int32_t Y2, double R0, double R1, int32_t &Index,
                   bool UnitWeight)
{
    Index = 0;
    const double T = GeoVectorAngle(double(X1) - CX, double(Y1) - CY);
    double V = GeoVectorAngle(double(X2) - CX, double(Y2) - CY);
    if (V > T)
        V -= ProfileTwoPi;
    double A0 = V, A1 = T;
    if (std::fabs(T - V) <= 1e-4) {
        A0 = 0;
        A1 = ProfileTwoPi;
    }
    const int64_t N = std::abs(int64_t(RoundToInt32(R1 - R0)));
    // Rounded once: rounding R0 + k for a half-way R0 would take every other
    // radius twice, halves going to even.
    const int64_t RFirst = RoundToInt32(R0);
    const int64_t Dir = R1 < R0 ? -1 : 1;
    TProfStat St;
    St.Reset(0);
    St.Store();
    if (N > std::numeric_limits<int32_t>::max() || !ArrResize(Dst, int32_t(N), 1, 1))
        return;
    TProfDst D(Dst);
    ProfDispatch(Src, [&](const auto &Px) {
        // The extremes start at the profile's first point: the first sample of
        // the first arc.
        int64_t DX, DY;
        ArcOffset(double(RFirst), A0, DX, DY);
        St.Reset(FirstValue(Px, CX + DX, CY + DY));
        using P = std::remove_cvref_t<decltype(Px)>;
        const int64_t RLast = RFirst + Dir * (N - 1);
        if constexpr (ProfOrderFreeSums<P>) {
            if (D.Cap == N && RLast >= std::numeric_limits<int32_t>::min() &&
                RLast <= std::numeric_limits<int32_t>::max() &&
                RadialOrderFree(Px, D, St, CX, CY, RFirst, Dir, N, A0, A1, UnitWeight)) {
                Index = int32_t(N);
                St.Store();
                return;
            }
        }
        for (int64_t K = 0; K < N; ++K) {
            const int64_t R = RFirst + Dir * K;
            if (R < std::numeric_limits<int32_t>::min() || R > std::numeric_limits<int32_t>::max())
                throw ERangeError();
            ArcMean(Px, D, St, Channel, CX, CY, int32_t(R), A0, A1, Index, UnitWeight);
        }
        St.Store();
    });
}

void ArrFillLinear(double Length, int32_t Dst, double Start)
{
    THeaderRW W;
    if (!ArrHdrOpenWrite(Dst, itFloat64, W, 0, 0) || !W.pRowWrite)
        return;
    const int32_t N = W.iNumItemsWrite;
    const double Step = MathSafeDiv(Length, double(N) - 1);
    for (int32_t I = 0; I < N; ++I) {
        W.valF64 = Start + double(I) * Step;
        ArrHdrWriteItem(W, I);
    }
}

void ArrFillLinearRange(double Start, double Length, int32_t Dst, int32_t From, int32_t To)
{
    THeaderRW W;
    if (!ArrHdrOpenWrite(Dst, itFloat64, W, 0, 0) || !W.pRowWrite)
        return;
    const double Step = MathSafeDiv(Length, double(To) - From);
    const int32_t Lo = std::max(From, 0), Hi = std::min(To, W.iNumItemsWrite - 1);
    for (int32_t I = Lo; I <= Hi; ++I) {
        W.valF64 = Start + (double(I) - From) * Step;
        ArrHdrWriteItem(W, I);
    }
}
