// Strips of a page: a typed array cut into runs of whole items of about
// 4 MiB, stored raw, block-coded, block-coded and compressed, or compressed.
// Strips are coded and decoded on the worker-thread table a group at a time;
// each strip is coded alone, so the bytes never depend on the worker count.
#include "files/Tiff_L.h"

#include "core/Array_L.h"
#include "core/File_L.h"
#include "core/ItemTraits_L.h"
#include "files/ProtectData_L.h"
#include "files/ZCompress_L.h"
#include "imagebuffer/Thread_L.h"

#include <QtCore/QByteArray>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <limits>
#include <vector>

namespace {
int32_t g_StripWorkers = 0;

int32_t TiffWorkerCount()
{
    return g_StripWorkers > 0 ? std::min(g_StripWorkers, 256) : ThreadWorkerCount(256);
}

// Items that mean nothing outside the program (texts, pointers).
bool TiffStripTypeStorable(int32_t T)
{
    return T > 0 && T != itPtr32 && T != itPAnsiChar && T != itText8 && T != itText16;
}

// Item-type pairs the array copy converts without loss: every value of the
// source type has its equal in the destination type.
bool TiffLayoutExact(int32_t Src, int32_t Dst)
{
    if (Src == Dst)
        return true;
    switch (Src) {
    case itByte:
        return Dst == itWord || Dst == itInt16 || Dst == itWord32 || Dst == itInt32 || Dst == itInt64 ||
               Dst == itFloat32 || Dst == itFloat64;
    case itWord: return Dst == itWord32 || Dst == itInt32 || Dst == itInt64 || Dst == itFloat32 || Dst == itFloat64;
    case itInt16: return Dst == itInt32 || Dst == itInt64 || Dst == itFloat32 || Dst == itFloat64;
    case itWord32:
    case itInt32: return Dst == itInt64 || Dst == itFloat64;
    case itFloat32: return Dst == itFloat64;
    case itRGB24: return Dst == itRGB48 || Dst == itRGBF32;
    case itRGB48: return Dst == itRGBF32;
    default: return false;
    }
}

// Range checking of an array switched off for a scope.
class TTiffRangeOff {
public:
    explicit TTiffRangeOff(int32_t Handle) : FHandle(Handle) { ArrExchangeRangeChecking(Handle, false, FOld); }
    ~TTiffRangeOff() { ArrSetRangeChecking(FHandle, FOld); }
    TTiffRangeOff(const TTiffRangeOff &) = delete;
    TTiffRangeOff &operator=(const TTiffRangeOff &) = delete;

private:
    int32_t FHandle;
    bool FOld = true;
};

// One strip being coded for writing.
struct tTiffStripOut {
    int64_t Items = 0;            // items of the array in the strip
    const uint8_t *Src = nullptr; // a whole strip of the array's own bytes, or nullptr
    bool CopySrc = false;         // Src holds fewer than a strip: copy it and clear the rest
    uint8_t *Work = nullptr;      // StripBytes of work space
    QByteArray Packed;
    const uint8_t *Out = nullptr;
    int64_t OutSize = 0;
    bool Ok = false;
};

void TiffCodeStrip(tTiffStripOut &J, int32_t Encoding, int64_t ItemSize, int64_t StripBytes)
{
    const uint8_t *Data = J.Src;
    if (J.CopySrc) {
        const int64_t n = J.Items * ItemSize;
        std::memcpy(J.Work, J.Src, size_t(n));
        std::memset(J.Work + n, 0, size_t(StripBytes - n));
        Data = J.Work;
    } else if (!Data) {
        Data = J.Work;
    }
    if (Encoding == 1 || Encoding == 2) {
        // The codec works in place: never on the array's own bytes.
        if (Data != J.Work) {
            std::memcpy(J.Work, Data, size_t(StripBytes));
            Data = J.Work;
        }
        ProtectEncode(J.Work, StripBytes);
    }
    if (Encoding == 1) {
        J.Out = J.Work;
        J.OutSize = StripBytes;
        J.Ok = true;
        return;
    }
    // Packed strips of whole rows hold just their items: other readers
    // inflate a strip into its rows.
    J.Ok = ZCompressBuf(Data, Encoding == 3 ? J.Items * ItemSize : StripBytes, J.Packed);
    J.Out = reinterpret_cast<const uint8_t *>(J.Packed.constData());
    J.OutSize = J.Packed.size();
}

// One strip being decoded for reading.
struct tTiffStripIn {
    int64_t Items = 0;        // items it must give
    QByteArray Stored;        // its bytes as stored
    uint8_t *Dst = nullptr;   // where its items go in the array
    QByteArray Temp;
    bool Ok = false;
};

void TiffDecodeStrip(tTiffStripIn &J, int32_t Encoding, int64_t ItemSize, int64_t StripBytes)
{
    const int64_t Need = J.Items * ItemSize;
    uint8_t *In = reinterpret_cast<uint8_t *>(J.Stored.data());
    const int64_t Count = J.Stored.size();
    J.Ok = false;
    if (Encoding == 1) {
        ProtectDecode(In, Count);
        std::memcpy(J.Dst, In, size_t(Need));
        J.Ok = true;
        return;
    }
    // Inflated strips are bounded by StripBytes; a whole strip goes straight
    // into the array.
    int64_t Size = 0;
    uint8_t *Out = J.Dst;
    if (Need < StripBytes || Encoding == 2) {
        J.Temp.resize(qsizetype(StripBytes));
        Out = reinterpret_cast<uint8_t *>(J.Temp.data());
    }
    // The block codec ran over a whole strip: any other length would decode
    // with other blocks.
    if (!ZDecompressInto(In, Count, Out, StripBytes, Size) || Size < Need || (Encoding == 2 && Size != StripBytes))
        return;
    if (Encoding == 2)
        ProtectDecode(Out, Size);
    if (Out != J.Dst)
        std::memcpy(J.Dst, Out, size_t(Need));
    J.Ok = true;
}

// Reserves the file's blocks for the next Count bytes: a fresh file then
// takes the strips without allocating as it grows, and a disk that cannot
// hold them fails the save before it writes them. Streams grow as they will.
bool TiffReserve(tTiffFile &Tiff, int64_t Count)
{
    return Tiff.hStream || Tiff.hFile == FileInvalidHandle || FileReserve(Count, Tiff.hFile);
}

// Runs Fn(j) for j < n on the workers, j in any order.
template <class TFn> void TiffRunJobs(int32_t n, TFn &&Fn)
{
    if (n <= 1) {
        if (n == 1)
            Fn(0);
        return;
    }
    ThreadRunBands(n, [&](int32_t j) { Fn(j); });
}
} // namespace

