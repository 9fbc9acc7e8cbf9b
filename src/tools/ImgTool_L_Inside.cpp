// Bringing tools back into their image through the rules of their kinds (the
// keep-inside rule after edits, the reset rule after loading, copying and
// resizing, placement into a rectangle); centring on centre-locked images;
// and the bounding rectangle of a tool.
#include "tools/ImgTool_L.h"

#include "core/Array_L.h"
#include "core/Errors_L.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/Img_L.h"
#include "imagebuffer/RegionStat_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "services/EventProc_L.h"
#include "services/Mouse_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "tools/ToolKind_L.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;

bool PixelCoord(double V)
{
    const double R = std::nearbyint(V);
    return R >= -2147483648.0 && R <= 2147483647.0;
}

// The keep-inside or the reset-outside rule of a kind.
using TKindRule = TToolRuleFn TToolKind::*;

void ApplyRule(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t Tool, bool &Changed,
               TKindRule Rule)
{
    Changed = false;
    const TToolImgGeo G = ToolImgGeoOf(Buff, Index);
    const int32_t N = static_cast<int32_t>(Buff->ImgArr.at(static_cast<size_t>(Index))
                                               .OprHdrImg.ToolImgArr.size());
    for (int32_t i = 0; i < N; ++i) {
        if (Tool != -1 && i != Tool)
            continue;
        const PToolImg T = ImgToolGet(Buff, Index, i);
        if (!T || T->TypeTool == ToolTypeFree || (ToolType != -1 && T->TypeTool != ToolType))
            continue;
        const TToolKind *K = ToolKindFind(T->TypeTool);
        if (!K || !(K->*Rule) || T->DblCoord.size() < K->MinPoints)
            continue;
        // A point that is not a number or lies beyond the pixel range (a
        // tools file stores doubles) is outside every image: it comes to the
        // centre before the rule sees it.
        for (TDoublePoint &P : T->DblCoord)
            if (!PixelCoord(P.X) || !PixelCoord(P.Y)) {
                P = {G.cx, G.cy};
                Changed = true;
            }
        try {
            if ((K->*Rule)(Buff, Index, i, *T, G))
                Changed = true;
        } catch (const EPictoraError &) {
            // A value beyond the pixel range (a tools file stores doubles)
            // leaves the tool nowhere on the image: it is placed afresh.
            ImgToolPlaceInRect(Buff, Index, i, TRect{0, 0, G.W - 1, G.H - 1}, false);
            Changed = true;
        }
    }
    if (Changed)
        ImgToolClearLegendCache(Buff, Index, Tool);
}

TRect BoundsOfPoints(const std::vector<TPoint> &Pts)
{
    TRect R{Pts[0].X, Pts[0].Y, Pts[0].X, Pts[0].Y};
    for (const TPoint &P : Pts) {
        R.Left = std::min(R.Left, P.X);
        R.Top = std::min(R.Top, P.Y);
        R.Right = std::max(R.Right, P.X);
        R.Bottom = std::max(R.Bottom, P.Y);
    }
    return R;
}

// Axis points of a circle arc between the angles A2 <= A1.
void AddArcAxisPoints(std::vector<TPoint> &Pts, double A2, double A1, double X, double Y,
                      int32_t Ri)
{
    static constexpr std::array<std::array<int32_t, 2>, 4> Dirs = {{{1, 0}, {0, 1}, {-1, 0}, {0, -1}}};
    for (int32_t k = -4; k <= 4; ++k) {
        const double A = k * Pi / 2;
        if (A < A2 || A > A1)
            continue;
        const auto &D = Dirs[static_cast<size_t>(((k % 4) + 4) % 4)];
        Pts.push_back(PointRound(X + Ri * D[0], Y + Ri * D[1]));
    }
}

void CenterTool(TToolImg &T, int32_t CX, int32_t CY);
bool BoundRect(PImgBuffer Buff, int32_t Index, int32_t Tool, TRect &Rect);

TRect DoubleBoundsRounded(const TDynDoublePointArr &P)
{
    double L = P[0].X, T = P[0].Y, R = P[0].X, B = P[0].Y;
    for (const TDoublePoint &Q : P) {
        L = std::min(L, Q.X);
        T = std::min(T, Q.Y);
        R = std::max(R, Q.X);
        B = std::max(B, Q.Y);
    }
    return RectRound(L, T, R, B);
}

} // namespace

