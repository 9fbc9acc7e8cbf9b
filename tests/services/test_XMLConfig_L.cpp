/*
 * Checks TXMLConfig by writing values through PutData, reading them back through GetData, and
 * comparing attribute texts, the whole document text and the files left on disk. The fixture gives
 * its tests a fresh temporary folder and a document with the root element Config, because writes
 * are refused until a document exists. PutAll and ExpectAll form a pair over one TAllValues and
 * have to use the same paths and names; the round trip and the recovery from a backup both rest on
 * them. An empty attribute name addresses the text of the element itself, a convention used
 * throughout. Tests whose result depends on the decimal separator set it themselves.
 */
#include "services/XMLConfig_L.h"

#include "TestUtil.h"
#include "core/Errors_L.h"
#include "platform/FormatSettings.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringEncoder>
#include <QtWidgets/QTreeWidget>
#include <QtXml/QDomElement>
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <limits>
#include <sys/resource.h>

namespace {

using DecimalSeparator = testutil::UseDecimalSeparator;

// Gives an empty array both for an empty file and for one that cannot be opened, so comparing two
// results proves something only when one side is known to have content.
QByteArray XMLConfigReadFile(const QString &Name)
{
    QFile F(Name);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

// ASSERT_TRUE leaves only this helper, so a failed open is reported while the calling test runs
// on. The file is closed when F goes out of scope, so the bytes can be loaded right after the
// call.
void XMLConfigWriteFile(const QString &Name, const QByteArray &Bytes)
{
    QFile F(Name);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
    F.write(Bytes);
}

class XMLConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Dir = testutil::MakeTempFolder("xmlconfig");
        // Without a document PutData returns false. A fatal failure here makes the framework skip
        // the test body.
        ASSERT_TRUE(Cfg.NewConfig("Config"));
    }
    QString FileName(const QString &Name) const { return Dir + "/" + Name; }
    // The text of one attribute as it stands in the document.
    QString Attr(const QString &Path, const QString &Name) const
    {
        // The fallback text tells a missing attribute from an empty one, which would read as "".
        // It also comes back when the path leads nowhere, since a null element has no attributes.
        return Cfg.GetNode(Path).attribute(Name, "<none>");
    }

    // Some tests compare the complete file list of this folder, so a helper that leaves an extra
    // file here makes them fail.
    QString Dir;
    TXMLConfig Cfg;
};

// ---- every value type, in attributes and as element text ----

struct TAllValues {
    bool B1 = true, B2 = false;
    uint8_t Byte = 200;
    int32_t Int = INT32_MIN;
    // Above INT32_MAX (2147483647), so a detour through a signed 32-bit integer would show.
    uint32_t Card = 4000000000u;
    // The first value is -(2^53 + 1), which a double cannot hold: read by way of a double it would
    // come back as -9007199254740992. INT64_MAX would be rounded in the same way.
    int64_t I64a = -9007199254740993LL, I64b = INT64_MAX;
    float Sgl1 = 0.1f, Sgl2 = -3.4e38f;
    // Compared with exact equality after the trip through text. An attribute carries 15
    // significant digits, so a value such as 1.0 / 3 would fail here; choose new values that 15
    // digits give back exactly.
    std::vector<double> Dbl{3.25, -0.001, 1e-300, 1.5e300, 123456.789, 0.0001, 1e15,
                            std::numeric_limits<double>::infinity()};
    // Texts an XML parser would alter if they were written raw: markup characters, line breaks (a
    // parser turns \r\n into \n, and a line break inside an attribute into a blank), blanks at the
    // ends, blanks alone, a character outside the 16-bit range, and the end mark of a CDATA
    // section.
    std::vector<QString> Str{"a <b> & \"c\" 'd'\n\ttab\r\nend", "  blank ends  ", "   ",
                             QString::fromUtf8("\xC3\xBCn\xC3\xAF \xE2\x9C\x93 \xF0\x9F\x98\x80"),
                             "]]> in text"};
    // Single bytes above 0x7F, not UTF-8. 0x80 is the euro sign in Windows-1252 but a control
    // character in Latin-1, so confusing the two code pages shows.
    QByteArray Ansi = "caf\xE9 \x80 euro";
    TDynDoubleArr DblArr{0.1, -2.5, 1e308};
    // Minus zero compares equal to plus zero, so ExpectAll looks at its sign bit rather than
    // comparing the arrays.
    TDynSingleArr SglArr{1.5f, -0.0f};
    TDynIntegerArr IntArr{1, -1, INT32_MAX};
    TDynBooleanArr BoolArr{true, false, true};
    TDynPointArr PtArr{{1, -2}, {INT32_MIN, 7}};
    // Holds all 256 byte values, starting with zero, so code that treats the block as
    // zero-terminated text would lose it.
    QByteArray Block = [] {
        QByteArray B;
        for (int i = 0; i < 256; ++i)
            B.append(char(i));
        return B;
    }();
};

// Writes V under Config//Attr (attributes) and Config//Text (element texts).
void PutAll(TXMLConfig &C, const TAllValues &V)
{
    // The same names are used twice. B1 becomes the attribute B1 of Config//Attr in the first
    // pass, and the text of the element Config//Text//B1 in the second, where the attribute name
    // stays empty.
    for (const bool InAttr : {true, false}) {
        const QString Root = InAttr ? "Config//Attr" : "Config//Text";
        auto Node = [&](const QString &Name) { return InAttr ? QString() : Name; };
        auto Atrb = [&](const QString &Name) { return InAttr ? Name : QString(); };
        // The generic parameter keeps the field's own type, and that type selects the PutData
        // overload under test. A failing ASSERT_TRUE ends only this lambda, so the values after it
        // are still written.
        auto Put = [&](const QString &Name, const auto &Value) {
            ASSERT_TRUE(C.PutData(Root, Node(Name), Atrb(Name), Value, true)) << Name.toStdString();
        };
        Put("B1", V.B1);
        Put("B2", V.B2);
        Put("Byte", V.Byte);
        Put("Int", V.Int);
        Put("Card", V.Card);
        Put("I64a", V.I64a);
        Put("I64b", V.I64b);
        Put("Sgl1", V.Sgl1);
        Put("Sgl2", V.Sgl2);
        // Kept out of V.Dbl because NaN is unequal to itself; ExpectAll checks it with isnan.
        Put("NaN", std::numeric_limits<double>::quiet_NaN());
        for (size_t i = 0; i < V.Dbl.size(); ++i)
            Put(QString("Dbl%1").arg(i), V.Dbl[i]);
        for (size_t i = 0; i < V.Str.size(); ++i)
            Put(QString("Str%1").arg(i), V.Str[i]);
        Put("Ansi", V.Ansi);
        Put("DblArr", V.DblArr);
        Put("SglArr", V.SglArr);
        Put("IntArr", V.IntArr);
        Put("BoolArr", V.BoolArr);
        Put("PtArr", V.PtArr);
        // The block goes in as a pointer with a length, which the one-value lambda cannot pass on.
        ASSERT_TRUE(C.PutData(Root, Node("Block"), Atrb("Block"), V.Block.constData(),
                              int32_t(V.Block.size()), true));
    }
}

