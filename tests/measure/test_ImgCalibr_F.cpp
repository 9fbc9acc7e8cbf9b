// The Calibration dialog: a tool of known length calibrates the active image
// and the magnification table keeps the scale.
#include "EventRecorder.h"
#include "MessageBoxDriver.h"
#include "TestBuffers.h"

#include "app/Main_U.h"
#include "core/Events_H.h"
#include "core/Metric_H.h"
#include "core/ProgOptions_H.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgMetric_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "measure/ImgCalibr_F.h"
#include "measure/ImgCalibr_L.h"
#include "platform/Messages.h"
#include "services/EventProc_L.h"
#include "tools/ImgTool_L.h"

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <gtest/gtest.h>

#include <functional>

using namespace testutil;

namespace {

class CalibrDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        Events.Attach();
        B = Buffers.New(QStringLiteral("CAL"), 2, 200, 100, itWord);
        SavedBuff = ActImgBuff;
        ActImgBuff = B;
        SavedUnit = DefMetricUnit;
        SavedInverse = InverseUnits;
        SavedPrompt = MainCfgSettings.PromptSaveOnCalibrate;
        SavedTable = MagnTable;
        MagnTable.Items.clear();
        DefMetricUnit = 3; // nm
        MainCfgSettings.PromptSaveOnCalibrate = false;
        ImgSetMagnification(B, 0, QStringLiteral("25000"));
    }
    void TearDown() override
    {
        CalibrFormDone();
        ActImgBuff = SavedBuff;
        DefMetricUnit = SavedUnit;
        InverseUnits = SavedInverse;
        MainCfgSettings.PromptSaveOnCalibrate = SavedPrompt;
        MagnTable = SavedTable;
        Events.Delivered();
    }

    // Shows the dialog as the menu does and draws the LineStripe it chose
    // Length pixels long.
    TImgCalibrForm &Show(int32_t Length)
    {
        EXPECT_TRUE(MainCommand(EvtCmdShowCalibration, 0, 3, 1, 0, 0, 0, 0));
        EXPECT_TRUE(ImgCalibrForm && ImgCalibrForm->isVisible());
        int32_t Tool = -1;
        EXPECT_TRUE(ImgToolFindActive(B, 0, ttLineStripe, -1, Tool)) << "the dialog makes the tool";
        ImgToolSetPoint(B, 0, Tool, 0, {20, 50});
        ImgToolSetPoint(B, 0, Tool, 1, {20 + Length, 50});
        return *ImgCalibrForm;
    }
    // Unit U chosen in the dialog's list, as the user picks it.
    static void PickUnit(TImgCalibrForm &F, int32_t U)
    {
        F.cmbxUnits->setCurrentIndex(U);
        emit F.cmbxUnits->activated(U);
    }
    // The length typed in the fixture's unit (picked first) under Magn.
    void Calibrate(TImgCalibrForm &F, const QString &Typed, const QString &Magn)
    {
        PickUnit(F, DefMetricUnit);
        F.edCurMetricDist->clear();
        QTest::keyClicks(F.edCurMetricDist, Typed);
        F.cmbxCurrMagn->setEditText(Magn);
        F.btnMetrCalibr->click();
    }

    TEventRecorder Events;
    TTestBuffers Buffers{Events};
    PImgBuffer B = nullptr;
    PImgBuffer SavedBuff = nullptr;
    int32_t SavedUnit = 0, SavedInverse = 0;
    bool SavedPrompt = false;
    TMagnTable SavedTable;
};

TEST_F(CalibrDialog, ATypedLengthCalibratesTheImageAndTheTable)
{
    TImgCalibrForm &F = Show(100);
    F.UpdateForm();
    EXPECT_EQ(F.pctrlCalibrType->currentIndex(), 0);
    EXPECT_EQ(F.cmbxUnits->currentIndex(), 0) << "not calibrated yet: pixels";
    EXPECT_EQ(F.edCurMetricDist->text(), "100");
    EXPECT_EQ(F.windowTitle(), "Calibration: CAL[1] - " + ImgGetName(B, 0));
    EXPECT_EQ(F.btnImgMagn->text(), "25000");

    // The key filter keeps digits and makes either mark the decimal separator.
    F.edCurMetricDist->clear();
    QTest::keyClicks(F.edCurMetricDist, "12,5 nm");
    EXPECT_EQ(F.edCurMetricDist->text(), "12.5");
    Calibrate(F, "12,5 nm", "25000");

    EXPECT_EQ(ImgGetUnitX(B, 0), 3);
    EXPECT_NEAR(ImgGetPixelSizeX(B, 0), 12.5e-6 / 100, 1e-13); // mm per pixel
    ASSERT_EQ(MagnTable.Items.size(), 1u);
    EXPECT_EQ(MagnTable.Items[0].MagnValue, "25000");
    EXPECT_EQ(MagnTable.Items[0].MagnUnits, "nm");
    EXPECT_FALSE(MagnTable.Items[0].MagnAutoFlag);
    EXPECT_NEAR(CalibrToolLength(MagnTable, "25000", true), 12.5, 1e-9);

    // A second calibration at another magnification: the two fit a third.
    ImgSetMagnification(B, 0, QStringLiteral("50000"));
    Calibrate(F, "6.25", "50000");
    ASSERT_EQ(MagnTable.Items.size(), 2u);
    EXPECT_NEAR(CalibrToolLength(MagnTable, "100000", true), 3.125, 1e-9);
    EXPECT_NEAR(MagnTableGetCalibr(MagnTable, "100000"), 3.125e-6 / 100, 1e-15);
}

