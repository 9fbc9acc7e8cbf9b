// Bringing tools back into their image: the keep-inside rule after edits, the
// reset rule after loading, copying and resizing, placement into a rectangle,
// centring on centre-locked images; and the bounding rectangle of a tool.
#include "tools/ImgTool_L.h"

#include "core/Array_L.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/Img_L.h"
#include "imagebuffer/RegionStat_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "services/EventProc_L.h"
#include "services/Mouse_L.h"
#include "toolkinds/ImgToolMode_L.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double Deg120 = 2.0943951023931953;
constexpr double Deg360 = 6.283185307179586;
constexpr double GridMinAngle = 10.0 * Pi / 180.0;
constexpr double GridMaxAngle = 170.0 * Pi / 180.0;

// The image facts every rule reads.
struct TImgGeo {
    int32_t W = 0, H = 0;
    int32_t CX = 0, CY = 0;
    double cx = 0, cy = 0;

    // Rounded, inside 0..W-1 x 0..H-1, edges included.
    bool In(const TDoublePoint &P) const
    {
        const TPoint Q = DoublePointRound(P);
        return Q.X >= 0 && Q.X <= W - 1 && Q.Y >= 0 && Q.Y <= H - 1;
    }
    bool RowIn(double Row) const
    {
        const int32_t R = RoundToInt32(Row);
        return R >= 0 && R <= H - 1;
    }
    // Half the length of the image diagonal between pixel centres.
    double HalfDiag() const { return GeoDistanceXYF(0, 0, W - 1, H - 1) / 2; }
};

TImgGeo GeoOf(PImgBuffer Buff, int32_t Index)
{
    TImgGeo G;
    ImgGetSize(Buff, Index, G.W, G.H);
    ImgGetCenter(Buff, Index, G.CX, G.CY);
    G.cx = G.CX;
    G.cy = G.CY;
    return G;
}

TDoublePoint RoundedDP(const TDoublePoint &P)
{
    const TPoint Q = DoublePointRound(P);
    return {double(Q.X), double(Q.Y)};
}

void MoveAll(TToolImg &T, double DX, double DY)
{
    for (TDoublePoint &P : T.DblCoord) {
        P.X += DX;
        P.Y += DY;
    }
}

int32_t HighIndex(const TToolImg &T) { return static_cast<int32_t>(T.DblCoord.size()) - 1; }

void RotateAbout(TToolImg &T, double CX, double CY, double A)
{
    DoublePolygonRotate(T.DblCoord, HighIndex(T), CX, CY, A);
}

// Length parameters and drag points of a two-ended tool.
void SetLineParams(TToolImg &T)
{
    T.Params[3] = DoublePointDistance(T.DblCoord[0], T.DblCoord[1]);
    T.OldPoint1 = RoundedDP(T.DblCoord[0]);
    T.OldPoint2 = RoundedDP(T.DblCoord[1]);
}

void LineReset(TToolImg &T, const TImgGeo &G)
{
    T.DblCoord[0] = {G.cx / 2, G.cy / 2};
    T.DblCoord[1] = {G.W - G.cx / 2, G.H - G.cy / 2};
    SetLineParams(T);
}

void EllipseReset(TToolImg &T, const TImgGeo &G)
{
    T.DblCoord[0] = {G.cx - G.W / 8.0, G.cy - G.H / 8.0};
    T.DblCoord[1] = {G.cx + G.W / 8.0, G.cy + G.H / 8.0};
    SetLineParams(T);
}

void BlobReset(TToolImg &T, const TImgGeo &G) { EllipseReset(T, G); }

void SectorPoints(TToolImg &T, const TImgGeo &G)
{
    T.DblCoord[0] = {G.cx, G.cy};
    T.DblCoord[1] = {G.cx + G.W / 4.0, G.cy};
    T.DblCoord[2] = {G.cx, G.cy - G.H / 4.0};
}

// Moves the box of a Blob onto the image centre; true when it moved.
void BlobCentre(TToolImg &T, const TImgGeo &G)
{
    const TPoint A = DoublePointRound(T.DblCoord[0]), B = DoublePointRound(T.DblCoord[1]);
    MoveAll(T, G.CX - (A.X + B.X) / 2, G.CY - (A.Y + B.Y) / 2);
}

