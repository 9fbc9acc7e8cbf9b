/*
 * Keeps the tables that tie the panorama's grid cells to images of the active buffer, with each
 * tile's size, value range, correction and signature, and the drawing order. A tile's number is
 * row * NxPnrm + column. PanormPlace fills the tables, the other functions read or change them,
 * and PanormReset sets the tile count to 0, which makes functions that need a placed tile refuse.
 * Positions and mount shifts belong to the images rather than the tables, so moves and swaps write
 * them there. PanormStoreSigns has to run before PanormCheckBuffer can tell whether the images are
 * still the same.
 */
#include "panorama/PanormTiles_L.h"

#include "core/Events_H.h"
#include "core/Img_H.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagebuffer/Img_L.h"
#include "services/EventProc_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Msg_L.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

// Guards table access only; the tile may still lie beyond the placed ones, which TilePlaced rules
// out.
bool TileInTable(int32_t Tile)
{
    return Tile >= 0 && Tile < PnrmMaxTiles;
}

bool TilePlaced(int32_t Tile)
{
    return PnrmTileCount > 0 && Tile >= 0 && Tile < std::min(PnrmTileCount, PnrmMaxTiles);
}

void PlaceError(const char *Text)
{
    MsgError({LngTranslate(QString::fromLatin1(Text))});
}

// The screen pixels of the last move that did not make an image pixel.
struct TMoveCarry {
    int32_t Tile = -1, Zoom = 0, X = 0, Y = 0;
} MoveCarry;

// At zoom 4 a drag of 3 moves nothing and carries 3; another 3 makes 6, which moves 1 and carries
// 2. Division truncates toward zero, so the remainder keeps its sign and a drag back cancels it.
// Zoom must not be 0.
int32_t CarriedMove(int32_t Screen, int32_t Zoom, int32_t &Carry)
{
    const int64_t Total = int64_t(Screen) + Carry;
    const int64_t Moved = Total / Zoom;
    Carry = int32_t(Total - Moved * Zoom);
    return int32_t(Moved);
}

} // namespace

intptr_t PanormGetServerID()
{
    const QString Name = QString::fromLatin1(EvtNamePanoramaServer);
    const intptr_t Id = EvtFindServer(Name);
    return Id >= 0 ? Id : EvtRegisterServer(Name);
}

// Tests the same images that PanormPlace would take: the selected ones if there are any, otherwise
// the buffer from its start. The first failed test shows its message and ends the check.
bool PanormCheckPlace(int32_t Nx, int32_t Ny, bool CheckSizes)
{
    const PImgBuffer B = ActImgBuff;
    const int32_t N = B ? ImgBuffGetCount(B) : 0;
    if (N <= 0) {
        PlaceError("<$Buffer is empty!$>");
        return false;
    }
    if (Nx <= 0 || Ny <= 0) {
        PlaceError("<$Illegal size of panorama!$>");
        return false;
    }
    // In 64 bits, because the product of two large grid sides would overflow an int32_t before it
    // could be compared.
    const int64_t D = int64_t(Nx) * Ny;
    if (N < D) {
        PlaceError("<$Not enough images in Buffer!$>");
        return false;
    }
    const int32_t Selected = ImgBuffCountSelected(B, 0);
    // A selection that is too small is refused even if the whole buffer would suffice; no
    // selection at all is fine.
    if (Selected > 0 && Selected < D) {
        PlaceError("<$Not enough Selected images in Buffer!$>");
        return false;
    }
    if (D > PnrmMaxTiles) {
        PlaceError("<$Illegal number of images to place!$>");
        return false;
    }
    if (!CheckSizes)
        return true;
    int32_t RefW = -1, RefH = -1, Seen = 0;
    for (int32_t I = 0; I < N && Seen < D; ++I) {
        if (Selected > 0 && !ImgIsSelected(B, I))
            continue;
        int32_t W = 0, H = 0;
        PanormGetImgSize(I, W, H);
        // The first candidate sets the reference size; a grid of one tile has nothing to compare
        // it with.
        if (Seen++ == 0) {
            RefW = W;
            RefH = H;
            if (D < 2)
                return true;
        } else if (W != RefW || H != RefH) {
            PlaceError("<$Images are not equal-sized!$>");
            ImgBuffSelect(B, I);
            return false;
        }
    }
    return true;
}

