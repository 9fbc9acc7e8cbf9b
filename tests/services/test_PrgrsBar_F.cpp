// The progress window: placement, bar width, counts, elapsed time, Cancel,
// message processing and the taskbar progress it mirrors.
#include "services/PrgrsBar_F.h"

#include "core/Timer_L.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Records what the window tells the taskbar button.
struct TTaskbarLog {
    // Both lists only grow, so back() is the latest call and an unchanged size proves that no call
    // was made.
    std::vector<uint32_t> States;
    std::vector<std::pair<uint64_t, uint64_t>> Values;
};

class TFakeTaskbar : public ITaskbarList {
public:
    // The log is held by reference because the fake itself is handed away as a unique_ptr. The log
    // must outlive it.
    explicit TFakeTaskbar(TTaskbarLog &Log) : FLog(Log) {}
    bool SetProgressState(uint32_t Flags) override
    {
        FLog.States.push_back(Flags);
        return true;
    }
    bool SetProgressValue(uint64_t Completed, uint64_t Total) override
    {
        FLog.Values.emplace_back(Completed, Total);
        return true;
    }

private:
    TTaskbarLog &FLog;
};

// Counts the paint events a widget receives.
class TPaintCounter : public QObject {
public:
    // The filter sits on the widget itself and returns false for each event, so painting goes on
    // as usual while it is counted.
    explicit TPaintCounter(QWidget *W) { W->installEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject *, QEvent *E) override
    {
        Count += E->type() == QEvent::Paint;
        return false;
    }
};

class PrgrsBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The factory has to be in place before TaskbarInit; with none set, TaskbarInit answers
        // false, as the last test shows.
        TaskbarListFactory = [this] { return std::make_unique<TFakeTaskbar>(Log); };
        ASSERT_TRUE(TaskbarInit());
    }
    void TearDown() override
    {
        PrgrsDone();
        // Both hooks are globals whose lambdas capture the fixture or a test's locals. Left set,
        // they would point at dead objects in the next test.
        TaskbarListFactory = nullptr;
        TimerIdleHook = nullptr;
    }
    TTaskbarLog Log;
};

TEST_F(PrgrsBarTest, PlacesTheWindowAndSizesTheBarByCancel)
{
    // A left position of -1 centres the window on both axes, so the 100 given for the top is not
    // used. The result is true here because a taskbar list exists; without one it is false.
    EXPECT_TRUE(PrgrsShow(-1, 100, "Reading", false, nullptr, false));
    TPrgrsBarForm &F = *PrgrsBarForm;
    const QRect Work = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(F.pos(), QPoint(Work.left() + (Work.width() - F.width()) / 2,
                              Work.top() + (Work.height() - F.height()) / 2));
    EXPECT_EQ(F.windowTitle(), "Reading");
    EXPECT_FALSE(F.btnCancel->isVisible());
    // Without Cancel the bar stretches to the hidden button's right edge; with Cancel it shrinks
    // to 246 pixels to make room.
    EXPECT_EQ(F.ProgressBar->geometry().right(), F.btnCancel->geometry().right());

    PrgrsShow(10, 20, "Again", true, nullptr, false);
    EXPECT_EQ(F.pos(), QPoint(10, 20));
    EXPECT_TRUE(F.btnCancel->isVisible());
    EXPECT_EQ(F.ProgressBar->width(), 246);
    // Each show sends the normal state once, even when the window is already up.
    EXPECT_EQ(Log.States, (std::vector<uint32_t>{TBPF_NORMAL, TBPF_NORMAL}));
}

TEST_F(PrgrsBarTest, CountsRepaintOnlyWhenTheyChangeAndStepsFromTheBar)
{
    PrgrsShow(-1, -1, "Files", false, nullptr, false);
    TPrgrsBarForm &F = *PrgrsBarForm;
    // Paint events reach only an exposed window. Waiting and draining the queue before the
    // counters are attached keeps the first paints of the window out of the counts.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&F));
    QApplication::processEvents();
    TPaintCounter CurPaints(F.stCurNum), MaxPaints(F.stMaxNum);
    PrgrsUpdate(5, 10, false);
    // No events are processed between the update and this check, so the labels must have repainted
    // inside PrgrsUpdate itself.
    EXPECT_GE(CurPaints.Count, 1);
    EXPECT_GE(MaxPaints.Count, 1);
    QApplication::processEvents();
    // The queue is drained before the reset, so a late paint from the first update cannot be
    // charged to the second.
    CurPaints.Count = MaxPaints.Count = 0;
    PrgrsUpdate(5, 10, false);
    EXPECT_EQ(CurPaints.Count, 0);
    EXPECT_EQ(MaxPaints.Count, 0);

    PrgrsUpdate(3, 10, false);
    // A step adds to the bar's present value and keeps its maximum: 3 + 1 gives 4 of 10, shown in
    // the labels and sent to the taskbar.
    PrgrsStep(1);
    EXPECT_EQ(F.stCurNum->text(), "4");
    EXPECT_EQ(F.stMaxNum->text(), "10");
    EXPECT_EQ(F.ProgressBar->value(), 4);
    EXPECT_EQ(F.ProgressBar->maximum(), 10);
    EXPECT_EQ(Log.Values.back(), (std::pair<uint64_t, uint64_t>{4, 10}));
    EXPECT_FALSE(F.labProgressText->isVisible());

    // After a hide the next step starts from the bar's minimum.
    PrgrsHide();
    PrgrsShow(-1, -1, "Files", false, nullptr, false);
    // Had the old position survived the hide, this step would show 5.
    PrgrsStep(1);
    EXPECT_EQ(F.stCurNum->text(), "1");
}

