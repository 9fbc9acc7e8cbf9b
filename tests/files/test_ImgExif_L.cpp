// EXIF blocks: the block written into a JPEG (layout, byte order, what stays
// of the file), the values read from JPEG and TIFF files, and the files of
// independent tools (cjpeg, djpeg, exif) both ways.
#include "EventRecorder.h"
#include "TestBuffers.h"
#include "TestFiles.h"
#include "TestUtil.h"
#include "core/Type_H.h"
#include "files/ImgExif_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/Img_L.h"
#include "platform/FormatSettings.h"
#include "services/ProgVersion_L.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMap>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>

#include <gtest/gtest.h>

namespace {

// Low byte first, so 42 becomes 2A 00. The masks and shifts fix the order whatever the byte order
// of the machine running the tests.
QByteArray ExifTestLe16(uint16_t V) { return QByteArray(1, char(V & 0xFF)) + char(V >> 8); }
QByteArray ExifTestLe32(uint32_t V) { return ExifTestLe16(uint16_t(V)) + ExifTestLe16(uint16_t(V >> 16)); }

// Reads Bytes bytes at Pos as one unsigned number. There is no range check here, so the caller
// must know that Pos + Bytes stays inside B; the tests assert the sizes or markers they depend on
// first where a wrong one would mislead.
uint32_t ExifTestGet(const QByteArray &B, qsizetype Pos, int Bytes, bool BigEndian)
{
    uint32_t V = 0;
    for (int i = 0; i < Bytes; ++i) {
        // Takes the most significant byte first in both orders: for two little-endian bytes, i = 0
        // picks B[Pos + 1] and i = 1 picks B[Pos]. The cast to uint8_t keeps bytes from 0x80 up
        // from being sign-extended into V.
        const uint8_t C = uint8_t(B[Pos + (BigEndian ? i : Bytes - 1 - i)]);
        V = V << 8 | C;
    }
    return V;
}

// One entry of a hand-made directory; values of more than 4 bytes follow it.
struct THandEntry {
    uint16_t Tag, Typ;
    // Written as given and not derived from Value, so a test can claim 40 characters while Value
    // holds just the four bytes of a bad offset.
    uint32_t Count;
    QByteArray Value;
};

// At is the offset, counted from the TIFF header, at which the caller will place the result.
// Offsets of long values are computed from it, so bytes placed elsewhere would point to the wrong
// data.
QByteArray HandDir(const std::vector<THandEntry> &Entries, uint32_t At)
{
    QByteArray Dir = ExifTestLe16(uint16_t(Entries.size())), Tail;
    // First byte behind the directory: a 2-byte count, 12 bytes per entry and the 4-byte offset of
    // the next directory. One entry at 8 gives 8 + 2 + 12 + 4 = 26.
    const uint32_t Data = At + 2 + 12 * uint32_t(Entries.size()) + 4;
    for (const THandEntry &E : Entries) {
        Dir += ExifTestLe16(E.Tag) + ExifTestLe16(E.Typ) + ExifTestLe32(E.Count);
        // A value of up to four bytes stands in the entry itself, padded with zeros; a longer one
        // goes to Tail and the entry holds its offset.
        if (E.Value.size() <= 4) {
            Dir += E.Value.leftJustified(4, '\0');
        } else {
            Dir += ExifTestLe32(Data + uint32_t(Tail.size()));
            Tail += E.Value;
            // Padding to an even length keeps the next value, and a directory placed behind this
            // one, at an even offset as long as At is even.
            if (Tail.size() % 2)
                Tail += '\0';
        }
    }
    // The zero offset says that no further directory follows.
    return Dir + ExifTestLe32(0) + Tail;
}

// A little-endian TIFF header, IFD0 at 8 and, when given, an EXIF directory.
QByteArray HandTiff(std::vector<THandEntry> Ifd0, const std::vector<THandEntry> &Exif = {})
{
    const QByteArray Head = QByteArray("II") + ExifTestLe16(42) + ExifTestLe32(8);
    if (Exif.empty())
        return Head + HandDir(Ifd0, 8);
    // The pointer entry is added before measuring, because it makes IFD0 12 bytes longer. Its
    // offset can start as 0: four bytes stay in the entry, so filling them in later changes no
    // size. Callers give smaller tags, which keeps the entries in ascending order.
    Ifd0.push_back({34665, ExifTypLong, 1, ExifTestLe32(0)});
    // With one short IFD0 entry plus the pointer this is 8 + 2 + 24 + 4 = 38, the offset that
    // HandDir must also be given for the EXIF directory.
    const uint32_t E = 8 + uint32_t(HandDir(Ifd0, 8).size());
    Ifd0.back().Value = ExifTestLe32(E);
    return Head + HandDir(Ifd0, 8) + HandDir(Exif, E);
}

QByteArray Rational(uint32_t N, uint32_t D) { return ExifTestLe32(N) + ExifTestLe32(D); }

QByteArray App1Of(const QByteArray &Tiff)
{
    // The segment length counts its own two bytes and the six of the Exif identifier, but not the
    // marker. It is stored high byte first whatever order the TIFF data uses, and must fit in 16
    // bits.
    const int Len = 8 + int(Tiff.size());
    return QByteArray("\xFF\xE1", 2) + char(Len >> 8) + char(Len & 0xFF) + QByteArray("Exif\0\0", 6) + Tiff;
}

// SOI, a JFIF APP0, a quantisation table holding FF E1 at even offsets,
// the scan header, two scan bytes and EOI. Only the segment structure counts.
QByteArray HandJpeg()
{
    QByteArray J("\xFF\xD8", 2);
    J += QByteArray("\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 18);
    // The length 0x43 is 67: two length bytes, the table number and 64 values. The 01 here, 31
    // pairs of FF E1 and the 01 added last make up the 64. The table starts at offset 20, so the
    // pairs start at 26.
    QByteArray Dqt("\xFF\xDB\x00\x43\x00\x01", 6);
    for (int i = 0; i < 31; ++i)
        Dqt += QByteArray("\xFF\xE1", 2);
    J += Dqt + '\x01';
    J += QByteArray("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10);
    J += QByteArray("\x12\x34\xFF\xD9", 4);
    return J;
}

using testutil::ReadFileBytes;
using testutil::WriteFileBytes;

class ImgExifTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed version text makes the software entry predictable to the byte. FKeepVersion is
        // constructed before SetUp runs, so it is given the text from before this assignment.
        ProgVersionText = QStringLiteral("ver. 1.3.0.0 (x64)");
        // Two images of 7 x 5: image 0 supplies the values to write, image 1 receives what is read
        // back, so a value found there cannot simply be left over from the source.
        Buff = FBuffs.New(QStringLiteral("EXIFTEST"), 2, 7, 5, itWord);
        ASSERT_EQ(Buff->ImgArr.size(), 2u);
        TDataHdrImg &D = Hdr();
        D.CameraMaker = QStringLiteral("Cam");
        D.CameraType = "Model-X";
        D.AuthorCreator = "Ann Lee";
        D.DateTime = PlatDateTimeFromQt(QDateTime(QDate(2019, 3, 7), QTime(14, 5, 9)));
        // In microseconds: 0.05 s, which is written as 500/10000.
        D.DataExposure = 50000;
        ImgSetLongComment(Buff, 0, QStringLiteral("hi"));
        Dir = testutil::MakeTempFolder(QStringLiteral("exif"));
    }
    TDataHdrImg &Hdr(int32_t I = 0) { return Buff->ImgArr[size_t(I)].DataHdrImg; }

    // Must be declared before FBuffs, which is constructed with a reference to it and is destroyed
    // first.
    testutil::TEventRecorder FEvents;
    testutil::TTestBuffers FBuffs{FEvents};
    PImgBuffer Buff = nullptr;
    QString Dir;

private:
    testutil::TKeep<QString> FKeepVersion{ProgVersionText};
};

TEST_F(ImgExifTest, BlockAfterSoiInPlaceOfJfif)
{
    const QByteArray Old = HandJpeg();
    TExif Exif;
    ExifFillFromImage(Exif, Buff, 0);
    QByteArray New;
    ASSERT_TRUE(ExifInsertBlock(Old, Exif, New));

    ASSERT_EQ(New.left(4), QByteArray("\xFF\xD8\xFF\xE1", 4));
    // P is the offset of the APP1 marker and T that of the TIFF header behind it: 2 marker bytes,
    // 2 length bytes and 6 of identifier.
    const qsizetype P = 2, T = P + 10;
    const uint32_t SegLen = ExifTestGet(New, P + 2, 2, true);
    EXPECT_EQ(New.mid(P + 4, 6), QByteArray("Exif\0\0", 6));
    // The rest of the file follows the block unchanged, JFIF APP0 left out.
    EXPECT_EQ(New.mid(P + 2 + SegLen), Old.mid(2 + 18));

    // Cuts out the TIFF data alone, so that the offsets stored in the block can be used directly
    // as positions in B. The 8 taken off are the length field and the identifier.
    const QByteArray B = New.mid(T, SegLen - 8);
    auto U16 = [&](qsizetype At) { return ExifTestGet(B, At, 2, false); };
    auto U32 = [&](qsizetype At) { return ExifTestGet(B, At, 4, false); };
    EXPECT_EQ(B.left(2), "II");
    EXPECT_EQ(U16(2), 42u);
    EXPECT_EQ(U32(4), 8u);
    // Six entries starting at 10 end at 82, where the next-directory offset stands, and the data
    // area begins at 86. Entry i is at 10 + 12 * i, with its count at +4 and its value or offset
    // at +8; the positions below follow from this.
    ASSERT_EQ(U16(8), 6u);
    const uint16_t Ifd0Tags[] = {271, 272, 305, 306, 315, 34665};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(U16(10 + 12 * i), Ifd0Tags[i]) << i;
    EXPECT_EQ(U32(82), 0u);
    // Make "Cam" stands in its entry; Model is the first value of the data area.
    EXPECT_EQ(U32(10 + 4), 4u);
    EXPECT_EQ(B.mid(10 + 8, 4), QByteArray("Cam\0", 4));
    EXPECT_EQ(U32(22 + 8), 86u);
    EXPECT_EQ(B.mid(86, 8), QByteArray("Model-X\0", 8));
    const uint32_t DateAt = U32(46 + 8);
    // 19 characters and the final zero, too long for the entry, so the text is reached through its
    // offset.
    EXPECT_EQ(U32(46 + 4), 20u);
    EXPECT_EQ(B.mid(DateAt, 20), QByteArray("2019:03:07 14:05:09\0", 20));
    EXPECT_EQ(B.mid(U32(34 + 8), 34), QByteArray("Pictora Viewer ver. 1.3.0.0 (x64)\0", 34));
    const uint32_t E = U32(70 + 8);
    EXPECT_EQ(E % 2, 0u);

    // The EXIF directory has the same shape: entries at E + 2, E + 14, E + 26, E + 38 and E + 50,
    // and the next-directory offset at E + 62.
    ASSERT_EQ(U16(E), 5u);
    const uint16_t ExifTags[] = {33434, 36864, 37510, 40962, 40963};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(U16(E + 2 + 12 * i), ExifTags[i]) << i;
    const uint32_t Exposure = U32(E + 2 + 8);
    EXPECT_EQ(U32(Exposure), 500u);
    EXPECT_EQ(U32(Exposure + 4), 10000u);
    // Four bytes of version text, which fit in the entry and so have no offset.
    EXPECT_EQ(B.mid(E + 14 + 8, 4), "0220");
    EXPECT_EQ(U32(E + 26 + 4), 13u); // "UNICODE\0", h, 0, i, 0 and the final zero
    EXPECT_EQ(B.mid(U32(E + 26 + 8), 13), QByteArray("UNICODE\0h\0i\0\0", 13));
    EXPECT_EQ(U32(E + 38 + 8), 7u);
    EXPECT_EQ(U32(E + 50 + 8), 5u);
    EXPECT_EQ(U32(E + 62), 0u);
    // The interoperability directory closes the block.
    const qsizetype I = B.size() - 34;
    // The 34 bytes are a 2-byte count, two entries of 12 bytes and eight zero bytes.
    EXPECT_EQ(I % 2, 0);
    EXPECT_EQ(U16(I), 2u);
    EXPECT_EQ(B.mid(I + 2, 12), QByteArray("\x01\x00\x02\x00\x04\x00\x00\x00R98\0", 12));
    // The literal is split because a hex escape takes in all hex digits that follow: joined to the
    // text, \x00 would swallow the 0100.
    EXPECT_EQ(B.mid(I + 14, 12), QByteArray("\x02\x00\x07\x00\x04\x00\x00\x00" "0100", 12));
    EXPECT_EQ(B.mid(I + 26), QByteArray(8, '\0'));

    // And it reads back into a fresh image.
    TExif Back;
    ASSERT_TRUE(ExifReadFromBytes(New, Back));
    ExifStoreIntoImage(Back, Buff, 1);
    EXPECT_EQ(Hdr(1).CameraMaker, "Cam");
    EXPECT_EQ(Hdr(1).CameraType, "Model-X");
    EXPECT_EQ(Hdr(1).SoftwareName, "Pictora Viewer ver. 1.3.0.0 (x64)");
    EXPECT_EQ(Hdr(1).AuthorCreator, "Ann Lee");
    EXPECT_EQ(Hdr(1).DataExposure, 50000);
    EXPECT_NEAR(Hdr(1).DateTime, Hdr(0).DateTime, 1e-8);
    EXPECT_EQ(ImgGetLongComment(Buff, 1), "hi");
}

// An existing EXIF block decides both the place and the byte order of the new one. The JFIF APP0
// before it stays, unlike in a file that has no block yet.
TEST_F(ImgExifTest, OldBlockReplacedInPlaceInItsByteOrder)
{
    // SOI, APP0, an "MM" block, then the rest: the new block takes its place.
    TExif Mm;
    // Set before building, so that the old block comes out in big-endian order.
    Mm.FSwap = true;
    QByteArray OldBlock;
    ASSERT_TRUE(ExifBuildBlock(Mm, OldBlock));
    const QByteArray Jpeg = HandJpeg();
    // Offset 20 is the boundary behind SOI (2 bytes) and APP0 (18 bytes). ExifBuildBlock returns a
    // whole segment with its marker and length, so it can be put between two others as it is.
    const QByteArray Old = Jpeg.left(20) + OldBlock + Jpeg.mid(20);

    Hdr().DataExposure = 5; // finer than 100 us
    TExif Exif;
    ExifFillFromImage(Exif, Buff, 0);
    QByteArray New;
    ASSERT_TRUE(ExifInsertBlock(Old, Exif, New));
    // Exif was filled for the image and not told about byte order; the insertion itself takes it
    // over from the old block.
    EXPECT_TRUE(Exif.FSwap);
    EXPECT_EQ(New.left(20), Old.left(20));
    ASSERT_EQ(New.mid(20, 2), QByteArray("\xFF\xE1", 2));
    const uint32_t SegLen = ExifTestGet(New, 22, 2, true);
    EXPECT_EQ(New.mid(22 + SegLen), Jpeg.mid(20));
    // The TIFF data starts at 30: the marker at 20 plus the 10 bytes of marker, length and
    // identifier.
    const QByteArray B = New.mid(30, SegLen - 8);
    EXPECT_EQ(B.left(4), QByteArray("MM\0*", 4));
    EXPECT_EQ(ExifTestGet(B, 4, 4, true), 8u);
    EXPECT_EQ(ExifTestGet(B, 8, 2, true), 6u);
    EXPECT_EQ(ExifTestGet(B, 10, 2, true), 271u);

    TExif Back;
    ASSERT_TRUE(ExifReadFromBytes(New, Back));
    EXPECT_TRUE(Back.FSwap);
    EXPECT_EQ(ExifGetExposureTime(Back), "5/1000000");
    EXPECT_EQ(ExifGetModel(Back), "Model-X");
    ExifStoreIntoImage(Back, Buff, 1);
    EXPECT_EQ(Hdr(1).DataExposure, 5);
    EXPECT_EQ(ImgGetLongComment(Buff, 1), "hi");
}

TEST_F(ImgExifTest, FilesThatAreNoJpegOrTooLongStayAsTheyWere)
{
    // The literal converts up to its first zero, giving two bytes; HandDir pads them to the four
    // that the count announces.
    const QByteArray Tiff = HandTiff({{271, ExifTypAscii, 4, "Mk\0"}});
    QByteArray NoScan = HandJpeg();
    NoScan.truncate(NoScan.indexOf("\xFF\xDA"));
    QByteArray Overrun = HandJpeg();
    // The high byte of the length turns 0x0043 into 0x7F43, 32579 bytes in a file of 103.
    Overrun[22] = char(0x7F); // the table's length runs past the end
    const struct {
        const char *What;
        QByteArray Bytes;
    } Cases[] = {
        {"tiff", Tiff},
        {"tiff with a decoy marker", Tiff + QByteArray("\xFF\xE1\x00\x10", 4) + QByteArray(16, 'x')},
        {"empty", QByteArray()},
        {"segments end before the scan", NoScan},
        {"segment past the end", Overrun},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.What);
        const QString Name = Dir + "/f.jpg";
        WriteFileBytes(Name, C.Bytes);
        // Refusal has two parts, the result false and a file that is unchanged byte for byte, so
        // both are checked for each case.
        EXPECT_FALSE(ExifWriteToFile(Buff, 0, Name));
        EXPECT_EQ(ReadFileBytes(Name), C.Bytes);
    }

