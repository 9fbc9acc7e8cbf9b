// The image information window offscreen: rows of a buffer image and of a
// file, editing by the rules, the magnification of selected images, a
// rename that keeps the folder, the report and the report senders.
#include "gallery/ImgInfo_F.h"

#include "GalleryFixture.h"
#include "MessageBoxDriver.h"
#include "PythonRun.h"

#include "core/Service_L.h"
#include "gallery/ImgBuffWnd_L.h"
#include "gallery/ImgInfo_U.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "platform/Messages.h"
#include "print/Spreadsheet_L.h"
#include "services/PropEditor.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolBar>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using testutil::TBuffersWndTest;

// Gives each test a buffer of four 8 x 6 images in one folder, with image 1 active and named. The
// window under test is the global ImgInfoForm, and its settings and the service view are global as
// well, so tear-down resets them all.
class ImgInfoFormTest : public TBuffersWndTest {
protected:
    void SetUp() override
    {
        TBuffersWndTest::SetUp();
        SavedService = ProgServiceView;
        B = Make(4, 8, 6, itWord);
        for (int32_t i = 0; i < 4; ++i)
            B->ImgArr[size_t(i)].OprHdrImg.FilePath = "/data/run";
        ImgSetNameText(B, 1, "second");
        ImgBuffSetActive(B, 1);
    }
    void TearDown() override
    {
        // The window goes before the base class tears down, because it is showing an image of this
        // fixture's buffer.
        ImgInfoDone();
        ImgInfoSettings = TImgInfoSettings();
        ProgServiceView = SavedService;
        TBuffersWndTest::TearDown();
    }
    TPropEditor &Grid() { return *ImgInfoForm->FImgInfoPropEditor; }
    QString Row(const char *Ident) { return Grid().GetString(Ident, "<none>"); }
    // Says whether the user is kept from editing a row. The entry's flag reads the other way round
    // from its name: 0 means locked.
    bool ReadOnly(const char *Ident)
    {
        // Two lookups are needed: the identifier gives a list id, and the tree turns that into the
        // index of its entry.
        const int32_t i = Grid().GetIndexByIdent(Ident, -1);
        return Grid().Tree().Entry(Grid().Tree().GetTableIndexByListID(i)).ReadOnly == 0;
    }
    PImgBuffer B = nullptr;
    bool SavedService = false;
};

TEST_F(ImgInfoFormTest, HiddenWindowIgnoresRefreshesAndFills)
{
    // With false the call is only a refresh, which must not create the window; true creates and
    // shows it.
    ImgInfoShow(B, false);
    EXPECT_FALSE(ImgInfoForm);
    ImgInfoShow(B, true);
    ASSERT_TRUE(ImgInfoForm);
    EXPECT_TRUE(ImgInfoIsVisible());
    EXPECT_EQ(Row("ImgInfo.Name"), "second");
    // The stored folder has no closing slash; the row adds one.
    EXPECT_EQ(Row("ImgInfo.Path"), "/data/run/");
    // The title counts images from one, so index 1 appears as [2].
    EXPECT_EQ(ImgInfoForm->windowTitle(), "Info: BUFTEST [2] - second");
    ImgInfoForm->hide();
    ImgBuffSetActive(B, 2);
    // While the window is hidden, neither this refresh nor the fill with a file below may touch
    // it, so it still holds image 1 although image 2 is now active.
    ImgInfoShow(B, false);
    TDataHdrImg D;
    ImgInfoFillProps("/other/file.tif", D, {});
    EXPECT_EQ(ImgInfoForm->nActImg, 1);
    EXPECT_EQ(Row("ImgInfo.Name"), "second");
}

