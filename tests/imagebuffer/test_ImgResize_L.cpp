/*
 * Checks the zooming of arrays by separate factors for x and y, in the summing mode that averages
 * or interpolates and in the resample mode that picks or repeats pixels. A test builds a source,
 * passes it with a destination that is usually 1 x 1, and looks at the size, type and pixels the
 * destination has afterwards. The first tests compare with block means, positions and spans worked
 * out independently. Later ones compare two runs of the zoom itself, across item types, worker
 * counts and vector settings, and so rely on the first ones for the values being right.
 */
#include "imagebuffer/ImgResize_L.h"

#include "TestArray.h"
#include "TestProcessors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using testutil::TTestArray;

// Independent reference: the mean of the source pixels of every block of
// Kx x Ky, partial blocks at the edges over the pixels they hold.
std::vector<double> BlockMeans(const std::vector<double> &S, int W, int H, int Kx, int Ky, int &OW, int &OH)
{
    // Rounded up so that a partial block counts: 10 columns by 3 give 12 / 3 = 4 blocks, the last
    // with one column.
    OW = (W + Kx - 1) / Kx;
    OH = (H + Ky - 1) / Ky;
    std::vector<double> R;
    for (int Oy = 0; Oy < OH; ++Oy)
        for (int Ox = 0; Ox < OW; ++Ox) {
            double Sum = 0;
            int N = 0;
            // Clipping keeps every block at one pixel or more, so the division by N below is never
            // by 0.
            for (int Y = Oy * Ky; Y < std::min(H, Oy * Ky + Ky); ++Y)
                for (int X = Ox * Kx; X < std::min(W, Ox * Kx + Kx); ++X)
                    Sum += S[size_t(Y * W + X)], ++N;
            R.push_back(Sum / N);
        }
    return R;
}

// The size check comes first and returns on failure, since the loop reads B at A's indices. The
// tolerance allows for results computed in Single.
void ExpectNear(const std::vector<double> &A, const std::vector<double> &B, double Tol = 1e-4)
{
    ASSERT_EQ(A.size(), B.size());
    for (size_t I = 0; I < A.size(); ++I)
        EXPECT_NEAR(A[I], B[I], Tol) << "at " << I;
}

// The remainder applies to Y * 13 only: Pattern(1, 0) is 7, Pattern(0, 1) is 2, Pattern(0, 5) is
// 10. Neighbours differ along both axes, so a pixel taken from a wrong column or row shows.
const auto Pattern = [](int32_t X, int32_t Y) { return double(X * 7 + Y * 13 % 11); };

TEST(ImgZoomResample, ZoomOutsideTheRangeIsRefusedAndDstStays)
{
    TTestArray S(4, 4, itFloat32, Pattern);
    TTestArray D(2, 3, itFloat32, Pattern);
    // Each bad factor is tried on one axis while the other is a valid 1. A NaN makes every
    // comparison false, so a check that only asks for too small or too large would let it pass.
    for (const double Z : {1e-7, 1e7 + 1, 0.0, -2.0, std::nan("")})
        for (const uint8_t M : {ZoomModeResample, ZoomModeSumming}) {
            EXPECT_FALSE(ImgZoomResample(D.Handle, S.Handle, Z, 1, M)) << Z;
            EXPECT_FALSE(ImgZoomResample(D.Handle, S.Handle, 1, Z, M)) << Z;
        }
    EXPECT_EQ(ArrGetWidth(D.Handle), 2);
    EXPECT_EQ(ArrGetHeight(D.Handle), 3);
}

TEST(ImgZoomResample, ZoomOneCopiesInBothModes)
{
    for (const uint8_t M : {ZoomModeResample, ZoomModeSumming}) {
        TTestArray S(5, 3, itWord, Pattern);
        // The destination starts with another size and type, and must take both from the source.
        TTestArray D(1, 1, itByte);
        ASSERT_TRUE(ImgZoomResample(D.Handle, S.Handle, 1, 1, M));
        EXPECT_EQ(ArrGetItemType(D.Handle), itWord);
        EXPECT_EQ(D.Grey(), S.Grey());
    }
}

