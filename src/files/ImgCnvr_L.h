#pragma once
// The conversion layer over the imaging library: file information and image
// counts, preview thumbnails, loading an image with its palette, saving a
// bitmap in a format named by its extension, and the dialogs' filter texts.
#include "core/Img_H.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QImage>

#include <array>
#include <cstdint>
#include <memory>

class TBitmap;

// The description of an image file that previews show.
struct TImageFileInfo {
    int32_t iWidth = 0;
    int32_t iHeight = 0;
    std::array<char, 8> pFormatName{};
    std::array<char, 64> pDescription{};
    uint16_t iXdpi = 0;
    uint16_t iYdpi = 0;
    uint32_t iBitsPerPixel = 0;
    uint16_t iComponentsPerPixel = 0;
    std::array<char, 64> pCompressionDescription{};
    QString FileComment;
};

// Copies Text into a fixed character field, cut and zero-padded.
template <size_t N> void ImgInfoSetText(std::array<char, N> &Field, const QByteArray &Text)
{
    Field.fill(0);
    for (size_t I = 0; I < N && I < size_t(Text.size()); ++I)
        Field[I] = Text[qsizetype(I)];
}
// A fixed character field up to its first zero.
template <size_t N> QByteArray ImgInfoText(const std::array<char, N> &Field)
{
    size_t L = 0;
    while (L < N && Field[L])
        ++L;
    return QByteArray(Field.data(), qsizetype(L));
}

// An image as the library loaded it: the pixels (Mono, Indexed8 or 32-bit),
// and what the file said of its depth.
struct TGflBitmap {
    QImage Image;
    int32_t BitsPerComponent = 8;
    int32_t ComponentsPerPixel = 1;
    int32_t XDpi = 0;
    int32_t YDpi = 0;
};
using TGflBitmapPtr = std::unique_ptr<TGflBitmap>;

// 1 pf1bit; 2, 3, 5..8 pf8bit; 4 pf4bit; 15, 16, 24, 32 their formats; else pfCustom.
int32_t ImgCnvrPixelFormatFromBits(int32_t Bits);
// 1 without the library; 0 when the file cannot be read.
int32_t ImgCnvrGetImageCount(const QString &FileName);
bool ImgCnvrLoadPreview(const QString &FileName, int32_t Width, int32_t Height, TBitmap *Bitmap,
                        TImageFileInfo &Info, int32_t ImageIndex);
// Image ImageIndex (page or frame) of the file, with its 256-entry palette and
// pixel format (pf1bit, pf4bit, pf8bit, pf24bit, pf32bit...).
bool ImgCnvrLoadImage(const QString &FileName, TGflBitmapPtr &Bitmap, tArrPal &Palette, int32_t &PixelFormat,
                      int32_t ImageIndex);
// Writes Bitmap in the format whose default extension is Ext; JPEG at
// Quality. A failed write leaves the file it was to replace as it was.
bool ImgCnvrSaveBitmap(const QString &FileName, const TBitmap *Bitmap, const QString &Ext, int32_t Quality);
// Bitmap reduced to 256 colours as an 8-bit BMP; FileName gets ".bmp".
bool ImgCnvrSaveBitmap8Bmp(QString &FileName, const TBitmap *Bitmap);
// Img as a file of Format (a Qt image format name) in FileName's place, put
// there only once written whole. Quality 1..100, or -1 for the format's own;
// Compression as the format knows it, -1 for its own.
bool ImgCnvrWriteImage(const QString &FileName, const QImage &Img, const QByteArray &Format, int32_t Quality = -1,
                       int32_t Compression = -1);
// Frame Index of a GIF file through giflib, drawn onto the canvas as the
// frames before it leave it, as an Indexed8 picture with that frame's own
// colour table (local, else global). Truncated: the frame's data ended early
// (the rows it lacks hold the background). Count, when given, receives the
// number of frames (counting reads all of them; Index -1 decodes none), and
// Screen the canvas size, FirstTable the colour table of the first frame. A
// frame the file lacks fails before any is decoded.
// Reason says why on failure: a canvas beyond the memory limit is "Bitmap
// size too big".
bool ImgCnvrGifRead(const QString &FileName, int32_t Index, QImage &Out, bool &Truncated, QString &Reason,
                    int32_t *Count = nullptr, QSize *Screen = nullptr, QList<QRgb> *FirstTable = nullptr);
int32_t ImgCnvrGifCount(const QString &FileName);
// How many times this run has decoded a GIF file's picture: what a route
// through the readers costs, for the tests.
int64_t ImgCnvrGifDecodes();
// A picture read by Qt from FileName checked against the file: the rows of
// an uncompressed BMP that the file lacks are set to zero, and a JPEG whose
// data ended early (JpegWarnings: what the decoder said, or no end marker
// after its scan) is noted. True when the file is truncated.
bool ImgCnvrCheckTruncated(const QString &FileName, const QByteArray &Format, const QStringList &JpegWarnings,
                           QImage &Img);
QString ImgCnvrGetOpenFilter();
QString ImgCnvrGetExportFilter();
QString ImgCnvrGetSaveFilter();

// The grey level of a colour: (30 R + 59 G + 11 B) div 100.
inline uint8_t ImgCnvrGrey(uint32_t R, uint32_t G, uint32_t B) { return uint8_t((30 * R + 59 * G + 11 * B) / 100); }

// ---- the format table behind the filters ----
struct TGflFormat {
    const char *QtName;      // Qt's reader or writer name
    const char *Description; // worded so that the filter rules apply
    const char *Extensions;  // ';'-separated, the default first
};
// Formats the readers (Readable) or writers offer, in table order.
QList<const TGflFormat *> ImgCnvrFormats(bool Readable);
