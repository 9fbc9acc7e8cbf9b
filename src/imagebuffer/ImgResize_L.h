#pragma once
// Resizing the pixels of one data array into another by a zoom factor per
// axis. Whole-number factors take exact methods (replication or bilinear
// interpolation when enlarging, picking or block averaging when reducing);
// any other factor resamples by the nearest pixel or, in summing mode, by
// interpolation along enlarged axes and area averaging along reduced ones.
// Colour arrays (RGB24, RGB48, RGBF32) are computed per channel; every other
// item type on one value per pixel. The result keeps the source's item type.
#include <cstdint>

enum : uint8_t {
    ZoomModeResample = 0,
    ZoomModeSumming = 1,
};

// Dst (reshaped to the result) receives Src resized by ZoomX, ZoomY. False
// unless 1e-7 < ZoomX, ZoomY <= 1e7, for arrays that cannot be read or
// reshaped, and for a whole-number enlargement in a mode other than 0 and 1;
// other factors in such a mode do nothing and give true. Dst may be Src.
bool ImgZoomResample(int32_t Dst, int32_t Src, double ZoomX, double ZoomY, uint8_t Mode);

// The source span of output index A for factor S over N source indexes, as
// the summing resampling uses it: first index P, last index Q and the weight
// R of Q.
void ImgZoomSrcSpan(int32_t A, double S, int32_t N, int32_t &P, int32_t &Q, double &R);
