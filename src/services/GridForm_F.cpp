/*
 * Builds a borderless widget that is filled by a five-column table and owns two small tool buttons
 * drawn in code. The buttons stay outside the layout and start hidden, so whoever shows one must
 * also place it.
 */
#include "services/GridForm_F.h"

#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace {

QToolButton *GridFormButton(QWidget *Parent, const QPixmap &Glyph)
{
    auto *B = new QToolButton(Parent);
    B->setIcon(QIcon(Glyph));
    B->setIconSize(Glyph.size());
    // Without a focus policy, a click on the button leaves the keyboard focus where it was.
    B->setFocusPolicy(Qt::NoFocus);
    B->resize(17, 17);
    B->hide();
    return B;
}

QPixmap ArrowGlyph()
{
    QPixmap P(11, 10);
    P.fill(Qt::white);
    QPainter Pt(&P);
    Pt.setPen(Qt::black);
    // Each row is one pixel shorter at both ends: Row 0 runs from x 1 to 9 at y 3, Row 4 is the
    // single pixel x 5 at y 7.
    for (int Row = 0; Row < 5; ++Row)
        Pt.drawLine(1 + Row, 3 + Row, 9 - Row, 3 + Row);
    return P;
}

QPixmap PointsGlyph()
{
    QPixmap P(14, 14);
    P.fill(Qt::white);
    QPainter Pt(&P);
    for (int i = 0; i < 3; ++i)
        Pt.fillRect(2 + i * 4, 8, 2, 2, Qt::black);
    return P;
}

} // namespace

TfmGrid::TfmGrid(QWidget *Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("fmGrid"));
    setAutoFillBackground(true);
    SG = new QTableWidget(this);
    SG->setObjectName(QStringLiteral("SG"));
    SG->setFrameShape(QFrame::NoFrame);
    auto *L = new QVBoxLayout(this);
    L->setContentsMargins(0, 0, 0, 0);
    L->addWidget(SG);
    bnArrow = GridFormButton(this, ArrowGlyph());
    bnArrow->setObjectName(QStringLiteral("bnArrow"));
    bnPoints = GridFormButton(this, PointsGlyph());
    bnPoints->setObjectName(QStringLiteral("bnPoints"));
    FormCreate();
}

void TfmGrid::FormCreate()
{
    SG->setColumnCount(5);
    const int Widths[] = {64, 37, 23, 23, 23};
    for (int i = 0; i < 5; ++i)
        SG->setColumnWidth(i, Widths[i]);
}
