// Tool profiles: the samples and metric positions of each profile tool,
// hand-computed on small images whose pixels tell where they were taken.
#include "SpcImgFixture.h"

#include "core/Array_L.h"
#include "core/Metric_H.h"
#include "graphs/SpcDataBuffer_L.h"
#include "imagebuffer/ImgMetric_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "measure/SpcImg_U.h"
#include "tools/ImgTool_L.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

using namespace testutil;

namespace {

// Checks the curve that SpcImgCalcCurve() takes from an image along a tool. Grey() makes an image
// whose values reveal their position, so 23 means column 3 of row 2 as long as the image is at
// most 10 pixels wide. Tool() places a tool, Bind() ties curve 0 to it by its id, and Curve() runs
// the calculation and returns the samples. The results live in the buffer's SpcBuff, from which
// Y() and X() read whatever was stored last, so a calculation that fails can be shown to have left
// the old curve alone.
class SpcImgProfile : public SpcImgFixture {
protected:
    // A W x H Word image whose pixel (x, y) holds x + 10 y.
    void Grey(int32_t W, int32_t H)
    {
        // Each call puts a new buffer into B, so settings such as AverageInStripe and tools made
        // earlier don't carry over; the tests set them again after a second Grey().
        B = Spectra(QStringLiteral("PROF"), 1, W, H, itWord);
        const int32_t D = ImgGetDataHandle(B, 0);
        TArrSession S(D, ArrSessionWrite);
        auto *P = static_cast<uint16_t *>(ArrGetData(D));
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x)
                P[y * W + x] = uint16_t(x + 10 * y);
    }
    // A tool of Type with its points and first parameters.
    int32_t Tool(int32_t Type, std::initializer_list<TDoublePoint> Points, double P0 = 0, double P1 = 0)
    {
        // A Cursor that the image already has is reused and a new one is made only if there is
        // none. Other types get a new tool on each call.
        int32_t T = -1;
        if (Type != ttCursor || !ImgToolFindNext(B, 0, ttCursor, -1, T))
            T = ImgToolCreate(B, 0, Type, -1);
        EXPECT_GE(T, 0);
        // The count is set first so that the tool has exactly the points listed, whatever number
        // it was created with.
        ImgToolSetPointCount(B, 0, T, int32_t(Points.size()));
        int32_t k = 0;
        for (const TDoublePoint &P : Points)
            ImgToolSetDblPoint(B, 0, T, k++, P.X, P.Y);
        ImgToolSetParam(B, 0, T, 0, P0);
        ImgToolSetParam(B, 0, T, 1, P1);
        return T;
    }
    // The header names the tool by its id and not by its index. It therefore stays usable after
    // the tool's points change, as the Polyline test does with one header.
    TSpcBuffHdr Bind(int32_t T, int32_t Channel = 0)
    {
        TSpcBuffHdr Bd;
        Bd.ToolsUID = ImgToolGetUID(B, 0, T);
        Bd.ColorChannel = Channel;
        Bd.iImg = 0;
        Bd.hSpc = 0;
        Bd.nGraphSpc = Channel;
        return Bd;
    }
    std::vector<double> Values(int32_t Kind) const
    {
        std::vector<double> V;
        const int32_t H = SpcDataBuffGetArr(B->SpcBuff, 0, 0, Kind);
        // The array is read only while this session is open, and the number of values comes from
        // the curve's length.
        TArrSession S(H, ArrSessionRead);
        const int32_t N = SpcDataBuffGetSpcLen(B->SpcBuff, 0, 0);
        for (int32_t i = 0; i < N; ++i) {
            double D = 0;
            ArrGetDouble(H, i, D);
            V.push_back(D);
        }
        return V;
    }
    std::vector<double> Y() const { return Values(SDB_KIND_Y); }
    std::vector<double> X() const { return Values(SDB_KIND_X); }
    // One curve computed for a tool made just now.
    std::vector<double> Curve(int32_t T, int32_t Channel = 0)
    {
        TSpcBuffHdr Bd = Bind(T, Channel);
        EXPECT_TRUE(SpcImgCalcCurve(B, Bd));
        return Y();
    }

    PImgBuffer B = nullptr;
};

