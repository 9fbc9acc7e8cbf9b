#pragma once
// The double circle tool: two circles about one centre (sub-type 1: in
// sector mode).
void ToolDblCircleInit();
