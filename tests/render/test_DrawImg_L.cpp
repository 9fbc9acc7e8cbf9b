// The image renderer: geometry and reduction, mono and colour pixels of every
// buffer pixel type, the threshold overlay, unreadable pixels, and the band
// builder giving the one-thread bytes and counts for any number of workers.
#include "EventRecorder.h"

#include "core/Array_L.h"
#include "core/ProgOptions_H.h"
#include "core/Service_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/DynBitmap_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagebuffer/PalBitmap_L.h"
#include "imagebuffer/Thread_L.h"
#include "render/DrawImg_L.h"
#include "render/ImgBmpBuilderThread_L.h"
#include "render/RangePalette_L.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "TestProcessors.h"

namespace {

using testutil::TRecEvent;
using TBytes = std::array<int, 4>; // b, g, r, a

// Blue sits in the lowest byte and alpha in the highest, so 0xFF090909 becomes {9, 9, 9, 255}.
// Plain ints make a failed comparison print as numbers.
TBytes BytesOf(uint32_t P) { return {int(P & 255), int(P >> 8 & 255), int(P >> 16 & 255), int(P >> 24)}; }

using testutil::TProcessors;

// Every field (a byte comparison would see the padding after Num).
testing::AssertionResult SameStats(const tPalStatItem &A, const tPalStatItem &B)
{
    // The comparison allows no tolerance: statistics merged from several bands must equal the
    // reference exactly, so a change in the order of the additions can show up here.
    if (A.Num == B.Num && A.Min == B.Min && A.Max == B.Max && A.Sum == B.Sum && A.Avg == B.Avg && A.Dsp == B.Dsp &&
        A.Tds == B.Tds && A.Ssp == B.Ssp)
        return testing::AssertionSuccess();
    // The message prints four of the eight fields. A failure whose printed pairs look equal can
    // come from Min, Max, Sum or Dsp.
    return testing::AssertionFailure() << "Num " << A.Num << "/" << B.Num << " Avg " << A.Avg << "/" << B.Avg
                                       << " Tds " << A.Tds << "/" << B.Tds << " Ssp " << A.Ssp << "/" << B.Ssp;
}

// A copy of a finished rendering that stays valid after its bitmap is gone. Px holds the rows one
// after another, top row first, W pixels each.
struct TRendered {
    bool Ok = false;
    int32_t Zoom = 1;
    int32_t W = 0, H = 0;
    std::vector<uint32_t> Px;
    // Column first, then row: in a rendering 20 wide, At(9, 5) is item 109. Nothing is range
    // checked, so assert the size before reading.
    uint32_t At(int32_t C, int32_t R) const { return Px[size_t(R) * size_t(W) + size_t(C)]; }
};

// Fills the size and the pixels and leaves Ok false and Zoom 1; Render sets those two afterwards.
TRendered Pixels(const TBitmap &B)
{
    TRendered R;
    R.W = B.Width();
    R.H = B.Height();
    for (int32_t y = 0; y < R.H; ++y) {
        // The line is read as 32-bit pixels, so the bitmap must hold four bytes a pixel. Going
        // line by line keeps any padding at the row ends out of Px.
        const auto *L = reinterpret_cast<const uint32_t *>(B.Image().constScanLine(y));
        R.Px.insert(R.Px.end(), L, L + R.W);
    }
    return R;
}

// The defaults ask for the whole image at full resolution, opaque and without overlay or
// histogram. The tests use designated initializers, which must follow the declaration order, so
// moving a field breaks their compilation.
struct TOpts {
    TRect Rect{-1, -1, -1, -1};
    int32_t Zoom = 1;
    bool FillAlpha = false;
    bool Threshold = false;
    int32_t OverlayAlpha = 255;
    bool BuildHistogram = false;
};

// The tests share one buffer with a single image. Settings made through D() and O() stay in force
// for later renderings of the same test until Make builds the buffer anew.
class DrawImgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Events.Attach();
        Events.Connect(Buff);
    }
    // The gamma switch is global and would otherwise carry over into the next test. The events are
    // taken last, so whatever the destruction posts is drained as well.
    void TearDown() override
    {
        ImgBuffDestroy(&Buff);
        MainCfgSettings.MakeGammaCorr = false;
        Events.Delivered();
    }

    // One image W x H of Type, display range 0..255, grey palette.
    void Make(int32_t W, int32_t H, int32_t Type)
    {
        // Destroying first lets a test call Make repeatedly, as the loops over pixel types do.
        ImgBuffDestroy(&Buff);
        ASSERT_TRUE(ImgBuffCreate(&Buff, 1, W, H, QStringLiteral("RENDER"), Type, false));
        Events.Connect(Buff);
        // The palette index has to suit the pixel type: the three colour types take ImgPaletteRGB,
        // the mono types index 0.
        D().IndexPalette = (Type == itRGB24 || Type == itRGB48 || Type == itRGBF32) ? ImgPaletteRGB : 0;
        D().visZmin = 0;
        D().visZmax = 255;
        // Eight data bits mean a gamma scale of 1; ColourGammaScalesWithTheDataBits sets other
        // depths.
        D().NumBits = 8;
        // Takes the events of the creation away, so a later look at the queue shows what the test
        // itself caused.
        Events.Delivered();
    }
    // A reference into the buffer's first slot. Fetch it after Make, not before, because Make
    // recreates the buffer.
    TDataHdrImg &D() { return Buff.ImgArr[0].DataHdrImg; }
    tOprHdrImg &O() { return Buff.ImgArr[0].OprHdrImg; }
    int32_t Handle() const { return Buff.ImgArr[0].hImgZ; }

    // Every item from F(x, y), written as the array stores it.
    template <class T> void Fill(const std::function<T(int32_t, int32_t)> &F)
    {
        // T must be the item type of the array. The line pointer is merely cast, so another T
        // would write items of the wrong size.
        int32_t W = 0, H = 0;
        ArrGetSize(Handle(), W, H);
        const TArrSession S(Handle(), ArrSessionWrite);
        for (int32_t y = 0; y < H; ++y) {
            auto *L = static_cast<T *>(ArrGetLine(Handle(), y));
            for (int32_t x = 0; x < W; ++x)
                L[x] = F(x, y);
        }
    }

    // Sends the same arguments through the one-thread or the threaded entry, so a test can compare
    // the two by changing one flag.
    TRendered Render(const TOpts &O = TOpts(), bool Threaded = false)
    {
        TBitmap B;
        TRendered R;
        // The zoom is passed by reference: the requested code goes in and the code really used
        // comes out, which the reduction tests check.
        R.Zoom = O.Zoom;
        auto Fn = Threaded ? &ImgRenderThreaded : &ImgRenderSingle;
        const bool Ok = Fn(&Buff, 0, &B, BmpTarget, O.Rect, R.Zoom, O.FillAlpha, O.Threshold, O.OverlayAlpha,
                           O.BuildHistogram);
        // Pixels returns a fresh record with Zoom 1, so the code reported by the renderer has to
        // be kept aside before R is overwritten.
        const int32_t Zoom = R.Zoom;
        R = Pixels(B);
        R.Ok = Ok;
        R.Zoom = Zoom;
        return R;
    }

    // Declared before Buff and therefore destroyed after it, so the recorder outlives the buffer
    // it is connected to.
    testutil::TEventRecorder Events;
    tImgBuff Buff;
};