// Turns the K-th image into a tile number. Path first gives the cell as if starting at the top
// left: 0 by rows, 1 by columns, 2 and 3 the same with every second line reversed. Corner then
// mirrors it: 1 and 3 flip rows, 2 and 3 flip columns. For a 3 x 2 grid, path 2 and K = 3 the cell
// is column 2, row 1: tile 5 from corner 0, tile 3 from corner 2. Invalid arguments return K
// unchanged.
int32_t PanormTraversal(int32_t K, int32_t Nx, int32_t Ny, int32_t Corner, int32_t Path)
{
    if (Nx <= 0 || Ny <= 0 || Corner < 0 || Corner > 3 || Path < 0 || Path > 3)
        return K;
    int32_t C0 = 0, R0 = 0;
    switch (Path) {
    case 0:
        C0 = K % Nx;
        R0 = K / Nx;
        break;
    case 1:
        C0 = K / Ny;
        R0 = K % Ny;
        break;
    case 2:
        C0 = (K / Nx) % 2 ? Nx - 1 - K % Nx : K % Nx;
        R0 = K / Nx;
        break;
    default:
        C0 = K / Ny;
        R0 = (K / Ny) % 2 ? Ny - 1 - K % Ny : K % Ny;
        break;
    }
    const int32_t C = Corner >= 2 ? Nx - 1 - C0 : C0;
    const int32_t R = Corner == 1 || Corner == 3 ? Ny - 1 - R0 : R0;
    return R * Nx + C;
}

