/*
 * Resizes an array by two zoom factors. ImgZoomResample sorts the factors into whole-number
 * enlargement, whole-number reduction and free sizes, then picks a kernel by mode and item type.
 * MakeResult shapes the result, holds the read and write sessions around the kernel and goes
 * through a scratch array when source and destination are the same. The kernels here split the
 * output into bands of rows, each band with its own buffers, and share just the tables computed
 * beforehand. A kernel that cannot get a line throws, and the entry point answers exceptions with
 * false.
 */
#include "imagebuffer/ImgResize_L.h"

#include "core/Array_L.h"
#include "core/ItemTraits_L.h"
#include "core/MatFun_L.h"
#include "core/Type_H.h"
#include "imagebuffer/ImgReduce_L.h"
#include "imagebuffer/Thread_L.h"

#include <algorithm>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace {

// Every kernel works on whole lines of the output, in bands of rows on the
// workers. Each output row depends on the source alone, so the result has the
// same bits on any number of workers.

struct EResizeLine : std::runtime_error {
    EResizeLine() : std::runtime_error("resize: line not readable") {}
};

// Rows of one array converted to values of ValType (C values per pixel); the
// last row read is kept, so that neighbouring output rows share it.
template <class V> class TRows {
public:
    TRows(int32_t Handle, int32_t ValType, int32_t C)
        : FHandle(Handle), FType(ArrGetItemType(Handle)), FVal(ValType), FW(ArrGetWidth(Handle)),
          FBuf(size_t(FW) * size_t(C))
    {
    }
    // The pointer leads into this reader's one buffer and holds its values until a call with a
    // different Y. Enlarging by 4, output rows 0 to 3 all ask for the same source row, which is
    // converted once. FCached starts at -1, which matches no row.
    const V *Row(int32_t Y)
    {
        if (Y != FCached) {
            const void *L = ArrGetLine(FHandle, Y);
            if (!L || !ArrConvertRun(FBuf.data(), 0, FVal, L, 0, FType, uint32_t(FW)))
                throw EResizeLine();
            FCached = Y;
        }
        return FBuf.data();
    }

private:
    int32_t FHandle, FType, FVal, FW;
    std::vector<V> FBuf;
    int32_t FCached = -1;
};

// Values must hold a whole line of Dst, one pixel for each column. Single values take the
// saturating store, so a sum or blend beyond the item type's range is limited; colour lines go
// through the general run conversion.
void PutRow(int32_t Dst, int32_t Y, const float *Values, int32_t ValType)
{
    void *L = ArrGetLine(Dst, Y);
    if (!L)
        throw EResizeLine();
    const int32_t Type = ArrGetItemType(Dst), W = ArrGetWidth(Dst);
    if (ValType == itFloat32 ? !ImgStoreSingles(L, Type, Values, W)
                             : !ArrConvertRun(L, 0, Type, Values, 0, ValType, uint32_t(W)))
        throw EResizeLine();
}

// Fn(FirstRow, RowCount) over the output's rows, in bands on the workers.
template <class F> void OverRows(int32_t Rows, F Fn)
{
    // The worker count is asked for with one band per 16 rows and at least one: 40 rows pass 2,
    // anything below 32 passes 1.
    const int32_t N = ThreadWorkerCount(std::max(Rows / 16, 1));
    ThreadRunBands(N, [&](int32_t k) {
        const TBand B = ThreadBand(Rows, N, k);
        Fn(B.First, B.Count);
    });
}

// Colour channels go through the guarded operations; single values do not.
template <bool Safe> double Add(double A, double B) { return Safe ? MathSafeAdd(A, B) : A + B; }
template <bool Safe> double Mul(double A, double B) { return Safe ? MathSafeMul(A, B) : A * B; }
// Without the guard a division by 0 still gives 0, not an infinity or NaN.
template <bool Safe> double Div(double A, double B) { return Safe ? MathSafeDiv(A, B) : (B == 0 ? 0.0 : A / B); }

// ---- item copies: picking, replication, nearest pixel ----------------------
// No arithmetic: the items are copied as they are, in their own type.

template <class T> void PickKernel(int32_t Dst, int32_t Src, const std::vector<int32_t> &Cols, const std::vector<int32_t> &RowOf)
{
    // The tables' lengths set the size written, so Dst must be at least that large, and their
    // entries must lie inside the source. T has to be the item type of both arrays, which holds
    // because MakeResult gives the result the source's type.
    const int32_t W = int32_t(Cols.size());
    OverRows(int32_t(RowOf.size()), [&](int32_t First, int32_t Count) {
        for (int32_t Y = First; Y < First + Count; ++Y) {
            const T *S = static_cast<const T *>(ArrGetLine(Src, RowOf[size_t(Y)]));
            T *D = static_cast<T *>(ArrGetLine(Dst, Y));
            if (!S || !D)
                throw EResizeLine();
            for (int32_t X = 0; X < W; ++X)
                D[X] = S[Cols[size_t(X)]];
        }
    });
}

template <class T> void DupKernel(int32_t Dst, int32_t Src, int32_t Kx, int32_t Ky)
{
    const int32_t SW = ArrGetWidth(Src);
    const size_t RowBytes = size_t(ArrGetWidth(Dst)) * sizeof(T);
    OverRows(ArrGetHeight(Dst), [&](int32_t First, int32_t Count) {
        // Prev starts empty in each band. With Ky 3, a band that begins at row 4 therefore expands
        // source row 1 itself, instead of relying on row 3, which another worker may not have
        // written yet.
        const T *Prev = nullptr;
        for (int32_t Y = First; Y < First + Count; ++Y) {
            T *D = static_cast<T *>(ArrGetLine(Dst, Y));
            if (!D)
                throw EResizeLine();
            // Y % Ky != 0 means row Y - 1 came from the same source row, so within the band the
            // last expanded row can be copied. With Ky 3, rows 7 and 8 repeat row 6.
            if (Prev && Y % Ky != 0) {
                std::memcpy(D, Prev, RowBytes); // a repeated row
                continue;
            }
            const T *S = static_cast<const T *>(ArrGetLine(Src, Y / Ky));
            if (!S)
                throw EResizeLine();
            if (Kx == 2) {
                for (int32_t X = 0; X < SW; ++X)
                    D[2 * X] = D[2 * X + 1] = S[X];
            } else {
                T *P = D;
                for (int32_t X = 0; X < SW; ++X) {
                    const T V = S[X];
                    for (int32_t K = 0; K < Kx; ++K)
                        *P++ = V;
                }
            }
            Prev = D;
        }
    });
}

