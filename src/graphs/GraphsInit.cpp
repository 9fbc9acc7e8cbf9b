/*
 * Starts the graph modules in a fixed order, data buffers before the viewers, connects two viewer
 * hooks to their windows, and tears everything down again with the data buffers near the end.
 */
#include "graphs/GraphsInit.h"

#include "graphs/BandStat_U.h"
#include "graphs/BuffSpectraViewer_U.h"
#include "graphs/CustomGraphViewer_L.h"
#include "graphs/MathD1_L.h"
#include "graphs/PeakPicker_U.h"
#include "graphs/SpcBuff_U.h"
#include "graphs/SpcDataBuffer_L.h"

void GraphsInit()
{
    SpcDataBuffInit();
    GraphViewerInit();
    SpcBuffViewerInit();
    SpcBuffWndInit();
    GraphViewerBandStatShowHook = [](int32_t) { BandStatShow(); };
    GraphViewerPeakPickerOpenHook = PeakPickerOpen;
    PeakPickerWndInit();
}

void GraphsDone()
{
    // The hooks are emptied first, so they cannot lead into modules already torn down.
    GraphViewerBandStatShowHook = nullptr;
    GraphViewerPeakPickerOpenHook = nullptr;
    PeakPickerWndDone();
    PeakPickerDone();
    BandStatFree();
    BandStatViewer = -1;
    SpcBuffWndDone();
    SpcBuffViewerDone();
    GraphSettingsFree(); // it names a viewer of the table emptied next
    GraphViewerDone();
    SpcBuffDone();
    SpcDataBuffDone();
    MathD1Done();
}
