/*
 * Checks the table of type codes with their sizes and names, the tUniVar record that has a field
 * for many of those codes, and the rounding and memory layout of the point, rectangle and pixel
 * records. TypeRegistry is global and TypeRegister changes it, so the test that does so ends with
 * TypeInit to restore what the other tests expect. Conversions from floating point go through the
 * same rule: halves to even, and an error when the result does not fit 32 bits.
 */
#include "core/Errors_L.h"
#include "core/Type_H.h"

#include <gtest/gtest.h>

TEST(TypeRegistry, SizesOfEveryCode)
{
    // Indexed by type code, so the order is part of the contract; a code inserted in the middle
    // would shift every size after it.
    const int64_t expected[TypeCodeCount] = {0, 0, 1, 2, 2, 4, 4, 8, 4, 8, 8,  1,  4,  3,  4, 6,
                                             12, 8, 8, 16, 3, 6, 12, 24, 8, 8, 8, 24, 24, 16, 8};
    for (int32_t code = 0; code < TypeCodeCount; ++code)
        EXPECT_EQ(TypeGetSize(code), expected[code]) << "code " << code;
    EXPECT_EQ(TypeGetSize(31), 0);
    // A negative code carries its size in itself, so -20 means 20 bytes. INT32_MIN has no positive
    // counterpart in 32 bits and must throw rather than wrap.
    EXPECT_EQ(TypeGetSize(-20), 20);
    EXPECT_EQ(TypeGetSize(-2147483647), 2147483647);
    EXPECT_THROW(TypeGetSize(INT32_MIN), EIntOverflow);
}

TEST(TypeRegistry, ValidCodes)
{
    EXPECT_TRUE(TypeIsValidCode(0));
    EXPECT_TRUE(TypeIsValidCode(30));
    EXPECT_FALSE(TypeIsValidCode(31));
    EXPECT_FALSE(TypeIsValidCode(-1));
}

TEST(TypeRegistry, NamesAreNormalisedInRegistrationOrder)
{
    EXPECT_EQ(TypeRegistry[itWord].TypeName, (std::vector<QByteArray>{"WORD16", "WORD"}));
    EXPECT_EQ(TypeRegistry[itInt32].TypeName, (std::vector<QByteArray>{"INT32", "INT", "INTEGER"}));
    EXPECT_EQ(TypeRegistry[itText8].TypeName,
              (std::vector<QByteArray>{"TEXT8", "TEXT", "ANSISTRING"}));
    EXPECT_TRUE(TypeRegistry[itNone].TypeName.empty());
    EXPECT_TRUE(TypeRegistry[itRaw].TypeName.empty());
}

TEST(TypeRegistry, RegisteringAKnownNameChangesNothingANewNameSetsTheSize)
{
    // The name is normalised to "INTEGER", which the code already has, so the size 8 is ignored as
    // well. Only the new name "Long" below replaces the size.
    TypeRegister(itInt32, " inte ger", 8);
    EXPECT_EQ(TypeGetSize(itInt32), 4);
    EXPECT_EQ(TypeRegistry[itInt32].TypeName.size(), 3u);

    TypeRegister(itInt32, "Long", 8);
    EXPECT_EQ(TypeGetSize(itInt32), 8);
    TypeRegister(99, "Nothing", 1); // ignored
    TypeInit();                     // back to the program's registry
    EXPECT_EQ(TypeGetSize(itInt32), 4);
    EXPECT_EQ(TypeRegistry[itInt32].TypeName.size(), 3u);
}

TEST(TypeRegistry, NormNameRemovesSpacesAndUpperCasesAnsi)
{
    QByteArray name(" r\xe9sum\xe9 x ");
    TypeNormName(name, false);
    // Bytes above 127 are letters too: E9 becomes C9 when upper case is asked for, which an
    // ASCII-only conversion would miss.
    EXPECT_EQ(name, QByteArray("r\xe9sum\xe9x"));
    TypeNormName(name, true);
    EXPECT_EQ(name, QByteArray("R\xc9SUM\xc9X"));
}

