// Rendering an image into its window and composing what lies over it.
#include "imagewindow/ImgWnd_U.h"

#include "core/Array_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/DynBitmap_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagebuffer/ImgZoom_L.h"
#include "imagewindow/ImgWnd_F.h"
#include "imagewindow/ImgWnd_U_Impl.h"
#include "render/DrawImg_L.h"
#include "services/EventProc_L.h"
#include "toolkinds/ImgToolModeRes_F.h"
#include "toolkinds/ImgToolMode_L.h"
#include "tools/ImgTool_L.h"

#include <QtGui/QPainter>
#include <QtGui/QPicture>
#include <QtWidgets/QToolButton>

#include <algorithm>
#include <cmath>

// Renders an image into one bitmap shared by all windows, then assembles the window picture from
// it. ImgWndRepaint does the full path: geometry, render, a copy kept in the window's BMPImg, then
// Compose. ImgWndRedrawOverlay restores that copy instead of rendering, so it relies on an earlier
// repaint with the same view. Compose works through the window's BMPBuff, which the geometry step
// has already sized. The posting functions just queue events, and ImgOnDataChanged refreshes what
// depends on the pixel data.
int32_t ImgWndRenderBmp = -1;
bool (*ImgBCFormShowingHook)() = nullptr;
// Optional: callers test it for null before calling.
void (*ImgWndRepaintPreviewHook)() = nullptr;

using imgwnd::R;

namespace {

// The window that shows this index: none for a hidden window or, in a
// single-window buffer, for an index it does not show.
TImgWnd *ShownWnd(PImgBuffer Buff, int32_t Index)
{
    if (!ImgIndexValid(Buff, Index))
        return nullptr;
    TImgWnd *W = ImgGetWnd(Buff, Index);
    if (!W || (Buff->flgSingleForm && W->Tag() != Index) || !W->isVisible())
        return nullptr;
    return W;
}

bool EnsureRenderBmp(int32_t W, int32_t H)
{
    // A handle that no longer names a bitmap is replaced, not just the initial -1. Success is
    // judged by the resize that follows.
    if (ImgWndRenderBmp == -1 || !GraphResIsBitmap(ImgWndRenderBmp))
        GraphResNewBmp(ImgWndRenderBmp, W, H, pf32bit);
    return GraphResSetSize(ImgWndRenderBmp, W, H);
}

// Steps from the back buffer on: tools, rulers, strip, window, overlay,
// caption.
void Compose(PImgBuffer Buff, int32_t Index, TImgWnd *W, int32_t OffsX, int32_t OffsY, int32_t Zoom, double F,
             const TRect &Dest)
{
    tImg &Img = Buff->ImgArr[size_t(Index)];
    // Into the back buffer; magnifying codes and window zoom stretch there.
    if (const TBitmap *Src = GraphResGetBmp(ImgWndRenderBmp)) {
        TCanvas *DC = nullptr;
        if (GraphResGetDC(W->BMPBuff, DC)) {
            // Window zoom stretches to the whole back buffer, whatever the code. Otherwise a code
            // above 1 enlarges here, so a 100 x 50 render at 4 covers 400 x 200; other codes are
            // copied unscaled.
            if (Buff->bIsZoomImgByWnd)
                DC->StretchDraw(TRect{0, 0, DC->Width(), DC->Height()}, *Src);
            else if (Zoom > 1)
                DC->StretchDraw(TRect{0, 0, Src->Width() * Zoom, Src->Height() * Zoom}, *Src);
            else
                DC->Draw(0, 0, *Src);
        }
    }
    // Tools go on after the image, which would otherwise cover them.
    ImgWndDrawTools(Buff, Index, OffsX, OffsY, F, Dest);
    if (Buff->RulerViewProps.RulerVisible)
        ImgWndPaintRulers(Buff, Index);
    EvtPostBuf(Buff, EvtBufImgValuesChanged, Index);

    TCanvas *C = W->GetImgWndCanvas();
    C->Brush.Color = QRgbToTColor(W->palette().color(QPalette::Window).rgb());
    C->Brush.Style = bsSolid;
    C->FillRect(TRect{0, 0, C->Width(), C->Height()});
    GraphResDrawToDC(*C, W->BMPBuff, Dest.Left, Dest.Top);
    if (Img.OprHdrImg.OverlayVis && Img.OprHdrImg.OverlayImg && C->Image()) {
        const TRect V = W->GetScrollBoxImgRect();
        const TRect P = W->GetPntBoxImgClientRect();
        QPainter Pa(C->Image());
        const QRect Box = Img.OprHdrImg.OverlayImg->boundingRect();
        // An empty bounding box would mean dividing by zero in the scale.
        if (Box.width() > 0 && Box.height() > 0) {
            Pa.translate(P.Left - V.Left, P.Top - V.Top);
            Pa.scale(double(P.Right - P.Left) / Box.width(), double(P.Bottom - P.Top) / Box.height());
            // Painter transforms act on a point in reverse order: first the box corner moves to 0,
            // then comes the scaling, then the shift to the image area. With a box starting at 10
            // and 200 wide shown 400 wide, x = 60 becomes 50, then 100, then is shifted.
            Pa.translate(-Box.topLeft());
            CanvasPlayPicture(Pa, *Img.OprHdrImg.OverlayImg);
        }
    }
    W->PntBoxImg->update();
    W->setWindowTitle(ImgWndCaption(Buff, Index));
    // Every tool edit ends in a redraw: the history is as the tools now are.
    ImgWndSyncUndoButtons(Buff, Index);
}

} // namespace

