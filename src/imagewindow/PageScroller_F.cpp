/*
 * Places a child control inside a narrower strip and shifts it sideways between two arrow buttons.
 * Arrow clicks go through SetPosition, while resizeEvent and the event filter catch size changes
 * of the strip and the control. These paths meet in Arrange, which settles offset and buttons and
 * does nothing until a control is set.
 */
#include "imagewindow/PageScroller_F.h"

#include <QtCore/QEvent>
#include <QtWidgets/QToolButton>

#include <algorithm>

namespace {

constexpr int32_t ScrollButtonSize = 18;

} // namespace

TPageScroller::TPageScroller(QWidget *Parent) : QWidget(Parent)
{
    const auto Arrow = [this](Qt::ArrowType Type, const char *Name, int32_t Dir) {
        auto *B = new QToolButton(this);
        B->setObjectName(QLatin1String(Name));
        B->setArrowType(Type);
        B->setAutoRepeat(true);
        B->hide();
        connect(B, &QToolButton::clicked, this, [this, Dir] { SetPosition(FPosition + Dir * Step); });
        return B;
    };
    FLeft = Arrow(Qt::LeftArrow, "btnScrollLeft", -1);
    FRight = Arrow(Qt::RightArrow, "btnScrollRight", 1);
}

void TPageScroller::SetControl(QWidget *Control)
{
    if (FControl)
        FControl->removeEventFilter(this);
    FControl = Control;
    if (FControl) {
        FControl->setParent(this);
        FControl->installEventFilter(this);
    }
    Arrange();
}

void TPageScroller::SetPosition(int32_t Value)
{
    FPosition = Value;
    Arrange();
}

void TPageScroller::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    Arrange();
}

bool TPageScroller::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == FControl && Event->type() == QEvent::Resize)
        Arrange();
    return QWidget::eventFilter(Watched, Event);
}

void TPageScroller::Arrange()
{
    if (!FControl)
        return;
    const int32_t W = width(), CW = FControl->width();
    if (CW <= W) {
        FPosition = 0;
        FLeft->hide();
        FRight->hide();
        FControl->move(0, 0);
        return;
    }
    const int32_t Room = std::max(W - 2 * ScrollButtonSize, 0);
    // The control is wider than the strip here, so the upper bound is positive. With a strip of
    // 200 and a control of 500, Room is 164 and the limit 336; there the control sits at -318 and
    // ends at 182, where the right arrow begins.
    FPosition = std::clamp(FPosition, 0, CW - Room);
    FControl->move(ScrollButtonSize - FPosition, 0);
    FLeft->setGeometry(0, 0, ScrollButtonSize, height());
    FRight->setGeometry(W - ScrollButtonSize, 0, ScrollButtonSize, height());
    FLeft->setEnabled(FPosition > 0);
    FRight->setEnabled(FPosition < CW - Room);
    FLeft->show();
    FRight->show();
    // The control became a child after the arrows and would cover them.
    FLeft->raise();
    FRight->raise();
}