// Reads back what PutAll wrote, under the same names; a value added to one of the two belongs in
// the other as well.
void ExpectAll(const TXMLConfig &C, const TAllValues &V)
{
    for (const bool InAttr : {true, false}) {
        SCOPED_TRACE(InAttr ? "attributes" : "element texts");
        const QString Root = InAttr ? "Config//Attr" : "Config//Text";
        auto Node = [&](const QString &Name) { return InAttr ? QString() : Name; };
        auto Atrb = [&](const QString &Name) { return InAttr ? Name : QString(); };
        // Value and Def are deduced separately, so the caller writes the default in the type the
        // overload expects: uint8_t(0), 0u, int64_t(0), and a double for the float fields. The
        // defaults passed below differ from the stored values, so a read that fell back to its
        // default is caught by the value too.
        auto Get = [&](const QString &Name, auto &Value, auto Def) {
            return C.GetData(Root, Node(Name), Atrb(Name), Value, Def);
        };
        bool B1 = false, B2 = true;
        uint8_t Byte = 0;
        int32_t Int = 0;
        uint32_t Card = 0;
        int64_t I64a = 0, I64b = 0;
        float Sgl1 = 0, Sgl2 = 0;
        double NaN = 0;
        EXPECT_TRUE(Get("B1", B1, false) && B1);
        EXPECT_TRUE(Get("B2", B2, true) && !B2);
        EXPECT_TRUE(Get("Byte", Byte, uint8_t(0)));
        EXPECT_EQ(Byte, V.Byte);
        EXPECT_TRUE(Get("Int", Int, 0));
        EXPECT_EQ(Int, V.Int);
        EXPECT_TRUE(Get("Card", Card, 0u));
        EXPECT_EQ(Card, V.Card);
        EXPECT_TRUE(Get("I64a", I64a, int64_t(0)));
        EXPECT_EQ(I64a, V.I64a);
        EXPECT_TRUE(Get("I64b", I64b, int64_t(0)));
        EXPECT_EQ(I64b, V.I64b);
        EXPECT_TRUE(Get("Sgl1", Sgl1, 0.0));
        EXPECT_EQ(Sgl1, V.Sgl1);
        EXPECT_TRUE(Get("Sgl2", Sgl2, 0.0));
        EXPECT_EQ(Sgl2, V.Sgl2);
        EXPECT_TRUE(Get("NaN", NaN, 0.0));
        EXPECT_TRUE(std::isnan(NaN));
        for (size_t i = 0; i < V.Dbl.size(); ++i) {
            double D = 0;
            EXPECT_TRUE(Get(QString("Dbl%1").arg(i), D, 0.0));
            EXPECT_EQ(D, V.Dbl[i]);
        }
        for (size_t i = 0; i < V.Str.size(); ++i) {
            QString S;
            EXPECT_TRUE(Get(QString("Str%1").arg(i), S, QString()));
            EXPECT_EQ(S, V.Str[i]);
        }
        QByteArray Ansi;
        EXPECT_TRUE(Get("Ansi", Ansi, QByteArray()));
        EXPECT_EQ(Ansi, V.Ansi);
        TDynDoubleArr DblArr;
        TDynSingleArr SglArr;
        TDynIntegerArr IntArr;
        TDynBooleanArr BoolArr;
        TDynPointArr PtArr;
        EXPECT_TRUE(C.GetData(Root, Node("DblArr"), Atrb("DblArr"), DblArr));
        EXPECT_EQ(DblArr, V.DblArr);
        EXPECT_TRUE(C.GetData(Root, Node("SglArr"), Atrb("SglArr"), SglArr));
        // Fatal on a wrong length, because the next lines index the array.
        ASSERT_EQ(SglArr.size(), 2u);
        EXPECT_EQ(SglArr[0], 1.5f);
        EXPECT_TRUE(std::signbit(SglArr[1]));
        EXPECT_TRUE(C.GetData(Root, Node("IntArr"), Atrb("IntArr"), IntArr));
        EXPECT_EQ(IntArr, V.IntArr);
        EXPECT_TRUE(C.GetData(Root, Node("BoolArr"), Atrb("BoolArr"), BoolArr));
        EXPECT_EQ(BoolArr, V.BoolArr);
        EXPECT_TRUE(C.GetData(Root, Node("PtArr"), Atrb("PtArr"), PtArr));
        EXPECT_EQ(PtArr, V.PtArr);
        // Size goes in as the capacity of the buffer and comes out as the stored length.
        QByteArray Block(256, '\0');
        int32_t Size = int32_t(Block.size());
        EXPECT_TRUE(C.GetData(Root, Node("Block"), Atrb("Block"), Block.data(), Size));
        EXPECT_EQ(Size, 256);
        EXPECT_EQ(Block, V.Block);
    }
}

} // namespace

TEST(XMLConfigFresh, ReadsDefaultsWritesNothing)
{
    TXMLConfig C;
    const QString File = testutil::MakeTempFolder("xmlfresh") + "/a.xml";
    EXPECT_FALSE(C.IsConfigInit());
    int32_t I = 1;
    QString S = "x";
    EXPECT_FALSE(C.GetData("Config", "", "a", I, 7));
    EXPECT_EQ(I, 7);
    EXPECT_FALSE(C.GetData("Config", "", "", S, QString("d")));
    EXPECT_EQ(S, "d");
    // Asking for missing nodes to be created does not create the document itself; that takes
    // NewConfig or a load.
    EXPECT_FALSE(C.PutData("Config", "", "a", 5, true));
    // With no document, saving returns false and makes no file. It throws only when there is
    // something to write and the writing fails, as in SaveErrorText.
    EXPECT_FALSE(C.SaveConfig(File));
    EXPECT_FALSE(QFileInfo::exists(File));
    QBuffer Buf;
    Buf.open(QIODevice::WriteOnly);
    EXPECT_FALSE(C.SaveToStream(Buf));
    // -1 means there is no such element; an element without attributes gives 0.
    EXPECT_EQ(C.GetAtributeNum("Config"), -1);
    EXPECT_EQ(C.ToString(), "<?xml version=\"1.0\"?>\n");
    EXPECT_EQ(C.GetNodeIdentStr(), "  ");
}

