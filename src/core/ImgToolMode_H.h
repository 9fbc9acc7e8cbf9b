#pragma once
// The tool-mode tool bar of an image window: the buttons of each tool mode,
// and the tables that say which tool types a window offers and with which
// icon. The default configuration of every mode is built by the tool kinds.
#include <QtCore/QVariant>
#include <array>
#include <cstdint>

constexpr int32_t ToolModeBtnSlots = 19;  // button slots per tool mode
constexpr int32_t ToolModeCount = 23;     // tool modes per image
constexpr int32_t ToolTypeBtnImageCount = 23; // tool types -1..21
constexpr int32_t ToolTypeBtnOrderCount = 17;
constexpr int32_t ToolModeBtnHintCount = 18;

struct tTBButtonCfg {
    int32_t UITag = 0;     // identifies mode and button
    QVariant UpHint;       // hint text, released state
    QVariant DownHint;     // hint text, pressed state
    int32_t UpImgIndex = 0;
    int32_t DnImgIndex = 0;
    int32_t IsVisible = 0;  // Boolean32
    int32_t IsEnable = 0;   // Boolean32
    int32_t IsDown = 0;     // Boolean32
    int32_t IsDnEnable = 0; // Boolean32
    int32_t IsAllowUp = 0;  // Boolean32: a pressed button is released by a click
};

// The buttons of one tool mode.
struct tTBButtonCfgArr {
    std::array<tTBButtonCfg, ToolModeBtnSlots> TBButtons{};
    int32_t ActiveBtn = 0;
    int32_t nAvrgBtnInd = 0;
    int32_t nLabelBtnInd = 0;
    int32_t nLegendBtnInd = 0;
    int32_t nSizeBtnInd = 0;
    int32_t nReSizeBtnInd = 0;
    int32_t nStretchBtnInd = 0;
    int32_t nAspRatioBtnInd = 0;
    int32_t nStripeModeBtnInd = 0;
    int32_t nCircleModeBtnInd = 0;
    int32_t nSectorModeBtnInd = 0;
    int32_t nNextBtnToAdd = 0; // slots in use: the slot the next AddButton fills
    int32_t nColorBtnInd = 0;

    // Copies the button into slot nNextBtnToAdd and returns that slot. A slot
    // outside 0..18 raises ERangeError and changes nothing.
    int32_t AddButton(const tTBButtonCfg &BButtonCfg);
};

struct tToolTBButtons {
    std::array<tTBButtonCfgArr, ToolModeCount> ConfigList{};
    int32_t ActiveTool = 0; // the mode whose configuration is shown
};

// Image-list index of each tool type's button icon, at index type + 1.
extern std::array<int32_t, ToolTypeBtnImageCount> ToolTypeBtnImage;
// Filled, but nothing reads it in this edition.
extern std::array<int32_t, ToolTypeBtnOrderCount> ToolTypeBtnOrder;
// Per tool type 0..21: offered and shown in the windows of ordinary buffers
// and of FFT buffers.
extern std::array<bool, 22> OprBuffToolTypes;
extern std::array<bool, 22> OprBuffToolBtnVisible;
extern std::array<bool, 22> FftBuffToolTypes;
extern std::array<bool, 22> FftBuffToolBtnVisible;
// Hints of the buttons common to the tool modes, translated when shown.
extern const std::array<const char *, ToolModeBtnHintCount> ToolModeBtnHints;
// First slot of a mode's type-specific buttons.
extern int32_t ToolModeFirstTypeBtn;

// Fills the tables above with their initial content.
void ToolModeInitTables();
void ImgToolModeInit();
void ImgToolModeDone();
