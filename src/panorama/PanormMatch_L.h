#pragma once
// How one tile (the slave) lies against a neighbour (the master): strips cut
// from the master's far edge and the slave's near edge are compared by the
// mean squared difference over every overlap depth and lateral shift, first
// on strips decimated to about 113 (or 225) pixels across, then at full
// resolution around that result, the fine search spread over the workers.
// Side code 6: the slave lies right of the master; 4: below it.
#include "panorama/Panorm_H.h"

#include <cstdint>

extern int32_t PnrmStripDepth;   // S, the strips' depth across the seam
extern int32_t PnrmMaxShift;     // M, the largest lateral shift searched
extern int32_t PnrmAlignSide;    // 6 or 4
extern bool PnrmMeanFilter, PnrmZeroMean, PnrmNormalize, PnrmBadSuperposition;
extern int32_t PnrmMasterRows, PnrmMasterCols, PnrmSlaveRows, PnrmSlaveCols;
extern double PnrmMasterMean, PnrmSlaveMean;
extern int32_t PnrmAlignZoom;       // Z, the coarse level's decimation step
extern int32_t PnrmCoarseDivisor;   // 113 or 225
extern TPoint PnrmCoarseMasterSize, PnrmCoarseSlaveSize; // X rows, Y columns
// The coarse search's best candidate, for the align-chain log.
extern double PnrmCoarseBestMean;
extern int32_t PnrmCoarseBestCount, PnrmCoarseBestOverlap, PnrmCoarseBestShift;
// Centre of the fine search, and its workers.
extern int32_t PnrmFineOverlap, PnrmFineShift, PnrmWorkerCount;

// The strip depth actually cut from a tile of W x H for the side: S, at most
// the tile's side across the seam less its one-pixel frame.
int32_t PanormStripRows(int32_t W, int32_t H);
// The strips of the master and of the slave (their arrays under a read
// session) for PnrmAlignSide; nothing for another side code.
void PanormCutMasterStrip(int32_t Handle);
void PanormCutSlaveStrip(int32_t Handle);
void PanormSubtractMean(tDoubleMatrix &Matrix, int32_t Rows, int32_t Cols, double Mean);
// Min-max normalisation over the interior; nothing without a range.
void PanormNormalizeStrip(tDoubleMatrix &Matrix, int32_t Rows, int32_t Cols);
// The coarse step from both tiles' sizes, and the master's coarse strip.
bool PanormPrepareCoarse(int32_t MasterHandle, int32_t SlaveHandle);
bool PanormDecimate(const tDoubleMatrix &Source, tDoubleMatrix &Dest, int32_t Step, TPoint &Size);
// The slave's displacement against the master: side 6 puts its top-left
// pixel at master column Wm + DX, row DY; side 4 at column (Wm - Ws) + DX,
// row Hm + DY. The best score is the result. When no candidate has a pixel
// pair to compare (strips too shallow), the overlap is the strip depth,
// without lateral shift, and the result is infinite.
double PanormFindShift(int32_t &DX, int32_t &DY);
