#pragma once
// Image buffers and images: the buffer record with its view settings and
// event-server ids, the image slot with its data header (saved with the
// image) and operating state (run-time only), the legacy stored header block,
// the zoom tables and the program-wide buffer records and defaults. Plain
// records: creating, resizing and destroying buffers belongs to the
// image-buffer subsystem.
#include "core/Colors_L.h"
#include "core/ImgToolMode_H.h"
#include "core/ImgTool_H.h"
#include "core/RangePalette_H.h"
#include "core/Type_H.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <array>
#include <functional>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class TByteReader;
class TByteWriter;
// Owned elsewhere and only referred to from here: the image window, the
// overlay drawing, the preview bitmap, the extension-block container and the
// OME metadata of the image-file subsystem.
class TImgWnd;
class QPicture;
class QImage;
class TImgExtension;
class IOmeInfo;

// ---------------------------------------------------------------------------
// View settings a buffer carries. Member defaults are the program's defaults
// that new buffers copy.

// Font-style set: bit masks.
constexpr uint8_t fsBold = 0x01;
constexpr uint8_t fsItalic = 0x02;
constexpr uint8_t fsUnderline = 0x04;
constexpr uint8_t fsStrikeOut = 0x08;

// Height of the microscope information strip's comment box, and of the bitmap
// a strip is first drawn into.
constexpr int32_t EmInfoCommentHeight = 45;

struct TScaleViewProps {
    bool bIsScaleVis = false;
    int32_t ScaleColor = 0x00FFFF;     // bar colour
    int32_t ScaleFontColor = 0x00FFFF;
    int32_t ScaleBkgrColor = 0x800000;
    int32_t ScalePosition = 1;         // corner code
    int32_t ScaleWidth = 1;
    int32_t ScaleStyle = 1;
    int32_t ScaleThick = 1;            // line thickness
    int32_t ScaleHeight = 3;
    int32_t ScaleFontSize = 9;
    double ScaleFontCoeff = 1.0;       // font scale factor
    int32_t ScaleOrient = 0;
    int32_t ScalePosX = 0;
    int32_t ScalePosY = 0;
    int32_t ScaleBarBkgVis = 1;        // Boolean32: background under the bar
    int32_t ScaleTxtBkgVis = 1;        // Boolean32: background under the text
};

struct TToolLegendViewProps {
    int32_t ToolLegendBkgColor = static_cast<int32_t>(clNone);
    QString ToolLegendFontName = QStringLiteral("Arial");
    int32_t ToolLegendFontSize = 14;
    uint8_t ToolLegendFontStyle = 0;
    int32_t ToolLegendFontColor = 0x00FF00;
    bool bIsPaintToolLegend = true;
    bool bIsPaintToolPrmName = true;
    bool bIsPaintToolLen = false;
    bool bIsPaintToolArea = false;
    bool bIsPaintToolSum = false;
    bool bIsPaintToolLegUns = true; // units
    bool bIsPaintToolWideParam = false;
    int32_t nToolPrintMode = 0;
    bool bIsMarkActTool = true;
};

struct TMagnifierViewProps {
    int32_t MagnCoordRectVis = 1;   // Boolean32
    int32_t MagnCoordCursorVis = 1; // Boolean32
    int32_t MagnWidthVis = 1;       // Boolean32
};

struct TRulerViewProps {
    bool RulerVisible = false;
    int32_t RulerFontSize = 10;
    int32_t RulerColor = 0x00FFFF;
};

enum TWaterMarkStyle : uint8_t { wsWaterMark = 0, wsLabelWhiteOnBlack = 1, wsLabelBlackOnWhite = 2 };
enum TWaterMarkMode : uint8_t { wmLeftToRight = 0, wmBottomToUp = 1, wmTopToDown = 2, wmFree = 3 };

// A spectrum taken from a tool of one of the buffer's images.
struct TSpcBuffHdr {
    uint32_t ToolsUID = 0;    // ToolUID of the source tool
    int32_t Color = 0;
    int32_t ColorChannel = 0; // channel of a colour image
    int32_t hArrX = -1;       // data-array handles of the x and y values
    int32_t hArrY = -1;
    int32_t iImg = 0;
    int32_t hSpc = -1;
    int32_t nGraphSpc = -1;   // curve index in the graph window, -1 until made
};
using TSpcArrayBuffHdr = std::vector<TSpcBuffHdr>;

