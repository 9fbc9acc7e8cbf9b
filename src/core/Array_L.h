#pragma once
// The data-array manager: every typed array of the program behind an integer
// handle, with access sessions, item access and swapping to disk.
//
// Convention: an operation returns false and changes nothing for an invalid
// handle; accessors return 0 or nullptr. Protocol errors throw EPictoraError
// with the fixed texts below. Arrays are created, resized and freed on the main
// thread; worker threads only read lines of arrays whose sessions are open.
#include "core/Array_H.h"
#include "core/File_L.h"
#include "core/Type_H.h"

#include <QtCore/QByteArray>
#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <utility>
#include <vector>

// The fixed exception texts.
inline constexpr const char *ArrErrNotOpenedRW = "Access session for READ/WRITE was NOT OPENED!";
inline constexpr const char *ArrErrNotOpenedW = "Access session for WRITE was NOT OPENED!";
inline constexpr const char *ArrErrNoMemory = "Access session for WRITE: NOT ENOUGH MEMORY!";
inline constexpr const char *ArrErrNoCacheFile = "Can not get cache file!";
inline constexpr const char *ArrErrNoDiskSpace = "Not enough disk space!";
inline constexpr const char *ArrErrNonEmptyPointer = "Trying alloc memory in non-empty pointer!";

// Number of headers that ArrTableSetLength last set; handles are checked against it.
extern std::atomic<int32_t> ArrTableLength;

// ---- table ----------------------------------------------------------------
bool ArrTableSetLength(int32_t N);
int32_t ArrFindFreeHandle();
// The length the table grows to from Length when no header is free: by Length
// div 5, or by 200 when that is 0, never past the cap; -1 at the cap.
int32_t ArrTableGrowLength(int32_t Length);
int32_t ArrAllocHandle();
void ArrFreeAll();
bool ArrIsValid(int32_t Handle);

// ---- life of an array -----------------------------------------------------
bool ArrCreate(int32_t &Handle, int32_t LenX, int32_t LenY, int32_t LenZ, int32_t ItemType,
               int32_t ItemSize = 0);
bool ArrCreateLike(int32_t &Handle, int32_t Src);
void ArrFree(int32_t Handle);
// The contents are not kept. On a failed allocation the array keeps its
// dimensions, holds no data, reads as empty and the result is false.
bool ArrResize(int32_t Handle, int32_t LenX, int32_t LenY, int32_t LenZ);
// Gives an array that holds no data its block now, without clearing it: its
// items hold whatever earlier blocks left there until they are written. For a
// caller that writes every item before anything reads one (the first session
// of everyone else gets a zero-filled block). True when the array holds a
// block afterwards, also one it held before; false, changing nothing, for an
// invalid handle, an array whose data waits in its swap file, or no memory.
bool ArrAllocUncleared(int32_t Handle);
// ItemType -1 keeps the type; a dimension below 1 keeps its value.
bool ArrReshape(int32_t Handle, int32_t LenX, int32_t LenY, int32_t LenZ, int32_t ItemType,
                int32_t ItemSize = 0);
int32_t ArrRegisterResizeHandler(TOnResizeArrayEvent Handler);

// ---- header accessors -----------------------------------------------------
int32_t ArrGetWidth(int32_t Handle);
int32_t ArrGetHeight(int32_t Handle);
int32_t ArrGetDepth(int32_t Handle);
bool ArrGetSize(int32_t Handle, int32_t &Width, int32_t &Height);
bool ArrGetDims(int32_t Handle, int32_t &X, int32_t &Y, int32_t &Z);
int32_t ArrGetItemType(int32_t Handle);
int32_t ArrGetItemSize(int32_t Handle);
int64_t ArrGetDataSize(int32_t Handle);
// Without the validity check; ERangeError outside the table, EIntOverflow
// when the size does not fit 64 bits.
int64_t ArrCalcDataSize(int32_t Handle);
bool ArrGetItemCount(int32_t Handle, uint64_t &Count);
void *ArrGetData(int32_t Handle);
bool ArrIsEmpty(int32_t Handle);
void ArrSetEmpty(int32_t Handle, bool Value);
bool ArrIsRGB(int32_t Handle);
bool ArrSameDims(int32_t A, int32_t B);
// The data blocks of two arrays of one shape and item type change places, so
// that data made in a scratch array becomes another's without a copy. Both
// must hold their data in one open write session and no other session (whose
// close marks each modified); false, changing nothing, otherwise.
bool ArrExchangeData(int32_t A, int32_t B);
bool ArrSetTags(int32_t Handle, uintptr_t wTag, intptr_t lTag);
void ArrSetUserParams(int32_t Handle, void *P);
bool ArrGetOrigin(int32_t Handle, int32_t &X, int32_t &Y);
// No validity check: a handle outside the table throws ERangeError.
bool ArrInBounds(int32_t Handle, int32_t X, int32_t Y);
bool ArrSetRangeChecking(int32_t Handle, bool Value);
bool ArrExchangeRangeChecking(int32_t Handle, bool Value, bool &Old);
bool ArrGetRangeChecking(int32_t Handle);
int32_t ArrTypeHistSize(int32_t ItemType);
// Writes ProgLogsFolder + "ArraysDump.txt"; false when no Logs folder is set or
// the file cannot be written.
bool ArrDumpTable();

