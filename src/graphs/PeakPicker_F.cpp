/*
 * Builds the peak table window in code and passes its buttons on to the peak search, the print
 * preview and the spreadsheet and text exports. Searches go out through PeakPickerApplyLevels, and
 * results come back through two hooks that the constructor sets and the destructor clears. Row 0
 * of the grid holds the headings, so peak k stands in row k + 1 throughout. While
 * bPeakTableUpdating is set, a change of the current row is not taken for a choice by the user.
 * PeakPickerWndInit must run before the search code can open the window.
 */
#include "graphs/PeakPicker_F.h"

#include "core/Metric_H.h"
#include "core/String_L.h"
#include "core/Type_H.h"
#include "graphs/CustomGraphViewer_L.h"
#include "graphs/PeakPicker_U.h"
#include "imagewindow/ImgWnd_U.h"
#include "print/PrintPreview_U.h"
#include "print/Spreadsheet_L.h"
#include "print/TxtBuff_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Mouse_L.h"
#include "services/Msg_L.h"
#include "services/Service_L_Ctrl.h"
#include "services/TextExtent_L.h"
#include "services/WndFunc_L.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPicture>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

// A QPointer turns null when the window is destroyed, so PeakPickerFormCreate then makes a new one
// instead of returning a dead pointer.
QPointer<TPeakPickerForm> PeakPickerForm;

namespace {
QString PfTr(const char *T) { return LngTranslate(QString::fromLatin1(T)); }

// After N, the order must match the nine values of PeakPickerRowValues, since PeakPickerFillTable
// puts value c into column c + 1.
const char *const PeakHeaders[] = {"N",           "<$Peak$>",  "<$Half W$>", "<$Height$>",  "<$Integral$>",
                                   "<$Left$>",    "<$Right$>", "<$Gauss$>",  "<$Lorenz$>", "<$Mix$>"};

// PeakPickerApplyLevels compares box texts with this function's result to tell an untouched box,
// so the boxes must be filled through it too.
QString LevelText(double V) { return QString::number(V, 'f', std::clamp(DigitsPrecision, 0, 15)); }

bool LevelValue(QString Text, double &V)
{
    StrFixDecimalSeparator(Text);
    bool Ok = false;
    V = Text.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&Ok);
    return Ok && std::isfinite(V);
}
} // namespace

