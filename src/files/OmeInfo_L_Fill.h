#pragma once
// Filling an image's OME metadata from its headers: the part of the OME
// record's code that reads image buffers, so it lives with the files.
#include "core/OmeInfo_L.h"

#include <QtCore/QString>
#include <cstdint>

struct TDataHdrImg;
struct TFileHdrImg;
struct tImgBuff;

// The OME pixel type of an image: the first data-type bit of the file
// header's Flags (0x1000, 0x20, 0x200, 0x4000, 0x10) names it; colour images
// (IndexPalette 8) take the translated colour names. Empty for no such bit.
QString OmePixelTypeText(const TDataHdrImg &DataHdr, const TFileHdrImg &FileHdr);
// Brings the OME metadata of image Index in line with its headers: creator,
// microscope, magnification, the voltage of a detector the metadata lists,
// operator, date, specimen, pixel type, sizes, bits and pixel size. An image
// without metadata is left alone (no object is made). ERangeError for an
// index outside the buffer. The document is rebuilt by the next BuildXML.
void OmeFillInfo(tImgBuff *Buffer, int32_t Index);
