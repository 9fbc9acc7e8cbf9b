/*
 * Checks the defaults, the copy behaviour and the reset of the program-wide sensor records. The
 * fixture runs SensorInit before and after each test, so what one test writes into the globals
 * does not reach the next. A table of member pointers drives the default checks over both program
 * records and a newly constructed one. The other tests write to the globals directly and then look
 * at what is shared, what is separate and what the reset restores.
 */
#include "core/Sensor_H.h"

#include <gtest/gtest.h>

namespace {
class SensorHdr : public ::testing::Test {
protected:
    void SetUp() override { SensorInit(); }
    void TearDown() override { SensorInit(); }
};

// One expected default. Field is a pointer to member, so the same row works on every record
// through Hdr->*C.Field; Name only labels a failure.
struct tDefaultCase {
    const char *Name;
    int32_t tSensorHdr::*Field;
    int32_t Value;
};

// The non-zero defaults; every other field starts zero or empty.
const tDefaultCase DefaultCases[] = {
    {"TriggerMode", &tSensorHdr::TriggerMode, 1},
    {"nExpCoeff", &tSensorHdr::nExpCoeff, 4},
    {"nBeforeTrigSingleTimeOut", &tSensorHdr::nBeforeTrigSingleTimeOut, 300},
    {"nAfterSetTrigOFFOnStopSearchDelay", &tSensorHdr::nAfterSetTrigOFFOnStopSearchDelay, 300},
    {"nAfterSetTimingOnStopSearchDelay", &tSensorHdr::nAfterSetTimingOnStopSearchDelay, 100},
    {"nAfterSetExposureOnStopSearchDelay", &tSensorHdr::nAfterSetExposureOnStopSearchDelay, 300},
    {"nAfterSetTrigOnStopSearchDelay", &tSensorHdr::nAfterSetTrigOnStopSearchDelay, 250},
    {"nAfterSetTrigOFFOnStopNormScanDelay", &tSensorHdr::nAfterSetTrigOFFOnStopNormScanDelay, 300},
    {"nAfterSetTimingOnStartSearchDelay", &tSensorHdr::nAfterSetTimingOnStartSearchDelay, 100},
    {"nAfterSetExpOnStartSearchDelay", &tSensorHdr::nAfterSetExpOnStartSearchDelay, 300},
    {"nAfterSetExpForTrigON", &tSensorHdr::nAfterSetExpForTrigON, 50},
    {"nAfterSetExpForTrigSINGLE", &tSensorHdr::nAfterSetExpForTrigSINGLE, 300},
    {"FocusCurrMode", &tSensorHdr::FocusCurrMode, 1},
    {"NormScanWidth", &tSensorHdr::NormScanWidth, 0},
    {"NormScanHeight", &tSensorHdr::NormScanHeight, 0},
    {"BitsPerPixel", &tSensorHdr::BitsPerPixel, 0},
    {"SensorMode", &tSensorHdr::SensorMode, 0},
    {"bSwapBytes", &tSensorHdr::bSwapBytes, 0},
};

TEST_F(SensorHdr, BothProgramRecordsAndAFreshRecordStartWithTheSensorDefaults)
{
    // Fresh has only been constructed, so it shows that the constructor and SensorInit agree on
    // the defaults.
    tSensorHdr Fresh;
    for (const tSensorHdr *Hdr : {&SensorHdrDef, &SensorHdrCfg, &Fresh}) {
        for (const tDefaultCase &C : DefaultCases)
            EXPECT_EQ(Hdr->*C.Field, C.Value) << C.Name;
        EXPECT_EQ(Hdr->CoolingParams, &SensorCooling);
        EXPECT_TRUE(Hdr->Gain.empty());
        EXPECT_TRUE(Hdr->Adjust.empty());
        EXPECT_TRUE(Hdr->SubTypeSensor.isEmpty());
        EXPECT_TRUE(Hdr->TimingFileName.isEmpty());
        EXPECT_FALSE(Hdr->Initialized);
        EXPECT_EQ(Hdr->StripesCoord.size(), 64u);
        EXPECT_EQ(Hdr->StripesCoord[63].TopL, 0);
    }
    EXPECT_EQ(ActSensorHdr, &SensorHdrDef);
    EXPECT_EQ(CfgSensorHdr, &SensorHdrCfg);
    EXPECT_EQ(SensorCooling.CoolingExists, 0);
    EXPECT_EQ(SensorCooling.CoolPeriod, 0u);
    EXPECT_EQ(CommPortParams.BaudRate, 0u);
    EXPECT_TRUE(CommPortParams.NamePort.isEmpty());
}

// Configurations copy sensor records back and forth: the copies share the one
// cooling record and own their channel arrays.
TEST_F(SensorHdr, CopiesShareTheCoolingRecordAndOwnTheirChannels)
{
    SensorHdrDef.GainChannels = 2;
    SensorHdrDef.Gain = {{1, 0, 10}, {2, 0, 20}};
    SensorHdrCfg = SensorHdrDef;
    // Changes the copy's second channel from 2 to 5. The source must still read 2; with a shared
    // array it would read 5.
    SensorHdrCfg.Gain[1].Curr = 5;
    // Written through the copy's pointer and read back from SensorCooling below, which proves that
    // the pointer leads to the global record.
    SensorHdrCfg.CoolingParams->CoolingOn = 1;

    EXPECT_EQ(SensorHdrDef.Gain[1].Curr, 2.0);
    EXPECT_EQ(SensorHdrDef.CoolingParams, SensorHdrCfg.CoolingParams);
    EXPECT_EQ(SensorCooling.CoolingOn, 1);
}

TEST_F(SensorHdr, InitPutsEveryModuleRecordBack)
{
    SensorHdrDef.TriggerMode = 3;
    SensorHdrDef.Adjust.resize(4);
    SensorHdrCfg.NormScanWidth = 2048;
    SensorCooling.CoolHigh = 9;
    CommPortParams.NamePort = "ttyS0";
    CommPortParams.Reserv[4] = 1;
    // A local record: both global pointers would dangle after the test if SensorInit did not point
    // them back at the program records.
    tSensorHdr Other;
    ActSensorHdr = &Other;
    CfgSensorHdr = &Other;

    SensorDone();
    SensorInit();

    EXPECT_EQ(SensorHdrDef.TriggerMode, 1);
    EXPECT_TRUE(SensorHdrDef.Adjust.empty());
    EXPECT_EQ(SensorHdrCfg.NormScanWidth, 0);
    EXPECT_EQ(SensorCooling.CoolHigh, 0u);
    EXPECT_TRUE(CommPortParams.NamePort.isEmpty());
    EXPECT_EQ(CommPortParams.Reserv[4], 0);
    EXPECT_EQ(ActSensorHdr, &SensorHdrDef);
    EXPECT_EQ(CfgSensorHdr, &SensorHdrCfg);
}
} // namespace