QString ImgWndCaption(PImgBuffer Buff, int32_t Index)
{
    if (!ImgIndexValid(Buff, Index))
        return QString();
    const tImg &Img = Buff->ImgArr[size_t(Index)];
    QString S = QStringLiteral("%1 [%2] %3")
                    .arg(Buff->NameBuff)
                    .arg(Index + 1)
                    .arg(ZoomCodeToText(Img.DataHdrImg.ZoomCoeffImg));
    if (!Img.OprHdrImg.NameImg.isEmpty())
        S += QStringLiteral(" : ") + Img.OprHdrImg.NameImg;
    return S;
}

bool ImgWndCalcRenderRect(PImgBuffer Buff, int32_t Index, int32_t &OffsX, int32_t &OffsY, int32_t &Zoom,
                          double &Factor, TRect &Part, TRect &Dest)
{
    if (!ImgIndexValid(Buff, Index))
        return false;
    TImgWnd *W = ImgGetWnd(Buff, Index);
    if (!W)
        return false;
    int32_t IW = 0, IH = 0;
    ArrGetSize(Buff->ImgArr[size_t(Index)].hImgZ, IW, IH);
    Zoom = 1;
    Factor = 1.0;
    OffsX = OffsY = 0;
    // Corners are inclusive, so a width is Right - Left + 1. An empty image gives Right = -1 and a
    // width of 0, which is why sizes taken from Dest are raised to at least 1.
    Part = Dest = TRect{0, 0, IW - 1, IH - 1};
    Factor = ImgGetZoomFactor(Buff, Index);
    Zoom = ImgGetZoom(Buff, Index);
    if (Buff->bIsZoomImgByWnd) {
        int32_t PW = 0, PH = 0;
        W->GetPntBoxImgSize(PW, PH);
        Dest = TRect{0, 0, PW - 1, PH - 1};
        // The whole image is fitted to the paint box, so Part stays the full image and the offsets
        // stay 0.
        GraphResSetSize(W->BMPBuff, std::max(PW, 1), std::max(PH, 1));
        return true;
    }
    Factor = ZoomCodeToFactor(Zoom);
    const TRect V = W->GetScrollBoxImgRect();
    // One extra image pixel on either side covers pixels cut by the view's edge. At factor 4, a
    // view from 8 to 400 asks for columns 1 to 101.
    TRect P{R(V.Left / Factor) - 1, R(V.Top / Factor) - 1, R(V.Right / Factor) + 1, R(V.Bottom / Factor) + 1};
    // Moved inside the image, then cut to it.
    auto Fit = [](int32_t &Lo, int32_t &Hi, int32_t Size) {
        // The low end is handled first, so a span wider than the image ends as the whole image.
        // For Size 100, -1..50 becomes 0..51, 60..101 becomes 58..99, and -1..120 becomes 0..99.
        if (Lo < 0) {
            Hi -= Lo;
            Lo = 0;
        }
        if (Hi > Size - 1) {
            Lo = std::max(Lo - (Hi - (Size - 1)), 0);
            Hi = Size - 1;
        }
    };
    Fit(P.Left, P.Right, IW);
    Fit(P.Top, P.Bottom, IH);
    Part = P;
    Dest = TRect{R(P.Left * Factor), R(P.Top * Factor), R(P.Right * Factor), R(P.Bottom * Factor)};
    // Enlarged, the last column and row are whole blocks too.
    if (Factor > 1) {
        // At factor 4, columns 2 to 5 give 8..23, which is 16 pixels for four columns; scaling the
        // right corner alone would stop at 20.
        Dest.Right = R((P.Right + 1) * Factor) - 1;
        Dest.Bottom = R((P.Bottom + 1) * Factor) - 1;
    }
    OffsX = P.Left;
    OffsY = P.Top;
    GraphResFill(W->BMPBuff, std::max(Dest.Right - Dest.Left + 1, 1), std::max(Dest.Bottom - Dest.Top + 1, 1),
                 clBlack);
    int32_t SX = 0, SY = 0;
    W->GetScrollBoxPosition(SX, SY);
    // From image position to window position. Both edges move equally, so the size just given to
    // the back buffer still fits.
    Dest = TRect{Dest.Left - SX, Dest.Top - SY, Dest.Right - SX, Dest.Bottom - SY};
    return true;
}

