/*
 * Drives a TSliderForm through unfolding and folding and checks the step, the interval, the
 * heights passed through, the final visibility and the reported state. Several tests run once with
 * FUseTimer on and once with it off, since both ways of moving must end alike. ExpandDown and
 * CollapsDown return when the movement is over, so results are read right after them, while
 * CollapsDownNoWait needs the event loop to run. A stepwise fold needs an earlier ExpandDown.
 */
#include "imagewindow/SliderForm_F.h"

#include <QtCore/QElapsedTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <vector>

namespace {

// The heights a panel takes while it unfolds or folds.
struct THeights : QObject {
    std::vector<int> H;
    bool eventFilter(QObject *, QEvent *E) override
    {
        if (E->type() == QEvent::Resize)
            H.push_back(static_cast<QResizeEvent *>(E)->size().height());
        // False lets the form handle its own resize as usual; the filter only listens.
        return false;
    }
};

// The first three values are passed to ExpandDown, the other two are the step and interval
// expected from them.
struct TSliderCase {
    int32_t From, To, Time;
    int32_t Step, Interval;
};

TEST(SliderForm, UnfoldStepsAndInterval)
{
    for (const bool Timer : {true, false}) {
        // The step is a tenth of the distance in whole numbers: 290 gives 29, 114 gives 11 and 5
        // gives 0. The row starting from -1 expects a step of 10 every 20 ms instead.
        for (const TSliderCase &C : {TSliderCase{10, 300, 500, 29, 10}, {-1, 300, 60000, 10, 20},
                                     {10, 124, 1000, 11, 10}, {10, 15, 20, 0, 10}}) {
            SCOPED_TRACE(testing::Message() << C.From << ".." << C.To << " in " << C.Time << (Timer ? " timer" : " loop"));
            TSliderForm F;
            F.FUseTimer = Timer;
            F.resize(100, 50);
            THeights Rec;
            F.installEventFilter(&Rec);
            int States = 0, Last = -1;
            F.FOnStateChange = [&](QObject *, int32_t S) { ++States, Last = S; };
            F.ExpandDown(C.From, C.To, C.Time);
            EXPECT_EQ(F.FHeightStep, C.Step);
            EXPECT_EQ(F.FGrowInterval, C.Interval);
            EXPECT_EQ(F.height(), C.To);
            EXPECT_TRUE(F.isVisible());
            EXPECT_FALSE(F.IsGrowing());
            // The callback comes once for the whole movement, not once for each step.
            EXPECT_EQ(States, 1);
            EXPECT_EQ(Last, C.Step < 1 ? 1 : 0);
            // Every step but the last adds the step; the last stops at the target.
            ASSERT_FALSE(Rec.H.empty());
            EXPECT_EQ(Rec.H.back(), C.To);
            // The last difference is left out because it may be shorter: from 10, ten steps of 11
            // reach 120 and only 4 remain to 124.
            for (size_t I = 1; I + 1 < Rec.H.size(); ++I)
                EXPECT_EQ(Rec.H[I] - Rec.H[I - 1], C.Step) << I;
        }
    }
}

TEST(SliderForm, UnfoldOverHalfASecondTakesAboutThatLong)
{
    TSliderForm F;
    F.resize(100, 10);
    QElapsedTimer T;
    T.start();
    F.ExpandDown(10, 300, 500);
    // Ten steps of 10 ms.
    EXPECT_GE(T.elapsed(), 80);
    // A wide limit that tolerates a busy machine but still catches an unfold that hangs.
    EXPECT_LT(T.elapsed(), 2000);
}

TEST(SliderForm, FoldHidesAtTenAndKeepsAHigherTarget)
{
    for (const bool Timer : {true, false}) {
        SCOPED_TRACE(Timer);
        TSliderForm F;
        F.FUseTimer = Timer;
        F.resize(100, 10);
        F.ExpandDown(10, 120, 0);
        ASSERT_EQ(F.height(), 120);
        // Folding to a height above 10 keeps the form shown there.
        F.CollapsDown(60, 500);
        // A tenth of the way from 120 to 60, negative because the form shrinks.
        EXPECT_EQ(F.FHeightStep, -6);
        EXPECT_EQ(F.height(), 60);
        EXPECT_TRUE(F.isVisible());
        // -1: steps of 10 at the current interval, hidden at 10.
        THeights Rec;
        // Installed after the first fold, so the recorded heights begin with 50, one step below
        // 60.
        F.installEventFilter(&Rec);
        int Last = -1;
        F.FOnStateChange = [&](QObject *, int32_t S) { Last = S; };
        F.CollapsDown(-1, -1);
        EXPECT_EQ(F.FHeightStep, -10);
        EXPECT_EQ(F.height(), 10);
        EXPECT_FALSE(F.isVisible());
        EXPECT_EQ(Last, 1);
        EXPECT_EQ(Rec.H, (std::vector<int>{50, 40, 30, 20, 10}));
    }
}

TEST(SliderForm, AMinimumHeightEndsTheFoldInsteadOfStepsForever)
{
    for (const bool Timer : {true, false}) {
        SCOPED_TRACE(Timer);
        TSliderForm F;
        F.FUseTimer = Timer;
        F.resize(100, 10);
        F.ExpandDown(10, 120, 0);
        // Qt does not let a widget shrink below its minimum, so steps of 10 from 120 stop at 45
        // and height 10 is never reached; the fold has to end without it.
        F.setMinimumHeight(45);
        QElapsedTimer T;
        T.start();
        F.CollapsDown(-1, -1);
        EXPECT_FALSE(F.isVisible());
        EXPECT_LT(T.elapsed(), 2000);
    }
}

TEST(SliderForm, NeverUnfoldedIsHiddenAtOnce)
{
    TSliderForm F;
    F.resize(100, 200);
    F.show();
    F.CollapsDown(-1, 500);
    EXPECT_FALSE(F.isVisible());
    // The height is untouched: without an earlier unfold the form is hidden with no steps.
    EXPECT_EQ(F.height(), 200);
}

TEST(SliderForm, NoWaitFoldRunsOnTheTimer)
{
    TSliderForm F;
    F.resize(100, 10);
    F.ExpandDown(10, 100, 0);
    F.CollapsDownNoWait(-1, 100);
    EXPECT_TRUE(F.IsGrowing());
    // The wait runs the event loop, without which the timer could not fire and the fold would not
    // advance.
    EXPECT_TRUE(QTest::qWaitFor([&F] { return !F.IsGrowing(); }, 3000));
    EXPECT_FALSE(F.isVisible());
}

} // namespace
