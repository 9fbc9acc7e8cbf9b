#pragma once
// Program-wide table of bitmaps addressed by integer handles, so that records
// keep a plain integer and every access is checked against the slot's state.
// Valid handles run from 1; slot 0 is never handed out and freed slots are
// reused. A slot is locked while its bitmap is drawn onto another canvas or
// while its pixels are lent out (GraphResDetach ... GraphResAttach); a locked
// slot refuses whatever would change or expose its bitmap. Main thread only.
#include "imagebuffer/Canvas_L.h"

#include <QtCore/QList>
#include <QtGui/QImage>

#include <cstdint>
#include <memory>
#include <vector>

struct tGraphRes {
    int32_t ResType = -1; // 1 holds a bitmap, -1 free
    std::unique_ptr<TBitmap> Bmp;
    bool IsLock = false;
};

// What a bitmap lends another: its pixels, its mask and its colour table.
struct tBmpHandles {
    QImage Handle;
    QImage MaskHandle;
    QList<QRgb> Palette;
};

extern std::vector<std::unique_ptr<tGraphRes>> GraphResTable;

// Module start (slot 0, the shared go-between bitmap) and end (every bitmap
// freed, the table emptied). A second call does nothing.
void GraphResInit();
void GraphResDone();

// H := the first free slot from 1 (the table grows when none is free); a new
// bitmap of W x Hgt in PixelFormat (negative sizes count as 0). Always true.
bool GraphResNewBmp(int32_t &H, int32_t W, int32_t Hgt, int32_t PixelFormat);
// Frees the slot's bitmap; true also for an invalid handle.
bool GraphResFree(int32_t H);
bool GraphResIsValid(int32_t H);
bool GraphResIsBitmap(int32_t H);
bool GraphResIsLocked(int32_t H);
// The slot's bitmap (nullptr for a free slot); ERangeError outside the table.
TBitmap *GraphResGetBmp(int32_t H);

// The operations below refuse (false, nothing changed) unless H holds a
// bitmap and is not locked; exceptions are noted.

// The canvas drawing into the bitmap (DC := nullptr when refused).
bool GraphResGetDC(int32_t H, TCanvas *&DC);
// Row Row of the pixels; also false for a row outside the bitmap.
bool GraphResGetScanLine(int32_t H, int32_t Row, uint8_t *&P);
// A negative size counts as 1, 0 is kept.
bool GraphResSetSize(int32_t H, int32_t W, int32_t Hgt);
bool GraphResSetPixelFormat(int32_t H, int32_t PixelFormat);
// Switches to 8 bits, then applies Pal keeping the pixel indexes.
bool GraphResSetPalette(int32_t H, const tArrPal &Pal, bool Direct);
// The tables of schemes 0-6 and 9; every other code gives the grey ramp.
void GraphResSetPaletteScheme(int32_t H, int32_t Scheme);
// W >= 0 (Hgt >= 0) sets the width (height), a negative one keeps it; then the
// bitmap is filled with Color.
bool GraphResFill(int32_t H, int32_t W, int32_t Hgt, TColor Color);
// HDst takes a copy of HSrc's bitmap; needs two bitmaps, the locks are not
// looked at.
bool GraphResCopy(int32_t HDst, int32_t HSrc);
// HSrc stretched into R (drawing convention) on HDst's canvas; both unlocked.
bool GraphResStretchCopy(int32_t HDst, int32_t HSrc, const TRect &R);
// Draws the bitmap on DC at (X, Y) (stretched into R); the slot is locked for
// the span of the draw.
bool GraphResDrawToDC(TCanvas &DC, int32_t H, int32_t X, int32_t Y);
void GraphResStretchToDC(TCanvas &DC, int32_t H, const TRect &R);
// Takes the pixels out of the slot's bitmap into Hd and locks the slot.
bool GraphResDetach(int32_t H, tBmpHandles &Hd);
// Gives Hd to the slot's bitmap and unlocks it; needs a bitmap, the lock is
// not looked at.
bool GraphResAttach(const tBmpHandles &Hd, int32_t H);
// The slot's bitmap becomes a copy of Src (as GraphResAttach: unlocks).
bool GraphResAssignFrom(int32_t H, const TBitmap *Src);
// Dst (Pic) takes a copy of the slot's bitmap; refused, Dst unchanged, for a
// free, invalid or locked slot.
bool GraphResAssignTo(TBitmap *Dst, int32_t H);
bool GraphResAssignToPicture(QImage &Pic, int32_t H);

// The bitmap gives up (takes) its pixels, mask and table.
void BmpReleaseHandles(TBitmap &Bmp, tBmpHandles &Hd);
void BmpAttachHandles(TBitmap &Bmp, const tBmpHandles &Hd);
