/*
 * Checks the table that maps a magnification text to a metric scale: the lookup with its power-law
 * fit, inserting and updating items, refitting automatic ones, and the text and value comparisons
 * beneath them. Tables are built in memory from measured and automatic items. Most use 1000 with
 * scale 2.0 and 10000 with scale 0.2, so expected fits follow scale = 2000 / magnification. Where
 * a call opens a message box, the handler or collector must be in place before the call.
 */
#include "measure/ImgCalibr_L.h"

#include "MessageBoxDriver.h"
#include <QtWidgets/QComboBox>
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Leaves Modified at its default, which the refusal test relies on when it expects 0 after
// rejected inserts.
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

// Differs from Measured only in the last argument, the automatic flag. Such an item takes no part
// in the fit and answers a lookup only when no fit is possible.
TMagnItem Automatic(const char *Magn, double Scale)
{
    return MagnItemMake(QString::fromLatin1(Magn), QStringLiteral("nm"), Scale, true);
}

// The tolerance is relative because fitted scales pass through logarithms and pick up rounding. An
// expected value of 0 would leave no tolerance at all. Scales returned straight from an item are
// compared with EXPECT_EQ instead.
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
        // Whether the text sorts after "1.0" character by character, not by value. "10" passes
        // because '0' sorts after '.', "1,5" fails because ',' sorts before '.', and "1" fails as
        // a mere prefix of "1.0".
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
    // Ten times the magnification gives a tenth of the scale, so the line is 2000 / magnification:
    // 1.0 at 2000, 0.4 at 5000, 0.02 at 100000. The automatic 9.0 lies far off it and would shift
    // every result if it were fitted.
    const TMagnTable T = TableOf({Measured("1000", 2.0), Automatic("5000", 9.0),
                                  Measured("10000", 0.2)});
    ExpectRel(MagnTableGetCalibr(T, QStringLiteral("2000")), 1.0, "between");
    ExpectRel(MagnTableGetCalibr(T, QStringLiteral("100000")), 0.02, "beyond");
    // The automatic item equal to the text loses to the fit of two measured ones.
    ExpectRel(MagnTableGetCalibr(T, QStringLiteral("5000")), 0.4, "automatic item");
    // "25k" passes the text gate but is not a number, so it has no place on the line, and no item
    // equals it.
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
    // The other two items alone would give 0.1 at 20000, so the stored 0.5 shows that the item
    // itself answered.
    EXPECT_EQ(MagnTableGetCalibr(Fit, QStringLiteral("2E4")), 0.5);

    // With fewer than two measured items an automatic one answers, the first
    // of equal ones.
    const TMagnTable Few = TableOf({Measured("1000", 2.0), Automatic("5000", 9.0),
                                    Automatic("5000", 8.0)});
    EXPECT_EQ(MagnTableGetCalibr(Few, QStringLiteral("5000")), 9.0);
    // One measured item defines no line and no item matches, so the answer is the neutral 1, not
    // the nearest scale.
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
    // The two texts differ but have the same logarithm, so the slope would need a division by
    // zero.
    EXPECT_EQ(MagnTableGetCalibr(Same, QStringLiteral("5000")), 1.0);
}

TEST(MagnTableGetCalibr, NumbersFollowTheProgramsDecimalSeparator)
{
    // Built before any separator is chosen: the texts are parsed at lookup, so the same table
    // answers differently after Sep changes.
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
    // Equality is by text, although MagnTextGreater ranks different spellings of one number as
    // equal.
    EXPECT_FALSE(MagnTextEqual("25000", "25000.0"));
    EXPECT_FALSE(MagnTextEqual("25000", " 25000"));
}

} // namespace

