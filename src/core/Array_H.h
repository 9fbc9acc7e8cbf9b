#pragma once
// Declarations of the data-array manager: the header of one typed array, the
// program-wide handle table, the swap-pool records and the manager's globals.
// The operations are in Array_L.
#include "platform/FormatSettings.h"

#include <QtCore/QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

// An item position in the three axes (X within a line, Y the line, Z the plane).
struct TItemPos {
    int32_t iX = 0;
    int32_t iY = 0;
    int32_t iZ = 0;
    bool operator==(const TItemPos &) const = default;
};

// The cursor's next-position function.
using TNextItemPosFunc = bool (*)(int32_t hArray, const TItemPos &ipCurPos, TItemPos &ipNextPos);

// Called after an array's dimensions changed, with the array's user parameters.
using TOnResizeArrayEvent = std::function<void(int32_t hArray, void *UserPrm)>;

// One day of use of a swap file.
struct tSwapHistoryItem {
    int64_t nMaxDataSize = 0; // largest data size (without the header) picked for that day
    TDateTime dDateTime = 0;  // time of the latest pick on that day
};

// One known swap file of the pool.
struct tSwapFileInfo {
    QString stName;     // file name inside the swap folder, no folder part
    bool bUsed = false; // taken by a live array during this run
    std::vector<tSwapHistoryItem> FileHistory; // oldest first, one item per calendar day
};

// Access-session kinds, a bit set.
enum : uint8_t {
    ArrSessionRead = 1,
    ArrSessionWrite = 2,
    ArrSessionPointer = 4,
};

// One typed array of one to three dimensions. Items lie with X fastest, then
// Y, then Z. Worker threads read the fields ArrGetLine needs without a lock
// while the main thread holds a session open, so the session state is atomic.
struct TArrayHeader {
    void *pArrData = nullptr; // tracked block; nullptr while no data is in memory
    int32_t nLenX = 0;
    int32_t nLenY = 0;
    int32_t nLenZ = 0;
    int32_t nArrItemSize = 0;
    int32_t ArrType = 0; // item type code; -n is a raw item of n bytes
    int32_t nShiftOrgX = 0;
    int32_t nShiftOrgY = 0;
    int32_t nShiftOrgZ = 0;
    // cursor
    uint32_t dwFillOrder = 0;
    TItemPos ipStartPos;
    TItemPos ipLastPos;
    TItemPos ipCurPos;
    TItemPos ipIncVector;
    std::array<uint32_t, 3> dwOvrflMethod{};
    bool bAccumulate = false;
    bool bIsFirstPoint = false;
    TNextItemPosFunc fncNextItemPosIterator = nullptr;

    bool bRangeChecking = false;
    std::atomic<bool> bUsed{false};
    uintptr_t wTag = 0; // owner's tag (an image array: its buffer record)
    intptr_t lTag = 0;  // owner's second tag (an image array: its index)
    bool bIsEmpty = false;
    // swap state
    int32_t nSwapType = 0;
    bool bCanBeSwapped = false;
    QString PrefNameFile;
    int32_t nFileID = -1;     // index into ArrSwapPool
    intptr_t hArrFile = -1;   // open swap file, -1 when closed
    bool FileOpened = false;
    bool WasModified = false; // changed since last written to the swap file
    int32_t hCritSectAccessToFile = -1; // kept for the record; no operation uses it
    // sessions
    std::atomic<bool> bWriteSessionOpened{false};
    std::atomic<bool> bReadSessionOpened{false};
    std::atomic<bool> bPointerSessionOpened{false};
    std::atomic<int64_t> NumReadSessions{0};
    std::atomic<int64_t> NumWriteSessions{0};
    std::atomic<int64_t> NumPointerSessions{0};
    TDateTime LastAccessTime = 0;
    void *pUserParams = nullptr; // owner's block from std::malloc; freed with the array

    // nLenX * nArrItemSize, kept with the dimensions so that a line address
    // costs one multiplication.
    int64_t nLineSize = 0;

    bool AnySessionOpened() const
    {
        return bWriteSessionOpened || bReadSessionOpened || bPointerSessionOpened;
    }
};

// The handle table. Headers live in fixed chunks that never move, so a worker
// thread may read a header while the main thread grows the table; chunks are
// allocated when a header in them is first taken.
class TArrTable {
public:
    static constexpr int32_t MaxLength = 8947847; // headers stay below 2 GiB
    static constexpr int32_t ChunkShift = 10;
    static constexpr int32_t ChunkSize = 1 << ChunkShift;
    static constexpr int32_t ChunkCount = (MaxLength + ChunkSize - 1) / ChunkSize;

    TArrTable() = default;
    ~TArrTable();
    TArrTable(const TArrTable &) = delete;
    TArrTable &operator=(const TArrTable &) = delete;

    // The header at Index (0 <= Index < MaxLength), allocating its chunk.
    TArrayHeader &operator[](int32_t Index);
    // The header when its chunk exists, else nullptr (an untouched header).
    TArrayHeader *Find(int32_t Index) const
    {
        TArrayHeader *Chunk = FChunks[size_t(Index >> ChunkShift)].load(std::memory_order_acquire);
        return Chunk ? Chunk + (Index & (ChunkSize - 1)) : nullptr;
    }
    // Returns the headers from Index on to their unused state and drops the
    // chunks that lie wholly beyond it.
    void Truncate(int32_t Index);

private:
    std::array<std::atomic<TArrayHeader *>, size_t(ChunkCount)> FChunks{};
};

// Brings a header back to its unused, zero state.
void ArrHeaderReset(TArrayHeader &H);

extern TArrTable ArrTable;
extern std::vector<TOnResizeArrayEvent> ArrResizeHandlers;
// Swap pool; an array's nFileID indexes it. Guarded by ArrSwapPickLock.
extern std::vector<tSwapFileInfo> ArrSwapPool;
// Folder of swap files, side files and "SwapPool.xml"; absolute, ends with "/".
extern QString ArrSwapFolder;
// The Logs folder (ends with "/"), set by the program; "ArraysDump.txt" goes there.
extern QString ProgLogsFolder;
