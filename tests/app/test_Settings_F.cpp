// The Settings dialog offscreen: the tree in both views and its hidden
// groups, the program broadcast, Apply and OK on the Image Buffer and View
// pages, the events its switches send on a buffer channel, the view lists
// with their procedures, a table of idents and values per grid page, the
// key filters, and the values that survive the settings file.
#include "app/Settings_F.h"
#include "core/ProgOptions_H.h"
#include "gallery/ImgBuffWnd_L.h"

#include "EventRecorder.h"
#include "MessageBoxDriver.h"
#include "MessageCatcher.h"
#include "TestBuffers.h"
#include "TestUtil.h"
#include "app/Main_F.h"
#include "app/Main_U.h"
#include "app/Settings_U.h"
#include "core/Array_L.h"
#include "core/Errors_L.h"
#include "core/Metric_H.h"
#include "core/Scan_H.h"
#include "core/Sensor_H.h"
#include "core/Service_L.h"
#include "database/DBSettings_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/Img_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagewindow/ImgWndSwitches_U.h"
#include "panorama/Panorm2_H.h"
#include "platform/Messages.h"
#include "services/GridForm_F.h"
#include "services/PropEditor.h"
#include "services/TEM_H.h"
#include "services/VariableImpl.h"
#include "tools/ImgTool_L.h"

#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>
#include <gtest/gtest.h>

namespace {

using testutil::TRecEvent;

// Delivers posted events first and then handles what is pending, so that reactions queued by a
// click or a value change have run before a test checks them.
void Pump()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Opens the dialog offscreen over a buffer of three 8 x 6 Word images and records the events sent
// on its channel. The dialog works on program-wide values, so a test that changes more of them
// than SetUp saves has to put them back itself.
class SettingsDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Done followed by Init drops a dialog left by an earlier test and starts from fresh
        // settings state.
        SettingsFormDone();
        SettingsFormInit();
        ProgServiceView = false;
        Rec.Attach();
        Buff = Buffers.New("BUFFER1", 3, 8, 6, itWord);
        FSavedAct = ActImgBuff;
        ActImgBuff = Buff;
        // ActSensorHdr points to a shared header, so its contents are copied here; keeping the
        // pointer would save nothing.
        FSavedSensor = *ActSensorHdr;
        ActSensorHdr->WidthImg = 8;
        ActSensorHdr->HeightImg = 6;
        ShowSettings(-1);
        ASSERT_TRUE(SettingsForm);
        F = SettingsForm;
        // Events caused by opening the dialog are fetched and dropped, so that the tests compare
        // just what their own actions send.
        Rec.Delivered();
    }
    void TearDown() override
    {
        // The dialog goes first, while the buffer it refers to is still the active one; the pump
        // then handles what its end has posted.
        SettingsFormDone();
        Pump();
        ActImgBuff = FSavedAct;
        *ActSensorHdr = FSavedSensor;
        ProgServiceView = false;
        // Leaves the settings state initialised for the tests that follow.
        SettingsFormInit();
    }

    // The tree as "Group" and "  Sub" lines.
    QStringList Tree() const
    {
        QStringList L;
        // The iterator walks depth first, so a sub-node's line directly follows its group's. The
        // indent marks one level, which is as deep as the expected trees go.
        for (QTreeWidgetItemIterator It(F->tvSettings); *It; ++It)
            L << ((*It)->parent() ? QStringLiteral("  ") : QString()) + (*It)->text(0);
        return L;
    }
    void Select(const QString &Text)
    {
        const auto Found = F->tvSettings->findItems(Text, Qt::MatchExactly | Qt::MatchRecursive);
        // A text found twice or not at all fails here. The assertion leaves just this helper, so
        // the calling test goes on with the old selection.
        ASSERT_EQ(Found.size(), 1) << Text.toStdString();
        F->tvSettings->setCurrentItem(Found[0]);
    }
    void CtrlDoubleClick()
    {
        // Mouse events of an item view are handled by its viewport, so the click is sent there and
        // not to the tree widget itself.
        QTest::mouseDClick(F->tvSettings->viewport(), Qt::LeftButton, Qt::ControlModifier, QPoint(5, 5));
    }
    std::pair<int32_t, int32_t> Size(int32_t Index) const
    {
        int32_t W = 0, H = 0;
        ImgGetSize(Buff, Index, W, H);
        return {W, H};
    }
    QString PageCaption() const
    {
        // The caption is a dynamic property of the page widget, so it can be read whether or not a
        // tree node leads to the page.
        return F->NotebookSettings->currentWidget()->property("SettingsCaption").toString();
    }
    // A row's change as the grid reports it.
    template <class Set>
    void Change(TPropEditor &PE, const QString &Ident, Set Setter)
    {
        // Setting a value from code is followed by an explicit AfterValueChange for the same row,
        // the step by which the page's handler stores the value or sends its event. The setter
        // comes first because the handler reads the new value from the grid.
        Setter(PE);
        PE.AfterValueChange(PE.GetObjVariable(Ident));
        Pump();
    }

    // Rec is declared before Buffers because Buffers is built with a reference to it; members are
    // destroyed in reverse order, so the recorder outlives the buffers.
    testutil::TEventRecorder Rec;
    testutil::TTestBuffers Buffers{Rec};
    PImgBuffer Buff = nullptr;
    // A plain copy of the dialog pointer taken in SetUp. After SettingsFormDone it no longer
    // points to a live dialog, so tests that make a new one go through SettingsForm.
    TSettingsForm *F = nullptr;
    PImgBuffer FSavedAct = nullptr;
    tSensorHdr FSavedSensor;
};

// ---------------------------------------------------------------------------
// The frame

TEST_F(SettingsDialog, TreeInNormalAndServiceViewWithTheHiddenGroups)
{
    const QStringList Normal{"Image Buffer", "  Image List", "  Tools", "Database", "View", "File"};
    EXPECT_TRUE(F->isVisible());
    EXPECT_EQ(F->windowTitle(), "Settings");
    EXPECT_EQ(Tree(), Normal);
    EXPECT_EQ(F->tvSettings->currentItem()->text(0), "Image Buffer");
    EXPECT_EQ(PageCaption(), "Image Buffer");

    // Ctrl+double-click in the normal view changes nothing visible...
    CtrlDoubleClick();
    EXPECT_EQ(Tree(), Normal);
    // ...until the service view is switched on.
    ProgServiceView = true;
    // Setting ProgServiceView alone does not touch the tree; broadcast 10 makes the dialog fill it
    // again. The Ctrl+double-click made earlier in the normal view was remembered, which is why
    // the hidden groups show up straight away.
    PlatSendMessage(F, MainMsgBroadcast, 10, 0);
    const QStringList Service{"Image Buffer", "  Image List", "  Tools", "Database", "View", "  Main window",
                              "  Image window", "File", "Panorama", "DriftCorrection", "Debug"};
    EXPECT_EQ(Tree(), Service);
    // The next Ctrl+double-click takes the hidden groups out again. The first 8 of the 11 lines
    // remain, so Panorama, DriftCorrection and Debug go while the two window sub-nodes stay.
    CtrlDoubleClick();
    QStringList Plain = Service.mid(0, 8);
    EXPECT_EQ(Tree(), Plain);
    // A plain double click does nothing.
    QTest::mouseDClick(F->tvSettings->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Tree(), Plain);

    // A refill keeps the selection by its text, else takes the first node.
    Select("Image window");
    EXPECT_EQ(PageCaption(), "Image window");
    EXPECT_EQ(F->HelpContext(), 20206);
    F->FillSettingsList(-1);
    EXPECT_EQ(F->tvSettings->currentItem()->text(0), "Image window");
    // The normal view has no "Image window" node, so the refill cannot find the selected text and
    // falls back to the first node.
    ProgServiceView = false;
    PlatSendMessage(F, MainMsgBroadcast, 10, 0);
    EXPECT_EQ(F->tvSettings->currentItem()->text(0), "Image Buffer");

    // Nodes cannot be collapsed.
    F->tvSettings->topLevelItem(0)->setExpanded(false);
    // The collapse request is undone at once, so the sub-nodes cannot be lost from sight.
    EXPECT_TRUE(F->tvSettings->topLevelItem(0)->isExpanded());
}

TEST_F(SettingsDialog, PagesHelpContextsAndOneGroup)
{
    // Help contexts belong to pages but need not differ: Image Buffer and Tools share 20201, so
    // the caption is checked as well.
    const std::pair<const char *, int32_t> Cases[] = {
        {"Image Buffer", 20201}, {"Tools", 20201}, {"Database", 20200}, {"View", 20206}, {"File", 20207}};
    for (const auto &[Node, Help] : Cases) {
        Select(Node);
        EXPECT_EQ(PageCaption(), Node);
        EXPECT_EQ(F->HelpContext(), Help) << Node;
    }
    // One group by name: TEM is hidden, so the tree is empty, but its page shows.
    ShowSettings(QStringLiteral("<$tem$>"));
    EXPECT_TRUE(Tree().isEmpty());
    EXPECT_EQ(PageCaption(), "TEM");
    // Opening by number in between shows that the following call by name replaces the earlier
    // choice and narrows the tree to the one group.
    ShowSettings(3);
    ShowSettings(QStringLiteral("<$View$>"));
    EXPECT_EQ(Tree(), (QStringList{"View"}));
    EXPECT_EQ(PageCaption(), "View");

    // An unknown name opens nothing, not even a new dialog.
    SettingsFormDone();
    // The dialog was dropped just before, so an empty SettingsForm proves that the name is checked
    // before a dialog is made.
    ShowSettings(QStringLiteral("<$Nothing$>"));
    EXPECT_FALSE(SettingsForm);
}

