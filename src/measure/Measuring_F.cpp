/*
 * Runs the measurement window: its Active page shows and edits the values of the current tool in a
 * property grid, its Summary page lists the tools of the chosen images or their totals by colour.
 * The free functions work on the one window held by MeasuringForm and on ActImgBuff;
 * MeasureUpdateActive and MeasureUpdateSummary return at once while their page is not shown. An
 * edit goes from the grid through TValueClient to AfterValueChange and MeasureApplyValue. The
 * Summary page is drawn from MeasureRowList; outside the colour view its visible rows match the
 * list items in order.
 */
#include "measure/Measuring_F.h"

#include "core/Metric_H.h"
#include "core/ProgOptions_H.h"
#include "core/String_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "measure/MeasureKinds_U.h"
#include "measure/MeasureParams_L.h"
#include "measure/MeasureSettings_U.h"
#include "measure/MeasuringParamSelect_U.h"
#include "platform/Messages.h"
#include "print/Spreadsheet_L.h"
#include "print/TxtBuff_L.h"
#include "services/EventProc_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/PropEditor.h"
#include "services/Resource_F.h"
#include "services/ScaleFormUtils_L.h"
#include "services/Service_L_Ctrl.h"
#include "services/VariableMain.h"
#include "services/WndFunc_L.h"
#include "tools/ImgTool_L.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QFontMetrics>
#include <QtCore/QRegularExpression>
#include <QtGui/QKeySequence>
#include <QtGui/QShortcut>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

QPointer<TMeasuringForm> MeasuringForm;
// The tool type current when an edit began, or -1. AfterValueChange drops the edit when the type
// has changed by then.
int32_t MeasureEditToolType = -1;
// -1 while the Statistics group is open, 0 while it is closed; MeasureUpdateActive passes it on as
// a flag by testing for non-zero.
int32_t MeasureStatOpen = 0;

namespace {

// The buffer and image the page showed last.
QPointer<QObject> g_shownGuard;
// Only compared in this file, never dereferenced. g_shownGuard holds the window itself and turns
// null when that is deleted, so a new window is filled in full even for the same buffer and image.
PImgBuffer g_shownBuff = nullptr;
int32_t g_shownImg = -1;

QString Tr(const char *Text)
{
    return LngTranslate(QLatin1String(Text), QLatin1String(MeasuringFormSection));
}

// Passes the grid's change events to the window. The QPointer turns a call after the window is
// gone into nothing.
class TValueClient : public IOnValueChange {
public:
    explicit TValueClient(TMeasuringForm *F) : FForm(F) {}
    void BeforeValueChange(const PVariable &pVar) override
    {
        if (FForm && pVar)
            FForm->BeforeValueChange(pVar->GetIdent());
    }
    void AfterValueChange(const PVariable &pVar) override
    {
        if (!FForm || !pVar)
            return;
        const QString Ident = pVar->GetIdent();
        TPropEditor *G = FForm->Grid();
        QVariant V;
        // The value is read back by the row's kind, as the grid has separate getters for numbers,
        // counts and texts. A name without a row definition passes an invalid QVariant on.
        const int32_t R = MeasureFindRowDef(Ident);
        if (G && R >= 0) {
            switch (MeasureRowDefs[size_t(R)].Kind) {
            case mrNumber: V = G->GetDouble(Ident, 0); break;
            case mrCount: V = G->GetInteger(Ident, 0); break;
            case mrText: V = G->GetText(Ident, QString()); break;
            }
        }
        FForm->AfterValueChange(Ident, V);
    }

private:
    QPointer<TMeasuringForm> FForm;
};

class TGroupClient : public IOnGroupStateChange {
public:
    explicit TGroupClient(TMeasuringForm *F) : FForm(F) {}
    void OpenGroup(const QString &GroupIdent) override
    {
        if (FForm)
            FForm->GroupOpened(GroupIdent);
    }
    // Closing needs no action: MeasureUpdateActive reads the state of the Statistics group itself
    // at its next run.
    void CloseGroup(const QString &) override {}

private:
    QPointer<TMeasuringForm> FForm;
};

QIcon Glyph(int32_t Index)
{
    return GlyphListIcon(ResourceModuleNeeded()->ilOutlineGlyphList24, Index);
}

// One line of the grid's text as cells: a tab at the start goes back to the
// first column, two or three tabs go on by one.
QStringList GridLineCells(QString Line)
{
    QStringList Cells;
    // j is the column counted from 1. The line Length, two tabs, 5, three tabs, mm gives the cells
    // Length, 5 and mm.
    int32_t j = 1;
    while (!Line.isEmpty()) {
        // Three tabs are tested before two and two before one: otherwise the tab left over would
        // count as a single one and send the next text back to the first column.
        if (Line.startsWith(QLatin1String("\t\t\t"))) {
            Line.remove(0, 3);
            ++j;
        } else if (Line.startsWith(QLatin1String("\t\t"))) {
            Line.remove(0, 2);
            ++j;
        } else if (Line.startsWith('\t')) {
            Line.remove(0, 1);
            j = 1;
        } else {
            const int Tab = Line.indexOf('\t');
            while (Cells.size() < j)
                Cells.append(QString());
            Cells[j - 1] = Tab < 0 ? Line : Line.left(Tab);
            // Only the text is cut off and the tab stays, since the tabs at the front decide the
            // next column. A pass removes at least one character, so the loop ends.
            Line.remove(0, Tab < 0 ? Line.size() : Tab);
        }
    }
    return Cells;
}

QStringList GridLines(const QString &Text)
{
    // The pair of carriage return and line feed comes first in the pattern; tried later, it would
    // split into two breaks with an empty line between.
    return Text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
}

// The kinds whose statistics group opens on the Active page whatever rows
// their summary picks.
constexpr int32_t StatGroupAlwaysKinds[] = {ttLineStripe};

} // namespace

// ---------------------------------------------------------------------------
// The window

