/*
 * Registers the polyline as a tool kind: ToolPolylineInit passes one record of callbacks and
 * settings to ToolKindRegister, and the program reaches the functions here through it. Creation,
 * bounds keeping and placement are borrowed from the polygon code, while hit testing, mouse and
 * key editing and drawing come from the ToolPolyline handlers. What is left here covers starting
 * values, stepping between handles, the tool bar buttons and the sub-type rules. Sub-type 0 is
 * built from clicked vertices and sub-type 1 is drawn freehand, and several callbacks branch on
 * that number. The sub-type for a new polyline is read from PolylineType in the shared tool state.
 */
#include "toolkinds/ToolPolyline_L.h"

#include "imagebuffer/ImgView_L.h"
#include "toolkinds/ImgToolModeRes_L.h"
#include "core/ImgToolMode_H.h"
#include "imagewindow/ImgWnd_U.h"
#include "toolkinds/ToolKindShared_L.h"
#include "toolkinds/ToolPolygone_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "tools/ImgTool_L.h"
#include "tools/ToolKind_L.h"
#include "tools/ToolModeBtn_L.h"
#include "toolkinds/ToolKindShared_L.h"

namespace {

void PolylineDefaults(PImgBuffer Buff, int32_t Index, int32_t Tool, TToolImg &T, const TToolNew &New)
{
    ToolPolygoneStart(Buff, Index, Tool, T, New);
    // Set after the polygon start, so this value stands whatever that call wrote. It is the
    // stripe's half-width in image pixels: 10 gives a stripe 20 across at zoom 1.
    T.Params[1] = 10;
}

void PolylineCreateAt(PImgBuffer Buff, int32_t Index, int32_t Tool, const TToolCreateAt &At)
{
    ToolPolygoneCreateAt(Buff, Index, Tool, At, true);
}

} // namespace

// What the readouts, handle steps and tool-mode buttons of the kind ask.
namespace {

// Vertices and segments, sub-type 0; the handle code stays.
bool PolylineStepHandle(PImgBuffer, int32_t, TToolImg &T, bool Next)
{
    const int32_t N = int32_t(T.DblCoord.size());
    if (T.SubType != 0 || N < 1)
        return false;
    // nShowMode 0 means vertex iActPoint is active, 1 means the segment from iActPoint to the next
    // vertex. With three vertices, Next runs vertex 0, segment 0, vertex 1, segment 1, vertex 2
    // and then vertex 0 again.
    if (T.nShowMode == 0) {
        if (Next) {
            if (T.iActPoint == N - 1)
                T.iActPoint = 0;
            else
                T.nShowMode = 1;
        } else if (T.iActPoint == 0) {
            T.iActPoint = N - 1;
        } else {
            // A segment is numbered by its first vertex, so stepping back from vertex 2 lands on
            // segment 1.
            --T.iActPoint;
            T.nShowMode = 1;
        }
    } else if (T.nShowMode == 1) {
        // No segment follows the last vertex: the step ends on it.
        if (Next && T.iActPoint < N - 1)
            ++T.iActPoint;
        // Going back from a segment keeps iActPoint, which is already the segment's starting
        // vertex.
        T.nShowMode = 0;
    }
    return true;
}

void PolylineButtons(tTBButtonCfgArr &C, int32_t Cfg)
{
    ToolModeBtnAddLabelLegendColourResize(C, Cfg, 801);
    // The returned indices must be kept, because PolylineBarState finds the two buttons' slots
    // through them.
    C.nStripeModeBtnInd = C.AddButton(ToolModeBtn(Cfg, 802, ToolModeBtnHint("<$Stripe mode$>"), 20, true));
    C.nAvrgBtnInd = C.AddButton(ToolModeBtn(Cfg, 803, ToolModeBtnHint("<$Averaging$>"), 18, true));
}

void PolylineButtonPress(PImgBuffer Buff, int32_t Index, int32_t)
{
    ImgWndToolActivate(Buff, Index, ttPolyline);
    int32_t N = 0;
    ImgToolCount(Buff, Index, ttPolyline, -1, N);
    // The kind is activated in either case; creation starts only when the count is 0, so existing
    // polylines stay available for editing.
    if (N == 0)
        ToolModeStartCreate(Buff, Index, tmCreateWait, ttPolyline, -1);
}

} // namespace

