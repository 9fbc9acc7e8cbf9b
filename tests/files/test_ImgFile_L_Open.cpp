// Opening image files into a buffer, and what the dialogs' preview panes
// show of a file: own files from the program's writer, foreign ones from
// ImageMagick.
#include "files/FileFormat_L.h"
#include "files/ImgFile_L.h"

#include "FileDialogDriver.h"
#include "ForeignFixtures.h"
#include "ImgFileTest.h"
#include "MessageBoxDriver.h"
#include "MessageCatcher.h"
#include "TestUtil.h"

#include "app/Settings_U.h"
#include "core/Array_L.h"
#include "core/Events_H.h"
#include "core/Metric_H.h"
#include "files/ImgCnvr_L.h"
#include "files/ImgTiff_L.h"
#include "measure/ImgCalibr_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgMetric_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagebuffer/Img_L.h"
#include "platform/SpecialFolders.h"
#include "services/LanguageTranslator_L.h"
#include "services/PreviewFrame_F.h"
#include "services/Resource_F.h"
#include "tools/ImgTool_L.h"

#include <QtCore/QFile>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTextEdit>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using testutil::ImgTestFill;
using testutil::ImgTestPixels;
using testutil::TRecEvent;

// ---------------------------------------------------------------------------
// Tables

TEST(ImgFileOpenTables, ReaderCodesSeriesKindsAndFilter)
{
    const struct {
        const char *Name;
        int32_t Code, Kind;
    } Cases[] = {{"a.tif", 2, 1},   {"a.TIFF", 1, 0}, {"a.isg", 3, 0}, {"a.Fis", 4, 0}, {"a.fii", 5, 0},
                 {"a.FIW", 6, 0},   {"a.bmp", 7, 0},  {"a.spe", 8, 0}, {"a.psi", 9, 0}, {"a.rawvo", 10, 2},
                 {"a.isr", 1, 3},   {"a.FSI", 1, 4},  {"a.jpg", 1, 0}, {"noext", 1, 0}, {"/x.tif/y", 1, 0}};
    for (const auto &C : Cases) {
        EXPECT_EQ(ImgFileReaderCode(C.Name), C.Code) << C.Name;
        EXPECT_EQ(ImgFileSeriesKind(C.Name), C.Kind) << C.Name;
    }
    // The own entries as they stand, then the foreign formats.
    const QString F = ImgFileOpenFilter();
    EXPECT_TRUE(F.startsWith("All supported files (*.*)|*.*|TIFF files (*.tif;*.tiff)|*.TIF;*.TIFF|"
                             "Image Single (*.isg)|*.ISG|File Image Single (*.fis)|*.FIS|"
                             "File Image Integer (16 bit)(*.fii)|*.FII|File Image Word (16 bit)(*.fiw)|*.FIW|"
                             "Windows bitmap(*.bmp) as B/W|*.BMP|Import from WinSpec (*.spe)|*.SPE|"
                             "Import from CCDView (*.psi)|*.PSI|Raw Image format  (*.rawvo)|*.RAWVO;|"))
        << F.toStdString();
    EXPECT_GT(F.size(), 400);
}

TEST(ImgFileOpenTables, HeaderStatisticsAreUsedOnlyWhenPlausible)
{
    const struct {
        bool Defined;
        double Min, Max, Sum;
        int32_t Bits;
        bool Valid;
    } Cases[] = {
        {true, 1, 200, 5, 8, true},      {false, 1, 200, 5, 8, false}, {true, 3, 3, 5, 8, false},
        {true, 1, 200, 0, 8, false},     {true, 1, 257, 5, 8, false},  {true, 1, 256, 5, 8, true},
        {true, 1, 70000, 5, 16, false},  {true, 1, 9, 5, 17, false},   {true, 1, 9, 5, -1, false},
        {true, -5, 0.5, 5, 0, true},
    };
    for (const auto &C : Cases) {
        TDataHdrImg H;
        H.bIsStatDefined = C.Defined;
        H.StatPrm.Min = C.Min;
        H.StatPrm.Max = C.Max;
        H.StatPrm.Sum = C.Sum;
        H.NumBits = C.Bits;
        EXPECT_EQ(ImgHdrStatIsValid(H), C.Valid) << C.Min << ".." << C.Max << " bits " << C.Bits;
    }
}

// ---------------------------------------------------------------------------
// The open flow

class ImgFileOpenTest : public testutil::TImgFileTest {
protected:
    // A one-page own TIFF of image I, filled with Seed.
    QString OwnTiff(int32_t I, int Seed, const QString &Name)
    {
        ImgTestFill(Buff, I, Seed);
        tSaveImgInfo Info;
        Info.FileNameImg = Dir + Name;
        EXPECT_TRUE(ImgFileSaveTiff(Buff, I, itWord, Info));
        return Info.FileNameImg;
    }
    // A 3-page own TIFF of images 0..2, filled with Seed + i.
    QString Series(const QString &Name, int Seed = 1)
    {
        for (int32_t I = 0; I < 8; ++I)
            ImgSetSelected(Buff, I, I < 3);
        for (int32_t I = 0; I < 3; ++I)
            ImgTestFill(Buff, I, Seed + I);
        EXPECT_TRUE(ImgFileSaveSeries(Buff, Dir + Name, false));
        for (int32_t I = 0; I < 8; ++I)
            ImgSetSelected(Buff, I, false);
        return Dir + Name;
    }
    PImgBuffer Ten() { return FBuffs.New("TEN", 10, 7, 5, itWord); }
    static QString Name(PImgBuffer B, int32_t I) { return ImgGetName(B, I); }
    static QString Disk(PImgBuffer B, int32_t I) { return B->ImgArr[size_t(I)].OprHdrImg.DiskFileName; }
    // The slots the buffer events Id name, in order.
    std::vector<intptr_t> SlotsOf(const std::vector<TRecEvent> &Events, intptr_t Id)
    {
        std::vector<intptr_t> R;
        for (const TRecEvent &E : Events)
            if (E.Id == Id)
                R.push_back(E.P2);
        return R;
    }
};

