#pragma once
// The placed tiles stitched into one new image of the active buffer, and the
// seam comparison that decides which of two overlapping tiles lies on top.
#include "panorama/Panorm_H.h"

#include <cstdint>

// Order -1 when B should lie on top of A: the signed difference A - B over
// the overlap's two outermost lines on B's side (Side: 2 left, 8 above,
// 6 right, 4 below, B seen from A) against the two on the other side; 1 for
// an overlap smaller than 3 x 3. Arrays under read sessions.
void PanormCompareSeams(int32_t DataA, int32_t DataB, int32_t AX, int32_t AY, int32_t BX, int32_t BY, int32_t Side,
                        int32_t &Order);
// Brings tile B to the front when the seam comparison asks for it.
void PanormFixOverlapOrder(int32_t TileA, int32_t TileB);

// Rectangles here have exclusive right and bottom edges. Full: the union of
// every tile at its position; Crop: within it, the area that the tiles of the
// border rows and columns cover. True when Crop is not empty.
bool PanormGetBounds(TRect &Full, TRect &Crop);
// An empty, unselected, unlocked image of the active buffer after the last
// placed one; -1 when none.
int32_t PanormFindResultSlot();
// The tiles, in drawing order, each through its corrected range mapped into
// the panorama range, copied into a new image of the active buffer (the whole
// bounds, or cropped). Stops with nothing left behind when the image cannot
// be made.
void PanormStitch(bool Crop);
