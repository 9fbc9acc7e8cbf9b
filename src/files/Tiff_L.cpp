/*
 * Writes and reads TIFF containers through either a file handle or a caller's stream. A writer
 * creates the container and then, for each page, adds it, declares and sorts its tags, sets values
 * in the page buffer and writes it; that buffer is page 0 and is reused for each page. Long values
 * collect in a data area whose offsets assume that every declared entry is written, and the page
 * write moves them down for the entries left out. A reader walks the linked directories once on
 * opening, keeps the pages of the wanted kind, and fetches tag data on demand after checking it
 * against the source size.
 */
#include "files/Tiff_L.h"

#include "core/Array_L.h"
#include "core/ByteStream_L.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QIODevice>
#include <QtCore/QtEndian>
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <limits>
#include <unordered_set>

static_assert(std::endian::native == std::endian::little, "tag values are copied as little-endian bytes");

namespace {
// Offsets a writer stores are signed 32-bit values.
constexpr int64_t TiffMaxWriteOffset = std::numeric_limits<int32_t>::max();

struct tTiffStdTag {
    uint16_t Tag;
    uint16_t Type;
};
// The standard tags of every page, in declaration order.
constexpr tTiffStdTag g_TiffStdTags[] = {
    {TiffTagImageWidth, ttLong},       {TiffTagImageLength, ttLong},     {TiffTagBitsPerSample, ttShort},
    {TiffTagCompression, ttShort},     {TiffTagPhotometric, ttShort},    {TiffTagStripOffsets, ttLong},
    {TiffTagSamplesPerPixel, ttShort}, {TiffTagRowsPerStrip, ttLong},    {TiffTagStripByteCounts, ttLong},
    {TiffTagXResolution, ttRational},
    {TiffTagYResolution, ttRational},  {TiffTagPlanarConfig, ttShort},   {TiffTagResolutionUnit, ttShort},
    {TiffTagArtist, ttAscii},          {TiffTagDateTime, ttAscii},       {TiffTagDocumentName, ttAscii},
    {TiffTagMake, ttAscii},            {TiffTagModel, ttAscii},          {TiffTagSoftware, ttAscii},
    {TiffTagImageDescription, ttAscii}, {TiffTagSampleFormat, ttShort},
};

// The tag as stored: the base added for a private one; false past 16 bits.
bool TiffStoredTag(const tTiffFile &Tiff, int32_t Tag, bool Private, uint16_t &Stored)
{
    // The sum is taken in 64 bits so that it cannot wrap before the range test. Private tag 147 on
    // base 40000 is stored as 40147, while a standard tag keeps its number.
    const int64_t T = int64_t(Tag) + (Private ? Tiff.ExtTagsShift : 0);
    if (Tag < 0 || T < 0 || T > 0xFFFF)
        return false;
    Stored = uint16_t(T);
    return true;
}

tTiffData *TiffPageOf(tTiffFile &Tiff, int32_t Page)
{
    if (Page < 0 || Page >= int32_t(Tiff.TiffsData.size()))
        return nullptr;
    return &Tiff.TiffsData[size_t(Page)];
}

// The entry of the page buffer being written.
tTiffField *TiffWriteEntry(tTiffFile &Tiff, int32_t Tag, bool Private)
{
    uint16_t Stored = 0;
    int32_t Index = 0;
    // The lookup is a binary search, so the page's tags must have been sorted; a tag that was not
    // declared gives nullptr, since setters do not add entries.
    if (!TiffStoredTag(Tiff, Tag, Private, Stored) || !TiffFindTag(Tiff, 0, Stored, Index))
        return nullptr;
    return &Tiff.TiffsData[0].ImgFileDir.TifTags[size_t(Index)];
}

// The type indexes the size table unchecked, so callers make sure that it is below TiffTypeCount.
// The product is 64-bit because a 32-bit count times 10 bytes can exceed 32 bits.
uint64_t TiffEntryBytes(const tTiffField &F) { return uint64_t(F.DataLength) * TiffTypeSizes[F.DataType]; }

// Signed types are stored under their unsigned numbers.
uint16_t TiffStoredType(int32_t DataType)
{
    switch (DataType) {
    case ttSByte: return ttByte;
    case ttSShort: return ttShort;
    case ttSLong: return ttLong;
    default: return uint16_t(DataType);
    }
}

// Places Size bytes of Data as the entry's value: in the value field when they
// fit, else at the end of the data area (or over the old bytes when InPlace).
bool TiffPlaceValue(tTiffFile &Tiff, int32_t Tag, int32_t DataType, int64_t Count, const void *Data, bool Private,
                    bool InPlace)
{
    // The count has to fit the entry's 32-bit count field, and the type must be one whose size the
    // table knows.
    if (DataType < 0 || DataType >= TiffTypeCount || Count < 0 || Count > std::numeric_limits<uint32_t>::max())
        return false;
    tTiffField *F = TiffWriteEntry(Tiff, Tag, Private);
    if (!F)
        return false;
    tTiffData &P = Tiff.TiffsData[0];
    const uint16_t Type = TiffStoredType(DataType);
    const int64_t Size = Count * int64_t(TiffTypeSizes[size_t(DataType)]);
    // No data turns the entry into one with count 0, which TiffWritePage leaves out. In place this
    // is refused when the old value lies in the data area, as is a short value replacing a long
    // one.
    if (!Data || Size == 0) {
        if (InPlace && TiffEntryBytes(*F) > 4)
            return false;
        *F = {F->Tag, Type, 0, 0};
        return true;
    }
    if (Size <= 4) {
        if (InPlace && TiffEntryBytes(*F) > 4)
            return false;
        // Starting from zero clears the bytes the value does not fill: two bytes 1 and 2 give
        // 0x00000201.
        uint32_t V = 0;
        std::memcpy(&V, Data, size_t(Size));
        *F = {F->Tag, Type, uint32_t(Count), V};
        return true;
    }
    if (InPlace) {
        // Stored offsets count from ExtDataOffset, so the difference is the position inside the
        // data area. The new bytes must have exactly the old size, because other values may follow
        // directly behind them.
        const int64_t At = int64_t(F->Offset) - P.ExtDataOffset;
        if (int64_t(TiffEntryBytes(*F)) != Size || At < 0 || At + Size > P.IFDData.size())
            return false;
        std::memcpy(P.IFDData.data() + At, Data, size_t(Size));
        F->DataType = Type;
        return true;
    }
    // A long value is appended, even if the entry had one before; the old bytes then stay in the
    // area unreferenced. With ExtDataOffset 3158 and 20 bytes already collected, the entry gets
    // offset 3178.
    const int64_t At = P.IFDData.size();
    if (int64_t(P.ExtDataOffset) + At + Size > TiffMaxWriteOffset)
        return false;
    P.IFDData.append(static_cast<const char *>(Data), qsizetype(Size));
    *F = {F->Tag, Type, uint32_t(Count), uint32_t(P.ExtDataOffset + At)};
    return true;
}

// The entry of a page read from a file, or nullptr when it is absent or
// unusable: an unknown type, or data that does not lie inside the file.
const tTiffField *TiffReadEntry(tTiffFile &Tiff, int32_t Page, int32_t Tag, bool Private)
{
    uint16_t Stored = 0;
    int32_t Index = 0;
    if (!TiffStoredTag(Tiff, Tag, Private, Stored) || !TiffFindTag(Tiff, Page, Stored, Index))
        return nullptr;
    // The returned pointer leads into the page's tag vector, so it holds only until the pages are
    // changed or the container is closed.
    const tTiffField &F = Tiff.TiffsData[size_t(Page)].ImgFileDir.TifTags[size_t(Index)];
    if (F.DataType >= TiffTypeCount)
        return nullptr;
    const uint64_t Size = TiffEntryBytes(F);
    // Up to 4 bytes stand in the entry itself and need no range test. For longer data the 64-bit
    // sum keeps an offset near 4 GB from wrapping past the check.
    if (Size > 4 && uint64_t(F.Offset) + Size > uint64_t(Tiff.SourceSize))
        return nullptr;
    return &F;
}

// The whole data of an entry (bounded by the file through TiffReadEntry).
bool TiffReadEntryData(tTiffFile &Tiff, const tTiffField &F, QByteArray &Data)
{
    const uint64_t Size = TiffEntryBytes(F);
    Data.clear();
    // An entry without data counts as a failure, and so does one close to 2 GB, before any memory
    // is requested for it.
    if (Size == 0 || Size > uint64_t(std::numeric_limits<int32_t>::max() - 64))
        return false;
    if (Size <= 4) {
        // The value field holds its elements in little-endian order, so its first Size bytes in
        // memory are the data.
        Data = QByteArray(reinterpret_cast<const char *>(&F.Offset), qsizetype(Size));
        return true;
    }
    Data.resize(qsizetype(Size));
    if (!TiffSeek(Tiff, F.Offset) || !TiffReadBuf(Tiff, int64_t(Size), Data.data())) {
        Data.clear();
        return false;
    }
    return true;
}

// The value field of an entry holding at least one value.
bool TiffReadField(tTiffFile &Tiff, int32_t Page, int32_t Tag, bool Private, uint32_t &Field)
{
    const tTiffField *F = TiffReadEntry(Tiff, Page, Tag, Private);
    if (!F || F->DataLength == 0)
        return false;
    // The field is handed out as it stands: for an entry with more than 4 bytes of data it is the
    // offset, not the first value.
    Field = F->Offset;
    return true;
}

// Width and height, then the stream: the stored form of bitmaps and graphics.
QByteArray TiffSizedStream(int32_t Width, int32_t Height, const QByteArray &Stream, bool &Ok)
{
    // Width and height are stored in 16 bits each, so a larger size is reported through Ok instead
    // of being cut.
    Ok = Width >= 0 && Height >= 0 && Width <= 0xFFFF && Height <= 0xFFFF;
    QByteArray D;
    TByteWriter W(D);
    // Four zero bytes stand for an empty picture. They fit the value field and read back as a
    // present but empty graphic, which differs from a tag that was never set.
    if (!Ok || Width == 0 || Height == 0 || Stream.isEmpty()) {
        W.WriteU32(0);
        return D;
    }
    W.WriteU16(uint16_t(Width));
    W.WriteU16(uint16_t(Height));
    W.WriteBytes(Stream);
    return D;
}

// The stored form read back: the stream after width and height, empty when
// either is 0 or nothing follows.
bool TiffReadSizedStream(tTiffFile &Tiff, int32_t Page, int32_t Tag, bool Private, tTiffGraphic &G)
{
    G = tTiffGraphic();
    const tTiffField *F = TiffReadEntry(Tiff, Page, Tag, Private);
    QByteArray Data;
    // Less than the 4 bytes of width and height is a failure, whereas exactly 4 bytes succeed and
    // leave G empty.
    if (!F || F->DataLength == 0 || !TiffReadEntryData(Tiff, *F, Data) || Data.size() < 4)
        return false;
    TByteReader R(Data);
    uint16_t W = 0, H = 0;
    R.ReadU16(W);
    R.ReadU16(H);
    if (W != 0 && H != 0 && Data.size() > 4) {
        G.Width = W;
        G.Height = H;
        G.Data = Data.mid(4);
    }
    return true;
}

bool TiffArrTypeStorable(int32_t ItemType)
{
    // Pointer and text item types are refused; the other types go to the file as the raw bytes of
    // the array.
    return ItemType > 0 && ItemType != itPtr32 && ItemType != itPAnsiChar && ItemType != itText8 &&
           ItemType != itText16;
}
} // namespace

