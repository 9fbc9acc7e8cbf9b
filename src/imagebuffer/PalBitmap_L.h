#pragma once
// 8-bit bitmaps whose pixels index a palette: the built-in palette schemes,
// conversion of bitmaps to 8 bits, pixel reads and writes on 8- and 24-bit
// bitmaps, polygon masks and alpha blending of canvases.
//
// Routines that take a TBitmap *& create the bitmap when the caller passes
// nullptr; the caller owns and deletes it.
#include "imagebuffer/Canvas_L.h"

#include <cstdint>
#include <span>

// Palette scheme codes. Any code without a rule of its own gives the grey ramp.
enum : int32_t {
    schGrey = 0,
    schSolar = 1,
    schColdHot = 2,
    schRainbow = 3,
    schRed = 4,
    schGreen = 5,
    schBlue = 6,
    schUnknown = 7, // what PalFindScheme answers when no standard scheme matches
    schWhite = 9,
    schBandDown = 10, // band around a colour, bright to dark
    schBandUp = 11,   // band around a colour, dark to bright
};

// Palette entry <-> colour. A colour with the top bit set that is still
// negative after ColorToRGB throws ERangeError.
tColorEntry PalEntryFromColor(TColor Color);
TColor PalEntryToColor(const tColorEntry &E);
// 0xFFRRGGBB table of 256 entries and back.
QList<QRgb> PalToColorTable(const tArrPal &Pal);
void PalFromColorTable(const QList<QRgb> &Table, tArrPal &Pal);

bool BmpCreate8(TBitmap *&Bmp, int32_t W, int32_t H, int32_t Scheme);
// Size from the inclusive width and height of R.
bool BmpCreate8Rect(TBitmap *&Bmp, const TRect &R, int32_t Scheme);
bool BmpCreate24(TBitmap *&Bmp, int32_t W, int32_t H);
bool BmpCreate32(TBitmap *&Bmp, int32_t W, int32_t H);

// Fills Pal by the scheme's rule (Color is the centre of the bands 10 and 11);
// false only for nullptr.
bool PalBuild(int32_t Scheme, tArrPal *Pal, TColor Color);
// The first of 0, 1, 2, 3, 4, 5, 6, 9 whose palette equals Pal; 7 when none.
int32_t PalFindScheme(const tArrPal &Pal);
// The 256 colours as a ramp across R: Orientation 0 left to right, 1 top to
// bottom; nothing for another orientation or an empty rectangle.
void PalDrawBar(const tArrPal &Pal, const TRect &R, TCanvas &Canvas, int32_t Orientation);

// Only for an 8-bit bitmap; true when an entry was read.
bool BmpGetPalette(const TBitmap *Bmp, tArrPal &Pal);
// Only for an 8-bit bitmap. The pixels keep their indexes. Without Direct a
// bitmap without pixels is left as it is (still true).
bool BmpSetPalette(TBitmap *Bmp, const tArrPal &Pal, bool Direct);
// Switches the bitmap to 8 bits and gives it the scheme's palette (Color
// white); false for nullptr.
bool BmpSetPaletteScheme(TBitmap *Bmp, int32_t Scheme);

// 8-bit: V := the index; 24-bit: V := the pixel's TColor; false (V = 0)
// outside or for another format, false (V untouched) for nullptr.
bool BmpGetPixelValue(int32_t X, int32_t Y, const TBitmap *Bmp, int32_t &V);
// 8-bit: V clamped to 0..255; 24-bit: V as a TColor (negative: ERangeError).
bool BmpSetPixelValue(int32_t X, int32_t Y, int32_t V, TBitmap *Bmp);
// The whole bitmap in Color; nullptr does nothing.
void BmpFill(TBitmap *Bmp, TColor Color);

// Dst (created when nullptr) takes Src's pixel format and, for 8 bits, its
// palette. False for nullptr Src.
bool BmpCopyFormat(const TBitmap *Src, TBitmap *&Dst);
// Src stretched into R (drawing convention: Right and Bottom one past) on
// Dst's canvas. An existing Dst keeps its size; a Dst created here is made
// just large enough to hold R.
bool BmpStretchCopy(const TBitmap *Src, TBitmap *&Dst, const TRect &R);
// Dst becomes an 8-bit copy of Src in the palette Pal (each colour mapped to
// its nearest entry).
bool BmpToPalette8(const TBitmap *Src, TBitmap *&Dst, const tArrPal &Pal);
bool BmpToScheme8(const TBitmap *Src, int32_t Scheme, TBitmap *&Dst);
// 8-bit grey copy: an 8-bit Src by (30 R + 59 G + 11 B) div 100 of its
// entries, a 24-bit one by the nearest grey.
bool BmpToGrey8(const TBitmap *Src, TBitmap *&Dst);
bool BmpDrawOnCanvas(const TBitmap *Src, TCanvas &Canvas);

// Pts[0..H] drawn in palette colour Index into an 8-bit bitmap, the points
// taken relative to the bitmap pixel (DX, DY). Refused unless H >= 1 and Bmp
// is a non-empty 8-bit bitmap.
bool BmpDrawPolygon8(TBitmap *Bmp, int32_t DX, int32_t DY, std::span<const TPoint> Pts, int32_t H,
                     int32_t Index, bool Filled);
// Combines Index into the pixels of an 8-bit bitmap inside the polygon: Op 0
// or, 1 and, 2 add, 3 xor, other codes replace; results clamped to 0..255.
bool BmpCombinePolygon8(TBitmap *Bmp, int32_t DX, int32_t DY, std::span<const TPoint> Pts,
                        int32_t H, int32_t Index, int32_t Op);

// Src's rectangle (XS, YS, W, H) blended over Dst's (XD, YD, W, H) with the
// constant alpha Alpha (0..255, else ERangeError); the source's own alpha
// takes part as well. Src must draw into an image.
void CanvasAlphaBlend(TCanvas &Dst, int32_t XD, int32_t YD, int32_t W, int32_t H,
                      const TCanvas &Src, int32_t XS, int32_t YS, int32_t Alpha);