TEST_F(CalibrDialog, RefusalsTellWhyAndChangeNothing)
{
    TImgCalibrForm &F = Show(100);
    const double Size = ImgGetPixelSizeX(B, 0);
    struct TCase {
        const char *Name;
        std::function<void()> Prepare;
        QString Text;
        QString Message;
    };
    const std::vector<TCase> Cases = {
        {"pixels", [] { DefMetricUnit = 0; }, "12.5", "Illegal unit !"},
        {"no number", [] {}, "", " is not a valid number."},
        {"cursor", [this] { ImgToolSetCurrType(B, 0, ttCursor, -1); }, "12.5", "Illegal metric tool !"},
        {"zero", [] {}, "0", "Illegal metric tool !"},
    };
    for (const TCase &C : Cases) {
        DefMetricUnit = 3;
        ImgToolSetCurrType(B, 0, ttLineStripe, -1);
        C.Prepare();
        TMessageBoxCollector Boxes;
        F.edCurMetricDist->setText(C.Text);
        F.cmbxCurrMagn->setEditText("25000");
        EXPECT_FALSE(CalibrApplyText(MagnTable, F.edCurMetricDist->text(), "25000")) << C.Name;
        EXPECT_EQ(Boxes.Texts, QStringList{C.Message}) << C.Name;
        EXPECT_EQ(ImgGetPixelSizeX(B, 0), Size) << C.Name;
        EXPECT_TRUE(MagnTable.Items.empty()) << C.Name;
    }
}

// An image without a magnification is calibrated all the same: the length
// gives it its own pixel size, without a word and without a table entry,
// whether the box holds the dialog's "1" or the image's "None". An image with
// one keeps it, and the table gets the scale under it.
TEST_F(CalibrDialog, AnImageWithoutMagnificationKeepsItsOwnPixelSize)
{
    ImgSetMagnification(B, 0, QString());
    TImgCalibrForm &F = Show(200);
    EXPECT_EQ(F.btnImgMagn->text(), "None");
    PickUnit(F, 3);
    int32_t Round = 0;
    for (const auto &Choose : std::vector<std::function<void()>>{
             [&F] { F.cmbxCurrMagn->setEditText("1"); }, [&F] { F.btnImgMagn->click(); }}) {
        ImgSetPixelSizeX(B, 0, 1);
        ImgSetPixelSizeY(B, 0, 1);
        TMessageBoxCollector Boxes;
        Choose();
        F.edCurMetricDist->clear();
        QTest::keyClicks(F.edCurMetricDist, "100");
        F.btnMetrCalibr->click();
        EXPECT_EQ(Boxes.Texts, QStringList()) << Round;
        EXPECT_NEAR(ImgGetPixelSizeX(B, 0), 100e-6 / 200, 1e-13) << Round;
        EXPECT_NEAR(ImgGetPixelSizeY(B, 0), 100e-6 / 200, 1e-13) << Round;
        EXPECT_EQ(ImgGetMagnName(B, 0), "") << Round;
        EXPECT_TRUE(MagnTable.Items.empty()) << Round;
        ++Round;
    }

    ImgSetMagnification(B, 0, QStringLiteral("25000"));
    TMessageBoxCollector Boxes;
    Calibrate(F, "100", "1");
    EXPECT_EQ(Boxes.Texts, QStringList());
    EXPECT_EQ(ImgGetMagnName(B, 0), "25000");
    ASSERT_EQ(MagnTable.Items.size(), 1u);
    EXPECT_EQ(MagnTable.Items[0].MagnValue, "25000");
}

