#pragma once
// The colour grid tool: a square of nodes (points 0 and 1 its corners,
// Params[0] its cells per side).
void ToolColorGridInit();
