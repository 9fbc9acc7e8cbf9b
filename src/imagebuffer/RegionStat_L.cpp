/*
 * Computes statistics (extremes, sum, mean, variance, centre of mass) and histograms over
 * rectangles of image arrays, with the rows split into bands for worker threads. A typical call
 * clips its rectangle, opens a read session, picks kernels once from the array's item type and
 * size, runs them band by band and merges the bands in row order. Items of 16 bits or less are
 * summed in exact integers, so one pass yields the variance too; other types keep a double per row
 * and need a second pass that is given the mean. Counting calls borrow buffers that the calling
 * thread keeps between calls. The accumulators at the end build the same records one pixel at a
 * time.
 */
#include "imagebuffer/RegionStat_L.h"

#include "core/Array_L.h"
#include "core/Convert_L.h"
#include "core/Errors_L.h"
#include "core/ItemTraits_L.h"
#include "core/MatFun_L.h"
#include "core/Number_L.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

using i128 = __int128;

// Extremes of one part (grey or a channel) with the first position holding
// each. NaN never becomes an extreme.
struct TExt {
    // The starts are the opposite infinities, so any finite sample replaces both. A sample of
    // +infinity is not below Min's start and -infinity is not above Max's, so a side can stay
    // unset although values were seen; the floating-point kernels then call FindInfinite.
    double Min = std::numeric_limits<double>::infinity();
    double Max = -std::numeric_limits<double>::infinity();
    int32_t XMin = 0, YMin = 0, XMax = 0, YMax = 0;
    // The values and positions above mean something once the matching flag is set. Callers test
    // the flag and report NaN when it is not.
    bool HasMin = false, HasMax = false;

    // Strict comparisons keep the first position among equal values: for the row 5, 3, 3 XMin
    // stays at the second sample. Both tests run for each sample, so one finite sample is enough
    // to set both sides.
    void Take(double V, int32_t X, int32_t Y)
    {
        if (V < Min) {
            Min = V;
            XMin = X;
            YMin = Y;
            HasMin = true;
        }
        if (V > Max) {
            Max = V;
            XMax = X;
            YMax = Y;
            HasMax = true;
        }
    }
    // A later band's extremes win only when strictly better, so ties keep the
    // first position in row order.
    void Merge(const TExt &E)
    {
        // The flags matter as much as the values here. An unset E must not hand over its starting
        // infinity, and an extreme that really is +infinity could not win by comparison against a
        // Min that still holds its start.
        if (E.HasMin && (!HasMin || E.Min < Min)) {
            Min = E.Min;
            XMin = E.XMin;
            YMin = E.YMin;
            HasMin = true;
        }
        if (E.HasMax && (!HasMax || E.Max > Max)) {
            Max = E.Max;
            XMax = E.XMax;
            YMax = E.YMax;
            HasMax = true;
        }
    }
};

// A band's partial counts, kept from call to call with the band's counts.
struct TBinParts {
    // TBinCounter uses one of the two vectors, by the number of bins: two tables of 8-bit counts
    // in C8 or four tables of 32-bit counts in C32.
    std::vector<uint8_t> C8;
    std::vector<uint32_t> C32;
};

// What one band computes besides its extremes. Row sums go into arrays
// shared by all bands, each band writing only its own rows, so that the caller
// adds them up in row order whatever the bands were.
struct TStatBandWork {
    int32_t Handle = -1;
    int32_t K = 1; // parts: 1 grey, 4 grey and R, G, B
    void (*Pass1)(TStatInfoThread &) = nullptr;
    void (*Pass2)(TStatInfoThread &) = nullptr;
    // Exact sums of integer items: sum, sum of squares, weighted by the
    // sample's column and row offsets.
    i128 S = 0, S2 = 0, SX = 0, SY = 0;
    // Slot 0 is grey, slots 1 to 3 are R, G and B. With K = 1 the last three stay unset.
    std::array<TExt, 4> Ext{};
    // [row * K + part], rows counted from the rectangle's first row.
    double *RowS = nullptr, *RowX = nullptr, *RowV = nullptr;
    // Filled by TStatRun::Pass2 before the second pass starts; the colour kernels use all four
    // values, the others slot 0.
    std::array<double, 4> Mean{};
    // Row buffers of the reader sources. Each band has its own, so bands can convert rows at the
    // same time.
    std::vector<double> BufD;
    std::vector<TRGBF32> BufC;
    // Counts of every value, taken in the same pass when set: the band's
    // 32-bit counts and its partial counts.
    int32_t *Counts = nullptr;
    TBinParts *Part = nullptr;
};

// What one band of a histogram call needs besides its rectangle. The pointers borrow from buffers
// the calling thread keeps, so they hold for the length of the call.
struct THistBandWork {
    int32_t Handle = -1;
    void (*Run)(THistogInfoThread &) = nullptr;
    // Bin of every value of a small integer item type; nSize for values
    // outside the range.
    const int32_t *Lut = nullptr;
    // Index of value 0 in Lut. A signed 16-bit type starts at -32768, so the offset is 32768 and
    // the lowest value reads entry 0.
    int32_t LutOffset = 0;
    TBinParts *Part = nullptr; // the band's partial counts
};

namespace {

// ---- items ----------------------------------------------------------------------

// The item types read straight from the array's lines: each item type with a
// storage type of its own, when the array's item size is that type's size.
using TStatItems = TItemJoin<TItemSet<itByte, itWord, itInt16, itWord32, itInt32, itInt64, itFloat32, itFloat64, itFloat80>,
                             TItemsColour>;
// Items of 16 bits or less are summed exactly.
template <class T> constexpr bool ExactItem = std::is_integral_v<T> && sizeof(T) <= 2;

template <class T> inline double Val(const T &V) { return ItemGrey(V); }

// Grey, then the channels, each read as a single.
template <class T> inline void Parts(const T &V, double *P)
{
    // The channels are stored before the grey value because grey is computed from their rounded
    // single-precision values, not from the item's own precision.
    P[1] = double(float(V.r));
    P[2] = double(float(V.g));
    P[3] = double(float(V.b));
    P[0] = CnvGrey(P[1], P[2], P[3]);
}

// Shared by the row loops for a line that cannot be had. Being noreturn, it lets them use the line
// pointer after the null test without another branch.
[[noreturn, gnu::cold]] void RaiseNoLine()
{
    throw EPictoraError(ArrErrNotOpenedRW);
}

// A row of samples and the distance between them, in items.
template <class T> struct TRow {
    // Sample j lies at P[j * Stride], and P already points at the rectangle's first column.
    // Callers form the product in 64 bits.
    const T *P;
    int32_t Stride;
};

// The array's own lines, for the item types with a kernel.
template <class T> struct TNativeSrc {
    using Item = T;
    // Y is a row of the array, not of the band. The left edge is added after the cast, so nX
    // counts items, not bytes.
    static TRow<T> Row(TStatInfoThread &B, int32_t Y)
    {
        const auto *L = static_cast<const uint8_t *>(ArrGetLine(B.Work->Handle, Y));
        if (!L)
            RaiseNoLine();
        return {reinterpret_cast<const T *>(L) + B.nX, B.nStep};
    }
};

// Any other item type through the band's own line reader.
struct TReaderGreySrc {
    using Item = double;
    // Converts the row's samples into BufD and returns them packed, hence the distance of 1
    // whatever nStep is. The next call for the same band overwrites the buffer, so a row must be
    // finished with before the next is asked for.
    static TRow<double> Row(TStatInfoThread &B, int32_t Y)
    {
        std::vector<double> &Buf = B.Work->BufD;
        Buf.resize(size_t(B.W));
        if (!ArrHdrSetReadLine(B.Pxl, Y))
            RaiseNoLine();
        for (int32_t j = 0; j < B.W; ++j) {
            // Cleared before each read, so nothing of the previous item can carry over.
            B.Pxl.valF64 = 0;
            ArrHdrReadItem(B.Pxl, B.nX + j * B.nStep);
            Buf[size_t(j)] = B.Pxl.valF64;
        }
        return {Buf.data(), 1};
    }
};

struct TReaderColourSrc {
    using Item = TRGBF32;
    // The colour twin of TReaderGreySrc: the same packing and the same lifetime of the returned
    // row, with BufC as the buffer.
    static TRow<TRGBF32> Row(TStatInfoThread &B, int32_t Y)
    {
        std::vector<TRGBF32> &Buf = B.Work->BufC;
        Buf.resize(size_t(B.W));
        if (!ArrHdrSetReadLine(B.Pxl, Y))
            RaiseNoLine();
        for (int32_t j = 0; j < B.W; ++j) {
            B.Pxl.valRGBF32 = TRGBF32{0, 0, 0};
            ArrHdrReadItem(B.Pxl, B.nX + j * B.nStep);
            Buf[size_t(j)] = B.Pxl.valRGBF32;
        }
        return {Buf.data(), 1};
    }
};

// Counts samples into NB bins. Many bins: 8-bit partial counts, whose
// carries go into the 32-bit counts as they happen: a quarter of the cache
// footprint of 32-bit counts, so that a 65536-bin table stays near the core
// and the second-level cache is left to the pixels. Samples of a narrow span of bins (Paired) go to two
// such tables in turn, so that near values do not wait on each other's
// stores; few bins always go to four 32-bit tables in turn. Either way the
// counts come out modulo 2^32, as when added one by one.
class TBinCounter {
public:
    // Up to this many bins the four 32-bit tables take at most 4 * 1024 * 4 bytes = 16 KB. For
    // 65536 bins they would take 1 MB, against 128 KB for the two 8-bit tables.
    static constexpr size_t SplitMax = 1024;
    // Samples whose bins lie closer than this may go in pairs: both tables'
    // parts in use then stay in the first-level cache.
    static constexpr int32_t PairedSpan = 8192;

