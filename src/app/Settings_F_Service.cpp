// The Settings dialog's pages of the acquisition edition that keep
// program-wide values here: the scan cycle limit and switches, the sensor's
// bit depth, raw shift and exposure switches, the pixel-correction switches
// with the bad-pixel list, and the configurations to load at the next start.
// Their groups never show in this edition.
#include "app/Settings_F.h"

#include "app/Main_U.h"
#include "core/Format_L.h"
#include "core/Scan_H.h"
#include "core/Sensor_H.h"
#include "imagebuffer/ImgBuff_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Service_L_Ctrl.h"

#include <QtGui/QAction>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

TSettingsScan SettingsScan;

namespace {

// An edit with up and down arrows beside it, in Row of Grid.
void SvAddStepper(QWidget *Page, QGridLayout *Grid, int Row, const char *Caption, QLineEdit *&Edit,
                  QToolButton *&Up, QToolButton *&Down)
{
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
    auto *Grid = new QGridLayout;
    SvAddStepper(Page, Grid, 0, "Cycle limit", edCycleLimit, UpDnCycleLimitUp, UpDnCycleLimitDown);
    Grid->setColumnStretch(4, 1);
    SetKeyFilter(edCycleLimit, TSettingsKeyFilter::Unsigned);
    L->addLayout(Grid);
    L->addWidget(chbxRestoreScanPos);
    const std::pair<QCheckBox **, std::pair<const char *, bool TSettingsScan::*>> Boxes[] = {
        {&chbxStoreCopy, {"Store copy of image after each operation", &TSettingsScan::StoreCopyAfterOperation}},
        {&chbxOneScanAfterPrepare,
         {"OneScan After Prepare Reference Images", &TSettingsScan::OneScanAfterPrepareRef}},
        {&chbxStartSearchMode2, {"Start Search With Mode II", &TSettingsScan::StartSearchWithMode2}}};
    for (const auto &[Box, Def] : Boxes) {
        *Box = new QCheckBox(QString::fromLatin1(Def.first), Page);
        L->addWidget(*Box);
        connect(*Box, &QCheckBox::clicked, this, [Field = Def.second](bool On) { SettingsScan.*Field = On; });
    }
    L->addStretch(1);
    edCycleLimit->setText(QString::number(std::max(1, MainScanSettings.cfgScanLimit)));
    connect(edCycleLimit, &QLineEdit::returnPressed, this, [this] { StepCycleLimit(0); });
    connect(UpDnCycleLimitUp, &QToolButton::clicked, this, [this] { StepCycleLimit(1); });
    connect(UpDnCycleLimitDown, &QToolButton::clicked, this, [this] { StepCycleLimit(-1); });
}

void TSettingsForm::StepCycleLimit(int32_t Step)
{
    // The limit counts images of the active buffer: 1 .. its image count.
    const int32_t Count = ActImgBuff ? ImgBuffGetCount(ActImgBuff) : 1;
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
    for (QLineEdit *E : {edCCDbits, edShiftBitsNum})
        E->setReadOnly(true);
    L->addWidget(Bits);
    chbxSeparateExp = new QCheckBox(QStringLiteral("Common Exposure"), Page);
    chbxBinFactor = new QCheckBox(QStringLiteral("Binning factor"), Page);
    L->addWidget(chbxSeparateExp);
    L->addWidget(chbxBinFactor);
    L->addStretch(1);

    auto StepBits = [this](int32_t Step) {
        if (!ActSensorHdr)
            return;
        // The fields are read only: a step starts from the value itself.
        edCCDbits->setText(QString::number(ActSensorHdr->BitsPerPixel));
        SvcEditStepValue(edCCDbits, 8, 16, Step, ActSensorHdr->BitsPerPixel);
    };
    // The raw signal is shifted by at most its own number of bits.
    auto StepShift = [this](int32_t Step) {
        const int32_t Bits = ActSensorHdr ? std::max(0, ActSensorHdr->BitsPerPixel) : 0;
        edShiftBitsNum->setText(QString::number(MainCfgSettings.ShiftBitsNum));
        SvcEditStepValue(edShiftBitsNum, 0, Bits, Step, MainCfgSettings.ShiftBitsNum);
    };
    connect(UpDnCCDbitsUp, &QToolButton::clicked, this, [StepBits] { StepBits(1); });
    connect(UpDnCCDbitsDown, &QToolButton::clicked, this, [StepBits] { StepBits(-1); });
    connect(UpDnShiftUp, &QToolButton::clicked, this, [StepShift] { StepShift(1); });
    connect(UpDnShiftDown, &QToolButton::clicked, this, [StepShift] { StepShift(-1); });
    connect(chbxSeparateExp, &QCheckBox::clicked, this, [this](bool On) {
        if (ActSensorHdr)
            ActSensorHdr->bIsSingleExposure = On;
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
    lbBadPixels = new QListWidget(Corr);
    lblBadPixelsAmount = new QLabel(Corr);
    C->addWidget(chkDoPixelCorrection);
    C->addWidget(cbF2C);
    C->addWidget(lbBadPixels, 1);
    C->addWidget(lblBadPixelsAmount);
    connect(chkDoPixelCorrection, &QCheckBox::clicked, this,
            [](bool On) { MainScanSettings.cfgDoPixelCorr = On ? 1 : 0; });
    connect(cbF2C, &QCheckBox::clicked, this, [](bool On) { MainScanSettings.cfgFirstColumnCorr = On ? 1 : 0; });
    lbBadPixels->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *Delete = new QAction(QStringLiteral("Delete"), lbBadPixels);
    auto *Clear = new QAction(QStringLiteral("Clear"), lbBadPixels);
    Delete->setObjectName(QStringLiteral("mnDeleteBadPixel"));
    Clear->setObjectName(QStringLiteral("mnClearBadPixels"));
    lbBadPixels->addAction(Delete);
    lbBadPixels->addAction(Clear);
    connect(Delete, &QAction::triggered, this, [this] {
        delete lbBadPixels->currentItem();
        ShowBadPixelsAmount();
    });
    connect(Clear, &QAction::triggered, this, [this] {
        lbBadPixels->clear();
        if (FCurrHardMode >= 0 && FCurrHardMode < int32_t(HardModes.size())) {
            HardModes[size_t(FCurrHardMode)].PxlCorrTbl.clear();
            HardModes[size_t(FCurrHardMode)].PxlCorrStrList.clear();
        }
        ShowBadPixelsAmount();
    });
    LoadSensorPages();
}

void TSettingsForm::LoadSensorPages()
{
    if (ActSensorHdr) {
        edCCDbits->setText(QString::number(ActSensorHdr->BitsPerPixel));
        chbxSeparateExp->setChecked(ActSensorHdr->bIsSingleExposure);
        chbxBinFactor->setChecked(ActSensorHdr->bUseBinFactor);
        chbxBinFactor->setVisible(ActSensorHdr->bIsSingleExposure);
    }
    edShiftBitsNum->setText(QString::number(MainCfgSettings.ShiftBitsNum));
    chkDoPixelCorrection->setChecked(MainScanSettings.cfgDoPixelCorr != 0);
    cbF2C->setChecked(MainScanSettings.cfgFirstColumnCorr != 0);
    lbBadPixels->clear();
    if (FCurrHardMode >= 0 && FCurrHardMode < int32_t(HardModes.size()))
        lbBadPixels->addItems(HardModes[size_t(FCurrHardMode)].PxlCorrStrList);
    ShowBadPixelsAmount();
}

void TSettingsForm::SetCurrHardMode(int32_t Mode)
{
    if (Mode < 0 || Mode >= int32_t(HardModes.size()))
        return;
    FCurrHardMode = Mode;
    LoadSensorPages();
}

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
        if (Entry->checkState() != Qt::Checked)
            return;
        const QSignalBlocker Block(chlbConfigurations);
        for (int I = 0; I < chlbConfigurations->count(); ++I)
            if (chlbConfigurations->item(I) != Entry)
                chlbConfigurations->item(I)->setCheckState(Qt::Unchecked);
    });
}