void TiffSetStripWorkers(int32_t Count) { g_StripWorkers = std::max(Count, 0); }

bool TiffFirstStrip(tTiffFile &Tiff, int32_t Page, uint32_t &First)
{
    First = 0;
    int32_t Type = 0;
    uint32_t Count = 0;
    if (!TiffGetTagInfo(Tiff, Page, TiffTagStripOffsets, Type, Count, false) || Count == 0)
        return false;
    if (Count == 1 || (Type != ttLong && Type != ttShort))
        return TiffGetTagDWord(Tiff, Page, TiffTagStripOffsets, First, 0, false);
    if (Type == ttShort) {
        uint16_t V = 0;
        const bool Ok = TiffGetTagData(Tiff, Page, TiffTagStripOffsets, &V, 2, false);
        First = V;
        return Ok;
    }
    return TiffGetTagData(Tiff, Page, TiffTagStripOffsets, &First, 4, false);
}

void TiffRowStrips(int32_t X, int32_t Y, int32_t ItemSize, tTiffStripLayout &L)
{
    const int64_t Row = int64_t(X) * ItemSize;
    const int64_t Rows = std::clamp<int64_t>(TiffStripSize / std::max<int64_t>(Row, 1), 1, std::max(Y, 1));
    L.ItemsPerStrip = Rows * X;
    L.StripBytes = Rows * Row;
    L.StripCount = int32_t(std::min<int64_t>((Y + Rows - 1) / Rows, std::numeric_limits<int32_t>::max()));
}

bool TiffCalcStrips(int32_t Handle, int32_t ItemSize, int32_t ItemType, tTiffStripLayout &L)
{
    L = tTiffStripLayout();
    int32_t X = 0, Y = 0, Z = 0;
    if (!ArrGetDims(Handle, X, Y, Z) || ItemSize <= 0)
        return false;
    const int64_t Items = int64_t(std::max(X, 1)) * std::max(Y, 1) * std::max(Z, 1);
    const int64_t Total = Items * ItemSize;
    const int64_t Count = (Total + TiffStripSize - 1) / TiffStripSize;
    if (Count > std::numeric_limits<int32_t>::max())
        return false;
    L.StripCount = int32_t(Count);
    L.ItemsPerStrip = std::min<int64_t>((TiffStripSize + ItemSize - 1) / ItemSize, Items);
    L.StripBytes = L.ItemsPerStrip * ItemSize;
    L.Bits = ItemSize * 8;
    if (ItemTypeIsColour(ItemType))
        L.Bits /= 3;
    const bool Colour = ItemInSet<TItemsColourAndRGB32>(ItemType);
    L.Samples = Colour ? 3 : 1;
    L.Photometric = Colour ? 2 : 1;
    if (ItemType == itRGB32) {
        // Four bytes with a fourth unused sample: the stride stays right.
        L.Bits = 8;
        L.Samples = 4;
    }
    return L.StripCount > 0;
}

