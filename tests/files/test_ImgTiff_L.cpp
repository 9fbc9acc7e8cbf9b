// The standard TIFF reader of 16-bit grey images, its writer and preview,
// and the registry of graphic formats.
#include "ForeignFixtures.h"
#include "TestUtil.h"

#include "files/ImgTiff_L.h"
#include "imagebuffer/Canvas_L.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>

#include <gtest/gtest.h>

using foreign::tEntry;
using foreign::TTiffBuilder;

namespace {

// A 4 x 3 grey image of 16-bit samples 0, 100, 200, ... in one strip per
// RowsPerStrip rows; Extra entries are added, replace the defaults by tag,
// or remove them (type 0).
QByteArray Grey16(bool Big, std::vector<tEntry> Extra = {}, int32_t RowsPerStrip = 3, bool WithCompression = true)
{
    // Twelve samples in row order, 0 to 1100, the values that Ramp spells out below; a change here
    // needs the same change there.
    std::vector<uint16_t> S;
    for (int I = 0; I < 12; ++I)
        S.push_back(uint16_t(I * 100));
    const QByteArray Data = foreign::Samples16(S, Big);
    TTiffBuilder B(Big);
    std::vector<uint32_t> Offsets, Counts;
    // A row takes 4 samples of 2 bytes, so 8 bytes. With RowsPerStrip 2 the strips start at 0 and
    // 16 within the data and hold 16 and 8 bytes; the min keeps the last strip from claiming rows
    // the image lacks.
    for (int32_t Row = 0; Row < 3; Row += RowsPerStrip) {
        Offsets.push_back(TTiffBuilder::At(uint32_t(Row * 8)));
        Counts.push_back(uint32_t(std::min(RowsPerStrip, 3 - Row) * 8));
    }
    std::vector<tEntry> E = {{256, 3, {4}},
                             {257, 3, {3}},
                             {258, 3, {16}},
                             {262, 3, {1}},
                             {273, 4, Offsets},
                             {277, 3, {1}},
                             {278, 3, {uint32_t(RowsPerStrip)}},
                             {279, 4, Counts}};
    // Leaving the tag out altogether lets a test check that its absence reads as uncompressed.
    if (WithCompression)
        E.push_back({259, 3, {1}});
    // An entry of type 0 must name a tag that is already in the list, since the search result goes
    // straight to erase and the end iterator cannot be erased.
    for (const tEntry &X : Extra) {
        auto It = std::find_if(E.begin(), E.end(), [&](const tEntry &Y) { return Y.Tag == X.Tag; });
        if (X.Type == 0)
            E.erase(It);
        else if (It != E.end())
            *It = X;
        else
            E.push_back(X);
    }
    // A TIFF directory lists its tags in ascending order. Compression and the extra entries were
    // appended at the end, so the order has to be restored before the builder takes them.
    std::sort(E.begin(), E.end(), [](const tEntry &A, const tEntry &B2) { return A.Tag < B2.Tag; });
    for (const tEntry &X : E)
        B.Add(X);
    return B.Build(Data);
}

// Copies the samples out of the global TiffImage16, which the loader fills. It reads Width x
// Height samples through Data without a check, so call it after a successful load only.
std::vector<uint16_t> Loaded()
{
    const uint16_t *P = static_cast<const uint16_t *>(TiffImage16.Data);
    return std::vector<uint16_t>(P, P + size_t(TiffImage16.Width) * size_t(TiffImage16.Height));
}

// Loads Bytes; the error text, or empty on success.
QString LoadBytes(QByteArray Bytes, TTIFFGraphic &G)
{
    // The buffer works on this function's own copy of the bytes, which therefore lives as long as
    // the read does.
    QBuffer Buf(&Bytes);
    Buf.open(QIODevice::ReadOnly);
    // Only the reader's own exception becomes text; one of another kind leaves the helper and
    // fails the test.
    try {
        G.LoadFromStream(Buf);
    } catch (const ETiffGraphicError &E) {
        return QString::fromStdString(E.what());
    }
    return QString();
}

// Opens a fresh buffer for each question, so the answer does not depend on where an earlier read
// stopped, and TiffImage16 plays no part in it.
bool Is16(QByteArray Bytes)
{
    QBuffer Buf(&Bytes);
    Buf.open(QIODevice::ReadOnly);
    return TTIFFGraphic::Is16bitImage(Buf);
}

// Written out by hand instead of computed, so a mistake in Grey16's formula would show up as a
// difference.
const std::vector<uint16_t> Ramp = {0, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100};

} // namespace