    // A comment that makes the block longer than a segment can be.
    const QString Name = Dir + "/long.jpg";
    WriteFileBytes(Name, HandJpeg());
    // The comment takes two bytes per character: 33000 characters need 66000 bytes, more than the
    // 65535 that a segment length can state. The 30000 below need 60000 and leave room for the
    // other entries.
    ImgSetLongComment(Buff, 0, QString(33000, QLatin1Char('c')));
    EXPECT_FALSE(ExifWriteToFile(Buff, 0, Name));
    EXPECT_EQ(ReadFileBytes(Name), HandJpeg());
    ImgSetLongComment(Buff, 0, QString(30000, QLatin1Char('c')));
    EXPECT_TRUE(ExifWriteToFile(Buff, 0, Name));
    EXPECT_GT(ReadFileBytes(Name).size(), 60000);
}

TEST_F(ImgExifTest, OnlyAnExifApp1IsReplacedAndOnlyJfifDropped)
{
    // An XMP APP1 stays; with no EXIF block the new one follows SOI.
    const QByteArray Xmp = QByteArray("\xFF\xE1\x00\x0Ehttp://ns\0xx", 16);
    const QByteArray Jpeg = HandJpeg();
    const QByteArray WithXmp = Jpeg.left(20) + Xmp + Jpeg.mid(20);
    // Left empty, since the test is about which segments survive and not about values.
    TExif Exif;
    QByteArray New;
    ASSERT_TRUE(ExifInsertBlock(WithXmp, Exif, New));
    const uint32_t SegLen = ExifTestGet(New, 4, 2, true);
    EXPECT_EQ(New.mid(4 + SegLen), WithXmp.mid(20)) << "APP0 JFIF dropped, XMP kept";

    // A table right after SOI is kept.
    const QByteArray NoJfif = Jpeg.left(2) + Jpeg.mid(20);
    ASSERT_TRUE(ExifInsertBlock(NoJfif, Exif, New));
    EXPECT_EQ(New.mid(4 + ExifTestGet(New, 4, 2, true)), NoJfif.mid(2));
}

