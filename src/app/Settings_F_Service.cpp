// The Settings dialog's pages of the acquisition edition that keep
// program-wide values here: the scan cycle limit, its "Limited" choice and
// switches, the sensor's bit depth, raw shift, exposure switches and delays,
// the correction choices with the bad-pixel list, the goniometer position
// and the TEM synonyms, and the configurations to load at the next start.
// Their groups never show in this edition.
#include "app/Settings_F.h"

#include "app/Main_U.h"
#include "core/Format_L.h"
#include "core/ProgOptions_H.h"
#include "core/Scan_H.h"
#include "core/Sensor_H.h"
#include "core/String_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/PropEditor.h"
#include "services/Service_L_Ctrl.h"
#include "services/TEM_H.h"

#include <QtGui/QAction>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolButton>

// The check boxes of the Scan page write here straight from their clicked handlers, so a change
// holds at once.
TSettingsScan SettingsScan;
TSettingsSensor SettingsSensor;

namespace {

// An edit with up and down arrows beside it, in Row of Grid.
void SvAddStepper(QWidget *Page, QGridLayout *Grid, int Row, const char *Caption, QLineEdit *&Edit,
                  QToolButton *&Up, QToolButton *&Down)
{
    // The three references are the form's own member pointers, filled here for later use. The
    // widgets are children of Page, which deletes them. The stepper takes columns 0 to 3, so
    // callers stretch column 4 to keep it packed to the left.
    Edit = new QLineEdit(Page);
    Edit->setMaximumWidth(60);
    Up = new QToolButton(Page);
    Up->setArrowType(Qt::UpArrow);
    Down = new QToolButton(Page);
    Down->setArrowType(Qt::DownArrow);
    Grid->addWidget(new QLabel(QString::fromLatin1(Caption), Page), Row, 0);
    Grid->addWidget(Edit, Row, 1);
    Grid->addWidget(Up, Row, 2);
    Grid->addWidget(Down, Row, 3);
}

} // namespace

// ---------------------------------------------------------------------------
// Page "Scan"

void TSettingsForm::BuildScanPage()
{
    QWidget *Page = PageOf(QStringLiteral("<$Scan$>"));
    auto *L = new QVBoxLayout(Page);
    auto *Cycle = new QHBoxLayout;
    rbtnScanNonstop = new QRadioButton(QStringLiteral("Nonstop"), Page);
    // The two radio buttons share the parent Page, which makes them exclude each other without a
    // button group.
    rbtnScanLimited = new QRadioButton(QStringLiteral("Limited"), Page);
    Cycle->addWidget(rbtnScanNonstop);
    Cycle->addWidget(rbtnScanLimited);
    Cycle->addStretch(1);
    L->addLayout(Cycle);
    auto *Grid = new QGridLayout;
    SvAddStepper(Page, Grid, 0, "Cycle limit", edCycleLimit, UpDnCycleLimitUp, UpDnCycleLimitDown);
    Grid->setColumnStretch(4, 1);
    SetKeyFilter(edCycleLimit, TSettingsKeyFilter::Unsigned);
    L->addLayout(Grid);
    L->addWidget(chbxRestoreScanPos);
    // Each row holds the address of the member pointer, because the box itself is made only in the
    // loop below, and a pointer to the bool of SettingsScan that the box switches. A further
    // switch needs one more row and nothing else in this method.
    const std::pair<QCheckBox **, std::pair<const char *, bool TSettingsScan::*>> Boxes[] = {
        {&chbxStoreCopy, {"Store copy of image after each operation", &TSettingsScan::StoreCopyAfterOperation}},
        {&chbxOneScanAfterPrepare,
         {"OneScan After Prepare Reference Images", &TSettingsScan::OneScanAfterPrepareRef}},
        {&chbxStartSearchMode2, {"Start Search With Mode II", &TSettingsScan::StartSearchWithMode2}}};
    for (const auto &[Box, Def] : Boxes) {
        *Box = new QCheckBox(QString::fromLatin1(Def.first), Page);
        L->addWidget(*Box);
        // Field is a copy of the member pointer. Boxes is a local array that is gone when this
        // method returns, so the handler must not refer to it.
        connect(*Box, &QCheckBox::clicked, this, [Field = Def.second](bool On) { SettingsScan.*Field = On; });
    }
    L->addStretch(1);
    // Enter goes through the same method as the arrows, with a step of 0, so typed text meets the
    // same limits of 1 to the image count.
    connect(edCycleLimit, &QLineEdit::returnPressed, this, [this] { StepCycleLimit(0); });
    connect(UpDnCycleLimitUp, &QToolButton::clicked, this, [this] { StepCycleLimit(1); });
    connect(UpDnCycleLimitDown, &QToolButton::clicked, this, [this] { StepCycleLimit(-1); });
    // Toggled rather than clicked: choosing Nonstop also unchecks Limited, which emits
    // toggled(false) here but no click. One connection thus serves both buttons and stores -1 for
    // limited and 0 for nonstop.
    connect(rbtnScanLimited, &QRadioButton::toggled, this, [this](bool On) {
        MainScanSettings.cfgScanLimitMode = On ? -1 : 0;
        UpdateDefScanMode();
    });
    // Comes last, since it uses the radio buttons, the edit and the arrows made above.
    LoadScanPage();
}

