#include "toolkinds/ToolMarker_L.h"

#include "imagebuffer/Geometry_L.h"
#include "tools/ImgTool_L.h"
#include "tools/ToolKind_L.h"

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
// show (not a pass over the list per candidate): with no number shown twice
// this is the smallest number from 1 up that no other Marker shows. k never
// passes the number of other Markers + 1, so larger numbers do not count.
QString MarkerNumber(const tToolImgArr &L, const TToolImg &Self)
{
    const int32_t Max = static_cast<int32_t>(L.size()) + 1;
    std::vector<int32_t> Shown(static_cast<size_t>(Max) + 1, 0);
    for (const TToolImgPtr &E : L)
        if (E && E.get() != &Self && E->TypeTool == ttMarker)
            if (const int32_t V = MarkerShownNumber(E->TxtParam, Max))
                ++Shown[static_cast<size_t>(V)];
    int32_t K = 1;
    while (K <= Max && Shown[static_cast<size_t>(K)] > 0)
        K += Shown[static_cast<size_t>(K)];
    return QString::number(K);
}

void MarkerDefaults(PImgBuffer Buff, int32_t Index, int32_t Tool, TToolImg &T, const TToolNew &New)
{
    const tImgToolState &S = *ImgToolStateGet();
    T.DblCoord = {{New.G.cx, New.G.cy}, {18, 0}, {0, 0}};
    int32_t First = -1;
    ImgToolFindNext(Buff, Index, ttMarker, -1, First);
    const PToolImg F = ImgToolGet(Buff, Index, First);
    T.Params[0] = (F && F->Params[0] > 0) ? 1 : 0;
    T.FontName = S.MarkerFontName;
    T.FontSize = S.MarkerFontSize;
    T.FontStyle = S.MarkerFontStyle;
    T.FontColor = S.MarkerFontColor;
    T.Color = S.MarkerColor;
    T.BkgColor = S.MarkerBkgColor;
    T.BkgColorVisible = S.MarkerBkgVisible;
    T.MarkerParams = {S.MarkerPntVisible, S.MarkerPntFill, S.MarkerPntWidth, S.MarkerBorderVisible,
                      S.MarkerTextVisible};
    int32_t Ord = -1;
    ImgToolGetOrdinal(Buff, Index, Tool, Ord);
    T.WideParam = QString::number(Ord + 1);
    T.TxtParam = MarkerNumber(Buff->ImgArr.at(size_t(Index)).OprHdrImg.ToolImgArr, T);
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

void ToolMarkerInit()
{
    ToolKindRegister(ttMarker, {.MinPoints = 3,
                                .Defaults = MarkerDefaults,
                                .KeepInside = MarkerInside,
                                .ResetOutside = MarkerInside,
                                .PlaceInRect = MarkerPlace});
}
