/*
 * Holds the program-wide settings of the Buffers window and of the image information window, with
 * plain setters for the switches. A setter changes just the stored value, so a window that is
 * already built has to read the switches again before the change shows. Both ImgBuffWndInit and
 * ImgBuffWndDone put the two settings objects back to the defaults of their types.
 */
#include "gallery/ImgBuffWnd_L.h"

#include "core/ProgOptions_H.h"

TImgBuffWndSwitches ImgBuffWndSwitches;
TImgInfoSettings ImgInfoSettings;

void ImgBuffWndSetPreviewBtnVisible(bool Visible) { ImgBuffWndSwitches.PreviewBtnVisible = Visible; }
void ImgBuffWndSetNameVisible(bool Visible) { ImgBuffWndSwitches.NameVisible = Visible; }
void ImgBuffWndSetHistogVisible(bool Visible) { ImgBuffWndSwitches.HistogVisible = Visible; }
void ImgBuffWndSetPercentVisible(bool Visible) { ImgBuffWndSwitches.PercentVisible = Visible; }
void ImgBuffWndSetMinMaxHistVisible(bool Visible) { ImgBuffWndSwitches.MinMaxHistVisible = Visible; }
void ImgBuffWndSetMinMaxCtrlVisible(bool Visible) { ImgBuffWndSwitches.MinMaxCtrlVisible = Visible; }
void ImgBuffWndSetCalcVisible(bool Visible) { ImgBuffWndSwitches.CalcVisible = Visible; }
void ImgBuffWndSetSpcPreviewVisible(bool Visible) { ImgBuffWndSwitches.SpcPreviewVisible = Visible; }
// Kept in ImgListShowPreview, outside ImgBuffWndSwitches, so ImgBuffWndInit leaves it as it is.
void ImgBuffWndSetPreviewInList(bool Visible) { ImgListShowPreview = Visible; }
void ImgBuffWndSetGraphPanelHeight(int32_t Height) { ImgBuffWndSwitches.GraphPanelHeight = Height; }
void ImgBuffWndSetGraphCtrlsVisible(bool Visible) { ImgBuffWndSwitches.GraphCtrlsVisible = Visible; }

void ImgBuffWndInit()
{
    ImgBuffWndSwitches = TImgBuffWndSwitches();
    ImgInfoSettings = TImgInfoSettings();
}

void ImgBuffWndDone()
{
    ImgBuffWndInit();
}
