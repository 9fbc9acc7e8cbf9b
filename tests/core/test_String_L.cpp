/*
 * Pins down the text helpers for single characters, separated words, padding and number
 * conversion, mostly in pairs of a QString form and a byte form whose name ends in A. Word
 * functions trim the ends of the text and treat a run of separators as one, while the token
 * functions walk a zero-terminated buffer and see empty tokens. Number functions depend on the
 * global decimal separator, so those tests set it through a scoped UseDecimalSeparator before
 * calling. Many cases also check what happens to the output arguments on failure, which differs
 * from function to function.
 */
#include "TestUtil.h"
#include "core/String_L.h"
#include "platform/FormatSettings.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using testutil::UseDecimalSeparator;

} // namespace

// ---- characters ----

TEST(StringChars, RemoveTrimAndReplace)
{
    QString S = "a b  c";
    StrRemoveChar(' ', S);
    EXPECT_EQ(S, "abc");
    S.clear();
    StrRemoveChar(' ', S);
    EXPECT_TRUE(S.isEmpty());
    QByteArray A("a b\xe9 c");
    StrRemoveCharA(' ', A);
    // The literal is split because a hex escape takes in all hex digits that follow; "\xe9c" would
    // be read as one oversized character.
    EXPECT_EQ(A, QByteArray("ab\xe9" "c"));

    S = "1.500";
    StrTrimRightChar('0', S);
    // Trimming stops at the first other character from the right, so the separator itself
    // survives, as "2.00" giving "2." shows below. A text made only of that character becomes
    // empty.
    EXPECT_EQ(S, "1.5");
    S = "000";
    StrTrimRightChar('0', S);
    EXPECT_EQ(S, "");
    S = "0010";
    StrTrimLeftChar('0', S);
    EXPECT_EQ(S, "10");
    A = "2.00";
    StrTrimRightCharA('0', A);
    EXPECT_EQ(A, "2.");

    // Other holders of the same text keep it.
    const QString Orig = "a.b.c";
    // S shares its data with Orig after this assignment. The replacement must detach first, or a
    // write through the shared buffer would alter Orig too.
    S = Orig;
    StrReplaceChar('.', '/', S);
    EXPECT_EQ(S, "a/b/c");
    EXPECT_EQ(Orig, "a.b.c");
    const QByteArray OrigA = "a.b";
    A = OrigA;
    StrReplaceCharA('.', '\xb7', A);
    EXPECT_EQ(A, QByteArray("a\xb7" "b"));
    EXPECT_EQ(OrigA, "a.b");
}

TEST(StringChars, FixDecimalSeparatorUnderBothSeparators)
{
    {
        // Either of '.' and ',' is turned into the current separator, and one that is already
        // right stays. The whole text is converted, not just its first number.
        UseDecimalSeparator Sep(',');
        QString S = "3.14 and 2,5";
        StrFixDecimalSeparator(S);
        EXPECT_EQ(S, "3,14 and 2,5");
        QByteArray A = "3.14";
        StrFixDecimalSeparatorA(A);
        EXPECT_EQ(A, "3,14");
    }
    {
        UseDecimalSeparator Sep('.');
        QString S = "3,14 and 2.5";
        StrFixDecimalSeparator(S);
        EXPECT_EQ(S, "3.14 and 2.5");
        QByteArray A = "3,14";
        StrFixDecimalSeparatorA(A);
        EXPECT_EQ(A, "3.14");
    }
}

TEST(StringChars, RemoveSubstrDeletesTheFirstExactOccurrence)
{
    QString S = "abcbc";
    // One call removes one occurrence: "abcbc" loses the "bc" at index 1 and the rest closes up to
    // "abc". Case must match, and an empty pattern counts as not found.
    EXPECT_TRUE(StrRemoveSubstr("bc", S));
    EXPECT_EQ(S, "abc");
    EXPECT_FALSE(StrRemoveSubstr("BC", S));
    EXPECT_FALSE(StrRemoveSubstr("x", S));
    EXPECT_FALSE(StrRemoveSubstr("", S));
    EXPECT_EQ(S, "abc");
}