TEST(ImgExifValues, RationalsAndExposures)
{
    // Whole seconds go over 1, 50000 as a multiple of 100 us goes over 10000, and finer times such
    // as 5 or 123456 go over 1000000. The texts must lead back to the same number of microseconds.
    const struct {
        int32_t Us;
        const char *Text;
    } Out[] = {{2000000, "2/1"}, {50000, "500/10000"}, {5, "5/1000000"}, {123456, "123456/1000000"}, {0, "0/1"}};
    for (const auto &C : Out) {
        EXPECT_EQ(ExifExposureText(C.Us), C.Text) << C.Us;
        // Starts at -1 so that the case 0 shows a value really stored.
        int32_t Back = -1;
        ASSERT_TRUE(ExifTextToMicroseconds(C.Text, Back));
        EXPECT_EQ(Back, C.Us) << C.Text;
    }

    // A decimal comma counts like a point, and text that cannot be read gives 0/1. The 99s set
    // before the call prove that both numbers are written in that case too.
    const struct {
        const char *Text;
        uint32_t N, D;
    } Rat[] = {{"2/1", 2, 1}, {"0.05", 500, 10000}, {"0,05", 500, 10000}, {"7", 7, 1}, {"abc", 0, 1}, {"1/x", 0, 1}};
    for (const auto &C : Rat) {
        uint32_t N = 99, D = 99;
        ExifWriteRational(C.Text, N, D);
        EXPECT_EQ(N, C.N) << C.Text;
        EXPECT_EQ(D, C.D) << C.Text;
    }

    // What leaves the exposure as it was.
    for (const char *Bad : {"5/0", "3000/1", "4294967295/1", "", "x"}) {
        // A failed conversion must leave the caller's value alone. 3000/1 is refused because
        // 3,000,000,000 us exceeds the signed 32-bit maximum of 2,147,483,647; 2147/1 below is the
        // longest whole second count that fits.
        int32_t Us = 77;
        EXPECT_FALSE(ExifTextToMicroseconds(Bad, Us)) << Bad;
        EXPECT_EQ(Us, 77);
    }
    int32_t Us = 0;
    EXPECT_TRUE(ExifTextToMicroseconds("1/1000000", Us));
    EXPECT_EQ(Us, 1);
    EXPECT_TRUE(ExifTextToMicroseconds("2147/1", Us));
    EXPECT_EQ(Us, 2147000000);

    // Known tags map to a position, here 0, 42 and 76. The pointer to the EXIF directory has none
    // and gives -1, being structure and not a value.
    EXPECT_EQ(ExifTagId(256), 0);
    EXPECT_EQ(ExifTagId(33434), 42);
    EXPECT_EQ(ExifTagId(42016), 76);
    EXPECT_EQ(ExifTagId(34665), -1);

    // The extension is compared without regard to case, and short forms such as jp and TI pass.
    // The dot in the folder name /x.y must not be taken for the start of the extension.
    for (const char *Yes : {"a.jpg", "b.JPEG", "c.tif", "d.Tiff", "e.jfif", "f.jp", "g.TI", "/x.y/h.jpg"})
        EXPECT_TRUE(ExifCanStore(Yes)) << Yes;
    for (const char *No : {"a.png", "noext", "dir.jpg/file", "a.", "a.bmp"})
        EXPECT_FALSE(ExifCanStore(No)) << No;
}

