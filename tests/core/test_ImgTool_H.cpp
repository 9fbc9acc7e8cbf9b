/*
 * Fixes the byte layout of the 645-byte tool record and the rules of the text, point, list and
 * constant helpers around it. MarkerRecord places values by absolute offset, so the reader is
 * tested on bytes the writer did not make, and the writer must then reproduce them. Wide texts are
 * a count followed by UTF-16 units and are read by ToolReadWideStr. The constants are module
 * globals, reset by calling ImgToolDone and then ImgToolInit.
 */
#include "core/ByteStream_L.h"
#include "core/Errors_L.h"
#include "core/ImgTool_H.h"

#include <QtCore/QtEndian>
#include <gtest/gtest.h>
#include <cstring>

namespace {

// Hand-made bytes: values put at absolute offsets, independent of the writer.
struct TFixture {
    QByteArray B;
    // Zero filling means that a byte no setter touches is 0, which the comparison with the written
    // record relies on.
    explicit TFixture(int Size) : B(Size, '\0') {}
    void I32(int Off, int32_t V) { qToLittleEndian(V, B.data() + Off); }
    void U32(int Off, uint32_t V) { qToLittleEndian(V, B.data() + Off); }
    void F64(int Off, double V)
    {
        // The bits go through an integer because the byte order conversion is done on the integer,
        // which gives the same file bytes on any host.
        uint64_t U;
        std::memcpy(&U, &V, 8);
        qToLittleEndian(U, B.data() + Off);
    }
    void U8(int Off, uint8_t V) { B[Off] = static_cast<char>(V); }
    // Writes one length byte and then the characters, without a terminator. The text must have at
    // most 255 characters to fit that byte. "Abc\xE9" at 52 gives the byte 4 at 52 and the text at
    // 53 to 56.
    void Short(int Off, const QByteArray &S)
    {
        U8(Off, static_cast<uint8_t>(S.size()));
        std::memcpy(B.data() + Off + 1, S.constData(), static_cast<size_t>(S.size()));
    }
};

void AppendI32(QByteArray &B, int32_t V)
{
    char Buf[4];
    qToLittleEndian(V, Buf);
    B.append(Buf, 4);
}

// The count is in UTF-16 units, not bytes: "hello" becomes the count 5 and ten bytes of text, 14
// bytes in all.
void AppendText(QByteArray &B, const QString &S)
{
    AppendI32(B, static_cast<int32_t>(S.size()));
    for (QChar C : S) {
        char Buf[2];
        qToLittleEndian<uint16_t>(C.unicode(), Buf);
        B.append(Buf, 2);
    }
}

const QString Omega = QString(QChar(0x03A9));

// One Marker: a 645-byte record with a distinct value in every field, then
// two points and the texts "T1", "" and an omega.
QByteArray MarkerRecord()
{
    TFixture F(645);
    F.I32(0, 5);
    F.I32(4, 2);
    F.I32(8, 0x0103);
    F.I32(12, 1);
    F.U32(16, 0x00112233);
    F.F64(20, 1.5);
    F.F64(28, -2.25);
    F.F64(36, 3e10);
    F.F64(44, 0.125);
    F.Short(52, "Abc\xE9");
    // A text field takes 256 bytes, the length byte and room for 255 characters, so the field at
    // 52 ends at 307 and the next starts at 308.
    F.Short(308, "Arial");
    F.I32(564, 12);
    F.U8(568, 0x05);
    // The style before this takes a single byte, so the record is packed and the 32-bit fields
    // from here on sit at odd offsets. Inserting alignment padding would shift all that follows.
    F.I32(569, -1);
    F.I32(573, 1);
    F.I32(577, 2);
    F.U32(581, 0x00ABCDEF);
    F.U32(585, 0x00010203);
    F.F64(589, 0.75);
    F.I32(597, 3);
    F.I32(601, 2);
    F.I32(605, 0);
    F.I32(609, 1);
    F.U8(613, 1);
    F.U8(614, 1);
    F.U8(615, 0);
    F.I32(616, 4);
    F.U8(620, 1);
    F.U8(621, 1);
    // The last value ends at 625. Bytes 626 to 644 stay zero, and the writer has to produce them
    // as zeros too.
    F.I32(622, 9);
    return F.B;
}

} // namespace