// An image without a calibration shows its tool's length in pixels, in a
// field as wide as the longest number; in nm it has none, and Calibrate with
// the list on pixels calibrates nothing. After Calibrate the field shows the
// length in the new calibration, whole, from its first digit.
TEST_F(CalibrDialog, AfterCalibrateTheFieldShowsTheNewLengthWhole)
{
    ImgSetMagnification(B, 0, QString());
    TImgCalibrForm &F = Show(150);
    F.cmbxCurrMagn->setEditText("1");
    F.UpdateForm();
    EXPECT_EQ(F.edCurMetricDist->text(), "150") << "150 pixels, not 150 pixels at 1 mm each in nm";
    EXPECT_EQ(F.cmbxUnits->currentIndex(), 0);
    const QFontMetrics M = F.edCurMetricDist->fontMetrics();
    EXPECT_GT(F.edCurMetricDist->width(), M.horizontalAdvance("-8.88888888888E-300"));
    EXPECT_EQ(F.edCurMetricDist->cursorPosition(), 0);
    {
        TMessageBoxCollector Refused;
        F.btnMetrCalibr->click();
        EXPECT_EQ(Refused.Texts, QStringList{"Illegal unit !"});
        EXPECT_FALSE(ImgIsCalibrated(B, 0));
    }
    PickUnit(F, 3);
    EXPECT_EQ(F.cmbxUnits->currentIndex(), 3);
    EXPECT_EQ(F.edCurMetricDist->text(), "") << "no length in nm is known";

    TMessageBoxCollector Boxes;
    Calibrate(F, "100", "1");
    EXPECT_EQ(Boxes.Texts, QStringList());
    EXPECT_NEAR(ImgGetPixelSizeX(B, 0), 100e-6 / 150, 1e-13);
    EXPECT_EQ(F.edCurMetricDist->text(), "100");
    Events.Delivered(); // the buffer's refresh after the calibration
    CalibrUpdateForm();
    EXPECT_EQ(F.edCurMetricDist->text(), "100");
}

TEST_F(CalibrDialog, FollowsTheImageAndTheProgramsMessages)
{
    TImgCalibrForm &F = Show(100);
    // The length of the tool at the image's own scale, 1 nm a pixel.
    ImgSetPixelSizeX(B, 0, 1e-6);
    F.cmbxCurrMagn->setEditText("25000");
    F.UpdateForm();
    EXPECT_EQ(F.edCurMetricDist->text(), "100");
    // Inverse units show reciprocals on an ordinary image.
    InverseUnits = -1;
    F.UpdateForm();
    EXPECT_EQ(F.edCurMetricDist->text(), "0.01");
    EXPECT_TRUE(F.chbxInverseUnits->isChecked());
    EXPECT_EQ(F.cmbxUnits->itemText(3), "1/nm");
    // "0.01" typed back under the inverse rule is 100 nm again.
    EXPECT_TRUE(CalibrApplyText(MagnTable, "0.01", "25000"));
    EXPECT_NEAR(ImgGetPixelSizeX(B, 0), 1e-6, 1e-12);
    EXPECT_EQ(MagnTable.Items.at(0).MagnUnits, "1/nm");

    TWndMessageEvent Hide11(MainMsgBroadcast, 11, 1);
    QCoreApplication::sendEvent(&F, &Hide11);
    EXPECT_TRUE(F.btnMetrCalibr->isHidden());
    TWndMessageEvent Show11(MainMsgBroadcast, 11, 0);
    QCoreApplication::sendEvent(&F, &Show11);
    EXPECT_FALSE(F.btnMetrCalibr->isHidden());

    // Closing gives the image back the tool type it had.
    F.close();
    int32_t Cur = -1;
    ImgToolGetCurrType(B, 0, Cur);
    EXPECT_EQ(Cur, ttCursor);
}

