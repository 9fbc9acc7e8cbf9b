#pragma once
// Changing the pixels of an image from another source: copying an image (or
// the part under its active Rectangle tool) from another image, converting an
// image to another pixel type with the scaling its value range needs, the grey
// image of a colour image, pasting a picture or an image reference from the
// clipboard, and undoing a stored drift shift. Main thread only.
//
// Pixel types handled: Byte, Word, Single, Double (monochrome) and RGB24,
// RGB48, RGBF32 (colour). Values reach their target by the line writer's
// rules: Byte and Word saturate and truncate toward zero, a colour value
// stored into a monochrome item becomes its grey value, and a colour pixel
// stored into RGB24 or RGB48 turns black when any channel is negative and
// white when any channel is above the type's maximum.
//
// Every operation that changes pixels clears the image's statistics and
// histogram flags, recomputes the statistics (or leaves them marked stale
// where stated) and posts the data-changed event 1013. Images are addressed
// as (buffer, index); every operation checks its indexes (ImgIndexValid) and
// does nothing for one outside the buffer.
#include "core/Img_H.h"

#include <cstdint>

// The private clipboard format that carries an image reference (ImgRefWrite)
// as UTF-16 text ended by a zero character.
inline constexpr const char *ImgClipboardFormat = "PictoraDataCopy";

// The share of pixels that the automatic contrast of a conversion to Byte
// cuts off at each end, in percent.
constexpr double ImgConvertCutPercent = 0.45;

// ---------------------------------------------------------------------------
// Copying.

// Copies image SrcIndex of SrcBuff into image DestIndex of DestBuff: pixels,
// x axis, extension blocks, headers, view settings, tools and a name made
// from the source's. When the source's current tool type is Rectangle and it
// has one, only the pixels inside its active Rectangle tool are copied (the
// corners in either order, cut to the source). A locked destination shows
// "<$Locked image can not be modified.$>" and is left alone. False when
// nothing was copied: a locked destination, an invalid index, the same pixel
// array on both sides, a rectangle wholly outside the source or a refused
// resize. Posts 1013, then 1003 and 1011.
bool ImgCopyFrom(PImgBuffer DestBuff, PImgBuffer SrcBuff, int32_t DestIndex, int32_t SrcIndex);
// The destination's pixel and x-axis arrays take the source's item types,
// sizes and contents. No events.
bool ImgCopyArrays(PImgBuffer DestBuff, PImgBuffer SrcBuff, int32_t DestIndex, int32_t SrcIndex);
// Gives the pixel array another item type at its current size; nothing is
// converted, the array holds zeros afterwards.
bool ImgSetItemType(PImgBuffer Buff, int32_t Index, int32_t ItemType);

// ---------------------------------------------------------------------------
// Converting.

// Converts the image in place to Type (one of the seven pixel types), with
// AutoContrast and UseDisplayRange as ImgConvertMonoArray takes them. The
// image keeps its pixel array (handle, tags, swap file). The file header's
// pixel-format flag follows Type, NumBits becomes 8 for Byte and RGB24, and
// the palette index is 8 for a colour Type, else 0. The lock is not tested
// (callers do). False, with the image as it was, when the image already has
// Type or the converter cannot convert it (no data, NumBits 0, another item
// type, no pixels). Posts 1011, then 1013.
bool ImgConvertDataType(PImgBuffer Buff, int32_t Index, int32_t Type, bool AutoContrast,
                        bool UseDisplayRange);
// Fills the destination with the source converted to Type (the display range
// is not used). The destination's file flags become Type's single flag,
// NumBits 8 for Byte and RGB24 (else the source's) and the palette index 8
// for a colour Type (else 0). The destination may be the source. A source of
// another item type is copied as it is (ImgCopyArrays). False, with the
// destination as it was, when the converter cannot convert the source.
// The destination's statistics are recomputed and 1011 posted when it lies in
// the current buffer (ActImgBuff); elsewhere they are left marked stale.
// 1013 is posted in both cases.
bool ImgCopyConvertFrom(PImgBuffer DestBuff, PImgBuffer SrcBuff, int32_t DestIndex,
                        int32_t SrcIndex, int32_t Type, bool AutoContrast);

