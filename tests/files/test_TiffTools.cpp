// The own TIFF files against independent tools: libtiff's tiffinfo, tiffdump
// and tiffcp read what we write, a standard-library Python script checks every
// strip and writes files of the own layout that we read, and what tiffcp
// writes is refused.
#include "ForeignFixtures.h"
#include "core/ByteStream_L.h"
#include "files/Tiff_L.h"
#include "files/ZCompress_L.h"
#include "TestArray.h"
#include "TiffTestDirs.h"
#include "TestUtil.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <gtest/gtest.h>

namespace {

using testutil::TTestArray;

// Both bases are offered at every open: files written here use TiffBaseWritten, the script's file
// is recognised by TiffBaseOlder.
const int32_t g_ToolBases[] = {TiffBaseOlder, TiffBaseWritten};

using tToolRun = foreign::tRun;

// Runs an installed program (scripts/install-deps.sh installs them all).
tToolRun ToolRun(const QString &Program, const QStringList &Args) { return foreign::Run(Program, Args); }

// The first argument picks the script's job: check, pixels or write. The folder macro is a string
// literal, joined to the file name at compile time.
tToolRun ToolScript(const QStringList &Args)
{
    return ToolRun("python3", QStringList{PICTORA_TEST_FILES_DIR "/tiff_tool.py"} + Args);
}

// ASSERT macros need a void function, so a failed open is only recorded here and the caller goes
// on with whatever was read.
QByteArray ToolFile(const QString &Name)
{
    QFile F(Name);
    EXPECT_TRUE(F.open(QIODevice::ReadOnly)) << Name.toStdString();
    return F.readAll();
}

QByteArray ToolBytes(const std::vector<uint8_t> &V) { return QByteArray(reinterpret_cast<const char *>(V.data()), qsizetype(V.size())); }

// A Word image and an RGB24 image, each big enough for several strips.
struct tToolImages {
    // The modulo keeps every value within 16 bits and does act: the far corner gives 1599 * 31 +
    // 1499 * 7 = 60062, stored as 62.
    TTestArray Word{1600, 1500, itWord, [](int32_t X, int32_t Y) { return (X * 31 + Y * 7) % 60000; }};
    TTestArray Rgb{1300, 1200, itRGB24};
    tToolImages() { Rgb.FillBytes(); }
};

// Writes the Word page and then the RGB24 page into one file, both in the given encoding. A fatal
// assertion leaves only this helper, not the test that called it.
void ToolWriteTwoPages(const QString &Name, const tToolImages &I, int32_t Encoding)
{
    tTiffFile T;
    ASSERT_TRUE(TiffCreate(Name, TiffBaseWritten, T));
    const TTestArray *Arrays[] = {&I.Word, &I.Rgb};
    for (const TTestArray *A : Arrays) {
        const int32_t Color = ArrIsRGB(A->Handle) ? 1 : 0;
        // Each page runs through the same order: add it, declare and sort its tags, fill them in,
        // then write the image. The file is closed once, after both pages.
        ASSERT_TRUE(TiffAddPage(T));
        ASSERT_TRUE(TiffDeclareTags(T, Color));
        ASSERT_TRUE(TiffSortTags(T));
        ASSERT_TRUE(TiffSetImageTags(T, Color, ArrGetWidth(A->Handle), ArrGetHeight(A->Handle), 8));
        TiffSetTagAnsi(T, TiffTagSoftware, "Pictora Viewer", false);
        ASSERT_TRUE(TiffWriteImage(T, A->Handle, Encoding));
    }
    ASSERT_TRUE(TiffClose(T, true));
}

// The item bytes as stored: colour channels red, green, blue.
QByteArray ToolStored(const TTestArray &A)
{
    // The array holds blue first, the file red first, so bytes 10 20 30 become 30 20 10. Other
    // item types pass unchanged.
    std::vector<uint8_t> D = A.Bytes();
    if (ArrGetItemType(A.Handle) == itRGB24)
        for (size_t i = 0; i + 2 < D.size(); i += 3)
            std::swap(D[i], D[i + 2]);
    return ToolBytes(D);
}

TEST(TiffTools, OurFilesPassTheIndependentReaders)
{
    const QString Dir = testutil::MakeTempFolder("tifftools");
    const tToolImages I;
    for (int32_t Enc = 0; Enc <= 3; ++Enc) {
        SCOPED_TRACE(Enc);
        const QString Name = Dir + QStringLiteral("/two_%1.tif").arg(Enc);
        ToolWriteTwoPages(Name, I, Enc);
        // tiffinfo lists both pages without an error.
        const tToolRun Info = ToolRun("tiffinfo", {Name});
        EXPECT_EQ(Info.Exit, 0) << Info.Err.toStdString();
        // Without its first letter the word matches both "Error" and "error".
        EXPECT_FALSE(Info.Err.contains("rror")) << Info.Err.toStdString();
        EXPECT_EQ(Info.Out.count("TIFF Directory at offset"), 2) << Info.Out.toStdString();
        EXPECT_TRUE(Info.Out.contains("Image Width: 1600 Image Length: 1500")) << Info.Out.toStdString();
        // tiffdump shows the private entries.
        const tToolRun Dump = ToolRun("tiffdump", {Name});
        EXPECT_EQ(Dump.Exit, 0);
        EXPECT_TRUE(Dump.Out.contains("40000 (0x9c40) LONG (4) 1<574916863>")) << Dump.Out.toStdString();
        // The script walks the directories and checks every strip.
        const tToolRun Check = ToolScript({"check", Name});
        EXPECT_EQ(Check.Exit, 0) << Check.Err.toStdString();
        EXPECT_EQ(Check.Out.trimmed(), "2 pages");
        // The script's pixel dump is compared for encodings 0 and 3 only; all four still pass the
        // strip check above and the read-back below.
        if (Enc == 0 || Enc == 3) {
            for (int Page = 0; Page < 2; ++Page) {
                const QString Px = Dir + QStringLiteral("/px_%1_%2").arg(Enc).arg(Page);
                ASSERT_EQ(ToolScript({"pixels", Name, QString::number(Page), Px}).Exit, 0);
                // A page is over 4 MB, so the comparison goes through EXPECT_TRUE, which does not
                // print both operands when they differ.
                EXPECT_TRUE(ToolFile(Px) == ToolStored(Page ? I.Rgb : I.Word)) << Page;
            }
        }
        // And we read it back bit-exact.
        tTiffFile T;
        int32_t Pages = 0;
        ASSERT_TRUE(TiffOpen(Name, T, TiffKindImages, g_ToolBases, Pages));
        ASSERT_EQ(Pages, 2);
        TTestArray W(1600, 1500, itWord), C(1300, 1200, itRGB24);
        ASSERT_TRUE(TiffReadImage(T, 0, W.Handle));
        ASSERT_TRUE(TiffReadImage(T, 1, C.Handle));
        EXPECT_TRUE(W.Bytes() == I.Word.Bytes());
        // The colour bytes come back in the file's order, red first, so the expected side goes
        // through ToolStored; the Word page compares directly.
        EXPECT_TRUE(ToolBytes(C.Bytes()) == ToolStored(I.Rgb));
        TiffClose(T, true);
    }
}

// StripOffsets and StripByteCounts of the first page of a standard TIFF.
void ToolStandardStrips(const QByteArray &D, std::vector<uint32_t> &Offsets, std::vector<uint32_t> &Counts)
{
    // Entry i of Offsets and entry i of Counts describe the same strip, so callers walk both lists
    // with one index.
    const tTiffTestPage P = TiffTestPages(D).at(0);
    Offsets = TiffTestValues(D, P.Entries.at(TiffTagStripOffsets));
    Counts = TiffTestValues(D, P.Entries.at(TiffTagStripByteCounts));
}

TEST(TiffTools, TiffcpFilesAreRefusedAndTheirZlibStripsInflate)
{
    const QString Dir = testutil::MakeTempFolder("tiffcp");
    // The largest value is 899 * 50 + 699 = 45649, which fits a Word without wrapping.
    TTestArray Word(900, 700, itWord, [](int32_t X, int32_t Y) { return X * 50 + Y; });
    const QString Own = Dir + "/own.tif";
    {
        // The file must be written and closed before tiffcp reads it, hence the block of its own.
        tTiffFile T;
        ASSERT_TRUE(TiffCreate(Own, TiffBaseWritten, T));
        ASSERT_TRUE(TiffAddPage(T));
        ASSERT_TRUE(TiffDeclareTags(T, 0));
        ASSERT_TRUE(TiffSortTags(T));
        ASSERT_TRUE(TiffSetImageTags(T, 0, 900, 700, 16));
        ASSERT_TRUE(TiffWriteImage(T, Word.Handle, 0));
        TiffClose(T, true);
    }
    // tiffcp -c none of the raw page gives the array's bytes.
    ASSERT_EQ(ToolRun("tiffcp", {"-c", "none", Own, Dir + "/none.tif"}).Exit, 0);
    const QByteArray None = ToolFile(Dir + "/none.tif");
    std::vector<uint32_t> Off, Cnt;
    ToolStandardStrips(None, Off, Cnt);
    QByteArray Plain;
    // The strips joined in index order make up the whole page, whatever number of rows tiffcp put
    // in each.
    for (size_t i = 0; i < Off.size() && i < Cnt.size(); ++i)
        Plain += None.mid(Off[i], Cnt[i]);
    EXPECT_TRUE(Plain == ToolBytes(Word.Bytes()));

    // Uncompressed output is in the list too: it is refused like the others, so the refusal does
    // not hang on the compression.
    for (const char *C : {"none", "lzw", "zip", "packbits"}) {
        const QString Out = Dir + "/c_" + C + ".tif";
        ASSERT_EQ(ToolRun("tiffcp", {"-c", C, Own, Out}).Exit, 0) << C;
        tTiffFile T;
        // Starts at -1 to prove that a refused open sets the count to 0 itself. The handle is
        // invalid afterwards, so T needs no TiffClose.
        int32_t Pages = -1;
        EXPECT_FALSE(TiffOpen(Out, T, TiffKindImages, g_ToolBases, Pages)) << C;
        EXPECT_EQ(Pages, 0);
        EXPECT_EQ(T.hFile, FileInvalidHandle);
    }
    const QByteArray Zip = ToolFile(Dir + "/c_zip.tif");
    Off.clear();
    Cnt.clear();
    ToolStandardStrips(Zip, Off, Cnt);
    ASSERT_FALSE(Off.empty());
    QByteArray Inflated;
    for (size_t i = 0; i < Off.size(); ++i) {
        QByteArray S;
        // 4 << 20 is 4194304 bytes, well above the 900 * 700 * 2 = 1260000 of the whole page, so
        // no strip comes near it.
        ASSERT_TRUE(ZDecompressBuf(Zip.constData() + Off[i], Cnt[i], S, 4 << 20)) << i;
        Inflated += S;
    }
    EXPECT_TRUE(Inflated == Plain);
}

TEST(TiffTools, FilesOfTheScriptAreRead)
{
    const QString Name = testutil::MakeTempFolder("tiffscript") + "/py.tif";
    const tToolRun W = ToolScript({"write", Name});
    ASSERT_EQ(W.Exit, 0) << W.Err.toStdString();
    // The script prints the offset at which the TIFF begins. It must be above 0, or the refusal at
    // position 0 at the end of this test would prove nothing.
    const int64_t Start = W.Out.trimmed().toLongLong();
    ASSERT_GT(Start, 0);
    QFile F(Name);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    ASSERT_TRUE(F.seek(Start));
    tTiffFile T;
    int32_t Pages = 0;
    // With &F passed, the TIFF is looked for at the file's current position, so each open in this
    // test is preceded by a seek.
    ASSERT_TRUE(TiffOpen(Name, T, TiffKindImages, g_ToolBases, Pages, &F));
    EXPECT_EQ(Pages, 1);
    EXPECT_EQ(T.ExtTagsShift, TiffBaseOlder);
    TTestArray Word(7, 5, itWord);
    ASSERT_TRUE(TiffReadImage(T, 0, Word.Handle));
    std::vector<double> Want;
    // Row by row with x fastest, as Values() lists them. The largest is 6 * 7 + 4 * 1301 = 5246,
    // so the mask changes nothing at this size.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            Want.push_back((x * 7 + y * 1301) & 0xFFFF);
    EXPECT_EQ(Word.Values(), Want);
    TiffClose(T, true);

    // The kind-2 page: RGB24 in encoding 3.
    ASSERT_TRUE(F.seek(Start));
    ASSERT_TRUE(TiffOpen(Name, T, TiffKindSpectra, g_ToolBases, Pages, &F));
    // The count covers pages of the requested kind only: one here, one for images, and two when
    // the kind is 0.
    EXPECT_EQ(Pages, 1);
    TTestArray Rgb(3, 2, itRGB24);
    ASSERT_TRUE(TiffReadImage(T, 0, Rgb.Handle));
    // Red, green, blue for each pixel, in the order the read leaves them; x = 2, y = 1 gives 93,
    // 103, 113.
    std::vector<uint8_t> WantRgb;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            for (int c : {10, 20, 30})
                WantRgb.push_back(uint8_t(x * 40 + y * 3 + c));
    EXPECT_EQ(Rgb.Bytes(), WantRgb);
    TiffClose(T, true);
    // Both pages without a kind; none from the file's start.
    ASSERT_TRUE(F.seek(Start));
    EXPECT_TRUE(TiffOpen(Name, T, 0, g_ToolBases, Pages, &F));
    EXPECT_EQ(Pages, 2);
    ASSERT_TRUE(F.seek(0));
    EXPECT_FALSE(TiffOpen(Name, T, 0, g_ToolBases, Pages, &F));
}

} // namespace
