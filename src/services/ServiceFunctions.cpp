/*
 * Places editor widgets over the cells of a table, paints single cells and draws cursor pictures.
 * PlaceEditorInCell does the placing: it moves the control to the grid's host, hides it and shows
 * it again once it has a non-empty cell rectangle. The combo and date variants go through it, and
 * the combo then fits its font. The painting code keeps nothing between calls.
 */
#include "services/ServiceFunctions.h"

#include "services/ColorQt_L.h"
#include "services/StrGrid_L.h"

#include <QtGui/QFontInfo>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTableWidget>

#include <cmath>

int32_t GridDefRowHeight(const QTableWidget *Grid)
{
    return Grid->verticalHeader()->defaultSectionSize();
}

void PlaceEditorInCell(QWidget *Control, QTableWidget *Grid, int32_t ACol, int32_t ARow)
{
    if (Control == nullptr || Grid == nullptr)
        return;
    QWidget *Host = GridHost(Grid);
    // The cell rectangle becomes the control's geometry, which counts from its parent, so both
    // must refer to the same host.
    if (Control->parentWidget() != Host)
        Control->setParent(Host);
    Control->setFont(Grid->font());
    // Hidden first, so that an early return below leaves no editor over its former cell.
    // PlaceComboInCell takes the hidden state as the sign that nothing was placed.
    Control->hide();
    if (ACol < 0 || ARow < 0)
        return;
    QRect R = GridCellRectInHost(Grid, ACol, ARow);
    if (R.isEmpty())
        return;
    R.setHeight(Grid->rowHeight(ARow));
    const bool IsButton = qobject_cast<QAbstractButton *>(Control) != nullptr;
    // QRect::right() is left + width - 1, hence the + 1: in a cell over x 100 to 179 the left edge
    // becomes 160, which makes the button 20 wide.
    if (IsButton)
        R.setLeft(R.right() + 1 - 20);
    Control->setGeometry(R);
    ControlSetAnchors(Control, IsButton ? akTop | akRight : akLeft | akTop | akRight);
    Control->show();
    Control->raise();
    if (!IsButton)
        Control->setFocus(Qt::OtherFocusReason);
}

void PlaceComboInCell(QComboBox *Editor, QTableWidget *Grid, int32_t ACol, int32_t ARow)
{
    PlaceEditorInCell(Editor, Grid, ACol, ARow);
    // isHidden() tells that the placing gave up. isVisible() would also be false while a parent is
    // not shown yet, and the font would then stay unfitted.
    if (Editor == nullptr || Editor->isHidden())
        return;
    QFont F = Editor->font();
    // In an editor 20 pixels high a 16 pixel font is cut to 14 and a 13 pixel one stays. QFontInfo
    // gives the size in pixels even for a font set in points, where QFont::pixelSize() is -1. The
    // second test keeps setPixelSize above 0. A cut does not carry over to the next cell, as
    // PlaceEditorInCell copies the grid's font anew.
    if (QFontInfo(F).pixelSize() > Editor->height() - 6 && Editor->height() > 6) {
        F.setPixelSize(Editor->height() - 6);
        Editor->setFont(F);
    }
}

void PlaceDatePickerInCell(QDateEdit *Editor, QTableWidget *Grid, int32_t ACol, int32_t ARow)
{
    PlaceEditorInCell(Editor, Grid, ACol, ARow);
}

void GridFocusBack(QTableWidget *Grid)
{
    if (Grid != nullptr && Grid->isVisible() && Grid->isEnabled())
        Grid->setFocus(Qt::OtherFocusReason);
}

void DrawGridCell(QTableWidget *Grid, QPainter *Canvas, TColor BgColor, TColor TextColor, int32_t ACol,
                  int32_t ARow, const QRect &Rect, int32_t Indent)
{
    if (Grid == nullptr || Canvas == nullptr)
        return;
    Canvas->save();
    Canvas->fillRect(Rect, QColorOf(BgColor));
    // The text area leaves out the border pixels at the top, right and bottom: a Rect of 80 x 20
    // at 0, 0 gives x 0 to 78 and y 1 to 18.
    const QRect T = Rect.adjusted(0, 1, -1, -1);
    const QTableWidgetItem *Item = Grid->item(ARow, ACol);
    if (Item != nullptr && !Item->text().isEmpty()) {
        Canvas->setPen(QColorOf(TextColor));
        Canvas->setFont(Grid->font());
        Canvas->setClipRect(T);
        const int32_t Ascent = Canvas->fontMetrics().ascent();
        Canvas->drawText(T.left() + std::max(0, Indent), T.top() + 2 + Ascent, Item->text());
        // The right, bottom and top lines lie outside T, so the text's clip must be off before
        // they are drawn.
        Canvas->setClipping(false);
    }
    // Each cell draws its bottom and right line inside itself; the first
    // column and the first row add the outer left and top lines.
    Canvas->setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 0));
    const int32_t Right = Rect.left() + Rect.width() - 1;
    const int32_t Bottom = Rect.top() + Rect.height() - 1;
    Canvas->drawLine(Rect.left(), Bottom, Right, Bottom);
    Canvas->drawLine(Right, Rect.top(), Right, Bottom);
    if (ACol == 0)
        Canvas->drawLine(Rect.left(), Rect.top(), Rect.left(), Bottom);
    // rowAt(0) is the row at the upper edge of the viewport, so the top line follows the
    // scrolling, while the left line stays with column 0.
    if (ARow == Grid->rowAt(0))
        Canvas->drawLine(Rect.left(), Rect.top(), Right, Rect.top());
    Canvas->restore();
}

