// Foreign image files into image slots and back: fixtures written by
// ImageMagick, camera files built from their layouts, exports read by
// ImageMagick, previews, counts and the dialogs' filter texts.
#include "EventRecorder.h"
#include "ForeignFixtures.h"
#include "TestBuffers.h"
#include "TestUtil.h"

#include "core/Array_L.h"
#include "core/Memory_L.h"
#include "files/ImgCnvr_L.h"
#include "files/ImgImportStd_L.h"
#include "files/ImgImport_L.h"
#include "files/ImgLibGfl_L.h"
#include "files/ImgTiff_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/Img_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/PalBitmap_L.h"
#include "platform/FormatSettings.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QtEndian>

#include <gtest/gtest.h>

using foreign::tEntry;
using foreign::TTiffBuilder;

namespace {

// Imports small picture files into slot 0 of a test buffer, exports that slot again, and checks
// array type, size, pixels and header values against known numbers. Files come from ImageMagick or
// from headers and samples laid out byte by byte in the helpers below, all in a temporary folder.
// The accessors look up the slot's current array on each call, so they show whatever the last
// import or resize left there. GflSetLoaded is a process-wide switch between the library route and
// the standard one, so each test depends on its state, and the error and warning texts are globals
// too.
class ImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Starts as 8 x 8 Float32, so a test that later sees another type or size knows it came
        // from the file or from its own ImgSetSize.
        Buff = FBuffs.New(QStringLiteral("IMPORT"), 1, 8, 8, itFloat32);
        ASSERT_EQ(Buff->ImgArr.size(), 1u);
        Dir = testutil::MakeTempFolder("import");
    }
    // Runs after a failed assertion as well, so a test that switched the library off can't change
    // the route of the next one.
    void TearDown() override { GflSetLoaded(true); }
    TDataHdrImg &Hdr() { return Buff->ImgArr[0].DataHdrImg; }
    // Asked for anew on each use. Don't keep the value across an import or ImgSetSize, which may
    // give the slot another array.
    int32_t Handle() { return ImgGetDataHandle(Buff, 0); }
    int32_t Type() { return ArrGetItemType(Handle()); }
    QSize Size()
    {
        int32_t W = 0, H = 0;
        ArrGetSize(Handle(), W, H);
        return QSize(W, H);
    }
    // Reads one pixel as a number whatever the item type, under its own read session. V starts at
    // 0, so 0 comes back if the getter writes nothing.
    double At(int32_t X, int32_t Y)
    {
        double V = 0;
        TArrSession S(Handle(), ArrSessionRead);
        ArrGetDoubleXY(Handle(), X, Y, V);
        return V;
    }
    // Takes the raw item without conversion, so the slot must hold itRGB24. Check Type() first;
    // for grey or float data use At.
    TRGB24 Rgb(int32_t X, int32_t Y)
    {
        TRGB24 V{};
        TArrSession S(Handle(), ArrSessionRead);
        ArrGetItemXY(Handle(), X, Y, &V);
        return V;
    }
    // The output path goes last on the command line and its extension picks the format. Cases that
    // need a forced format, such as BMP3:, call foreign::Convert themselves.
    QString Fixture(const QString &Name, const QStringList &Args)
    {
        const QString F = Dir + "/" + Name;
        foreign::Convert(Args + QStringList{F});
        return F;
    }
    // The camera file of Bytes under Name.
    QString Raw(const QString &Name, const QByteArray &Bytes)
    {
        const QString F = Dir + "/" + Name;
        foreign::WriteBytes(F, Bytes);
        return F;
    }

    // Must stay declared before FBuffs, which is built on it; members are destroyed in reverse
    // order, so the recorder also outlives the buffers.
    testutil::TEventRecorder FEvents;
    testutil::TTestBuffers FBuffs{FEvents};
    // Created through FBuffs in SetUp; the tests use it but never delete it.
    PImgBuffer Buff = nullptr;
    QString Dir;
};

// A WinSpec header of W x H items of Type, then Data.
QByteArray Spe(uint16_t W, uint16_t H, int16_t Type, const QByteArray &Data)
{
    // Everything but width, type and height stays zero. Data is appended unchecked, so a test can
    // hand over too few bytes on purpose: 4 x 3 items of 16 bits need 24, and 23 must be refused.
    QByteArray B(SpeHeaderSize, '\0');
    qToLittleEndian(W, B.data() + 42);
    qToLittleEndian(Type, B.data() + 108);
    qToLittleEndian(H, B.data() + 656);
    return B + Data;
}

// A CCDView header with the given corners, then Gap bytes, then Data.
QByteArray Psi(int16_t C0, int16_t C1, int16_t R0, int16_t R1, int Gap, const QByteArray &Data)
{
    // Corners are inclusive and may come in either order: columns 1 and 0 with rows 4 and 2 mean 2
    // x 3 items.
    QByteArray B(PsiHeaderSize, '\0');
    qToLittleEndian(C0, B.data() + 14);
    qToLittleEndian(C1, B.data() + 16);
    qToLittleEndian(R0, B.data() + 18);
    qToLittleEndian(R1, B.data() + 20);
    // The filler isn't zero, so a reader that took the gap for pixels would return 0x7F7F, which
    // is 32639, in the first items.
    return B + QByteArray(Gap, '\x7F') + Data;
}

// Counts up by one from First, so an item's value tells its position: Int16s(6, 7) holds 7 to 12.
// Longer runs wrap through the cast, which the 512 x 512 pictures rely on.
QByteArray Int16s(int N, int16_t First)
{
    QByteArray B;
    for (int I = 0; I < N; ++I) {
        const int16_t V = int16_t(First + I);
        B.append(reinterpret_cast<const char *>(&V), 2);
    }
    return B;
}

} // namespace

