/*
 * Animates the height of a frameless window. ExpandDown and CollapsDownNoWait set target, step and
 * interval, and Run then starts the timer or loops with sleeps. Both ways repeat GrowStep until it
 * returns false and then report through DoStateChange. In timer mode ExpandDown and CollapsDown
 * process events while they wait, so other handlers run before they return.
 */
#include "imagewindow/SliderForm_F.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtGui/QFont>

#include <algorithm>

namespace {
// Ticks of all slider panels never nest.
bool g_inTick = false;
} // namespace

TSliderForm::TSliderForm(QWidget *Parent, Qt::WindowFlags Flags)
    : QWidget(Parent, Flags | Qt::Window | Qt::FramelessWindowHint)
{
    setWindowTitle(QStringLiteral("SliderForm"));
    QFont F(QStringLiteral("Arial"));
    F.setPixelSize(15);
    setFont(F);
    tmrGrow = new QTimer(this);
    tmrGrow->setInterval(10);
    connect(tmrGrow, &QTimer::timeout, this, [this] { TimerTick(); });
}

TSliderForm::~TSliderForm() = default;

bool TSliderForm::IsGrowing() const
{
    return tmrGrow->isActive();
}

void TSliderForm::SetFormHeight(int32_t H)
{
    resize(width(), std::max(0, H));
}

void TSliderForm::ExpandDown(int32_t nHeightFrom, int32_t nHeightTo, int32_t nTime)
{
    const int32_t From = nHeightFrom == -1 ? 10 : nHeightFrom;
    FAnchor = y();
    FHeightNeed = nHeightTo;
    SetFormHeight(From);
    FHeightStep = 10;
    FGrowDir = 3;
    FShrinking = false;
    if (nTime != 0) {
        // A target of 0 or less has no interval: the one-step case below.
        int32_t Interval = FHeightNeed > 0 ? nTime / FHeightNeed / 10 : 0;
        // Short times leave no whole millisecond per step, so the step grows instead. From 10 to
        // 300 in 200 ms: 200 / 300 / 10 is 0, so the step is 290 / 10 = 29 pixels every 10 ms.
        // With 6000 ms the interval is 2 and the step stays 10.
        if (Interval == 0) {
            FHeightStep = (nHeightTo - From) / 10;
            Interval = 10;
        }
        FGrowInterval = Interval;
    }
    show();
    Run();
    if (FUseTimer)
        WaitForTimer();
}

void TSliderForm::CollapsDownNoWait(int32_t nToHeight, int32_t nTime)
{
    const int32_t Target = nToHeight == -1 ? 10 : nToHeight;
    FHeightStep = -10;
    if (nTime > 0) {
        // The result is negative when folding: from 300 to 10 it is -29. A distance under 10
        // pixels gives 0, and the first GrowStep then goes straight to the target.
        FHeightStep = (Target - height()) / 10;
        FGrowInterval = 10;
    }
    FHeightNeed = Target;
    FShrinking = true;
    Run();
}

void TSliderForm::CollapsDown(int32_t nToHeight, int32_t nTime)
{
    if (FGrowDir != 3) {
        hide();
        return;
    }
    CollapsDownNoWait(nToHeight, nTime);
    if (FUseTimer)
        WaitForTimer();
}

void TSliderForm::Run()
{
    if (FUseTimer) {
        tmrGrow->setInterval(std::max(0, FGrowInterval));
        tmrGrow->start();
        return;
    }
    while (GrowStep())
        QThread::msleep(unsigned(std::max(0, FGrowInterval)));
    DoStateChange();
}

void TSliderForm::WaitForTimer()
{
    // Handlers run by processEvents may delete the form; the QPointer then ends the loop without
    // touching it.
    const QPointer<TSliderForm> Self(this);
    while (Self && Self->tmrGrow->isActive())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

bool TSliderForm::GrowStep()
{
    const int32_t H = height() + FHeightStep;
    // The sign of the step tells the direction; a step of 0 ends at once.
    bool More = FHeightStep > 0 ? H < FHeightNeed : (FHeightStep < 0 && H > FHeightNeed);
    if (More) {
        const int32_t Before = height();
        SetFormHeight(H);
        // A height the form refuses (its minimum) would never end the steps.
        More = height() != Before;
    }
    if (!More) {
        // The last step sets the exact target, since adding the step could pass it: at 295 with a
        // step of 10 and a target of 300 it sets 300, not 305.
        SetFormHeight(FHeightNeed);
        for (QWidget *C : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (C->isVisible())
                C->repaint();
        if (FShrinking && FHeightNeed == 10)
            hide();
    }
    if (isVisible())
        repaint();
    return More;
}

void TSliderForm::TimerTick()
{
    // A tick that arrives during another one is dropped; the repeating timer brings the next.
    if (g_inTick)
        return;
    g_inTick = true;
    const bool More = GrowStep();
    if (!More)
        tmrGrow->stop();
    // Cleared before the callback, which may start another animation and wait for it; with the
    // flag still set, its ticks would be dropped and the wait would not end.
    g_inTick = false;
    if (!More)
        DoStateChange();
}

void TSliderForm::DoStateChange()
{
    if (FOnStateChange)
        FOnStateChange(this, FHeightStep < 1 ? 1 : 0);
}

void TSliderForm::closeEvent(QCloseEvent *Event)
{
    // Stopping the timer also ends a running WaitForTimer; the state callback is not called.
    tmrGrow->stop();
    QWidget::closeEvent(Event);
}
