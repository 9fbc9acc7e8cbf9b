#pragma once
// The texture of a tile's edge strips, the neighbour grid of the placed tiles
// and the chain grown over it from the best-textured pair of neighbours,
// always joining the free neighbour across the seam of most texture.
#include "panorama/Panorm_H.h"

#include <cstdint>

// Distance between the pixels the texture compares: 1, 5 or 10.
extern int32_t PnrmTextureStep;

// Texture of the strip of Width pixels on the side (code 2, 4, 6, 8) of the
// array (under a read session): the mean absolute difference of pixels
// PnrmTextureStep apart, divided by the strip's range; 0 for a flat strip.
double PanormStripTexture(int32_t Handle, int32_t Side, int32_t Width);
// NxPnrm columns of NyPnrm cells, each side's neighbour tile (or -1) set, the
// values 0 and no cell used.
void PanormNeighboursInit(tNeighboursArr &Grid);
// Cell (X + DX, Y + DY) lies in the Nx x Ny grid and has not joined.
bool PanormNeighbourFree(const tNeighboursArr &Grid, int32_t Nx, int32_t Ny, int32_t X, int32_t Y, int32_t DX,
                         int32_t DY);
// The chain over the grid's side values: one link per cell but the start,
// in the order the cells joined, each master joined before its slave.
void PanormBuildChain(tNeighboursArr &Grid, int32_t Nx, int32_t Ny, tLinkDynPointArr &Links);
