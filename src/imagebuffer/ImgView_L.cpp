/*
 * Reads and writes the display settings of image buffers, of single images and of the program-wide
 * microscope-information overlay. Many calls touch just one field of a record; some that change
 * the screen also switch tools on each image, send buffer events or post redraw requests. Window
 * work goes through hooks installed elsewhere, and each is tested before it is called, so the
 * settings can be used without windows. The overlay's settings travel as one record between the
 * globals and the XML configuration. ImgViewInit sets the view state to its defaults and
 * ImgViewDone clears it.
 */
#include "imagebuffer/ImgView_L.h"

#include "core/Errors_L.h"
#include "core/Number_L.h"
#include "core/ProgOptions_H.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "services/EventProc_L.h"
#include "services/XMLConfig_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "tools/ImgTool_L.h"

#include <utility>

namespace {

// The two program-wide settings of the microscope-information block that the
// core's view record does not carry.
bool EmInfoVisibleTEMimg = false;
// Only the logo's name; the picture is held in EmInfoLogo, and setting one does not change the
// other.
QString EmInfoLogoName;
// Set between ImgViewInit and ImgViewDone, so that a repeated start does not wipe settings made
// since the first.
bool ImgViewStarted = false;

int32_t ImgCount(PImgBuffer Buff) { return int32_t(Buff->ImgArr.size()); }

// Buffers are matched by name without regard to case, not by pointer, so two records of the same
// name count as one buffer.
bool SameName(const QString &A, const QString &B) { return A.compare(B, Qt::CaseInsensitive) == 0; }

// The caption settings belong to the buffer, so a change has to reach the caption of every image
// in it. Without the hook nothing happens.
void UpdateMagnCaptions(PImgBuffer Buff)
{
    if (ImgWndHooks.MagnUpdateCaption)
        for (int32_t I = 0; I < ImgCount(Buff); ++I)
            ImgWndHooks.MagnUpdateCaption(Buff, I);
}

// Shows or hides the tools of a type on every image and asks the visible
// windows to redraw them.
void SetTypeVisibleOnAll(PImgBuffer Buff, int32_t ToolType, bool Visible)
{
    // Hidden windows get the new tool state too but no redraw request. While the IsVisible hook is
    // empty, no window is asked to redraw.
    for (int32_t I = 0; I < ImgCount(Buff); ++I) {
        ImgToolSetTypeVisible(Buff, I, ToolType, -1, Visible);
        if (ImgWndHooks.IsVisible && ImgWndHooks.IsVisible(Buff, I))
            ImgWndPostUpdate(Buff, I);
    }
}

// Visibility changes redraw window 0 of a single-window buffer, colour
// changes the active image.
void RulersChanged(PImgBuffer Buff, bool ColourChange)
{
    // A single-window buffer gets one show event, for its active image, however many images it
    // holds.
    if (ImgBuffIsSingleForm(Buff)) {
        EvtSendBuf(Buff, EvtBufShowImage, Buff->iActImg);
        ImgWndPostUpdate(Buff, ColourChange ? Buff->iActImg : 0);
        return;
    }
    // With a window per image all of them are notified, and ColourChange makes no difference.
    for (int32_t I = 0; I < ImgCount(Buff); ++I) {
        EvtSendBuf(Buff, EvtBufShowImage, I);
        ImgWndPostUpdate(Buff, I);
    }
}

// Entries are shifted by one so that type -1 has entry 0: type 3 uses entry 4, and n entries serve
// the types -1 to n - 2. Types outside that throw ERangeError. The reference leads into the
// image's own header, so assigning to it changes the setting.
int32_t &ToolBkgEntry(PImgBuffer Buff, int32_t Index, int32_t ToolType)
{
    tOprHdrImg &Opr = ImgSlot(Buff, Index).OprHdrImg;
    if (ToolType < -1 || ToolType + 1 >= int32_t(Opr.CanBkgVisTools.size()))
        throw ERangeError();
    return Opr.CanBkgVisTools[size_t(ToolType + 1)];
}

// Unlike the background entries these are not shifted: the type is the index itself, and -1 is
// refused with ERangeError.
uint32_t &ToolColorEntry(PImgBuffer Buff, int32_t Index, int32_t ToolType)
{
    tOprHdrImg &Opr = ImgSlot(Buff, Index).OprHdrImg;
    if (ToolType < 0 || ToolType >= int32_t(Opr.ColorToolTypes.size()))
        throw ERangeError();
    return Opr.ColorToolTypes[size_t(ToolType)];
}

// Reading and writing both build their path here, so that they address the same node.
QString TemPath(const QString &stRoot)
{
    return stRoot + QStringLiteral("//") + QLatin1String(EmInfoNodeName);
}

// The stored fields of the overlay's view record, in the order they are written.
using TInfoView = TMicroscopeInfoView;
// One table drives both reading and writing. The names are keys of stored configurations, so after
// renaming one, values saved under the old key are no longer found. The operator and specimen
// switches are not stored, and the logo switch is handled separately under its own node.
const TXMLField<TInfoView, bool> StoredSwitches[] = {
    {"IsHVVisible", &TInfoView::bShowHighVoltage},
    {"IsImgNameVisible", &TInfoView::bShowImgName},
    {"IsMicNameVisible", &TInfoView::bShowMicroscopeName},
    {"IsDateVisible", &TInfoView::bShowDate},
    {"IsTimeVisible", &TInfoView::bShowTime},
    {"IsMagnVisible", &TInfoView::bShowMagnification},
    {"IsEnergyVisible", &TInfoView::bShowEnergyLoss},
    {"IsMetricLineVisible", &TInfoView::bShowMetricLine},
    {"IsCommentVisible", &TInfoView::bShowComment},
};
// The fonts have tables of their own because a table holds fields of a single member type.
const TXMLField<TInfoView, QString> StoredFontName[] = {{"FontName", &TInfoView::FontName}};
const TXMLField<TInfoView, int32_t> StoredFontSize[] = {{"FontSize", &TInfoView::FontSize}};

} // namespace

