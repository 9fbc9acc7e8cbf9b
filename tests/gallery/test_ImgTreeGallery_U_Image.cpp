// An entry's previews, the window's status and caption, its image in "GLR"
// and its file on the desktop.
#include "../files/ForeignFixtures.h"
#include "GalleryFixture.h"
#include "MessageCatcher.h"

#include "core/Array_L.h"
#include "core/ByteStream_L.h"
#include "files/ImgFile_L.h"
#include "files/Tiff_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/Img_L.h"
#include "imagebuffer/ImgZoom_L.h"

#include <QtCore/QCryptographicHash>
#include <QtGui/QImage>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

namespace {

using GalleryImageTest = testutil::TGalleryFilesTest;

// A picture of W x H: left half red, right half blue.
QString PvTwoColourBmp(const QString &Name, int W, int H)
{
    // Integer division puts the border at W / 2: for a width of 20, columns 0 to 9 stay red and 10
    // to 19 turn blue.
    QImage I(W, H, QImage::Format_RGB32);
    I.fill(Qt::red);
    for (int y = 0; y < H; ++y)
        for (int x = W / 2; x < W; ++x)
            I.setPixel(x, y, qRgb(0, 0, 255));
    // A fatal assertion is not possible in a function that returns a value, so a failed save is
    // noted and the name is returned all the same.
    EXPECT_TRUE(I.save(Name, "BMP"));
    return Name;
}

// The width is enough to recognise a picture in "GLR", as the tests load one of a known width.
int32_t PvGlrWidth(int32_t I)
{
    int32_t W = 0, H = 0;
    ImgGetSize(&GlrImgBuff, I, W, H);
    return W;
}

// The mask drops the alpha byte, so only the colour decides.
bool PvIsWhite(QRgb C) { return (C & 0xFFFFFF) == 0xFFFFFF; }
// The wide limits here and in PvBluish allow for the slight change of colour that scaling brings.
bool PvReddish(QRgb C) { return qRed(C) > 200 && qBlue(C) < 60 && qGreen(C) < 60; }
bool PvBluish(QRgb C) { return qBlue(C) > 200 && qRed(C) < 60 && qGreen(C) < 60; }

// The glyphs are 128 and 32 pixels wide, and the pictures are chosen around these sizes: 20 x 10
// fits into the small glyph, 2000 x 1500 exceeds the large one, and 100 x 40 lies between them.
// Each case takes its own way to the small glyph.
TEST_F(GalleryImageTest, SmallGlyphsByThePicturesSize)
{
    QImage Large, Small;
    tGlrFileInfo Info;
    // Smaller than the small glyph: unscaled in its centre.
    ASSERT_TRUE(GalleryLoadPreviewGlyps(PvTwoColourBmp(D + "/s.bmp", 20, 10), Large, Small, 128, 32, Info));
    EXPECT_TRUE(Info.IsImage);
    EXPECT_EQ(Info.ImgSizeX, 20);
    EXPECT_EQ(Info.ImgSizeY, 10);
    EXPECT_EQ(Info.SeriesLen, 1);
    EXPECT_EQ(Large.size(), QSize(128, 128));
    ASSERT_EQ(Small.size(), QSize(32, 32));
    // Centred, the picture starts at column (32 - 20) / 2 = 6 and row (32 - 10) / 2 = 11, so it
    // fills columns 6 to 25 and rows 11 to 20. The two points are its first and its last pixel.
    EXPECT_TRUE(PvReddish(Small.pixel(6, 11)));
    EXPECT_TRUE(PvBluish(Small.pixel(25, 20)));
    // Columns 5 and 26 and rows 10 and 21 lie just outside the picture. A shift by one pixel or
    // any scaling would colour at least one of them.
    EXPECT_TRUE(PvIsWhite(Small.pixel(5, 11)));
    EXPECT_TRUE(PvIsWhite(Small.pixel(26, 11)));
    EXPECT_TRUE(PvIsWhite(Small.pixel(16, 10)));
    EXPECT_TRUE(PvIsWhite(Small.pixel(16, 21)));

    // Larger than the large glyph: the large one shrunk.
    ASSERT_TRUE(GalleryLoadPreviewGlyps(PvTwoColourBmp(D + "/l.bmp", 2000, 1500), Large, Small, 128, 32, Info));
    EXPECT_EQ(Info.ImgSizeX, 2000);
    // The expected glyph is made here from the large one. Only white or not white is compared, so
    // small differences in the blended colours do not matter.
    const QImage Shrunk = Large.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    for (const QPoint P : {QPoint(4, 16), QPoint(28, 16), QPoint(16, 2), QPoint(16, 30)})
        EXPECT_EQ(PvIsWhite(Small.pixel(P)), PvIsWhite(Shrunk.pixel(P))) << P.x() << "," << P.y();
    EXPECT_TRUE(PvReddish(Small.pixel(4, 16)) || PvReddish(Shrunk.pixel(4, 16)) == PvReddish(Small.pixel(4, 16)));

    // Between the two: loaded straight into the small glyph, not white.
    ASSERT_TRUE(GalleryLoadPreviewGlyps(PvTwoColourBmp(D + "/m.bmp", 100, 40), Large, Small, 128, 32, Info));
    EXPECT_EQ(Info.ImgSizeX, 100);
    int Coloured = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            Coloured += PvIsWhite(Small.pixel(x, y)) ? 0 : 1;
    // The limit is 128 of the 1024 pixels. Fitted to a width of 32 in proportion, the picture
    // would be about 13 rows high and cover some 400, so a blank glyph fails and rounding does
    // not.
    EXPECT_GT(Coloured, 32 * 4);
}

// Files of any kind can be filed with GalleryAddFile, so the previews and the desktop commands
// must cope with entries that are not images.
TEST_F(GalleryImageTest, AFileThatIsNoImageGetsAnIconAndOpensOnTheDesktop)
{
    {
        QFile T(D + "/notes.txt");
        ASSERT_TRUE(T.open(QIODevice::WriteOnly));
        T.write("just text\n");
    }
    QImage Large, Small;
    tGlrFileInfo Info;
    // True means that there are glyphs to show, here an icon. Whether the file is an image is told
    // by Info.IsImage alone.
    EXPECT_TRUE(GalleryLoadPreviewGlyps(D + "/notes.txt", Large, Small, 128, 32, Info));
    EXPECT_FALSE(Info.IsImage);
    EXPECT_EQ(Large.size(), QSize(128, 128));
    EXPECT_EQ(Small.size(), QSize(32, 32));
    // The sizes start at 1 so that the sum of 0 below proves that the failed call cleared them.
    int32_t Len = 0, W = 1, H = 1, B = 1;
    EXPECT_FALSE(GalleryLoadFileInfo(D + "/notes.txt", Len, W, H, B));
    EXPECT_EQ(W + H + B, 0);

    // Open and Browse act on the selected item through the desktop hook;
    // a file the desktop would run is refused.
    testutil::Touch(D + "/run.desktop");
    testutil::Touch(D + "/tool.sh");
    testutil::Touch(D + "/exe");
    // This one has no telling extension; the execute permission alone must be enough to refuse it.
    QFile::setPermissions(D + "/exe", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const char *F : {"/notes.txt", "/run.desktop", "/tool.sh", "/exe"})
        GalleryAddFile(0, 0, D + F, "", "", "", false);
    GallerySelectPath(0, 0, "");
    TGalleryListView *L = Mgr(0)->ListView();
    ASSERT_EQ(L->Model()->rowCount(), 4);
    QStringList Opened;
    // The hook notes the path instead of starting a program, so the list also shows which files
    // got as far as the desktop.
    GalleryOpenUrlHook = [&](const QUrl &U) {
        Opened << U.toLocalFile();
        return true;
    };
    EXPECT_FALSE(GalleryOpenItem(0, 0, 0)) << "not selected";
    for (int R = 0; R < 4; ++R) {
        L->Details()->clearSelection();
        L->SetSelected(R, true);
        const bool Ok = GalleryOpenItem(0, 0, R);
        // The expectation goes by the name of the file in the row, so the test does not depend on
        // how the list orders its entries.
        EXPECT_EQ(Ok, L->Model()->Item(R)->FileName.endsWith("notes.txt")) << R;
    }
    // One path in the list shows that the refusals came before the hook was called, not after it.
    EXPECT_EQ(Opened, QStringList{D + "/notes.txt"});
    // Row 3 is still selected from the last turn of the loop. Browsing hands over the folder of
    // the file, not the file itself.
    EXPECT_TRUE(GalleryExploreItem(0, 0, 3));
    EXPECT_EQ(Opened.last(), D);
}

// The item's glyph, page count and image flag are filled together by LoadItemGlyphs, while
// GalleryLoadFileInfo reads the count and sizes directly from the file. Both ways must agree on
// three pages and leave the file's bytes alone.
TEST_F(GalleryImageTest, AThreePageOwnTiffShowsItsThumbnailAndCount)
{
    PImgBuffer B = Buffers.New("BUF", 3, 6, 4, 2);
    for (int32_t I = 0; I < 3; ++I) {
        const int32_t Hd = ImgGetDataHandle(B, I);
        // The write session lasts for one turn of the loop, so it is closed before the pages are
        // written to the file.
        const TArrSession S(Hd, ArrSessionWrite);
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 6; ++x)
                ArrPutDoubleXY(Hd, x, y, 40.0 * I + 10 * x);
    }
    const QString Name = D + "/three.tif";
    tTiffFile Tiff;
    ASSERT_TRUE(TiffCreate(Name, TiffBaseWritten, Tiff));
    bool Ok = true;
    // The write stands before "&& Ok", so every page is tried even after one has failed, and an
    // earlier failure still reaches TiffClose.
    for (int32_t I = 0; I < 3; ++I)
        Ok = ImgFileWriteTiff(B, I, ImgTiffFlagsSave, 2, Tiff, ImgTiffPixels) && Ok;
    ASSERT_TRUE(TiffClose(Tiff, Ok));
    QFile F(Name);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    const QByteArray Before = QCryptographicHash::hash(F.readAll(), QCryptographicHash::Sha1);
    // The file is opened again at the end through the same object, and QFile does not open one
    // that is open already.
    F.close();