TEST_F(ImportTest, FixturesOfOtherProgramsImportWithTheirTypeAndPalette)
{
    // 2 x 2 pictures: black, white / red, grey (128).
    const QStringList Pic = {"-size", "1x1", "xc:black", "xc:white", "+append", "(", "-size", "1x1", "xc:red",
                             "xc:gray50", "+append", ")", "-append"};
    // 2 x 2 greys; 2 x 20 for an 8-bit palette (fewer colours give 1 or 4 bits).
    const QStringList GreyPic = {"-size", "2x2", "gradient:black-white"};
    // Twenty rows give more than 16 greys, too many for a 4-bit palette.
    const QStringList Grey8Pic = {"-size", "2x20", "gradient:black-white"};
    struct {
        const char *Name;
        QStringList Args;
        // Forces ImageMagick's output format. Left empty, the file name's extension decides.
        const char *Prefix;
        // Passed on as the import's request for grey; without it a grey result must follow from
        // the picture itself.
        bool AsGrey;
        int32_t Type;
        int32_t IndexPalette;
    } Cases[] = {
        {"c8.bmp", Pic + QStringList{"-type", "Palette"}, "BMP3:", false, itRGB24, 8},
        {"c4.bmp", Pic + QStringList{"-type", "Palette", "-colors", "4"}, "BMP3:", false, itRGB24, 8},
        {"g8.bmp", Grey8Pic + QStringList{"-type", "Palette"}, "BMP3:", false, itByte, 0},
        {"c24.bmp", Pic + QStringList{"-type", "TrueColor"}, "BMP3:", false, itRGB24, 8},
        // The caller's wish for grey holds for a coloured palette too.
        {"asgrey.bmp", Pic + QStringList{"-type", "Palette"}, "BMP3:", true, itByte, 0},
        {"c.png", Pic + QStringList{"-depth", "16"}, "PNG48:", false, itRGB24, 8},
        {"g.jpg", GreyPic + QStringList{"-quality", "100", "-colorspace", "Gray"}, "", false, itByte, 0},
    };
    // All cases go into the same slot, so each import must also replace the type, size and header
    // values of the case before.
    for (auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        const QString F = Dir + "/" + C.Name;
        foreign::Convert(C.Args + QStringList{C.Prefix + F});
        ASSERT_TRUE(ImgImportFile(F, Buff, 0, C.AsGrey, 0));
        EXPECT_EQ(Type(), C.Type);
        // The argument lists are compared to find the one tall picture, g8.bmp. The others are 2 x
        // 2.
        EXPECT_EQ(Size(), QSize(2, C.Args == Grey8Pic + QStringList{"-type", "Palette"} ? 20 : 2));
        EXPECT_EQ(Hdr().IndexPalette, C.IndexPalette);
        EXPECT_EQ(Hdr().visZmax, 255.0f);
        EXPECT_EQ(Hdr().NumBits, 8);
        EXPECT_EQ(Buff->ImgArr[0].DataHdrImg.LongComment, QString());
        if (C.Type == itRGB24 && C.IndexPalette == 8) {
            // Column first, then row: red lies at the left of the second row, white at the right
            // of the first. A bitmap read upside down or with red and blue swapped fails here.
            const TRGB24 Red = Rgb(0, 1), White = Rgb(1, 0);
            EXPECT_EQ(Red.r, 255);
            EXPECT_EQ(Red.g, 0);
            EXPECT_EQ(Red.b, 0);
            EXPECT_EQ(White.b, 255);
        }
        // With the usual luma weight for red, 0.299 * 255 is 76.2, hence 76; white must stay 255.
        if (C.AsGrey) {
            // The kernel's grey of pure red.
            EXPECT_EQ(At(0, 1), 76.0);
            EXPECT_EQ(At(1, 0), 255.0);
        }
    }
}

TEST_F(ImportTest, OneBitPicturesImportAsZeroAndOne)
{
    // The pattern alternates from pixel to pixel, so both values occur in the single row.
    const QString F = Fixture("mono.png", {"-size", "8x1", "pattern:gray50", "-monochrome"});
    ASSERT_TRUE(ImgImportFile(F, Buff, 0, true, 0));
    EXPECT_EQ(Type(), itByte);
    // The upper display limit is 2 here, although the items themselves go no higher than 1.
    EXPECT_EQ(Hdr().visZmax, 2.0f);
    for (int X = 0; X < 8; ++X)
        EXPECT_TRUE(At(X, 0) == 0.0 || At(X, 0) == 1.0);
    // Guards against a picture of one value, which would pass the loop above.
    EXPECT_NE(At(0, 0), At(1, 0));
}

TEST_F(ImportTest, PagesAndFramesByIndexAndCounts)
{
    // Without an append operator, the three pictures become three pages of one file.
    const QString Tif = Fixture("pages.tif", {"-size", "3x2", "xc:red", "xc:lime", "xc:blue", "-depth", "8"});
    const QString Gif = Fixture("frames.gif", {"-size", "3x2", "xc:red", "xc:blue"});
    EXPECT_EQ(ImgCnvrGetImageCount(Tif), 3);
    EXPECT_EQ(ImgCnvrGetImageCount(Gif), 2);
    // Indices start at 0, so page 2 is the third one, blue.
    ASSERT_TRUE(ImgImportFile(Tif, Buff, 0, false, 2));
    EXPECT_EQ(Rgb(0, 0).b, 255);
    EXPECT_EQ(Rgb(0, 0).r, 0);
    ASSERT_TRUE(ImgImportFile(Gif, Buff, 0, false, 1));
    EXPECT_EQ(Rgb(2, 1).b, 255);
    // Index 5 in a file of two frames must fail rather than fall back to another frame.
    EXPECT_FALSE(ImgImportFile(Gif, Buff, 0, false, 5));
    // Without the library an 8-bit TIFF is still read by libtiff; counts are 1.
    GflSetLoaded(false);
    EXPECT_TRUE(ImgImportFile(Tif, Buff, 0, false, 0));
    EXPECT_EQ(ImgCnvrGetImageCount(Tif), 1);
}

