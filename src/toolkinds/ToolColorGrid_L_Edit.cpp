// The colour grid's hit test, node marking, cursor, grid lines and node marks.
#include "toolkinds/ToolColorGrid_L.h"

#include "core/Errors_L.h"
#include "imagebuffer/BufPxl_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagebuffer/ImgZoom_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "toolkinds/ToolKindShared_L.h"
#include "tools/ImgTool_L.h"

#include <algorithm>
#include <cmath>

namespace {

// A colour grid with its two corners and its node set; nullptr otherwise
// (a record read short is neither drawn nor hit nor edited).
PToolImg ColorGridOf(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    // Callers index both corners and dereference ColorPoints with no further test, so a condition
    // dropped here would have to be repeated in each of them.
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    return T && T->TypeTool == ttColorGrid && T->DblCoord.size() >= 2 && T->ColorPoints ? T : nullptr;
}

// The corners in whole pixels; false beyond 32 bits.
bool ColorGridCorners(const TToolImg &T, TPoint &P0, TPoint &P1)
{
    // DoublePointRound throws for a coordinate that does not fit. The exception is turned into a
    // result here so that drawing and hit testing skip the grid. P0 may already be written when
    // false is returned.
    try {
        P0 = DoublePointRound(T.DblCoord[0]);
        P1 = DoublePointRound(T.DblCoord[1]);
    } catch (const EPictoraError &) {
        return false;
    }
    return true;
}

int32_t ColorGridSteps(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    int32_t N = 4;
    ImgToolColorGridGetSize(Buff, Index, Tool, N);
    // The clamp bounds the count whatever the record holds, because the drawing code loops up to
    // it and divides by it.
    return std::clamp(N, ColorGridMinSteps, ColorGridMaxSteps);
}

} // namespace

bool ToolColorGridHitTest(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t X, int32_t Y, TCanvas *,
                          int32_t &HitPlace)
{
    const PToolImg T = ColorGridOf(Buff, Index, Tool);
    TPoint P0, P1;
    if (!T || !ColorGridCorners(*T, P0, P1))
        return false;
    // The rectangle is tested first, with the pick distance as margin. Its edge and corner codes
    // are not passed on, so an edge hit is treated like one in the interior.
    int32_t Code = htOutside;
    RectHitTestPts(X, Y, ToolPickDistance, P0, P1, Code);
    if (Code == htOutside)
        return false;
    // HitPlace is written just on a hit. A point within the rectangle but off the node boxes still
    // grabs the grid.
    HitPlace = ImgToolColorGridHitNode(Buff, Index, Tool, X, Y) >= 0 ? hpColorGridNode : hpColorGridRect;
    return true;
}

uint32_t ToolColorGridMouseEdit(PImgBuffer Buff, tImgToolState &S, int32_t, bool &)
{
    const int32_t Img = S.hMouseImg, Tool = S.MouseToolInd;
    if (Tool < 0 || !ColorGridOf(Buff, Img, Tool) || !S.MouseCaptureMode)
        return 0;
    const TPoint M = ToolMouseImgPoint(Buff, S);
    // While the button is held the place is forced to a node, so a drag that starts between nodes
    // also marks the nodes it crosses. A press alone marks nothing, as the marking below waits for
    // a move or the release.
    if (S.MousePressed)
        S.MouseToolPos = hpColorGridNode;
    if ((S.MouseEvent == meMove || S.MouseEvent == meRelease) && S.MouseToolPos == hpColorGridNode) {
        const int32_t Node = ImgToolColorGridHitNode(Buff, Img, Tool, M.X, M.Y);
        if (Node >= 0) {
            ImgToolColorGridSetActNode(Buff, Img, Tool, Node);
            // A drag that lingers on one node gets here with each move, so this call has to set or
            // clear the mark, not toggle it.
            ImgToolColorGridClickNode(Buff, Img, Tool, Node);
            if (S.MouseEvent == meRelease)
                ToolColorGridSetCursor(Buff, S);
        }
    }
    // The marks of one drag are one step of the undo history.
    if (S.MouseEvent == meRelease && S.MouseButton == mbLeft)
        ToolHistoryPush(Buff, Img);
    // The change is announced before the redraw, unlike the common end.
    ImgToolNotifyChanged(Buff, Img, Tool, false);
    ImgWndPostUpdate(Buff, Img);
    return 0;
}

