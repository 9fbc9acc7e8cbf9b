// Shapes drawn through the pixel drawing context: polygons with the tool
// tint, polylines with stripes, rectangles, circles, arcs, sectors, rings and
// arrow heads.
#include "imagebuffer/BufPxl_L.h"

#include "core/Array_L.h"
#include "core/Errors_L.h"
#include "core/Number_L.h"
#include "imagebuffer/Geometry_L.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// The tint's work bitmaps, made at the first tint and kept: the mask (white
// outside the shape) and the copy of the canvas under it.
std::unique_ptr<TBitmap> g_FillMask;
std::unique_ptr<TBitmap> g_FillCopy;

// Each bitmap is made only when its pointer is empty, so repeated calls cost nothing and the first
// tint after BufPxlFreeFillBitmaps builds both again.
void MakeFillBitmaps()
{
    if (!g_FillMask) {
        g_FillMask = std::make_unique<TBitmap>();
        g_FillMask->Transparent = true;
        // White has to match the ground Tint clears the mask to: what no shape has painted there
        // counts as outside.
        g_FillMask->TransparentColor = clWhite;
    }
    if (!g_FillCopy)
        g_FillCopy = std::make_unique<TBitmap>();
}

// Puts the canvas's pen and brush back on every exit.
class TPenBrushHold {
public:
    // A null canvas is accepted; Restore then does nothing, so callers need no test of their own.
    explicit TPenBrushHold(TCanvas *C) : FC(C)
    {
        if (C) {
            FPen = C->Pen;
            FBrush = C->Brush;
        }
    }
    TPenBrushHold(const TPenBrushHold &) = delete;
    TPenBrushHold &operator=(const TPenBrushHold &) = delete;
    ~TPenBrushHold() { Restore(); }
    // May also be called in mid-scope: the thick border code uses it to get the caller's pen and
    // brush back before the outline is drawn. The saved values stay held, so the destructor later
    // undoes whatever was changed after that call.
    void Restore()
    {
        if (FC) {
            FC->Pen = FPen;
            FC->Brush = FBrush;
        }
    }

private:
    TCanvas *FC;
    TCanvasPen FPen;
    TCanvasBrush FBrush;
};

// Sets BufPxlTranslucentFill for a scope.
class TFillToolsHold {
public:
    // FOld takes the present value before the body overwrites it; holds may therefore be nested,
    // each putting back what it found.
    explicit TFillToolsHold(bool Value) : FOld(BufPxlTranslucentFill) { BufPxlTranslucentFill = Value; }
    TFillToolsHold(const TFillToolsHold &) = delete;
    TFillToolsHold &operator=(const TFillToolsHold &) = delete;
    ~TFillToolsHold() { BufPxlTranslucentFill = FOld; }

private:
    bool FOld;
};

// The first H + 1 points; ERangeError when the list is shorter.
std::span<const TPoint> HeadOf(std::span<const TPoint> Pts, int32_t H)
{
    // The cast turns a negative H into a huge number, so it throws too; callers that treat -1 as
    // empty must return before coming here. With 4 points, H = 3 passes and H = 4 throws.
    if (size_t(H) >= Pts.size())
        throw ERangeError();
    return Pts.first(size_t(H) + 1);
}

TPoint Shifted(const TPoint &P, int32_t DX, int32_t DY)
{
    return TPoint{GeoAdd(P.X, DX), GeoAdd(P.Y, DY)};
}

