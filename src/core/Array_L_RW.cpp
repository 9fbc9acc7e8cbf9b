// The line reader/writer over arrays, and the whole-array copies built on it.
#include "core/Array_L.h"

#include "core/CopyVar_L.h"
#include "core/Errors_L.h"
#include "core/ItemRW_L.h"
#include "core/ItemTraits_L.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

constexpr uint64_t DefaultReadPiece = uint64_t(256) << 20;
uint64_t g_ReadPiece = DefaultReadPiece;

int32_t BGRTypeOf(int32_t Type)
{
    switch (Type) {
    case itRGB24: return itBGR24;
    case itRGB48: return itBGR48;
    case itRGBF32: return itBGRF32;
    default: return Type;
    }
}

int64_t ItemCount(const TArrayHeader &H) { return int64_t(H.nLenX) * H.nLenY * H.nLenZ; }

int64_t LineCount(const TArrayHeader &H) { return int64_t(H.nLenY) * H.nLenZ; }

// A checked side never reaches past the data block, however many items the
// caller asked for.
int32_t SideItems(const TArrayHeader &H, int32_t Y, int32_t NumItems)
{
    if (NumItems <= 0)
        return H.nLenX;
    const int64_t Left = std::max<int64_t>(LineCount(H) - std::max(Y, 0), 0) * H.nLenX;
    return int32_t(std::min<int64_t>(NumItems, Left));
}

// Restores an array's range checking on every exit.
class TRangeCheckHold {
public:
    explicit TRangeCheckHold(int32_t Handle) : FHandle(Handle), FOld(ArrGetRangeChecking(Handle)) {}
    TRangeCheckHold(const TRangeCheckHold &) = delete;
    TRangeCheckHold &operator=(const TRangeCheckHold &) = delete;
    ~TRangeCheckHold() { ArrSetRangeChecking(FHandle, FOld); }

private:
    int32_t FHandle;
    bool FOld;
};

void CloseQuietly(int32_t Handle, uint8_t Flags)
{
    try {
        ArrCloseSession(Handle, Flags);
    } catch (...) {
    }
}

// The value type a copy converts through into items of ItemType: the item
// type itself where the universal value has a field for it. Int32 holds every
// Int16 and saturates into it as the direct conversion does.
int32_t CopyValueType(int32_t ItemType) { return ItemType == itInt16 ? itInt32 : ItemType; }

// How a copy moves the items of one line.
enum class TLineCopy { None, Raw, Run, Cells };

TLineCopy PickLineCopy(const TArrayHeader &D, const TArrayHeader &S)
{
    if (D.ArrType == S.ArrType || (D.ArrType == itRaw && D.nArrItemSize == S.nArrItemSize))
        return TLineCopy::Raw;
    if (S.ArrType == itRaw || !TypeIsValidCode(D.ArrType) || !TypeIsValidCode(S.ArrType))
        return TLineCopy::None;
    if (ArrRunMatchesCopyVar(D.ArrType, S.ArrType))
        return TLineCopy::Run;
    return TLineCopy::Cells;
}

