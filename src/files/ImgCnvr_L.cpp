#include "files/ImgCnvr_L.h"

#include "core/File_L.h"
#include "files/ImgImport_L.h"
#include "files/ImgLibGfl_L.h"
#include "files/ImgTiff_L.h"
#include "imagebuffer/Canvas_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Log_L.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QImageReader>
#include <QtGui/QImageWriter>

#include <gif_lib.h>

#include <algorithm>
#include <cmath>

namespace {

// The largest image any reader takes, as the 16-bit TIFF reader.
constexpr int64_t CnvrMaxPixels = 1024000000;

const TGflFormat CnvrFormats[] = {
    {"bmp", "Windows Bitmap", "bmp;dib"},
    {"cur", "Windows Cursor", "cur"},
    {"gif", "GIF Image", "gif"},
    {"icns", "icns Icon Image", "icns"},
    {"ico", "Windows Icon", "ico"},
    {"jpeg", "JPEG / JFIF", "jpg;jpeg;jpe"},
    {"mng", "Multiple Network Graphics", "mng"},
    {"pbm", "Portable Bitmap", "pbm"},
    {"pgm", "Portable Greyscale", "pgm"},
    {"png", "Portable Network Graphics", "png"},
    {"ppm", "Portable Pixmap", "ppm"},
    {"tga", "Targa TGA", "tga"},
    {"tiff", "TIFF Revision 6", "tif;tiff"},
    {"wbmp", "Wireless Bitmap (level 0)", "wbmp"},
    {"webp", "WebP Image", "webp"},
    {"xbm", "X11 Bitmap", "xbm"},
    {"xpm", "X11 Pixmap", "xpm"},
};

QString DefaultExt(const TGflFormat &F) { return QString::fromLatin1(F.Extensions).section(QLatin1Char(';'), 0, 0); }

const TGflFormat *FormatOfExt(const QString &Ext)
{
    for (const TGflFormat &F : CnvrFormats)
        if (DefaultExt(F).compare(Ext, Qt::CaseInsensitive) == 0)
            return &F;
    return nullptr;
}

// A JPEG whose first scan has no end-of-image marker after it was cut. The
// decoder fills the rest with grey and mentions it only if it has not
// warned of anything else before, so the file itself is asked. Entropy-coded
// data escapes every 0xFF, so the marker cannot appear inside a scan.
bool JpegEndsEarly(const QString &FileName)
{
    QFile F(FileName);
    if (!F.open(QIODevice::ReadOnly) || F.size() < 4)
        return false;
    const qint64 Size = F.size();
    const uchar *P = F.map(0, Size);
    if (!P || P[0] != 0xFF || P[1] != 0xD8)
        return false;
    qint64 At = 2;
    while (true) {
        // Stray bytes between segments are passed over, as the decoder
        // does; markers may be padded with any number of 0xFF.
        while (At < Size && P[At] != 0xFF)
            ++At;
        while (At < Size && P[At] == 0xFF)
            ++At;
        if (At >= Size)
            return true;
        const uchar Marker = P[At++];
        if (Marker == 0xD9)
            return false; // an image without a scan; the decoder judges it
        if (Marker == 0x01 || (Marker >= 0xD0 && Marker <= 0xD7))
            continue;
        if (Size - At < 2)
            return true;
        const qint64 Len = qint64(P[At]) << 8 | P[At + 1];
        if (Len < 2 || Len > Size - At)
            return true;
        At += Len;
        if (Marker == 0xDA)
            break;
    }
    // From the end: the marker normally closes the file.
    for (qint64 I = Size - 2; I >= At; --I)
        if (P[I] == 0xFF && P[I + 1] == 0xD9)
            return false;
    return true;
}

// Bits per component and components per pixel the file holds. Palette
// pictures read as 8-bit; FileBits, when known, tells 1 and 4 bits apart.
void DepthOf(const QImage::Format Format, int32_t FileBits, int32_t &Bits, int32_t &Comps)
{
    Comps = 1;
    switch (Format) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB: Bits = 1; break;
    case QImage::Format_Indexed8: Bits = FileBits == 1 || FileBits == 4 ? FileBits : 8; break;
    case QImage::Format_Grayscale8: Bits = 8; break;
    case QImage::Format_Grayscale16: Bits = 16; break;
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBA8888: Bits = 8; Comps = 4; break;
    case QImage::Format_RGBX64: Bits = 16; Comps = 3; break;
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied: Bits = 16; Comps = 4; break;
    default: Bits = 8; Comps = 3; break;
    }
}

