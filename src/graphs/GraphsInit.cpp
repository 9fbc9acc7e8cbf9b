#include "graphs/GraphsInit.h"

#include "graphs/BuffSpectraViewer_U.h"
#include "graphs/CustomGraphViewer_L.h"
#include "graphs/MathD1_L.h"
#include "graphs/SpcBuff_U.h"
#include "graphs/SpcDataBuffer_L.h"

void GraphsInit()
{
    SpcDataBuffInit();
    GraphViewerInit();
    SpcBuffViewerInit();
    SpcBuffWndInit();
}

void GraphsDone()
{
    SpcBuffWndDone();
    SpcBuffViewerDone();
    GraphViewerDone();
    SpcBuffDone();
    SpcDataBuffDone();
    MathD1Done();
}