TEST(ImgZoomResample, WholeReductionAveragesBlocksAndPartialEdges)
{
    struct TCase {
        int W, H;
        double Zx, Zy;
    };
    // In turn: a last block of one column and row, a last row of blocks only 3 rows high, an even
    // division, and a whole row averaged into one pixel with y unchanged.
    for (const TCase &C : {TCase{10, 10, 1.0 / 3, 1.0 / 3}, {10, 7, 0.5, 0.25}, {9, 9, 1.0 / 3, 1.0 / 3},
                           {7, 5, 1.0 / 7, 1.0}}) {
        SCOPED_TRACE(testing::Message() << C.W << "x" << C.H << " by " << C.Zx << ", " << C.Zy);
        TTestArray S(C.W, C.H, itFloat32, Pattern);
        TTestArray D(1, 1, itFloat32);
        ASSERT_TRUE(ImgZoomResample(D.Handle, S.Handle, C.Zx, C.Zy, ZoomModeSumming));
        int OW = 0, OH = 0;
        // 1 / Zx need not come out as a whole number exactly, so it is rounded, not cut off, to
        // get the block size.
        const auto Want = BlockMeans(S.Grey(), C.W, C.H, int(std::lround(1 / C.Zx)), int(std::lround(1 / C.Zy)), OW, OH);
        EXPECT_EQ(ArrGetWidth(D.Handle), OW);
        EXPECT_EQ(ArrGetHeight(D.Handle), OH);
        ExpectNear(D.Grey(), Want);
    }
}

TEST(ImgZoomResample, WholeReductionByPickingDropsPartialBlocks)
{
    // 10 pixels hold three whole blocks of 3; column 9 and row 9 belong to partial blocks and are
    // dropped, where summing mode would give 4 x 4.
    TTestArray S(10, 10, itFloat32, Pattern);
    TTestArray D(1, 1, itFloat32);
    ASSERT_TRUE(ImgZoomResample(D.Handle, S.Handle, 1.0 / 3, 1.0 / 3, ZoomModeResample));
    ASSERT_EQ(ArrGetWidth(D.Handle), 3);
    ASSERT_EQ(ArrGetHeight(D.Handle), 3);
    std::vector<double> Want;
    for (int Y : {0, 3, 6})
        for (int X : {0, 3, 6})
            Want.push_back(Pattern(X, Y));
    EXPECT_EQ(D.Grey(), Want);
}

TEST(ImgZoomResample, SourceSmallerThanOneBlockIsCopied)
{
    // Only the width is below the block size of 3, but that is enough: the 5 rows are not reduced
    // either.
    TTestArray S(2, 5, itFloat32, Pattern);
    TTestArray D(1, 1, itFloat32);
    ASSERT_TRUE(ImgZoomResample(D.Handle, S.Handle, 1.0 / 3, 1.0 / 3, ZoomModeSumming));
    EXPECT_EQ(ArrGetWidth(D.Handle), 2);
    EXPECT_EQ(D.Grey(), S.Grey());
}

TEST(ImgZoomResample, WholeEnlargementInterpolatesAndRepeatsTheLastColumnsAndRows)
{
    TTestArray S(2, 2, itFloat32);
    S.Set({0, 30, 60, 90});
    TTestArray D(1, 1, itFloat32);
    ASSERT_TRUE(ImgZoomResample(D.Handle, S.Handle, 3, 3, ZoomModeSumming));
    ASSERT_EQ(ArrGetWidth(D.Handle), 6);
    ASSERT_EQ(ArrGetHeight(D.Handle), 6);
    const auto G = D.Grey();
    for (int Y = 0; Y < 6; ++Y)
        for (int X = 0; X < 6; ++X) {
            // In a whole enlargement, result pixel X lies at X / 3 source pixels from the first
            // one, so every third pixel is a source value. From X = 3 on there is no right
            // neighbour and the last column repeats. At (4, 1) this gives 30 * 1 + 60 / 3 = 50.
            const double Fx = std::min(X, 3) / 3.0, Fy = std::min(Y, 3) / 3.0;
            EXPECT_NEAR(G[size_t(Y * 6 + X)], 30 * Fx + 60 * Fy, 1e-4) << X << "," << Y;
        }
    // Replication in resample mode.
    ASSERT_TRUE(ImgZoomResample(D.Handle, S.Handle, 2, 1, ZoomModeResample));
    // The same destination shrinks from 6 x 6 to 4 x 2, so nothing of its former size may remain.
    EXPECT_EQ(D.Grey(), (std::vector<double>{0, 0, 30, 30, 60, 60, 90, 90}));
}

