// Placing and sizing image windows for their zoom, zoom steps, rectangles
// and fitting, and the scroll position.
#include "imagewindow/ImgWnd_U.h"

#include "core/Array_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagebuffer/ImgZoom_L.h"
#include "imagewindow/ImgWnd_F.h"
#include "imagewindow/ImgWnd_U_Impl.h"
#include "imagewindow/PageScroller_F.h"
#include "services/EventProc_L.h"
#include "services/WndFunc_L.h"
#include "tools/ImgTool_L.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStatusBar>

#include <algorithm>
#include <cmath>

using imgwnd::R;

namespace {

// A failed lookup comes back as an empty 0 x 0 size rather than as an error.
void DataSize(PImgBuffer Buff, int32_t Index, int32_t &W, int32_t &H)
{
    if (!ArrGetSize(Buff->ImgArr[size_t(Index)].hImgZ, W, H))
        W = H = 0;
}

// The client area the window may take from where its frame starts to the
// right and bottom of its monitor's work area. Before the window manager has
// framed the window the frame is the main bar's size.
void AvailableClient(TImgWnd *W, int32_t &AW, int32_t &AH)
{
    const QMargins M = WndFrameMargins(W);
    QRect WA = WndWorkArea(QRect(W->pos(), W->size().grownBy(M)));
    if (WA.isEmpty())
        WA = QRect(0, 0, 1024, 768);
    const int32_t EW = M.left() + M.right(), EH = M.top() + M.bottom();
    // The room is counted from the window's own position: a work area 1920 wide from 0, margins of
    // 8 + 8 and a window at x 100 leave 1920 - 16 - 100 = 1804. A window too far right would leave
    // less than 1, and then the whole width less the frame, 1904, is used. The height follows the
    // same rule.
    AW = WA.left() + WA.width() - EW - W->x();
    if (AW < 1)
        AW = WA.width() - EW;
    AH = WA.top() + WA.height() - EH - W->y();
    if (AH < 1)
        AH = WA.height() - EH;
}

// Paint-box size of the image at zoom code Code.
void ZoomedSize(PImgBuffer Buff, int32_t Index, int32_t Code, int32_t &W, int32_t &H)
{
    ArrGetSizeZoomed(Buff->ImgArr[size_t(Index)].hImgZ, Code, W, H);
    // Above code 1 the size from ArrGetSizeZoomed is multiplied here: 300 x 200 at code 3 becomes
    // 900 x 600. Below 1 it gets one extra pixel each way, as ImgWndPlace also does for a zoom
    // under 1.
    if (Code > 1) {
        W *= Code;
        H *= Code;
    } else if (Code < 1) {
        ++W;
        ++H;
    }
}

// A hidden panel takes no room. isHidden, unlike isVisible, does not depend on the parent being on
// screen, so the sums also hold before the window is first shown.
int32_t W(const QWidget *X) { return X->isHidden() ? 0 : X->width(); }
int32_t H(const QWidget *X) { return X->isHidden() ? 0 : X->height(); }

// Rulers, index panel and information strip as the buffer's switches say.
void ApplyViewPanels(PImgBuffer Buff, int32_t Index, TImgWnd *Wnd)
{
    const bool Rulers = Buff->RulerViewProps.RulerVisible;
    Wnd->PntBoxHorzScale->setVisible(Rulers);
    Wnd->PntBoxVertScale->setVisible(Rulers);
    Wnd->pbMicroscopePrm->setVisible(EmInfoShown(Buff));
    if (!Buff->flgSingleForm)
        Wnd->pnlBuffer->setVisible(Buff->bVisibleIndexesPanel);
    if (EmInfoShown(Buff))
        ImgWndSetEmInfoHeight(Buff, Index);
    // Laid out last, when visibility and strip height are settled, because callers measure the
    // window or its panels right after this call.
    Wnd->DoLayout();
}

void SetPaintBox(TImgWnd *Wnd, int32_t PW, int32_t PH) { Wnd->SetPntBoxImgBounds(0, 0, PW, PH); }

// What the window's client area needs beside the image: rulers and side
// panels across, rulers, information strip and bottom panels down; Below
// are the tool bar and status lines that come under all of them.
void WindowExtras(PImgBuffer Buff, TImgWnd *Wnd, int32_t &EW, int32_t &EH, int32_t &Below)
{
    const bool Rulers = Buff->RulerViewProps.RulerVisible;
    EW = (Rulers ? Wnd->PntBoxVertScale->width() : 0) + W(Wnd->pnlLeft) + W(Wnd->pnlRight) + W(Wnd->pnlBuffer);
    EH = (Rulers ? Wnd->PntBoxHorzScale->height() : 0) + H(Wnd->pbMicroscopePrm) + H(Wnd->pnlBottom) +
         H(Wnd->pgsSearching);
    // Kept apart from EH because ImgWndPlace adds it to the new height but leaves it out of its
    // test for an image that is too large.
    Below = H(Wnd->pgsTools) + H(Wnd->stbrImgXY);
}

} // namespace

