// Capturing the working state into a configuration and applying one.
#include "app/Config_U.h"

#include "EventRecorder.h"
#include "MessageBoxDriver.h"
#include "MessageCatcher.h"
#include "TestUtil.h"
#include "app/Main_U.h"
#include "app/ProgMain.h"
#include "database/DBConfig_L.h"
#include "gallery/ImgBuff_F.h"
#include "gallery/ImgInfo_F.h"
#include "gallery/ImgInfo_U.h"
#include "gallery/ImgTreeGalleryForm_F.h"
#include "gallery/ImgTreeGallery_U.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagebuffer/Img_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagewindow/ImgWnd_F.h"
#include "imagewindow/ImgWnd_U.h"
#include "measure/MeasureParams_L.h"
#include "panorama/PanormConfig_L.h"
#include "panorama/Panorm_H.h"
#include "panorama/Panorm_F.h"
#include "platform/Messages.h"
#include "print/PrintPreview_U.h"
#include "print/PrintSettings_L.h"
#include "services/ProgVersion_L.h"
#include "services/PropEditor.h"
#include "services/WndFunc_L.h"
#include "tools/ImgTool_L.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QScopeGuard>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

namespace {

// Two configurations and a main buffer "BUFFER1" of two 8 x 6 images; the
// command channel recorded.
class CfgApplyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FSavedVersion = ProgVersionNum;
        ProgVersionNum = 1030000005;
        FSavedSensor = *ActSensorHdr;
        ActSensorHdr->WidthImg = 8;
        ActSensorHdr->HeightImg = 6;
        ASSERT_TRUE(ImgBuffCreate(&MainImgBuff, 2, 8, 6, QStringLiteral("BUFFER1"), 3, false));
        ActImgBuff = &MainImgBuff;
        testutil::TEventRecorder::TOptions O;
        O.BufferName = QString::fromLatin1(EvtNameCommonServer);
        O.RecordWindow = false;
        O.BufferMask = 0;
        Commands.Attach(O);
        CfgArr.assign(2, tConfigProg());
        CfgNames.assign(2, QString());
        CfgCount = 2;
        CfgActInd = 0;
        for (int32_t i = 0; i < 2; ++i) {
            CfgSetDefault(i);
            CfgNames[size_t(i)] = CfgArr[size_t(i)].NameConfig;
        }
        ProgSettingsFolder = testutil::MakeTempFolder(QStringLiteral("cfgapply")) + QStringLiteral("/50%d/");
        QDir().mkpath(ProgSettingsFolder);
    }
    void TearDown() override
    {
        ImgBuffDestroy(&MainImgBuff);
        ActImgBuff = nullptr;
        *ActSensorHdr = FSavedSensor;
        ProgVersionNum = FSavedVersion;
        ProgIsStarting = false;
        Commands.Delivered();
        CfgArr.clear();
        CfgNames.clear();
        CfgCount = 0;
        ProgSettingsFolder.clear();
        WndInit();
        MainUDone();
        MainUInit();
        MeasureParamsInit();
        PrintSettingsInit();
        ConfigUDone();
        ConfigUInit();
    }
    // A record ready to apply, made from the present working state.
    tConfigProg &Ready(int32_t i)
    {
        CfgActInd = i;
        CfgStoreActive(false, false);
        return CfgArr[size_t(i)];
    }

    testutil::TEventRecorder Commands;
    tSensorHdr FSavedSensor;
    uint32_t FSavedVersion = 0;
};

// The main-window commands among what the channel received.
std::vector<testutil::TRecEvent> CfgTestCommands(std::vector<testutil::TRecEvent> Events)
{
    std::erase_if(Events, [](const testutil::TRecEvent &E) { return E.Id < 3000 || E.Id > 3999; });
    return Events;
}

