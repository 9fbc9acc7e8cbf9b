// Alignment: tiles cut from one synthetic texture at known places are found
// again; the chain over the textures, the processes and their logs, the
// nominal layout and the busy flag.
#include "panorama/PanormAlign_L.h"

#include "PanoramaTestBuffer.h"
#include "TestProcessors.h"

#include "core/Service_L.h"
#include "panorama/PanormChain_L.h"
#include "panorama/PanormLevel_L.h"
#include "panorama/PanormMatch_L.h"
#include "panorama/PanormQuality_L.h"
#include "panorama/PanormStitch_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/Img_L.h"
#include "services/PrgrsBar_F.h"

#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace {

using testutil::TPanoramaBuffer;

// Texture of many incommensurate waves, on a grey level a Word holds.
double Texture(int32_t X, int32_t Y)
{
    return std::round(2000 + 300 * std::sin(X / 23.0 + Y / 37.0) + 200 * std::sin(X / 11.0 - Y / 17.0 + 1) +
                      150 * std::cos(X / 7.3 + Y / 5.1) + 120 * std::sin(X / 41.0) * std::cos(Y / 29.0) +
                      60 * std::sin((X + 2 * Y) / 3.7));
}

// Nx x Ny tiles of Side pixels, tile t cut from the texture at Origins[t].
struct TCutTiles {
    TCutTiles(int32_t Nx, int32_t Ny, int32_t Side, std::vector<TPoint> AOrigins)
        : Origins(std::move(AOrigins)),
          P(Nx * Ny, Side, Side, [this](int32_t I, int32_t X, int32_t Y) {
              return Texture(Origins[size_t(I)].X + X, Origins[size_t(I)].Y + Y);
          })
    {
        PanormPlace(Nx, Ny, 0, 0);
    }
    // Mount shift of tile T less that of tile Ref, against the cut.
    TPoint Found(int32_t T, int32_t Ref) const
    {
        int32_t X = 0, Y = 0, RX = 0, RY = 0;
        ImgGetMountShift(P.Buff, T, X, Y);
        ImgGetMountShift(P.Buff, Ref, RX, RY);
        return {X - RX, Y - RY};
    }
    TPoint Expected(int32_t T, int32_t Ref) const
    {
        int32_t CX = 0, CY = 0, RX = 0, RY = 0;
        PanormCellOrigin(T % NxPnrm, T / NxPnrm, CX, CY);
        PanormCellOrigin(Ref % NxPnrm, Ref / NxPnrm, RX, RY);
        const TPoint &O = Origins[size_t(T)], &R = Origins[size_t(Ref)];
        return {(O.X - R.X) - (CX - RX), (O.Y - R.Y) - (CY - RY)};
    }
    std::vector<TPoint> Origins;
    TPanoramaBuffer P;
};

void ExpectWithin1(TPoint A, TPoint B, int32_t T)
{
    EXPECT_LE(std::abs(A.X - B.X), 1) << "tile " << T << ": " << A.X << " vs " << B.X;
    EXPECT_LE(std::abs(A.Y - B.Y), 1) << "tile " << T << ": " << A.Y << " vs " << B.Y;
}

class PanormAlignTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Overlapping = 10;
        PnrmStripDepth = 128;
        PnrmMaxShift = 64;
        PnrmCurTile = PnrmPairTile = -1;
    }
    void TearDown() override
    {
        Overlapping = 10;
        PnrmAutoEqualize = PnrmZeroMean = PnrmNormalize = PnrmMeanFilter = PnrmBadSuperposition = false;
        PnrmTextureStep = 1;
        ProgIsBusy = false;
    }
};

TEST_F(PanormAlignTest, APairIsFoundExactlyOnAnyNumberOfWorkers)
{
    // Right of the master with 57 columns shared, 13 rows lower; then below.
    struct TCase {
        TPoint Slave;
        int32_t Side, DX, DY;
    };
    for (const TCase &C : {TCase{{512 - 57, 13}, 6, -57, 13}, TCase{{-9, 512 - 61}, 4, -9, -61}}) {
        TCutTiles Cut(2, 1, 512, {{0, 0}, C.Slave});
        PnrmStripDepth = 76;
        PnrmMaxShift = 38;
        for (const uint32_t N : {1u, 2u, 3u, 8u}) {
            const testutil::TProcessors Cores(N);
            int32_t DX = 0, DY = 0;
            PanormMeasurePair(0, 1, C.Side, true, DX, DY);
            EXPECT_EQ(DX, C.DX) << N << " workers, side " << C.Side;
            EXPECT_EQ(DY, C.DY) << N << " workers, side " << C.Side;
        }
        PnrmAlignSide = 5;
        int32_t DX = 7, DY = 7;
        PanormFindShift(DX, DY);
        EXPECT_EQ(std::pair(DX, DY), std::pair(0, 0)); // not a side the matcher knows
    }
}

