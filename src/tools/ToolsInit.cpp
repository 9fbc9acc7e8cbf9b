/*
 * Starts the tool model before the tools form and ends them in reverse.
 */
#include "tools/ToolsInit.h"

#include "tools/ImgTool_L.h"
#include "tools/ImgTools_U.h"
#include "tools/ImgWndToolVis_U.h"

void ToolsInit()
{
    ImgToolModelInit();
    ImgToolsFormInit();
}

void ToolsDone()
{
    ToolVisFormDone();
    ImgToolsFormDone();
    ImgToolModelDone();
}
