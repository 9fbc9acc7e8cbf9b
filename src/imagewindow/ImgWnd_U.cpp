/*
 * Keeps the windows of a buffer's images: it makes, shows, hides, places and frees them, and
 * passes questions and settings from other code to the right one. A window hangs on the ImgForm
 * field of its image slot; a buffer with flgSingleForm set uses slot 0 for all its images, and the
 * window's tag then says which image it shows. Functions look the window up by buffer and index
 * and return quietly when there is none. Lifecycle steps are announced as window events, so fields
 * and shared globals must be consistent before an event is sent, because its handler may call back
 * into these functions.
 */
#include "imagewindow/ImgWnd_U.h"

#include "core/Array_L.h"
#include "core/Format_L.h"
#include "core/Metric_H.h"
#include "core/String_L.h"
#include "imagebuffer/DynBitmap_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagebuffer/ImgZoom_L.h"
#include "imagewindow/ImgWnd_F.h"
#include "services/EventProc_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Mouse_L.h"
#include "services/Service_L_Ctrl.h"
#include "services/WndFunc_L.h"
#include "tools/ImgTool_L.h"

#include <QtCore/QFileInfo>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include <algorithm>
#include <cmath>

int32_t ImgWndDefaultLeft = 0;
int32_t ImgWndDefaultTop = 0;

namespace {

// The buffer and image the popup menus act on. The pointer is not owned and can outlive its
// buffer, so read it through ImgCurrentBuffer, which checks it first.
PImgBuffer CurBuff = nullptr;
int32_t CurIndex = 0;

// Asks the pixel array for its size and falls back to the size in the image header when the array
// cannot give one.
void ImageSize(const tImg &Img, int32_t &W, int32_t &H)
{
    if (!ArrGetSize(Img.hImgZ, W, H)) {
        W = Img.DataHdrImg.Xsize;
        H = Img.DataHdrImg.Ysize;
    }
}

bool NameIs(PImgBuffer Buff, const char *Name)
{
    return Buff->NameBuff.compare(QLatin1String(Name), Qt::CaseInsensitive) == 0;
}

} // namespace

intptr_t ImgWndGetServerID()
{
    // Looking up before registering keeps one server per name however often this is called; a
    // negative id means not found.
    const intptr_t Id = EvtFindServer(QString::fromLatin1(EvtNameWindowServer));
    return Id >= 0 ? Id : EvtRegisterServer(QString::fromLatin1(EvtNameWindowServer));
}

intptr_t CommonServerIdOf()
{
    const intptr_t Id = EvtFindServer(QString::fromLatin1(EvtNameCommonServer));
    return Id >= 0 ? Id : EvtRegisterServer(QString::fromLatin1(EvtNameCommonServer));
}

PImgBuffer ImgCurrentBuffer()
{
    // A buffer that was destroyed since is no longer offered.
    if (CurBuff && std::find(ImgBuffAll.begin(), ImgBuffAll.end(), CurBuff) == ImgBuffAll.end() &&
        CurBuff != &MainImgBuff)
        CurBuff = nullptr;
    return CurBuff;
}

int32_t ImgCurrentIndex() { return CurIndex; }

void ImgSetCurrentBuffer(PImgBuffer Buff, int32_t Index)
{
    CurBuff = Buff;
    CurIndex = Index;
}

bool ImgHasWnd(PImgBuffer Buff, int32_t Index) { return ImgGetWnd(Buff, Index) != nullptr; }

