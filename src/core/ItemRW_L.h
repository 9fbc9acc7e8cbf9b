#pragma once
// The read and write procedures of the line reader/writer header: item X of
// the current line is converted through the header's conversion cell into or
// out of the header's value. A read with no line (or, checked, outside it)
// yields the zero item, converted like any other item.
#include "core/Type_H.h"

#include <cstdint>

constexpr int32_t ZeroItemSize = 256;
// All zero, larger than any item: 0, black, false, nil, an empty string.
alignas(16) extern uint8_t ZeroItem[ZeroItemSize];

// X times the item size must stay within 0..2^30-1 when a line is set, else
// ERangeError. ResRW is left alone.
void ItemReadUnchecked(int32_t X, THeaderRW &Hdr);
void ItemWriteUnchecked(int32_t X, THeaderRW &Hdr);
// ResRW tells whether X lies in the line (and a line is set); a read outside
// it yields the zero item, a write outside it writes nothing.
void ItemReadChecked(int32_t X, THeaderRW &Hdr);
void ItemWriteChecked(int32_t X, THeaderRW &Hdr);

void ItemReadProcSelect(bool Check, TProcRW &Proc);
void ItemWriteProcSelect(bool Check, TProcRW &Proc);

void ItemRWInit();
