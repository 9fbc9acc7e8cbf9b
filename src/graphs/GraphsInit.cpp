#include "graphs/GraphsInit.h"

#include "graphs/BandStat_U.h"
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
    GraphViewerBandStatShowHook = [](int32_t) { BandStatShow(); };
}

void GraphsDone()
{
    GraphViewerBandStatShowHook = nullptr;
    BandStatFree();
    BandStatViewer = -1;
    SpcBuffWndDone();
    SpcBuffViewerDone();
    GraphViewerDone();
    SpcBuffDone();
    SpcDataBuffDone();
    MathD1Done();
}
