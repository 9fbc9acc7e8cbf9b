#pragma once
// Program configurations: everything the user arranges for one kind of work
// (acquisition options, sensor description, buffer size and window placement,
// shown controls and tool bars, legend, water mark, marker and print
// defaults, measurement columns, tool colours), the list of configurations
// and the program's main folders. Plain records: giving defaults, reading and
// writing the configuration files and applying a configuration belong to the
// main-window layer.
#include "core/Sensor_H.h"
#include "core/Type_H.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

constexpr int32_t CfgImgWndCount = 40;    // image windows with a stored placement
constexpr int32_t CfgImgSizeCount = 256;  // images with a stored size
constexpr int32_t CfgToolBtnCount = 22;   // tool types 0..21 with a button
constexpr int32_t CfgScanModeCount = 5;   // scan modes 0..4
constexpr int32_t CfgSearchModeCount = 3; // search modes 0..2
constexpr int32_t CfgHardModeCount = 4;   // hardware modes 0..3 with correction settings
constexpr int32_t CfgScanPrmReservSize = 1884;

// Acquisition options of a configuration. Acquisition itself is not
// performed in this edition; the values are only carried.
struct tScanPrm {
    int32_t iScanImgBuff = 0;
    int32_t iActImgBuff = 0;
    int32_t cfgScanLimitMode = 0; // Boolean32: stop after cfgScanLimit frames
    int32_t cfgScanLimit = 0;
    int32_t cfgScanSumMode = 0;    // Boolean32
    int32_t cfgScanAvrgMode = 0;   // Boolean32
    int32_t cfgDirScanSpcHorz = 0; // Boolean32
    int32_t cfgAverageInStripe = 0; // Boolean32
    int32_t cfgRotateOnScanMode = 0;
    int32_t cfgFlipOnScanMode = 0;
    int32_t VisibleImageOnScan = 0;    // Boolean32
    int32_t VisibleSpectrumOnScan = 0; // Boolean32
    int32_t cfgScanStartMode = 0;
    int32_t cfgCyclingScanMode = 0; // Boolean32
    int32_t cfgSynhronizeScan = 0;  // Boolean32
    int32_t cfgCalcMinMaxMean = 0;  // Boolean32
    int32_t cfgFirstColumnCorr = 0; // Boolean32
    int32_t cfgInverseOnScan = 0;   // Boolean32
    int32_t cfgDoPixelCorr = 0;     // Boolean32
    std::array<int32_t, CfgScanModeCount> cfgHardMode{}; // hardware mode of each scan mode
    std::array<bool, CfgSearchModeCount> cfgSearchVisible{};
    std::array<QString, CfgSearchModeCount> cfgOnChangeSearchCommand;
    // Per hardware mode: background and flat-field corrections.
    std::array<int32_t, CfgHardModeCount> cfgSubtractBkgr{}; // Boolean32
    std::array<int32_t, CfgHardModeCount> cfgNumBkGrAvrg{};
    std::array<int32_t, CfgHardModeCount> cfgMinExpBackgr{};
    std::array<int32_t, CfgHardModeCount> cfgMaxExpBackgr{};
    std::array<int32_t, CfgHardModeCount> cfgStartExpFFCorr{};
    std::array<int32_t, CfgHardModeCount> cfgUseAutoInterpBkgr{}; // Boolean32
    std::array<int32_t, CfgHardModeCount> cfgMaxBackgroundZ{};
    std::array<int32_t, CfgHardModeCount> cfgFlatFieldCorr{}; // Boolean32
    std::array<int32_t, CfgHardModeCount> cfgNumFFCorrAvrg{};
    std::array<int32_t, CfgHardModeCount> cfgMinExpFFCorr{};
    std::array<int32_t, CfgHardModeCount> cfgMaxExpFFCorr{};
    std::array<int32_t, CfgHardModeCount> cfgUseAutoInterpFFCorr{}; // Boolean32
    std::array<int32_t, CfgHardModeCount> cfgMinGray{};
    std::array<int32_t, CfgHardModeCount> cfgMaxGray{};
    int32_t cfgAutoCalcFFT = 0; // Boolean32
    int32_t cfgCalcLogFFT = 0;  // Boolean32
    int32_t cfgFFT_W = 0;
    int32_t cfgFFT_H = 0;
    int32_t cfgWnd_FFT_X = 0;
    int32_t cfgWnd_FFT_Y = 0;
    int32_t cfgWnd_FFT_W = 0;
    int32_t cfgWnd_FFT_H = 0;
    int32_t cfgZoom_Wnd_FFT = 0; // zoom step
    int32_t cfgFFT_X = 0;
    int32_t cfgFFT_Y = 0;
    int32_t iZoomActImgBuff = 0; // zoom step
    std::array<uint8_t, CfgScanPrmReservSize> Reserv{};
};

