// Model code reading an application header.
#include "app/Main_U.h"