// The part of the bounds (inclusive Left..Right-1 by Top..Bottom-1, the
// extent the tint covers) that the canvas can show: its image (or clip)
// rectangle, or for a painter the device seen through its transform. An
// empty rectangle when nothing is left.
TRect TintArea(const TCanvas &C, const TRect &B)
{
    TRect Lim;
    if (C.Image()) {
        // The clip rectangle is cut to the image's own size, so the result names only pixels that
        // exist and can be copied out and back.
        Lim = C.ClipRect();
        Lim.Left = std::max(Lim.Left, 0);
        Lim.Top = std::max(Lim.Top, 0);
        Lim.Right = std::min(Lim.Right, C.Width());
        Lim.Bottom = std::min(Lim.Bottom, C.Height());
    } else if (QPainter *P = C.Painter(); P && P->device()) {
        const QRect D(0, 0, P->device()->width(), P->device()->height());
        // The device rectangle is taken back into drawing coordinates and widened by one on each
        // side, so that rounding in the inverse transform cannot lose a border pixel.
        const QRect L = P->worldTransform().inverted().mapRect(D).adjusted(-1, -1, 1, 1);
        // QRect's right and bottom are inclusive, TRect's here exclusive. A device 100 wide
        // without a transform gives -1..100 after the widening, stored as Left -1, Right 101.
        Lim = TRect{L.left(), L.top(), L.right() + 1, L.bottom() + 1};
    } else {
        return TRect{0, 0, 0, 0};
    }
    const TRect A{std::max(B.Left, Lim.Left), std::max(B.Top, Lim.Top),
                  int32_t(std::min<int64_t>(B.Right, Lim.Right)),
                  int32_t(std::min<int64_t>(B.Bottom, Lim.Bottom))};
    if (A.Right <= A.Left || A.Bottom <= A.Top)
        return TRect{0, 0, 0, 0};
    return A;
}

// Blends BufPxlFillColor at BufPxlFillTransparency into the canvas under the
// shapes that Draw paints on the mask. Bnd is the shapes' inclusive bounding
// box; as on the platform the fill covers Bnd.Right - Bnd.Left columns and
// Bnd.Bottom - Bnd.Top rows from its top-left. Only the part the canvas shows
// is worked on, so a shape far larger than the canvas costs no more than the
// canvas. Draw gets the mask's canvas and the shift from canvas to mask.
template <class TDraw>
void Tint(TCanvas &C, const TRect &Bnd, TDraw &&Draw)
{
    // Taken in 64 bits because the distance between two far coordinates of opposite sign does not
    // fit 32. Bounds 10..20 give W = 10, columns 10 to 19; a shape whose bounds have no width or
    // no height gets no tint.
    const int64_t W = int64_t(Bnd.Right) - Bnd.Left, Hh = int64_t(Bnd.Bottom) - Bnd.Top;
    if (W <= 0 || Hh <= 0)
        return;
    const TRect Full{Bnd.Left, Bnd.Top, int32_t(Bnd.Left + W), int32_t(Bnd.Top + Hh)};
    const TRect A = TintArea(C, Full);
    const int32_t AW = A.Right - A.Left, AH = A.Bottom - A.Top;
    if (AW <= 0 || AH <= 0)
        return;

    MakeFillBitmaps();
    TBitmap &Mask = *g_FillMask;
    TBitmap &Copy = *g_FillCopy;
    Mask.SetSize(AW, AH);
    Copy.SetSize(AW, AH);
    TCanvas &MC = Mask.Canvas();
    // The mask is shared by all tints, so its pen and brush are set afresh. Without a pen, only
    // interiors are painted.
    MC.Pen = TCanvasPen{};
    MC.Pen.Style = psClear;
    MC.Brush = TCanvasBrush{clWhite, bsSolid};
    // The white ground must be laid before the brush takes the fill colour, as every later step
    // tells shape from background by that white.
    MC.FillRect(TRect{0, 0, AW, AH});
    MC.Brush.Color = BufPxlFillColor;
    // The shift brings the visible part's corner to the mask's origin: with A.Left = 40, a canvas
    // point at X = 45 lands at 5.
    Draw(MC, -A.Left, -A.Top);

    const TRect Local{0, 0, AW, AH};
    if (C.Image()) {
        // The blend works on a copy of the canvas part, which then goes back to the same place; A
        // and Local have equal sizes, so nothing is scaled.
        Copy.Canvas().CopyRect(Local, C, A);
        BmpBlendUnderMask(Copy, Mask, BufPxlFillTransparency);
        C.CopyRect(A, Copy.Canvas(), Local);
        return;
    }
    // A painter's pixels cannot be read: the painter blends the shape in at
    // the fill's opacity instead.
    QImage Layer = Mask.Image().convertToFormat(QImage::Format_ARGB32);
    for (int Y = 0; Y < Layer.height(); ++Y) {
        auto *L = reinterpret_cast<QRgb *>(Layer.scanLine(Y));
        for (int X = 0; X < Layer.width(); ++X)
            if ((L[X] & 0x00FFFFFFu) == 0x00FFFFFFu)
                L[X] = 0;
    }
    QPainter *P = C.Painter();
    P->save();
    // The option is the share of background kept, the opacity its complement: 75 gives 0.25. The
    // clamp keeps a value outside 0..100 from leaving the valid opacity range, and the save and
    // restore around it keep the opacity from later drawing.
    P->setOpacity(1.0 - std::clamp(BufPxlFillTransparency, 0, 100) / 100.0);
    P->drawImage(QPoint(A.Left, A.Top), Layer);
    P->restore();
}

