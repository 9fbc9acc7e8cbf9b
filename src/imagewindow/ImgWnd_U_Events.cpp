// How an image window hears of its buffer. The image windows' own client,
// "ImgWnd", is registered on three channels (ImgWndRegisterClients), on each
// before the program's handler, so on every event the window work here runs
// first and the program's further reactions follow:
// - the command channel: render an image into a back buffer (sent, for
//   snapshots and printed images);
// - the window channel (EvtWnd...): what a window or its tools tell, answered
//   with window work (placing, repainting, the magnifier, colour buttons);
// - the buffer channel (EvtBuf...): what a buffer posts about its images
//   (resized, to be shown, status, contrast mode, range, values, a new
//   name), answered in their windows.
// What cannot wait for a delivery (a window made, placed, shown or dropped
// with its image, a query) the image buffers call at once through the hooks
// of TImgWndHooks (imagebuffer/ImgView_L.h).
#include "imagewindow/ImageWindowInit.h"

#include "core/Config_H.h"
#include "core/Events_H.h"
#include "imagebuffer/DynBitmap_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagewindow/BrightnessAndContrast_U.h"
#include "imagewindow/ImgWndRes_F.h"
#include "imagewindow/ImgWnd_U.h"
#include "render/DrawImg_L.h"
#include "services/EventProc_L.h"
#include "services/WndFunc_L.h"
#include "toolkinds/ImgToolModeRes_L.h"
#include "tools/ImgTool_L.h"

#include <QtWidgets/QWidget>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

const char *const ImgWndClientName = "ImgWnd";

// The active configuration's header of image I: the first of its window
// headers that names I.
const Config_H::tWndHdr *ImgWndConfigHeader(int32_t I)
{
    if (const tConfigProg *Cfg = CfgActive())
        for (const auto &Hdr : Cfg->ImgWndHdrArr)
            if (Hdr.t == I)
                return &Hdr;
    return nullptr;
}

bool ImgWndCommandEvent(intptr_t EventID, intptr_t nPrm1, intptr_t nPrm2, intptr_t nPrm3, intptr_t nPrm4,
                        double fPrm5, double fPrm6, uint32_t)
{
    if (EventID != EvtCmdRenderInto)
        return true;
    // Sent: the sender reads the bitmap as soon as the send returns.
    PImgBuffer B = ImgBuffLive(nPrm1);
    const int32_t I = int32_t(nPrm2);
    if (B == nullptr || !ImgIndexValid(B, I) || !std::isfinite(fPrm5) || !std::isfinite(fPrm6))
        return true;
    const TRect Part{EvtPrmLow(nPrm3), EvtPrmHigh(nPrm3), EvtPrmLow(nPrm4), EvtPrmHigh(nPrm4)};
    int32_t Zoom = int32_t(std::clamp(std::nearbyint(fPrm5), -1e6, 1e6));
    const int32_t Bmp = int32_t(std::clamp(std::nearbyint(fPrm6), double(INT32_MIN), double(INT32_MAX)));
    ImgRenderToDynBmp(B, I, Bmp, Part, Zoom, false, B->bIsThresholdMode != 0, 255, false);
    return true;
}

} // namespace

TBackdropPlace ImgWndMagnifierPlace(const TBackdropPlace &Now, const Config_H::tWndHdr *Hdr)
{
    // Only a magnifier wholly off the top-left of the screen is brought back.
    if (!(Now.Left < 0 && Now.Top < 0 && Now.Left + Now.Width < 0 && Now.Top + Now.Height < 0))
        return Now;
    if (Hdr)
        return {Hdr->MagnLeft, Hdr->MagnTop, Hdr->MagnWidth, Hdr->MagnHeight};
    return {10 - Now.Left, 10 - Now.Top, Now.Width, Now.Height};
}

bool ImgWndEvent(intptr_t EventID, intptr_t nPrm1, intptr_t nPrm2, intptr_t, intptr_t, double, double, uint32_t)
{
    PImgBuffer B = ImgBuffLive(nPrm1);
    if (B == nullptr)
        return true;
    const int32_t I = int32_t(nPrm2);
    const bool Valid = ImgIndexValid(B, I);
    switch (EventID) {
    case EvtWndCreated:
        ImgWndUpdatePlacement(B, I, true);
        if (const Config_H::tWndHdr *Hdr = ImgWndConfigHeader(I); Hdr && Valid)
            ImgSlot(B, I).OprHdrImg.CurrTypeTool = Hdr->CurrToolType;
        break;
    case EvtWndMagnifierShown:
        if (QWidget *M = ImgWndGetMagnifier(B, I)) {
            const TBackdropPlace P =
                ImgWndMagnifierPlace({M->x(), M->y(), M->width(), M->height()}, ImgWndConfigHeader(I));
            M->setGeometry(P.Left, P.Top, P.Width, P.Height);
        }
        ImgWndSetMagnifierDown(B, I, true);
        ImgWndRepaint(B, I);
        break;
    case EvtWndMagnifierClosed:
        if (B->ContrastMode == cmMagnifier)
            B->ContrastMode = cmCursor;
        ImgWndSetMagnifierDown(B, I, false);
        EvtPostWnd(B, EvtWndRender, I);
        break;
    case EvtWndRender:
        ImgWndRepaint(B, I);
        if (I == ImgBuffGetActive(B))
            ImgUpdatePreview(B, I);
        if (Valid)
            ToolModeUpdateButtons(B, I);
        ImgBuffInvalidateList(B);
        // The Brightness & Contrast window shows the active image only.
        if (BCFollowsImage(B, I)) {
            if (ImgIsHistDefined(B, I))
                BCUpdateRange();
            else
                BCUpdateForImage(B, I);
        }
        ImgWndUpdateToolColorPanels();
        ImgWndBuildToolColorButtons(B, I);
        break;
    case EvtWndToolActivated:
        ImgWndBuildToolColorButtons(B, I);
        break;
    case EvtWndToolColors:
    case EvtWndGridColors:
        if (Valid)
            ImgWndBuildToolColorButtons(B, I);
        break;
    case EvtWndResized:
        ImgWndUpdatePlacement(B, I, false);
        EvtPostBuf(B, EvtBufHistRefresh, I);
        break;
    case EvtWndZoomRect:
        if (!Valid)
            break;
        if (const tImgToolState *S = ImgToolStateGet())
            ImgWndZoomToRect(B, I, S->MouseZoomRect);
        EvtPostBuf(B, EvtBufImgDataChanged, I);
        break;
    case EvtWndRedrawOverlay:
        ImgWndRedrawOverlay(B, I);
        ImgBuffInvalidateList(B);
        if (Valid)
            ToolModeUpdateButtons(B, I);
        break;
    default:
        break;
    }
    return true;
}

