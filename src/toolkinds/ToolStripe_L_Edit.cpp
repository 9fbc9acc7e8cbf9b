// The Stripe's hit test, mouse and key editing and drawing: a band of rows
// across the whole width of the image, point 0 holding its first and second
// row. Only rows count; the band's x plays no part.
#include "toolkinds/ToolStripe_L.h"

#include "core/Array_L.h"
#include "imagebuffer/BufPxl_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagebuffer/ImgZoom_L.h"
#include "imagebuffer/Img_L.h"
#include "services/EventProc_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "toolkinds/ToolKindShared_L.h"
#include "tools/ImgTool_L.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

// Gives null for a missing tool, another kind or an empty point list, so callers that got a
// pointer may read DblCoord[0] at once.
PToolImg RowStripeOf(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    return T && T->TypeTool == ttStripe && !T->DblCoord.empty() ? T : nullptr;
}

// Editing works on whole rows: what is rounded here goes back through StripeStoreRows, so a
// fractional row loses its fraction at the first edit.
void StripeRows(const TToolImg &T, int32_t &Y1, int32_t &Y2)
{
    Y1 = ToolRoundInt(T.DblCoord[0].X);
    Y2 = ToolRoundInt(T.DblCoord[0].Y);
}

void StripeStoreRows(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t Y1, int32_t Y2)
{
    ImgToolSetDblPoint(Buff, Index, Tool, 0, Y1, Y2);
}

// The width of the image's data, the band's right end.
int32_t StripeDataWidth(PImgBuffer Buff, int32_t Index)
{
    int32_t W = 0, H = 0;
    ArrGetSize(ImgGetDataHandle(Buff, Index), W, H);
    return W;
}

} // namespace

bool ToolStripeHitTest(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t, int32_t Y, TCanvas *,
                       int32_t &HitPlace)
{
    const PToolImg T = RowStripeOf(Buff, Index, Tool);
    if (!T)
        return false;
    int32_t Y1 = 0, Y2 = 0;
    StripeRows(*T, Y1, Y2);
    // 64 bits keep Lo - t and Hi + t from overflowing for rows near the limits of int32_t.
    const int64_t t = ToolPickDistance;
    const auto Within = [&](int64_t Lo, int64_t Hi) { return Y >= Lo - t && Y <= Hi + t; };
    // The edges are tried before the band, whose range includes them. With a pick distance of 3
    // and rows 10 and 40, Y 12 holds the first row, 25 the band, and 44 misses. On a very thin
    // band the first row wins. The band test counts on Y1 not exceeding Y2, which the release in
    // ToolStripeMouseEdit restores.
    if (Within(Y1, Y1))
        HitPlace = hpStripeRow1;
    else if (Within(Y2, Y2))
        HitPlace = hpStripeRow2;
    else if (Within(Y1, Y2))
        HitPlace = hpStripeBand;
    else
        return false;
    return true;
}

uint32_t ToolStripeMouseEdit(PImgBuffer Buff, tImgToolState &S, int32_t, bool &)
{
    const int32_t Img = S.hMouseImg;
    const int32_t Tool = S.MouseToolInd;
    const PToolImg T = Tool >= 0 ? RowStripeOf(Buff, Img, Tool) : nullptr;
    // Without a stripe under the mouse or without capture nothing is stored and no event is
    // posted.
    if (!T || !S.MouseCaptureMode)
        return 0;
    int32_t DX = 0, DY = 0;
    // DY is added to the rows as they stand now, so it has to be the step since the last event,
    // not since the press.
    ToolMouseStep(Buff, S, DX, DY);
    int32_t Y1 = 0, Y2 = 0;
    StripeRows(*T, Y1, Y2);
    if (S.MouseEvent == meMove && T->Enable != 0) {
        // When ToolLimitSelMove answers true the stripe's own move is skipped, yet the repaint and
        // the notices below still follow.
        if (!ToolLimitSelMove(Buff, Img, Tool, DX, DY)) {
            const int32_t Pos = S.MouseToolPos;
            // Shift with the left button turns a drag of either row into a move of the band. The
            // comparison is exact, so a further modifier key rules it out.
            if (Pos == hpStripeBand ||
                (S.KeyShiftState == (ssShift | ssLeft) && (Pos == hpStripeRow1 || Pos == hpStripeRow2))) {
                ToolLimitMoveBound(Buff, Img, Tool, DX, DY);
                // Both rows take the same DY, which keeps the thickness.
                StripeStoreRows(Buff, Img, Tool, Y1 + DY, Y2 + DY);
                T->Hitplace = hpStripeMovedBand;
            } else if (Pos == hpStripeRow1) {
                // The dragged row may pass the other one. Sorting here would put it into the other
                // field while MouseToolPos still names this one, and the next step would move the
                // wrong row.
                StripeStoreRows(Buff, Img, Tool, Y1 + DY, Y2);
                T->Hitplace = hpStripeMovedRow1;
            } else if (Pos == hpStripeRow2) {
                StripeStoreRows(Buff, Img, Tool, Y1, Y2 + DY);
                T->Hitplace = hpStripeMovedRow2;
            }
        }
        ImgWndPostUpdate(Buff, Img);
    } else if (S.MouseEvent == meRelease) {
        // The order is restored only now that no row is held: a first row dragged from 10 to 25
        // past a second at 20 ends as 20 and 25.
        if (Y1 > Y2)
            std::swap(Y1, Y2);
        StripeStoreRows(Buff, Img, Tool, Y1, Y2);
        EvtPostWnd(Buff, EvtWndToolReleased, Img, S.MouseToolType, Tool);
    }
    // The image's tools are announced before the stripe's own change,
    // unlike the common end: kept for what listens to both.
    EvtPostBuf(Buff, EvtBufToolsChanged, Img);
    ImgToolNotifyChanged(Buff, Img, Tool, false);
    return 0;
}

