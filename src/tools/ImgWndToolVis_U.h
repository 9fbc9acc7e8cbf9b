#pragma once
// Which other tool types stay visible on an image beside its current type:
// the rows of the Tool visibility pop-up and what a row's check mark does.
// Main thread only.
#include "core/Img_H.h"

#include <cstdint>
#include <vector>

// The buffer the pop-up lists was last filled for (nil at start), and the tool
// type of each of its rows.
extern PImgBuffer ToolVisBuff;
extern std::vector<int32_t> ToolVisTypes;

// The types a buffer lists, in type order: those with a button in the image
// windows' tool strip and a name; Analyze Particles never.
std::vector<int32_t> ToolVisListTypes(PImgBuffer Buff);
// Type may stay visible (Checked) on the image; with the image's background
// visibility on, its tools of that type (not the current type) are shown or
// hidden at once and the window renders again.
void ToolVisApplyToImage(PImgBuffer Buff, int32_t Index, int32_t Type, bool Checked);
// Row Row to every image of ToolVisBuff; false without one or for a row
// that is not listed.
bool ToolVisApplyOne(int32_t Row, bool Checked);
// After rows were applied: the measurement window's Summary lists the tools
// that show. Empty until the program block installs it.
extern void (*ToolVisSummaryHook)();
// Frees the pop-up and forgets its rows.
void ToolVisFormDone();
