/*
 * Reads a TIFF page of 16-bit samples into the one shared image TiffImage16, writes that image
 * back as a single-strip TIFF, and turns it into an 8-bit grey preview. ReadImageProperties
 * follows the directory chain to a page and fills the properties through the tag readers, which
 * look entries up in the sorted FIFD. LoadFromStream needs those properties first, then leaves
 * decoding the samples to libtiff through TTiffForeign. Damaged structure is raised as an
 * exception, while the probes and FillImageProperties turn exceptions into a false result.
 */
#include "files/ImgTiff_L.h"

#include "core/ByteStream_L.h"
#include "core/Memory_L.h"
#include "core/Type_H.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/PalBitmap_L.h"
#include "platform/CodePage.h"
#include "platform/FormatSettings.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QIODevice>

#include <algorithm>
#include <cmath>
#include <cstring>

// Shared by every TTIFFGraphic: a load through one object replaces what another one loaded, and
// SaveToStream writes whatever is here. Data comes from MemNew and must be released with MemFree;
// it counts as an image only while Valid is set.
TTiffImage16 TiffImage16;

namespace {

constexpr uint64_t TiffMaxPixels = 1024000000;
const char *const TiffFormatName = "TIF/TIFF";

[[noreturn]] void TiffRaiseError(const QString &Msg) { throw ETiffGraphicError(Msg.toStdString()); }

[[noreturn]] void TiffRaiseInvalid()
{
    TiffRaiseError(QStringLiteral("Cannot load image. Invalid or unexpected %1 image format.")
                       .arg(QLatin1String(TiffFormatName)));
}

// Exactly N bytes at absolute position P, or false (nothing beyond the stream).
bool ReadAt(QIODevice &S, int64_t P, int64_t N, QByteArray &Out)
{
    Out.clear();
    const int64_t Size = S.size();
    // Comparing N with Size - P instead of adding P and N keeps a huge length taken from a file
    // from overflowing the sum.
    if (P < 0 || N < 0 || P > Size || N > Size - P || !S.seek(P))
        return false;
    Out = S.read(N);
    return Out.size() == N;
}


// Two codes, 8 and 32946, share ctLZ77. The caller passes 0 when the tag is absent, which ends as
// ctUnknown. The result only describes the file; decoding does not depend on it.
TCompressionType CompressionOf(uint32_t V)
{
    switch (V) {
    case 1: return ctNone;
    case 2: return ctFaxRLE;
    case 3: return ctFax3;
    case 4: return ctFax4;
    case 5: return ctLZW;
    case 6: return ctOJPEG;
    case 7: return ctJPEG;
    case 8: return ctLZ77;
    case 32766: return ctNext;
    case 32771: return ctFaxRLEW;
    case 32773: return ctPackedBits;
    case 32809: return ctThunderscan;
    case 32895: return ctIT8CTPAD;
    case 32896: return ctIT8LW;
    case 32897: return ctIT8MP;
    case 32898: return ctIT8BL;
    case 32908: return ctPixarFilm;
    case 32909: return ctPixarLog;
    case 32946: return ctLZ77;
    case 32947: return ctDCS;
    case 34661: return ctJBIG;
    default: return ctUnknown;
    }
}

// Reads the 8-byte header at P: byte order, version and first-directory offset.
bool ReadHeader(QIODevice &S, int64_t P, bool &BigEndian, uint32_t &Version, uint32_t &FirstIFD)
{
    QByteArray H;
    if (!ReadAt(S, P, 8, H))
        return false;
    // Anything other than "MM" is read as little-endian. Neither the order mark nor the version is
    // judged here, so callers have to compare Version with 42 themselves.
    BigEndian = H.startsWith("MM");
    TByteReader R(H);
    R.SetBigEndian(BigEndian);
    uint16_t Order = 0, Ver = 0;
    R.ReadU16(Order);
    R.ReadU16(Ver);
    R.ReadU32(FirstIFD);
    Version = Ver;
    return R.Ok();
}

} // namespace

// Throws ERangeError for a type number outside the table. Some callers drop the result and call it
// for this check alone.
int32_t TiffTypeSize(uint16_t DataType)
{
    // The extended type of the own container is no type of theirs.
    if (DataType >= ttExtended)
        throw ERangeError();
    return int32_t(TiffTypeSizes[DataType]);
}

