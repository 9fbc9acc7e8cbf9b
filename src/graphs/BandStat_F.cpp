/*
 * Shows the statistics of one viewer's active stripe in a property grid, takes edits of three rows
 * and sends the grid out as a table. Data comes in through BandStatRefreshHook: BandStatUpdate
 * calls it, and Refresh recomputes and writes the rows. An edit goes the other way, through
 * AfterValueChange to BandStatEditRow, which moves the stripe and so brings a refresh back by the
 * same hook. The exports read the grid's text, not the statistics, so they give what the rows
 * show. The hook is set at the end of the constructor and cleared in the destructor.
 */
#include "graphs/BandStat_F.h"

#include "core/Metric_H.h"
#include "core/Type_H.h"
#include "graphs/BandStat_U.h"
#include "print/Spreadsheet_L.h"
#include "print/TxtBuff_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/PropEditor.h"
#include "services/ScaleFormUtils_L.h"

#include <QtCore/QRegularExpression>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

QPointer<TBandStatForm> BandStatForm;

namespace {
QString BsTr(const char *Text) { return LngTranslate(QString::fromLatin1(Text)); }

constexpr int32_t BandValuePrecision = 7;

struct TBandRow {
    const char *Ident, *Caption;
    bool Integer, Editable;
};
// The order must match Values in Refresh, which uses the same index. The editable idents must be
// ones that BandStatEditRow handles; any other editable row would jump back to its computed value
// after an edit.
constexpr TBandRow BandRows[] = {
    {"Band.Stat.Left", "<$Left$>", false, true},
    {"Band.Stat.Right", "<$Right$>", false, true},
    {"Band.Stat.Center", "<$Center$>", false, true},
    {"Band.Stat.NumPoints", "<$Num points$>", true, false},
    {"Band.Stat.Min", "<$Min$>", false, false},
    {"Band.Stat.Max", "<$Max$>", false, false},
    {"Band.Stat.Mean", "<$Mean$>", false, false},
    {"Band.Stat.Sum", "<$Sum$>", false, false},
    {"Band.Stat.Dispersion", "<$Dispersion$>", false, false},
    {"Band.Stat.StandartDeviation", "<$RMS$>", false, false},
};

// A tab-separated line's cells from column 1: three or two leading tabs move
// one column right, a single one goes back to the first.
void PutLine(const QString &Line, int32_t Row)
{
    int32_t Col = 1;
    qsizetype i = 0;
    while (i < Line.size()) {
        qsizetype Run = 0;
        while (i < Line.size() && Line[i] == QLatin1Char('\t')) {
            ++Run;
            ++i;
        }
        if (Run == 1 && Col > 1 && i == Run)
            Col = 1;
        else if (Run >= 2)
            ++Col;
        // Without a further tab End is -1: mid then takes the rest of the line, and setting i to
        // the line's size ends the loop.
        const qsizetype End = Line.indexOf(QLatin1Char('\t'), i);
        const QString Cell = Line.mid(i, End < 0 ? -1 : End - i);
        if (!Cell.isEmpty())
            ExcelSetCell(Col, Row, Cell);
        i = End < 0 ? Line.size() : End;
    }
}
} // namespace

