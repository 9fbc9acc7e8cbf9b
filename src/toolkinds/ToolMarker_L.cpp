#include "toolkinds/ToolMarker_L.h"

#include "toolkinds/ToolKindShared_L.h"
#include "imagebuffer/Geometry_L.h"
#include "tools/ImgTool_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "tools/ToolKind_L.h"
#include "tools/ToolModeBtn_L.h"
#include "tools/ToolInfo_L.h"
#include "toolkinds/ToolKindShared_L.h"

#include <QtCore/QString>
#include <vector>

namespace {

// The number a Marker's text shows when it is the plain decimal text of a
// number from 1 to Max (as QString::number writes it), else 0.
int32_t MarkerShownNumber(const QString &S, int32_t Max)
{
    if (S.isEmpty() || S.size() > 10 || S[0] == u'0')
        return 0;
    int64_t V = 0;
    for (const QChar C : S) {
        if (C < u'0' || C > u'9')
            return 0;
        V = V * 10 + (C.unicode() - u'0');
    }
    return V <= Max ? int32_t(V) : 0;
}

// The Marker number: k from 1; while other Markers show the text of k, k
// grows by their number. From one count of the numbers the other Markers
// show (Shown, indexed by number; not a pass over the list per candidate):
// with no number shown twice this is the smallest number from 1 up that no
// other Marker shows. k never passes the number of other Markers + 1, so
// larger numbers are not counted.
QString MarkerNumber(const std::vector<int32_t> &Shown)
{
    const int32_t Max = static_cast<int32_t>(Shown.size()) - 1;
    int32_t K = 1;
    while (K <= Max && Shown[static_cast<size_t>(K)] > 0)
        K += Shown[static_cast<size_t>(K)];
    return QString::number(K);
}

// What a new Marker takes from the others, from one pass over the list (the
// texts of a full list cost more to reach than to read): the first Marker,
// the new one's place among the Markers, and the numbers the others show.
struct TMarkersSeen {
    const TToolImg *First = nullptr;
    int32_t Before = 0;
    std::vector<int32_t> Shown;
};

// Tools and their texts lie scattered on the heap: the pass asks for the
// tools a few entries ahead and for the texts of the Markers nearer, so the
// waits overlap instead of coming one after another.
constexpr size_t MarkerAhead = 8;

void MarkerFetchAhead(const tToolImgArr &L, size_t i)
{
    if (i + 2 * MarkerAhead < L.size())
        if (const TToolImg *F = L[i + 2 * MarkerAhead].get()) {
            __builtin_prefetch(&F->TypeTool);
            __builtin_prefetch(&F->TxtParam);
        }
    if (i + MarkerAhead < L.size())
        if (const TToolImg *N = L[i + MarkerAhead].get(); N && N->TypeTool == ttMarker)
            __builtin_prefetch(N->TxtParam.constData());
}

TMarkersSeen MarkersSeen(const tToolImgArr &L, const TToolImg &Self)
{
    TMarkersSeen R;
    const int32_t Max = static_cast<int32_t>(L.size()) + 1;
    R.Shown.assign(static_cast<size_t>(Max) + 1, 0);
    bool SelfSeen = false;
    for (size_t i = 0; i < L.size(); ++i) {
        MarkerFetchAhead(L, i);
        const TToolImgPtr &E = L[i];
        if (!E || E->TypeTool != ttMarker)
            continue;
        if (!R.First)
            R.First = E.get();
        if (E.get() == &Self) {
            SelfSeen = true;
            continue;
        }
        if (!SelfSeen)
            ++R.Before;
        if (const int32_t V = MarkerShownNumber(E->TxtParam, Max))
            ++R.Shown[static_cast<size_t>(V)];
    }
    if (!SelfSeen)
        R.Before = -1;
    return R;
}

void MarkerDefaults(PImgBuffer Buff, int32_t Index, int32_t, TToolImg &T, const TToolNew &New)
{
    const tImgToolState &S = *ImgToolStateGet();
    T.DblCoord = {{New.G.cx, New.G.cy}, {18, 0}, {0, 0}};
    const TMarkersSeen Seen = MarkersSeen(Buff->ImgArr.at(size_t(Index)).OprHdrImg.ToolImgArr, T);
    T.Params[0] = (Seen.First && Seen.First->Params[0] > 0) ? 1 : 0;
    T.FontName = S.MarkerFontName;
    T.FontSize = S.MarkerFontSize;
    T.FontStyle = S.MarkerFontStyle;
    T.FontColor = S.MarkerFontColor;
    T.Color = S.MarkerColor;
    T.BkgColor = S.MarkerBkgColor;
    T.BkgColorVisible = S.MarkerBkgVisible;
    T.MarkerParams = {S.MarkerPntVisible, S.MarkerPntFill, S.MarkerPntWidth, S.MarkerBorderVisible,
                      S.MarkerTextVisible};
    T.WideParam = QString::number(Seen.Before + 1);
    T.TxtParam = MarkerNumber(Seen.Shown);
}

// Kept and reset alike: the point back to the centre, the text box back
// onto the point.
bool MarkerInside(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolImgGeo &G)
{
    bool Changed = false;
    auto &P = T.DblCoord;
    if (!G.In(P[0])) {
        P[0] = {G.cx, G.cy};
        Changed = true;
    }
    if (!G.In({P[0].X + P[2].X, P[0].Y + P[2].Y})) {
        P[2] = {0, 0};
        Changed = true;
    }
    return Changed;
}

// On a spiral about the middle, 14 degrees further for every marker before
// it; the middle itself when that leaves the image.
void MarkerPlace(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolPlace &Pl)
{
    constexpr double Deg360 = 6.283185307179586;
    auto &P = T.DblCoord;
    P[0] = ToolPointOf(Pl.QX, Pl.QY);
    P[2] = {0, 0};
    double A = DegToRad((Pl.N - 1) * 14.0);
    if (Pl.N > 0)
        A += Deg360;
    P[0] = Pl.InsideOrMiddle(ToolSpiralPoint(Pl.QX, Pl.QY, A, Pl.K / 2));
}

} // namespace

