// Accessors of single tool properties, the scale-bar settings of the Metric
// tool, the synchronisation of the Metric, Legend and WaterMark tools
// between images, and the readout line for the text window.
#include "tools/ImgTool_L.h"

#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "services/EventProc_L.h"

#include <algorithm>
#include <cmath>

namespace {

// The sign is tested before the cast, because a negative K would turn into a huge size_t.
bool PointIndexOk(const TToolImg &T, int32_t K)
{
    return K >= 0 && static_cast<size_t>(K) < T.DblCoord.size();
}

// Called where a point, parameter or angle has changed, since these texts would otherwise go on
// describing the old shape.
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
    // Compare and Store are separate because ImgToolSetDblPointRec compares the raw point but
    // stores it rounded. With 10 stored, a new 10.3 drops the texts although 10 is written again.
    const TDoublePoint &Old = T.DblCoord[static_cast<size_t>(K)];
    if (!(Old.X == Compare.X) || !(Old.Y == Compare.Y))
        ClearCache(T);
    T.DblCoord[static_cast<size_t>(K)] = Store;
    return true;
}

// Runs Fn on the tool and tells whether the tool exists, not whether anything changed. The cached
// texts stay unless Fn clears them itself, so a new setter for something they depend on has to do
// that.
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
    // The branches also differ in the buffer event: a release reports changed image data, any
    // other mouse event only changed tools.
    if (ImgToolStateGet()->MouseEvent == meRelease) {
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
    // A missing tool and a tool without points both give 0.
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    return T ? static_cast<int32_t>(T->DblCoord.size()) : 0;
}

// Growing appends default-made points and shrinking cuts from the end. A negative count is
// refused, as the cast would make it enormous. The cached texts are kept.
bool ImgToolSetPointCount(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t N)
{
    if (N < 0)
        return false;
    return WithTool(Buff, Index, Tool, [&](TToolImg &T) { T.DblCoord.resize(static_cast<size_t>(N)); });
}

// Point is zeroed before the lookup, so a false result comes with (0, 0) and not with the caller's
// old value.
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

// A missing tool or a bad index gives pixel (0, 0), which looks like a real point; use
// ImgToolGetDblPoint where the difference matters.
TPoint ImgToolGetPoint(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t PointIndex)
{
    TDoublePoint P;
    ImgToolGetDblPoint(Buff, Index, Tool, PointIndex, P);
    return DoublePointRound(P);
}

// The values are compared and stored unrounded, so fractions of a pixel survive.
bool ImgToolSetDblPoint(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t PointIndex,
                        double X, double Y)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    return T && StorePoint(*T, PointIndex, {X, Y}, {X, Y});
}

// Whole pixels fit a double exactly, so setting the same pixel again is seen as no move and keeps
// the cached texts.
bool ImgToolSetPoint(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t PointIndex,
                     const TPoint &Point)
{
    const TDoublePoint P(Point.X, Point.Y);
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    return T && StorePoint(*T, PointIndex, P, P);
}

// Replaces the whole list, its length included. Unlike the single-point setters it does not go
// through StorePoint and leaves the cached texts alone.
bool ImgToolSetDblPoints(PImgBuffer Buff, int32_t Index, int32_t Tool, const TDynDoublePointArr &Points)
{
    return WithTool(Buff, Index, Tool, [&](TToolImg &T) { T.DblCoord = Points; });
}

// The old points are fields of their own, so neither DblCoord nor the cached texts are affected.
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
    // 0 stands for a missing tool as well as for a tool with no flag set.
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

// Indexes 0 to 3 are valid; any other index, like a missing tool, reads as 0.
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
    // A change of at most 1 / ToolChangeDivisor keeps the cached texts, yet the new value is
    // stored below in any case.
    if (std::abs(P - Value) > 1.0 / ToolChangeDivisor)
        ClearCache(*T);
    P = Value;
    return true;
}

// Only the indexes 0 and 1 exist. Anything else reads as 0, which cannot be told from a
// coefficient that is really 0.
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