TEST(ImgExifValues, ReadTexts)
{
    // An undefined-type comment starts with an 8-byte character code that says how to read the
    // rest; without a known code the result is empty. An ASCII-type entry has no such code and is
    // taken whole. A closing zero is optional.
    const struct {
        const char *What;
        uint16_t Typ;
        QByteArray Bytes;
        const char *Comment;
    } Comments[] = {
        {"ascii", ExifTypUndefined, QByteArray("ASCII\0\0\0hello\0", 14), "hello"},
        {"ascii without its zero", ExifTypUndefined, QByteArray("ASCII\0\0\0hello", 13), "hello"},
        {"unicode", ExifTypUndefined, QByteArray("UNICODE\0h\0i\0", 12), "hi"},
        {"unicode and a zero", ExifTypUndefined, QByteArray("UNICODE\0h\0i\0\0", 13), "hi"},
        {"plain ascii entry", ExifTypAscii, QByteArray("note\0", 5), "note"},
        {"undefined without a code", ExifTypUndefined, QByteArray("note\0", 5), ""},
    };
    for (const auto &C : Comments) {
        SCOPED_TRACE(C.What);
        TExif Exif;
        ASSERT_TRUE(ExifReadFromBytes(
            HandTiff({{271, ExifTypAscii, 5, "hello"}}, {{37510, C.Typ, uint32_t(C.Bytes.size()), C.Bytes}}), Exif));
        EXPECT_EQ(ExifGetUserComment(Exif), C.Comment);
        // Every byte of a text is taken: a maker without its zero stays whole.
        EXPECT_EQ(ExifGetMake(Exif), "hello");
    }

    // The third date has the right form but names 30 February, so the calendar is checked as well
    // as the pattern.
    const struct {
        const char *Text;
        bool Sets;
    } Dates[] = {{"2019:03:07 14:05:09", true}, {"07.03.2019 14:05:09", false}, {"2019:02:30 14:05:09", false}};
    for (const auto &C : Dates) {
        TExif Exif;
        const QByteArray T = QByteArray(C.Text) + '\0';
        ASSERT_TRUE(ExifReadFromBytes(HandTiff({{306, ExifTypAscii, uint32_t(T.size()), T}}), Exif));
        const TDateTime Was = 1000.5;
        // The second argument is returned unchanged when the text is no valid date, hence the
        // exact comparison with Was below.
        const TDateTime Got = ExifGetDateTime(Exif, Was);
        if (C.Sets)
            EXPECT_EQ(PlatDateTimeToQt(Got).toString("yyyy-MM-dd HH:mm:ss"), "2019-03-07 14:05:09");
        else
            EXPECT_EQ(Got, Was) << C.Text;
    }
}

