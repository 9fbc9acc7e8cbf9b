#pragma once
// View settings of image buffers and images: the per-buffer settings that all
// windows of a buffer share (magnifier readouts, scale bar, rulers, burn on
// save, file panel, tool legend, image legend, water mark, panels, zoom to
// window, threshold mode), the per-image tool view state (tool backgrounds,
// colours of new tools, resize switches, tool-mode buttons, overlay colour),
// the program-wide switches of the microscope-information block with their
// "TEM" node of the configuration file, and the requests to the windows.
//
// Events (Events_H): EvtWndRender and EvtWndRedrawOverlay to the windows,
// EvtBufShowImage, EvtBufScaleVisible and EvtBufOverlay on the buffer
// channel. Booleans travel as 1 and 0.
//
// Per-image accessors raise ERangeError for an index outside the slot array,
// and for a tool type outside -1..21 (backgrounds) or 0..21 (colours), except
// where a default is stated.
#include "core/ImgToolMode_H.h"
#include "core/Img_H.h"
#include "core/Type_H.h"

#include <QtCore/QString>
#include <QtGui/QImage>
#include <cstdint>
#include <functional>

class TBitmap;
class TXMLConfig;

// Module start and end: the block's switch and the logo name take their
// initial values (the core's view record holds the other switches, all off,
// and the font, "Arial" 10). A second start does nothing.
void ImgViewInit();
void ImgViewDone();

// ---------------------------------------------------------------------------
// Requests to the windows and overlay.

bool ImgWndPostRefresh(PImgBuffer Buff, int32_t Index);
// Value is an image index.
bool ImgWndPostUpdate(PImgBuffer Buff, int32_t Value);
// The answer of the buffer channel's clients (false without clients).
bool ImgSendOverlayEvent(PImgBuffer Buff, int32_t Index, bool Clear, int32_t Kind);

// The image windows' own work that must happen at once, not on a later post:
// a window is made, placed or dropped with its image, so none is ever left on
// a freed one, and what a caller reads back at once. Each hook stands for
// the window procedure (imagewindow/ImgWnd_U.h) the image buffers once called
// directly, and ProgInstallHooks sets it to that procedure; each is empty
// until then and is tested before a call (a query answers false, a text
// stays empty). Everything else reaches the windows as events on their
// channels (imagewindow/ImgWnd_U_Events.cpp); new code posts.
struct TImgWndHooks {
    // ImgWndCreate: ImgBuffCreateWindows.
    std::function<void(PImgBuffer Buff, int32_t Index)> Create;
    // ImgWndDestroy: ImgDestroy, with the image.
    std::function<void(PImgBuffer Buff, int32_t Index)> Destroy;
    // ImgWndShow: an activation in mode 1, before the buffer's own events
    // of it and the caller's next step on the window.
    std::function<void(PImgBuffer Buff, int32_t Index, bool Create)> Show;
    // ImgWndHide: ImgBuffHideWindows.
    std::function<void(PImgBuffer Buff, int32_t Index)> Hide;
    // ImgWndIsVisible: which windows the view switches redraw.
    std::function<bool(PImgBuffer Buff, int32_t Index)> IsVisible;
    // ImgWndSetIndex: the image a single-window buffer shows, on a selection
    // or activation.
    std::function<void(PImgBuffer Buff, int32_t Index)> SetIndex;
    // ImgWndUpdatePlacement: ImgBuffClearAll, image by image.
    std::function<void(PImgBuffer Buff, int32_t Index, bool Force)> UpdatePlacement;
    // ImgWndMagnifierVisible: an activation in a single-window buffer.
    std::function<bool(PImgBuffer Buff, int32_t Index)> MagnifierVisible;
    // ImgMagnUpdateCaption: the setters of the magnifier's switches.
    std::function<void(PImgBuffer Buff, int32_t Index)> MagnUpdateCaption;
    // ImgWndSetFilePanelVisible: ImgBuffSetPnlFileVis.
    std::function<void(TImgWnd *Wnd, bool Visible)> SetFilePanelVisible;
    // ImgWndInfoTexts: the texts ImgMicInfoToTextBuffer reads.
    std::function<void(PImgBuffer Buff, int32_t Index, int32_t Kind, int32_t TextKind, QString &Text, QString &Info)>
        InfoTexts;
    // EmInfoDraw: the microscope information strip across the bitmap's width
    // that ImgBurnEmInfo burns.
    std::function<bool(PImgBuffer Buff, int32_t Index, TBitmap &Bmp, double Zoom, uint32_t Background,
                       uint32_t Foreground)>
        EmInfoDraw;
};
extern TImgWndHooks ImgWndHooks;

