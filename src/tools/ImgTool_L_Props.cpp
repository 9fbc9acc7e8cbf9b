// Accessors of single tool properties, the scale-bar settings of the Metric
// tool, the synchronisation of the Metric, Legend and WaterMark tools
// between images, and the readout line for the text window.
#include "tools/ImgTool_L.h"

#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "print/TxtBuff_L.h"
#include "services/EventProc_L.h"

#include <cmath>

namespace {

bool PointIndexOk(const TToolImg &T, int32_t K)
{
    return K >= 0 && static_cast<size_t>(K) < T.DblCoord.size();
}

void ClearCache(TToolImg &T)
{
    T.TxtLegLen.clear();
    T.TxtLegArea.clear();
    T.TxtLegSum.clear();
}

// Stores point K, dropping the cached texts when it moved (a NaN always counts
// as moved).
bool StorePoint(TToolImg &T, int32_t K, const TDoublePoint &Compare, const TDoublePoint &Store)
{
    if (!PointIndexOk(T, K))
        return false;
    const TDoublePoint &Old = T.DblCoord[static_cast<size_t>(K)];
    if (!(Old.X == Compare.X) || !(Old.Y == Compare.Y))
        ClearCache(T);
    T.DblCoord[static_cast<size_t>(K)] = Store;
    return true;
}

template <typename F> bool WithTool(PImgBuffer Buff, int32_t Index, int32_t Tool, F &&Fn)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T)
        return false;
    Fn(*T);
    return true;
}

// After a tool was copied to image J: redraw it, the data first when the
// mouse button went up.
void PostRedrawPair(PImgBuffer Buff, int32_t J)
{
    if (ImgToolStateGet()->MouseEvent == 3) {
        EvtPostBuf(Buff, EvtBufImgDataChanged, J);
        EvtPostWnd(Buff, EvtWndRender, J);
    } else {
        EvtPostWnd(Buff, EvtWndRender, J);
        EvtPostBuf(Buff, EvtBufToolsChanged, J);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Points

int32_t ImgToolGetPointCount(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    return T ? static_cast<int32_t>(T->DblCoord.size()) : 0;
}

bool ImgToolSetPointCount(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t N)
{
    if (N < 0)
        return false;
    return WithTool(Buff, Index, Tool, [&](TToolImg &T) { T.DblCoord.resize(static_cast<size_t>(N)); });
}

bool ImgToolGetDblPoint(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t PointIndex,
                        TDoublePoint &Point)
{
    Point = {0, 0};
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T || !PointIndexOk(*T, PointIndex))
        return false;
    Point = T->DblCoord[static_cast<size_t>(PointIndex)];
    return true;
}

TPoint ImgToolGetPoint(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t PointIndex)
{
    TDoublePoint P;
    ImgToolGetDblPoint(Buff, Index, Tool, PointIndex, P);
    return DoublePointRound(P);
}

bool ImgToolSetDblPoint(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t PointIndex,
                        double X, double Y)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    return T && StorePoint(*T, PointIndex, {X, Y}, {X, Y});
}

bool ImgToolSetPoint(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t PointIndex,
                     const TPoint &Point)
{
    const TDoublePoint P(Point.X, Point.Y);
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    return T && StorePoint(*T, PointIndex, P, P);
}

bool ImgToolSetOldPoints(PImgBuffer Buff, int32_t Index, int32_t Tool, const TPoint &P1,
                         const TPoint &P2)
{
    return WithTool(Buff, Index, Tool, [&](TToolImg &T) {
        T.OldPoint1 = {double(P1.X), double(P1.Y)};
        T.OldPoint2 = {double(P2.X), double(P2.Y)};
    });
}

// ---------------------------------------------------------------------------
// Flags, parameters, line coefficients

int32_t ImgToolGetFlags(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    return T ? T->FlagsTool : 0;
}

bool ImgToolSetFlags(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t Flags)
{
    return WithTool(Buff, Index, Tool, [&](TToolImg &T) { T.FlagsTool = Flags; });
}

bool ImgToolSetColor(PImgBuffer Buff, int32_t Index, int32_t Tool, uint32_t Color)
{
    return WithTool(Buff, Index, Tool, [&](TToolImg &T) { T.Color = Color; });
}

double ImgToolGetParam(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t I)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T || I < 0 || I > 3)
        return 0;
    return T->Params[static_cast<size_t>(I)];
}

bool ImgToolSetParam(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t I, double Value)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T || I < 0 || I > 3)
        return false;
    double &P = T->Params[static_cast<size_t>(I)];
    if (std::abs(P - Value) > 1.0 / ToolChangeDivisor)
        ClearCache(*T);
    P = Value;
    return true;
}

