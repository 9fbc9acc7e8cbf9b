// RAWVO raw image files: the header, the completeness test, reading one
// image of a file and writing an image as a version-1 file.
#include "files/ImgFile_L.h"

#include "core/Array_L.h"
#include "core/ByteStream_L.h"
#include "core/File_L.h"
#include "core/Type_H.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/Img_L.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cstring>

namespace {

// The longest header, version 2: an 8-byte signature and four 32-bit fields, 8 + 4 * 4 = 24.
constexpr int32_t RawHeadMax = 24;

// A file shorter than the header gives a shorter array, so the parser has to check the length
// itself.
QByteArray ReadFirst(QFile &F)
{
    return F.read(RawHeadMax);
}

// Bytes of all Count images, or -1 when that does not fit 63 bits.
int64_t RawDataSize(const TImgRawHead &H)
{
    const int64_t Item = TypeGetSize(H.ItemType);
    const int64_t Pixels = int64_t(H.Width) * H.Height; // below 2^62
    // Dividing the limit tests the product before it is formed, since signed overflow would be
    // undefined.
    if (Item <= 0 || Pixels > INT64_MAX / Item)
        return -1;
    const int64_t Image = Pixels * Item;
    // The zero test guards the division; a count of 0 then gives a size of 0, not an error.
    if (H.Count != 0 && Image > INT64_MAX / H.Count)
        return -1;
    return Image * H.Count;
}

} // namespace

void ImgFileInitSaveInfo(tSaveImgInfo &Info)
{
    Info.FileNameImg.clear();
    Info.iFilter = -1;
    Info.Quality = 100;
    Info.LastVantrelTiff = 2;
    Info.bBurnTools = false;
    Info.bCanRename = true;
    Info.bIsExport = false;
    Info.IsPaintScale = false;
    Info.IsPaintMicroscopeInfo = false;
}

bool ImgFileIsImageType(int32_t T)
{
    return T == itByte || T == itWord || T == itFloat32 || T == itFloat64 || T == itRGB24 || T == itRGB48 ||
           T == itRGBF32;
}

// Parses the header in B and resets H first, so a failed call can leave H partly filled. Without a
// signature the fields start at byte 0 and Version keeps its default. HeaderTest chooses how a
// signature is recognised; once one is assumed, anything but the two known versions is refused.
bool ImgRawReadHead(const QByteArray &B, bool HeaderTest, TImgRawHead &H)
{
    H = TImgRawHead();
    if (B.size() < 8)
        return false;
    bool Signed = false;
    if (HeaderTest) {
        // strchr also finds the terminating zero, so a zero first byte must be ruled out
        // separately.
        Signed = B[0] != 0 && std::strchr("RAWVO", B[0]) != nullptr;
    } else {
        // The text ends at the first zero byte or after 8 bytes, because B need not hold a
        // terminator there.
        const QByteArray Text(B.constData(), qsizetype(strnlen(B.constData(), 8)));
        Signed = Text.contains("RAWVO");
    }
    int64_t Pos = 0;
    if (Signed) {
        const QByteArray Sig = B.left(8).toUpper();
        if (Sig == "RAWVO001")
            H.Version = 1;
        else if (Sig == "RAWVO002")
            H.Version = 2;
        else
            return false;
        Pos = 8;
    }
    TByteReader R(B);
    R.Seek(Pos);
    R.ReadI32(H.Width);
    R.ReadI32(H.Height);
    R.ReadI32(H.ItemType);
    // Only version 2 stores a count; the other layouts hold exactly one image.
    H.Count = 1;
    if (H.Version == 2)
        R.ReadI32(H.Count);
    if (R.Failed() || H.Width < 1 || H.Height < 1 || H.Count < 0 || !ImgFileIsImageType(H.ItemType))
        return false;
    // Pixels follow the last field read: offset 12 without a signature, 20 for version 1, 24 for
    // version 2.
    H.DataOffset = R.Pos();
    return true;
}

bool ImgFileReadRawHeader(const QString &FileName, TFileHdrImg &FileHdr, TDataHdrImg &DataHdr)
{
    QFile F(FileName);
    if (!F.open(QIODevice::ReadOnly))
        return false;
    TImgRawHead H;
    if (!ImgRawReadHead(ReadFirst(F), true, H))
        return false;
    DataHdr.Xsize = H.Width;
    DataHdr.Ysize = H.Height;
    FileHdr.LenSeries = H.Version == 0 ? 0 : H.Count;
    DataHdr.nDataType = H.ItemType;
    const int32_t Flag = ImgPixelFormatFlag(H.ItemType);
    if (H.ItemType == itByte || H.ItemType == itWord || H.ItemType == itFloat32 || H.ItemType == itFloat64)
        FileHdr.Flags = Flag;
    // Colour as the reader leaves it: its channels' flag and the colour mode.
    if (ImgItemTypeIsRGB(H.ItemType) && Flag != 0) {
        FileHdr.Flags = Flag;
        DataHdr.IndexPalette = ImgPaletteRGB;
    }
    // The raw header has no date field, so the file's modification time stands in for it.
    const QDateTime T = QFileInfo(F).lastModified();
    if (!T.isValid())
        return false;
    DataHdr.DateTime = PlatDateTimeFromQt(T.toLocalTime());
    return true;
}