// A run of slashes counts as one separator, slashes at the ends are ignored, and so are blanks
// around the whole path. Blanks next to an inner separator belong to the name: "Config// View"
// looks for " View" and finds nothing. Letter case counts.
TEST_F(XMLConfigTest, PathsSplitOnEverySlashRunAndCompareExactly)
{
    ASSERT_TRUE(Cfg.PutData("Config//View", "", "a", 5, true));
    const QDomElement View = Cfg.GetNode("Config//View");
    ASSERT_FALSE(View.isNull());
    for (const char *P : {"Config/View", "/Config///View/", " \t Config//View \n", "Config//View//"})
        EXPECT_EQ(Cfg.GetNode(P), View) << P;
    for (const char *P : {"config//View", "Config//view", "Config// View", "", " // ", "Other//View"})
        EXPECT_TRUE(Cfg.GetNode(P).isNull()) << P;

    // An XML document has a single root element, so a path that starts with another name cannot be
    // created even when creation is asked for. The text comparison shows that the attempt left no
    // trace.
    const QString Before = Cfg.ToString();
    EXPECT_FALSE(Cfg.PutData("Other//View", "", "a", 5, true));
    EXPECT_TRUE(Cfg.NewNode("Other//View").isNull());
    EXPECT_EQ(Cfg.ToString(), Before);

    // stNode extends the path.
    int32_t V = 0;
    EXPECT_TRUE(Cfg.GetData("Config", "View", "a", V, 0));
    EXPECT_EQ(V, 5);
}

TEST_F(XMLConfigTest, WritersCreateOnlyWhenAskedAndRefuseWhatXmlCannotCarry)
{
    // Fails without the create flag, and Config//A, the first missing step of the path, is not
    // left behind.
    EXPECT_FALSE(Cfg.PutData("Config//A//B", "", "x", 1, false));
    EXPECT_FALSE(Cfg.IsRootExist("Config//A"));
    EXPECT_TRUE(Cfg.PutData("Config//A", "B", "x", 1, true));
    EXPECT_TRUE(Cfg.IsRootExist("Config//A//B"));

    // Nothing is created for a name XML refuses, not even the valid part.
    EXPECT_FALSE(Cfg.PutData("Config//New//1bad", "", "x", 1, true));
    EXPECT_FALSE(Cfg.IsRootExist("Config//New"));
    EXPECT_FALSE(Cfg.PutData("Config//A", "", "bad name", 1, true));
    // A control character would make the saved file unreadable.
    EXPECT_FALSE(Cfg.PutData("Config//A", "", "s", QString("a\x01" "b"), true));
    // A lone surrogate is half of a character and has no valid form in XML. The literal in the
    // check above is split because a hex escape takes in all hex digits that follow, so "\x01b"
    // would be the one character 0x1B.
    EXPECT_FALSE(Cfg.PutData("Config//A", "", "s", QString(QChar(0xD800)), true));
    EXPECT_EQ(Cfg.GetAtributes("Config//A//B"), TDynStringArr{"x"});

    EXPECT_FALSE(Cfg.PutData(QDomElement(), "a", "x"));
    EXPECT_TRUE(Cfg.PutData(Cfg.GetNode("Config//A"), "n", "by node"));
    EXPECT_EQ(Attr("Config//A", "n"), "by node");

    EXPECT_FALSE(Cfg.NewConfig("1bad"));
    // Starts a new document in place of the current one: the old root and all below it are gone.
    EXPECT_TRUE(Cfg.NewConfig("Other"));
    EXPECT_TRUE(Cfg.GetNode("Config").isNull());
    EXPECT_FALSE(Cfg.IsRootExist("Other//A"));
}

TEST_F(XMLConfigTest, ReadersKeepDefaultOnMissingEmptyOrBadText)
{
    ASSERT_TRUE(Cfg.PutData("Config//V", "", "empty", "", true));
    // The bare literal has to be stored as text. By the overload rules a pointer converts to bool
    // ahead of QString, so without a fitting overload the attribute would hold a truth value; the
    // last lines of the test read "abc" back.
    ASSERT_TRUE(Cfg.PutData("Config//V", "", "bad", "abc", true));
    // For numbers and booleans, a missing attribute, an empty one and one that does not parse are
    // alike: the call returns false and assigns the default. The variables start with values other
    // than the defaults, so leaving them unassigned would show.
    for (const char *A : {"none", "empty", "bad"}) {
        SCOPED_TRACE(A);
        bool B = false;
        uint8_t Y = 0;
        int32_t I = 0;
        uint32_t U = 0;
        int64_t L = 0;
        float F = 0;
        double D = 0;
        EXPECT_FALSE(Cfg.GetData("Config//V", "", A, B, true));
        EXPECT_TRUE(B);
        EXPECT_FALSE(Cfg.GetData("Config//V", "", A, Y, uint8_t(9)));
        EXPECT_EQ(Y, 9);
        EXPECT_FALSE(Cfg.GetData("Config//V", "", A, I, -3));
        EXPECT_EQ(I, -3);
        EXPECT_FALSE(Cfg.GetData("Config//V", "", A, U, 8u));
        EXPECT_EQ(U, 8u);
        EXPECT_FALSE(Cfg.GetData("Config//V", "", A, L, int64_t(-4)));
        EXPECT_EQ(L, -4);
        EXPECT_FALSE(Cfg.GetData("Config//V", "", A, F, 2.5));
        EXPECT_EQ(F, 2.5f);
        // Non-numeric text is a failure by path as well as by node.
        EXPECT_FALSE(Cfg.GetData("Config//V", "", A, D, 1.5));
        EXPECT_EQ(D, 1.5);
        // Cleared so that the read by node has to assign the default itself and cannot pass on the
        // value left by the read by path.
        D = 0;
        EXPECT_FALSE(Cfg.GetData(Cfg.GetNode("Config//V"), A, D, 1.5));
        EXPECT_EQ(D, 1.5);
    }
    QString S;
    QByteArray A;
    // For strings too an empty attribute counts as missing. An empty element text does not, as
    // ElementText shows.
    EXPECT_FALSE(Cfg.GetData("Config//V", "", "empty", S, QString("def")));
    EXPECT_EQ(S, "def");
    EXPECT_FALSE(Cfg.GetData("Config//Missing", "", "", S, QString("def")));
    EXPECT_FALSE(Cfg.GetData("Config//V", "", "none", A, QByteArray("def")));
    EXPECT_EQ(A, "def");
    EXPECT_TRUE(Cfg.GetData("Config//V", "", "bad", S, QString("def")));
    EXPECT_EQ(S, "abc");
}

