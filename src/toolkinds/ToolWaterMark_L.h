#pragma once
// The water mark tool: a text box along the buffer's water-mark axis, one
// per image.
void ToolWaterMarkInit();
