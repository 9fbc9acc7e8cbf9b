// Backdrops: where they go for one and for several monitors, the monitor
// count from the command line, and which windows are backdrops.
#include "services/Desktop_F.h"

#include <QtWidgets/QLabel>
#include <gtest/gtest.h>

namespace {

// Checks where backdrops are placed, how the monitor count is read from the arguments, and that
// created backdrops are recognised until DesktopDone clears them. Placement is tested with made-up
// monitor rectangles, the backdrops with real windows.
TEST(Desktop, PlacesFollowThePrimaryMonitor)
{
    const QList<QRect> Mon{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024), QRect(-800, 0, 800, 600)};
    const QList<QRect> Work{QRect(0, 0, 1920, 1040), QRect(1920, 30, 1280, 994), QRect(-800, 0, 800, 570)};
    EXPECT_EQ(DesktopPlaces(1, Mon, Work, 1), std::vector<QRect>{Work[1]});
    // Places keep the monitors' order, and only the primary, here index 1, gets its work area;
    // asking for 5 of 3 monitors gives 3, and a primary index of 7 gives none.
    EXPECT_EQ(DesktopPlaces(3, Mon, Work, 1), (std::vector<QRect>{Mon[0], Work[1], Mon[2]}));
    EXPECT_EQ(DesktopPlaces(5, Mon, Work, 0), (std::vector<QRect>{Work[0], Mon[1], Mon[2]}));
    EXPECT_TRUE(DesktopPlaces(0, Mon, Work, 0).empty());
    EXPECT_TRUE(DesktopPlaces(2, Mon, Work, 7).empty());

    // -1 stands for no usable count: a missing switch, zero, a non-number or 999.
    const struct {
        QStringList Args;
        int Count;
    } Cases[] = {{{}, -1}, {{"a.tif", "/mon:2"}, 2}, {{"/MON:3"}, 3}, {{"/mon:0"}, -1}, {{"/mon:x"}, -1}, {{"/mon:999"}, -1}};
    for (const auto &C : Cases)
        EXPECT_EQ(DesktopMonitorCountArg(C.Args), C.Count) << C.Args.join(' ').toStdString();
}

TEST(Desktop, BackdropsAreKnownAndShowTheLogoBottomRight)
{
    DesktopCreateBackdrops(-1);
    ASSERT_FALSE(DesktopForms.empty());
    TDesktopForm *F = DesktopForms.front();
    EXPECT_TRUE(DesktopIsBackdrop(F));
    EXPECT_FALSE(F->isEnabled());
    EXPECT_EQ(F->ImageLogo->size(), QSize(137, 113));
    EXPECT_EQ(F->ImageLogo->geometry().bottomRight(), F->rect().bottomRight());
    QWidget Main;
    EXPECT_FALSE(DesktopIsBackdrop(&Main));
    EXPECT_FALSE(DesktopIsBackdrop(nullptr));
    DesktopDone();
    EXPECT_TRUE(DesktopForms.empty());
}

} // namespace
