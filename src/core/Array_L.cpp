// The data-array table, the life of an array, header accessors, access
// sessions and item access. The swap layer is in Array_L_Swap.cpp.
#include "core/Array_L.h"

#include "core/Convert_L.h"
#include "core/CritSect_L.h"
#include "core/Errors_L.h"
#include "core/ItemTraits_L.h"
#include "core/Memory_L.h"

#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

// Keeps typed arrays of one to three dimensions behind integer handles: it creates, reshapes and
// frees them and reads, writes or fills their items. A handle indexes ArrTable, and its slot is
// live while bUsed is set. Creating an array reserves no data; opening a session allocates the
// block or reads it back from the swap file, item access needs such a session, and closing the
// last one may write the data out. Opening, closing, reshaping and freeing hold ArrSessionLock,
// while item access takes no lock and relies on the open session to keep the block in place.
// ArrInit comes first, since it allocates that lock.
TArrTable ArrTable;
std::vector<TOnResizeArrayEvent> ArrResizeHandlers;
std::vector<tSwapFileInfo> ArrSwapPool;
QString ArrSwapFolder;
QString ProgLogsFolder;

// Number of handles in range. Handle checks compare against it before calling ArrTable.Find, which
// makes no range check of its own. It is atomic because ArrGetLine reads it without the lock.
std::atomic<int32_t> ArrTableLength{0};
// -1 until ArrInit allocates it. Holders call one another, as ArrFree calls ArrCloseSession, so
// the same thread must be able to enter the lock again.
int32_t ArrSessionLock = -1;

namespace {

// Makes a second ArrInit or ArrDone do nothing, and lets ArrInit run again after ArrDone.
bool g_ArrInited = false;

// Sets the lengths together with the line size derived from them. nArrItemSize must already hold
// its new value: 640 items of 3 bytes give a line of 1920.
void ArrSetDims(TArrayHeader &H, int32_t X, int32_t Y, int32_t Z)
{
    H.nLenX = X;
    H.nLenY = Y;
    H.nLenZ = Z;
    H.nLineSize = int64_t(X) * H.nArrItemSize;
}

// The header when Handle lies inside the table; ERangeError otherwise.
TArrayHeader *ArrHeaderInTable(int32_t Handle)
{
    if (Handle < 0 || Handle >= ArrTableLength)
        throw ERangeError();
    // May be nullptr when no header of this chunk was ever taken, and a header found may belong to
    // a freed slot. A result therefore does not prove that the array is live.
    return ArrTable.Find(Handle);
}

[[noreturn]] void ArrRaise(const char *Text) { throw EPictoraError(Text); }

// A pointer session does not count: item access needs a read or write session even while a pointer
// session is open.
bool ArrReadOrWriteOpen(const TArrayHeader &H) { return H.bReadSessionOpened || H.bWriteSessionOpened; }

void ArrCallResizeHandlers(int32_t Handle, void *UserPrm)
{
    // A handler may register another; index so that growth is harmless.
    for (size_t i = 0; i < ArrResizeHandlers.size(); ++i) {
        // Copied, because a handler that registers another one can make the vector reallocate and
        // move the function object away while it is running.
        const TOnResizeArrayEvent Handler = ArrResizeHandlers[i];
        if (Handler)
            Handler(Handle, UserPrm);
    }
}

// Saturating a + b.
uint64_t ArrSatAdd(uint64_t A, uint64_t B) { return A > ~uint64_t(0) - B ? ~uint64_t(0) : A + B; }

} // namespace

// ---- TArrTable ---------------------------------------------------------------

TArrTable::~TArrTable()
{
    // Deletes the headers only. Data blocks and user parameters they point to are not released
    // here, so the arrays have to be freed before, as ArrDone does.
    for (auto &C : FChunks)
        delete[] C.exchange(nullptr);
}

TArrayHeader &TArrTable::operator[](int32_t Index)
{
    if (Index < 0 || Index >= MaxLength)
        throw ERangeError();
    // The high bits choose the chunk and the low ten bits the header in it: index 2500 is header
    // 452 of chunk 2.
    std::atomic<TArrayHeader *> &Slot = FChunks[size_t(Index >> ChunkShift)];
    TArrayHeader *Chunk = Slot.load(std::memory_order_acquire);
    if (!Chunk) {
        TArrayHeader *Fresh = new TArrayHeader[ChunkSize];
        // Two threads may both find the chunk missing and build one. The first exchange installs
        // its own; the loser deletes its copy and goes on with the winner's, which the failed
        // exchange has stored in Chunk.
        if (Slot.compare_exchange_strong(Chunk, Fresh, std::memory_order_acq_rel))
            Chunk = Fresh;
        else
            delete[] Fresh;
    }
    return Chunk[Index & (ChunkSize - 1)];
}

// With Index 1500, chunk 0 is kept, chunk 1 keeps headers 1024 to 1499 and has 1500 to 2047 reset,
// and chunks from 2 on are deleted. Pointers to headers in deleted chunks dangle afterwards, so
// nothing may still be using them. Arrays in the range must have been freed, since their blocks
// are not released here.
void TArrTable::Truncate(int32_t Index)
{
    Index = std::max(Index, 0);
    for (int32_t c = 0; c < ChunkCount; ++c) {
        const int32_t First = c << ChunkShift;
        if (First >= Index) {
            delete[] FChunks[size_t(c)].exchange(nullptr);
        } else if (First + ChunkSize > Index) {
            if (TArrayHeader *Chunk = FChunks[size_t(c)].load())
                for (int32_t i = Index; i < First + ChunkSize; ++i)
                    ArrHeaderReset(Chunk[i - First]);
        }
    }
}

// Only overwrites: the data block, the user parameters and an open file are forgotten, not
// released, so ArrFree must have dealt with them. The fields are set one by one because the atomic
// members rule out assigning a fresh header; a new field has to be added here too, or a reused
// slot keeps its old value.
void ArrHeaderReset(TArrayHeader &H)
{
    H.bUsed = false;
    H.pArrData = nullptr;
    H.nLenX = H.nLenY = H.nLenZ = 0;
    H.nArrItemSize = 0;
    H.ArrType = 0;
    H.nShiftOrgX = H.nShiftOrgY = H.nShiftOrgZ = 0;
    H.dwFillOrder = 0;
    H.ipStartPos = H.ipLastPos = H.ipCurPos = H.ipIncVector = TItemPos{};
    H.dwOvrflMethod = {0, 0, 0};
    H.bAccumulate = false;
    H.bIsFirstPoint = false;
    H.fncNextItemPosIterator = nullptr;
    H.bRangeChecking = false;
    H.wTag = 0;
    H.lTag = 0;
    H.bIsEmpty = false;
    H.nSwapType = 0;
    H.bCanBeSwapped = false;
    H.PrefNameFile.clear();
    H.nFileID = -1;
    H.hArrFile = -1;
    H.FileOpened = false;
    H.WasModified = false;
    H.hCritSectAccessToFile = -1;
    H.bWriteSessionOpened = false;
    H.bReadSessionOpened = false;
    H.bPointerSessionOpened = false;
    H.NumReadSessions = 0;
    H.NumWriteSessions = 0;
    H.NumPointerSessions = 0;
    H.LastAccessTime = 0;
    H.pUserParams = nullptr;
    H.nLineSize = 0;
}