tTiffFile::~tTiffFile()
{
    // An open container is closed with Keep true, so a writer that wants to drop its work file
    // must call TiffClose with false before the object goes away.
    if (hFile != FileInvalidHandle || !TiffsData.empty())
        TiffClose(*this, true);
}

// ---- bytes ------------------------------------------------------------------

bool TiffWriteBuf(tTiffFile &Tiff, int64_t Count, const void *Data)
{
    if (Count < 0 || (Count > 0 && !Data))
        return false;
    if (Count == 0)
        return true;
    // A stream takes precedence over the file handle, here and in the other byte helpers. A
    // partial write counts as a failure.
    if (Tiff.hStream)
        return Tiff.hStream->write(static_cast<const char *>(Data), Count) == Count;
    return FileWriteBlock(uint64_t(Count), Data, Tiff.hFile);
}

bool TiffReadBuf(tTiffFile &Tiff, int64_t Count, void *Data)
{
    if (Count < 0 || (Count > 0 && !Data))
        return false;
    if (Count == 0)
        return true;
    if (Tiff.hStream)
        return Tiff.hStream->read(static_cast<char *>(Data), Count) == Count;
    return FileReadBlock(uint64_t(Count), Data, Tiff.hFile);
}

int64_t TiffGetPos(tTiffFile &Tiff) { return Tiff.hStream ? Tiff.hStream->pos() : FileGetPos(Tiff.hFile); }