TPeakPickerForm::TPeakPickerForm(QWidget *Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("PeakPickerForm"));
    setWindowTitle(QStringLiteral("Peaks"));
    resize(810, 314);
    setMinimumSize(800, 300);
    QFont F(QStringLiteral("Arial"));
    F.setPixelSize(15);
    setFont(F);
    auto *Lay = new QVBoxLayout(this);
    Lay->setContentsMargins(0, 0, 0, 0);
    tlb1 = new QToolBar(this);
    tlb1->setObjectName(QStringLiteral("tlb1"));
    const auto Act = [this](const char *Name, QStyle::StandardPixmap Icon, const char *Text) {
        QAction *A = tlb1->addAction(style()->standardIcon(Icon), QString::fromLatin1(Text));
        A->setObjectName(QLatin1String(Name));
        A->setToolTip(A->text());
        return A;
    };
    btnSendToPrint = Act("btnSendToPrint", QStyle::SP_FileDialogDetailedView, "Print");
    btnCopyToClipBoard = Act("btnCopyToClipBoard", QStyle::SP_FileDialogContentsView, "Copy To Clipboard");
    tlb1->addSeparator();
    btnCopyToWord = Act("btnCopyToWord", QStyle::SP_FileIcon, "Send To Word");
    btnCopyToExcel = Act("btnCopyToExcel", QStyle::SP_FileDialogListView, "Send To Excel");
    btnCopyToWordPad = Act("btnCopyToWordPad", QStyle::SP_FileLinkIcon, "Send To Wordpad");
    btnSendToTxtEditor = Act("btnSendToTxtEditor", QStyle::SP_DialogSaveButton, "Send To Text Editor");
    tlb1->addSeparator();
    btnCopyToWord->setEnabled(!TxtBuffWordInstalledHook || TxtBuffWordInstalledHook());
    btnCopyToExcel->setEnabled(ExcelIsInstalled());
    MinLevelEdit = new QLineEdit(QStringLiteral("0"), this);
    MinLevelEdit->setObjectName(QStringLiteral("MinLevelEdit"));
    MaxLevelEdit = new QLineEdit(QStringLiteral("0"), this);
    MaxLevelEdit->setObjectName(QStringLiteral("MaxLevelEdit"));
    const char *SetHints[] = {"Set Current Cursor Value As Minimum", "Set Current Cursor Value As Maximum"};
    for (QLineEdit *E : {MinLevelEdit, MaxLevelEdit}) {
        const bool Max = E == MaxLevelEdit;
        E->setFixedWidth(130);
        E->installEventFilter(this);
        QAction *Set = E->addAction(style()->standardIcon(QStyle::SP_ArrowLeft), QLineEdit::TrailingPosition);
        Set->setObjectName(QLatin1String(Max ? "btnSetMax" : "btnSetMin"));
        Set->setToolTip(QString::fromLatin1(SetHints[Max]));
        connect(Set, &QAction::triggered, this, [this, Max] { PeakPickerSetLevelFromCursor(Max); });
        tlb1->addWidget(E);
    }
    btnRefreshMinMax = Act("btnRefreshMinMax", QStyle::SP_BrowserReload, "Refresh Min-Max Levels");
    QAction *btnPrecision = Act("btnPrecision", QStyle::SP_ArrowDown, "Precision");
    pmPrecision = new QMenu(this);
    pmPrecision->setObjectName(QStringLiteral("pmPrecision"));
    // A new precision only formats the held peaks again; no search runs. The number is also kept
    // as the action's data, for the check marks below.
    for (int d = 2; d <= 6; ++d) {
        QAction *A = pmPrecision->addAction(QString::number(d));
        A->setCheckable(true);
        A->setData(d);
        connect(A, &QAction::triggered, this, [this, d] {
            PeakDigitsPrec = d;
            PeakPickerFillTable();
        });
    }
    // A checkable action toggles itself when clicked, so without this the earlier choice would
    // stay checked beside the new one.
    connect(pmPrecision, &QMenu::aboutToShow, this, [this] {
        for (QAction *A : pmPrecision->actions())
            A->setChecked(A->data().toInt() == PeakDigitsPrec);
    });
    btnPrecision->setMenu(pmPrecision);
    if (auto *B = qobject_cast<QToolButton *>(tlb1->widgetForAction(btnPrecision)))
        B->setPopupMode(QToolButton::InstantPopup);
    cbbFindPeaksMode = new QComboBox(this);
    cbbFindPeaksMode->setObjectName(QStringLiteral("cbbFindPeaksMode"));
    cbbFindPeaksMode->setToolTip(QStringLiteral("Find Peaks Area"));
    // The index of an item is stored as the mode and later picks the case in PeakViewerGetRanges,
    // so the order here must follow the PeakMode values.
    cbbFindPeaksMode->addItems({QStringLiteral("Spectra"), QStringLiteral("Visible Area"),
                                QStringLiteral("Active Stripe"), QStringLiteral("All Stripes")});
    cbbFindPeaksMode->setCurrentIndex(PeakPickerGetMode());
    tlb1->addWidget(cbbFindPeaksMode);
    btnFindPeaksAndBuildGraphs =
        Act("btnFindPeaksAndBuildGraphs", QStyle::SP_MediaPlay, "Find Peaks And Build Spectras");
    Lay->addWidget(tlb1);

    sgPeakList = new QTableWidget(2, 10, this);
    sgPeakList->setObjectName(QStringLiteral("sgPeakList"));
    sgPeakList->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgPeakList->setSelectionMode(QAbstractItemView::SingleSelection);
    sgPeakList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgPeakList->verticalHeader()->hide();
    // The grid's own header is hidden and row 0 carries the captions, so the exports can read them
    // like other cells.
    sgPeakList->horizontalHeader()->hide();
    for (int c = 0; c < 10; ++c) {
        auto *I = new QTableWidgetItem(c == 0 ? QString::fromLatin1(PeakHeaders[c]) : PfTr(PeakHeaders[c]));
        I->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        sgPeakList->setItem(0, c, I);
    }
    Lay->addWidget(sgPeakList, 1);

    connect(cbbFindPeaksMode, &QComboBox::activated, this, [](int i) { PeakPickerSetMode(i); });
    connect(btnFindPeaksAndBuildGraphs, &QAction::triggered, this, [this] { PeakPickerApplyLevels(); });
    // Only the texts change here. The levels themselves follow when the next search calls
    // PeakPickerApplyLevels.
    connect(btnRefreshMinMax, &QAction::triggered, this, [this] {
        const int32_t h = PeakViewerGetHandle();
        if (const TCustomGraphViewer *V = GraphViewerGet(h)) {
            MinLevelEdit->setText(LevelText(V->dMinY));
            MaxLevelEdit->setText(LevelText(V->dMaxY));
        }
    });
    // The heading row gives -1, which PeakPickerSelectPeak ignores.
    connect(sgPeakList, &QTableWidget::currentCellChanged, this, [this](int Row) {
        if (!bPeakTableUpdating)
            PeakPickerSelectPeak(Row - 1);
    });
    // The connections below hold copies of this lambda, since they outlive the constructor's local
    // variable.
    const auto Table = [this](const std::function<bool(const TStrGridTable &)> &Do) {
        TStrGridTable T;
        if (PeakPickerMakeTable(T))
            Do(T);
    };
    connect(btnSendToPrint, &QAction::triggered, this, [this] { PeakPickerPrintTable(); });
    connect(btnCopyToClipBoard, &QAction::triggered, this, [Table] { Table(TxtBuffCopyTable); });
    connect(btnSendToTxtEditor, &QAction::triggered, this, [Table] { Table(TxtBuffAddTable); });
    connect(btnCopyToWord, &QAction::triggered, this, [Table] { Table(TxtBuffTableToWord); });
    connect(btnCopyToWordPad, &QAction::triggered, this, [Table] { Table(TxtBuffTableToWordPad); });
    connect(btnCopyToExcel, &QAction::triggered, this, [this] { PeakPickerTableToExcel(); });
    PeakPickerTableHook = [this] {
        PeakPickerFillTable();
        PeakPickerShowLevels();
    };
    // Takes a peak index, not a row. With three peaks the grid has four rows: k = 2 selects row 3,
    // and k = 3 is refused.
    PeakPickerSelectRowHook = [this](int32_t k) {
        if (k < 0 || k >= sgPeakList->rowCount() - 1)
            return;
        // Without the flag the selection would come back as PeakPickerSelectPeak and move the
        // cursor and the stripe in the graph.
        bPeakTableUpdating = true;
        sgPeakList->setCurrentCell(k + 1, 0);
        bPeakTableUpdating = false;
    };
    setProperty("HelpContext", 10504);
    WndSetFormHint(this, QStringLiteral("position only"));
    WndPlaceNewForm(this, QPoint(ImgWndDefaultLeft, ImgWndDefaultTop));
    int32_t Stored = -1;
    bPlaced = WndFindByGUID(WndActiveSlot, QString::fromLatin1(PeakPickerGUID), Stored) &&
              WndHasPlacement(WndActiveSlot, Stored);
    WndRegisterForm(this, QString::fromLatin1(PeakPickerGUID));
    WndRestoreForm(this);
    LngTranslateControl(this);
}

