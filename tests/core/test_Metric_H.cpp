/*
 * Checks the metric module through its public functions and global tables: the unit names and
 * factors, the state that start-up gives the tables, and the checks of image shift calibrations.
 * The unit tests only read. The table test changes the globals and restarts the module, so it ends
 * with them back in their start state. The shift tests build their own local tables and share only
 * the helper that makes an item from two calibrations.
 */
#include "core/Metric_H.h"

#include "core/Errors_L.h"

#include <gtest/gtest.h>

namespace {

TEST(MetricUnits, NamesAreMarkedForTranslation)
{
    // A function pointer in each row lets one loop cover all four lookup functions, which share a
    // signature.
    struct Case {
        QString (*Text)(int32_t);
        int32_t Index;
        const char16_t *Expected;
    };
    const Case Cases[] = {
        {MetricLengthUnitText, 0, u"<$pixels$>"}, {MetricLengthUnitText, 2, u"<$\u00B5m$>"},
        {MetricLengthUnitText, 4, u"<$A$>"},      {MetricUnitText, 0, u"<$pixel$>"},
        {MetricUnitText, 3, u"<$nm$>"},           {MetricUnitText, 5, u"<$1/sm$>"},
        {MetricUnitText, 9, u"<$\u00B5s$>"},      {MetricUnitText, 21, u"<$%$>"},
        {MetricAngleUnitText, 0, u"<$deg$>"},     {MetricAngleUnitText, 1, u"<$rad$>"},
        {MetricTimeUnitText, 0, u"<$\u00B5s$>"},  {MetricTimeUnitText, 2, u"<$sec$>"},
    };
    for (const Case &C : Cases)
        EXPECT_EQ(C.Text(C.Index), QString::fromUtf16(C.Expected)) << C.Index;

    // An index outside its table is the caller's error, never a stray read.
    const std::pair<QString (*)(int32_t), int32_t> Outside[] = {
        {MetricLengthUnitText, -1}, {MetricLengthUnitText, 5}, {MetricUnitText, 22},
        {MetricAngleUnitText, 2},   {MetricTimeUnitText, 3},
    };
    // Apart from -1, each index is one past the last that the rows above accept: 4, 21, 1 and 2
    // still have a name, while 5, 22, 2 and 3 must throw.
    for (const auto &[Text, Index] : Outside)
        EXPECT_THROW(Text(Index), ERangeError) << Index;
}

TEST(MetricUnits, LengthFactorsAreUnitsPerMillimetre)
{
    const double Expected[] = {1, 1, 1000, 1000000, 10000000};
    // The bound comes from the module, so Expected needs a value for each length unit; a unit
    // added there needs one here too, or the loop reads past the array.
    for (int32_t I = 0; I < MetricLengthUnitCount; ++I)
        EXPECT_EQ(MetricUnitFactor[size_t(I)], Expected[I]) << I;
    // Time counts from microseconds, not millimetres: index 2 is the second, 1000000 of them.
    EXPECT_EQ(MetricTimeUnitFactor[2], 1000000);
}

TEST(MetricTables, StartNamedAndEmptyAndSurviveASecondStart)
{
    // Runs before any change and again after the restart, so both starts are held to the same
    // values.
    const auto ExpectStart = [] {
        EXPECT_EQ(MagnTable.Name, "Magnification");
        EXPECT_EQ(MagnTable.Abbreviation, "Magn");
        EXPECT_EQ(CamLenTable.Name, "CameraLength");
        EXPECT_EQ(CamLenTable.Abbreviation, "CamLen");
        for (const TMagnTable *T : {&MagnTable, &CamLenTable}) {
            EXPECT_EQ(T->Modified, 0);
            EXPECT_EQ(T->CurrUnits, 0);
            EXPECT_TRUE(T->Items.empty());
        }
    };
    ExpectStart();

    // The row is a marker: it must outlive a repeated MetricInit, and be gone once MetricDone has
    // run before the next one.
    MagnTable.Items.push_back({false, "25000", 2e-6, "mm"});
    MetricInit(); // already started: a filled table stays
    EXPECT_EQ(MagnTable.Items.size(), 1u);

    MetricDone();
    MetricInit();
    ExpectStart();
    EXPECT_EQ(ImageShiftTable.TableName, "ImageShift");
    EXPECT_EQ(ImageShiftTable.Abbreviation, "ImgShift");
    EXPECT_EQ(ImageShiftTable.DefStartSteps, 10);
    EXPECT_EQ(ImageShiftTable.DefAccuracy, 1);
    EXPECT_EQ(GoniometerTable.TableName, "Goniometer");
    EXPECT_EQ(GoniometerTable.Abbreviation, "Goniom");
    EXPECT_EQ(GoniometerTable.DefStartSteps, 200);
    EXPECT_EQ(GoniometerTable.DefAccuracy, 1000);
    EXPECT_EQ(DigitsPrecision, 2);
    EXPECT_EQ(SpcDigitsPrecisionX, 2);
    EXPECT_EQ(SpcDigitsPrecisionY, 0);
    EXPECT_EQ(PeakDigitsPrec, 2);
    EXPECT_EQ(CurrMagnCalibr, 1.0);
    EXPECT_EQ(InverseUnits, 0);
}

// Sets only records 0 and 1, the x and y pair; the others keep their defaults.
TImgShiftItem ShiftItem(int32_t StartSteps, TShiftCalibr X, TShiftCalibr Y)
{
    TImgShiftItem I;
    I.nStartSteps = StartSteps;
    I.Calibrations[0] = X;
    I.Calibrations[1] = Y;
    return I;
}

// Each reason in its order: the first that applies is the answer.
TEST(MetricShiftTable, ChecksACalibrationInOrder)
{
    // A rate is steps divided by shift. In the -6 row the main rates are 100/50 = 2 for both, so
    // q1 is 1, while the cross rates are 100/10 = 10 and 100/8 = 12.5, so q2 is 1.25. The last row
    // stays closer, 100/9 = 11.1 against 10 and 100/48 = 2.08 against 2, and passes.
    struct Case {
        int32_t Start;
        TShiftCalibr X, Y;
        int32_t Code;
    } Cases[] = {
        {10, {0, 1, 50, 0}, {100, 1, 0, 50}, -1},
        {10, {100, 1, 50, 0}, {0, 1, 0, 50}, -1},
        {50, {100, 1, 50, 0}, {300, 1, 0, 150}, -2},  // ratio 3, difference 200 > 112.5
        {100, {100, 1, 50, 0}, {300, 1, 0, 150}, 0},  // 200 <= 225: checked further, fine
        {10, {100, 1, 50, 10}, {100, 1, 60, -5}, -3}, // both mainly along x
        {10, {100, 1, 50, 0}, {100, 1, 0, 20}, -4},   // 2 against 5 steps a pixel
        {10, {100, 1, 50, 0}, {100, 1, 0, 50}, 0},    // no cross shift: rates 0, ratio 0
        {10, {100, 1, 50, 10}, {100, 1, 1, 50}, -5},  // cross rates 10 against 100
        {10, {100, 1, 50, 10}, {100, 1, 8, 50}, -6},  // q1 1, q2 1.25
        {10, {100, 1, 50, 10}, {100, 1, 9, 48}, 0},
    };
    // Stays empty throughout: the item to check is passed in, not looked up.
    TShiftTable T;
    for (const Case &C : Cases)
        EXPECT_EQ(T.CheckShiftItemXY(ShiftItem(C.Start, C.X, C.Y)), C.Code)
            << C.X.Steps << "/" << C.Y.Steps << " " << C.X.ShiftX << "," << C.X.ShiftY << " "
            << C.Y.ShiftX << "," << C.Y.ShiftY;
}

TEST(MetricShiftTable, ValidityMarksFailedItemsAndMagnificationsMatchInAnyCase)
{
    TShiftTable T;
    // With no items there is nothing to fail, so both checks answer 0, even for a magnification
    // that has no entry.
    EXPECT_EQ(T.CheckValidityXY(), 0);
    EXPECT_EQ(T.CheckMagnXY("1000"), 0);

    TImgShiftItem Good = ShiftItem(10, {100, 1, 50, 0}, {100, 1, 0, 50});
    Good.stMagn = "25kX";
    // The same values as the -3 row of the test above, so the lookup by magnification must give
    // that code.
    TImgShiftItem Bad = ShiftItem(10, {100, 1, 50, 10}, {100, 1, 60, -5});
    Bad.stMagn = "50kX";
    // Set by hand to show that a failed x and y pair clears only its own two marks.
    Bad.Calibrations[2].Calibrated = 1;
    T.ShiftItems = {Good, Bad};
    EXPECT_EQ(T.CheckMagnXY("50KX"), -3);
    EXPECT_EQ(T.CheckMagnXY("25kx"), 0);
    // Only a nonzero answer is required here; which item failed is read from the marks below.
    EXPECT_NE(T.CheckValidityXY(), 0);
    EXPECT_EQ(T.ShiftItems[0].Calibrations[0].Calibrated, 1);
    EXPECT_EQ(T.ShiftItems[1].Calibrations[0].Calibrated, 0);
    EXPECT_EQ(T.ShiftItems[1].Calibrations[1].Calibrated, 0);
    EXPECT_EQ(T.ShiftItems[1].Calibrations[2].Calibrated, 1); // records 2 and 3 untouched
}

} // namespace
