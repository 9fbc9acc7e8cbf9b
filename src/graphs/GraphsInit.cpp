#include "graphs/GraphsInit.h"

#include "graphs/CustomGraphViewer_L.h"
#include "graphs/SpcDataBuffer_L.h"

void GraphsInit()
{
    SpcDataBuffInit();
    GraphViewerInit();
}

void GraphsDone()
{
    GraphViewerDone();
    SpcDataBuffDone();
}