int64_t TiffGetSize(tTiffFile &Tiff) { return Tiff.hStream ? Tiff.hStream->size() : FileSizeOfHandle(Tiff.hFile); }

bool TiffSeek(tTiffFile &Tiff, int64_t Position)
{
    // For a stream, positions past the end are refused rather than left to the device, which might
    // extend itself.
    if (Tiff.hStream)
        return Position >= 0 && Position <= Tiff.hStream->size() && Tiff.hStream->seek(Position);
    return Position >= 0 && FileSetPos(Position, Tiff.hFile);
}

bool TiffFindTag(const tTiffFile &Tiff, int32_t Page, uint16_t Tag, int32_t &Index)
{
    // Needs the page's entries sorted by tag. On a miss Index becomes the place where the tag
    // would have to be inserted, so callers must look at the result before using it as a hit.
    Index = 0;
    if (Page < 0 || Page >= int32_t(Tiff.TiffsData.size()))
        return false;
    const tTiffFields &E = Tiff.TiffsData[size_t(Page)].ImgFileDir.TifTags;
    int32_t Lo = 0, Hi = int32_t(E.size()) - 1;
    while (Lo <= Hi) {
        const int32_t Mid = (Lo + Hi) / 2;
        if (E[size_t(Mid)].Tag == Tag) {
            Index = Mid;
            return true;
        }
        if (E[size_t(Mid)].Tag < Tag)
            Lo = Mid + 1;
        else
            Hi = Mid - 1;
    }
    Index = Lo;
    return false;
}

bool TiffClearPage(tTiffFile &Tiff, int32_t Page)
{
    tTiffData *P = TiffPageOf(Tiff, Page);
    if (!P)
        return false;
    P->ImgFileDir = tTiffIFD();
    P->IFDData.clear();
    // Minus one marks the page as not yet written, which lets the next TiffWritePage choose its
    // size freely.
    P->WrittenSize = -1;
    return true;
}

// ---- writing ----------------------------------------------------------------

bool TiffCreate(const QString &FileName, int32_t Base, tTiffFile &Tiff, QIODevice *Stream)
{
    // A container still open in Tiff is finished and kept before the new one begins.
    TiffClose(Tiff, true);
    Tiff.FileName = FileName;
    Tiff.ExtTagsShift = Base;
    if (Stream) {
        // The first page follows the header at the end of the stream.
        if (!Stream->isWritable() || Stream->pos() != Stream->size())
            return false;
        Tiff.hStream = Stream;
        Tiff.StoredType = 1;
    } else {
        // A failed save must not cost the file it was to replace.
        const QString Work = FileReplaceWorkName(FileName, &Tiff.DestName);
        if (Work.isEmpty() || !FileReplaceCreate(Work, Tiff.hFile))
            return false;
        Tiff.WorkName = Work;
        Tiff.StoredType = 0;
    }
    // Exactly one page buffer exists while writing; the setters and TiffWritePage work on index 0.
    Tiff.TiffsData.assign(1, tTiffData());
    Tiff.TiffFileHdr = tTiffFileHdr();
    QByteArray H;
    TByteWriter W(H);
    W.WriteU16(Tiff.TiffFileHdr.ByteOrder);
    W.WriteU16(Tiff.TiffFileHdr.Version);
    // FirstIFD is 8, so the first page has to follow the header directly. It counts from the
    // container's start, while the links between pages are absolute positions.
    W.WriteU32(Tiff.TiffFileHdr.FirstIFD);
    if (!TiffWriteBuf(Tiff, H.size(), H.constData())) {
        // Nothing of the container is worth keeping.
        TiffClose(Tiff, Stream != nullptr);
        return false;
    }
    Tiff.NumIFD = 0;
    Tiff.LastNextOffset = 4;
    return true;
}

bool TiffAddPage(tTiffFile &Tiff)
{
    if (Tiff.TiffsData.empty())
        return false;
    // A page begins at the current end, and offsets are limited to signed 32 bits, which caps the
    // container at 2 GB. The page limit equals the number of directories TiffOpen is willing to
    // walk.
    const int64_t End = TiffGetSize(Tiff);
    if (End < 0 || End > TiffMaxWriteOffset || Tiff.NumIFD >= TiffMaxPages)
        return false;
    // The tags of the previous page are dropped here, so each page has to declare, sort and set
    // its own.
    TiffClearPage(Tiff, 0);
    tTiffData &P = Tiff.TiffsData[0];
    P.FileOffset = int32_t(End);
    // Six bytes are the directory's fixed part: a 2-byte entry count and the 4-byte link to the
    // next directory. TiffAddTag adds 12 for each entry.
    P.ExtDataOffset = int32_t(End + 6);
    if (Tiff.NumIFD > 0) {
        // The previous page's next-IFD field points at this one.
        QByteArray Link;
        TByteWriter(Link).WriteU32(uint32_t(End));
        // LastNextOffset is set by TiffWritePage, so the previous page must be written before the
        // next is added. The last seek returns to the end after the link has been patched.
        if (!TiffSeek(Tiff, Tiff.LastNextOffset) || !TiffWriteBuf(Tiff, 4, Link.constData()) || !TiffSeek(Tiff, End))
            return false;
    }
    ++Tiff.NumIFD;
    return true;
}

