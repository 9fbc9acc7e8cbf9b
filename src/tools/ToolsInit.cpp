#include "tools/ToolsInit.h"

#include "tools/ImgTool_L.h"

void ToolsInit()
{
    ImgToolModelInit();
}

void ToolsDone()
{
    ImgToolModelDone();
}