// Turns a scale into a zoom code from -24 to 24: enlargements are positive, reductions are the
// negated reciprocal. A ratio of 3 gives 3 and 0.25 gives -4. Results from -1 to 1 all become 1,
// so 0 and -1 are not returned. Zero, negative, infinite and NaN ratios give 1, and the 1e6 caps
// keep the value within integer range before the clamp.
int32_t ImgWndRatioToCode(double Ratio)
{
    int32_t Code;
    if (!(Ratio > 0) || !std::isfinite(Ratio))
        return 1;
    if (Ratio < 2.0 / 3.0)
        Code = -R(std::min(1.0 / Ratio, 1e6));
    else
        Code = R(std::min(Ratio, 1e6));
    if (Code >= -1 && Code <= 1)
        Code = 1;
    return std::clamp(Code, -24, 24);
}

// Remembers the present zoom code and clears IsZoomStored, so the next ImgWndZoomToRect will
// record its own starting zoom.
void ImgStoreZoom(PImgBuffer Buff, int32_t Index)
{
    if (!ImgIndexValid(Buff, Index))
        return;
    tImg &Img = Buff->ImgArr[size_t(Index)];
    Img.OprHdrImg.OldZoom = Img.DataHdrImg.ZoomCoeffImg;
    Img.OprHdrImg.IsZoomStored = 0;
}

// Sets ImgZoomVal to the square root of the image area's share of the image, to two decimals: a
// 500 x 250 box for a 1000 x 500 image gives sqrt(0.25) = 0.5. A result of 0, from an empty image
// or box, becomes 1.0 so that later code has a usable zoom.
void ImgWndCalcFitZoom(PImgBuffer Buff, int32_t Index)
{
    TImgWnd *Wnd = ImgIndexValid(Buff, Index) ? ImgGetWnd(Buff, Index) : nullptr;
    if (!Wnd)
        return;
    int32_t IW = 0, IH = 0, CW = 0, CH = 0;
    DataSize(Buff, Index, IW, IH);
    Wnd->GetScrollBoxImgSize(CW, CH);
    double Z = 0;
    if (IW > 0 && IH > 0) {
        const double Q = double(CW) * CH / (double(IW) * IH);
        Z = std::nearbyint((Q < 0 ? -std::sqrt(-Q) : std::sqrt(Q)) * 100) / 100;
    }
    Buff->ImgArr[size_t(Index)].OprHdrImg.ImgZoomVal = Z == 0 ? 1.0 : Z;
}