bool ImgWndCreate(PImgBuffer Buff, int32_t Index)
{
    if (!ImgIndexValid(Buff, Index))
        return false;
    // In a single-window buffer the window is stored in slot 0, but its tag and the image data
    // prepared below belong to Index. Asking for image 3 while slot 0 already has a window returns
    // true and leaves that window's tag alone.
    const int32_t Slot = Buff->flgSingleForm ? 0 : Index;
    TImgWnd *&Field = Buff->ImgArr[size_t(Slot)].OprHdrImg.ImgForm;
    if (Field)
        return true;
    auto *W = new TImgWnd();
    // Stored at once because the tool button calls and the event handlers below find the window
    // through this field.
    Field = W;
    // A new window opens beside the Buffers window and below the main one;
    // a stored placement or a layout moves it later.
    W->MoveFrameTo(QPoint(ImgWndDefaultLeft, ImgWndDefaultTop));
    W->ptrImgBuff = Buff;
    W->SetTag(Index);
    W->tbToolMode->setProperty("Tag", Index);
    if (NameIs(Buff, "FFT"))
        W->HelpContext = 10203;
    // Only a buffer named like the main one, GLR or ISS keeps the info button; the final else
    // hides it for all others. The SEARCH test comes last so that its help topic replaces one set
    // above.
    if (ActImgBuff && Buff->NameBuff.compare(ActImgBuff->NameBuff, Qt::CaseInsensitive) == 0)
        W->HelpContext = 10400;
    else if (NameIs(Buff, "GLR") || NameIs(Buff, "ISS"))
        W->HelpContext = 10400;
    else
        TImgWnd::SetToolVisible(W->btnInfo, false);
    if (NameIs(Buff, "SEARCH"))
        W->HelpContext = 10201;

    tImg &Img = Buff->ImgArr[size_t(Index)];
    int32_t ZW = 0, ZH = 0;
    ArrGetSizeZoomed(Img.hImgZ, Img.DataHdrImg.ZoomCoeffImg, ZW, ZH);
    Img.DataHdrImg.RulerDirX = 0;
    Img.DataHdrImg.RulerDirY = 0;
    Img.DataHdrImg.IsotropicMetric = 0;
    Img.OprHdrImg.IsZoomStored = 0;
    // A handle of -1 means no bitmap yet. Both bitmaps start at the image's zoomed size.
    if (W->BMPBuff == -1)
        GraphResNewBmp(W->BMPBuff, ZW, ZH, pf32bit);
    if (W->BMPImg == -1)
        GraphResNewBmp(W->BMPImg, ZW, ZH, pf32bit);

    W->stbrImgXY->setVisible(!NameIs(Buff, "SEARCH") && !NameIs(Buff, "ROI"));
    // The bar is as wide as the buttons it shows.
    ImgWndShowToolButtons(Buff, Index);
    if (!Buff->flgSingleForm) {
        TImgWnd::SetToolVisible(W->btnViewIndexes, true);
        W->pnlBuffer->setVisible(Buff->bVisibleIndexesPanel);
    }
    W->DoLayout();

    if (Buff->flgSingleForm) {
        EvtSendWnd(Buff, EvtWndCreated, Index);
    } else {
        // The handler places the new window freely.
        const bool Fixed = Buff->bIsWndFixedSize;
        Buff->bIsWndFixedSize = false;
        EvtSendWnd(Buff, EvtWndCreated, Index);
        Buff->bIsWndFixedSize = Fixed;
    }
    // The handler may have given the image its stored tool type.
    ImgWndShowToolButtons(Buff, Index);
    // Every image of the buffer is gone through, not only the new window's. T starts at -1 and is
    // moved on by the search, so each Blob tool found is fitted to its whole image. The rectangle
    // is inclusive: a 640 x 480 image gives 0, 0, 639, 479.
    for (int32_t I = 0; I < int32_t(Buff->ImgArr.size()); ++I) {
        int32_t IW = 0, IH = 0;
        ImageSize(Buff->ImgArr[size_t(I)], IW, IH);
        int32_t T = -1;
        while (ImgToolFindNext(Buff, I, ttBlob, -1, T))
            ImgToolPlaceInRect(Buff, I, T, TRect{0, 0, IW - 1, IH - 1}, true);
    }
    return true;
}