namespace {

QPainterPath CursorArrowPath(double X, double Y, double S)
{
    QPainterPath P;
    P.moveTo(X, Y);
    P.lineTo(X, Y + 16 * S);
    P.lineTo(X + 4 * S, Y + 12 * S);
    P.lineTo(X + 7 * S, Y + 18 * S);
    P.lineTo(X + 9 * S, Y + 17 * S);
    P.lineTo(X + 6 * S, Y + 11 * S);
    P.lineTo(X + 11 * S, Y + 11 * S);
    P.closeSubpath();
    return P;
}

// U is the unit vector from A to B and N stands at a right angle to it; each head has its tip on
// an end and its base 5 inwards, 4 to either side. From (16, 3) to (16, 29) U is (0, 1), and the
// head at A has its base corners at (12, 8) and (20, 8). A and B must differ, since their distance
// is a divisor.
void DrawDoubleArrow(QPainter &P, QPointF A, QPointF B)
{
    P.drawLine(A, B);
    const QPointF D = B - A;
    const double Len = std::hypot(D.x(), D.y());
    const QPointF U = D / Len, N(-U.y(), U.x());
    for (const auto &[Tip, Dir] : {std::pair{A, U}, std::pair{B, -U}}) {
        QPolygonF Head;
        Head << Tip << Tip + Dir * 5 + N * 4 << Tip + Dir * 5 - N * 4;
        P.drawPolygon(Head);
    }
}

} // namespace

QImage CursorBitmap(int16_t Index)
{
    QImage Img(32, 32, QImage::Format_ARGB32);
    Img.fill(Qt::transparent);
    QPainter P(&Img);
    P.setRenderHint(QPainter::Antialiasing, false);
    P.setPen(QPen(Qt::black, 1));
    P.setBrush(Qt::white);
    const QFont Small(QStringLiteral("Sans"), 7);
    // An Index without a case of its own, such as 0 or -2, ends in default and gets the arrow.
    switch (Index) {
    case -3: // cross
        P.drawLine(16, 4, 16, 28);
        P.drawLine(4, 16, 28, 16);
        break;
    case -4: // text beam
        P.drawLine(16, 6, 16, 26);
        P.drawLine(12, 5, 20, 5);
        P.drawLine(12, 27, 20, 27);
        break;
    case -6:
        DrawDoubleArrow(P, {6, 26}, {26, 6});
        break;
    case -7:
        DrawDoubleArrow(P, {16, 3}, {16, 29});
        break;
    case -8:
        DrawDoubleArrow(P, {6, 6}, {26, 26});
        break;
    case -9:
        DrawDoubleArrow(P, {3, 16}, {29, 16});
        break;
    case -10: // up arrow
        P.drawLine(16, 8, 16, 28);
        P.drawPolygon(QPolygonF({QPointF(16, 2), QPointF(10, 10), QPointF(22, 10)}));
        break;
    case -11: // hour glass
    case -17:
        P.drawPolygon(QPolygonF({QPointF(8, 4), QPointF(24, 4), QPointF(16, 16), QPointF(24, 28),
                                 QPointF(8, 28), QPointF(16, 16)}));
        if (Index == -17) {
            P.setFont(Small);
            P.drawText(QRect(0, 22, 32, 10), Qt::AlignCenter, QStringLiteral("SQL"));
        }
        break;
    case -13: // no drop
    case -18: // no
        P.drawEllipse(QRect(6, 6, 20, 20));
        P.drawLine(9, 23, 23, 9);
        if (Index == -13)
            P.drawPath(CursorArrowPath(1, 1, 0.6));
        break;
    case -14: // horizontal split
        P.drawLine(13, 4, 13, 28);
        P.drawLine(19, 4, 19, 28);
        DrawDoubleArrow(P, {4, 16}, {28, 16});
        break;
    case -15: // vertical split
        P.drawLine(4, 13, 28, 13);
        P.drawLine(4, 19, 28, 19);
        DrawDoubleArrow(P, {16, 4}, {16, 28});
        break;
    case -21: // hand
        P.drawRoundedRect(QRect(9, 13, 14, 14), 3, 3);
        P.drawRect(QRect(12, 3, 4, 12));
        break;
    case -22: // size all
        DrawDoubleArrow(P, {16, 2}, {16, 30});
        DrawDoubleArrow(P, {2, 16}, {30, 16});
        break;
    default: // arrow and the arrow-based cursors
        P.drawPath(CursorArrowPath(2, 2, 1));
        if (Index == -12 || Index == -16) { // drag: a sheet below the arrow
            P.drawRect(QRect(14, 18, 10, 8));
            if (Index == -16)
                P.drawRect(QRect(17, 21, 10, 8));
        } else if (Index == -19) { // app start: a small hour glass
            P.drawPolygon(QPolygonF({QPointF(18, 14), QPointF(28, 14), QPointF(23, 21), QPointF(28, 28),
                                     QPointF(18, 28), QPointF(23, 21)}));
        } else if (Index == -20) { // help
            P.setFont(QFont(QStringLiteral("Sans"), 11, QFont::Bold));
            P.drawText(QRect(16, 10, 14, 18), Qt::AlignCenter, QStringLiteral("?"));
        }
        break;
    }
    return Img;
}