TEST(ImgZoomResample, OnePixelWideSourceInterpolatesAlongTheOtherAxis)
{
    TTestArray S(1, 2, itFloat32);
    S.Set({10, 40});
    TTestArray D(1, 1, itFloat32);
    ASSERT_TRUE(ImgZoomResample(D.Handle, S.Handle, 2, 3, ZoomModeSumming));
    ASSERT_EQ(ArrGetWidth(D.Handle), 2);
    // Down the rows the values go 10, 20, 30, 40 and then repeat 40. Each stands twice, because a
    // single column has no neighbour to interpolate with.
    EXPECT_EQ(D.Grey(), (std::vector<double>{10, 10, 20, 20, 30, 30, 40, 40, 40, 40, 40, 40}));
}

TEST(ImgZoomResample, MixedFactorsInterpolateOneAxisAndAverageTheOther)
{
    // Columns carry x, rows carry y, so each pass shows in its own axis.
    TTestArray Sx(100, 100, itFloat32, [](int32_t X, int32_t) { return double(X); });
    // The reduced axis is checked with this one, the enlarged axis with Sx.
    TTestArray Sy(100, 100, itFloat32, [](int32_t, int32_t Y) { return double(Y); });
    TTestArray D(1, 1, itFloat32);
    ASSERT_TRUE(ImgZoomResample(D.Handle, Sx.Handle, 2.5, 0.4, ZoomModeSumming));
    ASSERT_EQ(ArrGetWidth(D.Handle), 250);
    ASSERT_EQ(ArrGetHeight(D.Handle), 40);
    auto G = D.Grey();
    // With a free factor the position is taken from pixel centres: (X + 0.5) / 2.5 - 0.5, written
    // here as (2X + 1) / 5 - 0.5. X = 3 gives 0.9. X = 0 gives -0.3 and X = 249 gives 99.3, which
    // are clamped to the first and last column.
    for (int X : {0, 1, 2, 3, 100, 248, 249})
        EXPECT_NEAR(G[size_t(X)], std::clamp((2.0 * X + 1) / 5 - 0.5, 0.0, 99.0), 1e-4) << X;
    ASSERT_TRUE(ImgZoomResample(D.Handle, Sy.Handle, 2.5, 0.4, ZoomModeSumming));
    // Sy is the same in all columns, so one column, here 7, is enough to check a row.
    G = D.Grey();
    // Spans of 2 and 3 rows: 0..1, 2..4, 5..6, 7..9 ...
    for (const auto &[Row, Mean] : {std::pair{0, 0.5}, {1, 3.0}, {2, 5.5}, {3, 8.0}, {39, 98.0}})
        EXPECT_NEAR(G[size_t(Row * 250 + 7)], Mean, 1e-4) << Row;
}

