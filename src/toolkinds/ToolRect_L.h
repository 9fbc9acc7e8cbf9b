#pragma once
// The Rectangle tool: two opposite corners and a turn.
void ToolRectInit();
