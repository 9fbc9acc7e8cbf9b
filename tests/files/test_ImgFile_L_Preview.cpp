// Previews, image counts and headers of image files of every kind the
// program reads: own TIFF pages, RAWVO, legacy series, foreign pictures with
// and without the imaging library, and a JPEG carrying an info block.
#include "EventRecorder.h"
#include "ForeignFixtures.h"
#include "ImgFileTest.h"
#include "TestBuffers.h"
#include "TestUtil.h"

#include "core/Array_L.h"
#include "core/ByteStream_L.h"
#include "files/ImgCnvr_L.h"
#include "files/ImgFile_L.h"
#include "files/ImgLibGfl_L.h"
#include "files/Tiff_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/Img_L.h"
#include "imagebuffer/ImgProp_L.h"

#include <gtest/gtest.h>

#include <QtCore/QFileInfo>

#include <functional>

#include <memory>

namespace {

class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Buff = FBuffs.New(QStringLiteral("PREVIEW"), 3, 6, 4, itWord);
        ASSERT_EQ(Buff->ImgArr.size(), 3u);
        Dir = testutil::MakeTempFolder("preview");
        for (int32_t I = 0; I < 3; ++I) {
            const int32_t H = ImgGetDataHandle(Buff, I);
            TArrSession S(H, ArrSessionWrite);
            for (int32_t Y = 0; Y < 4; ++Y)
                for (int32_t X = 0; X < 6; ++X)
                    ArrPutWordXY(H, X, Y, uint16_t(100 * I + X + Y));
            Buff->ImgArr[size_t(I)].FileHdrImg.LenSeries = 3;
            Buff->ImgArr[size_t(I)].DataHdrImg.NumBits = 12;
        }
        Buff->ImgArr[2].DataHdrImg.LongComment = QStringLiteral("page two");
    }
    void TearDown() override { GflSetLoaded(true); }

    QString OwnTiff()
    {
        const QString Name = Dir + "/three.tif";
        tTiffFile Tiff;
        EXPECT_TRUE(TiffCreate(Name, TiffBaseWritten, Tiff));
        bool Ok = true;
        for (int32_t I = 0; I < 3; ++I)
            Ok = ImgFileWriteTiff(Buff, I, ImgTiffFlagsSave, itWord, Tiff, ImgTiffPixels) && Ok;
        EXPECT_TRUE(TiffClose(Tiff, Ok));
        return Name;
    }

    testutil::TEventRecorder FEvents;
    testutil::TTestBuffers FBuffs{FEvents};
    PImgBuffer Buff = nullptr;
    QString Dir;
};

// A legacy record: headers, Word pixels (one per pixel also in colour mode 8
// when Rgb, as the record reader takes them; legacy records have no Byte
// pixels), an old thumbnail of 2 x 2 bytes of Grey, and the x axis padded to
// 2048 singles.
QByteArray LegacyRecord(int32_t Flags, int32_t W, int32_t H, bool Rgb, uint8_t Grey, const char *Info)
{
    TFileHdrImg F;
    F.FileCode = 300000;
    F.LenSeries = 3;
    F.Flags = Flags;
    TDataHdrImg D;
    D.Xsize = W;
    D.Ysize = H;
    D.NumBits = 8;
    D.IndexPalette = Rgb ? ImgPaletteRGB : 0;
    DataHdrImgSetDataInfo(D, QString::fromLatin1(Info));
    QByteArray Out;
    TByteWriter Wr(Out);
    ImgLegacyHeaderWrite(Wr, F, D);
    Wr.WriteBytes(QByteArray(W * H * 2, '\x11'));
    if (Flags & fhiPreviewBmp) {
        Wr.WriteI32(2);
        Wr.WriteI32(2);
        Wr.WriteBytes(QByteArray(4, char(Grey)));
    }
    if (Flags & fhiAxisX)
        Wr.WriteZeros(2048 * 4);
    return Out;
}

} // namespace

TEST_F(PreviewTest, OwnTiffPagesCountPreviewAndHeaders)
{
    const QString Name = OwnTiff();
    EXPECT_EQ(ImgFileGetImageCount(Name), 3);

    TBitmap *Bmp = nullptr;
    TImageFileInfo Info;
    int32_t Count = 0;
    ASSERT_TRUE(ImgFileLoadPreview(Name, Bmp, Info, Count, 64, 48, 2));
    std::unique_ptr<TBitmap> Own(Bmp);
    EXPECT_EQ(Count, 3);
    EXPECT_EQ(Bmp->Width(), 64);
    EXPECT_EQ(ImgInfoText(Info.pFormatName), "TIF");
    EXPECT_EQ(Info.iXdpi, 100);
    EXPECT_EQ(Info.iWidth, 6);
    EXPECT_EQ(Info.iBitsPerPixel, 12u);
    EXPECT_EQ(Info.FileComment, "page two");

    TFileHdrImg F;
    TDataHdrImg D;
    tOprHdrImg Opr;
    ASSERT_TRUE(ImgFileReadHeader(Name, Count, F, D, &Opr, 2));
    EXPECT_EQ(Count, 3);
    EXPECT_EQ(D.Ysize, 4);
    EXPECT_EQ(D.LongComment, "page two");
    ImgOprHdrFinal(Opr);
}

