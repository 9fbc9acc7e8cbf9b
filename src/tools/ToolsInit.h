#pragma once
// Start-up and end of the tool-model modules, in dependency order, after the
// services (ProgInit).
void ToolsInit();
void ToolsDone();