TEST_F(XMLConfigTest, ElementText)
{
    ASSERT_TRUE(Cfg.PutData("Config//T", "", "", "hello", true));
    ASSERT_TRUE(Cfg.PutData("Config//EmptyText", "", "", "", true));
    ASSERT_TRUE(Cfg.PutData("Config//P//C", "", "", 1, true));
    QString S;
    int32_t I = 0;
    EXPECT_TRUE(Cfg.GetData("Config//T", "", "", S, QString()));
    EXPECT_EQ(S, "hello");
    // True only where the element has text of its own: the empty element and the one that holds
    // another element both answer false below.
    EXPECT_TRUE(Cfg.IsRootDataExist("Config//T"));

    // An element without text is an empty string, but no number.
    EXPECT_TRUE(Cfg.GetData("Config//EmptyText", "", "", S, QString("d")));
    EXPECT_EQ(S, "");
    EXPECT_FALSE(Cfg.GetData("Config//EmptyText", "", "", I, 4));
    EXPECT_EQ(I, 4);
    EXPECT_FALSE(Cfg.IsRootDataExist("Config//EmptyText"));

    // An element holding elements has no text of its own.
    EXPECT_FALSE(Cfg.GetData("Config//P", "", "", S, QString("d")));
    EXPECT_EQ(S, "d");
    EXPECT_FALSE(Cfg.IsRootDataExist("Config//P"));
    // Setting text on an element that holds elements throws rather than returning false, and the
    // child must survive the attempt.
    EXPECT_THROW(Cfg.PutData("Config//P", "", "", "x", true), EPictoraError);
    EXPECT_TRUE(Cfg.IsRootExist("Config//P//C"));

    // Rewriting text replaces it.
    ASSERT_TRUE(Cfg.PutData("Config//T", "", "", 42, true));
    // Also proves that the old text node is gone: were 42 added after "hello", the text would be
    // no number.
    EXPECT_TRUE(Cfg.GetData("Config//T", "", "", I, 0));
    EXPECT_EQ(I, 42);
}

TEST_F(XMLConfigTest, IntegerTexts)
{
    struct Case {
        const char *Text;
        bool Ok;
        int32_t Value;
    };
    // Fractions round to the nearest integer, halves to the even one: 2.5 gives 2, 3.5 gives 4,
    // -2.5 gives -2. Hexadecimal texts fill 32 bits, so $FFFFFFFF is -1 while $100000000 needs a
    // 33rd bit and is refused. Decimal texts have to lie in the signed range, so 2147483648, one
    // above its end, is refused.
    const Case Cases[] = {
        {"42", true, 42},          {" -7 ", true, -7},       {"+8", true, 8},
        {"2.5", true, 2},          {"3.5", true, 4},         {"-2.5", true, -2},
        {"1e3", true, 1000},       {"$1F", true, 31},        {"0x1f", true, 31},
        {"&HFF", true, 255},       {"$FFFFFFFF", true, -1},  {"TRUE", true, 1},
        {"false", true, 0},        {"abc", false, 0},        {"2147483648", false, 0},
        {"-2147483649", false, 0}, {"$", false, 0},          {"0x1G", false, 0},
        {"$100000000", false, 0},  {"1,5", false, 0},
    };
    // The integer reader goes by the current separator: "1,5" is refused under the point, while
    // "3,5" is read below under the comma and rounds to 4. The double reader is more lenient and
    // takes a text written under the other separator.
    DecimalSeparator Sep('.');
    for (const Case &C : Cases) {
        ASSERT_TRUE(Cfg.PutData("Config", "", "v", C.Text, true));
        int32_t V = 99;
        EXPECT_EQ(Cfg.GetData("Config", "", "v", V, 99), C.Ok) << C.Text;
        EXPECT_EQ(V, C.Ok ? C.Value : 99) << C.Text;
    }
    Sep.Set(',');
    ASSERT_TRUE(Cfg.PutData("Config", "", "v", "3,5", true));
    int32_t V = 0;
    EXPECT_TRUE(Cfg.GetData("Config", "", "v", V, 0));
    EXPECT_EQ(V, 4);

    // Byte and Cardinal keep the low bits; Integer refuses what does not fit.
    uint8_t Y = 0;
    uint32_t U = 0;
    ASSERT_TRUE(Cfg.PutData("Config", "", "v", 300, true));
    EXPECT_TRUE(Cfg.GetData("Config", "", "v", Y, uint8_t(0)));
    // 300 is 256 + 44, and the low eight bits are 44.
    EXPECT_EQ(Y, 44);
    ASSERT_TRUE(Cfg.PutData("Config", "", "v", -1, true));
    EXPECT_TRUE(Cfg.GetData("Config", "", "v", U, 0u));
    EXPECT_EQ(U, 0xFFFFFFFFu);
    ASSERT_TRUE(Cfg.PutData("Config", "", "v", 4000000000u, true));
    EXPECT_EQ(Attr("Config", "v"), "4000000000");
    // The same text that a uint32_t holds lies above 2147483647, so the signed read returns false
    // and gives its default.
    EXPECT_FALSE(Cfg.GetData("Config", "", "v", V, 5));
    EXPECT_EQ(V, 5);
}

TEST_F(XMLConfigTest, BooleanTexts)
{
    ASSERT_TRUE(Cfg.PutData("Config", "", "t", true, true));
    ASSERT_TRUE(Cfg.PutData("Config", "", "f", false, true));
    EXPECT_EQ(Attr("Config", "t"), "true");
    EXPECT_EQ(Attr("Config", "f"), "false");
    struct Case {
        const char *Text;
        bool Ok, Value;
    };
    // The words true and false count in any letter case, and a number is true unless it is zero.
    // 0.5 is true, so the value is tested before any rounding: rounded to an integer it would be
    // 0. Other words fail and leave the default, which is false here.
    for (const Case &C : {Case{"TRUE", true, true}, Case{"False", true, false}, Case{"0", true, false},
                          Case{"2", true, true}, Case{" -1 ", true, true}, Case{"0.5", true, true},
                          Case{"yes", false, false}, Case{"truth", false, false}}) {
        ASSERT_TRUE(Cfg.PutData("Config", "", "b", C.Text, true));
        bool V = false;
        EXPECT_EQ(Cfg.GetData("Config", "", "b", V, false), C.Ok) << C.Text;
        EXPECT_EQ(V, C.Value) << C.Text;
    }
}

// An attribute is written with the current decimal separator, an element text with a point.
// Reading an attribute has to accept both separators, or a file would be lost on a change of
// locale.
TEST_F(XMLConfigTest, DoubleTextsFollowTheLocaleInAttributesOnly)
{
    DecimalSeparator Sep(',');
    ASSERT_TRUE(Cfg.PutData("Config//D", "", "a", 3.25, true));
    ASSERT_TRUE(Cfg.PutData("Config//D", "", "", 3.25, true));
    EXPECT_EQ(Attr("Config//D", "a"), "3,25");
    EXPECT_EQ(Cfg.GetNode("Config//D").text(), "3.25");
    double A = 0, T = 0;
    EXPECT_TRUE(Cfg.GetData("Config//D", "", "a", A, 0.0));
    EXPECT_TRUE(Cfg.GetData("Config//D", "", "", T, 0.0));
    EXPECT_EQ(A, 3.25);
    EXPECT_EQ(T, 3.25);
    // Written under one separator, read under the other.
    Sep.Set('.');
    // The assignment in the argument clears A before the call and passes A itself, so the 3.25
    // from the earlier read cannot satisfy the check.
    EXPECT_TRUE(Cfg.GetData("Config//D", "", "a", A = 0, 0.0));
    EXPECT_EQ(A, 3.25);
    ASSERT_TRUE(Cfg.PutData("Config//D", "", "a", -0.5, true));
    EXPECT_EQ(Attr("Config//D", "a"), "-0.5");
    Sep.Set(',');
    EXPECT_TRUE(Cfg.GetData("Config//D", "", "a", A = 0, 0.0));
    EXPECT_EQ(A, -0.5);

    Sep.Set('.');
    struct Case {
        double Value;
        const char *Text;
    };
    // Pins the number format: at most 15 significant digits, and an exponent without plus sign or
    // leading zeros. 123456789012345 has 15 digits and stays plain, while 1e15 would need 16 and
    // becomes 1E15. At the small end 0.0001 stays plain and 1e-7 does not.
    for (const Case &C : {Case{1e-7, "1E-7"}, Case{0.0001, "0.0001"}, Case{1e15, "1E15"},
                          Case{123456789012345.0, "123456789012345"}, Case{1.0 / 3, "0.333333333333333"},
                          Case{0, "0"}}) {
        ASSERT_TRUE(Cfg.PutData("Config//D", "", "g", C.Value, true));
        EXPECT_EQ(Attr("Config//D", "g"), C.Text);
    }
}

