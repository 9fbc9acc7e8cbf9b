// The command dispatcher: range commands, caption, last session and the
// command line a second start hands over.
#include "MainRunFixture.h"

#include "FileDialogDriver.h"

#include "TestUtil.h"
#include "../panorama/KnownPanorama.h"
#include "app/Settings_U.h"
#include "database/DataBase_F.h"
#include "core/Array_L.h"
#include "core/Config_H.h"
#include "files/ImgFile_L.h"
#include "graphs/SpcBuff_U.h"
#include "graphs/SpcFile_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagebuffer/Img_L.h"
#include "imagewindow/ImgWnd_F.h"
#include "imagewindow/ImgWnd_U.h"
#include "platform/FormatSettings.h"
#include "panorama/Panorm_F.h"
#include "panorama/PanormTiles_L.h"
#include "print/TxtBuff_L.h"
#include "services/FileDlgWin_L.h"
#include "services/Resource_F.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidget>

#include <cmath>

namespace {

TEST(MainRangeArithmetic, BrightnessAndContrast)
{
    struct TCase {
        bool Brightness;
        double V, ZMin, ZMax, Lo, Hi;
        bool Ok;
        double WantLo, WantHi;
    };
    const TCase Cases[] = {
        // v = 100 centres the range on the middle of the data range
        {true, 100, 0, 1000, 0, 100, true, 450, 550},
        // v = 0 puts the centre at the data maximum, beyond 200 at the minimum
        {true, 0, 0, 1000, 0, 100, true, 950, 1050},
        {true, 250, 0, 1000, 0, 100, true, -50, 50},
        // a range that would turn over or vanish leaves the image alone
        {true, 100, 0, 1000, 5, 5, false, 5, 5},
        // moved ranges are held inside the single range
        {true, 0, 0, 3.4e38, 3e38, 3.4e38, true, 3.4e38 - 0.2e38, 3.4e38},
        // v = 200 narrows to 1/256 of the data range around the centre
        {false, 200, 0, 2560, 100, 300, true, 195, 205},
        {false, 0, 0, 2560, 100, 300, true, -1080, 1480},
        {false, -5, 0, 2560, 100, 300, true, -1080, 1480},
        {false, 100, 10, 10, 0, 1, false, 0, 1},
    };
    for (const TCase &C : Cases) {
        double Lo = C.Lo, Hi = C.Hi;
        const bool Ok = C.Brightness ? MainBrightnessRange(C.V, C.ZMin, C.ZMax, Lo, Hi)
                                     : MainContrastRange(C.V, C.ZMin, C.ZMax, Lo, Hi);
        SCOPED_TRACE(testing::Message() << C.Brightness << " v=" << C.V);
        EXPECT_EQ(Ok, C.Ok);
        EXPECT_NEAR(Lo, C.WantLo, std::fabs(C.WantLo) * 1e-12 + 1e-9);
        EXPECT_NEAR(Hi, C.WantHi, std::fabs(C.WantHi) * 1e-12 + 1e-9);
    }
    double Lo = 0, Hi = 0;
    MainBitDepthRange(12, 3, 7, Lo, Hi);
    EXPECT_EQ(Hi, 4095);
    MainBitDepthRange(31, 3, 7, Lo, Hi);
    EXPECT_EQ(Hi, 2147483647.0);
    MainBitDepthRange(0, 3, 7, Lo, Hi);
    EXPECT_EQ(Lo, 3);
    EXPECT_EQ(Hi, 7);
    MainBitDepthRange(70, 3, 7, Lo, Hi);
    EXPECT_EQ(Hi, 7);
}

// 3028, 3029 and 3032 with image -1 touch the active and selected images only.
TEST_F(MainRun, RangeCommandsTouchActiveAndSelected)
{
    ImgBuffActivate(B, 2, 0);
    ImgSetSelected(B, 5, true);
    for (const int32_t Id : {EvtCmdBrightness, EvtCmdContrast, EvtCmdSetRange}) {
        SCOPED_TRACE(Id);
        for (int32_t J = 0; J < ImgBuffGetCount(B); ++J) {
            ImgSetVisRange(B, J, 10, 20);
            ImgSetRangeZ(B, J, 0, 1000);
        }
        B->ContrastMode = 2;
        Cmd(Id, B, -1, 100, 300, 400);
        for (int32_t J = 0; J < ImgBuffGetCount(B); ++J) {
            double Lo = 0, Hi = 0;
            ImgGetVisRange(B, J, Lo, Hi);
            EXPECT_EQ(Lo != 10, J == 2 || J == 5) << J;
        }
        EXPECT_EQ(B->ContrastMode, 8);
    }
    // Command 0 as buffer means the active buffer.
    ImgSetVisRange(B, 7, 0, 1);
    MainCommand(EvtCmdSetRange, 0, 7, 0, 0, 3, 4, 0);
    double Lo = 0, Hi = 0;
    ImgGetVisRange(B, 7, Lo, Hi);
    EXPECT_EQ(Hi, 4);
}

TEST_F(MainRun, BitDepthRangeCommand)
{
    ImgSetNumBits(B, 1, 12);
    B->ContrastMode = 0;
    Cmd(EvtCmdBitDepthRange, B, 1);
    double Lo = 0, Hi = 0;
    ImgGetVisRange(B, 1, Lo, Hi);
    EXPECT_EQ(Hi, 4095);
    ImgGetRangeZ(B, 1, Lo, Hi);
    EXPECT_EQ(Hi, 4095);
    EXPECT_EQ(B->ContrastMode, 8);
}

// Measurement > Statistics reports the active image into the text window.
TEST_F(MainRun, StatisticsCommandReportsTheActiveImage)
{
    TxtBuffLastTable = TStrGridTable();
    ImgBuffActivate(B, 1, 0);
    MainCommand(EvtCmdStatReport, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(TxtBuffLastTable.nLenY, 13);
    EXPECT_TRUE(TxtBuffLastTable.StrArray.at(0).at(0).endsWith(ImgGetName(B, 1)));
    TxtBuffDone();
}

// The program keeps the caption; a collapsed command loses nothing.
TEST_F(MainRun, CaptionCommandCollapses)
{
    QWidget Form;
    MainMsgTarget = &Form;
    Clear();
    MainPostCaption("first");
    MainPostCaption("second");
    EXPECT_EQ(QueuedId(EvtCmdCaption), 1);
    Drain();
    EXPECT_EQ(Form.windowTitle(), "second");
    EXPECT_EQ(MainCaptionText, "second");
}

TEST(MainCmdLine, Tokens)
{
    struct TCase {
        const char *Text;
        QStringList Tokens;
    };
    const TCase Cases[] = {
        {"", {}},
        {"  a  b\tc ", {"a", "b", "c"}},
        {"\"/file:/x y/z.tif\" /dir:/d", {"/file:/x y/z.tif", "/dir:/d"}},
        {"a\"b c\"d", {"ab cd"}},
        {"a \"\" b", {"a", "b"}},
        {"\"unclosed quote", {"unclosed quote"}},
        {"\"", {}},
    };
    for (const TCase &C : Cases)
        EXPECT_EQ(MainSplitCmdLine(QString::fromUtf8(C.Text)), C.Tokens) << C.Text;
    const QStringList Args{"/usr/bin/pictora viewer", "/file:/tmp/a b.tif", "plain", "", "/dir:/x\"y"};
    EXPECT_EQ(MainSplitCmdLine(MainJoinCmdLine(Args)),
              (QStringList{"/usr/bin/pictora viewer", "/file:/tmp/a b.tif", "plain", "/dir:/xy"}));
}

// A file manager's "Open with" passes plain paths: a path that names a file
// counts as "/file:" with its absolute path; options and names of nothing
// stay as they are.
TEST(MainCmdLine, PlainPathsCountAsFiles)
{
    const QString Dir = testutil::MakeTempFolder("plain paths");
    QDir().mkpath(Dir + "/sub dir");
    for (const char *N : {"/a b.tif", "/sub dir/c.tif"}) {
        QFile F(Dir + N);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    }
    struct TCase {
        QString Arg, Taken;
    };
    const TCase Cases[] = {
        {"a b.tif", "/file:" + Dir + "/a b.tif"},
        {"sub dir/../a b.tif", "/file:" + Dir + "/a b.tif"},
        {Dir + "/sub dir/c.tif", "/file:" + Dir + "/sub dir/c.tif"},
        {"/file:" + Dir + "/a b.tif", "/file:" + Dir + "/a b.tif"},
        {"/dir:" + Dir, "/dir:" + Dir},
        {"/mon:1", "/mon:1"},
        {"/restart", "/restart"},
        {"sub dir", "sub dir"},
        {Dir + "/missing.tif", Dir + "/missing.tif"},
        {"", ""},
    };
    for (const TCase &C : Cases)
        EXPECT_EQ(MainPlainPathsAsFiles({C.Arg}, Dir), QStringList{C.Taken}) << C.Arg.toStdString();
    // What the first start or a second one hands on opens.
    EXPECT_EQ(MainSplitCmdLine(MainJoinCmdLine(QStringList{"/usr/bin/pictora-viewer"} +
                                               MainPlainPathsAsFiles({"a b.tif"}, Dir))),
              (QStringList{"/usr/bin/pictora-viewer", "/file:" + Dir + "/a b.tif"}));
}

TEST_F(MainRun, PendingCommandLineOpensFilesAndFolders)
{
    QStringList Opened;
    QStringList Lists;
    const auto Program = MainOpenImageHook;
    MainOpenImageHook = [&](PImgBuffer Buff, int32_t Index, const QString &Name) {
        EXPECT_EQ(Buff, ActImgBuff);
        EXPECT_EQ(Index, ImgBuffGetActive(ActImgBuff));
        Opened.append(Name);
        if (Name == FileDlgFilesListReady)
            Lists = MainFilesToOpen;
        return true;
    };
    const QString Dir = testutil::MakeTempFolder("open dir");
    QDir().mkpath(Dir + "/sub");
    for (const char *N : {"/a.tif", "/b.JPG", "/sub/c.jpeg", "/d.png", "/e.txt"}) {
        QFile F(Dir + N);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    }
    MainHandOver(MainJoinCmdLine({QCoreApplication::applicationFilePath(), "/file:/tmp/one two.tif", "/dir:" + Dir,
                                  "/dir:" + Dir + "/missing", "/other"}));
    EXPECT_EQ(ProgPendingCmdLine.count("/file:"), 1);
    EXPECT_EQ(QueuedId(EvtCmdOpenPending), 1);
    Drain();
    EXPECT_EQ(Opened, (QStringList{"/tmp/one two.tif", FileDlgFilesListReady}));
    QStringList Names;
    for (const QString &F : Lists)
        Names.append(QFileInfo(F).fileName());
    Names.sort();
    EXPECT_EQ(Names, (QStringList{"a.tif", "b.JPG", "c.jpeg"}));
    MainOpenImageHook = Program;
}

// The program's own hook: a second start's "/file:" opens that file into
// the active image, and the files of a "/dir:" come as a list handed over
// (the path of files dropped on the Buffers window) into the next images;
// neither replaces an image that holds data.
TEST_F(MainRun, HandedOverFilesReallyOpen)
{
    const QString Dir = testutil::MakeTempFolder("hand over");
    ASSERT_TRUE(ImgBuffSetSize(B, 4, 6, 4, false, false));
    ImgBuffSelect(B, 1);
    tSaveImgInfo Info;
    for (const char *N : {"/one.tif", "/sub/a.tif", "/sub/b.tif"}) {
        QDir().mkpath(Dir + "/sub");
        Info.FileNameImg = Dir + N;
        ASSERT_TRUE(ImgFileSaveTiff(B, 3, itWord, Info));
    }
    // The saves wrote into image 4: every image is free again.
    ImgBuffClearAll(B, false);
    MainCreateRecentLists();
    MainHandOver(MainJoinCmdLine({QCoreApplication::applicationFilePath(), "/file:" + Dir + "/one.tif"}));
    Drain();
    EXPECT_EQ(ImgSlot(B, 1).OprHdrImg.DiskFileName, Dir + "/one.tif");
    EXPECT_EQ(MainRecentFiles()->GetRecentFile(1), Dir + "/one.tif");
    EXPECT_TRUE(ProgPendingCmdLine.isEmpty()) << "taken, so that the start-up's own 3236 opens it no second time";
    MainFreeRecentLists();
    const auto DiskNames = [&](int32_t From, int32_t To) {
        QStringList Disk;
        for (int32_t I = From; I <= To; ++I)
            Disk << QFileInfo(ImgSlot(B, I).OprHdrImg.DiskFileName).fileName();
        Disk.sort();
        return Disk;
    };
    // Image 2 holds one.tif: the folder goes into the free images after it.
    ImgBuffSelect(B, 0);
    MainHandOver(MainJoinCmdLine({QCoreApplication::applicationFilePath(), "/dir:" + Dir + "/sub"}));
    Drain();
    ASSERT_EQ(ImgBuffGetCount(B), 4);
    EXPECT_TRUE(ImgIsEmpty(B, 0));
    EXPECT_EQ(ImgSlot(B, 1).OprHdrImg.DiskFileName, Dir + "/one.tif");
    EXPECT_EQ(DiskNames(2, 3), (QStringList{"a.tif", "b.tif"}));
    // Every image from the active one on holds data: the buffer grows.
    ImgBuffSelect(B, 0);
    MainHandOver(MainJoinCmdLine({QCoreApplication::applicationFilePath(), "/dir:" + Dir + "/sub"}));
    Drain();
    ASSERT_EQ(ImgBuffGetCount(B), 6);
    EXPECT_EQ(ImgSlot(B, 1).OprHdrImg.DiskFileName, Dir + "/one.tif");
    EXPECT_EQ(DiskNames(2, 3), (QStringList{"a.tif", "b.tif"}));
    EXPECT_EQ(DiskNames(4, 5), (QStringList{"a.tif", "b.tif"}));
    EXPECT_TRUE(MainFilesToOpen.isEmpty());
    EXPECT_TRUE(Catcher.Messages.isEmpty()) << Catcher.Messages.join(",").toStdString();
}

// File > Open's window event runs the open dialog for the image it names.
TEST_F(MainRun, FileOpenEventAsksAndOpens)
{
    using namespace filedlgdriver;
    const QString Dir = testutil::MakeTempFolder("file open");
    ASSERT_TRUE(ImgBuffSetSize(B, 3, 6, 4, false, false));
    tSaveImgInfo Info;
    Info.FileNameImg = Dir + "/pick.tif";
    ASSERT_TRUE(ImgFileSaveTiff(B, 0, itWord, Info));
    const QString Saved = FileDlgPathToImages;
    FileDlgPathToImages = Dir + "/";
    TOpenDialogVo *D = ResourceModuleNeeded()->OpenDialogVo;
    D->SetFileName(QString());
    QString Title;
    OnDialog(*D, [&](QFileDialog &W) {
        Title = D->Title();
        TypeAndAccept(W, "pick.tif");
    });
    // The buffer's one window, as the start-up shows it.
    ASSERT_TRUE(ImgWndShow(B, 0, true));
    EXPECT_TRUE(EvtPostWnd(B, EvtWndOpenFile, 2));
    Drain();
    EXPECT_EQ(Title, "Open: image 3");
    EXPECT_EQ(ImgSlot(B, 2).OprHdrImg.DiskFileName, Dir + "/pick.tif");
    EXPECT_EQ(ImgBuffGetActive(B), 2);
    // The user sees what was opened: the window shows the opened image.
    TImgWnd *W = ImgGetWnd(B, 2);
    ASSERT_NE(W, nullptr);
    EXPECT_TRUE(W->isVisible());
    EXPECT_EQ(W->Tag(), 2);
    FileDlgPathToImages = Saved;
}

class MainSession : public MainRun {
protected:
    void SetUp() override
    {
        MainRun::SetUp();
        Saved = ProgSettingsRoot;
        ProgSettingsRoot = testutil::MakeTempFolder("session") + "/";
        File = ProgSettingsRoot + "Session.xml";
    }
    void TearDown() override
    {
        MainHasRestoreDataHook = SavedHas;
        MainRestoreImagesHook = SavedRestore;
        ProgSettingsRoot = Saved;
        MainRun::TearDown();
    }
    void Write(const QString &Session)
    {
        QFile F(File);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(("<?xml version=\"1.0\"?>\n<PictoraViewer><Session>" + Session + "</Session></PictoraViewer>").toUtf8());
    }
    QString Read()
    {
        QFile F(File);
        return F.open(QIODevice::ReadOnly) ? QString::fromUtf8(F.readAll()) : QString();
    }
    QString Saved;
    QString File;
    const std::function<bool(double)> SavedHas = MainHasRestoreDataHook;
    const std::function<void(double)> SavedRestore = MainRestoreImagesHook;
};

TEST_F(MainSession, LastSessionDecidesRestore)
{
    std::vector<double> Restored;
    double AskedFor = 0;
    MainHasRestoreDataHook = [&](double T) {
        AskedFor = T;
        return true;
    };
    MainRestoreImagesHook = [&](double T) { Restored.push_back(T); };
    struct TCase {
        QString Session;
        bool Restore;
        int Questions;
    };
    const TCase Cases[] = {
        {"<LastStart>45000,5</LastStart><AutoRestore>true</AutoRestore>", true, 0},
        {"<LastStart>45000.5</LastStart><AutoRestore>False</AutoRestore>", false, 0},
        {"<LastStart>45000.5</LastStart>", false, 1}, // asked; the catcher says no
        {"<Other>1</Other>", false, 0},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Session.toStdString());
        Restored.clear();
        Catcher.Messages.clear();
        Write(C.Session);
        Cmd(EvtCmdLastSession, B, 0);
        EXPECT_EQ(Restored.size(), C.Restore ? 1u : 0u);
        if (C.Restore) {
            EXPECT_EQ(Restored[0], 45000.5);
        }
        EXPECT_EQ(Catcher.Messages.size(), C.Questions);
        // A new session file with this start.
        const QString Now = Read();
        EXPECT_TRUE(Now.contains("<PictoraViewer>")) << Now.toStdString();
        EXPECT_TRUE(Now.contains("<LastStart>")) << Now.toStdString();
        EXPECT_FALSE(Now.contains("AutoRestore")) << Now.toStdString();
    }
    EXPECT_EQ(AskedFor, 45000.5);
    QFile::remove(File);
    Cmd(EvtCmdLastSession, B, 0);
    double T = 0;
    const QString Now = Read();
    const qsizetype A = Now.indexOf("<LastStart>") + 11;
    ASSERT_TRUE(MainParseSessionTime(Now.mid(A, Now.indexOf("</LastStart>") - A), T));
    EXPECT_NEAR(T, PlatNow(), 1.0 / 24);
}

} // namespace