TEST(Tiff16Reader, LoadsGreySamplesInBothByteOrdersAndStripLayouts)
{
    // The last three files each lack one tag, either never added or removed by a type 0 entry.
    // They must still give the same picture, which pins the defaults: uncompressed, one strip for
    // all rows, one sample per pixel.
    struct {
        const char *Name;
        QByteArray File;
    } Cases[] = {
        {"II one strip", Grey16(false)},
        {"MM one strip", Grey16(true)},
        {"II strips of one row", Grey16(false, {}, 1)},
        {"MM strips of two rows", Grey16(true, {}, 2)},
        {"no compression tag", Grey16(false, {}, 3, false)},
        {"no RowsPerStrip: one strip", Grey16(false, {{278, 0, {}}})},
        {"no SamplesPerPixel", Grey16(true, {{277, 0, {}}})},
    };
    for (auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        const QByteArray F = C.File;
        EXPECT_TRUE(Is16(F));
        TTIFFGraphic G;
        EXPECT_EQ(LoadBytes(F, G), QString());
        // An assertion that stops the test, because Loaded below would otherwise read through the
        // data pointer of an invalid image.
        ASSERT_TRUE(TiffImage16.Valid);
        EXPECT_EQ(TiffImage16.Width, 4);
        EXPECT_EQ(TiffImage16.Height, 3);
        // Samples in machine order whatever the file's order.
        EXPECT_EQ(Loaded(), Ramp);
    }
    // After loading, the samples no longer tell which byte order the file had; the option flag is
    // what still records it.
    TTIFFGraphic G;
    LoadBytes(Grey16(true), G);
    EXPECT_TRUE(G.ImageProperties().Options & ioBigEndian);
}

TEST(Tiff16Reader, RefusesWhatItCannotReadWithTheTexts)
{
    const QString Invalid = "Cannot load image. Invalid or unexpected TIF/TIFF image format.";
    // The texts are compared in full. The size case claims 40000 x 30000 samples of 2 bytes, 2.4
    // billion bytes. The last file is a bare 8-byte header whose directory offset is 4096; its
    // length is passed explicitly because the bytes contain zeros.
    struct {
        const char *Name;
        QByteArray File;
        QString Error;
    } Cases[] = {
        {"float samples", Grey16(false, {{339, 3, {3}}}),
         "Cannot load image. Samples of 16 bits (format 3) are not supported for TIF/TIFF files."},
        {"width 0", Grey16(false, {{256, 3, {0}}}), Invalid},
        {"too big", Grey16(false, {{256, 4, {40000}}, {257, 4, {30000}}}), "Cannot load image. Bitmap size too big."},
        {"not a TIFF", QByteArray("GIF89a-not-a-tiff-at-all"), Invalid},
        {"directory past the end", QByteArray("II\x2A\0\x00\x10\0\0", 8), Invalid},
    };
    for (auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        TTIFFGraphic G;
        EXPECT_EQ(LoadBytes(C.File, G), C.Error);
        // The image is a global shared by all readers, so a refused load must not leave an earlier
        // picture marked as valid.
        EXPECT_FALSE(TiffImage16.Valid);
    }
    // Codings libtiff cannot apply to these samples, and tiles without their
    // offsets: refused with libtiff's reason.
    struct {
        const char *Name;
        QByteArray File;
    } Refused[] = {
        {"Fax4 of 16 bits", Grey16(false, {{259, 3, {4}}})},
        {"unknown coding", Grey16(false, {{259, 3, {777}}})},
        {"tiles without offsets", Grey16(false, {{322, 3, {16}}, {323, 3, {16}}})},
    };
    for (auto &C : Refused) {
        SCOPED_TRACE(C.Name);
        TTIFFGraphic G;
        const QString Error = LoadBytes(C.File, G);
        // The wording belongs to libtiff, so it is not pinned; it only has to exist and differ
        // from the reader's general text.
        EXPECT_FALSE(Error.isEmpty());
        EXPECT_NE(Error, Invalid);
        EXPECT_FALSE(TiffImage16.Valid);
    }
}

