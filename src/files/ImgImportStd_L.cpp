/*
 * Reads BMP, JPEG and icon pictures through Qt and passes them to bitmaps, previews or image
 * slots; writes slots and bitmaps back as BMP or JPEG. Loading, importing and previewing share
 * StdReadImage, which checks the extension and the file, decodes it and reports a pixel format,
 * from which the import chooses grey, palette or colour. Saving ends in ImgStdSaveBitmap, which
 * picks the encoder by extension. Failure is a plain false; a reason or a truncation warning may
 * be left in two global strings shared with the general import code.
 */
#include "files/ImgImportStd_L.h"

#include "core/Array_L.h"
#include "core/File_L.h"
#include "files/ImgCnvr_L.h"
#include "files/ImgImport_L.h"
#include "files/ImgTiff_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/Img_L.h"
#include "imagebuffer/PalBitmap_L.h"
#include "render/DrawImg_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Log_L.h"

#include <QtCore/QFileInfo>
#include <QtGui/QImageReader>

#include <algorithm>

namespace {

// Takes what follows the last dot, so "scan.old.jpg" gives ".jpg". A name without a suffix gives
// an empty string, which both StdReadImage and ImgStdSaveBitmap refuse.
QString ExtOf(const QString &FileName)
{
    const QString S = QFileInfo(FileName).suffix();
    return S.isEmpty() ? QString() : QStringLiteral(".") + S;
}

bool IsBmp(const QString &Ext) { return Ext.compare(QLatin1String(".BMP"), Qt::CaseInsensitive) == 0; }
bool IsJpeg(const QString &Ext)
{
    return Ext.compare(QLatin1String(".JPG"), Qt::CaseInsensitive) == 0 ||
           Ext.compare(QLatin1String(".JPEG"), Qt::CaseInsensitive) == 0;
}
bool IsIcon(const QString &Ext) { return Ext.compare(QLatin1String(".ICO"), Qt::CaseInsensitive) == 0; }

// The picture of an accepted file and the pixel format it was stored in.
bool StdReadImage(const QString &FileName, QImage &Img, int32_t &PixelFormat)
{
    // The failures below come before the format is worked out, so a caller that gets false finds
    // pfCustom here.
    PixelFormat = pfCustom;
    const QString Ext = ExtOf(FileName);
    if (Ext.isEmpty() || !ImgStdExtInFilter(ImgStdGetOpenFilter(), Ext) || !FilePresent(FileName))
        return false;
    // These three kinds have to keep step with the open filter: an extension added to the filter
    // alone still ends as unreadable here.
    const char *Format = IsBmp(Ext) ? "bmp" : IsJpeg(Ext) ? "jpeg" : IsIcon(Ext) ? "ico" : nullptr;
    if (!Format)
        return false;
    QImageReader Reader(FileName, Format);
    const QSize S = Reader.size();
    // Checked from the file's stated size, before memory is taken for the pixels. 32000 x 32000 is
    // 1,024,000,000 and passes, 32001 x 32000 does not. The product is taken in 64 bits because
    // large sides would overflow an int. A reader that cannot tell its size beforehand skips the
    // test.
    if (S.isValid() && int64_t(S.width()) * S.height() > 1024000000) {
        ImgFileErrorDetails = QString::fromLatin1(TiffTextTooBig);
        return false;
    }
    const TLogQtCapture Said;
    if (!Reader.read(&Img) || Img.isNull())
        return false;
    // A cut-off file that still decoded is kept: the caller gets the picture together with a
    // warning, not a failure.
    if (ImgCnvrCheckTruncated(FileName, Format, Said.Lines(), Img))
        ImgFileReadWarning = QString::fromLatin1(TiffTextTruncated);
    switch (Img.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB: PixelFormat = pf1bit; break;
    // QImage has no 4-bit format, so the length of the colour table decides: 16 entries count as
    // 4-bit, 17 as 8-bit.
    case QImage::Format_Indexed8: PixelFormat = Img.colorCount() <= 16 ? pf4bit : pf8bit; break;
    case QImage::Format_Grayscale8: PixelFormat = pf8bit; break;
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied: PixelFormat = pf32bit; break;
    default: PixelFormat = pf24bit; break;
    }
    // The JPEG route always delivers 24-bit colour, grey files included.
    if (IsJpeg(Ext))
        PixelFormat = pf24bit;
    // A BMP of 32 bits without alpha is still a 32-bit file.
    if (IsBmp(Ext) && Img.format() == QImage::Format_RGB32 && Img.depth() == 32) {
        // Qt delivers 24-bit BMP files as RGB32 too, so the file itself must tell. Bytes 28 and 29
        // of its header hold the bits per pixel, low byte first, and 30 bytes just reach them. If
        // the file cannot be read again, pf24bit stands.
        QFile F(FileName);
        if (F.open(QIODevice::ReadOnly)) {
            const QByteArray H = F.read(30);
            if (H.size() >= 30 && uint8_t(H[28]) == 32)
                PixelFormat = pf32bit;
        }
    }
    return true;
}

tArrPal PaletteOf(const QImage &Img)
{
    tArrPal Pal{};
    const QList<QRgb> T = Img.colorTable();
    for (qsizetype I = 0; I < std::min<qsizetype>(T.size(), 256); ++I)
        Pal[size_t(I)] = tColorEntry{uint8_t(qBlue(T[I])), uint8_t(qGreen(T[I])), uint8_t(qRed(T[I]))};
    return Pal;
}

} // namespace