bool TiffAddTag(tTiffFile &Tiff, int32_t Tag, int32_t DataType, int64_t Count, bool Private)
{
    uint16_t Stored = 0;
    if (Tiff.TiffsData.empty() || !TiffStoredTag(Tiff, Tag, Private, Stored) || DataType < 0 ||
        DataType >= TiffTypeCount || Count < 0 || Count > std::numeric_limits<uint32_t>::max())
        return false;
    tTiffData &P = Tiff.TiffsData[0];
    tTiffFields &E = P.ImgFileDir.TifTags;
    if (E.size() >= 0xFFFF)
        return false;
    const int64_t End = TiffGetSize(Tiff);
    if (End < 0 || End + 6 + TiffEntrySize * int64_t(E.size() + 1) > TiffMaxWriteOffset)
        return false;
    // Entries are appended in call order with an empty value, so TiffSortTags must run before a
    // setter looks one up. Signed types are already replaced by their unsigned numbers.
    E.push_back({Stored, TiffStoredType(DataType), uint32_t(Count), 0});
    P.ImgFileDir.NumDirEntries = uint16_t(E.size());
    P.FileOffset = int32_t(End);
    // Each added entry moves the start of the data area by 12 bytes; the first one at offset 8
    // gives 8 + 6 + 12 = 26. Add all tags before setting long values, because offsets handed out
    // earlier are not adjusted.
    P.ExtDataOffset = int32_t(End + 6 + TiffEntrySize * int64_t(E.size()));
    return true;
}

bool TiffDeclareTags(tTiffFile &Tiff, int32_t Color)
{
    if ((Color != 0 && Color != 1) || Tiff.TiffsData.empty())
        return false;
    // Tag range and entry count are checked before the first tag is added, so a base that is too
    // high leaves the page as it was. With base 65011 the last private tag is 65251, which still
    // fits.
    if (int64_t(Tiff.ExtTagsShift) + TiffPrivateDeclared - 1 > 0xFFFF || Tiff.ExtTagsShift < 0 ||
        Tiff.TiffsData[0].ImgFileDir.TifTags.size() + std::size(g_TiffStdTags) + TiffPrivateDeclared > 0xFFFF)
        return false;
    for (const tTiffStdTag &T : g_TiffStdTags)
        if (!TiffAddTag(Tiff, T.Tag, T.Type, 0, false))
            return false;
    // Private tags start as SHORT with count 0; the setter later gives each its real type, and
    // those never set do not reach the file.
    for (int32_t i = 0; i < TiffPrivateDeclared; ++i)
        if (!TiffAddTag(Tiff, i, ttShort, 0, true))
            return false;
    return true;
}

bool TiffSortTags(tTiffFile &Tiff)
{
    if (Tiff.TiffsData.empty())
        return false;
    tTiffFields &E = Tiff.TiffsData[0].ImgFileDir.TifTags;
    // Declaration order is not tag order, for example 315 comes before 306 in the table. Both the
    // binary search and the TIFF format need ascending tags.
    std::stable_sort(E.begin(), E.end(), [](const tTiffField &A, const tTiffField &B) { return A.Tag < B.Tag; });
    return true;
}

bool TiffSetImageTags(tTiffFile &Tiff, int32_t Color, int32_t Width, int32_t Height, int32_t Bits)
{
    if ((Color != 0 && Color != 1) || Width < 0 || Height < 0 || Bits < 0 || Bits > 0xFFFF)
        return false;
    // A RATIONAL is a numerator and a denominator, so this is 100/1; together with resolution unit
    // 2 it means 100 pixels per inch.
    const uint32_t Resolution[2] = {100, 1};
    TiffSetTagDWord(Tiff, TiffTagImageWidth, uint32_t(Width), false);
    TiffSetTagDWord(Tiff, TiffTagImageLength, uint32_t(Height), false);
    TiffSetTagShort(Tiff, TiffTagBitsPerSample, uint16_t(Bits), false);
    TiffSetTagShort(Tiff, TiffTagCompression, 1, false);
    // Photometric 1 means that zero is black, 2 means RGB; the sample count below follows the same
    // choice.
    TiffSetTagShort(Tiff, TiffTagPhotometric, Color == 0 ? 1 : 2, false);
    TiffSetTagShort(Tiff, TiffTagSamplesPerPixel, Color == 0 ? 1 : 3, false);
    // One strip covers the whole image, so the rows per strip equal the height.
    TiffSetTagDWord(Tiff, TiffTagRowsPerStrip, uint32_t(Height), false);
    TiffSetTagData(Tiff, TiffTagXResolution, ttRational, 1, Resolution, false);
    TiffSetTagData(Tiff, TiffTagYResolution, ttRational, 1, Resolution, false);
    TiffSetTagShort(Tiff, TiffTagPlanarConfig, 1, false);
    TiffSetTagShort(Tiff, TiffTagResolutionUnit, 2, false);
    TiffSetTagDWord(Tiff, TiffPrvLayout, TiffLayoutVersion, true);
    TiffSetTagDWord(Tiff, TiffPrvSignature, TiffFileSignature, true);
    TiffSetTagDWord(Tiff, TiffPrvKind, TiffKindImages, true);
    TiffSetTagDWord(Tiff, TiffPrvTools, TiffToolsMarker, true);
    return true;
}