// Returns false on a bad index or a missing tool. Unlike ImgToolSetParam it has no threshold and
// does not touch the cached texts.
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
    // True is written as -1 and read back as anything other than 0, so code that looks at the
    // field must compare with 0 and not with 1.
    return WithTool(Buff, Index, Tool, [&](TToolImg &T) { T.Visible = Value ? -1 : 0; });
}

bool ImgToolGetSelect(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    return T && T->Select != 0;
}

// Hands out the stored integer as it is, where ImgToolGetSelect reduces its field to a bool.
int32_t ImgToolGetActive(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    return T ? T->Active : 0;
}

// A missing tool reads as 1, so it passes for enabled, whereas ImgToolGetVisible and
// ImgToolGetSelect answer false for it.
int32_t ImgToolGetEnable(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    return T ? T->Enable : 1;
}

bool ImgToolSetEnable(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t Value)
{
    return WithTool(Buff, Index, Tool, [&](TToolImg &T) { T.Enable = Value; });
}

// The points come out in stored order, so P1 need not be the upper left corner. Without an active
// rectangle Tool is -1 and both points are (0, 0).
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
    // A missing tool reads as width 1, not 0.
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

// Drops the cached texts of one tool, or with Tool at -1 those of the image's tools. Code that
// changes a tool through a setter that keeps the texts can call this afterwards.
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
// Further accessors of one tool

namespace {

// The reading counterpart of WithTool. R is deduced from Default, so the type of the default also
// fixes the type returned: a plain 0 where a double is read would cut off its fraction. That is
// why the callers write 0.0, 0u or uint8_t(0).
template <typename R, typename F> R ReadTool(PImgBuffer Buff, int32_t Index, int32_t Tool, R Default, F &&Fn)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    return T ? Fn(*T) : Default;
}

} // namespace

int32_t ImgToolGetHitplace(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    return ReadTool(Buff, Index, Tool, 0, [](const TToolImg &T) { return T.Hitplace; });
}

// True is returned even when there is no such tool, so the result cannot serve as a test for one.
bool ImgToolSetHitplace(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t Value)
{
    WithTool(Buff, Index, Tool, [&](TToolImg &T) { T.Hitplace = Value; });
    return true;
}

// N becomes -1 for a missing tool, because 0 would be a real point index.
void ImgToolGetActPoint(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t &N)
{
    N = ReadTool(Buff, Index, Tool, -1, [](const TToolImg &T) { return T.iActPoint; });
}

// The list is cleared before the lookup, so a missing tool leaves it empty and not with the
// caller's earlier content.
void ImgToolGetPoints(PImgBuffer Buff, int32_t Index, int32_t Tool, TDynPointArr &Points)
{
    Points.clear();
    if (const PToolImg T = ImgToolGet(Buff, Index, Tool))
        Points = ToolGetPoints(*T);
}

// Gives a copy with fractions kept; edits to it reach the tool only through ImgToolSetDblPoints.
void ImgToolGetDblPoints(PImgBuffer Buff, int32_t Index, int32_t Tool, TDynDoublePointArr &Points)
{
    Points.clear();
    if (const PToolImg T = ImgToolGet(Buff, Index, Tool))
        Points = T->DblCoord;
}

void ImgToolGetPointXY(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t K, int32_t &X, int32_t &Y)
{
    const TPoint P = ImgToolGetPoint(Buff, Index, Tool, K);
    X = P.X;
    Y = P.Y;
}

// The result of the lookup is not passed on: a missing point shows as (0, 0).
void ImgToolGetDblPointXY(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t K, double &X, double &Y)
{
    TDoublePoint P;
    ImgToolGetDblPoint(Buff, Index, Tool, K, P);
    X = P.X;
    Y = P.Y;
}

// Stores the point on whole pixels. In the default rounding mode halves go to the even neighbour,
// so 2.5 becomes 2 and 3.5 becomes 4.
bool ImgToolSetDblPointRec(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t K, const TDoublePoint &P)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    return T && StorePoint(*T, K, P, {std::nearbyint(P.X), std::nearbyint(P.Y)});
}

