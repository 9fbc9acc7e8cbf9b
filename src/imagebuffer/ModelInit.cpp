/*
 * Brings the modules up and takes them down again through their own start and end routines. The
 * two functions mirror each other step by step, so a module added to one needs its counterpart at
 * the matching place in the other.
 */
#include "imagebuffer/ModelInit.h"

#include "app/Main_U.h"
#include "files/Metric_H.h"
#include "graphs/CustomGraphViewer_L.h"
#include "graphs/SpcDataBuffer_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "print/TxtBuff_F.h"
#include "services/Service_L_Ctrl.h"

#include "imagebuffer/BmpReplace_L.h"
#include "imagebuffer/BufPxl_L.h"
#include "imagebuffer/DynBitmap_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagebuffer/ImgView_L.h"
#include "tools/ImgTool_L.h"

// One line per module with tables to fill, in dependency order; ModelDone
// ends them in reverse.
void ModelInit()
{
    // Set ahead of the module starts, so the hook is already in place while they run.
    SvcReplaceColorHook = BmpReplaceColor;
    MainUInit();
    MetricInit();
    SpcDataBuffInit();
    GraphViewerInit();
    TxtBuffInit();
    ImgWndInit();
    GraphResInit();
    BufPxlInit();
    ImgToolModelInit();
    ImgBuffInit();
    ImgRangeInit();
    ImgViewInit();
}

void ModelDone()
{
    ImgViewDone();
    ImgRangeDone();
    ImgBuffDone();
    ImgToolModelDone();
    BufPxlDone();
    GraphResDone();
    ImgWndDone();
    TxtBuffDone();
    GraphViewerDone();
    SpcDataBuffDone();
    MetricDone();
    MainUDone();
    // Cleared last, which keeps the hook usable during the end routines above.
    SvcReplaceColorHook = nullptr;
}
