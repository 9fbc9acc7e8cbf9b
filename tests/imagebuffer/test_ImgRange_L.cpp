/*
 * Exercises how an image buffer turns pixels into statistics, histograms, a data range and a
 * display range, and how the contrast mode decides between them. A typical test writes pixels
 * through Fill, which drops the validity flags, sets Buff.ContrastMode and calls
 * ImgUpdateDisplayRange; the results are read back with Vis, Rng and the image headers. Many tests
 * plant a wrong but recognisable range or count first, so that a value surviving or vanishing
 * shows whether anything was recomputed. The fixture records the buffer's events, and calling
 * Delivered between steps separates setup events from those under test. The cut percentages live
 * outside the fixture and are changed only through TCorrection.
 */
#include "imagebuffer/ImgRange_L.h"

#include "EventRecorder.h"
#include "StatCompare.h"

#include "app/Main_U.h"
#include "core/Array_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/RegionStat_L.h"
#include "imagebuffer/ImgSample_L.h"
#include "services/EventProc_L.h"
#include "services/Service_L_Ctrl.h"
#include "tools/ImgTool_L.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <vector>

namespace {

using testutil::TRecEvent;


// Keeps the percentages of one test and puts the defaults back.
class TCorrection {
public:
    // FSaved is filled in the initialiser list, before the body overwrites the global, so it holds
    // the old percentages. The object must be a named local: a temporary would put them back at
    // the end of its own statement.
    TCorrection(double MinMaxMin, double MinMaxMax, double ZeroMaxZero, double ZeroMaxMax)
        : FSaved(ContrastCorrection)
    {
        ContrastCorrection = {MinMaxMin, MinMaxMax, ZeroMaxZero, ZeroMaxMax};
    }
    // Running in the destructor restores the percentages even when an ASSERT leaves the test
    // early.
    ~TCorrection() { ContrastCorrection = FSaved; }
    // A copy would write the saved percentages back a second time, possibly over values set in
    // between.
    TCorrection(const TCorrection &) = delete;
    TCorrection &operator=(const TCorrection &) = delete;

private:
    TContrastCorrection FSaved;
};

// A buffer of two images on a recorded buffer channel; the images are
// filled by the tests.
class ImgRangeTest : public ::testing::Test {
protected:
    // The recorder is attached and its channel handed to the buffer before Make, so the events of
    // creating the images already go to the recorder.
    void SetUp() override
    {
        Events.Attach({.RecordWindow = false});
        Buff.BufferServerID = Events.BufSrv;
        Make(7, 5, itWord);
    }
    void TearDown() override
    {
        // Members are destroyed in reverse order, which would end Events before Buff. Destroying
        // the images here lets their last events reach a recorder that still exists.
        ImgBuffDestroy(&Buff);
        Delivered();
    }
    void Make(int32_t W, int32_t H, int32_t Type)
    {
        // A failing ASSERT returns from this helper only; the calling test goes on. The creation
        // events are discarded below so that tests start with an empty record.
        ASSERT_TRUE(ImgBuffCreate(&Buff, 2, W, H, QStringLiteral("RANGETEST"), Type, false));
        Delivered();
    }
    // Writes F(x, y) into every pixel and marks the statistics stale.
    void Fill(int32_t Index, const std::function<double(int32_t, int32_t)> &F)
    {
        const int32_t Hd = Buff.ImgArr[size_t(Index)].hImgZ;
        int32_t W = 0, H = 0;
        ArrGetSize(Hd, W, H);
        ASSERT_TRUE(ArrOpenSession(Hd, ArrSessionWrite));
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x)
                ArrPutDoubleXY(Hd, x, y, F(x, y));
        ArrCloseSession(Hd, ArrSessionWrite);
        // Both flags must go down together: statistics or a histogram still marked valid would be
        // reused for the old pixels.
        ImgSetStatDefined(&Buff, Index, false);
        ImgSetHistDefined(&Buff, Index, false);
    }
    // Pixel i in row order takes Values[i].
    void FillList(int32_t Index, const std::vector<double> &Values)
    {
        // Values needs at least width * height entries, since the index is not checked. In the 7 x
        // 5 image pixel (2, 1) takes Values[9].
        const int32_t W = ArrGetWidth(Buff.ImgArr[size_t(Index)].hImgZ);
        Fill(Index, [&](int32_t x, int32_t y) { return Values[size_t(y * W + x)]; });
    }
    // Hands over what arrived since the previous call, so a bare call serves to throw earlier
    // events away.
    std::vector<TRecEvent> Delivered() { return Events.Delivered(); }
    TDataHdrImg &Hdr(int32_t I) { return Buff.ImgArr[size_t(I)].DataHdrImg; }
    tOprHdrImg &Opr(int32_t I) { return Buff.ImgArr[size_t(I)].OprHdrImg; }
    // The buffer's address as a number, the form in which the recorded events carry it.
    intptr_t BP() const { return reinterpret_cast<intptr_t>(&Buff); }
    std::pair<double, double> Vis(int32_t I)
    {
        double A = 0, B = 0;
        ImgGetVisRange(&Buff, I, A, B);
        return {A, B};
    }
    std::pair<double, double> Rng(int32_t I)
    {
        double A = 0, B = 0;
        ImgGetRangeZ(&Buff, I, A, B);
        return {A, B};
    }

    tImgBuff Buff;
    testutil::TEventRecorder Events;
};

// ---------------------------------------------------------------------------
// Accessors

TEST_F(ImgRangeTest, InvalidIndexesGiveTheirDefaults)
{
    // The fixture has slots 0 and 1, so these are the nearest indexes outside on either side.
    for (const int32_t I : {-1, 2}) {
        // Rng starts both ends at 0, so the 255 can only have been written by the getter.
        EXPECT_EQ(Rng(I), std::make_pair(0.0, 255.0)) << I;
        EXPECT_EQ(ImgGetActRange(&Buff, I), -1);
        EXPECT_FALSE(ImgIsStatDefined(&Buff, I));
        EXPECT_FALSE(ImgIsHistDefined(&Buff, I));
        tRangePalette *P = nullptr;
        EXPECT_FALSE(ImgGetRangePalette(&Buff, I, P));
        ImgSetRangeZ(&Buff, I, 1, 2); // nothing to write into
        ImgUpdateStat(&Buff, I);
        ImgUpdateDisplayRange(&Buff, I, true);
    }
    // The refused setter and update calls must not post an event either.
    EXPECT_TRUE(Delivered().empty());
    // The unchecked accessors refuse an index outside the slots.
    double A = 0, B = 0;
    EXPECT_ANY_THROW(ImgGetVisRange(&Buff, 2, A, B));

    tRangePalette *P = nullptr;
    ASSERT_TRUE(ImgGetRangePalette(&Buff, 1, P));
    EXPECT_EQ(P, &Hdr(1).RangePalette);
    // The display range is kept in singles.
    ImgSetVisRange(&Buff, 0, 0.1, 1e10);
    // 0.1 has no exact single, so the value read back is 0.1f widened to double, which differs
    // from 0.1. Comparing with the plain literal would fail.
    EXPECT_EQ(Vis(0), std::make_pair(double(0.1f), double(1e10f)));
}

