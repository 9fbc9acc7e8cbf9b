// Palettes: standard tables and their reference points, the channel curves,
// palette files (ours read by xmllint, hand-written ones read by us), the
// list with its folder scan and names, and giving a palette to an image.
#include "EventRecorder.h"
#include "MessageBoxDriver.h"
#include "TestBuffers.h"
#include "TestUtil.h"

#include "core/Config_H.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "render/Palette_L.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <gtest/gtest.h>

#include <array>
#include <tuple>

namespace {

using TRGB = std::tuple<int, int, int>;
// Picks the channels by name, so the expected values read as red, green, blue whatever the field
// order of the entry.
TRGB Rgb(const tColorEntry &E) { return {E.R, E.G, E.B}; }

// The standard palettes occupy indexes 0 to 6 once PalListBuild has run; the index is not checked.
const tPalette &Std(int32_t i) { return PalList[size_t(i)]; }

// Lets the tests write points as plain ints. The cast keeps the low eight bits, so coordinates
// have to lie in 0..255.
std::vector<tRefPoint> Pts(std::initializer_list<std::pair<int, int>> L)
{
    std::vector<tRefPoint> R;
    for (auto [x, y] : L)
        R.push_back({uint8_t(x), uint8_t(y)});
    return R;
}

// Creates missing folders and replaces an existing file. The file is closed when F goes out of
// scope, so its content can be read as soon as the call returns.
void WriteText(const QString &Path, const QByteArray &Bytes)
{
    QDir().mkpath(QFileInfo(Path).absolutePath());
    QFile F(Path);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Bytes);
}

// Joined(3, 7) gives "7,7,7". There is no comma at the end, because the reader's result depends on
// the number of parts.
QByteArray Joined(int Count, int Value)
{
    QByteArray S;
    for (int i = 0; i < Count; ++i)
        S += (i ? "," : "") + QByteArray::number(Value);
    return S;
}

// Each test works on a freshly built list and a temporary document folder, so palette files
// written by one test do not reach another.
class PaletteTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The folder is redirected before PalListBuild, which reads the LUT folder below it. The
        // closing slash is needed because paths are made by plain appending.
        FSavedDoc = ProgDocFolder;
        ProgDocFolder = testutil::MakeTempFolder(QStringLiteral("pal")) + QStringLiteral("/");
        PalListBuild();
    }
    void TearDown() override
    {
        // The list is released while the temporary folder is still set; the global path is
        // restored last.
        PalListDone();
        ProgDocFolder = FSavedDoc;
    }
    // The path ends with a slash, so the tests append file names directly and can strip it again
    // by its length.
    QString Lut() const { return PalLutFolder(); }

private:
    QString FSavedDoc;
};

// ---------------------------------------------------------------------------
// Records, standard tables, curves.

