// Capturing the working state into the active configuration and making a
// configuration the working state.
#include "app/Config_U.h"

#include "app/Config_U_Tables.h"
#include "app/Main_U.h"
#include "app/ProgMain.h"
#include "core/Events_H.h"
#include "core/Format_L.h"
#include "core/ImgToolMode_H.h"
#include "database/DBConfig_L.h"
#include "gallery/ImgBuffWnd_L.h"
#include "gallery/ImgBuff_F.h"
#include "gallery/ImgBuff_U.h"
#include "gallery/ImgInfo_U.h"
#include "gallery/ImgTreeGallery_U.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagebuffer/ImgZoom_L.h"
#include "imagebuffer/Img_L.h"
#include "imagewindow/ImgWndSwitches_U.h"
#include "imagewindow/ImgWnd_U.h"
#include "measure/MeasureParams_L.h"
#include "measure/MeasureSettings_U.h"
#include "panorama/PanormConfig_L.h"
#include "print/PrintSettings_L.h"
#include "services/EventProc_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Msg_L.h"
#include "services/ProgVersion_L.h"
#include "services/WndFunc_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "tools/ImgTool_L.h"
#include "tools/ImgTools_U.h"

#include <QtCore/QBuffer>
#include <QtCore/QFileInfo>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <algorithm>

namespace {

// The record's 32-bit switches hold -1 for true and 0 for false. CfgApply turns them back with a
// test against 0, so a file value of 1 counts as true as well.
int32_t B32(bool B) { return B ? -1 : 0; }

intptr_t CfgCommonServer()
{
    return EvtRegisterServer(QString::fromLatin1(EvtNameCommonServer));
}

// Checks the buffer before asking for its image count, so a null buffer simply gives false. Stored
// image indexes pass through here because a record may have been captured when the buffer held
// more images than it does now.
bool CfgIsIndexOf(PImgBuffer Buff, int32_t i) { return Buff && i >= 0 && i < ImgListCount(Buff); }

// The header's tool type becomes the image's current one, its first tool of
// that type active.
void CfgRestoreTool(PImgBuffer Buff, int32_t i, const Config_H::tWndHdr &H)
{
    // A type outside 0..CfgToolBtnCount-1 leaves the image on its present tool.
    if (H.CurrToolType >= 0 && H.CurrToolType < CfgToolBtnCount)
        ImgToolSetCurrType(Buff, i, H.CurrToolType, -1);
}

// A magnifier the image has takes the header's placement, when it was
// placed, and its visibility.
void CfgRestoreMagnifier(PImgBuffer Buff, int32_t i, const Config_H::tWndHdr &H)
{
    // Called after the window has been created and placed. An image without a magnifier does not
    // get one here; its stored placement is then ignored.
    QWidget *Magn = ImgWndGetMagnifier(Buff, i);
    if (!Magn)
        return;
    // INT32_MAX in either coordinate marks a header whose magnifier was never placed, and an empty
    // size is refused too. The magnifier then stays where it is, but still takes the visibility
    // below.
    if (H.MagnLeft != INT32_MAX && H.MagnTop != INT32_MAX && H.MagnWidth > 0 && H.MagnHeight > 0) {
        Magn->move(H.MagnLeft, H.MagnTop);
        Magn->resize(H.MagnWidth, H.MagnHeight);
    }
    Magn->setVisible(H.MagnVis != 0);
}

// The panel switches of the record and of the main window, in the order
// they are applied.
struct TCfgPanelPair {
    // Pointers to members let one table serve both directions: CfgStoreActive copies Live to Field
    // through B32, CfgApply copies Field to Live with a test against 0.
    int32_t tConfigProg::*Field;
    bool TMainPanelSwitches::*Live;
};
// A switch missing from this table is neither captured nor applied by the two loops, so a new
// panel needs its row here. Each row must pair a record field with its own live switch, as the
// compiler cannot notice two swapped rows.
const TCfgPanelPair CfgPanelPairs[] = {
    {&tConfigProg::fTimeLapseVisible, &TMainPanelSwitches::TimeLapse},
    {&tConfigProg::fRunScanToolVisible, &TMainPanelSwitches::RunScanTool},
    {&tConfigProg::fWhiteBalanceVisible, &TMainPanelSwitches::WhiteBalance},
    {&tConfigProg::fResolutionVisible, &TMainPanelSwitches::Resolution},
    {&tConfigProg::fGammaCorrectnVisible, &TMainPanelSwitches::GammaCorrectn},
    {&tConfigProg::fScanToolVisible, &TMainPanelSwitches::ScanTool},
    {&tConfigProg::fRoiToolVisible, &TMainPanelSwitches::RoiTool},
    {&tConfigProg::fExpToolVisible, &TMainPanelSwitches::ExpTool},
    {&tConfigProg::fAutoExpToolVisible, &TMainPanelSwitches::AutoExpTool},
    {&tConfigProg::fAccumulnToolVisible, &TMainPanelSwitches::AccumulnTool},
    {&tConfigProg::fNegToolVisible, &TMainPanelSwitches::NegTool},
    {&tConfigProg::fFFTToolVisible, &TMainPanelSwitches::FFTTool},
    {&tConfigProg::fCorrectnToolVisible, &TMainPanelSwitches::CorrectnTool},
    {&tConfigProg::fMagnifToolVisible, &TMainPanelSwitches::MagnifTool},
    {&tConfigProg::fHighVoltageVisible, &TMainPanelSwitches::HighVoltage},
    {&tConfigProg::fTEMModeVisible, &TMainPanelSwitches::TEMMode},
    {&tConfigProg::cfg_BeamBlankerCtrlVis, &TMainPanelSwitches::BeamBlankerCtrl},
    {&tConfigProg::cfg_ScriptBtnPanelVis, &TMainPanelSwitches::ScriptBtnPanel},
    {&tConfigProg::fConfignToolVisible, &TMainPanelSwitches::ConfignTool},
    {&tConfigProg::fColorBalanceVisible, &TMainPanelSwitches::ColorBalance},
    {&tConfigProg::fRuleVisible, &TMainPanelSwitches::Rule},
};

// The Buffers window's switches and their appliers, in applying order.
struct TCfgBuffWndPair {
    int32_t tConfigProg::*Field;
    // Applying goes through a setter function, not a plain assignment as with the main window's
    // panels.
    void (*Apply)(bool);
    // A function instead of a member pointer, because the live values do not all sit in one
    // structure: the last row reads ImgListShowPreview, the others ImgBuffWndSwitches.
    bool (*Get)();
};
const TCfgBuffWndPair CfgBuffWndPairs[] = {
    {&tConfigProg::fPreviewBtnToolVisible, ImgBuffWndSetPreviewBtnVisible, [] { return ImgBuffWndSwitches.PreviewBtnVisible; }},
    {&tConfigProg::fNameVisible, ImgBuffWndSetNameVisible, [] { return ImgBuffWndSwitches.NameVisible; }},
    {&tConfigProg::fHistogToolVisible, ImgBuffWndSetHistogVisible, [] { return ImgBuffWndSwitches.HistogVisible; }},
    {&tConfigProg::fPercentToolVisible, ImgBuffWndSetPercentVisible, [] { return ImgBuffWndSwitches.PercentVisible; }},
    {&tConfigProg::fMinMaxHistToolVisible, ImgBuffWndSetMinMaxHistVisible, [] { return ImgBuffWndSwitches.MinMaxHistVisible; }},
    {&tConfigProg::fMinMaxHistCtrlVisible, ImgBuffWndSetMinMaxCtrlVisible, [] { return ImgBuffWndSwitches.MinMaxCtrlVisible; }},
    {&tConfigProg::fCalcToolVisible, ImgBuffWndSetCalcVisible, [] { return ImgBuffWndSwitches.CalcVisible; }},
    {&tConfigProg::fSpcPreviewToolVisible, ImgBuffWndSetSpcPreviewVisible, [] { return ImgBuffWndSwitches.SpcPreviewVisible; }},
    {&tConfigProg::cfgShowPreviewInImgList, ImgBuffWndSetPreviewInList, [] { return ImgListShowPreview; }},
};

// Print settings and the record's fields.
struct TCfgPrintBool {
    int32_t tConfigProg::*Field;
    bool TPrintSettings::*Live;
};
// Used in both directions like the panel table: B32 on capture, a test against 0 on applying. The
// four margins are numbers and are copied one by one beside the loops.
const TCfgPrintBool CfgPrintBools[] = {
    {&tConfigProg::cfg_PrintTitle, &TPrintSettings::Title},
    {&tConfigProg::cfg_PrintDateTime, &TPrintSettings::DateTime},
    {&tConfigProg::cfg_PrintCommInfo, &TPrintSettings::CommInfo},
    {&tConfigProg::cfg_PrintSpecInfo, &TPrintSettings::SpecInfo},
    {&tConfigProg::cfg_PrintSpecInfo2, &TPrintSettings::SpecInfo2},
    {&tConfigProg::cfg_PrintComments, &TPrintSettings::Comments},
};

// The scan settings a configuration carries (all but the image indexes and
// zoom, which come from the main buffer).
void CfgScanFromLive(tScanPrm &S)
{
    // cfgAverageInStripe is not copied here either. CfgStoreActive takes it from the main buffer,
    // together with the two image indexes and the zoom.
    const tScanPrm &L = MainScanSettings;
    S.cfgCyclingScanMode = L.cfgCyclingScanMode;
    S.cfgScanStartMode = L.cfgScanStartMode;
    S.cfgSynhronizeScan = L.cfgSynhronizeScan;
    S.cfgScanLimitMode = L.cfgScanLimitMode;
    S.cfgScanLimit = L.cfgScanLimit;
    S.cfgScanSumMode = L.cfgScanSumMode;
    S.cfgScanAvrgMode = L.cfgScanAvrgMode;
    S.cfgRotateOnScanMode = L.cfgRotateOnScanMode;
    S.cfgFlipOnScanMode = L.cfgFlipOnScanMode;
    S.cfgFirstColumnCorr = L.cfgFirstColumnCorr;
    S.cfgDoPixelCorr = L.cfgDoPixelCorr;
    S.cfgHardMode = L.cfgHardMode;
    S.cfgOnChangeSearchCommand = L.cfgOnChangeSearchCommand;
    S.cfgSearchVisible = L.cfgSearchVisible;
}

// Encodes the logo as BMP bytes held in memory. CfgApply decodes with the same format name, so
// both places must change together. A null image gives an empty array, which CfgApply treats as no
// logo.
QByteArray CfgLogoToStream(const QImage &Logo)
{
    QByteArray Bytes;
    if (Logo.isNull())
        return Bytes;
    // The buffer writes straight into Bytes, which therefore has to be declared first and outlive
    // it.
    QBuffer B(&Bytes);
    B.open(QIODevice::WriteOnly);
    Logo.save(&B, "BMP");
    return Bytes;
}

} // namespace