void TintPolygon(TCanvas &C, std::span<const TPoint> P, int32_t H)
{
    TRect B;
    if (!PolygonBounds(P, H, B, false))
        return;
    Tint(C, B, [&](TCanvas &M, int32_t DX, int32_t DY) {
        // The points are shifted in a copy, since the caller draws the outline from the same list
        // afterwards. P must hold exactly H + 1 points, because the whole span is painted while H
        // only serves the bounds.
        std::vector<TPoint> Q(P.begin(), P.end());
        for (TPoint &Pt : Q)
            Pt = Shifted(Pt, DX, DY);
        M.Polygon(Q);
    });
}

// Spans of the filled polygon burned halo first, then core; rows a span's
// halo cannot reach, and columns beyond them, are left out.
void BurnSpans(tBufPxl &Bp, std::span<const TPoint> P, int32_t H)
{
    const int32_t Rows = ArrGetHeight(Bp.hBurnImg), Cols = ArrGetWidth(Bp.hBurnImg);
    tPlgnObj *Obj = nullptr;
    // The limits reach one pixel beyond the image on each side because a halo is 3 pixels wide: a
    // span in row -1 still whitens row 0.
    if (!PlgnObjCreate(Obj, P, H, -1, Rows, -1, Cols))
        return;
    // Frees the object through a reference on every way out, an exception from a burn included.
    struct TFree {
        tPlgnObj *&O;
        ~TFree() { PlgnObjFree(O); }
    } Free{Obj};
    // All halos go first. Done span by span, the halo of row Y + 1 would whiten the core already
    // burned in row Y.
    for (int Pass = 0; Pass < 2; ++Pass) {
        PlgnObjReset(Obj);
        int32_t Y, X1, X2;
        while (PlgnObjNextLine(Obj, Y)) {
            const bool Near = Y >= -1 && Y <= Rows;
            // The spans of a row out of reach are still read off, only not burned, before the next
            // row is asked for.
            while (PlgnObjNextSpan(Obj, X1, X2))
                if (Near)
                    BufPxlLine(Bp, X1, Y, X2, Y, Pass == 0, Pass == 1);
        }
    }
}

void BurnOutline(tBufPxl &Bp, std::span<const TPoint> P, int32_t H)
{
    // Two whole passes, so that the halo of one edge cannot cut into the core of its neighbour
    // where they meet.
    for (int Pass = 0; Pass < 2; ++Pass) {
        const bool Halo = Pass == 0, Core = Pass == 1;
        for (int32_t i = 1; i <= H; ++i)
            BufPxlLine(Bp, P[i - 1].X, P[i - 1].Y, P[i].X, P[i].Y, Halo, Core);
        // The closing edge, which the loop leaves out. For a single point (H = 0) it is the only
        // line, from the point to itself.
        BufPxlLine(Bp, P[H].X, P[H].Y, P[0].X, P[0].Y, Halo, Core);
    }
}

