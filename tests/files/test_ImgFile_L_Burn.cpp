// Tools and the scale bar burnt into saved and exported pixels, and the image
// in memory exactly as before afterwards, also when the write fails. The
// tool kind and the scale bar are stand-ins set here.
#include "files/ImgFile_L.h"

#include "ForeignFixtures.h"
#include "ImgFileTest.h"
#include "TestFiles.h"
#include "TestScaleBar.h"

#include "core/Array_L.h"
#include "core/Errors_L.h"
#include "files/ImgImport_L.h"
#include "imagebuffer/BufPxl_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagebuffer/Img_L.h"
#include "services/FileDlgWin_L.h"
#include "services/PrgrsBar_F.h"
#include "toolkinds/ImgToolMode_L.h"
#include "toolkinds/ToolKindsInit.h"
#include "tools/ImgTool_L.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QImage>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <utility>
#include <sys/resource.h>

namespace {

using testutil::ImgTestFill;
using testutil::ImgTestPixels;

// The file may not grow past 4 KiB during the save: pixel strips larger
// than that cannot be written.
std::optional<bool> SaveWithin4KiB(PImgBuffer Buff, int32_t Index, tSaveImgInfo &Info)
{
    return testutil::ImgTestWithin(4096, [&] { return ImgFileSaveTiff(Buff, Index, itByte, Info); });
}

void LineKind(PImgBuffer B, int32_t I, int32_t Tool, TCanvas &C, double Zoom, bool)
{
    TToolImg &T = *ImgToolGet(B, I, Tool);
    const TPoint P = ToolGetPoint(T, 0), Q = ToolGetPoint(T, 1);
    if (T.BufPxl.BurnPxl) {
        BufPxlLine(T.BufPxl, P.X, P.Y, Q.X, Q.Y, false, true);
        return;
    }
    // On a picture: the same line at the picture's zoom.
    C.MoveTo(int32_t(P.X * Zoom), int32_t(P.Y * Zoom));
    C.LineTo(int32_t(Q.X * Zoom) + 1, int32_t(Q.Y * Zoom));
}

// The scale bar: a white bar over black text in columns 4..13, rows 5..8.
bool ScaleLayout(PImgBuffer, int32_t, int32_t, double, TCanvas &, TRect &Box, TRect &Bar, TRect &Text, int32_t &Len,
                 bool)
{
    Box = Bar = Text = TRect{4, 5, 13, 8};
    Len = 10;
    return true;
}
void ScaleDraw(PImgBuffer, int32_t, double, TCanvas &C, const TRect &, bool)
{
    C.Brush.Color = clWhite;
    C.FillRect(TRect{4, 5, 14, 7});
    C.Brush.Color = clBlack;
    C.FillRect(TRect{4, 7, 14, 9});
}

// Grey value of item (X, Y) of a W-wide Byte or Word pixel copy.
int32_t ItemAt(const QByteArray &Px, int32_t W, int32_t ItemSize, int32_t X, int32_t Y)
{
    const qsizetype At = qsizetype(Y * W + X) * ItemSize;
    return ItemSize == 1 ? uint8_t(Px[At]) : uint8_t(Px[At]) | uint8_t(Px[At + 1]) << 8;
}

// "Burn tools" checked in the shared save dialog, as after it ran.
class TBurnToolsChosen {
public:
    TBurnToolsChosen() : FOldDialog(FileDlgSaveDialog), FOldCurrent(FileDlgCurrent)
    {
        FileDlgSaveDialog = &FDialog;
        FileDlgCurrent = 1;
        FDialog.SetIsBurningTools(true);
    }
    ~TBurnToolsChosen()
    {
        FileDlgSaveDialog = FOldDialog;
        FileDlgCurrent = FOldCurrent;
    }
    TBurnToolsChosen(const TBurnToolsChosen &) = delete;
    TBurnToolsChosen &operator=(const TBurnToolsChosen &) = delete;

private:
    TSaveDialogVo FDialog;
    QPointer<TSaveDialogVo> FOldDialog;
    int32_t FOldCurrent;
};

class BurnOnSave : public testutil::TImgFileTest {
protected:
    void SetUp() override
    {
        TImgFileTest::SetUp();
        // The images' Cursor tools draw nothing here: only the line and the bar.
        if (const TToolKind *K = ToolKindFind(ttCursor))
            FCursorKind = *K;
        ToolKindSetDraw(ttCursor, nullptr);
        ToolKindSetDraw(ttLine, LineKind);
        ToolMetricLayoutHook = ScaleLayout;
        ToolMetricDrawHook = ScaleDraw;
    }
    void TearDown() override
    {
        ToolKindRegister(ttCursor, FCursorKind);
        ToolKindSetDraw(ttLine, nullptr);
        ToolMetricLayoutHook = nullptr;
        ToolMetricDrawHook = nullptr;
    }
    TToolKind FCursorKind;
    // Image J as a 20 x 16 image of Type with a white line along row 2 from
    // column 1 to 17, a scale-bar tool, MinZ 100 and MaxZ 200.
    void Prepare(int32_t J, int32_t Type)
    {
        ASSERT_TRUE(ImgSetSize(Buff, J, 20, 16, Type));
        {
            // Values 100..200, both ends present: MinZ 100, MaxZ 200.
            const int32_t H = ImgGetDataHandle(Buff, J);
            TArrSession S(H, ArrSessionWrite);
            for (int32_t y = 0; y < 16; ++y)
                for (int32_t x = 0; x < 20; ++x)
                    ArrPutDoubleXY(H, x, y, 100 + (y * 20 + x + J) * 37 % 101);
        }
        ImgToolDeleteAll(Buff, J);
        const int32_t T = ImgToolCreate(Buff, J, ttLine, 0);
        TToolImg &R = *ImgToolGet(Buff, J, T);
        ToolSetPointCount(R, 2);
        ToolSetPoint(R, 0, {1, 2});
        ToolSetPoint(R, 1, {17, 2});
        R.Color = clWhite;
        ImgToolSetVisible(Buff, J, T, true);
        ImgToolCreate(Buff, J, ttMetric, 0);
        ImgSetStatDefined(Buff, J, false);
        ImgUpdateStat(Buff, J);
        if (Type == itWord)
            Buff->ImgArr[size_t(J)].DataHdrImg.NumBits = 16;
    }
    // A selected Byte image 0 and a selected image 1 of Second.
    void PrepareSeries(int32_t Second)
    {
        Prepare(0, itByte);
        Prepare(1, Second);
        ImgSetSelected(Buff, 0, true);
        ImgSetSelected(Buff, 1, true);
    }
    // What a page holds where the line and the bar go; every other item as
    // in Source.
    void ExpectBurnt(const QByteArray &Page, const QByteArray &Source, int32_t ItemSize, bool Scale)
    {
        ASSERT_EQ(Page.size(), Source.size());
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 20; ++x) {
                const bool Line = y == 2 && x >= 1 && x <= 17;
                const bool Bar = Scale && x >= 4 && x <= 13 && y >= 5 && y <= 8;
                const int32_t V = ItemAt(Page, 20, ItemSize, x, y);
                if (Line)
                    EXPECT_EQ(V, 200) << x << "," << y;
                else if (Bar)
                    EXPECT_EQ(V, y <= 6 ? 200 : 100) << x << "," << y;
                else
                    EXPECT_EQ(V, ItemAt(Source, 20, ItemSize, x, y)) << x << "," << y;
            }
    }
};