// ---------------------------------------------------------------------------
// File header of an image (24 bytes stored, see Img_H_Header.cpp).

struct TFileHdrImg {
    int32_t FileCode = 0;   // version code of the writer
    int32_t LenSeries = 0;  // images in the file series
    int32_t IndSeries = 0;  // index within the series
    int32_t HeightPnrm = 0; // panorama size recorded when a panorama is built
    int32_t WidthPnrm = 0;
    int32_t Flags = 0;      // fhi... bits
    bool operator==(const TFileHdrImg &) const = default;
};
using pFileHdrImg = TFileHdrImg *;

// Flags bits. The pixel-format bits are tested in the order 0x1000, 0x20,
// 0x200, 0x4000, 0x10 (FileHdrImgItemType).
constexpr int32_t fhiData8 = 0x10;
constexpr int32_t fhiFloat32 = 0x20;
constexpr int32_t fhiLegacyFloat40 = 0x40; // legacy four-byte floats
constexpr int32_t fhiLegacyFloat80 = 0x80; // legacy four-byte floats
constexpr int32_t fhiPreviewBmp = 0x100;   // a preview bitmap follows the pixels
constexpr int32_t fhiMono16 = 0x200;
constexpr int32_t fhiAxisX = 0x400;        // an x-axis block follows (one value per column)
constexpr int32_t fhiAxisY = 0x800;        // a y-axis block follows (one value per row)
constexpr int32_t fhiFloat64 = 0x1000;
constexpr int32_t fhiData16 = 0x4000;
constexpr int32_t fhiFFT = 0x8000;
constexpr int32_t fhiOverlay = 0x10000;    // an overlay metafile follows
constexpr int32_t fhiFFTCentred = 0x20000;
constexpr int32_t fhiDataBits =
    fhiData8 | fhiFloat32 | fhiLegacyFloat40 | fhiLegacyFloat80 | fhiMono16 | fhiFloat64 | fhiData16;

// The colour mode of IndexPalette that means RGB data.
constexpr int32_t ImgPaletteRGB = 8;

constexpr int32_t FileHdrImgSize = 24;
constexpr int32_t DataHdrImgLegacySize = 2200;

// Item type code of a stored image's pixels from its Flags and colour mode;
// itNone when no data bit is set.
int32_t FileHdrImgItemType(int32_t Flags, int32_t IndexPalette);
// Bits per pixel of those pixels (24 for RGB24, 32 for Float32); 0 when no
// data bit is set.
int32_t FileHdrImgBitsPerPixel(int32_t Flags, int32_t IndexPalette);
// FileCode div 1000 above 333: the newer layout of the trailing blocks.
bool FileHdrImgNewLayout(int32_t FileCode);
// FileCode div 1000 below 777: the x-axis block is re-created as singles.
bool FileHdrImgAxisAsSingles(int32_t FileCode);

// ---------------------------------------------------------------------------
// Data header: everything that describes the image and is saved with it. The
// fields from DateTime to DataReserv are the legacy stored block.

constexpr int32_t DataInfoLen = 128;
constexpr int32_t DataInfoWLen = 128;
constexpr int32_t StripeCoordCount = 64;
constexpr int32_t DataReservSize = 612;
// Bytes of DataReserv inside the 2200-byte legacy block.
constexpr int32_t DataReservLegacySize = 156;

