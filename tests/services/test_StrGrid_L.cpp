// Controls over grid cells: where GridAttachControlToCell puts a control,
// which cells count as in view, and controls that follow their parent's
// right edge.
#include "services/StrGrid_L.h"

#include <QtWidgets/QHeaderView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A grid placed off the corner of its parent, so that grid and parent
// coordinates differ.
class GridFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Host = std::make_unique<QWidget>();
        Host->resize(400, 300);
        Grid = new QTableWidget(3, 2, Host.get());
        Grid->setGeometry(10, 20, 300, 200);
        Grid->setColumnWidth(0, 100);
        Grid->setColumnWidth(1, 150);
        // Three points larger than the default, so the font check in the attach test passes only
        // if the grid's font reaches the control; one merely inherited from the host would differ.
        QFont F = Grid->font();
        F.setPointSize(F.pointSize() + 3);
        Grid->setFont(F);
        Host->show();
    }

    // The cell's rectangle in the host's coordinates, as Qt's own views
    // report it.
    QRect CellInHost(int Col, int Row) const
    {
        // The model index takes the row first, while this helper takes the column first.
        // visualRect answers in viewport coordinates, hence the mapping to the host.
        const QRect R = Grid->visualRect(Grid->model()->index(Row, Col));
        return QRect(Grid->viewport()->mapTo(Host.get(), R.topLeft()), R.size());
    }

    std::unique_ptr<QWidget> Host;
    // Owned by Host as its Qt child, so it must not be deleted here.
    QTableWidget *Grid = nullptr;
};

TEST_F(GridFixture, AttachPutsControlOverRightEndOfCell)
{
    auto *Button = new QPushButton();
    Button->resize(40, 10);
    GridAttachControlToCell(Button, Grid, 1, 1);

    const QRect Cell = CellInHost(1, 1);
    EXPECT_EQ(Button->parentWidget(), Host.get());
    EXPECT_EQ(Button->font(), Grid->font());
    EXPECT_TRUE(Button->isVisible());
    EXPECT_EQ(Button->width(), 40);
    // Right ends are compared as x plus width, because QRect::right() is one less than that. The
    // button keeps its width of 40 and so starts 40 pixels before the cell's end.
    EXPECT_EQ(Button->x() + Button->width(), Cell.x() + Cell.width());
    EXPECT_EQ(Button->y(), Cell.y());
    EXPECT_EQ(Button->height(), Grid->rowHeight(1));
    EXPECT_EQ(ControlGetAnchors(Button), uint32_t(akTop | akRight));
}

TEST_F(GridFixture, AttachWithNegativeCellOnlyParentsAndHides)
{
    // One negative index is enough, whichever it is: the control is hidden and its geometry stays
    // untouched.
    for (const auto &[Col, Row] : {std::pair{-1, 1}, std::pair{1, -1}}) {
        auto *Button = new QPushButton(Host.get());
        Button->setGeometry(5, 6, 40, 10);
        Button->show();
        GridAttachControlToCell(Button, Grid, Col, Row);
        EXPECT_EQ(Button->parentWidget(), Host.get());
        EXPECT_FALSE(Button->isVisible());
        EXPECT_EQ(Button->geometry(), QRect(5, 6, 40, 10));
    }
    // A null control or a null grid must simply return; there is no result to compare.
    GridAttachControlToCell(nullptr, Grid, 1, 1);
    GridAttachControlToCell(new QPushButton(Host.get()), nullptr, 1, 1);
}

TEST_F(GridFixture, AttachedControlFollowsParentsRightEdge)
{
    auto *Button = new QPushButton();
    Button->resize(40, 10);
    GridAttachControlToCell(Button, Grid, 1, 1);
    const QPoint Before = Button->pos();
    Host->resize(Host->width() + 50, Host->height() + 30);
    // Anchored top and right, the button moves by the 50 pixels of added width and ignores the 30
    // of added height.
    EXPECT_EQ(Button->pos(), Before + QPoint(50, 0));
    EXPECT_EQ(Button->width(), 40);

    // Left and right: the control stretches instead.
    auto *Edit = new QWidget(Host.get());
    Edit->setGeometry(20, 5, 100, 10);
    ControlSetAnchors(Edit, akLeft | akTop | akRight);
    Host->resize(Host->width() + 25, Host->height());
    // The left edge stays at 20 and the 25 added pixels go into the width, 100 + 25 = 125.
    EXPECT_EQ(Edit->geometry(), QRect(20, 5, 125, 10));
}

TEST_F(GridFixture, GridWithoutParentCarriesControlItself)
{
    // With no parent to hold the control, the grid takes it; an unparented button would be a
    // window of its own.
    auto Lone = std::make_unique<QTableWidget>(2, 2);
    Lone->resize(200, 100);
    Lone->show();
    auto *Button = new QPushButton();
    GridAttachControlToCell(Button, Lone.get(), 1, 0);
    EXPECT_EQ(Button->parentWidget(), Lone.get());
    EXPECT_FALSE(Button->isWindow());
    EXPECT_TRUE(Button->isVisible());
}

TEST_F(GridFixture, CellRectIsEmptyOutOfViewAndForMissingCells)
{
    Grid->setRowCount(40);
    EXPECT_FALSE(GridCellRect(Grid, 1, 0).isEmpty());
    // The result is in the grid's coordinates, not the viewport's. Column 0 is 100 wide, so column
    // 1 begins 100 pixels from the viewport's corner.
    EXPECT_EQ(GridCellRect(Grid, 1, 0).topLeft(), Grid->viewport()->geometry().topLeft() + QPoint(100, 0));
    Grid->scrollToBottom();
    EXPECT_TRUE(GridCellRect(Grid, 1, 0).isEmpty());
    EXPECT_FALSE(GridCellRect(Grid, 1, 39).isEmpty());
    // With 2 columns and 40 rows, column 2 and row 40 are each one past the last.
    EXPECT_TRUE(GridCellRect(Grid, 2, 39).isEmpty());
    EXPECT_TRUE(GridCellRect(Grid, 1, 40).isEmpty());
    EXPECT_TRUE(GridCellRect(nullptr, 0, 0).isEmpty());
}

} // namespace
