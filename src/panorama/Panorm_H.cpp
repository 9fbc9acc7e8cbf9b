/*
 * Holds the one copy of the panorama engine's shared state and the two calls that start and end
 * its use. PanormInit resets the tile tables but leaves grid, zoom, overlap and order alone;
 * PanormDone releases what owns memory and leaves the numeric tables as they are.
 */
#include "panorama/Panorm_H.h"

int32_t PnrmTileCount = 0;
int32_t NxPnrm = 1, NyPnrm = 1;
int32_t ZoomPnrm = -4;
int32_t Overlapping = 10;
int32_t PnrmPlaceOrder = 0;
int32_t PnrmStartCorner = 0;
// Static storage starts as zeros, and 0 is a valid index, so these tables mean "none" only once
// PanormInit has written -1.
std::array<int32_t, PnrmMaxTiles> PnrmTileImg;
std::array<int32_t, PnrmMaxTiles> PnrmDrawOrder;
std::array<TPoint, PnrmMaxTiles> PnrmTileSize;
std::array<int32_t, PnrmMaxTiles> PnrmGridSize;
std::array<TPnrmTileRect, PnrmMaxTiles> PnrmTileRects;
std::array<TPnrmTileRange, PnrmMaxTiles> PnrmTileRange;
std::array<float, PnrmMaxTiles> PnrmTileCorrLow, PnrmTileCorrHigh;
std::array<QString, PnrmMaxTiles> PnrmTileSign;
int32_t PnrmCurTile = -1;
int32_t PnrmPairTile = -1;
QImage PnrmBitmap;
double PnrmRangeLow = 0, PnrmRangeHigh = 0;
intptr_t EvtPanoramaServerID = -1;

QStringList PnrmAlignLog, PnrmContrastLog, PnrmGrayDebugLog;
tDoubleMatrix PnrmMasterStrip, PnrmSlaveStrip, PnrmCoarseMaster, PnrmCoarseSlave;

void PanormInit()
{
    PnrmTileRects.fill({});
    PnrmTileRange.fill({});
    PnrmDrawOrder.fill(-1);
    PnrmTileImg.fill(-1);
    PnrmTileCorrLow.fill(0);
    PnrmTileCorrHigh.fill(0);
    PnrmTileSign.fill({});
    PnrmTileSize.fill({});
    PnrmGridSize.fill(0);
    // The grid keeps its values, so 1 by 1 can stand beside a count of 0.
    PnrmTileCount = 0;
    PnrmCurTile = PnrmPairTile = -1;
    PnrmAlignLog.clear();
    PnrmContrastLog.clear();
    PnrmGrayDebugLog.clear();
}

void PanormDone()
{
    PnrmAlignLog.clear();
    PnrmContrastLog.clear();
    PnrmGrayDebugLog.clear();
    // Pointers, because a list of the matrices themselves would clear copies.
    for (tDoubleMatrix *M : {&PnrmMasterStrip, &PnrmSlaveStrip, &PnrmCoarseMaster, &PnrmCoarseSlave})
        M->clear();
    PnrmTileSign.fill({});
    PnrmBitmap = QImage();
}