// ---- TGraphicExGraphic -----------------------------------------------------------

const TGraphicClassInfo TGraphicExGraphic::ClassInfo = {"TGraphicExGraphic", true, &TGraphicExGraphic::CanLoad};
// CanLoad is static and so cannot be overridden; CanLoadFile reaches the right one through the
// pointer in this table.
const TGraphicClassInfo TTIFFGraphic::ClassInfo = {"TTIFFGraphic", true, &TTIFFGraphic::CanLoad};

bool TGraphicExGraphic::CanLoad(QIODevice &) { return false; }

bool TGraphicExGraphic::CanLoadFile(const QString &FileName, TGraphicExGraphicClass Class)
{
    QFile F(FileName);
    if (!Class || !Class->CanLoad || !F.open(QIODevice::ReadOnly))
        return false;
    return Class->CanLoad(F);
}

// Derived readers call this to wipe the properties of the previous file before filling in their
// own; the false result matters only for a class that adds no reader.
bool TGraphicExGraphic::ReadImageProperties(QIODevice &, uint32_t)
{
    FImageProperties = TImageProperties();
    FImageProperties.FileGamma = 1.0f;
    return false;
}

// ---- TTIFFGraphic: directory and values ------------------------------------------

bool TTIFFGraphic::CanLoad(QIODevice &Stream)
{
    const int64_t P = Stream.pos();
    // Nine bytes are the eight of the header and at least one more for the directory offset to
    // point at.
    if (Stream.size() - P < 9)
        return false;
    QByteArray H;
    bool Result = false;
    if (ReadAt(Stream, P, 8, H) && (H.startsWith("II") || H.startsWith("MM"))) {
        TByteReader R(H);
        R.SetBigEndian(H.startsWith("MM"));
        uint16_t Order = 0, Ver = 0;
        int32_t First = 0;
        R.ReadU16(Order);
        R.ReadU16(Ver);
        R.ReadI32(First);
        Result = Ver == 42 && int64_t(First) < Stream.size() - P;
    }
    // The probe gives the position back, because LoadFromStream takes the current position as the
    // start of the TIFF.
    Stream.seek(P);
    return Result;
}

// Offset is absolute in the stream, so callers add FBasePosition to offsets found in the file. The
// old entries go first, which means a failed read never leaves the directory of another page
// behind.
bool TTIFFGraphic::ReadDirectory(QIODevice &Stream, int64_t Offset, bool BigEndian)
{
    FIFD.clear();
    QByteArray B;
    if (!ReadAt(Stream, Offset, 2, B))
        return false;
    TByteReader C(B);
    C.SetBigEndian(BigEndian);
    uint16_t Count = 0;
    C.ReadU16(Count);
    if (!ReadAt(Stream, Offset + 2, int64_t(Count) * 12, B))
        return false;
    FIFD.resize(Count);
    const auto *P = reinterpret_cast<const uint8_t *>(B.constData());
    for (size_t i = 0; i < FIFD.size(); ++i)
        TiffFieldDecode(P + TiffEntrySize * i, BigEndian, FIFD[i]);
    // Locate searches by halving and needs ascending tags, which a file may not deliver. The
    // stable sort keeps entries with the same tag in file order, so the first of them is the one
    // found.
    std::stable_sort(FIFD.begin(), FIFD.end(), [](const TIFDEntry &A, const TIFDEntry &B) { return A.Tag < B.Tag; });
    return true;
}

// The pointer leads into FIFD and is void once ReadDirectory runs again. Null means that the page
// lacks the tag.
const TIFDEntry *TTIFFGraphic::Locate(uint16_t Tag) const
{
    auto It = std::lower_bound(FIFD.begin(), FIFD.end(), Tag,
                               [](const TIFDEntry &E, uint16_t T) { return E.Tag < T; });
    return It != FIFD.end() && It->Tag == Tag ? &*It : nullptr;
}