// The stored field may hold fractions; rounding happens at each read and does not alter it.
TPoint ImgToolGetOldPoint1(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    return ReadTool(Buff, Index, Tool, TPoint{0, 0},
                    [](const TToolImg &T) { return DoublePointRound(T.OldPoint1); });
}

TPoint ImgToolGetOldPoint2(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    return ReadTool(Buff, Index, Tool, TPoint{0, 0},
                    [](const TToolImg &T) { return DoublePointRound(T.OldPoint2); });
}

bool ImgToolSetOldParam(PImgBuffer Buff, int32_t Index, int32_t Tool, double Value)
{
    return WithTool(Buff, Index, Tool, [&](TToolImg &T) { T.OldParam1 = Value; });
}

int32_t ImgToolGetSubType(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    return ReadTool(Buff, Index, Tool, 0, [](const TToolImg &T) { return T.SubType; });
}

// Gives true for a missing tool too, in which case nothing is stored.
bool ImgToolSetSubType(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t Value)
{
    WithTool(Buff, Index, Tool, [&](TToolImg &T) { T.SubType = Value; });
    return true;
}

// Value is 0 after a false result, as it is set before the tool is looked up.
bool ImgToolGetFirstParam(PImgBuffer Buff, int32_t Index, int32_t Tool, double &Value)
{
    Value = 0;
    return WithTool(Buff, Index, Tool, [&](TToolImg &T) { Value = T.Params[0]; });
}

// The two parameters may be stored in either order: 80 and 20 come out as Lo = 20 and Hi = 80.
bool ImgToolGetParamRange(PImgBuffer Buff, int32_t Index, int32_t Tool, double &Lo, double &Hi)
{
    Lo = Hi = 0;
    return WithTool(Buff, Index, Tool, [&](TToolImg &T) {
        Lo = std::min(T.Params[0], T.Params[1]);
        Hi = std::max(T.Params[0], T.Params[1]);
    });
}

double ImgToolGetRotAngle(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    return ReadTool(Buff, Index, Tool, 0.0, [](const TToolImg &T) { return T.RotAngle; });
}

// Uses the same threshold as ImgToolSetParam: a turn of at most 1 / ToolChangeDivisor is stored
// but keeps the cached texts.
bool ImgToolSetRotAngle(PImgBuffer Buff, int32_t Index, int32_t Tool, double Value)
{
    return WithTool(Buff, Index, Tool, [&](TToolImg &T) {
        if (std::abs(T.RotAngle - Value) > 1.0 / ToolChangeDivisor)
            ClearCache(T);
        T.RotAngle = Value;
    });
}

// The result is constant. A missing tool shows only as an empty Text, which a tool without a text
// gives as well.
bool ImgToolGetTxtParam(PImgBuffer Buff, int32_t Index, int32_t Tool, QString &Text)
{
    Text = ReadTool(Buff, Index, Tool, QString(), [](const TToolImg &T) { return T.TxtParam; });
    return true;
}

bool ImgToolSetTxtParam(PImgBuffer Buff, int32_t Index, int32_t Tool, const QString &Text)
{
    WithTool(Buff, Index, Tool, [&](TToolImg &T) { T.TxtParam = Text; });
    return true;
}

bool ImgToolGetWideParam(PImgBuffer Buff, int32_t Index, int32_t Tool, QString &Text)
{
    Text = ReadTool(Buff, Index, Tool, QString(), [](const TToolImg &T) { return T.WideParam; });
    return true;
}

// Reports whether the tool exists, unlike ImgToolSetTxtParam, which answers true in either case.
bool ImgToolSetWideParam(PImgBuffer Buff, int32_t Index, int32_t Tool, const QString &Text)
{
    return WithTool(Buff, Index, Tool, [&](TToolImg &T) { T.WideParam = Text; });
}

