// Own TIFF files and series saved and opened whole, checked by tiffinfo and
// by the pixels tiffcp copies out.
#include "files/ImgFile_L.h"

#include "ImgFileTest.h"
#include "MessageCatcher.h"
#include "TestBuffers.h"
#include "TestFiles.h"
#include "TestUtil.h"
#include "ForeignFixtures.h"
#include "PythonRun.h"
#include "TiffTestDirs.h"

#include "core/Array_L.h"
#include "core/Errors_L.h"
#include "files/Tiff_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/Img_L.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QtEndian>
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

namespace {

using testutil::ReadFileBytes;

using testutil::ImgTestFill;
using testutil::ImgTestPixels;
using OwnTiffTest = testutil::TImgFileTest;

// The pixels of image I as other readers see them: colour channels red, green, blue.
QByteArray StoredPixels(PImgBuffer Buff, int32_t I, int32_t T)
{
    QByteArray Want = ImgTestPixels(Buff, I);
    // The buffer keeps colour pixels as blue, green, red, so the outer channels change places. For
    // itRGB48 a channel is two bytes: bytes 0 and 1 of a pixel are exchanged with 4 and 5, the
    // green at 2 and 3 stays, and the byte order inside a channel is kept. Other types pass
    // through unchanged.
    if (T == itRGB24 || T == itRGB48) {
        const int C = T == itRGB24 ? 1 : 2;
        for (qsizetype p = 0; p + 3 * C <= Want.size(); p += 3 * C)
            for (int b = 0; b < C; ++b)
                std::swap(Want[p + b], Want[p + 2 * C + b]);
    }
    return Want;
}

// The pixels tiffcp copies out of a file into an uncompressed one.
QByteArray TiffcpPixels(const QString &Name, const QString &Work)
{
    // Two outside programs do the work: tiffcp unpacks the file into a plain TIFF, and the Python
    // tool writes the pixels of page 0 to Work. The checks are EXPECT because ASSERT cannot be
    // used in a function that returns a value.
    const auto Cp = foreign::Run("tiffcp", {"-c", "none", Name, Work + ".tif"});
    EXPECT_EQ(Cp.Exit, 0) << Cp.Err.toStdString();
    // The missing first letter lets the test match "Error" and "error" alike; plain warnings are
    // let through.
    EXPECT_TRUE(Cp.Err.isEmpty() || !Cp.Err.contains("rror")) << Cp.Err.toStdString();
    const auto Px = foreign::Run("python3", {PICTORA_TEST_FILES_DIR "/tiff_tool.py", "pixels", Work + ".tif", "0", Work});
    EXPECT_EQ(Px.Exit, 0) << Px.Err.toStdString();
    return ReadFileBytes(Work);
}

TEST_F(OwnTiffTest, EverySavedTypeComesBackWholeAndTiffcpCopiesItsPixels)
{
    // itRGBF32 is absent because saving it throws, as a test further down checks.
    for (const int32_t T : {itByte, itWord, itFloat32, itFloat64, itRGB24, itRGB48}) {
        SCOPED_TRACE(T);
        ASSERT_TRUE(ImgSetSize(Buff, 0, 7, 5, T));
        ImgTestFill(Buff, 0, T);
        // Every type gets its own exposure, so a header left from the file before would be
        // noticed.
        Buff->ImgArr[0].DataHdrImg.DataExposure = 600 + T;
        tSaveImgInfo Info;
        Info.FileNameImg = Dir + QString("s%1.tif").arg(T);
        ASSERT_TRUE(ImgFileSaveTiff(Buff, 0, T, Info));
        // Saving also names the image, after the file without its folder and extension.
        EXPECT_EQ(Buff->ImgArr[0].OprHdrImg.NameImg, QString("s%1").arg(T));

        const auto Info1 = foreign::Run("tiffinfo", {Info.FileNameImg});
        EXPECT_EQ(Info1.Exit, 0) << Info1.Err.toStdString();
        EXPECT_TRUE(Info1.Out.contains("Image Width: 7 Image Length: 5")) << Info1.Out.toStdString();

        // The file is read into image 1, so image 0 stays as the reference for the pixels.
        ASSERT_TRUE(ImgFileReadTiff(Buff, 1, Info.FileNameImg, 0));
        EXPECT_EQ(ArrGetItemType(Buff->ImgArr[1].hImgZ), T);
        EXPECT_EQ(ImgTestPixels(Buff, 1), ImgTestPixels(Buff, 0));
        EXPECT_EQ(Buff->ImgArr[1].DataHdrImg.DataExposure, 600 + T);

        // Other readers see colour channels as red, green, blue.
        EXPECT_EQ(TiffcpPixels(Info.FileNameImg, Dir + QString("plain%1").arg(T)), StoredPixels(Buff, 0, T));
    }
}

// Raw and packed pages as other programs read them: tiffcp copies the right
// pixels out, Python's tifffile reads them, tiffinfo warns of the private
// tags alone, and we read them back. The large images take several strips of
// a width at which no strip of 4 MiB ends a row.
TEST_F(OwnTiffTest, OtherReadersTakeRawAndPackedPagesWhole)
{
    // Input and output names alternate here, and Wants keeps the pixels in the same order. That
    // way all 24 files, from two encodings, two sizes and six types, go through a single Python
    // run at the end.
    QStringList Pairs;
    std::vector<QByteArray> Wants;
    for (const int32_t Encoding : {0, 3})
        for (const QSize Size : {QSize(7, 5), QSize(1100, 1000)})
            for (const int32_t T : {itByte, itWord, itFloat32, itFloat64, itRGB24, itRGB48}) {
                SCOPED_TRACE(testing::Message() << "encoding " << Encoding << " width " << Size.width() << " type " << T);
                const QString Name = Dir + QString("e%1_%2_%3").arg(Encoding).arg(Size.width()).arg(T);
                ASSERT_TRUE(ImgSetSize(Buff, 0, Size.width(), Size.height(), T));
                // The encoding is part of the seed, so the raw and the packed file of one type
                // hold different pixels.
                ImgTestFill(Buff, 0, T + Encoding);
                Buff->ImgArr[0].DataHdrImg.EncryptMode = Encoding;
                tSaveImgInfo Info;
                Info.FileNameImg = Name + ".tif";
                ASSERT_TRUE(ImgFileSaveTiff(Buff, 0, T, Info));
                // Taken now, because image 0 is filled anew in the next round while the Python run
                // comes after all of them.
                const QByteArray Want = StoredPixels(Buff, 0, T);

                const auto Tinfo = foreign::Run("tiffinfo", {Info.FileNameImg});
                EXPECT_EQ(Tinfo.Exit, 0);
                // Each line tiffinfo writes to its error output must be a warning about an unknown
                // tag whose number begins with 4; anything else fails the test.
                for (const QByteArray &Line : Tinfo.Err.split('\n'))
                    EXPECT_TRUE(Line.isEmpty() || Line.contains("Unknown field with tag 4")) << Line.toStdString();
                EXPECT_EQ(TiffcpPixels(Info.FileNameImg, Name + "_plain"), Want);
                Pairs << Info.FileNameImg << Name + "_tifffile";
                Wants.push_back(Want);

                ASSERT_TRUE(ImgFileReadTiff(Buff, 1, Info.FileNameImg, 0));
                EXPECT_EQ(ImgTestPixels(Buff, 1), ImgTestPixels(Buff, 0));
                // A row is 1100 * 8 = 8800 bytes and 4 MiB hold 476 whole rows of it, so 1000 rows
                // split into 476, 476 and 48. This confirms that the large size really tests
                // several strips.
                if (Encoding == 3 && T == itFloat64 && Size.width() > 7) {
                    // 476 rows to a strip.
                    tTiffFile Tf;
                    int32_t Pages = 0, Type = 0;
                    uint32_t Strips = 0;
                    const int32_t Bases[] = {TiffBaseWritten};
                    ASSERT_TRUE(TiffOpen(Info.FileNameImg, Tf, TiffKindImages, Bases, Pages));
                    EXPECT_TRUE(TiffGetTagInfo(Tf, 0, TiffTagStripOffsets, Type, Strips, false));
                    EXPECT_EQ(Strips, 3u);
                    TiffClose(Tf, true);
                }
            }
    // Looked up first, so that a machine without the module fails with the name of the package and
    // not with a Python trace.
    const QByteArray Has = testutil::PythonRun("import importlib.util; print(importlib.util.find_spec('tifffile') is not None)");
    ASSERT_EQ(Has.trimmed(), "True") << "python3-tifffile (scripts/install-deps.sh)";
    testutil::PythonRun("import sys, tifffile\n"
                        "for name, out in zip(sys.argv[1::2], sys.argv[2::2]):\n"
                        "    open(out, 'wb').write(tifffile.imread(name).tobytes())\n",
                        Pairs);
    // Image i has its input at 2 * i and its output at 2 * i + 1 in Pairs; the input name is
    // printed on a mismatch.
    for (size_t i = 0; i < Wants.size(); ++i)
        EXPECT_EQ(ReadFileBytes(Pairs[qsizetype(2 * i + 1)]), Wants[i]) << Pairs[qsizetype(2 * i)].toStdString();
}

// The standard DateTime tag holds "YYYY:MM:DD HH:MM:SS" as other programs
// read it; a page without the private date takes its date from that text, in
// that form or in the day-first one older files hold.
TEST_F(OwnTiffTest, DateTimeTagIsInTheStandardFormAndReadInBothForms)
{
    // Day 7 and month 3 would both be valid the other way round, so a reader that mixed them up
    // would return 3 July and fail instead of finding no date.
    Buff->ImgArr[0].DataHdrImg.DateTime = PlatDateTimeFromQt(QDateTime(QDate(2019, 3, 7), QTime(14, 5, 9)));
    ImgTestFill(Buff, 0, itWord);
    tSaveImgInfo Info;
    Info.FileNameImg = Dir + "dated.tif";
    ASSERT_TRUE(ImgFileSaveTiff(Buff, 0, itWord, Info));
    const auto Tinfo = foreign::Run("tiffinfo", {Info.FileNameImg});
    EXPECT_TRUE(Tinfo.Out.contains("DateTime: 2019:03:07 14:05:09\n")) << Tinfo.Out.toStdString();
    const QByteArray Py = testutil::PythonRun("import sys, tifffile\n"
                                              "t = tifffile.TiffFile(sys.argv[1]).pages[0].tags['DateTime']\n"
                                              "print(t.count, t.value)\n",
                                              {Info.FileNameImg});
    // The count of 20 is made of 19 characters and the closing zero byte.
    EXPECT_EQ(Py.trimmed(), "20 2019:03:07 14:05:09");

    const QByteArray Saved = ReadFileBytes(Info.FileNameImg);
    const auto Pages = TiffTestPages(Saved);
    ASSERT_EQ(Pages.size(), 1u);
    // Both dates must be there exactly once: the private one is to be disabled and the standard
    // one, tag 306, rewritten.
    ASSERT_EQ(Pages[0].Entries.count(TiffBaseWritten + 8), 1u);
    ASSERT_EQ(Pages[0].Entries.count(306), 1u);
    const tTiffTestEntry Text = Pages[0].Entries.at(306);
    // Twenty bytes do not fit into the four of a directory entry, so Value is the place of the
    // text in the file, and is used as such below.
    ASSERT_EQ(Text.Count, 20u);
    for (const char *Form : {"2019:03:07 14:05:09", "07/03/2019 14:05:09", "07/03/2019 14.05.09"}) {
        SCOPED_TRACE(Form);
        // Each form starts from the file as saved. Setting the count field, four bytes into the
        // private entry, to 0 makes the reader turn to the text.
        QByteArray B = Saved;
        // The private date holds no value.
        qToLittleEndian<uint32_t>(0, B.data() + Pages[0].Entries.at(TiffBaseWritten + 8).At + 4);
        // All three forms are 19 characters long, so no offset in the file moves and the closing
        // zero stays in place.
        B.replace(qsizetype(Text.Value), 19, Form);
        const QString Name = Dir + "undated.tif";
        testutil::WriteFileBytes(Name, B);
        ASSERT_TRUE(ImgFileReadTiff(Buff, 1, Name, 0));
        EXPECT_EQ(PlatDateTimeToQt(Buff->ImgArr[1].DataHdrImg.DateTime).toString("yyyy-MM-dd HH:mm:ss"),
                  "2019-03-07 14:05:09");
    }
}

// The refusal is an exception and not a false result, and it must come without leaving anything
// under the final name.
TEST_F(OwnTiffTest, Rgbf32IsRefusedAndLeavesNoFile)
{
    ASSERT_TRUE(ImgSetSize(Buff, 0, 7, 5, itRGBF32));
    tSaveImgInfo Info;
    Info.FileNameImg = Dir + "f.tif";
    EXPECT_THROW(ImgFileSaveTiff(Buff, 0, itRGBF32, Info), EPictoraError);
    EXPECT_FALSE(QFile::exists(Info.FileNameImg));
}

// A link planted at the work file's name is never written through.
TEST_F(OwnTiffTest, APlantedWorkFileLinkIsNotFollowed)
{
    ImgTestFill(Buff, 0, 5);
    Buff->ImgArr[0].DataHdrImg.NumBits = 16;
    const QString Victim = Dir + "victim.txt";
    {
        // The inner block closes the file, so its bytes are on disk before the link is made and
        // the save begins.
        QFile V(Victim);
        ASSERT_TRUE(V.open(QIODevice::WriteOnly) && V.write("precious") == 8);
    }
    // For p.tif the save works in .p.tif.part in the same folder, the name this link occupies.
    ASSERT_TRUE(QFile::link(Victim, Dir + ".p.tif.part"));
    tSaveImgInfo Info;
    Info.FileNameImg = Dir + "p.tif";
    ASSERT_TRUE(ImgFileSaveTiff(Buff, 0, itWord, Info));
    EXPECT_EQ(ReadFileBytes(Victim), QByteArray("precious"));
    // The save must not only spare the link's target but also succeed, with the image complete in
    // its own file.
    ASSERT_TRUE(ImgFileReadTiff(Buff, 1, Info.FileNameImg, 0));
    EXPECT_EQ(ImgTestPixels(Buff, 1), ImgTestPixels(Buff, 0));
}

// Saving a Word image as Float32 goes through a converted copy, so the source must keep its pixels
// and its type.
TEST_F(OwnTiffTest, ConvertedCopyIsSavedAndTheSourceStaysAsItWas)
{
    ImgTestFill(Buff, 0, 5);
    Buff->ImgArr[0].DataHdrImg.NumBits = 16;
    const QByteArray Before = ImgTestPixels(Buff, 0);
    tSaveImgInfo Info;
    Info.FileNameImg = Dir + "b.tif";
    Info.bBurnTools = true;
    // A scratch buffer made for the copy goes with the save; one that was there stays.
    const int32_t Scratch = ImgBuffGetCount(&TmpImgBuff);
    // Info is changed by the call: bBurnTools, set to true above, is false afterwards.
    ASSERT_TRUE(ImgFileSaveTiff(Buff, 0, itFloat32, Info));
    EXPECT_EQ(ImgBuffGetCount(&TmpImgBuff), Scratch);
    EXPECT_FALSE(Info.bBurnTools); // only Byte and RGB24 copies take burnt tools
    EXPECT_EQ(ImgTestPixels(Buff, 0), Before);
    EXPECT_EQ(ArrGetItemType(Buff->ImgArr[0].hImgZ), itWord);
    ASSERT_TRUE(ImgFileReadTiff(Buff, 1, Info.FileNameImg, 0));
    EXPECT_EQ(ArrGetItemType(Buff->ImgArr[1].hImgZ), itFloat32);
}

// A Word image whose depth was never set converts as one of 16 bits; it
// keeps "not set" itself.
TEST_F(OwnTiffTest, AnImageWithoutADepthIsConvertedAsOneOf16Bits)
{
    // The image is filled once and the loop changes only its depth, so a difference between the
    // two files could come only from how the depth was taken.
    ImgTestFill(Buff, 0, 5);
    for (const int32_t T : {itByte, itFloat32}) {
        SCOPED_TRACE(T);
        tSaveImgInfo Info;
        Buff->ImgArr[0].DataHdrImg.NumBits = 16;
        Info.FileNameImg = Dir + QString("set%1.tif").arg(T);
        ASSERT_TRUE(ImgFileSaveTiff(Buff, 0, T, Info));
        ASSERT_TRUE(ImgFileReadTiff(Buff, 1, Info.FileNameImg, 0));
        // The same image again with its depth unset. This file goes into image 2 and must match
        // the one in image 1, which was converted with an explicit 16.
        Buff->ImgArr[0].DataHdrImg.NumBits = 0;
        Info.FileNameImg = Dir + QString("unset%1.tif").arg(T);
        ASSERT_TRUE(ImgFileSaveTiff(Buff, 0, T, Info));
        ASSERT_TRUE(ImgFileReadTiff(Buff, 2, Info.FileNameImg, 0));
        EXPECT_EQ(ImgTestPixels(Buff, 2), ImgTestPixels(Buff, 1));
        EXPECT_EQ(Buff->ImgArr[0].DataHdrImg.NumBits, 0);
    }
}

// Other images without a depth are measured: what the file says of their
// depth fits their values (16 would show them nearly black by depth).
TEST_F(OwnTiffTest, OtherImagesWithoutADepthAreMeasured)
{
    // Values up to 200 need 8 bits, as 200 lies between 128 and 255; values up to 1000 need 10, as
    // 1000 lies between 512 and 1023.
    const struct {
        int32_t From, To;
        float Top;
        int32_t Bits;
    } Cases[] = {{itByte, itFloat32, 200, 8}, {itFloat32, itWord, 1000, 10}};
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.From);
        ASSERT_TRUE(ImgSetSize(Buff, 0, 50, 20, C.From));
        const int32_t h = Buff->ImgArr[0].hImgZ;
        ASSERT_TRUE(ArrOpenSession(h, ArrSessionWrite));
        // Spreads 0 to Top over the 50 x 20 pixels. The last one, k = 999, falls on column 49 of
        // row 19 and gets exactly Top, so the highest value is sure to be present.
        for (int k = 0; k < 1000; ++k)
            ASSERT_TRUE(ArrPutDoubleXY(h, k % 50, k / 50, std::round(double(k) * C.Top / 999)));
        ArrCloseSession(h, ArrSessionWrite);
        Buff->ImgArr[0].DataHdrImg.NumBits = 0;
        tSaveImgInfo Info;
        Info.FileNameImg = Dir + QString("unset%1.tif").arg(C.From);
        ASSERT_TRUE(ImgFileSaveTiff(Buff, 0, C.To, Info));
        ASSERT_TRUE(ImgFileReadTiff(Buff, 1, Info.FileNameImg, 0));
        EXPECT_EQ(ArrGetItemType(Buff->ImgArr[1].hImgZ), C.To);
        EXPECT_EQ(Buff->ImgArr[1].DataHdrImg.NumBits, C.Bits);
    }
}