// Line i of Src into line i of Dst for every line of Src, in Dst's item type
// through the cells of the conversion table (a value of Dst's type between
// them). A line that does not fit before the end of Dst's block ends the copy.
bool ArrCopyLines(const TArrayHeader &D, const TArrayHeader &S, THeaderRW &Hdr, TLineCopy How)
{
    const int64_t SrcLines = LineCount(S), DstLines = LineCount(D);
    const int64_t DstBytes = D.nLineSize * DstLines;
    const int64_t W = S.nLenX;
    const int64_t LineBytes = How == TLineCopy::Raw ? S.nLineSize : W * D.nArrItemSize;
    auto *DstData = static_cast<uint8_t *>(D.pArrData);
    const auto *SrcData = static_cast<const uint8_t *>(S.pArrData);

    int64_t i = 0;
    if (How == TLineCopy::Raw && S.nLineSize == D.nLineSize) {
        // Same line length: the lines both hold are one contiguous block.
        const int64_t N = std::min(SrcLines, DstLines);
        std::memcpy(DstData, SrcData, size_t(N * S.nLineSize));
        i = N;
    } else if (How == TLineCopy::Run && S.nLineSize == W * S.nArrItemSize && D.nLineSize == LineBytes) {
        // Packed lines on both sides: one run over all the lines both hold,
        // so that a large destination is written past the caches.
        const int64_t N = std::min(SrcLines, DstLines);
        constexpr int64_t Piece = int64_t(1) << 30;
        for (int64_t k = 0; k < N * W; k += Piece) {
            const auto Items = uint32_t(std::min(Piece, N * W - k));
            if (!ArrConvertRun(DstData + k * D.nArrItemSize, 0, D.ArrType, SrcData + k * S.nArrItemSize, 0,
                               S.ArrType, Items))
                return false;
        }
        i = N;
    }
    for (; i < SrcLines; ++i) {
        const int64_t Off = i * D.nLineSize;
        if (i >= DstLines || Off + LineBytes > DstBytes)
            return false;
        uint8_t *DL = DstData + Off;
        const uint8_t *SL = SrcData + i * S.nLineSize;
        switch (How) {
        case TLineCopy::Raw:
            std::memcpy(DL, SL, size_t(LineBytes));
            break;
        case TLineCopy::Run:
            if (!ArrConvertRun(DL, 0, D.ArrType, SL, 0, S.ArrType, uint32_t(W)))
                return false;
            break;
        case TLineCopy::Cells:
            for (int64_t x = 0; x < W; ++x) {
                Hdr.ProcReadItemToVal(Hdr.pReadVal, SL + x * S.nArrItemSize);
                Hdr.ProcWriteValToItem(DL + x * D.nArrItemSize, Hdr.pWriteVal);
            }
            break;
        case TLineCopy::None:
            return false;
        }
    }
    return true;
}

// Puts a rectangle of an array in the form the copy works on. Range checking
// goes off; a rectangle of no size becomes the whole array; one that does not
// lie inside switches checking on, so that its outside reads as zero items.
// True when the rectangle is the whole array.
bool PrepareRect(int32_t Handle, int32_t &X, int32_t &Y, int32_t &W, int32_t &H)
{
    const TArrayHeader &A = *ArrHeaderOf(Handle);
    ArrSetRangeChecking(Handle, false);
    if (W <= 0 || H <= 0) {
        X = Y = 0;
        W = A.nLenX;
        H = A.nLenY;
        return true;
    }
    const bool Inside = X >= 0 && Y >= 0 && int64_t(X) + W <= A.nLenX && int64_t(Y) + H <= A.nLenY;
    if (Inside && A.nShiftOrgX == 0 && A.nShiftOrgY == 0 && A.nShiftOrgZ == 0)
        return X == 0 && Y == 0 && W == A.nLenX && H == A.nLenY;
    ArrSetRangeChecking(Handle, true);
    return false;
}

} // namespace

// ---- the reader/writer ---------------------------------------------------------

bool ArrHdrOpenRead(int32_t Handle, int32_t ValType, THeaderRW &Hdr, int32_t Y, int32_t NumItems)
{
    const TArrayHeader *H = ArrHeaderOf(Handle);
    if (!H)
        return false;
    if (!TypeIsValidCode(ValType) || !TypeIsValidCode(H->ArrType))
        throw ERangeError();
    Hdr.hArrRead = Handle;
    Hdr.iTypeItemRead = H->ArrType;
    // The array's own size: a stored type 1 item has no registered size.
    Hdr.iSizeItemRead = H->nArrItemSize;
    Hdr.iNumItemsRead = SideItems(*H, Y, NumItems);
    Hdr.yRowRead = Y;
    Hdr.pRowRead = static_cast<uint8_t *>(ArrGetLine(Handle, Y));
    Hdr.ResRW = Hdr.pRowRead != nullptr;
    Hdr.xItemRead = 0;
    Hdr.iTypeReadVal = ValType;
    Hdr.ProcReadItemToVal = CopyVarTable[size_t(ValType)][size_t(H->ArrType)];
    Hdr.pReadVal = UniVarFieldPtr(ValType, Hdr);
    Hdr.pVal = Hdr.pReadVal;
    Hdr.iTypeVal = ValType;
    Hdr.CheckRead = H->bRangeChecking;
    ItemReadProcSelect(Hdr.CheckRead, Hdr.ProcRead);
    UniVarClear(Hdr);
    if (!Hdr.ProcReadItemToVal || !Hdr.pReadVal) {
        Hdr.ProcRead = nullptr;
        return false;
    }
    return true;
}