// ---- sessions and item access -------------------------------------------
// Flags: ArrSessionRead, ArrSessionWrite, ArrSessionPointer. A failed open
// (false or an exception) leaves the counters as they were.
bool ArrOpenSession(int32_t Handle, uint8_t Flags);
bool ArrCloseSession(int32_t Handle, uint8_t Flags);
// Line Y; with range checking off Y runs over the lines of all planes. Never
// an address outside the data block.
void *ArrGetLine(int32_t Handle, int32_t Y);
// With range checking off, negative Y or Z select one- or two-dimensional
// addressing; the item must still lie inside the data block.
bool ArrItemAddress(int32_t Handle, void *&P, int32_t &ItemType, int32_t X, int32_t Y, int32_t Z);

bool ArrPutItem(int32_t Handle, int32_t X, const void *Src);
bool ArrPutInt(int32_t Handle, int32_t X, int32_t Value);
bool ArrPutSingle(int32_t Handle, int32_t X, float Value);
bool ArrPutDouble(int32_t Handle, int32_t X, double Value);
bool ArrPutNativeUInt(int32_t Handle, int32_t X, uint64_t Value);
bool ArrGetItem(int32_t Handle, int32_t X, void *Dst);
bool ArrGetInt(int32_t Handle, int32_t X, int32_t &Value);
bool ArrGetSingle(int32_t Handle, int32_t X, float &Value);
bool ArrGetDouble(int32_t Handle, int32_t X, double &Value);
bool ArrGetNativeUInt(int32_t Handle, int32_t X, uint64_t &Value);
bool ArrPutItemXY(int32_t Handle, int32_t X, int32_t Y, const void *Src);
bool ArrPutWordXY(int32_t Handle, int32_t X, int32_t Y, uint16_t Value);
bool ArrPutSingleXY(int32_t Handle, int32_t X, int32_t Y, float Value);
bool ArrPutDoubleXY(int32_t Handle, int32_t X, int32_t Y, double Value);
bool ArrPutRGB24XY(int32_t Handle, int32_t X, int32_t Y, const TRGB24 &Value);
// The three bytes as they are, whatever the item type; false when they would
// not fit inside the data block.
bool ArrPutRGB24RawXY(int32_t Handle, int32_t X, int32_t Y, const TRGB24 &Value);
bool ArrGetItemXY(int32_t Handle, int32_t X, int32_t Y, void *Dst);
bool ArrGetSingleXY(int32_t Handle, int32_t X, int32_t Y, float &Value);
bool ArrGetDoubleXY(int32_t Handle, int32_t X, int32_t Y, double &Value);
bool ArrGetRGBF32XY(int32_t Handle, int32_t X, int32_t Y, TRGBF32 &Value);

// Fills need an open write session. Item holds one item of the array's type.
bool ArrFill(int32_t Handle, const void *Item);
bool ArrFillInt(int32_t Handle, uint8_t Value);
bool ArrFillDouble(int32_t Handle, double Value);
bool ArrFillRGB48(int32_t Handle, const TRGB48 &Value);
bool ArrFillRGBF32(int32_t Handle, const TRGBF32 &Value);
bool ArrFillLines(int32_t Handle, int32_t ValType, const void *Value);
bool ArrClear(int32_t Handle);

