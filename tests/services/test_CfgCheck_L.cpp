#include "services/CfgCheck_L.h"

#include <gtest/gtest.h>

// Expected values computed independently: Python's hashlib.sha1 over
// str.encode("utf-16-le").
TEST(CfgCheck, Sha1OverUtf16LittleEndianCodeUnits)
{
    QString Hex;
    ASSERT_TRUE(CfgSha1Hex("abc", Hex));
    EXPECT_EQ(Hex, "9F04F41A848514162050E3D68C1A7ABB441DC2B5");
    EXPECT_NE(Hex, "A9993E364706816ABA3E25717850C26C9CD0D89D"); // not the 3-byte ASCII text

    // Line breaks, non-Latin-1 characters and a surrogate pair all count as they lie.
    const QString Xml = QString::fromUtf16(
        u"<?xml version=\"1.0\"?>\r\n<Cfg Ver=\"7\">\u00C4\u20AC\U0001F600</Cfg>");
    ASSERT_TRUE(CfgSha1Hex(Xml, Hex));
    EXPECT_EQ(Hex, "D1C9191274652713A3099079DA2394937DF2C2B1");
}

TEST(CfgCheck, EmptyTextLeavesHexAlone)
{
    QString Hex = "keep";
    EXPECT_FALSE(CfgSha1Hex(QString(), Hex));
    EXPECT_EQ(Hex, "keep");
}

TEST(CfgCheck, FftToolIndexes)
{
    struct Case {
        int32_t Code, Enter, Exit;
    };
    for (const Case &C : {Case{2, 2, 0}, Case{0, 1, 1}, Case{-1, 0, 0}, Case{5, 0, 0}}) {
        EXPECT_EQ(FftEnterToolIndex(C.Code), C.Enter) << C.Code;
        EXPECT_EQ(FftExitToolIndex(C.Code), C.Exit) << C.Code;
    }
    const int32_t Dup[] = {4, 7, 7};
    EXPECT_EQ(TableIndexOf(Dup, 7), 1);
}