// ---- words ----

TEST(StringWords, CountAfterTrimmingControlsAndBlanks)
{
    // Empty words do not count, so the double ";" adds nothing and the words are "a", "b " and "
    // c".
    EXPECT_EQ(StrWordCount("  a;;b ; c ", ";"), 3);
    EXPECT_EQ(StrWordCount("", ";"), 0);
    EXPECT_EQ(StrWordCount(";;;", ";"), 0);
    EXPECT_EQ(StrWordCount(";a;", ";"), 1);
    EXPECT_EQ(StrWordCount("\t\r\na b\r\n", " "), 2);
    EXPECT_EQ(StrWordCount("//Root//Node/Leaf", "/"), 3);
}

TEST(StringWords, ExtractKeepsBlanksInsideWords)
{
    std::array<QString, 3> W;
    ASSERT_TRUE(StrExtractWords(3, "  a;;b ; c ", ";", W));
    // Blanks are trimmed from the ends of the whole text only, so those next to an inner separator
    // remain part of their word.
    EXPECT_EQ(W[0], "a");
    EXPECT_EQ(W[1], "b ");
    EXPECT_EQ(W[2], " c");
}

TEST(StringWords, ExtractFewerOrMoreWordsThanAsked)
{
    std::vector<QString> Two{"keep", "keep"};
    // The holder has two elements and three are asked for, so the call fails before writing
    // anything.
    EXPECT_FALSE(StrExtractWords(3, "x/y", "/", Two));
    EXPECT_EQ(Two, (std::vector<QString>{"keep", "keep"}));

    // Too few words is no failure: the missing ones are set to empty, so old contents cannot be
    // mistaken for results.
    std::array<QString, 3> Three{"old", "old", "old"};
    ASSERT_TRUE(StrExtractWords(3, "x/y", "/", Three));
    EXPECT_EQ(Three[0], "x");
    EXPECT_EQ(Three[1], "y");
    EXPECT_EQ(Three[2], "");

    // Surplus words are ignored; elements from nWords on stay as they were.
    QStringList Four{"k", "k", "k", "k"};
    ASSERT_TRUE(StrExtractWords(2, "p q r", " ", Four));
    EXPECT_EQ(Four, (QStringList{"p", "q", "k", "k"}));

    std::array<QByteArray, 2> A;
    ASSERT_TRUE(StrExtractWordsA(2, " I\xe9;X ", ";", A));
    EXPECT_EQ(A[0], QByteArray("I\xe9"));
    EXPECT_EQ(A[1], "X");
    EXPECT_FALSE(StrExtractWordsA(3, "a", ";", A));
}

TEST(StringWords, Join)
{
    EXPECT_EQ(StrJoin(QStringList{"a", "b", "c"}, ", "), "a, b, c");
    EXPECT_EQ(StrJoin(QStringList{"a"}, ", "), "a");
    EXPECT_EQ(StrJoin(QStringList{}, ", "), "");
    const std::array<QString, 2> Masks{"*.tif", "*.jpg"};
    EXPECT_EQ(StrJoin(Masks, ";"), "*.tif;*.jpg");
}

TEST(StringWords, FindChar)
{
    // Positions count from 1 and the start is included in the search, which leaves 0 free to mean
    // not found. A start of 0 acts like 1, and a start past the end finds nothing.
    EXPECT_EQ(StrFindChar(1, '*', "ab*c"), 3);
    EXPECT_EQ(StrFindChar(3, '*', "ab*c"), 3);
    EXPECT_EQ(StrFindChar(4, '*', "ab*c"), 0);
    EXPECT_EQ(StrFindChar(5, '*', "ab*c"), 0);
    EXPECT_EQ(StrFindChar(0, '*', "ab*c"), 3);
    EXPECT_EQ(StrFindChar(1, '*', ""), 0);
}