bool TiffWritePage(tTiffFile &Tiff, std::span<const void *const> Buffers, std::span<const uint32_t> Sizes)
{
    if (Tiff.TiffsData.empty() || Sizes.size() < Buffers.size())
        return false;
    tTiffData &P = Tiff.TiffsData[0];
    const tTiffFields &E = P.ImgFileDir.TifTags;
    // StripOffsets counts among the entries written before its value is known.
    tTiffField *Strips = TiffWriteEntry(Tiff, TiffTagStripOffsets, false);
    // A count of 0 would drop the entry from the file and falsify the size computed below, so a
    // placeholder value is set first.
    if (Strips && Strips->DataLength == 0)
        TiffSetTagDWord(Tiff, TiffTagStripOffsets, 0, false);
    // Entries never set are left out: TIFF readers refuse a count of 0. The
    // data offsets move up by the entries left out.
    const int64_t Written = std::count_if(E.begin(), E.end(), [](const tTiffField &F) { return F.DataLength > 0; });
    // The 262 declared tags put the data area 3150 bytes after the page start. If 20 of them are
    // used, Shift is 12 * 242 = 2904 and the area really begins at 246, which is 2 + 240 + 4.
    const int64_t Shift = TiffEntrySize * (int64_t(E.size()) - Written);
    const int64_t IFDSize = 2 + TiffEntrySize * Written + 4;
    // The first byte after directory and data area, where the first buffer will be written; a
    // single strip offset is set to it.
    const int64_t First = P.FileOffset + IFDSize + P.IFDData.size();
    // A rewrite must take exactly as many bytes as the first write, because the strips after the
    // page already stand in the file. Using a further tag or appending a long value in between
    // makes it fail here.
    if (First > TiffMaxWriteOffset || (P.WrittenSize >= 0 && P.WrittenSize != IFDSize + P.IFDData.size()))
        return false;
    // Several offsets are the strip writer's to set.
    if (Strips && Strips->DataLength == 1)
        TiffSetTagDWord(Tiff, TiffTagStripOffsets, uint32_t(First), false);

    QByteArray D;
    D.reserve(qsizetype(IFDSize + P.IFDData.size()));
    TByteWriter W(D);
    W.WriteU16(uint16_t(Written));
    // F is a copy, so the shifted offset goes only to the file. The page buffer keeps its
    // unshifted offsets, which in-place updates and a second write depend on.
    for (tTiffField F : E) {
        if (F.DataLength == 0)
            continue;
        // Only entries whose data lies in the data area hold an offset; an in-line value must not
        // be shifted.
        if (TiffEntryBytes(F) > 4)
            F.Offset = uint32_t(int64_t(F.Offset) - Shift);
        uint8_t Entry[TiffEntrySize];
        TiffFieldEncode(F, false, Entry);
        W.WriteBytes(Entry, TiffEntrySize);
    }
    // A next link of 0 marks the last page; TiffAddPage overwrites it when another page follows.
    W.WriteU32(0);
    W.WriteBytes(P.IFDData);
    if (!TiffSeek(Tiff, P.FileOffset) || !TiffWriteBuf(Tiff, D.size(), D.constData()))
        return false;
    // This is the position of that link: after the count and the written entries.
    Tiff.LastNextOffset = uint32_t(P.FileOffset + 2 + TiffEntrySize * Written);
    P.WrittenSize = D.size();
    // The buffers follow in order without gaps, and null or empty ones are skipped. On a rewrite
    // they would again go directly behind the page, so passing none leaves the strips alone.
    for (size_t i = 0; i < Buffers.size(); ++i)
        if (Buffers[i] && Sizes[i] > 0 && !TiffWriteBuf(Tiff, Sizes[i], Buffers[i]))
            return false;
    return true;
}

bool TiffClose(tTiffFile &Tiff, bool Keep)
{
    Tiff.TiffsData.clear();
    bool Ok = true;
    if (Tiff.hFile != FileInvalidHandle) {
        // A container opened for reading has no work file, so its handle is simply closed. A
        // written one goes through the replacement step, whose failure matters only when the
        // result was to be kept.
        if (Tiff.WorkName.isEmpty())
            FileCloseHandle(Tiff.hFile);
        else
            Ok = FileReplaceFinish(Tiff.WorkName, Tiff.DestName, Keep, Tiff.hFile) || !Keep;
    }
    Tiff.WorkName.clear();
    Tiff.DestName.clear();
    Tiff.hFile = FileInvalidHandle;
    // The stream is only forgotten, neither closed nor deleted, since it belongs to the caller.
    Tiff.hStream = nullptr;
    Tiff.NumIFD = 0;
    Tiff.LastNextOffset = 4;
    Tiff.SourceSize = 0;
    return Ok;
}

// ---- setters ------------------------------------------------------------------

bool TiffSetTagData(tTiffFile &Tiff, int32_t Tag, int32_t DataType, int64_t Count, const void *Data, bool Private)
{
    return TiffPlaceValue(Tiff, Tag, DataType, Count, Data, Private, false);
}

bool TiffUpdateTagData(tTiffFile &Tiff, int32_t Tag, int32_t DataType, int64_t Count, const void *Data, bool Private)
{
    // For values of a page already written: a long value is overwritten where it lies, so that the
    // page can be written again at the same size.
    return TiffPlaceValue(Tiff, Tag, DataType, Count, Data, Private, true);
}

bool TiffSetTagAnsi(tTiffFile &Tiff, int32_t Tag, const QByteArray &Value, bool Private)
{
    // constData() ends in the NUL that is stored with the text.
    return TiffSetTagData(Tiff, Tag, ttAscii, int64_t(Value.size()) + 1, Value.constData(), Private);
}

bool TiffSetTagWide(tTiffFile &Tiff, int32_t Tag, const QString &Value, bool Private)
{
    // The text is stored as UTF-16 units including the closing zero. A single character takes 4
    // bytes and stays in the value field; two take 6 and go to the data area.
    return TiffSetTagData(Tiff, Tag, ttShort, int64_t(Value.size()) + 1, Value.utf16(), Private);
}

bool TiffSetTagShort(tTiffFile &Tiff, int32_t Tag, uint16_t Value, bool Private)
{
    return TiffSetTagData(Tiff, Tag, ttShort, 1, &Value, Private);
}

bool TiffSetTagLong(tTiffFile &Tiff, int32_t Tag, int32_t Value, bool Private)
{
    // The 32 bits are stored under the unsigned LONG type, so -1 is kept as 0xFFFFFFFF and
    // TiffGetTagLong turns it back.
    return TiffSetTagData(Tiff, Tag, ttLong, 1, &Value, Private);
}

bool TiffSetTagDWord(tTiffFile &Tiff, int32_t Tag, uint32_t Value, bool Private)
{
    return TiffSetTagData(Tiff, Tag, ttLong, 1, &Value, Private);
}

bool TiffSetTagFloat(tTiffFile &Tiff, int32_t Tag, float Value, bool Private)
{
    return TiffSetTagData(Tiff, Tag, ttFloat, 1, &Value, Private);
}

