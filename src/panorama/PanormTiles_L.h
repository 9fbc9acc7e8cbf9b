#pragma once
// Placement of the equally sized images of the active buffer on the panorama
// grid and the operations on the tile tables of Panorm_H: checks, traversal,
// signatures, positions, zoom, moving, drawing order, swapping, the pair tile,
// the panorama channel and the ranges. Main thread only. Tile indexes outside
// the tables (0..1023) are ignored by every operation.
#include "panorama/Panorm_H.h"

#include <QtCore/QString>

#include <cstdint>

// Id of the "Panorama_ServerEP" server, registered when absent.
intptr_t PanormGetServerID();

// The checks before a placement on the active buffer, each failure shown in
// the error box: empty buffer, illegal grid, too few (selected) images, more
// than 1024 tiles, and with CheckSizes images of unequal size (the first
// such image becomes the active one).
bool PanormCheckPlace(int32_t Nx, int32_t Ny, bool CheckSizes);
// The tile of the K-th placed candidate on a grid walked by Path (0 HorzLine,
// 1 VertLine, 2 HorzSnake, 3 VertSnake) from Corner (0 top-left,
// 1 bottom-left, 2 top-right, 3 bottom-right); K itself for another Path or
// Corner.
int32_t PanormTraversal(int32_t K, int32_t Nx, int32_t Ny, int32_t Corner, int32_t Path);
// Places the images (the selected ones when any is selected) of the active
// buffer on the Nx x Ny grid.
void PanormPlace(int32_t Nx, int32_t Ny, int32_t Corner, int32_t Path);
void PanormReset();

// Signatures: the image's file path in upper case, "::", and the bits of its
// acquisition time as 64 hexadecimal digits. False and "" for a tile without
// a valid image.
bool PanormTileSign(int32_t Tile, QString &Sign);
void PanormStoreSigns();
// 0 equal, 1 another file, 2 the same file with another acquisition time.
int32_t PanormCompareSign(const QString &A, const QString &B);
// True when no tile shows another file than at placement; a re-acquired
// image takes its new signature (and with UpdateRange its new range and no
// corrections).
bool PanormCheckBuffer(bool UpdateRange, bool ShowMessage);

int32_t PanormTileImage(int32_t Tile);
int32_t PanormCurTileImage();
// The tile showing image ImgIndex of the active buffer, -1 none.
int32_t PanormFindTile(int32_t ImgIndex);
void PanormGetImgPos(int32_t ImgIndex, int32_t &X, int32_t &Y);
void PanormSetImgPos(int32_t ImgIndex, int32_t X, int32_t Y);
bool PanormGetImgSize(int32_t ImgIndex, int32_t &W, int32_t &H);
void PanormGetTileSize(int32_t Tile, int32_t &W, int32_t &H);
// Cell (Col, Row): its origin is the sum of the widths of the columns left of
// it and of the heights of the rows above; its size that column's width and
// that row's height.
void PanormCellOrigin(int32_t Col, int32_t Row, int32_t &X, int32_t &Y);
void PanormCellSize(int32_t Col, int32_t Row, int32_t &W, int32_t &H);
// Tile t at its cell's origin plus its image's mount shift.
void PanormTilePos(int32_t Tile, int32_t &X, int32_t &Y);
void PanormZoomToView(int32_t Zoom, int32_t &X, int32_t &Y);
void PanormZoomToImage(int32_t Zoom, int32_t &X, int32_t &Y);
void PanormMakeTileRect(TPnrmTileRect &R, int32_t Left, int32_t Top, int32_t Width, int32_t Height);
// Moves a tile by a drag of DX, DY screen pixels at ZoomPnrm: at an
// enlarging zoom the image pixels moved are the screen pixels divided by the
// zoom, the rest carried to the next move of the same tile.
void PanormMoveTile(int32_t Tile, int32_t DX, int32_t DY);

void PanormBringToFront(int32_t Tile);
void PanormSendToBack(int32_t Tile);
int32_t PanormDrawPos(int32_t Tile);
// Exchanges the images (and their tables) of two tiles; each cell keeps its
// shift and position.
void PanormSwapTiles(int32_t A, int32_t B);

void PanormSetPairTile(int32_t Tile);
void PanormClearPairTile();
int32_t PanormGetPairTile();
// Posts panorama event 3 (activate ImgIndex of the active buffer); nothing
// for -1.
void PanormPostActivate(int32_t ImgIndex);

void PanormSetRange(double Low, double High);
void PanormGetRange(double &Low, double &High);
void PanormGetTileRange(int32_t Tile, double &Low, double &High);
void PanormSetTileRange(int32_t Tile, double Low, double High);
void PanormGetTileCorr(int32_t Tile, double &LowPct, double &HighPct);
void PanormSetTileCorr(int32_t Tile, double LowPct, double HighPct);