bool ArrHdrOpenWrite(int32_t Handle, int32_t ValType, THeaderRW &Hdr, int32_t Y, int32_t NumItems,
                     bool RGBAsBGR)
{
    const TArrayHeader *H = ArrHeaderOf(Handle);
    if (!H)
        return false;
    if (!TypeIsValidCode(ValType) || !TypeIsValidCode(H->ArrType))
        throw ERangeError();
    const int32_t ItemType = RGBAsBGR ? BGRTypeOf(H->ArrType) : H->ArrType;
    Hdr.hArrWrite = Handle;
    Hdr.iTypeItemWrite = ItemType;
    Hdr.iSizeItemWrite = H->nArrItemSize;
    Hdr.iNumItemsWrite = SideItems(*H, Y, NumItems);
    Hdr.yRowWrite = Y;
    Hdr.pRowWrite = static_cast<uint8_t *>(ArrGetLine(Handle, Y));
    Hdr.ResRW = Hdr.pRowWrite != nullptr;
    Hdr.xItemWrite = 0;
    Hdr.iTypeWriteVal = ValType;
    Hdr.ProcWriteValToItem = CopyVarTable[size_t(ItemType)][size_t(ValType)];
    Hdr.pWriteVal = UniVarFieldPtr(ValType, Hdr);
    Hdr.pVal = Hdr.pWriteVal;
    Hdr.iTypeVal = ValType;
    Hdr.CheckWrite = H->bRangeChecking;
    ItemWriteProcSelect(Hdr.CheckWrite, Hdr.ProcWrite);
    UniVarClear(Hdr);
    if (!Hdr.ProcWriteValToItem || !Hdr.pWriteVal) {
        Hdr.ProcWrite = nullptr;
        return false;
    }
    return true;
}

bool ArrOpenRW(int32_t Handle, uint8_t Flags, int32_t ValType, THeaderRW &Hdr)
{
    if (Flags == 0)
        return true;
    if (!ArrOpenSession(Handle, Flags))
        return false;
    bool Ok = true;
    try {
        if (Flags & ArrSessionRead)
            Ok = ArrHdrOpenRead(Handle, ValType, Hdr, 0, 0);
        if (Ok && (Flags & ArrSessionWrite))
            Ok = ArrHdrOpenWrite(Handle, ValType, Hdr, 0, 0);
    } catch (...) {
        CloseQuietly(Handle, Flags);
        throw;
    }
    // A caller that gets false closes nothing: leave nothing open.
    if (!Ok)
        ArrCloseSession(Handle, Flags);
    return Ok;
}

bool ArrCloseRW(int32_t Handle, uint8_t Flags) { return ArrCloseSession(Handle, Flags); }

bool ArrOpenCopy(int32_t Dst, int32_t Src, int32_t ValType, THeaderRW &Hdr)
{
    if (Dst == Src)
        return ArrOpenRW(Src, ArrSessionRead | ArrSessionWrite, ValType, Hdr);
    if (!ArrOpenRW(Src, ArrSessionRead, ValType, Hdr))
        return false;
    bool Ok = false;
    try {
        Ok = ArrOpenRW(Dst, ArrSessionWrite, ValType, Hdr);
    } catch (...) {
        CloseQuietly(Src, ArrSessionRead);
        throw;
    }
    if (!Ok)
        ArrCloseSession(Src, ArrSessionRead);
    return Ok;
}

void ArrCloseCopy(int32_t Dst, int32_t Src)
{
    if (Dst == Src) {
        ArrCloseSession(Src, ArrSessionRead | ArrSessionWrite);
        return;
    }
    ArrCloseSession(Src, ArrSessionRead);
    ArrCloseSession(Dst, ArrSessionWrite);
}

namespace {

// Value types whose values are plain bytes of a fixed size.
int64_t RunValueSize(int32_t ValType)
{
    using TPlain = TItemSet<itByte, itWord, itWord32, itInt32, itFloat32, itFloat64, itFloat80, itRGB24, itRGB48,
                            itRGBF32>;
    return ItemInSet<TPlain>(ValType) ? TypeGetSize(ValType) : 0;
}

// Whether N items from X lie in a line of Count items at Row, and the side's
// cell is the table's own for a pair that converts exactly as a run.
bool RunFits(const uint8_t *Row, int32_t Count, int32_t X, int32_t N, TCopyVarProc Cell, int32_t DstType,
             int32_t SrcType, int32_t ItemSize, int32_t ItemType)
{
    return Row && X >= 0 && int64_t(X) + N <= Count && ItemSize == TypeGetSize(ItemType) &&
           Cell == CopyVarTable[size_t(DstType)][size_t(SrcType)] && ArrRunMatchesCopyVar(DstType, SrcType);
}

// Values a copy converts at a time: 16 KiB leave room in a 48 KiB first-level
// cache for the source and destination pieces (Words read as Doubles and
// written as Bytes ran a sixth slower in 64 KiB pieces).
constexpr int64_t kRunPieceBytes = 16384;
constexpr int64_t kRunPieceMax = 4096;

void CheckRunEnd(int32_t X, int32_t N)
{
    if (int64_t(X) + N - 1 > INT32_MAX)
        throw ERangeError();
}

} // namespace