// ---- holding sessions and arrays for a scope ----------------------------------
// One access session, closed on every exit. Close() on the normal path raises
// what the close raises: a write close of a swappable array writes its swap
// file and may find no file or no disk space. The destructor also runs while an
// exception unwinds and never raises; a failure there is dropped.
class TArrSession {
public:
    TArrSession() = default;
    // Opens at once; Opened() tells whether the manager granted it.
    TArrSession(int32_t Handle, uint8_t Flags);
    ~TArrSession();
    TArrSession(const TArrSession &) = delete;
    TArrSession &operator=(const TArrSession &) = delete;
    bool Opened() const { return FHandle >= 0; }
    // Closes the session held, then opens this one; Opened() tells the same.
    bool Open(int32_t Handle, uint8_t Flags);
    // Takes over a session the caller opened (ArrOpenRW, ArrOpenSession); one
    // held before is closed first.
    void Adopt(int32_t Handle, uint8_t Flags);
    // The close's result; true when nothing is held.
    bool Close();

private:
    int32_t FHandle = -1;
    uint8_t FFlags = 0;
};

// The sessions of one operation: every source for reading and the destination
// for writing, an array named more than once with one session of all its
// flags. Close() and the destructor close them in reverse order, each of them
// even when an earlier close raises; Close() then raises the first failure.
class TArrSessions {
public:
    TArrSessions() = default;
    ~TArrSessions();
    TArrSessions(const TArrSessions &) = delete;
    TArrSessions &operator=(const TArrSessions &) = delete;
    // Dst below 0 opens the sources only. On false (or an exception) the
    // sessions opened so far stay held.
    bool Open(std::initializer_list<int32_t> Sources, int32_t Dst);
    bool Close();

private:
    std::vector<std::pair<int32_t, uint8_t>> FOpen;
};

// An array freed with the object.
class TArrOwner {
public:
    TArrOwner() = default;
    TArrOwner(int32_t LenX, int32_t LenY, int32_t LenZ, int32_t ItemType) { Create(LenX, LenY, LenZ, ItemType); }
    ~TArrOwner() { ArrFree(FHandle); }
    TArrOwner(const TArrOwner &) = delete;
    TArrOwner &operator=(const TArrOwner &) = delete;
    // Frees the array held before; false (and no array) when the manager refuses.
    bool Create(int32_t LenX, int32_t LenY, int32_t LenZ, int32_t ItemType, int32_t ItemSize = 0);
    int32_t Handle() const { return FHandle; }
    // Hands the array to the caller, who frees it.
    int32_t Release();

private:
    int32_t FHandle = -1;
};

// ---- line reader/writer and array copies --------------------------------------
// Prepare one side of Hdr on line Y (NumItems 0: the array's width) converting
// between items and values of ValType; a read or write session must be open.
// ERangeError when ValType or the item type lies outside 0..30. False when the
// pair has no conversion: the side then reads and writes nothing. RGBAsBGR
// stores RGB24/48/F32 items in BGR channel order.
bool ArrHdrOpenRead(int32_t Handle, int32_t ValType, THeaderRW &Hdr, int32_t Y, int32_t NumItems);
bool ArrHdrOpenWrite(int32_t Handle, int32_t ValType, THeaderRW &Hdr, int32_t Y, int32_t NumItems,
                     bool RGBAsBGR = false);
// Flags: ArrSessionRead and/or ArrSessionWrite, each side prepared on line 0.
// On false (or an exception) the sessions it opened are closed again.
bool ArrOpenRW(int32_t Handle, uint8_t Flags, int32_t ValType, THeaderRW &Hdr);
bool ArrCloseRW(int32_t Handle, uint8_t Flags);
// Src for reading, Dst for writing (one handle: both). On false nothing stays open.
bool ArrOpenCopy(int32_t Dst, int32_t Src, int32_t ValType, THeaderRW &Hdr);
void ArrCloseCopy(int32_t Dst, int32_t Src);
bool ArrHdrSetReadLine(THeaderRW &Hdr, int32_t Y);
bool ArrHdrSetWriteLine(THeaderRW &Hdr, int32_t Y);

inline bool ArrHdrReadItem(THeaderRW &Hdr, int32_t X)
{
    Hdr.xItemRead = X;
    if (!Hdr.ProcRead) [[unlikely]]
        return Hdr.ResRW = false;
    Hdr.ProcRead(X, Hdr);
    return Hdr.ResRW;
}

inline bool ArrHdrWriteItem(THeaderRW &Hdr, int32_t X)
{
    Hdr.xItemWrite = X;
    if (!Hdr.ProcWrite) [[unlikely]]
        return Hdr.ResRW = false;
    Hdr.ProcWrite(X, Hdr);
    return Hdr.ResRW;
}