TEST_F(XMLConfigTest, ArraysAsUpperCaseHex)
{
    // Elements are written as their bytes in memory order, low byte first: 1.0 is
    // 0x3FF0000000000000 and so ends in F03F. Integers take 8 digits, booleans 2, and a point
    // takes x and then y with 8 digits each.
    ASSERT_TRUE(Cfg.PutData("Config//A", "", "d", TDynDoubleArr{1.0}, true));
    EXPECT_EQ(Attr("Config//A", "d"), "000000000000F03F");
    ASSERT_TRUE(Cfg.PutData("Config//A", "", "s", TDynSingleArr{1.0f}, true));
    EXPECT_EQ(Attr("Config//A", "s"), "0000803F");
    ASSERT_TRUE(Cfg.PutData("Config//A", "", "i", TDynIntegerArr{1, -1}, true));
    EXPECT_EQ(Attr("Config//A", "i"), "01000000FFFFFFFF");
    ASSERT_TRUE(Cfg.PutData("Config//A", "", "b", TDynBooleanArr{true, false, true}, true));
    EXPECT_EQ(Attr("Config//A", "b"), "010001");
    ASSERT_TRUE(Cfg.PutData("Config//A", "", "p", TDynPointArr{{1, 2}}, true));
    EXPECT_EQ(Attr("Config//A", "p"), "0100000002000000");

    struct Case {
        const char *Text;
        bool Ok;
        TDynDoubleArr Result;
    };
    const TDynDoubleArr Untouched{5.0};
    // A double takes 16 digits. 12 digits are therefore valid hex but no whole element: the read
    // succeeds and empties the array. The failing cases must leave the array as it was, since this
    // reader has no default to assign.
    for (const Case &C : {
             Case{"000000000000f03f", true, {1.0}},                 // either letter case
             Case{"000000000000F03F00112233", true, {1.0}},         // partial element dropped
             Case{"000000000000F03F0", true, {1.0}},                // odd digit ignored
             Case{"001122334455", true, {}},                        // less than one element
             Case{"000000000000F03G", false, Untouched},            // not hex
             Case{"", false, Untouched},                            // empty attribute is missing
         }) {
        ASSERT_TRUE(Cfg.PutData("Config//A", "", "x", C.Text, true));
        TDynDoubleArr Arr = Untouched;
        EXPECT_EQ(Cfg.GetData("Config//A", "", "x", Arr), C.Ok) << C.Text;
        EXPECT_EQ(Arr, C.Result) << C.Text;
    }
    ASSERT_TRUE(Cfg.PutData("Config//A", "", "e", TDynDoubleArr{}, true));
    EXPECT_EQ(Attr("Config//A", "e"), "");
    TDynDoubleArr Arr = Untouched;
    // An empty array written to an attribute cannot be told from a missing one, so the caller's
    // array stays as it was. Stored as element text it can, as the lines below show.
    EXPECT_FALSE(Cfg.GetData("Config//A", "", "e", Arr));
    EXPECT_EQ(Arr, Untouched);
    // As element text an empty array comes back empty.
    ASSERT_TRUE(Cfg.PutData("Config//A", "E", "", TDynDoubleArr{}, true));
    EXPECT_TRUE(Cfg.GetData("Config//A", "E", "", Arr));
    EXPECT_TRUE(Arr.empty());
}

TEST_F(XMLConfigTest, BinaryBlockNeverWritesPastTheCallersBuffer)
{
    const uint8_t Src[4] = {0x00, 0xAB, 0x10, 0xFF};
    ASSERT_TRUE(Cfg.PutData("Config//B", "", "blk", Src, 4, true));
    EXPECT_EQ(Attr("Config//B", "blk"), "00AB10FF");

    // With a null buffer the call only asks for the length. The size passed in plays no part then,
    // so even a negative one is fine.
    int32_t Size = -5;
    EXPECT_TRUE(Cfg.GetData("Config//B", "", "blk", nullptr, Size));
    EXPECT_EQ(Size, 4);

    uint8_t Buf[8] = {0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55};
    Size = 2; // capacity too small
    // Too small a buffer gets no bytes at all, not the two that would fit; Size comes back as the
    // capacity needed.
    EXPECT_FALSE(Cfg.GetData("Config//B", "", "blk", Buf, Size));
    EXPECT_EQ(Size, 4);
    EXPECT_EQ(Buf[0], 0x55);
    EXPECT_EQ(Buf[2], 0x55);

    Size = 8;
    EXPECT_TRUE(Cfg.GetData(Cfg.GetNode("Config//B"), "blk", Buf, Size));
    EXPECT_EQ(Size, 4);
    // The fifth byte still holds the fill value, so a larger capacity does not lead to writing
    // beyond the stored length.
    EXPECT_EQ(std::vector<uint8_t>(Buf, Buf + 5), (std::vector<uint8_t>{0x00, 0xAB, 0x10, 0xFF, 0x55}));

    uint8_t Bad[4] = {7, 7, 7, 7};
    ASSERT_TRUE(Cfg.PutData("Config//B", "", "bad", "00ZZ", true));
    Size = 4;
    // The first two digits are valid and would decode to 0, yet Bad[0] keeps its 7: a text with a
    // wrong digit further on writes nothing.
    EXPECT_FALSE(Cfg.GetData("Config//B", "", "bad", Bad, Size));
    EXPECT_EQ(Bad[0], 7);

    Size = 3;
    EXPECT_FALSE(Cfg.GetData("Config//B", "", "missing", Bad, Size));
    // Nothing is stored under this name, so Size keeps the capacity that was passed in rather than
    // turning into 0.
    EXPECT_EQ(Size, 3);
    // An empty block is an empty text: a size query answers 0, a read fails.
    ASSERT_TRUE(Cfg.PutData("Config//B", "E", "", Src, 0, true));
    EXPECT_TRUE(Cfg.GetData("Config//B", "E", "", nullptr, Size));
    EXPECT_EQ(Size, 0);
    // Set again because the query above left 0 in it.
    Size = 4;
    EXPECT_FALSE(Cfg.GetData("Config//B", "E", "", Bad, Size));
    // A null source with a positive length is refused rather than read.
    EXPECT_FALSE(Cfg.PutData("Config//B", "", "n", nullptr, 4, true));
}