TEST(ImgZoomResample, FreeFactorsBothReducedOrBothEnlarged)
{
    TTestArray S(10, 10, itFloat32, Pattern);
    TTestArray D(1, 1, itFloat32);
    // 0.37: 4 x 4, each an area mean of its span.
    ASSERT_TRUE(ImgZoomResample(D.Handle, S.Handle, 0.37, 0.37, ZoomModeSumming));
    ASSERT_EQ(ArrGetWidth(D.Handle), 4);
    const auto G = D.Grey();
    int32_t P = 0, Q = 0;
    double R = 0;
    // The scale is 0.4 and not 0.37, because the result has 4 pixels for 10. Pixel 1 covers 1 /
    // 0.4 = 2.5 to 2 / 0.4 = 5, which touches source pixels 2 to 4, and each of them counts in
    // full.
    ImgZoomSrcSpan(1, 0.4, 10, P, Q, R);
    EXPECT_EQ(P, 2);
    EXPECT_EQ(Q, 4);
    double Sum = 0;
    for (int Y = 2; Y <= 4; ++Y)
        for (int X = 2; X <= 4; ++X)
            Sum += Pattern(X, Y);
    EXPECT_NEAR(G[1 * 4 + 1], Sum / 9, 1e-4);
    // Nearest pixel in resample mode: the source pixel under each centre.
    ASSERT_TRUE(ImgZoomResample(D.Handle, S.Handle, 0.37, 1.5, ZoomModeResample));
    ASSERT_EQ(ArrGetWidth(D.Handle), 4);
    ASSERT_EQ(ArrGetHeight(D.Handle), 15);
    EXPECT_EQ(D.Grey()[0], Pattern(1, 0));  // (0.5 / 0.4) -> column 1
    EXPECT_EQ(D.Grey()[3], Pattern(8, 0));  // (3.5 / 0.4) -> 8
    // Row 14 of 15 has its centre at 14.5 / 1.5 = 9.67, so it takes source row 9.
    EXPECT_EQ(D.Grey()[4 * 14], Pattern(1, 9));
}

TEST(ImgZoomResample, SourceSpans)
{
    struct TCase {
        int32_t A;
        double S;
        int32_t N, P, Q;
        double R;
    };
    // P and Q are the first and last source pixel for result pixel A at scale S, kept within N
    // pixels. When enlarging, R is the fraction of the way from P to Q: A = 1 at 2.5 lies at 1.5 /
    // 2.5 - 0.5 = 0.1. When reducing, the span matters: A = 3 at 0.4 covers 7.5 to 10, so pixels 7
    // to 9. An A beyond the source ends on its last pixel.
    for (const TCase &C : {TCase{3, 1.0, 10, 3, 3, 0.5}, {12, 1.0, 10, 9, 9, 0.5}, {0, 0.4, 10, 0, 1, 0.5},
                           {3, 0.4, 10, 7, 9, 0.5}, {9, 0.4, 10, 9, 9, 0.0}, {0, 2.5, 4, 0, 0, 0.0},
                           {1, 2.5, 4, 0, 1, 0.1}, {2, 2.5, 4, 0, 1, 0.5}, {9, 2.5, 4, 3, 3, 0.0}}) {
        // No case expects -5, so an output that is not set shows.
        int32_t P = -5, Q = -5;
        double R = -5;
        ImgZoomSrcSpan(C.A, C.S, C.N, P, Q, R);
        EXPECT_EQ(P, C.P) << C.A << " @ " << C.S;
        EXPECT_EQ(Q, C.Q) << C.A << " @ " << C.S;
        EXPECT_NEAR(R, C.R, 1e-12) << C.A << " @ " << C.S;
    }
}

TEST(ImgZoomResample, ColourChannelsKeptApartAndTypeKept)
{
    TTestArray S(4, 2, itRGB24);
    std::vector<TRGBF32> Px;
    // The channels are linear in I, so a block's mean follows from its mean index: 2.5 gives 5,
    // 110, 185 and 4.5 gives 9, 118, 173. These are whole numbers, which keeps the rounding of the
    // byte items out of the test.
    for (int I = 0; I < 8; ++I)
        Px.push_back({float(I * 2), float(100 + I * 4), float(200 - I * 6)});
    S.SetRGB(Px);
    TTestArray D(1, 1, itByte);
    ASSERT_TRUE(ImgZoomResample(D.Handle, S.Handle, 0.5, 0.5, ZoomModeSumming));
    EXPECT_EQ(ArrGetItemType(D.Handle), itRGB24);
    ASSERT_EQ(ArrGetWidth(D.Handle), 2);
    ASSERT_EQ(ArrGetHeight(D.Handle), 1);
    // Block 0 holds pixels 0, 1, 4, 5; block 1 pixels 2, 3, 6, 7.
    EXPECT_EQ(D.Channels(), (std::vector<double>{5, 110, 185, 9, 118, 173}));
}

