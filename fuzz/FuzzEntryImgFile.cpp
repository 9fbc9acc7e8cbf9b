// Entries of the readers of the program's own image files.
#include "FuzzEntry.h"

#include "core/Img_H.h"
#include "core/Memory_L.h"
#include "files/ImgCnvr_L.h"
#include "files/ImgFile_L.h"
#include "files/Tiff_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/Img_L.h"
#include "services/Msg_L.h"
#include "tools/ImgTool_L.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QImage>

#include <array>
#include <cstdlib>

int FuzzSwapInfo(const uint8_t *Data, size_t Size)
{
    TDataHdrImg Hdr;
    ImgSwapInfoParse(FuzzBytes(Data, Size), Hdr);
    ImgSwapInfoIndexOf(QString::fromLatin1(FuzzBytes(Data, Size)), QStringLiteral("BUFFER1"));
    return 0;
}

namespace {

PImgBuffer FuzzImages()
{
    static tImgBuff *B = [] {
        auto *Buff = new tImgBuff;
        ImgBuffCreate(Buff, 1, 4, 3, QStringLiteral("FUZZIMG"), itWord, false);
        // Released at exit, so that the leak check sees only what an input lost.
        std::atexit([] {
            ImgBuffDestroy(B);
            delete B;
        });
        return Buff;
    }();
    return B;
}

} // namespace

int FuzzRawFile(const uint8_t *Data, size_t Size)
{
    TImgRawHead H;
    ImgRawReadHead(FuzzBytes(Data, Size).left(24), true, H);
    const QString File = FuzzFile(Data, Size, "raw.rawvo");
    TFileHdrImg F;
    TDataHdrImg D;
    ImgFileReadRawHeader(File, F, D);
    ImgFileReadRaw(FuzzImages(), 0, File, 0);
    ImgFileReadRaw(FuzzImages(), 0, File, 1);
    return 0;
}

int FuzzImgPage(const uint8_t *Data, size_t Size)
{
    QByteArray Bytes = FuzzBytes(Data, Size);
    QBuffer Dev(&Bytes);
    Dev.open(QIODevice::ReadOnly);
    tTiffFile Tiff;
    int32_t Pages = 0;
    static constexpr std::array<int32_t, 2> Bases = {TiffBaseOlder, TiffBaseWritten};
    if (TiffOpen(QString(), Tiff, TiffKindImages, Bases, Pages, &Dev)) {
        TFileHdrImg F;
        TDataHdrImg D;
        ImgDataHdrInit(D);
        QImage Thumb(16, 16, QImage::Format_RGB32);
        ImgFileReadTiffHeader(F, D, &Thumb, Tiff, 0);
        tOprHdrImg O;
        ImgFileReadTiffTools(O, Tiff, 0);
        ImgFileReadTiffImage(FuzzImages(), 0, Tiff, 0);
        TiffClose(Tiff, true);
    }
    return 0;
}

int FuzzInfoBlock(const uint8_t *Data, size_t Size)
{
    const QString File = FuzzFile(Data, Size, "info.jpg");
    TFileHdrImg F;
    TDataHdrImg D;
    tOprHdrImg O;
    ImgFileReadInfoBlock(File, F, D, &O);
    return 0;
}

int FuzzLegacyRecord(const uint8_t *Data, size_t Size)
{
    QByteArray Bytes = FuzzBytes(Data, Size);
    QBuffer Dev(&Bytes);
    Dev.open(QIODevice::ReadOnly);
    // As a legacy file is opened: the record, then the tools stream after it.
    if (ImgFileReadLegacy(FuzzImages(), 0, Dev))
        ImgToolReadFile(FuzzImages(), 0, {}, false, Dev);
    ImgToolListSetLength(FuzzImages(), 0, 0);
    return 0;
}

int FuzzToolsFile(const uint8_t *Data, size_t Size)
{
    QByteArray Bytes = FuzzBytes(Data, Size);
    QBuffer Dev(&Bytes);
    Dev.open(QIODevice::ReadOnly);
    const PImgBuffer B = FuzzImages();
    ImgToolReadFile(B, 0, {}, false, Dev);
    Dev.seek(0);
    // The popup menus add the tools of one type: polygons, markers, polylines.
    for (const int32_t Type : {4, 5, 13}) {
        const int32_t Types[] = {Type};
        ImgToolReadFile(B, 0, Types, true, Dev);
        Dev.seek(0);
    }
    ImgToolReadFile(B, 0, {}, true, Dev);
    ImgToolListSetLength(B, 0, 0);
    tToolsImgFile Records;
    ToolsFileReadRecords(FuzzFile(Data, Size, "tools.tls"), Records);
    std::vector<TToolTypeCount> Pairs;
    ImgToolCountTypes(Records, Pairs);
    return 0;
}

// The memory one input of the open-file target may take for its pictures.
// Its routes decode an input up to a dozen times (seven names, each
// previewed, thumbnailed and some opened with their statistics), which in
// this instrumented build costs about half a second per megapixel of the
// canvas: the limit holds a decoded picture to 4 megapixels of one byte (a
// lawful GIF of a 12802 x 2050 screen and one small frame took a minute and
// more under a limit of 256 MB). Headers and counts still read every
// picture.
constexpr uint64_t FuzzOpenFileMemory = uint64_t(8) << 20;

// A file as the open flow and the dialogs' preview pane read it, under each
// extension that picks a reader of its own.
int FuzzOpenFile(const uint8_t *Data, size_t Size)
{
    // A refused series speaks through the message box: answered as busy.
    const bool Busy = MsgBusy;
    MsgBusy = true;
    // A few bytes may lawfully claim a picture of gigabytes (a GIF canvas is
    // filled with its background): the program's own memory limit refuses
    // it here before it is filled, as it would on a smaller machine.
    MemSetLimit(MemInUse + FuzzOpenFileMemory);
    struct TLimitBack {
        ~TLimitBack() { MemResetLimit(); }
    } LimitBack;
    for (const char *Name :
         {"open.tif", "open.rawvo", "open.isg", "open.FSI", "open.gif", "open.png", "open.bmp"}) {
        const QString File = FuzzFile(Data, Size, Name);
        TImgFileDlgPreview Preview;
        ImgFileDlgReadPreview(File, Preview);
        // Page thumbnails: a later page may fall to the foreign readers.
        for (int32_t Page = 0; Page < 3; ++Page) {
            TBitmap *Thumb = nullptr;
            TImageFileInfo Info;
            int32_t Count = 0;
            ImgFileLoadPreview(File, Thumb, Info, Count, 48, 48, Page);
            delete Thumb;
            // The headers and tools as the gallery, the finder and the
            // database read them.
            TFileHdrImg FileHdr;
            TDataHdrImg DataHdr;
            tOprHdrImg Opr;
            QString Reason;
            ImgFileReadHeader(File, Count, FileHdr, DataHdr, &Opr, Page, &Reason);
        }
        ImgFileOpenImageCount(File);
        ImgFileOpenSeries(FuzzImages(), File, 0);
    }
    MsgBusy = Busy;
    return 0;
}