// The window registry of the application services has a record of the same
// name; the namespace keeps the two apart where both are in scope.
namespace Config_H {

// Placement and state of one image window inside a configuration.
struct tWndHdr {
    int32_t x = 0; // left, top, width, height
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
    int32_t t = 0;  // tag: the image index shown
    int32_t hp = 0; // scroll positions
    int32_t vp = 0;
    int32_t ws = 0; // window state: normal, minimised, maximised
    int32_t vs = 0; // Boolean32: visible
    QByteArray Name; // ANSI (Windows-1252)
    int32_t zc = 0; // zoom step (-24..-2, 1..24)
    int32_t CurrToolType = 0;
    int32_t MagnVis = 0; // Boolean32
    int32_t MagnLeft = 0;
    int32_t MagnTop = 0;
    int32_t MagnWidth = 0;
    int32_t MagnHeight = 0;
};

} // namespace Config_H

// One configuration. A fresh record is all zero, false and empty but for the
// sensor description, which holds the sensor defaults; the main-window layer
// gives it its own defaults. Font-style sets are one byte: bit 0 bold,
// 1 italic, 2 underline, 3 strike-out.
struct tConfigProg {
    // Identity
    int32_t ConfigValid = 0; // Boolean32: cleared when a newer program wrote the file
    int32_t ConfigReady = 0; // Boolean32: read from its file or captured
    QString NameConfig;
    int32_t nIconInd = 0;
    uint32_t CfgProgVersion = 0;

    // Acquisition
    tScanPrm ScanPrm;
    tSensorHdr SensorHdr;

    // Buffers, windows and tool bars
    int32_t NumImgWnd = 0;
    int32_t NumSpcWnd = 0;
    int32_t LbuffImg = 0;
    int32_t LbuffSpc = 0;
    int32_t SingleImgWnd = 0;           // Boolean32
    int32_t cfgVisibleIndexesPanel = 0; // Boolean32
    int32_t cfgImgBuffDataType = 0;     // item type code
    bool cfg_ImgWndBtnDefined = false;  // ImgWndToolBtnVis holds stored values
    int32_t cfgShiftBitsNum = 0;
    bool cfgMakeGammaCorr = false;
    std::array<bool, CfgToolBtnCount> ImgWndToolBtnVis{};
    bool cfgModeToolVisible = false;
    bool cfgBrightnessToolVisible = false;
    int32_t cfgPolylineMode = 0;
    int32_t cfgToolsHistoryMaxSize = 0;
    int32_t cfgCenterLocked = 0; // Boolean32
    int32_t cfgActBuffInd = 0;