void ImgWndDestroy(PImgBuffer Buff, int32_t Index)
{
    if (!ImgIndexValid(Buff, Index))
        return;
    // The image's own field: in a single-window buffer only image 0 holds the
    // shared window, and destroying another image must not take it away.
    TImgWnd *&Field = Buff->ImgArr[size_t(Index)].OprHdrImg.ImgForm;
    TImgWnd *W = Field;
    if (!W)
        return;
    // Sent while the slot still holds the window, so a handler can still reach it by buffer and
    // index.
    EvtSendWnd(Buff, EvtWndDestroying, Index);
    W->IsDestroyed = true;
    // The handler may have destroyed it already.
    if (Field != W)
        return;
    // The slot is emptied before the delete, so no lookup can return a window that is being taken
    // down.
    Field = nullptr;
    // The current buffer is forgotten only when the image is left without a window. In a
    // single-window buffer the lookup still finds the shared window of image 0, and the buffer
    // stays current.
    if (CurBuff == Buff && CurIndex == Index && !ImgGetWnd(Buff, Index))
        CurBuff = nullptr;
    // Frees the magnifier and both bitmaps.
    delete W;
}

bool ImgWndShow(PImgBuffer Buff, int32_t Index, bool Create)
{
    if (!ImgIndexValid(Buff, Index))
        return false;
    if (!ImgHasWnd(Buff, Index) && Create)
        ImgWndCreate(Buff, Index);
    TImgWnd *W = ImgGetWnd(Buff, Index);
    if (!W)
        return false;
    // A visible window is only raised and announced as activated. Any hidden one, including one
    // put away by ImgWndHide, takes the path below and posts the render and first-shown events
    // again.
    if (W->isVisible()) {
        EvtPostWnd(Buff, EvtWndActivated, Index);
        // Raised alone it would come up behind the window the user is in
        // (a double-click on a Buffers row left the list active).
        SvcBringUpForm(W);
        return true;
    }
    W->show();
    W->DoLayout();
    EvtPostWnd(Buff, EvtWndRender, Index);
    EvtPostWnd(Buff, EvtWndFirstShown, Index);
    return true;
}

bool ImgWndIsVisible(PImgBuffer Buff, int32_t Index)
{
    const TImgWnd *W = ImgGetWnd(Buff, Index);
    return W && W->isVisible();
}

bool ImgWndSetCurrent(PImgBuffer Buff, int32_t Index)
{
    TImgWnd *W = ImgGetWnd(Buff, Index);
    if (!W || !W->isVisible())
        return false;
    // The old value must be saved before WndImgBuff is overwritten; calling twice for one buffer
    // makes both equal. The activated event goes out last, when the globals and panels already
    // describe this buffer. ImgCurrentBuffer is separate and is not changed here.
    PrevWndImgBuff = WndImgBuff;
    WndImgIndex = Buff->iActImg;
    WndImgBuff = Buff;
    if (!W->isActiveWindow())
        W->show();
    W->pnlFile->setVisible(Buff->bIsPnlFileVis);
    W->scrlbrBuffer->setMaximum(std::max(int32_t(Buff->ImgArr.size()) - 1, 0));
    W->pbBuffer->update();
    EvtSendWnd(Buff, EvtWndActivated, Index);
    return true;
}

bool ImgWndActivate(PImgBuffer Buff, int32_t Index) { return ImgWndSetCurrent(Buff, Index); }

bool ImgWndHide(PImgBuffer Buff, int32_t Index)
{
    TImgWnd *W = ImgGetWnd(Buff, Index);
    if (!W)
        return false;
    if (!W->isVisible())
        return true;
    // Set before hide so that whatever the window runs while hiding already sees it. The magnifier
    // is a window of its own and has to be hidden separately.
    W->FIsClosing = true;
    W->hide();
    if (W->ImgMagnForm)
        W->ImgMagnForm->hide();
    return true;
}

void ImgBuffHideSingleWnd(PImgBuffer Buff)
{
    // Reads slot 0 directly instead of asking ImgGetWnd, so it reaches image 0's window whatever
    // the single-window flag says.
    TImgWnd *W = ImgIndexValid(Buff, 0) ? Buff->ImgArr[0].OprHdrImg.ImgForm : nullptr;
    if (!W)
        return;
    W->FIsClosing = true;
    W->hide();
    if (W->ImgMagnForm)
        W->ImgMagnForm->hide();
}