void MarkerRule(TToolImg &T, const TImgGeo &G, bool &Changed)
{
    auto &P = T.DblCoord;
    if (!G.In(P[0])) {
        P[0] = {G.cx, G.cy};
        Changed = true;
    }
    if (!G.In({P[0].X + P[2].X, P[0].Y + P[2].Y})) {
        P[2] = {0, 0};
        Changed = true;
    }
}

void MetricRule(TToolImg &T, bool &Changed)
{
    TDoublePoint &P = T.DblCoord[0];
    if (P.X < 0 || P.X > 100000 || P.Y < 0 || P.Y > 100000) {
        Changed = true;
        P.X = std::clamp(P.X, 0.0, 100000.0);
        P.Y = std::clamp(P.Y, 0.0, 100000.0);
    }
}

void SectorRule(TToolImg &T, const TImgGeo &G, bool &Changed)
{
    auto &P = T.DblCoord;
    if (G.In(P[0]) || G.In(P[1]) || G.In(P[2]))
        return;
    MoveAll(T, G.cx - P[0].X, G.cy - P[0].Y);
    if (!G.In(P[0]) || !G.In(P[1]) || !G.In(P[2]))
        SectorPoints(T, G);
    Changed = true;
}

void GridRule(TToolImg &T, const TImgGeo &G, bool SizeChanges, bool &Changed)
{
    if (!G.In(T.DblCoord[0])) {
        T.DblCoord[0] = {G.cx, G.cy};
        Changed = true;
    }
    if (T.Params[0] > 2.0 * G.W) {
        T.Params[0] = G.CX / 8;
        Changed = Changed || SizeChanges;
    }
    if (T.Params[1] > 2.0 * G.H) {
        T.Params[1] = G.CY / 8;
        Changed = Changed || SizeChanges;
    }
    T.Params[2] = std::clamp(T.Params[2], GridMinAngle, GridMaxAngle);
    T.RotAngle = std::clamp(T.RotAngle, -2 * Pi, 2 * Pi);
}

// Every type needs at least this many points before a rule may read them.
size_t MinPoints(int32_t Type)
{
    switch (Type) {
    case ttRectangle: return 4;
    case ttLine: case ttMarker: case ttDblCircle: case ttLineStripe: case ttSector:
    case ttEllipse: case ttGrid: return 3;
    case ttBlob: case ttCircle: case ttColorGrid: case ttLegend: case ttWaterMark: return 2;
    case ttCursor: case ttStripe: case ttMetric: return 1;
    default: return 0;
    }
}