    // Counts are added to what Hist holds, so the caller clears it first. The partial tables are
    // zeroed here. Hist and Part must outlive the counter, and Hist is complete only after Flush.
    TBinCounter(int32_t *Hist, TBinParts &Part, size_t NB) : FHist(Hist), FNB(NB)
    {
        if (NB <= SplitMax) {
            Part.C32.assign(4 * NB, 0);
            FC32 = Part.C32.data();
        } else {
            Part.C8.assign(2 * NB, 0);
            FC8 = Part.C8.data();
        }
    }
    // N samples Stride apart, each into bin BinOf(sample).
    template <class T, class F> void Add(const T *P, int32_t N, int64_t Stride, F BinOf, bool Paired = false)
    {
        if (N <= 0)
            return;
        FDirty = true;
        // Samples k to k + 3 go to different tables, so a run of equal values does not make each
        // increment wait for the one before. The rest of at most three samples may all go to the
        // first table, since Flush adds the four together.
        if (FC32) {
            uint32_t *C0 = FC32, *C1 = C0 + FNB, *C2 = C1 + FNB, *C3 = C2 + FNB;
            int32_t k = 0;
            for (; k + 4 <= N; k += 4) {
                ++C0[BinOf(P[k * Stride])];
                ++C1[BinOf(P[(k + 1) * Stride])];
                ++C2[BinOf(P[(k + 2) * Stride])];
                ++C3[BinOf(P[(k + 3) * Stride])];
            }
            for (; k < N; ++k)
                ++C0[BinOf(P[k * Stride])];
            return;
        }
        // An 8-bit count that comes round to 0 has just taken its 256th sample, which is then
        // credited to Hist. For 300 samples in one bin of one table, Hist gets 256 and the table
        // keeps 44 for Flush. The addition is unsigned so that wrapping past 2^31 is well defined.
        const auto Count = [this](uint8_t *C, size_t b) {
            if (++C[b] == 0) [[unlikely]]
                FHist[b] = int32_t(uint32_t(FHist[b]) + 256u);
        };
        uint8_t *C0 = FC8, *C1 = FC8 + FNB;
        if (Stride == 1 && Paired) {
            int32_t k = 0;
            for (; k + 2 <= N; k += 2) {
                Count(C0, BinOf(P[k]));
                Count(C1, BinOf(P[k + 1]));
            }
            // An odd sample at the end goes to the first table.
            if (k < N)
                Count(C0, BinOf(P[k]));
        } else if (Stride == 1) {
            for (int32_t k = 0; k < N; ++k)
                Count(C0, BinOf(P[k]));
        } else {
            for (int32_t k = 0; k < N; ++k)
                Count(C0, BinOf(P[k * Stride]));
        }
    }
    // Moves what the partial tables still hold into Hist. Without it a bin could lack up to 255
    // samples per 8-bit table, and small histograms would lack everything. The tables are zeroed
    // on the way, so counting may go on afterwards and a second call does nothing.
    void Flush()
    {
        if (!FDirty)
            return;
        if (FC32) {
            for (size_t b = 0; b < FNB; ++b) {
                const uint32_t C = FC32[b] + FC32[b + FNB] + FC32[b + 2 * FNB] + FC32[b + 3 * FNB];
                FHist[b] = int32_t(uint32_t(FHist[b]) + C);
                FC32[b] = FC32[b + FNB] = FC32[b + 2 * FNB] = FC32[b + 3 * FNB] = 0;
            }
        } else {
            for (size_t b = 0; b < FNB; ++b) {
                FHist[b] = int32_t(uint32_t(FHist[b]) + FC8[b] + FC8[b + FNB]);
                FC8[b] = FC8[b + FNB] = 0;
            }
        }
        FDirty = false;
    }

private:
    int32_t *FHist;
    uint8_t *FC8 = nullptr;
    uint32_t *FC32 = nullptr;
    size_t FNB;
    bool FDirty = false;
};

// ---- pass 1: exact kernel for items of 16 bits or less ------------------------


// Column weights within a block stay below 2^16, so the block's sums fit 64 bits.
constexpr int32_t ExactBlock = 1 << 16;

// Sampled rows: any distance between samples.
template <class T> TRunSums ExactRowStrided(const T *P, int32_t N, int32_t Stride)
{
    TRunSums R;
    // Reads the first sample, so N must be at least 1.
    int32_t Mn = P[0], Mx = P[0];
    for (int32_t J0 = 0; J0 < N; J0 += ExactBlock) {
        const int32_t M = std::min(ExactBlock, N - J0);
        const T *Q = P + int64_t(J0) * Stride;
        int64_t S = 0, S2 = 0, SX = 0;
        for (int32_t k = 0; k < M; ++k) {
            const int32_t V = Q[int64_t(k) * Stride];
            S += V;
            S2 += int64_t(V) * V;
            SX += int64_t(V) * k;
            Mn = V < Mn ? V : Mn;
            Mx = V > Mx ? V : Mx;
        }
        R.S += S;
        R.S2 += S2;
        // Within the block the weights count from its own start; adding J0 * S moves them to the
        // row's start. A sample of 3 at k = 2 in the second block gives 6 + 65536 * 3 = 196614,
        // which is 3 * 65538.
        R.SX += SX + i128(J0) * S;
    }
    R.Min = Mn;
    R.Max = Mx;
    return R;
}

// Whole rows, the hot path: blocks of 256 samples keep the sum and the
// column-weighted sum in 32-bit lanes (at most 65535 * 32640 < 2^32), so the
// loop vectorises. Without Squares the sum of squares is left at 0, for the
// callers that take it from the counts of every value.
constexpr int32_t ExactLane = 256;

// Needs N >= 1. It is forced inline so that each wrapper compiles the loop for its own instruction
// set: ExactRowBase for the baseline, ExactRowAVX2 for 256-bit vectors.
template <class T, bool Squares> [[gnu::always_inline]] inline TRunSums ExactRowBody(const T *P, int32_t N)
{
    using U = std::conditional_t<std::is_signed_v<T>, int32_t, uint32_t>;
    using U64 = std::conditional_t<std::is_signed_v<T>, int64_t, uint64_t>;
    TRunSums R;
    T Mn = P[0], Mx = P[0];
    U64 S = 0, S2 = 0;
    for (int32_t J0 = 0; J0 < N; J0 += ExactLane) {
        const int32_t M = std::min(ExactLane, N - J0);
        const T *Q = P + J0;
        U BS = 0, BX = 0;
        U64 B2 = 0;
        for (int32_t k = 0; k < M; ++k) {
            const T V = Q[k];
            BS += U(V);
            // For signed items the magnitude stays below 32768 * 32640, which is less than 2^31,
            // so the signed lane cannot overflow either.
            BX += U(V) * U(k);
            // The product is formed in 32 bits and widened afterwards. 65535 * 65535 = 4294836225
            // still fits an unsigned lane, and a signed square is at most 2^30.
            if constexpr (Squares)
                B2 += U64(U(V) * U(V));
            Mn = V < Mn ? V : Mn;
            Mx = V > Mx ? V : Mx;
        }
        S += U64(BS);
        S2 += B2;
        R.SX += i128(BX) + i128(J0) * i128(BS);
    }
    R.S = int64_t(S);
    // Even a row of 2^31 - 1 words has squares summing to less than 2^63, so the cast keeps the
    // value.
    R.S2 = int64_t(S2);
    R.Min = Mn;
    R.Max = Mx;
    return R;
}

template <class T> using TExactRowFn = TRunSums (*)(const T *, int32_t);

template <class T, bool Squares> TRunSums ExactRowBase(const T *P, int32_t N)
{
    return ExactRowBody<T, Squares>(P, N);
}

#if defined(__x86_64__)
// Adds the upper half of the vector to the lower, then the two remaining lanes.
__attribute__((target("avx2"))) inline int64_t SumLanes64(__m256i V)
{
    const __m128i H = _mm_add_epi64(_mm256_castsi256_si128(V), _mm256_extracti128_si256(V, 1));
    return _mm_cvtsi128_si64(H) + _mm_extract_epi64(H, 1);
}

// The sums of a signed 32-bit lanes, widened first.
__attribute__((target("avx2"))) inline int64_t SumLanes32(__m256i V)
{
    return SumLanes64(_mm256_add_epi64(_mm256_cvtepi32_epi64(_mm256_castsi256_si128(V)),
                                       _mm256_cvtepi32_epi64(_mm256_extracti128_si256(V, 1))));
}

// 16-bit items sixteen at a time through pairwise multiply-adds of signed
// words: a Word V is taken as s = V - 32768, so every product pair fits 32
// bits (s^2 + s'^2 <= 2^31 read unsigned, s k + s' k' below 2^24 for the
// offsets k < 256 within a block), and the sums of V follow exactly:
// sum V = sum s + 32768 N, sum V k = sum s k + 32768 sum k,
// sum V^2 = sum s^2 + 65536 sum s + 2^30 N.
template <class T, bool Squares> __attribute__((target("avx2"))) TRunSums ExactRow16AVX2(const T *P, int32_t N)
{
    constexpr bool Word = std::is_unsigned_v<T>;
    constexpr int32_t Offset = Word ? 32768 : 0;
    // Flipping the top bit of a word and reading it as signed is the same as subtracting 32768:
    // 40000 becomes 7232 and 0 becomes -32768. For signed items the mask is 0 and s is V itself.
    const __m256i Flip = _mm256_set1_epi16(Word ? int16_t(-32768) : int16_t(0));
    // A multiply-add with ones adds neighbouring words into 32-bit lanes, which gives the plain
    // sum without a separate widening step.
    const __m256i Ones = _mm256_set1_epi16(1);
    const __m256i Sixteen = _mm256_set1_epi16(16);
    const __m256i K0 = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m256i Low32 = _mm256_set1_epi64x(0xFFFFFFFF);
    // Extremes are taken from V rather than from s, so the lanes can be read back as T without
    // undoing the offset. P[0] requires N >= 1.
    __m256i Mn = _mm256_set1_epi16(int16_t(P[0])), Mx = Mn;
    __m256i Q = _mm256_setzero_si256(); // sum s^2 in four 64-bit lanes
    int64_t S = 0;                       // sum s
    i128 SX = 0;                         // sum s j
    // The vector loop covers whole groups of 16; the scalar loop below takes the remaining 0 to 15
    // samples.
    const int32_t NV = N / 16 * 16;
    for (int32_t J0 = 0; J0 < NV; J0 += ExactLane) {
        const int32_t End = std::min(NV, J0 + ExactLane);
        // The lane sums and the column offsets restart with each block. A block has at most 16
        // steps, so a lane of BX stays within 16 * 2^24 = 2^28, and the offsets stay below 256.
        __m256i BS = _mm256_setzero_si256(), BX = _mm256_setzero_si256(), K = K0;
        for (int32_t j = J0; j < End; j += 16) {
            const __m256i V = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(P + j));
            if constexpr (Word) {
                Mn = _mm256_min_epu16(Mn, V);
                Mx = _mm256_max_epu16(Mx, V);
            } else {
                Mn = _mm256_min_epi16(Mn, V);
                Mx = _mm256_max_epi16(Mx, V);
            }
            const __m256i Sv = _mm256_xor_si256(V, Flip);
            BS = _mm256_add_epi32(BS, _mm256_madd_epi16(Sv, Ones));
            BX = _mm256_add_epi32(BX, _mm256_madd_epi16(Sv, K));
            K = _mm256_add_epi16(K, Sixteen);
            if constexpr (Squares) {
                // Two samples with s = -32768 give 2^30 + 2^30 = 2^31, which is negative when read
                // as signed. The pair sums are therefore widened with a mask and a logical shift,
                // not with the sign extension that SumLanes32 uses.
                const __m256i Q2 = _mm256_madd_epi16(Sv, Sv);
                Q = _mm256_add_epi64(Q, _mm256_add_epi64(_mm256_and_si256(Q2, Low32), _mm256_srli_epi64(Q2, 32)));
            }
        }
        const int64_t Bs = SumLanes32(BS);
        S += Bs;
        // Moves the block's weights to the row's start before the totals are joined.
        SX += i128(SumLanes32(BX)) + i128(J0) * Bs;
    }
    // The store below demands 32-byte alignment.
    alignas(32) T Lanes[16];
    _mm256_store_si256(reinterpret_cast<__m256i *>(Lanes), Mn);
    T LMn = *std::min_element(Lanes, Lanes + 16);
    _mm256_store_si256(reinterpret_cast<__m256i *>(Lanes), Mx);
    T LMx = *std::max_element(Lanes, Lanes + 16);
    int64_t Q2 = SumLanes64(Q);
    // Here j is already the column within the whole row, so no block offset is added.
    for (int32_t j = NV; j < N; ++j) {
        const T V = P[j];
        const int64_t Sv = int64_t(V) - Offset;
        S += Sv;
        SX += i128(Sv) * j;
        if constexpr (Squares)
            Q2 += Sv * Sv;
        LMn = std::min(LMn, V);
        LMx = std::max(LMx, V);
    }
    TRunSums R;
    R.S = S + int64_t(Offset) * N;
    // The columns 0 to N - 1 add up to N (N - 1) / 2, each carrying the offset once.
    R.SX = SX + i128(Offset) * (i128(N) * (N - 1) / 2);
    // S must still be the sum of s here, not of V. For the single word 40000, s is 7232 and the
    // three terms are 52301824 + 473956352 + 1073741824 = 1600000000, the square of 40000. The
    // total is formed in 128 bits and narrowed at the end.
    if constexpr (Squares)
        R.S2 = int64_t(i128(Q2) + i128(2 * Offset) * S + (i128(Offset) * Offset) * N);
    R.Min = LMn;
    R.Max = LMx;
    return R;
}