TEST_F(ImgRangeTest, CaptionsOfTheSelectableModes)
{
    const char *Expected[] = {"None",   "Range",  "Min/Max", "0/Max",  "Magnifier",
                              "Cursor", "Column", "Line",    "Manual", "Tool"};
    // The position in the list is the mode number; the numbers just outside 0 .. 9 give an empty
    // caption.
    for (int32_t M = 0; M < 10; ++M)
        EXPECT_EQ(ImgContrastModeCaption(M), QString::fromLatin1(Expected[M]));
    EXPECT_TRUE(ImgContrastModeCaption(10).isEmpty());
    EXPECT_TRUE(ImgContrastModeCaption(-1).isEmpty());
}

TEST_F(ImgRangeTest, MedianOfStoredExtremesTakesTheUpperMiddle)
{
    ASSERT_TRUE(ImgBuffSetCount(&Buff, 4, 7, 5));
    const double Mins[] = {5, 1, 7, 3}, Maxs[] = {50, 80, 60, 70};
    for (int32_t I = 0; I < 4; ++I)
        ImgSetMinMaxMean(&Buff, I, Mins[I], Maxs[I], 0, 0);
    double A = 0, B = 0;
    // The two medians are taken independently. Sorted minima 1 3 5 7 and maxima 50 60 70 80 give
    // element 4 / 2 = 2 of each: 5 from image 0 and 70 from image 3.
    ImgMedianMinMax(&Buff, {0, 1, 2, 3}, A, B);
    EXPECT_EQ(A, 5);
    EXPECT_EQ(B, 70);
    // Sorted minima 1 5 7 and maxima 50 60 80 give 5 and 60; the order of the index list plays no
    // part.
    ImgMedianMinMax(&Buff, {2, 1, 0}, A, B);
    EXPECT_EQ(A, 5);
    EXPECT_EQ(B, 60);
    // A and B still hold 5 and 60 here, so the zeros show that an empty list overwrites them.
    ImgMedianMinMax(&Buff, {}, A, B);
    EXPECT_EQ(A, 0);
    EXPECT_EQ(B, 0);
}

// ---------------------------------------------------------------------------
// Statistics

TEST_F(ImgRangeTest, StatisticsAreMeasuredOnceAndStored)
{
    // Values run from 100 at (0, 0) to 100 + 40 + 6 = 146 at (6, 4). By symmetry the mean is the
    // centre pixel, 100 + 20 + 3 = 123.
    Fill(1, [](int32_t x, int32_t y) { return 100 + 10 * y + x; });
    ImgUpdateStat(&Buff, 1);
    // Measuring posts exactly one event, naming the buffer and the image index.
    EXPECT_EQ(Delivered(), (std::vector<TRecEvent>{{EvtBufStatusChanged, BP(), 1, 0}}));
    EXPECT_TRUE(ImgIsStatDefined(&Buff, 1));
    const TDataHdrImg &D = Hdr(1);
    EXPECT_EQ(D.StatPrm.Min, 100);
    EXPECT_EQ(D.StatPrm.Max, 146);
    EXPECT_EQ(D.StatPrm.Num, 35u);
    EXPECT_EQ(Rng(1), std::make_pair(100.0, 146.0));
    double Min = 0, Max = 0, Mean = 0;
    ImgGetMinMaxMean(&Buff, 1, Min, Max, Mean);
    EXPECT_EQ(Min, 100);
    EXPECT_EQ(Max, 146);
    EXPECT_FLOAT_EQ(Mean, 123);
    EXPECT_EQ(D.SumZ, 123 * 35);

    // Valid statistics are not measured again.
    ImgSetRangeZ(&Buff, 1, 1, 2);
    // The planted range 1 .. 2 would turn back into 100 .. 146 if the image were measured again.
    ImgUpdateStat(&Buff, 1);
    EXPECT_TRUE(Delivered().empty());
    EXPECT_EQ(Rng(1), std::make_pair(1.0, 2.0));
}

TEST_F(ImgRangeTest, AllZeroImageKeepsItsStatistics)
{
    // All zeros give extremes and a sum that look like nothing measured, so the flags have to tell
    // the two apart.
    Fill(0, [](int32_t, int32_t) { return 0.0; });
    Buff.ContrastMode = cmMinMax;
    ImgUpdateDisplayRange(&Buff, 0, false);
    EXPECT_TRUE(ImgIsStatDefined(&Buff, 0));
    EXPECT_TRUE(ImgIsHistDefined(&Buff, 0));
    // The single event belongs to measuring the statistics; building the histogram adds none.
    EXPECT_EQ(Delivered().size(), 1u);
    // The next repaints find everything in place and measure nothing.
    for (int i = 0; i < 3; ++i)
        ImgUpdateDisplayRange(&Buff, 0, false);
    EXPECT_TRUE(Delivered().empty());
    EXPECT_EQ(Vis(0), std::make_pair(0.0, 0.0));

    // An image that was never written holds no data: nothing is kept for it,
    // so the buffer does not count as holding data.
    ASSERT_TRUE(ArrIsEmpty(Buff.ImgArr[1].hImgZ));
    ImgUpdateStat(&Buff, 1);
    EXPECT_FALSE(ImgIsStatDefined(&Buff, 1));
}

TEST_F(ImgRangeTest, BitDepthHoldsTheMaximum)
{
    Make(3, 2, itFloat32);
    struct Case {
        double Max;
        int32_t Bits;
    };
    // The depth is the number of bits needed for the maximum, held between 8 and 16. 255 fits in 8
    // bits and 256 needs 9; 65536 would need 17 but stays at 16, and a negative maximum gives 8.
    const Case Cases[] = {{0, 8},       {255, 8},     {256, 9},      {4095, 12},
                          {4096, 13},   {4096.5, 13}, {65535, 16},   {65536, 16},
                          {1e9, 16},    {-7, 8}};
    for (const Case &C : Cases) {
        // Only column 2 holds the case's value and the rest lie below it at -10, so it is the
        // maximum even when it is -7.
        Fill(0, [&](int32_t x, int32_t) { return x == 2 ? C.Max : -10.0; });
        // Cleared for each case because a depth already stored is kept and would hide the
        // detection.
        Hdr(0).NumBits = 0;
        ImgDetectNumBits(&Buff, 0);
        EXPECT_EQ(Hdr(0).NumBits, C.Bits) << C.Max;
    }
}

