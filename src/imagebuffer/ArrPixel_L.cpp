#include "imagebuffer/ArrPixel_L.h"

#include "core/Array_L.h"
#include "core/Convert_L.h"
#include "core/Errors_L.h"
#include "core/ItemTraits_L.h"
#include "core/Type_H.h"
#include "imagebuffer/RegionStat_L.h"
#include "imagebuffer/Thread_L.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// ---- one item: the writer's rules ---------------------------------------------

template <class T> inline T LoadItem(const uint8_t *P)
{
    T V;
    std::memcpy(&V, P, sizeof V);
    return V;
}

template <class T> inline void StoreItem(uint8_t *P, const T &V) { std::memcpy(P, &V, sizeof V); }

// Clamp to the integer's range, then truncate toward zero.
template <class I> inline I SatTrunc(double V)
{
    constexpr double Lo = double(std::numeric_limits<I>::min());
    constexpr double Hi = double(std::numeric_limits<I>::max());
    if (V > Hi)
        return std::numeric_limits<I>::max();
    if (V >= Lo)
        return I(V);
    if (std::isnan(V))
        throw EInvalidOp();
    return std::numeric_limits<I>::min();
}

inline float SatSingle(double V)
{
    if (V > CnvSingleLimit)
        return float(CnvSingleLimit);
    if (V < -CnvSingleLimit)
        return float(-CnvSingleLimit);
    return float(V);
}

// A scalar of type T from a double.
template <class T> inline T ScalarFrom(double V)
{
    if constexpr (std::is_integral_v<T>)
        return SatTrunc<T>(V);
    else if constexpr (std::is_same_v<T, float>)
        return SatSingle(V);
    else
        return V;
}

template <class T> inline TRGBF32 ColourOf(const T &V)
{
    if constexpr (ItemIsColour<T>) {
        return TRGBF32{float(V.b), float(V.g), float(V.r)};
    } else {
        const float C = SatSingle(double(V));
        return TRGBF32{C, C, C};
    }
}

template <class T> inline T FromGrey(double V)
{
    if constexpr (ItemIsColour<T>) {
        const auto C = ScalarFrom<TItemChan<T>>(V);
        return T{C, C, C};
    } else {
        return ScalarFrom<T>(V);
    }
}

template <class T> inline T FromColour(const TRGBF32 &C)
{
    if constexpr (ItemIsColour<T>) {
        using Ch = TItemChan<T>;
        return T{ScalarFrom<Ch>(C.b), ScalarFrom<Ch>(C.g), ScalarFrom<Ch>(C.r)};
    } else {
        return ScalarFrom<T>(CnvGrey(C.r, C.g, C.b));
    }
}

// ---- runs of items -----------------------------------------------------------

template <class T> void LoadGreyRun(const void *Items, double *Values, int32_t N)
{
    const auto *P = static_cast<const uint8_t *>(Items);
    for (int32_t i = 0; i < N; ++i)
        Values[i] = ItemGrey(LoadItem<T>(P + size_t(i) * sizeof(T)));
}

template <class T> void StoreGreyRun(const double *Values, void *Items, int32_t N)
{
    auto *P = static_cast<uint8_t *>(Items);
    for (int32_t i = 0; i < N; ++i)
        StoreItem(P + size_t(i) * sizeof(T), FromGrey<T>(Values[i]));
}

template <class T> void LoadColourRun(const void *Items, TRGBF32 *Values, int32_t N)
{
    const auto *P = static_cast<const uint8_t *>(Items);
    for (int32_t i = 0; i < N; ++i)
        Values[i] = ColourOf(LoadItem<T>(P + size_t(i) * sizeof(T)));
}

template <class T> void StoreColourRun(const TRGBF32 *Values, void *Items, int32_t N)
{
    auto *P = static_cast<uint8_t *>(Items);
    for (int32_t i = 0; i < N; ++i)
        StoreItem(P + size_t(i) * sizeof(T), FromColour<T>(Values[i]));
}

template <class T> constexpr TPxlLineCodec MakeCodec()
{
    return TPxlLineCodec{&LoadGreyRun<T>, &StoreGreyRun<T>, &LoadColourRun<T>,
                         &StoreColourRun<T>, int32_t(sizeof(T)), ItemIsColour<T>};
}

template <class T> constexpr TPxlLineCodec CodecOf = MakeCodec<T>();

// The item types with rules.
using TPxlItems = TItemJoin<TItemSet<itByte, itWord, itInt16, itWord32, itInt32, itFloat32, itFloat64, itFloat80>,
                            TItemsColour>;

