// The About form offscreen: version texts, the splash and its clicks.
#include "FormLook.h"
#include "TestUtil.h"
#include "services/About_F.h"
#include "core/Service_L.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <gtest/gtest.h>

namespace {

// Checks how a version block becomes label, text and number, how the build line reads, and how the
// form lives as a splash and as a modal window. The fixture sets the version globals to known
// values and routes opened URLs into a list; tests pick start-up or normal running through
// AboutIsStartingHook. A closed form is freed by a deferred delete, which the tests push through
// by sending those posted events themselves, so they flush after closing and before they look at
// AboutForm again or show the next one.
void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

class AboutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ProgVersionNum = 1000;
        ProgVersionText.clear();
        // The hook captures the fixture, so it must be cleared in TearDown before the fixture is
        // gone.
        AboutOpenUrlHook = [this](const QUrl &U) {
            FOpened << U.toString();
            return true;
        };
    }
    void TearDown() override
    {
        // A test that stopped at a fatal assertion can leave its form open; deleting it here keeps
        // it from reaching the next test.
        if (AboutForm)
            delete AboutForm.data();
        AboutIsStartingHook = nullptr;
        AboutOpenUrlHook = nullptr;
    }

    QStringList FOpened;
    // Members are built before SetUp runs, so the two keepers take the globals as they were before
    // SetUp overwrites them.
    testutil::TKeep<uint32_t> FKeepNum{ProgVersionNum};
    testutil::TKeep<QString> FKeepText{ProgVersionText};
};

TFileVersionInfo Version(int32_t A, int32_t B, int32_t C, int32_t D)
{
    TFileVersionInfo I;
    I.iMajorVer = A;
    I.iMinorVer = B;
    I.iRelease = C;
    I.iBuildNum = D;
    return I;
}

TEST_F(AboutTest, VersionNumberAndTexts)
{
    // The label made without version information has a decimal point in it, so the separator must
    // not depend on the locale.
    testutil::UseDecimalSeparator Dot('.');
    struct TCase {
        TFileVersionInfo Info;
        QString Label;
        QString Text;
        uint32_t Num;
    };
    const TCase Cases[] = {
        {Version(1, 2, 5, 63), " 1.2.5.63 (x64)", "ver. 1.2.5.63 (x64)", 1020050063u},
        {Version(0, 1, 0, 0), " 0.1.0.0 (x64)", "ver. 0.1.0.0 (x64)", 10000000u},
        {Version(2, 1, 0, 7), " 2.1.0.7 (x64)", "ver. 2.1.0.7 (x64)", 2010000007u},
        // Beyond the signed 32-bit number: the number stays as it was.
        {Version(2, 99, 999, 9999), " 2.99.999.9999 (x64)", "ver. 2.99.999.9999 (x64)", 1000u},
        {Version(3, 0, 0, 0), " 3.0.0.0 (x64)", "ver. 3.0.0.0 (x64)", 1000u},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Text.toStdString());
        // An accepted case overwrites the number, so it is set back each time; the two cases
        // beyond the limit expect to find 1000 again.
        ProgVersionNum = 1000;
        EXPECT_EQ(AboutApplyVersion(&C.Info), C.Label);
        EXPECT_EQ(ProgVersionText, C.Text);
        EXPECT_EQ(ProgVersionNum, C.Num);
    }

    // Without version information: the number / 1000, unchanged.
    ProgVersionNum = 1000;
    // The loop left the last case's text behind; it is emptied so that the check below shows the
    // text stays untouched.
    ProgVersionText.clear();
    EXPECT_EQ(AboutApplyVersion(nullptr), " 1 (x64)");
    EXPECT_EQ(ProgVersionNum, 1000u);
    EXPECT_EQ(ProgVersionText, "");
    ProgVersionNum = 1020050063;
    EXPECT_EQ(AboutApplyVersion(nullptr), " 1020050.063 (x64)");
}