TEST_F(CfgApplyTest, EventsAndWarningsOfEachKindOfRecord)
{
    const intptr_t Main = EvtBufPrm(&MainImgBuff);
    const QString NotDefined = "Selected configuration is NOT defined!";
    const QString Modified = "Configuration was unauthorized modified!|Stable work can not be guaranteed.";
    const QString Newer = "Configuration \"Lab\" was not loaded!|Program can not work with configuration "
                          "created with newer version of Pictora.";
    struct TCase {
        const char *Name;
        bool Starting;
        std::function<void(tConfigProg &)> Make;
        QStringList Messages;
        bool Sent3001;
    };
    const TCase Cases[] = {
        {"ready", false, [&](tConfigProg &) {}, {}, true},
        {"ready, edited outside", false, [&](tConfigProg &R) { R.stStoredHash = "A"; }, {Modified}, true},
        {"edited outside, starting", true, [&](tConfigProg &R) { R.stStoredHash = "A"; }, {Modified}, true},
        {"not defined", false, [&](tConfigProg &R) { R.ConfigReady = 0; }, {NotDefined}, false},
        {"not defined, starting", true, [&](tConfigProg &R) { R.ConfigReady = 0; }, {}, false},
        {"newer", false,
         [&](tConfigProg &R) {
             R.ConfigReady = 0;
             R.ConfigValid = 0;
             R.CfgProgVersion = ProgVersionNum + 1;
             R.NameConfig = "Lab";
         },
         {Newer}, false},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        tConfigProg &R = Ready(1);
        R.stStoredHash.clear();
        R.stCalcHash.clear();
        C.Make(R);
        ProgIsStarting = C.Starting;
        testutil::TMessageCatcher Caught;
        Commands.Delivered();
        CfgApply(1);
        EXPECT_FALSE(CfgIsApplying);
        EXPECT_EQ(Caught.Messages, C.Messages);
        std::vector<testutil::TRecEvent> Sent = CfgTestCommands(Commands.Take());
        if (C.Sent3001)
            EXPECT_EQ(Sent, (std::vector<testutil::TRecEvent>{{3001, Main}}));
        else
            EXPECT_TRUE(Sent.empty());
        EXPECT_EQ(CfgTestCommands(Commands.Delivered()), (std::vector<testutil::TRecEvent>{{3025, Main}, {3238, Main}}));
    }
}

// Once the warning is answered, the configuration starts as a copy of the
// state it was switched from and stays not ready.
TEST_F(CfgApplyTest, UndefinedConfigurationTakesThePresentState)
{
    tConfigProg &R = CfgArr[1];
    PrintSettings.LeftMargin = 23;
    MainImgBuff.ImgLegendFontName = QStringLiteral("Present");
    testutil::TMessageBoxCollector Boxes;
    CfgActInd = 1;
    CfgApply(1);
    EXPECT_EQ(Boxes.Texts.size(), 1);
    EXPECT_TRUE(Boxes.Texts.value(0).contains(QLatin1String("Selected configuration is NOT defined!")));
    EXPECT_EQ(R.ConfigReady, 0);
    EXPECT_EQ(R.ConfigValid, -1);
    EXPECT_EQ(R.cfg_LeftMargin, 23);
    EXPECT_EQ(R.cfg_ImgLegendFontName, "Present");
    EXPECT_EQ(R.LbuffImg, 2);
}

