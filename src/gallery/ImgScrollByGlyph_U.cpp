/*
 * Maps the visible part of an image onto a small fitted picture and turns mouse actions there into
 * panning, zooming or centring. The scale function fits the picture, the view rectangle is derived
 * from that scale, and both drawing and mouse handling build on the rectangle. The handlers share
 * four globals: a move without the button stores the part hit, a press stores the start position,
 * and later moves work from these. A hover move therefore has to come before a press for a drag to
 * know its part.
 */
#include "gallery/ImgScrollByGlyph_U.h"

#include "core/MatFun_L.h"
#include "gallery/ImgBuff_U.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/BufPxl_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagebuffer/ImgZoom_L.h"
#include "imagebuffer/Img_L.h"
#include "imagewindow/ImgWnd_U.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

// Position and centre are in box pixels and stay fixed during a drag.
TPoint GlyphDownPos{0, 0};
TPoint GlyphViewCentre{0, 0};
double GlyphZoomAtDown = 1;
// Set only while hovering and kept while the button is held, so a drag keeps its mode although the
// rectangle moves under the mouse.
int32_t GlyphHitCode = 0;

namespace {

int32_t CursorOfHit(int32_t Code)
{
    // Opposite corners and opposite edges share a cursor: codes 1 and 5, 2 and 6, 3 and 7, 4 and
    // 8.
    static constexpr std::array<int32_t, 10> Cursors = {gcDefault, gcSizeNWSE, gcSizeWE, gcSizeNESW, gcSizeNS,
                                                        gcSizeNWSE, gcSizeWE, gcSizeNESW, gcSizeNS, gcMove};
    return Code >= 0 && Code <= 9 ? Cursors[size_t(Code)] : gcDefault;
}

void CentreOnBoxPoint(PImgBuffer B, int32_t I, const TRect &Box, int32_t X, int32_t Y)
{
    double Sx = 0, Sy = 0;
    int32_t Ox = 0, Oy = 0;
    TRect P;
    if (!ImgGlyphGetScale(B, I, Box, Sx, Sy, Ox, Oy, P))
        return;
    TPoint Pt{X, Y};
    ImgGlyphToImage(Sx, Sy, Ox, Oy, Pt);
    ImgWndCenterOn(B, I, Pt.X, Pt.Y);
}

} // namespace

bool ImgGlyphGetScale(PImgBuffer Buff, int32_t Index, const TRect &Box, double &Sx, double &Sy, int32_t &Ox,
                      int32_t &Oy, TRect &P)
{
    Sx = Sy = 0;
    Ox = Oy = 0;
    P = TRect{};
    if (!Buff || !ImgIndexValid(Buff, Index))
        return false;
    int32_t W = 0, H = 0;
    ImgGetSize(Buff, Index, W, H);
    // The corners are inclusive: an image 1024 wide spans 0 to 1023. The comparison with V below
    // relies on the same form.
    const TRect R{0, 0, W - 1, H - 1};
    TRect V;
    ImgWndGetVisibleRect(Buff, Index, V);
    if (V.Right <= V.Left || V.Bottom <= V.Top || V == R)
        return false;
    RectFit(R, Box, rfAlignCenter, rfAlignCenter, rfSizeAspect, P);
    Sx = MathSafeDiv(RectWidth(R), RectWidth(P));
    Sy = MathSafeDiv(RectHeight(R), RectHeight(P));
    Ox = P.Left;
    Oy = P.Top;
    // An empty picture has no scale: every later division would be by 0.
    return Sx > 0 && Sy > 0 && std::isfinite(Sx) && std::isfinite(Sy);
}

void ImgGlyphToImage(double Sx, double Sy, int32_t Ox, int32_t Oy, TPoint &Pt)
{
    // Clamped before the cast, since converting a double outside the int32_t range is undefined.
    const auto Round = [](double V) { return int32_t(std::clamp(std::nearbyint(V), -2147483647.0, 2147483647.0)); };
    // The picture's origin comes off before scaling: with Ox 10 and Sx 4, box X 35 gives (35 - 10)
    // * 4 = 100.
    Pt = TPoint{Round((Pt.X - Ox) * Sx), Round((Pt.Y - Oy) * Sy)};
}

bool ImgGlyphGetViewRect(PImgBuffer Buff, int32_t Index, const TRect &Box, TRect &R)
{
    R = TRect{};
    double Sx = 0, Sy = 0;
    int32_t Ox = 0, Oy = 0;
    TRect P;
    if (!Buff || !ImgIndexValid(Buff, Index) || ImgBuffGetZoomByWnd(Buff) ||
        !ImgGlyphGetScale(Buff, Index, Box, Sx, Sy, Ox, Oy, P))
        return false;
    TRect V;
    ImgWndGetVisibleRect(Buff, Index, V);
    // The bound of 1e9 also keeps Left + Right within 32 bits when the press handler halves the
    // sum.
    const auto Clip = [](double D) { return int32_t(std::clamp(D, -1e9, 1e9)); };
    // Rounded outwards so that the rectangle covers the whole visible part: with Sx 4 and Ox 10,
    // image columns 101 to 299 give 35.25 and 84.75, hence 35 and 85.
    R = TRect{Clip(std::floor(V.Left / Sx + Ox)), Clip(std::floor(V.Top / Sy + Oy)),
              Clip(std::ceil(V.Right / Sx + Ox)), Clip(std::ceil(V.Bottom / Sy + Oy))};
    return true;
}

