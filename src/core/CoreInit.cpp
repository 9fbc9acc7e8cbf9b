#include "core/CoreInit.h"

void CoreInit()
{
}

void CoreDone()
{
}
