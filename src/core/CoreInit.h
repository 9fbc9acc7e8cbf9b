#pragma once
// Start-up and end of the core modules, in dependency order. The program and
// the test main call these once; no module does work in static constructors.
void CoreInit();
void CoreDone();