TEST_F(BurnOnSave, TheFileHoldsToolsAndBarTheImageKeepsItsPixels)
{
    Prepare(0, itByte);
    const QByteArray Before = ImgTestPixels(Buff, 0);
    tSaveImgInfo Info;
    Info.FileNameImg = Dir + "burnt.tif";
    Info.bBurnTools = true;
    Info.IsPaintScale = true;
    ASSERT_TRUE(ImgFileSaveTiff(Buff, 0, itByte, Info));
    EXPECT_EQ(ImgTestPixels(Buff, 0), Before);

    // Another reader sees the burnt pixels in the file.
    const QString Plain = Dir + "plain.tif", Out = Dir + "px.bin";
    ASSERT_EQ(foreign::Run("tiffcp", {"-c", "none", Info.FileNameImg, Plain}).Exit, 0);
    ASSERT_EQ(foreign::Run("python3", {PICTORA_TEST_FILES_DIR "/tiff_tool.py", "pixels", Plain, "0", Out}).Exit, 0);
    ExpectBurnt(testutil::ReadFileBytes(Out), Before, 1, true);

    ASSERT_TRUE(ImgFileReadTiff(Buff, 1, Info.FileNameImg, 0));
    ExpectBurnt(ImgTestPixels(Buff, 1), Before, 1, true);

    // A Word image saved as Byte: burnt into the converted copy only, the
    // bar's pixels kept aside in items of the copy's size.
    Prepare(2, itWord);
    const QByteArray Word = ImgTestPixels(Buff, 2);
    Info.FileNameImg = Dir + "copy.tif";
    Info.bBurnTools = true;
    Info.IsPaintScale = true;
    ASSERT_TRUE(ImgFileSaveTiff(Buff, 2, itByte, Info));
    EXPECT_EQ(ImgTestPixels(Buff, 2), Word);
    ASSERT_TRUE(ImgFileReadTiff(Buff, 3, Info.FileNameImg, 0));
    const QByteArray Copy = ImgTestPixels(Buff, 3);
    EXPECT_EQ(ItemAt(Copy, 20, 1, 5, 2), 255) << "the copy's own MaxZ";
    EXPECT_EQ(ItemAt(Copy, 20, 1, 4, 5), 255);
    EXPECT_EQ(ItemAt(Copy, 20, 1, 13, 8), 0) << "and MinZ";
}

