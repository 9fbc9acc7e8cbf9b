// RAWVO files and the appended info block, against a standard-library Python
// reader and writer and the JPEG tools cjpeg and djpeg.
#include "files/ImgFile_L.h"

#include "ImgFileTest.h"
#include "TestBuffers.h"
#include "TestFiles.h"
#include "TestUtil.h"
#include "ForeignFixtures.h"

#include "core/Array_L.h"
#include "core/ByteStream_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/Img_L.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <gtest/gtest.h>

#include <vector>

namespace {

using testutil::ReadFileBytes;
using testutil::WriteFileBytes;

// The item types a RAWVO head may name in these tests. itInt32 is left out because RawHead expects
// a head naming it to be refused.
const std::vector<int32_t> kRawTypes = {itByte, itWord, itFloat32, itFloat64, itRGB24, itRGB48, itRGBF32};

QJsonObject RawToolRead(const QString &File)
{
    // The check below is an EXPECT because gtest's ASSERT macros return without a value and so
    // compile only in void functions. A failing script is therefore reported, but the caller still
    // gets an object, empty when the output is no JSON.
    const auto R = foreign::Run("python3", {PICTORA_TEST_FILES_DIR "/rawvo_tool.py", "read", File});
    EXPECT_EQ(R.Exit, 0) << R.Err.toStdString();
    return QJsonDocument::fromJson(R.Out).object();
}

// An ASSERT here leaves only this helper. The calling test runs on, and its next read then fails
// as well.
void RawToolWrite(const QString &Kind, const QString &File, int W, int H, int Type, int Count)
{
    const auto R = foreign::Run("python3", {PICTORA_TEST_FILES_DIR "/rawvo_tool.py", "write", Kind, File,
                                       QString::number(W), QString::number(H), QString::number(Type),
                                       QString::number(Count)});
    ASSERT_EQ(R.Exit, 0) << R.Err.toStdString();
}

// The pixel bytes of the Python writer's image n.
QByteArray ToolPattern(int64_t Size, int n)
{
    QByteArray B(qsizetype(Size), '\0');
    // Byte k of image n is (7k + 31n) mod 256: for n = 2 and k = 30 that is 210 + 62 = 272, stored
    // as 16. The 31n shift makes neighbouring images differ, so a read at the wrong image's offset
    // is noticed.
    for (int64_t k = 0; k < Size; ++k)
        B[qsizetype(k)] = char((k * 7 + n * 31) & 0xFF);
    return B;
}

using testutil::ImgTestFill;
using testutil::ImgTestPixels;
using RawFileTest = testutil::TImgFileTest;

// Each type makes two trips: the program's file is judged by the Python reader, then read back by
// the program into image 1. Python comes first because an error shared by the program's writer and
// reader would cancel out in a plain round trip.
TEST_F(RawFileTest, EverySevenTypesRoundTripsAndPythonReadsHeaderPixelsAndBlock)
{
    for (const int32_t T : kRawTypes) {
        SCOPED_TRACE(T);
        // Width and height differ, so swapping them in the head cannot pass.
        ASSERT_TRUE(ImgSetSize(Buff, 0, 7, 5, T));
        ImgTestFill(Buff, 0, T);
        Buff->ImgArr[0].DataHdrImg.DataExposure = 4000 + T;
        tSaveImgInfo Info;
        Info.FileNameImg = Dir + QString("t%1.rawvo").arg(T);
        ASSERT_TRUE(ImgFileWriteRaw(Buff, 0, Info));
        testutil::KeepAsSeed(Info.FileNameImg, QString("seed_written_%1").arg(T));

        const QJsonObject J = RawToolRead(Info.FileNameImg);
        EXPECT_EQ(J["sig"].toString(), "RAWVO001");
        EXPECT_EQ(J["w"].toInt(), 7);
        EXPECT_EQ(J["h"].toInt(), 5);
        EXPECT_EQ(J["type"].toInt(), T);
        EXPECT_EQ(J["images"].toArray()[0].toString().toLatin1(), ImgTestPixels(Buff, 0).toHex());
        const QJsonObject B = J["info"].toObject();
        // An RGBF32 image cannot be described by a page of its own type.
        EXPECT_EQ(B["found"].toBool(), T != itRGBF32);
        if (T != itRGBF32) {
            EXPECT_TRUE(B["after_pixels"].toBool());
            // In hex, the start of a little-endian TIFF: the letters II, then 42 as a 16-bit
            // number.
            EXPECT_EQ(B["tiff"].toString(), "49492a00");
        }

        // For every type but itRGBF32 the file now has a block behind its pixels, so bytes beyond
        // the announced ones must not count against completeness.
        ASSERT_TRUE(ImgFileRawIsComplete(Info.FileNameImg));
        // Image 1 receives the file so that image 0 stays as the reference for the comparison.
        ASSERT_TRUE(ImgFileReadRaw(Buff, 1, Info.FileNameImg, 0));
        EXPECT_EQ(ArrGetItemType(Buff->ImgArr[1].hImgZ), T);
        EXPECT_EQ(ImgTestPixels(Buff, 1), ImgTestPixels(Buff, 0));
        // NumBits is 8 for the types with byte channels and 16 for all the others, the float types
        // included.
        EXPECT_EQ(Buff->ImgArr[1].DataHdrImg.NumBits, T == itByte || T == itRGB24 ? 8 : 16);
        TFileHdrImg F;
        TDataHdrImg D;
        EXPECT_EQ(ImgFileReadInfoBlock(Info.FileNameImg, F, D), T != itRGBF32);
        if (T != itRGBF32) {
            EXPECT_EQ(D.DataExposure, 4000 + T);
        }
    }
}

TEST_F(RawFileTest, FilesOfThePythonWriterAreRead)
{
    // The expected LenSeries is 1 for v1, the stored count for v2, and 0 for the bare file, which
    // has no signature and no count.
    const struct {
        const char *Kind;
        int Count, Type, LenSeries;
    } Cases[] = {{"v1", 1, itRGB48, 1}, {"v2", 3, itWord, 3}, {"bare", 1, itFloat32, 0}};
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Kind);
        const QString File = Dir + C.Kind + ".raw";
        RawToolWrite(C.Kind, File, 6, 4, C.Type, C.Count);
        TFileHdrImg F;
        TDataHdrImg D;
        ASSERT_TRUE(ImgFileReadRawHeader(File, F, D));
        EXPECT_EQ(F.LenSeries, C.LenSeries);
        EXPECT_EQ(D.Xsize, 6);
        EXPECT_EQ(D.nDataType, C.Type);
        // Images are numbered from 0. For v2 the last is 2, so the reader must pass two images of
        // 6 * 4 * 2 = 48 bytes each to reach it.
        const int Last = C.Count - 1;
        ASSERT_TRUE(ImgFileReadRaw(Buff, 0, File, Last));
        EXPECT_EQ(ImgTestPixels(Buff, 0), ToolPattern(6 * 4 * TypeGetSize(C.Type), Last));
        // The first index past the end must be refused, not read as whatever follows the pixels.
        EXPECT_FALSE(ImgFileReadRaw(Buff, 0, File, C.Count));
    }
}

