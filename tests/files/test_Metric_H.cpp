/*
 * Checks the unit texts and unit factors that are read by index, and the start state of the two
 * tables for magnification and camera length. The first two tests only read constants. The last
 * one changes the global MagnTable, so it ends with MetricDone and MetricInit, which leave both
 * tables empty again.
 */
#include "files/Metric_H.h"

#include "core/Errors_L.h"

#include <gtest/gtest.h>

namespace {

TEST(MetricUnits, NamesAreMarkedForTranslation)
{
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
    // Apart from -1, each index is one past the last valid one: sec is time index 2, so 3 must
    // throw.
    for (const auto &[Text, Index] : Outside)
        EXPECT_THROW(Text(Index), ERangeError) << Index;
}

TEST(MetricUnits, LengthFactorsAreUnitsPerMillimetre)
{
    // One millimetre is 1000 µm at index 2 and 10000000 A at index 4; pixels at index 0 take the
    // neutral 1. A further length unit needs its entry here too, or the loop reads past the array.
    const double Expected[] = {1, 1, 1000, 1000000, 10000000};
    for (int32_t I = 0; I < MetricLengthUnitCount; ++I)
        EXPECT_EQ(MetricUnitFactor[size_t(I)], Expected[I]) << I;
    // Times count from µs at index 0, so a second is 1000000.
    EXPECT_EQ(MetricTimeUnitFactor[2], 1000000);
}

TEST(MetricTables, StartNamedAndEmptyAndSurviveASecondStart)
{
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

    MagnTable.Items.push_back({false, "25000", 2e-6, "mm"});
    MetricInit(); // already started: a filled table stays
    EXPECT_EQ(MagnTable.Items.size(), 1u);

    // MetricDone has to come first, since MetricInit alone has just left the added row in place.
    MetricDone();
    MetricInit();
    ExpectStart();
}

} // namespace
