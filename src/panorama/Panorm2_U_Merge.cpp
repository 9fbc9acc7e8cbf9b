// Overlap contrasts of the tiles, the merge chain over them and the search
// of one link's shift on one zoom level.
#include "panorama/Panorm2_U.h"

#include "core/Array_L.h"
#include "core/Errors_L.h"
#include "core/ItemTraits_L.h"
#include "panorama/Panorm_H.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// The items the merge search measures.
using TMergeItems = TItemSet<itByte, itWord, itInt16, itWord32, itInt32, itInt64, itFloat32, itFloat64>;

int32_t GridRows()
{
    return int32_t(PnrmItems.size());
}

// Takes the shortest row, so an X below this count is a valid index in each row even when the rows
// differ in length; an empty grid gives 0.
int32_t GridCols()
{
    if (PnrmItems.empty())
        return 0;
    size_t N = PnrmItems[0].size();
    for (const auto &Row : PnrmItems)
        N = std::min(N, Row.size());
    return int32_t(N);
}

// A side with no stored value gives PnrmNoEdge. The searches start their best value there and
// compare with a strict >, so such a side cannot win.
double SumOf(const TPnrmItem &I, int32_t K)
{
    return size_t(K) < I.ContrastSum.size() ? I.ContrastSum[size_t(K)] : PnrmNoEdge;
}

double InfoOf(const TPnrmItem &I, int32_t K)
{
    return size_t(K) < I.ContrastInfo.size() ? I.ContrastInfo[size_t(K)] : 0.0;
}

bool InGrid(int32_t X, int32_t Y)
{
    return X >= 0 && Y >= 0 && X < GridCols() && Y < GridRows();
}

// Row Y of the array as doubles (under a read session): a Double array's
// own line, other items converted into Buf; nullptr when unreadable.
const double *ReadRow(int32_t Handle, int32_t Type, int32_t Y, std::vector<double> &Buf)
{
    const void *Line = ArrGetLine(Handle, Y);
    if (Line && Type == itFloat64)
        return static_cast<const double *>(Line);
    // The conversion length is Buf.size(), so the caller sizes Buf to the columns it wants before
    // the call. Buf stays untouched when the array's own line is returned.
    return Line && ArrConvertRun(Buf.data(), 0, itFloat64, Line, 0, Type, uint32_t(Buf.size())) ? Buf.data() : nullptr;
}

// Sums of a candidate's pixel pairs: integer items below 32 bits add up
// exactly in 64 bits, the others in double; always row by row, left to right.
template <class T> using TPairAcc = std::conditional_t<std::is_integral_v<T> && sizeof(T) <= 2, int64_t, double>;

struct TOverlap {
    int32_t X0 = 0, X1 = 0, Y0 = 0, Y1 = 0; // in A's pixels, right and bottom exclusive
    // An inverted or empty rectangle counts as 0, which callers use to skip candidates that do not
    // meet. The first factor is widened so that the product is formed in 64 bits.
    int64_t Count() const { return X1 > X0 && Y1 > Y0 ? int64_t(X1 - X0) * (Y1 - Y0) : 0; }
};

// Whether the values of Rows Y0 .. Y1 - 1 in columns X0 .. X1 - 1 are all
// whole numbers of at most 2^52; their range into Lo, Hi.
template <class T>
bool WholeValues(const std::vector<const T *> &Rows, int32_t X0, int32_t X1, int32_t Y0, int32_t Y1, double &Lo,
                 double &Hi)
{
    for (int32_t Y = Y0; Y < Y1; ++Y)
        for (int32_t X = X0; X < X1; ++X) {
            const T *Row = Rows[size_t(Y)];
            const double V = double(Row[X]);
            // The comparison is written negated so that NaN fails it as well as infinities and
            // values that are too large. It must come first: it keeps the cast to int64_t within
            // range.
            if (!(std::abs(V) <= 4503599627370496.0) || double(int64_t(V)) != V)
                return false;
            Lo = std::min(Lo, V);
            Hi = std::max(Hi, V);
        }
    return true;
}

// The extremes of the items of Rows Y0 .. Y1 - 1 in columns X0 .. X1 - 1.
template <class T> void Extremes(const std::vector<const T *> &Rows, int32_t X0, int32_t X1, int32_t Y0, int32_t Y1, T &Lo, T &Hi)
{
    for (int32_t Y = Y0; Y < Y1; ++Y) {
        const T *Row = Rows[size_t(Y)];
        // Lo and Hi must already hold an item of the range, as they are only widened. The inner
        // loop works on locals because the references have the item type and could alias the row.
        T L = Lo, H = Hi;
        for (int32_t X = X0; X < X1; ++X) {
            L = Row[X] < L ? Row[X] : L;
            H = Row[X] > H ? Row[X] : H;
        }
        Lo = L, Hi = H;
    }
}

// Runs of N pairs in Rows rows: row r pairs A[r] + AOff .. with B[r] + BOff ...
template <class T> struct TRowRuns {
    const T *const *A;
    const T *const *B;
    int32_t Rows;
    ptrdiff_t AOff, BOff;
    int32_t N;
};

