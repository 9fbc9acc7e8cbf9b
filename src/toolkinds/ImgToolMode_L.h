#pragma once
// Services of the tool kinds that the tool model and the image buffers call:
// the tool undo history of an image and the move limit of a tool in
// tools-bound mode. Main thread only.
#include "core/Img_H.h"
#include "core/Type_H.h"

#include <cstdint>

// Stores a snapshot of the image's tools after the current position (at most
// the buffer's nToolsHistoryMaxSize snapshots, the oldest dropped). Nothing
// for an invalid image.
void ToolHistoryPush(PImgBuffer Buff, int32_t Index);
// Cuts the history of every image of the current buffer to its limit, the
// newest snapshots kept.
void ToolHistoryApplyMaxSize();
// Step one snapshot back or forward, copy it into the tool list and post
// window event 2029; nothing at either end.
void ToolHistoryUndo(PImgBuffer Buff, int32_t Index);
void ToolHistoryRedo(PImgBuffer Buff, int32_t Index);

// Shortens (DX, DY) so that Rect moved by it stays inside Limit (whose left
// and top are 0); true.
bool RectLimitMove(const TRect &Rect, const TRect &Limit, int32_t &DX, int32_t &DY);
// In the buffer's tools-bound mode, shortens a move of the tool so that its
// bounding rectangle stays inside the image; false, with DX and DY
// unchanged, when not bound or the tool has no bounding rectangle.
bool ToolLimitMoveBound(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t &DX, int32_t &DY);