// ---------------------------------------------------------------------------
// Window headers

void WndHdrFromForm(QWidget *Form, const QByteArray &Name, Config_H::tWndHdr &Hdr, int32_t ZoomCode)
{
    // Leaves the header wholly untouched without a form, so values the caller put in beforehand
    // survive.
    if (!Form)
        return;
    Hdr.x = Form->x();
    Hdr.y = Form->y();
    Hdr.w = Form->width();
    Hdr.h = Form->height();
    // Forms that ImgWndFormGetTagScroll does not handle keep their tag in the dynamic property
    // "Tag". An unset property reads as 0, and such forms get scroll positions of 0.
    if (!ImgWndFormGetTagScroll(Form, Hdr.t, Hdr.hp, Hdr.vp)) {
        Hdr.t = Form->property("Tag").toInt();
        Hdr.hp = Hdr.vp = 0;
    }
    Hdr.vs = B32(Form->isVisible());
    const Qt::WindowStates S = Form->windowState();
    // Minimised is tested first, so a form that is both minimised and maximised is stored as 1 and
    // comes back minimised.
    Hdr.ws = (S & Qt::WindowMinimized) ? 1 : (S & Qt::WindowMaximized) ? 2 : 0;
    Hdr.Name = Name;
    Hdr.zc = ZoomCode;
}

