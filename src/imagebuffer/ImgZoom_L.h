#pragma once
// Zoom codes of images: lookups over the 47-step zoom table of Img_H (codes
// -24..-2 reduce by the code's magnitude, 1..24 enlarge; there is no 0 or
// -1), steps between codes, the free zoom factor of buffers that zoom their
// images to the window, the divisor of a code, array sizes reduced by it and
// the reduction that brings large images within ZoomReduceLimit pixels.
#include "core/Img_H.h"

#include <QtCore/QString>
#include <cstdint>

// Longest side that ZoomReduceToLimit leaves unreduced.
constexpr int32_t ZoomReduceLimit = 4096;

// Index 0..46 of Code in the table; ImgZoomDefIndex (code 1) for a code that
// is not in it.
int32_t ZoomCodeIndex(int32_t Code);
// 1.0 for a code that is not in the table.
double ZoomCodeToFactor(int32_t Code);
// The percent text ("25%", "9%" for 1/11); "100%" for a code not in the table.
QString ZoomCodeToText(int32_t Code);
// Direction 0: ZoomCodeIndex(Code); above 0 the index of the next larger code
// in the table, below 0 of the next smaller one. The ends stay where they are
// and a code with no step in that direction gives ImgZoomDefIndex.
int32_t ZoomStepIndex(int32_t Code, int32_t Direction);

// The image's zoom code (ZoomCoeffImg) and free zoom factor (ImgZoomVal).
// ERangeError for an index outside the slot array.
int32_t ImgGetZoom(PImgBuffer Buff, int32_t Index);
void ImgSetZoom(PImgBuffer Buff, int32_t Index, int32_t Code);
void ImgSetZoomFactor(PImgBuffer Buff, int32_t Index, double Value);
// The free factor when the buffer zooms its images to their windows, else
// the factor of the image's zoom code.
double ImgGetZoomFactor(PImgBuffer Buff, int32_t Index);
// The factor of the image's zoom code, whatever the buffer's switch.
double ImgGetZoomCodeFactor(PImgBuffer Buff, int32_t Index);

// -Code for a negative Code, else 1. Also for codes below -24, which the
// table does not hold.
void ZoomDivisor(int32_t Code, int32_t &Divisor);
// The array's width and height, each divided (integer division) by the
// code's divisor; 0, 0 for an invalid handle.
void ArrGetSizeZoomed(int32_t Handle, int32_t Code, int32_t &Width, int32_t &Height);
// Unchanged with code 1 when both sides are at most ZoomReduceLimit;
// otherwise the smallest divisor D >= 2 that brings the longer side within
// the limit, code -D, and each side divided by D (at least 1).
void ZoomReduceToLimit(int32_t Width, int32_t Height, int32_t &NewWidth, int32_t &NewHeight,
                       int32_t &Code);
