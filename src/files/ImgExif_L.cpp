/*
 * Reads the EXIF tags of a JPEG or TIFF into a TExif and from there into an image slot, and writes
 * a slot's data back into a JPEG as a new APP1 block. Reading finds the TIFF header, walks IFD0,
 * then follows the offset found there to the EXIF directory. Writing starts from default tables,
 * fills them from the slot, builds the block and splices it into the file's bytes. Both ways share
 * the two tag tables and the byte order FSwap of TExif, and FSwap must be settled before the block
 * is built, since every number in it depends on it.
 */
#include "files/ImgExif_L.h"

#include "core/File_L.h"
#include "core/Format_L.h"
#include "core/String_L.h"
#include "files/TiffEntry_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/Img_L.h"
#include "platform/CodePage.h"
#include "services/ProgVersion_L.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QtEndian>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Tags by their known-tag ID.
const int32_t g_ExifKnownTags[] = {
    256,   257,   258,   259,   262,   274,   277,   284,   530,   531,   282,   283,   296,   513,   514,   301,
    318,   319,   529,   532,   306,   270,   271,   272,   305,   315,   33432, 36864, 40960, 40961, 37121, 37122,
    40962, 40963, 37500, 37510, 40964, 36867, 36868, 37520, 37521, 37522, 33434, 33437, 34850, 34852, 34855, 37377,
    37378, 37379, 37380, 37381, 37382, 37383, 37384, 37385, 37386, 41483, 41486, 41487, 41488, 41493, 41495, 41728,
    41729, 41985, 41986, 41987, 41988, 41989, 41990, 41991, 41992, 41993, 41994, 41996, 42016};
// A tag's index in this list is the ID that ExifTagId returns and TExifTag keeps, so a tag put in
// the middle would shift the IDs of those after it.
static_assert(std::size(g_ExifKnownTags) == 77);

constexpr uint8_t ExifMarkSOI = 0xD8;
constexpr uint8_t ExifMarkEOI = 0xD9;
constexpr uint8_t ExifMarkSOS = 0xDA;
constexpr uint8_t ExifMarkAPP0 = 0xE0;
constexpr uint8_t ExifMarkAPP1 = 0xE1;
// The most a two-byte segment length can say. That length counts its own two bytes but not the FF
// and the marker before it.
constexpr int64_t ExifMaxSegmentLength = 65535;
// A text of a TIFF file may be as long as the file; nothing we keep needs more.
constexpr int64_t ExifMaxTextLength = 65535;
// The bytes after the segment length: the code, then the TIFF header.
constexpr int64_t ExifHeaderSkip = 10;

// Arrays of single characters, so that sizeof gives exactly the bytes to compare, 6 here and 5
// below, without the extra zero of a string literal.
const char g_ExifCode[] = {'E', 'x', 'i', 'f', 0, 0};
const char g_ExifJfifCode[] = {'J', 'F', 'I', 'F', 0};

// Byte-order reads over a span; every read is checked against its end.
class TExifView {
public:
    // The view keeps only the pointer; Data must outlive it. Swap true means high byte first
    // ("MM").
    TExifView(const uint8_t *Data, int64_t Size, bool Swap) : FData(Data), FSize(Size), FSwap(Swap) {}

    // Compares N with what is left rather than Pos + N with the size, so a huge N cannot overflow
    // the sum. An empty span at the very end is allowed.
    bool Has(int64_t Pos, int64_t N) const { return Pos >= 0 && N >= 0 && Pos <= FSize && N <= FSize - Pos; }
    int64_t Size() const { return FSize; }
    // The 12-byte directory entry at Pos.
    bool Entry(int64_t Pos, tTiffField &F) const
    {
        if (!Has(Pos, TiffEntrySize))
            return false;
        TiffFieldDecode(FData + Pos, FSwap, F);
        return true;
    }
    // The bytes 01 02 give 0x0102 with FSwap and 0x0201 without, on any machine. When the read
    // fails V keeps its value, so callers preset the default they want.
    bool U16(int64_t Pos, uint16_t &V) const
    {
        if (!Has(Pos, 2))
            return false;
        const uint8_t *P = FData + Pos;
        V = FSwap ? uint16_t(P[0] << 8 | P[1]) : uint16_t(P[1] << 8 | P[0]);
        return true;
    }
    bool U32(int64_t Pos, uint32_t &V) const
    {
        if (!Has(Pos, 4))
            return false;
        const uint8_t *P = FData + Pos;
        V = FSwap ? uint32_t(P[0]) << 24 | uint32_t(P[1]) << 16 | uint32_t(P[2]) << 8 | P[3]
                  : uint32_t(P[3]) << 24 | uint32_t(P[2]) << 16 | uint32_t(P[1]) << 8 | P[0];
        return true;
    }
    // The caller has checked Has(Pos, N).
    QByteArray Bytes(int64_t Pos, int64_t N) const
    {
        return QByteArray(reinterpret_cast<const char *>(FData + Pos), qsizetype(N));
    }

private:
    const uint8_t *FData;
    int64_t FSize;
    bool FSwap;
};

// A marker segment of a JPEG: its FF byte's position, its marker and its size
// from that byte to its end.
struct TExifJpegSegment {
    int64_t Pos;
    uint8_t Marker;
    int64_t Size;
};