void ImgWndSetDefaultOrigin(int32_t Left, int32_t Top)
{
    // The old origin is taken before it is overwritten, since it is what tells windows still
    // waiting at the default place from those moved by the user or a layout.
    const QPoint Old(ImgWndDefaultLeft, ImgWndDefaultTop);
    ImgWndDefaultLeft = Left;
    ImgWndDefaultTop = Top;
    WndFreeOrigin = QPoint(Left, Top);
    if (Old == QPoint(Left, Top))
        return;
    // Windows still where they opened follow; those placed since stay.
    for (PImgBuffer B : ImgBuffAll)
        for (tImg &I : B->ImgArr)
            if (TImgWnd *W = I.OprHdrImg.ImgForm; W && (W->pos() == Old || W->FrameHeadingFor(Old)))
                W->MoveFrameTo(QPoint(Left, Top));
}

void ImgWndGetPos(PImgBuffer Buff, int32_t Index, int32_t &Left, int32_t &Top)
{
    const TImgWnd *W = ImgGetWnd(Buff, Index);
    // For a top-level window x and y include the frame, as move does, so a position read here can
    // be given back to ImgWndSetPos unchanged.
    Left = W ? W->x() : ImgWndDefaultLeft;
    Top = W ? W->y() : ImgWndDefaultTop;
}

void ImgWndSetPos(PImgBuffer Buff, int32_t Index, int32_t Left, int32_t Top)
{
    if (TImgWnd *W = ImgGetWnd(Buff, Index))
        W->move(Left, Top);
}

void ImgWndGetSize(PImgBuffer Buff, int32_t Index, int32_t &Width, int32_t &Height)
{
    Width = Height = 0;
    if (!ImgIndexValid(Buff, Index))
        return;
    if (const TImgWnd *W = ImgGetWnd(Buff, Index)) {
        Width = W->frameGeometry().width();
        Height = W->frameGeometry().height();
        return;
    }
    ImageSize(Buff->ImgArr[size_t(Index)], Width, Height);
}

void ImgWndSetSize(PImgBuffer Buff, int32_t Index, int32_t Width, int32_t Height)
{
    TImgWnd *W = ImgGetWnd(Buff, Index);
    if (!W)
        return;
    // Width and Height are outer sizes, so the frame's share is measured first and taken off. With
    // a frame 816 wide around a client area of 800, asking for 616 sets a client width of 600.
    // FIsZoomed is held true for the width step only and restored before the height step, which
    // runs under the window's own value.
    const int32_t FW = W->frameGeometry().width() - W->width();
    const int32_t FH = W->frameGeometry().height() - W->height();
    const bool Zoomed = W->FIsZoomed;
    W->FIsZoomed = true;
    W->SetClientWidth(Width - FW);
    W->FIsZoomed = Zoomed;
    W->SetClientHeight(Height - FH);
}

void ImgWndSetIndex(PImgBuffer Buff, int32_t Index)
{
    // Image 0 must be valid as well, because its slot may be the one that holds the window.
    if (!ImgIndexValid(Buff, 0) || !ImgIndexValid(Buff, Index))
        return;
    TImgWnd *W = Buff->ImgArr[size_t(Buff->flgSingleForm ? 0 : Index)].OprHdrImg.ImgForm;
    if (!W)
        return;
    W->SetTag(Index);
    W->tbToolMode->setProperty("Tag", Index);
    {
        // Without the blocker, setting the bar would signal a changed value as if the user had
        // scrolled to another image.
        const QSignalBlocker Block(W->scrlbrBuffer);
        W->scrlbrBuffer->setValue(Index);
    }
    if (W->ImgMagnForm) {
        W->ImgMagnForm->setProperty("Tag", Index);
        // Titles count from one: index 2 shows as 3.
        W->ImgMagnForm->setWindowTitle(QString::number(Index + 1));
    }
}