TEST_F(ImgFileOpenTest, RefusalsChangeNothing)
{
    testutil::TMessageCatcher Msgs;
    const QString File = OwnTiff(0, 3, "one.tif");
    const QByteArray Before = ImgTestPixels(Buff, 2);
    FEvents.Delivered();
    ImgSetLocked(Buff, 2, true);
    EXPECT_FALSE(ImgFileOpen(Buff, 2, File));
    EXPECT_EQ(Msgs.Messages, QStringList{"Can not open in locked image."});
    ImgSetLocked(Buff, 2, false);
    Msgs.Messages.clear();
    EXPECT_FALSE(ImgFileOpen(Buff, 2, Dir + "missing.tif"));
    ImgFileOpenList().clear();
    EXPECT_FALSE(ImgFileOpen(Buff, 2, "files_list_is_ready"));
    EXPECT_FALSE(ImgFileOpen(Buff, 99, File));
    EXPECT_TRUE(Msgs.Messages.isEmpty());
    EXPECT_EQ(ImgTestPixels(Buff, 2), Before);
    EXPECT_TRUE(FEvents.Delivered().empty());
}

// A named own TIFF of three pages fills three images named after the file;
// every page posts 1003 and 1054, the last one 1025 once.
TEST_F(ImgFileOpenTest, SeriesFillsConsecutiveImagesNamedAfterTheFile)
{
    const QString File = Series("ser.tif");
    const QByteArray Page2 = ImgTestPixels(Buff, 2);
    // Each page carries the name its image had.
    ImgSetNameText(Buff, 4, "x");
    ImgToolCreate(Buff, 0, ttCircle, -1);
    FEvents.Delivered();
    ASSERT_TRUE(ImgFileOpen(Buff, 4, " " + File));
    for (int32_t I = 4; I < 7; ++I) {
        EXPECT_EQ(Name(Buff, I), Name(Buff, I - 4));
        EXPECT_EQ(Disk(Buff, I), File);
        EXPECT_EQ(Buff->ImgArr[size_t(I)].DataHdrImg.UnitX, DefMetricUnit);
        // Only the Cursor and what the buffer shows stay visible.
        for (const TToolImgPtr &T : Buff->ImgArr[size_t(I)].OprHdrImg.ToolImgArr)
            if (T && T->TypeTool != ttCursor && T->TypeTool != ttMetric) {
                EXPECT_FALSE(T->Visible) << "tool type " << T->TypeTool;
            }
    }
    EXPECT_EQ(ImgTestPixels(Buff, 6), Page2);
    EXPECT_TRUE(Disk(Buff, 7).isEmpty());
    const auto Events = FEvents.Delivered();
    EXPECT_EQ(SlotsOf(Events, EvtBufImgResized), (std::vector<intptr_t>{4, 5, 6}));
    EXPECT_EQ(SlotsOf(Events, EvtBufImgLoaded), (std::vector<intptr_t>{4, 5, 6}));
    EXPECT_EQ(SlotsOf(Events, EvtBufPasted), (std::vector<intptr_t>{6}));
}

// A series that runs past the buffer's end stops there, passing locked
// images; it never wraps over what it loaded or leaves the buffer.
TEST_F(ImgFileOpenTest, SeriesStopsAtTheEndAndPassesLockedImages)
{
    const QString File = Series("ser.tif");
    ImgSetLocked(Buff, 6, true);
    const QByteArray Locked = ImgTestPixels(Buff, 6);
    EXPECT_TRUE(ImgFileOpenSeries(Buff, File, 5));
    EXPECT_EQ(Name(Buff, 5), Name(Buff, 0));
    EXPECT_EQ(Name(Buff, 7), Name(Buff, 1));
    EXPECT_EQ(Disk(Buff, 7), File);
    EXPECT_EQ(ImgTestPixels(Buff, 6), Locked);
    EXPECT_EQ(ImgBuffGetCount(Buff), 8);
    EXPECT_FALSE(ImgFileOpenSeries(Buff, File, 8));

    // Pages the imaging library reads follow the same rule, named after the
    // file with the page number.
    const QString Gif = Dir + "anim.gif";
    foreign::Convert({"-size", "4x3", "xc:red", "xc:blue", "xc:lime", Gif});
    ImgSetLocked(Buff, 1, true);
    EXPECT_TRUE(ImgFileOpenSeries(Buff, Gif, 0));
    EXPECT_EQ(Name(Buff, 0), "anim 01");
    EXPECT_EQ(Name(Buff, 2), "anim 02");
    EXPECT_EQ(Name(Buff, 3), "anim 03");
    EXPECT_EQ(Buff->ImgArr[3].FileHdrImg.IndSeries, 2);
}

TEST_F(ImgFileOpenTest, FilesGoIntoUnlockedImagesAndTheBufferGrows)
{
    QStringList Files;
    for (int K = 0; K < 4; ++K)
        Files << OwnTiff(0, 10 + K, QString("f%1.tif").arg(K));
    const QByteArray Last = ImgTestPixels(Buff, 0);
    {
        SCOPED_TRACE("three files for image 5 with image 6 locked");
        PImgBuffer B = Ten();
        ImgSetLocked(B, 6, true);
        ImgFileOpenList() = Files.mid(0, 3);
        ASSERT_TRUE(ImgFileOpen(B, 5, ImgFileOpenListMarker));
        EXPECT_EQ(ImgBuffGetCount(B), 10);
        EXPECT_EQ(Name(B, 5), "f0");
        EXPECT_EQ(Name(B, 7), "f1");
        EXPECT_EQ(Name(B, 8), "f2");
        EXPECT_TRUE(Disk(B, 6).isEmpty());
        EXPECT_EQ(ImgBuffGetActive(B), 8);
    }
    {
        SCOPED_TRACE("four files for image 8 of ten");
        PImgBuffer B = Ten();
        ImgFileOpenList() = Files;
        FEvents.Delivered();
        ASSERT_TRUE(ImgFileOpen(B, 8, ImgFileOpenListMarker));
        ASSERT_EQ(ImgBuffGetCount(B), 12);
        for (int32_t I = 8; I < 12; ++I)
            EXPECT_EQ(Name(B, I), QString("f%1").arg(I - 8));
        EXPECT_EQ(ImgTestPixels(B, 11), Last);
        const auto Events = FEvents.Delivered();
        EXPECT_EQ(SlotsOf(Events, EvtBufImgLoaded), (std::vector<intptr_t>{8, 9, 10, 11}));
        EXPECT_EQ(SlotsOf(Events, EvtBufPasted), (std::vector<intptr_t>{11}));
    }
}

