#pragma once
// Small numeric questions asked from every layer, many of them inside pixel
// loops: range tests, swaps, ordering, clamps, min/max, saturating conversion
// to int32, sign and integer base-2 logarithm. The trivial ones live here
// inline; the comparisons are written exactly as documented because callers
// rely on how they treat ties and values that are not numbers.
#include <cstdint>

// Out of line so the inline conversions stay small.
[[noreturn]] void NumRaiseInvalidOp();
[[noreturn]] void NumRaiseIntOverflow();

inline bool NumInRange(int32_t Lo, int32_t Hi, int32_t Value)
{
    return Lo <= Value && Value <= Hi;
}

// False for a value that is not a number.
inline bool NumInRangeF(double Lo, double Hi, double Value)
{
    return Lo <= Value && Hi >= Value;
}

inline bool NumInRangeExt(double Lo, double Hi, double Value)
{
    return NumInRangeF(Lo, Hi, Value);
}

inline void NumSwap(int32_t &A, int32_t &B)
{
    const int32_t T = A;
    A = B;
    B = T;
}

inline void NumSwapSingle(float &A, float &B)
{
    const float T = A;
    A = B;
    B = T;
}

inline void NumSwapF(double &A, double &B)
{
    const double T = A;
    A = B;
    B = T;
}

inline void NumSwapExt(double &A, double &B)
{
    NumSwapF(A, B);
}

// True when A and B were exchanged.
inline bool NumOrder(int32_t &A, int32_t &B)
{
    if (B < A) {
        NumSwap(A, B);
        return true;
    }
    return false;
}

inline bool NumOrderF(double &A, double &B)
{
    if (A > B) {
        NumSwapF(A, B);
        return true;
    }
    return false;
}

// Lo is applied first, so Lo > Hi always yields Hi.
inline void NumClamp(int32_t Lo, int32_t Hi, int32_t &Value)
{
    if (Value < Lo)
        Value = Lo;
    if (Value > Hi)
        Value = Hi;
}

inline void NumClampInt64(int64_t Lo, int64_t Hi, int64_t &Value)
{
    if (Value < Lo)
        Value = Lo;
    if (Value > Hi)
        Value = Hi;
}

inline void NumClampF(double Lo, double Hi, double &Value)
{
    if (Value < Lo)
        Value = Lo;
    if (Value > Hi)
        Value = Hi;
}

// Stepping past one end continues at the other.
inline void NumClampWrap(int32_t Lo, int32_t Hi, int32_t &Value)
{
    if (Value < Lo)
        Value = Hi;
    if (Value > Hi)
        Value = Lo;
}

inline int64_t NumMin64(int64_t A, int64_t B)
{
    return A < B ? A : B;
}

inline float NumMinSingle(float A, float B)
{
    return B > A ? A : B;
}

inline double NumMinF(double A, double B)
{
    return A < B ? A : B;
}

inline int32_t NumMax(int32_t A, int32_t B)
{
    return A < B ? B : A;
}

inline double NumMaxF(double A, double B)
{
    return A < B ? B : A;
}

// Saturates at -2147483647 (not -2147483648) and truncates toward zero.
inline int32_t NumTruncSat(double X)
{
    if (X < -2147483647.0)
        return -2147483647;
    if (X > 2147483647.0)
        return 2147483647;
    if (X != X)
        NumRaiseInvalidOp();
    return static_cast<int32_t>(X);
}

// Halves away from zero, saturating at the int32 limits. Done on the
// truncated integer and the exact remainder so that values just below a half
// (0.49999999999999994) are not pushed over it by the addition of 0.5.
inline int32_t NumRoundSat(double X)
{
    if (X < -2147483648.0)
        return INT32_MIN;
    if (X > 2147483647.0)
        return INT32_MAX;
    if (X != X)
        NumRaiseInvalidOp();
    int64_t T = static_cast<int64_t>(X);
    const double Frac = X - static_cast<double>(T);
    if (Frac >= 0.5)
        ++T;
    else if (Frac <= -0.5)
        --T;
    return static_cast<int32_t>(T);
}

inline int32_t NumRoundSatExt(double X)
{
    return NumRoundSat(X);
}

// Zero counts as positive.
inline double NumSignF(double X)
{
    return X < 0 ? -1.0 : 1.0;
}

inline double NumSignExt(double X)
{
    return NumSignF(X);
}

// floor(log2(abs(N))) computed through single precision, so that values just
// below a power of two from 2^21 on count as that power (2097151 gives 21).
// Throws EIntOverflow for INT32_MIN and ERangeError for 0.
int32_t NumLog2Floor(int32_t N);

// P + Offset; throws EIntOverflow when the address would wrap around.
inline void *NumPtrAdd(void *P, uint64_t Offset)
{
    uintptr_t R;
    if (__builtin_add_overflow(reinterpret_cast<uintptr_t>(P), Offset, &R))
        NumRaiseIntOverflow();
    return reinterpret_cast<void *>(R);
}
