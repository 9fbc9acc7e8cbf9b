/*
 * Sorts arrays in place, fits a line, blends colours and keeps cosine and sine tables in globals.
 * The numeric and the bytewise quicksort partition alike, one comparing values directly, the other
 * through a callback. MathBuildSinCosTables has to run before the tables are indexed; MatFunDone
 * empties them, and a later build fills them again.
 */
#include "core/MatFun_L.h"

#include "core/Errors_L.h"

#include <cstring>
#include <memory>
#include <numbers>

int32_t MathSinCosN = 0;
std::vector<double> MathCosTable;
std::vector<double> MathSinTable;

namespace {

// Hoare partition around the middle element. The smaller part is sorted by
// recursion and the larger one by the loop, so the stack stays shallow even
// for inputs that defeat the middle pivot; the result is the same as sorting
// L..j before i..R.
template <typename T>
void QuickSortValues(T *A, int64_t L, int64_t R)
{
    while (L < R) {
        int64_t I = L;
        int64_t J = R;
        // A copy, since the swaps may move the middle item. For 3, 1, 2 the pivot is 1: the first
        // swap gives 1, 3, 2 and leaves I = 1, J = 0, so the loop goes on with 3, 2.
        const double Pivot = A[(L + R) / 2];
        do {
            // No bounds test is needed: the pivot stops both scans at first, later the items
            // already swapped do.
            while (A[I] < Pivot)
                ++I;
            while (Pivot < A[J])
                --J;
            if (I <= J) {
                const T Tmp = A[I];
                A[I] = A[J];
                A[J] = Tmp;
                ++I;
                --J;
            }
        } while (I <= J);
        if (J - L < R - I) {
            QuickSortValues(A, L, J);
            L = I;
        } else {
            QuickSortValues(A, I, R);
            R = J;
        }
    }
}

// Moves items as raw bytes, so they must be of a kind that memcpy may relocate. Pivot and Tmp each
// need room for Size bytes.
struct TItemSorter {
    unsigned char *Data;
    size_t Size;
    TMathCompare Compare;
    unsigned char *Pivot;
    unsigned char *Tmp;

    unsigned char *At(int64_t K) const { return Data + static_cast<size_t>(K) * Size; }

    void Sort(int64_t L, int64_t R)
    {
        while (L < R) {
            int64_t I = L;
            int64_t J = R;
            std::memcpy(Pivot, At((L + R) / 2), Size);
            do {
                // The bounds guard the scans against a comparer that is not
                // consistent (one that puts an item before itself).
                while (I < R && Compare(At(I), Pivot) < 0)
                    ++I;
                while (J > L && Compare(Pivot, At(J)) < 0)
                    --J;
                if (I <= J) {
                    // memcpy must not be given overlapping areas, which an item swapped with
                    // itself would be.
                    if (I != J) {
                        std::memcpy(Tmp, At(I), Size);
                        std::memcpy(At(I), At(J), Size);
                        std::memcpy(At(J), Tmp, Size);
                    }
                    ++I;
                    --J;
                }
            } while (I <= J);
            if (J - L < R - I) {
                Sort(L, J);
                L = I;
            } else {
                Sort(I, R);
                R = J;
            }
        }
    }
};

} // namespace

void MathSortSingles(int32_t Count, float *Values)
{
    if (Count <= 1 || !Values)
        return;
    QuickSortValues(Values, 0, Count - 1);
}

void MathSortDoubles(int32_t Count, double *Values)
{
    if (Count <= 1 || !Values)
        return;
    QuickSortValues(Values, 0, Count - 1);
}

void MathSortItems(void *Data, int32_t Count, int32_t ItemSize, TMathCompare Compare)
{
    if (Count <= 1 || !Data || !Compare || ItemSize <= 0)
        return;
    const size_t Size = static_cast<size_t>(ItemSize);
    // One block serves both buffers, the pivot first and the swap space behind it; it is freed
    // even if Compare throws.
    auto Buffers = std::make_unique<unsigned char[]>(2 * Size);
    TItemSorter Sorter{static_cast<unsigned char *>(Data), Size, Compare, Buffers.get(),
                       Buffers.get() + Size};
    Sorter.Sort(0, Count - 1);
}

bool MathLinearFit(int32_t N, std::span<const double> X, std::span<const double> Y,
                   double &Slope, double &Intercept)
{
    if (N > 0 && (static_cast<size_t>(N) > X.size() || static_cast<size_t>(N) > Y.size()))
        throw ERangeError();
    double Sx = 0, Sy = 0, Sxx = 0, Sxy = 0;
    for (int32_t I = 0; I < N; ++I) {
        Sx += X[I];
        Sy += Y[I];
        Sxx += X[I] * X[I];
        Sxy += X[I] * Y[I];
    }
    // X = 0, 1, 2 and Y = 1, 3, 5 give D = 3 * 5 - 3 * 3 = 6, slope (3 * 13 - 3 * 9) / 6 = 2 and
    // intercept (5 * 9 - 3 * 13) / 6 = 1. With N <= 0 all sums stay 0 and the fit counts as
    // undetermined.
    double D = N * Sxx - Sx * Sx;
    const bool Determined = D != 0;
    if (!Determined)
        D = 1;
    Slope = (N * Sxy - Sx * Sy) / D;
    Intercept = (Sxx * Sy - Sx * Sxy) / D;
    return Determined;
}

namespace {

inline uint8_t LerpChannel(uint8_t C1, uint8_t C2, int32_t Steps, int32_t Step)
{
    double V = std::nearbyint(C1 + (double(C2) - double(C1)) / Steps * Step);
    // A Step outside 0..Steps extrapolates, so the clamp must come before the cast: 200 to 250 in
    // 4 steps gives 262 at step 5, held at 255.
    NumClampF(0.0, 255.0, V);
    return static_cast<uint8_t>(V);
}

} // namespace

TRGB24 MathLerpColor(TRGB24 C1, TRGB24 C2, int32_t Steps, int32_t Step)
{
    if (Steps == INT32_MIN)
        NumRaiseIntOverflow();
    if (Steps == 0)
        return C1;
    TRGB24 R;
    R.b = LerpChannel(C1.b, C2.b, Steps, Step);
    R.g = LerpChannel(C1.g, C2.g, Steps, Step);
    R.r = LerpChannel(C1.r, C2.r, Steps, Step);
    return R;
}

void MathBuildSinCosTables()
{
    // 200 * 2 * pi is about 1256.6, so N is 1257 and each table has 2515 entries, with angle 0 at
    // index 1257.
    MathSinCosN = static_cast<int32_t>(std::nearbyint(MathSinCosRadius * 2 * std::numbers::pi));
    if (!MathCosTable.empty())
        return;
    const int32_t N = MathSinCosN;
    MathCosTable.resize(2 * N + 1);
    MathSinTable.resize(2 * N + 1);
    for (int32_t I = -N; I <= N; ++I) {
        const double A = static_cast<double>(I) / MathSinCosRadius;
        MathCosTable[I + N] = std::cos(A);
        MathSinTable[I + N] = std::sin(A);
    }
}

void MatFunDone()
{
    // Assigning a new vector gives up the storage, which clear() would keep.
    MathCosTable = std::vector<double>();
    MathSinTable = std::vector<double>();
    MathSinCosN = 0;
}
