// Damaged documents that the readers met at start-up: text nested far deeper
// than any of ours (200,000 levels overflowed the parser's stack) is refused
// before a tree is built, and lists of many entries are read without a search
// of the whole list per entry (50,000 swap-pool entries took minutes).
#include "TestUtil.h"

#include "core/Array_L.h"
#include "core/OmeInfo_L.h"
#include "core/XmlDepth_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/WndFunc_L.h"
#include "services/XMLConfig_L.h"

#include <QtCore/QFile>
#include <QtCore/QBuffer>
#include <QtCore/QFileInfo>
#include <QtCore/QtEndian>
#include <gtest/gtest.h>

namespace {

// The levels are closed in the same number as they are opened, so the text stays well-formed,
// about 1.4 MB long, and depth is the one reason left to refuse it. Open and Close must balance
// each other for that to hold.
QByteArray Deep(const QByteArray &Open, const QByteArray &Close)
{
    constexpr int Levels = 200000;
    return Open + QByteArray("<a>").repeated(Levels) + QByteArray("</a>").repeated(Levels) + Close;
}

// The ASSERT macros need a void function and return from this helper only; the calling test goes
// on after a failed write.
void WriteFile(const QString &Name, const QByteArray &Data)
{
    QFile F(Name);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    ASSERT_EQ(F.write(Data), Data.size());
}

TEST(DeepXml, SettingsFileIsSetAsideAsDamagedAndTheBackupRead)
{
    const QString Dir = testutil::MakeTempFolder("deepxml");
    const QString File = Dir + "/a.xml";
    // The backup is the one place where Rev is 1. Rev starts as 0 below and the default passed is
    // 0 too, so reading 1 proves the value came from this file.
    WriteFile(XMLConfigBackupName(File), "<?xml version=\"1.0\"?>\n<Config Rev=\"1\"/>\n");
    const QByteArray Damaged = Deep("<?xml version=\"1.0\"?>\n<Config>", "</Config>");
    WriteFile(File, Damaged);

    TXMLConfig Cfg;
    // False reports that the main file was not read, although Cfg holds usable data from the
    // backup afterwards.
    EXPECT_FALSE(Cfg.LoadConfig(File));
    int32_t Rev = 0;
    EXPECT_TRUE(Cfg.GetData("Config", "", "Rev", Rev, 0));
    EXPECT_EQ(Rev, 1);
    EXPECT_FALSE(QFileInfo::exists(File));
    // An equal size shows the damaged text was kept whole under its new name.
    EXPECT_EQ(QFileInfo(XMLConfigDamagedName(File)).size(), Damaged.size());
}

TEST(DeepXml, EveryOtherReaderRefusesTheText)
{
    // A valid language stands before the deep part, so an empty LngLanguages shows that nothing is
    // taken from a text that is refused later on. The swap pool below gets a valid File entry for
    // the same reason.
    const QByteArray Dic = Deep("<Dictionary><Languages><Language Name=\"German\" Code=\"de\"/></Languages>"
                                "<Phrases>",
                                "</Phrases></Dictionary>");
    LngLanguages.clear();
    EXPECT_FALSE(LngAddLanguagesFromText(Dic, "deep.dic"));
    EXPECT_TRUE(LngLanguages.empty());
    EXPECT_FALSE(LngLoadPhrasesFromText(Dic, "deep.dic", "German"));

    ArrSwapPool.clear();
    ArrSwapPoolLoadText(Deep("<Swap><Pool Length=\"1\"><File Name=\"SWAP_A.RAWVO\"/>", "</Pool></Swap>"));
    EXPECT_TRUE(ArrSwapPool.empty());

    TOmeInfo Ome;
    EXPECT_THROW(Ome.AssignXMLText(QString::fromLatin1(Deep("<OME>", "</OME>"))), EOmeXmlError);
    // One level within the bound is read.
    const int Inner = XmlMaxDepth - 1;
    // The OME root is a level too: XmlMaxDepth - 1 nested elements inside it reach exactly
    // XmlMaxDepth.
    EXPECT_NO_THROW(Ome.AssignXMLText(QStringLiteral("<OME>") + QStringLiteral("<a>").repeated(Inner) +
                                      QStringLiteral("</a>").repeated(Inner) + QStringLiteral("</OME>")));

    const QString Dir = testutil::MakeTempFolder("deepwnd");
    WriteFile(Dir + "/PCT_WND_1.xml", Deep("<Wnd_Configuration><Window Name=\"MainForm\"/>", "</Wnd_Configuration>"));
    WndTables.clear();
    const int32_t Slots = WndSlotCount;
    // One slot is enough, as the folder holds a layout for number 1 only. The count is global, so
    // it is put back below; EXPECT does not leave the test, so that line is reached after a
    // failure as well.
    WndSlotCount = 1;
    EXPECT_FALSE(WndLoadPlacements(Dir + "/PCT_WND_%d.xml"));
    WndSlotCount = Slots;
    WndTables.clear();
}

TEST(ManyEntries, SwapPoolAndLanguagesKeepTheFirstOfEachNameInAnyCase)
{
    constexpr int N = 10000;
    QByteArray Pool = "<Swap><Pool Length=\"1\">";
    QByteArray Dic = "<Dictionary><Languages>";
    for (int i = 0; i < N; ++i) {
        Pool += "<File Name=\"SWAP_" + QByteArray::number(i) + ".RAWVO\"/>";
        Dic += "<Language Name=\"L" + QByteArray::number(i) + "\" Code=\"c\"/>";
    }
    // Differs from entry 7 in case only, so it must be dropped as a duplicate.
    Pool += "<File Name=\"swap_7.rawvo\"/></Pool></Swap>";
    Dic += "<Language Name=\"l7\" Code=\"x\"/></Languages></Dictionary>";

    ArrSwapPool.clear();
    ArrSwapPool.push_back({});
    ArrSwapPool.back().stName = QStringLiteral("Swap_3.rawvo");
    ArrSwapPoolLoadText(Pool);
    // N + 2 names were offered: the one already in the pool, N from the text and the repeated
    // swap_7. SWAP_3 and swap_7 are dropped, which leaves N.
    EXPECT_EQ(ArrSwapPool.size(), size_t(N));
    // The earlier Swap_3 holds index 0, SWAP_0 to SWAP_2 follow at 1 to 3, SWAP_3 is skipped, and
    // SWAP_4 to SWAP_7 take 4 to 7.
    EXPECT_EQ(ArrSwapPoolFind(QStringLiteral("SWAP_7.RAWVO")), 7);
    ArrSwapPool.clear();

    LngLanguages.clear();
    ASSERT_TRUE(LngAddLanguagesFromText(Dic, "many.dic"));
    EXPECT_EQ(LngLanguages.size(), size_t(N));
    // The later l7 carries code x, so c shows that the first entry won.
    EXPECT_EQ(LngGetLanguageCode(QStringLiteral("L7")), QStringLiteral("c"));
    LngLanguages.clear();
}

TEST(ManyEntries, OmeElementsAreReadOnceWhateverEnclosesThem)
{
    // Channels and detectors inside nested elements of the names the reader
    // looks for used to be read once per enclosing element: 200 levels gave
    // 40,000 channels per channel element.
    const int Levels = 100;
    // Each channel lies under 100 Image and 100 Pixels elements, so a read per enclosing pair
    // would give 10,000 copies of it, 30,000 in all, instead of 3. The nesting, 202 levels with
    // root and channel, has to stay within XmlMaxDepth or the text would be refused.
    const QString Channels = QStringLiteral("<Channel ID=\"C\"/>").repeated(3);
    const QString Text = QStringLiteral("<OME>") + QStringLiteral("<Image>").repeated(Levels) +
                         QStringLiteral("<Pixels>").repeated(Levels) + Channels +
                         QStringLiteral("</Pixels>").repeated(Levels) + QStringLiteral("</Image>").repeated(Levels) +
                         QStringLiteral("<Instrument>").repeated(Levels) + QStringLiteral("<Detector ID=\"D\"/>") +
                         QStringLiteral("</Instrument>").repeated(Levels) + QStringLiteral("</OME>");
    TOmeInfo Ome;
    Ome.AssignXMLText(Text);
    EXPECT_EQ(Ome.ImagePixelsChannelsCount(), 3);
    EXPECT_EQ(Ome.DetectorsCount(), 1);
}

TEST(ManyEntries, LayoutsReadAtMost1024Windows)
{
    QByteArray Xml = "<Wnd_Configuration>";
    for (int i = 0; i < 1500; ++i)
        Xml += "<Window Name=\"F" + QByteArray::number(i) + "\" GUID=\"G" + QByteArray::number(i) + "\" Width=\"1\"/>";
    Xml += "</Wnd_Configuration>";
    QBuffer B(&Xml);
    B.open(QIODevice::ReadOnly);
    TXMLConfig Cfg;
    ASSERT_TRUE(Cfg.LoadFromToStream(B));
    WndTables.clear();
    WndSlotCount = WndDefaultSlotCount;
    WndSetSlotCount(WndDefaultSlotCount);
    // Surplus windows in the XML form are ignored and the call still succeeds: 1500 are offered
    // and 1024 kept.
    EXPECT_TRUE(WndReadPlacements(Cfg, 0));
    EXPECT_EQ(WndTables[0].size(), 1024u);

    // The older binary file: a count of windows beyond that is damage, and
    // nothing of the file is taken.
    for (const int32_t N : {1024, 1025}) {
        QByteArray Bin(16, '\0');
        qToLittleEndian<int32_t>(WndDefaultSlotCount, Bin.data() + 4);
        qToLittleEndian<int32_t>(N, Bin.data() + 8);
        // One record follows the header whichever count the header claims. With 1024 that single
        // record is still read; with 1025 the count alone makes the table stay empty.
        QByteArray Rec(100, '\0');
        Rec[8] = 1;
        Rec[9] = 'A';
        qToLittleEndian<int32_t>(640, Rec.data() + 48);
        Bin += Rec;
        QBuffer L(&Bin);
        L.open(QIODevice::ReadOnly);
        WndTables.clear();
        // The result is true for both counts, so only the table tells whether windows were taken.
        ASSERT_TRUE(WndReadLegacyPlacements(L));
        EXPECT_EQ(WndTables[0].size(), N <= 1024 ? 1u : 0u) << N;
    }
    WndTables.clear();
}

} // namespace