TEST_F(XMLConfigTest, AnsiStringsAreWindows1252)
{
    ASSERT_TRUE(Cfg.PutData("Config", "", "a", QByteArray("caf\xE9 \x80"), true));
    // In Windows-1252 0xE9 is U+00E9 and 0x80 is the euro sign U+20AC; the expected bytes are the
    // UTF-8 forms of these two characters.
    EXPECT_EQ(Attr("Config", "a"), QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC"));
    QByteArray A;
    EXPECT_TRUE(Cfg.GetData(Cfg.GetNode("Config"), "a", A, QByteArray()));
    EXPECT_EQ(A, QByteArray("caf\xE9 \x80"));
}

// The text must depend on the content alone. Attributes come out sorted by name (b is set first, a
// printed first), while elements keep the order in which they were created.
TEST_F(XMLConfigTest, XmlTextLayoutIsFixed)
{
    ASSERT_TRUE(Cfg.PutData("Config//View", "", "b", 1, true));
    ASSERT_TRUE(Cfg.PutData("Config//View", "", "a", "x<&\"\n", true));
    ASSERT_TRUE(Cfg.PutData("Config//Text", "", "", "line <1>", true));
    ASSERT_TRUE(Cfg.PutData("Config//Blank", "", "", "  ", true));
    ASSERT_FALSE(Cfg.NewNode("Config//Deep//Empty").isNull());
    // The line break in the attribute is written as a character reference because a parser would
    // turn a raw one into a blank. The text of blanks stands in a CDATA section, which sets it
    // apart from the blanks used as indentation.
    const QString Expected = "<?xml version=\"1.0\"?>\n"
                             "<Config>\n"
                             "  <View a=\"x&lt;&amp;&quot;&#xa;\" b=\"1\"/>\n"
                             "  <Text>line &lt;1&gt;</Text>\n"
                             "  <Blank><![CDATA[  ]]></Blank>\n"
                             "  <Deep>\n"
                             "    <Empty/>\n"
                             "  </Deep>\n"
                             "</Config>\n";
    EXPECT_EQ(Cfg.ToString(), Expected);

    // Attributes set in another order give the same text, and so does the
    // text read back.
    TXMLConfig Other;
    ASSERT_TRUE(Other.NewConfig("Config"));
    ASSERT_TRUE(Other.PutData("Config//View", "", "a", "x<&\"\n", true));
    ASSERT_TRUE(Other.PutData("Config//View", "", "b", 1, true));
    ASSERT_TRUE(Other.PutData("Config//Text", "", "", "line <1>", true));
    ASSERT_TRUE(Other.PutData("Config//Blank", "", "", "  ", true));
    ASSERT_FALSE(Other.NewNode("Config//Deep//Empty").isNull());
    EXPECT_EQ(Other.ToString(), Expected);
    QByteArray Bytes = Expected.toUtf8();
    // The buffer works on Bytes itself, so Bytes has to outlive it.
    QBuffer Buf(&Bytes);
    ASSERT_TRUE(Buf.open(QIODevice::ReadOnly));
    TXMLConfig Loaded;
    ASSERT_TRUE(Loaded.LoadFromToStream(Buf));
    EXPECT_EQ(Loaded.ToString(), Expected);
    EXPECT_EQ(Cfg.GetAtributes("Config//View"), (TDynStringArr{"a", "b"}));

    Cfg.SetNodeIdentStr("\t");
    EXPECT_EQ(Cfg.GetNodeIdentStr(), "\t");
    // The indent text is repeated once per level: Empty lies two levels below the root and gets
    // two tabs.
    EXPECT_TRUE(Cfg.ToString().contains("\n\t\t<Empty/>\n"));
}

TEST_F(XMLConfigTest, TreeOperations)
{
    ASSERT_TRUE(Cfg.PutData("Config//A//B", "", "x", 1, true));
    ASSERT_TRUE(Cfg.PutData("Config//A//B", "", "y", 2, true));
    ASSERT_TRUE(Cfg.PutData("Config//A//T", "", "", "text", true));
    ASSERT_FALSE(Cfg.NewNode("Config//A//C").isNull());

    // The result is written with double slashes whatever form the argument had. The root has no
    // parent and gives an empty string, as does a path that does not exist.
    EXPECT_EQ(Cfg.GetParentItem("Config//A//B"), "Config//A");
    EXPECT_EQ(Cfg.GetParentItem("/Config/A/B/"), "Config//A");
    EXPECT_EQ(Cfg.GetParentItem("Config"), "");
    EXPECT_EQ(Cfg.GetParentItem("Config//Nope//B"), "");

    EXPECT_EQ(Cfg.GetAtributeNum("Config//A//B"), 2);
    EXPECT_EQ(Cfg.GetAtributeNum("Config//A//C"), 0);
    EXPECT_EQ(Cfg.GetAtributeNum("Config//Nope"), -1);
    EXPECT_TRUE(Cfg.GetAtributes("Config//Nope").empty());

    TDynStringArr Arr{"stale"};
    // The old content of Arr is replaced, not added to. The names come in document order, which
    // here is the order of creation; with true as the last argument they are full paths.
    EXPECT_TRUE(Cfg.GetSubRoots("Config//A", Arr, false));
    EXPECT_EQ(Arr, (TDynStringArr{"B", "T", "C"}));
    EXPECT_TRUE(Cfg.GetSubRoots("Config//A//T", Arr, false));
    // The DOM's name for a text node: text counts as a child here.
    EXPECT_EQ(Arr, TDynStringArr{"#text"});
    EXPECT_TRUE(Cfg.GetSubRoots("Config", Arr, true));
    EXPECT_EQ(Arr, TDynStringArr{"Config//A"});
    EXPECT_FALSE(Cfg.GetSubRoots("Config//Nope", Arr, false));

    QString Root = "Config";
    // The last argument asks for the resulting path to exist. If it does not, the call fails and
    // Root stays unchanged; with false the name is appended unchecked.
    EXPECT_TRUE(Cfg.AddRootItem(Root, "A", true));
    EXPECT_EQ(Root, "Config//A");
    EXPECT_FALSE(Cfg.AddRootItem(Root, "Nope", true));
    EXPECT_EQ(Root, "Config//A");
    EXPECT_TRUE(Cfg.AddRootItem(Root, "Nope", false));
    EXPECT_EQ(Root, "Config//A//Nope");
    Cfg.ClearRoot(Root);
    EXPECT_TRUE(Root.isEmpty());

    // The root element cannot be deleted, as the document would be left without one.
    EXPECT_FALSE(Cfg.DeleteNode("Config"));
    EXPECT_FALSE(Cfg.DeleteNode("Config//Nope"));
    EXPECT_TRUE(Cfg.DeleteNode("Config//A//B"));
    EXPECT_FALSE(Cfg.IsRootExist("Config//A//B"));
    EXPECT_TRUE(Cfg.IsRootExist("Config//A//C"));
}

TEST_F(XMLConfigTest, SiblingsOfOneNameReachOnlyTheFirst)
{
    // A QDomElement is a handle to a shared node, so appending to it changes the document inside
    // Cfg. The twins are built through the DOM because writing twice by path would reach the same
    // element.
    QDomElement Root = Cfg.GetNode("Config");
    for (const char *V : {"1", "2"}) {
        QDomElement E = Cfg.XMLDoc().createElement("Dup");
        E.setAttribute("v", V);
        Root.appendChild(E);
    }
    EXPECT_EQ(Attr("Config//Dup", "v"), "1");
    EXPECT_TRUE(Cfg.DeleteNode("Config//Dup"));
    // Deleting took away only the first twin, and the same path now leads to the second.
    EXPECT_EQ(Attr("Config//Dup", "v"), "2");
}

TEST_F(XMLConfigTest, RootInTreeView)
{
    ASSERT_TRUE(Cfg.PutData("Config//A//B", "", "x", 1, true));
    ASSERT_TRUE(Cfg.PutData("Config//T", "", "", "t", true));
    QTreeWidget TV;
    TV.addTopLevelItem(new QTreeWidgetItem(QStringList{"old"}));
    // An unknown path fails before the tree is touched, so the old item is still there.
    EXPECT_FALSE(Cfg.RootInTreeView("Config//Nope", &TV, nullptr));
    EXPECT_EQ(TV.topLevelItemCount(), 1);
    // Without a target item the whole content of the tree is replaced.
    ASSERT_TRUE(Cfg.RootInTreeView("Config", &TV, nullptr));
    ASSERT_EQ(TV.topLevelItemCount(), 1);
    QTreeWidgetItem *Top = TV.topLevelItem(0);
    EXPECT_EQ(Top->text(0), "Config");
    ASSERT_EQ(Top->childCount(), 2);
    EXPECT_EQ(Top->child(0)->text(0), "A");
    EXPECT_EQ(Top->child(0)->child(0)->text(0), "B");
    EXPECT_EQ(Top->child(1)->child(0)->text(0), "#text");

    // Below an item: its children are replaced by the element.
    QTreeWidgetItem *Target = Top->child(1);
    // Target is the item of T, whose only child so far was "#text".
    ASSERT_TRUE(Cfg.RootInTreeView("Config//A", &TV, Target));
    ASSERT_EQ(Target->childCount(), 1);
    EXPECT_EQ(Target->child(0)->text(0), "A");
    EXPECT_EQ(Target->child(0)->child(0)->text(0), "B");
}

TEST_F(XMLConfigTest, StreamsLoadAnyEncodingAndFailQuietly)
{
    ASSERT_TRUE(Cfg.PutData("Config", "", "a", QString::fromUtf8("\xC3\xA9t\xC3\xA9"), true));
    QBuffer Out;
    Out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(Cfg.SaveToStream(Out));
    EXPECT_EQ(Out.data(), Cfg.ToString().toUtf8());

    // The document declares no encoding, so the byte order mark is what tells the parser to read
    // UTF-16.
    QStringEncoder Utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    QByteArray Wide = Utf16(Cfg.ToString());
    QBuffer In(&Wide);
    In.open(QIODevice::ReadOnly);
    TXMLConfig C2;
    ASSERT_TRUE(C2.LoadFromToStream(In));
    QString S;
    EXPECT_TRUE(C2.GetData("Config", "", "a", S, QString()));
    EXPECT_EQ(S, QString::fromUtf8("\xC3\xA9t\xC3\xA9"));

    QByteArray Junk = "<Config><unclosed></Config>";
    QBuffer Bad(&Junk);
    Bad.open(QIODevice::ReadOnly);
    EXPECT_FALSE(C2.LoadFromToStream(Bad));
    // C2 held a document before this load. A failed load does not bring it back, so the object
    // needs NewConfig before it can be written to again.
    EXPECT_FALSE(C2.IsConfigInit());
    EXPECT_TRUE(C2.NewConfig("Again"));
    EXPECT_TRUE(C2.PutData("Again", "", "a", 1, true));
}

TEST_F(XMLConfigTest, EveryValueTypeRoundTripsThroughAFileUnderBothSeparators)
{
    const TAllValues V;
    for (const QChar W : {QChar('.'), QChar(',')}) {
        const QChar R = W == '.' ? ',' : '.';
        SCOPED_TRACE(QString("written with '%1', read with '%2'").arg(W).arg(R).toStdString());
        DecimalSeparator Sep(W);
        TXMLConfig Out;
        ASSERT_TRUE(Out.NewConfig("Config"));
        PutAll(Out, V);
        const QString File = FileName(QString("all%1.xml").arg(W == '.' ? "P" : "C"));
        ASSERT_TRUE(Out.SaveConfig(File));
        // Switched between saving and loading, so the numbers in attributes are read under the
        // separator they were not written with.
        Sep.Set(R);
        TXMLConfig In;
        ASSERT_TRUE(In.LoadConfig(File));
        ExpectAll(In, V);
        // Loading keeps the attribute texts as they stand: the numbers are not rewritten for the
        // separator now in force.
        EXPECT_EQ(In.ToString(), Out.ToString());
    }
}

TEST(XMLConfigNames, BackupAndDamagedNames)
{
    struct Case {
        const char *File, *Backup;
    };
    // The tilde goes after the last dot of the file name, or at the end when the name has none.
    // Dots in folder names do not count: "/d.x/name" becomes "/d.x/name~".
    for (const Case &C : {Case{"a.xml", "a.~xml"}, Case{"/d/Pictora.xml", "/d/Pictora.~xml"},
                          Case{"/d.x/a.b.cfg", "/d.x/a.b.~cfg"}, Case{"/d.x/name", "/d.x/name~"},
                          Case{"noext", "noext~"}})
        EXPECT_EQ(XMLConfigBackupName(C.File), C.Backup) << C.File;
    EXPECT_EQ(XMLConfigDamagedName("/d/a.xml"), "/d/a.xml.bad");
}

TEST_F(XMLConfigTest, BackupKeepsThePreviousVersion)
{
    const QString File = FileName("a.xml");
    ASSERT_TRUE(Cfg.PutData("Config", "", "Rev", 1, true));
    ASSERT_TRUE(Cfg.SaveConfig(File));
    EXPECT_FALSE(QFileInfo::exists(FileName("a.~xml")));
    Cfg.SetMakeBackUp(true);
    ASSERT_TRUE(Cfg.SaveConfig(File));
    const QByteArray First = XMLConfigReadFile(File);
    // Changing Rev makes the two versions differ; with equal content a backup of the wrong one
    // would go unnoticed.
    ASSERT_TRUE(Cfg.PutData("Config", "", "Rev", 2, true));
    ASSERT_TRUE(Cfg.SaveConfig(File));
    EXPECT_EQ(XMLConfigReadFile(FileName("a.~xml")), First);
    EXPECT_EQ(XMLConfigReadFile(File), Cfg.ToString().toUtf8());
    // The complete listing also shows that no temporary file stays behind.
    EXPECT_EQ(QDir(Dir).entryList(QDir::Files), (QStringList{"a.xml", "a.~xml"}));
}

TEST_F(XMLConfigTest, SaveErrorText)
{
    const QString File = Dir + "/no/such/folder/a.xml";
    try {
        Cfg.SaveConfig(File);
        // FAIL returns from the test and does not throw, so the handler below is not entered for
        // it.
        FAIL() << "no exception";
    } catch (const EPictoraError &E) {
        const QString Msg = QString::fromStdString(E.what());
        const QString Head = "Can not save file \"" + File + "\"\r";
        EXPECT_TRUE(Msg.startsWith(Head)) << E.what();
        EXPECT_GT(Msg.size(), Head.size()) << "the system message follows";
    }
}

// The disk filling up during a save must leave the old file as it was.
TEST_F(XMLConfigTest, FailedSaveLeavesTheOldFile)
{
    const QString File = FileName("a.xml");
    ASSERT_TRUE(Cfg.PutData("Config", "", "Rev", 1, true));
    ASSERT_TRUE(Cfg.SaveConfig(File));
    const QByteArray Old = XMLConfigReadFile(File);
    // Far larger than the 4096 bytes allowed below, so the save has to fail in the middle of
    // writing.
    ASSERT_TRUE(Cfg.PutData("Config", "", "Big", QString(200000, 'x'), true));
    Cfg.SetMakeBackUp(true);

    rlimit Saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &Saved), 0);
    // A write beyond the size limit raises SIGXFSZ, which ends the process by default. Ignored, it
    // lets the write fail with an error the save can report.
    const auto OldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit Small = Saved;
    // Only the soft limit is lowered. The hard one stays, so the process may raise the soft limit
    // again afterwards without special rights.
    Small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Small), 0);
    bool Threw = false;
    try {
        Cfg.SaveConfig(File);
    } catch (const EPictoraError &E) {
        // The result is only noted here. The assertions wait until limit and signal handler are
        // restored, because one that left the test earlier would leave the limit on all tests
        // after it.
        Threw = QString::fromStdString(E.what()).startsWith("Can not save file");
    }
    setrlimit(RLIMIT_FSIZE, &Saved);
    std::signal(SIGXFSZ, OldHandler);

    EXPECT_TRUE(Threw);
    EXPECT_EQ(XMLConfigReadFile(File), Old);
    // Neither a partial file nor a backup is left, although backups are switched on.
    EXPECT_EQ(QDir(Dir).entryList(QDir::Files), QStringList{"a.xml"});
}