// The program's own scratch buffer keeps no copy of the image after a save:
// its image is small again, also when the image saved was locked; its own
// lock stays, and a save that needs no copy leaves it alone.
TEST_F(OwnTiffTest, ScratchBufferIsSmallAgainAfterASave)
{
    // The scratch buffer is shared by the program. It is created here only if none exists, and
    // only then destroyed at the end.
    const bool Own = ImgBuffGetCount(&TmpImgBuff) < 1;
    if (Own) {
        ASSERT_TRUE(ImgBuffCreate(&TmpImgBuff, 1, 32, 32, "TMP", itWord, false));
    }
    // Size and type are noted instead of assumed, since a scratch buffer that already existed need
    // not be 32 x 32 Word.
    int32_t W0 = 0, H0 = 0;
    ArrGetSize(TmpImgBuff.ImgArr[0].hImgZ, W0, H0);
    const int32_t T0 = ArrGetItemType(TmpImgBuff.ImgArr[0].hImgZ);
    ImgTestFill(&TmpImgBuff, 0, 7);
    const QByteArray Scratch = ImgTestPixels(&TmpImgBuff, 0);
    // The scratch image is locked as well as the source, so the save has to get past both locks
    // without a message and leave this one set.
    TmpImgBuff.ImgArr[0].OprHdrImg.LockImg = 1;
    // Far larger than a scratch image of 32 x 32, so a copy left behind would show in the size.
    ASSERT_TRUE(ImgSetSize(Buff, 0, 300, 200, itWord));
    ImgTestFill(Buff, 0, 3);
    Buff->ImgArr[0].DataHdrImg.NumBits = 16;
    Buff->ImgArr[0].OprHdrImg.LockImg = 1;
    tSaveImgInfo Info;
    Info.FileNameImg = Dir + "scratch.tif";
    testutil::TMessageCatcher Catcher;
    ASSERT_TRUE(ImgFileSaveTiff(Buff, 0, itFloat32, Info));
    ASSERT_EQ(ImgBuffGetCount(&TmpImgBuff), 1);
    int32_t W = 0, H = 0;
    ArrGetSize(TmpImgBuff.ImgArr[0].hImgZ, W, H);
    // Width, height and type are compared in one go with what was there before the save.
    EXPECT_EQ(std::tuple(W, H, ArrGetItemType(TmpImgBuff.ImgArr[0].hImgZ)), std::tuple(W0, H0, T0));
    EXPECT_TRUE(Catcher.Messages.isEmpty());
    EXPECT_EQ(TmpImgBuff.ImgArr[0].OprHdrImg.LockImg, 1);
    // After a conversion only the shape is promised, not the contents. Filling with the same seed
    // again restores the bytes kept in Scratch for the next comparison.
    ImgTestFill(&TmpImgBuff, 0, 7);
    Info.FileNameImg = Dir + "plain.tif";
    // Word to Word needs no converted copy, so this save must not touch a single scratch pixel.
    ASSERT_TRUE(ImgFileSaveTiff(Buff, 0, itWord, Info));
    EXPECT_EQ(ImgTestPixels(&TmpImgBuff, 0), Scratch);
    EXPECT_EQ(TmpImgBuff.ImgArr[0].OprHdrImg.LockImg, 1);
    TmpImgBuff.ImgArr[0].OprHdrImg.LockImg = 0;
    Buff->ImgArr[0].OprHdrImg.LockImg = 0;
    ASSERT_TRUE(ImgFileReadTiff(Buff, 1, Dir + "scratch.tif", 0));
    // The width of the saved page shows that the whole image was written, not one of the scratch
    // buffer's size.
    EXPECT_EQ(ArrGetWidth(Buff->ImgArr[1].hImgZ), 300);
    if (Own)
        ImgBuffDestroy(&TmpImgBuff);
}