TEST(Tiff16Reader, FilesShortOfTheirStripsAreRefused)
{
    const QString Truncated = QString::fromLatin1(TiffTextTruncated);
    // The image needs 24 bytes of samples. The first case sets one row per strip, which calls for
    // three strips, but lists a single one of 8 bytes.
    struct {
        const char *Name;
        QByteArray File;
    } Cases[] = {
        // Only the first row's strip is listed.
        {"strips missing", Grey16(false, {{273, 4, {TTiffBuilder::At(0)}}, {278, 3, {1}}, {279, 4, {8}}})},
        {"cut inside its strip", Grey16(false).chopped(10)},
        {"strip far beyond the file", Grey16(false, {{273, 4, {0x7FFFFFF0u}}})},
    };
    for (auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        TTIFFGraphic G;
        // Here some reason is enough, as the three cases may fail at different stages; the exact
        // text for the cut file is checked after the loop.
        EXPECT_FALSE(LoadBytes(C.File, G).isEmpty());
        EXPECT_FALSE(TiffImage16.Valid);
    }
    // One reader serves both loads, which also shows that a refusal leaves it able to load the
    // next file.
    TTIFFGraphic G;
    EXPECT_EQ(LoadBytes(Grey16(false).chopped(10), G), Truncated);
    // More rows per strip than the image has: one strip of the whole image.
    ASSERT_EQ(LoadBytes(Grey16(false, {{278, 3, {1000}}}), G), QString());
    EXPECT_EQ(Loaded(), Ramp);
}

TEST(Tiff16Reader, SixteenBitTestLooksAtSamplesOnly)
{
    EXPECT_FALSE(Is16(Grey16(false, {{258, 3, {16, 16, 16}}, {277, 3, {3}}})));
    EXPECT_FALSE(Is16(Grey16(false, {{258, 3, {8}}})));
    // Two widths are listed while SamplesPerPixel still says 1; the count of widths alone is
    // enough for a no.
    EXPECT_FALSE(Is16(Grey16(false, {{258, 3, {16, 16}}})));
    // Compression 5 announces LZW although the strip holds plain samples. The answer is still yes,
    // so the test judges the directory without decoding a strip.
    EXPECT_TRUE(Is16(Grey16(false, {{259, 3, {5}}})));
    // Another byte-order word with version 42 is read as little-endian here,
    // while the content test refuses it.
    QByteArray Odd = Grey16(false);
    Odd[0] = 'X';
    Odd[1] = 'Y';
    EXPECT_TRUE(Is16(Odd));
    QBuffer Buf(&Odd);
    Buf.open(QIODevice::ReadOnly);
    Buf.seek(0);
    EXPECT_FALSE(TTIFFGraphic::CanLoad(Buf));
    // Built from a C string, this array ends before the zero and holds three bytes, less than a
    // TIFF header.
    EXPECT_FALSE(Is16(QByteArray("II*\0")));
}

