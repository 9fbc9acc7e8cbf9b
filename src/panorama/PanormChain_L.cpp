/*
 * Measures how much detail a tile's edge strip holds and orders the cells of the grid into a chain
 * of master and slave links. PanormNeighboursInit lays out the cells whose side values a caller
 * then fills, and PanormBuildChain reads those values only as the sum of the two sides facing each
 * other across a seam. The growth is Prim's algorithm for a maximum spanning tree: larger sums
 * join first, and bUsed marks the cells already in the tree.
 */
#include "panorama/PanormChain_L.h"

#include "core/Array_L.h"

#include <algorithm>
#include <cmath>
#include <vector>

int32_t PnrmTextureStep = 1;

namespace {

double DivOrZero(double A, double B)
{
    return std::fabs(B) <= 1e-12 ? 0.0 : A / B;
}

double SideValue(const tNeighboursArr &Grid, int32_t X, int32_t Y, int32_t K)
{
    return Grid[size_t(X)][size_t(Y)].NBours[size_t(K)].Value;
}

} // namespace

double PanormStripTexture(int32_t Handle, int32_t Side, int32_t Width)
{
    int32_t W = 0, H = 0;
    if (!ArrGetSize(Handle, W, H) || W <= 0 || H <= 0 || Width <= 0)
        return 0;
    const bool Vertical = Side == 2 || Side == 6;
    const int32_t Sw = Vertical ? std::min(Width, W) : W;
    const int32_t Sh = Vertical ? H : std::min(Width, H);
    const int32_t T = std::max(PnrmTextureStep, 1);
    const int32_t X0 = Side == 6 ? W - Sw : 0;
    const int32_t Type = ArrGetItemType(Handle);
    std::vector<double> Cur(static_cast<size_t>(Sw)), Prev(static_cast<size_t>(Sw));
    double Min = 1.7e308, Max = -1.7e308, Sum = 0;
    for (int32_t R = 0; R < Sh; ++R) {
        // A step above 1 would read below the tile's last line: that line.
        const int32_t Line = std::clamp((Side == 4 ? H - Sh + R : R) + T - 1, 0, H - 1);
        const void *L = ArrGetLine(Handle, Line);
        if (!L || !ArrConvertRun(Cur.data(), 0, itFloat64, L, uint32_t(X0), Type, uint32_t(Sw)))
            return 0;
        for (int32_t C = 0; C < Sw; ++C) {
            const double V = Cur[size_t(C)];
            Min = std::min(Min, V);
            Max = std::max(Max, V);
            // A pixel adds up to three differences: to the pixel T to its left, to the one above
            // that, and to the one directly above. Prev is the line read just before, and the
            // first T columns have only the pixel above to compare with.
            if (C >= T) {
                Sum += std::fabs(V - Cur[size_t(C - T)]);
                if (R >= T)
                    Sum += std::fabs(V - Prev[size_t(C - T)]) + std::fabs(V - Prev[size_t(C)]);
            } else if (R > 0) {
                Sum += std::fabs(V - Prev[size_t(C)]);
            }
        }
        std::swap(Cur, Prev);
    }
    // Divided by the pixel count, not by the number of differences. With T = 1 a 2 x 2 strip of 0,
    // 1 over 1, 0 sums to 4, over 4 pixels and a range of 1: texture 1.
    return DivOrZero(DivOrZero(Sum, double(Sw) * Sh), Max - Min);
}

void PanormNeighboursInit(tNeighboursArr &Grid)
{
    const int32_t Nx = std::max(NxPnrm, 0), Ny = std::max(NyPnrm, 0);
    Grid.assign(size_t(Nx), std::vector<tNeighbourItem>(size_t(Ny)));
    for (int32_t X = 0; X < Nx; ++X)
        for (int32_t Y = 0; Y < Ny; ++Y)
            for (int32_t K = 0; K < 4; ++K) {
                const TPoint D = PanormSideOffset(K);
                const int32_t NX = X + D.X, NY = Y + D.Y;
                // Cells are indexed column first but tiles are numbered row by row: with Nx = 3
                // the right neighbour of cell (1, 1) is tile 1 * 3 + 2 = 5. Sides without a
                // neighbour keep their initial value.
                if (NX >= 0 && NX < Nx && NY >= 0 && NY < Ny)
                    Grid[size_t(X)][size_t(Y)].NBours[size_t(K)].Tile = NY * Nx + NX;
            }
}

