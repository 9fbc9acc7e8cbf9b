// The event servers of the running program and the handlers of the buffer
// and window channels.
#include "MainRunFixture.h"
#include "PageCompare.h"
#include "app/Main_F.h"
#include "TestUtil.h"

#include "FileDialogDriver.h"
#include "files/ImgFile_L.h"
#include "graphs/CustomGraphViewer_L.h"
#include "graphs/CustomGraphViewer_View.h"
#include "graphs/SpectraViewer_F.h"
#include "measure/ImgSpectraViewer_U.h"
#include "measure/SpcImg_U.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgView_L.h"
#include "print/PrintPreview_U.h"
#include "services/Resource_F.h"
#include "services/Service_L_Ctrl.h"

#include "core/Config_H.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/Img_L.h"
#include "imagebuffer/ImgZoom_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "platform/Messages.h"
#include "tools/ImgTool_L.h"
#include "services/PropEditor.h"
#include "tools/ImgTools_F.h"

#include <QtCharts/QChart>
#include <QtCore/QCoreApplication>
#include <QtCore/QMimeData>
#include <QtCore/QObject>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QScopeGuard>
#include <QtGui/QClipboard>
#include <QtGui/QImage>
#include <QtGui/QPageLayout>
#include <QtGui/QPageSize>
#include <QtGui/QPaintEvent>
#include <QtGui/QPicture>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTextEdit>

#include <functional>

#include "DialogDriver.h"
#include "app/Settings_F.h"
#include "core/Metric_H.h"
#include "gallery/ImgBuffWnd_L.h"
#include "gallery/ImgBuff_F.h"
#include "gallery/ImgInfo_F.h"
#include "gallery/ImgInfo_U.h"
#include "imagewindow/ImgWndSwitches_U.h"
#include "measure/ImgCalibr_F.h"
#include "measure/ImgCalibr_L.h"
#include "measure/Measuring_F.h"
#include "measure/Measuring_U.h"
#include "panorama/PanormAlign_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/TEM_H.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QSlider>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>
#include "imagebuffer/ImgCopy_L.h"
#include "imagewindow/BrightnessAndContrast_F.h"
#include "imagewindow/BrightnessAndContrast_U.h"
#include "print/PrintPreview_U.h"

#include "core/Array_L.h"
#include "imagewindow/ImgWnd_F.h"
#include "imagewindow/ImgWnd_U.h"
#include "toolkinds/SetMarker_F.h"

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>