// Shows the stored scan values without writing them back.
void TSettingsForm::LoadScanPage()
{
    // Without the blocker, setChecked would run the toggled handler and rewrite cfgScanLimitMode;
    // another nonzero mode than -1 would be turned into -1 just by showing the page.
    const QSignalBlocker Block(rbtnScanLimited);
    const bool Limited = MainScanSettings.cfgScanLimitMode != 0;
    rbtnScanLimited->setChecked(Limited);
    // Qt ignores setChecked(false) on the checked button of an exclusive pair. When going from
    // limited to nonstop it is therefore this line, not the one before, that unchecks Limited.
    rbtnScanNonstop->setChecked(!Limited);
    // A stored limit of 0 or less is shown as 1, the lowest the stepper allows; the stored number
    // itself is left alone.
    edCycleLimit->setText(QString::number(std::max(1, MainScanSettings.cfgScanLimit)));
    // The toggled handler is blocked here, so the enabled state has to be brought up to date by
    // hand.
    UpdateDefScanMode();
}

// Lets the limit be edited only while Limited is chosen. It reads the radio button, not the stored
// mode, so the button must be set before the call.
void TSettingsForm::UpdateDefScanMode()
{
    const bool Limited = rbtnScanLimited->isChecked();
    // The casts give the braced list a single element type; with mixed pointer types the loop
    // would not compile.
    for (QWidget *W : {static_cast<QWidget *>(edCycleLimit), static_cast<QWidget *>(UpDnCycleLimitUp),
                       static_cast<QWidget *>(UpDnCycleLimitDown)})
        W->setEnabled(Limited);
}

void TSettingsForm::StepCycleLimit(int32_t Step)
{
    // The limit counts images of the active buffer: 1 .. its image count.
    const int32_t Count = ActImgBuff ? ImgBuffGetCount(ActImgBuff) : 1;
    // With 20 images the limits passed are 1 and 20. Without a buffer, or with an empty one, they
    // are 1 and 1, so the upper limit does not fall below the lower one.
    SvcLabeledEditStepValue(edCycleLimit, 1, std::max(1, Count), Step, MainScanSettings.cfgScanLimit);
}

// ---------------------------------------------------------------------------
// Sensor pages