// Carries out a pending step in ZoomImgSign and then sizes window, paint box and scroll position.
// With bIsZoomImgByWnd the window size determines the zoom; otherwise the zoom code determines the
// window size. The sign is cleared on each path past the index check, so a step is taken once.
// Without a window it is dropped and the zoom code stays.
void ImgWndPlace(PImgBuffer Buff, int32_t Index)
{
    if (!ImgIndexValid(Buff, Index))
        return;
    tImg &Img = Buff->ImgArr[size_t(Index)];
    if (Img.OprHdrImg.ZoomImgSign != 0)
        ImgStoreZoom(Buff, Index);
    ImgWndCalcFitZoom(Buff, Index);
    TImgWnd *Wnd = ImgGetWnd(Buff, Index);
    if (!Wnd) {
        Img.OprHdrImg.ZoomImgSign = 0;
        ImgWndLayoutBottomPanel(Buff, Index);
        return;
    }
    int32_t AW = 0, AH = 0;
    AvailableClient(Wnd, AW, AH);
    int32_t IW = 0, IH = 0;
    DataSize(Buff, Index, IW, IH);
    const int32_t Sign = Img.OprHdrImg.ZoomImgSign;
    const int32_t OldCode = Img.DataHdrImg.ZoomCoeffImg;
    // The clamp holds a step at either end of the table instead of running past it.
    const int32_t NewCode = Sign ? ImgZoomSteps[size_t(std::clamp(ZoomStepIndex(OldCode, Sign), 0, ImgZoomCount - 1))]
                                 : OldCode;

    if (Buff->bIsZoomImgByWnd) {
        // Stays set until the last resize and scroll of this branch are done.
        Wnd->FIsZoomed = true;
        ApplyViewPanels(Buff, Index, Wnd);
        int32_t CW = Wnd->width(), CH = Wnd->height();
        double Z = Img.OprHdrImg.ImgZoomVal;
        if (Sign) {
            // A step scales the window by the ratio of the two factors: from factor 2 to 3, Q is
            // 1.5, so a 400 x 300 client area becomes 600 x 450 and Z grows by the same ratio.
            const double Q = ZoomCodeToFactor(NewCode) / ZoomCodeToFactor(OldCode);
            const int32_t NW = R(CW * Q), NH = R(CH * Q);
            // A step that outgrows the work area is dropped.
            if (NW <= AW && NH <= AH) {
                Z *= Q;
                CW = NW;
                CH = NH;
            }
        }
        Wnd->SetClientWidth(CW);
        Wnd->SetClientHeight(CH);
        Img.OprHdrImg.ImgZoomVal = Z;
        int32_t Code = 1;
        // The stored code is only the nearest table step at or above Z, taking the first match in
        // table order; ImgZoomVal keeps the exact zoom. If no step reaches Z, the code is 1.
        for (int32_t C : ImgZoomSteps)
            if (ZoomCodeToFactor(C) >= Z) {
                Code = C;
                break;
            }
        Img.DataHdrImg.ZoomCoeffImg = Code;
        Img.OprHdrImg.ZoomImgSign = 0;
        int32_t PW = int32_t(std::floor(IW * Z)), PH = int32_t(std::floor(IH * Z));
        if (Z < 1) {
            ++PW;
            ++PH;
        }
        int32_t SW = 0, SH = 0;
        Wnd->GetScrollBoxImgSize(SW, SH);
        // The window changes by the difference between paint box and scroll box, so the panels
        // keep their room: a window 700 wide with a 640 box and a 600 image becomes 660.
        Wnd->SetClientSize(Wnd->width() + PW - SW, Wnd->height() + PH - SH);
        SetPaintBox(Wnd, PW, PH);
        Wnd->SetScrollBoxPosition(0, 0);
        Wnd->FIsZoomed = false;
        ImgWndLayoutBottomPanel(Buff, Index);
        return;
    }

    TRect Vis;
    // Has to be read before the new code is stored, since ImgWndGetVisibleRect divides by the
    // current zoom factor. The tool position and old scroll range are likewise taken before the
    // window changes.
    ImgWndGetVisibleRect(Buff, Index, Vis);
    int32_t CurX = -1, CurY = -1;
    ImgToolGetCursorPos(Buff, Index, -1, CurX, CurY);
    int32_t CursorTool = -1;
    const bool HasCursor = ImgToolFindNext(Buff, Index, ttCursor, -1, CursorTool);
    Img.DataHdrImg.ZoomCoeffImg = NewCode;
    int32_t PW = 0, PH = 0;
    ZoomedSize(Buff, Index, NewCode, PW, PH);
    int32_t RW = 0, RH = 0, SX = 0, SY = 0;
    Wnd->GetScrollBoxRange(RW, RH);
    Wnd->GetScrollBoxPosition(SX, SY);
    // Length over which the scroll position is expressed as a fraction, kept from being 0 because
    // it is a divisor. With range 983 and box 500 it is 500, so position 250 is 0.5; if the range
    // then grows to 1983 the length is 1500 and the position becomes 750.
    auto Range = [](int32_t Rng, int32_t Box) {
        const int32_t V = Rng - Box + 17;
        return V == 0 ? 1 : V;
    };
    const double RelX = double(SX) / Range(RW, Wnd->GetScrollBoxImgWidth());
    const double RelY = double(SY) / Range(RH, Wnd->GetScrollBoxImgHeight());
    ApplyViewPanels(Buff, Index, Wnd);
    if (!Buff->bIsWndFixedSize) {
        int32_t EW = 0, EH = 0, Below = 0;
        WindowExtras(Buff, Wnd, EW, EH, Below);
        // The window is left alone only if the image is too large both across and down. If it is
        // too large one way, that side is cut to the available room and the other follows the
        // image.
        if (!(PW + EW > AW && PH + EH > AH)) {
            Wnd->FSizeEnter = true;
            Wnd->SetClientWidth(std::min(AW, PW + EW));
            Wnd->FSizeEnter = true;
            Wnd->SetClientHeight(std::min(AH, PH + EH + Below));
            Wnd->FSizeEnter = false;
        }
    }
    SetPaintBox(Wnd, PW, PH);
    const double F = ZoomCodeToFactor(NewCode);
    // The scroll step is up to 15 image pixels, fewer for a tiny paint box, scaled by the zoom and
    // at least 1: factor 4 gives 60.
    const int32_t Inc = std::max(1, R(std::min({PW, PH, 15}) * F));
    Wnd->SetScrollBoxImgInc(Inc, Inc);
    // A cursor tool that was in view before the change is centred. Otherwise the relative scroll
    // position is restored, using the range that holds after the resize.
    if (HasCursor && CurX >= Vis.Left && CurX <= Vis.Right && CurY >= Vis.Top && CurY <= Vis.Bottom) {
        ImgWndCenterOn(Buff, Index, CurX, CurY);
    } else {
        Wnd->GetScrollBoxRange(RW, RH);
        Wnd->SetScrollBoxImgHorzPosIfVis(R(RelX * Range(RW, Wnd->GetScrollBoxImgWidth())));
        Wnd->SetScrollBoxImgVertPosIfVis(R(RelY * Range(RH, Wnd->GetScrollBoxImgHeight())));
    }
    Img.OprHdrImg.ZoomImgSign = 0;
    ImgWndLayoutBottomPanel(Buff, Index);
}

