// Text, EMSA/MAS and SPC spectrum files: what the independent tool writes
// we read (code pages, separators, key placement), what we write it reads,
// and the SPC header listing of the file dialogs.
#include "core/Format_L.h"
#include "core/Metric_H.h"
#include "graphs/GramsSpc_L.h"
#include "graphs/TextFileD1_L.h"
#include "platform/FormatSettings.h"
#include "SpcFileTest.h"
#include "TestFiles.h"

#include <QtCore/QDir>

using namespace spcfile;

namespace {

// Runs the program's text, MSA and SPC writers and readers against an independent tool. In one
// direction the tool writes a file and SpcBuffReadTxt or GramsSpcListHeader reads it. In the
// other, Spectrum fills a row of the graph buffer, a SpcBuffWrite function saves it and the tool's
// JSON answer is compared. The readers and writers return -1 for success and 0 for a refusal. Many
// cases change the global decimal separator, so the fixture keeps the value it found and puts it
// back after each test.
class SpcTextFileTest : public SpcFileFixture {
protected:
    void TearDown() override
    {
        // The separator belongs to the whole process, so a test that ends with a comma would
        // otherwise change how later tests read and write numbers.
        FormatSettings.DecimalSeparator = Saved;
        SpcFileFixture::TearDown();
    }
    // Taken while the fixture object is built, which gtest does anew for each test and before its
    // body runs, so it holds the value from before any change.
    QChar Saved = FormatSettings.DecimalSeparator;
    // A spectrum of the graph buffer with texts.
    int32_t Spectrum(const std::vector<double> &Y, const std::vector<double> &X)
    {
        const int32_t h = SpcBuffGetHandle();
        // The texts below are addressed by the index AddSpc returns, so the spectrum has to exist
        // before they are set.
        const int32_t s = AddSpc(h, 0, Y, X);
        SpcDataBuffSetSpcName(h, 0, s, "probe.spt");
        SpcDataBuffSetComment(h, 0, s, "first try");
        SpcDataBuffSetUnitX(h, 0, s, "eV");
        SpcDataBuffSetUnitY(h, 0, s, "Counts");
        return s;
    }
};

// Each of the six files is read under both separators, twelve reads in all, and must give the same
// numbers each time: the result may not depend on the program's own setting.
TEST_F(SpcTextFileTest, ReadsTheToolsTextFilesOfEveryKind)
{
    const int32_t h = SpcBuffGetHandle();
    for (const QChar Sep : {QChar('.'), QChar(',')}) {
        FormatSettings.DecimalSeparator = Sep;
        for (const char *Case : {"ansi", "wide", "tabs", "semicolons", "commas", "longline"}) {
            SCOPED_TRACE(std::string(Case) + " " + char(Sep.unicode()));
            const QString F = Path(QString("%1.txt").arg(Case));
            Tool({"txt-write", F, Case});
            testutil::KeepAsSeed(F, QString("tool_%1.txt").arg(Case));
            // Goes in as -1 and comes back as the index of the spectrum just added. The spectra
            // pile up in the package, so the checks must use this index and not a fixed one.
            int32_t Spc = -1;
            ASSERT_EQ(SpcBuffReadTxt(h, 0, Spc, F), -1);
            EXPECT_EQ(Xs(h, 0, Spc), (std::vector<double>{1.5, 2.5, 3.5}));
            EXPECT_EQ(Ys(h, 0, Spc), (std::vector<double>{10, 20, 30}));
            EXPECT_EQ(SpcDataBuffGetSpcName(h, 0, Spc), QString("%1.txt").arg(Case));
            // Values keep their case in both code forms.
            EXPECT_EQ(SpcDataBuffGetUnitX(h, 0, Spc), "eV");
            EXPECT_EQ(SpcDataBuffGetComment(h, 0, Spc), "a Comment here");
        }
    }
}

TEST_F(SpcTextFileTest, KeysCountOnlyInTheirPlace)
{
    const int32_t h = SpcBuffGetHandle();
    // A key part naming another key does not stand for it.
    const QString C = Path("caption.txt");
    Tool({"txt-write", C, "caption"});
    int32_t Spc = -1;
    ASSERT_EQ(SpcBuffReadTxt(h, 0, Spc, C), -1);
    EXPECT_EQ(SpcDataBuffGetComment(h, 0, Spc), "real");
    // Refused: the count on line 21, a count the lines cannot hold, a count
    // that is no whole number. Nothing is added.
    for (const char *Case : {"late", "toomany", "notint"}) {
        SCOPED_TRACE(Case);
        const QString F = Path(QString("%1.txt").arg(Case));
        Tool({"txt-write", F, Case});
        testutil::KeepAsSeed(F, QString("tool_%1.txt").arg(Case));
        int32_t S = -1;
        // A refusal returns 0 and leaves the package alone, so the count stays at the one spectrum
        // read from caption.txt.
        EXPECT_EQ(SpcBuffReadTxt(h, 0, S, F), 0);
        EXPECT_EQ(SpcDataBuffGetSpcCount(h, 0), 1);
    }
    // The lookup ignores case, so "unitx" finds "UnitX", and it strips the blanks and the closing
    // semicolon: "  keV ; " gives "keV". The third line has no equals sign and therefore does not
    // count as a key.
    const QStringList Lines{"Caption=a", "UnitX =  keV ; ", "NumberPoints 7"};
    QString V;
    ASSERT_TRUE(TxtD1FindKey(Lines, "unitx", V));
    EXPECT_EQ(V, "keV");
    EXPECT_FALSE(TxtD1FindKey(Lines, "NumberPoints", V));
}

TEST_F(SpcTextFileTest, NumberLinesAndColumnOrders)
{
    struct Case {
        const char *Line;
        QChar Sep;
        bool Ok;
    };
    // Two numbers are wanted from each line. With a point as separator " 1,5  2,5 x" still gives
    // 1.5 and 2.5, and the text after the second number is ignored. "1,2,3" is refused, as are
    // lines that yield only one number.
    const Case Cases[] = {{"1.5;2.5", '.', true},    {"1.5\t2.5", '.', true}, {" 1,5  2,5 x", '.', true},
                          {"1,5 2.5", ',', true},    {"1,2,3", '.', false},   {"1.5", '.', false},
                          {"1.5 abc", '.', false}};
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Line);
        FormatSettings.DecimalSeparator = C.Sep;
        std::vector<double> V;
        ASSERT_EQ(TxtD1ParseLine(C.Line, 2, V), C.Ok);
        if (C.Ok) {
            EXPECT_EQ(V, (std::vector<double>{1.5, 2.5}));
        }
    }
    const std::pair<int32_t, const char *> Orders[] = {{1, "XXX"}, {2, "YYY"},  {3, "XYXYXY"}, {4, "XYYY"},
                                                       {5, "IYYY"}, {6, "IXXX"}, {7, "IXYXYXY"}, {8, "IXYYY"},
                                                       {9, ""},     {0, ""}};
    for (const auto &[Type, Want] : Orders)
        EXPECT_EQ(TxtD1Order(3, Type), Want) << Type;
    // No curves give no order, even for a valid type.
    EXPECT_EQ(TxtD1Order(0, 3), "");
    EXPECT_TRUE(TxtD1OrderValid("ix y"));
    EXPECT_FALSE(TxtD1OrderValid("XIY"));
    EXPECT_FALSE(TxtD1OrderValid("  "));
}