TEST_F(PaletteTest, StandardPalettesTheirTablesAndPoints)
{
    // The temporary folder holds no palette files, so the list consists of the standard palettes
    // alone.
    ASSERT_EQ(PalListCount(), 7);
    EXPECT_TRUE(PalListBuilt);
    EXPECT_EQ(Std(0).stName, QStringLiteral("Grey(Standard)"));
    EXPECT_EQ(Std(2).stName, QStringLiteral("Cold Hot(Standard)"));
    for (int32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(Std(i).nType, 0);
        EXPECT_TRUE(Std(i).stFilePath.isEmpty());
    }
    // Single entries are pinned so that a change in rounding shows. The green value 19 at entry 49
    // is looked for again in the XML file written from this palette.
    EXPECT_EQ(Rgb(Std(1).ArrPal[49]), TRGB(128, 19, 0));
    EXPECT_EQ(Rgb(Std(1).ArrPal[224]), TRGB(255, 210, 130));
    EXPECT_EQ(Rgb(Std(2).ArrPal[85]), TRGB(128, 0, 127));
    EXPECT_EQ(Rgb(Std(2).ArrPal[170]), TRGB(255, 126, 0));
    EXPECT_EQ(Rgb(Std(2).ArrPal[171]), TRGB(255, 128, 0));
    EXPECT_EQ(Rgb(Std(3).ArrPal[0]), TRGB(252, 0, 255));
    EXPECT_EQ(Rgb(Std(3).ArrPal[255]), TRGB(255, 0, 0));

    // A straight ramp needs just its two ends as points.
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(Std(0).arrRefPoints[size_t(c)].arrPoints, Pts({{0, 0}, {255, 255}}));
    EXPECT_EQ(Std(4).arrRefPoints[0].arrPoints, Pts({{0, 0}, {255, 255}}));
    // A constant channel keeps two points as well, both at its value.
    EXPECT_EQ(Std(4).arrRefPoints[1].arrPoints, Pts({{0, 0}, {255, 0}}));
    // Numbers of points for red, green and blue. The more a channel bends, the more points it
    // takes to reproduce it.
    const std::array<size_t, 3> Rainbow{6, 7, 5}, Solar{81, 45, 9};
    for (size_t c = 0; c < 3; ++c) {
        EXPECT_EQ(Std(3).arrRefPoints[c].arrPoints.size(), Rainbow[c]) << c;
        EXPECT_EQ(Std(1).arrRefPoints[c].arrPoints.size(), Solar[c]) << c;
    }
    // Table -> points -> table gives the same table for every standard palette.
    for (int32_t i = 0; i < 7; ++i) {
        tPalette P = Std(i);
        // Spoils the table first, so a match can come only from the points and not from values
        // left in the copy.
        for (auto &E : P.ArrPal)
            E = {1, 2, 3};
        // One call writes one channel, so the table is complete after three.
        for (int c = 0; c < 3; ++c)
            PalApplyRefPoints(c, P);
        EXPECT_TRUE(PalTablesEqual(P.ArrPal, Std(i).ArrPal)) << i;
    }
}

TEST(PaletteCurve, KnotsAndSegmentsFromPoints)
{
    std::vector<int32_t> K;
    std::array<int32_t, 256> V{};
    // A flat channel has no bend, yet both ends are knots, since a segment needs two.
    V.fill(7);
    PalFindKnots(V, K);
    EXPECT_EQ(K, (std::vector<int32_t>{0, 255}));
    // The step between neighbours grows by 2 each time, so the 254 inner entries are all bends;
    // with the two ends that makes 256.
    for (size_t i = 0; i < 256; ++i)
        V[i] = int32_t(i * i); // bends everywhere
    PalFindKnots(V, K);
    // K still held two knots from the first call. Appending would give 258, so this also shows
    // that the list is replaced.
    EXPECT_EQ(K.size(), 256u);

    struct Case {
        std::vector<tRefPoint> Points;
        std::vector<std::pair<int, int>> Entries; // index, red value
    };
    // Worked values: 128 * 100 / 255 = 50.2 gives 50 and 254 gives 99.6, so 100. On the peak,
    // entry 64 is 127.5, rounded to 128, and entry 129 is 255 - 255 / 127 = 252.99, so 253. With
    // equal x at 100 the following segment writes 40 over the earlier 110.
    const Case Cases[] = {
        // Not an integer slope: the entries follow the rounded line and reach the point.
        {Pts({{0, 0}, {255, 100}}), {{0, 0}, {128, 50}, {254, 100}, {255, 100}}},
        // Down-going segment ends on its point (0, not 1).
        {Pts({{0, 0}, {128, 255}, {255, 0}}), {{64, 128}, {128, 255}, {129, 253}, {255, 0}}},
        // Equal x: the pair writes its first point, the table stays whole.
        {Pts({{0, 10}, {100, 110}, {100, 40}, {255, 40}}), {{50, 60}, {100, 40}, {200, 40}}},
        // A pair running backwards writes nothing.
        {Pts({{0, 0}, {200, 200}, {100, 0}}), {{100, 100}, {200, 200}, {255, 9}}},
        // One point or none: the channel is left alone.
        {Pts({{10, 200}}), {{10, 9}, {0, 9}}},
        {{}, {{0, 9}}},
    };
    for (const Case &C : Cases) {
        tPalette P;
        // The 9 marks entries that were not written, which is what the backward pair and the
        // single point are checked by.
        for (auto &E : P.ArrPal)
            E = {9, 9, 9};
        P.arrRefPoints[0].arrPoints = C.Points;
        PalApplyRefPoints(0, P);
        // Points were set for channel 0 only, so red is what changes.
        for (auto [i, v] : C.Entries)
            EXPECT_EQ(P.ArrPal[size_t(i)].R, v) << "entry " << i << " of case " << &C - Cases;
        EXPECT_EQ(P.ArrPal[0].G, 9); // other channels untouched
    }
}