TEST(StringWords, CharsInSetAcceptsColumnLayouts)
{
    struct Case {
        const char *S;
        bool In;
    };
    // Every character must belong to the set, but letters may repeat, as in "IXYY", or be absent.
    // An empty text is refused, and a blank is not skipped.
    const Case Cases[] = {{"XY", true}, {"IXYY", true}, {"Y", true}, {"", false},
                          {"XZ", false}, {"X Y", false}};
    for (const Case &c : Cases) {
        EXPECT_EQ(StrCharsInSet("IXY", c.S), c.In) << c.S;
        EXPECT_EQ(StrCharsInSetA("IXY", c.S), c.In) << c.S;
    }
}

TEST(StringWords, NextTokenWalksABuffer)
{
    const char16_t Buf[] = u"ab,cd";
    const char16_t *P = Buf;
    EXPECT_EQ(StrNextToken(P, ','), "ab");
    // The pointer moves past the separator to 'c'. At the end of the text it stays on the
    // terminator, so further calls return empty tokens without running on.
    EXPECT_EQ(P, Buf + 3);
    EXPECT_EQ(StrNextToken(P, ','), "cd");
    EXPECT_EQ(P, Buf + 5); // on the terminator
    EXPECT_EQ(StrNextToken(P, ','), "");
    EXPECT_EQ(P, Buf + 5);

    // A zero separator steps over the terminator.
    const char16_t Zero[] = u"x\0y"; // x, 0, y, 0
    P = Zero;
    EXPECT_EQ(StrNextToken(P, QChar(0)), "x");
    EXPECT_EQ(StrNextToken(P, QChar(0)), "y");
    // P is now one past the end of the array. With a zero separator nothing stops the walk, so the
    // caller must know where the buffer ends; another call here would read outside it.
    EXPECT_EQ(P, Zero + 4);
}

TEST(StringWords, SplitStopsAtTheFirstEmptyToken)
{
    // An empty token ends the list, so "c" is lost. This same rule is what ends a double-zero
    // buffer.
    EXPECT_EQ(StrSplit(u"a,b,,c", ','), (QStringList{"a", "b"}));
    EXPECT_EQ(StrSplit(u"a,b,", ','), (QStringList{"a", "b"}));
    EXPECT_TRUE(StrSplit(u"", ',').isEmpty());
    EXPECT_TRUE(StrSplit(u"", QChar(0)).isEmpty());
    // A multi-selection buffer: folder, names, double zero.
    const char16_t Multi[] = u"/data/img\0a.tif\0b.tif\0";
    // The literal writes one zero after the last name and the compiler adds its own, which
    // together form the double zero.
    EXPECT_EQ(StrSplit(Multi, QChar(0)), (QStringList{"/data/img", "a.tif", "b.tif"}));
}

TEST(StringWords, SplitKeepsMoreThanOneBlockOfTokens)
{
    std::u16string Buf;
    for (int i = 0; i < 600; ++i)
        Buf += u"t" + QString::number(i).toStdU16String() + u";";
    const QStringList L = StrSplit(Buf.c_str(), ';');
    ASSERT_EQ(L.size(), 600);
    // Indexes 255 and 256 lie on either side of a 256-element boundary, where growing storage in
    // blocks could drop or repeat a token.
    EXPECT_EQ(L[255], "t255");
    EXPECT_EQ(L[256], "t256");
    EXPECT_EQ(L[599], "t599");
}

TEST(StringWords, ListFindContainingStripsBlanksFromTheTextOnly)
{
    const QStringList Items{"alpha beta", "gamma"};
    struct Case {
        const char *S;
        bool Found;
        int32_t Index;
    };
    const Case Cases[] = {
        {" beta", true, 0}, {"al pha", true, 0}, {"mm", true, 1},
        {"GAMMA", false, -7}, {"zz", false, -7},
        {"a b", false, -7}, // "ab": the items keep their blanks
        {"   ", false, -7}, // nothing left to look for
    };
    for (const Case &c : Cases) {
        // The index starts at -7 to show that a failed search leaves it alone; a caller must test
        // the result, not the index.
        int32_t Index = -7;
        EXPECT_EQ(StrListFindContaining(Items, c.S, Index), c.Found) << c.S;
        EXPECT_EQ(Index, c.Index) << c.S;
    }
}