// Copies by column and row tables, each item in its own type.
bool CopyByTables(int32_t Dst, int32_t Src, const std::vector<int32_t> &Cols, const std::vector<int32_t> &RowOf)
{
    return ItemDispatch<TItemSet<itByte, itWord, itInt16, itWord32, itInt32, itInt64, itFloat32, itFloat64,
                                 itRGB24, itRGB48, itRGBF32, itRGBF64>>(
        ArrGetItemType(Src), [&](auto Tag) { PickKernel<typename decltype(Tag)::type>(Dst, Src, Cols, RowOf); });
}

// ---- arithmetic kernels -------------------------------------------------------

// The colour worker of the whole-number reduction by summing: every block of
// Kx x Ky pixels, and every partial block at the right and bottom edges,
// becomes the mean of the pixels it holds, channel by channel through the
// guarded operations. Grey arrays go to the block reducer.
void BinMeanColour(int32_t Dst, int32_t Src, int32_t Kx, int32_t Ky)
{
    constexpr int32_t C = 3;
    const int32_t SW = ArrGetWidth(Src), SH = ArrGetHeight(Src), DW = ArrGetWidth(Dst);
    OverRows(ArrGetHeight(Dst), [&](int32_t First, int32_t Count) {
        TRows<float> Rows(Src, itRGBF32, C);
        // One running sum for each output channel lets the source rows be walked once, from top to
        // bottom, with a single row converted at a time.
        std::vector<double> Sum(size_t(DW) * C);
        std::vector<float> Out(size_t(DW) * C);
        for (int32_t Oy = First; Oy < First + Count; ++Oy) {
            std::fill(Sum.begin(), Sum.end(), 0.0);
            const int32_t Y0 = Oy * Ky, Y1 = std::min(Y0 + Ky, SH);
            for (int32_t Y = Y0; Y < Y1; ++Y) {
                const float *R = Rows.Row(Y);
                for (int32_t Ox = 0; Ox < DW; ++Ox) {
                    const int32_t X1 = std::min(Ox * Kx + Kx, SW);
                    for (int32_t K = 0; K < C; ++K) {
                        double A = Sum[size_t(Ox) * C + K];
                        for (int32_t X = Ox * Kx; X < X1; ++X)
                            A = Add<true>(A, double(R[size_t(X) * C + K]));
                        Sum[size_t(Ox) * C + K] = A;
                    }
                }
            }
            for (int32_t Ox = 0; Ox < DW; ++Ox) {
                const int32_t X0 = Ox * Kx, X1 = std::min(X0 + Kx, SW);
                // The divisor counts the pixels really in the block. 10 columns at Kx 4 leave 2
                // for the third block; with 4 rows it divides by 8, not 16, so edge pixels do not
                // darken.
                const double N = double(X1 - X0) * double(Y1 - Y0);
                for (int32_t K = 0; K < C; ++K)
                    Out[size_t(Ox) * C + K] = float(Div<true>(Sum[size_t(Ox) * C + K], N));
            }
            PutRow(Dst, Oy, Out.data(), itRGBF32);
        }
    });
}

#if defined(__x86_64__)
// Four cells of a row at a time: the same double products and sums, in the
// same order, as the scalar loop, so the same bits. The number of cells done.
__attribute__((target("avx2"))) int32_t InterpolateCellsAVX2(const float *A, const float *B, int32_t Cells, int32_t Kx,
                                                             const std::array<double, 4> *W, float *O)
{
    int32_t I = 0;
    for (; I + 4 <= Cells; I += 4) {
        // The second load reads up to A[I + 4]. The loop condition keeps that at or below
        // A[Cells], so both rows must hold Cells + 1 values, as a row of SW pixels does for SW - 1
        // cells.
        const __m256d A0 = _mm256_cvtps_pd(_mm_loadu_ps(A + I)), A1 = _mm256_cvtps_pd(_mm_loadu_ps(A + I + 1));
        const __m256d B0 = _mm256_cvtps_pd(_mm_loadu_ps(B + I)), B1 = _mm256_cvtps_pd(_mm_loadu_ps(B + I + 1));
        __m128 Pair[2];
        for (int32_t P = 0; P < Kx; ++P) {
            const std::array<double, 4> &Wp = W[P];
            // The four terms are added one after another, left to right, as in the scalar
            // expression. Grouping them in pairs could round differently and change bits.
            __m256d V = _mm256_add_pd(_mm256_mul_pd(A0, _mm256_set1_pd(Wp[0])), _mm256_mul_pd(A1, _mm256_set1_pd(Wp[1])));
            V = _mm256_add_pd(V, _mm256_mul_pd(B0, _mm256_set1_pd(Wp[2])));
            V = _mm256_add_pd(V, _mm256_mul_pd(B1, _mm256_set1_pd(Wp[3])));
            const __m128 F = _mm256_cvtpd_ps(V);
            if (Kx == 2) {
                Pair[P] = F;
                continue;
            }
            alignas(16) float T[4];
            _mm_store_ps(T, F);
            // Lane J belongs to cell I + J, whose output columns start at (I + J) * Kx. With Kx 3,
            // I 0 and P 1 the four lanes go to columns 1, 4, 7 and 10.
            for (int32_t J = 0; J < 4; ++J)
                O[size_t(I + J) * size_t(Kx) + size_t(P)] = T[J];
        }
        if (Kx == 2) {
            // Pair[0] holds the left columns a0..a3 and Pair[1] the middle ones b0..b3. Unpacking
            // interleaves them to a0 b0 a1 b1 and a2 b2 a3 b3, the output's column order.
            _mm_storeu_ps(O + 2 * I, _mm_unpacklo_ps(Pair[0], Pair[1]));
            _mm_storeu_ps(O + 2 * I + 4, _mm_unpackhi_ps(Pair[0], Pair[1]));
        }
    }
    // A multiple of 4: of 10 cells 8 are done, and the caller's scalar loop carries on at cell 8.
    return I;
}
#endif

