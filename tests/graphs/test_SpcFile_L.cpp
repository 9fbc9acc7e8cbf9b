// SPT files: what we write is read by an independent walker (tags, strips,
// markers, singles), what it writes we read (each calibration type, markers,
// several pages), and damaged files change nothing.
#include "files/Tiff_H.h"
#include "graphs/SpcFile_L.h"
#include "SpcFileTest.h"
#include "TestFiles.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>

#include <cmath>
#include <limits>

using namespace spcfile;

namespace {

// Each test fills a spectrum buffer or has the outside tool write a file, passes it through
// SpcFileWrite or SpcFileRead, and compares the result with values worked out by hand. SpcFileRead
// takes its start index in Spc, where -1 appends and any other value reads over from that
// spectrum, and leaves the index of the last spectrum read there. Order matters inside a test,
// since later indices count on the spectra earlier steps added.
class SpcFileTest : public SpcFileFixture {};

TEST_F(SpcFileTest, WrittenPageCarriesTheTagsStripsAndSingles)
{
    const int32_t h = SpcDataBuffCreate(1, 0, 0, BDT_FLOAT64);
    SpcDataBuffSetClbrMode(h, SDB_CM_MULTI);
    // 0.1 has no exact single, so this spectrum shows the narrowing; the other values here are
    // whole and survive it unchanged.
    AddSpc(h, 0, {0.1, 2.0, 3.0}, {10, 20, 30});
    // Spectrum 1 is missing from the list below, so none of its values may turn up in the page.
    AddSpc(h, 0, {5.0, 6.0}, {1.25, 1.5});
    AddSpc(h, 0, {7.0, 8.0, 9.0, 10.0}, {4, 3, 2, 1});
    SpcDataBuffSetUnitX(h, 0, 1, "eV");
    TOprSpcHdr P;
    // The header is fetched, changed in one field and set again, which leaves its other fields as
    // they were.
    SpcDataBuffGetPkgHdr(h, 0, P);
    P.stMltSpcName = "pkg";
    SpcDataBuffSetPkgHdr(h, 0, P);
    // Spectra 2 and 0, in that order.
    const int32_t List[] = {2, 0};
    const QString F = Path("a.spt");
    ASSERT_TRUE(SpcFileWrite(F, h, 0, 1, List));
    testutil::KeepAsSeed(F, "written_multi.spt");

    const QJsonObject J = ToolJson({"spt-read", F});
    const QJsonObject Pg = J["pages"].toArray()[0].toObject();
    // Count-0 entries (StripByteCounts, no markers) are left out.
    const std::vector<double> Tags = JsonList(Pg["tags"]);
    // The whole list is compared, so one tag too many, one missing or a different order fails.
    EXPECT_EQ(Tags, (std::vector<double>{273, 40000, 40001, 40055, 45001, 45003, 45027}));
    EXPECT_EQ(JsonList(Pg["sig"]), (std::vector<double>{574916863, 2, 555000}));
    EXPECT_EQ(Pg["n"].toInt(), 2);
    EXPECT_EQ(Pg["clbr"].toInt(), 1);
    EXPECT_EQ(Pg["name"].toString(), "pkg");
    const QJsonArray Hdrs = Pg["hdrs"].toArray();
    // Lengths come in list order, not buffer order: spectrum 2 with its 4 points is first, then
    // spectrum 0 with 3.
    EXPECT_EQ(Hdrs[0].toObject()["len"].toInt(), 4);
    EXPECT_EQ(Hdrs[1].toObject()["len"].toInt(), 3);
    EXPECT_EQ(JsonList(Pg["y"].toArray()[0]), (std::vector<double>{7, 8, 9, 10}));
    // Values pass through single precision.
    EXPECT_EQ(JsonList(Pg["y"].toArray()[1])[0], double(0.1f));
    EXPECT_EQ(JsonList(Pg["x"].toArray()[1]), (std::vector<double>{10, 20, 30}));
    // The strips end the file.
    EXPECT_EQ(Pg["end"].toInt(), J["size"].toInt());
}

// Spectra longer than the pieces the values pass in, from and into arrays
// of singles and of doubles, appended or read over an existing spectrum.
TEST_F(SpcFileTest, LongSpectraRoundTripInEitherValueType)
{
    constexpr int32_t n = 150001;
    std::vector<double> Y(n), X(n);
    for (int32_t i = 0; i < n; ++i) {
        // Y runs in quarters up to 37493 and X in halves up to 75000, all exact in single
        // precision. The file stores singles, so only such values allow exact comparison for both
        // buffer types.
        Y[size_t(i)] = i * 0.25 - 7;
        X[size_t(i)] = i * 0.5;
    }
    const std::vector<double> Y1{1, 2, 3}, X1{4, 5, 6};
    for (const TBuffDataType WriteType : {BDT_FLOAT32, BDT_FLOAT64}) {
        SCOPED_TRACE(int(WriteType));
        const int32_t h = SpcDataBuffCreate(1, 0, 0, WriteType);
        SpcDataBuffSetClbrMode(h, SDB_CM_MULTI);
        AddSpc(h, 0, Y1, X1);
        AddSpc(h, 0, Y, X);
        // The long spectrum goes first, so the short one is found only if the offsets after the
        // long data are right.
        const int32_t List[] = {1, 0};
        const QString F = Path("long.spt");
        ASSERT_TRUE(SpcFileWrite(F, h, 0, 1, List));
        const QJsonObject Pg = ToolJson({"spt-read", F})["pages"].toArray()[0].toObject();
        EXPECT_EQ(JsonList(Pg["y"].toArray()[0]), Y);
        EXPECT_EQ(JsonList(Pg["x"].toArray()[0]), X);
        EXPECT_EQ(JsonList(Pg["y"].toArray()[1]), Y1);
        EXPECT_EQ(JsonList(Pg["x"].toArray()[1]), X1);
        SpcDataBuffFree(h);

        struct Read {
            TBuffDataType Type;
            int32_t At; // -1 appends after one spectrum, 0 reads over it
        };
        // Both value types are tried in both ways of reading, against the files written from each
        // type, which makes eight reads in all.
        for (const Read &R : {Read{BDT_FLOAT32, -1}, Read{BDT_FLOAT64, -1}, Read{BDT_FLOAT64, 0}, Read{BDT_FLOAT32, 0}}) {
            SCOPED_TRACE(int(R.Type) * 10 + R.At);
            const int32_t g = SpcDataBuffCreate(1, 0, 0, R.Type);
            SpcDataBuffSetClbrMode(g, SDB_CM_MULTI);
            // The spectrum already there is 5 points longer than the file's and holds 9 and 8.
            // Read over, it has to shrink to n points; appended after, it must not lend its values
            // to the new one.
            AddSpc(g, 0, std::vector<double>(n + 5, 9.0), std::vector<double>(n + 5, 8.0));
            int32_t Spc = R.At;
            ASSERT_TRUE(SpcFileRead(F, g, 0, Spc));
            // Appending leaves the old spectrum at 0, so the file's two land at 1 and 2; reading
            // over puts them at 0 and 1.
            const int32_t First = R.At < 0 ? 1 : 0;
            EXPECT_EQ(Spc, First + 1);
            EXPECT_EQ(Ys(g, 0, First), Y);
            EXPECT_EQ(Xs(g, 0, First), X);
            EXPECT_EQ(Ys(g, 0, First + 1), Y1);
            EXPECT_EQ(Xs(g, 0, First + 1), X1);
            SpcDataBuffFree(g);
        }
    }
}

TEST_F(SpcFileTest, SharedAndNoCalibrationStoreOneOrNoXArray)
{
    // XArrays is the number of X arrays the page has to hold for its two spectra, and Type the
    // calibration number stored with them.
    struct Case {
        TSBClbrMode Mode;
        int32_t Type;
        size_t XArrays;
    };
    // Two buffer modes share stored type 2, so the file does not tell a single calibration from a
    // buffer-wide one.
    for (const Case &C : {Case{SDB_CM_NONE, 0, 0}, Case{SDB_CM_SINGLE, 2, 1}, Case{SDB_CM_BUFFER, 2, 1}}) {
        SCOPED_TRACE(C.Type);
        const int32_t h = SpcDataBuffCreate(1, 0, 0, BDT_FLOAT32);
        SpcDataBuffSetClbrMode(h, C.Mode);
        AddSpc(h, 0, {1, 2, 3}, {0.5, 1, 1.5});
        // This spectrum is given no X of its own; under both type 2 modes the page still holds
        // just the one array of the first.
        AddSpc(h, 0, {4, 5, 6});
        const int32_t List[] = {0, 1};
        const QString F = Path("m.spt");
        ASSERT_TRUE(SpcFileWrite(F, h, 0, 1, List));
        const QJsonObject Pg = ToolJson({"spt-read", F})["pages"].toArray()[0].toObject();
        EXPECT_EQ(Pg["clbr"].toInt(), C.Type);
        // The count is asserted before the array is indexed, so a wrong number of arrays ends the
        // test here.
        ASSERT_EQ(size_t(Pg["x"].toArray().size()), C.XArrays);
        if (C.XArrays) {
            EXPECT_EQ(JsonList(Pg["x"].toArray()[0]), (std::vector<double>{0.5, 1, 1.5}));
        }
        SpcDataBuffFree(h);
    }
}

TEST_F(SpcFileTest, MarkersRoundTripThroughTheIndependentReader)
{
    const int32_t h = SpcBuffGetHandle();
    AddSpc(h, 0, {1, 2, 3}, {1, 2, 3});
    AddSpc(h, 0, {4, 5}, {1, 2});
    {
        // The braces limit the write session to this one put, so it is over before the file is
        // written.
        const TArrSession S(SpcDataBuffGetArr(h, 0, 0, SDB_KIND_MRK), ArrSessionWrite);
        SpcDataBuffPutMarker(h, 0, 0, 2, {SpcMrkPeak | SpcMrkInscription, "Cu-L"});
    }
    const int32_t List[] = {0, 1};
    const QString F = Path("mk.spt");
    ASSERT_TRUE(SpcFileWrite(F, h, 0, 1, List));
    const QJsonObject Pg = ToolJson({"spt-read", F})["pages"].toArray()[0].toObject();
    const QJsonArray M = Pg["markers"].toArray();
    // There is one marker list for each spectrum, even for the second, whose list is empty.
    ASSERT_EQ(M.size(), 2);
    // A marker record reads as point, flags, text. Here that is point 2, then 5 for the peak and
    // inscription flags together, then the inscription.
    EXPECT_EQ(M[0].toArray()[0].toArray()[0].toInt(), 2);
    EXPECT_EQ(M[0].toArray()[0].toArray()[1].toInt(), 5);
    EXPECT_EQ(M[0].toArray()[0].toArray()[2].toString(), "Cu-L");
    EXPECT_TRUE(M[1].toArray().isEmpty());

    // Markers never opened are neither opened to be written nor on reading.
    EXPECT_FALSE(SpcDataBuffMarkersOpened(h, 0, 1));
    // Read back after the two spectra: markers land on the new ones.
    int32_t Spc = -1;
    ASSERT_TRUE(SpcFileRead(F, h, 0, Spc));
    // Spectra 0 and 1 were there already, so the two appended ones are 2 and 3, and Spc names the
    // last.
    EXPECT_EQ(Spc, 3);
    // Spectrum 3 is the copy of spectrum 1, which had no markers in the file.
    EXPECT_FALSE(SpcDataBuffMarkersOpened(h, 0, 3));
    const TArrSession S(SpcDataBuffGetArr(h, 0, 2, SDB_KIND_MRK), ArrSessionRead);
    TSpcMarkerItem Item;
    ASSERT_TRUE(SpcDataBuffGetMarker(h, 0, 2, 2, Item));
    EXPECT_EQ(Item.dwMrkFlag, uint32_t(SpcMrkPeak | SpcMrkInscription));
    EXPECT_EQ(Item.stInscription, "Cu-L");
}

// Doubles outside single range narrow as the array copy narrows them, and a
// spectrum read over loses the markers it had.
TEST_F(SpcFileTest, DoublesNarrowAsCopiedAndReadOverSpectraLoseTheirMarkers)
{
    const int32_t h = SpcDataBuffCreate(1, 0, 0, BDT_FLOAT64);
    SpcDataBuffSetClbrMode(h, SDB_CM_MULTI);
    // The first three values exceed what a single can hold, one of them negative; NaN, 0.1 and -7
    // cover no number, rounding and an exact value.
    const std::vector<double> Y{1e39, -1e300, 3.5e38, std::numeric_limits<double>::quiet_NaN(), 0.1, -7};
    AddSpc(h, 0, Y, {1, 2, 3, 4, 5, 1e40});
    TArrOwner Narrow(int32_t(Y.size()), 1, 1, itFloat32);
    // The array copy supplies the expected values, so the test ties the file's narrowing to that
    // routine and not to a second set of rules written here.
    ASSERT_TRUE(ArrCopySameCount(Narrow.Handle(), SpcDataBuffGetArr(h, 0, 0, SDB_KIND_Y)));
    const std::vector<double> Want = ArrValues(Narrow.Handle());
    const int32_t List[] = {0};
    const QString F = Path("narrow.spt");
    ASSERT_TRUE(SpcFileWrite(F, h, 0, 1, List));
    {
        // The marker is set after the file was written. The file therefore has none, and the read
        // has to wipe this one rather than leave it on the new values.
        const TArrSession S(SpcDataBuffGetArr(h, 0, 0, SDB_KIND_MRK), ArrSessionWrite);
        SpcDataBuffPutMarker(h, 0, 0, 1, {SpcMrkPeak, "old"});
    }
    int32_t Spc = 0;
    ASSERT_TRUE(SpcFileRead(F, h, 0, Spc));
    EXPECT_EQ(SpcDataBuffGetSpcCount(h, 0), 1);
    const std::vector<double> Got = Ys(h, 0, 0);
    ASSERT_EQ(Got.size(), Want.size());
    for (size_t i = 0; i < Want.size(); ++i) {
        // NaN is unequal to itself, so this point needs its own check.
        if (std::isnan(Want[i]))
            EXPECT_TRUE(std::isnan(Got[i])) << i;
        else
            EXPECT_EQ(Got[i], Want[i]) << i;
    }
    // This pins the limit itself: 1e39 becomes 3.4e38 as a single, not infinity. The comparison
    // above would pass with any limit the two routines share.
    EXPECT_EQ(Got[0], double(3.4e38f));
    EXPECT_EQ(Xs(h, 0, 0).back(), double(3.4e38f));
    const TArrSession S(SpcDataBuffGetArr(h, 0, 0, SDB_KIND_MRK), ArrSessionRead);
    TSpcMarkerItem Item;
    ASSERT_TRUE(SpcDataBuffGetMarker(h, 0, 0, 1, Item));
    EXPECT_EQ(Item.dwMrkFlag, 0u);
    SpcDataBuffFree(h);
}

TEST_F(SpcFileTest, ReadsEachCalibrationTypeOfTheIndependentWriter)
{
    struct Case {
        const char *Name;
        // The expected values and X of the two spectra each tool file holds, in file order.
        std::vector<double> Y0, X0, Y1, X1;
        uint32_t Clbr;
    };
    const Case Cases[] = {
        // Unstored X: channel numbers.
        {"type0", {1.5, 2.5, 3.5}, {1, 2, 3}, {10, 20}, {1, 2}, 0},
        {"type1", {1.5, 2.5, 3.5}, {0.5, 1, 1.5}, {10, 20}, {7, 8}, 1},
        // The one stored X serves every spectrum of its length.
        {"type2", {1.5, 2.5, 3.5}, {100, 200, 300}, {4, 5, 6}, {100, 200, 300}, 2},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        // Starting the buffer afresh puts each file's spectra at 0 and 1. Without it the second
        // file would be appended at 2 and the fixed indices below would read the first file again.
        SpcBuffDone();
        SpcBuffInit();
        const int32_t h = SpcBuffGetHandle();
        const QString F = Path("b.spt");
        Tool({"spt-write", F, C.Name});
        testutil::KeepAsSeed(F, QString("tool_%1.spt").arg(C.Name));
        int32_t Spc = -1;
        ASSERT_TRUE(SpcFileRead(F, h, 0, Spc));
        EXPECT_EQ(Spc, 1);
        EXPECT_EQ(Ys(h, 0, 0), C.Y0);
        EXPECT_EQ(Xs(h, 0, 0), C.X0);
        EXPECT_EQ(Ys(h, 0, 1), C.Y1);
        EXPECT_EQ(Xs(h, 0, 1), C.X1);
        // The first spectrum takes the bare file name; the next gets its number before the
        // extension.
        EXPECT_EQ(SpcDataBuffGetSpcName(h, 0, 0), "b.spt");
        EXPECT_EQ(SpcDataBuffGetSpcName(h, 0, 1), "b_1.spt");
        // The texts a file brings are emptied.
        EXPECT_TRUE(SpcDataBuffGetUnitX(h, 0, 0).isEmpty());
        // The package header comes from the file too, with its calibration type and name.
        TOprSpcHdr P;
        SpcDataBuffGetPkgHdr(h, 0, P);
        EXPECT_EQ(P.dwClbrType, C.Clbr);
        EXPECT_EQ(P.stMltSpcName, "pkg");
        // The colour rule: the second spectrum's colour follows the first's.
        EXPECT_EQ(SpcDataBuffGetSpcColor(h, 0, 1), SpcBuffNextColor(h, 0, 1));
        EXPECT_NE(SpcDataBuffGetSpcColor(h, 0, 0), SpcDataBuffGetSpcColor(h, 0, 1));
    }
}

TEST_F(SpcFileTest, MarkerRecordsAreCutAndOffSpectrumOnesSkipped)
{
    const int32_t h = SpcBuffGetHandle();
    // Both files are appended to one buffer in this order, so the first fills spectra 0 and 1 and
    // the second starts at 2. The checks below rely on that.
    for (const char *Case : {"markers", "badmarker"}) {
        SCOPED_TRACE(Case);
        const QString F = Path(QString("%1.spt").arg(Case));
        Tool({"spt-write", F, Case});
        testutil::KeepAsSeed(F, QString("tool_%1.spt").arg(Case));
        int32_t Spc = -1;
        ASSERT_TRUE(SpcFileRead(F, h, 0, Spc));
    }
    // markers: spectrum 0 one marker, spectrum 1 two (a 16-character text).
    auto Marker = [&](int32_t s, int32_t i) {
        const TArrSession S(SpcDataBuffGetArr(h, 0, s, SDB_KIND_MRK), ArrSessionRead);
        TSpcMarkerItem Item;
        SpcDataBuffGetMarker(h, 0, s, i, Item);
        return Item;
    };
    EXPECT_EQ(Marker(0, 2).stInscription, "peak");
    EXPECT_EQ(Marker(1, 0).dwMrkFlag, 4u);
    // The text is exactly 16 characters long, the most an inscription holds, and arrives whole.
    EXPECT_EQ(Marker(1, 0).stInscription, "sixteen-chars-xx");
    EXPECT_EQ(Marker(1, 1).dwMrkFlag, 2u);
    // A point with no record in the file reads as flag 0.
    EXPECT_EQ(Marker(0, 0).dwMrkFlag, 0u);
    // badmarker: the record at point 9 of 3 is left out, the next one kept.
    EXPECT_EQ(Marker(2, 1).dwMrkFlag, 1u);
    EXPECT_EQ(Marker(2, 1).stInscription, "ok");
}

TEST_F(SpcFileTest, FirstReadablePageIsReadAndCountCoversAllPages)
{
    const int32_t h = SpcBuffGetHandle();
    const QString F = Path("two.spt");
    Tool({"spt-write", F, "twopages"});
    testutil::KeepAsSeed(F, "tool_twopages.spt");
    // Counting adds up all pages and gives 3, while the read below takes one page only and brings
    // a single spectrum.
    EXPECT_EQ(SpcFileCount(F), 3);
    int32_t Spc = -1;
    ASSERT_TRUE(SpcFileRead(F, h, 0, Spc));
    EXPECT_EQ(SpcDataBuffGetSpcCount(h, 0), 1);

    // A first page whose strips run past the end changes nothing; the second
    // page is read.
    const QString G = Path("bad.spt");
    Tool({"spt-write", G, "badfirst"});
    testutil::KeepAsSeed(G, "tool_badfirst.spt");
    Spc = -1;
    ASSERT_TRUE(SpcFileRead(G, h, 0, Spc));
    // One spectrum came from the first file, so a count of 2 means the damaged page left no
    // spectrum behind.
    EXPECT_EQ(SpcDataBuffGetSpcCount(h, 0), 2);
    EXPECT_EQ(Ys(h, 0, 1), (std::vector<double>{10, 20}));
    EXPECT_EQ(Xs(h, 0, 1), (std::vector<double>{5, 6}));
    TOprSpcHdr P;
    SpcDataBuffGetPkgHdr(h, 0, P);
    // The package name shows which page was taken, apart from the values.
    EXPECT_EQ(P.stMltSpcName, "second");
}

TEST_F(SpcFileTest, DamagedFilesAreRefusedAndChangeNothing)
{
    const int32_t h = SpcBuffGetHandle();
    AddSpc(h, 0, {1, 2}, {1, 2});
    for (const char *Case : {"short", "hugecount", "badcounts"}) {
        SCOPED_TRACE(Case);
        const QString F = Path(QString("%1.spt").arg(Case));
        Tool({"spt-write", F, Case});
        testutil::KeepAsSeed(F, QString("tool_%1.spt").arg(Case));
        // Starting at 0 aims the read at the existing spectrum, where a read that stopped halfway
        // would show as changed values or a changed length.
        int32_t Spc = 0;
        EXPECT_FALSE(SpcFileRead(F, h, 0, Spc));
        // A refused read leaves the caller's index as it was passed in.
        EXPECT_EQ(Spc, 0);
        EXPECT_EQ(SpcDataBuffGetSpcCount(h, 0), 1);
        EXPECT_EQ(Ys(h, 0, 0), (std::vector<double>{1, 2}));
    }
    // Another kind of container, and not a container at all.
    const QString Text = Path("t.spt");
    testutil::WriteFileBytes(Text, "Caption=x\r\n");
    int32_t Spc = -1;
    EXPECT_FALSE(SpcFileRead(Text, h, 0, Spc));
    // A file that cannot be read as a container counts 0 spectra.
    EXPECT_EQ(SpcFileCount(Text), 0);
}

TEST_F(SpcFileTest, OverwriteFromAnIndexAndAppendNaming)
{
    const int32_t h = SpcBuffGetHandle();
    AddSpc(h, 0, {1, 1, 1}, {1, 2, 3});
    // This spectrum has 2 points and the one read over it 3, so the overwrite must also change the
    // length.
    AddSpc(h, 0, {2, 2}, {1, 2});
    // Two dots in the name show that only the last one starts the extension.
    const QString F = Path("c.data.spt");
    Tool({"spt-write", F, "type1"});
    // From index 1: spectrum 1 is overwritten, spectrum 2 is new.
    int32_t Spc = 1;
    ASSERT_TRUE(SpcFileRead(F, h, 0, Spc));
    EXPECT_EQ(Spc, 2);
    EXPECT_EQ(Ys(h, 0, 0), (std::vector<double>{1, 1, 1}));
    EXPECT_EQ(Ys(h, 0, 1), (std::vector<double>{1.5, 2.5, 3.5}));
    EXPECT_EQ(Ys(h, 0, 2), (std::vector<double>{10, 20}));
    // Only the spectra added at the end are renamed: the first added is the
    // file's first.
    EXPECT_EQ(SpcDataBuffGetSpcName(h, 0, 2), "c.data.spt");
    // The folder is dropped and the number goes before the last dot; a name without a dot gets it
    // at the end.
    EXPECT_EQ(SpcFileNumberedName("/x/c.data.spt", 2), "c.data_2.spt");
    EXPECT_EQ(SpcFileNumberedName("/x/noext", 1), "noext_1");
}

TEST_F(SpcFileTest, FailedWriteKeepsTheOldFile)
{
    const int32_t h = SpcBuffGetHandle();
    AddSpc(h, 0, {1, 2}, {1, 2});
    const QString F = Path("keep.spt");
    testutil::WriteFileBytes(F, "old contents");
    // Spectrum 5 does not exist.
    const int32_t List[] = {0, 5};
    EXPECT_FALSE(SpcFileWrite(F, h, 0, 1, List));
    EXPECT_EQ(testutil::ReadFileBytes(F), "old contents");
    // Hidden files are counted too, so a temporary file left by the failed write would make this
    // 2.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    // Two packages written, read back as two pages.
    SpcDataBuffSetPkgCount(h, 2);
    AddSpc(h, 1, {3, 4}, {1, 2});
    // One list serves both packages: spectrum 0 of each is written, one page for each package.
    const int32_t One[] = {0};
    ASSERT_TRUE(SpcFileWrite(F, h, 0, 2, One));
    EXPECT_EQ(SpcFileCount(F), 2);
    EXPECT_EQ(ToolJson({"spt-read", F})["pages"].toArray().size(), 2);
}

} // namespace
