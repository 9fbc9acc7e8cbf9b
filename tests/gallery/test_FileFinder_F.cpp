// The finder window offscreen: its switches and criteria, a search of own
// TIFF files through the window, and the hand-over of the results to a
// gallery.
#include "gallery/FileFinder_F.h"

#include "EventRecorder.h"
#include "TestBuffers.h"
#include "TestFiles.h"
#include "TestUtil.h"

#include "app/Main_U.h"
#include "core/Config_H.h"
#include "files/ImgFile_L.h"
#include "gallery/ImgInfo_F.h"
#include "gallery/ImgInfo_U.h"
#include "gallery/ImgTreeGallery_L_View.h"
#include "gallery/ImgTreeGallery_U.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "services/EventProc_L.h"
#include "services/PropEditor.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {

// Each test drives the real window through its widgets and reads the outcome from the global
// FindImgPrms, the result list or the settings folder. The form comes from FileFinderCreateForm
// and goes with FileFinderDone; F is only a borrowed pointer.
class FileFinderFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SavedService = ProgServiceView;
        SavedFolder = ProgSettingsFolder;
        // Set before the form is created, so that the finder works in a folder of its own from the
        // start. The closing slash is needed because file names are appended directly.
        ProgSettingsFolder = testutil::MakeTempFolder(QStringLiteral("finder")) + QLatin1Char('/');
        Events.Attach();
        F = FileFinderCreateForm();
        F->show();
    }
    void TearDown() override
    {
        // The finder ends while the temporary folder is still the settings folder; the saved
        // globals come back after it.
        FileFinderDone();
        ProgServiceView = SavedService;
        ProgSettingsFolder = SavedFolder;
    }
    void Check(int Row, bool On)
    {
        // Sets the state without a click, so the tests depend on the window reacting to the item's
        // change.
        F->chlbFileTypes->item(Row)->setCheckState(On ? Qt::Checked : Qt::Unchecked);
    }
    QStringList Listed() const
    {
        QStringList R;
        for (int i = 0; i < F->chlbCriteria->count(); ++i)
            R << F->chlbCriteria->item(i)->text();
        return R;
    }
    TFileFinderForm *F = nullptr;
    bool SavedService = false;
    QString SavedFolder;
    testutil::TEventRecorder Events;
};

TEST_F(FileFinderFormTest, SearchButtonFollowsTheCheckedTypes)
{
    EXPECT_TRUE(F->btnSearch->isEnabled());
    EXPECT_FALSE(F->btnStop->isEnabled());
    EXPECT_EQ(F->chlbFileTypes->item(0)->text(), "*.tif");
    EXPECT_EQ(F->chlbFileTypes->item(0)->checkState(), Qt::Checked);
    F->CheckAllTypes(false);
    EXPECT_FALSE(F->btnSearch->isEnabled());
    // Checking a single type is enough to enable the search again, and FMaskChecked counts it.
    Check(2, true);
    EXPECT_TRUE(F->btnSearch->isEnabled());
    EXPECT_EQ(F->FMaskChecked, 1);

    EXPECT_TRUE(F->AddFileType("png"));
    // Five types are built in at rows 0 to 4, so the new one lands in row 5.
    EXPECT_EQ(F->chlbFileTypes->item(5)->text(), "*.png");
    EXPECT_FALSE(F->AddFileType("png"));
    // The comparison ignores case and the leading "*.", so this is the png already listed. Refused
    // types add no row, hence the count of 6.
    EXPECT_FALSE(F->AddFileType("*.PNG"));
    EXPECT_FALSE(F->AddFileType(""));
    EXPECT_EQ(F->chlbFileTypes->count(), 6);
    EXPECT_EQ(FindImgPrms.Flags, 16);
    EXPECT_EQ(FindImgPrms.HVMax, 500);
}

