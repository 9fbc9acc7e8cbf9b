// Moving and scaling tools the same way for every kind: the move limit of
// tools-bound mode, moves by a delta or to a position, and scaling by factors
// or to a size.
#include "tools/ImgTool_L.h"

#include "core/Errors_L.h"
#include "core/MatFun_L.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagebuffer/Img_L.h"

#include <algorithm>
#include <limits>

namespace {

TRect ImageRect(PImgBuffer Buff, int32_t Index)
{
    int32_t W = 0, H = 0;
    ImgGetSize(Buff, Index, W, H);
    return TRect{0, 0, W - 1, H - 1};
}

// The points that must stay inside the image while the tool moves in
// tools-bound mode; empty for a type without them. Rounding a point beyond
// the pixel range raises: the caller then leaves the move alone.
std::vector<TPoint> MoveRefPoints(PImgBuffer Buff, int32_t Index, int32_t Tool, const TToolImg &T)
{
    const auto &P = T.DblCoord;
    std::vector<TPoint> R;
    switch (T.TypeTool) {
    case ttLine:
    case ttLineStripe:
    case ttEllipse:
        if (P.size() >= 2)
            R = {DoublePointRound(P[0]), DoublePointRound(P[1])};
        break;
    case ttRectangle:
        if (P.size() >= 2) {
            TDoublePoint C1, C2, C3, C4;
            ImgToolRectGetCorners(T, C1, C2, C3, C4);
            R = {DoublePointRound(C1), DoublePointRound(C2), DoublePointRound(C3),
                 DoublePointRound(C4)};
        }
        break;
    case ttStripe:
        if (!P.empty())
            R = {TPoint{0, RoundToInt32(P[0].X)}, TPoint{0, RoundToInt32(P[0].Y)}};
        break;
    case ttPolygon:
    case ttSector:
    case ttPolyline:
        for (const TDoublePoint &Q : P)
            R.push_back(DoublePointRound(Q));
        break;
    case ttMarker: {
        TRect B;
        if (ImgToolGetBoundRect(Buff, Index, Tool, B))
            R = {TPoint{B.Left, B.Top}, TPoint{B.Right, B.Bottom}};
        break;
    }
    case ttCircle:
        if (!P.empty())
            R = {DoublePointRound(P[0])};
        break;
    default:
        break;
    }
    return R;
}

void ClampAll(TToolImg &T, const TRect &R)
{
    DoublePolygonClamp(T.DblCoord, static_cast<int32_t>(T.DblCoord.size()) - 1, R);
}

// Point K moved by (DX, DY), stored rounded.
void MovePoint(PImgBuffer Buff, int32_t Index, int32_t Tool, const TToolImg &T, size_t K, int32_t DX,
               int32_t DY)
{
    if (K >= T.DblCoord.size())
        return;
    const TDoublePoint P = T.DblCoord[K];
    ImgToolSetDblPointRec(Buff, Index, Tool, int32_t(K), {P.X + DX, P.Y + DY});
}

// The nodes of a Color Grid follow its corners.
void ColorGridFollow(TToolImg &T)
{
    if (!T.ColorPoints || T.DblCoord.size() < 2)
        return;
    try {
        ToolColorGridInitPoints(*T.ColorPoints, DoublePointRound(T.DblCoord[0]),
                                DoublePointRound(T.DblCoord[1]), ToolColorGridSteps(*T.ColorPoints));
    } catch (const EPictoraError &) {
        // Corners beyond the pixel range: the nodes stay where they were.
    }
}

} // namespace

bool ImgToolLimitMove(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t &DX, int32_t &DY,
                      bool &LimitedX, bool &LimitedY)
{
    LimitedX = LimitedY = false;
    if (!Buff || !ImgBuffIsToolsBound(Buff))
        return true;
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T)
        return true;
    const int32_t DX0 = DX, DY0 = DY;
    try {
        const std::vector<TPoint> Ref = MoveRefPoints(Buff, Index, Tool, *T);
        if (Ref.empty())
            return true;
        PolygonClampShift(Ref, static_cast<int32_t>(Ref.size()) - 1, ImageRect(Buff, Index), DX, DY,
                          LimitedX, LimitedY);
    } catch (const EPictoraError &) {
        // A tool beyond the pixel range, or a shift that overflows: no limit
        // can be worked out, so the move stays as asked.
        DX = DX0;
        DY = DY0;
        LimitedX = LimitedY = false;
    }
    return true;
}

