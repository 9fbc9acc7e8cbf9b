#pragma once
// Pixel geometry every tool, window and measurement stands on: inclusive
// integer rectangles and points, plane geometry (angles, lines, distances,
// rotations, stripes, hit tests, point arrays, the 3 x 3 affine matrix, zoom
// conversion), polygon scan conversion into row spans, and curves and shape
// fits.
//
// Every TRect here is inclusive on all four sides: width = Right - Left + 1.
// Integer additions and subtractions throw EIntOverflow when they overflow and
// every double rounded or truncated to int32 throws ERangeError outside the
// int32 range (Errors_L.h). Round is halves to even, Trunc toward zero, Floor
// toward minus infinity. Angles are radians from +x towards +y (clockwise on
// the screen, since y grows downwards).
//
// Point arrays are passed as a span and a high index H (count - 1; -1 is
// empty); H past the end of the span throws ERangeError.
#include "core/Errors_L.h"
#include "core/Type_H.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

// Checked integer steps shared by the geometry sources.
inline int32_t GeoAdd(int32_t A, int32_t B)
{
    int32_t R;
    if (__builtin_add_overflow(A, B, &R))
        throw EIntOverflow();
    return R;
}
inline int32_t GeoSub(int32_t A, int32_t B)
{
    int32_t R;
    if (__builtin_sub_overflow(A, B, &R))
        throw EIntOverflow();
    return R;
}
// Toward zero; ERangeError outside int32 or for a value that is not a number.
inline int32_t GeoTrunc(double X)
{
    if (!(X > -2147483649.0 && X < 2147483648.0))
        throw ERangeError();
    return static_cast<int32_t>(X);
}
// Toward minus infinity; ERangeError outside int32 or for a value that is not a number.
inline int32_t GeoFloor(double X)
{
    const double F = std::floor(X);
    if (!(F >= -2147483648.0 && F <= 2147483647.0))
        throw ERangeError();
    return static_cast<int32_t>(F);
}

// ---------------------------------------------------------------------------
// Rectangles and points
// ---------------------------------------------------------------------------

void PointGet(const TPoint &P, int32_t &X, int32_t &Y);
void PointOffset(int32_t DX, int32_t DY, TPoint &P);
void DoublePointOffset(double DX, double DY, TDoublePoint &P);

void RectSet(int32_t L, int32_t T, int32_t R, int32_t B, TRect &Rect);
void RectGet(const TRect &Rect, int32_t &L, int32_t &T, int32_t &R, int32_t &B);
// The smallest rectangle holding both points; equal points give one pixel.
void RectFromPoints(const TPoint &P1, const TPoint &P2, TRect &Rect);
void RectNormalize(TRect &Rect);
void DoubleRectNormalize(TDoubleRect &R);
// Adds each delta to its side: a move when DL = DR and DT = DB.
void RectAddSides(int32_t DL, int32_t DT, int32_t DR, int32_t DB, TRect &Rect);
void DoubleRectAddSides(double DL, double DT, double DR, double DB, TDoubleRect &R);

// Right - Left + 1: a reversed rectangle gives a negative width.
int32_t RectWidth(const TRect &Rect);
int32_t RectHeight(const TRect &Rect);
void RectGetSize(const TRect &Rect, int32_t &W, int32_t &H);
void RectSetWidth(int32_t W, TRect &Rect);
void RectSetHeight(int32_t H, TRect &Rect);
void RectSetSize(int32_t W, int32_t H, TRect &Rect);
// Moves the top-left corner to (X, Y), keeping the size.
void RectMoveTo(int32_t X, int32_t Y, TRect &Rect);
// Halves of Left + Right and Top + Bottom, truncated toward zero.
TPoint RectCenter(const TRect &Rect);
// Origin truncated, size rounded: the result's size is exactly the rounded
// scaled size.
void RectScale(double F, TRect &Rect);
// Moves Rect into the area (AL, AT, AW, AH) without resizing when it fits;
// an axis that does not fit ends equal to the area's.
void RectMoveIntoArea(int32_t AL, int32_t AT, int32_t AW, int32_t AH, TRect &Rect);
void RectMoveInto(const TRect &Area, TRect &Rect);
// Inclusive: rectangles sharing an edge column or row overlap.
bool RectsOverlap(const TRect &A, const TRect &B);
void RangeIntersect(int32_t Lo1, int32_t Hi1, int32_t Lo2, int32_t Hi2, int32_t &Lo, int32_t &Hi);
// False, R unchanged, when A and B do not overlap.
bool RectIntersect(const TRect &A, const TRect &B, TRect &R);
// No rectangle counts as empty: every side of A is widened to B's.
void RectUnion(const TRect &A, const TRect &B, TRect &R);
// A lies wholly inside B.
bool RectInRect(const TRect &A, const TRect &B);
bool RectContainsPoint(const TRect &Rect, const TPoint &P);
bool RectContainsDoublePoint(const TRect &Rect, const TDoublePoint &P);