template <class T, bool Squares> __attribute__((target("avx2"))) TRunSums ExactRowAVX2(const T *P, int32_t N)
{
    // One-byte items have no hand-written kernel; they take the general loop, compiled for AVX2 by
    // this function's target attribute.
    if constexpr (sizeof(T) == 2)
        return ExactRow16AVX2<T, Squares>(P, N);
    else
        return ExactRowBody<T, Squares>(P, N);
}
#endif

// The row kernel for the machine's vector width.
template <class T, bool Squares> TExactRowFn<T> ExactRowFor()
{
#if defined(__x86_64__)
    // AVX2 instructions are chosen at run time, after ArrWideVectors has agreed. Both kernels
    // return the same sums and extremes, so the choice affects speed alone.
    if (ArrWideVectors())
        return &ExactRowAVX2<T, Squares>;
#endif
    return &ExactRowBase<T, Squares>;
}

// The distance between the extremes of N >= 1 words.
[[gnu::always_inline]] inline int32_t WordSpanBody(const uint16_t *P, int32_t N)
{
    uint16_t Mn = P[0], Mx = P[0];
    for (int32_t k = 0; k < N; ++k) {
        Mn = P[k] < Mn ? P[k] : Mn;
        Mx = P[k] > Mx ? P[k] : Mx;
    }
    return int32_t(Mx) - int32_t(Mn);
}

using TWordSpanFn = int32_t (*)(const uint16_t *, int32_t);
int32_t WordSpanBase(const uint16_t *P, int32_t N) { return WordSpanBody(P, N); }
#if defined(__x86_64__)
__attribute__((target("avx2"))) int32_t WordSpanAVX2(const uint16_t *P, int32_t N) { return WordSpanBody(P, N); }
#endif

TWordSpanFn WordSpanFor()
{
#if defined(__x86_64__)
    if (ArrWideVectors())
        return &WordSpanAVX2;
#endif
    return &WordSpanBase;
}

} // namespace

// N must be at least 1, because the kernels start their extremes from P[0]. The column-weighted
// sum counts columns from P.
TRunSums StatRunSums(const uint8_t *P, int32_t N)
{
    return ExactRowFor<uint8_t, true>()(P, N);
}

TRunSums StatRunSums(const uint16_t *P, int32_t N)
{
    return ExactRowFor<uint16_t, true>()(P, N);
}