// Every registered window gets 1124 with 12, then with 15.
TEST_F(CfgApplyTest, WindowsAreToldTwice)
{
    struct TRecorder : QWidget {
        std::vector<int64_t> Got;
        bool event(QEvent *E) override
        {
            if (PlatIsMessage(E, 1124))
                Got.push_back(static_cast<TWndMessageEvent *>(E)->WParam());
            return QWidget::event(E);
        }
    };
    auto *W = new TRecorder;
    W->setObjectName(QStringLiteral("CfgApplyProbe"));
    WndRegisterForm(W, QStringLiteral("{5A1C3D70-0000-4000-8000-00000000C0F9}"));
    Ready(0);
    testutil::TMessageCatcher Caught;
    CfgApply(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(W->Got, (std::vector<int64_t>{12, 15}));
    WndInit();
    delete W;
}

TEST_F(CfgApplyTest, ReadyRecordSetsBufferButtonsAndKeepsTheLiveSensor)
{
    tConfigProg &R = Ready(0);
    R.LbuffImg = 3;
    R.ImgWndToolBtnVis.fill(true);
    R.cfgImgBuffDataType = 8;
    // As read from a file: no sensor description.
    R.SensorHdr.WidthImg = 0;
    R.SensorHdr.HeightImg = 0;
    testutil::TMessageCatcher Caught;
    CfgApply(0);
    ASSERT_EQ(ImgListCount(&MainImgBuff), 3);
    EXPECT_EQ(ImgUpdateWidth(&MainImgBuff, 2), 8);
    EXPECT_EQ(ImgUpdateHeight(&MainImgBuff, 2), 6);
    EXPECT_EQ(ActSensorHdr->WidthImg, 8);
    // Buffers here hold Word16 only: another type leaves the buffer's.
    EXPECT_EQ(MainImgBuff.iDataType, 3);
    EXPECT_EQ(DefImgDataType, 3);
    EXPECT_FALSE(MainImgBuff.VisBtnToolsWnd[16]);
    EXPECT_FALSE(MainImgBuff.VisBtnToolsWnd[18]);
    EXPECT_TRUE(MainImgBuff.VisBtnToolsWnd[17]);
    EXPECT_EQ(MainImgBuff.RestoreScanPosOnChangeCfg, -1);

    // A record with a sensor gives new images its size; what describes the
    // attached camera stays.
    ActSensorHdr->Initialized = 1;
    R.SensorHdr.WidthImg = 20;
    R.SensorHdr.HeightImg = 10;
    R.SensorHdr.Initialized = 0;
    R.LbuffImg = 2;
    CfgApply(0);
    EXPECT_EQ(ActSensorHdr->WidthImg, 20);
    EXPECT_EQ(ActSensorHdr->Initialized, 1);
    ASSERT_EQ(ImgListCount(&MainImgBuff), 2);

    // At start-up each image gets its stored size back, also when only one
    // side differs.
    ProgIsStarting = true;
    CfgSetImgSize(R, 0, 20, 7);
    CfgSetImgSize(R, 1, 0, 7);
    CfgApply(0);
    EXPECT_EQ(ImgUpdateHeight(&MainImgBuff, 0), 7);
    EXPECT_EQ(ImgUpdateWidth(&MainImgBuff, 0), 20);
    // No stored width: the image keeps its size.
    EXPECT_EQ(ImgUpdateHeight(&MainImgBuff, 1), 6);
}

TEST_F(CfgApplyTest, StoredStateComesBack)
{
    MainImgBuff.ImgLegendFontName = QStringLiteral("Stored Legend");
    ImgToolStateGet()->MarkerColor = 0x123;
    PrintSettings.LeftMargin = 17;
    PrintSettings.Comments = false;
    MeasureSetSummaryParam(QStringLiteral("<$Area$>"), false);
    MeasureSetCopyCaptions(true);
    MeasureSetCalcStatistic(true);
    MainPanels.ScanTool = false;
    DefMetricUnit = 3;
    ImgBuffListIndexOf(&MainImgBuff);
    Ready(0);
    EXPECT_EQ(CfgArr[0].ConfigReady, -1);
    EXPECT_EQ(CfgArr[0].LbuffImg, 2);
    EXPECT_EQ(CfgArr[0].cfg_ImgSizeArr[1].W, 8);

    MainImgBuff.ImgLegendFontName = QStringLiteral("Other");
    ImgToolStateGet()->MarkerColor = 0x456;
    PrintSettings.LeftMargin = 0;
    PrintSettings.Comments = true;
    MeasureSetSummaryParam(QStringLiteral("<$Area$>"), true);
    MeasureSetCopyCaptions(false);
    MeasureSetCalcStatistic(false);
    MainPanels.ScanTool = true;
    DefMetricUnit = 0;
    CfgArr[0].cfgToolCursorColor = 0x00ABCDEF;
    testutil::TMessageCatcher Caught;
    CfgApply(0);
    for (int32_t i = 0; i < 2; ++i) {
        ASSERT_NE(ImgToolGet(&MainImgBuff, i, 0), nullptr);
        EXPECT_EQ(ImgToolGet(&MainImgBuff, i, 0)->Color, 0x00ABCDEFu);
        EXPECT_EQ(ImgGetToolTypeColor(&MainImgBuff, i, 0), 0x00ABCDEFu);
    }
    EXPECT_EQ(MainImgBuff.ImgLegendFontName, "Stored Legend");
    EXPECT_EQ(ImgToolStateGet()->MarkerColor, 0x123u);
    EXPECT_EQ(PrintSettings.LeftMargin, 17);
    EXPECT_FALSE(PrintSettings.Comments);
    EXPECT_FALSE(MeasureGetSummaryParam(QStringLiteral("<$Area$>")));
    EXPECT_TRUE(MeasureGetSummaryParam(QStringLiteral("<$Length$>")));
    EXPECT_TRUE(MeasureGetCopyCaptions());
    EXPECT_TRUE(MeasureGetCalcStatistic());
    EXPECT_FALSE(MainPanels.ScanTool);
    EXPECT_EQ(DefMetricUnit, 3);
    EXPECT_TRUE(Caught.Messages.isEmpty());
}

// The Buffers window's mode of a session comes back at the next start, which
// makes the main buffer with one window, and the window's button shows it; a
// configuration applied while the Buffers window shows switches it too.
TEST_F(CfgApplyTest, WindowModeComesBack)
{
    PImgBuffer M = &MainImgBuff;
    const auto Closer = qScopeGuard([M] {
        ImgBuffFormDone();
        for (int32_t i = 0; i < ImgBuffGetCount(M); ++i)
            ImgWndDestroy(M, i);
    });
    testutil::TMessageCatcher Caught;
    ImgBuffSetSingleWindow(M, false);
    Ready(0);
    CfgSaveAll(ProgSettingsFolder);
    // The next start: the record read from its file, the buffer made anew.
    CfgSetDefault(0);
    ImgBuffSetSingleWindow(M, true);
    ProgIsStarting = true;
    ASSERT_TRUE(CfgLoadAll(ProgSettingsFolder));
    ASSERT_EQ(CfgArr[0].SingleImgWnd, 0);
    CfgApply(0);
    ProgIsStarting = false;
    EXPECT_FALSE(ImgBuffIsSingleForm(M));
    TImgBuffForm *F = ImgBuffCreateForm();
    F->show();
    EXPECT_FALSE(F->btnSingleImgWnd->isChecked());
    EXPECT_FALSE(F->btnShowAllTile->isHidden());

    // A record of one window, applied to a buffer left with a window per image.
    ImgBuffSetSingleWindow(M, true);
    Ready(1);
    ImgBuffSetSingleWindow(M, false);
    F->ShowWindowMode();
    ASSERT_FALSE(F->btnSingleImgWnd->isChecked());
    CfgApply(1);
    EXPECT_TRUE(ImgBuffIsSingleForm(M));
    EXPECT_TRUE(F->btnSingleImgWnd->isChecked());
    EXPECT_TRUE(F->btnShowAllTile->isHidden());
    EXPECT_TRUE(Caught.Messages.isEmpty()) << Caught.Messages.join(QLatin1Char('|')).toStdString();
}

// The legend and water-mark tools of images already open move with the
// configuration, through the same rules as the tool properties (font size
// corrected, an empty font name changes nothing).
TEST_F(CfgApplyTest, LegendAndWaterMarkToolsOfOpenImagesFollow)
{
    PImgBuffer B = &MainImgBuff;
    int32_t Legend[2] = {-1, -1}, Mark[2] = {-1, -1};
    for (int32_t i = 0; i < 2; ++i) {
        // Each image may carry its legend and water mark from the start.
        if (!ImgToolFindNext(B, i, ttLegend, -1, Legend[i]))
            Legend[i] = ImgToolCreate(B, i, ttLegend, 0);
        if (!ImgToolFindNext(B, i, ttWaterMark, -1, Mark[i]))
            Mark[i] = ImgToolCreate(B, i, ttWaterMark, 0);
        ASSERT_GE(Legend[i], 0);
        ASSERT_GE(Mark[i], 0);
    }
    B->ImgLegendFontName = QStringLiteral("Kept Face");
    tConfigProg &R = Ready(0);
    R.cfg_ImgLegendPosition = TPoint{5, 4};
    R.cfg_ImgLegendFontSize = 2;
    R.cfg_ImgLegendFontName.clear();
    R.cfg_WaterMarkAxisPos = {TPoint{1, 1}, TPoint{7, 4}};
    R.cfg_WaterMarkHeight = 3.5;
    testutil::TMessageCatcher Caught;
    CfgApply(0);
    EXPECT_EQ(B->ImgLegendFontSize, 9);
    EXPECT_EQ(B->ImgLegendFontName, "Kept Face");
    for (int32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ImgToolGetPoint(B, i, Legend[i], 0), (TPoint{5, 4}));
        EXPECT_EQ(ImgToolGetPoint(B, i, Mark[i], 0), (TPoint{1, 1}));
        EXPECT_EQ(ImgToolGetPoint(B, i, Mark[i], 1), (TPoint{7, 4}));
        EXPECT_DOUBLE_EQ(ImgToolGetParam(B, i, Mark[i], 0), 3.5);
        // The line through (1, 1) and (7, 4): y = 0.5 x + 0.5.
        EXPECT_DOUBLE_EQ(ImgToolGetLineCoeffA(B, i, Mark[i], 0), 0.5);
        EXPECT_DOUBLE_EQ(ImgToolGetLineCoeffB(B, i, Mark[i], 0), 0.5);
    }
}