TImgStatusView ImgStatusView;
QImage EmInfoLogo;

// Does nothing when already started; ImgViewDone has to run before the defaults are set again. The
// font and show switches in MicroscopeInfoView are not touched.
void ImgViewInit()
{
    if (ImgViewStarted)
        return;
    ImgViewStarted = true;
    EmInfoVisibleTEMimg = false;
    EmInfoLogoName.clear();
    ImgStatusView = TImgStatusView();
    EmInfoLogo = QImage();
}

// Works whether or not the view was started. Assigning an empty QImage lets go of the global logo
// here instead of at program exit.
void ImgViewDone()
{
    ImgViewStarted = false;
    EmInfoVisibleTEMimg = false;
    EmInfoLogoName.clear();
    ImgStatusView = TImgStatusView();
    EmInfoLogo = QImage();
}

// ---------------------------------------------------------------------------
// Requests to the windows and overlay.

bool ImgWndPostRefresh(PImgBuffer Buff, int32_t Index)
{
    // Requests a render of the image, whereas ImgWndPostUpdate requests only a redraw of the
    // overlay.
    return EvtPostWnd(Buff, EvtWndRender, Index);
}

bool ImgWndPostUpdate(PImgBuffer Buff, int32_t Value)
{
    return EvtPostWnd(Buff, EvtWndRedrawOverlay, Value);
}

// Members may be empty; the functions here test a member before calling it and skip that step when
// it is not installed.
TImgWndHooks ImgWndHooks;

// Clear travels as 1 or 0 in the event's first extra value, Kind unchanged in the second.
bool ImgSendOverlayEvent(PImgBuffer Buff, int32_t Index, bool Clear, int32_t Kind)
{
    return EvtSendBuf(Buff, EvtBufOverlay, Index, Clear ? 1 : 0, Kind);
}

// ---------------------------------------------------------------------------
// Buffer settings.

bool ImgBuffIsToolsBound(PImgBuffer Buff) { return Buff->bIsToolsBound; }

bool ImgBuffGetToolsBound(PImgBuffer Buff, bool &Value)
{
    Value = Buff->bIsToolsBound;
    return true;
}

bool ImgBuffGetMagnCursorVis(PImgBuffer Buff)
{
    return Buff->MagnifierViewProps.MagnCoordCursorVis != 0;
}

// The flag is stored before the captions are refreshed, so a hook that reads the buffer finds the
// new value. The two setters that follow keep the same order.
void ImgBuffSetMagnCursorVis(PImgBuffer Buff, bool Value)
{
    Buff->MagnifierViewProps.MagnCoordCursorVis = Bool32(Value);
    UpdateMagnCaptions(Buff);
}

bool ImgBuffGetMagnRectVis(PImgBuffer Buff)
{
    return Buff->MagnifierViewProps.MagnCoordRectVis != 0;
}

void ImgBuffSetMagnRectVis(PImgBuffer Buff, bool Value)
{
    Buff->MagnifierViewProps.MagnCoordRectVis = Bool32(Value);
    UpdateMagnCaptions(Buff);
}

bool ImgBuffGetMagnWidthVis(PImgBuffer Buff) { return Buff->MagnifierViewProps.MagnWidthVis != 0; }

void ImgBuffSetMagnWidthVis(PImgBuffer Buff, bool Value)
{
    Buff->MagnifierViewProps.MagnWidthVis = Bool32(Value);
    UpdateMagnCaptions(Buff);
}

bool ImgBuffIsScaleVisible(PImgBuffer Buff) { return Buff->ScaleViewProps.bIsScaleVis; }

// For a buffer named like GlrImgBuff the stored flag stays false, while the metric tools and the
// posted event still follow On.
void ImgBuffSetScaleVisible(PImgBuffer Buff, bool On)
{
    Buff->ScaleViewProps.bIsScaleVis = On && !SameName(Buff->NameBuff, GlrImgBuff.NameBuff);
    SetTypeVisibleOnAll(Buff, ttMetric, On);
    EvtPostBuf(Buff, EvtBufScaleVisible, 0, On ? 1 : 0);
}

