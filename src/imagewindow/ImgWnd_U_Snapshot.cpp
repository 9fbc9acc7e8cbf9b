// Pictures of an image as the user sees it: rendered pixels, tools or scale
// bar, overlay, rulers and the microscope strip.
#include "imagewindow/ImgWnd_U.h"

#include "core/Array_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/DynBitmap_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgZoom_L.h"
#include "imagewindow/ImgWnd_F.h"
#include "imagewindow/ImgWnd_U_Impl.h"
#include "services/EventProc_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "tools/ImgTool_L.h"

#include <QtGui/QPainter>
#include <QtGui/QPicture>

#include <algorithm>

using imgwnd::R;

namespace {

// A dynamic bitmap freed with the scope.
class TDynBmp {
public:
    TDynBmp() { GraphResNewBmp(FHandle, 32, 32, pf32bit); }
    ~TDynBmp() { GraphResFree(FHandle); }
    // Copies are barred because two objects holding one handle would both free it.
    TDynBmp(const TDynBmp &) = delete;
    TDynBmp &operator=(const TDynBmp &) = delete;
    int32_t Handle() const { return FHandle; }
    TBitmap *Bmp() const { return GraphResGetBmp(FHandle); }

private:
    // The bitmap is owned through this number, not a pointer, because the number is what Render
    // can pass on as an event argument.
    int32_t FHandle = -1;
};

// The window made for one call, destroyed at its end.
class TTempWindow {
public:
    TTempWindow(PImgBuffer Buff, int32_t Index) : FBuff(Buff), FIndex(Index)
    {
        // FMade is set only when the window was missing and ImgWndCreate succeeded, so a window
        // that existed before the call is left alone by the destructor.
        if (!ImgHasWnd(Buff, Index))
            FMade = ImgWndCreate(Buff, Index);
    }
    ~TTempWindow()
    {
        // In a single-form buffer the window is destroyed under index 0, whatever image it was
        // made for.
        if (FMade)
            ImgWndDestroy(FBuff, FBuff->flgSingleForm ? 0 : FIndex);
    }
    TTempWindow(const TTempWindow &) = delete;
    TTempWindow &operator=(const TTempWindow &) = delete;

private:
    PImgBuffer FBuff;
    int32_t FIndex;
    bool FMade = false;
};

constexpr TRect WholeImage{-1, -1, -1, -1};

// Renders Part (WholeImage: all of it) at Code through command 3127.
bool Render(PImgBuffer Buff, int32_t Index, const TRect &Part, int32_t Code, const TDynBmp &Bmp)
{
    // The corners travel as two packed pairs, the zoom code and bitmap handle as doubles. An
    // answered event is not enough: the handle is looked up again afterwards and must lead to a
    // bitmap that is not empty.
    return EvtSend(CommonServerIdOf(), EvtCmdRenderInto, EvtBufPrm(Buff), Index, EvtPairPrm(Part.Left, Part.Top),
                   EvtPairPrm(Part.Right, Part.Bottom), double(Code), double(Bmp.Handle())) &&
           Bmp.Bmp() && !Bmp.Bmp()->Empty();
}

// Tools, or the scale bar alone, over the rendered bitmap.
void DrawTools(PImgBuffer Buff, int32_t Index, TBitmap &Bmp, int32_t OffsX, int32_t OffsY, double F, bool Tools,
               bool B, bool C, bool Print)
{
    // B and Print matter only on the first path. Without Tools, C alone asks for the scale bar,
    // and it is drawn only if the image's metric tool is visible.
    if (Tools)
        ImgToolsDrawAll(Buff, Index, OffsX, OffsY, F, &Bmp.Canvas(), B, C, false, Print);
    else if (C && ImgToolIsTypeVisible(Buff, Index, ttMetric, -1))
        ToolMetricDraw(Buff, Index, F, &Bmp.Canvas(), TRect{-1, -1, -1, -1}, false);
}

// A ruler band of W x H in the ruler colour with the ruler of Part.
QImage RulerBand(PImgBuffer Buff, int32_t Index, const TRect &Part, int32_t W, int32_t H, bool Horz, int32_t A)
{
    TBitmap Band;
    // At least one pixel each way, so a width or height that came out as zero or negative still
    // gives a bitmap to draw on.
    Band.SetSize(std::max(W, 1), std::max(H, 1));
    TCanvas &C = Band.Canvas();
    C.Brush.Color = TColor(Buff->RulerViewProps.RulerColor);
    C.Brush.Style = bsSolid;
    C.FillRect(TRect{0, 0, Band.Width(), Band.Height()});
    C.Pen.Color = clBlack;
    C.Font.Color = clBlack;
    // The ruler's target names its last pixel, while the fill above is given the full size: for a
    // band 100 wide, 99 here and 100 there.
    const TRect Target{0, 0, Band.Width() - 1, Band.Height() - 1};
    if (Horz)
        RulerDrawHorz(Buff, Index, Part, Target, C, A);
    else
        RulerDrawVert(Buff, Index, Part, Target, C, A);
    return Band.Image();
}

// Rt and B lie just past the last pixel: 0, 0, 101, 51 gives a rectangle of 101 x 51. Callers that
// pass W + 1 therefore draw one pixel more than W.
QRect QRectOf(int32_t L, int32_t T, int32_t Rt, int32_t B) { return QRect(L, T, Rt - L, B - T); }

void DrawOverlay(QPainter &P, const tImg &Img, const QRect &Into)
{
    if (!Img.OprHdrImg.OverlayVis || !Img.OprHdrImg.OverlayImg)
        return;
    const QRect Box = Img.OprHdrImg.OverlayImg->boundingRect();
    // An empty box has nothing to show and would make the scale below divide by zero.
    if (Box.width() <= 0 || Box.height() <= 0)
        return;
    // Maps the picture's own box onto Into. Qt applies the last transform first: with a box at 10,
    // 20 of 100 x 50 and Into at 0, 0 of 200 x 100, the point 60, 45 moves to 50, 25 and is then
    // doubled to 100, 50. The restore matters because the callers draw the strip with the same
    // painter afterwards.
    P.save();
    P.translate(Into.topLeft());
    P.scale(double(Into.width()) / Box.width(), double(Into.height()) / Box.height());
    P.translate(-Box.topLeft());
    CanvasPlayPicture(P, *Img.OprHdrImg.OverlayImg);
    P.restore();
}

// The strip for a width, at zoom F; its height (0 when not shown).
int32_t Strip(PImgBuffer Buff, int32_t Index, int32_t Width, double F, TBitmap &S)
{
    if (!EmInfoShown(Buff))
        return 0;
    // 45 is only the height the strip starts with; the caller gets the height read back from the
    // bitmap after drawing.
    S.SetSize(std::max(Width, 0), 45);
    return EmInfoDraw(Buff, Index, S, F, clWhite, clBlack) ? S.Height() : 0;
}

} // namespace