TBandStatForm::TBandStatForm(QWidget *Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("BandStatForm"));
    setWindowTitle(QStringLiteral("Stripe Statistics"));
    resize(434, 400);
    setMinimumSize(400, 400);
    QFont F(QStringLiteral("Arial"));
    F.setPixelSize(15);
    setFont(F);
    auto *Lay = new QVBoxLayout(this);
    Lay->setContentsMargins(5, 0, 5, 5);
    tlbReports = new QToolBar(this);
    tlbReports->setObjectName(QStringLiteral("tlbReports"));
    const auto Act = [this](const char *Name, QStyle::StandardPixmap Icon, const char *Text) {
        QAction *A = tlbReports->addAction(style()->standardIcon(Icon), QString::fromLatin1(Text));
        A->setObjectName(QLatin1String(Name));
        A->setToolTip(A->text());
        return A;
    };
    actCopyToClipbrd = Act("actCopyToClipbrd", QStyle::SP_FileDialogContentsView, "Copy to Clipboard");
    actSendToPrint = Act("actSendToPrint", QStyle::SP_FileDialogDetailedView, "Print");
    tlbReports->addSeparator();
    actSendToExcel = Act("actSendToExcel", QStyle::SP_FileDialogListView, "Send to Excel");
    actSendToWord = Act("actSendToWord", QStyle::SP_FileIcon, "Send to Word");
    actSendToWordPad = Act("actSendToWordPad", QStyle::SP_FileLinkIcon, "Send to Wordpad");
    actSendToTxtEditor = Act("actSendToTxtEditor", QStyle::SP_DialogSaveButton, "Send to Text Editor");
    actSendToExcel->setEnabled(ExcelIsInstalled());
    // With no hook set Word counts as available; only a hook that answers false disables the
    // action.
    actSendToWord->setEnabled(!TxtBuffWordInstalledHook || TxtBuffWordInstalledHook());
    Lay->addWidget(tlbReports);

    stBandName = new QLabel(this);
    stBandName->setObjectName(QStringLiteral("stBandName"));
    stBandName->setFixedHeight(25);
    stBandName->setAlignment(Qt::AlignCenter);
    QFont B = F;
    B.setBold(true);
    stBandName->setFont(B);
    stBandName->setAutoFillBackground(true);
    QPalette P = stBandName->palette();
    P.setColor(QPalette::Window, Qt::white);
    stBandName->setPalette(P);
    Lay->addWidget(stBandName);

    sgBandStat = new QTableWidget(6, 3, this);
    sgBandStat->setObjectName(QStringLiteral("sgBandStat"));
    Lay->addWidget(sgBandStat, 1);
    Props = std::make_unique<TPropEditor>(sgBandStat);
    const QFont GF = sgBandStat->font();
    Props->SetVisualOptions(200, 100, &GF);
    Props->SetColorsReadOnlyField(0xF0FAFF, clBlack, clWindow, clWindowText, clWindow, clWindowText);
    Props->SetCaptions(BsTr("<$Name$>"), BsTr("<$Value$>"), BsTr("<$Units$>"));
    for (const TBandRow &R : BandRows) {
        const QString Id = QString::fromLatin1(R.Ident);
        if (R.Integer)
            Props->AddInteger(Id, BsTr(R.Caption), 0);
        else
            Props->AddDouble(Id, BsTr(R.Caption), 0, BandValuePrecision, DigitsPrecision);
        Props->SetReadOnlyMode(Id, !R.Editable);
    }
    // Installed after the rows are added, so adding them cannot reach AfterValueChange. The lambda
    // holds a raw this, and the member keeps the window's own reference to the hook.
    FHook = std::make_shared<TIdentValueChange>([this](const QString &Ident) { AfterValueChange(Ident); });
    Props->InitChangeValueEvents(FHook);

    // Fetches the table at the moment of the click, so an export has the current rows. The slots
    // copy this lambda because the local is gone once the constructor ends.
    const auto Table = [](const std::function<bool(const TStrGridTable &)> &Do) {
        TStrGridTable T;
        if (BandStatGetTable(T))
            Do(T);
    };
    connect(actCopyToClipbrd, &QAction::triggered, this, [Table] { Table(TxtBuffCopyTable); });
    connect(actSendToPrint, &QAction::triggered, this, [Table] { Table(TxtBuffPrintTable); });
    connect(actSendToWordPad, &QAction::triggered, this, [Table] { Table(TxtBuffTableToWordPad); });
    connect(actSendToWord, &QAction::triggered, this, [Table] { Table(TxtBuffTableToWord); });
    connect(actSendToTxtEditor, &QAction::triggered, this, [Table] { Table(TxtBuffAddTable); });
    connect(actSendToExcel, &QAction::triggered, this, [this] { SendToExcel(); });
    // Scaling and translation wait until the last child widget is made, so that they can reach
    // them all.
    ScaleApplyFontGrowth(this);
    LngTranslateControl(this);
    // Set last because Refresh needs stBandName and Props.
    BandStatRefreshHook = [this] { Refresh(); };
}