namespace {

// Part is in image pixels and Dest in window pixels, both with inclusive corners. OffsX and OffsY
// are the image pixel at the top left of Part, or 0 under window zoom.
struct TGeometry {
    int32_t OffsX = 0, OffsY = 0, Zoom = 1;
    double F = 1;
    TRect Part, Dest;
};

// The render geometry, with the render bitmap sized for it.
bool Geometry(PImgBuffer Buff, int32_t Index, TGeometry &G)
{
    // The rectangle comes first because the bitmap size is taken from Dest. That call also resizes
    // the window's back buffer, so running this has an effect beyond filling G.
    return ImgWndCalcRenderRect(Buff, Index, G.OffsX, G.OffsY, G.Zoom, G.F, G.Part, G.Dest) &&
           EnsureRenderBmp(std::max(G.Dest.Right - G.Dest.Left + 1, 1), std::max(G.Dest.Bottom - G.Dest.Top + 1, 1));
}

} // namespace

void ImgWndRepaint(PImgBuffer Buff, int32_t Index)
{
    TImgWnd *W = ShownWnd(Buff, Index);
    if (!W)
        return;
    // Must come before the geometry, which reads the scroll box's rectangle and position.
    W->UpdateScrollVisibility();
    TGeometry G;
    if (!Geometry(Buff, Index, G))
        return;
    // The bitmap is shared, so it may still hold another window's pixels.
    GraphResFill(ImgWndRenderBmp, -1, -1, clBlack);
    if (Buff->ContrastMode != cmNone && Buff->ContrastMode != cmManual)
        ImgUpdateDisplayRange(Buff, Index, ImgBCFormShowing() != 0);
    int32_t Code = G.Zoom;
    ImgRenderToDynBmp(Buff, Index, ImgWndRenderBmp, G.Part, Code, false, Buff->bIsThresholdMode != 0, 255, true);
    // The render counted the view histogram anew: the Buffers window shows it.
    if (Index == Buff->iActImg)
        Buff->RepaintHistog = -1;
    // Kept without tools, so that ImgWndRedrawOverlay can start again from the bare image.
    GraphResCopy(W->BMPImg, ImgWndRenderBmp);
    Compose(Buff, Index, W, G.OffsX, G.OffsY, Code, G.F, G.Dest);
    W->sbtnFull->setEnabled(!ImgIsFFT(Buff, Index));
    ImgToolNotifyActiveChanged(Buff, Index, false);
    if (ToolModeMarkerInfoProc)
        ToolModeMarkerInfoProc();
    // The Buffers window frames the part of the active image in view.
    if (Buff == ActImgBuff && Index == Buff->iActImg && ImgWndRepaintPreviewHook)
        ImgWndRepaintPreviewHook();
}