void ImgBuffSetSingleWindow(PImgBuffer Buff, bool Single)
{
    if (!Buff)
        return;
    // The flags change first, and even for a buffer without images. The destroy calls below rely
    // on this: their lookups then lead to image 0's window, so a current image whose own window
    // goes can stay current.
    Buff->flgSingleForm = Single ? -1 : 0;
    Buff->bIsWndFixedSize = !Single;
    if (Buff->ImgArr.empty())
        return;
    if (TImgWnd *W0 = Buff->ImgArr[0].OprHdrImg.ImgForm) {
        W0->SetTag(0);
        if (W0->ImgMagnForm)
            W0->ImgMagnForm->setProperty("Tag", 0);
    }
    if (Single) {
        if (TImgWnd *W0 = Buff->ImgArr[0].OprHdrImg.ImgForm)
            TImgWnd::SetToolVisible(W0->btnViewIndexes, false);
        for (int32_t I = 1; I < int32_t(Buff->ImgArr.size()); ++I)
            ImgWndDestroy(Buff, I);
        return;
    }
    // Switching to separate windows creates none; windows that exist get their own image index
    // back as tag, and the others come when they are next shown with Create.
    for (int32_t I = 0; I < int32_t(Buff->ImgArr.size()); ++I) {
        TImgWnd *W = Buff->ImgArr[size_t(I)].OprHdrImg.ImgForm;
        if (!W)
            continue;
        TImgWnd::SetToolVisible(W->btnViewIndexes, true);
        W->SetTag(I);
        if (W->ImgMagnForm)
            W->ImgMagnForm->setProperty("Tag", I);
    }
}

void ImgWndLayoutBottomPanel(PImgBuffer Buff, int32_t Index)
{
    TImgWnd *W = ImgGetWnd(Buff, Index);
    if (!W)
        return;
    const int32_t PW = W->pnlBottom->width();
    const int32_t BW = W->sbtnMinMax->width();
    W->sbtnFull->move(PW - W->sbtnFull->width(), W->sbtnFull->y());
    W->scbBrightness->move(W->sbtnMinMax->x() + BW + 1, W->scbBrightness->y());
    // Each bar gets half of what the end buttons leave. With a panel of 405 and buttons of 20, Bar
    // is (405 - 45) / 2 - 2 = 178 and CL is 405 - 20 - 178 - 2 = 205, so the contrast bar ends two
    // pixels short of the right button. Unchanged widths and positions are skipped.
    const int32_t Bar = int32_t(std::nearbyint((PW - 2.25 * BW) / 2.0 - 2));
    if (Bar != W->scbBrightness->width()) {
        W->scbBrightness->resize(std::max(Bar, 0), W->scbBrightness->height());
        W->scbContrast->resize(std::max(Bar, 0), W->scbContrast->height());
    }
    const int32_t CL = PW - BW - Bar - 2;
    if (CL != W->scbContrast->x())
        W->scbContrast->move(CL, W->scbContrast->y());
}

void ImgWndSyncBCBars(PImgBuffer Buff, int32_t Index)
{
    TImgWnd *W = ImgGetWnd(Buff, Index);
    // A shared window may be showing another image, whose bars must not take this image's range.
    if (!W || W->Tag() != Index)
        return;
    double VMin = 0, VMax = 0, DMin = 0, DMax = 0, Mean = 0;
    ImgGetVisRange(Buff, Index, VMin, VMax);
    ImgGetMinMaxMean(Buff, Index, DMin, DMax, Mean);
    const double DW = DMax - DMin;
    // Turns a value into a bar position from 200 at Lo down to 0 at Hi, clamped. An empty range,
    // as with flat data, or a value that is not finite gives the middle, 100.
    auto Map = [](double V, double Lo, double Hi) {
        if (!(Hi - Lo > 0) || !std::isfinite(V))
            return 100;
        return int32_t(std::clamp(std::nearbyint(200.0 - (V - Lo) / (Hi - Lo) * 200.0), 0.0, 200.0));
    };
    // Brightness follows the centre of the display range, contrast its width. For data 0 to 1000
    // shown from 200 to 600, the centre 400 gives 120, and the width 400 between 1000 / 256 and
    // 1000 also gives 120. The full width gives contrast 0; a 256th of it or less gives 200.
    const int32_t B = Map((VMin + VMax) / 2, DMin, DMax);
    const int32_t C = Map(VMax - VMin, DW / 256, DW);
    // The earlier lock state is put back rather than cleared, so a caller that already holds the
    // lock keeps it. A bar the user is dragging is left alone, or it would jump under the mouse.
    const bool Locked = W->FBarsLocked;
    W->FBarsLocked = true;
    if (!W->scbBrightness->isSliderDown())
        W->scbBrightness->setValue(B);
    if (!W->scbContrast->isSliderDown())
        W->scbContrast->setValue(C);
    W->FBarsLocked = Locked;
}