// Rebuilds the tables from the buffer but leaves the images' positions and the stored signatures
// alone; a caller that needs those fresh must set them itself.
void PanormPlace(int32_t Nx, int32_t Ny, int32_t Corner, int32_t Path)
{
    const PImgBuffer B = ActImgBuff;
    const int64_t D = int64_t(Nx) * Ny;
    // Nx + Ny is limited as well because PnrmGridSize holds the column widths and the row heights
    // in one table: a single row of PnrmMaxTiles tiles would need one entry too many.
    if (!B || Nx <= 0 || Ny <= 0 || D > PnrmMaxTiles || Nx + Ny > PnrmMaxTiles)
        return;
    NxPnrm = Nx;
    NyPnrm = Ny;
    const int32_t N = ImgBuffGetCount(B);
    const bool OnlySelected = ImgBuffCountSelected(B, 0) > 0;
    PnrmTileImg.fill(-1);
    int32_t K = 0;
    for (int32_t I = 0; I < N && K < D; ++I) {
        if (OnlySelected && !ImgIsSelected(B, I))
            continue;
        // K advances only for images that are taken, so skipped ones leave no gaps in the grid.
        const int32_t T = PanormTraversal(K++, Nx, Ny, Corner, Path);
        if (TileInTable(T))
            PnrmTileImg[size_t(T)] = I;
    }
    if (N > 0) {
        // The grid size is stored with the buffer's first image, whether or not that image is a
        // tile.
        B->ImgArr[0].FileHdrImg.WidthPnrm = Nx;
        B->ImgArr[0].FileHdrImg.HeightPnrm = Ny;
    }
    if (PnrmBitmap.isNull())
        PnrmBitmap = QImage(1, 1, QImage::Format_RGB32);
    PnrmTileCount = int32_t(D);
    for (int32_t T = 0; T < PnrmTileCount; ++T) {
        PnrmTileCorrLow[size_t(T)] = PnrmTileCorrHigh[size_t(T)] = 0;
        PnrmDrawOrder[size_t(T)] = T;
        int32_t W = 0, H = 0;
        PanormGetImgSize(PnrmTileImg[size_t(T)], W, H);
        PnrmTileRects[size_t(T)].Width = W;
        PnrmTileRects[size_t(T)].Height = H;
        PnrmTileSize[size_t(T)] = {W, H};
    }
    // Each column is as wide as its widest tile and each row as high as its highest. In a 3 x 2
    // grid entries 0 to 2 are widths and 3 and 4 are heights.
    std::fill(PnrmGridSize.begin(), PnrmGridSize.begin() + Nx + Ny, 0);
    for (int32_t R = 0; R < Ny; ++R)
        for (int32_t C = 0; C < Nx; ++C) {
            const TPoint &S = PnrmTileSize[size_t(R * Nx + C)];
            PnrmGridSize[size_t(C)] = std::max(PnrmGridSize[size_t(C)], S.X);
            PnrmGridSize[size_t(Nx + R)] = std::max(PnrmGridSize[size_t(Nx + R)], S.Y);
        }
    for (int32_t T = 0; T < PnrmTileCount; ++T)
        PanormBringToFront(T);
    for (int32_t T = 0; T < PnrmTileCount; ++T) {
        const int32_t I = PnrmTileImg[size_t(T)];
        double Min = 0, Max = 0, Mean = 0;
        if (ImgIndexValid(B, I)) {
            ImgGetMinMaxMean(B, I, Min, Max, Mean);
            // No spread and a zero mean are taken to mean that the statistics were not computed
            // yet; an image that really is all zero merely has them computed again.
            if (std::fabs(Max - Min) <= 1e-12 && std::fabs(Mean) <= 1e-12) {
                ImgUpdateStat(B, I);
                ImgGetMinMaxMean(B, I, Min, Max, Mean);
            }
        }
        PnrmTileRange[size_t(T)] = {Min, Max};
        PnrmTileCorrLow[size_t(T)] = PnrmTileCorrHigh[size_t(T)] = 0;
    }
    // The panorama range starts as the visible range of the buffer's active image, or as 0..0 when
    // there is none.
    double Lo = 0, Hi = 0;
    if (ImgIndexValid(B, B->iActImg))
        ImgGetVisRange(B, B->iActImg, Lo, Hi);
    PanormSetRange(Lo, Hi);
}

void PanormReset()
{
    PnrmDrawOrder.fill(-1);
    PnrmTileCount = 0;
    PnrmBitmap = QImage();
    // Runs over the grid rather than the tile count, which is already 0 here; the clamp keeps any
    // grid size within the tables.
    const int64_t D = std::clamp<int64_t>(int64_t(NxPnrm) * NyPnrm, 0, PnrmMaxTiles);
    for (int64_t T = 0; T < D; ++T) {
        PnrmTileSign[size_t(T)].clear();
        PnrmTileCorrLow[size_t(T)] = PnrmTileCorrHigh[size_t(T)] = 0;
        PnrmTileImg[size_t(T)] = -1;
    }
    PnrmPairTile = -1;
    MoveCarry = {};
}

// The signature is the upper-case path, "::" and the bit pattern of the image's time in
// hexadecimal, padded with zeros to 64 characters. Using the bits makes any change of the time
// show, where a rounded decimal could hide it: 1.0 ends in 3FF0000000000000.
bool PanormTileSign(int32_t Tile, QString &Sign)
{
    Sign.clear();
    if (!TileInTable(Tile) || !ImgIndexValid(ActImgBuff, PnrmTileImg[size_t(Tile)]))
        return false;
    const int32_t I = PnrmTileImg[size_t(Tile)];
    uint64_t Bits = 0;
    const double Time = ActImgBuff->ImgArr[size_t(I)].DataHdrImg.DateTime;
    // memcpy reads the double's bits without breaking the aliasing rules.
    std::memcpy(&Bits, &Time, sizeof Bits);
    Sign = ImgGetFilePathName(ActImgBuff, I).toUpper() + QStringLiteral("::") +
           QStringLiteral("%1").arg(Bits, 64, 16, QLatin1Char('0')).toUpper();
    return !Sign.isEmpty();
}

