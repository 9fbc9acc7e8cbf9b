#pragma once
// The camera sensor description. Acquisition is inert in this edition, but
// every configuration carries a sensor record, and image code reads the one in
// use: its normal scan size is the default image size and its bits per pixel
// become the images' significant bits.
#include "core/Rs232_L.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <vector>

// Current value and limits of one gain or adjust channel.
struct TAdjust {
    double Curr = 0;
    double Min = 0;
    double Max = 0;
};

struct TCoolingParams {
    int32_t CoolingExists = 0; // Boolean32: the sensor can be cooled
    int32_t CoolingOn = 0;     // Boolean32
    uint32_t CoolPeriod = 0;
    uint32_t CoolHigh = 0;
    bool CoolAutoOFF = false; // switch cooling off automatically
    int32_t CoolRequestPeriod = 0; // period of temperature requests
    int32_t CoolAlertEnabled = 0;  // Boolean32
    int32_t CoolAlertPeriod = 0;
    int32_t CoolAlertThreshold = 0;
};
using pCoolingParams = TCoolingParams *;

// One sensor stripe.
struct ScanStruct {
    int32_t AreaNumber = 0;
    int32_t BtmL = 0; // bottom line
    int32_t TopL = 0; // top line
    int32_t GroupPixel = 0;
    int32_t Offset = 0;
};
using SCANSTR = std::array<ScanStruct, 64>;

// A sensor type offered and whether it is used.
struct tSensorInfo {
    int32_t nSensorType = 0;
    bool bInUse = false;
};

// The cooling record every sensor description points to by default.
extern TCoolingParams SensorCooling;

// A fresh record holds the program's sensor defaults.
struct tSensorHdr {
    int32_t TypeSensor = 0;
    QString SubTypeSensor;
    bool Initialized = false;
    QByteArray TimingFileName; // ANSI
    int32_t SizeMemBoard = 0;
    int32_t Reserved = 0;
    int32_t BitsPerPixel = 0;
    int32_t BitsToShift = 0;
    int32_t PixelColor = 0; // 0 monochrome
    int32_t SensorMode = 0;
    int32_t TriggerMode = 1;
    int32_t SizeMode = 0;
    int32_t SizeModeMin = 0;
    int32_t SizeModeMax = 0;
    int32_t Exposure = 0;
    int32_t ExposureMin = 0;
    int32_t ExposureMax = 0;
    int32_t ExposureStep = 0;
    int32_t ExposureUnit = 0;
    int32_t AutoExpMode = 0; // Boolean32
    int32_t PrevDelay = 0;
    int32_t PrevDelayMin = 0;
    int32_t PrevDelayMax = 0;
    int32_t PostDelay = 0;
    int32_t PostDelayMin = 0;
    int32_t PostDelayMax = 0;
    int32_t DelayStep = 0;
    int32_t DelayUnit = 0;
    int32_t HorzGrp = 0;
    int32_t HorzGrpMin = 0;
    int32_t HorzGrpMax = 0;
    int32_t VertGrp = 0;
    int32_t VertGrpMin = 0;
    int32_t VertGrpMax = 0;
    int32_t WinLeft = 0;
    int32_t WinRight = 0;
    int32_t WinTop = 0;
    int32_t WinBot = 0;
    int32_t WinLeftMin = 0;
    int32_t WinLeftMax = 0;
    int32_t WinRightMin = 0;
    int32_t WinRightMax = 0;
    int32_t WinTopMin = 0;
    int32_t WinTopMax = 0;
    int32_t WinBotMin = 0;
    int32_t WinBotMax = 0;
    int32_t NormScanWidth = 0;  // the default image width
    int32_t NormScanHeight = 0; // the default image height
    int32_t WidthImg = 0;
    int32_t HeightImg = 0;
    int32_t GainChannels = 0; // length of Gain
    std::vector<TAdjust> Gain;
    int32_t AdjustChannels = 0; // length of Adjust
    std::vector<TAdjust> Adjust;
    int32_t ExpCCDunitInd = 0;
    bool bIsSingleExposure = false;
    bool bUseBinFactor = false; // exposure scales with the binning factor
    int32_t nExpCoeff = 4;
    int32_t nBeforeTrigSingleTimeOut = 300;
    int32_t nAfterSetTrigOFFOnStopSearchDelay = 300;
    int32_t nAfterSetTimingOnStopSearchDelay = 100;
    int32_t nAfterSetExposureOnStopSearchDelay = 300;
    int32_t nAfterSetTrigOnStopSearchDelay = 250;
    int32_t nAfterSetTrigOFFOnStopNormScanDelay = 300;
    int32_t nAfterSetTimingOnStartSearchDelay = 100;
    int32_t nAfterSetExpOnStartSearchDelay = 300;
    int32_t nAfterSetExpForTrigON = 50;
    int32_t nAfterSetExpForTrigSINGLE = 300;
    int32_t bUsePreDelay = 0;  // Boolean32
    int32_t bUsePostDelay = 0; // Boolean32
    int32_t NowInitSensor = 0; // Boolean32
    int32_t TrackExpMax = 0;
    int32_t TimingMode = 0;
    int32_t BinningMode = 0;
    int32_t BinningModeMin = 0;
    int32_t BinningModeMax = 0;
    int32_t FocusCurrMode = 1;
    bool OffsetInUse = false;
    int32_t OffsetMin = 0;
    int32_t OffsetMax = 0;
    int32_t OffsetMod = 0;
    int32_t Offset = 0;
    int32_t OffsetViewCoeff = 0;
    // Shared, not owned: a module-lifetime record, so copies of the
    // description may carry it freely.
    pCoolingParams CoolingParams = &SensorCooling;
    int32_t NumStripes = 0;
    int32_t NumStripesMin = 0;
    int32_t NumStripesMax = 0;
    SCANSTR StripesCoord{};
    int32_t TransMode = 0;
    int32_t bSwapBytes = 0; // Boolean32
};
using pSensorHdr = tSensorHdr *;

extern tSensorHdr SensorHdrDef;
extern tSensorHdr SensorHdrCfg;
// The description in use; read by image, window, settings and file code.
extern pSensorHdr ActSensorHdr;
// The description used when a configuration is applied.
extern pSensorHdr CfgSensorHdr;
// Read from and written to the global settings file.
extern tCOMportParam CommPortParams;

// Puts the module's records back to their initial values.
void SensorInit();
void SensorDone();
