// The panorama view's geometry and texts, the check of the placement, the
// placement and the edits of the window, the old align and the
// equalisation as the window runs them.
#include "panorama/Panorm_U.h"

#include "core/Events_H.h"
#include "core/Format_L.h"
#include "core/Img_H.h"
#include "files/ImgFile_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagebuffer/Img_L.h"
#include "panorama/Panorm2_U.h"
#include "panorama/PanormAlign_L.h"
#include "panorama/PanormConfig_L.h"
#include "panorama/PanormLevel_L.h"
#include "panorama/PanormMatch_L.h"
#include "panorama/PanormQuality_L.h"
#include "panorama/PanormStitch_L.h"
#include "panorama/PanormTiles_L.h"
#include "services/EventProc_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Mouse_L.h"
#include "services/Msg_L.h"

#include <QtCore/QElapsedTimer>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

// Null while no window exists, so the code here tests it, directly or through PanormIsVisible,
// before calling it.
IPanormWindow *PanormWindow = nullptr;
bool PnrmChronometer = false, PnrmPlaneShading = false, PnrmResetOnPlace = false, PnrmAutoMode = false;
int32_t PnrmMedianMinMax = 0;
// A switch read as zero or nonzero: -1 means on, so test it for nonzero and do not compare it with
// 1 or true.
int32_t PnrmShowNumbers = -1;

namespace {

// Loops over tiles take their end from here, which keeps them inside the per-tile arrays whatever
// value PnrmTileCount holds.
int32_t Placed()
{
    return std::clamp(PnrmTileCount, 0, PnrmMaxTiles);
}

QString Tr(const char *Text)
{
    return LngTranslate(QString::fromLatin1(Text));
}

// The pair tile is cleared on every way out.
struct TClearPairOnExit {
    ~TClearPairOnExit() { PanormClearPairTile(); }
};

} // namespace

// ---- the view ------------------------------------------------------------------------

void PanormSetTileRect(int32_t Tile, bool KeepPosition)
{
    if (Tile < 0 || Tile >= Placed())
        return;
    int32_t W = 0, H = 0, X = 0, Y = 0;
    PanormGetTileSize(Tile, W, H);
    PanormZoomToView(ZoomPnrm, W, H);
    const int32_t I = PnrmTileImg[size_t(Tile)];
    // A kept position is read back from the image. Otherwise it is worked out from the cell and
    // the shift and stored, so shift changes show after a call with false, while a hand-moved
    // position survives a call with true.
    if (KeepPosition) {
        PanormGetImgPos(I, X, Y);
    } else {
        PanormTilePos(Tile, X, Y);
        PanormSetImgPos(I, X, Y);
    }
    // Zoomed after the position was stored: the image keeps image pixels, and just the rectangle
    // is in view pixels. Swapping the two steps would make stored positions depend on the zoom.
    PanormZoomToView(ZoomPnrm, X, Y);
    PanormMakeTileRect(PnrmTileRects[size_t(Tile)], X, Y, W, H);
}

bool PanormGetViewBounds(TRect &Bounds)
{
    Bounds = {0, 0, -1, -1};
    for (int32_t T = 0; T < Placed(); ++T) {
        const TRect &R = PnrmTileRects[size_t(T)].Rect;
        // The first tile replaces the empty marker instead of being merged with it. Merged, tiles
        // starting at 100 would give a Left of 0, since the marker's corner would count as a tile.
        if (T == 0) {
            Bounds = R;
            continue;
        }
        Bounds.Left = std::min(Bounds.Left, R.Left);
        Bounds.Top = std::min(Bounds.Top, R.Top);
        Bounds.Right = std::max(Bounds.Right, R.Right);
        Bounds.Bottom = std::max(Bounds.Bottom, R.Bottom);
    }
    // The edges are inclusive, so a difference of 0 is one pixel. The marker gives -1 and fails as
    // well.
    return Bounds.Right - Bounds.Left > 0 && Bounds.Bottom - Bounds.Top > 0;
}

TPoint PanormScrollSize()
{
    TRect B;
    if (!PanormGetViewBounds(B))
        return {10, 10};
    return {B.Right - B.Left + 1, B.Bottom - B.Top + 1};
}

QString PanormCaption()
{
    // A negative number prints its own sign; the other format adds the plus.
    return ZoomPnrm < 0 ? Format(Tr("<$Panorama [zoom: %d]$>"), ZoomPnrm)
                        : Format(Tr("<$Panorama [zoom: +%d]$>"), ZoomPnrm);
}

