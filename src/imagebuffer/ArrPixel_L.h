#pragma once
// Whole-array pixel operations on two-dimensional data arrays: fill a
// rectangle, reflect values within their range, combine two arrays (or an
// array and a constant) through a caller's function, shift the content with a
// fill value, and exchange the red and blue channels of colour pixels.
//
// Grey arrays work through doubles, colour arrays (RGB24, RGB48, RGBF32)
// through float colours, each stored back with the writer's rules: integers
// clamp to their range and truncate toward zero, singles clamp to +-3.4e38, a
// colour channel follows the rule of its channel type, and a colour stored
// into a grey item gives its grey value 0.3 R + 0.59 G + 0.11 B. Supported
// item types: Byte, Word, Int16, Word32, Int32, Single, Double, Extended,
// RGB24, RGB48, RGBF32. Only the first plane is touched. Each operation opens
// and closes its own sessions (ArrSwapRB excepted) and works line by line; the
// program's own operations on one item type run tall images in bands of rows
// on the workers, so they are called from the main thread.
#include "core/MatFun_L.h"

#include <cstdint>

// ArrSameDims(A, B) and, with CheckType, equal item types.
bool ArrSameDimsType(int32_t A, int32_t B, bool CheckType);

// Dst takes Src's width and height (one plane, Dst's item type kept; contents
// not kept when the size changes). W, H := Src's width and height. True.
bool ArrCopySize(int32_t Dst, int32_t Src, int32_t &W, int32_t &H);

// Fills the rectangle X, Y, W, H (clipped by ArrClipRect) with Value; a colour
// array gets Value in all three channels. False when nothing was written (the
// rectangle lies outside, an invalid handle, a refused session, an item type
// without a rule).
bool ArrFillRect(int32_t Handle, double Value, int32_t X, int32_t Y, int32_t W, int32_t H);

// Dst := Min + Max - Src pixel by pixel (per channel for colour sources), Min
// and Max the extremes of Src (over all channels for colour). Dst takes Src's
// size and keeps its own item type. A constant source gives that constant in
// every pixel of Dst. Dst may be Src. False when nothing was written.
bool ArrInvertRange(int32_t Dst, int32_t Src);

// Dst := Fn(A, B) pixel by pixel, in the grey or colour domain by A's item
// type (channel by channel for colour, each result rounded to a single). False,
// with Dst untouched, only when A and B differ in any dimension; Dst may be A
// or B. A type without a rule computes nothing and still gives true.
bool ArrCombine(int32_t Dst, int32_t A, int32_t B, TMathFunc2 Fn);

// Dst := Fn(Src, S) pixel by pixel; colour channels take S rounded to a
// single. True, as ArrCombine.
bool ArrCombineScalar(int32_t Dst, int32_t Src, double S, TMathFunc2 Fn);

// Dst := Src moved DX columns to the right and DY rows down, items copied
// unconverted; the uncovered strips get FillValue (all three channels for
// colour). Dst is reshaped to Src's size and item type when they differ; Dst
// may be Src. False when nothing was done.
bool ArrShift(int32_t Dst, int32_t Src, int32_t DX, int32_t DY, double FillValue);

// Exchanges the first and third channel of every RGB24, RGB48 or RGBF32 item
// in place; other item types are left alone. The caller holds a write (or
// pointer) session on the array.
void ArrSwapRB(int32_t Handle);

// ---------------------------------------------------------------------------
// Runs of items to and from the working values of the operations above, by
// the rules given at the top: grey values as doubles, colours as float
// colours. Loading is exact for every supported type; storing applies the
// writer's rules (a NaN into an integer item throws EInvalidOp). Items need no
// alignment.
struct TPxlLineCodec {
    void (*LoadGrey)(const void *Items, double *Values, int32_t N);
    void (*StoreGrey)(const double *Values, void *Items, int32_t N);
    void (*LoadColour)(const void *Items, TRGBF32 *Values, int32_t N);
    void (*StoreColour)(const TRGBF32 *Values, void *Items, int32_t N);
    int32_t ItemSize;
    bool IsColour; // RGB24, RGB48, RGBF32
};
// nullptr for an item type without rules.
const TPxlLineCodec *PxlLineCodec(int32_t ItemType);