// The dialog shows the active image's own calibration, refreshed when the
// active image changes or is read anew: after image 1 was calibrated in nm,
// image 2 (not calibrated) shows its line in pixels, not in nm at 1 mm a
// pixel nor image 1's length; image 1 shows its length in nm again.
TEST_F(CalibrDialog, ShowsTheActiveImagesOwnCalibration)
{
    ImgSetMagnification(B, 0, QString());
    TImgCalibrForm &F = Show(120);
    Calibrate(F, "60", "1");
    ASSERT_EQ(F.edCurMetricDist->text(), "60");
    // Image 2 with a LineStripe of 250 pixels.
    const int32_t T = ImgToolCreate(B, 1, ttLineStripe, -1);
    ASSERT_GE(T, 0);
    ImgToolSetPoint(B, 1, T, 0, {10, 20});
    ImgToolSetPoint(B, 1, T, 1, {260, 20});
    ImgToolActivate(B, 1, T);
    ImgSlot(B, 1).OprHdrImg.CurrTypeTool = ttLineStripe;
    ImgBuffActivate(B, 1, 0);
    MainBufferEvent(EvtBufImgActivated, EvtBufPrm(B), 1, 0, 0, 0, 0, 0);
    EXPECT_EQ(F.edCurMetricDist->text(), "250");
    EXPECT_EQ(F.cmbxUnits->currentIndex(), 0);
    ImgBuffActivate(B, 0, 0);
    MainBufferEvent(EvtBufImgActivated, EvtBufPrm(B), 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(F.edCurMetricDist->text(), "60");
    EXPECT_EQ(F.cmbxUnits->currentIndex(), 3);
    // Image 1 read anew from an uncalibrated file, its line kept: pixels.
    ImgSetPixelSizeX(B, 0, 1);
    ImgSetPixelSizeY(B, 0, 1);
    MainBufferEvent(EvtBufImgLoaded, EvtBufPrm(B), 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(F.edCurMetricDist->text(), "120");
    EXPECT_EQ(F.cmbxUnits->currentIndex(), 0);
}

TEST_F(CalibrDialog, AskedToSaveAfterCalibrating)
{
    TImgCalibrForm &F = Show(100);
    MainCfgSettings.PromptSaveOnCalibrate = true;
    OnMessageBox([](TMessagesForm &M) {
        EXPECT_EQ(M.lblMsg->text(), "Save calibrated image now?");
        M.btnMsg1->click();
    });
    Events.Delivered();
    Calibrate(F, "12.5", "25000");
    bool Saved = false;
    for (const TRecEvent &E : Events.Queued())
        Saved |= E.Id == EvtBufSave && E.P2 == 0 && E.P3 == -1;
    EXPECT_TRUE(Saved);
}

} // namespace

namespace {

TEST_F(CalibrDialog, ACentredImageIsCalibratedByACircleInReciprocalUnits)
{
    B->ImgArr[1].FileHdrImg.Flags |= fhiFFTCentred;
    ImgBuffActivate(B, 1, 0);
    ImgSetMagnification(B, 1, QStringLiteral("8000"));
    ASSERT_TRUE(MainCommand(EvtCmdShowCalibration, 0, 3, 1, 0, 0, 0, 0));
    TImgCalibrForm &F = *ImgCalibrForm;
    int32_t Circle = -1;
    ASSERT_TRUE(ImgToolFindActive(B, 1, ttCircle, -1, Circle));
    ImgToolSetParam(B, 1, Circle, 0, 50);
    // Opened on it, the dialog shows reciprocals: the value is taken as typed.
    EXPECT_TRUE(F.chbxInverseUnits->isChecked());
    PickUnit(F, 3);
    F.edCurMetricDist->setText("2");
    F.cmbxCurrMagn->setEditText("");
    F.btnMetrCalibr->click();
    const double Typed = ImgGetPixelSizeX(B, 1);
    ASSERT_NE(Typed, 1.0);
    // An empty magnification stores the image's own.
    ASSERT_EQ(MagnTable.Items.size(), 1u);
    EXPECT_EQ(MagnTable.Items[0].MagnValue, "8000");
    EXPECT_EQ(MagnTable.Items[0].MagnUnits, "1/nm");

    // Unchecked, the dialog takes the reciprocal of what is typed.
    F.chbxInverseUnits->click();
    EXPECT_EQ(InverseUnits, 0);
    ImgSetPixelSizeX(B, 1, 1);
    F.edCurMetricDist->setText("0.5");
    F.cmbxCurrMagn->setEditText("");
    F.btnMetrCalibr->click();
    EXPECT_NEAR(ImgGetPixelSizeX(B, 1), Typed, Typed * 1e-6);
}

// What reaches the main window's command channel while a test listens.
std::vector<std::pair<intptr_t, intptr_t>> *g_calibrCommands = nullptr;

TEST_F(CalibrDialog, TheUnitListAndInverseSwitchTellTheMainWindow)
{
    std::vector<std::pair<intptr_t, intptr_t>> Got;
    g_calibrCommands = &Got;
    const QString Server = QString::fromLatin1(EvtNameCommonServer);
    const intptr_t Common = EvtFindServer(Server) >= 0 ? EvtFindServer(Server) : EvtRegisterServer(Server);
    if (EvtFindClient(Common, "CalibrTest") < 0)
        EvtRegisterClient(Common, "CalibrTest",
                                [](intptr_t Id, intptr_t, intptr_t, intptr_t P3, intptr_t, double, double, uint32_t) {
                                    if (g_calibrCommands)
                                        g_calibrCommands->emplace_back(Id, P3);
                                    return true;
                                });
    TImgCalibrForm &F = Show(100);
    F.cmbxUnits->setCurrentIndex(2);
    emit F.cmbxUnits->activated(2);
    ASSERT_FALSE(Got.empty()) << "sent at once";
    EXPECT_EQ(Got.back(), std::make_pair(intptr_t(EvtCmdMetricUnit), intptr_t(2)));
    F.chbxInverseUnits->click();
    EXPECT_NE(InverseUnits, 0);
    EvtDispatch();
    EXPECT_EQ(Got.back().first, EvtCmdMagnification);
    g_calibrCommands = nullptr;
}

} // namespace