// The segments between SOI and the scan, in file order. False when the bytes
// do not start with SOI, a segment runs past the end, or they end before the
// scan; Segs then holds the segments walked so far.
bool ExifJpegSegments(const uint8_t *D, int64_t N, std::vector<TExifJpegSegment> &Segs)
{
    // Without SOI no segment is walked and Segs is left as it came.
    if (N < 2 || D[0] != 0xFF || D[1] != ExifMarkSOI)
        return false;
    int64_t Pos = 2;
    while (Pos < N) {
        if (D[Pos] != 0xFF)
            return false;
        int64_t M = Pos + 1; // fill bytes may precede a marker
        while (M < N && D[M] == 0xFF)
            ++M;
        if (M >= N)
            return false;
        const uint8_t Marker = D[M];
        // The scan data behind SOS has no segment lengths, so the walk has to stop here.
        if (Marker == ExifMarkSOS || Marker == ExifMarkEOI)
            return true;
        // TEM and the restart markers stand alone; reading the next two bytes as a length would
        // throw the walk off.
        if (Marker == 0x01 || (Marker >= 0xD0 && Marker <= 0xD7)) {
            Pos = M + 1; // no length
            continue;
        }
        if (Marker == 0x00 || M + 2 >= N)
            return false;
        // Len covers its own two bytes but not the marker. A Len of 16 makes a segment of 18
        // bytes, and the next one starts at M + 17.
        const int64_t Len = int64_t(D[M + 1]) << 8 | D[M + 2];
        if (Len < 2 || Len > N - (M + 1))
            return false;
        // M - 1 is the last FF before the marker; fill bytes ahead of it stay outside the segment,
        // and so remain in the file when the segment is cut out.
        Segs.push_back({M - 1, Marker, Len + 2});
        Pos = M + 1 + Len;
    }
    return false;
}

bool ExifSegmentStarts(const uint8_t *D, const TExifJpegSegment &S, const char *Code, int64_t CodeLen)
{
    // The code follows the marker and the length, 4 bytes in. The size is tested first so that the
    // comparison stays inside the segment.
    return S.Size >= 4 + CodeLen && std::memcmp(D + S.Pos + 4, Code, size_t(CodeLen)) == 0;
}

bool ExifIsBlock(const uint8_t *D, const TExifJpegSegment &S)
{
    // APP1 alone is not enough: XMP data uses the same marker with another code.
    return S.Marker == ExifMarkAPP1 && ExifSegmentStarts(D, S, g_ExifCode, sizeof g_ExifCode);
}

// "II" or "MM", then 42 (in either order).
bool ExifHeaderAt(const uint8_t *P, int64_t N, bool &Swap)
{
    if (N < 8 || P[0] != P[1] || (P[0] != 'I' && P[0] != 'M'))
        return false;
    // Taken from the letters alone, while the 42 may stand either way round. Swap can thus be set
    // although the result is false, so it counts only when the result is true.
    Swap = P[0] == 'M';
    return (P[2] == 42 && P[3] == 0) || (P[2] == 0 && P[3] == 42);
}

// Texts end at their last byte above a blank; a terminating zero goes with them.
QByteArray ExifTrimmed(QByteArray S)
{
    qsizetype N = S.size();
    while (N > 0 && uint8_t(S[N - 1]) <= 32)
        --N;
    S.truncate(N);
    return S;
}

// The value of an ASCII or UNDEFINED entry whose value field is at Field.
QByteArray ExifReadText(const TExifView &V, int64_t Field, uint32_t Count)
{
    // Up to 4 bytes stand in the value field itself; a longer value is found at the offset the
    // field holds.
    if (Count <= 4)
        return V.Has(Field, Count) ? ExifTrimmed(V.Bytes(Field, Count)) : QByteArray();
    uint32_t Off = 0;
    // The whole value must lie in the data, even though no more than ExifMaxTextLength bytes of it
    // are kept.
    if (!V.U32(Field, Off) || !V.Has(Off, Count))
        return {};
    return ExifTrimmed(V.Bytes(Off, std::min<int64_t>(Count, ExifMaxTextLength)));
}

QByteArray ExifReadRational(const TExifView &V, int64_t Field)
{
    // Eight bytes never fit the field, so it holds an offset to the numerator, with the
    // denominator 4 bytes on. The text is left unreduced, such as "10/2500".
    uint32_t Off = 0, Num = 0, Den = 0;
    if (!V.U32(Field, Off) || !V.U32(int64_t(Off), Num) || !V.U32(int64_t(Off) + 4, Den))
        return {};
    return QByteArray::number(Num) + '/' + QByteArray::number(Den);
}

// The first entry with this tag, or -1. It compares tags, not IDs.
int32_t ExifIndexOf(const std::vector<TExifTag> &Table, int32_t Tag)
{
    for (size_t i = 0; i < Table.size(); ++i)
        if (Table[i].Tag == Tag)
            return int32_t(i);
    return -1;
}