// Bilinear between the corners of every source cell up to column (W-1)*Kx
// and row (H-1)*Ky; the last Kx-1 columns and Ky-1 rows repeat that column
// and row. A source one pixel wide or high interpolates along the other axis.
template <int C, bool Safe> void InterpolateKernel(int32_t Dst, int32_t Src, int32_t ValType, int32_t Kx, int32_t Ky)
{
    const int32_t SW = ArrGetWidth(Src), SH = ArrGetHeight(Src), DW = ArrGetWidth(Dst);
    const int32_t EX = (SW - 1) * Kx, EY = (SH - 1) * Ky;
    std::vector<int32_t> I0(static_cast<size_t>(DW)), I1(static_cast<size_t>(DW));
    std::vector<double> Fx(static_cast<size_t>(DW));
    for (int32_t X = 0; X < DW; ++X) {
        const int32_t Xc = std::min(X, EX);
        // The cell index stops at SW - 2 so that the cell has a right corner. With SW 3 and Kx 4,
        // column 5 lies in cell 1 at fraction 0.25, while columns 8 to 11 are held at column 8,
        // which is cell 1 at fraction 1, the last source pixel.
        const int32_t I = std::min(Xc / Kx, std::max(SW - 2, 0));
        I0[size_t(X)] = I;
        I1[size_t(X)] = std::min(I + 1, SW - 1);
        Fx[size_t(X)] = SW > 1 ? double(Xc - I * Kx) / Kx : 0.0;
    }
    OverRows(ArrGetHeight(Dst), [&](int32_t First, int32_t Count) {
        // Two readers, because both rows are needed at once and one reader keeps a single row.
        TRows<float> RowsA(Src, ValType, C), RowsB(Src, ValType, C);
        std::vector<float> Out(size_t(DW) * C);
        std::vector<std::array<double, 4>> W(static_cast<size_t>(Kx));
        for (int32_t Y = First; Y < First + Count; ++Y) {
            const int32_t Yc = std::min(Y, EY);
            const int32_t J = std::min(Yc / Ky, std::max(SH - 2, 0));
            const double Fy = SH > 1 ? double(Yc - J * Ky) / Ky : 0.0;
            const float *A = RowsA.Row(J), *B = RowsB.Row(std::min(J + 1, SH - 1));
            if constexpr (C == 1 && !Safe) {
                if (SW >= 2) {
                    // Cell by cell with the weights of one cell's columns:
                    // the same products and sums as below, without gathers.
                    for (int32_t P = 0; P < Kx; ++P) {
                        const double F = double(P) / Kx;
                        // The order is upper left, upper right, lower left, lower right. At P 1 of
                        // Kx 4 and Fy 0.5 the weights are 0.375, 0.125, 0.375 and 0.125. They
                        // depend on the column within a cell and on the row, so one set serves all
                        // cells of the row.
                        W[size_t(P)] = {(1 - F) * (1 - Fy), F * (1 - Fy), (1 - F) * Fy, F * Fy};
                    }
                    int32_t Done = 0;
#if defined(__x86_64__)
                    if (ArrWideVectors())
                        Done = InterpolateCellsAVX2(A, B, SW - 1, Kx, W.data(), Out.data());
#endif
                    float *O = Out.data() + size_t(Done) * size_t(Kx);
                    for (int32_t I = Done; I + 1 < SW; ++I, O += Kx) {
                        const double A0 = A[I], A1 = A[I + 1], B0 = B[I], B1 = B[I + 1];
                        for (int32_t P = 0; P < Kx; ++P) {
                            const auto &Wp = W[size_t(P)];
                            O[P] = float(A0 * Wp[0] + A1 * Wp[1] + B0 * Wp[2] + B1 * Wp[3]);
                        }
                    }
                    const double A0 = A[SW - 2], A1 = A[SW - 1], B0 = B[SW - 2], B1 = B[SW - 1];
                    // This is the general sum with the fraction F at 1. The products by 0 are kept
                    // on purpose: 0 times an infinity or a NaN is NaN, so dropping them would give
                    // other results than the general loop below.
                    const float Edge = float(A0 * (0 * (1 - Fy)) + A1 * (1 * (1 - Fy)) + B0 * (0 * Fy) + B1 * (1 * Fy));
                    std::fill(Out.begin() + EX, Out.end(), Edge);
                    PutRow(Dst, Y, Out.data(), ValType);
                    continue;
                }
            }
            for (int32_t X = 0; X < DW; ++X) {
                const double F = Fx[size_t(X)];
                // P and Q count values, not pixels: pixel 5 of a colour row starts at value 15,
                // and K then selects the channel.
                const size_t P = size_t(I0[size_t(X)]) * C, Q = size_t(I1[size_t(X)]) * C;
                for (int32_t K = 0; K < C; ++K) {
                    double V = Mul<Safe>(A[P + K], (1 - F) * (1 - Fy));
                    V = Add<Safe>(V, Mul<Safe>(A[Q + K], F * (1 - Fy)));
                    V = Add<Safe>(V, Mul<Safe>(B[P + K], (1 - F) * Fy));
                    V = Add<Safe>(V, Mul<Safe>(B[Q + K], F * Fy));
                    Out[size_t(X) * C + K] = float(V);
                }
            }
            PutRow(Dst, Y, Out.data(), ValType);
        }
    });
}

