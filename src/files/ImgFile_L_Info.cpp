// The info block that lets a JPEG, BMP, GIF or raw file carry the image's
// headers and tools after its own data.
#include "files/ImgFile_L.h"

#include "core/Array_L.h"
#include "core/ByteStream_L.h"
#include "core/Type_H.h"
#include "files/ImgExif_L.h"
#include "files/Tiff_L.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QtEndian>

#include <array>

namespace {

// Offsets inside the container are 32-bit.
constexpr int64_t InfoMaxStart = int64_t(1) << 31;

// A short read counts as a failure, so callers never look at a partly filled buffer.
bool ReadAt(QIODevice &F, int64_t Pos, char *Dst, int64_t N)
{
    return F.seek(Pos) && F.read(Dst, N) == N;
}

} // namespace

// Finds the block from the end of the file: a tail holds the signature and a 64-bit length, and
// that length reaches from the start of the TIFF container to the end of the file. With 10000
// bytes and a length of 3000 the container starts at 7000. Returns -1 if there is no valid block.
int64_t ImgInfoBlockStart(QIODevice &F)
{
    const int64_t Size = F.size();
    char Tail[ImgInfoTailSize];
    if (Size < ImgInfoTailSize || !ReadAt(F, Size - ImgInfoTailSize, Tail, ImgInfoTailSize))
        return -1;
    if (QByteArray(Tail, 8).toUpper() != QByteArray(ImgInfoSignature).toUpper())
        return -1;
    const int64_t L = qFromLittleEndian<qint64>(Tail + 8);
    // Keeps the start computed below within the file; negative lengths are refused here too.
    if (L < ImgInfoTailSize || L > Size)
        return -1;
    char Head[4];
    // The container must begin like a little-endian TIFF, "II" and 42, so a matching tail alone is
    // not enough.
    if (!ReadAt(F, Size - L, Head, 4) || Head[0] != 'I' || Head[1] != 'I' || qFromLittleEndian<quint16>(Head + 2) != 42)
        return -1;
    return Size - L;
}

// Replaces the file's info block: cuts off an old one, puts in EXIF data where the format takes
// it, then appends a TIFF container and the tail. Format, if given, overrides the suffix and is
// expected without a dot. True is also returned when the page type is skipped and the file stays
// as it was.
bool ImgFileAppendInfo(const QString &FileName, PImgBuffer Buff, int32_t Index, const QString &Format)
{
    try {
        if (!QFileInfo(FileName).isFile() || !Buff || Index < 0 || Index >= int32_t(Buff->ImgArr.size()))
            return false;
        const QString Ext = (Format.isEmpty() ? QFileInfo(FileName).suffix() : Format).toUpper();
        const int32_t Type = (Ext == QLatin1String("JPG") || Ext == QLatin1String("BMP") || Ext == QLatin1String("GIF"))
                                 ? itRGB24
                                 : ArrGetItemType(Buff->ImgArr[size_t(Index)].hImgZ);
        // Checked before the file changes: such a page is refused by the writer.
        if (Type == itRGBF32)
            return true;
        QFile F(FileName);
        if (!F.open(QIODevice::ReadWrite))
            return false;
        // Without this cut, each further save would leave the former block buried in the file.
        const int64_t Old = ImgInfoBlockStart(F);
        if (Old >= 0 && !F.resize(Old))
            return false;
        // Done before S is taken, because the EXIF block changes the length of the image data. The
        // resize after writing removes leftover bytes when the new content is shorter.
        if (ExifCanStore(QLatin1Char('.') + Ext)) {
            if (!F.seek(0))
                return false;
            const QByteArray Bytes = F.readAll();
            TExif Exif;
            ExifFillFromImage(Exif, Buff, Index);
            QByteArray New;
            // A file whose layout takes no EXIF block goes on without one.
            if (ExifInsertBlock(Bytes, Exif, New) &&
                !(F.seek(0) && F.write(New) == New.size() && F.flush() && F.resize(New.size())))
                return false;
        }
        const int64_t S = F.size();
        if (S >= InfoMaxStart || !F.seek(S))
            return false;
        bool Ok = false;
        {
            tTiffFile Tiff;
            if (TiffCreate(FileName, TiffBaseWritten, Tiff, &F)) {
                // Exceptions are caught here rather than by the outer handler, so that the
                // container is closed and the file cut back to S.
                try {
                    Ok = ImgFileWriteTiff(Buff, Index, ImgTiffFlagsInfo, Type, Tiff, 0);
                } catch (...) {
                    Ok = false;
                }
                TiffClose(Tiff, Ok);
            }
        }
        if (Ok) {
            QByteArray Tail(ImgInfoSignature);
            TByteWriter W(Tail);
            // The length covers the container, F.size() - S, plus the tail about to be written,
            // which is what ImgInfoBlockStart subtracts from the file size.
            W.WriteI64(F.size() + ImgInfoTailSize - S);
            Ok = F.seek(F.size()) && F.write(Tail) == Tail.size();
        }
        // A buffered write that failed shows only here.
        Ok = Ok && F.flush() && F.error() == QFileDevice::NoError;
        // Removes a partly written block. The image data stays, with any new EXIF data, but an old
        // block is not brought back.
        if (!Ok)
            F.resize(S);
        return Ok;
    } catch (...) {
        return false;
    }
}

// Reads the headers of the block's first page, and its tools if Opr is not null. False if the file
// has no block or it cannot be read.
bool ImgFileReadInfoBlock(const QString &FileName, TFileHdrImg &FileHdr, TDataHdrImg &DataHdr, tOprHdrImg *Opr)
{
    QFile F(FileName);
    if (!F.open(QIODevice::ReadOnly))
        return false;
    const int64_t Start = ImgInfoBlockStart(F);
    if (Start < 0 || !F.seek(Start))
        return false;
    tTiffFile Tiff;
    int32_t Pages = 0;
    // ImgFileAppendInfo writes with TiffBaseWritten; blocks with the other offset base are
    // accepted as well.
    static constexpr std::array<int32_t, 2> Bases = {TiffBaseOlder, TiffBaseWritten};
    if (!TiffOpen(FileName, Tiff, TiffKindImages, Bases, Pages, &F) || Pages < 1)
        return false;
    const bool Ok = ImgFileReadTiffHeader(FileHdr, DataHdr, nullptr, Tiff, 0);
    // The series length is taken from the pages found, replacing the value read from the header.
    FileHdr.LenSeries = Pages;
    if (Ok && Opr)
        ImgFileReadTiffTools(*Opr, Tiff, 0);
    TiffClose(Tiff, true);
    return Ok;
}