    GalleryAddFile(0, 0, Name, "", "", "", true);
    tGalleryItem *It = G->Item(0);
    ASSERT_TRUE(G->LoadItemGlyphs(It));
    QImage Large;
    EXPECT_TRUE(It->GetLargeGlyph(Large));
    // The item keeps the count as text, whereas GalleryLoadFileInfo gives it as a number.
    EXPECT_EQ(It->LenSeries, "3");
    EXPECT_TRUE(It->IsImage);
    int32_t Len = 0, W = 0, H = 0, Bits = 0;
    ASSERT_TRUE(GalleryLoadFileInfo(Name, Len, W, H, Bits));
    EXPECT_EQ(Len, 3);
    EXPECT_EQ(W, 6);
    EXPECT_EQ(H, 4);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    EXPECT_EQ(QCryptographicHash::hash(F.readAll(), QCryptographicHash::Sha1), Before) << "the file is only read";
}

TEST_F(GalleryImageTest, StatusPanelsAndCaption)
{
    Form(0)->show();
    GalleryUpdateStatus(0, 0);
    // The caption counts windows from 1, so slot 0 shows "1.", and a gallery without a file is
    // called "noname".
    EXPECT_EQ(Form(0)->windowTitle(), "1. Gallery : noname");
    EXPECT_EQ(Form(0)->StatusPanels[0]->text(), "In folder: 0");
    // With no item to describe, the other four panels stay blank.
    for (int I = 1; I < 5; ++I)
        EXPECT_TRUE(Form(0)->StatusPanels[I]->text().isEmpty());

    testutil::Touch(D + "/a.tif");
    testutil::Touch(D + "/b.tif");
    GalleryAddFile(0, 0, D + "/a.tif", "", "", "", false);
    GalleryAddFile(0, 0, D + "/b.tif", "", "", "", true);
    TGalleryListView *L = Mgr(0)->ListView();
    // Only the focus is set here and nothing is selected, which is the case where the panel falls
    // back to the focused item.
    L->SetItemIndex(1);
    GalleryUpdateStatus(0, 0);
    EXPECT_EQ(Form(0)->StatusPanels[0]->text(), "In folder: 2");
    EXPECT_EQ(Form(0)->StatusPanels[1]->text(), "Selected: 1") << "the focused item counts when none is selected";
    // The expected name is taken from row 1 of the list, so it holds whichever of the two files
    // stands there.
    EXPECT_EQ(Form(0)->StatusPanels[4]->text(), "File: " + L->Model()->Item(1)->FileName);
    // Atlas mode changes the word in the caption; number and name stay the same.
    GallerySetAtlasMode(0, 0, true);
    GalleryUpdateStatus(0, 0);
    EXPECT_EQ(Form(0)->windowTitle(), "1. Atlas : noname");
    GallerySetAtlasMode(0, 0, false);
}