// The source indexes that serve one output index along one axis. Interpolation blends items P and
// Q with weights 1 - R and R; averaging takes all items from P to Q, both included, and ignores R.
struct TSpan {
    int32_t P, Q;
    double R;
};

std::vector<TSpan> Spans(int32_t Out, double S, int32_t N)
{
    std::vector<TSpan> R(static_cast<size_t>(Out));
    for (int32_t A = 0; A < Out; ++A)
        ImgZoomSrcSpan(A, S, N, R[size_t(A)].P, R[size_t(A)].Q, R[size_t(A)].R);
    return R;
}

template <int C, bool Safe> void BilinearKernel(int32_t Dst, int32_t Src, int32_t ValType, double Fx, double Fy)
{
    const int32_t DW = ArrGetWidth(Dst), DH = ArrGetHeight(Dst);
    // The spans of both axes are worked out once, before the bands start, and are just read by the
    // workers. The factors should be the ratio of the two arrays' sizes, so that the spans stretch
    // over the whole source.
    const auto SX = Spans(DW, Fx, ArrGetWidth(Src)), SY = Spans(DH, Fy, ArrGetHeight(Src));
    OverRows(DH, [&](int32_t First, int32_t Count) {
        TRows<float> RowsP(Src, ValType, C), RowsQ(Src, ValType, C);
        std::vector<float> Out(size_t(DW) * C);
        for (int32_t Y = First; Y < First + Count; ++Y) {
            const TSpan &Sy = SY[size_t(Y)];
            const float *A = RowsP.Row(Sy.P), *B = RowsQ.Row(Sy.Q);
            for (int32_t X = 0; X < DW; ++X) {
                const TSpan &Sx = SX[size_t(X)];
                const size_t P = size_t(Sx.P) * C, Q = size_t(Sx.Q) * C;
                for (int32_t K = 0; K < C; ++K) {
                    double V = Mul<Safe>(A[P + K], (1 - Sx.R) * (1 - Sy.R));
                    V = Add<Safe>(V, Mul<Safe>(A[Q + K], Sx.R * (1 - Sy.R)));
                    V = Add<Safe>(V, Mul<Safe>(B[P + K], (1 - Sx.R) * Sy.R));
                    V = Add<Safe>(V, Mul<Safe>(B[Q + K], Sx.R * Sy.R));
                    Out[size_t(X) * C + K] = float(V);
                }
            }
            PutRow(Dst, Y, Out.data(), ValType);
        }
    });
}

template <int C, bool Safe> void AreaKernel(int32_t Dst, int32_t Src, int32_t ValType, double Fx, double Fy)
{
    const int32_t DW = ArrGetWidth(Dst), DH = ArrGetHeight(Dst);
    const auto SX = Spans(DW, Fx, ArrGetWidth(Src)), SY = Spans(DH, Fy, ArrGetHeight(Src));
    OverRows(DH, [&](int32_t First, int32_t Count) {
        TRows<float> Rows(Src, ValType, C);
        std::vector<double> Sum(size_t(DW) * C);
        std::vector<float> Out(size_t(DW) * C);
        for (int32_t Y = First; Y < First + Count; ++Y) {
            const TSpan &Sy = SY[size_t(Y)];
            std::fill(Sum.begin(), Sum.end(), 0.0);
            // Both ends of a span are included, hence <= here and in the column loop. A span of
            // one item, as on an axis with factor 1, simply gives that item back.
            for (int32_t J = Sy.P; J <= Sy.Q; ++J) {
                const float *R = Rows.Row(J);
                for (int32_t X = 0; X < DW; ++X) {
                    const TSpan &Sx = SX[size_t(X)];
                    for (int32_t K = 0; K < C; ++K) {
                        double A = Sum[size_t(X) * C + K];
                        for (int32_t I = Sx.P; I <= Sx.Q; ++I)
                            A = Add<Safe>(A, double(R[size_t(I) * C + K]));
                        Sum[size_t(X) * C + K] = A;
                    }
                }
            }
            const double Rows1 = double(Sy.Q - Sy.P + 1);
            for (int32_t X = 0; X < DW; ++X) {
                // The number of items summed: a span 3 wide and 2 high divides by 6. Widths may
                // differ between neighbouring output columns, so the count is taken for each.
                const double N = double(SX[size_t(X)].Q - SX[size_t(X)].P + 1) * Rows1;
                for (int32_t K = 0; K < C; ++K)
                    Out[size_t(X) * C + K] = float(Div<Safe>(Sum[size_t(X) * C + K], N));
            }
            PutRow(Dst, Y, Out.data(), ValType);
        }
    });
}

// ---- exact kernels of small integer items --------------------------------------
// Items of 8 and 16 bits are whole numbers that Single holds exactly. Their
// sums in integers equal the kernels' sums of doubles in any order, and the
// weights of enlargements by powers of two (at most 256 result pixels a
// source pixel) keep every product and sum exact in Single: the same bits as
// the kernels above, on whole lines the compiler vectorises.

using TSmallInts = TItemSet<itByte, itWord, itInt16>;

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC push_options
#pragma GCC optimize("O3")
#endif

// Col[x] := the sum of the lines' items x.
template <class T, class A> [[gnu::always_inline]] inline void ColumnSums(const T *const *Lines, int32_t N, int32_t W, A *Col)
{
    // The first line is assigned, not added, so Col may hold the previous row's sums on entry. N
    // must be at least 1.
    for (int32_t X = 0; X < W; ++X)
        Col[X] = A(Lines[0][X]);
    for (int32_t I = 1; I < N; ++I) {
        const T *L = Lines[I];
        for (int32_t X = 0; X < W; ++X)
            Col[X] += A(L[X]);
    }
}