int32_t ArrRunPieceItems(int32_t ValType)
{
    const int64_t VS = RunValueSize(ValType);
    return int32_t(VS > 0 ? std::clamp<int64_t>(kRunPieceBytes / VS, 1, kRunPieceMax) : kRunPieceMax);
}

bool ArrHdrReadRun(THeaderRW &Hdr, int32_t X, int32_t N, void *Values)
{
    const int64_t VS = RunValueSize(Hdr.iTypeReadVal);
    if (N < 1 || !Values || VS <= 0 || !TypeIsValidCode(Hdr.iTypeItemRead))
        return false;
    CheckRunEnd(X, N);
    auto *Out = static_cast<uint8_t *>(Values);
    if (Hdr.ProcRead && RunFits(Hdr.pRowRead, Hdr.iNumItemsRead, X, N, Hdr.ProcReadItemToVal, Hdr.iTypeReadVal,
                                Hdr.iTypeItemRead, Hdr.iSizeItemRead, Hdr.iTypeItemRead) &&
        ArrConvertRun(Out, 0, Hdr.iTypeReadVal, Hdr.pRowRead, uint32_t(X), Hdr.iTypeItemRead, uint32_t(N))) {
        Hdr.xItemRead = X + N - 1;
        std::memcpy(Hdr.pReadVal, Out + (N - 1) * VS, size_t(VS));
        if (Hdr.CheckRead)
            Hdr.ResRW = true;
        return Hdr.ResRW;
    }
    // Item by item; also where the run refused an item, so that the cell
    // raises at the same item.
    for (int32_t i = 0; i < N; ++i) {
        ArrHdrReadItem(Hdr, X + i);
        if (Hdr.pReadVal)
            std::memcpy(Out + i * VS, Hdr.pReadVal, size_t(VS));
    }
    return Hdr.ResRW;
}

bool ArrHdrWriteRun(THeaderRW &Hdr, int32_t X, int32_t N, const void *Values)
{
    const int64_t VS = RunValueSize(Hdr.iTypeWriteVal);
    if (N < 1 || !Values || VS <= 0 || !TypeIsValidCode(Hdr.iTypeItemWrite))
        return false;
    CheckRunEnd(X, N);
    const auto *In = static_cast<const uint8_t *>(Values);
    if (Hdr.ProcWrite && RunFits(Hdr.pRowWrite, Hdr.iNumItemsWrite, X, N, Hdr.ProcWriteValToItem,
                                 Hdr.iTypeItemWrite, Hdr.iTypeWriteVal, Hdr.iSizeItemWrite, Hdr.iTypeItemWrite) &&
        ArrConvertRun(Hdr.pRowWrite, uint32_t(X), Hdr.iTypeItemWrite, In, 0, Hdr.iTypeWriteVal, uint32_t(N))) {
        Hdr.xItemWrite = X + N - 1;
        std::memcpy(Hdr.pWriteVal, In + (N - 1) * VS, size_t(VS));
        if (Hdr.CheckWrite)
            Hdr.ResRW = true;
        return Hdr.ResRW;
    }
    for (int32_t i = 0; i < N; ++i) {
        if (Hdr.pWriteVal)
            std::memcpy(Hdr.pWriteVal, In + i * VS, size_t(VS));
        ArrHdrWriteItem(Hdr, X + i);
    }
    return Hdr.ResRW;
}

bool ArrHdrSetReadLine(THeaderRW &Hdr, int32_t Y)
{
    Hdr.yRowRead = Y;
    Hdr.pRowRead = static_cast<uint8_t *>(ArrGetLine(Hdr.hArrRead, Y));
    return Hdr.ResRW = Hdr.pRowRead != nullptr;
}

