// The zoom levels of an align: their sizes and item type, the level buffers
// that hold them ("PNRMBUFF" and the level) and where each level is reduced
// from.
#include "panorama/Panorm2_U.h"

#include "core/Array_L.h"
#include "core/Img_H.h"
#include "core/Memory_L.h"
#include "imagebuffer/ImgBuff_L.h"

#include <memory>

namespace {

// The records of the own level buffers; PnrmLevelImages points at them.
std::vector<std::unique_ptr<tImgBuff>> PnrmOwnLevels;
// The slot storage of the level buffers destroyed last, for the next align's:
// a hundred image records are megabytes, whose fresh pages each align would
// fault in again. Kept up to a bound.
std::vector<tImgArr> PnrmSpareSlots;
constexpr size_t PnrmSpareSlotBytes = size_t(64) << 20;

int32_t FactorOf(const TPnrmScheme &S, int32_t L)
{
    return L >= 0 && size_t(L) < S.arrPnrmZoomLevelsValue.size() ? S.arrPnrmZoomLevelsValue[size_t(L)] : 0;
}

} // namespace

std::vector<TPoint> PanormLevelSizes(TPoint Size0, const TPnrmScheme &Scheme)
{
    std::vector<TPoint> Sizes(size_t(std::max(Scheme.nPnrmZoomLevelNum, 0)));
    for (size_t L = 0; L < Sizes.size(); ++L) {
        const int32_t F = L == 0 ? 1 : FactorOf(Scheme, int32_t(L));
        Sizes[L] = F >= 1 ? TPoint{Size0.X / F, Size0.Y / F} : TPoint{};
    }
    return Sizes;
}

int32_t PanormLevelItemType(const TPnrmScheme &Scheme, int32_t TileType)
{
    if (!Scheme.arrPredFilterList.empty() || Scheme.nPnrmZoomType == pzSumming || TileType == itFloat32)
        return itFloat64;
    return TileType;
}

void PanormLevelSource(const TPnrmScheme &Scheme, int32_t Level, int32_t &Source, int32_t &Factor)
{
    const int32_t F = FactorOf(Scheme, Level), P = FactorOf(Scheme, Level - 1);
    if (P >= 1 && F % P == 0) {
        Source = Level - 1;
        Factor = F / P;
    } else {
        Source = 0;
        Factor = F;
    }
}

// Level buffers First .. Levels - 1, TileTotal images each; Made after each.
bool PanormMakeLevelBuffers(int32_t First, const std::vector<TPoint> &Sizes, int32_t TileTotal, int32_t Type,
                            const std::function<void()> &Made)
{
    for (size_t L = size_t(std::max(First, 0)); L < Sizes.size(); ++L) {
        PnrmOwnLevels.push_back(std::make_unique<tImgBuff>());
        tImgBuff *B = PnrmOwnLevels.back().get();
        if (!PnrmSpareSlots.empty()) {
            B->ImgArr = std::move(PnrmSpareSlots.back());
            PnrmSpareSlots.pop_back();
        } else if (TileTotal > 0) {
            // The first align's records: fresh pages, faulted in fewer times.
            B->ImgArr.reserve(size_t(TileTotal));
            MemAdviseHugePages(B->ImgArr.data(), B->ImgArr.capacity() * sizeof(tImg));
        }
        PnrmLevelImages[L] = B;
        B->AssingServers();
        if (!ImgBuffCreate(B, TileTotal, Sizes[L].X, Sizes[L].Y, QStringLiteral("PNRMBUFF%1").arg(L), Type, false))
            return false;
        // The reduction writes every item of a level from 1 on: its blocks
        // come uncleared now, so that a block given back by an earlier align
        // is not zero-filled only to be overwritten, and fresh pages are
        // first touched by whoever writes them. Level 0's copy reshapes its
        // arrays, which gives them new blocks.
        const bool Reduced = L >= 1 && Sizes[L].X >= 1 && Sizes[L].Y >= 1;
        for (int32_t I = 0; I < TileTotal && I < int32_t(B->ImgArr.size()); ++I) {
            const tImg &S = B->ImgArr[size_t(I)];
            for (const int32_t H : {S.hImgZ, S.hImgX, S.hImgY}) {
                ArrClear(H);
                ArrSetCanBeSwapped(H, true);
            }
            if (Reduced && !ArrAllocUncleared(S.hImgZ))
                return false;
        }
        if (Made)
            Made();
    }
    return true;
}

void PanormFreeLevelBuffers()
{
    if (!PnrmOwnLevels.empty())
        PnrmSpareSlots.clear();
    size_t Kept = 0;
    for (auto &B : PnrmOwnLevels) {
        ImgBuffDestroy(B.get());
        B->ImgArr.clear();
        const size_t Bytes = B->ImgArr.capacity() * sizeof(tImg);
        if (Kept + Bytes <= PnrmSpareSlotBytes) {
            Kept += Bytes;
            PnrmSpareSlots.push_back(std::move(B->ImgArr));
        }
    }
    PnrmOwnLevels.clear();
    PnrmLevelImages.clear();
}
