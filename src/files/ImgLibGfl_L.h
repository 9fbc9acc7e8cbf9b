#pragma once
// The optional imaging library. Here it is Qt's own image readers and
// writers (with the extra format plug-ins) and giflib for writing GIF: always
// present, so GflIsLoaded is true after GflLoadLibrary. Tests switch it off
// to reach the fallbacks of the standard BMP and JPEG routines.

// Raises Qt's per-image allocation limit so that large camera images load;
// the readers check the size themselves first.
void GflLoadLibrary();
void GflFreeLibrary();
bool GflIsLoaded();
// Test seam: the program as if the library were missing (false) or present.
void GflSetLoaded(bool Loaded);
