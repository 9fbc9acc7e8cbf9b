// The table of file formats: which row takes which file, and a format added
// as one row that the open flow and the dialogs' lists pick up.
#include "files/FileFormat_L.h"

#include "ImgFileTest.h"
#include "MessageCatcher.h"

#include "core/Array_L.h"
#include "files/ImgCnvr_L.h"
#include "files/ImgFile_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/Img_L.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QtEndian>
#include <gtest/gtest.h>

#include <cstring>

namespace {

using testutil::ImgTestFill;
using testutil::ImgTestPixels;

// A format for this test only: "TSTFMT01", 16-bit width and height, then
// one byte per pixel.
const char TestMagic[] = "TSTFMT01";

bool TestSniff(QIODevice &S) { return S.peek(8) == QByteArray(TestMagic, 8); }

TFileFormatReadResult TestRead(const TFileFormatReadArgs &A)
{
    QFile F(A.FileName);
    if (!F.open(QIODevice::ReadOnly) || !TestSniff(F))
        return frFailed;
    const QByteArray Bytes = F.readAll();
    if (Bytes.size() < 12)
        return frFailed;
    const int32_t W = qFromLittleEndian<uint16_t>(Bytes.constData() + 8);
    const int32_t H = qFromLittleEndian<uint16_t>(Bytes.constData() + 10);
    if (W == 0 || H == 0 || Bytes.size() - 12 < int64_t(W) * H || !ImgSetSize(A.Buffer, A.Index, W, H, itByte))
        return frFailed;
    const int32_t h = ImgGetDataHandle(A.Buffer, A.Index);
    TArrSession S(h, ArrSessionWrite);
    if (!S.Opened())
        return frFailed;
    for (int32_t Y = 0; Y < H; ++Y)
        std::memcpy(ArrGetLine(h, Y), Bytes.constData() + 12 + int64_t(Y) * W, size_t(W));
    return S.Close() ? frRead : frFailed;
}

QByteArray TestFile(int32_t W, int32_t H, int Seed)
{
    QByteArray B(TestMagic, 8);
    B.resize(12 + W * H);
    qToLittleEndian<uint16_t>(uint16_t(W), B.data() + 8);
    qToLittleEndian<uint16_t>(uint16_t(H), B.data() + 10);
    for (int32_t I = 0; I < W * H; ++I)
        B[12 + I] = char(I * 7 + Seed);
    return B;
}

// The slot's bytes as a test file.
bool TestSave(PImgBuffer B, int32_t Index, tSaveImgInfo &Info, int32_t)
{
    int32_t W = 0, H = 0;
    ImgGetSize(B, Index, W, H);
    if (ArrGetItemType(ImgGetDataHandle(B, Index)) != itByte)
        return false;
    const QByteArray Pixels = ImgTestPixels(B, Index);
    QByteArray Bytes = TestFile(W, H, 0);
    Bytes.replace(12, Pixels.size(), Pixels);
    QFile F(Info.FileNameImg);
    return F.open(QIODevice::WriteOnly) && F.write(Bytes) == Bytes.size();
}

// The size from the header; no preview picture.
bool TestHeader(TFileHdrImg &FileHdr, TDataHdrImg &DataHdr, TBitmap *&, const QString &FileName, int32_t Index)
{
    QFile F(FileName);
    if (Index != 0 || !F.open(QIODevice::ReadOnly) || !TestSniff(F))
        return false;
    const QByteArray Head = F.read(12);
    if (Head.size() != 12)
        return false;
    DataHdr.Xsize = qFromLittleEndian<uint16_t>(Head.constData() + 8);
    DataHdr.Ysize = qFromLittleEndian<uint16_t>(Head.constData() + 10);
    DataHdr.NumBits = 8;
    FileHdr.LenSeries = 1;
    return true;
}

TFileFormat TestRow()
{
    TFileFormat F;
    F.Name = QStringLiteral("Test");
    F.Extensions = {QStringLiteral("TSTFMT")};
    F.OpenFilter = FileFormatEntry("<$Test format$> (*.tstfmt)|*.TSTFMT|");
    F.Sniff = TestSniff;
    F.Read = TestRead;
    F.ReadHeader = TestHeader;
    F.SaveEntries = {{FileFormatFirstNewCode, "<$Test format$> (*.tstfmt)|*.TSTFMT;|", -1, 0}};
    F.Save = TestSave;
    return F;
}

// The program's table with the test row for the test's length.
class TTestRowScope {
public:
    TTestRowScope() { GraphicFormats->AddFormat(TestRow()); }
    ~TTestRowScope() { GraphicFormats->RemoveFormat(QStringLiteral("Test")); }
};

class FileFormatTest : public testutil::TImgFileTest {
protected:
    QString Write(const QString &Name, const QByteArray &Bytes)
    {
        QFile F(Dir + Name);
        EXPECT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(Bytes);
        return F.fileName();
    }
};

TEST_F(FileFormatTest, RowsByExtensionAndByContent)
{
    const TFileFormatList &L = FileFormats();
    const struct {
        const char *File, *Row;
    } Cases[] = {{"a.tif", "TIFF"},   {"a.TIFF", "TIFF"},         {"a.Isg", "ISG"},     {"a.fiw", "FIW"},
                 {"a.bmp", "BMP"},    {"a.spe", "SPE"},           {"a.PSI", "PSI"},     {"a.dm3", "DM3"},
                 {"a.rawvo", "RAWVO"}, {"a.isr", "Legacy series"}, {"a.png", "Foreign"}, {"noext", "Foreign"},
                 {"/d.tif/a", "Foreign"}};
    for (const auto &C : Cases) {
        const TFileFormat *F = L.FormatOfFile(C.File);
        ASSERT_NE(F, nullptr) << C.File;
        EXPECT_EQ(F->Name, C.Row) << C.File;
    }
    EXPECT_EQ(L.FormatOfName("a.png"), nullptr);
    EXPECT_EQ(L.FormatOfExtension(".rawvo")->Name, "RAWVO");
    // The fallback row stays last whatever is added.
    EXPECT_TRUE(L.Formats().back().Flags & ffFallback);

    // An own TIFF is recognised by its bytes, whatever its name.
    ImgTestFill(Buff, 0, 3);
    tSaveImgInfo Info;
    Info.FileNameImg = Dir + "own.tif";
    ASSERT_TRUE(ImgFileSaveTiff(Buff, 0, itWord, Info));
    QFile Own(Info.FileNameImg);
    ASSERT_TRUE(Own.open(QIODevice::ReadOnly));
    const TFileFormat *ByContent = L.FormatOfContent(Own);
    ASSERT_NE(ByContent, nullptr);
    EXPECT_EQ(ByContent->Name, "TIFF");
    EXPECT_EQ(Own.pos(), 0);
    QByteArray Jpeg("\xFF\xD8\xFF\xE0 not a tiff");
    QBuffer J(&Jpeg);
    J.open(QIODevice::ReadOnly);
    EXPECT_EQ(L.FormatOfContent(J), nullptr);
}

// The readers and the file dialog tell TIFF and legacy files by their rows.
TEST_F(FileFormatTest, TiffAndLegacyExtensionsAreKnownByTheirRows)
{
    const struct {
        const char *Ext;
        bool Tiff, Legacy;
    } Cases[] = {{".TIF", true, false},  {".TIFF", true, false},  {".ISG", false, true},   {".FIS", false, true},
                 {".FII", false, true},  {".FIW", false, true},   {".FSI", false, true},   {".ISR", false, true},
                 {".RAWVO", false, false}, {".BMP", false, false}, {".PNG", false, false}, {"", false, false}};
    for (const auto &C : Cases) {
        EXPECT_EQ(ImgFileIsTiffExt(C.Ext), C.Tiff) << C.Ext;
        EXPECT_EQ(ImgFileIsLegacyExt(C.Ext), C.Legacy) << C.Ext;
    }
}

// A new format is one row: the open dialog lists it after the own entries,
// its file opens through its reader and the grey entry stays where it was.
TEST_F(FileFormatTest, ARegisteredRowIsListedAndOpened)
{
    const QString Before = ImgFileOpenFilter();
    const QString File = Write("pic.tstfmt", TestFile(6, 4, 9));
    {
        TTestRowScope Scope;
        const QString With = ImgFileOpenFilter();
        const QString Own = "Raw Image format  (*.rawvo)|*.RAWVO;|";
        const qsizetype At = Before.indexOf(Own) + Own.size();
        EXPECT_EQ(With, Before.left(At) + "Test format (*.tstfmt)|*.TSTFMT|" + Before.mid(At));
        EXPECT_EQ(ImgFileReaderCode(File), 11);
        EXPECT_EQ(ImgFileReaderCode("a.rawvo"), 10);
        EXPECT_EQ(FileFormats().SelectionReaderAt(7)->Name, "BMP");
        EXPECT_EQ(FileFormats().SelectionReaderAt(11), nullptr);
        QFile F(File);
        ASSERT_TRUE(F.open(QIODevice::ReadOnly));
        EXPECT_EQ(FileFormats().FormatOfContent(F)->Name, "Test");

        ASSERT_TRUE(ImgFileOpen(Buff, 2, File));
        int32_t W = 0, H = 0;
        ImgGetSize(Buff, 2, W, H);
        EXPECT_EQ(W, 6);
        EXPECT_EQ(H, 4);
        EXPECT_EQ(ArrGetItemType(ImgGetDataHandle(Buff, 2)), itByte);
        EXPECT_EQ(ImgTestPixels(Buff, 2), TestFile(6, 4, 9).mid(12));
        EXPECT_EQ(Buff->ImgArr[2].OprHdrImg.DiskFileName, File);
    }
    // Without the row the file is the foreign import's, which cannot read it.
    testutil::TMessageCatcher Msgs;
    EXPECT_EQ(ImgFileOpenFilter(), Before);
    EXPECT_EQ(ImgFileReaderCode(File), 1);
    EXPECT_FALSE(ImgFileOpen(Buff, 4, File));
    EXPECT_EQ(Msgs.Messages.size(), 1);
}

// The same row's header reader gives the previews their description and
// the file's image count.
TEST_F(FileFormatTest, ARegisteredRowDescribesItsFiles)
{
    const QString File = Write("pic.tstfmt", TestFile(6, 4, 9));
    TFileHdrImg FileHdr;
    TDataHdrImg DataHdr;
    int32_t Count = -1;
    TTestRowScope Scope;
    EXPECT_EQ(ImgFileGetImageCount(File), 1);
    ASSERT_TRUE(ImgFileReadHeader(File, Count, FileHdr, DataHdr, nullptr, 0));
    EXPECT_EQ(Count, 1);
    EXPECT_EQ(DataHdr.Xsize, 6);
    EXPECT_EQ(DataHdr.Ysize, 4);
    TBitmap *Bitmap = nullptr;
    TImageFileInfo Info;
    ASSERT_TRUE(ImgFileLoadPreview(File, Bitmap, Info, Count, 32, 32, 0));
    delete Bitmap;
    Bitmap = nullptr;
    EXPECT_EQ(Count, 1);
    EXPECT_EQ(Info.iWidth, 6);
    EXPECT_EQ(Info.iHeight, 4);
    EXPECT_EQ(Info.iBitsPerPixel, 8u);
    EXPECT_FALSE(ImgFileReadOther(FileHdr, DataHdr, Bitmap, Write("bad.tstfmt", "not a test file"), 0));
}

// The same row's save entry: listed after the own entries, chosen by
// position or by a file name, and written by its writer.
TEST_F(FileFormatTest, ARegisteredRowIsListedAndSaved)
{
    int32_t Last = 0;
    const QString Before = ImgFileSaveList(itWord, false, Last);
    EXPECT_EQ(Last, 5);
    TTestRowScope Scope;
    const QString With = ImgFileSaveList(itWord, false, Last);
    EXPECT_EQ(Last, 6);
    const QString Raw = "Raw Image format       (*.rawvo)|*.RAWVO;|";
    const qsizetype At = Before.indexOf(Raw) + Raw.size();
    EXPECT_EQ(With, Before.left(At) + "Test format (*.tstfmt)|*.TSTFMT;|" + Before.mid(At));
    EXPECT_EQ(ImgFileSaveCode(6, 6, false, itWord), FileFormatFirstNewCode);
    EXPECT_EQ(ImgFileSaveCode(5, 6, false, itWord), 5);
    EXPECT_EQ(ImgFileSaveCode(7, 6, false, itWord), 7); // a foreign position
    ImgFileSaveList(itRGB24, true, Last);
    EXPECT_EQ(Last, 7);
    EXPECT_EQ(ImgFileSaveCode(5, 7, true, itRGB24), 6);
    EXPECT_EQ(ImgFileSaveCode(7, 7, true, itRGB24), FileFormatFirstNewCode);
    EXPECT_EQ(ImgFileFilterOfName("/d/a.TstFmt", itWord, false), FileFormatFirstNewCode);
    EXPECT_EQ(ImgFileFilterOfName("/d/a.tif", itWord, false), 2);

    ASSERT_TRUE(ImgSetSize(Buff, 0, 5, 3, itByte));
    ImgTestFill(Buff, 0, 4);
    tSaveImgInfo Info;
    Info.FileNameImg = Dir + "out.tstfmt";
    Info.LastVantrelTiff = 6;
    Info.iFilter = -1;
    ASSERT_TRUE(ImgFileSaveWrite(Buff, 0, Info));
    EXPECT_EQ(Info.iFilter, FileFormatFirstNewCode);
    ASSERT_TRUE(ImgFileOpen(Buff, 5, Info.FileNameImg));
    EXPECT_EQ(ImgTestPixels(Buff, 5), ImgTestPixels(Buff, 0));
}

} // namespace