// The band is added below the pixels of the saved page, while the image in the buffer keeps its
// handle and its contents.
TEST_F(OwnTiffTest, TheInformationBandGoesIntoThePageNotIntoTheImage)
{
    ASSERT_TRUE(ImgSetSize(Buff, 0, 40, 30, itByte));
    ImgTestFill(Buff, 0, 3);
    // These settings are global. They are put back right after the save and before its result is
    // asserted, so a failed save does not change them for later tests.
    const TMicroscopeInfoView Saved = MicroscopeInfoView;
    MicroscopeInfoView.bShowImgName = true;
    const int32_t Handle = Buff->ImgArr[0].hImgZ;
    const QByteArray Before = ImgTestPixels(Buff, 0);
    tSaveImgInfo Info;
    Info.FileNameImg = Dir + "band.tif";
    Info.IsPaintMicroscopeInfo = true;
    const bool Ok = ImgFileSaveTiff(Buff, 0, itByte, Info);
    MicroscopeInfoView = Saved;
    ASSERT_TRUE(Ok);
    EXPECT_EQ(Buff->ImgArr[0].hImgZ, Handle);
    EXPECT_EQ(ImgTestPixels(Buff, 0), Before);
    ASSERT_TRUE(ImgFileReadTiff(Buff, 1, Info.FileNameImg, 0));
    EXPECT_EQ(ArrGetWidth(Buff->ImgArr[1].hImgZ), 40);
    EXPECT_GT(ArrGetHeight(Buff->ImgArr[1].hImgZ), 30);
    // A Byte row is 40 bytes, so the first 40 * 30 = 1200 bytes are the unchanged image and the
    // rest is the band.
    EXPECT_EQ(ImgTestPixels(Buff, 1).left(40 * 30), Before);
}

