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
    explicit TFixture(int Size) : B(Size, '\0') {}
    void I32(int Off, int32_t V) { qToLittleEndian(V, B.data() + Off); }
    void U32(int Off, uint32_t V) { qToLittleEndian(V, B.data() + Off); }
    void F64(int Off, double V)
    {
        uint64_t U;
        std::memcpy(&U, &V, 8);
        qToLittleEndian(U, B.data() + Off);
    }
    void U8(int Off, uint8_t V) { B[Off] = static_cast<char>(V); }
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
    F.Short(308, "Arial");
    F.I32(564, 12);
    F.U8(568, 0x05);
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
    F.I32(622, 9);
    return F.B;
}

QByteArray MarkerEntry()
{
    QByteArray B = MarkerRecord();
    AppendI32(B, 10);
    AppendI32(B, 12);
    AppendI32(B, 3);
    AppendI32(B, -2);
    AppendText(B, "T1");
    AppendText(B, "");
    AppendText(B, Omega);
    return B;
}

TToolImg ReadTool(const QByteArray &Bytes, bool *Ok = nullptr)
{
    TByteReader R(Bytes);
    TToolImg T;
    const bool Res = ToolImgReadStored(R, T);
    if (Ok)
        *Ok = Res;
    return T;
}

QByteArray WriteTool(const TToolImg &T)
{
    QByteArray B;
    TByteWriter W(B);
    EXPECT_TRUE(ToolImgWriteStored(W, T));
    return B;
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
    EXPECT_EQ(Rec.MarkerParams, (TMarkerToolParams{true, false, 4, true, true}));
    EXPECT_EQ(Rec.NumSegments, 9);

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
    Rec.TypeTool = 77;
    EXPECT_FALSE(ToolImgFileRead(R, Rec));
    EXPECT_EQ(Rec.TypeTool, 77);
    EXPECT_EQ(R.Pos(), 0);
}

TEST(ToolImgStored, ReadsEntryIntoTool)
{
    bool Ok = false;
    const TToolImg T = ReadTool(MarkerEntry(), &Ok);
    ASSERT_TRUE(Ok);
    EXPECT_EQ(T.TypeTool, 5);
    EXPECT_EQ(T.TxtParam, QString::fromUtf8("Abc\xC3\xA9"));
    EXPECT_EQ(T.FontName, "Arial");
    EXPECT_EQ(T.DblCoord, (TDynDoublePointArr{{10, 12}, {3, -2}}));
    EXPECT_EQ(T.Tag, "T1");
    EXPECT_TRUE(T.WideParam.isEmpty());
    EXPECT_EQ(T.SpcTag, Omega);
    EXPECT_EQ(T.NumSegments, 9);
    EXPECT_EQ(T.Enable, 1);
    EXPECT_NE(T.bCanResizeLength, 0);
    EXPECT_NE(T.bCanResizeWidth, 0);
    EXPECT_NE(T.bCanMove, 0);
    EXPECT_NE(T.bCanRotate, 0);
    EXPECT_EQ(T.Visible, 0); // the caller's to set
}

TEST(ToolImgStored, WriteReproducesTheEntryByteForByte)
{
    const QByteArray Entry = MarkerEntry();
    EXPECT_EQ(WriteTool(ReadTool(Entry)), Entry);
}

TEST(ToolImgStored, PointsRoundHalvesToEven)
{
    TToolImg T;
    T.DblCoord = {{10.5, 11.5}, {3.49, -2.5}};
    const QByteArray B = WriteTool(T);
    ASSERT_EQ(B.size(), 645 + 16 + 12);
    EXPECT_EQ(qFromLittleEndian<int32_t>(B.constData() + 577), 2);
    const int32_t Want[4] = {10, 12, 3, -2};
    for (int K = 0; K < 4; ++K)
        EXPECT_EQ(qFromLittleEndian<int32_t>(B.constData() + 645 + 4 * K), Want[K]);
}

