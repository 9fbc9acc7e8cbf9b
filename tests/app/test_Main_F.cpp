/*
 * Drives the main window and the functions around it: panel layout, start-up, hot keys, menus,
 * posted commands and the close sequence. A shared fixture replaces the screen resolution and the
 * modifier keys through hooks and records the events that are posted. A typical test makes the
 * form, sets the global state that the form reads, triggers an item or sends a message, and then
 * looks at the queue, the globals or the menu items. Much of that state is global, so whatever the
 * fixture does not put back a test has to restore itself. Posted messages take effect only once
 * events are processed.
 */
#include "app/Config_U.h"
#include "app/Main_F.h"
#include "gallery/ImgBuffWnd_L.h"
#include "gallery/ImgTreeGallery_U.h"
#include "graphs/SpcBuff_F.h"
#include "graphs/SpcBuff_U.h"
#include "app/Main_U.h"
#include "app/ProgMain.h"
#include "app/SelectSaveType_F.h"
#include "app/Settings_U.h"
#include "core/Config_H.h"
#include "core/Errors_L.h"
#include "core/Events_H.h"
#include "core/Metric_H.h"
#include "core/Sensor_H.h"
#include "core/Service_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/ScaleFormUtils_L.h"
#include "services/EventProc_L.h"
#include "services/HookSysMsg_F.h"
#include "services/RecentFiles_L.h"
#include "services/Service_L_Ctrl.h"
#include "platform/Messages.h"
#include "print/PrintPreview_U.h"

#include "DialogDriver.h"
#include "EventRecorder.h"
#include "MessageBoxDriver.h"
#include "MessageCatcher.h"
#include "TestBuffers.h"
#include "TestUtil.h"

#include "gallery/ImgBuff_F.h"
#include "imagewindow/ImgWnd_F.h"
#include "imagewindow/ImgWnd_U.h"
#include "imagewindow/LUTSelect_F.h"
#include "imagewindow/LUTSelect_U.h"
#include "render/Palette_L.h"
#include "app/Config_U_Tables.h"
#include "app/Settings_F.h"
#include "core/ImgToolMode_H.h"
#include "imagewindow/ImgWndRes_F.h"
#include "measure/MeasureKinds_U.h"
#include "measure/MeasureParams_L.h"
#include "toolkinds/ImgToolModeRes_L.h"
#include "toolkinds/ToolKindsInit.h"
#include "tools/ImgTool_L.h"
#include "tools/ToolKind_L.h"

#include <QtCore/QDir>
#include <QtPrintSupport/QPrinter>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

namespace {

using namespace testutil;

// Gives each test a known program state, an event recorder and a place for one main form. The form
// is not made in SetUp, because many tests have to set up globals, languages or tool kinds before
// its constructor runs; they call Make when they are ready.
class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both hooks capture the fixture and read Dpi and Mods at the time of the call, so a test
        // can change either member later without installing the hook again.
        ScaleSystemDpiHook = [this] { return Dpi; };
        ProgServiceView = false;
        ProgIsStarting = false;
        ProgIsBusy = false;
        ProgRestartRequested = 0;
        MainCloseAccepted = 0;
        SvcKeyboardModifiersHook = [this] { return Mods; };
        Channels.Attach();
        // The active buffer and the halt hook may hold values from outside the test, so they are
        // saved here. The other hooks are simply set to null at the end.
        SavedAct = ActImgBuff;
        SavedHalt = MainHaltHook;
    }
    void TearDown() override
    {
        // The form goes first, while the buffers it was shown with still exist. ActImgBuff is put
        // back before the buffers are cleared, so that it is not left pointing at one of them.
        Form.reset();
        ActImgBuff = SavedAct;
        Buffers.Clear();
        // These hooks capture the fixture or locals of a test. Left in place, they would be called
        // on objects that no longer exist.
        ScaleSystemDpiHook = nullptr;
        SvcKeyboardModifiersHook = nullptr;
        MainSaveImageAsHook = nullptr;
        MainSaveSeriesHook = nullptr;
        MainSaveGroupHook = nullptr;
        MainStopWorkersHook = nullptr;
        MainShowSettingsHook = nullptr;
        MainGallerySlotHook = nullptr;
        MainHaltHook = SavedHalt;
        ProgServiceView = false;
        ProgIsBusy = false;
        MainCloseAccepted = 0;
    }
    // Builds the form and, unless told otherwise, shows it and waits until it is exposed.
    // Geometry, focus and key tests need a shown window; tests that only read menu items or posted
    // events pass false. A second call builds the new form before the old one is destroyed, so a
    // test that needs them apart resets Form itself.
    TMainForm &Make(bool Show = true)
    {
        Form = std::make_unique<TMainForm>();
        if (Show) {
            Form->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        }
        return *Form;
    }
    // Reads the visible flag of a menu item by its object name. The flag belongs to the action, so
    // it can be read while the menu is closed and the form hidden. An unknown name fails the test
    // and counts as not shown, so an expected false cannot hide a misspelt name.
    bool Shown(const char *Name) const
    {
        QAction *A = Form->Item(QString::fromLatin1(Name));
        EXPECT_TRUE(A) << Name;
        return A && A->isVisible();
    }
    // A buffer of N images, the first Scanned of them marked scanned, made active.
    tImgBuff *ScannedBuffer(int32_t N, int32_t Scanned)
    {
        // The images are 4 by 3 pixels, since only their count and header flags matter here. The
        // fixture's Buffers owns the result, so callers do not free it.
        tImgBuff *B = Buffers.New(QStringLiteral("B"), N, 4, 3, 1);
        // Scanned must not exceed N, as the loop indexes the image array without a check.
        for (int32_t I = 0; I < Scanned; ++I)
            B->ImgArr[size_t(I)].OprHdrImg.bIsScanned = true;
        ActImgBuff = B;
        return B;
    }

    // The resolution reported to the form. It has to be set before Make when a test wants another
    // row height.
    int32_t Dpi = 96;
    Qt::KeyboardModifiers Mods = Qt::NoModifier;
    // Stands before Buffers, which takes a reference to it on construction; members are built in
    // this order and destroyed in reverse.
    TEventRecorder Channels;
    TTestBuffers Buffers{Channels};
    PImgBuffer SavedAct = nullptr;
    void (*SavedHalt)(int) = nullptr;
    std::unique_ptr<TMainForm> Form;
};

// ---------------------------------------------------------------------------
// Layout

TEST(MainLayout, RowHeightFromPixelsPerInch)
{
    struct TCase {
        double Ppi;
        int32_t H;
    };
    // The height is 44 pixels at 96 per inch and scales with the resolution: 144 gives 44 * 144 /
    // 96 = 66 and 72 gives 33. Results beyond the integer range stop at its ends instead of
    // overflowing.
    for (const TCase &C : {TCase{96, 44}, {144, 66}, {120, 55}, {72, 33}, {1e12, INT32_MAX}, {-1e12, INT32_MIN}})
        EXPECT_EQ(MainRowHeight(C.Ppi), C.H) << C.Ppi;
}

// Checks the tool panels in three widths one after the other, because the way back from two rows
// to one depends on what the narrow layout did to the parents of the panels. Both resolutions are
// run so that no height is tied to 96 per inch.
TEST_F(MainFormTest, PanelsOrderedByTagAfterTheFilePanelAndWrapToTheSecondRow)
{
    for (const int32_t D : {96, 144}) {
        SCOPED_TRACE(D);
        // Set before Make, so that the form is built with this resolution.
        Dpi = D;
        TMainForm &F = Make();
        const int32_t H = MainRowHeight(D);
        ASSERT_EQ(F.RowHeight(), H);
        auto *File = F.findChild<QWidget *>(QStringLiteral("pnlFile"));
        auto *Scan = F.findChild<QWidget *>(QStringLiteral("pnlScan"));    // Tag 1
        auto *Exp = F.findChild<QWidget *>(QStringLiteral("pnlExp"));      // Tag 2
        auto *Cool = F.findChild<QWidget *>(QStringLiteral("pnlCooling")); // Tag 3
        // All three are shown first so that each has a place in the row.
        for (QWidget *P : {Scan, Exp, Cool})
            P->show();
        // Wide: one row, in the order file, 1, 2, 3.
        F.resize(4000, F.height());
        // The resize has to reach the child widgets before the layout is asked for, since the
        // layout depends on the width of pnlMain.
        QApplication::processEvents();
        F.MainLayoutToolPanels();
        EXPECT_EQ(File->x(), 0);
        // Each panel starts exactly where the one before it ends, so these sums also prove that
        // there is no gap and no overlap.
        EXPECT_EQ(Scan->x(), File->x() + File->width());
        EXPECT_EQ(Exp->x(), Scan->x() + Scan->width());
        EXPECT_EQ(Cool->x(), Exp->x() + Exp->width());
        for (QWidget *P : {File, Scan, Exp, Cool})
            EXPECT_EQ(P->parentWidget(), F.pnlMain);
        EXPECT_TRUE(F.pnlExpSlider->isHidden());
        EXPECT_EQ(F.pnlRows->height(), H);

        // Narrow: the panel that reaches the row's end and those after it
        // move to the second row, and the window grows to two rows.
        const int32_t Reach = Exp->x() + Exp->width();
        // Makes pnlMain one pixel narrower than Reach while keeping the width that the window has
        // around it. With a window of 4000, a pnlMain of 3900 and a Reach of 900, the window
        // becomes 999 and pnlMain 899.
        F.resize(F.width() - F.pnlMain->width() + Reach - 1, F.height());
        QApplication::processEvents();
        F.MainLayoutToolPanels();
        EXPECT_EQ(Scan->parentWidget(), F.pnlMain);
        // Moving to the second row means a new parent, so positions start again at 0 there. The
        // third panel follows although it might fit in the first row, which keeps the order of the
        // tags.
        EXPECT_EQ(Exp->parentWidget(), F.pnlExpSlider);
        EXPECT_EQ(Cool->parentWidget(), F.pnlExpSlider);
        EXPECT_EQ(Exp->x(), 0);
        EXPECT_EQ(Cool->x(), Exp->width());
        EXPECT_FALSE(F.pnlExpSlider->isHidden());
        // Two rows take 88 pixels at 96 per inch and 132 at 144.
        EXPECT_EQ(F.pnlRows->height(), 2 * H);
        EXPECT_EQ(MainFormHeight, F.height());

        // Wide again: everything comes back to the first row.
        F.resize(4000, F.height());
        QApplication::processEvents();
        F.MainLayoutToolPanels();
        EXPECT_EQ(Cool->parentWidget(), F.pnlMain);
        EXPECT_TRUE(F.pnlExpSlider->isHidden());
        EXPECT_EQ(F.pnlRows->height(), H);
        // Changing the parent of a widget hides it in Qt, so a panel that came back has to be
        // shown again.
        EXPECT_TRUE(Cool->isVisible());
        // The old form is destroyed here so that the next round does not build its form beside one
        // of another resolution.
        Form.reset();
    }
}