namespace {

// V is an extreme that a kernel has just found in this row, so the search succeeds and the final 0
// is a fallback. The result is a sample number, which callers multiply by nStep.
template <class T> int32_t FirstEqual(TRow<T> R, int32_t N, int32_t V)
{
    for (int32_t j = 0; j < N; ++j)
        if (int32_t(R.P[int64_t(j) * R.Stride]) == V)
            return j;
    return 0;
}

// 256 for one-byte items and 65536 for two-byte items.
template <class T> constexpr size_t ValueCount = size_t(1) << (8 * sizeof(T));
struct TValueIndex {
    template <class T> size_t operator()(T V) const
    {
        // Index 0 stands for the type's lowest value. A signed 16-bit -32768 goes to 0 and the
        // value 0 goes to 32768, while unsigned values are their own index.
        return size_t(int32_t(V) - int32_t(std::numeric_limits<T>::min()));
    }
};

// Samples counted right after their sums, while they are in the first-level
// cache.
constexpr int32_t CountBlock = 512;

// The sums of a whole row of N samples, its samples counted as well.
template <class T> TRunSums CountedRow(const T *P, int32_t N, TExactRowFn<T> Fn, TBinCounter &Counter)
{
    TRunSums R;
    for (int32_t J0 = 0; J0 < N; J0 += CountBlock) {
        const int32_t M = std::min(CountBlock, N - J0);
        // The kernel sees each block as a row that starts at column 0; the last line of the loop
        // moves its weighted sum to the real column.
        const TRunSums X = Fn(P + J0, M);
        // The extremes just found tell whether the block's values lie close enough for two tables.
        // One-byte items have 256 bins, for which the counter uses four tables whatever this flag
        // says.
        Counter.Add(P + J0, M, 1, TValueIndex{}, X.Max - X.Min < TBinCounter::PairedSpan);
        // The first block sets the extremes outright, so R's starting values play no part.
        if (J0 == 0) {
            R.Min = X.Min;
            R.Max = X.Max;
        } else {
            R.Min = std::min(R.Min, X.Min);
            R.Max = std::max(R.Max, X.Max);
        }
        R.S += X.S;
        R.S2 += X.S2;
        R.SX += X.SX + i128(J0) * X.S;
    }
    return R;
}

// With Counted, the count of every value too, while the row is in the cache.
// The sum of squares then follows from the counts when no count can have
// wrapped.
template <class T, bool Counted = false> void ExactPass1(TStatInfoThread &B)
{
    TStatBandWork &W = *B.Work;
    TExt &E = W.Ext[0];
    std::optional<TBinCounter> Counter;
    // Even if all samples of the band had the same value, its count would then fit 32 bits
    // unsigned. In a larger band a count could wrap, so the row kernels sum the squares
    // themselves.
    const bool FromCounts = Counted && int64_t(B.W) * B.H <= int64_t(std::numeric_limits<uint32_t>::max());
    TExactRowFn<T> Fn = FromCounts ? ExactRowFor<T, false>() : ExactRowFor<T, true>();
    if constexpr (Counted) {
        // The counter adds to this array, and the buffer may hold counts from an earlier call.
        std::fill(W.Counts, W.Counts + ValueCount<T>, 0);
        Counter.emplace(W.Counts, *W.Part, ValueCount<T>);
    }
    for (int32_t i = 0; i < B.H; ++i) {
        const int32_t Y = B.nY + i * B.nStep;
        const TRow<T> R = TNativeSrc<T>::Row(B, Y);
        TRunSums X;
        // With sampling the samples are not adjacent, so the vector kernels and the block-wise
        // counting do not apply.
        if (R.Stride != 1) {
            X = ExactRowStrided(R.P, B.W, R.Stride);
            if constexpr (Counted)
                Counter->Add(R.P, B.W, R.Stride, TValueIndex{});
        } else if constexpr (Counted) {
            X = CountedRow(R.P, B.W, Fn, *Counter);
        } else {
            X = Fn(R.P, B.W);
        }
        W.S += X.S;
        W.S2 += X.S2;
        W.SX += X.SX;
        // Rows are weighted by their offset from the rectangle's first sampled row, not the
        // band's, so the bands' SY can simply be added.
        W.SY += i128(B.Row0 + i) * X.S;
        // The row is searched again only when it holds a new extreme.
        if (!E.HasMin || X.Min < E.Min) {
            E.Min = X.Min;
            // The sample number becomes an array column: with nX = 10 and nStep = 3, sample 2 lies
            // in column 16.
            E.XMin = B.nX + FirstEqual(R, B.W, X.Min) * B.nStep;
            E.YMin = Y;
            E.HasMin = true;
        }
        if (!E.HasMax || X.Max > E.Max) {
            E.Max = X.Max;
            E.XMax = B.nX + FirstEqual(R, B.W, X.Max) * B.nStep;
            E.YMax = Y;
            E.HasMax = true;
        }
    }
    if constexpr (Counted) {
        // Must come before the loop below, which reads the finished counts.
        Counter->Flush();
        if (FromCounts) {
            // Every count is below 2^32 and every square at most 2^32: the
            // sum fits 64 bits.
            uint64_t S2 = 0;
            for (size_t v = 0; v < ValueCount<T>; ++v) {
                const int64_t Value = int64_t(v) + std::numeric_limits<T>::min();
                S2 += uint64_t(uint32_t(W.Counts[v])) * uint64_t(Value * Value);
            }
            // Replaces whatever the rows added: 0 from the kernels without squares, or the true
            // sum from ExactRowStrided, which forms squares in any case.
            W.S2 = S2;
        }
    }
}

// ---- pass 1 and 2: rows summed in double (or exactly for wide integers) --------

// The first pixel of the band with a value that is not NaN is an extreme that
// the strict comparisons missed (an infinity).
template <class Src, int K> void FindInfinite(TStatInfoThread &B)
{
    using T = typename Src::Item;
    // Runs after a pass that left a side unset. If no sample was below +infinity, each one is NaN
    // or +infinity, so the first that is not NaN is the minimum; the maximum mirrors this. In a
    // band of NaN and +infinity, Take sets Max and this loop sets Min. A band of NaN alone keeps
    // both flags false.
    TStatBandWork &W = *B.Work;
    for (int32_t i = 0; i < B.H; ++i) {
        const int32_t Y = B.nY + i * B.nStep;
        const TRow<T> R = Src::Row(B, Y);
        for (int32_t j = 0; j < B.W; ++j) {
            double P[4];
            if constexpr (K == 1)
                P[0] = Val(R.P[int64_t(j) * R.Stride]);
            else
                Parts(R.P[int64_t(j) * R.Stride], P);
            for (int k = 0; k < K; ++k) {
                TExt &E = W.Ext[size_t(k)];
                if (std::isnan(P[k]))
                    continue;
                if (!E.HasMin) {
                    E.Min = P[k];
                    E.XMin = B.nX + j * B.nStep;
                    E.YMin = Y;
                    E.HasMin = true;
                }
                if (!E.HasMax) {
                    E.Max = P[k];
                    E.XMax = B.nX + j * B.nStep;
                    E.YMax = Y;
                    E.HasMax = true;
                }
            }
        }
    }
}

template <class Src> void ScalarPass1(TStatInfoThread &B)
{
    using T = typename Src::Item;
    using Acc = std::conditional_t<std::is_integral_v<T>, i128, double>;
    // Leaves one sum and one column-weighted sum per row in the shared arrays. Integer rows are
    // added in 128 bits, which no row of 64-bit values can overflow, and are rounded to double
    // once at the end of the row.
    TStatBandWork &W = *B.Work;
    TExt &E = W.Ext[0];
    for (int32_t i = 0; i < B.H; ++i) {
        const int32_t Y = B.nY + i * B.nStep;
        const TRow<T> R = Src::Row(B, Y);
        Acc S = 0, SX = 0;
        for (int32_t j = 0; j < B.W; ++j) {
            const T V = R.P[int64_t(j) * R.Stride];
            if constexpr (std::is_integral_v<T>) {
                S += i128(V);
                SX += i128(V) * j;
                // Extremes are compared as doubles, so 64-bit integers that round to the same
                // double count as equal and the earlier position stays.
                E.Take(double(V), B.nX + j * B.nStep, Y);
            } else {
                const double D = Val(V);
                S += D;
                SX += D * j;
                E.Take(D, B.nX + j * B.nStep, Y);
            }
        }
        W.RowS[B.Row0 + i] = double(S);
        W.RowX[B.Row0 + i] = double(SX);
    }
    // Integers are neither infinite nor NaN, and a band has at least one sample, so both sides are
    // set and the search is left out.
    if constexpr (!std::is_integral_v<T>)
        if (!E.HasMin || !E.HasMax)
            FindInfinite<Src, 1>(B);
}

template <class Src> void ScalarPass2(TStatInfoThread &B)
{
    using T = typename Src::Item;
    TStatBandWork &W = *B.Work;
    // The mean must be in place before the pass starts. The deviations are squared and added per
    // row; RowTotal later adds the rows in order.
    const double M = W.Mean[0];
    for (int32_t i = 0; i < B.H; ++i) {
        const TRow<T> R = Src::Row(B, B.nY + i * B.nStep);
        double V = 0;
        for (int32_t j = 0; j < B.W; ++j) {
            const double D = Val(R.P[int64_t(j) * R.Stride]) - M;
            V += D * D;
        }
        W.RowV[B.Row0 + i] = V;
    }
}

template <class Src> void ColourPass1(TStatInfoThread &B)
{
    using T = typename Src::Item;
    TStatBandWork &W = *B.Work;
    for (int32_t i = 0; i < B.H; ++i) {
        const int32_t Y = B.nY + i * B.nStep;
        const TRow<T> R = Src::Row(B, Y);
        double S[4] = {0, 0, 0, 0}, SX[4] = {0, 0, 0, 0};
        for (int32_t j = 0; j < B.W; ++j) {
            double P[4];
            Parts(R.P[int64_t(j) * R.Stride], P);
            const int32_t X = B.nX + j * B.nStep;
            for (int k = 0; k < 4; ++k) {
                S[k] += P[k];
                SX[k] += P[k] * j;
                W.Ext[size_t(k)].Take(P[k], X, Y);
            }
        }
        for (int k = 0; k < 4; ++k) {
            // The four parts of a row lie side by side, so row 2 starts at index 8 and its blue
            // sum is at 11.
            W.RowS[size_t(B.Row0 + i) * 4 + size_t(k)] = S[k];
            W.RowX[size_t(B.Row0 + i) * 4 + size_t(k)] = SX[k];
        }
    }
    // One unset side in any part is enough to search, and the search fills the missing sides of
    // all four parts, so it runs at most once.
    for (const TExt &E : W.Ext)
        if (!E.HasMin || !E.HasMax) {
            FindInfinite<Src, 4>(B);
            break;
        }
}

template <class Src> void ColourPass2(TStatInfoThread &B)
{
    using T = typename Src::Item;
    TStatBandWork &W = *B.Work;
    for (int32_t i = 0; i < B.H; ++i) {
        const TRow<T> R = Src::Row(B, B.nY + i * B.nStep);
        double V[4] = {0, 0, 0, 0};
        for (int32_t j = 0; j < B.W; ++j) {
            double P[4];
            Parts(R.P[int64_t(j) * R.Stride], P);
            for (int k = 0; k < 4; ++k) {
                // Each part is measured against its own mean.
                const double D = P[k] - W.Mean[size_t(k)];
                V[k] += D * D;
            }
        }
        for (int k = 0; k < 4; ++k)
            W.RowV[size_t(B.Row0 + i) * 4 + size_t(k)] = V[k];
    }
}

// ---- kernel choice, once per call -----------------------------------------------

struct TKernels {
    // The two passes chosen for an array, with what TStatRun must prepare for them.
    void (*Pass1)(TStatInfoThread &) = nullptr;
    void (*Pass2)(TStatInfoThread &) = nullptr;
    int32_t K = 1;
    // When set, pass 1 leaves 128-bit sums in the band's S, S2, SX and SY instead of row sums.
    bool Exact = false;
    int32_t ReaderType = 0; // value type of the band readers; 0: none
};

template <class T> TKernels Exact()
{
    // The variance of a full record needs no second pass here. ScalarPass2 is supplied for
    // ArrStdDevRect, which measures deviations from a mean it is given.
    return {&ExactPass1<T>, &ScalarPass2<TNativeSrc<T>>, 1, true, 0};
}
template <class T> TKernels Scalar()
{
    return {&ScalarPass1<TNativeSrc<T>>, &ScalarPass2<TNativeSrc<T>>, 1, false, 0};
}
template <class T> TKernels Colour()
{
    return {&ColourPass1<TNativeSrc<T>>, &ColourPass2<TNativeSrc<T>>, 4, false, 0};
}

// Colour arrays give grey and channels unless Grey asks for the grey value only.
TKernels SelectKernels(int32_t Handle, bool Grey)
{
    const int32_t Type = ArrGetItemType(Handle);
    const int32_t Size = ArrGetItemSize(Handle);
    TKernels K;
    bool Found = false;
    ItemDispatch<TStatItems>(Type, [&]<class T>(std::type_identity<T>) {
        // An array whose items are not as large as the storage type cannot be read by casting its
        // lines, so it is left to the readers below.
        if (Size != int32_t(sizeof(T)))
            return;
        Found = true;
        if constexpr (ExactItem<T>)
            K = Exact<T>();
        else if constexpr (ItemIsColour<T>)
            K = Grey ? Scalar<T>() : Colour<T>();
        else
            K = Scalar<T>();
    });
    if (Found)
        return K;
    // Without a direct kernel, each band converts its rows through a reader: to colour singles
    // when channels are wanted, otherwise to doubles.
    if (ArrIsRGB(Handle) && !Grey)
        return {&ColourPass1<TReaderColourSrc>, &ColourPass2<TReaderColourSrc>, 4, false, itRGBF32};
    return {&ScalarPass1<TReaderGreySrc>, &ScalarPass2<TReaderGreySrc>, 1, false, itFloat64};
}

// One call's bands over W x H samples at (X, Y), Step apart.
class TStatRun {
public:
    // W and H count samples, not array pixels, and must be at least 1. RowSums asks for the row
    // arrays with exact kernels too; without them Pass2 would write through null pointers.
    TStatRun(int32_t Handle, const TKernels &Kern, int32_t X, int32_t Y, int32_t W, int32_t H,
             int32_t Step, bool RowSums)
        : FKern(Kern), FH(H)
    {
        if (!Kern.Exact || RowSums) {
            FRowS.assign(size_t(H) * size_t(Kern.K), 0.0);
            FRowX.assign(size_t(H) * size_t(Kern.K), 0.0);
            FRowV.assign(size_t(H) * size_t(Kern.K), 0.0);
        }
        // Exact sums do not depend on the split; the others keep the workers' one.
        const int32_t N = Kern.Exact ? StatNumBands(W, H) : StatNumWorkers(H);
        // Both vectors get their final size before addresses are taken. The bands point into
        // FWork, and the work items point into the row arrays, so none of these may be resized
        // later.
        FBands.resize(size_t(N));
        FWork.resize(size_t(N));
        for (int32_t k = 0; k < N; ++k) {
            TStatInfoThread &B = FBands[size_t(k)];
            TStatBandWork &Wk = FWork[size_t(k)];
            const TBand Rows = ThreadBand(H, N, k);
            B.nX = X;
            // Rows.First counts sampled rows. With Step = 3, the band that begins at sampled row
            // 100 starts 300 array rows below Y.
            B.nY = Y + Rows.First * Step;
            B.W = W;
            B.H = Rows.Count;
            B.nStep = Step;
            B.Row0 = Rows.First;
            B.Work = &Wk;
            Wk.Handle = Handle;
            Wk.K = Kern.K;
            Wk.Pass1 = Kern.Pass1;
            Wk.Pass2 = Kern.Pass2;
            Wk.RowS = FRowS.data();
            Wk.RowX = FRowX.data();
            Wk.RowV = FRowV.data();
            // Setting a line and reading an item change the reader, so each band opens its own on
            // its first row.
            if (Kern.ReaderType != 0)
                ArrHdrOpenRead(Handle, Kern.ReaderType, B.Pxl, B.nY, 0);
        }
    }

    void Pass1()
    {
        ThreadRunBands<TStatInfoThread>(FBands, FKern.K == 4 ? &StatBandPass1RGB : &StatBandPass1,
                                        [](TStatInfoThread &B) { B.Work->Pass1(B); });
    }
    void Pass2(const std::array<double, 4> &Mean)
    {
        // Every band receives the means before any of them starts the second pass.
        for (TStatBandWork &Wk : FWork)
            Wk.Mean = Mean;
        ThreadRunBands<TStatInfoThread>(FBands, FKern.K == 4 ? &StatBandPass2RGB : &StatBandPass2,
                                        [](TStatInfoThread &B) { B.Work->Pass2(B); });
    }

    // Bands are merged from top to bottom, which together with the strict comparisons in Merge
    // gives the first position in the whole rectangle.
    TExt Extremes(int32_t Part) const
    {
        TExt E;
        for (const TStatBandWork &Wk : FWork)
            E.Merge(Wk.Ext[size_t(Part)]);
        return E;
    }
    // In row order, whatever the bands were.
    double RowTotal(const std::vector<double> &Rows, int32_t Part) const
    {
        double T = 0;
        for (int32_t r = 0; r < FH; ++r)
            T += Rows[size_t(r) * size_t(FKern.K) + size_t(Part)];
        return T;
    }
    double SumOf(int32_t Part) const
    {
        // Exact sums are added as integers and rounded once, while the other types add up their
        // row sums.
        if (FKern.Exact) {
            i128 S = 0;
            for (const TStatBandWork &Wk : FWork)
                S += Wk.S;
            return double(S);
        }
        return RowTotal(FRowS, Part);
    }
    double VarSumOf(int32_t Part) const { return RowTotal(FRowV, Part); }