bool ImgBuffGetBurnScale(PImgBuffer Buff) { return Buff->bIsBurnScaleOnSave; }
void ImgBuffSetBurnScale(PImgBuffer Buff, bool Value) { Buff->bIsBurnScaleOnSave = Value; }
bool ImgBuffGetBurnTools(PImgBuffer Buff) { return Buff->bIsBurnToolsOnSave; }
void ImgBuffSetBurnTools(PImgBuffer Buff, bool Value) { Buff->bIsBurnToolsOnSave = Value; }
bool ImgBuffGetBurnMicInfo(PImgBuffer Buff) { return Buff->bIsBurnMicroscopeInfoOnSave; }
void ImgBuffSetBurnMicInfo(PImgBuffer Buff, bool Value)
{
    Buff->bIsBurnMicroscopeInfoOnSave = Value;
}

// The flag is stored in any case; the panels are switched only when both hooks are installed, and
// only for images whose window is visible and exists.
void ImgBuffSetPnlFileVis(PImgBuffer Buff, bool Value)
{
    Buff->bIsPnlFileVis = Value;
    if (ImgWndHooks.IsVisible && ImgWndHooks.SetFilePanelVisible)
        for (int32_t I = 0; I < ImgCount(Buff); ++I)
            if (ImgWndHooks.IsVisible(Buff, I))
                if (TImgWnd *Wnd = ImgGetWnd(Buff, I))
                    ImgWndHooks.SetFilePanelVisible(Wnd, Value);
}

void ImgBuffSetRulerVisible(PImgBuffer Buff, bool Value)
{
    Buff->RulerViewProps.RulerVisible = Value;
    RulersChanged(Buff, false);
}

void ImgBuffSetRulerColor(PImgBuffer Buff, int32_t Value)
{
    Buff->RulerViewProps.RulerColor = Value;
    RulersChanged(Buff, true);
}

bool ImgBuffGetImgLegendVis(PImgBuffer Buff) { return Buff->bIsImgLegendVis; }

// The flag alone is not enough: the legend is also a tool type on each image, so those tools are
// shown or hidden with it.
void ImgBuffSetImgLegendVis(PImgBuffer Buff, bool Value)
{
    Buff->bIsImgLegendVis = Value;
    SetTypeVisibleOnAll(Buff, ttLegend, Value);
}

// ---- water mark ----

void ImgBuffSetWaterMarkAxis(PImgBuffer Buff, const TPoint &P1, const TPoint &P2, double Height)
{
    // Only the buffer's record changes; a water mark tool already on an image is not moved.
    Buff->WaterMarkAxisPos = {P1, P2};
    Buff->WaterMarkRectHeight = Height;
}

// Turns the axis about its midpoint into the direction of Mode, keeping its length, and fits the
// active image's water mark tool to it. From (0, 0)-(100, 0) to wmTopToDown: D = 100, E = 50, M =
// (50, 0), which gives (50, -50)-(50, 50). wmFree leaves the axis as it is and only records the
// mode.
void ImgBuffSetWaterMarkMode(PImgBuffer Buff, TWaterMarkMode Mode)
{
    if (Mode != wmFree) {
        TPoint P1 = Buff->WaterMarkAxisPos[0];
        TPoint P2 = Buff->WaterMarkAxisPos[1];
        const double D = PointDistance(P1, P2);
        const double E = D / 2;
        // M starts at P1, which is also the midpoint when both ends coincide.
        TPoint M = P1;
        GeoPointAlongF(P1, P2, E, M);
        const int32_t RoundE = NumRoundSat(E);
        const int32_t RoundD = NumRoundSat(D);
        switch (Mode) {
        case wmLeftToRight:
            // The second end is derived from the first by the full rounded length, not from M by
            // another half. For D = 5 the half is 2.5, and two rounded halves would add up to 4 or
            // 6 instead of 5.
            P1 = TPoint{M.X - RoundE, M.Y};
            P2 = TPoint{P1.X + RoundD, M.Y};
            break;
        case wmBottomToUp:
            // The opposite vertical direction has the same column, so exchanging the Y values
            // reverses the axis exactly. Repeated switching between the two therefore adds no
            // rounding drift.
            if (Buff->WaterMarkMode == wmTopToDown) {
                std::swap(P1.Y, P2.Y);
            } else {
                P1 = TPoint{M.X, M.Y + RoundE};
                P2 = TPoint{M.X, P1.Y - RoundD};
            }
            break;
        case wmTopToDown:
            if (Buff->WaterMarkMode == wmBottomToUp) {
                std::swap(P1.Y, P2.Y);
            } else {
                P1 = TPoint{M.X, M.Y - RoundE};
                P2 = TPoint{M.X, P1.Y + RoundD};
            }
            break;
        case wmFree:
            break;
        }

        // A buffer without images (or no active one) has no tool to fit.
        const int32_t I = Buff->iActImg;
        int32_t Tool = -1;
        if (ImgIndexValid(Buff, I) && ImgToolFindNext(Buff, I, ttWaterMark, -1, Tool)) {
            // The tool must hold the new ends before ToolLimitMoveBound is called, since that call
            // receives only the tool's index and no points.
            ImgToolSetDblPoint(Buff, I, Tool, 0, P1.X, P1.Y);
            ImgToolSetDblPoint(Buff, I, Tool, 1, P2.X, P2.Y);
            int32_t DX = 0;
            int32_t DY = 0;
            ToolLimitMoveBound(Buff, I, Tool, DX, DY);
            // Both ends move by the same amount, so length and direction survive. If (50,
            // -50)-(50, 50) comes back with DX = 0 and DY = 50, the axis becomes (50, 0)-(50,
            // 100).
            if (DX != 0 || DY != 0) {
                P1 = TPoint{P1.X + DX, P1.Y + DY};
                P2 = TPoint{P2.X + DX, P2.Y + DY};
                ImgToolSetDblPoint(Buff, I, Tool, 0, P1.X, P1.Y);
                ImgToolSetDblPoint(Buff, I, Tool, 1, P2.X, P2.Y);
                ImgToolSetOldPoints(Buff, I, Tool, P1, P2);
            }
            // A vertical axis has no slope; the coefficients then describe
            // the line x = B with K = 0.
            double K = 0;
            double B = 0;
            // Computed from the final ends, after any shift, so that the stored line matches the
            // points.
            GeoLineCoeffs(P1.X, P1.Y, P2.X, P2.Y, K, B);
            ImgToolSetLineCoeffA(Buff, I, Tool, 0, K);
            ImgToolSetLineCoeffB(Buff, I, Tool, 0, B);
            // Comes last, so that the other images receive the finished points and coefficients of
            // the active one.
            ImgToolSyncTypeToAll(Buff, I, ttWaterMark);
        }
        // Done also when the active image has no water mark tool; the axis is then kept without
        // having been limited.
        Buff->WaterMarkAxisPos = {P1, P2};
    }
    // Stored last, because the vertical cases above compare with the previous mode.
    Buff->WaterMarkMode = Mode;
}