// Stored files carry the writer's version, and their readers take a number
// below these thresholds for an older program's file (no check value,
// statistics not trusted): our own version must stand above them.
TEST_F(AboutTest, OwnVersionIsAboveEveryStoredFormatThreshold)
{
    TFileVersionInfo Info;
    ASSERT_TRUE(SvcGetFileVersionInfo(QCoreApplication::applicationFilePath(), Info));
    AboutApplyVersion(&Info);
    EXPECT_EQ(ProgVersionText, "ver. 1.3.0.0 (x64)");
    EXPECT_EQ(ProgVersionNum, 1030000000u);
    for (uint32_t Threshold : {1020010045u, 1020050064u})
        EXPECT_GE(ProgVersionNum, Threshold);
}

TEST_F(AboutTest, BuildText)
{
    // The global format is put back on the last line, so use EXPECT here: a failed ASSERT would
    // return early and leave the changed format to later tests.
    const TFormatSettings Saved = FormatSettings;
    FormatSettings.ShortDateFormat = "dd.mm.yyyy";
    const TDateTime Build = PlatDateTimeFromQt(QDateTime(QDate(2024, 3, 12), QTime(21, 5, 40)));
    EXPECT_EQ(AboutBuildText(Build, false, "AboutForm"), "Build 12.03.2024 21:05  rev.20616");
    // 21:05 becomes 9:05 without a leading zero. The afternoon marker is looked for in any case
    // and apart from the rest, so its exact spelling does not matter.
    const QString Twelve = AboutBuildText(Build, true, "AboutForm");
    EXPECT_TRUE(Twelve.startsWith("Build 12.03.2024 9:05 ")) << Twelve.toStdString();
    EXPECT_TRUE(Twelve.endsWith(" rev.20616")) << Twelve.toStdString();
    EXPECT_TRUE(Twelve.contains("pm", Qt::CaseInsensitive)) << Twelve.toStdString();
    FormatSettings = Saved;
}

