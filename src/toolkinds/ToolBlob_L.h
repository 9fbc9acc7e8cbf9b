#pragma once
// The Blob tool: a box (points 0 and 1) and the sizes of its search.
void ToolBlobInit();
