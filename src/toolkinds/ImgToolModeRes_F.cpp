#include "toolkinds/ImgToolModeRes_F.h"

#include "core/ImgTool_H.h"
#include "imagebuffer/BufPxl_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "services/EventProc_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Msg_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "tools/ImgTool_L.h"
#include "tools/ToolModeBtn_View.h"

#include <QtWidgets/QToolBar>

#include <algorithm>

namespace {

// Cursor, Metric, Legend and WaterMark are deleted without asking.
constexpr uint32_t DeleteWithoutAskMask = 0x00300101;

int32_t B32(bool V) { return V ? -1 : 0; }

int32_t DefaultSubType(PImgBuffer Buff, int32_t Index, int32_t ToolType)
{
    const tImgToolState &S = *ImgToolStateGet();
    switch (ToolType) {
    case ttPolygon: {
        int32_t Group = -1;
        ImgGetPolygonGroup(Buff, Index, Group);
        return Group;
    }
    case ttPolyline:
        return S.PolylineType;
    case ttDblCircle:
        return S.DblCirType;
    case ttLine:
        return S.LineType;
    case ttLineStripe:
        return S.LineStripeType;
    default:
        return -1;
    }
}

// Whether kind ToolType of the image may be resized; the tool types whose bar
// has no resize-lock button answer true.
bool SizeEnabled(PImgBuffer Buff, int32_t Index, int32_t ToolType)
{
    switch (ToolType) {
    case ttLine:
        return ImgIsSizeLineEnable(Buff, Index);
    case ttRectangle:
        return ImgIsSizeRectEnable(Buff, Index);
    case ttStripe:
    case ttLineStripe:
        return ImgIsSizeLnStripeEnable(Buff, Index);
    case ttPolygon:
        return ImgIsSizePolygonEnable(Buff, Index);
    case ttDblCircle:
        return ImgIsSizeDblCircleEnable(Buff, Index);
    case ttCircle:
        return ImgIsSizeCircleEnable(Buff, Index);
    case ttSector:
        return ImgIsSizeSectorEnable(Buff, Index);
    case ttEllipse:
        return ImgIsSizeEllipseEnable(Buff, Index);
    case ttPolyline:
        return ImgIsSizePolylineEnable(Buff, Index);
    default:
        return true;
    }
}

tTBButtonCfg &Slot(tTBButtonCfgArr &G, int32_t K) { return G.TBButtons.at(size_t(K)); }

void UpdateType(PImgBuffer Buff, int32_t Index, int32_t T, int32_t C, int32_t M, tTBButtonCfgArr &G)
{
    int32_t A = -1;
    if (!ImgToolFindActive(Buff, Index, T, -1, A))
        A = -1;
    int32_t S = A >= 0 ? ImgToolGetSubType(Buff, Index, A) : 0;

    G.ActiveBtn = -1;
    Slot(G, 3).IsDown = B32(ImgGetBkgVisTools(Buff, Index));
    Slot(G, 4).IsDown = B32(BufPxlTranslucentFill);
    if (G.nLegendBtnInd > 0)
        Slot(G, G.nLegendBtnInd).IsDown = B32(ImgBuffGetPaintToolLegend(Buff));

    const bool HasNew = T == ttLine || T == ttRectangle || T == ttStripe || T == ttPolygon || T == ttMarker ||
                        T == ttDblCircle || T == ttBlob || T == ttLineStripe || T == ttCircle || T == ttSector ||
                        T == ttEllipse || T == ttPolyline || T == ttGrid;
    if (HasNew) {
        const bool Creating = M == 1 || M == 2 || (M == 3 && (T == ttDblCircle || T == ttSector));
        Slot(G, 1).IsDown = B32(Creating && C == T);
    }
    const auto Label = [&] { Slot(G, G.nLabelBtnInd).IsDown = B32(ImgIsLabelVisible(Buff, Index, T)); };
    const auto Colour = [&] { Slot(G, G.nColorBtnInd).IsDown = ImgWndToolColorsVisible(); };
    const auto ResizeLock = [&] { Slot(G, G.nReSizeBtnInd).IsDown = B32(!SizeEnabled(Buff, Index, T)); };
    switch (T) {
    case ttLine:
    case ttSector:
    case ttEllipse:
        Label();
        ResizeLock();
        Colour();
        break;
    case ttRectangle: {
        ResizeLock();
        const int32_t Can = B32(SizeEnabled(Buff, Index, T));
        Slot(G, G.nSizeBtnInd).IsEnable = Can;
        Slot(G, G.nStretchBtnInd).IsDown = B32(Buff->RectStretchCenter != 0);
        Slot(G, G.nStretchBtnInd).IsEnable = Can;
        Slot(G, G.nAspRatioBtnInd).IsDown = B32(Buff->RectAspectRatio != 0);
        Slot(G, G.nAspRatioBtnInd).IsEnable = Can;
        Label();
        Colour();
        break;
    }
    case ttStripe:
    case ttLineStripe:
        Slot(G, G.nAvrgBtnInd).IsDown = B32(Buff->AverageInStripe != 0);
        Label();
        ResizeLock();
        Colour();
        break;
    case ttPolygon:
        Slot(G, G.nLabelBtnInd).UpImgIndex = ImgIsLabelVisible(Buff, Index, T) ? 19 + ToolModeBarImageCount : 19;
        ResizeLock();
        Colour();
        break;
    case ttDblCircle:
        if (A == -1)
            S = ImgToolStateGet()->DblCirType;
        ResizeLock();
        Slot(G, G.nAvrgBtnInd).IsDown = B32(Buff->AverageInDblCrl != 0);
        Slot(G, G.nCircleModeBtnInd).IsDown = B32(S == -1);
        Slot(G, G.nSectorModeBtnInd).IsDown = B32(S == 1);
        Label();
        Colour();
        break;
    case ttBlob:
        Slot(G, G.nCircleModeBtnInd).IsDown = B32(S == 0);
        Slot(G, G.nSectorModeBtnInd).IsDown = B32(S == 1);
        Colour();
        break;
    case ttCircle:
        Slot(G, G.nAvrgBtnInd).IsDown = B32(Buff->AverageInCircle != 0);
        ResizeLock();
        Label();
        Colour();
        break;
    case ttPolyline:
        Label();
        Slot(G, G.nStripeModeBtnInd).IsDown = B32(ImgToolStateGet()->IsStripePolyline);
        Slot(G, G.nAvrgBtnInd).IsDown = B32(Buff->AverageInPolyline != 0);
        ResizeLock();
        Colour();
        break;
    case ttGrid:
        Colour();
        break;
    case ttColorGrid:
        if (A != -1) {
            const PToolImg Tool = ImgToolGet(Buff, Index, A);
            const bool Adding = Tool && Tool->ColorPoints && Tool->ColorPoints->bIsAddedMode;
            Slot(G, 5).IsDown = B32(Adding && C == ttColorGrid);
            Slot(G, 6).IsDown = B32(!Adding && C == ttColorGrid);
        }
        break;
    default:
        break;
    }
}

} // namespace