TEST_F(ImgRangeTest, RangeModeShowsTheWholeBitDepth)
{
    Buff.ContrastMode = cmRange;
    struct Case {
        double Max;
        int32_t StoredBits;
        double Top;
    };
    // The top is 2^bits - 1. A maximum of 4096 needs 13 bits and so gives 8191, while 100 with 12
    // bits already stored gives 4095 rather than 255.
    const Case Cases[] = {
        {4095, 0, 4095},  // 12 bits found
        {4096, 0, 8191},  // the maximum itself stays inside
        {100, 12, 4095},  // a known depth is kept
        {65535, 0, 65535},
    };
    for (const Case &C : Cases) {
        Fill(0, [&](int32_t x, int32_t y) { return x == 1 && y == 1 ? C.Max : 3.0; });
        Hdr(0).NumBits = C.StoredBits;
        ImgUpdateDisplayRange(&Buff, 0, false);
        EXPECT_EQ(Vis(0), std::make_pair(0.0, C.Top)) << C.Max;
        EXPECT_EQ(Rng(0), std::make_pair(0.0, C.Top)) << C.Max;
    }
}

TEST_F(ImgRangeTest, RangeModeOfAFloatImageIsItsOwnDataRange)
{
    // Float values have no bit depth: 0 .. 2^bits - 1 would show them as one grey.
    for (const int32_t Type : {itFloat32, itFloat64}) {
        ImgBuffDestroy(&Buff);
        Make(7, 5, Type);
        Buff.ContrastMode = cmRange;
        // x + 7 * y counts the pixels 0 .. 34, so the values climb from -2.5 to -2.5 + 7 = 4.5.
        // Both ends are exact in singles, which allows the equality checks.
        Fill(0, [](int32_t x, int32_t y) { return -2.5 + (x + 7 * y) * 7.0 / 34; });
        ImgUpdateDisplayRange(&Buff, 0, false);
        EXPECT_EQ(Vis(0), std::make_pair(-2.5, 4.5)) << Type;
        EXPECT_EQ(Rng(0), std::make_pair(-2.5, 4.5)) << Type;
    }
}

// ---------------------------------------------------------------------------
// Histograms

TEST_F(ImgRangeTest, WholeHistogramNeedsStatisticsAndIsBuiltOnce)
{
    Fill(0, [](int32_t x, int32_t y) { return 10 * y + x; }); // 0 .. 46
    // The call returns 1 although a step of 2 was asked for, and the flag stays down: without
    // statistics nothing is built.
    EXPECT_EQ(ImgBuildHistogram(&Buff, 0, 0, 46, 2), 1); // no statistics yet
    EXPECT_FALSE(ImgIsHistDefined(&Buff, 0));

    ImgUpdateStat(&Buff, 0);
    // Samples every second pixel: x 0, 2, 4 of rows 0 and 2.
    EXPECT_EQ(ImgBuildHistogram(&Buff, 0, 0, 46, 2), 2);
    EXPECT_TRUE(ImgIsHistDefined(&Buff, 0));
    const tHistBmpArr &H = Opr(0).HistogWhole;
    // 7 / 2 = 3 columns and 5 / 2 = 2 rows are visited, giving the six samples 0, 2, 4, 20, 22 and
    // 24.
    EXPECT_EQ(std::accumulate(H.begin(), H.end(), 0), 6);
    EXPECT_EQ(H[0], 1);
    // 24 * 256 / 46 is 133 in integer arithmetic, and no other sample falls into that bin.
    EXPECT_EQ(H[size_t(24 * 256 / 46)], 1);

    // A valid histogram is kept; -1 asks the display for its step.
    EXPECT_EQ(ImgBuildHistogram(&Buff, 0, 0, 46, 1), 1);
    const TImgSampleStepHook Saved = ImgSampleStepHook;
    // The hook is shared beyond this test, so the old one is put back below. EXPECT does not leave
    // the test on failure, which means the restoring line is still reached.
    ImgSampleStepHook = [](PImgBuffer, int32_t, int32_t &Step) {
        Step = 3;
        return true;
    };
    // With the flag still up the existing histogram would be kept instead of a new one being built
    // with the hook's step.
    ImgSetHistDefined(&Buff, 0, false);
    EXPECT_EQ(ImgBuildHistogram(&Buff, 0, 0, 46, -1), 3);
    ImgSampleStepHook = Saved;
}

TEST_F(ImgRangeTest, WholeHistogramCountsTheTopValue)
{
    for (const int32_t Type : {itByte, itWord, itFloat32}) {
        Make(7, 5, Type);
        // Three of seven columns hold 0 and four hold 100, in five rows: 15 and 20 pixels. The
        // 100s lie exactly on the upper end and must land in the last bin instead of dropping out.
        Fill(0, [](int32_t x, int32_t) { return x < 3 ? 0.0 : 100.0; });
        ImgUpdateStat(&Buff, 0);
        ImgBuildHistogram(&Buff, 0, 0, 100, 1);
        EXPECT_EQ(Opr(0).HistogWhole[0], 15) << Type;
        EXPECT_EQ(Opr(0).HistogWhole[255], 20) << Type;
    }
}

TEST_F(ImgRangeTest, HistogramFollowsChangedPixels)
{
    Fill(0, [](int32_t, int32_t) { return 10.0; });
    ImgUpdateStat(&Buff, 0);
    // Builds counts for the uniform image first, so that leftovers from it would show up after the
    // pixels change.
    ImgBuildVisHistogram(&Buff, 0);
    Buff.ContrastMode = cmMinMax;
    Fill(0, [](int32_t x, int32_t) { return x < 3 ? 0.0 : 100.0; });
    ImgUpdateDisplayRange(&Buff, 0, true);
    EXPECT_EQ(Opr(0).HistogWhole[0], 15);
    EXPECT_EQ(Opr(0).HistogWhole[255], 20);
}