TEST_F(FileFinderFormTest, ServiceCriteriaComeAndGo)
{
    ASSERT_EQ(F->chlbCriteria->count(), 10);
    ProgServiceView = true;
    F->CriteriaBoxPress(Qt::RightButton, Qt::ControlModifier | Qt::AltModifier);
    F->CriteriaBoxPress(Qt::RightButton, Qt::ControlModifier | Qt::AltModifier);
    // The ten standard criteria fill rows 0 to 9. However often the gesture is made, each service
    // criterion may appear once, which puts MAC in row 11.
    EXPECT_EQ(Listed().mid(10), (QStringList{"EM Info", "MAC"}));
    EXPECT_EQ(MacCriterionIndex, 11);
    F->chlbCriteria->item(11)->setCheckState(Qt::Checked);
    EXPECT_TRUE(FindImgPrms.bSearchMAC);
    // A plain press removes both; they no longer filter.
    QTest::mouseClick(F->GroupBox1, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(F->chlbCriteria->count(), 10);
    // The switch must go off together with its row, or a criterion no longer visible would go on
    // filtering.
    EXPECT_FALSE(FindImgPrms.bSearchMAC);
    // Outside the service view the gesture adds nothing.
    ProgServiceView = false;
    F->CriteriaBoxPress(Qt::RightButton, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(F->chlbCriteria->count(), 10);
}

TEST_F(FileFinderFormTest, TimeRangeFromThePickers)
{
    EXPECT_FALSE(F->dtFromDate->isEnabled());
    F->chlbCriteria->item(0)->setCheckState(Qt::Checked);
    EXPECT_TRUE(FindImgPrms.bSearchDateTime);
    EXPECT_TRUE(F->dtFromDate->isEnabled());
    EXPECT_TRUE(F->grbxDateTime->isEnabled());
    // The presets count from the current time; fixing it makes the expected dates constant. The
    // fixed time is global, so it is set back to 0 further down.
    PlatSetFixedNow(PlatDateTimeFromQt(QDateTime(QDate(2023, 5, 31), QTime(14, 20))));
    F->ApplyPreset(fpYesterday, 0);
    // The presets change the pickers; FindImgPrms receives the range when the parameters are
    // collected.
    F->CollectSearchPrms();
    EXPECT_EQ(PlatDateTimeToQt(FindImgPrms.FromDateTime), QDateTime(QDate(2023, 5, 30), QTime(0, 0)));
    EXPECT_EQ(PlatDateTimeToQt(FindImgPrms.ToDateTime), QDateTime(QDate(2023, 5, 30), QTime(23, 59, 59, 999)));
    F->ApplyPreset(fpMonths, 3);
    F->CollectSearchPrms();
    // Three months before 31 May would be 31 February, so the day is cut to the 28th while the
    // time of day stays 14:20.
    EXPECT_EQ(PlatDateTimeToQt(FindImgPrms.FromDateTime), QDateTime(QDate(2023, 2, 28), QTime(14, 20)));
    EXPECT_EQ(PlatDateTimeToQt(FindImgPrms.ToDateTime), QDateTime(QDate(2023, 5, 31), QTime(14, 20)));
    PlatSetFixedNow(0);
    F->edFileMask->setText("grid");
    F->CollectSearchPrms();
    // Text without wildcards is put between stars and joined to each checked type, here *.tif
    // alone.
    EXPECT_EQ(FindImgPrms.stMasks, "*grid*.tif;");
}

TEST_F(FileFinderFormTest, GridValuesGoIntoTheParameters)
{
    TPropEditor &G = *F->FSrchPrmPropEditor;
    F->chlbCriteria->item(5)->setCheckState(Qt::Checked);
    EXPECT_TRUE(FindImgPrms.bSearchDataType);
    EXPECT_TRUE(G.IsShowMode("DataType"));
    // This changes the grid only; SearchPrmChanged carries the value into FindImgPrms. Position 4
    // stands for palette 8 with flags 16.
    G.SetCustomEnumValue(QStringLiteral("DataType"), 4);
    F->SearchPrmChanged("DataType");
    EXPECT_EQ(FindImgPrms.IndexPalette, 8);
    EXPECT_EQ(FindImgPrms.Flags, 16);
    F->chlbCriteria->item(5)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(G.IsShowMode("DataType"));

    // Halves go to the even neighbour: 200.5 gives 200 and 201.5 gives 202. The third value,
    // 3,000,000 kV, would not fit 32 bits as volts, so it is refused and 202 stays.
    for (const auto &[Typed, Want] : {std::pair{200.5, 200}, {201.5, 202}, {3e6, 202}}) {
        G.SetDouble("HighVoltage.Max", Typed);
        F->SearchPrmChanged("HighVoltage.Max");
        EXPECT_EQ(FindImgPrms.HVMax, Want) << Typed;
    }
    EXPECT_EQ(G.GetDouble("HighVoltage.Max", 0), 202); // the refused bound is not kept
    G.SetString("EmType", "JEM");
    F->SearchPrmChanged("EmType");
    EXPECT_EQ(FindImgPrms.MicroscopeName, "JEM");
}

// Info on a found file shows that file's values under a caption that names
// the file, not the current image the window showed before; the current
// image shown again brings its own caption back.
TEST_F(FileFinderFormTest, InfoOnAFoundFileNamesThatFile)
{
    QTemporaryDir Tmp;
    const QString Root = Tmp.path() + "/";
    testutil::TTestBuffers Buffers(Events);
    PImgBuffer B = Buffers.New("FINDI", 2, 6, 4, itByte);
    for (const char *N : {"found1.tif", "found2.tif"}) {
        tSaveImgInfo Info;
        Info.FileNameImg = Root + N;
        ASSERT_TRUE(ImgFileSaveTiff(B, 0, itByte, Info));
    }
    // The active image is the second one, named, so that its caption differs from those of the
    // found files.
    ImgSetNameText(B, 1, "small8");
    ImgBuffSetActive(B, 1);
    const PImgBuffer Saved = ActImgBuff;
    ActImgBuff = B;
    // Runs even when an ASSERT leaves the test early. It is declared after Buffers and therefore
    // runs before Buffers is destroyed, so the info window closes while B still exists.
    const auto Restore = qScopeGuard([Saved] {
        ImgInfoDone();
        ActImgBuff = Saved;
    });
    F->edPath->setText(Root);
    F->btnSearch->click();
    // The search runs on a worker and its end arrives through the event loop, so events must be
    // processed until then.
    while (F->Searching())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ASSERT_EQ(F->lvResults->count(), 2);
    F->lvResults->setCurrentRow(0);
    F->lvResults->item(0)->setSelected(true);
    F->mniImageInfo->trigger();
    ASSERT_TRUE(ImgInfoIsVisible());
    // Rows of lvResults and entries of FSearchResults share the same index.
    const auto Caption = [&](int Row) { return "Info: " + QFileInfo(F->FSearchResults[Row]).fileName(); };
    EXPECT_EQ(ImgInfoForm->windowTitle(), Caption(0));
    // Another found file: the caption follows it.
    F->lvResults->setCurrentRow(1);
    EXPECT_EQ(ImgInfoForm->windowTitle(), Caption(1));
    EXPECT_NE(Caption(0), Caption(1));
    ImgInfoShow(B, false);
    // The number in brackets counts from 1, so image 1 shows as [2].
    EXPECT_EQ(ImgInfoForm->windowTitle(), "Info: FINDI [2] - small8");
}

TEST_F(FileFinderFormTest, SearchShowsResultsAndAddsThemToAGallery)
{
    QTemporaryDir Tmp;
    const QString Root = Tmp.path() + "/";
    QDir(Root).mkpath("sub");
    testutil::TTestBuffers Buffers(Events);
    PImgBuffer B = Buffers.New("FINDF", 1, 6, 4, itByte);
    for (const char *N : {"a1.tif", "b2.tif", "sub/c3.tif", "d4.tif", "e5.tif"}) {
        tSaveImgInfo Info;
        Info.FileNameImg = Root + N;
        ASSERT_TRUE(ImgFileSaveTiff(B, 0, itByte, Info));
    }
    // Only *.tif is checked at start, so this file must not become a sixth result.
    testutil::WriteFileBytes(Root + "z.jpg", "no picture");
    F->edPath->setText(Root);
    F->cbxSubDir->setChecked(true);
    F->btnSearch->click();
    EXPECT_FALSE(F->btnSearch->isEnabled());
    while (F->Searching())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ASSERT_EQ(F->lvResults->count(), 5);
    // Files of subfolders come before those of the folder itself, and the list shows names without
    // extension.
    EXPECT_EQ(F->lvResults->item(0)->text(), "c3");
    EXPECT_EQ(F->FSearchResults.first(), Root + "sub/c3.tif");
    EXPECT_EQ(F->StatusPanel0->text(), "5");
    EXPECT_TRUE(F->btnSearch->isEnabled());

    // A stopped search keeps the list shown and in use.
    F->btnSearch->click();
    F->btnStop->click();
    while (F->Searching())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_EQ(F->lvResults->count(), 5);
    EXPECT_EQ(F->FSearchResults.size(), 5);

    const QString List = ProgSettingsFolder + "ImageList.glr";
    // Takes the digits after the first Number=", which is 8 characters long. The -1 for a missing
    // attribute keeps an absent list apart from an empty one, which gives 0.
    const auto Numbers = [&] {
        const QByteArray T = testutil::ReadFileBytes(List);
        const int At = T.indexOf("Number=\"");
        return At < 0 ? -1 : T.mid(At + 8, T.indexOf('"', At + 8) - At - 8).toInt();
    };
    F->lvResults->item(1)->setSelected(true);
    F->lvResults->item(3)->setSelected(true);
    F->AddToGallery(0);
    // Rows 1 and 3 are selected. Row 1 is a1.tif, since sub/c3.tif takes row 0.
    EXPECT_EQ(Numbers(), 2);
    EXPECT_TRUE(testutil::ReadFileBytes(List).contains(QFile::encodeName(Root + "a1.tif")));
    F->lvResults->selectAll();
    F->AddToGallery(0);
    // Each call writes the list anew: 5 entries here, not 2 + 5, and none after the selection is
    // cleared.
    EXPECT_EQ(Numbers(), 5);
    F->lvResults->clearSelection();
    F->AddToGallery(0);
    EXPECT_EQ(Numbers(), 0);

    // The main window's answer: the list fills the gallery that comes up.
    F->lvResults->item(0)->setSelected(true);
    F->lvResults->item(4)->setSelected(true);
    F->AddToGallery(0);
    // The main window's handler is called directly, and it reads the list that AddToGallery has
    // just written.
    ASSERT_TRUE(MainFileFinderEvent(EvtFinderAddToGallery, 0, 0, 0, 0, 0, 0, 0));
    int32_t N = 0;
    // Which slot the gallery takes is not fixed, so the first visible one of the four is looked
    // up.
    while (N < 4 && !GalleryIsWndVisible(N, 0))
        ++N;
    ASSERT_LT(N, 4);
    EXPECT_EQ(GalleryGetCount(N, 0), 2);
    tGalleryManager *M = nullptr;
    ASSERT_TRUE(GalleryGetManager(N, 0, M));
    // The modified mark is cleared before the slot is freed, in the same order as in the TearDown
    // of the gallery fixture.
    M->SetIsModified(false);
    GalleryFree(N, 0);
}

} // namespace