// ---- table --------------------------------------------------------------------

TArrayHeader *ArrHeaderOf(int32_t Handle)
{
    // The non-throwing lookup: a negative handle, one past the table, an untouched chunk and a
    // freed slot all give nullptr. Handle numbers are reused, so a handle kept after ArrFree may
    // later find a different array.
    if (Handle < 0 || Handle >= ArrTableLength)
        return nullptr;
    TArrayHeader *H = ArrTable.Find(Handle);
    return H && H->bUsed ? H : nullptr;
}

bool ArrIsValid(int32_t Handle) { return ArrHeaderOf(Handle) != nullptr; }

// Multiplies step by step and raises EIntOverflow instead of wrapping. Lengths of 2147483647 by
// 2147483647 still fit, but a third factor of 3 does not. Zero and negative factors are not
// rejected here; the callers keep lengths at 1 or more.
int64_t ArrCheckedSize(int64_t X, int64_t Y, int64_t Z, int64_t ItemSize)
{
    int64_t R = 0;
    if (__builtin_mul_overflow(X, Y, &R) || __builtin_mul_overflow(R, Z, &R) ||
        __builtin_mul_overflow(R, ItemSize, &R))
        throw EIntOverflow();
    return R;
}

// Changes how many handles are in range, and refuses a negative length or one above MaxLength.
// Growing allocates no chunk; operator[] does that when a handle in it is first taken.
bool ArrTableSetLength(int32_t N)
{
    if (N < 0 || N > TArrTable::MaxLength)
        return false;
    const int32_t Old = ArrTableLength;
    if (N < Old) {
        // The arrays must be freed while the old length still stands. ArrFree looks its handle up
        // against ArrTableLength, so with the length already lowered it would ignore them, and
        // Truncate would drop headers that still own blocks.
        for (int32_t i = N; i < Old; ++i)
            if (TArrayHeader *H = ArrTable.Find(i); H && H->bUsed)
                ArrFree(i);
        // Lowered before the chunks are deleted, so that a lookup is refused rather than led to a
        // deleted header.
        ArrTableLength = N;
        ArrTable.Truncate(N);
    } else {
        // Headers past the old length are in their zero state already; make sure.
        ArrTable.Truncate(Old);
        // Raised only after the reset, so that a new handle never shows a header with old
        // contents.
        ArrTableLength = N;
    }
    return true;
}

// Scans from 0 and gives the lowest free handle. Nothing is reserved: until the caller sets bUsed,
// a second call returns the same handle.
int32_t ArrFindFreeHandle()
{
    const int32_t Len = ArrTableLength;
    for (int32_t i = 0; i < Len; ++i) {
        // A missing chunk counts as free, since none of its headers has been taken.
        const TArrayHeader *H = ArrTable.Find(i);
        if (!H || !H->bUsed)
            return i;
    }
    return -1;
}

// Grows by a fifth, or by 200 when a fifth rounds to zero: 0 becomes 200, then 240, then 288. The
// last step is cut to MaxLength, and a table already that long gives -1.
int32_t ArrTableGrowLength(int32_t Length)
{
    if (Length < 0 || Length >= TArrTable::MaxLength)
        return -1;
    int32_t Step = Length / 5;
    if (Step == 0)
        Step = 200;
    return int32_t(std::min<int64_t>(int64_t(Length) + Step, TArrTable::MaxLength));
}

// Searches the table first and grows it only when every slot is taken; -1 when it cannot grow. The
// slot returned is still marked free, and ArrCreate claims it by setting bUsed.
int32_t ArrAllocHandle()
{
    int32_t H = ArrFindFreeHandle();
    if (H >= 0)
        return H;
    const int32_t NewLen = ArrTableGrowLength(ArrTableLength);
    if (NewLen < 0 || !ArrTableSetLength(NewLen))
        return -1;
    return ArrFindFreeHandle();
}

void ArrFreeAll()
{
    const int32_t Len = ArrTableLength;
    for (int32_t i = 0; i < Len; ++i)
        ArrFree(i);
    // With length 0 all chunks are deleted, so header pointers taken earlier are no longer usable.
    ArrTableSetLength(0);
}

// ---- life of an array ---------------------------------------------------------

bool ArrCreate(int32_t &Handle, int32_t LenX, int32_t LenY, int32_t LenZ, int32_t ItemType,
               int32_t ItemSize)
{
    // Set before anything can fail, so that a caller is left with an invalid handle and not with
    // the value it passed in.
    Handle = -1;
    try {
        int64_t Size = 0;
        int32_t Type = ItemType;
        // A raw item takes its size from the caller and carries it in the type code: 12 bytes give
        // type -12. For the other types ItemSize is ignored.
        if (ItemType == itRaw) {
            Size = ItemSize;
            Type = -ItemSize;
        } else {
            Size = TypeGetSize(ItemType);
        }
        if (Size <= 0 || Size > INT32_MAX)
            return false;
        // Lengths below 1 become 1, so each array has at least one item: 100, 0, 0 makes a single
        // line of 100.
        LenX = std::max(LenX, 1);
        LenY = std::max(LenY, 1);
        LenZ = std::max(LenZ, 1);
        // Called only for its overflow exception, which the catch below turns into false before a
        // slot is touched.
        ArrCheckedSize(LenX, LenY, LenZ, Size);
        const int32_t h = ArrAllocHandle();
        if (h < 0)
            return false;
        TArrayHeader &H = ArrTable[h];
        // A reused slot still holds the fields of its last array, because ArrFree clears only some
        // of them.
        ArrHeaderReset(H);
        H.ArrType = Type;
        H.nArrItemSize = int32_t(Size);
        ArrSetDims(H, LenX, LenY, LenZ);
        H.bRangeChecking = true;
        // No block exists yet. Being empty lets a read session open without one, with items
        // reading as zero, and puts the allocation off until the first write or pointer session.
        H.bIsEmpty = true;
        H.bCanBeSwapped = true;
        // The swap type that ArrCloseSession does not write out at the end of a write session.
        H.nSwapType = 2;
        H.WasModified = false;
        H.nFileID = -1;
        H.LastAccessTime = PlatNow();
        // Set once the header is filled in, because lookups treat the slot as live from here on.
        H.bUsed = true;
        Handle = h;
        ArrSetCursor(Handle, 0, 0, 0, 123, 1, 1, 1, false);
        return true;
    } catch (...) {
        return false;
    }
}