TEST_F(AboutTest, SplashShowsTheVersionAndCloses)
{
    EXPECT_FALSE(TAboutForm::AboutVisible());
    AboutIsStartingHook = [] { return true; };
    // Not modal, so the call returns with the form showing and its labels can be read.
    TAboutForm::ShowAboutForm(false);
    ASSERT_TRUE(TAboutForm::AboutVisible());
    TAboutForm &F = *AboutForm;

    TFileVersionInfo Own;
    ASSERT_TRUE(SvcGetFileVersionInfo(QCoreApplication::applicationFilePath(), Own));
    // Built from the test program's own version block, so these checks need no change when the
    // version is raised.
    const QString Expected = QStringLiteral("%1.%2.%3.%4")
                                 .arg(Own.iMajorVer)
                                 .arg(Own.iMinorVer)
                                 .arg(Own.iRelease)
                                 .arg(Own.iBuildNum);
    EXPECT_EQ(F.lblVersion->text(), " " + Expected + " (x64)");
    EXPECT_EQ(ProgVersionText, "ver. " + Expected + " (x64)");
    EXPECT_EQ(F.windowTitle(), "About Pictora Viewer");
    EXPECT_EQ(F.Label3->text(), "Version");
    EXPECT_TRUE(F.labBuildDate->text().startsWith("Build ")) << F.labBuildDate->text().toStdString();
    EXPECT_TRUE(F.labBuildDate->text().endsWith(" rev.20616"));
    EXPECT_EQ(F.labBuildComment->text(), "");
    EXPECT_FALSE(F.labNotice->text().isEmpty());
    EXPECT_EQ(F.width(), 410);
    EXPECT_GE(F.height(), 271);
    // The build line and the notice are whole, one below the other.
    EXPECT_TRUE(testutil::TextsFit(&F));
    // QRect's bottom is the last row inside the label, so a smaller value means that the two do
    // not share a row.
    EXPECT_LT(F.labBuildDate->geometry().bottom(), F.labNotice->y());
    EXPECT_LE(F.labNotice->geometry().bottom(), F.height());
    // The splash has no close icon.
    EXPECT_FALSE(F.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(F.windowFlags() & Qt::WindowStaysOnTopHint);

    TAboutForm::UpdateForm();
    TAboutForm::CloseAboutForm();
    // The form already counts as not visible before its deferred delete has run. F must not be
    // used after the flush below.
    EXPECT_FALSE(TAboutForm::AboutVisible());
    FlushDeletes();
    EXPECT_TRUE(AboutForm.isNull()); // the closed form freed itself
    EXPECT_FALSE(TAboutForm::AboutVisible());
}

TEST_F(AboutTest, ClicksCloseOnlyAfterStartUp)
{
    struct TCase {
        const char *Target;
        bool Closes;
        const char *Opens;
    };
    const TCase Cases[] = {
        {"form", true, nullptr},
        {"lblVersion", true, nullptr},
        {"Label3", true, nullptr},
        {"labNotice", true, nullptr},
        {"Label1", true, nullptr}, // the logo
        {"Image2", true, nullptr},
        {"labBuildDate", false, nullptr},
        {"labBuildComment", false, nullptr},
        {"URLlab", true, "https://www.vantrel.example/pictora-viewer"},
        {"labMailUS", true, "mailto:support@vantrel.example"},
    };
    for (bool Starting : {true, false}) {
        for (const TCase &C : Cases) {
            SCOPED_TRACE(std::string(C.Target) + (Starting ? " starting" : " started"));
            // Starting is captured by value and the hook is set before the form is shown, so the
            // whole pass sees one state.
            AboutIsStartingHook = [Starting] { return Starting; };
            FOpened.clear();
            TAboutForm::ShowAboutForm(false);
            ASSERT_TRUE(TAboutForm::AboutVisible());
            // findChild looks only below the form, so the form itself needs a name of its own in
            // the table.
            QWidget *W = QString(C.Target) == "form"
                             ? static_cast<QWidget *>(AboutForm.data())
                             : AboutForm->findChild<QWidget *>(C.Target);
            ASSERT_NE(W, nullptr);
            QTest::mouseClick(W, Qt::LeftButton, {}, QPoint(2, 2));
            // While starting, the form stays whatever is clicked. Once started, labBuildDate gives
            // false || !false, so it stays too, while lblVersion gives false || !true and is
            // closed.
            EXPECT_EQ(TAboutForm::AboutVisible(), Starting || !C.Closes);
            EXPECT_EQ(FOpened, (!Starting && C.Opens) ? QStringList{C.Opens} : QStringList{});
            // Closes the forms that the click left open; the flush then frees the old form before
            // the next case shows one.
            TAboutForm::CloseAboutForm();
            FlushDeletes();
        }
    }
}

TEST_F(AboutTest, ModalShowsOnceWithACloseIcon)
{
    bool Checked = false;
    qint64 SecondCallMs = -1;
    // The modal call below blocks until the form closes, so the checks are queued first and run
    // inside its event loop.
    QTimer::singleShot(0, [&] {
        // A failed ASSERT leaves only this lambda; Checked then stays false and the test fails
        // after the modal call returns.
        ASSERT_TRUE(TAboutForm::AboutVisible());
        EXPECT_TRUE(AboutForm->isModal());
        EXPECT_TRUE(AboutForm->windowFlags() & Qt::WindowCloseButtonHint);
        QElapsedTimer T;
        T.start();
        // Were this call to start a second modal loop, it would sit there until the watchdog
        // closes the form after 5000 ms, far over the 1000 ms allowed below.
        TAboutForm::ShowAboutForm(true); // already showing: not shown a second time
        SecondCallMs = T.elapsed();
        Checked = true;
        QTest::mouseClick(AboutForm->lblVersion, Qt::LeftButton);
    });
    QTimer Watchdog;
    Watchdog.setSingleShot(true);
    QObject::connect(&Watchdog, &QTimer::timeout, [] {
        ADD_FAILURE() << "About form left open";
        TAboutForm::CloseAboutForm();
    });
    Watchdog.start(5000);
    TAboutForm::ShowAboutForm(true);
    Watchdog.stop();
    EXPECT_TRUE(Checked);
    EXPECT_GE(SecondCallMs, 0);
    EXPECT_LT(SecondCallMs, 1000);
    FlushDeletes();
    EXPECT_FALSE(TAboutForm::AboutVisible());

    // The splash asked to show modally keeps showing, now with a close icon.
    TAboutForm::ShowAboutForm(false);
    TAboutForm::ShowAboutForm(true);
    EXPECT_TRUE(TAboutForm::AboutVisible());
    EXPECT_TRUE(AboutForm->windowFlags() & Qt::WindowCloseButtonHint);
}

} // namespace