TEST_F(ImportTest, SixteenBitTiffKeepsItsSamplesAndDescription)
{
    // Six samples of 2 bytes make the 12 bytes given in tag 279. 0x1234 would read as 0x3412 with
    // the wrong byte order, and 40000 would turn negative if taken as signed.
    std::vector<uint16_t> S = {0, 1, 2, 0x1234, 40000, 5};
    // Builds a 3 x 2 uncompressed grey TIFF in one strip. The samples are written in the same byte
    // order as the directory, so Big must reach both the builder and Samples16.
    auto Make = [&](bool Big, const QByteArray &Desc) {
        TTiffBuilder B(Big);
        for (tEntry E : std::vector<tEntry>{{256, 3, {3}}, {257, 3, {2}}, {258, 3, {16}}, {259, 3, {1}},
                                            {262, 3, {1}}, {270, 2, {}, Desc + '\0'}, {273, 4, {TTiffBuilder::At(0)}},
                                            {277, 3, {1}}, {279, 4, {12}}, {305, 2, {}, QByteArray("Cam SW\0", 7)}})
            B.Add(E);
        return B.Build(foreign::Samples16(S, Big));
    };
    const QByteArray Ome = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><OME "
                           "xmlns=\"http://www.openmicroscopy.org/Schemas/OME/2016-06\"></OME>";
    struct {
        const char *Name;
        bool Big;
        QByteArray Desc;
        // True when the description is to end up in OmeInfo. It then leaves LongComment empty;
        // otherwise the text is kept there unchanged.
        bool WantOme;
    } Cases[] = {{"ii.tif", false, "a note", false}, {"mm.TIFF", true, Ome, true}, {"pre.tif", false, " " + Ome, false}};
    // The third case has one space before the XML declaration, which is enough to make it a plain
    // comment. The second also covers an extension in capitals.
    for (auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        const QString F = Raw(C.Name, Make(C.Big, C.Desc));
        ASSERT_TRUE(ImgImportFile(F, Buff, 0, false, 0));
        EXPECT_EQ(Type(), itWord);
        EXPECT_EQ(Size(), QSize(3, 2));
        // Item (0, 1) is the fourth sample, since the rows are three wide.
        EXPECT_EQ(At(0, 1), double(0x1234));
        EXPECT_EQ(At(1, 1), 40000.0);
        EXPECT_EQ(Hdr().visZmin, 0.0f);
        // The display range follows the samples, smallest 0 and largest 40000, and not the full
        // 16-bit range.
        EXPECT_EQ(Hdr().visZmax, 40000.0f);
        EXPECT_EQ(Hdr().NumBits, 16);
        EXPECT_EQ(Hdr().IndexPalette, 0);
        EXPECT_EQ(Hdr().SoftwareName, QByteArray("Cam SW"));
        EXPECT_EQ(Hdr().OmeInfo != nullptr, C.WantOme);
        EXPECT_EQ(Hdr().LongComment, C.WantOme ? QString() : QString::fromLatin1(C.Desc));
    }
    // A refused coding leaves its reason for the error box.
    ImgFileErrorDetails.clear();
    // Changes the compression entry, tag 259, from 1 (none) to 5 (LZW). Both patterns are 10 bytes
    // long, so the offsets in the file still hold. If the pattern weren't found, the file would
    // stay readable and the refusal below would fail.
    QByteArray Lzw = Make(false, "x");
    const QString F = Raw("lzw.tif", Lzw.replace(QByteArray("\x03\x01\x03\0\x01\0\0\0\x01\0", 10),
                                                 QByteArray("\x03\x01\x03\0\x01\0\0\0\x05\0", 10)));
    EXPECT_FALSE(ImgImportFile(F, Buff, 0, false, 0));
    EXPECT_FALSE(ImgFileErrorDetails.isEmpty());
}

TEST_F(ImportTest, WithoutTheLibraryBmpAndJpegGoTheStandardWay)
{
    // Holds for the whole test, so each import and preview below takes the standard route;
    // TearDown switches the library on again.
    GflSetLoaded(false);
    const QString Col = Dir + "/col.bmp";
    foreign::Convert({"-size", "5x3", "xc:red", "-type", "TrueColor", "BMP3:" + Col});
    ASSERT_TRUE(ImgImportFile(Col, Buff, 0, false, 0));
    EXPECT_EQ(Type(), itRGB24);
    EXPECT_EQ(Hdr().IndexPalette, 8);
    EXPECT_EQ(Rgb(4, 2).r, 255);
    ASSERT_TRUE(ImgImportFile(Col, Buff, 0, true, 0));
    EXPECT_EQ(Type(), itByte);
    // The same grey for red as on the library route, so a picture doesn't change with the route
    // taken.
    EXPECT_EQ(At(0, 0), 76.0);

    // Extensions in any case, icons too.
    const QString Jpeg = Fixture("p.jpeg", {"-size", "4x4", "xc:gray50"});
    const QString Ico = Fixture("p.ico", {"-size", "16x16", "xc:blue"});
    // Both files go through import and preview, since either could refuse an extension by itself.
    for (const QString &F : {Jpeg, Ico}) {
        SCOPED_TRACE(F.toStdString());
        EXPECT_TRUE(ImgImportFile(F, Buff, 0, false, 0));
        TImageFileInfo Info;
        TBitmap B;
        EXPECT_TRUE(ImgImportLoadPreview(F, &B, Info, 0, 32, 32));
    }
    // The extension may come with or without its dot and in any case. PNG isn't in the standard
    // filter, and importing one fails as well.
    EXPECT_TRUE(ImgStdExtInFilter(ImgStdGetOpenFilter(), ".jpeg"));
    EXPECT_TRUE(ImgStdExtInFilter(ImgStdGetOpenFilter(), "JPG"));
    EXPECT_FALSE(ImgStdExtInFilter(ImgStdGetOpenFilter(), ".png"));
    EXPECT_FALSE(ImgImportFile(Fixture("p.png", {"-size", "4x4", "xc:red"}), Buff, 0, false, 0));
}