void TSettingsForm::BuildSensorPages()
{
    QWidget *Page = PageOf(QStringLiteral("<$Parameters$>"));
    auto *L = new QVBoxLayout(Page);
    auto *Bits = new QGroupBox(QStringLiteral("Bits"), Page);
    auto *Grid = new QGridLayout(Bits);
    SvAddStepper(Bits, Grid, 0, "Bits", edCCDbits, UpDnCCDbitsUp, UpDnCCDbitsDown);
    SvAddStepper(Bits, Grid, 1, "Shift", edShiftBitsNum, UpDnShiftUp, UpDnShiftDown);
    Grid->setColumnStretch(4, 1);
    // Both numbers change through the arrows only, so no Enter handler is connected for them.
    for (QLineEdit *E : {edCCDbits, edShiftBitsNum})
        E->setReadOnly(true);
    L->addWidget(Bits);
    chbxSeparateExp = new QCheckBox(QStringLiteral("Common Exposure"), Page);
    chbxBinFactor = new QCheckBox(QStringLiteral("Binning factor"), Page);
    L->addWidget(chbxSeparateExp);
    L->addWidget(chbxBinFactor);
    L->addStretch(1);

    // Does nothing without a sensor description, as there is then no value to step. The result
    // goes straight into BitsPerPixel, which is also the upper limit for the shift below.
    auto StepBits = [this](int32_t Step) {
        if (!ActSensorHdr)
            return;
        // The fields are read only: a step starts from the value itself.
        edCCDbits->setText(QString::number(ActSensorHdr->BitsPerPixel));
        SvcEditStepValue(edCCDbits, 8, 16, Step, ActSensorHdr->BitsPerPixel);
    };
    // The raw signal is shifted by at most its own number of bits.
    auto StepShift = [this](int32_t Step) {
        // With 12 bits per pixel the limits passed for the shift are 0 and 12. Without a sensor
        // description, or with a negative bit number, both are 0.
        const int32_t Bits = ActSensorHdr ? std::max(0, ActSensorHdr->BitsPerPixel) : 0;
        edShiftBitsNum->setText(QString::number(MainCfgSettings.ShiftBitsNum));
        SvcEditStepValue(edShiftBitsNum, 0, Bits, Step, MainCfgSettings.ShiftBitsNum);
    };
    // The lambdas are captured by value, because StepBits and StepShift are locals of this method
    // while the connections live on. Each copy holds no more than the form's pointer.
    connect(UpDnCCDbitsUp, &QToolButton::clicked, this, [StepBits] { StepBits(1); });
    connect(UpDnCCDbitsDown, &QToolButton::clicked, this, [StepBits] { StepBits(-1); });
    connect(UpDnShiftUp, &QToolButton::clicked, this, [StepShift] { StepShift(1); });
    connect(UpDnShiftDown, &QToolButton::clicked, this, [StepShift] { StepShift(-1); });
    connect(chbxSeparateExp, &QCheckBox::clicked, this, [this](bool On) {
        if (ActSensorHdr)
            ActSensorHdr->bIsSingleExposure = On;
        // The binning switch has a meaning on screen only together with the box above it, so it is
        // shown and hidden with it, here and in LoadSensorPages. Hiding it leaves bUseBinFactor as
        // it was.
        chbxBinFactor->setVisible(On);
    });
    connect(chbxBinFactor, &QCheckBox::clicked, this, [](bool On) {
        if (ActSensorHdr)
            ActSensorHdr->bUseBinFactor = On;
    });

    QWidget *Corr = PageOf(QStringLiteral("<$Correction$>"));
    auto *C = new QVBoxLayout(Corr);
    chkDoPixelCorrection = new QCheckBox(QStringLiteral("Do correction on scan"), Corr);
    cbF2C = new QCheckBox(QStringLiteral("first 2 columns"), Corr);
    auto *Combos = new QGridLayout;
    // Returns the new box so that the caller can keep it in its member. Row is the line in the
    // grid that the threshold also uses, so the combos take rows 0 to 3 and the threshold row 4.
    const auto AddCombo = [Corr, Combos](int Row, const char *Caption, const QStringList &Items) {
        auto *Box = new QComboBox(Corr);
        Box->addItems(Items);
        Combos->addWidget(new QLabel(QString::fromLatin1(Caption), Corr), Row, 0);
        Combos->addWidget(Box, Row, 1);
        return Box;
    };
    // The position of an item is the number that gets stored: None is 0, Horizontal 1, Vertical 2.
    // Reordering the items would change the meaning of settings already stored.
    cbFlipCorr = AddCombo(0, "Flip", {QStringLiteral("None"), QStringLiteral("Horizontal"), QStringLiteral("Vertical")});
    // The index is stored, not the angle: choosing 180 stores 2.
    cbRotateCorr = AddCombo(1, "Rotate", {QStringLiteral("0"), QStringLiteral("90"), QStringLiteral("180"),
                                          QStringLiteral("270")});
    cbPxlCorrType = AddCombo(2, "Correction type",
                             {QStringLiteral("Pixel"), QStringLiteral("Row"), QStringLiteral("Column")});
    // Starts empty; LoadSensorPages fills it with the names of the hard modes.
    cbTiming = AddCombo(3, "Timing", {});
    edBadPxlThreshold = new QLineEdit(Corr);
    SetKeyFilter(edBadPxlThreshold, TSettingsKeyFilter::Decimal);
    btnMean = new QPushButton(QStringLiteral("Mean"), Corr);
    Combos->addWidget(new QLabel(QStringLiteral("Threshold"), Corr), 4, 0);
    Combos->addWidget(edBadPxlThreshold, 4, 1);
    Combos->addWidget(btnMean, 4, 2);
    Combos->setColumnStretch(3, 1);
    lbBadPixels = new QListWidget(Corr);
    lblBadPixelsAmount = new QLabel(Corr);
    C->addLayout(Combos);
    C->addWidget(chkDoPixelCorrection);
    C->addWidget(cbF2C);
    C->addWidget(lbBadPixels, 1);
    C->addWidget(lblBadPixelsAmount);
    connect(chkDoPixelCorrection, &QCheckBox::clicked, this,
            [](bool On) { MainScanSettings.cfgDoPixelCorr = On ? 1 : 0; });
    connect(cbF2C, &QCheckBox::clicked, this, [](bool On) { MainScanSettings.cfgFirstColumnCorr = On ? 1 : 0; });
    // Activated, not currentIndexChanged: only the user's choice stores.
    connect(cbFlipCorr, &QComboBox::activated, this, [](int I) { MainScanSettings.cfgFlipOnScanMode = I; });
    connect(cbRotateCorr, &QComboBox::activated, this, [](int I) { MainScanSettings.cfgRotateOnScanMode = I; });
    connect(cbPxlCorrType, &QComboBox::activated, this, [](int I) { SettingsSensor.PxlCorrType = I; });
    // SetCurrHardMode reloads the pages and so clears and refills this very box. That does not
    // lead back here, because activated is not emitted for changes made in code.
    connect(cbTiming, &QComboBox::activated, this, [this](int I) { SetCurrHardMode(I); });
    connect(btnMean, &QPushButton::clicked, this, [this] { ShowActiveImageMean(); });
    // With this policy the list builds its context menu from the actions added to it below, so no
    // menu object is needed.
    lbBadPixels->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *Delete = new QAction(QStringLiteral("Delete"), lbBadPixels);
    auto *Clear = new QAction(QStringLiteral("Clear"), lbBadPixels);
    Delete->setObjectName(QStringLiteral("mnDeleteBadPixel"));
    Clear->setObjectName(QStringLiteral("mnClearBadPixels"));
    lbBadPixels->addAction(Delete);
    lbBadPixels->addAction(Clear);
    connect(Delete, &QAction::triggered, this, [this] {
        // Deleting a list item also takes it out of its list. With no current item the pointer is
        // null and the delete does nothing.
        delete lbBadPixels->currentItem();
        ShowBadPixelsAmount();
    });
    connect(Clear, &QAction::triggered, this, [this] {
        lbBadPixels->clear();
        // FCurrHardMode may lie outside HardModes, for instance when there are no modes; then only
        // the shown list is emptied.
        if (FCurrHardMode >= 0 && FCurrHardMode < int32_t(HardModes.size())) {
            // The table and its text form are cleared together so that they go on describing the
            // same pixels. LoadSensorPages fills the list from the text form.
            HardModes[size_t(FCurrHardMode)].PxlCorrTbl.clear();
            HardModes[size_t(FCurrHardMode)].PxlCorrStrList.clear();
        }
        ShowBadPixelsAmount();
    });
    // The delay grid is made before the load, which skips the grid while sgDelay is null.
    BuildDelayRows();
    LoadSensorPages();
}

