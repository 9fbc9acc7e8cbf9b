/*
 * Displays the enlarged picture in FMagnBmp and keeps the paint box square. Painting draws the
 * picture as it stands and posts a refresh request when its size no longer suits the box; the
 * picture itself is rendered elsewhere. Clicks, showing and hiding are passed on for the image
 * that ptrImgBuff and the tag name together, and with a null buffer or tag -1 nothing is passed
 * on. Resizing by the user is corrected afterwards, in resizeEvent, with the rectangle from
 * ImgMagnSizingRect.
 */
#include "imagewindow/ImgMagnWnd_F.h"

#include "core/Events_H.h"
#include "imagebuffer/DynBitmap_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "services/EventProc_L.h"
#include "services/ScaleFormUtils_L.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

TRect ImgMagnSizingRect(TMagnSizingEdge Edge, const TRect &Dragged, int32_t FrameW, int32_t FrameH,
                        int32_t StatusH)
{
    // Turns the inclusive frame rectangle into the paint box's size. With no frame, a status line
    // of 20 and a rectangle 0, 0, 299, 255, W is 300 and H is 256 - 20 = 236. Dragging the right
    // edge then sets H to 300 and Bottom to 300 + 20 - 1 = 319.
    int32_t W = Dragged.Right - Dragged.Left - FrameW + 1;
    int32_t H = Dragged.Bottom - Dragged.Top - FrameH + 1 - StatusH;
    TRect R = Dragged;
    switch (Edge) {
    case mseLeft:
    case mseRight:
    case mseTop:
    case mseBottom:
        if (Edge == mseLeft || Edge == mseRight)
            H = W;
        else
            W = H;
        R.Right = R.Left + W + FrameW - 1;
        R.Bottom = R.Top + H + FrameH + StatusH - 1;
        break;
    default: {
        // The same rectangle dragged by its top left corner takes the larger side, 300: Right and
        // Bottom stay, Left becomes 299 - 300 + 1 = 0 and Top 255 - 300 + 1 - 20 = -64.
        W = H = std::max(W, H);
        if (Edge == mseTopLeft || Edge == mseBottomLeft)
            R.Left = R.Right - W - FrameW + 1;
        else
            R.Right = R.Left + W + FrameW - 1;
        if (Edge == mseTopLeft || Edge == mseTopRight)
            R.Top = R.Bottom - H - FrameH + 1 - StatusH;
        else
            R.Bottom = R.Top + H + FrameH - 1 + StatusH;
        break;
    }
    }
    return R;
}

TImgMagnWnd::TImgMagnWnd(QWidget *Parent)
    : QWidget(Parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("ImgMagnWnd"));
    setWindowTitle(QStringLiteral("Image Magnifier"));
    setProperty("Tag", -1);
    setProperty("Hint", QStringLiteral("not store"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    setMinimumSize(128, 174);

    ImgMagnBox = new QWidget(this);
    ImgMagnBox->setObjectName(QStringLiteral("ImgMagnBox"));
    // Qt does not clear the box before painting, so the paint code in eventFilter has to cover all
    // of it, which its black fill does.
    ImgMagnBox->setAttribute(Qt::WA_OpaquePaintEvent);
    ImgMagnBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    ImgMagnBox->installEventFilter(this);
    sbMagnInfo = new QStatusBar(this);
    sbMagnInfo->setObjectName(QStringLiteral("sbMagnInfo"));
    sbMagnInfo->setFont(QFont(QStringLiteral("Tahoma"), 10));
    sbMagnInfo->setSizeGripEnabled(false);
    labMagnInfo = new QLabel(sbMagnInfo);
    labMagnInfo->setObjectName(QStringLiteral("labMagnInfo"));
    sbMagnInfo->addWidget(labMagnInfo, 1);
    auto *L = new QVBoxLayout(this);
    L->setContentsMargins(0, 0, 0, 0);
    L->setSpacing(0);
    L->addWidget(ImgMagnBox, 1);
    L->addWidget(sbMagnInfo);

    GraphResNewBmp(hTmpBmp, 128, 128, pf32bit);
    resize(256, 275);
    // Off screen until placed.
    move(-width() - 10, -height() - 10);
    ScaleApplyFontGrowth(this);
    // Read after the font growth, so that the floor FitStatusLine keeps is the scaled minimum, not
    // the 128 set above.
    FDesignMinWidth = minimumWidth();
}

TImgMagnWnd::~TImgMagnWnd()
{
    // Set before the bitmap is freed: the event handlers test these fields and post nothing for a
    // window that is going away.
    IsDestroyed = true;
    ptrImgBuff = nullptr;
    SetTag(-1);
    GraphResFree(hTmpBmp);
    hTmpBmp = -1;
}

int32_t TImgMagnWnd::Tag() const
{
    return property("Tag").toInt();
}

void TImgMagnWnd::SetTag(int32_t Index)
{
    setProperty("Tag", Index);
}

int32_t TImgMagnWnd::StatusHeight() const
{
    // A child of a hidden window is not visible either, so this gives 0 until the magnifier is
    // shown.
    return sbMagnInfo->isVisible() ? sbMagnInfo->height() : 0;
}

void TImgMagnWnd::FitStatusLine(const QString &Longest)
{
    if (IsDestroyed || !isVisible())
        return;
    // The window's width less the label's is what everything else takes. A window of 256 with a
    // label of 240 and a text of 300 needs 256 - 240 + 300 = 316.
    int Want = width() - labMagnInfo->contentsRect().width() + labMagnInfo->fontMetrics().horizontalAdvance(Longest);
    if (const QScreen *S = screen())
        Want = std::min(Want, S->availableGeometry().width());
    // Applied after the screen limit, so the designed minimum wins on a screen narrower than that.
    Want = std::max(Want, FDesignMinWidth);
    if (Want == minimumWidth())
        return;
    // A wider window grows taller with it, square by the status line's
    // height: the text just set may have changed it, and the layouts wait.
    if (QLayout *L = sbMagnInfo->layout())
        L->activate();
    layout()->activate();
    // Raising the minimum above the present width widens the window at once, and resizeEvent then
    // makes the height follow. A lower minimum leaves the size as it is.
    setMinimumWidth(Want);
}

bool TImgMagnWnd::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched != ImgMagnBox)
        return QWidget::eventFilter(Watched, Event);
    if (Event->type() == QEvent::Paint) {
        QPainter P(ImgMagnBox);
        P.fillRect(ImgMagnBox->rect(), Qt::black);
        if (!FMagnBmp.isNull())
            P.drawImage((ImgMagnBox->width() - FMagnBmp.width()) / 2,
                        (ImgMagnBox->height() - FMagnBmp.height()) / 2, FMagnBmp);
        // Ask for a picture of the box's present size; one that fits is kept
        // so that painting does not loop through the refresh.
        const QSize Want(int(MagnZoom * (MagnRect.Right - MagnRect.Left + 1) + 0.5),
                         int(MagnZoom * (MagnRect.Bottom - MagnRect.Top + 1) + 0.5));
        // One matching side is enough, as bands fill the other. At zoom 2 the rectangle 0 to 127
        // wants 256 pixels: a picture of 256 fits a box of 256 by 280, but after a resize to 300
        // by 300 neither side matches and a refresh is posted.
        const bool Fits = !FMagnBmp.isNull() && FMagnBmp.size() == Want &&
                          (Want.width() == ImgMagnBox->width() || Want.height() == ImgMagnBox->height());
        if (!IsDestroyed && ptrImgBuff && Tag() != -1 && !Fits)
            EvtPostBuf(ptrImgBuff, EvtBufMagnifierRefresh, Tag());
        // Keeps the event from the box's own handler; the same holds for mouse presses below.
        return true;
    }
    if (Event->type() == QEvent::MouseButtonPress) {
        const auto *M = static_cast<QMouseEvent *>(Event);
        BoxMousePress(M->button(), M->position().toPoint());
        return true;
    }
    return QWidget::eventFilter(Watched, Event);
}