// One image read: its events in the order the windows expect them.
TEST_F(ImgFileOpenTest, OneImageIsSetUpAndAnnounced)
{
    const QString File = OwnTiff(0, 5, "one.tif");
    const QByteArray Pixels = ImgTestPixels(Buff, 0);
    FEvents.Delivered();
    ASSERT_TRUE(ImgFileOpen(Buff, 3, File));
    EXPECT_EQ(ImgTestPixels(Buff, 3), Pixels);
    EXPECT_EQ(Name(Buff, 3), "one");
    EXPECT_EQ(ImgBuffGetActive(Buff), 3);
    double Lo = 0, Hi = 0;
    ImgGetRangeZ(Buff, 3, Lo, Hi);
    double Min = 0, Max = 0, Mean = 0;
    ImgGetMinMaxMean(Buff, 3, Min, Max, Mean);
    EXPECT_EQ(Lo, Min);
    EXPECT_EQ(Hi, Max);
    // From the last 1003 on, the buffer events of the slot come in this order.
    const std::vector<intptr_t> Want{EvtBufImgResized,    EvtBufToolChanging, EvtBufToolChanged,
                                     EvtBufStatusChanged, EvtBufToolsChanged, EvtBufHistRefresh,
                                     EvtBufImgCleared,    EvtBufImgLoaded,    EvtBufPasted};
    std::vector<intptr_t> Ids;
    for (const TRecEvent &E : FEvents.Delivered())
        if (!E.Window && E.P2 == 3 && std::find(Want.begin(), Want.end(), E.Id) != Want.end())
            Ids.push_back(E.Id);
    const auto Last = std::find(Ids.rbegin(), Ids.rend(), intptr_t(EvtBufImgResized));
    ASSERT_NE(Last, Ids.rend());
    EXPECT_EQ(std::vector<intptr_t>(Last.base() - 1, Ids.end()), Want);
}

// A file that fails among several says so once; the others load.
TEST_F(ImgFileOpenTest, AFailingFileIsReportedAndTheOthersLoad)
{
    const QString A = OwnTiff(0, 1, "a.tif");
    const QString Broken = Dir + "broken.jpg";
    foreign::WriteBytes(Broken, QByteArray("\xFF\xD8\xFF\xE0 not really", 15));
    const QString C = OwnTiff(0, 2, "c.tif");
    testutil::TMessageCatcher Msgs;
    ImgFileOpenList() = QStringList{A, Broken, C};
    EXPECT_TRUE(ImgFileOpen(Buff, 0, ImgFileOpenListMarker));
    ASSERT_EQ(Msgs.Messages.size(), 1);
    EXPECT_TRUE(Msgs.Messages[0].startsWith("Can not open file|" + Broken)) << Msgs.Messages[0].toStdString();
    EXPECT_EQ(Name(Buff, 0), "a");
    EXPECT_EQ(Name(Buff, 2), "c");
}

// A file read only in part opens with what was read, and a warning box
// names it; a whole file opens without a box.
TEST_F(ImgFileOpenTest, ATruncatedFileOpensWithAWarningBox)
{
    const QString Jpg = Dir + "whole.jpg", Bmp = Dir + "whole.bmp";
    foreign::Convert({"-size", "128x128", "gradient:white-black", "-quality", "95", Jpg});
    foreign::Convert({"-size", "20x16", "gradient:red-blue", "-type", "TrueColor", "BMP3:" + Bmp});
    const QByteArray J = foreign::FileBytes(Jpg), B = foreign::FileBytes(Bmp);
    foreign::WriteBytes(Dir + "cut.jpg", J.left(J.size() / 2));
    foreign::WriteBytes(Dir + "cut.bmp", B.left(B.size() / 2));
    const struct {
        QString File;
        bool Cut;
        int32_t W, H;
    } Cases[] = {{Jpg, false, 128, 128}, {Dir + "cut.jpg", true, 128, 128}, {Dir + "cut.bmp", true, 20, 16}};
    MsgCreateForm();
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.File.toStdString());
        int Shown = 0;
        QString Text;
        const QPointer<QTimer> Watch = testutil::OnMessageBox(
            [&](TMessagesForm &F) {
                ++Shown;
                Text = F.lblMsg->text();
                F.btnMsg1->click();
            },
            true);
        ASSERT_TRUE(ImgFileOpen(Buff, 2, C.File));
        delete Watch.data();
        EXPECT_EQ(Shown, C.Cut ? 1 : 0);
        if (C.Cut) {
            EXPECT_TRUE(Text.contains(C.File)) << Text.toStdString();
            EXPECT_TRUE(Text.contains(QLatin1String(TiffTextTruncated))) << Text.toStdString();
        }
        EXPECT_FALSE(MessagesForm && MessagesForm->isVisible());
        EXPECT_EQ(ArrGetWidth(Buff->ImgArr[2].hImgZ), C.W);
        EXPECT_EQ(ArrGetHeight(Buff->ImgArr[2].hImgZ), C.H);
    }
}

// Nothing read is a failure: each file says why, and no file joins the
// recent list, also when a page callback skips every page.
TEST_F(ImgFileOpenTest, NothingReadIsAFailureAndNoRecentEntry)
{
    const QString Broken = Dir + "broken.jpg";
    foreign::WriteBytes(Broken, QByteArray("\xFF\xD8\xFF\xE0 not really", 15));
    const QString Empty = Dir + "empty.png";
    foreign::WriteBytes(Empty, QByteArray("\x89PNG", 4));
    const QString File = Series("ser.tif");
    QStringList Recent;
    ImgFileAddRecentHook = [&Recent](const QString &F) { Recent << F; };
    const struct TUnhook {
        ~TUnhook() { ImgFileAddRecentHook = nullptr; }
    } Unhook;
    testutil::TMessageCatcher Msgs;

    ImgFileOpenList() = QStringList{Broken, Empty};
    EXPECT_FALSE(ImgFileOpen(Buff, 0, ImgFileOpenListMarker));
    ASSERT_EQ(Msgs.Messages.size(), 2);
    EXPECT_TRUE(Msgs.Messages[0].startsWith("Can not open file|" + Broken));
    EXPECT_TRUE(Msgs.Messages[1].startsWith("Can not open file|" + Empty));
    EXPECT_FALSE(ImgFileOpen(Buff, 0, Broken));

    const TImgFilePageProc SkipAll = [](const QString &, int32_t &, int32_t) { return false; };
    EXPECT_FALSE(ImgFileOpen(Buff, 4, File, true, 0, true, SkipAll));
    EXPECT_TRUE(Recent.isEmpty()) << Recent.join(',').toStdString();

    // Something read: the file is remembered.
    EXPECT_TRUE(ImgFileOpen(Buff, 4, File));
    EXPECT_EQ(Recent, QStringList{File});
}

