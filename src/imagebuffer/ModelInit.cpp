#include "imagebuffer/ModelInit.h"

// One line per module with tables to fill, in dependency order; ModelDone
// ends them in reverse.
void ModelInit()
{
}

void ModelDone()
{
}
