#pragma once
// Profiles: the pixels of an image along a line, a segment or an arc turned
// into the items of a one-dimensional array of Doubles, and the evenly spaced
// values of a curve's x axis.
//
// Src is any grey or colour array (only its first plane is read); Dst's items
// are addressed by index on its first line and converted to its item type.
// None of these opens a session: the caller holds a read session on Src and a
// read-write session on Dst. Pixels outside Src are never read, and no item
// outside Dst's first line is ever written: a profile that does not fit stops
// where Dst ends.
//
// Channel 0 takes the value (the grey value 0.3 R + 0.59 G + 0.11 B of a colour
// pixel), 1 red, 2 green, 3 blue; a grey pixel has all three channels equal to
// its value. Any other number takes the value.
//
// Lines and segments are the integer lines of Bresenham stepping: the axis with
// the larger difference (x when |dx| > |dy|, else y) advances one per point.
#include "core/Type_H.h"

#include <array>
#include <cstdint>

// Shared by all profiles, so one profile is built at a time (main thread).
// ProfileStatCount[0] counts the samples that lay inside Src; elements 1..3 are
// only reset. ProfileStatSum: the value (grey for colour), then R, G, B
// (colour sources only). The extremes are those of the value and start at the
// value of the profile's first point (0 when it lies outside Src).
// ProfileLinePixels, ProfileAlongLine and ProfileRadial reset all of them;
// ProfileSegmentMean and ProfileArcMean add to them.
extern std::array<int32_t, 4> ProfileStatCount;
extern std::array<double, 4> ProfileStatSum;
extern double ProfileStatMin;
extern double ProfileStatMax;

// One sample through line readers: Src reads values of type Double (9) or,
// for colour, RGBF32 (16); Dst reads and writes Doubles of Dst's first line.
// Step mode: item Counter gets the sample's contribution added to its content
// (A != 0) or to 0, and Counter advances. Mean mode: item A gets it added to its
// content (Counter != 0) or to 0, and Counter, the number of samples inside,
// advances only for a sample inside. Outside Src the contribution is 0. True
// when (X, Y) lies inside Src.
bool ProfileSamplePixel(THeaderRW &Src, THeaderRW &Dst, int32_t Channel, int32_t A, int32_t X,
                        int32_t Y, int32_t &Counter, bool MeanMode);

// One item per point of the line, the end point only with IncludeLast; with
// AddFlag the samples are added to the items already there. Index: the number
// of items written.
void ProfileLinePixels(int32_t Src, int32_t Dst, int32_t Channel, bool AddFlag, int32_t X1,
                       int32_t Y1, int32_t X2, int32_t Y2, int32_t &Index, bool IncludeLast);

// Item Index becomes the mean of the segment's points inside Src (0 when there
// are none), times the segment's length + 1 unless UnitWeight; then Index
// advances. The end point only with IncludeLast. Nothing when Index lies
// outside Dst.
void ProfileSegmentMean(int32_t Src, int32_t Dst, int32_t Channel, int32_t X1, int32_t Y1,
                        int32_t X2, int32_t Y2, int32_t &Index, bool UnitWeight, bool IncludeLast);

// Item Index becomes the mean over the arc of radius R about (CX, CY) from
// angle A0 to A1: Round(|R| |A1 - A0| / 2) samples, at least 2, evenly spaced
// from A0 to A1 inclusive, or one at A0 when that rounds to 0 (the centre for
// R = 0). A sample at angle a is the pixel (CX + Trunc(R cos a), CY + Trunc(R
// sin a)). Times the arc length |A1 - A0| |R| unless UnitWeight or R = 0; then
// Index advances. Nothing when Index lies outside Dst.
void ProfileArcMean(int32_t Src, int32_t Dst, int32_t Channel, int32_t CX, int32_t CY, int32_t R,
                    double A0, double A1, int32_t &Index, bool UnitWeight);

// One item per point P of the line (the end point only with IncludeLast), the
// segment mean from P to P + (OX, OY) with both ends; with OX = OY = 0 the
// pixel at P. Index continues from the caller's value, so that the segments of
// a polyline append to one profile. Switches Src's range checking on.
void ProfileAlongLine(int32_t Src, int32_t Dst, int32_t Channel, int32_t X1, int32_t Y1,
                      int32_t X2, int32_t Y2, int32_t OX, int32_t OY, int32_t &Index,
                      bool UnitWeight, bool IncludeLast);

// Dst is resized to n = |Round(R1 - R0)| items, item k the arc mean at radius
// Round(R0) + k (Round(R0) - k when R1 < R0) over the angles from the
// direction of (X2, Y2) to that of (X1, Y1) about (CX, CY) (clockwise on the
// screen), or the full circle when the two directions agree. Index: the number
// of items written (0 when Dst cannot be resized).
void ProfileRadial(int32_t Src, int32_t Dst, int32_t Channel, int32_t CX, int32_t CY, int32_t X1,
                   int32_t Y1, int32_t X2, int32_t Y2, double R0, double R1, int32_t &Index,
                   bool UnitWeight);

// Dst's n items (first line) become Start + i Length / (n - 1): Start ... Start
// + Length; a single item gets Start.
void ArrFillLinear(double Length, int32_t Dst, double Start);
// Items From .. To (those inside Dst's first line) become Start + (i - From)
// Length / (To - From).
void ArrFillLinearRange(double Start, double Length, int32_t Dst, int32_t From, int32_t To);
