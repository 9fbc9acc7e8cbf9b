#pragma once
// Controls over the cells of a property grid, the grid's cell painter and
// the pictures of the standard cursors. Main thread only.
#include "core/Colors_L.h"

#include <QtCore/QRect>
#include <QtGui/QImage>
#include <cstdint>

class QComboBox;
class QDateEdit;
class QPainter;
class QTableWidget;
class QWidget;

// Puts Control over cell (ACol, ARow): on the grid's parent, with a copy of
// the grid's font and the anchors left, top and right, as high as the row.
// A push button keeps only the cell's right 20 pixels (anchored top and
// right); every other control takes the focus. Negative ACol or ARow leave
// the control hidden on the grid's parent.
void PlaceEditorInCell(QWidget *Control, QTableWidget *Grid, int32_t ACol, int32_t ARow);
// The same for a combo box whose font must fit the row height.
void PlaceComboInCell(QComboBox *Editor, QTableWidget *Grid, int32_t ACol, int32_t ARow);
void PlaceDatePickerInCell(QDateEdit *Editor, QTableWidget *Grid, int32_t ACol, int32_t ARow);

// Gives the grid the focus back when it can take it.
void GridFocusBack(QTableWidget *Grid);

// The grid's default row height.
int32_t GridDefRowHeight(const QTableWidget *Grid);

// Paints one cell: Rect filled with BgColor, the cell's text in TextColor
// Indent pixels in (a negative Indent counts as 0), then the cell's silver
// lines. The painter's colours are restored.
void DrawGridCell(QTableWidget *Grid, QPainter *Canvas, TColor BgColor, TColor TextColor, int32_t ACol,
                  int32_t ARow, const QRect &Rect, int32_t Indent);

// A 32 x 32 picture of standard cursor Index (0, -2 .. -22; others draw the
// arrow), black on white with a transparent surround.
QImage CursorBitmap(int16_t Index);
