// Colour names both ways and the system colours.
#include "core/Colors_L.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(ColorsNames, TableIsCompleteAndReadsBothWays)
{
    // Names are gathered in lower case, so two entries differing only in case would collapse into
    // one and lower the final count.
    std::set<QString> Names;
    for (const TColorIdent &C : ColorIdents) {
        const QString Name = QString::fromLatin1(C.Name);
        EXPECT_TRUE(Name.startsWith(QLatin1String("cl"))) << C.Name;
        Names.insert(Name.toLower());
        TColor Back = 0x12345678;
        ASSERT_TRUE(IdentToColor(Name.toUpper(), Back)) << C.Name;
        EXPECT_EQ(Back, C.Value);
        QString Ident;
        // The reverse lookup must return this entry's own name, so no two entries may share a
        // value.
        ASSERT_TRUE(ColorToIdent(C.Value, Ident));
        EXPECT_EQ(Ident, Name);
    }
    EXPECT_EQ(Names.size(), 52u);
    EXPECT_STREQ(ColorIdents[0].Name, "clBlack");
    EXPECT_STREQ(ColorIdents[51].Name, "clWindowText");
}

TEST(ColorsNames, ValuesWithoutNameAndUnknownNames)
{
    // A value in the table gives its name, any other gives "$" and eight upper-case hex digits.
    // System values are no exception: 0xFF00001A has a name, but 0xFF000019 is printed as a
    // number.
    const struct {
        TColor Value;
        const char *Text;
    } Cases[] = {
        {clRed, "clRed"},           {0x00123456, "$00123456"},     {clCream, "clCream"},
        {0xC0DCC0, "clMoneyGreen"}, {0xFF00000F, "clBtnFace"},     {0xFF00001A, "clHotLight"},
        {0xFF00001E, "clMenuBar"},  {0xFF000019, "$FF000019"},     {clNone, "clNone"},
        {clDefault, "clDefault"},   {0xFFFFFFFF, "$FFFFFFFF"},     {0x00ABCDEF, "$00ABCDEF"},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(ColorToString(C.Value), QString::fromLatin1(C.Text));
    // A failed lookup must leave the caller's variable alone, so a fallback can be set beforehand.
    TColor Kept = clLime;
    EXPECT_FALSE(IdentToColor(QStringLiteral("clViolet"), Kept));
    EXPECT_FALSE(IdentToColor(QString(), Kept));
    EXPECT_EQ(Kept, clLime);
    QString Ident = QStringLiteral("x");
    EXPECT_FALSE(ColorToIdent(0x00123456, Ident));
    EXPECT_EQ(Ident, QStringLiteral("x"));
}

TEST(ColorsSystem, NewIndexesResolve)
{
    EXPECT_EQ(ColorToRGB(clHotLight), 0xCC6600u);
    EXPECT_EQ(ColorToRGB(clGradientActiveCaption), 0xEAD1B9u);
    EXPECT_EQ(ColorToRGB(clGradientInactiveCaption), 0xF2E4D7u);
    EXPECT_EQ(ColorToRGB(clMenuHighlight), 0xD77800u);
    EXPECT_EQ(ColorToRGB(clMenuBar), 0xF0F0F0u);
    // Index 31 is one past clMenuBar (0x1E) and resolves to 0 rather than reading further.
    EXPECT_EQ(ColorToRGB(clSystemColor | 31), 0u);
    // A colour without the system mark passes through unchanged.
    EXPECT_EQ(ColorToRGB(clSkyBlue), clSkyBlue);
}

} // namespace