// The window opens big enough for its pages: the Image Buffer page's nested
// histogram switches were squeezed into one another at the designed height.
TEST_F(SettingsDialog, EveryPageHasRoomForItsControls)
{
    F->show();
    for (int32_t Page = 0; Page < F->NotebookSettings->count(); ++Page) {
        F->NotebookSettings->setCurrentIndex(Page);
        // The layout of a page that has just become current is settled by the pending events;
        // heights read before that could be stale.
        Pump();
        const std::string Node = PageCaption().toStdString();
        // Controls that are not visible are passed over, because a layout gives them no room and
        // their height says nothing.
        for (const QWidget *W : F->NotebookSettings->currentWidget()->findChildren<QWidget *>())
            if (W->isVisible() && (qobject_cast<const QCheckBox *>(W) || qobject_cast<const QPushButton *>(W) ||
                                   qobject_cast<const QLineEdit *>(W) || qobject_cast<const QComboBox *>(W)))
                EXPECT_GE(W->height(), W->minimumSizeHint().height())
                    << Node << ": " << W->objectName().toStdString() << " " << W->metaObject()->className();
    }
    // The window as a whole must also be at least as high as its layout's minimum, which covers
    // parts other than the four control types above.
    EXPECT_GE(F->height(), F->layout()->minimumSize().height());
}

TEST_F(SettingsDialog, SubNodeSwitchesAndTheirError)
{
    try {
        // The error text quotes the name exactly as it was passed, with its "<$" and "$>" marks.
        SetSubSettingsViewInNormal(QStringLiteral("<$Nope$>"), true);
        ADD_FAILURE() << "no exception";
    } catch (const EPictoraError &E) {
        EXPECT_STREQ(E.what(), "Invalid SubSettings NodeName (<$Nope$>)!");
    }
    EXPECT_THROW(SetSubSettingsViewInMaster(QStringLiteral("x"), true), EPictoraError);
    // Node names are matched without regard to case, as "<$image window$>" finds "Image window".
    SetSubSettingsViewInNormal(QStringLiteral("<$image window$>"), true);
    SetSubSettingsViewInNormal(QStringLiteral("<$Tools$>"), false);
    EXPECT_EQ(Tree().size(), 6) << "the tree changes at its next fill";
    F->FillSettingsList(-1);
    // One sub-node went and one came, so the tree has six lines before and after the fill; the
    // comparison of the whole list is what shows the change.
    EXPECT_EQ(Tree(), (QStringList{"Image Buffer", "  Image List", "Database", "View", "  Image window", "File"}));
}

TEST_F(SettingsDialog, BroadcastEnablesBoxesByLowByteAndRefreshesThePage)
{
    // Broadcast 11 with value 1 disables the three boxes and leaves the others alone, as chbxName
    // shows.
    PlatSendMessage(F, MainMsgBroadcast, 11, 1);
    for (QCheckBox *B : {F->chbxPreView, F->chbxCalculator, F->chbxHistog})
        EXPECT_FALSE(B->isEnabled());
    EXPECT_TRUE(F->chbxName->isEnabled());
    // 256 is 0x100, so its low byte is 0 and the boxes are enabled. A check of the whole value
    // against zero would wrongly keep them disabled.
    PlatSendMessage(F, MainMsgBroadcast, 11, 256);
    for (QCheckBox *B : {F->chbxPreView, F->chbxCalculator, F->chbxHistog})
        EXPECT_TRUE(B->isEnabled());

    Select("View");
    // The variable is changed behind the dialog's back. The field keeps its old text through
    // broadcast 13 and takes 5 with broadcast 12.
    DigitsPrecision = 5;
    PlatSendMessage(F, MainMsgBroadcast, 13, 0); // not ours
    EXPECT_NE(F->ledDigitsPrec->text(), "5");
    PlatSendMessage(F, MainMsgBroadcast, 12, 0);
    EXPECT_EQ(F->ledDigitsPrec->text(), "5");
    // DigitsPrecision is program-wide and not saved by the fixture, so it is set back to 2, the
    // value the View page test expects to find.
    DigitsPrecision = 2;
}

// ---------------------------------------------------------------------------
// Image Buffer page

TEST_F(SettingsDialog, PanelSwitchesAreSentAtOnceAndFollowTheHandler)
{
    const intptr_t B = EvtBufPrm(Buff);
    const std::pair<QCheckBox *, intptr_t> Boxes[] = {
        {F->chbxPreView, 1034}, {F->chbxName, 1070},    {F->chbxCalculator, 1030}, {F->chbxHistog, 1031},
        {F->chbxPercents, 1033}, {F->chbxMinMax, 1032}, {F->chbxMinMaxCtrl, 1059}};
    for (const auto &[Box, Event] : Boxes) {
        const bool Was = Box->isChecked();
        // The click goes near the left edge at half height, where the box itself is drawn; the
        // middle of a wide widget may lie beyond its text.
        QTest::mouseClick(Box, Qt::LeftButton, {}, QPoint(4, Box->height() / 2));
        // One click sends exactly one event, with the buffer and the new state: a box that was
        // ticked sends 0, one that was not sends 1.
        EXPECT_EQ(Rec.Take(), (std::vector<TRecEvent>{{Event, B, Was ? 0 : 1}})) << Event;
    }
    // The handler sets the box back without an event; 1031 also disables the group.
    SettingsShowPanelSwitch(1031, false);
    EXPECT_FALSE(F->chbxHistog->isChecked());
    EXPECT_FALSE(F->gbxHistogram->isEnabled());
    SettingsShowPanelSwitch(1059, true);
    EXPECT_TRUE(F->chbxMinMaxCtrl->isChecked());
    // Neither call above may send an event. These calls come from the handlers of the same events,
    // so an echo could go round in circles.
    EXPECT_TRUE(Rec.Take().empty());

    // The buffer keeps the page's switches and count fields current.
    const int32_t ClearWas = Buff->ClearAllImgOnResizeBuff;
    EXPECT_EQ(F->chbxClearAllImg->isChecked(), ClearWas != 0);
    // This switch is written straight into the buffer, as the opposite of what it was before the
    // click.
    F->chbxClearAllImg->click();
    EXPECT_EQ(Buff->ClearAllImgOnResizeBuff, ClearWas ? 0 : 1);
    // The buffer holds a pointer to the page's count field, which is how ImgBuffUpdateCountEdit
    // can write the 3 into it without going through the dialog.
    EXPECT_EQ(Buff->edNumImg.data(), F->edNumImg);
    Buff->SetSizeAllImgAsCCD = 1;
    ImgBuffUpdateCountEdit(Buff);
    EXPECT_TRUE(F->chbxSetSizeAsCCD->isChecked());
    EXPECT_EQ(F->edNumImg->text(), "3");
}

TEST_F(SettingsDialog, LengthIsAppliedOrRefusedWithItsMessage)
{
    Select("Image Buffer");
    Rec.Delivered();
    // Text that is not a count in 1..32767 is refused alike: field reset, buffer kept.
    for (const char *Text : {"", "0", "32768", "99999999999", "-2", "abc"}) {
        testutil::TMessageCatcher Catch;
        F->edNumImg->setText(QString::fromLatin1(Text));
        F->btnApply->click();
        EXPECT_EQ(Catch.Messages, QStringList{"Illegal size of buffer!"}) << Text;
        EXPECT_EQ(F->edNumImg->text(), "3") << Text;
        EXPECT_EQ(ImgBuffGetCount(Buff), 3);
    }
    Rec.Delivered();

    // An unchanged length keeps every image; the buffer only announces its count.
    ActSensorHdr->WidthImg = 4;
    ActSensorHdr->HeightImg = 3;
    F->btnApply->click();
    EXPECT_EQ(Size(1), (std::pair{8, 6}));
    const std::vector<TRecEvent> Sent = Rec.Take();
    ASSERT_FALSE(Sent.empty());
    // Other events may come along, so 1000 and 1035 are counted and must each occur exactly once.
    EXPECT_EQ(std::count_if(Sent.begin(), Sent.end(), [](const TRecEvent &E) { return E.Id == 1000; }), 1);
    EXPECT_EQ(std::count_if(Sent.begin(), Sent.end(), [](const TRecEvent &E) { return E.Id == 1035; }), 1);
    EXPECT_EQ(DefImgDataType, 3);
    // While the program is busy the buffer keeps its type.
    ProgIsBusy = true;
    F->btnApply->click();
    ProgIsBusy = false;
    for (const TRecEvent &E : Rec.Take())
        EXPECT_NE(E.Id, 1035);

    // Enter takes the length over at once: 5 images of the sensor's size.
    F->edNumImg->setText("5");
    // Growing from 3 to 5 touches just the new places: image 4 takes the sensor's 4 x 3, image 0
    // keeps its 8 x 6.
    QTest::keyClick(F->edNumImg, Qt::Key_Return);
    ASSERT_EQ(ImgBuffGetCount(Buff), 5);
    EXPECT_EQ(Size(4), (std::pair{4, 3}));
    EXPECT_EQ(Size(0), (std::pair{8, 6}));
    EXPECT_EQ(F->edNumImg->text(), "5");
    // The arrows step the field within the range, nothing else.
    F->edNumImg->setText("32767");
    F->UpDnNumImgUp->click();
    EXPECT_EQ(F->edNumImg->text(), "32767");
    F->edNumImg->setText("1");
    F->UpDnNumImgDown->click();
    EXPECT_EQ(F->edNumImg->text(), "1");
    EXPECT_EQ(ImgBuffGetCount(Buff), 5);
}