// The squared differences of 16-bit items that differ by at most 32767: the
// difference wraps to the right signed word, and a pairwise multiply-add of
// two such squares stays below 2^31. A 32-bit lane takes Flush of those
// sums before it is widened.
template <class T> using TWordSquaresFn = uint64_t (*)(const TRowRuns<T> &, int32_t);

// The second argument is there to share the signature with the vector version; 64-bit row sums
// need no flushing. Both versions rely on differences of at most 32767, whose square 1073676289
// still fits a signed 32-bit int.
template <class T> uint64_t WordSquaresBase(const TRowRuns<T> &R, int32_t)
{
    uint64_t S = 0;
    for (int32_t Y = 0; Y < R.Rows; ++Y) {
        const T *A = R.A[Y] + R.AOff, *B = R.B[Y] + R.BOff;
        uint64_t Row = 0;
        for (int32_t X = 0; X < R.N; ++X) {
            const int32_t D = int16_t(uint16_t(A[X] - B[X]));
            Row += uint32_t(D * D);
        }
        S += Row;
    }
    return S;
}

#if defined(__x86_64__)
// Lanes from 16 - K on: the last K items of a vector.
alignas(32) constexpr int16_t WordLastLanes[32] = {0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
                                                   -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
// Loaded at offset Rest, this masks all but the last Rest of four doubles: offset 1 gives 0, 0, 0,
// -1, and the set bits let one item through.
alignas(32) constexpr int64_t DoubleLastLanes[8] = {0, 0, 0, 0, -1, -1, -1, -1};

// Needs a processor with AVX2 and a Flush of at least 1: Left counts down from it, and from 0 it
// would pass below zero and stop triggering the widening.
template <class T> __attribute__((target("avx2"))) uint64_t WordSquaresAVX2(const TRowRuns<T> &R, int32_t Flush)
{
    const __m256i Low32 = _mm256_set1_epi64x(0xFFFFFFFF);
    const int32_t N = R.N, NV = N / 16 * 16, Rest = N - NV;
    // A row of 16 or more ends with one vector over its last 16 items, the
    // ones counted already masked off.
    const bool Masked = NV > 0 && Rest > 0;
    // With N = 35, NV is 32 and Rest is 3. The closing vector starts at item 19, and the mask
    // zeroes its first 13 lanes (items 19 to 31, already added) and keeps items 32 to 34.
    const __m256i Last = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(WordLastLanes + Rest));
    __m256i Wide = _mm256_setzero_si256(), Acc = _mm256_setzero_si256();
    int32_t Left = Flush;
    const auto Add = [&](__m256i D) __attribute__((target("avx2"))) {
        if (Left == 0) {
            // The lanes are widened as unsigned numbers: the mask takes the even ones and the
            // shift the odd ones. They may therefore fill up to 2^32 - 1, past the signed range.
            Wide = _mm256_add_epi64(Wide, _mm256_add_epi64(_mm256_and_si256(Acc, Low32), _mm256_srli_epi64(Acc, 32)));
            Acc = _mm256_setzero_si256();
            Left = Flush;
        }
        Acc = _mm256_add_epi32(Acc, _mm256_madd_epi16(D, D));
        --Left;
    };
    uint64_t S = 0;
    for (int32_t Y = 0; Y < R.Rows; ++Y) {
        const T *A = R.A[Y] + R.AOff, *B = R.B[Y] + R.BOff;
        const auto Diff = [&](int32_t X) __attribute__((target("avx2"))) {
            return _mm256_sub_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(A + X)),
                                    _mm256_loadu_si256(reinterpret_cast<const __m256i *>(B + X)));
        };
        for (int32_t X = 0; X < NV; X += 16)
            Add(Diff(X));
        if (Masked) {
            // Starting at N - 16 stays inside the run because Masked implies at least 16 items, so
            // nothing is read beyond the end of the row.
            Add(_mm256_and_si256(Diff(N - 16), Last));
        } else {
            // Handles whole rows of fewer than 16 items, where no full vector could be read; when
            // N is a multiple of 16 the loop has nothing to do.
            for (int32_t X = NV; X < N; ++X) {
                const int32_t D = int16_t(uint16_t(A[X] - B[X]));
                S += uint32_t(D * D);
            }
        }
    }
    // Acc still holds the sums added since the last flush, so it has to be widened once more
    // before the lanes are joined.
    Wide = _mm256_add_epi64(Wide, _mm256_add_epi64(_mm256_and_si256(Acc, Low32), _mm256_srli_epi64(Acc, 32)));
    const __m128i H = _mm_add_epi64(_mm256_castsi256_si128(Wide), _mm256_extracti128_si256(Wide, 1));
    return S + uint64_t(_mm_cvtsi128_si64(H)) + uint64_t(_mm_extract_epi64(H, 1));
}
#endif

template <class T> TWordSquaresFn<T> WordSquaresFor()
{
#if defined(__x86_64__)
    if (ArrWideVectors())
        return &WordSquaresAVX2<T>;
#endif
    return &WordSquaresBase<T>;
}

// The squared differences of pairs whose every partial sum is a whole
// number below 2^53, so that lanes may add them in any order.
template <class T> using TExactSquaresFn = double (*)(const TRowRuns<T> &);