// A value of up to four bytes sits in the entry's own offset field, a longer one at that offset
// from the start of the TIFF. Two SHORTs make 4 bytes and are taken in line; the three of an RGB
// bit depth make 6 and are read from the stream. A value reaching past the end raises an
// exception.
QByteArray TTIFFGraphic::ValueBytes(QIODevice &Stream, const TIFDEntry &E) const
{
    const int64_t Total = int64_t(E.DataLength) * TiffTypeSize(E.DataType);
    if (Total <= 4)
        return QByteArray(reinterpret_cast<const char *>(&E.Offset), qsizetype(Total));
    QByteArray B;
    if (!ReadAt(Stream, FBasePosition + E.Offset, Total, B))
        TiffRaiseInvalid();
    return B;
}

namespace {
// Element I of a value as an unsigned number of its own size (0 for types
// without an integer reading).
uint32_t ElementCardinal(const QByteArray &V, uint16_t Type, uint32_t I, bool Big)
{
    TByteReader R(V);
    R.SetBigEndian(Big);
    switch (Type) {
    case 1: case 2: case 6: case 7: {
        uint8_t B = 0;
        R.Seek(I);
        R.ReadU8(B);
        return B;
    }
    case 3: case 8: {
        uint16_t W = 0;
        R.Seek(int64_t(I) * 2);
        R.ReadU16(W);
        return W;
    }
    case 4: case 9: {
        uint32_t L = 0;
        R.Seek(int64_t(I) * 4);
        R.ReadU32(L);
        return L;
    }
    default: return 0;
    }
}

// Rationals are two 32-bit numbers, eight bytes per element, so element 1 starts at byte 8; 300/1
// gives 300. Types without a reading of their own here fall through to the whole-number reading.
float ElementFloat(const QByteArray &V, uint16_t Type, uint32_t I, bool Big)
{
    TByteReader R(V);
    R.SetBigEndian(Big);
    switch (Type) {
    case 5: case 10: {
        uint32_t N = 0, D = 0;
        R.Seek(int64_t(I) * 8);
        R.ReadU32(N);
        R.ReadU32(D);
        // A zero denominator gives no resolution rather than a failed read.
        return D == 0 ? 0.0f : float(double(N) / double(D));
    }
    case 11: {
        float F = 0;
        R.Seek(int64_t(I) * 4);
        R.ReadF32(F);
        return F;
    }
    default: return float(ElementCardinal(V, Type, I, Big));
    }
}
} // namespace

// Meant for tags with a single value. For any other count the raw offset field comes back, so tags
// that may hold several values, such as 258 or 278, are read with TagCardinals.
uint32_t TTIFFGraphic::TagCardinal(QIODevice &Stream, uint16_t Tag, uint32_t Default) const
{
    const TIFDEntry *E = Locate(Tag);
    if (!E)
        return Default;
    // Called only for its exception on an unknown type; the size itself is not needed.
    TiffTypeSize(E->DataType);
    if (E->DataLength != 1)
        return E->Offset;
    switch (E->DataType) {
    // One element of these types fits the offset field, which was already turned to the machine's
    // order with the directory; hence no big-endian reading here.
    case 1: case 3: case 4: case 8: case 9: return ElementCardinal(ValueBytes(Stream, *E), E->DataType, 0, false);
    default: return Default;
    }
}

// Unlike TagCardinal, a count other than one gives the default and not the offset field.
float TTIFFGraphic::TagFloat(QIODevice &Stream, uint16_t Tag, float Default) const
{
    const TIFDEntry *E = Locate(Tag);
    if (!E || E->DataLength != 1)
        return Default;
    switch (E->DataType) {
    case 1: case 3: case 4: case 8: case 9:
        return float(ElementCardinal(ValueBytes(Stream, *E), E->DataType, 0, false));
    case 5: case 10: case 11: {
        const QByteArray V = ValueBytes(Stream, *E);
        // A rational is 8 bytes and still in the file's order, while a 4-byte float came in line
        // and is already turned. The size of the value tells the two apart.
        return ElementFloat(V, E->DataType, 0, V.size() > 4 && Big());
    }
    default: TiffTypeSize(E->DataType); return Default;
    }
}