namespace {

TEST_F(MainRun, ServersMasksAndClients)
{
    // The image windows' clients come first: their window work is done
    // before the program's handler reacts to the same event.
    struct TServer {
        const char *Name;
        uint16_t Mask;
        QStringList Clients;
    };
    const TServer Servers[] = {{EvtNameCommonServer, 0, {"ImgWnd", EvtNameAppClient}},
                               {EvtNameBufferServer, 3, {"ImgWnd", "BUFFER1"}},
                               {EvtNameWindowServer, 3, {"ImgWnd", "BUFFER1"}},
                               {EvtNamePanoramaServer, 0, {EvtNameAppClient}},
                               {EvtNameFileFinderServer, 0, {EvtNameAppClient}}};
    for (const TServer &S : Servers) {
        SCOPED_TRACE(S.Name);
        const tServerEP *Srv = EvtGetServer(EvtFindServer(S.Name));
        ASSERT_NE(Srv, nullptr);
        EXPECT_EQ(Srv->wPrmMask, S.Mask);
        QStringList Names;
        for (const tClientEP &C : Srv->ClientsEP)
            Names << C.NameClientEP;
        EXPECT_EQ(Names, S.Clients);
    }
    EXPECT_EQ(CommonServerID, EvtFindServer(EvtNameCommonServer));
    // "TMP" and "GLR" carry the main buffer's ids.
    EXPECT_EQ(TmpImgBuff.BufferServerID, MainImgBuff.BufferServerID);
    EXPECT_EQ(TmpImgBuff.WindowServerID, MainImgBuff.WindowServerID);
    EXPECT_EQ(GlrImgBuff.BufferServerID, MainImgBuff.BufferServerID);
    EXPECT_EQ(GlrImgBuff.WindowServerID, MainImgBuff.WindowServerID);
    // A second registration changes nothing.
    MainRegisterServers();
    EXPECT_EQ(EvtGetServer(CommonServerID)->ClientsEP.size(), 2u);
}

TEST_F(MainRun, QueuedEventsCollapsePerImageAndCommandsPerId)
{
    Clear();
    for (int K = 0; K < 5; ++K)
        EvtPostWnd(B, EvtWndRender, 1);
    EvtPostWnd(B, EvtWndRender, 2);
    EXPECT_EQ(Queued(EvtWndRender, B, 1), 1);
    EXPECT_EQ(Queued(EvtWndRender, B, 2), 1);

    MainPostCommand(EvtCmdSetRange, 0, 1, 0, 0, 1, 2);
    MainPostCommand(EvtCmdSetRange, 0, 2, 0, 0, 10, 20);
    ASSERT_EQ(QueuedId(EvtCmdSetRange), 1);
    for (const tMessageEP &M : EvtQueueItems())
        if (M.EventID == EvtCmdSetRange) {
            EXPECT_EQ(M.nPrm2, 2);
            EXPECT_EQ(M.fPrm5, 10);
        }
    Drain();
    double Lo = 0, Hi = 0;
    ImgGetVisRange(B, 2, Lo, Hi);
    EXPECT_EQ(Lo, 10);
    EXPECT_EQ(Hi, 20);
    ImgGetVisRange(B, 1, Lo, Hi);
    EXPECT_NE(Hi, 2);
}

// An event on "TMP" reaches the buffer handler through the shared channel.
TEST_F(MainRun, ScratchBufferEventReachesHandler)
{
    Clear();
    const bool Want = !ImgBuffIsSingleForm(&TmpImgBuff);
    TmpImgBuff.bVisibleIndexesPanel = !Want;
    TmpImgBuff.bIsThresholdMode = 0;
    EvtPostBuf(&TmpImgBuff, EvtBufShowIndexes, 0);
    EvtPostWnd(&TmpImgBuff, EvtWndThresholdOn, 0);
    Drain();
    EXPECT_EQ(TmpImgBuff.bVisibleIndexesPanel, Want);
    EXPECT_TRUE(TmpImgBuff.bIsThresholdMode);
}

// An event may outlive its buffer: it is dropped, not used.
TEST_F(MainRun, EventOfDeadBufferDropped)
{
    Clear();
    auto *Gone = new tImgBuff;
    ImgBuffCreate(Gone, 2, 8, 8, "GONE", 3, false);
    Gone->AssingServers();
    EvtPostBuf(Gone, EvtBufApplyRange, 0, 0, 0, 1, 2);
    EvtPostWnd(Gone, EvtWndThresholdOn, 0);
    MainPostCommand(EvtCmdBrightness, EvtBufPrm(Gone), -1, 100);
    ImgBuffDestroy(Gone);
    delete Gone;
    Drain(); // the sanitizer build would see any use
    EXPECT_EQ(ImgBuffLive(EvtBufPrm(Gone)), nullptr);
    EXPECT_EQ(ImgBuffLive(EvtBufPrm(&MainImgBuff)), &MainImgBuff);
}

TEST_F(MainRun, ResizedClampsActiveAndClearsOrPlaces)
{
    ImgBuffActivate(B, 8, 0);
    ImgBuffSetScanImg(B, 9);
    Clear();
    EXPECT_TRUE(Buf(EvtBufResized, B, 5, 0, 0, 0.0));
    EXPECT_EQ(ImgBuffGetActive(B), 4);
    EXPECT_EQ(ImgBuffGetScanImg(B), 4);
    EXPECT_EQ(Queued(EvtBufHistRefresh, B, ImgBuffGetActive(B)), 0);
    Clear();
    EXPECT_TRUE(Buf(EvtBufResized, B, 10, 0, 0, 1.0));
    EXPECT_EQ(Queued(EvtBufHistRefresh, B, ImgBuffGetActive(B)), 1); // all cleared
}

TEST_F(MainRun, ContrastModeSet)
{
    ImgSetVisRange(B, 3, 5, 50);
    ImgSetVisRange(B, 0, 0, 1);
    Clear();
    B->ContrastMode = 0;
    Buf(EvtBufContrastModeSet, B, 3);
    for (int32_t J = 0; J < ImgBuffGetCount(B); ++J) {
        double Lo = 0, Hi = 0;
        ImgGetVisRange(B, J, Lo, Hi);
        EXPECT_EQ(Hi, 50) << J;
    }
    B->ContrastMode = 9;
    Buf(EvtBufContrastModeSet, B, 3);
    EXPECT_EQ(Queued(EvtBufToolChanging, B, 3), 1);
    Clear();
    Buf(EvtBufContrastModeSet, B, ImgBuffGetCount(B)); // past the end: nothing
    EXPECT_EQ(EvtQueueCount(), 0);
}

TEST_F(MainRun, ToolChangeStoresTheReadoutOfTheActiveImageOnly)
{
    ImgBuffActivate(B, 2, 0);
    Clear();
    ImgToolListClear(B, 1);
    ImgToolListClear(B, 2);
    ImgSlot(B, 1).OprHdrImg.CurrTypeTool = ttLine;
    ImgSlot(B, 2).OprHdrImg.CurrTypeTool = ttLine;
    for (int32_t J : {1, 2}) {
        const int32_t T = ImgToolCreate(B, J, ttLine, -1);
        ASSERT_GE(T, 0);
        ImgToolGet(B, J, T)->DblCoord = {{0, 0}, {3, 4}, {0, 0}};
    }
    Buf(EvtBufToolChanging, B, 1, 0, -1);
    EXPECT_TRUE(ImgSlot(B, 1).OprHdrImg.InfoToolCoord.ToolCoordInf.isEmpty());
    Buf(EvtBufToolChanging, B, 2, 0, -1);
    EXPECT_EQ(ImgSlot(B, 2).OprHdrImg.InfoToolCoord.ToolLength, 5);
    EXPECT_TRUE(ImgSlot(B, 2).OprHdrImg.InfoToolCoord.ToolCoordInf.startsWith(ImgToolTypeName(ttLine)));
    // A change queued for an image that is gone by now does nothing.
    EXPECT_TRUE(Buf(EvtBufToolChanging, B, ImgBuffGetCount(B) + 3, 0, -1));
}

// Saving under another name renames the image: the open Measurement window
// says so at once, not at the next tool change.
TEST_F(MainRun, ARenamedActiveImageRenamesTheMeasurementWindow)
{
    ImgBuffActivate(B, 2, 0);
    ImgSetName(B, 2, QStringLiteral("/tmp/first.tif"), QString());
    Drain();
    MeasureShowForm();
    MeasureUpdateActive(); // as the command that opens it
    Drain();
    ASSERT_TRUE(MeasuringForm && MeasuringForm->isVisible());
    const auto Closer = qScopeGuard([] { MeasuringForm->close(); });
    EXPECT_TRUE(MeasuringForm->windowTitle().endsWith(QStringLiteral(" - first")))
        << MeasuringForm->windowTitle().toStdString();
    ImgSetName(B, 2, QStringLiteral("/tmp/second.tif"), QString());
    Drain();
    EXPECT_TRUE(MeasuringForm->windowTitle().endsWith(QStringLiteral(" - second")))
        << MeasuringForm->windowTitle().toStdString();
    // Another image's new name leaves the caption alone.
    ImgSetName(B, 1, QStringLiteral("/tmp/third.tif"), QString());
    Drain();
    EXPECT_TRUE(MeasuringForm->windowTitle().endsWith(QStringLiteral(" - second")));
}

// What a widget painted, as its paint events said.
struct TPaintWatch : QObject {
    QRegion Painted;
    bool eventFilter(QObject *, QEvent *E) override
    {
        if (E->type() == QEvent::Paint)
            Painted += static_cast<QPaintEvent *>(E)->region();
        return false;
    }
};

// Every window that names the image follows the same rename at once: the
// Buffers list's row, the Measurement window's Summary (caption and Image
// column), the plot title of the tools graph, the information, calibration
// and Brightness & Contrast windows; once the image has its window, also its
// caption, the magnifier's caption and the microscope panel. The window's
// redraw refreshes much of the rest as well, so the first renames come while
// the image has no window shown.
TEST_F(MainRun, ARenamedImageRenamesEveryWindowThatNamesIt)
{
    const testutil::TKeep<bool> PanelNames(MicroscopeInfoView.bShowImgName, true);
    const testutil::TKeep<int32_t> Windows(B->flgSingleForm, 0);
    ImgBuffActivate(B, 2, 0);
    ImgSetName(B, 2, QStringLiteral("/tmp/first.tif"), QString());
    ImgToolListClear(B, 2);
    ImgSlot(B, 2).OprHdrImg.CurrTypeTool = ttLine;
    const int32_t T = ImgToolCreate(B, 2, ttLine, -1);
    ASSERT_GE(T, 0);
    ImgToolGet(B, 2, T)->DblCoord = {{1, 1}, {5, 3}, {5, 3}};
    ImgToolSetVisible(B, 2, T, true);
    ImgToolActivate(B, 2, T);
    Drain();
    SpcImgAddTool(B, 2);
    const int32_t h = B->nSpcWnd;
    ASSERT_TRUE(GraphViewerIsFormVisible(h));
    TGraphChartView *View = GraphViewerGetChartView(h);
    ASSERT_NE(View, nullptr);
    ImgInfoShow(B, true);
    Cmd(EvtCmdShowContrast, nullptr, 0);
    ASSERT_TRUE(MainCommand(EvtCmdShowCalibration, 0, 3, 1, 0, 0, 0, 0));
    ImgBuffShowForm();
    Drain();
    const auto Closer = qScopeGuard([this, h] {
        if (MeasuringForm)
            MeasuringForm->close();
        ImgInfoForm->close();
        BCCloseForm();
        BCDone();
        GraphViewerGetForm(h)->hide();
        ImgCalibrForm->close();
        ImgBuffFormDone();
        ImgWndDestroy(B, 2);
    });
    ASSERT_TRUE(BCFormIsShowing());
    ASSERT_TRUE(ImgCalibrForm && ImgCalibrForm->isVisible());
    auto *List = qobject_cast<QListWidget *>(B->ImgList.data());
    ASSERT_TRUE(List && QTest::qWaitForWindowExposed(List->window()));
    // The list draws its rows itself: the renamed row must be painted again.
    TPaintWatch Paints;
    List->viewport()->installEventFilter(&Paints);
    QTreeWidget *L = nullptr;
    int Column = -1;
    TImgWnd *Wnd = nullptr;
    QWidget *Magn = nullptr;
    const auto Names = [&](const QString &N) {
        SCOPED_TRACE(N.toStdString());
        const QString Tail = QStringLiteral(" - ") + N;
        EXPECT_TRUE(View->chart()->title().startsWith(N + QStringLiteral(" (I): ")))
            << View->chart()->title().toStdString();
        EXPECT_TRUE(ImgInfoForm->windowTitle().endsWith(Tail)) << ImgInfoForm->windowTitle().toStdString();
        EXPECT_TRUE(BCForm->windowTitle().endsWith(Tail)) << BCForm->windowTitle().toStdString();
        EXPECT_TRUE(ImgCalibrForm->windowTitle().endsWith(Tail)) << ImgCalibrForm->windowTitle().toStdString();
        if (!L)
            return;
        EXPECT_TRUE(MeasuringForm->windowTitle().endsWith(Tail)) << MeasuringForm->windowTitle().toStdString();
        ASSERT_GE(L->topLevelItemCount(), 1);
        for (int r = 0; r < L->topLevelItemCount(); ++r)
            EXPECT_EQ(L->topLevelItem(r)->text(Column), N);
        if (!Wnd)
            return;
        EXPECT_TRUE(Wnd->windowTitle().endsWith(QStringLiteral(" : ") + N)) << Wnd->windowTitle().toStdString();
        EXPECT_TRUE(Magn->windowTitle().endsWith(Tail)) << Magn->windowTitle().toStdString();
    };
    // What the windows' first paints posted is done with before a rename:
    // only the rename's own events follow it.
    const auto Rename = [&](const QString &N) {
        for (int K = 0; K < 20 && EvtQueueCount() > 0; ++K) {
            Drain();
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(EvtQueueCount(), 0);
        Paints.Painted = QRegion();
        ImgSetName(B, 2, QStringLiteral("/tmp/") + N + QStringLiteral(".tif"), QString());
        Drain();
        QCoreApplication::processEvents();
        Names(N);
        EXPECT_TRUE(Paints.Painted.contains(List->visualItemRect(List->item(2))))
            << N.toStdString() << ": the list's row kept the old name";
    };
    Names(QStringLiteral("first"));
    Rename(QStringLiteral("second"));

    // The Summary's refill counts the image's statistics anew, which the
    // calibration window hears of too: it is checked above without it.
    MeasureShowForm();
    ASSERT_TRUE(MeasuringForm && MeasuringForm->isVisible());
    MeasuringForm->pgMeasure->setCurrentWidget(MeasuringForm->tsSummary);
    MeasureUpdateSummary(false);
    L = MeasuringForm->lvSummary;
    for (int c = 0; c < L->columnCount(); ++c)
        if (L->headerItem()->text(c) == QLatin1String("Image"))
            Column = c;
    ASSERT_GE(Column, 0);
    Rename(QStringLiteral("third"));

    ASSERT_TRUE(ImgWndShow(B, 2, true));
    ASSERT_GE(ImgToolCreate(B, 2, ttCursor, -1), 0); // what the magnifier enlarges
    ImgMagnShow(B, 2, true);
    Drain();
    Wnd = ImgGetWnd(B, 2);
    Magn = ImgWndGetMagnifier(B, 2);
    ASSERT_TRUE(Wnd && Magn);
    const QImage PanelBefore = Wnd->pbMicroscopePrm->Frame().copy();
    Rename(QStringLiteral("fourth"));
    // The panel shows what a fresh paint of the renamed image shows.
    const QImage PanelAfter = Wnd->pbMicroscopePrm->Frame().copy();
    ImgWndPaintEmInfo(B, 2);
    EXPECT_NE(PanelAfter, PanelBefore);
    EXPECT_EQ(PanelAfter, Wnd->pbMicroscopePrm->Frame()) << "the microscope panel kept the old name";
}

// A long operation changes tools many times: the Summary only marks its
// rows meanwhile and builds its list once, when the program is busy no more.
TEST_F(MainRun, TheSummaryIsBuiltWhenTheProgramIsNoLongerBusy)
{
    ProgInstallHooks();
    ImgBuffActivate(B, 2, 0);
    ImgToolListClear(B, 2);
    Drain();
    MeasureShowForm();
    MeasureUpdateActive();
    Drain();
    ASSERT_TRUE(MeasuringForm && MeasuringForm->isVisible());
    const auto Closer = qScopeGuard([] {
        MeasuringForm->close();
        PanormClearBusy();
        ImgBusyClearedHook = nullptr;
    });
    MeasuringForm->pgMeasure->setCurrentWidget(MeasuringForm->tsSummary);
    MeasureUpdateSummary(false);
    QTreeWidget *L = MeasuringForm->lvSummary;
    const int N = L->topLevelItemCount();

    PanormSetBusy();
    ImgSlot(B, 2).OprHdrImg.CurrTypeTool = ttLine;
    const int32_t T = ImgToolCreate(B, 2, ttLine, -1);
    ASSERT_GE(T, 0);
    ImgToolGet(B, 2, T)->DblCoord = {{0, 0}, {3, 4}, {0, 0}};
    ImgToolSetVisible(B, 2, T, true);
    ASSERT_TRUE(Buf(EvtBufToolChanging, B, 2, T));
    ASSERT_TRUE(Buf(EvtBufToolChanging, B, 2, -1));
    Drain();
    EXPECT_EQ(L->topLevelItemCount(), N) << "listed while busy";

    PanormClearBusy();
    EXPECT_TRUE(QTest::qWaitFor([&] { return L->topLevelItemCount() == N + 1; }, 5000))
        << L->topLevelItemCount();
}

TEST_F(MainRun, DataChangedWhileStartingOnlyForActiveImage)
{
    ImgBuffActivate(B, 2, 0);
    Clear();
    ProgIsStarting = true;
    Buf(EvtBufImgDataChanged, B, 3);
    EXPECT_EQ(EvtQueueCount(), 0);
    Buf(EvtBufImgDataChanged, B, 2);
    EXPECT_EQ(Queued(EvtWndRender, B, 2), 1);
    ProgIsStarting = false;
    Buf(EvtBufImgDataChanged, B, 3);
    EXPECT_EQ(Queued(EvtWndRender, B, 3), 1);
}

TEST_F(MainRun, SaveGroupAndMetricUnitGoWhereTheySay)
{
    struct TCatch : QObject {
        int64_t WParam = 0;
        bool event(QEvent *E) override
        {
            if (PlatIsMessage(E, MainMsgSaveGroup))
                WParam = static_cast<TWndMessageEvent *>(E)->WParam();
            return QObject::event(E);
        }
    } Form;
    MainMsgTarget = &Form;
    Buf(EvtBufSave, B, -1, 0);
    QCoreApplication::sendPostedEvents(&Form);
    EXPECT_EQ(Form.WParam, 0);
    Buf(EvtBufSave, B, -1, -1);
    QCoreApplication::sendPostedEvents(&Form);
    EXPECT_EQ(Form.WParam, int64_t(EvtBufPrm(B)));

    Clear();
    Buf(EvtBufMetricUnitChanged, &TmpImgBuff, 4, 2);
    EXPECT_EQ(Queued(EvtBufMetricUnitSpread, ActImgBuff, 4), 1);
    EXPECT_EQ(Queued(EvtBufMetricUnitSpread, &TmpImgBuff, 4), 0);
}

// The calibration window holds the magnification while it edits: 1068
// disables the main window's magnification box, 1069 enables it again.
TEST_F(MainRun, MagnificationBoxFollowsTheCalibration)
{
    TMainForm Form;
    MainMsgTarget = &Form;
    auto *Box = Form.findChild<QComboBox *>(QStringLiteral("cmbxMagnif"));
    ASSERT_NE(Box, nullptr);
    ASSERT_TRUE(Box->isEnabled());
    Buf(EvtBufMagnBoxDisable, B, 0);
    EXPECT_FALSE(Box->isEnabled());
    Buf(EvtBufMagnBoxEnable, B, 0);
    EXPECT_TRUE(Box->isEnabled());
    MainMsgTarget = nullptr;
}

TEST_F(MainRun, ApplyRangeToSelectedAndKeepMode)
{
    for (int32_t J = 0; J < ImgBuffGetCount(B); ++J)
        ImgSetVisRange(B, J, 0, 1);
    ImgSetSelected(B, 1, true);
    ImgSetSelected(B, 4, true);
    B->ContrastMode = 2;
    Clear();
    Buf(EvtBufApplyRange, B, 0, 0, 0, 7, 70);
    for (int32_t J = 0; J < ImgBuffGetCount(B); ++J) {
        double Lo = 0, Hi = 0;
        ImgGetVisRange(B, J, Lo, Hi);
        EXPECT_EQ(Hi, (J == 1 || J == 4) ? 70 : 1) << J;
    }
    EXPECT_EQ(B->ContrastMode, 2);
    EXPECT_EQ(Queued(EvtWndRender, B, 4), 1);
    EXPECT_EQ(Queued(EvtBufRangeChanged, B, 1), 1);
}

// The event names the setting and carries the value; nothing is written
// through an address.
TEST_F(MainRun, ListLayoutSettingByName)
{
    const int32_t Height = ImgListTextHeight;
    MainBufferEvent(EvtBufListLayout, 0, BufListShowSize, 0, 0, 0, 0, 0);
    EXPECT_FALSE(ImgListShowDetails);
    MainBufferEvent(EvtBufListLayout, 0, BufListTextHeight, 40, 0, 0, 0, 0);
    EXPECT_EQ(ImgListTextHeight, 40);
    MainBufferEvent(EvtBufListLayout, 0, BufListTextHeight, -3, 0, 0, 0, 0);
    MainBufferEvent(EvtBufListLayout, 0, 99, 1, 0, 0, 0, 0);
    EXPECT_EQ(ImgListTextHeight, 40);
    const int32_t Preview = ImgListPreviewIndex;
    MainBufferEvent(EvtBufListLayout, 0, BufListPreviewSize, 3, 0, 0, 0, 0);
    EXPECT_EQ(ImgListPreviewIndex, 3);
    MainBufferEvent(EvtBufListLayout, 0, BufListPreviewSize, 10, 0, 0, 0, 0);
    EXPECT_EQ(ImgListPreviewIndex, 3);
    MainBufferEvent(EvtBufListLayout, 0, BufListShowPreview, 0, 0, 0, 0, 0);
    EXPECT_FALSE(ImgListShowPreview);
    ImgListShowPreview = true;
    ImgListPreviewIndex = Preview;
    ImgListShowDetails = true;
    ImgListTextHeight = Height;
}

TEST_F(MainRun, OverlayCopyWithoutGraphWindowFails)
{
    EXPECT_FALSE(Buf(EvtBufOverlay, B, 0, 0, 0));
    ASSERT_EQ(Catcher.Messages.size(), 1);
    EXPECT_EQ(Catcher.Messages[0], "Graph window not found");
    EXPECT_TRUE(Buf(EvtBufOverlay, B, 0, 1, 0)); // clearing needs no graph
}

TEST_F(MainRun, GraphWindowPrintsCopiesAndGoesOverTheImage)
{
    ProgInstallHooks();
    MainCreatePrintObject();
    MainPrinterInstalledHook = [] { return true; };
    SpcImgInitViewer(B);
    const int32_t h = B->nSpcWnd;
    ASSERT_TRUE(GraphViewerIsFormVisible(h));
    TSpcToGraphPrm G;
    for (int i = 0; i < 20; ++i)
        G.PointsArr.push_back({double(i), double(i % 5), double(i), 0xFF});
    G.stName = QStringLiteral("Profile");
    ASSERT_TRUE(GraphViewerPutSpc(h, std::move(G)));

    // The window's buttons do nothing at once: the commands wait for the
    // command channel's next delivery, with the handle.
    Clear();
    SpectraFormOf(h)->btnPrint->trigger();
    SpectraFormOf(h)->btnCopyToClipboard->trigger();
    EXPECT_EQ(PrintObject->ObjNum(), 1) << "nothing printed yet";
    const tMsgBuffEP Q = EvtQueueItems();
    ASSERT_EQ(Q.size(), 2u);
    EXPECT_EQ(Q[0].EventID, EvtCmdGraphPrint);
    EXPECT_EQ(Q[1].EventID, EvtCmdGraphCopyAgain);
    EXPECT_EQ(Q[0].nPrm2, h);
    Clear();
    EXPECT_EQ(PrintObject->ObjNum(), 1);
    EXPECT_GT(PrintObject->GetPrintObj(0)->size(), 0u) << "printed on delivery";
    PrintObject->HidePreview();

    // 3223: the chart on the print page, with the fields of the active image.
    EXPECT_TRUE(Cmd(EvtCmdGraphPrint, nullptr, h));
    EXPECT_EQ(PrintObject->ObjNum(), 1);
    EXPECT_GT(PrintObject->GetPrintObj(0)->size(), 0u);
    EXPECT_FALSE(PrintObject->GetTitle(0).isEmpty());
    EXPECT_TRUE(Cmd(EvtCmdGraphPrint, nullptr, h));
    EXPECT_EQ(PrintObject->ObjNum(), 2) << "added while the preview shows";

    // 3226 (and 3225): a scalable picture and an image on the clipboard.
    QGuiApplication::clipboard()->clear();
    EXPECT_TRUE(Cmd(EvtCmdGraphCopyAgain, nullptr, h));
    ASSERT_NE(QGuiApplication::clipboard()->mimeData(), nullptr);
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("image/svg+xml")));
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasImage());

    // 1029: the chart over image 0, as its graph overlay.
    EXPECT_TRUE(Buf(EvtBufOverlay, B, 0, 0, 0));
    QPicture *Pic = nullptr;
    ASSERT_TRUE(ImgGetOverlay(B, 0, Pic));
    ASSERT_NE(Pic, nullptr);
    EXPECT_GT(Pic->size(), 0u);
    EXPECT_EQ(ImgGetOverlayType(B, 0), 0);
    EXPECT_TRUE(Catcher.Messages.isEmpty()) << Catcher.Messages.join('\n').toStdString();
    GraphViewerGetForm(h)->hide();
    MainPrinterInstalledHook = nullptr;
}

