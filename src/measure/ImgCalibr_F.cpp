/*
 * Runs the calibration dialog, one shared window that works on whichever image CalibrActiveImage
 * reports at the moment. UpdateForm is the centre: it reads length, magnification and unit for
 * that image and fills the fields, and most handlers change something and then call it again.
 * CalibrShowForm hands over the magnification table before showing, because UpdateForm and
 * CalibrApply do nothing without one. Showing the form switches the image to a tool suited to the
 * open tab, and closing it puts the earlier tool type back.
 */
#include "measure/ImgCalibr_F.h"

#include "core/Events_H.h"
#include "core/Format_L.h"
#include "core/ProgOptions_H.h"
#include "core/Service_L.h"
#include "core/String_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgMetric_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "measure/ImgCalibr_L.h"
#include "platform/FormatSettings.h"
#include "platform/Messages.h"
#include "services/EventProc_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Msg_L.h"
#include "services/ScaleFormUtils_L.h"
#include "services/WndFunc_L.h"
#include "tools/ImgTool_L.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

// Becomes null by itself when the form is deleted; the functions at the end of the file test it
// before use.
QPointer<TImgCalibrForm> ImgCalibrForm;

namespace {
// Twelve significant digits, trailing zeros cut.
QString CalibrDistText(double L)
{
    return StrFloatToText(L, 12, 6, true);
}
} // namespace