struct TDataHdrImg {
    // acquisition and identity
    double DateTime = 0;                      // days since 1899-12-30
    std::array<char, DataInfoLen> DataInfo{}; // ANSI, zero-padded (older form of LongComment)
    int32_t DataExposure = 0;                 // milliseconds
    int32_t oldEMSMagnification = 0;
    int32_t EMSHightVoltage = 0;
    float EMSEnergy = 0;
    // size and values
    int32_t Xsize = 0;
    int32_t Ysize = 0;
    float MinZ = 0;
    float MaxZ = 0;
    float MeanZ = 0;
    int32_t NumBits = 0;
    int32_t res5 = 0;
    int32_t res6 = 0;
    float MetricCoeffX = 1.0f; // pixel size in UnitX, 1 when not calibrated
    int32_t DataFlags = 0;
    int32_t HorzGrpImg = 1;    // binning, at least 1
    int32_t VertGrpImg = 1;
    float EMSSpcMagn = 0;
    std::array<std::array<int16_t, 2>, StripeCoordCount> StripeCoord{};
    int32_t OriginDX = 0;
    int32_t OriginDY = 0;
    float visZmin = 0; // display range
    float visZmax = 0;
    int32_t PnrmX = 0;
    int32_t PnrmY = 0;
    // window and display
    int32_t LeftWndImg = 0;
    int32_t RightWndImg = 0;
    int32_t TopWndImg = 0;
    int32_t BottomWndImg = 0;
    int32_t IndexPalette = 0; // ImgPaletteRGB: RGB data
    int32_t ZoomCoeffImg = 1; // zoom step
    int32_t MountShiftX = 0;
    int32_t MountShiftY = 0;
    int32_t UnitX = 0;
    int32_t UnitY = 0;
    int32_t UnitZ = 0;
    tArrPal ImgPal{};
    float MetricCoeffY = 1.0f;
    int32_t RulerDirX = 0;
    int32_t RulerDirY = 0;
    int32_t IsotropicMetric = 0;
    // statistics and comments
    double SumZ = 0;
    TStatPrmImg StatPrm;
    int32_t bIsStatDefined = 0; // Boolean32
    double EMSMagnification = 0;
    std::array<char16_t, DataInfoWLen> DataInfoW{}; // zero-padded
    std::array<uint8_t, DataReservSize> DataReserv{};
    double rngZMin = 0;
    double rngZMax = 0;
    tRangePalette RangePalette;
    // names, calibration and versions
    QString CameraMaker;
    QByteArray CameraType;
    QByteArray Firmware;
    QString MicroscopeType;
    QString MicroscopeInfo;
    QByteArray SoftwareName;
    QString LongComment;
    QByteArray AuthorCreator;
    double IntensCalibrCoeff = 1.0;
    QString IntensUnitName = QStringLiteral("<$Counts$>");
    QString MagnName;
    QString CamLenName;
    QString LastFileName;
    int32_t EncryptMode = 0; // 0 plain, 1 enciphered, 2 enciphered and compressed, 3 compressed
    // Shared with copies of the header; the image-file subsystem fills it.
    std::shared_ptr<TImgExtension> Extension;
    uint32_t ToolsUID = 0;      // last id issued to a tool of this image
    int32_t bIsHistDefined = 0; // Boolean32
    double dCalibrOffsetX = 0;
    double dCalibrOffsetY = 0;
    int32_t nCenterDX = 0;
    int32_t nCenterDY = 0;
    QString ComputerInfo;
    QString Specimen;
    int32_t ImageShiftPosX = 0;
    int32_t ImageShiftPosY = 0;
    int32_t EMSGoniomPosX = 0;
    int32_t EMSGoniomPosY = 0;
    int32_t EMSGoniomPosZ = 0;
    int32_t EMSGoniomPosT = 0;
    int32_t nDataType = 0; // cached item type code of the pixel array
    uint64_t nVersionCreated = 0;
    uint64_t nVersionModified = 0;
    int32_t bWasShifted = 0; // Boolean32
    int32_t nDriftShiftX = 0;
    int32_t nDriftShiftY = 0;
    TDynDoubleArr ShiftedColumns;
    TDynDoubleArr ShiftedRows;
    QString stEftemFileData;
    std::shared_ptr<IOmeInfo> OmeInfo;
    QString ScanCond;
    std::array<int32_t, 4> MergeStripeWidth{-1, -1, -1, -1}; // entries 0 and 1 used
    std::array<TDynDoubleArr, 4> EqualizeLines;
    std::array<int32_t, 4> CorrLineIndex{-1, -1, -1, -1};    // entries 0 and 1 used
};
using pDataHdrImg = TDataHdrImg *;