// Size modes of RectFit.
enum : int32_t {
    rfSizeKeep = 0,
    rfSizeHeight = 1, // height of Dst
    rfSizeWidth = 2,  // width of Dst
    rfSizeBoth = 3,   // width and height of Dst
    rfSizeAspect = 4, // largest size of Src's aspect ratio inside Dst (may enlarge)
};
// Alignments of RectFit, per axis.
enum : int32_t {
    rfAlignNone = 0,
    rfAlignStart = 1,  // left or top
    rfAlignCenter = 2,
    rfAlignEnd = 3,    // right or bottom
};
// A copy of Src sized by SizeMode (keeping its top-left), then aligned to Dst
// horizontally and vertically.
void RectFit(const TRect &Src, const TRect &Dst, int32_t HorzAlign, int32_t VertAlign,
             int32_t SizeMode, TRect &R);

// ---------------------------------------------------------------------------
// Plane geometry
// ---------------------------------------------------------------------------

// Hit codes of RectHitTest, RectHitTestPts and GeoQuadHitTest (for a quad:
// corners P1..P4 and the sides between them).
enum : int32_t {
    htOutside = 0,
    htTopLeft = 1,     // corner P1
    htLeft = 2,        // side P1-P2
    htBottomLeft = 3,  // corner P2
    htBottom = 4,      // side P2-P3
    htBottomRight = 5, // corner P3
    htRight = 6,       // side P3-P4
    htTopRight = 7,    // corner P4
    htTop = 8,         // side P4-P1
    htInside = 9,
};
// Codes of GeoSegmentHitTest.
enum : int32_t {
    shtMiss = 0,
    shtFirstEnd = 1,
    shtSecondEnd = 5,
    shtAlong = 10,
};

// Kinds of GeoLineEquation and GeoLineSideCoeffs.
enum : int32_t {
    lkSlanted = 0,
    lkHorizontal = 1,
    lkVertical = 2,
    lkPoint = 3, // both points equal: all coefficients 0
};

// [row][column]; a point is the row vector (x, y, 1) multiplied from the left:
// x' = x*M[0][0] + y*M[1][0] + M[2][0], y' = x*M[0][1] + y*M[1][1] + M[2][1].
using TMatrix3x3 = std::array<std::array<double, 3>, 3>;
extern const TMatrix3x3 MatIdentity;

TDoublePoint DoublePointMake(double X, double Y);
TPoint DoublePointRound(const TDoublePoint &P);
// A*D - B*C.
double GeoDet2(double A, double B, double C, double D);
// 0 <= angle < 2*pi; (0, 0) gives 0.
double GeoVectorAngle(double DX, double DY);
// Angle at V from the ray V->C to the ray V->B, 0 <= a < 2*pi. The integer
// form extends both arms to the longer length and rounds their ends first.
double GeoAngleAtVertex(const TPoint &V, const TPoint &B, const TPoint &C);
double DoubleAngleAtVertex(const TDoublePoint &V, const TDoublePoint &B, const TDoublePoint &C);
// Into 0..2*pi (2*pi itself stays). Throws EInvalidOp for a value that is not
// finite.
void AngleNormalize(double &A);
void AngleNormalizeDeg(double &A);
double DegNormToRad(double A);
double DegToRad(double A);

