/*
 * Keeps spectra in a global table of buffers, addressed by a buffer handle, a package index and a
 * spectrum index; the values themselves live in arrays of the array module, held here as integer
 * handles. Calls resolve that address through checked lookups, so a bad index ends in a false,
 * null, -1, zero or empty result. Sizing runs from buffer to package to spectrum and ends in the
 * allocation step, which creates or resizes the arrays, records the length in the header and
 * registers an id in a second global table. Depending on the calibration mode, an X array belongs
 * to each spectrum, to the first one of a package, or to the first one of the buffer.
 * SpcDataBuffInit comes before use and SpcDataBuffDone frees whatever is left.
 */
#include "graphs/SpcDataBuffer_L.h"

#include "core/Array_L.h"
#include "core/Type_H.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

namespace {

// One spectrum: array handles, with -1 for no array, plus its flags and identity. The struct has
// no destructor, so erasing or overwriting an entry frees nothing; FreeSpectrum must run first or
// the arrays are lost.
struct TSpcArray {
    int32_t hArrX = -1;
    int32_t hArrY = -1;
    int32_t hArrYOrg = -1;
    int32_t hArrMrk = -1;
    int32_t hArrSrvX = -1;
    int32_t hArrSrvY = -1;
    bool bChecked = false;
    bool bSelected = false;
    bool bLocked = false;
    // Index of this spectrum's entry in g_ids, or -1 while it has none. The entry points back to
    // the spectrum, so both sides must change together.
    int32_t hSpcArr = -1;
    // Present only between SpcDataBuffFilterBegin and SpcDataBuffFilterEnd; it owns the array in
    // its hArrSrc.
    std::optional<TSpcFilter> pFiltering;
    QUuid nGUID;
    int32_t nColor = 0;
    uint32_t nToolUID = 0;
};

// One package. SpcArray and OprHdr.SpcHdr run in parallel: index s in one describes index s in the
// other, so an insertion or removal has to touch both and OprHdr.nNumSpc as well.
struct TMultiArray {
    std::vector<TSpcArray> SpcArray;
    TOprSpcHdr OprHdr;
    bool bChecked = false;
    bool bIsAddMode = false;
    // Index of the active spectrum, -1 when the package has none.
    int32_t nActArr = -1;
};

// One slot of the buffer table. The slot number is the handle given to callers, and bBusy tells a
// live buffer from a slot free for reuse.
struct TSpcDataBuffer {
    QString stName;
    std::vector<TMultiArray> MultiArrSeries;
    TSBClbrMode ClbrMode = SDB_CM_NONE;
    TSBuffType BuffType = SBT_NONE;
    TBuffDataType DataType = BDT_FLOAT32;
    int32_t nActMltArr = -1;
    bool bBusy = false;
};

// Reverse lookup entry: leads from a spectrum id to its present buffer, package and spectrum
// index. SpcDataBuffDeleteSpc rewrites nSpc when spectra move down.
struct TSpcHandleArr {
    bool bBusy = false;
    int32_t hBuff = -1;
    int32_t nPkg = -1;
    int32_t nSpc = -1;
};

// Growing this table may move its elements, so a pointer or reference into it must not be kept
// across SpcDataBuffCreate.
std::vector<TSpcDataBuffer> g_buffs;
std::vector<TSpcHandleArr> g_ids;
bool g_spcDataBufferStarted = false;

// The first free entry, growing the table by a tenth (to 20 when empty) when
// none is free; -1 when the table may not grow.
template <typename T> int32_t TakeSlot(std::vector<T> &Table, size_t Max)
{
    // Runs at most twice in practice: a pass that finds nothing grows the table, and the next pass
    // returns the first new entry. The entry is not marked here; the caller must set bBusy before
    // the next request, or the same index is handed out again.
    for (;;) {
        for (size_t i = 0; i < Table.size(); ++i)
            if (!Table[i].bBusy)
                return static_cast<int32_t>(i);
        // The sizes go 20, 22, 24, 26 and so on. Starting at 20 matters, since a tenth of a
        // non-empty table with fewer than 10 entries would be 0 and the loop would make no
        // progress.
        const size_t Grow = Table.empty() ? 20 : Table.size() / 10;
        if (Table.size() + Grow > Max)
            return -1;
        Table.resize(Table.size() + Grow);
    }
}

// Resolves a handle, giving null when it is out of range or its slot is not in use. Pkg and Spc
// build on this check, so a freed buffer makes every lookup below it fail too.
TSpcDataBuffer *Buff(int32_t h)
{
    if (h < 0 || static_cast<size_t>(h) >= g_buffs.size() || !g_buffs[size_t(h)].bBusy)
        return nullptr;
    return &g_buffs[size_t(h)];
}

TMultiArray *Pkg(int32_t h, int32_t p)
{
    TSpcDataBuffer *B = Buff(h);
    if (!B || p < 0 || static_cast<size_t>(p) >= B->MultiArrSeries.size())
        return nullptr;
    return &B->MultiArrSeries[size_t(p)];
}

TSpcArray *Spc(int32_t h, int32_t p, int32_t s)
{
    TMultiArray *P = Pkg(h, p);
    if (!P || s < 0 || static_cast<size_t>(s) >= P->SpcArray.size())
        return nullptr;
    return &P->SpcArray[size_t(s)];
}

// Maps the buffer's data type to the array module's item type. A value outside the two cases gives
// itNone, which CreateSpcArrays treats as a failure.
int32_t ItemTypeOf(TBuffDataType T)
{
    switch (T) {
    case BDT_FLOAT32:
        return itFloat32;
    case BDT_FLOAT64:
        return itFloat64;
    }
    return itNone;
}

// Whether spectrum (p, s) owns an X array under the mode.
bool OwnsX(TSBClbrMode Mode, int32_t p, int32_t s)
{
    switch (Mode) {
    case SDB_CM_MULTI:
        return true;
    case SDB_CM_SINGLE:
        return s == 0;
    case SDB_CM_BUFFER:
        return p == 0 && s == 0;
    default:
        return false;
    }
}

// Frees an array if there is one and resets the handle to -1, so that a second call on the same
// field does nothing.
void FreeArr(int32_t &h)
{
    if (h != -1)
        ArrFree(h);
    h = -1;
}

// Gives the id entry back for reuse. Its old position stays in the entry, but SpcDataBuffFindSpcId
// refuses it because bBusy is off.
void ReleaseId(TSpcArray &S)
{
    if (S.hSpcArr >= 0 && static_cast<size_t>(S.hSpcArr) < g_ids.size())
        g_ids[size_t(S.hSpcArr)].bBusy = false;
    S.hSpcArr = -1;
}

// Drops the saved source values before the filter state itself; resetting alone would lose the
// only handle to that array.
void SpcEndFilter(TSpcArray &S)
{
    if (S.pFiltering)
        FreeArr(S.pFiltering->hArrSrc);
    S.pFiltering.reset();
}

// Releases everything a spectrum owns and leaves its handles at -1. The entry stays in its vector;
// removing it and its header is the caller's job.
void FreeSpectrum(TSpcArray &S)
{
    SpcEndFilter(S);
    FreeArr(S.hArrY);
    FreeArr(S.hArrX);
    FreeArr(S.hArrMrk);
    FreeArr(S.hArrYOrg);
    FreeArr(S.hArrSrvY);
    FreeArr(S.hArrSrvX);
    ReleaseId(S);
}

// A one-dimensional array of nLen items, kept in memory, zero-filled. A lazy
// one gets its block from its first session: most spectra never carry a
// marker, and their marker arrays would be the larger part of a package.
bool NewArray(int32_t &h, int32_t nLen, int32_t ItemType, int32_t ItemSize = 0, bool Lazy = false)
{
    // The handle is overwritten without freeing, so the caller must not pass one that still refers
    // to an array.
    h = -1;
    if (!ArrCreate(h, nLen, 1, 1, ItemType, ItemSize))
        return false;
    // Swapping is switched off for lazy and ordinary arrays alike; NoBlockYet relies on this to
    // read a null data pointer as not yet allocated.
    bool Ok = ArrSetCanBeSwapped(h, false);
    if (Ok && Lazy) {
        ArrSetEmpty(h, false);
        return true;
    }
    try {
        // A write session allocates the data zero-filled.
        if (Ok) {
            TArrSession Session(h, ArrSessionWrite);
            Ok = Session.Opened();
            Session.Close();
        }
    } catch (...) {
        // An exception while the block is allocated becomes an ordinary failure, so the new array
        // is still freed below and the handle goes back to -1.
        Ok = false;
    }
    if (!Ok)
        FreeArr(h);
    return Ok;
}

// Builds the arrays of a spectrum that has none: values first, then X if the mode makes this
// spectrum an owner, then the lazy marker array. Either all of them exist afterwards or none does,
// and the GUID is assigned only on success.
bool CreateSpcArrays(const TSpcDataBuffer &B, int32_t p, int32_t s, TSpcArray &S, int32_t nLen)
{
    const int32_t Type = ItemTypeOf(B.DataType);
    bool Ok = Type != itNone && NewArray(S.hArrY, nLen, Type);
    if (Ok && OwnsX(B.ClbrMode, p, s))
        Ok = NewArray(S.hArrX, nLen, Type);
    if (Ok)
        Ok = NewArray(S.hArrMrk, nLen, itRaw, SpcMarkerItemSize, true);
    if (!Ok) {
        FreeArr(S.hArrY);
        FreeArr(S.hArrX);
        FreeArr(S.hArrMrk);
        FreeArr(S.hArrYOrg);
        FreeArr(S.hArrSrvY);
        return false;
    }
    S.nGUID = QUuid::createUuid();
    return true;
}

// An array kept in memory that no session has opened yet: all zero, no block.
bool NoBlockYet(int32_t h)
{
    // Starts as true so that a failed query counts as swappable and the answer is no. For a
    // swappable array a null data pointer would not prove that it was never opened.
    bool Swapped = true;
    return h != -1 && !ArrGetData(h) && ArrGetCanBeSwapped(h, Swapped) && !Swapped;
}

// Gives one array nLen items, keeping the common part and zeroing the rest.
bool ResizeKeep(int32_t h, int32_t nLen)
{
    // Resizing alone is enough while there is no block, since all items are zero. Going through
    // sessions would allocate the block and undo the saving of a lazy marker array.
    if (NoBlockYet(h))
        return ArrResize(h, nLen, 1, 1);
    const int32_t Old = ArrGetWidth(h);
    if (Old == nLen)
        return true;
    int32_t Copy = -1;
    bool Ok = false;
    try {
        // The old items are set aside in a temporary array before the resize, so nothing depends
        // on what ArrResize does to the contents.
        if (ArrCreateLike(Copy, h) && ArrCopySameCount(Copy, h) && ArrResize(h, nLen, 1, 1)) {
            const int64_t ItemSize = ArrGetItemSize(h);
            TArrSessions Sessions;
            if (Sessions.Open({Copy}, h)) {
                auto *Dst = static_cast<uint8_t *>(ArrGetData(h));
                const auto *Src = static_cast<const uint8_t *>(ArrGetData(Copy));
                // Counted in bytes. Growing 100 four-byte items to 150 copies 400 bytes and zeroes
                // the 200 after them; shrinking to 60 copies 240 and zeroes none.
                const int64_t Keep = std::min(Old, nLen) * ItemSize;
                if (Dst && Src) {
                    if (Keep > 0)
                        std::memcpy(Dst, Src, size_t(Keep));
                    if (nLen > Old)
                        std::memset(Dst + Keep, 0, size_t((nLen - Old) * ItemSize));
                    Ok = true;
                }
            }
            Sessions.Close();
        }
    } catch (...) {
        Ok = false;
    }
    // Reached on success, failure and exception alike, so the temporary array is freed on each
    // path.
    FreeArr(Copy);
    return Ok;
}

// Gives all arrays of the spectrum the same new length. The old length is taken from the Y array,
// so that one must exist; the others may be absent.
bool ResizeSpcArrays(TSpcArray &S, int32_t nLen)
{
    const int32_t Old = ArrGetWidth(S.hArrY);
    const int32_t Arrays[] = {S.hArrY, S.hArrX, S.hArrMrk, S.hArrYOrg, S.hArrSrvX, S.hArrSrvY};
    for (int32_t h : Arrays) {
        if (h == -1)
            continue;
        if (!ResizeKeep(h, nLen)) {
            // One array could not be resized, so all of them are taken back to the old length.
            // Otherwise the X, Y and marker arrays of one spectrum would differ in length.
            for (int32_t b : Arrays)
                if (b != -1)
                    ResizeKeep(b, Old);
            return false;
        }
    }
    return true;
}

// Finds the X array a spectrum reads from, which need not be its own. For package 2, spectrum 3 it
// is that spectrum's own array in multi mode, the one of package 2, spectrum 0 in single mode, and
// the one of package 0, spectrum 0 in buffer mode. The indices must already be checked by the
// caller.
int32_t ServingX(const TSpcDataBuffer &B, int32_t p, int32_t s)
{
    switch (B.ClbrMode) {
    case SDB_CM_MULTI:
        return B.MultiArrSeries[size_t(p)].SpcArray[size_t(s)].hArrX;
    case SDB_CM_SINGLE:
        return B.MultiArrSeries[size_t(p)].SpcArray[0].hArrX;
    case SDB_CM_BUFFER:
        if (B.MultiArrSeries.empty() || B.MultiArrSeries[0].SpcArray.empty())
            return -1;
        return B.MultiArrSeries[0].SpcArray[0].hArrX;
    default:
        return -1;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Buffers

int32_t SpcDataBuffCreate(int32_t nPkg, int32_t nSpc, int32_t nLen, TBuffDataType DataType)
{
    // Each count on its own: two negative counts would make a positive product.
    if (nPkg < 0 || nSpc < 0 || nLen < 0)
        return -1;
    const int64_t Product = int64_t(nPkg) * nSpc * nLen;
    // Example: 1000 packages of 1000 spectra with 3000 points make 3,000,000,000 items, above the
    // 32-bit limit of 2,147,483,647, so the request is refused before a slot is taken.
    if (Product > std::numeric_limits<int32_t>::max())
        return -1;
    const int32_t h = TakeSlot(g_buffs, size_t(SpcDataBuffTableMax));
    if (h < 0)
        return -1;
    TSpcDataBuffer &B = g_buffs[size_t(h)];
    B = TSpcDataBuffer();
    B.ClbrMode = SDB_CM_MULTI;
    B.BuffType = SBT_SCAN;
    B.DataType = DataType;
    B.nActMltArr = -1;
    // Must be set before the sizing call, because Buff rejects a slot that is not in use and
    // SpcDataBuffSetSize would then do nothing.
    B.bBusy = true;
    SpcDataBuffSetSize(h, nPkg, nSpc, nLen);
    return h;
}

void SpcDataBuffFree(int32_t Handle)
{
    TSpcDataBuffer *B = Buff(Handle);
    if (!B)
        return;
    // Frees the arrays and ids of each package first; the reset that follows only clears the slot
    // and makes it available again.
    SpcDataBuffSetPkgCount(Handle, 0);
    *B = TSpcDataBuffer();
}

bool SpcDataBuffIsValid(int32_t Handle) { return Buff(Handle) != nullptr; }

// Sets the package count, then gives each package nSpc spectra of nLen points. The result of the
// count step is not a success test, since it is also false when the count stays the same.
void SpcDataBuffSetSize(int32_t Handle, int32_t nPkg, int32_t nSpc, int32_t nLen)
{
    if (!Buff(Handle))
        return;
    SpcDataBuffSetPkgCount(Handle, nPkg);
    for (int32_t i = 0; i < nPkg && i < SpcDataBuffGetPkgCount(Handle); ++i)
        SpcDataBuffSetPkgSize(Handle, i, nSpc, nLen);
}

// Changes who owns the X arrays and brings the existing ones in line. From single to multi mode,
// spectrum 0 of a package keeps its X array and the others receive new, zero-filled ones; from
// single to buffer mode, only package 0, spectrum 0 keeps its own.
bool SpcDataBuffSetClbrMode(int32_t Handle, TSBClbrMode Mode)
{
    TSpcDataBuffer *B = Buff(Handle);
    if (!B)
        return false;
    if (B->ClbrMode == Mode)
        return true;
    B->ClbrMode = Mode;
    const int32_t Type = ItemTypeOf(B->DataType);
    for (size_t p = 0; p < B->MultiArrSeries.size(); ++p) {
        auto &Spectra = B->MultiArrSeries[p].SpcArray;
        for (size_t s = 0; s < Spectra.size(); ++s) {
            TSpcArray &S = Spectra[s];
            if (!OwnsX(Mode, int32_t(p), int32_t(s)))
                FreeArr(S.hArrX);
            else if (S.hArrX == -1 && S.hArrY != -1)
                // A spectrum never allocated gets its X array with its values.
                NewArray(S.hArrX, ArrGetWidth(S.hArrY), Type);
        }
    }
    return true;
}

TSBClbrMode SpcDataBuffGetClbrMode(int32_t Handle)
{
    const TSpcDataBuffer *B = Buff(Handle);
    return B ? B->ClbrMode : SDB_CM_NONE;
}

int32_t SpcDataBuffGetActivePkg(int32_t Handle)
{
    const TSpcDataBuffer *B = Buff(Handle);
    return B ? B->nActMltArr : -1;
}

// Frees each buffer through the normal path before dropping the tables, because clearing the
// vectors alone would not free the arrays. Both tables end empty, so old handles and ids no longer
// resolve.
void SpcDataBuffFreeAll()
{
    for (size_t h = 0; h < g_buffs.size(); ++h)
        SpcDataBuffFree(int32_t(h));
    g_buffs.clear();
    g_buffs.shrink_to_fit();
    g_ids.clear();
    g_ids.shrink_to_fit();
}

int32_t SpcDataBuffTableLength() { return static_cast<int32_t>(g_buffs.size()); }

// ---------------------------------------------------------------------------
// Packages

int32_t SpcDataBuffGetPkgCount(int32_t Handle)
{
    const TSpcDataBuffer *B = Buff(Handle);
    return B ? static_cast<int32_t>(B->MultiArrSeries.size()) : 0;
}

// Returns true only when the count really changed. Packages are added and removed at the end, so
// the package index stored in an id entry stays right for those that remain.
bool SpcDataBuffSetPkgCount(int32_t Handle, int32_t n)
{
    TSpcDataBuffer *B = Buff(Handle);
    if (!B || n < 0)
        return false;
    const int32_t c = static_cast<int32_t>(B->MultiArrSeries.size());
    if (n == c)
        return false;
    // Emptying the packages to be cut frees their arrays and ids; resize would just discard the
    // handles.
    for (int32_t p = n; p < c; ++p)
        SpcDataBuffSetSpcCount(Handle, p, 0);
    // An active index that is unset or cut off moves to the last package: going from none to 3
    // selects 2, and going to 0 leaves -1.
    if (B->nActMltArr < 0 || B->nActMltArr >= n)
        B->nActMltArr = n - 1;
    B->MultiArrSeries.resize(size_t(n));
    return true;
}

bool SpcDataBuffIsValidPkg(int32_t Handle, int32_t Pkg_) { return Pkg(Handle, Pkg_) != nullptr; }

// Sets the number of spectra and keeps the header list in step. Added spectra have no arrays until
// SpcDataBuffAllocSpc is called for them. False means a bad argument or an unchanged count.
bool SpcDataBuffSetSpcCount(int32_t Handle, int32_t Pkg_, int32_t n)
{
    TMultiArray *P = Pkg(Handle, Pkg_);
    if (!P || n < 0)
        return false;
    P->OprHdr.nNumSpc = n;
    const int32_t c = static_cast<int32_t>(P->SpcArray.size());
    if (n == c)
        return false;
    for (int32_t s = n; s < c; ++s)
        FreeSpectrum(P->SpcArray[size_t(s)]);
    // May move the spectra in memory, so pointers from Spc and SpcDataBuffGetFilter for this
    // package are invalid after a change of count.
    P->SpcArray.resize(size_t(n));
    P->OprHdr.SpcHdr.resize(size_t(n));
    if (P->nActArr < 0 || P->nActArr >= n)
        P->nActArr = n - 1;
    return true;
}

int32_t SpcDataBuffGetSpcCount(int32_t Handle, int32_t Pkg_)
{
    const TMultiArray *P = Pkg(Handle, Pkg_);
    return P ? P->OprHdr.nNumSpc : 0;
}

// Sets the spectrum count and, if nLen is not negative, the length of each spectrum. A negative
// nLen leaves the lengths alone and returns whether the count changed.
bool SpcDataBuffSetPkgSize(int32_t Handle, int32_t Pkg_, int32_t nSpc, int32_t nLen)
{
    if (!Pkg(Handle, Pkg_))
        return false;
    const bool Counted = SpcDataBuffSetSpcCount(Handle, Pkg_, nSpc);
    if (nLen < 0)
        return Counted;
    const TSBClbrMode Mode = Buff(Handle)->ClbrMode;
    for (int32_t s = 0; s < nSpc; ++s) {
        // The length has to be read before the allocation changes it: it tells SpcDataBuffFillX
        // where the existing X values end. A spectrum without arrays gives 0, so its axis is
        // filled from the start.
        const int32_t Old = SpcDataBuffGetSpcLen(Handle, Pkg_, s);
        // A copy, because SpcDataBuffAllocSpc takes the index by reference and may write to it.
        int32_t Index = s;
        if (SpcDataBuffAllocSpc(Handle, Pkg_, Index, nLen) && Old < nLen && OwnsX(Mode, Pkg_, s))
            SpcDataBuffFillX(Handle, Pkg_, s, Old);
    }
    return true;
}

bool SpcDataBuffSetActiveSpc(int32_t Handle, int32_t Pkg_, int32_t Spc_)
{
    TMultiArray *P = Pkg(Handle, Pkg_);
    if (!P || !Spc(Handle, Pkg_, Spc_))
        return false;
    P->nActArr = Spc_;
    return true;
}

int32_t SpcDataBuffGetActiveSpc(int32_t Handle, int32_t Pkg_)
{
    const TMultiArray *P = Pkg(Handle, Pkg_);
    return P ? P->nActArr : -1;
}

bool SpcDataBuffGetPkgHdr(int32_t Handle, int32_t Pkg_, TOprSpcHdr &Hdr)
{
    const TMultiArray *P = Pkg(Handle, Pkg_);
    if (!P)
        return false;
    Hdr = P->OprHdr;
    return true;
}

// Replaces the whole header, but only if it has one entry per spectrum, as the two lists must stay
// parallel. The count is then taken from the list and not from the caller's nNumSpc.
bool SpcDataBuffSetPkgHdr(int32_t Handle, int32_t Pkg_, const TOprSpcHdr &Hdr)
{
    TMultiArray *P = Pkg(Handle, Pkg_);
    if (!P || Hdr.SpcHdr.size() != P->SpcArray.size())
        return false;
    P->OprHdr = Hdr;
    P->OprHdr.nNumSpc = static_cast<int32_t>(Hdr.SpcHdr.size());
    for (TSpcHdr &H : P->OprHdr.SpcHdr)
        SpcHdrCutTexts(H);
    return true;
}

bool SpcDataBuffIsPkgChecked(int32_t Handle, int32_t Pkg_)
{
    const TMultiArray *P = Pkg(Handle, Pkg_);
    return P && P->bChecked;
}

// ---------------------------------------------------------------------------
// Spectra

bool SpcDataBuffIsValidSpc(int32_t Handle, int32_t Pkg_, int32_t Spc_) { return Spc(Handle, Pkg_, Spc_) != nullptr; }

// Resizes an existing spectrum or creates its arrays; an index that does not exist appends a new
// spectrum and is changed to the new position. With 4 spectra, passing -1 appends number 4 and
// sets Spc_ to 4.
bool SpcDataBuffAllocSpc(int32_t Handle, int32_t Pkg_, int32_t &Spc_, int32_t nLen)
{
    TMultiArray *P = Pkg(Handle, Pkg_);
    if (!P || nLen < 0)
        return false;
    const TSpcDataBuffer &B = *Buff(Handle);
    bool Ok = false;
    if (!Spc(Handle, Pkg_, Spc_)) {
        const int32_t Old = P->OprHdr.nNumSpc;
        SpcDataBuffSetSpcCount(Handle, Pkg_, Old + 1);
        Ok = CreateSpcArrays(B, Pkg_, Old, P->SpcArray[size_t(Old)], nLen);
        if (!Ok) {
            // No empty spectrum stays behind a failed append.
            SpcDataBuffSetSpcCount(Handle, Pkg_, Old);
            return false;
        }
        Spc_ = Old;
    } else {
        TSpcArray &S = P->SpcArray[size_t(Spc_)];
        Ok = S.hArrY == -1 ? CreateSpcArrays(B, Pkg_, Spc_, S, nLen) : ResizeSpcArrays(S, nLen);
    }
    if (!Ok)
        return false;
    // Looked up again because an append may have moved the spectra.
    TSpcArray &S = P->SpcArray[size_t(Spc_)];
    // The id is given up and taken anew on each successful call, even for a plain resize. The
    // first free entry wins, so a spectrum may come out with a different id than before.
    ReleaseId(S);
    const int32_t Id = TakeSlot(g_ids, size_t(std::numeric_limits<int32_t>::max()));
    if (Id >= 0) {
        g_ids[size_t(Id)] = {true, Handle, Pkg_, Spc_};
        S.hSpcArr = Id;
    }
    P->OprHdr.SpcHdr[size_t(Spc_)].nSpcLen = nLen;
    return true;
}

bool SpcDataBuffSetSpcHdr(int32_t Handle, int32_t Pkg_, int32_t Spc_, const TSpcHdr &Hdr)
{
    TMultiArray *P = Pkg(Handle, Pkg_);
    if (!Spc(Handle, Pkg_, Spc_) || size_t(Spc_) >= P->OprHdr.SpcHdr.size())
        return false;
    TSpcHdr &H = P->OprHdr.SpcHdr[size_t(Spc_)];
    // The length belongs to the arrays and is maintained by SpcDataBuffAllocSpc, so the value in
    // the incoming header is ignored.
    const int32_t Len = H.nSpcLen;
    H = Hdr;
    H.nSpcLen = Len;
    SpcHdrCutTexts(H);
    return true;
}

// Removes one spectrum and closes the gap in the spectra, the headers and the id table.
void SpcDataBuffDeleteSpc(int32_t Handle, int32_t Pkg_, int32_t Spc_)
{
    TMultiArray *P = Pkg(Handle, Pkg_);
    if (!P || !Spc(Handle, Pkg_, Spc_))
        return;
    const int32_t c = static_cast<int32_t>(P->SpcArray.size());
    FreeSpectrum(P->SpcArray[size_t(Spc_)]);
    // Later spectra move down by one, so their id entries must follow. Deleting 1 out of 4 points
    // the ids of spectra 2 and 3 at 1 and 2; the ids themselves stay the same.
    for (int32_t k = Spc_; k + 1 < c; ++k) {
        const int32_t Id = P->SpcArray[size_t(k + 1)].hSpcArr;
        if (Id >= 0 && static_cast<size_t>(Id) < g_ids.size())
            g_ids[size_t(Id)].nSpc = k;
    }
    P->SpcArray.erase(P->SpcArray.begin() + Spc_);
    if (size_t(Spc_) < P->OprHdr.SpcHdr.size())
        P->OprHdr.SpcHdr.erase(P->OprHdr.SpcHdr.begin() + Spc_);
    P->OprHdr.nNumSpc = c - 1;
    // An active index past the deleted one is not shifted.
    if (P->nActArr < 0 || P->nActArr >= c - 1)
        P->nActArr = c - 2;
}

// Copies Y and X values into a destination that is resized or appended as needed, with DstSpc
// receiving the final index. An empty source is refused. Markers, texts, colour and flags are not
// copied.
bool SpcDataBuffCopySpc(int32_t DstHandle, int32_t DstPkg, int32_t &DstSpc, int32_t SrcHandle, int32_t SrcPkg,
                        int32_t SrcSpc)
{
    const int32_t Len = SpcDataBuffGetSpcLen(SrcHandle, SrcPkg, SrcSpc);
    if (Len <= 0 || !SpcDataBuffAllocSpc(DstHandle, DstPkg, DstSpc, Len))
        return false;
    // Under a shared calibration the X copy lands in the array that serves the destination, and so
    // shows in the other spectra using it. Without a serving X array the result is false although
    // Y was copied.
    return SpcDataBuffCopyY(DstHandle, DstPkg, DstSpc, SrcHandle, SrcPkg, SrcSpc) &&
           SpcDataBuffCopyX(DstHandle, DstPkg, DstSpc, SrcHandle, SrcPkg, SrcSpc);
}

namespace {

bool SpcCopyKind(int32_t Kind, int32_t DstHandle, int32_t DstPkg, int32_t DstSpc, int32_t SrcHandle, int32_t SrcPkg,
              int32_t SrcSpc)
{
    if (!Spc(DstHandle, DstPkg, DstSpc) || !Spc(SrcHandle, SrcPkg, SrcSpc))
        return false;
    const int32_t Dst = SpcDataBuffGetArr(DstHandle, DstPkg, DstSpc, Kind);
    const int32_t Src = SpcDataBuffGetArr(SrcHandle, SrcPkg, SrcSpc, Kind);
    if (Dst == -1 || Src == -1)
        return false;
    // Two spectra sharing one X array resolve to the same handle; there is nothing to copy, and
    // this counts as success.
    return Dst == Src || ArrCopySameCount(Dst, Src);
}

} // namespace

bool SpcDataBuffCopyY(int32_t DstHandle, int32_t DstPkg, int32_t DstSpc, int32_t SrcHandle, int32_t SrcPkg,
                      int32_t SrcSpc)
{
    return SpcCopyKind(SDB_KIND_Y, DstHandle, DstPkg, DstSpc, SrcHandle, SrcPkg, SrcSpc);
}

bool SpcDataBuffCopyX(int32_t DstHandle, int32_t DstPkg, int32_t DstSpc, int32_t SrcHandle, int32_t SrcPkg,
                      int32_t SrcSpc)
{
    return SpcCopyKind(SDB_KIND_X, DstHandle, DstPkg, DstSpc, SrcHandle, SrcPkg, SrcSpc);
}

// Copies the first n items between two arrays given by handle, not by spectrum address. Both must
// hold at least n items; nothing is cut to fit.
bool SpcDataBuffCopyValues(int32_t hDst, int32_t hSrc, int32_t n)
{
    if (!ArrIsValid(hDst) || !ArrIsValid(hSrc) || n < 0 || n > ArrGetWidth(hDst) || n > ArrGetWidth(hSrc))
        return false;
    if (n == 0 || hDst == hSrc)
        return true;
    TArrSessions Sessions;
    if (!Sessions.Open({hSrc}, hDst))
        return false;
    const bool Ok = ArrGetData(hSrc) && ArrGetData(hDst) && ArrCopyItems(hDst, 0, hSrc, 0, n);
    Sessions.Close();
    return Ok;
}

namespace {

// The array of a kind for item access: kind 2 is the spectrum's own X array.
int32_t SpcOwnArr(int32_t Handle, int32_t Pkg_, int32_t Spc_, int32_t Kind)
{
    const TSpcArray *S = Spc(Handle, Pkg_, Spc_);
    if (!S || Kind < SDB_KIND_Y || Kind > SDB_KIND_MRK)
        return -1;
    return Kind == SDB_KIND_X ? S->hArrX : SpcDataBuffGetArr(Handle, Pkg_, Spc_, Kind);
}

TSpcHdr *SpcHdrOf(int32_t Handle, int32_t Pkg_, int32_t Spc_)
{
    TMultiArray *P = Pkg(Handle, Pkg_);
    if (!P || !Spc(Handle, Pkg_, Spc_) || size_t(Spc_) >= P->OprHdr.SpcHdr.size())
        return nullptr;
    return &P->OprHdr.SpcHdr[size_t(Spc_)];
}

// Shared by the text setters: the member pointer selects the header field. The limit counts bytes,
// so for names and file names it applies after the conversion to the ANSI code page, not to
// characters.
bool SpcSetText(int32_t Handle, int32_t Pkg_, int32_t Spc_, QByteArray TSpcHdr::*Field, const QByteArray &Text,
             int32_t Max)
{
    TSpcHdr *H = SpcHdrOf(Handle, Pkg_, Spc_);
    if (!H)
        return false;
    H->*Field = Text.left(Max);
    return true;
}

QByteArray SpcGetText(int32_t Handle, int32_t Pkg_, int32_t Spc_, QByteArray TSpcHdr::*Field)
{
    const TSpcHdr *H = SpcHdrOf(Handle, Pkg_, Spc_);
    return H ? H->*Field : QByteArray();
}

bool SpcSetFlag(int32_t Handle, int32_t Pkg_, int32_t Spc_, bool TSpcArray::*Field, bool Value)
{
    TSpcArray *S = Spc(Handle, Pkg_, Spc_);
    if (!S)
        return false;
    S->*Field = Value;
    return true;
}

bool SpcGetFlag(int32_t Handle, int32_t Pkg_, int32_t Spc_, bool TSpcArray::*Field)
{
    const TSpcArray *S = Spc(Handle, Pkg_, Spc_);
    return S && S->*Field;
}

} // namespace

// Writes only to an array the spectrum owns. In single mode a write of kind X to spectrum 2
// therefore fails, while SpcDataBuffPutX writes to the array of spectrum 0 that serves it.
bool SpcDataBuffPutSingle(int32_t Handle, int32_t Pkg_, int32_t Spc_, int32_t Kind, int32_t Index, float Value)
{
    const int32_t h = SpcOwnArr(Handle, Pkg_, Spc_, Kind);
    return h != -1 && ArrPutSingle(h, Index, Value);
}

// A failed read also gives 0, so the result alone does not tell a stored zero from a missing array
// or item.
float SpcDataBuffGetSingle(int32_t Handle, int32_t Pkg_, int32_t Spc_, int32_t Kind, int32_t Index)
{
    const int32_t h = SpcOwnArr(Handle, Pkg_, Spc_, Kind);
    float V = 0;
    if (h == -1 || !ArrGetSingle(h, Index, V))
        return 0;
    return V;
}

// Writes through the serving X array, so under a shared calibration the new value applies to all
// spectra that read from it.
bool SpcDataBuffPutX(int32_t Handle, int32_t Pkg_, int32_t Spc_, int32_t Index, float Value)
{
    const int32_t h = SpcDataBuffGetArr(Handle, Pkg_, Spc_, SDB_KIND_X);
    return h != -1 && ArrPutSingle(h, Index, Value);
}

float SpcDataBuffGetX(int32_t Handle, int32_t Pkg_, int32_t Spc_, int32_t Index)
{
    const int32_t h = SpcDataBuffGetArr(Handle, Pkg_, Spc_, SDB_KIND_X);
    if (h == -1)
        return 0;
    TArrSession Session(h, ArrSessionRead);
    float V = 0;
    if (!Session.Opened() || !ArrGetSingle(h, Index, V))
        return 0;
    return V;
}

bool SpcDataBuffSetSpcName(int32_t Handle, int32_t Pkg_, int32_t Spc_, const QString &Text)
{
    return SpcSetText(Handle, Pkg_, Spc_, &TSpcHdr::stName, PlatStringToAnsi(Text), SpcHdrNameMax);
}

QString SpcDataBuffGetSpcName(int32_t Handle, int32_t Pkg_, int32_t Spc_)
{
    return PlatAnsiToString(SpcGetText(Handle, Pkg_, Spc_, &TSpcHdr::stName));
}

bool SpcDataBuffSetSpcFile(int32_t Handle, int32_t Pkg_, int32_t Spc_, const QString &Text)
{
    return SpcSetText(Handle, Pkg_, Spc_, &TSpcHdr::stFile, PlatStringToAnsi(Text), SpcHdrFileMax);
}

bool SpcDataBuffSetUnitX(int32_t Handle, int32_t Pkg_, int32_t Spc_, const QByteArray &Text)
{
    return SpcSetText(Handle, Pkg_, Spc_, &TSpcHdr::stUnitX, Text, SpcHdrUnitMax);
}

QByteArray SpcDataBuffGetUnitX(int32_t Handle, int32_t Pkg_, int32_t Spc_)
{
    return SpcGetText(Handle, Pkg_, Spc_, &TSpcHdr::stUnitX);
}

bool SpcDataBuffSetUnitY(int32_t Handle, int32_t Pkg_, int32_t Spc_, const QByteArray &Text)
{
    return SpcSetText(Handle, Pkg_, Spc_, &TSpcHdr::stUnitY, Text, SpcHdrUnitMax);
}

QByteArray SpcDataBuffGetUnitY(int32_t Handle, int32_t Pkg_, int32_t Spc_)
{
    return SpcGetText(Handle, Pkg_, Spc_, &TSpcHdr::stUnitY);
}

bool SpcDataBuffSetComment(int32_t Handle, int32_t Pkg_, int32_t Spc_, const QByteArray &Text)
{
    return SpcSetText(Handle, Pkg_, Spc_, &TSpcHdr::stComment, Text, SpcHdrCommentMax);
}

QByteArray SpcDataBuffGetComment(int32_t Handle, int32_t Pkg_, int32_t Spc_)
{
    return SpcGetText(Handle, Pkg_, Spc_, &TSpcHdr::stComment);
}

bool SpcDataBuffSetSpcColor(int32_t Handle, int32_t Pkg_, int32_t Spc_, int32_t Color)
{
    TSpcArray *S = Spc(Handle, Pkg_, Spc_);
    if (!S)
        return false;
    S->nColor = Color;
    return true;
}

int32_t SpcDataBuffGetSpcColor(int32_t Handle, int32_t Pkg_, int32_t Spc_)
{
    const TSpcArray *S = Spc(Handle, Pkg_, Spc_);
    return S ? S->nColor : 0;
}

bool SpcDataBuffSetSpcGUID(int32_t Handle, int32_t Pkg_, int32_t Spc_, const QUuid &Guid)
{
    TSpcArray *S = Spc(Handle, Pkg_, Spc_);
    if (!S)
        return false;
    S->nGUID = Guid;
    return true;
}

bool SpcDataBuffSetChecked(int32_t Handle, int32_t Pkg_, int32_t Spc_, bool Value)
{
    return SpcSetFlag(Handle, Pkg_, Spc_, &TSpcArray::bChecked, Value);
}

bool SpcDataBuffIsChecked(int32_t Handle, int32_t Pkg_, int32_t Spc_)
{
    return SpcGetFlag(Handle, Pkg_, Spc_, &TSpcArray::bChecked);
}

bool SpcDataBuffSetSelected(int32_t Handle, int32_t Pkg_, int32_t Spc_, bool Value)
{
    return SpcSetFlag(Handle, Pkg_, Spc_, &TSpcArray::bSelected, Value);
}

bool SpcDataBuffIsSelected(int32_t Handle, int32_t Pkg_, int32_t Spc_)
{
    return SpcGetFlag(Handle, Pkg_, Spc_, &TSpcArray::bSelected);
}

bool SpcDataBuffSetLocked(int32_t Handle, int32_t Pkg_, int32_t Spc_, bool Value)
{
    return SpcSetFlag(Handle, Pkg_, Spc_, &TSpcArray::bLocked, Value);
}

bool SpcDataBuffIsLocked(int32_t Handle, int32_t Pkg_, int32_t Spc_)
{
    return SpcGetFlag(Handle, Pkg_, Spc_, &TSpcArray::bLocked);
}

// Reads the raw bytes of one marker item and decodes them. Item is left unchanged on failure.
bool SpcDataBuffGetMarker(int32_t Handle, int32_t Pkg_, int32_t Spc_, int32_t Index, TSpcMarkerItem &Item)
{
    const int32_t h = SpcDataBuffGetArr(Handle, Pkg_, Spc_, SDB_KIND_MRK);
    if (h == -1 || Index < 0 || Index >= ArrGetWidth(h))
        return false;
    std::array<uint8_t, SpcMarkerItemSize> Bytes{};
    if (!ArrGetItem(h, Index, Bytes.data()))
        return false;
    Item = SpcMarkerItemFromBytes(Bytes.data());
    return true;
}

bool SpcDataBuffPutMarker(int32_t Handle, int32_t Pkg_, int32_t Spc_, int32_t Index, const TSpcMarkerItem &Item)
{
    const int32_t h = SpcDataBuffGetArr(Handle, Pkg_, Spc_, SDB_KIND_MRK);
    if (h == -1 || Index < 0 || Index >= ArrGetWidth(h))
        return false;
    const auto Bytes = SpcMarkerItemToBytes(Item);
    return ArrPutItem(h, Index, Bytes.data());
}

bool SpcDataBuffClearMarker(int32_t Handle, int32_t Pkg_, int32_t Spc_, int32_t Index)
{
    const int32_t h = SpcDataBuffGetArr(Handle, Pkg_, Spc_, SDB_KIND_MRK);
    if (h == -1 || Index < 0 || Index >= ArrGetWidth(h))
        return false;
    // Opening the session gives a lazy marker array its block, even though only zeros are written
    // to it.
    TArrSession Session(h, ArrSessionWrite);
    const std::array<uint8_t, SpcMarkerItemSize> Zero{};
    return Session.Opened() && ArrPutItem(h, Index, Zero.data());
}

bool SpcDataBuffClearMarkers(int32_t Handle, int32_t Pkg_, int32_t Spc_)
{
    const int32_t h = SpcDataBuffGetArr(Handle, Pkg_, Spc_, SDB_KIND_MRK);
    if (h == -1)
        return false;
    // Markers without a block are zero already. Opening a session just to clear them would
    // allocate the memory that lazy creation avoids.
    if (NoBlockYet(h))
        return true;
    TArrSession Session(h, ArrSessionWrite);
    const std::array<uint8_t, SpcMarkerItemSize> Zero{};
    return Session.Opened() && ArrFill(h, Zero.data());
}

// Tells whether the marker array has its block, not whether a marker is set: after
// SpcDataBuffClearMarkers an opened array still gives true.
bool SpcDataBuffMarkersOpened(int32_t Handle, int32_t Pkg_, int32_t Spc_)
{
    const int32_t h = SpcDataBuffGetArr(Handle, Pkg_, Spc_, SDB_KIND_MRK);
    return h != -1 && !NoBlockYet(h);
}

// Needs marker arrays of equal length, as the whole array is copied item by item to the same
// index.
bool SpcDataBuffCopyMarkers(int32_t DstHandle, int32_t DstPkg, int32_t DstSpc, int32_t SrcHandle, int32_t SrcPkg,
                            int32_t SrcSpc)
{
    const int32_t Dst = SpcDataBuffGetArr(DstHandle, DstPkg, DstSpc, SDB_KIND_MRK);
    const int32_t Src = SpcDataBuffGetArr(SrcHandle, SrcPkg, SrcSpc, SDB_KIND_MRK);
    if (Dst == -1 || Src == -1 || ArrGetWidth(Dst) != ArrGetWidth(Src))
        return false;
    if (Dst == Src)
        return true;
    TArrSessions Sessions;
    if (!Sessions.Open({Src}, Dst))
        return false;
    const bool Ok = ArrCopyItems(Dst, 0, Src, 0, ArrGetWidth(Src));
    Sessions.Close();
    return Ok;
}

bool SpcDataBuffFilterBegin(int32_t Handle, int32_t Pkg_, int32_t Spc_)
{
    TSpcArray *S = Spc(Handle, Pkg_, Spc_);
    if (!S)
        return false;
    // A filter already begun keeps its first copy; taking a new one would replace the original
    // values with ones changed since, and lose the old array.
    if (S->pFiltering)
        return true;
    TSpcFilter F;
    if (S->hArrY != -1 && ArrCreateLike(F.hArrSrc, S->hArrY)) {
        ArrSetCanBeSwapped(F.hArrSrc, false);
        if (!SpcDataBuffCopyValues(F.hArrSrc, S->hArrY, ArrGetWidth(S->hArrY)))
            FreeArr(F.hArrSrc);
    }
    // Copies the handle, not the values, so from here the spectrum owns the saved array and
    // SpcEndFilter frees it. The filter state is set even if no copy of Y could be made.
    S->pFiltering = F;
    return true;
}

bool SpcDataBuffFilterEnd(int32_t Handle, int32_t Pkg_, int32_t Spc_)
{
    TSpcArray *S = Spc(Handle, Pkg_, Spc_);
    if (!S)
        return false;
    SpcEndFilter(*S);
    return true;
}

bool SpcDataBuffFilterSetPasses(int32_t Handle, int32_t Pkg_, int32_t Spc_, int32_t n)
{
    TSpcArray *S = Spc(Handle, Pkg_, Spc_);
    if (!S || !S->pFiltering || n < 0)
        return false;
    S->pFiltering->nPasses = n;
    return true;
}

bool SpcDataBuffFilterGetPasses(int32_t Handle, int32_t Pkg_, int32_t Spc_, int32_t &n)
{
    const TSpcArray *S = Spc(Handle, Pkg_, Spc_);
    if (!S || !S->pFiltering)
        return false;
    n = S->pFiltering->nPasses;
    return true;
}

// The pointer leads into the spectrum itself. It is valid only until the filter ends or the
// spectra are moved or removed.
const TSpcFilter *SpcDataBuffGetFilter(int32_t Handle, int32_t Pkg_, int32_t Spc_)
{
    const TSpcArray *S = Spc(Handle, Pkg_, Spc_);
    return S && S->pFiltering ? &*S->pFiltering : nullptr;
}

bool SpcDataBuffGetSpcHdr(int32_t Handle, int32_t Pkg_, int32_t Spc_, TSpcHdr &Hdr)
{
    const TMultiArray *P = Pkg(Handle, Pkg_);
    // Spc succeeds only if the package exists, so P is not null once the first test has passed.
    if (!Spc(Handle, Pkg_, Spc_) || size_t(Spc_) >= P->OprHdr.SpcHdr.size())
        return false;
    Hdr = P->OprHdr.SpcHdr[size_t(Spc_)];
    return true;
}

// Gives -1 for a spectrum that does not exist and 0 for one that has no arrays yet.
int32_t SpcDataBuffGetSpcLen(int32_t Handle, int32_t Pkg_, int32_t Spc_)
{
    const TSpcArray *S = Spc(Handle, Pkg_, Spc_);
    if (!S)
        return -1;
    return S->hArrY == -1 ? 0 : ArrGetWidth(S->hArrY);
}

// Returns the array handle for a kind. Kind X gives the serving array, possibly owned by another
// spectrum, so the caller must not free it.
int32_t SpcDataBuffGetArr(int32_t Handle, int32_t Pkg_, int32_t Spc_, int32_t Kind)
{
    const TSpcArray *S = Spc(Handle, Pkg_, Spc_);
    if (!S)
        return -1;
    switch (Kind) {
    case SDB_KIND_Y:
        return S->hArrY;
    case SDB_KIND_YORG:
        return S->hArrYOrg;
    case SDB_KIND_X:
        return ServingX(*Buff(Handle), Pkg_, Spc_);
    case SDB_KIND_SRVY:
        return S->hArrSrvY;
    case SDB_KIND_SRVX:
        return S->hArrSrvX;
    case SDB_KIND_MRK:
        return S->hArrMrk;
    default:
        return -1;
    }
}

bool SpcDataBuffIsArrValid(int32_t Handle, int32_t Pkg_, int32_t Spc_, int32_t Kind)
{
    const TSpcArray *S = Spc(Handle, Pkg_, Spc_);
    if (!S)
        return false;
    // Asks about the spectrum's own X array: under a shared calibration this is false for the
    // spectra that merely read from another one.
    const int32_t h = Kind == SDB_KIND_X ? S->hArrX : SpcDataBuffGetArr(Handle, Pkg_, Spc_, Kind);
    return h != -1 && ArrIsValid(h);
}

bool SpcDataBuffGetSpcGUID(int32_t Handle, int32_t Pkg_, int32_t Spc_, QUuid &Guid)
{
    const TSpcArray *S = Spc(Handle, Pkg_, Spc_);
    if (!S)
        return false;
    Guid = S->nGUID;
    return true;
}

// Translates an id to the spectrum's current position. The outputs are written only on success.
bool SpcDataBuffFindSpcId(int32_t Id, int32_t &Handle, int32_t &Pkg_, int32_t &Spc_)
{
    if (Id < 0 || static_cast<size_t>(Id) >= g_ids.size() || !g_ids[size_t(Id)].bBusy)
        return false;
    const TSpcHandleArr &E = g_ids[size_t(Id)];
    Handle = E.hBuff;
    Pkg_ = E.nPkg;
    Spc_ = E.nSpc;
    return true;
}

int32_t SpcDataBuffGetSpcId(int32_t Handle, int32_t Pkg_, int32_t Spc_)
{
    const TSpcArray *S = Spc(Handle, Pkg_, Spc_);
    return S ? S->hSpcArr : -1;
}

// Fills the spectrum's own X array from index L on, keeping the first L values.
// SpcDataBuffSetPkgSize uses it to extend the axis after a spectrum has grown.
bool SpcDataBuffFillX(int32_t Handle, int32_t Pkg_, int32_t Spc_, int32_t L)
{
    const TSpcArray *S = Spc(Handle, Pkg_, Spc_);
    if (!S || S->hArrX == -1)
        return false;
    const int32_t h = S->hArrX;
    // Read access is needed as well as write, because the step is worked out from values already
    // in the array.
    const uint8_t Flags = ArrSessionRead | ArrSessionWrite;
    TArrSession Session(h, Flags);
    if (!Session.Opened())
        return false;
    const int32_t N = ArrGetWidth(h);
    bool Ok = true;
    if (L <= 0) {
        // Nothing to continue from, so the axis is simply the point number: 1, 2, 3 up to N.
        for (int32_t i = 0; i < N && Ok; ++i)
            Ok = ArrPutDouble(h, i, i + 1);
    } else if (L <= N) {
        // Continues with the distance between the last two known values: 10, 20, 30 grown to five
        // points gives 40 and 50. With a single known value there is no distance and the step
        // stays 1, so 5 is followed by 6 and 7.
        double Last = 0, Prev = 0, Step = 1;
        Ok = ArrGetDouble(h, L - 1, Last);
        if (Ok && L >= 2 && ArrGetDouble(h, L - 2, Prev))
            Step = Last - Prev;
        for (int32_t i = L; i < N && Ok; ++i) {
            Last += Step;
            Ok = ArrPutDouble(h, i, Last);
        }
    }
    Session.Close();
    return Ok;
}

// Starts with empty tables. A repeated call returns early, as clearing them again would drop live
// buffers without freeing their arrays.
void SpcDataBuffInit()
{
    if (g_spcDataBufferStarted)
        return;
    g_spcDataBufferStarted = true;
    g_buffs.clear();
    g_ids.clear();
}

// Does nothing unless started, and resets the flag so that SpcDataBuffInit can be called again.
void SpcDataBuffDone()
{
    if (!g_spcDataBufferStarted)
        return;
    SpcDataBuffFreeAll();
    g_spcDataBufferStarted = false;
}
