// The handlers of the buffer and window channels, the panorama and file
// finder channels, and the registration of every server with its client.
#include "app/Main_U.h"

#include "app/Main_F.h"
#include "app/ProgMain.h"
#include "app/Settings_F.h"
#include "core/Config_H.h"
#include "core/Events_H.h"
#include "files/ImgFile_L.h"
#include "graphs/CustomGraphViewer_L.h"
#include "gallery/ImgBuffWnd_L.h"
#include "gallery/ImgBuff_F.h"
#include "gallery/ImgBuff_U.h"
#include "gallery/ImgInfo_U.h"
#include "gallery/ImgTreeGallery_U.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagebuffer/Img_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagewindow/BrightnessAndContrast_U.h"
#include "imagewindow/ImgWndSwitches_U.h"
#include "imagewindow/ImgWnd_U.h"
#include "measure/ImgCalibr_U.h"
#include "measure/Measuring_U.h"
#include "measure/ImgSpectraViewer_U.h"
#include "measure/SpcImg_U.h"
#include "panorama/PanormTiles_L.h"
#include "panorama/Panorm_U.h"
#include "platform/Messages.h"
#include "services/EventProc_L.h"
#include "services/Msg_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Mouse_L.h"
#include "toolkinds/ImgToolModeRes_F.h"
#include "toolkinds/SetMarker_F.h"
#include "tools/ImgTool_L.h"
#include "tools/ImgTools_U.h"

#include <QtGui/QPainter>
#include <QtGui/QPicture>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cmath>

// Turns the events of the buffer, window, panorama and file finder servers into updates of the
// image buffers and the windows that show them. MainRegisterServers ties each server to its
// handler, and the ids here stay at -1 until it has run. A buffer or window event names its buffer
// in nPrm1 and, for image events, the image index in nPrm2. Handlers do the immediate work by
// direct call and post further events for the rest, so one change spreads in steps: a new display
// range queues a render, a magnifier refresh and a range event, whose own handler then updates the
// histogram. Since time passes between post and delivery, buffers and indexes are checked again on
// arrival.
intptr_t PanoramaServerID = -1;
intptr_t FileFinderServerID = -1;