// The place hpColorGridNone leaves the cursor as it is.
void ToolColorGridSetCursor(PImgBuffer Buff, tImgToolState &S)
{
    if (S.MouseToolPos == hpColorGridRect)
        ToolSetCursor(Buff, S.hMouseImg, 0);
    else if (S.MouseToolPos != hpColorGridNone)
        ToolSetCursor(Buff, S.hMouseImg, 200);
}

void ToolColorGridDraw(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &Canvas, double Zoom, bool)
{
    const PToolImg T = ColorGridOf(Buff, Index, Tool);
    TPoint P0, P1;
    if (!T || !ColorGridCorners(*T, P0, P1))
        return;
    const int32_t N = ColorGridSteps(Buff, Index, Tool);
    // The cell size comes from the width alone and also spaces the rows, so the grid is taken to
    // be square.
    const double S = (double(P1.X) - P0.X) / N;
    int32_t Curr = -1;
    ImgToolGetCurrType(Buff, Index, Curr);
    if (T->Active && Curr == T->TypeTool)
        Canvas.Pen.Color = ToolActiveColor;
    for (int32_t G = 0; G <= N; ++G) {
        // Each line is rounded from its own product, so errors do not add up and the last line
        // meets the corner. Corners 0 and 479 with N = 4 give S = 119.75 and lines at 0, 120, 240,
        // 359 and 479.
        const int32_t D = ToolRoundInt(G * S);
        const int32_t Y = GeoAdd(P0.Y, D), X = GeoAdd(P0.X, D);
        BufPxlLineTo(T->BufPxl, ToolToWindow(Zoom, {P0.X, Y}), ToolToWindow(Zoom, {P1.X, Y}));
        BufPxlLineTo(T->BufPxl, ToolToWindow(Zoom, {X, P0.Y}), ToolToWindow(Zoom, {X, P1.Y}));
    }
}

bool ToolColorGridNodeRect(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t Node, double Zoom, TCanvas &Canvas,
                           TRect &Box, int32_t FontSize, QString &Caption)
{
    const PToolImg T = ColorGridOf(Buff, Index, Tool);
    TPoint Pt, P0, P1;
    if (!T || !ImgToolColorGridGetNodePoint(Buff, Index, Tool, Node, Pt) || !ColorGridCorners(*T, P0, P1))
        return false;
    const int32_t N = ColorGridSteps(Buff, Index, Tool);
    // The sample text is measured in the font now set on Canvas, so the caller has to set the font
    // before this call.
    const QSize Ext = Canvas.TextBlockSize(QStringLiteral("99,99"));
    int32_t Cx = Ext.width(), Cy = Ext.height();
    // The node and the corners are scaled in the same way, so a node on the border still compares
    // equal to the corner coordinate further down.
    ScaleMulPoint(Zoom, Pt, Pt);
    ScaleMulPoint(Zoom, P0, P0);
    ScaleMulPoint(Zoom, P1, P1);
    const int32_t DX = GeoSub(P1.X, P0.X), DY = GeoSub(P1.Y, P0.Y);
    const double Cell = double(std::min(DX, DY)) / N;
    // For text of 40 by 16, a cell of 100 allows 66.7 and the caption stays. A cell of 50 allows
    // 33.3, so the caption goes, but the text would still fit the cell and the mark is 16 by 16. A
    // cell of 30 is narrower than the text, and the mark is 10 by 10.
    const bool Keep = FontSize >= 8 && Cx <= Cell * 2 / 3 && Cy <= Cell * 2 / 3;
    if (!Keep) {
        Caption.clear();
        if (Cx > Cell || Cy > Cell)
            Cx = Cy = ToolRoundInt(Cell / 3);
        else
            Cx = Cy;
    }
    int32_t L = Pt.X - Cx / 2, Tp = Pt.Y - Cy / 2;
    // A caption on the grid's border moves inwards, so that it lies inside.
    if (Keep) {
        // On the left border this cancels the centring, so the box starts at the node. On the
        // right border the shift doubles instead: with Cx = 40 and the node at 400 the box runs
        // from 360 to 400. A corner node shifts on both axes.
        if (Pt.X == P0.X)
            L += Cx / 2;
        if (Pt.Y == P0.Y)
            Tp += Cy / 2;
        if (Pt.X == P1.X)
            L -= Cx / 2;
        if (Pt.Y == P1.Y)
            Tp -= Cy / 2;
    }
    // The area used for the final move ends two pixels short of the lower right corner, so a box
    // on that border may shift a little further.
    Box = {L, Tp, L + Cx, Tp + Cy};
    // Within the grid's own area wherever the grid lies.
    RectMoveInto({P0.X, P0.Y, P0.X + DX - 2, P0.Y + DY - 2}, Box);
    return true;
}