QString ImgBuffGetWaterMarkText(PImgBuffer Buff) { return Buff->WaterMarkText; }

// Like the water mark font setters below, only stores the value and returns true; no redraw is
// requested here.
bool ImgBuffSetWaterMarkText(PImgBuffer Buff, const QString &Value)
{
    Buff->WaterMarkText = Value;
    return true;
}

QString ImgBuffGetWaterMarkFontName(PImgBuffer Buff) { return Buff->WaterMarkFontName; }

bool ImgBuffSetWaterMarkFontName(PImgBuffer Buff, const QString &Value)
{
    Buff->WaterMarkFontName = Value;
    return true;
}

int32_t ImgBuffGetWaterMarkFontSize(PImgBuffer Buff) { return Buff->WaterMarkFontSize; }

bool ImgBuffSetWaterMarkFontSize(PImgBuffer Buff, int32_t Value)
{
    Buff->WaterMarkFontSize = Value;
    return true;
}

bool ImgBuffSetWaterMarkFontStyle(PImgBuffer Buff, uint8_t Value)
{
    Buff->WaterMarkFontStyle = Value;
    return true;
}

int32_t ImgBuffGetWaterMarkFontColor(PImgBuffer Buff) { return Buff->WaterMarkFontColor; }

bool ImgBuffSetWaterMarkFontColor(PImgBuffer Buff, int32_t Value)
{
    Buff->WaterMarkFontColor = Value;
    return true;
}

// ---- tool legend ----

int32_t ImgBuffGetToolLegendFontColor(PImgBuffer Buff)
{
    return Buff->ToolLegendViewProps.ToolLegendFontColor;
}

// The tool legend setters store into ToolLegendViewProps without checking the value or notifying a
// window, and those returning bool give true.
bool ImgBuffSetToolLegendFontColor(PImgBuffer Buff, int32_t Value)
{
    Buff->ToolLegendViewProps.ToolLegendFontColor = Value;
    return true;
}

int32_t ImgBuffGetToolLegendBkgColor(PImgBuffer Buff)
{
    return Buff->ToolLegendViewProps.ToolLegendBkgColor;
}

bool ImgBuffSetToolLegendBkgColor(PImgBuffer Buff, int32_t Value)
{
    Buff->ToolLegendViewProps.ToolLegendBkgColor = Value;
    return true;
}

int32_t ImgBuffGetToolLegendFontSize(PImgBuffer Buff)
{
    return Buff->ToolLegendViewProps.ToolLegendFontSize;
}

bool ImgBuffSetToolLegendFontSize(PImgBuffer Buff, int32_t Value)
{
    Buff->ToolLegendViewProps.ToolLegendFontSize = Value;
    return true;
}

QString ImgBuffGetToolLegendFontName(PImgBuffer Buff)
{
    return Buff->ToolLegendViewProps.ToolLegendFontName;
}

bool ImgBuffSetToolLegendFontName(PImgBuffer Buff, const QString &Value)
{
    Buff->ToolLegendViewProps.ToolLegendFontName = Value;
    return true;
}

uint8_t ImgBuffGetToolLegendFontStyle(PImgBuffer Buff)
{
    return Buff->ToolLegendViewProps.ToolLegendFontStyle;
}