// ---------------------------------------------------------------------------
// Buffer settings.

bool ImgBuffIsToolsBound(PImgBuffer Buff);
bool ImgBuffGetToolsBound(PImgBuffer Buff, bool &Value); // true

// The setters rebuild the magnifier caption of every image.
bool ImgBuffGetMagnCursorVis(PImgBuffer Buff);
void ImgBuffSetMagnCursorVis(PImgBuffer Buff, bool Value);
bool ImgBuffGetMagnRectVis(PImgBuffer Buff);
void ImgBuffSetMagnRectVis(PImgBuffer Buff, bool Value);
bool ImgBuffGetMagnWidthVis(PImgBuffer Buff);
void ImgBuffSetMagnWidthVis(PImgBuffer Buff, bool Value);

bool ImgBuffIsScaleVisible(PImgBuffer Buff);
// The switch stays off for the gallery buffer; the scale-bar tools of every
// image follow On all the same, visible windows get 2029, then 1028 is posted.
void ImgBuffSetScaleVisible(PImgBuffer Buff, bool On);

bool ImgBuffGetBurnScale(PImgBuffer Buff);
void ImgBuffSetBurnScale(PImgBuffer Buff, bool Value);
bool ImgBuffGetBurnTools(PImgBuffer Buff);
void ImgBuffSetBurnTools(PImgBuffer Buff, bool Value);
bool ImgBuffGetBurnMicInfo(PImgBuffer Buff);
void ImgBuffSetBurnMicInfo(PImgBuffer Buff, bool Value);

// Every image whose window is visible shows or hides its file panel.
void ImgBuffSetPnlFileVis(PImgBuffer Buff, bool Value);

// Single-window buffer: 1019 sent for the active image, 2029 posted with 0
// (visibility) or the active index (colour). Otherwise both for every image.
void ImgBuffSetRulerVisible(PImgBuffer Buff, bool Value);
void ImgBuffSetRulerColor(PImgBuffer Buff, int32_t Value);

// The Legend tools of every image follow the switch; visible windows get 2029.
bool ImgBuffGetImgLegendVis(PImgBuffer Buff);
void ImgBuffSetImgLegendVis(PImgBuffer Buff, bool Value);

// Water mark. The setters that return a Boolean always return true.
void ImgBuffSetWaterMarkAxis(PImgBuffer Buff, const TPoint &P1, const TPoint &P2, double Height);
// Straightens the axis into the mode's direction around its middle (wmFree
// keeps it), fits it to the active image's WaterMark tool and copies that
// tool to the other images; then stores the mode.
void ImgBuffSetWaterMarkMode(PImgBuffer Buff, TWaterMarkMode Mode);
QString ImgBuffGetWaterMarkText(PImgBuffer Buff);
bool ImgBuffSetWaterMarkText(PImgBuffer Buff, const QString &Value);
QString ImgBuffGetWaterMarkFontName(PImgBuffer Buff);
bool ImgBuffSetWaterMarkFontName(PImgBuffer Buff, const QString &Value);
int32_t ImgBuffGetWaterMarkFontSize(PImgBuffer Buff);
bool ImgBuffSetWaterMarkFontSize(PImgBuffer Buff, int32_t Value);
bool ImgBuffSetWaterMarkFontStyle(PImgBuffer Buff, uint8_t Value);
int32_t ImgBuffGetWaterMarkFontColor(PImgBuffer Buff);
bool ImgBuffSetWaterMarkFontColor(PImgBuffer Buff, int32_t Value);