TEST_F(ImportTest, StandardPreviewFitsThePictureCentredOnBlack)
{
    GflSetLoaded(false);
    const QString Wide = Dir + "/wide2.bmp";
    // Scaled by 128 / 1000 the picture becomes 128 x 64, which leaves 32 black rows above and
    // below it. Rows 10 and 120 therefore lie in the bands, and row 64 is white from edge to edge.
    foreign::Convert({"-size", "1000x500", "xc:white", "-type", "TrueColor", "BMP3:" + Wide});
    TBitmap B;
    TImageFileInfo Info;
    ASSERT_TRUE(ImgImportLoadPreview(Wide, &B, Info, 0, 128, 128));
    // Info reports the size of the file, not that of the scaled preview.
    EXPECT_EQ(Info.iWidth, 1000);
    EXPECT_EQ(Info.iHeight, 500);
    EXPECT_EQ(Info.iBitsPerPixel, 24u);
    EXPECT_EQ(Info.iXdpi, 96);
    EXPECT_EQ(B.Width(), 128);
    EXPECT_EQ(B.Canvas().Pixel(64, 10), clBlack);
    EXPECT_EQ(B.Canvas().Pixel(0, 64), clWhite);
    EXPECT_EQ(B.Canvas().Pixel(127, 64), clWhite);
    EXPECT_EQ(B.Canvas().Pixel(64, 120), clBlack);
}

TEST_F(ImportTest, LibraryPreviewAndSixteenBitPreview)
{
    const QString Png = Fixture("p.png", {"-size", "300x100", "xc:red"});
    TBitmap B;
    TImageFileInfo Info;
    ASSERT_TRUE(ImgImportLoadPreview(Png, &B, Info, 0, 64, 64));
    EXPECT_EQ(Info.iWidth, 300);
    EXPECT_EQ(B.Width(), 64);
    // 64 * 100 / 300 is 21.3, cut to 21. The library preview shrinks the bitmap to the picture,
    // where the standard one fills the box with black.
    EXPECT_EQ(B.Height(), 21);
    EXPECT_EQ(ImgInfoText(Info.pFormatName), "PNG");

    const QString T16 = Dir + "/g16.tif";
    foreign::Convert({"-size", "40x30", "gradient:black-white", "-type", "Grayscale", "-depth", "16", "-compress",
                      "none", T16});
    ASSERT_TRUE(ImgImportLoadPreview(T16, &B, Info, 0, 16, 16));
    // Info gives the depth of the file, while the bitmap below is reduced to 8 bits for display.
    EXPECT_EQ(Info.iBitsPerPixel, 16u);
    // At the file's own size.
    EXPECT_EQ(B.Width(), 40);
    EXPECT_EQ(B.PixelFormat(), pf8bit);
    EXPECT_FALSE(ImgImportLoadPreview(Dir + "/none.png", &B, Info, 0, 16, 16));
}

TEST_F(ImportTest, WinSpecFilesReadAndRoundTrip)
{
    // Data type 3 (UInt16) into a Float slot keeps its picture.
    QByteArray Words;
    // Each word is a low byte and a zero high byte, little-endian: 0, 10, 20 up to 110.
    for (int I = 0; I < 12; ++I)
        Words.append(char(I * 10)).append(char(0));
    ASSERT_TRUE(ImgImportFile(Raw("w.spe", Spe(4, 3, 3, Words)), Buff, 0, false, 0));
    EXPECT_EQ(Type(), itFloat32);
    EXPECT_EQ(Size(), QSize(4, 3));
    // Row 2, column 1 is item 2 * 4 + 1 = 9, so 90.
    EXPECT_EQ(At(1, 2), 90.0);
    EXPECT_EQ(Hdr().IndexPalette, 0);
    // Int16 and Int32 are taken as numbers.
    ASSERT_TRUE(ImgImportReadSpe(Raw("i.SPE", Spe(2, 1, 2, Int16s(2, -3))), Buff, 0));
    // A reader that took the samples as unsigned would give 65533.
    EXPECT_EQ(At(0, 0), -3.0);

    // Refused: short data, unknown type, no size.
    EXPECT_FALSE(ImgImportReadSpe(Raw("s.spe", Spe(4, 3, 3, Words.left(23))), Buff, 0));
    // The data is twice as long as 16-bit items need, so that shortness isn't the likely ground
    // for refusal; type 7 is.
    EXPECT_FALSE(ImgImportReadSpe(Raw("t.spe", Spe(4, 3, 7, Words + Words)), Buff, 0));
    EXPECT_FALSE(ImgImportReadSpe(Raw("z.spe", Spe(0, 3, 3, Words)), Buff, 0));
    // Shorter than the header itself.
    EXPECT_FALSE(ImgImportReadSpe(Raw("h.spe", QByteArray(100, '\0')), Buff, 0));

    // A Single image written and read back.
    ImgSetSize(Buff, 0, 5, 4, itFloat32);
    {
        // The braces end the write session before the export reads the array.
        TArrSession S(Handle(), ArrSessionWrite);
        for (int Y = 0; Y < 4; ++Y)
            for (int X = 0; X < 5; ++X)
                ArrPutSingleXY(Handle(), X, Y, float(X) * 0.5f - float(Y) * 100.25f);
    }
    Hdr().DataExposure = 1500;
    // Given without an extension. The export appends it to this variable, so Out then names the
    // real file.
    QString Out = Dir + "/out";
    ASSERT_TRUE(ImgExportFile(Out, Buff, 0, "spe", false, 90, false));
    EXPECT_TRUE(Out.endsWith("out.spe"));
    const QByteArray File = foreign::FileBytes(Out);
    // Header plus 20 floats of 4 bytes, nothing after them.
    ASSERT_EQ(File.size(), SpeHeaderSize + 5 * 4 * 4);
    EXPECT_EQ(qFromLittleEndian<int16_t>(File.constData() + 4), -1);
    EXPECT_EQ(qFromLittleEndian<int32_t>(File.constData() + 660), 1500);
    // The flags at 3098 and 3587 stay '0' because an export from a slot has no calibration to
    // write. The next test shows the first one set.
    EXPECT_EQ(File[3098], '0');
    EXPECT_EQ(File[3587], '0');
    // Shrinks the slot, so the 5 x 4 and the values below can only come from the file.
    ImgSetSize(Buff, 0, 2, 2, itFloat32);
    ASSERT_TRUE(ImgImportFile(Out, Buff, 0, false, 0));
    EXPECT_EQ(Size(), QSize(5, 4));
    EXPECT_EQ(At(3, 2), 1.5 - 200.5);

    // Any item type is converted to floats before it is written.
    ImgSetSize(Buff, 0, 3, 1, itByte);
    {
        // A byte slot filled with 0, 7 and 14. The third float starts 8 bytes after the header and
        // must be 14.
        TArrSession S(Handle(), ArrSessionWrite);
        for (int X = 0; X < 3; ++X)
            ArrPutSingleXY(Handle(), X, 0, float(X * 7));
    }
    ASSERT_TRUE(ImgExportSpe(Dir + "/b.spe", Buff, 0));
    const QByteArray B = foreign::FileBytes(Dir + "/b.spe");
    ASSERT_EQ(B.size(), SpeHeaderSize + 12);
    EXPECT_EQ(qFromLittleEndian<float>(B.constData() + SpeHeaderSize + 8), 14.0f);
}