// Slope K and intercept B of y = K*x + B through the two points; a horizontal
// line (also two equal points) gives K = 0, B = Y1. A vertical line has no
// slope: the result is false with K = 0 and B = X1 (the line x = B), so
// callers that store the coefficients never store stale values.
bool GeoLineCoeffs(double X1, double Y1, double X2, double Y2, double &K, double &B);
// Line A*x + B*y + C = 0 through the two points; Kind one of lk*.
void GeoLineEquation(double X1, double Y1, double X2, double Y2, double &A, double &B, double &C,
                     int32_t &Kind);
// Oriented line: the sign of A*x + B*y + C tells the side of the directed line
// P1->P2 (negative on one side, positive on the other and on the line).
void GeoLineSideCoeffs(double X1, double Y1, double X2, double Y2, double &A, double &B, double &C,
                       int32_t &Kind);
// False for parallel lines, X and Y unchanged.
bool GeoLinesIntersect(double A1, double B1, double C1, double A2, double B2, double C2, double &X,
                       double &Y);

void GeoDeltaXY(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t &DX, int32_t &DY);
void GeoDeltaXYF(double X1, double Y1, double X2, double Y2, double &DX, double &DY);
// Euclidean distance; 0 when its square is at most 1e-12.
double GeoDistanceXY(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);
double GeoDistanceXYF(double X1, double Y1, double X2, double Y2);
double PointDistance(const TPoint &P1, const TPoint &P2);
double DoublePointDistance(const TDoublePoint &P1, const TDoublePoint &P2);

// Rotating by A maps (x, y) to (x*cos A + y*sin A, -x*sin A + y*cos A): a
// vector of angle A ends on +x (counter-clockwise on the screen).
void GeoRotateSinCosF(double S, double C, double &X, double &Y);
void GeoRotateSinCos(double S, double C, int32_t &X, int32_t &Y);
void GeoRotateXY(int32_t &X, int32_t &Y, double A);
void GeoRotateXYF(double &X, double &Y, double A);
void PointRotate(TPoint &P, double A);
void PointPairRotate(TPoint &P1, TPoint &P2, double A);
void DoublePointRotate(TDoublePoint &P, double A);
void DoublePointPairRotate(TDoublePoint &P1, TDoublePoint &P2, double A);

// Distance of P from the line L1L2 (from L1 when L1 = L2).
double GeoPointLineDistance(const TPoint &L1, const TPoint &L2, const TPoint &P);
// Foot of the perpendicular from P onto L1L2 (L1 when L1 = L2); always true.
bool GeoPerpFoot(const TPoint &P, const TPoint &L1, const TPoint &L2, TPoint &F);
bool GeoPerpFootF(const TDoublePoint &P, const TDoublePoint &L1, const TDoublePoint &L2,
                  TDoublePoint &F);
// The two points at distance D from C across the direction P1->P2: for P1->P2
// along +x, A lies D below C and B D above. False (A = B = C) when
// GeoPointAlongF fails.
bool GeoPerpPoints(const TPoint &P1, const TPoint &P2, const TPoint &C, double D, TPoint &A,
                   TPoint &B);
bool DoublePerpPoints(const TDoublePoint &P1, const TDoublePoint &P2, const TDoublePoint &C,
                      double D, TDoublePoint &A, TDoublePoint &B);
// Corners of the rectangle of half-width W around the segment P1->P2: for a
// segment along +x, C1 top-left, C2 top-right, C3 bottom-right, C4
// bottom-left. The far corners use the rounded length, not P2 itself.
void GeoStripeCorners(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t W, TPoint &C1,
                      TPoint &C2, TPoint &C3, TPoint &C4);
void GeoStripeCornersF(double X1, double Y1, double X2, double Y2, double W, TDoublePoint &C1,
                       TDoublePoint &C2, TDoublePoint &C3, TDoublePoint &C4);
