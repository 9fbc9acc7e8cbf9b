#pragma once
// Start-up and end of the measurement modules, after the print modules
// (ProgInit).
void MeasureInit();
void MeasureDone();