void WndHdrToForm(QWidget *Form, const Config_H::tWndHdr &Hdr)
{
    // A header with no width or height was never filled from a form; applying it would shrink the
    // window to nothing at the position it happens to hold.
    if (!Form || Hdr.w <= 0 || Hdr.h <= 0)
        return;
    Form->move(Hdr.x, Hdr.y);
    Form->resize(Hdr.w, Hdr.h);
    // The same two ways as in WndHdrFromForm, so a tag is put back where it was read from.
    if (!ImgWndFormSetTagScroll(Form, Hdr.t, Hdr.hp, Hdr.vp))
        Form->setProperty("Tag", Hdr.t);
    // Clears just the two flags the header describes and keeps the others, such as full screen. A
    // stored state of 0, or a value other than 1 and 2, thus ends as not minimised and not
    // maximised.
    Qt::WindowStates S = Form->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (Hdr.ws == 1)
        S |= Qt::WindowMinimized;
    else if (Hdr.ws == 2)
        S |= Qt::WindowMaximized;
    // On a form that is still hidden Qt keeps the state and uses it when the form is shown, so
    // callers may place a window first and show it afterwards.
    Form->setWindowState(S);
}

// ---------------------------------------------------------------------------
// Capturing

void CfgStoreActive(bool Write, bool AsDefault)
{
    // Fills the active record field by field from the live globals, the main buffer and the
    // windows. Without an active record nothing happens, and the settings files are not written
    // even when Write is set.
    tConfigProg *R = CfgActive();
    if (!R)
        return;
    PImgBuffer M = &MainImgBuff;
    // A captured record counts as valid and ready whatever it was before, since it now mirrors a
    // running state. CfgApply takes ConfigReady back after the capture it makes itself.
    R->ConfigValid = -1;
    R->ConfigReady = -1;
    R->cfgPromptSaveOnCalibrate = MainCfgSettings.PromptSaveOnCalibrate;
    R->cfgDefMetricUnit = DefMetricUnit;

    // Scan
    CfgScanFromLive(R->ScanPrm);
    R->ScanPrm.iScanImgBuff = ImgBuffGetScanImg(M);
    R->ScanPrm.iActImgBuff = ImgBuffGetActive(M);
    // The zoom is asked for only when the active index names an existing image; an empty buffer
    // stores 0.
    R->ScanPrm.iZoomActImgBuff = CfgIsIndexOf(M, R->ScanPrm.iActImgBuff) ? ImgGetZoom(M, R->ScanPrm.iActImgBuff) : 0;
    R->ScanPrm.cfgAverageInStripe = M->AverageInStripe;
    R->cfg_ExpMinPercents = MainCfgSettings.ExpMinPercents;
    R->cfg_ExpMaxPercents = MainCfgSettings.ExpMaxPercents;
    R->cfgShiftBitsNum = MainCfgSettings.ShiftBitsNum;
    R->cfgMakeGammaCorr = MainCfgSettings.MakeGammaCorr;
    R->cfg_WhiteBalanceRadius = MainCfgSettings.WhiteBalanceRadius;

    // Panels
    for (const TCfgPanelPair &P : CfgPanelPairs)
        R->*P.Field = B32(MainPanels.*P.Live);
    R->cfgModeToolVisible = M->bVisibleModeToolPanel;
    R->cfgBrightnessToolVisible = M->bVisibleBotPanel;
    for (const TCfgBuffWndPair &P : CfgBuffWndPairs)
        R->*P.Field = B32(P.Get());
    R->ImgWndToolBtnVis = M->VisBtnToolsWnd;
    R->cfgClearAllImgOnResizeBuff = M->ClearAllImgOnResizeBuff;
    R->cfgClearGraphBuffOnChangeCfg = M->ClearGraphBuffOnChangeCfg;
    R->cfgSetSizeAllImgAsCCD = M->SetSizeAllImgAsCCD;
    R->cfgContrastMode = M->ContrastMode;
    R->cfgRestoreScanPosOnChangeCfg = M->RestoreScanPosOnChangeCfg;
    R->cfgIsZoomImgByWnd = M->bIsZoomImgByWnd;
    R->cfgGraphBufferVisible = B32(ImgBuffWndSwitches.GraphBufferVisible);
    // Has to be set before the image-window loop further down, which reads it to decide how many
    // headers to keep.
    R->SingleImgWnd = B32(ImgBuffIsSingleForm(M));
    R->cfgVisibleIndexesPanel = B32(M->bVisibleIndexesPanel);
    R->cfgImgBuffDataType = M->iDataType;

    // Overlay and status bar
    CfgFromEmInfo(*R, EmInfoGetSettings());
    R->cfgImgStatusMagnVis = B32(ImgStatusView.Magn);
    R->cfgImgStatusHVVis = B32(ImgStatusView.HighVoltage);
    R->cfgImgStatusEnLossVis = B32(ImgStatusView.EnergyLoss);
    R->cfgImgStatusToolInfoVis = B32(ImgStatusView.ToolInfo);

    // Legend and water mark
    R->cfg_ImgLegendBkgColor = int32_t(M->ImgLegendBkgColor);
    R->cfg_ImgLegendFontName = M->ImgLegendFontName;
    R->cfg_ImgLegendFontSize = M->ImgLegendFontSize;
    R->cfg_ImgLegendFontStyle = M->ImgLegendFontStyle;
    R->cfg_ImgLegendFontColor = int32_t(M->ImgLegendFontColor);
    R->cfg_ImgLegendPrmMask = M->ImgLegendPrmsMask;
    R->cfg_ImgLegendPosition = M->ImgLegendPosition;
    R->cfg_OprImgLegendVisible = B32(M->bIsImgLegendVis);
    R->cfg_WaterMarkText = M->WaterMarkText;
    R->cfg_WaterMarkFontName = M->WaterMarkFontName;
    R->cfg_WaterMarkFontStyle = M->WaterMarkFontStyle;
    R->cfg_WaterMarkFontColor = M->WaterMarkFontColor;
    R->cfg_WaterMarkFontSize = M->WaterMarkFontSize;
    R->cfg_WaterMarkAxisPos = M->WaterMarkAxisPos;
    R->cfg_WaterMarkHeight = M->WaterMarkRectHeight;
    R->cfg_WaterMarkStyle = M->WaterMarkStyle;
    R->cfg_WaterMarkAutoBurn = M->WaterMarkAutoBurn;
    R->cfg_WaterMarkDrawBkg = M->WaterMarkDrawBkg;
    R->cfg_WaterMarkMode = M->WaterMarkMode;
    R->cfg_BurnScaleOnSave = B32(M->bIsBurnScaleOnSave);
    R->cfg_PnlFileVisible = B32(M->bIsPnlFileVis);
    R->cfg_SpcBufferHeight = ImgBuffWndSwitches.GraphPanelHeight;

    // Printing
    R->cfg_LeftMargin = PrintSettings.LeftMargin;
    R->cfg_RightMargin = PrintSettings.RightMargin;
    R->cfg_TopMargin = PrintSettings.TopMargin;
    R->cfg_BottomMargin = PrintSettings.BottomMargin;
    for (const TCfgPrintBool &P : CfgPrintBools)
        R->*P.Field = B32(PrintSettings.*P.Live);

    // Marker defaults and tools of the main buffer
    const tImgToolState &T = *ImgToolStateGet();
    R->cfg_ColorMarkerTool = int32_t(T.MarkerColor);
    R->cfg_ColorBkgMarkerTool = int32_t(T.MarkerBkgColor);
    R->cfg_ColorFntMarkerTool = int32_t(T.MarkerFontColor);
    R->cfg_MarkerFontName = T.MarkerFontName;
    R->cfg_MarkerFontSize = T.MarkerFontSize;
    R->cfg_MarkerFontStyle = T.MarkerFontStyle;
    R->cfg_MarkerBkgVisible = T.MarkerBkgVisible;
    R->cfg_MarkerBorderVisible = T.MarkerBorderVisible;
    R->cfg_MarkerTextVisible = T.MarkerTextVisible;
    R->cfg_MarkerPntVisible = T.MarkerPntVisible;
    R->cfg_MarkerPntFill = T.MarkerPntFill;
    R->cfg_MarkerPntWidth = T.MarkerPntWidth;
    R->cfgPolylineMode = M->ToolPolylineDefType;
    R->cfgToolsHistoryMaxSize = M->nToolsHistoryMaxSize;
    R->cfgCenterLocked = M->bCenterLocked;
    // A negative result, meaning the current buffer has no place in the list, is stored as 0, the
    // first buffer.
    R->cfgActBuffInd = std::max(ImgBuffListIndexOf(ActImgBuff), 0);
    R->cfg_ImgWndSynchMode = B32(MainCfgSettings.ImgWndSynchMode);
    R->cfg_DefCursorType = T.DefCursorType;
    R->cfgMassStorageFolder = MainCfgSettings.MassStorageFolder;
    R->cfgOprBuffToolsBtnVisible = OprBuffToolBtnVisible;
    R->cfgFftBuffToolsBtnVisible = FftBuffToolBtnVisible;
    R->cfgSingleToolButtonWndMode = MainCfgSettings.SingleToolButtonWndMode;
    // Runs before the fields below are read from ImgInfoSettings. CfgApply goes the opposite way:
    // it fills ImgInfoSettings first and calls ImgInfoRestoreFromConfig later.
    ImgInfoStoreToConfig();
    R->cfgInfoGeneralExpanded = ImgInfoSettings.GeneralExpanded;
    R->cfgInfoSpecialExpanded = ImgInfoSettings.SpecialExpanded;
    R->cfgInfoEftemExpanded = ImgInfoSettings.EftemExpanded;
    R->cfgInfoCommentHeight = ImgInfoSettings.CommentHeight;
    R->cfg_MagnValue = MainCfgSettings.MagnValue;
    R->cfg_CamLenValue = MainCfgSettings.CamLenValue;
    R->cfg_ImagingMode = MainCfgSettings.ImagingMode;
    R->cfg_HighVoltage = MainCfgSettings.HighVoltage;
    R->cfgMeasureCaptionVis = MeasureGetCopyCaptions();
    R->cfgMeasureStatCalcVis = MeasureGetCalcStatistic();
    // The first two rows of CfgMeasureKeys do not belong to the summary parameters, hence the
    // offset: MeasureSummaryKeys[0] pairs with row 2, [1] with row 3. Both tables must keep the
    // same order, here and in CfgApply.
    for (size_t k = 0; k < MeasureSummaryKeys.size(); ++k)
        R->*CfgMeasureKeys[k + 2].Field = MeasureGetSummaryParam(QLatin1String(MeasureSummaryKeys[k]));
    const int32_t Act = ImgBuffGetActive(M);
    // The active image speaks for the whole buffer: its tool visibility and colours are stored
    // once, and CfgApply gives them to every image. Without a valid active image the record keeps
    // its earlier values.
    if (CfgIsIndexOf(M, Act)) {
        R->cfgAllToolVis = ImgGetBkgVisTools(M, Act);
        for (size_t k = 0; k < CfgToolTypesOfKeys.size(); ++k) {
            // The visibility table has one row ahead of the tool types, the colour table has none.
            // Tool type k is therefore row k + 1 here and row k on the next line.
            R->*CfgToolVisKeys[k + 1].Field = ImgIsToolBkgVisible(M, Act, CfgToolTypesOfKeys[k]);
            R->*CfgToolColorKeys[k].Field = ImgGetToolTypeColor(M, Act, CfgToolTypesOfKeys[k]);
        }
    }

    // Placements are filed under the active slot; CfgApply brings them back with WndActivateSlot.
    WndStorePlacements(CfgActInd);

    // Image windows
    R->LbuffImg = ImgListCount(M);
    R->NumImgWnd = 0;
    // Clears headers of an earlier capture, so that slots beyond the new NumImgWnd hold no stale
    // windows.
    R->ImgWndHdrArr.fill(Config_H::tWndHdr());
    for (int32_t i = 0; i < R->LbuffImg; ++i) {
        // In single-window mode only the first image found with a window gets a header; otherwise
        // each one does, up to CfgImgWndCount. With windows on images 0, 3 and 5, single mode
        // stores one header and the other mode stores three, in slots 0, 1 and 2.
        if ((R->SingleImgWnd == 0 || R->NumImgWnd == 0) && R->NumImgWnd < CfgImgWndCount &&
            ImgHasWnd(M, i)) {
            Config_H::tWndHdr &H = R->ImgWndHdrArr[size_t(R->NumImgWnd++)];
            // This and the visibility below last only if the image has no form: WndHdrFromForm
            // then returns at once. With a form it replaces both by the form's own tag and
            // visibility.
            H.t = i;
            H.vs = B32(ImgWndIsVisible(M, i));
            WndHdrFromForm(ImgWndGetForm(M, i), QByteArray(), H, ImgGetZoom(M, i));
            if (const QWidget *Magn = ImgWndGetMagnifier(M, i)) {
                H.MagnLeft = Magn->x();
                H.MagnTop = Magn->y();
                H.MagnWidth = Magn->width();
                H.MagnHeight = Magn->height();
                H.MagnVis = B32(Magn->isVisible());
            }
            H.CurrToolType = M->ImgArr[size_t(i)].OprHdrImg.CurrTypeTool;
        }
        // Outside the window condition on purpose: the size is recorded for each image, with or
        // without a window, and CfgApply uses these sizes at program start.
        CfgSetImgSize(*R, i, ImgUpdateWidth(M, i), ImgUpdateHeight(M, i));
    }

    R->cfgEmLogoStream = CfgLogoToStream(EmInfoLogo);
    if (ActSensorHdr)
        R->SensorHdr = *ActSensorHdr;

    // Comes last so that the hook finds the record complete. While the hook is unset the capture
    // still stands, but no file is written.
    if (Write && CfgStoreFilesHook)
        CfgStoreFilesHook(AsDefault);
}