TEST_F(MainRun, WindowEventsOnContrastModes)
{
    Clear();
    // 2010: magnifier mode falls back to cursor mode only from mode 4.
    for (const auto &[From, To] : {std::pair{4, 5}, std::pair{2, 2}, std::pair{9, 9}}) {
        B->ContrastMode = From;
        Wnd(EvtWndMagnifierClosed, B, 0);
        EXPECT_EQ(B->ContrastMode, To);
    }
    EXPECT_EQ(Queued(EvtWndRender, B, 0), 1);

    // 2100 with a cursor tool: the contrast mode follows its flags.
    ImgSlot(B, 1).OprHdrImg.CurrTypeTool = 0;
    int32_t Tool = -1; // the image's own Cursor: a second one is never made
    ASSERT_TRUE(ImgToolFindNext(B, 1, ttCursor, -1, Tool));
    for (const auto &[Flags, Mode] : {std::pair{3, 7}, std::pair{2, 6}, std::pair{0, 5}}) {
        ImgSlot(B, 1).OprHdrImg.ToolImgArr[size_t(Tool)]->FlagsTool = Flags;
        Wnd(EvtWndToolTypeSelected, B, 1, 1);
        EXPECT_EQ(B->ContrastMode, Mode) << Flags;
    }
    // A marker shows no measurement; another tool type of the active buffer does.
    Clear();
    ImgSlot(B, 1).OprHdrImg.CurrTypeTool = 5;
    Wnd(EvtWndToolTypeSelected, B, 1, 1);
    EXPECT_EQ(QueuedId(EvtCmdShowMeasurement), 0);
    ImgSlot(B, 1).OprHdrImg.CurrTypeTool = 2;
    Wnd(EvtWndToolTypeSelected, B, 1, 1);
    EXPECT_EQ(QueuedId(EvtCmdShowMeasurement), 1);
    Clear();
    Wnd(EvtWndToolTypeSelected, B, 99, 1); // invalid image: nothing
    EXPECT_EQ(EvtQueueCount(), 0);
}

// Marker chosen by the Measurement menu's command or by the image window's
// type button brings up Marker Settings, another type hides it; 2120 sets
// its New button from the image's tool mode while the type is Marker.
TEST_F(MainRun, MarkerSettingsFollowTheMarkerTypeFromMenuAndWindow)
{
    const auto Hide = qScopeGuard([] { SetMarkerFormHide(); });
    const int32_t I = ImgBuffGetActive(B);
    ASSERT_TRUE(ImgIndexValid(B, I));
    const auto Run = [] {
        for (int K = 0; K < 10; ++K) {
            EvtDispatch();
            QCoreApplication::processEvents();
        }
    };
    const auto Shown = [] { return SetMarkerForm && SetMarkerForm->isVisible(); };
    const auto Type = [&] {
        int32_t T = -1;
        ImgToolGetCurrType(B, I, T);
        return T;
    };
    Clear();
    Cmd(EvtCmdShowMeasurement, B, ttMarker, 555);
    Run();
    ASSERT_TRUE(Shown());
    EXPECT_EQ(Type(), ttMarker);
    // No marker yet: its creation is armed, and New shows it.
    EXPECT_TRUE(SetMarkerForm->btnMarkerNew->isChecked());
    Cmd(EvtCmdShowMeasurement, B, ttLine, 555);
    Run();
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Type(), ttLine);

    ASSERT_TRUE(ImgWndShow(B, I, true));
    Run();
    QToolButton *Btn = ImgGetWnd(B, I)->ToolTypeButton(ttMarker);
    ASSERT_NE(Btn, nullptr);
    TImgWnd::SetToolVisible(Btn, true); // whichever types this image offers
    QTest::mouseClick(Btn, Qt::LeftButton);
    Run();
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Type(), ttMarker);

    // 2120 follows the mode only while Marker is the image's type.
    for (const int32_t Mode : {0, 1, 0}) {
        ImgSetToolMode(B, I, Mode, ttMarker, -1);
        Run();
        EXPECT_EQ(SetMarkerForm->btnMarkerNew->isChecked(), Mode == 1);
    }
    ImgSlot(B, I).OprHdrImg.CurrTypeTool = ttLine;
    ImgSetToolMode(B, I, 1, ttMarker, -1);
    Run();
    EXPECT_FALSE(SetMarkerForm->btnMarkerNew->isChecked());
    ImgWndDestroy(B, I);
}

// A tool's colour changed from its menu (2122, 2108): the window frames the
// colour button of the new colour.
TEST_F(MainRun, ColourEventsFrameTheNewColoursButton)
{
    const auto Saved = ToolColorList;
    const bool SavedVisible = ToolColorsVisible;
    const auto Restore = qScopeGuard([&] {
        ToolColorList = Saved;
        ToolColorsVisible = SavedVisible;
    });
    ToolColorList = {0x0000FF, 0x00FF00};
    ToolColorsVisible = true;
    const int32_t I = ImgBuffGetActive(B);
    ASSERT_TRUE(ImgWndShow(B, I, true));
    Drain();
    const int32_t L = ImgToolCreate(B, I, ttLine, -1);
    ASSERT_GE(L, 0);
    ImgToolActivate(B, I, L);
    ImgSlot(B, I).OprHdrImg.CurrTypeTool = ttLine;
    ImgToolSetColor(B, I, L, 0x0000FF);
    ImgWndBuildToolColorButtons(B, I);
    const auto &Btns = ImgGetWnd(B, I)->FToolColorBtnArr;
    ASSERT_EQ(Btns.size(), 2u);
    const auto Framed = [](QWidget *W) { return W->grab().toImage().pixel(1, W->height() / 2) == qRgb(0, 0, 0); };
    EXPECT_TRUE(Framed(Btns[0]));
    for (const intptr_t Id : {intptr_t(EvtWndToolColors), intptr_t(EvtWndGridColors)}) {
        const uint32_t Now = ImgToolGet(B, I, L)->Color == 0x0000FF ? 0x00FF00 : 0x0000FF;
        ImgToolSetColor(B, I, L, Now);
        Wnd(Id, B, I, ttLine);
        EXPECT_EQ(Framed(Btns[0]), Now == 0x0000FF) << Id;
        EXPECT_EQ(Framed(Btns[1]), Now == 0x00FF00) << Id;
    }
    ImgWndDestroy(B, I);
}