// DataInfo up to its first zero, as text.
QString DataHdrImgGetDataInfo(const TDataHdrImg &Hdr);
// Stores S cut to the field's length and zero-padded.
void DataHdrImgSetDataInfo(TDataHdrImg &Hdr, const QString &S);
QString DataHdrImgGetDataInfoW(const TDataHdrImg &Hdr);
// Stores S with a closing zero; a longer S is cut to 127 characters, the
// last an ellipsis, so every reader of the field sees that it was cut.
void DataHdrImgSetDataInfoW(TDataHdrImg &Hdr, const QString &S);
// Long when Field is a copy of it cut short (ending in an ellipsis, or
// unmarked as older files hold it), else Field: the whole comment where a
// fixed field holds only its start.
QString DataHdrImgWholeText(const QString &Field, const QString &Long);

// Legacy header of an image file: the 24-byte file header and the first 2200
// bytes of the data header, little-endian, field by field.
void FileHdrImgWrite(TByteWriter &W, const TFileHdrImg &Hdr);
// False, with Hdr and the position unchanged, when fewer than 24 bytes are left.
bool FileHdrImgRead(TByteReader &R, TFileHdrImg &Hdr);
// Writes exactly DataHdrImgLegacySize bytes.
void DataHdrImgLegacyWrite(TByteWriter &W, const TDataHdrImg &Hdr);
// Reads the block into the fields it covers and leaves the others of Hdr
// alone. Binning below 1 becomes 1, colour mode 8 becomes 0, and an empty
// LongComment takes the text of DataInfo. A block that is truncated or has a
// width or height below 1 is refused: false, Hdr and the position unchanged.
bool DataHdrImgLegacyRead(TByteReader &R, TDataHdrImg &Hdr);
// Both blocks in a row. ItemType, when given, receives the pixel type from
// the Flags and the colour mode as stored, before colour mode 8 is reset.
bool ImgLegacyHeaderRead(TByteReader &R, TFileHdrImg &FileHdr, TDataHdrImg &DataHdr,
                         int32_t *ItemType = nullptr);
void ImgLegacyHeaderWrite(TByteWriter &W, const TFileHdrImg &FileHdr, const TDataHdrImg &DataHdr);
// The fields of the legacy block (the first 2200 bytes) copied from Src as
// they stand, or all set to zero; the other fields are left alone.
void DataHdrImgFixedCopy(TDataHdrImg &Dest, const TDataHdrImg &Src);
void DataHdrImgFixedZero(TDataHdrImg &Hdr);

// ---------------------------------------------------------------------------
// Operating state: run-time only.

constexpr int32_t ImgGammaChannels = 4;

