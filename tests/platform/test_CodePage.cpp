/*
 * Checks the conversion between one-byte Windows text and QString in both directions, plus the
 * case conversion that works on the bytes directly. Expected results are spelled as raw bytes and
 * UTF-16 units, so they do not depend on the source file's encoding.
 */
#include "platform/CodePage.h"

#include <gtest/gtest.h>

TEST(CodePage, RoundTripsEveryByte)
{
    QByteArray all(256, 0);
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    const QString text = PlatAnsiToString(all);
    // Each byte gives exactly one UTF-16 unit, zero included; two bytes sharing a character would
    // break the way back.
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(PlatStringToAnsi(text), all);
}

TEST(CodePage, MapsTheWindowsRangeNotLatin1)
{
    EXPECT_EQ(PlatAnsiToString(QByteArray("\x80\x8a\x9f\xe9", 4)),
              QString::fromUtf16(u"\u20AC\u0160\u0178\u00E9"));
    EXPECT_EQ(PlatStringToAnsi(QString::fromUtf16(u"\u2026")), QByteArray("\x85"));
}

TEST(CodePage, IntoAStringReusesItsOwnStorageAndNeverAShareOfIt)
{
    const QByteArray Euro("\x80x", 2);
    QString Into = QStringLiteral("a longer old text");
    // The literal's characters are static data, so Into needs a buffer of its own before its
    // address means anything. The two new characters fit where 17 stood.
    Into.detach();
    const QChar *Storage = Into.constData();
    PlatAnsiToString(Euro, Into);
    EXPECT_EQ(Into, PlatAnsiToString(Euro));
    EXPECT_EQ(Into.constData(), Storage);
    PlatAnsiToString(QByteArray(), Into);
    EXPECT_TRUE(Into.isEmpty());

    // A string sharing its characters with another leaves the other alone,
    // whether it is refilled or emptied.
    for (const QByteArray &Ansi : {Euro, QByteArray()}) {
        QString Other = QStringLiteral("kept");
        Other.detach();
        QString Share = Other;
        PlatAnsiToString(Ansi, Share);
        EXPECT_EQ(Share, PlatAnsiToString(Ansi));
        EXPECT_EQ(Other, QStringLiteral("kept"));
    }
}

TEST(CodePage, UnmappableCharactersBecomeOneQuestionMark)
{
    // A Greek letter and a character outside the basic plane.
    EXPECT_EQ(PlatStringToAnsi(QString::fromUtf16(u"a\u03A9b\U0001F600c")), QByteArray("a?b?c"));
}

TEST(CodePage, UpperAndLowerCaseStayInsideThePage)
{
    // The last two bytes have no capital within the page, so they stay as they are.
    EXPECT_EQ(PlatAnsiUpperCase(QByteArray("abc\xe9\x9a\xff\xdf\xb5", 8)),
              QByteArray("ABC\xc9\x8a\x9f\xdf\xb5", 8));
    EXPECT_EQ(PlatAnsiLowerCase(QByteArray("ABC\xc9\x8a\x9f", 6)), QByteArray("abc\xe9\x9a\xff", 6));
}