TPanormStatusTexts PanormStatusTexts()
{
    TPanormStatusTexts S;
    const QString Index = LngTranslate(QStringLiteral("<$Index$>"), QStringLiteral("PanoramForm")) + QLatin1Char(':');
    const int32_t I = PanormCurTileImage();
    if (I < 0) {
        S.X = QStringLiteral("X:");
        S.Y = QStringLiteral("Y:");
        S.Index = Index;
    } else {
        int32_t X = 0, Y = 0;
        PanormGetImgPos(I, X, Y);
        S.X = QStringLiteral("X:") + QString::number(X);
        S.Y = QStringLiteral("Y:") + QString::number(Y);
        // Images are counted from 0 inside and shown from 1, as on the tile labels.
        S.Index = Index + QString::number(I + 1);
    }
    TRect Full, Crop;
    PanormGetBounds(Full, Crop);
    // Held at 0 so that bounds without extent do not show a negative size.
    S.Bounds = Format(Tr("<$Bound size(Width: %d; Height: %d)$>"), std::max(0, Full.Right - Full.Left),
                      std::max(0, Full.Bottom - Full.Top));
    return S;
}

bool PanormTileAt(int32_t &Tile, int32_t X, int32_t Y)
{
    Tile = -1;
    // Tiles are painted in ascending drawing order, so the last entry lies on top. Searching
    // backwards finds the tile seen at the point where several overlap.
    for (int32_t K = Placed() - 1; K >= 0; --K) {
        const int32_t T = PnrmDrawOrder[size_t(K)];
        if (T < 0 || T >= PnrmMaxTiles)
            continue;
        const TRect &R = PnrmTileRects[size_t(T)].Rect;
        if (X >= R.Left && X <= R.Right && Y >= R.Top && Y <= R.Bottom) {
            Tile = T;
            return true;
        }
    }
    return false;
}

// The rectangles are rebuilt even without a window. They come before the window calls because the
// scroll size and the painting are taken from them.
void PanormRebuildView(bool KeepPositions)
{
    if (PnrmTileCount < 1)
        return;
    for (int32_t T = 0; T < Placed(); ++T)
        PanormSetTileRect(T, KeepPositions);
    if (!PanormWindow)
        return;
    PanormWindow->UpdateCaption();
    PanormUpdateStatus(false);
    PanormWindow->UpdateScrollRange();
    PanormRedraw(-1);
}

void PanormUpdateStatus(bool WithGrid)
{
    if (!PanormWindow)
        return;
    // This writes the shared setting itself, not a copy for display, so an overlap outside 0 to 30
    // stays corrected for later users.
    Overlapping = std::clamp(Overlapping, 0, 30);
    PanormWindow->UpdateStatus(WithGrid);
}

void PanormRedraw(int32_t Tile)
{
    if (PanormIsVisible())
        PanormWindow->Redraw(Tile);
}

bool PanormIsVisible()
{
    return PanormWindow && PanormWindow->IsShown();
}

void PanormSelectImage(int32_t ImgIndex)
{
    if (!PanormIsVisible())
        return;
    const int32_t T = PanormFindTile(ImgIndex);
    if (T < 0)
        return;
    // Compared before PnrmCurTile is overwritten; afterwards the two would be equal and the labels
    // would keep the old colours.
    const bool Changed = T != PnrmCurTile;
    PnrmCurTile = T;
    PanormUpdateStatus(false);
    // The labels show the active tile; they are drawn with any tile.
    if (Changed && PnrmShowNumbers)
        PanormRedraw(T);
}

void PanormUpdateImage(int32_t ImgIndex)
{
    const PImgBuffer B = ActImgBuff;
    if (!PanormIsVisible() || !ImgIndexValid(B, ImgIndex))
        return;
    // Every image's change comes here: the check, whose failure has side
    // effects, only for an image the view shows.
    const int32_t T = PanormFindTile(ImgIndex);
    if (T < 0 || !PanormCheck(false, false, true))
        return;
    ImgUpdateDisplayRange(B, ImgIndex, false);
    PanormTileSign(T, PnrmTileSign[size_t(T)]);
    PanormWindow->UpdateScrollRange();
    double Min = 0, Max = 0, Mean = 0;
    ImgGetMinMaxMean(B, ImgIndex, Min, Max, Mean);
    // Equal minimum and maximum with a mean of 0 is taken as cleared statistics. A wholly black
    // image looks the same and is merely computed again.
    if (std::fabs(Max - Min) <= 1e-6 && std::fabs(Mean) <= 1e-6) {
        ImgSetStatDefined(B, ImgIndex, false);
        ImgUpdateStat(B, ImgIndex);
    }
    PanormRedraw(T);
}