bool KeepInsideRule(TToolImg &T, const TImgGeo &G)
{
    bool Changed = false;
    auto &P = T.DblCoord;
    switch (T.TypeTool) {
    case ttCursor:
        if (!G.In(P[0])) {
            P[0] = {G.cx, G.cy};
            Changed = true;
        }
        break;
    case ttLine:
        if (!G.In(P[0]) && !G.In(P[1])) {
            LineReset(T, G);
            Changed = true;
        }
        break;
    case ttRectangle: {
        const TDoublePoint C3{P[0].X, P[1].Y}, C4{P[1].X, P[0].Y};
        if (G.In(P[0]) || G.In(P[1]) || G.In(C3) || G.In(C4))
            break;
        const TPoint A = DoublePointRound(P[0]), B = DoublePointRound(P[1]);
        const int32_t DX = std::abs(B.X - A.X), DY = std::abs(B.Y - A.Y);
        P[0] = {G.cx - DX / 2.0, G.cy - DY / 2.0};
        const TDoublePoint R0 = RoundedDP(P[0]);
        P[1] = {R0.X + DX, R0.Y + DY};
        if (!G.In(P[0]) || !G.In(P[1])) {
            P[0] = {G.cx / 2, G.cy / 2};
            P[1] = {G.W - G.cx / 2, G.H - G.cy / 2};
        }
        RotateAbout(T, P[0].X, P[0].Y, T.RotAngle);
        Changed = true;
        break;
    }
    case ttStripe:
        if (!G.RowIn(P[0].X) && !G.RowIn(P[0].Y)) {
            P[0] = {G.cy / 2, G.H - G.cy};
            Changed = true;
        }
        break;
    case ttPolygon:
    case ttPolyline:
        if (!P.empty() && std::none_of(P.begin(), P.end(), [&](const TDoublePoint &Q) { return G.In(Q); })) {
            const TPoint R = DoublePointRound(P[0]);
            MoveAll(T, G.CX - R.X, G.CY - R.Y);
            Changed = true;
        }
        break;
    case ttMarker:
        MarkerRule(T, G, Changed);
        break;
    case ttDblCircle:
        if (T.SubType == 1) {
            if (G.In(P[0]) || G.In(P[1]) || G.In(P[2]))
                break;
            MoveAll(T, G.cx - P[0].X, G.cy - P[0].Y);
            if (!G.In(P[0]) || !G.In(P[1]) || !G.In(P[2])) {
                const double M = std::min(G.W, G.H);
                P[0] = {G.cx, G.cy};
                T.Params[0] = M / 6;
                T.Params[1] = M / 3;
                P[1] = {P[0].X + T.Params[0], P[0].Y};
                P[2] = {P[0].X, P[0].Y - T.Params[1]};
            }
            Changed = true;
        } else {
            if (G.In(P[0]))
                break;
            MoveAll(T, G.cx - P[0].X, G.cy - P[0].Y);
            if (!G.In(P[0]) || !G.In(P[1]) || !G.In(P[2]))
                SectorPoints(T, G);
            T.Params[0] = DoublePointDistance(P[0], P[1]);
            T.Params[1] = DoublePointDistance(P[0], P[2]);
            Changed = true;
        }
        break;
    case ttBlob:
        BlobCentre(T, G);
        if (std::sqrt(double(G.W) * G.W + double(G.H) * G.H) / 2 < T.Params[0]) {
            T.Params[0] = 20;
            Changed = true;
        }
        if (!G.In(P[0]) && !G.In(P[1])) {
            BlobReset(T, G);
            Changed = true;
        }
        break;
    case ttMetric:
        MetricRule(T, Changed);
        break;
    case ttLineStripe:
        if (!G.In(P[0]) && !G.In(P[1])) {
            LineReset(T, G);
            Changed = true;
        }
        if (G.HalfDiag() < T.Params[0]) {
            T.Params[0] = 20;
            Changed = true;
        }
        break;
    case ttCircle: {
        const TRect Box = RectRound(P[0].X - T.Params[0], P[0].Y - T.Params[0],
                                    P[0].X + T.Params[0], P[0].Y + T.Params[0]);
        if (Box.Right < 0 || Box.Left > G.W - 1 || Box.Bottom < 0 || Box.Top > G.H - 1) {
            P[0] = {G.cx, G.cy};
            Changed = true;
        }
        if (std::max(G.W - 1, G.H - 1) < T.Params[0]) {
            T.Params[0] = std::max(G.W - 1, G.H - 1) / 4;
            Changed = true;
        }
        break;
    }
    case ttSector:
        SectorRule(T, G, Changed);
        break;
    case ttEllipse:
        if (!G.In(P[0]) && !G.In(P[1])) {
            EllipseReset(T, G);
            Changed = true;
        }
        if (G.HalfDiag() < T.Params[0]) {
            T.Params[0] = 20;
            Changed = true;
        }
        break;
    case ttGrid:
        GridRule(T, G, false, Changed);
        break;
    case ttColorGrid:
        if (!G.In(P[0]) || !G.In(P[1])) {
            const double S = T.Params[0] * T.Params[1] / 2;
            P[0] = {G.cx - S, G.cy - S};
            P[1] = {G.cx + S, G.cy + S};
            Changed = true;
        }
        break;
    default:
        break;
    }
    return Changed;
}

