// Bitmaps and metafiles stored in files after a 4-byte prefix.
#include "core/File_L.h"

#include <QtCore/QIODevice>
#include <QtCore/QtEndian>
#include <QtGui/QImage>
#include <QtGui/QPicture>

namespace {

constexpr uint32_t EmfHeaderType = 1;
constexpr uint32_t EmfSignature = 0x464D4520; // " EMF"
constexpr uint32_t WmfPlaceableKey = 0x9AC6CDD7;
constexpr int64_t WmfPlaceableSize = 22;
// Stored thumbnails are small; a header that claims more is not one of ours.
constexpr int64_t MaxBitmapSide = 1 << 16;
constexpr int64_t MaxBitmapPixels = int64_t(1) << 26;

// Does no bounds check, so the size of B has to be tested before each read. Pos need not be
// aligned.
template <typename T> T At(const QByteArray &B, qsizetype Pos)
{
    return qFromLittleEndian<T>(B.constData() + Pos);
}

// The length is the offset of the pixels plus the size of the pixel data. The file size field of
// the header is not used.
int64_t BitmapLength(const QByteArray &H)
{
    // 26 bytes hold the 14-byte file header and the shortest info header, of 12 bytes.
    if (H.size() < 26 || H[0] != 'B' || H[1] != 'M')
        return -1;
    const int64_t OffBits = At<uint32_t>(H, 10);
    const int64_t InfoSize = At<uint32_t>(H, 14);
    int64_t W = 0, Ht = 0, Bits = 0, Compression = 0, SizeImage = 0;
    if (InfoSize == 12) {
        W = At<uint16_t>(H, 18);
        Ht = At<uint16_t>(H, 20);
        Bits = At<uint16_t>(H, 24);
    } else if (InfoSize >= 40 && H.size() >= 38) {
        W = At<int32_t>(H, 18);
        Ht = At<int32_t>(H, 22);
        Bits = At<uint16_t>(H, 28);
        Compression = At<uint32_t>(H, 30);
        SizeImage = At<uint32_t>(H, 34);
    } else {
        return -1;
    }
    // A negative height marks rows stored from the top down. The value was widened to 64 bits, so
    // negating the lowest 32-bit number does not overflow.
    Ht = Ht < 0 ? -Ht : Ht;
    if (W < 1 || Ht < 1 || W > MaxBitmapSide || Ht > MaxBitmapSide || W * Ht > MaxBitmapPixels ||
        OffBits < 14 + InfoSize)
        return -1;
    if (Bits != 1 && Bits != 4 && Bits != 8 && Bits != 16 && Bits != 24 && Bits != 32)
        return -1;
    int64_t Image = 0;
    switch (Compression) {
    case 0: // rows of pixels, each padded to 4 bytes
    case 3: // the same, with colour masks
        // For example, 10 x 5 pixels of 24 bits take (240 + 31) / 32 * 4 = 32 bytes a row and 160
        // in all; with OffBits 54 the length is 214.
        Image = (W * Bits + 31) / 32 * 4 * Ht;
        break;
    case 1: // run lengths: the header gives the size
    case 2:
        // The length of run-length data does not follow from the sides, so a header without a size
        // leaves the end unknown.
        if (SizeImage < 1)
            return -1;
        Image = SizeImage;
        break;
    default:
        return -1;
    }
    return OffBits + Image;
}

int64_t MetafileLength(const QByteArray &H)
{
    if (H.size() >= 52 && At<uint32_t>(H, 0) == EmfHeaderType && At<uint32_t>(H, 40) == EmfSignature) {
        const int64_t Bytes = At<uint32_t>(H, 48);
        const int64_t HeaderSize = At<uint32_t>(H, 4);
        return HeaderSize >= 80 && Bytes >= HeaderSize ? Bytes : -1;
    }
    if (H.size() >= WmfPlaceableSize + 10 && At<uint32_t>(H, 0) == WmfPlaceableKey &&
        At<uint16_t>(H, WmfPlaceableSize + 2) == 9) {
        // The metafile's size is counted in 16-bit words.
        const int64_t Words = At<uint32_t>(H, WmfPlaceableSize + 6);
        // Fewer than 9 words would not even cover the metafile's own header. A count of 100 words
        // gives 22 + 200 = 222 bytes.
        return Words >= 9 ? WmfPlaceableSize + 2 * Words : -1;
    }
    return -1;
}

// The stored bytes after the prefix. 0: an empty prefix (File after it);
// 1: the bytes (File after them); -1: nothing could be read (File where it
// was).
int ReadStored(QIODevice &File, bool Metafile, QByteArray &Bytes)
{
    // peek leaves the position alone, so a refused header needs no seek back. The length is held
    // against the bytes left before anything is read, so a false header cannot ask for more than
    // the file has.
    const int64_t Len = FileStoredPictureLength(File.peek(4 + FilePictureHeadSize), Metafile, File.size() - File.pos());
    if (Len < 0)
        return -1;
    const int64_t Start = File.pos();
    if (!File.seek(Start + 4))
        return -1;
    // 4 can only mean an empty prefix, as a picture adds its own header to it.
    if (Len == 4)
        return 0;
    Bytes = File.read(Len - 4);
    if (Bytes.size() != Len - 4) {
        File.seek(Start);
        return -1;
    }
    return 1;
}

} // namespace

int64_t FilePictureLength(const QByteArray &Head, bool Metafile)
{
    return Metafile ? MetafileLength(Head) : BitmapLength(Head);
}

int64_t FileStoredPictureLength(const QByteArray &Stored, bool Metafile, int64_t Left)
{
    if (Stored.size() < 4 || Left < 4)
        return -1;
    // One 0 is enough to make the prefix empty; the bytes after it then belong to whatever
    // follows.
    if (At<uint16_t>(Stored, 0) == 0 || At<uint16_t>(Stored, 2) == 0)
        return 4;
    const int64_t Len = FilePictureLength(Stored.mid(4, FilePictureHeadSize), Metafile);
    return Len < 0 || Len > Left - 4 ? -1 : 4 + Len;
}

bool FileReadBitmap(QImage &Bmp, QIODevice &File, bool *Passed)
{
    QByteArray Bytes;
    const int Got = ReadStored(File, false, Bytes);
    // Set before decoding: a bitmap whose pixels are bad gives false with Passed true, and the
    // caller can go on reading behind it.
    if (Passed)
        *Passed = Got >= 0;
    if (Got <= 0)
        return false;
    QImage Img;
    if (!Img.loadFromData(Bytes, "BMP") || Img.isNull())
        return false;
    // Bmp is assigned only here, so it keeps its old image on each failure.
    Bmp = std::move(Img);
    return true;
}

bool FileReadMetafile(QPicture &Mf, QIODevice &File, bool *Passed)
{
    QByteArray Bytes;
    const int Got = ReadStored(File, true, Bytes);
    if (Passed)
        *Passed = Got >= 0;
    if (Got < 0)
        return false;
    if (Got == 0)
        Mf = QPicture();
    else
        Mf.setData(Bytes.constData(), uint(Bytes.size()));
    return true;
}
