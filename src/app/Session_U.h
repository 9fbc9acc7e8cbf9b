#pragma once
// The last-session steps of the program, bound to the image-file layer's
// restore of images saved before an abnormal end.
#include "services/LastSession_L.h"

// ImgFileHasRestoreData and ImgFileRestoreImages.
TSessionRestoreCalls ProgSessionRestoreCalls();
// The step of command 3235 at the deferred start-up: after the recent-file
// lists are bound, before files named on the command line are opened. True
// when images were restored.
bool ProgSessionStartUp();
// At a clean shut-down, after the program-wide objects are freed.
void ProgSessionShutDown();