// An open information window takes the configuration's groups and comment
// height; storing reads them back from the window.
TEST_F(CfgApplyTest, OpenInformationWindowTakesGroupsAndCommentHeight)
{
    ImgInfoShow(&MainImgBuff, true);
    ASSERT_TRUE(ImgInfoForm);
    ImgInfoForm->resize(400, 600);
    QCoreApplication::processEvents();
    tConfigProg &R = Ready(0);
    R.cfgInfoGeneralExpanded = true;
    R.cfgInfoSpecialExpanded = false;
    R.cfgInfoCommentHeight = 210;
    testutil::TMessageCatcher Caught;
    CfgApply(0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ImgInfoForm->FImgInfoPropEditor->IsGroupOpened(QStringLiteral("ImgInfo.General")));
    EXPECT_FALSE(ImgInfoForm->FImgInfoPropEditor->IsGroupOpened(QStringLiteral("ImgInfo.Special")));
    EXPECT_EQ(ImgInfoForm->pnlComment->height(), 210);

    ImgInfoForm->Splitter->setSizes({400, 150});
    Ready(0);
    EXPECT_EQ(R.cfgInfoCommentHeight, ImgInfoForm->pnlComment->height());
    EXPECT_NE(R.cfgInfoCommentHeight, 210);
    ImgInfoDone();
}