// Items X .. X + N - 1 of the current line into N values of the read value
// type at Values, or N values out of Values into those items: what N item
// reads or writes leave, the header's value and xItem as after the last one.
// A run that lies in the line and whose pair converts exactly as a run is
// converted in one go; others go item by item. Value types of numbers and
// colours only: false, touching nothing, for another (or N < 1).
bool ArrHdrReadRun(THeaderRW &Hdr, int32_t X, int32_t N, void *Values);
bool ArrHdrWriteRun(THeaderRW &Hdr, int32_t X, int32_t N, const void *Values);
// Items a rectangle copy moves at a time through values of ValType: pieces
// whose values stay in the first-level cache between the read and the write.
int32_t ArrRunPieceItems(int32_t ValType);

// Y < 0 stays on the current line.
inline bool ArrHdrReadItemAt(THeaderRW &Hdr, int32_t X, int32_t Y)
{
    if (Y >= 0)
        ArrHdrSetReadLine(Hdr, Y);
    return ArrHdrReadItem(Hdr, X);
}

inline bool ArrHdrWriteItemAt(THeaderRW &Hdr, int32_t X, int32_t Y)
{
    if (Y >= 0)
        ArrHdrSetWriteLine(Hdr, Y);
    return ArrHdrWriteItem(Hdr, X);
}

// Line i of Src (over all planes) into line i of Dst, converting items into
// Dst's type. True, copying nothing, when Src holds no data. False when Dst has
// too few lines, when a line would run past the end of Dst's data, for a pair
// without a conversion and for an item that cannot be converted (a NaN into an
// integer); lines before it stay copied. Range checking is left alone.
bool ArrCopyData(int32_t Dst, int32_t Src);
bool ArrCopySameCount(int32_t Dst, int32_t Src);
// A run of items converted by ArrConvertRun; both arrays must hold their data.
// Runs within one array may overlap. ERangeError for a negative Count.
bool ArrCopyItems(int32_t Dst, int32_t DstIndex, int32_t Src, int32_t SrcIndex, int32_t Count);
bool ArrAssign(int32_t Dst, int32_t Src);
// Width or Height 0 or less copies the whole of Src into Dst, resized to it.
// Items outside Src read as zero items; items outside Dst are not written.
void ArrCopyRect(int32_t Dst, int32_t Src, int32_t DstX, int32_t DstY, int32_t SrcX, int32_t SrcY,
                 int32_t Width, int32_t Height);
// Gathers Count items of Src (plane 0, row by row) from item SrcIndex on into
// Dst's items from its first on, in Dst's type with RGB stored as BGR. The
// caller holds a read session on Src and a write session on Dst. SrcIndex ends
// at the next item to gather; Copied counts the items written, which stop
// when Dst is full.
void ArrCopyRunToStart(int32_t Dst, int32_t Src, int64_t Count, int64_t &SrcIndex, int64_t &Copied);
// Reads the whole data block from the file's current position; the array must
// hold its data (a write session open). False at the first short read.
bool ArrReadFromFile(int32_t Handle, THandle FileHandle);
// Test seam: the largest piece of one ArrReadFromFile read (0: 256 MiB).
void ArrSetReadFilePiece(uint64_t Size);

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

// ---- cursor and axis shifts ---------------------------------------------------
// Fill orders 1, 12, 21, 123, 132, 213, 231, 312, 321 name the axes in the
// order they advance. Overflow methods per axis: 0 hold, 1 wrap, 2 reflect,
// 3 shift the contents; any other leaves the cursor outside.
bool ArrSetCursor(int32_t Handle, int32_t StartX, int32_t StartY, int32_t StartZ, int32_t FillOrder,
                  int32_t OvrflX, int32_t OvrflY, int32_t OvrflZ, bool Accumulate);
// The first call after ArrSetCursor delivers the start. Computed from the
// stored ipCurPos: pass it as ipNextPos to advance in place.
bool ArrNextItemPos(int32_t hArray, const TItemPos &ipCurPos, TItemPos &ipNextPos);
bool ArrPosInside(int32_t Handle, const TItemPos &Pos);
// Apply the axis's overflow method; true when the next axis must advance.
bool ArrOverflowX(int32_t Handle, int32_t &Coordinate);
bool ArrOverflowY(int32_t Handle, int32_t &Coordinate);
bool ArrOverflowZ(int32_t Handle, int32_t &Coordinate);
// Move the contents Shift places along the axis (positive: towards higher
// indexes); places that receive nothing keep their contents. The data must be
// in memory. ArrShiftX moves items of types 1, 2, 3, 4, 5, 6, 8, 9 and 10 only.
bool ArrShiftX(int32_t Handle, int32_t Shift);
bool ArrShiftY(int32_t Handle, int32_t Shift);
bool ArrShiftZ(int32_t Handle, int32_t Shift);

