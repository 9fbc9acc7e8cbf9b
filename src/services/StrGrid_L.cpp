/*
 * Places controls over table cells and makes them follow the right and bottom edges of their
 * parent. GridAttachControlToCell moves a control into the grid's host, works out the cell's place
 * there and then calls ControlSetAnchors, which hangs a TAnchorKeeper on the control. From then on
 * the keeper works by itself through event filters: it records distances when the control moves
 * and applies them when the parent is resized. The control's child list is the only record of its
 * keeper, so both anchor functions look it up there.
 */
#include "services/StrGrid_L.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <algorithm>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QWidget>

namespace {

// Keeps a control's distances to the anchored edges of its parent. A child of
// the control, so it goes with it.
class TAnchorKeeper : public QObject {
public:
    TAnchorKeeper(QWidget *Control, uint32_t Anchors) : QObject(Control), FControl(Control), FAnchors(Anchors)
    {
        setObjectName(QStringLiteral("AnchorKeeper"));
        Control->installEventFilter(this);
        Watch(Control->parentWidget());
    }

    uint32_t Anchors() const { return FAnchors; }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Watched == FControl) {
            switch (Event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
                // The keeper's own setGeometry raises these events too. Recording then would
                // replace the distances, and a width held at 0 in a narrow parent would lose the
                // true distance for good.
                if (!FApplying)
                    Record();
                break;
            case QEvent::ParentChange:
                // The filter has to move to the new parent, whose resizes count from now on, and
                // the distances are measured afresh there.
                Watch(FControl->parentWidget());
                break;
            default:
                break;
            }
        } else if (Watched == FParent && Event->type() == QEvent::Resize) {
            Apply();
        }
        // The keeper only observes; returning false lets the event go on to its widget.
        return false;
    }

private:
    void Watch(QWidget *Parent)
    {
        // FParent is a QPointer, so a parent already destroyed reads as null and is not touched.
        if (FParent)
            FParent->removeEventFilter(this);
        FParent = Parent;
        if (FParent)
            FParent->installEventFilter(this);
        Record();
    }

    void Record()
    {
        if (!FParent)
            return;
        const QRect G = FControl->geometry();
        // In a parent 400 wide, a control at x 300 with width 80 gives FRight = 400 - 380 = 20.
        FRight = FParent->width() - (G.x() + G.width());
        FBottom = FParent->height() - (G.y() + G.height());
    }

    void Apply()
    {
        if (!FParent)
            return;
        QRect G = FControl->geometry();
        if (FAnchors & akRight) {
            // If that parent grows to 500, Right is 480. With akLeft the control stays at 300 and
            // becomes 180 wide; without it, it stays 80 wide and moves to 400. The limit of 0
            // keeps the width from going negative when the parent shrinks past the left edge.
            const int32_t Right = FParent->width() - FRight;
            if (FAnchors & akLeft)
                G.setWidth(std::max(0, Right - G.x()));
            else
                G.moveLeft(Right - G.width());
        }
        // The same rule downwards, with akTop deciding between stretching and moving.
        if (FAnchors & akBottom) {
            const int32_t Bottom = FParent->height() - FBottom;
            if (FAnchors & akTop)
                G.setHeight(std::max(0, Bottom - G.y()));
            else
                G.moveTop(Bottom - G.height());
        }
        FApplying = true;
        FControl->setGeometry(G);
        FApplying = false;
    }

    QWidget *FControl;
    QPointer<QWidget> FParent;
    uint32_t FAnchors;
    int32_t FRight = 0;
    int32_t FBottom = 0;
    bool FApplying = false;
};

// Only direct children are searched, as a control inside this one may have a keeper of its own.
TAnchorKeeper *KeeperOf(const QWidget *Control)
{
    return Control->findChild<TAnchorKeeper *>(QStringLiteral("AnchorKeeper"), Qt::FindDirectChildrenOnly);
}

