// The tool type of an image window and its tool-mode bar, as the tool-mode
// logic of the tool kinds asks for them.
#include "imagewindow/ImgWnd_U.h"

#include "core/Img_H.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagewindow/ImgWnd_F.h"
#include "services/EventProc_L.h"
#include "tools/ImgTool_L.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QToolBar>

void ImgWndActivateTool(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t SubType, bool Create)
{
    if (!ImgIndexValid(Buff, Index))
        return;
    ImgSetToolMode(Buff, Index, 0, -1, -1);
    int32_t Prev = -1;
    ImgToolGetCurrType(Buff, Index, Prev);
    const bool Changed = Prev != ToolType;
    if (Changed) {
        int32_t Group = -1;
        if (ToolType == ttPolygon)
            ImgGetPolygonGroup(Buff, Index, Group);
        ImgToolSetCurrType(Buff, Index, ToolType, Group);
    }
    if (Create) {
        int32_t N = 0;
        if (ImgToolCount(Buff, Index, ToolType, SubType, N) && N == 0)
            ImgToolCreate(Buff, Index, ToolType, SubType);
    }
    if (TImgWnd *W = ImgGetWnd(Buff, Index)) {
        // The type buttons carry their type in "Tag".
        for (QAbstractButton *B : W->findChildren<QAbstractButton *>()) {
            const QVariant Tag = B->property("Tag");
            if (Tag.isValid() && B->isCheckable() && B->parent() != W->tbToolMode)
                B->setChecked(Tag.toInt() == ToolType);
        }
    }
    if (Changed)
        EvtPostWnd(Buff, EvtWndToolTypeSelected, Index);
}

void ImgWndSetToolColorsVisible(bool On) { ToolColorsVisible = On; }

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
    const auto Width = [](const QWidget *B) { return B->isHidden() ? 0 : std::max(B->width(), B->sizeHint().width()); };
    int32_t Wd = std::max(W->tlbrImgPrm->width(), W->tlbrImgPrm->minimumWidth());
    if (!W->tbToolMode->isHidden())
        Wd += Width(W->tbSep) + W->tbToolMode->width() + Width(W->tlbUndoRedo);
    if (W->pnlTools->width() != Wd)
        W->pnlTools->resize(Wd, W->pnlTools->height());
}