TEST(ToolImgStored, NoPointsStillCarriesTheTexts)
{
    TToolImg T;
    T.Tag = "ab";
    T.WideParam = "xyz";
    const QByteArray B = WriteTool(T);
    ASSERT_EQ(B.size(), 645 + 4 + 4 + 4 + 6 + 4);
    EXPECT_EQ(qFromLittleEndian<int32_t>(B.constData() + 577), 0);
    EXPECT_EQ(qFromLittleEndian<int32_t>(B.constData() + 645), 2);
    EXPECT_EQ(qFromLittleEndian<int32_t>(B.constData() + 605), 3);
    bool Ok = false;
    const TToolImg Back = ReadTool(B, &Ok);
    ASSERT_TRUE(Ok);
    EXPECT_TRUE(Back.DblCoord.empty());
    EXPECT_EQ(Back.Tag, "ab");
    EXPECT_EQ(Back.WideParam, "xyz");
}

TEST(ToolImgStored, LongTextCutTo255AnsiCharacters)
{
    TToolImg T;
    // Euro is in the ANSI code page; omega is not and becomes '?'.
    T.TxtParam = QString(QChar(0x20AC)) + Omega + QString(298, 'x');
    T.FontName = "Courier";
    const QByteArray B = WriteTool(T);
    EXPECT_EQ(static_cast<uint8_t>(B[52]), 255);
    EXPECT_EQ(static_cast<uint8_t>(B[53]), 0x80);
    EXPECT_EQ(B[54], '?');
    EXPECT_EQ(B.mid(55, 253), QByteArray(253, 'x'));
    EXPECT_EQ(static_cast<uint8_t>(B[308]), 7);
    EXPECT_EQ(B.mid(309, 7), "Courier");
    EXPECT_EQ(B.mid(316, 248), QByteArray(248, '\0'));
    const TToolImg Back = ReadTool(B);
    EXPECT_EQ(Back.TxtParam.size(), 255);
    EXPECT_EQ(Back.TxtParam.left(2), QString(QChar(0x20AC)) + "?");
}

TEST(ToolImgStored, RefusesTruncatedAndInconsistentEntries)
{
    const QByteArray Entry = MarkerEntry();
    auto Patched = [&](int Off, int32_t V) {
        QByteArray B = Entry;
        qToLittleEndian(V, B.data() + Off);
        return B;
    };
    const int TagCountAt = 645 + 16;
    struct TCase {
        const char *What;
        QByteArray Bytes;
    } Cases[] = {
        {"nothing", QByteArray()},
        {"record cut", Entry.left(600)},
        {"record only", Entry.left(645)},
        {"points cut", Entry.left(645 + 12)},
        {"last text cut", Entry.left(Entry.size() - 1)},
        {"negative point count", Patched(577, -1)},
        {"huge point count", Patched(577, 0x7FFFFFFF)},
        {"point count one too many", Patched(577, 3)},
        {"negative tag length", Patched(601, -2)},
        {"huge spc length", Patched(609, 0x40000000)},
        {"tag count differs from record", Patched(TagCountAt, 1)},
        {"negative tag count", Patched(TagCountAt, -1)},
    };
    for (const TCase &C : Cases) {
        TByteReader R(C.Bytes);
        TToolImg T;
        T.TypeTool = 42;
        T.Tag = "keep";
        EXPECT_FALSE(ToolImgReadStored(R, T)) << C.What;
        EXPECT_EQ(T.TypeTool, 42) << C.What;
        EXPECT_EQ(T.Tag, "keep") << C.What;
        EXPECT_TRUE(T.DblCoord.empty()) << C.What;
        EXPECT_EQ(R.Pos(), 0) << C.What;
    }
}

TEST(ToolImgStored, EntriesFollowEachOther)
{
    TToolImg A, B;
    A.TypeTool = 1;
    A.DblCoord = {{1, 2}, {3, 4}, {5, 6}};
    A.SpcTag = "spc";
    B.TypeTool = 10;
    B.Tag = "b";
    QByteArray Bytes;
    TByteWriter W(Bytes);
    ASSERT_TRUE(ToolImgWriteStored(W, A));
    ASSERT_TRUE(ToolImgWriteStored(W, B));
    TByteReader R(Bytes);
    TToolImg RA, RB;
    ASSERT_TRUE(ToolImgReadStored(R, RA));
    ASSERT_TRUE(ToolImgReadStored(R, RB));
    EXPECT_EQ(R.Left(), 0);
    EXPECT_EQ(RA.DblCoord, A.DblCoord);
    EXPECT_EQ(RA.SpcTag, "spc");
    EXPECT_EQ(RB.TypeTool, 10);
    EXPECT_EQ(RB.Tag, "b");
}

