// A widget header two steps away: refused.
#include "services/Wrap_L.h"