void ImgToolRectGetCorners(const TToolImg &Tool, TDoublePoint &C1, TDoublePoint &C2,
                           TDoublePoint &C3, TDoublePoint &C4)
{
    C1 = Tool.DblCoord.at(0);
    C2 = Tool.DblCoord.at(1);
    TDoublePoint A = C1, B = C2;
    DoublePointRotate(A, -Tool.RotAngle);
    DoublePointRotate(B, -Tool.RotAngle);
    C3 = {A.X, B.Y};
    C4 = {B.X, A.Y};
    DoublePointRotate(C3, Tool.RotAngle);
    DoublePointRotate(C4, Tool.RotAngle);
}

bool ImgToolKeepInside(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t Tool,
                       bool &Changed)
{
    ApplyRule(Buff, Index, ToolType, Tool, Changed, &TToolKind::KeepInside);
    return true;
}

bool ImgToolResetOutside(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t Tool,
                         bool &Changed)
{
    ApplyRule(Buff, Index, ToolType, Tool, Changed, &TToolKind::ResetOutside);
    return true;
}

bool ImgToolPlaceInRect(PImgBuffer Buff, int32_t Index, int32_t Tool, const TRect &Rect,
                        bool Cascade)
{
    const PToolImg PT = ImgToolGet(Buff, Index, Tool);
    if (!PT)
        return true;
    TToolImg &T = *PT;
    ImgToolClearLegendCache(Buff, Index, Tool);
    const TToolKind *Kind = ToolKindFind(T.TypeTool);
    if (T.TypeTool == ToolTypeFree || !Kind || !Kind->PlaceInRect || T.DblCoord.size() < Kind->MinPoints)
        return true;
    TToolPlace P;
    P.Rect = Rect;
    ImgGetSize(Buff, Index, P.W, P.H);
    P.RW = Rect.Right - Rect.Left + 1;
    P.RH = Rect.Bottom - Rect.Top + 1;
    P.QX = Rect.Left + P.RW / 2;
    P.QY = Rect.Top + P.RH / 2;
    ImgToolGetOrdinal(Buff, Index, Tool, P.N);
    P.K = P.RW / 62.83185307179586;
    if (P.K <= 1.1)
        P.K = 1.1;
    P.Cascade = Cascade;
    P.FftName = Buff->NameBuff.compare(QStringLiteral("FFT"), Qt::CaseInsensitive) == 0;
    try {
        Kind->PlaceInRect(Buff, Index, Tool, T, P);
    } catch (const EPictoraError &) {
        // Values beyond the pixel range that the placement keeps: the tool
        // stays as it is rather than half placed.
    }
    return true;
}

void ImgToolCenterOnImage(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    const PToolImg PT = ImgToolGet(Buff, Index, Tool);
    if (!PT)
        return;
    ImgToolClearLegendCache(Buff, Index, Tool);
    TToolImg &T = *PT;
    if (T.TypeTool == ToolTypeFree || T.DblCoord.size() < ToolKindMinPoints(T.TypeTool))
        return;
    int32_t CX = 0, CY = 0;
    ImgGetCenter(Buff, Index, CX, CY);
    try {
        CenterTool(T, CX, CY);
    } catch (const EPictoraError &) {
        // An Ellipse beyond the pixel range has no middle to move.
    }
}

namespace {

void CenterTool(TToolImg &T, int32_t CX, int32_t CY)
{
    auto &P = T.DblCoord;
    switch (T.TypeTool) {
    case ttCursor:
        P[0] = ToolPointOf(CX, CY);
        break;
    case ttLine:
    case ttDblCircle:
    case ttLineStripe:
    case ttCircle:
    case ttSector:
        P[0] = ToolPointOf(CX, CY);
        T.OldPoint1 = P[0];
        break;
    case ttEllipse: {
        const TPoint A = DoublePointRound(P[0]), B = DoublePointRound(P[1]);
        ToolMoveAll(T, CX - (A.X + B.X) / 2, CY - (A.Y + B.Y) / 2);
        T.OldPoint1 = ToolRoundedPoint(P[0]);
        T.OldPoint2 = ToolRoundedPoint(P[1]);
        break;
    }
    default:
        break;
    }
}

} // namespace

bool ImgToolGetBoundRect(PImgBuffer Buff, int32_t Index, int32_t Tool, TRect &Rect)
{
    Rect = TRect{0, 0, 0, 0};
    TRect R;
    try {
        if (!BoundRect(Buff, Index, Tool, R))
            return false;
    } catch (const EPictoraError &) {
        // A bound beyond the pixel range cannot be held.
        return false;
    }
    Rect = R;
    return true;
}