namespace {

bool g_inApplyRange = false; // 1039 is not re-entrant

int32_t Int32(intptr_t V) { return int32_t(V); }

// Compares names without regard to case, so two separate buffer objects of one name count as the
// same. A null on either side gives false, even when both are null.
bool SameName(PImgBuffer A, PImgBuffer B)
{
    return A != nullptr && B != nullptr && A->NameBuff.compare(B->NameBuff, Qt::CaseInsensitive) == 0;
}

void CopyRangeToAll(PImgBuffer B, int32_t From)
{
    double Lo = 0, Hi = 0;
    ImgGetVisRange(B, From, Lo, Hi);
    for (int32_t J = 0; J < ImgBuffGetCount(B); ++J) {
        ImgSetVisRange(B, J, Lo, Hi);
        // The source keeps the range it had, so it is not announced. With From = 1 in a buffer of
        // three images, images 0 and 2 are.
        if (J != From)
            MainRangeChanged(B, J);
    }
}

// 1039: display range Lo..Hi for the selected images, else the active one.
void ApplyRange(PImgBuffer B, double Lo, double Hi)
{
    // A call that arrives while another is still running is dropped, not queued. Every way out
    // below this point has to clear the flag again, or later ranges would be ignored for good.
    if (g_inApplyRange)
        return;
    g_inApplyRange = true;
    // The contrast mode is parked at cmNone while the ranges are set, so whatever runs inside
    // these calls and looks at the mode finds none. Events posted by MainRangeChanged are
    // delivered later and meet the restored mode.
    const int32_t Mode = B->ContrastMode;
    B->ContrastMode = cmNone;
    QVector<int32_t> Targets = ImgBuffGetSelectedList(B);
    // The active image stands in when nothing is selected. With no valid active image either, the
    // list stays empty and just the repaint of the rows below takes place.
    if (Targets.isEmpty() && ImgIndexValid(B, ImgBuffGetActive(B)))
        Targets.append(ImgBuffGetActive(B));
    for (const int32_t J : Targets) {
        ImgSetVisRange(B, J, Lo, Hi);
        MainRangeChanged(B, J);
    }
    B->ContrastMode = Mode;
    ImgBuffInvalidateList(B);
    g_inApplyRange = false;
}

// The Measure menu's tool-type checks follow the active image.
void CheckToolTypeMenu()
{
    if (auto *Form = dynamic_cast<TMainForm *>(MainMsgTarget.data()))
        Form->MainCheckToolTypeMenu();
}

// 1013: the data-changed update.
void DataChanged(PImgBuffer B, int32_t I)
{
    if (!ImgIndexValid(B, I))
        return;
    // The image's own state is updated at once while the drawing is merely queued, so the render
    // finds the new state when its turn comes.
    ImgOnDataChanged(B, I);
    EvtPostWnd(B, EvtWndRender, I);
    CheckToolTypeMenu();
}

// A repainted image shown in the panorama lends it its display range (a
// range of 0 .. 0 is none) and the panorama is drawn again.
void PanoramaFollows(PImgBuffer B, int32_t I)
{
    // The buffer is compared by address here, not by name as SameName does, and an image that is
    // no tile of the panorama leaves it alone.
    if (B != ActImgBuff || !PanormIsVisible() || PanormFindTile(I) < 0)
        return;
    double Low = 0, High = 0;
    ImgGetVisRange(B, I, Low, High);
    if (Low != 0 || High != 0)
        PanormSetRange(Low, High);
    // The redraw takes place even when no range was lent, because the pixels of the tile may have
    // changed.
    PanormRedraw(-1);
}

// Whether the image's current tool type draws a profile in the tools graph.
bool ProfileToolCurrent(PImgBuffer B, int32_t I)
{
    int32_t Type = -1;
    // The order of the tests matters: the index is checked before the tool is looked up, and Type
    // is used just when the lookup succeeded.
    return ImgIndexValid(B, I) && ImgToolGetCurrType(B, I, Type) && SpcImgIsProfileTool(Type);
}

// 1029: the tools graph drawn into the image's overlay, or the overlay
// cleared; false when the graph is asked for and not showing.
bool OverlayFromGraph(PImgBuffer B, int32_t I, int32_t Clear, int32_t Kind)
{
    // Drawing the graph (Clear 0, Kind 0) is the one request that needs its window. The test comes
    // before the index check, so the message appears even for an image that is gone, and the false
    // result becomes the result of the whole event.
    if (Clear == 0 && Kind == 0 && !SpcImgViewerVisible(B->nSpcWnd)) {
        MsgError({LngTranslate(QStringLiteral("<$Graph window not found$>"))});
        return false;
    }
    if (!ImgIndexValid(B, I))
        return true;
    if (Clear != 0) {
        ImgSetOverlay(B, I, nullptr);
    } else if (Kind == 0) {
        int32_t W = 0, H = 0;
        ImgGetSize(B, I, W, H);
        auto *Pic = new QPicture;
        // The picture is one column narrower than the image and at least 1 by 1: an image of 640 x
        // 480 gives 639 x 480, and an empty one gives 1 x 1. The picture is handed on by pointer
        // and not freed here, so it has to outlive this function.
        GraphViewerCopyToMetafile(B->nSpcWnd, QRect(0, 0, std::max(W - 1, 1), std::max(H, 1)), Pic,
                                  ImgSlot(B, I).OprHdrImg.OverlayGridVis, TColor(ImgGetOverlayColor(B, I)), true);
        ImgSetOverlay(B, I, Pic);
    }
    // Clearing gives type -1, Kind 0 gives 0 and Kind 1 gives 1; any other Kind gives -1. A Kind
    // other than 0 without Clear changes the type alone and leaves the stored overlay as it is.
    ImgSetOverlayType(B, I, Clear != 0 ? -1 : Kind == 0 ? 0 : Kind == 1 ? 1 : -1);
    EvtPostWnd(B, EvtWndRender, I);
    return true;
}

// 1064: the list-layout setting named by Id (TBufListSetting) takes Value.
void SetListLayout(int32_t Id, int64_t Value)
{
    switch (Id) {
    case BufListShowPreview:
        ImgListShowPreview = Value != 0;
        break;
    case BufListPreviewSize:
        // The bounds are tested on the 64-bit value before it is narrowed, so a huge number cannot
        // wrap round into a valid index. A value out of bounds keeps the old setting, though the
        // lists are still updated below.
        if (Value >= 0 && Value < int64_t(ImgPreviewSizes.size()))
            ImgListPreviewIndex = int32_t(Value);
        break;
    case BufListShowSize:
        ImgListShowDetails = Value != 0;
        break;
    case BufListTextHeight:
        if (Value > 0 && Value <= 1000)
            ImgListTextHeight = int32_t(Value);
        break;
    default:
        return;
    }
    // The layout settings are shared by all buffers, so each buffer's list has to follow, not just
    // the active one's.
    for (PImgBuffer B : ImgBuffAll)
        ImgBuffUpdateListBox(B);
}

// 1030..1034, 1059, 1070: a panel of the Buffers window, and the Settings
// dialog's check box that follows it.
void ShowPanel(int32_t EventID, bool On)
{
    switch (EventID) {
    case EvtBufPanelCalculator:
        ImgBuffWndSetCalcVisible(On);
        break;
    case EvtBufPanelHistogram:
        ImgBuffWndSetHistogVisible(On);
        break;
    case EvtBufPanelMinMaxEdits:
        ImgBuffWndSetMinMaxHistVisible(On);
        break;
    case EvtBufPanelPercentHist:
        ImgBuffWndSetPercentVisible(On);
        break;
    case EvtBufPanelPreview:
        ImgBuffWndSetPreviewBtnVisible(On);
        break;
    case EvtBufPanelMinMax:
        ImgBuffWndSetMinMaxCtrlVisible(On);
        break;
    case EvtBufPanelDefaultName:
        ImgBuffWndSetNameVisible(On);
        break;
    default:
        return;
    }
    // An unknown id has returned by now, so a check box changes just for an id that also switched
    // a panel.
    SettingsShowPanelSwitch(EventID, On);
}

} // namespace

