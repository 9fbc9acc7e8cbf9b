// A file reader reaching up into the gallery: refused.
#include "gallery/Slots_L.h"
