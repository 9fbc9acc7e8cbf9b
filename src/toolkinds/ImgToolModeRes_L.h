#pragma once
// Tool-mode selection and creation, as the model reaches it: the procedures
// of the tool-mode bar's form (ImgToolModeRes_F), free of widgets. Makes a
// tool type current, arms the creation of new tools, creates and deletes
// tools at the tool bar's request, and keeps every image's tool-mode bar
// configuration in step with the image. Main thread only; every operation
// does nothing for an invalid image.
#include "core/Img_H.h"
#include "core/ImgToolMode_H.h"

#include <cstdint>
#include <vector>

// Makes ToolType current on the image. Selecting the current type again
// changes nothing (but Cursor and Color Grid); a Color Grid is made at once
// when the image has none; any other type without a tool arms its creation.
void ToolModeSelectType(PImgBuffer Buff, int32_t Index, int32_t ToolType);
// Puts the image into tool mode Mode for ToolType; SubType -1 with Mode 1
// takes the type's default sub-type. The FFT buffer changes only the type.
void ToolModeStartCreate(PImgBuffer Buff, int32_t Index, int32_t Mode, int32_t ToolType, int32_t SubType);
// A new tool with the type's defaults, active, the image in tool mode 1;
// its index, or -1 when none was created.
int32_t ToolModeCreateTool(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t SubType);
void ToolModeDeleteActive(PImgBuffer Buff, int32_t Index);
// Deletes the selected tools, else the active one of the current type; with
// Ask the user confirms first (not for Cursor, Metric, Legend, WaterMark).
void ToolModeDeleteSelected(PImgBuffer Buff, int32_t Index, bool Ask);
// Recomputes the tool-mode bar configuration of image Index (-1: every
// image of the buffer) from the image's state and shows it.
void ToolModeUpdateButtons(PImgBuffer Buff, int32_t Index);
void ToolModeApplyToolbar(PImgBuffer Buff, int32_t Index);

// What a kind's part of its tool-mode bar's state reads (the slot BarState
// of its record), and the steps several kinds take.
struct TToolBarAt {
    PImgBuffer Buff = nullptr;
    int32_t Index = -1;
    int32_t Type = -1;    // the kind's type
    int32_t Curr = -1;    // the image's current type
    int32_t Mode = 0;     // the image's tool mode
    int32_t Active = -1;  // the active tool of the type, -1 for none
    int32_t SubType = 0;  // its sub-type, 0 without one
    tTBButtonCfgArr &G;
    // The bar's glyph count: a glyph's lit look is its number plus this.
    int32_t ImageCount = 0;

    tTBButtonCfg &Slot(int32_t K) const;
    // A button's down or enabled state: -1 for true.
    static int32_t On(bool V) { return V ? -1 : 0; }
    // Whether the image's tools of the type may be resized (true for a type
    // without a resize lock).
    bool SizeEnabled() const;
    // The label button follows the type's labels, the resize lock the
    // type's lock, the colour button the tool-colours window.
    void Label() const;
    void ResizeLock() const;
    void Colour() const;
};
// Label, resize lock and colour, in this order.
void ToolBarLabelLockColour(const TToolBarAt &At);

// The bar's tables of kinds (TToolKindTable, tools/ToolKind_L.h): the New
// buttons' sub-type menus and the resize buttons' switches.
struct TToolKindTable;
void ToolModeResKindTables(std::vector<TToolKindTable> &Out);
