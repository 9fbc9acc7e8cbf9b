#pragma once
// Program-wide switches of the Buffers window and of the image information
// window, as a configuration stores and applies them. Each setter stores its
// switch; the windows read the switches when they are built.
#include <cstdint>

struct TImgBuffWndSwitches {
    bool GraphBufferVisible = false;
    int32_t GraphPanelHeight = 0;
    bool GraphCtrlsVisible = true;
    bool PreviewBtnVisible = false;
    bool NameVisible = true;
    bool HistogVisible = false;
    bool PercentVisible = false;
    bool MinMaxHistVisible = false;
    bool MinMaxCtrlVisible = false;
    bool CalcVisible = false;
    bool SpcPreviewVisible = false;
};
extern TImgBuffWndSwitches ImgBuffWndSwitches;

void ImgBuffWndSetPreviewBtnVisible(bool Visible);
void ImgBuffWndSetNameVisible(bool Visible);
void ImgBuffWndSetHistogVisible(bool Visible);
void ImgBuffWndSetPercentVisible(bool Visible);
void ImgBuffWndSetMinMaxHistVisible(bool Visible);
void ImgBuffWndSetMinMaxCtrlVisible(bool Visible);
void ImgBuffWndSetCalcVisible(bool Visible);
// This program shows no spectrum preview: the switch is only kept.
void ImgBuffWndSetSpcPreviewVisible(bool Visible);
// Previews in the image list (ImgListShowPreview).
void ImgBuffWndSetPreviewInList(bool Visible);
void ImgBuffWndSetGraphPanelHeight(int32_t Height);
void ImgBuffWndSetGraphCtrlsVisible(bool Visible);

// The image information window's state kept between its showings.
struct TImgInfoSettings {
    bool GeneralExpanded = false;
    bool SpecialExpanded = false;
    bool EftemExpanded = false;
    int32_t CommentHeight = -100000; // not set
};
extern TImgInfoSettings ImgInfoSettings;

void ImgBuffWndInit();
void ImgBuffWndDone();