// Announces a range that has already been set; it does not set one itself. The list row is
// invalidated directly, and the window, the magnifier and the followers of the range are reached
// through the queue. The handler of EvtBufRangeChanged must not call back here, or the two would
// keep feeding each other.
void MainRangeChanged(PImgBuffer B, int32_t I)
{
    if (!ImgIndexValid(B, I))
        return;
    ImgBuffInvalidateListItem(B, I);
    EvtPostWnd(B, EvtWndRender, I);
    EvtPostBuf(B, EvtBufMagnifierRefresh, I);
    EvtPostBuf(B, EvtBufRangeChanged, I);
}

// Works in two passes: the first switch takes the events that do not depend on the buffer in
// nPrm1, and the second runs once that buffer is known to be alive. An event of the first kind
// placed in the second switch would be lost whenever it carries no live buffer. The result is true
// even for unknown or outdated events; false comes from a failed overlay request alone.
bool MainBufferEvent(intptr_t EventID, intptr_t nPrm1, intptr_t nPrm2, intptr_t nPrm3, intptr_t nPrm4,
                     double fPrm5, double fPrm6, uint32_t)
{
    // Rows without a buffer first.
    switch (EventID) {
    case EvtBufMinMaxHistStale:
        // The active buffer goes through ImgBuffLive as well, so the loop is skipped when there is
        // none alive.
        if (ImgBuffLive(EvtBufPrm(ActImgBuff)))
            for (int32_t J = 0; J < ImgBuffGetCount(ActImgBuff); ++J)
                ImgResetHistogMinMax(ActImgBuff, J);
        return true;
    case EvtBufListLayout:
        SetListLayout(Int32(nPrm2), int64_t(nPrm3));
        return true;
    case EvtBufPanelCalculator:
    case EvtBufPanelHistogram:
    case EvtBufPanelMinMaxEdits:
    case EvtBufPanelPercentHist:
    case EvtBufPanelPreview:
    case EvtBufPanelMinMax:
    case EvtBufPanelDefaultName:
        // The switch is read from the low byte alone: 1 and 0x101 turn the panel on, 0 and 0x100
        // turn it off.
        ShowPanel(int32_t(EventID), (nPrm2 & 0xFF) != 0);
        if (ImgBuffForm)
            ImgBuffForm->ApplyPanels();
        return true;
    case EvtBufShowBuffers:
        ImgBuffFocusForm(nPrm3 == 0);
        return true;
    case EvtBufDataTypeChanged:
        SettingsShowBuffType();
        return true;
    default:
        break;
    }
    PImgBuffer B = ImgBuffLive(nPrm1);
    if (B == nullptr)
        return true; // the buffer died while the event waited
    const int32_t I = Int32(nPrm2);
    const int32_t P3 = Int32(nPrm3);
    const int32_t P4 = Int32(nPrm4);
    switch (EventID) {
    case EvtBufResized: {
        const int32_t N = I;
        // Pulls the scan and active indexes back inside the new count. Going from 5 images to 3, a
        // scan image of 4 and an active image of 4 both become 2. With a count of 0 the scan image
        // becomes -1 and nothing is activated.
        if (ImgBuffGetScanImg(B) > N - 1)
            ImgBuffSetScanImg(B, N - 1);
        if ((ImgBuffGetActive(B) < 0 || ImgBuffGetActive(B) > N - 1) && N > 0)
            ImgBuffActivate(B, N - 1, 0);
        // fPrm5 carries a flag: its fraction is cut off and the low byte tested, so 1.0 clears the
        // images while 0.5 and 256.0 do not.
        if ((int64_t(std::trunc(fPrm5)) & 0xFF) != 0)
            ImgBuffClearAll(B, false);
        if (B == ActImgBuff)
            ImgBuffFormImageCount(B);
        break;
    }
    case EvtBufImgActivated:
        ImgInfoShow(B, false);
        MeasureUpdateSummary(false);
        if (B == ActImgBuff)
            CalibrImageChanged();
        // The tools graph is refreshed just for the active buffer, with the graph showing and a
        // profile tool current; otherwise there is no curve to follow.
        if (B == ActImgBuff && SpcImgViewerVisible(B->nSpcWnd) && ProfileToolCurrent(B, I)) {
            SpcImgUpdate(B);
            EvtPostBuf(B, EvtBufToolsChanged, I);
        }
        // Matching by name lets a different buffer object of the same name drive the window tools
        // and the panorama's selection too.
        if (SameName(B, ActImgBuff)) {
            EvtPostWnd(B, EvtWndToolsKeyed, ImgBuffGetActive(ActImgBuff));
            PanormSelectImage(I);
        }
        // The histogram is marked undefined before the range event is queued, because that event's
        // handler repaints the histogram when this image is active.
        ImgSetHistDefined(B, I, false);
        EvtPostBuf(B, EvtBufRangeChanged, I);
        break;
    case EvtBufMagnBoxDisable:
    case EvtBufMagnBoxEnable:
        if (auto *Form = dynamic_cast<TMainForm *>(MainMsgTarget.data()))
            Form->MainEnableMagnBox(EventID == EvtBufMagnBoxEnable);
        break;
    case EvtBufToolsChanged:
        if (SpcImgViewerVisible(B->nSpcWnd) && ProfileToolCurrent(B, I))
            SpcImgUpdateTool(B, I);
        break;
    case EvtBufSwapped:
        SpcImgSwapTools(B, I, P3);
        break;
    case EvtBufStatusChanged:
        if (ImgIndexValid(B, I))
            CalibrUpdateForm();
        break;
    case EvtBufHistRefresh:
        if (BCFollowsImage(B, I))
            BCUpdateForImage(B, I);
        break;
    case EvtBufListItemRepaint:
        ImgBuffInvalidateListItem(B, I);
        break;
    case EvtBufImgDataChanged:
        // While the program is starting, data changes of images other than the active one are
        // dropped.
        if (ProgIsStarting && I != ImgBuffGetActive(B))
            break;
        DataChanged(B, I);
        ImgBuffInvalidateListItem(B, I);
        if (B == ActImgBuff)
            PanormUpdateImage(I);
        break;
    case EvtBufContrastModeSet:
        if (!ImgIndexValid(B, I))
            break;
        ImgBuffFormShowContrastMode(B);
        // Mode cmTool leaves the work to EvtBufToolChanging, which rereads the tool with the mode
        // taken into account. Mode cmNone gives every image of the buffer this image's range. The
        // other modes change nothing more here.
        if (B->ContrastMode == cmTool)
            EvtPostBuf(B, EvtBufToolChanging, I);
        else if (B->ContrastMode == cmNone)
            CopyRangeToAll(B, I);
        break;
    case EvtBufMagnifierContrast:
        EvtPostWnd(B, EvtWndRender, I);
        break;
    case EvtBufRangeChanged:
        if (BCFollowsImage(B, I)) {
            MouseSetHourGlass();
            BCUpdateForImage(B, I);
            MouseSetDefault();
        }
        // The histogram shows the active image, so a range change elsewhere leaves it and the full
        // list repaint out; MainRangeChanged has already invalidated the single row.
        if (I == ImgBuffGetActive(B)) {
            ImgBuffInvalidateList(B);
            ImgBuffRepaintHistogram();
        }
        break;
    case EvtBufImgNameChanged:
        // Every window that names the image names it anew: its caption, the
        // list, the Measurement window, the tools graph's plot title, the
        // information and calibration windows.
        if (ImgIndexValid(B, I)) {
            EvtPostWnd(B, EvtWndRedrawOverlay, I);
            ImgBuffInvalidateListItem(B, I);
            MeasureImageRenamed(B, I);
            SpcImgImageRenamed(B, I);
            if (ImgInfoShowsImage(B, I) && I == ImgBuffGetActive(B))
                ImgInfoShow(B, false);
            if (B == ActImgBuff && I == ImgBuffGetActive(B))
                CalibrUpdateForm();
        }
        break;
    case EvtBufBaseNameChanged:
        SettingsShowDefImgName();
        ImgBuffFormShowDefImageName();
        ImgBuffUpdateListBox(B);
        break;
    case EvtBufToolsPasted:
        ImgBuffUpdateListBox(B);
        ImgInfoShow(B, false);
        break;
    case EvtBufImgCleared:
        ImgInfoShow(B, false);
        break;
    case EvtBufToolChanging:
        // A queued change may name an image that is gone by now.
        if (ImgIndexValid(B, I) && I == ImgBuffGetActive(B)) {
            tInfoTool Info;
            // The tool's information is read and stored back first, so that the measurement
            // updates below work from the new values.
            ImgToolGetInfo(B, I, P3, B->ContrastMode == cmTool, Info);
            ImgToolSetInfo(B, I, Info);
            MeasureUpdateActive();
            const bool Selected = ImgBuffCountSelected(B, 0) > 0;
            // A single row is enough when one tool is named, P4 is 0 and no image is selected: P3
            // = 2 then updates just the row of tool 2. P3 = -1, a nonzero P4 or a selection calls
            // for the whole summary.
            if (P3 == -1 || P4 != 0 || Selected)
                MeasureUpdateSummary(P4 != 0 || Selected);
            else
                MeasureUpdateToolRow(B, I, P3);
        }
        break;
    case EvtBufPasted:
        ImgBuffActivateAgain(B);
        break;
    case EvtBufActiveChanged:
        // A locked image does not become the scan image; the previous one stays.
        if (SameName(B, ActImgBuff) && ImgIndexValid(B, I) && !ImgIsLocked(B, I)) {
            ImgBuffSetScanImg(B, I);
            if (B->ImgListDrawPermit)
                ImgBuffInvalidateList(B);
        }
        break;
    case EvtBufOverlay:
        if (!OverlayFromGraph(B, I, P3 & 0xFF, P4))
            return false;
        break;
    case EvtBufContrastModeChosen: {
        if (P3 < cmNone || P3 > cmTool)
            break; // no such contrast mode
        // The windows have given the cursor the look of the mode.
        B->ContrastMode = P3;
        // The comparison relies on the order of the enumeration: a mode inserted between cmCursor
        // and cmLine would be treated like them.
        ImgUpdateDisplayRange(B, ImgBuffGetActive(B), (P3 >= cmCursor && P3 <= cmLine) || P3 == cmTool);
        break;
    }
    case EvtBufApplyRange:
        ApplyRange(B, fPrm5, fPrm6);
        break;
    case EvtBufStatRecompute:
        if (ImgIndexValid(B, I)) {
            // The mark is cleared before the update so that the old figures no longer count as
            // current.
            ImgSetStatDefined(B, I, false);
            ImgUpdateStat(B, I);
        }
        break;
    case EvtBufPrint:
        MainPrintImages(B, I, P3, P4);
        break;
    case EvtBufSave:
        if (I >= 0) {
            // Each tool carries the curves it draws into the file.
            const int32_t N = ImgIndexValid(B, I) ? int32_t(ImgSlot(B, I).OprHdrImg.ToolImgArr.size()) : 0;
            // The curves have to be attached before ImgFileSave runs, or the file would be written
            // without them. Slots of type -1 are passed over, as are ids that turn negative when
            // read as signed, such as 0xFFFFFFFF.
            for (int32_t T = 0; T < N; ++T)
                if (ImgToolGetType(B, I, T) != -1 && int32_t(ImgToolGetUID(B, I, T)) >= 0)
                    ImgToolSetSpcTag(B, I, T, SpcImgToolsToXml(B, I, ImgToolGetUID(B, I, T)));
            tSaveImgInfo Info;
            ImgFileInitSaveInfo(Info);
            Info.bIsExport = P3 == -2;
            ImgFileSave(B, I, Info, P4 == -3);
        } else if (P3 == -1 && MainMsgTarget) {
            // A negative image index with P3 = -1 asks for the group save. It is posted to the
            // main window, so it starts after this handler has returned, and the buffer travels as
            // its event parameter. Other negative requests do nothing.
            PlatPostMessage(MainMsgTarget, MainMsgSaveGroup, int64_t(EvtBufPrm(B)), 0);
        }
        break;
    case EvtBufSaveSeries:
        ImgFileSaveSeries(B, QString(), I == -3);
        break;
    case EvtBufSaveMovie:
        ImgFileSaveMovie(B);
        break;
    case EvtBufCopyToClipboard:
        // Enciphered pixels never leave the program as a picture.
        if (ImgIndexValid(B, I) && !ImgIsEncrypted(B, I))
            ImgFileCopyToClipboard(B, I, P3 != 0);
        break;
    case EvtBufSnapshot:
        if (ImgIndexValid(B, I) && !ImgIsEncrypted(B, I))
            ImgFileSaveSnapshot(B, I, QString());
        break;
    case EvtBufMetricUnitChanged:
        // The unit goes to the active buffer and, when it has a name and is alive, to the
        // gallery's buffer. The -1 ends up as P4 of EvtBufToolChanging, where a nonzero value
        // makes the summary update run with true.
        if (ImgBuffLive(EvtBufPrm(ActImgBuff)))
            EvtPostBuf(ActImgBuff, EvtBufMetricUnitSpread, I, P3, -1);
        if (!GlrImgBuff.NameBuff.isEmpty() && ImgBuffLive(EvtBufPrm(&GlrImgBuff)))
            EvtPostBuf(&GlrImgBuff, EvtBufMetricUnitSpread, 0, P3, -1);
        break;
    case EvtBufImgLoaded:
        if (ImgIndexValid(B, I)) {
            ImgSetScanned(B, I, false);
            // The histogram limits of the former content are reset before the display range is
            // worked out from the loaded image.
            ImgResetHistogMinMax(B, I);
            ImgUpdateDisplayRange(B, I, true);
            if (ImgHasCenterFlag(B, I)) {
                int32_t Tool = -1;
                // A circle is created just when no active one is found, so loading again does not
                // pile up circles. The circle becomes the current tool type in both cases.
                if (!ImgToolFindActive(B, I, ttCircle, -1, Tool))
                    ImgToolCreate(B, I, ttCircle, 0);
                ImgSlot(B, I).OprHdrImg.CurrTypeTool = ttCircle;
            }
        }
        if (B == ActImgBuff && I == ImgBuffGetActive(B))
            CalibrImageChanged();
        break;
    case EvtBufShowIndexes:
        B->bVisibleIndexesPanel = !ImgBuffIsSingleForm(B);
        break;
    case EvtBufShowIndexPanels:
        // Sent each time a window takes another image: the switch stays as
        // the user left it.
        if (!ImgBuffIsSingleForm(B))
            ImgBuffShowIndexPanels(B);
        break;
    case EvtBufRedrawOverlay:
        EvtPostWnd(B, EvtWndRedrawOverlay, I);
        break;
    case EvtBufMetricUnitSpread:
        // The unit is taken from DefMetricUnit and not from the event, so that variable has to
        // hold the new unit before this event is delivered.
        for (int32_t J = 0; J < ImgBuffGetCount(B); ++J)
            ImgSlot(B, J).DataHdrImg.UnitX = DefMetricUnit;
        MeasureSetMetricUnit(P3);
        if (ImgIndexValid(B, I)) {
            EvtPostBuf(B, EvtBufToolChanging, I, -1, P4);
            EvtPostBuf(B, EvtBufToolChanged, I);
        }
        // A single form shows one image at a time and needs one redraw; with separate windows each
        // image's overlay is redrawn.
        if (ImgBuffIsSingleForm(B))
            EvtPostWnd(B, EvtWndRedrawOverlay, I);
        else
            for (int32_t J = 0; J < ImgBuffGetCount(B); ++J)
                EvtPostWnd(B, EvtWndRedrawOverlay, J);
        EvtPostBuf(B, EvtBufToolsChanged, I);
        break;
    case EvtBufAngleUnitChanged:
        MeasureSetAngleUnit(P3);
        break;
    case EvtBufShowToolProps:
        ImgToolsShowForm();
        break;
    default:
        break;
    }
    return true;
}