// Takes over shape and item type, not the contents: the new array starts empty.
bool ArrCreateLike(int32_t &Handle, int32_t Src)
{
    Handle = -1;
    const TArrayHeader *S = ArrHeaderOf(Src);
    if (!S)
        return false;
    // ArrCreate expects raw items as itRaw with a size, not as a negative code. Type -12 goes in
    // as itRaw with 12 bytes and comes out as -12 again.
    const int32_t Type = S->ArrType < 0 ? itRaw : S->ArrType;
    return ArrCreate(Handle, std::max(S->nLenX, 1), std::max(S->nLenY, 1), std::max(S->nLenZ, 1), Type,
                     S->nArrItemSize);
}

// Does nothing for a handle that is not live, so freeing twice in a row is harmless. Each stage
// swallows its errors, so the slot is given back even when the data or the file made trouble.
void ArrFree(int32_t Handle)
{
    TArrayHeader *H = ArrHeaderOf(Handle);
    if (!H)
        return;
    TCritSectGuard Guard(ArrSessionLock);
    // A close may write the data through one last time; a failure there must
    // not keep the array alive.
    try {
        // Each call lowers its count by one only. Nested sessions may therefore still be open
        // after these three, which is why counts and flags are zeroed outright further down.
        if (H->bPointerSessionOpened)
            ArrCloseSession(Handle, ArrSessionPointer);
        if (H->bWriteSessionOpened)
            ArrCloseSession(Handle, ArrSessionWrite);
        if (H->bReadSessionOpened)
            ArrCloseSession(Handle, ArrSessionRead);
    } catch (...) {
    }
    // A try block of its own, so that memory and file are released even when a close above threw.
    try {
        ArrFreeData(Handle);
        std::free(H->pUserParams);
        H->pUserParams = nullptr;
        ArrSwapForgetFile(Handle);
    } catch (...) {
    }
    H->bWriteSessionOpened = false;
    H->bReadSessionOpened = false;
    H->bPointerSessionOpened = false;
    H->NumReadSessions = 0;
    H->NumWriteSessions = 0;
    H->NumPointerSessions = 0;
    // Comes last, because ArrFindFreeHandle may hand the slot out again once this is cleared.
    H->bUsed = false;
}

// Provides the block without zeroing it, so the caller must write every item before one is read.
// An existing block is kept with its contents, and neither the sessions nor bIsEmpty change.
bool ArrAllocUncleared(int32_t Handle)
{
    TCritSectGuard Guard(ArrSessionLock);
    TArrayHeader *H = ArrHeaderOf(Handle);
    if (!H)
        return false;
    if (H->pArrData)
        return true;
    // A fresh block would hide the data kept in the file.
    if (H->bCanBeSwapped && H->nFileID != -1)
        return false;
    try {
        return ArrAllocData(Handle, uint64_t(ArrCalcDataSize(Handle)), false);
    } catch (...) {
        return false;
    }
}

namespace {

// The common part of ArrResize and ArrReshape once the new shape is known.
// The contents are not kept; a new block is zero-filled.
bool ArrChangeShape(int32_t Handle, int32_t X, int32_t Y, int32_t Z, int32_t Type, int32_t ItemSize)
{
    // Both callers have already found the header, so the lookup cannot give nullptr here.
    TArrayHeader &H = *ArrHeaderOf(Handle);
    bool Reopen = false;
    bool HadData = false;
    {
        TCritSectGuard Guard(ArrSessionLock);
        try {
            // Computed before anything is released: a shape whose size overflows leaves the array
            // as it was.
            const int64_t NewSize = ArrCheckedSize(X, Y, Z, ItemSize);
            // The old file describes the old shape: give it back; a session that
            // is open gets a file of the new shape below.
            if (H.nFileID != -1 && ArrSwapCloseFile(Handle)) {
                ArrSwapForgetFile(Handle);
                Reopen = ArrReadOrWriteOpen(H);
            }
            HadData = H.pArrData != nullptr;
            if (HadData) {
                // The old block goes before the new one is requested, so the two never need memory
                // together. The price is that a failed allocation loses the contents; the array
                // then keeps its old dimensions and is marked empty.
                ArrFreeData(Handle);
                // The header still holds the old dimensions at this point, hence the size is
                // passed in and not calculated from the handle.
                if (!ArrAllocData(Handle, uint64_t(NewSize), true)) {
                    H.bIsEmpty = true;
                    return false;
                }
            }
            // Item size before ArrSetDims, which derives the line size from it.
            H.nArrItemSize = ItemSize;
            H.ArrType = Type;
            ArrSetDims(H, X, Y, Z);
            if (Reopen)
                ArrSwapOpenFile(Handle);
        } catch (...) {
            // The array becomes empty only if its block was really lost; an error before that
            // leaves the flag alone.
            if (HadData && !H.pArrData)
                H.bIsEmpty = true;
            return false;
        }
    }
    // Reached only on success, with the new dimensions in place and this function's lock released,
    // so a handler may query the array or open sessions on it.
    ArrCallResizeHandlers(Handle, H.pUserParams);
    return true;
}

} // namespace

// Lengths below 1 become 1 here, whereas ArrReshape takes them as "keep the current one".
bool ArrResize(int32_t Handle, int32_t LenX, int32_t LenY, int32_t LenZ)
{
    TArrayHeader *H = ArrHeaderOf(Handle);
    if (!H)
        return false;
    LenX = std::max(LenX, 1);
    LenY = std::max(LenY, 1);
    LenZ = std::max(LenZ, 1);
    // An unchanged shape returns before any data is touched: the contents survive and no resize
    // handler is called.
    if (LenX == H->nLenX && LenY == H->nLenY && LenZ == H->nLenZ)
        return true;
    return ArrChangeShape(Handle, LenX, LenY, LenZ, H->ArrType, H->nArrItemSize);
}