TEST_F(ImgInfoFormTest, EditabilityFollowsBufferAndServiceView)
{
    ProgServiceView = false;
    ImgInfoShow(B, true);
    EXPECT_TRUE(ImgInfoEditable);
    EXPECT_FALSE(ReadOnly("ImgInfo.Name"));
    EXPECT_TRUE(ReadOnly("ImgInfo.General.Magnification"));
    EXPECT_TRUE(ImgInfoForm->btnCommentApply->isVisibleTo(ImgInfoForm));
    // The service view switched on: editable without reopening.
    ProgServiceView = true;
    TWndMessageEvent Msg(MainMsgBroadcast, 10, 0);
    // sendEvent runs the handler before it returns, so the row can be checked at once.
    QApplication::sendEvent(ImgInfoForm, &Msg);
    EXPECT_FALSE(ReadOnly("ImgInfo.General.Magnification"));
    // A file shown for another window stays read-only, pixel counts for its size.
    TDataHdrImg D;
    D.Xsize = 640;
    D.Ysize = 480;
    ImgInfoFillProps("/f/file.tif", D, {});
    ImgInfoSetEditable(false);
    // The service view is still on here, so this shows that a window set to not editable locks the
    // row regardless of it.
    EXPECT_TRUE(ReadOnly("ImgInfo.General.Magnification"));
    EXPECT_TRUE(ReadOnly("ImgInfo.Name"));
    EXPECT_TRUE(ImgInfoForm->reComment->isReadOnly());
    EXPECT_FALSE(ImgInfoForm->btnCommentApply->isVisibleTo(ImgInfoForm));
    EXPECT_EQ(Row("ImgInfo.General.Width"), "640");
    EXPECT_EQ(Row("ImgInfo.Name"), "file.tif");
    // Another buffer's image is read-only too.
    PImgBuffer Other = Buffers.New("OTHER", 1, 4, 4, itByte);
    ImgInfoShow(Other, true);
    EXPECT_FALSE(ImgInfoEditable);
}

TEST_F(ImgInfoFormTest, MagnificationOfSelectedImages)
{
    ProgServiceView = true;
    ImgInfoShow(B, true);
    // Image 1, the active one, is left out of the selection on purpose, to tell "selected" from
    // "active" in the checks below.
    for (int32_t i : {0, 2, 3})
        ImgSetSelected(B, i, true);
    Grid().SetString("ImgInfo.General.Magnification", "50000");
    // The answer has to be arranged before the call that opens the box, since that call does not
    // go on until the box is closed.
    testutil::OnMessageBoxNow([](TMessagesForm &F) { F.btnMsg1->click(); }); // yes
    // Calling the handler directly plays the end of a user's edit; the new value is already in the
    // grid at this point.
    ImgInfoForm->AfterValueChange("ImgInfo.General.Magnification");
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const TDataHdrImg &D = B->ImgArr[size_t(i)].DataHdrImg;
        // After a yes the value goes to the selected images 0, 2 and 3 and not to the unselected
        // active one. The text and the number must change together.
        EXPECT_EQ(D.MagnName == "50000", i != 1);
        EXPECT_EQ(D.EMSMagnification == 50000, i != 1);
    }
    // Refused: only the active image.
    testutil::OnMessageBoxNow([](TMessagesForm &F) { F.btnMsg2->click(); });
    ImgInfoApplyMagnification(B, "60000");
    EXPECT_EQ(B->ImgArr[1].DataHdrImg.MagnName, "60000");
    EXPECT_EQ(B->ImgArr[0].DataHdrImg.MagnName, "50000");
    // Not an integer: the error box, nothing changes.
    QString Caption, Text;
    testutil::ReadAndCloseMessageBoxNow(Caption, Text);
    EXPECT_FALSE(ImgInfoApplyMagnification(B, "50k"));
    EXPECT_EQ(Text, "Wrong Magnification value");
    EXPECT_EQ(B->ImgArr[1].DataHdrImg.MagnName, "60000");
}

