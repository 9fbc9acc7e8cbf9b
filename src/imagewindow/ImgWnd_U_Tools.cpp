// The tool type of an image window and its tool-mode bar, as the tool-mode
// logic of the tool kinds asks for them.
#include "imagewindow/ImgWnd_U.h"

#include "core/Img_H.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagewindow/ImgWnd_F.h"
#include "services/EventProc_L.h"
#include "services/Resource_F.h"
#include "services/Service_L_Ctrl.h"
#include "tools/ImgTool_L.h"
#include "tools/ToolKind_L.h"
#include "toolkinds/ImgToolModeRes_F.h"
#include "toolkinds/ImgToolMode_L.h"
#include "toolkinds/ToolPolygone_L.h"

#include <QtWidgets/QToolButton>
#include <QtWidgets/QToolBar>

void ImgWndActivateTool(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t SubType, bool Create)
{
    if (!ImgIndexValid(Buff, Index))
        return;
    ImgSetToolMode(Buff, Index, tmNone, -1, -1);
    int32_t Prev = -1;
    ImgToolGetCurrType(Buff, Index, Prev);
    const bool Changed = Prev != ToolType;
    if (Changed) {
        int32_t Group = -1;
        if (ToolKindIs(ToolType, &TToolKind::GroupWindow))
            ImgGetPolygonGroup(Buff, Index, Group);
        ImgToolSetCurrType(Buff, Index, ToolType, Group);
    }
    if (Create) {
        int32_t N = 0;
        // A bare ImgToolCreate would leave the tool hidden, never drawn.
        if (ImgToolCount(Buff, Index, ToolType, SubType, N) && N == 0 &&
            ImgToolCreateNew(Buff, Index, ToolType, SubType) >= 0) {
            ImgSetToolMode(Buff, Index, tmNone, -1, -1);
            ImgWndPostRepaint(Buff, Index);
        }
    }
    if (TImgWnd *W = ImgGetWnd(Buff, Index))
        for (QToolButton *B : W->ToolTypeButtons())
            if (B)
                B->setChecked(B == W->ToolTypeButton(ToolType));
    if (Changed)
        EvtPostWnd(Buff, EvtWndToolTypeSelected, Index);
    if (Changed && Buff == ActImgBuff && ToolModeMarkerFollowProc)
        ToolModeMarkerFollowProc(ToolType == ttMarker);
}

void ImgWndSetToolColorsVisible(bool On) { ToolColorsVisible = On; }

namespace {

// Labels keep their texts apart: they are made again from the new switches.
// The shown windows redraw their tools now (placing a window again would not
// repaint it), and the Tools Properties grids show the new switches.
void LabelsChanged(PImgBuffer Buff)
{
    for (int32_t I = 0; I < ImgBuffGetCount(Buff); ++I) {
        int32_t N = 0;
        ImgToolCount(Buff, I, -1, -1, N);
        for (int32_t T = 0; T < N; ++T)
            ImgToolClearLegendCache(Buff, I, T);
    }
    if (ImgBuffIsSingleForm(Buff))
        EvtPostWnd(Buff, EvtWndRedrawOverlay, Buff->iActImg);
    else
        for (int32_t I = 0; I < ImgBuffGetCount(Buff); ++I)
            if (ImgWndIsVisible(Buff, I))
                EvtPostWnd(Buff, EvtWndRedrawOverlay, I);
    EvtPostWnd(Buff, EvtWndToolModeBar, Buff->iActImg);
}

} // namespace

void ImgWndSetLegendVisible(PImgBuffer Buff, bool On)
{
    if (!Buff)
        return;
    ImgBuffSetPaintToolLegend(Buff, On);
    LabelsChanged(Buff);
}

void ImgWndSetLegendPrmNames(PImgBuffer Buff, bool On)
{
    if (!Buff)
        return;
    ImgBuffSetPaintToolPrmName(Buff, On);
    LabelsChanged(Buff);
}

void ImgWndSetLegendItems(PImgBuffer Buff, bool Len, bool Area, bool Sum)
{
    if (!Buff)
        return;
    ImgBuffSetPaintToolValues(Buff, Len, Area, Sum);
    LabelsChanged(Buff);
}

void ImgWndSetLegendUnits(PImgBuffer Buff, bool On)
{
    if (!Buff)
        return;
    ImgBuffSetPaintToolLegUns(Buff, On);
    LabelsChanged(Buff);
}

void ImgWndSetLegendWideParam(PImgBuffer Buff, bool On)
{
    if (!Buff)
        return;
    ImgBuffSetPaintToolWideParam(Buff, On);
    LabelsChanged(Buff);
}