TPeakPickerForm::~TPeakPickerForm()
{
    // Both hooks capture this, so a search after the window is gone would call into a destroyed
    // object.
    PeakPickerTableHook = nullptr;
    PeakPickerSelectRowHook = nullptr;
}

void TPeakPickerForm::PeakPickerFillTable()
{
    // Removing rows can move the current cell, and the resulting signal would select a peak while
    // the table is only half filled.
    bPeakTableUpdating = true;
    const std::vector<TPeakInfo> &Peaks = PeakPickerPeaks();
    const int Digits = std::clamp(PeakDigitsPrec, 2, 6);
    // Every cell's text stands at the cell's right.
    const auto Cell = [this](int Row, int Col, const QString &Text) {
        auto *I = new QTableWidgetItem(Text);
        I->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // setItem takes ownership and deletes the item it replaces, so refilling needs no
        // clean-up.
        sgPeakList->setItem(Row, Col, I);
    };
    // No peak, no row: a row of zeros would read as a peak nobody marked.
    sgPeakList->setRowCount(int(Peaks.size()) + 1);
    for (size_t k = 0; k < Peaks.size(); ++k) {
        const std::vector<double> V = PeakPickerRowValues(Peaks[k]);
        Cell(int(k) + 1, 0, QString::number(k + 1));
        for (size_t c = 0; c < V.size(); ++c)
            Cell(int(k) + 1, int(c) + 1, StrFloatToShortText(V[c], uint8_t(Digits)));
    }
    GridAutoFitColumns(sgPeakList);
    bPeakTableUpdating = false;
}

