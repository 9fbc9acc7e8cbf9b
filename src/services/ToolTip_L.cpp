/*
 * Shows a note as a frameless top-level balloon whose tail points at a control. Show builds a new
 * window from the current title, text and icon, and places it with TipPosition. A single timer
 * serves both waits: while FDelayControl is set, the next tick shows the balloon there, otherwise
 * the tick takes down the visible one. FToolTipWnd and FDelayControl are guarded pointers, so they
 * turn null when their widget is destroyed elsewhere.
 */
#include "services/ToolTip_L.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QInputMethodQueryEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// Height of the pointer below the tip and its distance from the balloon's left
// edge: the balloon hangs below the point it shows.
constexpr int32_t TailHeight = 12;
// Larger than CornerRadius, so the tail meets the straight part of the top edge and not the
// rounded corner.
constexpr int32_t TailLeft = 16;
constexpr int32_t TailWidth = 14;
constexpr int32_t CornerRadius = 6;

// The balloon copies title, text and icon into its labels when built. Later changes to the note
// appear only in the next balloon.
class TBalloonWnd : public QWidget {
public:
    TBalloonWnd(const QString &Title, const QString &Text, int32_t Icon, bool AllowClose,
                TToolTipVo *Owner)
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    {
        // Leaves the area beside the tail and outside the round corners see-through, as paintEvent
        // fills only the outline.
        setAttribute(Qt::WA_TranslucentBackground);
        // Keeps the active window active, so the user can go on typing in the control the note
        // points at.
        setAttribute(Qt::WA_ShowWithoutActivating);
        setObjectName("BalloonWnd");
        auto *Outer = new QVBoxLayout(this);
        // The top margin reserves the tail's 12 pixels plus 6 of padding inside the body.
        Outer->setContentsMargins(10, TailHeight + 6, 10, 8);
        auto *Head = new QHBoxLayout;
        QStyle::StandardPixmap Pix = QStyle::SP_CustomBase;
        // Only the low two bits choose the icon: 5 gives the information icon and 4 gives none.
        // SP_CustomBase serves as the mark for no icon.
        switch (Icon & 3) {
        case BalloonIconInfo: Pix = QStyle::SP_MessageBoxInformation; break;
        case BalloonIconWarning: Pix = QStyle::SP_MessageBoxWarning; break;
        case BalloonIconError: Pix = QStyle::SP_MessageBoxCritical; break;
        default: break;
        }
        if (Pix != QStyle::SP_CustomBase) {
            auto *IconLbl = new QLabel(this);
            IconLbl->setObjectName("BalloonIcon");
            IconLbl->setPixmap(style()->standardIcon(Pix).pixmap(16, 16));
            Head->addWidget(IconLbl);
        }
        auto *TitleLbl = new QLabel(Title, this);
        TitleLbl->setObjectName("BalloonTitle");
        TitleLbl->setTextFormat(Qt::PlainText);
        QFont F = TitleLbl->font();
        F.setBold(true);
        TitleLbl->setFont(F);
        Head->addWidget(TitleLbl, 1);
        if (AllowClose) {
            auto *Close = new QToolButton(this);
            Close->setObjectName("BalloonClose");
            Close->setAutoRaise(true);
            Close->setText(QStringLiteral("x"));
            QObject::connect(Close, &QToolButton::clicked, Owner, [Owner] { Owner->Hide(); });
            Head->addWidget(Close);
        }
        Outer->addLayout(Head);
        auto *TextLbl = new QLabel(Text, this);
        TextLbl->setObjectName("BalloonText");
        // The note's text is shown as it stands: no mnemonics, no markup.
        TextLbl->setTextFormat(Qt::PlainText);
        TextLbl->setWordWrap(true);
        Outer->addWidget(TextLbl);
        setPalette(QToolTip_Palette());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter P(this);
        P.setRenderHint(QPainter::Antialiasing);
        // The half-pixel offsets centre the one-pixel pen on whole pixels. In a window of 200 by
        // 60 the body runs from (0.5, 12.5) to (199.5, 59.5), just inside the window.
        const QRectF Body(0.5, TailHeight + 0.5, width() - 1, height() - TailHeight - 1);
        QPainterPath Path;
        Path.addRoundedRect(Body, CornerRadius, CornerRadius);
        QPainterPath Tail;
        // The tip is at x 16 on the window's top edge. The base lies at y 13, half a pixel inside
        // the body, so that united merges both into one outline without a line between them.
        Tail.moveTo(TailLeft, 0.5);
        Tail.lineTo(TailLeft, TailHeight + 1);
        Tail.lineTo(TailLeft + TailWidth, TailHeight + 1);
        Tail.closeSubpath();
        P.setPen(palette().color(QPalette::ToolTipText));
        P.setBrush(palette().color(QPalette::ToolTipBase));
        P.drawPath(Path.united(Tail));
    }

private:
    static QPalette QToolTip_Palette()
    {
        QPalette Pal = QApplication::palette();
        // Labels draw their text in WindowText, so that role takes the tooltip text colour to suit
        // the tooltip background.
        Pal.setColor(QPalette::WindowText, Pal.color(QPalette::ToolTipText));
        return Pal;
    }
};

} // namespace