// Draws the whole image in image pixels, making a window for the time of the call if there is
// none. On every false return both rectangles stay 0, 0, 1, 1 and Pic is untouched, because it is
// replaced only after rendering has succeeded.
bool ImgWndSnapshotAll(PImgBuffer Buff, int32_t Index, bool Tools, QPicture &Pic, TRect &WholeRect, TRect &ImgRect,
                       bool B, bool C)
{
    WholeRect = ImgRect = TRect{0, 0, 1, 1};
    if (!ImgIndexValid(Buff, Index))
        return false;
    const TTempWindow Temp(Buff, Index);
    const tImg &Img = Buff->ImgArr[size_t(Index)];
    int32_t W = 0, H = 0;
    ArrGetSize(Img.hImgZ, W, H);
    if (W <= 0 || H <= 0)
        return false;
    int32_t RW = 0, RH = 0, Code = 1;
    // Only the bitmap is reduced. The layout below keeps the full W x H and drawImage stretches
    // the bitmap to it, so tools must be drawn on it at F, not at 1.
    ZoomReduceToLimit(W, H, RW, RH, Code);
    const double F = ZoomCodeToFactor(Code);
    const TDynBmp Bmp;
    if (!Render(Buff, Index, WholeImage, Code, Bmp))
        return false;

    const bool Rulers = Buff->RulerViewProps.RulerVisible;
    const int32_t Min = 3 * Buff->RulerViewProps.RulerFontSize;
    // The ruler bands grow with the image but never fall below three times the font size. At font
    // size 8 the minimum is 24: a width of 1536 gives 204, while a width of 96 gives about 13 and
    // so becomes 24.
    const int32_t VW = Rulers ? std::max(R(W / 768.0 * 102), Min) : 0;
    const int32_t HH = Rulers ? std::max(R(H / 576.0 * 40), Min) : 0;
    DrawTools(Buff, Index, *Bmp.Bmp(), 0, 0, F, Tools, B, C, true);
    TBitmap StripBmp;
    const int32_t S = Strip(Buff, Index, Rulers ? VW + W - 1 : W, F, StripBmp);

    Pic = QPicture();
    // The bounds are those of what is drawn, in its own pixels: a page fits the
    // whole picture into its box at any display scale.
    Pic.setBoundingRect(QRect(0, 0, VW + W - 1 + (Rulers ? 0 : 1), HH + H + S));
    QPainter P(&Pic);
    P.setFont(QFont(QStringLiteral("Arial")));
    if (Rulers) {
        // Both rectangles name their last pixel. With VW 204, HH 80, W 1536 and H 1152, ImgRect is
        // 204, 80, 1739, 1231, and WholeRect runs from 0, 0 to 1739, 1231 + S.
        ImgRect = TRect{VW, HH, VW + W - 1, HH + H - 1};
        WholeRect = TRect{0, 0, VW + W - 1, HH + H + S - 1};
        const TRect Part{0, 0, W - 1, H - 1};
        const int32_t A = HH / 3;
        // Each band starts one pixel before the image, so the two overlap in the corner pixel VW -
        // 1, HH - 1. The image is drawn after them.
        P.drawImage(VW - 1, 0, RulerBand(Buff, Index, Part, W, HH, true, A));
        P.drawImage(0, HH - 1, RulerBand(Buff, Index, Part, VW, H, false, A));
        const QRect Into = QRectOf(VW, HH, VW + W + 1, HH + H + 1);
        P.drawImage(Into, Bmp.Bmp()->Image());
        DrawOverlay(P, Img, Into);
        if (S > 0)
            P.drawImage(QRectOf(0, HH + H, VW + W + 2, HH + H + S + 2), StripBmp.Image());
    } else {
        ImgRect = TRect{0, 0, W - 1, H - 1};
        WholeRect = TRect{0, 0, W - 1, H + S - 1};
        const QRect Into = QRectOf(0, 0, W + 1, H + 1);
        P.drawImage(Into, Bmp.Bmp()->Image());
        DrawOverlay(P, Img, Into);
        if (S > 0)
            P.drawImage(QRectOf(0, H + 1, W + 1, H + 1 + S), StripBmp.Image());
    }
    P.end();
    return true;
}

