#include "core/Number_L.h"

#include "core/Errors_L.h"

#include <cmath>

void NumRaiseInvalidOp()
{
    throw EInvalidOp();
}

void NumRaiseIntOverflow()
{
    throw EIntOverflow();
}

int32_t NumLog2Floor(int32_t N)
{
    if (N == INT32_MIN)
        NumRaiseIntOverflow();
    if (N == 0)
        throw ERangeError("Base-2 logarithm of 0");
    // The single-precision steps are kept on purpose, so that the FFT sizes
    // derived from this come out as they always have.
    const float A = static_cast<float>(N < 0 ? -N : N);
    const float L = static_cast<float>(std::log(static_cast<double>(A)) / std::log(2.0));
    return static_cast<int32_t>(std::floor(L));
}
