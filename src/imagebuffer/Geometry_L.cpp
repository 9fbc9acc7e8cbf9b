// Inclusive integer rectangles and points.
#include "imagebuffer/Geometry_L.h"

#include "core/Number_L.h"

#include <algorithm>

// Computes with integer rectangles whose Right and Bottom still belong to them, and with points
// and floating-point rectangles. Width and height are derived from the sides, so code that moves a
// rectangle by its corner must read the size before it changes Left or Top. Moving, fitting and
// scaling are built from the size setters and RectAddSides. The overlap and containment tests
// expect ordered sides, which RectNormalize and RectFromPoints provide. Results go into the
// caller's reference parameters or are returned.
void PointGet(const TPoint &P, int32_t &X, int32_t &Y)
{
    X = P.X;
    Y = P.Y;
}

void PointOffset(int32_t DX, int32_t DY, TPoint &P)
{
    P.X = GeoAdd(P.X, DX);
    P.Y = GeoAdd(P.Y, DY);
}

void DoublePointOffset(double DX, double DY, TDoublePoint &P)
{
    P.X += DX;
    P.Y += DY;
}

void RectSet(int32_t L, int32_t T, int32_t R, int32_t B, TRect &Rect)
{
    Rect = TRect{L, T, R, B};
}

void RectGet(const TRect &Rect, int32_t &L, int32_t &T, int32_t &R, int32_t &B)
{
    L = Rect.Left;
    T = Rect.Top;
    R = Rect.Right;
    B = Rect.Bottom;
}

// The points may be any two opposite corners, and both belong to the result; equal points give a
// rectangle of 1 x 1.
void RectFromPoints(const TPoint &P1, const TPoint &P2, TRect &Rect)
{
    Rect = TRect{std::min(P1.X, P2.X), std::min(P1.Y, P2.Y), std::max(P1.X, P2.X),
                 std::max(P1.Y, P2.Y)};
}

void RectNormalize(TRect &Rect)
{
    // Each axis is ordered on its own. Unordered sides give useless sizes: for Left 9 and Right 2
    // RectWidth returns -6.
    NumOrder(Rect.Left, Rect.Right);
    NumOrder(Rect.Top, Rect.Bottom);
}

void DoubleRectNormalize(TDoubleRect &R)
{
    NumOrderF(R.TopLeft.X, R.BottomRight.X);
    NumOrderF(R.TopLeft.Y, R.BottomRight.Y);
}

// The amounts are signed and added to each side: (D, 0, D, 0) moves the rectangle sideways, while
// (-1, -1, 1, 1) makes it 2 wider and 2 higher.
void RectAddSides(int32_t DL, int32_t DT, int32_t DR, int32_t DB, TRect &Rect)
{
    Rect.Left = GeoAdd(Rect.Left, DL);
    Rect.Top = GeoAdd(Rect.Top, DT);
    Rect.Right = GeoAdd(Rect.Right, DR);
    Rect.Bottom = GeoAdd(Rect.Bottom, DB);
}

void DoubleRectAddSides(double DL, double DT, double DR, double DB, TDoubleRect &R)
{
    R.TopLeft.X += DL;
    R.TopLeft.Y += DT;
    R.BottomRight.X += DR;
    R.BottomRight.Y += DB;
}

int32_t RectWidth(const TRect &Rect)
{
    // Both sides count: 10..19 is 10 wide, and Left equal to Right is 1 wide.
    return GeoAdd(GeoSub(Rect.Right, Rect.Left), 1);
}

int32_t RectHeight(const TRect &Rect)
{
    return GeoAdd(GeoSub(Rect.Bottom, Rect.Top), 1);
}

void RectGetSize(const TRect &Rect, int32_t &W, int32_t &H)
{
    W = RectWidth(Rect);
    H = RectHeight(Rect);
}

void RectSetWidth(int32_t W, TRect &Rect)
{
    // Left stays fixed: with Left 10 a width of 5 gives Right 14, and a width of 0 gives Right 9,
    // one before Left.
    Rect.Right = GeoSub(GeoAdd(Rect.Left, W), 1);
}