TEST_F(ImgExifTest, TiffFilesAndExposuresThatCannotBeStored)
{
    // A TIFF's own header; without an exposure entry the exposure becomes 0.
    const QString Name = Dir + "/a.tif";
    WriteFileBytes(Name, HandTiff({{271, ExifTypAscii, 4, "Mk\0"}, {315, ExifTypAscii, 4, "Bo\0"}}));
    // A value other than 0 shows that a missing entry clears the exposure, in contrast to the
    // unusable entries below, which leave it as it is.
    Hdr(1).DataExposure = 9;
    ASSERT_TRUE(ExifReadFromFile(Buff, 1, Name));
    EXPECT_EQ(Hdr(1).CameraMaker, "Mk");
    EXPECT_EQ(Hdr(1).AuthorCreator, "Bo");
    EXPECT_EQ(Hdr(1).DataExposure, 0);

    // A zero denominator or a time past the 32-bit field keeps the exposure,
    // and the other values are stored all the same.
    for (const QByteArray &R : {Rational(5, 0), Rational(4000, 1)}) {
        WriteFileBytes(Name, HandTiff({{272, ExifTypAscii, 4, "Md\0"}}, {{33434, ExifTypRational, 1, R}}));
        Hdr(1).DataExposure = 9;
        Hdr(1).CameraType.clear();
        ASSERT_TRUE(ExifReadFromFile(Buff, 1, Name));
        EXPECT_EQ(Hdr(1).DataExposure, 9);
        EXPECT_EQ(Hdr(1).CameraType, "Md");
    }

    // Offsets and counts that point outside the file give no value.
    const QByteArray Bad = HandTiff({{271, ExifTypAscii, 40, ExifTestLe32(0xFFFFFFF0)}},
                              {{33434, ExifTypRational, 1, ExifTestLe32(0x7FFFFFFF)}});
    // The offset 0xFFFFFFF0 plus a count of 40 would wrap to 24 in 32 bits and seem to lie inside
    // this small file, so the case also covers a range check done in too few bits.
    WriteFileBytes(Name, Bad);
    Hdr(1).CameraMaker = QStringLiteral("kept");
    ASSERT_TRUE(ExifReadFromFile(Buff, 1, Name));
    EXPECT_EQ(Hdr(1).CameraMaker, "kept");
    EXPECT_EQ(Hdr(1).DataExposure, 9) << "no rational could be read";

    // A header elsewhere than at 0, or a first directory outside the file.
    QByteArray Shifted = QByteArray("XX") + HandTiff({{271, ExifTypAscii, 4, "Mk\0"}});
    WriteFileBytes(Name, Shifted);
    EXPECT_FALSE(ExifReadFromFile(Buff, 1, Name));
    QByteArray Far = HandTiff({{271, ExifTypAscii, 4, "Mk\0"}});
    // Bytes 4 to 7 of the header hold the offset of the first directory; 4096 lies far past the
    // end.
    Far.replace(4, 4, ExifTestLe32(4096));
    WriteFileBytes(Name, Far);
    EXPECT_FALSE(ExifReadFromFile(Buff, 1, Name));
    EXPECT_FALSE(ExifReadFromFile(Buff, 1, Dir + "/missing.jpg"));

    // A JPEG whose block only a decoy in its tables would name.
    WriteFileBytes(Name, HandJpeg());
    EXPECT_FALSE(ExifReadFromFile(Buff, 1, Name));
    // In a JPEG the block's offsets count inside its segment only.
    const QByteArray Jpeg = HandJpeg();
    // The name still ends in .tif, so the read succeeds by the JPEG content and not by the
    // extension.
    WriteFileBytes(Name, Jpeg.left(2) + App1Of(HandTiff({{271, ExifTypAscii, 4, "Jp\0"}})) + Jpeg.mid(2));
    ASSERT_TRUE(ExifReadFromFile(Buff, 1, Name));
    EXPECT_EQ(Hdr(1).CameraMaker, "Jp");
}