void ImgWndRedrawOverlay(PImgBuffer Buff, int32_t Index)
{
    TImgWnd *W = ShownWnd(Buff, Index);
    TGeometry G;
    if (!W || !Geometry(Buff, Index, G))
        return;
    // Suits changes to tools or overlay alone: after a scroll or zoom, BMPImg would still hold the
    // former part of the image.
    GraphResCopy(ImgWndRenderBmp, W->BMPImg);
    // No render runs here to settle the code, so it is worked out from the zoom and the target
    // size.
    const int32_t Code = ImgWndRenderCode(G.Zoom, G.Dest.Right - G.Dest.Left + 1, G.Dest.Bottom - G.Dest.Top + 1);
    Compose(Buff, Index, W, G.OffsX, G.OffsY, Code, G.F, G.Dest);
    if (ToolModeMarkerInfoProc)
        ToolModeMarkerInfoProc();
}

void ImgWndDrawTools(PImgBuffer Buff, int32_t Index, int32_t OffsX, int32_t OffsY, double Factor, const TRect &Dest)
{
    TImgWnd *W = ImgGetWnd(Buff, Index);
    TCanvas *DC = nullptr;
    if (!W || !GraphResGetDC(W->BMPBuff, DC))
        return;
    ImgToolsDrawAll(Buff, Index, OffsX, OffsY, Factor, DC, true, true, false, false);
    const tImgToolState *S = ImgToolStateGet();
    if (S->MousePressed && S->ZoomRectMode) {
        const TRect &Z = S->MouseZoomRect;
        DC->Pen.Color = 0x00FF00;
        DC->Pen.Width = 1;
        // A clear brush leaves the image visible inside the zoom frame. Subtracting Dest's corner
        // turns window positions into back buffer positions.
        DC->Brush.Style = bsClear;
        DC->Rectangle(Z.Left - Dest.Left, Z.Top - Dest.Top, Z.Right - Dest.Left, Z.Bottom - Dest.Top);
        DC->Brush.Style = bsSolid;
    }
}

void ImgWndPostRepaint(PImgBuffer Buff, int32_t Index) { EvtPostWnd(Buff, EvtWndRender, Index); }

void ImgWndPostRedrawOverlay(PImgBuffer Buff, int32_t Index) { EvtPostWnd(Buff, EvtWndRedrawOverlay, Index); }

void ImgWndPostRepaintAll(PImgBuffer Buff, int32_t Index)
{
    if (!ImgIndexValid(Buff, Index))
        return;
    ImgWndPostRepaint(Buff, Index);
    // One window serves the whole buffer, so a single event is enough.
    if (Buff->flgSingleForm)
        return;
    for (int32_t I = 0; I < int32_t(Buff->ImgArr.size()); ++I)
        if (I != Index && ImgWndIsVisible(Buff, I))
            ImgWndPostRepaint(Buff, I);
}

void ImgOnDataChanged(PImgBuffer Buff, int32_t Index)
{
    if (!ImgIndexValid(Buff, Index))
        return;
    tImg &Img = Buff->ImgArr[size_t(Index)];
    if (!(Img.FileHdrImg.Flags & fhiFFT))
        ImgBuffInvalidateListItem(Buff, Index);
    // An image that is not on show in a single-window buffer needs no more than its list entry
    // refreshed.
    if (Buff->flgSingleForm && Index != Buff->iActImg)
        return;
    // Comes before the preview, which reads the display range.
    if (!Img.DataHdrImg.bIsStatDefined)
        ImgUpdateDisplayRange(Buff, Index, false);
    if (Index == Buff->iActImg) {
        ImgUpdatePreview(Buff, Index);
        // With a window, ImgWndRepaint sets this mark itself when it renders the active image.
        if (!ImgHasWnd(Buff, Index))
            Buff->RepaintHistog = -1;
    }
    EvtPostBuf(Buff, EvtBufMagnifierRefresh, Index);
    EvtPostBuf(Buff, EvtBufRangeChanged, Index);
}

void ImgWndDone()
{
    if (ImgWndRenderBmp != -1 && GraphResIsValid(ImgWndRenderBmp))
        GraphResFree(ImgWndRenderBmp);
    // Back to -1, so a later EnsureRenderBmp creates a new bitmap instead of using the freed
    // handle.
    ImgWndRenderBmp = -1;
}

int32_t ImgBCFormShowing() { return (ImgBCFormShowingHook && ImgBCFormShowingHook()) ? -1 : 0; }