// Reads the directory at Off into Table (IFD0 when First). Only known tags
// are kept, so the table stays small, and each value is read once, for the
// last entry of its tag.
bool ExifReadDirectory(const TExifView &V, int64_t Off, bool First, TExif &Exif, std::vector<TExifTag> &Table)
{
    uint16_t Count = 0;
    if (!V.U16(Off, Count))
        return false;
    // A count of 0 in IFD0 is not taken as an empty directory: up to 100 entries are tried, until
    // a zero tag or the end of the data stops the loop.
    int32_t N = Count;
    if (N == 0 && First)
        N = 100;
    // Field and Entry run in step with Table and must grow together with it. A Field of -1 marks
    // an entry this directory did not mention, which keeps the value it had.
    std::vector<int64_t> Field(Table.size(), -1);
    std::vector<tTiffField> Entry(Table.size());
    int64_t Pos = Off + 2;
    for (int32_t i = 0; i < N; ++i, Pos += TiffEntrySize) {
        tTiffField F;
        if (!V.Entry(Pos, F) || F.Tag == 0)
            break;
        const uint16_t Tag = F.Tag;
        // The pointer to the EXIF directory goes into ifdp and not into the table, as
        // ExifBuildBlock adds a pointer of its own. The value field starts 8 bytes into the entry,
        // after tag, type and count.
        if (First && Tag == ExifTagExifIfd) {
            V.U32(Pos + 8, Exif.ifdp);
            continue;
        }
        const int32_t ID = ExifTagId(Tag);
        if (ID < 0)
            continue;
        // A tag that comes again takes over the slot it already has, so the last one wins and the
        // table holds no duplicates of it.
        int32_t At = ExifIndexOf(Table, Tag);
        if (At < 0) {
            At = int32_t(Table.size());
            Table.emplace_back();
            Field.push_back(-1);
            Entry.emplace_back();
        }
        // Taken after the table may have grown, since growing can move its entries and leave an
        // earlier reference dangling.
        TExifTag &E = Table[size_t(At)];
        E.ID = ID;
        E.Tag = Tag;
        // The file's count is 32 bits unsigned; it is capped so that nCount cannot turn negative.
        E.nCount = int32_t(std::min<uint32_t>(F.DataLength, uint32_t(std::numeric_limits<int32_t>::max())));
        E.Typ = F.DataType;
        E.bUsed = true;
        Field[size_t(At)] = Pos + 8;
        Entry[size_t(At)] = F;
    }
    for (size_t i = 0; i < Table.size(); ++i) {
        if (Field[i] < 0)
            continue;
        TExifTag &E = Table[i];
        const uint32_t Cnt = uint32_t(E.nCount);
        // Cleared before reading, so a value that cannot be read ends up empty or 0 and not as the
        // default the table started with.
        E.stAsciiVal.clear();
        E.nVal = 0;
        if (E.Typ == ExifTypAscii || (E.Typ == ExifTypUndefined && !First)) {
            E.stAsciiVal = ExifReadText(V, Field[i], Cnt);
        } else if (E.Typ == ExifTypRational) {
            E.stAsciiVal = ExifReadRational(V, Field[i]);
        } else if (E.Typ == ExifTypShort || E.Typ == ExifTypLong) {
            // The first number; more than fit the field stand at its offset.
            const tTiffField &F = Entry[i];
            const bool Short = E.Typ == ExifTypShort;
            uint16_t S = 0;
            // Two SHORTs take 4 bytes and stand in the field; three take 6 and stand at the
            // offset. The product is 64-bit because a large count would wrap in 32.
            if (uint64_t(F.DataLength) * TiffTypeSizes[F.DataType] <= 4)
                E.nVal = Short ? uint16_t(F.Offset) : F.Offset;
            else if (Short && V.U16(F.Offset, S))
                E.nVal = S;
            else if (!Short)
                V.U32(F.Offset, E.nVal);
        }
    }
    return true;
}

// A missing tag and an empty value look the same to the caller.
QByteArray ExifTextOf(const std::vector<TExifTag> &Table, int32_t Tag)
{
    const int32_t I = ExifIndexOf(Table, Tag);
    return I < 0 ? QByteArray() : Table[size_t(I)].stAsciiVal;
}

// ---- writing ----

// One entry as written: an in-line value in its field, a longer one as the
// bytes of the data area in the block's byte order.
struct TExifRawEntry {
    // An empty Data means that the value is already in Field.Offset; otherwise ExifPutDirectory
    // fills in the offset.
    tTiffField Field;
    QByteArray Data;
};

// An entry whose value is Bytes, which need no turning (texts, bytes).
TExifRawEntry ExifRawBytes(uint16_t Tag, uint16_t Typ, uint32_t Count, const QByteArray &Bytes)
{
    TExifRawEntry R{{Tag, Typ, Count, 0}, {}};
    if (Bytes.size() > 4) {
        R.Data = Bytes;
    } else {
        // A short value is padded with zeros and taken with its first byte lowest: "R98" and its
        // zero become 0x00383952.
        uint8_t F[4] = {};
        std::memcpy(F, Bytes.constData(), size_t(Bytes.size()));
        R.Field.Offset = qFromLittleEndian<uint32_t>(F);
    }
    return R;
}

// 42 gives the bytes 00 2A with Swap and 2A 00 without.
QByteArray ExifNum16(uint16_t V, bool Swap)
{
    const char B[2] = {char(Swap ? V >> 8 : V & 0xFF), char(Swap ? V & 0xFF : V >> 8)};
    return QByteArray(B, 2);
}

