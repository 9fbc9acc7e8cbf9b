// The row of RAWVO files.
#include "files/FileFormat_L.h"

#include "core/Type_H.h"
#include "files/ImgFile_L.h"
#include "imagewindow/ImgWnd_U.h"

#include <QtCore/QFile>

#include <algorithm>
#include <cstdint>

namespace {

// The images the file's data can hold at the size its header gives.
int32_t RawHoldCount(const QString &FileName, int32_t Count, int64_t Size)
{
    QFile F(FileName);
    TImgRawHead H;
    // An unopenable file or a rejected header counts as one image, whatever Count says.
    if (!F.open(QIODevice::ReadOnly) || !ImgRawReadHead(F.read(24), true, H))
        return 1;
    // At least 1, so the division below cannot be by zero.
    const int64_t Item = std::max<int64_t>(TypeRegistry[size_t(H.ItemType)].TypeSize, 1);
    const int64_t Pixels = int64_t(H.Width) * H.Height; // below 2^62
    // Dividing the limit tests for overflow before Pixels * Item is computed.
    if (Pixels > INT64_MAX / Item)
        return 1; // one such image could not fit any file
    const int64_t Least = std::max<int64_t>(1, Pixels * Item);
    // Only whole images count, and the result stays within 1 to Count: 100 x 100 items of 2 bytes
    // need 20000, so 50000 data bytes hold 2, and 5000 still give 1.
    return int32_t(std::clamp<int64_t>((Size - H.DataOffset) / Least, 1, Count));
}

} // namespace

TFileFormat FileFormatRaw()
{
    TFileFormat F;
    F.Name = QStringLiteral("RAWVO");
    F.Extensions = {QStringLiteral("RAWVO")};
    F.OpenFilter = FileFormatEntry("<$Raw Image format$>  (*.rawvo)|*.RAWVO;|");
    F.Flags = ffOwnHeader;
    F.Read = [](const TFileFormatReadArgs &A) {
        if (!ImgFileReadRaw(A.Buffer, A.Index, A.FileName, 0))
            return frFailed;
        // Reached only after a successful read.
        ImgWndPostRepaint(A.Buffer, A.Index);
        return frRead;
    };
    F.SeriesExtensions = F.Extensions;
    F.Series = fsRaw;
    F.HoldCount = RawHoldCount;
    // Bitmap and index are ignored: every index gets the same header, and the bitmap is left
    // untouched.
    F.ReadHeader = [](TFileHdrImg &FileHdr, TDataHdrImg &DataHdr, TBitmap *&, const QString &FileName, int32_t) {
        return ImgFileReadRawHeader(FileName, FileHdr, DataHdr);
    };
    F.SaveEntries = {{5, "<$Raw Image format$>       (*.rawvo)|*.RAWVO;|", -1, seNotEnciphered | seFixedCode}};
    F.Save = [](PImgBuffer B, int32_t Index, tSaveImgInfo &Info, int32_t) { return ImgFileWriteRaw(B, Index, Info); };
    return F;
}
