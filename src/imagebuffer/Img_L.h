#pragma once
// Image slots: making a slot a fresh image with its three data arrays,
// default tools and headers, destroying it, resizing and clearing it, and the
// operations on its data, file and operating headers. Images are addressed as
// (buffer, index); the caller passes a valid index unless stated. Main thread
// only.
#include "core/Img_H.h"

#include <cstdint>

// Size of the list preview bitmap of every image.
constexpr int32_t ImgPreviewBmpSize = 128;
constexpr uint32_t ImgPreviewBkgColor = 0xC0C0C0;

// The file-header pixel-format bit of an item type; 0 for other types.
int32_t ImgPixelFormatFlag(int32_t ItemType);
// Item types 13, 15 and 16.
bool ImgItemTypeIsRGB(int32_t ItemType);

// Makes slot Index a fresh image of Width x Height of the buffer's data type.
// The slot's handles are -1 until their arrays exist. False when an array
// could not be created: the failure is logged, the arrays made so far are
// freed and the slot holds no arrays.
bool ImgInit(PImgBuffer Buff, int32_t Index, int32_t Width, int32_t Height);
// Frees everything the slot owns: window, overlay, arrays (handles -1),
// extension blocks, tools and preview.
void ImgDestroy(PImgBuffer Buff, int32_t Index);
// DataType -1 keeps the item type. A locked image is refused (false) with a
// message, unless nothing would change. The pixel data are not cleared.
bool ImgSetSize(PImgBuffer Buff, int32_t Index, int32_t Width, int32_t Height, int32_t DataType);
// Empties the image at Width x Height (below 1: the sensor's normal size) and
// gives it the defaults of a new image; nothing for a locked image.
void ImgClear(PImgBuffer Buff, int32_t Index, int32_t Width, int32_t Height);
// The data header of a new image in place of the slot's (its extension
// container kept, emptied): nothing of the image it held before, such as
// its pixel size or magnification, stays with what is read into it next.
void ImgDataHdrRenew(PImgBuffer Buff, int32_t Index);

// The pixel array's size, also stored in Xsize / Ysize.
int32_t ImgUpdateWidth(PImgBuffer Buff, int32_t Index);
int32_t ImgUpdateHeight(PImgBuffer Buff, int32_t Index);
bool ImgGetSize(PImgBuffer Buff, int32_t Index, int32_t &Width, int32_t &Height);

// A free-standing data header.
void ImgDataHdrInit(TDataHdrImg &Hdr);
void ImgDataHdrClearTexts(TDataHdrImg &Hdr);
void ImgDataHdrFinal(TDataHdrImg &Hdr);
void ImgDataHdrCopy(TDataHdrImg &Dest, const TDataHdrImg &Src);
// The renderer's reset (type -1) and complete copy of a range palette, for the
// data headers; empty until the program block installs them. Without them a
// reset leaves an empty palette and a copy copies the record as it stands, so
// nothing is lost.
extern void (*ImgRangePalInitHook)(tRangePalette &Pal);
extern void (*ImgRangePalCopyHook)(const tRangePalette &Src, tRangePalette &Dest);

void ImgFileHdrInit(TFileHdrImg &Hdr);
void ImgCopyFileHdr(PImgBuffer DestBuff, int32_t DestIndex, PImgBuffer SrcBuff, int32_t SrcIndex);
// The data header between slots; the arrays and the other headers stay.
void ImgCopyHeader(PImgBuffer DestBuff, int32_t DestIndex, PImgBuffer SrcBuff, int32_t SrcIndex);
// Tools and the view part of the operating header.
void ImgCopyViewSettings(PImgBuffer DestBuff, int32_t DestIndex, PImgBuffer SrcBuff,
                         int32_t SrcIndex);
// Empties the tool list of a free-standing operating header.
void ImgOprHdrFinal(tOprHdrImg &Hdr);

int32_t ImgGetFileFlags(PImgBuffer Buff, int32_t Index);
void ImgSetFileFlags(PImgBuffer Buff, int32_t Index, int32_t Value);
void ImgClearFileFlags(PImgBuffer Buff, int32_t Index, int32_t Mask);
void ImgAddFileFlags(PImgBuffer Buff, int32_t Index, int32_t Mask);

// Fills the preview with ImgPreviewBkgColor.
void ImgClearPreview(PImgBuffer Buff, int32_t Index);

// ---- the microscope information strip burnt into the data ----
// Adds the strip as rows below the image data; false, nothing changed, when
// there is nothing to show or the new data cannot be made.
bool ImgBurnEmInfo(PImgBuffer Buff, int32_t Index, int32_t &StripHeight);
// Removes Count rows from the bottom of the image data; refused (false,
// image unchanged) for a count outside 1..height-1 or when the new data
// cannot be made.
bool ImgRemoveBottomRows(PImgBuffer Buff, int32_t Index, int32_t Count);