// Steps go from the exposure of the sensor header and not from the entry selected in the box. The
// box only supplies the values that can be reached.
TEST_F(MainFormTest, ExposureListSteps)
{
    TMainForm &F = Make(false);
    auto *Box = F.findChild<QComboBox *>(QStringLiteral("cmbxExpTime"));
    ASSERT_TRUE(Box && ActSensorHdr);
    // A copy of the whole header, because the loop writes into the global one.
    const tSensorHdr Saved = *ActSensorHdr;
    Box->addItems({QStringLiteral("50"), QStringLiteral("100"), QStringLiteral("200")});
    struct TCase {
        int32_t Exposure, Unit;
        bool Up;
        int Start, Expected;
    };
    // With entries 50, 100 and 200, an exposure of 100 steps down to index 0 and up to index 2.
    // For 300 there is no larger entry and for 10 no smaller one, so the selection stays. In unit
    // 1, 150000 compares as 150: down selects 100 and up selects 200, whatever was selected
    // before.
    for (const TCase &C : {TCase{100, 0, false, 1, 0}, {100, 0, true, 1, 2}, {300, 0, true, 1, 1},
                           {10, 0, false, 2, 2}, {150000, 1, false, 0, 1}, {150000, 1, true, 0, 2}}) {
        ActSensorHdr->Exposure = C.Exposure;
        ActSensorHdr->ExposureUnit = C.Unit;
        Box->setCurrentIndex(C.Start);
        C.Up ? F.MainExpStepUp() : F.MainExpStepDown();
        EXPECT_EQ(Box->currentIndex(), C.Expected) << C.Exposure << (C.Up ? " up" : " down");
    }
    *ActSensorHdr = Saved;
}

// ---------------------------------------------------------------------------
// Messages and hot keys

TEST_F(MainFormTest, StartUpMessageEndsTheStartingState)
{
    TMainForm &F = Make();
    // The start-up opens the image window of the active buffer, so there has to be one.
    ScannedBuffer(2, 0);
    ProgIsStarting = true;
    // Starts from a unit other than 0, so that the 0 expected below can only come from the
    // start-up.
    TKeep<int32_t> Unit(DefMetricUnit, 3);
    TMessageCatcher Catcher; // the whole start-up runs
    // The message is only queued here; the start-up runs inside the next call.
    PlatPostMessage(&F, MainMsgDeferredStartUp);
    QApplication::processEvents();
    EXPECT_FALSE(ProgIsStarting);
    // No configuration was stored: the one made shows the tool-mode bar, and
    // lengths in pixels until an image is calibrated in a unit.
    ASSERT_EQ(CfgCount, 1);
    EXPECT_TRUE(CfgArr[0].cfgModeToolVisible);
    EXPECT_EQ(DefMetricUnit, 0);
    EXPECT_EQ(MainMsgTarget, &F);
    EXPECT_EQ(MainTaskbarMsg, 0);
    // The start-up broadcasts reach the menus: "Open" is shown.
    QApplication::processEvents();
    EXPECT_TRUE(Shown("mniImageLoad"));
    // The hooks other parts call, and the recent-file lists in their menus.
    ASSERT_TRUE(HookDeviceChangeProc);
    // Empties the queue of what the start-up posted, so that the single device-change event
    // counted below comes from the hook call.
    EvtDispatch();
    HookDeviceChangeProc(0);
    const tMsgBuffEP Q = EvtQueueItems();
    EXPECT_EQ(std::count_if(Q.begin(), Q.end(), [](const tMessageEP &M) { return M.EventID == EvtCmdDeviceChange; }),
              1);
    EXPECT_TRUE(MainImgChangedHook);
    ASSERT_NE(MainRecentFiles(), nullptr);
    ASSERT_NE(MainRecentGalleries(), nullptr);
    EXPECT_EQ(MainRecentFiles()->RecentMenu(), F.Menu("mnuRecentFiles"));
    EXPECT_EQ(MainRecentGalleries()->RecentMenu(), F.Menu("mnuLastopened"));
    {
        // Image > Gallery > Reopen opens a gallery of the galleries folder
        // kept by its bare name.
        QDir().mkpath(GalleriesFolder());
        const QString Glr = GalleriesFolder() + "main-reopen.glr";
        QFile G(Glr);
        ASSERT_TRUE(G.open(QIODevice::WriteOnly));
        G.write("<?xml version=\"1.0\"?><ImageGallery><FileList><TreePath>Kept</TreePath></FileList></ImageGallery>");
        G.close();
        // Only the bare name is given, while the gallery is expected back under its full path.
        // This proves that the folder is added on opening.
        MainRecentGalleries()->AddRecentFile(QStringLiteral("main-reopen.glr"));
        MainRecentGalleries()->UpdateMenuRecent();
        // The entry is looked up by the end of its text, because the menu may put something before
        // the file name.
        QAction *Entry = nullptr;
        for (QAction *A : F.Menu("mnuLastopened")->actions())
            if (A->isVisible() && A->text().endsWith(QLatin1String("main-reopen.glr")))
                Entry = A;
        ASSERT_NE(Entry, nullptr);
        Entry->trigger();
        // Which of the four slots takes the gallery is left open, so all are searched for its full
        // name.
        int32_t Opened = -1;
        for (int32_t N = 0; N < 4; ++N)
            if (GalleryGetFullFileName(N, 0) == Glr)
                Opened = N;
        EXPECT_GE(Opened, 0);
        // A failed expectation does not end the test, so the slot is checked before it is freed.
        if (Opened >= 0)
            GalleryFree(Opened, 0);
        MainRecentGalleries()->DelRecentFile(QStringLiteral("main-reopen.glr"));
        QFile::remove(Glr);
    }
    // These globals outlive the form and TearDown does not touch them, so the test clears them
    // itself.
    HookDeviceChangeProc = nullptr;
    MainImgChangedHook = nullptr;
    MainFreeRecentLists();
    // The start-up made the Buffers window, bound to the main buffer, below
    // the main window; the first image window stands right of it.
    ASSERT_NE(ImgBuffForm.data(), nullptr);
    // QRect::bottom is the last row inside the rectangle, so the next window starts one further: a
    // frame from 0 with a height of 100 ends at 99 and the window below begins at 100. The same
    // holds for right.
    EXPECT_EQ(ImgWndDefaultTop, F.frameGeometry().bottom() + 1);
    EXPECT_EQ(ImgBuffForm->frameGeometry().top(), ImgWndDefaultTop);
    EXPECT_EQ(ImgWndDefaultLeft, ImgBuffForm->frameGeometry().right() + 1);
    ASSERT_NE(ImgWndGetForm(ActImgBuff, 0), nullptr);
    EXPECT_EQ(ImgWndGetForm(ActImgBuff, 0)->pos(), QPoint(ImgWndDefaultLeft, ImgWndDefaultTop));
    // A taller main window takes the Buffers window down with it.
    F.resize(F.width(), F.height() + 30);
    EXPECT_EQ(ImgWndDefaultTop, F.frameGeometry().bottom() + 1);
    EXPECT_EQ(ImgBuffForm->frameGeometry().top(), ImgWndDefaultTop);
    ImgBuffFormDone();
    // The start-up registered the program's handlers: back to the recorder alone.
    EvtInit();
    Channels.Attach();
}

// A message can carry any number, so the form must run only callables that were handed over
// through MainPostCall.
TEST_F(MainFormTest, MainThreadCallsRunOnlyOwnedCallables)
{
    TMainForm &F = Make(false);
    int Calls = 0;
    ASSERT_TRUE(TMainForm::MainPostCall([&Calls] { ++Calls; }));
    // A raw address in the message is never called.
    static int Hit = 0;
    void (*Raw)() = [] { ++Hit; };
    PlatPostMessage(&F, MainMsgCallProc, int64_t(reinterpret_cast<intptr_t>(Raw)));
    // Both messages are handled here, while the captured counter is still alive.
    QApplication::processEvents();
    EXPECT_EQ(Calls, 1);
    EXPECT_EQ(Hit, 0);
}

// The message carries a buffer as a bare address, so the form has to find it among the existing
// buffers before it uses it.
TEST_F(MainFormTest, SaveGroupMessageTakesOnlyLiveBuffers)
{
    TMainForm &F = Make(false);
    tImgBuff *B = Buffers.New(QStringLiteral("G"), 2, 4, 3, 1);
    std::vector<tImgBuff *> Saved;
    MainSaveGroupHook = [&Saved](tImgBuff &Buf) {
        Saved.push_back(&Buf);
        return true;
    };
    // A real object that was not made through Buffers. It shows that the check is about the buffer
    // being known and not merely about null.
    tImgBuff Stranger;
    for (tImgBuff *P : {B, &Stranger, static_cast<tImgBuff *>(nullptr)})
        PlatPostMessage(&F, MainMsgSaveGroup, int64_t(reinterpret_cast<intptr_t>(P)));
    QApplication::processEvents();
    // Exactly one entry: the stranger and the null pointer led to no save call.
    EXPECT_EQ(Saved, std::vector<tImgBuff *>{B});
}

