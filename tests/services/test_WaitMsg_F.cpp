// The wait panel: widening for long messages, the number below the message,
// the bar's width by Cancel, the speed and the cancel flag.
#include "services/WaitMsg_F.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {

// Drives the one global wait panel through the free functions and the form's own setters, then
// reads the results from its child widgets. Each test calls ShowWaitMsg before it dereferences
// WaitMsgForm. Width, cancel flag and speed last from one call to the next, so TearDown calls
// WaitMsgDone after each test.
class WaitMsgTest : public ::testing::Test {
protected:
    void TearDown() override { WaitMsgDone(); }
};

TEST_F(WaitMsgTest, LongMessageWidensAndRecentresAndTheWindowNeverNarrows)
{
    ShowWaitMsg("Generating report...");
    ASSERT_TRUE(WaitMsgForm);
    TWaitMsgForm &F = *WaitMsgForm;
    EXPECT_TRUE(F.isVisible());
    EXPECT_EQ(F.width(), 469);
    EXPECT_EQ(F.panWaitMsg->text(), "Generating report...");
    EXPECT_EQ(F.windowTitle(), "Generating report...");

    const QString Long(QString("Prepare for restore images... ").repeated(4));
    const int TextWidth = QFontMetrics(F.panWaitMsg->font()).horizontalAdvance(Long);
    // The width depends on the platform's font, so this makes sure that the text really overflows
    // the label. Otherwise the widening below would not be exercised.
    ASSERT_GT(TextWidth, F.panWaitMsg->width());
    ShowWaitMsg(Long);
    // The window takes the text's width plus 50: a text of 700 pixels gives 750, and on a screen
    // 1920 wide x becomes 585.
    EXPECT_EQ(F.width(), TextWidth + 50);
    EXPECT_EQ(F.panWaitMsgForm->width(), TextWidth + 50);
    EXPECT_EQ(F.x(), (QGuiApplication::primaryScreen()->geometry().width() - F.width()) / 2);
    EXPECT_GE(F.panWaitMsg->width(), TextWidth);

    ShowWaitMsg("Short");
    EXPECT_EQ(F.width(), TextWidth + 50);
    HideWaitMsg();
    EXPECT_FALSE(F.isVisible());
}

TEST_F(WaitMsgTest, NumberBelowTheMessageShowsZeroAtTheMaximum)
{
    ShowWaitMsg("Counting");
    TWaitMsgForm &F = *WaitMsgForm;
    F.SetProgressStyle(0);
    F.SetShowProgress(true);
    F.SetShowProgressValue(true);
    F.SetProgressMax(100);
    EXPECT_TRUE(F.labCurr->isVisible());
    EXPECT_LE(F.panWaitMsg->geometry().bottom(), F.labCurr->geometry().top());
    // With a maximum of 100, 99 is the last position shown as a number; 100 and 150 both read "0".
    const std::pair<int, const char *> Cases[] = {{0, "0"}, {99, "99"}, {100, "0"}, {150, "0"}};
    for (const auto &[Pos, Text] : Cases) {
        F.SetProgressPosition(Pos);
        EXPECT_EQ(F.labCurr->text(), Text) << Pos;
    }
    // A counting bar steps and starts again past its maximum.
    F.SetProgressPosition(99);
    // From 99 the first step reaches 100, which is still in range; the next one passes it and goes
    // to 0, not 1.
    F.UpdateProgress(false);
    EXPECT_EQ(F.ProgressBar->value(), 100);
    F.UpdateProgress(false);
    EXPECT_EQ(F.ProgressBar->value(), 0);

    // The busy style is a bar without a range while it shows.
    F.SetProgressStyle(2);
    // A QProgressBar whose minimum and maximum are both 0 shows a busy indicator, so the maximum
    // of 100 set above cannot stay in force here.
    EXPECT_EQ(F.ProgressBar->maximum(), 0);
    F.SetShowProgress(false);
    EXPECT_FALSE(F.ProgressBar->isVisible());
}

TEST_F(WaitMsgTest, CancelSizesTheBarAndIsRememberedUntilShownAgain)
{
    ShowWaitMsg("Wait");
    TWaitMsgForm &F = *WaitMsgForm;
    F.SetShowProgress(true);
    F.SetCanCancel(true);
    EXPECT_TRUE(F.btnCancel->isVisible());
    // Beside the button the bar gives up the button's width and 20 more pixels; without it only 5.
    // A window of 469 with a button of 75 leaves 374, or 464 without the button.
    EXPECT_EQ(F.ProgressBar->width(), F.width() - F.btnCancel->width() - 20);
    EXPECT_LT(F.ProgressBar->geometry().right(), F.btnCancel->geometry().left());
    F.SetCanCancel(false);
    EXPECT_FALSE(F.btnCancel->isVisible());
    EXPECT_EQ(F.ProgressBar->width(), F.width() - 5);

    F.SetCanCancel(true);
    EXPECT_FALSE(WaitMsgNeedCancel());
    F.btnCancel->click();
    EXPECT_TRUE(WaitMsgNeedCancel());
    ShowWaitMsg("Still");
    EXPECT_TRUE(WaitMsgNeedCancel()) << "showing a shown panel again is no new showing";
    HideWaitMsg();
    ShowWaitMsg("Again");
    // Hiding first is what makes this a new showing, and only that drops the earlier click.
    EXPECT_FALSE(WaitMsgNeedCancel());

    EXPECT_EQ(F.ProgressSpeed(), 30);
    F.SetProgressSpeed(0);
    F.SetProgressSpeed(-5);
    // Zero and negative speeds are ignored, so the starting 30 stays.
    EXPECT_EQ(F.ProgressSpeed(), 30);
    F.SetProgressSpeed(80);
    EXPECT_EQ(F.ProgressSpeed(), 80);
}

} // namespace