TEST_F(PanormAlignTest, GridOfFourFindsTheCutsOnOneAndEightWorkers)
{
    const std::vector<TPoint> Cuts{{0, 0}, {455, 11}, {-6, 452}, {449, 470}};
    for (const uint32_t N : {1u, 8u}) {
        const testutil::TProcessors Cores(N);
        TCutTiles Cut(2, 2, 512, Cuts);
        PanormAlign();
        EXPECT_FALSE(ProgIsBusy);
        EXPECT_EQ(PnrmStripDepth, 76); // the caller's depth from Overlapping stays
        ASSERT_EQ(PnrmAlignChain.size(), 3u);
        EXPECT_EQ(PnrmAlignLog.size(), 3);
        EXPECT_EQ(PnrmContrastLog.size(), 20);
        EXPECT_TRUE(PnrmAlignLog[0].contains(" ==> ")) << PnrmAlignLog[0].toStdString();
        for (int32_t T = 1; T < 4; ++T)
            ExpectWithin1(Cut.Found(T, 0), Cut.Expected(T, 0), T);
    }
}

// Cancel pressed at each position the grid process shows (texture pass,
// chain, every link): no tile moves, no correction stays, and the chain holds
// the links measured, as the log does.
TEST_F(PanormAlignTest, GridCancelledAtAnyPositionMovesNoTile)
{
    TCutTiles Cut(2, 2, 160, {{0, 0}, {143, 4}, {-3, 141}, {140, 146}});
    PrgrsShow(-1, -1, QString(), false, nullptr, false); // the window exists from here on
    PrgrsHide();
    int32_t CancelAt = -1, Seen = 0;
    std::vector<qsizetype> LinksAt; // log lines written at each position of a whole run
    const QMetaObject::Connection Watch =
        QObject::connect(PrgrsBarForm->ProgressBar, &QProgressBar::valueChanged, [&](int V) {
            if (V == 0 || !PrgrsIsShown()) // the bar going back as the window hides
                return;
            if (CancelAt < 0)
                LinksAt.push_back(PnrmAlignLog.size());
            else if (Seen++ == CancelAt)
                PrgrsBarForm->btnCancel->click();
        });
    PnrmAlignLog.clear();
    PanormAlign();
    ASSERT_EQ(PnrmAlignLog.size(), 3);
    ASSERT_GE(LinksAt.size(), 8u);
    const int32_t Depth = PnrmStripDepth;
    const auto Shift = [&](int32_t T) {
        int32_t X = 0, Y = 0;
        ImgGetMountShift(Cut.P.Buff, T, X, Y);
        return std::pair(X, Y);
    };
    for (CancelAt = 0; CancelAt < int32_t(LinksAt.size()); ++CancelAt) {
        SCOPED_TRACE(testing::Message() << "cancelled at position " << CancelAt);
        Seen = 0;
        for (int32_t T = 0; T < 4; ++T) {
            ImgSetMountShift(Cut.P.Buff, T, 5, -5);
            PanormSetTileCorr(T, 3, 4);
        }
        PnrmAlignLog = QStringList{QStringLiteral("stale")};
        PnrmAlignChain.assign(5, {});
        PanormAlign();
        EXPECT_FALSE(PrgrsIsShown());
        EXPECT_FALSE(ProgIsBusy);
        EXPECT_EQ(PnrmStripDepth, Depth);
        std::vector<int32_t> Order(PnrmDrawOrder.begin(), PnrmDrawOrder.begin() + 4);
        std::sort(Order.begin(), Order.end());
        EXPECT_EQ(Order, (std::vector<int32_t>{0, 1, 2, 3}));
        for (int32_t T = 0; T < 4; ++T) {
            EXPECT_EQ(Shift(T), std::pair(0, 0)) << "tile " << T;
            double L = 1, H = 1;
            PanormGetTileCorr(T, L, H);
            EXPECT_EQ(std::pair(L, H), std::pair(0.0, 0.0)) << "tile " << T;
        }
        EXPECT_EQ(PnrmContrastLog.size(), 20);
        EXPECT_EQ(PnrmAlignLog.size(), LinksAt[size_t(CancelAt)]);
        EXPECT_EQ(qsizetype(PnrmAlignChain.size()), LinksAt[size_t(CancelAt)]);
    }
    QObject::disconnect(Watch);
}