bool TableIsGrey(const QList<QRgb> &T)
{
    return std::all_of(T.begin(), T.end(), [](QRgb C) { return qRed(C) == qGreen(C) && qGreen(C) == qBlue(C); });
}

// The colour table of a palette picture read from the file's records, its
// pixels left alone: PNG's PLTE chunk, a Windows bitmap's table. Empty for
// other formats, a file without one, or one that cannot be read.
QList<QRgb> FileColourTable(const QString &FileName, const QByteArray &Format)
{
    QList<QRgb> T;
    QFile F(FileName);
    if (!F.open(QIODevice::ReadOnly))
        return T;
    const auto Byte = [](const QByteArray &B, qsizetype At) { return quint32(uchar(B[At])); };
    if (Format == "png") {
        if (F.read(8) != QByteArray("\x89PNG\r\n\x1a\n", 8))
            return T;
        // Chunks up to the first pixels: the table stands before them.
        for (;;) {
            const QByteArray Head = F.read(8);
            if (Head.size() != 8)
                return T;
            const qint64 Len = qint64(Byte(Head, 0) << 24 | Byte(Head, 1) << 16 | Byte(Head, 2) << 8 | Byte(Head, 3));
            const QByteArray Type = Head.mid(4);
            if (Type == "IDAT" || Type == "IEND" || Len > F.size() - F.pos())
                return T;
            if (Type == "PLTE") {
                const QByteArray P = F.read(std::min<qint64>(Len, 768));
                for (qsizetype I = 0; I + 3 <= P.size(); I += 3)
                    T << qRgb(int(Byte(P, I)), int(Byte(P, I + 1)), int(Byte(P, I + 2)));
                return T;
            }
            if (!F.seek(F.pos() + Len + 4))
                return T;
        }
    }
    if (Format == "bmp") {
        const QByteArray H = F.read(14 + 40);
        if (H.size() < 14 + 12 || H[0] != 'B' || H[1] != 'M')
            return T;
        const qint64 Info = qint64(Byte(H, 14) | Byte(H, 15) << 8 | Byte(H, 16) << 16 | Byte(H, 17) << 24);
        // The old 12-byte header has 3-byte entries and no count of its own.
        const bool Core = Info == 12;
        const quint32 Bits = Core ? Byte(H, 24) | Byte(H, 25) << 8 : Byte(H, 28) | Byte(H, 29) << 8;
        const quint32 Used =
            !Core && H.size() >= 50 ? Byte(H, 46) | Byte(H, 47) << 8 | Byte(H, 48) << 16 | Byte(H, 49) << 24 : 0;
        if (Info < 12 || Bits < 1 || Bits > 8 || !F.seek(14 + Info))
            return T;
        const qint64 Entry = Core ? 3 : 4;
        const QByteArray P = F.read(Entry * std::min<quint32>(Used ? Used : 1u << Bits, 256));
        for (qsizetype I = 0; I + Entry <= P.size(); I += Entry)
            T << qRgb(int(Byte(P, I + 2)), int(Byte(P, I + 1)), int(Byte(P, I)));
    }
    return T;
}

// Positions Reader on image Index; false when the file has no such image.
bool SeekImage(QImageReader &Reader, int32_t Index)
{
    if (Index <= 0)
        return true;
    if (Reader.jumpToImage(Index))
        return true;
    // Frame by frame where the format cannot jump (GIF).
    for (int32_t I = 0; I < Index; ++I) {
        QImage Skip;
        if (!Reader.read(&Skip))
            return false;
    }
    return true;
}