// Borrowed pointers for one output row; the caller's band owns the buffers. Lines has Rows
// entries, each of SW items; SX and Out have DW entries, Col has SW. A is the integer type of the
// sums and must hold the sum of a whole block.
template <class T, class A> struct TAreaRow {
    const T *const *Lines;
    int32_t Rows, SW, DW;
    const TSpan *SX;
    A *Col;
    float *Out;
};

template <class T, class A> [[gnu::always_inline]] inline void AreaRowBody(const TAreaRow<T, A> &R)
{
    // Summing down the columns first touches each source item once over whole lines; a span then
    // adds up just its few column sums. Being integers, the sums do not depend on this order.
    ColumnSums(R.Lines, R.Rows, R.SW, R.Col);
    const double Rows = double(R.Rows);
    for (int32_t X = 0; X < R.DW; ++X) {
        const TSpan &Sx = R.SX[X];
        A S = 0;
        for (int32_t I = Sx.P; I <= Sx.Q; ++I)
            S += R.Col[I];
        R.Out[X] = float(double(S) / (double(Sx.Q - Sx.P + 1) * Rows));
    }
}

// A and B are the upper and lower source rows of SW values, Fy the weight of B. H is scratch space
// for SW values, and Out receives DW values.
struct TInterpRow {
    const float *A, *B;
    int32_t SW, Kx, DW;
    float Fy;
    float *H, *Out;
};

// Rows first, then columns: with exact products the order changes no bit.
[[gnu::always_inline]] inline void InterpRowBody(const TInterpRow &R)
{
    const float WA = 1 - R.Fy, WB = R.Fy;
    for (int32_t X = 0; X < R.SW; ++X)
        R.H[X] = R.A[X] * WA + R.B[X] * WB;
    const float *H = R.H;
    const int32_t Cells = R.SW - 1;
    if (R.Kx == 2) {
        // With Kx 2 the fractions are 0 and 0.5: even columns take the blended row as it is, odd
        // ones the middle of two neighbours.
        for (int32_t I = 0; I < Cells; ++I) {
            R.Out[2 * I] = H[I];
            R.Out[2 * I + 1] = H[I] * 0.5f + H[I + 1] * 0.5f;
        }
    } else {
        // Each pass fills one column position of all cells, so the weights stay constant in the
        // inner loop. F is exact because Kx is a power of two, for example 3 / 8 = 0.375; with Kx
        // 3 it would be rounded and the results could differ from the general kernel's.
        for (int32_t P = 0; P < R.Kx; ++P) {
            const float F = float(P) / float(R.Kx), G = 1 - F;
            float *O = R.Out + P;
            for (int32_t I = 0; I < Cells; ++I)
                O[size_t(I) * size_t(R.Kx)] = H[I] * G + H[I + 1] * F;
        }
    }
    std::fill(R.Out + size_t(Cells) * size_t(R.Kx), R.Out + R.DW, H[Cells]);
}

// The bodies are forced inline so that they are compiled anew inside each wrapper, here for the
// base instruction set and in the Wide versions for AVX2. As ordinary calls they would keep the
// base instructions in both.
template <class T, class A> void AreaRowPlain(const TAreaRow<T, A> &R) { AreaRowBody(R); }
void InterpRowPlain(const TInterpRow &R) { InterpRowBody(R); }
#if defined(__x86_64__)
template <class T, class A> __attribute__((target("avx2"))) void AreaRowWide(const TAreaRow<T, A> &R) { AreaRowBody(R); }
__attribute__((target("avx2"))) void InterpRowWide(const TInterpRow &R) { InterpRowBody(R); }
#endif

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC pop_options
#endif

// Wide code may run just where the processor has AVX2, since elsewhere it stops with an illegal
// instruction. Callers therefore take their function from here and do not name a Wide version
// directly.
template <class Row> auto PickRow(void (*Plain)(const Row &), [[maybe_unused]] void (*Wide)(const Row &))
{
#if defined(__x86_64__)
    if (ArrWideVectors())
        return Wide;
#endif
    return Plain;
}

// The source lines First .. Last of T.
template <class T> void SourceLines(int32_t Src, int32_t First, int32_t Last, std::vector<const T *> &Lines)
{
    // The pointers lead straight into the array, without conversion, so T must be its item type
    // and they are for use while the caller's read session is open.
    Lines.clear();
    for (int32_t Y = First; Y <= Last; ++Y) {
        const T *L = static_cast<const T *>(ArrGetLine(Src, Y));
        if (!L)
            throw EResizeLine();
        Lines.push_back(L);
    }
}

#if defined(__x86_64__)
// The row type is variadic because TAreaRow<T, A> contains a comma, which the preprocessor takes
// as an argument separator. Naming that type also settles which instance of the function template
// the address means.
#define RESIZE_ROW_FN(Name, ...) PickRow<__VA_ARGS__>(&Name##Plain, &Name##Wide)
#else
#define RESIZE_ROW_FN(Name, ...) PickRow<__VA_ARGS__>(&Name##Plain, &Name##Plain)
#endif

