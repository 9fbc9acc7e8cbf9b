// Previews, image counts and headers of any image file the program reads,
// without opening it into an image buffer: the own formats first, then the
// foreign routes.
#include "files/ImgFile_L.h"

#include "core/ByteStream_L.h"
#include "core/File_L.h"
#include "core/Type_H.h"
#include "files/FileFormat_L.h"
#include "files/ImgCnvr_L.h"
#include "files/ImgImport_L.h"
#include "files/ImgLibGfl_L.h"
#include "files/ImgTiff_L.h"
#include "files/Tiff_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/Img_L.h"
#include "imagebuffer/PalBitmap_L.h"
#include "platform/CodePage.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <memory>

QString ImgFileUpperExt(const QString &FileName)
{
    const QString S = QFileInfo(FileName).suffix();
    return S.isEmpty() ? QString() : QStringLiteral(".") + S.toUpper();
}

namespace {

bool ExtRowFlagged(const QString &UpperExt, uint32_t Flag)
{
    const TFileFormat *Row = FileFormats().FormatOfExtension(UpperExt);
    return Row && (Row->Flags & Flag);
}

} // namespace

bool ImgFileIsTiffExt(const QString &UpperExt) { return ExtRowFlagged(UpperExt, ffTiff); }

bool ImgFileIsLegacyExt(const QString &UpperExt) { return ExtRowFlagged(UpperExt, ffLegacy); }

namespace {

const int32_t PreviewTiffBases[] = {TiffBaseOlder, TiffBaseWritten};

// Page Page's headers and, with a bitmap, its thumbnail stretched over it.
bool ReadTiffPage(tTiffFile &Tiff, int32_t Page, TFileHdrImg &FileHdr, TDataHdrImg &DataHdr, TBitmap *Bitmap)
{
    if (!Bitmap || Bitmap->Empty())
        return ImgFileReadTiffHeader(FileHdr, DataHdr, nullptr, Tiff, Page);
    QImage Img(Bitmap->Width(), Bitmap->Height(), QImage::Format_RGB32);
    Img.fill(Qt::black);
    const bool Ok = ImgFileReadTiffHeader(FileHdr, DataHdr, &Img, Tiff, Page);
    if (Ok)
        Bitmap->SetImage(Img);
    return Ok;
}

} // namespace

int32_t ImgFileReadOwnTiffPage(const QString &FileName, int32_t Index, TFileHdrImg &FileHdr, TDataHdrImg &DataHdr,
                               TBitmap *Bitmap, tOprHdrImg *Opr, bool &Read)
{
    Read = false;
    tTiffFile Tiff;
    int32_t Pages = 0;
    if (!TiffOpen(FileName, Tiff, TiffKindImages, PreviewTiffBases, Pages))
        return -1;
    try {
        if (Index >= 0 && Index < Pages) {
            Read = ReadTiffPage(Tiff, Index, FileHdr, DataHdr, Bitmap);
            if (Read && Opr)
                ImgFileReadTiffTools(*Opr, Tiff, Index);
        }
    } catch (const std::exception &) {
        Read = false;
    }
    TiffClose(Tiff, true);
    return Pages;
}