void RectSetHeight(int32_t H, TRect &Rect)
{
    Rect.Bottom = GeoSub(GeoAdd(Rect.Top, H), 1);
}

void RectSetSize(int32_t W, int32_t H, TRect &Rect)
{
    RectSetWidth(W, Rect);
    RectSetHeight(H, Rect);
}

void RectMoveTo(int32_t X, int32_t Y, TRect &Rect)
{
    // Read before the corner moves, since the size depends on the old Left and Top.
    const int32_t W = RectWidth(Rect);
    const int32_t H = RectHeight(Rect);
    Rect.Left = X;
    Rect.Top = Y;
    RectSetSize(W, H, Rect);
}

TPoint RectCenter(const TRect &Rect)
{
    // The division drops the fraction towards zero: 10..19 gives 14, and -3..0 gives -1.
    return TPoint{GeoAdd(Rect.Left, Rect.Right) / 2, GeoAdd(Rect.Top, Rect.Bottom) / 2};
}

void RectScale(double F, TRect &Rect)
{
    const int32_t W = RectWidth(Rect);
    const int32_t H = RectHeight(Rect);
    // The size is scaled rather than the far sides, so it does not depend on the position: 10..19
    // times 1.5 becomes 15 wide from 15, that is 15..29.
    const int32_t W2 = RoundToInt32(W * F);
    const int32_t H2 = RoundToInt32(H * F);
    Rect.Left = GeoTrunc(Rect.Left * F);
    Rect.Top = GeoTrunc(Rect.Top * F);
    RectSetSize(W2, H2, Rect);
}

void RectMoveIntoArea(int32_t AL, int32_t AT, int32_t AW, int32_t AH, TRect &Rect)
{
    const int32_t AR = GeoSub(GeoAdd(AL, AW), 1);
    const int32_t AB = GeoSub(GeoAdd(AT, AH), 1);
    // A rectangle that fits is only shifted: in an area 0..99, 95..104 becomes 90..99. The right
    // and bottom tests must follow, as they use the sides already shifted.
    if (Rect.Left < AL) {
        const int32_t D = GeoSub(AL, Rect.Left);
        RectAddSides(D, 0, D, 0, Rect);
    }
    if (Rect.Top < AT) {
        const int32_t D = GeoSub(AT, Rect.Top);
        RectAddSides(0, D, 0, D, Rect);
    }
    if (Rect.Right > AR) {
        const int32_t D = GeoSub(Rect.Right, AR);
        RectAddSides(-D, 0, -D, 0, Rect);
    }
    if (Rect.Bottom > AB) {
        const int32_t D = GeoSub(Rect.Bottom, AB);
        RectAddSides(0, -D, 0, -D, Rect);
    }
    // Matters for a rectangle larger than the area: -10..119 in 0..99 is pushed to 0..129, then to
    // -30..99, and is cut to 0..99 here.
    NumClamp(AL, AR, Rect.Left);
    NumClamp(AL, AR, Rect.Right);
    NumClamp(AT, AB, Rect.Top);
    NumClamp(AT, AB, Rect.Bottom);
}

void RectMoveInto(const TRect &Area, TRect &Rect)
{
    RectMoveIntoArea(Area.Left, Area.Top, RectWidth(Area), RectHeight(Area), Rect);
}

bool RectsOverlap(const TRect &A, const TRect &B)
{
    // Sharing one column or row is enough: 0..9 overlaps 9..20 but not 10..20.
    return A.Right >= B.Left && A.Left <= B.Right && A.Bottom >= B.Top && A.Top <= B.Bottom;
}

void RangeIntersect(int32_t Lo1, int32_t Hi1, int32_t Lo2, int32_t Hi2, int32_t &Lo, int32_t &Hi)
{
    // Disjoint ranges give Lo above Hi, as 0..4 and 7..9 give 7..4, so RectIntersect tests for
    // overlap first.
    Lo = std::max(Lo1, Lo2);
    Hi = std::min(Hi1, Hi2);
}