bool ImgToolSetSpcTag(PImgBuffer Buff, int32_t Index, int32_t Tool, const QString &Text)
{
    return WithTool(Buff, Index, Tool, [&](TToolImg &T) { T.SpcTag = Text; });
}

// A selected tool reports ToolSelectedPenColor and not its own colour. Passing this value on to
// ImgToolSetColor would therefore overwrite the tool's colour with that of the selection.
uint32_t ImgToolGetDrawColor(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    return ReadTool(Buff, Index, Tool, 0u,
                    [](const TToolImg &T) { return T.Select ? ToolSelectedPenColor : T.Color; });
}

// The default is an argument, so the shared tool state is read on each call, also when the tool
// exists and the value goes unused.
uint32_t ImgToolGetBkgColor(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    return ReadTool(Buff, Index, Tool, ImgToolStateGet()->MarkerBkgColor,
                    [](const TToolImg &T) { return T.BkgColor; });
}

bool ImgToolSetBkgColor(PImgBuffer Buff, int32_t Index, int32_t Tool, uint32_t Color)
{
    return WithTool(Buff, Index, Tool, [&](TToolImg &T) { T.BkgColor = Color; });
}

bool ImgToolGetBkgColorVisible(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    return ReadTool(Buff, Index, Tool, false, [](const TToolImg &T) { return T.BkgColorVisible; });
}

bool ImgToolSetBkgColorVisible(PImgBuffer Buff, int32_t Index, int32_t Tool, bool Value)
{
    WithTool(Buff, Index, Tool, [&](TToolImg &T) { T.BkgColorVisible = Value; });
    return true;
}

uint32_t ImgToolGetFontColor(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    return ReadTool(Buff, Index, Tool, 0u, [](const TToolImg &T) { return T.FontColor; });
}

bool ImgToolSetFontColor(PImgBuffer Buff, int32_t Index, int32_t Tool, uint32_t Color)
{
    return WithTool(Buff, Index, Tool, [&](TToolImg &T) { T.FontColor = Color; });
}

// A missing tool reads as size 10, in line with the font name and style getters, which also answer
// with a usable default.
int32_t ImgToolGetFontSize(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    return ReadTool(Buff, Index, Tool, 10, [](const TToolImg &T) { return T.FontSize; });
}

bool ImgToolSetFontSize(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t Size)
{
    return WithTool(Buff, Index, Tool, [&](TToolImg &T) { T.FontSize = Size; });
}

QString ImgToolGetFontName(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    return ReadTool(Buff, Index, Tool, QStringLiteral("Arial"), [](const TToolImg &T) { return T.FontName; });
}

bool ImgToolSetFontName(PImgBuffer Buff, int32_t Index, int32_t Tool, const QString &Name)
{
    return WithTool(Buff, Index, Tool, [&](TToolImg &T) { T.FontName = Name; });
}

uint8_t ImgToolGetFontStyle(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    return ReadTool(Buff, Index, Tool, uint8_t(0), [](const TToolImg &T) { return T.FontStyle; });
}

bool ImgToolSetFontStyle(PImgBuffer Buff, int32_t Index, int32_t Tool, uint8_t Style)
{
    return WithTool(Buff, Index, Tool, [&](TToolImg &T) { T.FontStyle = Style; });
}

bool ImgToolSetGroupIndex(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t Group)
{
    return WithTool(Buff, Index, Tool, [&](TToolImg &T) { T.GroupIndex = Group; });
}

// Any non-zero state becomes 0 and 0 becomes -1; a missing tool is passed over silently.
void ImgToolToggleSelect(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    WithTool(Buff, Index, Tool, [](TToolImg &T) { T.Select = T.Select ? 0 : -1; });
}

// Flag stays untouched when the tool is missing, while ImgToolGetFirstParam zeroes its output. Set
// Flag beforehand or test the result.
bool ImgToolQueryVisible(PImgBuffer Buff, int32_t Index, int32_t Tool, bool &Flag)
{
    return WithTool(Buff, Index, Tool, [&](TToolImg &T) { Flag = T.Visible != 0; });
}