bool ArrHdrSetWriteLine(THeaderRW &Hdr, int32_t Y)
{
    Hdr.yRowWrite = Y;
    Hdr.pRowWrite = static_cast<uint8_t *>(ArrGetLine(Hdr.hArrWrite, Y));
    return Hdr.ResRW = Hdr.pRowWrite != nullptr;
}

// ---- copies ------------------------------------------------------------------------

bool ArrRunMatchesCopyVar(int32_t DstType, int32_t SrcType)
{
    // Checked pair by pair against the table's cells (items of one type are
    // copied by both): ArrConvertRun rounds floats into Word, Word32 and Int32
    // and keeps the low bits of narrowing integers, where the table truncates
    // and clamps; those pairs stay out.
    const auto In = [](int32_t T, std::initializer_list<int32_t> L) {
        return std::find(L.begin(), L.end(), T) != L.end();
    };
    switch (DstType) {
    case itByte:
        return In(SrcType, {itByte, itWord, itFloat32, itFloat64, itFloat80, itRGB24, itRGB48, itRGBF32});
    case itWord: return In(SrcType, {itByte, itWord});
    case itInt16: return In(SrcType, {itByte, itInt16});
    case itWord32: return In(SrcType, {itByte, itWord, itWord32});
    case itInt32: return In(SrcType, {itByte, itWord, itInt16, itInt32});
    case itFloat32:
        return In(SrcType, {itByte, itWord, itInt16, itWord32, itInt32, itFloat32, itRGB24, itRGB48, itRGBF32});
    case itFloat64:
    case itFloat80:
        return In(SrcType, {itByte, itWord, itInt16, itWord32, itInt32, itFloat32, itFloat64, itFloat80, itRGB24,
                            itRGB48, itRGBF32});
    case itRGB24: return In(SrcType, {itByte, itWord, itRGB24, itRGB48, itRGBF32});
    case itRGB48: return In(SrcType, {itRGB24, itRGB48});
    case itRGBF32: return In(SrcType, {itRGB24, itRGB48, itRGBF32});
    default: return false;
    }
}

bool ArrCopyData(int32_t Dst, int32_t Src)
{
    if (!ArrIsValid(Dst) || !ArrIsValid(Src))
        return false;
    TArrSession SrcSession(Src, ArrSessionRead);
    if (!SrcSession.Opened())
        return false;
    const TArrayHeader &S = *ArrHeaderOf(Src);
    if (S.bIsEmpty || !S.pArrData || Dst == Src) {
        SrcSession.Close();
        return true;
    }
    TArrSession DstSession(Dst, ArrSessionWrite);
    if (!DstSession.Opened()) {
        SrcSession.Close();
        return false;
    }
    const TArrayHeader &D = *ArrHeaderOf(Dst);
    const TLineCopy How = D.pArrData ? PickLineCopy(D, S) : TLineCopy::None;
    bool Ok = How != TLineCopy::None;
    THeaderRW Hdr;
    if (How == TLineCopy::Cells)
        Ok = ArrHdrOpenRead(Src, CopyValueType(D.ArrType), Hdr, 0, 0) &&
             ArrHdrOpenWrite(Dst, CopyValueType(D.ArrType), Hdr, 0, 0);
    if (Ok) {
        try {
            Ok = ArrCopyLines(D, S, Hdr, How);
        } catch (const EPictoraError &) {
            // An item the table cannot convert; the lines before it stay.
            Ok = false;
        }
    }
    DstSession.Close();
    SrcSession.Close();
    return Ok;
}

bool ArrCopySameCount(int32_t Dst, int32_t Src)
{
    const TArrayHeader *D = ArrHeaderOf(Dst), *S = ArrHeaderOf(Src);
    if (!D || !S || ItemCount(*D) != ItemCount(*S))
        return false;
    return ArrCopyData(Dst, Src);
}

bool ArrCopyItems(int32_t Dst, int32_t DstIndex, int32_t Src, int32_t SrcIndex, int32_t Count)
{
    const TArrayHeader *D = ArrHeaderOf(Dst), *S = ArrHeaderOf(Src);
    if (!D || !S)
        return false;
    if (Count < 0)
        throw ERangeError();
    if (DstIndex < 0 || SrcIndex < 0 || int64_t(DstIndex) + Count > ItemCount(*D) ||
        int64_t(SrcIndex) + Count > ItemCount(*S))
        return false;
    // One array: the same type on both sides, which ArrConvertRun moves like memmove.
    return ArrConvertRun(D->pArrData, uint32_t(DstIndex), D->ArrType, S->pArrData, uint32_t(SrcIndex),
                         S->ArrType, uint32_t(Count));
}

