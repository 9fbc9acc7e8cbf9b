// Range-palette documents: what the writer puts where, that an independent
// reader accepts it, that every layout reads back (hand-written fixtures with
// CRLF and a byte-order mark), and that bad documents are refused without
// touching the palette.
#include "TestUtil.h"
#include "render/RangePalette_L.h"
#include "services/XMLConfig_L.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Every LF gets a CR in front, so the text handed in must have bare LFs; one already in CRLF would
// come out with doubled CRs. The mark is added last because it only counts as one at the very
// start of the data.
QByteArray Crlf(QByteArray Text)
{
    Text.replace("\n", "\r\n");
    return "\xEF\xBB\xBF" + Text; // with a byte-order mark
}

// 256 values joined by ",", entry i = F(i).
template <class F> QByteArray TableText(F Value, int Count = 256)
{
    // The comma goes in front of each value but the first, so Count values give Count - 1 commas
    // and no trailing one. A Count of 255 makes a table that is one value short.
    QByteArray T;
    for (int i = 0; i < Count; ++i)
        T += (i ? "," : "") + QByteArray::number(Value(i));
    return T;
}

// Lists direct children only, in document order, and skips text and comments. Comparing the result
// with a whole list therefore catches a missing, an extra and a moved element alike.
QStringList ChildNames(const QDomElement &E)
{
    QStringList R;
    for (QDomElement C = E.firstChildElement(); !C.isNull(); C = C.nextSiblingElement())
        R << C.tagName();
    return R;
}

// A missing element gives a null QDomElement, whose text is empty, so an absent value fails the
// comparison instead of crashing the test.
QString Text(const QDomElement &Items, const char *Name)
{
    return Items.firstChildElement(QString::fromLatin1(Name)).text();
}

// QBuffer keeps a pointer to a modifiable array, which the by-value parameter provides for the
// length of the call. The buffer has to be open before the document reads from it.
bool LoadDoc(TXMLConfig &Doc, QByteArray Data)
{
    QBuffer B(&Data);
    return B.open(QIODevice::ReadOnly) && Doc.LoadFromToStream(B);
}

// A palette with every written field away from its default.
tRangePalette OddPalette()
{
    tRangePalette P;
    RangePalInit(P, 0);
    P.GlobalMax = 0.75; // thirds that a text of 15 digits carries exactly
    // Scheme 3 derives its limits from the global range, so GlobalMax must be set first: 0 .. 0.75
    // is cut at 0.25 and 0.5. It also creates the three sub-ranges; after RangePalInit only index
    // 0 exists.
    RangePalSetScheme(P, 3);
    P.SubItems[0].MinVal.Value = 1e-6;
    P.SubItems[2].ColorMode = 2;
    // All six channel values differ, and so do the two grades, so a swapped channel or a swapped
    // end shows up in the comparison. The first member of TRGB24 is blue, the last red.
    P.SubItems[2].ColorGrad = {TRGB24{1, 2, 3}, TRGB24{4, 5, 6}, 200, 40};
    P.SubItems[0].Enabled = 0;
    P.SubItems[1].MinVal.Alpha = 77;
    // Rebuilding computes the tables from limits and colours, so it has to run before entry 9 is
    // set by hand.
    RangePalRebuild(P);
    P.SubItems[0].ShortPal[9] = TRGB24{9, 8, 7}; // tables are stored as they are
    // Flags are integers with -1 for true. The document holds only the words true and false, so
    // the reader has to turn true back into -1, not 1, for the round trip to compare equal.
    P.IsIntValues = -1;
    P.InPercents = -1;
    P.PalDatMode = 1;
    return P;
}