    // Finishes part Part of a full statistics record over Num pixels. Exact
    // kernels need no second pass: the variance follows from exact sums.
    void FinishPass1(TStatPrm &P, int32_t Part, uint64_t Num) const
    {
        const TExt E = Extremes(Part);
        P.Num = Num;
        if (E.HasMin) {
            P.Min = E.Min;
            P.Xmin = E.XMin;
            P.Ymin = E.YMin;
        } else {
            // No sample was a number, so the extreme is NaN and its position is the rectangle's
            // first pixel.
            P.Min = std::numeric_limits<double>::quiet_NaN();
            P.Xmin = FBands[0].nX;
            P.Ymin = FBands[0].nY;
        }
        if (E.HasMax) {
            P.Max = E.Max;
            P.Xmax = E.XMax;
            P.Ymax = E.YMax;
        } else {
            P.Max = std::numeric_limits<double>::quiet_NaN();
            P.Xmax = FBands[0].nX;
            P.Ymax = FBands[0].nY;
        }
        double SX = 0, SY = 0;
        if (FKern.Exact) {
            i128 S = 0, S2 = 0, X = 0, Y = 0;
            for (const TStatBandWork &Wk : FWork) {
                S += Wk.S;
                S2 += Wk.S2;
                X += Wk.SX;
                Y += Wk.SY;
            }
            P.Sum = double(S);
            SX = double(X);
            SY = double(Y);
            // D is the variance times Num squared, kept in integers so that nothing cancels in
            // floating point. The samples 1 and 3 give S = 4 and S2 = 10, so D = 2 * 10 - 16 = 4
            // and the variance is 4 / 4 = 1. D cannot be negative, so the root is defined.
            const i128 D = i128(Num) * S2 - S * S;
            P.Vari = double(D) / (double(Num) * double(Num));
            P.Rms = std::sqrt(P.Vari);
        } else {
            double S = 0;
            for (int32_t r = 0; r < FH; ++r) {
                const size_t At = size_t(r) * size_t(FKern.K) + size_t(Part);
                S += FRowS[At];
                SX += FRowX[At];
                // Pass 1 stores no row-weighted sum for these kernels; it follows from each row's
                // sum and its number.
                SY += FRowS[At] * r;
            }
            P.Sum = S;
        }
        P.Mean = P.Sum / double(Num);
        // The centre is an offset from the rectangle's corner. A row holding 1 and 3 has SX = 3
        // and Sum = 4, so Xcm = 0.75. With a sum of zero the division is skipped and the plain
        // weighted sums are stored.
        if (P.Sum != 0) {
            P.Xcm = SX / P.Sum;
            P.Ycm = SY / P.Sum;
        } else {
            P.Xcm = SX;
            P.Ycm = SY;
        }
    }
    void FinishPass2(TStatPrm &P, int32_t Part, uint64_t Num) const
    {
        // Belongs after Pass2, which fills the squared deviations from the means that FinishPass1
        // worked out.
        P.Vari = VarSumOf(Part) / double(Num);
        P.Rms = std::sqrt(P.Vari);
    }

    const TKernels &Kernels() const { return FKern; }
    // Lets StatArrValueCounts attach count arrays to the bands between construction and Pass1.
    std::vector<TStatBandWork> &Work() { return FWork; }

private:
    TKernels FKern;
    int32_t FH;
    std::vector<double> FRowS, FRowX, FRowV;
    std::vector<TStatInfoThread> FBands;
    std::vector<TStatBandWork> FWork;
};

void SetZeroPart(TStatPrm &P, uint64_t Num, int32_t X, int32_t Y)
{
    // Record for an array without stored pixels, which counts as zero everywhere: extremes of 0 at
    // the rectangle's corner, with the full pixel count.
    StatPrmClear(P);
    P.Num = Num;
    P.Xmin = P.Xmax = X;
    P.Ymin = P.Ymax = Y;
}

} // namespace

// ---- clipping and workers -----------------------------------------------------------

bool ArrClipRect(int32_t Handle, int32_t &X, int32_t &Y, int32_t &W, int32_t &H)
{
    // Trims the rectangle in place and returns false when nothing of it lies inside the array.
    // After true, X and Y are valid positions and W and H are at least 1. On false the arguments
    // may already have been changed.
    int32_t W0 = 0, H0 = 0;
    if (!ArrGetSize(Handle, W0, H0) || W0 <= 0 || H0 <= 0)
        return false;
    // A start left of the array costs the part that sticks out: X = -3 with W = 10 becomes X = 0
    // with W = 7, while W = 2 leaves nothing. A W of 0 or less is kept as it is, since it means
    // "up to the edge".
    if (X < 0) {
        if (W > 0) {
            W += X;
            if (W <= 0)
                return false;
        }
        X = 0;
    }
    if (Y < 0) {
        if (H > 0) {
            H += Y;
            if (H <= 0)
                return false;
        }
        Y = 0;
    }
    if (X > W0 - 1 || Y > H0 - 1)
        return false;
    // The full width is put in first and cut by the next test. In an array 100 wide, X = 30 with W
    // = -1 becomes 100 and then 70.
    if (W <= 0)
        W = W0;
    if (H <= 0)
        H = H0;
    // The sum is formed in 64 bits because X + W may exceed the 32-bit range.
    if (int64_t(X) + W > W0)
        W = W0 - X;
    if (int64_t(Y) + H > H0)
        H = H0 - Y;
    return true;
}

int32_t StatNumBands(int32_t W, int32_t H)
{
    // The most rows whose samples fit an unsigned 32-bit count. For W = 65536 that is 65535 rows.
    // With bands no larger than this, no bin of a band can wrap.
    const int64_t Rows = std::max<int64_t>(1, int64_t(std::numeric_limits<uint32_t>::max()) / std::max(W, 1));
    // Starts from the worker count and goes up until the largest band fits. For W = 65536 and H =
    // 200000, one worker becomes 4 bands of 50000 rows. The step of at least one makes the loop
    // end, at the latest with one row per band.
    int32_t N = StatNumWorkers(H);
    // The last band takes the rest of the division, so it is the largest.
    while (N < H && ThreadBand(H, N, N - 1).Count > Rows)
        N = std::max<int32_t>(N + 1, int32_t(std::min<int64_t>(H, (H + Rows - 1) / Rows)));
    return N;
}

int32_t StatNumWorkers(int32_t Rows)
{
    int32_t N = ThreadWorkerCount(1024);
    // Small heights get fewer threads: up to 1536 rows one, up to 3072 two. The outer test keeps a
    // machine limit of one from being raised to two.
    if (N > 1) {
        if (Rows <= 1536)
            N = 1;
        else if (Rows <= 3072)
            N = 2;
    }
    // No more workers than rows, so no band is empty, and at least one.
    return std::max(1, std::min(N, Rows));
}

// Entry point for a worker thread: the slot number leads to the band, and the band's work item to
// the kernel.
uint32_t StatBandPass1(uintptr_t Slot)
{
    auto *B = static_cast<TStatInfoThread *>(ThreadGetParam(int32_t(Slot)));
    B->Work->Pass1(*B);
    return 0;
}

uint32_t StatBandPass2(uintptr_t Slot)
{
    auto *B = static_cast<TStatInfoThread *>(ThreadGetParam(int32_t(Slot)));
    B->Work->Pass2(*B);
    return 0;
}

uint32_t StatBandPass1RGB(uintptr_t Slot)
{
    // The colour kernels were chosen with the work item.
    return StatBandPass1(Slot);
}

uint32_t StatBandPass2RGB(uintptr_t Slot)
{
    return StatBandPass2(Slot);
}

namespace {
// Each band clears its own counts, on its own core.
void RunHistBand(THistogInfoThread &B)
{
    // The vector comes from the kept buffers and may still hold the counts of an earlier call.
    std::fill(B.Histog.begin(), B.Histog.end(), 0);
    B.Work->Run(B);
}
} // namespace

uint32_t HistBandWorker(uintptr_t Slot)
{
    RunHistBand(*static_cast<THistogInfoThread *>(ThreadGetParam(int32_t(Slot))));
    return 0;
}

// ---- region statistics ------------------------------------------------------------------

void StatArrRect(int32_t Handle, TStatPrmImg &Stat, int32_t X, int32_t Y, int32_t W, int32_t H)
{
    // When the rectangle misses the array or the session does not open, Stat is left as the caller
    // passed it.
    if (!ArrClipRect(Handle, X, Y, W, H))
        return;
    const TArrSession Session(Handle, ArrSessionRead);
    if (!Session.Opened())
        return;
    const uint64_t Num = uint64_t(W) * uint64_t(H);
    const bool RGB = ArrIsRGB(Handle);
    // The order matches the kernels' parts: grey goes into the record itself, then R, G and B.
    TStatPrm *Part[4] = {&Stat, &Stat.R, &Stat.G, &Stat.B};
    StatPrmImgClear(Stat);
    Stat.ItIsRGB = RGB;
    if (ArrIsEmpty(Handle)) {
        for (TStatPrm *P : Part)
            SetZeroPart(*P, Num, X, Y);
        return;
    }
    const TKernels Kern = SelectKernels(Handle, false);
    TStatRun Run(Handle, Kern, X, Y, W, H, 1, false);
    Run.Pass1();
    // With a grey kernel just part 0 is finished; the channel records stay cleared.
    for (int32_t k = 0; k < Kern.K; ++k)
        Run.FinishPass1(*Part[k], k, Num);
    if (!Kern.Exact) {
        // The means come from the records finished just above. With K = 1 the last three are zeros
        // that the kernel does not read.
        Run.Pass2({Part[0]->Mean, Part[1]->Mean, Part[2]->Mean, Part[3]->Mean});
        for (int32_t k = 0; k < Kern.K; ++k)
            Run.FinishPass2(*Part[k], k, Num);
    }
}

void ArrStatSampled(int32_t Handle, int32_t &Num, double &Min, double &Max, double &Sum, int32_t X,
                    int32_t Y, int32_t W, int32_t H, int32_t Step)
{
    // Set before clipping, so a rectangle outside the array yields zeros here, while Num keeps the
    // caller's value.
    Sum = Min = Max = 0;
    if (!ArrClipRect(Handle, X, Y, W, H))
        return;
    if (Step < 1)
        Step = 1;
    // Whole steps are counted: W = 10 with Step = 3 gives 3 samples, in columns 0, 3 and 6 of the
    // rectangle.
    W /= Step;
    H /= Step;
    // Num is capped at the largest 32-bit value; the sum still covers all samples.
    Num = int32_t(std::min<int64_t>(int64_t(W) * H, std::numeric_limits<int32_t>::max()));
    // The step is larger than the rectangle, so there is nothing to sample and Num is 0.
    if (W == 0 || H == 0)
        return;
    const TArrSession Session(Handle, ArrSessionRead);
    if (!Session.Opened() || ArrIsEmpty(Handle))
        return;
    // Grey is requested, so a colour array gives a single value per pixel and part 0 holds the
    // whole answer.
    TStatRun Run(Handle, SelectKernels(Handle, true), X, Y, W, H, Step, false);
    Run.Pass1();
    const TExt E = Run.Extremes(0);
    Min = E.HasMin ? E.Min : std::numeric_limits<double>::quiet_NaN();
    Max = E.HasMax ? E.Max : std::numeric_limits<double>::quiet_NaN();
    Sum = Run.SumOf(0);
}