TEST_F(SettingsDialog, ClearAndResizeAskFirst)
{
    {
        // The catcher records the questions without agreeing to them. It lives in its own block so
        // that it is gone before the collector below takes over the message boxes.
        testutil::TMessageCatcher No;
        F->btnSizeAsCCD->click();
        F->btnClearAllImg->click();
        EXPECT_EQ(No.Messages, (QStringList{"Are you sure to resize all images?", "Are you sure to clear all images?"}));
    }
    // The sensor gets a size other than that of the images, so the resize that is agreed to below
    // has a visible effect.
    ActSensorHdr->WidthImg = 4;
    ActSensorHdr->HeightImg = 3;
    EXPECT_EQ(Size(0), (std::pair{8, 6}));
    {
        // With the collector in place the question counts as answered with Yes, and image 2 goes
        // from 8 x 6 to the sensor's 4 x 3.
        testutil::TMessageBoxCollector Yes;
        F->btnSizeAsCCD->click();
    }
    EXPECT_EQ(Size(2), (std::pair{4, 3}));
}

TEST_F(SettingsDialog, DefaultImageNameAndCachedImages)
{
    F->ledDefImgName->setFocus();
    F->ledDefImgName->setText("tile#3");
    // The name is taken over by Enter; typing it into the field does not have to be followed by
    // Apply.
    QTest::keyClick(F->ledDefImgName, Qt::Key_Return);
    EXPECT_EQ(NewImgBaseName, "tile#3");
    NewImgBaseName = "image";
    // Assigning NewImgBaseName does not reach the field by itself; this call copies the current
    // value into it.
    SettingsShowDefImgName();
    EXPECT_EQ(F->ledDefImgName->text(), "image");

    testutil::TMessageCatcher Catch;
    // The box is made visible first so that the simulated click can reach it.
    F->chbxCachedImg->setVisible(true);
    QTest::mouseClick(F->chbxCachedImg, Qt::LeftButton, {}, QPoint(4, 4));
    // The flag itself changes at the click, although the message says that it takes effect after a
    // restart.
    EXPECT_FALSE(ImgCachedImages);
    EXPECT_EQ(Catch.Messages, QStringList{"This flag will be applied after store settings and program restart!"});
    ImgCachedImages = true;
    // This refresh covers both the cached-images box and the data type, which reads Word16 for the
    // buffer's Word images.
    SettingsShowBuffType();
    EXPECT_TRUE(F->chbxCachedImg->isChecked());
    EXPECT_EQ(F->cboxDataType->currentText(), "Word16");
}

// ---------------------------------------------------------------------------
// Image List and Tools grids

TEST_F(SettingsDialog, ImageListSendsWhichSettingAndItsValue)
{
    TPropEditor &PE = *F->sgImageList;
    const intptr_t B = EvtBufPrm(Buff);
    // Set changes the row, Expected is the one event this must send: 1064, the buffer, which
    // setting it is, and its new value.
    struct TCase {
        const char *Ident;
        std::function<void(TPropEditor &)> Set;
        TRecEvent Expected;
    };
    // The cases share one grid, so each starts from the state the last one left: size off then on,
    // preview 3 and then back to none, given once as an index and once as a text.
    const TCase Cases[] = {
        {"ImgList.ImageSize", [](TPropEditor &P) { P.SetBoolean("ImgList.ImageSize", false); },
         {1064, B, BufListShowSize, 0}},
        {"ImgList.ImageSize", [](TPropEditor &P) { P.SetBoolean("ImgList.ImageSize", true); },
         {1064, B, BufListShowSize, 1}},
        {"ImgList.Preview", [](TPropEditor &P) { P.SetCustomEnumValue("ImgList.Preview", 3); },
         {1064, B, BufListPreviewSize, 3}},
        {"ImgList.Preview", [](TPropEditor &P) { P.SetCustomEnumValue("ImgList.Preview", "None"); },
         {1064, B, BufListPreviewSize, 0}},
    };
    for (const TCase &C : Cases) {
        Change(PE, C.Ident, C.Set);
        EXPECT_EQ(Rec.Take(), std::vector<TRecEvent>{C.Expected}) << C.Ident;
    }
    EXPECT_EQ(PE.GetCustomEnum("ImgList.Preview", ""), "None");
    // An index of 9 is beyond the list. The row does not stay at "None" but ends at "128 x 128".
    PE.SetCustomEnumValue("ImgList.Preview", 9);
    EXPECT_EQ(PE.GetCustomEnum("ImgList.Preview", ""), "128 x 128");
}

TEST_F(SettingsDialog, ToolsRowsSetTheBufferTheToolStateAndTrimHistories)
{
    // The buffer's values are set before the page is selected, because selecting it is what loads
    // them into the rows.
    Buff->ToolPolylineDefType = 0;
    Buff->nToolsHistoryMaxSize = 10;
    for (tImg &I : Buff->ImgArr)
        I.OprHdrImg.ToolsHistory.HistoryBuff.resize(6);
    Select("Tools");
    TPropEditor &PE = *F->sgTools;
    EXPECT_EQ(PE.GetCustomEnum("Polyline.Type", ""), "Broken");
    EXPECT_EQ(PE.GetInteger("ToolsHistory.MaxSize", 0), 10);

    Change(PE, "Polyline.Type", [](TPropEditor &P) { P.SetCustomEnumValue("Polyline.Type", 1); });
    // The type goes to two places, the buffer's default and the shared tool state; both are
    // checked, since one updated alone would leave them apart.
    EXPECT_EQ(Buff->ToolPolylineDefType, 1);
    EXPECT_EQ(ImgToolStateGet()->PolylineType, 1);
    // A smaller limit also acts on histories that already exist: the six entries made above are
    // cut to two in each image of the buffer.
    Change(PE, "ToolsHistory.MaxSize", [](TPropEditor &P) { P.SetInteger("ToolsHistory.MaxSize", 2); });
    EXPECT_EQ(Buff->nToolsHistoryMaxSize, 2);
    for (const tImg &I : Buff->ImgArr)
        EXPECT_EQ(I.OprHdrImg.ToolsHistory.HistoryBuff.size(), 2u);
}

// ---------------------------------------------------------------------------
// View page and lists