TEST_F(SpcTextFileTest, WrittenTextIsReadByTheToolAndBack)
{
    // Written with a comma and, further down, read with a point, so the way back works only if the
    // reader copes with a separator other than the current one.
    FormatSettings.DecimalSeparator = ',';
    const int32_t s = Spectrum({0.001, 1234567.0, -2.5}, {0.5, 1.0, 1.5});
    const QString F = Path("out.txt");
    ASSERT_EQ(SpcBuffWriteTxt(F, SpcBuffGetHandle(), 0, s), -1);
    testutil::KeepAsSeed(F, "written.txt");
    FormatSettings.DecimalSeparator = '.';
    const QJsonObject J = ToolJson({"txt-read", F});
    // The six key lines in order, then one line a point.
    QStringList Order;
    for (const QJsonValue &K : J["order"].toArray())
        Order << K.toString();
    // The sequence is compared as well as the set of keys, so a writer that moves a line fails
    // here.
    EXPECT_EQ(Order, (QStringList{"Caption", "Comment", "NumberPoints", "UnitX", "UnitY", "COLUMNORDER"}));
    EXPECT_EQ(J["keys"].toObject()["COLUMNORDER"].toString(), "XY");
    EXPECT_EQ(J["keys"].toObject()["UnitX"].toString(), "eV");
    const QJsonArray Rows = J["rows"].toArray();
    ASSERT_EQ(Rows.size(), 3);
    EXPECT_EQ(JsonList(Rows[1]), (std::vector<double>{1.0, 1234567.0}));
    const QByteArray Bytes = testutil::ReadFileBytes(F);
    // Checks the raw bytes, which the tool's parsed rows would hide: CR LF line ends, two blanks
    // between the columns and the program's comma in the numbers.
    EXPECT_TRUE(Bytes.contains("\r\n0,5  0,001\r\n")) << Bytes.toStdString();

    // Read back with a point as separator: the singles come back exactly.
    int32_t Back = -1;
    ASSERT_EQ(SpcBuffReadTxt(SpcBuffGetHandle(), 0, Back, F), -1);
    // 0.001 has no exact single, so the expected value is the single widened to double. The other
    // two are exact in single precision and can be written as they are.
    EXPECT_EQ(Ys(SpcBuffGetHandle(), 0, Back), (std::vector<double>{double(0.001f), 1234567.0, -2.5}));
    EXPECT_EQ(Xs(SpcBuffGetHandle(), 0, Back), (std::vector<double>{0.5, 1.0, 1.5}));
    EXPECT_EQ(SpcDataBuffGetComment(SpcBuffGetHandle(), 0, Back), "first try");
}

