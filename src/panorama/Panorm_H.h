#pragma once
// The panorama engine's shared state: the tile tables of the placement, the
// neighbour records of the alignment chain with the side conventions, the
// engine's logs and the strips of the overlap matcher. Main thread only,
// apart from the fine search's workers, which read the strips.
#include "core/Type_H.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QImage>

#include <array>
#include <cstdint>
#include <vector>

// Every per-tile table has this many entries.
inline constexpr int32_t PnrmMaxTiles = 1024;

// ---- sides -----------------------------------------------------------------
// Side index: 0 left, 1 top, 2 right, 3 bottom. Side code: 2 left, 8 top,
// 6 right, 4 bottom (the strips of a tile are named by code).
enum : int32_t { PnrmSideLeft = 0, PnrmSideTop = 1, PnrmSideRight = 2, PnrmSideBottom = 3 };
enum : int32_t { PnrmCodeLeft = 2, PnrmCodeBottom = 4, PnrmCodeRight = 6, PnrmCodeTop = 8 };
inline int32_t PanormOppositeSide(int32_t K) { return (K + 2) % 4; }
inline int32_t PanormSideCode(int32_t K)
{
    constexpr int32_t Codes[4] = {PnrmCodeLeft, PnrmCodeTop, PnrmCodeRight, PnrmCodeBottom};
    return K >= 0 && K < 4 ? Codes[K] : 0;
}
// The side index of a code; -1 for another number.
inline int32_t PanormSideOfCode(int32_t Code)
{
    for (int32_t K = 0; K < 4; ++K)
        if (PanormSideCode(K) == Code)
            return K;
    return -1;
}
// Column and row offsets of the neighbour in direction K.
inline TPoint PanormSideOffset(int32_t K)
{
    constexpr TPoint Offsets[4] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
    return K >= 0 && K < 4 ? Offsets[K] : TPoint{};
}

// ---- neighbour records -----------------------------------------------------
struct tNeighbourSide {
    int32_t Tile = -1;  // the neighbour's tile index, -1 none
    double Value = 0;   // texture of the strip, or an overlap measure
};
struct tNeighbourItem {
    std::array<tNeighbourSide, 4> NBours; // by side index
    bool bUsed = false;
};
// Indexed [column][row], the transposed order of PnrmItems.
using tNeighboursArr = std::vector<std::vector<tNeighbourItem>>;

// A link of the chain: slave cell S joins master cell M, lying on the master's
// side code Side; dX, dY the slave's displacement found for it.
struct tNBPoint {
    TPoint S;
    TPoint M;
    int32_t dX = 0, dY = 0;
    int32_t Side = 0;
};
using tLinkDynPointArr = std::vector<tNBPoint>;

// ---- tile tables -------------------------------------------------------------
struct TPnrmTileRect {
    int32_t Left = 0, Top = 0, Width = 0, Height = 0;
    TRect Rect; // inclusive right and bottom
};
struct TPnrmTileRange {
    double Low = 0, High = 0;
};

extern int32_t PnrmTileCount;       // NxPnrm * NyPnrm after a placement, 0 after a reset
extern int32_t NxPnrm, NyPnrm;      // grid of the last placement
extern int32_t ZoomPnrm;            // 1, 2, 4, 8, 16 enlarge; -2 .. -16 reduce
extern int32_t Overlapping;         // expected overlap in percent
extern int32_t PnrmPlaceOrder;      // 0 HorzLine, 1 VertLine, 2 HorzSnake, 3 VertSnake
extern int32_t PnrmStartCorner;     // 0 top-left, 1 bottom-left, 2 top-right, 3 bottom-right
extern std::array<int32_t, PnrmMaxTiles> PnrmTileImg;   // image of each tile, -1 none
extern std::array<int32_t, PnrmMaxTiles> PnrmDrawOrder; // tiles back to front, -1 none
extern std::array<TPoint, PnrmMaxTiles> PnrmTileSize;   // width (X), height (Y) at placement
// The NxPnrm column widths, then the NyPnrm row heights.
extern std::array<int32_t, PnrmMaxTiles> PnrmGridSize;
extern std::array<TPnrmTileRect, PnrmMaxTiles> PnrmTileRects;
extern std::array<TPnrmTileRange, PnrmMaxTiles> PnrmTileRange;
// Corrections of the low and high end of each tile's range, in percent of it.
extern std::array<float, PnrmMaxTiles> PnrmTileCorrLow, PnrmTileCorrHigh;
extern std::array<QString, PnrmMaxTiles> PnrmTileSign;
extern int32_t PnrmCurTile;  // current tile of the panorama window, -1 none
extern int32_t PnrmPairTile; // a 4-neighbour of the current tile, -1 none
extern QImage PnrmBitmap;    // the panorama view's drawing; null when none
extern double PnrmRangeLow, PnrmRangeHigh;
extern intptr_t EvtPanoramaServerID;

// ---- logs and matcher state ------------------------------------------------------
extern QStringList PnrmAlignLog, PnrmContrastLog, PnrmGrayDebugLog;
extern tDoubleMatrix PnrmMasterStrip, PnrmSlaveStrip, PnrmCoarseMaster, PnrmCoarseSlave;

// Start-up: the tile tables cleared (no image, no draw order, no correction,
// no signature), no tile, the logs empty. Done frees the logs, the strips and
// the signatures.
void PanormInit();
void PanormDone();
