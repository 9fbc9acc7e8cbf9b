// Image windows stay whole inside the work area of their monitor whatever
// their zoom (run also on a 1920 x 1080 screen and on two monitors).
#include "ImgWndTestEnv.h"

#include "imagebuffer/ImgZoom_L.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

namespace {

using testutil::ImgWndFixture;

// Keeps the two default-position globals, which HalfZoomAt overwrites, so a changed origin does
// not reach the tests that run later.
class ImgWndPlaceTest : public ImgWndFixture {
protected:
    void SetUp() override
    {
        ImgWndFixture::SetUp();
        SavedLeft = ImgWndDefaultLeft;
        SavedTop = ImgWndDefaultTop;
    }
    void TearDown() override
    {
        ImgWndDefaultLeft = SavedLeft;
        ImgWndDefaultTop = SavedTop;
        ImgWndFixture::TearDown();
    }
    // A 2048 x 2048 image at 50 % in a window that opens at Origin.
    TImgWnd *HalfZoomAt(QPoint Origin)
    {
        ImgWndDefaultLeft = Origin.x();
        ImgWndDefaultTop = Origin.y();
        PImgBuffer B = Make("BUFFER1", 1, 2048, 2048);
        if (!testutil::ShowWindowSettled(B, 0))
            return nullptr;
        // Zoom code -2 means one half, so 2048 pixels become 1024. On a 1080-pixel-high screen a
        // window opened at 100 would end beyond 1124, so it passes only if placement moves or
        // shrinks it.
        ImgSetZoomOne(B, 0, -2);
        // The queue is worked off before the caller measures the window.
        Deliver();
        return ImgGetWnd(B, 0);
    }
    int32_t SavedLeft = 0, SavedTop = 0;
};

std::string RectText(const QRect &R)
{
    return QStringLiteral("%1,%2 %3x%4").arg(R.x()).arg(R.y()).arg(R.width()).arg(R.height()).toStdString();
}

}

TEST_F(ImgWndPlaceTest, HalfZoomOfALargeImageEndsInsideTheScreen)
{
    const QRect Area = QGuiApplication::primaryScreen()->availableGeometry();
    TImgWnd *W = HalfZoomAt(Area.topLeft() + QPoint(300, 100));
    ASSERT_NE(W, nullptr);
    // frameGeometry counts the title bar and borders too, so the whole window has to fit, not just
    // its client area.
    EXPECT_TRUE(Area.contains(W->frameGeometry())) << RectText(W->frameGeometry());
}

TEST_F(ImgWndPlaceTest, OnASecondMonitorTheWindowEndsInsideThatMonitor)
{
    const auto Screens = QGuiApplication::screens();
    if (Screens.size() < 2)
        GTEST_SKIP() << "one monitor";
    const QRect Area = Screens[1]->availableGeometry();
    // The origin is relative to the second monitor's own corner, so fitting into the primary
    // screen's area would fail here.
    TImgWnd *W = HalfZoomAt(Area.topLeft() + QPoint(400, 100));
    ASSERT_NE(W, nullptr);
    EXPECT_TRUE(Area.contains(W->frameGeometry())) << RectText(W->frameGeometry()) << " on " << RectText(Area);
}