// StdReadImage tests extensions against this same string, so a pattern taken out here also stops
// such files from loading, not just from being listed.
QString ImgStdGetOpenFilter()
{
    return LngTranslate(QStringLiteral("<$Windows bitmap$> (*.bmp)|*.BMP|")) +
           LngTranslate(QStringLiteral("<$JPEG images$> (*.jpg)|*.JPG;*.JPEG|")) +
           LngTranslate(QStringLiteral("<$Icon images$> (*.ico)|*.ico|"));
}

QString ImgStdGetExportFilter()
{
    return LngTranslate(QStringLiteral("<$Windows bitmap$> (*.bmp)|*.BMP|")) +
           LngTranslate(QStringLiteral("<$JPEG images$> (*.jpg)|*.JPG|"));
}

QString ImgStdGetSaveFilter() { return ImgStdGetExportFilter(); }

bool ImgStdExtInFilter(const QString &Filter, const QString &Ext)
{
    // Without this test the search text would be "*." alone, which occurs in the filters above,
    // and a name without extension would pass.
    if (Ext.isEmpty())
        return false;
    return Filter.contains(QStringLiteral("*.") + Ext, Qt::CaseInsensitive) ||
           Filter.contains(QStringLiteral("*") + Ext, Qt::CaseInsensitive);
}

bool ImgStdLoadBitmap(const QString &FileName, std::unique_ptr<TBitmap> &Graphic, int32_t &PixelFormat)
{
    // Emptied before reading, so after a failure Graphic is null and no older picture can be
    // mistaken for the new one.
    Graphic.reset();
    QImage Img;
    if (!StdReadImage(FileName, Img, PixelFormat))
        return false;
    Graphic = std::make_unique<TBitmap>();
    Graphic->SetImage(Img);
    return true;
}

bool ImgStdLoadIntoBitmap(const QString &FileName, TBitmap *Bitmap)
{
    QImage Img;
    int32_t Format = pfCustom;
    if (!Bitmap || !StdReadImage(FileName, Img, Format))
        return false;
    // Reached after decoding has succeeded; on failure the caller's bitmap keeps the picture it
    // had.
    Bitmap->SetImage(Img);
    return true;
}

bool ImgStdSaveBitmap(const QString &FileName, const TBitmap *Bitmap, int32_t Quality)
{
    if (!Bitmap || Bitmap->Empty())
        return false;
    const QString Ext = ExtOf(FileName);
    const QImage &Img = Bitmap->Image();
    if (IsBmp(Ext))
        return ImgCnvrWriteImage(FileName, Img, "bmp");
    // JPEG stores no colour table, so an indexed picture with colours is expanded to RGB first.
    // One whose table holds greys only goes to the writer as it is.
    if (IsJpeg(Ext))
        return ImgCnvrWriteImage(FileName,
                                 Img.format() == QImage::Format_Indexed8 && !Img.allGray()
                                     ? Img.convertToFormat(QImage::Format_RGB32)
                                     : Img,
                                 "jpeg", Quality);
    // Icons end here as well: they can be read but not written.
    return false;
}

