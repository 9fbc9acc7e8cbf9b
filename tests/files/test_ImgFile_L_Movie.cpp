#include "files/ImgFile_L.h"

#include "core/Array_L.h"
#include "files/AVICompression.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgCopy_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagebuffer/Img_L.h"

#include "EventRecorder.h"
#include "ImgFileTest.h"
#include "MessageCatcher.h"
#include "TestBuffers.h"
#include "TestFiles.h"
#include "TestUtil.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace {

// The frames of an uncompressed movie, found through its index, and its size.
struct TMovie {
    int32_t W = 0, H = 0, Rate = 0;
    std::vector<QByteArray> Frames;
};

uint32_t U32(const QByteArray &D, qsizetype At)
{
    uint32_t V;
    std::memcpy(&V, D.constData() + At, 4);
    return V;
}

TMovie ReadMovie(const QString &File)
{
    TMovie M;
    const QByteArray D = testutil::ReadFileBytes(File);
    if (D.size() < 200 || !D.startsWith("RIFF"))
        return M;
    const qsizetype Avih = D.indexOf("avih");
    M.W = int32_t(U32(D, Avih + 8 + 32));
    M.H = int32_t(U32(D, Avih + 8 + 36));
    const qsizetype Strh = D.indexOf("strh");
    M.Rate = int32_t(U32(D, Strh + 8 + 24));
    const qsizetype Movi = D.indexOf("movi");
    const qsizetype Idx = D.lastIndexOf("idx1");
    for (qsizetype E = Idx + 8; E + 16 <= D.size(); E += 16) {
        const qsizetype At = Movi + int64_t(U32(D, E + 8)) + 8;
        M.Frames.push_back(D.mid(At, U32(D, E + 12)));
    }
    return M;
}

class MovieTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Events.Attach();
        // Contrast "None": the frames keep the ranges the tests give them.
        B->ContrastMode = 0;
    }
    void TearDown() override { Events.Delivered(); }

    // Image I: W x H Byte pixels of one grey value, shown through 0..255.
    void Make(int32_t I, int32_t W, int32_t H, uint8_t Value)
    {
        if (I > 0 || W != 64 || H != 48) {
            ASSERT_TRUE(ImgSetSize(B, I, W, H, itByte));
        }
        TDataHdrImg &D = B->ImgArr[size_t(I)].DataHdrImg;
        D.IndexPalette = 0;
        D.visZmin = 0;
        D.visZmax = 255;
        D.NumBits = 8;
        const int32_t A = B->ImgArr[size_t(I)].hImgZ;
        const TArrSession S(A, ArrSessionWrite);
        for (int32_t Y = 0; Y < H; ++Y)
            std::memset(ArrGetLine(A, Y), Value, size_t(W));
    }

    testutil::TEventRecorder Events;
    testutil::TTestBuffers Buffers{Events};
    PImgBuffer B = Buffers.New(QStringLiteral("MOVIE"), 3, 64, 48, itByte);
    QString Dir = testutil::MakeTempFolder("movie");
};

// Every image becomes a frame at the smallest width and height, each frame
// the image's rendering stretched to it, rows bottom-up, at the given rate.
TEST_F(MovieTest, FramesAtTheSmallestSize)
{
    Make(0, 64, 48, 30);
    Make(1, 40, 56, 130);
    Make(2, 50, 30, 230);
    const QString File = Dir + "/all.avi";
    ASSERT_TRUE(ImgFileWriteMovie(B, File, 12.5, false, false));
    const TMovie M = ReadMovie(File);
    EXPECT_EQ(M.W, 40);
    EXPECT_EQ(M.H, 30);
    EXPECT_EQ(M.Rate, 12500);
    ASSERT_EQ(M.Frames.size(), 3u);
    const uint8_t Grey[] = {30, 130, 230};
    for (size_t F = 0; F < 3; ++F) {
        ASSERT_EQ(M.Frames[F].size(), 120 * 30) << F;
        // Every pixel of every row, the frame's last column and row included.
        for (int32_t Y = 0; Y < 30; ++Y)
            for (int32_t X = 0; X < 40 * 3; ++X)
                ASSERT_EQ(uint8_t(M.Frames[F][Y * 120 + X]), Grey[F]) << "frame " << F << " at " << X << "," << Y;
    }
}

// Selected images only; one selected image is not a movie; enciphered images
// are left out.
TEST_F(MovieTest, SelectionAndEncipheredImages)
{
    for (int32_t I = 0; I < 3; ++I)
        Make(I, 64, 48, uint8_t(10 + I));
    ImgSetSelected(B, 0, true);
    ImgSetSelected(B, 2, true);
    const QString Two = Dir + "/two.avi";
    ASSERT_TRUE(ImgFileWriteMovie(B, Two, 18, false, false));
    TMovie M = ReadMovie(Two);
    ASSERT_EQ(M.Frames.size(), 2u);
    EXPECT_EQ(uint8_t(M.Frames[1][0]), 12);

    ImgSetSelected(B, 0, false);
    const QString One = Dir + "/one.avi";
    EXPECT_FALSE(ImgFileWriteMovie(B, One, 18, false, false));
    EXPECT_FALSE(QFile::exists(One));

    ImgSetSelected(B, 2, false);
    ImgSetEncryptMode(B, 1, 1);
    ASSERT_TRUE(ImgIsEncrypted(B, 1));
    const QString Hidden = Dir + "/hidden.avi";
    ASSERT_TRUE(ImgFileWriteMovie(B, Hidden, 18, false, false));
    M = ReadMovie(Hidden);
    ASSERT_EQ(M.Frames.size(), 2u);
    EXPECT_EQ(uint8_t(M.Frames[0][0]), 10);
    EXPECT_EQ(uint8_t(M.Frames[1][0]), 12);
}

