// Cursors by number, hour-glass holders and mouse confinement.
#include "services/Mouse_L.h"

#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The shape the application shows over every window now; ArrowCursor for none.
Qt::CursorShape ShownShape()
{
    const QCursor *C = QGuiApplication::overrideCursor();
    return C ? C->shape() : Qt::ArrowCursor;
}

class MouseTest : public ::testing::Test {
protected:
    void SetUp() override { MouseInit(); }
    void TearDown() override
    {
        MouseDone();
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "screen cursor left set";
    }
};

TEST_F(MouseTest, ProgramCursorsCarryTheirHotSpots)
{
    struct TCase {
        int16_t Index;
        const char *Name;
        QPoint HotSpot;
    };
    const TCase Cases[] = {
        {crZoomRect, "ZOOMRECT", {0, 0}},     {crPencil, "PENCIL", {12, 24}},
        {crRotate, "ROTATE", {15, 15}},       {crResize, "RESIZE", {15, 15}},
        {crRotate2, "ROTATE2", {10, 10}},     {crMove, "MOVE", {15, 15}},
        {crCheckPoint, "CHECKPOINT", {0, 0}}, {crToolMove, "TOOL_MOVE", {15, 15}},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        ASSERT_TRUE(MouseCursorAssigned(C.Index));
        const QCursor Cur = MouseCursor(C.Index);
        EXPECT_EQ(Cur.shape(), Qt::BitmapCursor);
        EXPECT_EQ(Cur.hotSpot(), C.HotSpot);
        EXPECT_EQ(Cur.pixmap().size(), QSize(32, 32));
        // Something is drawn, and it reaches the hot spot's neighbourhood.
        const QImage Img = Cur.pixmap().toImage();
        int Drawn = 0, Near = 0;
        for (int y = 0; y < Img.height(); ++y)
            for (int x = 0; x < Img.width(); ++x)
                if (qAlpha(Img.pixel(x, y)) != 0) {
                    ++Drawn;
                    Near += std::abs(x - C.HotSpot.x()) <= 2 && std::abs(y - C.HotSpot.y()) <= 2;
                }
        EXPECT_GT(Drawn, 30);
        EXPECT_GT(Near, 0);
    }
}

TEST_F(MouseTest, CursorWithoutImageShowsTheDefaultArrow)
{
    QPixmap P;
    int X = 0, Y = 0;
    EXPECT_FALSE(MouseCursorResource("LINKMODE", P, X, Y));
    EXPECT_FALSE(MouseCursorAssigned(crLinkMode));
    MouseSetCursor(crLinkMode);
    EXPECT_EQ(MouseScreenCursor(), crLinkMode);
    EXPECT_EQ(ShownShape(), Qt::ArrowCursor);
    // A number nobody knows is the arrow too.
    EXPECT_EQ(MouseCursor(1234).shape(), Qt::ArrowCursor);
}

TEST_F(MouseTest, ScreenCursorByNumber)
{
    MouseSetHourGlass();
    EXPECT_EQ(ShownShape(), Qt::WaitCursor);
    MouseSetHandPoint();
    EXPECT_EQ(ShownShape(), Qt::PointingHandCursor);
    MouseSetDrag();
    EXPECT_EQ(ShownShape(), Qt::DragMoveCursor);
    MouseSetCursor(crMove);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->hotSpot(), QPoint(15, 15));
    // The default takes the program's cursor away completely.
    MouseSetDefault();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(MouseScreenCursor(), crDefault);
}

TEST_F(MouseTest, NestedHourGlassesKeepShowingUntilTheOuterEnds)
{
    MouseSetHandPoint();
    {
        auto Outer = MouseHourGlass();
        {
            auto Inner = MouseHourGlass();
            EXPECT_EQ(ShownShape(), Qt::WaitCursor);
        }
        // The outer operation is still running.
        EXPECT_EQ(MouseScreenCursor(), crHourGlass);
        EXPECT_EQ(ShownShape(), Qt::WaitCursor);
    }
    // And the cursor from before the operation comes back, not the default.
    EXPECT_EQ(MouseScreenCursor(), crHandPoint);
    EXPECT_EQ(ShownShape(), Qt::PointingHandCursor);
}

TEST_F(MouseTest, ChangeRestoresTheCursorShownBefore)
{
    MouseSetHandPoint();
    {
        auto Ref = TCursorChangeHelper::Change(crDrag);
        EXPECT_EQ(MouseScreenCursor(), crDrag);
        // A second reference keeps it alive.
        auto Copy = Ref;
        Ref.reset();
        EXPECT_EQ(MouseScreenCursor(), crDrag);
    }
    EXPECT_EQ(MouseScreenCursor(), crHandPoint);
}

TEST_F(MouseTest, HoldersReleasedOutOfOrderEndOnTheFirstCursor)
{
    auto Outer = MouseHourGlass();
    auto Inner = TCursorChangeHelper::Change(crDrag);
    Outer.reset();
    // The later holder still shows its cursor...
    EXPECT_EQ(MouseScreenCursor(), crDrag);
    Inner.reset();
    // ...and puts back the one from before both.
    EXPECT_EQ(MouseScreenCursor(), crDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(MouseTest, ClipIsTakenToScreenOnceAndPointerIsKeptInside)
{
    QWidget W;
    W.setGeometry(100, 80, 200, 150);
    W.show();
    const QRect Local(10, 20, 50, 40);
    EXPECT_FALSE(MouseClipToControl(nullptr, Local));
    ASSERT_TRUE(MouseClipToControl(&W, Local));
    const QRect Expected(W.mapToGlobal(Local.topLeft()), Local.size());
    EXPECT_EQ(MouseClipRect(), Expected);

    // Scrolling (here: moving) the control later does not move the confinement.
    W.move(300, 300);
    EXPECT_EQ(MouseClipRect(), Expected);

    EXPECT_EQ(MouseClampToClip(Expected.center()), Expected.center());
    EXPECT_EQ(MouseClampToClip(QPoint(0, 0)), Expected.topLeft());
    EXPECT_EQ(MouseClampToClip(QPoint(5000, 5000)), Expected.bottomRight());

    // A move outside brings the pointer back to the nearest point inside.
    const QPoint Outside = Expected.bottomRight() + QPoint(40, 0);
    QCursor::setPos(Outside);
    QMouseEvent Move(QEvent::MouseMove, QPointF(0, 0), QPointF(Outside), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&W, &Move);
    EXPECT_EQ(QCursor::pos(), QPoint(Expected.right(), Expected.bottom()));

    MouseUnclip();
    EXPECT_TRUE(MouseClipRect().isNull());
    EXPECT_EQ(MouseClampToClip(QPoint(0, 0)), QPoint(0, 0));
}

TEST_F(MouseTest, LeftButtonIsUpWhenNothingIsPressed) { EXPECT_FALSE(MouseLeftButtonDown()); }

} // namespace