TImgCalibrForm::TImgCalibrForm(QWidget *Parent)
    : QDialog(Parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("ImgCalibrForm"));
    setWindowTitle(QStringLiteral("Calibration"));
    // The form appears without taking the focus, so the window the user is working in stays
    // active.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFont(QFont(QStringLiteral("Arial")));
    resize(332, 228);

    pctrlCalibrType = new QTabWidget(this);
    pctrlCalibrType->setObjectName(QStringLiteral("pctrlCalibrType"));
    tsMetric = new QWidget;
    tsMetric->setObjectName(QStringLiteral("tsMetric"));
    tsIntensityCalibr = new QWidget;
    tsIntensityCalibr->setObjectName(QStringLiteral("tsIntensityCalibr"));
    pctrlCalibrType->addTab(tsMetric, QStringLiteral("Metric"));
    pctrlCalibrType->addTab(tsIntensityCalibr, QStringLiteral("Intensity"));

    const auto Named = [](auto *W, const char *Name) {
        W->setObjectName(QLatin1String(Name));
        return W;
    };
    auto *labDist = new QLabel(QStringLiteral("Distance"));
    edCurMetricDist = Named(new QLineEdit(QStringLiteral("0")), "edCurMetricDist");
    labDist->setBuddy(edCurMetricDist);
    // Sends the field's key presses through eventFilter, which lets only number input pass.
    edCurMetricDist->installEventFilter(this);
    // Wide enough for the longest number the field is given.
    int Widest = 0;
    // The samples cover a minus sign, exponents of both signs and twelve digits. The widest one in
    // the current font sets the minimum width, with two characters and 8 pixels added as a margin.
    for (const double V : {-8.88888888888e-300, -8.88888888888e300, -888888888888.888888, -0.888888888888})
        Widest = std::max(Widest, edCurMetricDist->fontMetrics().horizontalAdvance(CalibrDistText(V)));
    edCurMetricDist->setMinimumWidth(Widest + edCurMetricDist->fontMetrics().averageCharWidth() * 2 + 8);
    cmbxUnits = Named(new QComboBox, "cmbxUnits");
    cmbxUnits->setToolTip(QStringLiteral("Metric Unit"));
    chbxInverseUnits = Named(new QCheckBox(QStringLiteral("Inverse")), "chbxInverseUnits");
    chbxInverseUnits->setToolTip(QStringLiteral("Show distance in inverse values"));
    grbxMagnification = Named(new QGroupBox, "grbxMagnification");
    cmbxCurrMagn = Named(new QComboBox, "cmbxCurrMagn");
    // Editable, so the text may be a magnification that the table does not hold; code that reads
    // it must expect free text.
    cmbxCurrMagn->setEditable(true);
    cmbxCurrMagn->setEditText(QStringLiteral("1"));
    labMagn = Named(new QLabel(QStringLiteral("Image")), "labMagn");
    labCurrImgMagn = Named(new QLabel, "labCurrImgMagn");
    labCurrImgMagn->hide();
    btnImgMagn = Named(new QPushButton, "btnImgMagn");
    btnImgMagn->setToolTip(QStringLiteral("Show distance for image calibration"));
    btnMagnTable = Named(new QPushButton(QStringLiteral("Table...")), "btnMagnTable");
    btnMagnTable->setToolTip(QStringLiteral("Show magnification table"));
    btnMagnTable->hide();
    btnMetrCalibr = Named(new QPushButton(QStringLiteral("Calibrate")), "btnMetrCalibr");
    btnMetrCalibr->setToolTip(QStringLiteral("Calibrate image"));
    chbxPromptSave = Named(new QCheckBox(QStringLiteral("Prompt Save image")), "chbxPromptSave");
    chbxPromptSave->hide();

    auto *G = new QGridLayout(grbxMagnification);
    G->addWidget(cmbxCurrMagn, 0, 0, 1, 2);
    G->addWidget(labMagn, 1, 0);
    G->addWidget(labCurrImgMagn, 1, 1);
    // Shares its grid cell with labCurrImgMagn, which is hidden above; showing both would draw
    // them over each other.
    G->addWidget(btnImgMagn, 1, 1);
    G->addWidget(btnMagnTable, 2, 0);
    auto *M = new QGridLayout(tsMetric);
    M->addWidget(labDist, 0, 0);
    M->addWidget(edCurMetricDist, 1, 0);
    M->addWidget(cmbxUnits, 1, 1);
    M->addWidget(chbxInverseUnits, 2, 0);
    M->addWidget(grbxMagnification, 0, 2, 3, 1);
    M->addWidget(chbxPromptSave, 3, 0, 1, 2);
    M->addWidget(btnMetrCalibr, 3, 2);

    auto *labValue = new QLabel(QStringLiteral("Current Value"));
    ledIntensityValue = Named(new QLineEdit, "ledIntensityValue");
    labValue->setBuddy(ledIntensityValue);
    cmbxIntensUnits = Named(new QComboBox, "cmbxIntensUnits");
    cmbxIntensUnits->setEditable(true);
    cmbxIntensUnits->setEditText(QStringLiteral("Counts"));
    if (QLineEdit *E = cmbxIntensUnits->lineEdit())
        E->setMaxLength(16);
    btnSetIntensUnitsName = Named(new QPushButton(QStringLiteral("Set")), "btnSetIntensUnitsName");
    btnCalibrateIntensity = Named(new QPushButton(QStringLiteral("Calibrate")), "btnCalibrateIntensity");
    btnCalibrateIntensity->setToolTip(QStringLiteral("Calibrate image intensity"));
    btnResetIntensity = Named(new QPushButton(QStringLiteral("Reset")), "btnResetIntensity");
    btnResetIntensity->setToolTip(QStringLiteral("Reset intensity calibration"));
    auto *N = new QGridLayout(tsIntensityCalibr);
    N->addWidget(labValue, 0, 0);
    N->addWidget(ledIntensityValue, 1, 0);
    N->addWidget(cmbxIntensUnits, 1, 1);
    N->addWidget(btnSetIntensUnitsName, 1, 2);
    N->addWidget(btnCalibrateIntensity, 2, 1);
    N->addWidget(btnResetIntensity, 2, 2);

    auto *L = new QVBoxLayout(this);
    L->setContentsMargins(4, 4, 4, 4);
    L->addWidget(pctrlCalibrType);

    // The row number serves as the unit number in ShownUnit and in the unit event, so the items
    // must stay in the order of MetricLengthUnitText.
    for (int32_t U = 0; U < MetricLengthUnitCount; ++U)
        cmbxUnits->addItem(LngTranslate(MetricLengthUnitText(U), objectName()));
    pctrlCalibrType->setTabVisible(1, false);
    pctrlCalibrType->setCurrentIndex(0);

    // Connected after the tabs are set up, so that adding and hiding them above does not switch
    // the tool of an image.
    connect(pctrlCalibrType, &QTabWidget::currentChanged, this, [this] { CalibrSelectTool(); });
    // The activated signal comes only from a choice by the user, not from setCurrentIndex, so
    // UpdateForm can set the box without calling itself again.
    connect(cmbxCurrMagn, qOverload<int>(&QComboBox::activated), this, [this] { UpdateForm(); });
    connect(btnImgMagn, &QPushButton::clicked, this, [this] {
        PImgBuffer B;
        int32_t I;
        // The image's own magnification goes into the box first, because UpdateForm works with the
        // box text. CalibrShowImageDistance comes last, as it replaces the distance UpdateForm has
        // just written.
        if (CalibrActiveImage(B, I))
            cmbxCurrMagn->setEditText(ImgGetMagnName(B, I));
        UpdateForm();
        CalibrShowImageDistance();
    });
    connect(btnMetrCalibr, &QPushButton::clicked, this, [this] {
        // The length typed is in the unit shown: pixels calibrate nothing.
        if (cmbxUnits->currentIndex() == 0) {
            MsgError({LngTranslate(QStringLiteral("<$Illegal unit !$>"), CalibrFormSection)});
            return;
        }
        // A text that is no magnification is not given to the image.
        if (FMagnTable && MagnTextUsable(cmbxCurrMagn->currentText()))
            CalibrSetMagnification(*FMagnTable, cmbxCurrMagn->currentText());
        // Reads the distance field while it still holds what the user typed; UpdateForm overwrites
        // it, so the two calls must keep this order.
        CalibrApply();
        // The length in the calibration it now has, not in the one before.
        UpdateForm();
    });
    connect(cmbxUnits, qOverload<int>(&QComboBox::activated), this, [this](int Index) {
        PImgBuffer B;
        int32_t I;
        if (!CalibrActiveImage(B, I))
            return;
        // The pick is stored together with its buffer and image, and before the event is sent, so
        // a refresh set off by the event already shows the chosen unit.
        FUnitPick = Index;
        FPickBuff = B;
        FPickImg = I;
        EvtSend(CalibrCommonServer(), EvtCmdMetricUnit, EvtBufPrm(B), I, Index);
        UpdateForm();
    });
    connect(chbxInverseUnits, &QCheckBox::clicked, this, [](bool Checked) {
        // Kept as -1 or 0, so test it against 0 and not against 1.
        InverseUnits = Checked ? -1 : 0;
        PImgBuffer B;
        int32_t I;
        if (CalibrActiveImage(B, I))
            EvtPost(CalibrCommonServer(), EvtCmdMagnification, EvtBufPrm(B), I);
    });
    connect(chbxPromptSave, &QCheckBox::clicked, this,
            [](bool Checked) { MainCfgSettings.PromptSaveOnCalibrate = Checked; });
    connect(btnMagnTable, &QPushButton::clicked, this,
            [] { EvtPost(CalibrCommonServer(), EvtCmdMagnTable); });
    connect(btnSetIntensUnitsName, &QPushButton::clicked, this, [this] {
        PImgBuffer B;
        int32_t I;
        if (!CalibrActiveImage(B, I))
            return;
        const QString T = cmbxIntensUnits->currentText();
        // The name is stored between translation marks: "Photons" becomes "<$Photons$>", and an
        // empty box gives the default unit. UpdateForm passes it through LngTranslate before
        // showing it.
        ImgSetIntensUnit(B, I, T.isEmpty() ? QStringLiteral("<$Counts$>")
                                           : QStringLiteral("<$") + T + QStringLiteral("$>"));
    });

    TScaleMonitor::StartIfNeed(this, FScaleMonitor);
    WndRestoreForm(this);
    LngTranslateControl(this);
}