TEST_F(OwnTiffTest, ABrokenFileLeavesTheImageAsItWas)
{
    ImgTestFill(Buff, 0, 9);
    tSaveImgInfo Info;
    Info.FileNameImg = Dir + "w.tif";
    ASSERT_TRUE(ImgFileSaveTiff(Buff, 0, itWord, Info));
    // Image 1 gets another size and type than the file, so even a partly applied page would be
    // visible.
    ASSERT_TRUE(ImgSetSize(Buff, 1, 3, 2, itByte));
    ImgTestFill(Buff, 1, 1);
    Buff->ImgArr[1].DataHdrImg.DataExposure = 77;
    const QByteArray Kept = ImgTestPixels(Buff, 1);
    // Strips cut short: the pages' pixels cannot be read.
    const QByteArray B = ReadFileBytes(Info.FileNameImg);
    QByteArray Cut = B;
    // The pixels are found by their first 16 bytes, which works because this page is stored
    // unencoded. The cut leaves 10 bytes of them.
    const qsizetype At = B.indexOf(ImgTestPixels(Buff, 0).left(16));
    ASSERT_GT(At, 0);
    Cut.truncate(At + 10);
    testutil::WriteFileBytes(Dir + "cut.tif", Cut);
    EXPECT_FALSE(ImgFileReadTiff(Buff, 1, Dir + "cut.tif", 0));
    EXPECT_EQ(ImgTestPixels(Buff, 1), Kept);
    EXPECT_EQ(ArrGetItemType(Buff->ImgArr[1].hImgZ), itByte);
    // The header has to survive along with the pixels; a read that fails must not bring in the
    // file's values.
    EXPECT_EQ(Buff->ImgArr[1].DataHdrImg.DataExposure, 77);
    // The file holds a single page, number 0, so page 1 lies past the end.
    EXPECT_FALSE(ImgFileReadTiff(Buff, 1, Info.FileNameImg, 1)); // no such page
}