// Paints with the pen and brush the canvas has at the moment; the thick border code sets both to
// ThickToolsColor first.
void StripePolygon(TCanvas &C, const TPoint &A, const TPoint &B, int32_t HalfWidth)
{
    TPoint Q[4];
    GeoStripeCorners(A.X, A.Y, B.X, B.Y, HalfWidth, Q[0], Q[1], Q[2], Q[3]);
    C.Polygon(Q);
}

// The common body of BufPxlPolygon and BufPxlPolygonMask, which differ only in MaskTint. The order
// is that of the layers: tint at the bottom, border over it, outline on top.
void PolygonDraw(tBufPxl &Bp, std::span<const TPoint> Pts, int32_t H, bool Filled, bool FillOnly,
                 int32_t Width, bool MaskTint)
{
    if (H < 0)
        return;
    const std::span<const TPoint> P = HeadOf(Pts, H);
    TCanvas *C = Bp.bpCanvas;

    if (BufPxlTranslucentFill && !Bp.BurnPxl) {
        if (C && MaskTint) {
            {
                TPenBrushHold Hold(C);
                // In this mode each painted pixel is and-ed with the brush colour. With the
                // default yellow, red and green stay and blue goes: (200, 180, 90) becomes (200,
                // 180, 0).
                C->Pen.Mode = pmMask;
                C->Pen.Style = psClear;
                C->Pen.Width = Width;
                C->Brush = TCanvasBrush{BufPxlFillColor, bsSolid};
                C->Polygon(P);
            }
            C->Pen.Mode = pmCopy;
        } else if (C) {
            TintPolygon(*C, P, H);
        }
        if (FillOnly)
            return;
    }

    if (Bp.BurnPxl) {
        // The tint is not burned: a shape that is only its tint leaves the
        // pixels alone rather than burning an outline the canvas never shows.
        if (FillOnly && !Filled)
            return;
        if (!Filled) {
            BurnOutline(Bp, P, H);
            return;
        }
        // Unlike the outline case this does not return: when the context also has a canvas, the
        // shape is painted there as well.
        BurnSpans(Bp, P, H);
    }
    if (!C)
        return;

    TPenBrushHold Hold(C);
    if (IsThickTools) {
        C->Pen.Color = ThickToolsColor;
        C->Brush = TCanvasBrush{ThickToolsColor, bsSolid};
        // One stripe of half-width Width along each edge; the closing edge follows the loop.
        // Restore must come before the outline, which would otherwise take the border's colour.
        for (int32_t i = 1; i <= H; ++i)
            StripePolygon(*C, P[i - 1], P[i], Width);
        StripePolygon(*C, P[0], P[H], Width);
        Hold.Restore();
    }
    // Only the style is set, so a filled shape takes the colour of the caller's brush.
    C->Brush.Style = Filled ? bsSolid : bsClear;
    C->Pen.Width = Width;
    C->Polygon(P);
}

} // namespace

// May be called at any time between tints, also twice.
void BufPxlFreeFillBitmaps()
{
    g_FillMask.reset();
    g_FillCopy.reset();
}

void BufPxlPolygon(tBufPxl &Bp, std::span<const TPoint> Pts, int32_t H, bool Filled, bool FillOnly,
                   int32_t Width)
{
    PolygonDraw(Bp, Pts, H, Filled, FillOnly, Width, false);
}

void BufPxlPolygonMask(tBufPxl &Bp, std::span<const TPoint> Pts, int32_t H, bool Filled,
                       int32_t Width)
{
    PolygonDraw(Bp, Pts, H, Filled, false, Width, true);
}