// One free direction is enough for true; the length and width getters below tell which one it is.
bool ImgToolGetCanResize(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    return ReadTool(Buff, Index, Tool, false,
                    [](const TToolImg &T) { return T.bCanResizeLength != 0 || T.bCanResizeWidth != 0; });
}

// Writes both directions alike, so an earlier difference between length and width is lost.
bool ImgToolSetCanResize(PImgBuffer Buff, int32_t Index, int32_t Tool, bool Value)
{
    return WithTool(Buff, Index, Tool, [&](TToolImg &T) { T.bCanResizeLength = T.bCanResizeWidth = Value ? -1 : 0; });
}

bool ImgToolGetCanResizeLength(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    return ReadTool(Buff, Index, Tool, false, [](const TToolImg &T) { return T.bCanResizeLength != 0; });
}

bool ImgToolGetCanResizeWidth(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    return ReadTool(Buff, Index, Tool, false, [](const TToolImg &T) { return T.bCanResizeWidth != 0; });
}

bool ImgToolGetCanRotate(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    return ReadTool(Buff, Index, Tool, false, [](const TToolImg &T) { return T.bCanRotate != 0; });
}

bool ImgToolSetCanRotate(PImgBuffer Buff, int32_t Index, int32_t Tool, bool Value)
{
    return WithTool(Buff, Index, Tool, [&](TToolImg &T) { T.bCanRotate = Value ? -1 : 0; });
}

bool ImgToolGetCanMove(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    return ReadTool(Buff, Index, Tool, false, [](const TToolImg &T) { return T.bCanMove != 0; });
}

// A missing tool counts as one segment.
int32_t ImgToolGetSegmentCount(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    return ReadTool(Buff, Index, Tool, 1, [](const TToolImg &T) { return T.NumSegments; });
}

// The count is held between 1 and a limit taken from the length: half of it, cut to a whole
// number, less one. A length of 21 gives trunc(10.5) - 1 = 9, so a request for 50 ends as 9.
bool ImgToolSetSegmentCount(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t N)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T)
        return false;
    // Params[3] holds the length; a length the count cannot come from (not a
    // number, or beyond int32) gives no segments.
    const double Half = std::trunc(T->Params[3] / 2);
    // The size test has to come before the cast, since converting a double that does not fit
    // int32_t is undefined in C++.
    const int32_t Hi = std::isfinite(Half) && std::abs(Half) < 2e9 ? int32_t(Half) - 1 : 0;
    // The upper limit is applied last and wins over the minimum of 1: a length of 2 gives a limit
    // of 0 and so no segments.
    N = std::min(std::max(N, 1), Hi);
    // Must run before NumSegments is overwritten, or the comparison would find no difference. An
    // unchanged count also resets the flag to false.
    ImgToolSetSegmentsChanged(Buff, Index, Tool, N != T->NumSegments);
    T->NumSegments = N;
    return true;
}

bool ImgToolSetSegmentsChanged(PImgBuffer Buff, int32_t Index, int32_t Tool, bool Value)
{
    return WithTool(Buff, Index, Tool, [&](TToolImg &T) { T.bSegmentsChanged = Value; });
}

bool ImgToolGetUseSegmentsPalette(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    return ReadTool(Buff, Index, Tool, false, [](const TToolImg &T) { return T.bUseSegmentsPalette; });
}

bool ImgToolSetUseSegmentsPalette(PImgBuffer Buff, int32_t Index, int32_t Tool, bool Value)
{
    return WithTool(Buff, Index, Tool, [&](TToolImg &T) { T.bUseSegmentsPalette = Value; });
}

// A stripe keeps its two rows in point 0, the top one in X and the bottom one in Y. Other types
// and a stripe without points give false with both rows at 0.
bool ImgToolGetStripeRows(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t &Top, int32_t &Bottom)
{
    Top = Bottom = 0;
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T || T->TypeTool != ttStripe || T->DblCoord.empty())
        return false;
    const TPoint P = DoublePointRound(T->DblCoord[0]);
    Top = P.X;
    Bottom = P.Y;
    return true;
}