// ---------------------------------------------------------------------------
// Applying

void CfgRestoreImgWnds()
{
    // Reads the active record and works on the current buffer. CfgApply calls it once the image
    // count, window mode, tool visibility and colours are in place. A record without stored
    // windows leaves the present ones alone.
    const tConfigProg *R = CfgActive();
    PImgBuffer B = ActImgBuff;
    if (!R || !B || R->NumImgWnd <= 0)
        return;
    const int32_t N = CfgStoredImgWnds(R->NumImgWnd);
    // The buffer's present mode decides, not the record's switch, which is why CfgApply changes
    // the mode before calling this.
    if (!ImgBuffIsSingleForm(B)) {
        for (int32_t k = 0; k < N; ++k) {
            const Config_H::tWndHdr &H = R->ImgWndHdrArr[size_t(k)];
            const int32_t i = H.t;
            // The header may name an image the buffer no longer has, for instance image 7 after
            // the list shrank to 4. Only that header is skipped.
            if (!CfgIsIndexOf(B, i))
                continue;
            // The order matters: the zoom is set before the window exists, the general placement
            // comes before the stored geometry so that the stored one has the last word, and the
            // window is shown only when its place and tool are settled.
            if (H.vs != 0) {
                ImgSetZoom(B, i, H.zc);
                ImgWndCreate(B, i);
                ImgWndUpdatePlacement(B, i, true);
                WndHdrToForm(ImgWndGetForm(B, i), H);
                CfgRestoreTool(B, i, H);
                ImgResetToolsOutside(B, i);
                ImgWndShow(B, i, true);
                CfgRestoreMagnifier(B, i, H);
                if (ImgWndSyncToolButtonsHook)
                    ImgWndSyncToolButtonsHook(B, i);
            } else {
                // A window stored as hidden is removed here, not kept invisible.
                ImgWndDestroy(B, i);
            }
        }
        return;
    }
    const Config_H::tWndHdr &H = R->ImgWndHdrArr[0];
    // Read before the selection below, so the remaining steps work on the image that was active on
    // entry even when the header names another one.
    const int32_t a = ImgBuffGetActive(B);
    if (CfgIsIndexOf(B, H.t))
        ImgBuffSelect(B, H.t);
    if (!CfgIsIndexOf(B, a))
        return;
    ImgWndCreate(B, a);
    if (CfgIsIndexOf(B, H.t))
        ImgSetZoom(B, H.t, H.zc);
    ImgWndUpdatePlacement(B, a, true);
    // When all images follow the sensor size, the stored geometry is left out and the window keeps
    // what ImgWndUpdatePlacement gave it.
    if (B->SetSizeAllImgAsCCD == 0)
        WndHdrToForm(ImgWndGetForm(B, 0), H);
    CfgRestoreTool(B, a, H);
    ImgResetToolsOutside(B, a);
    // Unlike the branch for several windows, a window stored as hidden is kept here and merely not
    // shown.
    if (H.vs != 0)
        ImgWndShow(B, a, true);
    CfgRestoreMagnifier(B, a, H);
    if (ImgWndSyncToolButtonsHook)
        ImgWndSyncToolButtonsHook(B, a);
}