TEST(PaletteCurve, FillAndBars)
{
    tArrPal T{};
    // Colour numbers carry red in the lowest byte: 255 is pure red and 65535 is red with green.
    // The rendered pixels have blue there instead.
    PalFillColor(T, 255);
    EXPECT_EQ(Rgb(T[0]), TRGB(255, 0, 0));
    PalFillColor(T, 65535);
    EXPECT_EQ(Rgb(T[255]), TRGB(255, 255, 0));

    // Grey over a 32-pixel item: the bar lies one pixel in from every edge.
    tArrPal Grey{};
    for (size_t i = 0; i < 256; ++i)
        Grey[i] = {uint8_t(i), uint8_t(i), uint8_t(i)};
    // Two pixels wider than the 256 entries: less the margins, entry 0 falls on column 1 and entry
    // 255 on column 256.
    QImage Item(256 + 2, 32, QImage::Format_RGB32);
    // A background that is not grey cannot be confused with a colour of the bar.
    Item.fill(qRgb(1, 2, 3));
    QPainter Pn(&Item);
    PalDrawToCanvas(&Pn, Item.rect(), Grey);
    // Painting has to be finished before the image's pixels are read.
    Pn.end();
    EXPECT_EQ(Item.pixel(0, 10), qRgb(1, 2, 3));
    EXPECT_EQ(Item.pixel(5, 0), qRgb(1, 2, 3));
    EXPECT_EQ(Item.pixel(5, 31), qRgb(1, 2, 3));
    EXPECT_EQ(Item.pixel(1, 1), qRgb(0, 0, 0));
    EXPECT_GE(qRed(Item.pixel(256, 30)), 250); // the white end, however the bar is sampled
    EXPECT_EQ(Item.pixel(257, 30), qRgb(1, 2, 3));
}

// ---------------------------------------------------------------------------
// Files.

TEST_F(PaletteTest, FilesRoundTripAndXmllintReadsThem)
{
    tPalette A = Std(1);
    // The ampersand must be escaped in an XML attribute and come back unchanged.
    A.stName = QStringLiteral("Sun & Co");
    const QString PathA = Lut() + QStringLiteral("a.xml");
    // The file is written directly and not through the list, so the test creates the folder
    // itself.
    QDir().mkpath(Lut());
    PalWriteFile(A, PathA);
    tPalette Back;
    ASSERT_TRUE(PalReadFile(PathA, Back));
    EXPECT_EQ(Back.nType, 0);
    EXPECT_EQ(Back.stName, A.stName);
    // The path is set by the reader and tells where the palette came from.
    EXPECT_EQ(Back.stFilePath, PathA);
    EXPECT_TRUE(PalTablesEqual(Back.ArrPal, A.ArrPal));
    EXPECT_TRUE(Back.arrRefPoints[0].arrPoints.empty()); // type 0 holds no points

    tPalette B;
    // Type 1 stores reference points instead of the 256 values, so the points are what has to
    // survive the round trip.
    B.nType = 1;
    B.stName = QStringLiteral("Points");
    B.arrRefPoints[0].arrPoints = Pts({{0, 0}, {100, 30}, {255, 255}});
    B.arrRefPoints[1].arrPoints = Pts({{0, 255}, {255, 0}});
    B.arrRefPoints[2].arrPoints = Pts({{0, 5}, {255, 5}});
    for (int c = 0; c < 3; ++c)
        PalApplyRefPoints(c, B);
    const QString PathB = Lut() + QStringLiteral("b.xml");
    PalWriteFile(B, PathB);
    tPalette BackB;
    ASSERT_TRUE(PalReadFile(PathB, BackB));
    for (size_t c = 0; c < 3; ++c)
        EXPECT_EQ(BackB.arrRefPoints[c].arrPoints, B.arrRefPoints[c].arrPoints);
    // The table of a type 1 palette is computed from its points by the caller; it has to be done
    // here before the tables can be compared.
    for (int c = 0; c < 3; ++c)
        PalApplyRefPoints(c, BackB);
    EXPECT_TRUE(PalTablesEqual(BackB.ArrPal, B.ArrPal));

    // The checks above use our own reader and have run by now. Those below need a second XML
    // reader and are skipped without it.
    const QString Lint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (Lint.isEmpty())
        GTEST_SKIP() << "xmllint not installed";
    // Evaluates one expression on a file, waiting at most 20 seconds. The output is trimmed
    // because the tool ends it with a line break.
    const auto XPath = [&](const QString &File, const char *Expr) {
        QProcess X;
        X.start(Lint, {QStringLiteral("--xpath"), QString::fromLatin1(Expr), File});
        EXPECT_TRUE(X.waitForFinished(20000));
        EXPECT_EQ(X.exitCode(), 0) << X.readAllStandardError().constData();
        return QString::fromUtf8(X.readAllStandardOutput()).trimmed();
    };
    EXPECT_EQ(XPath(PathA, "string(/Palettes/Palette/@Name)"), A.stName);
    EXPECT_EQ(XPath(PathA, "string(/Palettes/Palette/@Type)"), QStringLiteral("0"));
    const QStringList Green = XPath(PathA, "string(/Palettes/Palette/GreenChannel/Values)").split(',');
    ASSERT_EQ(Green.size(), 256);
    EXPECT_EQ(Green[49], QStringLiteral("19"));
    EXPECT_EQ(XPath(PathB, "count(/Palettes/Palette/RedChannel/RefPoints/RefPoint)"), QStringLiteral("3"));
    // XPath counts from 1, so this is the middle point (100, 30).
    EXPECT_EQ(XPath(PathB, "string(/Palettes/Palette/RedChannel/RefPoints/RefPoint[2]/@Y)"), QStringLiteral("30"));
}