bool ArrAssign(int32_t Dst, int32_t Src)
{
    const TArrayHeader *D = ArrHeaderOf(Dst), *S = ArrHeaderOf(Src);
    if (!D || !S)
        return false;
    if (Dst == Src)
        return true;
    bool Shaped = false;
    if (D->ArrType != S->ArrType)
        Shaped = ArrReshape(Dst, S->nLenX, S->nLenY, S->nLenZ, S->ArrType < 0 ? itRaw : S->ArrType,
                            S->nArrItemSize);
    else
        Shaped = ArrResize(Dst, S->nLenX, S->nLenY, S->nLenZ);
    return Shaped && ArrCopySameCount(Dst, Src);
}

void ArrCopyRect(int32_t Dst, int32_t Src, int32_t DstX, int32_t DstY, int32_t SrcX, int32_t SrcY,
                 int32_t Width, int32_t Height)
{
    if (ArrIsEmpty(Src) || !ArrIsValid(Dst))
        return;
    const TRangeCheckHold KeepSrc(Src), KeepDst(Dst);
    const bool WholeAsked = Width <= 0 || Height <= 0;
    const bool SrcWhole = PrepareRect(Src, SrcX, SrcY, Width, Height);
    if (WholeAsked) {
        DstX = DstY = 0;
        ArrResize(Dst, Width, Height, 1);
    }
    const bool DstWhole = SrcWhole && PrepareRect(Dst, DstX, DstY, Width, Height);
    if (SrcWhole && DstWhole && ArrGetItemType(Dst) == ArrGetItemType(Src)) {
        ArrResize(Dst, Width, Height, 1);
        // A deeper Src does not fit: its first plane goes item by item below.
        if (ArrCopySameCount(Dst, Src))
            return;
    }

    THeaderRW Hdr;
    const int32_t ValType = CopyValueType(ArrGetItemType(Dst));
    TArrSession SrcSession, DstSession;
    if (!ArrOpenRW(Src, ArrSessionRead, ValType, Hdr))
        return;
    SrcSession.Adopt(Src, ArrSessionRead);
    if (!ArrOpenRW(Dst, ArrSessionWrite, ValType, Hdr))
        return;
    DstSession.Adopt(Dst, ArrSessionWrite);

    // Only items inside Dst's first plane are written, whatever Dst's range
    // checking: rows and items outside it are skipped.
    const int32_t DstW = ArrGetWidth(Dst), DstH = ArrGetHeight(Dst);
    const int64_t J0 = std::max<int64_t>(0, -int64_t(DstX)), J1 = std::min<int64_t>(Width, int64_t(DstW) - DstX);
    const int64_t I0 = std::max<int64_t>(0, -int64_t(DstY)), I1 = std::min<int64_t>(Height, int64_t(DstH) - DstY);
    // A column past int32 lies outside every line.
    const auto Coord = [](int64_t V) { return V < INT32_MIN || V > INT32_MAX ? int32_t(-1) : int32_t(V); };
    // Runs of items through a line of values, unless the rectangles share an
    // array: there each item is read after the one before it was written.
    const int64_t VS = RunValueSize(ValType);
    const bool Runs = Dst != Src && VS > 0 && SrcX + J0 >= INT32_MIN && SrcX + J1 - 1 <= INT32_MAX;
    const int64_t Piece = ArrRunPieceItems(ValType);
    std::vector<uint8_t> Values(Runs ? size_t(std::min<int64_t>(J1 - J0, Piece) * VS) : 0);
    for (int64_t i = I0; i < I1; ++i) {
        ArrHdrSetReadLine(Hdr, Coord(SrcY + i));
        ArrHdrSetWriteLine(Hdr, int32_t(DstY + i));
        if (Runs) {
            for (int64_t j = J0; j < J1; j += Piece) {
                const auto N = int32_t(std::min<int64_t>(Piece, J1 - j));
                const auto From = int32_t(SrcX + j);
                try {
                    ArrHdrReadRun(Hdr, From, N, Values.data());
                } catch (...) {
                    // Item by item, each item is written before the next is
                    // read: the items read before the one that raised go out too.
                    if (Hdr.xItemRead > From)
                        ArrHdrWriteRun(Hdr, int32_t(DstX + j), Hdr.xItemRead - From, Values.data());
                    throw;
                }
                ArrHdrWriteRun(Hdr, int32_t(DstX + j), N, Values.data());
            }
            continue;
        }
        for (int64_t j = J0; j < J1; ++j) {
            ArrHdrReadItem(Hdr, Coord(SrcX + j));
            ArrHdrWriteItem(Hdr, int32_t(DstX + j));
        }
    }
    DstSession.Close();
    SrcSession.Close();
}

