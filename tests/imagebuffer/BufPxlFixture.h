#pragma once
// Arrays for the pixel drawing context's tests.
#include "imagebuffer/BufPxl_L.h"

#include "TestArray.h"

namespace {

// Filled with one byte value, or with a pattern (Fill below 0).
struct TBpArr : testutil::TTestArray {
    TBpArr(int32_t W, int32_t H, int32_t Type, int Fill = -1, int32_t Z = 1) : TTestArray(W, H, Type, Z)
    {
        FillBytes(Fill);
    }
};

inline void Restore(const TBpArr &A, tBufPxl &Bp)
{
    const TArrSession S(A.Handle, ArrSessionRead | ArrSessionWrite);
    BufPxlRestore(Bp, A.Handle);
}

} // namespace