// Each frame as its window shows it: under "Min/Max" three equal pages give
// three equal frames, also when the middle one was never shown and still
// holds the range it was read with.
TEST_F(MovieTest, APageNeverShownGetsTheRangeOfItsContrastMode)
{
    for (int32_t I = 0; I < 3; ++I) {
        Make(I, 64, 48, 0);
        const int32_t A = B->ImgArr[size_t(I)].hImgZ;
        const TArrSession S(A, ArrSessionWrite);
        for (int32_t Y = 0; Y < 48; ++Y)
            for (int32_t X = 0; X < 64; ++X)
                static_cast<uint8_t *>(ArrGetLine(A, Y))[X] = uint8_t(X);
    }
    B->ContrastMode = 2;
    ImgUpdateDisplayRange(B, 0, false);
    ImgUpdateDisplayRange(B, 2, false);
    double Lo = 0, Hi = 0;
    ImgGetVisRange(B, 0, Lo, Hi);
    ASSERT_EQ(Hi, 63);
    const QString File = Dir + "/ranges.avi";
    ASSERT_TRUE(ImgFileWriteMovie(B, File, 18, false, false));
    const TMovie M = ReadMovie(File);
    ASSERT_EQ(M.Frames.size(), 3u);
    // The ramp reaches white at its right end in every frame.
    EXPECT_EQ(uint8_t(M.Frames[0][63 * 3]), 255);
    EXPECT_EQ(M.Frames[1], M.Frames[0]);
    EXPECT_EQ(M.Frames[2], M.Frames[0]);
}

// A movie that cannot be written says so with the file's name.
TEST_F(MovieTest, AFailedMovieIsReported)
{
    for (int32_t I = 0; I < 3; ++I)
        Make(I, 64, 48, 50);
    testutil::TMessageCatcher Catcher;
    const QString File = Dir + "/no/such/folder/m.avi";
    EXPECT_FALSE(ImgFileWriteMovie(B, File, 18, true, false));
    ASSERT_EQ(Catcher.Messages.size(), 1);
    EXPECT_TRUE(Catcher.Messages[0].contains(File)) << Catcher.Messages[0].toStdString();
    EXPECT_TRUE(Catcher.Messages[0].contains("Can not save to file")) << Catcher.Messages[0].toStdString();
}

// The copy puts the reference of the selected images on the clipboard, ended
// by zeros, where the paste finds it.
TEST_F(MovieTest, CopyPutsTheImageReferenceOnTheClipboard)
{
    for (int32_t I = 0; I < 3; ++I)
        Make(I, 64, 48, 50);
    ImgSetSelected(B, 0, true);
    ImgSetSelected(B, 2, true);
    B->ToolLegendViewProps.nToolPrintMode = 2;
    ImgFileCopyToClipboard(B, 0, true);
    const QMimeData *Mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(Mime, nullptr);
    const QByteArray Block = Mime->data(QString::fromLatin1(ImgClipboardFormat));
    const QString Ref = ImgRefWrite(B, {});
    ASSERT_FALSE(Ref.isEmpty());
    ASSERT_EQ(Block.size(), (Ref.size() + 2) * 2);
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t *>(Block.constData()), Ref.size()), Ref);
    EXPECT_EQ(Block.right(4), QByteArray(4, '\0'));
    EXPECT_TRUE(ImgRefWrite(B, {}).startsWith("IMG"));

    // Pasted into another image, the copy gives the first selected image back.
    ASSERT_TRUE(ImgSetSize(B, 1, 20, 10, itByte));
    {
        const TArrSession S(B->ImgArr[0].hImgZ, ArrSessionWrite);
        for (int32_t Y = 0; Y < 48; ++Y)
            for (int32_t X = 0; X < 64; ++X)
                static_cast<uint8_t *>(ArrGetLine(B->ImgArr[0].hImgZ, Y))[X] = uint8_t(X * 3 + Y);
    }
    ImgFileCopyToClipboard(B, 0, true);
    ASSERT_TRUE(ImgPasteFromClipboard(B, 1));
    int32_t W = 0, H = 0;
    ArrGetSize(B->ImgArr[1].hImgZ, W, H);
    EXPECT_EQ(W, 64);
    EXPECT_EQ(H, 48);
    EXPECT_EQ(testutil::ImgTestPixels(B, 1), testutil::ImgTestPixels(B, 0));
}

} // namespace
