#pragma once
// Microscope state and connection settings kept by the configurations, and
// the table of microscope type names the image-file reader looks for.
#include "core/Rs232_L.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>

// The current microscope state.
struct tTEMparams {
    int32_t ImagingMode = 0;
    int32_t FilterMode = 0;
    QString MagnifyVal;
    QString CamLenVal;
    double VoltageVal = 0.0; // high voltage
    double EnergyVal = 0.0;
    double SpcMagnVal = 0.0;
    int32_t GonPosX = 0;
    int32_t GonPosY = 0;
    int32_t GonPosZ = 0;
    int32_t GonPosT = 0;
    bool GoniomReady = false;
    int32_t ImageShiftX = 0;
    int32_t ImageShiftY = 0;
    int32_t ImageShiftMin = 0;
    int32_t ImageShiftMax = 0;
};

// The microscope connection settings.
struct tTEM_DataSet {
    int32_t TypeTEM = 0; // index into TemTypeNames
    int32_t res0 = 0;
    tCOMportParam TEMportParam;
    int32_t AutoInitEMS = 0; // 32-bit Boolean
    int32_t TimeWaitSndTEM = 0;
    int32_t TimeWaitRcvTEM = 0;
    QString emInfo;
    QString emHelpFile;
    QString emConnectFile;
    QString emConfigFile;
    QString emPrevStartFile;
    QString emPrevScanFile;
    QString emPostScanFile;
    QString emPostStopFile;
    QString bgHelpFile;
    QString bgPrevStartFile;
    QString bgPrevScanFile;
    QString bgPostScanFile;
    QString bgPostStopFile;
    QString fcHelpFile;
    QString fcPrevStartFile;
    QString fcPrevScanFile;
    QString fcPostScanFile;
    QString fcPostStopFile;
    QString RefImgWizardFile;
    QString ssPrevStartFile;
    QString ssPrevScanFile;
    QString sspostScanFile;
    QString ssPostStopFile;
};

constexpr int TemTypeCount = 14;

extern tTEMparams TEMparams;
extern tTEM_DataSet TEM_DataSet;
// Microscope type names indexed by tTEM_DataSet::TypeTEM; filled by TEMInit.
extern QStringList TemTypeNames;

// Defaults: magnification "1", type 0, both waits 2000 ms, the
// magnification text "None", everything else zero or empty.
void TEMInit();
void TEMDone();

QString TEMGetMagnValue();
void TEMSetMagnValue(const QString &Text);
// No camera length is kept: always empty, and setting it does nothing.
QString TEMGetCamLenValue();
void TEMSetCamLenValue(const QString &Text);
int32_t TEMGetImagingMode();
void TEMSetImagingMode(int32_t Mode);
double TEMGetHighVoltage();