// Four running sums per row let the compiler use vectors. This equals a left-to-right sum only
// because no partial sum is rounded. Leftover items join lane 0: with N = 6, items 4 and 5 follow
// item 0 there.
template <class T> double ExactSquaresBase(const TRowRuns<T> &R)
{
    double S = 0;
    for (int32_t Y = 0; Y < R.Rows; ++Y) {
        const T *A = R.A[Y] + R.AOff, *B = R.B[Y] + R.BOff;
        double L[4] = {0, 0, 0, 0};
        int32_t X = 0;
        for (; X + 4 <= R.N; X += 4)
            for (int32_t I = 0; I < 4; ++I) {
                const double E = double(A[X + I]) - double(B[X + I]);
                L[I] += E * E;
            }
        for (; X < R.N; ++X) {
            const double E = double(A[X]) - double(B[X]);
            L[0] += E * E;
        }
        S += (L[0] + L[1]) + (L[2] + L[3]);
    }
    return S;
}

#if defined(__x86_64__)
// Must give the same double as ExactSquaresBase, which holds under the same whole-number
// condition. With N = 15 a row takes items 0 to 7 as a pair of vectors, 8 to 11 as one, then the
// vector at 11 with its first lane masked, leaving 12 to 14.
__attribute__((target("avx2"))) double ExactSquaresAVX2(const TRowRuns<double> &R)
{
    const int32_t N = R.N, N8 = N / 8 * 8, N4 = N / 4 * 4, Rest = N - N4;
    const bool Masked = N4 > 0 && Rest > 0;
    const __m256d Last = _mm256_castsi256_pd(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(DoubleLastLanes + Rest)));
    __m256d S0 = _mm256_setzero_pd(), S1 = _mm256_setzero_pd();
    double S = 0;
    for (int32_t Y = 0; Y < R.Rows; ++Y) {
        const double *A = R.A[Y] + R.AOff, *B = R.B[Y] + R.BOff;
        const auto Diff = [&](int32_t X) __attribute__((target("avx2"))) {
            return _mm256_sub_pd(_mm256_loadu_pd(A + X), _mm256_loadu_pd(B + X));
        };
        int32_t X = 0;
        for (; X < N8; X += 8) {
            const __m256d E0 = Diff(X), E1 = Diff(X + 4);
            S0 = _mm256_add_pd(S0, _mm256_mul_pd(E0, E0));
            S1 = _mm256_add_pd(S1, _mm256_mul_pd(E1, E1));
        }
        if (X < N4) {
            const __m256d E = Diff(X);
            S0 = _mm256_add_pd(S0, _mm256_mul_pd(E, E));
        }
        if (Masked) {
            const __m256d E = _mm256_and_pd(Diff(N - 4), Last);
            S1 = _mm256_add_pd(S1, _mm256_mul_pd(E, E));
        } else {
            for (X = N4; X < N; ++X) {
                const double E = A[X] - B[X];
                S += E * E;
            }
        }
    }
    alignas(32) double L[4];
    _mm256_store_pd(L, _mm256_add_pd(S0, S1));
    return S + ((L[0] + L[1]) + (L[2] + L[3]));
}
#endif

// The vector version exists for double items; float items use the portable loop on every machine.
template <class T> TExactSquaresFn<T> ExactSquaresFor()
{
#if defined(__x86_64__)
    if constexpr (std::is_same_v<T, double>)
        if (ArrWideVectors())
            return &ExactSquaresAVX2;
#endif
    return &ExactSquaresBase<T>;
}