struct tOprHdrImg {
    uint32_t ImageEvents = 0; // events pending for the image
    tHistBmpArr HistogVis{};
    tHistBmpArr HistogVisR{}, HistogVisG{}, HistogVisB{};
    tHistBmpArr HistogWhole{};
    tHistBmpArr HistogWholeR{}, HistogWholeG{}, HistogWholeB{};
    tHistBmpArr HistogMinMax{}; // between dShiftedMin and dShiftedMax
    double dShiftedMin = 0;
    double dShiftedMax = 0;
    int32_t bHistogMinMaxReady = 0; // Boolean32
    QString NameImg;
    QString FilePath;
    QString FileExt;
    QString DiskFileName;
    // Owned by the slot: created by ImgInit, freed by ImgDestroy.
    QPicture *OverlayImg = nullptr;
    uint32_t OverlayColor = 0;
    bool OverlayVis = false;
    bool OverlayGridVis = false;
    int32_t OverlayType = 0;
    int32_t LockImg = 0;      // Boolean32: no resize, clear or overwrite
    int32_t Selected = 0;     // Boolean32: checked in the buffer list
    int32_t PaintMetrStd = 0; // Boolean32
    // Not owned: the image's window; the window clears it when it closes, so
    // it is null whenever the image has no window.
    TImgWnd *ImgForm = nullptr;
    int32_t ZoomImgSign = 0;    // pending zoom step of the window: 0, 1 in, -1 out
    int32_t OldZoom = 1;
    int32_t IsZoomStored = 0;   // Boolean32: OldZoom holds a stored step
    double ImgZoomVal = 1.0;    // free zoom factor
    tToolImgArr ToolImgArr;
    int32_t CurrTypeTool = 0;
    int32_t CurrIndTool = -1;
    int32_t PolygonGrp = 0;
    int32_t AfineGridGrp = 0;
    tInfoTool InfoToolCoord;
    int32_t ToolMode = 0;
    int32_t NewToolType = 0;
    int32_t NewSubType = 0;
    int32_t PlgnMarkerPos = 0;
    bool BkgVisTools = false;
    std::array<int32_t, 23> CanBkgVisTools{};     // Boolean32 per tool type
    std::array<uint32_t, ToolTypeCount> ColorToolTypes{};
    std::array<int32_t, ToolTypeCount> LabelVisible{}; // Boolean32 per tool type
    int32_t SubEventTool = 0;
    int32_t AngleUnit = 0;
    double FactorR = 1.0; // colour balance
    double FactorG = 1.0;
    double FactorB = 1.0;
    std::array<TDynSingleArr, ImgGammaChannels> GammaPointsX;
    std::array<TDynSingleArr, ImgGammaChannels> GammaPointsY;
    std::array<std::array<float, 256>, ImgGammaChannels> GammaCoeffX{};
    std::array<std::array<float, 256>, ImgGammaChannels> GammaCoeffY{};
    bool bIsImgChanged = false;
    // The resize switches of the kinds that have one (ImgSizeSwitches).
    int32_t bIsSizeRectEnable = 0; // Boolean32 each
    int32_t bIsSizeCircleEnable = 0;
    int32_t bIsSizeLineEnable = 0;
    int32_t bIsSizeLnStripeEnable = 0;
    int32_t bIsSizePolygonEnable = 0;
    int32_t bIsSizePolylineEnable = 0;
    int32_t bIsSizeSectorEnable = 0;
    int32_t bIsSizeDblCircleEnable = 0;
    int32_t bIsSizeEllipseEnable = 0;
    int32_t nDesaturate = 0;
    bool bIsScanned = false; // acquired and not yet saved
    tToolTBButtons ToolModeBtn;
    tToolHistory ToolsHistory;
    int32_t nPermanentToolsCount = 0;
    // Owned by the slot: created by ImgInit, freed by ImgDestroy.
    QImage *PreviewBmp = nullptr;
};
using pOprHdrImg = tOprHdrImg *;

// The resize switches of an image by name, one for each tool kind whose
// tools may be locked against resizing: on in a new image, copied with the
// image, named in its state's dump. A kind's record reads its own
// (TToolKind::SizeEnabled).
struct TImgSizeSwitch {
    const char *Name;
    int32_t tOprHdrImg::*Field;
};
inline constexpr TImgSizeSwitch ImgSizeSwitches[] = {
    {"bIsSizeRectEnable", &tOprHdrImg::bIsSizeRectEnable},
    {"bIsSizeCircleEnable", &tOprHdrImg::bIsSizeCircleEnable},
    {"bIsSizeLineEnable", &tOprHdrImg::bIsSizeLineEnable},
    {"bIsSizeLnStripeEnable", &tOprHdrImg::bIsSizeLnStripeEnable},
    {"bIsSizePolygonEnable", &tOprHdrImg::bIsSizePolygonEnable},
    {"bIsSizePolylineEnable", &tOprHdrImg::bIsSizePolylineEnable},
    {"bIsSizeSectorEnable", &tOprHdrImg::bIsSizeSectorEnable},
    {"bIsSizeDblCircleEnable", &tOprHdrImg::bIsSizeDblCircleEnable},
    {"bIsSizeEllipseEnable", &tOprHdrImg::bIsSizeEllipseEnable},
};

// One image slot.
struct tImg {
    int32_t hImgZ = -1; // pixel values, 2-D array of the buffer's item type
    int32_t hImgX = -1; // x-axis values
    int32_t hImgY = -1; // y-axis values
    TDataHdrImg DataHdrImg;
    TFileHdrImg FileHdrImg;
    tOprHdrImg OprHdrImg;
};
using tImgArr = std::vector<tImg>;