template <class T, class A> void AreaSmallKernel(int32_t Dst, int32_t Src, double Fx, double Fy)
{
    const int32_t SW = ArrGetWidth(Src), DW = ArrGetWidth(Dst), DH = ArrGetHeight(Dst);
    const auto SX = Spans(DW, Fx, SW), SY = Spans(DH, Fy, ArrGetHeight(Src));
    const auto Fn = RESIZE_ROW_FN(AreaRow, TAreaRow<T, A>);
    OverRows(DH, [&](int32_t First, int32_t Count) {
        std::vector<const T *> Lines;
        // Scratch for this band alone, reused from row to row.
        std::vector<A> Col(static_cast<size_t>(SW));
        std::vector<float> Out(static_cast<size_t>(DW));
        for (int32_t Y = First; Y < First + Count; ++Y) {
            const TSpan &Sy = SY[size_t(Y)];
            SourceLines(Src, Sy.P, Sy.Q, Lines);
            Fn({Lines.data(), Sy.Q - Sy.P + 1, SW, DW, SX.data(), Col.data(), Out.data()});
            PutRow(Dst, Y, Out.data(), itFloat32);
        }
    });
}

void InterpolateSmallKernel(int32_t Dst, int32_t Src, int32_t Kx, int32_t Ky)
{
    const int32_t SW = ArrGetWidth(Src), SH = ArrGetHeight(Src), DW = ArrGetWidth(Dst);
    const int32_t EY = (SH - 1) * Ky;
    const auto Fn = RESIZE_ROW_FN(InterpRow, TInterpRow);
    OverRows(ArrGetHeight(Dst), [&](int32_t First, int32_t Count) {
        TRows<float> RowsA(Src, itFloat32, 1), RowsB(Src, itFloat32, 1);
        std::vector<float> H(static_cast<size_t>(SW)), Out(static_cast<size_t>(DW));
        for (int32_t Y = First; Y < First + Count; ++Y) {
            const int32_t Yc = std::min(Y, EY);
            const int32_t J = std::min(Yc / Ky, std::max(SH - 2, 0));
            const double Fy = SH > 1 ? double(Yc - J * Ky) / Ky : 0.0;
            // Narrowing Fy to Single loses nothing: Ky is a power of two of at most 256, so the
            // fraction has few bits. The row function needs at least two source columns, which
            // Interpolate checks before coming here.
            Fn({RowsA.Row(J), RowsB.Row(std::min(J + 1, SH - 1)), SW, Kx, DW, float(Fy), H.data(), Out.data()});
            PutRow(Dst, Y, Out.data(), itFloat32);
        }
    });
}

#undef RESIZE_ROW_FN

// The largest span of the output indexes of Out over N source indexes.
int32_t WidestSpan(int32_t Out, double S, int32_t N)
{
    // Spans of one axis can differ in width. Reducing 10 items to 4 gives widths 2, 3, 2 and 3, so
    // the answer is 3.
    int32_t Widest = 1;
    for (const TSpan &Sp : Spans(Out, S, N))
        Widest = std::max(Widest, Sp.Q - Sp.P + 1);
    return Widest;
}

// Sums of at most this many small items stay inside 32 bits.
constexpr int64_t SmallSumItems = 32767;

bool IsPowerOfTwo(int32_t V)
{
    // V & (V - 1) clears the lowest set bit, so nothing is left when there was one: 8 & 7 is 0,
    // but 6 & 5 is 4.
    return V > 0 && (V & (V - 1)) == 0;
}

// ---- the cases ------------------------------------------------------------------
// Each writes into Dst, already shaped to the result with the source's type.

void Interpolate(int32_t Dst, int32_t Src, int32_t Kx, int32_t Ky)
{
    // The integer shortcut depends on exactness. Weights are multiples of 1 / (Kx * Ky), and 65535
    // * 256 is still below 2^24, the whole numbers Single holds without gaps. Factors 16 x 16
    // pass; 32 x 16 gives 512 and takes the general kernel, as do factors such as 3.
    const int32_t Type = ArrGetItemType(Src);
    if (ItemTypeIsColour(Type))
        InterpolateKernel<3, true>(Dst, Src, itRGBF32, Kx, Ky);
    else if (ItemInSet<TSmallInts>(Type) && ArrGetWidth(Src) >= 2 && IsPowerOfTwo(Kx) && IsPowerOfTwo(Ky) &&
             int64_t(Kx) * Ky <= 256)
        InterpolateSmallKernel(Dst, Src, Kx, Ky);
    else
        InterpolateKernel<1, false>(Dst, Src, itFloat32, Kx, Ky);
}

// An enlarged axis is interpolated, a reduced one averaged, each in its own
// one-dimensional pass (through a scratch array of values) when the two differ.
template <int C, bool Safe> bool FreeSumming(int32_t Dst, int32_t Src, int32_t ValType)
{
    const int32_t SW = ArrGetWidth(Src), SH = ArrGetHeight(Src);
    const int32_t DW = ArrGetWidth(Dst), DH = ArrGetHeight(Dst);
    // The factors come from the real sizes, not from the zoom asked for. 10 columns at zoom 0.25
    // round to 3, so the spans are laid out with 0.3 and reach the last column.
    const double Fx = double(DW) / SW, Fy = double(DH) / SH;
    if ((Fy < 1 && Fx > 1) || (Fy > 1 && Fx < 1)) {
        const bool Horz = Fx > 1;
        TArrOwner T;
        // The enlarged axis goes first: 100 x 50 to 200 x 25 passes through a 200 x 50 scratch. It
        // holds values of ValType, so nothing is rounded to the item type between the passes.
        if (!T.Create(Horz ? DW : SW, Horz ? SH : DH, 1, ValType))
            return false;
        // Declared after the scratch's owner, so the session ends before the array is released.
        const TArrSession TS(T.Handle(), ArrSessionWrite);
        if (!TS.Opened())
            return false;
        BilinearKernel<C, Safe>(T.Handle(), Src, ValType, Horz ? Fx : 1.0, Horz ? 1.0 : Fy);
        AreaKernel<C, Safe>(Dst, T.Handle(), ValType, Horz ? 1.0 : Fx, Horz ? Fy : 1.0);
    } else if (Fy < 1 && Fx < 1) {
        // The largest number of items in a block decides the sum type. 181 x 181 = 32761 items fit
        // 32-bit sums, 182 x 182 = 33124 need 64-bit ones. Other item types are turned down by the
        // dispatch and go on to AreaKernel.
        const int64_t Block = int64_t(WidestSpan(DW, Fx, SW)) * WidestSpan(DH, Fy, SH);
        if (C == 1 && ItemDispatch<TSmallInts>(ArrGetItemType(Src), [&](auto Tag) {
                using T = typename decltype(Tag)::type;
                if (Block <= SmallSumItems)
                    AreaSmallKernel<T, int32_t>(Dst, Src, Fx, Fy);
                else
                    AreaSmallKernel<T, int64_t>(Dst, Src, Fx, Fy);
            }))
            return true;
        AreaKernel<C, Safe>(Dst, Src, ValType, Fx, Fy);
    } else {
        BilinearKernel<C, Safe>(Dst, Src, ValType, Fx, Fy);
    }
    return true;
}

