#include "graphs/GraphsInit.h"

#include "graphs/CustomGraphViewer_L.h"
#include "graphs/MathD1_L.h"
#include "graphs/SpcBuff_U.h"
#include "graphs/SpcDataBuffer_L.h"

void GraphsInit()
{
    SpcDataBuffInit();
    GraphViewerInit();
}

void GraphsDone()
{
    GraphViewerDone();
    SpcBuffDone();
    SpcDataBuffDone();
    MathD1Done();
}