TEST(RangePalDoc, WriterNamesOrderAndValueTexts)
{
    EXPECT_FALSE(RangePalWriteXML(tRangePalette(), nullptr));
    tRangePalette P;
    RangePalInit(P, -1);
    P.SubItems.push_back(P.SubItems[0]);
    P.GlobalMin = 1e-6;
    P.ActMin = 0.5;
    TXMLConfig Doc;
    // The document starts with a foreign root; the root name checked below shows that the writer
    // replaces it.
    Doc.NewConfig("Old");
    ASSERT_TRUE(RangePalWriteXML(P, &Doc));
    const QDomElement Root = Doc.XMLDoc().documentElement();
    EXPECT_EQ(Root.tagName(), "Range_Pal_Ver2");
    const QDomElement Items = Root.firstChildElement("NN_ROOT_PAL_ITEMS");
    EXPECT_EQ(ChildNames(Items),
              QStringList({"NN_RANGE_PAL_TYPE", "NA_IS_INT_VALUES", "NA_GLOBAL_MIN", "NA_GLOBAL_MAX", "NA_ACT_MIN",
                           "NA_ACT_MAX", "NA_PAL_RNG_MODE", "NA_PAL_SCHEME", "NA_PAL_DAT_MODE", "NA_IN_PERCENTS",
                           "NA_NUM_SUBS", "NA_SUBS_LIST"}));
    EXPECT_EQ(Text(Items, "NN_RANGE_PAL_TYPE"), "-1");
    EXPECT_EQ(Text(Items, "NA_IS_INT_VALUES"), "false");
    // Exponents are written with a capital E and without padding zeros, and whole numbers such as
    // 255 carry no decimal point.
    EXPECT_EQ(Text(Items, "NA_GLOBAL_MIN"), "1E-6");
    EXPECT_EQ(Text(Items, "NA_GLOBAL_MAX"), "255");
    EXPECT_EQ(Text(Items, "NA_ACT_MIN"), "0.5");
    EXPECT_EQ(Text(Items, "NA_NUM_SUBS"), "2");
    const QDomElement List = Items.firstChildElement("NA_SUBS_LIST");
    ASSERT_EQ(ChildNames(List), QStringList({"NA_SUBS_ITEM", "NA_SUBS_ITEM"}));
    // The order within a sub-range: lower limit, upper limit, switches, colours, grades, then the
    // two tables.
    const QStringList Sub{"NA_MIN_VAL", "NA_ALPHA_MIN", "NA_FIXED_MIN", "NA_MAX_VAL", "NA_ALPHA_MAX",
                          "NA_FIXED_MAX", "NA_ENABLED", "NA_COLOR_MODE", "NA_COLOR_BASE_R", "NA_COLOR_BASE_G",
                          "NA_COLOR_BASE_B", "NA_COLOR_MAX_R", "NA_COLOR_MAX_G", "NA_COLOR_MAX_B", "NA_GRAD_MIN",
                          "NA_GRAD_MAX", "NA_SHORT_PAL", "NA_SHORT_ALPHA"};
    for (QDomElement I = List.firstChildElement(); !I.isNull(); I = I.nextSiblingElement())
        EXPECT_EQ(ChildNames(I), Sub);
    const QDomElement First = List.firstChildElement();
    EXPECT_EQ(Text(First, "NA_MAX_VAL"), "255");
    EXPECT_EQ(Text(First, "NA_ENABLED"), "true");
    EXPECT_EQ(ChildNames(First.firstChildElement("NA_SHORT_PAL")),
              QStringList({"NA_CHANNEL_R", "NA_CHANNEL_G", "NA_CHANNEL_B"}));
    const QString R = First.firstChildElement("NA_SHORT_PAL").firstChildElement("NA_CHANNEL_R").text();
    EXPECT_TRUE(R.startsWith("16,17,18,")) << R.left(20).toStdString();
    EXPECT_TRUE(R.endsWith(",239,240")) << R.right(20).toStdString();
    // 255 commas separate 256 values. Together with the start and end checked above, this pins the
    // default ramp from 16 to 240.
    EXPECT_EQ(R.count(','), 255);
    // section(',', 255) returns everything from the 256th value on. A shorter table would give an
    // empty text and a longer one more than "32", so this checks the length as well as the last
    // alpha.
    EXPECT_EQ(Text(First.firstChildElement("NA_SHORT_ALPHA"), "NA_ALPHA_VAL").section(',', 255), "32");
}