namespace {
// Every element of an entry's value read by Element (in-line values were
// turned when the directory was read; longer ones are in the file's order).
template <class T, class TElement>
std::vector<T> EntryValues(const QByteArray &V, const TIFDEntry &E, bool FileBig, TElement Element)
{
    // A type of no size holds no elements, however many the entry counts.
    if (TiffTypeSize(E.DataType) == 0)
        return {};
    const bool Big = V.size() > 4 && FileBig;
    // The count is bounded by now: ValueBytes has read that many elements from the stream or
    // failed, and types of size zero, which would pass it with any count, were turned away above.
    std::vector<T> Out(E.DataLength);
    for (uint32_t I = 0; I < E.DataLength; ++I)
        Out[I] = Element(V, E.DataType, I, Big);
    return Out;
}
} // namespace

// An empty list stands for a missing tag as well as for one that counts no elements; callers put
// their defaults in its place.
std::vector<uint32_t> TTIFFGraphic::TagCardinals(QIODevice &Stream, uint16_t Tag) const
{
    const TIFDEntry *E = Locate(Tag);
    if (!E || E->DataLength == 0)
        return {};
    return EntryValues<uint32_t>(ValueBytes(Stream, *E), *E, Big(), ElementCardinal);
}

std::vector<float> TTIFFGraphic::TagFloats(QIODevice &Stream, uint16_t Tag) const
{
    const TIFDEntry *E = Locate(Tag);
    if (!E || E->DataLength == 0)
        return {};
    return EntryValues<float>(ValueBytes(Stream, *E), *E, Big(), ElementFloat);
}

// More lenient than ValueBytes with byte types: a text cut off by the end of the file is still
// returned at its full length.
QByteArray TTIFFGraphic::TagBytes(QIODevice &Stream, uint16_t Tag) const
{
    const TIFDEntry *E = Locate(Tag);
    if (!E || E->DataLength == 0)
        return {};
    switch (E->DataType) {
    case 1: case 2: case 6: case 7: {
        if (E->DataLength <= 4)
            return QByteArray(reinterpret_cast<const char *>(&E->Offset), qsizetype(E->DataLength));
        // Bytes missing at the file's end read as zero; the count is held to
        // the file's size before anything is allocated.
        const int64_t Size = Stream.size();
        const int64_t P = FBasePosition + E->Offset;
        if (int64_t(E->DataLength) > Size)
            TiffRaiseInvalid();
        QByteArray Out(qsizetype(E->DataLength), '\0');
        if (P < Size && Stream.seek(P)) {
            const QByteArray Got = Stream.read(std::min<int64_t>(E->DataLength, Size - P));
            std::memcpy(Out.data(), Got.constData(), size_t(Got.size()));
        }
        return Out;
    }
    default: {
        // Wider types are narrowed element by element: a subsampling stored as the SHORTs 2 and 1
        // becomes the bytes 2 and 1. A value above 255 throws instead of being cut.
        const std::vector<uint32_t> V = TagCardinals(Stream, Tag);
        QByteArray Out(qsizetype(V.size()), '\0');
        for (size_t I = 0; I < V.size(); ++I) {
            if (V[I] > 255)
                throw ERangeError();
            Out[qsizetype(I)] = char(V[I]);
        }
        return Out;
    }
    }
}

// ---- TTIFFGraphic: properties ----------------------------------------------------