QByteArray ExifNum32(uint32_t V, bool Swap)
{
    return Swap ? ExifNum16(uint16_t(V >> 16), true) + ExifNum16(uint16_t(V), true)
                : ExifNum16(uint16_t(V), false) + ExifNum16(uint16_t(V >> 16), false);
}

// Overwrites and never enlarges: Pos and the length of Bytes must lie inside what Out already
// holds.
void ExifPutAt(QByteArray &Out, qsizetype Pos, const QByteArray &Bytes)
{
    std::memcpy(Out.data() + Pos, Bytes.constData(), size_t(Bytes.size()));
}

bool ExifIsNumber(uint16_t Typ) { return Typ == ExifTypShort || Typ == ExifTypLong || Typ == ExifTypRational; }

// Entries whose value a table holds: texts and bytes, one number.
bool ExifIsWritable(uint16_t Typ)
{
    return ExifIsNumber(Typ) || Typ == ExifTypAscii || Typ == ExifTypUndefined || Typ == 1 || Typ == 6;
}

// The count an entry is written with: one number is all a table holds of a
// number, whatever count the file read it from had.
uint32_t ExifWrittenCount(const TExifTag &E) { return ExifIsNumber(E.Typ) ? 1 : uint32_t(std::max(E.nCount, 0)); }

TExifRawEntry ExifRawOf(const TExifTag &E, bool Swap)
{
    const uint16_t Tag = uint16_t(E.Tag);
    switch (E.Typ) {
    case ExifTypRational: {
        // ExifWriteRational turns unreadable text into 0/1, so a denominator is always there to
        // write.
        uint32_t Num = 0, Den = 1;
        ExifWriteRational(E.stAsciiVal, Num, Den);
        return {{Tag, E.Typ, 1, 0}, ExifNum32(Num, Swap) + ExifNum32(Den, Swap)};
    }
    case ExifTypShort: return {{Tag, E.Typ, 1, uint16_t(E.nVal)}, {}};
    case ExifTypLong: return {{Tag, E.Typ, 1, E.nVal}, {}};
    default: {
        // Count bytes of the text, zero-filled; a value kept outside the
        // entry ends with its terminating zero.
        const uint32_t Count = ExifWrittenCount(E);
        const qsizetype N = qsizetype(Count);
        // With a count of 6, "Model" is padded to five letters and a zero. The count 4 of "0220"
        // leaves it whole, as the forced zero below applies only to longer values.
        QByteArray V = E.stAsciiVal.left(N);
        V.append(N - V.size(), '\0');
        if (N > 4)
            V[N - 1] = '\0';
        return ExifRawBytes(Tag, E.Typ, Count, V);
    }
    }
}

// Appends a directory of Entries and, after it, the values that do not fit
// in 4 bytes, each starting at an even offset. Returns the directory's offset.
qsizetype ExifPutDirectory(QByteArray &Out, const std::vector<TExifRawEntry> &Entries, bool Swap)
{
    // The directory's room is reserved first: 2 bytes of count, 12 per entry and 4 for the link to
    // a next directory. That link stays zero, which means there is none.
    const qsizetype Dir = Out.size();
    Out.append(2 + TiffEntrySize * qsizetype(Entries.size()) + 4, '\0');
    ExifPutAt(Out, Dir, ExifNum16(uint16_t(Entries.size()), Swap));
    for (size_t i = 0; i < Entries.size(); ++i) {
        tTiffField F = Entries[i].Field;
        if (!Entries[i].Data.isEmpty()) {
            // Offsets count from the start of Out, so Out has to begin with the TIFF header and
            // not with the segment's marker.
            F.Offset = uint32_t(Out.size());
            Out += Entries[i].Data;
            if (Out.size() % 2)
                Out += '\0';
        }
        // The address is taken anew for each entry, because adding a value to Out may have moved
        // its buffer.
        TiffFieldEncode(F, Swap, reinterpret_cast<uint8_t *>(Out.data()) + Dir + 2 + TiffEntrySize * qsizetype(i));
    }
    return Dir;
}

std::vector<TExifRawEntry> ExifRawTable(const std::vector<TExifTag> &Table, bool Swap)
{
    std::vector<TExifRawEntry> R;
    // Values of other types were never read: they are left out.
    for (const TExifTag &E : Table)
        if (E.bUsed && ExifIsWritable(E.Typ))
            R.push_back(ExifRawOf(E, Swap));
    return R;
}

TExifTag ExifDefault(int32_t Tag, uint16_t Typ, int32_t Count, const char *Text)
{
    TExifTag E;
    E.ID = ExifTagId(Tag);
    E.Tag = Tag;
    E.Typ = Typ;
    E.nCount = Count;
    E.stAsciiVal = Text;
    // Marked as used, so a default is written even when nothing replaces it.
    E.bUsed = true;
    return E;
}

// Changes a tag the table already has and does nothing for others. The count takes in the
// terminating zero, so an empty text is written as a single zero byte.
void ExifSetText(std::vector<TExifTag> &Table, int32_t Tag, const QByteArray &Text)
{
    const int32_t I = ExifIndexOf(Table, Tag);
    if (I < 0)
        return;
    Table[size_t(I)].stAsciiVal = Text;
    Table[size_t(I)].nCount = int32_t(std::min<qsizetype>(Text.size() + 1, std::numeric_limits<int32_t>::max()));
}