TEST(MainCopyData, TextStopsAtZeroAndAtTheRecordEnd)
{
    // Builds the raw bytes of a message: two bytes for each UTF-16 unit, without a closing zero.
    // Extra bytes make the length odd.
    const auto U16 = [](const QString &S, int ExtraBytes) {
        QByteArray D(reinterpret_cast<const char *>(S.utf16()), S.size() * 2);
        return D + QByteArray(ExtraBytes, 'x');
    };
    struct TCase {
        QByteArray Data;
        QString Text;
    };
    // The text ends at the first zero unit or at the last whole unit. "ab", a zero and "cd" make
    // 10 bytes and give "ab"; "abc" with one extra byte makes 7 bytes, of which three whole units
    // are read. A single byte holds no unit and gives an empty text.
    const TCase Cases[] = {
        {U16(QStringLiteral("/file:a.tif"), 0), QStringLiteral("/file:a.tif")},
        {U16(QStringLiteral("ab"), 0) + QByteArray(2, '\0') + U16(QStringLiteral("cd"), 0), QStringLiteral("ab")},
        {U16(QStringLiteral("abc"), 1), QStringLiteral("abc")}, // odd byte dropped
        {QByteArray(), QString()},
        {QByteArray(1, 'a'), QString()},
        {U16(QStringLiteral("\u00e9\u4e2d"), 0), QStringLiteral("\u00e9\u4e2d")},
    };
    for (const TCase &C : Cases)
        EXPECT_EQ(MainCopyDataText(C.Data), C.Text);
}

// Another instance hands its command line over as UTF-16 bytes together with a window handle. The
// form keeps the text and posts one command that opens it.
TEST_F(MainFormTest, HandOverPostsTheOpenCommandUnlessFromItself)
{
    TMainForm &F = Make();
    const intptr_t Saved = CommonServerID;
    // Points the server channel at the recorder, so that the posted command can be seen.
    CommonServerID = Channels.BufSrv;
    const QString Text = QStringLiteral("/dir:x");
    const QByteArray Data(reinterpret_cast<const char *>(Text.utf16()), Text.size() * 2);
    ProgPendingCmdLine.clear();
    // The handle is the form's own, so neither the pending text nor the queue may change.
    F.MainOnCopyData(int64_t(F.winId()), Data);
    EXPECT_TRUE(ProgPendingCmdLine.isEmpty());
    EXPECT_TRUE(Channels.Queued().empty());
    F.MainOnCopyData(0, Data);
    EXPECT_EQ(ProgPendingCmdLine, Text);
    ASSERT_EQ(Channels.Queued().size(), 1u);
    EXPECT_EQ(Channels.Queued()[0].Id, EvtCmdOpenPending);
    // An empty text still asks to open what it names.
    F.MainOnCopyData(0, QByteArray());
    EXPECT_EQ(Channels.Queued().size(), 1u);
    EXPECT_TRUE(ProgPendingCmdLine.isEmpty());
    Channels.Delivered();
    CommonServerID = Saved;
}

