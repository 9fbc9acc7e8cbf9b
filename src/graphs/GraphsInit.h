#pragma once
// Start-up and end of the graph modules, in dependency order, after the
// services (ProgInit).
void GraphsInit();
void GraphsDone();