// A line of the first plane; nullptr for a line without data.
inline uint8_t *Line(int32_t Handle, int32_t Y) { return static_cast<uint8_t *>(ArrGetLine(Handle, Y)); }

// ---- one kernel per operation, over the item type ---------------------------------

template <class T> void FillRows(int32_t Handle, const T &Item, int32_t X, int32_t Y, int32_t W, int32_t H)
{
    for (int32_t y = Y; y < Y + H; ++y) {
        uint8_t *P = Line(Handle, y);
        if (!P)
            continue;
        P += size_t(X) * sizeof(T);
        for (int32_t i = 0; i < W; ++i)
            StoreItem(P + size_t(i) * sizeof(T), Item);
    }
}

template <class C> void SwapRows(int32_t Handle, int32_t Lines, int32_t W)
{
    for (int32_t y = 0; y < Lines; ++y) {
        uint8_t *P = Line(Handle, y);
        if (!P)
            continue;
        for (int32_t x = 0; x < W; ++x) {
            C Ch[3];
            std::memcpy(Ch, P, sizeof Ch);
            std::swap(Ch[0], Ch[2]);
            std::memcpy(P, Ch, sizeof Ch);
            P += sizeof Ch;
        }
    }
}

// The per-line loop shared by the reflection and the combinations: the value
// of every pixel of Dst follows from the values of the same pixel of the
// one or two sources, all read in the working domain V (double or TRGBF32).
template <class V, class Op>
void MapLines(int32_t Dst, std::initializer_list<int32_t> Sources, int32_t W, int32_t H, Op &&Fn)
{
    const TPxlLineCodec *DC = PxlLineCodec(ArrGetItemType(Dst));
    // A destination that could not take the size is left alone.
    if (!DC || Sources.size() < 1 || Sources.size() > 2 || ArrGetWidth(Dst) != W ||
        ArrGetHeight(Dst) < H)
        return;
    std::vector<const TPxlLineCodec *> SC;
    for (int32_t S : Sources) {
        SC.push_back(PxlLineCodec(ArrGetItemType(S)));
        if (!SC.back())
            return;
    }
    const size_t NS = SC.size();
    std::vector<std::vector<V>> In(NS, std::vector<V>(static_cast<size_t>(W)));
    std::vector<V> Out(static_cast<size_t>(W));
    for (int32_t y = 0; y < H; ++y) {
        size_t k = 0;
        for (int32_t S : Sources) {
            const uint8_t *P = Line(S, y);
            if (!P)
                std::fill(In[k].begin(), In[k].end(), V{});
            else if constexpr (std::is_same_v<V, double>)
                SC[k]->LoadGrey(P, In[k].data(), W);
            else
                SC[k]->LoadColour(P, In[k].data(), W);
            ++k;
        }
        uint8_t *Q = Line(Dst, y);
        if (!Q)
            continue;
        const V *Rows[2] = {In[0].data(), NS > 1 ? In[1].data() : nullptr};
        V *O = Out.data();
        for (int32_t x = 0; x < W; ++x)
            O[x] = Fn(Rows, size_t(x));
        if constexpr (std::is_same_v<V, double>)
            DC->StoreGrey(Out.data(), Q, W);
        else
            DC->StoreColour(Out.data(), Q, W);
    }
}

// ---- typed loops for the program's own operations ----------------------------------
// Arrays of one item type combined by one of the program's element functions
// take a loop of their own instead of a function call per pixel. Each gives
// what MapLines gives: the same double (or, for colour, single) arithmetic and
// the same store; integer sources never yield a NaN through these operations,
// so their store clamps without the NaN test.
enum class TPxlOpKind { Add, Sub, Mul, Div };

template <TPxlOpKind K> inline double OpAt(double A, double B)
{
    if constexpr (K == TPxlOpKind::Add)
        return MathSafeAdd(A, B);
    else if constexpr (K == TPxlOpKind::Sub)
        return MathSafeSub(A, B);
    else if constexpr (K == TPxlOpKind::Mul)
        return MathSafeMul(A, B);
    else
        return MathSafeDiv(A, B);
}

// Calls F with the operation of Fn as a template argument; false when Fn is
// not one of the program's operations.
template <class F> bool WithOwnOp(TMathFunc2 Fn, F &&Run)
{
    using enum TPxlOpKind;
    if (Fn == &MathSafeAdd)
        Run.template operator()<Add>();
    else if (Fn == &MathSafeSub)
        Run.template operator()<Sub>();
    else if (Fn == &MathSafeMul)
        Run.template operator()<Mul>();
    else if (Fn == &MathSafeDiv)
        Run.template operator()<Div>();
    else
        return false;
    return true;
}