void ArrRowMinMax(int32_t Handle, int32_t Row, int32_t Margin, double &Min, double &Max)
{
    const int32_t W0 = ArrGetWidth(Handle);
    int32_t X = 0, W = W0;
    // The margin is cut from both ends if something remains between them. For a width of 100, a
    // margin of 20 leaves columns 20 to 79, while a margin of 50 is ignored and the whole row is
    // used.
    if (int64_t(Margin) * 2 < W0) {
        X = Margin;
        W = W0 - 2 * Margin;
    }
    int32_t Num = 0;
    double Sum = 0;
    ArrStatSampled(Handle, Num, Min, Max, Sum, X, Row, W, 1, 1);
}

void ArrColMinMax(int32_t Handle, int32_t Col, int32_t Margin, double &Min, double &Max)
{
    const int32_t H0 = ArrGetHeight(Handle);
    int32_t Y = 0, H = H0;
    // The same rule along the column.
    if (int64_t(Margin) * 2 < H0) {
        Y = Margin;
        H = H0 - 2 * Margin;
    }
    int32_t Num = 0;
    double Sum = 0;
    ArrStatSampled(Handle, Num, Min, Max, Sum, Col, Y, 1, H, 1);
}

void ArrCrossMinMax(int32_t Handle, int32_t Col, int32_t Row, int32_t Margin, double &Min,
                    double &Max)
{
    // The row's result is the starting point, and the column can only widen it. A column result of
    // NaN fails both comparisons and changes nothing.
    ArrRowMinMax(Handle, Row, Margin, Min, Max);
    double CMin = 0, CMax = 0;
    ArrColMinMax(Handle, Col, Margin, CMin, CMax);
    if (CMin < Min)
        Min = CMin;
    if (CMax > Max)
        Max = CMax;
}

void ArrMinMaxRect(int32_t Handle, double &Min, double &Max, int32_t X, int32_t Y, int32_t W,
                   int32_t H)
{
    // Zeros are the answer when there is nothing to read; NaN is the answer when pixels were read
    // but none was a number.
    Min = Max = 0;
    if (!ArrClipRect(Handle, X, Y, W, H))
        return;
    const TArrSession Session(Handle, ArrSessionRead);
    if (!Session.Opened() || ArrIsEmpty(Handle))
        return;
    TStatRun Run(Handle, SelectKernels(Handle, true), X, Y, W, H, 1, false);
    Run.Pass1();
    const TExt E = Run.Extremes(0);
    Min = E.HasMin ? E.Min : std::numeric_limits<double>::quiet_NaN();
    Max = E.HasMax ? E.Max : std::numeric_limits<double>::quiet_NaN();
}

void ArrRGBMinMax(int32_t Handle, double &Min, double &Max, int32_t X, int32_t Y, int32_t W,
                  int32_t H)
{
    Min = Max = 0;
    int32_t W0 = 0, H0 = 0;
    if (!ArrGetSize(Handle, W0, H0))
        return;
    // This function trims by its own rule: a negative X moves to 0 while W keeps its length, and a
    // W or H of 0 or less selects no pixels instead of the rest of the array.
    X = std::max(X, 0);
    Y = std::max(Y, 0);
    // Last column and row included, formed in 64 bits so that a very large W or H does not
    // overflow.
    const int64_t LastX = std::min<int64_t>(int64_t(X) + W - 1, W0 - 1);
    const int64_t LastY = std::min<int64_t>(int64_t(Y) + H - 1, H0 - 1);
    if (LastX < X || LastY < Y)
        return;
    const TArrSession Session(Handle, ArrSessionRead);
    if (!Session.Opened() || ArrIsEmpty(Handle))
        return;
    THeaderRW Hdr;
    if (!ArrHdrOpenRead(Handle, itRGBF32, Hdr, Y, 0))
        return;
    // One record takes all three channels, so the result is the range over R, G and B together.
    TExt E;
    for (int32_t y = Y; y <= LastY; ++y) {
        if (!ArrHdrSetReadLine(Hdr, y))
            RaiseNoLine();
        for (int32_t x = X; x <= LastX; ++x) {
            ArrHdrReadItem(Hdr, x);
            const TRGBF32 &C = Hdr.valRGBF32;
            E.Take(C.b, x, y);
            E.Take(C.g, x, y);
            E.Take(C.r, x, y);
        }
    }
    Min = E.HasMin ? E.Min : std::numeric_limits<double>::quiet_NaN();
    Max = E.HasMax ? E.Max : std::numeric_limits<double>::quiet_NaN();
}

double ArrSumRect(int32_t Handle, int32_t X, int32_t Y, int32_t W, int32_t H)
{
    if (!ArrClipRect(Handle, X, Y, W, H))
        return 0;
    const TArrSession Session(Handle, ArrSessionRead);
    if (!Session.Opened() || ArrIsEmpty(Handle))
        return 0;
    TStatRun Run(Handle, SelectKernels(Handle, true), X, Y, W, H, 1, false);
    Run.Pass1();
    return Run.SumOf(0);
}

double ArrMeanRect(int32_t Handle, int32_t X, int32_t Y, int32_t W, int32_t H)
{
    // Clipping comes first so that N counts the pixels really summed. ArrSumRect clips again,
    // which leaves a clipped rectangle unchanged.
    if (!ArrClipRect(Handle, X, Y, W, H))
        return 0;
    const double N = double(W) * double(H);
    return ArrSumRect(Handle, X, Y, W, H) / (N > 0 ? N : 1);
}

double ArrStdDevRect(int32_t Handle, double Mean, int32_t X, int32_t Y, int32_t W, int32_t H)
{
    if (!ArrClipRect(Handle, X, Y, W, H))
        return 0;
    // The special value asks for the mean to be worked out first. Any other Mean is used as given,
    // and the result is then the spread around that value.
    if (Mean == ArrMeanUnknown)
        Mean = ArrMeanRect(Handle, X, Y, W, H);
    const double N = double(W) * double(H);
    const TArrSession Session(Handle, ArrSessionRead);
    if (!Session.Opened())
        return 0;
    // Each pixel counts as 0, so each deviation equals the mean and so does their root mean
    // square.
    if (ArrIsEmpty(Handle))
        return std::fabs(Mean);
    // The last argument requests the row arrays even for exact kernels, because the second pass is
    // used here without the first.
    TStatRun Run(Handle, SelectKernels(Handle, true), X, Y, W, H, 1, true);
    Run.Pass2({Mean, 0, 0, 0});
    return std::sqrt(Run.VarSumOf(0) / (N > 0 ? N : 1));
}

namespace {

template <class T> void CentreKernel(int32_t Handle, int32_t X, int32_t Y, int32_t W, int32_t H,
                                     double &SumX, double &SumY, double &S, bool &Lines)
{
    for (int32_t i = 0; i < H; ++i) {
        const auto *L = static_cast<const uint8_t *>(ArrGetLine(Handle, Y + i));
        // A missing line ends the sums, and the caller then leaves its result at the rectangle's
        // corner.
        if (!L) {
            Lines = false;
            return;
        }
        const T *P = reinterpret_cast<const T *>(L) + X;
        for (int32_t j = 0; j < W; ++j) {
            const double V = Val(P[j]);
            SumX = MathSafeAdd(SumX, MathSafeMul(V, j));
            SumY = MathSafeAdd(SumY, MathSafeMul(V, i));
            S = MathSafeAdd(S, V);
        }
    }
}

} // namespace

void ArrCentreOfMass(int32_t Handle, double &Xc, double &Yc, int32_t X, int32_t Y, int32_t W,
                     int32_t H)
{
    Xc = Yc = 0;
    if (!ArrClipRect(Handle, X, Y, W, H))
        return;
    Xc = X;
    Yc = Y;
    const TArrSession Session(Handle, ArrSessionRead);
    if (!Session.Opened() || ArrIsEmpty(Handle))
        return;
    double SumX = 0, SumY = 0, S = 0;
    bool Lines = true;
    const int32_t Size = ArrGetItemSize(Handle);
    // Other item types count as 0 everywhere.
    using TCentreItems = TItemJoin<TItemSet<itByte, itWord, itInt16, itWord32, itInt32, itFloat32, itFloat64, itFloat80>,
                                   TItemsColour>;
    ItemDispatch<TCentreItems>(ArrGetItemType(Handle), [&]<class T>(std::type_identity<T>) {
        if (Size == int32_t(sizeof(T)))
            CentreKernel<T>(Handle, X, Y, W, H, SumX, SumY, S, Lines);
    });
    if (!Lines)
        return;
    Xc = MathSafeDiv(SumX, S);
    Yc = MathSafeDiv(SumY, S);
}

// ---- histograms -------------------------------------------------------------------------