// Unlike ImgWndSnapshotAll this needs an existing window and fails without one. On success the
// caller owns Pic and frees it with MetafileFree.
bool ImgWndSnapshotVisible(PImgBuffer Buff, int32_t Index, QPicture *&Pic, int32_t &Width, int32_t &Height, bool Tools,
                           bool B, bool C, bool D)
{
    Pic = nullptr;
    Width = Height = 0;
    TImgWnd *Wnd = ImgIndexValid(Buff, Index) ? ImgGetWnd(Buff, Index) : nullptr;
    if (!Wnd)
        return false;
    const tImg &Img = Buff->ImgArr[size_t(Index)];
    // Done before the visible part is calculated, so that the calculation sees the window with its
    // scroll bars settled.
    Wnd->UpdateScrollVisibility();
    int32_t OffsX = 0, OffsY = 0, Code = 1;
    double Factor = 1;
    TRect Part, Dest;
    if (!ImgWndCalcRenderRect(Buff, Index, OffsX, OffsY, Code, Factor, Part, Dest))
        return false;
    const double Z = ImgGetZoomFactor(Buff, Index);
    // Part includes its right and bottom pixels, hence the + 1: columns 100 to 299 at zoom 1.5 are
    // 200 x 1.5 = 300 pixels. Code is the zoom of the rendering, Z that of the window.
    const int32_t ZW = R(Z * (Part.Right - Part.Left + 1)), ZH = R(Z * (Part.Bottom - Part.Top + 1));
    const TDynBmp Bmp;
    if (!Render(Buff, Index, Part, Code, Bmp))
        return false;
    const bool Rulers = Buff->RulerViewProps.RulerVisible;
    const int32_t Min = 3 * Buff->RulerViewProps.RulerFontSize;
    const int32_t VW = Rulers ? std::max(Wnd->PntBoxVertScale->width(), Min) : 0;
    const int32_t HH = Rulers ? std::max(Wnd->PntBoxHorzScale->height(), Min) : 0;
    // At the window's size, so that tools are drawn as the window draws them.
    TBitmap Shown;
    Shown.SetImage(Bmp.Bmp()->Image().scaled(std::max(ZW, 1), std::max(ZH, 1)));
    DrawTools(Buff, Index, Shown, Part.Left, Part.Top, Z, Tools, B, C, D);
    TBitmap StripBmp;
    const int32_t S = Strip(Buff, Index, Rulers ? VW + ZW - 1 : ZW, Z, StripBmp);

    // Allocated after the last failure exit, so false always comes with a null Pic and nothing to
    // free.
    Pic = new QPicture();
    Pic->setBoundingRect(QRect(0, 0, VW + ZW, HH + ZH + S));
    QPainter P(Pic);
    // Some rectangles below reach one pixel past the bounds; the clip cuts that off.
    P.setClipRect(QRect(0, 0, VW + ZW, HH + ZH + S));
    if (Rulers) {
        const TRect V = Wnd->GetScrollBoxImgRect();
        const TRect PV = imgwnd::VisiblePart(Buff, Index, V, Z);
        // How far the first visible image pixel lies from the edge of the view. With PV.Left 75, Z
        // 2 and V.Left 149, X is 1: the horizontal ruler starts one pixel further right and is one
        // pixel shorter, so its marks stay on the image's pixels.
        const int32_t X = R(PV.Left * Z) - V.Left, Y = R(PV.Top * Z) - V.Top;
        const int32_t A = Buff->RulerViewProps.RulerFontSize;
        P.drawImage(VW + X, 0, RulerBand(Buff, Index, PV, ZW - X, Wnd->PntBoxHorzScale->height(), true, A));
        P.drawImage(0, HH + Y, RulerBand(Buff, Index, PV, Wnd->PntBoxVertScale->width(), ZH - Y, false, A));
        P.drawImage(QRectOf(VW, HH, VW + ZW, HH + ZH), Shown.Image());
        DrawOverlay(P, Img, QRectOf(VW, HH, VW + ZW + 1, HH + ZH + 1));
        if (S > 0)
            P.drawImage(QRectOf(0, HH + ZH, VW + ZW + 1, HH + ZH + S + 1), StripBmp.Image());
        Width = VW + ZW;
        Height = HH + ZH + S;
    } else {
        const QRect Into = QRectOf(0, 0, ZW + 1, ZH + 1);
        P.drawImage(Into, Shown.Image());
        DrawOverlay(P, Img, Into);
        if (S > 0)
            P.drawImage(QRectOf(0, ZH + 1, ZW + 1, ZH + 1 + S), StripBmp.Image());
        Width = ZW;
        Height = ZH + S;
    }
    P.end();
    return true;
}

void MetafileFree(QPicture *&Pic)
{
    // Deleting null does nothing, and the pointer is cleared, so a second call on the same
    // variable has no effect.
    delete Pic;
    Pic = nullptr;
}