// Only chooses and stores a zoom code of at most 100 %; moving or sizing the window is left to
// ImgWndPlace. Does nothing when the window size determines the zoom. If even the smallest step is
// too large, that step is used.
void ImgWndFitZoomToScreen(PImgBuffer Buff, int32_t Index)
{
    if (!ImgIndexValid(Buff, Index) || Buff->bIsZoomImgByWnd)
        return;
    int32_t AW = 0, AH = 0, EW = 0, EH = 0, Below = 0;
    if (TImgWnd *Wnd = ImgGetWnd(Buff, Index)) {
        ApplyViewPanels(Buff, Index, Wnd);
        AvailableClient(Wnd, AW, AH);
        WindowExtras(Buff, Wnd, EW, EH, Below);
    } else {
        // The window comes later at the default place; its frame, rulers,
        // panels and status lines take about this much.
        const QScreen *S = QGuiApplication::primaryScreen();
        const QRect WA = S ? S->availableGeometry() : QRect(0, 0, 1024, 768);
        // QRect::right() is the last column inside the rectangle, hence the + 1.
        AW = WA.right() + 1 - std::max(WA.left(), ImgWndDefaultLeft);
        AH = WA.bottom() + 1 - std::max(WA.top(), ImgWndDefaultTop);
        EW = 40;
        EH = 160;
    }
    // Steps from 100 % down: the first at which the whole image shows.
    int32_t Code = ImgZoomSteps[0];
    for (int32_t I = ZoomCodeIndex(1); I >= 0; --I) {
        int32_t PW = 0, PH = 0;
        ZoomedSize(Buff, Index, ImgZoomSteps[size_t(I)], PW, PH);
        if (PW + EW <= AW && PH + EH + Below <= AH) {
            Code = ImgZoomSteps[size_t(I)];
            break;
        }
    }
    Buff->ImgArr[size_t(Index)].DataHdrImg.ZoomCoeffImg = Code;
}

// Places the image and announces it only if the zoom factor changed or Force is set. In
// single-form mode the window belongs to the active image, so other images are skipped.
void ImgWndUpdatePlacement(PImgBuffer Buff, int32_t Index, bool Force)
{
    if (!ImgIndexValid(Buff, Index))
        return;
    if (Buff->flgSingleForm && Index != Buff->iActImg)
        return;
    const double Before = ImgGetZoomFactor(Buff, Index);
    ImgWndPlace(Buff, Index);
    if (ImgGetZoomFactor(Buff, Index) == Before && !Force)
        return;
    EvtPostWnd(Buff, EvtWndRender, Index);
    EvtPostBuf(Buff, EvtBufToolsChanged, Index);
}