namespace {

bool BoundRect(PImgBuffer Buff, int32_t Index, int32_t Tool, TRect &Rect)
{
    const PToolImg PT = ImgToolGet(Buff, Index, Tool);
    if (!PT)
        return false;
    const TToolImg &T = *PT;
    const auto &P = T.DblCoord;
    // The Line's rule reads the points it has; the others read a fixed number.
    const size_t Need = T.TypeTool == ttLine ? 1 : std::max<size_t>(ToolKindMinPoints(T.TypeTool), 1);
    if (T.TypeTool == ToolTypeFree || P.size() < Need)
        return false;
    switch (T.TypeTool) {
    case ttCursor: {
        const TPoint C = DoublePointRound(P[0]);
        Rect = {C.X, C.Y, C.X, C.Y};
        if (ImgWndMagnifierVisible(Buff, Index)) {
            const double R = T.Params[0];
            Rect = {RoundToInt32(P[0].X - R), RoundToInt32(P[0].Y - R), RoundToInt32(P[0].X + R) + 1,
                    RoundToInt32(P[0].Y + R) + 1};
        }
        return true;
    }
    case ttLine:
        Rect = DoubleBoundsRounded(P);
        return true;
    case ttPolygon:
    case ttPolyline:
        if (P.size() < 3)
            return false;
        Rect = DoubleBoundsRounded(P);
        return true;
    case ttRectangle: {
        TDynDoublePointArr C(4);
        ImgToolRectGetCorners(T, C[0], C[1], C[2], C[3]);
        Rect = DoubleBoundsRounded(C);
        return true;
    }
    case ttStripe: {
        int32_t W = 0, H = 0;
        ImgGetSize(Buff, Index, W, H);
        Rect = {0, RoundToInt32(P[0].X), W - 1, RoundToInt32(P[0].Y)};
        return true;
    }
    case ttCircle: {
        const int32_t R = RoundToInt32(T.Params[0]);
        Rect = RectRound(P[0].X - R, P[0].Y - R, P[0].X + R, P[0].Y + R);
        return true;
    }
    case ttMarker: {
        if (T.WideParam.trimmed().isEmpty()) {
            PT->DblCoord[2] = {0, 0};
            Rect = {RoundToInt32(P[0].X), RoundToInt32(P[0].Y), RoundToInt32(P[0].X + 1),
                    RoundToInt32(P[0].Y + 1)};
            return true;
        }
        Rect = BoundsOfPoints({DoublePointRound(P[0]),
                               DoublePointRound(TDoublePoint(P[0].X + P[2].X, P[0].Y + P[2].Y))});
        return true;
    }
    case ttLineStripe:
    case ttEllipse:
    case ttWaterMark: {
        const TPoint A = DoublePointRound(P[0]), B = DoublePointRound(P[1]);
        TPoint C1, C2, C3, C4;
        GeoStripeCorners(A.X, A.Y, B.X, B.Y, RoundToInt32(T.Params[0]), C1, C2, C3, C4);
        Rect = BoundsOfPoints({C1, C2, C3, C4, A, B});
        return true;
    }
    case ttBlob:
    case ttColorGrid: {
        const TPoint A = DoublePointRound(P[0]), B = DoublePointRound(P[1]);
        Rect = {A.X, A.Y, B.X, B.Y};
        return true;
    }
    case ttSector: {
        const TPoint C = DoublePointRound(P[0]), P1 = DoublePointRound(P[1]),
                     P2 = DoublePointRound(P[2]);
        const int32_t Ri = RoundToInt32(std::min(PointDistance(C, P1), PointDistance(C, P2)));
        double A1 = GeoVectorAngle(P1.X - C.X, P1.Y - C.Y);
        double A2 = GeoVectorAngle(P2.X - C.X, P2.Y - C.Y);
        if (A2 > A1)
            A2 -= 2 * Pi;
        if (std::abs(A1 - A2) <= 0.0001) {
            A2 = 0;
            A1 = 2 * Pi;
        }
        std::vector<TPoint> Pts{C, P1, P2};
        AddArcAxisPoints(Pts, A2, A1, P[0].X, P[0].Y, Ri);
        Rect = BoundsOfPoints(Pts);
        return true;
    }
    case ttDblCircle: {
        const double R = std::max(T.Params[0], T.Params[1]);
        const int32_t Ri = RoundToInt32(R);
        if (T.SubType != 1) {
            Rect = RectRound(P[0].X - Ri, P[0].Y - Ri, P[0].X + Ri, P[0].Y + Ri);
            return true;
        }
        const TPoint C = DoublePointRound(P[0]);
        TPoint P1 = DoublePointRound(P[1]), P2 = DoublePointRound(P[2]);
        double D1 = PointDistance(C, P1), D2 = PointDistance(C, P2);
        if (!(D1 > 0))
            D1 = 1;
        if (!(D2 > 0))
            D2 = 1;
        P1 = PointRound(C.X + (P1.X - C.X) * R / D1, C.Y + (P1.Y - C.Y) * R / D1);
        P2 = PointRound(C.X + (P2.X - C.X) * R / D2, C.Y + (P2.Y - C.Y) * R / D2);
        const double A1 = GeoVectorAngle(P1.X - C.X, P1.Y - C.Y);
        double A2 = GeoVectorAngle(P2.X - C.X, P2.Y - C.Y);
        if (A2 > A1)
            A2 -= 2 * Pi;
        std::vector<TPoint> Pts{C, P1, P2};
        AddArcAxisPoints(Pts, A2, A1, P[0].X, P[0].Y, Ri);
        Rect = BoundsOfPoints(Pts);
        return true;
    }
    case ttGrid:
        return ImgToolGridGetBounds(Buff, Index, Tool, Rect);
    default:
        // Metric and Legend have none.
        return false;
    }
}

} // namespace

