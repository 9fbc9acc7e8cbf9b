/*
 * Gives the tool registry the callbacks and settings of the blob kind, a box around a centre with
 * a radius in Params[0]; ToolBlobInit registers them under ttBlob. The defaults and the placing
 * callback both write a centred box with a radius of 20. The keep-inside and reset callbacks share
 * one rule and differ in how strictly it judges the corners and in what they report.
 */
#include "toolkinds/ToolBlob_L.h"

#include "toolkinds/ImgToolModeRes_L.h"
#include "core/ImgToolMode_H.h"
#include "toolkinds/ToolKindShared_L.h"
#include "imagebuffer/Geometry_L.h"
#include "toolkinds/ToolEllipse_L.h"
#include "tools/ImgTool_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "tools/ToolKind_L.h"
#include "tools/ToolModeBtn_L.h"
#include "tools/ToolInfo_L.h"
#include "toolkinds/ToolKindShared_L.h"

#include <cmath>

namespace {

void BlobDefaults(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolNew &New)
{
    const TToolImgGeo &G = New.G;
    // A quarter of the image in each direction, centred: 800 by 600 gives the corners (300, 225)
    // and (500, 375).
    T.DblCoord = {{G.cx - G.W / 8.0, G.cy - G.H / 8.0}, {G.cx + G.W / 8.0, G.cy + G.H / 8.0}};
    T.Params[0] = 20;
    T.Params[1] = 20;
    T.RotAngle = 0;
    T.Color = New.TypeColor;
    T.SubType = 0;
}

// The box moves onto the image centre and a radius past half the diagonal
// becomes 20 (which keep counts as a change and reset does not); then a box
// wholly outside (keep) or partly outside (reset) is reset.
bool BlobRule(TToolImg &T, const TToolImgGeo &G, bool Partly)
{
    bool Changed = false;
    const TPoint A = DoublePointRound(T.DblCoord[0]), B = DoublePointRound(T.DblCoord[1]);
    // The shift comes from the rounded corners: (10, 10) and (50, 30) have their middle at (30,
    // 20), so a centre of (100, 100) moves the box by (70, 80). The shift alone is not reported as
    // a change.
    ToolMoveAll(T, G.CX - (A.X + B.X) / 2, G.CY - (A.Y + B.Y) / 2);
    // The product is taken in double so that large sizes cannot overflow an integer. For 800 by
    // 600 the limit is 500.
    if (std::sqrt(double(G.W) * G.W + double(G.H) * G.H) / 2 < T.Params[0]) {
        T.Params[0] = 20;
        Changed = !Partly;
    }
    // Tested after the shift, since the corners now stand elsewhere.
    const bool In0 = G.In(T.DblCoord[0]), In1 = G.In(T.DblCoord[1]);
    if (Partly ? !(In0 && In1) : !(In0 || In1)) {
        ToolEllipseResetAxis(T, G);
        Changed = true;
    }
    return Changed;
}

bool BlobKeepInside(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolImgGeo &G)
{
    return BlobRule(T, G, false);
}

bool BlobResetOutside(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolImgGeo &G)
{
    return BlobRule(T, G, true);
}

void BlobPlace(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolPlace &Pl)
{
    const int32_t W = Pl.W, H = Pl.H;
    // Whole-number division: W = 100 gives 38 here and 62 for the opposite corner.
    T.DblCoord[0] = ToolPointOf(W / 2 - W / 8, H / 2 - H / 8);
    T.DblCoord[1] = ToolPointOf(W / 2 + W / 8, H / 2 + H / 8);
    T.Params[0] = 20;
    T.Params[1] = 20;
}

} // namespace

namespace {

void BlobCreateAt(PImgBuffer Buff, int32_t Index, int32_t Tool, const TToolCreateAt &At)
{
    ToolCreateSetPoints(Buff, Index, Tool, 0, 0, At.M);
    // The second corner mirrors the first through At.C, which becomes the middle of the box: M at
    // (10, 20) and C at (50, 50) give (90, 80).
    ToolCreateSetPoints(Buff, Index, Tool, 1, 1, {2 * At.C.X - At.M.X, 2 * At.C.Y - At.M.Y});
    ToolCreateSetMode(Buff, Index, tmCreating, At);
}

} // namespace

// What the readouts, handle steps and tool-mode buttons of the kind ask.
namespace {

void BlobButtons(tTBButtonCfgArr &C, int32_t Cfg)
{
    // The indexes are kept because BlobBarState finds its buttons through them.
    C.nCircleModeBtnInd = C.AddButton(ToolModeBtn(Cfg, 601, ToolModeBtnHint("<$Circle mode$>"), 79, true));
    C.nSectorModeBtnInd = C.AddButton(ToolModeBtn(Cfg, 602, ToolModeBtnHint("<$Ellipse mode$>"), 17, true));
    C.nColorBtnInd = C.AddButton(ToolModeBtnColour(Cfg, false));
}

void BlobInfo(const TToolInfoAt &At, tInfoTool &I)
{
    I.ToolMetricX1 = At.CX;
    I.ToolMetricY1 = At.CY;
    I.ToolDeltaX_R1 = At.R1;
    I.ToolCoordInf = At.Name + At.Pre + At.Cur + " R:" + ToolInfoNum(At.R1);
}

void BlobBarState(const TToolBarAt &At)
{
    // Sub-type 0 is the circle and 1 the ellipse, so at most one button is down; any other value
    // leaves both up.
    At.Slot(At.G.nCircleModeBtnInd).IsDown = TToolBarAt::On(At.SubType == 0);
    At.Slot(At.G.nSectorModeBtnInd).IsDown = TToolBarAt::On(At.SubType == 1);
    At.Colour();
}

} // namespace

void ToolBlobInit()
{
    ToolKindRegister(ttBlob, {.Name = "<$Blob$>",
                              .TypeButton = {"btnBlob", "Blob", 11},
                              .MinPoints = 2,
                              .Bounds = ToolBoundsTwoCorners,
                              .Defaults = BlobDefaults,
                              .KeepInside = BlobKeepInside,
                              .ResetOutside = BlobResetOutside,
                              .PlaceInRect = BlobPlace,
                              .HitTest = ToolBlobHitTest,
                              .MouseEdit = ToolBlobMouseEdit,
                              .Draw = ToolBlobDraw,
                              .SetCursor = ToolBlobSetCursor,
                              .MousePress = tpmCreateGrab,
                              .Create = BlobCreateAt,
                              .Info = BlobInfo,
                              .Summary = ToolSummaryNamed,
                              .Buttons = BlobButtons,
                              .StoredPoints = 2,
                              .HandlePoint = ToolHandleFirst,
                              .BarState = BlobBarState,
                              .PressResetsOutside = true,
                              .NewButton = true,
                              .MenuKeepsPress = true,
                              .RangeFromCursor = true});
}