// ---------------------------------------------------------------------------
// Image buffer.

struct tImgBuff {
    QString NameBuff;
    int32_t bIsCanBeRenamed = 0;   // Boolean32
    int32_t bIsCanBeDestroyed = 0; // Boolean32
    int32_t bIsCanBeRemoved = 0;   // Boolean32
    int32_t iPrevActImg = 0;
    int32_t iActImg = 0;
    int32_t iScanImg = 0;
    int32_t iActSpc = 0;
    tImgArr ImgArr;
    int32_t iDataType = 0; // item type code of all images
    int32_t FilmMode = 0;  // Boolean32
    TSpcArrayBuffHdr SpcArrayBuffHdr;
    // Controls of the Buffers window; not owned, and null once the control is gone.
    QPointer<QObject> edNumImg;
    QPointer<QObject> edNumCheckedImg;
    QPointer<QObject> chbxClearAllImg;
    QPointer<QObject> chbxSetSizeAsCCD;
    QPointer<QObject> cmbxDataType;
    QPointer<QObject> chbxRestoreScanPos;
    QPointer<QObject> ImgList;
    std::vector<TRect> ImgListItemRects;
    bool ImgListDrawPermit = false;
    QPointer<QObject> ImgGlyphPanel;
    QPointer<QObject> ImgListGlyph;
    int32_t hGlyphImg = -1; // preview bitmap of the list, -1 none
    int32_t SpcBuff = -1;   // spectra data buffer, -1 none
    int32_t nSpcWnd = -1;   // graph window of the spectra, -1 none
    int32_t ContrastMode = 0;
    QString SrvNameDtCube;
    int64_t BufferServerID = 0;
    int64_t WindowServerID = 0;
    int64_t GammaCorrServerID = 0;
    int64_t ColorBalanceServerID = 0;
    int64_t PoligonServerID = 0;
    int64_t GflFiltersServerID = 0;
    int32_t ClearAllImgOnResizeBuff = 0;   // Boolean32
    int32_t SetSizeAllImgAsCCD = 0;        // Boolean32
    int32_t RestoreScanPosOnChangeCfg = 0; // Boolean32
    int32_t flgSingleForm = 0;             // Boolean32: all images in slot 0's window
    int32_t ClearGraphBuffOnChangeCfg = 0; // Boolean32
    int32_t AverageInStripe = 0;           // Boolean32
    int32_t AverageInPolyline = 0;         // Boolean32
    int32_t AverageInDblCrl = 0;           // Boolean32
    int32_t AverageInCircle = 0;           // Boolean32
    int32_t RectStretchCenter = 0;         // Boolean32
    int32_t RectAspectRatio = 0;           // Boolean32
    int32_t RepaintHistog = 0;             // Boolean32
    bool bVisBtnToolsDefined = false;
    std::array<bool, ToolTypeCount> VisBtnToolsWnd{};
    std::array<int32_t, ToolTypeCount> OrderBtnToolsWnd{};
    std::array<bool, ToolTypeCount> UserVisBtnToolsWnd{};
    TScaleViewProps ScaleViewProps;
    TToolLegendViewProps ToolLegendViewProps;
    uint32_t ImgLegendBkgColor = 0;
    QString ImgLegendFontName;
    int32_t ImgLegendFontSize = 0;
    uint8_t ImgLegendFontStyle = 0;
    uint32_t ImgLegendFontColor = 0;
    int32_t ImgLegendPrmsMask = 0;
    TPoint ImgLegendPosition;
    QString WaterMarkText;
    QString WaterMarkFontName;
    int32_t WaterMarkFontSize = 0;
    uint8_t WaterMarkFontStyle = 0;
    int32_t WaterMarkFontColor = 0;
    std::array<TPoint, 2> WaterMarkAxisPos{}; // start and end of the text line
    double WaterMarkRectHeight = 0;
    TWaterMarkStyle WaterMarkStyle = wsWaterMark;
    int32_t WaterMarkAutoBurn = 0; // Boolean32
    int32_t WaterMarkDrawBkg = 0;  // Boolean32
    TWaterMarkMode WaterMarkMode = wmLeftToRight;
    TMagnifierViewProps MagnifierViewProps;
    TRulerViewProps RulerViewProps;
    bool bIsBurnScaleOnSave = false;
    bool bIsBurnToolsOnSave = false;
    bool bIsBurnMicroscopeInfoOnSave = false;
    bool bIsPnlFileVis = false;
    bool bIsFFTMode = false;
    bool bIsToolsBound = false;
    bool bIsZoomImgByWnd = false;
    bool bIsWndFixedSize = false;
    bool bIsImgLegendVis = false;
    bool bIsWaterMarkVis = false;
    bool bIsSyncRangePal = false;
    int32_t bIsThresholdMode = 0; // Boolean32
    int32_t IndDataCube = 0;
    double FramesPerSecond = 0;
    uint32_t LastFrameTime = 0; // tick count
    bool bVisibleToolPanel = false;
    bool bVisibleModeToolPanel = false;
    bool bVisibleSearchPanel = false;
    bool bVisibleBotPanel = false;
    bool bVisibleIndexesPanel = false;
    bool bCalibrAllowed = false;
    int32_t ToolPolylineDefType = 0;
    int32_t nToolsHistoryMaxSize = 0;
    int32_t bCenterLocked = 0; // Boolean32
    // The buffer's number in image references; 0 until one is written.
    uint32_t RefId = 0;