// Each argument may keep what the array has: a length below 1 keeps that length and an ItemType of
// -1 keeps type and size. On a 640 x 480 array, lengths 0, 240, 0 with type -1 give 640 x 240.
bool ArrReshape(int32_t Handle, int32_t LenX, int32_t LenY, int32_t LenZ, int32_t ItemType,
                int32_t ItemSize)
{
    TArrayHeader *H = ArrHeaderOf(Handle);
    if (!H)
        return false;
    int32_t Type = H->ArrType;
    int64_t Size = H->nArrItemSize;
    try {
        if (ItemType == itRaw) {
            Type = itRaw;
            Size = ItemSize;
        } else if (ItemType != -1) {
            Type = ItemType;
            Size = TypeGetSize(ItemType);
        }
    } catch (...) {
        return false;
    }
    if (Size <= 0 || Size > INT32_MAX)
        return false;
    if (LenX < 1)
        LenX = H->nLenX;
    if (LenY < 1)
        LenY = H->nLenY;
    if (LenZ < 1)
        LenZ = H->nLenZ;
    // Only when type, item size and all lengths are the same do the contents stay.
    if (LenX == H->nLenX && LenY == H->nLenY && LenZ == H->nLenZ && Size == H->nArrItemSize &&
        Type == H->ArrType)
        return true;
    return ArrChangeShape(Handle, LenX, LenY, LenZ, Type, int32_t(Size));
}

// Handlers are called for every array, in order of registration, until ArrDone clears the list.
// The result is the handler's index in that list.
int32_t ArrRegisterResizeHandler(TOnResizeArrayEvent Handler)
{
    ArrResizeHandlers.push_back(std::move(Handler));
    return int32_t(ArrResizeHandlers.size()) - 1;
}

// ---- header accessors ---------------------------------------------------------

int32_t ArrGetWidth(int32_t Handle)
{
    const TArrayHeader *H = ArrHeaderOf(Handle);
    return H ? H->nLenX : 0;
}

int32_t ArrGetHeight(int32_t Handle)
{
    const TArrayHeader *H = ArrHeaderOf(Handle);
    return H ? H->nLenY : 0;
}

int32_t ArrGetDepth(int32_t Handle)
{
    const TArrayHeader *H = ArrHeaderOf(Handle);
    return H ? H->nLenZ : 0;
}

// Both outputs are written even for an invalid handle, as 0.
bool ArrGetSize(int32_t Handle, int32_t &Width, int32_t &Height)
{
    const TArrayHeader *H = ArrHeaderOf(Handle);
    Width = H ? H->nLenX : 0;
    Height = H ? H->nLenY : 0;
    return H != nullptr;
}

bool ArrGetDims(int32_t Handle, int32_t &X, int32_t &Y, int32_t &Z)
{
    const TArrayHeader *H = ArrHeaderOf(Handle);
    if (!H) {
        X = Y = Z = 0;
        return false;
    }
    X = std::max(H->nLenX, 1);
    Y = std::max(H->nLenY, 1);
    Z = std::max(H->nLenZ, 1);
    return true;
}

int32_t ArrGetItemType(int32_t Handle)
{
    const TArrayHeader *H = ArrHeaderOf(Handle);
    return H ? H->ArrType : 0;
}

int32_t ArrGetItemSize(int32_t Handle)
{
    const TArrayHeader *H = ArrHeaderOf(Handle);
    return H ? H->nArrItemSize : 0;
}

// The size follows from the dimensions, whether or not a block is in memory. A handle outside the
// table gives 0 here, while ArrCalcDataSize raises ERangeError.
int64_t ArrGetDataSize(int32_t Handle) { return ArrIsValid(Handle) ? ArrCalcDataSize(Handle) : 0; }

// Does not ask whether the slot is live, so a freed one still gives the size of its last
// dimensions. An array of 640 x 480 items of 3 bytes gives 921600.
int64_t ArrCalcDataSize(int32_t Handle)
{
    const TArrayHeader *H = ArrHeaderInTable(Handle);
    if (!H)
        return 0;
    return ArrCheckedSize(H->nLenX, H->nLenY, H->nLenZ, H->nArrItemSize);
}

bool ArrGetItemCount(int32_t Handle, uint64_t &Count)
{
    const TArrayHeader *H = ArrHeaderOf(Handle);
    Count = H ? uint64_t(ArrCheckedSize(H->nLenX, H->nLenY, H->nLenZ, 1)) : 0;
    return H != nullptr;
}

// Checks no session. The pointer is good only while the block stays in place, so the caller keeps
// a session open as long as it uses it; nullptr while no data is in memory.
void *ArrGetData(int32_t Handle)
{
    const TArrayHeader *H = ArrHeaderOf(Handle);
    return H ? H->pArrData : nullptr;
}

bool ArrIsEmpty(int32_t Handle)
{
    const TArrayHeader *H = ArrHeaderOf(Handle);
    return H ? H->bIsEmpty : true;
}

// Changes the flag only and keeps the block. While it is set, ArrGetLine returns nullptr even with
// a block present, but ArrItemAddress still reaches the items.
void ArrSetEmpty(int32_t Handle, bool Value)
{
    // Called for its ERangeError alone: operator[] below checks only against MaxLength and would
    // allocate a chunk for a handle past the table.
    ArrHeaderInTable(Handle);
    ArrTable[Handle].bIsEmpty = Value;
}

bool ArrIsRGB(int32_t Handle)
{
    return ItemTypeIsColour(ArrGetItemType(Handle));
}

bool ArrSameDims(int32_t A, int32_t B)
{
    const TArrayHeader *HA = ArrHeaderOf(A);
    const TArrayHeader *HB = ArrHeaderOf(B);
    return HA && HB && HA->nLenX == HB->nLenX && HA->nLenY == HB->nLenY && HA->nLenZ == HB->nLenZ;
}

// Swaps the block pointers, so the cost does not depend on the size. Each array must be in exactly
// one write session and no other, and shape and type must match, because the headers stay where
// they are. Closing those write sessions marks both arrays as modified.
bool ArrExchangeData(int32_t A, int32_t B)
{
    TCritSectGuard Guard(ArrSessionLock);
    TArrayHeader *HA = ArrHeaderOf(A);
    TArrayHeader *HB = ArrHeaderOf(B);
    // Another session may hold a pointer into a block: it must stay.
    const auto Alone = [](const TArrayHeader *H) {
        return H->pArrData && H->NumWriteSessions == 1 && H->NumReadSessions == 0 && H->NumPointerSessions == 0;
    };
    if (!HA || !HB || A == B || !Alone(HA) || !Alone(HB) || !ArrSameDims(A, B) || HA->ArrType != HB->ArrType ||
        HA->nArrItemSize != HB->nArrItemSize)
        return false;
    std::swap(HA->pArrData, HB->pArrData);
    return true;
}

bool ArrSetTags(int32_t Handle, uintptr_t wTag, intptr_t lTag)
{
    TArrayHeader *H = ArrHeaderOf(Handle);
    if (!H)
        return false;
    H->wTag = wTag;
    H->lTag = lTag;
    return true;
}