// The hook holds this window's address and must not outlive it; BandStatUpdate tests the hook for
// null before calling it.
TBandStatForm::~TBandStatForm() { BandStatRefreshHook = nullptr; }

void TBandStatForm::Refresh()
{
    setWindowTitle(BandStatCaption(BandStatViewer));
    stBandName->setText(BandStatBandName(BandStatViewer));
    TBandStat S;
    // The result can be ignored: on failure BandStatCompute leaves S all zero, and the rows then
    // show 0.
    BandStatCompute(S);
    // One entry for each of BandRows, in the same order. The fourth is a filler, because that row
    // is the integer one and takes S.NumPoints instead.
    const double Values[] = {S.Left, S.Right, S.Center, 0, S.Min, S.Max, S.Mean, S.Sum, S.Dispersion, S.StdDev};
    for (size_t i = 0; i < std::size(BandRows); ++i) {
        const QString Id = QString::fromLatin1(BandRows[i].Ident);
        if (BandRows[i].Integer)
            Props->SetInteger(Id, S.NumPoints);
        else
            Props->SetDouble(Id, Values[i]);
    }
}

// After a successful edit nothing is left to do here, since BandStatApplyBand ends in
// BandStatUpdate, which refreshes the visible window. The row then shows the point the edge landed
// on: with points at 100 and 101, a typed 100.4 comes back as 100.
void TBandStatForm::AfterValueChange(const QString &Ident)
{
    // A value that moves nothing (outside the graph) shows the stripe again.
    if (!BandStatEditRow(Ident, Props->GetDouble(Ident, 0)))
        Refresh();
}

void TBandStatForm::SendToExcel()
{
    bool Visible = false;
    // An Excel that answers and is visible is used as it is. A hidden one, or none that answers,
    // goes through ExcelStart(true), and if that fails nothing is written.
    if (ExcelGetVisible(Visible)) {
        if (!Visible && !ExcelStart(true))
            return;
    } else if (!ExcelStart(true)) {
        return;
    }
    // The new worksheet needs a workbook to go into, so one is created when none is open.
    if (ExcelGetWorkbookCount() == 0)
        ExcelOpenOrCreateWorkbook(QString(), QString());
    ExcelAddWorksheet();
    ExcelSetCell(1, 1, BsTr("<$Statistics of$> ") + stBandName->text());
    const QStringList Lines = Props->GetPropEditorValuesAsText().split(QRegularExpression(QStringLiteral("[\r\n]+")),
                                                                       Qt::SkipEmptyParts);
    for (qsizetype k = 0; k < Lines.size(); ++k)
        PutLine(Lines[k], int32_t(k + 2));
    ExcelSetVisible(true);
}

bool BandStatIsVisible() { return BandStatForm && BandStatForm->isVisible(); }

// Creates the window on first use, or again after BandStatFree. It has no parent to delete it. No
// statistics are computed here: the rows fill at the next BandStatUpdate that finds the window
// visible.
void BandStatShow()
{
    if (!BandStatForm)
        BandStatForm = new TBandStatForm;
    BandStatForm->show();
}

// Works without a window too, as deleting null does nothing. The destructor also clears the
// refresh hook.
void BandStatFree()
{
    delete BandStatForm.data();
    BandStatForm = nullptr;
}

// Returns false and leaves Table untouched when there is no window, because the text comes from
// the window's own grid.
bool BandStatGetTable(TStrGridTable &Table)
{
    if (!BandStatForm)
        return false;
    return BandStatTextToTable(BandStatCaption(BandStatViewer), BandStatForm->Props->GetPropEditorValuesAsText(),
                               Table);
}