TEST_F(PaletteTest, HandWrittenFiles)
{
    const QByteArray Bom = "\xEF\xBB\xBF";
    // Entry100 is compared only when the file is expected to be readable.
    struct Case {
        const char *What;
        QByteArray Text;
        bool Read;
        TRGB Entry100; // after the type's conversion
    };
    const QByteArray V100 = Joined(256, 100), V7 = Joined(256, 7);
    // A channel without an element stays black, as green does in the first case, and 257 parts are
    // refused just as 255 are. In the type 1 case 511 is reduced to 255, so red runs from (0, 0)
    // to (255, 255) and entry 100 is 100.
    const Case Cases[] = {
        {"CRLF, BOM, Name before Type", Bom + "<?xml version=\"1.0\"?>\r\n<Palettes>\r\n <Palette Name=\"Hand\" Type=\"0\">\r\n"
             "  <RedChannel>\r\n   <Values> " + V100 + " </Values>\r\n  </RedChannel>\r\n"
             "  <BlueChannel><Values>" + V7 + "</Values></BlueChannel>\r\n </Palette>\r\n</Palettes>\r\n",
         true, TRGB(100, 0, 7)},
        {"255 parts leave the channel black", "<Palettes><Palette Type=\"0\" Name=\"x\"><RedChannel><Values>" +
             Joined(255, 100) + "</Values></RedChannel><GreenChannel><Values>" + Joined(257, 100) +
             "</Values></GreenChannel><BlueChannel><Values>" + V7 + "</Values></BlueChannel></Palette></Palettes>",
         true, TRGB(0, 0, 7)},
        {"a value outside 0..255 or not a number leaves the channel black",
         "<Palettes><Palette Type=\"0\" Name=\"x\"><RedChannel><Values>300," + Joined(255, 1) +
             "</Values></RedChannel><GreenChannel><Values>a," + Joined(255, 1) + "</Values></GreenChannel></Palette></Palettes>",
         true, TRGB(0, 0, 0)},
        {"type 1: any child name, values reduced to 8 bits, one point stays black",
         "<Palettes><Palette Type=\"1\" Name=\"p\"><RedChannel><RefPoints><P X=\"0\" Y=\"0\"/><Q X=\"511\" Y=\"511\"/>"
         "<R X=\"bad\" Y=\"1\"/></RefPoints></RedChannel><GreenChannel><RefPoints><RefPoint X=\"3\" Y=\"200\"/>"
         "</RefPoints></GreenChannel></Palette></Palettes>",
         true, TRGB(100, 0, 0)},
        {"no Type", "<Palettes><Palette Name=\"x\"/></Palettes>", false, {}},
        {"no Palette", "<Palettes><Other/></Palettes>", false, {}},
        {"other root", "<Palette Type=\"0\"/>", false, {}},
        {"not XML", "<Palettes><Palette", false, {}},
    };
    for (const Case &C : Cases) {
        const QString Path = Lut() + QStringLiteral("hand.xml");
        WriteText(Path, C.Text);
        tPalette P;
        EXPECT_EQ(PalReadFile(Path, P), C.Read) << C.What;
        // A refused file yields no table to check; the next case writes its text over the same
        // path.
        if (!C.Read)
            continue;
        // Type 0 files bring their table along. Type 1 files have to be converted first, or entry
        // 100 would not reflect the points.
        for (int c = 0; c < 3; ++c)
            if (P.nType == 1)
                PalApplyRefPoints(c, P);
        EXPECT_EQ(Rgb(P.ArrPal[100]), C.Entry100) << C.What;
        QFile::remove(Path);
        QFile::remove(Path + QStringLiteral(".bad"));
    }
}