TEST(ImgZoomResample, DstMaySrcAndOtherModesDoNothing)
{
    TTestArray S(10, 10, itFloat32, Pattern);
    const auto Before = S.Grey();
    // A mode that is neither of the two named ones leaves the pixels alone, but the return value
    // still depends on the factors: true for these reductions, false for the enlargement by 2.
    EXPECT_TRUE(ImgZoomResample(S.Handle, S.Handle, 0.37, 0.37, 2));
    EXPECT_EQ(S.Grey(), Before);
    EXPECT_TRUE(ImgZoomResample(S.Handle, S.Handle, 0.5, 0.5, 7));
    EXPECT_FALSE(ImgZoomResample(S.Handle, S.Handle, 2, 2, 2));
    EXPECT_EQ(S.Grey(), Before);
    // Source and destination are one array here, so its size changes from 10 to 5 while its old
    // pixels are still needed. The first block holds 0, 7, 2 and 9, with mean 4.5.
    ASSERT_TRUE(ImgZoomResample(S.Handle, S.Handle, 0.5, 0.5, ZoomModeSumming));
    EXPECT_EQ(ArrGetWidth(S.Handle), 5);
    EXPECT_NEAR(S.Grey()[0], (Pattern(0, 0) + Pattern(1, 0) + Pattern(0, 1) + Pattern(1, 1)) / 4, 1e-4);
}

// The cases every kernel meets: whole factors both ways in both modes, free
// factors reducing, enlarging and mixed, on odd sizes.
struct TZoomCase {
    double Zx, Zy;
    uint8_t Mode;
};
// Three tests below run through this table, comparing item types, worker counts and vector
// settings, so a case added here is tried in all of them.
const TZoomCase ZoomCases[] = {
    {0.5, 0.5, ZoomModeSumming},   {1.0 / 3, 0.25, ZoomModeResample}, {3, 2, ZoomModeSumming},
    {2, 3, ZoomModeResample},      {0.37, 0.37, ZoomModeSumming},     {0.37, 0.6, ZoomModeResample},
    {2.5, 0.4, ZoomModeSumming},   {0.4, 2.5, ZoomModeSumming},       {1.7, 1.3, ZoomModeSumming},
    {2, 2, ZoomModeSumming},
    {1.7, 1.3, ZoomModeResample},  {0.25, 0.5, ZoomModeSumming},     {4, 2, ZoomModeSumming},
    {1, 8, ZoomModeSumming},
};