// The bit count a Windows bitmap's header gives; 0 for other files.
int32_t BmpFileBits(QImageReader &Reader)
{
    if (Reader.format() != "bmp" || !Reader.device())
        return 0;
    QFile F(Reader.fileName());
    if (!F.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray H = F.read(30);
    return H.size() == 30 ? uint8_t(H[28]) | (uint8_t(H[29]) << 8) : 0;
}

bool SizeAcceptable(const QImageReader &Reader)
{
    const QSize S = Reader.size();
    return !S.isValid() || int64_t(S.width()) * S.height() <= CnvrMaxPixels;
}

// GIFs go to our own reader before any QImageReader sees them: asked
// whether it can read one, Qt's decodes the first frame at the size the
// file claims, seconds for a few bytes that claim 65535 x 65535.
bool IsGifFile(const QString &FileName)
{
    QFile F(FileName);
    return F.open(QIODevice::ReadOnly) && F.read(4) == "GIF8";
}

// A reader that never takes Qt's GIF plugin on the name alone: a file
// called .gif without the GIF signature is judged by its content.
void ReaderOpen(QImageReader &Reader, const QString &FileName)
{
    Reader.setDecideFormatFromContent(QFileInfo(FileName).suffix().compare(u"gif", Qt::CaseInsensitive) == 0);
    Reader.setFileName(FileName);
}

uint16_t DpiOf(int DotsPerMeter) { return uint16_t(std::clamp(std::lround(DotsPerMeter * 0.0254), 0L, 65535L)); }

// GIF through giflib: an 8-bit picture of at most 256 colours.
int GifToBytes(GifFileType *Gif, const GifByteType *Data, int Len)
{
    static_cast<QByteArray *>(Gif->UserData)->append(reinterpret_cast<const char *>(Data), Len);
    return Len;
}

// Encoded in memory, so that it goes to the file the way every picture does.
bool EncodeGif(const QImage &Src, QByteArray &Out)
{
    QImage Img = Src.format() == QImage::Format_Indexed8 ? Src : Src.convertToFormat(QImage::Format_Indexed8);
    if (Img.isNull())
        return false;
    int Err = 0;
    GifFileType *Gif = EGifOpen(&Out, GifToBytes, &Err);
    if (!Gif)
        return false;
    QList<QRgb> Table = Img.colorTable();
    int Bits = 1;
    while ((1 << Bits) < Table.size() && Bits < 8)
        ++Bits;
    Table.resize(1 << Bits, qRgb(0, 0, 0));
    std::vector<GifColorType> Colors(Table.size());
    for (qsizetype I = 0; I < Table.size(); ++I)
        Colors[size_t(I)] = {GifByteType(qRed(Table[I])), GifByteType(qGreen(Table[I])), GifByteType(qBlue(Table[I]))};
    ColorMapObject *Map = GifMakeMapObject(int(Colors.size()), Colors.data());
    bool Ok = Map && EGifPutScreenDesc(Gif, Img.width(), Img.height(), Bits, 0, Map) == GIF_OK &&
              EGifPutImageDesc(Gif, 0, 0, Img.width(), Img.height(), false, nullptr) == GIF_OK;
    for (int Y = 0; Ok && Y < Img.height(); ++Y)
        Ok = EGifPutLine(Gif, const_cast<GifPixelType *>(Img.constScanLine(Y)), Img.width()) == GIF_OK;
    GifFreeMapObject(Map);
    Ok = EGifCloseFile(Gif, &Err) == GIF_OK && Ok;
    return Ok;
}

bool WriteReplacing(const QString &FileName, const QByteArray &Bytes)
{
    TFileReplace Out(FileName);
    QFile F;
    if (!Out.Open(F))
        return false;
    const bool Written = F.write(Bytes) == Bytes.size() && F.flush();
    F.close();
    return Written && Out.Commit();
}

QString TranslatedAllFiles() { return LngTranslate(QStringLiteral("<$All files$> (*.*)|*.*")); }

} // namespace

QList<const TGflFormat *> ImgCnvrFormats(bool Readable)
{
    const QList<QByteArray> Qt = Readable ? QImageReader::supportedImageFormats()
                                          : QImageWriter::supportedImageFormats();
    QList<const TGflFormat *> Out;
    for (const TGflFormat &F : CnvrFormats)
        if (Qt.contains(QByteArray(F.QtName)) || (!Readable && qstrcmp(F.QtName, "gif") == 0))
            Out << &F;
    return Out;
}

