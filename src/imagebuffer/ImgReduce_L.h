#pragma once
// Reducing an array by blocks: every block of Kx x Ky items becomes one item,
// its top-left item, its sum or its mean. The resizer's whole-number
// reductions and the panorama's zoom levels both come here.
#include <cstdint>

enum class TBlockOp : uint8_t {
    // The block's top-left item, in the source's item type.
    Pick,
    // The block's sum as Double: exact for integer items of up to 32 bits;
    // other items add from 0 row by row, item by item, as one sum would.
    Sum,
    // That sum over the number of items the block holds, as Single.
    Mean,
};

struct TBlockReduce {
    TBlockOp Op = TBlockOp::Sum;
    int32_t Kx = 1, Ky = 1;
    // The partial blocks at the right and bottom edges give one more column
    // and row; without, they are left out.
    bool Edges = false;
    // At most this many workers, 0: the machine's. The result has the same
    // bits on any number.
    int32_t Workers = 0;
};

// Dst(x, y) := R.Op over the block whose top-left item is Src(Kx x, Ky y),
// converted to Dst's item type (a pick into an array of Src's type copies the
// items). Sums and means take the grey item types, picks every type. False for
// a factor below 1, Dst being Src or smaller than the result, an item type the
// operation does not take, and arrays that cannot be opened or read.
bool ImgReduceBlocks(int32_t Src, int32_t Dst, const TBlockReduce &R);

// N Single values into items of Type at Dst, as the item conversions store
// them (saturated, Byte truncated, other integers rounded halves to even), on
// whole lines; a NaN, which the conversions refuse for integers, becomes 0.
// False for the types the conversions refuse (Int64).
bool ImgStoreSingles(void *Dst, int32_t Type, const float *Values, int32_t N);
