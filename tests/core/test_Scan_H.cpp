/*
 * Tests the scan mode texts and the global tables that tie scan modes to hardware modes and image
 * buffers. ScanModes, ScanModeSwitches and HardModes keep their contents between calls, so the
 * fixture resets them with ScanInit around each of its tests. The remaining tests cover clearing
 * pointers to a buffer and copying hardware modes.
 */
#include "core/Scan_H.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
class ScanTables : public ::testing::Test {
protected:
    void SetUp() override { ScanInit(); }
    // Runs ScanInit again so that changed tables, including pointers to a test's local buffers, do
    // not reach the next test.
    void TearDown() override { ScanInit(); }
};

TEST(ScanModeTexts, NamesCaptionsAndCodesPerMode)
{
    struct {
        const char *Name, *Code;
    } const Modes[] = {{"Normal", "N"}, {"Full", "S1"}, {"Fast", "S2"}, {"Fast2", "S3"}, {"ROI", "R"}};
    ASSERT_EQ(ScanModeNames.size(), 5u);
    ASSERT_EQ(ScanModeCodes.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_STREQ(ScanModeNames[i], Modes[i].Name) << i;
        EXPECT_STREQ(ScanModeCodes[i], Modes[i].Code) << i;
    }
    const char *Captions[] = {"<$Normal$>", "<$Search I$>", "<$Search II$>", "<$Search III$>"};
    // There are four captions for five modes: ROI, the last one, has none. An index that is valid
    // for the names can therefore be out of range here.
    ASSERT_EQ(ScanModeCaptions.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_STREQ(ScanModeCaptions[i], Captions[i]) << i;
}

TEST_F(ScanTables, ModesStartUnboundAndSwitchesOn)
{
    for (const tScanMode &Mode : ScanModes) {
        EXPECT_EQ(Mode.nHardModeNum, -1);
        EXPECT_TRUE(Mode.OnChangeCommand.isEmpty());
        EXPECT_EQ(Mode.ScanBuff, nullptr);
        EXPECT_FALSE(Mode.oldSubtractBkgr);
        EXPECT_FALSE(Mode.oldFlatFieldCorr);
    }
    for (bool On : ScanModeSwitches)
        EXPECT_TRUE(On);
    EXPECT_TRUE(HardModes.empty());
}

TEST_F(ScanTables, InitPutsChangedTablesBack)
{
    tImgBuff Buff;
    // ScanBuff is a plain pointer to a local buffer, so resetting the table must drop it.
    ScanModes[2] = tScanMode{3, "cmd", &Buff, true, true};
    ScanModeSwitches[4] = false;
    HardModes.resize(2);
    HardModes[1].arrBkgExpLevels = {10, 20};

    ScanDone();
    ScanInit();

    EXPECT_EQ(ScanModes[2].nHardModeNum, -1);
    EXPECT_EQ(ScanModes[2].ScanBuff, nullptr);
    EXPECT_TRUE(ScanModes[2].OnChangeCommand.isEmpty());
    EXPECT_TRUE(ScanModeSwitches[4]);
    EXPECT_TRUE(HardModes.empty());
}

// A destroyed buffer must not stay reachable through a scan mode.
TEST_F(ScanTables, ForgettingABufferClearsOnlyItsReferences)
{
    // Gone is entered in two modes, first and last, so a search that stopped at the first match
    // would fail.
    tImgBuff Gone, Kept;
    ScanModes[0].ScanBuff = &Gone;
    ScanModes[1].ScanBuff = &Kept;
    ScanModes[4].ScanBuff = &Gone;
    ScanModes[4].nHardModeNum = 2;

    ScanModesForgetBuffer(&Gone);
    EXPECT_EQ(ScanModes[0].ScanBuff, nullptr);
    EXPECT_EQ(ScanModes[1].ScanBuff, &Kept);
    EXPECT_EQ(ScanModes[4].ScanBuff, nullptr);
    EXPECT_EQ(ScanModes[4].nHardModeNum, 2); // the mode keeps its hardware mode

    // Null matches no buffer in use, so this call must leave the other reference as it is.
    ScanModesForgetBuffer(nullptr);
    EXPECT_EQ(ScanModes[1].ScanBuff, &Kept);
}

// Hardware modes are copied when configurations are captured: the copy owns
// its background buffer, levels and correction table.
TEST_F(ScanTables, AHardModeCopyOwnsItsBuffersAndTables)
{
    tHardMode Mode;
    Mode.stModeName = "1x1";
    Mode.arrBkgExpLevels = {100, 200};
    Mode.BkgrBuff.NameBuff = "BKGR";
    Mode.BkgrBuff.ImgArr.resize(2);
    Mode.PxlCorrStrList = {"1 10 20"};
    Mode.PxlCorrTbl = {tPxlCorr{1, 10, 20, true}};
    // push_back stores a copy. The lines below change that copy and then check that Mode still
    // holds its own values.
    HardModes.push_back(Mode);

    HardModes[0].arrBkgExpLevels[1] = 0;
    HardModes[0].BkgrBuff.ImgArr.clear();
    HardModes[0].PxlCorrTbl[0].pxlX = 0;

    EXPECT_EQ(Mode.arrBkgExpLevels[1], 200);
    EXPECT_EQ(Mode.BkgrBuff.ImgArr.size(), 2u);
    EXPECT_EQ(Mode.PxlCorrTbl[0].pxlX, 10);
    EXPECT_EQ(HardModes[0].BkgrBuff.NameBuff, "BKGR");
    EXPECT_TRUE(HardModes[0].FFCorrBuff.ImgArr.empty());
}
} // namespace