bool PanormNeighbourFree(const tNeighboursArr &Grid, int32_t Nx, int32_t Ny, int32_t X, int32_t Y, int32_t DX,
                         int32_t DY)
{
    const int32_t NX = X + DX, NY = Y + DY;
    // The container's own sizes are tested too, so an Nx or Ny larger than the grid cannot lead to
    // a read outside it.
    if (NX < 0 || NX >= Nx || NY < 0 || NY >= Ny || size_t(NX) >= Grid.size() || size_t(NY) >= Grid[size_t(NX)].size())
        return false;
    return !Grid[size_t(NX)][size_t(NY)].bUsed;
}

void PanormBuildChain(tNeighboursArr &Grid, int32_t Nx, int32_t Ny, tLinkDynPointArr &Links)
{
    Links.clear();
    Nx = std::min<int32_t>(Nx, int32_t(Grid.size()));
    for (auto &Col : Grid)
        for (auto &Cell : Col)
            Cell.bUsed = false;
    if (Nx <= 0 || Ny <= 0 || int32_t(Grid[0].size()) < Ny)
        return;
    const auto Inside = [&](int32_t X, int32_t Y) { return X >= 0 && X < Nx && Y >= 0 && Y < Ny; };

    // The start: the pair of most texture, the end facing with more of it.
    bool Have = false;
    double BestW = 0;
    TPoint BestA, BestB;
    int32_t BestK = 0;
    for (int32_t Y = 0; Y < Ny; ++Y)
        for (int32_t X = 0; X < Nx; ++X)
            for (int32_t K = 0; K < 4; ++K) {
                const TPoint D = PanormSideOffset(K);
                if (!Inside(X + D.X, Y + D.Y))
                    continue;
                const double Wt = SideValue(Grid, X, Y, K) + SideValue(Grid, X + D.X, Y + D.Y, PanormOppositeSide(K));
                // Every pair is met twice, once from each end, with the same sum; the strict
                // comparison keeps the first one met. Have lets even a sum of 0 start the chain.
                if (!Have || Wt > BestW) {
                    Have = true;
                    BestW = Wt;
                    BestA = {X, Y};
                    BestB = {X + D.X, Y + D.Y};
                    BestK = K;
                }
            }
    if (!Have)
        return;
    // Facing values of 0.3 at BestA and 0.2 at BestB start the chain at BestA; equal values start
    // it at BestB.
    const TPoint Start = SideValue(Grid, BestA.X, BestA.Y, BestK) >
                                 SideValue(Grid, BestB.X, BestB.Y, PanormOppositeSide(BestK))
                             ? BestA
                             : BestB;
    Grid[size_t(Start.X)][size_t(Start.Y)].bUsed = true;

    // Growing: each pass joins the free neighbour across the seam of most texture.
    for (int64_t Pass = 0; Pass < int64_t(Nx) * Ny; ++Pass) {
        bool Found = false;
        double Wbest = 0;
        tNBPoint Link;
        for (int32_t Y = 0; Y < Ny; ++Y)
            for (int32_t X = 0; X < Nx; ++X) {
                if (!Grid[size_t(X)][size_t(Y)].bUsed)
                    continue;
                for (int32_t K = 0; K < 4; ++K) {
                    const TPoint D = PanormSideOffset(K);
                    if (!PanormNeighbourFree(Grid, Nx, Ny, X, Y, D.X, D.Y))
                        continue;
                    const double Wt = SideValue(Grid, X, Y, K) + SideValue(Grid, X + D.X, Y + D.Y, PanormOppositeSide(K));
                    if (!Found || Wt > Wbest) {
                        Found = true;
                        Wbest = Wt;
                        Link = {};
                        Link.M = {X, Y};
                        Link.S = {X + D.X, Y + D.Y};
                        Link.Side = PanormSideCode(K);
                    }
                }
            }
        // A grid of Nx * Ny cells is complete after Nx * Ny - 1 joins, and the next pass ends
        // here.
        if (!Found)
            break;
        // Marked only after the scan, so a pass adds exactly one cell. That cell can be a master
        // from the next pass on, which puts each master ahead of its slaves in Links.
        Grid[size_t(Link.S.X)][size_t(Link.S.Y)].bUsed = true;
        Links.push_back(Link);
    }
}
