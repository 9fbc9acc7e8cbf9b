// Start values of the main window's program-wide settings that the model reads.
#include "app/Main_U.h"

#include <gtest/gtest.h>

namespace {

// Rebuilds the main unit's globals and compares them with fixed values, then checks that contrast
// text which gives no finite number comes out as zero.
TEST(MainU, StartValues)
{
    // Ending first makes the values below those of a fresh MainUInit, not leftovers of an earlier
    // test.
    MainUDone();
    MainUInit();
    EXPECT_EQ(DefMetricUnit, 0);
    EXPECT_EQ(DefImgDataType, 3);
    EXPECT_EQ(FloatPrecision, 7);
    EXPECT_EQ(DigitsPrecision, 2);
    EXPECT_TRUE(ImgSwapEnabled);
    EXPECT_TRUE(DefToolsBound);
    EXPECT_TRUE(ImgListShowPreview);
    EXPECT_EQ(ImgPreviewSizes[ImgListPreviewIndex], 0);
    EXPECT_EQ(ImgPreviewSizes[9], 128);
    EXPECT_EQ(ImgListScale, 1.0);
    EXPECT_TRUE(ImgListShowDetails);
    EXPECT_EQ(ImgListTextHeight, 25);
    EXPECT_EQ(ImgListLockedColor, 0x00FF00C0u);
    EXPECT_EQ(ContrastCorrection.MinMax_Min, 0.0);
    EXPECT_EQ(ContrastCorrection.ZeroMax_Max, 0.0);
    EXPECT_EQ(FFTQuantization, 0);
    EXPECT_EQ(ProgRegKey, "Software\\Vantrel\\Pictora Viewer");
    EXPECT_FALSE(ProgRegKey.endsWith('\\'));
}

TEST(MainU, ContrastPercentFromText)
{
    // A comma works as a decimal point and outer blanks are ignored; 1e400 exceeds a double's
    // range and must give 0, not infinity.
    const std::pair<const char *, double> Cases[] = {
        {"0.5", 0.5}, {"1,25", 1.25}, {" 2 ", 2.0}, {"abc", 0.0}, {"", 0.0}, {"1e400", 0.0}, {"nan", 0.0}};
    for (const auto &[Text, V] : Cases)
        EXPECT_EQ(ContrastCorrectionFromText(Text), V) << Text;
}

} // namespace