TEST_F(SpcTextFileTest, MsaFollowsThePublishedLayout)
{
    // A comma is set on purpose: the numbers in an MSA file must have points whatever the program
    // uses.
    FormatSettings.DecimalSeparator = ',';
    const int32_t s = Spectrum({1.5, -0.25}, {10, 12.5});
    const QString F = Path("out.msa");
    ASSERT_EQ(SpcBuffWriteMsa(F, SpcBuffGetHandle(), 0, s), -1);
    const QJsonObject J = ToolJson({"msa-read", F});
    EXPECT_EQ(J["raw"].toArray()[0].toString(), "#FORMAT        : EMSA/MAS Spectral Data File");
    QStringList Keys;
    // The map serves the lookups by key, but it would swallow a repeated key and lose the order.
    // The list beside it keeps both for the comparison.
    std::map<QString, QString> V;
    for (const QJsonValue &K : J["keys"].toArray()) {
        Keys << K.toArray()[0].toString();
        V[K.toArray()[0].toString()] = K.toArray()[1].toString();
    }
    EXPECT_EQ(Keys, (QStringList{"#FORMAT", "#VERSION", "#TITLE", "#COMMENT", "#DATE", "#TIME", "#OWNER", "#NPOINTS",
                                 "#NCOLUMNS", "#XUNITS", "#YUNITS", "#DATATYPE", "#XPERCHAN", "#OFFSET", "#SPECTRUM",
                                 "#ENDOFDATA"}));
    EXPECT_EQ(V["#TITLE"], "probe.spt");
    EXPECT_EQ(V["#NPOINTS"], "2");
    EXPECT_EQ(V["#DATE"], "");
    // Two points at 10 and 12.5 give a step of (12.5 - 10) / 1 = 2.5, and the offset is the first
    // X, 10.
    EXPECT_EQ(V["#XPERCHAN"], "2.500000000E+000");
    EXPECT_EQ(V["#OFFSET"], "1.000000000E+001");
    const QJsonArray P = J["points"].toArray();
    ASSERT_EQ(P.size(), 2);
    EXPECT_EQ(JsonList(P[1]), (std::vector<double>{12.5, -0.25}));
    EXPECT_TRUE(testutil::ReadFileBytes(F).contains("1.000000000E+001, 1.500000000E+000\r\n"));
    // The program's separator is left as it was.
    EXPECT_EQ(FormatSettings.DecimalSeparator, QChar(','));
}