void ExpectNear(const std::vector<double> &Got, const std::vector<double> &Want)
{
    // A fatal assertion leaves only this helper, and the calling test goes on. It is needed here
    // so that the loop doesn't index a curve that came out too short.
    ASSERT_EQ(Got.size(), Want.size());
    for (size_t i = 0; i < Want.size(); ++i)
        EXPECT_NEAR(Got[i], Want[i], 1e-9) << "item " << i;
}

TEST(SpcImgProfileTypes, TheProfileToolsAreTheKindsWithAProfileCurve)
{
    std::vector<int32_t> Yes;
    // The range starts at -1 to include a value below the first type and runs on to 21, so that
    // types without a profile are seen to be rejected too.
    for (int32_t T = -1; T < 22; ++T)
        if (SpcImgIsProfileTool(T))
            Yes.push_back(T);
    EXPECT_EQ(Yes, (std::vector<int32_t>{0, 1, 3, 6, 9, 10, 11, 13}));
    EXPECT_EQ(SpcImgChannelColorOf(0), 0);
    // Red is in the low byte. The channel order is the one ColourChannelsTakeTheirComponent
    // checks: 1 red, 2 green, 3 blue.
    EXPECT_EQ(SpcImgChannelColorOf(1), 0x0000FF);
    EXPECT_EQ(SpcImgChannelColorOf(2), 0x008000);
    EXPECT_EQ(SpcImgChannelColorOf(3), 0xFF0000);
}

TEST_F(SpcImgProfile, CursorTakesItsRowOrColumn)
{
    Grey(7, 5);
    const int32_t T = Tool(ttCursor, {{3, 2}});
    ExpectNear(Curve(T), {20, 21, 22, 23, 24, 25, 26});
    ExpectNear(X(), {0, 1, 2, 3, 4, 5, 6});
    ImgToolSetFlags(B, 0, T, 2); // vertical
    ExpectNear(Curve(T), {3, 13, 23, 33, 43});
    ExpectNear(X(), {0, 1, 2, 3, 4});
    // Outside the image the curve stays.
    ImgToolSetDblPoint(B, 0, T, 0, 9, 2);
    TSpcBuffHdr Bd = Bind(T);
    EXPECT_FALSE(SpcImgCalcCurve(B, Bd));
    ExpectNear(Y(), {3, 13, 23, 33, 43});
}

TEST_F(SpcImgProfile, CursorOfAWideImageCountsItsPixels)
{
    Grey(512, 256);
    const int32_t T = Tool(ttCursor, {{100, 100}});
    EXPECT_EQ(Curve(T).size(), 512u);
    ImgToolSetFlags(B, 0, T, 2);
    EXPECT_EQ(Curve(T).size(), 256u);
}

TEST_F(SpcImgProfile, LineStepsWithoutItsEndAndCalibratedX)
{
    Grey(7, 5);
    const int32_t T = Tool(ttLine, {{1, 1}, {5, 3}, {5, 3}});
    // Bresenham along x: (1,1) (2,2) (3,2) (4,3); the end point is left out.
    ExpectNear(Curve(T), {11, 22, 23, 34});
    const double L = std::sqrt(20.0);
    // The samples are spread evenly over the whole length, so 4 samples have 3 gaps of L / 3. The
    // last position is therefore L itself, although the end pixel isn't sampled.
    ExpectNear(X(), {0, L / 3, 2 * L / 3, L});
    // 2 nm pixels.
    DefMetricUnit = 3;
    ImgSetPixelSizeX(B, 0, 2e-6);
    ImgSetPixelSizeY(B, 0, 2e-6);
    Curve(T);
    EXPECT_NEAR(X().back(), 2 * L, 1e-4);
}

TEST_F(SpcImgProfile, LineOfOnePointGivesOneSample)
{
    Grey(7, 5);
    const int32_t T = Tool(ttLine, {{4, 3}, {4, 3}, {4, 3}});
    ExpectNear(Curve(T), {34});
    // With one sample there are no gaps to divide the length by, so the position must be a plain
    // 0.
    ExpectNear(X(), {0});
}