int32_t ResultSide(int32_t N, double Zoom)
{
    // Halves away from zero; never an empty result.
    const double V = std::round(double(N) * Zoom);
    // Limiting happens in double, before the cast, because casting a value outside int32_t's range
    // is undefined. 3 items at zoom 0.1 round to 0 and become 1.
    return int32_t(std::clamp(V, 1.0, double(std::numeric_limits<int32_t>::max())));
}

// A whole number, allowing the error of a reciprocal (1 / (1 / 49) is
// 49.00000000000001).
bool NearWhole(double V)
{
    // The tolerance is relative, so it grows with the factor. 1 / 0.33 = 3.03 is far outside it
    // and leads to a free size.
    return std::abs(V - std::round(V)) <= 1e-9 * std::abs(V);
}

bool Whole(double V)
{
    // Exact, unlike NearWhole: an enlargement factor is used as given, not as a reciprocal, so
    // 2.0000001 counts as a free size.
    return std::ceil(V) == std::floor(V);
}

bool InRange(double Z)
{
    // A NaN fails both comparisons and is refused. The limits also keep a factor and its
    // reciprocal near 1e7 at most, so both can be cast to int32_t.
    return Z > 1e-7 && Z <= 1e7;
}

bool FitsInt(int64_t V)
{
    return V > 0 && V <= std::numeric_limits<int32_t>::max();
}

// Dst becomes Src resized: the result is made in Out (Dst itself, or a
// scratch array when Dst is Src) by Make, which gets the source in a read
// session and the result, shaped W x H with the source's type, in a write
// session.
template <class F> bool MakeResult(int32_t Dst, int32_t Src, int32_t W, int32_t H, F Make)
{
    const int32_t Type = ArrGetItemType(Src);
    TArrOwner Scratch;
    const bool Same = Dst == Src;
    // Reshaping Dst in place would lose the pixels still to be read when it is also the source,
    // hence the scratch array. With separate arrays Dst is reshaped here, before the kernel runs,
    // so a later failure does not bring its old content back.
    if (Same ? !Scratch.Create(W, H, 1, Type) : !ArrReshape(Dst, W, H, 1, Type))
        return false;
    const int32_t Out = Same ? Scratch.Handle() : Dst;
    {
        // The inner block ends both sessions before the copy below, which writes to the very array
        // that was open for reading.
        TArrSession In(Src, ArrSessionRead);
        TArrSession Wr(Out, ArrSessionWrite);
        if (!In.Opened() || !Wr.Opened() || !Make(Out))
            return false;
        // Closed by hand because the destructor could not report a failure.
        if (!Wr.Close())
            return false;
    }
    if (!Same)
        return true;
    ArrCopyRect(Dst, Out, 0, 0, 0, 0, 0, 0);
    // The size is what tells whether the copy back took place.
    return ArrGetWidth(Dst) == W && ArrGetHeight(Dst) == H;
}

bool CopyWhole(int32_t Dst, int32_t Src)
{
    if (Dst == Src)
        return true;
    const int32_t W = ArrGetWidth(Src), H = ArrGetHeight(Src);
    // Identity tables turn the table copy into a plain one, in the item's own type and without
    // arithmetic.
    std::vector<int32_t> Cols(static_cast<size_t>(W)), Rows(static_cast<size_t>(H));
    for (int32_t I = 0; I < W; ++I)
        Cols[size_t(I)] = I;
    for (int32_t I = 0; I < H; ++I)
        Rows[size_t(I)] = I;
    return MakeResult(Dst, Src, W, H, [&](int32_t Out) { return CopyByTables(Out, Src, Cols, Rows); });
}

std::vector<int32_t> NearestIndexes(int32_t Out, int32_t N)
{
    const double F = double(Out) / N;
    std::vector<int32_t> R(static_cast<size_t>(Out));
    // Takes the source pixel under the centre of each output pixel. From 4 to 6 pixels F is 1.5
    // and the centres fall at 0.33, 1, 1.67, 2.33, 3 and 3.67, which the cast cuts to 0, 1, 1, 2,
    // 3, 3. The clamp keeps a rounding error at the end inside the source.
    for (int32_t I = 0; I < Out; ++I)
        R[size_t(I)] = int32_t(std::clamp((2.0 * I + 1) / (2 * F), 0.0, double(N - 1)));
    return R;
}

} // namespace