    // Copies the Buffers-window control references from MainImgBuff.
    void AssingControls();
    // Copies the six event-server ids from MainImgBuff.
    void AssingServers();
    // The buffer's state as an XML text (a diagnostic dump); never throws.
    QString ToXML() const;
};
using PImgBuffer = tImgBuff *;

// ---------------------------------------------------------------------------
// Small records of the module.

struct tDataTypes {
    int32_t atType = 0; // item type code
    QString stName;
};

// Description of a buffer in the global settings file.
struct TImgBuffStoredInfo {
    QString BuffName;
    int32_t BuffLen = 0;  // image count
    int32_t BuffType = 0; // item type code
};

struct TImgBuffListCandidate {
    PImgBuffer ImgBuff = nullptr;
    int32_t bIsCanBeDestroyed = 0; // Boolean32
};

// Called after an image has been drawn into bitmap hBmp, whose top-left pixel
// is image pixel (ImgX0, ImgY0), at zoom factor fZoom.
using TOnDrawImageCallback = void (*)(tImgBuff &Buff, int32_t hImg, int32_t hBmp, int32_t ImgX0,
                                      int32_t ImgY0, double fZoom);

// Switches of the microscope-information overlay.
struct TMicroscopeInfoView {
    bool bShowImgName = false;
    bool bShowMicroscopeName = false;
    bool bShowDate = false;
    bool bShowTime = false;
    bool bShowMagnification = false;
    bool bShowHighVoltage = false;
    bool bShowEnergyLoss = false;
    bool bShowMetricLine = false;
    bool bShowComment = false;
    bool bShowLogo = false;
    bool bShowOperator = false;
    bool bShowSpecimen = false;
    QString FontName = QStringLiteral("Arial");
    int32_t FontSize = 10;
};

// ---------------------------------------------------------------------------
// Zoom tables: 47 steps. Index 0..22 are the reductions 1/24 .. 1/2 (steps
// -24 .. -2), index 23..46 the enlargements 1 .. 24 (steps 1 .. 24). There is
// no step 0 or -1.

constexpr int32_t ImgZoomCount = 47;
constexpr int32_t ImgZoomDefIndex = 23; // step 1, factor 1.0

extern std::array<int32_t, ImgZoomCount> ImgZoomSteps;
extern std::array<double, ImgZoomCount> ImgZoomCoeffs;
extern std::array<QString, ImgZoomCount> ImgZoomNames;          // "1/24" .. "1/2", "1*1" .. "1*24"
extern std::array<QByteArray, ImgZoomCount> ImgZoomRatioNames;  // "1/24" .. "1/2", "1x1" .. "1x24"
extern std::array<QString, ImgZoomCount> ImgZoomPercentNames;   // "4.17%" .. "2400%"