TEST(UniVar, FieldPointersFollowTheTypeTable)
{
    tUniVar v;
    EXPECT_EQ(UniVarFieldPtr(itByte, v), &v.valB8);
    EXPECT_EQ(UniVarFieldPtr(itFloat80, v), &v.valF80);
    EXPECT_EQ(UniVarFieldPtr(itBool8, v), &v.valBool);
    EXPECT_EQ(UniVarFieldPtr(itText16, v), &v.valText16);
    EXPECT_EQ(UniVarFieldPtr(itRGBF80, v), &v.valRGBF80);
    // Not every valid code has a field in the record, so callers must expect null even where
    // TypeIsValidCode accepts the code. Negative and too large codes give null as well.
    for (int32_t code : {0, 1, 4, 12, 14, 18, 19, 20, 21, 22, 23, 24, 29, 30, -3, 31})
        EXPECT_EQ(UniVarFieldPtr(code, v), nullptr) << "code " << code;
}

TEST(UniVar, ClearKeepsNameTypeAndPointer)
{
    tUniVar v;
    v.valI64 = -5;
    v.valRGB48 = {1, 2, 3};
    v.valText = "abc";
    v.valText16 = "def";
    v.valBool = true;
    v.NameVar = "gain";
    v.iTypeVal = itInt64;
    v.pVal = &v.valI64;
    UniVarClear(v);
    EXPECT_EQ(v.valI64, 0);
    EXPECT_EQ(uint16_t(v.valRGB48.r), 0); // packed: copy, do not bind a reference
    EXPECT_TRUE(v.valText.isEmpty());
    EXPECT_TRUE(v.valText16.isEmpty());
    EXPECT_FALSE(v.valBool);
    EXPECT_EQ(v.NameVar, QByteArray("gain"));
    EXPECT_EQ(v.iTypeVal, itInt64);
    // The pointer still refers to the record's own field, whose value is now zero.
    EXPECT_EQ(v.pVal, &v.valI64);
}

TEST(DoublePoint, RoundsHalvesToEven)
{
    const struct {
        double in;
        int32_t out;
    } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.49999999999999994, 0},
                 {1.5000001, 2}, {-0.5, 0}, {2147483647.4, 2147483647}, {-2147483648.5, INT32_MIN}};
    for (const auto &c : cases)
        EXPECT_EQ(RoundToInt32(c.in), c.out) << c.in;

    const TPoint p = TDoublePoint(2.5, -3.5);
    EXPECT_EQ(p, (TPoint{2, -4}));
    EXPECT_EQ(PointRound(0.5, 1.5), (TPoint{0, 2}));
    EXPECT_EQ(RectRound(0.5, 1.5, 2.5, 3.5), (TRect{0, 2, 2, 4}));
}

TEST(DoublePoint, OutOfRangeFails)
{
    EXPECT_THROW(PointRound(1e10, 0), ERangeError);
    // This half rounds to the even 2147483648, one above the largest value, so it throws where
    // 2147483647.4 passes.
    EXPECT_THROW(PointRound(0, 2147483647.5), ERangeError);
    EXPECT_THROW(PointRound(std::nan(""), 0), ERangeError);
    EXPECT_THROW((void)TPoint(TDoublePoint(0, -1e300)), ERangeError);
}

TEST(DoublePoint, RectConversionsBothWays)
{
    const TRect r{-3, 4, 10, 20};
    const TDoubleRect d = RectToDoubleRect(r);
    EXPECT_EQ(d.TopLeft, TDoublePoint(-3, 4));
    EXPECT_EQ(d.BottomRight, TDoublePoint(10, 20));
    EXPECT_EQ(DoubleRectToRect(d), r);
    EXPECT_EQ(DoubleRectToRect({{0.5, 1.5}, {9.5, -0.5}}), (TRect{0, 2, 10, 0}));
}

TEST(Records, PackedSizes)
{
    // The sizes leave no room for padding: TRGB48 is three two-byte channels. Code that steps
    // through raw pixel data by sizeof relies on this.
    EXPECT_EQ(sizeof(TRGB24), 3u);
    EXPECT_EQ(sizeof(TRGB48), 6u);
    EXPECT_EQ(sizeof(TRGBF32), 12u);
    EXPECT_EQ(sizeof(TRGBF80), 24u);
    EXPECT_EQ(sizeof(tArrPal), 768u);
    EXPECT_EQ(sizeof(tHistBmpArr), 1024u);
    EXPECT_EQ(sizeof(tSizeWH), 8u);
    // Blue first in the RGB records, red first in the BGR ones.
    const TRGB24 rgb{1, 2, 3};
    EXPECT_EQ(reinterpret_cast<const uint8_t *>(&rgb)[0], 1);
    EXPECT_EQ(rgb.b, 1);
    const TBGR24 bgr{3, 2, 1};
    EXPECT_EQ(reinterpret_cast<const uint8_t *>(&bgr)[0], 3);
    EXPECT_EQ(bgr.r, 3);
}