TEST(Tiff16Reader, PropertiesOfTheDirectory)
{
    // Two in-line shorts of a big-endian file keep their order; resolution
    // in centimetres becomes inches; a zero denominator reads as 0.
    QByteArray F = Grey16(true, {{258, 3, {16, 16}},
                                 {277, 3, {2}},
                                 {282, 5, {300, 1}},
                                 {283, 5, {5, 0}},
                                 {296, 3, {3}},
                                 {262, 3, {0}}});
    QBuffer Buf(&F);
    Buf.open(QIODevice::ReadOnly);
    TTIFFGraphic G;
    // The second argument selects the directory, counted from 0. Only the directory is read here,
    // so the two samples per pixel do not have to match the strip data.
    ASSERT_TRUE(G.ReadImageProperties(Buf, 0));
    const TImageProperties &P = G.ImageProperties();
    EXPECT_EQ(P.BitsPerSample, 16);
    EXPECT_EQ(P.SamplesPerPixel, 2);
    EXPECT_EQ(P.BitsPerPixel, 32);
    // 300 per centimetre times 2.54 gives 762 per inch.
    EXPECT_FLOAT_EQ(P.XResolution, 762.0f);
    EXPECT_EQ(P.YResolution, 0.0f);
    // The second sample does not turn the page into colour: the scheme follows the photometric
    // tag, where 0 means grey with white as the lowest value.
    EXPECT_EQ(P.ColorScheme, csG);
    EXPECT_TRUE(P.Options & ioMinIsWhite);
    EXPECT_EQ(P.Compression, ctNone);
    // A directory beyond the chain.
    EXPECT_FALSE(G.ReadImageProperties(Buf, 1));
}

TEST(Tiff16Reader, DescriptionAndNamesFillTheImportRecord)
{
    // Text entries carry their bytes in the fourth member and leave the value list empty. The
    // description is 17 characters followed by two zero bytes, and the expected text has neither
    // zero.
    QByteArray F = Grey16(false, {{270, 2, {}, QByteArray("An \xE9lectron image", 18) + '\0'},
                                  {271, 2, {}, QByteArray("CamCo\0", 6)},
                                  {305, 2, {}, QByteArray("Acq 1.0\0", 8)},
                                  {315, 2, {}, QByteArray("Ann\0", 4)}});
    // FillImageProperties takes a file name instead of a stream, so the bytes have to go to disk
    // first.
    const QString Name = testutil::MakeTempFolder("fill") + "/d.tif";
    foreign::WriteBytes(Name, F);
    TTIFFGraphic G;
    TImpImgInfo Info;
    ASSERT_TRUE(G.FillImageProperties(Name, 0, Info));
    EXPECT_EQ(Info.Lx, 4u);
    EXPECT_EQ(Info.Ly, 3u);
    EXPECT_EQ(Info.BitsPerPixel, 16);
    // The byte 0xE9 arrives as the letter é, so the description is decoded as Latin-1, while the
    // three fields below stay raw bytes without their closing zero.
    EXPECT_EQ(Info.Info, QString::fromUtf8("An \u00e9lectron image"));
    EXPECT_EQ(Info.Hardware, QByteArray("CamCo"));
    EXPECT_EQ(Info.Software, QByteArray("Acq 1.0"));
    EXPECT_EQ(Info.Artist, QByteArray("Ann"));
    EXPECT_EQ(Info.ImageType, 3);
    TImpImgInfo None;
    // A file that cannot be opened is reported by the return value, not by an exception.
    EXPECT_FALSE(G.FillImageProperties(Name + ".missing", 0, None));
}