void ToolModeSelectType(PImgBuffer Buff, int32_t Index, int32_t ToolType)
{
    if (!ImgIndexValid(Buff, Index))
        return;
    int32_t C = -1;
    ImgToolGetCurrType(Buff, Index, C);
    if (ToolType != C || ToolType == ttCursor || ToolType == ttColorGrid) {
        ImgWndActivateTool(Buff, Index, ToolType, -1, false);
        int32_t N = 0;
        ImgToolCount(Buff, Index, ToolType, -1, N);
        if (ToolType == ttColorGrid) {
            if (N == 0)
                ToolModeCreateTool(Buff, Index, ttColorGrid, -1);
            ToolModeStartCreate(Buff, Index, 0, ttColorGrid, -1);
        } else if (ToolType != ttCursor) {
            if (N > 0)
                ToolSetCursor(Buff, Index, 0);
            else
                ToolModeStartCreate(Buff, Index, 1, ToolType, -1);
        }
    }
    if (ToolSyncEnabled)
        ImgToolUpdate(Buff, Index);
}

void ToolModeStartCreate(PImgBuffer Buff, int32_t Index, int32_t Mode, int32_t ToolType, int32_t SubType)
{
    if (!ImgIndexValid(Buff, Index))
        return;
    if (Mode == 1 && SubType == -1)
        SubType = DefaultSubType(Buff, Index, ToolType);
    const bool Fft = ImgBuffIsFFT(Buff);
    if (Mode == 1 && !Fft)
        ToolSetCursor(Buff, Index, 1);
    ImgWndActivateTool(Buff, Index, ToolType, -1, false);
    if (!Fft)
        ImgSetToolMode(Buff, Index, Mode, ToolType, SubType);
    ToolModeUpdateButtons(Buff, Index);
    if (ToolSyncEnabled)
        ImgToolUpdate(Buff, Index);
}