// Rotates (X, Y), P1 and P2 about the origin so that P1P2 points along +x.
void GeoSegmentToAxis(int32_t &X, int32_t &Y, TPoint &P1, TPoint &P2);
void RectHitTest(int32_t X, int32_t Y, int32_t Tol, const TRect &R, int32_t &Code);
void RectHitTestPts(int32_t X, int32_t Y, int32_t Tol, const TPoint &P1, const TPoint &P2,
                    int32_t &Code);
void GeoSegmentHitTest(int32_t X, int32_t Y, int32_t Tol, const TPoint &P1, const TPoint &P2,
                       int32_t &Code);
// Convex quadrilateral of either orientation, corners in order.
void GeoQuadHitTest(int32_t X, int32_t Y, int32_t Tol, const TPoint &P1, const TPoint &P2,
                    const TPoint &P3, const TPoint &P4, int32_t &Code);

// Q at distance D from P1 towards P2 (away for a negative D). Two equal points
// give a point D below P1. False only when two different points have no
// positive distance.
bool GeoPointAlong(const TPoint &P1, const TPoint &P2, int32_t D, TPoint &Q);
bool GeoPointAlongF(const TPoint &P1, const TPoint &P2, double D, TPoint &Q);
bool DoublePointAlong(const TDoublePoint &P1, const TDoublePoint &P2, double D, TDoublePoint &Q);
// Q at distance D from P on the line through P of slope +-K, in the quadrant
// where Q already lies. B is not used. Always true.
bool GeoPointOnSlope(const TPoint &P, double K, double B, double D, TPoint &Q);
bool DoublePointOnLine(const TDoublePoint &P, double K, double B, double D, TDoublePoint &Q);

// Bounding box; R = (0, 0, 1, 1) and false for an empty array. With AllowSmall
// one or two points are accepted; without it PolygonBounds refuses one point
// and DoublePolygonBounds one or two.
bool PolygonBounds(std::span<const TPoint> Pts, int32_t H, TRect &R, bool AllowSmall);
bool DoublePolygonBounds(std::span<const TDoublePoint> Pts, TDoubleRect &R, bool AllowSmall);
bool PolygonCentroid(std::span<const TPoint> Pts, int32_t H, double &CX, double &CY);
bool DoublePolygonCentroid(std::span<const TDoublePoint> Pts, int32_t H, double &CX, double &CY);
bool PolygonOffset(std::span<TPoint> Pts, int32_t H, int32_t DX, int32_t DY);
bool DoublePolygonOffset(std::span<TDoublePoint> Pts, int32_t H, double DX, double DY);
bool PolygonScale(std::span<TPoint> Pts, int32_t H, double CX, double CY, double SX, double SY);
bool DoublePolygonScale(std::span<TDoublePoint> Pts, int32_t H, double CX, double CY, double SX,
                        double SY);
bool PolygonRotate(std::span<TPoint> Pts, int32_t H, double CX, double CY, double A);
bool PolygonRotateAt(std::span<TPoint> Pts, int32_t H, int32_t CX, int32_t CY, double A);
bool DoublePolygonRotate(std::span<TDoublePoint> Pts, int32_t H, double CX, double CY, double A);
bool PolygonClamp(std::span<TPoint> Pts, int32_t H, const TRect &R);
bool DoublePolygonClamp(std::span<TDoublePoint> Pts, int32_t H, const TRect &R);
bool PointClamp(TPoint &P, const TRect &R);
bool DoublePointClamp(TDoublePoint &P, const TRect &R);
// Limits the shift (DX, DY) so that the polygon's bounding box stays inside
// Area; a box wider (taller) than the area is centred on it instead and
// CenteredX (CenteredY) set. Always true.
bool PolygonClampShift(std::span<const TPoint> Pts, int32_t H, const TRect &Area, int32_t &DX,
                       int32_t &DY, bool &CenteredX, bool &CenteredY);
bool DoublePolygonClampShift(std::span<const TDoublePoint> Pts, const TRect &Area, int32_t &DX,
                             int32_t &DY, bool &CenteredX, bool &CenteredY);

