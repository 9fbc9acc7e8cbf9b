#include "toolkinds/ToolMarker_L.h"

#include "imagebuffer/Geometry_L.h"
#include "tools/ImgTool_L.h"
#include "tools/ToolKind_L.h"

#include <QtCore/QString>

namespace {

// The Marker number: the smallest from 1 up that no other Marker shows.
QString MarkerNumber(const tToolImgArr &L, const TToolImg &Self)
{
    int32_t K = 1;
    for (;;) {
        const QString Txt = QString::number(K);
        bool Found = false;
        for (const TToolImgPtr &E : L)
            if (E && E.get() != &Self && E->TypeTool == ttMarker && E->TxtParam == Txt) {
                Found = true;
                break;
            }
        if (!Found)
            return Txt;
        ++K;
    }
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
