// The merge results turned into mount shifts along the chain, with the
// align log's line per link.
#include "panorama/Panorm2_U.h"

#include "core/Array_L.h"
#include "core/Format_L.h"
#include "core/Img_H.h"
#include "imagebuffer/ImgProp_L.h"
#include "panorama/Panorm_H.h"
#include "panorama/PanormQuality_L.h"
#include "panorama/PanormStitch_L.h"

#include <algorithm>
#include <limits>

namespace {

QString MergeSideName(int32_t Side)
{
    static const char *const Names[4] = {"Left", "Top", "Right", "Bottom"};
    return Side >= 0 && Side < 4 ? QString::fromLatin1(Names[Side]) : QString();
}

// P.X is the column and P.Y the row, while PnrmItems is indexed by row first. A position outside
// the grid gives nullptr, and the caller then skips the link.
const TPnrmItem *ItemAt(TPoint P)
{
    if (P.X < 0 || P.Y < 0 || size_t(P.Y) >= PnrmItems.size() || size_t(P.X) >= PnrmItems[size_t(P.Y)].size())
        return nullptr;
    return &PnrmItems[size_t(P.Y)][size_t(P.X)];
}

// A missing entry reads as 0.0, so the log line can be written even when a contrast list is short.
double EntryAt(const std::vector<double> &V, int32_t K)
{
    return K >= 0 && size_t(K) < V.size() ? V[size_t(K)] : 0.0;
}

// How well the tiles' own pixels agree where the link's shift lays them.
double LinkQuality(const TContrastChainItem &Link, int32_t MI, int32_t SI, TPoint Shift)
{
    // The left or upper tile is passed first whichever of the two is the master, because Shift
    // runs from that tile to the other.
    const bool SlaveFirst = Link.MergeSide == PnrmSideLeft || Link.MergeSide == PnrmSideTop;
    const int32_t HA = ImgGetDataHandle(ActImgBuff, SlaveFirst ? SI : MI);
    const int32_t HB = ImgGetDataHandle(ActImgBuff, SlaveFirst ? MI : SI);
    TArrSessions Sessions;
    if (!Sessions.Open({HA, HB}, -1))
        return std::numeric_limits<double>::quiet_NaN();
    return PanormMatchQuality(HA, HB, Shift);
}

} // namespace

// Walks the links in chain order, since a slave's shift is its master's current shift plus the
// link's offset; a link handled before its master is placed would build on a stale value. Placed
// holds the shifts from before the run by tile number.
void PanormPlaceAlongChain(int32_t W, int32_t H, const std::vector<TPoint> &Placed)
{
    PnrmPoorLinks.clear();
    const auto PlacedAt = [&](int32_t T) { return size_t(T) < Placed.size() ? Placed[size_t(T)] : TPoint{}; };
    int32_t Root = -1;
    const bool Mult = PnrmCurScheme && PnrmCurScheme->PnrmContrastCoeffsType == ccMult;
    const QString Fmt = Mult ? QStringLiteral("%.2d) %.2d ==> %.2d (%6s) <(1+%f) * (1+%f) = %f> {%d : %d} [%d : %f]")
                             : QStringLiteral("%.2d) %.2d ==> %.2d (%6s) <%f + %f = %f> {%d : %d} [%d : %f]");
    for (size_t K = 0; K < PnrmAlignChain.size(); ++K) {
        const TContrastChainItem &Link = PnrmAlignChain[K];
        const TPnrmItem *M = ItemAt(Link.MasterPos), *S = ItemAt(Link.SlavePos);
        if (!M || !S)
            continue;
        const int32_t Mt = Link.MasterPos.Y * NxPnrm + Link.MasterPos.X;
        const int32_t St = Link.SlavePos.Y * NxPnrm + Link.SlavePos.X;
        if (Mt < 0 || St < 0 || Mt >= PnrmMaxTiles || St >= PnrmMaxTiles)
            continue;
        const int32_t MI = PnrmTileImg[size_t(Mt)], SI = PnrmTileImg[size_t(St)];
        int32_t DX = S->Shift.X, DY = S->Shift.Y;
        // Turns the offset between the tiles into the slave's deviation from the grid, seen from
        // the master. With W 1000 and a Shift of (930, 4), a slave on the right gets (-70, 4) and
        // one on the left (70, -4); Bottom and Top do the same with H.
        switch (Link.MergeSide) {
        case PnrmSideRight:
            DX -= W;
            break;
        case PnrmSideLeft:
            DX = W - DX, DY = -DY;
            break;
        case PnrmSideBottom:
            DY -= H;
            break;
        case PnrmSideTop:
            DX = -DX, DY = H - DY;
            break;
        default:
            continue;
        }
        if (ImgIndexValid(ActImgBuff, MI) && ImgIndexValid(ActImgBuff, SI)) {
            // The master of the first link with two valid images is the reference for the final
            // move below.
            if (Root < 0)
                Root = Mt;
            const double Q = LinkQuality(Link, MI, SI, S->Shift);
            // A poor match drops the measured offset and keeps the distance the two tiles had
            // before the run.
            if (PanormMatchIsPoor(Q)) {
                PnrmPoorLinks.push_back({MI, SI, Q});
                DX = PlacedAt(St).X - PlacedAt(Mt).X;
                DY = PlacedAt(St).Y - PlacedAt(Mt).Y;
            }
            int32_t MX = 0, MY = 0;
            ImgGetMountShift(ActImgBuff, MI, MX, MY);
            ImgSetMountShift(ActImgBuff, SI, MX + DX, MY + DY);
        }
        const int32_t O = PanormOppositeSide(Link.MergeSide);
        // The log shows RawShift, so a poor link is still listed with its measured shift and not
        // with the one used.
        PnrmAlignLog.append(Format(Fmt, int32_t(K + 1), MI + 1, SI + 1, MergeSideName(Link.MergeSide),
                                   EntryAt(M->ContrastInfo, Link.MergeSide), EntryAt(S->ContrastInfo, O),
                                   EntryAt(M->ContrastSum, Link.MergeSide), Link.RawShift.X, Link.RawShift.Y,
                                   Link.nMergeArea, Link.dMergeCoeff));
        PanormFixOverlapOrder(Mt, St);
    }
    if (PnrmPoorLinks.empty() || Root < 0)
        return;
    // Moves the whole panorama by the root's old shift, so tiles kept by poor links return to
    // their old places. With the root once at (10, 5) and its slave at (-60, 8), the poor link
    // gives (-70, 3) and this step brings the slave back to (-60, 8).
    const TPoint R = PlacedAt(Root);
    for (int32_t T = 0; T < std::min(NxPnrm * NyPnrm, PnrmMaxTiles); ++T) {
        const int32_t I = PnrmTileImg[size_t(T)];
        int32_t X = 0, Y = 0;
        if (!ImgIndexValid(ActImgBuff, I))
            continue;
        ImgGetMountShift(ActImgBuff, I, X, Y);
        ImgSetMountShift(ActImgBuff, I, X + R.X, Y + R.Y);
    }
}