    // Main-window controls shown (Boolean32 each)
    int32_t fMagnifToolVisible = 0;
    int32_t fHighVoltageVisible = 0;
    int32_t fTEMModeVisible = 0;
    int32_t fResolutionVisible = 0;
    int32_t fWhiteBalanceVisible = 0;
    int32_t fGammaCorrectnVisible = 0;
    int32_t fColorBalanceVisible = 0;
    int32_t fRuleVisible = 0;
    int32_t fScanToolVisible = 0;
    int32_t fRoiToolVisible = 0;
    int32_t fRunScanToolVisible = 0;
    int32_t fExpToolVisible = 0;
    int32_t fAutoExpToolVisible = 0;
    int32_t fCorrectnToolVisible = 0;
    int32_t fAccumulnToolVisible = 0;
    int32_t fFFTToolVisible = 0;
    int32_t fConfignToolVisible = 0;
    int32_t fPreviewBtnToolVisible = 0;
    int32_t fNameVisible = 0;
    int32_t fHistogToolVisible = 0;
    int32_t fPercentToolVisible = 0;
    int32_t fMinMaxHistToolVisible = 0;
    int32_t fMinMaxHistCtrlVisible = 0;
    int32_t fCalcToolVisible = 0;
    int32_t fTimeLapseVisible = 0;
    int32_t fSpcPreviewToolVisible = 0;
    int32_t cfgShowPreviewInImgList = 0;
    int32_t cfg_ImgWndSynchMode = 0;

    // Microscope scripts
    QString cfg_emConnectFile;
    QString cfg_emConfigFile;
    QString cfg_emPrevStartFile;
    QString cfg_emPrevScanFile;
    QString cfg_emPostScanFile;
    QString cfg_emPostStopFile;
    bool cfg_UseMgnCoeff = false;

    // Buffer behaviour
    int32_t cfgClearAllImgOnResizeBuff = 0;   // Boolean32
    int32_t cfgClearGraphBuffOnChangeCfg = 0; // Boolean32
    int32_t cfgGraphBufferVisible = 0;        // Boolean32
    int32_t cfgContrastMode = 0;
    int32_t cfgRestoreScanPosOnChangeCfg = 0; // Boolean32
    bool cfgIsZoomImgByWnd = false;
    bool cfgIsZoomImgByWndFFT = false;
    bool cfgPromptSaveOnCalibrate = false;

    // Microscope-information overlay and image status bar (Boolean32 switches)
    int32_t cfgVisibleTEMimg = 0;
    int32_t cfgIsHVVisible = 0;
    int32_t cfgIsImgNameVisible = 0;
    int32_t cfgIsMicNameVisible = 0;
    int32_t cfgIsDateVisible = 0;
    int32_t cfgIsTimeVisible = 0;
    int32_t cfgIsMagnVisible = 0;
    int32_t cfgIsEnergyVisible = 0;
    int32_t cfgIsMetricLineVisible = 0;
    int32_t cfgIsCommentVisible = 0;
    int32_t cfgIsEmInfoLogoVisible = 0;
    // The logo picture's bytes, owned by this record: a copy of the record
    // gets its own bytes. No value means no stream, an empty array an empty one.
    std::optional<QByteArray> cfgEmLogoStream;
    QString cfgEmLogoName;
    QString cfgEMInfoFontName;
    int32_t cfgEMInfoFontSize = 0;
    int32_t cfgImgStatusMagnVis = 0;
    int32_t cfgImgStatusHVVis = 0;
    int32_t cfgImgStatusEnLossVis = 0;
    int32_t cfgImgStatusToolInfoVis = 0;

    // Window placement; reach the image windows through CfgImgWndHdr.
    std::array<Config_H::tWndHdr, CfgImgWndCount> ImgWndHdrArr;
    Config_H::tWndHdr SingleImgWndHdr;
    Config_H::tWndHdr SearchImgWndHdr;
    Config_H::tWndHdr ROIImgWndHdr;
    Config_H::tWndHdr DriftCorrImgWnd;
    int32_t cfg_ShowROIWnd = 0; // Boolean32
    int32_t cfg_StartROIExposure = 0;
    int32_t cfg_StartSearchFromMode2 = 0; // Boolean32