bool ImgBuffSetToolLegendFontStyle(PImgBuffer Buff, uint8_t Value)
{
    Buff->ToolLegendViewProps.ToolLegendFontStyle = Value;
    return true;
}

bool ImgBuffGetPaintToolLegend(PImgBuffer Buff)
{
    return Buff->ToolLegendViewProps.bIsPaintToolLegend;
}
void ImgBuffSetPaintToolLegend(PImgBuffer Buff, bool Value)
{
    Buff->ToolLegendViewProps.bIsPaintToolLegend = Value;
}

// The value comes back through the reference, unlike the neighbouring getter that returns its
// flag.
void ImgBuffGetPaintToolPrmName(PImgBuffer Buff, bool &Value)
{
    Value = Buff->ToolLegendViewProps.bIsPaintToolPrmName;
}

void ImgBuffSetPaintToolPrmName(PImgBuffer Buff, bool Value)
{
    Buff->ToolLegendViewProps.bIsPaintToolPrmName = Value;
}

void ImgBuffGetPaintToolValues(PImgBuffer Buff, bool &Len, bool &Area, bool &Sum)
{
    const TToolLegendViewProps &P = Buff->ToolLegendViewProps;
    Len = P.bIsPaintToolLen;
    Area = P.bIsPaintToolArea;
    Sum = P.bIsPaintToolSum;
}

// All three flags are overwritten together. To change one, read the others first with
// ImgBuffGetPaintToolValues and pass them back.
void ImgBuffSetPaintToolValues(PImgBuffer Buff, bool Len, bool Area, bool Sum)
{
    TToolLegendViewProps &P = Buff->ToolLegendViewProps;
    P.bIsPaintToolLen = Len;
    P.bIsPaintToolArea = Area;
    P.bIsPaintToolSum = Sum;
}

bool ImgBuffGetPaintToolLegUns(PImgBuffer Buff)
{
    return Buff->ToolLegendViewProps.bIsPaintToolLegUns;
}
void ImgBuffSetPaintToolLegUns(PImgBuffer Buff, bool Value)
{
    Buff->ToolLegendViewProps.bIsPaintToolLegUns = Value;
}
bool ImgBuffGetPaintToolWideParam(PImgBuffer Buff)
{
    return Buff->ToolLegendViewProps.bIsPaintToolWideParam;
}
void ImgBuffSetPaintToolWideParam(PImgBuffer Buff, bool Value)
{
    Buff->ToolLegendViewProps.bIsPaintToolWideParam = Value;
}

// ---- image legend ----

uint32_t ImgBuffGetImgLegendFontColor(PImgBuffer Buff) { return Buff->ImgLegendFontColor; }

// The image legend's font and colours lie directly in the buffer record, apart from those of the
// tool legend, so setting one legend leaves the other alone.
bool ImgBuffSetImgLegendFontColor(PImgBuffer Buff, uint32_t Value)
{
    Buff->ImgLegendFontColor = Value;
    return true;
}

uint32_t ImgBuffGetImgLegendBkgColor(PImgBuffer Buff) { return Buff->ImgLegendBkgColor; }

bool ImgBuffSetImgLegendBkgColor(PImgBuffer Buff, uint32_t Value)
{
    Buff->ImgLegendBkgColor = Value;
    return true;
}

int32_t ImgBuffGetImgLegendFontSize(PImgBuffer Buff) { return Buff->ImgLegendFontSize; }

bool ImgBuffSetImgLegendFontSize(PImgBuffer Buff, int32_t Value)
{
    Buff->ImgLegendFontSize = Value;
    return true;
}

QString ImgBuffGetImgLegendFontName(PImgBuffer Buff) { return Buff->ImgLegendFontName; }

bool ImgBuffSetImgLegendFontName(PImgBuffer Buff, const QString &Value)
{
    Buff->ImgLegendFontName = Value;
    return true;
}

uint8_t ImgBuffGetImgLegendFontStyle(PImgBuffer Buff) { return Buff->ImgLegendFontStyle; }

bool ImgBuffSetImgLegendFontStyle(PImgBuffer Buff, uint8_t Value)
{
    Buff->ImgLegendFontStyle = Value;
    return true;
}

// The mask is stored as given; its bits are not checked here, and the legend is not redrawn.
void ImgBuffSetImgLegendPrmsMask(PImgBuffer Buff, int32_t Value)
{
    Buff->ImgLegendPrmsMask = Value;
}
void ImgBuffSetImgLegendPosition(PImgBuffer Buff, const TPoint &Value)
{
    Buff->ImgLegendPosition = Value;
}

// ---- panels, zoom, threshold, glyph ----