// The scale has neither 0 nor -1: stepping in from -2 gives 1, and stepping out from 1 gives -2.
// At the ends, and for a code that is not in the table, Zoom comes back unchanged.
int32_t PanormZoomNext(int32_t Zoom, bool In)
{
    // Each code and the next one in.
    constexpr int32_t Scale[] = {-32, -16, -8, -4, -2, 1, 2, 4, 8, 16, 32};
    constexpr int32_t N = int32_t(std::size(Scale));
    for (int32_t K = 0; K < N; ++K)
        if (Scale[K] == Zoom) {
            const int32_t Next = In ? K + 1 : K - 1;
            return Next >= 0 && Next < N ? Scale[Next] : Zoom;
        }
    return Zoom;
}

int32_t PanormLeadingInt(const QString &Text, int32_t Default)
{
    // Prefixes are tried from the longest down. For "12 px" the first two do not convert, "12 " is
    // skipped for its trailing space, and "12" gives 12. Text that starts with a space has no
    // acceptable prefix and gives Default, as does empty text.
    for (qsizetype L = Text.size(); L > 0; --L) {
        const QString Part = Text.left(L);
        // Tested separately because toInt itself ignores surrounding white space.
        if (Part.front().isSpace() || Part.back().isSpace())
            continue;
        bool Ok = false;
        const int32_t V = Part.toInt(&Ok);
        if (Ok)
            return V;
    }
    return Default;
}

// ---- commands --------------------------------------------------------------------------

bool PanormCheck(bool ShowMsg, bool UpdateChanged, bool CheckSize)
{
    const PImgBuffer B = ActImgBuff;
    // Returns false in every case so that a caller can assign it to Result, which also ends the
    // loops below. A Select of -1 leaves the buffer's selection as it is.
    const auto Fail = [&](const QString &Text, int32_t Select) {
        if (ShowMsg)
            MsgError({Text});
        if (Select >= 0)
            ImgBuffSelect(B, Select);
        return false;
    };
    bool Result = false;
    if (PnrmTileCount <= 0) {
        Fail(Tr("<$Illegal size of panorama!$>"), -1);
    } else if (!B || ImgBuffGetCount(B) < PnrmTileCount) {
        Fail(Tr("<$Not enough images in Buffer!$>"), -1);
    } else {
        Result = true;
        // The tests for empty and small images run just when messages are wanted, so CheckSize has
        // no effect on a silent check. That one goes straight on to PanormCheckBuffer.
        if (ShowMsg)
            for (int32_t T = 0; T < Placed() && Result; ++T) {
                const int32_t I = PnrmTileImg[size_t(T)];
                if (!ImgIndexValid(B, I) || ImgIsEmpty(B, I))
                    Result = Fail(Tr("<$Image can not be empty!$>"), ImgIndexValid(B, I) ? I : -1);
            }
        if (ShowMsg && CheckSize && Result) {
            int32_t MinW = INT32_MAX, MinH = INT32_MAX;
            for (int32_t T = 0; T < Placed() && Result; ++T) {
                int32_t W = 0, H = 0;
                PanormGetImgSize(PnrmTileImg[size_t(T)], W, H);
                MinW = std::min(MinW, W);
                MinH = std::min(MinH, H);
                // One short side is enough to fail: 15 x 200 is refused, 16 x 16 passes. The
                // minima run along with the loop, which stops at the first failure, so the image
                // selected is the one that is too small.
                if (MinW < PanormMinTileSide || MinH < PanormMinTileSide)
                    Result = Fail(Format(Tr("<$Image must have width or height more then %d$>"), PanormMinTileSide),
                                  PnrmTileImg[size_t(T)]);
            }
        }
        if (Result)
            Result = PanormCheckBuffer(UpdateChanged, ShowMsg);
    }
    // Reached by silent failures too, so even a check without messages can switch off acquisition
    // and notify others.
    if (!Result) {
        AcceptOnScan = false;
        // A negative ID means it has not been fetched yet; the first failure fetches it and later
        // ones reuse it.
        if (EvtPanoramaServerID < 0)
            EvtPanoramaServerID = PanormGetServerID();
        EvtPost(EvtPanoramaServerID, EvtPanIgnored, EvtBufPrm(B));
        if (PanormWindow)
            PanormWindow->SetGrayLevelingEnabled(false);
    }
    return Result;
}