TEST_F(RawFileTest, CompleteOnlyWithEveryAnnouncedByte)
{
    const QString File = Dir + "big.raw";
    RawToolWrite("v1", File, 1000, 800, itWord, 1);
    // The version 1 head takes 20 bytes, 8 of signature and three 4-byte integers; the pixels take
    // 1000 * 800 * 2 = 1600000.
    EXPECT_EQ(QFile(File).size(), 20 + 1600000);
    EXPECT_TRUE(ImgFileRawIsComplete(File));
    QFile::resize(File, 20 + 1600000 - 1);
    EXPECT_FALSE(ImgFileRawIsComplete(File));
    EXPECT_FALSE(ImgFileReadRaw(Buff, 0, File, 0));
    // The size has to be checked before the image is resized; a reader that resized first would
    // leave a width of 1000 here.
    EXPECT_EQ(ArrGetWidth(Buff->ImgArr[0].hImgZ), 7); // untouched

    // A headerless head whose one image needs more bytes than 63 bits hold.
    QByteArray Huge;
    TByteWriter W(Huge);
    // INT32_MAX squared is about 4.6e18 pixels, so three bytes a pixel already pass the largest
    // signed 64-bit number. A product that wrapped round could let this 12-byte file count as
    // complete.
    for (int32_t x : {INT32_MAX, INT32_MAX, int32_t(itRGBF32)})
        W.WriteI32(x);
    WriteFileBytes(File, Huge);
    EXPECT_FALSE(ImgFileRawIsComplete(File));
}

