// The two reducers that make a zoom level from a finer one, and the
// moving-average pre-filter of the level-0 copies.
#include "panorama/Panorm2_U.h"

#include "core/Array_L.h"
#include "core/ItemTraits_L.h"
#include "imagebuffer/Thread_L.h"

#include <algorithm>
#include <atomic>
#include <type_traits>

namespace {

using TReduceItems = TItemSet<itByte, itWord, itInt16, itWord32, itInt32, itInt64, itFloat32, itFloat64>;

// Checks and sessions of a reduction; Row(item tag, y, width, types) fills
// Dst's row y. Rows are independent: they are split over the workers, with
// the same result on any number of them.
template <class Fn> bool ReduceRows(int32_t Src, int32_t Dst, int32_t Factor, Fn &&Row)
{
    if (Factor < 1 || !ArrIsValid(Src) || !ArrIsValid(Dst) || Src == Dst)
        return false;
    const int32_t W = ArrGetWidth(Src) / Factor, H = ArrGetHeight(Src) / Factor;
    if (ArrGetWidth(Dst) < W || ArrGetHeight(Dst) < H)
        return false;
    TArrSessions Sessions;
    if (!Sessions.Open({Src}, Dst))
        return false;
    const int32_t SrcType = ArrGetItemType(Src), DstType = ArrGetItemType(Dst);
    std::atomic<bool> Ok{true};
    const bool Known = ItemDispatch<TReduceItems>(SrcType, [&](auto Tag) {
        const int32_t N = ThreadWorkerCount(H);
        ThreadRunBands(N, [&](int32_t K) {
            const TBand B = ThreadBand(H, N, K);
            for (int32_t Y = B.First; Y < B.First + B.Count && Ok; ++Y)
                if (!Row(Tag, Y, W, SrcType, DstType))
                    Ok = false;
        });
    });
    return Known && Ok && Sessions.Close();
}

} // namespace

bool PanormReduceResample(int32_t Src, int32_t Dst, int32_t Factor)
{
    return ReduceRows(Src, Dst, Factor, [&](auto Tag, int32_t Y, int32_t W, int32_t SrcType, int32_t DstType) {
        using T = typename decltype(Tag)::type;
        const T *In = static_cast<const T *>(ArrGetLine(Src, Y * Factor));
        void *To = ArrGetLine(Dst, Y);
        if (!In || !To)
            return false;
        // A level of the tiles' own items takes the samples in place.
        if (DstType == SrcType) {
            T *Out = static_cast<T *>(To);
            for (int32_t X = 0; X < W; ++X)
                Out[X] = In[size_t(X) * size_t(Factor)];
            return true;
        }
        std::vector<T> Out(static_cast<size_t>(W));
        for (int32_t X = 0; X < W; ++X)
            Out[size_t(X)] = In[size_t(X) * size_t(Factor)];
        return W == 0 || ArrConvertRun(To, 0, DstType, Out.data(), 0, SrcType, uint32_t(W));
    });
}