// Compares two arrays at trial positions of B over A. A and B hold borrowed row pointers, valid
// while the sessions on both arrays are open. Exact and Flush are set once for a whole range of
// origins and permit the faster sums in Squares, so no candidate outside that range may be scored
// with them.
template <class T> struct TPairKernel {
    std::vector<const T *> A, B;
    int32_t WA = 0, HA = 0, WB = 0, HB = 0;

    // B's origin at (KX, KY) in A's pixels.
    TOverlap Overlap(int32_t KX, int32_t KY) const
    {
        // With both widths 100, KX = 80 gives columns 80 to 99 of A, and KX = -10 gives 0 to 89.
        // Origins that do not meet produce an inverted rectangle, which Count turns into 0.
        return {std::max(0, KX), std::min(WA, KX + WB), std::max(0, KY), std::min(HA, KY + HB)};
    }
    void Sums(const TOverlap &O, int32_t KX, int32_t KY, double &SA, double &SB) const
    {
        TPairAcc<T> A0 = 0, B0 = 0;
        for (int32_t Y = O.Y0; Y < O.Y1; ++Y) {
            const T *PA = A[size_t(Y)], *PB = B[size_t(Y - KY)] - KX;
            for (int32_t X = O.X0; X < O.X1; ++X) {
                A0 += TPairAcc<T>(PA[X]);
                B0 += TPairAcc<T>(PB[X]);
            }
        }
        SA = double(A0);
        SB = double(B0);
    }
    // Every sum of squared differences of the candidates is a whole number
    // below 2^53: any order of adding gives the same double.
    bool Exact = false;

    // Whether that holds for B's origins KX0 .. KX1, KY0 .. KY1: the values
    // the candidates read are whole and close enough.
    bool ExactOver(int32_t KX0, int32_t KX1, int32_t KY0, int32_t KY1) const
    {
        // U contains the overlap of every candidate, so one check over it covers them all. The
        // price is caution: a single fractional or distant value anywhere in reach sends all
        // candidates to the slower ordered sum.
        TOverlap U, UB;
        if (!Reach(KX0, KX1, KY0, KY1, U, UB))
            return false;
        double LoA = HUGE_VAL, HiA = -HUGE_VAL, LoB = HUGE_VAL, HiB = -HUGE_VAL;
        if (!WholeValues(A, U.X0, U.X1, U.Y0, U.Y1, LoA, HiA) || !WholeValues(B, UB.X0, UB.X1, UB.Y0, UB.Y1, LoB, HiB))
            return false;
        // The largest difference possible in either direction, taken from the ranges alone. Its
        // square times the pixel count of U bounds each candidate's sum, partial sums included.
        const double E = std::max({HiA - LoB, HiB - LoA, 0.0});
        return E * E * double(U.Count()) <= 4503599627370496.0;
    }

    // The pixels of A (U) and of B (UB) that B's origins KX0 .. KX1,
    // KY0 .. KY1 pair at all; false when none.
    bool Reach(int32_t KX0, int32_t KX1, int32_t KY0, int32_t KY1, TOverlap &U, TOverlap &UB) const
    {
        // The search leaves its range inverted when it has no origins to try, and that ends here.
        if (KX0 > KX1 || KY0 > KY1)
            return false;
        U = {std::max(0, KX0), std::min(WA, KX1 + WB), std::max(0, KY0), std::min(HA, KY1 + HB)};
        if (U.Count() == 0)
            return false;
        // A column X of A meets column X - KX of B, so B's lowest column comes from the largest KX
        // and its highest from the smallest. With widths of 100 and KX from 80 to 98, U spans
        // columns 80 to 99 and UB 0 to 19.
        UB = {std::max(0, U.X0 - KX1), std::min(WB, U.X1 - KX0), std::max(0, U.Y0 - KY1), std::min(HB, U.Y1 - KY0)};
        return true;
    }

    // For 16-bit items: how many pairwise sums a 32-bit lane may take when
    // no pair of those origins differs by more than 32767; 0 otherwise.
    int32_t Flush = 0;
    // The row kernels for the machine's vector width.
    const TWordSquaresFn<T> WordRows = WordSquaresFor<T>();
    const TExactSquaresFn<T> ExactRows = ExactSquaresFor<T>();

    // The runs of a candidate's overlap.
    TRowRuns<T> RunsOf(const TOverlap &O, int32_t KX, int32_t KY) const
    {
        // Both row lists are advanced to the first shared row, and the offsets to the first shared
        // column. For KX = 80 and KY = -5, A starts at row 0, column 80 and B at row 5, column 0.
        return {A.data() + O.Y0, B.data() + (O.Y0 - KY), O.Y1 - O.Y0, O.X0, ptrdiff_t(O.X0) - KX, O.X1 - O.X0};
    }

    // Sets Flush for Squares when the reachable values lie close enough together. Otherwise it
    // stays 0, and Squares uses its loop on absolute differences, which copes with the full 16-bit
    // range.
    void NarrowOver(int32_t KX0, int32_t KX1, int32_t KY0, int32_t KY1)
    {
        TOverlap U, UB;
        if (!Reach(KX0, KX1, KY0, KY1, U, UB) || UB.Count() == 0)
            return;
        // Seeds the extremes with real items, as Extremes only widens what it is given; the check
        // above ensures that these items exist.
        T LoA = A[size_t(U.Y0)][U.X0], HiA = LoA, LoB = B[size_t(UB.Y0)][UB.X0], HiB = LoB;
        Extremes(A, U.X0, U.X1, U.Y0, U.Y1, LoA, HiA);
        Extremes(B, UB.X0, UB.X1, UB.Y0, UB.Y1, LoB, HiB);
        const int64_t E = std::max({int64_t(HiA) - LoB, int64_t(HiB) - LoA, int64_t(0)});
        // One multiply-add adds at most 2 * E * E to a lane. E = 32767 allows 2 of them before 32
        // unsigned bits could overflow, E = 1000 allows 2147. The inner maximum avoids dividing by
        // zero when all values are equal, and the cap keeps the count within int32_t.
        if (E <= 32767)
            Flush = int32_t(std::min<int64_t>(int64_t(UINT32_MAX) / std::max<int64_t>(2 * E * E, 1), 1 << 20));
    }

    // Picks the cheapest sum that gives the same result: word vectors, the integer loop for 8- and
    // 16-bit items, the exact double kernel, then the plain loop. The first three ignore MA and
    // MB, hence the tests for zero means. The caller divides the sum by the pixel count.
    double Squares(const TOverlap &O, int32_t KX, int32_t KY, double MA, double MB) const
    {
        if constexpr (std::is_same_v<TPairAcc<T>, int64_t>) {
            if constexpr (sizeof(T) == 2) {
                if (Flush > 0 && MA == 0 && MB == 0)
                    return double(WordRows(RunsOf(O, KX, KY), Flush));
            }
            if (MA == 0 && MB == 0) {
                // |a - b| fits 16 bits and its square 32: the loop vectorises.
                uint64_t S = 0;
                for (int32_t Y = O.Y0; Y < O.Y1; ++Y) {
                    const T *PA = A[size_t(Y)], *PB = B[size_t(Y - KY)] - KX;
                    uint64_t R = 0;
                    for (int32_t X = O.X0; X < O.X1; ++X) {
                        // Even the int16 extremes fit: 32767 - (-32768) is 65535, and its square
                        // 4294836225 is below 2^32. Comparing first keeps the difference positive,
                        // so the unsigned cast loses nothing.
                        const auto D = uint16_t(PA[X] > PB[X] ? PA[X] - PB[X] : PB[X] - PA[X]);
                        R += uint32_t(D) * uint32_t(D);
                    }
                    S += R;
                }
                return double(S);
            }
        }
        if constexpr (std::is_floating_point_v<T>) {
            if (Exact && MA == 0 && MB == 0)
                return ExactRows(RunsOf(O, KX, KY));
        }
        // These sums may round, so the order of adding affects the last bits of the score;
        // reordering this loop could change which of two nearly equal candidates wins.
        double S = 0;
        for (int32_t Y = O.Y0; Y < O.Y1; ++Y) {
            const T *PA = A[size_t(Y)], *PB = B[size_t(Y - KY)] - KX;
            for (int32_t X = O.X0; X < O.X1; ++X) {
                const double E = (double(PA[X]) - MA) - (double(PB[X]) - MB);
                S += E * E;
            }
        }
        return S;
    }
};

