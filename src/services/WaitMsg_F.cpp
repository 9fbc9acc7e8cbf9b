/*
 * Keeps one shared wait panel and lets busy code drive it through plain procedures. ShowWaitMsg
 * creates the form on first use, and HideWaitMsg only hides it, so its settings last until
 * WaitMsgDone deletes it. Changes to the bar's limits or style go through ApplyRange, and Arrange
 * computes the whole layout from the window size and FBarRightMargin. Cancel works by polling: the
 * click sets FNeedCancel, WaitMsgNeedCancel reads it, and showing the hidden panel again clears
 * it.
 */
#include "services/WaitMsg_F.h"

#include "core/Service_L.h"
#include "services/ScaleFormUtils_L.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>

QPointer<TWaitMsgForm> WaitMsgForm;

namespace {
constexpr int kBorder = 2;      // the frame's bevel
constexpr int kStripHeight = 21;
constexpr int kNumberHeight = 16;
constexpr int kButtonWidth = 69;
constexpr int kBarLeft = 4;
} // namespace

TWaitMsgForm::TWaitMsgForm(QWidget *Parent)
    : QWidget(Parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("WaitMsgForm"));
    setWindowTitle(QStringLiteral("WaitMsgForm"));
    ScaleFormSetScaled(this, false);

    panWaitMsgForm = new QFrame(this);
    panWaitMsgForm->setObjectName(QStringLiteral("panWaitMsgForm"));
    panWaitMsgForm->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    QFont F(QStringLiteral("Arial"));
    F.setPixelSize(15);
    F.setBold(true);
    panWaitMsgForm->setFont(F);
    panWaitMsg = new QLabel(QStringLiteral("Please wait ..."), panWaitMsgForm);
    panWaitMsg->setObjectName(QStringLiteral("panWaitMsg"));
    panWaitMsg->setAlignment(Qt::AlignCenter);
    panWaitMsg->setTextFormat(Qt::PlainText);
    labCurr = new QLabel(panWaitMsgForm);
    labCurr->setObjectName(QStringLiteral("labCurr"));
    labCurr->setAlignment(Qt::AlignCenter);
    labCurr->hide();
    Panel1 = new QWidget(panWaitMsgForm);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    ProgressBar = new QProgressBar(Panel1);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setTextVisible(false);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), Panel1);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    QFont BF(QStringLiteral("Arial"));
    BF.setPixelSize(13);
    btnCancel->setFont(BF);
    connect(btnCancel, &QPushButton::clicked, this, &TWaitMsgForm::btnCancelClick);
    resize(469, 89);
    // A hidden window gets its resize event only when shown, so the first layout is done by hand.
    Arrange();

    // FormCreate
    FMin = 0;
    FMax = 100;
    FProgressSpeed = 30;
    FShowProgress = false;
    FShowProgressValue = false;
    SetProgressStyle(2);
    ScaleApplyFontGrowth(this);
}

void TWaitMsgForm::ShowWaitMsg(const QString &stWaitMessage)
{
    if (!WaitMsgForm)
        WaitMsgForm = new TWaitMsgForm();
    WaitMsgForm->SetWaitMessage(stWaitMessage);
    WaitMsgForm->show();
    // Painted directly, since the caller may keep the main thread busy and no paint event would be
    // handled.
    WaitMsgForm->repaint();
}

void TWaitMsgForm::Arrange()
{
    const int W = width(), H = height();
    panWaitMsgForm->setGeometry(0, 0, W, H);
    const int Inner = W - 2 * kBorder;
    int Bottom = H - kBorder - kStripHeight;
    Panel1->setGeometry(kBorder, Bottom, Inner, kStripHeight);
    // isVisibleTo also counts the label while the form itself is hidden. With a height of 89 the
    // strip starts at 66 and the message gets 64 pixels; with the number shown, the number starts
    // at 50 and the message gets 48.
    if (labCurr->isVisibleTo(this)) {
        Bottom -= kNumberHeight;
        labCurr->setGeometry(kBorder, Bottom, Inner, kNumberHeight);
    }
    panWaitMsg->setGeometry(kBorder, kBorder, Inner, std::max(Bottom - kBorder, 0));
    ProgressBar->setGeometry(kBarLeft, 6, Inner - kBarLeft - FBarRightMargin, 11);
    btnCancel->setGeometry(Inner - kBorder - kButtonWidth, 0, kButtonWidth, kStripHeight);
}

