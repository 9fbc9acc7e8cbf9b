/*
 * Shows the palette list in a modal dialog and hands back the row the user picked.
 * SelectActivePalette fills the list, marks the starting row and runs the dialog; the click
 * handlers keep nActPalette up to date, and it is read after exec returns. One shared form serves
 * all calls made through SelectPaletteFormGet.
 */
#include "imagewindow/SelectPalette_F.h"

#include "imagewindow/LUTSelect_F.h"
#include "render/Palette_L.h"
#include "services/LanguageTranslator_L.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

// The QPointer turns null when the form is deleted, so the next SelectPaletteFormGet makes a new
// one.
QPointer<TSelectPaletteForm> SelectPaletteForm;

TSelectPaletteForm::TSelectPaletteForm(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("SelectPaletteForm"));
    setWindowTitle(QStringLiteral("Select palette"));
    setFixedWidth(400);
    setMinimumHeight(120);
    auto *Main = new QVBoxLayout(this);
    imgSelectPalette = new QLabel(this);
    imgSelectPalette->setObjectName(QStringLiteral("imgSelectPalette"));
    imgSelectPalette->setFixedSize(380, 32);
    imgSelectPalette->hide();
    lblPaletteName = new QLabel(this);
    lblPaletteName->setObjectName(QStringLiteral("lblPaletteName"));
    lstSelectPalette = new QListWidget(this);
    lstSelectPalette->setObjectName(QStringLiteral("lstSelectPalette"));
    // The delegate gets a function instead of a number, so it can ask for the current row whenever
    // it needs it.
    lstSelectPalette->setItemDelegate(
        new TPaletteItemDelegate(lstSelectPalette, [this] { return lstSelectPalette->currentRow(); }));
    Main->addWidget(imgSelectPalette);
    Main->addWidget(lblPaletteName);
    Main->addWidget(lstSelectPalette, 1);
    PalAddOkCancel(this, Main, btnOk, btnCancel);

    connect(lstSelectPalette, &QListWidget::itemClicked, this, [this](QListWidgetItem *Item) {
        nActPalette = lstSelectPalette->row(Item);
        ShowChosen();
        lstSelectPalette->viewport()->update();
    });
    connect(lstSelectPalette, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *Item) {
        nActPalette = lstSelectPalette->row(Item);
        accept();
    });
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    LngTranslateControl(this);
}

void TSelectPaletteForm::ShowChosen()
{
    QImage Bmp(imgSelectPalette->size(), QImage::Format_RGB32);
    // When the bar cannot be drawn the previous picture stays; the name is set either way.
    if (PalListDrawToBitmap(nActPalette, Bmp))
        imgSelectPalette->setPixmap(QPixmap::fromImage(Bmp));
    lblPaletteName->setText(PalListGetName(nActPalette));
}

int32_t TSelectPaletteForm::SelectActivePalette(int32_t &iPal)
{
    // The list must be built before its count is read below.
    if (!PalListBuilt)
        PalListBuild();
    nActPalette = iPal;
    lstSelectPalette->clear();
    // Rows carry no text, but there must be exactly one per palette, because the row number is
    // used as the palette index.
    for (int32_t i = 0; i < PalListCount(); ++i)
        lstSelectPalette->addItem(QString());
    lstSelectPalette->setCurrentRow(iPal);
    ShowChosen();
    // Centres the form: on a 1920 pixel wide area starting at 0, a 400 pixel form gets x = 959 -
    // 199 = 760.
    if (const QScreen *S = QGuiApplication::primaryScreen())
        move(S->availableGeometry().center() - rect().center());
    const int32_t Result = exec();
    // Cancelling overwrites iPal with -1, so a caller that wants the old index must keep its own
    // copy.
    iPal = Result == QDialog::Accepted ? nActPalette : -1;
    return Result;
}

TSelectPaletteForm *SelectPaletteFormGet()
{
    if (!SelectPaletteForm)
        SelectPaletteForm = new TSelectPaletteForm;
    return SelectPaletteForm;
}