// Turns the service view on and off with the same key and compares the menus before, between and
// after. Settings may open only on the way in.
TEST_F(MainFormTest, ServiceViewTwiceOpensSettingsOnceAndRestoresTheMenus)
{
    TMainForm &F = Make();
    int Settings = 0;
    // Settings opens once the windows took the service view: a window shown
    // anew for it would take the focus from Settings.
    bool ViewTaken = false;
    // Stands in for the Settings window. It looks at the menu at the moment of the call, because
    // afterwards the order of the two steps could no longer be told.
    MainShowSettingsHook = [&] {
        ++Settings;
        ViewTaken = Shown("mnuSettings");
    };
    // The items are read only after these two messages have brought the menus up to date.
    F.MainOnProgMessage(10);
    F.MainOnProgMessage(13);
    // Service view off.
    EXPECT_FALSE(Shown("mnuSettings"));
    EXPECT_FALSE(Shown("mnuLanguage"));
    EXPECT_FALSE(Shown("mniStoreDefaultSettings"));
    EXPECT_FALSE(Shown("mniResetconfigs"));
    EXPECT_TRUE(Shown("mniStoreConfig"));
    for (const char *N : {"mniImageLoad", "mnuRecentFiles", "mnuSave", "mniExport", "mniSnapshot", "mniPrint",
                          "mniPrinterSetup", "mniTextEditor", "mniCopy", "mniPaste", "mniIMGinfo", "mniIMGcalibr", "mniImgTools",
                          "mnuImgGallery", "mniAdjust", "mnuImage", "mnuMeasure", "mniStatistic",
                          "mniMeasureGraph", "mniPanorama", "mniDatabase", "mnuWindow", "mnuHelp"})
        EXPECT_TRUE(Shown(N)) << N;
    for (const char *N : {"mnuProcess", "mnuHardware", "mnuEFTEM", "mniHelpAnalyzeParticles", "Savetofile1",
                          "mniExactHistogram", "mniSpatialFilters"})
        EXPECT_FALSE(Shown(N)) << N;

    // The flag changes within the call, while the menus and Settings are looked at only after
    // events were processed.
    F.MainHotKey(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(ProgServiceView);
    QApplication::processEvents(); // the broadcast to the registered windows
    EXPECT_EQ(Settings, 1);
    EXPECT_TRUE(ViewTaken);
    EXPECT_TRUE(Shown("mnuSettings"));
    EXPECT_TRUE(Shown("mniStoreDefaultSettings"));
    EXPECT_TRUE(Shown("mniResetconfigs"));
    // The language menu needs more than the service view: with a single language there is nothing
    // to choose, so it stays hidden.
    EXPECT_EQ(Shown("mnuLanguage"), LngLanguages.size() > 1);

    // The count of 1 afterwards shows that leaving the service view does not open Settings again.
    F.MainHotKey(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(ProgServiceView);
    EXPECT_EQ(Settings, 1);
    QApplication::processEvents();
    EXPECT_FALSE(Shown("mnuSettings"));
    EXPECT_FALSE(Shown("mniResetconfigs"));
    EXPECT_TRUE(Shown("mniStoreConfig"));

    // Without Ctrl nothing is a hot key; the test keys raise.
    EXPECT_FALSE(F.MainHotKey(Qt::Key_S, Qt::ShiftModifier));
    // The exception has to leave MainHotKey, so the form must not swallow it on the way.
    EXPECT_THROW(F.MainHotKey(Qt::Key_F11, Qt::ControlModifier | Qt::ShiftModifier), EDivByZero);
    // Written out instead of using EXPECT_THROW, because the text of the exception is checked as
    // well.
    try {
        F.MainHotKey(Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
        ADD_FAILURE() << "no exception";
    } catch (const EPictoraError &E) {
        EXPECT_STREQ(E.what(), "Test Exception");
    }
}

// A key that is handled by a child and again by its parent would toggle twice and leave the flag
// as it was, so each expectation below catches a double handling.
TEST_F(MainFormTest, KeyPressReachesTheHotKeysOnce)
{
    TMainForm &F = Make();
    // A plain panel passes the key on to its parents: still one toggle.
    QTest::keyClick(F.pnlMain, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(ProgServiceView);
    // Sent to a control that takes keys itself, which must not keep the hot key from the form.
    QTest::keyClick(F.cmbxConfig, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(ProgServiceView);
}

// The stored language name may differ in case from the registered one, here "deutsch" against
// "Deutsch". The menu is built in the constructor, so the language is added and chosen before
// Make.
TEST_F(MainFormTest, LanguageOfTheConfigurationIsCheckedWhateverItsCase)
{
    const auto SavedLangs = LngLanguages;
    const QString SavedLang = ProgLanguage;
    LngAddLanguage(QStringLiteral("Deutsch"), QStringLiteral("Deutsch (de)"), QStringLiteral("de"));
    ProgLanguage = QStringLiteral("deutsch");
    TMainForm &F = Make(false);
    QMenu *M = F.Menu(QStringLiteral("mnuLanguage"));
    ASSERT_TRUE(M);
    // One action for each language in the order of LngLanguages, which lets the lines below use
    // the first and the last action.
    ASSERT_EQ(M->actions().size(), int(LngLanguages.size()));
    for (QAction *A : M->actions())
        EXPECT_EQ(A->isChecked(), A->text() == QStringLiteral("Deutsch (de)")) << A->text().toStdString();
    // Choosing another language keeps the check on the one in use.
    OnMessageBox([](TMessagesForm &B) { B.btnMsg1->click(); });
    // The choice is stored at once, but the check stays on the language that the open windows
    // show.
    M->actions().first()->trigger();
    EXPECT_EQ(ProgLanguage, LngLanguages[0].stLngName);
    EXPECT_TRUE(M->actions().last()->isChecked());
    LngLanguages = SavedLangs;
    ProgLanguage = SavedLang;
}

// Store Default Settings keeps the settings folder as the restore point;
// Restore Default Settings brings it back only when the question is answered
// Yes.
TEST_F(MainFormTest, DefaultSettingsItemsStoreAndRestore)
{
    // A temporary root keeps the test away from the user's own settings. Folder has to come after
    // Root, because its value is made from the new root.
    const TKeep<QString> Root(ProgSettingsRoot, MakeTempFolder("defaults") + "/");
    const TKeep<QString> Folder(ProgSettingsFolder, CfgMakeSettingsFolder(ProgSettingsRoot));
    // Writes the settings files first, so that there is something for the restore point to take.
    ASSERT_TRUE(MainStoreSettingsFiles(false));
    TMainForm &F = Make(false);
    const QString Global = ProgSettingsFolder + "Pictora.xml";
    F.Item("mniStoreDefaultSettings")->trigger();
    ASSERT_TRUE(QFileInfo::exists(ProgSettingsRoot + "pctv_Default/Pictora.xml"));

    // The missing file makes the outcome visible: it stays away after No and is back after Yes.
    QFile::remove(Global);
    {
        TMessageCatcher No; // every question answered No
        F.Item("mniResetconfigs")->trigger();
        EXPECT_EQ(No.Messages, QStringList{"Are you sure to reset ALL configurations?"});
    }
    EXPECT_FALSE(QFileInfo::exists(Global));
    OnMessageBox([](TMessagesForm &B) { B.btnMsg1->click(); });
    F.Item("mniResetconfigs")->trigger();
    EXPECT_TRUE(QFileInfo::exists(Global));
}

// The Image menu shows "LUT", which opens the LUT window.
TEST_F(MainFormTest, ImageMenuOpensTheLutWindow)
{
    TMainForm &F = Make(false);
    // Brings the menus up to date before the item is looked up.
    F.MainOnProgMessage(13);
    ASSERT_TRUE(Shown("mniLUT"));
    F.Item("mniLUT")->trigger();
    ASSERT_TRUE(LUTForm);
    EXPECT_TRUE(LUTForm->isVisible());
    // The LUT window and the palette list live outside the form, so they are released here.
    LutDone();
    PalListDone();
}

// ---------------------------------------------------------------------------
// Menus that follow the buffer and other windows

TEST_F(MainFormTest, MeasurementItemsFollowTheBuffersToolButtons)
{
    TMainForm &F = Make(false);
    tImgBuff *B = ScannedBuffer(1, 0);
    B->VisBtnToolsWnd.fill(true);
    B->VisBtnToolsWnd[1] = false; // Line
    F.MainOnProgMessage(13);
    EXPECT_FALSE(Shown("mniMeasureLine"));
    EXPECT_TRUE(Shown("mniMeasureCross"));
    EXPECT_TRUE(Shown("N8"));
    B->VisBtnToolsWnd[0] = false; // Cursor: the separators follow it
    // Opening the menu must be enough to take up the change, so the signal is sent without another
    // message.
    emit F.Menu(QStringLiteral("mnuMeasure"))->aboutToShow();
    EXPECT_FALSE(Shown("mniMeasureCross"));
    EXPECT_FALSE(Shown("N8"));
    EXPECT_FALSE(Shown("N18"));
    EXPECT_TRUE(Shown("mniMeasureColorGrid"));
    // A tool item posts the Measurement command for its tool type.
    const intptr_t Saved = CommonServerID;
    // The item is triggered only now, so the queue holds just its own event.
    CommonServerID = Channels.BufSrv;
    F.Item(QStringLiteral("mniMeasureSector"))->trigger();
    ASSERT_EQ(Channels.Queued().size(), 1u);
    // 11 is the tool type of the Sector, the same number that its button carries as Tag.
    EXPECT_EQ(Channels.Queued()[0], (TRecEvent{EvtCmdShowMeasurement, EvtBufPrm(B), 11, 555}));
    Channels.Delivered();
    CommonServerID = Saved;
}

// Every registered tool kind has its row in each table that lists kinds: a
// type name, an image-window type button row in its record with its button
// and glyph (not the annotations, which no button makes) and a Measure menu
// item (not the
// annotations, nor the Blob, which only FFT images have). A new kind without
// its rows fails here.
TEST_F(MainFormTest, EveryToolKindHasItsRowInEachTableOfKinds)
{
    // Registers the kinds before the form and the image window are made, since both are expected
    // to hold one control per record.
    ToolKindsInit();
    TMainForm &F = Make(false);
    TImgWnd W;
    QMenu *Measure = F.Menu(QStringLiteral("mnuMeasure"));
    ASSERT_TRUE(Measure);
    // Finds the checkable item by its Tag. Separators and plain commands are passed over, as they
    // could carry the default 0 and be taken for the Cursor.
    const auto MenuItem = [&](int32_t T) {
        for (QAction *A : Measure->actions())
            if (A->isCheckable() && A->property("Tag").toInt() == T)
                return A;
        // The cast gives both returns the same type, which the deduced return type of a lambda
        // requires.
        return static_cast<QAction *>(nullptr);
    };
    int32_t Kinds = 0;
    for (int32_t T = 0; T < ToolTypeCount; ++T) {
        const TToolKind *K = ToolKindFind(T);
        // Tool type numbers may have gaps; a number without a record is no kind and is skipped.
        if (!K)
            continue;
        ++Kinds;
        SCOPED_TRACE(T);
        EXPECT_FALSE(ImgToolTypeName(T).isEmpty());
        // Both sides are compared as truth values, so a button where none belongs fails just like
        // a missing one.
        EXPECT_EQ(W.ToolTypeButton(T) != nullptr, !K->Annotation);
        EXPECT_EQ(ImgWndToolGlyph(T) >= 0, !K->Annotation);
        EXPECT_EQ(MenuItem(T) != nullptr, !K->Annotation && T != ttBlob);
        EXPECT_TRUE(K->Name);
        EXPECT_EQ(K->MeasureItem.Place > 0, !K->Annotation && T != ttBlob);
        EXPECT_EQ(K->TypeButton.Place > 0 && K->TypeButton.Item && K->TypeButton.Caption, !K->Annotation);
    }
    // Without a registered kind the loop would check nothing and still pass.
    ASSERT_GT(Kinds, 0);
    // The type buttons, the window's own among the kinds', stand in the bar's
    // order, named, hinted and tagged as always; only the Cursor's and the
    // Tools List show, and the Cursor's is down.
    QStringList Bar;
    // Set only after the magnifier button was seen, and after the line that collects. The list
    // therefore starts with the button behind the magnifier.
    bool Past = false;
    for (QAction *A : W.tlbrImgPrm->actions()) {
        auto *B = qobject_cast<QToolButton *>(W.tlbrImgPrm->widgetForAction(A));
        // A toolbar action without a tool button, such as a separator, gives null here and is left
        // out.
        if (Past && B)
            Bar << QStringLiteral("%1=%2/%3%4%5")
                       .arg(B->objectName(), B->toolTip(), B->property("Tag").toString(),
                            A->isVisible() ? QStringLiteral(" shown") : QString(),
                            B->isChecked() ? QStringLiteral(" down") : QString());
        Past = Past || B == W.btnMagnifier;
    }
    // An entry reads name, hint, Tag and state. "btnLine=Line/1" is hidden and up, and the Tools
    // List has no Tag because it is no tool type.
    EXPECT_EQ(Bar, (QStringList{"btnCursor=Cursor/0 shown down", "tbtnSelectVisBtnTools=Tools List/ shown",
                                "btnObjDet=Analyze Particles/18", "btnLine=Line/1", "btnLineStripe=Line stripe/9",
                                "btnRect=Rect/2", "btnPolygone=Polygon/4", "btnPolyline=Polyline/13",
                                "btnMarker=Marker/5", "btnStripe=Stripe/3", "btnBlob=Blob/7",
                                "btnDblCircle=Double Circle/6", "btnCircle=Circle/10", "btnSector=Sector/11",
                                "btnAfineGrid=Grid/16", "btnEllipse=Ellipse/12", "btnColorGrid=Color grid/19"}));
    // The window's members name the buttons of their types.
    const std::pair<QToolButton *, int32_t> Members[] = {
        {W.btnCursor, ttCursor},       {W.btnObjDet, ttAnalyzeParticles}, {W.btnLine, ttLine},
        {W.btnLineStripe, ttLineStripe}, {W.btnRect, ttRectangle},      {W.btnPolygone, ttPolygon},
        {W.btnPolyline, ttPolyline},   {W.btnMarker, ttMarker},           {W.btnStripe, ttStripe},
        {W.btnBlob, ttBlob},           {W.btnDblCircle, ttDblCircle},     {W.btnCircle, ttCircle},
        {W.btnSector, ttSector},       {W.btnAfineGrid, ttGrid},          {W.btnEllipse, ttEllipse},
        {W.btnColorGrid, ttColorGrid}};
    // The named members and the lookup by type have to give the same pointer, because either way
    // may be used to reach a button.
    for (const auto &[Member, T] : Members) {
        ASSERT_TRUE(Member) << T;
        EXPECT_EQ(Member, W.ToolTypeButton(T)) << T;
    }
    // The kinds' items stand in the menu's order, named and captioned as always.
    QStringList Items;
    for (QAction *A : Measure->actions())
        if (A->isCheckable())
            Items << A->objectName() + "=" + A->text();
    EXPECT_EQ(Items, (QStringList{"mniMeasureCross=Cursor", "mniMeasureLine=Line", "mniMeasureLnStripe=Linestripe",
                                  "mniMeasureStripe=Stripe", "mniMeasureRect=Rectangle", "mniMeasurePolygon=Polygon",
                                  "mniMeasurePolyline=Polyline", "mniMeasureMarker=Marker", "mniMeasureCircle=Circle",
                                  "mniMeasureSector=Sector", "mniMeasureDblCircle=Double Circle",
                                  "mniMeasureAfineGrid=Afine Grid", "mniMeasureEllipse=Ellipse",
                                  "mniMeasureColorGrid=Color Grid"}));
}

// Every registered kind has its row in each table outside its record that
// still lists kinds (the head of tools/ToolKind_L.h names them): a table
// holds exactly the kinds of its rule, read from the records where they say
// it, and every table has a rule. A kind taken out of any of them fails here.
TEST_F(MainFormTest, EveryToolKindHasItsRowInEachTableOutsideItsRecord)
{
    // These calls fill the tables that are read below, so they come before the collecting.
    ToolKindsInit();
    ToolModeInitTables();
    MeasureInitParamTable();
    // The first call returns its tables and the next two append to the same list.
    TToolKindTables Tables = MeasureKindTables();
    ImgWndToolBtnKindTables(Tables);
    ToolModeResKindTables(Tables);
    Tables.push_back({"app/Settings_F_View.cpp SettingsToolButtons", ToolKindTypesOf(SettingsToolButtons)});
    Tables.push_back({"app/Config_U_Tables.h CfgToolTypesOfKeys", ToolKindTypesOf(CfgToolTypesOfKeys)});
    // These four are not lists of types but arrays or lookups by type, so the loop below turns
    // them into lists first.
    TToolKindTable Menus{"imagewindow/ImgWndRes_F_Tools.cpp ToolTypeMenus", {}},
        Offered{"core/ImgToolMode_H.cpp OprBuffToolTypes", {}}, OfferedFft{"core/ImgToolMode_H.cpp FftBuffToolTypes", {}},
        Params{"measure/MeasureParams_L.cpp parameter rows", {}};
    for (int32_t T = 0; T < ToolTypeCount; ++T) {
        const auto AddIf = [T](TToolKindTable &Table, bool In) {
            if (In)
                Table.Types.push_back(T);
        };
        AddIf(Menus, ImgWndResFormGet()->ToolTypeMenus[size_t(T)] != nullptr);
        AddIf(Offered, OprBuffToolTypes[size_t(T)]);
        AddIf(OfferedFft, FftBuffToolTypes[size_t(T)]);
        AddIf(Params, MeasureFindToolType(T) >= 0);
    }
    for (const TToolKindTable &Table : {Menus, Offered, OfferedFft, Params})
        Tables.push_back(Table);

    using TRule = std::function<bool(int32_t, const TToolKind &)>;
    // Makes a rule from a fixed list. The list is captured by value, because the rule is called
    // long after the argument is gone.
    const auto Only = [](std::vector<int32_t> Types) -> TRule {
        return [Types](int32_t T, const TToolKind &) { return std::find(Types.begin(), Types.end(), T) != Types.end(); };
    };
    const TRule Measurable = [](int32_t, const TToolKind &K) { return !K.Annotation; };
    const TRule Button = [](int32_t, const TToolKind &K) { return K.TypeButton.Place > 0; };
    const TRule Ruled = [](int32_t, const TToolKind &K) { return K.TypeButton.Place > 0 && !K.Pointer; };
    // The kinds whose parameter rows carry the statistics of their region.
    const TRule Region = [](int32_t T, const TToolKind &) {
        const int32_t Row = MeasureFindToolType(T);
        return Row >= 0 && MeasureFindParam(Row, QStringLiteral("<$Min$>")) >= 0;
    };
    const std::vector<int32_t> AreaInSummary = {ttRectangle,  ttStripe, ttPolygon, ttDblCircle, ttLineStripe,
                                                ttCircle,     ttSector, ttEllipse, ttGrid};
    // The nine kinds of the area summary and the Marker, so ten in all.
    std::vector<int32_t> ColourStats = AreaInSummary;
    ColourStats.push_back(ttMarker);
    // The keys must equal the names in the tables letter by letter. A rule either reads a property
    // of the record, which covers a new kind without a change here, or lists types that no record
    // tells apart.
    const std::map<std::string, TRule> Rules = {
        {"measure/MeasureKinds_U.h MeasureAxisProfileKinds", Only({ttCursor})},
        {"measure/Measuring_U.cpp KeyRows", Measurable},
        {"measure/Measuring_U.cpp ActiveValuesByKind", Measurable},
        {"measure/Measuring_U_Edit.cpp EditAngleByKind", [](int32_t, const TToolKind &K) { return K.Angle != nullptr; }},
        {"measure/Measuring_U_Edit.cpp EditSizeRows Measure.Radius", Only({ttCircle, ttSector})},
        {"measure/Measuring_U_Edit.cpp EditSizeRows Measure.R1", Only({ttDblCircle, ttSector})},
        {"measure/Measuring_U_Edit.cpp EditSizeRows Measure.R2", Only({ttDblCircle, ttSector})},
        {"measure/Measuring_U_Edit.cpp EditSizeRows Measure.Diameter", Only({ttCircle})},
        {"measure/Measuring_U_Edit.cpp EditSizeRows Measure.Circuit", Only({ttCircle})},
        {"measure/Measuring_U_Edit.cpp EditSizeRows Measure.A", Only({ttEllipse})},
        {"measure/Measuring_U_Edit.cpp EditSizeRows Measure.B", Only({ttEllipse})},
        {"measure/Measuring_U_Edit.cpp EditSizeRows Measure.Length", Only({ttLine, ttLineStripe})},
        {"measure/Measuring_U_Edit.cpp EditSizeRows Measure.Width", Only({ttLineStripe, ttPolyline})},
        {"measure/Measuring_U_Edit.cpp EditEdgeKinds", Only({ttRectangle})},
        {"measure/Measuring_U_Edit.cpp EditPointKinds", Only({ttCursor, ttMarker, ttGrid})},
        {"measure/Measuring_U_Edit.cpp EditEndPointKinds",
         Only({ttLine, ttPolygon, ttLineStripe, ttSector, ttEllipse, ttPolyline})},
        {"measure/Measuring_U_Edit.cpp EditCentreKinds", Only({ttDblCircle, ttCircle, ttSector, ttEllipse})},
        {"measure/Measuring_U_Edit.cpp EditCentreUnlockedKinds", Only({ttEllipse})},
        {"measure/Measuring_U_Edit.cpp EditTurnedSideKinds", Only({ttRectangle})},
        {"measure/Measuring_U_Summary.cpp SummaryAreaKinds", Only(AreaInSummary)},
        {"measure/Measuring_F.cpp ColorStatKinds", Only(ColourStats)},
        {"measure/MeasuringParamSelect_U.cpp ReportValuesByKind", Measurable},
        {"measure/MeasuringParamSelect_U.cpp RegionStatByKind", Region},
        {"measure/SpcImg_U.cpp SpcCommentByKind",
         Only({ttCursor, ttLine, ttRectangle, ttStripe, ttPolygon, ttMarker, ttBlob, ttDblCircle, ttCircle, ttSector,
               ttLineStripe, ttPolyline})},
        {"measure/SpcImg_U_Profile.cpp ProfileByKind", [](int32_t, const TToolKind &K) { return K.ProfileCurve; }},
        {"measure/MeasureParams_L.cpp parameter rows", Measurable},
        // A down Line button is not among the ones a pointer's window shows.
        {"imagewindow/ImgWnd_U_ToolBtns.cpp DownPriority", [](int32_t T, const TToolKind &K) {
             return K.TypeButton.Place > 0 && !K.Pointer && T != ttLine;
         }},
        {"imagewindow/ImgWnd_U_ToolBtns.cpp ShownPriority", Ruled},
        {"imagewindow/ImgWndRes_F_Tools.cpp ToolTypeMenus", Button},
        {"toolkinds/ImgToolModeRes_F.cpp SubTypeMenus",
         [](int32_t, const TToolKind &K) { return K.NewSubType != nullptr; }},
        // The Stripe reads the Line stripe's switch and toggles none itself.
        {"toolkinds/ImgToolModeRes_F.cpp ResizeRows",
         [](int32_t T, const TToolKind &K) { return K.SizeEnabled != nullptr && T != ttStripe; }},
        {"core/ImgToolMode_H.cpp OprBuffToolTypes", Ruled},
        {"core/ImgToolMode_H.cpp FftBuffToolTypes", Only({ttDblCircle, ttCircle})},
        // The Settings window has no switch for the Stripe, Blob and Grid buttons.
        {"app/Settings_F_View.cpp SettingsToolButtons", [](int32_t T, const TToolKind &K) {
             return K.TypeButton.Place > 0 && T != ttStripe && T != ttBlob && T != ttGrid;
         }},
        // The stored settings keep no visibility or colour of the Color Grid.
        {"app/Config_U_Tables.h CfgToolTypesOfKeys",
         [](int32_t T, const TToolKind &K) { return !K.Annotation && T != ttColorGrid; }},
    };
    std::set<std::string> Walked;
    for (const TToolKindTable &Table : Tables) {
        SCOPED_TRACE(Table.Name);
        const auto Rule = Rules.find(Table.Name);
        // Stops the test, because the iterator is used in the loop below.
        ASSERT_NE(Rule, Rules.end()) << "a table of kinds without its rule here";
        Walked.insert(Table.Name);
        for (int32_t T = 0; T < ToolTypeCount; ++T) {
            if (const TToolKind *K = ToolKindFind(T)) {
                // Numbers without a registered kind are not compared. A type listed twice counts
                // as present.
                EXPECT_EQ(std::count(Table.Types.begin(), Table.Types.end(), T) > 0, Rule->second(T, *K))
                    << "kind " << T;
            }
        }
    }
    // Each walked name has a rule, so equal sizes mean that no rule is left without its table.
    EXPECT_EQ(Walked.size(), Rules.size()) << "a rule without its table";

    // The stored settings pair each of those types with a visibility and a
    // colour key, in order.
    EXPECT_EQ(CfgToolVisKeys.size(), CfgToolTypesOfKeys.size() + 1);
    EXPECT_EQ(CfgToolColorKeys.size(), CfgToolTypesOfKeys.size());
    for (const TCfgBoolKey &K : CfgToolVisKeys)
        EXPECT_TRUE(K.Name && K.Field);
    for (const TCfgColorKey &K : CfgToolColorKeys)
        EXPECT_TRUE(K.Name && K.Field);

    // A resizable kind's switch is on in a new image and one of the image's
    // switches: turning them all off locks the kind.
    tImgBuff *B = Buffers.New(QStringLiteral("SIZES"), 1, 4, 3, itWord);
    ASSERT_GE(B->ImgArr[0].hImgZ, 0);
    std::vector<const TToolKind *> Resizable;
    for (int32_t T = 0; T < ToolTypeCount; ++T)
        if (const TToolKind *K = ToolKindFind(T); K && K->SizeEnabled)
            Resizable.push_back(K);
    // An empty list would make both loops below pass without checking anything.
    ASSERT_FALSE(Resizable.empty());
    for (const TToolKind *K : Resizable)
        EXPECT_TRUE(K->SizeEnabled(B, 0)) << K->Name;
    // Field is a pointer to a member of the image header, so the loop clears every listed switch
    // without naming them. A kind whose switch is missing from the list would stay resizable and
    // fail below.
    for (const TImgSizeSwitch &S : ImgSizeSwitches)
        B->ImgArr[0].OprHdrImg.*S.Field = 0;
    for (const TToolKind *K : Resizable)
        EXPECT_FALSE(K->SizeEnabled(B, 0)) << K->Name;
}

// Each case gives an item and the whole event expected from it, so a wrong buffer, image index or
// parameter shows up as a difference.
TEST_F(MainFormTest, MenuItemsPostTheirEvents)
{
    TMainForm &F = Make(false);
    tImgBuff *B = ScannedBuffer(3, 0);
    // An index other than 0, so that it cannot be mistaken for a default. Group and Print carry -1
    // in its place; the other events carry 2.
    B->iActImg = 2;
    const intptr_t P = EvtBufPrm(B);
    struct TCase {
        const char *Item;
        TRecEvent Event;
    };
    const TCase Cases[] = {
        {"mnuImageSave", {EvtBufSave, P, 2, 0}},
        {"mniGroup", {EvtBufSave, P, -1, -1}},
        {"mniExport", {EvtBufSave, P, 2, -2}},
        {"mniSnapshot", {EvtBufSnapshot, P, 2}},
        {"mniPrint", {EvtBufPrint, P, -1, 1, 1}},
        {"mniCopy", {EvtBufCopyToClipboard, P, 2, 1}},
        {"mniImgTools", {EvtBufShowToolProps, P, 2}},
        {"mniMeasureGraph", OnWnd({EvtWndGraph, P, 2})},
        {"mniImageLoad", OnWnd({EvtWndOpenFile, P, 2})},
    };
    for (const TCase &C : Cases) {
        F.Item(QString::fromLatin1(C.Item))->trigger();
        const auto Q = Channels.Queued();
        ASSERT_EQ(Q.size(), 1u) << C.Item;
        EXPECT_EQ(Q[0], C.Event) << C.Item;
        // Empties the queue, since the next case expects exactly one event.
        Channels.Delivered();
    }
}

// File > Printer Setup shows the shared print dialog; without a printer it
// offers the PDF output.
TEST_F(MainFormTest, PrinterSetupIsInTheFileMenu)
{
    TMainForm &F = Make(false);
    // Answers that no printer is installed, whatever the machine has.
    testutil::TKeep<std::function<bool()>> NoPrinter(PrintPrinterInstalledHook, [] { return false; });
    int Shown = 0;
    // Takes the place of the dialog, checks the printer it is given and returns false, as a
    // cancelled dialog would. Nothing is printed.
    testutil::TKeep<std::function<bool(QPrinter &)>> Dialog(PrintDialogHook, [&Shown](QPrinter &Pr) {
        ++Shown;
        EXPECT_EQ(Pr.outputFormat(), QPrinter::PdfFormat);
        return false;
    });
    QAction *Item = F.Item(QStringLiteral("mniPrinterSetup"));
    ASSERT_NE(Item, nullptr);
    EXPECT_EQ(Item->text(), "Printer Setup");
    ASSERT_NE(F.Menu(QStringLiteral("mnuFile")), nullptr);
    EXPECT_TRUE(F.Menu(QStringLiteral("mnuFile"))->actions().contains(Item)) << "in the File menu";
    Item->trigger();
    EXPECT_EQ(Shown, 1);
}

// The menu's shortcuts work from every window of the program, as the main
// menu of the original platform does: Ctrl+O and Ctrl+S from an image
// window, F1 for the help. The bar's menus open with Alt and a letter, each
// its own.
TEST_F(MainFormTest, ShortcutsFromEveryWindowAndMnemonics)
{
    TMainForm &F = Make();
    tImgBuff *B = ScannedBuffer(3, 0);
    B->iActImg = 1;
    F.MainApplyMenuVisibility();
    QWidget Other;
    Other.setWindowTitle(QStringLiteral("another window"));
    Other.show();
    Other.activateWindow();
    // Shortcuts follow the active window, so the test has to wait until the change has taken
    // place.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Other));
    // Drops what was posted while the windows were shown, so that the two events below are those
    // of the keys.
    Channels.Delivered();
    QTest::keyClick(&Other, Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(&Other, Qt::Key_S, Qt::ControlModifier);
    const auto Q = Channels.Queued();
    ASSERT_EQ(Q.size(), 2u);
    EXPECT_EQ(Q[0], OnWnd({EvtWndOpenFile, EvtBufPrm(B), 1}));
    EXPECT_EQ(Q[1], TRecEvent({EvtBufSave, EvtBufPrm(B), 1, 0}));
    int Helps = 0;
    // A second connection that only counts; the item's own handler stays connected.
    QObject::connect(F.Item(QStringLiteral("mniHelp")), &QAction::triggered, [&Helps] { ++Helps; });
    QTest::keyClick(&Other, Qt::Key_F1);
    EXPECT_EQ(Helps, 1);

    QString Letters;
    for (const char *N : {"mnuFile", "mnuEdit", "mnuImage", "mnuBuffer", "mnuMeasure", "mnuWindow", "mnuHelp"}) {
        const QString T = F.Item(QString::fromLatin1(N))->text();
        // The letter after "&" opens the menu with Alt. It has to exist, so an "&" at the end is
        // refused, and it is compared in upper case because Alt makes no difference between f and
        // F.
        const qsizetype K = T.indexOf(QLatin1Char('&'));
        ASSERT_GE(K, 0) << N;
        ASSERT_LT(K + 1, T.size()) << N;
        EXPECT_FALSE(Letters.contains(T[K + 1].toUpper())) << N;
        Letters += T[K + 1].toUpper();
    }
    EXPECT_EQ(F.Item(QStringLiteral("mnuFile"))->text(), QStringLiteral("&File"));
}

// File > Exit is there from the start and closes the program through the
// close sequence.
TEST_F(MainFormTest, ExitIsShownAndCloses)
{
    TMainForm &F = Make();
    // Looked at before and after the visibility is applied, because the item must not depend on
    // that pass.
    EXPECT_TRUE(Shown("mniProgExit"));
    F.MainApplyMenuVisibility();
    EXPECT_TRUE(Shown("mniProgExit"));
    F.Item(QStringLiteral("mniProgExit"))->trigger();
    // -1 marks a close that was accepted.
    EXPECT_EQ(MainCloseAccepted, -1);
    EXPECT_FALSE(F.isVisible());
    // The close asked the application to exit while no loop ran; the request
    // would end every later dialog's loop at once. One loop takes it up.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

// A form's caption in the Window menu shows as it stands, "&" included.
TEST_F(MainFormTest, WindowMenuShowsAmpersandsOfCaptions)
{
    TMainForm &F = Make();
    QWidget Bc;
    Bc.setWindowTitle(QStringLiteral("Brightness & Contrast: BUFFER1 [1]"));
    Bc.show();
    F.MainBuildWindowMenu();
    QStringList Shown;
    // Only the items made for forms carry the "Form" property. iconText drops a single "&" and
    // turns a double one into "&", so it gives back the caption only if it was escaped.
    for (QAction *A : F.Menu(QStringLiteral("mnuWindow"))->actions())
        if (A->property("Form").isValid())
            Shown << A->iconText();
    EXPECT_TRUE(Shown.contains(QStringLiteral("Brightness & Contrast: BUFFER1 [1]"))) << Shown.join("|").toStdString();
}

// New takes the first slot, and the item of that slot must bring the window back even when it is
// minimized.
TEST_F(MainFormTest, GalleryNewOpensAWindowThatTheMenuBringsUp)
{
    TMainForm &F = Make(false);
    F.Item(QStringLiteral("mmiNewGallery"))->trigger();
    ASSERT_TRUE(GalleryIsWndVisible(0, 0));
    QWidget *W = nullptr;
    ASSERT_TRUE(GalleryGetForm(0, 0, W));
    W->showMinimized();
    F.Item(QStringLiteral("mniImgGallery0"))->trigger();
    EXPECT_FALSE(W->windowState() & Qt::WindowMinimized);
    // The file question is cancelled.
    GalleryAskOpenNameHook = [](const QString &) { return QString(); };
    F.Item(QStringLiteral("mmiOpenGallery"))->trigger();
    // Slot 1 stays closed, so Open did not make a second window before asking.
    EXPECT_FALSE(GalleryIsWndVisible(1, 0)) << "Open takes the shown window";
    GalleryAskOpenNameHook = nullptr;
    GalleryFree(0, 0);
}

// The items of the four slots are renewed each time the menu is about to open, so the signal is
// sent again after the answers change.
TEST_F(MainFormTest, GalleryItemsShowTheOpenSlots)
{
    TMainForm &F = Make(false);
    QMenu *G = F.Menu(QStringLiteral("mnuImgGallery"));
    emit G->aboutToShow();
    for (int I = 0; I < 4; ++I)
        EXPECT_FALSE(Shown(QStringLiteral("mniImgGallery%1").arg(I).toLatin1().constData()));
    EXPECT_FALSE(Shown("mmiImgGallerySeparator"));
    // Slot 2 answers with a count and no name, slot 3 with a name and no images; the others are
    // closed. Together they cover both replacement texts.
    MainGallerySlotHook = [](int32_t Slot, QString &Name, int32_t &Count) {
        if (Slot == 2) {
            Count = 5;
            return true;
        }
        if (Slot == 3) {
            Name = QStringLiteral("Grids");
            Count = 0;
            return true;
        }
        return false;
    };
    emit G->aboutToShow();
    EXPECT_FALSE(Shown("mniImgGallery0"));
    EXPECT_TRUE(Shown("mniImgGallery2"));
    EXPECT_TRUE(Shown("mmiImgGallerySeparator"));
    // The number shown is the slot plus one. A missing name becomes <noname> and a count of 0
    // becomes the word Empty.
    EXPECT_EQ(F.Item(QStringLiteral("mniImgGallery2"))->text(), QStringLiteral("3.<noname> - 5"));
    EXPECT_EQ(F.Item(QStringLiteral("mniImgGallery3"))->text(), QStringLiteral("4.\"Grids\" - Empty"));
}

// Copies the state from one menu to another without the form, using two small menus built by hand.
// Items are paired by caption within submenus of the same caption.
TEST_F(MainFormTest, SyncMenuItemsCopiesStateByCaptionDownTheLevels)
{
    QMenu Target, Source;
    QMenu *TSub = Target.addMenu(QStringLiteral("Sub"));
    QAction *TA = TSub->addAction(QStringLiteral("A"));
    // This item has another caption, another level and a slightly different object name than its
    // source. It is paired by that name, and the caption is copied along with the state.
    QAction *TLimit = TSub->addAction(QStringLiteral("old"));
    TLimit->setObjectName(QStringLiteral("mniScanCycleLimitcount1"));
    QAction *TOther = Target.addAction(QStringLiteral("Other"));
    QMenu *SSub = Source.addMenu(QStringLiteral("Sub"));
    QAction *SA = SSub->addAction(QStringLiteral("A"));
    SA->setCheckable(true);
    SA->setChecked(true);
    SA->setEnabled(false);
    QAction *SLimit = Source.addAction(QStringLiteral("Limit 10"));
    SLimit->setObjectName(QStringLiteral("mniScanCycleLimitcount"));
    SLimit->setVisible(false);
    TMainForm::MainSyncMenuItems(&Target, &Source);
    EXPECT_TRUE(TA->isChecked());
    EXPECT_FALSE(TA->isEnabled());
    EXPECT_EQ(TLimit->text(), QStringLiteral("Limit 10"));
    EXPECT_FALSE(TLimit->isVisible());
    EXPECT_TRUE(TOther->isVisible()); // no source: untouched
}

// An empty Hardware menu would still take a place in the bar, so it is shown only while it holds
// at least one visible item that is no separator.
TEST_F(MainFormTest, HardwareMenuHiddenWithOnlySeparatorsAndHiddenItems)
{
    TMainForm &F = Make(false);
    QMenu *H = F.Menu(QStringLiteral("mnuHardware"));
    H->addSeparator();
    F.MainUpdateHardwareMenu();
    EXPECT_FALSE(Shown("mnuHardware"));
    // The flag is set on the item itself; the menu follows only after the next update.
    F.Item(QStringLiteral("mniBeamBlanker"))->setVisible(true);
    F.MainUpdateHardwareMenu();
    EXPECT_TRUE(Shown("mnuHardware"));
}

// ---------------------------------------------------------------------------
// Window menu and Ctrl+Tab

TEST_F(MainFormTest, WindowMenuListsCaptionedFormsAndCtrlTabCycles)
{
    TMainForm &F = Make();
    std::vector<std::unique_ptr<QWidget>> Forms;
    // The captions are neither sorted nor of one case, and the last one is empty. With a
    // case-sensitive order "alpha" would come after "Charlie".
    for (const char *Title : {"Charlie", "alpha", "Bravo", ""}) {
        Forms.push_back(std::make_unique<QWidget>());
        Forms.back()->setWindowTitle(QString::fromLatin1(Title));
        Forms.back()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Forms.back().get()));
    }
    F.MainBuildWindowMenu();
    QStringList Titles;
    for (const QPointer<QWidget> &W : F.FMenuWndList)
        Titles << W->windowTitle();
    EXPECT_EQ(Titles, (QStringList{QStringLiteral("alpha"), QStringLiteral("Bravo"), QStringLiteral("Charlie")}));
    QStringList Items;
    for (QAction *A : F.Menu(QStringLiteral("mnuWindow"))->actions())
        Items << (A->isSeparator() ? QStringLiteral("-") : A->text());
    EXPECT_EQ(Items, (QStringList{QStringLiteral("alpha"), QStringLiteral("Bravo"), QStringLiteral("Charlie"),
                                  QStringLiteral("-"), QStringLiteral("Graph buffer"),
                                  QStringLiteral("Center All")}));
    // Rebuilding does not pile up items.
    F.MainBuildWindowMenu();
    // Three forms, one separator and the two fixed items make six.
    EXPECT_EQ(F.Menu(QStringLiteral("mnuWindow"))->actions().size(), 6);

    // The next form is chosen from the active window, so the test has to wait until the activation
    // has really happened.
    const auto Activate = [](QWidget *W) {
        W->activateWindow();
        return QTest::qWaitForWindowActive(W);
    };
    struct TCase {
        QWidget *Active;
        const char *Next;
    };
    QWidget *Alpha = Forms[1].get(), *Bravo = Forms[2].get(), *Charlie = Forms[0].get();
    // From Bravo the step goes to Charlie, and from Charlie, the last one, it wraps round to
    // alpha. From the main window, which the list does not name, it leads to Charlie.
    for (const TCase &C : {TCase{Bravo, "Charlie"}, {Charlie, "alpha"}, {&F, "Charlie"}}) {
        ASSERT_TRUE(Activate(C.Active));
        F.MainHotKey(Qt::Key_Tab, Qt::ControlModifier);
        QApplication::processEvents();
        // Without an active window the next line would read through a null pointer, so the test
        // ends here.
        ASSERT_TRUE(QApplication::activeWindow());
        EXPECT_EQ(QApplication::activeWindow()->windowTitle(), QString::fromLatin1(C.Next))
            << C.Active->windowTitle().toStdString();
    }
    (void)Alpha;
}

// The graph buffer window is reachable from the menus: Window > "Graph
// buffer" makes it when needed, brings it back from the task bar and up
// front; its switch of the configuration follows, and the window list then
// names it.
TEST_F(MainFormTest, WindowMenuBringsUpTheGraphBuffer)
{
    TMainForm &F = Make();
    F.MainOnProgMessage(13);
    ASSERT_TRUE(Shown("mniGraphBuffer"));
    // Remembers whether the window was there before, so that only one made by this test is
    // destroyed at the end.
    const bool Existed = SpcBuffWnd;
    if (SpcBuffWnd)
        SpcBuffWnd->hide();
    // Starts from false, so that the switch can only have been set by the item.
    ImgBuffWndSwitches.GraphBufferVisible = false;
    F.Item(QStringLiteral("mniGraphBuffer"))->trigger();
    ASSERT_TRUE(SpcBuffWnd);
    ASSERT_TRUE(QTest::qWaitForWindowActive(SpcBuffWnd));
    EXPECT_TRUE(ImgBuffWndSwitches.GraphBufferVisible);
    // The second trigger has to handle a window that exists but is minimized, and another window
    // has the focus.
    SpcBuffWnd->showMinimized();
    F.activateWindow();
    F.Item(QStringLiteral("mniGraphBuffer"))->trigger();
    EXPECT_FALSE(SpcBuffWnd->isMinimized());
    EXPECT_TRUE(QTest::qWaitForWindowActive(SpcBuffWnd));
    F.MainBuildWindowMenu();
    // The first entry is the one listed for the open window. The fixed item of the same caption
    // stands further down.
    EXPECT_EQ(F.Menu(QStringLiteral("mnuWindow"))->actions().first()->text(), QStringLiteral("Graph buffer"));
    SpcBuffWndSetVisible(false);
    if (!Existed)
        SpcBuffWndDone();
}

// ---------------------------------------------------------------------------
// Close sequence

struct TCloseCase {
    // Becomes part of the test name, so it must be unique and made of letters, digits or
    // underscores.
    const char *Name;
    bool Starting, Busy, Ctrl;
    int32_t Scanned;          // scanned images of a 3-image buffer
    const char *Answer;       // button of the question, null when none is expected
    // With -2 the dialog must not appear at all, and the test fails if it does.
    int SaveType;             // chosen in the save-type dialog, -1 cancel, -2 not shown
    bool SaveResult;          // what every save returns
    bool Closes;
    // Counts message boxes other than the question about unsaved images.
    int Warnings;
    int Saves;                // save calls expected
};

class MainCloseTest : public MainFormTest, public ::testing::WithParamInterface<TCloseCase> {};

// Runs the close query from start to end. The query blocks in its dialogs, so a timer answers them
// from inside their event loops while counters record which saves, stops and restarts take place.
TEST_P(MainCloseTest, Table)
{
    const TCloseCase &C = GetParam();
    TMainForm &F = Make(false);
    ProgIsStarting = C.Starting;
    ProgIsBusy = C.Busy;
    Mods = C.Ctrl ? Qt::ControlModifier : Qt::NoModifier;
    int Stops = 0;
    // Without this hook a busy program cannot be closed even with Ctrl; that case has its own test
    // below.
    if (C.Busy)
        MainStopWorkersHook = [&Stops] { ++Stops; };
    ScannedBuffer(3, C.Scanned);
    int Saves = 0;
    // Each save hook counts its call and returns the same prepared result. The comma makes the
    // count happen first.
    MainSaveImageAsHook = [&](tImgBuff &, int32_t) { return ++Saves, C.SaveResult; };
    MainSaveSeriesHook = [&](tImgBuff &) { return ++Saves, C.SaveResult; };
    MainSaveGroupHook = [&](tImgBuff &) { return ++Saves, C.SaveResult; };
    int Restarts = 0;
    const auto SavedStart = MainStartDetachedHook;
    // Keeps a restart from really starting a process; none is expected here.
    MainStartDetachedHook = [&Restarts](const QString &, const QStringList &) { return ++Restarts, true; };

    int Warnings = 0;
    bool Asked = false;
    QTimer Answerer;
    // A short interval, because a close can show several dialogs one after another and each waits
    // for the next tick.
    Answerer.setInterval(5);
    QObject::connect(&Answerer, &QTimer::timeout, [&] {
        if (MessagesForm && MessagesForm->isVisible()) {
            QPushButton *Btn = nullptr;
            // The question is told from the warnings by its text. A row without an answer
            // therefore counts an unexpected question as a warning and fails on that number.
            if (C.Answer && MessagesForm->lblMsg->text().contains(QStringLiteral("not saved"))) {
                Asked = true;
                // The button is found by its caption, so its place may change. If no visible
                // button has the caption, the box is closed and the test goes on to fail instead
                // of hanging.
                for (QPushButton *B : {MessagesForm->btnMsg1, MessagesForm->btnMsg2, MessagesForm->btnMsg3})
                    if (B->isVisible() && B->text() == QString::fromLatin1(C.Answer))
                        Btn = B;
            } else {
                ++Warnings;
                Btn = MessagesForm->btnMsg1;
            }
            if (Btn)
                Btn->click();
            else
                MessagesForm->close();
        }
        // Checked apart from the message box, because this dialog follows the question when more
        // than one image was scanned.
        if (SelectSaveTypeForm && SelectSaveTypeForm->isVisible()) {
            EXPECT_NE(C.SaveType, -2);
            if (C.SaveType < 0) {
                SelectSaveTypeForm->btnCancel->click();
            } else {
                SelectSaveTypeForm->SaveTypeSetIndex(C.SaveType);
                SelectSaveTypeForm->btnOk->click();
            }
        }
    });
    // The message form is made before the timer starts to look at it.
    MsgCreateForm();
    Answerer.start();
    const bool Closed = F.MainCloseQuery();
    Answerer.stop();
    // Put back before the checks, so that it does not depend on their outcome.
    MainStartDetachedHook = SavedStart;
    EXPECT_EQ(Closed, C.Closes);
    EXPECT_EQ(MainCloseAccepted, C.Closes ? -1 : 0);
    EXPECT_EQ(Warnings, C.Warnings);
    EXPECT_EQ(Asked, C.Answer != nullptr);
    EXPECT_EQ(Saves, C.Saves);
    // A close without a restart request starts no new process.
    EXPECT_EQ(Restarts, 0);
    if (C.Busy && C.Ctrl) {
        EXPECT_EQ(Stops, 1); // the workers stop before the shut-down
    }
    // For two scanned images out of three, the first two must be selected and the third not. Only
    // rows that reach the save-type dialog are looked at.
    if (C.SaveType >= 0 && C.Scanned > 1) {
        // The scanned images were the selection offered.
        tImgBuff *B = ActImgBuff;
        for (int32_t I = 0; I < 3; ++I)
            EXPECT_EQ(B->ImgArr[size_t(I)].OprHdrImg.Selected != 0, I < C.Scanned);
    }
}

// Starting and busy are refused one by one, so both together give two warnings, and Ctrl skips
// both. One scanned image is saved at once, while two bring up the save-type dialog first.
// Choosing single images calls the save for each of them, which gives 2; a series or a group is
// one call. A cancelled dialog or a failed save keeps the program open. The last argument turns
// the name of a row into the test name.
INSTANTIATE_TEST_SUITE_P(
    MainClose, MainCloseTest,
    ::testing::Values(
        TCloseCase{"Idle", false, false, false, 0, nullptr, -2, true, true, 0, 0},
        TCloseCase{"Starting", true, false, false, 0, nullptr, -2, true, false, 1, 0},
        TCloseCase{"StartingAndBusy", true, true, false, 0, nullptr, -2, true, false, 2, 0},
        TCloseCase{"CtrlSkipsTheRefusals", true, true, true, 0, nullptr, -2, true, true, 0, 0},
        TCloseCase{"OneScannedReturn", false, false, false, 1, "Return to program", -2, true, false, 0, 0},
        TCloseCase{"OneScannedDiscard", false, false, false, 1, "Discard scanned images and close program", -2,
                   true, true, 0, 0},
        TCloseCase{"OneScannedSaved", false, false, false, 1, "Save scanned images and close program", -2, true,
                   true, 0, 1},
        TCloseCase{"OneScannedSaveCancelled", false, false, false, 1, "Save scanned images and close program", -2,
                   false, false, 0, 1},
        TCloseCase{"TwoScannedDialogCancelled", false, false, false, 2, "Save scanned images and close program", -1,
                   true, false, 0, 0},
        TCloseCase{"TwoScannedSingle", false, false, false, 2, "Save scanned images and close program", 0, true,
                   true, 0, 2},
        TCloseCase{"TwoScannedSeriesFails", false, false, false, 2, "Save scanned images and close program", 1,
                   false, false, 0, 1},
        TCloseCase{"TwoScannedGroupFails", false, false, false, 2, "Save scanned images and close program", 2,
                   false, false, 0, 1},
        TCloseCase{"TwoScannedGroupSaved", false, false, false, 2, "Save scanned images and close program", 2, true,
                   true, 0, 1}),
    [](const ::testing::TestParamInfo<TCloseCase> &I) { return std::string(I.param.Name); });

// Ctrl normally overrides the refusal of a busy program, but the workers have to be stopped first.
// With no hook to do that, the one warning stays and the close is refused.
TEST_F(MainFormTest, BusyWithCtrlButNoWayToStopTheWorkersStaysOpen)
{
    TMainForm &F = Make(false);
    ProgIsBusy = true;
    Mods = Qt::ControlModifier;
    TMessageBoxCollector Boxes;
    EXPECT_FALSE(F.MainCloseQuery());
    EXPECT_EQ(Boxes.Texts.size(), 1);
    EXPECT_EQ(MainCloseAccepted, 0);
}

TEST_F(MainFormTest, SecondCloseEndsWithHundredAndRestartStartsAgain)
{
    TMainForm &F = Make(false);
    // Static, because the halt hook is a plain function pointer and its lambda can capture
    // nothing.
    static int Halted = -1;
    MainHaltHook = [](int Code) { Halted = Code; };
    QStringList Args;
    const auto SavedStart = MainStartDetachedHook;
    // Keeps the arguments and reports success without starting anything.
    MainStartDetachedHook = [&Args](const QString &, const QStringList &A) { return Args = A, true; };
    ProgRestartRequested = 1;
    EXPECT_TRUE(F.MainCloseQuery());
    EXPECT_EQ(Args, QStringList{QStringLiteral("/restart")});
    EXPECT_EQ(MainCloseAccepted, -1);
    // The first close only marks itself as accepted; it does not halt the process.
    EXPECT_EQ(Halted, -1);
    // The close is already accepted, so this call means that the normal way out did not end the
    // program. It halts with code 100.
    F.MainCloseQuery();
    EXPECT_EQ(Halted, 100);
    MainStartDetachedHook = SavedStart;
    ProgRestartRequested = 0;
}

} // namespace

namespace {

// Changes one or more values in each group of view defaults and checks that they all arrive in the
// active buffer. No form is needed, since the function works on the globals alone.
TEST_F(MainFormTest, ImageViewDefaultsReachTheActiveBuffer)
{
    tImgBuff *B = ScannedBuffer(2, 0);
    // The defaults are global and TearDown does not restore them, so they are copied here and
    // written back at the end.
    const TScaleViewProps SavedScale = DefScaleViewProps;
    const TRulerViewProps SavedRuler = DefRulerViewProps;
    const TToolLegendViewProps SavedLegend = DefToolLegendViewProps;
    const TMagnifierViewProps SavedMagn = DefMagnifierViewProps;
    DefScaleViewProps.ScaleColor = 0x123456;
    DefScaleViewProps.ScalePosition = 3;
    DefScaleViewProps.ScaleFontCoeff = 0; // stored as "none": the whole size
    // The opposite of what the buffer has, so that the check cannot pass without a copy.
    DefRulerViewProps.RulerVisible = !B->RulerViewProps.RulerVisible;
    DefRulerViewProps.RulerColor = 0x0000FF;
    DefToolLegendViewProps.ToolLegendFontName = QStringLiteral("Courier");
    DefToolLegendViewProps.ToolLegendFontSize = 21;
    DefToolLegendViewProps.bIsPaintToolArea = true;
    DefToolLegendViewProps.bIsPaintToolLegUns = false;
    DefMagnifierViewProps.MagnWidthVis = 0;
    // Drops earlier events, so that the redraws counted below come from the call under test.
    Channels.Delivered();
    MainApplyImgViewDefaults();
    EXPECT_EQ(B->ScaleViewProps.ScaleColor, 0x123456);
    EXPECT_EQ(B->ScaleViewProps.ScalePosition, 3);
    EXPECT_EQ(B->ScaleViewProps.ScaleFontCoeff, 1.0);
    EXPECT_EQ(B->RulerViewProps.RulerVisible, DefRulerViewProps.RulerVisible);
    EXPECT_EQ(B->RulerViewProps.RulerColor, 0x0000FF);
    EXPECT_EQ(B->ToolLegendViewProps.ToolLegendFontName, QStringLiteral("Courier"));
    EXPECT_EQ(B->ToolLegendViewProps.ToolLegendFontSize, 21);
    EXPECT_TRUE(B->ToolLegendViewProps.bIsPaintToolArea);
    EXPECT_FALSE(B->ToolLegendViewProps.bIsPaintToolLegUns);
    EXPECT_EQ(B->MagnifierViewProps.MagnWidthVis, 0);
    // The overlays have to be drawn anew to show the new values. At least two requests are
    // expected for this buffer of two images; more are allowed.
    int Redraws = 0;
    for (const TRecEvent &E : Channels.Queued())
        Redraws += E.Window && E.Id == EvtWndRedrawOverlay;
    EXPECT_GE(Redraws, 2);
    DefScaleViewProps = SavedScale;
    DefRulerViewProps = SavedRuler;
    DefToolLegendViewProps = SavedLegend;
    DefMagnifierViewProps = SavedMagn;
}

} // namespace

namespace {

// Command 3201 shows the main menu's calibration item.
TEST_F(MainFormTest, CalibrationItemShownByCommand)
{
    TMainForm &F = Make(false);
    QAction *A = F.Item("mniIMGcalibr");
    ASSERT_TRUE(A);
    // Hidden first, so that its being visible later can only come from the command.
    A->setVisible(false);
    const QPointer<QObject> Saved = MainMsgTarget;
    // The start-up normally sets this target. It does not run here, so the form is entered by hand
    // and the former value is put back afterwards.
    MainMsgTarget = &F;
    MainCommand(EvtCmdShowCalibrationItem, 0, 0, 0, 0, 0, 0, 0);
    // No events are processed in between, so the item has to be shown within the call.
    EXPECT_TRUE(A->isVisible());
    MainMsgTarget = Saved;
}

} // namespace