// ---------------------------------------------------------------------------
// The list.

TEST_F(PaletteTest, ListReadsTheLutFolderOnce)
{
    tPalette P = Std(4);
    for (const char *Rel : {"one.xml", "sub/two.xml", "sub/deep/three.xml", "CAPS.XML", "old.~xml"}) {
        // Takes the part after the last slash up to its first dot, so "sub/deep/three.xml" is
        // named "three".
        P.stName = QString::fromLatin1(Rel).section('/', -1).section('.', 0, 0);
        QDir().mkpath(QFileInfo(Lut() + QString::fromLatin1(Rel)).absolutePath());
        PalWriteFile(P, Lut() + QString::fromLatin1(Rel));
    }
    // A link back to the LUT folder is read once.
    ASSERT_TRUE(QFile::link(Lut(), Lut() + QStringLiteral("sub/back")));
    QStringList Files;
    PalScanFolder(Lut(), Files);
    // Leaves paths relative to the LUT folder, which do not depend on the temporary folder's name.
    for (QString &F : Files)
        F = F.mid(Lut().size());
    // The scan order is not part of what is tested, so the names are sorted. The files ending in
    // .XML and .~xml are not picked up.
    Files.sort();
    EXPECT_EQ(Files, (QStringList{"one.xml", "sub/deep/three.xml", "sub/two.xml"}));

    PalListBuild();
    // Seven standard palettes and three files.
    ASSERT_EQ(PalListCount(), 10);
    // The files follow the standard palettes in an order left open, so any index from 7 up will
    // do. Whichever file is at 7, its red channel is the ramp of palette 4.
    EXPECT_GE(PalListFindName(QStringLiteral("THREE")), 7);
    // Type 0 files get their points derived.
    EXPECT_EQ(PalList[7].arrRefPoints[0].arrPoints, Pts({{0, 0}, {255, 255}}));

    // An empty and a missing folder leave the standard palettes.
    QDir(Lut()).removeRecursively();
    // Building again replaces the list, so the three file palettes disappear.
    PalListBuild();
    EXPECT_EQ(PalListCount(), 7);
    EXPECT_TRUE(PalListBuilt);
}

TEST_F(PaletteTest, NamesAndSaving)
{
    // Finding a name ignores case and spaces, so "coldhot" meets "Cold Hot". The existence check
    // below ignores case but not spaces.
    EXPECT_EQ(PalListFindName(QStringLiteral("coldhot(standard)")), 2);
    EXPECT_FALSE(PalListNameExists(QStringLiteral("coldhot(standard)")));
    EXPECT_TRUE(PalListNameExists(QStringLiteral("COLD HOT(standard)")));
    EXPECT_EQ(PalListFindTable(Std(3).ArrPal), 3);

    tPalette P = Std(5);
    P.stName = QStringLiteral("Alpha");
    P.stFilePath = QStringLiteral("/elsewhere/x.xml");
    // The file is named after stName and goes to the LUT folder; the path already in the palette
    // does not redirect it.
    PalListAppend(P, true);
    EXPECT_TRUE(QFileInfo::exists(Lut() + QStringLiteral("Alpha.xml")));
    // Saving leaves the path of the list entry as it was given.
    EXPECT_EQ(PalList.back().stFilePath, P.stFilePath);
    PalListAppend(P, false); // the same name twice: FindName gives the first
    EXPECT_EQ(PalListFindName(QStringLiteral("alpha")), 7);

    // A name that would leave the LUT folder is refused with the save box.
    for (const char *Bad : {"../Escape", "a/b", "..", ""}) {
        // A new collector for each name, so the count of one box applies to that name alone.
        testutil::TMessageBoxCollector Boxes;
        P.stName = QString::fromLatin1(Bad);
        PalListAppend(P, true);
        ASSERT_EQ(Boxes.Texts.size(), 1) << Bad;
        EXPECT_TRUE(Boxes.Texts[0].startsWith(QStringLiteral("Can not save new palette to file."))) << Bad;
    }
    // Shows that the refusal came before any writing: "../Escape" left no file in the document
    // folder and "a/b" no folder in the LUT folder.
    EXPECT_FALSE(QFileInfo::exists(ProgDocFolder + QStringLiteral("Escape.xml")));
    EXPECT_FALSE(QFileInfo::exists(Lut() + QStringLiteral("a")));
}

