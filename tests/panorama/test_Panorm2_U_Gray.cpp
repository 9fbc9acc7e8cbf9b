// Gray steps at the seams: merge stripes, the three ways of measuring a seam,
// the levelling pass and its debug lines.
#include "panorama/Panorm2_U.h"

#include "KnownPanorama.h"
#include "PanoramaTestBuffer.h"

#include "core/Errors_L.h"
#include "core/Img_H.h"
#include "imagebuffer/ImgProp_L.h"
#include "panorama/Panorm_H.h"
#include "panorama/PanormTiles_L.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using testutil::TPanoramaBuffer;

// Nx x Ny flat tiles of W x H with the given values, each tile T moved by
// Shift(T) from its cell and laid out there.
struct TSeamTiles {
    // Values holds one flat grey per tile, indexed by tile number, and is captured by copy so the
    // fill function keeps its own set. Shift is called only while the constructor runs, so it may
    // capture locals by reference.
    TSeamTiles(int32_t Nx, int32_t Ny, int32_t W, int32_t H, std::vector<double> Values, int32_t Type,
               const std::function<TPoint(int32_t)> &Shift)
        : P(Nx * Ny, W, H, [Values](int32_t I, int32_t, int32_t) { return Values[size_t(I)]; }, Type)
    {
        // The order matters: the grid must exist before tiles are moved, and the tiles must be
        // laid out with their shifts before the merge stripes are measured. A shift set after this
        // point would not be reflected in the stripe widths the tests read.
        PanormPlace(Nx, Ny, 0, 0);
        for (int32_t T = 0; T < Nx * Ny; ++T)
            ImgSetMountShift(P.Buff, T, Shift(T).X, Shift(T).Y);
        testutil::LayOutTiles();
        PanormCalcMergeStripes();
    }
    // Returns a reference into the live buffer, so each call sees what the latest pass wrote
    // there.
    const TDataHdrImg &Hdr(int32_t I) const { return P.Buff->ImgArr[size_t(I)].DataHdrImg; }
    TPanoramaBuffer P;
};

class Panorm2GrayTest : public ::testing::Test {
protected:
    // The tests write the method choice and the debug log as globals, so the module is set up
    // again on both sides of a test.
    void SetUp() override { Panorm2Init(); }
    void TearDown() override { Panorm2Init(); }
};

TEST_F(Panorm2GrayTest, RowPassLevelsAStepAtTheSeam)
{
    PnrmGrayLevelCalcType = cctAvrgByCentralLine;
    TSeamTiles S(2, 1, 100, 10, {100, 80}, itWord, [](int32_t T) { return TPoint{-20 * T, 0}; });
    // The array is indexed by side. The second tile is moved 20 columns to the left, so tile 0 has
    // a stripe of 20 on its right and tile 1 the same on its left; sides without a neighbour hold
    // 0.
    EXPECT_EQ(S.Hdr(0).MergeStripeWidth, (std::array<int32_t, 4>{0, 0, 20, 0}));
    EXPECT_EQ(S.Hdr(1).MergeStripeWidth, (std::array<int32_t, 4>{20, 0, 0, 0}));
    PanormGrayCoeffs(true);
    // There is one correction per row, hence ten entries. The greys 100 and 80 meet at their mean
    // 90, which gives -10 on one side of the seam and +10 on the other; outer sides stay at zero.
    EXPECT_EQ(S.Hdr(0).EqualizeLines[PnrmSideLeft], std::vector<double>(10, 0.0));
    EXPECT_EQ(S.Hdr(0).EqualizeLines[PnrmSideRight], std::vector<double>(10, -10.0));
    EXPECT_EQ(S.Hdr(1).EqualizeLines[PnrmSideLeft], std::vector<double>(10, 10.0));
    EXPECT_EQ(S.Hdr(1).EqualizeLines[PnrmSideRight], std::vector<double>(10, 0.0));
    // Only the first four log lines are compared. The data line carries the values of tile 0 under
    // the number 1: seam line at column 90, stripes 0 and 20, corrections 0 and -10.
    EXPECT_EQ(PnrmGrayDebugLog.mid(0, 4),
              (QStringList{QStringLiteral("Calculate coeffs by central line"), QStringLiteral("By Rows"),
                           QStringLiteral("           X    StripeL    StripeR      DiffL      DiffR"),
                           QStringLiteral("    1     90          0         20       0.00     -10.00")}));
    PanormGrayLeveling(false);
    // Both seam lines meet at 90; the correction runs linearly between seams.
    EXPECT_EQ(S.P.Pixel(0, 90, 3), 90);
    EXPECT_EQ(S.P.Pixel(1, 10, 3), 90);
    // Column 45 is halfway from the outer edge, with correction 0, to the seam line at 90, with
    // -10, so it gets -5: 100 becomes 95. In tile 1 column 55 is likewise about halfway down from
    // +10, so 80 becomes 85.
    EXPECT_EQ(S.P.Pixel(0, 45, 0), 95);
    EXPECT_EQ(S.P.Pixel(0, 0, 9), 100);
    EXPECT_EQ(S.P.Pixel(1, 55, 9), 85);
    EXPECT_TRUE(PnrmGrayDebugLog.contains(QStringLiteral("    1 |    0.00 |   90.00")));
}