// Integer items added, subtracted and multiplied in integers wide enough to
// hold the exact result: the doubles of these operations are exact there too
// (or, for 32-bit products past 2^53, far beyond the clamp), so the clamped
// results are the same, and the loops vectorise. 32-bit items divide in doubles.
template <class T, TPxlOpKind Op> inline T IntOpAt(T A, T B)
{
    constexpr T Lo = std::numeric_limits<T>::min(), Hi = std::numeric_limits<T>::max();
    if constexpr (std::is_unsigned_v<T> && Op == TPxlOpKind::Add) {
        // Lanes of the item's own width: a wrapped sum is below either operand.
        const T V = T(A + B);
        return V < A ? Hi : V;
    } else if constexpr (std::is_unsigned_v<T> && Op == TPxlOpKind::Sub) {
        return A > B ? T(A - B) : Lo;
    } else if constexpr (Op == TPxlOpKind::Div) {
        // Items of at most 16 bits: a quotient that is not whole lies at least
        // 1 / |B| from the next whole number, and a single's quotient is off by
        // at most 2^-24 * 2^16 / |B|, so both it and the double's truncate to
        // the exact quotient; singles divide in twice the lanes. Without
        // branches, so that the loop vectorises: a zero divisor gives 0.
        static_assert(sizeof(T) <= 2);
        const T Divisor = T(B + T(B == 0));
        const auto Q = int32_t(float(A) / float(Divisor));
        return T(std::min<int32_t>(std::max<int32_t>(Q, Lo), Hi) & -int32_t(B != 0));
    } else {
        using Wide = std::conditional_t<sizeof(T) <= 2, int32_t,
                                        std::conditional_t<std::is_signed_v<T>, int64_t, uint64_t>>;
        // Word products reach 2^32 - 2^17 + 1: unsigned 32 bits hold them.
        using MulWide = std::conditional_t<std::is_same_v<T, uint16_t>, uint32_t, Wide>;
        using R = std::conditional_t<Op == TPxlOpKind::Mul, MulWide, std::make_signed_t<Wide>>;
        R V;
        if constexpr (Op == TPxlOpKind::Add)
            V = R(A) + R(B);
        else if constexpr (Op == TPxlOpKind::Sub)
            V = R(A) - R(B);
        else
            V = R(A) * R(B);
        return T(std::clamp<R>(V, R(Lo), R(Hi)));
    }
}

template <class C> inline C StoreFinite(double V)
{
    if constexpr (std::is_integral_v<C>)
        return C(std::clamp(V, double(std::numeric_limits<C>::min()), double(std::numeric_limits<C>::max())));
    else
        return ScalarFrom<C>(V);
}

// A function on whole items, applied as it is.
template <class F> struct TPxlItemWise {
    F Fn;
};
// Spelled out for compilers without deduction for aggregates (clang 14).
template <class F> TPxlItemWise(F) -> TPxlItemWise<F>;

template <class T, class F> inline T MapItem(const T &A, const T &B, const TPxlItemWise<F> &W)
{
    return W.Fn(A, B);
}

// Fn on one item (channel by channel in singles for colour), stored by the
// writer's rules.
template <class T, class Fn> inline T MapItem(const T &A, const T &B, const Fn &F)
{
    if constexpr (ItemIsColour<T>) {
        using Ch = TItemChan<T>;
        const auto One = [&](auto X, auto Y) {
            return StoreFinite<Ch>(double(float(F(double(float(X)), double(float(Y))))));
        };
        return T{One(A.b, B.b), One(A.g, B.g), One(A.r, B.r)};
    } else {
        return StoreFinite<T>(F(double(A), double(B)));
    }
}

// ---- wide vectors -------------------------------------------------------------------
// The typed line loops are built twice, for the baseline processor and, on
// x86-64, for AVX2, taken as ArrWideVectors says. Both give the same bits:
// integer arithmetic, and IEEE doubles and singles without contraction.
template <class T, class Fn>
[[gnu::always_inline]] inline void CombineLine(uint8_t *Q, const uint8_t *PA, const uint8_t *PB, int32_t W,
                                               const Fn &F)
{
    // A local copy: stores into the line cannot change it, so what it holds
    // stays in registers.
    const Fn G = F;
    for (int32_t x = 0; x < W; ++x) {
        const size_t At = size_t(x) * sizeof(T);
        StoreItem(Q + At, MapItem(LoadItem<T>(PA + At), LoadItem<T>(PB + At), G));
    }
}