bool TiffSetTagDouble(tTiffFile &Tiff, int32_t Tag, double Value, bool Private)
{
    return TiffSetTagData(Tiff, Tag, ttDouble, 1, &Value, Private);
}

bool TiffSetTagInt64(tTiffFile &Tiff, int32_t Tag, int64_t Value, bool Private)
{
    // The field types include no 8-byte integer, so the raw bits travel under the double type.
    // Only TiffGetTagInt64 gives the number back; reading the tag as a double yields an unrelated
    // value.
    return TiffSetTagData(Tiff, Tag, ttDouble, 1, &Value, Private);
}

bool TiffSetTagBitmap(tTiffFile &Tiff, int32_t Tag, const QImage *Bitmap, bool Private)
{
    QByteArray Bmp;
    // A missing or null image leaves Bmp empty, and the tag then receives the 4-byte empty form
    // instead of an error.
    if (Bitmap && !Bitmap->isNull()) {
        QBuffer B(&Bmp);
        B.open(QIODevice::WriteOnly);
        if (!Bitmap->save(&B, "BMP"))
            return false;
    }
    bool Ok = true;
    const QByteArray D = TiffSizedStream(Bitmap ? Bitmap->width() : 0, Bitmap ? Bitmap->height() : 0, Bmp, Ok);
    return Ok && TiffSetTagData(Tiff, Tag, ttUndefined, D.size(), D.constData(), Private);
}

bool TiffSetTagGraphic(tTiffFile &Tiff, int32_t Tag, const tTiffGraphic *Graphic, bool Private)
{
    bool Ok = true;
    const QByteArray D = Graphic ? TiffSizedStream(Graphic->Width, Graphic->Height, Graphic->Data, Ok)
                                 : TiffSizedStream(0, 0, {}, Ok);
    return Ok && TiffSetTagData(Tiff, Tag, ttUndefined, D.size(), D.constData(), Private);
}

bool TiffSetTagArr(tTiffFile &Tiff, int32_t Tag, int32_t Handle, bool Private)
{
    const int32_t Type = ArrGetItemType(Handle);
    // An array without data is refused, so the tag keeps its former value.
    if (!ArrIsValid(Handle) || !TiffArrTypeStorable(Type) || ArrGetDataSize(Handle) <= 0)
        return false;
    // Item types without a counterpart below are stored as plain bytes, with the byte count as the
    // tag's count.
    int32_t TiffType = ttUndefined;
    switch (Type) {
    case itByte: TiffType = ttByte; break;
    case itWord: TiffType = ttShort; break;
    case itInt16: TiffType = ttSShort; break;
    case itWord32: TiffType = ttLong; break;
    case itInt32: TiffType = ttSLong; break;
    case itFloat32: TiffType = ttFloat; break;
    case itFloat64: TiffType = ttDouble; break;
    default: break;
    }
    // The session lasts until the function returns, so the array is open while its bytes are
    // copied into the page buffer.
    TArrSession S(Handle, ArrSessionRead | ArrSessionPointer);
    if (!S.Opened() || !ArrGetData(Handle))
        return false;
    // The count is in values, not bytes: 800 bytes of 64-bit floats give 100.
    const int64_t Count = ArrGetDataSize(Handle) / TiffTypeSizes[size_t(TiffType)];
    return TiffSetTagData(Tiff, Tag, TiffType, Count, ArrGetData(Handle), Private);
}

// ---- reading ----------------------------------------------------------------