double ImgToolGetLineCoeffA(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t I)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    return (T && I >= 0 && I <= 1) ? T->LineCoeffA[static_cast<size_t>(I)] : 0;
}

double ImgToolGetLineCoeffB(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t I)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    return (T && I >= 0 && I <= 1) ? T->LineCoeffB[static_cast<size_t>(I)] : 0;
}

bool ImgToolSetLineCoeffA(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t I, double Value)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T || I < 0 || I > 1)
        return false;
    T->LineCoeffA[static_cast<size_t>(I)] = Value;
    return true;
}

bool ImgToolSetLineCoeffB(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t I, double Value)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T || I < 0 || I > 1)
        return false;
    T->LineCoeffB[static_cast<size_t>(I)] = Value;
    return true;
}

// ---------------------------------------------------------------------------
// Visibility, selection, activity

bool ImgToolGetVisible(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    return T && T->Visible != 0;
}

bool ImgToolSetVisible(PImgBuffer Buff, int32_t Index, int32_t Tool, bool Value)
{
    return WithTool(Buff, Index, Tool, [&](TToolImg &T) { T.Visible = Value ? -1 : 0; });
}

bool ImgToolGetSelect(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    return T && T->Select != 0;
}

int32_t ImgToolGetActive(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    return T ? T->Active : 0;
}

bool ImgToolGetActiveRect(PImgBuffer Buff, int32_t Index, int32_t &Tool, TPoint &P1, TPoint &P2)
{
    Tool = -1;
    P1 = P2 = TPoint{0, 0};
    int32_t I = -1;
    if (!ImgToolFindActive(Buff, Index, ttRectangle, -1, I)) {
        Tool = -1;
        return false;
    }
    Tool = I;
    P1 = ImgToolGetPoint(Buff, Index, I, 0);
    P2 = ImgToolGetPoint(Buff, Index, I, 1);
    return true;
}

// ---------------------------------------------------------------------------
// Marker look

bool ImgToolGetPntrVis(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    return T && T->MarkerParams.bPntrVis;
}

bool ImgToolSetPntrVis(PImgBuffer Buff, int32_t Index, int32_t Tool, bool Value)
{
    return WithTool(Buff, Index, Tool, [&](TToolImg &T) { T.MarkerParams.bPntrVis = Value; });
}

bool ImgToolGetPntrFill(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    return T && T->MarkerParams.bPntrFill;
}

bool ImgToolSetPntrFill(PImgBuffer Buff, int32_t Index, int32_t Tool, bool Value)
{
    return WithTool(Buff, Index, Tool, [&](TToolImg &T) { T.MarkerParams.bPntrFill = Value; });
}

int32_t ImgToolGetPntrWidth(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    return T ? T->MarkerParams.nPntrWidth : 1;
}

bool ImgToolSetPntrWidth(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t Value)
{
    return WithTool(Buff, Index, Tool, [&](TToolImg &T) { T.MarkerParams.nPntrWidth = Value; });
}

bool ImgToolGetBorderVis(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    return T && T->MarkerParams.bBorderVis;
}

bool ImgToolSetBorderVis(PImgBuffer Buff, int32_t Index, int32_t Tool, bool Value)
{
    return WithTool(Buff, Index, Tool, [&](TToolImg &T) { T.MarkerParams.bBorderVis = Value; });
}

bool ImgToolGetTextVis(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    return T && T->MarkerParams.bTextVis;
}

bool ImgToolSetTextVis(PImgBuffer Buff, int32_t Index, int32_t Tool, bool Value)
{
    return WithTool(Buff, Index, Tool, [&](TToolImg &T) { T.MarkerParams.bTextVis = Value; });
}

void ImgToolClearLegendCache(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    if (Tool != -1) {
        if (const PToolImg T = ImgToolGet(Buff, Index, Tool))
            ClearCache(*T);
        return;
    }
    int32_t N = 0;
    ImgToolCount(Buff, Index, -1, -1, N);
    for (int32_t i = 0; i < N; ++i)
        if (const PToolImg T = ImgToolGet(Buff, Index, i))
            ClearCache(*T);
}

// ---------------------------------------------------------------------------
// Scale bar, legend and water mark

int32_t ImgToolFindMetric(PImgBuffer Buff, int32_t Index)
{
    int32_t I = -1;
    return ImgToolFindNext(Buff, Index, ttMetric, -1, I) ? I : -1;
}