void ImgToolMoveBy(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t DX, int32_t DY)
{
    bool LX = false, LY = false;
    ImgToolLimitMove(Buff, Index, Tool, DX, DY, LX, LY);
    const PToolImg PT = ImgToolGet(Buff, Index, Tool);
    if (!PT)
        return;
    TToolImg &T = *PT;
    const bool Limited = LX || LY;
    const TRect Img = ImageRect(Buff, Index);
    auto &P = T.DblCoord;
    switch (T.TypeTool) {
    case ttCursor:
    case ttGrid:
        MovePoint(Buff, Index, Tool, T, 0, DX, DY);
        if (Limited)
            ClampAll(T, Img);
        break;
    case ttMarker:
        if (DX != 0 || DY != 0)
            MovePoint(Buff, Index, Tool, T, 0, DX, DY);
        if (Limited)
            ClampAll(T, Img);
        break;
    case ttCircle:
        MovePoint(Buff, Index, Tool, T, 0, DX, DY);
        if (Limited)
            T.Params[0] = std::min((Img.Right + 1) / 2, (Img.Bottom + 1) / 2);
        break;
    case ttLine:
    case ttLineStripe:
    case ttEllipse:
        MovePoint(Buff, Index, Tool, T, 0, DX, DY);
        MovePoint(Buff, Index, Tool, T, 1, DX, DY);
        if (P.size() >= 3)
            ImgToolSetDblPointRec(Buff, Index, Tool, 2, P[1]);
        if (Limited)
            ClampAll(T, Img);
        break;
    case ttRectangle:
        MovePoint(Buff, Index, Tool, T, 0, DX, DY);
        MovePoint(Buff, Index, Tool, T, 1, DX, DY);
        if (Limited)
            ClampAll(T, Img);
        break;
    case ttStripe:
        if (P.empty())
            break;
        ImgToolSetDblPointRec(Buff, Index, Tool, 0, {P[0].X + DY, P[0].Y + DY});
        if (Limited) {
            P[0].X = std::clamp(P[0].X, 0.0, double(Img.Bottom));
            P[0].Y = std::clamp(P[0].Y, 0.0, double(Img.Bottom));
        }
        break;
    case ttPolygon:
    case ttPolyline:
    case ttColorGrid:
    case ttDblCircle:
    case ttSector:
        ToolMoveAll(T, DX, DY);
        if (Limited)
            ClampAll(T, Img);
        if (T.TypeTool == ttColorGrid)
            ColorGridFollow(T);
        break;
    default:
        break;
    }
}

void ImgToolMoveTo(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t X, int32_t Y)
{
    if (!ImgToolIsValid(Buff, Index, Tool))
        return;
    TRect R;
    ImgToolGetBoundRect(Buff, Index, Tool, R);
    const int64_t DX = int64_t(X) - R.Left, DY = int64_t(Y) - R.Top;
    constexpr int64_t Lo = std::numeric_limits<int32_t>::min(), Hi = std::numeric_limits<int32_t>::max();
    // A tool so far off that the way back does not fit a pixel offset stays.
    if (DX < Lo || DX > Hi || DY < Lo || DY > Hi)
        return;
    ImgToolMoveBy(Buff, Index, Tool, int32_t(DX), int32_t(DY));
}

void ImgToolSetSize(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t Width, int32_t Height)
{
    TRect R;
    if (!ImgToolGetBoundRect(Buff, Index, Tool, R))
        return;
    const double FX = MathSafeDiv(Width, double(R.Right) - R.Left + 1);
    const double FY = MathSafeDiv(Height, double(R.Bottom) - R.Top + 1);
    if (FX > 1e-6 && FY > 1e-6 && FX * FY > 1e-6)
        ImgToolScaleBy(Buff, Index, Tool, FX, FY);
}

void ImgToolScaleBy(PImgBuffer Buff, int32_t Index, int32_t Tool, double FX, double FY)
{
    TRect R;
    if (!ImgToolGetBoundRect(Buff, Index, Tool, R))
        return;
    const PToolImg PT = ImgToolGet(Buff, Index, Tool);
    TToolImg &T = *PT;
    auto &P = T.DblCoord;
    const double L = R.Left, Top = R.Top;
    const double M = std::min(FX, FY);
    const int32_t N = static_cast<int32_t>(P.size());
    switch (T.TypeTool) {
    case ttRectangle: {
        if (N < 2)
            break;
        const double X1 = std::min(P[0].X, P[1].X), X2 = std::max(P[0].X, P[1].X);
        const double Y1 = std::min(P[0].Y, P[1].Y), Y2 = std::max(P[0].Y, P[1].Y);
        try {
            const int32_t W = RoundToInt32(RoundToInt32(X2 - X1 + 1) * FX);
            const int32_t H = RoundToInt32(RoundToInt32(Y2 - Y1 + 1) * FY);
            ImgToolSetDblPointRec(Buff, Index, Tool, 0, {X1, Y1});
            ImgToolSetDblPointRec(Buff, Index, Tool, 1, {X1 + W - 1, Y1 + H - 1});
        } catch (const EPictoraError &) {
            // A size beyond the pixel range: the rectangle stays.
        }
        break;
    }
    case ttPolygon:
        DoublePolygonScale(P, N - 1, L, Top, FX, FY);
        break;
    case ttSector:
        for (int32_t K = 0; K < std::min(N, 3); ++K) {
            const TDoublePoint Q = P[size_t(K)];
            ImgToolSetDblPointRec(Buff, Index, Tool, K, {L + (Q.X - L) * FX, Top + (Q.Y - Top) * FY});
        }
        break;
    case ttDblCircle:
        T.Params[0] *= M;
        T.Params[1] *= M;
        break;
    case ttCircle:
        T.Params[0] *= M;
        break;
    case ttLineStripe:
    case ttEllipse: {
        if (N < 2)
            break;
        // The half-width follows the scaling once, by the smaller factor.
        const TDoublePoint A = P[0], B = P[1];
        ImgToolSetDblPointRec(Buff, Index, Tool, 0, A);
        ImgToolSetDblPointRec(Buff, Index, Tool, 1, {A.X + (B.X - A.X) * FX, A.Y + (B.Y - A.Y) * FY});
        T.Params[0] *= M;
        break;
    }
    default:
        break;
    }
}
