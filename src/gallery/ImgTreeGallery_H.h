#pragma once
// Declarations shared by the gallery units: the gallery file extension, the
// record the preview loader fills, the two loader callbacks and the slot checks.
#include <QtCore/QString>
#include <QtGui/QImage>

#include <cstdint>
#include <functional>

// The extension of gallery files.
inline constexpr char GlrFileExt[] = ".glr";

struct tGlrFileInfo {
    int32_t ImgSizeX = 0;
    int32_t ImgSizeY = 0;
    int32_t SeriesLen = 0;
    int32_t BitsPerPixel = 0;
    bool IsImage = false;
    QString FileComment;
};

// Draws the large and the small preview of a file into the two images at the
// given square sizes and fills the record; true when it produced previews.
using tOnLoadPreviewGlyps = std::function<bool(const QString &FileName, QImage &LargeGlyph, QImage &SmallGlyph,
                                               int32_t LargeGlyphSize, int32_t SmallGlyphSize,
                                               tGlrFileInfo &GlrFInfo)>;
// True when the file's header could be read.
using tOnLoadFileInfo = std::function<bool(const QString &FileName, int32_t &nSeriesLen, int32_t &nImgWidth,
                                           int32_t &nImgHeight, int32_t &nBitsPerPixel)>;

// Galleries are addressed as (Number 0..3, Kind 0..1).
constexpr int32_t GalleryNumberCount = 4;
constexpr int32_t GalleryKindCount = 2;

inline bool GalleryKindValid(int32_t Kind) { return Kind >= 0 && Kind < GalleryKindCount; }
inline bool GallerySlotValid(int32_t Number, int32_t Kind)
{
    return Number >= 0 && Number < GalleryNumberCount && GalleryKindValid(Kind);
}
