/*
 * Fills the registry of tool kinds by running each kind's own init function once, and empties it
 * in a single call at the end.
 */
#include "toolkinds/ToolKindsInit.h"

#include "toolkinds/ToolAfineGrid_L.h"
#include "toolkinds/ToolBlob_L.h"
#include "toolkinds/ToolCircle_L.h"
#include "toolkinds/ToolColorGrid_L.h"
#include "toolkinds/ToolCursor_L.h"
#include "toolkinds/ToolDblCircle_L.h"
#include "toolkinds/ToolEllipse_L.h"
#include "toolkinds/ToolLegend_L.h"
#include "toolkinds/ToolLine_L.h"
#include "toolkinds/ToolLnStripe_L.h"
#include "toolkinds/ToolMarker_L.h"
#include "toolkinds/ToolMetric_L.h"
#include "toolkinds/ToolPolygone_L.h"
#include "toolkinds/ToolPolyline_L.h"
#include "toolkinds/ToolRect_L.h"
#include "toolkinds/ToolSector_L.h"
#include "toolkinds/ToolStripe_L.h"
#include "toolkinds/ToolWaterMark_L.h"
#include "tools/ToolKind_L.h"

// A new kind needs its header included above and its init called here, or this start-up leaves it
// unregistered.
void ToolKindsInit()
{
    ToolCursorInit();
    ToolLineInit();
    ToolRectInit();
    ToolStripeInit();
    ToolPolygoneInit();
    ToolMarkerInit();
    ToolDblCircleInit();
    ToolBlobInit();
    ToolMetricInit();
    ToolLnStripeInit();
    ToolCircleInit();
    ToolSectorInit();
    ToolEllipseInit();
    ToolPolylineInit();
    ToolAfineGridInit();
    ToolColorGridInit();
    ToolLegendInit();
    ToolWaterMarkInit();
}

void ToolKindsDone()
{
    // Clears the records of all kinds together, so adding a kind needs no change here.
    ToolKindClearAll();
}