TEST(ToolImgFile, FixtureFieldsAtTheirOffsets)
{
    const QByteArray Bytes = MarkerRecord();
    TByteReader R(Bytes);
    tToolImgFile Rec;
    ASSERT_TRUE(ToolImgFileRead(R, Rec));
    EXPECT_EQ(R.Pos(), 645);
    EXPECT_EQ(Rec.TypeTool, 5);
    EXPECT_EQ(Rec.SubType, 2);
    EXPECT_EQ(Rec.FlagsTool, 0x0103);
    EXPECT_EQ(Rec.iActPoint, 1);
    EXPECT_EQ(Rec.Color, 0x00112233u);
    EXPECT_EQ(Rec.Params, (std::array<double, 4>{1.5, -2.25, 3e10, 0.125}));
    EXPECT_EQ(Rec.TxtFileParam, QByteArray("Abc\xE9"));
    EXPECT_EQ(Rec.FontName, QByteArray("Arial"));
    EXPECT_EQ(Rec.FontSize, 12);
    EXPECT_EQ(Rec.FontStyle, 0x05);
    EXPECT_EQ(Rec.Select, -1);
    EXPECT_EQ(Rec.Active, 1);
    EXPECT_EQ(Rec.NumPoint, 2);
    EXPECT_EQ(Rec.FontColor, 0x00ABCDEFu);
    EXPECT_EQ(Rec.BkgColor, 0x00010203u);
    EXPECT_EQ(Rec.RotAngle, 0.75);
    EXPECT_EQ(Rec.GroupIndex, 3);
    EXPECT_EQ(Rec.TagLen, 2);
    EXPECT_EQ(Rec.WideLen, 0);
    EXPECT_EQ(Rec.SpcLen, 1);
    EXPECT_TRUE(Rec.BkgColorVisible);
    // These five values come from offsets 614, 615, 616, 620 and 621; byte 613 before them is
    // BkgColorVisible.
    EXPECT_EQ(Rec.MarkerParams, (TMarkerToolParams{true, false, 4, true, true}));
    EXPECT_EQ(Rec.NumSegments, 9);

    // Writing the record back must give identical bytes, so a field that is lost or moved between
    // reading and writing shows up here.
    QByteArray Out;
    TByteWriter W(Out);
    ToolImgFileWrite(W, Rec);
    EXPECT_EQ(Out, Bytes);
}

TEST(ToolImgFile, ShortRecordIsNotRead)
{
    const QByteArray Bytes = MarkerRecord().left(644);
    TByteReader R(Bytes);
    tToolImgFile Rec;
    // 77 is a marker: a refused read must leave the record as it was and the reader at its
    // starting position, even though 644 of the 645 bytes are there.
    Rec.TypeTool = 77;
    EXPECT_FALSE(ToolImgFileRead(R, Rec));
    EXPECT_EQ(Rec.TypeTool, 77);
    EXPECT_EQ(R.Pos(), 0);
}

TEST(ToolImgFile, LongTextCutTo255AnsiCharacters)
{
    // The text has 300 characters: the euro sign, the omega and 298 times 'x'. Cutting to 255
    // leaves 253 of the 'x', at bytes 55 to 307.
    TToolImg T;
    // Euro is in the ANSI code page; omega is not and becomes '?'.
    T.TxtParam = QString(QChar(0x20AC)) + Omega + QString(298, 'x');
    T.FontName = "Courier";
    QByteArray B;
    TByteWriter W(B);
    ToolImgFileWrite(W, ToolImgFileFromTool(T));
    // An ASSERT is used because the checks below index into these bytes.
    ASSERT_EQ(B.size(), 645);
    EXPECT_EQ(static_cast<uint8_t>(B[52]), 255);
    EXPECT_EQ(static_cast<uint8_t>(B[53]), 0x80);
    EXPECT_EQ(B[54], '?');
    EXPECT_EQ(B.mid(55, 253), QByteArray(253, 'x'));
    EXPECT_EQ(static_cast<uint8_t>(B[308]), 7);
    EXPECT_EQ(B.mid(309, 7), "Courier");
    // The unused part of a text field is zero: 7 characters and 248 zeros make up the 255 places
    // after the length byte.
    EXPECT_EQ(B.mid(316, 248), QByteArray(248, '\0'));
    TByteReader R(B);
    tToolImgFile Rec;
    ASSERT_TRUE(ToolImgFileRead(R, Rec));
    TToolImg Back;
    ToolImgFileToTool(Rec, Back);
    EXPECT_EQ(Back.TxtParam.size(), 255);
    // The omega was replaced when the record was made, so reading it back gives '?' and cannot
    // restore the letter.
    EXPECT_EQ(Back.TxtParam.left(2), QString(QChar(0x20AC)) + "?");
    EXPECT_EQ(Back.Enable, 1);
    EXPECT_NE(Back.bCanMove, 0);
}

TEST(ToolWideStr, CountCheckedAgainstBytesLeft)
{
    QByteArray B;
    AppendText(B, "hello");
    QString S;
    {
        TByteReader R(B);
        ASSERT_TRUE(ToolReadWideStr(R, S));
        EXPECT_EQ(S, "hello");
        EXPECT_EQ(R.Left(), 0);
    }
    // The text has 5 units. A count of 6 needs 12 bytes where 10 are left, and 0x7FFFFFFF doubled
    // to bytes would overflow 32 bits, so the check must not rely on that product in 32 bits.
    for (int32_t Bad : {-1, 6, 0x7FFFFFFF}) {
        QByteArray C = B;
        // The non-const data() detaches C from B, so B keeps its good count for the next round.
        qToLittleEndian(Bad, C.data());
        TByteReader R(C);
        S = "keep";
        EXPECT_FALSE(ToolReadWideStr(R, S)) << Bad;
        EXPECT_EQ(S, "keep");
        // After a refusal the reader stands before the count again and is not marked as failed, so
        // the caller can go on with it.
        EXPECT_EQ(R.Pos(), 0);
        EXPECT_TRUE(R.Ok());
    }
    // Three bytes cannot even hold the four-byte count.
    TByteReader Short(B.constData(), 3);
    EXPECT_FALSE(ToolReadWideStr(Short, S));
}