// ---------------------------------------------------------------------------
// Independent tools

QString Tool(const char *Name) { return QStandardPaths::findExecutable(QString::fromLatin1(Name)); }

// Runs the tool; its standard output, or a failed test.
QByteArray RunTool(const QString &Program, const QStringList &Args, const QByteArray &Input = {})
{
    QProcess P;
    P.start(Program, Args);
    if (!Input.isEmpty())
        P.write(Input);
    // Closing the channel gives the tool its end of input. A program reading standard input to the
    // end, as cjpeg does here, would otherwise wait until the timeout.
    P.closeWriteChannel();
    EXPECT_TRUE(P.waitForFinished(30000)) << Program.toStdString();
    EXPECT_EQ(P.exitCode(), 0) << Program.toStdString() << ": " << P.readAllStandardError().toStdString();
    return P.readAllStandardOutput();
}

// "0x010f\tMaker" lines of exif -m -i, by tag.
QMap<QString, QString> ExifToolList(const QString &Name)
{
    QMap<QString, QString> R;
    for (const QByteArray &Line : RunTool(Tool("exif"), {"-m", "-i", Name}).split('\n')) {
        const qsizetype Tab = Line.indexOf('\t');
        // Lines without a tab, or with nothing before it, are passed over. A tag listed twice
        // keeps its later value, as insert replaces the earlier one.
        if (Tab > 0)
            R.insert(QString::fromLatin1(Line.left(Tab)), QString::fromUtf8(Line.mid(Tab + 1)));
    }
    return R;
}

