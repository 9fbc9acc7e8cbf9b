/*
 * Hands two image-file functions to the last-session service, which calls them to restore images.
 */
#include "app/Session_U.h"

#include "files/ImgFile_L.h"

TSessionRestoreCalls ProgSessionRestoreCalls() { return {ImgFileHasRestoreData, ImgFileRestoreImages}; }

bool ProgSessionStartUp() { return LastSessionStartUp(ProgSessionRestoreCalls()); }

void ProgSessionShutDown() { LastSessionShutDown(); }