// xmllint reads what we write, and finds the values where we put them.
TEST(RangePalDoc, AnIndependentReaderAcceptsTheDocument)
{
    const QString Lint = QStandardPaths::findExecutable("xmllint");
    // A machine without the tool fails this test; it is not skipped.
    ASSERT_FALSE(Lint.isEmpty()) << "xmllint (libxml2-utils) is a test dependency";
    tRangePalette P;
    RangePalInit(P, -1);
    RangePalSetScheme(P, 2);
    RangePalRebuild(P);
    const QString File = testutil::MakeTempFolder("rangepal") + "/pal.xml";
    QFile F(File);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(RangePalSaveToBytes(P));
    // Closing flushes the buffered bytes, so that the separate xmllint process sees the whole
    // file.
    F.close();
    // Each expression starts its own xmllint run with up to 20 seconds to finish. The output ends
    // with a line break, hence the trimming.
    auto XPath = [&](const QString &Expr) {
        QProcess X;
        X.start(Lint, {"--xpath", Expr, File});
        EXPECT_TRUE(X.waitForFinished(20000));
        EXPECT_EQ(X.exitCode(), 0) << X.readAllStandardError().toStdString();
        return QString::fromUtf8(X.readAllStandardOutput()).trimmed();
    };
    // Two sub-ranges with 18 child elements each make 36.
    EXPECT_EQ(XPath("count(/Range_Pal_Ver2/NN_ROOT_PAL_ITEMS/NA_SUBS_LIST/NA_SUBS_ITEM/*)"), "36");
    EXPECT_EQ(XPath("string(/Range_Pal_Ver2/NN_ROOT_PAL_ITEMS/NA_GLOBAL_MAX)"), "255");
    // XPath counts from 1, so [2] is the upper sub-range. Scheme 2 halves the global range 0 ..
    // 255, which puts its lower limit at 127.5.
    EXPECT_EQ(XPath("string(//NA_SUBS_ITEM[2]/NA_MIN_VAL)"), "127.5");
}