bool TTIFFGraphic::ReadImageProperties(QIODevice &Stream, uint32_t ImageIndex)
{
    TGraphicExGraphic::ReadImageProperties(Stream, ImageIndex);
    TImageProperties &P = FImageProperties;
    bool BigEndian = false;
    uint32_t Version = 0, First = 0;
    if (!ReadHeader(Stream, FBasePosition, BigEndian, Version, First))
        TiffRaiseInvalid();
    // Has to be on record before the first tag is read, since values outside the entries are
    // decoded in the file's order.
    if (BigEndian)
        P.Options |= ioBigEndian;
    P.Version = Version;
    P.FirstIFD = First;
    if (Version != 42)
        return false;

    int64_t Offset = First;
    // Each directory is a 2-byte count, 12 bytes per entry and a 4-byte link to the next. With 9
    // entries at offset 8 the link is at 8 + 2 + 108 = 118. A zero link means the page does not
    // exist. Every step uses up one of ImageIndex, so a chain that loops back still ends.
    while (ImageIndex != 0) {
        QByteArray B;
        if (!ReadAt(Stream, FBasePosition + Offset, 2, B))
            TiffRaiseInvalid();
        TByteReader C(B);
        C.SetBigEndian(BigEndian);
        uint16_t Count = 0;
        C.ReadU16(Count);
        if (!ReadAt(Stream, FBasePosition + Offset + 2 + int64_t(Count) * 12, 4, B))
            TiffRaiseInvalid();
        TByteReader N(B);
        N.SetBigEndian(BigEndian);
        uint32_t Next = 0;
        N.ReadU32(Next);
        if (Next == 0)
            return false;
        Offset = Next;
        --ImageIndex;
    }
    if (!ReadDirectory(Stream, FBasePosition + Offset, BigEndian))
        TiffRaiseInvalid();

    P.Width = TagCardinal(Stream, 256, 0);
    P.Height = TagCardinal(Stream, 257, 0);
    if (P.Width == 0 || P.Height == 0)
        return false;
    P.RowsPerStrip = TagCardinals(Stream, 278);
    // The largest 32-bit value means that the picture is not divided, the same as a missing tag;
    // both become one strip of the full height.
    if (P.RowsPerStrip.empty() || P.RowsPerStrip[0] == 4294967295u)
        P.RowsPerStrip.assign(1, P.Height);
    const uint32_t Samples = TagCardinal(Stream, 277, 1);
    const std::vector<uint32_t> Bits = TagCardinals(Stream, 258);
    const uint32_t BitsPerSample = Bits.empty() ? 1 : Bits[0];
    // These counts go into single bytes, so larger ones must be stopped before the casts. The
    // product is tested again below: 4 samples of 64 bits pass here but make 256 bits per pixel
    // and throw there.
    if (Samples > 255 || BitsPerSample > 255)
        throw ERangeError();
    P.SamplesPerPixel = uint8_t(Samples);
    P.BitsPerSample = uint8_t(BitsPerSample);
    P.TileWidth = TagCardinal(Stream, 322, 0);
    P.TileLength = TagCardinal(Stream, 323, 0);
    if (P.TileWidth != 0 && P.TileLength != 0)
        P.Options |= ioTiled;
    const uint32_t Photometric = TagCardinal(Stream, 262, 0);
    const std::vector<uint32_t> Extra = TagCardinals(Stream, 338);
    // The test for an empty list is needed because all_of is true for no elements, which would
    // report alpha in files without extra samples.
    P.HasAlpha = !Extra.empty() && std::all_of(Extra.begin(), Extra.end(), [](uint32_t V) { return V <= 2; });
    const uint32_t BitsPerPixel = uint32_t(P.BitsPerSample) * P.SamplesPerPixel;
    if (BitsPerPixel > 255)
        throw ERangeError();
    P.BitsPerPixel = uint8_t(BitsPerPixel);
    P.Compression = CompressionOf(TagCardinal(Stream, 259, 0));
    switch (Photometric) {
    case 0: P.ColorScheme = csG; P.Options |= ioMinIsWhite; break;
    case 1: P.ColorScheme = csG; break;
    case 2: P.ColorScheme = P.SamplesPerPixel < 4 ? csRGB : csRGBA; break;
    case 3: P.ColorScheme = csIndexed; break;
    case 5: P.ColorScheme = csCMYK; break;
    case 6: P.ColorScheme = csYCbCr; break;
    case 8: P.ColorScheme = csCIELab; break;
    default: P.ColorScheme = csUnknown; break;
    }
    // Missing tags get the TIFF defaults. For other photometrics the positioning and coefficient
    // fields keep what an earlier read left in them.
    if (Photometric == 6) {
        const QByteArray Sub = TagBytes(Stream, 530);
        P.YCbCrSubSampling = Sub.isEmpty() ? std::vector<uint8_t>{2, 2}
                                           : std::vector<uint8_t>(Sub.begin(), Sub.end());
        FYCbCrPositioning = TagCardinal(Stream, 531, 1);
        FYCbCrCoefficients = TagFloats(Stream, 529);
        if (FYCbCrCoefficients.empty())
            FYCbCrCoefficients = {0.299f, 0.587f, 0.114f};
    }
    P.JPEGColorMode = 0;
    P.JPEGTablesMode = 3;
    P.PlanarConfig = TagCardinal(Stream, 284, 0);
    P.XResolution = TagFloat(Stream, 282, 0);
    P.YResolution = TagFloat(Stream, 283, 0);
    // Unit 3 is the centimetre; the resolution is always kept per inch, so 118.11 per centimetre
    // becomes about 300. A missing unit counts as 2, the inch.
    if (TagCardinal(Stream, 296, 2) == 3) {
        P.XResolution *= 2.54f;
        P.YResolution *= 2.54f;
    }
    P.Predictor = int32_t(TagCardinal(Stream, 317, 0));
    if (TagCardinal(Stream, 266, 1) == 2)
        P.Options |= ioReversed;
    return true;
}