template <class C, class Fn>
[[gnu::always_inline]] inline void ChannelLine(uint8_t *Q, const uint8_t *P, size_t N, const Fn &F)
{
    const Fn G = F; // as in CombineLine
    for (size_t i = 0; i < N; ++i)
        StoreItem(Q + i * sizeof(C), G(LoadItem<C>(P + i * sizeof(C))));
}

// Extremes of N integer channels; any order of comparison gives them.
template <class C> [[gnu::always_inline]] inline void ExtremesLine(const uint8_t *P, size_t N, C &Min, C &Max)
{
    C Mn = Min, Mx = Max;
    for (size_t i = 0; i < N; ++i) {
        const C V = LoadItem<C>(P + i * sizeof(C));
        Mn = V < Mn ? V : Mn;
        Mx = V > Mx ? V : Mx;
    }
    Min = Mn;
    Max = Mx;
}

template <class T, class Fn> void CombineLineBase(uint8_t *Q, const uint8_t *PA, const uint8_t *PB, int32_t W, const Fn &F)
{
    CombineLine<T>(Q, PA, PB, W, F);
}

template <class C, class Fn> void ChannelLineBase(uint8_t *Q, const uint8_t *P, size_t N, const Fn &F)
{
    ChannelLine<C>(Q, P, N, F);
}

template <class C> void ExtremesLineBase(const uint8_t *P, size_t N, C &Min, C &Max)
{
    ExtremesLine<C>(P, N, Min, Max);
}

#if defined(__x86_64__)
template <class T, class Fn>
__attribute__((target("avx2"))) void CombineLineAVX2(uint8_t *Q, const uint8_t *PA, const uint8_t *PB, int32_t W,
                                                     const Fn &F)
{
    CombineLine<T>(Q, PA, PB, W, F);
}

template <class C, class Fn>
__attribute__((target("avx2"))) void ChannelLineAVX2(uint8_t *Q, const uint8_t *P, size_t N, const Fn &F)
{
    ChannelLine<C>(Q, P, N, F);
}

template <class C> __attribute__((target("avx2"))) void ExtremesLineAVX2(const uint8_t *P, size_t N, C &Min, C &Max)
{
    ExtremesLine<C>(P, N, Min, Max);
}
#endif

// ---- rows in bands ------------------------------------------------------------------
// The typed loops split tall images into bands of rows on the workers, as the
// region statistics do; every pixel depends on its own sources only, so the
// bands give the same bits however many there are.

// The first-plane lines of an array, taken on the calling thread so that the
// workers only follow pointers; Zero stands for a line without data.
std::vector<const uint8_t *> SourceRows(int32_t Handle, int32_t H, const void *Zero)
{
    std::vector<const uint8_t *> R(static_cast<size_t>(H));
    for (int32_t y = 0; y < H; ++y) {
        const uint8_t *P = Line(Handle, y);
        R[size_t(y)] = P ? P : static_cast<const uint8_t *>(Zero);
    }
    return R;
}

std::vector<uint8_t *> DestRows(int32_t Handle, int32_t H)
{
    std::vector<uint8_t *> R(static_cast<size_t>(H));
    for (int32_t y = 0; y < H; ++y)
        R[size_t(y)] = Line(Handle, y);
    return R;
}

// F(First, Count) for the bands of H rows.
void RunRowBands(int32_t H, const std::function<void(int32_t, int32_t)> &F)
{
    const int32_t N = StatNumWorkers(H);
    if (N <= 1) {
        F(0, H);
        return;
    }
    ThreadRunBands(N, [&](int32_t k) {
        const TBand B = ThreadBand(H, N, k);
        F(B.First, B.Count);
    });
}

// Dst := F(A, B) over the first W items of H lines; a line without data reads
// as zero items, as in MapLines.
template <class T, class Fn> void MapRowsTyped(int32_t Dst, int32_t A, int32_t B, int32_t W, int32_t H, const Fn &F)
{
    if (ArrGetWidth(Dst) != W || ArrGetHeight(Dst) < H)
        return;
    auto Kernel = &CombineLineBase<T, Fn>;
#if defined(__x86_64__)
    if (ArrWideVectors())
        Kernel = &CombineLineAVX2<T, Fn>;
#endif
    const std::vector<T> Zero(size_t(W), T{});
    const auto RA = SourceRows(A, H, Zero.data()), RB = SourceRows(B, H, Zero.data());
    const auto RQ = DestRows(Dst, H);
    RunRowBands(H, [&](int32_t First, int32_t Count) {
        for (int32_t y = First; y < First + Count; ++y)
            if (RQ[size_t(y)])
                Kernel(RQ[size_t(y)], RA[size_t(y)], RB[size_t(y)], W, F);
    });
}