// An entry goes into image Number of "GLR"; with that image locked into the
// next free one, whose window is the one made and shown.
TEST_F(GalleryImageTest, LoadingIntoGlr)
{
    // The width of 12 serves as the mark by which the checks below find this picture in "GLR".
    const QString Pic = PvTwoColourBmp(D + "/p.bmp", 12, 8);
    testutil::Touch(D + "/broken.tif");
    GalleryCreateWnd(1, 0);
    GalleryAddFile(1, 0, Pic, "", "", "", true);
    GalleryAddFile(1, 0, D + "/broken.tif", "", "", "", true);
    TGalleryListView *L = Mgr(1)->ListView();
    ASSERT_EQ(L->Model()->rowCount(), 2);
    // The row is looked up because the order of the list is not taken for granted; the broken file
    // is then in row 1 - PicRow.
    const int PicRow = L->Model()->Item(0)->FileName == Pic ? 0 : 1;
    EXPECT_FALSE(GalleryLoadToGlr(1, 0, PicRow)) << "not selected";
    L->SetSelected(PicRow, true);
    ASSERT_TRUE(GalleryLoadToGlr(1, 0, PicRow));
    EXPECT_EQ(PvGlrWidth(1), 12);
    EXPECT_TRUE(ImgHasWnd(&GlrImgBuff, 1));

    L->Details()->clearSelection();
    L->SetSelected(1 - PicRow, true);
    {
        testutil::TMessageCatcher Msgs;
        EXPECT_FALSE(GalleryLoadToGlr(1, 0, 1 - PicRow)) << "a file that does not load is a failure";
    }
    // The failed load must leave the picture from before in its place.
    EXPECT_EQ(PvGlrWidth(1), 12);

    // The window is taken away so that the last check can tell whether the second load wrongly
    // made one for the locked image.
    ImgWndDestroy(&GlrImgBuff, 1);
    ImgSetLocked(&GlrImgBuff, 1, true);
    L->Details()->clearSelection();
    L->SetSelected(PicRow, true);
    // Images count from 0, so the old count is also the index of the image that gets appended.
    const int32_t Before = ImgBuffGetCount(&GlrImgBuff);
    ASSERT_TRUE(GalleryLoadToGlr(1, 0, PicRow));
    EXPECT_EQ(ImgBuffGetCount(&GlrImgBuff), Before + 1);
    EXPECT_EQ(PvGlrWidth(Before), 12);
    EXPECT_TRUE(ImgHasWnd(&GlrImgBuff, Before)) << "the window of the image loaded";
    EXPECT_FALSE(ImgHasWnd(&GlrImgBuff, 1));
    // The buffer was not made by this test, so its lock is taken off again.
    ImgSetLocked(&GlrImgBuff, 1, false);
}