bool ImgStdImportFile(const QString &FileName, PImgBuffer Buffer, int32_t Index, bool AsGrey)
{
    if (!FilePresent(FileName) || !ImgIndexValid(Buffer, Index) || !ArrIsValid(ImgGetDataHandle(Buffer, Index)))
        return false;
    QImage Img;
    int32_t F = pfCustom;
    if (!StdReadImage(FileName, Img, F))
        return false;
    const tArrPal Pal = PaletteOf(Img);
    // A picture of greys only is taken grey; the caller's wish for grey stays.
    if (F == pf1bit || F == pf4bit || F == pf8bit)
        AsGrey = AsGrey || ImgImportPaletteIsGrey(Pal);
    if (!ImgImportPutImage(Buffer, Index, Img, AsGrey, false))
        return false;
    // Renewing starts the header afresh, so it has to come before the bit count, name, range and
    // palette are set; done later it would discard them.
    ImgDataHdrRenew(Buffer, Index);
    ImgSetNumBits(Buffer, Index, 8);
    ImgImportCompleteHeader(Buffer, Index, FileName, 0, 255);
    TDataHdrImg &H = Buffer->ImgArr[size_t(Index)].DataHdrImg;
    H.AuthorCreator.clear();
    if (AsGrey) {
        H.IndexPalette = 0;
    } else if (F == pf4bit || F == pf8bit || F == pf24bit || F == pf32bit) {
        H.IndexPalette = ImgPaletteRGB;
    } else {
        H.ImgPal = Pal;
        H.IndexPalette = PalFindScheme(H.ImgPal);
    }
    return true;
}

bool ImgStdLoadPreview(const QString &FileName, TBitmap *Bitmap, TImageFileInfo &Info, int32_t, int32_t Width,
                       int32_t Height)
{
    // Cleared before the checks because ImgImportLoadPreview ignores the return value and judges
    // success by the width and height found in Info.
    Info = TImageFileInfo();
    QImage Img;
    int32_t F = pfCustom;
    if (!Bitmap || Width <= 0 || Height <= 0 || !StdReadImage(FileName, Img, F))
        return false;
    Bitmap->SetPixelFormat(pf32bit);
    Bitmap->SetSize(Width, Height);
    BmpFill(Bitmap, clBlack);
    TRect Fit;
    // RectFit works on inclusive corners: a width of 100 runs from 0 to 99. The drawing call takes
    // the far edge as exclusive, hence the + 1 on Right and Bottom. Parts not covered by the
    // picture keep the black fill.
    RectFit(TRect{0, 0, Img.width() - 1, Img.height() - 1}, TRect{0, 0, Width - 1, Height - 1}, rfAlignCenter,
            rfAlignCenter, rfSizeAspect, Fit);
    Bitmap->Canvas().StretchDrawImage(TRect{Fit.Left, Fit.Top, Fit.Right + 1, Fit.Bottom + 1}, Img);
    Info.iWidth = Img.width();
    Info.iHeight = Img.height();
    // A fixed figure; the resolution stored in the file is not consulted.
    Info.iXdpi = Info.iYdpi = 96;
    switch (F) {
    case pf1bit: Info.iBitsPerPixel = 1; break;
    case pf4bit: Info.iBitsPerPixel = 4; break;
    case pf8bit: Info.iBitsPerPixel = 8; break;
    case pf15bit: Info.iBitsPerPixel = 15; break;
    case pf16bit: Info.iBitsPerPixel = 16; break;
    case pf24bit: Info.iBitsPerPixel = 24; break;
    case pf32bit: Info.iBitsPerPixel = 32; break;
    default: Info.iBitsPerPixel = 8; break;
    }
    return true;
}

bool ImgStdExportFile(QString &FileName, PImgBuffer Buffer, int32_t Index, const QString &Ext, bool, int32_t Quality)
{
    if (!ImgIndexValid(Buffer, Index) || ImgIsEncrypted(Buffer, Index) ||
        !ArrIsValid(ImgGetDataHandle(Buffer, Index)) || !ImgStdExtInFilter(ImgStdGetSaveFilter(), Ext))
        return false;
    const QFileInfo FI(FileName);
    // Ext comes without its dot: "d/a.b.tif" with "jpg" becomes "d/a.b.jpg". The caller sees the
    // new name even if rendering fails afterwards. Repeating this on a name that ImgExportFile has
    // already changed gives the same name.
    FileName = FI.path() + QLatin1Char('/') + FI.completeBaseName() + QLatin1Char('.') + Ext;
    TBitmap Bmp;
    // The same variable goes to the renderer and then to the overlays, so that both work at one
    // scale.
    int32_t Zoom = 1;
    if (!ImgRenderToBitmap(Buffer, Index, &Bmp, TRect{-1, -1, -1, -1}, Zoom, false, false, 0, false))
        return false;
    ImgExportDrawOverlays(Buffer, Index, Bmp, Zoom, false);
    return ImgStdSaveBitmap(FileName, &Bmp, Quality);
}