// Stops at the first line that cannot be had and leaves the later pointers null, so after false
// the rows must not be used.
template <class T> bool LoadRows(std::vector<const T *> &Rows, int32_t Handle, int32_t H)
{
    Rows.resize(size_t(H));
    for (int32_t Y = 0; Y < H; ++Y)
        if (!(Rows[size_t(Y)] = static_cast<const T *>(ArrGetLine(Handle, Y))))
            return false;
    return true;
}

} // namespace

// Sums the contrast of the stripes along the sides that have neighbours and writes it to
// ContrastInfo. ContrastSum is just reset to PnrmNoEdge here, so PanormFindStartTile and
// PanormBuildChain need it filled in afterwards.
void PanormCalcContrast(PPnrmItem Item)
{
    if (!Item)
        return;
    Item->ContrastInfo.assign(4, 0.0);
    Item->ContrastSum.assign(4, PnrmNoEdge);
    const TPnrmScheme *S = PnrmCurScheme;
    // Without a current scheme the neighbour differences are taken on level 0, and the result is
    // not normalized.
    const int32_t Calc = S ? int32_t(S->PnrmContrastCalcType) : int32_t(ctDiffNeigbours);
    if (Calc != ctDiffNeigbours && Calc != ctDiffAverage)
        throw EPictoraError("Unknown Contrast Calculation Type");
    const int32_t L = S ? S->nLevelForFindContrast : 0;
    if (L < 0 || size_t(L) >= Item->hImg.size() || size_t(L) >= Item->Size.size())
        return;
    const int32_t Handle = Item->hImg[size_t(L)];
    const TArrSession Session(Handle, ArrSessionRead);
    if (!Session.Opened())
        return;
    const int32_t Type = ArrGetItemType(Handle);
    // The smaller of the recorded size and the array's own size keeps the row conversions and
    // pixel loops inside the array.
    const int32_t CX = std::min(Item->Size[size_t(L)].X, ArrGetWidth(Handle));
    const int32_t CY = std::min(Item->Size[size_t(L)].Y, ArrGetHeight(Handle));
    if (CX < 1 || CY < 1)
        return;
    const int64_t Ov = Overlapping;
    // These defaults lie just outside the tile, so a side without a neighbour gathers no pixels
    // and keeps a contrast of 0.
    int32_t Bound[4] = {-1, -1, CX, CY};
    for (const int32_t K : Item->Neighbours) {
        const int32_t Len = K == PnrmSideLeft || K == PnrmSideRight ? CX : CY;
        // A stripe is twice the overlap percentage wide. With CX = 1000 and an overlap of 10, Part
        // is 200: the left bound becomes 200, itself included, and the right stripe begins at 800.
        const double Part = double(int64_t(Len) * 2 * Ov) / 100;
        if (K == PnrmSideLeft || K == PnrmSideTop)
            Bound[K] = int32_t(std::trunc(Part));
        else if (K == PnrmSideRight || K == PnrmSideBottom)
            Bound[K] = int32_t(std::trunc(Len - Part));
    }
    double Count[4] = {0, 0, 0, 0}, Sum[4] = {0, 0, 0, 0}, Lo[4], Hi[4];
    std::fill(Lo, Lo + 4, 1.7e308);
    std::fill(Hi, Hi + 4, -1.7e308);
    std::vector<double> &Info = Item->ContrastInfo;
    // Of a row's pixels from X0 on, every one lies in the row's stripe R when
    // it has one; those up to the left bound in the left stripe, the others
    // from the right bound in the right one. Each stripe's sums take its
    // pixels one at a time, row by row, left to right: fractional values
    // give other bits in another order.
    const int32_t X0 = Calc == ctDiffNeigbours ? 1 : 0;
    const int32_t LeftEnd = int32_t(std::clamp<int64_t>(int64_t(Bound[PnrmSideLeft]) + 1, X0, CX));
    // Where wide stripes cross, the left one keeps the shared columns. At an overlap of 30 and CX
    // = 1000 the left stripe ends after column 600, so the right one begins at 601 although its
    // bound is 400.
    const int32_t RightBegin = std::clamp(Bound[PnrmSideRight], LeftEnd, CX);
    const auto RowStripe = [&](int32_t Y) {
        return Y <= Bound[PnrmSideTop] ? PnrmSideTop : Y >= Bound[PnrmSideBottom] ? PnrmSideBottom : -1;
    };
    // Fn(K, From, To) for the runs of row Y.
    const auto Runs = [&](int32_t Y, const auto &Fn) {
        // A pixel in a corner is passed on twice, once for the row's stripe and once for the
        // column's, so it counts towards both sides.
        const int32_t R = RowStripe(Y);
        if (R >= 0 && X0 < CX)
            Fn(R, X0, CX);
        if (X0 < LeftEnd)
            Fn(PnrmSideLeft, X0, LeftEnd);
        if (RightBegin < CX)
            Fn(PnrmSideRight, RightBegin, CX);
    };
    const bool Columns = X0 < LeftEnd || RightBegin < CX;
    const auto Needed = [&](int32_t Y) { return Columns || RowStripe(Y) >= 0; };
    // Acc takes Add's items one at a time, left to right, and stripe K's
    // range V's: one pass, paced by the chain of adds.
    const auto AddAndNote = [&](double &Acc, int32_t K, const double *Add, const double *V, int32_t From, int32_t To) {
        // Add and V may be different rows: for neighbour differences the sum takes the
        // differences, while the range comes from the pixel values themselves.
        Count[K] += double(To - From);
        double S = Acc, L = Lo[K], H = Hi[K];
        for (int32_t X = From; X < To; ++X) {
            S += Add[X];
            L = std::min(L, V[X]);
            H = std::max(H, V[X]);
        }
        Acc = S, Lo[K] = L, Hi[K] = H;
    };
    std::vector<double> CurBuf(static_cast<size_t>(CX)), PrevBuf(static_cast<size_t>(CX)), D(static_cast<size_t>(CX));
    const double *Cur = nullptr, *Prev = nullptr;
    if (Calc == ctDiffNeigbours) {
        for (int32_t Y = 0; Y < CY; ++Y) {
            // Swapping vectors exchanges their storage, so Cur still points at the last converted
            // row, now owned by PrevBuf. Without the swap the next conversion would overwrite the
            // row that Prev needs.
            std::swap(CurBuf, PrevBuf);
            Prev = Cur;
            if (!(Cur = ReadRow(Handle, Type, Y, CurBuf)))
                return;
            // The skip has to follow the read, because the next row may be needed and takes this
            // one as its Prev.
            if (!Needed(Y))
                continue;
            // The differences where a run of the row needs them.
            double *Dv = D.data();
            // Each difference takes the left, upper and upper-left pixels: 10 beside 7, below 12
            // and diagonal to 9 gives 3 + 2 + 1 = 6. Row 0 has no row above and uses the left
            // pixel alone. From must be at least 1.
            const auto Diffs = [&](int32_t From, int32_t To) {
                if (Y > 0)
                    for (int32_t X = From; X < To; ++X) {
                        const double V = Cur[X];
                        Dv[X] = std::abs(V - Cur[X - 1]) + std::abs(V - Prev[X]) + std::abs(V - Prev[X - 1]);
                    }
                else
                    for (int32_t X = From; X < To; ++X)
                        Dv[X] = std::abs(Cur[X] - Cur[X - 1]);
            };
            if (RowStripe(Y) >= 0) {
                Diffs(1, CX);
            } else {
                Diffs(1, LeftEnd);
                Diffs(RightBegin, CX);
            }
            Runs(Y, [&](int32_t K, int32_t From, int32_t To) { AddAndNote(Info[size_t(K)], K, Dv, Cur, From, To); });
        }
    } else {
        // The first pass gathers sums, counts and ranges, the second adds up the distances from
        // the resulting means. Counts and ranges are left alone in the second pass, or the
        // normalization below would divide by doubled counts.
        for (int32_t Pass = 0; Pass < 2; ++Pass) {
            double Mean[4] = {0, 0, 0, 0};
            if (Pass == 1)
                for (int32_t K = 0; K < 4; ++K)
                    Mean[K] = Count[K] > 0 ? Sum[K] / Count[K] : 0;
            for (int32_t Y = 0; Y < CY; ++Y) {
                if (!(Cur = ReadRow(Handle, Type, Y, CurBuf)))
                    return;
                if (!Needed(Y))
                    continue;
                Runs(Y, [&](int32_t K, int32_t From, int32_t To) {
                    if (Pass == 0) {
                        AddAndNote(Sum[K], K, Cur, Cur, From, To);
                    } else {
                        double S = Info[size_t(K)];
                        const double M = Mean[K];
                        for (int32_t X = From; X < To; ++X)
                            S += std::abs(Cur[X] - M);
                        Info[size_t(K)] = S;
                    }
                });
            }
        }
    }
    if (S && S->bNormalizeContrastCoeffs)
        for (int32_t K = 0; K < 4; ++K) {
            // A side with no pixels keeps its 0 instead of being divided by zero.
            if (Count[K] <= 0)
                continue;
            const double Range = Hi[K] - Lo[K];
            // A nearly flat stripe has no usable range and is divided by its count alone.
            // Otherwise a sum of 600 over 200 pixels with a range of 30 becomes 600 / 30 / 200 =
            // 0.1, comparable between stripes of different size and brightness.
            if (std::abs(Range) > 1e-12)
                Info[size_t(K)] /= Range;
            Info[size_t(K)] /= Count[K];
        }
}