bool ImgBuffGetToolPanelVis(PImgBuffer Buff) { return Buff->bVisibleToolPanel; }
bool ImgBuffGetModeToolPanelVis(PImgBuffer Buff) { return Buff->bVisibleModeToolPanel; }
void ImgBuffSetModeToolPanelVis(PImgBuffer Buff, bool Value)
{
    Buff->bVisibleModeToolPanel = Value;
}
bool ImgBuffGetSearchPanelVis(PImgBuffer Buff) { return Buff->bVisibleSearchPanel; }
bool ImgBuffGetBotPanelVis(PImgBuffer Buff) { return Buff->bVisibleBotPanel; }
void ImgBuffSetBotPanelVis(PImgBuffer Buff, bool Value) { Buff->bVisibleBotPanel = Value; }
bool ImgBuffGetZoomByWnd(PImgBuffer Buff) { return Buff->bIsZoomImgByWnd; }
void ImgBuffSetZoomByWnd(PImgBuffer Buff, bool Value) { Buff->bIsZoomImgByWnd = Value; }
bool ImgBuffIsThresholdMode(PImgBuffer Buff) { return Buff->bIsThresholdMode != 0; }
// The field takes a Bool32 value rather than a bool, which is why the getter compares it with 0.
void ImgBuffSetThresholdMode(PImgBuffer Buff, bool Value)
{
    Buff->bIsThresholdMode = Bool32(Value);
}
int32_t ImgBuffGetGlyphImg(PImgBuffer Buff) { return Buff->hGlyphImg; }

// ---------------------------------------------------------------------------
// Image settings.

bool ImgIsToolBkgVisible(PImgBuffer Buff, int32_t Index, int32_t ToolType)
{
    // An out-of-range type throws ERangeError instead of giving false; -1 is accepted and reads
    // the entry ahead of the real types.
    return ToolBkgEntry(Buff, Index, ToolType) != 0;
}

void ImgSetToolBkgVisible(PImgBuffer Buff, int32_t Index, int32_t ToolType, bool Value)
{
    ToolBkgEntry(Buff, Index, ToolType) = Bool32(Value);
    // Setting a single type also clears the entry of type -1, so that entry does not outlive an
    // individual choice.
    ToolBkgEntry(Buff, Index, -1) = 0;
}

// A flag of its own, independent of the entries per tool type that ImgIsToolBkgVisible reads.
bool ImgGetBkgVisTools(PImgBuffer Buff, int32_t Index)
{
    return ImgSlot(Buff, Index).OprHdrImg.BkgVisTools;
}
void ImgSetBkgVisTools(PImgBuffer Buff, int32_t Index, bool Value)
{
    ImgSlot(Buff, Index).OprHdrImg.BkgVisTools = Value;
}

uint32_t ImgGetToolTypeColor(PImgBuffer Buff, int32_t Index, int32_t ToolType)
{
    return ToolColorEntry(Buff, Index, ToolType);
}

// Stores into the image's own table, so other images keep their colour for the type. A type
// outside the table throws ERangeError.
void ImgSetToolTypeColor(PImgBuffer Buff, int32_t Index, int32_t ToolType, uint32_t Value)
{
    ToolColorEntry(Buff, Index, ToolType) = Value;
}

// Generates the getter and setter of one size switch. Kind is pasted into both function names and
// the field name, so Rect gives ImgIsSizeRectEnable, ImgSetSizeRectEnable and the field
// bIsSizeRectEnable.
#define IMG_SIZE_ENABLE(Kind)                                                                      \
    bool ImgIsSize##Kind##Enable(PImgBuffer Buff, int32_t Index)                                   \
    {                                                                                              \
        return ImgSlot(Buff, Index).OprHdrImg.bIsSize##Kind##Enable != 0;                          \
    }                                                                                              \
    void ImgSetSize##Kind##Enable(PImgBuffer Buff, int32_t Index, bool Value)                      \
    {                                                                                              \
        ImgSlot(Buff, Index).OprHdrImg.bIsSize##Kind##Enable = Bool32(Value);                      \
    }

// A further kind needs a field of the matching name in the image header before it can be added to
// this list.
IMG_SIZE_ENABLE(Rect)
IMG_SIZE_ENABLE(Circle)
IMG_SIZE_ENABLE(Line)
IMG_SIZE_ENABLE(LnStripe)
IMG_SIZE_ENABLE(Polygon)
IMG_SIZE_ENABLE(Polyline)
IMG_SIZE_ENABLE(Sector)
IMG_SIZE_ENABLE(DblCircle)
IMG_SIZE_ENABLE(Ellipse)
#undef IMG_SIZE_ENABLE

bool ImgGetToolModeBtn(PImgBuffer Buff, int32_t Index, tToolTBButtons *&Buttons)
{
    // Cleared first, so a caller that ignores the result gets null for an invalid index. On
    // success the pointer leads into the image's entry in ImgArr and is valid no longer than that
    // entry.
    Buttons = nullptr;
    if (!ImgIndexValid(Buff, Index))
        return false;
    Buttons = &Buff->ImgArr[size_t(Index)].OprHdrImg.ToolModeBtn;
    return true;
}

uint32_t ImgGetOverlayColor(PImgBuffer Buff, int32_t Index)
{
    // An invalid index is answered with clNone, so the result alone does not tell it from an image
    // whose colour is clNone.
    if (!ImgIndexValid(Buff, Index))
        return clNone;
    return Buff->ImgArr[size_t(Index)].OprHdrImg.OverlayColor;
}