TEST_F(SpcTextFileTest, MsaStepOfOnePointAndOfSharedX)
{
    // One point: no step.
    const int32_t s = Spectrum({3}, {7});
    const QString F = Path("one.msa");
    ASSERT_EQ(SpcBuffWriteMsa(F, SpcBuffGetHandle(), 0, s), -1);
    std::map<QString, QString> V;
    for (const QJsonValue &K : ToolJson({"msa-read", F})["keys"].toArray())
        V[K.toArray()[0].toString()] = K.toArray()[1].toString();
    // One point leaves no interval to divide by, so the step must be written as zero and not as
    // the result of a division by zero.
    EXPECT_EQ(V["#XPERCHAN"], "0.000000000E+000");
    EXPECT_EQ(V["#OFFSET"], "7.000000000E+000");

    // A spectrum without an X of its own: the step of the X its data use.
    const int32_t h = SpcDataBuffCreate(1, 0, 0, BDT_FLOAT32);
    SpcDataBuffSetClbrMode(h, SDB_CM_SINGLE);
    AddSpc(h, 0, {1, 2, 3}, {100, 150, 200});
    const int32_t t = AddSpc(h, 0, {4, 5, 6});
    const QString G = Path("shared.msa");
    ASSERT_EQ(SpcBuffWriteMsa(G, h, 0, t), -1);
    // Emptied so that a key absent from the second file cannot pass with the value left from the
    // first.
    V.clear();
    const QJsonObject J = ToolJson({"msa-read", G});
    for (const QJsonValue &K : J["keys"].toArray())
        V[K.toArray()[0].toString()] = K.toArray()[1].toString();
    // The step is 50, from the X of the first spectrum, and the third point pairs that X, 200,
    // with the second spectrum's own Y, 6.
    EXPECT_EQ(V["#XPERCHAN"], "5.000000000E+001");
    EXPECT_EQ(JsonList(J["points"].toArray()[2]), (std::vector<double>{200, 6}));
}

TEST_F(SpcTextFileTest, SpcIsReadByStructWithTheDateUnitAndComment)
{
    // The header carries the time of writing, so the clock is pinned to get a date field that can
    // be compared with a constant.
    PlatSetFixedNow(PlatDateTimeFromQt(QDateTime(QDate(2020, 3, 5), QTime(14, 7))));
    const int32_t Saved = DefMetricUnit;
    // The unit is a global that the writer puts into the header: the 3 set here is expected again
    // as xtype and as nanometers in the listing.
    DefMetricUnit = 3;
    const int32_t s = Spectrum({1, 2.5, 3}, {10, 20, 30});
    // 150 characters: the field keeps 129 and its zero.
    SpcDataBuffSetComment(SpcBuffGetHandle(), 0, s, QByteArray(150, 'c'));
    const QString F = Path("out.spc");
    const int32_t R = SpcBuffWriteGrams(F, SpcBuffGetHandle(), 0, s);
    // Clock and unit are put back before the ASSERT below, because a failing ASSERT leaves the
    // test at once and would carry both into later tests.
    PlatSetFixedNow(0);
    DefMetricUnit = Saved;
    ASSERT_EQ(R, -1);
    testutil::KeepAsSeed(F, "written.spc");
    const QJsonObject J = ToolJson({"spc-read", F});
    // 512 bytes of header, 32 of subheader and three Y singles of 4 bytes: 512 + 32 + 12 = 556.
    // Stored X values would add another 12, so the X axis rests on the first and last value and
    // the point count.
    EXPECT_EQ(J["size"].toInt(), 556);
    EXPECT_EQ(J["version"].toInt(), 0x4B);
    EXPECT_EQ(J["flags"].toInt(), 0);
    EXPECT_EQ(J["npts"].toInt(), 3);
    EXPECT_EQ(J["first"].toDouble(), 10.0);
    EXPECT_EQ(J["last"].toDouble(), 30.0);
    EXPECT_EQ(J["nsub"].toInt(), 1);
    EXPECT_EQ(J["xtype"].toInt(), 3);
    EXPECT_EQ(J["ytype"].toInt(), 4);
    // The date is packed into bits, from the top: year, month (4 bits), day (5), hour (5), minute
    // (6). For 5 March 2020, 14:07 that is 2020 * 1048576 + 3 * 65536 + 5 * 2048 + 14 * 64 + 7 =
    // 2118331271.
    EXPECT_EQ(J["date"].toDouble(), 2118331271.0);
    EXPECT_EQ(J["comment"].toString(), QString(129, 'c'));
    EXPECT_TRUE(J["method"].toString().startsWith("Pictora Viewer "));
    EXPECT_EQ(JsonList(J["y"]), (std::vector<double>{1, 2.5, 3}));
    EXPECT_EQ(JsonList(J["sub"]), std::vector<double>(32, 0.0));

    // The listing of our own file.
    QStringList Lines;
    ASSERT_TRUE(GramsSpcListHeader(F, Lines));
    ASSERT_EQ(Lines.size(), 29);
    EXPECT_EQ(Lines[0], "Flag bits:  (00)");
    EXPECT_EQ(Lines[1], "Version  : 4B");
    EXPECT_EQ(Lines[3], "Fraction scaling exponent: 128");
    EXPECT_EQ(Lines[8], "X axis units: Nanometers (nm) (3)");
    EXPECT_EQ(Lines[9], "Y axis units: Counts (4)");
    EXPECT_EQ(Lines[12], "Date/Time: 5.03.2020 14: 7");
    EXPECT_EQ(Lines[16], "Comment: " + QString(129, 'c'));
}

