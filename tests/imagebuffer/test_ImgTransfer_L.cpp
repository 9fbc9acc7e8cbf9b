#include "imagebuffer/ImgTransfer_L.h"

#include "EventRecorder.h"
#include "MessageCatcher.h"
#include "TestBuffers.h"

#include "core/Array_L.h"
#include "core/Convert_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "services/EventProc_L.h"
#include "tools/ImgTool_L.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

// ---- the value mapping ---------------------------------------------------------------

struct TMapCase {
    int32_t Type;
    TRGBF32 In;  // the value (grey types: b only)
    double Scale, Divisor, OffOut, OffIn;
    TRGBF32 Out;
};

void SetValue(THeaderRW &H, int32_t Type, const TRGBF32 &C)
{
    H.iTypeReadVal = Type;
    switch (Type) {
    case itByte: H.valB8 = uint8_t(C.b); break;
    case itWord: H.valW16 = uint16_t(C.b); break;
    case itWord32: H.valW32 = uint32_t(C.b); break;
    case itInt32: H.valI32 = int32_t(C.b); break;
    case itFloat32: H.valF32 = C.b; break;
    case itFloat64: H.valF64 = C.b; break;
    case itRGB24: H.valRGB24 = TRGB24{uint8_t(C.b), uint8_t(C.g), uint8_t(C.r)}; break;
    case itRGB48: H.valRGB48 = TRGB48{uint16_t(C.b), uint16_t(C.g), uint16_t(C.r)}; break;
    case itRGBF32: H.valRGBF32 = C; break;
    default: break;
    }
}

TRGBF32 GetValue(const THeaderRW &H, int32_t Type)
{
    switch (Type) {
    case itByte: return {float(H.valB8), 0, 0};
    case itWord: return {float(H.valW16), 0, 0};
    case itWord32: return {float(H.valW32), 0, 0};
    case itInt32: return {float(H.valI32), 0, 0};
    case itFloat32: return {H.valF32, 0, 0};
    case itFloat64: return {float(H.valF64), 0, 0};
    case itRGB24: return {float(H.valRGB24.b), float(H.valRGB24.g), float(H.valRGB24.r)};
    case itRGB48: return {float(H.valRGB48.b), float(H.valRGB48.g), float(H.valRGB48.r)};
    default: return H.valRGBF32;
    }
}

TEST(PxlMapValue, StoresBackByTheValueType)
{
    const TMapCase Cases[] = {
        {itByte, {200, 0, 0}, 2, 1, 0, 0, {255, 0, 0}},         // above the range
        {itByte, {10, 0, 0}, 1, 1, -20, 0, {0, 0, 0}},          // below it
        {itByte, {5, 0, 0}, 1, 2, 0, 0, {2, 0, 0}},             // 2.5 rounds to even
        {itWord, {7, 0, 0}, 1, 2, 0, 0, {4, 0, 0}},             // 3.5 rounds to even
        {itWord, {60000, 0, 0}, 2, 1, 0, 0, {65535, 0, 0}},
        {itWord32, {10, 0, 0}, 1, 1, -100, 0, {0, 0, 0}},
        {itFloat64, {-3, 0, 0}, 2, 1, 0, 0, {-6, 0, 0}},        // no limits
        {itFloat32, {1, 0, 0}, 1, 4, 0, 0, {0.25f, 0, 0}},
        {itFloat64, {110, 0, 0}, 3, 2, 5, 100, {20, 0, 0}},     // ((v - 100) / 2) x 3 + 5
        {itInt32, {9, 0, 0}, 2, 1, 0, 0, {9, 0, 0}},            // left unchanged
        {itRGB48, {100, 35000, 0}, 1, 1, 0, 0, {100, 35000, 0}},
        {itRGB48, {50, 35000, 5}, 2, 1, 0, 10, {80, 65535, 0}}, // 80, 69980, -10
        {itRGB24, {1, 2, 200}, 2, 1, 0, 0, {2, 4, 255}},
        {itRGBF32, {1, -2, 3}, 2, 1, 0, 0, {2, -4, 6}},
    };
    for (const TMapCase &C : Cases) {
        THeaderRW H;
        SetValue(H, C.Type, C.In);
        PxlMapValue(H, C.Scale, C.Divisor, C.OffOut, C.OffIn);
        const TRGBF32 Got = GetValue(H, C.Type);
        EXPECT_EQ(Got.b, C.Out.b) << C.Type << " " << C.In.b;
        EXPECT_EQ(Got.g, C.Out.g) << C.Type;
        EXPECT_EQ(Got.r, C.Out.r) << C.Type;
    }
}