// Looks for the side with the highest ContrastSum that has a tile beyond it; on a tie the first in
// scan order stays. The result is {-1, -1} when no side exceeds PnrmNoEdge, which PanormBuildChain
// rejects.
TPoint PanormFindStartTile()
{
    double Best = PnrmNoEdge;
    TPoint Result{-1, -1};
    for (int32_t Y = 0; Y < GridRows(); ++Y)
        for (int32_t X = 0; X < GridCols(); ++X)
            for (int32_t K = 0; K < 4; ++K) {
                const TPoint D = PanormSideOffset(K);
                if (!InGrid(X + D.X, Y + D.Y))
                    continue;
                const TPnrmItem &Tile = PnrmItems[size_t(Y)][size_t(X)];
                if (SumOf(Tile, K) > Best) {
                    Best = SumOf(Tile, K);
                    const TPnrmItem &N = PnrmItems[size_t(Y + D.Y)][size_t(X + D.X)];
                    // Of the two tiles sharing the edge, the one with more contrast on its own
                    // side of it becomes the start. Equal values choose the neighbour.
                    Result = InfoOf(Tile, K) > InfoOf(N, PanormOppositeSide(K)) ? TPoint{X, Y}
                                                                                 : TPoint{X + D.X, Y + D.Y};
                }
            }
    return Result;
}