namespace {
// The Delay rows and the sensor description's fields they hold, in order.
struct TSvDelayRow {
    // Key of the row in the grid. Its caption is the same text without the leading underscore.
    const char *Ident;
    // Pointer to member, so one table serves whichever sensor description is active at the time of
    // use.
    int32_t tSensorHdr::*Field;
};
// Building, loading and storing all run over this table, so a new delay needs one more entry here.
// Idents and field names do not match letter for letter, so the pairs have to be written out. The
// order here is the order of rows on the page.
const TSvDelayRow SvDelayRows[] = {
    {"_SetTrigOFFOnStopSearchDelay", &tSensorHdr::nAfterSetTrigOFFOnStopSearchDelay},
    {"_SetTimingOnStopSearchDelay", &tSensorHdr::nAfterSetTimingOnStopSearchDelay},
    {"_SetExpOnStopSearchDelay", &tSensorHdr::nAfterSetExposureOnStopSearchDelay},
    {"_SetTrigOnStopSearchDelay", &tSensorHdr::nAfterSetTrigOnStopSearchDelay},
    {"_OnSetTrigOFFOnStopNorm", &tSensorHdr::nAfterSetTrigOFFOnStopNormScanDelay},
    {"_OnSetTimingOnStartSearch", &tSensorHdr::nAfterSetTimingOnStartSearchDelay},
    {"_OnSetExpOnStartSearch", &tSensorHdr::nAfterSetExpOnStartSearchDelay},
    {"_AfterSetTrigSingleDelay", &tSensorHdr::nBeforeTrigSingleTimeOut},
    {"_AfterSetExpForTrigON", &tSensorHdr::nAfterSetExpForTrigON},
    {"_AfterSetExpForTrigSINGLE", &tSensorHdr::nAfterSetExpForTrigSINGLE},
};
} // namespace

