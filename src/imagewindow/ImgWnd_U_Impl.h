#pragma once
// Small helpers shared by the sources of the image-window logic.
#include "core/Img_H.h"
#include "core/Type_H.h"

#include <cmath>
#include <cstdint>

class TImgWnd;

namespace imgwnd {

// Rounded to the nearest integer, halves to even.
inline int32_t R(double X) { return int32_t(std::nearbyint(X)); }

// A font size in points as the canvas's (negative) pixel height.
inline int32_t PointHeight(int32_t Points) { return -R(Points * 96.0 / 72.0); }

// The window of the image, its zoom factor F (above 0) and the visible
// rectangle V of its image area; false without a window or a usable zoom.
bool ViewOf(PImgBuffer Buff, int32_t Index, TImgWnd *&W, double &F, TRect &V);
// The image pixels under the visible rectangle V at zoom F (right and bottom
// the edges after the last column and row shown): a window wider or higher
// than its image shows no pixel past the image's end.
TRect VisiblePart(PImgBuffer Buff, int32_t Index, const TRect &V, double F);

} // namespace imgwnd
