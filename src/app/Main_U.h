#pragma once
// Program-wide values of the main window, the configurations and the
// start-up that the model reads: defaults of new images and buffers, number
// formats of metric values, the look of the buffer list, the contrast cut-offs
// and the FFT quantisation of the global settings, the gallery buffer and the
// registry key. The records and defaults that core already keeps (MainImgBuff,
// ActImgBuff, the Def*ViewProps, MicroscopeInfoView, ProgSettingsRoot) stay
// there. MainUInit gives every value here its start value.
#include "core/Config_H.h"
#include "core/Img_H.h"
#include "files/Metric_H.h" // DefMetricUnit, DigitsPrecision

#include <QtCore/QByteArray>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <array>
#include <cstdint>
#include <functional>

// Item type code of the main buffer's images, from the active configuration.
extern int32_t DefImgDataType; // 3 (Word16) until a configuration is applied
// Precision and decimal digits of metric values shown as text.
extern int32_t FloatPrecision; // 7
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

// The program's registry key under the current user (no trailing "\").
extern QString ProgRegKey;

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
    bool SingleToolButtonWndMode = false;
    QString MassStorageFolder;
    // Tool buttons of ordinary and FFT buffers.
    std::array<bool, ToolTypeCount> OprBuffToolsBtnVisible{};
    std::array<bool, ToolTypeCount> FftBuffToolsBtnVisible{};
    // The microscope as last known.
    QString MagnValue;
    QString CamLenValue;
    int32_t ImagingMode = 0;
    double HighVoltage = 0;
};
extern TMainCfgSettings MainCfgSettings;

// The main window's panels and controls shown. Applying a switch to a panel
// that this program does not have changes nothing but the switch.
struct TMainPanelSwitches {
    bool MagnifTool = false;
    bool HighVoltage = false;
    bool TEMMode = false;
    bool Resolution = false;
    bool WhiteBalance = false;
    bool GammaCorrectn = false;
    bool ColorBalance = false;
    bool Rule = false;
    bool ScanTool = false;
    bool RoiTool = false;
    bool RunScanTool = false;
    bool ExpTool = false;
    bool AutoExpTool = false;
    bool CorrectnTool = false;
    bool AccumulnTool = false;
    bool FFTTool = false;
    bool ConfignTool = false;
    bool NegTool = false;
    bool TimeLapse = false;
    bool BeamBlankerCtrl = false;
    bool ScriptBtnPanel = false;
};
extern TMainPanelSwitches MainPanels;

// ---- the main window's program-wide values ----
// The main form: target of the program's posted window messages (2048...).
extern QPointer<QObject> MainMsgTarget;
// The taskbar's button message; this platform has none, so it stays 0.
extern int32_t MainTaskbarMsg;
// The main form's height; other windows are placed below it.
extern int32_t MainFormHeight;
// 0 until a close was accepted, then -1.
extern int32_t MainCloseAccepted;
// The command text a second start handed over; command 3236 opens what it names.
extern QString ProgPendingCmdLine;
// The command channel "COMMON_SERVER"; -1 until it is registered.
extern intptr_t CommonServerID;

// The text of a hand-over record: UTF-16 (little-endian) up to its first zero
// character, never beyond the record's bytes (an odd last byte is dropped).
QString MainCopyDataText(const QByteArray &Data);

// ---- steps of the program's run that the main form calls ----
// The deferred start-up, on message 2048 (the form then clears ProgIsStarting).
void MainDeferredStartUp();
// One tick of the 10-ms main timer.
void MainTimerTick();
// The shut-down after an accepted close: timer work stopped, settings stored
// and written, program-wide objects freed.
void MainShutDown();

// The program-wide tool display defaults (scale, rulers, tool legend,
// magnifier readouts) given to the active buffer at start-up; every image
// window of the buffer then redraws its overlays.
void MainApplyImgViewDefaults();

// Saving for the close sequence, each true on success: image Index of the
// buffer through the save-as dialog, the buffer as one series file, its
// selected images each to its own file. An empty hook saves nothing (false).
extern std::function<bool(tImgBuff &Buff, int32_t Index)> MainSaveImageAsHook;
extern std::function<bool(tImgBuff &Buff)> MainSaveSeriesHook;
extern std::function<bool(tImgBuff &Buff)> MainSaveGroupHook;
// Stops and joins the panorama workers before a shut-down that ProgIsBusy
// would have refused; empty while nothing can stop them.
extern std::function<void()> MainStopWorkersHook;
// Ends the process at once with Code (a close after an accepted close).
extern void (*MainHaltHook)(int Code);

void MainUInit();
void MainUDone();