// Dst := F(channel) over the first N channels (items for grey) of H lines;
// a line without data reads as zero channels. Dst may be Src.
template <class C, class Fn> void MapChannelRows(int32_t Dst, int32_t Src, size_t N, int32_t H, const Fn &F)
{
    auto Kernel = &ChannelLineBase<C, Fn>;
#if defined(__x86_64__)
    if (ArrWideVectors())
        Kernel = &ChannelLineAVX2<C, Fn>;
#endif
    const std::vector<C> Zero(N, C{});
    const auto RS = SourceRows(Src, H, Zero.data());
    const auto RQ = DestRows(Dst, H);
    RunRowBands(H, [&](int32_t First, int32_t Count) {
        for (int32_t y = First; y < First + Count; ++y)
            if (RQ[size_t(y)])
                Kernel(RQ[size_t(y)], RS[size_t(y)], N, F);
    });
}

// MapChannelRows for a function of one channel of at most 16 bits: each
// result once, then a table look-up, when the image holds more channels than
// the table.
template <class C, class Fn> void MapChannelsOrTable(int32_t Dst, int32_t Src, size_t N, int32_t H, const Fn &F)
{
    if constexpr (std::is_integral_v<C> && sizeof(C) <= 2) {
        constexpr size_t Values = size_t(1) << (8 * sizeof(C));
        if (N * size_t(H) >= Values) {
            std::vector<C> Table(Values);
            for (size_t i = 0; i < Values; ++i)
                Table[i] = F(C(i + size_t(std::numeric_limits<C>::min())));
            const C *Base = Table.data() - ptrdiff_t(std::numeric_limits<C>::min());
            MapChannelRows<C>(Dst, Src, N, H, [Base](C V) { return Base[V]; });
            return;
        }
    }
    MapChannelRows<C>(Dst, Src, N, H, F);
}

// Extremes of the integer channels of the first W items of H lines of an
// array of T, exactly as the region statistics find them (a line without data
// holds zeros); other item types are left to the statistics.
template <class T> void IntExtremes(int32_t Handle, int32_t W, int32_t H, double &Min, double &Max)
{
    using C = TItemChan<T>;
    if constexpr (std::is_integral_v<C>) {
        Min = Max = 0;
        if (W <= 0 || H <= 0)
            return;
        auto Kernel = &ExtremesLineBase<C>;
#if defined(__x86_64__)
        if (ArrWideVectors())
            Kernel = &ExtremesLineAVX2<C>;
#endif
        const size_t N = size_t(W) * (ItemIsColour<T> ? 3 : 1);
        const std::vector<C> Zero(N, C{});
        const auto RS = SourceRows(Handle, H, Zero.data());
        const int32_t Bands = StatNumWorkers(H);
        std::vector<std::pair<C, C>> Ext(size_t(Bands), {std::numeric_limits<C>::max(), std::numeric_limits<C>::min()});
        const auto Band = [&](int32_t k) {
            const TBand B = ThreadBand(H, Bands, k);
            // Kept local: the bands' entries share a cache line.
            auto [Mn, Mx] = Ext[size_t(k)];
            for (int32_t y = B.First; y < B.First + B.Count; ++y)
                Kernel(RS[size_t(y)], N, Mn, Mx);
            Ext[size_t(k)] = {Mn, Mx};
        };
        if (Bands <= 1)
            Band(0);
        else
            ThreadRunBands(Bands, Band);
        C Mn = Ext[0].first, Mx = Ext[0].second;
        for (const auto &[BMin, BMax] : Ext) {
            Mn = std::min(Mn, BMin);
            Mx = std::max(Mx, BMax);
        }
        Min = double(Mn);
        Max = double(Mx);
    }
}