// Tool legend.
int32_t ImgBuffGetToolLegendFontColor(PImgBuffer Buff);
bool ImgBuffSetToolLegendFontColor(PImgBuffer Buff, int32_t Value);
int32_t ImgBuffGetToolLegendBkgColor(PImgBuffer Buff);
bool ImgBuffSetToolLegendBkgColor(PImgBuffer Buff, int32_t Value);
int32_t ImgBuffGetToolLegendFontSize(PImgBuffer Buff);
bool ImgBuffSetToolLegendFontSize(PImgBuffer Buff, int32_t Value);
QString ImgBuffGetToolLegendFontName(PImgBuffer Buff);
bool ImgBuffSetToolLegendFontName(PImgBuffer Buff, const QString &Value);
uint8_t ImgBuffGetToolLegendFontStyle(PImgBuffer Buff);
bool ImgBuffSetToolLegendFontStyle(PImgBuffer Buff, uint8_t Value);
bool ImgBuffGetPaintToolLegend(PImgBuffer Buff);
void ImgBuffSetPaintToolLegend(PImgBuffer Buff, bool Value);
void ImgBuffGetPaintToolPrmName(PImgBuffer Buff, bool &Value);
void ImgBuffSetPaintToolPrmName(PImgBuffer Buff, bool Value);
// Length, area and sum.
void ImgBuffGetPaintToolValues(PImgBuffer Buff, bool &Len, bool &Area, bool &Sum);
void ImgBuffSetPaintToolValues(PImgBuffer Buff, bool Len, bool Area, bool Sum);
bool ImgBuffGetPaintToolLegUns(PImgBuffer Buff);
void ImgBuffSetPaintToolLegUns(PImgBuffer Buff, bool Value);
bool ImgBuffGetPaintToolWideParam(PImgBuffer Buff);
void ImgBuffSetPaintToolWideParam(PImgBuffer Buff, bool Value);

// Image legend.
uint32_t ImgBuffGetImgLegendFontColor(PImgBuffer Buff);
bool ImgBuffSetImgLegendFontColor(PImgBuffer Buff, uint32_t Value);
uint32_t ImgBuffGetImgLegendBkgColor(PImgBuffer Buff);
bool ImgBuffSetImgLegendBkgColor(PImgBuffer Buff, uint32_t Value);
int32_t ImgBuffGetImgLegendFontSize(PImgBuffer Buff);
bool ImgBuffSetImgLegendFontSize(PImgBuffer Buff, int32_t Value);
QString ImgBuffGetImgLegendFontName(PImgBuffer Buff);
bool ImgBuffSetImgLegendFontName(PImgBuffer Buff, const QString &Value);
uint8_t ImgBuffGetImgLegendFontStyle(PImgBuffer Buff);
bool ImgBuffSetImgLegendFontStyle(PImgBuffer Buff, uint8_t Value);
void ImgBuffSetImgLegendPrmsMask(PImgBuffer Buff, int32_t Value);
void ImgBuffSetImgLegendPosition(PImgBuffer Buff, const TPoint &Value);

// Panels, zoom to window, threshold mode, glyph.
bool ImgBuffGetToolPanelVis(PImgBuffer Buff);
bool ImgBuffGetModeToolPanelVis(PImgBuffer Buff);
void ImgBuffSetModeToolPanelVis(PImgBuffer Buff, bool Value);
bool ImgBuffGetSearchPanelVis(PImgBuffer Buff);
bool ImgBuffGetBotPanelVis(PImgBuffer Buff);
void ImgBuffSetBotPanelVis(PImgBuffer Buff, bool Value);
bool ImgBuffGetZoomByWnd(PImgBuffer Buff);
void ImgBuffSetZoomByWnd(PImgBuffer Buff, bool Value);
bool ImgBuffIsThresholdMode(PImgBuffer Buff);
void ImgBuffSetThresholdMode(PImgBuffer Buff, bool Value);
int32_t ImgBuffGetGlyphImg(PImgBuffer Buff);

// ---------------------------------------------------------------------------
// Image settings.

// ToolType -1..21; any setter call leaves the entry of -1 off.
bool ImgIsToolBkgVisible(PImgBuffer Buff, int32_t Index, int32_t ToolType);
void ImgSetToolBkgVisible(PImgBuffer Buff, int32_t Index, int32_t ToolType, bool Value);
bool ImgGetBkgVisTools(PImgBuffer Buff, int32_t Index);
void ImgSetBkgVisTools(PImgBuffer Buff, int32_t Index, bool Value);
// ToolType 0..21.
uint32_t ImgGetToolTypeColor(PImgBuffer Buff, int32_t Index, int32_t ToolType);
void ImgSetToolTypeColor(PImgBuffer Buff, int32_t Index, int32_t ToolType, uint32_t Value);

