#pragma once
// The Cursor tool: the cross-hair of an image, one per image.
#include "core/Img_H.h"
#include "imagebuffer/Geometry_L.h"

#include <cstdint>

// Where a Cursor tool is held (MouseToolPos): while the magnifier shows,
// the corners and sides of its square (RectHitTestPts' codes, ht...), which
// size it; anywhere else the cross moves to the mouse.
enum TCursorHitPlace : int32_t { hpCursorCross = htOutside };

void ToolCursorInit();

// Whether window point (X, Y) of the image at its zoom lies within the pick
// distance of the cross as drawn, or on the magnifier square's border while
// the magnifier shows. Unlike the kind's hit test, which takes the whole
// image (a click anywhere moves the cursor), this is where the cross is.
bool ToolCursorNearCross(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t X, int32_t Y);
