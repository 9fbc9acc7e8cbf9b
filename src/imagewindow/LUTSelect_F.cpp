/*
 * Builds the palette window and turns its clicks into calls to the Lut functions, which hold the
 * selection in LutSelIndex. Showing the window first records the active image's palette and then
 * fills the list; a click on a row applies that palette to the image at once. Closing then either
 * confirms the choice or takes it back, depending on bApplyOnClose, which has to be set before
 * close(). The list rows carry no text: the delegate paints each from the palette with the same
 * index.
 */
#include "imagewindow/LUTSelect_F.h"

#include "imagewindow/LUTSelect_U.h"
#include "render/Palette_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/WndFunc_L.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

// A QPointer, so it turns null by itself when the window is destroyed, and the Lut functions can
// test it before they touch a widget.
QPointer<TLUTForm> LUTForm;

namespace {

constexpr int kItemHeight = 32;
constexpr int kGlyphSide = 24;

// The bar's style supplies the icon, and the object name matches the member that holds the button.
QToolButton *NewToolButton(QToolBar *Bar, const char *Name, const char *Hint, QStyle::StandardPixmap Icon)
{
    auto *B = new QToolButton(Bar);
    B->setObjectName(QString::fromLatin1(Name));
    B->setToolTip(QString::fromLatin1(Hint));
    B->setIcon(Bar->style()->standardIcon(Icon));
    B->setIconSize(QSize(kGlyphSide, kGlyphSide));
    Bar->addWidget(B);
    return B;
}

} // namespace

TPaletteItemDelegate::TPaletteItemDelegate(QObject *Parent, std::function<int()> Selected)
    : QStyledItemDelegate(Parent), FSelected(std::move(Selected))
{
}

void TPaletteItemDelegate::paint(QPainter *Painter, const QStyleOptionViewItem &Option,
                                 const QModelIndex &Index) const
{
    const int i = Index.row();
    // A row without a palette table is left unpainted.
    tArrPal Table{};
    if (!PalListGetTable(i, Table))
        return;
    const QRect R = Option.rect;
    PalDrawToCanvas(Painter, R, Table);
    // Asked anew at each paint, so moving the marker takes no more than a repaint of the list.
    if (FSelected && FSelected() == i) {
        const QStyle *S = Option.widget ? Option.widget->style() : QApplication::style();
        Painter->drawPixmap(R.topLeft(), S->standardIcon(QStyle::SP_ArrowRight).pixmap(kGlyphSide / 2, kGlyphSide / 2));
    }
    Painter->save();
    QFont F(QStringLiteral("Arial"));
    F.setPixelSize(17);
    Painter->setFont(F);
    Painter->setPen(Option.palette.color(QPalette::Button));
    Painter->setBrush(Qt::NoBrush);
    const QFontMetrics M(F);
    // drawText with a point places the baseline, so the ascent is added to put the top of the text
    // 6 pixels below the top of the row.
    Painter->drawText(QPoint(R.left() + kGlyphSide, R.top() + 6 + M.ascent()), PalListGetName(i));
    Painter->restore();
}

QSize TPaletteItemDelegate::sizeHint(const QStyleOptionViewItem &Option, const QModelIndex &Index) const
{
    // The height is fixed because the rows hold empty strings, whose own size would not suit the
    // colour bar.
    return QSize(QStyledItemDelegate::sizeHint(Option, Index).width(), kItemHeight);
}

// Hands both buttons back through the references and connects nothing; the caller attaches their
// actions. The buttons are children of Form, which deletes them.
void PalAddOkCancel(QWidget *Form, QBoxLayout *Layout, QPushButton *&Ok, QPushButton *&Cancel)
{
    auto *Buttons = new QHBoxLayout;
    Buttons->addStretch(1);
    Ok = new QPushButton(QStringLiteral("OK"), Form);
    Ok->setObjectName(QStringLiteral("btnOk"));
    Cancel = new QPushButton(QStringLiteral("Cancel"), Form);
    Cancel->setObjectName(QStringLiteral("btnCancel"));
    Buttons->addWidget(Ok);
    Buttons->addWidget(Cancel);
    Layout->addLayout(Buttons);
}