// The cell's rectangle in the grid's coordinates whether in view or not;
// empty for a cell that does not exist.
QRect CellRectAnywhere(const QTableWidget *Grid, int32_t ACol, int32_t ARow)
{
    if (ACol < 0 || ARow < 0 || ACol >= Grid->columnCount() || ARow >= Grid->rowCount())
        return {};
    const QRect R = Grid->visualRect(Grid->model()->index(ARow, ACol));
    if (R.isEmpty())
        return {};
    // visualRect answers in viewport coordinates; the viewport's offset in the grid adds the frame
    // and headers.
    return R.translated(Grid->viewport()->geometry().topLeft());
}

} // namespace

void ControlSetAnchors(QWidget *Control, uint32_t Anchors)
{
    if (Control == nullptr)
        return;
    // The old keeper goes first, so that a control has at most one; deleting it also ends its
    // event filters.
    delete KeeperOf(Control);
    if ((Anchors & (akRight | akBottom)) != 0)
        new TAnchorKeeper(Control, Anchors);
}

uint32_t ControlGetAnchors(const QWidget *Control)
{
    if (Control == nullptr)
        return 0;
    const TAnchorKeeper *K = KeeperOf(Control);
    // No keeper means left and top, so anchors set without right or bottom, even 0, read back as
    // akLeft | akTop.
    return K ? K->Anchors() : akLeft | akTop;
}

QRect GridCellRect(const QTableWidget *Grid, int32_t ACol, int32_t ARow)
{
    if (Grid == nullptr)
        return {};
    const QRect R = CellRectAnywhere(Grid, ACol, ARow);
    // A cell partly in view counts as visible, and its whole rectangle is returned, not clipped.
    if (R.isEmpty() || !Grid->viewport()->geometry().intersects(R))
        return {};
    return R;
}

QWidget *GridHost(QTableWidget *Grid)
{
    if (Grid == nullptr)
        return nullptr;
    return Grid->parentWidget() ? Grid->parentWidget() : Grid;
}

QRect GridCellRectInHost(QTableWidget *Grid, int32_t ACol, int32_t ARow)
{
    if (Grid == nullptr)
        return {};
    const QRect R = CellRectAnywhere(Grid, ACol, ARow);
    QWidget *Host = GridHost(Grid);
    if (R.isEmpty() || Host == Grid)
        return R;
    // mapTo needs an ancestor of the grid, which the host is here because the case Host == Grid
    // has already returned.
    return QRect(Grid->mapTo(Host, R.topLeft()), R.size());
}

void GridAttachControlToCell(QWidget *Control, QTableWidget *Grid, int32_t ACol, int32_t ARow)
{
    if (Control == nullptr || Grid == nullptr)
        return;
    QWidget *Parent = GridHost(Grid);
    if (Control->parentWidget() != Parent)
        Control->setParent(Parent);
    Control->setFont(Grid->font());
    // Hidden while it is being placed, and left hidden by the early return below.
    Control->hide();
    // The distances to the anchored edges are those of the final place.
    if (ACol < 0 || ARow < 0 || ACol >= Grid->columnCount()) {
        ControlSetAnchors(Control, akTop | akRight);
        return;
    }
    // The row of a new grid may not exist yet: the control then stands at the
    // top of the cells, as high as a row is by default.
    const QPoint Origin = Grid->viewport()->geometry().topLeft();
    const bool RowExists = ARow < Grid->rowCount();
    // A cell ends before the grid line that follows it.
    const int32_t Right = Origin.x() + Grid->columnViewportPosition(ACol) + Grid->columnWidth(ACol) -
                          (Grid->showGrid() ? 1 : 0);
    const int32_t Top = Origin.y() + (RowExists ? Grid->rowViewportPosition(ARow) : 0);
    const int32_t Height = RowExists ? Grid->rowHeight(ARow) : Grid->verticalHeader()->defaultSectionSize();
    // The geometry is set in the parent's coordinates, so the corner is mapped unless the grid
    // itself is the parent.
    const QPoint TopRight = Parent == Grid ? QPoint(Right, Top) : Grid->mapTo(Parent, QPoint(Right, Top));
    // With the cell's right end at 159 and a control 20 wide, the left edge comes to 139; the
    // width stays and only the height follows the row.
    Control->setGeometry(TopRight.x() - Control->width(), TopRight.y(), Control->width(), Height);
    ControlSetAnchors(Control, akTop | akRight);
    Control->show();
}
