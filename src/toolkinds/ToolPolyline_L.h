#pragma once
// The Polyline tool: an open polygon.
void ToolPolylineInit();