// Done when: a damaged settings file is recovered from its backup.
TEST_F(XMLConfigTest, DamagedFileIsSetAsideAndTheBackupRead)
{
    const QString File = FileName("a.xml");
    const TAllValues V;
    TXMLConfig Out;
    ASSERT_TRUE(Out.NewConfig("Config"));
    Out.SetMakeBackUp(true);
    PutAll(Out, V);
    // The number tells which file was read in the end: the first save has nothing to back up, the
    // second moves revision 1 into the backup.
    ASSERT_TRUE(Out.PutData("Config", "", "Rev", 1, true));
    ASSERT_TRUE(Out.SaveConfig(File));
    ASSERT_TRUE(Out.PutData("Config", "", "Rev", 2, true));
    ASSERT_TRUE(Out.SaveConfig(File));
    const QByteArray Good = XMLConfigReadFile(FileName("a.~xml"));

    // Half the file lacks the closing tag of the root, so it is no longer well-formed.
    const QByteArray Damaged = XMLConfigReadFile(File).left(XMLConfigReadFile(File).size() / 2);
    XMLConfigWriteFile(File, Damaged);
    TXMLConfig In;
    // False means that the file itself was not read, not that nothing was loaded. Only
    // IsConfigInit tells whether the backup supplied the settings.
    EXPECT_FALSE(In.LoadConfig(File));
    ASSERT_TRUE(In.IsConfigInit());
    ExpectAll(In, V);
    int32_t Rev = 0;
    EXPECT_TRUE(In.GetData("Config", "", "Rev", Rev, 0));
    EXPECT_EQ(Rev, 1);
    // The damaged file is kept aside, the backup untouched.
    EXPECT_FALSE(QFileInfo::exists(File));
    EXPECT_EQ(XMLConfigReadFile(XMLConfigDamagedName(File)), Damaged);
    EXPECT_EQ(XMLConfigReadFile(FileName("a.~xml")), Good);

    // Saving the recovered settings leaves the good backup in place.
    In.SetMakeBackUp(true);
    // The damaged file was moved away, so this save finds no earlier version to back up and the
    // good backup is not overwritten.
    ASSERT_TRUE(In.SaveConfig(File));
    EXPECT_EQ(XMLConfigReadFile(FileName("a.~xml")), Good);
    TXMLConfig Again;
    EXPECT_TRUE(Again.LoadConfig(File));
    ExpectAll(Again, V);
}