// Entries past the placed tiles are emptied so that no signature of an earlier, larger grid
// remains. A tile without a valid image gets an empty one.
void PanormStoreSigns()
{
    for (int32_t T = 0; T < PnrmMaxTiles; ++T)
        if (T < PnrmTileCount)
            PanormTileSign(T, PnrmTileSign[size_t(T)]);
        else
            PnrmTileSign[size_t(T)].clear();
}

// 0 for equal signatures, 2 for the same file with another time, 1 for different files.
// "A.TIF::01" against "a.tif::02" gives 2, since case does not count.
int32_t PanormCompareSign(const QString &A, const QString &B)
{
    if (A.compare(B, Qt::CaseInsensitive) == 0)
        return 0;
    const QString Sep = QStringLiteral("::");
    const int32_t PA = int32_t(A.indexOf(Sep)), PB = int32_t(B.indexOf(Sep));
    const QString FA = PA < 0 ? A : A.left(PA), FB = PB < 0 ? B : B.left(PB);
    return FA.compare(FB, Qt::CaseInsensitive) == 0 ? 2 : 1;
}

bool PanormCheckBuffer(bool UpdateRange, bool ShowMessage)
{
    bool Result = true;
    for (int32_t T = 0; T < std::min(PnrmTileCount, PnrmMaxTiles); ++T) {
        QString Sign;
        if (!PanormTileSign(T, Sign))
            break;
        const int32_t Cmp = PanormCompareSign(Sign, PnrmTileSign[size_t(T)]);
        if (Cmp == 1) {
            Result = false;
            break;
        }
        // The same file with a new time is accepted: its signature replaces the stored one, so the
        // next check finds it equal. The corrections are percentages of the old range, so they are
        // dropped together with it.
        if (Cmp == 2) {
            PnrmTileSign[size_t(T)] = Sign;
            if (UpdateRange) {
                double Min = 0, Max = 0, Mean = 0;
                ImgGetMinMaxMean(ActImgBuff, PnrmTileImg[size_t(T)], Min, Max, Mean);
                PnrmTileRange[size_t(T)] = {Min, Max};
                PnrmTileCorrLow[size_t(T)] = PnrmTileCorrHigh[size_t(T)] = 0;
            }
        }
    }
    if (!Result && ShowMessage)
        PlaceError("<$Buffer was changed!!!\nPlace images again, please$>");
    return Result;
}

// Gives -1 for a tile that is not placed; callers pass that on to ImgIndexValid instead of testing
// the tile themselves.
int32_t PanormTileImage(int32_t Tile)
{
    return TilePlaced(Tile) ? PnrmTileImg[size_t(Tile)] : -1;
}

int32_t PanormCurTileImage()
{
    return PanormTileImage(PnrmCurTile);
}

int32_t PanormFindTile(int32_t ImgIndex)
{
    if (!ImgIndexValid(ActImgBuff, ImgIndex))
        return -1;
    for (int32_t T = 0; T < std::min(PnrmTileCount, PnrmMaxTiles); ++T)
        if (PnrmTileImg[size_t(T)] == ImgIndex)
            return T;
    return -1;
}

void PanormGetImgPos(int32_t ImgIndex, int32_t &X, int32_t &Y)
{
    X = Y = 0;
    if (ImgIndexValid(ActImgBuff, ImgIndex)) {
        X = ActImgBuff->ImgArr[size_t(ImgIndex)].DataHdrImg.PnrmX;
        Y = ActImgBuff->ImgArr[size_t(ImgIndex)].DataHdrImg.PnrmY;
    }
}

void PanormSetImgPos(int32_t ImgIndex, int32_t X, int32_t Y)
{
    if (ImgIndexValid(ActImgBuff, ImgIndex)) {
        ActImgBuff->ImgArr[size_t(ImgIndex)].DataHdrImg.PnrmX = X;
        ActImgBuff->ImgArr[size_t(ImgIndex)].DataHdrImg.PnrmY = Y;
    }
}