// A legacy file's stored zoom code becomes a zoom step; a code out of the
// table's range gives step 1.
TEST_F(ImgFileOpenTest, LegacyZoomCodeBecomesAZoomStep)
{
    const struct {
        int32_t Stored, Zoom;
    } Cases[] = {{0, ImgZoomSteps[23]}, {-23, ImgZoomSteps[0]}, {23, ImgZoomSteps[46]}, {40, 1}, {-24, 1}};
    for (const auto &C : Cases) {
        // File header (code, count, index, panorama, flags), data header, 3 x 2 Word pixels.
        QByteArray Rec(24 + 2200 + 12, '\0');
        const auto Put = [&Rec](int Offset, int32_t V) { std::memcpy(Rec.data() + Offset, &V, 4); };
        Put(0, 333000);
        Put(4, 1);
        Put(20, fhiData16);
        Put(24 + 152, 3);
        Put(24 + 156, 2);
        Put(24 + 504, C.Stored);
        const QString File = Dir + "z.isg";
        foreign::WriteBytes(File, Rec);
        ASSERT_TRUE(ImgFileOpen(Buff, 1, File)) << C.Stored;
        EXPECT_EQ(ArrGetWidth(Buff->ImgArr[1].hImgZ), 3);
        EXPECT_EQ(Buff->ImgArr[1].DataHdrImg.ZoomCoeffImg, C.Zoom) << C.Stored;
    }
}

// One image of a legacy series is read from its own record by the series
// row, not handed to the imaging library; an image past the last record is
// refused.
TEST_F(ImgFileOpenTest, OneImageOfALegacySeriesIsItsRecord)
{
    QByteArray Series;
    for (int32_t W : {3, 5}) {
        // File header (code, count, index, panorama, flags), data header, W x 2 Word pixels.
        QByteArray Rec(24 + 2200 + W * 2 * 2, '\0');
        const auto Put = [&Rec](int Offset, int32_t V) { std::memcpy(Rec.data() + Offset, &V, 4); };
        Put(0, 333000);
        Put(4, 2);
        Put(20, fhiData16);
        Put(24 + 152, W);
        Put(24 + 156, 2);
        Series += Rec;
    }
    const QString File = Dir + "s.isr";
    foreign::WriteBytes(File, Series);
    const TFileFormat *Row = FileFormats().FormatOfFile(File);
    ASSERT_TRUE(Row && Row->Read);
    for (const auto &[Image, Width] : {std::pair{0, 3}, std::pair{1, 5}}) {
        ASSERT_NE(Row->Read({Buff, 1, File, Image, false}), frFailed) << Image;
        EXPECT_EQ(ArrGetWidth(Buff->ImgArr[1].hImgZ), Width) << Image;
    }
    EXPECT_EQ(Row->Read({Buff, 2, File, 2, false}), frFailed);
}

// Image counts read from a file are held to what the file can hold, so a
// lying header cannot grow the buffer.
TEST_F(ImgFileOpenTest, ClaimedImageCountsAreHeldToTheFileSize)
{
    // RAWVO002: 2 x 2 bytes, a count of a million, two images present.
    QByteArray Raw("RAWVO002");
    for (int32_t V : {2, 2, int32_t(itByte), 1000000})
        Raw.append(reinterpret_cast<const char *>(&V), 4);
    Raw.append(QByteArray(8, '\x07'));
    const QString File = Dir + "many.rawvo";
    foreign::WriteBytes(File, Raw);
    EXPECT_EQ(ImgFileOpenImageCount(File), 2);
    // An image too large for any file counts as one, without overflow.
    QByteArray Huge("RAWVO002");
    for (int32_t V : {INT32_MAX, INT32_MAX, int32_t(itFloat64), 1000000})
        Huge.append(reinterpret_cast<const char *>(&V), 4);
    foreign::WriteBytes(Dir + "huge.rawvo", Huge);
    EXPECT_EQ(ImgFileOpenImageCount(Dir + "huge.rawvo"), 1);
    testutil::TMessageCatcher Msgs;
    ImgFileOpen(Buff, 7, File);
    EXPECT_LE(ImgBuffGetCount(Buff), 9);
}

// A JPEG with the program's info block gets its stored headers back, keeps
// what it was read as, and gets a Legend and a WaterMark tool.
TEST_F(ImgFileOpenTest, AppendedInfoBlockComesBack)
{
    const QString Jpg = Dir + "pic.jpg";
    foreign::Convert({"-size", "9x6", "gradient:white-black", Jpg});
    ImgSetNameText(Buff, 1, "stored");
    Buff->ImgArr[1].DataHdrImg.EMSHightVoltage = 200000;
    ImgFileAppendInfo(Jpg, Buff, 1);
    ASSERT_TRUE(ImgFileOpen(Buff, 4, Jpg));
    const tImg &Img = Buff->ImgArr[4];
    EXPECT_EQ(Img.DataHdrImg.EMSHightVoltage, 200000);
    EXPECT_EQ(Img.DataHdrImg.NumBits, 8);
    EXPECT_EQ(ArrGetWidth(Img.hImgZ), 9);
    int32_t N = 0;
    EXPECT_TRUE(ImgToolCount(Buff, 4, ttLegend, -1, N));
    EXPECT_EQ(N, 1);
    EXPECT_TRUE(ImgToolCount(Buff, 4, ttWaterMark, -1, N));
    EXPECT_EQ(N, 1);
}