    // Image legend and water mark
    int32_t cfg_OprImgLegendVisible = 0; // Boolean32
    int32_t cfg_ImgLegendBkgColor = 0;
    QString cfg_ImgLegendFontName;
    int32_t cfg_ImgLegendFontSize = 0;
    uint8_t cfg_ImgLegendFontStyle = 0; // font-style set
    int32_t cfg_ImgLegendFontColor = 0;
    int32_t cfg_ImgLegendPrmMask = 0;
    TPoint cfg_ImgLegendPosition;
    QString cfg_WaterMarkText;
    QString cfg_WaterMarkFontName;
    int32_t cfg_WaterMarkFontSize = 0;
    uint8_t cfg_WaterMarkFontStyle = 0; // font-style set
    int32_t cfg_WaterMarkFontColor = 0;
    std::array<TPoint, 2> cfg_WaterMarkAxisPos{}; // start and end of the axis line
    double cfg_WaterMarkHeight = 0;
    int32_t cfg_WaterMarkStyle = 0; // TWaterMarkStyle
    int32_t cfg_WaterMarkAutoBurn = 0; // Boolean32
    int32_t cfg_WaterMarkDrawBkg = 0;  // Boolean32
    int32_t cfg_WaterMarkMode = 0;  // TWaterMarkMode

    // Microscope state, graph viewer and further switches
    QString cfg_MagnValue;
    QString cfg_CamLenValue;
    int32_t cfg_ImagingMode = 0;
    double cfg_HighVoltage = 0;
    uint8_t cfg_SpcVwrRgnLayout = 0;
    int32_t cfg_SpcVwrRgnNum = 0;
    int32_t cfgSetSizeAllImgAsCCD = 0; // Boolean32
    int32_t fNegToolVisible = 0;       // Boolean32

    // Marker defaults
    int32_t cfg_ColorMarkerTool = 0;
    int32_t cfg_ColorBkgMarkerTool = 0;
    int32_t cfg_ColorFntMarkerTool = 0;
    QString cfg_MarkerFontName;
    int32_t cfg_MarkerFontSize = 0;
    uint8_t cfg_MarkerFontStyle = 0; // font-style set
    bool cfg_MarkerTextVisible = false;
    bool cfg_MarkerBorderVisible = false;
    bool cfg_MarkerBkgVisible = false;
    bool cfg_MarkerPntVisible = false;
    bool cfg_MarkerPntFill = false;
    int32_t cfg_MarkerPntWidth = 0;

    // Units, saving and panels
    int32_t cfgDefMetricUnit = 0;
    int32_t cfg_BurnScaleOnSave = 0;    // Boolean32
    int32_t cfg_PnlFileVisible = 0;     // Boolean32
    int32_t cfg_BeamBlankerCtrlVis = 0; // Boolean32
    int32_t cfg_ScriptBtnPanelVis = 0;  // Boolean32
    int32_t cfg_SpcBufferHeight = 0;

    // Printing
    int32_t cfg_LeftMargin = 0;
    int32_t cfg_RightMargin = 0;
    int32_t cfg_TopMargin = 0;
    int32_t cfg_BottomMargin = 0;
    int32_t cfg_PrintTitle = 0;      // Boolean32 each
    int32_t cfg_PrintDateTime = 0;
    int32_t cfg_PrintCommInfo = 0;
    int32_t cfg_PrintSpecInfo = 0;
    int32_t cfg_PrintSpecInfo2 = 0;
    int32_t cfg_PrintComments = 0;

    // Graph buffer and image sizes; reach the sizes through CfgGetImgSize.
    bool cfg_SpcBufferEmbedded = false;
    int32_t cfg_SpcBufferEmbeddedHeight = 0;
    std::array<tSizeWH, CfgImgSizeCount> cfg_ImgSizeArr{};

    // Microscope and acquisition settings
    int32_t cfg_ExpMinPercents = 0;
    int32_t cfg_ExpMaxPercents = 0;
    int32_t cfgCurrentTEMmode = 0;
    int32_t cfgExpTimeForHCI = 0;
    int32_t cfgIlluminationAperture = 0;
    bool cfgAutoIlluminationAperture = false;
    int32_t cfgEnergyLossStep = 0;
    bool cfgCheckDrift = false;
    int32_t cfgFactor2Wnd = 0;
    int32_t cfgOffset2Wnd = 0;
    int32_t cfg_WhiteBalanceRadius = 0;
    int32_t cfg_DefCursorType = 0;
    QString cfgMassStorageFolder;
    bool cfgScanAllImgCorr = false;
    bool cfgLargeScreenExists = false;
    bool cfgImgShiftExists = false;
    bool cfgGoniometerExists = false;

