#pragma once
// Grey levels of the tiles matched across their seams without touching the
// pixels: each tile carries corrections, in percent of its range, of the low
// and high end of the range through which it is shown and stitched. They are
// found by matching the 10 and 90 percent points of the overlap's histograms,
// tile after tile along a chain from one start tile.
#include "panorama/Panorm_H.h"

#include <cstdint>
#include <vector>

extern bool PnrmBrightnessLeveling;
extern double PnrmLevelLow, PnrmLevelHigh;

// The 10 percent points of a histogram of Bins + 1 entries over Count
// values: the first bin from below and from above where the running sum
// reaches a tenth of Count.
void PanormHistPercentiles(const std::vector<int64_t> &Hist, int32_t Bins, int64_t Count, int32_t &LowBin,
                           int32_t &HighBin);
// Corrections of the slave's range that map its overlap's 10 and 90 percent
// points onto the master's (the arrays under read sessions, positions in
// panorama pixels). False, with (0, 0), when the tiles do not overlap even
// moved a tenth of the slave's size towards each other. An overlap that is
// flat in either tile gives (0, 0): no correction.
bool PanormMatchOverlap(int32_t MasterData, int32_t SlaveData, int32_t MasterX, int32_t MasterY, int32_t SlaveX,
                        int32_t SlaveY, double MasterLow, double MasterHigh, double SlaveLow, double SlaveHigh,
                        double &LowPct, double &HighPct);
// The corrections that bring the slave tile's overlap to the master tile's
// grey levels (the master through its corrected range unless
// IgnoreMasterCorr); (0, 0) when either tile has no valid image.
void PanormTileCorrection(int32_t Master, int32_t Slave, double &LowPct, double &HighPct, bool IgnoreMasterCorr);
void PanormResetEqualization();
// Adds to the corrections of one tile, or of every tile for -1.
void PanormAddTileCorr(int32_t Tile, double DLow, double DHigh);

// Weights of every neighbour pair's link: with CalcWeights |L / 100| +
// |H / 100 + 1| of the pair's correction (1.7e38 for an overlap too small),
// else the overlap's area. Tiles at their own cells plus their shifts.
void PanormCalcEqualization(tNeighboursArr &Neighbours, bool CalcWeights);
// The whole equalisation: corrections from 0 along the chain of the link
// weights, the start tile keeping none; with PnrmBrightnessLeveling first
// every tile's pixels rescaled onto the medians of the tiles' minima and
// maxima.
void PanormEqualize();
