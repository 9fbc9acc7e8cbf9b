// An image-window form reading an application header: refused.
#include "app/Main_U.h"
