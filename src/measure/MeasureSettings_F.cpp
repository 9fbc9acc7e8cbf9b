/*
 * Builds and runs the window where the user ticks which measured parameters the reports take and
 * sets two report options. A refresh copies the summary row of MeasureParams into the check marks;
 * applying copies the marks back and then calls the refresh hook. In between, the enabled state of
 * the Apply button is what records that something was edited. The free functions reach the window
 * through one global pointer and allow for it being null. Marks are matched to parameters by
 * translated caption, not by position.
 */
#include "measure/MeasureSettings_F.h"

#include "core/Img_H.h"
#include "measure/MeasureParams_L.h"
#include "measure/MeasuringParamSelect_U.h"
#include "services/LanguageTranslator_L.h"
#include "services/ScaleFormUtils_L.h"
#include "services/WndFunc_L.h"

#include <QtGui/QFontMetrics>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

// Goes null by itself when the widget is destroyed, so the null tests below also hold after a
// deletion elsewhere.
QPointer<TMeasureSettingsForm> MeasureSettingsForm;
std::function<void()> MeasureWindowRefreshHook;

namespace {
// Null when the type has no row. The pointer leads into the shared table, so use it at once rather
// than keeping it.
const TToolTypeRec *SettingsRow(int32_t Type)
{
    const int32_t R = MeasureFindToolType(Type);
    return R >= 0 ? &MeasureParams.ToolTypeRec[size_t(R)] : nullptr;
}
} // namespace

// A plain window, not a tool window: window managers keep tool windows above
// every other window of the program, the image windows' tool bars included.
TMeasureSettingsForm::TMeasureSettingsForm(QWidget *Parent) : QWidget(Parent, Qt::Window)
{
    setObjectName(QStringLiteral("MeasureSettingsForm"));
    setWindowTitle(QStringLiteral("MeasureSettingsForm"));
    QFont F(QStringLiteral("Arial"));
    F.setPixelSize(15);
    setFont(F);
    resize(334, 311);
    // The minimum width overrides the 334 set above, so the window starts at least 350 wide.
    setMinimumSize(350, 270);

    pnlMeasureSettList = new QWidget(this);
    pnlMeasureSettList->setObjectName(QStringLiteral("pnlMeasureSettList"));
    clbMeasureSettingsList = new QListWidget(pnlMeasureSettList);
    clbMeasureSettingsList->setObjectName(QStringLiteral("clbMeasureSettingsList"));
    // Top to bottom with wrapping fills one column and then starts the next; Adjust repeats this
    // on resize, in cells sized by LayoutColumns.
    clbMeasureSettingsList->setFlow(QListView::TopToBottom);
    clbMeasureSettingsList->setWrapping(true);
    clbMeasureSettingsList->setResizeMode(QListView::Adjust);
    clbMeasureSettingsList->setUniformItemSizes(true);
    // Without this policy customContextMenuRequested is not emitted and PopupMenu1 would not open.
    clbMeasureSettingsList->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *PL = new QVBoxLayout(pnlMeasureSettList);
    PL->setContentsMargins(5, 5, 5, 5);
    PL->addWidget(clbMeasureSettingsList);

    grpReport = new QGroupBox(QStringLiteral("Report"), this);
    grpReport->setObjectName(QStringLiteral("grpReport"));
    cbCopyCaption = new QCheckBox(QStringLiteral("Captions"), grpReport);
    cbCopyCaption->setObjectName(QStringLiteral("cbCopyCaption"));
    chkShowStatistic = new QCheckBox(QStringLiteral("Statistics by columns"), grpReport);
    chkShowStatistic->setObjectName(QStringLiteral("chkShowStatistic"));
    auto *GL = new QHBoxLayout(grpReport);
    GL->addWidget(cbCopyCaption);
    GL->addWidget(chkShowStatistic);

    const auto Button = [this](const char *Name, const char *Text) {
        auto *B = new QPushButton(QLatin1String(Text), this);
        B->setObjectName(QLatin1String(Name));
        B->setMinimumSize(90, 30);
        return B;
    };
    btnOk = Button("btnOk", "Ok");
    btnCancel = Button("btnCancel", "Cancel");
    btnApply = Button("btnApply", "Apply");
    // Enabled means there are unapplied edits; OK reads this state to decide whether to apply.
    btnApply->setEnabled(false);
    auto *BL = new QHBoxLayout;
    BL->addStretch();
    BL->addWidget(btnOk);
    BL->addWidget(btnCancel);
    BL->addWidget(btnApply);

    auto *L = new QVBoxLayout(this);
    L->addWidget(pnlMeasureSettList, 1);
    L->addWidget(grpReport);
    L->addLayout(BL);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    mniCheckAll = PopupMenu1->addAction(QStringLiteral("Check All"));
    mniCheckAll->setObjectName(QStringLiteral("mniCheckAll"));
    mniUncheckAll = PopupMenu1->addAction(QStringLiteral("Uncheck All"));
    mniUncheckAll->setObjectName(QStringLiteral("mniUncheckAll"));
    mniInvertAll = PopupMenu1->addAction(QStringLiteral("Invert All"));
    mniInvertAll->setObjectName(QStringLiteral("mniInvertAll"));

    // The check boxes report through clicked, which setChecked does not emit, so a refresh leaves
    // Apply alone. The list's itemChanged also fires for changes made in code, which is why
    // MeasureRefreshSettings blocks it.
    const auto Changed = [this] { btnApply->setEnabled(true); };
    connect(clbMeasureSettingsList, &QListWidget::itemChanged, this, Changed);
    connect(cbCopyCaption, &QCheckBox::clicked, this, Changed);
    connect(chkShowStatistic, &QCheckBox::clicked, this, Changed);
    connect(clbMeasureSettingsList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &P) { PopupMenu1->popup(clbMeasureSettingsList->mapToGlobal(P)); });
    for (QAction *A : {mniCheckAll, mniUncheckAll, mniInvertAll})
        connect(A, &QAction::triggered, this, [this, A] {
            for (int i = 0; i < clbMeasureSettingsList->count(); ++i) {
                QListWidgetItem *It = clbMeasureSettingsList->item(i);
                // A, captured by value, tells which menu entry was chosen; for Invert the new mark
                // is the opposite of the item's present one.
                const bool On = A == mniCheckAll ? true
                                : A == mniUncheckAll ? false
                                                     : It->checkState() != Qt::Checked;
                It->setCheckState(On ? Qt::Checked : Qt::Unchecked);
            }
            // itemChanged comes only for marks that really change, so this enables Apply even if
            // Check All finds them checked already.
            btnApply->setEnabled(true);
        });
    connect(btnOk, &QPushButton::clicked, this, [this] {
        // With nothing edited, OK also spares the Measurement window a refresh.
        if (btnApply->isEnabled())
            MeasureApplySettings();
        btnApply->setEnabled(false);
        close();
    });
    connect(btnApply, &QPushButton::clicked, this, [this] {
        MeasureApplySettings();
        btnApply->setEnabled(false);
    });
    // The marks are not put back here: showEvent reloads them from the table the next time the
    // window opens.
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        close();
        btnApply->setEnabled(false);
    });

    TScaleMonitor::StartIfNeed(this, FScaleMonitor);
    LngTranslateControl(this);
}