TEST_F(ImportTest, WinSpecWriterCalibrationAndComment)
{
    std::vector<float> D = {1, 2};
    // Three coefficients go with the 2 in the call below; the missing second axis is passed as a
    // null pointer with -1.
    std::vector<float> X = {0.5f, 2.0f, -1.0f};
    TImpImgInfo Info;
    Info.Lx = 2;
    Info.Ly = 1;
    // Longer than the room for it, so the writer has to cut it.
    Info.Info = QString(3000, 'c');
    const QString F = Dir + "/cal.spe";
    ASSERT_TRUE(ImgImportWriteSpeFile(D.data(), &X, nullptr, 2, -1, Info, F));
    const QByteArray B = foreign::FileBytes(F);
    // Only the first axis is marked as present; the flag of the second, at 3587, remains '0'.
    EXPECT_EQ(B[3098], '1');
    EXPECT_EQ(B[3101], '2');
    EXPECT_EQ(B[3102], '1');
    // Coefficients are stored as doubles, so the third one lies 16 bytes after the first.
    EXPECT_EQ(qFromLittleEndian<double>(B.constData() + 3263 + 16), -1.0);
    EXPECT_EQ(B[3587], '0');
    // The comment stops before the calibration block.
    EXPECT_EQ(B[3096], 'c');
    // The cut comment still ends in a zero byte, the last one before the flag at 3098.
    EXPECT_EQ(B[3097], '\0');
    // The same three coefficients with 6 in place of 2 are refused.
    EXPECT_FALSE(ImgImportWriteSpeFile(D.data(), &X, nullptr, 6, -1, Info, Dir + "/bad.spe"));
    // A picture without width is refused even when no calibration is given.
    Info.Lx = 0;
    EXPECT_FALSE(ImgImportWriteSpeFile(D.data(), nullptr, nullptr, -1, -1, Info, Dir + "/empty.spe"));
}

TEST_F(ImportTest, CCDViewFilesReadWithOrWithoutTheirGap)
{
    // 512 x 512 with the gap (525,316 bytes), corners given backwards; the
    // same picture of 525,312 bytes has none.
    ASSERT_TRUE(ImgImportFile(Raw("g.psi", Psi(511, 0, 0, 511, 4, Int16s(512 * 512, -100))), Buff, 0, false, 0));
    EXPECT_EQ(Size(), QSize(512, 512));
    // Item 1 is -100 + 1. Had the 4 gap bytes been read as pixels, they would fill items 0 and 1.
    EXPECT_EQ(At(1, 0), -99.0);
    ASSERT_TRUE(ImgImportFile(Raw("n.psi", Psi(0, 511, 0, 511, 0, Int16s(512 * 512, -100))), Buff, 0, false, 0));
    EXPECT_EQ(At(1, 0), -99.0);
    ASSERT_TRUE(ImgImportReadPsi(Raw("s.PSI", Psi(1, 0, 4, 2, 0, Int16s(6, 7))), Buff, 0));
    EXPECT_EQ(Size(), QSize(2, 3));
    // Six items from 7 on end in 12 at the last column and row.
    EXPECT_EQ(At(1, 2), 12.0);
    // Five items where the corners call for six.
    EXPECT_FALSE(ImgImportReadPsi(Raw("short.psi", Psi(1, 0, 4, 2, 0, Int16s(5, 7))), Buff, 0));
    EXPECT_FALSE(ImgImportFile(Raw("x.dm3", QByteArray(5000, '\1')), Buff, 0, false, 0));

    // Only 1024 and 512 squares are written, from the templates beside the program.
    ImgSetSize(Buff, 0, 640, 480, itWord);
    // Out is set again before the second export because the call may change the name it is given.
    QString Out = Dir + "/e";
    EXPECT_FALSE(ImgExportFile(Out, Buff, 0, "psi", false, 90, false));
    ImgSetSize(Buff, 0, 512, 512, itFloat32);
    {
        TArrSession S(Handle(), ArrSessionWrite);
        ArrPutSingleXY(Handle(), 3, 2, -42.0f);
    }
    Out = Dir + "/e";
    ASSERT_TRUE(ImgExportFile(Out, Buff, 0, "PSI", false, 90, false));
    // Written without a gap, two bytes an item, although the slot holds floats.
    EXPECT_EQ(foreign::FileBytes(Out).size(), PsiHeaderSize + 512 * 512 * 2);
    // Made small again, so that size and value must come from the file.
    ImgSetSize(Buff, 0, 4, 4, itFloat32);
    ASSERT_TRUE(ImgImportFile(Out, Buff, 0, false, 0));
    EXPECT_EQ(Size(), QSize(512, 512));
    EXPECT_EQ(At(3, 2), -42.0);
}

