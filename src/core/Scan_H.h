#pragma once
// Hardware modes of the camera and the scan modes built on them. Acquisition
// is inert in this edition; the records are declared, defaulted and carried
// in configurations.
#include "core/Img_H.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <array>
#include <cstdint>
#include <vector>

constexpr int32_t ScanModeCount = 5;

// One corrected pixel.
struct tPxlCorr {
    int32_t Typ = 0; // kind of correction
    int32_t pxlX = 0;
    int32_t pxlY = 0;
    bool bReady = false; // the entry has been prepared
};

// One hardware mode of the camera.
struct tHardMode {
    bool bIsActive = false; // the mode is available
    QString stModeName;
    int32_t nTimingNum = 0;
    int32_t nBinningNum = 0;
    int32_t nBinH = 0;
    int32_t nBinV = 0;
    int32_t nTriggerNum = 0;
    int32_t nOffset = 0;
    int32_t nHardExposure = 0;
    int32_t nExpMin = 0;
    int32_t nExpMax = 0;
    QString stDescription;
    int32_t nShutterPreDelay = 0;
    int32_t nShutterPostDelay = 0;
    bool bSubtractBkgr = false;
    bool bUseAutoInterpBkgr = false;
    int32_t nMaxBackgroundZ = 0;
    int32_t nNumBkGrAvrg = 0;
    std::vector<int32_t> arrBkgExpLevels; // exposure levels of the stored backgrounds
    bool bFlatFieldCorr = false;
    int32_t bUseAutoInterpFFCorr = 0; // Boolean32
    int32_t nNumFFCorrAvrg = 0;
    int32_t nStartExpFFCorr = 0;
    int32_t nMinExpFFCorr = 0;
    int32_t nMaxExpFFCorr = 0;
    int32_t nMinGray = 0;
    int32_t nMaxGray = 0;
    tImgBuff BkgrBuff;   // the background images
    tImgBuff FFCorrBuff; // the flat-field images
    QStringList PxlCorrStrList; // pixel-correction entries as text
    std::vector<tPxlCorr> PxlCorrTbl;
};

// One scan mode.
struct tScanMode {
    int32_t nHardModeNum = -1; // hardware mode used, -1 none
    QString OnChangeCommand;   // run when the mode is chosen
    // Not owned. Whoever destroys a buffer calls ScanModesForgetBuffer first.
    PImgBuffer ScanBuff = nullptr;
    bool oldSubtractBkgr = false; // switches saved while the mode runs
    bool oldFlatFieldCorr = false;
};

inline constexpr std::array<const char *, ScanModeCount> ScanModeNames{
    "Normal", "Full", "Fast", "Fast2", "ROI"};
// Four captions for five modes: the ROI mode has none. Translated when shown.
inline constexpr std::array<const char *, 4> ScanModeCaptions{
    "<$Normal$>", "<$Search I$>", "<$Search II$>", "<$Search III$>"};
// ANSI codes of the scan modes.
inline constexpr std::array<const char *, ScanModeCount> ScanModeCodes{"N", "S1", "S2", "S3", "R"};

extern std::array<tScanMode, ScanModeCount> ScanModes;
// One per scan mode; captured into and applied from the active configuration.
extern std::array<bool, ScanModeCount> ScanModeSwitches;
extern std::vector<tHardMode> HardModes;

// Drops every scan mode's reference to Buff, so none is left dangling.
void ScanModesForgetBuffer(PImgBuffer Buff);

// Puts the module's tables back to their initial values.
void ScanInit();
void ScanDone();