namespace {

void PrepareLegacyHeader(TDataHdrImg &H)
{
    H.LongComment.clear();
    H.AuthorCreator.clear();
    H.MagnName.clear();
    H.CamLenName.clear();
    H.DataInfo.fill(0);
    H.DataInfoW.fill(0);
    H.HorzGrpImg = 1;
    H.VertGrpImg = 1;
}

// Moves R past a picture stored after its 4-byte prefix (nothing follows an
// empty prefix); a bitmap goes into Thumb when given. False when its end is
// unknown.
bool SkipPicture(TByteReader &R, bool Metafile, QImage *Thumb)
{
    const int64_t At = R.Pos();
    QByteArray Head;
    R.ReadBlock(Head, std::min(R.Left(), 4 + FilePictureHeadSize));
    R.Seek(At);
    const int64_t Len = FileStoredPictureLength(Head, Metafile, R.Left());
    if (Len < 0)
        return false;
    if (!Thumb || Len == 4)
        return R.Skip(Len);
    QByteArray Bytes;
    R.Skip(4);
    R.ReadBlock(Bytes, Len - 4);
    Thumb->loadFromData(Bytes, "BMP");
    return true;
}

// Moves R past what follows a legacy record's two headers, in the order the
// record reader takes it: pixels, old-style thumbnail (into Thumb when given),
// axis values, then with Through the newer thumbnail (into Thumb) and the
// overlay.
bool LegacySkip(TByteReader &R, const TFileHdrImg &FH, const TDataHdrImg &DH, bool Through, QImage *Thumb)
{
    const TImgLegacyLayout L = ImgFileLegacyLayout(FH, DH);
    if (L.Pixels < 0 || L.Pixels > R.Left() || !R.Skip(L.Pixels))
        return false;
    if (L.OldThumb) {
        int32_t TW = 0, TH = 0;
        if (!R.ReadI32(TW) || !R.ReadI32(TH) || TW <= 0 || TH <= 0 || int64_t(TW) * TH > R.Left())
            return false;
        if (Thumb) {
            *Thumb = QImage(TW, TH, QImage::Format_Grayscale8);
            for (int32_t Y = 0; Y < TH; ++Y)
                R.ReadBytes(Thumb->scanLine(Y), TW);
        } else if (!R.Skip(int64_t(TW) * TH)) {
            return false;
        }
    }
    const int64_t Axes = L.AxisX + L.AxisXPad + L.AxisY;
    if (Axes > R.Left() || !R.Skip(Axes))
        return false;
    if (!Through)
        return true;
    if (L.NewThumb && !SkipPicture(R, false, Thumb))
        return false;
    return !L.Overlay || SkipPicture(R, true, nullptr);
}

} // namespace

bool ImgFileReadLegacyHeader(const QString &FileName, int32_t Index, TFileHdrImg &FileHdr, TDataHdrImg &DataHdr,
                             TBitmap *&Bitmap)
{
    QFile F(FileName);
    if (!F.open(QIODevice::ReadOnly))
        return false;
    // Legacy files are small series: read whole, every size held to what is left.
    const QByteArray Bytes = F.readAll();
    TByteReader R(Bytes);
    PrepareLegacyHeader(DataHdr);
    for (int32_t I = 0; I < Index; ++I) {
        TFileHdrImg FH;
        TDataHdrImg DH;
        if (!ImgLegacyHeaderRead(R, FH, DH) || !LegacySkip(R, FH, DH, true, nullptr))
            return false;
    }
    if (!ImgLegacyHeaderRead(R, FileHdr, DataHdr) || (FileHdr.Flags & fhiDataBits) == 0)
        return false;
    // The pixels as the record reader makes them: one grey item each, also
    // in colour mode.
    const int32_t Type = ImgFileLegacyItemType(FileHdr.Flags);
    FileHdr.Flags = (FileHdr.Flags & ~(fhiData8 | fhiFloat32 | fhiFloat64 | fhiData16)) | ImgPixelFormatFlag(Type);
    if (DataHdr.IndexPalette == ImgPaletteRGB)
        DataHdr.IndexPalette = 0;
    if (!Bitmap)
        BmpCreate32(Bitmap, 128, 128);
    BmpFill(Bitmap, clBlack);
    if (!(FileHdr.Flags & fhiPreviewBmp))
        return true;
    QImage Thumb;
    // The thumbnail counts even when an overlay after it is broken.
    LegacySkip(R, FileHdr, DataHdr, true, &Thumb);
    if (!Thumb.isNull())
        Bitmap->Canvas().StretchDrawImage(TRect{0, 0, Bitmap->Width(), Bitmap->Height()}, Thumb);
    DataHdr.LongComment = DataHdrImgGetDataInfo(DataHdr);
    return true;
}

bool ImgFileReadOther(TFileHdrImg &FileHdr, TDataHdrImg &DataHdr, TBitmap *&Bitmap, const QString &FileName,
                      int32_t Index)
{
    const TFileFormat *Row = FileFormats().FormatOfName(FileName);
    return Row && Row->ReadHeader && Row->ReadHeader(FileHdr, DataHdr, Bitmap, FileName, Index);
}

namespace {

// What the foreign routes count in a file.
int32_t ForeignImageCount(const QString &FileName)
{
    const TFileFormat *F = FileFormats().FallbackFormat();
    return F && F->ImageCount ? F->ImageCount(FileName) : 1;
}

void FillInfoFromHeader(TImageFileInfo &Info, const TDataHdrImg &H, const QByteArray &FormatName)
{
    Info.iWidth = H.Xsize;
    Info.iHeight = H.Ysize;
    ImgInfoSetText(Info.pFormatName, FormatName);
    ImgInfoSetText(Info.pDescription, QByteArray());
    Info.iBitsPerPixel = uint32_t(std::max(0, H.NumBits));
    Info.iXdpi = Info.iYdpi = 100;
    Info.FileComment = H.LongComment.isEmpty() ? DataHdrImgGetDataInfo(H) : H.LongComment;
}

} // namespace