// Dst := S - Src, both of type T, channel by channel as MapItem computes it;
// S is the sum of Src's extremes.
template <class T> void ReflectRowsTyped(int32_t Dst, int32_t Src, int32_t W, int32_t H, double S)
{
    using C = TItemChan<T>;
    if (ArrGetWidth(Dst) != W || ArrGetHeight(Dst) < H)
        return;
    const size_t N = size_t(W) * (ItemIsColour<T> ? 3 : 1);
    if constexpr (std::is_integral_v<C>) {
        // Every channel V lies between the extremes, so S - V does too: the
        // item's own width holds it, and arithmetic modulo 2^n gives it
        // exactly, with as many items per vector as the width allows.
        using U = std::make_unsigned_t<C>;
        const U SU = U(int64_t(S));
        MapChannelRows<C>(Dst, Src, N, H, [SU](C V) { return C(U(SU - U(V))); });
        return;
    }
    MapChannelsOrTable<C>(Dst, Src, N, H, [S](C V) {
        if constexpr (ItemIsColour<T>)
            return StoreFinite<C>(double(float(S - double(float(V)))));
        else
            return StoreFinite<C>(S - double(V));
    });
}

// The typed loop for Fn when it is one of the program's operations and all
// three arrays hold Type; false, doing nothing, otherwise.
bool CombineTyped(int32_t Dst, int32_t A, int32_t B, int32_t Type, int32_t W, int32_t H, TMathFunc2 Fn)
{
    if (ArrGetItemType(Dst) != Type || ArrGetItemType(B) != Type)
        return false;
    return WithOwnOp(Fn, [&]<TPxlOpKind Op>() {
        ItemDispatch<TPxlItems>(Type, [&]<class T>(std::type_identity<T>) {
            if constexpr (std::is_integral_v<T> && (Op != TPxlOpKind::Div || sizeof(T) <= 2))
                MapRowsTyped<T>(Dst, A, B, W, H, TPxlItemWise{[](T X, T Y) { return IntOpAt<T, Op>(X, Y); }});
            else // a lambda, so that the operation is inlined, not called through a pointer
                MapRowsTyped<T>(Dst, A, B, W, H, [](double X, double Y) { return OpAt<Op>(X, Y); });
        });
    });
}

// ---- a constant operand -------------------------------------------------------------

// Dst := Op(Src, S) for Dst and Src of type T, channel by channel, each channel
// exactly as MapLines computes it: a grey item in doubles and the writer's
// store, a colour channel in singles first. S is not a NaN, so integer
// results are never NaN either.
template <class T, TPxlOpKind Op> void ScalarRowsTyped(int32_t Dst, int32_t Src, int32_t W, int32_t H, double S)
{
    using C = TItemChan<T>;
    constexpr size_t NC = ItemIsColour<T> ? 3 : 1;
    const size_t N = size_t(W) * NC;
    const double SF = SatSingle(S);
    const auto One = [=](C V) {
        if constexpr (ItemIsColour<T>)
            return StoreFinite<C>(double(float(OpAt<Op>(double(float(V)), SF))));
        else
            return StoreFinite<C>(OpAt<Op>(double(V), S));
    };
    if constexpr (std::is_integral_v<C> && !ItemIsColour<T> && Op != TPxlOpKind::Div) {
        // Whole constants of moderate size give exact integer results, which
        // the doubles also give (or clamp alike), and the loop vectorises.
        constexpr double Limit = sizeof(C) <= 2 ? 32768.0 : 1073741824.0;
        if (S == std::trunc(S) && std::fabs(S) <= Limit) {
            using Wide = std::conditional_t<sizeof(C) <= 2, int32_t, int64_t>;
            const auto SI = Wide(S);
            MapChannelRows<C>(Dst, Src, N, H, [SI](C V) {
                Wide R;
                if constexpr (Op == TPxlOpKind::Add)
                    R = Wide(V) + SI;
                else if constexpr (Op == TPxlOpKind::Sub)
                    R = Wide(V) - SI;
                else
                    R = Wide(V) * SI;
                return C(std::clamp<Wide>(R, std::numeric_limits<C>::min(), std::numeric_limits<C>::max()));
            });
            return;
        }
    }
    MapChannelsOrTable<C>(Dst, Src, N, H, One);
}

} // namespace

const TPxlLineCodec *PxlLineCodec(int32_t ItemType)
{
    const TPxlLineCodec *C = nullptr;
    ItemDispatch<TPxlItems>(ItemType, [&]<class T>(std::type_identity<T>) { C = &CodecOf<T>; });
    return C;
}

bool ArrSameDimsType(int32_t A, int32_t B, bool CheckType)
{
    if (!ArrSameDims(A, B))
        return false;
    return !CheckType || ArrGetItemType(A) == ArrGetItemType(B);
}