void BufPxlPolylineEx(tBufPxl &Bp, std::span<const TPoint> Pts, int32_t H, int32_t HalfWidth,
                      bool FillOnly, const TPoint &EndShift)
{
    if (H < 0)
        return;
    const std::span<const TPoint> P = HeadOf(Pts, H);
    if (Bp.BurnPxl) {
        // Burning takes the centre line only: HalfWidth, FillOnly and EndShift play no part, and a
        // single point burns nothing.
        for (int32_t i = 1; i <= H; ++i)
            BufPxlLineTo(Bp, P[i - 1], P[i]);
        return;
    }
    TCanvas *C = Bp.bpCanvas;
    if (!C)
        return;
    TPenBrushHold Hold(C);

    if (HalfWidth > 0 && BufPxlTranslucentFill) {
        // Four corners per segment, segment i at index (i - 1) * 4. With H = 0 the list is empty,
        // hence the test before its bounds are taken.
        std::vector<TPoint> Corners(size_t(H) * 4);
        for (int32_t i = 1; i <= H; ++i) {
            TPoint *Q = &Corners[size_t(i - 1) * 4];
            GeoStripeCorners(P[i - 1].X, P[i - 1].Y, P[i].X, P[i].Y, HalfWidth, Q[0], Q[1], Q[2],
                             Q[3]);
        }
        TRect B;
        // All stripes go onto one mask and are blended in a single step; tinting them one by one
        // would blend the overlap at each joint twice.
        if (!Corners.empty() && PolygonBounds(Corners, int32_t(Corners.size()) - 1, B, false))
            Tint(*C, B, [&](TCanvas &M, int32_t DX, int32_t DY) {
                for (size_t i = 0; i < Corners.size(); i += 4) {
                    const TPoint Q[4] = {Shifted(Corners[i], DX, DY), Shifted(Corners[i + 1], DX, DY),
                                         Shifted(Corners[i + 2], DX, DY),
                                         Shifted(Corners[i + 3], DX, DY)};
                    M.Polygon(Q);
                }
            });
        if (FillOnly)
            return;
    }

    // A single point is not shifted. An end at (100, 50) with EndShift (5, 0) is drawn at (95,
    // 50); the thick border uses the same end, so it does not stick out past the line.
    const TPoint Last = H > 0 ? TPoint{GeoSub(P[H].X, EndShift.X), GeoSub(P[H].Y, EndShift.Y)} : P[0];
    if (IsThickTools && H > 0) {
        C->Pen.Color = ThickToolsColor;
        C->Brush = TCanvasBrush{ThickToolsColor, bsSolid};
        // Stops before the last segment, which is drawn separately because it ends at Last.
        for (int32_t i = 1; i < H; ++i)
            StripePolygon(*C, P[i - 1], P[i], 1);
        StripePolygon(*C, P[H - 1], Last, 1);
        Hold.Restore();
    }

    if (HalfWidth > 0) {
        C->Brush.Style = bsClear;
        // BufPxlQuad goes through the polygon code, which would tint every stripe a second time if
        // the option stayed on.
        TFillToolsHold NoFill(false);
        for (int32_t i = 1; i <= H; ++i) {
            TPoint Q[4];
            GeoStripeCorners(P[i - 1].X, P[i - 1].Y, P[i].X, P[i].Y, HalfWidth, Q[0], Q[1], Q[2], Q[3]);
            BufPxlQuad(Bp, Q[0], Q[1], Q[2], Q[3]);
        }
    }

    std::vector<TPoint> Line(P.begin(), P.end());
    Line.back() = Last;
    C->Polyline(Line);
}

void BufPxlPolyline(tBufPxl &Bp, std::span<const TPoint> Pts, int32_t H, int32_t HalfWidth,
                    bool FillOnly)
{
    BufPxlPolylineEx(Bp, Pts, H, HalfWidth, FillOnly, TPoint{0, 0});
}