// Looks at the first page of a TIFF that starts at position 0, and wants one sample per pixel with
// a single bit depth of 16. A missing bit depth gives an empty list and so false. Damaged files
// answer false instead of throwing.
bool TTIFFGraphic::Is16bitImage(QIODevice &Stream)
{
    try {
        TTIFFGraphic G;
        bool BigEndian = false;
        uint32_t Version = 0, First = 0;
        if (!ReadHeader(Stream, 0, BigEndian, Version, First) || Version != 42)
            return false;
        if (BigEndian)
            G.FImageProperties.Options |= ioBigEndian;
        if (!G.ReadDirectory(Stream, First, BigEndian) || G.FIFD.empty())
            return false;
        const std::vector<uint32_t> Bits = G.TagCardinals(Stream, 258);
        return G.TagCardinal(Stream, 277, 1) == 1 && Bits.size() == 1 && Bits[0] == 16;
    } catch (const std::exception &) {
        return false;
    }
}

bool TTIFFGraphic::Is16bitImage(const QString &FileName)
{
    QFile F(FileName);
    return F.open(QIODevice::ReadOnly) && Is16bitImage(F);
}

// ---- TTIFFGraphic: load and save -----------------------------------------------

namespace {
// Width and Height stay as they were, so readers must go by Valid and Data.
void FreeImage16()
{
    if (TiffImage16.Data)
        MemFree(TiffImage16.Data);
    TiffImage16.Data = nullptr;
    TiffImage16.Valid = false;
}
} // namespace

// Loads page FPage and throws on any failure. The order matters: properties and size limit are
// checked before the decoder is opened, and the old block is touched only once the decoder has
// accepted the file.
void TTIFFGraphic::LoadFromStream(QIODevice &Stream)
{
    // Until this load succeeds no image is loaded; the block stays for reuse.
    TiffImage16.Valid = false;
    FBasePosition = Stream.pos();
    if (FPage < 0 || !ReadImageProperties(Stream, uint32_t(FPage)))
        TiffRaiseInvalid();
    TImageProperties &P = FImageProperties;
    // The product is formed in 64 bits, as two 32-bit sides can overflow 32.
    if (uint64_t(P.Width) * P.Height > TiffMaxPixels)
        TiffRaiseError(QStringLiteral("Cannot load image. Bitmap size too big."));
    // Rounded up to whole bytes: 10 pixels of 1 bit give (10 + 7) / 8 = 2.
    P.BytesPerLine = uint32_t((uint64_t(P.BitsPerPixel) * P.Width + 7) / 8);

    // libtiff decodes the samples, whatever their coding, tiles or planes.
    // It reads from the start of what it is given: a TIFF inside a larger
    // stream is handed over as its own bytes.
    QBuffer Inner;
    QIODevice *Src = &Stream;
    if (FBasePosition != 0) {
        Stream.seek(FBasePosition);
        Inner.setData(Stream.readAll());
        Inner.open(QIODevice::ReadOnly);
        Src = &Inner;
    }
    auto *File = qobject_cast<QFile *>(&Stream);
    TTiffForeign Foreign;
    const TTiffForeign::TOpenResult Opened =
        Foreign.Open(*Src, File ? File->fileName() : QStringLiteral("TIFF"), FPage);
    if (Opened == TTiffForeign::orRefused)
        TiffRaiseError(Foreign.Reason());
    // Only 16-bit samples are accepted, because TiffImage16 has no field for another sample type
    // and its users read Data as 16-bit values.
    if (Opened != TTiffForeign::orRead || Foreign.ItemType() != itWord)
        TiffRaiseInvalid();

    P.CurrentRow = 0;
    P.CurrentStrip = 0;
    P.StripCount = int32_t(TagCardinals(Stream, P.Options & ioTiled ? 324 : 273).size());

    // A block of the same size is used again (a fresh one costs a page fault
    // per page).
    const uint64_t Total = Foreign.DataSize();
    uint64_t Held = 0;
    void *Block = nullptr;
    // Taking the pointer out of TiffImage16 is what saves the block from FreeImage16 below. A
    // block of another size is freed there before the new one is requested, so the two are not
    // held at once.
    if (TiffImage16.Data && MemGetBlockSize(TiffImage16.Data, Held) && Held == Total) {
        Block = TiffImage16.Data;
        TiffImage16.Data = nullptr;
    }
    FreeImage16();
    TiffImage16.Width = Foreign.Width();
    TiffImage16.Height = Foreign.Height();
    if (!Block && (!MemNew(Block, Total) || !Block))
        TiffRaiseError(QStringLiteral("Cannot load image. Not enough memory."));
    // Block belongs to this function until the samples are complete; after a failure it is freed
    // here and TiffImage16 stays empty.
    if (!Foreign.ReadInto(Block)) {
        MemFree(Block);
        TiffRaiseError(Foreign.Reason());
    }
    P.CurrentStrip = P.StripCount;
    TiffImage16.Data = Block;
    TiffImage16.Valid = true;
}