void ImgToolsKeepInside(PImgBuffer Buff, int32_t Index, bool AllTools, bool InImage, bool Sync)
{
    TRect R;
    if (InImage) {
        int32_t W = 0, H = 0;
        ImgGetSize(Buff, Index, W, H);
        const TDataHdrImg &D = Buff->ImgArr.at(static_cast<size_t>(Index)).DataHdrImg;
        R = {D.nCenterDX, D.nCenterDY, W - 1 + D.nCenterDX, H - 1 + D.nCenterDY};
    } else {
        ImgWndGetVisibleRect(Buff, Index, R);
    }
    const bool Cascade = !ImgIsFFT(Buff, Index) && !ImgHasCenterFlag(Buff, Index);
    if (AllTools) {
        const int32_t N = static_cast<int32_t>(
            Buff->ImgArr.at(static_cast<size_t>(Index)).OprHdrImg.ToolImgArr.size());
        for (int32_t i = 0; i < N; ++i)
            ImgToolPlaceInRect(Buff, Index, i, R, Cascade);
    } else {
        int32_t Type = -1, Tool = -1;
        if (ImgToolGetCurrType(Buff, Index, Type) && ImgToolFindActive(Buff, Index, Type, -1, Tool))
            ImgToolPlaceInRect(Buff, Index, Tool, R, Cascade);
        if (ImgToolFindActive(Buff, Index, ttCursor, -1, Tool))
            ImgToolPlaceInRect(Buff, Index, Tool, R, Cascade);
    }
    if (Sync && ToolSyncEnabled) {
        int32_t Mode = 0, Type = 0, Sub = 0;
        ImgGetToolMode(Buff, Index, Mode, Type, Sub);
        if (Mode < tmCreateWait || Mode > tmCreatingArc)
            ImgToolUpdate(Buff, Index);
    }
    ImgPostDataChanged(Buff, Index, 0);
    EvtPostBuf(Buff, EvtBufToolsChanged, Index);
}

bool ImgToolToCenter(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    if (!Buff || !ImgIndexValid(Buff, Index) || !ImgToolIsValid(Buff, Index, Tool))
        return false;
    if (ImgIsEmpty(Buff, Index)) {
        int32_t CX = 0, CY = 0;
        ImgGetCenter(Buff, Index, CX, CY);
        ImgToolSetDblPoint(Buff, Index, Tool, 0, CX, CY);
        ToolHistoryPush(Buff, Index);
        return true;
    }
    const int32_t H = Buff->ImgArr.at(static_cast<size_t>(Index)).hImgZ;
    {
        TArrSession Session(H, ArrSessionRead);
        if (!Session.Opened())
            return false;
        const auto Busy = MouseHourGlass();
        int32_t W = 0, Ht = 0;
        ArrGetSize(H, W, Ht);
        double XC = 0, YC = 0;
        ArrCentreOfMass(H, XC, YC, 0, 0, W, Ht);
        ImgToolSetDblPoint(Buff, Index, Tool, 0, RoundToInt32(XC), RoundToInt32(YC));
        EvtPostWnd(Buff, EvtWndRedrawOverlay, Index);
        Session.Close();
    }
    ToolHistoryPush(Buff, Index);
    return true;
}
