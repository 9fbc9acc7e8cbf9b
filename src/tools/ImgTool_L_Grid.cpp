// The affine Grid: a lattice of parallelogram cells about an origin, turned
// and sheared, and its mappings between grid and image coordinates.
#include "tools/ImgTool_L.h"

#include "core/Errors_L.h"
#include "imagebuffer/Geometry_L.h"
#include "tools/ToolKind_L.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double DegToRadF = 3.141592653589793 / 180;

struct TGridGeo {
    TMatrix3x3 ToImage, ToGrid;
    double CW = 0, CH = 0; // cell size, rounded
    double NX = 0, NY = 0; // cells to each side, rounded
};

// The grid angle kept where the lattice stays a lattice; one that is not a
// number takes the lower limit.
double GridClampAngle(double A)
{
    const double Lo = GridMinAngle * DegToRadF, Hi = (180 - GridMinAngle) * DegToRadF;
    return A >= Lo ? std::min(A, Hi) : Lo;
}

// Everything the grid operations read from the tool; false for a record
// short of its points or values beyond the pixel range.
bool GridGeoOf(const TToolImg &T, TGridGeo &G)
{
    if (T.DblCoord.size() < 2)
        return false;
    try {
        const TPoint O = DoublePointRound(T.DblCoord[0]);
        const TPoint N = DoublePointRound(T.DblCoord[1]);
        // Counts from a file may be anything: the menu's sizes, 1..7 cells
        // to either side, bound the lattice.
        G.NX = std::clamp(N.X, 1, 7);
        G.NY = std::clamp(N.Y, 1, 7);
        G.CW = RoundToInt32(T.Params[0]);
        G.CH = RoundToInt32(T.Params[1]);
        const double Th = GridClampAngle(T.Params[2]);
        const double A = -T.RotAngle;
        if (!std::isfinite(A))
            return false;
        const double C = std::cos(Th), S = std::abs(std::sin(Th));
        const double Sc = S <= 1e-12 ? 1 : 1 / S;
        TMatrix3x3 E;
        MatShear(G.ToImage, 0, C);
        MatScale(E, 1, S);
        MatMultiply(G.ToImage, E);
        MatScale(E, 1, -1);
        MatMultiply(G.ToImage, E);
        MatRotate(E, std::cos(A), std::sin(A));
        MatMultiply(G.ToImage, E);
        MatTranslate(E, -O.X, -O.Y);
        MatMultiply(G.ToImage, E);

        MatTranslate(G.ToGrid, O.X, O.Y);
        MatRotate(E, std::cos(-A), std::sin(-A));
        MatMultiply(G.ToGrid, E);
        MatScale(E, 1, -1);
        MatMultiply(G.ToGrid, E);
        MatScale(E, 1, Sc);
        MatMultiply(G.ToGrid, E);
        MatShear(E, 0, -C);
        MatMultiply(G.ToGrid, E);
    } catch (const EPictoraError &) {
        return false;
    }
    return true;
}

// A grid point in image pixels; raises beyond the pixel range.
TPoint GridToImage(const TGridGeo &G, double U, double V)
{
    MatTransformF(G.ToImage, U, V);
    return PointRound(U, V);
}

PToolImg GridOf(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    return T && T->TypeTool == ttGrid ? T : nullptr;
}

} // namespace

bool ImgToolGridGetAxes(PImgBuffer Buff, int32_t Index, int32_t Tool, TMatrix3x3 &ToImage,
                        TMatrix3x3 &ToGrid)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    TGridGeo G;
    if (!T || !GridGeoOf(*T, G))
        return false;
    ToImage = G.ToImage;
    ToGrid = G.ToGrid;
    return true;
}

bool ImgToolGridGetOutline(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t NX, int32_t NY,
                           std::array<TPoint, 8> &Points)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    TGridGeo G;
    if (!T || !GridGeoOf(*T, G))
        return false;
    const double X = NX == -1 ? G.NX : NX, Y = NY == -1 ? G.NY : NY;
    const double CW = G.CW, CH = G.CH;
    // Halves truncate, as integer division does.
    const double HW = std::trunc(CW / 2), HH = std::trunc(CH / 2);
    try {
        Points = {GridToImage(G, 0, 0),           GridToImage(G, CW * X, 0),
                  GridToImage(G, CW * X, CH * Y), GridToImage(G, 0, CH * Y),
                  GridToImage(G, CW, 0),          GridToImage(G, 0, CH),
                  GridToImage(G, CW, HH),         GridToImage(G, HW, CH)};
    } catch (const EPictoraError &) {
        return false;
    }
    return true;
}

bool ImgToolGridGetBounds(PImgBuffer Buff, int32_t Index, int32_t Tool, TRect &Rect)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    TGridGeo G;
    if (!T || !GridGeoOf(*T, G))
        return false;
    const double U = G.CW * G.NX, V = G.CH * G.NY;
    try {
        const std::array<TPoint, 4> C = {GridToImage(G, -U, -V), GridToImage(G, U, -V),
                                         GridToImage(G, U, V), GridToImage(G, -U, V)};
        return PolygonBounds(C, 3, Rect, true);
    } catch (const EPictoraError &) {
        return false;
    }
}

bool ImgToolGridGetParams(PImgBuffer Buff, int32_t Index, int32_t Tool, double &Rotation,
                          double &GridAngle, double &CellW, double &CellH, int32_t &NX, int32_t &NY)
{
    const PToolImg T = GridOf(Buff, Index, Tool);
    TGridGeo G;
    if (!T || !GridGeoOf(*T, G))
        return false;
    Rotation = T->RotAngle;
    GridAngle = T->Params[2];
    CellW = G.CW;
    CellH = G.CH;
    NX = int32_t(G.NX);
    NY = int32_t(G.NY);
    return true;
}

bool ImgToolGridSetSize(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t NX, int32_t NY)
{
    const PToolImg T = GridOf(Buff, Index, Tool);
    if (!T || T->DblCoord.size() < 2)
        return false;
    T->DblCoord[1] = ToolPointOf(NX, NY);
    return true;
}
