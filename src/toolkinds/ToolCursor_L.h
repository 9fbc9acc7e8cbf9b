#pragma once
// The Cursor tool: the cross-hair of an image, one per image.
void ToolCursorInit();