void ImgInitZoomTables();

// ---------------------------------------------------------------------------
// Program-wide buffer records.

extern tImgBuff MainImgBuff; // "BUFFER1", the template of AssingControls/AssingServers
extern tImgBuff AuxImgBuff1;
extern tImgBuff TmpImgBuff; // the scratch buffer "TMP"
extern tImgBuff AuxImgBuff2;
extern tImgBuff AuxImgBuff3;
extern tImgBuff SpareImgBuff1;
extern tImgBuff SpareImgBuff2;
extern tImgBuff SpareImgBuff3;
extern PImgBuffer ActImgBuff;     // the current buffer
// The program-wide busy flag, non-zero while a long operation runs (the
// panorama's align): meanwhile the measurement Summary only marks the rows
// that changed. Clearing it calls ImgBusyClearedHook, which brings what was
// held back up to date.
extern int32_t ImgBusyFlag;
extern std::function<void()> ImgBusyClearedHook;
extern PImgBuffer WndImgBuff;     // buffer of the image window activated last
extern PImgBuffer PrevWndImgBuff; // WndImgBuff before the last activation
extern int32_t WndImgIndex;
extern std::vector<PImgBuffer> ImgBuffList;   // buffers offered in the buffer list
extern int32_t MainImgBuffListIndex;          // MainImgBuff's index there, -1 before
extern std::vector<PImgBuffer> ImgBuffAll;    // every buffer created and not yet destroyed
// Side in pixels of the buffer previews (ImgUpdatePreview); 128 until the
// Buffers window sets it from its preview control.
extern int32_t ImgPreviewSide;
extern std::vector<TImgBuffListCandidate> LiveImgBuffs;
extern std::vector<TImgBuffStoredInfo> StoredImgBuffInfos;
extern std::vector<TOnDrawImageCallback> ImgDrawCallbacks;
// Initialised at start; nothing enters them yet.
extern std::array<std::recursive_mutex, 3> ImgBuffLocks;
extern QString NewImgBaseName;
extern std::array<tDataTypes, 1> DefImgDataTypes;
extern const std::array<const char *, 9> ImgSaveFormatNames; // translated when shown
// A tool being dragged between image windows, its source buffer (not owned;
// cleared when the drag ends), source image index (-1 none) and drag rectangle.
extern TToolImg DragToolImg;
extern PImgBuffer DragToolImgBuff;
extern int32_t DragToolImgIndex;
extern TRect DragToolImgRect;

// Program-wide defaults that the global settings file reads and writes and
// that new buffers copy.
extern TScaleViewProps DefScaleViewProps;
extern TRulerViewProps DefRulerViewProps;
extern TToolLegendViewProps DefToolLegendViewProps;
extern TMagnifierViewProps DefMagnifierViewProps;
// Two sets of gamma curves: points x and y per channel 0..3.
extern std::array<std::array<TDynSingleArr, ImgGammaChannels>, 2> DefGammaPointsX;
extern std::array<std::array<TDynSingleArr, ImgGammaChannels>, 2> DefGammaPointsY;
extern TMicroscopeInfoView MicroscopeInfoView;
// File-dialog choices of the image-file subsystem.
extern int32_t ImgLastSaveFormatIndex;
extern std::array<int32_t, 3> ImgFileFilterIndexes;
// The user's custom rectangle sizes (X the width, Y the height).
extern TDynPointArr RectCustomSizes;
// The tool colours offered on image windows (0x00BBGGRR) and whether their
// buttons show.
extern std::vector<uint32_t> ToolColorList;
extern bool ToolColorsVisible;
// Each colour is a button on every window: the set stays this small.
constexpr int32_t ToolColorsMax = 256;
// Appends Color to ToolColorList; with Unique only when it is not there yet.
// False, adding nothing, for a colour refused or a full set.
bool ToolColorsAdd(uint32_t Color, bool Unique);

// Fills the zoom tables and gives every variable above its initial value;
// ImgDone releases them.
void ImgInit();
void ImgDone();
