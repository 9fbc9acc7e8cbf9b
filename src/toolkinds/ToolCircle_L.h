#pragma once
// The Circle tool: a centre and a radius (Params[0]).
void ToolCircleInit();