void ImgZoomSrcSpan(int32_t A, double S, int32_t N, int32_t &P, int32_t &Q, double &R)
{
    // Both indexes end up within 0 .. N - 1, so callers can index with them unchecked as long as N
    // is at least 1.
    const auto Clamp = [N](int32_t V) { return std::clamp(V, 0, std::max(N - 1, 0)); };
    if (S == 1) {
        // Both weights fall on the same item and add up to 1, so blending returns the item itself.
        P = Q = Clamp(A);
        R = 0.5;
    } else if (S < 1) {
        // A span ends just before the next one starts. For 10 items to 4, S is 0.4 and the bounds
        // 0, 2.5, 5, 7.5 and 10 give 0-1, 2-4, 5-6 and 7-9, without gap or overlap.
        P = Clamp(int32_t(A / S));
        Q = Clamp(int32_t((A + 1) / S) - 1);
        if (P > Q)
            P = Q;
        R = P == Q ? 0.0 : 0.5;
    } else {
        // V is the output pixel's centre in source coordinates, where item i has its centre at i +
        // 0.5. With S 2, A 1 gives 0.75, a quarter of the way from item 0 to item 1: P 0, Q 1, R
        // 0.25. A 2 gives 1.25, left of item 1's centre: P 0, Q 1, R 0.75.
        const double V = (2.0 * A + 1) / (2 * S);
        Q = int32_t(V);
        R = V - Q;
        if (R < 0.5) {
            P = Q - 1;
            R += 0.5;
        } else {
            P = Q;
            R -= 0.5;
            Q += 1;
        }
        P = Clamp(P);
        Q = Clamp(Q);
        // Beyond the outermost centres both neighbours clamp to the edge item. A 0 with S 2 gives
        // V 0.25 and P -1, which becomes 0 like Q.
        if (P == Q)
            R = 0;
    }
}

bool ImgZoomResample(int32_t Dst, int32_t Src, double ZoomX, double ZoomY, uint8_t Mode)
{
    if (!InRange(ZoomX) || !InRange(ZoomY))
        return false;
    // Both axes must agree: 2 x 1 is an enlargement, 2 x 1.5 and 2 x 0.5 are free sizes. Factors
    // of 1 x 1 count as enlargement and end as a copy there.
    const bool Enlarge = ZoomX >= 1 && ZoomY >= 1 && Whole(ZoomX) && Whole(ZoomY);
    const bool Reduce = !Enlarge && 1 / ZoomX >= 1 && 1 / ZoomY >= 1 && NearWhole(1 / ZoomX) && NearWhole(1 / ZoomY);
    if (Mode != ZoomModeResample && Mode != ZoomModeSumming)
        return !Enlarge;
    int32_t SW = 0, SH = 0;
    if (!ArrIsValid(Src) || !ArrGetSize(Src, SW, SH) || ArrGetDepth(Src) != 1 || SW <= 0 || SH <= 0 ||
        (Dst != Src && !ArrIsValid(Dst)))
        return false;
    const bool Colour = ItemTypeIsColour(ArrGetItemType(Src));
    // Also catches failed allocations of the tables and line buffers, which derive from
    // std::exception too.
    try {
        if (Enlarge) {
            const int32_t Kx = int32_t(ZoomX), Ky = int32_t(ZoomY);
            // Multiplied in 64 bits, so that FitsInt sees the true size and not one that has
            // wrapped around.
            const int64_t W = int64_t(SW) * Kx, H = int64_t(SH) * Ky;
            if (!FitsInt(W) || !FitsInt(H))
                return false;
            if (Kx == 1 && Ky == 1)
                return CopyWhole(Dst, Src);
            if (Mode == ZoomModeResample)
                return MakeResult(Dst, Src, int32_t(W), int32_t(H), [&](int32_t Out) {
                    return ItemDispatch<TItemSet<itByte, itWord, itInt16, itWord32, itInt32, itInt64, itFloat32,
                                                 itFloat64, itRGB24, itRGB48, itRGBF32, itRGBF64>>(
                        ArrGetItemType(Src), [&](auto Tag) { DupKernel<typename decltype(Tag)::type>(Out, Src, Kx, Ky); });
                });
            return MakeResult(Dst, Src, int32_t(W), int32_t(H), [&](int32_t Out) {
                Interpolate(Out, Src, Kx, Ky);
                return true;
            });
        }
        if (Reduce) {
            const int32_t Kx = int32_t(std::lround(1 / ZoomX)), Ky = int32_t(std::lround(1 / ZoomY));
            // Kx and Ky can both be 1 here: 0.9999999999 is no enlargement, but its reciprocal
            // passes NearWhole and rounds to 1.
            if (SW < Kx || SH < Ky || (Kx == 1 && Ky == 1))
                return CopyWhole(Dst, Src); // too small for one block: a copy
            if (Mode == ZoomModeResample)
                return MakeResult(Dst, Src, SW / Kx, SH / Ky, [&](int32_t Out) {
                    return ImgReduceBlocks(Src, Out, {.Op = TBlockOp::Pick, .Kx = Kx, .Ky = Ky});
                });
            // Summing keeps the partial blocks and picking drops them: 10 columns at Kx 4 give 3
            // here but 2 above. This size has to match what the block reducer produces with Edges
            // set.
            return MakeResult(Dst, Src, SW / Kx + (SW % Kx > 0), SH / Ky + (SH % Ky > 0), [&](int32_t Out) {
                if (!Colour)
                    return ImgReduceBlocks(Src, Out, {.Op = TBlockOp::Mean, .Kx = Kx, .Ky = Ky, .Edges = true});
                BinMeanColour(Out, Src, Kx, Ky);
                return true;
            });
        }
        const int32_t W = ResultSide(SW, ZoomX), H = ResultSide(SH, ZoomY);
        if (Mode == ZoomModeResample)
            return MakeResult(Dst, Src, W, H, [&](int32_t Out) {
                // The index tables are built from the rounded sizes, so they match the result's
                // shape exactly even where the zoom does not.
                return CopyByTables(Out, Src, NearestIndexes(W, SW), NearestIndexes(H, SH));
            });
        return MakeResult(Dst, Src, W, H, [&](int32_t Out) {
            return Colour ? FreeSumming<3, true>(Out, Src, itRGBF32) : FreeSumming<1, false>(Out, Src, itFloat32);
        });
    } catch (const std::exception &) {
        // A line that cannot be read or written, or a size the arrays refuse.
        return false;
    }
}