// A file opened into a calibrated image has the calibration the file
// carries, never the one of the image it replaces: another program's file
// carries none, an own file or an info block its stored pixel size, or a
// magnification the table knows.
TEST_F(ImgFileOpenTest, AnOpenedImageHasTheCalibrationOfItsFileOnly)
{
    testutil::TKeep<TMagnTable> KeepTable(MagnTable);
    MagnTable.Items.clear();
    MagnTable.Items.push_back(MagnItemMake("50000", "nm", 4e-6, false));
    const auto Calibrate = [this] {
        TDataHdrImg &H = Buff->ImgArr[3].DataHdrImg;
        H.MetricCoeffX = H.MetricCoeffY = 5e-7f;
        H.dCalibrOffsetX = H.dCalibrOffsetY = 2;
        ImgSetMagnification(Buff, 3, "25000");
    };
    const QString Png = Dir + "a.png", Jpg = Dir + "a.jpg", T16 = Dir + "t16.tif",
                  Lzw = Dir + "lzw.tif";
    foreign::Convert({"-size", "9x6", "gradient:white-black", Png});
    foreign::Convert({"-size", "9x6", "gradient:white-black", Jpg});
    foreign::Convert({"-size", "9x6", "gradient:white-black", "-depth", "16", "-compress", "none", T16});
    foreign::Convert({"-size", "9x6", "gradient:white-black", "-depth", "8", "-compress", "lzw", Lzw});
    ImgTestFill(Buff, 1, 4);
    tSaveImgInfo Raw;
    Raw.FileNameImg = Dir + "plain.rawvo";
    ASSERT_TRUE(ImgFileWriteRaw(Buff, 1, Raw));
    for (const QString &File : {Png, Jpg, T16, Lzw, Raw.FileNameImg, OwnTiff(1, 4, "plain.tif")}) {
        Calibrate();
        ASSERT_TRUE(ImgFileOpen(Buff, 3, File)) << File.toStdString();
        const TDataHdrImg &H = Buff->ImgArr[3].DataHdrImg;
        EXPECT_EQ(ImgGetPixelSizeX(Buff, 3), 1.0) << File.toStdString();
        EXPECT_EQ(ImgGetPixelSizeY(Buff, 3), 1.0) << File.toStdString();
        EXPECT_NE(ImgGetMagnName(Buff, 3), "25000") << File.toStdString();
        EXPECT_EQ(H.dCalibrOffsetX, 0) << File.toStdString();
    }

    // What the file carries: a stored pixel size, or a magnification.
    Buff->ImgArr[1].DataHdrImg.MetricCoeffX = Buff->ImgArr[1].DataHdrImg.MetricCoeffY = 2e-6f;
    const QString Sized = OwnTiff(1, 5, "sized.tif");
    Buff->ImgArr[1].DataHdrImg.MetricCoeffX = Buff->ImgArr[1].DataHdrImg.MetricCoeffY = 1;
    ImgSetMagnification(Buff, 1, "50000");
    const QString Magn = Dir + "magn.jpg";
    foreign::Convert({"-size", "9x6", "gradient:white-black", Magn});
    ImgFileAppendInfo(Magn, Buff, 1);
    Calibrate();
    ASSERT_TRUE(ImgFileOpen(Buff, 3, Sized));
    EXPECT_FLOAT_EQ(float(ImgGetPixelSizeX(Buff, 3)), 2e-6f);
    Calibrate();
    ASSERT_TRUE(ImgFileOpen(Buff, 3, Magn));
    EXPECT_EQ(ImgGetMagnName(Buff, 3), "50000");
    EXPECT_DOUBLE_EQ(ImgGetPixelSizeX(Buff, 3), 4e-6);
}

// A float image keeps its fractions and the bits of its samples: its data
// and display ranges are its smallest and largest values, whatever the
// buffer's contrast mode makes of them.
TEST_F(ImgFileOpenTest, AFloatImageKeepsItsFractionsAndItsBits)
{
    const QString File = Dir + "float.tif";
    foreign::FloatTiff(File, 4, 2, {-2.5f, -1.5f, -0.5f, 0.5f, 1.5f, 2.5f, 3.5f, 4.5f});
    // What the gallery and the file dialogs read of the file.
    int32_t Count = 0;
    TFileHdrImg FH;
    TDataHdrImg DH;
    ASSERT_TRUE(ImgFileReadHeader(File, Count, FH, DH, nullptr, 0));
    EXPECT_EQ(DH.NumBits, 32);
    TBitmap *Preview = nullptr;
    TImageFileInfo Info;
    ASSERT_TRUE(ImgFileLoadPreview(File, Preview, Info, Count, 16, 16, 0));
    delete Preview;
    EXPECT_EQ(Info.iBitsPerPixel, 32u);

    ASSERT_TRUE(ImgFileOpen(Buff, 2, File));
    ASSERT_EQ(ArrGetItemType(ImgGetDataHandle(Buff, 2)), itFloat32);
    EXPECT_EQ(ImgGetNumBits(Buff, 2), 32);
    double Lo = 0, Hi = 0, Mean = 0;
    ImgGetMinMaxMean(Buff, 2, Lo, Hi, Mean);
    EXPECT_EQ(Lo, -2.5);
    EXPECT_EQ(Hi, 4.5);
    for (const int32_t Mode : {cmNone, cmMinMax}) {
        Buff->ContrastMode = Mode;
        ImgUpdateDisplayRange(Buff, 2, true);
        ImgGetRangeZ(Buff, 2, Lo, Hi);
        EXPECT_EQ(Lo, -2.5) << Mode;
        EXPECT_EQ(Hi, 4.5) << Mode;
        ImgGetVisRange(Buff, 2, Lo, Hi);
        EXPECT_EQ(Lo, -2.5) << Mode;
        EXPECT_EQ(Hi, 4.5) << Mode;
    }
}

// ---------------------------------------------------------------------------
// Preview panes

class ImgFileDlgPaneTest : public ImgFileOpenTest {};