TEST_F(PreviewTest, RawvoGivesHeadersWithoutAPicture)
{
    tSaveImgInfo Save;
    ImgFileInitSaveInfo(Save);
    Save.FileNameImg = Dir + "/one.RAWVO";
    ASSERT_TRUE(ImgFileWriteRaw(Buff, 1, Save));
    TFileHdrImg F;
    TDataHdrImg D;
    ImgDataHdrInit(D);
    std::unique_ptr<TBitmap> Keep(new TBitmap);
    TBitmap *Bmp = Keep.get();
    ASSERT_TRUE(ImgFileReadOther(F, D, Bmp, Save.FileNameImg, 0));
    EXPECT_EQ(D.Xsize, 6);
    EXPECT_TRUE(Bmp->Empty());
    EXPECT_GE(ImgFileGetImageCount(Save.FileNameImg), 1);
}

TEST_F(PreviewTest, LegacySeriesSkipsEarlierRecords)
{
    const int32_t Old = fhiData8 | fhiPreviewBmp | fhiAxisX;
    const QByteArray File = LegacyRecord(Old, 4, 2, false, 10, "first") + LegacyRecord(Old, 3, 3, true, 20, "second") +
                            LegacyRecord(Old, 5, 1, false, 200, "third");
    const QString Name = Dir + "/series.FIS";
    foreign::WriteBytes(Name, File);
    TFileHdrImg F;
    TDataHdrImg D;
    int32_t Count = 0;
    ASSERT_TRUE(ImgFileReadHeader(Name, Count, F, D, nullptr, 2));
    EXPECT_EQ(Count, 3);
    EXPECT_EQ(D.Xsize, 5);
    EXPECT_EQ(DataHdrImgGetDataInfo(D), "third");
    EXPECT_EQ(ImgFileGetImageCount(Name), 3);

    // The thumbnail of record 2 drawn over a bitmap created at 128 x 128.
    TBitmap *Bmp = nullptr;
    ASSERT_TRUE(ImgFileReadOther(F, D, Bmp, Name, 2));
    std::unique_ptr<TBitmap> Own(Bmp);
    EXPECT_EQ(Bmp->Width(), 128);
    EXPECT_EQ(Bmp->Canvas().Pixel(64, 64), TColor(0xC8C8C8));
    EXPECT_EQ(D.LongComment, "third");

    // A record without pixel-type flags is refused; a cut series too.
    foreign::WriteBytes(Name, LegacyRecord(fhiPreviewBmp, 4, 2, false, 0, "none"));
    EXPECT_FALSE(ImgFileReadOther(F, D, Bmp, Name, 0));
    foreign::WriteBytes(Name, File.left(File.size() - 9000));
    EXPECT_FALSE(ImgFileReadOther(F, D, Bmp, Name, 2));
}

// A colour record stores one item per pixel like a grey one: the preview
// passes it as the reader does.
TEST_F(PreviewTest, LegacySeriesPassesNewerThumbnailsAndOverlays)
{
    for (const QString Kind : {"grey", "colour"}) {
        SCOPED_TRACE(Kind.toStdString());
        const QString Name = Dir + "/pictures.FIW";
        const auto R =
            foreign::Run("python3", {PICTORA_TEST_FILES_DIR "/legacy_tool.py", Name, "new", "series", Kind});
        ASSERT_EQ(R.Exit, 0) << R.Err.toStdString();
        EXPECT_EQ(ImgFileGetImageCount(Name), 2);
        TFileHdrImg F;
        TDataHdrImg D;
        TBitmap *Bmp = nullptr;
        ASSERT_TRUE(ImgFileReadOther(F, D, Bmp, Name, 1));
        std::unique_ptr<TBitmap> Own(Bmp);
        // The stored BMP's red 200 stretched over the preview.
        EXPECT_EQ(Bmp->Canvas().Pixel(64, 64) & 0xFF, 200u);

        // The reader takes both records whole.
        QFile File(Name);
        ASSERT_TRUE(File.open(QIODevice::ReadOnly));
        ASSERT_TRUE(ImgFileReadLegacy(Buff, 0, File));
        ASSERT_TRUE(ImgFileReadLegacy(Buff, 1, File));
        EXPECT_TRUE(File.atEnd());
        EXPECT_EQ(testutil::ImgTestPixels(Buff, 1).size(), 6 * 4 * 2);
        EXPECT_EQ(testutil::ImgTestPixels(Buff, 1), testutil::ImgTestPixels(Buff, 0));
    }
}