TEST(ToolPoints, AccessorsRoundAndCheckIndexes)
{
    TToolImg T;
    ToolSetPointCount(T, 3);
    EXPECT_EQ(ToolGetPointCount(T), 3);
    EXPECT_EQ(T.DblCoord[2], TDoublePoint(0, 0));
    // Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4, while -0.5 gives 0 and 7.49
    // gives 7. Rounding halves upwards would turn the first into 3.
    T.DblCoord[0] = {2.5, -0.5};
    T.DblCoord[1] = {3.5, 7.49};
    ToolSetPoint(T, 2, TPoint{-4, 9});
    EXPECT_EQ(ToolGetPoint(T, 0), (TPoint{2, 0}));
    EXPECT_EQ(ToolGetPoints(T), (TDynPointArr{{2, 0}, {4, 7}, {-4, 9}}));
    // With three points the valid indexes are 0 to 2, so 3 is the first one refused, for reading
    // and for setting alike.
    EXPECT_THROW(ToolGetPoint(T, 3), ERangeError);
    EXPECT_THROW(ToolGetPoint(T, -1), ERangeError);
    EXPECT_THROW(ToolSetPoint(T, 3, TPoint{}), ERangeError);
    EXPECT_THROW(ToolSetPointCount(T, -1), ERangeError);
    // 1e10 is far above the largest 32-bit integer, so the accessor throws instead of returning a
    // wrapped coordinate. The stored double itself may be that large.
    T.DblCoord[0] = {1e10, 0};
    EXPECT_THROW(ToolGetPoint(T, 0), ERangeError);
    ToolSetPointCount(T, 1);
    EXPECT_EQ(ToolGetPointCount(T), 1);
}

// A list element owns its tool, and copying the element makes a new tool. A history snapshot
// therefore keeps its state when the live list is edited, and the other way round.
TEST(ToolList, CopiesNeverShareTools)
{
    tToolImgArr List;
    TToolImg T;
    T.TypeTool = 1;
    T.Tag = "orig";
    List.emplace_back(T);
    // An empty element is allowed and must stay empty in the copy, so code that walks a list has
    // to test for it.
    List.emplace_back(nullptr);
    tToolHistoryItem Snap{List};
    Snap.arrImgTools[0]->Tag = "changed";
    EXPECT_EQ(List[0]->Tag, "orig");
    EXPECT_NE(Snap.arrImgTools[0].get(), List[0].get());
    EXPECT_FALSE(Snap.arrImgTools[1]);
    PToolImg P = List[0];
    EXPECT_EQ(P->TypeTool, 1);
}

TEST(ToolConstants, InitialValues)
{
    // Earlier tests may have changed these globals, so they are reset before their initial values
    // are compared.
    ImgToolDone();
    ImgToolInit();
    EXPECT_EQ(ToolPickDistance, 7);
    EXPECT_EQ(ToolHandleSize, 7);
    EXPECT_EQ(ToolMarkerColor, 0x00FF00u);
    EXPECT_EQ(ToolGroupColors, (std::array<uint32_t, 8>{0x00FFFF, 0x00FF00, 0x0000FF, 0xFF0000,
                                                        0xFF00FF, 0xFFFF00, 0x00807F, 0x807F00}));
    EXPECT_EQ(ToolSelectedPenColor, 0xFFFFFFu);
    EXPECT_EQ(ToolActiveColor, 0x0000FFu);
    // An index outside 0 to 7 gives the colour of group 0 instead of reading outside the table.
    EXPECT_EQ(PolygnGroupColor(2), 0x0000FFu);
    EXPECT_EQ(PolygnGroupColor(8), 0x00FFFFu); // no such group
    EXPECT_EQ(PolygnGroupColor(-1), 0x00FFFFu);
    EXPECT_EQ(ToolSizeSteps,
              (std::array<int32_t, 14>{3, 4, 5, 8, 10, 12, 15, 16, 20, 24, 25, 30, 40, 50}));
    EXPECT_EQ(ToolFontName, "Arial");
    EXPECT_TRUE(ToolClipboard.empty());
    EXPECT_TRUE(ToolLastSizeWH.empty());
}

TEST(ToolConstants, DoneReleasesAndInitRestores)
{
    // One value of each kind is changed: two lists that Done must empty, and a number that Init
    // must set again.
    ToolClipboard.emplace_back(TToolImg{});
    ToolLastSizeWH.push_back({5, 6});
    ToolPickDistance = 3;
    ImgToolDone();
    EXPECT_TRUE(ToolClipboard.empty());
    // Between Done and Init the font name is empty, so Init has to run before the name is used
    // again.
    EXPECT_TRUE(ToolFontName.isEmpty());
    ImgToolInit();
    EXPECT_EQ(ToolPickDistance, 7);
    EXPECT_EQ(ToolFontName, "Arial");
}