// An activated window's image becomes the active one, except in the FFT
// buffer; the marks the "Selected" commands act on stay as they were.
TEST_F(MainRun, ActivationSelectsExceptInFFT)
{
    tImgBuff Fft;
    ImgBuffCreate(&Fft, 2, 8, 8, "FFT", 3, false);
    Fft.AssingServers();
    ImgBuffActivate(&Fft, 0, 0);
    ImgBuffActivate(B, 0, 0);
    Clear();
    Wnd(EvtWndActivated, &Fft, 1);
    EXPECT_EQ(ImgBuffGetActive(&Fft), 0);
    EXPECT_FALSE(Fft.RepaintHistog);
    Wnd(EvtWndActivated, B, 1);
    EXPECT_EQ(ImgBuffGetActive(B), 1);
    EXPECT_FALSE(ImgIsSelected(B, 1));
    EXPECT_TRUE(B->RepaintHistog);
    EXPECT_EQ(Queued(EvtBufImgDataChanged, B, 1), 1);
    EXPECT_EQ(Queued(EvtBufImgActivated, B, 1), 1);
    ImgBuffDestroy(&Fft);
}

// With a window per image, activating an image's window by a click into it
// (the window manager activates it) or from the Window menu makes its image
// the active one, as a double-click on its Buffers row does: the row, the
// information, Measurement and Brightness & Contrast windows follow, and the
// window stays the one active.
TEST_F(MainRun, ActivatedImageWindowTakesTheImageEverywhere)
{
    ImgBuffSetSingleWindow(B, false);
    const char *Names[] = {"first", "second"};
    const QSize Sizes[] = {{21, 11}, {23, 13}};
    for (int32_t I = 0; I < 2; ++I) {
        ASSERT_TRUE(ImgSetSize(B, I, Sizes[I].width(), Sizes[I].height(), itWord));
        ImgSetName(B, I, QStringLiteral("/tmp/%1.tif").arg(QLatin1String(Names[I])), QString());
    }
    const auto Pump = [] {
        for (int K = 0; K < 10; ++K) {
            EvtDispatch();
            QCoreApplication::processEvents();
        }
    };
    const auto Closer = qScopeGuard([this] {
        if (MeasuringForm)
            MeasuringForm->close();
        ImgInfoDone();
        BCCloseForm();
        BCDone();
        ImgBuffFormDone();
        for (int32_t I = 0; I < 2; ++I)
            ImgWndDestroy(B, I);
        ImgBuffSetSingleWindow(B, true);
    });
    ImgBuffActivate(B, 1, 0);
    ImgBuffShowForm();
    ImgInfoShow(B, true);
    Cmd(EvtCmdShowContrast, nullptr, 0);
    MeasureShowForm();
    MeasureUpdateActive();
    for (int32_t I : {0, 1})
        ASSERT_TRUE(ImgWndShow(B, I, true));
    Pump();
    ImgGetWnd(B, 1)->activateWindow();
    Pump();
    ASSERT_TRUE(ImgGetWnd(B, 1)->isActiveWindow());
    ASSERT_TRUE(ImgInfoIsVisible() && BCFormIsShowing() && MeasuringForm && MeasuringForm->isVisible());
    TPropEditor &Info = *ImgInfoForm->FImgInfoPropEditor;

    const std::pair<const char *, std::function<void(QWidget *)>> Routes[] = {
        {"click", [](QWidget *W) { W->activateWindow(); }},
        {"Window menu", [](QWidget *W) { SvcBringUpForm(W); }},
    };
    for (const auto &[Route, Activate] : Routes)
        for (int32_t I : {0, 1}) {
            SCOPED_TRACE(testing::Message() << Route << " " << I);
            Activate(ImgGetWnd(B, I));
            Pump();
            EXPECT_EQ(QApplication::activeWindow(), ImgGetWnd(B, I));
            EXPECT_EQ(ImgBuffGetActive(B), I);
            EXPECT_EQ(ImgBuffForm->ImgList->currentRow(), I);
            EXPECT_EQ(Info.GetString("ImgInfo.General.Size", ""),
                      QStringLiteral("%1x%2").arg(Sizes[I].width()).arg(Sizes[I].height()));
            EXPECT_TRUE(MeasuringForm->windowTitle().contains(QStringLiteral("[%1] - %2").arg(I + 1).arg(QLatin1String(Names[I]))))
                << MeasuringForm->windowTitle().toStdString();
            EXPECT_EQ(BCBoundBuff, B);
            EXPECT_EQ(BCBoundImg, I);
        }
}

// A picture pasted into the image the information window shows replaces its
// rows: the paste's 1025 activates the image again with all its events.
TEST_F(MainRun, PastedPictureRefreshesTheInformationWindow)
{
    const PImgBuffer Saved = ActImgBuff;
    ActImgBuff = B;
    const auto Restore = qScopeGuard([&] {
        ImgInfoDone();
        ActImgBuff = Saved;
    });
    const int32_t A = ImgBuffGetActive(B);
    ImgInfoShow(B, true);
    ASSERT_TRUE(ImgInfoIsVisible());
    TPropEditor &Grid = *ImgInfoForm->FImgInfoPropEditor;
    const QString Before = Grid.GetString("ImgInfo.General.Size", "");
    Clear();
    QImage Picture(23, 17, QImage::Format_RGB32);
    Picture.fill(Qt::darkCyan);
    QGuiApplication::clipboard()->setImage(Picture);
    ASSERT_TRUE(ImgPasteFromClipboard(B, A));
    Drain();
    EXPECT_NE(Before, "23x17");
    EXPECT_EQ(Grid.GetString("ImgInfo.General.Size", ""), "23x17");
    EXPECT_EQ(ImgBuffGetActive(B), A);
}

// The program's own copy of another image, pasted as the user pastes it (the
// clipboard names the image): the information window takes the new image.
TEST_F(MainRun, PastedImageOfTheProgramRefreshesTheInformationWindow)
{
    const PImgBuffer Saved = ActImgBuff;
    ActImgBuff = B;
    const auto Restore = qScopeGuard([&] {
        ImgInfoDone();
        ActImgBuff = Saved;
    });
    ASSERT_GE(ImgBuffGetCount(B), 2);
    const int32_t A = ImgBuffGetActive(B), From = A == 0 ? 1 : 0;
    ASSERT_TRUE(ImgSetSize(B, From, 29, 13, itWord));
    ImgInfoShow(B, true);
    ASSERT_TRUE(ImgInfoIsVisible());
    TPropEditor &Grid = *ImgInfoForm->FImgInfoPropEditor;
    ASSERT_NE(Grid.GetString("ImgInfo.General.Size", ""), "29x13");
    // Copied as the active image, pasted into the one shown before.
    ImgBuffActivate(B, From, 0);
    ImgFileCopyToClipboard(B, From, false);
    ImgBuffActivate(B, A, 0);
    Clear();
    ASSERT_TRUE(ImgPasteFromClipboard(B, A));
    Drain();
    EXPECT_EQ(Grid.GetString("ImgInfo.General.Size", ""), "29x13");
    EXPECT_EQ(ImgBuffGetActive(B), A);
}

// 1024 shows the Tools Properties window; 2003 and 2110 refill it, also while
// it is hidden.
TEST_F(MainRun, ToolsPropertiesShownAndRefilled)
{
    const PImgBuffer Saved = WndImgBuff;
    WndImgBuff = B;
    Buf(EvtBufShowToolProps, B, 0);
    ASSERT_TRUE(ImgToolsForm);
    EXPECT_TRUE(ImgToolsForm->isVisible());
    ImgToolsForm->hide();
    const auto Shown = [] {
        return ImgToolsForm->FPrintProps->GetCustomEnumInd(QStringLiteral("Print.ToolMode"), -1);
    };
    for (const auto &[Event, Mode] : {std::pair{intptr_t(EvtWndActivated), 2}, {intptr_t(EvtWndToolModeBar), 1}}) {
        B->ToolLegendViewProps.nToolPrintMode = Mode;
        Wnd(Event, B, 1);
        EXPECT_EQ(Shown(), Mode) << Event;
    }
    ImgToolsFormDone();
    WndImgBuff = Saved;
}

TEST(MainWindowHandler, HandyItemFollowsBottomPanel)
{
    QStringList Items{"a", "b", "c", "d", "e", "f", "g", "h"};
    int32_t Sel = 8;
    MainContrastBoxItems(Items, Sel, true);
    MainContrastBoxItems(Items, Sel, true);
    ASSERT_EQ(Items.size(), 9);
    EXPECT_EQ(Items[8], "Handy");
    MainContrastBoxItems(Items, Sel, false);
    EXPECT_EQ(Items.size(), 8);
    EXPECT_EQ(Sel, 5);
}

} // namespace

#include "MessageBoxDriver.h"
#include "platform/FormatSettings.h"
#include "print/PrintPreview_U.h"