void TPeakPickerForm::PeakPickerShowLevels()
{
    MinLevelEdit->setText(LevelText(PeakPickerGetMinLevel()));
    MaxLevelEdit->setText(LevelText(PeakPickerGetMaxLevel()));
}

// If either text is not a number, nothing changes and no search runs.
void TPeakPickerForm::PeakPickerApplyLevels()
{
    double Min = 0, Max = 0;
    if (!LevelValue(MinLevelEdit->text(), Min) || !LevelValue(MaxLevelEdit->text(), Max))
        return;
    // A box left as it was shown keeps the exact level, so that an untyped
    // search keeps the markers and the user's edits of them.
    if (MinLevelEdit->text() == LevelText(PeakPickerGetMinLevel()))
        Min = PeakPickerGetMinLevel();
    // With three decimals a level of 0.12345 is shown as 0.123. Passing 0.123 back would count as
    // a new level and make the search replace the markers.
    if (MaxLevelEdit->text() == LevelText(PeakPickerGetMaxLevel()))
        Max = PeakPickerGetMaxLevel();
    // The levels go first: a change raises the flag that tells PeakPickerFindPeaks to mark again.
    PeakPickerSetLevels(Min, Max);
    PeakPickerFindPeaks(PeakPickerGetMode());
}

// Copies the grid, column first, below a title row, so grid row r lands in table row r + 1. With
// three peaks the grid has 4 rows and nLenY is 5. ParamsArr holds 1 for the title row, which has a
// single cell, and the column count for the others. A grid cell without an item leaves an empty
// string.
bool TPeakPickerForm::PeakPickerMakeTable(TStrGridTable &T) const
{
    const int Cols = sgPeakList->columnCount(), Rows = sgPeakList->rowCount();
    T = TStrGridTable();
    T.StrArray.assign(size_t(Cols), std::vector<QString>(size_t(Rows + 2)));
    T.StrArray[0][0] = PfTr("<$Peaks$>");
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Cols; ++c)
            if (const QTableWidgetItem *I = sgPeakList->item(r, c))
                T.StrArray[size_t(c)][size_t(r + 1)] = I->text();
    T.nLenX = Cols;
    T.nLenY = Rows + 1;
    T.ParamsArr.assign(size_t(Rows + 2), Cols);
    T.ParamsArr[0] = 1;
    return T.nLenY > 1;
}

void TPeakPickerForm::PeakPickerTableToExcel()
{
    // A hidden workbook program is shown rather than quit: its workbooks stay.
    bool Visible = false;
    if (!ExcelGetVisible(Visible) && !ExcelStart(false))
        return;
    // A program just started may have no workbook, and the sheet needs one to go into.
    if (ExcelGetWorkbookCount() == 0)
        ExcelOpenOrCreateWorkbook(QString(), QString());
    ExcelAddSheet(ExcelGetActiveWorkbookName(), PfTr("<$Peaks$>"));
    // The sheet of an earlier export is found again by its name: its rows
    // go, or a search with fewer peaks would show some of the old ones.
    int32_t R1 = 0, C1 = 0, NR = 0, NC = 0;
    // The range comes as a first cell and two counts, hence the - 1: from row 1 with 12 rows the
    // last is 12. Clearing must come before the new headings are written.
    if (ExcelGetUsedRange(R1, C1, NR, NC, QString(), QString()) && R1 > 0)
        ExcelClearRange(R1, C1, R1 + NR - 1, C1 + NC - 1, QString(), QString());
    const int Cols = sgPeakList->columnCount();
    for (int c = 0; c < Cols; ++c)
        if (const QTableWidgetItem *I = sgPeakList->item(0, c))
            ExcelSetCell(c + 1, 1, I->text());
    std::vector<std::vector<QVariant>> Rows;
    for (int r = 1; r < sgPeakList->rowCount(); ++r) {
        std::vector<QVariant> Row;
        // The numbers are read back from the cell texts, so the sheet gets them at the table's
        // precision and not at full precision. A missing cell gives 0.
        for (int c = 0; c < Cols; ++c) {
            double V = 0;
            if (const QTableWidgetItem *I = sgPeakList->item(r, c))
                LevelValue(I->text(), V);
            Row.push_back(V);
        }
        Rows.push_back(Row);
    }
    if (!Rows.empty())
        ExcelPutTable(Rows, 0, Cols, int32_t(Rows.size()), 1, 1, false, false, QString(), QString(), QString());
    ExcelSetVisible(true);
}