// An entry that is SHORT stays so while the value fits: 4000 keeps the type, 70000 turns it into
// LONG. A tag the table lacks is ignored.
void ExifSetLong(std::vector<TExifTag> &Table, int32_t Tag, uint32_t V)
{
    const int32_t I = ExifIndexOf(Table, Tag);
    if (I < 0)
        return;
    TExifTag &E = Table[size_t(I)];
    E.nVal = V;
    // A file's SHORT entry cannot hold every value.
    if (E.Typ != ExifTypLong && (E.Typ != ExifTypShort || V > 0xFFFF))
        E.Typ = ExifTypLong;
    E.nCount = 1;
}

// A number with either decimal separator.
bool ExifNumber(QByteArray S, double &V)
{
    StrFixDecimalSeparatorA(S);
    return TryStrToFloat(QString::fromLatin1(S), V);
}

} // namespace

// ---------------------------------------------------------------------------

TExif::TExif() { ExifInitTables(); }

// These defaults also settle which tags ExifFillFromImage can write, as its setters add none.
// Reading starts from them too, so nothing of an earlier file remains.
void TExif::ExifInitTables()
{
    ExifTags0 = {ExifDefault(ExifTagMake, ExifTypAscii, 1, ""), ExifDefault(ExifTagModel, ExifTypAscii, 1, ""),
                 ExifDefault(ExifTagSoftware, ExifTypAscii, 1, ""),
                 ExifDefault(ExifTagDateTime, ExifTypAscii, 1, ""), ExifDefault(ExifTagArtist, ExifTypAscii, 1, "")};
    ExifTags1 = {ExifDefault(ExifTagExposureTime, ExifTypRational, 1, "0"),
                 ExifDefault(ExifTagExifVersion, ExifTypUndefined, 4, "0220"),
                 ExifDefault(ExifTagUserComment, ExifTypUndefined, 1, "0"),
                 ExifDefault(ExifTagPixelXDimension, ExifTypLong, 1, ""),
                 ExifDefault(ExifTagPixelYDimension, ExifTypLong, 1, "")};
    ifdp = 0;
    FSwap = false;
}

int32_t TExif::ExifIndexIfd0(int32_t Tag) const { return ExifIndexOf(ExifTags0, Tag); }
int32_t TExif::ExifIndexExif(int32_t Tag) const { return ExifIndexOf(ExifTags1, Tag); }

int32_t ExifTagId(int32_t Tag)
{
    // The reader drops tags for which this gives -1.
    for (size_t i = 0; i < std::size(g_ExifKnownTags); ++i)
        if (g_ExifKnownTags[i] == Tag)
            return int32_t(i);
    return -1;
}

bool ExifCanStore(const QString &FileName)
{
    const QString Name = QFileInfo(FileName).fileName();
    const qsizetype Dot = Name.lastIndexOf(QLatin1Char('.'));
    // The last dot counts, so "a.b.jpg" is judged by ".JPG". A name ending in its dot is refused
    // here, since a lone "." would be found in the list below.
    if (Dot < 0 || Dot == Name.size() - 1)
        return false;
    return QStringLiteral(".TIF.TIFF.JPG.JPEG.JFIF").contains(Name.mid(Dot).toUpper());
}

// ---------------------------------------------------------------------------
// Values

QByteArray ExifExposureText(int32_t Microseconds)
{
    // Zero and negative times are written as "0/1".
    if (Microseconds <= 0)
        return "0/1";
    if (Microseconds % 1000000 == 0)
        return QByteArray::number(Microseconds / 1000000) + "/1";
    // 4000 gives "40/10000", while 1250 is no multiple of 100 and gives "1250/1000000". Whole
    // seconds were dealt with above: 2000000 gives "2/1".
    if (Microseconds % 100 == 0)
        return QByteArray::number(Microseconds / 100) + "/10000";
    return QByteArray::number(Microseconds) + "/1000000";
}

// "1/250" is kept as 1 and 250, "0.004" becomes 40/10000 and "2" becomes 2/1. Text that cannot be
// read, negative numbers among it, leaves the 0/1 set at the start.
void ExifWriteRational(const QByteArray &Text, uint32_t &Numerator, uint32_t &Denominator)
{
    Numerator = 0;
    Denominator = 1;
    const QByteArray T = Text.trimmed();
    bool OkN = false, OkD = false;
    if (const qsizetype Slash = T.indexOf('/'); Slash >= 0) {
        const uint32_t N = T.left(Slash).toUInt(&OkN);
        const uint32_t D = T.mid(Slash + 1).toUInt(&OkD);
        if (OkN && OkD) {
            Numerator = N;
            Denominator = D;
        }
    } else if (T.contains('.') || T.contains(',')) {
        double X = 0;
        if (ExifNumber(T, X)) {
            const double N = std::nearbyint(X * 10000);
            // From 429496.7295 upwards the number times 10000 no longer fits 32 bits, and the
            // result stays 0/1.
            if (N >= 0 && N <= double(std::numeric_limits<uint32_t>::max())) {
                Numerator = uint32_t(N);
                Denominator = 10000;
            }
        }
    } else if (const uint32_t N = T.toUInt(&OkN); OkN) {
        Numerator = N;
    }
}