TEST_F(ImgRangeTest, HistogramsBinAsTheRegionHistograms)
{
    // Integer images are counted value by value and binned afterwards; the
    // bins must be those of a direct count.
    for (const int32_t Type : {itByte, itWord, itFloat32}) {
        // Neither side divides by 2 or 3, so the larger steps leave a remainder at the right and
        // lower edges.
        Make(61, 37, Type);
        Fill(0, [](int32_t x, int32_t y) { return double((x * 7919 + y * 104729) % 4001) - 200; });
        ImgUpdateStat(&Buff, 0);
        const int32_t Hd = Buff.ImgArr[0].hImgZ;
        struct Case {
            double Lo, Hi;
            int32_t Step;
        };
        // The full span of the formula, fractional ends, a range cutting through the data, and one
        // only 1 wide, the last two with coarser steps.
        const Case Cases[] = {{-200, 3800, 1}, {37.3, 3000.7, 1}, {-150, 255, 2}, {0, 1, 3}};
        for (const Case &C : Cases) {
            ImgSetHistDefined(&Buff, 0, false);
            ImgBuildHistogram(&Buff, 0, C.Lo, C.Hi, C.Step);
            tHistBmpArr Direct{};
            ArrHistogram(Hd, C.Lo, C.Hi, Direct.data(), C.Step, 256, -1, -1, -1, -1);
            // A copy, because the top count is subtracted below and the stored histogram must not
            // change.
            tHistBmpArr Got = Opr(0).HistogWhole;
            // Only the pixels at the top value itself come on top of a direct count.
            int32_t Top = 0;
            // Walks the same grid as the builder: the size is divided first and the coordinates
            // multiplied back. With step 2 there are 30 columns, the last at x = 58, so column 60
            // is never counted.
            const int32_t W = 61 / C.Step, H = 37 / C.Step;
            for (int32_t y = 0; y < H; ++y)
                for (int32_t x = 0; x < W; ++x)
                    Top += ImgGetPixelValue(&Buff, 0, x * C.Step, y * C.Step) == C.Hi;
            Got[255] -= Top;
            EXPECT_EQ(Got, Direct) << Type << " " << C.Lo << " " << C.Hi;

            ImgSetVisRange(&Buff, 0, C.Lo, C.Hi);
            ImgBuildVisHistogram(&Buff, 0);
            // The ends are narrowed to float because the display range is stored that way; 37.3 as
            // a double would not be the range actually binned. No correction for the top value is
            // needed here.
            ArrHistogram256(Hd, float(C.Lo), float(C.Hi), Direct.data(), -1, -1, -1, -1);
            EXPECT_EQ(Opr(0).HistogVis, Direct) << Type << " " << C.Lo << " " << C.Hi;
        }
    }
}

TEST_F(ImgRangeTest, DisplayHistogramBinsTheDisplayRange)
{
    Make(3, 1, itWord);
    FillList(0, {1000, 2000, 3000});
    ImgUpdateStat(&Buff, 0);
    struct Case {
        float Lo, Hi;
        std::vector<std::pair<size_t, int32_t>> Bins;
    };
    // Bins come from (value - Lo) * 255 / (Hi - Lo). For 1500 .. 2500 the value 2000 gives 127.5
    // and so 128, while 1000 and 3000 fall outside and clamp to 0 and 255.
    const Case Cases[] = {
        {1000, 3000, {{0, 1}, {128, 1}, {255, 1}}}, // 127.5 rounds to even
        {1500, 2500, {{0, 1}, {128, 1}, {255, 1}}}, // ends clamp
        {3000, 1000, {{127, 3}}},                   // turned over
        {2000, 2000, {{0, 2}, {255, 1}}},           // an empty range counts as 1 wide
    };
    for (const Case &C : Cases) {
        Hdr(0).visZmin = C.Lo;
        Hdr(0).visZmax = C.Hi;
        // Non-zero leftovers prove that the builder replaces the counts and does not add to them.
        Opr(0).HistogVis.fill(7);
        ImgBuildVisHistogram(&Buff, 0);
        tHistBmpArr Expected{};
        for (const auto &[Bin, Count] : C.Bins)
            Expected[Bin] = Count;
        EXPECT_EQ(Opr(0).HistogVis, Expected) << C.Lo << " " << C.Hi;
    }

    // Nothing measured and nothing stored: the counts stay.
    ImgSetStatDefined(&Buff, 0, false);
    // Dropping the flag is not enough for this case: the stored extremes and sum are zeroed as
    // well, so no trace of a measurement remains.
    ImgSetMinMaxMean(&Buff, 0, 0, 0, 0, 0);
    Opr(0).HistogVis.fill(7);
    ImgBuildVisHistogram(&Buff, 0);
    EXPECT_EQ(Opr(0).HistogVis[0], 7);
    // An image without a window gets it built on demand.
    Hdr(0).SumZ = 6000;
    ImgSetVisRange(&Buff, 0, 3000, 1000);
    // The result is false even though the histogram gets built, so it must not be read as a
    // failure. 3000 .. 1000 is turned over, which puts all three pixels in bin 127.
    EXPECT_FALSE(ImgEnsureVisHistogram(&Buff, 0));
    EXPECT_EQ(Opr(0).HistogVis[127], 3);
}

TEST_F(ImgRangeTest, DisplayHistogramOfColourTakesTheGreyValue)
{
    Make(2, 1, itRGB24);
    const int32_t Hd = Buff.ImgArr[0].hImgZ;
    // Fill writes one number per pixel, so colours need their own session. The image is fresh from
    // Make, which is why no flags are dropped here.
    ASSERT_TRUE(ArrOpenSession(Hd, ArrSessionWrite));
    ArrPutRGB24XY(Hd, 0, 0, TRGB24{0, 0, 200});   // grey 0.3 * 200 = 60
    ArrPutRGB24XY(Hd, 1, 0, TRGB24{200, 200, 200}); // 200
    ArrCloseSession(Hd, ArrSessionWrite);
    ImgUpdateStat(&Buff, 0);
    // Over 0 .. 255 the bin number equals the grey value, so the bins can be read directly as 60
    // and 200.
    ImgSetVisRange(&Buff, 0, 0, 255);
    ImgBuildVisHistogram(&Buff, 0);
    EXPECT_EQ(Opr(0).HistogVis[60], 1);
    EXPECT_EQ(Opr(0).HistogVis[200], 1);
}

// ---------------------------------------------------------------------------
// Automatic ranges

// 200 x 10 pixels: one at 0, one at 1020, the rest 400 .. 600.
std::vector<double> TwoOutliers()
{
    // The size must match the 200 x 10 images that use it. Each value in 400 .. 600 occurs about
    // ten times, so the single pixels at both ends form tails far thinner than the body.
    std::vector<double> V(2000);
    for (size_t i = 0; i < V.size(); ++i)
        V[i] = 400 + double(i % 201);
    V[0] = 0;
    V[1999] = 1020;
    return V;
}