// A kernel per item type computes in Single values, as the Single kernel
// does: each type's result is the Single result stored in that type.
TEST(ImgZoomResample, EveryItemTypeMatchesTheSingleResultStoredInItsType)
{
    // Signed types also see values below zero.
    struct TTypeCase {
        int32_t Type;
        double Offset;
    };
    // Fill gives 0 to 199 plus the offset: 20 to 219 fits every type including Byte, and -120 to
    // 79 is used with signed types only.
    const TTypeCase Types[] = {{itByte, 20},  {itWord, 20},   {itInt16, 20},   {itInt16, -120},
                               {itInt32, 20}, {itWord32, 20}, {itInt32, -120}, {itFloat64, 20}};
    for (const TZoomCase &C : ZoomCases) {
        for (const TTypeCase &TC : Types) {
            SCOPED_TRACE(testing::Message() << "type " << TC.Type << " from " << TC.Offset << " by " << C.Zx << ", "
                                            << C.Zy << " mode " << int(C.Mode));
            const auto Fill = [&](int32_t X, int32_t Y) { return double((X * 37 + Y * 101) % 200) + TC.Offset; };
            TTestArray S(13, 9, itFloat32, Fill);
            TTestArray Ref(1, 1, itFloat32);
            // The reference is the zoom's own Single result, so this test shows that the types
            // agree, not that the values are right.
            ASSERT_TRUE(ImgZoomResample(Ref.Handle, S.Handle, C.Zx, C.Zy, C.Mode));
            TTestArray T(13, 9, TC.Type, Fill);
            TTestArray D(1, 1, itByte);
            ASSERT_TRUE(ImgZoomResample(D.Handle, T.Handle, C.Zx, C.Zy, C.Mode));
            EXPECT_EQ(ArrGetItemType(D.Handle), TC.Type);
            ASSERT_EQ(ArrGetWidth(D.Handle), ArrGetWidth(Ref.Handle));
            ASSERT_EQ(ArrGetHeight(D.Handle), ArrGetHeight(Ref.Handle));
            std::vector<double> Want;
            // Each Single result goes through the item conversion into the type and back, so Want
            // holds the rounding that storing it causes. The comparison can then be exact.
            for (const double V : Ref.Grey()) {
                uint8_t Item[16] = {};
                const float F = float(V);
                double Back = 0;
                ASSERT_TRUE(ArrConvertRun(Item, 0, TC.Type, &F, 0, itFloat32, 1));
                ASSERT_TRUE(ArrConvertRun(&Back, 0, itFloat64, Item, 0, TC.Type, 1));
                Want.push_back(Back);
            }
            EXPECT_EQ(D.Grey(), Want);
        }
        // Colour channels: 48-bit items against the Single colour result.
        const auto Fill = [](int32_t X, int32_t Y) { return double((X * 37 + Y * 101) % 200) + 20; };
        TTestArray CF(13, 9, itRGBF32), C48(13, 9, itRGB48);
        std::vector<TRGBF32> Px;
        for (int32_t I = 0; I < 13 * 9; ++I)
            Px.push_back({float(Fill(I % 13, I / 13)), float(Fill(I / 13, I % 13)), float(I * 3)});
        CF.SetRGB(Px);
        C48.SetRGB(Px);
        TTestArray DF(1, 1, itByte), D48(1, 1, itByte);
        ASSERT_TRUE(ImgZoomResample(DF.Handle, CF.Handle, C.Zx, C.Zy, C.Mode));
        ASSERT_TRUE(ImgZoomResample(D48.Handle, C48.Handle, C.Zx, C.Zy, C.Mode));
        // The Single result is rounded to Words channel by channel and then has to match the
        // 48-bit items exactly.
        auto Want = DF.Channels();
        for (double &V : Want)
            V = double(CnvDoubleToWord(V));
        EXPECT_EQ(D48.Channels(), Want) << C.Zx << ", " << C.Zy;
    }
}

TEST(ImgZoomResample, SameBitsOnAnyNumberOfWorkers)
{
    // Tall enough that every worker gets rows.
    TTestArray S(301, 517, itWord, [](int32_t X, int32_t Y) { return double((X * 7919 + Y * 104729) % 4096); });
    for (const TZoomCase &C : ZoomCases) {
        std::vector<double> First;
        // The run with one worker comes first and becomes the reference for the other counts.
        for (const uint32_t N : {1u, 2u, 3u, 8u}) {
            // A named object, so that it lives through the zoom below; an unnamed one would be
            // destroyed at the end of its own statement.
            const testutil::TProcessors P(N);
            TTestArray D(1, 1, itWord);
            ASSERT_TRUE(ImgZoomResample(D.Handle, S.Handle, C.Zx, C.Zy, C.Mode));
            if (First.empty())
                First = D.Grey();
            else
                EXPECT_EQ(D.Grey(), First) << N << " workers, " << C.Zx << ", " << C.Zy << " mode " << int(C.Mode);
        }
    }
}