// A unit after a blank is ignored: "1/250 s" gives 4000 and "0,5 s" gives 500000. On failure
// Microseconds is left as it was, which ExifStoreIntoImage relies on.
bool ExifTextToMicroseconds(const QByteArray &Text, int32_t &Microseconds)
{
    const QByteArray T = Text.trimmed();
    double Num = 0, Den = 1;
    if (const qsizetype Slash = T.indexOf('/'); Slash >= 0) {
        QByteArray After = T.mid(Slash + 1);
        if (const qsizetype Blank = After.indexOf(' '); Blank >= 0)
            After.truncate(Blank);
        if (!ExifNumber(T.left(Slash), Num) || !ExifNumber(After, Den) || Den == 0)
            return false;
    } else {
        const qsizetype Blank = T.indexOf(' ');
        if (!ExifNumber(Blank >= 0 ? T.left(Blank) : T, Num))
            return false;
    }
    // Multiplied before the division, so that n/1000000 comes out exact.
    const double Us = std::nearbyint(Num * 1e6 / Den);
    // Tested before the conversion, because turning a double outside the range into an int32_t is
    // undefined.
    if (!std::isfinite(Us) || Us < std::numeric_limits<int32_t>::min() || Us > std::numeric_limits<int32_t>::max())
        return false;
    Microseconds = int32_t(Us);
    return true;
}

QByteArray ExifGetMake(const TExif &Exif) { return ExifTextOf(Exif.ExifTags0, ExifTagMake); }
QByteArray ExifGetModel(const TExif &Exif) { return ExifTextOf(Exif.ExifTags0, ExifTagModel); }
QByteArray ExifGetSoftware(const TExif &Exif) { return ExifTextOf(Exif.ExifTags0, ExifTagSoftware); }
QByteArray ExifGetArtist(const TExif &Exif) { return ExifTextOf(Exif.ExifTags0, ExifTagArtist); }
QByteArray ExifGetExposureTime(const TExif &Exif) { return ExifTextOf(Exif.ExifTags1, ExifTagExposureTime); }

QByteArray ExifGetUserComment(const TExif &Exif)
{
    const int32_t I = Exif.ExifIndexExif(ExifTagUserComment);
    if (I < 0)
        return {};
    const TExifTag &E = Exif.ExifTags1[size_t(I)];
    const QByteArray &T = E.stAsciiVal;
    if (T.contains("UNICODE") || T.contains("JIS")) {
        QByteArray R;
        // Skips the 8-byte code and takes the first byte of each pair, so "H", 0, "i", 0 reads as
        // "Hi". This matches the order in which ExifFillFromImage writes them; a lost last zero
        // does no harm.
        for (qsizetype P = 8; P < T.size(); P += 2)
            R += T[P];
        return R;
    }
    // The code fills 8 bytes, the name ASCII and three more, and they are removed together.
    if (const qsizetype A = T.indexOf("ASCII"); A >= 0)
        return QByteArray(T).remove(A, 8);
    // Without a code, text is accepted only from an ASCII entry. The default "0" is UNDEFINED and
    // so gives no comment.
    return E.Typ == ExifTypAscii ? T : QByteArray();
}

TDateTime ExifGetDateTime(const TExif &Exif, TDateTime Current)
{
    // Current goes in as the starting value and comes back when TiffDateTimeRead sets nothing.
    TDateTime Value = Current;
    TiffDateTimeRead(ExifTextOf(Exif.ExifTags0, ExifTagDateTime), Value);
    return Value;
}

// ---------------------------------------------------------------------------
// Writing

void ExifFillFromImage(TExif &Exif, PImgBuffer Buff, int32_t Index)
{
    const TDataHdrImg &D = ImgSlot(Buff, Index).DataHdrImg;
    ExifSetText(Exif.ExifTags0, ExifTagMake, PlatStringToAnsi(D.CameraMaker));
    ExifSetText(Exif.ExifTags0, ExifTagModel, D.CameraType);
    ExifSetText(Exif.ExifTags0, ExifTagSoftware, PlatStringToAnsi(QStringLiteral("Pictora Viewer ") + ProgVersionText));
    TDateTime When = ImgGetDateTime(Buff, Index);
    // An image without a time of its own is given the present one.
    if (When == 0)
        When = PlatNow();
    ExifSetText(Exif.ExifTags0, ExifTagDateTime, TiffDateTimeText(When));
    ExifSetText(Exif.ExifTags0, ExifTagArtist, D.AuthorCreator);

    const int32_t E = Exif.ExifIndexExif(ExifTagExposureTime);
    if (E >= 0) {
        TExifTag &T = Exif.ExifTags1[size_t(E)];
        T.stAsciiVal = ExifExposureText(ImgGetExposure(Buff, Index));
        // Set along with the text, because ExifRawOf goes by the type and would write the fraction
        // as plain characters under another one.
        T.Typ = ExifTypRational;
        T.nCount = 1;
    }
    // Other programs take the comment as UCS-2; ours reads every second byte.
    const QByteArray Comment = PlatStringToAnsi(ImgGetLongComment(Buff, Index));
    if (Comment.isEmpty()) {
        ExifSetText(Exif.ExifTags1, ExifTagUserComment, {});
    } else {
        // The length is given so that the zero closing the 8-byte code is kept. "Hi" makes 8 + 4
        // bytes, and ExifSetText counts 13 with the terminating zero.
        QByteArray T("UNICODE\0", 8);
        T.reserve(8 + 2 * Comment.size());
        for (const char C : Comment) {
            T += C;
            T += '\0';
        }
        ExifSetText(Exif.ExifTags1, ExifTagUserComment, T);
    }
    ExifSetLong(Exif.ExifTags1, ExifTagPixelXDimension, uint32_t(ImgUpdateWidth(Buff, Index)));
    ExifSetLong(Exif.ExifTags1, ExifTagPixelYDimension, uint32_t(ImgUpdateHeight(Buff, Index)));
}