TEST_F(PreviewTest, ForeignPicturesWithAndWithoutTheLibrary)
{
    const QString Png = Dir + "/p.png";
    foreign::Convert({"-size", "40x20", "xc:red", "PNG24:" + Png});
    TBitmap *Bmp = nullptr;
    TImageFileInfo Info;
    int32_t Count = 0;
    ASSERT_TRUE(ImgFileLoadPreview(Png, Bmp, Info, Count, 32, 32, 0));
    std::unique_ptr<TBitmap> Own(Bmp);
    EXPECT_EQ(Count, 1);
    EXPECT_EQ(Bmp->Width(), 32);
    // Stretched over the whole preview.
    EXPECT_EQ(Bmp->Canvas().Pixel(16, 31), clRed);

    TFileHdrImg F;
    TDataHdrImg D;
    ASSERT_TRUE(ImgFileReadHeader(Png, Count, F, D, nullptr, 0));
    EXPECT_EQ(D.Xsize, 40);
    EXPECT_EQ(D.NumBits, 8);
    EXPECT_EQ(D.IndexPalette, ImgPaletteRGB);
    EXPECT_EQ(F.Flags, fhiData8);

    GflSetLoaded(false);
    TImageFileInfo None;
    EXPECT_FALSE(ImgFileLoadPreview(Png, Bmp, None, Count, 32, 32, 0));
    EXPECT_EQ(Count, 1);
    ASSERT_TRUE(ImgFileReadHeader(Png, Count, F, D, nullptr, 0));
    EXPECT_EQ(Count, 1);
    EXPECT_EQ(D.Xsize, 0);

    const QString Empty = Dir + "/empty.tif";
    foreign::WriteBytes(Empty, QByteArray());
    EXPECT_EQ(ImgFileGetImageCount(Empty), 0);
    EXPECT_FALSE(ImgFileLoadPreview(Empty, Bmp, None, Count, 32, 32, 0));
    EXPECT_FALSE(ImgFileReadHeader(Empty, Count, F, D, nullptr, 0));
    EXPECT_EQ(Count, 0);
}

// A GIF whose screen is 12802 x 2050 with one frame of 2 x 2 pixels, as a
// user may meet it: each action on it (open, the open dialog's preview, the
// gallery's and the finder's preview, the headers the gallery, finder and
// catalogue read) decodes the picture at most once; headers, counts and a
// frame the file lacks decode nothing.
TEST_F(PreviewTest, AWideGifIsDecodedAtMostOncePerAction)
{
    const QString Gif = Dir + "/wide.gif";
    foreign::Convert({"-size", "2x2", "xc:red", "-page", "12802x2050+100+100", Gif});
    const auto Decodes = [](const std::function<void()> &Action) {
        const int64_t Before = ImgCnvrGifDecodes();
        Action();
        return ImgCnvrGifDecodes() - Before;
    };
    TFileHdrImg F;
    TDataHdrImg D;
    int32_t Count = 0;
    EXPECT_EQ(Decodes([&] { EXPECT_TRUE(ImgFileReadHeader(Gif, Count, F, D, nullptr, 0)); }), 0);
    EXPECT_EQ(D.Xsize, 12802);
    EXPECT_EQ(D.Ysize, 2050);
    EXPECT_EQ(D.NumBits, 8);
    EXPECT_EQ(Count, 1);
    EXPECT_EQ(Decodes([&] { ImgFileReadHeader(Gif, Count, F, D, nullptr, 1); }), 0);
    EXPECT_EQ(Decodes([&] { EXPECT_EQ(ImgFileGetImageCount(Gif), 1); }), 0);
    EXPECT_EQ(Decodes([&] { EXPECT_EQ(ImgFileOpenImageCount(Gif), 1); }), 0);
    TImageFileInfo Info;
    for (const int32_t Page : {0, 1, 2}) {
        SCOPED_TRACE(Page);
        TBitmap *Bmp = nullptr;
        EXPECT_EQ(Decodes([&] { EXPECT_EQ(ImgFileLoadPreview(Gif, Bmp, Info, Count, 128, 128, Page), Page == 0); }),
                  Page == 0 ? 1 : 0);
        EXPECT_EQ(Info.iWidth, Page == 0 ? 12802 : 0);
        delete Bmp;
    }
    TImgFileDlgPreview P;
    EXPECT_EQ(Decodes([&] { EXPECT_TRUE(ImgFileDlgReadPreview(Gif, P)); }), 1);
    EXPECT_EQ(P.Count, 1);
    EXPECT_EQ(Decodes([&] { EXPECT_TRUE(ImgFileOpen(Buff, 0, Gif)); }), 1);
    int32_t W = 0, H = 0;
    ImgGetSize(Buff, 0, W, H);
    EXPECT_EQ(QSize(W, H), QSize(12802, 2050));
}