TEST_F(SpcImgProfile, LineStripeAveragesAcrossItsBand)
{
    Grey(7, 5);
    B->AverageInStripe = 1;
    // Along y = 2 from x = 1 to 5, half-width 1: each step the column mean
    // of rows 1..3, which is the value of row 2.
    const int32_t T = Tool(ttLineStripe, {{1, 2}, {5, 2}}, 1);
    // At column 1 the three rows hold 11, 21 and 31, whose mean is 21. Without averaging the same
    // pixels give 63.
    ExpectNear(Curve(T), {21, 22, 23, 24});
    // Summed: times the three pixels across.
    B->AverageInStripe = 0;
    ExpectNear(Curve(T), {63, 66, 69, 72});
}

TEST_F(SpcImgProfile, StripeLeavesTheLastColumn)
{
    Grey(7, 5);
    B->AverageInStripe = 1;
    const int32_t T = Tool(ttStripe, {{1, 3}});
    // Column 0 gives 20, the mean of 10, 20 and 30 in rows 1 to 3. Six of the seven columns are
    // taken, but their positions span the full 6 pixels, hence the step of 6 / 5 = 1.2.
    ExpectNear(Curve(T), {20, 21, 22, 23, 24, 25});
    ExpectNear(X(), {0, 1.2, 2.4, 3.6, 4.8, 6});

    Grey(100, 4);
    B->AverageInStripe = 1;
    EXPECT_EQ(Curve(Tool(ttStripe, {{0, 2}})).size(), 99u);
}

TEST_F(SpcImgProfile, CircleTakesWholeRingsWhereverItLies)
{
    Grey(7, 5);
    B->AverageInCircle = 1;
    // The radius 2.4 counts as 2, which gives the rings 0 and 1 and positions from 0 to 2. On ring
    // 1 the angles 0 and 2 pi hit the same pixel, so 24 enters the mean twice.
    const int32_t T = Tool(ttCircle, {{3, 2}}, 2.4);
    // Radius 0 the centre; radius 1 samples at 0, pi and 2 pi.
    ExpectNear(Curve(T), {23, (24.0 + 22 + 24) / 3});
    ExpectNear(X(), {0, 2});

    Grey(100, 100);
    B->AverageInCircle = 1;
    // The circle reaches past the image's left and upper edges, yet it still yields a sample for
    // each of its 40 whole radii.
    EXPECT_EQ(Curve(Tool(ttCircle, {{5, 5}}, 40.4)).size(), 40u);
}

TEST_F(SpcImgProfile, DoubleCircleTakesTheRadiiOfItsRing)
{
    Grey(7, 5);
    B->AverageInDblCrl = 1;
    // The parameters 3 and 1 are the outer and the inner radius and decide the ring; the points
    // lie at distances 1 and 2 and would give another one. The outer radius itself is left out.
    const int32_t T = Tool(ttDblCircle, {{3, 2}, {4, 2}, {5, 2}}, 3, 1);
    // Radii 1 and 2.
    const std::vector<double> V = Curve(T);
    ASSERT_EQ(V.size(), 2u);
    EXPECT_DOUBLE_EQ(V[0], (24.0 + 22 + 24) / 3);
    // From the inner radius over the ring's width.
    ExpectNear(X(), {1, 3});
}

TEST_F(SpcImgProfile, SectorRunsToItsShorterArm)
{
    Grey(7, 5);
    ImgSlot(B, 0).FileHdrImg.Flags |= fhiFFT; // averaged
    B->bIsFFTMode = 0;
    // Rays to the right and upwards: the quarter from the upward ray (-pi/2)
    // to the right one (0); arms 2 and 3.
    const int32_t T = Tool(ttSector, {{3, 3}, {5, 3}, {3, 0}});
    const std::vector<double> V = Curve(T);
    ASSERT_EQ(V.size(), 2u);
    EXPECT_DOUBLE_EQ(V[0], 33);
    // Radius 1: the two ends of the arc, (3, 2) and (4, 3).
    EXPECT_DOUBLE_EQ(V[1], (23.0 + 34) / 2);
}