TEST_F(ImgRangeTest, ThinTailsAreTrimmed)
{
    Make(200, 10, itWord);
    FillList(0, TwoOutliers());
    ImgUpdateStat(&Buff, 0);
    double Lo = 0, Hi = 1020;
    ImgRangeTrimTails(&Buff, 0, Lo, Hi, 1);
    // Bin width 4: the low end moves to the bin holding 400, the high end to
    // one bin above the one holding 600.
    EXPECT_DOUBLE_EQ(Lo, 400);
    // The bins are 1020 / 255 = 4 wide: 400 / 4 = 100 gives 100 * 4 = 400, and 600 / 4 = 150 gives
    // (150 + 1) * 4 = 604.
    EXPECT_DOUBLE_EQ(Hi, 604);

    // Same data and start, but only the upper end may move; the outlier at 0 stays inside.
    double TLo = 0, THi = 1020;
    ImgRangeTrimTop(&Buff, 0, TLo, THi, 1);
    EXPECT_EQ(TLo, 0);
    EXPECT_DOUBLE_EQ(THi, 604);
}

TEST_F(ImgRangeTest, TrimmingNeverWidensTheRange)
{
    Make(200, 10, itWord);
    FillList(0, TwoOutliers());
    ImgUpdateStat(&Buff, 0);
    struct Case {
        double Lo, Hi;
    };
    // Turned over, empty, inside the data, reaching past it on both sides.
    const Case Cases[] = {{1020, 0}, {500, 500}, {450, 550}, {-5000, 9000}, {0, 1020}};
    for (const Case &C : Cases) {
        for (const bool Top : {false, true}) {
            double Lo = C.Lo, Hi = C.Hi;
            if (Top)
                ImgRangeTrimTop(&Buff, 0, Lo, Hi, 1);
            else
                ImgRangeTrimTails(&Buff, 0, Lo, Hi, 1);
            EXPECT_GE(Lo, C.Lo) << C.Lo << " " << C.Hi << " " << Top;
            EXPECT_LE(Hi, C.Hi) << C.Lo << " " << C.Hi << " " << Top;
            // An ordered range must stay ordered. Together with the two bounds above this pins the
            // empty range 500 .. 500 in place; a range given turned over must come back untouched.
            if (C.Lo <= C.Hi)
                EXPECT_LE(Lo, Hi);
            else
                EXPECT_EQ(std::make_pair(Lo, Hi), std::make_pair(C.Lo, C.Hi));
        }
    }
}

TEST_F(ImgRangeTest, MinMaxModeCutsPercentages)
{
    Make(100, 10, itWord);
    std::vector<double> V(1000);
    std::iota(V.begin(), V.end(), 0.0); // 0 .. 999, no thin tails
    FillList(0, V);
    Buff.ContrastMode = cmMinMax;
    struct Case {
        double CutLow, CutHigh;
        double Lo, Hi;
    };
    const double W = 999.0 / 255;
    // 1 % of 1000 pixels is 10. Bins 0, 1 and 2 hold the values 0..3, 4..7 and 8..11, so the count
    // passes 10 in bin 2 and the low end moves to 2 * 999 / 255, about 7.84.
    const Case Cases[] = {
        {0, 0, 0, 999},
        {60, 40, 0, 999},        // 100 % together: no cut
        {1, 0, 2 * W, 999},      // 10 pixels lie in bins 0..2
        {0, 1, 0, 999 - 2 * W},  // and in bins 253..255
    };
    for (const Case &C : Cases) {
        TCorrection Cut(C.CutLow, C.CutHigh, 0, 0);
        // The update is not forced, so only a stale histogram makes it apply the new percentages.
        ImgSetHistDefined(&Buff, 0, false);
        ImgUpdateDisplayRange(&Buff, 0, false);
        EXPECT_DOUBLE_EQ(Rng(0).first, C.Lo) << C.CutLow << " " << C.CutHigh;
        EXPECT_DOUBLE_EQ(Rng(0).second, C.Hi) << C.CutLow << " " << C.CutHigh;
        EXPECT_FLOAT_EQ(Vis(0).first, C.Lo);
        EXPECT_FLOAT_EQ(Vis(0).second, C.Hi);
        // The stored extremes take the cut range too, not the measured 0 and 999.
        EXPECT_EQ(Hdr(0).MinZ, float(C.Lo));
        EXPECT_EQ(Hdr(0).MaxZ, float(C.Hi));
    }
}

TEST_F(ImgRangeTest, SaturatedPixelsAreNotTrimmedAway)
{
    Make(100, 10, itWord);
    // 500 pixels sit at each end. The last bin alone holds far more than the 10 pixels that 1 %
    // allows, so the cut must stop there without moving the end inwards.
    Fill(0, [](int32_t x, int32_t) { return x < 50 ? 0.0 : 1000.0; });
    TCorrection Cut(0, 1, 0, 1);
    for (const int32_t Mode : {cmMinMax, cmZeroMax}) {
        Buff.ContrastMode = Mode;
        ImgUpdateDisplayRange(&Buff, 0, true);
        EXPECT_EQ(Vis(0), std::make_pair(0.0, 1000.0)) << Mode;
    }
}

TEST_F(ImgRangeTest, ZeroMaxModeStartsAtZeroAndKeepsTheDataRange)
{
    Make(100, 10, itWord);
    std::vector<double> V(1000);
    std::iota(V.begin(), V.end(), 100.0); // 100 .. 1099
    FillList(0, V);
    Buff.ContrastMode = cmZeroMax;
    TCorrection Cut(0, 0, 0, 1);
    ImgUpdateStat(&Buff, 0); // measuring sets the data range
    // Has to follow the measurement, which would overwrite the planted data range.
    ImgSetRangeZ(&Buff, 0, -5, 2000);
    ImgUpdateDisplayRange(&Buff, 0, false);
    // 10 pixels in bins 253..255 of 0 .. 1099.
    const double Hi = 1099 - 2 * 1099.0 / 255;
    // Hi is about 1090.38 and passes through float because the display range is stored in singles.
    // The data range already encloses it and therefore stays.
    EXPECT_EQ(Vis(0), std::make_pair(0.0, double(float(Hi))));
    EXPECT_EQ(Rng(0), std::make_pair(-5.0, 2000.0));
    EXPECT_EQ(Hdr(0).MinZ, 0);

    // Only when the histogram is stale or on force.
    ImgSetVisRange(&Buff, 0, 1, 2);
    ImgUpdateDisplayRange(&Buff, 0, false);
    EXPECT_EQ(Vis(0), std::make_pair(1.0, 2.0));
    // Force recomputes the display range, yet the data range -5 .. 2000 is still not reset to the
    // measured one in this mode.
    ImgUpdateDisplayRange(&Buff, 0, true);
    EXPECT_EQ(Vis(0).first, 0);
    EXPECT_DOUBLE_EQ(Rng(0).first, -5);
    EXPECT_DOUBLE_EQ(Rng(0).second, 2000);

    // 200 .. 300 does not enclose the display range 0 .. 1090.38, so it is widened to take it in.
    ImgSetRangeZ(&Buff, 0, 200, 300);
    ImgUpdateDisplayRange(&Buff, 0, true);
    EXPECT_DOUBLE_EQ(Rng(0).first, 0);
    EXPECT_DOUBLE_EQ(Rng(0).second, Hi);
}

