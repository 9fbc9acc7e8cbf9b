#pragma once
// Start-up and end of the tool kinds: every kind registers its record
// (tools/ToolKind_L.h). Called after ToolsInit, before any tool is made.
void ToolKindsInit();
void ToolKindsDone();
