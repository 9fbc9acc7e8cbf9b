#pragma once
// Item-run conversion between two item buffers of the data arrays.
#include <cstdint>

// Copies Count items from source item SrcIndex on into destination item
// DstIndex on (indexes count items, not bytes), converting each from SrcType to
// DstType. The same type on both sides is a raw block copy, safe when the two
// runs overlap in one buffer; converting runs must not overlap. Items need no
// alignment.
// False, with nothing written, for a nil buffer, Count 0, a type pair that is
// not converted, a same-type run of a size-0 item type or a run beyond the
// address space. False also when a conversion raises (a NaN source into an
// integer item): the items before it stay written.
bool ArrConvertRun(void *Dst, uint32_t DstIndex, int32_t DstType, const void *Src, uint32_t SrcIndex,
                   int32_t SrcType, uint32_t Count);