// The sensor's delays in milliseconds, one integer row each.
void TSettingsForm::BuildDelayRows()
{
    sgDelay = NewGrid(QStringLiteral("<$Delay$>"), 200, 50);
    TPropEditor &PE = *sgDelay;
    PE.BeginUpdatePropEditor();
    // The rows are made even without a sensor description and then start at 0, so a description
    // that arrives later only needs LoadSensorPages to fill them.
    for (const TSvDelayRow &R : SvDelayRows)
        PE.AddInteger(QString::fromLatin1(R.Ident), QString::fromLatin1(R.Ident).mid(1),
                      ActSensorHdr ? (*ActSensorHdr).*R.Field : 0);
    PE.EndUpdatePropEditor();
    // Attached after the rows are added, so the handler deals with changes to finished rows.
    AttachChanges(PE, [this](const QString &Ident) {
        if (!ActSensorHdr)
            return;
        // Finds the field by the row's key, ignoring case. An ident that is not in the table
        // changes nothing.
        for (const TSvDelayRow &R : SvDelayRows)
            if (Ident.compare(QLatin1String(R.Ident), Qt::CaseInsensitive) == 0)
                (*ActSensorHdr).*R.Field = sgDelay->GetInteger(Ident, (*ActSensorHdr).*R.Field);
    });
}