TEST(RawHead, SignatureTestsAndRefusedHeads)
{
    // Puts the integers straight behind the signature; an empty signature gives a headerless head.
    const auto Head = [](const QByteArray &Sig, std::initializer_list<int32_t> V) {
        QByteArray B = Sig;
        TByteWriter W(B);
        for (int32_t x : V)
            W.WriteI32(x);
        return B;
    };
    struct Case {
        const char *Name;
        QByteArray Bytes;
        int HeaderTestVersion, PixelTestVersion; // -1 refused
    };
    // The two tests differ only for heads starting with an R. The header test takes the signature
    // in any case, and refuses a headerless file whose width, 82, puts an R first. The pixel test
    // wants the exact signature and takes that same file as headerless.
    const std::vector<Case> Cases = {
        {"version 1", Head("RAWVO001", {7, 5, itWord}), 1, 1},
        {"version 2", Head("RAWVO002", {7, 5, itWord, 3}), 2, 2},
        {"signature of any case after an R", Head("Rawvo002", {7, 5, itWord, 3}), 2, -1},
        {"headerless", Head("", {7, 5, itByte}), 0, 0},
        {"headerless width of an R", Head("", {'R', 5, itByte}), -1, 0},
        {"unknown version", Head("RAWVO003", {7, 5, itWord}), -1, -1},
        {"type no image holds", Head("RAWVO001", {7, 5, itInt32}), -1, -1},
        {"zero width", Head("RAWVO001", {0, 5, itWord}), -1, -1},
        {"negative count", Head("RAWVO002", {7, 5, itWord, -1}), -1, -1},
        {"cut short", Head("RAWVO001", {7, 5}), -1, -1},
    };
    for (const Case &C : Cases) {
        TImgRawHead H;
        const bool A = ImgRawReadHead(C.Bytes, true, H);
        // H is looked at only after a successful read; a refusal becomes the table's -1.
        EXPECT_EQ(A ? H.Version : -1, C.HeaderTestVersion) << C.Name;
        const bool B = ImgRawReadHead(C.Bytes, false, H);
        EXPECT_EQ(B ? H.Version : -1, C.PixelTestVersion) << C.Name;
    }
    TImgRawHead H;
    ASSERT_TRUE(ImgRawReadHead(Head("RAWVO002", {7, 5, itWord, 3}), true, H));
    // 8 bytes of signature and four integers make 24; the count is the fourth integer, which
    // version 1 lacks.
    EXPECT_EQ(H.DataOffset, 24);
    EXPECT_EQ(H.Count, 3);
}

// ---- the info block ---------------------------------------------------------------

class InfoBlockTest : public RawFileTest {
protected:
    // A 16 x 8 JPEG made by cjpeg from a PPM.
    QString MakeJpeg(const QString &Name)
    {
        QByteArray Ppm("P6\n16 8\n255\n");
        // 16 * 8 pixels of three samples are 384 bytes; the values wrap at 256.
        for (int k = 0; k < 16 * 8 * 3; ++k)
            Ppm += char(k * 5);
        WriteFileBytes(Dir + "in.ppm", Ppm);
        const auto R = foreign::Run("cjpeg", {"-outfile", Dir + Name, Dir + "in.ppm"});
        EXPECT_EQ(R.Exit, 0) << R.Err.toStdString();
        return Dir + Name;
    }
};