// The array takes ownership: ArrFree passes P to std::free. A block set earlier is not freed here.
void ArrSetUserParams(int32_t Handle, void *P)
{
    if (TArrayHeader *H = ArrHeaderOf(Handle))
        H->pUserParams = P;
}

// For an invalid handle X and Y are left untouched, unlike the outputs of ArrGetSize.
bool ArrGetOrigin(int32_t Handle, int32_t &X, int32_t &Y)
{
    const TArrayHeader *H = ArrHeaderOf(Handle);
    if (!H)
        return false;
    X = H->nShiftOrgX;
    Y = H->nShiftOrgY;
    return true;
}

// Tests the plain indices: neither the origin shift nor the Z axis enters. A handle outside the
// table raises ERangeError.
bool ArrInBounds(int32_t Handle, int32_t X, int32_t Y)
{
    const TArrayHeader *H = ArrHeaderInTable(Handle);
    return H && X >= 0 && X < H->nLenX && Y >= 0 && Y < H->nLenY;
}

// With checking on, ArrItemAddress adds the origin shift and tests each axis; with it off, only
// the bounds of the whole block are tested.
bool ArrSetRangeChecking(int32_t Handle, bool Value)
{
    TArrayHeader *H = ArrHeaderOf(Handle);
    if (!H)
        return false;
    H->bRangeChecking = Value;
    return true;
}

// Gives back the previous setting so that the caller can restore it; Old is written only on
// success.
bool ArrExchangeRangeChecking(int32_t Handle, bool Value, bool &Old)
{
    TArrayHeader *H = ArrHeaderOf(Handle);
    if (!H)
        return false;
    Old = H->bRangeChecking;
    H->bRangeChecking = Value;
    return true;
}

bool ArrGetRangeChecking(int32_t Handle)
{
    const TArrayHeader *H = ArrHeaderOf(Handle);
    return H && H->bRangeChecking;
}

int32_t ArrTypeHistSize(int32_t ItemType)
{
    switch (ItemType) {
    case itByte:
    case itRGB24:
        return 256;
    case itWord:
    case itFloat32:
    case itFloat64:
    case itRGB48:
    case itRGBF32:
        return 65536;
    default:
        return 0;
    }
}

// Writes the state of every slot, free ones too, over the previous dump. ArrOpenSession calls it
// when memory for a block cannot be had.
bool ArrDumpTable()
{
    if (ProgLogsFolder.isEmpty())
        return false;
    QString Folder = ProgLogsFolder;
    if (!Folder.endsWith('/'))
        Folder += '/';
    // Printed for slots whose chunk does not exist, so that the dump does not allocate chunks just
    // to show them as unused.
    const TArrayHeader Unused;
    QStringList L;
    const int32_t Len = ArrTableLength;
    for (int32_t i = 0; i < Len; ++i) {
        const TArrayHeader *P = ArrTable.Find(i);
        const TArrayHeader &H = P ? *P : Unused;
        L << QStringLiteral("Array [%1] ---->").arg(i)
          << QStringLiteral("Used    : %1").arg(CnvBoolToStr(H.bUsed))
          << QStringLiteral("Size    : %1 x %2").arg(H.nLenX).arg(H.nLenY)
          << QStringLiteral("pData   : $%1")
                 .arg(QString::number(quintptr(H.pArrData), 16).toUpper().rightJustified(8, '0'))
          << QStringLiteral("ItemSize: %1").arg(H.nArrItemSize)
          << QStringLiteral("Sessions: R=%1, W=%2")
                 .arg(qint64(H.NumReadSessions.load()))
                 .arg(qint64(H.NumWriteSessions.load()))
          << QStringLiteral("CanSwap : %1").arg(CnvBoolToStr(H.bCanBeSwapped))
          << QStringLiteral("SwapType: %1").arg(H.nSwapType)
          << QStringLiteral("Empty   : %1").arg(CnvBoolToStr(H.bIsEmpty))
          << QStringLiteral("FileName: ") + H.PrefNameFile
          << QStringLiteral("FileOpen: %1").arg(CnvBoolToStr(H.FileOpened))
          << QStringLiteral("Array [%1] <----").arg(i) << QStringLiteral("-------  -------");
    }
    QFile F(Folder + QStringLiteral("ArraysDump.txt"));
    if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray Text;
    for (const QString &S : L)
        Text += S.toUtf8() + '\n';
    return F.write(Text) == Text.size();
}

// ---- sessions -------------------------------------------------------------------

bool ArrOpenSession(int32_t Handle, uint8_t Flags)
{
    // Sessions nest, so each open needs a close of the same kind. The lock covers counting,
    // allocation and the read from the file, so another opener finds the block either complete or
    // absent. A dead handle or an unreadable file gives false, while a lack of memory raises.
    TCritSectGuard Guard(ArrSessionLock);
    TArrayHeader *H = ArrHeaderOf(Handle);
    if (!H)
        return false;

    // What a failed open gives back.
    const int64_t OldR = H->NumReadSessions, OldW = H->NumWriteSessions, OldP = H->NumPointerSessions;
    const bool OldFR = H->bReadSessionOpened, OldFW = H->bWriteSessionOpened,
               OldFP = H->bPointerSessionOpened, OldEmpty = H->bIsEmpty;
    // Restores the saved values as a whole instead of counting down, which is right only because
    // the lock is held from saving to restoring.
    const auto Rollback = [&] {
        H->NumReadSessions = OldR;
        H->NumWriteSessions = OldW;
        H->NumPointerSessions = OldP;
        H->bReadSessionOpened = OldFR;
        H->bWriteSessionOpened = OldFW;
        H->bPointerSessionOpened = OldFP;
        H->bIsEmpty = OldEmpty;
    };

    // Pointer and write sessions clear bIsEmpty, because the caller is about to use the block;
    // that is what forces the allocation below.
    if (Flags & ArrSessionPointer) {
        H->NumPointerSessions.fetch_add(1);
        H->bPointerSessionOpened = true;
        H->bIsEmpty = false;
    }
    if (Flags & ArrSessionRead) {
        H->NumReadSessions.fetch_add(1);
        H->bReadSessionOpened = true;
    }
    if (Flags & ArrSessionWrite) {
        H->NumWriteSessions.fetch_add(1);
        H->bWriteSessionOpened = true;
        H->bIsEmpty = false;
    }
    // A read session on an empty array ends here without a block. With a block already present, a
    // further session only adds to the count.
    if (H->bIsEmpty || H->pArrData)
        return true;

    bool Allocated = false;
    try {
        const int64_t Size = ArrCalcDataSize(Handle);
        // When the data lies in the swap file the new block is filled from it, so zeroing it first
        // is skipped.
        const bool FromFile = H->bCanBeSwapped && H->nFileID != -1;
        // Nothing a reader may see is left undefined.
        if (!ArrAllocData(Handle, uint64_t(Size), !FromFile)) {
            // Undone before the dump, so that the dump shows the counts from before this open. The
            // catch below does it again, with no further effect.
            Rollback();
            ArrDumpTable();
            ArrRaise(ArrErrNoMemory);
        }
        // From here on an exception has to release the block as well. It is this call's own, since
        // an existing one would have returned earlier.
        Allocated = true;
        if (!FromFile)
            return true;
        if (ArrSwapOpenFile(Handle) && ArrSwapRead(Handle))
            return true;
        // The data cannot be brought back: undo the open, so that a later one
        // tries again and nothing reads an unfilled block.
        ArrSwapCloseFile(Handle);
        ArrFreeData(Handle);
        Rollback();
        return false;
    } catch (...) {
        if (Allocated && H->pArrData) {
            ArrSwapCloseFile(Handle);
            ArrFreeData(Handle);
        }
        Rollback();
        throw;
    }
}

