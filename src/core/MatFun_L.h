#pragma once
// Arithmetic that stays finite (overflowing operands and tiny divisors give
// 0), signed logarithm and square root, channel-wise operations on float
// colours, quicksorts, the least-squares line and linear interpolation of
// numbers and colours. The thresholds are shared by every caller and must not
// drift: 3.4e38 for sums, 3.4e19 for products, 1e-12 for divisors, 88 for
// exponents and 1e-6 for interpolation spans.
#include "core/Number_L.h"
#include "core/Type_H.h"

#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

using TMathFunc2 = double (*)(double A, double B);
// Negative, zero or positive as the item at A sorts before, with or after B.
using TMathCompare = int32_t (*)(const void *A, const void *B);

// Both tests are taken (no branch between them): the rule is the same and the
// smoothing and summing loops that call it stay free of jumps.
inline double MathSafeAdd(double A, double B)
{
    return ((std::fabs(A) < 3.4e38) & (std::fabs(B) < 3.4e38)) ? A + B : 0.0;
}

inline double MathSafeSub(double A, double B)
{
    return std::fabs(A) < 3.4e38 && std::fabs(B) < 3.4e38 ? A - B : 0.0;
}

inline double MathSafeMul(double A, double B)
{
    return std::fabs(A) < 3.4e19 && std::fabs(B) < 3.4e19 ? A * B : 0.0;
}

inline double MathSafeDiv(double A, double B)
{
    return std::fabs(B) <= 1e-12 ? 0.0 : A / B;
}

inline double MathSafeSqr(double X)
{
    return MathSafeMul(X, X);
}

// ln(abs(X)) carrying the sign of X; 0 for 0.
inline double MathSignedLn(double X)
{
    if (X > 0)
        return std::log(X);
    if (X < 0)
        return -std::log(-X);
    return X == 0 ? 0.0 : X;
}

inline double MathSignedSqrt(double X)
{
    if (std::fabs(X) <= 1e-12)
        return 0.0;
    return std::copysign(std::sqrt(std::fabs(X)), X);
}

// The exponent is clipped to -88..88 so that the result fits a float.
inline double MathSafeExp(double X)
{
    if (std::fabs(X) > 88.0)
        X = std::copysign(88.0, X);
    return std::exp(X);
}

// A negative base goes through the signed logarithm: (-2)^2 gives 0.25.
inline double MathSafePower(double A, double B)
{
    if (std::fabs(B) <= 1e-12)
        return 1.0;
    if (std::fabs(A) <= 1e-12)
        return 0.0;
    return MathSafeExp(B * MathSignedLn(A));
}

inline double MathIdentity(double X)
{
    return X;
}

// Channels in the order b, g, r; R may be A or B.
inline void MathVec3Op(TRGBF32 &R, const TRGBF32 &A, const TRGBF32 &B, TMathFunc2 Fn)
{
    R.b = static_cast<float>(Fn(A.b, B.b));
    R.g = static_cast<float>(Fn(A.g, B.g));
    R.r = static_cast<float>(Fn(A.r, B.r));
}

inline void MathVec3ScalarOp(TRGBF32 &R, const TRGBF32 &A, float S, TMathFunc2 Fn)
{
    R.b = static_cast<float>(Fn(A.b, S));
    R.g = static_cast<float>(Fn(A.g, S));
    R.r = static_cast<float>(Fn(A.r, S));
}

// Ascending, not stable. Nothing happens for Count <= 1 or a null address.
void MathSortSingles(int32_t Count, float *Values);
void MathSortDoubles(int32_t Count, double *Values);
// Sorts Count items of ItemSize bytes so that Compare of neighbours is never
// positive. Nothing happens for a null Data or Compare.
void MathSortItems(void *Data, int32_t Count, int32_t ItemSize, TMathCompare Compare);

// Least-squares line through (X[i], Y[i]), i < N. When every X is the same the
// line is undetermined: the divisor 0 is replaced by 1 and the result is
// false. Throws ERangeError when N exceeds either array.
bool MathLinearFit(int32_t N, std::span<const double> X, std::span<const double> Y,
                   double &Slope, double &Intercept);

inline double MathLerp(double A, double B, double N, double I)
{
    if (std::fabs(N) < 1e-6)
        return A;
    return A + (B - A) / N * I;
}

// Colour number Step of Steps from C1 to C2, each channel rounded half to even
// and clamped to 0..255; C1 when Steps is 0. Throws EIntOverflow for
// Steps = INT32_MIN.
TRGB24 MathLerpColor(TRGB24 C1, TRGB24 C2, int32_t Steps, int32_t Step);

// Y at X on the line through (X1, Y1) and (X2, Y2), held at the end values
// outside X1..X2.
inline double MathInterpClamped(double X1, double X2, double X, double Y1, double Y2)
{
    if (X1 > X2) {
        NumSwapF(X1, X2);
        NumSwapF(Y1, Y2);
    }
    if (std::fabs(X2 - X1) < 1e-6 || X <= X1)
        return Y1;
    if (X >= X2)
        return Y2;
    const double Rise = (Y2 - Y1) * (X - X1);
    // Near the limits of a double the product overflows where the ratio does not.
    if (!std::isfinite(Rise))
        return Y1 + (Y2 - Y1) * ((X - X1) / (X2 - X1));
    return Y1 + Rise / (X2 - X1);
}

// Rounded halves away from zero and kept between Y1 and Y2.
inline int32_t MathInterpClampedInt(double X1, double X2, double X, int32_t Y1, int32_t Y2)
{
    int32_t V = NumRoundSatExt(MathInterpClamped(X1, X2, X, Y1, Y2));
    if (Y1 <= Y2)
        NumClamp(Y1, Y2, V);
    else
        NumClamp(Y2, Y1, V);
    return V;
}

// Cosine and sine of i / MathSinCosRadius for i = -N..N at index i + N.
inline constexpr int32_t MathSinCosRadius = 200;
extern int32_t MathSinCosN;
extern std::vector<double> MathCosTable;
extern std::vector<double> MathSinTable;

// Fills the tables on the first call; later calls only recompute N.
void MathBuildSinCosTables();
// Releases the tables.
void MatFunDone();