bool ImgIsSizeRectEnable(PImgBuffer Buff, int32_t Index);
void ImgSetSizeRectEnable(PImgBuffer Buff, int32_t Index, bool Value);
bool ImgIsSizeCircleEnable(PImgBuffer Buff, int32_t Index);
void ImgSetSizeCircleEnable(PImgBuffer Buff, int32_t Index, bool Value);
bool ImgIsSizeLineEnable(PImgBuffer Buff, int32_t Index);
void ImgSetSizeLineEnable(PImgBuffer Buff, int32_t Index, bool Value);
bool ImgIsSizeLnStripeEnable(PImgBuffer Buff, int32_t Index);
void ImgSetSizeLnStripeEnable(PImgBuffer Buff, int32_t Index, bool Value);
bool ImgIsSizePolygonEnable(PImgBuffer Buff, int32_t Index);
void ImgSetSizePolygonEnable(PImgBuffer Buff, int32_t Index, bool Value);
bool ImgIsSizePolylineEnable(PImgBuffer Buff, int32_t Index);
void ImgSetSizePolylineEnable(PImgBuffer Buff, int32_t Index, bool Value);
bool ImgIsSizeSectorEnable(PImgBuffer Buff, int32_t Index);
void ImgSetSizeSectorEnable(PImgBuffer Buff, int32_t Index, bool Value);
bool ImgIsSizeDblCircleEnable(PImgBuffer Buff, int32_t Index);
void ImgSetSizeDblCircleEnable(PImgBuffer Buff, int32_t Index, bool Value);
bool ImgIsSizeEllipseEnable(PImgBuffer Buff, int32_t Index);
void ImgSetSizeEllipseEnable(PImgBuffer Buff, int32_t Index, bool Value);

// Checked: nullptr and false for an invalid index. Not owned by the caller.
bool ImgGetToolModeBtn(PImgBuffer Buff, int32_t Index, tToolTBButtons *&Buttons);
// Checked: clNone for an invalid index; the setter false.
uint32_t ImgGetOverlayColor(PImgBuffer Buff, int32_t Index);
bool ImgSetOverlayColor(PImgBuffer Buff, int32_t Index, uint32_t Value);

// ---------------------------------------------------------------------------
// Spectrum window.

// Whether the graph viewer of the buffer's spectra shows its window.
bool ImgBuffSpcWndVisible(PImgBuffer Buff);
// Whether that viewer shows cursor Cursor.
bool ImgBuffSpcCursorVisible(PImgBuffer Buff, int32_t Cursor);
// The graph viewers answer both by the buffer's viewer handle (nSpcWnd);
// empty until the program block installs them, and then nothing shows.
extern bool (*ImgSpcWndVisibleHook)(int32_t Viewer);
extern bool (*ImgSpcCursorVisibleHook)(int32_t Viewer, int32_t Cursor);
// This edition has no spectrum preview.
bool ImgSpcPreviewActive();

// ---------------------------------------------------------------------------
// Microscope-information block: program-wide, the same for every buffer.
// The Show accessors take a buffer and an image index, as their callers
// have them, and ignore both.

// Name of the configuration file's node that holds the settings.
inline const char *const EmInfoNodeName = "TEM";

QString EmInfoGetFontName();
void EmInfoSetFontName(const QString &Value);
int32_t EmInfoGetFontSize();
void EmInfoSetFontSize(int32_t Value);
bool EmInfoGetShowImgName(PImgBuffer Buff = nullptr, int32_t Index = 0);
void EmInfoSetShowImgName(PImgBuffer Buff, int32_t Index, bool Value);
bool EmInfoGetShowOperator(PImgBuffer Buff = nullptr, int32_t Index = 0);
void EmInfoSetShowOperator(PImgBuffer Buff, int32_t Index, bool Value);
bool EmInfoGetShowSpecimen(PImgBuffer Buff = nullptr, int32_t Index = 0);
void EmInfoSetShowSpecimen(PImgBuffer Buff, int32_t Index, bool Value);
bool EmInfoGetShowMicName(PImgBuffer Buff = nullptr, int32_t Index = 0);
void EmInfoSetShowMicName(PImgBuffer Buff, int32_t Index, bool Value);
bool EmInfoGetShowDate(PImgBuffer Buff = nullptr, int32_t Index = 0);
void EmInfoSetShowDate(PImgBuffer Buff, int32_t Index, bool Value);
bool EmInfoGetShowTime(PImgBuffer Buff = nullptr, int32_t Index = 0);
void EmInfoSetShowTime(PImgBuffer Buff, int32_t Index, bool Value);
bool EmInfoGetShowMagn(PImgBuffer Buff = nullptr, int32_t Index = 0);
void EmInfoSetShowMagn(PImgBuffer Buff, int32_t Index, bool Value);
bool EmInfoGetShowHighVoltage(PImgBuffer Buff = nullptr, int32_t Index = 0);
void EmInfoSetShowHighVoltage(PImgBuffer Buff, int32_t Index, bool Value);
bool EmInfoGetShowEnergyLoss(PImgBuffer Buff = nullptr, int32_t Index = 0);
void EmInfoSetShowEnergyLoss(PImgBuffer Buff, int32_t Index, bool Value);
bool EmInfoGetShowMetricLine(PImgBuffer Buff = nullptr, int32_t Index = 0);
void EmInfoSetShowMetricLine(PImgBuffer Buff, int32_t Index, bool Value);
bool EmInfoGetShowComment(PImgBuffer Buff = nullptr, int32_t Index = 0);
void EmInfoSetShowComment(PImgBuffer Buff, int32_t Index, bool Value);
bool EmInfoGetShowLogo(PImgBuffer Buff = nullptr, int32_t Index = 0);
void EmInfoSetShowLogo(PImgBuffer Buff, int32_t Index, bool Value);
// Name of the logo picture, stored beside the logo switch.
QString EmInfoGetLogoName();
void EmInfoSetLogoName(const QString &Value);