bool PanormPlaceFromWindow(int32_t Nx, int32_t Ny, bool DoReset)
{
    // Tested before anything is cleared, so a refused size leaves the present placement whole.
    if (!PanormCheckPlace(Nx, Ny, true))
        return false;
    PanormClearPairTile();
    PanormReset();
    // The links name pairs of the old grid and would mean nothing in the new one.
    PnrmPoorLinks.clear();
    const auto Wait = MouseHourGlass();
    PanormPlace(Nx, Ny, 0, PnrmPlaceOrder);
    PanormStoreSigns();
    // The active image need not lie on the tile of its own index: selected
    // images and snake orders place it elsewhere.
    PnrmCurTile = PanormFindTile(ImgBuffGetActive(ActImgBuff));
    // The nominal shifts must be set before the rebuild below, which derives each position from
    // the cell and its shift. With DoReset they are set for an overlap of 0.
    PanormSetNominalShifts(DoReset ? 0 : Overlapping);
    PanormPostActivate(PanormCurTileImage());
    if (PanormWindow)
        PanormWindow->UpdateScrollRange();
    PanormRebuildView(false);
    PanormCalcMergeStripes();
    if (PanormWindow)
        PanormWindow->SetGrayLevelingEnabled(true);
    return true;
}

void PanormResetPlacement()
{
    const auto Wait = MouseHourGlass();
    PanormResetShifts();
    PanormResetTileCorr();
    PnrmPoorLinks.clear();
    PanormRebuildView(false);
    PanormCalcMergeStripes();
}

void PanormFixActiveAlign()
{
    const int32_t A = PnrmCurTile;
    if (A < 0 || A >= Placed() || NxPnrm <= 0)
        return;
    // Tiles are numbered row by row: with 3 columns, tile 7 lies in row 2, column 1, both counted
    // from 0.
    const int32_t R = A / NxPnrm, C = A - R * NxPnrm;
    const PImgBuffer B = ActImgBuff;
    const int32_t I = PnrmTileImg[size_t(A)];
    const auto Shift = [&](int32_t T) {
        TPoint P;
        ImgGetMountShift(B, PanormTileImage(T), P.X, P.Y);
        return P;
    };
    std::vector<int32_t> Xs, Ys;
    // The active tile's own shift is part of the sample, so the list holds at least one value
    // whenever the tile lies in the grid.
    for (int32_t Row = 0; Row < NyPnrm; ++Row)
        Xs.push_back(Shift(Row * NxPnrm + C).X);
    std::sort(Xs.begin(), Xs.end());
    int32_t X = 0, Y = 0;
    ImgGetMountShift(B, I, X, Y);
    // The element at half the size is the middle one, or the upper of two: -3, 0, 4, 9 gives 4. Y
    // is written back as read, so the row's values gathered next are unaffected.
    ImgSetMountShift(B, I, Xs[Xs.size() / 2], Y);
    for (int32_t Col = 0; Col < NxPnrm; ++Col)
        Ys.push_back(Shift(R * NxPnrm + Col).Y);
    std::sort(Ys.begin(), Ys.end());
    // Read again because x has just changed; writing with the earlier X would undo the column's
    // median.
    ImgGetMountShift(B, I, X, Y);
    ImgSetMountShift(B, I, X, Ys[Ys.size() / 2]);
    PanormRebuildView(false);
}

void PanormMoveActiveTile(int32_t DX, int32_t DY)
{
    PanormMoveTile(PnrmCurTile, DX, DY);
    // The position is kept because working it out anew from cell and shift would overwrite the
    // stored one. An index outside the placed tiles is ignored by this call.
    PanormSetTileRect(PnrmCurTile, true);
    PanormUpdateStatus(false);
    PanormCalcMergeStripes();
}