bool ArrCopySize(int32_t Dst, int32_t Src, int32_t &W, int32_t &H)
{
    W = ArrGetWidth(Src);
    H = ArrGetHeight(Src);
    ArrResize(Dst, W, H, 1);
    return true;
}

bool ArrFillRect(int32_t Handle, double Value, int32_t X, int32_t Y, int32_t W, int32_t H)
{
    if (!ArrClipRect(Handle, X, Y, W, H))
        return false;
    const int32_t Type = ArrGetItemType(Handle);
    if (!PxlLineCodec(Type))
        return false;
    TArrSessions Session;
    if (!Session.Open({}, Handle))
        return false;
    const TRGBF32 Colour = CnvGreyToRGBF32(Value);
    const bool Known = ItemDispatch<TPxlItems>(Type, [&]<class T>(std::type_identity<T>) {
        const T Item = ItemIsColour<T> ? FromColour<T>(Colour) : FromGrey<T>(Value);
        FillRows<T>(Handle, Item, X, Y, W, H);
    });
    Session.Close();
    return Known;
}

bool ArrInvertRange(int32_t Dst, int32_t Src)
{
    if (!ArrIsValid(Dst) || !ArrIsValid(Src))
        return false;
    int32_t W = 0, H = 0;
    ArrCopySize(Dst, Src, W, H);
    const bool Colour = ArrIsRGB(Src);
    const int32_t Type = ArrGetItemType(Src);
    if (!PxlLineCodec(Type) || !PxlLineCodec(ArrGetItemType(Dst)))
        return false;
    // Integer channels find their extremes in the operation's own session;
    // the others ask the statistics first, which open sessions of their own.
    bool OwnExtremes = false;
    ItemDispatch<TPxlItems>(Type, [&]<class T>(std::type_identity<T>) {
        OwnExtremes = std::is_integral_v<TItemChan<T>>;
    });
    double Min = 0, Max = 0;
    if (!OwnExtremes) {
        if (Colour)
            ArrRGBMinMax(Src, Min, Max, 0, 0, W, H);
        else
            ArrMinMaxRect(Src, Min, Max, -1, -1, -1, -1);
    }
    TArrSessions Sessions;
    if (!Sessions.Open({Src}, Dst))
        return false;
    if (OwnExtremes)
        ItemDispatch<TPxlItems>(Type, [&]<class T>(std::type_identity<T>) { IntExtremes<T>(Src, W, H, Min, Max); });
    // A constant source reflects onto itself: every pixel is written, so Dst
    // never keeps what it held before.
    const double S = Min + Max;
    if (ArrGetItemType(Dst) == Type) {
        ItemDispatch<TPxlItems>(Type,
                                [&]<class T>(std::type_identity<T>) { ReflectRowsTyped<T>(Dst, Src, W, H, S); });
    } else if (Colour) {
        MapLines<TRGBF32>(Dst, {Src}, W, H, [S](const auto &In, size_t x) {
            const TRGBF32 &C = In[0][x];
            return TRGBF32{float(S - C.b), float(S - C.g), float(S - C.r)};
        });
    } else {
        MapLines<double>(Dst, {Src}, W, H, [S](const auto &In, size_t x) { return S - In[0][x]; });
    }
    Sessions.Close();
    return true;
}

bool ArrCombine(int32_t Dst, int32_t A, int32_t B, TMathFunc2 Fn)
{
    if (!ArrSameDims(A, B))
        return false;
    int32_t W = 0, H = 0;
    ArrCopySize(Dst, A, W, H);
    const int32_t Type = ArrGetItemType(A);
    if (!Fn || !PxlLineCodec(Type))
        return true;
    TArrSessions Sessions;
    if (!Sessions.Open({A, B}, Dst))
        return true;
    if (CombineTyped(Dst, A, B, Type, W, H, Fn)) {
        // done by the operation's own loop
    } else if (ItemTypeIsColour(Type)) {
        MapLines<TRGBF32>(Dst, {A, B}, W, H, [Fn](const auto &In, size_t x) {
            TRGBF32 R;
            MathVec3Op(R, In[0][x], In[1][x], Fn);
            return R;
        });
    } else {
        MapLines<double>(Dst, {A, B}, W, H,
                         [Fn](const auto &In, size_t x) { return Fn(In[0][x], In[1][x]); });
    }
    Sessions.Close();
    return true;
}

