#include "imagewindow/ImgWnd_U.h"

#include "core/Array_L.h"
#include "core/Format_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "services/EventProc_L.h"
#include "services/LanguageTranslator_L.h"

#include <QtWidgets/QWidget>

#include <algorithm>
#include <cmath>

// The image window form is not part of this build: no slot can hold a window
// yet, so every operation below acts on its window only through its events
// and the slot's ImgForm field, and answers as for an image without a window.

namespace {

bool IndexValid(PImgBuffer Buff, int32_t Index)
{
    return Buff && Index >= 0 && static_cast<size_t>(Index) < Buff->ImgArr.size();
}

void ImageSize(const tImg &Img, int32_t &W, int32_t &H)
{
    if (!ArrGetSize(Img.hImgZ, W, H)) {
        W = Img.DataHdrImg.Xsize;
        H = Img.DataHdrImg.Ysize;
    }
}

} // namespace

intptr_t ImgWndGetServerID()
{
    const intptr_t Id = EvtFindServer(QString::fromLatin1(EvtNameWindowServer));
    return Id >= 0 ? Id : EvtRegisterServer(QString::fromLatin1(EvtNameWindowServer));
}

bool ImgHasWnd(PImgBuffer Buff, int32_t Index) { return ImgGetWnd(Buff, Index) != nullptr; }

bool ImgWndCreate(PImgBuffer Buff, int32_t Index)
{
    if (!IndexValid(Buff, Index))
        return false;
    // A slot that has its window keeps it; without the form class there is
    // nothing to create, and 2001 announces only a window that exists.
    return ImgHasWnd(Buff, Index);
}

void ImgWndDestroy(PImgBuffer Buff, int32_t Index)
{
    if (!IndexValid(Buff, Index))
        return;
    // The image's own field: in a single-window buffer only image 0 holds the
    // shared window, and destroying another image must not take it away.
    TImgWnd *&Wnd = Buff->ImgArr[size_t(Index)].OprHdrImg.ImgForm;
    if (!Wnd)
        return;
    EvtSendWnd(Buff, EvtWndDestroying, Index);
    Wnd = nullptr;
}

bool ImgWndShow(PImgBuffer Buff, int32_t Index, bool Create)
{
    if (!IndexValid(Buff, Index))
        return false;
    if (!ImgHasWnd(Buff, Index) && Create)
        ImgWndCreate(Buff, Index);
    // Still no window: nothing to show.
    return false;
}

bool ImgWndHide(PImgBuffer, int32_t) { return false; }

bool ImgWndIsVisible(PImgBuffer, int32_t) { return false; }

void ImgWndSetIndex(PImgBuffer, int32_t) {}

QWidget *ImgWndGetMagnifier(PImgBuffer, int32_t) { return nullptr; }

bool ImgWndMagnifierVisible(PImgBuffer Buff, int32_t Index)
{
    const QWidget *M = ImgWndGetMagnifier(Buff, Index);
    return M && M->isVisible();
}

void ImgWndSetFilePanelVisible(TImgWnd *, bool) {}

void ImgWndUpdatePlacement(PImgBuffer Buff, int32_t Index, bool Force)
{
    if (!IndexValid(Buff, Index))
        return;
    if (Buff->flgSingleForm && Index != Buff->iActImg)
        return;
    tImg &Img = Buff->ImgArr[size_t(Index)];
    // Placing without a window: a pending zoom step cannot be carried out,
    // so it is dropped and the zoom stays; only a forced placement repaints.
    Img.OprHdrImg.ZoomImgSign = 0;
    if (!Force)
        return;
    EvtPostWnd(Buff, EvtWndRender, Index);
    EvtPostBuf(Buff, EvtBufToolsChanged, Index);
}

void ImgWndGetVisibleRect(PImgBuffer Buff, int32_t Index, TRect &Rect)
{
    if (!IndexValid(Buff, Index)) {
        Rect = TRect{0, 0, 1, 1};
        return;
    }
    int32_t W = 0, H = 0;
    ImageSize(Buff->ImgArr[size_t(Index)], W, H);
    Rect = TRect{0, 0, W - 1, H - 1};
}

void ImgWndInfoTexts(PImgBuffer Buff, int32_t Index, int32_t Kind, int32_t TextKind, QString &Text,
                     QString &InfoText)
{
    if (!IndexValid(Buff, Index))
        return;
    const tImg &Img = Buff->ImgArr[size_t(Index)];
    const QString Section = QStringLiteral("ImgWnd");
    switch (Kind) {
    case 0:
        Text = LngTranslate(Img.OprHdrImg.InfoToolCoord.ToolUnitName, Section);
        break;
    case 1:
        Text = Img.OprHdrImg.InfoToolCoord.ToolCoordInf;
        break;
    default:
        Text.clear();
        break;
    }
    const TDataHdrImg &D = Img.DataHdrImg;
    switch (TextKind) {
    case 0:
        InfoText = LngTranslate(QStringLiteral("<$Magn$>"), Section) + QLatin1Char(':') + FloatToStr(D.EMSMagnification);
        break;
    case 1:
        InfoText = LngTranslate(QStringLiteral("<$HV$>:"), Section) + FloatToStr(D.EMSHightVoltage / 1000.0);
        break;
    case 2:
        InfoText = LngTranslate(QStringLiteral("<$eV$>:"), Section) + FloatToStr(D.EMSEnergy);
        break;
    default:
        InfoText.clear();
        break;
    }
}

void ImgMagnUpdateCaption(PImgBuffer, int32_t) {}

int32_t ImgWndRenderCode(int32_t Zoom, int32_t W, int32_t H)
{
    if (W <= 8192 && H <= 8192)
        return Zoom;
    const double F = std::max(W / 8192.0, H / 8192.0);
    int32_t Code = std::min(Zoom, -static_cast<int32_t>(std::nearbyint(F)));
    Code = std::clamp(Code, -24, 24);
    return Code == 0 ? 1 : Code;
}

bool ImgWndRenderDivisor(PImgBuffer, int32_t, int32_t &Divisor)
{
    // The shown area comes from the window's render geometry; an image
    // without a window has none.
    Divisor = 1;
    return false;
}