int32_t ToolModeCreateTool(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t SubType)
{
    if (!ImgIndexValid(Buff, Index))
        return -1;
    return ImgToolCreateNew(Buff, Index, ToolType, SubType);
}

void ToolModeDeleteActive(PImgBuffer Buff, int32_t Index)
{
    if (!ImgIndexValid(Buff, Index))
        return;
    ImgToolDeleteActive(Buff, Index);
    if (ToolSyncEnabled)
        ImgToolUpdate(Buff, Index);
}

void ToolModeDeleteSelected(PImgBuffer Buff, int32_t Index, bool Ask)
{
    if (!Buff || !ImgIndexValid(Buff, Index))
        return;
    if (Ask) {
        int32_t T = -1, A = -1;
        if (ImgToolGetCurrType(Buff, Index, T) && T >= 0 && T < 32 && ImgToolFindActive(Buff, Index, T, -1, A) &&
            !((DeleteWithoutAskMask >> T) & 1u) &&
            !MsgConfirm({LngTranslate(QStringLiteral("<$Do you want to delete selected tools?$>"))}))
            return;
    }
    if (!ImgToolDeleteSelected(Buff, Index))
        ToolModeDeleteActive(Buff, Index);
    if (ToolSyncEnabled)
        ImgToolUpdate(Buff, Index);
    ImgToolNotifyActiveChanged(Buff, Index, false);
    ToolHistoryPush(Buff, Index);
    EvtPostWnd(Buff, EvtWndRender, Index);
    EvtPostBuf(Buff, EvtBufToolsChanged, Index);
}

void ToolModeUpdateButtons(PImgBuffer Buff, int32_t Index)
{
    if (!Buff)
        return;
    int32_t First = Index, Last = Index;
    if (Index == -1) {
        First = 0;
        Last = ImgBuffGetCount(Buff) - 1;
    }
    for (int32_t I = First; I <= Last; ++I) {
        tToolTBButtons *Cfg = nullptr;
        if (!ImgIndexValid(Buff, I) || !ImgGetToolModeBtn(Buff, I, Cfg) || !Cfg)
            continue;
        int32_t C = -1;
        ImgToolGetCurrType(Buff, I, C);
        C = std::clamp(C, 0, ToolTypeCount - 1);
        Cfg->ActiveTool = C;
        int32_t M = 0, NT = -1, NS = -1;
        ImgGetToolMode(Buff, I, M, NT, NS);
        for (int32_t T = 0; T < ToolTypeCount; ++T)
            UpdateType(Buff, I, T, C, M, Cfg->ConfigList[size_t(T)]);
        ToolModeApplyToolbar(Buff, I);
    }
}

void ToolModeApplyToolbar(PImgBuffer Buff, int32_t Index)
{
    tToolTBButtons *Cfg = nullptr;
    if (!ImgIndexValid(Buff, Index) || !ImgGetToolModeBtn(Buff, Index, Cfg) || !Cfg)
        return;
    // A single window shows the bar of the buffer's active image only.
    if (ImgBuffIsSingleForm(Buff) && Index != ImgBuffGetActive(Buff))
        return;
    QToolBar *Bar = ImgWndGetToolModeBar(Buff, Index);
    if (!Bar)
        return;
    int32_t C = -1;
    ImgToolGetCurrType(Buff, Index, C);
    // The FFT buffer's tools are edited from the Cursor's bar alone; by name,
    // whatever its case, as the buffer defaults decide it.
    if (ImgBuffIsFFT(Buff))
        ImgWndSetToolModeBarVisible(Buff, Index, C == ttCursor);
    else
        ImgWndSetToolModeBarVisible(Buff, Index, Buff->bVisibleModeToolPanel);
    bool Changed = false;
    ToolModeBtnApply(*Cfg, Bar, nullptr, Changed);
    ImgWndFitToolPanel(Buff, Index);
    if (Changed)
        Bar->update();
}