TEST_F(PreviewTest, JpegWithAnInfoBlock)
{
    const QString Jpg = Dir + "/with.jpg";
    foreign::Convert({"-size", "30x10", "xc:gray50", Jpg});
    Buff->ImgArr[0].DataHdrImg.LongComment = QStringLiteral("stored note");
    Buff->ImgArr[0].FileHdrImg.LenSeries = 1;
    ImgFileAppendInfo(Jpg, Buff, 0);
    TFileHdrImg F;
    TDataHdrImg D;
    int32_t Count = 0;
    ASSERT_TRUE(ImgFileReadHeader(Jpg, Count, F, D, nullptr, 0));
    EXPECT_EQ(D.LongComment, "stored note");
    EXPECT_EQ(D.Xsize, 6);
    // The preview is the JPEG's own picture.
    TBitmap *Bmp = nullptr;
    TImageFileInfo Info;
    ASSERT_TRUE(ImgFileLoadPreview(Jpg, Bmp, Info, Count, 32, 32, 0));
    std::unique_ptr<TBitmap> Own(Bmp);
    EXPECT_EQ(Info.iWidth, 30);
}

TEST_F(PreviewTest, ForeignHeadersTakeTheirPixelKindFromTheDepth)
{
    struct {
        const char *Name;
        QStringList Args;
        int32_t IndexPalette, Flags;
    } Cases[] = {
        {"grey8.png", {"-size", "4x3", "gradient:", "-depth", "8", "-define", "png:color-type=0"}, 0, fhiData8},
        {"grey16.png", {"-size", "4x3", "gradient:", "-depth", "16", "-define", "png:color-type=0"}, 0, fhiData16},
        // Colour of 16 bits opens with 8 bits a channel.
        {"rgb48.png", {"-size", "4x3", "gradient:red-blue", "-depth", "16", "-define", "png:color-type=2"},
         ImgPaletteRGB, fhiData8},
        // The alpha channel adds no data: colour of 8 and 16 bits, not grey
        // of 32 and 64.
        {"rgba.png", {"-size", "4x3", "xc:red", "-alpha", "set", "-depth", "8", "-define", "png:color-type=6"},
         ImgPaletteRGB, fhiData8},
        {"rgba64.png", {"-size", "4x3", "gradient:red-blue", "-alpha", "set", "-depth", "16", "-define",
                        "png:color-type=6"},
         ImgPaletteRGB, fhiData8},
    };
    for (auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        const QString Name = Dir + "/" + C.Name;
        foreign::Convert(C.Args + QStringList{Name});
        TFileHdrImg F;
        TDataHdrImg D;
        int32_t Count = 0;
        ASSERT_TRUE(ImgFileReadHeader(Name, Count, F, D, nullptr, 0));
        EXPECT_EQ(D.IndexPalette, C.IndexPalette);
        EXPECT_EQ(F.Flags, C.Flags);
        EXPECT_EQ(D.Ysize, 3);
    }
}

// Sample kinds the general picture readers do not take (float, 32-bit
// integer, compressed 16-bit) still get a preview: the file's own reader gives the
// pixels, shown from their lowest to their highest value.
TEST_F(PreviewTest, TiffsOnlyTheOwnReaderTakesHaveAPreview)
{
    const struct {
        const char *Name;
        QStringList Args;
    } Cases[] = {
        {"float32.tif", {"-define", "quantum:format=floating-point", "-depth", "32"}},
        {"float64.tif", {"-define", "quantum:format=floating-point", "-depth", "64"}},
        {"uint32.tif", {"-depth", "32"}},
        {"word-lzw.tif", {"-depth", "16"}},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        const QString Name = Dir + "/" + C.Name;
        // Bright at the top, dark at the bottom.
        foreign::Convert(QStringList{"-size", "40x20", "gradient:", "-colorspace", "gray", "-type", "grayscale"} +
                         C.Args + QStringList{"-compress", "lzw", Name});
        TBitmap *Bmp = nullptr;
        TImageFileInfo Info;
        int32_t Count = 0;
        ASSERT_TRUE(ImgFileLoadPreview(Name, Bmp, Info, Count, 32, 32, 0));
        std::unique_ptr<TBitmap> Own(Bmp);
        EXPECT_EQ(Count, 1);
        EXPECT_EQ(Info.iWidth, 40);
        EXPECT_EQ(Info.iHeight, 20);
        const auto Grey = [&](int32_t Y) { return Bmp->Canvas().Pixel(16, Y) & 0xFF; };
        EXPECT_GT(Grey(0), 200u);
        EXPECT_LT(Grey(31), 50u);
    }
}