TEST_F(ImportTest, ExportsReadByImageMagick)
{
    ImgSetSize(Buff, 0, 12, 8, itByte);
    {
        TArrSession S(Handle(), ArrSessionWrite);
        for (int Y = 0; Y < 8; ++Y)
            for (int X = 0; X < 12; ++X)
                ArrPutSingleXY(Handle(), X, Y, float(X * 20));
    }
    // This range takes in the slot's values, which run from 0 to 220 in steps of 20.
    Hdr().visZmin = 0;
    Hdr().visZmax = 255;
    // Returns width, height, bits a channel and quality, as ImageMagick sees them, in one line.
    auto Identify = [](const QString &F) {
        return QString::fromLatin1(foreign::Run("identify", {"-format", "%w %h %z %Q", F}).Out);
    };
    struct {
        const char *Ext;
        bool As8;
        bool Library;
        // Out of range values are brought to the nearest limit: 0 gives quality 1, and 250 gives
        // 100.
        int32_t Quality;
        // The extension the file really gets. A JPEG asked for with As8 comes out as a .bmp.
        const char *Suffix;
        // Compared in full for .jpg files alone; the other formats are held to width and height.
        QString Want;
    } Cases[] = {
        {"jpg", false, true, 0, ".jpg", "12 8 8 1"},
        {"jpg", false, false, 250, ".jpg", "12 8 8 100"},
        {"png", false, true, 90, ".png", "12 8 8 92"},
        {"gif", false, true, 90, ".gif", "12 8 8 92"},
        {"jpg", true, true, 90, ".bmp", "12 8 8 92"},
    };
    for (auto &C : Cases) {
        SCOPED_TRACE(std::string(C.Ext) + C.Suffix + (C.Library ? " library" : " standard"));
        GflSetLoaded(C.Library);
        // The index within Cases numbers the files, so no case reads the output of another.
        QString F = Dir + "/x" + QString::number(&C - Cases);
        ASSERT_TRUE(ImgExportFile(F, Buff, 0, C.Ext, C.As8, C.Quality, false));
        EXPECT_TRUE(F.endsWith(C.Suffix));
        const QString Got = Identify(F);
        EXPECT_TRUE(Got.startsWith("12 8 ")) << Got.toStdString();
        if (C.As8) {
            // Byte 28 of a BMP holds the bits per pixel, so this proves a palette bitmap was
            // written.
            EXPECT_EQ(foreign::FileBytes(F).at(28), 8);
        }
        if (QString(C.Suffix) == ".jpg") {
            EXPECT_EQ(Got, C.Want);
        }
    }
    // The standard route writes BMP and JPEG only.
    GflSetLoaded(false);
    // Png is passed by reference, so the check for a leftover file looks under whatever name the
    // failed export left in it.
    QString Png = Dir + "/std";
    EXPECT_FALSE(ImgExportFile(Png, Buff, 0, "png", false, 90, false));
    EXPECT_FALSE(QFile::exists(Png));
}

TEST(ImportFilters, TextsWithAndWithoutTheLibrary)
{
    // This test has no fixture to restore the switch, so it sets each state itself and ends with
    // the library on.
    GflSetLoaded(false);
    EXPECT_EQ(ImgCnvrGetOpenFilter().toStdString(), "All files (*.*)|*.*");
    EXPECT_EQ(ImgImportGetOpenFilter(), "Windows bitmap (*.bmp)|*.BMP|JPEG images (*.jpg)|*.JPG;*.JPEG|Icon images "
                                        "(*.ico)|*.ico|");
    EXPECT_EQ(ImgImportGetSaveFilter(), "Windows bitmap (*.bmp)|*.BMP|JPEG images (*.jpg)|*.JPG|");
    GflSetLoaded(true);
    const QString Save = ImgImportGetSaveFilter();
    // Grouped: bmp, then jpg, then the rest.
    EXPECT_EQ(Save.toStdString(), "BMP RGB24 (*.bmp)|*.bmp;|JPEG / JFIF (*.jpg)|*.jpg;|GIF Image (*.gif)|*.gif;|"
                                  "Portable Network Graphics (*.png)|*.png;");
    const QString Open = ImgImportGetOpenFilter();
    // BMP first (the TIFF entry is excluded), GIF left to the program's own entries.
    EXPECT_TRUE(Open.startsWith("BMP RGB24 (*.bmp;*.dib)| *.bmp;*.dib|JPEG / JFIF (*.jpg;*.jpeg;*.jpe)| "
                                "*.jpg;*.jpeg;*.jpe")) << Open.toStdString();
    EXPECT_FALSE(Open.contains("gif"));
    EXPECT_FALSE(Open.contains("TIFF"));
    EXPECT_TRUE(Open.contains("Portable Network Graphics (*.png)| *.png"));
    const QString Export = ImgImportGetExportFilter();
    // JPEG is left out of the export filter, although the save filter above offers it.
    EXPECT_FALSE(Export.contains("jpg"));
    EXPECT_TRUE(Export.contains("Portable Network Graphics (*.png)|*.png;"));
    EXPECT_EQ(ImgCnvrPixelFormatFromBits(4), pf4bit);
    // Depths between two formats go up to the next one, so 7 bits become 8.
    EXPECT_EQ(ImgCnvrPixelFormatFromBits(7), pf8bit);
    EXPECT_EQ(ImgCnvrPixelFormatFromBits(48), pfCustom);
}

TEST(ImportLibrary, PalettesOfLoadedPictures)
{
    // Without the fixture there is no shared folder, so the test makes its own. It also needs the
    // library to be on when it starts.
    const QString Dir = testutil::MakeTempFolder("pal");
    const QString C4 = Dir + "/c4.bmp", G8 = Dir + "/g8.png";
    foreign::Convert({"-size", "4x1", "xc:red", "xc:lime", "xc:blue", "xc:yellow", "+append", "-type", "Palette",
                      "BMP3:" + C4});
    // Colour type 0 is a PNG of plain greys without a palette, so the palette checked below has to
    // be made by the loader: entry 77 is grey 77.
    foreign::Convert({"-size", "4x1", "gradient:black-white", "-type", "Grayscale", "-depth", "8", "-define",
                      "png:color-type=0", G8});
    TGflBitmapPtr B;
    tArrPal Pal{};
    int32_t F = 0;
    ASSERT_TRUE(ImgCnvrLoadImage(C4, B, Pal, F, 0));
    EXPECT_EQ(F, pf4bit);
    // The 16 colours repeated over the 256 entries.
    EXPECT_EQ(Pal[16].R, Pal[0].R);
    // Entry 255 is 15 * 16 + 15, so it repeats entry 15.
    EXPECT_EQ(Pal[255].B, Pal[15].B);
    ASSERT_TRUE(ImgCnvrLoadImage(G8, B, Pal, F, 0));
    EXPECT_EQ(F, pf8bit);
    EXPECT_EQ(Pal[77].G, 77);
    EXPECT_FALSE(ImgCnvrLoadImage(Dir + "/none.png", B, Pal, F, 0));
}

