// A row's push button: placement at the value cell, reuse, the click and
// mouse-enter handlers, visibility through scrolling, masking and hiding,
// ownership by the grid.
#include "services/VarInteger.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs a grid row's push button against real Qt widgets, so that geometry, focus and scrolling
// come from Qt and not from a mock. The fixture builds a host, a 40 by 2 table inside it and one
// row for each test. A test gives the row a button, calls DrawButton by hand as the grid's drawing
// would, and compares the button with the cell's place in the host.
class RowButton : public ::testing::Test {
protected:
    void SetUp() override
    {
        Host = std::make_unique<QWidget>();
        Host->resize(400, 300);
        Grid = new QTableWidget(40, 2, Host.get());
        Grid->setGeometry(15, 25, 300, 200);
        Grid->setColumnWidth(0, 100);
        Grid->setColumnWidth(1, 150);
        Host->show();
        Row = std::make_shared<TVarInteger>("Size", "nSize");
    }

    // The cell's rectangle comes in viewport coordinates while the button is a child of the host,
    // so the corner is mapped before comparing. The column comes first here, although the model's
    // index takes the row first.
    QRect CellInHost(int Col, int R) const
    {
        const QRect C = Grid->visualRect(Grid->model()->index(R, Col));
        return QRect(Grid->viewport()->mapTo(Host.get(), C.topLeft()), C.size());
    }

    // The host owns the grid as its Qt parent. Deleting the grid early is allowed, because a dying
    // child takes itself off its parent's list.
    std::unique_ptr<QWidget> Host;
    QTableWidget *Grid = nullptr;
    std::shared_ptr<TVarInteger> Row;
};

TEST_F(RowButton, AddButtonPlacesOneButtonAtValueCellAndReplacesHandlers)
{
    int FirstClicks = 0;
    int SecondClicks = 0;
    QObject *Sender = nullptr;
    Row->AddButton(Grid, "...", [&](QObject *) { ++FirstClicks; }, 24);
    QPushButton *B = Row->Button();
    ASSERT_NE(B, nullptr);
    const QRect Cell = CellInHost(1, 1);
    EXPECT_EQ(B->parentWidget(), Host.get());
    EXPECT_EQ(B->width(), 24);
    // Both sides are x plus width, which avoids the pixel that QRect::right() leaves out.
    EXPECT_EQ(B->x() + B->width(), Cell.x() + Cell.width());
    EXPECT_EQ(B->y(), Cell.y());
    EXPECT_TRUE(B->isVisible());

    Row->AddButton(Grid, "Edit", [&](QObject *S) { ++SecondClicks; Sender = S; }, 60);
    EXPECT_EQ(Row->Button(), B);
    EXPECT_EQ(B->text(), "Edit");
    EXPECT_EQ(B->width(), 24); // the width is set only when the button is made
    B->click();
    EXPECT_EQ(FirstClicks, 0);
    EXPECT_EQ(SecondClicks, 1);
    EXPECT_EQ(Sender, B);
}

TEST_F(RowButton, MouseEnteringButtonFocusesIt)
{
    Row->AddButton(Grid, "...", nullptr, -1);
    Grid->setFocus();
    QEvent Enter(QEvent::Enter);
    // sendEvent runs the handler before it returns and needs no real mouse. The host's focusWidget
    // is compared because it does not depend on the window being active.
    QCoreApplication::sendEvent(Row->Button(), &Enter);
    EXPECT_EQ(Host->focusWidget(), Row->Button());
}

TEST_F(RowButton, DrawButtonFollowsRowAndWhetherButtonIsWanted)
{
    Row->AddButton(Grid, "...", nullptr, 30);
    QPushButton *B = Row->Button();

    // Made but not yet wanted: the grid's next drawing hides it.
    Row->DrawButton(Grid, 3);
    EXPECT_FALSE(B->isVisible());

    Row->ShowButton();
    Row->DrawButton(Grid, 3);
    EXPECT_TRUE(B->isVisible());
    // Drawing puts the button one pixel below the cell's top, unlike AddButton, which used the top
    // itself.
    EXPECT_EQ(B->y(), CellInHost(1, 3).y() + 1);

    // Masking hides the button but keeps it wanted, so the next drawing brings it back. After
    // HideButton a drawing leaves it hidden until ShowButton.
    Row->MaskButton();
    EXPECT_FALSE(B->isVisible());
    Row->DrawButton(Grid, 3);
    EXPECT_TRUE(B->isVisible());

    // Scrolled out of view, then back.
    Grid->scrollToBottom();
    Row->DrawButton(Grid, 3);
    EXPECT_FALSE(B->isVisible());
    Grid->scrollToTop();
    Row->DrawButton(Grid, 3);
    EXPECT_TRUE(B->isVisible());

    Row->HideButton();
    Row->DrawButton(Grid, 3);
    EXPECT_FALSE(B->isVisible());
    Row->ShowButton();
    EXPECT_TRUE(B->isVisible());

    Row->SetButtonEnabled(false);
    Row->SetButtonTag(77);
    EXPECT_FALSE(B->isEnabled());
    EXPECT_EQ(B->property("Tag").toLongLong(), 77);
}

TEST_F(RowButton, OperationsWithoutButtonDoNothingAndButtonGoesWithGrid)
{
    Row->DrawButton(Grid, 1);
    Row->ShowButton();
    Row->MaskButton();
    Row->HideButton();
    Row->SetButtonTag(1);
    Row->SetButtonEnabled(false);
    EXPECT_EQ(Row->Button(), nullptr);
    EXPECT_FALSE(Row->ButtonWanted());

    Row->AddButton(Grid, "...", nullptr, -1);
    // The button's parent is the host, so Qt's child deletion alone would not remove it with the
    // grid. The QPointer turns null only if something really destroyed it.
    const QPointer<QPushButton> B = Row->Button();
    delete Grid;
    EXPECT_TRUE(B.isNull());
    EXPECT_EQ(Row->Button(), nullptr);
    Row->ShowButton(); // the row outlives its grid
}

} // namespace