void MatAssign(TMatrix3x3 &M, const TMatrix3x3 &S);
// M := M x S: M's transform first, then S's.
void MatMultiply(TMatrix3x3 &M, const TMatrix3x3 &S);
// Moves (A, B) to the origin.
void MatTranslate(TMatrix3x3 &M, double A, double B);
// x' = x*C - y*S, y' = x*S + y*C (the opposite turn to GeoRotate*).
void MatRotate(TMatrix3x3 &M, double C, double S);
void MatScale(TMatrix3x3 &M, double SX, double SY);
// x' = x + y*B, y' = x*A + y.
void MatShear(TMatrix3x3 &M, double A, double B);
void MatTransformF(const TMatrix3x3 &M, double &X, double &Y);
void MatTransformPoint(const TMatrix3x3 &M, int32_t &X, int32_t &Y);
TDoubleRect DoubleRectFromRect(const TRect &R);

// Window to image: divide by the zoom and floor. Image to window: multiply
// and round (halves to even).
void ScaleDivXY(double Z, int32_t X, int32_t Y, int32_t &XOut, int32_t &YOut);
void ScaleDivPoint(double Z, const TPoint &P, TPoint &Q);
void ScaleMul(double Z, int32_t V, int32_t &R);
void ScaleMulXY(double Z, int32_t X, int32_t Y, int32_t &XOut, int32_t &YOut);
void ScaleMulPoint(double Z, const TPoint &P, TPoint &Q);
void ScaleMulF(double A, double B, double &R);
void ScaleMulDoublePoint(double Z, const TDoublePoint &P, TDoublePoint &Q);

// ---------------------------------------------------------------------------
// Polygon scan conversion
// ---------------------------------------------------------------------------

// Row spans of a closed polygon. Use: PlgnObjCreate; if true, PlgnObjReset,
// then while PlgnObjNextLine gives a row Y, while PlgnObjNextSpan gives X1..X2
// (both included) visit them; finally PlgnObjFree.
struct tPlgnObj {
    TRect BoundR;                          // inclusive bounds of the polygon, rows cut to those asked
    int32_t NumLines = 0;                  // line i is row BoundR.Top + i
    std::vector<int32_t> LenIntrLines;     // crossings per line
    std::vector<std::vector<float>> IntrLines; // crossing x per line, ascending
    int32_t CurLine = -1;
    int32_t CurLinePnt = -2;
};

// False, Obj unchanged, when the polygon gives no crossing (an empty list or a
// single point); the caller then has nothing to free. Only the rows
// RowFirst..RowLast are stored and iterated; the choice between the variants
// still weighs the whole polygon. Spans are exact within ColFirst..ColLast
// only: the caller cuts them to those columns.
bool PlgnObjCreate(tPlgnObj *&Obj, std::span<const TPoint> Pts, int32_t H, int32_t RowFirst = INT32_MIN,
                   int32_t RowLast = INT32_MAX, int32_t ColFirst = INT32_MIN, int32_t ColLast = INT32_MAX);
// One variant: a row change counts on the upper row of the two with UpperRow,
// on the lower one without it. Obj is always set and must be freed.
void PlgnObjBuild(tPlgnObj *&Obj, std::span<const TPoint> Pts, int32_t H, bool UpperRow,
                  int32_t &UsedLines, int32_t &Crossings);
void PlgnObjReset(tPlgnObj *Obj);
bool PlgnObjNextLine(tPlgnObj *Obj, int32_t &Y);
// Spans that touch after flooring are merged; an odd last crossing is unused.
bool PlgnObjNextSpan(tPlgnObj *Obj, int32_t &X1, int32_t &X2);
// Frees the object and sets Obj to null; nothing for null.
void PlgnObjFree(tPlgnObj *&Obj);

// ---------------------------------------------------------------------------
// Curves and shape fitting (declared below this line)
// ---------------------------------------------------------------------------

// Point lists are resized to what they hold. Every rounded coordinate throws
// ERangeError outside int32 (or for a value that is not a number).