// Grows a tree from Start as Prim's algorithm does, adding the strongest edge between a used and
// an unused tile. Each link's master is thus Start or the slave of an earlier link, so the chain
// can be followed in order. SlaveSide and SlavePos are appended to, not cleared, and must be empty
// on entry to match Chain.
bool PanormBuildChain(TPoint Start, std::vector<TContrastChainItem> &Chain)
{
    Chain.clear();
    if (Start.X == -1 || Start.Y == -1 || !InGrid(Start.X, Start.Y))
        return false;
    const int32_t Nx = GridCols(), Ny = GridRows();
    for (auto &Row : PnrmItems)
        for (TPnrmItem &I : Row)
            I.bUsed = 0;
    PnrmItems[size_t(Start.Y)][size_t(Start.X)].bUsed = -1;
    // One pass adds at most one tile, so this many passes suffice: a 3 by 2 grid needs no more
    // than 5 links, and its sixth pass finds nothing.
    for (int32_t Pass = 0; Pass < Nx * Ny; ++Pass) {
        double Best = PnrmNoEdge;
        TPoint Master{-1, -1}, Slave{-1, -1};
        int32_t Side = -1;
        for (int32_t Y = 0; Y < Ny; ++Y)
            for (int32_t X = 0; X < Nx; ++X) {
                const TPnrmItem &Tile = PnrmItems[size_t(Y)][size_t(X)];
                if (!Tile.bUsed)
                    continue;
                for (int32_t L = 0; L < 4; ++L) {
                    const TPoint D = PanormSideOffset(L);
                    if (!InGrid(X + D.X, Y + D.Y) || PnrmItems[size_t(Y + D.Y)][size_t(X + D.X)].bUsed)
                        continue;
                    if (SumOf(Tile, L) > Best) {
                        Best = SumOf(Tile, L);
                        Master = {X, Y};
                        Slave = {X + D.X, Y + D.Y};
                        Side = L;
                    }
                }
            }
        // No unused tile can be reached over a side above PnrmNoEdge. Such tiles stay out of the
        // chain, and the function still returns true.
        if (Side < 0)
            continue;
        PnrmItems[size_t(Slave.Y)][size_t(Slave.X)].bUsed = -1;
        TPnrmItem &M = PnrmItems[size_t(Master.Y)][size_t(Master.X)];
        M.SlaveSide.push_back(Side);
        M.SlavePos.push_back(Slave);
        TContrastChainItem Link;
        Link.MasterPos = Master;
        Link.SlavePos = Slave;
        Link.MergeSide = Side;
        Chain.push_back(Link);
    }
    return true;
}

int32_t PanormCoarseReach(int32_t Len)
{
    // A quarter more than the overlap leaves room for inaccurate placement: a length of 1000 at an
    // overlap of 10 gives 125 pixels.
    return int32_t(std::trunc(Len / 100.0 * Overlapping * 1.25));
}