// ---------------------------------------------------------------------------
// Accessors of an image's tools

int32_t ImgToolCountSelected(PImgBuffer Buff, int32_t Index)
{
    // Index must be valid, as at() throws otherwise. Null entries in the list are passed over by
    // the count.
    const tToolImgArr &L = Buff->ImgArr.at(static_cast<size_t>(Index)).OprHdrImg.ToolImgArr;
    return static_cast<int32_t>(std::count_if(L.begin(), L.end(), [](const TToolImgPtr &E) { return E && E->Select; }));
}

// The corners are taken as stored and not sorted, so Left can be greater than Right.
bool ImgToolGetActiveRectBounds(PImgBuffer Buff, int32_t Index, TRect &Rect)
{
    Rect = TRect{};
    int32_t I = -1;
    if (!ImgToolFindActive(Buff, Index, ttRectangle, -1, I))
        return false;
    const TPoint A = ImgToolGetPoint(Buff, Index, I, 0), B = ImgToolGetPoint(Buff, Index, I, 1);
    Rect = TRect{A.X, A.Y, B.X, B.Y};
    return true;
}

// Goes through ImgToolSetPoint, so the cached texts are dropped only if a corner really moves. The
// new corners are not checked against the image.
bool ImgToolSetActiveRectBounds(PImgBuffer Buff, int32_t Index, const TRect &Rect)
{
    int32_t I = -1;
    if (!ImgToolFindActive(Buff, Index, ttRectangle, -1, I))
        return false;
    ImgToolSetPoint(Buff, Index, I, 0, TPoint{Rect.Left, Rect.Top});
    ImgToolSetPoint(Buff, Index, I, 1, TPoint{Rect.Right, Rect.Bottom});
    return true;
}

bool ImgToolSetMarkersVisible(PImgBuffer Buff, int32_t Index, bool Visible)
{
    // Whether markers show is kept in Params[0] of each marker tool as 1 or 0, apart from the
    // tool's own Visible field, which stays as it is.
    for (TToolImgPtr &E : Buff->ImgArr.at(static_cast<size_t>(Index)).OprHdrImg.ToolImgArr)
        if (E && E->TypeTool == ttMarker)
            E->Params[0] = Visible ? 1.0 : 0.0;
    return true;
}

// Asks one marker only and lets it speak for the rest, which holds after ImgToolSetMarkersVisible
// has written the same value to each. Without a marker Visible is false; the result is true either
// way.
bool ImgToolGetMarkersVisible(PImgBuffer Buff, int32_t Index, bool &Visible)
{
    Visible = false;
    int32_t I = -1;
    if (ImgToolFindNext(Buff, Index, ttMarker, -1, I))
        Visible = ImgToolGetParam(Buff, Index, I, 0) > 0;
    return true;
}

// ---------------------------------------------------------------------------
// Scale bar, legend and water mark

int32_t ImgToolFindMetric(PImgBuffer Buff, int32_t Index)
{
    int32_t I = -1;
    // Callers hand the -1 straight on to ImgToolGet and test the pointer it returns, not the
    // index.
    return ImgToolFindNext(Buff, Index, ttMetric, -1, I) ? I : -1;
}