TEST_F(InfoBlockTest, AppendedTwiceAJpegGrowsOnceAndDjpegStillDecodesIt)
{
    const QString Jpg = MakeJpeg("a.jpg");
    Buff->ImgArr[0].DataHdrImg.DataExposure = 321;
    ImgFileAppendInfo(Jpg, Buff, 0);
    const int64_t Once = QFile(Jpg).size();
    // The second append has to replace the first block. Adding another would make the file grow
    // with each save.
    ImgFileAppendInfo(Jpg, Buff, 0);
    const QByteArray B = ReadFileBytes(Jpg);
    testutil::KeepAsSeed(Jpg, "seed_jpeg_with_block");
    EXPECT_EQ(B.size(), Once);
    // The file ends in 16 bytes: the 8-byte signature, then a 64-bit length.
    EXPECT_EQ(B.right(16).left(8), QByteArray("Pictora:"));

    // A JPEG decoder stops at the end-of-image marker, so the block behind it must not disturb
    // another program.
    const auto D = foreign::Run("djpeg", {"-outfile", Dir + "out.ppm", Jpg});
    EXPECT_EQ(D.Exit, 0) << D.Err.toStdString();
    EXPECT_TRUE(ReadFileBytes(Dir + "out.ppm").startsWith("P6\n16 8\n255\n"));

    TFileHdrImg F;
    TDataHdrImg H;
    ASSERT_TRUE(ImgFileReadInfoBlock(Jpg, F, H));
    EXPECT_EQ(H.DataExposure, 321);
    EXPECT_EQ(F.LenSeries, 1);
    EXPECT_EQ(F.Flags & ImgTiffFlagsInfo, ImgTiffFlagsInfo);

    // The signature is found in any case.
    QByteArray Lower = B;
    // Replaces exactly 8 bytes by 8, so the length behind the signature still fits the file.
    Lower.replace(B.size() - 16, 8, "pictora:");
    WriteFileBytes(Dir + "lower.jpg", Lower);
    EXPECT_TRUE(ImgFileReadInfoBlock(Dir + "lower.jpg", F, H));
}

TEST_F(InfoBlockTest, ALengthThatDoesNotNameATiffIsNeitherReadNorCut)
{
    QByteArray Fake("not a jpeg at all, but long enough");
    Fake += "Pictora:";
    TByteWriter W(Fake);
    // Fake holds 42 bytes here, 34 of text and 8 of signature. The length written is 55 while the
    // file ends up with 50 bytes, so counting back from its end lands 5 bytes before its start.
    W.WriteI64(Fake.size() + 8 + 5); // beyond the start of the file
    WriteFileBytes(Dir + "fake.gif", Fake);
    TFileHdrImg F;
    TDataHdrImg H;
    EXPECT_FALSE(ImgFileReadInfoBlock(Dir + "fake.gif", F, H));
    // Append must not cut by the false length: it leaves the fake ending in place and adds a real
    // block, which is then the one found at the end.
    ImgFileAppendInfo(Dir + "fake.gif", Buff, 0);
    const QByteArray After = ReadFileBytes(Dir + "fake.gif");
    EXPECT_TRUE(After.startsWith(Fake)); // nothing of the file was cut
    EXPECT_TRUE(ImgFileReadInfoBlock(Dir + "fake.gif", F, H));

    // These 15 bytes are one fewer than the 16 of signature and length, so there is no complete
    // ending to read.
    WriteFileBytes(Dir + "short.bmp", "Pictora:1234567");
    EXPECT_FALSE(ImgFileReadInfoBlock(Dir + "short.bmp", F, H));
}

TEST_F(InfoBlockTest, AnRgbf32ImageLeavesItsRawFileWithoutBlock)
{
    ASSERT_TRUE(ImgSetSize(Buff, 0, 3, 2, itRGBF32));
    const QString File = Dir + "f.raw";
    RawToolWrite("v1", File, 3, 2, itRGBF32, 1);
    // The whole content is kept, not just the size, so that a changed byte in the head or the
    // pixels would show too.
    const QByteArray Before = ReadFileBytes(File);
    ImgFileAppendInfo(File, Buff, 0);
    EXPECT_EQ(ReadFileBytes(File), Before);
}

} // namespace