TEST(RangePalDoc, WrittenPaletteReadsBackTheSame)
{
    const tRangePalette P = OddPalette();
    tRangePalette Q;
    RangePalInit(Q, -1);
    // ActRange belongs to the target: loading must leave this value as it is, while the type -1
    // set by RangePalInit has to be replaced by the stored 0.
    Q.ActRange = 2;
    ASSERT_TRUE(RangePalLoadFromBytes(Q, RangePalSaveToBytes(P)));
    EXPECT_EQ(Q.nPalType, P.nPalType);
    EXPECT_EQ(Q.IsIntValues, P.IsIntValues);
    EXPECT_EQ(Q.GlobalMin, P.GlobalMin);
    EXPECT_EQ(Q.GlobalMax, P.GlobalMax);
    EXPECT_EQ(Q.ActMin, P.ActMin);
    EXPECT_EQ(Q.ActMax, P.ActMax);
    EXPECT_EQ(Q.PalRngMode, P.PalRngMode);
    EXPECT_EQ(Q.PalScheme, P.PalScheme);
    EXPECT_EQ(Q.PalDatMode, P.PalDatMode);
    EXPECT_EQ(Q.InPercents, P.InPercents);
    EXPECT_EQ(Q.ActRange, 2); // not stored
    ASSERT_EQ(Q.SubItems.size(), P.SubItems.size());
    for (size_t i = 0; i < P.SubItems.size(); ++i) {
        const tRangePalleteItem &A = P.SubItems[i], &B = Q.SubItems[i];
        EXPECT_EQ(B.MinVal.Value, A.MinVal.Value) << i;
        EXPECT_EQ(B.MinVal.Alpha, A.MinVal.Alpha) << i;
        EXPECT_EQ(B.MinVal.IsFixed, A.MinVal.IsFixed) << i;
        EXPECT_EQ(B.MaxVal.Value, A.MaxVal.Value) << i;
        EXPECT_EQ(B.MaxVal.IsFixed, A.MaxVal.IsFixed) << i;
        EXPECT_EQ(B.Enabled, A.Enabled) << i;
        EXPECT_EQ(B.ColorMode, A.ColorMode) << i;
        // Compares the three colour bytes directly, which relies on TRGB24 being three packed
        // bytes; a whole table is then 256 * 3 = 768 bytes.
        EXPECT_EQ(std::memcmp(&B.ColorGrad.ColorMin, &A.ColorGrad.ColorMin, 3), 0) << i;
        EXPECT_EQ(std::memcmp(&B.ColorGrad.ColorMax, &A.ColorGrad.ColorMax, 3), 0) << i;
        EXPECT_EQ(B.ColorGrad.GradMin, A.ColorGrad.GradMin) << i;
        EXPECT_EQ(B.ColorGrad.GradMax, A.ColorGrad.GradMax) << i;
        EXPECT_EQ(std::memcmp(B.ShortPal.data(), A.ShortPal.data(), sizeof(A.ShortPal)), 0) << i;
        EXPECT_EQ(B.ShortAlpha, A.ShortAlpha) << i;
    }
    // Rebuilt from what was read, the tables come out as the writer's own.
    tRangePalette R = Q, S = P;
    // Both copies are rebuilt and compared in sub-range 2. Its colour mode 2 computes the table
    // from the global range, its own limits, the base colour and the grade, so a digit lost in the
    // text could shift entries. The hand-set entry 9 is in sub-range 0 and does not matter here.
    RangePalRebuild(R);
    RangePalRebuild(S);
    EXPECT_EQ(std::memcmp(R.SubItems[2].ShortPal.data(), S.SubItems[2].ShortPal.data(), 768), 0);
}

// The attribute layout, with its defaults.
TEST(RangePalDoc, AttributeLayoutFixture)
{
    // The first sub-range gives nothing but its limits, and the parent element leaves out type,
    // scheme and range mode. The checks below pin what the reader fills in: type 0, scheme 1,
    // range mode 1, alpha 16 and enabled. No tables are stored either, so they have to be built on
    // reading.
    const QByteArray Doc = Crlf(R"(<?xml version="1.0" encoding="UTF-8"?>
<Range_Pal>
  <Sub>
    <NN_ROOT_PAL_ITEMS NA_NUM_SUBS="2" NA_GLOBAL_MAX="1000" NA_ACT_MAX="1000" NA_IN_PERCENTS="true">
      <NN_SUB_PAL_ITEMS_0 NA_MIN_VAL="0" NA_MAX_VAL="400"/>
      <NN_SUB_PAL_ITEMS_1 NA_MIN_VAL="400" NA_MAX_VAL="1000" NA_ALPHA_MIN="10" NA_ALPHA_MAX="200"
          NA_COLOR_BASE_R="255" NA_COLOR_BASE_G="0" NA_COLOR_BASE_B="0" NA_COLOR_MODE="1"
          NA_GRAD_MIN="127" NA_ENABLED="false"/>
    </NN_ROOT_PAL_ITEMS>
  </Sub>
</Range_Pal>
)");
    TXMLConfig X;
    ASSERT_TRUE(LoadDoc(X, Doc));
    tRangePalette P;
    RangePalInit(P, -1);
    EXPECT_FALSE(RangePalReadXMLAttr(P, QString(), X)) << "the palette sits below Sub";
    // Both refused attempts use the same document and palette as the good read that follows, so a
    // failed read must not spoil either of them.
    EXPECT_FALSE(RangePalReadXMLVer2(P, X));
    ASSERT_TRUE(RangePalReadXMLAttr(P, "Sub", X));
    EXPECT_EQ(P.nPalType, 0);
    EXPECT_EQ(P.PalScheme, 1);
    EXPECT_EQ(P.PalRngMode, 1);
    EXPECT_EQ(P.GlobalMax, 1000.0);
    EXPECT_NE(P.InPercents, 0);
    ASSERT_EQ(P.SubItems.size(), 2u);
    const tRangePalleteItem &A = P.SubItems[0], &B = P.SubItems[1];
    EXPECT_EQ(A.MaxVal.Alpha, 16);
    // With 16 at both ends the alpha table is flat.
    EXPECT_EQ(A.ShortAlpha[255], 16);
    EXPECT_NE(A.Enabled, 0);
    for (int i : {0, 100, 255}) // grades 0 .. 255 on the grey base: entry i is grey i
        EXPECT_EQ(A.ShortPal[size_t(i)].g, i);
    // A disabled sub-range still gets its alpha and colour tables.
    EXPECT_EQ(B.Enabled, 0);
    EXPECT_EQ(B.ShortAlpha[0], 10);
    EXPECT_EQ(B.ShortAlpha[255], 200);
    EXPECT_GE(B.ShortPal[77].r, 250); // one shade of the red base
    EXPECT_EQ(B.ShortPal[77].g, 0);
    EXPECT_EQ(P.ActMin, 0.0);
    EXPECT_EQ(P.ActMax, 1000.0);
}