// The bits per pixel the gallery lists for a file, from the header read
// without the pixels, are the bits of the pixels the file opens into: for
// every format the program reads, grey and colour, whatever the depth.
// (The camera formats have no header read: the gallery lists no bits for
// them.)
TEST_F(GalleryImageTest, BitsPerPixelAreThoseOfTheOpenedImage)
{
    // These lists are put together below into command lines: the source comes first, then the
    // options that work on it, and the file name last.
    const QStringList Grad = {"-size", "16x12", "gradient:"};
    const QStringList Colour = {"-size", "16x12", "gradient:red-blue"};
    const QStringList Grey = {"-colorspace", "gray", "-type", "grayscale"};
    // The extension picks the format. For PNG the colour type is fixed as well (0 grey, 2 RGB, 3
    // palette, 6 RGB with alpha), since convert would otherwise choose the storage itself.
    const struct {
        const char *Name;
        QStringList Args; // of convert, the file's name added
    } Foreign[] = {
        {"colour.jpg", Colour},
        {"grey.jpg", Grad + Grey},
        {"grey8.png", Grad + QStringList{"-depth", "8", "-define", "png:color-type=0"}},
        {"grey16.png", Grad + QStringList{"-depth", "16", "-define", "png:color-type=0"}},
        {"rgb24.png", Colour + QStringList{"-depth", "8", "-define", "png:color-type=2"}},
        {"rgb48.png", Colour + QStringList{"-depth", "16", "-define", "png:color-type=2"}},
        {"rgba.png", Colour + QStringList{"-alpha", "set", "-depth", "8", "-define", "png:color-type=6"}},
        {"palette.png", Colour + QStringList{"-colors", "16", "-define", "png:color-type=3"}},
        {"greypalette.png", Grad + QStringList{"-colors", "16", "-define", "png:color-type=3"}},
        {"bilevel.png", Grad + QStringList{"-monochrome"}},
        {"colour.gif", Colour},
        {"grey.gif", Grad + Grey},
        {"colour.bmp", Colour + QStringList{"-type", "truecolor"}},
        {"grey.bmp", Grad + Grey + QStringList{"-type", "palette"}},
        {"grey8.tiff", Grad + Grey + QStringList{"-depth", "8"}},
        {"grey16.tiff", Grad + Grey + QStringList{"-depth", "16"}},
        {"float.tiff",
         Grad + Grey + QStringList{"-define", "quantum:format=floating-point", "-depth", "32", "-compress", "lzw"}},
        {"rgb24.tif", Colour + QStringList{"-depth", "8"}},
        {"rgb48.tif", Colour + QStringList{"-depth", "16"}},
    };
    QStringList Files;
    for (const auto &F : Foreign) {
        Files << D + "/" + F.Name;
        foreign::Convert(F.Args + QStringList{Files.last()});
    }
    // Own TIFF pages and RAWVO images of every pixel type the program
    // writes them in.
    for (const int32_t Type : {itByte, itWord, itFloat32, itFloat64, itRGB24, itRGB48}) {
        PImgBuffer B = Buffers.New(QStringLiteral("BITS%1").arg(Type), 1, 6, 4, Type);
        Files << D + QStringLiteral("/own%1.tif").arg(Type);
        tTiffFile Tiff;
        ASSERT_TRUE(TiffCreate(Files.last(), TiffBaseWritten, Tiff));
        // The page is written while the argument is worked out, so the file is closed in any case
        // and with the result of the write.
        ASSERT_TRUE(TiffClose(Tiff, ImgFileWriteTiff(B, 0, ImgTiffFlagsSave, Type, Tiff, ImgTiffPixels)));
        // RAWVO files are made for four of the six types; itByte and itFloat64 are tested as TIFF
        // only.
        if (Type == itWord || Type == itFloat32 || Type == itRGB24 || Type == itRGB48) {
            tSaveImgInfo Save;
            ImgFileInitSaveInfo(Save);
            Save.FileNameImg = D + QStringLiteral("/raw%1.RAWVO").arg(Type);
            ASSERT_TRUE(ImgFileWriteRaw(B, 0, Save));
            Files << Save.FileNameImg;
        }
    }
    // Legacy records, grey and colour.
    for (const int32_t Flags : {fhiData8, fhiData16, fhiFloat32}) {
        // Three data flags, each in grey and in colour, make six files. IndexPalette is what marks
        // a record as colour.
        for (const bool Rgb : {false, true}) {
            TFileHdrImg F;
            F.FileCode = 300000;
            F.LenSeries = 1;
            F.Flags = Flags;
            TDataHdrImg H;
            H.Xsize = 4;
            H.Ysize = 3;
            H.NumBits = 8;
            H.IndexPalette = Rgb ? ImgPaletteRGB : 0;
            QByteArray Bytes;
            TByteWriter W(Bytes);
            ImgLegacyHeaderWrite(W, F, H);
            // The pixels follow the header in the same byte array, so the header has to be written
            // first. For 4 x 3 pixels this gives 48 bytes with fhiFloat32 and 24 with the other
            // flags.
            W.WriteBytes(QByteArray(4 * 3 * (Flags == fhiFloat32 ? 4 : 2), '\x11'));
            Files << D + QStringLiteral("/legacy%1%2.FIW").arg(Flags).arg(Rgb ? "rgb" : "");
            foreign::WriteBytes(Files.last(), Bytes);
        }
    }

    // One image takes all the files in turn. The size and type given here do not last, because
    // opening a file replaces them.
    PImgBuffer Opened = Buffers.New(QStringLiteral("OPENED"), 1, 8, 8, itByte);
    for (const QString &Name : Files) {
        // The trace puts the file's name into each failure, without which the loop would not show
        // which format went wrong.
        SCOPED_TRACE(QFileInfo(Name).fileName().toStdString());
        ASSERT_TRUE(ImgFileOpen(Opened, 0, Name, false, 0, false));
        // The expected value comes from the opened pixels and not from a table: the size of one
        // item in bytes times 8, so an item of 2 bytes gives 16 and one of 6 bytes gives 48.
        const int32_t Bits = 8 * int32_t(TypeGetSize(ArrGetItemType(ImgGetDataHandle(Opened, 0))));
        int32_t Len = 0, W = 0, H = 0, Listed = 0;
        ASSERT_TRUE(GalleryLoadFileInfo(Name, Len, W, H, Listed));
        EXPECT_EQ(Listed, Bits);
        QImage Large, Small;
        tGlrFileInfo Info;
        ASSERT_TRUE(GalleryLoadPreviewGlyps(Name, Large, Small, 128, 32, Info));
        // The previews list the same bits (a file without a picture, as
        // RAWVO, lists them from the header alone).
        if (Info.IsImage) {
            EXPECT_EQ(Info.BitsPerPixel, Bits);
        }
    }
}

} // namespace