// ---- geometry ----

TEST_F(DrawImgTest, ReductionSamplesTheTopLeftPixelOfEachBlock)
{
    Make(100, 60, itByte);
    // The largest value is 99 + 118 = 217, so nothing wraps in a byte and each source position can
    // be checked by arithmetic.
    Fill<uint8_t>([](int32_t x, int32_t y) { return uint8_t(x + 2 * y); });
    const TRendered R = Render({.Zoom = -2});
    ASSERT_TRUE(R.Ok);
    EXPECT_EQ(R.Zoom, -2);
    ASSERT_EQ(R.W, 50);
    ASSERT_EQ(R.H, 30);
    // Output pixel (3, 7) comes from source pixel (6, 14), whose value is 6 + 28 = 34. A block
    // average would be 35.5, so averaging instead of sampling would fail here.
    for (int32_t r = 0; r < R.H; r += 7)
        for (int32_t c = 0; c < R.W; c += 3)
            ASSERT_EQ(BytesOf(R.At(c, r)), (TBytes{2 * c + 4 * r, 2 * c + 4 * r, 2 * c + 4 * r, 255})) << c << "," << r;
    // Four -1 is the whole image.
    EXPECT_EQ(Render({.Rect = {0, 0, 99, 59}, .Zoom = -2}).Px, R.Px);
    // Codes 0 and above render at full resolution.
    const TRendered Full = Render({.Zoom = 4});
    EXPECT_EQ(Full.W, 100);
    // The code comes back as passed, although the rendering was not enlarged.
    EXPECT_EQ(Full.Zoom, 4);
}

