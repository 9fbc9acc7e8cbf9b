#pragma once
// Program-wide option values that the model reads: defaults of new images and
// buffers, the look of the buffer list, the contrast cut-offs, the FFT
// quantisation, the gallery buffer, the switches of the active configuration
// and the values of the global settings file. The settings and start-up code
// sets them (MainUInit and SettingsUInit give their start values); nothing
// here includes a widget or an application header.
#include "core/Config_H.h"
#include "core/Img_H.h"
#include "core/Metric_H.h" // DefMetricUnit, DigitsPrecision
#include "core/Type_H.h"

#include <QtCore/QString>
#include <array>
#include <cstdint>

// Item type code of the main buffer's images, from the active configuration.
extern int32_t DefImgDataType; // 3 (Word16) until a configuration is applied
// Precision and decimal digits of metric values shown as text.
extern int32_t FloatPrecision; // 7
// The name the tool readouts use for it: significant digits of their numbers.
inline int32_t &ReadoutPrecision = FloatPrecision;
// Pixel arrays of images may be swapped to disk.
extern bool ImgSwapEnabled;
// New buffers bind their tools to the image.
extern bool DefToolsBound;
// Images keep their pixels in memory; read when image records are set up,
// so a change takes effect at the next start.
extern bool ImgCachedImages;

// Look of the Buffers window's image list.
extern bool ImgListShowPreview;
extern int32_t ImgListPreviewIndex; // 0..9 into ImgPreviewSizes
extern const std::array<int32_t, 10> ImgPreviewSizes;
extern double ImgListScale;
extern bool ImgListShowDetails;
extern int32_t ImgListTextHeight;
extern uint32_t ImgListLockedColor; // 0x00BBGGRR

// Percentages cut off at the low and high end of the histogram by the
// automatic display ranges: min-to-max and zero-to-max.
struct TContrastCorrection {
    double MinMax_Min = 0;
    double MinMax_Max = 0;
    double ZeroMax_Zero = 0;
    double ZeroMax_Max = 0;
};
extern TContrastCorrection ContrastCorrection;
// A percentage typed in the Settings dialog: text that is not a number gives 0.
double ContrastCorrectionFromText(const QString &Text);

// How FFT images express positions: 0 reciprocal units, 1 a plain index,
// 2 percent ("FFT.Quantization").
extern int32_t FFTQuantization;

// The gallery image buffer "GLR".
extern tImgBuff GlrImgBuff;

// Settings of the main window that a configuration carries: the scan
// settings, the hardware-mode table with its search commands and the search
// flags live in a scan record of their own.
extern tScanPrm MainScanSettings;
struct TMainCfgSettings {
    int32_t ExpMinPercents = 0;
    int32_t ExpMaxPercents = 0;
    int32_t ShiftBitsNum = 0;
    int32_t WhiteBalanceRadius = 0;
    bool MakeGammaCorr = false;
    bool ShowTWAINsource = false; // no configuration holds it
    bool PromptSaveOnCalibrate = true;
    bool ScanAllImgCorr = false;
    bool ImgWndSynchMode = false;
    bool SingleToolButtonWndMode = true;
    QString MassStorageFolder;
    // The microscope as last known.
    QString MagnValue;
    QString CamLenValue;
    int32_t ImagingMode = 0;
    double HighVoltage = 0;
};
extern TMainCfgSettings MainCfgSettings;

// Start folder of the image file dialogs.
extern QString FileDlgPathToImages;

// Values of the file that no other module keeps; most are only carried.
struct TProgSettings {
    // "Config"
    double ColorRed = -1.0, ColorGreen = -1.0, ColorBlue = -1.0;
    bool ColorProcessing = false;
    bool AutoShowMeasure = false;
    bool ScreenOffByESC = false;
    int32_t SpcDigitsPrecisionX = 2;
    int32_t SpcDigitsPrecisionY = 0;
    int32_t PeakDigitsPrec = 2;
    // "FileDlg"
    int32_t BurnScale = 0;
    bool SaveOmeInfo = false;
    bool Save8bitsByVisRange = false;
    // "PrintPreview"
    int32_t PrintLeft = -1024, PrintTop = -1024, PrintWidth = -1024, PrintHeight = -1024;
    int32_t PrintWinState = -1;
    // "ImageBuffer"
    int32_t DataLayers = 1;
    int32_t MaxImgWndNum = 40; // 1..MaxImgWndNumCap
    // "ImageBufferList"
    int32_t ImgBuffListType = 0;
    bool ImgBuffListAutoHide = false;
    // "SpectraBuffer"
    bool SpectraEmbedded = true;
    // "Experiment" (read, never written)
    int32_t ScanNumber = 5, ScanMode = 0, ScanDelay = 5, ScanDelayUnits = 11;
    QString DefImaName;
    bool SafeMode = false, IsBeepMode = false;
    int32_t FileFormat = 0, FileQuality = 85, FileType = 0;
    bool IsAutoSave = false;
    int32_t UseBuff = 1;
    // "Panorama"
    bool PanoramaAutoMode = true;
    // "GammaCorrCurves": channels RGB, Red, Green, Blue
    std::array<TDynSingleArr, 4> GammaCurvesX;
    std::array<TDynSingleArr, 4> GammaCurvesY;
};
extern TProgSettings ProgSettings;
// The most image windows a layout opens, whatever a settings file says.
constexpr int32_t MaxImgWndNumCap = 1000;
inline const std::array<const char *, 4> GammaChannelNames = {"RGB", "Red", "Green", "Blue"};