// A plain window, not a tool window: window managers keep tool windows above
// every other window of the program, the image windows' tool bars included.
TMeasuringForm::TMeasuringForm(QWidget *Parent) : QWidget(Parent, Qt::Window)
{
    setObjectName(QLatin1String(MeasuringFormSection));
    setWindowTitle(QStringLiteral("Measurement"));
    QFont F(QStringLiteral("Arial"));
    F.setPixelSize(15);
    setFont(F);
    resize(442, 396);
    setMinimumSize(360, 79);
    setProperty("HelpContext", 10417);

    // The window is the parent of the actions and frees them. They are shared by the tool bar and
    // the menu, so disabling one greys it in both.
    const auto Action = [this](const char *Name, const char *Text, int32_t GlyphIndex) {
        auto *A = new QAction(Glyph(GlyphIndex), QLatin1String(Text), this);
        A->setObjectName(QLatin1String(Name));
        A->setToolTip(QLatin1String(Text));
        return A;
    };
    actCopyToClipbrd = Action("actCopyToClipbrd", "Copy to Clipboard", GlyphCopy);
    actSendToPrint = Action("actSendToPrint", "Print", GlyphPrint);
    actSendToExcel = Action("actSendToExcel", "Send to Excel", GlyphSpreadsheet);
    actSendToWord = Action("actSendToWord", "Send to Word", GlyphWordProcessor);
    actSendToWordPad = Action("actSendToWordPad", "Send to Wordpad", GlyphWordPad);
    actSendToTxtEditor = Action("actSendToTxtEditor", "Send to Text Editor", GlyphTextEditor);
    actShowColumnsSetings = Action("actShowColumnsSetings", "Table options", GlyphSettingsShow);
    // The position in this list is the number RunAction gets, so its own action array, its switch
    // and its Targets table must keep the same order.
    const QList<QAction *> Sends = {actCopyToClipbrd, actSendToPrint, actSendToExcel,
                                    actSendToWord,    actSendToWordPad, actSendToTxtEditor};
    for (int32_t i = 0; i < Sends.size(); ++i)
        connect(Sends[i], &QAction::triggered, this, [this, i] { RunAction(i); });
    connect(actShowColumnsSetings, &QAction::triggered, this, [] { MeasureShowSettings(); });

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(24, 24));
    ToolBar1->addAction(actCopyToClipbrd);
    ToolBar1->addAction(actSendToPrint);
    ToolBar1->addSeparator();
    ToolBar1->addAction(actSendToExcel);
    ToolBar1->addAction(actSendToWord);
    ToolBar1->addAction(actSendToWordPad);
    ToolBar1->addAction(actSendToTxtEditor);
    ToolBar1->addSeparator();
    ToolBar1->addAction(actShowColumnsSetings);

    pgMeasure = new QTabWidget(this);
    pgMeasure->setObjectName(QStringLiteral("pgMeasure"));
    tsActive = new QWidget;
    tsActive->setObjectName(QStringLiteral("tsActive"));
    tsSummary = new QWidget;
    tsSummary->setObjectName(QStringLiteral("tsSummary"));
    pgMeasure->addTab(tsActive, QStringLiteral("Active"));
    pgMeasure->addTab(tsSummary, QStringLiteral("Summary"));

    pnlNameTool = new QFrame(tsActive);
    pnlNameTool->setObjectName(QStringLiteral("pnlNameTool"));
    pnlNameTool->setFixedHeight(30);
    pnlNameTool->setFrameShape(QFrame::Panel);
    pnlNameTool->setAutoFillBackground(true);
    QPalette Pal = pnlNameTool->palette();
    Pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    pnlNameTool->setPalette(Pal);
    stNameTool = new QLabel(pnlNameTool);
    stNameTool->setObjectName(QStringLiteral("stNameTool"));
    QFont Bold = font();
    Bold.setBold(true);
    stNameTool->setFont(Bold);
    stNameTool->setAlignment(Qt::AlignCenter);
    auto *NL = new QHBoxLayout(pnlNameTool);
    NL->setContentsMargins(4, 0, 4, 0);
    NL->addWidget(stNameTool);
    panToolMeasure = new QWidget(tsActive);
    panToolMeasure->setObjectName(QStringLiteral("panToolMeasure"));
    panToolMeasure->setContextMenuPolicy(Qt::CustomContextMenu);
    sgMeasure = new QTableWidget(panToolMeasure);
    sgMeasure->setObjectName(QStringLiteral("sgMeasure"));
    auto *GL = new QVBoxLayout(panToolMeasure);
    GL->setContentsMargins(0, 0, 0, 0);
    GL->addWidget(sgMeasure);
    auto *AL = new QVBoxLayout(tsActive);
    AL->setContentsMargins(0, 0, 0, 0);
    AL->addWidget(pnlNameTool);
    AL->addWidget(panToolMeasure, 1);

    pnlSummaryCtrl = new QWidget(tsSummary);
    pnlSummaryCtrl->setObjectName(QStringLiteral("pnlSummaryCtrl"));
    pnlSummaryCtrl->setFixedHeight(33);
    chbxSummaryByColor = new QCheckBox(QStringLiteral("By Colors"), pnlSummaryCtrl);
    chbxSummaryByColor->setObjectName(QStringLiteral("chbxSummaryByColor"));
    auto *CL = new QHBoxLayout(pnlSummaryCtrl);
    CL->addWidget(chbxSummaryByColor);
    CL->addStretch();
    lvSummary = new QTreeWidget(tsSummary);
    lvSummary->setObjectName(QStringLiteral("lvSummary"));
    lvSummary->setRootIsDecorated(false);
    // The list must not sort itself: SummarySelected hands the item's position to
    // MeasureSelectRowTool, which counts the visible rows of MeasureRowList up to it.
    lvSummary->setSortingEnabled(false);
    lvSummary->setUniformRowHeights(true);
    lvSummary->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvSummary->setSelectionMode(QAbstractItemView::SingleSelection);
    lvSummary->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvSummary->setIconSize(QSize(48, 16));
    lvSummary->header()->setStretchLastSection(false);
    lvSummary->setColumnCount(0);
    auto *SL = new QVBoxLayout(tsSummary);
    SL->setContentsMargins(0, 0, 0, 0);
    SL->addWidget(pnlSummaryCtrl);
    SL->addWidget(lvSummary, 1);

    auto *L = new QVBoxLayout(this);
    L->setContentsMargins(5, 5, 5, 5);
    L->addWidget(ToolBar1);
    L->addWidget(pgMeasure, 1);

    ToolListMenu = new QMenu(this);
    ToolListMenu->setObjectName(QStringLiteral("ToolListMenu"));
    ToolListMenu->addAction(actCopyToClipbrd);
    ToolListMenu->addAction(actSendToPrint);
    ToolListMenu->addSeparator();
    ToolListMenu->addAction(actSendToExcel);
    ToolListMenu->addAction(actSendToWord);
    ToolListMenu->addAction(actSendToWordPad);
    ToolListMenu->addAction(actSendToTxtEditor);
    ToolListMenu->addSeparator();
    ToolListMenu->addAction(actShowColumnsSetings);
    ToolListMenu->addSeparator();
    Showtoolbar1 = ToolListMenu->addAction(QStringLiteral("Hide tool bar"));
    Showtoolbar1->setObjectName(QStringLiteral("Showtoolbar1"));
    connect(Showtoolbar1, &QAction::triggered, this, [this] {
        FShowToolBar = !FShowToolBar;
        Showtoolbar1->setText(Tr(FShowToolBar ? "<$Hide tool bar$>" : "<$Show tool bar$>"));
        ToolBar1->setVisible(FShowToolBar);
    });

    // Ctrl alone with C or Insert copies the page, wherever the focus is.
    for (const QKeySequence &K : {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)}) {
        auto *S = new QShortcut(K, this);
        S->setContext(Qt::WindowShortcut);
        connect(S, &QShortcut::activated, this, [this] { RunAction(0); });
    }
    // Both updates are called whichever page comes up, and the one whose page is hidden returns at
    // once. Connected after the tabs were added, so that building them runs no update.
    connect(pgMeasure, &QTabWidget::currentChanged, this, [] {
        MeasureUpdateActive();
        MeasureUpdateSummary(MeasureParams.bSummaryByColor);
    });
    // Unlike toggled, clicked is not sent by setChecked, so the call further down starts no
    // update.
    connect(chbxSummaryByColor, &QCheckBox::clicked, this, [](bool On) {
        MeasureParams.bSummaryByColor = On;
        MeasureUpdateSummary(true);
    });
    connect(lvSummary, &QTreeWidget::itemSelectionChanged, this, [this] { SummarySelected(); });

    TScaleMonitor::StartIfNeed(this, FScaleMonitor);
    SvcAddStayOnTopMenu(this);
    FOnTop = false;
    pgMeasure->setCurrentWidget(tsActive);
    // CreateGrid fills FMeasurePropEditor, which the row and edit methods use without a null
    // check, so it has to run before the window is shown or updated.
    CreateGrid();
    actSendToExcel->setEnabled(ExcelIsInstalled());
    actSendToWord->setEnabled(!TxtBuffWordInstalledHook || TxtBuffWordInstalledHook());
    chbxSummaryByColor->setChecked(MeasureParams.bSummaryByColor);
    ImgWndPlaceToolForm(this);
    WndRegisterForm(this, QLatin1String(MeasuringFormGUID));
    WndRestoreForm(this);
    LngTranslateControl(this);
}