TEST_F(SettingsDialog, ViewPageApplyAndEnter)
{
    testutil::UseDecimalSeparator Comma(',');
    // Starts from default corrections, so that the single value set next is the one that shows;
    // 1.5 appears as "1,5" under the comma separator.
    ContrastCorrection = TContrastCorrection();
    ContrastCorrection.MinMax_Max = 1.5;
    Select("View");
    EXPECT_EQ(F->edMinMaxShiftMax->text(), "1,5");
    EXPECT_EQ(F->ledDigitsPrec->text(), "2");
    EXPECT_EQ(F->ledMaxImgWndNum->text(), QString::number(ProgSettings.MaxImgWndNum));

    // Good and bad input are mixed in one Apply. An empty or unreadable shift counts as 0 and the
    // field is rewritten as "0"; an empty window count keeps the old number and shows it again.
    F->edZeroMaxShiftZero->setText("2,25");
    F->edZeroMaxShiftMax->setText("");
    F->edMinMaxShiftMin->setText("x1");
    F->edMinMaxShiftMax->setText("3");
    F->ledDigitsPrec->setText("4");
    F->ledMaxImgWndNum->setText("");
    // Kept for two uses: as the value the empty field must fall back to, and to restore the
    // setting at the end.
    const int32_t Windows = ProgSettings.MaxImgWndNum;
    Buff->ContrastMode = 1;
    Rec.Delivered();
    F->btnApply->click();
    EXPECT_EQ(ContrastCorrection.ZeroMax_Zero, 2.25);
    EXPECT_EQ(ContrastCorrection.ZeroMax_Max, 0.0);
    EXPECT_EQ(F->edZeroMaxShiftMax->text(), "0");
    EXPECT_EQ(ContrastCorrection.MinMax_Min, 0.0);
    EXPECT_EQ(F->edMinMaxShiftMin->text(), "0");
    EXPECT_EQ(ContrastCorrection.MinMax_Max, 3.0);
    EXPECT_EQ(DigitsPrecision, 4);
    EXPECT_EQ(ProgSettings.MaxImgWndNum, Windows);
    EXPECT_EQ(F->ledMaxImgWndNum->text(), QString::number(Windows));
    // Contrast mode 1: only 1077, with the buffer first.
    const intptr_t B = EvtBufPrm(Buff);
    EXPECT_EQ(Rec.Delivered(), (std::vector<TRecEvent>{{1077, B, Buff->iActImg}}));

    // Contrast mode 2: the active image's range is computed again first.
    Buff->ContrastMode = 2;
    // The histogram is marked as defined beforehand, so the 1013 event with 0 for the active image
    // comes from the new calculation that OK starts.
    ImgSetHistDefined(Buff, Buff->iActImg, true);
    F->btnOk->click();
    EXPECT_FALSE(F->isVisible());
    const std::vector<TRecEvent> Sent = Rec.Delivered();
    ASSERT_GE(Sent.size(), 2u);
    // Event 1077 must come last, after the range has been worked out again; a window repainting
    // earlier would still use the old range.
    EXPECT_EQ(Sent.back(), (TRecEvent{1077, B, Buff->iActImg}));
    EXPECT_TRUE(std::any_of(Sent.begin(), Sent.end(), [&](const TRecEvent &E) {
        return E == TRecEvent{1013, B, Buff->iActImg, 0};
    }));

    // Enter takes one integer field alone.
    F->show();
    Select("View");
    F->ledMaxImgWndNum->setText("12");
    QTest::keyClick(F->ledMaxImgWndNum, Qt::Key_Return);
    EXPECT_EQ(ProgSettings.MaxImgWndNum, 12);
    ProgSettings.MaxImgWndNum = Windows;
    DigitsPrecision = 2;
    ContrastCorrection = TContrastCorrection();

    // The two switches act on click.
    QTest::mouseClick(F->chbxAutoShowMeasure, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_TRUE(ProgSettings.AutoShowMeasure);
    ProgSettings.AutoShowMeasure = false;
}

TEST_F(SettingsDialog, ViewItemsInOrderWithTheirProcedures)
{
    QListWidget *Img = F->chlbImageWndView;
    QStringList Captions;
    for (int I = 0; I < Img->count(); ++I)
        Captions << Img->item(I)->text();
    // The order is part of the check, because the steps below address items by row: 0 Centering, 5
    // Rectangle, 14 Tool modes, 15 Brightness.
    EXPECT_EQ(Captions, (QStringList{"Centering", "Magnifier", "Cursor", "Line", "Linestripe", "Rectangle",
                                     "Polygon", "Polyline", "Marker", "Circle", "Sector", "Double Circle",
                                     "Ellipse", "Color Grid", "Tool modes", "Brightness"}));
    EXPECT_FALSE(Img->item(2)->flags() & Qt::ItemIsEnabled) << "Cursor has no procedure";
    EXPECT_EQ(F->chlbMainWndView->count(), 2);

    // Ticking a tool button shows it in the active buffer; the mark follows the procedure.
    Buff->VisBtnToolsWnd.fill(false);
    // The array was cleared directly, which the list cannot notice; this call brings its marks in
    // line with the buffer.
    MainSyncSettingsViewChecks();
    // Row numbers are not button numbers: row 5 switches button 2, and row 0 switches button 14.
    Img->item(5)->setCheckState(Qt::Checked); // Rectangle
    EXPECT_TRUE(Buff->VisBtnToolsWnd[2]);
    EXPECT_EQ(Img->item(5)->checkState(), Qt::Checked);
    Img->item(0)->setCheckState(Qt::Checked); // Centering: button 14
    EXPECT_TRUE(Buff->VisBtnToolsWnd[14]);
    // The panel procedures store the switches without reporting back.
    Img->item(14)->setCheckState(Qt::Checked);
    EXPECT_TRUE(Buff->bVisibleModeToolPanel);
    Img->item(15)->setCheckState(Qt::Checked);
    EXPECT_TRUE(Buff->bVisibleBotPanel);
    // Unselect All in the image list reaches every item with a procedure.
    F->btnImgUnselectAll->click();
    // Thirteen buttons are checked: the 16 items less Cursor, which has no procedure, and less
    // Tool modes and Brightness, which switch panels.
    for (int32_t T : {1, 2, 4, 5, 6, 9, 10, 11, 12, 13, 14, 15, 19})
        EXPECT_FALSE(Buff->VisBtnToolsWnd[size_t(T)]) << T;
    EXPECT_FALSE(Buff->bVisibleModeToolPanel);
    EXPECT_EQ(Img->item(5)->checkState(), Qt::Unchecked);
    F->btnImgSelectAll->click();
    EXPECT_TRUE(Buff->VisBtnToolsWnd[19]);
    // Select All reaches the buttons behind the items and no others, so button 0 stays off.
    EXPECT_FALSE(Buff->VisBtnToolsWnd[0]);
    SetImgWndViewChecked("Tool modes", false);
    EXPECT_EQ(Img->item(14)->checkState(), Qt::Unchecked);
}

// A dialog made after start-up marks what the active buffer's windows show.
TEST_F(SettingsDialog, ImageWindowItemsMarkedAsTheBufferShowsThem)
{
    SettingsFormDone();
    // Posted events of the old dialog are handled before the buffer is changed and a new dialog is
    // made.
    Pump();
    SettingsFormInit();
    // The buffer is set up while no dialog exists, so the marks checked below can come just from
    // what the new dialog reads when it is made.
    Buff->VisBtnToolsWnd.fill(false);
    for (int32_t T : {1, 14, 15})
        Buff->VisBtnToolsWnd[size_t(T)] = true;
    Buff->bVisibleModeToolPanel = false;
    Buff->bVisibleBotPanel = true;
    ShowSettings(-1);
    ASSERT_TRUE(SettingsForm);
    // The new dialog is reached through SettingsForm, since F still holds the address of the one
    // dropped above.
    QStringList Checked;
    for (int I = 0; I < SettingsForm->chlbImageWndView->count(); ++I)
        if (SettingsForm->chlbImageWndView->item(I)->checkState() == Qt::Checked)
            Checked << SettingsForm->chlbImageWndView->item(I)->text();
    // Buttons 1, 14 and 15 give three of the marks and the bottom panel gives Brightness. "Tool
    // modes" is missing because its panel is switched off.
    EXPECT_EQ(Checked, (QStringList{"Centering", "Magnifier", "Line", "Brightness"}));
}

TEST_F(SettingsDialog, MainViewListSelectAllSkipsDisabledUnselectAllDoesNot)
{
    std::vector<std::pair<bool, bool>> Config; // (state, relayout)
    // The hook stands in for the configurations panel. It records its two arguments and sets the
    // mark itself, as the item's mark follows the procedure and not the click.
    SettingsConfigPanelViewHook = [&](bool V, bool R) {
        Config.push_back({V, R});
        SetMainViewChecked("Configurations", V);
    };
    std::vector<bool> Extra;
    F->AddViewHandler(SettingsViewMain, "Extra", [&](bool V) { Extra.push_back(V); });
    // A caption that exists already, even in other case, is not added again. The handlers of the
    // refused entries report a failure if they are ever called.
    F->AddViewHandler(SettingsViewMain, "extra", [&](bool) { ADD_FAILURE() << "added twice"; });
    F->AddViewHandler(SettingsViewImgWnd, "Line", [](int32_t, bool) { ADD_FAILURE() << "added twice"; }, 7);
    // Two built-in items and "Extra" make three; the refused "extra" would have made four.
    EXPECT_EQ(F->chlbMainWndView->count(), 3);
    EXPECT_EQ(F->FindViewItem(SettingsViewMain, "EXTRA"), 2);
    // 3 is not one of the two lists, so the search gives -1 even though the caption exists
    // elsewhere.
    EXPECT_EQ(F->FindViewItem(3, "Extra"), -1);

    // With the item disabled the two buttons differ: Select All must pass it by, while Unselect
    // All still calls its handler with false.
    SetMainViewEnabled("Extra", false);
    F->btnMainSelectAll->click();
    EXPECT_EQ(Config, (std::vector<std::pair<bool, bool>>{{true, true}}));
    EXPECT_TRUE(Extra.empty());
    EXPECT_EQ(F->chlbMainWndView->item(1)->checkState(), Qt::Checked);
    F->btnMainUnselectAll->click();
    EXPECT_EQ(Extra, std::vector<bool>{false});
    EXPECT_EQ(F->chlbMainWndView->item(1)->checkState(), Qt::Unchecked);
    // The hook refers to a local of this test, so it has to be taken out before the test ends.
    SettingsConfigPanelViewHook = nullptr;
    // The main window reports its panel through its own hook.
    MainConfigPanelViewHook(true);
    EXPECT_EQ(F->chlbMainWndView->item(1)->checkState(), Qt::Checked);

    // Clearing empties both lists and also drops the handler that writes to the local Extra.
    F->ClearViewHandlers();
    EXPECT_EQ(F->chlbMainWndView->count(), 0);
    EXPECT_EQ(F->chlbImageWndView->count(), 0);
    EXPECT_EQ(F->FindViewItem(SettingsViewMain, "Extra"), -1);
}

// ---------------------------------------------------------------------------
// File, Database, Panorama and FFT grids

TEST_F(SettingsDialog, FileAndDatabaseRowsShowAndStoreTheirValues)
{
    TPropEditor &File = *F->sgFileSettings;
    TPropEditor &Db = *F->sgDatabase;
    // As they start with no settings file.
    EXPECT_EQ(File.GetCustomEnum("File.Save.DefaultType", ""), "TIFF Monochrome(16-bits)");
    EXPECT_EQ(File.GetCustomEnum("File.BurnScale.ByDefault", ""), "Last saved");
    EXPECT_EQ(File.GetObjVariable("File.Save8bits.InVisible.Range")->ToDisplayStr(), "No");
    // The row is compared with the array module's own value rather than a fixed number, as that is
    // where the setting is kept.
    EXPECT_EQ(File.GetInteger("File.Swap.DaysForStore", 0), ArrGetSwapKeepDays());
    EXPECT_EQ(Db.GetCustomEnum("Database.Save.DefaultType", ""), "TIFF Monochrome(16-bits)");
    EXPECT_EQ(Db.GetInteger("Database.Backup.Days", 0), 30);
    // The database grid keeps its name column as set.
    EXPECT_EQ(Db.ColNameWidth(), 130);
    EXPECT_EQ(Db.ColUnitWidth(), 100);
    EXPECT_EQ(File.ColUnitWidth(), 100);

    const int32_t Days = ArrGetSwapKeepDays();
    Change(File, "File.Save.DefaultType", [](TPropEditor &P) { P.SetCustomEnumValue("File.Save.DefaultType", 8); });
    // The chosen index is stored unchanged in slot 2 of the filter indexes.
    EXPECT_EQ(ImgFileFilterIndexes[2], 8);
    Change(File, "File.BurnScale.ByDefault", [](TPropEditor &P) { P.SetCustomEnumValue("File.BurnScale.ByDefault", 2); });
    EXPECT_EQ(ProgSettings.BurnScale, 2);
    Change(File, "File.Save8bits.InVisible.Range",
           [](TPropEditor &P) { P.SetBoolean("File.Save8bits.InVisible.Range", true); });
    EXPECT_TRUE(ProgSettings.Save8bitsByVisRange);
    // Zero is a valid number of days here and is stored as it is.
    Change(File, "File.Swap.DaysForStore", [](TPropEditor &P) { P.SetInteger("File.Swap.DaysForStore", 0); });
    EXPECT_EQ(ArrGetSwapKeepDays(), 0);
    Change(Db, "Database.Save.DefaultType", [](TPropEditor &P) { P.SetCustomEnumValue("Database.Save.DefaultType", 3); });
    EXPECT_EQ(DefaultSaveType, 3);
    Change(Db, "Database.Backup.Days", [](TPropEditor &P) { P.SetInteger("Database.Backup.Days", -4); });
    // Negative days are kept too; the row sets no lower bound.
    EXPECT_EQ(BackupPromptDays, -4);

    // Apply on these pages adds nothing.
    Select("File");
    Rec.Delivered();
    F->btnApply->click();
    EXPECT_TRUE(Rec.Delivered().empty());

    // The changed values are program-wide, so they are put back by hand; DBSettingsInit does it
    // for the two database values.
    ImgFileFilterIndexes[2] = 2;
    ProgSettings.BurnScale = 0;
    ProgSettings.Save8bitsByVisRange = false;
    ArrSetSwapKeepDays(Days);
    DBSettingsInit();
}

// Adds fresh panorama schemes to the dialog fixture and opens the Panorama page, which belongs to
// the hidden groups of the service view.
class SettingsPanorama : public SettingsDialog {
protected:
    void SetUp() override
    {
        // The schemes are renewed before the dialog is made, so that its page is filled from them
        // and not from what an earlier test left.
        Panorm2Done();
        Panorm2Init();
        SettingsDialog::SetUp();
        ProgServiceView = true;
        PlatSendMessage(F, MainMsgBroadcast, 10, 0);
        // The broadcast alone brings the service view without its hidden groups; this click adds
        // them, and without it there would be no Panorama node to select.
        CtrlDoubleClick();
        Select("Panorama");
    }
    void TearDown() override
    {
        // The dialog goes before the schemes its page works on are replaced.
        SettingsDialog::TearDown();
        Panorm2Done();
        Panorm2Init();
    }
    void SetInt(const QString &Ident, int32_t V)
    {
        Change(*F->sgPanorama, Ident, [&](TPropEditor &P) { P.SetInteger(Ident, V); });
    }
    void SetEnum(const QString &Ident, int32_t V)
    {
        // V is the position in the row's list, which need not be the value the program stores for
        // it.
        Change(*F->sgPanorama, Ident, [&](TPropEditor &P) { P.SetCustomEnumValue(Ident, V); });
    }
    // Tells for rows Prefix0 to Prefix(Count - 1) which are shown. The rows exist in a fixed
    // number, and the current count decides how many can be seen.
    std::vector<bool> Shown(const QString &Prefix, int32_t Count)
    {
        std::vector<bool> R;
        for (int32_t I = 0; I < Count; ++I)
            R.push_back(F->sgPanorama->IsShowMode(Prefix + QString::number(I)));
        return R;
    }
};

TEST_F(SettingsPanorama, LevelsGrowByDoublingAndShrinkWithTheContrastLevel)
{
    TPnrmScheme &S = *PnrmCurScheme;
    TPropEditor &PE = *F->sgPanorama;
    S.arrPnrmZoomLevelsValue = {1, 2};
    S.nPnrmZoomLevelNum = 2;
    // The scheme was changed directly, so the page has to be loaded again before its rows are
    // used.
    F->RefreshPanoramaSettings();
    // New levels double the last one: from 1, 2 the list goes on with 4, 8 and 16. Five of the
    // eight rows are then shown.
    SetInt("Panorama.Zoom.Levels.Count", 5);
    EXPECT_EQ(S.arrPnrmZoomLevelsValue, (std::vector<int32_t>{1, 2, 4, 8, 16}));
    EXPECT_EQ(Shown("Panorama.Zoom.Levels.ListItem", 8),
              (std::vector<bool>{true, true, true, true, true, false, false, false}));
    EXPECT_EQ(PE.GetInteger("Panorama.Zoom.Levels.ListItem4", 0), 16);

    // The contrast level is an index into the zoom levels. With three levels left, index 4 would
    // point past the end, so it becomes 2, the last one, whose factor is 4.
    S.nLevelForFindContrast = 4;
    SetInt("Panorama.Zoom.Levels.Count", 3);
    EXPECT_EQ(S.nLevelForFindContrast, 2);
    EXPECT_EQ(S.arrPnrmZoomLevelsValue, (std::vector<int32_t>{1, 2, 4}));
    EXPECT_EQ(PE.GetCustomEnum("Panorama.LevelForCalcContrast", ""), "4");

    // Out of 1..8 the count keeps its value and the row shows it again.
    for (int32_t N : {0, 9, -1}) {
        SetInt("Panorama.Zoom.Levels.Count", N);
        EXPECT_EQ(S.nPnrmZoomLevelNum, 3) << N;
        EXPECT_EQ(PE.GetInteger("Panorama.Zoom.Levels.Count", 0), 3) << N;
    }
    // Level 0 is read only and looks it; the grid's captions.
    const int32_t Row0 = PE.Tree().GetGridID(PE.GetIndexByIdent("Panorama.Zoom.Levels.ListItem0", -1));
    EXPECT_EQ(PE.CellLook(0, Row0).Bg, TColor(0xF0FBFF));
    EXPECT_EQ(PE.CellLook(0, Row0).Text, clBlack);
    EXPECT_EQ(PE.CellLook(1, Row0).Bg, clWindow);
    EXPECT_EQ(PE.CellLook(1, Row0).Text, clWindowText);
    EXPECT_EQ(PE.Grid()->horizontalHeaderItem(0)->text(), "Name");
    EXPECT_EQ(PE.Grid()->horizontalHeaderItem(1)->text(), "Value");
    // Level 0 is never written; a factor below 1 is refused and shown as kept.
    SetInt("Panorama.Zoom.Levels.ListItem0", 7);
    EXPECT_EQ(S.arrPnrmZoomLevelsValue[0], 1);
    EXPECT_EQ(PE.GetInteger("Panorama.Zoom.Levels.ListItem0", 0), 1);
    SetInt("Panorama.Zoom.Levels.ListItem2", 0);
    EXPECT_EQ(S.arrPnrmZoomLevelsValue[2], 4);
    EXPECT_EQ(PE.GetInteger("Panorama.Zoom.Levels.ListItem2", 0), 4);
    // A factor typed by hand need not continue the doubling: 6 is accepted between 2 and whatever
    // follows.
    SetInt("Panorama.Zoom.Levels.ListItem2", 6);
    EXPECT_EQ(S.arrPnrmZoomLevelsValue[2], 6);
    // The scheme itself is edited, not a copy.
    EXPECT_EQ(&S, &PnrmSchemes[1]);
}

TEST_F(SettingsPanorama, FiltersOptionsAndSchemeSwitch)
{
    TPnrmScheme &S = *PnrmCurScheme;
    TPropEditor &PE = *F->sgPanorama;
    EXPECT_EQ(PE.GetCustomEnum("Panorama.Filters.ListItem0", "?"), "Pass");
    SetInt("Panorama.Filters.Count", 2);
    EXPECT_EQ(S.arrPredFilterList.size(), 2u);
    EXPECT_EQ(Shown("Panorama.Filters.ListItem", 3), (std::vector<bool>{true, true, false}));
    // More than ten filters are refused and the count stays at 2.
    SetInt("Panorama.Filters.Count", 11);
    EXPECT_EQ(S.nPnrmPredFilterNum, 2);
    // Zero is allowed for filters, unlike for zoom levels: the list becomes empty and all ten rows
    // are hidden.
    SetInt("Panorama.Filters.Count", 0);
    EXPECT_TRUE(S.arrPredFilterList.empty());
    EXPECT_EQ(Shown("Panorama.Filters.ListItem", 10), std::vector<bool>(10, false));

    // The aperture is raised to its lower bound of 1, while the thread limit below takes a
    // negative number as it is.
    SetInt("Panorama.Filter.Radius.Aperture", -3);
    EXPECT_EQ(S.nFilterRaduisAperture, 1);
    SetInt("Panorama.Threads.Count.Max", -7);
    EXPECT_EQ(ThreadsCountMax, -7);
    SetEnum("Panorama.Zoom.Type.List", 0);
    EXPECT_EQ(S.nPnrmZoomType, pzResample);
    SetEnum("Panorama.Contrast.CoeffsType", 1);
    EXPECT_EQ(S.PnrmContrastCoeffsType, ccMult);
    SetEnum("Panorama.GrayLevel.CalcType", 0);
    EXPECT_EQ(PnrmGrayLevelCalcType, cctAvrgByCentralLine);
    Change(PE, "Panorama.Contrast.Normalize", [](TPropEditor &P) { P.SetBoolean("Panorama.Contrast.Normalize", false); });
    EXPECT_FALSE(S.bNormalizeContrastCoeffs);
    int32_t Repaints = 0;
    // The hook stands in for the window that draws the chain; one change of the row must call it
    // exactly once.
    PnrmShowChainChangedHook = [&] { ++Repaints; };
    SetEnum("Panorama.Chain.Show", 1);
    EXPECT_EQ(PnrmShowChain, 1);
    EXPECT_EQ(PE.GetCustomEnum("Panorama.Chain.Show", ""), "Align");
    EXPECT_EQ(Repaints, 1);

    // Switching the scheme in the panorama window reloads the page.
    PnrmSelectScheme(2);
    // Scheme 2 has three filters and aperture 2. The page showed 0 and 1 for the scheme edited
    // above, so stale rows would be noticed.
    EXPECT_EQ(PE.GetInteger("Panorama.Filters.Count", 0), 3);
    EXPECT_EQ(PE.GetInteger("Panorama.Filter.Radius.Aperture", 0), 2);
    EXPECT_EQ(Shown("Panorama.Filters.ListItem", 4), (std::vector<bool>{true, true, true, false}));
}

TEST_F(SettingsDialog, FFTRowsMapIndexesToSizesAndTools)
{
    TPropEditor &PE = *F->sgFFT;
    EXPECT_EQ(PE.ColNameWidth(), 200);
    EXPECT_EQ(PE.ColUnitWidth(), 100);
    // V is a list position. The checks below show how it is translated: position 3 becomes size
    // 512, and position 0 becomes -1.
    auto SetEnum = [&](const char *Ident, int32_t V) {
        Change(PE, Ident, [&](TPropEditor &P) { P.SetCustomEnumValue(Ident, V); });
    };
    SetEnum("FFT.Default.size", 3);
    EXPECT_EQ(SettingsFFT.DefaultSize, 512);
    EXPECT_EQ(PE.GetCustomEnum("FFT.Default.size", ""), "512 x 512");
    SetEnum("FFT.Default.size", 0);
    EXPECT_EQ(SettingsFFT.DefaultSize, -1);
    SetEnum("FFT.OnEnter.Tool", 2);
    EXPECT_EQ(SettingsFFT.ToolOnEnter, 2);
    EXPECT_EQ(PE.GetCustomEnum("FFT.OnEnter.Tool", ""), "Rectangle");
    // The two tool lists are laid out differently: position 2 on entering means tool 2, but
    // position 1 on leaving means tool 0.
    SetEnum("FFT.OnExit.Tool", 1);
    EXPECT_EQ(SettingsFFT.ToolOnExit, 0);
    Change(PE, "FFT.MTF.Remove", [](TPropEditor &P) { P.SetInteger("FFT.MTF.Remove", 3); });
    EXPECT_EQ(SettingsFFT.MTFRemove, 3);

    // The refresh writes the nearest lower size and the tools' positions.
    SettingsFFT.DefaultSize = 1000;
    SettingsFFT.ToolOnEnter = 7; // not offered: position 0
    ShowSettings(4);
    EXPECT_EQ(PageCaption(), "FFT");
    EXPECT_EQ(F->HelpContext(), 20205);
    EXPECT_EQ(PE.GetCustomEnum("FFT.Default.size", ""), "512 x 512");
    EXPECT_EQ(PE.GetCustomEnumInd("FFT.OnEnter.Tool", -1), 0);
    SettingsFFT = TSettingsFFT();
}

// Rows of groups that never show (or a hidden row of a shown group) keep
// their program-wide values all the same.
TEST_F(SettingsDialog, HiddenRowsKeepProgramWideValues)
{
    TPropEditor &File = *F->sgFileSettings;
    // Confirms that the row really is hidden, so the change below goes through a row the user
    // cannot see.
    EXPECT_FALSE(File.IsShowMode("File.SaveOME"));
    Change(File, "File.SaveOME", [](TPropEditor &P) { P.SetBoolean("File.SaveOME", true); });
    EXPECT_TRUE(ProgSettings.SaveOmeInfo);
    ProgSettings.SaveOmeInfo = false;

    TPropEditor &Fft = *F->sgFFT;
    Change(Fft, "FFT.Quantization", [](TPropEditor &P) { P.SetCustomEnumValue("FFT.Quantization", 2); });
    EXPECT_EQ(FFTQuantization, 2);
    // Set to another value than the row has just stored, so the 1 read back must come from the
    // refresh and not from the earlier change.
    FFTQuantization = 1;
    ShowSettings(4);
    EXPECT_EQ(Fft.GetCustomEnumInd("FFT.Quantization", -1), 1);
    FFTQuantization = 0;

    // These grids must exist although their groups are not shown, since their rows still carry the
    // values.
    ASSERT_TRUE(F->sgGraphBuffer);
    ASSERT_TRUE(F->sgDriftCorrection);
    TPropEditor &Graph = *F->sgGraphBuffer;
    Change(Graph, "Graph.Buffer.Visible", [](TPropEditor &P) { P.SetBoolean("Graph.Buffer.Visible", true); });
    EXPECT_TRUE(ImgBuffWndSwitches.GraphBufferVisible);
    Change(Graph, "Graph.Clear.OnChangeConfig",
           [](TPropEditor &P) { P.SetBoolean("Graph.Clear.OnChangeConfig", true); });
    ASSERT_TRUE(ActImgBuff);
    // The field is a number used as a switch, so it is compared with 0 and not with a particular
    // value.
    EXPECT_NE(ActImgBuff->ClearGraphBuffOnChangeCfg, 0);
    ActImgBuff->ClearGraphBuffOnChangeCfg = 0;
    ImgBuffWndSwitches.GraphBufferVisible = false;
    F->RefreshGraphBufferSet();
    // The fallback given to GetBoolean is true, so the expected false cannot come from a row that
    // was not found.
    EXPECT_FALSE(Graph.GetBoolean("Graph.Buffer.Visible", true));
    EXPECT_FALSE(Graph.GetBoolean("Graph.Clear.OnChangeConfig", true));
}

TEST_F(SettingsDialog, DebugPageStoresOnEnterClicksAndApply)
{
    ProgServiceView = true;
    PlatSendMessage(F, MainMsgBroadcast, 10, 0);
    // The hidden groups have to be switched on by this click before the Debug node exists.
    CtrlDoubleClick();
    Select("Debug");
    QTest::mouseClick(F->rbtnUseZero, Qt::LeftButton, Qt::KeyboardModifiers(), F->rbtnUseZero->rect().center());
    EXPECT_TRUE(SettingsDebug.UseZero);
    // The three choices are stored as separate flags, so picking one must also clear the other
    // two.
    EXPECT_FALSE(SettingsDebug.UseMinMax);
    EXPECT_FALSE(SettingsDebug.UseAvrg);
    // 5000 is above the limit; Enter stores 4095 and writes that number back into the field.
    F->ledBurnLeft->setText("5000");
    QTest::keyClick(F->ledBurnLeft, Qt::Key_Return);
    EXPECT_EQ(SettingsDebug.BurnLeft, 4095);
    EXPECT_EQ(F->ledBurnLeft->text(), "4095");
    F->edBurnText->setText("%C at %TIME");
    F->ledBurnTop->setText("12");
    // Both fields were filled without Enter, so it is Apply that stores them.
    F->btnApply->click();
    EXPECT_EQ(SettingsDebug.BurnText, "%C at %TIME");
    EXPECT_EQ(SettingsDebug.BurnTop, 12);
    F->edConstToRawImg->clear();
    // The key filter drops the x, so "-4x2" arrives as -42. The value is stored as it is typed,
    // with neither Enter nor Apply.
    QTest::keyClicks(F->edConstToRawImg, "-4x2");
    EXPECT_EQ(F->edConstToRawImg->text(), "-42");
    EXPECT_EQ(SettingsDebug.ConstToRawImg, -42);
    SettingsDebug = TSettingsDebug();
}

TEST_F(SettingsDialog, AcquisitionPagesHoldTheirRanges)
{
    // These three globals are not covered by the fixture, so the test copies them and puts them
    // back at its end.
    const tScanPrm SavedScan = MainScanSettings;
    const TMainCfgSettings SavedCfg = MainCfgSettings;
    const std::vector<tHardMode> SavedModes = HardModes;
    // Cycle limit: 1 .. the active buffer's image count, by Enter, arrows and Apply.
    ImgBuffSetCount(Buff, 5, 8, 6);
    MainScanSettings.cfgScanLimitMode = -1; // as a configuration leaves it
    ShowSettings(1);
    EXPECT_EQ(PageCaption(), "Scan");
    EXPECT_EQ(F->HelpContext(), 20202);
    // Any value other than 0 counts as limited, so the -1 set above selects the "Limited" button.
    EXPECT_TRUE(F->rbtnScanLimited->isChecked());
    // The limit is edited only while "Limited" is chosen.
    F->rbtnScanNonstop->click();
    EXPECT_EQ(MainScanSettings.cfgScanLimitMode, 0);
    EXPECT_FALSE(F->edCycleLimit->isEnabled());
    EXPECT_FALSE(F->UpDnCycleLimitUp->isEnabled());
    F->rbtnScanLimited->click();
    EXPECT_NE(MainScanSettings.cfgScanLimitMode, 0);
    EXPECT_TRUE(F->edCycleLimit->isEnabled());
    EXPECT_TRUE(F->UpDnCycleLimitDown->isEnabled());
    // 9 exceeds the five images of the buffer, so Enter brings it down to 5, where the up arrow
    // can go no further. In the same way Apply raises 0 to 1 and the down arrow stops there.
    F->edCycleLimit->setText("9");
    QTest::keyClick(F->edCycleLimit, Qt::Key_Return);
    EXPECT_EQ(F->edCycleLimit->text(), "5");
    EXPECT_EQ(MainScanSettings.cfgScanLimit, 5);
    F->UpDnCycleLimitUp->click();
    EXPECT_EQ(MainScanSettings.cfgScanLimit, 5);
    F->edCycleLimit->setText("0");
    F->btnApply->click();
    EXPECT_EQ(F->edCycleLimit->text(), "1");
    F->UpDnCycleLimitDown->click();
    EXPECT_EQ(MainScanSettings.cfgScanLimit, 1);

    // Bits 8..16, shift 0..bits.
    ActSensorHdr->BitsPerPixel = 15;
    MainCfgSettings.ShiftBitsNum = 15;
    // Taken after the bits were set to 15 and before the delays are changed; the header as it was
    // before the test is restored by the fixture.
    const tSensorHdr SavedSensor = *ActSensorHdr;
    ActSensorHdr->nAfterSetTrigOnStopSearchDelay = 321;
    ShowSettings(2);
    // Two clicks from 15 must stop at 16; further down, two clicks from 9 must stop at 8.
    F->UpDnCCDbitsUp->click();
    F->UpDnCCDbitsUp->click();
    EXPECT_EQ(ActSensorHdr->BitsPerPixel, 16);
    EXPECT_EQ(F->edCCDbits->text(), "16");
    ActSensorHdr->BitsPerPixel = 9;
    F->UpDnCCDbitsDown->click();
    F->UpDnCCDbitsDown->click();
    EXPECT_EQ(ActSensorHdr->BitsPerPixel, 8);
    // The upper end of the shift follows the bits in use. With 8 bits the old shift of 15 is out
    // of range, so even a step up ends at 8.
    F->UpDnShiftUp->click(); // 15 is beyond 8 bits
    EXPECT_EQ(MainCfgSettings.ShiftBitsNum, 8);
    EXPECT_EQ(F->edShiftBitsNum->text(), "8");
    MainCfgSettings.ShiftBitsNum = 0;
    F->UpDnShiftDown->click();
    EXPECT_EQ(MainCfgSettings.ShiftBitsNum, 0);
    // The Delay grid holds the sensor's delays.
    ASSERT_TRUE(F->sgDelay);
    // Row idents and header fields do not carry the same names: this row shows
    // nAfterSetTrigOnStopSearchDelay, and the one changed next is stored in
    // nBeforeTrigSingleTimeOut.
    EXPECT_EQ(F->sgDelay->GetInteger("_SetTrigOnStopSearchDelay", 0), 321);
    Change(*F->sgDelay, "_AfterSetTrigSingleDelay",
           [](TPropEditor &P) { P.SetInteger("_AfterSetTrigSingleDelay", 777); });
    EXPECT_EQ(ActSensorHdr->nBeforeTrigSingleTimeOut, 777);
    *ActSensorHdr = SavedSensor;

    // The bad-pixel list of the current hardware mode and its amount.
    HardModes.assign(2, tHardMode());
    HardModes[1].PxlCorrStrList = QStringList{"1;2", "3;4", "5;6"};
    // The text list and the table describe the same pixels, so both get three entries and clearing
    // must empty both.
    HardModes[1].PxlCorrTbl.resize(3);
    F->SetCurrHardMode(1);
    EXPECT_EQ(F->lblBadPixelsAmount->text(), "Amount =  3");
    F->lbBadPixels->setCurrentRow(0);
    // Deleting acts on the current row, which is why row 0 is selected first; the amount shown
    // drops from 3 to 2.
    F->lbBadPixels->findChild<QAction *>("mnDeleteBadPixel")->trigger();
    EXPECT_EQ(F->lblBadPixelsAmount->text(), "Amount =  2");
    F->lbBadPixels->findChild<QAction *>("mnClearBadPixels")->trigger();
    EXPECT_EQ(F->lblBadPixelsAmount->text(), "Amount =  0");
    EXPECT_TRUE(HardModes[1].PxlCorrStrList.isEmpty());
    EXPECT_TRUE(HardModes[1].PxlCorrTbl.empty());
    // There are two modes, so index 5 is refused and mode 1 stays.
    F->SetCurrHardMode(5); // not a mode: kept
    EXPECT_EQ(F->CurrHardMode(), 1);

    // One configuration at most is ticked.
    QListWidget *Cfg = F->chlbConfigurations;
    for (const char *Name : {"A", "B", "C"}) {
        auto *E = new QListWidgetItem(QString::fromLatin1(Name), Cfg);
        E->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        E->setCheckState(Qt::Unchecked);
    }
    Cfg->item(0)->setCheckState(Qt::Checked);
    // Ticking C has to take the tick from A, which was set just before.
    Cfg->item(2)->setCheckState(Qt::Checked);
    EXPECT_EQ(Cfg->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(Cfg->item(2)->checkState(), Qt::Checked);

    MainScanSettings = SavedScan;
    MainCfgSettings = SavedCfg;
    HardModes = SavedModes;
}

// The correction choices store their indexes, the timing list picks the
// hardware mode, and "Mean" writes the active image's mean.
TEST_F(SettingsDialog, SensorChoicesAndTheMeanOfTheActiveImage)
{
    const tScanPrm SavedScan = MainScanSettings;
    const std::vector<tHardMode> SavedModes = HardModes;
    const int32_t SavedDigits = DigitsPrecision;
    HardModes.assign(3, tHardMode());
    HardModes[2].stModeName = "Slow";
    MainScanSettings.cfgFlipOnScanMode = 1;
    MainScanSettings.cfgRotateOnScanMode = 9; // no such item: shown as none, kept
    ShowSettings(2);
    EXPECT_EQ(F->cbFlipCorr->currentIndex(), 1);
    EXPECT_EQ(F->cbRotateCorr->currentIndex(), -1);
    // Showing the page must not write the missing choice back: the stored 9 survives although the
    // box shows no item.
    EXPECT_EQ(MainScanSettings.cfgRotateOnScanMode, 9);
    ASSERT_EQ(F->cbTiming->count(), 3);
    EXPECT_EQ(F->cbTiming->itemText(2), "Slow");

    // The user's choice (keys, as a click on an item) stores.
    QTest::keyClick(F->cbFlipCorr, Qt::Key_Down);
    EXPECT_EQ(MainScanSettings.cfgFlipOnScanMode, 2);
    QTest::keyClick(F->cbRotateCorr, Qt::Key_End);
    EXPECT_EQ(MainScanSettings.cfgRotateOnScanMode, 3);
    QTest::keyClick(F->cbPxlCorrType, Qt::Key_End);
    EXPECT_EQ(SettingsSensor.PxlCorrType, F->cbPxlCorrType->count() - 1);
    QTest::keyClick(F->cbTiming, Qt::Key_End);
    EXPECT_EQ(F->CurrHardMode(), 2);
    F->SetCurrHardMode(1);
    // The link between list and mode works in both directions: choosing a timing sets the mode,
    // and setting the mode moves the list.
    EXPECT_EQ(F->cbTiming->currentIndex(), 1);
    F->SetCurrHardMode(3); // beyond the list: kept
    EXPECT_EQ(F->cbTiming->currentIndex(), 1);

    // Mean 25 / 48 with three decimals, trailing zeros cut.
    testutil::UseDecimalSeparator Dot('.');
    DigitsPrecision = 3;
    const int32_t Act = ImgBuffGetActive(Buff);
    const int32_t Hd = Buff->ImgArr[size_t(Act)].hImgZ;
    {
        // The write session is kept to its own block so that it is closed before the image is
        // measured.
        const TArrSession S(Hd, ArrSessionWrite);
        ArrPutDoubleXY(Hd, 0, 0, 25);
    }
    // Marks the statistics as out of date, so that the button has to work out the mean with the
    // new pixel: 25 / 48 = 0.5208, shown as 0.521.
    ImgSetStatDefined(Buff, Act, false);
    F->btnMean->click();
    EXPECT_EQ(F->edBadPxlThreshold->text(), "0.521");
    ActImgBuff = nullptr; // nothing to measure: the field stays
    F->btnMean->click();
    EXPECT_EQ(F->edBadPxlThreshold->text(), "0.521");
    ActImgBuff = Buff;

    DigitsPrecision = SavedDigits;
    MainScanSettings = SavedScan;
    HardModes = SavedModes;
    SettingsSensor = TSettingsSensor();
}

// Goniometer: current positions copy into the new ones, the X and Y
// up-downs change nothing. Synonyms: Enter confirms, Esc empties the synonym.
TEST_F(SettingsDialog, GoniometerCopiesAndSynonymEdits)
{
    const tTEMparams SavedTem = TEMparams;
    TEMparams.GonPosT = -12;
    TEMparams.GonPosX = 345;
    TEMparams.GonPosY = -6;
    TEMparams.GonPosZ = 78;
    SettingsTemSynonyms = {{"Magnification", "Mag"}, {"Focus", ""}};
    ShowSettings(3);
    EXPECT_EQ(PageCaption(), "TEM");
    EXPECT_EQ(F->lblGonCur[1]->text(), "345");
    // A double click on a label copies that position alone; the field beside it stays empty.
    QTest::mouseDClick(F->lblGonCur[0], Qt::LeftButton);
    EXPECT_EQ(F->edGonNew[0]->text(), "-12");
    EXPECT_TRUE(F->edGonNew[1]->text().isEmpty());
    // The tilt field is emptied to show that the XYZ button fills fields 1 to 3 and leaves field 0
    // to its own button.
    F->edGonNew[0]->clear();
    F->btnGonCopyXYZ->click();
    EXPECT_EQ(F->edGonNew[0]->text(), "");
    EXPECT_EQ(F->edGonNew[1]->text(), "345");
    EXPECT_EQ(F->edGonNew[2]->text(), "-6");
    EXPECT_EQ(F->edGonNew[3]->text(), "78");
    F->btnGonCopyTilt->click();
    EXPECT_EQ(F->edGonNew[0]->text(), "-12");
    for (QToolButton *B : {F->UpDnGonNewXUp, F->UpDnGonNewXDown, F->UpDnGonNewYUp, F->UpDnGonNewYDown})
        B->click();
    EXPECT_EQ(F->edGonNew[1]->text(), "345");
    EXPECT_EQ(F->edGonNew[2]->text(), "-6");

    // The page is opened through its index, found by caption, without going through the tree.
    F->NotebookSettings->setCurrentIndex(F->FindPage("Synonyms"));
    QTableWidget *G = F->sgSynonyms;
    ASSERT_EQ(G->rowCount(), 2);
    EXPECT_EQ(G->item(0, 1)->text(), "Magnification");
    // The name column is read only; the synonyms are edited in column 2.
    EXPECT_FALSE(G->item(0, 1)->flags() & Qt::ItemIsEditable);
    // Types into a cell the way a user does. The editor is a line edit that the table makes inside
    // its viewport when editing starts, so it is looked up there; the pump lets it close before
    // the next cell is opened.
    const auto EditCell = [G](int Row, const char *Typed, Qt::Key End) {
        G->setCurrentCell(Row, 2);
        G->editItem(G->item(Row, 2));
        auto *Editor = G->viewport()->findChild<QLineEdit *>();
        ASSERT_TRUE(Editor);
        QTest::keyClicks(Editor, QString::fromLatin1(Typed));
        QTest::keyClick(Editor, End);
        Pump();
    };
    EditCell(1, "Foc", Qt::Key_Return);
    EXPECT_EQ(SettingsTemSynonyms[1].Synonym, "Foc");
    EXPECT_TRUE(F->SynonymConfirmed());
    // Escape leaves row 0 with an empty synonym and withdraws the confirmation, but the synonym
    // confirmed for row 1 before stays.
    EditCell(0, "x", Qt::Key_Escape);
    EXPECT_EQ(G->item(0, 2)->text(), "");
    EXPECT_EQ(SettingsTemSynonyms[0].Synonym, "");
    EXPECT_FALSE(F->SynonymConfirmed());
    EXPECT_EQ(SettingsTemSynonyms[1].Synonym, "Foc");

    TEMparams = SavedTem;
    SettingsTemSynonyms.clear();
}

// ---------------------------------------------------------------------------
// Key filters and the settings file

TEST(SettingsKeyFilter, EachFilterLetsItsKeysThrough)
{
    testutil::UseDecimalSeparator Comma(',');
    struct TCase {
        TSettingsKeyFilter Kind;
        const char *Typed, *Shown;
    };
    // Shown is what remains of Typed under a comma separator. A point is turned into a comma where
    // decimals are allowed, so "1.5,2e" gives "1,5,2": the filter looks at single keys and does
    // not limit the number of separators.
    const TCase Cases[] = {{TSettingsKeyFilter::Unsigned, "1a-2.,3", "123"},
                           {TSettingsKeyFilter::Signed, "-1a2.", "-12"},
                           {TSettingsKeyFilter::Time, "4-5 6", "456"},
                           {TSettingsKeyFilter::Decimal, "1.5,2e", "1,5,2"},
                           {TSettingsKeyFilter::ContrastShift, "0.25%", "0,25"}};
    for (const TCase &C : Cases) {
        QLineEdit Edit;
        TSettingsForm::SetKeyFilter(&Edit, C.Kind);
        QTest::keyClicks(&Edit, QString::fromLatin1(C.Typed));
        EXPECT_EQ(Edit.text(), QString::fromLatin1(C.Shown)) << C.Typed;
        // Editing keys must get past the filters as well, so Backspace shortens the text by one
        // character.
        QTest::keyClick(&Edit, Qt::Key_Backspace);
        EXPECT_EQ(Edit.text().size(), QString::fromLatin1(C.Shown).size() - 1);
    }
}

TEST_F(SettingsDialog, ValuesWithAKeySurviveTheSettingsFile)
{
    const QString Folder = testutil::MakeTempFolder(QStringLiteral("setdlg%1")) + QLatin1Char('/');
    const QString Base = testutil::MakeTempFolder(QStringLiteral("setdlgbase%1")) + QLatin1Char('/');
    // The settings as they stand are saved into a folder of their own, from which the last line of
    // the test loads them again.
    SettingsSave(Base);
    Select("View");
    F->edMinMaxShiftMin->setText("1.5");
    F->ledDigitsPrec->setText("3");
    F->ledMaxImgWndNum->setText("17");
    F->btnApply->click();
    // This switch and the two grid rows store their values without Apply, unlike the three fields
    // above.
    QTest::mouseClick(F->chbxScreenOffByESC, Qt::LeftButton, {}, QPoint(4, 4));
    Change(*F->sgFileSettings, "File.BurnScale.ByDefault",
           [](TPropEditor &P) { P.SetCustomEnumValue("File.BurnScale.ByDefault", 1); });
    Change(*F->sgFileSettings, "File.Swap.DaysForStore",
           [](TPropEditor &P) { P.SetInteger("File.Swap.DaysForStore", 11); });
    SettingsSave(Folder);

    // The values in memory are set to something else before loading, so what is checked afterwards
    // must come from the file; the keep days, for instance, go from 11 to 7 and back to 11.
    ContrastCorrection = TContrastCorrection();
    DigitsPrecision = 2;
    ProgSettings = TProgSettings();
    ArrSetSwapKeepDays(7);
    ASSERT_TRUE(SettingsLoad(Folder));
    EXPECT_EQ(ContrastCorrection.MinMax_Min, 1.5);
    EXPECT_EQ(DigitsPrecision, 3);
    EXPECT_EQ(ProgSettings.MaxImgWndNum, 17);
    EXPECT_TRUE(ProgSettings.ScreenOffByESC);
    EXPECT_EQ(ProgSettings.BurnScale, 1);
    EXPECT_EQ(ArrGetSwapKeepDays(), 11);
    SettingsLoad(Base);
}

} // namespace