bool ResetOutsideRule(PImgBuffer Buff, int32_t Index, int32_t Tool, TToolImg &T, const TImgGeo &G)
{
    (void)Buff;
    (void)Index;
    (void)Tool;
    bool Changed = false;
    auto &P = T.DblCoord;
    switch (T.TypeTool) {
    case ttCursor:
        if (!G.In(P[0])) {
            P[0] = {G.cx, G.cy};
            Changed = true;
        }
        break;
    case ttLine:
        if (!G.In(P[0]) || !G.In(P[1])) {
            LineReset(T, G);
            Changed = true;
        }
        break;
    case ttRectangle: {
        std::array<TDoublePoint, 4> C;
        ImgToolRectGetCorners(T, C[0], C[1], C[2], C[3]);
        int32_t DX = 0, DY = 0;
        bool CX = false, CY = false;
        DoublePolygonClampShift(C, TRect{0, 0, G.W - 1, G.H - 1}, DX, DY, CX, CY);
        P[0].X += DX;
        P[0].Y += DY;
        P[1].X += DX;
        P[1].Y += DY;
        Changed = CX || CY;
        break;
    }
    case ttStripe:
        if (!G.RowIn(P[0].X) || !G.RowIn(P[0].Y)) {
            P[0] = {G.H / 4.0, G.H - G.H / 2.0};
            Changed = true;
        }
        break;
    case ttPolygon:
    case ttPolyline:
        if (!P.empty() && !std::all_of(P.begin(), P.end(), [&](const TDoublePoint &Q) { return G.In(Q); })) {
            const TPoint R = DoublePointRound(P[0]);
            MoveAll(T, G.CX - R.X, G.CY - R.Y);
            Changed = true;
        }
        break;
    case ttMarker:
        MarkerRule(T, G, Changed);
        break;
    case ttDblCircle: {
        const TPoint R = DoublePointRound(P[0]);
        if (R.X < 0 || R.X > G.W - 1 || R.Y < 0 || R.Y > G.H - 1) {
            const int32_t M = std::min(G.W, G.H);
            P[0] = {G.cx, G.cy};
            T.Params[0] = M / 6;
            T.Params[1] = M / 3;
            P[1] = {P[0].X + T.Params[0], double(RoundToInt32(P[0].Y))};
            P[2] = {P[0].X, P[0].Y - T.Params[1]};
            Changed = true;
        }
        for (int i : {1, 2}) {
            P[i].X = std::clamp(P[i].X, 0.0, double(G.W - 1));
            P[i].Y = std::clamp(P[i].Y, 0.0, double(G.H - 1));
        }
        T.Params[0] = DoublePointDistance(P[0], P[1]);
        T.Params[1] = DoublePointDistance(P[0], P[2]);
        break;
    }
    case ttBlob:
        BlobCentre(T, G);
        if (std::sqrt(double(G.W) * G.W + double(G.H) * G.H) / 2 < T.Params[0])
            T.Params[0] = 20;
        if (!G.In(P[0]) || !G.In(P[1])) {
            BlobReset(T, G);
            Changed = true;
        }
        break;
    case ttMetric:
        MetricRule(T, Changed);
        break;
    case ttLineStripe: {
        if (!G.In(P[0]) || !G.In(P[1])) {
            LineReset(T, G);
            T.Params[1] = std::clamp(T.Params[1], 0.0, T.Params[3]);
            T.Params[2] = std::clamp(T.Params[2], 0.0, T.Params[3]);
            Changed = true;
        }
        const double D = G.HalfDiag();
        if (D < T.Params[0]) {
            T.Params[0] = std::min(20.0, double(static_cast<float>(D)));
            T.Params[1] = 20;
            Changed = true;
        }
        break;
    }
    case ttCircle:
        if (!G.In(P[0])) {
            P[0] = {G.cx, G.cy};
            Changed = true;
        }
        if (std::max(G.W - 1, G.H - 1) < T.Params[0]) {
            T.Params[0] = std::max(G.W - 1, G.H - 1) / 4;
            Changed = true;
        }
        break;
    case ttSector:
        SectorRule(T, G, Changed);
        break;
    case ttEllipse:
        if (!G.In(P[0]) || !G.In(P[1])) {
            EllipseReset(T, G);
            Changed = true;
        }
        if (G.HalfDiag() < T.Params[0]) {
            T.Params[0] = 20;
            Changed = true;
        }
        break;
    case ttGrid:
        GridRule(T, G, true, Changed);
        break;
    case ttColorGrid:
        if (!G.In(P[0]) || !G.In(P[1])) {
            const int32_t S = RoundToInt32(T.Params[0] * T.Params[1]);
            P[0] = {double(G.CX - S / 2), double(G.CY - S / 2)};
            P[1] = {double(G.CX + S / 2), double(G.CY + S / 2)};
            Changed = true;
        }
        break;
    case ttLegend: {
        const TPoint R1 = DoublePointRound(P[1]);
        if (R1.X > G.W - 1) {
            P[0].X -= P[1].X - (G.W - 1);
            Changed = true;
        }
        if (R1.Y > G.H - 1) {
            P[0].Y -= P[1].Y - (G.H - 1);
            Changed = true;
        }
        if (P[0].X < 0) {
            P[0].X = 0;
            Changed = true;
        }
        if (P[0].Y < 0) {
            P[0].Y = 0;
            Changed = true;
        }
        break;
    }
    default:
        break;
    }
    return Changed;
}