// Aligned, then stitched through one common range: the texture comes back.
TEST_F(PanormAlignTest, AlignedGridStitchesBackIntoTheTexture)
{
    TCutTiles Cut(2, 2, 512, {{0, 0}, {455, 11}, {-6, 452}, {449, 470}});
    PanormAlign();
    testutil::LayOutTiles();
    for (int32_t T = 0; T < 4; ++T)
        PanormSetTileRange(T, 0, 4000);
    PanormSetRange(0, 4000);
    TRect Full, Crop;
    ASSERT_TRUE(PanormGetBounds(Full, Crop));
    PanormStitch(true);
    ASSERT_EQ(ImgBuffGetCount(Cut.P.Buff), 5);
    int32_t X0 = 0, Y0 = 0, W = 0, H = 0;
    PanormGetImgPos(0, X0, Y0);
    ImgGetSize(Cut.P.Buff, 4, W, H);
    EXPECT_EQ(W, Crop.Right - Crop.Left);
    // Texture coordinates of panorama pixel (0, 0).
    const int32_t TX = Crop.Left - X0, TY = Crop.Top - Y0;
    int32_t Wrong = 0;
    for (int32_t Y = 0; Y < H; Y += 7)
        for (int32_t X = 0; X < W; X += 7)
            Wrong += Cut.P.Pixel(4, X, Y) != Texture(TX + X, TY + Y);
    EXPECT_EQ(Wrong, 0);
}

// The band of the old mechanism reaches past the typed overlap and a
// quarter of it. A pair of tiles that do not match where the matcher laid
// them is named, and its slave keeps its place against its master: in a row
// the good pair stays aligned, in a grid of unrelated tiles every tile stays
// where it was.
TEST_F(PanormAlignTest, OverlapsPastTheTypedOneAreFoundAndUnmatchedPairsNamed)
{
    Overlapping = 30;
    for (const int32_t Step : {350, 323}) {
        TCutTiles Cut(2, 2, 512, {{0, 0}, {Step, 0}, {0, Step}, {Step, Step}});
        PanormAlign();
        EXPECT_TRUE(PnrmPoorLinks.empty()) << "step " << Step;
        for (int32_t T = 1; T < 4; ++T)
            ExpectWithin1(Cut.Found(T, 0), Cut.Expected(T, 0), T);
    }
    const auto Shifts = [](int32_t N) {
        std::vector<TPoint> R(static_cast<size_t>(N));
        for (int32_t T = 0; T < N; ++T)
            ImgGetMountShift(ActImgBuff, T, R[size_t(T)].X, R[size_t(T)].Y);
        return R;
    };
    {
        TCutTiles Cut(3, 1, 512, {{0, 0}, {380, 0}, {9000, 7000}});
        PanormSetNominalShifts(Overlapping);
        const std::vector<TPoint> Placed = Shifts(3);
        PanormAlign();
        ASSERT_EQ(PnrmPoorLinks.size(), 1u);
        EXPECT_EQ(std::pair(PnrmPoorLinks[0].MasterImg, PnrmPoorLinks[0].SlaveImg), std::pair(1, 2));
        EXPECT_GE(PnrmPoorLinks[0].Quality, PnrmPoorMatch);
        const std::vector<TPoint> After = Shifts(3);
        EXPECT_EQ(After[0], Placed[0]);
        ExpectWithin1(Cut.Found(1, 0), Cut.Expected(1, 0), 1);
        EXPECT_EQ(TPoint({After[2].X - After[1].X, After[2].Y - After[1].Y}),
                  TPoint({Placed[2].X - Placed[1].X, Placed[2].Y - Placed[1].Y}));
    }
    TCutTiles Cut(2, 2, 512, {{0, 0}, {5000, 900}, {900, 5000}, {7000, 7000}});
    PanormSetNominalShifts(Overlapping);
    const std::vector<TPoint> Placed = Shifts(4);
    PanormAlign();
    EXPECT_EQ(PnrmPoorLinks.size(), 3u);
    EXPECT_EQ(Shifts(4), Placed);
}