TEST(Tiff16Writer, NineEntriesAndDataAt122ReadByIndependentTools)
{
    TTIFFGraphic G;
    // 100 x 50 pixels. The largest sample is 4999 * 13 = 64987, which still fits 16 bits, so no
    // value wraps.
    std::vector<uint16_t> S(5000);
    for (size_t I = 0; I < S.size(); ++I)
        S[I] = uint16_t(I * 13);
    TTiffBuilder B(true);
    for (tEntry E : std::vector<tEntry>{{256, 3, {100}}, {257, 3, {50}}, {258, 3, {16}}, {259, 3, {1}},
                                        {262, 3, {1}}, {273, 4, {TTiffBuilder::At(0)}}, {277, 3, {1}},
                                        {278, 3, {50}}, {279, 4, {10000}}})
        B.Add(E);
    // The writer has no pixel argument: it saves what was loaded last, so this load supplies its
    // input.
    ASSERT_EQ(LoadBytes(B.Build(foreign::Samples16(S, true)), G), QString());

    const QString Name = testutil::MakeTempFolder("w16") + "/out.tif";
    {
        // The inner scope closes the file, so that everything is on disk before it is read back
        // and handed to the outside tools.
        QFile F(Name);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        ASSERT_TRUE(G.SaveToStream(F));
    }
    const QByteArray Out = foreign::FileBytes(Name);
    // The samples start at 122: 8 bytes of header, 2 for the entry count, 9 entries of 12 bytes
    // and 4 for the offset of the next directory.
    ASSERT_EQ(Out.size(), 122 + 10000);
    EXPECT_EQ(Out.left(4), QByteArray("II*\0", 4));
    EXPECT_EQ(uint8_t(Out[8]), 9);
    // Big-endian input is written as little-endian samples.
    EXPECT_EQ(Out.mid(122), foreign::Samples16(S, false));

    // One tool checks the structure of the directory, the other decodes the pixels; neither relies
    // on this program's reader, which might share a mistake with its writer.
    const foreign::tRun Dump = foreign::Run("tiffdump", {Name});
    EXPECT_EQ(Dump.Exit, 0);
    EXPECT_TRUE(Dump.Out.contains("Directory 0: offset 8 (0x8) next 0 (0)")) << Dump.Out.toStdString();
    EXPECT_TRUE(Dump.Out.contains("StripOffsets (273) LONG (4) 1<122>")) << Dump.Out.toStdString();
    EXPECT_TRUE(Dump.Out.contains("BitsPerSample (258) SHORT (3) 1<16>"));
    const foreign::tRun Gray = foreign::Run("convert", {Name, "-endian", "LSB", "-depth", "16", "gray:-"});
    EXPECT_EQ(Gray.Out, foreign::Samples16(S, false));

    // Nothing loaded: nothing written.
    TTIFFGraphic Tiled;
    // This load is refused because the tile tags come without tile offsets. The picture loaded
    // further up must not be written in its place.
    LoadBytes(Grey16(false, {{322, 3, {16}}, {323, 3, {16}}}), Tiled);
    QBuffer Sink;
    Sink.open(QIODevice::WriteOnly);
    EXPECT_FALSE(Tiled.SaveToStream(Sink));
    EXPECT_EQ(Sink.size(), 0);
}

TEST(Tiff16Reader, ReadsWhatLibtiffAndImageMagickWrite)
{
    const QString Dir = testutil::MakeTempFolder("im16");
    const QString Src = Dir + "/g.tif";
    foreign::Convert({"-size", "9x7", "gradient:black-white", "-type", "Grayscale", "-depth", "16", "-compress",
                      "none", "-define", "tiff:rows-per-strip=7", Src});
    // ImageMagick's own decoding of the source is the reference, as raw little-endian samples. The
    // size check of 126 bytes also catches a tool that failed and printed nothing.
    const QByteArray Want = foreign::Run("convert", {Src, "-endian", "LSB", "-depth", "16", "gray:-"}).Out;
    ASSERT_EQ(Want.size(), 9 * 7 * 2);
    // Every row leaves Error empty, so each layout has to load. The 16 x 16 tile is larger than
    // the 9 x 7 image, so its padding must be cut away.
    struct {
        const char *Name;
        QStringList Args;
        QString Error;
    } Cases[] = {
        {"as written", {}, QString()},
        {"big-endian", {"-B"}, QString()},
        {"two rows per strip", {"-r", "2"}, QString()},
        {"LZW", {"-c", "lzw"}, QString()},
        {"tiled", {"-t", "-w", "16", "-l", "16"}, QString()},
    };
    for (auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        const QString Out = Dir + "/" + QString::fromLatin1(C.Name).replace(' ', '_') + ".tif";
        ASSERT_EQ(foreign::Run("tiffcp", C.Args + QStringList{Src, Out}).Exit, 0);
        EXPECT_TRUE(TTIFFGraphic::Is16bitImage(Out));
        TTIFFGraphic G;
        EXPECT_EQ(LoadBytes(foreign::FileBytes(Out), G), C.Error);
        // A row that expects an error would have no picture to compare.
        if (!C.Error.isEmpty())
            continue;
        ASSERT_TRUE(TiffImage16.Valid);
        // Compares raw bytes: the loaded samples are in machine order and the reference is
        // little-endian, so this holds on a little-endian machine.
        EXPECT_EQ(QByteArray(static_cast<const char *>(TiffImage16.Data), Want.size()), Want);
    }
}