bool TiffWriteImage(tTiffFile &Tiff, int32_t Handle, int32_t Encoding, const tTiffLayout *Layout)
{
    const int32_t ArrType = ArrGetItemType(Handle);
    const int32_t S = Layout ? Layout->ItemSize : ArrGetItemSize(Handle);
    const int32_t T = Layout ? Layout->ItemType : ArrType;
    int32_t X = 0, Y = 0, Z = 0;
    if (Encoding < 0 || Encoding > 3 || Tiff.TiffsData.empty() || !ArrGetDims(Handle, X, Y, Z) ||
        !TiffStripTypeStorable(ArrType) ||
        !TiffStripTypeStorable(T) || int64_t(S) != TypeGetSize(T) || !TiffLayoutExact(ArrType, T))
        return false;
    // Only the first plane would be stored while the counts name them all.
    if (Z > 1)
        return false;
    tTiffStripLayout L;
    if (!TiffCalcStrips(Handle, S, T, L))
        return false;
    // Packed strips are whole rows, so that other readers take each as one
    // stream of its rows: RowsPerStrip and every offset tell them where.
    const bool RowStrips = Encoding == 3;
    if (RowStrips)
        TiffRowStrips(std::max(X, 1), std::max(Y, 1), S, L);
    if (L.StripCount > TiffMaxStrips)
        return false;
    const int64_t N = int64_t(X) * Y;
    try {
        TArrSession Source(Handle, ArrSessionRead | ArrSessionPointer);
        const auto *Data = static_cast<const uint8_t *>(ArrGetData(Handle));
        if (!Source.Opened() || !Data)
            return false;
        TTiffRangeOff RangeOff(Handle);
        // The array's own bytes serve as they are unless they are converted
        // or their colour channels reversed.
        const bool Plain = T == ArrType && !ItemTypeIsColour(ArrType);

        std::vector<uint32_t> Counts(size_t(L.StripCount), 0);
        const uint32_t Marker = Encoding != 0 ? TiffStripMarker : 0;
        // The layout's tags are set before the first write, so that writing the
        // page again after the strips keeps its size.
        if (!TiffSetTagDWord(Tiff, TiffPrvStripMarker, Marker, true) ||
            !TiffSetTagDWord(Tiff, TiffPrvEncoding, uint32_t(Encoding), true) ||
            !TiffSetTagDWord(Tiff, TiffPrvStripCount, uint32_t(L.StripCount), true) ||
            !TiffSetTagData(Tiff, TiffPrvStripBytes, ttLong, L.StripCount, Counts.data(), true))
            return false;
        // StripByteCounts for other readers: the row strips one by one, else
        // all strips as the one they follow each other as. Offsets of row
        // strips follow the strips.
        const int32_t Std = RowStrips ? L.StripCount : 1;
        const bool StdBytes = TiffSetTagData(Tiff, TiffTagStripByteCounts, ttLong, Std, Counts.data(), false);
        if (RowStrips) {
            TiffSetTagDWord(Tiff, TiffTagRowsPerStrip, uint32_t(L.ItemsPerStrip / std::max(X, 1)), false);
            if (Std > 1)
                TiffSetTagData(Tiff, TiffTagStripOffsets, ttLong, Std, Counts.data(), false);
        }
        TiffSetTagShort(Tiff, TiffTagPhotometric, uint16_t(L.Photometric), false);
        TiffSetTagShort(Tiff, TiffTagSamplesPerPixel, uint16_t(L.Samples), false);
        TiffSetTagShort(Tiff, TiffTagBitsPerSample, uint16_t(L.Bits), false);
        if (!TiffWritePage(Tiff) || (Encoding == 0 && !TiffReserve(Tiff, N * S)))
            return false;
        const int64_t FirstStrip = TiffGetPos(Tiff);

        const int32_t G = (Encoding == 0 || Encoding > 3 || Encoding < 0) ? 1 : TiffWorkerCount();
        std::vector<TArrOwner> WorkArr(size_t(std::min<int64_t>(G, L.StripCount)));
        std::vector<TArrSession> WorkSes(WorkArr.size());
        std::vector<uint8_t *> Work(WorkArr.size(), nullptr);
        const bool NeedWork = !Plain || Encoding == 1 || Encoding == 2;
        if (NeedWork && Encoding >= 0 && Encoding <= 3) {
            for (size_t j = 0; j < WorkArr.size(); ++j) {
                if (!WorkArr[j].Create(int32_t(L.ItemsPerStrip), 1, 1, T))
                    return false;
                if (!WorkSes[j].Open(WorkArr[j].Handle(), ArrSessionRead | ArrSessionWrite | ArrSessionPointer))
                    return false;
                Work[j] = static_cast<uint8_t *>(ArrGetData(WorkArr[j].Handle()));
                if (!Work[j])
                    return false;
            }
        }

        std::vector<tTiffStripOut> Jobs(static_cast<size_t>(G));
        for (int64_t g0 = 0; g0 < L.StripCount && Encoding >= 0 && Encoding <= 3; g0 += G) {
            const int32_t n = int32_t(std::min<int64_t>(G, L.StripCount - g0));
            for (int32_t j = 0; j < n; ++j) {
                const int64_t k = g0 + j, First = k * L.ItemsPerStrip;
                tTiffStripOut &J = Jobs[size_t(j)];
                // The packed buffer keeps its memory from strip to strip.
                J.Src = J.Out = nullptr;
                J.CopySrc = J.Ok = false;
                J.OutSize = 0;
                J.Items = std::clamp<int64_t>(N - First, 0, L.ItemsPerStrip);
                J.Work = Work.empty() ? nullptr : Work[size_t(j)];
                if (J.Items == 0)
                    continue;
                if (Plain) {
                    J.Src = Data + First * S;
                    J.CopySrc = J.Items < L.ItemsPerStrip && (Encoding == 1 || Encoding == 2);
                } else {
                    int64_t Index = First, Copied = 0;
                    ArrCopyRunToStart(WorkArr[size_t(j)].Handle(), Handle, J.Items, Index, Copied);
                    if (Copied != J.Items)
                        return false;
                    std::memset(J.Work + J.Items * S, 0, size_t(L.StripBytes - J.Items * S));
                }
                if (Encoding == 0) {
                    J.Out = J.Src ? J.Src : J.Work;
                    J.OutSize = J.Items * S;
                    J.Ok = true;
                }
            }
            if (Encoding != 0) {
                TiffRunJobs(n, [&](int32_t j) {
                    if (Jobs[size_t(j)].Items > 0)
                        TiffCodeStrip(Jobs[size_t(j)], Encoding, S, L.StripBytes);
                });
                int64_t Coded = 0;
                for (int32_t j = 0; j < n; ++j)
                    Coded += Jobs[size_t(j)].Ok ? Jobs[size_t(j)].OutSize : 0;
                if (!TiffReserve(Tiff, Coded))
                    return false;
            }
            for (int32_t j = 0; j < n; ++j) {
                const tTiffStripOut &J = Jobs[size_t(j)];
                if (J.Items == 0)
                    continue;
                if (!J.Ok || J.OutSize <= 0 || J.OutSize > std::numeric_limits<uint32_t>::max() ||
                    !TiffWriteBuf(Tiff, J.OutSize, J.Out))
                    return false;
                Counts[size_t(g0 + j)] = uint32_t(J.OutSize);
            }
        }
        const int64_t End = TiffGetPos(Tiff);
        if (End > std::numeric_limits<uint32_t>::max() ||
            !TiffUpdateTagData(Tiff, TiffPrvStripBytes, ttLong, L.StripCount, Counts.data(), true))
            return false;
        if (StdBytes) {
            uint32_t Sum = 0;
            for (uint32_t c : Counts)
                Sum += c;
            if (!TiffUpdateTagData(Tiff, TiffTagStripByteCounts, ttLong, Std, Std > 1 ? Counts.data() : &Sum, false))
                return false;
        }
        if (RowStrips && Std > 1) {
            std::vector<uint32_t> Offsets(Counts.size());
            int64_t At = FirstStrip;
            for (size_t k = 0; k < Counts.size(); ++k) {
                Offsets[k] = uint32_t(At);
                At += Counts[k];
            }
            if (!TiffUpdateTagData(Tiff, TiffTagStripOffsets, ttLong, Std, Offsets.data(), false))
                return false;
        }
        if (!TiffWritePage(Tiff) || !TiffSeek(Tiff, End))
            return false;
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool TiffReadRawImage(tTiffFile &Tiff, int32_t Page, int32_t Handle)
{
    uint32_t First = 0;
    const int64_t Size = ArrGetDataSize(Handle);
    if (!ArrIsValid(Handle) || !TiffStripTypeStorable(ArrGetItemType(Handle)) || !TiffFirstStrip(Tiff, Page, First) ||
        Size <= 0 ||
        int64_t(First) + Size > Tiff.SourceSize)
        return false;
    try {
        TArrSession S(Handle, ArrSessionWrite | ArrSessionPointer);
        auto *Data = static_cast<uint8_t *>(ArrGetData(Handle));
        if (!S.Opened() || !Data || !TiffSeek(Tiff, First))
            return false;
        constexpr int64_t Piece = 64 << 20;
        for (int64_t Done = 0; Done < Size; Done += Piece)
            if (!TiffReadBuf(Tiff, std::min(Piece, Size - Done), Data + Done))
                return false;
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool TiffReadImage(tTiffFile &Tiff, int32_t Page, int32_t Handle)
{
    uint32_t Marker = 0, Encoding = 0;
    TiffGetTagDWord(Tiff, Page, TiffPrvStripMarker, Marker, 0, true);
    TiffGetTagDWord(Tiff, Page, TiffPrvEncoding, Encoding, 0, true);
    if (Marker == 0)
        return TiffReadRawImage(Tiff, Page, Handle);
    uint32_t StripCount = 0, First = 0;
    TiffGetTagDWord(Tiff, Page, TiffPrvStripCount, StripCount, 0, true);
    const int32_t T = ArrGetItemType(Handle), S = ArrGetItemSize(Handle);
    tTiffStripLayout L;
    if (Marker != TiffStripMarker || StripCount < 1 || StripCount > uint32_t(TiffMaxStrips) || Encoding > 3 ||
        !TiffStripTypeStorable(T) || !TiffCalcStrips(Handle, S, T, L) || !TiffFirstStrip(Tiff, Page, First))
        return false;
    // Fewer rows per strip than the image has: strips of whole rows.
    int32_t X = 0, Y = 0, Z = 0;
    uint32_t Rows = 0;
    TiffGetTagDWord(Tiff, Page, TiffTagRowsPerStrip, Rows, 0, false);
    if (ArrGetDims(Handle, X, Y, Z) && Z <= 1 && Rows > 0 && int64_t(Rows) < Y) {
        L.ItemsPerStrip = int64_t(Rows) * X;
        L.StripBytes = L.ItemsPerStrip * S;
    }
    // The byte counts, each strip inside the file.
    int64_t Stored = 0;
    std::vector<uint32_t> Counts(StripCount, 0);
    if (!TiffGetTagSize(Tiff, Page, TiffPrvStripBytes, Stored, true) || Stored < int64_t(StripCount) * 4 ||
        !TiffGetTagData(Tiff, Page, TiffPrvStripBytes, Counts.data(), int64_t(StripCount) * 4, true))
        return false;
    int64_t End = First;
    for (uint32_t c : Counts)
        End += c;
    if (End > Tiff.SourceSize)
        return false;
    uint64_t Items = 0;
    ArrGetItemCount(Handle, Items);
    const int64_t N = int64_t(Items);
    try {
        TArrSession Ses(Handle, ArrSessionWrite | ArrSessionPointer);
        auto *Data = static_cast<uint8_t *>(ArrGetData(Handle));
        if (!Ses.Opened() || !Data || !TiffSeek(Tiff, First))
            return false;
        // Strip k holds items k * ItemsPerStrip on; every item must come.
        const int64_t Needed = (N + L.ItemsPerStrip - 1) / L.ItemsPerStrip;
        if (Needed > int64_t(StripCount))
            return false;
        // Raw strips hold their items and at most a strip, block-coded ones a
        // whole strip; packed ones anything the file holds.
        std::vector<int64_t> At(size_t(Needed), 0);
        int64_t Pos = First;
        for (int64_t k = 0; k < Needed; ++k) {
            const int64_t Count = Counts[size_t(k)];
            const int64_t Need = std::min<int64_t>(L.ItemsPerStrip, N - k * L.ItemsPerStrip) * S;
            if (Count == 0 || (Encoding == 0 && (Count < Need || Count > L.StripBytes)) ||
                (Encoding == 1 && Count != L.StripBytes))
                return false;
            At[size_t(k)] = Pos;
            Pos += Count;
        }
        auto Strip = [&](tTiffStripIn &J, int64_t k) {
            J.Items = std::min<int64_t>(L.ItemsPerStrip, N - k * L.ItemsPerStrip);
            J.Dst = Data + k * L.ItemsPerStrip * S;
        };
        if (Encoding == 0) {
            tTiffStripIn J;
            for (int64_t k = 0; k < Needed; ++k) {
                Strip(J, k);
                if (!TiffSeek(Tiff, At[size_t(k)]) || !TiffReadBuf(Tiff, J.Items * S, J.Dst))
                    return false;
            }
            return TiffSeek(Tiff, Pos);
        }
        // A file is read by every worker at its strips' own offsets, so that
        // reading, the workers' buffers and the array's fresh pages are all
        // shared out; each worker keeps one buffer for all its strips. A
        // stream is read in turn a group at a time.
        const int32_t G = int32_t(std::min<int64_t>(TiffWorkerCount(), Needed));
        std::vector<tTiffStripIn> Jobs(static_cast<size_t>(G));
        if (!Tiff.hStream) {
            std::atomic<bool> Failed{false};
            TiffRunJobs(G, [&](int32_t j) {
                tTiffStripIn &J = Jobs[size_t(j)];
                for (int64_t k = j; k < Needed && !Failed.load(std::memory_order_relaxed); k += G) {
                    Strip(J, k);
                    const int64_t Count = Counts[size_t(k)];
                    J.Stored.resize(qsizetype(Count));
                    if (!FileReadBlockAt(uint64_t(At[size_t(k)]), uint64_t(Count), J.Stored.data(), Tiff.hFile))
                        J.Ok = false;
                    else
                        TiffDecodeStrip(J, int32_t(Encoding), S, L.StripBytes);
                    if (!J.Ok)
                        Failed = true;
                }
            });
            return !Failed && TiffSeek(Tiff, Pos);
        }
        for (int64_t g0 = 0; g0 < Needed; g0 += G) {
            const int32_t n = int32_t(std::min<int64_t>(G, Needed - g0));
            for (int32_t j = 0; j < n; ++j) {
                const int64_t k = g0 + j;
                tTiffStripIn &J = Jobs[size_t(j)];
                Strip(J, k);
                J.Stored.resize(qsizetype(Counts[size_t(k)]));
                if (!TiffReadBuf(Tiff, Counts[size_t(k)], J.Stored.data()))
                    return false;
            }
            TiffRunJobs(n, [&](int32_t j) { TiffDecodeStrip(Jobs[size_t(j)], int32_t(Encoding), S, L.StripBytes); });
            for (int32_t j = 0; j < n; ++j)
                if (!Jobs[size_t(j)].Ok)
                    return false;
        }
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool TiffReadStrips(tTiffFile &Tiff, int32_t Page, std::span<void *const> Buffers, std::span<const uint32_t> Sizes)
{
    uint32_t First = 0;
    if (Buffers.size() != Sizes.size() || !TiffFirstStrip(Tiff, Page, First))
        return false;
    int64_t Total = 0;
    for (uint32_t s : Sizes)
        Total += s;
    if (int64_t(First) + Total == 0 || int64_t(First) + Total > Tiff.SourceSize || !TiffSeek(Tiff, First))
        return false;
    for (size_t i = 0; i < Buffers.size(); ++i)
        if (Sizes[i] > 0 && !TiffReadBuf(Tiff, Sizes[i], Buffers[i]))
            return false;
    return true;
}

bool TiffPutStripItems(int32_t Handle, const void *Data, int64_t Length, int64_t &ItemIndex)
{
    uint64_t Items = 0;
    const int64_t S = ArrGetItemSize(Handle);
    if (!ArrGetItemCount(Handle, Items) || S <= 0 || !Data || Length <= 0 || ItemIndex < 0)
        return true;
    const int64_t n = std::min<int64_t>(Length / S, int64_t(Items) - ItemIndex);
    if (n <= 0)
        return true;
    TArrSession Ses(Handle, ArrSessionWrite | ArrSessionPointer);
    if (auto *P = static_cast<uint8_t *>(ArrGetData(Handle)))
        std::memcpy(P + ItemIndex * S, Data, size_t(n * S));
    ItemIndex += n;
    return true;
}