using TRuleFn = bool (*)(PImgBuffer, int32_t, int32_t, TToolImg &, const TImgGeo &);

bool KeepInsideFn(PImgBuffer, int32_t, int32_t, TToolImg &T, const TImgGeo &G)
{
    return KeepInsideRule(T, G);
}

void ApplyRule(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t Tool, bool &Changed,
               TRuleFn Rule)
{
    Changed = false;
    const TImgGeo G = GeoOf(Buff, Index);
    const int32_t N = static_cast<int32_t>(Buff->ImgArr.at(static_cast<size_t>(Index))
                                               .OprHdrImg.ToolImgArr.size());
    for (int32_t i = 0; i < N; ++i) {
        if (Tool != -1 && i != Tool)
            continue;
        const PToolImg T = ImgToolGet(Buff, Index, i);
        if (!T || T->TypeTool == ToolTypeFree || (ToolType != -1 && T->TypeTool != ToolType))
            continue;
        // A record short of the points its type needs is left alone.
        if (T->DblCoord.size() < MinPoints(T->TypeTool))
            continue;
        if (Rule(Buff, Index, i, *T, G))
            Changed = true;
    }
    if (Changed)
        ImgToolClearLegendCache(Buff, Index, Tool);
}

TPoint Spiral(int32_t QX, int32_t QY, double A, double F)
{
    std::array<TPoint, 1> P{TPoint{RoundToInt32(QX + F * A), QY}};
    PolygonRotate(P, 0, QX, QY, -A);
    return P[0];
}

bool OutsideImage(const TPoint &P, int32_t W, int32_t H)
{
    return P.X < 0 || P.X > W - 1 || P.Y < 0 || P.Y > H - 1;
}

TDoublePoint DP(int32_t X, int32_t Y) { return {double(X), double(Y)}; }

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
    ApplyRule(Buff, Index, ToolType, Tool, Changed, KeepInsideFn);
    return true;
}