TEST_F(ImportTest, SixteenBitPngKeepsItsFullValues)
{
    // Samples known in advance, handed to ImageMagick as raw big-endian words.
    const int W = 37, H = 23;
    // Rgb here, and Size further down, hide the fixture's methods of the same names for the rest
    // of this test.
    QByteArray Grey, Rgb;
    // Uses both bytes and wraps past 65535, so a lost low byte or swapped bytes show up. Sample(1,
    // 0, 0) is 1777, 0x06F1, stored as 06 F1.
    auto Sample = [](int X, int Y, int C) { return uint16_t((X * 1777 + Y * 2903 + C * 101) % 65536); };
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X) {
            // High byte first, to match the MSB order given to ImageMagick.
            Grey.append(char(Sample(X, Y, 0) >> 8)).append(char(Sample(X, Y, 0)));
            for (int C = 0; C < 3; ++C)
                Rgb.append(char(Sample(X, Y, C) >> 8)).append(char(Sample(X, Y, C)));
        }
    const QString Size = QString("%1x%2").arg(W).arg(H);
    const QString G = Fixture("grey16.png", {"-size", Size, "-depth", "16", "-endian", "MSB", "gray:" + Raw("g.raw", Grey)});
    const QString C = Fixture("rgb16.png", {"-size", Size, "-depth", "16", "-endian", "MSB", "rgb:" + Raw("c.raw", Rgb)});
    ASSERT_TRUE(ImgImportFile(G, Buff, 0, false, 0));
    EXPECT_EQ(Type(), itWord);
    EXPECT_EQ(Hdr().NumBits, 16);
    EXPECT_EQ(Hdr().IndexPalette, 0);
    // Mismatches are counted, so a broken reader gives one failure instead of one for each of the
    // 851 pixels.
    int Wrong = 0;
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X)
            Wrong += At(X, Y) != Sample(X, Y, 0);
    EXPECT_EQ(Wrong, 0);
    // Colour keeps 8 bits a channel.
    ASSERT_TRUE(ImgImportFile(C, Buff, 0, false, 0));
    EXPECT_EQ(Type(), itRGB24);
    // Asked for grey, the picture is cut to 8 bits as before.
    ASSERT_TRUE(ImgImportFile(G, Buff, 0, true, 0));
    EXPECT_EQ(Type(), itByte);
}

TEST_F(ImportTest, GifFramesAreTypedByTheirOwnTables)
{
    const QString Grey = Fixture("grey.gif", {"-size", "4x3", "xc:gray20", "xc:gray80"});
    const QString Colour = Fixture("colour.gif", {"-size", "4x3", "xc:red", "xc:blue"});
    EXPECT_EQ(ImgCnvrGetImageCount(Grey), 2);
    for (int F = 0; F < 2; ++F) {
        SCOPED_TRACE(F);
        ASSERT_TRUE(ImgImportFile(Grey, Buff, 0, false, F));
        EXPECT_EQ(Type(), itByte);
        EXPECT_EQ(Hdr().IndexPalette, 0);
        // 20 and 80 percent of 255 are 51 and 204, so the value also shows that the right frame
        // was read.
        EXPECT_EQ(At(3, 2), F == 0 ? 51.0 : 204.0);
        ASSERT_TRUE(ImgImportFile(Colour, Buff, 0, false, F));
        EXPECT_EQ(Type(), itRGB24);
        EXPECT_EQ(Rgb(3, 2).r, F == 0 ? 255 : 0);
        EXPECT_EQ(Rgb(3, 2).b, F == 0 ? 0 : 255);
    }
    // A canvas beyond what the program may take is refused with the size text;
    // a wide canvas of a few bytes opens at once, mostly background.
    const QString Wide = Raw("wide.gif", QByteArray::fromHex("4749463839610232020800000021fe0b4e45545343415045322e3003010000002c"
                                                               "a70000000000000002028451003b"));
    ImgFileErrorDetails.clear();
    // The limit is set from what is in use now, leaving 16 MiB, so the refusal doesn't depend on
    // what earlier tests still hold.
    MemSetLimit(MemInUse + (uint64_t(16) << 20));
    EXPECT_FALSE(ImgImportFile(Wide, Buff, 0, false, 0));
    // Lifted before anything else allocates, as the limit applies to the whole process and the
    // same file is opened again below.
    MemResetLimit();
    EXPECT_EQ(ImgFileErrorDetails, QString::fromLatin1(TiffTextTooBig));
    // The result is left open; the call has only to return.
    ImgImportFile(Wide, Buff, 0, false, 0);
}