// Zooms so that a rectangle given in paint-box pixels fills the image area, then scrolls to its
// top-left corner. The corners may come in either order; a side of 3 pixels or less is ignored.
// The window keeps its size.
void ImgWndZoomToRect(PImgBuffer Buff, int32_t Index, TRect Rect)
{
    if (!ImgIndexValid(Buff, Index))
        return;
    if (Rect.Left > Rect.Right)
        std::swap(Rect.Left, Rect.Right);
    if (Rect.Top > Rect.Bottom)
        std::swap(Rect.Top, Rect.Bottom);
    const int32_t RW = Rect.Right - Rect.Left + 1, RH = Rect.Bottom - Rect.Top + 1;
    if (RW <= 3 || RH <= 3)
        return;
    TImgWnd *Wnd = ImgGetWnd(Buff, Index);
    if (!Wnd) {
        ImgWndLayoutBottomPanel(Buff, Index);
        return;
    }
    tImg &Img = Buff->ImgArr[size_t(Index)];
    // Recorded for the first of several rectangles only, so OldZoom stays the zoom from before
    // them all.
    if (!Img.OprHdrImg.IsZoomStored)
        Img.OprHdrImg.OldZoom = Img.DataHdrImg.ZoomCoeffImg;
    const int32_t Cur = Img.DataHdrImg.ZoomCoeffImg;
    const double F = ZoomCodeToFactor(Cur);
    int32_t CW = 0, CH = 0;
    Wnd->GetScrollBoxImgSize(CW, CH);
    // Sorted so that RX is the smaller ratio, the one at which the whole rectangle fits. A 150 x
    // 200 rectangle in a 600 x 400 area at factor 1 gives 4 and 2; code 2 is taken and shows it as
    // 300 x 400.
    double RX = double(CW) / RW, RY = double(CH) / RH;
    if (RX > RY)
        std::swap(RX, RY);
    const int32_t CX = ImgWndRatioToCode(RX * F), CY = ImgWndRatioToCode(RY * F);
    int32_t Code;
    // When the smaller ratio would leave the zoom as it is, the larger one is used so that the
    // action has an effect.
    if (R(RX) == 1)
        Code = CY;
    else
        Code = CX == Cur ? CY : CX;
    Code = std::clamp(Code, -24, 24);
    // Converted to image pixels with the old factor before the code changes: left 80 at factor 2
    // is column 40, which lies at 160 under factor 4.
    const int32_t X = R(Rect.Left / F), Y = R(Rect.Top / F);
    Img.DataHdrImg.ZoomCoeffImg = Code;
    const double NF = ZoomCodeToFactor(Code);
    int32_t PW = 0, PH = 0;
    ZoomedSize(Buff, Index, Code, PW, PH);
    SetPaintBox(Wnd, PW, PH);
    ApplyViewPanels(Buff, Index, Wnd);
    Wnd->UpdateScrollVisibility();
    Wnd->SetScrollBoxImgVertPosIfVis(R(Y * NF));
    Wnd->SetScrollBoxImgHorzPosIfVis(R(X * NF));
    const int32_t Inc = std::max(1, R(NF));
    Wnd->SetScrollBoxImgInc(Inc, Inc);
    Img.OprHdrImg.IsZoomStored = -1;
    ImgWndLayoutBottomPanel(Buff, Index);
}