// The offset of the last byte of page 0's strips.
int64_t LastStripByte(const QString &Name)
{
    tTiffFile T;
    int32_t Pages = 0;
    const int32_t Bases[] = {TiffBaseWritten};
    uint32_t First = 0, Count = 0;
    // The conditions are tried in order, so no tag is read from a file that did not open. The
    // result -1 tells the caller that a value was missing.
    if (!TiffOpen(Name, T, TiffKindImages, Bases, Pages) ||
        !TiffGetTagDWord(T, 0, TiffTagStripOffsets, First, 0, false) ||
        !TiffGetTagData(T, 0, TiffPrvStripBytes, &Count, 4, true))
        return -1;
    TiffClose(T, true);
    // The first byte counts as well, hence the minus one: 70 bytes from offset 100 end at 169. The
    // sum is made in 64 bits so that it cannot wrap.
    return int64_t(First) + Count - 1;
}

// An image that already has the page's shape and type takes the pixels into
// its own block (nothing fresh to fault in); a page of encoded strips is read
// aside and its block handed over. A page that fails either way leaves the
// image as it was.
TEST_F(OwnTiffTest, AnImageOfThePagesShapeReadsIntoItsOwnBlockAndFailsWhole)
{
    for (const int32_t Encoding : {0, 3}) {
        SCOPED_TRACE(Encoding);
        ImgTestFill(Buff, 0, 20 + Encoding);
        Buff->ImgArr[0].DataHdrImg.EncryptMode = Encoding;
        tSaveImgInfo Info;
        Info.FileNameImg = Dir + QString("e%1.tif").arg(Encoding);
        ASSERT_TRUE(ImgFileSaveTiff(Buff, 0, itWord, Info));
        const QByteArray Want = ImgTestPixels(Buff, 0);

        ImgTestFill(Buff, 1, 5);
        // The address is kept to see whether the pixels were read into the same block. The
        // fixture's image 1 already has the shape and type of the page.
        const void *Own = ArrGetData(Buff->ImgArr[1].hImgZ);
        ASSERT_NE(Own, nullptr);
        ASSERT_TRUE(ImgFileReadTiff(Buff, 1, Info.FileNameImg, 0));
        EXPECT_EQ(ImgTestPixels(Buff, 1), Want);
        // Checked for raw pages only, since a packed page replaces the block by the one it was
        // unpacked into.
        if (Encoding == 0) {
            EXPECT_EQ(ArrGetData(Buff->ImgArr[1].hImgZ), Own);
        }

        // Another shape and type takes the page's.
        ASSERT_TRUE(ImgSetSize(Buff, 2, 3, 2, itByte));
        ASSERT_TRUE(ImgFileReadTiff(Buff, 2, Info.FileNameImg, 0));
        EXPECT_EQ(ArrGetItemType(Buff->ImgArr[2].hImgZ), itWord);
        EXPECT_EQ(ImgTestPixels(Buff, 2), Want);

        // Unencoded pixels cut short; packed ones whose check sum is wrong.
        QByteArray Bad = ReadFileBytes(Info.FileNameImg);
        const int64_t Last = LastStripByte(Info.FileNameImg);
        ASSERT_GT(Last, 0);
        // Last is an offset, so cutting the file to that length drops the final pixel byte and no
        // more. For the packed page the length stays and one byte is altered; an XOR with a value
        // other than 0 is sure to change it.
        if (Encoding == 0)
            Bad.truncate(qsizetype(Last));
        else
            Bad[qsizetype(Last)] = char(Bad[qsizetype(Last)] ^ 0x5A);
        testutil::WriteFileBytes(Dir + "bad.tif", Bad);
        ImgTestFill(Buff, 1, 6);
        Buff->ImgArr[1].DataHdrImg.DataExposure = 91;
        const QByteArray Kept = ImgTestPixels(Buff, 1);
        // Both kinds of failure have to leave image 1 as it was, including the raw read that uses
        // the image's own block.
        EXPECT_FALSE(ImgFileReadTiff(Buff, 1, Dir + "bad.tif", 0));
        EXPECT_EQ(ImgTestPixels(Buff, 1), Kept);
        EXPECT_EQ(Buff->ImgArr[1].DataHdrImg.DataExposure, 91);
    }
}