bool ArrCombineScalar(int32_t Dst, int32_t Src, double S, TMathFunc2 Fn)
{
    int32_t W = 0, H = 0;
    ArrCopySize(Dst, Src, W, H);
    const int32_t Type = ArrGetItemType(Src);
    if (!Fn || !PxlLineCodec(Type))
        return true;
    TArrSessions Sessions;
    if (!Sessions.Open({Src}, Dst))
        return true;
    // The program's operations on one item type take a loop of their own; a
    // NaN constant keeps the per-pixel path, which raises where it must.
    const bool Typed = ArrGetItemType(Dst) == Type && !std::isnan(S) && ArrGetWidth(Dst) == W &&
                       ArrGetHeight(Dst) >= H && WithOwnOp(Fn, [&]<TPxlOpKind Op>() {
                           ItemDispatch<TPxlItems>(Type, [&]<class T>(std::type_identity<T>) {
                               ScalarRowsTyped<T, Op>(Dst, Src, W, H, S);
                           });
                       });
    if (Typed) {
        // done by the operation's own loop
    } else if (ItemTypeIsColour(Type)) {
        const float SF = SatSingle(S);
        MapLines<TRGBF32>(Dst, {Src}, W, H, [Fn, SF](const auto &In, size_t x) {
            TRGBF32 R;
            MathVec3ScalarOp(R, In[0][x], SF, Fn);
            return R;
        });
    } else {
        MapLines<double>(Dst, {Src}, W, H, [Fn, S](const auto &In, size_t x) { return Fn(In[0][x], S); });
    }
    Sessions.Close();
    return true;
}

bool ArrShift(int32_t Dst, int32_t Src, int32_t DX, int32_t DY, double FillValue)
{
    if (!ArrIsValid(Dst) || !ArrIsValid(Src))
        return false;
    const int32_t T = ArrGetItemType(Src);
    const int32_t W = ArrGetWidth(Src), H = ArrGetHeight(Src);
    if (ArrGetItemType(Dst) != T || !ArrSameDims(Dst, Src)) {
        if (!ArrReshape(Dst, W, H, 1, T, ArrGetItemSize(Src)))
            return false;
    }
    {
        TArrSessions Sessions;
        if (!Sessions.Open({Src}, Dst))
            return false;
        const int64_t Size = ArrGetItemSize(Src);
        // Columns that stay inside after the move, as a source run.
        const int64_t SX0 = std::max<int64_t>(0, -int64_t(DX));
        const int64_t SX1 = std::min<int64_t>(W, int64_t(W) - DX);
        if (SX1 > SX0) {
            const size_t Bytes = size_t((SX1 - SX0) * Size);
            // Moving down, the rows are taken from the bottom up so that an
            // in-place shift reads every row before it is overwritten.
            const int64_t DY64 = DY;
            for (int64_t k = 0; k < H; ++k) {
                const int64_t g = DY64 >= 0 ? H - 1 - k : k;
                const int64_t y = g + DY64;
                if (y < 0 || y >= H)
                    continue;
                const uint8_t *S = Line(Src, int32_t(g));
                uint8_t *D = Line(Dst, int32_t(y));
                if (!S || !D)
                    continue;
                std::memmove(D + (SX0 + DX) * Size, S + SX0 * Size, Bytes);
            }
        }
        Sessions.Close();
    }
    // The uncovered strips, at most the whole array.
    const int32_t Rows = int32_t(std::min<int64_t>(std::abs(int64_t(DY)), H));
    const int32_t Cols = int32_t(std::min<int64_t>(std::abs(int64_t(DX)), W));
    if (Rows > 0)
        ArrFillRect(Dst, FillValue, 0, DY > 0 ? 0 : H - Rows, W, Rows);
    if (Cols > 0)
        ArrFillRect(Dst, FillValue, DX > 0 ? 0 : W - Cols, 0, Cols, H);
    return true;
}

void ArrSwapRB(int32_t Handle)
{
    const int32_t Type = ArrGetItemType(Handle);
    if (!ItemTypeIsColour(Type))
        return;
    const int32_t W = ArrGetWidth(Handle);
    const int32_t Lines = ArrGetHeight(Handle) * std::max(ArrGetDepth(Handle), 1);
    bool Old = false;
    ArrExchangeRangeChecking(Handle, false, Old);
    try {
        ItemDispatch<TItemsColour>(
            Type, [&]<class T>(std::type_identity<T>) { SwapRows<TItemChan<T>>(Handle, Lines, W); });
    } catch (...) {
        ArrSetRangeChecking(Handle, Old);
        throw;
    }
    ArrSetRangeChecking(Handle, Old);
}