namespace {

// The bin of a value, or -1 when the value lies outside the range: the
// quotient must lie in 0 .. NumBins (exclusive).
inline int32_t HistBin(double V, double Min, double D, int32_t NumBins)
{
    // With the range 0 to 10 in 5 bins D is 2, so 3 falls into bin 1, while 10 gives 5 and is
    // outside. The tests are written as negations so that NaN fails them, and they come before the
    // cast, which would otherwise turn -0.5 into bin 0.
    const double Q = (V - Min) / D;
    if (!(Q >= 0) || !(Q < double(NumBins)))
        return -1;
    return int32_t(Q);
}

// Counts samples whose bins come from a table (or are the samples themselves
// with Identity) into the band's histogram through TBinCounter.
template <class T, bool Identity> void HistTableRun(THistogInfoThread &B)
{
    const THistBandWork &W = *B.Work;
    // Moving the pointer to the entry for value 0 lets a signed sample index the table directly.
    const int32_t *Lut = W.Lut + W.LutOffset;
    // The histogram has one bin more than the caller asked for, and the table sends values outside
    // the range there.
    TBinCounter Counter(B.Histog.data(), *W.Part, B.Histog.size());
    const auto BinOf = [=](T V) -> size_t {
        if constexpr (Identity)
            return size_t(V);
        else
            return size_t(Lut[V]);
    };
    // Words counted as themselves go in pairs wherever a block's values lie
    // close together.
    const TWordSpanFn Span = Identity && B.nStep == 1 ? WordSpanFor() : nullptr;
    for (int32_t i = 0; i < B.H; ++i) {
        const auto *L = static_cast<const uint8_t *>(ArrGetLine(W.Handle, B.nY + i * B.nStep));
        if (!L)
            RaiseNoLine();
        const T *P = reinterpret_cast<const T *>(L) + B.nX;
        if constexpr (Identity) {
            // Each block is scanned for its span first, so the choice between one table and two
            // follows the image locally.
            if (Span) {
                for (int32_t J0 = 0; J0 < B.W; J0 += CountBlock) {
                    const int32_t M = std::min(CountBlock, B.W - J0);
                    Counter.Add(P + J0, M, 1, BinOf, Span(P + J0, M) < TBinCounter::PairedSpan);
                }
                continue;
            }
        }
        Counter.Add(P, B.W, B.nStep, BinOf);
    }
    // The band's histogram is incomplete until this call.
    Counter.Flush();
}

template <class T> double HistValue(const T &V) { return Val(V); }

template <class T> void HistFormulaRun(THistogInfoThread &B)
{
    THistBandWork &W = *B.Work;
    int32_t *Hist = B.Histog.data();
    // The bin width must be computed as in HistLut, so that a value falls into the same bin
    // whichever path its item type takes.
    const double D = (B.max - B.min) / B.nSize;
    for (int32_t i = 0; i < B.H; ++i) {
        const int32_t Y = B.nY + i * B.nStep;
        const int64_t Stride = B.nStep;
        const auto *L = static_cast<const uint8_t *>(ArrGetLine(W.Handle, Y));
        if (!L)
            RaiseNoLine();
        const T *P = reinterpret_cast<const T *>(L) + B.nX;
        for (int32_t j = 0; j < B.W; ++j) {
            const int32_t Bin = HistBin(HistValue(P[j * Stride]), B.min, D, B.nSize);
            // Values outside the range and NaN go to the extra bin at nSize, which MergeBandCounts
            // does not read.
            ++Hist[Bin < 0 ? B.nSize : Bin];
        }
    }
}

// Does the same as HistFormulaRun for item types without a direct kernel, with each item converted
// to double by the band's reader.
void HistReaderRun(THistogInfoThread &B)
{
    int32_t *Hist = B.Histog.data();
    const double D = (B.max - B.min) / B.nSize;
    for (int32_t i = 0; i < B.H; ++i) {
        if (!ArrHdrSetReadLine(B.Pxl, B.nY + i * B.nStep))
            RaiseNoLine();
        for (int32_t j = 0; j < B.W; ++j) {
            B.Pxl.valF64 = 0;
            ArrHdrReadItem(B.Pxl, B.nX + j * B.nStep);
            const int32_t Bin = HistBin(B.Pxl.valF64, B.min, D, B.nSize);
            ++Hist[Bin < 0 ? B.nSize : Bin];
        }
    }
}

// The bin of every value of an integer item type of at most 16 bits.
void HistLut(std::vector<int32_t> &Lut, int32_t First, int32_t Count, double Min, double Max,
             int32_t NumBins)
{
    // Entry v belongs to the value First + v. For bytes over 0 to 256 in 128 bins, D is 2 and the
    // value 5 gets bin 2.
    Lut.resize(size_t(Count));
    const double D = (Max - Min) / NumBins;
    for (int32_t v = 0; v < Count; ++v) {
        const int32_t Bin = HistBin(double(First + v), Min, D, NumBins);
        Lut[size_t(v)] = Bin < 0 ? NumBins : Bin;
    }
}

// The bands' buffers, kept by the calling thread from call to call: fresh
// pages cost more than counting a region of a few million samples.
struct THistBuffers {
    std::vector<std::vector<int32_t>> Hist;
    // Used with the same band number as Hist, so both vectors are grown together.
    std::vector<TBinParts> Part;
    std::vector<int32_t> Lut;
};
// One set per calling thread, so calls from different threads do not share counts. Worker threads
// reach the buffers through the pointers in their work items, and MergeBandCounts must run on the
// calling thread.
thread_local THistBuffers g_HistBuffers;
// Larger buffers are given back after the call.
constexpr size_t HistKeepBins = size_t(1) << 18;

// The first NumBins counts of the first N bands' buffers added up in band
// order. A band counts at most 2^32 - 1 samples (StatNumBands); the total saturates, which
// for counts that never go down is the same as saturating once at the end.
void MergeBandCounts(int32_t *Counts, int32_t NumBins, int32_t N)
{
    constexpr uint64_t Top = uint64_t(std::numeric_limits<int32_t>::max());
    constexpr int32_t Block = 1024;
    const std::vector<std::vector<int32_t>> &Hist = g_HistBuffers.Hist;
    // Sums are kept in 64 bits for one block of bins at a time, which needs 8 KB of stack however
    // many bins there are.
    std::array<uint64_t, Block> Acc;
    for (int32_t B0 = 0; B0 < NumBins; B0 += Block) {
        const int32_t M = std::min(Block, NumBins - B0);
        std::fill(Acc.begin(), Acc.begin() + M, 0);
        for (int32_t k = 0; k < N; ++k) {
            // Band counts are unsigned values stored in signed integers: 3000000000 samples appear
            // as -1294967296. They are therefore read back as unsigned before they are added, and
            // the total is cut to 2147483647.
            const int32_t *H = Hist[size_t(k)].data() + B0;
            for (int32_t b = 0; b < M; ++b)
                Acc[size_t(b)] += uint32_t(H[b]);
        }
        for (int32_t b = 0; b < M; ++b)
            Counts[B0 + b] = int32_t(std::min(Acc[size_t(b)], Top));
    }
}

} // namespace

void ArrHistogram(int32_t Handle, double Min, double Max, int32_t *Counts, int32_t Step,
                  int32_t NumBins, int32_t X, int32_t Y, int32_t W, int32_t H)
{
    // These cases leave Counts untouched. The returns further down come after the array has been
    // cleared, so they leave an empty histogram.
    if (Min == Max || !Counts || NumBins < 1 || !ArrClipRect(Handle, X, Y, W, H))
        return;
    if (Step < 1)
        Step = 1;
    W /= Step;
    H /= Step;
    std::fill(Counts, Counts + NumBins, 0);
    // Finite limits can still give an unusable width: their difference may overflow to infinity
    // or, divided by many bins, shrink to 0.
    const double D = (Max - Min) / NumBins;
    if (W == 0 || H == 0 || !std::isfinite(D) || D == 0)
        return;
    const TArrSession Session(Handle, ArrSessionRead);
    if (!Session.Opened() || ArrIsEmpty(Handle))
        return;

    void (*Run)(THistogInfoThread &) = nullptr;
    THistBuffers &Buf = g_HistBuffers;
    std::vector<int32_t> &Lut = Buf.Lut;
    int32_t LutOffset = 0;
    int32_t ReaderType = 0;
    const int32_t Type = ArrGetItemType(Handle);
    const int32_t Size = ArrGetItemSize(Handle);
    ItemDispatch<TStatItems>(Type, [&]<class T>(std::type_identity<T>) {
        if (Size != int32_t(sizeof(T)))
            return;
        if constexpr (ExactItem<T>) {
            // Every value's bin from a table; 16-bit words over exactly one
            // bin each are their own bins.
            constexpr int32_t First = std::numeric_limits<T>::min();
            // Here the bin width is 1 and starts at 0, so a word is its own bin and the table
            // lookup can be left out.
            if (std::is_same_v<T, uint16_t> && Min == 0 && Max == 65536 && NumBins == 65536) {
                Run = &HistTableRun<uint16_t, true>;
                return;
            }
            HistLut(Lut, First, int32_t(1) << (8 * sizeof(T)), Min, Max, NumBins);
            LutOffset = -First;
            Run = &HistTableRun<T, false>;
        } else {
            Run = &HistFormulaRun<T>;
        }
    });
    // The item type has no direct kernel, or its size does not match, so the values are read as
    // doubles.
    if (!Run) {
        Run = &HistReaderRun;
        ReaderType = itFloat64;
    }

    // Chosen through StatNumBands rather than the plain worker count, so that the bands' 32-bit
    // counts cannot wrap before they are merged.
    const int32_t N = StatNumBands(W, H);
    std::vector<THistogInfoThread> Bands(static_cast<size_t>(N));
    std::vector<THistBandWork> Work(static_cast<size_t>(N));
    // The buffers are grown to the largest band count so far and not shrunk here.
    if (Buf.Hist.size() < size_t(N)) {
        Buf.Hist.resize(size_t(N));
        Buf.Part.resize(size_t(N));
    }
    for (int32_t k = 0; k < N; ++k) {
        THistogInfoThread &B = Bands[size_t(k)];
        const TBand Rows = ThreadBand(H, N, k);
        B.nX = X;
        B.nY = Y + Rows.First * Step;
        B.W = W;
        B.H = Rows.Count;
        B.nSize = NumBins;
        B.nStep = Step;
        B.min = Min;
        B.max = Max;
        // Borrows the kept buffer without copying it. The resize may leave old counts in place,
        // since RunHistBand clears them; the extra element is the bin for values outside the
        // range.
        B.Histog.swap(Buf.Hist[size_t(k)]);
        B.Histog.resize(size_t(NumBins) + 1);
        B.Work = &Work[size_t(k)];
        Work[size_t(k)].Handle = Handle;
        Work[size_t(k)].Run = Run;
        Work[size_t(k)].Lut = Lut.data();
        Work[size_t(k)].LutOffset = LutOffset;
        Work[size_t(k)].Part = &Buf.Part[size_t(k)];
        if (ReaderType)
            ArrHdrOpenRead(Handle, ReaderType, B.Pxl, B.nY, 0);
    }
    ThreadRunBands<THistogInfoThread>(Bands, &HistBandWorker, &RunHistBand);
    // The buffers go back before the merge, because MergeBandCounts reads them from the thread's
    // own set.
    for (int32_t k = 0; k < N; ++k)
        Bands[size_t(k)].Histog.swap(Buf.Hist[size_t(k)]);
    MergeBandCounts(Counts, NumBins, N);
    const bool Keep = size_t(NumBins) < HistKeepBins;
    for (int32_t k = 0; k < N; ++k) {
        if (!Keep) {
            // Swapping with an empty temporary frees the memory, which clearing the vector would
            // not do.
            std::vector<int32_t>().swap(Buf.Hist[size_t(k)]);
            Buf.Part[size_t(k)] = TBinParts{};
        }
    }
}

bool StatArrValueCounts(int32_t Handle, TStatPrmImg &Stat, std::vector<int32_t> &Counts,
                        int32_t &First)
{
    // Negative arguments make ArrClipRect choose the whole array.
    int32_t X = -1, Y = -1, W = -1, H = -1;
    if (!ArrClipRect(Handle, X, Y, W, H))
        return false;
    const TArrSession Session(Handle, ArrSessionRead);
    if (!Session.Opened() || ArrIsEmpty(Handle))
        return false;
    const int32_t Type = ArrGetItemType(Handle);
    const int32_t Size = ArrGetItemSize(Handle);
    TKernels Kern;
    int32_t Lowest = 0, Values = 0;
    ItemDispatch<TStatItems>(Type, [&]<class T>(std::type_identity<T>) {
        if constexpr (ExactItem<T>) {
            if (Size != int32_t(sizeof(T)))
                return;
            Kern = Exact<T>();
            // The usual exact kernel is replaced by the one that also counts, so the pixels are
            // read once for both results.
            Kern.Pass1 = &ExactPass1<T, true>;
            Lowest = std::numeric_limits<T>::min();
            Values = int32_t(1) << (8 * sizeof(T));
        }
    });
    // Only items of 16 bits or less set a kernel; for others the call returns false and leaves the
    // caller's data alone.
    if (!Kern.Pass1)
        return false;
    TStatRun Run(Handle, Kern, X, Y, W, H, 1, false);
    std::vector<TStatBandWork> &Work = Run.Work();
    const int32_t N = int32_t(Work.size());
    THistBuffers &Buf = g_HistBuffers;
    if (Buf.Hist.size() < size_t(N)) {
        Buf.Hist.resize(size_t(N));
        Buf.Part.resize(size_t(N));
    }
    for (int32_t k = 0; k < N; ++k) {
        Buf.Hist[size_t(k)].resize(size_t(Values)); // each band clears its own
        // The counting kernel writes through these pointers, so they must be set before Pass1 and
        // the vectors must keep their size until the merge.
        Work[size_t(k)].Counts = Buf.Hist[size_t(k)].data();
        Work[size_t(k)].Part = &Buf.Part[size_t(k)];
    }
    Run.Pass1();
    StatPrmImgClear(Stat);
    Run.FinishPass1(Stat, 0, uint64_t(W) * uint64_t(H));
    Counts.resize(size_t(Values));
    MergeBandCounts(Counts.data(), Values, N);
    // Counts[i] belongs to the value First + i: for signed 16-bit items First is -32768 and the
    // value 0 is counted at index 32768.
    First = Lowest;
    return true;
}