TLUTForm::TLUTForm(QWidget *Parent) : QWidget(Parent, Qt::Window)
{
    setObjectName(QStringLiteral("LUTForm"));
    setWindowTitle(QStringLiteral("LUT"));
    setMinimumSize(400, 300);
    setProperty("HelpContext", 12400);

    auto *Main = new QVBoxLayout(this);
    tlbToolBar = new QToolBar(this);
    tlbToolBar->setObjectName(QStringLiteral("tlbToolBar"));
    btnSavePalette = NewToolButton(tlbToolBar, "btnSavePalette", "Export Palette", QStyle::SP_DialogSaveButton);
    btnAddPalette = NewToolButton(tlbToolBar, "btnAddPalette", "Add Palette", QStyle::SP_FileDialogNewFolder);
    btnDeletePalette = NewToolButton(tlbToolBar, "btnDeletePalette", "Delete Palette", QStyle::SP_TrashIcon);
    btnEditPalette = NewToolButton(tlbToolBar, "btnEditPalette", "Edit Palette", QStyle::SP_FileDialogDetailedView);
    Main->addWidget(tlbToolBar);

    imgPalette = new QLabel(this);
    imgPalette->setObjectName(QStringLiteral("imgPalette"));
    // LutShowPreview draws into a bitmap of this label's size, even while the label is hidden.
    imgPalette->setFixedHeight(kItemHeight);
    imgPalette->hide();
    lblPaletteName = new QLabel(this);
    lblPaletteName->setObjectName(QStringLiteral("lblPaletteName"));
    lblPaletteName->hide();
    Main->addWidget(imgPalette);
    Main->addWidget(lblPaletteName);

    lstPaletteList = new QListWidget(this);
    lstPaletteList->setObjectName(QStringLiteral("lstPaletteList"));
    // The marker follows LutSelIndex, not the list's own current row.
    lstPaletteList->setItemDelegate(new TPaletteItemDelegate(lstPaletteList, [] { return LutSelIndex; }));
    lstPaletteList->setUniformItemSizes(true);
    Main->addWidget(lstPaletteList, 1);

    PalAddOkCancel(this, Main, btnOk, btnCancel);

    connect(lstPaletteList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *Item) { LutSelectPalette(lstPaletteList->row(Item)); });
    // A double click counts as OK: the choice is confirmed and the window closed.
    connect(lstPaletteList, &QListWidget::itemDoubleClicked, this, [this] {
        bApplyOnClose = true;
        close();
    });
    connect(btnOk, &QPushButton::clicked, this, [this] {
        bApplyOnClose = true;
        close();
    });
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        bApplyOnClose = false;
        close();
    });
    connect(btnAddPalette, &QToolButton::clicked, this, [] { LutImportPalette(); });
    connect(btnDeletePalette, &QToolButton::clicked, this, [] { LutDeletePalette(LutSelIndex); });
    connect(btnEditPalette, &QToolButton::clicked, this, [] { LutEditPalette(LutSelIndex); });
    connect(btnSavePalette, &QToolButton::clicked, this, [] { LutExportPalette(); });

    // The palette list is shared, so it is built here only if nothing has built it yet.
    if (!PalListBuilt)
        PalListBuild();
    // A layout that left the window shown shows it from here: its list is
    // filled from the window the routes know.
    LUTForm = this;
    WndRegisterForm(this, QString::fromLatin1(LutFormGUID));
    WndRestoreForm(this);
    LngTranslateControl(this);
}

void TLUTForm::showEvent(QShowEvent *Event)
{
    QWidget::showEvent(Event);
    // A spontaneous show comes from the window system, such as after minimising. Recording the
    // image again then would replace the state that Cancel must restore with the palette already
    // clicked.
    if (Event->spontaneous())
        return;
    // Must come before LutFillList, which applies the selected palette to the image; in the other
    // order the recorded state would be the changed one.
    LutSyncToImage();
    LutFillList();
    // Starts as false so that closing by the title bar counts as Cancel.
    bApplyOnClose = false;
}

void TLUTForm::closeEvent(QCloseEvent *Event)
{
    // OK, Cancel, double click and the title bar all end here, so the choice is settled in one
    // place.
    LutCloseApply(bApplyOnClose);
    bApplyOnClose = false;
    Event->accept();
}