TEST_F(SpcTextFileTest, SpcRefusesWhatItCannotWriteAndListsForeignHeaders)
{
    // No X to write from: refused, the old file kept.
    const int32_t h = SpcDataBuffCreate(1, 0, 0, BDT_FLOAT32);
    SpcDataBuffSetClbrMode(h, SDB_CM_NONE);
    const int32_t NoX = AddSpc(h, 0, {1, 2});
    const QString F = Path("empty.spc");
    // The old content shows that a refusal is decided before the target is opened for writing.
    // Otherwise the file would come back empty.
    testutil::WriteFileBytes(F, "old");
    EXPECT_EQ(SpcBuffWriteGrams(F, h, 0, NoX), 0);
    // An index past the end is refused in the same way as a spectrum without X.
    EXPECT_EQ(SpcBuffWriteGrams(F, h, 0, 99), 0);
    EXPECT_EQ(testutil::ReadFileBytes(F), "old");

    FormatSettings.DecimalSeparator = ',';
    const QString G = Path("foreign.spc");
    // The flags 0x84 are 0x80 and 0x04 together, listed as TXVALS and TMULTI. The short file below
    // has only 0x04 and so lists TMULTI alone.
    Tool({"spc-header", G, QString::number(0x84), QString::number(2118331271)});
    testutil::KeepAsSeed(G, "tool_header.spc");
    QStringList Lines;
    ASSERT_TRUE(GramsSpcListHeader(G, Lines));
    EXPECT_EQ(Lines[0], "Flag bits: TMULTI / TXVALS (84)");
    EXPECT_EQ(Lines[2], "Instrument technique code: 1");
    // The listing is meant for the user and follows the program's separator, unlike the numbers in
    // an MSA file.
    EXPECT_EQ(Lines[5], "X coordinate of first point: 10,00");
    EXPECT_EQ(Lines[13], "Resolution description: res");
    EXPECT_EQ(Lines[24], "Method/program/data filename: method");
    // A short file lists zeros for what it lacks; a missing one lists nothing.
    const QString S = Path("short.spc");
    testutil::WriteFileBytes(S, QByteArray("\x04\x4B", 2));
    ASSERT_TRUE(GramsSpcListHeader(S, Lines));
    EXPECT_EQ(Lines[0], "Flag bits: TMULTI /  (04)");
    EXPECT_EQ(Lines[4], "Number of points: 0");
    // Lines still holds the listing of the short file, so the check after this one proves that a
    // failed call empties it.
    EXPECT_FALSE(GramsSpcListHeader(Path("missing.spc"), Lines));
    EXPECT_TRUE(Lines.isEmpty());
}

} // namespace
