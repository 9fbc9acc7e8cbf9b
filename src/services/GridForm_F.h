#pragma once
// The frameless form that carries a property grid in place of the caller's
// table: the table SG filling it, and the two small buttons that open a row's
// editor from the right end of its value cell.
#include <QtWidgets/QWidget>

class QTableWidget;
class QToolButton;

class TfmGrid : public QWidget {
public:
    explicit TfmGrid(QWidget *Parent);

    QTableWidget *SG;
    QToolButton *bnArrow;  // a black triangle pointing down
    QToolButton *bnPoints; // three black dots

private:
    void FormCreate();
};