// A series of 16-bit pages another program wrote opens in the own container,
// whose pages it cannot read: each page still shows its own picture, grey or
// colour.
TEST_F(PreviewTest, ForeignTiffSeriesPagesShowEachTheirPicture)
{
    const QString Grey = Dir + "/grey.tif", Colour = Dir + "/colour.tif";
    // Bright at the top; bright at the bottom; bright at the right.
    foreign::Convert({"(", "-size", "40x20", "gradient:", ")", "(", "-size", "40x20", "gradient:black-white", ")",
                      "(", "-size", "20x40", "gradient:", "-rotate", "90", ")", "-colorspace", "gray", "-depth", "16",
                      Grey});
    // Red, green and blue at the top, black at the bottom.
    foreign::Convert({"(", "-size", "40x20", "gradient:red-black", ")", "(", "-size", "40x20", "gradient:lime-black",
                      ")", "(", "-size", "40x20", "gradient:blue-black", ")", "-depth", "16", Colour});
    const struct {
        const QString &Name;
        int32_t Page;
        QPoint Bright, Dark;
        uint32_t Channel; // of the bright point; 0 for grey
    } Cases[] = {
        {Grey, 0, {16, 0}, {16, 31}, 0},   {Grey, 1, {16, 31}, {16, 0}, 0},   {Grey, 2, {31, 16}, {0, 16}, 0},
        {Colour, 0, {16, 0}, {16, 31}, 0}, {Colour, 1, {16, 0}, {16, 31}, 8}, {Colour, 2, {16, 0}, {16, 31}, 16},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(QString("%1 page %2").arg(QFileInfo(C.Name).fileName()).arg(C.Page).toStdString());
        EXPECT_EQ(ImgFileGetImageCount(C.Name), 3);
        TBitmap *Bmp = nullptr;
        TImageFileInfo Info;
        int32_t Count = 0;
        ASSERT_TRUE(ImgFileLoadPreview(C.Name, Bmp, Info, Count, 32, 32, C.Page));
        std::unique_ptr<TBitmap> Own(Bmp);
        EXPECT_EQ(Count, 3);
        EXPECT_EQ(Info.iWidth, 40);
        const auto Level = [&](QPoint P, uint32_t Shift) {
            return int32_t((Bmp->Canvas().Pixel(P.x(), P.y()) >> Shift) & 0xFF);
        };
        EXPECT_GT(Level(C.Bright, C.Channel), Level(C.Dark, C.Channel) + 150);
    }
}

// A TIFF signature with nothing readable after it, and a directory past the
// end of the file, are no images: the header read fails and says why.
TEST_F(PreviewTest, UnreadableTiffHeadersAreNoImage)
{
    QByteArray Ff("II*\0", 4);
    Ff += QByteArray(60, '\xff');
    QByteArray Past("II*\0", 4);
    Past += QByteArray("\x00\x00\x01\x00", 4); // directory at 65536
    Past += QByteArray(100, '\0');
    QByteArray PastBig("MM\0*", 4);
    PastBig += QByteArray("\x7f\xff\xff\xf0", 4);
    PastBig += QByteArray(100, '\0');
    const struct {
        const char *Name;
        QByteArray Bytes;
    } Cases[] = {{"ff.tif", Ff}, {"past.tif", Past}, {"pastbig.tiff", PastBig}, {"ff.tiff", Ff}};
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        const QString Name = Dir + "/" + C.Name;
        foreign::WriteBytes(Name, C.Bytes);
        TFileHdrImg F;
        TDataHdrImg D;
        int32_t Count = -1;
        QString Reason;
        EXPECT_FALSE(ImgFileReadHeader(Name, Count, F, D, nullptr, 0, &Reason));
        EXPECT_EQ(Count, 0);
        EXPECT_FALSE(Reason.isEmpty());
        EXPECT_EQ(ImgFileGetImageCount(Name), 0);
    }
}
