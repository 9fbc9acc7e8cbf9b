#include "files/ImgLibGfl_L.h"

#include <QtGui/QImageReader>

namespace {
bool GflLoaded = false;
// Enough for the largest image the readers accept (1,024,000,000 pixels of
// four bytes); the readers refuse larger ones before they allocate.
constexpr int GflAllocationLimitMiB = 4096;
} // namespace

void GflLoadLibrary()
{
    QImageReader::setAllocationLimit(GflAllocationLimitMiB);
    GflLoaded = true;
}

void GflFreeLibrary() { GflLoaded = false; }

bool GflIsLoaded() { return GflLoaded; }

void GflSetLoaded(bool Loaded) { GflLoaded = Loaded; }