    // Tool buttons and image information window
    bool cfg_OprToolsBtnVsDefined = false; // cfgOprBuffToolsBtnVisible holds stored values
    bool cfg_FftToolsBtnVsDefined = false; // cfgFftBuffToolsBtnVisible holds stored values
    std::array<bool, CfgToolBtnCount> cfgOprBuffToolsBtnVisible{};
    std::array<bool, CfgToolBtnCount> cfgFftBuffToolsBtnVisible{};
    bool cfgSingleToolButtonWndMode = false;
    bool cfgInfoGeneralExpanded = false;
    bool cfgInfoSpecialExpanded = false;
    bool cfgInfoEftemExpanded = false;
    int32_t cfgInfoCommentHeight = 0;

    // Measurement table: options and columns shown
    bool cfgMeasureCaptionVis = true;
    bool cfgMeasureStatCalcVis = false;
    bool cfgMeasureImgName = false;
    bool cfgMeasureToolType = false;
    bool cfgMeasureToolInd = false;
    bool cfgMeasureToolUnits = false;
    bool cfgMeasureDX = false;
    bool cfgMeasureDY = false;
    bool cfgMeasureX = false;
    bool cfgMeasureY = false;
    bool cfgMeasureX0 = false;
    bool cfgMeasureY0 = false;
    bool cfgMeasureX1 = false;
    bool cfgMeasureY1 = false;
    bool cfgMeasureX2 = false;
    bool cfgMeasureY2 = false;
    bool cfgMeasureI = false;
    bool cfgMeasureLength = false;
    bool cfgMeasureAngle = false;
    bool cfgMeasureWidth = false;
    bool cfgMeasureHeight = false;
    bool cfgMeasurePerimeter = false;
    bool cfgMeasureLeft = false;
    bool cfgMeasureRight = false;
    bool cfgMeasureTop = false;
    bool cfgMeasureBottom = false;
    bool cfgMeasurePoints = false;
    bool cfgMeasureRadius = false;
    bool cfgMeasureRadius1 = false;
    bool cfgMeasureRadius2 = false;
    bool cfgMeasureSurfArea = false;
    bool cfgMeasureVolSolid = false;
    bool cfgMeasureCircuit = false;
    bool cfgMeasureCircuit1 = false;
    bool cfgMeasureCircuit2 = false;
    bool cfgMeasureThickness = false;
    bool cfgMeasureDiameter = false;
    bool cfgMeasureCenterX = false;
    bool cfgMeasureCenterY = false;
    bool cfgMeasureSemiAxisA = false;
    bool cfgMeasureSemiAxisB = false;
    bool cfgMeasureArea = false;
    bool cfgMeasureAreaStripe = false;
    bool cfgMeasureText = false;
    bool cfgMeasureMin = false;
    bool cfgMeasureMax = false;
    bool cfgMeasureMean = false;
    bool cfgMeasureSum = false;
    bool cfgMeasureRMS = false;
    bool cfgMeasureAreaQuota = false;
    bool cfgMeasureSumQuota = false;
    bool cfgMeasureFirstSegment = false;
    bool cfgMeasureSecondSegment = false;
    bool cfgMeasureActivePoint = false;
    bool cfgMeasureNodeWhite = false;
    bool cfgMeasureNodeYellow = false;
    bool cfgMeasureNodeLime = false;
    bool cfgMeasureNodeRed = false;
    bool cfgMeasureNodeBlue = false;
    bool cfgMeasureNodeFuchsia = false;
    bool cfgMeasureNodeAqua = false;
    bool cfgMeasureNodeYellowRed = false;
    bool cfgMeasureNodeLimeAqua = false;

    // Tool visibility
    bool cfgAllToolVis = false;
    bool cfgToolCursorVis = false;
    bool cfgToolLineVis = false;
    bool cfgToolRectVis = false;
    bool cfgToolStripeVis = false;
    bool cfgToolPolygonVis = false;
    bool cfgToolMarkerVis = false;
    bool cfgToolDblCirVis = false;
    bool cfgToolBlobVis = false;
    bool cfgToolLnStripeVis = false;
    bool cfgToolCircleVis = false;
    bool cfgToolSectorVis = false;
    bool cfgToolEllipseVis = false;
    bool cfgToolPolylineVis = false;
    bool cfgToolAfineGridVis = false;