bool PanormGetImgSize(int32_t ImgIndex, int32_t &W, int32_t &H)
{
    W = H = 0;
    if (!ImgIndexValid(ActImgBuff, ImgIndex))
        return false;
    if (!ImgGetSize(ActImgBuff, ImgIndex, W, H)) {
        // Cleared again so that a failed call cannot leave half a size behind.
        W = H = 0;
        return false;
    }
    return true;
}

void PanormGetTileSize(int32_t Tile, int32_t &W, int32_t &H)
{
    W = H = 0;
    if (TileInTable(Tile)) {
        W = PnrmTileSize[size_t(Tile)].X;
        H = PnrmTileSize[size_t(Tile)].Y;
    }
}

// Sums the sizes of the cells before this one: with widths 100, 120 and 90, column 2 starts at X =
// 220. Col is held to NxPnrm because the row heights follow the widths in the same table.
void PanormCellOrigin(int32_t Col, int32_t Row, int32_t &X, int32_t &Y)
{
    X = Y = 0;
    for (int32_t C = 0; C < std::min(Col, NxPnrm) && C < PnrmMaxTiles; ++C)
        X += PnrmGridSize[size_t(C)];
    for (int32_t R = 0; R < Row && NxPnrm + R < PnrmMaxTiles; ++R)
        Y += PnrmGridSize[size_t(NxPnrm + R)];
}

void PanormCellSize(int32_t Col, int32_t Row, int32_t &W, int32_t &H)
{
    W = Col >= 0 && Col < PnrmMaxTiles ? PnrmGridSize[size_t(Col)] : 0;
    H = Row >= 0 && NxPnrm + Row < PnrmMaxTiles ? PnrmGridSize[size_t(NxPnrm + Row)] : 0;
}

// The cell's origin plus the image's mount shift: an origin of 220 with a shift of -15 gives 205.
// Without a valid image the bare origin remains.
void PanormTilePos(int32_t Tile, int32_t &X, int32_t &Y)
{
    X = Y = 0;
    if (NxPnrm <= 0 || Tile < 0)
        return;
    PanormCellOrigin(Tile % NxPnrm, Tile / NxPnrm, X, Y);
    const int32_t I = TileInTable(Tile) ? PnrmTileImg[size_t(Tile)] : -1;
    if (ImgIndexValid(ActImgBuff, I)) {
        int32_t SX = 0, SY = 0;
        ImgGetMountShift(ActImgBuff, I, SX, SY);
        X += SX;
        Y += SY;
    }
}

// A negative zoom is a reduction: at -4 a coordinate of 100 becomes 25, at 2 it becomes 200.
void PanormZoomToView(int32_t Zoom, int32_t &X, int32_t &Y)
{
    if (Zoom < 0) {
        X /= -Zoom;
        Y /= -Zoom;
    } else {
        X *= Zoom;
        Y *= Zoom;
    }
}

// Reverses PanormZoomToView except for what integer division drops: at -4, 103 goes to 25 and
// comes back as 100. Zoom 0 leaves the values unchanged instead of dividing by it.
void PanormZoomToImage(int32_t Zoom, int32_t &X, int32_t &Y)
{
    if (Zoom < 0) {
        X *= -Zoom;
        Y *= -Zoom;
    } else if (Zoom > 0) {
        X /= Zoom;
        Y /= Zoom;
    }
}

void PanormMakeTileRect(TPnrmTileRect &R, int32_t Left, int32_t Top, int32_t Width, int32_t Height)
{
    R.Left = Left;
    R.Top = Top;
    R.Width = Width;
    R.Height = Height;
    // Right and bottom are inclusive here, unlike in PanormGetBounds: Left 10 and Width 100 end at
    // 109.
    R.Rect = {Left, Top, Left + Width - 1, Top + Height - 1};
}