// The rasterised circle (midpoint recurrence), closed: it starts and ends at
// (CX, CY + R) and runs counter-clockwise on the screen through (CX + R, CY),
// repeating the point where two octants meet. R = 0 gives 8 copies of the
// centre, a negative R an empty list.
void GeoCirclePoints(int32_t CX, int32_t CY, int32_t R, TDynPointArr &Pts);
// The ellipse of half-axes RX, RY rotated by Rot, from angle A0 to A1 (down
// to A1 for A1 < A0), about 0.85 points per unit of arc at the larger radius,
// neighbours never equal. A span of 0 gives an empty list.
void GeoEllipseArcPoints(int32_t CX, int32_t CY, double RX, double RY, double A0, double A1,
                         double Rot, TDynPointArr &Pts);
// Outline of the ring sector between radii R1 and R2 (either order) and the
// angles A0 and A1: the inner arc from A1 back to A0, then the outer arc from
// A0 to A1, the closing edge implied. With R1 <= 0 the inner arc is the
// centre when WithCentre (a pie slice), else nothing (the outer arc alone).
void GeoSectorPoints(int32_t CX, int32_t CY, int32_t R1, int32_t R2, double A0, double A1,
                     TDynPointArr &Pts, bool WithCentre);
// N + 1 points of the quadratic (3 control points) or cubic (4) Bezier curve;
// entry k lies at parameter k / N, entry 0 on the first control point and
// entry N on the last. A control list of another length throws EPictoraError
// "Points array length mismatch"; N < 1 throws ERangeError.
TDynPointArr GeoBezier2(std::span<const TPoint> Ctrl, int32_t N);
TDynPointArr GeoBezier3(std::span<const TPoint> Ctrl, int32_t N);
// A closed smooth curve over the polygon, N steps per piece; empty for fewer
// than 3 points. Quadratic: through the edge midpoints with the vertices as
// control points, count * N + 1 points starting and ending at mid(P0, P1).
// Otherwise cubic pieces through every vertex, count * (N + 1) points
// starting and ending at P0.
TDynPointArr GeoSmoothCurve(std::span<const TPoint> Pts, int32_t N, bool Quadratic);

// Least-squares line y = K*x + B. False with K = B = 0 for fewer than 2
// points or a coordinate that is not finite. Points whose x all agree (a
// vertical set, also coincident points) have no slope: false with K = 0 and
// B = their x (the line x = B).
bool GeoLinearRegression(std::span<const TDoublePoint> Pts, double &K, double &B);
// Replaces the points by as many points on the circle about the centre of
// their bounding box, radius the mean of its half-width and half-height; the
// first and last coincide. False, points unchanged and CX = CY = R = 0, for
// fewer than 3 points, a coordinate that is not finite, points on one line
// (or coincident) and a radius below 1.
bool GeoFitCircle(TDynDoublePointArr &Pts, int32_t &CX, int32_t &CY, int32_t &R);
// Replaces the points by as many points on an ellipse about their centroid,
// turned to the regression line's direction and sized by the bounding box in
// that frame; C1..C4 are that box's corners (top-left, top-right,
// bottom-right, bottom-left in the turned frame) in image coordinates. False,
// points unchanged and corners (0, 0), for a coordinate that is not finite and
// for points on one line (two points, vertical or coincident sets included),
// which have no ellipse.
bool GeoFitEllipse(TDynDoublePointArr &Pts, TPoint &C1, TPoint &C2, TPoint &C3, TPoint &C4);
// Replaces the points by the 4 corners of their bounding box (clockwise on the
// screen from the top-left), a square of the mean half-size about the box
// centre with Square; Box is the bounding box either way. False, points
// unchanged, for 3 or fewer points, a coordinate that is not finite and a box
// without area (points on a horizontal or vertical line).
bool DoublePolygonToBox(TDynDoublePointArr &Pts, bool Square, TDoubleRect &Box);
// The fit of a polygon to a square or a rectangle under the name the tool
// kinds use.
inline bool GeoFitRect(TDynDoublePointArr &Pts, bool Square, TDoubleRect &Box)
{
    return DoublePolygonToBox(Pts, Square, Box);
}