    // Colours of new tools (0x00BBGGRR)
    uint32_t cfgToolCursorColor = 0;
    uint32_t cfgToolLineColor = 0;
    uint32_t cfgToolRectColor = 0;
    uint32_t cfgToolStripeColor = 0;
    uint32_t cfgToolPolygonColor = 0;
    uint32_t cfgToolMarkerColor = 0;
    uint32_t cfgToolDblCirColor = 0;
    uint32_t cfgToolBlobColor = 0;
    uint32_t cfgToolLnStripeColor = 0;
    uint32_t cfgToolCircleColor = 0;
    uint32_t cfgToolSectorColor = 0;
    uint32_t cfgToolEllipseColor = 0;
    uint32_t cfgToolPolylineColor = 0;
    uint32_t cfgToolAfineGridColor = 0;

    // Check value
    QString stStoredHash; // read with the configuration file
    QString stCalcHash;   // computed over the file as read
};

// The configurations. CfgCount is the length of both arrays; an empty name
// in CfgNames marks an undefined slot.
extern std::vector<tConfigProg> CfgArr;
extern std::vector<QString> CfgNames;
extern int32_t CfgCount;
extern int32_t CfgActInd; // the active configuration, 0 at start
// The main window's configuration selector; not owned, and null once the
// window has gone.
extern QPointer<QObject> CfgComboBox;

// Main folders; each ends with "/" once set by the program's start-up.
extern QString ProgSettingsFolder; // settings root + "pctv_Settings/"
extern QString ProgSettingsRoot;   // holds the settings folder and "Logs/"
extern QString ProgDataFolder;     // common application data + "Pictora/"
extern QString ProgDocFolder;      // the user's documents + "Pictora Viewer/"

// Non-zero while an image is being acquired; nothing in this edition
// acquires, so it stays 0 unless set.
extern int32_t ProgIsScanning;

// Sub-folder names of the main folders, each with its final separator.
inline constexpr char CfgSettingsSubFolder[] = "pctv_Settings/";
inline constexpr char CfgDataSubFolder[] = "Pictora/";
inline constexpr char CfgDocSubFolder[] = "Pictora Viewer/";

// Folder followed by Sub, with exactly one separator between them and one at
// the end; empty when Folder is empty, so that nothing ever lands in the
// current directory by accident.
QString CfgFolderJoin(const QString &Folder, const QString &Sub);
QString CfgMakeSettingsFolder(const QString &SettingsRoot);
QString CfgMakeDataFolder(const QString &CommonAppDataFolder);
QString CfgMakeDocFolder(const QString &DocumentsFolder);

// The configuration at Index, null outside 0..CfgCount-1; CfgActive is the
// one at CfgActInd.
tConfigProg *CfgGet(int32_t Index);
tConfigProg *CfgActive();

// Bounded access to the stored placements and sizes. An index outside the
// tables (image windows 0..39, images 0..255) has no stored value: the
// getters return null or false and the setter changes nothing.
Config_H::tWndHdr *CfgImgWndHdr(tConfigProg &Cfg, int32_t Index);
const Config_H::tWndHdr *CfgImgWndHdr(const tConfigProg &Cfg, int32_t Index);
bool CfgGetImgSize(const tConfigProg &Cfg, int32_t Index, int32_t &W, int32_t &H);
bool CfgSetImgSize(tConfigProg &Cfg, int32_t Index, int32_t W, int32_t H);
// How many of the first Count images have a stored size, and a stored
// window placement: Count clamped to the table.
int32_t CfgStoredImgSizes(int32_t Count);
int32_t CfgStoredImgWnds(int32_t Count);

// Module start and end: an empty list, the first configuration active, no
// folders, no selector.
void ConfigInit();
void ConfigDone();