namespace {

TEST(MainPrintFields, ValueTexts)
{
    const TFormatSettings Saved = FormatSettings;
    FormatSettings.DecimalSeparator = '.';
    EXPECT_EQ(MainPrintValueText(0, 50), "0");
    EXPECT_EQ(MainPrintValueText(12.5, 50), "12.5");
    EXPECT_EQ(MainPrintValueText(1.234567, 50), "1.23457");
    EXPECT_EQ(MainPrintValueText(4095, 4095), "4095");
    EXPECT_EQ(MainPrintValueText(4094.6, 4095), "4095");
    FormatSettings = Saved;
}

TEST_F(MainRun, PrintFieldsOfAnImage)
{
    ASSERT_NE(PrintObject, nullptr);
    ASSERT_EQ(PrintObject->FieldsNum(), 19);
    EXPECT_EQ(PrintObject->GetFieldName(MainPrintFieldIndex[0]), "Exposure");
    EXPECT_EQ(PrintObject->GetFieldName(MainPrintFieldIndex[15]), "High voltage");
    TDataHdrImg &H = ImgSlot(B, 1).DataHdrImg;
    H.DataExposure = 1500;
    H.EMSHightVoltage = 200000;
    H.HorzGrpImg = 2;
    H.VertGrpImg = 4;
    ImgSetVisRange(B, 1, 0, 50);
    MainFillPrintFields(B, 1, 3);
    const auto Field = [](int K) { return PrintObject->GetField(3, MainPrintFieldIndex[size_t(K)]); };
    EXPECT_EQ(Field(0), "Exposure: 1 ms");
    EXPECT_EQ(Field(1), "Size: 128 x 128");
    EXPECT_EQ(Field(5), "Maximum : 50");
    EXPECT_EQ(Field(6), "Mean : 0");
    EXPECT_EQ(Field(11), "Binning: 2 x 4");
    EXPECT_EQ(Field(15), "High voltage: 200");
    EXPECT_EQ(PrintObject->GetTitle(3), ImgGetName(B, 1));
}

TEST_F(MainRun, PrintImagesIntoSixSlots)
{
    MainPrinterInstalledHook = [] { return false; };
    EXPECT_FALSE(MainPrintImages(B, 0, 0, 0));
    EXPECT_EQ(Catcher.Messages, QStringList{"Printer not installed!"});
    MainPrinterInstalledHook = [] { return true; };
    for (int32_t J = 0; J < 8; ++J)
        ImgSetSelected(B, J, true);
    // Asked about the first six; the catcher answers no: only the image given.
    Catcher.Messages.clear();
    ASSERT_TRUE(MainPrintImages(B, 9, 1, 0));
    EXPECT_EQ(Catcher.Messages, QStringList{"Do you want to print first six Selected images?"});
    EXPECT_EQ(PrintObject->ObjNum(), 1);
    EXPECT_EQ(MainPrintSlots[0].ImgIndex, 9);
    // Without asking the selection fills the slots after it, up to six.
    ASSERT_TRUE(MainPrintImages(B, -1, 0, 0));
    EXPECT_EQ(PrintObject->ObjNum(), 6);
    for (int32_t K = 1; K < 6; ++K)
        EXPECT_EQ(MainPrintSlots[size_t(K)].ImgIndex, K - 1) << K;
    EXPECT_EQ(PrintObject->GetUserData(5), &MainPrintSlots[5]);
    // A full preview asks before it is cleared; no leaves it.
    Catcher.Messages.clear();
    EXPECT_FALSE(MainPrintImages(B, 0, 0, 0));
    EXPECT_EQ(Catcher.Messages, QStringList{"Print Preview is full.|Are you want clear it?"});
    EXPECT_EQ(PrintObject->ObjNum(), 6);
    EXPECT_EQ(MainPrintSlots[0].ImgIndex, 9);
    MainPrinterInstalledHook = nullptr;
    PrintObject->HidePreview();
}

// Pages of two and of five images go to PDF files: their titles are in the
// text, and each picture stands where the page put it.
TEST_F(MainRun, PrintedPagesOfSeveralImagesReachAPdf)
{
    const QString ToText = QStandardPaths::findExecutable("pdftotext");
    const QString ToPpm = QStandardPaths::findExecutable("pdftoppm");
    if (ToText.isEmpty() || ToPpm.isEmpty())
        GTEST_SKIP() << "poppler-utils not installed";
    MainPrinterInstalledHook = [] { return true; };
    const QString Dir = testutil::MakeTempFolder("pages");
    PrintPrinter().setOutputFormat(QPrinter::PdfFormat);
    PrintPrinter().setResolution(600);
    static std::vector<QRect> Drawn;
    for (const int32_t N : {2, 5}) {
        for (int32_t J = 0; J < ImgBuffGetCount(B); ++J)
            ImgSetSelected(B, J, J < N);
        ASSERT_TRUE(MainPrintImages(B, -1, 0, 0));
        ASSERT_EQ(PrintObject->ObjNum(), N);
        Drawn.clear();
        PrintObject->OnAfterDrawObj = [](int32_t I, QPainter *, const QRect &R, void *) {
            EXPECT_EQ(size_t(I), Drawn.size());
            Drawn.push_back(R);
        };
        const QString Pdf = Dir + QStringLiteral("/page%1.pdf").arg(N);
        PrintPrinter().setOutputFileName(Pdf);
        ASSERT_TRUE(PrintObject->PrintPage());
        ASSERT_EQ(Drawn.size(), size_t(N));
        QProcess T;
        T.start(ToText, {Pdf, "-"});
        ASSERT_TRUE(T.waitForFinished(60000));
        const QString Text = QString::fromUtf8(T.readAllStandardOutput());
        for (int32_t J = 0; J < N; ++J)
            EXPECT_TRUE(Text.contains(ImgGetName(B, J))) << J << Text.toStdString();
        QProcess R;
        R.start(ToPpm, {"-r", "50", "-png", "-singlefile", Pdf, Pdf});
        ASSERT_TRUE(R.waitForFinished(60000));
        const QImage Page(Pdf + ".png");
        ASSERT_FALSE(Page.isNull());
        ASSERT_TRUE(PrintObject->UpdatePrinterInfo(false));
        const TPrintMeasures &M = PrintObject->Measures();
        const int32_t Ox = M.GutterLeft + PrintObject->MarginPixels(pmLeft);
        const int32_t Oy = M.GutterTop + PrintObject->MarginPixels(pmTop);
        const int32_t RowH = (M.PhysicalHeight - M.GutterTop - M.GutterBottom - PrintObject->MarginPixels(pmTop) -
                              PrintObject->MarginPixels(pmBottom)) / 3;
        for (int32_t J = 0; J < N; ++J) {
            // Rows of two below the first move the origin down by a row each.
            const QRect Box = Drawn[size_t(J)].translated(Ox, Oy + (N > 3 ? J / 2 * RowH : 0));
            const QPoint C = Box.center() * 50 / 600;
            EXPECT_NE(Page.pixelColor(C), QColor(Qt::white)) << N << " " << J;
            if (N > 3) {
                EXPECT_EQ(J % 2 == 0, Box.center().x() < M.PhysicalWidth / 2) << J;
            }
        }
        // Nothing is drawn between the pictures of a row.
        if (N == 5) {
            EXPECT_EQ(Page.pixelColor(QPoint((Drawn[0].right() + Ox + Drawn[1].left() + Ox) / 2,
                                             Drawn[0].center().y() + Oy) * 50 / 600),
                      QColor(Qt::white));
        }
        PrintObject->HidePreview();
    }
    PrintPrinter().setOutputFileName(QString());
    MainPrinterInstalledHook = nullptr;
}

// A comment of 390 characters typed into the Info window and printed with
// other images, two to four on an A4 page across: the page holds the
// user's words, whole where the cell has room, and a cut ends with an
// ellipsis; the wide info field keeps the comment's start and marks its
// own cut.
TEST_F(MainRun, ATypedLongCommentIsPrintedWholeOrVisiblyCut)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "poppler-utils not installed";
    const PImgBuffer Saved = ActImgBuff;
    MainPrinterInstalledHook = [] { return true; };
    const auto Restore = qScopeGuard([Saved] {
        PrintPrinter().setOutputFileName(QString());
        PrintPrinter().setResolution(600);
        PrintPrinter().setPageOrientation(QPageLayout::Portrait);
        MainPrinterInstalledHook = nullptr;
        ImgInfoDone();
        ActImgBuff = Saved;
    });
    const QString Comment = QString::fromLatin1(testutil::LongComment);
    ActImgBuff = B;
    ImgBuffSetActive(B, 1);
    ImgInfoShow(B, true);
    ASSERT_TRUE(ImgInfoShowsImage(B, 1));
    ImgInfoForm->reComment->clear();
    QTest::keyClicks(ImgInfoForm->reComment, Comment);
    QTest::mouseClick(ImgInfoForm->btnCommentApply, Qt::LeftButton);
    const TDataHdrImg &H = ImgSlot(B, 1).DataHdrImg;
    ASSERT_EQ(H.LongComment, Comment);
    const QString Wide = DataHdrImgGetDataInfoW(H);
    EXPECT_EQ(Wide.size(), DataInfoWLen - 1);
    EXPECT_TRUE(Wide.endsWith(QChar(0x2026))) << Wide.toStdString();
    EXPECT_TRUE(Comment.startsWith(Wide.chopped(1))) << Wide.toStdString();

    const QString Dir = testutil::MakeTempFolder("comment");
    PrintPrinter().setOutputFormat(QPrinter::PdfFormat);
    PrintPrinter().setPageSize(QPageSize(QPageSize::A4));
    // A page of one upright has room for the whole comment.
    const struct {
        int32_t N;
        QPageLayout::Orientation Orientation;
        int Dpi;
    } Cases[] = {{2, QPageLayout::Landscape, 300}, {3, QPageLayout::Landscape, 300}, {4, QPageLayout::Landscape, 300},
                 {2, QPageLayout::Landscape, 600}, {3, QPageLayout::Landscape, 600}, {4, QPageLayout::Landscape, 600},
                 {1, QPageLayout::Portrait, 600}};
    for (const auto &C : Cases) {
        SCOPED_TRACE(testing::Message() << C.N << " objects at " << C.Dpi << " dpi, orientation " << C.Orientation);
        PrintPrinter().setResolution(C.Dpi);
        PrintPrinter().setPageOrientation(C.Orientation);
        for (int32_t J = 0; J < ImgBuffGetCount(B); ++J)
            ImgSetSelected(B, J, C.N > 1 ? J < C.N : J == 1);
        ASSERT_TRUE(MainPrintImages(B, C.N > 1 ? -1 : 1, 0, 0));
        ASSERT_EQ(PrintObject->ObjNum(), C.N);
        const QString Pdf = Dir + QStringLiteral("/comment%1-%2-%3.pdf").arg(C.N).arg(C.Dpi).arg(C.Orientation);
        PrintPrinter().setOutputFileName(Pdf);
        ASSERT_TRUE(PrintObject->PrintPage());
        const QStringList Shown = testutil::PrintedCommentWords(
            Pdf, testutil::PageCells(C.N, C.Dpi).at(size_t(std::min(C.N - 1, 1))), QStringLiteral("Comment"));
        bool Cut = false;
        const QString Fault = testutil::CommentFault(Shown, Comment, Cut);
        EXPECT_TRUE(Fault.isEmpty()) << Fault.toStdString() << "\nshown: " << Shown.join(' ').toStdString();
        if (C.N == 1) {
            EXPECT_FALSE(Cut) << "the page has room for the whole comment: " << Shown.join(' ').toStdString();
        }
        PrintObject->HidePreview();
    }
}

// A printed snapshot holds the whole picture at any display scale (run again
// at 200 per cent) and printer resolution, on paper as in the preview: the
// image's black bottom-right quarter fills the box's bottom-right quarter.
TEST_F(MainRun, PrintedSnapshotShowsTheWholeImage)
{
    if (testutil::PdfToPpm().isEmpty())
        GTEST_SKIP() << "poppler-utils not installed";
    MainPrinterInstalledHook = [] { return true; };
    const auto Restore = qScopeGuard([] {
        PrintPrinter().setOutputFileName(QString());
        MainPrinterInstalledHook = nullptr;
    });
    tImg &Img = B->ImgArr[0];
    int32_t W = 0, H = 0;
    ArrGetSize(Img.hImgZ, W, H);
    {
        const TArrSession S(Img.hImgZ, ArrSessionWrite);
        for (int32_t Y = 0; Y < H; ++Y)
            for (int32_t X = 0; X < W; ++X)
                ArrPutDoubleXY(Img.hImgZ, X, Y, X >= W / 2 && Y >= H / 2 ? 0 : 160);
    }
    B->ContrastMode = 0;
    ImgSetRangeZ(B, 0, 0, 255);
    ImgSetVisRange(B, 0, 0, 255);
    for (int32_t J = 0; J < ImgBuffGetCount(B); ++J)
        ImgSetSelected(B, J, false);
    const QString Dir = testutil::MakeTempFolder("snapshot");
    PrintPrinter().setOutputFormat(QPrinter::PdfFormat);
    static QRect Drawn;
    // Grey at a quarter of the box from its top-left, black at three quarters.
    const auto Check = [](const QImage &Paper, const QRect &Box, const QString &What) {
        const auto At = [&](double Fx, double Fy) {
            return qGray(Paper.pixel(int(Box.left() + Fx * Box.width()), int(Box.top() + Fy * Box.height())));
        };
        EXPECT_NEAR(At(0.25, 0.25), 160, 40) << What.toStdString();
        EXPECT_NEAR(At(0.25, 0.75), 160, 40) << What.toStdString();
        EXPECT_NEAR(At(0.75, 0.25), 160, 40) << What.toStdString();
        EXPECT_LT(At(0.75, 0.75), 40) << What.toStdString();
    };
    for (const int Dpi : {300, 600}) {
        PrintPrinter().setResolution(Dpi);
        ASSERT_TRUE(MainPrintImages(B, 0, 0, 0));
        ASSERT_EQ(PrintObject->ObjNum(), 1);
        Drawn = QRect();
        PrintObject->OnAfterDrawObj = [](int32_t, QPainter *, const QRect &R, void *) { Drawn = R; };
        const QString Pdf = Dir + QStringLiteral("/snapshot%1.pdf").arg(Dpi);
        PrintPrinter().setOutputFileName(Pdf);
        ASSERT_TRUE(PrintObject->PrintPage());
        ASSERT_TRUE(Drawn.isValid());
        ASSERT_TRUE(PrintObject->UpdatePrinterInfo(false));
        const TPrintMeasures &M = PrintObject->Measures();
        const QPoint O(M.GutterLeft + PrintObject->MarginPixels(pmLeft), M.GutterTop + PrintObject->MarginPixels(pmTop));
        const QRect OnSheet = Drawn.translated(O);
        const QImage Page = testutil::PdfPageImage(Pdf, 100, QSize(M.PhysicalWidth, M.PhysicalHeight));
        ASSERT_FALSE(Page.isNull());
        Check(Page, OnSheet, QStringLiteral("page at %1 dpi").arg(Dpi));
        const QImage Paper = testutil::PreviewPaperImage(*PrintObject);
        const double K = double(Paper.width()) / M.PhysicalWidth;
        const QRect InPreview(QPoint(int(OnSheet.left() * K), int(OnSheet.top() * K)),
                              QSize(int(OnSheet.width() * K), int(OnSheet.height() * K)));
        Check(Paper, InPreview, QStringLiteral("preview at %1 dpi").arg(Dpi));
        PrintObject->HidePreview();
    }
}

} // namespace