int32_t ImgCnvrPixelFormatFromBits(int32_t Bits)
{
    switch (Bits) {
    case 1: return pf1bit;
    case 2: case 3: case 5: case 6: case 7: case 8: return pf8bit;
    case 4: return pf4bit;
    case 15: return pf15bit;
    case 16: return pf16bit;
    case 24: return pf24bit;
    case 32: return pf32bit;
    default: return pfCustom;
    }
}

int32_t ImgCnvrGetImageCount(const QString &FileName)
{
    if (!GflIsLoaded())
        return 1;
    // GIF frames without decoding them, TIFF pages as the TIFF reader finds
    // them: none when it cannot read the file past its signature.
    if (IsGifFile(FileName))
        return std::max(1, ImgCnvrGifCount(FileName));
    QImageReader Reader;
    ReaderOpen(Reader, FileName);
    if (!Reader.canRead())
        return 0;
    if (Reader.format() == "tiff")
        return TTiffForeign::PageCount(FileName);
    return std::max(1, Reader.imageCount());
}

bool ImgCnvrLoadPreview(const QString &FileName, int32_t Width, int32_t Height, TBitmap *Bitmap,
                        TImageFileInfo &Info, int32_t ImageIndex)
{
    Info.iWidth = Info.iHeight = 0;
    Info.iBitsPerPixel = 0;
    Info.iComponentsPerPixel = 0;
    Info.iXdpi = Info.iYdpi = 0;
    Info.FileComment.clear();
    if (!GflIsLoaded())
        return false;
    const bool Gif = IsGifFile(FileName);
    QImage Img;
    QSize Size;
    QImage::Format Format = QImage::Format_Indexed8;
    QByteArray FormatName = "gif";
    QList<QRgb> Table;
    int32_t FileBits = 0;
    if (Gif && !Bitmap) {
        // The description alone: the canvas and the frame read from the
        // records, no frame decoded.
        bool Truncated = false;
        QString Reason;
        int32_t Count = 0;
        ImgCnvrGifRead(FileName, -1, Img, Truncated, Reason, &Count, &Size, &Table);
        if (Size.isEmpty() || ImageIndex < 0 || ImageIndex >= Count)
            return false;
    } else if (Gif) {
        bool Truncated = false;
        QString Reason;
        if (!ImgCnvrGifRead(FileName, ImageIndex, Img, Truncated, Reason))
            return false;
        Size = Img.size();
        Table = Img.colorTable();
    } else {
        QImageReader Reader;
        ReaderOpen(Reader, FileName);
        if (!Reader.canRead() || !Reader.size().isValid())
            return false;
        Size = Reader.size();
        Format = Reader.imageFormat();
        FormatName = Reader.format();
        if (!SizeAcceptable(Reader))
            return false;
        FileBits = BmpFileBits(Reader);
        if (Format == QImage::Format_Indexed8)
            Table = FileColourTable(FileName, FormatName);
    }
    int32_t Bits = 8, Comps = 3;
    DepthOf(Format, FileBits, Bits, Comps);
    // A palette picture opens in colour unless its table holds greys only;
    // one of 4 bits always does, a bilevel one never.
    if (Format == QImage::Format_Indexed8 && Bits != 1 && (Bits == 4 || !TableIsGrey(Table)))
        Comps = 3;
    Info.iWidth = Size.width();
    Info.iHeight = Size.height();
    Info.iBitsPerPixel = uint32_t(Bits);
    Info.iComponentsPerPixel = uint16_t(Comps);
    const TGflFormat *F = nullptr;
    for (const TGflFormat &G : CnvrFormats)
        if (FormatName == G.QtName)
            F = &G;
    ImgInfoSetText(Info.pFormatName, F ? DefaultExt(*F).toUpper().toLatin1() : FormatName.toUpper());
    ImgInfoSetText(Info.pDescription, F ? QByteArray(F->Description) : FormatName);
    ImgInfoSetText(Info.pCompressionDescription, QByteArray());
    if (!Bitmap)
        return true;
    if (Width <= 0 || Height <= 0)
        return false;
    // The thumbnail keeps the picture's aspect inside Width x Height.
    const QSize Thumb = Size.scaled(Width, Height, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    if (!Gif) {
        QImageReader Page;
        ReaderOpen(Page, FileName);
        if (!SeekImage(Page, ImageIndex))
            return false;
        if (Page.supportsOption(QImageIOHandler::ScaledSize) && ImageIndex == 0)
            Page.setScaledSize(Thumb);
        if (!Page.read(&Img) || Img.isNull())
            return false;
    }
    Info.iXdpi = DpiOf(Img.dotsPerMeterX());
    Info.iYdpi = DpiOf(Img.dotsPerMeterY());
    // A large picture is first thinned to a few times the thumbnail, so that
    // the smooth scaling costs what the thumbnail does.
    if (Img.width() > 4 * Thumb.width() && Img.height() > 4 * Thumb.height())
        Img = Img.scaled(Thumb * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (Img.size() != Thumb)
        Img = Img.scaled(Thumb, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    Bitmap->SetImage(Img.convertToFormat(QImage::Format_RGB32));
    Bitmap->SetPixelFormat(pf32bit);
    return true;
}

bool ImgCnvrLoadImage(const QString &FileName, TGflBitmapPtr &Bitmap, tArrPal &Palette, int32_t &PixelFormat,
                      int32_t ImageIndex)
{
    Bitmap.reset();
    PixelFormat = pf8bit;
    if (!GflIsLoaded())
        return false;
    int32_t FileBits = 0;
    QByteArray Format = "gif";
    if (!IsGifFile(FileName)) {
        QImageReader Probe;
        ReaderOpen(Probe, FileName);
        if (!Probe.canRead())
            return false;
        Format = Probe.format();
        if (!SizeAcceptable(Probe)) {
            ImgFileErrorDetails = QString::fromLatin1(TiffTextTooBig);
            return false;
        }
        FileBits = BmpFileBits(Probe);
    }
    auto B = std::make_unique<TGflBitmap>();
    bool Truncated = false;
    if (Format == "gif") {
        // Each frame with its own colour table.
        QString Reason;
        if (!ImgCnvrGifRead(FileName, ImageIndex, B->Image, Truncated, Reason)) {
            ImgFileErrorDetails = Reason;
            return false;
        }
    } else {
        // A reader that has read a header cannot always jump to another page
        // (TIFF): the picture comes from a fresh one.
        QImageReader Reader;
        ReaderOpen(Reader, FileName);
        if (!SeekImage(Reader, ImageIndex))
            return false;
        const TLogQtCapture Said;
        if (!Reader.read(&B->Image) || B->Image.isNull())
            return false;
        Truncated = ImgCnvrCheckTruncated(FileName, Format, Said.Lines(), B->Image);
    }
    if (int64_t(B->Image.width()) * B->Image.height() > CnvrMaxPixels) {
        ImgFileErrorDetails = QString::fromLatin1(TiffTextTooBig);
        return false;
    }
    if (Truncated)
        ImgFileReadWarning = QString::fromLatin1(TiffTextTruncated);
    if (B->Image.format() == QImage::Format_MonoLSB)
        B->Image = B->Image.convertToFormat(QImage::Format_Mono);
    DepthOf(B->Image.format(), FileBits, B->BitsPerComponent, B->ComponentsPerPixel);
    B->XDpi = DpiOf(B->Image.dotsPerMeterX());
    B->YDpi = DpiOf(B->Image.dotsPerMeterY());
    PixelFormat = ImgCnvrPixelFormatFromBits(B->BitsPerComponent * B->ComponentsPerPixel);

    for (tColorEntry &E : Palette)
        E = tColorEntry{255, 255, 255};
    const QList<QRgb> Map = B->Image.colorTable();
    auto Entry = [&](qsizetype I) {
        return I < Map.size() ? tColorEntry{uint8_t(qBlue(Map[I])), uint8_t(qGreen(Map[I])), uint8_t(qRed(Map[I]))}
                              : tColorEntry{0, 0, 0};
    };
    if (PixelFormat == pf1bit) {
        for (int I = 0; I < 128; ++I)
            Palette[size_t(I)] = tColorEntry{0, 0, 0};
    } else if (PixelFormat == pf4bit) {
        for (int J = 0; J < 16; ++J)
            for (int I = 0; I < 16; ++I)
                Palette[size_t(16 * J + I)] = Entry(I);
    } else if (PixelFormat == pf8bit) {
        for (int I = 0; I < 256; ++I)
            Palette[size_t(I)] = Map.isEmpty() ? tColorEntry{uint8_t(I), uint8_t(I), uint8_t(I)} : Entry(I);
    }
    Bitmap = std::move(B);
    return true;
}

bool ImgCnvrCheckTruncated(const QString &FileName, const QByteArray &Format, const QStringList &JpegWarnings,
                           QImage &Img)
{
    bool Truncated = false;
    if (Format == "jpeg") {
        // The decoder fills what the file lacks with flat grey: at the end of
        // the file or where it meets a marker in the middle of a scan.
        Truncated = std::any_of(JpegWarnings.begin(), JpegWarnings.end(), [](const QString &L) {
            return L.contains(QLatin1String("premature end"), Qt::CaseInsensitive);
        }) || JpegEndsEarly(FileName);
    } else if (Format == "bmp") {
        // Rows of an uncompressed bitmap stand whole one after the other from
        // the data offset: those the file lacks would show what memory held.
        QFile F(FileName);
        if (!F.open(QIODevice::ReadOnly))
            return false;
        const QByteArray H = F.read(34);
        if (H.size() < 26 || !H.startsWith("BM"))
            return false;
        const auto U16 = [&](int At) { return uint32_t(uint8_t(H[At])) | uint32_t(uint8_t(H[At + 1])) << 8; };
        const auto U32 = [&](int At) { return U16(At) | U16(At + 2) << 16; };
        const uint32_t Data = U32(10), Dib = U32(14);
        int64_t W = 0, Ht = 0;
        uint32_t Bits = 0, Coding = 0;
        if (Dib == 12) {
            W = U16(18);
            Ht = U16(20);
            Bits = U16(24);
        } else if (H.size() >= 34) {
            W = int32_t(U32(18));
            Ht = int32_t(U32(22));
            Bits = U16(28);
            Coding = U32(30);
        } else {
            return false;
        }
        if (Coding != 0 && Coding != 3 && Coding != 6)
            return false;
        const bool TopDown = Ht < 0;
        Ht = Ht < 0 ? -Ht : Ht;
        const int64_t Stride = (W * Bits + 31) / 32 * 4;
        if (W <= 0 || Stride <= 0 || Ht != Img.height() || F.size() < int64_t(Data))
            return false;
        const int64_t Present = std::min<int64_t>((F.size() - int64_t(Data)) / Stride, Ht);
        if (Present >= Ht)
            return false;
        Truncated = true;
        // A bottom-up bitmap lacks its top rows, a top-down one its bottom rows.
        const int64_t From = TopDown ? Present : 0, To = TopDown ? Ht : Ht - Present;
        for (int64_t Y = From; Y < To; ++Y)
            std::memset(Img.scanLine(int(Y)), 0, size_t(Img.bytesPerLine()));
    }
    if (Truncated)
        Logger.AddLineToLog(QStringLiteral("%s: %s"), {FileName, QString::fromLatin1(TiffTextTruncated)},
                            LogLineType::Warning, 0);
    return Truncated;
}

bool ImgCnvrSaveBitmap(const QString &FileName, const TBitmap *Bitmap, const QString &Ext, int32_t Quality)
{
    if (!GflIsLoaded() || !Bitmap || Bitmap->Empty())
        return false;
    const QString Up = Ext.toUpper();
    const TGflFormat *F = FormatOfExt(Ext);
    QImage Img = Bitmap->Image();
    const bool Is8 = Bitmap->PixelFormat() == pf8bit;
    if (Up == QLatin1String("JPG"))
        Img = Img.convertToFormat(QImage::Format_RGB888);
    const bool Gif = F && qstrcmp(F->QtName, "gif") == 0;
    if (Gif) {
        // True colour is reduced to 256 colours; 8-bit pictures keep their table.
        if (Img.format() != QImage::Format_Indexed8)
            Img = Img.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    } else if (Is8) {
        Img = Img.convertToFormat(QImage::Format_Grayscale8);
    }
    constexpr int Dpm100 = 3937; // 100 dots per inch
    Img.setDotsPerMeterX(Dpm100);
    Img.setDotsPerMeterY(Dpm100);
    if (!Gif)
        return ImgCnvrWriteImage(FileName, Img, F ? QByteArray(F->QtName) : Ext.toLower().toLatin1(),
                                 Up == QLatin1String("JPG") ? Quality : -1, Up == QLatin1String("TIF") ? 1 : -1);
    QByteArray Bytes;
    return EncodeGif(Img, Bytes) && WriteReplacing(FileName, Bytes);
}

bool ImgCnvrSaveBitmap8Bmp(QString &FileName, const TBitmap *Bitmap)
{
    if (!Bitmap || Bitmap->Empty())
        return false;
    const QImage Img = Bitmap->PixelFormat() == pf8bit
                           ? Bitmap->Image()
                           : Bitmap->Image().convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    if (Img.isNull() || Img.width() == 0 || Img.height() == 0)
        return false;
    // A full table keeps the file at 8 bits whatever the number of colours.
    QImage Full = Img;
    if (Full.colorCount() < 256)
        Full.setColorCount(256);
    const QFileInfo FI(FileName);
    FileName = FI.path() + QLatin1Char('/') + FI.completeBaseName() + QStringLiteral(".bmp");
    return ImgCnvrWriteImage(FileName, Full, "bmp");
}

bool ImgCnvrWriteImage(const QString &FileName, const QImage &Img, const QByteArray &Format, int32_t Quality,
                       int32_t Compression)
{
    // Encoded in memory first: some writers report success after their own
    // writes to the file failed.
    QBuffer Encoded;
    Encoded.open(QIODevice::WriteOnly);
    QImageWriter W(&Encoded, Format);
    if (Quality >= 0)
        W.setQuality(std::clamp(Quality, 1, 100));
    if (Compression >= 0)
        W.setCompression(Compression);
    if (!W.canWrite() || !W.write(Img))
        return false;
    return WriteReplacing(FileName, Encoded.data());
}

// ---- filter texts -------------------------------------------------------------------

namespace {

enum TFilterKind { fkOpen, fkExport, fkSave };

const char *const OpenExcluded[] = {
    "TIFF Revision 6", "jpg JPEG 8BIM header (Mac)", "GIF", "Bitmap", "ps Encapsulated Postscript",
    "ps Postscript", "eps Encapsulated postscript(Preview)", "apx Ability Photopaint Image",
    "ai Adobe Illustrator", "cal CALS Raster", "nef Camera RAW format", "crw Canon PowerShot",
    "cam Casio QV-10/100 Camera", "cmt Chinon ES-1000 digital camera", "clo Cloe Ray-Tracer",
    "lbm Deluxe Paint, Electronic Arts", "tdim Digital F/X", "dds Direct Draw Surface", "ei Electric Image",
    "epi EPS Interchange Format", "ico Gimp Icon", "xcf GIMP Bitmap", "gbr Gimp Brush",
    "pic Macintosh Quickdraw/Pict", "g3n Imaging Fax", "itg Intergraph Format", "kdc Kodak DC120 Digital Camera",
    "k25 Kodak DC25 Camera", "pcd Kodak Photo CD", "kqp Konica Camera File", "lff LucasFilm Format",
    "icns Mac icon", "pdx Mayura Draw", "mng Multiple Network Graphics", "oil Open Image Library Format",
    "jbf PaintShopPro Browser Cache File", "pspbrush PaintShopPro Brush", "pfr PaintShopPro Frame",
    "psp PaintShopPro Image", "msk PaintShopPro Mask", "pspmask PaintShopPro Mask", "pat PaintShopPro Pattern",
    "tub PaintShopPro Picture Tube", "tex PaintShopPro Texture", "pxs Pegs", "prc Picture Gear Pocket",
    "pic Pixar Picture File", "pxb Pixibox", "pdf Portable Document Format", "vpb Quantel VPB",
    "qtif QuickTime Image Format", "raw RAW", "j6i Ricoh Digital Camera", "sfw Seattle Film Works",
    "pwp Seattle Film Works multi-image", "sj1 Sega SJ-1 DIGIO", "pmp Sony DSC-F1 Cyber-shot",
    "tim Sony Playstation TIM", "tm2 Sony PS2 TIM", "iff Sun TAAC file", "syn Synthetic Universe",
    "rle Utah raster image", "clp Windows Clipboard", "fxs WinFAX", "xwd X Windows System dump",
    "p7 XV Visual Schnauzer", "yuv YUV 16Bits", "yuv YUV 16Bits Interleaved"};
const char *const ExportExcluded[] = {
    "tif TIFF Revision 6", "jpg JPEG / JFIF", "GIF", "Bitmap", "ps Postscript", "pic Bio-Rad confocal",
    "pat Gimp Pattern", "jif Jeff's Image Format", "pdb Palm Pilot", "prc Picture Gear Pocket",
    "pbm Portable Bitmap", "pgm Portable Greyscale", "pnm Portable Image", "raw Raw",
    "pic Psion Series 3 Bitmap", "pic Rayshade", "pic Softimage", "mbm Psion Series 5 Bitmap", "wrl VRML2",
    "rla Wavefront Raster file", "xpm Pixmap", "xbm X11 Bitmap", "xpm X11 Pixmap", "wbmp Wireless Bitmap (level 0)",
    "yuv YUV 16Bits", "yuv YUV 16Bits Interleaved"};
const char *const SaveExcluded[] = {"TIFF Revision 6"};

template <size_t N> bool Excluded(const QString &Key, const char *const (&List)[N])
{
    for (const char *T : List)
        if (Key.contains(QLatin1String(T), Qt::CaseSensitive))
            return true;
    return false;
}

QString BuildFilter(TFilterKind Kind)
{
    if (!GflIsLoaded())
        return TranslatedAllFiles();
    static const char *const Groups[] = {"tif", "bmp", "jpg", "ps", "eps"};
    QList<QString> Grouped[5];
    QStringList Rest;
    for (const TGflFormat *F : ImgCnvrFormats(Kind == fkOpen)) {
        QString Ext = DefaultExt(*F);
        if (Ext.isEmpty())
            Ext = QStringLiteral("*");
        QString Desc = QString::fromLatin1(F->Description);
        if (Kind != fkExport && Desc.contains(QLatin1String("Windows Bitmap")))
            Desc = QStringLiteral("BMP RGB24");
        // PNG too: the save writes every format the export can.
        if (Kind == fkSave && !Desc.contains(QLatin1String("BMP RGB24")) && !Desc.contains(QLatin1String("GIF")) &&
            !Desc.contains(QLatin1String("JPEG")) && Ext != QLatin1String("png"))
            continue;
        const QString Key = Ext + QLatin1Char(' ') + Desc;
        if ((Kind == fkOpen && Excluded(Key, OpenExcluded)) || (Kind == fkExport && Excluded(Key, ExportExcluded)) ||
            (Kind == fkSave && Excluded(Key, SaveExcluded)))
            continue;
        QString Entry;
        if (Kind == fkOpen) {
            QStringList Patterns;
            for (const QString &E : QString::fromLatin1(F->Extensions).split(QLatin1Char(';')))
                Patterns << QStringLiteral("*.") + E;
            const QString List = Patterns.join(QLatin1Char(';'));
            Entry = QStringLiteral("|%1 (%2)| %3").arg(Desc, List, List);
        } else {
            Entry = QStringLiteral("%1|%2 (*.%3)|").arg(
                        LngTranslate(QString()),
                        QString::fromLatin1(LngTranslateAnsi(QByteArrayLiteral("<$") + Desc.toLatin1() + "$>")),
                        Ext) +
                    QStringLiteral("*.") + Ext + QLatin1Char(';');
        }
        int Group = -1;
        for (int G = 0; G < 5 && Group < 0; ++G)
            if (Ext.compare(QLatin1String(Groups[G]), Qt::CaseInsensitive) == 0)
                Group = G;
        if (Group >= 0)
            Grouped[Group] << Entry;
        else
            Rest << Entry;
    }
    std::sort(Rest.begin(), Rest.end(),
              [](const QString &A, const QString &B) { return A.compare(B, Qt::CaseInsensitive) < 0; });
    QString Result;
    for (const auto &G : Grouped)
        Result += G.join(QString());
    Result += Rest.join(QString());
    return Result.mid(1);
}

} // namespace

QString ImgCnvrGetOpenFilter() { return BuildFilter(fkOpen); }
QString ImgCnvrGetExportFilter() { return BuildFilter(fkExport); }
QString ImgCnvrGetSaveFilter() { return BuildFilter(fkSave); }