// The logo travels as a BMP; a record without one leaves a white logo.
TEST_F(CfgApplyTest, LogoAsBitmapBytes)
{
    EmInfoLogo = QImage(4, 3, QImage::Format_RGB32);
    EmInfoLogo.fill(Qt::red);
    tConfigProg &R = Ready(0);
    ASSERT_TRUE(R.cfgEmLogoStream.has_value());
    EXPECT_TRUE(R.cfgEmLogoStream->startsWith("BM"));
    EmInfoLogo.fill(Qt::blue);
    testutil::TMessageCatcher Caught;
    CfgApply(0);
    EXPECT_EQ(EmInfoLogo.size(), QSize(4, 3));
    EXPECT_EQ(EmInfoLogo.pixelColor(3, 2), QColor(Qt::red));
    R.cfgEmLogoStream = QByteArray();
    CfgApply(0);
    EXPECT_EQ(EmInfoLogo.pixelColor(0, 0), QColor(Qt::white));
    EmInfoLogo = QImage();
}

TEST_F(CfgApplyTest, StoreWithWriteCallsTheFileWriter)
{
    std::vector<bool> Calls;
    CfgStoreFilesHook = [&](bool AsDefault) { Calls.push_back(AsDefault); };
    CfgStoreActive(false, false);
    CfgStoreActive(true, true);
    EXPECT_EQ(Calls, (std::vector<bool>{true}));
    // The program's own writer, as the start-up installs it, writes the
    // configuration's file.
    ProgInstallHooks();
    ASSERT_TRUE(CfgStoreFilesHook);
    CfgStoreActive(true, false);
    EXPECT_TRUE(QFile::exists(CfgFileName(ProgSettingsFolder, 0)));
}