// Items shown among image name, operator, high voltage, microscope name,
// date, time, magnification, energy loss, metric line, comment and specimen
// (not the logo).
int32_t EmInfoCountShown();
// Any of those but the comment is shown.
bool EmInfoAnyShown();

// The block's switch ("VisibleTEMimg") follows Value only when Buff is the
// current buffer by name (any case).
void ImgBuffSetTemImgVisible(PImgBuffer Buff, bool Value);
// The switch is on and Buff is the current buffer by name.
bool ImgBuffIsActive(PImgBuffer Buff);

// The settings in node "TEM" below stRoot: element texts "VisibleTEMimg",
// "IsHVVisible", "IsImgNameVisible", "IsMicNameVisible", "IsDateVisible",
// "IsTimeVisible", "IsMagnVisible", "IsEnergyVisible", "IsMetricLineVisible",
// "IsCommentVisible", "FontName", "FontSize", and attributes "Visible" and
// "Name" of "Logo" (whose text, the logo's bytes, is left alone). Operator
// and specimen are not stored. The reader keeps the current value of every
// entry that is missing or unreadable and returns whether the node exists;
// the writer returns whether every entry was written.
bool EmInfoReadXML(const TXMLConfig &Cfg, const QString &stRoot);
bool EmInfoWriteXML(TXMLConfig &Cfg, const QString &stRoot);

// The block's settings as one value, for the same node in a configuration
// record: the overlay's view record, the block's switch and the logo name.
struct TEmInfoSettings {
    TMicroscopeInfoView View;
    bool VisibleTEMimg = false;
    QString LogoName;
};
TEmInfoSettings EmInfoGetSettings();
// Everything but operator and specimen, which are not stored.
void EmInfoSetSettings(const TEmInfoSettings &S);
bool EmInfoReadXML(const TXMLConfig &Cfg, const QString &stRoot, TEmInfoSettings &S);
bool EmInfoWriteXML(TXMLConfig &Cfg, const QString &stRoot, const TEmInfoSettings &S);

// Items shown in the image windows' status bar.
struct TImgStatusView {
    bool Magn = false;
    bool HighVoltage = false;
    bool EnergyLoss = false;
    bool ToolInfo = false;
};
extern TImgStatusView ImgStatusView;

// The overlay's logo picture (null until one is chosen or applied).
extern QImage EmInfoLogo;

// ---------------------------------------------------------------------------
// Readout to the text window: the magnification, high-voltage and energy
// texts of the image, each followed by a space, as one line; the window is
// cleared first when Clear is set, and shown. Nothing for an invalid index.
void ImgMicInfoToTextBuffer(PImgBuffer Buff, int32_t Index, bool Clear);
// How a readout treats the text window's earlier text: kept, cleared, or
// cleared when the window is in its clear-on-add mode.
enum class TImgTextClear { Keep, Clear, AsWindowSays };
// Adds Line to the text window and shows the window; nothing until the
// program block installs ImgTextWndAddLineHook (the window is the printing
// subsystem's).
void ImgTextWndAddLine(const QString &Line, TImgTextClear Clear);
extern void (*ImgTextWndAddLineHook)(const QString &Line, TImgTextClear Clear);