void ArrCopyRunToStart(int32_t Dst, int32_t Src, int64_t Count, int64_t &SrcIndex, int64_t &Copied)
{
    Copied = 0;
    const TArrayHeader *D = ArrHeaderOf(Dst), *S = ArrHeaderOf(Src);
    if (!D || !S || Count < 0 || SrcIndex < 0)
        return;
    THeaderRW Hdr;
    const int32_t ValType = CopyValueType(D->ArrType);
    if (!ArrHdrOpenRead(Src, ValType, Hdr, 0, 0) || !ArrHdrOpenWrite(Dst, ValType, Hdr, 0, 0, true))
        return;
    uint8_t *Out = Hdr.pRowWrite;
    if (!Out)
        return;
    const int64_t DstItems = ItemCount(*D);
    const int64_t DSize = D->nArrItemSize, SSize = S->nArrItemSize;
    const int64_t W = S->nLenX, H = S->nLenY;
    const int64_t End = SrcIndex + Count;
    // Same type and no channel swap: every cell in between is a plain copy.
    const bool Plain = S->ArrType == D->ArrType && Hdr.iTypeItemWrite == D->ArrType &&
                       D->ArrType != itText8 && D->ArrType != itText16;
    // No channel swap and a pair the run converts as the cells do: the write
    // cell is then a copy.
    const bool Run = !Plain && Hdr.iTypeItemWrite == D->ArrType && RunValueSize(D->ArrType) > 0 &&
                     DSize == TypeGetSize(D->ArrType) && SSize == TypeGetSize(S->ArrType) &&
                     ArrRunMatchesCopyVar(D->ArrType, S->ArrType);
    for (int64_t j = SrcIndex / W; j < H; ++j) {
        const int64_t RowStart = j * W;
        if (End <= RowStart)
            break;
        const int64_t K0 = std::max<int64_t>(SrcIndex - RowStart, 0);
        int64_t K1 = std::min<int64_t>(W, End - RowStart);
        // Dst full: stop at the first item that has no place.
        const bool Full = K1 - K0 > DstItems - Copied;
        if (Full)
            K1 = K0 + (DstItems - Copied);
        const uint8_t *Row = static_cast<const uint8_t *>(ArrGetLine(Src, int32_t(j)));
        if (Plain && Row) {
            std::memcpy(Out + Copied * DSize, Row + K0 * SSize, size_t((K1 - K0) * SSize));
            Copied += K1 - K0;
        } else if (Run && Row &&
                   ArrConvertRun(Out + Copied * DSize, 0, D->ArrType, Row + K0 * SSize, 0, S->ArrType,
                                 uint32_t(K1 - K0))) {
            Copied += K1 - K0;
        } else {
            for (int64_t k = K0; k < K1; ++k, ++Copied) {
                Hdr.ProcReadItemToVal(Hdr.pReadVal, Row ? Row + k * SSize : ZeroItem);
                Hdr.ProcWriteValToItem(Out + Copied * DSize, Hdr.pWriteVal);
            }
        }
        if (Full) {
            SrcIndex = RowStart + K1;
            return;
        }
    }
    SrcIndex = End;
}

bool ArrReadFromFile(int32_t Handle, THandle FileHandle)
{
    const TArrayHeader *H = ArrHeaderOf(Handle);
    if (!H || !H->pArrData)
        return false;
    const int64_t Size = ArrCalcDataSize(Handle);
    auto *P = static_cast<uint8_t *>(H->pArrData);
    for (int64_t Done = 0; Done < Size;) {
        const uint64_t Piece = std::min<uint64_t>(g_ReadPiece, uint64_t(Size - Done));
        if (!FileReadBlock(Piece, P + Done, FileHandle))
            return false;
        Done += int64_t(Piece);
    }
    return true;
}

void ArrSetReadFilePiece(uint64_t Size) { g_ReadPiece = Size == 0 ? DefaultReadPiece : Size; }