// Brings all sensor pages in line with the stored values: the delays, bits, exposure switches,
// combos and bad pixels of the current hard mode. It can run again at any time after
// BuildSensorPages has made the widgets, and SetCurrHardMode relies on that. The boxes and combos
// need no signal blockers, as their handlers listen to clicked and activated, which only the user
// causes.
void TSettingsForm::LoadSensorPages()
{
    if (ActSensorHdr && sgDelay)
        for (const TSvDelayRow &R : SvDelayRows)
            sgDelay->SetInteger(QString::fromLatin1(R.Ident), (*ActSensorHdr).*R.Field);
    // Without a sensor description these fields keep what they show.
    if (ActSensorHdr) {
        edCCDbits->setText(QString::number(ActSensorHdr->BitsPerPixel));
        chbxSeparateExp->setChecked(ActSensorHdr->bIsSingleExposure);
        chbxBinFactor->setChecked(ActSensorHdr->bUseBinFactor);
        chbxBinFactor->setVisible(ActSensorHdr->bIsSingleExposure);
    }
    edShiftBitsNum->setText(QString::number(MainCfgSettings.ShiftBitsNum));
    // A stored index no item has shows no item; the value stays as it is.
    const auto ShowIndex = [](QComboBox *Box, int32_t Index) {
        // For the four rotations, indexes 0 to 3 select an item, while 4 or -5 gives -1, which
        // leaves the box blank.
        Box->setCurrentIndex(Index >= 0 && Index < Box->count() ? Index : -1);
    };
    ShowIndex(cbFlipCorr, MainScanSettings.cfgFlipOnScanMode);
    ShowIndex(cbRotateCorr, MainScanSettings.cfgRotateOnScanMode);
    ShowIndex(cbPxlCorrType, SettingsSensor.PxlCorrType);
    // Cleared first, because the method runs repeatedly and the names would otherwise pile up.
    cbTiming->clear();
    for (const tHardMode &M : HardModes)
        cbTiming->addItem(M.stModeName);
    ShowIndex(cbTiming, FCurrHardMode);
    chkDoPixelCorrection->setChecked(MainScanSettings.cfgDoPixelCorr != 0);
    cbF2C->setChecked(MainScanSettings.cfgFirstColumnCorr != 0);
    // The list belongs to one hard mode, so the former mode's pixels must go even when the new
    // index is not valid.
    lbBadPixels->clear();
    if (FCurrHardMode >= 0 && FCurrHardMode < int32_t(HardModes.size()))
        lbBadPixels->addItems(HardModes[size_t(FCurrHardMode)].PxlCorrStrList);
    ShowBadPixelsAmount();
}

// Makes another hard mode current and shows its bad pixels. An index outside HardModes is ignored
// and the former mode stays, so a valid FCurrHardMode is not replaced by an invalid one here.
void TSettingsForm::SetCurrHardMode(int32_t Mode)
{
    if (Mode < 0 || Mode >= int32_t(HardModes.size()))
        return;
    FCurrHardMode = Mode;
    LoadSensorPages();
}

void TSettingsForm::ShowActiveImageMean()
{
    // With no image there is no mean, and the threshold keeps its text.
    if (!ActImgBuff || ImgBuffGetCount(ActImgBuff) <= 0)
        return;
    const int32_t Index = ImgBuffGetActive(ActImgBuff);
    // The statistics are brought up to date before they are read, so that the mean belongs to the
    // present image data.
    ImgUpdateStat(ActImgBuff, Index);
    double Min = 0, Max = 0, Mean = 0;
    ImgGetMinMaxMean(ActImgBuff, Index, Min, Max, Mean);
    // Only the edit's text is set; the mean is offered as a threshold that the user can still
    // change.
    edBadPxlThreshold->setText(StrFloatToText(Mean, FloatPrecision, DigitsPrecision, true));
}

// Counts the rows of the list widget, not the stored table, so it has to be called after each
// change to the list.
void TSettingsForm::ShowBadPixelsAmount()
{
    lblBadPixelsAmount->setText(
        LngTranslateFmt(QStringLiteral("<$Amount = $> %d"), {int32_t(lbBadPixels->count())}, objectName()));
}

// ---------------------------------------------------------------------------
// Page "Configurations"

void TSettingsForm::BuildConfigurationsPage()
{
    QWidget *Page = PageOf(QStringLiteral("<$Configurations$>"));
    auto *L = new QVBoxLayout(Page);
    L->addWidget(new QLabel(QStringLiteral("Check settings for load on next program start"), Page));
    chlbConfigurations = new QListWidget(Page);
    L->addWidget(chlbConfigurations, 1);
    auto *Btns = new QHBoxLayout;
    // Copy, Delete and Confirm have no action in this edition.
    for (const char *Caption : {"Copy", "Delete", "Confirm"})
        Btns->addWidget(new QPushButton(QString::fromLatin1(Caption), Page));
    L->addLayout(Btns);
    // One entry at most is ticked.
    connect(chlbConfigurations, &QListWidget::itemChanged, this, [this](QListWidgetItem *Entry) {
        // Unticking needs no work, so it is possible to have no entry ticked at all.
        if (Entry->checkState() != Qt::Checked)
            return;
        // Unticking the others would otherwise emit itemChanged for each of them and enter this
        // handler again. The blocker silences the list widget only; its model still tells the view
        // to repaint.
        const QSignalBlocker Block(chlbConfigurations);
        for (int I = 0; I < chlbConfigurations->count(); ++I)
            if (chlbConfigurations->item(I) != Entry)
                chlbConfigurations->item(I)->setCheckState(Qt::Unchecked);
    });
}