TEST_F(PanormAlignTest, LineOfThreeChainsTheShifts)
{
    TCutTiles Cut(3, 1, 300, {{0, 0}, {262, -4}, {523, 5}});
    PanormAlign();
    ExpectWithin1(Cut.Found(1, 0), Cut.Expected(1, 0), 1);
    ExpectWithin1(Cut.Found(2, 0), Cut.Expected(2, 0), 2);
    int32_t X = 1, Y = 1;
    ImgGetMountShift(Cut.P.Buff, 0, X, Y);
    EXPECT_EQ(std::pair(X, Y), std::pair(0, 0));
}

TEST_F(PanormAlignTest, NominalShiftsFromAPercentage)
{
    TPanoramaBuffer P(4, 1000, 800);
    PanormPlace(2, 2, 0, 0);
    const auto Shift = [&](int32_t I) {
        int32_t X = 0, Y = 0;
        ImgGetMountShift(P.Buff, I, X, Y);
        return std::pair(X, Y);
    };
    PanormSetNominalShifts(10);
    EXPECT_EQ(Shift(0), std::pair(0, 0));
    EXPECT_EQ(Shift(1), std::pair(-100, 0));
    EXPECT_EQ(Shift(2), std::pair(0, -60));
    EXPECT_EQ(Shift(3), std::pair(-100, -60));
    EXPECT_TRUE(PanormHasShifts());
    PanormSetNominalShifts(30); // an aligned panorama stays
    EXPECT_EQ(Shift(3), std::pair(-100, -60));
    PanormSetNominalShifts(0);
    EXPECT_FALSE(PanormHasShifts());
    PanormSetNominalShifts(90); // at most half a tile
    EXPECT_EQ(Shift(3), std::pair(-500, -400));
}

TEST_F(PanormAlignTest, ChainStartsAtTheBestSeam)
{
    NxPnrm = 2;
    NyPnrm = 1;
    tNeighboursArr G;
    PanormNeighboursInit(G);
    ASSERT_EQ(G.size(), 2u);
    ASSERT_EQ(G[0].size(), 1u);
    EXPECT_EQ(G[0][0].NBours[2].Tile, 1);
    EXPECT_EQ(G[0][0].NBours[0].Tile, -1);
    tLinkDynPointArr Links;
    G[0][0].NBours[2].Value = 5;
    G[1][0].NBours[0].Value = 3;
    PanormBuildChain(G, 2, 1, Links);
    ASSERT_EQ(Links.size(), 1u);
    EXPECT_EQ(Links[0].M, (TPoint{0, 0}));
    EXPECT_EQ(Links[0].Side, 6);
    G[0][0].NBours[2].Value = 3; // equal: the neighbour starts
    PanormBuildChain(G, 2, 1, Links);
    EXPECT_EQ(Links[0].M, (TPoint{1, 0}));
    EXPECT_EQ(Links[0].Side, 2);

    // All values equal on 3 x 2: the first pair visited starts, at its right cell.
    NxPnrm = 3;
    NyPnrm = 2;
    PanormNeighboursInit(G);
    PanormBuildChain(G, 3, 2, Links);
    ASSERT_EQ(Links.size(), 5u);
    EXPECT_EQ(Links[0].M, (TPoint{1, 0}));
    EXPECT_EQ(Links[0].S, (TPoint{0, 0}));
    EXPECT_FALSE(PanormNeighbourFree(G, 3, 2, 2, 1, 1, 0));
    EXPECT_FALSE(PanormNeighbourFree(G, 3, 2, 0, 0, 0, -1));
    NxPnrm = NyPnrm = 1;
}

TEST_F(PanormAlignTest, TextureOfFlatAndOfStripesAndLongSteps)
{
    TPanoramaBuffer P(2, 40, 30, [](int32_t I, int32_t X, int32_t) { return I == 0 ? 7.0 : double(X % 2) * 10; });
    const int32_t Flat = ImgGetDataHandle(P.Buff, 0), Stripes = ImgGetDataHandle(P.Buff, 1);
    TArrSessions S;
    ASSERT_TRUE(S.Open({Flat, Stripes}, -1));
    EXPECT_EQ(PanormStripTexture(Flat, 6, 8), 0.0);
    // Row 0: 39 steps of 10; rows 1..7 also 39 diagonal steps of 10 each;
    // over 40 x 8 pixels and a range of 10.
    EXPECT_NEAR(PanormStripTexture(Stripes, 4, 8), (390.0 + 7 * 39 * 20) / 320 / 10, 1e-12);
    PnrmTextureStep = 10; // reads past the last line are held at it
    EXPECT_GE(PanormStripTexture(Stripes, 4, 8), 0.0);
}