namespace {

// One close of a kind: the count never drops below 0, the flag follows it.
void ArrCloseKind(std::atomic<int64_t> &Count, std::atomic<bool> &Flag)
{
    // A failed exchange reloads N, so the loop retries with the current count and stops at 0; one
    // close too many is ignored.
    int64_t N = Count.load();
    while (N > 0 && !Count.compare_exchange_weak(N, N - 1)) {
    }
    // With two sessions open the first close leaves the flag set and the second clears it.
    if (Count.load() == 0)
        Flag = false;
}

} // namespace

bool ArrCloseSession(int32_t Handle, uint8_t Flags)
{
    TCritSectGuard Guard(ArrSessionLock);
    TArrayHeader *H = ArrHeaderOf(Handle);
    if (!H)
        return false;
    bool WriteClosed = false;
    if (Flags & ArrSessionPointer) {
        ArrCloseKind(H->NumPointerSessions, H->bPointerSessionOpened);
        // The holder may have written through its pointer, so closing counts as a change even
        // though nothing is written out for it here.
        H->WasModified = true;
    }
    if (Flags & ArrSessionRead)
        ArrCloseKind(H->NumReadSessions, H->bReadSessionOpened);
    if (Flags & ArrSessionWrite) {
        ArrCloseKind(H->NumWriteSessions, H->bWriteSessionOpened);
        H->WasModified = true;
        WriteClosed = true;
    }
    // While a session of any kind remains, block and file are left alone; the rest runs for the
    // last close only.
    if (H->AnySessionOpened())
        return true;

    H->LastAccessTime = PlatNow();
    if (!H->bCanBeSwapped)
        return true;
    // The other swap types are written out as soon as a write close ends the last session. Type 2
    // stays in memory, with WasModified marking that its file is out of date.
    if (WriteClosed && H->nSwapType != 2) {
        if (!ArrSwapOpenFile(Handle) || !ArrSwapWrite(Handle)) {
            ArrSwapCloseFile(Handle);
            return false;
        }
        const bool Closed = ArrSwapCloseFile(Handle);
        // Called after the file is closed, even when closing failed, and with the session lock
        // held.
        if (ArrSwapInfoHook)
            ArrSwapInfoHook(Handle, H->wTag, H->lTag);
        return Closed;
    }
    return ArrSwapCloseFile(Handle);
}

// ---- item access ------------------------------------------------------------------

void *ArrGetLine(int32_t Handle, int32_t Y)
{
    // Takes no lock, since worker threads call this for each line; the open session is what keeps
    // header and block in place.
    if (Handle < 0 || Handle >= ArrTableLength.load(std::memory_order_relaxed))
        return nullptr;
    const TArrayHeader *H = ArrTable.Find(Handle);
    if (!H || !H->bUsed)
        return nullptr;
    if (H->bRangeChecking) {
        if (Y < 0 || Y >= H->nLenY)
            return nullptr;
    } else if (Y < 0 || int64_t(Y) >= int64_t(H->nLenY) * H->nLenZ) {
        return nullptr;
    }
    // A missing session is a caller's mistake and raises; nullptr is left for a bad handle or line
    // and for an empty array.
    if (!ArrReadOrWriteOpen(*H))
        ArrRaise(ArrErrNotOpenedRW);
    if (H->bIsEmpty || !H->pArrData)
        return nullptr;
    return static_cast<uint8_t *>(H->pArrData) + Y * H->nLineSize;
}

// The common address calculation of the item functions. A position outside the array or a missing
// block gives false with P untouched, while a missing read or write session raises.
bool ArrItemAddress(int32_t Handle, void *&P, int32_t &ItemType, int32_t X, int32_t Y, int32_t Z)
{
    const TArrayHeader *H = ArrHeaderInTable(Handle);
    if (!H || !ArrReadOrWriteOpen(*H))
        ArrRaise(ArrErrNotOpenedRW);
    int64_t N = 0;
    const int64_t LX = H->nLenX, LY = H->nLenY, LZ = H->nLenZ;
    if (H->bRangeChecking) {
        if (!H->bUsed)
            return false;
        // Positions count from the array's origin: with nShiftOrgX at 10, X = -10 is the first
        // item of a line. The sums are made in 64 bits so that they cannot overflow.
        const int64_t XS = int64_t(X) + H->nShiftOrgX, YS = int64_t(Y) + H->nShiftOrgY,
                      ZS = int64_t(Z) + H->nShiftOrgZ;
        if (XS < 0 || XS >= LX || YS < 0 || YS >= LY || ZS < 0 || ZS >= LZ)
            return false;
        // In an array of 10 x 5 x 2 the item (3, 2, 1) is number 3 + 20 + 50 = 73.
        N = XS + YS * LX + ZS * LX * LY;
    } else {
        if (Y < 0)
            N = X;
        else if (Z < 0)
            N = int64_t(X) + int64_t(Y) * LX;
        else
            N = int64_t(X) + int64_t(Y) * LX + int64_t(Z) * LX * LY;
        // Unchecked addressing still stays inside the block.
        if (N < 0 || N >= LX * LY * LZ)
            return false;
    }
    ItemType = H->ArrType;
    if (!H->pArrData)
        return false;
    P = static_cast<uint8_t *>(H->pArrData) + N * H->nArrItemSize;
    return true;
}