void ImgToolApplyScaleProps(PImgBuffer Buff, int32_t Index)
{
    const PToolImg T = ImgToolGet(Buff, Index, ImgToolFindMetric(Buff, Index));
    if (!T)
        return;
    const TScaleViewProps &S = Buff->ScaleViewProps;
    TToolImg M = *T;
    if (M.DblCoord.size() < 5)
        M.DblCoord.resize(5);
    M.Params[0] = S.ScalePosition;
    M.DblCoord[0] = {double(S.ScalePosX), double(S.ScalePosY)};
    M.DblCoord[1].X = S.ScaleWidth;
    M.DblCoord[2] = {5.0, double(S.ScaleStyle)};
    M.DblCoord[3].X = S.ScaleHeight;
    M.DblCoord[4] = {2.0, 3.0};
    M.FlagsTool = S.ScaleOrient;
    M.Color = static_cast<uint32_t>(S.ScaleColor);
    M.BkgColor = static_cast<uint32_t>(S.ScaleBkgrColor);
    M.FontSize = S.ScaleFontSize;
    M.FontColor = static_cast<uint32_t>(S.ScaleFontColor);
    M.Visible = S.bIsScaleVis ? -1 : 0;
    *T = std::move(M);
}

bool ImgToolSyncMetricToAll(PImgBuffer Buff, int32_t Index)
{
    const PToolImg S = ImgToolGet(Buff, Index, ImgToolFindMetric(Buff, Index));
    if (!S || S->DblCoord.empty())
        return true;
    const TPoint P0 = DoublePointRound(S->DblCoord[0]);
    const double Pos = S->Params[0];
    Buff->ScaleViewProps.ScalePosition = RoundToInt32(Pos);
    Buff->ScaleViewProps.ScalePosX = P0.X;
    Buff->ScaleViewProps.ScalePosY = P0.Y;
    const bool Single = ImgBuffIsSingleForm(Buff);
    for (int32_t j = 0; j < static_cast<int32_t>(Buff->ImgArr.size()); ++j) {
        if (j == Index)
            continue;
        const PToolImg D = ImgToolGet(Buff, j, ImgToolFindMetric(Buff, j));
        if (!D)
            continue;
        if (D->DblCoord.empty())
            D->DblCoord.resize(1);
        D->DblCoord[0] = {double(P0.X), double(P0.Y)};
        D->Params[0] = Pos;
        if (Single)
            continue;
        const bool Bkg = Buff->ImgArr[static_cast<size_t>(j)].OprHdrImg.CanBkgVisTools[ttMetric + 1];
        if (Bkg || D->Visible) {
            if (ImgWndIsVisible(Buff, j))
                PostRedrawPair(Buff, j);
            ImgToolNotifyActiveChanged(Buff, j, false);
        }
    }
    return true;
}

bool ImgToolSyncTypeToAll(PImgBuffer Buff, int32_t Index, int32_t ToolType)
{
    int32_t I = -1;
    if (!ImgToolFindNext(Buff, Index, ToolType, -1, I))
        return true;
    const TToolImg S = *ImgToolGet(Buff, Index, I);
    // The remembered legend place follows the legend only; a water mark has
    // its own axis in the buffer.
    if (ToolType == ttLegend && !S.DblCoord.empty())
        Buff->ImgLegendPosition = DoublePointRound(S.DblCoord[0]);
    const bool Single = ImgBuffIsSingleForm(Buff);
    for (int32_t j = 0; j < static_cast<int32_t>(Buff->ImgArr.size()); ++j) {
        int32_t K = -1;
        if (j == Index || !ImgToolFindNext(Buff, j, ToolType, -1, K))
            continue;
        TToolImg &D = *ImgToolGet(Buff, j, K);
        if (D.DblCoord.size() < S.DblCoord.size())
            D.DblCoord.resize(S.DblCoord.size());
        std::copy(S.DblCoord.begin(), S.DblCoord.end(), D.DblCoord.begin());
        D.Params = S.Params;
        if (Single || !D.Visible)
            continue;
        if (ImgWndIsVisible(Buff, j))
            PostRedrawPair(Buff, j);
        ImgToolNotifyActiveChanged(Buff, j, false);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Readout line for the text window

void ImgToolInfoToTextBuffer(PImgBuffer Buff, int32_t Index)
{
    if (TxtBuffClearOnAdd)
        TxtBuffClear();
    QString Unit, Coord, Info;
    ImgWndInfoTexts(Buff, Index, 0, 0, Unit, Info);
    ImgWndInfoTexts(Buff, Index, 1, 0, Coord, Info);
    TxtBuffAddLine(QStringLiteral("<") + Unit + QStringLiteral("> ") + Coord);
    TxtBuffShow();
}