// Picks a code from the scroll box and then resizes the window to the image at that code, since
// whole steps seldom match the box exactly.
void ImgWndFitZoomCode(PImgBuffer Buff, int32_t Index)
{
    TImgWnd *Wnd = ImgIndexValid(Buff, Index) ? ImgGetWnd(Buff, Index) : nullptr;
    if (!Wnd)
        return;
    int32_t IW = 0, IH = 0, CW = 0, CH = 0;
    DataSize(Buff, Index, IW, IH);
    if (IW <= 0 || IH <= 0)
        return;
    Wnd->GetScrollBoxImgSize(CW, CH);
    const double RX = double(CW) / IW, RY = double(CH) / IH;
    // A and B measure how far the image misses the box area when scaled by RY and by RX. Choosing
    // by the larger miss yields the larger ratio: for a 200 x 100 box and a 100 x 100 image, A is
    // 10000, B is 20000 and RX = 2 is taken.
    const double A = std::abs(double(CW) * CH - IW * RY * CH);
    const double B = std::abs(double(CW) * CH - IH * RX * CW);
    const int32_t Code = ImgWndRatioToCode(B > A ? RX : RY);
    Buff->ImgArr[size_t(Index)].DataHdrImg.ZoomCoeffImg = Code;
    int32_t PW = 0, PH = 0;
    ZoomedSize(Buff, Index, Code, PW, PH);
    const int32_t SW = Wnd->GetScrollBoxImgWidth(), SH = Wnd->GetScrollBoxImgHeight();
    Wnd->SetClientSize(Wnd->width() - (SW - PW), Wnd->height() - (SH - PH));
    SetPaintBox(Wnd, PW, PH);
    ImgWndLayoutBottomPanel(Buff, Index);
}

// Works from ImgZoomVal, not from the zoom code, so that value must be set beforehand, as
// SetZoomOf does.
void ImgWndSizeToImage(PImgBuffer Buff, int32_t Index)
{
    if (!ImgIndexValid(Buff, Index))
        return;
    TImgWnd *Wnd = ImgGetWnd(Buff, Index);
    if (Wnd) {
        int32_t IW = 0, IH = 0, CW = 0, CH = 0;
        DataSize(Buff, Index, IW, IH);
        const double Z = Buff->ImgArr[size_t(Index)].OprHdrImg.ImgZoomVal;
        Wnd->GetScrollBoxImgSize(CW, CH);
        Wnd->SetClientSize(Wnd->width() + R(IW * Z) - CW, Wnd->height() + R(IH * Z) - CH);
    }
    ImgWndLayoutBottomPanel(Buff, Index);
}

// Refreshes the fit value for the new size; when the window determines the zoom, the paint box is
// also stretched to the whole scroll box.
void ImgWndOnResized(PImgBuffer Buff, int32_t Index)
{
    if (!ImgIndexValid(Buff, Index))
        return;
    ImgWndCalcFitZoom(Buff, Index);
    if (TImgWnd *Wnd = ImgGetWnd(Buff, Index)) {
        // The image area follows the window.
        int32_t CW = 0, CH = 0;
        Wnd->GetScrollBoxImgSize(CW, CH);
        if (Buff->bIsZoomImgByWnd)
            Wnd->SetPntBoxImgBounds(0, 0, CW, CH);
    }
    EvtSendBuf(Buff, EvtBufShowImage, Index);
    ImgWndLayoutBottomPanel(Buff, Index);
}

// Scrolls by the distance from the middle of the visible part to the point, times the zoom. With
// columns 0 to 99 visible the middle is 49; point 80 at zoom 2 moves the position by 31 * 2 = 62.
void ImgWndCenterOn(PImgBuffer Buff, int32_t Index, int32_t X, int32_t Y)
{
    TImgWnd *Wnd = ImgIndexValid(Buff, Index) ? ImgGetWnd(Buff, Index) : nullptr;
    if (!Wnd)
        return;
    TRect V;
    ImgWndGetVisibleRect(Buff, Index, V);
    const int32_t CX = (V.Left + V.Right) / 2, CY = (V.Top + V.Bottom) / 2;
    const TRect S{V.Left + X - CX, V.Top + Y - CY, V.Right + X - CX, V.Bottom + Y - CY};
    const int32_t NX = (S.Left + S.Right) / 2, NY = (S.Top + S.Bottom) / 2;
    const double Z = ImgGetZoomFactor(Buff, Index);
    Wnd->IncScrollBoxImgVertPosIfVis(R((NY - CY) * Z));
    Wnd->IncScrollBoxImgHorzPosIfVis(R((NX - CX) * Z));
}