TMeasuringForm::~TMeasuringForm()
{
    // The clients are detached before the members go. Their QPointers turn null only in the base
    // class destructors, so until then an event from the editor would still reach the window.
    if (FMeasurePropEditor) {
        FMeasurePropEditor->InitChangeValueEvents(nullptr);
        FMeasurePropEditor->InitGroupStateChange(nullptr);
    }
    delete FScaleMonitor;
}

void TMeasuringForm::CreateGrid()
{
    FMeasurePropEditor = std::make_unique<TPropEditor>(sgMeasure);
    TPropEditor &PE = *FMeasurePropEditor;
    PE.SetCaptions(Tr("<$Name$>"), Tr("<$Value$>"), Tr("<$Units$>"));
    FValueClient = std::make_shared<TValueClient>(this);
    FGroupClient = std::make_shared<TGroupClient>(this);
    PE.InitChangeValueEvents(FValueClient);
    PE.InitGroupStateChange(FGroupClient);
    const QFont GridFont = sgMeasure->font();
    const int32_t NameWidth =
        QFontMetrics(GridFont).horizontalAdvance(LngTranslate(QStringLiteral("WWW<$Area Quoata$>WWW")));
    PE.SetVisualOptions(NameWidth, 70, &GridFont);
    constexpr TColor Cream = 0xF0FBFF;
    PE.SetColorsReadOnlyField(Cream, clWindowText, clWindow, clWindowText, clWindow, clWindowText);
    PE.SetColorsGroup(Cream, clWindowText, Cream, clWindowText);
    PE.SetColorsSingleField(Cream, clWindowText, clWindow, clWindowText, clWindow, clWindowText);
    PE.ShowUnitField();
    AddPropertyToEditorNew();
    connect(panToolMeasure, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &P) { ToolListMenu->popup(panToolMeasure->mapToGlobal(P)); });
    if (QTableWidget *G = PE.Grid()) {
        // The table covers the panel, so it needs its own menu request. Its positions are relative
        // to the viewport, not to the table frame with the headers, hence the mapping.
        G->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(G, &QWidget::customContextMenuRequested, this,
                [this, G](const QPoint &P) { ToolListMenu->popup(G->viewport()->mapToGlobal(P)); });
    }
}

// Creates one grid row per entry of MeasureRowDefs, with the editor its Kind asks for. Nothing is
// hidden yet; MeasureUpdateEditor later picks the rows a tool type uses.
void TMeasuringForm::AddPropertyToEditorNew()
{
    TPropEditor &PE = *FMeasurePropEditor;
    for (const TMeasureRowDef &R : MeasureRowDefs) {
        const QString Ident = QLatin1String(R.Ident);
        // Coordinates are named by letters, which stay as they are.
        const QString Caption = QLatin1String(R.Caption).startsWith(QLatin1String("<$")) ? Tr(R.Caption)
                                                                                           : QLatin1String(R.Caption);
        QString GroupIdent, GroupName;
        if (R.Group != mgNone) {
            const TMeasureGroupDef &G = MeasureGroupDefs[size_t(R.Group)];
            GroupIdent = QLatin1String(G.Ident);
            GroupName = R.Group == mgColors || R.Group == mgStat ? Tr(G.Caption)
                                                                 : LngTranslate(QLatin1String(G.Caption));
        }
        switch (R.Kind) {
        case mrCount: PE.AddInteger(Ident, Caption, 0, GroupIdent, GroupName); break;
        case mrNumber: PE.AddDouble(Ident, Caption, 0, 7, 0, GroupIdent, GroupName); break;
        case mrText: PE.AddText(Ident, Caption, QString(), GroupIdent, GroupName); break;
        }
        if (R.ReadOnly)
            PE.SetReadOnlyMode(Ident, true);
    }
    PE.OpenGroup(QLatin1String(MeasureGroupDefs[mgColors].Ident));
}

// Leaves the grid blank so that MeasureUpdateEditor can switch on just what the current type
// needs. Groups are hidden apart from their rows, so ShowPropertyAtEditor has to bring back both.
void TMeasuringForm::HideAllPropertyAtEditor()
{
    TPropEditor &PE = *FMeasurePropEditor;
    for (const TMeasureGroupDef &G : MeasureGroupDefs)
        PE.SetHideGroupMode(QLatin1String(G.Ident), true);
    for (const TMeasureRowDef &R : MeasureRowDefs)
        PE.SetHideMode(QLatin1String(R.Ident), true);
}

void TMeasuringForm::ShowGroup(TMeasureGroup G)
{
    if (G != mgNone && FMeasurePropEditor)
        FMeasurePropEditor->SetHideGroupMode(QLatin1String(MeasureGroupDefs[size_t(G)].Ident), false);
}

void TMeasuringForm::ShowPropertyAtEditor(const QString &PropID, bool bVisProperty)
{
    // T stays -1 without a valid active image and SubType stays 0 without an active tool;
    // MeasureRowRule gets them as they are.
    int32_t T = -1, SubType = 0;
    const int32_t I = ActImgBuff ? ImgBuffGetActive(ActImgBuff) : -1;
    if (ImgIndexValid(ActImgBuff, I)) {
        ImgToolGetCurrType(ActImgBuff, I, T);
        // The rules read it only for the kinds whose rows depend on it.
        int32_t Tool = -1;
        if (ImgToolFindActive(ActImgBuff, I, T, -1, Tool))
            SubType = ImgToolGetSubType(ActImgBuff, I, Tool);
    }
    bool Shown = false;
    // Three states: -1 leaves the row's mode alone, 0 makes it editable and 1 read-only.
    int32_t ReadOnly = -1;
    TMeasureGroup G = mgNone;
    if (!MeasureRowRule(PropID, T, SubType, bVisProperty, Shown, ReadOnly, G))
        return;
    FMeasurePropEditor->SetHideMode(PropID, !Shown);
    if (ReadOnly >= 0)
        FMeasurePropEditor->SetReadOnlyMode(PropID, ReadOnly != 0);
    if (Shown)
        ShowGroup(G);
}

