#pragma once
// Start-up and end of the modules of subsystems 3 and up (image buffers, image
// windows, tools, files, graphs ...), after CoreInit and ServicesInit.
void ModelInit();
void ModelDone();