namespace {

// The window handler repaints an image's window on 2014 and redraws it on
// 2029: what the window shows follows the pixels.
TEST_F(MainRun, RepaintAndOverlayRedrawReachTheWindow)
{
    PImgBuffer B = &MainImgBuff;
    ASSERT_GT(ImgBuffGetCount(B), 0);
    tImg &Img = B->ImgArr[0];
    B->ContrastMode = 0;
    B->flgSingleForm = 0;
    Img.DataHdrImg.visZmin = 0;
    Img.DataHdrImg.visZmax = 255;
    Img.DataHdrImg.ZoomCoeffImg = 1;
    Img.OprHdrImg.ZoomImgSign = 0;
    Img.DataHdrImg.IndexPalette = 0;
    const auto Fill = [&](int V) {
        int32_t W = 0, H = 0;
        ArrGetSize(Img.hImgZ, W, H);
        const TArrSession S(Img.hImgZ, ArrSessionWrite);
        for (int32_t Y = 0; Y < H; ++Y)
            for (int32_t X = 0; X < W; ++X) {
                const double D = V;
                ArrPutDoubleXY(Img.hImgZ, X, Y, D);
            }
    };
    const auto Shown = [&] {
        QWidget *P = ImgGetWnd(B, 0)->PntBoxImg;
        QImage G(P->size(), QImage::Format_RGB32);
        P->render(&G);
        return qGray(G.pixel(3, 3));
    };
    Fill(40);
    ASSERT_TRUE(ImgWndShow(B, 0, true));
    ImgWndUpdatePlacement(B, 0, true);
    Drain();
    QCoreApplication::processEvents();
    const int Before = Shown();

    Fill(200);
    Wnd(EvtWndRender, B, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(Shown(), 200) << "before " << Before;

    Fill(90);
    Wnd(EvtWndRedrawOverlay, B, 0);
    Wnd(EvtWndRender, B, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(Shown(), 90);
    ImgWndDestroy(B, 0);
}

} // namespace

namespace {

// 1045 asks for the movie's file, 1046 copies, 1065 saves a snapshot; an
// enciphered image is neither copied nor snapped.
TEST_F(MainRun, MovieCopyAndSnapshotRows)
{
    QString Title;
    testutil::WhenShown<QWidget>([] { return QApplication::activeModalWidget(); },
                                 [&Title](QWidget &D) {
                                     Title = D.windowTitle();
                                     D.close();
                                 });
    ImgSetSelected(B, 0, true);
    ImgSetSelected(B, 1, true);
    Buf(EvtBufSaveMovie, B, 0);
    EXPECT_EQ(Title, "Save movie");
    // One frame makes no movie: no dialog.
    ImgSetSelected(B, 1, false);
    bool Shown = false;
    QPointer<QTimer> W = testutil::WhenShown<QWidget>([] { return QApplication::activeModalWidget(); },
                                                      [&Shown](QWidget &D) { Shown = true, D.close(); }, true);
    Buf(EvtBufSaveMovie, B, 0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(Shown);
    delete W.data();

    const auto Copied = [] {
        const QMimeData *M = QGuiApplication::clipboard()->mimeData();
        return M != nullptr && M->hasFormat(QString::fromLatin1(ImgClipboardFormat));
    };
    QGuiApplication::clipboard()->clear();
    ImgSetEncryptMode(B, 2, 1);
    Buf(EvtBufCopyToClipboard, B, 2);
    EXPECT_FALSE(Copied());
    Buf(EvtBufCopyToClipboard, B, 3);
    EXPECT_TRUE(Copied());

    // Without a window the snapshot says why it cannot be made.
    Catcher.Messages.clear();
    Buf(EvtBufSnapshot, B, 2);
    EXPECT_TRUE(Catcher.Messages.isEmpty());
    Buf(EvtBufSnapshot, B, 3);
    EXPECT_EQ(Catcher.Messages, QStringList{"Create snapshot without opened image window is not allowed."});
}

// 3109 opens the Brightness & Contrast window, 1011 and 1018 bind it to the
// buffer's active image only, 3036 closes it.
TEST_F(MainRun, ContrastWindowFollowsTheActiveImage)
{
    Cmd(EvtCmdShowContrast, nullptr, 0);
    ASSERT_TRUE(BCFormIsShowing());
    const int32_t Act = ImgBuffGetActive(B);
    const int32_t Other = Act == 0 ? 1 : 0;
    for (const intptr_t Id : {intptr_t(EvtBufHistRefresh), intptr_t(EvtBufRangeChanged)}) {
        SCOPED_TRACE(Id);
        BCBind(nullptr, -1);
        Buf(Id, B, Other);
        EXPECT_EQ(BCBoundBuff, nullptr);
        Buf(Id, B, Act);
        EXPECT_EQ(BCBoundBuff, B);
        EXPECT_EQ(BCBoundImg, Act);
    }
    // The image windows know the window shows.
    EXPECT_NE(ImgBCFormShowing(), 0);
    Cmd(EvtCmdCloseContrast, nullptr, 0);
    EXPECT_FALSE(BCFormIsShowing());
    EXPECT_EQ(ImgBCFormShowing(), 0);
    BCDone();
}

// No printer installed: File > Print goes on to the preview (its Print
// offers the PDF file) instead of refusing, and File > Printer Setup shows
// the print dialog with the PDF output.
TEST_F(MainRun, WithoutPrinterFilePrintShowsThePreview)
{
    testutil::TKeep<std::function<bool()>> NoPrinter(PrintPrinterInstalledHook, [] { return false; });
    ASSERT_FALSE(MainPrinterInstalledHook);
    ASSERT_TRUE(MainPrintImages(B, 0, 0, 0));
    EXPECT_TRUE(PrintObject->Visible());
    EXPECT_TRUE(Catcher.Messages.isEmpty()) << Catcher.Messages.join('\n').toStdString();
    PrintObject->HidePreview();
}

// Four selected images with rulers shown, printed to PDF files at 300 and
// 600 dpi: the page is the preview, cell by cell (each picture whole, its
// rulers as narrow as the preview shows them).
TEST_F(MainRun, PrintedPageOfImagesWithRulersIsThePreview)
{
    if (testutil::PdfToPpm().isEmpty())
        GTEST_SKIP() << "poppler-utils not installed";
    MainPrinterInstalledHook = [] { return true; };
    ImgBuffSetRulerVisible(B, true);
    for (int32_t J = 0; J < ImgBuffGetCount(B); ++J) {
        const int32_t H = ImgGetDataHandle(B, J);
        int32_t W = 0, Hh = 0;
        ASSERT_TRUE(ArrGetSize(H, W, Hh));
        {
            const TArrSession S(H, ArrSessionWrite);
            for (int32_t y = 0; y < Hh; ++y)
                for (int32_t x = 0; x < W; ++x)
                    ArrPutDoubleXY(H, x, y, (x < W / 2 ? 0 : 100) + (y < Hh / 2 ? 0 : 200));
        }
        ImgSetVisRange(B, J, 0, 300);
        ImgSetSelected(B, J, J < 4);
    }
    const QString Dir = testutil::MakeTempFolder("ruled");
    for (const int Dpi : {300, 600}) {
        SCOPED_TRACE(Dpi);
        PrintPrinter().setOutputFormat(QPrinter::PdfFormat);
        PrintPrinter().setResolution(Dpi);
        const QString Pdf = Dir + QStringLiteral("/page%1.pdf").arg(Dpi);
        PrintPrinter().setOutputFileName(Pdf);
        ASSERT_TRUE(MainPrintImages(B, -1, 0, 0));
        ASSERT_EQ(PrintObject->ObjNum(), 4);
        testutil::ExpectPrintedIsPreview(*PrintObject, Pdf);
        PrintObject->HidePreview();
    }
    PrintPrinter().setOutputFileName(QString());
    PrintPrinter().setResolution(600);
    ImgBuffSetRulerVisible(B, false);
    MainPrinterInstalledHook = nullptr;
}

// Snapshots render through command 3127; printed images carry them, with
// tools as the buffer's tool print mode says.
TEST_F(MainRun, PrintedImagesCarryTheirSnapshotAndToolMode)
{
    QPicture Pic;
    TRect Whole, Inner;
    ASSERT_TRUE(ImgWndSnapshotAll(B, 1, false, Pic, Whole, Inner, true, true));
    EXPECT_EQ(Inner.Right - Inner.Left + 1, 128);
    EXPECT_FALSE(Pic.boundingRect().isEmpty());

    MainPrinterInstalledHook = [] { return true; };
    struct TCase {
        int32_t Mode, Tools;
        bool Asked, WithTools;
    };
    for (const TCase &C : {TCase{0, 0, false, false}, TCase{0, 1, true, false}, TCase{1, 1, false, true},
                           TCase{2, 1, false, false}}) {
        SCOPED_TRACE(C.Mode * 10 + C.Tools);
        B->ToolLegendViewProps.nToolPrintMode = C.Mode;
        Catcher.Messages.clear();
        PrintObject->HidePreview();
        ASSERT_TRUE(MainPrintImages(B, 2, 0, C.Tools));
        EXPECT_EQ(Catcher.Messages.size(), C.Asked ? 1 : 0);
        EXPECT_EQ(MainPrintSlots[0].WithTools, C.WithTools);
        EXPECT_EQ(MainPrintSlots[0].ImgRect.Right - MainPrintSlots[0].ImgRect.Left + 1, 128);
        ASSERT_NE(PrintObject->GetPrintObj(0), nullptr);
        EXPECT_FALSE(PrintObject->GetPrintObj(0)->boundingRect().isEmpty());
    }
    MainPrinterInstalledHook = nullptr;
    PrintObject->HidePreview();
}

// The hooks other parts call: a changed image renders again and its status
// follows; a gallery's file goes into the active image.
TEST_F(MainRun, ImageChangedAndLoadFileHooks)
{
    Clear();
    MainImgChanged(B, 2);
    EXPECT_EQ(Queued(EvtWndRender, B, 2), 1);
    EXPECT_EQ(Queued(EvtBufStatusChanged, B, 2), 1);
    tImgBuff Dead;
    MainImgChanged(&Dead, 0);
    EXPECT_EQ(EvtQueueCount(), 2);

    ASSERT_TRUE(MainLoadImageFileHook);
    QString Opened;
    PImgBuffer Into = nullptr;
    // The program's own hook comes back for the tests that follow.
    const auto Saved = MainOpenImageHook;
    const auto Restore = qScopeGuard([&] { MainOpenImageHook = Saved; });
    MainOpenImageHook = [&](PImgBuffer Buff, int32_t Index, const QString &File) {
        Into = Buff;
        Opened = QString::number(Index) + File;
        return true;
    };
    ImgBuffActivate(B, 4, 0);
    EXPECT_TRUE(MainLoadImageFileHook("/x/a.tif"));
    EXPECT_EQ(Into, B);
    EXPECT_EQ(Opened, "4/x/a.tif");
    MainOpenImageHook = nullptr;
    EXPECT_FALSE(MainLoadImageFileHook("/x/a.tif"));
}

} // namespace

namespace {

// 1036: the cursor's look follows the chosen mode on the active image and
// the buffer's other cursors; modes that do not read the cursor leave it.
TEST_F(MainRun, ContrastModeChoiceSetsTheCursorLook)
{
    const int32_t A = ImgBuffGetActive(B);
    const int32_t O = A == 0 ? 1 : 0;
    B->flgSingleForm = 0;
    // The images' own Cursors: a second one is never made.
    int32_t Tools[2] = {-1, -1};
    ASSERT_TRUE(ImgToolFindNext(B, A, ttCursor, -1, Tools[0]));
    ASSERT_TRUE(ImgToolFindNext(B, O, ttCursor, -1, Tools[1]));
    const auto Flags = [&](int32_t I, int32_t T) { return ImgSlot(B, I).OprHdrImg.ToolImgArr[size_t(T)]->FlagsTool; };
    tImgToolState *S = ImgToolStateGet();
    ASSERT_NE(S, nullptr);
    struct TCase {
        int32_t Mode, LastCursor, Flags;
    };
    for (const TCase &C : {TCase{6, 0, 2}, TCase{7, 0, 3}, TCase{5, 0, 0}, TCase{6, 0, 2}, TCase{5, 3, 1},
                           TCase{8, 0, 1}, TCase{4, 0, 1}}) {
        SCOPED_TRACE(C.Mode * 10 + C.LastCursor);
        S->LastCursorType = C.LastCursor;
        Buf(EvtBufContrastModeChosen, B, 0, C.Mode);
        EXPECT_EQ(B->ContrastMode, C.Mode);
        EXPECT_EQ(Flags(A, Tools[0]), C.Flags);
        EXPECT_EQ(Flags(O, Tools[1]), C.Flags);
        Drain();
    }
    // A mode that does not exist changes nothing.
    Buf(EvtBufContrastModeChosen, B, 0, 42);
    EXPECT_EQ(B->ContrastMode, 4);
}

// Save, export and series rows ask in the program's dialogs; the close
// sequence saves through the same flows.
TEST_F(MainRun, SaveRowsAskInTheSaveDialogs)
{
    ProgInstallHooks();
    ASSERT_GE(ImgBuffGetCount(B), 2);
    ImgSetSelected(B, 0, true);
    ImgSetSelected(B, 1, true);
    TSaveDialogVo *D = ResourceModuleNeeded()->SaveDialogVo;
    const struct {
        intptr_t Id, I, P3;
        const char *Title;
    } Cases[] = {{EvtBufSave, 0, 0, "Save: image 1"},
                 {EvtBufSave, 1, -2, "Export: image 2"},
                 {EvtBufSaveSeries, 0, 0, "Save"}};
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Title);
        QString Title, Filter;
        testutil::OnFileDialog(D, [&](QFileDialog &W) {
            Title = W.windowTitle();
            Filter = D->Filter();
            W.reject();
        });
        Buf(C.Id, B, C.I, C.P3);
        EXPECT_EQ(Title, C.Title);
        if (C.Id == EvtBufSaveSeries) {
            EXPECT_TRUE(Filter.startsWith("TIFF-Series (*.tif)|")) << Filter.toStdString();
        }
    }
    ImgSetSelected(B, 1, false);
    ASSERT_TRUE(MainSaveGroupHook);
    EXPECT_FALSE(MainSaveGroupHook(*B));
    EXPECT_EQ(Catcher.Messages, QStringList{"Select more than one images!"});
    ProgRemoveHooks();
    EXPECT_FALSE(MainSaveImageAsHook);
    EXPECT_FALSE(ImgFileSeriesDialogHook);
    ProgInstallHooks(); // the tests after this one find the hooks installed
}

} // namespace

namespace {

// The Buffers window's panel switches and the Settings dialog's boxes follow
// their events; its image-window view items follow the buffer on 2111/2112.
TEST_F(MainRun, PanelEventsAndViewChecksReachTheSettings)
{
    TSettingsForm *S = SettingsEnsureForm();
    ASSERT_NE(S, nullptr);
    struct TCase {
        int32_t Id;
        bool TImgBuffWndSwitches::*Switch;
    };
    const TCase Cases[] = {{EvtBufPanelCalculator, &TImgBuffWndSwitches::CalcVisible},
                           {EvtBufPanelHistogram, &TImgBuffWndSwitches::HistogVisible},
                           {EvtBufPanelMinMaxEdits, &TImgBuffWndSwitches::MinMaxHistVisible},
                           {EvtBufPanelPercentHist, &TImgBuffWndSwitches::PercentVisible},
                           {EvtBufPanelPreview, &TImgBuffWndSwitches::PreviewBtnVisible},
                           {EvtBufPanelMinMax, &TImgBuffWndSwitches::MinMaxCtrlVisible},
                           {EvtBufPanelDefaultName, &TImgBuffWndSwitches::NameVisible}};
    const TImgBuffWndSwitches Saved = ImgBuffWndSwitches;
    for (const TCase &C : Cases)
        for (const intptr_t On : {intptr_t(0x101), intptr_t(0x100)}) { // the low byte counts
            SCOPED_TRACE(C.Id * 10 + (On & 1));
            Buf(C.Id, B, On);
            EXPECT_EQ(ImgBuffWndSwitches.*C.Switch, (On & 0xFF) != 0);
            ASSERT_NE(S->PanelCheckBox(C.Id), nullptr);
            EXPECT_EQ(S->PanelCheckBox(C.Id)->isChecked(), (On & 0xFF) != 0);
        }
    ImgBuffWndSwitches = Saved;

    const QString Line = LngTranslate(QStringLiteral("<$Line$>"), QStringLiteral("SettingsForm"));
    const QString Bright = LngTranslate(QStringLiteral("<$Brightness$>"), QStringLiteral("SettingsForm"));
    const auto Checked = [&](const QString &Caption) {
        const QList<QListWidgetItem *> Found = S->ViewList(SettingsViewImgWnd)->findItems(Caption, Qt::MatchExactly);
        return !Found.isEmpty() && Found[0]->checkState() == Qt::Checked;
    };
    for (const bool On : {true, false}) {
        B->VisBtnToolsWnd[1] = On;
        B->bVisibleBotPanel = On;
        Wnd(On ? EvtWndViewSwitches : EvtWndBottomPanel, B, 0);
        EXPECT_EQ(Checked(Line), On);
        EXPECT_EQ(Checked(Bright), On);
    }
    delete S;
}

// 3025 takes the scale of the microscope's magnification from the table its
// image needs; 2118 brings the window's tool buttons in line; 2016 zooms to
// the rectangle drawn.
TEST_F(MainRun, MagnificationToolButtonsAndZoomRect)
{
    const TMagnTable SavedMagn = MagnTable, SavedCam = CamLenTable;
    const QString SavedValue = TEMGetMagnValue();
    const double SavedCalibr = CurrMagnCalibr;
    MagnTable.Items = {MagnItemMake("5000", "nm", 0.5, false)};
    CamLenTable.Items = {MagnItemMake("5000", "1/nm", 0.25, false)};
    TEMSetMagnValue("5000");
    const int32_t S = ImgBuffGetScanImg(B);
    ASSERT_TRUE(ImgIndexValid(B, S));
    Cmd(EvtCmdMagnification, B, 0);
    EXPECT_EQ(CurrMagnCalibr, 0.5);
    ImgSlot(B, S).FileHdrImg.Flags |= 0x20000; // centred: camera length
    Cmd(EvtCmdMagnification, B, 0);
    EXPECT_EQ(CurrMagnCalibr, 0.25);
    ImgSlot(B, S).FileHdrImg.Flags &= ~0x20000;
    MagnTable = SavedMagn;
    CamLenTable = SavedCam;
    TEMSetMagnValue(SavedValue);
    CurrMagnCalibr = SavedCalibr;

    const auto SavedSync = ImgWndSyncToolButtonsHook;
    std::vector<int32_t> Synced;
    ImgWndSyncToolButtonsHook = [&](PImgBuffer, int32_t I) { Synced.push_back(I); };
    Wnd(EvtWndCurrToolTypeChanged, B, 3);
    Wnd(EvtWndCurrToolTypeChanged, B, 99);
    ImgWndSyncToolButtonsHook = SavedSync;
    EXPECT_EQ(Synced, std::vector<int32_t>{3});

    B->flgSingleForm = 0;
    ASSERT_TRUE(ImgWndShow(B, 0, true));
    ImgWndUpdatePlacement(B, 0, true);
    Drain();
    const int32_t Before = ImgSlot(B, 0).DataHdrImg.ZoomCoeffImg;
    ImgToolStateGet()->MouseZoomRect = TRect{10, 10, 40, 40};
    Wnd(EvtWndZoomRect, B, 0);
    EXPECT_GT(ImgSlot(B, 0).DataHdrImg.ZoomCoeffImg, Before);
    ImgWndDestroy(B, 0);
}

} // namespace

namespace {

// 2102 brings the active tool of the current type into what the window
// shows (the whole image without a window); an invalid image does nothing.
TEST_F(MainRun, ToolBroughtIntoView)
{
    ImgSlot(B, 1).OprHdrImg.CurrTypeTool = 1;
    const int32_t Tool = ImgToolCreate(B, 1, 1, 0);
    ASSERT_GE(Tool, 0);
    TToolImg &Line = *ImgSlot(B, 1).OprHdrImg.ToolImgArr[size_t(Tool)];
    Line.DblCoord = {{-500, -400}, {-450, -380}, {-450, -380}};
    Clear();
    Wnd(EvtWndToolIntoView, B, 99);
    EXPECT_EQ(EvtQueueCount(), 0);
    Wnd(EvtWndToolIntoView, B, 1);
    for (const auto &P : Line.DblCoord) {
        EXPECT_GE(P.X, 0);
        EXPECT_GE(P.Y, 0);
        EXPECT_LT(P.X, 128);
        EXPECT_LT(P.Y, 128);
    }
    EXPECT_EQ(Queued(EvtWndRender, B, 1), 1);
    EXPECT_EQ(Queued(EvtBufImgDataChanged, B, 1), 1);
}

} // namespace

namespace {

// 1073 draws the microscope strip of the active buffer's image again.
TEST_F(MainRun, MicroscopeStripDrawnAgain)
{
    const TMicroscopeInfoView Saved = MicroscopeInfoView;
    MicroscopeInfoView.bShowMicroscopeName = true;
    B->flgSingleForm = 0;
    ImgBuffSetEmInfoVisible(B, true);
    ASSERT_TRUE(ImgWndShow(B, 0, true));
    ImgWndUpdatePlacement(B, 0, true);
    Drain();
    TFrameBox *Strip = ImgGetWnd(B, 0)->pbMicroscopePrm;
    ASSERT_GT(Strip->height(), 0);
    const auto Paint = [&] { Strip->Frame().fill(Qt::red); };
    const auto Red = [&] { return Strip->Frame().pixel(1, 1) == QColor(Qt::red).rgb(); };
    Paint();
    Buf(EvtBufImgValuesChanged, B, 99);
    EXPECT_TRUE(Red());
    Buf(EvtBufImgValuesChanged, B, 0);
    EXPECT_FALSE(Red());
    ImgBuffSetEmInfoVisible(B, false);
    ImgWndDestroy(B, 0);
    MicroscopeInfoView = Saved;
}

} // namespace

namespace {

// 1006: the window's units follow the image (reciprocal for a centred one).
TEST_F(MainRun, StatusTextsFollowTheImage)
{
    B->flgSingleForm = 0;
    ASSERT_TRUE(ImgWndShow(B, 0, true));
    ImgWndUpdatePlacement(B, 0, true);
    Drain();
    TImgWnd *W = ImgGetWnd(B, 0);
    ASSERT_TRUE(W);
    ASSERT_FALSE(W->stbrImgXY->isHidden()) << "a shown image window shows its status bar";
    ImgSlot(B, 0).OprHdrImg.InfoToolCoord.ToolUnitName = QStringLiteral("nm");
    ImgSlot(B, 0).FileHdrImg.Flags |= 0x20000;
    Buf(EvtBufStatusChanged, B, 0);
    EXPECT_EQ(W->btnUnits->text(), "1/nm");
    ImgSlot(B, 0).FileHdrImg.Flags &= ~0x20000;
    Buf(EvtBufStatusChanged, B, 0);
    EXPECT_EQ(W->btnUnits->text(), "nm");
    ImgWndDestroy(B, 0);
}

} // namespace

namespace {

// An image window that the user is not working in (another window active)
// follows what changes its image at the next deliveries alone: a Brightness
// & Contrast slider, a typed range, the file name after a save.
class InactiveWindow : public MainRun {
protected:
    void SetUp() override
    {
        MainRun::SetUp();
        tImg &Img = B->ImgArr[0];
        B->ContrastMode = 0;
        B->flgSingleForm = 0;
        ImgBuffActivate(B, 0, 0);
        Img.DataHdrImg.ZoomCoeffImg = 1;
        Img.OprHdrImg.ZoomImgSign = 0;
        Img.DataHdrImg.IndexPalette = 0;
        int32_t W = 0, H = 0;
        ArrGetSize(Img.hImgZ, W, H);
        {
            const TArrSession S(Img.hImgZ, ArrSessionWrite);
            for (int32_t Y = 0; Y < H; ++Y)
                for (int32_t X = 0; X < W; ++X)
                    ArrPutDoubleXY(Img.hImgZ, X, Y, 100.0);
            // The data range, whatever recomputes it: 0..255.
            ArrPutDoubleXY(Img.hImgZ, 0, 0, 0.0);
            ArrPutDoubleXY(Img.hImgZ, 1, 0, 255.0);
        }
        ImgSetRangeZ(B, 0, 0, 255);
        ImgSetVisRange(B, 0, 0, 255);
        ImgSetHistDefined(B, 0, false);
        ASSERT_TRUE(ImgWndShow(B, 0, true));
        ImgWndUpdatePlacement(B, 0, true);
        Timer();
        Other.setWindowTitle(QStringLiteral("another window"));
        Other.show();
        Other.activateWindow();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        if (BCFormIsShowing())
            BCCloseForm();
        BCDone();
        ImgWndDestroy(B, 0);
        MainRun::TearDown();
    }
    // What the main timer does: deliver the queues; Qt paints meanwhile.
    static void Timer()
    {
        for (int K = 0; K < 10; ++K) {
            EvtDispatch();
            QCoreApplication::processEvents();
        }
    }
    int Shown() const
    {
        QWidget *P = ImgGetWnd(B, 0)->PntBoxImg;
        return qGray(P->grab().toImage().pixel(3, 3));
    }
    QWidget Other;
};

TEST_F(InactiveWindow, SliderMoveAndTypedRangeShowAtOnce)
{
    ASSERT_EQ(Shown(), 100);
    ASSERT_FALSE(ImgGetWnd(B, 0)->isActiveWindow());
    Cmd(EvtCmdShowContrast, nullptr, 0);
    ASSERT_TRUE(BCFormIsShowing());
    Timer();
    ASSERT_EQ(Shown(), 100);

    // Centre of the range to 63.75: value 100 shows at 164.
    BCForm->trbBrightness->setValue(150);
    Timer();
    EXPECT_NEAR(Shown(), 164, 1);
    EXPECT_EQ(BCForm->edContrastMid->text(), QStringLiteral("63.75"));

    // The range typed into the Brightness & Contrast window: 100 is black.
    BCSetDisplayRange(100, 355);
    Timer();
    EXPECT_EQ(Shown(), 0);
}

TEST_F(InactiveWindow, CaptionFollowsTheImageName)
{
    ImgSetName(B, 0, QStringLiteral("/tmp/saved as.tif"));
    Timer();
    EXPECT_TRUE(ImgGetWnd(B, 0)->windowTitle().endsWith(QStringLiteral(" : saved as")))
        << ImgGetWnd(B, 0)->windowTitle().toStdString();
}

} // namespace

namespace {

// Closing an image window from its frame only hides it; an image opened into
// it afterwards, by the open flow or by a start's command line, shows again,
// in a buffer of one window per image and in a single-window buffer alike.
TEST_F(MainRun, OpenedImageShowsAgainAfterItsWindowWasClosed)
{
    const QString File = testutil::MakeTempFolder("reopen") + QStringLiteral("/grey.png");
    QImage Pic(16, 12, QImage::Format_Grayscale8);
    Pic.fill(90);
    ASSERT_TRUE(Pic.save(File));
    const auto Timer = [] {
        for (int K = 0; K < 10; ++K) {
            EvtDispatch();
            QCoreApplication::processEvents();
        }
    };
    for (const uint8_t Single : {uint8_t(0), uint8_t(1)}) {
        SCOPED_TRACE(int(Single));
        ImgBuffSetSingleWindow(B, Single != 0);
        const int32_t I = ImgBuffGetActive(B);
        ASSERT_TRUE(ImgIndexValid(B, I));
        ASSERT_TRUE(ImgWndShow(B, I, true));
        Timer();
        ASSERT_TRUE(ImgWndIsVisible(B, I));

        ImgGetWnd(B, I)->close();
        Timer();
        ASSERT_FALSE(ImgWndIsVisible(B, I));
        ASSERT_TRUE(ImgFileOpen(B, I, File));
        Timer();
        ASSERT_TRUE(ImgWndIsVisible(B, I)) << "open";

        ImgGetWnd(B, I)->close();
        Timer();
        ProgPendingCmdLine = QStringLiteral("/file:") + File;
        EvtPost(CommonServerID, EvtCmdOpenPending);
        Timer();
        // The image holds data, so the command line opens into a new one.
        const int32_t K = ImgBuffGetActive(B);
        ASSERT_NE(K, I);
        ASSERT_TRUE(ImgWndIsVisible(B, K)) << "command line";
        for (const int32_t J : {I, K})
            if (ImgHasWnd(B, J))
                ImgWndDestroy(B, J);
    }
}

} // namespace

namespace {

// A picture of another program carries no zoom: its window opens at the
// largest step up to 100 % at which the whole image fits the work area, with
// or without a window before the open; a stored zoom of the file wins.
TEST_F(MainRun, OpenedForeignImageFitsTheWorkArea)
{
    const QString Folder = testutil::MakeTempFolder("fitopen");
    const auto Timer = [] {
        for (int K = 0; K < 10; ++K) {
            EvtDispatch();
            QCoreApplication::processEvents();
        }
    };
    const QRect Work = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        const char *What;
        QSize Size;
        bool Window; // the image has a window before the open
        bool Full;   // it shows at 100 %
    } Cases[] = {
        {"small", {Work.width() / 2, Work.height() / 3}, true, true},
        {"larger than the screen", {3 * Work.width(), 2 * Work.height()}, true, false},
        {"no window before", {3 * Work.width(), 2 * Work.height()}, false, false},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.What);
        const QString File = Folder + QStringLiteral("/pic.png");
        QImage Pic(C.Size, QImage::Format_Grayscale8);
        Pic.fill(120);
        ASSERT_TRUE(Pic.save(File));
        const int32_t I = ImgBuffGetActive(B);
        ASSERT_TRUE(ImgIndexValid(B, I));
        if (C.Window) {
            ASSERT_TRUE(ImgWndShow(B, I, true));
            ImgGetWnd(B, I)->move(Work.topLeft());
        } else if (ImgHasWnd(B, I)) {
            ImgWndDestroy(B, I);
        }
        ImgSetZoom(B, I, -4); // a new image's step
        Timer();
        ASSERT_TRUE(ImgFileOpen(B, I, File));
        Timer();
        TImgWnd *W = ImgGetWnd(B, I);
        ASSERT_NE(W, nullptr);
        ASSERT_TRUE(W->isVisible());
        const int32_t Code = ImgGetZoom(B, I);
        // The whole image shows, within the work area.
        int32_t PW = 0, PH = 0, SW = 0, SH = 0;
        W->GetPntBoxImgSize(PW, PH);
        W->GetScrollBoxImgSize(SW, SH);
        EXPECT_GE(SW, PW);
        EXPECT_GE(SH, PH);
        EXPECT_TRUE(Work.contains(W->frameGeometry())) << W->frameGeometry().width() << "x"
                                                       << W->frameGeometry().height();
        if (C.Full) {
            EXPECT_EQ(Code, 1);
            EXPECT_EQ(QSize(PW, PH), C.Size);
        } else {
            EXPECT_LT(Code, -1);
        }
        if (C.Window && Code != 1) {
            // The largest step that fits: the next one up would not.
            const int32_t Larger = Code == -2 ? 1 : Code + 1;
            const double F = Larger == 1 ? 1.0 : 1.0 / -Larger;
            const int32_t BigW = int32_t(C.Size.width() * F) + 1, BigH = int32_t(C.Size.height() * F) + 1;
            EXPECT_TRUE(BigW + W->frameGeometry().width() - PW > Work.width() ||
                        BigH + W->frameGeometry().height() - PH > Work.height())
                << Code;
        }
        if (ImgHasWnd(B, I))
            ImgWndDestroy(B, I);
    }
}

} // namespace