namespace {

inline int32_t Hist256Bin(double V, double Min, double S)
{
    // Values outside the range are not dropped but fall into the first or last bin, and the others
    // are rounded to the nearest bin. With Min = 0 and Max = 1020, S is 0.25 and the value 7 gives
    // 1.75, hence bin 2. NaN passes both range tests and returns -1.
    const double T = S * (V - Min);
    if (T < 0)
        return 0;
    if (T > 255)
        return 255;
    if (std::isnan(T))
        return -1;
    return int32_t(std::nearbyint(T));
}

template <class T> void Hist256Kernel(int32_t Handle, int32_t X, int32_t Y, int32_t W, int32_t H,
                                      const int32_t *Lut, double Min, double S, int32_t *Counts)
{
    for (int32_t i = 0; i < H; ++i) {
        const auto *L = static_cast<const uint8_t *>(ArrGetLine(Handle, Y + i));
        if (!L)
            RaiseNoLine();
        const T *P = reinterpret_cast<const T *>(L) + X;
        for (int32_t j = 0; j < W; ++j) {
            int32_t Bin;
            // Table entry 0 is the type's lowest value, so signed samples are shifted by 32768,
            // while unsigned ones index directly.
            if constexpr (std::is_same_v<T, uint8_t> || std::is_same_v<T, uint16_t>)
                Bin = Lut[P[j]];
            else if constexpr (std::is_same_v<T, int16_t>)
                Bin = Lut[int32_t(P[j]) + 32768];
            else
                Bin = Hist256Bin(Val(P[j]), Min, S);
            // Skips NaN, which is counted in no bin.
            if (Bin >= 0)
                ++Counts[Bin];
        }
    }
}

} // namespace

void ArrHistogram256(int32_t Handle, double Min, double Max, int32_t *Counts, int32_t X, int32_t Y,
                     int32_t W, int32_t H)
{
    int32_t W0 = 0, H0 = 0;
    if (!Counts || !ArrGetSize(Handle, W0, H0))
        return;
    X = std::max(X, 0);
    Y = std::max(Y, 0);
    if (W < 0)
        W = W0;
    if (H < 0)
        H = H0;
    // A rectangle that sticks out of the array is not trimmed here, and the call returns without
    // touching Counts. A negative W or H has already been replaced by the full size.
    if (W > W0 || H > H0 || int64_t(X) + W > W0 || int64_t(Y) + H > H0)
        return;
    std::fill(Counts, Counts + 256, 0);
    const TArrSession Session(Handle, ArrSessionRead);
    if (!Session.Opened() || ArrIsEmpty(Handle) || W == 0 || H == 0)
        return;
    // Without a usable range all pixels go to the middle bin, capped at the largest 32-bit count.
    // The negated test also catches a difference of NaN.
    if (!(std::fabs(Max - Min) > 1e-8)) {
        Counts[127] = int32_t(std::min<int64_t>(int64_t(W) * H, std::numeric_limits<int32_t>::max()));
        return;
    }
    const double S = 255.0 / (Max - Min);
    const int32_t Type = ArrGetItemType(Handle);
    const int32_t Size = ArrGetItemSize(Handle);
    std::vector<int32_t> Lut;
    // Works out the bin of each possible value once, so the pixel loop for small integers needs no
    // arithmetic on doubles.
    const auto MakeLut = [&](int32_t First, int32_t Count) {
        Lut.resize(size_t(Count));
        for (int32_t v = 0; v < Count; ++v)
            Lut[size_t(v)] = Hist256Bin(double(First + v), Min, S);
    };
    using THist256Items = TItemSet<itByte, itWord, itInt16, itFloat32, itFloat64, itFloat80>;
    bool Done = false;
    ItemDispatch<THist256Items>(Type, [&]<class T>(std::type_identity<T>) {
        if (Size != int32_t(sizeof(T)))
            return;
        if constexpr (ExactItem<T>)
            MakeLut(std::numeric_limits<T>::min(), int32_t(1) << (8 * sizeof(T)));
        Hist256Kernel<T>(Handle, X, Y, W, H, ExactItem<T> ? Lut.data() : nullptr, Min, S, Counts);
        Done = true;
    });
    // Reached with Done false when the type has no kernel or the size differs; the loop below then
    // reads each item as a double, on the calling thread.
    if (Done)
        return;
    THeaderRW Hdr;
    ArrHdrOpenRead(Handle, itFloat64, Hdr, Y, 0);
    for (int32_t i = 0; i < H; ++i) {
        if (!ArrHdrSetReadLine(Hdr, Y + i))
            RaiseNoLine();
        for (int32_t j = 0; j < W; ++j) {
            Hdr.valF64 = 0;
            ArrHdrReadItem(Hdr, X + j);
            const int32_t Bin = Hist256Bin(Hdr.valF64, Min, S);
            if (Bin >= 0)
                ++Counts[Bin];
        }
    }
}

// ---- accumulators -------------------------------------------------------------------------

void StatPrmClear(TStatPrm &Stat)
{
    // The three running sums survive clearing; everything else returns to its default.
    // StatAddValue resets them itself when it meets a record with Num = 0.
    const double AccVari = Stat.accVari, AccXcm = Stat.accXcm, AccYcm = Stat.accYcm;
    Stat = TStatPrm{};
    Stat.accVari = AccVari;
    Stat.accXcm = AccXcm;
    Stat.accYcm = AccYcm;
}

void StatPrmImgClear(TStatPrmImg &Stat)
{
    StatPrmClear(Stat);
    StatPrmClear(Stat.R);
    StatPrmClear(Stat.G);
    StatPrmClear(Stat.B);
    // Callers that know the array is colour must set the flag after this call, as StatArrRect
    // does.
    Stat.ItIsRGB = 0;
}

void StatAccumPixel(int32_t X0, int32_t Y0, int32_t X, int32_t Y, double Value, TStatPrm &Stat)
{
    // First of three steps: this for each pixel, then StatFinishSums once, then StatAddSquaredDev
    // for each pixel again. Xcm and Ycm hold plain weighted sums until the second step. Num is not
    // counted here, so the caller must set it.
    Stat.Sum += Value;
    Stat.Xcm += Value * X;
    Stat.Ycm += Value * Y;
    if (Value < Stat.Min) {
        Stat.Min = Value;
        // Positions are stored in array coordinates, while the weighted sums above use offsets
        // from the corner X0, Y0.
        Stat.Xmin = X0 + X;
        Stat.Ymin = Y0 + Y;
    } else if (Value > Stat.Max) {
        Stat.Max = Value;
        Stat.Xmax = X0 + X;
        Stat.Ymax = Y0 + Y;
    }
}

void StatFinishSums(TStatPrm &Stat)
{
    // Turns the weighted sums into a centre. With a sum of zero they are left as they are, the
    // same rule as in FinishPass1.
    if (Stat.Sum != 0) {
        Stat.Xcm /= Stat.Sum;
        Stat.Ycm /= Stat.Sum;
    }
    Stat.Mean = Stat.Sum / double(Stat.Num);
}

void StatAddSquaredDev(double Value, TStatPrm &Stat)
{
    // Needs the final mean, so StatFinishSums must have run. Vari holds a sum of squares here; it
    // is not yet divided by the number of pixels.
    const double D = Value - Stat.Mean;
    Stat.Vari += D * D;
}

void StatAddValue(int32_t X, int32_t Y, double Value, TStatPrm &Stat)
{
    // The first value starts the record afresh, including the running sums that StatPrmClear
    // keeps. Setting both extremes to it means that a later value can pass one of them at most,
    // which is what the else below relies on.
    if (Stat.Num == 0) {
        Stat.Sum = Stat.Mean = Stat.Vari = Stat.Rms = 0;
        Stat.Xcm = Stat.Ycm = 0;
        Stat.accVari = Stat.accXcm = Stat.accYcm = 0;
        Stat.Min = Stat.Max = Value;
        Stat.Xmin = Stat.Xmax = X;
        Stat.Ymin = Stat.Ymax = Y;
    }
    if (Value < Stat.Min) {
        Stat.Min = Value;
        Stat.Xmin = X;
        Stat.Ymin = Y;
    } else if (Value > Stat.Max) {
        Stat.Max = Value;
        Stat.Xmax = X;
        Stat.Ymax = Y;
    }
    ++Stat.Num;
    Stat.Sum = MathSafeAdd(Stat.Sum, Value);
    Stat.Mean = Stat.Sum / double(Stat.Num);
    Stat.accVari = MathSafeAdd(Stat.accVari, MathSafeMul(Value, Value));
    // The mean of the squares minus the square of the mean, so the variance is up to date after
    // each value. After 1 and 3 it is 10 / 2 - 4 = 1.
    Stat.Vari = Stat.accVari / double(Stat.Num) - MathSafeMul(Stat.Mean, Stat.Mean);
    // Rounding can leave the difference slightly below zero, where a plain square root would give
    // NaN.
    Stat.Rms = MathSignedSqrt(Stat.Vari);
    if (std::fabs(Stat.Sum) > 1.5e-45) {
        Stat.accXcm = MathSafeAdd(Stat.accXcm, Value * X);
        Stat.accYcm = MathSafeAdd(Stat.accYcm, Value * Y);
        Stat.Xcm = Stat.accXcm / Stat.Sum;
        Stat.Ycm = Stat.accYcm / Stat.Sum;
    }
}

void StatAddPixel(int32_t X, int32_t Y, THeaderRW &Reader, TStatPrmImg &Stat, TStatTransform Transform)
{
    // Without a Transform the value passes through unchanged.
    const auto T = [&](double V) { return Transform ? Transform(V) : V; };
    if (Stat.ItIsRGB) {
        // The colour is copied first, so storing the grey value in valF64 cannot disturb the
        // channels read afterwards. On return the reader's valF64 holds the grey value.
        const TRGBF32 C = Reader.valRGBF32;
        Reader.valF64 = CnvRGBF32ToGrey(C);
        StatAddValue(X, Y, Reader.valF64, Stat);
        // The transformed channel is rounded to single precision before it enters the record, the
        // precision in which Parts reads channels as well.
        StatAddValue(X, Y, double(float(T(C.r))), Stat.R);
        StatAddValue(X, Y, double(float(T(C.g))), Stat.G);
        StatAddValue(X, Y, double(float(T(C.b))), Stat.B);
    } else {
        StatAddValue(X, Y, T(Reader.valF64), Stat);
    }
}