int32_t ImgFileGetImageCount(const QString &FileName)
{
    if (FileSizeOfName(FileName) <= 0)
        return 0;
    TFileHdrImg FileHdr;
    TDataHdrImg DataHdr;
    ImgDataHdrInit(DataHdr);
    ImgFileHdrInit(FileHdr);
    const TFileFormat *Row = FileFormats().FormatOfName(FileName);
    if (Row && Row->ImageCount) {
        const int32_t Count = Row->ImageCount(FileName);
        return Count >= 0 ? Count : ForeignImageCount(FileName);
    }
    TBitmap *Scratch = nullptr;
    const bool Other = ImgFileReadOther(FileHdr, DataHdr, Scratch, FileName, 0);
    delete Scratch;
    if (Other)
        return FileHdr.LenSeries;
    return ForeignImageCount(FileName);
}

bool ImgFileLoadPreview(const QString &FileName, TBitmap *&Bitmap, TImageFileInfo &Info, int32_t &ImageCount,
                        int32_t Width, int32_t Height, int32_t PageIndex)
{
    ImageCount = 0;
    if (FileSizeOfName(FileName) <= 0)
        return false;
    TFileHdrImg FileHdr;
    TDataHdrImg DataHdr;
    ImgDataHdrInit(DataHdr);
    ImgFileHdrInit(FileHdr);
    const TFileFormat *Row = FileFormats().FormatOfName(FileName);
    if (Row && Row->ReadContainer) {
        // The caller's bitmap, or one made at Width x Height when the file is
        // an own container.
        std::unique_ptr<TBitmap> Made;
        TBitmap *Target = Bitmap;
        if (!Target) {
            Made = std::make_unique<TBitmap>();
            Made->SetSize(Width, Height);
            Target = Made.get();
        }
        bool Read = false;
        const int32_t Pages = Row->ReadContainer(FileName, PageIndex, FileHdr, DataHdr, Target, nullptr, Read);
        if (Pages >= 0 && Read) {
            ImageCount = Pages;
            if (Made)
                Bitmap = Made.release();
            FillInfoFromHeader(Info, DataHdr, Row->PreviewName);
            return true;
        }
        // A page the container holds but cannot read (another program's
        // pixels) is shown by the foreign readers.
        ImageCount = Pages;
    } else if (ImgFileReadOther(FileHdr, DataHdr, Bitmap, FileName, 0)) {
        ImageCount = FileHdr.LenSeries;
        FillInfoFromHeader(Info, DataHdr, QByteArray());
        return true;
    }
    if (ImageCount <= 0)
        ImageCount = ForeignImageCount(FileName);
    TBitmap Scratch;
    if (!ImgImportLoadPreview(FileName, &Scratch, Info, PageIndex, Width, Height))
        return false;
    if (!Bitmap)
        BmpCreate32(Bitmap, Width, Height);
    Bitmap->Canvas().StretchDraw(TRect{0, 0, Bitmap->Width(), Bitmap->Height()}, Scratch);
    return true;
}

