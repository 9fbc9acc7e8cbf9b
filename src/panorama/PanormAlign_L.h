#pragma once
// The align processes: the overlap matcher run for every pair of neighbouring
// tiles that a row, a grid (in the order of the texture chain) or a single
// pair needs, the results written as the tiles' mount shifts; around them the
// busy flag, the reset of shifts and corrections and the nominal layout.
#include "panorama/Panorm_H.h"

#include <cstdint>

// Every aligned slave gets a new tile correction.
extern bool PnrmAutoEqualize;

void PanormSetBusy();
void PanormClearBusy();
// Sets the busy flag for its life; on every exit, an exception's included,
// the progress window is hidden and the flag cleared.
class TPanormBusyGuard {
public:
    TPanormBusyGuard();
    ~TPanormBusyGuard();
    TPanormBusyGuard(const TPanormBusyGuard &) = delete;
    TPanormBusyGuard &operator=(const TPanormBusyGuard &) = delete;
};
void PanormProcessMessages();

void PanormResetShifts();
void PanormResetTileCorr();
bool PanormHasShifts();
// Each tile at its left (first row) or upper neighbour's shift less Percent of
// its width (three quarters of that of its height), at most half the tile;
// nothing for a non-zero Percent when any tile is shifted already.
void PanormSetNominalShifts(int32_t Percent);

// The displacement of the slave tile against the master (side code 6: right
// of it, 4: below), the strips zero-meaned and normalised as switched when
// Prepared is set; Quality, when given, how well the two tiles agree where
// the displacement lays them (PanormMatchQuality).
void PanormMeasurePair(int32_t Master, int32_t Slave, int32_t Side, bool Prepared, int32_t &DX, int32_t &DY,
                       double *Quality = nullptr);
// Size correction of two neighbouring tiles (0, 0 for equal sizes).
TPoint PanormPairSizeCorrection(int32_t A, int32_t B);

// A pair whose tiles do not match where the measured displacement lays them
// goes to PnrmPoorLinks, and its slave keeps its position before the align
// against its master (the moving tile of a pair its own position); the
// row's or the chain's first tile then keeps its position too.
void PanormAlignLine();
void PanormAlignGrid();
void PanormAlignPair(int32_t Fixed, int32_t Moving);
// The panorama window's Align: strip depth and largest shift from Overlapping,
// then the nominal layout (a depth below 2), the pair (current and pair tile
// set) or the row or grid; under the busy flag.
void PanormAlign();