// ---- series ----------------------------------------------------------------------

TEST_F(OwnTiffTest, SeriesOfFiveSelectedAmongEightWritesFivePages)
{
    // Eight images with six types and widths from 4 to 11, so a page taken from the wrong image
    // differs in shape or type.
    const int32_t Types[8] = {itWord, itByte, itRGB24, itFloat32, itWord, itFloat64, itRGB48, itWord};
    for (int32_t j = 0; j < 8; ++j) {
        ASSERT_TRUE(ImgSetSize(Buff, j, 4 + j, 3, Types[j]));
        if (j != 4)
            ImgTestFill(Buff, j, j); // image 4 stays empty
    }
    // Six are selected, but image 4 is empty and gets no page. The five pages are therefore images
    // 0, 2, 3, 5 and 6.
    for (int32_t j : {0, 2, 3, 4, 5, 6})
        ImgSetSelected(Buff, j, true);
    ASSERT_TRUE(ImgFileSaveSeries(Buff, Dir + "ser.tif", false));
    testutil::KeepAsSeed(Dir + "ser.tif", "seed_series");
    EXPECT_TRUE(QFile::exists(Dir + "ser.tif")); // the extension as typed
    const auto R = foreign::Run("tiffinfo", {Dir + "ser.tif"});
    EXPECT_EQ(R.Exit, 0) << R.Err.toStdString();
    EXPECT_EQ(R.Out.count("TIFF Directory"), 5);
    for (int32_t Page = 0; Page < 5; ++Page) {
        TFileHdrImg F;
        TDataHdrImg D;
        ASSERT_TRUE(ImgFileReadTiffFileHeader(F, D, nullptr, Dir + "ser.tif", Page));
        // Each page knows the length of the series and its own place in it. The place counts
        // pages, not images: image 5 is number 3.
        EXPECT_EQ(F.LenSeries, 5);
        EXPECT_EQ(F.IndSeries, Page);
        // Masking and comparing with the full value demands all bits of the constant, whatever
        // other flags are set.
        EXPECT_EQ(F.Flags & ImgTiffFlagsSeries, ImgTiffFlagsSeries);
    }
    // Page 4 is the last one and holds image 6, two places further on because images 1 and 4 were
    // left out.
    ASSERT_TRUE(ImgFileReadTiff(Buff, 7, Dir + "ser.tif", 4));
    EXPECT_EQ(ArrGetItemType(Buff->ImgArr[7].hImgZ), itRGB48);
    EXPECT_EQ(ImgTestPixels(Buff, 7), ImgTestPixels(Buff, 6));
    // The images saved are given the file they came to lie in; image 1, which was not selected, is
    // not.
    EXPECT_EQ(Buff->ImgArr[0].OprHdrImg.DiskFileName, Dir + "ser.tif");
    EXPECT_TRUE(Buff->ImgArr[1].OprHdrImg.DiskFileName.isEmpty());

    // An extension that is not one of TIFF is replaced by .TIF, where ser.tif above kept its own
    // spelling.
    ASSERT_TRUE(ImgFileSaveSeries(Buff, Dir + "ser.png", false));
    EXPECT_TRUE(QFile::exists(Dir + "ser.TIF"));
}