void TTIFFGraphic::LoadFromFile(const QString &FileName)
{
    QFile F(FileName);
    if (!F.open(QIODevice::ReadOnly))
        TiffRaiseError(QStringLiteral("Cannot open file \"%1\".").arg(FileName));
    LoadFromStream(F);
}

// Writes TiffImage16, not anything held by the object, as one uncompressed little-endian grey
// strip from position 0. False when there is no valid image, it is too large or the stream takes
// less than all of it.
bool TTIFFGraphic::SaveToStream(QIODevice &Stream)
{
    if (!TiffImage16.Valid || !TiffImage16.Data || TiffImage16.Width <= 0 || TiffImage16.Height <= 0)
        return false;
    const uint32_t W = uint32_t(TiffImage16.Width), H = uint32_t(TiffImage16.Height);
    const uint64_t DataSize = uint64_t(W) * H * 2;
    // TIFF offsets and byte counts have 32 bits, so the 122 bytes ahead of the samples and the
    // samples together must stay within that range.
    if (DataSize > 0xFFFFFFFFull - 122)
        return false;
    FBasePosition = 0;
    QByteArray Head;
    TByteWriter Wr(Head);
    Wr.WriteBytes("II", 2);
    Wr.WriteU16(42);
    Wr.WriteU32(8);
    Wr.WriteU16(9);
    // Every entry has a count of one. A SHORT fills the first two bytes of the value field and is
    // padded to four, which keeps entries at 12 bytes.
    auto Entry = [&](uint16_t Tag, uint16_t Type, uint32_t Value) {
        Wr.WriteU16(Tag);
        Wr.WriteU16(Type);
        Wr.WriteU32(1);
        if (Type == 3) {
            Wr.WriteU16(uint16_t(Value));
            Wr.WriteU16(0);
        } else {
            Wr.WriteU32(Value);
        }
    };
    // Sizes beyond 65535 do not fit a SHORT; they go as LONG.
    const uint16_t SizeType = W > 65535 || H > 65535 ? 4 : 3;
    // Entries must follow in ascending tag order, and their number must match the 9 written above.
    Entry(254, 4, 0);
    Entry(256, SizeType, W);
    Entry(257, SizeType, H);
    Entry(258, 3, 16);
    Entry(259, 3, 1);
    Entry(262, 3, 1);
    // The samples start right after the directory: 8 header bytes + 2 for the count + 9 x 12 for
    // the entries + 4 for the link = 122. Another entry would move this to 134, and the size limit
    // above with it.
    Entry(273, 4, 122);
    Entry(277, 3, 1);
    Entry(279, 4, uint32_t(DataSize));
    // A zero link ends the chain: the file has one page.
    Wr.WriteU32(0);
    TImageProperties &P = FImageProperties;
    P.Width = W;
    P.Height = H;
    P.BitsPerPixel = 16;
    P.BytesPerLine = 2 * W;
    P.CurrentRow = 0;
    if (!Stream.seek(0) || Stream.write(Head) != Head.size())
        return false;
    return Stream.write(static_cast<const char *>(TiffImage16.Data), int64_t(DataSize)) == int64_t(DataSize);
}