namespace {

// Why a file the library could not describe is no image: libtiff's own word
// on a TIFF page, else the general one.
QString NoPictureReason(const QString &FileName, int32_t Index)
{
    if (ImgFileIsTiffExt(ImgFileUpperExt(FileName))) {
        QFile F(FileName);
        TTiffForeign Tiff;
        if (F.open(QIODevice::ReadOnly) && Tiff.Open(F, FileName, std::max(Index, 0)) == TTiffForeign::orRefused &&
            !Tiff.Reason().isEmpty())
            return Tiff.Reason();
    }
    return QStringLiteral("the file holds no picture that can be read");
}

// The headers made from the library's description of image 0.
// The description of the reader that opens the file: libtiff's for TIFF
// pages, whose floats the general readers would describe as 8-bit pictures.
bool HeaderFromLibrary(const QString &FileName, int32_t ImageCount, TFileHdrImg &FileHdr, TDataHdrImg &DataHdr)
{
    TImageFileInfo Info;
    if (!ImgImportLoadPreview(FileName, nullptr, Info, 0, 32, 32))
        return false;
    FileHdr.LenSeries = ImageCount;
    DataHdr.DateTime = FileDateTimeOfName(FileName);
    DataHdr.Xsize = Info.iWidth;
    DataHdr.Ysize = Info.iHeight;
    DataHdr.NumBits = int32_t(Info.iBitsPerPixel);
    static const struct {
        uint32_t Bits;
        int32_t IndexPalette, Flags;
    } Kinds[] = {{8, 0, fhiData8},    {16, 0, fhiData16}, {24, ImgPaletteRGB, fhiData8},
                 {32, 0, fhiFloat32}, {48, ImgPaletteRGB, fhiData16},
                 {64, 0, fhiFloat64}};
    // An alpha channel holds no data: RGBA is colour of its channels'
    // depth, grey with alpha is grey.
    const uint32_t Comps = Info.iComponentsPerPixel;
    const uint32_t Channels = Comps >= 3 ? 3 : std::min(Comps, 1u);
    // The pixels the picture opens into: bilevel pictures and palettes of
    // fewer bits as whole bytes, 16-bit colour with 8 bits a channel but
    // where libtiff reads it.
    uint32_t Depth = std::max(Info.iBitsPerPixel, 8u);
    if (Channels == 3 && Depth == 16 && !ImgFileIsTiffExt(ImgFileUpperExt(FileName)))
        Depth = 8;
    const uint32_t Bits = Depth * Channels;
    for (const auto &K : Kinds)
        if (K.Bits == Bits) {
            DataHdr.IndexPalette = K.IndexPalette;
            FileHdr.Flags = K.Flags;
        }
    DataHdr.HorzGrpImg = 1;
    DataHdr.VertGrpImg = 1;
    return true;
}

} // namespace

bool ImgFileReadHeader(const QString &FileName, int32_t &ImageCount, TFileHdrImg &FileHdr, TDataHdrImg &DataHdr,
                       tOprHdrImg *Opr, int32_t Index, QString *Reason)
{
    DataHdr.Extension.reset();
    ImgDataHdrInit(DataHdr);
    ImgFileHdrInit(FileHdr);
    ImageCount = 0;
    // No image: the headers go back to their initial values, and the caller
    // learns why when it asks.
    const auto Fail = [&](const QString &Why) {
        ImgDataHdrInit(DataHdr);
        ImgFileHdrInit(FileHdr);
        ImageCount = 0;
        if (Reason)
            *Reason = Why;
        return false;
    };
    if (Reason)
        Reason->clear();
    if (FileSizeOfName(FileName) <= 0)
        return Fail(QStringLiteral("the file is empty or missing"));
    const TFileFormat *Row = FileFormats().FormatOfName(FileName);
    TBitmap Scratch;
    Scratch.SetSize(32, 32);
    bool Done = false;
    if (Row && Row->ReadContainer) {
        bool Read = false;
        const int32_t Pages = Row->ReadContainer(FileName, Index, FileHdr, DataHdr, &Scratch, Opr, Read);
        if (Pages >= 0 && (Index < 0 || Index >= Pages))
            return Fail(QStringLiteral("the file has no image %1").arg(Index + 1));
        // A page the container holds but cannot read (another program's
        // pixels) is described by the library below.
        if (Read) {
            ImageCount = Pages;
            Done = true;
        }
    }
    if (!Done) {
        // A container that is no own one has been tried as such already.
        TBitmap *Preview = &Scratch;
        if ((!(Row && Row->ReadContainer) && ImgFileReadOther(FileHdr, DataHdr, Preview, FileName, Index)) ||
            ImgFileReadInfoBlock(FileName, FileHdr, DataHdr, Opr)) {
            ImageCount = FileHdr.LenSeries;
            Done = true;
        }
    }
    if (!Done) {
        // Any other picture: the headers made from the library's description.
        // The program's scratch buffer is left alone. Without the library
        // only the count is known.
        ImageCount = ForeignImageCount(FileName);
        if (ImageCount <= 0)
            return Fail(NoPictureReason(FileName, Index));
        if (!GflIsLoaded())
            return true;
        if (!HeaderFromLibrary(FileName, ImageCount, FileHdr, DataHdr))
            return Fail(NoPictureReason(FileName, Index));
    }
    if (ImageCount <= 0)
        return Fail(QStringLiteral("the file holds no image"));
    if (DataHdr.Xsize <= 0 || DataHdr.Ysize <= 0)
        return Fail(QStringLiteral("the image has no size"));
    return true;
}