bool ExifBuildBlock(const TExif &Exif, QByteArray &Block)
{
    const bool Swap = Exif.FSwap;
    // Large comments are refused before the block is built.
    int64_t Estimate = 0;
    // A rough sum that leaves out headers, padding and the 8 bytes of a rational; the exact length
    // is tested again further down. Block is assigned after both tests, so a refusal leaves it
    // untouched.
    for (const auto *Table : {&Exif.ExifTags0, &Exif.ExifTags1})
        for (const TExifTag &E : *Table)
            Estimate += 12 + int64_t(ExifWrittenCount(E));
    if (Estimate > ExifMaxSegmentLength)
        return false;

    QByteArray T = Swap ? QByteArray("MM") : QByteArray("II");
    // IFD0 starts at offset 8, directly behind this 8-byte header.
    T += ExifNum16(42, Swap) + ExifNum32(8, Swap);
    std::vector<TExifRawEntry> Ifd0 = ExifRawTable(Exif.ExifTags0, Swap);
    // The pointer goes in last and with 0, since where the EXIF directory will start is known only
    // once IFD0 and its values are written.
    Ifd0.push_back({{uint16_t(ExifTagExifIfd), ExifTypLong, 1, 0}, {}});
    const qsizetype Dir0 = ExifPutDirectory(T, Ifd0, Swap);
    // Fills in that pointer. It must run before the next directory is added, while T.size() is
    // still where that one begins. The place is past the count, the earlier entries and 8 bytes of
    // its own: with the 5 default tags 8 + 2 + 60 + 8 = 78.
    ExifPutAt(T, Dir0 + 2 + 12 * qsizetype(Ifd0.size() - 1) + 8, ExifNum32(uint32_t(T.size()), Swap));
    ExifPutDirectory(T, ExifRawTable(Exif.ExifTags1, Swap), Swap);
    // An interoperability directory, as cameras write it.
    ExifPutDirectory(T, {ExifRawBytes(1, ExifTypAscii, 4, QByteArray("R98\0", 4)), ExifRawBytes(2, ExifTypUndefined, 4, "0100")},
                     Swap);
    T.append(4, '\0');

    // Counts the length field, the code and the TIFF data, but not the two marker bytes.
    const int64_t Length = 2 + int64_t(sizeof g_ExifCode) + T.size();
    if (Length > ExifMaxSegmentLength)
        return false;
    Block = QByteArray("\xFF\xE1", 2);
    // High byte first whatever Swap says, as JPEG lengths are: 300 is written as 01 2C.
    Block += char(Length >> 8);
    Block += char(Length & 0xFF);
    Block += QByteArray(g_ExifCode, sizeof g_ExifCode);
    Block += T;
    return true;
}

bool ExifInsertBlock(const QByteArray &Old, TExif &Exif, QByteArray &New)
{
    New.clear();
    const auto *D = reinterpret_cast<const uint8_t *>(Old.constData());
    std::vector<TExifJpegSegment> Segs;
    if (!ExifJpegSegments(D, Old.size(), Segs))
        return false;
    // With nothing to replace, the block goes in right after SOI and no bytes are cut.
    int64_t P = 2, Cut = 0;
    bool Found = false;
    for (const TExifJpegSegment &S : Segs)
        if (ExifIsBlock(D, S)) {
            P = S.Pos;
            Cut = S.Size;
            bool Swap = false;
            // The new block keeps the byte order of the one it replaces; a header that cannot be
            // read gives low byte first. ExifIsBlock has made sure that the segment has at least
            // the 10 bytes skipped here.
            Exif.FSwap = ExifHeaderAt(D + P + ExifHeaderSkip, S.Size - ExifHeaderSkip, Swap) && Swap;
            Found = true;
            break;
        }
    if (!Found) {
        Exif.FSwap = false;
        // EXIF takes the place right after SOI that a JFIF APP0 claims too.
        if (!Segs.empty() && Segs[0].Pos == 2 && Segs[0].Marker == ExifMarkAPP0 &&
            ExifSegmentStarts(D, Segs[0], g_ExifJfifCode, sizeof g_ExifJfifCode))
            Cut = Segs[0].Size;
    }
    QByteArray Block;
    if (!ExifBuildBlock(Exif, Block))
        return false;
    // The old bytes up to P, the block, then the old bytes from P + Cut. For an 18-byte JFIF
    // segment at 2 the old file goes on at byte 20. New stays empty on every failure before this.
    New.reserve(Old.size() - Cut + Block.size());
    New.append(Old.constData(), P);
    New += Block;
    New.append(Old.constData() + P + Cut, Old.size() - P - Cut);
    return true;
}