bool ImgFileRawIsComplete(const QString &FileName)
{
    QFile F(FileName);
    if (!F.open(QIODevice::ReadOnly))
        return false;
    TImgRawHead H;
    if (!ImgRawReadHead(ReadFirst(F), false, H))
        return false;
    const int64_t Need = RawDataSize(H);
    // A negative Need means the size overflowed. Bytes beyond the pixels are accepted, which
    // matters because ImgFileWriteRaw appends information after them.
    return Need >= 0 && F.size() - H.DataOffset >= Need;
}

bool ImgFileReadRaw(PImgBuffer Buff, int32_t Index, const QString &FileName, int32_t ImageNo)
{
    // Tested before ImgSetSize, so a truncated file is refused while the slot still has its old
    // image.
    if (!ImgFileRawIsComplete(FileName))
        return false;
    QFile F(FileName);
    if (!F.open(QIODevice::ReadOnly))
        return false;
    TImgRawHead H;
    if (!ImgRawReadHead(ReadFirst(F), false, H) || ImageNo < 0 || ImageNo >= H.Count)
        return false;
    if (!ImgSetSize(Buff, Index, H.Width, H.Height, H.ItemType))
        return false;
    const int32_t h = Buff->ImgArr[size_t(Index)].hImgZ;
    const int64_t D = ArrGetDataSize(h);
    ArrSetSwapType(h, 2);
    // Images lie back to back, each D bytes long. With D = 10000 in a version 2 file, image 2
    // starts at 24 + 2 * 10000 = 20024.
    bool Ok = F.seek(H.DataOffset + int64_t(ImageNo) * D);
    {
        TArrSession S(h, ArrSessionWrite);
        Ok = Ok && S.Opened();
        const int64_t Row = D / H.Height;
        for (int32_t y = 0; Ok && y < H.Height; ++y) {
            auto *L = static_cast<char *>(ArrGetLine(h, y));
            Ok = L && F.read(L, Row) == Row;
        }
        // Close stands first so that it runs after a failed read too, and its own failure also
        // fails the load.
        Ok = S.Close() && Ok;
    }
    if (!Ok)
        return false;
    ImgDataHdrRenew(Buff, Index);
    ImgSetName(Buff, Index, FileName);
    ImgSetNumBits(Buff, Index, H.ItemType == itByte || H.ItemType == itRGB24 ? 8 : 16);
    return true;
}

bool ImgFileWriteRaw(PImgBuffer Buff, int32_t Index, tSaveImgInfo &Info)
{
    const int32_t h = Buff->ImgArr[size_t(Index)].hImgZ;
    int32_t W = 0, Hgt = 0;
    ImgGetSize(Buff, Index, W, Hgt);
    if (!ImgFileIsImageType(ArrGetItemType(h)) || W < 1 || Hgt < 1)
        return false;
    TFileReplace Out(Info.FileNameImg);
    QFile F;
    // 20 is the version 1 header: 8 signature bytes and three 32-bit fields.
    if (!Out.Reserve(20 + ArrGetDataSize(h)) || !Out.Open(F))
        return false;
    bool Ok = true;
    {
        TArrSession S(h, ArrSessionRead);
        QByteArray Head;
        TByteWriter Wr(Head);
        Wr.WriteBytes("RAWVO001", 8);
        Wr.WriteI32(W);
        Wr.WriteI32(Hgt);
        Wr.WriteI32(ArrGetItemType(h));
        Ok = S.Opened() && F.write(Head) == Head.size();
        const int64_t Row = ArrGetDataSize(h) / Hgt;
        for (int32_t y = 0; Ok && y < Hgt; ++y) {
            const auto *L = static_cast<const char *>(ArrGetLine(h, y));
            Ok = L && F.write(L, Row) == Row;
        }
    }
    // Flushing comes first in the expression so that it is attempted after a failed write as well;
    // a late write error is caught here.
    Ok = F.flush() && Ok;
    F.close();
    // The order matters: information is added to the closed work file by name, and Commit is
    // reached only when every earlier step succeeded.
    return Ok && ImgFileAppendInfo(Out.WorkName(), Buff, Index, QStringLiteral("RAWVO")) && Out.Commit();
}