bool RectIntersect(const TRect &A, const TRect &B, TRect &R)
{
    // R is left untouched without an overlap. It may be the same object as A or B, because the
    // sides are passed by value.
    if (!RectsOverlap(A, B))
        return false;
    RangeIntersect(A.Left, A.Right, B.Left, B.Right, R.Left, R.Right);
    RangeIntersect(A.Top, A.Bottom, B.Top, B.Bottom, R.Top, R.Bottom);
    return true;
}

void RectUnion(const TRect &A, const TRect &B, TRect &R)
{
    // The box also covers any gap between the two: 0..4 and 7..9 give 0..9.
    R = TRect{std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
              std::max(A.Bottom, B.Bottom)};
}

bool RectInRect(const TRect &A, const TRect &B)
{
    // For ordered sides the four comparisons already imply an overlap. The extra test turns down
    // reversed ones, such as Left 20 and Right -5 against 0..9.
    return RectsOverlap(A, B) && A.Left >= B.Left && A.Right <= B.Right && A.Top >= B.Top &&
           A.Bottom <= B.Bottom;
}

bool RectContainsPoint(const TRect &Rect, const TPoint &P)
{
    return NumInRange(Rect.Left, Rect.Right, P.X) && NumInRange(Rect.Top, Rect.Bottom, P.Y);
}

bool RectContainsDoublePoint(const TRect &Rect, const TDoublePoint &P)
{
    return NumInRangeF(Rect.Left, Rect.Right, P.X) && NumInRangeF(Rect.Top, Rect.Bottom, P.Y);
}

void RectFit(const TRect &Src, const TRect &Dst, int32_t HorzAlign, int32_t VertAlign,
             int32_t SizeMode, TRect &R)
{
    const int32_t SW = RectWidth(Src), SH = RectHeight(Src);
    const int32_t DW = RectWidth(Dst), DH = RectHeight(Dst);
    // R may be the same object as Src, which is not read after this, but not as Dst, whose sides
    // the alignment still needs.
    R = Src;
    switch (SizeMode) {
    case rfSizeHeight:
        RectSetHeight(DH, R);
        break;
    case rfSizeWidth:
        RectSetWidth(DW, R);
        break;
    case rfSizeBoth:
        RectSetSize(DW, DH, R);
        break;
    case rfSizeAspect: {
        // The smaller ratio makes both sides fit: 200 x 100 into 100 x 100 gives 0.5 and so 100 x
        // 50.
        const double S = std::min(double(DW) / SW, double(DH) / SH);
        RectSetSize(RoundToInt32(SW * S), RoundToInt32(SH * S), R);
        break;
    }
    default:
        break;
    }

    // Alignment comes after sizing because it works from the new sides of R. An unlisted code
    // leaves the axis where Src had it.
    switch (HorzAlign) {
    case rfAlignStart:
        RectMoveTo(Dst.Left, R.Top, R);
        break;
    case rfAlignCenter: {
        // With Dst 0..99 and R 0..9 the centres are 49 and 4, so R moves by 45 to 45..54.
        const int32_t D = GeoSub(RectCenter(Dst).X, RectCenter(R).X);
        RectAddSides(D, 0, D, 0, R);
        break;
    }
    case rfAlignEnd: {
        const int32_t D = GeoSub(Dst.Right, R.Right);
        RectAddSides(D, 0, D, 0, R);
        break;
    }
    default:
        break;
    }
    switch (VertAlign) {
    case rfAlignStart:
        RectMoveTo(R.Left, Dst.Top, R);
        break;
    case rfAlignCenter: {
        const int32_t D = GeoSub(RectCenter(Dst).Y, RectCenter(R).Y);
        RectAddSides(0, D, 0, D, R);
        break;
    }
    case rfAlignEnd: {
        const int32_t D = GeoSub(Dst.Bottom, R.Bottom);
        RectAddSides(0, D, 0, D, R);
        break;
    }
    default:
        break;
    }
}