void BufPxlRect(tBufPxl &Bp, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, bool Filled)
{
    // The corners run round the rectangle, and the polygon code adds the closing edge. X1 and X2,
    // or Y1 and Y2, may come in either order.
    const TPoint P[4] = {{X1, Y1}, {X2, Y1}, {X2, Y2}, {X1, Y2}};
    BufPxlPolygon(Bp, P, 3, Filled, false, 1);
}

void BufPxlRectPts(tBufPxl &Bp, const TPoint &P1, const TPoint &P2, bool Filled)
{
    BufPxlRect(Bp, P1.X, P1.Y, P2.X, P2.Y, Filled);
}

// The points must be given in order round the shape, otherwise its sides cross.
void BufPxlQuad(tBufPxl &Bp, const TPoint &P1, const TPoint &P2, const TPoint &P3,
                const TPoint &P4)
{
    const TPoint P[4] = {P1, P2, P3, P4};
    BufPxlPolygon(Bp, P, 3, false, false, 1);
}

void BufPxlCircle(tBufPxl &Bp, int32_t CX, int32_t CY, int32_t R, bool Fill)
{
    if (R < 0)
        return;
    TDynPointArr P;
    GeoCirclePoints(CX, CY, R, P);
    // Holds the option until the polygon is drawn, so Fill decides about the tint whatever the
    // user's setting is.
    TFillToolsHold Hold(Fill);
    BufPxlPolygon(Bp, P, int32_t(P.size()) - 1, false, false, 1);
}

void BufPxlArc(tBufPxl &Bp, int32_t CX, int32_t CY, int32_t RX, int32_t RY, double A0, double A1,
               double Rot)
{
    TDynPointArr P;
    GeoEllipseArcPoints(CX, CY, RX, RY, A0, A1, Rot, P);
    // An empty point list gives a high index of -1, for which nothing is drawn.
    BufPxlPolygon(Bp, P, int32_t(P.size()) - 1, false, false, 1);
}

void BufPxlSector(tBufPxl &Bp, int32_t CX, int32_t CY, int32_t RX, int32_t RY, double A0,
                  double A1, bool WithRadii, bool Filled)
{
    // About one point for every two pixels of arc, measured on the larger radius: radii 100 and 50
    // over a quarter turn give 78.5, so 79 points. An arc shorter than about a pixel rounds to 0
    // and is not drawn.
    int32_t N = RoundToInt32(std::max(RX, RY) * std::fabs(A1 - A0) / 2);
    if (N == 0)
        return;
    // Two points at least, because the angle step divides by N - 1.
    if (N < 2)
        N = 2;
    // The centre stands at both ends, index 0 and N + 1, with the arc at 1..N between; drawn as a
    // polyline this gives radius, arc, radius.
    TDynPointArr P(size_t(N) + 2, TPoint{CX, CY});
    for (int32_t k = 1; k <= N; ++k) {
        const double T = A0 + (k - 1) * (A1 - A0) / (N - 1);
        P[size_t(k)] = TPoint{GeoAdd(CX, GeoTrunc(RX * std::cos(T))), GeoAdd(CY, GeoTrunc(RY * std::sin(T)))};
    }
    if (BufPxlTranslucentFill) {
        TPenBrushHold Hold(Bp.bpCanvas);
        if (Bp.bpCanvas)
            Bp.bpCanvas->Pen.Style = psClear;
        BufPxlPolygon(Bp, P, N + 1, Filled, true, 1);
    }
    // Each centre entry is replaced by its neighbour on the arc, so both radii shrink to zero
    // length and the high index N + 1 stays right.
    if (!WithRadii) {
        P[0] = P[1];
        P[size_t(N) + 1] = P[size_t(N)];
    }
    BufPxlPolyline(Bp, P, N + 1, 0, false);
}