namespace {

// The graph buffer window's save commands: the active spectrum, the selected
// ones in one file, each selected one in its own numbered file.
TEST_F(MainRun, SpectrumSaveCommandsAskOnceAndWrite)
{
    using namespace filedlgdriver;
    const QString Dir = testutil::MakeTempFolder("spectra save");
    SpcBuffInit();
    const int32_t h = SpcBuffGetHandle();
    for (const char *N : {"a.spt", "b.spt", "c.spt"})
        ASSERT_TRUE(SpcBuffAddCurve(-1, -1, {0, 1}, {1, 2}, QString::fromLatin1(N), {}, {}, {}));
    SpcBuffSetSelected(h, 0, 0, true);
    SpcBuffSetSelected(h, 0, 2, true);
    TSaveDialogVo *D = ResourceModuleNeeded()->SaveDialogVo;
    D->SetInitialDir(Dir);
    const std::pair<intptr_t, const char *> Cmds[] = {
        {EvtCmdSpcSaveActive, "active.spt"}, {EvtCmdSpcSaveGroup, "group.spt"}, {EvtCmdSpcSaveSeries, "each.spt"}};
    for (const auto &[Cmd, Name] : Cmds) {
        OnDialog(*D, [Name = Name](QFileDialog &W) { TypeAndAccept(W, Name); });
        EXPECT_TRUE(MainCommand(Cmd, 0, 0, 0, 0, 0, 0, 0));
    }
    EXPECT_EQ(SpcFileCount(Dir + "/active.spt"), 1);
    EXPECT_EQ(SpcFileCount(Dir + "/group.spt"), 2);
    EXPECT_EQ(SpcFileCount(Dir + "/each.spt"), 1);
    EXPECT_EQ(SpcFileCount(Dir + "/each_1.spt"), 1);
    EXPECT_FALSE(QFile::exists(Dir + "/each_2.spt"));
    SpcBuffDone();
}

} // namespace

