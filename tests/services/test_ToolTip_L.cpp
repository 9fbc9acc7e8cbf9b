/*
 * Exercises a balloon tip on real widgets: its position, its replacement by a second show, and its
 * timed appearance and disappearance. Settings are made first and Show or ShowDelayed follows. The
 * timers need a running event loop, so the tests wait with qWait and qWaitFor, which keep
 * processing events.
 */
#include "services/ToolTip_L.h"

#include <QtTest/QTest>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

namespace {

TEST(ToolTipVo, DefaultsAndTipPosition)
{
    TToolTipVo T;
    EXPECT_EQ(5000, T.Delay());
    EXPECT_FALSE(T.Visible());
    EXPECT_EQ(QPoint(-1, -1), T.FPoint);
    EXPECT_TRUE(T.FAllowClose);

    QWidget W;
    W.setGeometry(200, 300, 120, 40);
    W.show();
    const QPoint O = W.mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(O + QPoint(0, 20), T.TipPosition(&W)); // left edge, half height
    T.SetPosition(7);
    // SetPosition replaces just x and keeps half the height; SetPoint replaces both coordinates.
    EXPECT_EQ(O + QPoint(7, 20), T.TipPosition(&W));
    T.SetPoint(QPoint(30, 5));
    EXPECT_EQ(O + QPoint(30, 5), T.TipPosition(&W));
    T.Hide();
    EXPECT_EQ(QPoint(-1, -1), T.FPoint); // Hide forgets the point
}

TEST(ToolTipVo, ShowReplacesHidesAfterDelayAndStaysWithZero)
{
    QWidget W;
    W.resize(100, 30);
    W.show();
    TToolTipVo T;
    T.SetTitle("Burn scale");
    T.SetDescription("Text & more");
    T.SetIcon(BalloonIconWarning + 4); // modulo 4
    T.SetDelay(150);
    T.Show(&W);
    QPointer<QWidget> First = T.ToolTipWnd();
    T.Show(&W);
    // The QPointer is null only once the first balloon is destroyed; hiding it would not do.
    EXPECT_TRUE(First.isNull()); // one balloon only
    ASSERT_TRUE(T.ToolTipWnd());
    EXPECT_TRUE(T.Visible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !T.Visible(); }, 5000));
    EXPECT_FALSE(T.ToolTipWnd());

    T.SetDelay(0);
    T.Show(&W);
    QTest::qWait(300);
    EXPECT_TRUE(T.Visible());
    T.Hide();
    EXPECT_FALSE(T.Visible());
    T.SetDelay(-3);
    EXPECT_EQ(0, T.Delay());
}

TEST(ToolTipVo, DelayedShow)
{
    QWidget W;
    W.show();
    TToolTipVo T;
    // A delay of 0 or a null widget schedules nothing.
    T.ShowDelayed(&W, 0);
    T.ShowDelayed(nullptr, 50);
    QTest::qWait(100);
    EXPECT_FALSE(T.Visible());
    T.ShowDelayed(&W, 50);
    EXPECT_FALSE(T.Visible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return T.Visible(); }, 5000));
    T.Hide();
}

} // namespace