// Copies the buffer's scale settings into the image's Metric tool. The points serve as storage for
// plain settings: point 0 holds the position, X of point 1 the width, Y of point 2 the style and X
// of point 3 the height. Code that treats them all as coordinates would spoil the bar.
void ImgToolApplyScaleProps(PImgBuffer Buff, int32_t Index)
{
    const PToolImg T = ImgToolGet(Buff, Index, ImgToolFindMetric(Buff, Index));
    if (!T)
        return;
    const TScaleViewProps &S = Buff->ScaleViewProps;
    // The settings are written to a copy that is moved in at the end, so an exception on the way,
    // for example from the resize, leaves the tool whole.
    TToolImg M = *T;
    // Points 0 to 4 are written below, so five must exist. A longer list is not cut.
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

// Takes the Metric tool of image Index as the source, remembers its place in the buffer's
// ScaleViewProps and passes it to the other images. Only point 0 and Params[0] travel; width,
// style and colours remain those of each image. No Metric tool, or one without points, means
// nothing to do and still gives true.
bool ImgToolSyncMetricToAll(PImgBuffer Buff, int32_t Index)
{
    const PToolImg S = ImgToolGet(Buff, Index, ImgToolFindMetric(Buff, Index));
    if (!S || S->DblCoord.empty())
        return true;
    // The other images receive the rounded position, while the source tool keeps any fraction it
    // has.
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
        // In single form the values are still copied; only the redraw and the notice are left out.
        if (Single)
            continue;
        // The array is shifted by one against the type codes: the entry of a type sits at its code
        // plus 1.
        const bool Bkg = Buff->ImgArr[static_cast<size_t>(j)].OprHdrImg.CanBkgVisTools[ttMetric + 1];
        if (Bkg || D->Visible) {
            if (ImgWndIsVisible(Buff, j))
                PostRedrawPair(Buff, j);
            // Stands outside the window test, so it is also called for an image whose window is
            // not visible.
            ImgToolNotifyActiveChanged(Buff, j, false);
        }
    }
    return true;
}

// Copies the first tool of the type found in image Index to its counterpart in each other image.
// Unlike the Metric version it carries over the whole point list and all parameters. Images
// without such a tool are skipped, none is created.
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
        // Only grown, to make room for the copy below. A target with five points and a source with
        // three gets its first three overwritten and keeps the last two.
        if (D.DblCoord.size() < S.DblCoord.size())
            D.DblCoord.resize(S.DblCoord.size());
        std::copy(S.DblCoord.begin(), S.DblCoord.end(), D.DblCoord.begin());
        D.Params = S.Params;
        // The values are already copied at this point, so a hidden tool is up to date when it is
        // shown again; just the redraw is spared.
        if (Single || !D.Visible)
            continue;
        if (ImgWndIsVisible(Buff, j))
            PostRedrawPair(Buff, j);
        ImgToolNotifyActiveChanged(Buff, j, false);
    }
    return true;
}

namespace {

// Point K of the image's Metric tool, made when the tool has fewer points.
TDoublePoint *MetricPoint(PImgBuffer Buff, int32_t Index, size_t K)
{
    const PToolImg T = ImgToolGet(Buff, Index, ImgToolFindMetric(Buff, Index));
    if (!T)
        return nullptr;
    // Grows to five points at least, the layout ImgToolApplyScaleProps writes, so one call for
    // point 1 also provides points 2 to 4. The returned pointer goes into the vector and dies with
    // the next resize: use it at once.
    if (T->DblCoord.size() <= K)
        T->DblCoord.resize(std::max<size_t>(K + 1, 5));
    return &T->DblCoord[K];
}

// Field is a pointer to member that picks X or Y, which lets one function serve width, height and
// style. The cached texts are dropped even when the value stays the same.
bool SetMetricCoord(PImgBuffer Buff, int32_t Index, size_t K, double TDoublePoint::*Field, int32_t Value)
{
    TDoublePoint *P = MetricPoint(Buff, Index, K);
    if (!P)
        return false;
    (P->*Field) = Value;
    ImgToolClearLegendCache(Buff, Index, ImgToolFindMetric(Buff, Index));
    return true;
}

} // namespace

// The position lives in Params[0] and not in a point, so it takes the route through
// ImgToolSetParam and its change threshold.
bool ImgToolSetScalePosition(PImgBuffer Buff, int32_t Index, int32_t Value)
{
    return ImgToolSetParam(Buff, Index, ImgToolFindMetric(Buff, Index), 0, Value);
}