// ---------------------------------------------------------------------------
// Pages "Goniometer" and "Synonyms" of the TEM group

std::vector<TTemSynonym> SettingsTemSynonyms;

namespace {
// The index in this array is the axis number used throughout: 0 is T, 1 to 3 are X, Y and Z. Pos
// in LoadTemPages, lblGonCur and edGonNew follow the same order.
const char *const SvGonAxes[4] = {"T", "X", "Y", "Z"};
} // namespace

void TSettingsForm::BuildTemPages()
{
    QWidget *Gon = PageOf(QStringLiteral("<$Goniometer$>"));
    auto *G = new QGridLayout(Gon);
    G->addWidget(new QLabel(QStringLiteral("Current"), Gon), 0, 1);
    G->addWidget(new QLabel(QStringLiteral("New"), Gon), 0, 2);
    for (int32_t Axis = 0; Axis < 4; ++Axis) {
        // Row 0 holds the headings, so axis 0 goes to row 1 and axis 3 to row 4.
        const int Row = Axis + 1;
        G->addWidget(new QLabel(QString::fromLatin1(SvGonAxes[Axis]), Gon), Row, 0);
        // A reference to the array's slot, so the assignment below fills the member itself.
        QLabel *&Cur = lblGonCur[size_t(Axis)];
        Cur = new QLabel(Gon);
        Cur->setObjectName(QStringLiteral("lblGonCur") + QLatin1String(SvGonAxes[Axis]));
        // The form receives the label's events first; the object name, such as lblGonCurX, tells
        // the labels apart.
        Cur->installEventFilter(this);
        G->addWidget(Cur, Row, 1);
        QLineEdit *&New = edGonNew[size_t(Axis)];
        New = new QLineEdit(Gon);
        New->setMaximumWidth(80);
        SetKeyFilter(New, TSettingsKeyFilter::Signed);
        G->addWidget(New, Row, 2);
    }
    // The up-downs of the new X and Y refuse every change: no connection.
    const std::pair<QToolButton **, QToolButton **> UpDowns[] = {{&UpDnGonNewXUp, &UpDnGonNewXDown},
                                                                 {&UpDnGonNewYUp, &UpDnGonNewYDown}};
    for (int Row = 0; Row < 2; ++Row) {
        *UpDowns[Row].first = new QToolButton(Gon);
        (*UpDowns[Row].first)->setArrowType(Qt::UpArrow);
        *UpDowns[Row].second = new QToolButton(Gon);
        (*UpDowns[Row].second)->setArrowType(Qt::DownArrow);
        // Row 0 of UpDowns is X, which stands in grid row 2, and row 1 is Y in grid row 3; hence
        // the offset of 2.
        G->addWidget(*UpDowns[Row].first, Row + 2, 3);
        G->addWidget(*UpDowns[Row].second, Row + 2, 4);
    }
    edGonStep = new QLineEdit(Gon);
    edGonStep->setMaximumWidth(80);
    SetKeyFilter(edGonStep, TSettingsKeyFilter::Unsigned);
    G->addWidget(new QLabel(QStringLiteral("Step"), Gon), 5, 0);
    G->addWidget(edGonStep, 5, 2);
    btnGonCopyTilt = new QPushButton(QStringLiteral("Copy T"), Gon);
    btnGonCopyXYZ = new QPushButton(QStringLiteral("Copy X, Y, Z"), Gon);
    G->addWidget(btnGonCopyTilt, 6, 1);
    G->addWidget(btnGonCopyXYZ, 6, 2);
    G->setColumnStretch(5, 1);
    G->setRowStretch(7, 1);
    connect(btnGonCopyTilt, &QPushButton::clicked, this, [this] { CopyGonPosition(0); });
    // Axis 0, the tilt, has its own button, so this loop starts at 1.
    connect(btnGonCopyXYZ, &QPushButton::clicked, this, [this] {
        for (int32_t Axis = 1; Axis < 4; ++Axis)
            CopyGonPosition(Axis);
    });

    QWidget *Syn = PageOf(QStringLiteral("<$Synonyms$>"));
    auto *S = new QVBoxLayout(Syn);
    sgSynonyms = new QTableWidget(0, 3, Syn);
    sgSynonyms->setHorizontalHeaderLabels({QStringLiteral("No"), QStringLiteral("Name"), QStringLiteral("Synonym")});
    sgSynonyms->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::AnyKeyPressed);
    btnSynonymsDefault = new QPushButton(QStringLiteral("Restore default"), Syn); // no action in this edition
    S->addWidget(sgSynonyms, 1);
    S->addWidget(btnSynonymsDefault, 0, Qt::AlignRight);
    // Enter confirms the edit; Esc ends it and empties the row's synonym.
    connect(sgSynonyms->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget *, QAbstractItemDelegate::EndEditHint Hint) {
                // Qt's delegate gives SubmitModelCache for Enter and RevertModelCache for Esc.
                // Leaving the editor by a click elsewhere or by Tab gives another hint and so does
                // not count as confirmed.
                FSynonymConfirmed = Hint == QAbstractItemDelegate::SubmitModelCache;
                if (Hint == QAbstractItemDelegate::RevertModelCache)
                    if (QTableWidgetItem *Item = sgSynonyms->item(sgSynonyms->currentRow(), 2))
                        Item->setText(QString());
            });
    connect(sgSynonyms, &QTableWidget::itemChanged, this, [](QTableWidgetItem *Item) {
        const size_t Row = size_t(Item->row());
        // Only the synonym column is stored, and the row number is the index into
        // SettingsTemSynonyms. The size check covers a table with more rows than the list has
        // entries.
        if (Item->column() == 2 && Row < SettingsTemSynonyms.size())
            SettingsTemSynonyms[Row].Synonym = Item->text();
    });
    LoadTemPages();
}

