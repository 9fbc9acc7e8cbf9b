#pragma once
// The platform's AVI file library is not on this system: nothing is bound and
// the movie writer writes its files itself (AVICompression).

// False: there is no library to load. Releases a library bound before.
bool AviFileLoadLibrary();
void AviFileFreeLibrary();
bool AviFileLibraryLoaded();