TImgCalibrForm::~TImgCalibrForm()
{
    // The form owns the monitor that StartIfNeed may have set; deleting null does nothing.
    delete FScaleMonitor;
}

void TImgCalibrForm::SetTable(TMagnTable &Table)
{
    // Only the address is kept, so the table must outlive the form or be replaced by another
    // SetTable call before the form is used again.
    FMagnTable = &Table;
    grbxMagnification->setTitle(LngTranslate(QStringLiteral("<$") + Table.Name + QStringLiteral("$>")));
}

// Gives the active image the tool for the open tab: the calibration tool for the metric tab, the
// cursor for the other. Without an image or a current tool type nothing is changed.
void TImgCalibrForm::CalibrSelectTool()
{
    PImgBuffer B;
    int32_t I;
    int32_t Cur = -1;
    if (!CalibrActiveImage(B, I) || !ImgToolGetCurrType(B, I, Cur))
        return;
    const int32_t T = pctrlCalibrType->currentIndex() == 0 ? CalibrToolType(B, I) : ttCursor;
    ImgWndActivateTool(B, I, T, -1, true);
}

// Refills the whole form from the active image. It also runs after each calibration, so whatever
// the user typed into the distance field is replaced.
void TImgCalibrForm::UpdateForm()
{
    PImgBuffer B;
    int32_t I;
    if (!FMagnTable || !CalibrActiveImage(B, I))
        return;
    FFilling = true;
    chbxInverseUnits->setChecked(InverseUnits != 0);
    const int32_t Unit = ShownUnit(B, I);
    double L = CalibrToolLength(*FMagnTable, cmbxCurrMagn->currentText(), false, Unit);
    // A negative length means that there is none to show, and the field is emptied; 0 is a real
    // length and is shown.
    if (L >= 0) {
        // Zero is left out because it has no inverse. A length of 0.5 is shown as 2 when the
        // inverse rule holds.
        if (L > 0 && CalibrInverseRule(B, I))
            L = 1 / L;
        ShowDistance(L);
    } else {
        edCurMetricDist->clear();
    }
    // Refilled only when the number of entries differs from the table's. Clearing the box would
    // lose its text, so the old text is kept in Prev and put back as an entry if the table has it,
    // otherwise as free text.
    if (cmbxCurrMagn->count() != int(FMagnTable->Items.size())) {
        const QString Prev = cmbxCurrMagn->currentText();
        cmbxCurrMagn->clear();
        for (const TMagnItem &It : FMagnTable->Items)
            cmbxCurrMagn->addItem(It.MagnValue);
        const int K = cmbxCurrMagn->findText(Prev);
        cmbxCurrMagn->setCurrentIndex(K);
        if (K < 0)
            cmbxCurrMagn->setEditText(Prev);
    }
    const QString ImgMagn = ImgGetMagnName(B, I);
    // With no entry chosen, the image's own magnification is selected, provided that the list has
    // it.
    if (cmbxCurrMagn->currentIndex() < 0 && cmbxCurrMagn->findText(ImgMagn) >= 0)
        cmbxCurrMagn->setCurrentIndex(cmbxCurrMagn->findText(ImgMagn));
    // Images are counted from 0 inside and from 1 in the title: index 0 of a buffer appears as
    // [1].
    setWindowTitle(Format(QStringLiteral("%s: %s[%d] - %s"), LngTranslate(QStringLiteral("<$Calibration$>")),
                          B->NameBuff, I + 1, ImgGetName(B, I)));
    const QString MagnCaption = ImgMagn.isEmpty() ? LngTranslate(QStringLiteral("<$None$>")) : ImgMagn;
    labCurrImgMagn->setText(MagnCaption);
    btnImgMagn->setText(MagnCaption);
    tInfoTool Info;
    ImgToolGetInfo(B, I, ImgToolGetCurrIndex(B, I), false, Info);
    ledIntensityValue->setText(StrFloatToText(Info.ToolZ, 9, 2, true));
    cmbxIntensUnits->setEditText(LngTranslate(ImgGetIntensUnit(B, I)));
    const QString Inv = InverseUnits ? QStringLiteral("1/") : QString();
    // The texts are replaced in place, so the rows and their unit numbers stay the same while "1/"
    // comes or goes.
    for (int32_t U = 0; U < MetricLengthUnitCount && U < cmbxUnits->count(); ++U)
        cmbxUnits->setItemText(U, Inv + LngTranslate(MetricLengthUnitText(U), objectName()));
    // The clamp keeps a unit number outside the list from leaving the box without a selection.
    cmbxUnits->setCurrentIndex(std::clamp(Unit, 0, MetricLengthUnitCount - 1));
    chbxPromptSave->setChecked(MainCfgSettings.PromptSaveOnCalibrate);
    chbxInverseUnits->setChecked(InverseUnits != 0);
    FFilling = false;
}