TEST_F(PrgrsBarTest, ShowsElapsedSecondsWhenAsked)
{
    PrgrsShow(-1, -1, "Timed", false, nullptr, true);
    TPrgrsBarForm &F = *PrgrsBarForm;
    EXPECT_TRUE(F.labProgressText->isVisible());
    EXPECT_EQ(F.labProgressText->text(), "0.0");
    PrgrsUpdate(1, 2, false);
    // The real time varies from run to run, so only its form is checked: digits, a point and one
    // decimal.
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d$").match(F.labProgressText->text()).hasMatch())
        << F.labProgressText->text().toStdString();
    PrgrsShow(-1, -1, "Untimed", false, nullptr, false);
    EXPECT_FALSE(F.labProgressText->isVisible());
}

TEST_F(PrgrsBarTest, MessagesAreProcessedWhenAskedOrWhenCancelShows)
{
    int Pumped = 0;
    // The hook runs once for each pass of message processing, which makes the passes countable.
    TimerIdleHook = [&Pumped] { ++Pumped; };
    PrgrsShow(-1, -1, "No cancel", false, nullptr, false);
    PrgrsUpdate(1, 5, false);
    EXPECT_EQ(Pumped, 0);
    PrgrsUpdate(2, 5, true);
    EXPECT_EQ(Pumped, 1);
    PrgrsShow(-1, -1, "Cancel", true, nullptr, false);
    // The last argument is false, yet messages are processed: without that a click on the visible
    // Cancel button could not arrive during a long job.
    PrgrsUpdate(3, 5, false);
    EXPECT_EQ(Pumped, 2);
}

TEST_F(PrgrsBarTest, CancelCallsOnceHidesAndClearsTheTaskbar)
{
    int Cancelled = 0;
    PrgrsShow(-1, -1, "Search", true, [&Cancelled] { ++Cancelled; }, false);
    PrgrsUpdate(2, 9, false);
    // click() runs its handlers before it returns, so the results can be checked without
    // processing events.
    PrgrsBarForm->btnCancel->click();
    EXPECT_EQ(Cancelled, 1);
    EXPECT_FALSE(PrgrsIsShown());
    EXPECT_EQ(Log.States.back(), TBPF_NOPROGRESS);
    EXPECT_EQ(PrgrsBarForm->ProgressBar->value(), 0);

    // Hidden: hide, update and step do nothing.
    const size_t States = Log.States.size(), Values = Log.Values.size();
    PrgrsHide();
    PrgrsUpdate(3, 9, true);
    PrgrsStep(1);
    EXPECT_EQ(Log.States.size(), States);
    EXPECT_EQ(Log.Values.size(), Values);
    // Cancelling set the bar back to 0 but left the label at the 2 of the last accepted update.
    // The ignored update to 3 and the ignored step did not touch it either.
    EXPECT_EQ(PrgrsBarForm->stCurNum->text(), "2");
}

TEST(Taskbar, StatesMapToProgressFlagsAndNoListAnswersFalse)
{
    // Values beyond the five known states, here 7 and 255, fall back to no progress.
    const std::pair<uint8_t, uint32_t> Cases[] = {
        {0, TBPF_NOPROGRESS}, {1, TBPF_INDETERMINATE}, {2, TBPF_NORMAL},
        {3, TBPF_ERROR},      {4, TBPF_PAUSED},        {7, TBPF_NOPROGRESS}, {255, TBPF_NOPROGRESS},
    };
    for (const auto &[State, Flags] : Cases)
        EXPECT_EQ(TaskbarProgressFlags(State), Flags) << int(State);

    PrgrsDone();
    // No factory is set here, so there is no taskbar list, and the calls that need one answer
    // false.
    EXPECT_FALSE(TaskbarInit());
    EXPECT_FALSE(TaskbarSetState(2));
    EXPECT_FALSE(TaskbarSetProgress(1, 2));
    // The window works alone.
    EXPECT_FALSE(PrgrsShow(-1, -1, "Alone", false, nullptr, false));
    // The false from PrgrsShow concerns the taskbar alone; the window is up all the same.
    EXPECT_TRUE(PrgrsIsShown());
    PrgrsHide();
    EXPECT_FALSE(PrgrsIsShown());
    PrgrsDone();
}

} // namespace