TEST_F(DrawImgTest, PixelsOutsideTheImageAreTransparentBlack)
{
    Make(100, 20, itByte);
    Fill<uint8_t>([](int32_t, int32_t) { return uint8_t(9); });
    // Both corners are included: 90..109 gives 20 columns and -5..9 gives 15 rows.
    const TRendered R = Render({.Rect = {90, -5, 109, 9}});
    ASSERT_TRUE(R.Ok);
    ASSERT_EQ(R.W, 20);
    ASSERT_EQ(R.H, 15);
    // Row 5 is image row 0 and column 9 is image column 99, so this is the last pixel inside the
    // image; its neighbours to the right and above are outside.
    EXPECT_EQ(R.At(9, 5), 0xFF090909u);
    for (int32_t c = 10; c < 20; ++c)
        EXPECT_EQ(R.At(c, 5), 0u) << c;
    for (int32_t c = 0; c < 20; ++c)
        EXPECT_EQ(R.At(c, 4), 0u) << "row -1, column " << c;
    // Wholly outside: all zero, and still a rendering.
    const TRendered Away = Render({.Rect = {-30, 100, -21, 109}, .Zoom = -3});
    // Ten by ten source pixels at a reduction of 3 give 10 div 3 = 3 each way, hence the nine
    // zeros.
    EXPECT_TRUE(Away.Ok);
    EXPECT_EQ(Away.W, 3);
    EXPECT_EQ(Away.Px, std::vector<uint32_t>(9, 0u));
}

TEST_F(DrawImgTest, WideSourcesAreReducedToAbout8192Pixels)
{
    // A tiny image is enough, since a rectangle may reach beyond it. The sizes under test come
    // from the rectangle alone.
    Make(4, 4, itByte);
    struct {
        TRect Rect;
        int32_t Zoom, W, H;
    } const Cases[] = {
        {{0, 0, 16383, 99}, -2, 8192, 50},
        {{0, 0, 9999, 99}, -1, 10000, 100}, // 1.2 rounds to 1: no reduction
        {{0, 0, 99, 12287}, -2, 50, 6144},
    };
    // Each call asks for zoom 1 and the renderer picks the reduction from the longer side over
    // 8192: 16384 gives 2, and 12288 gives 1.5, which rounds to 2 and halves both sides.
    for (const auto &C : Cases) {
        const TRendered R = Render({.Rect = C.Rect});
        EXPECT_EQ(R.Zoom, C.Zoom);
        EXPECT_EQ(R.W, C.W);
        EXPECT_EQ(R.H, C.H);
    }
}

// ---- pixels ----