int32_t TImgCalibrForm::ShownUnit(PImgBuffer B, int32_t I) const
{
    // A unit the user picked wins, but only for the image it was picked on; for another image the
    // pick is passed over.
    if (FUnitPick >= 0 && B == FPickBuff && I == FPickImg)
        return FUnitPick;
    // Without a pick, an image calibrated by the table shows the program's default unit, and any
    // other image shows its own.
    return FMagnTable && CalibrByTable(B, I, cmbxCurrMagn->currentText()) ? DefMetricUnit : ImgLengthUnit(B, I);
}

// Shows the active tool's length by the image's own calibration, in place of the one by the chosen
// magnification that UpdateForm shows. When no such tool is found, the field keeps its text.
void TImgCalibrForm::CalibrShowImageDistance()
{
    PImgBuffer B;
    int32_t I;
    int32_t Tool = -1;
    if (!CalibrActiveImage(B, I) || !ImgToolFindActive(B, I, CalibrToolType(B, I), -1, Tool))
        return;
    double L;
    const TPoint P1 = ImgToolGetPoint(B, I, Tool, 1);
    // With a centre set, the length runs from the centre to the tool's second point. The pixel
    // distance is laid along the x axis, so one unit is enough: centre (100, 100) and point (103,
    // 104) give 5, measured from (0, 0) to (5, 0).
    if (ImgHasCenterFlag(B, I) && ImgGetUnitX(B, I) != 0) {
        int32_t Cx = 0, Cy = 0;
        ImgGetCenter(B, I, Cx, Cy);
        const double D = std::hypot(double(P1.X) - Cx, double(P1.Y) - Cy);
        // Rounds to the nearest whole pixel and limits the result before the cast, since a double
        // beyond the int32_t range must not be converted.
        const int32_t R = int32_t(std::clamp(std::trunc(D + 0.5), 0.0, 2e9));
        L = ImgMetricDistance(B, I, {0, 0}, {R, 0}, ImgGetUnitX(B, I), ImgGetUnitX(B, I));
    } else {
        L = CalibrOwnLength(B, I, ImgToolGetPoint(B, I, Tool, 0), P1, ShownUnit(B, I));
    }
    // No valid length: the text written by UpdateForm stays.
    if (L < 0)
        return;
    if (L > 0 && CalibrInverseRule(B, I))
        L = 1 / L;
    ShowDistance(L);
}