bool TiffOpen(const QString &FileName, tTiffFile &Tiff, uint32_t Kind, std::span<const int32_t> Bases,
              int32_t &PageCount, QIODevice *Stream)
{
    PageCount = 0;
    TiffClose(Tiff, true);
    Tiff.FileName = FileName;
    Tiff.StoredType = 1;
    Tiff.hStream = Stream;
    int64_t Start = 0;
    if (Stream) {
        // A container may begin in the middle of a stream, at the position the caller left it.
        Start = Stream->pos();
    } else {
        if (!FileOpenRead(FileName, Tiff.hFile))
            return false;
        Tiff.StoredType = 0;
    }
    // Each refusal after the source is opened goes through here, so that no handle or half-read
    // page list remains.
    auto Refuse = [&] {
        TiffClose(Tiff, true);
        PageCount = 0;
        return false;
    };
    const int64_t Size = TiffGetSize(Tiff);
    // Later tag reads compare their offsets with this size, so it must be set before pages are
    // used.
    Tiff.SourceSize = std::max<int64_t>(Size, 0);
    uint8_t Hdr[TiffHeaderSize];
    if (Start < 0 || Size < Start + TiffHeaderSize || !TiffSeek(Tiff, Start) || !TiffReadBuf(Tiff, TiffHeaderSize, Hdr))
        return Refuse();
    TByteReader HR(Hdr, TiffHeaderSize);
    HR.ReadU16(Tiff.TiffFileHdr.ByteOrder);
    HR.ReadU16(Tiff.TiffFileHdr.Version);
    HR.ReadU32(Tiff.TiffFileHdr.FirstIFD);
    if (Tiff.TiffFileHdr.ByteOrder != TiffByteOrderII || Tiff.TiffFileHdr.Version != TiffVersion ||
        Tiff.TiffFileHdr.FirstIFD == 0 || Start + int64_t(Tiff.TiffFileHdr.FirstIFD) > Size)
        return Refuse();

    // Every directory is visited once, and all of them together fit in the
    // file: a cycle or overlapping directories end the walk with a refusal.
    std::unordered_set<int64_t> Visited;
    int64_t DirBytes = 0;
    // Only the first offset is relative to the container's start; the links followed below are
    // absolute positions in the file or stream.
    int64_t Offset = Start + Tiff.TiffFileHdr.FirstIFD;
    QByteArray Raw;
    for (;;) {
        if (int64_t(Visited.size()) >= TiffMaxPages || !Visited.insert(Offset).second)
            return Refuse();
        uint8_t CountBytes[2];
        if (Offset + 2 > Size || !TiffSeek(Tiff, Offset) || !TiffReadBuf(Tiff, 2, CountBytes))
            return Refuse();
        const uint16_t n = uint16_t(CountBytes[0] | (CountBytes[1] << 8));
        // The entries and the 4-byte next link are read in one piece: 20 entries make 244 bytes.
        const int64_t Bytes = TiffEntrySize * int64_t(n) + 4;
        DirBytes += 2 + Bytes;
        // An empty directory is refused. Since DirBytes grows with each one, many overlapping
        // directories soon exceed the source size even when no offset repeats.
        if (n == 0 || Offset + 2 + Bytes > Size || DirBytes > Size)
            return Refuse();
        Raw.resize(qsizetype(Bytes));
        if (!TiffReadBuf(Tiff, Bytes, Raw.data()))
            return Refuse();
        tTiffData P;
        // Links are unsigned and can lie beyond 2 GB, while FileOffset is signed, so larger
        // positions are capped. The walk itself goes on with the 64-bit Offset.
        P.FileOffset = int32_t(std::min<int64_t>(Offset, std::numeric_limits<int32_t>::max()));
        P.ImgFileDir.NumDirEntries = n;
        P.ImgFileDir.TifTags.resize(n);
        const auto *E = reinterpret_cast<const uint8_t *>(Raw.constData());
        for (tTiffField &F : P.ImgFileDir.TifTags) {
            TiffFieldDecode(E, false, F);
            E += TiffEntrySize;
        }
        P.ImgFileDir.NexIFDOffset = qFromLittleEndian<uint32_t>(E);
        // Other writers may not keep their entries in order.
        std::stable_sort(P.ImgFileDir.TifTags.begin(), P.ImgFileDir.TifTags.end(),
                         [](const tTiffField &A, const tTiffField &B) { return A.Tag < B.Tag; });
        Tiff.TiffsData.push_back(std::move(P));
        const int32_t Page = int32_t(Tiff.TiffsData.size()) - 1;
        // Q refers to the last page and becomes invalid if that page is dropped below, which is
        // why the next link is copied before the kind is tested.
        tTiffData &Q = Tiff.TiffsData.back();

        // The first base present as a tag decides.
        bool Found = false;
        // The base itself is private tag 0, the signature. Once a base is present as a tag its
        // value must match, and a wrong one refuses the container instead of trying the next base.
        for (int32_t Base : Bases) {
            int32_t Index = 0;
            if (Base < 0 || Base > 0xFFFF || !TiffFindTag(Tiff, Page, uint16_t(Base), Index))
                continue;
            Found = true;
            Tiff.ExtTagsShift = Base;
            if (Q.ImgFileDir.TifTags[size_t(Index)].Offset != TiffFileSignature ||
                int64_t(Q.ImgFileDir.NexIFDOffset) > Size)
                return Refuse();
            break;
        }
        if (!Found)
            return Refuse();
        const uint32_t Next = Q.ImgFileDir.NexIFDOffset;
        if (Kind != 0) {
            // Pages of another kind are dropped; their links are still followed.
            int32_t Index = 0;
            if (Tiff.ExtTagsShift + TiffPrvKind > 0xFFFF ||
                !TiffFindTag(Tiff, Page, uint16_t(Tiff.ExtTagsShift + TiffPrvKind), Index) ||
                Q.ImgFileDir.TifTags[size_t(Index)].Offset != Kind)
                Tiff.TiffsData.pop_back();
        }
        if (Next == 0)
            break;
        Offset = Next;
    }
    PageCount = int32_t(Tiff.TiffsData.size());
    // A well-formed container without a page of the requested kind is refused as well, so success
    // means at least one page.
    if (PageCount == 0)
        return Refuse();
    return true;
}

bool TiffGetTagInfo(tTiffFile &Tiff, int32_t Page, int32_t Tag, int32_t &DataType, uint32_t &Count, bool Private)
{
    DataType = 0;
    Count = 0;
    const tTiffField *F = TiffReadEntry(Tiff, Page, Tag, Private);
    if (!F)
        return false;
    // This is the type as stored, so data written as a signed type is reported under its unsigned
    // number.
    DataType = F->DataType;
    Count = F->DataLength;
    return true;
}

bool TiffGetTagSize(tTiffFile &Tiff, int32_t Page, int32_t Tag, int64_t &Size, bool Private)
{
    Size = 0;
    const tTiffField *F = TiffReadEntry(Tiff, Page, Tag, Private);
    if (!F)
        return false;
    Size = int64_t(TiffEntryBytes(*F));
    return true;
}

bool TiffGetTagData(tTiffFile &Tiff, int32_t Page, int32_t Tag, void *Buffer, int64_t Length, bool Private)
{
    const tTiffField *F = TiffReadEntry(Tiff, Page, Tag, Private);
    if (!F || !Buffer || Length <= 0)
        return false;
    const int64_t Size = int64_t(TiffEntryBytes(*F));
    // At most the stored bytes are copied. If the buffer is longer, its rest stays untouched and
    // the call still succeeds, so the caller needs TiffGetTagSize to know how much is valid.
    const int64_t n = std::min(Size, Length);
    if (n <= 0)
        return false;
    if (Size <= 4) {
        std::memcpy(Buffer, &F->Offset, size_t(n));
        return true;
    }
    return TiffSeek(Tiff, F->Offset) && TiffReadBuf(Tiff, n, Buffer);
}

bool TiffGetTagAnsi(tTiffFile &Tiff, int32_t Page, int32_t Tag, QByteArray &Value, const QByteArray &Default,
                    bool Private)
{
    Value = Default;
    const tTiffField *F = TiffReadEntry(Tiff, Page, Tag, Private);
    QByteArray D;
    if (!F || F->DataLength == 0 || !TiffReadEntryData(Tiff, *F, D))
        return false;
    // For a type wider than one byte the data is longer than the count, and the text is limited to
    // the count; it then ends at the first NUL, if there is one.
    D.truncate(std::min<qsizetype>(D.size(), F->DataLength));
    const qsizetype Nul = D.indexOf('\0');
    Value = Nul >= 0 ? D.left(Nul) : D;
    return true;
}