// Writes image SrcIndex converted to Type into array Dst, which takes the
// source's width and height and item Type (one plane). Monochrome sources
// only (Byte, Word, Single, Double) with data, a non-zero NumBits and pixels.
// The source's statistics are made valid; its stored range is not changed.
// - Single or Double target, or Byte to Word: the values unchanged.
// - Byte target: lo..hi is the data range, the display range with
//   UseDisplayRange, or the data range narrowed by ImgHistCutBins with
//   AutoContrast; v becomes (v - lo) * 256 / (hi - lo), or 0 for hi = lo.
// - Any other target, with m its value count (ArrTypeHistSize): the values
//   unchanged when the maximum is at most m - 1. Otherwise, with top the
//   larger of 2^NumBits - 1 and the maximum, v * m / top when top exceeds m
//   (else unchanged), so that the top of the data lands on the top of the
//   target's range. Colour targets get the value in all three channels.
// False, with Dst untouched, when it cannot convert.
bool ImgConvertMonoArray(PImgBuffer SrcBuff, int32_t SrcIndex, int32_t Dst, int32_t Type,
                         bool AutoContrast, bool UseDisplayRange);
// The same for colour sources (RGB24, RGB48, RGBF32). A target of the
// source's own type gets a copy of the items; an RGBF32 target, or RGB48 from
// RGB24, the values unchanged. Otherwise lo and hi are the smallest and
// largest channel values of the image and range = hi - lo (1 below 1e-8):
// when range exceeds m - 1 every channel v becomes (v - lo) * (m - 1) / range,
// so the top of the data stays the top of the target's range; else every
// channel is shifted by lo when lo < 0, by hi - m + 1 when hi >= m, not at all
// otherwise. A monochrome target takes the grey value of the result.
bool ImgConvertColorArray(PImgBuffer SrcBuff, int32_t SrcIndex, int32_t Dst, int32_t Type);
// Narrows (Lo, Hi) by the histogram HistogWhole, built over (Lo, Hi): k is
// Percent of the image's pixels (rounded to nearest); the low bin is the one
// before the first bin at which the running count from bin 0 reaches k (0
// when bin 0 already does), the high bin likewise from bin 255 downward. Lo
// moves up by (Hi - Lo) / 255 per low bin, Hi down by as much per bin above
// the high bin, and the pair is put in order.
void ImgHistCutBins(PImgBuffer Buff, int32_t Index, double &Lo, double &Hi, double Percent);

// ImgColorToGrayFrom with the image as its own source.
bool ImgColorToGray(PImgBuffer Buff, int32_t Index);
// The destination becomes the grey image 0.3 R + 0.59 G + 0.11 B of a colour
// source: Byte for RGB24, Word for RGB48, Single for RGBF32, with palette
// index 0, the source's NumBits and the grey type's file flag. False, with
// nothing changed, for a monochrome source or one without data. Posts 1011,
// then 1013.
bool ImgColorToGrayFrom(PImgBuffer DestBuff, PImgBuffer SrcBuff, int32_t DestIndex,
                        int32_t SrcIndex);

// ---------------------------------------------------------------------------
// Pasting.

// Pastes the clipboard into the image. An image reference under
// ImgClipboardFormat naming a live buffer and images inside it copies its
// first image here (ImgCopyFrom); a reference that does not check out is
// ignored. Otherwise a picture on the clipboard makes the image an RGB24
// image of the picture's size with NumBits 8, posting 1003, 1013, the active
// tool's change events, 1007, 1011 and 1025. A locked image shows "<$Can not
// resize locked image!$>" and is left alone. True when something was pasted.
bool ImgPasteFromClipboard(PImgBuffer Buff, int32_t Index);

// ---------------------------------------------------------------------------
// Drift shift.

// Clears bWasShifted; with a stored drift shift (dx, dy) other than (0, 0)
// moves the pixels by (-dx, -dy) in place, 0 in the uncovered strips, and
// writes the saved edges back (ImgRestoreShiftedEdges). False when there was
// no shift to undo.
bool ImgUndoDriftShift(PImgBuffer Buff, int32_t Index);
// With a drift shift (dx, dy) other than (0, 0) and ShiftedColumns holding
// |dx| x height values and ShiftedRows |dy| x width values: writes the rows
// (dy < 0: rows 0 .. |dy| - 1, dy > 0: the last dy rows; row k takes values
// k * width on) and then the columns (likewise at the left or right edge;
// column k takes values k * height on, top to bottom) and sets the drift
// shift to (0, 0). False, with nothing written and the shift kept, when the
// counts do not match.
bool ImgRestoreShiftedEdges(PImgBuffer Buff, int32_t Index);