// A series needs at least two images. With one the save returns false, tells the user why and
// creates no file.
TEST_F(OwnTiffTest, SeriesOfOneSelectedImageWritesNothing)
{
    ImgTestFill(Buff, 0, 1);
    ImgSetSelected(Buff, 0, true);
    testutil::TMessageCatcher Msgs;
    ASSERT_FALSE(ImgFileSaveSeries(Buff, Dir + "one.tif", false));
    EXPECT_EQ(Msgs.Messages, QStringList{"Select more than one image!"});
    EXPECT_FALSE(QFile::exists(Dir + "one.tif"));
}

} // namespace

namespace {

// A known type flag decides alone, even against the other numbers: 0x80 gives Float64 although the
// page claims 8 bits, and 0x40 gives Word although 3 samples of 32 bits would mean RGBF32. The
// flag 0x4000 names no type, so 1 sample of 16 bits is looked up and gives Word. Combinations
// outside the table, such as 1 sample of 12 bits, give itNone.
TEST(OwnTiffPageType, FlagsFirstThenSamplesAndBitsOfTheTableOnly)
{
    const struct {
        int32_t Flags, Samples, Bits, Type;
    } Cases[] = {
        {0x80, 1, 8, itFloat64}, {0x40, 3, 32, itWord},    {0, 3, 8, itRGB24},   {0, 3, 16, itRGB48},
        {0, 3, 32, itRGBF32},    {0, 1, 64, itFloat64},    {0, 1, 32, itFloat32}, {0x4000, 1, 16, itWord},
        {0, 3, 64, itNone},      {0, 1, 12, itNone},       {0, 2, 8, itNone},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(ImgFileTiffPageType(C.Flags, C.Samples, C.Bits), C.Type)
            << C.Flags << " " << C.Samples << " " << C.Bits;
}

} // namespace