TEST_F(ImgInfoFormTest, RenameKeepsTheFolderAndPathEditsAreUndone)
{
    ImgInfoShow(B, true);
    Grid().SetString("ImgInfo.Name", "renamed.tif");
    ImgInfoForm->AfterValueChange("ImgInfo.Name");
    // The name comes back without its extension, while the full path keeps ".tif" and the old
    // folder.
    EXPECT_EQ(ImgGetName(B, 1), "renamed");
    EXPECT_EQ(ImgGetFilePathName(B, 1), "/data/run/renamed.tif");
    // A name with a folder is refused.
    Grid().SetString("ImgInfo.Name", "/elsewhere/x.tif");
    ImgInfoForm->AfterValueChange("ImgInfo.Name");
    EXPECT_EQ(ImgGetFilePathName(B, 1), "/data/run/renamed.tif");
    EXPECT_EQ(Row("ImgInfo.Name"), "renamed");
    // The path row is not locked, but an edit there is not kept: the handler writes the image's
    // own folder back into the row.
    Grid().SetString("ImgInfo.Path", "/tmp/");
    ImgInfoForm->AfterValueChange("ImgInfo.Path");
    EXPECT_EQ(Row("ImgInfo.Path"), "/data/run/");

    // Values stored by the other edits.
    ProgServiceView = true;
    // Applies the locking rules again now that the service view is on; without it rows such as the
    // encryption switch are read-only.
    ImgInfoSetEditable(true);
    // The row is in kilovolts and the header in whole volts, so 200.5 becomes 200500.
    Grid().SetDouble("ImgInfo.General.HighVoltage", 200.5);
    ImgInfoForm->AfterValueChange("ImgInfo.General.HighVoltage");
    EXPECT_EQ(B->ImgArr[1].DataHdrImg.EMSHightVoltage, 200500);
    // 3e6 kV would be 3,000,000,000 V, more than a 32-bit signed integer can hold, so the edit is
    // dropped and the earlier value stays.
    Grid().SetDouble("ImgInfo.General.HighVoltage", 3e6);
    ImgInfoForm->AfterValueChange("ImgInfo.General.HighVoltage");
    EXPECT_EQ(B->ImgArr[1].DataHdrImg.EMSHightVoltage, 200500);
    Grid().SetString("ImgInfo.Author", QString::fromUtf8("Zoë"));
    ImgInfoForm->AfterValueChange("ImgInfo.Author");
    // The header keeps the author as one byte per character: the last letter is the single byte
    // EB, not the two bytes it has in UTF-8.
    EXPECT_EQ(B->ImgArr[1].DataHdrImg.AuthorCreator, QByteArray("Zo\xEB"));
    Grid().SetBoolean("ImgInfo.Special.Encrypted", true);
    ImgInfoForm->AfterValueChange("ImgInfo.Special.Encrypted");
    // The switch is a boolean in the grid, but "on" is stored as 2, not 1.
    EXPECT_EQ(B->ImgArr[1].DataHdrImg.EncryptMode, 2);
    ImgInfoForm->reComment->setPlainText("a note");
    ImgInfoForm->btnCommentApply->click();
    EXPECT_EQ(B->ImgArr[1].DataHdrImg.LongComment, "a note");
    // Applying a comment writes it twice, as the long text and as a copy in the wide character
    // field.
    EXPECT_EQ(B->ImgArr[1].DataHdrImg.DataInfoW[0], u'a');
}

TEST_F(ImgInfoFormTest, ReportOfTheGrid)
{
    B->ImgArr[1].DataHdrImg.Specimen = "grid 4";
    ImgInfoShow(B, true);
    ImgInfoForm->reComment->setPlainText("one\ntwo");
    TStrGridTable T;
    ASSERT_TRUE(ImgInfoBuildReport(T));
    std::vector<QStringList> Got;
    for (int32_t y = 0; y < T.nLenY; ++y) {
        QStringList L;
        // Rows differ in length, so the row's own cell count sets the limit, not the table's
        // width.
        for (int32_t x = 0; x < T.ParamsArr[size_t(y)]; ++x)
            L << T.StrArray[size_t(x)][size_t(y)];
        Got.push_back(L);
    }
    // With the groups closed neither their headings nor their rows appear. The comment is taken
    // from the edit field even though it was not applied, and its second line gets a row with an
    // empty name.
    const std::vector<QStringList> Want = {{"Name", "second"},     {"Path", "/data/run/"}, {"Specimen", "grid 4"},
                                           {"Author", ""},         {"Comment", "one"},     {"", "two"}};
    EXPECT_EQ(Got, Want);

    ImgInfoForm->FImgInfoPropEditor->OpenGroup(ImgInfoGeneral);
    ASSERT_TRUE(ImgInfoBuildReport(T));
    // An opened group adds its heading as a row with a single cell, at index 2 after Name and
    // Path, followed by its values.
    EXPECT_EQ(T.ParamsArr[2], 1);
    EXPECT_EQ(T.StrArray[0][2], "General");
    EXPECT_EQ(T.StrArray[0][3], "Exposure, ms");

    // The spreadsheet gets every cell, as text.
    QString Opened;
    ExcelInstalledHook = [] { return true; };
    // The hook receives the path of the written workbook instead of a spreadsheet program being
    // started, so the file can be read back below.
    ExcelOpenFileHook = [&Opened](const QString &F) {
        Opened = F;
        return true;
    };
    ImgInfoSendToExcel();
    ExcelQuit();
    // The hooks are global and one of them refers to the local Opened. They are cleared before the
    // next ASSERT because a failing ASSERT leaves the test at once and would leave a dangling
    // reference behind.
    ExcelInstalledHook = nullptr;
    ExcelOpenFileHook = nullptr;
    ASSERT_FALSE(Opened.isEmpty());
    const QByteArray Cells = testutil::PythonRun(testutil::PyWorkbookCells, {Opened, "last"});
    EXPECT_TRUE(Cells.contains("A1=Name")) << Cells.toStdString();
    EXPECT_TRUE(Cells.contains("B2=/data/run/")) << Cells.toStdString();
    // Its one sheet: a value that is a number is stored as one, a name and
    // the window's texts stay texts (the grid shows no caption row).
    const QStringList Types =
        QString::fromUtf8(testutil::PythonRun(testutil::PyWorkbookTypes, {Opened})).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(Types.value(0), "sheets Sheet1");
    EXPECT_TRUE(Types.contains("A1:s=Name")) << Types.join(' ').toStdString();
    EXPECT_TRUE(Types.contains("A3:s=General")) << Types.join(' ').toStdString();
    EXPECT_TRUE(Types.contains("A4:s=Exposure, ms")) << Types.join(' ').toStdString();
    // Only the start is compared, because the point is the cell's type: n for a number, where the
    // cells above have s for text.
    EXPECT_TRUE(std::any_of(Types.begin(), Types.end(), [](const QString &C) { return C.startsWith("B4:n="); }))
        << Types.join(' ').toStdString();
}