QString PanormAlignTimeText(int64_t Ms)
{
    // 125007 ms splits into 2 min, 5 s and 7 ms and reads "2 min 5.007 sec".
    const int32_t Min = int32_t(Ms / 60000 % 60), Sec = int32_t(Ms / 1000 % 60), Milli = int32_t(Ms % 1000);
    // Milliseconds with their leading zeros: 5 s 42 ms is 5.042, not 5.42.
    return Min == 0 ? QString::asprintf("%d.%03d sec", Sec, Milli)
                    : QString::asprintf("%d min %d.%03d sec", Min, Sec, Milli);
}

QString PanormClockText(int64_t Ms)
{
    // 3725042 ms gives "01:02:05.042"; the hours start again at 0 after 24.
    return QString::asprintf("%02d:%02d:%02d.%03d", int32_t(Ms / 3600000 % 24), int32_t(Ms / 60000 % 60),
                             int32_t(Ms / 1000 % 60), int32_t(Ms % 1000));
}

void PanormAlignOld()
{
    const PImgBuffer B = ActImgBuff;
    if (!PanormWindow || !PanormCheck(true, true, true))
        return;
    if (PnrmAutoEqualize && PnrmPlaneShading)
        for (int32_t T = 0; T < Placed(); ++T) {
            // An empty path marks an image that was not stored. The first one found raises the
            // question for all tiles, and the break keeps it from being asked again.
            if (!ImgGetFilePathName(B, PnrmTileImg[size_t(T)]).isEmpty())
                continue;
            if (MsgInformation({Tr("<$Some images are not stored.$>"), Tr("<$It is nesseccary save it for continue.$>")})) {
                // The save works on the buffer's selection, so all placed images are selected for
                // it and deselected afterwards.
                for (int32_t K = 0; K < Placed(); ++K)
                    ImgSetSelected(B, PnrmTileImg[size_t(K)], true);
                ImgFileSaveSelected(B);
                for (int32_t K = 0; K < Placed(); ++K)
                    ImgSetSelected(B, PnrmTileImg[size_t(K)], false);
            }
            break;
        }
    const auto Wait = MouseHourGlass();
    // Declared after the check, so a refused align leaves the pair tile chosen. From here on it is
    // cleared at the end of the function, after everything that still needs it.
    const TClearPairOnExit ClearPair;
    // A pair needs both an active and a pair tile. It is noted before the align and decides later
    // whether a stitch may follow.
    const bool Pair = PnrmCurTile >= 0 && PanormGetPairTile() >= 0;
    QElapsedTimer Clock;
    Clock.start();
    PanormAlign();
    if (PnrmStripDepth < 2) {
        // Too narrow a band: the tiles lie by the overlap alone.
        PanormRebuildView(false);
        return;
    }
    if (!PnrmPoorLinks.empty()) {
        PanormRebuildView(false);
        MsgWarning(PanormPoorLinksText());
    }
    // Only a whole-grid run is stitched. The switch stands before PanormStitchConfirmed so that no
    // question appears when no stitch would follow.
    if (!Pair && DoStitchAfterAlign && PanormStitchConfirmed()) {
        PanormRebuildView(false);
        PanormStitch(DoCroppingOnStitch);
    }
    if (PnrmChronometer)
        MsgInformation({PanormClockText(Clock.elapsed())}, QStringLiteral("Align process time"));
    PanormRebuildView(false);
    if (PnrmAutoEqualize)
        PanormEqualizeView();
}

bool PanormStitchConfirmed()
{
    if (PnrmPoorLinks.empty())
        return true;
    QStringList Lines = PanormPoorLinksText();
    Lines.append(Tr("<$Stitch anyway?$>"));
    return MsgConfirm(Lines);
}

void PanormEqualizeView()
{
    const auto Wait = MouseHourGlass();
    // One range, computed from all valid tile images together, is given to the panorama and to
    // each tile before the equalisation runs. An image index that is no longer valid is left out
    // of the computation.
    if (PnrmMedianMinMax) {
        std::vector<int32_t> Images;
        for (int32_t T = 0; T < Placed(); ++T)
            if (ImgIndexValid(ActImgBuff, PnrmTileImg[size_t(T)]))
                Images.push_back(PnrmTileImg[size_t(T)]);
        double Low = 0, High = 0;
        ImgMedianMinMax(ActImgBuff, Images, Low, High);
        PanormSetRange(Low, High);
        for (int32_t T = 0; T < Placed(); ++T)
            PanormSetTileRange(T, Low, High);
    }
    PanormEqualize();
    PanormClearPairTile();
    PanormRebuildView(false);
}
