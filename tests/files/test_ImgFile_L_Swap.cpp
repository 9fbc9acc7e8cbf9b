// Side files of swapped images and the restore after a crash, down to a child
// process killed with SIGKILL and a fresh one that restores its images.
#include "files/ImgFile_L.h"

#include "EventRecorder.h"
#include "TestUtil.h"

#include "app/Main_U.h"
#include "app/ProgMain.h"
#include "core/Array_H.h"
#include "core/Array_L.h"
#include "core/ByteStream_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/Img_L.h"
#include "services/EventProc_L.h"
#include "services/PrgrsBar_F.h"
#include "services/WaitMsg_F.h"

#include <QtWidgets/QLabel>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <vector>

namespace {

using testutil::TEventRecorder;

// The seven pixel types of images.
const std::vector<int32_t> kImageTypes = {itByte, itWord, itFloat32, itFloat64, itRGB24, itRGB48, itRGBF32};

// The factor 7 is odd, so k * 7 takes all 256 byte values before it repeats, and k >> 8 shifts the
// pattern from one block of 256 to the next, which shows up data moved by a whole block. Image 1
// at k = 2 gives 131 + 14 + 0 = 145; image 2 at k = 300 gives 262 + 2100 + 1 = 2363, cut to 59.
uint8_t PatternByte(int32_t Image, int64_t k) { return uint8_t((Image * 131 + k * 7 + (k >> 8)) & 0xFF); }

// Image i of the crash run: its own size, type, pixels and side-file values.
void MakeImage(PImgBuffer B, int32_t i)
{
    // Image 0 is 5 x 3 and image 6 is 11 x 15, so no two images share a width or a height and a
    // restore into the wrong slot fails on the size alone.
    const int32_t W = 5 + i, H = 3 + 2 * i;
    ASSERT_TRUE(ImgSetSize(B, i, W, H, kImageTypes[size_t(i)]));
    // The handle is taken after ImgSetSize, so it is the one the slot holds once the new size and
    // type are in force.
    const int32_t h = B->ImgArr[size_t(i)].hImgZ;
    ASSERT_TRUE(ArrOpenSession(h, ArrSessionWrite));
    auto *P = static_cast<uint8_t *>(ArrGetData(h));
    // The fill goes by bytes whatever the item type, so float images may hold bit patterns that
    // are no sensible numbers. That is harmless as long as both sides compare bytes, as
    // ExpectImage does.
    for (int64_t k = 0; k < ArrGetDataSize(h); ++k)
        P[k] = PatternByte(i, k);
    ASSERT_TRUE(ArrCloseSession(h, ArrSessionWrite));
    TDataHdrImg &D = B->ImgArr[size_t(i)].DataHdrImg;
    D.DataExposure = 1000 + i;
    D.EMSHightVoltage = 200000 + i;
    // Here and in the coefficients below the fractions are halves and quarters, which a float
    // holds exactly, so the restoring side can compare with plain equality.
    D.EMSEnergy = 1.5f + float(i);
    D.MetricCoeffX = 0.25f * float(i + 1);
    D.MetricCoeffY = 0.5f * float(i + 1);
    D.NumBits = 12 + i;
    D.MicroscopeType = QStringLiteral("Scope \u00e9%1").arg(i);
    D.CameraType = QByteArray("Cam-") + QByteArray::number(i);
    // Images 1, 3 and 5 get an empty text, so that a text of no bytes also goes through the side
    // file; images 0, 2, 4 and 6 get "fw0" to "fw6".
    D.Firmware = i % 2 ? QByteArray() : QByteArray("fw") + QByteArray::number(i);
    D.SoftwareName = "Soft";
    D.MagnName = QStringLiteral("%1 kx").arg(10 * i);
}

// The checks of the restoring side: everything the crash run gave image i.
void ExpectImage(PImgBuffer B, int32_t i)
{
    SCOPED_TRACE(i);
    const int32_t h = B->ImgArr[size_t(i)].hImgZ;
    EXPECT_EQ(ArrGetItemType(h), kImageTypes[size_t(i)]);
    EXPECT_EQ(ArrGetWidth(h), 5 + i);
    EXPECT_EQ(ArrGetHeight(h), 3 + 2 * i);
    // A failed ASSERT leaves this function alone, not the calling test, which goes on to its next
    // image.
    ASSERT_TRUE(ArrOpenSession(h, ArrSessionRead));
    const auto *P = static_cast<const uint8_t *>(ArrGetData(h));
    int64_t Bad = 0;
    // Wrong bytes are counted and reported once, instead of one failure for each byte. A null P
    // makes every byte count as wrong.
    for (int64_t k = 0; k < ArrGetDataSize(h); ++k)
        Bad += (P && P[k] == PatternByte(i, k)) ? 0 : 1;
    ArrCloseSession(h, ArrSessionRead);
    EXPECT_EQ(Bad, 0);
    const TDataHdrImg &D = B->ImgArr[size_t(i)].DataHdrImg;
    // MakeImage does not set Xsize and Ysize itself; they must agree with the array's own size
    // checked above.
    EXPECT_EQ(D.Xsize, 5 + i);
    EXPECT_EQ(D.Ysize, 3 + 2 * i);
    EXPECT_EQ(D.DataExposure, 1000 + i);
    EXPECT_EQ(D.EMSHightVoltage, 200000 + i);
    EXPECT_EQ(D.EMSEnergy, 1.5f + float(i));
    EXPECT_EQ(D.MetricCoeffX, 0.25f * float(i + 1));
    EXPECT_EQ(D.MetricCoeffY, 0.5f * float(i + 1));
    EXPECT_EQ(D.NumBits, 12 + i);
    EXPECT_EQ(D.MicroscopeType, QStringLiteral("Scope \u00e9%1").arg(i));
    EXPECT_EQ(D.CameraType, QByteArray("Cam-") + QByteArray::number(i));
    EXPECT_EQ(D.Firmware, i % 2 ? QByteArray() : QByteArray("fw") + QByteArray::number(i));
    EXPECT_EQ(D.SoftwareName, QByteArray("Soft"));
    EXPECT_EQ(D.MagnName, QStringLiteral("%1 kx").arg(10 * i));
}

// A RAWVO swap file of an image's data as the data-array manager writes it.
void WriteSwapFile(const QString &Path, int32_t W, int32_t H, int32_t Type, const QByteArray &Data)
{
    QByteArray B;
    TByteWriter Wr(B);
    // Signature and three 32-bit values make a header of 8 + 3 * 4 = 20 bytes. The tests that cut
    // a swap file short count on this 20, so a change of the layout must be followed there.
    Wr.WriteBytes("RAWVO001", 8);
    Wr.WriteI32(W);
    Wr.WriteI32(H);
    Wr.WriteI32(Type);
    Wr.WriteBytes(Data);
    QFile F(Path);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(B);
}

void SetFileTime(const QString &Path, TDateTime T)
{
    QFile F(Path);
    // ReadWrite keeps the contents, where WriteOnly alone would empty the file. The file must be
    // open for its time to be set.
    ASSERT_TRUE(F.open(QIODevice::ReadWrite));
    ASSERT_TRUE(F.setFileTime(PlatDateTimeToQt(T), QFileDevice::FileModificationTime));
}

// A buffer of one test on the recorder's channels, made current.
class SwapRestoreTest : public ::testing::Test {
protected:
    // The old folder and the active buffer are saved before the first ASSERT that can fail,
    // because gtest runs TearDown even when SetUp stopped early.
    void SetUp() override
    {
        FEvents.Attach({.RecordWindow = false});
        FSavedFolder = ArrSwapFolder;
        FSavedAct = ActImgBuff;
        ASSERT_TRUE(ArrSetSwapFolder(testutil::MakeTempFolder("restore")));
        // The folder is read back from the manager instead of being kept as passed in, since the
        // tests append bare file names straight to it.
        Folder = ArrSwapFolder;
        FEvents.Connect(Buff);
        // The restore calls take a time and no buffer, so the buffer they are to work on has to be
        // made the active one.
        ActImgBuff = &Buff;
    }
    void TearDown() override
    {
        // The buffer is destroyed while the test's swap folder is still set, and the active
        // pointer is put back before the fixture, and Buff with it, goes away. Events still queued
        // are dispatched last, with the recorder alive.
        ImgBuffDestroy(&Buff);
        ActImgBuff = FSavedAct;
        ArrSetSwapFolder(FSavedFolder);
        EvtDispatch();
    }
    // Side file and swap file of image Index of a buffer named Name, holding
    // a Word image of W x H whose items are Seed + k.
    void MakeRestoreFiles(const QString &Name, int32_t Index, int32_t W, int32_t H, uint16_t Seed)
    {
        // A throwaway buffer of one image serves only to get a genuine side file out of
        // ImgSwapInfoBytes. Nothing is really swapped out; the swap file is put together by hand
        // further down.
        tImgBuff Src;
        FEvents.Connect(Src);
        ASSERT_TRUE(ImgBuffCreate(&Src, 1, W, H, QStringLiteral("SRC"), itWord, false));
        // The seed goes into the header too, so a test can tell from DataExposure whose side file
        // was read.
        Src.ImgArr[0].DataHdrImg.DataExposure = Seed;
        const QByteArray Side = ImgSwapInfoBytes(&Src, 0);
        ImgBuffDestroy(&Src);
        // Index 3 of "RESTA" gives RESTA_00003.RAWVO, and the side file adds .AINFO behind the
        // whole name. The restore finds the pair by these names.
        const QString Base = Folder + Name + QString::asprintf("_%05d.RAWVO", Index);
        QFile F(Base + ".AINFO");
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(Side);
        F.close();
        QByteArray Data;
        TByteWriter Wr(Data);
        // A 2 x 5 image with seed 300 holds the words 300 to 309, 20 bytes in all, row after row.
        for (int32_t k = 0; k < W * H; ++k)
            Wr.WriteU16(uint16_t(Seed + k));
        WriteSwapFile(Base, W, H, itWord, Data);
    }
    static bool HoldsWords(PImgBuffer B, int32_t I, uint16_t Seed)
    {
        const int32_t h = B->ImgArr[size_t(I)].hImgZ;
        if (!ArrOpenSession(h, ArrSessionRead))
            return false;
        const auto *P = static_cast<const uint16_t *>(ArrGetData(h));
        // The type is settled before the first pixel is read, as an image left at Byte must give
        // false and not be compared as words. The loop ends at the first difference, and the
        // session is still closed.
        bool Ok = ArrGetItemType(h) == itWord && P;
        for (int64_t k = 0; Ok && k < ArrGetDataSize(h) / 2; ++k)
            Ok = P[k] == uint16_t(Seed + k);
        ArrCloseSession(h, ArrSessionRead);
        return Ok;
    }

