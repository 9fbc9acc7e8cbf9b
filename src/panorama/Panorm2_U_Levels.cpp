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

// Checks and sessions of a reduction; Band(item tag, first row, rows, width,
// types) fills Dst's rows. Rows are independent: they are split over up to
// Workers workers (0: the machine's), with the same result on any number.
template <class Fn> bool ReduceRows(int32_t Src, int32_t Dst, int32_t Factor, int32_t Workers, Fn &&Band)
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
        const int32_t N = Workers > 0 ? std::min(Workers, ThreadWorkerCount(H)) : ThreadWorkerCount(H);
        ThreadRunBands(N, [&](int32_t K) {
            const TBand B = ThreadBand(H, N, K);
            if (B.Count > 0 && !Band(Tag, B.First, B.Count, W, SrcType, DstType))
                Ok = false;
        });
    });
    return Known && Ok && Sessions.Close();
}

#if defined(__GNUC__)
#define PNRM_INLINE inline __attribute__((always_inline))
#else
#define PNRM_INLINE inline
#endif

// One row of block sums: In[0 .. F-1] the source rows, W blocks. FC is F
// when known at compile time (the loops then vectorise), else 0.
//
// Integers below 64 bits: the block rows are added column by column into
// sums of TCol first, then each block's columns; exact in any order. Columns
// of F 16-bit items fit 32 bits, and so do blocks of up to 16 x 16 of them.
template <class T, class TCol, int32_t FC>
PNRM_INLINE void ColumnBlockRow(const T *const *In, int32_t F, int32_t W, TCol *Cols, double *Sums)
{
    using TBlock = std::conditional_t<(FC > 0 && FC <= 16 && sizeof(T) <= 2), TCol, int64_t>;
    const int32_t Fn = FC > 0 ? FC : F;
    const size_t Span = size_t(W) * size_t(Fn);
    const T *P = In[0];
    for (size_t X = 0; X < Span; ++X)
        Cols[X] = TCol(P[X]);
    for (int32_t I = 1; I < Fn; ++I) {
        P = In[I];
        for (size_t X = 0; X < Span; ++X)
            Cols[X] += TCol(P[X]);
    }
    for (int32_t X = 0; X < W; ++X) {
        const TCol *B = Cols + size_t(X) * size_t(Fn);
        TBlock S = 0;
        for (int32_t J = 0; J < Fn; ++J)
            S += B[J];
        Sums[X] = double(S);
    }
}

// Doubles, Singles and 64-bit integers round: every block adds from 0 row
// by row, item by item, as a single sum over the block would; the blocks of
// the row are the vector lanes.
template <class T, int32_t FC> PNRM_INLINE void OrderedBlockRow(const T *const *In, int32_t F, int32_t W, double *Sums)
{
    const int32_t Fn = FC > 0 ? FC : F;
    for (int32_t I = 0; I < Fn; ++I) {
        const T *P = In[I];
        for (int32_t X = 0; X < W; ++X) {
            const T *B = P + size_t(X) * size_t(Fn);
            double S = I == 0 ? 0.0 : Sums[X];
            for (int32_t J = 0; J < Fn; ++J)
                S = S + double(B[J]);
            Sums[X] = S;
        }
    }
}

// The rows First .. First + Count - 1 of block sums of F x F blocks: Row(y)
// gives the source rows of block row y (nullptr when one is missing), To(y)
// where the sums go.
struct TSumRows {
    int32_t F, W, First, Count;
};

template <class T, int32_t FC, class Rows, class Out> PNRM_INLINE bool SumBandBody(const TSumRows &R, Rows &&In, Out &&To)
{
    std::vector<int32_t> Narrow;
    std::vector<int64_t> Wide;
    constexpr bool Small = std::is_integral_v<T> && sizeof(T) <= 2, Int32 = std::is_integral_v<T> && sizeof(T) == 4;
    // A column of F items of 16 bits fits 32 bits.
    const bool UseNarrow = Small && R.F <= 32767;
    if (UseNarrow)
        Narrow.resize(size_t(R.W) * size_t(R.F));
    else if (Small || Int32)
        Wide.resize(size_t(R.W) * size_t(R.F));
    for (int32_t Y = R.First; Y < R.First + R.Count; ++Y) {
        const T *const *Src = In(Y);
        double *Sums = To(Y);
        if (!Src || !Sums)
            return false;
        if constexpr (Small || Int32) {
            if (UseNarrow)
                ColumnBlockRow<T, int32_t, FC>(Src, R.F, R.W, Narrow.data(), Sums);
            else
                ColumnBlockRow<T, int64_t, FC>(Src, R.F, R.W, Wide.data(), Sums);
        } else {
            OrderedBlockRow<T, FC>(Src, R.F, R.W, Sums);
        }
        if (!To.Done(Y))
            return false;
    }
    return true;
}