namespace {

void PolylineBarState(const TToolBarAt &At)
{
    At.Label();
    // The stripe switch lives in the shared tool state, whereas averaging belongs to the buffer
    // and can differ from one buffer to another.
    At.Slot(At.G.nStripeModeBtnInd).IsDown = TToolBarAt::On(ImgToolStateGet()->IsStripePolyline);
    At.Slot(At.G.nAvrgBtnInd).IsDown = TToolBarAt::On(At.Buff->AverageInPolyline != 0);
    At.ResizeLock();
    At.Colour();
}

int32_t PolylineNewSubType(PImgBuffer, int32_t) { return ImgToolStateGet()->PolylineType; }

// Only a broken polyline.
bool PolylineTrailingPoint(int32_t SubType) { return SubType == 0; }
bool PolylineFreehand(int32_t Sub) { return Sub == 1; }

// Delete takes the active vertex while more than two remain.
bool PolylineDeleteVertex(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    // Three vertices may become two, but two are refused, so a deletion here cannot leave less
    // than one segment.
    if (ImgToolGetPointCount(Buff, Index, Tool) <= 2)
        return false;
    ImgToolDeleteActivePoint(Buff, Index, Tool, true);
    return true;
}

} // namespace

void ToolPolylineInit()
{
    // Designated initialisers must follow the order in which the record declares its fields, so a
    // new entry goes at its declared place, not simply at the end.
    ToolKindRegister(ttPolyline, {.Name = "<$Polyline$>",
                                  .MeasureItem = {"mniMeasurePolyline", "Polyline", 7},
                                  .TypeButton = {"btnPolyline", "Polyline", 8},
                                  .MinPoints = 0,
                                  .Bounds = ToolBoundsPolygon,
                                  .MoveRef = ToolMoveRefAllPoints,
                                  .MoveBy = ToolMoveAllPoints,
                                  .Defaults = PolylineDefaults,
                                  .KeepInside = ToolPolygoneKeepInside,
                                  .ResetOutside = ToolPolygoneResetOutside,
                                  .PlaceInRect = ToolPolygonePlace,
                                  .HitTest = ToolPolylineHitTest,
                                  .MouseEdit = ToolPolylineMouseEdit,
                                  .Draw = ToolPolylineDraw,
                                  .SetCursor = ToolPolylineSetCursor,
                                  .KeyDown = ToolPolylineKeyDown,
                                  .DrawLabel = ToolPolylineDrawLabel,
                                  .MousePress = tpmCreate,
                                  .Create = PolylineCreateAt,
                                  .Info = ToolPolygoneInfo,
                                  .Summary = ToolSummaryNamed,
                                  .StepHandle = PolylineStepHandle,
                                  .Buttons = PolylineButtons,
                                  .Label = {.First = "<$Len=$>",
                                            .Value = &tInfoTool::ToolLength,
                                            .SumsOnDemand = true},
                                  .NumberLetter = u'P',
                                  .NumberRect = ToolNumberRectLastSegment,
                                  .HandlePoint = ToolHandleActiveVertex,
                                  .SizeEnabled = ImgIsSizePolylineEnable,
                                  .DefaultSubType = PolylineNewSubType,
                                  .BarState = PolylineBarState,
                                  .ButtonPress = PolylineButtonPress,
                                  .VertexList = [](int32_t Sub) { return Sub == 0; },
                                  .NewButton = true,
                                  .Grouped = true,
                                  .NewSubType = &tImgToolState::PolylineType,
                                  .TrailingPoint = PolylineTrailingPoint,
                                  .Freehand = PolylineFreehand,
                                  .DeleteVertex = PolylineDeleteVertex,
                                  .EndCreateTakesActive = true,
                                  .ProfileCurve = true});
}