void TMeasuringForm::SetToolTitle(const QString &Text)
{
    // A title that fits is centred; a longer one is set to the left so that its beginning stays in
    // view. The width is measured anew on each call because the window can be resized.
    const int W = QFontMetrics(stNameTool->font()).horizontalAdvance(Text);
    stNameTool->setAlignment(W < stNameTool->width() ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
    stNameTool->setText(Text);
}

QString TMeasuringForm::GridText()
{
    return FMeasurePropEditor ? FMeasurePropEditor->GetPropEditorValuesAsText() : QString();
}

bool TMeasuringForm::ShowsActive() const
{
    return pgMeasure->currentWidget() == tsActive;
}

bool TMeasuringForm::ShowsSummary() const
{
    return pgMeasure->currentWidget() == tsSummary;
}

void TMeasuringForm::BeforeValueChange(const QString &)
{
    // Reset first, so that without a valid image no type of an earlier edit is left over.
    MeasureEditToolType = -1;
    const int32_t I = ActImgBuff ? ImgBuffGetActive(ActImgBuff) : -1;
    if (ImgIndexValid(ActImgBuff, I))
        ImgToolGetCurrType(ActImgBuff, I, MeasureEditToolType);
}

void TMeasuringForm::AfterValueChange(const QString &Ident, const QVariant &Value)
{
    PImgBuffer B = ActImgBuff;
    const int32_t I = B ? ImgBuffGetActive(B) : -1;
    if (!ImgIndexValid(B, I))
        return;
    int32_t T = -1;
    ImgToolGetCurrType(B, I, T);
    // The edit belongs to the type noted in BeforeValueChange. If another type has become current,
    // or the row has been hidden meanwhile, writing the value could change the wrong tool.
    if (T != MeasureEditToolType || !FMeasurePropEditor->IsShowMode(Ident))
        return;
    bool Repaint = false;
    const TMeasureEdit R = MeasureApplyValue(B, I, Ident, Value, Repaint);
    // The grid still shows the refused input; the update writes the tool's real values over it.
    if (R == meRefused)
        MeasureUpdateActive();
    if (Repaint)
        ImgWndPostRepaint(B, I);
    EvtPostBuf(B, EvtBufToolsChanged, I);
}

void TMeasuringForm::GroupOpened(const QString &GroupIdent)
{
    // Only the Statistics group costs a calculation when opened: its flag is set and the values
    // are worked out again with it.
    if (GroupIdent != QLatin1String(MeasureGroupDefs[mgStat].Ident))
        return;
    MeasureStatOpen = -1;
    MeasureUpdateActive();
}

void TMeasuringForm::RunAction(int32_t Which)
{
    QAction *A[] = {actCopyToClipbrd, actSendToPrint, actSendToExcel, actSendToWord, actSendToWordPad,
                    actSendToTxtEditor};
    if (Which < 0 || Which > 5 || !A[Which]->isEnabled())
        return;
    // Disabled while it runs, so a second trigger from a nested event loop fails the isEnabled
    // test above. The local object enables it again on every way out, an exception included.
    A[Which]->setEnabled(false);
    struct TEnable {
        QAction *Act;
        ~TEnable() { Act->setEnabled(true); }
    } Again{A[Which]};
    if (ShowsActive()) {
        switch (Which) {
        case 0: MeasureActiveToClipboard(); break;
        case 1: MeasureActiveToPrinter(); break;
        case 2: MeasureActiveToExcel(); break;
        case 3: MeasureActiveToWord(); break;
        case 4: MeasureActiveToWordPad(); break;
        default: MeasureActiveToTextWindow(); break;
        }
    } else {
        // Translates the action number into the target numbers MeasureExportToTarget knows: action
        // 0, copy, becomes 3 and action 2, the spreadsheet, becomes 0.
        static constexpr int32_t Targets[] = {3, 5, 0, 1, 2, 4};
        MeasureExportTable(Targets[Which]);
    }
}

bool TMeasuringForm::event(QEvent *Event)
{
    // The cast is valid only after PlatIsMessage has accepted the event. A system command ends
    // here and is not passed to QWidget.
    if (PlatIsMessage(Event, WM_SYSCOMMAND)) {
        if (static_cast<TWndMessageEvent *>(Event)->WParam() == SvcStayOnTopCmd)
            SvcToggleStayOnTop(this, FOnTop);
        return true;
    }
    return QWidget::event(Event);
}

void TMeasuringForm::showEvent(QShowEvent *Event)
{
    QWidget::showEvent(Event);
    if (ActImgBuff)
        MeasureBuildImgTable(ActImgBuff);
    MeasureUpdateSummary(false);
}

void TMeasuringForm::closeEvent(QCloseEvent *Event)
{
    MeasureHideSettings();
    QWidget::closeEvent(Event);
}

void TMeasuringForm::SummarySelected()
{
    // Set by TQuietSelection while the code itself fills the list; without the test a redraw would
    // activate tools.
    if (FSelecting)
        return;
    const QList<QTreeWidgetItem *> Sel = lvSummary->selectedItems();
    if (!Sel.isEmpty())
        MeasureSelectRowTool(lvSummary->indexOfTopLevelItem(Sel.first()));
}

QWidget *MeasureFormCreator()
{
    // The window has no parent and is made on first need. MeasuringForm is a QPointer, so after a
    // deletion it reads null and the next call makes a new one.
    if (!MeasuringForm)
        MeasuringForm = new TMeasuringForm;
    return MeasuringForm;
}

void MeasuringFormInit()
{
    WndRegisterCreator(MeasureFormCreator, QLatin1String(MeasuringFormGUID));
}

void MeasuringFormDone()
{
    delete MeasuringForm.data();
    MeasuringForm = nullptr;
    // The shown state is cleared with the window, so a buffer created later at the same address is
    // not taken for the one shown before.
    g_shownBuff = nullptr;
    g_shownImg = -1;
    MeasureStatOpen = 0;
    MeasureEditToolType = -1;
}

// ---------------------------------------------------------------------------
// The Active page

void MeasureShowForm()
{
    MeasureFormCreator();
    SvcBringUpForm(MeasuringForm);
}

// Rebuilds the set of visible rows: it notes which groups are open, hides everything, shows the
// rows of the current type and sets the groups back as they were. The values themselves are
// written by MeasureUpdateActive.
void MeasureUpdateEditor()
{
    TMeasuringForm *F = MeasuringForm;
    if (!F || !F->isVisible())
        return;
    TPropEditor &PE = *F->Grid();
    // From here to EndUpdatePropEditor there is no return, so the pair stays balanced; an early
    // exit has to go above this line.
    PE.BeginUpdatePropEditor();
    // One slot per entry of MeasureGroupDefs, filled by the same index: a longer group table needs
    // a larger array here.
    std::array<bool, 5> Open{};
    for (size_t g = 0; g < MeasureGroupDefs.size(); ++g) {
        const QString G = QLatin1String(MeasureGroupDefs[g].Ident);
        Open[g] = !PE.IsUniqueGroup(G) && PE.IsGroupOpened(G);
    }
    MeasureStatOpen = Open[mgStat] ? -1 : 0;
    F->HideAllPropertyAtEditor();
    const int32_t I = ActImgBuff ? ImgBuffGetActive(ActImgBuff) : -1;
    int32_t T = -1, K = -1;
    if (ImgIndexValid(ActImgBuff, I))
        ImgToolGetCurrType(ActImgBuff, I, T);
    if (T >= 0 && !ImgToolFindActive(ActImgBuff, I, T, -1, K))
        T = -1; // the type's last tool was deleted: no rows
    const int32_t R = MeasureFindToolType(T);
    if (MeasureKindIn(StatGroupAlwaysKinds, T))
        F->ShowGroup(mgStat);
    if (R >= 0)
        for (size_t p = 0; p < MeasureParams.ToolTypeRec[size_t(R)].Param.size(); ++p) {
            const QString Key = MeasureGetParamName(R, int32_t(p));
            // A row shows only if its parameter is picked for the summary and has a grid row for
            // this type; an empty row name means it has none.
            if (!MeasureGetSummaryParam(Key))
                continue;
            const QString Row = MeasureParamRow(T, Key);
            if (!Row.isEmpty())
                F->ShowPropertyAtEditor(Row, true);
        }
    for (size_t g = 0; g < MeasureGroupDefs.size(); ++g) {
        const QString G = QLatin1String(MeasureGroupDefs[g].Ident);
        if (PE.IsUniqueGroup(G))
            continue;
        if (Open[g])
            PE.OpenGroup(G);
        else
            PE.CloseGroup(G);
    }
    PE.EndUpdatePropEditor();
}

// Refreshes the page in a fixed order: read the open groups, compute the values, rebuild title and
// rows if something else is shown, then write the cells. Rows come before values because the cells
// belong to the rows of the type shown now.
void MeasureUpdateActive()
{
    TMeasuringForm *F = MeasuringForm;
    if (!F || !F->isVisible() || !F->ShowsActive() || !ActImgBuff)
        return;
    PImgBuffer B = ActImgBuff;
    const int32_t I = ImgBuffGetActive(B);
    if (!ImgIndexValid(B, I))
        return;
    TPropEditor &PE = *F->Grid();
    // Which groups are open is read first: the Statistics group decides
    // whether the pixels are counted.
    const QString Stat = QLatin1String(MeasureGroupDefs[mgStat].Ident);
    if (!PE.IsUniqueGroup(Stat))
        MeasureStatOpen = PE.IsGroupOpened(Stat) ? -1 : 0;
    TMeasureActive A;
    MeasureActiveValues(B, I, MeasureStatOpen != 0, A);
    F->setWindowTitle(A.Caption);
    // True for another title, buffer or image and for a new window. The title is compared without
    // regard to case.
    const bool Changed = A.Title.compare(F->stNameTool->text(), Qt::CaseInsensitive) != 0 || !g_shownGuard ||
                         g_shownBuff != B || I != g_shownImg;
    if (Changed) {
        // Another image with the same tool title in the same buffer keeps the grid rows as they
        // are and only gets new values.
        if (A.Title.compare(F->stNameTool->text(), Qt::CaseInsensitive) != 0 || g_shownBuff != B) {
            F->SetToolTitle(A.Title); // the editor reads the new type
            MeasureUpdateEditor();
        }
        if (g_shownBuff != B)
            MeasureBuildImgTable(B);
        g_shownBuff = B;
        g_shownGuard = F;
        g_shownImg = I;
        F->SetToolTitle(A.Title);
    }
    MeasureRefreshParamTable(B);
    if (!A.HasRows)
        return;
    for (const TMeasureCell &C : A.Cells) {
        if (C.SetFormat)
            PE.SetDoubleFormat(C.Ident, C.Precision, C.Digits);
        if (C.SetUnit)
            PE.SetVariableUnit(C.Ident, C.Unit);
        switch (C.Value.typeId()) {
        case QMetaType::Int: PE.SetInteger(C.Ident, C.Value.toInt()); break;
        case QMetaType::QString: PE.SetText(C.Ident, C.Value.toString()); break;
        default: PE.SetDouble(C.Ident, C.Value.toDouble()); break;
        }
    }
}

// ---------------------------------------------------------------------------
// Reports of the Active page

bool MeasureBuildActiveTable(TStrGridTable &Table)
{
    TMeasuringForm *F = MeasuringForm;
    if (!F)
        return false;
    // Row 0 is the title and the rest are the grid's lines, still with blank lines and the
    // headings of closed groups.
    std::vector<QStringList> Rows;
    Rows.push_back({Tr("<$Measurement of$> ") + F->stNameTool->text()});
    for (const QString &Line : GridLines(F->GridText()))
        Rows.push_back(GridLineCells(Line));
    // Headings of closed groups go; the others fill one cell.
    std::vector<int32_t> Params = {1};
    // Kept and Params grow together, one entry each per row: 1 for a title or heading, 3 for a
    // line of name, value and unit.
    std::vector<QStringList> Kept = {Rows[0]};
    for (size_t r = 1; r < Rows.size(); ++r) {
        const QString First = Rows[r].value(0);
        int32_t Group = -1;
        for (size_t g = 0; g < MeasureGroupDefs.size(); ++g)
            if (!First.isEmpty() && First == Tr(MeasureGroupDefs[g].Caption))
                Group = int32_t(g);
        if (Group >= 0 && !F->Grid()->IsGroupOpened(QLatin1String(MeasureGroupDefs[size_t(Group)].Ident)))
            continue;
        if (Rows[r].isEmpty())
            continue;
        Kept.push_back(Rows[r]);
        Params.push_back(Group >= 0 ? 1 : 3);
    }
    int32_t Cols = 1;
    for (const QStringList &R : Kept)
        Cols = std::max<int32_t>(Cols, int32_t(R.size()));
    Table = {};
    Table.nLenX = Cols;
    Table.nLenY = int32_t(Kept.size());
    Table.StrArray.assign(size_t(Cols), TStrGridArrayD1(Kept.size()));
    for (size_t r = 0; r < Kept.size(); ++r)
        for (int32_t c = 0; c < Kept[r].size(); ++c)
            Table.StrArray[size_t(c)][r] = Kept[r][c];
    Table.ParamsArr = Params;
    return true;
}

// Like the four table exports below, it builds a table of its own and does nothing when there is
// no window to read it from.
void MeasureActiveToClipboard()
{
    TStrGridTable T;
    if (MeasureBuildActiveTable(T))
        TxtBuffCopyTable(T);
}

void MeasureActiveToPrinter()
{
    TStrGridTable T;
    if (MeasureBuildActiveTable(T))
        TxtBuffPrintTable(T);
}

void MeasureActiveToWord()
{
    TStrGridTable T;
    if (MeasureBuildActiveTable(T))
        TxtBuffTableToWord(T);
}

void MeasureActiveToWordPad()
{
    TStrGridTable T;
    if (MeasureBuildActiveTable(T))
        TxtBuffTableToWordPad(T);
}

void MeasureActiveToTextWindow()
{
    TStrGridTable T;
    if (MeasureBuildActiveTable(T))
        TxtBuffAddTable(T);
}

// Writes the page to a new worksheet cell by cell, without the table the other exports share. So
// blank lines keep their row, and a heading of a closed group stays in if the grid's text has it,
// while MeasureBuildActiveTable drops both.
void MeasureActiveToExcel()
{
    TMeasuringForm *F = MeasuringForm;
    if (!F || !ExcelIsInstalled())
        return;
    if (!MeasureExcelAcquire(true) || !ExcelAddWorksheet())
        return;
    ExcelSetCell(1, 1, Tr("<$Measurement of$> ") + F->stNameTool->text());
    int32_t Row = 2;
    for (const QString &Line : GridLines(F->GridText())) {
        const QStringList Cells = GridLineCells(Line);
        for (int32_t c = 0; c < Cells.size(); ++c)
            if (!Cells[c].isEmpty())
                ExcelSetCell(c + 1, Row, Cells[c]);
        ++Row;
    }
    ExcelSetVisible(true);
}

// ---------------------------------------------------------------------------
// The Summary page

namespace {

// The buffer the list was last built for; a different one makes MeasureUpdateSummary mark the rows
// for recomputation. It is only compared.
PImgBuffer g_summaryBuff = nullptr;

QString SummaryCaption(PImgBuffer B, int32_t Img, int32_t Selected)
{
    const QString Head = LngTranslate(QStringLiteral("<$Measurement$>: ")) + B->NameBuff;
    // With none or one image selected the caption names the image, counted from 1: index 0 reads
    // [1]. From two on it gives the number selected. MeasureUpdateToolRow passes 0 and so names
    // the image.
    if (Selected < 2)
        return Head + " [" + QString::number(Img + 1) + "] - " + ImgGetName(B, Img);
    return Head + LngTranslateFmt(QStringLiteral(" <$[Selected images (%d)]$>"), {Selected});
}

int32_t TextWidth(const QTreeWidget *L, const QString &Text)
{
    return QFontMetrics(L->font()).horizontalAdvance(QStringLiteral("WWW") + Text) + 8;
}

// The summary parameters shown: selected and present, in table order.
bool SummaryParams(std::vector<QString> &Keys)
{
    Keys.clear();
    const int32_t R = MeasureFindToolType(MeasureSummaryType);
    if (R < 0)
        return false;
    for (const TParam &P : MeasureParams.ToolTypeRec[size_t(R)].Param)
        if (P.bSelectParam && P.bVisibleParam)
            Keys.push_back(P.strNameParam);
    return true;
}

void SetCell(QTreeWidget *L, QTreeWidgetItem *It, int32_t Column, const QString &Text)
{
    It->setText(Column, Text);
    const int W = TextWidth(L, Text);
    if (W > L->columnWidth(Column))
        L->setColumnWidth(Column, W);
}

// Exactly Count columns headed by Captions, as wide as their captions at least.
void PrepareColumns(QTreeWidget *L, const QStringList &Captions)
{
    const int Old = L->columnCount();
    L->setColumnCount(int(Captions.size()));
    L->setHeaderLabels(Captions);
    // A new column takes the width of its caption; an old one is widened if needed but keeps a
    // larger width.
    for (int c = 0; c < Captions.size(); ++c)
        if (c >= Old || L->columnWidth(c) < TextWidth(L, Captions[c]))
            L->setColumnWidth(c, TextWidth(L, Captions[c]));
}

void PrepareItems(QTreeWidget *L, int32_t Count)
{
    // Surplus items are cut from the end and the rest reused. takeTopLevelItem hands the item to
    // the caller, which must delete it.
    while (L->topLevelItemCount() > Count)
        delete L->takeTopLevelItem(L->topLevelItemCount() - 1);
    while (L->topLevelItemCount() < Count)
        L->addTopLevelItem(new QTreeWidgetItem);
}

bool MeasurePrepareRowItems(std::vector<QString> &Keys)
{
    TMeasuringForm *F = MeasuringForm;
    if (!SummaryParams(Keys))
        return false;
    QStringList Captions;
    for (const QString &K : Keys)
        Captions << Tr(K.toLatin1().constData());
    PrepareColumns(F->lvSummary, Captions);
    PrepareItems(F->lvSummary, MeasureCountVisibleRows());
    // Takes away the colour swatches MeasureShowColorStats put in column 0, since the items are
    // reused.
    for (int i = 0; i < F->lvSummary->topLevelItemCount(); ++i)
        F->lvSummary->topLevelItem(i)->setIcon(0, QIcon());
    return true;
}

QString RowCellText(const TMeasureDataTool &R, const QString &Key)
{
    // A tool without this area (a Line) leaves the cell empty, as the reports do.
    if (Key == QLatin1String("<$Area$>") || Key == QLatin1String("<$Area stripe$>"))
        return R.Text(Key).isEmpty() ? QString() : StrFloatToText(R.dArea, FloatPrecision, DigitsPrecision, true);
    return R.Text(Key);
}

void MeasureShowRowItem(const std::vector<QString> &Keys, int32_t Item, const TMeasureDataTool &R)
{
    TMeasuringForm *F = MeasuringForm;
    // Item is a position among the visible rows; -1 or one past the list is ignored, so callers
    // can pass the result of a lookup unchecked.
    if (!F || !F->isVisible() || !F->ShowsSummary() || Item < 0 || Item >= F->lvSummary->topLevelItemCount())
        return;
    QTreeWidgetItem *It = F->lvSummary->topLevelItem(Item);
    for (size_t c = 0; c < Keys.size(); ++c)
        SetCell(F->lvSummary, It, int32_t(c), RowCellText(R, Keys[c]));
}

void ShowAllRowItems(const std::vector<QString> &Keys)
{
    // Item advances only for visible rows, the same count that MeasureSelectRowTool uses to get
    // from an item back to its row.
    int32_t Item = 0;
    for (const TMeasureDataTool &R : MeasureRowList)
        if (R.bVisTool)
            MeasureShowRowItem(Keys, Item++, R);
}

// The types the colour statistics count.
constexpr int32_t ColorStatKinds[] = {ttRectangle,  ttStripe, ttPolygon, ttMarker,  ttDblCircle,
                                      ttLineStripe, ttCircle, ttSector,  ttEllipse, ttGrid};

// Groups the visible rows by colour and shows one item per colour. It also refills
// MeasureColorStats, from which the colour reports are written, so those hold what was last shown
// here.
void MeasureShowColorStats()
{
    TMeasuringForm *F = MeasuringForm;
    QTreeWidget *L = F->lvSummary;
    QStringList Captions;
    for (const char *K : MeasureColorCaptions)
        Captions << Tr(K);
    PrepareColumns(L, Captions);
    MeasureColorStats.clear();
    for (const TMeasureDataTool &R : MeasureRowList) {
        if (!R.bVisTool)
            continue;
        if (!MeasureKindIn(ColorStatKinds, R.nToolType))
            continue;
        auto It = std::find_if(MeasureColorStats.begin(), MeasureColorStats.end(),
                               [&](const TStatByColor &S) { return S.clForStat == R.clToolColor; });
        // A colour seen for the first time starts with 0 and is then counted like the rest. Red
        // tools of area 2 and 3 and a blue one of 5 give red 2 and 5, blue 1 and 5, in order of
        // first appearance.
        if (It == MeasureColorStats.end())
            It = MeasureColorStats.insert(MeasureColorStats.end(), TStatByColor{R.clToolColor, 0, 0});
        ++It->nCount;
        It->dArea += R.dArea;
    }
    PrepareItems(L, int32_t(MeasureColorStats.size()));
    for (size_t i = 0; i < MeasureColorStats.size(); ++i) {
        const TStatByColor &S = MeasureColorStats[i];
        QTreeWidgetItem *It = L->topLevelItem(int(i));
        QPixmap Swatch(48, 16);
        Swatch.fill(QColor(int(S.clForStat & 0xFF), int((S.clForStat >> 8) & 0xFF), int((S.clForStat >> 16) & 0xFF)));
        It->setIcon(0, QIcon(Swatch));
        SetCell(L, It, 0, QString());
        SetCell(L, It, 1, LngTranslate(MetricLengthUnitText(std::clamp(DefMetricUnit, 0, 4))));
        SetCell(L, It, 2, QString::number(S.nCount));
        SetCell(L, It, 3, StrFloatToText(S.dArea, FloatPrecision, DigitsPrecision, true));
    }
}

// While the page writes its items, selecting them activates nothing.
struct TQuietSelection {
    // The earlier flag is kept and put back, so an inner object inside an outer one, as when
    // MeasureUpdateToolRow calls MeasureUpdateSummary, does not lift the block too early.
    explicit TQuietSelection(TMeasuringForm *F) : Form(F), Was(F->FSelectingFlag())
    {
        F->FSelectingFlag() = true;
        F->lvSummary->setUpdatesEnabled(false);
    }
    ~TQuietSelection()
    {
        if (Form) {
            Form->FSelectingFlag() = Was;
            Form->lvSummary->setUpdatesEnabled(true);
        }
    }
    QPointer<TMeasuringForm> Form;
    bool Was;
};

void RefreshImageRows(int32_t Img)
{
    TMeasuringForm *F = MeasuringForm;
    PImgBuffer B = ActImgBuff;
    const TQuietSelection Quiet(F);
    bool Deleted = false;
    // Runs from the end because MeasureDeleteRowAt takes a row out: the positions still to visit
    // lie before it and do not shift.
    for (int32_t Pos = int32_t(MeasureRowList.size()) - 1; Pos >= 0; --Pos) {
        TMeasureDataTool &R = MeasureRowList[size_t(Pos)];
        if (!R.bVisTool || !R.bNeedUpdate || R.Buff != B || R.nImg != Img)
            continue;
        const int32_t Tool = ImgToolFindByUID(B, Img, uint32_t(R.nGUIDTool));
        if (Tool < 0) {
            MeasureDeleteRowAt(Pos);
            Deleted = true;
        } else {
            MeasureFillRow(B, Img, Tool);
        }
    }
    if (MeasureParams.bSummaryByColor) {
        MeasureShowColorStats();
        return;
    }
    std::vector<QString> Keys;
    if (MeasurePrepareRowItems(Keys)) {
        // A deleted row moves the items after it up by one, so the whole list is written again;
        // otherwise the rows of this image are enough.
        if (Deleted) {
            ShowAllRowItems(Keys);
            return;
        }
        int32_t Item = 0;
        for (const TMeasureDataTool &R : MeasureRowList) {
            if (!R.bVisTool)
                continue;
            if (R.Buff == B && R.nImg == Img)
                MeasureShowRowItem(Keys, Item, R);
            ++Item;
        }
    }
}

bool SummaryShown()
{
    return MeasuringForm && MeasuringForm->isVisible() && MeasuringForm->ShowsSummary();
}

} // namespace

// Gathers the rows of the selected images, or of the active one if none is selected, and redraws
// the list or the colour totals. It does nothing unless the Summary page is visible and the buffer
// has a valid active image.
void MeasureUpdateSummary(bool NeedUpdate)
{
    TMeasuringForm *F = MeasuringForm;
    PImgBuffer B = ActImgBuff;
    if (!SummaryShown() || !B)
        return;
    const int32_t Img = ImgBuffGetActive(B);
    if (!ImgIndexValid(B, Img))
        return;
    // A long operation changes tools many times: each change only marks its
    // row, and the list is built once the operation ends.
    if (ImgBusyFlag != 0) {
        for (TMeasureDataTool &R : MeasureRowList) {
            if (R.Buff != B || R.nImg != Img)
                continue;
            const int32_t Tool = ImgToolFindByUID(B, Img, uint32_t(R.nGUIDTool));
            if (Tool < 0)
                continue;
            R.bVisTool = ImgToolGetVisible(B, Img, Tool);
            R.bNeedUpdate = true;
        }
        return;
    }
    const TQuietSelection Quiet(F);
    const int32_t S = ImgBuffCountSelected(B, 0);
    F->setWindowTitle(SummaryCaption(B, Img, S));
    MeasureBuildImgTable(B);
    MeasureRefreshParamTable(B);
    // Another buffer: every row is computed again before it is listed.
    if (g_summaryBuff != B) {
        MeasureMarkAllRows();
        g_summaryBuff = B;
    }
    // All rows are taken off the list first; only those marked visible again below are shown, so
    // rows of images no longer selected stay stored but hidden.
    for (TMeasureDataTool &R : MeasureRowList)
        R.bVisTool = false;
    if (S > 0) {
        for (int32_t i = 0; i < ImgBuffGetCount(B); ++i)
            if (ImgIsSelected(B, i))
                MeasureAddImageRows(B, i, NeedUpdate);
    } else {
        MeasureAddImageRows(B, Img, NeedUpdate);
    }
    // The list shows the rows in the order they were gathered: by image.
    std::stable_sort(MeasureRowList.begin(), MeasureRowList.end(),
                     [](const TMeasureDataTool &A, const TMeasureDataTool &C) {
                         // Hidden rows sort as INT64_MAX and so fall behind the visible ones,
                         // keeping their order among themselves because the sort is stable.
                         return (A.bVisTool ? A.nOrder : INT64_MAX) < (C.bVisTool ? C.nOrder : INT64_MAX);
                     });
    if (MeasureParams.bSummaryByColor) {
        MeasureShowColorStats();
        return;
    }
    std::vector<QString> Keys;
    if (MeasurePrepareRowItems(Keys))
        ShowAllRowItems(Keys);
}

// Updates the list after a change to one tool without gathering all rows again. When that is not
// enough, it marks the row for later, hands over to RefreshImageRows or falls back to
// MeasureUpdateSummary.
void MeasureUpdateToolRow(PImgBuffer Buff, int32_t Img, int32_t Tool)
{
    TMeasuringForm *F = MeasuringForm;
    if (Buff != ActImgBuff || !F || !ImgIndexValid(Buff, Img))
        return;
    if (!F->isVisible() || !F->ShowsSummary() || ImgBusyFlag != 0) {
        MeasureMarkToolRow(Buff, Img, Tool);
        return;
    }
    F->setWindowTitle(SummaryCaption(Buff, Img, 0));
    MeasureBuildImgTable(Buff);
    MeasureRefreshParamTable(Buff);
    // Rows marked earlier still wait, so the marked rows of this image are brought up to date
    // together.
    if (MeasureCountPendingRows() > 0) {
        RefreshImageRows(Img);
        return;
    }
    if (MeasureParams.bSummaryByColor) {
        MeasureUpdateSummary(true);
        return;
    }
    const TQuietSelection Quiet(F);
    std::vector<QString> Keys;
    if (!MeasurePrepareRowItems(Keys))
        return;
    const uint32_t U = ImgToolGetUID(Buff, Img, Tool);
    const auto Select = [F](int32_t Item) {
        if (Item >= 0 && Item < F->lvSummary->topLevelItemCount())
            F->lvSummary->setCurrentItem(F->lvSummary->topLevelItem(Item));
    };
    // Rows keep the identifier as a signed 32-bit number, so 0 and values above INT32_MAX cannot
    // name a row.
    if (U == 0 || U > uint32_t(INT32_MAX))
        return;
    if (MeasureFindRow(Buff, Img, int32_t(U)) < 0) {
        const int32_t Pos = MeasureAddToolRow(Buff, Img, Tool, false);
        if (Pos < 0)
            return;
        // Called again because the new row raises the count of visible rows, and its item must
        // exist before it is written.
        MeasurePrepareRowItems(Keys);
        const int32_t Item = MeasureRowItemIndex(Buff, Img, int32_t(U));
        MeasureShowRowItem(Keys, Item, MeasureRowList[size_t(Pos)]);
        Select(Item);
        return;
    }
    // The changed tool and, with it, the selected tools, the active one and
    // the first Cursor.
    int32_t Type = -1, Active = -1, Cursor = -1;
    ImgToolGetCurrType(Buff, Img, Type);
    if (!ImgToolFindActive(Buff, Img, Type, -1, Active))
        Active = -1;
    if (!ImgToolFindNext(Buff, Img, ttCursor, -1, Cursor))
        Cursor = -1;
    // The changed tool stays first, since the loop below selects the item of entry 0.
    std::vector<int32_t> Tools = {Tool};
    if (ImgToolCountSelected(Buff, Img) > 0) {
        for (int32_t t = 0; t <= ttWaterMark; ++t) {
            int32_t K = -1;
            while (ImgToolFindNext(Buff, Img, t, -1, K))
                if (K != Tool && ImgToolGetVisible(Buff, Img, K) &&
                    (ImgToolGetSelect(Buff, Img, K) || K == Active || K == Cursor))
                    Tools.push_back(K);
        }
    } else if (Cursor >= 0 && Cursor != Tool && ImgToolGetVisible(Buff, Img, Cursor)) {
        Tools.push_back(Cursor);
    }
    for (size_t n = 0; n < Tools.size(); ++n) {
        const uint32_t Uid = ImgToolGetUID(Buff, Img, Tools[n]);
        if (MeasureFindRow(Buff, Img, int32_t(Uid)) < 0)
            MeasureAddToolRow(Buff, Img, Tools[n], true);
        MeasureMarkToolRow(Buff, Img, Tools[n]);
        MeasureFillRow(Buff, Img, Tools[n]);
        const int32_t Item = MeasureRowItemIndex(Buff, Img, int32_t(Uid));
        // The row is not among the visible ones, so the list no longer fits and is rebuilt as a
        // whole.
        if (Item < 0) {
            MeasureUpdateSummary(false);
            return;
        }
        PrepareItems(F->lvSummary, std::max(Item + 1, F->lvSummary->topLevelItemCount()));
        // The position is looked up again because MeasureAddToolRow may have changed the row list
        // since.
        MeasureShowRowItem(Keys, Item, MeasureRowList[size_t(MeasureFindRow(Buff, Img, int32_t(Uid)))]);
        if (n == 0)
            Select(Item);
    }
}

void MeasureImageRenamed(PImgBuffer Buff, int32_t Img)
{
    if (!ImgIndexValid(Buff, Img))
        return;
    // The Image column of the image's rows still reads the old name.
    for (TMeasureDataTool &R : MeasureRowList)
        if (R.Buff == Buff && R.nImg == Img)
            R.bNeedUpdate = true;
    // The marks are set for any buffer, so the rows of one in the background wait for their new
    // name; only the active buffer is redrawn now.
    if (Buff != ActImgBuff)
        return;
    const int32_t Active = ImgBuffGetActive(Buff);
    if (Img == Active)
        MeasureUpdateActive();
    // The Summary lists the selected images, or the active one.
    if (Img == Active || ImgIsSelected(Buff, Img))
        MeasureUpdateSummary(false);
}

// Takes the identifier from the tool, so it has to run while the tool still exists; afterwards
// only the variant with the identifier can find the row.
bool MeasureDeleteToolRow(PImgBuffer Buff, int32_t Img, int32_t Tool)
{
    return MeasureDeleteToolRowByUID(Buff, Img, ImgToolGetUID(Buff, Img, Tool));
}

bool MeasureDeleteToolRowByUID(PImgBuffer Buff, int32_t Img, uint32_t Uid)
{
    if (Buff == nullptr || Buff != ActImgBuff || Uid == 0 || Uid > uint32_t(INT32_MAX))
        return false;
    const int32_t Pos = MeasureFindRow(Buff, Img, int32_t(Uid));
    if (Pos < 0)
        return false;
    // Asked before the row is deleted, because the item's position is counted over the rows.
    const int32_t Item = MeasureRowItemIndex(Buff, Img, int32_t(Uid));
    if (TMeasuringForm *F = MeasuringForm; F && F->isVisible() && F->ShowsSummary() && Item >= 0 &&
                                           Item < F->lvSummary->topLevelItemCount()) {
        // Taking out the item may move the selection, which must not activate another tool.
        const TQuietSelection Quiet(F);
        delete F->lvSummary->takeTopLevelItem(Item);
    }
    return MeasureDeleteRowAt(Pos);
}

bool MeasureSelectRowTool(int32_t N)
{
    if (N < 0 || !ActImgBuff)
        return false;
    int32_t Item = 0;
    for (const TMeasureDataTool &R : MeasureRowList) {
        if (!R.bVisTool)
            continue;
        // Counts the visible rows up to N: with rows visible, hidden, visible and N = 1, the third
        // row is meant.
        if (Item++ != N)
            continue;
        if (R.Buff != ActImgBuff)
            return false;
        const int32_t Tool = ImgToolFindByUID(ActImgBuff, R.nImg, uint32_t(R.nGUIDTool));
        if (!ImgToolIsValid(ActImgBuff, R.nImg, Tool))
            return false;
        int32_t Type = -1, Active = -1;
        ImgToolGetCurrType(ActImgBuff, R.nImg, Type);
        // A tool that is already active is left alone, so selecting its row again causes no
        // refresh.
        if (!ImgToolFindActive(ActImgBuff, R.nImg, Type, -1, Active) || Active != Tool) {
            ImgToolActivate(ActImgBuff, R.nImg, Tool);
            ImgWndPostRefresh(ActImgBuff, R.nImg);
        }
        return true;
    }
    return false;
}

// Adds the kinds counted by the colour statistics to Out under a name of their own and leaves the
// entries already there.
void MeasuringFormKindTables(TToolKindTables &Out)
{
    Out.push_back({"measure/Measuring_F.cpp ColorStatKinds", ToolKindTypesOf(ColorStatKinds)});
}