void TImgMagnWnd::BoxMousePress(Qt::MouseButton Button, QPoint At)
{
    if (!ptrImgBuff || Tag() == -1)
        return;
    if (Button == Qt::RightButton) {
        // A right click trims the box to its shorter side: 300 by 256 becomes 256 by 256, with
        // frame and status line left as they are.
        const int32_t Side = std::min(ImgMagnBox->width(), ImgMagnBox->height());
        resize(width() - ImgMagnBox->width() + Side, height() - ImgMagnBox->height() + Side);
    } else if (Button == Qt::LeftButton) {
        ImgMagnClickAt(ptrImgBuff, Tag(), At.x(), At.y());
    }
}

void TImgMagnWnd::showEvent(QShowEvent *Event)
{
    QWidget::showEvent(Event);
    if (IsDestroyed)
        return;
    bIsWasShow = true;
    if (ptrImgBuff && Tag() != -1)
        EvtPostWnd(ptrImgBuff, EvtWndMagnifierShown, Tag());
}

void TImgMagnWnd::hideEvent(QHideEvent *Event)
{
    QWidget::hideEvent(Event);
    if (!IsDestroyed && ptrImgBuff && Tag() != -1)
        EvtPostWnd(ptrImgBuff, EvtWndMagnifierClosed, Tag());
}

// The window manager does the dragging here: the finished size is made
// square as the drag's edge or corner asks.
void TImgMagnWnd::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    // FSquaring stops the resize below from entering this correction again. Sizes set while the
    // window is hidden are taken as they come.
    if (IsDestroyed || FSquaring || !isVisible())
        return;
    const QSize Old = Event->oldSize(), New = Event->size();
    if (!Old.isValid() || Old == New)
        return;
    const bool WChanged = Old.width() != New.width(), HChanged = Old.height() != New.height();
    // Qt reports only the sizes, not the edge dragged, so the edge is inferred from what changed.
    // The left and top edges count as right and bottom, which gives the same size because only the
    // size is used below.
    const TMagnSizingEdge Edge = WChanged && HChanged ? mseBottomRight : WChanged ? mseRight : mseBottom;
    // Whatever the window has beyond the box and the status line counts as frame, measured inside
    // the window manager's border.
    const int32_t FrameW = width() - ImgMagnBox->width(), FrameH = height() - ImgMagnBox->height() - StatusHeight();
    const TRect R = ImgMagnSizingRect(Edge, TRect{0, 0, New.width() - 1, New.height() - 1}, FrameW, FrameH,
                                      StatusHeight());
    const QSize Want(R.Right - R.Left + 1, R.Bottom - R.Top + 1);
    if (Want != New) {
        FSquaring = true;
        resize(Want);
        FSquaring = false;
    }
}