TEST_F(ImportTest, GifSignatureNotTheNameChoosesTheReader)
{
    // A frame claiming 65535 x 65535 behind a loose signature: Qt's plugin,
    // asked whether it can read it, cleared gigabytes for 16 s.
    const QByteArray Claim = QByteArray::fromHex("4749463839020000000800000021fe0bb945545343415045322e300301000000"
                                                 "2ca700ffffffffffffffffff77626d0000000202845100" "3b");
    // The same bytes under two names, since the choice of reader must not follow the extension.
    for (const char *Name : {"claim.gif", "claim.tif"}) {
        SCOPED_TRACE(Name);
        const QString F = Raw(Name, Claim);
        // One time limit covers counting, import and preview together. Their results aren't
        // checked, because such a file may be refused or opened as long as it is quick.
        QElapsedTimer T;
        T.start();
        ImgCnvrGetImageCount(F);
        ImgImportFile(F, Buff, 0, false, 0);
        TImageFileInfo Info{};
        ImgCnvrLoadPreview(F, 64, 64, nullptr, Info, 0);
        EXPECT_LT(T.elapsed(), 3000);
    }
    // A picture of another format called .gif is judged by its content.
    const QString Png = Fixture("named.png", {"-size", "4x3", "xc:gray40"});
    const QString Misnamed = Dir + "/named.gif";
    // QFile::copy doesn't overwrite, so a leftover file would make it fail.
    QFile::remove(Misnamed);
    ASSERT_TRUE(QFile::copy(Png, Misnamed));
    ASSERT_TRUE(ImgImportFile(Misnamed, Buff, 0, true, 0));
    // 40 percent of 255 is 102, so the PNG was really decoded under its wrong name.
    EXPECT_EQ(At(3, 2), 102.0);
    // The preview's header values come from the GIF reader too.
    const QString Gif = Fixture("head.gif", {"-size", "5x3", "xc:gray20"});
    TImageFileInfo Info{};
    // With a null bitmap only the header values are wanted.
    ASSERT_TRUE(ImgCnvrLoadPreview(Gif, 64, 64, nullptr, Info, 0));
    EXPECT_EQ(Info.iWidth, 5);
    EXPECT_EQ(Info.iHeight, 3);
}

TEST_F(ImportTest, TruncatedBmpAndJpegSayItAndShowNoStaleMemory)
{
    foreign::Convert({"-size", "20x16", "gradient:red-blue", "-type", "TrueColor", "BMP3:" + Dir + "/whole.bmp"});
    const QByteArray Whole = foreign::FileBytes(Dir + "/whole.bmp");
    // A row of 20 pixels takes 60 bytes, already a multiple of 4 and so without padding. After the
    // 54 header bytes come 16 such rows.
    ASSERT_GE(Whole.size(), 54 + 16 * 60);
    // Half the rows: a bottom-up bitmap keeps its lower rows.
    const QString Cut = Raw("cut.bmp", Whole.left(54 + 8 * 60 + 30));
    ASSERT_TRUE(ImgImportFile(Dir + "/whole.bmp", Buff, 0, false, 0));
    // Reference pixels from the whole file, kept because the slot is overwritten by the cut one.
    std::vector<TRGB24> Full;
    for (int Y = 0; Y < 16; ++Y)
        for (int X = 0; X < 20; ++X)
            Full.push_back(Rgb(X, Y));
    EXPECT_TRUE(ImgFileReadWarning.isEmpty());
    // Both routes must give the same pixels and the same warning.
    for (bool Library : {true, false}) {
        SCOPED_TRACE(Library);
        GflSetLoaded(Library);
        ASSERT_TRUE(ImgImportFile(Cut, Buff, 0, false, 0));
        EXPECT_EQ(ImgFileReadWarning, QString::fromLatin1(TiffTextTruncated));
        int Wrong = 0;
        for (int Y = 0; Y < 16; ++Y)
            for (int X = 0; X < 20; ++X) {
                // The file starts with the bottom row, so its first 8 rows are picture rows 15 to
                // 8. The 30 bytes left of row 7 don't count: an incomplete row is expected to be
                // black throughout.
                const TRGB24 P = Rgb(X, Y), Want = Y < 8 ? TRGB24{0, 0, 0} : Full[size_t(Y * 20 + X)];
                Wrong += P.r != Want.r || P.g != Want.g || P.b != Want.b;
            }
        EXPECT_EQ(Wrong, 0);
    }
    GflSetLoaded(true);
}

// A cut JPEG opens as far as it was read, with the warning; stray bytes
// before the scan make the decoder warn of those first and of nothing else.
TEST_F(ImportTest, TruncatedJpegSaysIt)
{
    const QString Jpeg = Fixture("whole.jpg", {"-size", "128x128", "gradient:white-black", "-quality", "95"});
    const QByteArray J = foreign::FileBytes(Jpeg);
    // FF DA marks the start of the scan; everything before it is headers.
    const qsizetype Scan = J.indexOf(QByteArray("\xFF\xDA", 2));
    ASSERT_GT(Scan, 0);
    const QByteArray Stray = J.left(Scan) + "xyz" + J.mid(Scan);
    struct Case {
        const char *Name;
        QByteArray Bytes;
        // Whether the truncation warning is expected. Stray or trailing bytes alone must not raise
        // it.
        bool Cut;
    };
    const Case Cases[] = {
        {"half.jpg", J.left(J.size() / 2), true},
        {"stray-half.jpg", Stray.left(Stray.size() / 2), true},
        {"stray.jpg", Stray, false},
        {"trailing.jpg", J + QByteArray(100, '\x55'), false},
    };
    ASSERT_TRUE(ImgImportFile(Jpeg, Buff, 0, false, 0));
    EXPECT_TRUE(ImgFileReadWarning.isEmpty());
    // The top row is the reference because it is decoded first and is present even in half a file.
    std::vector<double> Top;
    for (int X = 0; X < 128; ++X)
        Top.push_back(At(X, 0));
    for (bool Library : {true, false}) {
        GflSetLoaded(Library);
        for (const Case &C : Cases) {
            SCOPED_TRACE(std::string(C.Name) + (Library ? " library" : " standard"));
            // Cleared for each case, so a text from the one before can't pass as this one's.
            ImgFileReadWarning.clear();
            ASSERT_TRUE(ImgImportFile(Raw(C.Name, C.Bytes), Buff, 0, false, 0));
            EXPECT_EQ(ImgFileReadWarning, C.Cut ? QString::fromLatin1(TiffTextTruncated) : QString());
            // A cut picture keeps its full size; the part that was not read is filled in.
            ASSERT_EQ(Size(), QSize(128, 128));
            // The decoder may smooth the read blocks a little toward the grey it fills in.
            for (int X = 0; X < 128; ++X)
                ASSERT_NEAR(At(X, 0), Top[size_t(X)], 2) << X;
        }
    }
    GflSetLoaded(true);
}