TEST_F(ImgFileDlgPaneTest, OwnHeadersLineByLine)
{
    TFileHdrImg F;
    TDataHdrImg D;
    ImgFileHdrInit(F);
    ImgDataHdrInit(D);
    FormatSettings.ShortDateFormat = "yyyy-mm-dd";
    FormatSettings.ShortTimeFormat = "hh:nn";
    FormatSettings.LongTimeFormat = "hh:nn:ss";
    FormatSettings.DecimalSeparator = '.';
    D.DateTime = PlatDateTimeFromQt(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    D.DataExposure = 1500;
    D.Xsize = 7;
    D.Ysize = 5;
    D.HorzGrpImg = 2;
    D.VertGrpImg = 1;
    D.EMSHightVoltage = 200000;
    D.EMSEnergy = 1.5f;
    D.MetricCoeffX = 0.25f;
    D.MagnName = "50k";
    D.EMSMagnification = 50000;
    D.LeftWndImg = 1;
    D.BottomWndImg = 4;
    F.Flags = fhiData16;
    EXPECT_EQ(ImgFileDlgOwnInfoText("/d/a.tif", F, D, 3, 1),
              "File name: \"/d/a.tif\"\nDate & Time: 2024-03-05 14:07:09\nLength of series: 3\n"
              "Index of images: 2\nExposure: 1.5\nData type: Monochrome(16-bits)\nSize: 7 x 5\nBinning: 2x1\n"
              "Magnification: 50k\nEMSMagnification: 50000\nCalibrated: True\nEMSHighVoltage: 200 Kv\n"
              "EMSEnergy: 1.5 Ev\nEMSSpcMagn: 0\nLeftWndImg: 1\nRightWndImg: 0\nTopWndImg: 0\nBottomWndImg: 4");
    D.AuthorCreator = "Ann";
    D.NumBits = 12;
    D.IndexPalette = ImgPaletteRGB;
    D.MetricCoeffX = 1;
    D.LongComment = "note";
    const QStringList L = ImgFileDlgOwnInfoText("a", F, D, 1, 0).split('\n');
    EXPECT_EQ(L[1], "Author: Ann");
    EXPECT_TRUE(L.contains("Info: note"));
    EXPECT_TRUE(L.contains("Sensor bits: 12"));
    EXPECT_TRUE(L.contains("Data type: RGB48"));
    EXPECT_TRUE(L.contains("Calibrated: False"));
    // A 12-hour clock shows the day half after the seconds.
    FormatSettings.LongTimeFormat = "h:nn:ss am/pm";
    EXPECT_EQ(ImgFileDlgTimeText(D.DateTime), "2024-03-05 2:07:09 PM");
    PlatFormatSettingsReset();
}

TEST_F(ImgFileDlgPaneTest, BurnBoxesFollowTheSaveEntry)
{
    const QString Filter = "TIFF Monochrome( 8-bits)(*.tif)|*.TIF;|TIFF Monochrome(16-bits)(*.tif)|*.TIF;|"
                           "Raw Image format (*.rawvo)|*.RAWVO;|JPEG (*.jpg)|*.JPG;|";
    const struct {
        int32_t Pos;
        bool Tools, Scale;
    } Cases[] = {{1, true, true}, {2, false, true}, {3, false, false}, {4, true, true}, {9, true, true}};
    for (const auto &C : Cases) {
        bool Tools = false, Scale = false;
        ImgFileDlgBurnBoxes(Filter, C.Pos, Tools, Scale);
        EXPECT_EQ(Tools, C.Tools) << C.Pos;
        EXPECT_EQ(Scale, C.Scale) << C.Pos;
    }
}

TEST_F(ImgFileDlgPaneTest, WhatThePaneReadsOfEachKindOfFile)
{
    TImgFileDlgPreview P;
    foreign::WriteBytes(Dir + "empty.tif", QByteArray());
    EXPECT_FALSE(ImgFileDlgReadPreview(Dir + "empty.tif", P));
    EXPECT_FALSE(ImgFileDlgReadPreview(Dir + "none.tif", P));

    const QString Ser = Series("ser.tif");
    ASSERT_TRUE(ImgFileDlgReadPreview(Ser, P));
    EXPECT_TRUE(P.OwnHeaders);
    EXPECT_EQ(P.Count, 3);
    ASSERT_EQ(P.Texts.size(), 3);
    ASSERT_EQ(P.Pictures.size(), 3u);
    for (int K = 0; K < 3; ++K) {
        EXPECT_TRUE(P.Texts[K].contains("Length of series: 3"));
        EXPECT_TRUE(P.Texts[K].contains(QString("Index of images: %1").arg(K + 1)));
        EXPECT_EQ(P.Pictures[size_t(K)].size(), QSize(128, 128));
    }

    const QString Jpg = Dir + "pic.jpg";
    foreign::Convert({"-size", "300x200", "gradient:", Jpg});
    ASSERT_TRUE(ImgFileDlgReadPreview(Jpg, P));
    EXPECT_FALSE(P.OwnHeaders);
    EXPECT_TRUE(P.Stretch);
    ASSERT_EQ(P.Texts.size(), 1);
    const QStringList L = P.Texts[0].split('\n');
    EXPECT_EQ(L[0], "File name: \"" + Jpg + "\"");
    EXPECT_TRUE(L[1].startsWith("Created: "));
    EXPECT_TRUE(L[2].startsWith("File type: "));
    EXPECT_EQ(L[3], "Width: 300");
    EXPECT_EQ(L[4], "Height: 200");
    EXPECT_TRUE(L[5].startsWith("Bits per pixel: "));
    EXPECT_TRUE(L[6].startsWith("Pixels per Inch: "));
    EXPECT_TRUE(L[7].startsWith("Compression: "));
    EXPECT_EQ(L.size(), 8);

    // RAWVO: the stored headers with the "not available" picture; without
    // an info block nothing the library knows.
    tSaveImgInfo Info;
    Info.FileNameImg = Dir + "r.rawvo";
    ImgTestFill(Buff, 0, 4);
    ASSERT_TRUE(ImgFileWriteRaw(Buff, 0, Info));
    ASSERT_TRUE(ImgFileDlgReadPreview(Info.FileNameImg, P));
    EXPECT_TRUE(P.OwnHeaders);
    EXPECT_TRUE(P.Texts[0].contains("Size: 7 x 5"));
    QByteArray Bare("RAWVO001");
    for (int32_t V : {2, 2, int32_t(itByte)})
        Bare.append(reinterpret_cast<const char *>(&V), 4);
    foreign::WriteBytes(Dir + "bare.rawvo", Bare + QByteArray(4, 'x'));
    EXPECT_FALSE(ImgFileDlgReadPreview(Dir + "bare.rawvo", P));
}

// A file of many pages is previewed up to the pane's limit, while the count
// it shows is the file's own.
TEST_F(ImgFileDlgPaneTest, ManyPagesAreReadUpToTheLimit)
{
    QStringList Args{"-size", "2x2"};
    for (int K = 0; K < FilePreviewMaxImages + 5; ++K)
        Args << (K % 2 ? "xc:black" : "xc:white");
    Args << Dir + "many.tif";
    foreign::Convert(Args);
    TImgFileDlgPreview P;
    ASSERT_TRUE(ImgFileDlgReadPreview(Dir + "many.tif", P));
    EXPECT_EQ(P.Count, FilePreviewMaxImages + 5);
    EXPECT_EQ(P.Texts.size(), FilePreviewMaxImages);
    EXPECT_TRUE(P.Texts.last().contains(QString("Length of series: %1").arg(FilePreviewMaxImages + 5)));
}

// ---------------------------------------------------------------------------
// File > Open and the hooks in the running dialogs

using namespace filedlgdriver;

class ImgFileOpenDialogTest : public ImgFileOpenTest {
protected:
    void SetUp() override
    {
        ImgFileOpenTest::SetUp();
        FileDlgPathToImages = Dir;
        ImgFileFilterIndexes = {1, 1, 2};
    }
    void TearDown() override
    {
        FileDlgPathToImages.clear();
        ImgFileOpenTest::TearDown();
    }
    static QString PaneText()
    {
        QTextEdit *M = nullptr;
        return FileDlgGetPreviewMemo(M) ? M->toPlainText() : QString();
    }
    static QString PaneLabel()
    {
        QLabel *L = nullptr;
        return FileDlgGetPreviewIndexLabel(L) && L->isVisibleTo(L->parentWidget()) ? L->text() : QString("hidden");
    }
};

// The open dialog starts in the folder an image was last chosen in; without
// one (none kept, a folder since removed, the program's own folder that
// older settings kept) in the user's pictures folder.
TEST_F(ImgFileOpenDialogTest, DialogStartsInTheLastFolderElseInThePictures)
{
    const QString Pictures = PlatGetSpecialFolder(TSpecialFolder::Pictures);
    ASSERT_NE(QDir(Pictures).canonicalPath(), QDir(Dir).canonicalPath());
    const struct {
        const char *What;
        QString Kept, Expected;
    } Cases[] = {
        {"last used", Dir, Dir},
        {"none", QString(), Pictures},
        {"removed", Dir + "gone/", Pictures},
        {"program folder", PlatProgramFolder(), Pictures},
    };
    PImgBuffer B = FBuffs.New("BUFFER1", 1, 7, 5, itWord);
    TOpenDialogVo *D = ResourceModuleNeeded()->OpenDialogVo;
    ASSERT_TRUE(D);
    for (const auto &C : Cases) {
        FileDlgPathToImages = C.Kept;
        QString Seen;
        OnDialog(*D, [&](QFileDialog &W) {
            Seen = W.directory().absolutePath();
            W.reject();
        });
        EXPECT_FALSE(ImgFileOpen(B, 0, QString()));
        EXPECT_EQ(QDir(Seen).canonicalPath(), QDir(C.Expected).canonicalPath()) << C.What;
        EXPECT_EQ(QDir::current().canonicalPath(), QDir(C.Expected).canonicalPath()) << C.What;
    }
}

// File > Open: the user looks through a 3-page own TIFF in the pane, then
// picks it with a 16-bit TIFF and a JPEG; they fill consecutive images.
TEST_F(ImgFileOpenDialogTest, FileOpenRunsTheDialogAndFillsConsecutiveImages)
{
    const QString Own = Series("own3.tif");
    foreign::Convert({"-size", "6x4", "gradient:", "-colorspace", "Gray", "-depth", "16", "-compress", "none",
                      Dir + "g16.tif"});
    foreign::Convert({"-size", "5x3", "gradient:red-blue", Dir + "pic.jpg"});
    PImgBuffer B = FBuffs.New("BUFFER1", 4, 7, 5, itWord);
    TOpenDialogVo *D = ResourceModuleNeeded()->OpenDialogVo;
    ASSERT_TRUE(D);
    QStringList Seen;
    OnDialog(*D, [&](QFileDialog &W) {
        Seen << D->Title();
        ClickFile(W, Own);
        Settle();
        Seen << PaneLabel() << PaneText().section('\n', 3, 3);
        D->FFrame->ScrollBar1->setValue(2);
        Seen << PaneLabel() << PaneText().section('\n', 3, 3);
        Seen << (D->FFrame->chbxLoadCurrent->isVisibleTo(D->FFrame) ? "load one" : "no load one");
        TypeAndAccept(W, "\"own3.tif\" \"g16.tif\" \"pic.jpg\"");
    });
    FEvents.Delivered();
    ASSERT_TRUE(ImgFileOpen(B, 0, QString()));
    EXPECT_EQ(Seen, (QStringList{"Open: image 1", "1 (3)", "Index of images: 1", "3 (3)", "Index of images: 3",
                                 "load one"}));
    EXPECT_EQ(D->Title(), "Open");
    // The shared dialog is left as other callers expect it.
    EXPECT_FALSE(D->Options() & ofAllowMultiSelect);
    ASSERT_EQ(ImgBuffGetCount(B), 5);
    const QString Names[] = {Name(Buff, 0), Name(Buff, 1), Name(Buff, 2), "g16", "pic"};
    const int32_t Types[] = {itWord, itWord, itWord, itWord, itRGB24};
    for (int32_t I = 0; I < 5; ++I) {
        EXPECT_EQ(Name(B, I), Names[I]);
        EXPECT_EQ(ArrGetItemType(B->ImgArr[size_t(I)].hImgZ), Types[I]) << I;
    }
    EXPECT_EQ(ImgTestPixels(B, 2), ImgTestPixels(Buff, 2));
    EXPECT_EQ(ArrGetWidth(B->ImgArr[3].hImgZ), 6);
    EXPECT_EQ(ImgBuffGetActive(B), 4);
    const auto Events = FEvents.Delivered();
    EXPECT_EQ(SlotsOf(Events, EvtBufImgLoaded), (std::vector<intptr_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(SlotsOf(Events, EvtBufPasted), (std::vector<intptr_t>{2, 4}));
    EXPECT_EQ(FileDlgPathToImages, Dir);

    // Cancelled: nothing happens.
    OnDialog(*D, [](QFileDialog &W) { W.reject(); });
    EXPECT_FALSE(ImgFileOpen(B, 0, QString()));
}

// "Load one image" with the pane on the third page loads only that page;
// the "as B/W" entry imports a colour picture grey.
TEST_F(ImgFileOpenDialogTest, LoadOneImageAndTheGreyEntry)
{
    const QString Own = Series("own3.tif", 20);
    const QByteArray Third = ImgTestPixels(Buff, 2);
    PImgBuffer B = FBuffs.New("BUFFER1", 2, 7, 5, itWord);
    TOpenDialogVo *D = ResourceModuleNeeded()->OpenDialogVo;
    OnDialog(*D, [&](QFileDialog &W) {
        ClickFile(W, Own);
        Settle();
        D->FFrame->ScrollBar1->setValue(2);
        D->FFrame->chbxLoadCurrent->setChecked(true);
        TypeAndAccept(W, "own3.tif");
    });
    ASSERT_TRUE(ImgFileOpen(B, 1, QString()));
    EXPECT_EQ(ImgBuffGetCount(B), 2);
    EXPECT_EQ(ImgTestPixels(B, 1), Third);
    EXPECT_EQ(B->ImgArr[1].FileHdrImg.IndSeries, 2);

    foreign::Convert({"-size", "4x4", "xc:red", Dir + "red.bmp"});
    for (const int Entry : {7, 1}) {
        OnDialog(*D, [&](QFileDialog &W) {
            ChooseType(W, Entry - 1);
            TypeAndAccept(W, "red.bmp");
        });
        ASSERT_TRUE(ImgFileOpen(B, 0, QString()));
        EXPECT_EQ(ArrGetItemType(B->ImgArr[0].hImgZ), Entry == 7 ? itByte : itRGB24) << Entry;
        EXPECT_EQ(ImgFileFilterIndexes[1], Entry);
    }
}

// The pane of a one-page file hides "Load one image" but shows the page
// label; an empty file empties the pane. In the save dialog a type's burn
// boxes follow the selected file.
TEST_F(ImgFileOpenDialogTest, PaneStatesAndTheSaveDialogsTypeHook)
{
    const QString One = OwnTiff(0, 3, "one.tif");
    foreign::WriteBytes(Dir + "empty.tif", QByteArray());
    TOpenDialogVo *D = ResourceModuleNeeded()->OpenDialogVo;
    D->OnFileSelect = ImgFileDlgSelectPreview;
    D->SetFileName(QString());
    D->SetInitialDir(Dir);
    D->SetFilter(ImgFileOpenFilter());
    QStringList Seen;
    OnDialog(*D, [&](QFileDialog &W) {
        ClickFile(W, One);
        Settle();
        Seen << PaneLabel() << (D->FFrame->chbxLoadCurrent->isVisibleTo(D->FFrame) ? "load one" : "no load one")
             << QString::number(D->FFrame->ilPreview.Images.size());
        ClickFile(W, Dir + "empty.tif");
        Settle();
        Seen << PaneLabel() << PaneText() << QString::number(D->FFrame->ilPreview.Images.size());
        W.reject();
    });
    D->Execute();
    D->OnFileSelect = FileDlgQtImagePreview;
    EXPECT_EQ(Seen, (QStringList{"1 (1)", "no load one", "1", "hidden", "", "0"}));

    TSaveDialogVo *S = ResourceModuleNeeded()->SaveDialogVo;
    S->SetFilter("TIFF Monochrome( 8-bits)(*.tif)|*.TIF;|TIFF Monochrome(16-bits)(*.tif)|*.TIF;|"
                 "JPEG (*.jpg)|*.JPG;|");
    S->SetInitialDir(Dir);
    S->OnFileTypeChange = ImgFileDlgTypeChange;
    S->OnFileSelect = ImgFileDlgSelectPreview;
    S->SetIsBurningTools(true);
    QList<bool> States;
    OnDialog(*S, [&](QFileDialog &W) {
        ChooseType(W, 1);
        Settle();
        States << S->FFrame->chbxBurnTool->isEnabled() << S->FFrame->chbxBurnTool->isChecked()
               << S->FFrame->pnlSaveJpegOptions->isVisibleTo(S->FFrame);
        ChooseType(W, 2);
        Settle();
        States << S->FFrame->chbxBurnTool->isEnabled() << S->FFrame->chbxBurnTool->isChecked()
               << S->FFrame->pnlSaveJpegOptions->isVisibleTo(S->FFrame);
        W.reject();
    });
    S->Execute();
    S->OnFileTypeChange = nullptr;
    S->OnFileSelect = FileDlgQtImagePreview;
    S->SetIsBurningTools(false);
    EXPECT_EQ(States, (QList<bool>{false, false, false, true, true, true}));
}

// A tools file in a dialog's pane: its types in the order they first
// appear, with their counts; a file without tools leaves the text alone.
TEST_F(ImgFileOpenDialogTest, ToolsFilePaneCountsTypes)
{
    for (const int32_t T : {ttLine, ttCircle, ttLine, ttLine})
        ImgToolSetVisible(Buff, 0, ImgToolCreate(Buff, 0, T, -1), true);
    QFile F(Dir + "t.tools");
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    int32_t Written = 0;
    ASSERT_TRUE(ImgToolWriteFile(Buff, 0, {}, F, Written));
    F.close();
    FileDlgOpenDialog = ResourceModuleNeeded()->OpenDialogVo;
    FileDlgCurrent = 0;
    ASSERT_TRUE(ImgFileDlgSelectTools(Dir + "t.tools"));
    QStringList L = PaneText().split('\n');
    ASSERT_GE(L.size(), 4);
    EXPECT_EQ(L[0], "File name: \"" + Dir + "t.tools\"");
    EXPECT_TRUE(L[1].startsWith("Created: "));
    L = L.mid(2);
    // The Cursor the image had first is a tool of the file too.
    EXPECT_EQ(L, (QStringList{"Total number of tools' types: 3", "List of tools:", "   " + ImgToolTypeName(ttCursor) + ": 1",
                              "   " + ImgToolTypeName(ttLine) + ": 3", "   " + ImgToolTypeName(ttCircle) + ": 1"}));
    foreign::WriteBytes(Dir + "junk.tools", "junk");
    EXPECT_FALSE(ImgFileDlgSelectTools(Dir + "junk.tools"));
    EXPECT_FALSE(ImgFileDlgSelectTools(Dir + "none.tools"));
    EXPECT_TRUE(PaneText().contains("List of tools:"));
}

} // namespace