namespace {

// A window that takes another image of its buffer (its strip scrolled) sends
// 1074: every window of the buffer shows its index strip again while the
// buffer's switch is on; a switch the user turned off stays off.
TEST_F(MainRun, AWindowTakingAnotherImageShowsTheStripOfEveryWindow)
{
    B->flgSingleForm = 0;
    ASSERT_TRUE(ImgBuffSetCount(B, 3, 64, 48));
    ASSERT_TRUE(ImgWndShow(B, 0, true));
    ASSERT_TRUE(ImgWndShow(B, 1, true));
    Drain();
    TImgWnd *W0 = ImgGetWnd(B, 0), *W1 = ImgGetWnd(B, 1);
    ASSERT_TRUE(W0 && W1 && W0 != W1);
    // The user's window: made current, its strip reaches every image.
    ASSERT_TRUE(ImgWndSetCurrent(B, 0));
    ImgSetCurrentBuffer(B, 0);
    ASSERT_EQ(W0->scrlbrBuffer->maximum(), 2);
    // As a buffer just turned to one window per image has them.
    const auto HideStrips = [&] {
        for (TImgWnd *W : {W0, W1}) {
            W->pnlBuffer->hide();
            TImgWnd::SetToolVisible(W->btnViewIndexes, false);
        }
    };
    struct {
        bool Switch;
        int32_t To;
    } Cases[] = {{false, 2}, {true, 0}};
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Switch);
        B->bVisibleIndexesPanel = C.Switch;
        HideStrips();
        W0->scrlbrBuffer->setValue(C.To);
        Drain();
        ASSERT_EQ(ImgGetWnd(B, C.To), W0);
        EXPECT_EQ(B->bVisibleIndexesPanel, C.Switch);
        for (TImgWnd *W : {W0, W1}) {
            EXPECT_EQ(!W->pnlBuffer->isHidden(), C.Switch);
            EXPECT_EQ(TImgWnd::ToolVisible(W->btnViewIndexes), C.Switch);
        }
    }
    // One window for all images: no strip to show.
    B->flgSingleForm = 1;
    HideStrips();
    Buf(EvtBufShowIndexPanels, B, 0);
    EXPECT_TRUE(W1->pnlBuffer->isHidden());
    EXPECT_TRUE(B->bVisibleIndexesPanel);
    B->flgSingleForm = 0;
    for (int32_t I = 0; I < 3; ++I)
        ImgWndDestroy(B, I);
}

} // namespace