namespace {

TEST(CalibrSameValue, AgreesToTheGivenDecimals)
{
    // Zero decimals does not mean whole numbers: a difference of 0.0002 is ignored here, while
    // 0.001 in the next check is not.
    EXPECT_TRUE(CalibrSameValue(1.2344, 1.2346, 0));
    EXPECT_FALSE(CalibrSameValue(1.2340, 1.2350, 0));
    EXPECT_TRUE(CalibrSameValue(1.23444, 1.23446, 4));
    EXPECT_FALSE(CalibrSameValue(1.2344, 1.2346, 4));
    // Beyond the 32-bit range only equal values are the same.
    EXPECT_TRUE(CalibrSameValue(1e9, 1e9, 3));
    EXPECT_FALSE(CalibrSameValue(1e9, 1e9 + 1e-3, 3));
}

TEST(MagnTextGreater, NumbersByValueOtherTextsByText)
{
    // Compared as text, "5000" would come after "10000".
    EXPECT_EQ(MagnTextGreater("5000", "10000"), -1);
    EXPECT_EQ(MagnTextGreater("10000", "5000.0"), 1);
    EXPECT_EQ(MagnTextGreater("5e3", "5000"), 0);
    EXPECT_LT(MagnTextGreater("abc", "abd"), 0);
    // One side is no number, so both are compared as text, and 'x' sorts after '5'.
    EXPECT_GT(MagnTextGreater("x", "5000"), 0);
}

class MagnAdd : public ::testing::Test {
protected:
    TMagnTable T = TableOf({Measured("1000", 2.0), Measured("10000", 0.2)});
    // Reduces the table to text and scale pairs so that one comparison covers content and order;
    // units and flags need their own checks.
    std::vector<std::pair<QString, double>> Items() const
    {
        std::vector<std::pair<QString, double>> R;
        for (const TMagnItem &I : T.Items)
            R.emplace_back(I.MagnValue, I.MetricCalibr);
        return R;
    }
    using Rows = std::vector<std::pair<QString, double>>;
};

TEST_F(MagnAdd, InsertsInOrderAndUpdatesAnEqualItem)
{
    MagnTableAddValue(T, Measured("5000", 0.4));
    MagnTableAddValue(T, Measured("500", 4.0));
    MagnTableAddValue(T, Measured("20000", 0.1));
    EXPECT_EQ(Items(), (Rows{{"500", 4.0}, {"1000", 2.0}, {"5000", 0.4}, {"10000", 0.2},
                             {"20000", 0.1}}));
    EXPECT_EQ(T.Modified, -1);

    // Cleared so that the -1 below can come only from the update, not from the inserts above.
    T.Modified = 0;
    TMagnItem Again = MagnItemMake("1000", "um", 2.5, false);
    // Set against the incoming item's false flag, to show that an update replaces scale and units
    // but not the flag.
    T.Items[1].MagnAutoFlag = true;
    MagnTableAddValue(T, Again);
    EXPECT_EQ(T.Items.size(), 5u);
    EXPECT_EQ(T.Items[1].MetricCalibr, 2.5);
    EXPECT_EQ(T.Items[1].MagnUnits, "um");
    EXPECT_TRUE(T.Items[1].MagnAutoFlag) << "an updated item keeps its flag";
    EXPECT_EQ(T.Modified, -1);

    TMagnTable Empty;
    MagnTableAddValue(Empty, Measured("25000", 1.0));
    ASSERT_EQ(Empty.Items.size(), 1u);
    EXPECT_TRUE(Empty.Items[0].MagnAutoFlag) << "scale 1 is no measured calibration";
}

TEST_F(MagnAdd, RefusesBadScalesAndTextsWithAMessage)
{
    const struct {
        const char *Magn;
        double Scale;
        const char *Message;
    } Cases[] = {
        {"5000", 0.0, "Invalid calibration."},
        {"5000", -1.0, "Invalid calibration."},
        {"5000", std::nan(""), "Invalid calibration."},
        {"5000", INFINITY, "Invalid calibration."},
        {"1", 0.5, "Active image has not any Magnification."},
        {"0.9", 0.5, "Active image has not any Magnification."},
    };
    for (const auto &C : Cases) {
        // A new collector for each case, so exactly one message must come from each refused
        // insert.
        testutil::TMessageBoxCollector Boxes;
        MagnTableAddValue(T, Measured(C.Magn, C.Scale));
        EXPECT_EQ(Boxes.Texts, QStringList{C.Message}) << C.Magn << " " << C.Scale;
    }
    EXPECT_EQ(Items(), (Rows{{"1000", 2.0}, {"10000", 0.2}}));
    EXPECT_EQ(T.Modified, 0);
    // A table holding a zero scale never answers it.
    T.Items.push_back(Measured("3000", 0.0));
    // The zero item matches the text exactly but is passed over, and the fit gives 2000 / 3000.
    // Once the 1000 item is erased, only one usable point is left and the answer falls back to 1.
    ExpectRel(MagnTableGetCalibr(T, "3000"), 2.0 / 3.0, "zero item");
    T.Items.erase(T.Items.begin());
    EXPECT_EQ(MagnTableGetCalibr(T, "3000"), 1.0);
}

TEST_F(MagnAdd, AMissingMagnificationIsAskedFor)
{
    // No to the question: nothing changes.
    {
        testutil::OnMessageBox([](TMessagesForm &F) { F.btnMsg2->click(); });
        MagnTableAddValue(T, Measured("", 0.4));
        EXPECT_EQ(T.Items.size(), 2u);
    }
    // Yes, then the value typed.
    testutil::OnMessageBox([](TMessagesForm &F) {
        F.btnMsg1->click();
        // Registered from inside the first handler so that it meets the second box, where the
        // magnification is typed.
        testutil::OnMessageBox([](TMessagesForm &G) {
            G.cbbParameterValue[0]->setCurrentText("5000");
            G.btnMsg1->click();
        });
    });
    // The leading space sorts before '1', so the text counts as missing, and the item is stored
    // under the typed "5000" with the scale passed in.
    MagnTableAddValue(T, Measured(" 5000", 0.4));
    EXPECT_EQ(Items(), (Rows{{"1000", 2.0}, {"5000", 0.4}, {"10000", 0.2}}));
}

TEST_F(MagnAdd, RefitGivesAutomaticNeighboursTheFit)
{
    T = TableOf({Automatic("500", 9), Measured("1000", 2.0), Automatic("2000", 9),
                 Automatic("5000", 9), Measured("10000", 0.2), Automatic("20000", 9)});
    // Starts at the measured 1000 and walks both ways: 500 gets 4.0, 2000 gets 1.0 and 5000 gets
    // 0.4. The measured 10000 ends the upward walk, so 20000 keeps its 9 although the fit would
    // give 0.1.
    MagnTableRefitAuto(T, 1);
    ExpectRel(T.Items[0].MetricCalibr, 4.0, "below");
    ExpectRel(T.Items[2].MetricCalibr, 1.0, "above");
    ExpectRel(T.Items[3].MetricCalibr, 0.4, "above, next");
    EXPECT_EQ(T.Items[4].MetricCalibr, 0.2) << "measured items stop the walk";
    EXPECT_EQ(T.Items[5].MetricCalibr, 9.0);
}

TEST(MagnTableFind, FirstEqualItem)
{
    const TMagnTable T = TableOf({Measured("1000", 2.0), Measured("25K", 1.0), Measured("25k", 3.0)});
    // Case is ignored, so "25K" at index 1 wins over the identically spelt item after it.
    EXPECT_EQ(MagnTableFind(T, "25k"), 1);
    EXPECT_EQ(MagnTableFind(T, "2500"), -1);
    EXPECT_EQ(MagnTableFind(TableOf({}), "1000"), -1);
}

} // namespace