// ---- numbers and padding ----

TEST(StringNumbers, PadNeverCuts)
{
    // True puts the blanks on the right, false on the left. A width at or below the text length,
    // zero and negative included, returns the text unchanged.
    EXPECT_EQ(StrPad("ab", 5, true), "ab   ");
    EXPECT_EQ(StrPad("ab", 5, false), "   ab");
    EXPECT_EQ(StrPad("abcdef", 3, true), "abcdef");
    EXPECT_EQ(StrPad("ab", 0, false), "ab");
    EXPECT_EQ(StrPad("ab", -4, false), "ab");
    EXPECT_EQ(StrIntToPadded(-7, 4, false), "  -7");
    EXPECT_EQ(StrIntToPadded(-7, 4, true), "-7  ");
    EXPECT_EQ(StrIntToPadded(12345, 3, false), "12345");
    EXPECT_EQ(StrIntToPadded(INT32_MIN, 0, false), "-2147483648");
}

TEST(StringNumbers, FloatToTextTrimsDecimalZerosOnly)
{
    struct Case {
        char Sep;
        double X;
        int Precision, Digits;
        bool Trim;
        const char *Expected;
    };
    // Trimming also removes a bare separator and the sign of a value that rounds to zero: -0.001
    // with two digits becomes "0". With no decimals the zeros belong to the integer, so 100 stays
    // "100". Precision limits significant digits, which is why 12345678 at 7 turns into
    // 1.234568E7.
    const Case Cases[] = {
        {'.', 1.0, 15, 2, true, "1"},
        {'.', 0.5, 15, 3, true, "0.5"},
        {'.', 100, 15, 0, true, "100"},
        {'.', 100, 15, 2, true, "100"},
        {'.', 2.5, 15, 2, true, "2.5"},
        {'.', 2.5, 15, 2, false, "2.50"},
        {'.', -0.001, 7, 2, true, "0"},
        {'.', 1234.5, 7, 0, true, "1235"},
        {',', 2.5, 15, 2, true, "2,5"},
        {',', 2.5, 15, 2, false, "2,50"},
        {',', 10.0, 7, 2, true, "10"},
        // exponent texts keep their digits
        {'.', 12345678, 7, 2, true, "1.234568E7"},
        {'.', 1e20, 15, 2, true, "1E20"},
        {',', 1e20, 15, 2, true, "1E20"},
    };
    for (const Case &c : Cases) {
        UseDecimalSeparator Sep(c.Sep);
        EXPECT_EQ(StrFloatToText(c.X, c.Precision, c.Digits, c.Trim), QString(c.Expected))
            << c.X << " sep " << c.Sep;
        EXPECT_EQ(StrFloatToTextA(c.X, c.Precision, c.Digits, c.Trim), QByteArray(c.Expected))
            << c.X << " sep " << c.Sep;
    }
}

TEST(StringNumbers, FloatToShortText)
{
    struct Case {
        char Sep;
        double X;
        uint8_t Digits;
        const char *Expected;
    };
    // Halves round away from zero here, so 0.125 with two digits gives "0.13". 12345678901.5 is
    // first rounded to ten significant digits, 1.234567890E10, and then loses its final zero.
    const Case Cases[] = {
        {'.', 2.5, 3, "2.5"},
        {'.', 3, 2, "3"},
        {'.', 120, 0, "120"},
        {'.', 0.125, 2, "0.13"},
        {'.', -0.004, 2, "0"},
        {',', 3.10, 2, "3,1"},
        // Integer part beyond 10 digits: the exponent text is left whole
        // rather than cut to "1.23".
        {'.', 12345678901.5, 2, "1.23456789E10"},
        {'.', 1e12, 2, "1E12"},
    };
    for (const Case &c : Cases) {
        UseDecimalSeparator Sep(c.Sep);
        EXPECT_EQ(StrFloatToShortText(c.X, c.Digits), QString(c.Expected)) << c.X;
    }
}

