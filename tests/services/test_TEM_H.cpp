// Microscope records: start-up values, the type-name table and the accessors.
#include "services/TEM_H.h"

#include <gtest/gtest.h>

namespace {

// The records are globals shared by the tests, so each test starts from TEMInit and ends with
// TEMDone; values set in one would otherwise show in the next.
class TEMTest : public ::testing::Test {
protected:
    void SetUp() override { TEMInit(); }
    void TearDown() override { TEMDone(); }
};

TEST_F(TEMTest, StartsWithTheDefaultsAndTheTypeTable)
{
    EXPECT_EQ(TEMparams.MagnifyVal, "1");
    EXPECT_EQ(TEM_DataSet.TypeTEM, 0);
    EXPECT_EQ(TEM_DataSet.TimeWaitSndTEM, 2000);
    EXPECT_EQ(TEM_DataSet.TimeWaitRcvTEM, 2000);
    EXPECT_EQ(TEM_DataSet.AutoInitEMS, 0);
    EXPECT_TRUE(TEM_DataSet.emInfo.isEmpty());
    EXPECT_EQ(TEMGetMagnValue(), "None");
    EXPECT_EQ(TEMGetHighVoltage(), 0.0);
    const QStringList Expected{"NONE",      "ZEISS912",      "ZEISS902", "JEOL",   "ZEISS906",
                               "ZEISS912AB", "ZEISS922",     "ZEISS900A", "ZEISS900Handy", "LIBRA",
                               "CENTRA",    "ZEISSEM10",     "ZEISS900N", "ZEISS910"};
    // Compares order as well as names. The size check then ties the list to TemTypeCount, so
    // adding a type means changing both.
    EXPECT_EQ(TemTypeNames, Expected);
    EXPECT_EQ(TemTypeNames.size(), TemTypeCount);
}

TEST_F(TEMTest, AccessorsKeepMagnificationAndModeButNoCameraLength)
{
    TEMSetMagnValue("25000");
    TEMSetImagingMode(3);
    TEMSetCamLenValue("400");
    EXPECT_EQ(TEMGetMagnValue(), "25000");
    EXPECT_EQ(TEMGetImagingMode(), 3);
    // The accessor and the public record must agree on the mode.
    EXPECT_EQ(TEMparams.ImagingMode, 3);
    // The camera length was set to 400 above, yet the getter still answers with an empty string.
    EXPECT_TRUE(TEMGetCamLenValue().isEmpty());
    // A new start forgets what the last run set.
    TEMInit();
    EXPECT_EQ(TEMGetMagnValue(), "None");
    EXPECT_EQ(TEMGetImagingMode(), 0);
}

} // namespace