// A 7 x 5 grey JPEG made by cjpeg.
QByteArray CjpegFile()
{
    // Binary PGM: width and height, the largest value, then 35 raw bytes. The greatest sample is
    // 34 * 7 = 238, within 255.
    QByteArray Pgm = "P5\n7 5\n255\n";
    for (int i = 0; i < 35; ++i)
        Pgm += char(i * 7);
    return RunTool(Tool("cjpeg"), {"-quality", "90"}, Pgm);
}

TEST_F(ImgExifTest, IndependentToolsListWhatWeWriteAndWriteWhatWeRead)
{
    if (Tool("exif").isEmpty() || Tool("cjpeg").isEmpty() || Tool("djpeg").isEmpty())
        GTEST_SKIP() << "exif and libjpeg-turbo-progs are installed by scripts/install-deps.sh";
    QByteArray Jpeg = CjpegFile();
    ASSERT_FALSE(Jpeg.isEmpty());
    // Quantisation values that read FF E1 at an even offset: a decoy.
    const qsizetype Dqt = Jpeg.indexOf("\xFF\xDB");
    ASSERT_GT(Dqt, 0);
    // The table values start at Dqt + 5, behind the marker, the length and the table number. From
    // Dqt + 6, rounding up to an even offset still lands among the 64 values, so the segment
    // structure stays whole and djpeg can decode the file.
    qsizetype Decoy = Dqt + 6;
    Decoy += Decoy % 2;
    Jpeg[Decoy] = char(0xFF);
    Jpeg[Decoy + 1] = char(0xE1);
    const QString Name = Dir + "/cj.jpg";
    WriteFileBytes(Name, Jpeg);

    Hdr().DataExposure = 2000000;
    ASSERT_TRUE(ExifWriteToFile(Buff, 0, Name));
    const QByteArray Ours = ReadFileBytes(Name);
    const QByteArray Tables = Jpeg.mid(Dqt, 70);
    EXPECT_TRUE(Ours.contains(Tables)) << "the tables with their decoy are kept";
    // Just the 11 header bytes are compared: JPEG is lossy and the table was altered, so the
    // samples themselves prove nothing.
    EXPECT_EQ(RunTool(Tool("djpeg"), {"-pnm", Name}).left(11), "P5\n7 5\n255\n");
    QMap<QString, QString> L = ExifToolList(Name);
    EXPECT_EQ(L.value("0x010f"), "Cam");
    EXPECT_EQ(L.value("0x0110"), "Model-X");
    EXPECT_EQ(L.value("0x0131"), "Pictora Viewer ver. 1.3.0.0 (x64)");
    EXPECT_EQ(L.value("0x0132"), "2019:03:07 14:05:09");
    EXPECT_EQ(L.value("0x013b"), "Ann Lee");
    // The tool prints the exposure as formatted text, so only its leading number is checked.
    EXPECT_TRUE(L.value("0x829a").startsWith("2")) << L.value("0x829a").toStdString();
    EXPECT_EQ(L.value("0xa002"), "7");
    EXPECT_EQ(L.value("0xa003"), "5");
    // Read back into a fresh image.
    ASSERT_TRUE(ExifReadFromFile(Buff, 1, Name));
    EXPECT_EQ(Hdr(1).CameraType, "Model-X");
    EXPECT_EQ(Hdr(1).DataExposure, 2000000);
    EXPECT_EQ(ImgGetLongComment(Buff, 1), "hi");

    // libexif's own block ("MM", before the APP0) is read, then replaced in
    // place in its byte order.
    const QString Plain = Dir + "/plain.jpg", Tagged = Dir + "/tagged.jpg";
    WriteFileBytes(Plain, CjpegFile());
    RunTool(Tool("exif"), {"--create-exif", "--ifd=0", "--tag=Make", "--set-value=OtherCam", "--output=" + Tagged, Plain});
    const QByteArray Theirs = ReadFileBytes(Tagged);
    // These positions carry the rest of the test: the tool's APP1 directly behind SOI puts its
    // length at 4 and its TIFF header at 12.
    ASSERT_EQ(Theirs.mid(2, 2), QByteArray("\xFF\xE1", 2));
    ASSERT_EQ(Theirs.mid(12, 2), "MM");
    Hdr(1).CameraMaker.clear();
    ASSERT_TRUE(ExifReadFromFile(Buff, 1, Tagged));
    EXPECT_EQ(Hdr(1).CameraMaker, "OtherCam");

    ASSERT_TRUE(ExifWriteToFile(Buff, 0, Tagged));
    const QByteArray Replaced = ReadFileBytes(Tagged);
    EXPECT_EQ(Replaced.mid(2, 2), QByteArray("\xFF\xE1", 2));
    EXPECT_EQ(Replaced.mid(12, 2), "MM");
    // The old and new blocks may differ in length, so the remainder of each file is found through
    // its own length field.
    const uint32_t OldLen = ExifTestGet(Theirs, 4, 2, true), NewLen = ExifTestGet(Replaced, 4, 2, true);
    EXPECT_EQ(Replaced.mid(4 + NewLen), Theirs.mid(4 + OldLen)) << "the APP0 and the rest follow unchanged";
    // Exactly one identifier shows that the old block was replaced and not joined by a second.
    EXPECT_EQ(Replaced.count(QByteArray("Exif\0\0", 6)), 1);
    L = ExifToolList(Tagged);
    EXPECT_EQ(L.value("0x010f"), "Cam");
    EXPECT_EQ(L.value("0x0132"), "2019:03:07 14:05:09");
    EXPECT_EQ(RunTool(Tool("djpeg"), {"-pnm", Tagged}).left(11), "P5\n7 5\n255\n");
    // Cleared because it still holds OtherCam from the first read.
    Hdr(1).CameraMaker.clear();
    ASSERT_TRUE(ExifReadFromFile(Buff, 1, Tagged));
    EXPECT_EQ(Hdr(1).CameraMaker, "Cam");
}

} // namespace