// Shows the goniometer position and rebuilds the synonym table. The table's rows must stay in the
// order of SettingsTemSynonyms, because an edit is stored by row number.
void TSettingsForm::LoadTemPages()
{
    const int32_t Pos[4] = {TEMparams.GonPosT, TEMparams.GonPosX, TEMparams.GonPosY, TEMparams.GonPosZ};
    for (size_t Axis = 0; Axis < 4; ++Axis)
        lblGonCur[Axis]->setText(QString::number(Pos[Axis]));

    // Filling the cells would otherwise emit itemChanged and write the texts back into the list
    // being read.
    const QSignalBlocker Block(sgSynonyms);
    sgSynonyms->setRowCount(int(SettingsTemSynonyms.size()));
    for (int Row = 0; Row < sgSynonyms->rowCount(); ++Row) {
        const TTemSynonym &T = SettingsTemSynonyms[size_t(Row)];
        const QString Texts[3] = {QString::number(Row + 1), T.Name, T.Synonym};
        for (int Col = 0; Col < 3; ++Col) {
            auto *Item = new QTableWidgetItem(Texts[Col]);
            // The number and the name cannot be edited; only the synonym keeps the editable flag.
            if (Col < 2)
                Item->setFlags(Item->flags() & ~Qt::ItemIsEditable);
            // The table takes ownership of the item and deletes the one that was in the cell, so
            // repeated loads do not gather items.
            sgSynonyms->setItem(Row, Col, Item);
        }
    }
}

void TSettingsForm::CopyGonPosition(int32_t Axis)
{
    // Copies the text as shown in the label, so the new position equals what the user sees even if
    // TEMparams has changed since the last load. Other axis numbers are ignored.
    if (Axis >= 0 && Axis < 4)
        edGonNew[size_t(Axis)]->setText(lblGonCur[size_t(Axis)]->text());
}
