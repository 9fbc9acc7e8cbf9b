#pragma once
// The Marker tool: a numbered point with a text box (point 2 holds the box's
// offset from point 0).
void ToolMarkerInit();