void TImgCalibrForm::ShowDistance(double L)
{
    edCurMetricDist->setText(CalibrDistText(L));
    edCurMetricDist->setCursorPosition(0); // a long number shows from its first digit
}

void TImgCalibrForm::CalibrApply()
{
    // Both texts are passed on as typed; reading them as numbers is left to CalibrApplyText.
    if (FMagnTable)
        CalibrApplyText(*FMagnTable, edCurMetricDist->text(), cmbxCurrMagn->currentText());
}

bool TImgCalibrForm::event(QEvent *Event)
{
    // Broadcasts switch two controls: 10 shows or hides the save prompt by ProgServiceView, and 11
    // shows the Calibrate button when LParam is 0. Broadcasts with other numbers end here as well.
    if (PlatIsMessage(Event, MainMsgBroadcast)) {
        const auto *M = static_cast<TWndMessageEvent *>(Event);
        if (M->WParam() == 10)
            chbxPromptSave->setVisible(ProgServiceView);
        else if (M->WParam() == 11)
            btnMetrCalibr->setVisible(M->LParam() == 0);
        return true;
    }
    return QDialog::event(Event);
}

// Returning false lets the field handle the key, returning true swallows it.
bool TImgCalibrForm::eventFilter(QObject *Watched, QEvent *Event)
{
    // Digits and one decimal separator, typed either way round.
    if (Watched == edCurMetricDist && Event->type() == QEvent::KeyPress) {
        auto *K = static_cast<QKeyEvent *>(Event);
        const QString T = K->text();
        // Editing and movement keys and combinations with Ctrl must pass first, since the last
        // return below stops whatever is not a digit or separator.
        if (K->key() == Qt::Key_Backspace || K->key() == Qt::Key_Delete || K->key() == Qt::Key_Left ||
            K->key() == Qt::Key_Right || K->key() == Qt::Key_Home || K->key() == Qt::Key_End ||
            K->key() == Qt::Key_Tab || (K->modifiers() & Qt::ControlModifier))
            return false;
        if (T.size() == 1 && T[0] >= QLatin1Char('0') && T[0] <= QLatin1Char('9'))
            return false;
        if (T == QLatin1String(",") || T == QLatin1String(".")) {
            // Comma and point both insert the separator of the current format settings, so the
            // number pad works with either setting.
            edCurMetricDist->insert(QString(FormatSettings.DecimalSeparator));
            return true;
        }
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}

void TImgCalibrForm::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    PImgBuffer B;
    int32_t I;
    if (!CalibrActiveImage(B, I))
        return;
    // The tool type is stored before CalibrSelectTool changes it. The -1 stays when the query
    // fails, and closeEvent then restores nothing.
    FPrevToolType = -1;
    ImgToolGetCurrType(B, I, FPrevToolType);
    CalibrSelectTool();
    // Each showing starts afresh: inverse for FFT images and images with a centre, direct for
    // others. This must come before UpdateForm, which uses the setting for the unit texts.
    InverseUnits = (ImgIsFFT(B, I) || ImgHasCenterFlag(B, I)) ? -1 : 0;
    UpdateForm();
    // Counterpart of the enabling event in hideEvent: the image's magnification box is switched
    // off while this form is shown.
    EvtPostBuf(B, EvtBufMagnBoxDisable, I);
}