// DX and DY are screen pixels. The stored position and the mount shift change by the same amount,
// which keeps the stitch and the cell-based layout in step.
void PanormMoveTile(int32_t Tile, int32_t DX, int32_t DY)
{
    if ((DX == 0 && DY == 0) || !TilePlaced(Tile))
        return;
    if (ZoomPnrm > 1) {
        // A drag of fewer screen pixels than the zoom still counts, once the
        // drags of the tile add up to an image pixel.
        if (MoveCarry.Tile != Tile || MoveCarry.Zoom != ZoomPnrm)
            MoveCarry = {Tile, ZoomPnrm, 0, 0};
        DX = CarriedMove(DX, ZoomPnrm, MoveCarry.X);
        DY = CarriedMove(DY, ZoomPnrm, MoveCarry.Y);
    } else {
        // In a reduced view each screen pixel covers several image pixels: 3 pixels at zoom -4
        // move the tile by 12. Zooms of 0, 1 and -1 move it one for one.
        const int32_t K = std::max(1, std::abs(ZoomPnrm));
        DX *= K;
        DY *= K;
    }
    const int32_t I = PnrmTileImg[size_t(Tile)];
    // Tested again because a small drag may have gone entirely into the carry.
    if (!ImgIndexValid(ActImgBuff, I) || (DX == 0 && DY == 0))
        return;
    int32_t X = 0, Y = 0, SX = 0, SY = 0;
    PanormGetImgPos(I, X, Y);
    PanormSetImgPos(I, X + DX, Y + DY);
    ImgGetMountShift(ActImgBuff, I, SX, SY);
    ImgSetMountShift(ActImgBuff, I, SX + DX, SY + DY);
}

// The last entry is drawn last and so lies on top. Rotating keeps the order of the others: 0 1 2 3
// with tile 1 becomes 0 2 3 1. A tile missing from the order replaces the last entry.
void PanormBringToFront(int32_t Tile)
{
    if (!TilePlaced(Tile))
        return;
    const int32_t N = PnrmTileCount;
    auto First = PnrmDrawOrder.begin(), Last = First + N;
    auto At = std::find(First, Last, Tile);
    if (At != Last)
        std::rotate(At, At + 1, Last);
    PnrmDrawOrder[size_t(N - 1)] = Tile;
}

// The mirror of PanormBringToFront: 0 1 2 3 with tile 2 becomes 2 0 1 3. For a missing tile the
// rotation does nothing and the first entry is replaced.
void PanormSendToBack(int32_t Tile)
{
    if (!TilePlaced(Tile))
        return;
    auto First = PnrmDrawOrder.begin(), Last = First + PnrmTileCount;
    auto At = std::find(First, Last, Tile);
    if (At == Last)
        At = First;
    std::rotate(First, At, At + 1);
    PnrmDrawOrder[0] = Tile;
}

// 0 is the back and the tile count less 1 the front; -1 means not placed or not in the order.
int32_t PanormDrawPos(int32_t Tile)
{
    if (!TilePlaced(Tile))
        return -1;
    auto First = PnrmDrawOrder.begin(), Last = First + PnrmTileCount;
    auto At = std::find(First, Last, Tile);
    return At == Last ? -1 : int32_t(At - First);
}