// Tries every origin in a range and keeps the one with the lowest mean squared difference. The
// first call for a link passes PrevZoom = -1 for the wide search; later calls refine Shift, which
// is in pixels of level PrevZoom on entry and of level Zoom after a match. The early returns
// change none of the outputs.
void PanormFindMerge(int32_t hMaster, int32_t hSlave, int32_t Side, int32_t Zoom, TPoint &Shift, int32_t &PrevZoom,
                     double &Coeff, int32_t &Area, TPoint &RawShift)
{
    if (Side < 0 || Side > 3 || Zoom < 1)
        return;
    const bool Horizontal = Side == PnrmSideLeft || Side == PnrmSideRight;
    const bool SlaveFirst = Side == PnrmSideLeft || Side == PnrmSideTop;
    // A is the left or upper tile whichever of the two is the master, so Shift means the origin of
    // the right or lower tile within the other.
    const int32_t HA = SlaveFirst ? hSlave : hMaster, HB = SlaveFirst ? hMaster : hSlave;
    if (!ArrIsValid(HA) || !ArrIsValid(HB))
        return;
    TArrSessions Sessions;
    if (!Sessions.Open({HA, HB}, -1))
        return;
    const bool Coarse = PrevZoom == -1;
    const int32_t W = ArrGetWidth(HA), H = ArrGetHeight(HA);
    int32_t KX0 = 0, KX1 = -1, KY0 = 0, KY1 = -1;
    if (Coarse) {
        // Across the seam a quarter past the typed overlap, along it as typed.
        const int32_t Ow = int32_t(std::trunc(W / 100.0 * Overlapping));
        const int32_t Oh = int32_t(std::trunc(H / 100.0 * Overlapping));
        if (Horizontal) {
            // For W = 1000 and an overlap of 10 this tries 875 to 998. Ending at W - 2 leaves two
            // columns of A under B, so a single-column match cannot win.
            KX0 = W - PanormCoarseReach(W), KX1 = W - 2, KY0 = -Oh, KY1 = Oh;
        } else {
            KX0 = -Ow, KX1 = Ow, KY0 = H - PanormCoarseReach(H), KY1 = H - 2;
        }
    } else if (PrevZoom > 0) {
        const int32_t R = PrevZoom / Zoom;
        // Scales the earlier shift to this level and searches one coarser pixel to each side.
        // Shift.X = 50 going from zoom 4 to zoom 2 gives a centre of 100 and R = 2, so 98 to 102
        // are tried.
        const int32_t CX = int32_t(int64_t(Shift.X) * PrevZoom / Zoom);
        const int32_t CY = int32_t(int64_t(Shift.Y) * PrevZoom / Zoom);
        KX0 = CX - R, KX1 = CX + R, KY0 = CY - R, KY1 = CY + R;
    }
    const bool ZeroMean = Coarse && PnrmCurScheme && PnrmCurScheme->bPnrmZeroMean;
    const int32_t Type = ArrGetItemType(HA);
    if (ArrGetItemType(HB) == Type)
        ItemDispatch<TMergeItems>(Type, [&](auto Tag) {
            using T = typename decltype(Tag)::type;
            TPairKernel<T> K;
            K.WA = W, K.HA = H, K.WB = ArrGetWidth(HB), K.HB = ArrGetHeight(HB);
            if (!LoadRows(K.A, HA, K.HA) || !LoadRows(K.B, HB, K.HB))
                return;
            // The exact kernels do not subtract means, so the scan of the values would be wasted
            // when ZeroMean is set.
            if constexpr (std::is_floating_point_v<T>)
                if (!ZeroMean)
                    K.Exact = K.ExactOver(KX0, KX1, KY0, KY1);
            if constexpr (std::is_integral_v<T> && sizeof(T) == 2)
                if (!ZeroMean)
                    K.NarrowOver(KX0, KX1, KY0, KY1);
            double MA = 0, MB = 0;
            // One pair of means serves all candidates, pooled over every overlap in the range, so
            // a pixel shared by many candidates weighs more. It removes a brightness offset
            // between the tiles without giving each candidate its own correction.
            if (ZeroMean) {
                double SA = 0, SB = 0, N = 0;
                for (int32_t KY = KY0; KY <= KY1; ++KY)
                    for (int32_t KX = KX0; KX <= KX1; ++KX) {
                        const TOverlap O = K.Overlap(KX, KY);
                        if (O.Count() == 0)
                            continue;
                        double A = 0, B = 0;
                        K.Sums(O, KX, KY, A, B);
                        SA += A, SB += B, N += double(O.Count());
                    }
                if (N > 0)
                    MA = SA / N, MB = SB / N;
            }
            double Best = 1.7e308;
            for (int32_t KY = KY0; KY <= KY1; ++KY)
                for (int32_t KX = KX0; KX <= KX1; ++KX) {
                    const TOverlap O = K.Overlap(KX, KY);
                    const int64_t N = O.Count();
                    if (N == 0)
                        continue;
                    // Dividing by the pixel count keeps small overlaps from winning by size: 900
                    // over 300 pixels scores 3 and beats 400 over 100, which scores 4.
                    const double Score = K.Squares(O, KX, KY, MA, MB) / double(N);
                    // The strict comparison keeps the first of equal candidates, in order of KY
                    // and then KX, and a NaN score is passed over.
                    if (Score < Best) {
                        Best = Score;
                        Shift = {KX, KY};
                        // Coeff, Area and RawShift describe the match of the wide search;
                        // refinement moves Shift alone and leaves them as they were.
                        if (Coarse) {
                            Coeff = Score;
                            Area = int32_t(std::min<int64_t>(N, INT32_MAX));
                            RawShift = {KX, KY};
                        }
                    }
                }
        });
    // Records the level whose pixels Shift is now in, which the next call needs for its scaling.
    PrevZoom = Zoom;
}