TEST_F(PanormAlignTest, DeepStripsAndShallowTilesAreKeptInside)
{
    TCutTiles Cut(2, 1, 40, {{0, 0}, {30, 2}});
    PnrmStripDepth = 500; // deeper than the tiles
    PnrmMaxShift = 250;
    int32_t DX = 0, DY = 0;
    PanormMeasurePair(0, 1, 6, true, DX, DY);
    EXPECT_EQ(PnrmMasterRows, 38);
    EXPECT_EQ(std::pair(DX, DY), std::pair(-10, 2));
}

TEST_F(PanormAlignTest, BusyFlagClearsOnEveryExit)
{
    try {
        const TPanormBusyGuard Busy;
        EXPECT_TRUE(ProgIsBusy);
        throw std::runtime_error("stop");
    } catch (const std::runtime_error &) {
    }
    EXPECT_FALSE(ProgIsBusy);
}

TEST_F(PanormAlignTest, OverlapMatchingByPercentiles)
{
    std::vector<int64_t> H(513, 0);
    H[77] = 100;
    int32_t L = 0, Hi = 0;
    PanormHistPercentiles(H, 512, 100, L, Hi);
    EXPECT_EQ(std::pair(L, Hi), std::pair(77, 77));

    // Slave: the master's values moved up by 16 bins, then spread twice as wide.
    const auto Master = [](int32_t X, int32_t Y) { return double((X * 7 + Y * 3) % 100) + 100; };
    struct TCase {
        std::function<double(int32_t, int32_t)> Slave;
        double Low, High;
    };
    const TCase Cases[] = {
        {Master, 0, 0},
        {[&](int32_t X, int32_t Y) { return Master(X, Y) + 16; }, 16 * 100.0 / 512, 16 * 100.0 / 512},
    };
    for (const TCase &C : Cases) {
        TPanoramaBuffer P(2, 50, 40, [&](int32_t I, int32_t X, int32_t Y) { return I == 0 ? Master(X, Y) : C.Slave(X, Y); });
        TArrSessions S;
        const int32_t DM = ImgGetDataHandle(P.Buff, 0), DS = ImgGetDataHandle(P.Buff, 1);
        ASSERT_TRUE(S.Open({DM, DS}, -1));
        double Lo = 9, Up = 9;
        ASSERT_TRUE(PanormMatchOverlap(DM, DS, 0, 0, 0, 0, 0, 512, 0, 512, Lo, Up));
        EXPECT_NEAR(Lo, C.Low, 1e-9);
        EXPECT_NEAR(Up, C.High, 1e-9);
    }
    TPanoramaBuffer P(2, 50, 40, [&](int32_t I, int32_t X, int32_t Y) { return I == 0 ? Master(X, Y) : 2 * Master(X, Y); });
    TArrSessions S;
    const int32_t DM = ImgGetDataHandle(P.Buff, 0), DS = ImgGetDataHandle(P.Buff, 1);
    ASSERT_TRUE(S.Open({DM, DS}, -1));
    double Lo = 0, Up = 0;
    ASSERT_TRUE(PanormMatchOverlap(DM, DS, 0, 0, 0, 0, 0, 512, 0, 512, Lo, Up));
    EXPECT_NEAR(Up - Lo, 100, 1e-9); // K = 2
    // Apart by more than a tenth: no overlap, no correction.
    EXPECT_FALSE(PanormMatchOverlap(DM, DS, 0, 0, 200, 0, 0, 512, 0, 512, Lo, Up));
    EXPECT_EQ(std::pair(Lo, Up), std::pair(0.0, 0.0));
    // A flat slave would be stitched as one grey: no correction.
    P.FillImage(1, [](int32_t, int32_t) { return 300.0; });
    ASSERT_TRUE(PanormMatchOverlap(DM, DS, 0, 0, 0, 0, 0, 512, 0, 512, Lo, Up));
    EXPECT_EQ(std::pair(Lo, Up), std::pair(0.0, 0.0));
}

} // namespace