TMeasureSettingsForm::~TMeasureSettingsForm()
{
    // Null if no monitor was started, and then delete does nothing.
    delete FScaleMonitor;
}

void TMeasureSettingsForm::LayoutColumns()
{
    const TToolTypeRec *R = SettingsRow(MeasureParams.nActiveToolType);
    if (!R)
        return;
    const QFontMetrics M(clbMeasureSettingsList->font());
    int W = 0;
    // Measures the active type's whole parameter row, hidden ones included, not the list items. A
    // widest caption of 90 pixels gives cells 110 wide and 17 high.
    for (const TParam &P : R->Param)
        W = std::max(W, M.horizontalAdvance(LngTranslate(P.strNameParam)));
    W += 20;
    clbMeasureSettingsList->setGridSize(QSize(W, 17));
}

void TMeasureSettingsForm::showEvent(QShowEvent *Event)
{
    QWidget::showEvent(Event);
    MeasureRefreshSettings();
}

void TMeasureSettingsForm::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    LayoutColumns();
}

// Lists the parameters of the active tool type that the summary row also has and shows, in the
// type's order. If either row is missing, the list and title stay as they were and only the two
// check boxes are refreshed.
void MeasureRefreshSettings()
{
    TMeasureSettingsForm *F = MeasureSettingsForm;
    if (!F)
        return;
    const TToolTypeRec *R = SettingsRow(MeasureParams.nActiveToolType);
    const int32_t S = MeasureFindToolType(MeasureSummaryType);
    QListWidget *L = F->clbMeasureSettingsList;
    // Keeps the changes below from raising itemChanged, which would enable Apply with nothing
    // edited.
    const QSignalBlocker Quiet(L);
    if (R && S >= 0) {
        const TToolTypeRec &Sum = MeasureParams.ToolTypeRec[size_t(S)];
        int i = 0;
        for (const TParam &P : R->Param) {
            const int32_t K = MeasureFindParam(S, P.strNameParam);
            if (K < 0 || !Sum.Param[size_t(K)].bVisibleParam)
                continue;
            const QString Text = LngTranslate(P.strNameParam);
            // i counts list rows, not parameters: with the second of three parameters hidden, the
            // third goes to row 1.
            if (L->count() < i + 1) {
                auto *It = new QListWidgetItem(Text, L);
                It->setFlags(It->flags() | Qt::ItemIsUserCheckable);
            } else if (L->item(i)->text() != Text) {
                L->item(i)->setText(Text);
            }
            // The summary's mark wins, looked up by caption; the active type's own mark counts
            // only when no summary caption matches.
            const int32_t T = MeasureFindParamText(MeasureSummaryType, Text);
            const bool On = T >= 0 ? Sum.Param[size_t(T)].bSelectParam : P.bSelectParam;
            L->item(i)->setCheckState(On ? Qt::Checked : Qt::Unchecked);
            ++i;
        }
        // takeItem hands the item to the caller, hence the delete. Going from a type with 12 rows
        // to one with 9 removes three here.
        while (L->count() > i)
            delete L->takeItem(L->count() - 1);
        F->LayoutColumns();
        F->setWindowTitle(LngTranslate(QStringLiteral("<$Table$>: "), F->objectName()) + R->strNameToolType);
    }
    F->cbCopyCaption->setChecked(MeasureParams.bCopyCaptions);
    F->chkShowStatistic->setChecked(MeasureParams.bCalcStatistic);
}