void PanormSwapTiles(int32_t A, int32_t B)
{
    if (A == B || !TileInTable(A) || !TileInTable(B))
        return;
    const size_t a = size_t(A), b = size_t(B);
    std::swap(PnrmDrawOrder[a], PnrmDrawOrder[b]);
    std::swap(PnrmTileImg[a], PnrmTileImg[b]);
    std::swap(PnrmTileCorrLow[a], PnrmTileCorrLow[b]);
    std::swap(PnrmTileCorrHigh[a], PnrmTileCorrHigh[b]);
    std::swap(PnrmTileRange[a], PnrmTileRange[b]);
    std::swap(PnrmTileSign[a], PnrmTileSign[b]);
    // The table entries are already exchanged, so IA is the image that came from B. Exchanging
    // shifts and positions between the images gives each the place of the one it replaces; the
    // places themselves stay put.
    const int32_t IA = PnrmTileImg[a], IB = PnrmTileImg[b];
    if (!ImgIndexValid(ActImgBuff, IA) || !ImgIndexValid(ActImgBuff, IB))
        return;
    int32_t AX = 0, AY = 0, BX = 0, BY = 0;
    ImgGetMountShift(ActImgBuff, IA, AX, AY);
    ImgGetMountShift(ActImgBuff, IB, BX, BY);
    ImgSetMountShift(ActImgBuff, IA, BX, BY);
    ImgSetMountShift(ActImgBuff, IB, AX, AY);
    PanormGetImgPos(IA, AX, AY);
    PanormGetImgPos(IB, BX, BY);
    PanormSetImgPos(IA, BX, BY);
    PanormSetImgPos(IB, AX, AY);
}

// Accepts only a direct neighbour of the current tile; any other tile clears the pair. With three
// columns, tiles 2 and 3 have consecutive numbers but lie 2 columns and 1 row apart, which sums to
// 3 and is refused.
void PanormSetPairTile(int32_t Tile)
{
    PnrmPairTile = -1;
    if (Tile == PnrmCurTile || Tile < 0 || PnrmCurTile < 0 || NxPnrm <= 0)
        return;
    const int32_t Dc = std::abs((Tile + NxPnrm) % NxPnrm - (PnrmCurTile + NxPnrm) % NxPnrm);
    const int32_t Dr = std::abs(Tile / NxPnrm - PnrmCurTile / NxPnrm);
    if (Dc + Dr == 1)
        PnrmPairTile = Tile;
}

void PanormClearPairTile()
{
    PnrmPairTile = -1;
}

int32_t PanormGetPairTile()
{
    return PnrmPairTile;
}

void PanormPostActivate(int32_t ImgIndex)
{
    if (ImgIndex == -1)
        return;
    // The server is looked up on first use and its ID kept for later calls.
    if (EvtPanoramaServerID < 0)
        EvtPanoramaServerID = PanormGetServerID();
    EvtPost(EvtPanoramaServerID, EvtPanActivateTile, EvtBufPrm(ActImgBuff), ImgIndex);
}

// PanormStitch maps each tile's corrected range onto this one, and its low end fills the uncovered
// area.
void PanormSetRange(double Low, double High)
{
    PnrmRangeLow = Low;
    PnrmRangeHigh = High;
}

void PanormGetRange(double &Low, double &High)
{
    Low = PnrmRangeLow;
    High = PnrmRangeHigh;
}

void PanormGetTileRange(int32_t Tile, double &Low, double &High)
{
    Low = High = 0;
    if (TileInTable(Tile)) {
        Low = PnrmTileRange[size_t(Tile)].Low;
        High = PnrmTileRange[size_t(Tile)].High;
    }
}

void PanormSetTileRange(int32_t Tile, double Low, double High)
{
    if (TileInTable(Tile))
        PnrmTileRange[size_t(Tile)] = {Low, High};
}

void PanormGetTileCorr(int32_t Tile, double &LowPct, double &HighPct)
{
    LowPct = HighPct = 0;
    if (TileInTable(Tile)) {
        LowPct = PnrmTileCorrLow[size_t(Tile)];
        HighPct = PnrmTileCorrHigh[size_t(Tile)];
    }
}

// Percentages of the tile's range, where 0 and 0 mean no correction. They are stored as float, so
// PanormGetTileCorr may return a slightly different value than was set.
void PanormSetTileCorr(int32_t Tile, double LowPct, double HighPct)
{
    if (TileInTable(Tile)) {
        PnrmTileCorrLow[size_t(Tile)] = float(LowPct);
        PnrmTileCorrHigh[size_t(Tile)] = float(HighPct);
    }
}