bool ImgSetOverlayColor(PImgBuffer Buff, int32_t Index, uint32_t Value)
{
    if (!ImgIndexValid(Buff, Index))
        return false;
    Buff->ImgArr[size_t(Index)].OprHdrImg.OverlayColor = Value;
    return true;
}

// ---------------------------------------------------------------------------
// Spectrum window.

bool (*ImgSpcWndVisibleHook)(int32_t Viewer) = nullptr;
// Both hooks are plain function pointers and null until installed; the spectrum window and its
// cursors then count as not visible.
bool (*ImgSpcCursorVisibleHook)(int32_t Viewer, int32_t Cursor) = nullptr;

bool ImgBuffSpcWndVisible(PImgBuffer Buff) { return ImgSpcWndVisibleHook && ImgSpcWndVisibleHook(Buff->nSpcWnd); }

bool ImgBuffSpcCursorVisible(PImgBuffer Buff, int32_t Cursor)
{
    return ImgSpcCursorVisibleHook && ImgSpcCursorVisibleHook(Buff->nSpcWnd, Cursor);
}

bool ImgSpcPreviewActive() { return false; }

// ---------------------------------------------------------------------------
// Microscope-information block.

QString EmInfoGetFontName() { return MicroscopeInfoView.FontName; }
// Changes the one program-wide view record and requests no redraw.
void EmInfoSetFontName(const QString &Value) { MicroscopeInfoView.FontName = Value; }
int32_t EmInfoGetFontSize() { return MicroscopeInfoView.FontSize; }
void EmInfoSetFontSize(int32_t Value) { MicroscopeInfoView.FontSize = Value; }

// Generates the getter and setter of one overlay switch. The buffer and index parameters are
// unnamed because they are ignored: the switches hold for the whole program, so a change made
// through one image applies to all.
#define EMINFO_SHOW(Name, Field)                                                                   \
    bool EmInfoGetShow##Name(PImgBuffer, int32_t) { return MicroscopeInfoView.Field; }             \
    void EmInfoSetShow##Name(PImgBuffer, int32_t, bool Value) { MicroscopeInfoView.Field = Value; }

EMINFO_SHOW(ImgName, bShowImgName)
EMINFO_SHOW(Operator, bShowOperator)
EMINFO_SHOW(Specimen, bShowSpecimen)
EMINFO_SHOW(MicName, bShowMicroscopeName)
EMINFO_SHOW(Date, bShowDate)
EMINFO_SHOW(Time, bShowTime)
EMINFO_SHOW(Magn, bShowMagnification)
EMINFO_SHOW(HighVoltage, bShowHighVoltage)
EMINFO_SHOW(EnergyLoss, bShowEnergyLoss)
EMINFO_SHOW(MetricLine, bShowMetricLine)
EMINFO_SHOW(Comment, bShowComment)
EMINFO_SHOW(Logo, bShowLogo)
#undef EMINFO_SHOW

QString EmInfoGetLogoName() { return EmInfoLogoName; }
// Stores the name only; EmInfoLogo keeps its current picture.
void EmInfoSetLogoName(const QString &Value) { EmInfoLogoName = Value; }

int32_t EmInfoCountShown()
{
    const TMicroscopeInfoView &V = MicroscopeInfoView;
    int32_t N = 0;
    // The logo switch is left out of the count, so an overlay showing nothing but the logo gives
    // 0.
    for (bool On : {V.bShowImgName, V.bShowOperator, V.bShowHighVoltage, V.bShowMicroscopeName,
                    V.bShowDate, V.bShowTime, V.bShowMagnification, V.bShowEnergyLoss,
                    V.bShowMetricLine, V.bShowComment, V.bShowSpecimen})
        N += On ? 1 : 0;
    return N;
}

// Neither the comment nor the logo switch counts here. With only the comment on, this gives false
// although EmInfoCountShown gives 1.
bool EmInfoAnyShown()
{
    const TMicroscopeInfoView &V = MicroscopeInfoView;
    return V.bShowOperator || V.bShowImgName || V.bShowMicroscopeName || V.bShowDate ||
           V.bShowTime || V.bShowMagnification || V.bShowHighVoltage || V.bShowEnergyLoss ||
           V.bShowMetricLine || V.bShowSpecimen;
}

// Takes effect only for a buffer with the active buffer's name; calls for other buffers, or
// without an active one, are ignored.
void ImgBuffSetTemImgVisible(PImgBuffer Buff, bool Value)
{
    if (Buff && ActImgBuff && SameName(Buff->NameBuff, ActImgBuff->NameBuff))
        EmInfoVisibleTEMimg = Value;
}

// Needs the overlay flag as well as the matching name, so the active buffer itself gives false
// while the flag is off.
bool ImgBuffIsActive(PImgBuffer Buff)
{
    return EmInfoVisibleTEMimg && Buff && ActImgBuff &&
           SameName(Buff->NameBuff, ActImgBuff->NameBuff);
}

