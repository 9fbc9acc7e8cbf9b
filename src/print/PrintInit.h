#pragma once
// Start-up and end of the printing and report modules, in dependency order, after the
// services (ProgInit).
void PrintInit();
void PrintDone();