// Describes the first page whatever index is passed. ImageType and the date are set even when the
// file cannot be opened, and a damaged text tag returns false with the sizes already filled in, so
// ImpInfo counts only after true.
bool TTIFFGraphic::FillImageProperties(const QString &FileName, int32_t, TImpImgInfo &ImpInfo)
{
    ImpInfo.ImageType = 3;
    ImpInfo.CreationDT = PlatNow();
    QFile F(FileName);
    if (!F.open(QIODevice::ReadOnly))
        return false;
    FBasePosition = 0;
    try {
        if (!ReadImageProperties(F, 0))
            return false;
        const TImageProperties &P = FImageProperties;
        ImpInfo.Lx = P.Width;
        ImpInfo.Ly = P.Height;
        ImpInfo.BitsPerSample = P.BitsPerSample;
        ImpInfo.SamplesPerPixel = P.SamplesPerPixel;
        ImpInfo.BitsPerPixel = P.BitsPerPixel;
        ImpInfo.Compression = P.Compression;
        ImpInfo.ColorScheme = P.ColorScheme;
        ImpInfo.XResolution = P.XResolution;
        ImpInfo.YResolution = P.YResolution;
        // The terminating zero of an ASCII value is not part of the text: an
        // OME-XML description with it would not parse.
        auto Text = [&](uint16_t Tag) {
            QByteArray B = TagBytes(F, Tag);
            while (!B.isEmpty() && B.back() == '\0')
                B.chop(1);
            return B;
        };
        ImpInfo.Hardware = Text(271);
        ImpInfo.Software = Text(305);
        ImpInfo.Artist = Text(315);
        ImpInfo.Info = PlatAnsiToString(Text(270));
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// ---- preview -------------------------------------------------------------------------

void Tiff16ToBitmap(const TTiffImage16 &Image, TBitmap *Bitmap, float &Min, float &Max)
{
    Min = 0;
    Max = 0;
    if (!Bitmap)
        return;
    if (!Image.Valid || !Image.Data || Image.Width <= 0 || Image.Height <= 0) {
        Bitmap->Assign(nullptr);
        return;
    }
    BmpSetPaletteScheme(Bitmap, schGrey);
    Bitmap->SetSize(Image.Width, Image.Height);
    const uint16_t *S = static_cast<const uint16_t *>(Image.Data);
    const size_t W = size_t(Image.Width);
    const size_t N = W * size_t(Image.Height);
    uint16_t Top = 0;
    for (size_t K = 0; K < N; ++K)
        Top = std::max(Top, S[K]);
    Max = Top;
    // One table lookup per sample: the scaled level of every possible value.
    std::vector<uint8_t> Lut(size_t(Top) + 1, 0);
    // An all-black image keeps the single zero entry of the table, which also avoids dividing by
    // zero.
    if (Top > 0) {
        // V is wider than a sample because a 16-bit counter could never pass a Top of 65535 and
        // the loop would not end.
        for (uint32_t V = 0; V <= Top; ++V) {
            // With a Top of 4095 the sample 2048 gives 127.53, cut to level 127, and 4095 gives
            // 255.
            const float L = float(double(V - Min) * 255.0 / double(Max - Min));
            Lut[V] = uint8_t(std::clamp(L, 0.0f, 255.0f));
        }
    }
    for (int32_t Y = 0; Y < Image.Height; ++Y) {
        uint8_t *D = Bitmap->ScanLine(Y);
        const uint16_t *Row = S + size_t(Y) * W;
        for (size_t X = 0; X < W; ++X)
            D[X] = Lut[Row[X]];
    }
}