TEST(Tiff16Preview, ScalesFromZeroToTheLargestSample)
{
    std::vector<uint16_t> S = {0, 500, 1000, 0};
    // The image only points at the vector's samples, so the vector must outlive it.
    TTiffImage16 Img{2, 2, S.data(), true};
    TBitmap Bmp;
    // Starting at -1, a value no result can have, shows that both limits are really set.
    float Min = -1, Max = -1;
    Tiff16ToBitmap(Img, &Bmp, Min, Max);
    EXPECT_EQ(Min, 0.0f);
    EXPECT_EQ(Max, 1000.0f);
    ASSERT_EQ(Bmp.PixelFormat(), pf8bit);
    EXPECT_EQ(Bmp.ScanLine(0)[0], 0);
    // 500 * 255 / 1000 is 127.5, and the fraction is dropped.
    EXPECT_EQ(Bmp.ScanLine(0)[1], 127);
    EXPECT_EQ(Bmp.ScanLine(1)[0], 255);
    EXPECT_EQ(qGray(Bmp.ColorTable()[200]), 200);

    // With a largest sample of 0 there is nothing to divide by; the picture has to come out black.
    std::vector<uint16_t> Zero(4, 0);
    TTiffImage16 Black{2, 2, Zero.data(), true};
    Tiff16ToBitmap(Black, &Bmp, Min, Max);
    EXPECT_EQ(Max, 0.0f);
    EXPECT_EQ(Bmp.ScanLine(1)[1], 0);
    // The bitmap still holds the black picture here, so an image that is not valid must clear it,
    // not leave it as it was.
    Tiff16ToBitmap(TTiffImage16(), &Bmp, Min, Max);
    EXPECT_TRUE(Bmp.Empty());
}

TEST(GraphicFormats, StartStateLookupsAndFilters)
{
    // Looks at the program's global list as it stands at startup. This test only reads it, and the
    // next one works on a list of its own, so neither depends on their order.
    ASSERT_NE(GraphicFormats, nullptr);
    TFileFormatList &L = *GraphicFormats;
    QStringList Exts;
    L.GetExtensionList(Exts);
    EXPECT_EQ(Exts, QStringList({"tiff", "tif"}));
    ASSERT_EQ(L.ClassCount(), 1);
    EXPECT_EQ(L.ClassAt(0).Count, 2u);
    EXPECT_EQ(L.GetDescription(&TTIFFGraphic::ClassInfo), "Tagged image file format images");

    // Case does not matter, and a bare extension, one with a dot and a file name are all accepted.
    // The name with two dots below finds nothing.
    for (const char *S : {"TIF", ".tiff", "file.tif"})
        EXPECT_EQ(L.GraphicFromExtension(S), &TTIFFGraphic::ClassInfo) << S;
    EXPECT_EQ(L.GraphicFromExtension("a.b.tif"), nullptr);

    // A first argument of 0 sets no limit on the kind of format. The options add the joint entry
    // in front and the pattern in brackets after each description.
    EXPECT_EQ(L.GetGraphicFilter(0, fstDescription, foIncludeAll | foIncludeExtension, nullptr),
              "All images|*.tiff; *.tif|Macintosh TIFF images (*.tiff)|*.tiff|PC TIF images (*.tif)|*.tif");
    EXPECT_EQ(L.GetGraphicFilter(0, fstNone, 0, nullptr), "Macintosh TIFF images|*.tiff|PC TIF images|*.tif");
    // Compact gives one entry per class, under the class description and with all its patterns,
    // instead of one per extension.
    EXPECT_EQ(L.GetGraphicFilter(0, fstNone, foCompact, nullptr), "Tagged image file format images|*.tiff; *.tif");
    // No vector format is registered, and then even the joint entry is left out.
    EXPECT_EQ(L.GetGraphicFilter(ftVector, fstNone, foIncludeAll, nullptr), "");

    QByteArray Tiff = Grey16(false), Jpeg("\xFF\xD8\xFF\xE0 not a tiff at all");
    QBuffer A(&Tiff), B(&Jpeg);
    A.open(QIODevice::ReadOnly);
    B.open(QIODevice::ReadOnly);
    A.seek(0);
    EXPECT_EQ(L.GraphicFromContent(A), &TTIFFGraphic::ClassInfo);
    // The content test has to put the stream back where it was, so that a loader can start from
    // the same place.
    EXPECT_EQ(A.pos(), 0);
    EXPECT_EQ(L.GraphicFromContent(B), nullptr);
}