// Stores the marks in the summary row, not in the active type's row. Without the window or a
// summary row nothing is stored, yet the hook still runs.
void MeasureApplySettings()
{
    const int32_t S = MeasureFindToolType(MeasureSummaryType);
    if (TMeasureSettingsForm *F = MeasureSettingsForm; F && S >= 0) {
        QListWidget *L = F->clbMeasureSettingsList;
        for (TParam &P : MeasureParams.ToolTypeRec[size_t(S)].Param) {
            const QString Text = LngTranslate(P.strNameParam);
            // The first list row with an equal caption decides. A summary parameter without a row
            // in the list keeps its mark.
            for (int i = 0; i < L->count(); ++i)
                if (QString::localeAwareCompare(L->item(i)->text(), Text) == 0) {
                    P.bSelectParam = L->item(i)->checkState() == Qt::Checked;
                    break;
                }
        }
        MeasureSetCopyCaptions(F->cbCopyCaption->isChecked());
        MeasureSetCalcStatistic(F->chkShowStatistic->isChecked());
    }
    // Calling an empty std::function throws, hence the test.
    if (MeasureWindowRefreshHook)
        MeasureWindowRefreshHook();
}

void MeasureCheckSummaryParams()
{
    // Without an active image buffer the image table is left alone and the selection steps still
    // run.
    if (ActImgBuff)
        MeasureBuildImgTable(ActImgBuff);
    if (MeasureFindToolType(MeasureSummaryType) < 0)
        return;
    MeasureSelectFromSummary();
    // The window shows what the configuration set, so applying it keeps that.
    MeasureRefreshSettings();
    MeasureApplySettings();
}

QWidget *MeasureSettingsCreate()
{
    // A second call returns the existing window. It has no parent, so MeasureSettingsDone has to
    // free it.
    if (!MeasureSettingsForm)
        MeasureSettingsForm = new TMeasureSettingsForm;
    return MeasureSettingsForm;
}

bool MeasureSettingsExists()
{
    return MeasureSettingsForm;
}

void MeasureShowSettings()
{
    // Registration and the stored placement belong to creation and come before the first show;
    // later calls only show the window.
    if (!MeasureSettingsForm) {
        MeasureSettingsCreate();
        WndRegisterForm(MeasureSettingsForm, QString::fromLatin1(MeasureSettingsGUID));
        WndRestoreForm(MeasureSettingsForm);
    }
    MeasureSettingsForm->show();
}

void MeasureHideSettings()
{
    if (MeasureSettingsForm)
        MeasureSettingsForm->hide();
}

void MeasureSettingsSetTopmost(bool OnTop)
{
    if (!MeasureSettingsForm)
        return;
    // Changing a window flag makes Qt hide the window, so its visibility is read first and the
    // window is shown again afterwards.
    const bool Shown = MeasureSettingsForm->isVisible();
    // Lets the repeated show leave the focus where it is.
    MeasureSettingsForm->setAttribute(Qt::WA_ShowWithoutActivating);
    MeasureSettingsForm->setWindowFlag(Qt::WindowStaysOnTopHint, OnTop);
    if (Shown)
        MeasureSettingsForm->show();
}

void MeasureSettingsInit()
{
    WndRegisterCreator(MeasureSettingsCreate, QString::fromLatin1(MeasureSettingsGUID));
}

void MeasureSettingsDone()
{
    // Deleting null does nothing, so this also works when the window was not created.
    delete MeasureSettingsForm.data();
    MeasureSettingsForm = nullptr;
    MeasureWindowRefreshHook = nullptr;
}