bool PanormReduceSum(int32_t Src, int32_t Dst, int32_t Factor)
{
    return ReduceRows(Src, Dst, Factor, [&](auto Tag, int32_t Y, int32_t W, int32_t, int32_t DstType) {
        using T = typename decltype(Tag)::type;
        // Integers below 64 bits add up exactly either way.
        using TAcc = std::conditional_t<std::is_integral_v<T> && sizeof(T) <= 4, int64_t, double>;
        std::vector<const T *> In(static_cast<size_t>(Factor));
        for (int32_t I = 0; I < Factor; ++I)
            if (!(In[size_t(I)] = static_cast<const T *>(ArrGetLine(Src, Y * Factor + I))))
                return false;
        void *To = ArrGetLine(Dst, Y);
        if (!To)
            return false;
        // Double levels take the sums in place; others through a row.
        std::vector<double> Row;
        double *Sums = static_cast<double *>(To);
        if (DstType != itFloat64) {
            Row.resize(static_cast<size_t>(W));
            Sums = Row.data();
        }
        if constexpr (std::is_integral_v<T> && sizeof(T) <= 4) {
            // Exact in any order: the block rows are added column by column
            // first (a loop the compiler vectorises), then each block's columns.
            const size_t Span = size_t(W) * size_t(Factor);
            thread_local std::vector<int64_t> Wide;
            thread_local std::vector<int32_t> Narrow;
            const auto Blocks = [&](auto &Cols) {
                using TCol = typename std::decay_t<decltype(Cols)>::value_type;
                Cols.assign(Span, 0);
                TCol *C = Cols.data();
                for (int32_t I = 0; I < Factor; ++I) {
                    const T *P = In[size_t(I)];
                    for (size_t X = 0; X < Span; ++X)
                        C[X] += TCol(P[X]);
                }
                for (int32_t X = 0; X < W; ++X) {
                    const TCol *B = C + size_t(X) * size_t(Factor);
                    int64_t S = 0;
                    for (int32_t J = 0; J < Factor; ++J)
                        S += B[J];
                    Sums[size_t(X)] = double(S);
                }
            };
            // A column of Factor items of 16 bits fits 32 bits.
            if (sizeof(T) <= 2 && Factor <= 32767)
                Blocks(Narrow);
            else
                Blocks(Wide);
        } else {
            for (int32_t X = 0; X < W; ++X) {
                TAcc S = 0;
                for (int32_t I = 0; I < Factor; ++I) {
                    const T *P = In[size_t(I)] + size_t(X) * size_t(Factor);
                    for (int32_t J = 0; J < Factor; ++J)
                        S = S + TAcc(P[J]);
                }
                Sums[size_t(X)] = double(S);
            }
        }
        return W == 0 || Sums == To || ArrConvertRun(To, 0, DstType, Sums, 0, itFloat64, uint32_t(W));
    });
}

bool PanormPreFilter(int32_t Handle, int32_t Filter, int32_t Radius)
{
    if (Filter != pfLowPass || Radius < 0 || !ArrIsValid(Handle) || ArrGetItemType(Handle) != itFloat64)
        return false;
    const TArrSession Session(Handle, ArrSessionRead | ArrSessionWrite);
    if (!Session.Opened())
        return false;
    const int32_t W = ArrGetWidth(Handle), H = ArrGetHeight(Handle), R = Radius;
    std::vector<double *> Rows(static_cast<size_t>(H));
    for (int32_t Y = 0; Y < H; ++Y)
        if (!(Rows[size_t(Y)] = static_cast<double *>(ArrGetLine(Handle, Y))))
            return false;
    // Every mean over the samples of the window that lie in the array.
    std::vector<double> B(static_cast<size_t>(W));
    for (int32_t Y = 0; Y < H; ++Y) {
        double *Row = Rows[size_t(Y)];
        std::copy(Row, Row + W, B.begin());
        for (int32_t X = 0; X < W; ++X) {
            const int32_t A = std::max(0, X - R), Z = std::min(W - 1, X + R);
            double S = 0;
            for (int32_t I = A; I <= Z; ++I)
                S += B[size_t(I)];
            Row[X] = S / (Z - A + 1);
        }
    }
    // Rows of the horizontal result, kept in a ring before they are
    // overwritten: row i in slot i mod n.
    const int32_t N = 2 * R + 1;
    std::vector<std::vector<double>> Ring(size_t(std::min(N, std::max(H, 1))), std::vector<double>(size_t(W)));
    const size_t Slots = Ring.size();
    int32_t Kept = 0; // rows 0 .. Kept - 1 were copied
    for (int32_t Y = 0; Y < H; ++Y) {
        const int32_t A = std::max(0, Y - R), Z = std::min(H - 1, Y + R);
        for (; Kept <= Z; ++Kept)
            std::copy(Rows[size_t(Kept)], Rows[size_t(Kept)] + W, Ring[size_t(Kept) % Slots].begin());
        double *Row = Rows[size_t(Y)];
        for (int32_t X = 0; X < W; ++X) {
            double S = 0;
            for (int32_t I = A; I <= Z; ++I)
                S += Ring[size_t(I) % Slots][size_t(X)];
            Row[X] = S / (Z - A + 1);
        }
    }
    return true;
}