// Returns inclusive image coordinates. A direction in which the paint box fits the scroll box is
// reported in full, as is everything without a window. An invalid index gives 0, 0, 1, 1.
void ImgWndGetVisibleRect(PImgBuffer Buff, int32_t Index, TRect &Rect)
{
    if (!ImgIndexValid(Buff, Index)) {
        Rect = TRect{0, 0, 1, 1};
        return;
    }
    int32_t IW = 0, IH = 0;
    DataSize(Buff, Index, IW, IH);
    if (IW <= 0 || IH <= 0) {
        const TDataHdrImg &D = Buff->ImgArr[size_t(Index)].DataHdrImg;
        IW = D.Xsize;
        IH = D.Ysize;
    }
    Rect = TRect{0, 0, IW - 1, IH - 1};
    TImgWnd *Wnd = ImgGetWnd(Buff, Index);
    const double Z = ImgGetZoomFactor(Buff, Index);
    if (!Wnd || !(Z > 0))
        return;
    int32_t PW = 0, PH = 0, SW = 0, SH = 0, SX = 0, SY = 0;
    Wnd->GetPntBoxImgSize(PW, PH);
    Wnd->GetScrollBoxImgSize(SW, SH);
    Wnd->GetScrollBoxPosition(SX, SY);
    if (SW < PW) {
        // At zoom 2, position 100 and box width 300 show columns 50 to 200. The upper bound is
        // held at 0 or more because std::clamp needs ordered limits.
        Rect.Left = std::clamp(R(SX / Z), 0, std::max(IW - 1, 0));
        Rect.Right = std::clamp(R((SX + SW) / Z), 0, std::max(IW - 1, 0));
    }
    if (SH < PH) {
        Rect.Top = std::clamp(R(SY / Z), 0, std::max(IH - 1, 0));
        Rect.Bottom = std::clamp(R((SY + SH) / Z), 0, std::max(IH - 1, 0));
    }
}

// Scrolls against the mouse movement in whole scroll increments. The stored mouse position must be
// set before the first call.
void ImgWndDragScroll(PImgBuffer Buff, int32_t Index, int32_t X, int32_t Y)
{
    TImgWnd *Wnd = ImgIndexValid(Buff, Index) ? ImgGetWnd(Buff, Index) : nullptr;
    if (!Wnd)
        return;
    tImgToolState *S = ImgToolStateGet();
    const int32_t HI = std::max(Wnd->GetScrollBoxImgHorzInc(), 1), VI = std::max(Wnd->GetScrollBoxImgVertInc(), 1);
    // The stored position advances only when a scroll happens, so small moves add up: with
    // increment 15, two moves of 10 give 20 / 15 = 1 step.
    const int32_t SX = (S->MouseScrollImgX - X) / HI;
    if (SX != 0) {
        Wnd->IncScrollBoxImgHorzPosIfVis(SX * HI);
        S->MouseScrollImgX = X;
    }
    const int32_t SY = (S->MouseScrollImgY - Y) / VI;
    if (SY != 0) {
        Wnd->IncScrollBoxImgVertPosIfVis(SY * VI);
        S->MouseScrollImgY = Y;
    }
}

namespace {

// Sets code and exact zoom together. When the window determines the zoom it must be resized first,
// because ImgWndPlace recomputes ImgZoomVal from the scroll box and would otherwise replace the
// new value.
void SetZoomOf(PImgBuffer Buff, int32_t I, int32_t Zoom)
{
    Buff->ImgArr[size_t(I)].DataHdrImg.ZoomCoeffImg = Zoom;
    Buff->ImgArr[size_t(I)].OprHdrImg.ImgZoomVal = ZoomCodeToFactor(Zoom);
    if (Buff->bIsZoomImgByWnd)
        ImgWndSizeToImage(Buff, I);
    ImgWndUpdatePlacement(Buff, I, true);
}

} // namespace

void ImgSetZoomOne(PImgBuffer Buff, int32_t Index, int32_t Zoom)
{
    if (!ImgIndexValid(Buff, Index))
        return;
    // Held false while the image is changed; afterwards it is set to true whatever it was before.
    Buff->ImgListDrawPermit = false;
    SetZoomOf(Buff, Index, Zoom);
    Buff->ImgListDrawPermit = true;
}

// Drawing permission is withheld once around the whole loop, not per image. In single-form mode
// inactive images get the new zoom values but are not placed.
void ImgBuffSetZoomAll(PImgBuffer Buff, int32_t Zoom, bool SelectedOnly)
{
    if (!Buff)
        return;
    Buff->ImgListDrawPermit = false;
    for (int32_t I = 0; I < int32_t(Buff->ImgArr.size()); ++I)
        if (!SelectedOnly || Buff->ImgArr[size_t(I)].OprHdrImg.Selected)
            SetZoomOf(Buff, I, Zoom);
    Buff->ImgListDrawPermit = true;
}
