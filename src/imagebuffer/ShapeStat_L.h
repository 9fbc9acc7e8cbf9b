#pragma once
// Statistics of the measuring shapes that are not axis-parallel rectangles:
// lines, polylines, stripes, quadrilaterals, circles and rings, sectors,
// ellipses and polygons, and the number of pixels inside a polygon.
//
// Every shape but the line holds the pixels whose centres lie inside or on
// it, found a row at a time with exact arithmetic: a disc, a ring, a sector,
// an ellipse, and the polygon of integer points that a stripe, a
// quadrilateral or a polygon is (inside by the even-odd rule, so a crossed
// polygon's doubly covered part is out). Each pixel inside the array is taken
// in with the running accumulator of StatAddValue (rows top to bottom, columns
// left to right), at its column and row; pixels outside the array are never
// read. A colour source sets ItIsRGB and fills R, G, B as well. None of these
// opens a session: the caller holds a read session on Src. A source without
// data reads nothing.
#include "core/Type_H.h"

#include <cstdint>
#include <span>

// The points of the integer line from (X1, Y1) to (X2, Y2), start first; the
// end point only with IncludeLast. Stat is zeroed first with Clear.
void StatLine(int32_t Src, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TStatPrmImg &Stat,
              bool Clear, bool IncludeLast);
// Zeroes Stat, then adds every segment: its stripe with WithWidth and a
// HalfWidth other than 0 (pixels shared by two stripes count in both), else
// its line, each joint once. Fewer than two points leave Stat zero.
void StatPolyline(int32_t Src, std::span<const TPoint> Points, bool WithWidth, int32_t HalfWidth,
                  TStatPrmImg &Stat);
// The rotated rectangle of half-width HalfWidth around the segment.
void StatStripe(int32_t Src, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t HalfWidth,
                TStatPrmImg &Stat, bool Clear);
// The quadrilateral with these corners in order.
void StatQuad(int32_t Src, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3,
              int32_t X4, int32_t Y4, TStatPrmImg &Stat, bool Clear);
// The pixels at most the larger radius from (CX, CY) and, when the smaller
// is above 0, more than the smaller from it: a disc for RInner 0, else the
// ring around the inner disc. Stat is zeroed; an outer radius of 0 or less
// leaves it so.
void StatCircle(int32_t Src, int32_t CX, int32_t CY, int32_t RInner, int32_t ROuter,
                TStatPrmImg &Stat);
// The circular sector about (CX, CY) from the direction of (X2, Y2) to that of
// (X1, Y1), the way the angles grow, radius the rounded distance of the
// nearer point: the disc's pixels whose directions lie in it, both rays
// included; two points in one direction give the full disc. Stat is zeroed
// first.
void StatSector(int32_t Src, int32_t CX, int32_t CY, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2,
                TStatPrmImg &Stat);
// The ellipse inscribed in the stripe of half-width HalfWidth around the
// segment: centred on its middle, semi-axes half its length and HalfWidth.
// A segment of no length or a half-width of 0 holds nothing. Stat is zeroed
// first.
void StatEllipse(int32_t Src, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t HalfWidth,
                 TStatPrmImg &Stat);
// The pixels inside the polygon closed from the last point back to the first.
// Stat is zeroed first.
void StatPolygon(int32_t Src, std::span<const TPoint> Points, TStatPrmImg &Stat);
// The number of pixels inside the polygon that lie inside the array; 0 for a
// source without data.
int32_t PolygonPixelCount(int32_t Src, std::span<const TPoint> Points);