TEST_F(ImgRangeTest, ZeroMaxOfNegativeDataEnds)
{
    // Zero lies above every pixel: the histogram over (0, max) counts
    // nothing and a trimming pass can never move an end.
    Make(20, 10, itFloat32);
    // The values run from -1 at (0, 0) down to -29, so 0 .. max is the turned-over range 0 .. -1.
    // The test must finish and leave that range as it is.
    Fill(0, [](int32_t x, int32_t y) { return -1.0 - x - y; });
    TCorrection Cut(0, 0, 0, 1);
    Buff.ContrastMode = cmZeroMax;
    ImgUpdateDisplayRange(&Buff, 0, true);
    EXPECT_EQ(Vis(0), std::make_pair(0.0, -1.0));
}

// What the brightness and contrast bars get from images with NaN pixels or a
// range wider than a double holds: no floating-point error, and the middle
// where the ranges give nothing to go by.
TEST_F(ImgRangeTest, BarPositionsOfNaNPixelsAndHugeRanges)
{
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char *What;
        int32_t Type, Mode;
        std::vector<double> Pixels;
        int32_t Brightness, Contrast;
    };
    // The width of -1e308 .. 1e308 is 2e308, beyond the largest double of about 1.8e308, and each
    // end alone is beyond a single. NaN compares unequal to everything, so it must not become an
    // extreme.
    const Case Cases[] = {
        {"Single, all NaN", itFloat32, cmMinMax, {NaN, NaN, NaN, NaN, NaN, NaN}, 100, 100},
        // The statistics pass NaN by: the others make an ordinary range.
        {"Single, NaN first", itFloat32, cmMinMax, {NaN, 1, 2, 3, 4, 5}, 100, 0},
        {"Single, NaN inside", itFloat32, cmMinMax, {1, 2, NaN, 4, 5, 6}, 100, 0},
        {"Single, NaN, zero-max", itFloat32, cmZeroMax, {1, 2, NaN, 4, 5, 6}, 100, 0},
        // The display range is stored as singles: +-inf.
        {"Double, +-1e308", itFloat64, cmMinMax, {-1e308, 1e308, 0, 0, 0, 0}, 100, 100},
    };
    for (const Case &C : Cases) {
        Make(3, 2, C.Type);
        FillList(0, C.Pixels);
        Buff.ContrastMode = C.Mode;
        ImgUpdateDisplayRange(&Buff, 0, true);
        const auto [DataMin, DataMax] = Rng(0);
        const auto [Lo, Hi] = Vis(0);
        EXPECT_EQ(SvcBrightnessPosition(DataMin, DataMax, Lo, Hi), C.Brightness)
            << C.What << ": " << DataMin << ".." << DataMax << " shown " << Lo << ".." << Hi;
        EXPECT_EQ(SvcContrastPosition(DataMin, DataMax, Lo, Hi), C.Contrast)
            << C.What << ": " << DataMin << ".." << DataMax << " shown " << Lo << ".." << Hi;
    }
}

// ---------------------------------------------------------------------------
// Contrast modes

// 7 x 5 image 100 + 10 y + x (100 .. 146), the Cursor at (3, 2) with
// radius 1, display range (110, 130), data range (105, 135), stored extremes
// 100 and 300.
class ImgRangeModeTest : public ImgRangeTest {
protected:
    // The cursor is set up once, after the base has made the images. Reset comes last so that the
    // planted state is what each test starts from.
    void SetUp() override
    {
        ImgRangeTest::SetUp();
        Fill(0, [](int32_t x, int32_t y) { return 100 + 10 * y + x; });
        ImgToolSetCursorPos(&Buff, 0, 3, 2);
        int32_t C = -1;
        ASSERT_TRUE(ImgToolFindActive(&Buff, 0, ttCursor, -1, C));
        ImgToolSetParam(&Buff, 0, C, 0, 1);
        Reset();
    }
    // Puts back everything an update may change. The planted extremes 100 and 300 differ from the
    // real 100 and 146, so reading 146 afterwards proves that the image was measured.
    void Reset()
    {
        ImgSetStatDefined(&Buff, 0, false);
        ImgSetHistDefined(&Buff, 0, false);
        ImgSetVisRange(&Buff, 0, 110, 130);
        ImgSetRangeZ(&Buff, 0, 105, 135);
        ImgSetMinMaxMean(&Buff, 0, 100, 300, 0, 0);
        Hdr(0).NumBits = 0;
        ImgToolSetTypeVisible(&Buff, 0, ttCursor, -1, true);
        Opr(0).bIsImgChanged = false;
    }
};

