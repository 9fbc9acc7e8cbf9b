/*
 * Holds no library and no state, so loading always reports failure.
 */
#include "files/AviFile32_L.h"

bool AviFileLoadLibrary()
{
    AviFileFreeLibrary();
    return false;
}

void AviFileFreeLibrary() {}

bool AviFileLibraryLoaded()
{
    return false;
}