namespace {

// Store through Fn(P, Type) at item (X, Y, Z).
template <class Fn>
bool ArrStore(int32_t Handle, int32_t X, int32_t Y, int32_t Z, Fn &&Store)
{
    void *P = nullptr;
    int32_t Type = 0;
    if (!ArrItemAddress(Handle, P, Type, X, Y, Z))
        return false;
    return Store(P, Type);
}

// Read through Fn(P, Type); an item that cannot be addressed reads as Zero.
template <class T, class Fn>
bool ArrLoad(int32_t Handle, int32_t X, int32_t Y, int32_t Z, T &Value, Fn &&Load)
{
    void *P = nullptr;
    int32_t Type = 0;
    if (!ArrItemAddress(Handle, P, Type, X, Y, Z)) {
        // Reported as success, so true does not tell the caller that the item exists. ArrStore
        // returns false in the same case.
        Value = T{};
        return true;
    }
    return Load(P, Type);
}

// Copies the bytes without conversion, so Src must hold one complete item of the array's own type.
bool ArrPutRaw(int32_t Handle, int32_t X, int32_t Y, const void *Src)
{
    return ArrStore(Handle, X, Y, 0, [&](void *P, int32_t) {
        std::memcpy(P, Src, size_t(ArrTable.Find(Handle)->nArrItemSize));
        return true;
    });
}

bool ArrGetRaw(int32_t Handle, int32_t X, int32_t Y, void *Dst)
{
    void *P = nullptr;
    int32_t Type = 0;
    const bool Found = ArrItemAddress(Handle, P, Type, X, Y, 0);
    // The header exists here: ArrItemAddress throws for an untouched one.
    const size_t Size = size_t(ArrTable.Find(Handle)->nArrItemSize);
    if (Found)
        std::memcpy(Dst, P, Size);
    else
        std::memset(Dst, 0, Size);
    return true;
}

} // namespace

bool ArrPutItem(int32_t Handle, int32_t X, const void *Src)
{
    return ArrPutRaw(Handle, X, 0, Src);
}

bool ArrPutInt(int32_t Handle, int32_t X, int32_t Value)
{
    return ArrStore(Handle, X, 0, 0, [&](void *P, int32_t T) { return CnvSetItemFromInt(P, T, Value); });
}

bool ArrPutSingle(int32_t Handle, int32_t X, float Value)
{
    return ArrStore(Handle, X, 0, 0, [&](void *P, int32_t T) { return CnvSetItemFromSingle(P, T, Value); });
}

bool ArrPutDouble(int32_t Handle, int32_t X, double Value)
{
    return ArrStore(Handle, X, 0, 0, [&](void *P, int32_t T) { return CnvSetItemFromDouble(P, T, Value); });
}

bool ArrPutNativeUInt(int32_t Handle, int32_t X, uint64_t Value)
{
    return ArrStore(Handle, X, 0, 0,
                    [&](void *P, int32_t T) { return CnvSetItemFromNativeUInt(P, T, Value); });
}

bool ArrGetItem(int32_t Handle, int32_t X, void *Dst)
{
    return ArrGetRaw(Handle, X, 0, Dst);
}

bool ArrGetInt(int32_t Handle, int32_t X, int32_t &Value)
{
    return ArrLoad(Handle, X, 0, 0, Value, [&](void *P, int32_t T) { return CnvGetItemAsInt(P, T, Value); });
}

bool ArrGetSingle(int32_t Handle, int32_t X, float &Value)
{
    return ArrLoad(Handle, X, 0, 0, Value,
                   [&](void *P, int32_t T) { return CnvGetItemAsSingle(P, T, Value); });
}

bool ArrGetDouble(int32_t Handle, int32_t X, double &Value)
{
    return ArrLoad(Handle, X, 0, 0, Value,
                   [&](void *P, int32_t T) { return CnvGetItemAsDouble(P, T, Value); });
}

bool ArrGetNativeUInt(int32_t Handle, int32_t X, uint64_t &Value)
{
    return ArrLoad(Handle, X, 0, 0, Value,
                   [&](void *P, int32_t T) { return CnvGetItemAsNativeUInt(P, T, Value); });
}

bool ArrPutItemXY(int32_t Handle, int32_t X, int32_t Y, const void *Src)
{
    return ArrPutRaw(Handle, X, Y, Src);
}

bool ArrPutWordXY(int32_t Handle, int32_t X, int32_t Y, uint16_t Value)
{
    return ArrStore(Handle, X, Y, 0, [&](void *P, int32_t T) { return CnvSetItemFromWord(P, T, Value); });
}

bool ArrPutSingleXY(int32_t Handle, int32_t X, int32_t Y, float Value)
{
    return ArrStore(Handle, X, Y, 0, [&](void *P, int32_t T) { return CnvSetItemFromSingle(P, T, Value); });
}

bool ArrPutDoubleXY(int32_t Handle, int32_t X, int32_t Y, double Value)
{
    return ArrStore(Handle, X, Y, 0, [&](void *P, int32_t T) { return CnvSetItemFromDouble(P, T, Value); });
}

bool ArrPutRGB24XY(int32_t Handle, int32_t X, int32_t Y, const TRGB24 &Value)
{
    return ArrStore(Handle, X, Y, 0, [&](void *P, int32_t T) { return CnvSetItemFromRGB24(P, T, Value); });
}

// Writes the bytes of Value as they are, whatever the item type, whereas ArrPutRGB24XY converts
// them.
bool ArrPutRGB24RawXY(int32_t Handle, int32_t X, int32_t Y, const TRGB24 &Value)
{
    return ArrStore(Handle, X, Y, 0, [&](void *P, int32_t) {
        const TArrayHeader &H = ArrTable[Handle];
        const int64_t Offset = static_cast<uint8_t *>(P) - static_cast<uint8_t *>(H.pArrData);
        // The value can be larger than one item and then covers the items after it. In a block of
        // 100 bytes, a 3-byte value fits at offset 97 but is refused at 98.
        if (Offset + int64_t(sizeof(TRGB24)) > ArrCalcDataSize(Handle))
            return false;
        std::memcpy(P, &Value, sizeof(TRGB24));
        return true;
    });
}

bool ArrGetItemXY(int32_t Handle, int32_t X, int32_t Y, void *Dst)
{
    return ArrGetRaw(Handle, X, Y, Dst);
}

bool ArrGetSingleXY(int32_t Handle, int32_t X, int32_t Y, float &Value)
{
    return ArrLoad(Handle, X, Y, 0, Value,
                   [&](void *P, int32_t T) { return CnvGetItemAsSingle(P, T, Value); });
}

bool ArrGetDoubleXY(int32_t Handle, int32_t X, int32_t Y, double &Value)
{
    return ArrLoad(Handle, X, Y, 0, Value,
                   [&](void *P, int32_t T) { return CnvGetItemAsDouble(P, T, Value); });
}

