#pragma once
// Controls placed over the cells of a grid, and edges of a control that follow
// its parent's edges. Main thread only.
#include <QtCore/QRect>
#include <cstdint>

class QTableWidget;
class QWidget;

// Edges of its parent that a control keeps its distance to when the parent
// is resized. A control anchored left and right (or top and bottom) stretches.
enum : uint32_t {
    akLeft = 0x1,
    akTop = 0x2,
    akRight = 0x4,
    akBottom = 0x8,
};

// Replaces the control's anchors. The distances are taken from where the
// control stands now (so place it first) and again whenever it is moved or
// resized. Left and top alone leave nothing to do.
void ControlSetAnchors(QWidget *Control, uint32_t Anchors);
uint32_t ControlGetAnchors(const QWidget *Control);

// The rectangle of cell (ACol, ARow) in the grid's own coordinates (the
// table's frame and headers included), or an empty rectangle when the cell
// does not exist, is hidden or is scrolled out of view.
QRect GridCellRect(const QTableWidget *Grid, int32_t ACol, int32_t ARow);

// What carries the controls placed over a grid's cells: the grid's parent, or
// the grid itself when it has none (a control there never becomes a window).
QWidget *GridHost(QTableWidget *Grid);

// The rectangle of cell (ACol, ARow) in the coordinates of GridHost, whether
// in view or not; empty when the cell does not exist.
QRect GridCellRectInHost(QTableWidget *Grid, int32_t ACol, int32_t ARow);

// Puts Control over the right end of cell (ACol, ARow): it becomes a child of
// GridHost, takes a copy
// of the grid's font and the anchors top and right, and is hidden. With a
// negative ACol or ARow, or a column the grid does not have, that is all.
// Otherwise it keeps its width, its right edge lies on the cell's right edge,
// its top on the cell's top, it takes the row's height and is shown (a row
// the grid does not have yet counts as the first row at its default height).
// Nothing for a null Control or Grid.
void GridAttachControlToCell(QWidget *Control, QTableWidget *Grid, int32_t ACol, int32_t ARow);