TEST(ToolImgStored, PointOutsideInt32WritesNothing)
{
    TToolImg T;
    T.DblCoord = {{1, 1}, {3e9, 0}};
    QByteArray B;
    TByteWriter W(B);
    EXPECT_FALSE(ToolImgWriteStored(W, T));
    EXPECT_TRUE(B.isEmpty());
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
    for (int32_t Bad : {-1, 6, 0x7FFFFFFF}) {
        QByteArray C = B;
        qToLittleEndian(Bad, C.data());
        TByteReader R(C);
        S = "keep";
        EXPECT_FALSE(ToolReadWideStr(R, S)) << Bad;
        EXPECT_EQ(S, "keep");
        EXPECT_EQ(R.Pos(), 0);
        EXPECT_TRUE(R.Ok());
    }
    TByteReader Short(B.constData(), 3);
    EXPECT_FALSE(ToolReadWideStr(Short, S));
}

TEST(ToolPoints, AccessorsRoundAndCheckIndexes)
{
    TToolImg T;
    ToolSetPointCount(T, 3);
    EXPECT_EQ(ToolGetPointCount(T), 3);
    EXPECT_EQ(T.DblCoord[2], TDoublePoint(0, 0));
    T.DblCoord[0] = {2.5, -0.5};
    T.DblCoord[1] = {3.5, 7.49};
    ToolSetPoint(T, 2, TPoint{-4, 9});
    EXPECT_EQ(ToolGetPoint(T, 0), (TPoint{2, 0}));
    EXPECT_EQ(ToolGetPoints(T), (TDynPointArr{{2, 0}, {4, 7}, {-4, 9}}));
    EXPECT_THROW(ToolGetPoint(T, 3), ERangeError);
    EXPECT_THROW(ToolGetPoint(T, -1), ERangeError);
    EXPECT_THROW(ToolSetPoint(T, 3, TPoint{}), ERangeError);
    EXPECT_THROW(ToolSetPointCount(T, -1), ERangeError);
    T.DblCoord[0] = {1e10, 0};
    EXPECT_THROW(ToolGetPoint(T, 0), ERangeError);
    ToolSetPointCount(T, 1);
    EXPECT_EQ(ToolGetPointCount(T), 1);
}

TEST(ToolList, CopiesNeverShareTools)
{
    tToolImgArr List;
    TToolImg T;
    T.TypeTool = 1;
    T.Tag = "orig";
    List.emplace_back(T);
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
    ImgToolDone();
    ImgToolInit();
    EXPECT_EQ(ToolPickDistance, 7);
    EXPECT_EQ(ToolHandleSize, 7);
    EXPECT_EQ(ToolMarkerColor, 0x00FF00u);
    EXPECT_EQ(ToolColorTable, (std::array<uint32_t, 8>{0x00FFFF, 0x00FF00, 0x0000FF, 0xFF0000,
                                                        0xFF00FF, 0xFFFF00, 0x00807F, 0x807F00}));
    EXPECT_EQ(ToolSelectedPenColor, 0xFFFFFFu);
    EXPECT_EQ(ToolActiveColor, 0x0000FFu);
    EXPECT_EQ(PolygonGroupColor(2), 0x0000FFu);
    EXPECT_EQ(PolygonGroupColor(8), 0x00FFFFu); // no such group
    EXPECT_EQ(PolygonGroupColor(-1), 0x00FFFFu);
    EXPECT_EQ(ToolSizeSteps,
              (std::array<int32_t, 14>{3, 4, 5, 8, 10, 12, 15, 16, 20, 24, 25, 30, 40, 50}));
    EXPECT_EQ(ToolFontName, "Arial");
    EXPECT_TRUE(ToolClipboard.empty());
    EXPECT_TRUE(ToolLastSizeWH.empty());
}

TEST(ToolConstants, DoneReleasesAndInitRestores)
{
    ToolClipboard.emplace_back(TToolImg{});
    ToolLastSizeWH.push_back({5, 6});
    ToolPickDistance = 3;
    ImgToolDone();
    EXPECT_TRUE(ToolClipboard.empty());
    EXPECT_TRUE(ToolFontName.isEmpty());
    ImgToolInit();
    EXPECT_EQ(ToolPickDistance, 7);
    EXPECT_EQ(ToolFontName, "Arial");
}