bool ExifWriteToFile(PImgBuffer Buff, int32_t Index, const QString &FileName)
{
    QFile F(FileName);
    if (!F.open(QIODevice::ReadOnly))
        return false;
    const QByteArray Old = F.readAll();
    F.close();
    // Begins with the defaults and not with the file's own tags, so what the old block held beyond
    // the tags set here is not carried over. A file that does not start as a JPEG fails in
    // ExifInsertBlock and is not written.
    TExif Exif;
    ExifFillFromImage(Exif, Buff, Index);
    QByteArray New;
    return ExifInsertBlock(Old, Exif, New) && FileSaveAtomic(FileName, New);
}

// ---------------------------------------------------------------------------
// Reading

bool ExifReadFromBytes(const uint8_t *Data, int64_t Size, TExif &Exif)
{
    Exif.ExifInitTables();
    int64_t T = -1, Len = 0;
    bool Swap = false;
    if (Size >= 2 && Data[0] == 0xFF && Data[1] == ExifMarkSOI) {
        std::vector<TExifJpegSegment> Segs;
        ExifJpegSegments(Data, Size, Segs); // a damaged rest does not hide a block before it
        for (const TExifJpegSegment &S : Segs)
            if (ExifIsBlock(Data, S) &&
                ExifHeaderAt(Data + S.Pos + ExifHeaderSkip, S.Size - ExifHeaderSkip, Swap)) {
                // Offsets inside the block count from the TIFF header, so the view starts there: 2
                // bytes of marker, 2 of length and 6 of code. A block right after SOI, at 2, has
                // its header at 12.
                T = S.Pos + ExifHeaderSkip;
                Len = S.Size - ExifHeaderSkip;
                break;
            }
    } else if (ExifHeaderAt(Data, Size, Swap)) {
        // A TIFF file is its own block, and its offsets count from the first byte of the file.
        T = 0;
        Len = Size;
    }
    if (T < 0)
        return false;
    Exif.FSwap = Swap;
    const TExifView V(Data + T, Len, Swap);
    uint32_t Ifd0 = 0;
    if (!V.U32(4, Ifd0) || !ExifReadDirectory(V, Ifd0, true, Exif, Exif.ExifTags0))
        return false;
    // Without a pointer the second table keeps its defaults. A damaged EXIF directory does not
    // undo what IFD0 gave, so the result remains true.
    if (Exif.ifdp != 0)
        ExifReadDirectory(V, Exif.ifdp, false, Exif, Exif.ExifTags1);
    return true;
}

bool ExifReadFromBytes(const QByteArray &Data, TExif &Exif)
{
    return ExifReadFromBytes(reinterpret_cast<const uint8_t *>(Data.constData()), Data.size(), Exif);
}

void ExifStoreIntoImage(const TExif &Exif, PImgBuffer Buff, int32_t Index)
{
    // Empty texts are passed over, here and below, so the slot keeps what it had where the file
    // says nothing.
    if (const QByteArray C = ExifGetUserComment(Exif); !C.isEmpty())
        ImgSetLongComment(Buff, Index, PlatAnsiToString(C));
    TDataHdrImg &D = ImgSlot(Buff, Index).DataHdrImg;
    if (const QByteArray S = ExifGetMake(Exif); !S.isEmpty())
        D.CameraMaker = PlatAnsiToString(S);
    if (const QByteArray S = ExifGetModel(Exif); !S.isEmpty())
        D.CameraType = S;
    if (const QByteArray S = ExifGetSoftware(Exif); !S.isEmpty())
        D.SoftwareName = S;
    if (const QByteArray S = ExifGetArtist(Exif); !S.isEmpty())
        D.AuthorCreator = S;
    if (const QByteArray S = ExifGetExposureTime(Exif); !S.isEmpty())
        ExifTextToMicroseconds(S, D.DataExposure);
    D.DateTime = ExifGetDateTime(Exif, D.DateTime);
}

bool ExifReadFromFile(PImgBuffer Buff, int32_t Index, const QString &FileName)
{
    QFile F(FileName);
    if (!F.open(QIODevice::ReadOnly))
        return false;
    // A TIFF's directory may lie anywhere in a large file: map it rather than read it.
    int64_t Size = F.size();
    // The mapping lasts while F is open, which is to the end of this function. It is null for an
    // empty file or when the system cannot map it, and the bytes are then read instead.
    const uint8_t *Data = Size > 0 ? F.map(0, Size) : nullptr;
    QByteArray Copy;
    if (!Data) {
        Copy = F.readAll();
        Data = reinterpret_cast<const uint8_t *>(Copy.constData());
        Size = Copy.size();
    }
    TExif Exif;
    // The texts in Exif are copies made by TExifView::Bytes, so they do not depend on the mapping.
    const bool Found = ExifReadFromBytes(Data, Size, Exif);
    if (Found)
        ExifStoreIntoImage(Exif, Buff, Index);
    return Found;
}