TEST_F(Panorm2GrayTest, BothSeamsOnOneLineTakeTheMeanOfTheirCorrections)
{
    // The middle tile lies under both others: its two centre lines meet.
    PnrmGrayLevelCalcType = cctAvrgByCentralLine;
    // Shifts of 0, -100 and -200 cancel the cell offsets, so all three tiles lie on the same place
    // and each stripe is the full 100 columns.
    TSeamTiles S(3, 1, 100, 4, {100, 80, 40}, itWord, [](int32_t T) { return TPoint{-100 * T, 0}; });
    PanormGrayCoeffs(false);
    // Against 100 the middle tile needs (100 - 80) / 2 = 10, against 40 it needs (40 - 80) / 2 =
    // -20. With no distance between the two lines there is nothing to interpolate, so the whole
    // row gets the mean, -5, and 80 becomes 75 at both ends.
    EXPECT_EQ(S.Hdr(1).EqualizeLines[PnrmSideLeft][0], 10);
    EXPECT_EQ(S.Hdr(1).EqualizeLines[PnrmSideRight][0], -20);
    PanormGrayLeveling(false);
    EXPECT_EQ(S.P.Pixel(1, 0, 0), 75);
    EXPECT_EQ(S.P.Pixel(1, 99, 3), 75);
}

TEST_F(Panorm2GrayTest, ColumnPassOnByteTilesGoesThroughTheConversion)
{
    PnrmGrayLevelCalcType = cctAvrgByStripe;
    TSeamTiles S(1, 2, 8, 50, {250, 200}, itByte, [](int32_t T) { return TPoint{0, -10 * T}; });
    PanormGrayCoeffs(false);
    // A horizontal seam has one correction per column, hence eight entries. The mean of 250 and
    // 200 is 225, so the upper tile gets -25.
    EXPECT_EQ(S.Hdr(0).EqualizeLines[PnrmSideBottom], std::vector<double>(8, -25.0));
    PanormGrayLeveling(false); // no left or right seams: nothing to add
    EXPECT_EQ(S.P.Pixel(0, 3, 49), 250);
    PanormGrayLeveling(true);
    // The tiles share 10 rows, so the middle of the overlap is row 45 of the upper tile and row 5
    // of the lower one. Both reach 225 there, while row 0, far from the seam, keeps 250.
    EXPECT_EQ(S.P.Pixel(0, 3, 45), 225);
    EXPECT_EQ(S.P.Pixel(1, 3, 5), 225);
    EXPECT_EQ(S.P.Pixel(0, 3, 0), 250);
}