bool ImgWndRectSetSize(PImgBuffer Buff, int32_t Index, int32_t ToolIndex, int32_t Code)
{
    if (!ImgIndexValid(Buff, Index))
        return false;
    int32_t Tool = ToolIndex;
    if (ToolIndex == -1) {
        int32_t M = 0, T = -1, S = -1;
        ImgGetToolMode(Buff, Index, M, T, S);
        if (M == tmCreateWait) {
            ImgSetToolMode(Buff, Index, tmNone, -1, -1);
            ToolSetCursor(Buff, Index, 0);
            Tool = -1;
        } else if (!ImgToolFindActive(Buff, Index, ttRectangle, -1, Tool)) {
            Tool = -1;
        }
        if (Tool < 0) {
            Tool = ImgToolCreate(Buff, Index, ttRectangle, -1);
            if (Tool < 0)
                return false;
            ImgToolActivate(Buff, Index, Tool);
            ImgWndActivateTool(Buff, Index, ttRectangle, -1, false);
            ToolHistoryPush(Buff, Index);
        }
    }
    const PToolImg R = ImgToolGet(Buff, Index, Tool);
    if (!R || R->TypeTool != ttRectangle)
        return false;
    const TToolImgGeo G = ToolImgGeoOf(Buff, Index);
    const int32_t W = G.W, H = G.H;
    // The size asked for; -1 the whole image.
    int32_t SW = 0, SH = 0;
    if (Code == -1)
        SW = SH = -1;
    else if (Code <= -2 && Code >= -4)
        SW = SH = W / -Code;
    else if (Code > 127)
        SW = SH = Code;
    else if (Code >= 0 && Code < int32_t(RectCustomSizes.size())) {
        SW = RectCustomSizes[size_t(Code)].X;
        SH = RectCustomSizes[size_t(Code)].Y;
        if (SW <= 0 || SH <= 0)
            return true;
    } else
        return true;
    auto &P = R->DblCoord;
    // A size beyond the image's smaller side gives the whole image, a custom
    // size as much as a square.
    if (SW < 0 || std::min(W, H) < SW || std::min(W, H) < SH) {
        P[0] = {0, 0};
        P[1] = {double(W - 1), double(H - 1)};
        R->Params[0] = W;
        R->Params[1] = H;
    } else {
        const int32_t L = (W - SW) / 2, T = (H - SH) / 2;
        P[0] = {double(L), double(T)};
        P[1] = {double(L + SW - 1), double(T + SH - 1)};
        R->Params[0] = SW;
        R->Params[1] = SH;
    }
    R->RotAngle = 0;
    ToolRotateAbout(*R, P[0].X, P[0].Y, 0);
    if (ToolSyncEnabled)
        ImgToolUpdate(Buff, Index);
    EvtPostWnd(Buff, EvtWndToolEdited, Index);
    ToolHistoryPush(Buff, Index);
    return true;
}

int32_t ImgWndToolColorsVisible() { return ToolColorsVisible ? -1 : 0; }

QToolBar *ImgWndGetToolModeBar(PImgBuffer Buff, int32_t Index)
{
    TImgWnd *W = ImgGetWnd(Buff, Index);
    return W ? W->tbToolMode : nullptr;
}

void ImgWndSetToolModeBarVisible(PImgBuffer Buff, int32_t Index, bool Visible)
{
    TImgWnd *W = ImgGetWnd(Buff, Index);
    if (!W)
        return;
    W->tbToolMode->setVisible(Visible);
    W->tbSep->setVisible(Visible);
    W->tlbrImgPrm->setStyleSheet(Visible ? QString()
                                         : QStringLiteral("QToolBar#tlbrImgPrm { border-right: 1px solid palette(mid); }"));
}

bool ImgWndToolModeBarShown(PImgBuffer Buff, int32_t Index)
{
    const TImgWnd *W = ImgGetWnd(Buff, Index);
    return W && !W->tbToolMode->isHidden();
}

void ImgWndFitToolPanel(PImgBuffer Buff, int32_t Index)
{
    TImgWnd *W = ImgGetWnd(Buff, Index);
    if (!W)
        return;
    // What the bars need, not what a wider panel once gave them.
    const auto Width = [](const QWidget *B) {
        return B->isHidden() ? 0 : std::max(B->sizeHint().width(), B->minimumWidth());
    };
    int32_t Wd = Width(W->tlbrImgPrm);
    if (!W->tbToolMode->isHidden())
        Wd += Width(W->tbSep) + W->tbToolMode->width();
    if (W->pnlTools->width() != Wd)
        W->pnlTools->resize(Wd, W->pnlTools->height());
}

void ImgWndSetScaleVisible(PImgBuffer Buff, int32_t Index, bool Toggle, bool On)
{
    if (!ImgIndexValid(Buff, Index))
        return;
    if (Toggle)
        On = !ImgToolGetVisible(Buff, Index, ImgToolFindMetric(Buff, Index));
    ImgBuffSetScaleVisible(Buff, On && !ImgBuffIsFFT(Buff));
    ImgBuffPostRefreshAll(Buff);
    ImgWndActivate(Buff, Index);
}

