/*
 * Checks where a hint is placed and how its text and size are formed. HintPlace is tried with
 * plain rectangles, so no real screen is involved, while the window is driven through
 * ActivateHint, which reads the global HintControl.
 */
#include "services/Hint_L.h"

#include <QtGui/QFontMetrics>

#include <gtest/gtest.h>

namespace {

TEST(HintPlace, KeptOnDesktopAndOffMonitorBorders)
{
    const QRect One(0, 0, 1920, 1080);
    const QRect Two(0, 0, 3840, 1080);
    const QList<QRect> Pair{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1920, 1080)};
    // A hint at x = 1800 and 300 wide would end at 2100, so it moves left to 1920 - 300 = 1620; at
    // the bottom the top edge becomes 1080 - 40 = 1040.
    struct TCase {
        QRect Bounds, Desktop;
        QList<QRect> Monitors;
        QPoint Want;
    } Cases[] = {
        {QRect(100, 100, 300, 40), One, {One}, QPoint(100, 100)},
        {QRect(1800, 100, 300, 40), One, {One}, QPoint(1620, 100)},  // right edge
        {QRect(100, 1060, 300, 40), One, {One}, QPoint(100, 1040)},  // bottom edge
        {QRect(1800, 100, 300, 40), Two, Pair, QPoint(1620, 100)},   // monitor border
        {QRect(2000, 100, 300, 40), Two, Pair, QPoint(2000, 100)},   // inside the second
        {QRect(-50, -20, 300, 40), One, {One}, QPoint(0, 0)},        // raised to the edges
    };
    for (const auto &C : Cases)
        EXPECT_EQ(C.Want, HintPlace(C.Bounds, C.Desktop, C.Monitors)) << C.Bounds.x();
}

TEST(HintEx, ShortPartWidthAndBounds)
{
    EXPECT_EQ(QStringLiteral("Open"), HintShortPart("Open|Opens a file"));
    EXPECT_EQ(QString(), HintShortPart("|long only"));
    EXPECT_EQ(QStringLiteral("plain"), HintShortPart("plain"));
    // Translated texts break their lines with carriage returns.
    EXPECT_EQ(QStringLiteral("a\nb\nc\nd"), HintLines("a\rb\r\nc\nd"));

    THintEx H;
    const QFontMetrics FM(H.font());
    EXPECT_EQ(0, H.GetMaxSubStringLen(QString()));
    // The widest line counts, and a lone carriage return separates lines.
    EXPECT_EQ(FM.horizontalAdvance("a much longer middle line"),
              H.GetMaxSubStringLen("short\ra much longer middle line\rmid"));

    QWidget Control;
    HintControl = nullptr;
    H.ActivateHint(QRect(10, 100, 1, 20), "x");
    EXPECT_FALSE(H.isVisible()); // no control: no hint
    // The short part before the bar is empty, so the passed text is shown. "Zoom|..." further down
    // has one, and it wins over the argument.
    Control.setToolTip("|from the application");
    HintControl = &Control;
    H.ActivateHint(QRect(10, 100, 1, 20), "passed & kept");
    EXPECT_EQ(QStringLiteral("passed & kept"), H.FCaption);
    EXPECT_EQ(H.GetMaxSubStringLen("passed & kept") + HintExtraWidth, H.width());
    EXPECT_EQ(20 + 10 + 10 + 4, H.height());
    EXPECT_FALSE(H.FRegion.isEmpty());
    EXPECT_FALSE(H.FRegion.contains(QPoint(2, 2))); // corner inset cut away
    Control.setToolTip("Zoom|Zooms the image");
    H.ActivateHint(QRect(10, 100, 1, 20), "ignored");
    EXPECT_EQ(QStringLiteral("Zoom"), H.FCaption);
    // Control is a local widget, so the global must not keep its address.
    HintControl = nullptr;
}

TEST(HintEx, Timing)
{
    EXPECT_EQ(100, HintPause);
    EXPECT_EQ(10000, HintHidePause);
}

} // namespace
