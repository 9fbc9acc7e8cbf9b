/*
 * Checks that XML nested too deeply is refused before a document is built from it. The first test
 * calls the depth scan alone, the second goes through the checked parse into a QDomDocument, and
 * the third through the swap pool loader. The pool is a global, so it is cleared before each load
 * to make its size tell what that load added.
 */
#include "core/Array_L.h"
#include "core/XmlDepth_L.h"

#include <QtXml/QDomDocument>
#include <gtest/gtest.h>

namespace {

QByteArray Nested(int Depth)
{
    // Nested(2) gives <a><a></a></a>, so the deepest point is Depth itself.
    return QByteArray("<a>").repeated(Depth) + QByteArray("</a>").repeated(Depth);
}

TEST(XmlDepth, BoundIsInclusiveAndMalformedTextIsLeftToTheParser)
{
    struct Case {
        QByteArray Text;
        bool Within;
    };
    const Case Cases[] = {
        {QByteArray(), true},
        {"<a/>", true},
        {Nested(XmlMaxDepth), true},
        {Nested(XmlMaxDepth + 1), false},
        // Siblings do not add up.
        {"<r>" + QByteArray("<a><b/></a>").repeated(1000) + "</r>", true},
        // Not well-formed but shallow: the parser's to refuse.
        {"<a><b></a>", true},
        // Unclosed and too deep: refused before the parser sees it.
        {QByteArray("<a>").repeated(XmlMaxDepth + 1), false},
    };
    for (const Case &C : Cases)
        EXPECT_EQ(XmlDepthWithin(C.Text), C.Within) << C.Text.left(40).toStdString();
    EXPECT_TRUE(XmlDepthWithin(Nested(3), 3));
    EXPECT_FALSE(XmlDepthWithin(Nested(4), 3));
}

TEST(XmlDepth, CheckedParseRefusesDeepTextWithItsPosition)
{
    QDomDocument Doc;
    QString Err;
    int Line = 0, Column = 0;
    ASSERT_TRUE(XmlSetContentChecked(Doc, "<r><x/></r>", &Err, &Line, &Column));
    EXPECT_EQ(Doc.documentElement().tagName(), QStringLiteral("r"));

    const QByteArray Deep = "<?xml version=\"1.0\"?>\n" + Nested(200000);
    EXPECT_FALSE(XmlSetContentChecked(Doc, Deep, &Err, &Line, &Column));
    EXPECT_TRUE(Doc.documentElement().isNull());
    EXPECT_TRUE(Err.contains(QStringLiteral("256"))) << Err.toStdString();
    EXPECT_EQ(Line, 2);
    // Each <a> takes three columns, so the first tag over the limit ends here; with a limit of 256
    // that is 3 * 257 = 771.
    EXPECT_EQ(Column, 3 * (XmlMaxDepth + 1));

    // Plain parse errors come through as before.
    EXPECT_FALSE(XmlSetContentChecked(Doc, "<r>", &Err, &Line, &Column));
    EXPECT_FALSE(Err.isEmpty());
}

TEST(XmlDepth, SwapPoolTextNestedTooDeepAddsNothing)
{
    ArrSwapPool.clear();
    const QByteArray Entry = "<File Name=\"SWAP_A.RAWVO\"><History Length=\"1\"><Item DateTime=\"1\" "
                             "MaxDataSize=\"5\"/></History></File>";
    ArrSwapPoolLoadText("<Swap><Pool Length=\"1\">" + Entry + "</Pool></Swap>");
    // The entry loads by itself, so the empty pool further down can only come from the nesting.
    ASSERT_EQ(ArrSwapPool.size(), 1u);
    ArrSwapPool.clear();
    ArrSwapPoolLoadText("<Swap><Pool Length=\"1\">" + Entry + Nested(200000) + "</Pool></Swap>");
    EXPECT_TRUE(ArrSwapPool.empty());
}

} // namespace
