// The alignment schemes after start-up, the current scheme and the display
// names of the option enumerations.
#include "panorama/Panorm2_H.h"

#include <QtCore/QStringList>
#include <gtest/gtest.h>

namespace {

// Checks the state the scheme module starts with, how the current scheme is switched, and the
// texts shown for its enumerations. The first test rebuilds the schemes, compares them with a
// table of expected values and then selects by index. The second walks the name functions over
// their whole range and one step past each end. The schemes are global, so a test that changes
// them has to rebuild them before it ends.
TEST(Panorm2, BuiltInSchemesAndTheCurrentOne)
{
    Panorm2Done();
    Panorm2Init();
    ASSERT_EQ(PnrmSchemes.size(), 3u);
    EXPECT_EQ(PnrmCurScheme, &PnrmSchemes[1]);
    EXPECT_EQ(PnrmCurScheme->Name, "Scheme 2");
    struct TRow {
        const char *Name;
        TPanormZoom Zoom;
        TPnrmContrastCalcType Calc;
        int32_t Filters, Aperture;
        bool ZeroMean;
    };
    const TRow Rows[] = {{"Scheme 1", pzResample, ctDiffNeigbours, 0, 1, false},
                         {"Scheme 2", pzSumming, ctDiffAverage, 0, 1, false},
                         {"Scheme 3", pzResample, ctDiffNeigbours, 3, 2, true}};
    for (size_t I = 0; I < 3; ++I) {
        const TPnrmScheme &S = PnrmSchemes[I];
        SCOPED_TRACE(Rows[I].Name);
        EXPECT_EQ(S.Name, Rows[I].Name);
        EXPECT_EQ(S.nPnrmZoomLevelNum, 3);
        EXPECT_EQ(S.arrPnrmZoomLevelsValue, (std::vector<int32_t>{1, 3, 9}));
        EXPECT_EQ(S.nPnrmPredFilterNum, Rows[I].Filters);
        EXPECT_EQ(int32_t(S.arrPredFilterList.size()), Rows[I].Filters);
        EXPECT_EQ(S.nFilterRaduisAperture, Rows[I].Aperture);
        EXPECT_EQ(S.nPnrmZoomType, Rows[I].Zoom);
        EXPECT_EQ(S.nLevelForFindContrast, 1);
        EXPECT_EQ(S.bPnrmZeroMean, Rows[I].ZeroMean);
        EXPECT_EQ(S.PnrmContrastCalcType, Rows[I].Calc);
        EXPECT_EQ(S.PnrmContrastCoeffsType, ccSum);
        EXPECT_TRUE(S.bNormalizeContrastCoeffs);
        EXPECT_FALSE(S.OnChangeSchemeEvent);
    }
    EXPECT_EQ(ThreadsCountMax, -1);
    EXPECT_EQ(PnrmShowChain, 0);
    EXPECT_EQ(PnrmGrayLevelCalcType, cctAvrgByBorderLine);

    // Selecting a scheme calls its event; an index outside the list is ignored.
    int32_t Calls = 0;
    // The event goes on a scheme other than the current one, index 1, so that the selection below
    // is a real change.
    PnrmSchemes[2].OnChangeSchemeEvent = [&Calls] { ++Calls; };
    PnrmSelectScheme(2);
    EXPECT_EQ(PnrmCurScheme, &PnrmSchemes[2]);
    EXPECT_EQ(Calls, 1);
    PnrmSelectScheme(3);
    PnrmSelectScheme(-1);
    EXPECT_EQ(PnrmCurScheme, &PnrmSchemes[2]);
    // The event holds a reference to the local Calls, so the schemes are rebuilt before that
    // variable goes out of scope.
    Panorm2Done();
    Panorm2Init();
}

TEST(Panorm2, EnumerationNames)
{
    auto All = [](QString (*Name)(int32_t), int32_t Count) {
        QStringList L;
        // Runs from -1 up to and including Count, so both neighbours of the valid range are asked
        // for. With a count of 2 the values are -1, 0, 1 and 2, and the list has an empty text at
        // each end.
        for (int32_t V = -1; V <= Count; ++V)
            L << Name(V);
        return L;
    };
    EXPECT_EQ(All(PanormZoomTypeName, PanormZoomCount), (QStringList{"", "Resample", "Summing", ""}));
    EXPECT_EQ(All(PanormFilterName, PnrmFilterCount), (QStringList{"", "Pass", ""}));
    EXPECT_EQ(All(PanormContrastCalcTypeName, PnrmContrastCalcTypeCount),
              (QStringList{"", "Neigbours", "Average", ""}));
    EXPECT_EQ(All(PanormContrastCoeffsTypeName, PnrmContrastCoeffsTypeCount), (QStringList{"", "Sum", "Mult", ""}));
    EXPECT_EQ(All(PanormGrayLevelCalcTypeName, GrayLevelCorrCalcCoeffsTypeCount),
              (QStringList{"", "AvrgByCentralLine", "AvrgByStripe", "AvrgByBorderLine", ""}));
}

} // namespace