void ToolStripeDraw(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &Canvas, double Zoom, bool ForPrint)
{
    const PToolImg T = RowStripeOf(Buff, Index, Tool);
    if (!T)
        return;
    int32_t Y1 = 0, Y2 = 0;
    StripeRows(*T, Y1, Y2);
    // Both lines run from x 0 to the data width, turned into window coordinates by the zoom.
    const TPoint A1 = ToolToWindow(Zoom, {0, Y1}), B1 = ToolToWindow(Zoom, {StripeDataWidth(Buff, Index), Y1});
    const TPoint A2 = ToolToWindow(Zoom, {0, Y2}), B2 = ToolToWindow(Zoom, {StripeDataWidth(Buff, Index), Y2});
    tBufPxl &Bp = T->BufPxl;
    BufPxlLineTo(Bp, A1, B1);
    BufPxlLineTo(Bp, A2, B2);
    // A translucent band on a canvas needs no outline; elsewhere its frame.
    const std::array<TPoint, 4> Band{A1, B1, B2, A2};
    // The corners go round the band, upper edge rightwards and lower edge back; listed edge by
    // edge, the sides would cross.
    BufPxlPolygon(Bp, Band, 3, false, BufPxlTranslucentFill && Bp.bpCanvas, 1);
    // Comes last so that the active colour lies over the plain edges; the pen object lives for
    // this block only.
    if (ToolOutlineWanted(Buff, Index, *T, ForPrint)) {
        const TToolPenScope Pen(Canvas, ToolActiveColor);
        BufPxlLineTo(Bp, A1, B1);
        BufPxlLineTo(Bp, A2, B2);
    }
}

bool ToolStripeKeyDown(PImgBuffer Buff, int32_t Index, int32_t Tool, uint16_t Key, bool, bool, bool)
{
    const PToolImg T = RowStripeOf(Buff, Index, Tool);
    if (!T)
        return false;
    int32_t Y1 = 0, Y2 = 0, W = 0, H = 0;
    StripeRows(*T, Y1, Y2);
    ImgGetSize(Buff, Index, W, H);
    switch (Key) {
    case ToolKeyLeft:
        --Y2;
        break;
    case ToolKeyRight:
        ++Y2;
        break;
    case ToolKeyUp:
        --Y1;
        --Y2;
        break;
    case ToolKeyDown:
        ++Y1;
        ++Y2;
        break;
    default:
        break;
    }
    // Left on rows 10 and 11 would make both 10, so the second is put back to 11. The same line
    // orders rows that were stored the wrong way round.
    if (Y2 <= Y1)
        Y2 = Y1 + 1;
    // Tested before the store, so a refused key leaves the rows as they were: with the first row
    // at 0, Up gives -1 and is turned down. The second row is not tested.
    if (Buff->bIsToolsBound && (Y1 < 0 || Y1 > H - 1))
        return false;
    StripeStoreRows(Buff, Index, Tool, Y1, Y2);
    return true;
}
