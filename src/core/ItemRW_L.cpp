/*
 * Moves single items between a line and the header's value by calling the conversion procedure
 * stored in the same header. The select functions put a checked or an unchecked variant into a
 * TProcRW, so the kind of range handling is settled before items are processed. Both readers share
 * ZeroItem as their fallback source.
 */
#include "core/ItemRW_L.h"

#include "core/Errors_L.h"

#include <cstring>

alignas(16) uint8_t ZeroItem[ZeroItemSize];

namespace {

constexpr uint64_t kMaxOffset = (uint64_t(1) << 30) - 1;

[[noreturn, gnu::cold, gnu::noinline]] void RaiseRange() { throw ERangeError(); }

// Byte offset of item X; a negative X fails even for items of size 0.
inline size_t CheckedOffset(int32_t X, int32_t Size)
{
    const int64_t Off = int64_t(X) * Size;
    // As unsigned, a negative product becomes huge and fails the same comparison: X = -1 with Size
    // 4 gives 2^64 - 4.
    if ((uint64_t(Off) > kMaxOffset) | (X < 0)) [[unlikely]]
        RaiseRange();
    return size_t(Off);
}

} // namespace

void ItemReadUnchecked(int32_t X, THeaderRW &Hdr)
{
    const void *Src = ZeroItem;
    if (Hdr.pRowRead)
        Src = Hdr.pRowRead + CheckedOffset(X, Hdr.iSizeItemRead);
    Hdr.ProcReadItemToVal(Hdr.pReadVal, Src);
}

void ItemReadChecked(int32_t X, THeaderRW &Hdr)
{
    const bool In = Hdr.pRowRead && X >= 0 && X < Hdr.iNumItemsRead;
    Hdr.ResRW = In;
    // The size_t casts run only when In holds, so X is not negative here.
    const void *Src = In ? Hdr.pRowRead + size_t(X) * size_t(Hdr.iSizeItemRead) : ZeroItem;
    Hdr.ProcReadItemToVal(Hdr.pReadVal, Src);
}

void ItemWriteUnchecked(int32_t X, THeaderRW &Hdr)
{
    if (Hdr.pRowWrite)
        Hdr.ProcWriteValToItem(Hdr.pRowWrite + CheckedOffset(X, Hdr.iSizeItemWrite),
                               Hdr.pWriteVal);
}

void ItemWriteChecked(int32_t X, THeaderRW &Hdr)
{
    const bool In = Hdr.pRowWrite && X >= 0 && X < Hdr.iNumItemsWrite;
    Hdr.ResRW = In;
    if (In)
        Hdr.ProcWriteValToItem(Hdr.pRowWrite + size_t(X) * size_t(Hdr.iSizeItemWrite),
                               Hdr.pWriteVal);
}

void ItemReadProcSelect(bool Check, TProcRW &Proc)
{
    Proc = Check ? &ItemReadChecked : &ItemReadUnchecked;
}

void ItemWriteProcSelect(bool Check, TProcRW &Proc)
{
    Proc = Check ? &ItemWriteChecked : &ItemWriteUnchecked;
}

void ItemRWInit() { std::memset(ZeroItem, 0, sizeof ZeroItem); }