bool MainWindowEvent(intptr_t EventID, intptr_t nPrm1, intptr_t nPrm2, intptr_t nPrm3, intptr_t nPrm4,
                     double fPrm5, double fPrm6, uint32_t)
{
    PImgBuffer B = ImgBuffLive(nPrm1);
    if (B == nullptr)
        return true;
    const int32_t I = Int32(nPrm2);
    const bool Valid = ImgIndexValid(B, I);
    // The image windows' own client has done the window work of each event.
    switch (EventID) {
    case EvtWndActivated:
        ImgToolsPropsFill();
        // The buffer named FFT is not activated by its windows, yet the information, measurement
        // and refresh steps below still run for it.
        if (Valid && B->NameBuff != QLatin1String("FFT")) {
            // The window's image becomes the active one as a double-click on
            // its Buffers row makes it. Not shown again: the window is there
            // already, and the activation it would bring comes back here.
            ImgBuffActivate(B, I, 0);
            // This is a request, not a repaint: the main timer picks the mark up for the active
            // buffer and repaints the rows and the histogram once no mouse button is held on a
            // tool.
            B->RepaintHistog = 1;
        }
        ImgInfoShow(B, false);
        if (!Valid)
            return true;
        MeasureUpdateSummary(true);
        EvtPostBuf(B, EvtBufToolsChanged, I);
        EvtPostBuf(B, EvtBufImgDataChanged, I);
        EvtPostBuf(B, EvtBufHistRefresh, I);
        EvtPostBuf(B, EvtBufRangeChanged, I);
        break;
    case EvtWndShowInfo:
        ImgInfoShow(B, true);
        break;
    case EvtWndFirstShown:
        ImgBuffFormTakeBackFocus();
        B->bVisibleIndexesPanel = !ImgBuffIsSingleForm(B);
        break;
    case EvtWndHidden:
        // The window may have been shown again while the event waited, so its visibility is tested
        // anew before it is destroyed. On a single form the window is kept.
        if (!ImgBuffIsSingleForm(B) && Valid && ImgHasWnd(B, I) && !ImgWndIsVisible(B, I))
            ImgWndDestroy(B, I);
        B->bVisibleIndexesPanel = !ImgBuffIsSingleForm(B);
        break;
    case EvtWndMouseUp:
        // In these modes the contrast depends on where the mouse or tool was left, so letting go
        // of the button counts as a data change.
        if (B->ContrastMode == cmMagnifier || B->ContrastMode == cmCursor || B->ContrastMode == cmColumn ||
            B->ContrastMode == cmLine || B->ContrastMode == cmTool)
            EvtPostBuf(B, EvtBufImgDataChanged, I);
        break;
    case EvtWndRender:
        // The panorama follows once the image's window is drawn.
        PanoramaFollows(B, I);
        break;
    case EvtWndToolColors:
    case EvtWndGridColors:
        // The summary by colours and the profiles follow a tool's new colour
        // or segments.
        if (!Valid)
            return true;
        MeasureUpdateSummary(false);
        EvtPostBuf(B, EvtBufToolsChanged, I);
        break;
    case EvtWndViewSwitches:
        MainSyncSettingsViewChecks();
        break;
    case EvtWndBottomPanel:
        ImgBuffFormHandyEntry(B->bVisibleBotPanel);
        MainSyncSettingsViewChecks();
        break;
    case EvtWndOpenFile:
        if (Valid)
            ImgFileOpen(B, I, QString());
        break;
    case EvtWndSaveFile:
        if (Valid)
            EvtPostBuf(B, EvtBufSave, I, 0, 0);
        break;
    case EvtWndThresholdOn:
        B->bIsThresholdMode = 1;
        break;
    case EvtWndThresholdOff:
        B->bIsThresholdMode = 0;
        break;
    case EvtWndMetricUnit:
        MainPostCommand(EvtCmdMetricUnit, nPrm1, nPrm2, nPrm3, nPrm4, fPrm5, fPrm6);
        break;
    case EvtWndShowCalibration:
        MainPostCommand(EvtCmdShowCalibration, 0, 3, 1);
        break;
    case EvtWndToolEdited:
        EvtPostWnd(B, EvtWndRender, I);
        break;
    case EvtWndToolTypeSelected: {
        if (!Valid)
            return true;
        const int32_t T = ImgSlot(B, I).OprHdrImg.CurrTypeTool;
        if (T == ttCursor) {
            int32_t Tool = -1;
            int32_t Flags = 0;
            const tToolImgArr &Tools = ImgSlot(B, I).OprHdrImg.ToolImgArr;
            if (ImgToolFindActive(B, I, ttCursor, -1, Tool) && Tool >= 0 && size_t(Tool) < Tools.size() && Tools[size_t(Tool)])
                Flags = Tools[size_t(Tool)]->FlagsTool;
            // Flag 2 selects the column mode and 3 the line mode. Any other value, and the 0 left
            // when no active cursor tool is found, gives the plain cursor mode.
            B->ContrastMode = Flags == 2 ? cmColumn : Flags == 3 ? cmLine : cmCursor;
        } else if (T != ttMarker && B == ActImgBuff && nPrm3 != 0) {
            // The Measurement window is asked for just when nPrm3 is nonzero and the buffer is the
            // active one; markers and cursors never bring it up here.
            MainPostCommand(EvtCmdShowMeasurement, EvtBufPrm(B), T, -1);
        }
        EvtPostBuf(B, EvtBufImgDataChanged, I);
        EvtPostBuf(B, EvtBufToolsChanged, I, 0);
        break;
    }
    case EvtWndRedrawTools:
        if (!Valid)
            return true;
        EvtPostWnd(B, EvtWndRedrawOverlay, I);
        break;
    case EvtWndToolIntoView: {
        if (!Valid)
            return true;
        int32_t Type = -1, Tool = -1;
        if (ImgToolGetCurrType(B, I, Type) && ImgToolFindActive(B, I, Type, -1, Tool)) {
            // FFT and centred images keep their tools about the centre.
            TRect Shown;
            ImgWndGetVisibleRect(B, I, Shown);
            ImgToolPlaceInRect(B, I, Tool, Shown, !ImgIsFFT(B, I) && !ImgHasCenterFlag(B, I));
            EvtPostBuf(B, EvtBufImgDataChanged, I);
            EvtPostWnd(B, EvtWndRender, I);
        }
        break;
    }
    case EvtWndToolModeBar:
        ImgToolsPropsFill();
        break;
    case EvtWndToolModeChanged: {
        int32_t Type = -1;
        if (Valid && ImgToolGetCurrType(B, I, Type) && Type == ttMarker)
            SetMarkerFormUpdateCreateState();
        break;
    }
    case EvtWndGraph:
        if (ProfileToolCurrent(B, I))
            SpcImgAddTool(B, I);
        break;
    case EvtWndCurrToolTypeChanged:
        // The hook may be unset, so it is tested before the call.
        if (Valid && ImgWndSyncToolButtonsHook)
            ImgWndSyncToolButtonsHook(B, I);
        EvtPostBuf(B, EvtBufImgDataChanged, I);
        EvtPostBuf(B, EvtBufToolsChanged, I);
        MeasureUpdateSummary(false);
        MeasureUpdateActive();
        break;
    case EvtWndToolRemoving:
        // Going through uint32_t keeps an id with its top bit set positive: 0x80000001 stays
        // 2147483649 and does not become negative, so it cannot be mistaken for the special value
        // -1.
        SpcImgRemoveTool(B, I, nPrm3 == -1 ? -1 : int64_t(uint32_t(nPrm3)));
        // The tool goes now; its id still names its summary row.
        if (nPrm3 != -1)
            MeasureDeleteToolRowByUID(B, I, uint32_t(nPrm3));
        break;
    default:
        break;
    }
    return true;
}