// Word tiles take a one-pass row where the processor has wide vectors: the
// pixels come out as through the row of doubles and the item conversion,
// halves to even, both ends saturated, and a tile with a line that is not
// finite as before too.
TEST_F(Panorm2GrayTest, WordRowsLevelAsThroughTheConversion)
{
    // The list mixes halves of both signs, plain fractions and values beyond the Word range in
    // both directions, to reach rounding as well as saturation.
    const std::vector<double> Lines{0.5, -0.5, 1.5, 2.25, -70000, 70000, 1234.75, -3.5, 65535.5, -65535.5};
    for (const bool Vertical : {false, true})
        for (const bool NotFinite : {false, true}) {
            std::vector<std::vector<double>> Got;
            for (const bool Wide : {true, false}) {
                PnrmGrayLevelCalcType = cctAvrgByCentralLine;
                // 61 items a line: whole vectors and a tail.
                const int32_t Nx = Vertical ? 1 : 2, Ny = Vertical ? 2 : 1, W = 61, H = Vertical ? 40 : 13;
                TSeamTiles S(Nx, Ny, W, H, {0, 0}, itWord, [&](int32_t T) {
                    return Vertical ? TPoint{0, -10 * T} : TPoint{-10 * T, 0};
                });
                for (int32_t T = 0; T < 2; ++T)
                    S.P.FillImage(T, [T](int32_t X, int32_t Y) {
                        // The noise depends only on position and tile, so the wide and the plain
                        // run start from the same pixels. Extra zeros and 65535s put many pixels
                        // right at the ends of the range.
                        const uint32_t N = testutil::NoiseHash(uint32_t(X * 31 + Y * 977 + T * 7));
                        return N % 5 == 0 ? 0.0 : N % 5 == 1 ? 65535.0 : double(N % 65536);
                    });
                // This pass is run for the seam positions and the array sizes; the corrections it
                // computes are overwritten below.
                PanormGrayCoeffs(false);
                const int32_t Near = Vertical ? PnrmSideTop : PnrmSideLeft, Far = Vertical ? PnrmSideBottom : PnrmSideRight;
                for (int32_t T = 0; T < 2; ++T) {
                    TDataHdrImg &Hd = S.P.Buff->ImgArr[size_t(T)].DataHdrImg;
                    for (size_t L = 0; L < Hd.EqualizeLines[size_t(Near)].size(); ++L) {
                        Hd.EqualizeLines[size_t(Near)][L] = Lines[L % Lines.size()];
                        Hd.EqualizeLines[size_t(Far)][L] = -Lines[(L + 3) % Lines.size()] / 3;
                    }
                    if (NotFinite && T == 1)
                        Hd.EqualizeLines[size_t(Far)][2] = std::numeric_limits<double>::infinity();
                }
                // The call returns the previous setting, which is put back right after the pass so
                // that the choice does not leak into other tests.
                const bool Was = ArrAllowWideVectors(Wide);
                PanormGrayLeveling(Vertical);
                ArrAllowWideVectors(Was);
                std::vector<double> Pixels;
                for (int32_t T = 0; T < 2; ++T)
                    for (int32_t Y = 0; Y < H; ++Y)
                        for (int32_t X = 0; X < W; ++X)
                            Pixels.push_back(S.P.Pixel(T, X, Y));
                Got.push_back(Pixels);
            }
            // The first entry is the run with wide vectors allowed, the second the run without.
            EXPECT_EQ(Got[0], Got[1]) << "by columns " << Vertical << ", not finite " << NotFinite;
        }
}