// Works in stages: warnings, the settings taken from any record, the larger part taken only from a
// ready record, the notifications, then the slot's own settings files. Index should already be the
// active slot, because CfgRestoreImgWnds reads the active record and not R.
void CfgApply(int32_t Index)
{
    tConfigProg *R = CfgGet(Index);
    if (!R)
        return;
    PImgBuffer M = &MainImgBuff;
    // Stays set until the notifications are posted. There is no return between here and the reset,
    // and one added later would have to clear the flag first.
    CfgIsApplying = true;

    // Asked only while the program runs: a valid record that was never filled can take over the
    // current working state if the user agrees.
    if (!ProgIsStarting && R->ConfigValid != 0 && R->ConfigReady == 0) {
        if (MsgWarning({LngTranslate(QStringLiteral("<$Selected configuration is NOT defined!$>"))})) {
            CfgStoreActive(false, false);
            // The capture marks the active record as ready. Taking that back makes Ready false
            // below, so the state just captured is not applied onto itself.
            R->ConfigReady = 0;
        }
    }
    if (R->ConfigValid == 0 && R->CfgProgVersion > ProgVersionNum && CfgCount > 1)
        MsgWarning({LngTranslateFmt(QStringLiteral("<$Configuration \"%s\" was not loaded!$>"), {R->NameConfig}),
                    LngTranslate(QStringLiteral("<$Program can not work with configuration created with newer version of Pictora.$>"))});
    // Only a notice: applying goes on with the record as it was read.
    if (R->stStoredHash != R->stCalcHash)
        MsgWarning({LngTranslate(QStringLiteral("<$Configuration was unauthorized modified!$>")),
                    LngTranslate(QStringLiteral("<$Stable work can not be guaranteed.$>"))});

    // Evaluated after the question above, which may have changed ConfigReady.
    const bool Ready = R->ConfigReady != 0;
    // A file holds no sensor description: a record without a sensor size
    // keeps the live one, so that new images never become 0 x 0.
    const bool HasSensor = R->SensorHdr.WidthImg > 0 && R->SensorHdr.HeightImg > 0;
    tSensorHdr Aside;
    if (Ready && ActSensorHdr) {
        // Keeps the live description before the record overwrites it, because some of its fields
        // are put back further down.
        Aside = *ActSensorHdr;
        if (HasSensor)
            *ActSensorHdr = R->SensorHdr;
    }

    // Always
    DefMetricUnit = std::clamp(R->cfgDefMetricUnit, 0, CfgMetricUnitMax);
    MainCfgSettings.PromptSaveOnCalibrate = R->cfgPromptSaveOnCalibrate;
    EmInfoSetSettings(CfgToEmInfo(*R));
    ImgStatusView = TImgStatusView{R->cfgImgStatusMagnVis != 0, R->cfgImgStatusHVVis != 0,
                                   R->cfgImgStatusEnLossVis != 0, R->cfgImgStatusToolInfoVis != 0};
    // Without stored bytes the present logo is painted white and keeps its size.
    if (!R->cfgEmLogoStream || R->cfgEmLogoStream->isEmpty()) {
        EmInfoLogo.fill(Qt::white);
    } else {
        QImage Logo;
        // Decoded into a local image first, so bytes that cannot be read leave the current logo as
        // it was.
        if (Logo.loadFromData(*R->cfgEmLogoStream, "BMP"))
            EmInfoLogo = Logo;
    }
    // Panels and the Buffers window follow the record even when it is not ready; only the block
    // below depends on that.
    for (const TCfgPanelPair &P : CfgPanelPairs)
        MainPanels.*P.Live = R->*P.Field != 0;
    for (const TCfgBuffWndPair &P : CfgBuffWndPairs)
        P.Apply(R->*P.Field != 0);

    if (Ready) {
        if (ActSensorHdr) {
            tSensorHdr &S = *ActSensorHdr;
            // These fields describe the attached sensor and not the configuration, so the live
            // values return over the record's.
            S.Initialized = Aside.Initialized;
            S.SizeModeMin = Aside.SizeModeMin;
            S.SizeModeMax = Aside.SizeModeMax;
            S.BinningModeMax = Aside.BinningModeMax;
            S.OffsetViewCoeff = Aside.OffsetViewCoeff;
            // The upper bound is raised to at least ExposureMin because std::clamp requires
            // ordered bounds. With ExposureMin 10, ExposureMax 5 and TrackExpMax 7 the range
            // becomes 10..10 and the result 10.
            S.TrackExpMax = std::clamp(S.TrackExpMax, S.ExposureMin, std::max(S.ExposureMin, S.ExposureMax));
        }
        M->ClearAllImgOnResizeBuff = R->cfgClearAllImgOnResizeBuff;
        M->SetSizeAllImgAsCCD = R->cfgSetSizeAllImgAsCCD;
        M->ClearGraphBuffOnChangeCfg = R->cfgClearGraphBuffOnChangeCfg;
        M->RestoreScanPosOnChangeCfg = -1;
        // Switched off while images and windows are rebuilt; the current buffer gets the record's
        // value after CfgRestoreImgWnds.
        M->bIsZoomImgByWnd = false;
        M->VisBtnToolsWnd = R->ImgWndToolBtnVis;
        // Buttons 16 and 18 are off whatever the record says, so these lines must follow the copy
        // above.
        M->VisBtnToolsWnd[16] = false;
        M->VisBtnToolsWnd[18] = false;
        M->bVisBtnToolsDefined = R->cfg_ImgWndBtnDefined;
        OprBuffToolBtnVisible = R->cfgOprBuffToolsBtnVisible;
        // A record that never defined these switches would otherwise hide buttons by accident, so
        // all of them are shown. The FFT buffer's buttons below follow the same rule.
        if (!R->cfg_OprToolsBtnVsDefined)
            OprBuffToolBtnVisible.fill(true);
        FftBuffToolBtnVisible = R->cfgFftBuffToolsBtnVisible;
        if (!R->cfg_FftToolsBtnVsDefined)
            FftBuffToolBtnVisible.fill(true);
        MainCfgSettings.SingleToolButtonWndMode = R->cfgSingleToolButtonWndMode;

        // Has to be computed before DefImgDataType takes the record's type, since afterwards the
        // two could no longer differ.
        const bool TypeChanged = ProgIsStarting && DefImgDataType != R->cfgImgBuffDataType;
        // A data type the program does not know leaves both the buffer's and the default type
        // unchanged.
        if (ImgDataTypeIndex(R->cfgImgBuffDataType) != -1) {
            M->iDataType = R->cfgImgBuffDataType;
            DefImgDataType = R->cfgImgBuffDataType;
        }
        // A stored 5000 becomes 1000. A stored 0 gives 1, but the test below then skips the resize
        // altogether.
        const int32_t Count = std::clamp(R->LbuffImg, 1, CfgLbuffImgMax);
        if (ActSensorHdr && R->LbuffImg > 0)
            ImgBuffSetSize(M, Count, ActSensorHdr->WidthImg, ActSensorHdr->HeightImg, false, TypeChanged);
        // Bounded by both counts, since the buffer may hold fewer images than the record asks for.
        // Windows are hidden first; CfgRestoreImgWnds shows the wanted ones again.
        for (int32_t i = 0; i < std::min(R->LbuffImg, ImgListCount(M)); ++i)
            ImgWndHide(M, i);
        if (ProgIsStarting) {
            // The third bound is the number of sizes a record can hold; images beyond it keep the
            // size they were created with.
            for (int32_t i = 0; i < std::min({R->LbuffImg, ImgListCount(M), CfgImgSizeCount}); ++i) {
                int32_t W = 0, H = 0;
                CfgGetImgSize(*R, i, W, H);
                // Either side differing is another size.
                if (W > 0 && H > 0 && (ImgUpdateWidth(M, i) != W || ImgUpdateHeight(M, i) != H))
                    ImgSetSize(M, i, W, H, M->iDataType);
            }
        }
        MainCfgSettings.MakeGammaCorr = R->cfgMakeGammaCorr;
        if (ActImgBuff) {
            ImgBuffSelect(ActImgBuff, R->ScanPrm.iActImgBuff);
            // A stored scan index that no longer names an image falls back to image 0.
            if (R->cfgRestoreScanPosOnChangeCfg != 0)
                ImgBuffSetScanImg(ActImgBuff, CfgIsIndexOf(ActImgBuff, R->ScanPrm.iScanImgBuff) ? R->ScanPrm.iScanImgBuff : 0);
            // A record in the buffer's present mode leaves its windows to
            // the headers restored below.
            const bool Single = R->SingleImgWnd != 0;
            if (ImgBuffIsSingleForm(ActImgBuff) != Single) {
                ImgBuffApplyWindowMode(ActImgBuff, Single);
                ImgBuffFormShowWindowMode(ActImgBuff);
                // Film frames step through the one window only.
                if (!Single)
                    ImgBuffSetFilmMode(false);
            }
            // The indexes panel needs both its own switch and several-window mode.
            ActImgBuff->bVisibleIndexesPanel = R->cfgVisibleIndexesPanel != 0 && R->SingleImgWnd == 0;
        }
        // The two percentages are taken as a pair: a 0 in either means not set, and both live
        // values stay.
        if (R->cfg_ExpMinPercents != 0 && R->cfg_ExpMaxPercents != 0) {
            MainCfgSettings.ExpMinPercents = R->cfg_ExpMinPercents;
            MainCfgSettings.ExpMaxPercents = R->cfg_ExpMaxPercents;
        }
        MainCfgSettings.WhiteBalanceRadius = R->cfg_WhiteBalanceRadius;
        MainCfgSettings.ShiftBitsNum = R->cfgShiftBitsNum;
        if (ActImgBuff) {
            ImgBuffSetContrastMode(ActImgBuff, R->cfgContrastMode, -1);
            ImgBuffSetBotPanelVis(ActImgBuff, R->cfgBrightnessToolVisible);
            ImgBuffSetModeToolPanelVis(ActImgBuff, R->cfgModeToolVisible);
            ImgSetBaseName(NewImgBaseName);
        }
        tImgToolState &T = *ImgToolStateGet();
        T.MarkerColor = uint32_t(R->cfg_ColorMarkerTool);
        T.MarkerBkgColor = uint32_t(R->cfg_ColorBkgMarkerTool);
        T.MarkerFontColor = uint32_t(R->cfg_ColorFntMarkerTool);
        T.MarkerFontName = R->cfg_MarkerFontName;
        T.MarkerFontSize = R->cfg_MarkerFontSize;
        T.MarkerFontStyle = R->cfg_MarkerFontStyle;
        T.MarkerBkgVisible = R->cfg_MarkerBkgVisible;
        T.MarkerBorderVisible = R->cfg_MarkerBorderVisible;
        T.MarkerTextVisible = R->cfg_MarkerTextVisible;
        T.MarkerPntVisible = R->cfg_MarkerPntVisible;
        T.MarkerPntFill = R->cfg_MarkerPntFill;
        T.MarkerPntWidth = R->cfg_MarkerPntWidth;
        // Hands the one stored set of tool switches and colours to each image, with the same row
        // offsets as in CfgStoreActive. The colour of type 0 has its own field outside the colour
        // table.
        for (int32_t i = 0; i < ImgListCount(M); ++i) {
            ImgSetBkgVisTools(M, i, R->cfgAllToolVis);
            ImgToolSetColor(M, i, 0, R->cfgToolCursorColor);
            for (size_t k = 0; k < CfgToolTypesOfKeys.size(); ++k) {
                ImgSetToolBkgVisible(M, i, CfgToolTypesOfKeys[k], R->*CfgToolVisKeys[k + 1].Field);
                ImgSetToolTypeColor(M, i, CfgToolTypesOfKeys[k], R->*CfgToolColorKeys[k].Field);
            }
        }
        CfgRestoreImgWnds();
        if (ActImgBuff && ImgBuffApplyPanelsHook)
            ImgBuffApplyPanelsHook(ActImgBuff);
        if (ActImgBuff) {
            ActImgBuff->bIsZoomImgByWnd = R->cfgIsZoomImgByWnd;
            ImgBuffSetPnlFileVis(ActImgBuff, R->cfg_PnlFileVisible != 0);
        }
        MainCfgSettings.ScanAllImgCorr = R->cfgScanAllImgCorr;
        if (ActImgBuff) {
            PImgBuffer A = ActImgBuff;
            // Through the tool setters, so that the legend and water-mark
            // tools of the images already open move with the buffer.
            ImgToolsSetImgLegendBkgColor(A, uint32_t(R->cfg_ImgLegendBkgColor), false);
            ImgToolsSetImgLegendFontName(A, R->cfg_ImgLegendFontName, false);
            ImgToolsSetImgLegendFontSize(A, R->cfg_ImgLegendFontSize, false);
            ImgToolsSetImgLegendFontStyle(A, R->cfg_ImgLegendFontStyle, false);
            ImgToolsSetImgLegendFontColor(A, uint32_t(R->cfg_ImgLegendFontColor), false);
            ImgToolsSetImgLegendPrmsMask(A, R->cfg_ImgLegendPrmMask, false);
            ImgToolsSetImgLegendPosition(A, R->cfg_ImgLegendPosition, false);
            ImgBuffSetImgLegendVis(A, R->cfg_OprImgLegendVisible != 0);
            ImgBuffSetWaterMarkText(A, R->cfg_WaterMarkText);
            // Clamped before the cast, so a number from a file never becomes an undefined style: 7
            // turns into 2. The mode below is limited to 0..3 in the same way.
            M->WaterMarkStyle = TWaterMarkStyle(std::clamp(R->cfg_WaterMarkStyle, 0, 2));
            M->WaterMarkAutoBurn = R->cfg_WaterMarkAutoBurn;
            M->WaterMarkDrawBkg = R->cfg_WaterMarkDrawBkg;
            ImgBuffSetWaterMarkMode(A, TWaterMarkMode(std::clamp(R->cfg_WaterMarkMode, 0, 3)));
            ImgBuffSetWaterMarkFontName(A, R->cfg_WaterMarkFontName);
            ImgBuffSetWaterMarkFontSize(A, R->cfg_WaterMarkFontSize);
            ImgBuffSetWaterMarkFontStyle(A, R->cfg_WaterMarkFontStyle);
            ImgBuffSetWaterMarkFontColor(A, R->cfg_WaterMarkFontColor);
            ImgToolsSetWaterMarkAxis(A, R->cfg_WaterMarkAxisPos[0], R->cfg_WaterMarkAxisPos[1], R->cfg_WaterMarkHeight, false);
        }
        ImgBuffWndSetGraphPanelHeight(R->cfg_SpcBufferHeight);
        PrintSettings.LeftMargin = R->cfg_LeftMargin;
        PrintSettings.RightMargin = R->cfg_RightMargin;
        PrintSettings.TopMargin = R->cfg_TopMargin;
        PrintSettings.BottomMargin = R->cfg_BottomMargin;
        for (const TCfgPrintBool &P : CfgPrintBools)
            PrintSettings.*P.Live = R->*P.Field != 0;
        T.PolylineType = R->cfgPolylineMode;
        if (ActImgBuff) {
            ActImgBuff->ToolPolylineDefType = R->cfgPolylineMode;
            // A negative stored limit becomes 0, and one above CfgHistoryMax is cut to it.
            // ToolHistoryApplyMaxSize is called later, once this value is in place.
            ActImgBuff->nToolsHistoryMaxSize = std::clamp(R->cfgToolsHistoryMaxSize, 0, CfgHistoryMax);
            ActImgBuff->bCenterLocked = R->cfgCenterLocked;
        }
        // Questions belong to a change of configuration in a running program; at start the sizes
        // were set above without asking.
        if (!ProgIsStarting && ActImgBuff) {
            // The tests are ordered so that the user is asked only when the record wants
            // sensor-sized images, a sensor description exists and a size really differs.
            // Declining changes nothing and goes on to the next question.
            if (M->SetSizeAllImgAsCCD != 0 && ActSensorHdr &&
                ImgBuffSizeDiffers(ActImgBuff, ActSensorHdr->WidthImg, ActSensorHdr->HeightImg) &&
                MsgConfirm({LngTranslate(QStringLiteral("<$Resize all images in buffer?$>"))}))
                ImgBuffResizeAll(ActImgBuff, ActSensorHdr->WidthImg, ActSensorHdr->HeightImg);
            if (M->ClearAllImgOnResizeBuff != 0 && ImgBuffHasData(ActImgBuff) &&
                MsgConfirm({LngTranslate(QStringLiteral("<$Clear ALL images in the Buffer?$>"))}))
                ImgBuffClearAll(ActImgBuff, false);
            for (int32_t i = 0; i < std::min(R->LbuffImg, ImgListCount(ActImgBuff)); ++i)
                ImgWndUpdatePlacement(ActImgBuff, i, true);
        }
        ToolHistoryApplyMaxSize();
        ImgBuffWndSetGraphCtrlsVisible(false);
        MainCfgSettings.ImgWndSynchMode = R->cfg_ImgWndSynchMode != 0;
        // Both cursor types start from the record, and the loop after the event passes the default
        // one to the main buffer's image windows.
        T.DefCursorType = R->cfg_DefCursorType;
        T.LastCursorType = R->cfg_DefCursorType;
        MainCfgSettings.MassStorageFolder = R->cfgMassStorageFolder;
        ImgInfoSettings = TImgInfoSettings{R->cfgInfoGeneralExpanded, R->cfgInfoSpecialExpanded,
                                           R->cfgInfoEftemExpanded, R->cfgInfoCommentHeight};
        MainCfgSettings.MagnValue = R->cfg_MagnValue;
        MainCfgSettings.CamLenValue = R->cfg_CamLenValue;
        MainCfgSettings.ImagingMode = R->cfg_ImagingMode;
        if (ProgIsStarting)
            ProgProcessMessages();
        // Sent while CfgIsApplying is still true, so a receiver can tell this from a change made
        // by the user.
        EvtSend(CfgCommonServer(), EvtCmdConfigApplying, EvtBufPrm(M));
        MainScanSettings.cfgSearchVisible[2] = R->ScanPrm.cfgSearchVisible[2];
        for (int32_t i = 0; i < ImgListCount(M); ++i)
            ImgWndSetCursorType(M, i, T.DefCursorType);
        ImgBuffSetContrastMode(M, R->cfgContrastMode, -1);
        ImgInfoRestoreFromConfig();
        MeasureSetCopyCaptions(R->cfgMeasureCaptionVis);
        MeasureSetCalcStatistic(R->cfgMeasureStatCalcVis);
        for (size_t k = 0; k < MeasureSummaryKeys.size(); ++k)
            MeasureSetSummaryParam(QLatin1String(MeasureSummaryKeys[k]), R->*CfgMeasureKeys[k + 2].Field);
        // Follows the loop, so the check sees the complete set of parameters and not a half-loaded
        // one.
        MeasureCheckSummaryParams();
    }

    // From here on the steps run for records that are not ready, too.
    EvtPost(CfgCommonServer(), EvtCmdMagnification, EvtBufPrm(M));
    WndPostToAll(MainMsgBroadcast, 12, 0);
    WndPostToAll(MainMsgBroadcast, 15, 0);
    WndActivateSlot(Index);
    EvtPost(CfgCommonServer(), EvtCmdConfigApplied, EvtBufPrm(M));
    CfgIsApplying = false;
    // File numbers start at 1 while slots start at 0: slot 0 reads "Panorama_1.xml". The print and
    // database files below count the same way.
    PanormLoadConfig(FormatFileNumber(ProgSettingsFolder + QStringLiteral("Panorama_%d.xml"), Index + 1));
    PrintRestoreSettings(FormatFileNumber(ProgSettingsFolder + QStringLiteral("PrintCfg_%d.xml"), Index + 1), QString());
    GalleryApplyLayouts(Index);
    // A common "Database.xml" takes precedence; the slot's own database file is read only when the
    // common one does not exist.
    if (!QFileInfo::exists(ProgSettingsFolder + QStringLiteral("Database.xml")))
        DBLoadConfig(FormatFileNumber(ProgSettingsFolder + QStringLiteral("Database_%d.xml"), Index + 1));
}