// ---- images ------------------------------------------------------------------------------

using testutil::TRecEvent;

using testutil::TMessageCatcher;

// The outline of a tool as the tool model would give it for a polygon: its points.
bool PolygonOutline(PImgBuffer Buff, int32_t Index, int32_t Tool, std::vector<TPoint> &Pts)
{
    const int32_t N = ImgToolGetPointCount(Buff, Index, Tool);
    for (int32_t i = 0; i < N; ++i)
        Pts.push_back(ImgToolGetPoint(Buff, Index, Tool, i));
    return N > 2;
}

class ImgTransferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FEvents.Attach({.RecordWindow = false});
    }

    void TearDown() override
    {
        FBuffs.Clear();
        ImgTransferToolOutline = nullptr;
        FEvents.Delivered();
    }

    // One image of W x H filled by Fn(x, y).
    PImgBuffer NewImage(int32_t W, int32_t H, int32_t Type, const std::function<double(int32_t, int32_t)> &Fn)
    {
        PImgBuffer B = FBuffs.New();
        EXPECT_TRUE(ImgBuffCreate(B, 1, W, H, QStringLiteral("XFER%1").arg(FBuffs.Count()), Type, false));
        const int32_t A = ImgGetDataHandle(B, 0);
        ArrOpenSession(A, ArrSessionWrite);
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x)
                ArrPutDoubleXY(A, x, y, Fn(x, y));
        ArrCloseSession(A, ArrSessionWrite);
        return B;
    }

    static double Pixel(PImgBuffer B, int32_t x, int32_t y)
    {
        const int32_t A = ImgGetDataHandle(B, 0);
        double V = -1;
        ArrOpenSession(A, ArrSessionRead);
        ArrGetDoubleXY(A, x, y, V);
        ArrCloseSession(A, ArrSessionRead);
        return V;
    }

    std::vector<TRecEvent> Delivered() { return FEvents.Delivered(); }

    testutil::TEventRecorder FEvents;
    testutil::TTestBuffers FBuffs{FEvents};
};

const std::vector<TPoint> Square = {{2, 2}, {5, 2}, {5, 5}, {2, 5}};

// A source with an offset (1000 + i) and a destination 0..255 with the same
// spread: the ranges are trimmed from their low ends, so the widths agree and
// the low ends are the offset apart.
TEST_F(ImgTransferTest, TrimmedRangesFromTheLowEnd)
{
    PImgBuffer A = NewImage(16, 16, itWord, [](int32_t x, int32_t y) { return 1000 + 16 * y + x; });
    PImgBuffer B = NewImage(16, 16, itByte, [](int32_t x, int32_t y) { return 16 * y + x; });
    double LowB = 0, LowA = 0, WidthB = 0, WidthA = 0;
    ASSERT_TRUE(ImgPairTrimmedRanges(A, B, 0, 0, LowB, LowA, WidthB, WidthA));
    // 256 pixels, 6 in each tail: cuts at bins 5 and 250 of 255 / 256 each.
    const double Bin = 255.0 / 256;
    EXPECT_NEAR(LowB, 5 * Bin, 1e-9);
    EXPECT_NEAR(WidthB, 246 * Bin, 1e-9);
    EXPECT_NEAR(LowA, 1000 + 5 * Bin, 1e-9);
    EXPECT_NEAR(WidthA, 246 * Bin, 1e-9);
    EXPECT_TRUE(ImgIsStatDefined(A, 0));

    // A destination of one value: the identity.
    PImgBuffer C = NewImage(4, 4, itByte, [](int32_t, int32_t) { return 50; });
    ASSERT_TRUE(ImgPairTrimmedRanges(A, C, 0, 0, LowB, LowA, WidthB, WidthA));
    EXPECT_EQ(LowB, 0);
    EXPECT_EQ(LowA, 0);
    EXPECT_EQ(WidthB, 1);
    EXPECT_EQ(WidthA, 1);
}