TEST_F(PaletteTest, ApplyToImage)
{
    // Declared before the buffers and so destroyed after them.
    testutil::TEventRecorder Rec;
    Rec.Attach();
    testutil::TTestBuffers Buffs(Rec);
    PImgBuffer W = Buffs.New(QStringLiteral("W"), 1, 7, 5, itWord);
    PImgBuffer C = Buffs.New(QStringLiteral("C"), 1, 7, 5, itRGB24);
    // Drops the events of creating the buffers, so those found below come from applying the
    // palette.
    Rec.Delivered();

    PalApplyToImage(W, 0, 0, 3);
    // The colours are copied into the image's own table and the index is switched to it; the image
    // no longer refers to a standard palette.
    EXPECT_EQ(ImgGetPaletteIndex(W, 0), PalImageOwnTable);
    EXPECT_TRUE(PalTablesEqual(ImgSlot(W, 0).DataHdrImg.ImgPal, Std(3).ArrPal));
    tRangePalette *R = nullptr;
    ASSERT_TRUE(ImgGetRangePalette(W, 0, R));
    if (!R->SubItems.empty()) {
        // The first short colour is the first entry of palette 3, (252, 0, 255), so the sub-range
        // received the new colours too.
        EXPECT_EQ(R->SubItems[0].ShortPal[0].b, 255);
        EXPECT_EQ(R->SubItems[0].ShortPal[0].r, 252);
    }
    const auto Ev = Rec.Delivered();
    // The events are searched for and not compared as a list, so others may be posted around them.
    EXPECT_NE(std::find(Ev.begin(), Ev.end(), testutil::TRecEvent{EvtBufImgDataChanged, EvtBufPrm(W), 0}), Ev.end());
    EXPECT_NE(std::find(Ev.begin(), Ev.end(), testutil::OnWnd({EvtWndRender, EvtBufPrm(W), 0})), Ev.end());

    // A sub-range the range palette does not have changes nothing but posts.
    const tArrPal Before = ImgSlot(W, 0).DataHdrImg.ImgPal;
    PalApplyToImage(W, 0, 99, 1);
    PalApplyToImage(W, 0, -1, 1);
    EXPECT_TRUE(PalTablesEqual(ImgSlot(W, 0).DataHdrImg.ImgPal, Before));

    // Colour images are refused with the warning.
    const int32_t ColourIndex = ImgGetPaletteIndex(C, 0);
    {
        testutil::TMessageBoxCollector Boxes;
        PalApplyToImage(C, 0, 0, 1);
        ASSERT_EQ(Boxes.Texts.size(), 1);
        EXPECT_TRUE(Boxes.Texts[0].startsWith(QStringLiteral("Please, convert the image to grayscale")));
    }
    EXPECT_EQ(ImgGetPaletteIndex(C, 0), ColourIndex);
    // Invalid image or palette: nothing.
    PalApplyToImage(W, 5, 0, 1);
    // The buffer has one image and the list seven palettes, so 5 and 70 are both out of range; the
    // table still equals the one taken before.
    PalApplyToImage(W, 0, 0, 70);
    EXPECT_TRUE(PalTablesEqual(ImgSlot(W, 0).DataHdrImg.ImgPal, Before));
}

} // namespace
