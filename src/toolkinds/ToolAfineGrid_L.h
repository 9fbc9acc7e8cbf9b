#pragma once
// The affine grid tool: an origin, two cell sizes (Params[0], Params[1])
// and the angle between its axes (Params[2]); its sub-type is its group.
void ToolAfineGridInit();
