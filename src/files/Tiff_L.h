#pragma once
// Writing and reading the program's own TIFF container (see Tiff_H): pages of
// sorted tag entries, private tags counted from a base, tag data and strips.
//
// Writing: TiffCreate; per page TiffAddPage, TiffDeclareTags / TiffAddTag,
// TiffSortTags, TiffSetImageTags and the setters, then TiffWriteImage or
// TiffWritePage; TiffClose with Keep = success. Every tag is declared before
// a value longer than 4 bytes is set, and sorted before any setter runs.
//
// Reading: TiffOpen with the accepted bases; the getters and strip readers
// per page; TiffClose. Everything read from the file is checked before use:
// an entry of an unknown type or whose data does not lie in the file reads as
// missing, and no reader raises.
#include "files/Tiff_H.h"

#include <QtGui/QImage>
#include <cstdint>
#include <span>

// ---- bytes ------------------------------------------------------------------
bool TiffWriteBuf(tTiffFile &Tiff, int64_t Count, const void *Data);
bool TiffReadBuf(tTiffFile &Tiff, int64_t Count, void *Data);
int64_t TiffGetPos(tTiffFile &Tiff);
int64_t TiffGetSize(tTiffFile &Tiff);
// On a stream false past its end.
bool TiffSeek(tTiffFile &Tiff, int64_t Position);
// Tag as stored (no base added). False, with the insertion point, when absent.
bool TiffFindTag(const tTiffFile &Tiff, int32_t Page, uint16_t Tag, int32_t &Index);
bool TiffClearPage(tTiffFile &Tiff, int32_t Page);

// ---- writing ----------------------------------------------------------------
// With a Stream the container is appended to it (its position must be its
// end); else FileName is written anew: an existing FileName stays as it was
// until TiffClose keeps the new one, and one that may not be written is refused.
bool TiffCreate(const QString &FileName, int32_t Base, tTiffFile &Tiff, QIODevice *Stream = nullptr);
bool TiffAddPage(tTiffFile &Tiff);
// The 21 standard tags (StripByteCounts among them) and private tags
// 0..240; Color 0 or 1.
bool TiffDeclareTags(tTiffFile &Tiff, int32_t Color);
bool TiffAddTag(tTiffFile &Tiff, int32_t Tag, int32_t DataType, int64_t Count, bool Private);
bool TiffSortTags(tTiffFile &Tiff);
bool TiffSetImageTags(tTiffFile &Tiff, int32_t Color, int32_t Width, int32_t Height, int32_t Bits);
// Writes the page buffer, then the strips one after another. A page already
// written is rewritten in place; false when that would change its size.
bool TiffWritePage(tTiffFile &Tiff, std::span<const void *const> Buffers = {},
                   std::span<const uint32_t> Sizes = {});
// Item size and type to store the array's items as.
struct tTiffLayout {
    int32_t ItemSize = 0;
    int32_t ItemType = 0;
};
// Encoding 0 raw, 1 block codec, 2 block codec then zlib, 3 zlib.
bool TiffWriteImage(tTiffFile &Tiff, int32_t Handle, int32_t Encoding, const tTiffLayout *Layout = nullptr);
// False when a kept file could not take FileName's place (then nothing is kept).
bool TiffClose(tTiffFile &Tiff, bool Keep);

// Setters: false, changing nothing, for a tag that was not declared.
bool TiffSetTagData(tTiffFile &Tiff, int32_t Tag, int32_t DataType, int64_t Count, const void *Data, bool Private);
// For a tag set before with the same size: its bytes are replaced in place.
bool TiffUpdateTagData(tTiffFile &Tiff, int32_t Tag, int32_t DataType, int64_t Count, const void *Data,
                       bool Private);
bool TiffSetTagAnsi(tTiffFile &Tiff, int32_t Tag, const QByteArray &Value, bool Private);
bool TiffSetTagWide(tTiffFile &Tiff, int32_t Tag, const QString &Value, bool Private);
bool TiffSetTagShort(tTiffFile &Tiff, int32_t Tag, uint16_t Value, bool Private);
bool TiffSetTagLong(tTiffFile &Tiff, int32_t Tag, int32_t Value, bool Private);
bool TiffSetTagDWord(tTiffFile &Tiff, int32_t Tag, uint32_t Value, bool Private);
bool TiffSetTagFloat(tTiffFile &Tiff, int32_t Tag, float Value, bool Private);
bool TiffSetTagDouble(tTiffFile &Tiff, int32_t Tag, double Value, bool Private);
bool TiffSetTagInt64(tTiffFile &Tiff, int32_t Tag, int64_t Value, bool Private);
// Without a bitmap (or an empty one) 4 zero bytes.
bool TiffSetTagBitmap(tTiffFile &Tiff, int32_t Tag, const QImage *Bitmap, bool Private);
bool TiffSetTagGraphic(tTiffFile &Tiff, int32_t Tag, const tTiffGraphic *Graphic, bool Private);
// The array's whole data block. False for arrays of texts or pointers, whose
// items mean nothing in a file.
bool TiffSetTagArr(tTiffFile &Tiff, int32_t Tag, int32_t Handle, bool Private);