TEST_F(ImgTransferTest, PasteAtMatchesIntensitiesAndCutsAtTheEdge)
{
    PImgBuffer A = NewImage(16, 16, itWord, [](int32_t x, int32_t y) { return 1000 + 16 * y + x; });
    PImgBuffer B = NewImage(16, 16, itByte, [](int32_t x, int32_t y) { return 16 * y + x; });
    Delivered();
    ASSERT_TRUE(ImgPasteOutlineAt(A, B, 0, 0, Square, 10, 12));
    // Inside the square A's value less the offset; outside B as it was.
    EXPECT_EQ(Pixel(B, 10, 12), 16 * 2 + 2);
    EXPECT_EQ(Pixel(B, 12, 13), 16 * 3 + 4);
    EXPECT_EQ(Pixel(B, 9, 12), 16 * 12 + 9);
    EXPECT_EQ(Pixel(B, 11, 11), 16 * 11 + 11);
    // Statistics measured again, data-changed posted for B.
    EXPECT_TRUE(ImgIsStatDefined(B, 0));
    const std::vector<TRecEvent> E = Delivered();
    EXPECT_NE(std::find(E.begin(), E.end(), TRecEvent{1013, intptr_t(B), 0}), E.end());

    // Near the right edge: only the columns inside B are written.
    PImgBuffer C = NewImage(16, 8, itWord, [](int32_t, int32_t) { return 7; });
    ASSERT_TRUE(ImgPasteOutlineAt(A, C, 0, 0, Square, 14, 0));
    EXPECT_EQ(Pixel(C, 14, 0), 1000 + 16 * 2 + 2); // C held one value: unchanged transfer
    EXPECT_EQ(Pixel(C, 15, 1), 1000 + 16 * 3 + 3);
    EXPECT_EQ(Pixel(C, 0, 0), 7);
    EXPECT_EQ(Pixel(C, 0, 1), 7);
}

TEST_F(ImgTransferTest, LockedDestinationIsRefused)
{
    PImgBuffer A = NewImage(8, 8, itByte, [](int32_t x, int32_t) { return x; });
    PImgBuffer B = NewImage(8, 8, itByte, [](int32_t, int32_t) { return 3; });
    ImgSetLocked(B, 0, true);
    Delivered();
    TMessageCatcher Catch;
    EXPECT_FALSE(ImgPasteOutlineAt(A, B, 0, 0, Square, 0, 0));
    EXPECT_FALSE(ImgPasteOutlineFitted(A, B, 0, 0, Square, TRect{0, 0, 7, 7}));
    ASSERT_EQ(Catch.Messages.size(), 2);
    EXPECT_TRUE(Catch.Messages[0].contains(QStringLiteral("Locked image can not be modified.")));
    EXPECT_EQ(Pixel(B, 3, 3), 3);
    EXPECT_TRUE(Delivered().empty());
}