bool ArrGetRGBF32XY(int32_t Handle, int32_t X, int32_t Y, TRGBF32 &Value)
{
    return ArrLoad(Handle, X, Y, 0, Value,
                   [&](void *P, int32_t T) { return CnvGetItemAsRGBF32(P, T, Value); });
}

// ---- fills ------------------------------------------------------------------------

namespace {

// One item of the array's type made from a value of type ValType (0: the bytes
// of Value are the item).
bool ArrMakeFillItem(const TArrayHeader &H, int32_t ValType, const void *Value, std::vector<uint8_t> &Item)
{
    Item.assign(size_t(std::max(H.nArrItemSize, 1)), 0);
    // The listed types are converted to the array's type. Any other code, 0 included, means that
    // Value already is such an item and holds nArrItemSize bytes.
    switch (ValType) {
    case itByte:
    case itWord:
    case itWord32:
    case itInt32:
    case itFloat32:
    case itFloat64:
    case itRGB24:
    case itRGB48:
    case itRGBF32:
        return CnvItem(Item.data(), Value, H.ArrType, ValType);
    default:
        std::memcpy(Item.data(), Value, size_t(H.nArrItemSize));
        return true;
    }
}

bool ArrFillCommon(int32_t Handle, int32_t ValType, const void *Value)
{
    const TArrayHeader *H = ArrHeaderOf(Handle);
    if (!H)
        return false;
    if (!H->bWriteSessionOpened)
        ArrRaise(ArrErrNotOpenedW);
    // Swappable arrays are filled line by line and the others in one run; both ways cover every
    // plane.
    if (H->bCanBeSwapped)
        return ArrFillLines(Handle, ValType, Value);
    if (!H->pArrData)
        return false;
    std::vector<uint8_t> Item;
    if (ValType == 0)
        Item.assign(static_cast<const uint8_t *>(Value), static_cast<const uint8_t *>(Value) + H->nArrItemSize);
    else if (!ArrMakeFillItem(*H, ValType, Value, Item))
        return false;
    return MemFillItems(H->pArrData, uint64_t(ArrCheckedSize(H->nLenX, H->nLenY, H->nLenZ, 1)),
                        uint64_t(H->nArrItemSize), Item.data());
}

} // namespace

// Does not check for a session itself; ArrFillCommon does that before calling it.
bool ArrFillLines(int32_t Handle, int32_t ValType, const void *Value)
{
    const TArrayHeader *H = ArrHeaderOf(Handle);
    if (!H || !H->pArrData || H->bIsEmpty)
        return false;
    std::vector<uint8_t> Item;
    // The value is converted once and then repeated, so a failing conversion leaves the array
    // unchanged.
    if (!ArrMakeFillItem(*H, ValType, Value, Item))
        return false;
    // Every line of every plane, whatever the range checking says.
    const int64_t Lines = int64_t(H->nLenY) * H->nLenZ;
    uint8_t *Line = static_cast<uint8_t *>(H->pArrData);
    for (int64_t y = 0; y < Lines; ++y, Line += H->nLineSize)
        MemFillItems(Line, uint64_t(H->nLenX), uint64_t(H->nArrItemSize), Item.data());
    return true;
}

bool ArrFill(int32_t Handle, const void *Item) { return ArrFillCommon(Handle, 0, Item); }

// Despite the name the value is a byte, 0 to 255, converted to the array's type.
bool ArrFillInt(int32_t Handle, uint8_t Value) { return ArrFillCommon(Handle, itByte, &Value); }

bool ArrFillDouble(int32_t Handle, double Value) { return ArrFillCommon(Handle, itFloat64, &Value); }

bool ArrFillRGB48(int32_t Handle, const TRGB48 &Value) { return ArrFillCommon(Handle, itRGB48, &Value); }

bool ArrFillRGBF32(int32_t Handle, const TRGBF32 &Value) { return ArrFillCommon(Handle, itRGBF32, &Value); }

// Removes the contents and keeps the shape. During a write session the block is zeroed in place,
// so pointers into it stay good; otherwise it is freed and the array becomes empty.
bool ArrClear(int32_t Handle)
{
    TCritSectGuard Guard(ArrSessionLock);
    TArrayHeader *H = ArrHeaderOf(Handle);
    if (!H)
        return false;
    // The file has to go too, or the next open would read the old data back from it.
    if (H->nFileID != -1) {
        ArrSwapCloseFile(Handle);
        ArrSwapForgetFile(Handle);
    }
    if (!H->pArrData) {
        // Also an array whose data lived only in the file just forgotten.
        H->bIsEmpty = true;
        return true;
    }
    if (H->bWriteSessionOpened || H->bPointerSessionOpened) {
        // Clearing in place is a fill: a caller holding only a pointer session
        // has a bug to see.
        if (!H->bWriteSessionOpened)
            ArrRaise(ArrErrNotOpenedW);
        // Zero bytes are the zero item of every type.
        std::memset(H->pArrData, 0, size_t(ArrCalcDataSize(Handle)));
        return true;
    }
    // Once the block is gone, a read session needs none and a write session gets a zeroed one.
    if (ArrFreeData(Handle))
        H->bIsEmpty = true;
    return true;
}

// ---- start-up and end -------------------------------------------------------------

void ArrInit()
{
    if (g_ArrInited)
        return;
    g_ArrInited = true;
    ArrSessionLock = CritSectAlloc();
    ArrSwapPickLock = CritSectAlloc();
    ArrSwapKeepDays = 7;
    ArrSwapPoolFileTime = 0;
    // The hook is told how many bytes are missing; the swap-out stops when the
    // whole request is allowed.
    MemLowMemoryHook = [](uint64_t Needed) {
        // Nothing may escape from the hook into the memory request that called it.
        try {
            // The target is the free memory wanted, not the shortfall: with 30 MB missing and 50
            // MB available it is 80 MB. The sum saturates, so a huge request cannot wrap to a
            // small target.
            ArrSwapOutOldest(ArrSatAdd(Needed, MemGetAvailable()));
        } catch (...) {
        }
    };
}

void ArrDone()
{
    if (!g_ArrInited)
        return;
    // The arrays go first, because closing and freeing them still uses the locks, the swap pool
    // and the hooks released below.
    ArrFreeAll();
    MemLowMemoryHook = nullptr;
    ArrSwapInfoHook = nullptr;
    CritSectRelease(ArrSessionLock);
    CritSectRelease(ArrSwapPickLock);
    ArrSwapCandidates.clear();
    ArrSwapPool.clear();
    ArrSwapFolder.clear();
    ArrResizeHandlers.clear();
    ProgLogsFolder.clear();
    ArrSwapKeepDays = 7;
    ArrSwapPoolFileTime = 0;
    g_ArrInited = false;
}