// The element layout under both root names, tables taken as stored.
TEST(RangePalDoc, ElementLayoutFixtures)
{
    // The body holds a limit in exponent form, white space around the red list and a green list of
    // only 255 values. The first two must be read normally; the short list must not make the load
    // fail.
    const QByteArray Body = R"(
  <NN_ROOT_PAL_ITEMS>
    <NA_GLOBAL_MAX>100</NA_GLOBAL_MAX>
    <NA_NUM_SUBS>1</NA_NUM_SUBS>
    <NA_SUBS_LIST>
      <NA_SUBS_ITEM>
        <NA_MIN_VAL>0</NA_MIN_VAL><NA_ALPHA_MIN>0</NA_ALPHA_MIN><NA_FIXED_MIN>true</NA_FIXED_MIN>
        <NA_MAX_VAL>1E2</NA_MAX_VAL><NA_ALPHA_MAX>255</NA_ALPHA_MAX><NA_FIXED_MAX>false</NA_FIXED_MAX>
        <NA_ENABLED>true</NA_ENABLED><NA_COLOR_MODE>0</NA_COLOR_MODE>
        <NA_SHORT_PAL>
          <NA_CHANNEL_R> )" + TableText([](int i) { return i; }) + R"(
          </NA_CHANNEL_R>
          <NA_CHANNEL_G>)" + TableText([](int) { return 9; }, 255) + R"(</NA_CHANNEL_G>
          <NA_CHANNEL_B>)" + TableText([](int i) { return 255 - i; }) + R"(</NA_CHANNEL_B>
        </NA_SHORT_PAL>
        <NA_SHORT_ALPHA><NA_ALPHA_VAL>)" + TableText([](int i) { return i / 2; }) + R"(</NA_ALPHA_VAL></NA_SHORT_ALPHA>
      </NA_SUBS_ITEM>
    </NA_SUBS_LIST>
  </NN_ROOT_PAL_ITEMS>
)";
    // Range_Pal is also the root of the attribute layout, so the root name alone does not tell the
    // two layouts apart.
    for (const char *Root : {"Range_Pal_Ver2", "Range_Pal"}) {
        SCOPED_TRACE(Root);
        const QByteArray Doc = Crlf("<?xml version=\"1.0\"?>\n<" + QByteArray(Root) + ">" + Body + "</" + Root + ">\n");
        tRangePalette P;
        RangePalInit(P, -1);
        // Set to true here although the document does not mention it. It must come back as 0,
        // because a load starts from a fresh record instead of merging into the old one.
        P.InPercents = -1;
        ASSERT_TRUE(RangePalLoadFromBytes(P, Doc));
        EXPECT_EQ(P.nPalType, 0); // not in the document: the fresh record's
        EXPECT_EQ(P.InPercents, 0);
        EXPECT_EQ(P.GlobalMax, 100.0);
        ASSERT_EQ(P.SubItems.size(), 1u);
        const tRangePalleteItem &I = P.SubItems[0];
        EXPECT_TRUE(I.MinVal.IsFixed);
        EXPECT_EQ(I.MaxVal.Value, 100.0);
        EXPECT_EQ(I.ShortPal[200].r, 200);
        EXPECT_EQ(I.ShortPal[200].g, 0) << "255 values: the channel stays black";
        // The blue list counts down, 255 - 200 = 55, and the alpha list halves the index, 200 / 2
        // = 100, so mixed-up lists cannot pass.
        EXPECT_EQ(I.ShortPal[200].b, 55);
        EXPECT_EQ(I.ShortAlpha[200], 100);
    }
}

