/*
 * Holds the shared tables of the tool bar, such as offered tool types, icons and button hints, and
 * appends buttons to a mode's configuration. Most tables start out zero or false, so the init call
 * has to come before their first use; repeating it restores the initial content.
 */
#include "core/ImgToolMode_H.h"

#include "core/Errors_L.h"

std::array<int32_t, ToolTypeBtnImageCount> ToolTypeBtnImage{};
std::array<int32_t, ToolTypeBtnOrderCount> ToolTypeBtnOrder{};
std::array<bool, 22> OprBuffToolTypes{};
std::array<bool, 22> OprBuffToolBtnVisible{};
std::array<bool, 22> FftBuffToolTypes{};
std::array<bool, 22> FftBuffToolBtnVisible{};
int32_t ToolModeFirstTypeBtn = 4;

const std::array<const char *, ToolModeBtnHintCount> ToolModeBtnHints = {
    "",
    "<$Select$>",
    "<$New$>",
    "<$Delete$>",
    "<$Show/hide inactive tools$>",
    "<$Set synchronize tool mode$>",
    "<$Copy/Select$>",
    "<$Send to back$>",
    "<$Bring to front$>",
    "<$Change angle unit$>",
    "<$Resize disable$>",
    "<$Color$>",
    "<$Load from file$>",
    "<$Save to file$>",
    "<$Options$>",
    "<$Color$>",
    "<$Legend$>",
    "<$Filling$>",
};

int32_t tTBButtonCfgArr::AddButton(const tTBButtonCfg &BButtonCfg)
{
    const int32_t Slot = nNextBtnToAdd;
    // The counter is a public field, so both ends are checked before it serves as an index.
    if (Slot < 0 || Slot >= ToolModeBtnSlots)
        throw ERangeError();
    TBButtons[static_cast<size_t>(Slot)] = BButtonCfg;
    ++nNextBtnToAdd;
    return Slot;
}

void ToolModeInitTables()
{
    // Index type + 1, for the tool types -1..21.
    ToolTypeBtnImage = {-1, 5, 8, 10, 13, 22, 12, 15, 14, 66, 9, 16,
                        17, 19, 11, 61, 82, 18, 10, 21, 20, 0, 0};
    ToolTypeBtnOrder = {18, 1, 9, 3, 2, 4, 13, 5, 3, 7, 6, 8, 10, 11, 16, 12, 19};

    OprBuffToolTypes.fill(false);
    // The fill before this loop clears what an earlier run or a caller left; only the listed types
    // end up offered.
    for (int32_t T : {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 16, 19})
        OprBuffToolTypes[static_cast<size_t>(T)] = true;
    OprBuffToolBtnVisible.fill(true);

    FftBuffToolTypes.fill(false);
    FftBuffToolTypes[6] = true;
    FftBuffToolTypes[10] = true;
    FftBuffToolBtnVisible.fill(true);

    ToolModeFirstTypeBtn = 4;
}

void ImgToolModeInit() { ToolModeInitTables(); }

void ImgToolModeDone() {}
