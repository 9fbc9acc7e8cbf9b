/*
 * Converts single items between type codes and supplies the element arithmetic, both reached
 * through procedure pointers. Pick chooses at compile time what each code pair gets: a byte copy,
 * a numeric conversion, a channel exchange, an HSV conversion, a text assignment or nullptr. The
 * choices form the constant kCells, which CopyVarInit copies into the writable CopyVarTable while
 * it sets the arithmetic pointers. Numeric cells load the source, pass each scalar or channel
 * through FromInt or FromFloat, and store the result. The pointers are null before CopyVarInit and
 * after CopyVarDone, and the writes are unsynchronised, so neither may overlap with use of the
 * table.
 */
#include "core/CopyVar_L.h"

#include "core/Errors_L.h"
#include "core/ItemTraits_L.h"
#include "platform/CodePage.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

TCopyVarTable CopyVarTable{};

TArithF64Proc CopyVarAddF64 = nullptr;
TArithF64Proc CopyVarSubF64 = nullptr;
TArithF64Proc CopyVarMulF64 = nullptr;
TArithF64Proc CopyVarDivF64 = nullptr;
TArithI64Proc CopyVarAddI64 = nullptr;
TArithI64Proc CopyVarSubI64 = nullptr;
TArithI64Proc CopyVarMulI64 = nullptr;
TArithI64Proc CopyVarDivI64 = nullptr;

