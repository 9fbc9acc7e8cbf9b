// The two reducers that make a zoom level from a finer one (by blocks), and the
// moving-average pre-filter of the level-0 copies.
#include "panorama/Panorm2_U.h"

#include "core/Array_L.h"
#include "core/ItemTraits_L.h"
#include "imagebuffer/ImgReduce_L.h"

#include <algorithm>
#include <vector>

namespace {

// Tiles of colour items make no levels.
bool PanormReduceBlocks(int32_t Src, int32_t Dst, TBlockOp Op, int32_t Factor, int32_t Workers)
{
    return !ItemTypeIsColour(ArrGetItemType(Src)) &&
           ImgReduceBlocks(Src, Dst, {.Op = Op, .Kx = Factor, .Ky = Factor, .Workers = Workers});
}

} // namespace

bool PanormReduceResample(int32_t Src, int32_t Dst, int32_t Factor, int32_t Workers)
{
    return PanormReduceBlocks(Src, Dst, TBlockOp::Pick, Factor, Workers);
}

bool PanormReduceSum(int32_t Src, int32_t Dst, int32_t Factor, int32_t Workers)
{
    return PanormReduceBlocks(Src, Dst, TBlockOp::Sum, Factor, Workers);
}

bool PanormPreFilter(int32_t Handle, int32_t Filter, int32_t Radius)
{
    if (Filter != pfLowPass || Radius < 0 || !ArrIsValid(Handle) || ArrGetItemType(Handle) != itFloat64)
        return false;
    const TArrSession Session(Handle, ArrSessionRead | ArrSessionWrite);
    if (!Session.Opened())
        return false;
    const int32_t W = ArrGetWidth(Handle), H = ArrGetHeight(Handle), R = Radius;
    std::vector<double *> Rows(static_cast<size_t>(H));
    for (int32_t Y = 0; Y < H; ++Y)
        if (!(Rows[size_t(Y)] = static_cast<double *>(ArrGetLine(Handle, Y))))
            return false;
    // Every mean over the samples of the window that lie in the array.
    std::vector<double> B(static_cast<size_t>(W));
    for (int32_t Y = 0; Y < H; ++Y) {
        double *Row = Rows[size_t(Y)];
        std::copy(Row, Row + W, B.begin());
        for (int32_t X = 0; X < W; ++X) {
            const int32_t A = std::max(0, X - R), Z = std::min(W - 1, X + R);
            double S = 0;
            for (int32_t I = A; I <= Z; ++I)
                S += B[size_t(I)];
            Row[X] = S / (Z - A + 1);
        }
    }
    // Rows of the horizontal result, kept in a ring before they are
    // overwritten: row i in slot i mod n.
    const int32_t N = 2 * R + 1;
    std::vector<std::vector<double>> Ring(size_t(std::min(N, std::max(H, 1))), std::vector<double>(size_t(W)));
    const size_t Slots = Ring.size();
    int32_t Kept = 0; // rows 0 .. Kept - 1 were copied
    for (int32_t Y = 0; Y < H; ++Y) {
        const int32_t A = std::max(0, Y - R), Z = std::min(H - 1, Y + R);
        for (; Kept <= Z; ++Kept)
            std::copy(Rows[size_t(Kept)], Rows[size_t(Kept)] + W, Ring[size_t(Kept) % Slots].begin());
        double *Row = Rows[size_t(Y)];
        for (int32_t X = 0; X < W; ++X) {
            double S = 0;
            for (int32_t I = A; I <= Z; ++I)
                S += Ring[size_t(I) % Slots][size_t(X)];
            Row[X] = S / (Z - A + 1);
        }
    }
    return true;
}