// The image windows go into the headers with their placement, scroll
// position, tool type and magnifier, and come back from them.
TEST_F(CfgApplyTest, ImageWindowHeadersAreStoredAndApplied)
{
    testutil::TMessageCatcher Caught;
    ImgBuffSetSingleWindow(&MainImgBuff, false);
    ASSERT_FALSE(ImgBuffIsSingleForm(&MainImgBuff));
    ImgWndShow(&MainImgBuff, 0, true);
    ImgWndShow(&MainImgBuff, 1, true);
    TImgWnd *W = ImgGetWnd(&MainImgBuff, 1);
    ASSERT_TRUE(W);
    W->move(123, 87);
    MainImgBuff.ImgArr[1].OprHdrImg.CurrTypeTool = 10;
    auto *Magn = new QWidget;
    Magn->setGeometry(300, 310, 120, 110);
    ImgWndSetMagnifier(&MainImgBuff, 1, Magn);
    Magn->show();
    const QPoint MagnAt = Magn->pos(); // with its frame, as the window's own position
    tConfigProg &R = Ready(0);
    ASSERT_EQ(R.NumImgWnd, 2);
    const Config_H::tWndHdr &H = R.ImgWndHdrArr[1];
    EXPECT_EQ(H.t, 1);
    EXPECT_EQ(H.vs, -1);
    EXPECT_EQ(H.x, 123);
    EXPECT_EQ(H.y, 87);
    EXPECT_EQ(H.w, W->width());
    EXPECT_EQ(H.h, W->height());
    EXPECT_EQ(H.ws, 0);
    EXPECT_EQ(H.CurrToolType, 10);
    EXPECT_EQ(std::vector<int32_t>({H.MagnLeft, H.MagnTop, H.MagnWidth, H.MagnHeight, H.MagnVis}),
              std::vector<int32_t>({MagnAt.x(), MagnAt.y(), 120, 110, -1}));

    W->move(5, 6);
    MainImgBuff.ImgArr[1].OprHdrImg.CurrTypeTool = 1;
    Magn->setGeometry(1, 2, 30, 40);
    Magn->hide();
    CfgApply(0);
    W = ImgGetWnd(&MainImgBuff, 1);
    ASSERT_TRUE(W);
    EXPECT_EQ(W->pos(), QPoint(123, 87));
    EXPECT_EQ(MainImgBuff.ImgArr[1].OprHdrImg.CurrTypeTool, 10);
    if (QWidget *M = ImgWndGetMagnifier(&MainImgBuff, 1)) {
        EXPECT_EQ(M->pos(), MagnAt);
        EXPECT_EQ(M->size(), QSize(120, 110));
        EXPECT_TRUE(M->isVisible());
    }
    // A header without a size leaves the form alone.
    Config_H::tWndHdr Empty;
    Empty.x = 1;
    WndHdrToForm(W, Empty);
    EXPECT_EQ(W->pos(), QPoint(123, 87));
}