// The wide-vector kernels give the bits of the plain ones.
TEST(ImgZoomResample, WideVectorsChangeNoBit)
{
    // Dividing by 3 gives Singles that use all their bits, so a different order of operations or a
    // skipped rounding step can change the result.
    const auto Fill = [](int32_t X, int32_t Y) { return double((X * 7919 + Y * 104729) % 4096) / 3; };
    for (const int32_t Type : {itFloat32, itWord})
        for (const TZoomCase &C : ZoomCases) {
            // An odd width and height leave a rest after any even number of pixels taken at once,
            // so the code for the remaining pixels runs as well.
            TTestArray S(37, 11, Type, Fill);
            TTestArray Wide(1, 1, Type), Plain(1, 1, Type);
            // Only this first switch returns the setting from before the test; the next one would
            // return the true set here.
            const bool Was = ArrAllowWideVectors(true);
            ASSERT_TRUE(ImgZoomResample(Wide.Handle, S.Handle, C.Zx, C.Zy, C.Mode));
            ArrAllowWideVectors(false);
            ASSERT_TRUE(ImgZoomResample(Plain.Handle, S.Handle, C.Zx, C.Zy, C.Mode));
            ArrAllowWideVectors(Was);
            EXPECT_EQ(Wide.Grey(), Plain.Grey()) << Type << " by " << C.Zx << ", " << C.Zy;
        }
}

// Blocks and spans of tens of thousands of the largest Words: sums beyond
// 32 bits, means still the value.
TEST(ImgZoomResample, LargeBlocksOfTheLargestValuesKeepTheirMean)
{
    struct TCase {
        int32_t W, H;
        double Zx, Zy;
        int32_t OW, OH;
    };
    // The first case averages 256 * 160 = 40960 pixels into one, a sum of 2684313600, too large
    // for a signed 32-bit integer. The second takes the path for free factors: 512 * 0.0051 = 2.6
    // gives 3 columns and 256 * 0.0051 = 1.3 gives one row.
    for (const TCase &C : {TCase{256, 160, 1.0 / 256, 1.0 / 160, 1, 1}, {512, 256, 0.0051, 0.0051, 3, 1}}) {
        TTestArray S(C.W, C.H, itWord, [](int32_t, int32_t) { return 65535.0; });
        TTestArray D(1, 1, itWord);
        ASSERT_TRUE(ImgZoomResample(D.Handle, S.Handle, C.Zx, C.Zy, ZoomModeSumming));
        ASSERT_EQ(ArrGetWidth(D.Handle), C.OW);
        ASSERT_EQ(ArrGetHeight(D.Handle), C.OH);
        // With all pixels equal, every mean must be exactly 65535, whatever the number of pixels
        // in it.
        EXPECT_EQ(D.Grey(), std::vector<double>(size_t(C.OW * C.OH), 65535.0)) << C.W << " x " << C.H;
    }
}

// 1 / (1 / 49) is not exactly 49: the binning must still take the whole path.
TEST(ImgZoomResample, ReciprocalFactorsWithRoundingErrorStillBin)
{
    TTestArray S(100, 100, itFloat32, Pattern);
    TTestArray D(1, 1, itFloat32);
    // The two paths pick different pixels, which tells them apart: blocks of 49 start at column 0,
    // while the centre of the first of two result pixels lies near column 25.
    ASSERT_TRUE(ImgZoomResample(D.Handle, S.Handle, 1.0 / 49, 1.0 / 49, ZoomModeResample));
    ASSERT_EQ(ArrGetWidth(D.Handle), 2);
    ASSERT_EQ(ArrGetHeight(D.Handle), 2);
    // Picking takes the top-left pixel of each block, not the one under its centre.
    EXPECT_EQ(D.Grey(), (std::vector<double>{Pattern(0, 0), Pattern(49, 0), Pattern(0, 49), Pattern(49, 49)}));
    ASSERT_TRUE(ImgZoomResample(D.Handle, S.Handle, 1.0 / 49, 1.0 / 49, ZoomModeSumming));
    EXPECT_EQ(ArrGetWidth(D.Handle), 3); // the partial blocks of 2 columns and rows are kept
}

} // namespace