// ---- swap files and the swap pool -----------------------------------------
using TArrSwapInfoHook = std::function<void(int32_t hArray, uintptr_t wTag, intptr_t lTag)>;
// Called after an array's data was written to its swap file; empty until the
// image-file layer installs its side-file writer. Runs inside the caller's locks.
extern TArrSwapInfoHook ArrSwapInfoHook;
extern int32_t ArrSwapKeepDays;
// Last-write time (local) of "SwapPool.xml" when it was loaded; 0 before.
extern TDateTime ArrSwapPoolFileTime;
extern std::vector<int32_t> ArrSwapCandidates;
extern int32_t ArrSessionLock;
extern int32_t ArrSwapPickLock;
extern std::recursive_mutex ArrSwapFileLock;

// Swap-file header: "RAWVO001", Int32 LenX, LenY, item type.
constexpr int32_t ArrSwapHeaderSize = 20;
inline constexpr const char *ArrSwapSignature = "RAWVO001";
inline constexpr const char *ArrSwapExt = ".RAWVO";
inline constexpr const char *ArrSwapPoolFileName = "SwapPool.xml";

// Zeroed: the block's bytes are all zero (without a pass of its own where
// the block is fresh pages).
bool ArrAllocData(int32_t Handle, uint64_t Size, bool Zeroed = false);
bool ArrFreeData(int32_t Handle);
// Swaps out arrays, least recently used first, until at least Needed bytes of
// tracked memory are allowed.
bool ArrSwapOutOldest(uint64_t Needed);
void ArrSortSwapCandidates();
// Chooses or creates a swap file for an array of these dimensions and writes
// its header; the pool index or -1. ItemSize 0 takes the size of ItemType.
int32_t ArrSwapPickFile(int32_t LenX, int32_t LenY, int32_t LenZ, int32_t ItemType,
                        const QString &PrefName, int32_t ItemSize = 0);
// The name of a new pool file for the time Now: "SWAP_YYMMDDHHNNSSZZZ.RAWVO".
QString ArrSwapMakeName(TDateTime Now);
bool ArrSwapOpenFile(int32_t Handle);
bool ArrSwapCloseFile(int32_t Handle);
bool ArrSwapWrite(int32_t Handle);
bool ArrSwapRead(int32_t Handle);
bool ArrSetCanBeSwapped(int32_t Handle, bool Value);
bool ArrGetCanBeSwapped(int32_t Handle, bool &Value);
bool ArrSetSwapType(int32_t Handle, int32_t Value);
bool ArrSetSwapFileName(int32_t Handle, const QString &Name);
void ArrSetSwapKeepDays(int32_t Days);
int32_t ArrGetSwapKeepDays();
// Makes Folder (absolute, created when missing, private to the user) the swap
// folder. The pool is not loaded here: the program calls ArrSwapPoolLoad and
// ArrSwapPoolPurge after it.
bool ArrSetSwapFolder(const QString &Folder);
void ArrSwapPoolLoad();
// Adds the entries of a pool document's text that the pool lacks; text that
// does not parse or nests too deeply adds nothing.
void ArrSwapPoolLoadText(const QByteArray &Data);
bool ArrSwapPoolSave();
void ArrSwapPoolPurge();
int32_t ArrSwapPoolFind(const QString &Name);
bool ArrWriteInfoFile(int32_t Handle, const void *Data, int32_t Size);
void ArrCacheCleanup();

void ArrInit();
void ArrDone();

// ---- internal, shared by the manager's sources ------------------------------
// The header of a valid handle, else nullptr.
TArrayHeader *ArrHeaderOf(int32_t Handle);
// X * Y * Z * ItemSize; EIntOverflow when it does not fit 64 bits.
int64_t ArrCheckedSize(int64_t X, int64_t Y, int64_t Z, int64_t ItemSize);
// Closes the array's swap file and gives its pool entry back, deleting the
// entry's side file: a file no array holds is free for the next pick.
void ArrSwapForgetFile(int32_t Handle);
// Whether the typed item loops may use the processor's wider vectors where it
// has them (the default; the results are the same bits); gives the former
// setting. ArrWideVectors: they may, and the processor has AVX2.
bool ArrAllowWideVectors(bool Allowed);
bool ArrWideVectors();
// The pairs for which ArrConvertRun gives exactly the result of the item
// conversion table, so that converting copies may take the faster run.
bool ArrRunMatchesCopyVar(int32_t DstType, int32_t SrcType);