void TPeakPickerForm::PeakPickerPrintTable()
{
    TStrGridTable T;
    // The hourglass ends before the checks, so it is not left on by an early return or shown
    // behind a message.
    MouseSetHourGlass();
    const bool Made = PeakPickerMakeTable(T);
    MouseSetDefault();
    if (!Made)
        return;
    TPrintObject *P = PrintObject.get();
    const QPicture *First = P ? P->GetPrintObj(0) : nullptr;
    if (!P || !P->Visible() || !First || First->isNull()) {
        MsgError({PfTr("<$PrintPreview for peaks not found!$>")});
        return;
    }
    // The table is attached to print object 0, so the preview may hold just that one.
    if (P->ObjNum() > 1) {
        MsgError({PfTr("<$Peaks List must be applied to single graph!$>")});
        return;
    }
    P->SetStrGridTable(0, T);
    P->ShowPreview(false);
}

void TPeakPickerForm::PeakPickerPlaceBesideGraph()
{
    // Without a visible graph window there is nothing to stand beside, and the window keeps the
    // place it has.
    const QWidget *G = GraphViewerGetForm(PeakViewerGetHandle());
    if (!G || !G->isVisible())
        return;
    // This window gets the graph's frame once shown: its left and top parts
    // are kept clear too.
    const QSize Deco = G->frameGeometry().size() - G->geometry().size();
    // If the frame adds 16 by 39 pixels to the graph's inner size, the area kept clear starts 16
    // to the left of the graph's frame and 39 above it, and ends at its lower right corner.
    WndPlaceNewForm(this, QPoint(ImgWndDefaultLeft, ImgWndDefaultTop),
                    G->frameGeometry().adjusted(-Deco.width(), -Deco.height(), 0, 0));
}

void TPeakPickerForm::PeakPickerSetLevelFromCursor(bool Max)
{
    (Max ? MaxLevelEdit : MinLevelEdit)->setText(LevelText(PeakPickerLevelFromCursor(Max)));
}

// Returning true swallows the key before the box sees it. Digits, comma and point pass, and so do
// keys without text, such as Home. Texts set by the program do not come through here.
bool TPeakPickerForm::eventFilter(QObject *Watched, QEvent *Event)
{
    if ((Watched == MinLevelEdit || Watched == MaxLevelEdit) && Event->type() == QEvent::KeyPress) {
        auto *K = static_cast<QKeyEvent *>(Event);
        const QString T = K->text();
        // Backspace, Return and Delete can carry a control character as their text, so the empty
        // test alone would not let them through.
        const bool Control = T.isEmpty() || K->key() == Qt::Key_Backspace || K->key() == Qt::Key_Return ||
                             K->key() == Qt::Key_Enter || K->key() == Qt::Key_Left || K->key() == Qt::Key_Right ||
                             K->key() == Qt::Key_Delete;
        if (!Control && !(T.size() == 1 && (T[0].isDigit() || T[0] == QLatin1Char(',') || T[0] == QLatin1Char('.'))))
            return true;
    }
    return QWidget::eventFilter(Watched, Event);
}

TPeakPickerForm *PeakPickerFormCreate()
{
    // The form has no parent to free it; PeakPickerWndDone does that.
    if (!PeakPickerForm)
        PeakPickerForm = new TPeakPickerForm;
    return PeakPickerForm;
}

void PeakPickerWndInit()
{
    WndRegisterCreator([]() -> QWidget * { return PeakPickerFormCreate(); }, QString::fromLatin1(PeakPickerGUID));
    // Called with false, this only creates the window, which installs the table hook; with true it
    // also shows it. PeakPickerOpen makes both calls and shows the graph in between, so the
    // graph's frame is known when the place beside it is worked out.
    PeakPickerWindowHook = [](bool Show) {
        TPeakPickerForm *F = PeakPickerFormCreate();
        if (!Show)
            return;
        if (!F->bPlaced) {
            F->bPlaced = true;
            F->PeakPickerPlaceBesideGraph();
        }
        SvcBringUpForm(F);
        // Paints at once, because PeakPickerOpen goes straight on to the search, which would hold
        // back a normal paint event.
        F->repaint();
    };
}


void PeakPickerWndDone()
{
    // Cleared first, so that no later call can create the window again.
    PeakPickerWindowHook = nullptr;
    delete PeakPickerForm.data();
    PeakPickerForm = nullptr;
}