    // Declared before Buff and therefore destroyed after it, so the channels Buff is connected to
    // outlive it.
    TEventRecorder FEvents;
    tImgBuff Buff;
    QString Folder;

private:
    QString FSavedFolder;
    PImgBuffer FSavedAct = nullptr;
};

// ---- the side file ------------------------------------------------------------------

TEST_F(SwapRestoreTest, SideFileBytesArePinnedAndReadBack)
{
    ASSERT_TRUE(ImgBuffCreate(&Buff, 2, 7, 5, QStringLiteral("SIDE"), itWord, false));
    TDataHdrImg &D = Buff.ImgArr[1].DataHdrImg;
    D.DataExposure = 40;
    D.EMSHightVoltage = 120000;
    D.EMSEnergy = 2.5f;
    D.MetricCoeffX = 0.5f;
    D.MetricCoeffY = 0.25f;
    D.NumBits = 14;
    D.MicroscopeType = QStringLiteral("M\u00fc");
    D.CameraType = "CCD";
    D.Firmware.clear();
    D.SoftwareName = "S";
    D.MagnName = QStringLiteral("5k");
    D.Xsize = 0; // taken fresh from the array

    const QByteArray B = ImgSwapInfoBytes(&Buff, 1);
    QByteArray Want;
    TByteWriter W(Want);
    W.WriteBytes("SWAPINFO", 8);
    // The first records are a 32-bit tag with a 32-bit value each, in a fixed order. Comparing
    // whole files pins that order along with the values, so a reordering fails here as well.
    for (auto [Tag, V] : std::vector<std::pair<uint32_t, int32_t>>{{256, 7}, {257, 5}, {32996, itWord}, {40010, 40}, {40012, 120000}})
        W.WriteU32(Tag), W.WriteI32(V);
    W.WriteU32(40013), W.WriteF32(2.5f);
    W.WriteU32(40022), W.WriteF32(0.5f);
    W.WriteU32(40046), W.WriteF32(0.25f);
    W.WriteU32(40019), W.WriteI32(14);
    // A text record carries its length in bytes, not characters: the two 16-bit units of this text
    // count 4, and no terminator follows. The byte texts below count one for each character.
    W.WriteU32(271), W.WriteI32(4), W.WriteU16('M'), W.WriteU16(0xFC);
    W.WriteU32(272), W.WriteI32(3), W.WriteBytes("CCD", 3);
    // An empty text is still written, as a tag with count 0 and no bytes after it.
    W.WriteU32(40215), W.WriteI32(0);
    W.WriteU32(305), W.WriteI32(1), W.WriteBytes("S", 1);
    W.WriteU32(40058), W.WriteI32(4), W.WriteU16('5'), W.WriteU16('k');
    EXPECT_EQ(B.toHex(), Want.toHex());
    // Making the bytes also corrects the header in the buffer: the 0 set above has become the
    // array's width.
    EXPECT_EQ(D.Xsize, 7);

    TDataHdrImg R;
    ASSERT_TRUE(ImgSwapInfoParse(B, R));
    EXPECT_EQ(R.Xsize, 7);
    EXPECT_EQ(R.Ysize, 5);
    // The item type written under tag 32996 comes back in DataFlags.
    EXPECT_EQ(R.DataFlags, itWord);
    EXPECT_EQ(R.EMSEnergy, 2.5f);
    EXPECT_EQ(R.MicroscopeType, QStringLiteral("M\u00fc"));
    EXPECT_EQ(R.CameraType, QByteArray("CCD"));
    EXPECT_EQ(R.MagnName, QStringLiteral("5k"));
}

// Values are stored as they are read, so a file refused halfway leaves the earlier ones in the
// header. The cases check the result and the two sizes together for that reason.
TEST(SwapInfoParse, BrokenFilesAreRefusedOrReadUpToTheFault)
{
    // Builds a signature followed by tag and value pairs. The first case cuts these 8 signature
    // bytes off again with mid(8) to put a lower-case one in front.
    const auto Pairs = [](std::initializer_list<std::pair<uint32_t, int32_t>> L) {
        QByteArray B("SWAPINFO");
        TByteWriter W(B);
        for (auto [T, V] : L)
            W.WriteU32(T), W.WriteI32(V);
        return B;
    };
    struct Case {
        const char *Name;
        QByteArray Bytes;
        bool Result;
        int32_t Xsize, Ysize;
    };
    // Two pairs less one byte make 8 + 16 - 1 = 23 bytes: the width is read, the height is not,
    // and the result is false. An unknown tag ends the read with true instead. Its value 257 is
    // also the height tag, so a reader that skipped the tag alone would store a wrong height.
    const std::vector<Case> Cases = {
        {"no signature", QByteArray("swapinfo") + Pairs({{256, 9}}).mid(8), false, -1, -1},
        {"signature only", "SWAPINFO", false, -1, -1},
        {"complete pairs", Pairs({{256, 9}, {257, 4}}), true, 9, 4},
        {"pair cut short", Pairs({{256, 9}, {257, 4}}).chopped(1), false, 9, -1},
        {"unknown tag stops the read", Pairs({{256, 9}, {999, 257}, {257, 4}}), true, 9, -1},
        {"negative text count", Pairs({{256, 9}, {272, -5}}), false, 9, -1},
        {"text count past the end", Pairs({{256, 9}, {271, 1000}}), false, 9, -1},
    };
    for (const Case &C : Cases) {
        TDataHdrImg D;
        // No case writes -1, so a size still at -1 was not read at all.
        D.Xsize = D.Ysize = -1;
        EXPECT_EQ(ImgSwapInfoParse(C.Bytes, D), C.Result) << C.Name;
        EXPECT_EQ(D.Xsize, C.Xsize) << C.Name;
        EXPECT_EQ(D.Ysize, C.Ysize) << C.Name;
    }
}

TEST(SwapInfoName, OnlyTheBufferNameUnderscoreAndDigitsGiveAnIndex)
{
    // Letter case does not matter, and the digits must number at least five. Writing with %05d
    // pads short numbers but does not cut long ones, so 123456 is valid while 0003 is not. For the
    // buffer "MY" the rest "BUF_00002" is no number, which keeps MY_BUF's files apart.
    const struct {
        const char *File, *Buff;
        int32_t Index;
    } Cases[] = {
        {"BUFFER1_00003.RAWVO.AINFO", "BUFFER1", 3},
        {"buffer1_00012.rawvo.ainfo", "BUFFER1", 12},
        {"BUFFER10_00001.RAWVO.AINFO", "BUFFER1", -1},
        {"MY_BUF_00002.RAWVO.AINFO", "MY_BUF", 2},
        {"MY_BUF_00002.RAWVO.AINFO", "MY", -1},
        {"BUFFER1_0003.RAWVO.AINFO", "BUFFER1", -1},
        {"BUFFER1_0000x.RAWVO.AINFO", "BUFFER1", -1},
        {"BUFFER1_00003.RAWVO", "BUFFER1", -1},
        {"BUFFER1_123456.RAWVO.AINFO", "BUFFER1", 123456},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(ImgSwapInfoIndexOf(C.File, C.Buff), C.Index) << C.File;
}

// ---- the restore --------------------------------------------------------------------

TEST_F(SwapRestoreTest, RestoreGrowsToTheLargestIndexSkipsWhatDoesNotFitAndHoldsEventsBack)
{
    const QString N = QStringLiteral("RESTA");
    ASSERT_TRUE(ImgBuffCreate(&Buff, 2, 4, 4, N, itByte, false));
    // Taken before the files are made, so they count as written during the session; the file meant
    // to be too old is set back explicitly.
    const TDateTime Since = PlatNow();
    MakeRestoreFiles(N, 0, 6, 3, 100);
    MakeRestoreFiles(N, 3, 2, 5, 300);
    MakeRestoreFiles(N, 1, 3, 3, 500);
    SetFileTime(Folder + "RESTA_00001.RAWVO.AINFO", Since - 1.0); // from before the session
    MakeRestoreFiles(N, 2, 4, 4, 700);
    // The complete file is 20 bytes of header and 32 of pixels; 51 bytes leave the last one
    // missing.
    QFile::resize(Folder + "RESTA_00002.RAWVO", 20 + 4 * 4 * 2 - 1); // data missing
    // The name begins with this buffer's name. If it were taken for RESTA's own, index 4 would
    // grow the buffer to 5 images.
    MakeRestoreFiles(N + "0", 4, 4, 4, 900); // another buffer's

    ASSERT_TRUE(ImgFileHasRestoreData(Since));
    // The result is dropped on purpose: it takes away the events of the preparation, so that the
    // count further down sees those of the restore.
    FEvents.Delivered();
    ASSERT_TRUE(ImgFileRestoreImages(Since));

    // Index 3 is the largest one restored, so the buffer grows from 2 images to 4. Slot 2 comes
    // into being by that growth, although its own files are refused.
    ASSERT_EQ(ImgBuffGetCount(&Buff), 4);
    EXPECT_TRUE(HoldsWords(&Buff, 0, 100));
    EXPECT_TRUE(HoldsWords(&Buff, 3, 300));
    EXPECT_EQ(Buff.ImgArr[3].DataHdrImg.DataExposure, 300);
    EXPECT_EQ(Buff.ImgArr[3].DataHdrImg.Xsize, 2);
    EXPECT_EQ(ArrGetItemType(Buff.ImgArr[1].hImgZ), itByte); // too old: left alone
    EXPECT_EQ(ArrGetItemType(Buff.ImgArr[2].hImgZ), itByte); // swap file short: left alone
    EXPECT_EQ(ImgBuffGetActive(&Buff), 3);
    // The side files go whether they were restored or not, and so does the one of the other
    // buffer. The swap file of a restored image stays.
    EXPECT_TRUE(QDir(Folder).entryList({"*.AINFO"}, QDir::Files).isEmpty());
    EXPECT_TRUE(QFile::exists(Folder + "RESTA_00003.RAWVO"));
    EXPECT_FALSE(ImgFileHasRestoreData(Since));

    int32_t Held = 0, After = 0;
    for (const auto &E : FEvents.Delivered()) {
        // One resize event, with P2 equal to the index of the new active image, is expected after
        // the restore. Any other event of these three kinds counts as one that should have been
        // held back.
        if (E.Id == EvtBufImgResized && E.P2 == 3)
            ++After;
        else if (E.Id == EvtBufImgResized || E.Id == EvtBufToolsChanged || E.Id == EvtBufImgDataChanged)
            ++Held;
    }
    EXPECT_EQ(Held, 0);
    EXPECT_EQ(After, 1);
}

// Side files that will not be restored grow nothing: one from before the
// session at index 5, one whose swap file lacks its data at index 7.
TEST_F(SwapRestoreTest, OnlyRestoredImagesGrowTheBuffer)
{
    const QString N = QStringLiteral("RESTG");
    ASSERT_TRUE(ImgBuffCreate(&Buff, 2, 4, 4, N, itByte, false));
    const TDateTime Since = PlatNow();
    MakeRestoreFiles(N, 1, 3, 2, 20);
    MakeRestoreFiles(N, 5, 3, 2, 50);
    SetFileTime(Folder + "RESTG_00005.RAWVO.AINFO", Since - 1.0);
    MakeRestoreFiles(N, 7, 3, 2, 70);
    QFile::resize(Folder + "RESTG_00007.RAWVO", 20 + 3 * 2 * 2 - 1);
    ASSERT_TRUE(ImgFileRestoreImages(Since));
    // Counting the refused files would have given 6 or 8 images, from indices 5 and 7.
    EXPECT_EQ(ImgBuffGetCount(&Buff), 2);
    EXPECT_TRUE(HoldsWords(&Buff, 1, 20));
    EXPECT_EQ(ImgBuffGetActive(&Buff), 1);
}

// Covers both sides of the thresholds: nine files restore without a progress window, 501 files
// into a buffer of one image show the wait panel and the progress.
TEST_F(SwapRestoreTest, ManyImagesShowTheWaitPanelAndTheProgressWindow)
{
    const QString N = QStringLiteral("RESTM");
    ASSERT_TRUE(ImgBuffCreate(&Buff, 1, 4, 4, N, itByte, false));
    const TDateTime Since = PlatNow();
    MakeRestoreFiles(N, 0, 2, 2, 40);
    // Nine files: no progress window.
    for (int32_t i = 1; i < 9; ++i) {
        const QString Base = Folder + N + QString::asprintf("_%05d.RAWVO", i);
        ASSERT_TRUE(QFile::copy(Folder + N + "_00000.RAWVO", Base));
        ASSERT_TRUE(QFile::copy(Folder + N + "_00000.RAWVO.AINFO", Base + ".AINFO"));
    }
    // The title serves as a marker: a restore that showed its progress would have replaced the
    // "-". The form may also not exist yet, which the check below allows for.
    if (PrgrsBarForm)
        PrgrsBarForm->setWindowTitle("-");
    ASSERT_TRUE(ImgFileRestoreBuffer(Since));
    EXPECT_TRUE(!PrgrsBarForm || PrgrsBarForm->windowTitle() == "-");

    // 501 files, and a buffer to grow: the wait panel first, then the progress.
    const QString M = QStringLiteral("RESTP");
    // The second part uses a new buffer name, so files left over from the first part cannot match
    // it.
    ImgBuffDestroy(&Buff);
    ASSERT_TRUE(ImgBuffCreate(&Buff, 1, 4, 4, M, itByte, false));
    MakeRestoreFiles(M, 0, 2, 2, 40);
    for (int32_t i = 1; i < 501; ++i) {
        const QString Base = Folder + M + QString::asprintf("_%05d.RAWVO", i);
        ASSERT_TRUE(QFile::copy(Folder + M + "_00000.RAWVO", Base));
        ASSERT_TRUE(QFile::copy(Folder + M + "_00000.RAWVO.AINFO", Base + ".AINFO"));
    }
    ASSERT_TRUE(ImgFileRestoreBuffer(Since));
    EXPECT_EQ(ImgBuffGetCount(&Buff), 501);
    EXPECT_TRUE(HoldsWords(&Buff, 500, 40));
    ASSERT_TRUE(WaitMsgForm);
    // The text and the counters stay in the forms after they are hidden, so what was shown can
    // still be checked once the restore has returned.
    EXPECT_EQ(WaitMsgForm->panWaitMsg->text(), "Prepare for restore images...");
    EXPECT_FALSE(WaitMsgForm->isVisible());
    ASSERT_TRUE(PrgrsBarForm);
    EXPECT_EQ(PrgrsBarForm->windowTitle(), "Restore images");
    EXPECT_EQ(PrgrsBarForm->FMaxShown, 501);
    EXPECT_EQ(PrgrsBarForm->FCurShown, 501);
    EXPECT_FALSE(PrgrsIsShown());
}

TEST_F(SwapRestoreTest, NothingToRestoreWhenSideFilesAreOldOrTheirSwapFileIsGone)
{
    const QString N = QStringLiteral("RESTB");
    ASSERT_TRUE(ImgBuffCreate(&Buff, 1, 4, 4, N, itByte, false));
    const TDateTime Since = PlatNow();
    MakeRestoreFiles(N, 0, 2, 2, 1);
    SetFileTime(Folder + "RESTB_00000.RAWVO.AINFO", Since - 0.01);
    MakeRestoreFiles(N, 1, 2, 2, 1);
    QFile::remove(Folder + "RESTB_00001.RAWVO");
    EXPECT_FALSE(ImgFileHasRestoreData(Since));
    // With the limit moved back the same files offer something to restore, which proves that image
    // 0 was turned down for its age alone.
    EXPECT_TRUE(ImgFileHasRestoreData(Since - 0.02));
    ImgFileClearRestoreData();
    EXPECT_FALSE(ImgFileHasRestoreData(Since - 0.02));
    // Clearing takes the side files and leaves the swap file where it is.
    EXPECT_TRUE(QFile::exists(Folder + "RESTB_00000.RAWVO"));
}

// The index the hook is given may be out of date, so the hook has to look for the slot that holds
// the array now.
TEST_F(SwapRestoreTest, HookWritesTheSideFileOfTheSlotThatHoldsTheArrayAfterImagesMoved)
{
    const QString N = QStringLiteral("RESTC");
    ASSERT_TRUE(ImgBuffCreate(&Buff, 2, 4, 4, N, itWord, false));
    // Another size and type than image 0 has, so the side file tells which of the two images it
    // describes.
    ASSERT_TRUE(ImgSetSize(&Buff, 1, 6, 2, itFloat32));
    const int32_t h = Buff.ImgArr[1].hImgZ;
    ImgBuffSwapImages(&Buff, 0, 1); // the array's tags still say index 1
    Buff.ImgArr[0].DataHdrImg.DataExposure = 77;
    ASSERT_TRUE(ArrSwapOpenFile(h));
    ArrSwapCloseFile(h);
    // Index 1 is stale: the array now sits in slot 0. Going by the index would describe the 4 x 4
    // Word image and miss the exposure of 77.
    ImgFileWriteSwapInfo(h, reinterpret_cast<uintptr_t>(&Buff), 1);
    const QStringList Side = QDir(Folder).entryList({"*.AINFO"}, QDir::Files);
    ASSERT_EQ(Side.size(), 1);
    TDataHdrImg D;
    ASSERT_TRUE(ImgFileReadSwapInfo(Folder + Side[0], D));
    EXPECT_EQ(D.DataExposure, 77);
    EXPECT_EQ(D.DataFlags, itFloat32);
    EXPECT_EQ(D.Xsize, 6);

    // A buffer that is gone is not touched.
    tImgBuff Gone;
    // The earlier side file is removed first, so that one found afterwards could come only from
    // the next call. Gone was not passed through ImgBuffCreate, which makes it no buffer in use.
    ImgFileClearRestoreData();
    ImgFileWriteSwapInfo(h, reinterpret_cast<uintptr_t>(&Gone), 0);
    EXPECT_TRUE(QDir(Folder).entryList({"*.AINFO"}, QDir::Files).isEmpty());
}

// ---- a real crash ---------------------------------------------------------------------
// The parent runs this test program twice more: a run that swaps images out and
// is killed, then a fresh run that restores them. Each role is a test that
// does nothing unless the environment names it.

constexpr const char *kRoleVar = "PICTORA_CRASH_ROLE";
// Names the folder both child runs share, so that the second finds what the first left behind.
constexpr const char *kCommonVar = "PICTORA_CRASH_COMMON";
constexpr const char *kSinceVar = "PICTORA_CRASH_SINCE";

TProgStartPlaces CrashPlaces()
{
    const QString Common = qEnvironmentVariable(kCommonVar);
    return {Common, Common + "/Docs", QString()};
}

TEST(SwapCrashChild, SwapsOutAndWaitsToBeKilled)
{
    // Without this an ordinary run of all tests would enter the endless loop below.
    if (qEnvironmentVariable(kRoleVar) != "crash")
        GTEST_SKIP() << "run by SwapCrash";
    ASSERT_EQ(ProgPrepareFolders(CrashPlaces()), 0);
    ImgSwapEnabled = true;
    // The hook must be in place before anything is swapped out, or the swap files would come
    // without side files.
    ArrSwapInfoHook = ImgFileWriteSwapInfo;
    TEventRecorder Events;
    Events.Attach({.RecordWindow = false});
    static tImgBuff B; // never destroyed: the process dies with it
    Events.Connect(B);
    ASSERT_TRUE(ImgBuffCreate(&B, int32_t(kImageTypes.size()), 4, 4, QStringLiteral("BUFFER1"), itWord, false));
    for (int32_t i = 0; i < int32_t(kImageTypes.size()); ++i)
        MakeImage(&B, i);
    // The largest 64-bit amount asks for everything that may be swapped out.
    ArrSwapOutOldest(~uint64_t(0));
    // The count is checked before the word is printed, because the parent kills this process as
    // soon as it reads it.
    const int32_t Sides = int32_t(QDir(ArrSwapFolder).entryList({"BUFFER1_*.AINFO"}, QDir::Files).size());
    ASSERT_EQ(Sides, int32_t(kImageTypes.size()));
    std::printf("SWAPPED\n");
    // Output to a pipe is buffered in full; without the flush the parent would wait in vain, as
    // this process does not end by itself.
    std::fflush(stdout);
    // Work goes on until the kill.
    int32_t h = -1;
    ASSERT_TRUE(ArrCreate(h, 512, 512, 1, itWord));
    // This array stays in memory, so the writing that goes on does not add to the swapped images.
    ArrSetCanBeSwapped(h, false);
    for (uint8_t v = 0;; ++v) {
        if (ArrOpenSession(h, ArrSessionWrite)) {
            std::memset(ArrGetData(h), v, size_t(ArrGetDataSize(h)));
            ArrCloseSession(h, ArrSessionWrite);
        }
        QThread::msleep(2);
    }
}

TEST(SwapCrashChild, StartsFreshAndRestores)
{
    if (qEnvironmentVariable(kRoleVar) != "restore")
        GTEST_SKIP() << "run by SwapCrash";
    const TDateTime Since = qEnvironmentVariable(kSinceVar).toDouble();
    // The program's start: folders, swap pool loaded and purged, the main
    // buffer created, the side-file hook installed.
    ASSERT_EQ(ProgPrepareFolders(CrashPlaces()), 0);
    ImgSwapEnabled = true;
    ArrSwapInfoHook = ImgFileWriteSwapInfo;
    TEventRecorder Events;
    Events.Attach({.RecordWindow = false});
    tImgBuff B;
    Events.Connect(B);
    // Count, size and type all differ from the crashed run's buffer, so whatever ExpectImage finds
    // right must come from the files.
    ASSERT_TRUE(ImgBuffCreate(&B, 2, 128, 128, QStringLiteral("BUFFER1"), itByte, false));
    ActImgBuff = &B;

    ASSERT_TRUE(ImgFileHasRestoreData(Since));
    ASSERT_TRUE(ImgFileRestoreImages(Since));
    ASSERT_EQ(ImgBuffGetCount(&B), int32_t(kImageTypes.size()));
    for (int32_t i = 0; i < int32_t(kImageTypes.size()); ++i) {
        ExpectImage(&B, i);
        // The side file has no record for the date, so the restored one can only be bounded: not
        // earlier than the parent's start.
        EXPECT_GE(B.ImgArr[size_t(i)].DataHdrImg.DateTime, Since);
    }
    EXPECT_TRUE(QDir(ArrSwapFolder).entryList({"*.AINFO"}, QDir::Files).isEmpty());
    // A restored image swaps out and comes back again.
    ArrSwapOutOldest(~uint64_t(0));
    // Opening a session inside ExpectImage is what brings the swapped pixels back into memory.
    ExpectImage(&B, 3);
    // B is a local object, so the active pointer must leave it before it is destroyed.
    ActImgBuff = &MainImgBuff;
    ImgBuffDestroy(&B);
}

// Starts this same program with a filter for one test. It does not wait for the start, and the
// caller owns the process returned.
QProcess *StartRole(const QString &Role, const QString &Common, TDateTime Since, const QString &Test)
{
    auto *P = new QProcess;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(kRoleVar, Role);
    Env.insert(kCommonVar, Common);
    // Seventeen significant digits bring a double back unchanged; fewer could round the limit to a
    // time later than the files.
    Env.insert(kSinceVar, QString::number(Since, 'g', 17));
    // The killed run cannot remove its own temporary folder: keep it in ours.
    QDir().mkpath(Common + "/tmp");
    Env.insert("TMPDIR", Common + "/tmp");
    P->setProcessEnvironment(Env);
    P->setProcessChannelMode(QProcess::MergedChannels);
    P->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SwapCrashChild." + Test});
    return P;
}

TEST(SwapCrash, ImagesSwappedBeforeASigkillComeBackByteForByte)
{
    PlatSetFixedNow(0);
    const QString Common = testutil::MakeTempFolder("crash");
    const TDateTime Since = PlatNow();

    std::unique_ptr<QProcess> Crash(StartRole("crash", Common, Since, "SwapsOutAndWaitsToBeKilled"));
    ASSERT_TRUE(Crash->waitForStarted(10000));
    QByteArray Out;
    // At most 600 waits of 100 ms, about a minute, and fewer when the child ends early. The output
    // is collected, so the word is found even if it arrives in two pieces.
    for (int i = 0; i < 600 && !Out.contains("SWAPPED") && Crash->state() == QProcess::Running; ++i) {
        Crash->waitForReadyRead(100);
        Out += Crash->readAll();
    }
    ASSERT_TRUE(Out.contains("SWAPPED")) << Out.toStdString();
    // SIGKILL cannot be caught, so the child runs no destructor and no exit handler.
    ASSERT_EQ(::kill(pid_t(Crash->processId()), SIGKILL), 0);
    ASSERT_TRUE(Crash->waitForFinished(10000));
    EXPECT_EQ(Crash->exitStatus(), QProcess::CrashExit);

    std::unique_ptr<QProcess> Restore(StartRole("restore", Common, Since, "StartsFreshAndRestores"));
    ASSERT_TRUE(Restore->waitForFinished(60000));
    const QByteArray Log = Restore->readAll();
    EXPECT_EQ(Restore->exitCode(), 0) << Log.toStdString();
    // A run whose test was skipped also exits with 0, so the log must show that one test really
    // passed.
    EXPECT_TRUE(Log.contains("[  PASSED  ] 1 test")) << Log.toStdString();
}

} // namespace