TEST_F(XMLConfigTest, FailedLoads)
{
    // Damaged without a backup: set aside, nothing loaded, a new start possible.
    const QString File = FileName("a.xml");
    XMLConfigWriteFile(File, "<Config a=");
    EXPECT_FALSE(Cfg.LoadConfig(File));
    // The document made in SetUp is gone as well, so the write below is refused until NewConfig is
    // called.
    EXPECT_FALSE(Cfg.IsConfigInit());
    EXPECT_TRUE(QFileInfo::exists(XMLConfigDamagedName(File)));
    EXPECT_FALSE(Cfg.PutData("Config", "", "a", 1, true));
    ASSERT_TRUE(Cfg.NewConfig("Config"));
    ASSERT_TRUE(Cfg.PutData("Config", "", "a", 1, true));
    ASSERT_TRUE(Cfg.SaveConfig(File));

    // A missing file falls back to its backup.
    const QString Missing = FileName("m.xml");
    ASSERT_TRUE(QFile::copy(File, XMLConfigBackupName(Missing)));
    TXMLConfig C2;
    // Here too the result is false although the settings were read, from the backup m.~xml.
    EXPECT_FALSE(C2.LoadConfig(Missing));
    EXPECT_TRUE(C2.IsRootExist("Config"));

    // A file that cannot be read (here: a folder) is neither moved nor deleted.
    const QString Unreadable = FileName("u.xml");
    // A folder under that name cannot be read as a file even by an administrator, for whom taking
    // away read permission would change nothing.
    ASSERT_TRUE(QDir().mkpath(Unreadable));
    TXMLConfig C3;
    EXPECT_FALSE(C3.LoadConfig(Unreadable));
    EXPECT_TRUE(QFileInfo(Unreadable).isDir());
    EXPECT_FALSE(QFileInfo::exists(XMLConfigDamagedName(Unreadable)));
    EXPECT_FALSE(C3.IsConfigInit());
}