QWidget *ImgWndGetForm(PImgBuffer Buff, int32_t Index) { return ImgGetWnd(Buff, Index); }

void ImgWndPlaceToolForm(QWidget *Form)
{
    // Stays an empty rectangle when the main buffer has no visible active window.
    QRect Active;
    if (const PImgBuffer B = ActImgBuff; B && ImgIndexValid(B, ImgBuffGetActive(B)))
        if (const QWidget *W = ImgWndGetForm(B, ImgBuffGetActive(B)); W && W->isVisible())
            Active = W->frameGeometry();
    WndPlaceNewForm(Form, QPoint(ImgWndDefaultLeft, ImgWndDefaultTop), Active);
}

bool ImgWndFormGetTagScroll(const QWidget *Form, int32_t &Tag, int32_t &HorzPos, int32_t &VertPos)
{
    // The cast also turns a null form into null, so null and foreign widgets both return false
    // with the outputs untouched.
    const auto *W = dynamic_cast<const TImgWnd *>(Form);
    if (!W)
        return false;
    Tag = W->Tag();
    W->GetScrollBoxPosition(HorzPos, VertPos);
    return true;
}

bool ImgWndFormSetTagScroll(QWidget *Form, int32_t Tag, int32_t HorzPos, int32_t VertPos)
{
    auto *W = dynamic_cast<TImgWnd *>(Form);
    if (!W)
        return false;
    // Sets the tag alone; the index scroll bar, tool-mode button and magnifier are brought along
    // by ImgWndSetIndex, not by this call.
    W->SetTag(Tag);
    W->SetScrollBoxPosition(HorzPos, VertPos);
    return true;
}

QWidget *ImgWndGetMagnifier(PImgBuffer Buff, int32_t Index)
{
    const TImgWnd *W = ImgGetWnd(Buff, Index);
    return W ? W->ImgMagnForm.data() : nullptr;
}

QWidget *ImgWndSetMagnifier(PImgBuffer Buff, int32_t Index, QWidget *Magnifier)
{
    TImgWnd *W = ImgGetWnd(Buff, Index);
    if (W)
        W->ImgMagnForm = Magnifier;
    // Returns the window the magnifier was attached to, not the magnifier; null means it was not
    // attached.
    return W;
}

bool ImgWndMagnifierVisible(PImgBuffer Buff, int32_t Index)
{
    const QWidget *M = ImgWndGetMagnifier(Buff, Index);
    return M && M->isVisible();
}

void ImgWndSetMagnifierDown(PImgBuffer Buff, int32_t Index, bool Down)
{
    if (TImgWnd *W = ImgGetWnd(Buff, Index))
        W->btnMagnifier->setChecked(Down);
}

void ImgWndSetFilePanelVisible(TImgWnd *Wnd, bool Visible)
{
    if (Wnd)
        Wnd->pnlFile->setVisible(Visible);
}

bool ImgWndFormFilePanelShown(const QWidget *Form)
{
    const auto *W = dynamic_cast<const TImgWnd *>(Form);
    // isHidden asks about the panel's own setting, so a panel switched on counts as shown even
    // while its window is hidden, where isVisible would say false.
    return W && !W->pnlFile->isHidden();
}

void ImgWndSetIntensityColor(PImgBuffer Buff, int32_t Index, uint32_t Color)
{
    if (TImgWnd *W = ImgGetWnd(Buff, Index)) {
        QPalette P = W->shpIntensityLevel->palette();
        P.setColor(QPalette::Window, TColorToQColor(Color));
        W->shpIntensityLevel->setPalette(P);
    }
}

TCanvas *ImgWndGetCanvas(PImgBuffer Buff, int32_t Index)
{
    TImgWnd *W = ImgGetWnd(Buff, Index);
    return W ? W->GetImgWndCanvas() : nullptr;
}