// Keeps the ninth entry in step with the panel. The sizes 8 and 9 tell whether the entry is there,
// so repeated calls change nothing, and a list of any other length is left alone. Removing the
// entry moves the selection to 5.
void MainContrastBoxItems(QStringList &Items, int32_t &Selected, bool PanelVisible)
{
    if (PanelVisible && Items.size() == 8) {
        Items.append(LngTranslate(QStringLiteral("<$Handy$>")));
    } else if (!PanelVisible && Items.size() == 9) {
        Items.removeAt(8);
        Selected = 5;
    }
}

bool MainPanoramaEvent(intptr_t EventID, intptr_t nPrm1, intptr_t nPrm2, intptr_t, intptr_t, double, double,
                       uint32_t)
{
    // A tile whose buffer has died is passed over, and the event still counts as handled.
    if (EventID == EvtPanActivateTile)
        if (PImgBuffer B = ImgBuffLive(nPrm1))
            ImgBuffActivate(B, Int32(nPrm2), 0);
    return true;
}

namespace {

// The finder's list joins the active gallery when its window shows, else a
// new gallery (none when no slot is free).
void MainFinderListToGallery(const QString &List)
{
    int32_t N = GalleryGetActive();
    if (N < 0 || !GalleryIsWndVisible(N, 0))
        N = GalleryNewOrOpen(0, false);
    if (N < 0)
        return;
    MouseSetHourGlass();
    // The view is set up before the list is loaded, so the files arrive in a window that already
    // has its style.
    GallerySetViewStyle(N, 0, 3);
    GallerySetTreeVisible(N, 0, false);
    GallerySetCommentVisible(N, 0, false);
    GallerySetShowExt(N, 0, true);
    GalleryFocusWnd(N, 0);
    GalleryLoadOldFile(N, 0, List);
    MouseSetDefault();
}

} // namespace