void TImgCalibrForm::hideEvent(QHideEvent *Event)
{
    QDialog::hideEvent(Event);
    PImgBuffer B;
    int32_t I;
    if (CalibrActiveImage(B, I))
        EvtPostBuf(B, EvtBufMagnBoxEnable, I);
}

void TImgCalibrForm::closeEvent(QCloseEvent *Event)
{
    PImgBuffer B;
    int32_t I;
    int32_t Cur = -1;
    // Switches back only when a type was stored and the current one differs, so an unchanged tool
    // is not set again.
    if (CalibrActiveImage(B, I) && FPrevToolType >= 0 && ImgToolGetCurrType(B, I, Cur) &&
        Cur != FPrevToolType)
        ImgToolSetCurrType(B, I, FPrevToolType, -1);
    QDialog::closeEvent(Event);
}

void CalibrShowForm(TMagnTable &Table, bool MetricTab, int32_t Page)
{
    if (!ImgCalibrForm)
        ImgCalibrForm = new TImgCalibrForm;
    // Must come before show, because showEvent calls UpdateForm, which returns at once without a
    // table.
    ImgCalibrForm->SetTable(Table);
    ImgCalibrForm->pctrlCalibrType->setTabVisible(0, MetricTab);
    // Pages are counted from 1 and tabs from 0, so page 2 opens tab 1; other values leave the open
    // tab as it is.
    if (Page == 1 || Page == 2)
        ImgCalibrForm->pctrlCalibrType->setCurrentIndex(Page - 1);
    ImgCalibrForm->show();
}

void CalibrUpdateForm()
{
    // A hidden form needs no refresh, since showEvent fills it again.
    if (ImgCalibrForm && ImgCalibrForm->isVisible())
        ImgCalibrForm->UpdateForm();
}

void CalibrImageChanged()
{
    if (!ImgCalibrForm)
        return;
    // The pick is dropped even when the form is hidden, and before the refresh, so that the fields
    // show the unit of the new image.
    ImgCalibrForm->ForgetUnitPick();
    CalibrUpdateForm();
}

void CalibrFormDone()
{
    // Deleting works for a form that was never made too, because the pointer is then null.
    delete ImgCalibrForm.data();
    ImgCalibrForm = nullptr;
}
