#pragma once
// The LUT window: the palette list as colour bars with their names, a
// toolbar (export, import, delete, edit) and OK / Cancel. Its logic is in
// LUTSelect_U.
#include <QtCore/QPointer>
#include <QtWidgets/QDialog>
#include <QtWidgets/QStyledItemDelegate>

#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
class QToolBar;
class QToolButton;
class QBoxLayout;

// Draws list item i as palette i's colour bar, the marker of the selected
// item at its top-left corner and the palette's name over the bar.
class TPaletteItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Selected: the index drawn with the marker.
    TPaletteItemDelegate(QObject *Parent, std::function<int()> Selected);
    void paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override;
    QSize sizeHint(const QStyleOptionViewItem &Option, const QModelIndex &Index) const override;

private:
    std::function<int()> FSelected;
};

// An OK and a Cancel button at the right of a new row at the end of Layout.
void PalAddOkCancel(QWidget *Form, QBoxLayout *Layout, QPushButton *&Ok, QPushButton *&Cancel);

class TLUTForm : public QWidget {
    Q_OBJECT
public:
    explicit TLUTForm(QWidget *Parent = nullptr);

    bool bApplyOnClose = false;

    QToolBar *tlbToolBar;
    QToolButton *btnSavePalette;
    QToolButton *btnAddPalette;
    QToolButton *btnDeletePalette;
    QToolButton *btnEditPalette;
    QLabel *imgPalette;
    QLabel *lblPaletteName;
    QListWidget *lstPaletteList;
    QPushButton *btnOk;
    QPushButton *btnCancel;

protected:
    void showEvent(QShowEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;
};

extern QPointer<TLUTForm> LUTForm;