TEST(StringNumbers, TakeFloatConsumesAList)
{
    UseDecimalSeparator Sep('.');
    QString S = "  12.5 7";
    double V = 0;
    // Leading blanks are skipped and the number goes together with the blank after it, so repeated
    // calls walk the list until it is empty.
    ASSERT_TRUE(StrTakeFloat(S, V, true));
    EXPECT_DOUBLE_EQ(V, 12.5);
    EXPECT_EQ(S, "7");
    ASSERT_TRUE(StrTakeFloat(S, V, true));
    EXPECT_DOUBLE_EQ(V, 7);
    EXPECT_EQ(S, "");
    // The value 99 marks V, so the checks can tell an untouched output from one set to zero.
    V = 99;
    EXPECT_FALSE(StrTakeFloat(S, V, true));
    EXPECT_DOUBLE_EQ(V, 99);

    // A bad token is consumed too, and Value stays.
    S = "abc";
    EXPECT_FALSE(StrTakeFloat(S, V, true));
    EXPECT_EQ(S, "");
    EXPECT_DOUBLE_EQ(V, 99);
}

TEST(StringNumbers, TakeFloatChangesTheTextWithoutDelete)
{
    {
        UseDecimalSeparator Sep('.');
        QString S = "  1,5 2";
        double V = 0;
        ASSERT_TRUE(StrTakeFloat(S, V, false));
        EXPECT_DOUBLE_EQ(V, 1.5);
        // Even when nothing is deleted the text is rewritten: leading blanks go and the comma
        // becomes the current separator. A lone number also gains a trailing blank, as "3 " shows.
        EXPECT_EQ(S, "1.5 2");
        S = "3";
        ASSERT_TRUE(StrTakeFloat(S, V, false));
        EXPECT_EQ(S, "3 ");
    }
    {
        UseDecimalSeparator Sep(',');
        QString S = "1.5 2";
        double V = 0;
        ASSERT_TRUE(StrTakeFloat(S, V, true));
        EXPECT_DOUBLE_EQ(V, 1.5);
        EXPECT_EQ(S, "2");
    }
}

TEST(StringNumbers, TakeFloatAWritesBackOnlyOnSuccess)
{
    UseDecimalSeparator Sep('.');
    QByteArray S = " 4,25 x";
    double V = 0;
    ASSERT_TRUE(StrTakeFloatA(S, V, true));
    EXPECT_DOUBLE_EQ(V, 4.25);
    EXPECT_EQ(S, "x");
    // Here a bad token stays in the text, unlike the QString form, which consumes it. A loop over
    // this form must stop on failure or it would meet the same token forever.
    EXPECT_FALSE(StrTakeFloatA(S, V, true));
    EXPECT_EQ(S, "x");
    EXPECT_DOUBLE_EQ(V, 4.25);
}

TEST(StringNumbers, IsIntegerAndIsFloat)
{
    // The value must fit 32 bits, so 2147483647 is the upper limit. Leading blanks and the "$" hex
    // form are refused.
    EXPECT_TRUE(StrIsInteger("-2147483648"));
    EXPECT_FALSE(StrIsInteger("2147483648"));
    EXPECT_FALSE(StrIsInteger(" 5"));
    EXPECT_FALSE(StrIsInteger("$1F"));
    EXPECT_FALSE(StrIsInteger(""));

    {
        UseDecimalSeparator Sep('.');
        // Blanks around a float are accepted, unlike for integers. The separator must be the
        // current one, because these checks do not convert it as the TakeFloat functions do.
        EXPECT_TRUE(StrIsFloat(" 1.5e3 "));
        EXPECT_FALSE(StrIsFloat("1,5"));
        EXPECT_TRUE(StrIsFloatA("-0.5"));
        EXPECT_FALSE(StrIsFloat(""));
    }
    {
        UseDecimalSeparator Sep(',');
        EXPECT_TRUE(StrIsFloat("1,5"));
        EXPECT_FALSE(StrIsFloat("1.5"));
        EXPECT_TRUE(StrIsFloatA("1,5"));
        EXPECT_FALSE(StrIsFloatA("1.5"));
    }
}
