#include "measure/ImgCalibr_L.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TMagnTable TableOf(std::initializer_list<TMagnItem> Items)
{
    TMagnTable T;
    T.Name = QStringLiteral("Magnification");
    T.Items = Items;
    return T;
}

TMagnItem Measured(const char *Magn, double Scale)
{
    return MagnItemMake(QString::fromLatin1(Magn), QStringLiteral("nm"), Scale, false);
}

TMagnItem Automatic(const char *Magn, double Scale)
{
    return MagnItemMake(QString::fromLatin1(Magn), QStringLiteral("nm"), Scale, true);
}

void ExpectRel(double Actual, double Expected, const char *What)
{
    EXPECT_NEAR(Actual, Expected, 1e-12 * std::fabs(Expected)) << What;
}

TEST(MagnTableGetCalibr, OnlyTextsAfterOnePointZeroAreLookedUp)
{
    // Every text is in the table with scale 3, so a text that passes the
    // ordinal gate finds itself; one that does not answers 1.
    const struct {
        const char *Magn;
        bool Passes;
    } Cases[] = {
        {"9", true},    {"1.5", true},    {"10", true},   {"50000", true}, {"0.9", false},
        {"09000", false}, {"1", false},   {"1,5", false}, {"1.0", false},  {"0.5", false},
        {"", false},    {"-5000", false}, {" 5000", false},
    };
    TMagnTable T = TableOf({Measured("100", 1), Measured("1000", 1)});
    for (const auto &C : Cases)
        T.Items.push_back(Measured(C.Magn, 3));
    for (const auto &C : Cases)
        EXPECT_EQ(MagnTableGetCalibr(T, QString::fromLatin1(C.Magn)), C.Passes ? 3.0 : 1.0)
            << '"' << C.Magn << '"';

    EXPECT_EQ(MagnTableGetCalibr(TableOf({}), QStringLiteral("25000")), 1.0);
}

TEST(MagnTableGetCalibr, FitsAPowerLawThroughTheMeasuredItems)
{
    const TMagnTable T = TableOf({Measured("1000", 2.0), Automatic("5000", 9.0),
                                  Measured("10000", 0.2)});
    ExpectRel(MagnTableGetCalibr(T, QStringLiteral("2000")), 1.0, "between");
    ExpectRel(MagnTableGetCalibr(T, QStringLiteral("100000")), 0.02, "beyond");
    // The automatic item equal to the text loses to the fit of two measured ones.
    ExpectRel(MagnTableGetCalibr(T, QStringLiteral("5000")), 0.4, "automatic item");
    EXPECT_EQ(MagnTableGetCalibr(T, QStringLiteral("25k")), 1.0);

    // Three points off one line: the least-squares line, not any two of them.
    const TMagnTable Three = TableOf({Measured("2", 1.0), Measured("20", 10.0),
                                      Measured("200", 1.0)});
    // x = ln 2 + {0, L, 2L} with L = ln 10, y = {0, L, 0}: slope 0, mean y = L / 3.
    ExpectRel(MagnTableGetCalibr(Three, QStringLiteral("777")), std::cbrt(10.0), "three points");
}

TEST(MagnTableGetCalibr, ExactItemsAndWhichOneWins)
{
    // A measured item equal to the text (any case) beats the fit.
    const TMagnTable Fit = TableOf({Measured("1000", 2.0), Measured("2e4", 0.5),
                                    Measured("10000", 0.2)});
    EXPECT_EQ(MagnTableGetCalibr(Fit, QStringLiteral("2E4")), 0.5);

    // With fewer than two measured items an automatic one answers, the first
    // of equal ones.
    const TMagnTable Few = TableOf({Measured("1000", 2.0), Automatic("5000", 9.0),
                                    Automatic("5000", 8.0)});
    EXPECT_EQ(MagnTableGetCalibr(Few, QStringLiteral("5000")), 9.0);
    EXPECT_EQ(MagnTableGetCalibr(Few, QStringLiteral("7000")), 1.0);
    EXPECT_EQ(MagnTableGetCalibr(Few, QStringLiteral("1000")), 2.0);
}

TEST(MagnTableGetCalibr, ItemsThatCannotLieOnTheLineAreLeftOut)
{
    // A zero scale or a text that is no number used to put ln(0) or an
    // exception into the fit.
    const TMagnTable T = TableOf({Measured("1000", 2.0), Measured("3000", 0.0),
                                  Measured("abc", 5.0), Measured("7000", -1.0),
                                  Measured("10000", 0.2)});
    ExpectRel(MagnTableGetCalibr(T, QStringLiteral("5000")), 0.4, "spoilt items");

    // Two measured items at one magnification give no line: nothing better known.
    const TMagnTable Same = TableOf({Measured("1000", 2.0), Measured("1000.0", 3.0)});
    EXPECT_EQ(MagnTableGetCalibr(Same, QStringLiteral("5000")), 1.0);
}

TEST(MagnTableGetCalibr, NumbersFollowTheProgramsDecimalSeparator)
{
    const TMagnTable T = TableOf({Measured("1000,0", 2.0), Measured("10000", 0.2)});
    testutil::UseDecimalSeparator Sep(',');
    ExpectRel(MagnTableGetCalibr(T, QStringLiteral("5000")), 0.4, "comma");
    Sep.Set('.');
    // "1000,0" is no number now: one measured item, no exact one.
    EXPECT_EQ(MagnTableGetCalibr(T, QStringLiteral("5000")), 1.0);
}

TEST(MagnTextEqual, IgnoresCaseOnly)
{
    EXPECT_TRUE(MagnTextEqual("25K", "25k"));
    EXPECT_FALSE(MagnTextEqual("25000", "25000.0"));
    EXPECT_FALSE(MagnTextEqual("25000", " 25000"));
}

} // namespace