// A 50-pixel-wide region into a 100-wide target is enlarged by 2 through the
// destination polygon, into a 25-wide one reduced by 0.5 through the source.
TEST_F(ImgTransferTest, FittedEnlargesAndReduces)
{
    const auto Col = [](int32_t x, int32_t) { return 100 + x; };
    PImgBuffer A = NewImage(60, 20, itByte, Col);
    const std::vector<TPoint> Band = {{0, 0}, {49, 0}, {49, 9}, {0, 9}};

    PImgBuffer Big = NewImage(120, 40, itByte, [](int32_t, int32_t) { return 0; });
    ASSERT_TRUE(ImgPasteOutlineFitted(A, Big, 0, 0, Band, TRect{0, 0, 99, 19}));
    EXPECT_EQ(Pixel(Big, 40, 5), 120); // source round(20)
    EXPECT_EQ(Pixel(Big, 41, 5), 120); // round(20.5) = 20
    EXPECT_EQ(Pixel(Big, 43, 5), 122); // round(21.5) = 22
    EXPECT_EQ(Pixel(Big, 96, 10), 148);
    EXPECT_EQ(Pixel(Big, 110, 5), 0);
    EXPECT_EQ(Pixel(Big, 40, 30), 0);

    PImgBuffer Small = NewImage(40, 20, itByte, [](int32_t, int32_t) { return 0; });
    ASSERT_TRUE(ImgPasteOutlineFitted(A, Small, 0, 0, Band, TRect{0, 0, 24, 19}));
    EXPECT_EQ(Pixel(Small, 10, 2), 121); // sources 19, 20, 21: the last wins
    EXPECT_EQ(Pixel(Small, 11, 2), 122);
    EXPECT_EQ(Pixel(Small, 30, 2), 0);
    EXPECT_EQ(Pixel(Small, 10, 8), 0);

    // A region reaching past A's right edge: the enlarged pixels without a
    // source keep B's value instead of taking a zero.
    PImgBuffer Edge = NewImage(16, 8, itByte, [](int32_t, int32_t) { return 50; });
    const std::vector<TPoint> Over = {{54, 0}, {61, 0}, {61, 3}, {54, 3}};
    ASSERT_TRUE(ImgPasteOutlineFitted(A, Edge, 0, 0, Over, TRect{0, 0, 15, 7}));
    EXPECT_EQ(Pixel(Edge, 2, 2), 155);
    EXPECT_EQ(Pixel(Edge, 12, 2), 50);
}

// A colour source into a grey destination in the destination's type: the
// grey value of each pixel.
TEST_F(ImgTransferTest, FittedReadsTheSourceInTheDestinationType)
{
    PImgBuffer A = NewImage(8, 8, itRGB24, [](int32_t x, int32_t) { return 10 * x; });
    PImgBuffer B = NewImage(8, 8, itFloat32, [](int32_t, int32_t) { return 0; });
    ASSERT_TRUE(ImgPasteOutlineFitted(A, B, 0, 0, Square, TRect{2, 2, 5, 5}));
    EXPECT_NEAR(Pixel(B, 3, 3), 30, 1e-4);
}

TEST_F(ImgTransferTest, ToolRegionFoundByItsId)
{
    PImgBuffer A = NewImage(16, 16, itByte, [](int32_t x, int32_t y) { return 16 * y + x; });
    PImgBuffer B = NewImage(16, 16, itByte, [](int32_t, int32_t) { return 0; });
    const int32_t T = ImgToolCreate(A, 0, ttPolygon, 0);
    ASSERT_GE(T, 0);
    ImgToolSetPointCount(A, 0, T, 4);
    for (int32_t i = 0; i < 4; ++i)
        ImgToolSetPoint(A, 0, T, i, Square[size_t(i)]);
    TToolImg Copy = *ImgToolGet(A, 0, T);

    // Without the tool model's outline nothing can be taken.
    ImgTransferToolOutline = nullptr;
    EXPECT_FALSE(ImgPasteRegionAt(A, B, 0, 0, &Copy, 0, 0));
    ImgTransferToolOutline = &PolygonOutline;
    EXPECT_FALSE(ImgPasteRegionAt(A, B, 0, 0, nullptr, 0, 0));
    TToolImg Other = Copy;
    Other.ToolUID = Copy.ToolUID + 1000;
    EXPECT_FALSE(ImgPasteRegionAt(A, B, 0, 0, &Other, 0, 0));
    EXPECT_EQ(Pixel(B, 1, 1), 0);

    ASSERT_TRUE(ImgPasteRegionAt(A, B, 0, 0, &Copy, 0, 0));
    EXPECT_EQ(Pixel(B, 1, 1), 16 * 3 + 3);
    ASSERT_TRUE(ImgPasteRegionFitted(A, B, 0, 0, &Copy, TRect{8, 8, 15, 15}));
}

} // namespace