bool ImgGlyphDrawViewRect(PImgBuffer Buff, int32_t Index, TCanvas &Canvas, const TRect &Box)
{
    TRect R;
    if (!ImgGlyphGetViewRect(Buff, Index, Box, R))
        return true;
    const TCanvasPen SavedPen = Canvas.Pen;
    const TCanvasBrush SavedBrush = Canvas.Brush;
    // The tint flag is global and the canvas is the caller's, so all three settings are put back
    // after drawing.
    const bool SavedTint = BufPxlTranslucentFill;
    Canvas.Pen.Color = 0x00FF00;
    Canvas.Pen.Width = 1;
    Canvas.Brush.Style = bsClear;
    BufPxlTranslucentFill = true;
    tBufPxl Bp;
    BufPxlInit(Bp);
    BufPxlSetCanvas(Bp, &Canvas);
    const std::array<TPoint, 5> Pts = {TPoint{R.Left, R.Top}, TPoint{R.Right, R.Top}, TPoint{R.Right, R.Bottom},
                                       TPoint{R.Left, R.Bottom}, TPoint{R.Left, R.Top}};
    BufPxlPolygonMask(Bp, Pts, int32_t(Pts.size()) - 2, false, 1);
    BufPxlPolyline(Bp, Pts, int32_t(Pts.size()) - 1, 0, false);
    BufPxlDone(Bp);
    BufPxlTranslucentFill = SavedTint;
    Canvas.Pen = SavedPen;
    Canvas.Brush = SavedBrush;
    return true;
}

int32_t ImgGlyphZoomCode(double Z)
{
    double Code = 1;
    // Halves go to even: 0.3 gives -3, 2.5 gives 2, and 0.7 gives -1, which ends as 1.
    if (std::fabs(Z) >= 1.5e-45)
        Code = Z < 1 ? -std::nearbyint(1 / Z) : std::nearbyint(Z);
    // Clamping would let a NaN through to the cast; here it becomes 24.
    if (!std::isfinite(Code))
        Code = Code < 0 ? -24 : 24;
    const int32_t C = int32_t(std::clamp(Code, -24.0, 24.0));
    return C == -1 ? 1 : C;
}

void ImgGlyphMouseDown(PImgBuffer Buff, int32_t Index, const TRect &Box, bool Left, int32_t X, int32_t Y)
{
    if (!Left)
        return;
    // Stored even without a view rectangle, because the release handler compares against it.
    GlyphDownPos = TPoint{X, Y};
    TRect R;
    if (ImgGlyphGetViewRect(Buff, Index, Box, R)) {
        GlyphViewCentre = TPoint{(R.Left + R.Right) / 2 + 1, (R.Top + R.Bottom) / 2 + 1};
        GlyphZoomAtDown = ImgGetZoomFactor(Buff, Index);
    }
}

void ImgGlyphMouseMove(PImgBuffer Buff, int32_t Index, const TRect &Box, bool LeftHeld, int32_t X, int32_t Y,
                       int32_t &Cursor)
{
    Cursor = gcUnchanged;
    TRect R, P;
    double Sx = 0, Sy = 0;
    int32_t Ox = 0, Oy = 0;
    if (!ImgGlyphGetViewRect(Buff, Index, Box, R) || !ImgGlyphGetScale(Buff, Index, Box, Sx, Sy, Ox, Oy, P))
        return;
    if (!LeftHeld) {
        // The tolerance lets an edge be caught one pixel beside it.
        RectHitTest(X, Y, 1, R, GlyphHitCode);
        Cursor = CursorOfHit(GlyphHitCode);
        return;
    }
    // A drag begun off the rectangle keeps centring the window on the mouse.
    if (GlyphHitCode == 0) {
        CentreOnBoxPoint(Buff, Index, Box, X, Y);
        return;
    }
    if (GlyphHitCode == 9) {
        Cursor = gcMove;
        // The centre is taken from the press, not from the last move, so rounding does not add up.
        // At scale 4, dragging 10 box pixels right shifts it 40 image pixels.
        TPoint C = GlyphViewCentre, D = GlyphDownPos, M{X, Y};
        for (TPoint *Pt : {&C, &D, &M})
            ImgGlyphToImage(Sx, Sy, Ox, Oy, *Pt);
        ImgWndCenterOn(Buff, Index, C.X + M.X - D.X, C.Y + M.Y - D.Y);
        return;
    }
    // The same one-pixel limit counts as a click on release, so a click on an edge does not zoom.
    if (std::abs(X - GlyphDownPos.X) <= 1 && std::abs(Y - GlyphDownPos.Y) <= 1)
        return;
    const double R0 = GeoDistanceXY(GlyphDownPos.X, GlyphDownPos.Y, GlyphViewCentre.X, GlyphViewCentre.Y);
    const double R1 = GeoDistanceXY(X, Y, GlyphViewCentre.X, GlyphViewCentre.Y);
    if (std::fabs(R1) <= 1.5e-45)
        return;
    // Moving away from the centre enlarges the rectangle and so zooms out: zoom 2 with distances
    // 20 at the press and 40 now gives 1.
    const int32_t Code = ImgGlyphZoomCode(GlyphZoomAtDown * R0 / R1);
    // Many mouse positions round to one code; only a new one costs a placement and repaint.
    if (Code == ImgGetZoom(Buff, Index))
        return;
    ImgSetZoom(Buff, Index, Code);
    ImgWndPlace(Buff, Index);
    ImgWndPostRepaint(Buff, Index);
    ImgBuffRepaintPreview();
}

void ImgGlyphMouseUp(PImgBuffer Buff, int32_t Index, const TRect &Box, int32_t X, int32_t Y, int32_t &Cursor)
{
    if (std::abs(X - GlyphDownPos.X) <= 1 && std::abs(Y - GlyphDownPos.Y) <= 1)
        CentreOnBoxPoint(Buff, Index, Box, X, Y);
    Cursor = gcDefault;
    // Back to 0, so a press without a hover move before it counts as off the rectangle.
    GlyphHitCode = 0;
}