TEST(RangePalDoc, CountWithoutListGivesZeroedSubRanges)
{
    // The count alone decides how many sub-ranges there are. They stay zeroed and therefore
    // disabled, unlike the attribute layout, where a sub-range without NA_ENABLED is enabled.
    TXMLConfig X;
    ASSERT_TRUE(LoadDoc(X, "<Range_Pal_Ver2><NN_ROOT_PAL_ITEMS><NA_NUM_SUBS>3</NA_NUM_SUBS>"
                           "<NN_RANGE_PAL_TYPE>1</NN_RANGE_PAL_TYPE></NN_ROOT_PAL_ITEMS></Range_Pal_Ver2>"));
    tRangePalette P;
    ASSERT_TRUE(RangePalReadXMLVer2(P, X));
    EXPECT_EQ(P.nPalType, 1);
    ASSERT_EQ(P.SubItems.size(), 3u);
    for (const tRangePalleteItem &I : P.SubItems) {
        EXPECT_EQ(I.MaxVal.Value, 0.0);
        EXPECT_EQ(I.Enabled, 0);
        EXPECT_EQ(I.ShortAlpha[255], 0);
    }
}

// Bad documents: false, and the palette the image had stays.
TEST(RangePalDoc, BadDocumentsLeaveThePaletteAlone)
{
    // Holds the values a sub-range needs and no colours, grades or tables, which are optional. %A
    // takes the upper alpha, %X further elements.
    const QByteArray Item = "<NA_SUBS_ITEM><NA_MIN_VAL>0</NA_MIN_VAL><NA_ALPHA_MIN>0</NA_ALPHA_MIN>"
                            "<NA_FIXED_MIN>false</NA_FIXED_MIN><NA_MAX_VAL>9</NA_MAX_VAL>"
                            "<NA_ALPHA_MAX>%A</NA_ALPHA_MAX><NA_FIXED_MAX>false</NA_FIXED_MAX>"
                            "<NA_ENABLED>true</NA_ENABLED><NA_COLOR_MODE>0</NA_COLOR_MODE>%X</NA_SUBS_ITEM>";
    auto Elem = [&](const QByteArray &Count, const QByteArray &Alpha, const QByteArray &Extra) {
        QByteArray I = Item;
        I.replace("%A", Alpha).replace("%X", Extra);
        return "<Range_Pal_Ver2><NN_ROOT_PAL_ITEMS><NA_NUM_SUBS>" + Count + "</NA_NUM_SUBS><NA_SUBS_LIST>" + I +
               "</NA_SUBS_LIST></NN_ROOT_PAL_ITEMS></Range_Pal_Ver2>";
    };
    auto Attr = [](const QByteArray &Items, const QByteArray &Sub) {
        return "<Range_Pal><NN_ROOT_PAL_ITEMS " + Items + "><NN_SUB_PAL_ITEMS_0 " + Sub +
               "/></NN_ROOT_PAL_ITEMS></Range_Pal>";
    };
    const QByteArray Channels = "<NA_SHORT_PAL><NA_CHANNEL_R>%T</NA_CHANNEL_R><NA_CHANNEL_G>0</NA_CHANNEL_G>"
                                "<NA_CHANNEL_B>0</NA_CHANNEL_B></NA_SHORT_PAL>";
    // 255 ones plus Part make exactly 256 values, leaving the last part as the only fault. With a
    // wrong count the channel would merely stay black and the document would load.
    auto Chan = [&](const QByteArray &Part) {
        QByteArray C = Channels;
        return C.replace("%T", TableText([](int) { return 1; }, 255) + "," + Part);
    };
    struct TCase {
        const char *Name;
        QByteArray Doc;
    };
    // The control uses the same template and must load; otherwise the refusals after it could come
    // from the template itself. If a replace below no longer matched the template, its document
    // would stay sound and the case would fail.
    const TCase Cases[] = {
        {"sound (control)", Elem("1", "16", "")},
        {"count over the limit", Elem("100000", "16", "")},
        {"negative count", Elem("-2", "16", "")},
        {"alpha above 255", Elem("1", "300", "")},
        {"alpha not a number", Elem("1", "many", "")},
        {"a required value missing", Elem("1", "16", "").replace("<NA_ENABLED>true</NA_ENABLED>", "")},
        {"grade outside 0..255", Elem("1", "16", "<NA_GRAD_MIN>-1</NA_GRAD_MIN>")},
        {"channel part above 255", Elem("1", "16", Chan("256"))},
        {"channel part not an integer", Elem("1", "16", Chan("12x"))},
        {"channel without its elements", Elem("1", "16", "<NA_SHORT_PAL/>")},
        {"limit not a number", Elem("1", "16", "").replace("<NA_MAX_VAL>9", "<NA_MAX_VAL>NAN")},
        {"attribute count over the limit", Attr("NA_NUM_SUBS=\"257\"", "")},
        {"attribute alpha above 255", Attr("NA_NUM_SUBS=\"1\"", "NA_ALPHA_MAX=\"256\"")},
        {"attribute colour above 255", Attr("NA_NUM_SUBS=\"1\"", "NA_COLOR_BASE_G=\"999\"")},
        {"attribute limit not finite", Attr("NA_NUM_SUBS=\"1\" NA_GLOBAL_MAX=\"INF\"", "")},
        {"attribute layout without sub-ranges", Attr("NA_NUM_SUBS=\"0\"", "")},
        {"another root", "<Palettes/>"},
        {"not XML", "<Range_Pal_Ver2>"},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        tRangePalette P;
        RangePalInit(P, -1);
        // Name is a plain character pointer, so one side has to be a std::string for the text to
        // be compared and not the addresses.
        const bool Sound = C.Name == std::string("sound (control)");
        EXPECT_EQ(RangePalLoadFromBytes(P, C.Doc), Sound);
        if (!Sound) {
            ASSERT_EQ(P.SubItems.size(), 1u);
            // RangePalInit gives one sub-range up to 255 and type -1, whereas the element
            // documents carry the limit 9 and no type. A partly applied load would show in these
            // values.
            EXPECT_EQ(P.SubItems[0].MaxVal.Value, 255.0);
            EXPECT_EQ(P.nPalType, -1);
        }
    }
}

TEST(RangePalDoc, IndexedName)
{
    // The number is appended in decimal after an underscore, without padding, which is the form of
    // the sub-range names in the attribute layout.
    EXPECT_EQ(RangePalIndexedName("NN_SUB_PAL_ITEMS", 12), "NN_SUB_PAL_ITEMS_12");
}

} // namespace