void TWaitMsgForm::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    Arrange();
}

void TWaitMsgForm::showEvent(QShowEvent *Event)
{
    QWidget::showEvent(Event);
    // Calling show() on a visible panel sends no show event, so a new message there keeps an
    // earlier Cancel.
    FNeedCancel = false;
    if (!FPlaced) {
        FPlaced = true;
        if (const QScreen *S = QGuiApplication::primaryScreen())
            move(S->geometry().center() - rect().center());
    }
}

void TWaitMsgForm::SetWaitMessage(const QString &Text)
{
    const int TextWidth = QFontMetrics(panWaitMsg->font()).horizontalAdvance(Text);
    if (TextWidth > panWaitMsg->width()) {
        resize(TextWidth + 50, height());
        if (const QScreen *S = QGuiApplication::primaryScreen())
            move((S->geometry().width() - width()) / 2, y());
    }
    panWaitMsg->setText(Text);
    setWindowTitle(Text);
    repaint();
}

void TWaitMsgForm::SetCanCancel(bool Value)
{
    btnCancel->setVisible(Value);
    const int BarWidth = Value ? width() - kButtonWidth - 20 : width() - 5;
    // Kept as a margin, not a width, so that Arrange can stretch the bar when the panel widens.
    // With Cancel at a width of 469 the bar gets 380 and the margin is 469 - 4 - 4 - 380 = 81.
    FBarRightMargin = width() - 2 * kBorder - kBarLeft - BarWidth;
    Arrange();
}

// std::max keeps the range valid while the limits are set one at a time: a minimum of 200 with the
// old maximum of 100 gives 200 to 200 until the new maximum arrives.
void TWaitMsgForm::ApplyRange()
{
    // A busy bar is a bar without a range.
    if (FProgressStyle == 2 && FShowProgress)
        ProgressBar->setRange(0, 0);
    else
        ProgressBar->setRange(FMin, std::max(FMin, FMax));
}

void TWaitMsgForm::SetShowProgress(bool Value)
{
    FShowProgress = Value;
    ProgressBar->setVisible(Value);
    ApplyRange();
    repaint();
}

void TWaitMsgForm::SetShowProgressValue(bool Value)
{
    FShowProgressValue = Value;
    labCurr->setVisible(Value);
    Arrange();
}

void TWaitMsgForm::SetProgressSpeed(int Value)
{
    if (Value > 0)
        FProgressSpeed = Value;
}

void TWaitMsgForm::SetProgressMin(int Value)
{
    FMin = Value;
    ApplyRange();
}

void TWaitMsgForm::SetProgressMax(int Value)
{
    FMax = Value;
    ApplyRange();
}

void TWaitMsgForm::SetProgressPosition(int Value)
{
    FPosition = Value;
    ProgressBar->setValue(Value);
    // The label's text is written only here and only while the number is on, so set the position
    // after SetShowProgressValue(true) for the number to appear.
    if (FShowProgressValue)
        labCurr->setText(Value < FMax ? QString::number(Value) : QStringLiteral("0"));
}

void TWaitMsgForm::SetProgressStyle(int Value)
{
    FProgressStyle = Value;
    SetShowProgress(FShowProgress);
}

void TWaitMsgForm::UpdateProgress(bool bProcMsg)
{
    // With limits 0 and 100, 99 goes to 100 and 100 back to 0. The number label is not updated.
    FPosition = FPosition + 1 > FMax ? FMin : FPosition + 1;
    ProgressBar->setValue(FPosition);
    if (bProcMsg)
        SvcProcessMessages();
}

// The click is delivered only when events are processed, so a busy loop has to let them run before
// it asks WaitMsgNeedCancel.
void TWaitMsgForm::btnCancelClick() { FNeedCancel = true; }

// ---------------------------------------------------------------------------
// Procedures

void ShowWaitMsg(const QString &stWaitMessage) { TWaitMsgForm::ShowWaitMsg(stWaitMessage); }

void HideWaitMsg()
{
    if (WaitMsgForm)
        WaitMsgForm->hide();
}

bool WaitMsgNeedCancel() { return WaitMsgForm && WaitMsgForm->NeedCancel(); }

void WaitMsgDone() { delete WaitMsgForm.data(); }