namespace {

// Kept out of line so that the cells stay small.
[[noreturn, gnu::cold, gnu::noinline]] void RaiseNaN() { throw EInvalidOp(); }
[[noreturn, gnu::cold, gnu::noinline]] void RaiseIntOverflow() { throw EIntOverflow(); }

// ---- item codes as C++ types ------------------------------------------------

template <int32_t C> using Stor = typename TItemOf<C>::type;

template <int32_t C>
constexpr bool IsInt = C == itByte || C == itWord || C == itInt16 || C == itWord32 || C == itInt32 || C == itInt64;
template <int32_t C> constexpr bool IsFloat = C == itFloat32 || C == itFloat64 || C == itFloat80;
template <int32_t C> constexpr bool IsScalar = IsInt<C> || IsFloat<C>;
template <int32_t C>
constexpr bool IsColour =
    C == itRGB24 || C == itRGB48 || C == itRGBF32 || C == itRGBF64 || C == itRGBF80;
template <int32_t C> constexpr bool IsValue = IsScalar<C> || IsColour<C>;

// The scalar type whose rules a colour channel follows.
template <int32_t C>
constexpr int32_t ChanCode = C == itRGB24    ? itByte
                             : C == itRGB48  ? itWord
                             : C == itRGBF32 ? itFloat32
                             : C == itRGBF64 ? itFloat64
                                             : itFloat80;

// The grey of a colour is a double that is clamped like a value of the
// colour's float precision; integer colours give small greys that need none.
template <int32_t C> constexpr int32_t GreyCode = IsFloat<ChanCode<C>> ? ChanCode<C> : itFloat32;

// Single, double, extended: narrowing to a lower rank clamps to that rank's limit.
constexpr int FloatRank(int32_t C) { return C == itFloat64 ? 1 : C == itFloat80 ? 2 : 0; }
// Both limits lie slightly below the largest finite value of their type, so a clamped number stays
// finite after it is narrowed.
constexpr double FloatLimit(int32_t C) { return C == itFloat32 ? 3.4e38 : 1.7e308; }

// memcpy reads the item from any byte address; dereferencing a cast pointer would require an
// aligned one.
template <class T> inline T LoadRaw(const void *P)
{
    T V;
    std::memcpy(&V, P, sizeof V);
    return V;
}

template <class T> inline void StoreRaw(void *P, const T &V) { std::memcpy(P, &V, sizeof V); }

// ---- scalar rules -----------------------------------------------------------

template <class TD, class TS> inline TD SatInt(TS V)
{
    // std::cmp_less compares true values across signedness. For int32 -1 going to uint32 it sees
    // -1 < 0 and returns 0, where a plain < would first turn -1 into 4294967295.
    if (std::cmp_less(V, std::numeric_limits<TD>::min()))
        return std::numeric_limits<TD>::min();
    if (std::cmp_greater(V, std::numeric_limits<TD>::max()))
        return std::numeric_limits<TD>::max();
    return TD(V);
}

// Clamp to the destination's range, then truncate toward zero.
template <class T> inline T FloatToInt(double X)
{
    if constexpr (std::is_same_v<T, int64_t>) {
        // double(INT64_MAX) is 2^63, which int64 cannot hold.
        if (X >= 0x1p63)
            return std::numeric_limits<int64_t>::max();
        // -2^63 is exactly representable as a double, so the lower bound is inclusive while the
        // upper one above is not.
        if (X >= -0x1p63)
            return int64_t(X);
    } else {
        // Limits of types up to 32 bits convert to double exactly. For a byte, 300.0 gives 255,
        // 254.9 gives 254, and -0.5 fails the X >= Lo test and gives 0.
        constexpr double Lo = double(std::numeric_limits<T>::min());
        constexpr double Hi = double(std::numeric_limits<T>::max());
        if (X > Hi)
            return std::numeric_limits<T>::max();
        if (X >= Lo)
            return T(X);
    }
    // NaN fails every comparison above, so it arrives here together with the values that are too
    // small. Testing it last spares in-range values the check.
    if (std::isnan(X))
        RaiseNaN();
    return std::numeric_limits<T>::min();
}

// Integer to float needs no clamp, since even int64 lies far inside single range, but it may
// round: 16777217 becomes 16777216 in single precision.
template <int32_t D, class TS> inline Stor<D> FromInt(TS V)
{
    if constexpr (IsInt<D>)
        return SatInt<Stor<D>>(V);
    else
        return Stor<D>(V);
}

// X holds a value of float code S (or a grey clamped like one).
template <int32_t D, int32_t S> inline Stor<D> FromFloat(double X)
{
    if constexpr (IsInt<D>) {
        return FloatToInt<Stor<D>>(X);
    } else {
        // Only narrowing clamps: a double 1e39 going to single becomes 3.4e38, and so does
        // infinity. NaN fails both comparisons and stays NaN.
        if constexpr (FloatRank(S) > FloatRank(D)) {
            constexpr double L = FloatLimit(D);
            if (X > L)
                X = L;
            else if (X < -L)
                X = -L;
        }
        return Stor<D>(X);
    }
}

template <int32_t D, int32_t S> inline Stor<D> ConvScalar(Stor<S> V)
{
    if constexpr (IsInt<S>)
        return FromInt<D>(V);
    else
        return FromFloat<D, S>(double(V));
}

// The weights add up to 1, so the grey stays within the range of the channels. For r 100, g 200, b
// 50 it is 30 + 118 + 5.5 = 153.5, which a byte destination truncates to 153.
template <class TC> inline double Grey(const TC &C)
{
    return 0.3 * double(C.r) + 0.59 * double(C.g) + 0.11 * double(C.b);
}

// ---- cells ------------------------------------------------------------------

template <size_t N> void CellCopy(void *Dst, const void *Src) { std::memcpy(Dst, Src, N); }

// R is built completely before the single store, so a NaN in the last channel converted cannot
// leave a half-written colour, and Dst may be the same address as Src.
template <int32_t D, int32_t S> void CellValue(void *Dst, const void *Src)
{
    const Stor<S> V = LoadRaw<Stor<S>>(Src);
    Stor<D> R;
    if constexpr (IsScalar<D> && IsScalar<S>) {
        R = ConvScalar<D, S>(V);
    } else if constexpr (IsScalar<D>) {
        R = FromFloat<D, GreyCode<S>>(Grey(V));
    } else if constexpr (IsScalar<S>) {
        // A scalar becomes a grey colour: it is converted once under the channel's rules and used
        // for all three channels.
        const Stor<ChanCode<D>> C = ConvScalar<ChanCode<D>, S>(V);
        R.b = C;
        R.g = C;
        R.r = C;
    } else {
        // Extended colour into double colour is a plain copy, unlike the scalars.
        constexpr int32_t CS = (D == itRGBF64 && S == itRGBF80) ? itFloat64 : ChanCode<S>;
        R.b = ConvScalar<ChanCode<D>, CS>(V.b);
        R.g = ConvScalar<ChanCode<D>, CS>(V.g);
        R.r = ConvScalar<ChanCode<D>, CS>(V.r);
    }
    StoreRaw(Dst, R);
}

// RGB into BGR of the same depth: the first and third element exchanged.
template <class TChan> void CellReverse(void *Dst, const void *Src)
{
    // The local copy lets Dst and Src be the same item: 10, 20, 30 becomes 30, 20, 10 in place.
    TChan C[3];
    std::memcpy(C, Src, sizeof C);
    std::swap(C[0], C[2]);
    std::memcpy(Dst, C, sizeof C);
}

void CellRgbToHsv(void *Dst, const void *Src)
{
    const TRGBF32 C = LoadRaw<TRGBF32>(Src);
    const double r = C.r, g = C.g, b = C.b;
    THSVF32 H{0, 0, 0};
    // NaN is handled first because std::max and std::min give results that depend on argument
    // order when one operand is NaN.
    if (std::isnan(r) || std::isnan(g) || std::isnan(b)) {
        H.h = H.s = H.v = std::numeric_limits<double>::quiet_NaN();
    } else {
        const double Max = std::max(r, std::max(g, b));
        const double Min = std::min(r, std::min(g, b));
        const double Delta = Max - Min;
        // A colour with a channel below 0 or above HSVScale is not converted; H keeps its zeros,
        // which is black.
        if (!(Min < 0 || Max > HSVScale)) {
            H.v = std::fabs(Max / HSVScale);
            H.s = Max != 0 ? Delta / Max : 0;
            // Saturation 0 means Delta is 0, so this test also guards the divisions by Delta; the
            // hue of a grey stays 0.
            if (H.s != 0) {
                double Hue;
                if (r == Max)
                    Hue = (g - b) / Delta;
                else if (g == Max)
                    Hue = 2 + (b - r) / Delta;
                else
                    Hue = 4 + (r - g) / Delta;
                Hue /= 6;
                // Reds that lean to blue come out negative. For 255, 0, 51 the hue is -0.2 / 6 =
                // -0.033, which wraps to 0.967.
                if (Hue < 0)
                    Hue += 1;
                H.h = Hue;
            }
        }
    }
    StoreRaw(Dst, H);
}

void CellHsvToRgb(void *Dst, const void *Src)
{
    const THSVF32 H = LoadRaw<THSVF32>(Src);
    const double V = H.v, S = H.s;
    double r = 0, g = 0, b = 0;
    // Tested before the rest so that value 0 gives black even when the hue or saturation is NaN.
    if (V == 0) {
    } else if (S == 0) {
        r = g = b = V;
    } else if (std::isnan(H.h)) {
        r = g = b = H.h;
    } else {
        // Hue 1 is the same red as hue 0; left as it is, it would give I = 6 and fall outside the
        // sectors.
        const double Hue = H.h == 1 ? 0 : H.h;
        const double I = std::trunc(6 * Hue); // kept in double: any hue is safe
        const double F = 6 * Hue - I;
        const double P = V * (1 - S);
        const double Q = V * (1 - S * F);
        const double T = V * (1 - S * (1 - F));
        // The range is checked before the cast because converting a huge double to int is
        // undefined. Hue 0.25 with S = V = 1 gives I = 1, F = 0.5, so r = 0.5, g = 1, b = 0; hue
        // 1.5 gives I = 9 and black.
        const int Sector = (I >= 0 && I <= 5) ? int(I) : -1;
        switch (Sector) {
        case 0: r = V, g = T, b = P; break;
        case 1: r = Q, g = V, b = P; break;
        case 2: r = P, g = V, b = T; break;
        case 3: r = P, g = Q, b = V; break;
        case 4: r = T, g = P, b = V; break;
        case 5: r = V, g = P, b = Q; break;
        default: break;
        }
    }
    TRGBF32 C;
    C.r = float(r * HSVScale);
    C.g = float(g * HSVScale);
    C.b = float(b * HSVScale);
    StoreRaw(Dst, C);
}

// Text items are live Qt objects, so Dst must already be constructed. Assignment keeps the shared
// data's reference counts right, which a byte copy would break.
void CellText8(void *Dst, const void *Src)
{
    *static_cast<QByteArray *>(Dst) = *static_cast<const QByteArray *>(Src);
}

void CellText16(void *Dst, const void *Src)
{
    *static_cast<QString *>(Dst) = *static_cast<const QString *>(Src);
}

void CellText16To8(void *Dst, const void *Src)
{
    *static_cast<QByteArray *>(Dst) = PlatStringToAnsi(*static_cast<const QString *>(Src));
}

void CellText8To16(void *Dst, const void *Src)
{
    *static_cast<QString *>(Dst) = PlatAnsiToString(*static_cast<const QByteArray *>(Src));
}

// ---- the table, generated once at compile time -------------------------------

template <int32_t D, int32_t S> constexpr TCopyVarProc Pick()
{
    // The first matching branch wins. Codes outside IsValue get no automatic copy onto themselves,
    // so each such pair needs its own branch.
    if constexpr (IsValue<D> && IsValue<S>) {
        if constexpr (D == S)
            return &CellCopy<sizeof(Stor<D>)>;
        else
            return &CellValue<D, S>;
    } else if constexpr (D == itRaw && IsValue<S>) {
        // Raw data has no size of its own here; the typed side decides how many bytes move, in
        // both directions.
        return &CellCopy<sizeof(Stor<S>)>;
    } else if constexpr (S == itRaw &&
                         (IsScalar<D> || D == itRGB24 || D == itRGB48 || D == itRGBF32)) {
        return &CellCopy<sizeof(Stor<D>)>;
    } else if constexpr (D == itBool8 && S == itBool8) {
        return &CellCopy<1>;
    } else if constexpr (D == itPtr32 && S == itPtr32) {
        // The width is that of a pointer on the build platform, 8 bytes on a 64-bit one.
        return &CellCopy<sizeof(void *)>;
    } else if constexpr (D == itBGR24 && S == itRGB24) {
        return &CellReverse<uint8_t>;
    } else if constexpr (D == itBGR48 && S == itRGB48) {
        return &CellReverse<uint16_t>;
    } else if constexpr (D == itBGRF32 && S == itRGBF32) {
        return &CellReverse<float>;
    } else if constexpr (D == itHSVF32 && S == itRGBF32) {
        return &CellRgbToHsv;
    } else if constexpr (D == itRGBF32 && S == itHSVF32) {
        return &CellHsvToRgb;
    } else if constexpr (D == itText8 && S == itText8) {
        return &CellText8;
    } else if constexpr (D == itText16 && S == itText16) {
        return &CellText16;
    } else if constexpr (D == itText8 && S == itText16) {
        return &CellText16To8;
    } else if constexpr (D == itText16 && S == itText8) {
        return &CellText8To16;
    } else {
        return nullptr;
    }
}

using TCellRow = std::array<TCopyVarProc, TypeCodeCount>;

template <int32_t D, size_t... S> constexpr TCellRow MakeRow(std::index_sequence<S...>)
{
    // S counts up from 0, so a procedure's position in the row equals its source code; MakeCells
    // does the same for destinations.
    return TCellRow{Pick<D, int32_t(S)>()...};
}

template <size_t... D> constexpr TCopyVarTable MakeCells(std::index_sequence<D...>)
{
    return TCopyVarTable{MakeRow<int32_t(D)>(std::make_index_sequence<TypeCodeCount>{})...};
}

constexpr TCopyVarTable kCells = MakeCells(std::make_index_sequence<TypeCodeCount>{});

// ---- element arithmetic -----------------------------------------------------

void AddF64(double &R, const double &A, const double &B) { R = A + B; }
void SubF64(double &R, const double &A, const double &B) { R = A - B; }
void MulF64(double &R, const double &A, const double &B) { R = A * B; }
// -0.0 also compares equal to 0 and gives 0, while a NaN divisor does not and gives NaN.
void DivF64(double &R, const double &A, const double &B) { R = B == 0 ? 0 : A / B; }

void AddI64(int64_t &R, const int64_t &A, const int64_t &B)
{
    // The builtin writes a wrapped value on overflow, so it goes to T: R keeps its old value when
    // the throw happens.
    int64_t T;
    if (__builtin_add_overflow(A, B, &T))
        RaiseIntOverflow();
    R = T;
}

void SubI64(int64_t &R, const int64_t &A, const int64_t &B)
{
    int64_t T;
    if (__builtin_sub_overflow(A, B, &T))
        RaiseIntOverflow();
    R = T;
}

void MulI64(int64_t &R, const int64_t &A, const int64_t &B)
{
    int64_t T;
    if (__builtin_mul_overflow(A, B, &T))
        RaiseIntOverflow();
    R = T;
}

void DivI64(int64_t &R, const int64_t &A, const int64_t &B)
{
    if (B == 0) {
        R = 0;
        return;
    }
    // The one quotient that does not fit: -2^63 / -1 is 2^63, one more than int64 can hold.
    if (B == -1 && A == std::numeric_limits<int64_t>::min())
        RaiseIntOverflow();
    R = A / B;
}

} // namespace