bool ImgWndSetOverlay(PImgBuffer Buff, int32_t Index, bool Toggle, bool On, int32_t OverlayType)
{
    if (!ImgIndexValid(Buff, Index))
        return false;
    if (Toggle && ImgGetOverlayType(Buff, Index) == OverlayType)
        On = !ImgIsOverlayVisible(Buff, Index);
    ImgSetOverlayVisible(Buff, Index, On);
    ImgSetOverlayType(Buff, Index, OverlayType);
    EvtPostWnd(Buff, EvtWndRender, Index);
    ImgWndActivate(Buff, Index);
    return true;
}

void ImgWndSetOverlayGrid(PImgBuffer Buff, int32_t Index, bool On)
{
    if (!ImgIndexValid(Buff, Index))
        return;
    ImgSetOverlayGridVisible(Buff, Index, On);
    if (ImgIsOverlayVisible(Buff, Index))
        ImgWndSetOverlay(Buff, Index, false, true, ImgGetOverlayType(Buff, Index));
}

void ImgBuffSetViewIndexes(PImgBuffer Buff, bool Toggle, bool Value)
{
    if (!Buff)
        return;
    Buff->bVisibleIndexesPanel = Toggle ? !Buff->bVisibleIndexesPanel : Value;
    const int32_t Glyph = Buff->bVisibleIndexesPanel ? GlyphWndIndexes : GlyphWndIndexesOff;
    for (const tImg &Img : Buff->ImgArr)
        if (TImgWnd *W = Img.OprHdrImg.ImgForm)
            SvcSetButtonGlyph(W->btnViewIndexes, &ResourceModuleNeeded()->ilOutlineGlyphListWnd24, Glyph);
    ImgBuffPostRefreshAll(Buff);
}

void ImgBuffShowIndexPanels(PImgBuffer Buff)
{
    if (!Buff || !Buff->bVisibleIndexesPanel)
        return;
    for (const tImg &Img : Buff->ImgArr) {
        TImgWnd *W = Img.OprHdrImg.ImgForm;
        if (!W)
            continue;
        TImgWnd::SetToolVisible(W->btnViewIndexes, true);
        if (W->pnlBuffer->isHidden()) {
            W->pnlBuffer->show();
            W->DoLayout();
        }
        // The strip marks the images that have windows: another window may
        // just have taken an image.
        W->pbBuffer->update();
    }
}

void ImgWndToolHistoryStep(PImgBuffer Buff, int32_t Index, int32_t Way)
{
    if (!ImgIndexValid(Buff, Index))
        return;
    // A tool half made would be left behind by a list of another length,
    // and a creation still armed would draw over the tool the step shows.
    int32_t Mode = 0, NewType = -1, NewSub = -1;
    ImgGetToolMode(Buff, Index, Mode, NewType, NewSub);
    if (Mode != tmNone)
        ImgToolEndCreate(Buff, Index, true);
    if (Way < 0)
        ToolHistoryUndo(Buff, Index);
    else
        ToolHistoryRedo(Buff, Index);
    // A snapshot shows what the kind chosen when it was taken showed: the
    // image goes on showing the kind chosen now, one of its tools active,
    // and as when the kind is chosen, with no tool of it left the next drag
    // draws one.
    int32_t Curr = -1, Group = -1, N = 0;
    ImgToolGetCurrTypeGroup(Buff, Index, Curr, Group);
    ImgShowInactiveTools(Buff, Index, ImgGetBkgVisTools(Buff, Index));
    if (ToolTypeIsValid(Curr))
        ImgToolSetCurrType(Buff, Index, Curr, Group);
    ImgToolCount(Buff, Index, Curr, -1, N);
    if (N == 0 && ToolTypeIsValid(Curr) && !ToolKindIs(Curr, &TToolKind::Pointer) &&
        !ToolKindIs(Curr, &TToolKind::MadeOnSelect))
        ToolModeStartCreate(Buff, Index, tmCreateWait, Curr, -1);
    else
        ToolModeUpdateButtons(Buff, Index);
    // Profiles and measurements follow the restored tools.
    ImgToolNotifyActiveChanged(Buff, Index, false);
    EvtPostBuf(Buff, EvtBufToolsChanged, Index);
    ImgWndSyncUndoButtons(Buff, Index);
}

void ImgWndSyncUndoButtons(PImgBuffer Buff, int32_t Index)
{
    TImgWnd *W = ImgGetWnd(Buff, Index);
    if (!W || W->Tag() != Index)
        return;
    W->btnUndo->setEnabled(ToolHistoryCanUndo(Buff, Index));
    W->btnRedo->setEnabled(ToolHistoryCanRedo(Buff, Index));
}