QWidget *ImgWndGetToolBar(PImgBuffer Buff, int32_t Index)
{
    TImgWnd *W = ImgGetWnd(Buff, Index);
    return W ? W->tlbrImgPrm : nullptr;
}

int32_t ImgWndGetHelpContext(PImgBuffer Buff, int32_t Index)
{
    const TImgWnd *W = ImgGetWnd(Buff, Index);
    return W ? W->HelpContext : 0;
}

void ImgWndSetMouseCursor(PImgBuffer Buff, int32_t Index, int16_t Cursor, bool Update)
{
    TImgWnd *W = ImgGetWnd(Buff, Index);
    if (!W || !W->PntBoxImg)
        return;
    if (Cursor == crDefault)
        W->PntBoxImg->unsetCursor();
    else
        W->PntBoxImg->setCursor(MouseCursor(Cursor));
    // The number is kept beside the cursor because ImgWndGetMouseCursor reads it back from this
    // property; one never set reads as 0.
    W->PntBoxImg->setProperty("ToolCursor", int(Cursor));
    if (Update)
        W->PntBoxImg->update();
}

int16_t ImgWndGetMouseCursor(PImgBuffer Buff, int32_t Index)
{
    TImgWnd *W = ImgGetWnd(Buff, Index);
    if (!W || !W->PntBoxImg)
        return crDefault;
    return int16_t(W->PntBoxImg->property("ToolCursor").toInt());
}

bool ImgWndToolButtonShown(PImgBuffer Buff, int32_t Index, int32_t ToolType)
{
    TImgWnd *W = ImgGetWnd(Buff, Index);
    if (!W)
        return false;
    // Buttons of the window's tool bar only: the tool-mode bar's carry tags
    // of their own.
    const auto Buttons = W->tlbrImgPrm->findChildren<QToolButton *>();
    return std::any_of(Buttons.begin(), Buttons.end(), [&](const QToolButton *Btn) {
        const QVariant Tag = Btn->property("Tag");
        // The validity test matters: a button without a tag would convert to 0 and pass for tool
        // type 0.
        return Tag.isValid() && Tag.toInt() == ToolType && TImgWnd::ToolVisible(Btn);
    });
}

void ImgWndInfoTexts(PImgBuffer Buff, int32_t Index, int32_t Kind, int32_t TextKind, QString &Text,
                     QString &InfoText)
{
    if (!ImgIndexValid(Buff, Index))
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
        // The colon is added after translation here, while the two keys below contain it; changing
        // a key would miss its entry in the language texts.
        InfoText = LngTranslate(QStringLiteral("<$Magn$>"), Section) + QLatin1Char(':') + StrFloatToText(D.EMSMagnification, 7, DigitsPrecision, true);
        break;
    case 1:
        // Shown in thousands: 200000 becomes 200.
        InfoText = LngTranslate(QStringLiteral("<$HV$>:"), Section) + StrFloatToText(D.EMSHightVoltage / 1000.0, 7, DigitsPrecision, true);
        break;
    case 2:
        InfoText = LngTranslate(QStringLiteral("<$eV$>:"), Section) + StrFloatToText(D.EMSEnergy, 7, DigitsPrecision, true);
        break;
    default:
        InfoText.clear();
        break;
    }
}

QString ImgWndStackKey(const QWidget *W)
{
    const auto *Wnd = dynamic_cast<const TImgWnd *>(W);
    // Only the main buffer's windows open again at a start, each in its slot
    // whatever it shows then: its file, another file or an empty image.
    if (Wnd == nullptr || ActImgBuff == nullptr || Wnd->ptrImgBuff != ActImgBuff)
        return {};
    // Slots count from one in the key: tag 2 gives "Image window 3", and a shared window is always
    // "Image window 1". A negative tag gives an empty key.
    const int32_t Slot = ActImgBuff->flgSingleForm ? 0 : Wnd->Tag();
    return Slot < 0 ? QString() : QStringLiteral("Image window %1").arg(Slot + 1);
}