bool ImgWndBufferEvent(intptr_t EventID, intptr_t nPrm1, intptr_t nPrm2, intptr_t nPrm3, intptr_t, double fPrm5,
                       double, uint32_t)
{
    PImgBuffer B = ImgBuffLive(nPrm1);
    if (B == nullptr)
        return true;
    const int32_t I = int32_t(nPrm2);
    const int32_t P3 = int32_t(nPrm3);
    const bool Valid = ImgIndexValid(B, I);
    switch (EventID) {
    case EvtBufResized:
        // Cleared images are placed as they are cleared; else the image the
        // program's handler leaves active: the last one for an active one
        // outside the new count.
        if ((int64_t(std::trunc(fPrm5)) & 0xFF) == 0) {
            const int32_t N = I;
            int32_t A = ImgBuffGetActive(B);
            if ((A < 0 || A > N - 1) && N > 0)
                A = N - 1;
            ImgWndUpdatePlacement(B, A, true);
        }
        break;
    case EvtBufImgResized:
        ImgWndUpdatePlacement(B, I, true);
        break;
    case EvtBufShowImage:
        if (Valid)
            ImgWndUpdatePlacement(B, I, P3 == 1);
        break;
    case EvtBufShowWindow:
        // The start's own opening: the window shows where the layout puts
        // it, and the keyboard stays where the user is.
        if (WndStackHeld() && ImgWndIsVisible(B, I)) {
            EvtPostWnd(B, EvtWndActivated, I);
            break;
        }
        ImgWndShow(B, I, true);
        break;
    case EvtBufStatusChanged:
        if (Valid)
            ImgWndUpdateStatusTexts(B, I);
        break;
    case EvtBufContrastModeSet:
        if (Valid)
            ImgWndResCheckContrastItem(B->ContrastMode, true);
        break;
    case EvtBufContrastModeChosen:
        // The cursor's look follows the modes that read it, before the
        // buffer takes the mode.
        if (P3 >= cmCursor && P3 <= cmLine) {
            const tImgToolState *S = ImgToolStateGet();
            ImgWndSetCursorType(B, ImgBuffGetActive(B), ImgBuffContrastCursorType(P3, S ? S->LastCursorType : -1));
        }
        break;
    case EvtBufMagnifierRefresh:
        ImgMagnRender(B, I);
        break;
    case EvtBufRangeChanged:
        if (Valid)
            ImgWndSyncBCBars(B, I);
        break;
    case EvtBufImgValuesChanged:
        if (B == ImgBuffLive(EvtBufPrm(ActImgBuff)) && Valid)
            ImgWndPaintEmInfo(B, I);
        break;
    case EvtBufImgNameChanged:
        // The magnifier's caption, the microscope panel and the Brightness &
        // Contrast caption name the image; the window's own caption follows
        // the redraw the program's handler posts.
        if (!Valid)
            break;
        ImgMagnUpdateCaption(B, I);
        if (B == ImgBuffLive(EvtBufPrm(ActImgBuff)))
            ImgWndPaintEmInfo(B, I);
        if (BCFollowsImage(B, I))
            BCUpdateTexts();
        break;
    default:
        break;
    }
    return true;
}

void ImgWndRegisterClients()
{
    const QString Name = QString::fromLatin1(ImgWndClientName);
    // The command channel first: it keeps the first server id, which a
    // buffer without channels of its own still posts to.
    if (const intptr_t Cmd = CommonServerIdOf(); EvtFindClient(Cmd, Name) < 0)
        EvtRegisterClient(Cmd, Name, ImgWndCommandEvent);
    if (const intptr_t Wnd = ImgWndGetServerID(); EvtFindClient(Wnd, Name) < 0)
        EvtRegisterClient(Wnd, Name, ImgWndEvent);
    // Before the program's handler, which creates the channel again by name.
    if (const intptr_t Buf = EvtRegisterServer(QString::fromLatin1(EvtNameBufferServer)); EvtFindClient(Buf, Name) < 0)
        EvtRegisterClient(Buf, Name, ImgWndBufferEvent);
}
