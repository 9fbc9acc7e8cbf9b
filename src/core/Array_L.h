#pragma once
// The data-array manager: every typed array of the program behind an integer
// handle, with access sessions, item access and swapping to disk.
//
// Convention: an operation returns false and changes nothing for an invalid
// handle; accessors return 0 or nullptr. Protocol errors throw EPictoraError
// with the fixed texts below. Arrays are created, resized and freed on the main
// thread; worker threads only read lines of arrays whose sessions are open.
#include "core/Array_H.h"
#include "core/Type_H.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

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

bool ArrAllocData(int32_t Handle, uint64_t Size);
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