bool TiffGetTagWide(tTiffFile &Tiff, int32_t Page, int32_t Tag, QString &Value, const QString &Default, bool Private)
{
    Value = Default;
    const tTiffField *F = TiffReadEntry(Tiff, Page, Tag, Private);
    QByteArray D;
    if (!F || F->DataLength == 0 || !TiffReadEntryData(Tiff, *F, D))
        return false;
    // Two bytes form one unit, so an odd last byte is dropped, and a wider type gives no more
    // units than its count.
    const qsizetype Units = std::min<qsizetype>(D.size() / 2, F->DataLength);
    QString S(Units, Qt::Uninitialized);
    std::memcpy(S.data(), D.constData(), size_t(Units) * 2);
    const qsizetype Nul = S.indexOf(QChar(0));
    Value = Nul >= 0 ? S.left(Nul) : S;
    return true;
}

bool TiffGetTagShort(tTiffFile &Tiff, int32_t Page, int32_t Tag, uint16_t &Value, uint16_t Default, bool Private)
{
    Value = Default;
    uint32_t Field = 0;
    // A LONG with a small value is accepted too. Two SHORTs 1 and 2 fill the field as 0x00020001,
    // which is too large, so the default stays.
    if (!TiffReadField(Tiff, Page, Tag, Private, Field) || Field > 0xFFFF)
        return false;
    Value = uint16_t(Field);
    return true;
}

bool TiffGetTagDWord(tTiffFile &Tiff, int32_t Page, int32_t Tag, uint32_t &Value, uint32_t Default, bool Private)
{
    Value = Default;
    uint32_t Field = 0;
    if (!TiffReadField(Tiff, Page, Tag, Private, Field))
        return false;
    Value = Field;
    return true;
}

bool TiffGetTagLong(tTiffFile &Tiff, int32_t Page, int32_t Tag, int32_t &Value, int32_t Default, bool Private)
{
    Value = Default;
    uint32_t Field = 0;
    if (!TiffReadField(Tiff, Page, Tag, Private, Field))
        return false;
    Value = int32_t(Field);
    return true;
}

bool TiffGetTagFloat(tTiffFile &Tiff, int32_t Page, int32_t Tag, float &Value, float Default, bool Private)
{
    Value = Default;
    uint32_t Field = 0;
    if (!TiffReadField(Tiff, Page, Tag, Private, Field))
        return false;
    // The bits are copied, not converted, so an integer stored in the tag would not come out as
    // its number.
    std::memcpy(&Value, &Field, 4);
    return true;
}

namespace {
// Eight bytes of an entry that holds at least eight.
bool TiffGetEight(tTiffFile &Tiff, int32_t Page, int32_t Tag, void *Value, bool Private, bool DoubleOnly)
{
    const tTiffField *F = TiffReadEntry(Tiff, Page, Tag, Private);
    // Eight bytes never fit the value field, so there is no in-line case here. DoubleOnly turns
    // away other data of that size, such as a rational or a long text.
    if (!F || TiffEntryBytes(*F) < 8 || (DoubleOnly && F->DataType != ttDouble))
        return false;
    // Reading into a local buffer first leaves the caller's default intact when the read fails.
    uint8_t B[8];
    if (!TiffSeek(Tiff, F->Offset) || !TiffReadBuf(Tiff, 8, B))
        return false;
    std::memcpy(Value, B, 8);
    return true;
}
} // namespace

bool TiffGetTagDouble(tTiffFile &Tiff, int32_t Page, int32_t Tag, double &Value, double Default, bool Private)
{
    Value = Default;
    return TiffGetEight(Tiff, Page, Tag, &Value, Private, false);
}

bool TiffGetTagInt64(tTiffFile &Tiff, int32_t Page, int32_t Tag, int64_t &Value, int64_t Default, bool Private)
{
    Value = Default;
    // The eight bytes are taken as they are, the counterpart of TiffSetTagInt64; the entry's type
    // is not looked at.
    return TiffGetEight(Tiff, Page, Tag, &Value, Private, false);
}

bool TiffGetTagDoubleTyped(tTiffFile &Tiff, int32_t Page, int32_t Tag, double &Value, double Default, bool Private)
{
    Value = Default;
    return TiffGetEight(Tiff, Page, Tag, &Value, Private, true);
}

bool TiffGetTagBitmap(tTiffFile &Tiff, int32_t Page, int32_t Tag, QImage *Bitmap, bool Private)
{
    tTiffGraphic G;
    if (!Bitmap || !TiffReadSizedStream(Tiff, Page, Tag, Private, G))
        return false;
    // A stored empty picture is a success with a null image; false is left for an absent or
    // unreadable tag.
    if (G.IsEmpty()) {
        *Bitmap = QImage();
        return true;
    }
    // Decoding goes into a local image, so a broken stream leaves the caller's bitmap as it was.
    QImage Img;
    if (!Img.loadFromData(G.Data, "BMP"))
        return false;
    *Bitmap = Img;
    return true;
}

bool TiffGetTagGraphic(tTiffFile &Tiff, int32_t Page, int32_t Tag, tTiffGraphic *Graphic, bool Private)
{
    tTiffGraphic G;
    if (!Graphic || !TiffReadSizedStream(Tiff, Page, Tag, Private, G))
        return false;
    *Graphic = G;
    return true;
}

bool TiffGetTagArr(tTiffFile &Tiff, int32_t Page, int32_t Tag, int32_t Handle, bool Private)
{
    const tTiffField *F = TiffReadEntry(Tiff, Page, Tag, Private);
    if (!F || !ArrIsValid(Handle) || !TiffArrTypeStorable(ArrGetItemType(Handle)))
        return false;
    const int64_t Size = ArrGetDataSize(Handle);
    // The array is not resized: the caller must have given it exactly the stored number of bytes,
    // otherwise nothing is read.
    if (Size <= 0 || uint64_t(Size) != TiffEntryBytes(*F))
        return false;
    try {
        // The data pointer is used only while this write session is open.
        TArrSession S(Handle, ArrSessionWrite | ArrSessionPointer);
        return S.Opened() && ArrGetData(Handle) && TiffGetTagData(Tiff, Page, Tag, ArrGetData(Handle), Size, Private);
    } catch (const std::exception &) {
        // A standard exception raised while the array is opened or filled ends as an ordinary
        // failure, like in the other getters.
        return false;
    }
}