TEST_F(DrawImgTest, EveryBufferTypeRendersItsValues)
{
    const int32_t Types[] = {itByte, itWord, itFloat32, itFloat64, itRGB24, itRGB48, itRGBF32};
    // With the display range 0..255 the level equals the value, and 300 lies above both the range
    // and what a byte can hold.
    const double Values[] = {0, 64, 200, 255, 300};
    for (const int32_t Type : Types) {
        SCOPED_TRACE(Type);
        Make(5, 1, Type);
        {
            // The enclosing block ends the write session before Render reads the array.
            const TArrSession S(Handle(), ArrSessionWrite);
            for (int32_t x = 0; x < 5; ++x) {
                // Mono arrays take a double directly; colour items are first converted from float
                // channels to the buffer's own type.
                if (!ArrIsRGB(Handle())) {
                    ArrPutDoubleXY(Handle(), x, 0, Values[x]);
                    continue;
                }
                // Room for the largest colour item used here, three floats.
                uint8_t Item[16];
                const TRGBF32 V{float(Values[x]), float(Values[x]), float(Values[x])};
                ASSERT_TRUE(CnvItem(Item, &V, Type, itRGBF32));
                ArrPutItemXY(Handle(), x, 0, Item);
            }
        }
        const TRendered R = Render({.BuildHistogram = true});
        ASSERT_TRUE(R.Ok);
        const int Want[] = {0, 64, 200, 255, 255}; // Byte and RGB24 hold 255 for 300
        for (int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(BytesOf(R.At(x, 0)), (TBytes{Want[x], Want[x], Want[x], 255})) << x;
        // The pixels of 255 and 300 both land in the top level. For colour, equal channels give
        // themselves as grey: (30 + 59 + 11) * 64 div 100 = 64.
        EXPECT_EQ(O().HistogVis[255], 2);
        EXPECT_EQ(O().HistogVis[64], 1);
    }
}

TEST_F(DrawImgTest, MonoPixels)
{
    Make(6, 1, itFloat32);
    const float Nan = std::nanf("");
    // Covers both ends of the range, a NaN, a value above it and one below it.
    const float V[] = {0, 100, Nan, 1000, -4, 200};
    Fill<float>([&](int32_t x, int32_t) { return V[x]; });
    D().IndexPalette = schRainbow;
    tArrPal Rainbow{};
    PalBuild(schRainbow, &Rainbow, clWhite);
    // Expected pixel for palette entry G with alpha A, in the byte order of BytesOf.
    auto Entry = [&](int G, int A) {
        return TBytes{Rainbow[size_t(G)].B, Rainbow[size_t(G)].G, Rainbow[size_t(G)].R, A};
    };
    // With FillAlpha the alpha byte carries the level, so index and alpha are checked together;
    // without it the alpha is 255.
    TRendered R = Render({.FillAlpha = true});
    const int Level[] = {0, 100, 255, 255, 0, 200}; // a NaN shows entry 255
    for (int32_t x = 0; x < 6; ++x)
        EXPECT_EQ(BytesOf(R.At(x, 0)), Entry(Level[x], Level[x])) << x;
    EXPECT_EQ(D().ImgPal[7].R, Rainbow[7].R) << "the standard palette is rebuilt into ImgPal";

    // The image's own palette is used as it is.
    D().IndexPalette = 7;
    // The index must leave the standard schemes before this fill, or the rendering would rebuild
    // ImgPal and overwrite it.
    D().ImgPal.fill(tColorEntry{1, 2, 3});
    EXPECT_EQ(BytesOf(Render().At(1, 0)), (TBytes{1, 2, 3, 255}));

    // An empty display range shows entry 0.
    D().IndexPalette = schRainbow;
    // The range has zero width, so no level can be computed by dividing by it. Even the NaN, which
    // otherwise shows entry 255, gives entry 0.
    D().visZmin = D().visZmax = 50;
    R = Render();
    for (int32_t x = 0; x < 6; ++x)
        EXPECT_EQ(BytesOf(R.At(x, 0)), Entry(0, 255)) << x;

    // Gamma: the common table's entry at the level is added before rounding.
    D().visZmin = 0;
    D().visZmax = 255;
    O().GammaCoeffY[0].fill(0);
    // Chosen to make a tie: 100 + 2.5 = 102.5 goes to 102, while rounding halves up would give
    // 103.
    O().GammaCoeffY[0][100] = 2.5f;
    MainCfgSettings.MakeGammaCorr = true;
    R = Render();
    EXPECT_EQ(BytesOf(R.At(1, 0)), Entry(102, 255)) << "100 + 2.5 rounds to even";
    EXPECT_EQ(BytesOf(R.At(2, 0)), Entry(255, 255)) << "a NaN takes no gamma";
}

TEST_F(DrawImgTest, ColourPixels)
{
    Make(1, 1, itRGB24);
    Fill<TRGB24>([](int32_t, int32_t) { return TRGB24{50, 100, 200}; }); // b, g, r
    // Grey (30 r + 59 g + 11 b) div 100 = 12450 div 100.
    EXPECT_EQ(BytesOf(Render({.FillAlpha = true, .BuildHistogram = true}).At(0, 0)), (TBytes{50, 100, 200, 124}));
    // The histogram of a colour image counts the same grey level that FillAlpha writes as alpha.
    EXPECT_EQ(O().HistogVis[124], 1);
    // Truncated, not rounded: 200 * 255 / 254 = 200.79.
    D().visZmax = 254;
    // The other channels do not change either: 50.2 and 100.4 are cut to 50 and 100.
    EXPECT_EQ(BytesOf(Render().At(0, 0)), (TBytes{50, 100, 200, 255}));
    D().visZmax = 255;
    // Balance: each channel times its factor over 0.3, 0.59, 0.11.
    O().FactorR = 0.6;
    O().FactorG = 0.295;
    O().FactorB = 0.22;
    // The gains are 2 for red, 0.5 for green and 2 for blue: blue 50 becomes 100, green 100
    // becomes 50, and red reaches 400 and is held at 255.
    EXPECT_EQ(BytesOf(Render().At(0, 0)), (TBytes{100, 50, 255, 255}));
    // These factors equal the divisors, so the gains are 1 again and the last check depends on the
    // range alone.
    O().FactorR = 0.3;
    O().FactorG = 0.59;
    O().FactorB = 0.11;
    // An empty range is black.
    D().visZmax = 0;
    EXPECT_EQ(BytesOf(Render().At(0, 0)), (TBytes{0, 0, 0, 255}));
}

TEST_F(DrawImgTest, ColourGammaScalesWithTheDataBits)
{
    Make(1, 1, itRGB48);
    Fill<TRGB48>([](int32_t, int32_t) { return TRGB48{2560, 2560, 2560}; });
    // The level without gamma is 2560 / 256 = 10.
    D().visZmax = 255 * 256; // a byte is C div 256
    for (auto &T : O().GammaCoeffY)
        T.fill(0);
    O().GammaCoeffY[0][10] = 3; // at 2560 / 256
    // Needed for red: its own table has already raised it to 2816, so the common table is looked
    // up at 11 instead of 10.
    O().GammaCoeffY[0][11] = 3;
    // With 16 bits red gains 256 here and 768 from the common table: 2560 + 256 + 768 = 3584,
    // which is level 14. Green and blue end at 3328, level 13.
    O().GammaCoeffY[1][10] = 1; // red only, before the common table
    MainCfgSettings.MakeGammaCorr = true;
    struct {
        int32_t NumBits;
        TBytes Want;
    } const Cases[] = {
        {16, {13, 13, 14, 255}},   // 256 x 3 added, red 256 more
        {8, {10, 10, 10, 255}},    // BitsCoeff 1: the entries at 255, which are 0
        {40, {10, 10, 10, 255}},   // 2^32: the entries at 0, no overflow
    };
    for (const auto &C : Cases) {
        // NumBits changes how a value maps to a gamma entry and how large the addition is. The
        // display range stays put, so a gamma of zero leaves level 10.
        D().NumBits = C.NumBits;
        EXPECT_EQ(BytesOf(Render().At(0, 0)), C.Want) << C.NumBits;
    }
}

TEST_F(DrawImgTest, NanColourChannelsGiveZero)
{
    Make(2, 1, itRGBF32);
    Fill<TRGBF32>([](int32_t x, int32_t) { return x ? TRGBF32{10, std::nanf(""), 30} : TRGBF32{1, 2, 3}; });
    // Gamma is on with zero tables: the NaN has to pass the table lookup too, while 10 and 30 keep
    // their values. Unlike a mono NaN, which shows entry 255, the channel becomes 0.
    MainCfgSettings.MakeGammaCorr = true;
    for (auto &T : O().GammaCoeffY)
        T.fill(0);
    EXPECT_EQ(BytesOf(Render().At(1, 0)), (TBytes{10, 0, 30, 255}));
}

// ---- threshold overlay ----

TEST_F(DrawImgTest, ThresholdOverlay)
{
    Make(3, 1, itWord);
    Fill<uint16_t>([](int32_t x, int32_t) { return uint16_t(x * 150); }); // 0, 150, 300
    // The display range is wider than the palette's 0..255, so overlay and plain rendering give
    // different levels for the same value.
    D().visZmax = 1000;
    tRangePalette &P = D().RangePalette;
    RangePalInit(P, -1); // 0 .. 255, grey 16 .. 240
    // OverlayAlpha 255: the short palette's colour, opaque; outside the
    // palette the plain rendering (300 of 0..1000: level 76.5, to even).
    TRendered R = Render({.Threshold = true});
    EXPECT_EQ(BytesOf(R.At(0, 0)), (TBytes{16, 16, 16, 255}));
    EXPECT_EQ(BytesOf(R.At(2, 0)), (TBytes{76, 76, 76, 255}));
    // The overlay is a bitmap of its own that belongs to the latest rendering, so read it before
    // rendering again.
    ASSERT_NE(ImgRenderOverlay(), nullptr);
    EXPECT_EQ(Pixels(*ImgRenderOverlay()).At(2, 0), 0u) << "not coloured";
    // Half the opacity: o s + t (1 - a s / 255), truncated; 150 is level 38.
    const uint32_t O150 = RangePalItemPixel(P.SubItems[0], 150) & 0xFF;
    R = Render({.Threshold = true, .OverlayAlpha = 128});
    // Everything is scaled by 255 * 255 = 65025 to stay in integers. With s = 128 and a = 255 the
    // overlay weighs 32640 and the plain level 38 weighs 32385.
    const int Blend = int((O150 * 128 * 255 + 38 * (65025 - 255 * 128)) / 65025);
    EXPECT_EQ(BytesOf(R.At(1, 0)), (TBytes{Blend, Blend, Blend, 255}));
    // FillAlpha: the overlay's alpha is its grey level.
    R = Render({.FillAlpha = true, .Threshold = true});
    EXPECT_EQ(BytesOf(Pixels(*ImgRenderOverlay()).At(0, 0)), (TBytes{16, 16, 16, 16}));
}

// Per row, running (floats) or from exact sums (small integers through
// tables), merged in row order.
TEST_F(DrawImgTest, ThresholdStatisticsMergeRowByRow)
{
    for (const int32_t Type : {itFloat32, itByte}) {
        SCOPED_TRACE(Type);
        Make(2, 3, Type);
        // The sub-range 1..200 takes one value from each row, 1, 2 and 3. The 250s and the 0 lie
        // outside and may enter the histogram but not the statistics.
        const double V[3][2] = {{1, 250}, {2, 250}, {3, 0}};
        {
            const TArrSession S(Handle(), ArrSessionWrite);
            for (int32_t y = 0; y < 3; ++y)
                for (int32_t x = 0; x < 2; ++x)
                    ArrPutDoubleXY(Handle(), x, y, V[y][x]);
        }
        tRangePalette &P = D().RangePalette;
        RangePalInit(P, 0);
        P.SubItems[0].MinVal.Value = 1;
        P.SubItems[0].MaxVal.Value = 200;
        // The limits were changed directly, so the palette has to be rebuilt before rendering uses
        // them.
        RangePalRebuild(P);
        P.SubItems[0].StatInfo.Num = 99; // cleared first
        Render({.Threshold = true});
        // One value a row, merged: the running statistics of 1, 2, 3.
        tPalStatItem Want;
        for (double X : {1.0, 2.0, 3.0})
            RangePalStatAdd(Want, X);
        EXPECT_TRUE(SameStats(P.SubItems[0].StatInfo, Want));
        // The deviations from the mean 2 are -1, 0 and 1: their squares add up to 2, and over n -
        // 1 = 2 that is 1.
        EXPECT_EQ(P.SubItems[0].StatInfo.Dsp, 1);
        // The bins fit a scale of 999 over the range 255, rounded: 250 gives 979.4 and 1 gives
        // 3.9, hence bin 4 below.
        EXPECT_EQ(P.Histogram.HistArr[979], 2); // 250 of 0..255, outside the sub-range
        EXPECT_EQ(P.Histogram.HistArr[0], 1);
        EXPECT_TRUE(P.Histogram.HistBit[4]); // 1
    }
}

// ---- failures ----

TEST_F(DrawImgTest, UnreadablePixelsClearTheTargetAndFail)
{
    Make(4, 4, itByte);
    // The real handle is kept so that it can be put back before TearDown destroys the buffer.
    const int32_t Saved = Buff.ImgArr[0].hImgZ;
    Buff.ImgArr[0].hImgZ = 987654; // no such array
    // Both entries have to clear the target in the same way when the array cannot be read.
    for (const bool Threaded : {false, true}) {
        TProcessors Cpu(2);
        const TRendered R = Render({.Rect = {0, 0, 2, 1}, .Threshold = true}, Threaded);
        EXPECT_FALSE(R.Ok);
        // The rectangle {0, 0, 2, 1} covers 3 x 2 pixels: the target gets its size even though the
        // rendering fails.
        ASSERT_EQ(R.Px.size(), 6u);
        for (uint32_t P : R.Px)
            EXPECT_EQ(P, 0xFFFFFFFFu) << "the clear colour $1FFFFFFF";
    }
    Buff.ImgArr[0].hImgZ = Saved;

    int32_t Zoom = 1;
    // Three bad targets or sources: no bitmap, a handle of -1, and image 1 in a buffer that holds
    // only image 0.
    EXPECT_FALSE(ImgRenderToBitmap(&Buff, 0, nullptr, TRect{-1, -1, -1, -1}, Zoom, false, false, 255, false));
    EXPECT_FALSE(ImgRenderToDynBmp(&Buff, 0, -1, TRect{-1, -1, -1, -1}, Zoom, false, false, 255, false));
    TBitmap B;
    EXPECT_FALSE(ImgRenderToBitmap(&Buff, 1, &B, TRect{-1, -1, -1, -1}, Zoom, false, false, 255, false));
}

TEST_F(DrawImgTest, DynamicBitmapTarget)
{
    Make(3, 2, itByte);
    Fill<uint8_t>([](int32_t x, int32_t y) { return uint8_t(10 * x + y); });
    int32_t H = -1;
    // Starts with the wrong size and format on purpose; rendering has to turn it into a 3 x 2
    // bitmap of 32 bits.
    ASSERT_TRUE(GraphResNewBmp(H, 1, 1, pf8bit));
    int32_t Zoom = 1;
    ASSERT_TRUE(ImgRenderToDynBmp(&Buff, 0, H, TRect{-1, -1, -1, -1}, Zoom, false, false, 255, false));
    const TRendered R = Pixels(*GraphResGetBmp(H));
    EXPECT_EQ(GraphResGetBmp(H)->PixelFormat(), pf32bit);
    EXPECT_EQ(R.W, 3);
    EXPECT_EQ(BytesOf(R.At(2, 1)), (TBytes{21, 21, 21, 255}));
    // The handle belongs to the test, which frees it after its last use of the bitmap.
    GraphResFree(H);
}

// ---- bands ----

TEST(ImgBmpBands, BandsKeepMoreThan127Rows)
{
    // Two bands of 150 rows are allowed; three of 100 would fall below the limit, whatever the
    // number of workers.
    EXPECT_EQ(ImgBmpBandCount(300, 4), 2);
    EXPECT_EQ(ThreadBand(300, 2, 1).First, 150);
    // Eight bands would have 125 rows, seven have 1000 div 7 = 142. The last one starts at 6 * 142
    // = 852 and also takes the remainder, 148 rows.
    EXPECT_EQ(ImgBmpBandCount(1000, 8), 7);
    const TBand Last = ThreadBand(1000, 7, 6);
    EXPECT_EQ(Last.First, 852);
    EXPECT_EQ(Last.First + Last.Count - 1, 999);
    EXPECT_EQ(ImgBmpBandCount(100, 8), 1);
    // No workers still gives one band, so the rows are covered.
    EXPECT_EQ(ImgBmpBandCount(5000, 0), 1);
}

// The same bytes, histogram, palette histogram and statistics for any number
// of workers, through tables (Word) and through the pixel functions (Float32).
TEST_F(DrawImgTest, AnyWorkerCountGivesTheOneThreadResult)
{
    for (const int32_t Type : {itWord, itFloat32}) {
        SCOPED_TRACE(Type);
        // 1100 rows over 8 workers leave 137 a band, so 2, 3 and 8 workers really produce that
        // many bands.
        Make(70, 1100, Type);
        // The multipliers scatter the values over 0..4095, so each band meets a mix of levels. The
        // fraction in the float case makes the sums sensitive to the order of adding.
        if (Type == itWord)
            Fill<uint16_t>([](int32_t x, int32_t y) { return uint16_t((x * 7919u + y * 104729u) % 4096u); });
        else
            Fill<float>([](int32_t x, int32_t y) { return float((x * 7919 + y * 104729) % 4096) + 0.3f; });
        D().visZmax = 4000;
        D().IndexPalette = schSolar;
        tRangePalette &P = D().RangePalette;
        // The scheme has to yield at least two sub-ranges, because the check below reads the
        // second one.
        RangePalInit(P, 0);
        P.GlobalMax = 4096;
        RangePalSetScheme(P, 3);
        RangePalRebuild(P);
        const TOpts Opt{.FillAlpha = true, .Threshold = true, .OverlayAlpha = 128, .BuildHistogram = true};

        TRendered One;
        {
            // The block confines the one-processor setting to this reference rendering.
            TProcessors Cpu(1);
            int32_t Zoom = 1;
            TBitmap B;
            ASSERT_TRUE(ImgRenderToBitmap(&Buff, 0, &B, Opt.Rect, Zoom, Opt.FillAlpha, Opt.Threshold,
                                          Opt.OverlayAlpha, Opt.BuildHistogram));
            One = Pixels(B);
        }
        const std::vector<uint32_t> Overlay = Pixels(*ImgRenderOverlay()).Px;
        const auto Vis = O().HistogVis;
        // A copy, because P refers to the live palette, whose counts are replaced by each later
        // rendering.
        const tRangePalette Counted = P;
        // Guards against an empty comparison: without counted pixels the statistics would agree
        // trivially.
        EXPECT_GT(Counted.SubItems[1].StatInfo.Num, 0);
        for (const uint32_t N : {2u, 3u, 8u}) {
            SCOPED_TRACE(N);
            TProcessors Cpu(N);
            // Wipes the reference counts, so a rendering that fails to write the histogram cannot
            // pass on old numbers.
            O().HistogVis.fill(-1);
            const TRendered R = Render(Opt, true);
            ASSERT_TRUE(R.Ok);
            // Compared inside EXPECT_TRUE so that a failure does not print 77000 pixels.
            EXPECT_TRUE(R.Px == One.Px) << "pixels differ";
            EXPECT_TRUE(Pixels(*ImgRenderOverlay()).Px == Overlay) << "overlay differs";
            EXPECT_EQ(O().HistogVis, Vis);
            EXPECT_EQ(P.Histogram.HistArr, Counted.Histogram.HistArr);
            EXPECT_EQ(P.Histogram.HistBit, Counted.Histogram.HistBit);
            for (size_t i = 0; i < P.SubItems.size(); ++i)
                EXPECT_TRUE(SameStats(P.SubItems[i].StatInfo, Counted.SubItems[i].StatInfo)) << "sub-range " << i;
        }
    }
}

// The tables of small items and the per-pixel functions agree.
TEST_F(DrawImgTest, TablesAgreeWithThePixelFunctions)
{
    Make(200, 100, itInt16);
    // The values run from -3000 to 2999 and overshoot the display range at both ends, so the
    // clamping is compared as well.
    Fill<int16_t>([](int32_t x, int32_t y) { return int16_t((x * 331 + y * 977) % 6000 - 3000); });
    D().visZmin = -2000;
    D().visZmax = 2500;
    D().IndexPalette = schColdHot;
    RangePalInit(D().RangePalette, 1);
    D().RangePalette.SubItems[0].MinVal.Value = -1000;
    RangePalRebuild(D().RangePalette);
    const TOpts Whole{.FillAlpha = true, .Threshold = true, .OverlayAlpha = 200};
    const TRendered All = Render(Whole); // 20000 pixels: through tables
    TOpts Part = Whole;
    Part.Rect = {20, 30, 39, 39}; // 200 pixels: per pixel
    const TRendered Small = Render(Part);
    // Column c and row r of the part show source pixel (20 + c, 30 + r), which the whole rendering
    // holds at that very place.
    for (int32_t r = 0; r < Small.H; ++r)
        for (int32_t c = 0; c < Small.W; ++c)
            ASSERT_EQ(Small.At(c, r), All.At(20 + c, 30 + r)) << c << "," << r;
}

TEST_F(DrawImgTest, OnlyTheThreadedEntryAnnouncesItsRendering)
{
    Make(8, 8, itByte);
    int32_t Zoom = 1;
    TBitmap B;
    // The expected event identifies the buffer by its address.
    const TRecEvent Rendered =
        testutil::OnWnd({EvtWndRendered, reinterpret_cast<intptr_t>(&Buff), 0, 0, 0, 0, 0, false});
    {
        // With one processor the call takes the one-thread path, and Make has emptied the queue,
        // so nothing may be waiting.
        TProcessors Cpu(1);
        ASSERT_TRUE(ImgRenderToBitmap(&Buff, 0, &B, TRect{-1, -1, -1, -1}, Zoom, false, false, 255, false));
        EXPECT_TRUE(Events.Queued().empty());
    }
    // Four processors lead to the threaded entry, although eight rows fill just one band. The
    // comparison also demands that the event is posted exactly once.
    TProcessors Cpu(4);
    ASSERT_TRUE(ImgRenderToBitmap(&Buff, 0, &B, TRect{-1, -1, -1, -1}, Zoom, false, false, 255, false));
    EXPECT_EQ(Events.Queued(), std::vector<TRecEvent>{Rendered});
}

TEST(ImgWndRender, LargeAreasAreReduced)
{
    struct Case {
        int32_t Zoom, W, H, Code;
    };
    // The longer side over 8192, rounded to even, gives the reduction: 20480 is 2.5 and gives -2.
    // Exactly 8192 keeps the zoom, 10000 already switches to -1, and a ratio of 40 stops at -24. A
    // zoom of -4 is kept where -2 would do.
    const Case Cases[] = {
        {1, 8192, 8192, 1},   {3, 100, 100, 3},     {1, 16384, 100, -2}, {1, 10000, 100, -1},
        {1, 20480, 100, -2},  {-4, 16384, 50, -4},  {2, 100, 24576, -3}, {1, 8192 * 40, 10, -24},
    };
    for (const Case &C : Cases)
        EXPECT_EQ(ImgWndRenderCode(C.Zoom, C.W, C.H), C.Code) << C.Zoom << " " << C.W << "x" << C.H;
}

} // namespace
