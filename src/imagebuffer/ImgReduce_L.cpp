#include "imagebuffer/ImgReduce_L.h"

#include "core/Array_L.h"
#include "core/ItemTraits_L.h"
#include "imagebuffer/Thread_L.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <type_traits>
#include <vector>

namespace {

#if defined(__GNUC__)
#define BLK_INLINE inline __attribute__((always_inline))
#define BLK_LAMBDA_INLINE __attribute__((always_inline))
#else
#define BLK_INLINE inline
#define BLK_LAMBDA_INLINE
#endif

using TBlkGrey = TItemSet<itByte, itWord, itInt16, itWord32, itInt32, itInt64, itFloat32, itFloat64>;
using TBlkEvery = TItemJoin<TBlkGrey, TItemSet<itRGB24, itRGB48, itRGBF32, itRGBF64>>;

// ---- storing Single values ------------------------------------------------------
// Written without branches, so that the loop runs on vector registers.
// Clang takes no optimisation level per function and warns.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC push_options
#pragma GCC optimize("O3")
#endif
template <class T> void BlkStoreLine(void *Dst, const float *Values, int32_t N)
{
    T *D = static_cast<T *>(Dst);
    if constexpr (std::is_floating_point_v<T>) {
        for (int32_t X = 0; X < N; ++X)
            D[X] = T(Values[X]);
    } else {
        constexpr double Lo = double(std::numeric_limits<T>::lowest()), Hi = double(std::numeric_limits<T>::max());
        constexpr double Magic = 6755399441055744.0; // 1.5 * 2^52: adding and taking it away rounds
        for (int32_t X = 0; X < N; ++X) {
            double V = Values[X];
            V = V == V ? V : 0.0;
            V = V < Lo ? Lo : V;
            V = V > Hi ? Hi : V;
            if constexpr (!std::is_same_v<T, uint8_t>)
                V = (V + Magic) - Magic;
            D[X] = T(V);
        }
    }
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC pop_options
#endif

#if defined(__x86_64__)
// Words eight at a time: clamped (NaN to 0 by the operand order of max),
// rounded halves to even, the same values as BlkStoreLine<uint16_t>.
__attribute__((target("avx2"))) void BlkStoreWordsAVX2(void *Dst, const float *Values, int32_t N)
{
    auto *D = static_cast<uint16_t *>(Dst);
    const __m256 Zero = _mm256_setzero_ps(), Top = _mm256_set1_ps(65535.0f);
    int32_t X = 0;
    for (; X + 8 <= N; X += 8) {
        __m256 V = _mm256_max_ps(_mm256_loadu_ps(Values + X), Zero);
        V = _mm256_round_ps(_mm256_min_ps(V, Top), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
        const __m256i I = _mm256_cvtps_epi32(V);
        const __m128i W = _mm_packus_epi32(_mm256_castsi256_si128(I), _mm256_extracti128_si256(I, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(D + X), W);
    }
    BlkStoreLine<uint16_t>(D + X, Values + X, N - X);
}
#endif

// ---- block sums -------------------------------------------------------------------
// The loops over whole lines vectorise at O3 alone.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC push_options
#pragma GCC optimize("O3")
#endif

// One row of blocks: Rows source lines, Full whole blocks of Kx items and,
// when Part > 0, one partial block of Part items after them.
struct TBlkShape {
    int32_t Rows, Kx, Full, Part;
};

// Integers of up to 32 bits: the lines are added column by column into sums
// of TAcc first, then each block's columns; exact in any order. Every whole
// block's sum goes to Put(x, sum); the partial block's sum is the result.
template <class T, class TAcc, int32_t KX, class Put>
BLK_INLINE TAcc BlkColumnSums(const T *const *In, const TBlkShape &S, TAcc *Cols, Put &&To)
{
    const int32_t Kx = KX > 0 ? KX : S.Kx;
    const size_t Span = size_t(S.Full) * size_t(Kx) + size_t(S.Part);
    const T *P = In[0];
    for (size_t X = 0; X < Span; ++X)
        Cols[X] = TAcc(P[X]);
    for (int32_t I = 1; I < S.Rows; ++I) {
        P = In[I];
        for (size_t X = 0; X < Span; ++X)
            Cols[X] += TAcc(P[X]);
    }
    for (int32_t X = 0; X < S.Full; ++X) {
        const TAcc *B = Cols + size_t(X) * size_t(Kx);
        TAcc Sum = 0;
        for (int32_t J = 0; J < Kx; ++J)
            Sum += B[J];
        To(X, Sum);
    }
    TAcc Part = 0;
    for (int32_t J = 0; J < S.Part; ++J)
        Part += Cols[size_t(S.Full) * size_t(Kx) + size_t(J)];
    return Part;
}

// Items whose sums round: every block adds from 0 row by row, item by item;
// the blocks of the row are the vector lanes.
template <class T, int32_t KX> BLK_INLINE void BlkOrderedSums(const T *const *In, const TBlkShape &S, double *Sums)
{
    const int32_t Kx = KX > 0 ? KX : S.Kx;
    for (int32_t I = 0; I < S.Rows; ++I) {
        const T *P = In[I];
        for (int32_t X = 0; X < S.Full; ++X) {
            const T *B = P + size_t(X) * size_t(Kx);
            double Sum = I == 0 ? 0.0 : Sums[X];
            for (int32_t J = 0; J < Kx; ++J)
                Sum = Sum + double(B[J]);
            Sums[X] = Sum;
        }
        if (S.Part > 0) {
            const T *B = P + size_t(S.Full) * size_t(Kx);
            double Sum = I == 0 ? 0.0 : Sums[S.Full];
            for (int32_t J = 0; J < S.Part; ++J)
                Sum = Sum + double(B[J]);
            Sums[S.Full] = Sum;
        }
    }
}

// What a band of result rows needs.
struct TBlkJob {
    int32_t Src, Dst, DstType, SH, W, H;
    TBlockOp Op;
    int32_t Kx, Ky, Full, Part;
};

// A column of 32767 items of 16 bits, and a block of as many, fit 32 bits;
// blocks of below 2^31 items of 32 bits fit 64 bits.
constexpr int64_t BlkNarrowItems = 32767, BlkWideItems = int64_t(1) << 31;

template <class T> constexpr bool BlkSmallInt = std::is_integral_v<T> && sizeof(T) <= 2;
template <class T> constexpr bool BlkInt32 = std::is_integral_v<T> && sizeof(T) == 4;

// Sums or means of the result rows First .. First + Count - 1.
template <class T, int32_t KX> BLK_INLINE bool BlkSumRowsBody(const TBlkJob &J, int32_t First, int32_t Count)
{
    const int64_t Items = int64_t(J.Kx) * J.Ky;
    const bool Narrow = BlkSmallInt<T> && Items <= BlkNarrowItems;
    const bool Wide = !Narrow && (BlkSmallInt<T> || (BlkInt32<T> && Items < BlkWideItems));
    const size_t Span = size_t(J.Full) * size_t(J.Kx) + size_t(J.Part);
    std::vector<int32_t> NarrowCols(Narrow ? Span : 0);
    std::vector<int64_t> WideCols(Wide ? Span : 0);
    std::vector<const T *> In(static_cast<size_t>(J.Ky));
    // Sums of a Double level go in place; others through a row.
    const bool InPlace = J.Op == TBlockOp::Sum && J.DstType == itFloat64;
    std::vector<double> Row(InPlace ? 0 : static_cast<size_t>(J.W));
    std::vector<float> Means(J.Op == TBlockOp::Mean ? static_cast<size_t>(J.W) : 0);
    for (int32_t Y = First; Y < First + Count; ++Y) {
        const int32_t Rows = std::min(J.Ky, J.SH - Y * J.Ky);
        for (int32_t I = 0; I < Rows; ++I)
            if (!(In[size_t(I)] = static_cast<const T *>(ArrGetLine(J.Src, Y * J.Ky + I))))
                return false;
        void *Line = ArrGetLine(J.Dst, Y);
        if (!Line)
            return false;
        double *Sums = InPlace ? static_cast<double *>(Line) : Row.data();
        const TBlkShape S{Rows, J.Kx, J.Full, J.Part};
        // A mean divides by the items of its block; dividing by a power of
        // two is the exact product with its reciprocal, with no division.
        const double N = double(J.Kx) * double(Rows), NPart = double(J.Part) * double(Rows);
        const bool Halving = (int64_t(N) & (int64_t(N) - 1)) == 0;
        const double Inv = 1.0 / N;
        // Sums of at most 256 items of 16 bits are exact in Single, and so
        // are their products with a power of two: eight lanes, not four.
        const bool SingleSums = BlkSmallInt<T> && Items <= 256;
        const float InvF = float(Inv);
        const auto Columns = [&](auto *Cols) BLK_LAMBDA_INLINE {
            using TAcc = std::remove_pointer_t<decltype(Cols)>;
            double Part = 0;
            if (J.Op == TBlockOp::Sum)
                Part = double(BlkColumnSums<T, TAcc, KX>(In.data(), S, Cols,
                                                         [&](int32_t X, TAcc V) BLK_LAMBDA_INLINE { Sums[X] = double(V); }));
            else if (Halving && SingleSums)
                Part = double(BlkColumnSums<T, TAcc, KX>(
                    In.data(), S, Cols, [&](int32_t X, TAcc V) BLK_LAMBDA_INLINE { Means[size_t(X)] = float(V) * InvF; }));
            else if (Halving)
                Part = double(BlkColumnSums<T, TAcc, KX>(
                    In.data(), S, Cols, [&](int32_t X, TAcc V) BLK_LAMBDA_INLINE { Means[size_t(X)] = float(double(V) * Inv); }));
            else
                Part = double(BlkColumnSums<T, TAcc, KX>(
                    In.data(), S, Cols, [&](int32_t X, TAcc V) BLK_LAMBDA_INLINE { Means[size_t(X)] = float(double(V) / N); }));
            if (J.Part > 0 && J.Op == TBlockOp::Sum)
                Sums[J.Full] = Part;
            else if (J.Part > 0)
                Means[size_t(J.Full)] = float(Part / NPart);
        };
        bool Ordered = true;
        if constexpr (BlkSmallInt<T> || BlkInt32<T>) {
            if (Narrow)
                Columns(NarrowCols.data());
            else if (Wide)
                Columns(WideCols.data());
            Ordered = !Narrow && !Wide;
        }
        if (Ordered) {
            BlkOrderedSums<T, KX>(In.data(), S, Sums);
            if (J.Op == TBlockOp::Mean) {
                for (int32_t X = 0; X < J.Full; ++X)
                    Means[size_t(X)] = Halving ? float(Sums[X] * Inv) : float(Sums[X] / N);
                if (J.Part > 0)
                    Means[size_t(J.Full)] = float(Sums[J.Full] / NPart);
            }
        }
        if (J.W == 0 || InPlace)
            continue;
        if (J.Op == TBlockOp::Sum) {
            if (!ArrConvertRun(Line, 0, J.DstType, Sums, 0, itFloat64, uint32_t(J.W)))
                return false;
            continue;
        }
        if (!ImgStoreSingles(Line, J.DstType, Means.data(), J.W))
            return false;
    }
    return true;
}

template <class T, int32_t KX> bool BlkSumRowsBase(const TBlkJob &J, int32_t First, int32_t Count)
{
    return BlkSumRowsBody<T, KX>(J, First, Count);
}

#if defined(__x86_64__)
template <class T, int32_t KX> __attribute__((target("avx2"))) bool BlkSumRowsAVX2(const TBlkJob &J, int32_t First, int32_t Count)
{
    return BlkSumRowsBody<T, KX>(J, First, Count);
}
#endif

template <class T, int32_t KX> bool BlkSumRowsFor(const TBlkJob &J, int32_t First, int32_t Count)
{
#if defined(__x86_64__)
    if (ArrWideVectors())
        return BlkSumRowsAVX2<T, KX>(J, First, Count);
#endif
    return BlkSumRowsBase<T, KX>(J, First, Count);
}

// The usual factors get loops of their own.
template <class T> bool BlkSumRows(const TBlkJob &J, int32_t First, int32_t Count)
{
    switch (J.Kx) {
    case 2:
        return BlkSumRowsFor<T, 2>(J, First, Count);
    case 3:
        return BlkSumRowsFor<T, 3>(J, First, Count);
    case 4:
        return BlkSumRowsFor<T, 4>(J, First, Count);
    default:
        return BlkSumRowsFor<T, 0>(J, First, Count);
    }
}

template <class T> bool BlkPickRows(const TBlkJob &J, int32_t SrcType, int32_t First, int32_t Count)
{
    const bool Same = J.DstType == SrcType;
    std::vector<T> Row(Same ? 0 : static_cast<size_t>(J.W));
    for (int32_t Y = First; Y < First + Count; ++Y) {
        const T *In = static_cast<const T *>(ArrGetLine(J.Src, Y * J.Ky));
        void *To = ArrGetLine(J.Dst, Y);
        if (!In || !To)
            return false;
        // An array of the source's items takes the picks in place.
        T *O = Same ? static_cast<T *>(To) : Row.data();
        for (int32_t X = 0; X < J.W; ++X)
            O[X] = In[size_t(X) * size_t(J.Kx)];
        if (!Same && J.W > 0 && !ArrConvertRun(To, 0, J.DstType, O, 0, SrcType, uint32_t(J.W)))
            return false;
    }
    return true;
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC pop_options
#endif

} // namespace

bool ImgStoreSingles(void *Dst, int32_t Type, const float *Values, int32_t N)
{
#if defined(__x86_64__)
    if (Type == itWord && ArrWideVectors()) {
        BlkStoreWordsAVX2(Dst, Values, N);
        return true;
    }
#endif
    if (ItemDispatch<TItemSet<itByte, itWord, itInt16, itWord32, itInt32, itFloat32, itFloat64>>(
            Type, [&](auto Tag) { BlkStoreLine<typename decltype(Tag)::type>(Dst, Values, N); }))
        return true;
    return N <= 0 || ArrConvertRun(Dst, 0, Type, Values, 0, itFloat32, uint32_t(N));
}

bool ImgReduceBlocks(int32_t Src, int32_t Dst, const TBlockReduce &R)
{
    if (R.Kx < 1 || R.Ky < 1 || !ArrIsValid(Src) || !ArrIsValid(Dst) || Src == Dst)
        return false;
    const int32_t SW = ArrGetWidth(Src), SH = ArrGetHeight(Src);
    const int32_t Full = SW / R.Kx, Part = R.Edges ? SW % R.Kx : 0;
    const TBlkJob J{Src, Dst, ArrGetItemType(Dst), SH, Full + (Part > 0), SH / R.Ky + (R.Edges && SH % R.Ky > 0),
              R.Op, R.Kx, R.Ky, Full, Part};
    if (ArrGetWidth(Dst) < J.W || ArrGetHeight(Dst) < J.H)
        return false;
    TArrSessions Sessions;
    if (!Sessions.Open({Src}, Dst))
        return false;
    const int32_t SrcType = ArrGetItemType(Src);
    std::atomic<bool> Ok{true};
    // Rows are independent: bands of at least 16 on the workers.
    const auto OverBands = [&](auto &&Band) {
        const int32_t Most = ThreadWorkerCount(std::max(J.H / 16, 1));
        const int32_t N = R.Workers > 0 ? std::min(R.Workers, Most) : Most;
        ThreadRunBands(N, [&](int32_t K) {
            const TBand B = ThreadBand(J.H, N, K);
            if (B.Count > 0 && !Band(B.First, B.Count))
                Ok = false;
        });
    };
    const bool Known = R.Op == TBlockOp::Pick
                           ? ItemDispatch<TBlkEvery>(SrcType,
                                                     [&](auto Tag) {
                                                         OverBands([&](int32_t First, int32_t Count) {
                                                             return BlkPickRows<typename decltype(Tag)::type>(
                                                                 J, SrcType, First, Count);
                                                         });
                                                     })
                           : ItemDispatch<TBlkGrey>(SrcType, [&](auto Tag) {
                                 OverBands([&](int32_t First, int32_t Count) {
                                     return BlkSumRows<typename decltype(Tag)::type>(J, First, Count);
                                 });
                             });
    return Known && Ok && Sessions.Close();
}
