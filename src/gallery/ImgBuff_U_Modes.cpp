/*
 * Switches a buffer between separate image windows and one shared window, and paces its film
 * playback. ImgBuffSwitchSingleWindow checks that the mode really changes, lets
 * ImgBuffApplyWindowMode do the window work, stores the window's geometry on leaving the shared
 * mode and then turns the film off. Film mode can be turned on only while flgSingleForm is set,
 * and its frames are timed against LastFrameTime in the buffer.
 */
#include "gallery/ImgBuff_U.h"

#include "core/Config_H.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgZoom_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "services/EventProc_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Msg_L.h"
#include "core/Timer_L.h"

#include <cmath>

void ImgBuffApplyWindowMode(PImgBuffer Buff, bool Single)
{
    if (!Buff || ImgBuffGetCount(Buff) < 1)
        return;
    const int32_t Act = ImgBuffGetActive(Buff);
    int32_t X = 0, Y = 0;
    ImgWndGetPos(Buff, Act, X, Y);
    const bool WasSingle = Buff->flgSingleForm != 0;
    if (Single && !WasSingle) {
        // List drawing stays off while the windows are hidden and the images take the active
        // image's zoom; it must be permitted again before the common steps below.
        Buff->ImgListDrawPermit = false;
        ImgBuffHideWindows(Buff, true);
        ImgBuffSetZoomAll(Buff, ImgGetZoom(Buff, Act), false);
        Buff->ImgListDrawPermit = true;
    } else if (!Single && WasSingle) {
        ImgBuffHideSingleWnd(Buff);
    }
    ImgBuffSetSingleWindow(Buff, Single);
    ImgWndShow(Buff, Act, true);
    const tConfigProg *Cfg = CfgActive();
    // An x of -1 stands for no stored geometry; the position read at the start is then used again.
    if (Single && Cfg && Cfg->SingleImgWndHdr.x != -1) {
        const Config_H::tWndHdr &H = Cfg->SingleImgWndHdr;
        X = H.x;
        Y = H.y;
        ImgWndSetSize(Buff, 0, H.w, H.h);
        ImgSetZoom(Buff, 0, H.zc);
        ImgWndPlace(Buff, 0);
    }
    ImgWndSetPos(Buff, Act, X, Y);
    if (Single)
        Buff->iPrevActImg = Act;
}

void ImgBuffSwitchSingleWindow(PImgBuffer Buff, bool Single)
{
    if (!Buff || ImgBuffGetCount(Buff) < 1 || (Buff->flgSingleForm != 0) == Single)
        return;
    ImgBuffActivate(Buff, 0, 1);
    ImgBuffApplyWindowMode(Buff, Single);
    if (!Single)
        if (tConfigProg *Cfg = CfgActive()) {
            Config_H::tWndHdr &H = Cfg->SingleImgWndHdr;
            ImgWndGetPos(Buff, ImgBuffGetActive(Buff), H.x, H.y);
            ImgWndGetSize(Buff, 0, H.w, H.h);
            H.zc = ImgGetZoom(Buff, 0);
        }
    // ImgBuffSetFilmMode works on the active buffer, so another buffer has its flag cleared
    // directly.
    if (Buff == ActImgBuff)
        ImgBuffSetFilmMode(false);
    else
        Buff->FilmMode = 0;
    EvtPostBuf(Buff, EvtBufShowIndexes, ImgBuffGetActive(Buff));
}

bool ImgBuffSetFilmMode(bool On)
{
    PImgBuffer B = ActImgBuff;
    if (!B)
        return false;
    if (On && ProgIsScanning) {
        MsgError({LngTranslate(QStringLiteral("<$Sorry! Now scan mode!$>"))});
        return false;
    }
    if (On && !B->flgSingleForm) {
        MsgError({LngTranslate(QStringLiteral("<$Need single-window mode!$>"))});
        return false;
    }
    B->FilmMode = On ? 1 : 0;
    B->LastFrameTime = uint32_t(TimerTickCount64());
    return true;
}

// 25 frames per second give 40 ms. Zero, a negative rate, NaN and infinity all fall back to 1/18
// s, about 55.6 ms.
double ImgBuffFilmPeriodMs(double FramesPerSecond)
{
    const double Period = FramesPerSecond >= 1e-12 ? 1.0 / FramesPerSecond : 0.0;
    return (std::isfinite(Period) && Period >= 1.5e-45 ? Period : 1.0 / 18.0) * 1000.0;
}

// The unsigned difference survives the wrap of the 32-bit tick count: from 0xFFFFFFF0 to 0x10 it
// is 32 ms. A late frame restarts the period at Now, so missed frames are not made up.
bool ImgBuffFilmFrameDue(PImgBuffer Buff, uint32_t Now)
{
    if (!Buff || double(uint32_t(Now - Buff->LastFrameTime)) < ImgBuffFilmPeriodMs(Buff->FramesPerSecond))
        return false;
    Buff->LastFrameTime = Now;
    return true;
}