void CopyVarSelect(int32_t Dst, int32_t Src)
{
    if (!TypeIsValidCode(Dst) || !TypeIsValidCode(Src))
        return;
    CopyVarTable[Dst][Src] = kCells[Dst][Src];
}

void CopyVarFillTable()
{
    for (int32_t D = 0; D < TypeCodeCount; ++D)
        for (int32_t S = 0; S < TypeCodeCount; ++S) {
            // CopyVarSelect returns without writing for a code that TypeIsValidCode rejects, so
            // the cell is emptied here first.
            CopyVarTable[D][S] = nullptr;
            CopyVarSelect(D, S);
        }
}

void CopyVarInit()
{
    CopyVarFillTable();
    CopyVarAddF64 = &AddF64;
    CopyVarSubF64 = &SubF64;
    CopyVarMulF64 = &MulF64;
    CopyVarDivF64 = &DivF64;
    CopyVarAddI64 = &AddI64;
    CopyVarSubI64 = &SubI64;
    CopyVarMulI64 = &MulI64;
    CopyVarDivI64 = &DivI64;
}

void CopyVarDone()
{
    CopyVarTable = TCopyVarTable{};
    CopyVarAddF64 = CopyVarSubF64 = CopyVarMulF64 = CopyVarDivF64 = nullptr;
    CopyVarAddI64 = CopyVarSubI64 = CopyVarMulI64 = CopyVarDivI64 = nullptr;
}