TToolTipVo::TToolTipVo(QObject *Owner) : QObject(Owner)
{
    // One start gives one tick; each wait has to start the timer again.
    FTimer.setSingleShot(true);
    FTimer.setInterval(FDelay);
    connect(&FTimer, &QTimer::timeout, this, [this] { TimerTick(); });
}

TToolTipVo::~TToolTipVo()
{
    FTimer.stop();
    // The window has no parent widget, so no other object would delete it.
    DestroyWnd();
}

void TToolTipVo::DestroyWnd()
{
    if (FToolTipWnd)
        delete FToolTipWnd.data();
    FToolTipWnd = nullptr;
}

QPoint TToolTipVo::TipPosition(QWidget *AControl) const
{
    const QPoint O = AControl->mapToGlobal(QPoint(0, 0));
    // With the control's origin at (100, 200), height 20, FPosition 30 and no caret offset, the
    // tip is at (130, 210). A set point of (5, 8) would give (105, 208) instead.
    if (FPoint == QPoint(-1, -1)) {
        int32_t CaretY = 0;
        // Only the focused control has a caret.
        if (AControl->hasFocus() && AControl->testAttribute(Qt::WA_InputMethodEnabled)) {
            const QRect Caret = AControl->inputMethodQuery(Qt::ImCursorRectangle).toRect();
            if (Caret.isValid())
                CaretY = Caret.top();
        }
        return QPoint(O.x() + FPosition, O.y() + AControl->height() / 2 + CaretY);
    }
    return O + FPoint;
}

QWidget *TToolTipVo::ToolTipWnd() const { return FToolTipWnd; }

void TToolTipVo::Show(QWidget *AControl)
{
    // The old window goes before the new one is built, so FToolTipWnd never loses track of a
    // balloon still on screen.
    DestroyWnd();
    if (AControl == nullptr)
        return;
    auto *Wnd = new TBalloonWnd(FTitle, FDescription, FIcon, FAllowClose, this);
    FToolTipWnd = Wnd;
    // The balloon gets its final size before it is moved and shown. Moving it left by TailLeft
    // puts the tail on the target: for x 130 the window starts at 114, and 114 + 16 is 130.
    Wnd->adjustSize();
    // Signed screen coordinates: monitors left of or above the primary one work too.
    Wnd->move(TipPosition(AControl) - QPoint(TailLeft, 0));
    Wnd->show();
    if (FDelay > 0) {
        FTimer.setInterval(FDelay);
        FTimer.start();
    }
    FVisible = true;
}

void TToolTipVo::ShowDelayed(QWidget *AControl, int32_t ADelayForShow)
{
    if (ADelayForShow <= 0 || AControl == nullptr)
        return;
    // A set FDelayControl tells TimerTick that this wait is for showing. A second call replaces
    // both the control and the wait.
    FDelayControl = AControl;
    FTimer.setInterval(ADelayForShow);
    FTimer.start();
}

void TToolTipVo::Hide()
{
    TimerTick();
    // The point lasts until this call, after which the tip follows FPosition again. A balloon that
    // the timer hides keeps its point.
    FPoint = QPoint(-1, -1);
}

void TToolTipVo::SetDelay(int32_t ADelay)
{
    // A negative delay counts as 0, which keeps the balloon up.
    ADelay = std::max(ADelay, 0);
    FTimer.setInterval(ADelay);
    FDelay = ADelay;
    if (FVisible) {
        if (ADelay > 0)
            FTimer.start();
        else
            FTimer.stop(); // a zero delay keeps the balloon
    }
}

void TToolTipVo::InvokeMessage(QEvent *Message)
{
    // sendEvent delivers at once and does not take the event over, so the caller keeps ownership.
    if (FVisible && FToolTipWnd && Message != nullptr)
        QCoreApplication::sendEvent(FToolTipWnd.data(), Message);
}

void TToolTipVo::TimerTick()
{
    FTimer.stop();
    // If the control was destroyed during the wait, the pointer is null and no balloon is shown
    // for it.
    if (FDelayControl) {
        QWidget *Control = FDelayControl;
        FTimer.setInterval(FDelay);
        // Cleared before Show starts the timer again, so that the next tick hides the balloon and
        // does not show it once more.
        FDelayControl = nullptr;
        Show(Control);
    } else if (FVisible) {
        FVisible = false;
        DestroyWnd();
    }
}