TEST_F(SpcImgProfile, PolylineTakesSharedPointsOnce)
{
    Grey(7, 5);
    const int32_t T = Tool(ttPolyline, {{0, 0}, {3, 0}, {3, 2}});
    // The corner (3, 0) ends one segment and starts the next but appears once. Unlike a Line, a
    // Polyline includes its last point, so 5 pixels of length give 6 samples one pixel apart.
    ExpectNear(Curve(T), {0, 1, 2, 3, 13, 23});
    ExpectNear(X(), {0, 1, 2, 3, 4, 5});
    // A single point or no length: the curve stays.
    ImgToolSetPointCount(B, 0, T, 1);
    TSpcBuffHdr Bd = Bind(T);
    EXPECT_FALSE(SpcImgCalcCurve(B, Bd));
    ImgToolSetPointCount(B, 0, T, 2);
    // Moving the second point onto the first gives a length of 0. For a Polyline this is a failure
    // that keeps the curve, whereas a Line of that kind gives one sample.
    ImgToolSetDblPoint(B, 0, T, 1, 0, 0);
    EXPECT_FALSE(SpcImgCalcCurve(B, Bd));
    ExpectNear(Y(), {0, 1, 2, 3, 13, 23});
}

TEST_F(SpcImgProfile, ColourChannelsTakeTheirComponent)
{
    B = Spectra(QStringLiteral("RGB"), 1, 4, 2, itRGB24);
    ImgSlot(B, 0).DataHdrImg.IndexPalette = ImgPaletteRGB;
    EXPECT_EQ(SpcImgCurveCount(B, 0), 4);
    const int32_t D = ImgGetDataHandle(B, 0);
    {
        // The block ends the write session before the first curve is computed from the same
        // pixels.
        TArrSession S(D, ArrSessionWrite);
        auto *P = static_cast<uint8_t *>(ArrGetData(D));
        for (int32_t i = 0; i < 8; ++i) {
            P[3 * i + 0] = uint8_t(10 * i);  // blue
            P[3 * i + 1] = uint8_t(100);     // green
            P[3 * i + 2] = uint8_t(200 - i); // red
        }
    }
    const int32_t T = Tool(ttCursor, {{0, 1}});
    // The cursor is on row 1, whose pixels are i = 4 to 7, so red runs from 200 - 4 = 196
    // downwards and blue from 40 upwards. The bytes of a pixel are stored blue first, the reverse
    // of the channel numbers.
    ExpectNear(Curve(T, 1), {196, 195, 194, 193});
    ExpectNear(Curve(T, 2), {100, 100, 100, 100});
    ExpectNear(Curve(T, 3), {40, 50, 60, 70});
    const std::vector<double> I = Curve(T, 0);
    // Channel 0 is the weighted brightness: 58.8 + 59 + 4.4 = 122.2 for the first pixel.
    EXPECT_NEAR(I[0], double(float(0.3 * 196 + 0.59 * 100 + 0.11 * 40)), 1e-3);
}

TEST_F(SpcImgProfile, GeometryNoImageHasLeavesTheCurve)
{
    Grey(64, 64);
    const int32_t Line = Tool(ttLine, {{1, 1}, {5, 1}, {5, 1}});
    Curve(Line);
    // The good curve is copied, as each case below writes to the same place if it isn't refused.
    // The comparison is exact, so even a partly rewritten curve would show.
    const std::vector<double> Kept = Y();
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    const struct {
        int32_t Type;
        std::initializer_list<TDoublePoint> Points;
        double P0, P1;
    } Cases[] = {
        {ttCircle, {{10, 10}}, 1e12, 0},
        {ttCircle, {{10, 10}}, NaN, 0},
        {ttDblCircle, {{10, 10}, {11, 10}, {12, 10}}, 1, 1e15},
        {ttLine, {{0, 0}, {1e9, 0}, {1e9, 0}}, 0, 0},
        {ttLineStripe, {{0, 0}, {10, 0}}, 1e9, 0},
        {ttSector, {{0, 0}, {2e8, 0}, {0, 2e8}}, 0, 0},
        {ttPolyline, {{0, 0}, {1e8, 0}}, 0, 0},
    };
    for (const auto &C : Cases) {
        const int32_t T = Tool(C.Type, C.Points, C.P0, C.P1);
        TSpcBuffHdr Bd = Bind(T);
        EXPECT_FALSE(SpcImgCalcCurve(B, Bd)) << "type " << C.Type;
        EXPECT_EQ(Y(), Kept) << "type " << C.Type;
    }
}