TEST_F(Panorm2GrayTest, SeamLinesOfEachMethod)
{
    // XA is the seam line in tile 0, XB the one in tile 1. By border line it follows the edge of
    // the upper tile: column 0 of tile 1 over 100 - 20 = 80, or, with tile 0 in front, its last
    // column 99 over 99 - 80 = 19. The other two methods use half the overlap, rounded down: 21 /
    // 2 = 10 gives 90 and 10.
    struct TCase {
        TGrayLevelCorrCalcCoeffsType Method;
        int32_t Overlap;
        bool FirstOnTop;
        int32_t XA, XB;
    };
    for (const TCase C : {TCase{cctAvrgByBorderLine, 20, false, 80, 0}, {cctAvrgByBorderLine, 20, true, 99, 19},
                          {cctAvrgByCentralLine, 21, false, 90, 10}, {cctAvrgByStripe, 21, true, 90, 10}}) {
        PnrmGrayLevelCalcType = C.Method;
        TSeamTiles S(2, 1, 100, 4, {10, 10}, itWord, [&](int32_t T) { return TPoint{-C.Overlap * T, 0}; });
        // The draw order must be changed before the coefficients are computed, since it decides
        // whose edge is the border line.
        if (C.FirstOnTop)
            PanormBringToFront(0);
        PanormGrayCoeffs(false);
        EXPECT_EQ(S.Hdr(0).CorrLineIndex[PnrmSideRight], C.XA) << C.Method << ", " << C.Overlap;
        EXPECT_EQ(S.Hdr(1).CorrLineIndex[PnrmSideLeft], C.XB) << C.Method << ", " << C.Overlap;
        if (C.FirstOnTop) {
            EXPECT_EQ(PanormDrawOrderText(), QStringLiteral("1 0 "));
            EXPECT_EQ(PanormDrawOrderGridText(), QStringLiteral("   1 |   0\r------------\r"));
        }
    }
}

TEST_F(Panorm2GrayTest, TilesApartOrAMethodUnknownChangeNothing)
{
    PnrmGrayLevelCalcType = cctAvrgByBorderLine;
    // A shift to the right by 10 leaves a gap between the tiles. The correction arrays are still
    // sized, one zero per row, and a seam line index of -1 marks a side without a seam.
    TSeamTiles S(2, 1, 50, 4, {100, 60}, itWord, [](int32_t T) { return TPoint{10 * T, 0}; });
    EXPECT_EQ(S.Hdr(0).MergeStripeWidth[PnrmSideRight], 0);
    PanormGrayCoeffs(false);
    EXPECT_EQ(S.Hdr(0).EqualizeLines[PnrmSideRight], std::vector<double>(4, 0.0));
    EXPECT_EQ(S.Hdr(1).CorrLineIndex[PnrmSideLeft], -1);
    PanormGrayLeveling(false);
    EXPECT_EQ(S.P.Pixel(0, 49, 0), 100);

    TSeamTiles T(2, 1, 50, 4, {100, 60}, itWord, [](int32_t I) { return TPoint{-10 * I, 0}; });
    // The value 3 is none of the methods used above. Computing coefficients then only empties the
    // log, which the old entry makes visible, while levelling throws.
    PnrmGrayLevelCalcType = TGrayLevelCorrCalcCoeffsType(3);
    PnrmGrayDebugLog = {QStringLiteral("old")};
    PanormGrayCoeffs(false);
    EXPECT_TRUE(PnrmGrayDebugLog.isEmpty());
    // The inner handler checks the message and throws again, so that the outer macro still sees
    // the exception type.
    EXPECT_THROW(
        try { PanormGrayLeveling(false); } catch (const EPictoraError &E) {
            EXPECT_STREQ(E.what(), "Unknown calculation type!");
            throw;
        },
        EPictoraError);
    // Corrections not computed since the stripes were reset: the tile is
    // skipped.
    PnrmGrayLevelCalcType = cctAvrgByCentralLine;
    PanormGrayLeveling(false);
    // Column 45 is the middle of the 10 shared columns, where computed corrections would have
    // given (100 + 60) / 2 = 80.
    EXPECT_EQ(T.P.Pixel(0, 45, 0), 100);
}

} // namespace
