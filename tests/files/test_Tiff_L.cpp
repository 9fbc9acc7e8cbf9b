// The own TIFF container: the bytes it writes, the values it reads back, and
// the files it refuses (broken, cyclic, hostile) without hang or big allocation.
#include "core/ByteStream_L.h"
#include "files/Tiff_L.h"
#include "TestArray.h"
#include "TiffTestDirs.h"
#include "TestUtil.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <gtest/gtest.h>

#include <chrono>
#include <map>

namespace {

using testutil::TTestArray;

const int32_t g_TiffImageBases[] = {TiffBaseOlder, TiffBaseWritten};

// Begins a page with every tag declared and the image tags set.
void TiffTestBeginPage(tTiffFile &T, int32_t Color, int32_t W, int32_t H)
{
    ASSERT_TRUE(TiffAddPage(T));
    ASSERT_TRUE(TiffDeclareTags(T, Color));
    ASSERT_TRUE(TiffSortTags(T));
    ASSERT_TRUE(TiffSetImageTags(T, Color, W, H, Color ? 8 : 16));
}

// A two-page file: a 7 x 5 Word image and a 3 x 2 RGB24 image, encoding 0.
QByteArray TiffTestTwoPages(QBuffer &B)
{
    TTestArray Word(7, 5, itWord, [](int32_t X, int32_t Y) { return X + 10 * Y; });
    TTestArray Rgb(3, 2, itRGB24);
    Rgb.FillBytes();
    tTiffFile T;
    EXPECT_TRUE(TiffCreate("mem", TiffBaseWritten, T, &B));
    TiffTestBeginPage(T, 0, 7, 5);
    EXPECT_TRUE(TiffWriteImage(T, Word.Handle, 0));
    TiffTestBeginPage(T, 1, 3, 2);
    EXPECT_TRUE(TiffWriteImage(T, Rgb.Handle, 0));
    EXPECT_TRUE(TiffClose(T, true));
    return B.data();
}

TEST(TiffContainer, WrittenBytesFollowTheLayout)
{
    QBuffer B;
    B.open(QIODevice::ReadWrite);
    const QByteArray D = TiffTestTwoPages(B);
    EXPECT_EQ(D.left(8), QByteArray::fromHex("49492a0008000000"));
    const auto Pages = TiffTestPages(D);
    ASSERT_EQ(Pages.size(), 2u);
    EXPECT_EQ(Pages[0].Offset, 8);
    EXPECT_EQ(Pages[0].Next, uint32_t(Pages[1].Offset));
    EXPECT_EQ(Pages[1].Next, 0u);
    for (const auto &P : Pages) {
        EXPECT_TRUE(std::is_sorted(P.Order.begin(), P.Order.end()));
        // Entries never set are left out; StripByteCounts tells other
        // readers the bytes of the strips.
        for (const auto &[Tag, E] : P.Entries)
            EXPECT_GT(E.Count, 0u) << Tag;
        EXPECT_EQ(P.Entries.at(TiffTagStripByteCounts).Count, 1u);
        EXPECT_EQ(P.Entries.at(TiffTagStripByteCounts).Value, P.Entries.at(40149).Value);
        EXPECT_EQ(P.Entries.count(TiffTagArtist), 0u);
        EXPECT_EQ(P.Entries.at(40000).Value, TiffFileSignature);
        EXPECT_EQ(P.Entries.at(40001).Value, TiffKindImages);
        EXPECT_EQ(P.Entries.at(40055).Value, TiffLayoutVersion);
        EXPECT_EQ(P.Entries.at(40101).Value, TiffToolsMarker);
        EXPECT_EQ(P.Entries.at(40101).Type, ttLong);
        // The data area follows the directory without padding, in set order:
        // the two resolutions, then the byte counts; the strips follow it.
        const int64_t Area = P.Offset + 2 + 12 * int64_t(P.Entries.size()) + 4;
        EXPECT_EQ(P.Entries.at(TiffTagXResolution).Value, Area);
        EXPECT_EQ(P.Entries.at(TiffTagYResolution).Value, Area + 8);
        EXPECT_EQ(D.mid(Area, 16), QByteArray::fromHex("64000000010000006400000001000000"));
        EXPECT_EQ(P.Entries.at(TiffTagStripOffsets).Value, Area + 16);
        EXPECT_EQ(P.Entries.at(40141).Value, 0u);
        EXPECT_EQ(P.Entries.at(40147).Value, 0u);
        EXPECT_EQ(P.Entries.at(40148).Value, 1u);
    }
    const auto &W = Pages[0].Entries, &C = Pages[1].Entries;
    EXPECT_EQ(W.at(256).Value, 7u);
    EXPECT_EQ(W.at(258).Value, 16u);
    EXPECT_EQ(W.at(262).Value, 1u);
    EXPECT_EQ(W.at(277).Value, 1u);
    EXPECT_EQ(W.at(278).Value, 5u);
    EXPECT_EQ(W.at(40149).Value, 70u);
    EXPECT_EQ(C.at(258).Value, 8u);
    EXPECT_EQ(C.at(262).Value, 2u);
    EXPECT_EQ(C.at(277).Value, 3u);
    EXPECT_EQ(C.at(40149).Value, 18u);
    // The second page begins where the first page's strip ends.
    EXPECT_EQ(Pages[1].Offset, W.at(273).Value + 70);
    EXPECT_EQ(D.size(), C.at(273).Value + 18);
}

TEST(TiffContainer, ValuesAreStoredAndReadBack)
{
    const QString Name = testutil::MakeTempFolder("tiffvalues") + "/v.tif";
    tTiffFile T;
    ASSERT_TRUE(TiffCreate(Name, TiffBaseWritten, T));
    ASSERT_TRUE(TiffAddPage(T));
    ASSERT_TRUE(TiffDeclareTags(T, 0));
    ASSERT_TRUE(TiffSortTags(T));
    ASSERT_TRUE(TiffSetImageTags(T, 0, 4, 3, 16));
    EXPECT_FALSE(TiffSetTagShort(T, 241, 1, true)); // not declared
    EXPECT_FALSE(TiffSetTagShort(T, 999, 1, false));
    EXPECT_TRUE(TiffSetTagAnsi(T, TiffTagArtist, QByteArray("ab\0cd", 5), false));
    EXPECT_TRUE(TiffSetTagWide(T, 2, QStringLiteral("Ä wide text"), true));
    EXPECT_TRUE(TiffSetTagShort(T, 3, 65535, true));
    EXPECT_TRUE(TiffSetTagLong(T, 4, -5, true));
    EXPECT_TRUE(TiffSetTagFloat(T, 5, 2.5f, true));
    EXPECT_TRUE(TiffSetTagDouble(T, 6, -1.25, true));
    EXPECT_TRUE(TiffSetTagInt64(T, 7, int64_t(0x123456789ABCDEF0), true));
    const int16_t Signed[2] = {-1, 7};
    EXPECT_TRUE(TiffSetTagData(T, 8, ttSShort, 2, Signed, true));
    const uint8_t Ext[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_TRUE(TiffSetTagData(T, 9, ttExtended, 1, Ext, true));
    EXPECT_FALSE(TiffSetTagData(T, 10, 14, 1, Ext, true));
    // A 16-byte value set twice leaves 16 bytes nothing refers to.
    const QByteArray Sixteen(16, 'x'), Other(16, 'y');
    const int64_t Before = T.TiffsData[0].IFDData.size();
    EXPECT_TRUE(TiffSetTagData(T, 11, ttByte, 16, Sixteen.constData(), true));
    EXPECT_TRUE(TiffSetTagData(T, 11, ttByte, 16, Sixteen.constData(), true));
    EXPECT_EQ(T.TiffsData[0].IFDData.size() - Before, 32);
    // In place: the area keeps its size; another size is refused.
    EXPECT_TRUE(TiffUpdateTagData(T, 11, ttByte, 16, Other.constData(), true));
    EXPECT_EQ(T.TiffsData[0].IFDData.size() - Before, 32);
    EXPECT_FALSE(TiffUpdateTagData(T, 11, ttByte, 12, Other.constData(), true));
    EXPECT_TRUE(TiffSetTagBitmap(T, 12, nullptr, true));
    QImage Img(3, 2, QImage::Format_RGB32);
    Img.fill(qRgb(10, 20, 30));
    Img.setPixel(2, 1, qRgb(200, 100, 50));
    EXPECT_TRUE(TiffSetTagBitmap(T, 13, &Img, true));
    TTestArray Arr(5, 1, itInt16, [](int32_t X, int32_t) { return X - 2; });
    EXPECT_TRUE(TiffSetTagArr(T, 14, Arr.Handle, true));
    TTestArray Texts(2, 1, itText8);
    EXPECT_FALSE(TiffSetTagArr(T, 15, Texts.Handle, true));
    ASSERT_TRUE(TiffWritePage(T));
    ASSERT_TRUE(TiffClose(T, true));

    int32_t Pages = -1;
    ASSERT_TRUE(TiffOpen(Name, T, TiffKindImages, g_TiffImageBases, Pages));
    EXPECT_EQ(Pages, 1);
    EXPECT_EQ(T.ExtTagsShift, TiffBaseWritten);
    QByteArray A;
    EXPECT_TRUE(TiffGetTagAnsi(T, 0, TiffTagArtist, A, "-", false));
    EXPECT_EQ(A, "ab");
    QString Wd;
    EXPECT_TRUE(TiffGetTagWide(T, 0, 2, Wd, {}, true));
    EXPECT_EQ(Wd, QStringLiteral("Ä wide text"));
    uint16_t Sh = 0;
    EXPECT_TRUE(TiffGetTagShort(T, 0, 3, Sh, 1, true));
    EXPECT_EQ(Sh, 65535);
    int32_t L = 0;
    EXPECT_TRUE(TiffGetTagLong(T, 0, 4, L, 0, true));
    EXPECT_EQ(L, -5);
    float F = 0;
    EXPECT_TRUE(TiffGetTagFloat(T, 0, 5, F, 0, true));
    EXPECT_EQ(F, 2.5f);
    double Dbl = 0;
    EXPECT_TRUE(TiffGetTagDoubleTyped(T, 0, 6, Dbl, 0, true));
    EXPECT_EQ(Dbl, -1.25);
    int64_t I64 = 0;
    EXPECT_TRUE(TiffGetTagInt64(T, 0, 7, I64, 0, true));
    EXPECT_EQ(I64, int64_t(0x123456789ABCDEF0));
    int32_t Type = 0;
    uint32_t Count = 0;
    EXPECT_TRUE(TiffGetTagInfo(T, 0, 8, Type, Count, true));
    EXPECT_EQ(Type, ttShort); // signed types under their unsigned numbers
    EXPECT_EQ(Count, 2u);
    EXPECT_TRUE(TiffGetTagInfo(T, 0, 9, Type, Count, true));
    EXPECT_EQ(Type, ttExtended);
    int64_t Size = 0;
    EXPECT_TRUE(TiffGetTagSize(T, 0, 9, Size, true));
    EXPECT_EQ(Size, 10);
    EXPECT_FALSE(TiffGetTagDoubleTyped(T, 0, 9, Dbl, 7, true));
    EXPECT_EQ(Dbl, 7);
    // Four bytes of an eight-byte value: its first four.
    uint8_t Four[4] = {};
    EXPECT_TRUE(TiffGetTagData(T, 0, 7, Four, 4, true));
    EXPECT_EQ(Four[0], 0xF0);
    QByteArray Area(16, 0);
    EXPECT_TRUE(TiffGetTagData(T, 0, 11, Area.data(), 16, true));
    EXPECT_EQ(Area, Other);
    // Stored bitmaps: 16-bit width and height, then a BMP file; none: 4 zero bytes.
    QByteArray Stored(6, '\x7f');
    EXPECT_TRUE(TiffGetTagData(T, 0, 12, Stored.data(), 6, true));
    EXPECT_EQ(Stored, QByteArray::fromHex("000000007f7f"));
    EXPECT_TRUE(TiffGetTagData(T, 0, 13, Stored.data(), 6, true));
    EXPECT_EQ(Stored, QByteArray::fromHex("03000200") + "BM");
    QImage Back(1, 1, QImage::Format_RGB32);
    EXPECT_TRUE(TiffGetTagBitmap(T, 0, 12, &Back, true));
    EXPECT_TRUE(Back.isNull());
    EXPECT_TRUE(TiffGetTagBitmap(T, 0, 13, &Back, true));
    ASSERT_EQ(Back.size(), QSize(3, 2));
    EXPECT_EQ(Back.pixel(2, 1), qRgb(200, 100, 50));
    TTestArray ArrBack(5, 1, itInt16);
    EXPECT_TRUE(TiffGetTagArr(T, 0, 14, ArrBack.Handle, true));
    EXPECT_EQ(ArrBack.Bytes(), Arr.Bytes());
    TTestArray Wrong(4, 1, itInt16);
    EXPECT_FALSE(TiffGetTagArr(T, 0, 14, Wrong.Handle, true));
    // Absent tags and pages keep the default.
    EXPECT_FALSE(TiffGetTagShort(T, 0, 200, Sh, 9, true));
    EXPECT_EQ(Sh, 9);
    EXPECT_FALSE(TiffGetTagShort(T, 1, 3, Sh, 9, true));
    TiffClose(T, true);
}

TEST(TiffContainer, FieldTypeSizes)
{
    EXPECT_EQ(TiffTypeSizes, (std::array<uint32_t, 14>{0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 10}));
}

TEST(TiffContainer, WritersRefuseBadArguments)
{
    QBuffer B;
    B.open(QIODevice::ReadWrite);
    tTiffFile T;
    ASSERT_TRUE(TiffCreate({}, TiffBaseWritten, T, &B));
    ASSERT_TRUE(TiffAddPage(T));
    const size_t Before = T.TiffsData[0].ImgFileDir.TifTags.size();
    EXPECT_FALSE(TiffDeclareTags(T, 2));
    EXPECT_EQ(T.TiffsData[0].ImgFileDir.TifTags.size(), Before);
    EXPECT_FALSE(TiffAddTag(T, 30000, ttLong, 1, true)); // past 16 bits
    EXPECT_FALSE(TiffAddTag(T, 300, 14, 1, false));
    ASSERT_TRUE(TiffDeclareTags(T, 1));
    ASSERT_TRUE(TiffSortTags(T));
    EXPECT_FALSE(TiffSetImageTags(T, 2, 1, 1, 8));
    EXPECT_FALSE(TiffSetImageTags(T, 0, -1, 1, 8));
    EXPECT_FALSE(TiffSetImageTags(T, 0, 1, 1, 70000));
    EXPECT_FALSE(TiffWritePage(T, std::vector<const void *>{nullptr, nullptr}, std::vector<uint32_t>{1}));
    TiffClose(T, false);
    EXPECT_GT(B.size(), 0); // a stream is never deleted
    // A file is written beside its name and takes it only when kept: one
    // closed with Keep false leaves nothing, and an older file stays.
    const QString Dir = testutil::MakeTempFolder("tiffkeep");
    const QString Name = Dir + "/k.tif";
    const auto Files = [&] { return QDir(Dir).entryList(QDir::Files | QDir::Hidden); };
    ASSERT_TRUE(TiffCreate(Name, TiffBaseWritten, T));
    EXPECT_FALSE(QFileInfo::exists(Name));
    EXPECT_TRUE(TiffClose(T, false));
    EXPECT_TRUE(Files().isEmpty());
    {
        QFile Old(Name);
        ASSERT_TRUE(Old.open(QIODevice::WriteOnly));
        Old.write("old");
    }
    ASSERT_TRUE(TiffCreate(Name, TiffBaseWritten, T));
    TiffClose(T, false);
    EXPECT_EQ(Files(), QStringList{"k.tif"});
    EXPECT_EQ(QFileInfo(Name).size(), 3);
    ASSERT_TRUE(TiffCreate(Name, TiffBaseWritten, T));
    EXPECT_TRUE(TiffClose(T, true));
    EXPECT_EQ(Files(), QStringList{"k.tif"});
    EXPECT_EQ(QFileInfo(Name).size(), 8) << "the header of the new container";
    // The new file keeps the old one's access rights, and a link stays a
    // link to the file it named, which is the one replaced.
    {
        QFile Old(Name);
        ASSERT_TRUE(Old.open(QIODevice::WriteOnly));
        Old.write("old");
    }
    ASSERT_TRUE(QFile::setPermissions(Name, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const QFile::Permissions Rights = QFileInfo(Name).permissions();
    const QString Link = Dir + "/link.tif";
    ASSERT_TRUE(QFile::link(Name, Link));
    ASSERT_TRUE(TiffCreate(Link, TiffBaseWritten, T));
    EXPECT_TRUE(TiffClose(T, true));
    EXPECT_TRUE(QFileInfo(Link).isSymLink());
    EXPECT_EQ(QFileInfo(Name).size(), 8) << "the file the link names holds the new container";
    EXPECT_EQ(QFileInfo(Name).permissions(), Rights);
    EXPECT_EQ(Files(), (QStringList{"k.tif", "link.tif"}));
    // A name that is a folder is refused before anything is written.
    EXPECT_FALSE(TiffCreate(Dir, TiffBaseWritten, T));
}

// Opens Bytes as a stream from position Start.
bool TiffTestOpen(const QByteArray &Bytes, tTiffFile &T, int32_t &Pages, uint32_t Kind = TiffKindImages,
                  std::span<const int32_t> Bases = g_TiffImageBases, int64_t Start = 0)
{
    static QBuffer B; // outlives the container between calls of a test
    B.close();
    B.setData(Bytes);
    B.open(QIODevice::ReadOnly);
    B.seek(Start);
    return TiffOpen("mem", T, Kind, Bases, Pages, &B);
}

void TiffTestPut32(QByteArray &D, int64_t At, uint32_t V)
{
    QByteArray B;
    TByteWriter(B).WriteU32(V);
    D.replace(At, 4, B);
}

void TiffTestPut16(QByteArray &D, int64_t At, uint16_t V)
{
    QByteArray B;
    TByteWriter(B).WriteU16(V);
    D.replace(At, 2, B);
}

TEST(TiffContainer, BrokenFilesAreRefusedQuickly)
{
    QBuffer B;
    B.open(QIODevice::ReadWrite);
    const QByteArray Good = TiffTestTwoPages(B);
    const auto P = TiffTestPages(Good);
    tTiffFile T;
    int32_t Pages = -1;
    ASSERT_TRUE(TiffTestOpen(Good, T, Pages));
    EXPECT_EQ(Pages, 2);

    struct tCase {
        const char *Name;
        std::function<void(QByteArray &)> Break;
    };
    const tCase Cases[] = {
        {"big endian", [](QByteArray &D) { D[0] = 'M'; D[1] = 'M'; }},
        {"version", [](QByteArray &D) { D[2] = 43; }},
        {"first IFD 0", [](QByteArray &D) { TiffTestPut32(D, 4, 0); }},
        {"first IFD past the end", [](QByteArray &D) { TiffTestPut32(D, 4, uint32_t(D.size() + 1)); }},
        {"empty IFD on page 2", [&](QByteArray &D) { TiffTestPut16(D, P[1].Offset, 0); }},
        {"entries past the end", [&](QByteArray &D) { TiffTestPut16(D, P[1].Offset, 0xFFFF); }},
        {"next IFD past the end", [&](QByteArray &D) { TiffTestPut32(D, P[1].NextAt(), uint32_t(D.size() + 5)); }},
        {"truncated", [&](QByteArray &D) { D.truncate(P[1].Offset + 20); }},
        {"wrong signature", [&](QByteArray &D) { TiffTestPut32(D, P[0].Entries.at(40000).At + 8, 1); }},
        {"loop to itself", [&](QByteArray &D) { TiffTestPut32(D, P[1].NextAt(), uint32_t(P[1].Offset)); }},
        {"loop to the first", [&](QByteArray &D) { TiffTestPut32(D, P[1].NextAt(), 8); }},
        {"no signature tag", [&](QByteArray &D) { TiffTestPut16(D, P[0].Entries.at(40000).At, 39999); }},
    };
    for (const tCase &C : Cases) {
        QByteArray D = Good;
        C.Break(D);
        Pages = -1;
        EXPECT_FALSE(TiffTestOpen(D, T, Pages)) << C.Name;
        EXPECT_EQ(Pages, 0) << C.Name;
        EXPECT_TRUE(T.TiffsData.empty()) << C.Name;
    }

    // A cycle of pages of another kind ends too.
    QByteArray Spectra = Good;
    for (const auto &Pg : P)
        TiffTestPut32(Spectra, Pg.Entries.at(40001).At + 8, TiffKindSpectra);
    ASSERT_TRUE(TiffTestOpen(Spectra, T, Pages, TiffKindSpectra));
    EXPECT_EQ(Pages, 2);
    EXPECT_FALSE(TiffTestOpen(Spectra, T, Pages));
    TiffTestPut32(Spectra, P[1].NextAt(), 8);
    EXPECT_FALSE(TiffTestOpen(Spectra, T, Pages));

    // Many overlapping directories in a small file: the walk stays within
    // the file's size.
    QByteArray Chain(8 + 18 * 4000, '\0');
    Chain.replace(0, 8, QByteArray::fromHex("49492a0008000000"));
    for (int i = 0; i < 4000; ++i) {
        const int64_t At = 8 + 18 * i;
        TiffTestPut16(Chain, At, 1);
        TiffTestPut16(Chain, At + 2, 40000);
        TiffTestPut16(Chain, At + 4, ttLong);
        TiffTestPut32(Chain, At + 6, 1);
        TiffTestPut32(Chain, At + 10, TiffFileSignature);
        TiffTestPut32(Chain, At + 14, i + 1 < 4000 ? uint32_t(At + 18) : 0);
    }
    ASSERT_TRUE(TiffTestOpen(Chain, T, Pages, 0));
    EXPECT_EQ(Pages, 4000);
    // Every link pointing two bytes on: directories overlap.
    QByteArray Overlap(8 + 65536 * 2 + 64, '\0');
    Overlap.replace(0, 8, QByteArray::fromHex("49492a0008000000"));
    for (int64_t At = 8; At + 18 < Overlap.size(); At += 2)
        TiffTestPut16(Overlap, At, 1);
    const auto T0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(TiffTestOpen(Overlap, T, Pages, 0));
    EXPECT_LT(std::chrono::steady_clock::now() - T0, std::chrono::seconds(2));
    TiffClose(T, true);
}

TEST(TiffContainer, FirstBaseFoundDecides)
{
    QBuffer B;
    B.open(QIODevice::ReadWrite);
    const QByteArray Good = TiffTestTwoPages(B);
    const auto P = TiffTestPages(Good);
    tTiffFile T;
    int32_t Pages = 0;
    // The kind tag renamed as 65011 with another value: the older base is
    // found first and its wrong signature refuses the file.
    QByteArray D = Good;
    TiffTestPut16(D, P[0].Entries.at(40101).At, 65011);
    EXPECT_FALSE(TiffTestOpen(D, T, Pages));
    // Spectrum readers accept 40000 only.
    const int32_t Spectra[] = {TiffBaseWritten};
    EXPECT_TRUE(TiffTestOpen(Good, T, Pages, 0, Spectra));

    // A file written under base 65011 reads with the image bases.
    QBuffer O;
    O.open(QIODevice::ReadWrite);
    ASSERT_TRUE(TiffCreate({}, TiffBaseOlder, T, &O));
    ASSERT_TRUE(TiffAddPage(T));
    ASSERT_TRUE(TiffAddTag(T, 0, ttLong, 0, true));
    ASSERT_TRUE(TiffAddTag(T, 1, ttLong, 0, true));
    ASSERT_TRUE(TiffSortTags(T));
    ASSERT_TRUE(TiffSetTagDWord(T, 0, TiffFileSignature, true));
    ASSERT_TRUE(TiffSetTagDWord(T, 1, TiffKindImages, true));
    ASSERT_TRUE(TiffWritePage(T));
    TiffClose(T, true);
    EXPECT_TRUE(TiffTestOpen(O.data(), T, Pages));
    EXPECT_EQ(T.ExtTagsShift, TiffBaseOlder);
    EXPECT_FALSE(TiffTestOpen(O.data(), T, Pages, TiffKindImages, Spectra));
    TiffClose(T, true);
}

TEST(TiffContainer, HostileEntriesReadAsMissing)
{
    QBuffer B;
    B.open(QIODevice::ReadWrite);
    QByteArray D = TiffTestTwoPages(B);
    const auto P = TiffTestPages(D);
    // Artist: a text of 4 GiB; Make: an unknown type; Model: data past the end.
    // (written over entries the reader does not need; it sorts them again)
    D.replace(P[0].Entries.at(TiffTagXResolution).At, 12, QByteArray::fromHex("3b010200ffffffff08000000"));
    D.replace(P[0].Entries.at(TiffTagYResolution).At, 12, QByteArray::fromHex("0f010e000100000000000000"));
    D.replace(P[0].Entries.at(TiffTagResolutionUnit).At, 12, QByteArray::fromHex("10010200100000000000ff00"));
    tTiffFile T;
    int32_t Pages = 0;
    ASSERT_TRUE(TiffTestOpen(D, T, Pages));
    QByteArray A;
    EXPECT_FALSE(TiffGetTagAnsi(T, 0, TiffTagArtist, A, "dflt", false));
    EXPECT_EQ(A, "dflt");
    int32_t Type = -1;
    uint32_t Count = 1;
    EXPECT_FALSE(TiffGetTagInfo(T, 0, TiffTagMake, Type, Count, false));
    EXPECT_EQ(Count, 0u);
    EXPECT_FALSE(TiffGetTagAnsi(T, 0, TiffTagModel, A, "dflt", false));
    QString W;
    EXPECT_FALSE(TiffGetTagWide(T, 0, TiffTagArtist, W, "w", false));
    EXPECT_EQ(W, "w");
    TiffClose(T, true);
}

TEST(TiffContainer, ContainerAfterForeignBytes)
{
    QBuffer B;
    B.open(QIODevice::ReadWrite);
    const QByteArray Foreign(37, 'J');
    B.write(Foreign);
    const QByteArray D = TiffTestTwoPages(B);
    EXPECT_EQ(D.left(37), Foreign);
    EXPECT_EQ(D.mid(37, 8), QByteArray::fromHex("49492a0008000000"));
    const auto P = TiffTestPages(D, 37);
    ASSERT_EQ(P.size(), 2u);
    EXPECT_EQ(P[0].Offset, 45);
    // Other offsets count from the start of the whole stream.
    EXPECT_EQ(P[0].Next, uint32_t(P[1].Offset));
    tTiffFile T;
    int32_t Pages = 0;
    ASSERT_TRUE(TiffTestOpen(D, T, Pages, TiffKindImages, g_TiffImageBases, 37));
    EXPECT_EQ(Pages, 2);
    TTestArray Back(7, 5, itWord);
    ASSERT_TRUE(TiffReadImage(T, 0, Back.Handle));
    EXPECT_EQ(Back.Values()[13], 6 + 10);
    TiffClose(T, true);
    // From the stream's start there is no container.
    EXPECT_FALSE(TiffTestOpen(D, T, Pages));
}

} // namespace