void ToolColorGridDrawNodes(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &Canvas, double Zoom)
{
    const PToolImg T = ColorGridOf(Buff, Index, Tool);
    if (!T)
        return;
    Canvas.Font.Color = clBlack;
    Canvas.Font.Style = 0;
    // The font size and Size below use the same clamp and must stay equal: ToolColorGridNodeRect
    // measures the canvas font but judges legibility by the number it is given.
    ToolSetFontPoints(Canvas, std::clamp(T->FontSize, 10, 46));
    const int32_t Size = std::clamp(T->FontSize, 10, 46);
    const size_t Count = T->ColorPoints->ClrPoints.size();
    for (size_t K = 0; K < Count; ++K) {
        const tColorPoint &P = T->ColorPoints->ClrPoints[K];
        if (!P.Visible)
            continue;
        // A copy, because ToolColorGridNodeRect empties the text it gets when the caption does not
        // fit. The stored caption must survive for a larger zoom.
        QString Text = P.stCaption;
        const uint32_t Color = P.Color;
        TRect R;
        if (!ToolColorGridNodeRect(Buff, Index, Tool, int32_t(K), Zoom, Canvas, R, Size, Text))
            continue;
        // The box arrives in window pixels and is shifted to be relative to the current drawing
        // origin before either path paints it.
        R = {R.Left - ToolDrawOrigin.X, R.Top - ToolDrawOrigin.Y, R.Right - ToolDrawOrigin.X,
             R.Bottom - ToolDrawOrigin.Y};
        // Both paths paint through this one function, so a burnt mark matches the one on the
        // screen.
        const auto Paint = [&](TCanvas &C, const TRect &B) {
            C.Brush.Color = Color;
            C.Brush.Style = bsSolid;
            C.Pen.Color = clBlack;
            CanvasDrawRect(B.Left, B.Top, B.Right, B.Bottom, C, true);
            if (!Text.isEmpty())
                C.TextBlock({B.Left + 2, B.Top + 2, B.Right, B.Bottom}, Text, true);
        };
        if (T->BufPxl.BurnPxl) {
            // Burning paints on another canvas, which needs the font the box was measured with.
            // The burnt area is one pixel larger to the right and below, and the callback takes
            // that pixel off again to get back the size of R.
            const TCanvasFont Font = Canvas.Font;
            ToolBurnPainted(T->BufPxl, {R.Left, R.Top, R.Right + 1, R.Bottom + 1}, [&](TCanvas &C, const TRect &L) {
                C.Font = Font;
                Paint(C, {L.Left, L.Top, L.Right - 1, L.Bottom - 1});
            });
        } else {
            Paint(Canvas, R);
        }
    }
}