TEmInfoSettings EmInfoGetSettings()
{
    // The values are given by position and must follow the member order of TEmInfoSettings.
    return TEmInfoSettings{MicroscopeInfoView, EmInfoVisibleTEMimg, EmInfoLogoName};
}

void EmInfoSetSettings(const TEmInfoSettings &S)
{
    TMicroscopeInfoView V = S.View;
    // These two switches keep their current state whatever S holds; they are not part of the
    // stored settings either.
    V.bShowOperator = MicroscopeInfoView.bShowOperator;
    V.bShowSpecimen = MicroscopeInfoView.bShowSpecimen;
    MicroscopeInfoView = V;
    EmInfoVisibleTEMimg = S.VisibleTEMimg;
    EmInfoLogoName = S.LogoName;
}

// S must come in filled, since its present values serve as the defaults for the reads. If the node
// does not exist, S is left untouched and the result is false.
bool EmInfoReadXML(const TXMLConfig &Cfg, const QString &stRoot, TEmInfoSettings &S)
{
    const QString Path = TemPath(stRoot);
    if (!Cfg.IsRootExist(Path))
        return false;
    TMicroscopeInfoView &V = S.View;
    // Reads go into B rather than straight into the field, because the field itself is passed as
    // the default.
    bool B = false;
    Cfg.GetData(Path, QStringLiteral("VisibleTEMimg"), QString(), B, S.VisibleTEMimg);
    S.VisibleTEMimg = B;
    XMLReadFields(Cfg, Path, V, StoredSwitches);
    XMLReadFields(Cfg, Path, V, StoredFontName);
    XMLReadFields(Cfg, Path, V, StoredFontSize);
    Cfg.GetData(Path, QStringLiteral("Logo"), QStringLiteral("Visible"), B, V.bShowLogo);
    V.bShowLogo = B;
    // LogoName is both target and default here, so the default is passed as a copy that writing to
    // the target cannot alter.
    Cfg.GetData(Path, QStringLiteral("Logo"), QStringLiteral("Name"), S.LogoName,
                QString(S.LogoName));
    return true;
}

bool EmInfoWriteXML(TXMLConfig &Cfg, const QString &stRoot, const TEmInfoSettings &S)
{
    const QString Path = TemPath(stRoot);
    const TMicroscopeInfoView &V = S.View;
    bool Ok = Cfg.PutData(Path, QStringLiteral("VisibleTEMimg"), QString(), S.VisibleTEMimg, true);
    // The write stands to the left of && so that it runs even after an earlier failure. With the
    // operands exchanged, the first failure would suppress the writes that follow.
    Ok = XMLWriteFields(Cfg, Path, V, StoredSwitches) && Ok;
    Ok = Cfg.PutData(Path, QStringLiteral("Logo"), QStringLiteral("Visible"), bool(V.bShowLogo),
                     true) &&
         Ok;
    Ok = Cfg.PutData(Path, QStringLiteral("Logo"), QStringLiteral("Name"), S.LogoName, true) && Ok;
    Ok = XMLWriteFields(Cfg, Path, V, StoredFontName) && Ok;
    Ok = XMLWriteFields(Cfg, Path, V, StoredFontSize) && Ok;
    return Ok;
}

bool EmInfoReadXML(const TXMLConfig &Cfg, const QString &stRoot)
{
    // Starting from the current settings gives the reader its defaults. The globals are assigned
    // only after a successful read, so a configuration without the node changes nothing.
    TEmInfoSettings S = EmInfoGetSettings();
    if (!EmInfoReadXML(Cfg, stRoot, S))
        return false;
    EmInfoSetSettings(S);
    return true;
}

bool EmInfoWriteXML(TXMLConfig &Cfg, const QString &stRoot)
{
    // Writes a snapshot of the globals; changes made afterwards need another call.
    return EmInfoWriteXML(Cfg, stRoot, EmInfoGetSettings());
}

// ---------------------------------------------------------------------------
// Readout.

void ImgMicInfoToTextBuffer(PImgBuffer Buff, int32_t Index, bool Clear)
{
    if (!ImgIndexValid(Buff, Index))
        return;
    QString Line;
    // Joins the info strings of the three text kinds into one line, each followed by a space.
    // Without the InfoTexts hook the strings stay empty and the line is just three spaces.
    for (int32_t TextKind = 0; TextKind <= 2; ++TextKind) {
        // Declared inside the loop so that a kind the hook leaves unset does not repeat the text
        // of the one before.
        QString Text;
        QString Info;
        if (ImgWndHooks.InfoTexts)
            ImgWndHooks.InfoTexts(Buff, Index, 0, TextKind, Text, Info);
        Line += Info + QLatin1Char(' ');
    }
    ImgTextWndAddLine(Line, Clear ? TImgTextClear::Clear : TImgTextClear::Keep);
}

void (*ImgTextWndAddLineHook)(const QString &Line, TImgTextClear Clear) = nullptr;

// While no hook is installed the line is dropped, and a Clear request is lost with it.
void ImgTextWndAddLine(const QString &Line, TImgTextClear Clear)
{
    if (ImgTextWndAddLineHook)
        ImgTextWndAddLineHook(Line, Clear);
}
