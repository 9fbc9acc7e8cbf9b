#pragma once
// The Legend tool: a box of texts (points 0 and 1), one per image.
void ToolLegendInit();