TEST(GraphicFormats, RegisteringAndUnregistering)
{
    TFileFormatList L;
    L.RegisterFileFormat("tiff", "Tagged image file format images", "Macintosh TIFF images",
                         ftMultiImage | ftRaster, false, true, &TTIFFGraphic::ClassInfo);
    // The empty class description does not wipe the one given with the first extension; the second
    // extension joins the same class.
    L.RegisterFileFormat("tif", "", "PC TIF images", ftMultiImage | ftRaster, false, true, &TTIFFGraphic::ClassInfo);
    // Without leave to replace, an extension already taken raises an error, even in other letter
    // case and for another class.
    try {
        L.RegisterFileFormat("TIF", "", "", ftRaster, false, true, &TGraphicExGraphic::ClassInfo);
        ADD_FAILURE() << "a second registration must raise";
    } catch (const ETiffGraphicError &E) {
        EXPECT_STREQ(E.what(), "Attempt to register TIF twice.");
    }
    // The fifth argument allows the replacement. The class stays the same, so no second one
    // appears.
    L.RegisterFileFormat("tif", "", "", ftRaster, true, true, &TTIFFGraphic::ClassInfo);
    EXPECT_EQ(L.ClassCount(), 1);
    // Moving an extension to another class keeps its own description.
    L.RegisterFileFormat("tif", "Other", "", ftRaster, true, true, &TGraphicExGraphic::ClassInfo);
    EXPECT_EQ(L.ClassCount(), 2);
    EXPECT_EQ(L.GetGraphicFilter(0, fstNone, 0, nullptr), "Macintosh TIFF images|*.tiff|PC TIF images|*.tif");
    // With no class given, the extension is removed from whichever class holds it. It was that
    // class's last one, so the class goes too, and the other keeps its single extension.
    L.UnregisterFileFormat("tif", nullptr);
    EXPECT_EQ(L.ClassCount(), 1);
    EXPECT_EQ(L.ClassAt(0).Count, 1u);
    L.UnregisterFileFormat("tiff", nullptr);
    EXPECT_EQ(L.ClassCount(), 0);
    EXPECT_EQ(L.GetGraphicFilter(0, fstBoth, foIncludeAll, nullptr), "");
    L.RegisterFileFormat("tif", "T", "", ftRaster, false, true, &TTIFFGraphic::ClassInfo);
    L.RegisterFileFormat("tiff", "", "", ftRaster, false, true, &TTIFFGraphic::ClassInfo);
    // An empty extension together with a class removes everything registered for that class, here
    // both extensions at once.
    L.UnregisterFileFormat("", &TTIFFGraphic::ClassInfo);
    QStringList Exts;
    L.GetExtensionList(Exts);
    EXPECT_TRUE(Exts.isEmpty());
}