// ---- reading ----------------------------------------------------------------
// Bases in the order to try; the first one present as a tag decides. Kind 0
// keeps every page. True when a page was kept; on false the container is closed.
bool TiffOpen(const QString &FileName, tTiffFile &Tiff, uint32_t Kind, std::span<const int32_t> Bases,
              int32_t &PageCount, QIODevice *Stream = nullptr);
bool TiffGetTagInfo(tTiffFile &Tiff, int32_t Page, int32_t Tag, int32_t &DataType, uint32_t &Count, bool Private);
bool TiffGetTagSize(tTiffFile &Tiff, int32_t Page, int32_t Tag, int64_t &Size, bool Private);
// At most Length bytes of the tag's data into Buffer.
bool TiffGetTagData(tTiffFile &Tiff, int32_t Page, int32_t Tag, void *Buffer, int64_t Length, bool Private);
bool TiffGetTagAnsi(tTiffFile &Tiff, int32_t Page, int32_t Tag, QByteArray &Value, const QByteArray &Default,
                    bool Private);
bool TiffGetTagWide(tTiffFile &Tiff, int32_t Page, int32_t Tag, QString &Value, const QString &Default, bool Private);
bool TiffGetTagShort(tTiffFile &Tiff, int32_t Page, int32_t Tag, uint16_t &Value, uint16_t Default, bool Private);
bool TiffGetTagDWord(tTiffFile &Tiff, int32_t Page, int32_t Tag, uint32_t &Value, uint32_t Default, bool Private);
bool TiffGetTagLong(tTiffFile &Tiff, int32_t Page, int32_t Tag, int32_t &Value, int32_t Default, bool Private);
bool TiffGetTagFloat(tTiffFile &Tiff, int32_t Page, int32_t Tag, float &Value, float Default, bool Private);
bool TiffGetTagDouble(tTiffFile &Tiff, int32_t Page, int32_t Tag, double &Value, double Default, bool Private);
bool TiffGetTagInt64(tTiffFile &Tiff, int32_t Page, int32_t Tag, int64_t &Value, int64_t Default, bool Private);
// Only an entry of type DOUBLE.
bool TiffGetTagDoubleTyped(tTiffFile &Tiff, int32_t Page, int32_t Tag, double &Value, double Default, bool Private);
bool TiffGetTagBitmap(tTiffFile &Tiff, int32_t Page, int32_t Tag, QImage *Bitmap, bool Private);
bool TiffGetTagGraphic(tTiffFile &Tiff, int32_t Page, int32_t Tag, tTiffGraphic *Graphic, bool Private);
// Into the array's data block when its size equals the tag's.
bool TiffGetTagArr(tTiffFile &Tiff, int32_t Page, int32_t Tag, int32_t Handle, bool Private);

// ---- strips -----------------------------------------------------------------
struct tTiffStripLayout {
    int32_t StripCount = 0;
    int64_t StripBytes = 0;
    int64_t ItemsPerStrip = 0;
    int32_t Samples = 1;
    int32_t Bits = 0;
    int32_t Photometric = 1;
};
// Strips of whole items of about 4 MiB over the array's items.
constexpr int64_t TiffStripSize = 4194304;
constexpr int32_t TiffMaxStrips = 10000;
bool TiffCalcStrips(int32_t Handle, int32_t ItemSize, int32_t ItemType, tTiffStripLayout &L);
// The layout of strips of whole rows of about 4 MiB (at least one row),
// which packed strips take; X and Y at least 1.
void TiffRowStrips(int32_t X, int32_t Y, int32_t ItemSize, tTiffStripLayout &L);
// The page's pixel data into the array, which has the page's dimensions and
// item type. False unless every item was read.
bool TiffReadImage(tTiffFile &Tiff, int32_t Page, int32_t Handle);
// Where the first strip begins: StripOffsets' first value.
bool TiffFirstStrip(tTiffFile &Tiff, int32_t Page, uint32_t &First);
// Unencoded data from StripOffsets.
bool TiffReadRawImage(tTiffFile &Tiff, int32_t Page, int32_t Handle);
// Consecutive strips from StripOffsets into the caller's buffers.
bool TiffReadStrips(tTiffFile &Tiff, int32_t Page, std::span<void *const> Buffers, std::span<const uint32_t> Sizes);
// The whole items of a decoded strip into the array from item ItemIndex on,
// up to its last item; advances ItemIndex. True.
bool TiffPutStripItems(int32_t Handle, const void *Data, int64_t Length, int64_t &ItemIndex);
// Test seam: the workers that code strips (0: one per processor).
void TiffSetStripWorkers(int32_t Count);