TEST_F(ImgRangeModeTest, EveryModeOnTheFixture)
{
    using R = std::pair<double, double>;
    struct Case {
        int32_t Mode;
        bool Force;
        std::function<void(PImgBuffer)> Setup;
        R Vis, Rng;
        // The default means the stored extremes stay as planted; cases that measure the image name
        // 146 instead.
        R MinMaxZ = {100, 300};
    };
    const auto Nothing = [](PImgBuffer) {};
    const auto CursorHidden = [](PImgBuffer B) {
        ImgToolSetTypeVisible(B, 0, ttCursor, -1, false);
    };
    // The square spans 100 + 10 + 2 = 112 to 100 + 40 + 5 = 145. A step on one end widens the data
    // range to enclose the display range, and crossed ends are swapped: 112 - 10 = 102 makes 102
    // .. 110. A shift widens it only as far as the middle of the shown range: 90 .. 100 brings the
    // low end to 95, and 50 .. 250 brings the high end to 150.
    const Case Cases[] = {
        {cmNone, false, Nothing, {110, 130}, {105, 135}},
        {cmNone, false, [](PImgBuffer B) { ImgSetRangeZ(B, 0, 7, 7); },
         {110, 130}, {110, 130}},
        {cmRange, false, Nothing, {0, 255}, {0, 255}},
        {cmMinMax, false, Nothing, {100, 146}, {100, 146}, {100, 146}},
        {cmZeroMax, false, Nothing, {0, 146}, {0, 146}, {0, 146}},
        // The magnifier square (2, 1) - (5, 4).
        {cmMagnifier, false, Nothing, {112, 145}, {105, 135}},
        {cmMagnifier, true, Nothing, {112, 145}, {100, 146}, {100, 146}},
        // Row 2 and column 3 of the image.
        {cmCursor, false, Nothing, {103, 143}, {105, 135}},
        {cmColumn, false, Nothing, {103, 143}, {105, 135}},
        {cmLine, false, Nothing, {120, 126}, {105, 135}},
        {cmLine, true, Nothing, {120, 126}, {100, 146}, {100, 146}},
        {cmCursor, true, CursorHidden, {110, 130}, {105, 135}},
        {cmCursor, false,
         [](PImgBuffer B) {
             ImgToolSetTypeVisible(B, 0, ttCursor, -1, false);
             // The changed flag gets the cross measured although the cursor is hidden; the forced
             // case above, without the flag, leaves the display range alone.
             B->ImgArr[0].OprHdrImg.bIsImgChanged = true;
         },
         {103, 143}, {105, 135}},
        // Stale statistics are measured, which sets the data range too.
        {cmManual, false, Nothing, {110, 130}, {100, 146}, {100, 146}},
        {cmManual, false,
         [](PImgBuffer B) {
             ImgUpdateStat(B, 0);
             // Measuring has just set the data range to 100 .. 146. Planting it again shows that
             // manual mode leaves it alone once the statistics are valid.
             ImgSetRangeZ(B, 0, 105, 135);
         },
         {110, 130}, {105, 135}, {100, 146}},
        // Steps of (300 - 100) / 20 = 10 on the display range ...
        {cmVisLowDown, false, Nothing, {100, 130}, {100, 135}},
        {cmVisLowUp, false, Nothing, {120, 130}, {105, 135}},
        {cmVisHighDown, false, Nothing, {110, 120}, {105, 135}},
        {cmVisHighUp, false, Nothing, {110, 140}, {105, 140}},
        {cmVisHighDown, false, [](PImgBuffer B) { ImgSetVisRange(B, 0, 110, 112); },
         {102, 110}, {102, 135}},
        {cmVisShiftDown, false, Nothing, {100, 120}, {105, 135}},
        {cmVisShiftUp, false, Nothing, {120, 140}, {105, 135}},
        {cmVisShiftDown, false, [](PImgBuffer B) { ImgSetVisRange(B, 0, 100, 110); },
         {90, 100}, {95, 135}},
        {cmVisShiftDown, false,
         [](PImgBuffer B) {
             ImgSetVisRange(B, 0, 100, 300);
             // The step follows the stored extremes, not the pixels: (1000 - 0) / 20 = 50, which
             // moves 100 .. 300 to 50 .. 250.
             ImgSetMinMaxMean(B, 0, 0, 1000, 0, 0);
         },
         {50, 250}, {105, 150}, {0, 1000}},
        // ... and of (135 - 105) / 20 = 1.5 on the data range.
        {cmRngLowDown, false, Nothing, {110, 130}, {103.5, 135}},
        {cmRngLowUp, false, Nothing, {110, 130}, {106.5, 135}},
        {cmRngHighDown, false, Nothing, {110, 130}, {105, 133.5}},
        {cmRngHighUp, false, Nothing, {110, 130}, {105, 136.5}},
        {cmRngHighUp, false, [](PImgBuffer B) { ImgSetRangeZ(B, 0, 135, 105); },
         {110, 130}, {103.5, 135}},
        {20, true, Nothing, {110, 130}, {105, 135}},
        {-1, true, Nothing, {110, 130}, {105, 135}},
    };
    for (const Case &C : Cases) {
        // The order matters: Reset clears the previous case, Setup then plants its deviations, and
        // only after that is the mode applied.
        Reset();
        C.Setup(&Buff);
        // Assigned directly, since ImgBuffSetContrastMode would also post events and could drop
        // the histogram.
        Buff.ContrastMode = C.Mode;
        ImgUpdateDisplayRange(&Buff, 0, C.Force);
        const std::string Label = "mode " + std::to_string(C.Mode) + (C.Force ? " forced" : "");
        EXPECT_EQ(Vis(0), C.Vis) << Label;
        EXPECT_EQ(Rng(0), C.Rng) << Label;
        EXPECT_EQ(std::make_pair(double(Hdr(0).MinZ), double(Hdr(0).MaxZ)), C.MinMaxZ) << Label;
        // The changed flag is consumed in every case, even by modes that leave the ranges alone.
        EXPECT_FALSE(Opr(0).bIsImgChanged) << Label;
    }
}

TEST_F(ImgRangeModeTest, ToolModeFollowsTheCurrentToolType)
{
    Buff.ContrastMode = cmTool;
    // A rectangle drawn from its lower right corner: (5, 3) to (1, 1).
    const int32_t Rect = ImgToolCreate(&Buff, 0, ttRectangle, -1);
    ASSERT_GE(Rect, 0);
    ImgToolActivate(&Buff, 0, Rect);
    ImgToolSetPoint(&Buff, 0, Rect, 0, TPoint{5, 3});
    ImgToolSetPoint(&Buff, 0, Rect, 1, TPoint{1, 1});
    Opr(0).CurrTypeTool = ttRectangle;
    ImgUpdateDisplayRange(&Buff, 0, false);
    // The corners must be put in order first: columns 1 .. 5 of rows 1 .. 3 run from 111 to 135.
    EXPECT_EQ(Vis(0), std::make_pair(111.0, 135.0));

    // A Line: the extremes its readout measured.
    const int32_t Line = ImgToolCreate(&Buff, 0, ttLine, -1);
    ASSERT_GE(Line, 0);
    ImgToolActivate(&Buff, 0, Line);
    Opr(0).CurrTypeTool = ttLine;
    // Planted values, not taken from pixels: the line mode is expected to copy them from the
    // readout instead of measuring along the line.
    Opr(0).InfoToolCoord.ToolMin = 104;
    Opr(0).InfoToolCoord.ToolMax = 118;
    ImgUpdateDisplayRange(&Buff, 0, true);
    EXPECT_EQ(Vis(0), std::make_pair(104.0, 118.0));
    EXPECT_EQ(Rng(0), std::make_pair(100.0, 146.0)); // reset first on force

    // The Cursor: its cross.
    Opr(0).CurrTypeTool = ttCursor;
    ImgUpdateDisplayRange(&Buff, 0, false);
    EXPECT_EQ(Vis(0), std::make_pair(103.0, 143.0));

    // No current type: nothing.
    Opr(0).CurrTypeTool = -1;
    // A recognisable range that has to survive even a forced update.
    ImgSetVisRange(&Buff, 0, 1, 2);
    ImgUpdateDisplayRange(&Buff, 0, true);
    EXPECT_EQ(Vis(0), std::make_pair(1.0, 2.0));
}