template <class T, int32_t FC, class Rows, class Out> bool SumBandBase(const TSumRows &R, Rows &&In, Out &&To)
{
    return SumBandBody<T, FC>(R, In, To);
}

#if defined(__x86_64__)
template <class T, int32_t FC, class Rows, class Out>
__attribute__((target("avx2"))) bool SumBandAVX2(const TSumRows &R, Rows &&In, Out &&To)
{
    return SumBandBody<T, FC>(R, In, To);
}
#endif

template <class T, int32_t FC, class Rows, class Out> bool SumBandFor(const TSumRows &R, Rows &&In, Out &&To)
{
#if defined(__x86_64__)
    if (ArrWideVectors())
        return SumBandAVX2<T, FC>(R, In, To);
#endif
    return SumBandBase<T, FC>(R, In, To);
}

// The usual factors get loops of their own.
template <class T, class Rows, class Out> bool SumBand(const TSumRows &R, Rows &&In, Out &&To)
{
    switch (R.F) {
    case 2:
        return SumBandFor<T, 2>(R, In, To);
    case 3:
        return SumBandFor<T, 3>(R, In, To);
    case 4:
        return SumBandFor<T, 4>(R, In, To);
    default:
        return SumBandFor<T, 0>(R, In, To);
    }
}

} // namespace

bool PanormReduceResample(int32_t Src, int32_t Dst, int32_t Factor, int32_t Workers)
{
    return ReduceRows(Src, Dst, Factor, Workers,
                      [&](auto Tag, int32_t First, int32_t Count, int32_t W, int32_t SrcType, int32_t DstType) {
                          using T = typename decltype(Tag)::type;
                          std::vector<T> Out(DstType == SrcType ? 0 : static_cast<size_t>(W));
                          for (int32_t Y = First; Y < First + Count; ++Y) {
                              const T *In = static_cast<const T *>(ArrGetLine(Src, Y * Factor));
                              void *To = ArrGetLine(Dst, Y);
                              if (!In || !To)
                                  return false;
                              // A level of the tiles' own items takes the samples in place.
                              T *O = DstType == SrcType ? static_cast<T *>(To) : Out.data();
                              for (int32_t X = 0; X < W; ++X)
                                  O[X] = In[size_t(X) * size_t(Factor)];
                              if (O != To && W > 0 && !ArrConvertRun(To, 0, DstType, O, 0, SrcType, uint32_t(W)))
                                  return false;
                          }
                          return true;
                      });
}

bool PanormReduceSum(int32_t Src, int32_t Dst, int32_t Factor, int32_t Workers)
{
    return ReduceRows(Src, Dst, Factor, Workers,
                      [&](auto Tag, int32_t First, int32_t Count, int32_t W, int32_t, int32_t DstType) {
                          using T = typename decltype(Tag)::type;
                          std::vector<const T *> In(static_cast<size_t>(Factor));
                          // Double levels take the sums in place; others through a row.
                          std::vector<double> Row(DstType == itFloat64 ? 0 : static_cast<size_t>(W));
                          struct TOut {
                              int32_t Dst, DstType, W;
                              double *Row;
                              void *Line = nullptr;
                              double *operator()(int32_t Y)
                              {
                                  Line = ArrGetLine(Dst, Y);
                                  return !Line ? nullptr : Row ? Row : static_cast<double *>(Line);
                              }
                              bool Done(int32_t) const
                              {
                                  return !Row || W == 0 || ArrConvertRun(Line, 0, DstType, Row, 0, itFloat64, uint32_t(W));
                              }
                          } To{Dst, DstType, W, Row.empty() ? nullptr : Row.data()};
                          const auto Rows = [&](int32_t Y) -> const T *const * {
                              for (int32_t I = 0; I < Factor; ++I)
                                  if (!(In[size_t(I)] = static_cast<const T *>(ArrGetLine(Src, Y * Factor + I))))
                                      return nullptr;
                              return In.data();
                          };
                          return SumBand<T>(TSumRows{Factor, W, First, Count}, Rows, To);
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