namespace {

// Numbers of a file's block written again carry the count of what is written:
// one number, in a type that holds it; values of types never read stay out.
TEST_F(ImgExifTest, NumbersReadFromAFileAreWrittenWithTheirOwnCount)
{
    if (Tool("exif").isEmpty())
        GTEST_SKIP() << "exif is installed by scripts/install-deps.sh";
    // Three 16-bit numbers, as for the bits of three colour channels. At six bytes they lie
    // outside the entry, so writing one number back must change both the count and the place of
    // the value.
    const QByteArray Shorts = ExifTestLe16(8) + ExifTestLe16(8) + ExifTestLe16(8);
    const QByteArray Tiff = HandTiff({{271, ExifTypAscii, 3, QByteArray("Mk\0", 3)}, {258, ExifTypShort, 3, Shorts},
                                      {282, 10, 1, Rational(72, 1)}},
                                     {{33434, ExifTypRational, 2, Rational(1, 100) + Rational(7, 9)},
                                      {40962, ExifTypShort, 2, ExifTestLe16(7) + ExifTestLe16(9)},
                                      {40963, ExifTypLong, 3, ExifTestLe32(1) + ExifTestLe32(2) + ExifTestLe32(3)}});
    TExif Exif;
    ASSERT_TRUE(ExifReadFromBytes(Tiff, Exif));
    ASSERT_GE(Exif.ExifIndexIfd0(258), 0);
    // A width of 70000 does not fit the 16-bit type that the file used for tag 40962, so the entry
    // has to change to the 32-bit type when it is written.
    ASSERT_TRUE(ImgSetSize(Buff, 0, 70000, 1, itWord));
    // Exif still holds the entries read from the file. The image's values replace those it has,
    // such as size and exposure, while others such as tag 258 are carried over.
    ExifFillFromImage(Exif, Buff, 0);
    QByteArray New;
    ASSERT_TRUE(ExifInsertBlock(HandJpeg(), Exif, New));

    TExif Back;
    ASSERT_TRUE(ExifReadFromBytes(New, Back));
    const auto Entry = [](const std::vector<TExifTag> &T, int32_t Tag) {
        for (const TExifTag &E : T)
            if (E.Tag == Tag)
                return E;
        // A tag that is not found gives a default entry with Tag 0, which is how the check on 282
        // recognises an absent one.
        return TExifTag();
    };
    EXPECT_EQ(Entry(Back.ExifTags0, 258).nCount, 1);
    EXPECT_EQ(Entry(Back.ExifTags0, 258).nVal, 8u);
    EXPECT_EQ(Entry(Back.ExifTags0, 282).Tag, 0) << "a signed rational was never read";
    EXPECT_EQ(Entry(Back.ExifTags1, 33434).nCount, 1);
    EXPECT_EQ(Entry(Back.ExifTags1, 40962).nCount, 1);
    EXPECT_EQ(Entry(Back.ExifTags1, 40962).Typ, ExifTypLong);
    EXPECT_EQ(Entry(Back.ExifTags1, 40962).nVal, 70000u);
    // The file announced three numbers here; one remains, the image height of 1 that the tool
    // lists below.
    EXPECT_EQ(Entry(Back.ExifTags1, 40963).nCount, 1);
    EXPECT_EQ(ExifGetExposureTime(Back), "500/10000");

    const QString Name = Dir + "/counts.jpg";
    WriteFileBytes(Name, New);
    const QMap<QString, QString> L = ExifToolList(Name);
    EXPECT_EQ(L.value("0x0102"), "8");
    EXPECT_EQ(L.value("0xa002"), "70000");
    EXPECT_EQ(L.value("0xa003"), "1");
    // 500/10000 s reduces to 1/20. The second rational from the file, 7/9, must not show up.
    EXPECT_EQ(L.value("0x829a"), "1/20 sec.") << L.value("0x829a").toStdString();
}

} // namespace