namespace {

// Image > Panorama's command shows the panorama window, made on demand.
TEST_F(MainRun, PanoramaCommandShowsTheWindow)
{
    PanormFormDone();
    EvtPost(CommonServerID, EvtCmdShowPanorama, 0, -1, 1);
    Drain();
    ASSERT_TRUE(PanoramForm);
    EXPECT_TRUE(PanoramForm->isVisible());
    EXPECT_TRUE(PanormIsVisible());
    PanormFormDone();
    EXPECT_FALSE(PanormIsVisible());
}

// Four 1024 x 1024 16-bit tiles cut at (0, 0), (700, 0), (0, 700) and
// (700, 700) of one 1724 x 1724 texture overlap by 31.6 %. Opened by a
// second start's "/dir:" into the free images after three of other sizes,
// selected, and placed, aligned and stitched through the panorama window's
// own controls at the most overlap it accepts, 30 %: every tile lies at its
// cut, and the stitch is the source.
TEST_F(MainRun, TilesOfAFolderStitchThroughThePanoramaWindow)
{
    const QString Dir = testutil::MakeTempFolder("tiles");
    const TPoint Cuts[4] = {{0, 0}, {700, 0}, {0, 700}, {700, 700}};
    ASSERT_TRUE(ImgBuffSetSize(B, 1, 8, 8, false, false));
    ASSERT_TRUE(ImgSetSize(B, 0, 1024, 1024, itWord));
    for (int32_t T = 0; T < 4; ++T) {
        const int32_t H = ImgGetDataHandle(B, 0);
        {
            const TArrSession S(H, ArrSessionWrite);
            for (int32_t Y = 0; Y < 1024; ++Y)
                for (int32_t X = 0; X < 1024; ++X)
                    ArrPutDoubleXY(H, X, Y, testutil::SourceValue(Cuts[T].X + X, Cuts[T].Y + Y));
        }
        tSaveImgInfo Info;
        Info.FileNameImg = Dir + QString("/tile %1.tif").arg(T + 1);
        ASSERT_TRUE(ImgFileSaveTiff(B, 0, itWord, Info));
    }
    // Images of other sizes and types come first.
    ImgBuffClearAll(B, false);
    ASSERT_TRUE(ImgBuffSetSize(B, 3, 8, 8, false, false));
    const struct {
        int32_t W, H, Type;
    } Others[3] = {{2048, 2048, itWord}, {320, 240, itByte}, {512, 512, itFloat32}};
    for (int32_t I = 0; I < 3; ++I) {
        ASSERT_TRUE(ImgSetSize(B, I, Others[I].W, Others[I].H, Others[I].Type));
        const int32_t H = ImgGetDataHandle(B, I);
        const TArrSession S(H, ArrSessionWrite);
        ArrFillDouble(H, 7 + I);
    }
    ImgBuffSelect(B, 0);
    MainHandOver(MainJoinCmdLine({QCoreApplication::applicationFilePath(), "/dir:" + Dir}));
    Drain();
    std::vector<int32_t> Tiles;
    for (int32_t T = 0; T < 4; ++T)
        for (int32_t I = 0; I < ImgBuffGetCount(B); ++I)
            if (QFileInfo(ImgSlot(B, I).OprHdrImg.DiskFileName).fileName() == QString("tile %1.tif").arg(T + 1))
                Tiles.push_back(I);
    ASSERT_EQ(Tiles.size(), 4u);
    EXPECT_GE(Tiles[0], 3);
    for (const int32_t I : Tiles)
        ImgSetSelected(B, I, true);

    EvtPost(CommonServerID, EvtCmdShowPanorama, 0, -1, 1);
    Drain();
    ASSERT_TRUE(PanoramForm);
    TPanoramForm *F = PanoramForm;
    F->btnNxImg->setValue(2);
    F->btnNyImg->setValue(2);
    F->edPercentPnrm->setText("45");
    QTest::keyClick(F->edPercentPnrm, Qt::Key_Return);
    EXPECT_EQ(F->edPercentPnrm->text(), "30");
    F->btnPlacePnrm->click();
    ASSERT_EQ(PnrmTileCount, 4);
    F->btnMount->click();
    Drain();
    TPoint Origin;
    ImgGetMountShift(B, Tiles[0], Origin.X, Origin.Y);
    for (int32_t T = 1; T < 4; ++T) {
        TPoint At, Cell;
        ImgGetMountShift(B, Tiles[size_t(T)], At.X, At.Y);
        PanormCellOrigin(T % 2, T / 2, Cell.X, Cell.Y);
        EXPECT_EQ(TPoint({At.X - Origin.X + Cell.X, At.Y - Origin.Y + Cell.Y}), Cuts[T]) << "tile " << T;
    }
    const int32_t Before = ImgBuffGetCount(B);
    F->btnBuildPnrmImage->click();
    Drain();
    int32_t Result = -1;
    for (int32_t I = 0; I < ImgBuffGetCount(B); ++I) {
        int32_t W = 0, H = 0;
        ImgGetSize(B, I, W, H);
        if (W == 1724 && H == 1724)
            Result = I;
    }
    ASSERT_GE(Result, 0) << "no stitch of 1724 x 1724 among " << ImgBuffGetCount(B) << " images, " << Before
                         << " before";
    const int32_t H = ImgGetDataHandle(B, Result);
    const TArrSession S(H, ArrSessionRead);
    int32_t Wrong = 0;
    for (int32_t Y = 0; Y < 1724; Y += 3)
        for (int32_t X = 0; X < 1724; X += 3) {
            double V = 0;
            ArrGetDoubleXY(H, X, Y, V);
            Wrong += V != testutil::SourceValue(X, Y);
        }
    EXPECT_EQ(Wrong, 0);
    EXPECT_TRUE(Catcher.Messages.isEmpty()) << Catcher.Messages.join(";").toStdString();
    PanormFormDone();
}

} // namespace

namespace {

// File > Database's command shows the database window, made on demand; the
// settings file then takes its layout from it.
TEST_F(MainRun, DatabaseCommandShowsTheWindow)
{
    delete DataBaseForm.data();
    EvtPost(CommonServerID, EvtCmdShowDatabase, 0, -1);
    Drain();
    ASSERT_TRUE(DataBaseForm);
    EXPECT_TRUE(DataBaseForm->isVisible());
    EXPECT_EQ(DBConfigWindow, DataBaseForm.data());
    delete DataBaseForm.data();
    EXPECT_EQ(DBConfigWindow, nullptr);
}

} // namespace