namespace {

void MarkerCreateAt(PImgBuffer Buff, int32_t Index, int32_t Tool, const TToolCreateAt &At)
{
    ToolCreateSetPoints(Buff, Index, Tool, 0, 0, At.Pt);
    ToolCreateSetPoints(Buff, Index, Tool, 2, 2, {0, 0});
    ToolCreateSetMode(Buff, Index, tmCreating, At);
}

} // namespace

namespace {

// Without a text the marker is its anchor pixel (and its box offset, point
// 2, goes); with one, the anchor and the far corner of the box.
bool MarkerBounds(PImgBuffer, int32_t, int32_t, TToolImg &T, TRect &Rect)
{
    auto &P = T.DblCoord;
    if (T.WideParam.trimmed().isEmpty()) {
        P[2] = {0, 0};
        Rect = {RoundToInt32(P[0].X), RoundToInt32(P[0].Y), RoundToInt32(P[0].X + 1), RoundToInt32(P[0].Y + 1)};
        return true;
    }
    const TDoublePoint Far(P[0].X + P[2].X, P[0].Y + P[2].Y);
    Rect = ToolBoundsOfPoints({DoublePointRound(P[0]), DoublePointRound(Far)});
    return true;
}

void MarkerMoveRef(PImgBuffer Buff, int32_t Index, int32_t Tool, const TToolImg &, TDynPointArr &Ref)
{
    TRect B;
    if (ImgToolGetBoundRect(Buff, Index, Tool, B))
        Ref = {TPoint{B.Left, B.Top}, TPoint{B.Right, B.Bottom}};
}

// A move by nothing leaves the anchor as it is, unrounded.
void MarkerMoveBy(PImgBuffer Buff, int32_t Index, int32_t Tool, TToolImg &T, int32_t DX, int32_t DY, const TRect &Img,
                  bool Limited)
{
    if (DX != 0 || DY != 0)
        ToolMovePointBy(Buff, Index, Tool, T, 0, DX, DY);
    if (Limited)
        ToolClampAllPoints(T, Img);
}

} // namespace

// What the readouts, handle steps and tool-mode buttons of the kind ask.
namespace {

void MarkerButtons(tTBButtonCfgArr &C, int32_t Cfg)
{
    C.AddButton(ToolModeBtn(Cfg, 501, ToolModeBtnHint("<$Marker Settings$>"), 25));
}

void MarkerInfo(const TToolInfoAt &At, tInfoTool &I)
{
    I.ToolMetricX1 = At.MX1;
    I.ToolMetricY1 = At.MY1;
    I.ToolCoordInf = At.Name + At.Pre + "(X:" + ToolInfoNum(At.MX1) + " Y:" + ToolInfoNum(At.MY1) + ")";
}

} // namespace

void ToolMarkerInit()
{
    ToolKindRegister(ttMarker, {.Name = "<$Marker$>",
                                .MeasureItem = {"mniMeasureMarker", "Marker", 8},
                                .TypeButton = {"btnMarker", "Marker", 9},
                                .MinPoints = 3,
                                .Bounds = MarkerBounds,
                                .MoveRef = MarkerMoveRef,
                                .MoveBy = MarkerMoveBy,
                                .Defaults = MarkerDefaults,
                                .KeepInside = MarkerInside,
                                .ResetOutside = MarkerInside,
                                .PlaceInRect = MarkerPlace,
                                .HitTest = ToolMarkerHitTest,
                                .MouseEdit = ToolMarkerMouseEdit,
                                .Draw = ToolMarkerDraw,
                                .SetCursor = ToolMarkerSetCursor,
                                .KeyDown = ToolMarkerKeyDown,
                                .MousePress = tpmCreate,
                                .Create = MarkerCreateAt,
                                .Info = MarkerInfo,
                                .Summary = ToolSummaryNamed,
                                .Buttons = MarkerButtons,
                                .StoredPoints = 3,
                                .HandlePoint = ToolHandleFirst,
                                .NewButton = true,
                                .SeveralOnCentred = true,
                                .NoColours = true,
                                .FreeOfCentreLock = true,
                                .EndCreateTakesActive = true,
                                .DeleteEndsCreate = true});
}