TEST_F(SpcImgProfile, HeaderCarriesTheMicroscopeDataAndUnits)
{
    Grey(7, 5);
    DefMetricUnit = 3;
    TDataHdrImg &D = ImgSlot(B, 0).DataHdrImg;
    D.DataExposure = 250;
    D.EMSHightVoltage = 200;
    D.EMSMagnification = 50000;
    D.UnitZ = 6; // eV
    D.DateTime = 45000.5;
    D.DataInfo[0] = 'A';
    // Not calibrated, the image's lengths are pixels whatever the unit.
    Curve(Tool(ttCursor, {{1, 1}}));
    // The header is filled when the curve is computed, so the curve is computed again after each
    // change to the image before the header is read.
    TSpcHdr H;
    ASSERT_TRUE(SpcDataBuffGetSpcHdr(B->SpcBuff, 0, 0, H));
    EXPECT_EQ(H.stUnitX, QByteArray("pixel"));
    // A pixel size of 1e-6 mm is 1 nm. Only now does the unit chosen in DefMetricUnit appear in
    // place of "pixel".
    D.MetricCoeffX = D.MetricCoeffY = 1e-6f;
    Curve(Tool(ttCursor, {{1, 1}}));
    ASSERT_TRUE(SpcDataBuffGetSpcHdr(B->SpcBuff, 0, 0, H));
    EXPECT_EQ(H.nExposureTime, 250);
    EXPECT_EQ(H.EMSHightVoltage, 200);
    EXPECT_FLOAT_EQ(H.EMSMagnification, 50000);
    EXPECT_EQ(H.stUnitY, QByteArray("eV"));
    EXPECT_EQ(H.stUnitX, QByteArray("nm"));
    EXPECT_DOUBLE_EQ(H.dbDateTime, 45000.5);
    EXPECT_EQ(H.chDataInfo[0], 'A');
    // Centred images count in reciprocal units.
    ImgSlot(B, 0).FileHdrImg.Flags |= fhiFFTCentred;
    Curve(Tool(ttCursor, {{1, 1}}));
    ASSERT_TRUE(SpcDataBuffGetSpcHdr(B->SpcBuff, 0, 0, H));
    EXPECT_EQ(H.stUnitX, QByteArray("1/nm"));
}

TEST_F(SpcImgProfile, SmoothedCurveIsSmoothedAgainAndMarkersCleared)
{
    Grey(7, 5);
    const int32_t T = Tool(ttCursor, {{0, 2}});
    Curve(T);
    ASSERT_TRUE(SpcDataBuffFilterBegin(B->SpcBuff, 0, 0));
    ASSERT_TRUE(SpcDataBuffFilterSetPasses(B->SpcBuff, 0, 0, 1));
    {
        const int32_t M = SpcDataBuffGetArr(B->SpcBuff, 0, 0, SDB_KIND_MRK);
        TArrSession S(M, ArrSessionRead | ArrSessionWrite);
        TSpcMarkerItem Item;
        Item.dwMrkFlag = SpcMrkPeak;
        // Index 3 exists both in the 7-sample row and in the 5-sample column that replaces it, so
        // the marker can still be read at the end and must then be empty.
        ASSERT_TRUE(SpcDataBuffPutMarker(B->SpcBuff, 0, 0, 3, Item));
    }
    // A 3-point average of a straight row keeps its inner values.
    ImgToolSetFlags(B, 0, T, 2);
    ImgToolSetDblPoint(B, 0, T, 0, 2, 0);
    const std::vector<double> V = Curve(T);
    ASSERT_EQ(V.size(), 5u);
    // Column 2 holds 2, 12, 22, 32 and 42; the mean of 12, 22 and 32 is again 22. The value thus
    // can't show that smoothing ran, and the filter's kept pass count is checked separately.
    EXPECT_DOUBLE_EQ(V[2], 22);
    const TSpcFilter *F = SpcDataBuffGetFilter(B->SpcBuff, 0, 0);
    ASSERT_NE(F, nullptr);
    EXPECT_EQ(F->nPasses, 1);
    const int32_t M = SpcDataBuffGetArr(B->SpcBuff, 0, 0, SDB_KIND_MRK);
    TArrSession S(M, ArrSessionRead);
    TSpcMarkerItem Item;
    ASSERT_TRUE(SpcDataBuffGetMarker(B->SpcBuff, 0, 0, 3, Item));
    EXPECT_EQ(Item.dwMrkFlag, 0u);
}

} // namespace