TEST_F(ImgRangeModeTest, SettingTheModePostsItsEvents)
{
    Delivered();
    Buff.iActImg = 1;
    // Raised so that the drop caused by the mode change can be seen after the loop.
    ImgSetHistDefined(&Buff, 1, true);
    struct Case {
        int32_t Mode, Index;
        std::vector<TRecEvent> Events;
    };
    const intptr_t B = BP();
    // The cases build on each other, each changing the mode the former one left. Index -1 stands
    // for the active image, so the first case's events carry 1.
    const Case Cases[] = {
        {cmMinMax, -1, {{EvtBufContrastModeSet, B, 1, 0}, {1013, B, 1, 0}}},
        {cmNone, 0, {{EvtBufContrastModeSet, B, 0, 0}}},
        {cmMagnifier, 0,
         {{EvtBufContrastModeSet, B, 0, 0}, {1013, B, 0, 0}, {EvtBufMagnifierContrast, B, 0, 0}}},
    };
    for (const Case &C : Cases) {
        ImgBuffSetContrastMode(&Buff, C.Mode, C.Index);
        EXPECT_EQ(Buff.ContrastMode, C.Mode);
        EXPECT_EQ(Delivered(), C.Events) << C.Mode;
    }
    // The first change dropped the active image's histogram.
    EXPECT_FALSE(ImgIsHistDefined(&Buff, 1));
    // The same mode again keeps a histogram.
    ImgSetHistDefined(&Buff, 0, true);
    // Only a real change of mode makes the histogram stale; the magnifier mode is still set from
    // the last case.
    ImgBuffSetContrastMode(&Buff, cmMagnifier, 0);
    EXPECT_TRUE(ImgIsHistDefined(&Buff, 0));
}

} // namespace

namespace {

// The list preview: the whole image over the range of its statistics,
// reduced by its width div 128; the display range stays.
TEST_F(ImgRangeTest, ListPreviewIsRenderedFromTheStatistics)
{
    ImgBuffDestroy(&Buff);
    Make(300, 20, itWord);
    Fill(0, [](int32_t x, int32_t) { return 1000 + 10 * x; }); // 1000 .. 3990
    // A range far from the pixels: a preview drawn over it would be wrong, and a preview that
    // changed it would be caught below.
    ImgSetVisRange(&Buff, 0, 5, 6);
    Hdr(0).IndexPalette = 0;
    ImgPreviewFromStat(&Buff, 0);
    EXPECT_EQ(Vis(0), std::make_pair(5.0, 6.0));
    const QImage *P = Opr(0).PreviewBmp;
    ASSERT_NE(P, nullptr);
    // The reduction is 300 / 128 = 2 in integer division, so 300 x 20 becomes 150 x 10.
    ASSERT_EQ(P->width(), 150);
    ASSERT_EQ(P->height(), 10);
    EXPECT_EQ(P->pixel(0, 0), 0xFF000000u);    // the minimum
    // Preview column 149 is source column 298. 254.15 gives FE; averaging it with column 299 would
    // give 254.6 and round to FF, so single pixels are picked.
    EXPECT_EQ(P->pixel(149, 9), 0xFFFEFEFEu);  // 3980 of 1000 .. 3990: 254.15
    // Column 150 of the source: 1500 * 255 / 2990 is 127.9 and is rounded to 128, hex 80, not cut
    // off to 127.
    EXPECT_EQ(P->pixel(75, 3), 0xFF808080u);   // 2500: 127.9
}

} // namespace

// Statistics measured inside an automatic range come with the counts of every
// value from the same pass: the statistics, whole histogram and ranges equal
// those of separate passes.
TEST_F(ImgRangeTest, AutomaticRangesMeasureInOnePassAlike)
{
    // All four percentages are non-zero, so the ranges in both modes depend on the counts, not
    // just on the extremes.
    const TCorrection Cut(1, 2, 0.5, 1);
    for (const int32_t Type : {itByte, itWord})
        for (const int32_t Mode : {cmMinMax, cmZeroMax}) {
            SCOPED_TRACE(testing::Message() << "type " << Type << " mode " << Mode);
            ImgBuffDestroy(&Buff);
            Make(37, 1537, Type);
            const double Top = Type == itByte ? 255 : 65535;
            Fill(0, [&](int32_t x, int32_t y) {
                // The products are unsigned and wrap by definition, which scatters the values. The
                // modulus is 256 or 65536, so each value fits the pixel type.
                return double((uint32_t(x * 2654435761u) ^ uint32_t(y * 40503u)) % uint32_t(Top + 1));
            });
            Buff.ContrastMode = Mode;
            ImgUpdateDisplayRange(&Buff, 0, true);
            // Copies, not references: the second update below writes into the same headers, and a
            // reference would compare the new results with themselves.
            const TStatPrmImg OnePass = Hdr(0).StatPrm;
            const tHistBmpArr Whole = Opr(0).HistogWhole;
            const auto V = Vis(0), R = Rng(0);
            // The yardstick: a plain statistics pass over the whole image, independent of the
            // contrast mode.
            TStatPrmImg Plain;
            StatArrRect(Buff.ImgArr[0].hImgZ, Plain, -1, -1, -1, -1);
            testutil::ExpectSameStatImg(OnePass, Plain);
            // Statistics kept: the histogram comes from its own pass.
            ImgSetHistDefined(&Buff, 0, false);
            ImgUpdateDisplayRange(&Buff, 0, true);
            EXPECT_EQ(Opr(0).HistogWhole, Whole);
            EXPECT_EQ(Vis(0), V);
            if (Mode == cmMinMax) { // the zero-max range also keeps what it had
                EXPECT_EQ(Rng(0), R);
            }
        }
}