void BufPxlRing(tBufPxl &Bp, int32_t CX, int32_t CY, int32_t R1, int32_t R2, bool Filled)
{
    if (!Filled && !BufPxlTranslucentFill)
        return;
    TDynPointArr Inner, Outer;
    GeoCirclePoints(CX, CY, R1, Inner);
    GeoCirclePoints(CX, CY, R2, Outer);
    // The inner circle runs backwards and the outer one forwards, joined into one closed outline.
    // The opposite directions leave the inner disc unfilled, and the joint is passed once out and
    // once back.
    TDynPointArr P(Inner.rbegin(), Inner.rend());
    P.insert(P.end(), Outer.begin(), Outer.end());
    BufPxlPolygon(Bp, P, int32_t(P.size()) - 1, Filled, true, 1);
}

void BufPxlRingSector(tBufPxl &Bp, int32_t CX, int32_t CY, int32_t R1, int32_t R2, double A0,
                      double A1)
{
    // N is taken from R2, so R2 must be the larger radius. R2 = 60 over half a turn gives 94.2, so
    // 94 points on each arc.
    NumOrder(R1, R2);
    int32_t N = RoundToInt32(R2 * std::fabs(A1 - A0) / 2);
    if (N == 0)
        return;
    if (N < 2)
        N = 2;
    TDynPointArr Inner(static_cast<size_t>(N)), Outer(static_cast<size_t>(N));
    for (int32_t k = 0; k < N; ++k) {
        const double T = A0 + k * (A1 - A0) / (N - 1);
        const double C = std::cos(T), S = std::sin(T);
        Inner[size_t(k)] = TPoint{GeoAdd(CX, RoundToInt32(R1 * C)), GeoAdd(CY, RoundToInt32(R1 * S))};
        Outer[size_t(k)] = TPoint{GeoAdd(CX, RoundToInt32(R2 * C)), GeoAdd(CY, RoundToInt32(R2 * S))};
    }
    // Inner arc backwards, then outer arc forwards: the outline goes round the band without
    // crossing itself.
    TDynPointArr P(Inner.rbegin(), Inner.rend());
    P.insert(P.end(), Outer.begin(), Outer.end());
    BufPxlPolygon(Bp, P, int32_t(P.size()) - 1, false, true, 1);
    // The arcs are open polylines, so the straight sides between them are not drawn here.
    BufPxlPolyline(Bp, Inner, N - 1, 0, false);
    BufPxlPolyline(Bp, Outer, N - 1, 0, false);
}

void BufPxlArrowHead(tBufPxl &Bp, const TPoint &P, TPoint &Q, int32_t Size, bool AsPolygon,
                     bool Filled)
{
    const int32_t S = RoundToInt32(Size * 1.3);
    // T starts at Q: should it still be there after the call, DX and DY come out as 0 and no head
    // is drawn.
    TPoint T = Q;
    GeoPointAlong(Q, P, S, T);
    const double MX = (double(T.X) + Q.X) / 2, MY = (double(T.Y) + Q.Y) / 2;
    // Two thirds of the way from the middle M to the tip Q; turned a quarter either way it gives
    // the base corners. Q = (100, 50) and M = (85, 50) give (10, 0), so A = (85, 40) and C = (85,
    // 60).
    const int32_t DX = RoundToInt32((Q.X - MX) * 2 / 3), DY = RoundToInt32((Q.Y - MY) * 2 / 3);
    if (DX == 0 && DY == 0)
        return;
    const TPoint A{RoundToInt32(MX + DY), RoundToInt32(MY - DX)};
    const TPoint C{RoundToInt32(MX - DY), RoundToInt32(MY + DX)};
    if (AsPolygon) {
        const TPoint Pts[4] = {A, Q, C, A};
        BufPxlPolygon(Bp, Pts, 3, Filled, false, 1);
    } else {
        // The open form is two barbs meeting at the tip; going back from C to Q ends the line
        // there.
        const TPoint Pts[4] = {A, Q, C, Q};
        BufPxlPolyline(Bp, Pts, 3, 0, false);
    }
    // Comes last because both forms above still need Q as the tip.
    Q = TPoint{NumRoundSatExt(MX), NumRoundSatExt(MY)};
}