// The files of the panorama, print and database settings, "%" in the folder
// kept; a common "Database.xml" wins over the configuration's.
TEST_F(CfgApplyTest, PerConfigurationFiles)
{
    testutil::TMessageCatcher Caught;
    DBConfigFile.clear();
    Ready(1);
    CfgApply(1);
    EXPECT_EQ(PanormConfigFile, ProgSettingsFolder + "Panorama_2.xml");
    EXPECT_EQ(PrintSettingsFile, ProgSettingsFolder + "PrintCfg_2.xml");
    EXPECT_EQ(DBConfigFile, ProgSettingsFolder + "Database_2.xml");

    DBConfigFile.clear();
    QFile F(ProgSettingsFolder + "Database.xml");
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.close();
    CfgApply(1);
    EXPECT_TRUE(DBConfigFile.isEmpty());
}

// The gallery windows' layout is written with the settings files of the
// configuration and comes back when it is applied.
TEST_F(CfgApplyTest, GalleryLayoutStoredAndApplied)
{
    testutil::TMessageCatcher Caught;
    Ready(1);
    GalleryCreateWnd(1, 0);
    QWidget *W = nullptr;
    ASSERT_TRUE(GalleryGetForm(1, 0, W));
    W->move(30, 40);
    W->resize(500, 380);
    ASSERT_FALSE(MainExtraSettingsWriters.empty());
    for (const auto &Write : MainExtraSettingsWriters)
        Write(ProgSettingsFolder, 2);
    EXPECT_TRUE(QFileInfo::exists(ProgSettingsFolder + "GlrConfig_2.xml"));
    W->move(200, 100);
    W->resize(300, 250);
    CfgApply(1);
    EXPECT_EQ(W->pos(), QPoint(30, 40));
    EXPECT_EQ(W->size(), QSize(500, 380));
    GalleryFree(1, 0);
}

// The print object's settings go with the configuration's files too.
TEST_F(CfgApplyTest, PrintSettingsStoredAndApplied)
{
    testutil::TMessageCatcher Caught;
    Ready(1);
    MainCreatePrintObject();
    ASSERT_TRUE(PrintObject);
    PrintObject->SetMargin(pmLeft, 11);
    PrintObject->SetFieldChecked(PrintObject->GetFieldIndex("Mean"), false);
    PrintObject->SetComment(3, QStringLiteral("kept with the configuration"));
    for (const auto &Write : MainExtraSettingsWriters)
        Write(ProgSettingsFolder, 2);
    ASSERT_TRUE(QFileInfo::exists(ProgSettingsFolder + "PrintCfg_2.xml"));
    PrintObject->SetMargin(pmLeft, 5);
    PrintObject->SetFieldChecked(PrintObject->GetFieldIndex("Mean"), true);
    PrintObject->SetComment(3, QString());
    CfgApply(1);
    EXPECT_EQ(PrintObject->Margin(pmLeft), 11);
    EXPECT_FALSE(PrintObject->GetFieldChecked(PrintObject->GetFieldIndex("Mean")));
    EXPECT_EQ(PrintObject->GetComment(3), "kept with the configuration");
}

// The panorama settings are written with the configuration's files and come
// back when it is applied; a window stored open is asked to open again.
TEST_F(CfgApplyTest, PanoramaSettingsStoredAndApplied)
{
    testutil::TMessageCatcher Caught;
    Ready(1);
    PanormShowForm(true, true);
    Overlapping = 17;
    ZoomPnrm = 8;
    NxPnrm = 3;
    UseAlphaMode = true;
    for (const auto &Write : MainExtraSettingsWriters)
        Write(ProgSettingsFolder, 2);
    ASSERT_TRUE(QFileInfo::exists(ProgSettingsFolder + "Panorama_2.xml"));
    PanormFormDone();
    PanormConfigDefaults();
    CfgApply(1);
    EXPECT_EQ(Overlapping, 17);
    EXPECT_EQ(ZoomPnrm, 8);
    EXPECT_EQ(NxPnrm, 3);
    EXPECT_TRUE(UseAlphaMode);
    int32_t Reopen = 0;
    for (const tMessageEP &M : EvtQueueItems())
        Reopen += M.EventID == EvtCmdShowPanorama && M.nPrm2 == -1 && M.nPrm3 == 1;
    EXPECT_EQ(Reopen, 1);
    PanormConfigDefaults();
}

} // namespace
