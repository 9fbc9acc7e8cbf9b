#pragma once
#include "services/Some_F.h"