// An image without a Metric tool answers 1, which looks the same as a stored 1.
int32_t ImgToolGetScalePosition(PImgBuffer Buff, int32_t Index)
{
    const int32_t M = ImgToolFindMetric(Buff, Index);
    return M < 0 ? 1 : RoundToInt32(ImgToolGetParam(Buff, Index, M, 0));
}

// Stored without a range check; the limits of 1 and 20 come in when ImgToolGetScaleWidth reads the
// value.
bool ImgToolSetScaleWidth(PImgBuffer Buff, int32_t Index, int32_t Value)
{
    return SetMetricCoord(Buff, Index, 1, &TDoublePoint::X, Value);
}

// Reading also repairs: the width is held to 1 to 20 and written back, so a stored 35 becomes 20
// and a NaN becomes 1. The call can thus change the tool, and through MetricPoint even lengthen
// its point list. Without a Metric tool it gives 2.
int32_t ImgToolGetScaleWidth(PImgBuffer Buff, int32_t Index)
{
    TDoublePoint *P = MetricPoint(Buff, Index, 1);
    if (!P)
        return 2;
    // A NaN or a huge width from a file ends as a bound, never as UB.
    const double W = std::isnan(P->X) ? 1.0 : std::clamp(P->X, -1e9, 1e9);
    const int32_t R = std::min(std::max(RoundToInt32(W), 1), 20);
    P->X = R;
    return R;
}

bool ImgToolSetScaleHeight(PImgBuffer Buff, int32_t Index, int32_t Value)
{
    return SetMetricCoord(Buff, Index, 3, &TDoublePoint::X, Value);
}

bool ImgToolSetScaleStyle(PImgBuffer Buff, int32_t Index, int32_t Value)
{
    return SetMetricCoord(Buff, Index, 2, &TDoublePoint::Y, Value);
}

// Leaves the tool alone, unlike the width getter: missing points are not added and the value is
// not written back. Fewer than three points or a NaN read as 0.
int32_t ImgToolGetScaleStyle(PImgBuffer Buff, int32_t Index)
{
    const PToolImg T = ImgToolGet(Buff, Index, ImgToolFindMetric(Buff, Index));
    if (!T || T->DblCoord.size() < 3 || std::isnan(T->DblCoord[2].Y))
        return 0;
    return RoundToInt32(std::clamp(T->DblCoord[2].Y, -1e9, 1e9));
}

// ImgToolApplyScaleProps writes ScaleOrient to this same field, so applying the buffer's settings
// replaces a value set here.
bool ImgToolSetMetricFlags(PImgBuffer Buff, int32_t Index, int32_t Value)
{
    return ImgToolSetFlags(Buff, Index, ImgToolFindMetric(Buff, Index), Value);
}

int32_t ImgToolGetMetricFlags(PImgBuffer Buff, int32_t Index)
{
    return ImgToolGetFlags(Buff, Index, ImgToolFindMetric(Buff, Index));
}

// The thickness belongs to the buffer and not to a tool, so one value serves all its images and no
// Metric tool is altered here.
void ImgBuffSetScaleThick(PImgBuffer Buff, int32_t Value)
{
    if (Buff)
        Buff->ScaleViewProps.ScaleThick = Value;
}

int32_t ImgBuffGetScaleThick(PImgBuffer Buff) { return Buff ? Buff->ScaleViewProps.ScaleThick : 0; }

// ---------------------------------------------------------------------------
// Readout line for the text window

void ImgToolInfoToTextBuffer(PImgBuffer Buff, int32_t Index)
{
    QString Unit, Coord, Info;
    // The third argument selects the text, so it takes two calls: 0 fetches the unit and 1 the
    // coordinates. They are joined into one line with the unit in angle brackets in front.
    ImgWndInfoTexts(Buff, Index, 0, 0, Unit, Info);
    ImgWndInfoTexts(Buff, Index, 1, 0, Coord, Info);
    ImgTextWndAddLine(QStringLiteral("<") + Unit + QStringLiteral("> ") + Coord, TImgTextClear::AsWindowSays);
}