bool ImgToolResetOutside(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t Tool,
                         bool &Changed)
{
    ApplyRule(Buff, Index, ToolType, Tool, Changed, ResetOutsideRule);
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
    if (T.TypeTool == ToolTypeFree || T.DblCoord.size() < MinPoints(T.TypeTool))
        return true;
    int32_t W = 0, H = 0;
    ImgGetSize(Buff, Index, W, H);
    const int32_t RW = Rect.Right - Rect.Left + 1, RH = Rect.Bottom - Rect.Top + 1;
    const int32_t QX = Rect.Left + RW / 2, QY = Rect.Top + RH / 2;
    int32_t N = -1;
    ImgToolGetOrdinal(Buff, Index, Tool, N);
    double K = RW / 62.83185307179586;
    if (K <= 1.1)
        K = 1.1;
    const bool FftName = Buff->NameBuff.compare(QStringLiteral("FFT"), Qt::CaseInsensitive) == 0;
    auto &P = T.DblCoord;

    auto LineLike = [&](bool Stripe) {
        P[0] = DP(QX, QY);
        P[1] = P[2] = DP(QX + RW / 4, QY + RH / 4);
        RotateAbout(T, P[0].X, P[0].Y, DegToRad(-(N - 1) * 11.0));
        const double L = DoublePointDistance(P[0], P[1]);
        if (Stripe)
            T.Params[0] = std::max(L / 4, 2.0);
        T.Params[1] = L / 3;
        T.Params[2] = 2 * L / 3;
        T.Params[3] = L;
        T.OldPoint1 = RoundedDP(P[0]);
        T.OldPoint2 = RoundedDP(P[1]);
    };

    switch (T.TypeTool) {
    case ttCursor:
        P[0] = DP(QX, QY);
        T.Params[0] = std::min(20, RW);
        break;
    case ttLine:
        LineLike(false);
        break;
    case ttLineStripe:
        LineLike(true);
        break;
    case ttRectangle: {
        auto Centred = [&](int32_t X, int32_t Y) {
            P[0] = DP(X - RW / 4, Y - RH / 4);
            P[1] = DP(X + RW / 4 - 1, Y + RH / 4 - 1);
        };
        Centred(QX, QY);
        T.RotAngle = 0;
        if (Cascade && N >= 1) {
            const TPoint C = Spiral(QX, QY, DegToRad(20.0 * N) + Deg120, K);
            Centred(C.X, C.Y);
            const TPoint Mid{(RoundToInt32(P[0].X) + RoundToInt32(P[1].X)) / 2,
                             (RoundToInt32(P[0].Y) + RoundToInt32(P[1].Y)) / 2};
            if (OutsideImage(Mid, W, H))
                Centred(QX, QY);
        }
        T.Params[0] = P[1].X - P[0].X + 1;
        T.Params[1] = P[1].Y - P[0].Y + 1;
        break;
    }
    case ttStripe:
        P[0] = DP(QY - RH / 4, QY + RH / 4);
        break;
    case ttPolygon:
    case ttPolyline: {
        const TPoint R = DoublePointRound(P[0]);
        MoveAll(T, QX - R.X, QY - R.Y);
        break;
    }
    case ttMarker: {
        P[0] = DP(QX, QY);
        P[2] = {0, 0};
        double A = DegToRad((N - 1) * 14.0);
        if (N > 0)
            A += Deg360;
        const TPoint S = Spiral(QX, QY, A, K / 2);
        P[0] = OutsideImage(S, W, H) ? DP(QX, QY) : DP(S.X, S.Y);
        break;
    }
    case ttDblCircle: {
        const int32_t M = std::min(RW, RH);
        auto FromCentre = [&](const TDoublePoint &C) {
            P[0] = C;
            T.Params[0] = M / 6;
            T.Params[1] = M / 3;
            P[1] = {P[0].X + RoundToInt32(T.Params[0]), P[0].Y};
            P[2] = {P[0].X, P[0].Y - RoundToInt32(T.Params[1])};
        };
        FromCentre(DP(QX, QY));
        if (Cascade && !FftName) {
            if (N >= 1) {
                const TPoint S = Spiral(QX, QY, DegToRad(20.0 * N) + Deg120, K);
                // The circle points follow the centre back when it left the image.
                FromCentre(OutsideImage(S, W, H) ? DP(QX, QY) : DP(S.X, S.Y));
            }
        } else {
            RotateAbout(T, P[0].X, P[0].Y, DegToRad(-(N - 1) * 14.0));
            bool Changed = false;
            ImgToolResetOutside(Buff, Index, ttDblCircle, Tool, Changed);
        }
        break;
    }
    case ttBlob:
        P[0] = DP(W / 2 - W / 8, H / 2 - H / 8);
        P[1] = DP(W / 2 + W / 8, H / 2 + H / 8);
        T.Params[0] = 20;
        T.Params[1] = 20;
        break;
    case ttCircle: {
        P[0] = DP(QX, QY);
        const tOprHdrImg &O = Buff->ImgArr.at(static_cast<size_t>(Index)).OprHdrImg;
        if (O.bIsSizeCircleEnable) {
            if (T.Params[0] > std::max(W, H) / 2 || T.Params[0] < 1.5e-45)
                T.Params[0] = std::max(RW, RH) / 4;
            if (Buff->bIsToolsBound)
                T.Params[0] = std::min(T.Params[0], double(std::max(RW, RH) / 2));
        }
        if (Cascade && !FftName && N >= 1) {
            const TPoint S = Spiral(QX, QY, DegToRad(20.0 * N) + Deg120, K);
            P[0] = OutsideImage(S, W, H) ? DP(QX, QY) : DP(S.X, S.Y);
        }
        break;
    }
    case ttSector:
        P[0] = DP(QX, QY);
        P[1] = DP(QX + RW / 4, QY);
        P[2] = DP(QX, QY - RH / 4);
        RotateAbout(T, P[0].X, P[0].Y, DegToRad(-(N - 1) * 14.0));
        if (OutsideImage(DoublePointRound(P[0]), W, H))
            P[0] = DP(QX, QY);
        break;
    case ttEllipse: {
        P[0] = DP(QX - RW / 4, QY);
        P[1] = DP(QX + RW / 4, QY);
        P[2] = DP(QX + RW / 4, QY + RH / 4);
        RotateAbout(T, QX, QY, DegToRad(-(N - 1) * 11.0));
        const double L = DoublePointDistance(P[0], P[1]);
        T.Params[0] = L / 4;
        T.Params[1] = L / 3;
        T.Params[2] = 2 * L / 3;
        T.Params[3] = L;
        T.OldPoint1 = RoundedDP(P[0]);
        T.OldPoint2 = RoundedDP(P[1]);
        break;
    }
    case ttGrid:
        P[0] = DP(QX, QY);
        T.Params[0] = RW / 8 <= 4 ? 4 : RW / 8;
        T.Params[1] = RH / 8 <= 4 ? 4 : RH / 8;
        T.Params[2] = Pi / 2;
        T.RotAngle = 0;
        T.Hitplace = 1;
        break;
    case ttColorGrid: {
        if (RectContainsDoublePoint(Rect, P[0]) && RectContainsDoublePoint(Rect, P[1]))
            break;
        const int32_t M = std::min(W, H);
        P[0] = {0, 0};
        P[1] = DP(M - 1, M - 1);
        break;
    }
    default:
        break;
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
    if (T.TypeTool == ToolTypeFree || T.DblCoord.size() < MinPoints(T.TypeTool))
        return;
    int32_t CX = 0, CY = 0;
    ImgGetCenter(Buff, Index, CX, CY);
    auto &P = T.DblCoord;
    switch (T.TypeTool) {
    case ttCursor:
        P[0] = DP(CX, CY);
        break;
    case ttLine:
    case ttDblCircle:
    case ttLineStripe:
    case ttCircle:
    case ttSector:
        P[0] = DP(CX, CY);
        T.OldPoint1 = P[0];
        break;
    case ttEllipse: {
        const TPoint A = DoublePointRound(P[0]), B = DoublePointRound(P[1]);
        MoveAll(T, CX - (A.X + B.X) / 2, CY - (A.Y + B.Y) / 2);
        T.OldPoint1 = RoundedDP(P[0]);
        T.OldPoint2 = RoundedDP(P[1]);
        break;
    }
    default:
        break;
    }
}

bool ImgToolGetBoundRect(PImgBuffer Buff, int32_t Index, int32_t Tool, TRect &Rect)
{
    Rect = TRect{0, 0, 0, 0};
    const PToolImg PT = ImgToolGet(Buff, Index, Tool);
    if (!PT)
        return false;
    const TToolImg &T = *PT;
    const auto &P = T.DblCoord;
    if (T.TypeTool == ToolTypeFree || P.size() < std::max<size_t>(MinPoints(T.TypeTool), 1))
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
    default:
        // The Grid's bounds come with the grid geometry; Metric and Legend
        // have none.
        return false;
    }
}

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
        if (Mode < 1 || Mode > 3)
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
    if (!ArrOpenSession(H, ArrSessionRead))
        return false;
    {
        const auto Busy = MouseHourGlass();
        int32_t W = 0, Ht = 0;
        ArrGetSize(H, W, Ht);
        double XC = 0, YC = 0;
        try {
            ArrCentreOfMass(H, XC, YC, 0, 0, W, Ht);
        } catch (...) {
            ArrCloseSession(H, ArrSessionRead);
            throw;
        }
        ImgToolSetDblPoint(Buff, Index, Tool, 0, RoundToInt32(XC), RoundToInt32(YC));
        EvtPostWnd(Buff, EvtWndRedrawOverlay, Index);
        ArrCloseSession(H, ArrSessionRead);
    }
    ToolHistoryPush(Buff, Index);
    return true;
}