bool MainFileFinderEvent(intptr_t EventID, intptr_t, intptr_t, intptr_t, intptr_t, double, double, uint32_t)
{
    // The event carries no path: the list is read from this fixed file in the settings folder, so
    // the file has to be complete before the event is delivered.
    if (EventID == EvtFinderAddToGallery)
        MainFinderListToGallery(ProgSettingsFolder + QStringLiteral("ImageList.glr"));
    return true;
}

bool MainPostCommand(int32_t Id, intptr_t nPrm1, intptr_t nPrm2, intptr_t nPrm3, intptr_t nPrm4, double fPrm5,
                     double fPrm6)
{
    // Commands go to the common server, so MainRegisterServers has to have run before the first
    // one is posted.
    return EvtPost(CommonServerID, Id, nPrm1, nPrm2, nPrm3, nPrm4, fPrm5, fPrm6);
}

// Order matters here: the main buffer gets its two ids first, and the buffers that share them are
// set up afterwards. The deferred start-up calls this before it posts its first command.
void MainRegisterServers()
{
    const QString App = QString::fromLatin1(EvtNameAppClient);
    CommonServerID = EvtRegisterServer(QString::fromLatin1(EvtNameCommonServer));
    EvtRegisterClient(CommonServerID, App, MainCommand);

    const QString Client = MainImgBuff.NameBuff;
    const intptr_t Buf = EvtRegisterServer(QString::fromLatin1(EvtNameBufferServer));
    MainImgBuff.BufferServerID = Buf;
    EvtRegisterClient(Buf, Client, MainBufferEvent);
    EvtSetParamMask(Buf, EvtMaskBufferWindow);

    const intptr_t Wnd = ImgWndGetServerID();
    MainImgBuff.WindowServerID = Wnd;
    EvtRegisterClient(Wnd, Client, MainWindowEvent);
    EvtSetParamMask(Wnd, EvtMaskBufferWindow);

    TmpImgBuff.AssingServers();
    MainCreatePrintObject();

    PanoramaServerID = PanormGetServerID();
    EvtPanoramaServerID = PanoramaServerID;
    EvtRegisterClient(PanoramaServerID, App, MainPanoramaEvent);

    // The gallery's buffer copies the main buffer's ids, so its events reach the same two
    // handlers, which tell the buffers apart by nPrm1. Copied any earlier, the ids would not yet
    // be the registered ones.
    GlrImgBuff.BufferServerID = MainImgBuff.BufferServerID;
    GlrImgBuff.WindowServerID = MainImgBuff.WindowServerID;

    FileFinderServerID = EvtRegisterServer(QString::fromLatin1(EvtNameFileFinderServer));
    EvtRegisterClientByName(QString::fromLatin1(EvtNameFileFinderServer), App, MainFileFinderEvent);
}