TEST_F(BurnOnSave, AFailedWriteStillPutsThePixelsBack)
{
    Prepare(0, itByte);
    ASSERT_TRUE(ImgSetSize(Buff, 0, 200, 160, itByte)); // larger than the file may grow
    ImgTestFill(Buff, 0, 4);
    ImgSetMinMaxMean(Buff, 0, 100, 200, 150, 0);
    ImgSetStatDefined(Buff, 0, true);
    const QByteArray Before = ImgTestPixels(Buff, 0);
    tSaveImgInfo Info;
    Info.FileNameImg = Dir + "full.tif";
    Info.bBurnTools = true;
    Info.IsPaintScale = true;

    const auto Ok = SaveWithin4KiB(Buff, 0, Info);
    if (!Ok)
        GTEST_SKIP() << "no file-size limit";

    EXPECT_FALSE(*Ok);
    EXPECT_FALSE(QFile::exists(Info.FileNameImg));
    EXPECT_EQ(ImgTestPixels(Buff, 0), Before);
}

TEST_F(BurnOnSave, AFailedSaveLeavesTheFileItWasToReplace)
{
    Prepare(0, itByte);
    ASSERT_TRUE(ImgSetSize(Buff, 0, 200, 160, itByte));
    ImgTestFill(Buff, 0, 4);
    tSaveImgInfo Info;
    Info.FileNameImg = Dir + "kept.tif";
    const QByteArray Old(3000, 'k');
    {
        QFile F(Info.FileNameImg);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(Old);
    }

    const auto Ok = SaveWithin4KiB(Buff, 0, Info);
    if (!Ok)
        GTEST_SKIP() << "no file-size limit";
    EXPECT_FALSE(*Ok);

    QFile F(Info.FileNameImg);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    EXPECT_EQ(F.readAll(), Old);
    EXPECT_EQ(QDir(Dir).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.tif"}) << "no half-written file left";

    // A save that succeeds still replaces it.
    Info.bBurnTools = false;
    ASSERT_TRUE(ImgFileSaveTiff(Buff, 0, itByte, Info));
    ASSERT_TRUE(ImgFileReadTiff(Buff, 1, Info.FileNameImg, 0));
    EXPECT_EQ(ImgTestPixels(Buff, 1), ImgTestPixels(Buff, 0));
}

TEST_F(BurnOnSave, SeriesPagesHoldToolsAndBarWhereAskedAndAProgressWindowShows)
{
    PrepareSeries(itWord);
    const QByteArray Byte = ImgTestPixels(Buff, 0), Word = ImgTestPixels(Buff, 1);
    ImgBuffSetBurnScale(Buff, true);
    bool Ok = false;
    {
        const TBurnToolsChosen Chosen;
        Ok = ImgFileSaveSeries(Buff, Dir + "ser.tif", false);
    }
    ASSERT_TRUE(Ok);

    EXPECT_EQ(ImgTestPixels(Buff, 0), Byte);
    EXPECT_EQ(ImgTestPixels(Buff, 1), Word);
    ASSERT_TRUE(ImgFileReadTiff(Buff, 2, Dir + "ser.tif", 0));
    ExpectBurnt(ImgTestPixels(Buff, 2), Byte, 1, true);
    ASSERT_TRUE(ImgFileReadTiff(Buff, 3, Dir + "ser.tif", 1));
    ExpectBurnt(ImgTestPixels(Buff, 3), Word, 2, false); // the bar only on Byte and RGB24 pages

    ASSERT_TRUE(PrgrsBarForm);
    EXPECT_EQ(PrgrsBarForm->windowTitle(), "Save images");
    EXPECT_EQ(PrgrsBarForm->FMaxShown, 2);
    EXPECT_EQ(PrgrsBarForm->FCurShown, 2);
    EXPECT_FALSE(PrgrsIsShown());
}

TEST_F(BurnOnSave, ASeriesPageThatRaisesLeavesEveryImageAsItWas)
{
    PrepareSeries(itRGBF32);
    const QByteArray Byte = ImgTestPixels(Buff, 0), Float = ImgTestPixels(Buff, 1);
    {
        const TBurnToolsChosen Chosen;
        EXPECT_THROW(ImgFileSaveSeries(Buff, Dir + "bad.tif", false), EPictoraError);
    }
    EXPECT_EQ(ImgTestPixels(Buff, 0), Byte);
    EXPECT_EQ(ImgTestPixels(Buff, 1), Float);
    EXPECT_FALSE(QFile::exists(Dir + "bad.tif"));
    EXPECT_FALSE(PrgrsIsShown());
}

// A series that cannot be written whole names no image after it and leaves
// their places in a series and the file it was to replace as they were.
TEST_F(BurnOnSave, AFailedSeriesLeavesTheImagesNamedAsTheyWere)
{
    PrepareSeries(itWord);
    ASSERT_TRUE(ImgSetSize(Buff, 1, 200, 160, itWord));
    ImgTestFill(Buff, 1, 5);
    const QString Name = Dir + "ser.tif";
    const QByteArray Old(3000, 'k');
    foreign::WriteBytes(Name, Old);
    for (int32_t I = 0; I < 2; ++I) {
        tImg &S = Buff->ImgArr[size_t(I)];
        S.OprHdrImg.DiskFileName = Dir + "before.tif";
        S.FileHdrImg.LenSeries = 7;
        S.FileHdrImg.IndSeries = 5 + I;
    }

    const auto Ok = testutil::ImgTestWithin(4096, [&] { return ImgFileSaveSeries(Buff, Name, false); });
    if (!Ok)
        GTEST_SKIP() << "no file-size limit";
    EXPECT_FALSE(*Ok);

    for (int32_t I = 0; I < 2; ++I) {
        const tImg &S = Buff->ImgArr[size_t(I)];
        EXPECT_EQ(S.OprHdrImg.DiskFileName, Dir + "before.tif") << I;
        EXPECT_EQ(S.FileHdrImg.LenSeries, 7) << I;
        EXPECT_EQ(S.FileHdrImg.IndSeries, 5 + I) << I;
    }
    EXPECT_EQ(testutil::ReadFileBytes(Name), Old);

    ASSERT_TRUE(ImgFileSaveSeries(Buff, Name, false));
    EXPECT_EQ(Buff->ImgArr[1].OprHdrImg.DiskFileName, Name);
    EXPECT_EQ(Buff->ImgArr[1].FileHdrImg.IndSeries, 1);
}

TEST_F(BurnOnSave, ExportsCarryTheToolsAndTheBar)
{
    // A file of values: the tools burnt into the values written.
    Prepare(0, itFloat32);
    const QByteArray Before = ImgTestPixels(Buff, 0);
    QString Spe = Dir + "burnt.spe";
    ASSERT_TRUE(ImgExportFile(Spe, Buff, 0, "SPE", false, 100, true));
    EXPECT_EQ(ImgTestPixels(Buff, 0), Before);
    const QByteArray F = testutil::ReadFileBytes(Spe);
    ASSERT_EQ(F.size(), 4100 + 20 * 16 * 4);
    float V = 0;
    std::memcpy(&V, F.constData() + 4100 + (2 * 20 + 5) * 4, 4);
    EXPECT_EQ(V, 200.f);
    EXPECT_EQ(F.mid(4100 + 3 * 20 * 4), Before.mid(3 * 20 * 4)) << "below the line as it was";

    // A picture: the bar drawn over the rendered image when the buffer
    // burns the scale on save.
    Prepare(1, itByte);
    const QByteArray Before1 = ImgTestPixels(Buff, 1);
    ImgBuffSetBurnScale(Buff, true);
    // The tools only when asked; the 8-bit palette picture as well.
    for (const auto &[As8, Tools] : {std::pair{false, false}, {false, true}, {true, true}}) {
        SCOPED_TRACE(testing::Message() << As8 << Tools);
        QString Name = Dir + (As8 ? "pic8.bmp" : "pic.bmp");
        ASSERT_TRUE(ImgExportFile(Name, Buff, 1, "bmp", As8, 100, Tools));
        const QImage Pic(Name);
        ASSERT_FALSE(Pic.isNull());
        EXPECT_EQ(Pic.pixel(4, 5) & 0xFFFFFF, 0xFFFFFFu);
        EXPECT_EQ(Pic.pixel(13, 8) & 0xFFFFFF, 0u);
        EXPECT_EQ((Pic.pixel(5, 2) & 0xFFFFFF) == 0xFFFFFFu, Tools) << "the line";
    }
    EXPECT_EQ(ImgTestPixels(Buff, 1), Before1);
}

// The size cap the failure tests rely on: one that cannot be set runs
// nothing and leaves the full-disk signal as it was.
// The real kinds: every kind's default tool and the scale bar burnt into
// files of each pixel type, read back by another reader.
class BurnKindsOnSave : public testutil::TImgFileTest {
protected:
    void SetUp() override
    {
        TImgFileTest::SetUp();
        ToolKindsInit();
    }
};

TEST_F(BurnKindsOnSave, EveryKindAndTheScaleReachTheFileAndLeaveTheImageAsItWas)
{
    for (const int32_t Type : {itByte, itWord, itFloat32, itRGB24, itRGB48}) {
        SCOPED_TRACE(Type);
        ASSERT_TRUE(ImgSetSize(Buff, 0, 96, 72, Type));
        ImgTestFill(Buff, 0, Type);
        ImgToolDeleteAll(Buff, 0);
        for (int32_t K = 0; K < ToolTypeCount; ++K) {
            if (K == ttMetric || !ToolKindFind(K))
                continue;
            const int32_t T = ImgToolCreate(Buff, 0, K, 0);
            if (T >= 0)
                ImgToolSetVisible(Buff, 0, T, true);
        }
        testutil::TestScaleBar(Buff, 0);
        ImgSetStatDefined(Buff, 0, false);
        ImgUpdateStat(Buff, 0);
        const QByteArray Before = ImgTestPixels(Buff, 0);

        // What the burn puts into the pixels, taken out again; a TIFF save
        // burns tools into Byte and RGB24 files only.
        const bool Tools = Type == itByte || Type == itRGB24;
        if (Tools)
            ImgToolsBurn(Buff, 0, Type);
        TArrOwner Keep(1, 1, 1, Type);
        TRect Rect;
        ASSERT_TRUE(ImgScaleBarSavePixels(Buff, 0, Rect, Keep.Handle(), true));
        ImgScaleBarBurn(Buff, 0, true);
        const QByteArray Burnt = ImgTestPixels(Buff, 0);
        ImgScaleBarRestorePixels(Buff, 0, Rect, Keep.Handle());
        ImgToolsUnburn(Buff, 0);
        ASSERT_EQ(ImgTestPixels(Buff, 0), Before);
        ASSERT_NE(Burnt, Before);

        // The file as another reader sees it, saved with and without burning.
        const auto Saved = [&](const QString &Name, bool Burn) {
            tSaveImgInfo Info;
            Info.FileNameImg = Dir + Name;
            Info.bBurnTools = Burn;
            Info.IsPaintScale = Burn;
            EXPECT_TRUE(ImgFileSaveTiff(Buff, 0, Type, Info));
            EXPECT_EQ(ImgTestPixels(Buff, 0), Before) << "the image in memory byte for byte as before";
            const QString Plain = Dir + "plain.tif", Out = Dir + "px.bin";
            EXPECT_EQ(foreign::Run("tiffcp", {"-c", "none", Info.FileNameImg, Plain}).Exit, 0);
            EXPECT_EQ(
                foreign::Run("python3", {PICTORA_TEST_FILES_DIR "/tiff_tool.py", "pixels", Plain, "0", Out}).Exit, 0);
            return testutil::ReadFileBytes(Out);
        };
        const QByteArray File = Saved("burnt.tif", true), Unburnt = Saved("plain-save.tif", false);
        ASSERT_EQ(File.size(), Burnt.size());
        ASSERT_EQ(Unburnt.size(), Burnt.size());
        // The burnt pixels, and only they, differ from the file saved without.
        const qsizetype Item = ArrGetItemSize(ImgGetDataHandle(Buff, 0));
        int32_t Wrong = 0;
        for (qsizetype k = 0; k < Burnt.size(); k += Item) {
            const bool InMemory = Burnt.mid(k, Item) != Before.mid(k, Item);
            const bool InFile = File.mid(k, Item) != Unburnt.mid(k, Item);
            Wrong += InMemory != InFile;
        }
        EXPECT_EQ(Wrong, 0);
        // Colour items are blue, green, red in memory and red, green, blue
        // in the file, as its photometric interpretation says: every pixel.
        QByteArray Seen = Burnt;
        if (Type == itRGB24 || Type == itRGB48) {
            const qsizetype S = Item / 3;
            for (qsizetype k = 0; k < Seen.size(); k += Item)
                for (qsizetype b = 0; b < S; ++b)
                    std::swap(Seen[k + b], Seen[k + 2 * S + b]);
        }
        EXPECT_TRUE(File == Seen) << "the reader sees the burnt values";
    }
}

TEST(ImgTestWithin, ACapThatCannotBeSetRunsNothingAndLeavesTheSignalAlone)
{
    EXPECT_EXIT(
        {
            rlimit Hard{};
            getrlimit(RLIMIT_FSIZE, &Hard);
            Hard.rlim_cur = Hard.rlim_max = 1 << 20;
            if (setrlimit(RLIMIT_FSIZE, &Hard) != 0)
                std::_Exit(2);
            bool Ran = false;
            const auto R = testutil::ImgTestWithin(2 << 20, [&] { return Ran = true; });
            const bool Default = std::signal(SIGXFSZ, SIG_DFL) == SIG_DFL;
            std::_Exit(!R && !Ran && Default ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