TEST_F(ImgInfoFormTest, HiddenInformationGestureAndShiftReset)
{
    ProgServiceView = true;
    TDataHdrImg &D = B->ImgArr[1].DataHdrImg;
    D.MicroscopeInfo = "EM 7";
    // One element with a text and one without: only the first should get a visible row.
    D.ComputerInfo = "<ComputerInfo><Host>pc1</Host><Empty/></ComputerInfo>";
    ImgInfoShow(B, true);
    EXPECT_FALSE(Grid().IsShowMode("ImgInfo.Special.Microscope.Info"));
    Events.Delivered();
    // Shift as well is no gesture, but the press still asks for a refill.
    ImgInfoForm->CommentLabelPress(Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, true);
    EXPECT_FALSE(ImgInfoForm->FShowHiddenInfo);
    ImgInfoForm->CommentLabelPress(Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier, true);
    EXPECT_TRUE(ImgInfoForm->FShowHiddenInfo);
    EXPECT_TRUE(ImgInfoForm->FShowComputerInfo);
    const auto Queued = Events.Delivered();
    // The press itself does not refill the grid; it posts an event for image 1, whose index
    // travels in P2, and the rows change when that event is answered.
    EXPECT_TRUE(std::any_of(Queued.begin(), Queued.end(),
                            [](const testutil::TRecEvent &E) { return E.Id == EvtBufImgCleared && E.P2 == 1; }));
    ImgInfoShow(B, false); // the main window's answer to that event
    EXPECT_EQ(Row("ImgInfo.Special.Microscope.Info"), "EM 7");
    EXPECT_TRUE(Grid().IsShowMode("ImgInfo.Special.Microscope.Info"));
    EXPECT_EQ(Row("ImgInfo.ComputerInfo.1"), "pc1");
    EXPECT_TRUE(Grid().IsShowMode("ImgInfo.ComputerInfo.1"));
    EXPECT_FALSE(Grid().IsShowMode("ImgInfo.ComputerInfo.2"));

    // The drift reset: 1013 then 1005 for the form's image.
    ImgInfoForm->ResetShiftClick();
    // Other events may be in the queue, so only the two kinds of interest are kept. Comparing the
    // whole list then checks their order and that neither was posted twice.
    std::vector<intptr_t> Ids;
    for (const testutil::TRecEvent &E : Events.Delivered())
        if (E.Id == EvtBufImgDataChanged || E.Id == EvtBufImgCleared)
            Ids.push_back(E.Id);
    EXPECT_EQ(Ids, (std::vector<intptr_t>{EvtBufImgDataChanged, EvtBufImgCleared}));
}

TEST_F(ImgInfoFormTest, LegendSwitchAndGroupState)
{
    ImgInfoShow(B, true);
    // The checks are relative to the state found here, and the second trigger brings the legend
    // back to it.
    const bool Was = ImgBuffGetImgLegendVis(B);
    EXPECT_FALSE(ImgInfoForm->actShowColumnsSetings->isEnabled());
    ImgInfoForm->actShowLegend->trigger();
    EXPECT_EQ(ImgBuffGetImgLegendVis(B), !Was);
    EXPECT_EQ(ImgInfoForm->actShowColumnsSetings->isEnabled(), !Was);
    ImgInfoForm->actShowLegend->trigger();
    EXPECT_EQ(ImgBuffGetImgLegendVis(B), Was);

    ImgInfoSettings.GeneralExpanded = true;
    ImgInfoSettings.SpecialExpanded = false;
    // The settings reach the open window only through this call, which must open one group and
    // close the other.
    ImgInfoRestoreFromConfig();
    EXPECT_TRUE(ImgInfoForm->GroupOpen(ImgInfoGeneral));
    EXPECT_FALSE(ImgInfoForm->GroupOpen(ImgInfoSpecial));
}

} // namespace
