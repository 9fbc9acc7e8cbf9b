// The frame that draws an image's tools: which tools reach their kind's
// Draw and in what order, what the canvas and the handle size are then, the
// scale bar last; and the scale bar's length rule.
#include "TestUtil.h"
#include "ToolRecord.h"
#include "toolkinds/ImgToolMode_L.h"
#include "toolkinds/ToolMetric_L.h"

#include "core/Array_L.h"
#include "core/Errors_L.h"
#include "imagebuffer/BufPxl_L.h"
#include "core/Metric_H.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/ImgMetric_L.h"
#include "tools/ImgTool_L.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// One recorded drawing. The recorders copy the zoom, the handle size, the canvas font and pen and
// the origin at the moment of the call, because the frame puts the handle size and the origin back
// before it returns, when a test could no longer read them.
struct TCall {
    int32_t Tool = -1; // -1: the scale bar
    double Zoom = 0;
    int32_t Handle = 0;
    int32_t FontHeight = 0;
    uint32_t Pen = 0;
    TPoint Origin;
};
std::vector<TCall> Calls;

// Draws nothing and appends a record, so the order of Calls is the order in which the tools were
// reached.
void RecordKind(PImgBuffer, int32_t, int32_t Tool, TCanvas &C, double Zoom, bool)
{
    Calls.push_back({Tool, Zoom, ToolHandleSize, C.Font.Height, C.Pen.Color, ToolDrawOrigin});
}

// Font and pen stay 0 here: for the scale bar the tests look at its place in the order alone.
void RecordScale(PImgBuffer, int32_t, double Zoom, TCanvas &, const TRect &, bool)
{
    Calls.push_back({-1, Zoom, ToolHandleSize, 0, 0, ToolDrawOrigin});
}

class ToolDrawFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        tImg &S = Buff.ImgArr.emplace_back();
        ASSERT_TRUE(ArrCreate(S.hImgZ, 100, 80, 1, itWord));
        // The same colour for every tool type, so the pen test can expect it of an unselected
        // line.
        S.OprHdrImg.ColorToolTypes.fill(0x0000FF);
        for (int32_t T : {ttLine, ttMarker, ttPolygon})
            ToolKindSetDraw(T, RecordKind);
        ToolMetricDrawHook = RecordScale;
        // Calls is a global and would otherwise still hold the records of the test before.
        Calls.clear();
        Img.SetSize(10, 10);
    }
    // The draw functions and hooks are globals that outlive the fixture, so they are cleared here.
    // The polygon hook is set by one test but cleared for all, which also covers a test that ends
    // early.
    void TearDown() override
    {
        for (int32_t T : {ttLine, ttMarker, ttPolygon})
            ToolKindSetDraw(T, nullptr);
        ToolMetricDrawHook = nullptr;
        PolygnGroupIsSelectedHook = nullptr;
        ArrFree(Buff.ImgArr[0].hImgZ);
    }
    int32_t New(int32_t Type, bool Visible = true)
    {
        const int32_t T = ImgToolCreate(&Buff, 0, Type, 0);
        testutil::ToolRecOf(&Buff, 0, T); // one not made ends the test here
        ImgToolSetVisible(&Buff, 0, T, Visible);
        return T;
    }
    std::vector<int32_t> Order() const
    {
        std::vector<int32_t> R;
        for (const TCall &C : Calls)
            R.push_back(C.Tool);
        return R;
    }

    tImgBuff Buff;
    TBitmap Img;
};

TEST_F(ToolDrawFrame, VisibleToolsInListOrderScaleBarLast)
{
    // The scale bar is made first, so its last place in the drawing cannot come from its place in
    // the list.
    const int32_t Metric = ImgToolCreate(&Buff, 0, ttMetric, 0);
    ImgToolSetVisible(&Buff, 0, Metric, true);
    const int32_t A = New(ttLine), Hidden = New(ttMarker, false), B = New(ttMarker);
    (void)Hidden;
    // The second flag after the canvas asks for the scale bar; the next call differs in that flag
    // alone.
    ImgToolsDrawAll(&Buff, 0, 0, 0, 1.0, &Img.Canvas(), true, true, false, false);
    EXPECT_EQ(Order(), (std::vector<int32_t>{A, B, -1}));

    Calls.clear();
    ImgToolsDrawAll(&Buff, 0, 0, 0, 1.0, &Img.Canvas(), true, false, false, false);
    EXPECT_EQ(Order(), (std::vector<int32_t>{A, B})) << "no scale bar unless asked";

    Calls.clear();
    ImgToolSetVisible(&Buff, 0, Metric, false);
    ImgToolsDrawAll(&Buff, 0, 0, 0, 1.0, &Img.Canvas(), true, true, false, false);
    EXPECT_EQ(Order(), (std::vector<int32_t>{A, B})) << "nor when it is hidden";

    Calls.clear();
    // Neither a null canvas nor image index 3 in a buffer of one image may reach a kind or the
    // scale bar; one check covers both calls.
    ImgToolsDrawAll(&Buff, 0, 0, 0, 1.0, nullptr, true, true, false, false);
    ImgToolsDrawAll(&Buff, 3, 0, 0, 1.0, &Img.Canvas(), true, true, false, false);
    EXPECT_TRUE(Calls.empty());
}

TEST_F(ToolDrawFrame, PenFontHandleSizeAndOrigin)
{
    const int32_t T = New(ttLine);
    ImgToolGet(&Buff, 0, T)->FontSize = 3;
    const int32_t S = New(ttLine);
    ImgToolGet(&Buff, 0, S)->Select = 1;
    ImgToolGet(&Buff, 0, S)->FontSize = 12;
    // The image offset is scaled into the origin: 10 * 4 = 40 and 3 * 4 = 12. The handle shrinks
    // with the zoom, 7 / 4 = 1.75, giving 2. The font height is the negated size, so 12 becomes
    // -12.
    ImgToolsDrawAll(&Buff, 0, 10, 3, 4.0, &Img.Canvas(), true, false, false, false);
    ASSERT_EQ(Calls.size(), 2u);
    EXPECT_EQ(Calls[0].Handle, 2) << "Round(7 / 4)";
    EXPECT_EQ(Calls[0].FontHeight, -5) << "raised to 5";
    EXPECT_EQ(Calls[0].Pen, 0x0000FFu) << "its own colour";
    EXPECT_EQ(Calls[1].Pen, ToolSelectedPenColor) << "selected";
    EXPECT_EQ(Calls[1].FontHeight, -12);
    EXPECT_EQ(Calls[0].Origin, (TPoint{40, 12}));
    EXPECT_EQ(ToolHandleSize, 7);
    EXPECT_EQ(ToolDrawOrigin, (TPoint{0, 0}));

    Calls.clear();
    // 7 / 20 = 0.35 rounds to 0, which would leave a handle without size.
    ImgToolsDrawAll(&Buff, 0, 0, 0, 20.0, &Img.Canvas(), true, false, false, false);
    EXPECT_EQ(Calls[0].Handle, 1) << "0 becomes 1";
    EXPECT_EQ(ToolHandleSize, 7);
}

TEST_F(ToolDrawFrame, PolygonsOfUnselectedGroupsAreLeftOut)
{
    const int32_t P = New(ttPolygon);
    // The hook gives opposite answers for the same visible polygon, so nothing but the group's
    // selection decides whether it is drawn.
    PolygnGroupIsSelectedHook = [](int32_t) { return false; };
    ImgToolsDrawAll(&Buff, 0, 0, 0, 1.0, &Img.Canvas(), true, false, false, false);
    EXPECT_TRUE(Calls.empty());
    PolygnGroupIsSelectedHook = [](int32_t) { return true; };
    ImgToolsDrawAll(&Buff, 0, 0, 0, 1.0, &Img.Canvas(), true, false, false, false);
    EXPECT_EQ(Order(), (std::vector<int32_t>{P}));
}

TEST_F(ToolDrawFrame, AToolTheWindowCannotShowIsLeftOutAndTheRestDrawn)
{
    const int32_t A = New(ttLine), Bad = New(ttMarker), C = New(ttLine);
    ImgToolGet(&Buff, 0, Bad)->DblCoord[0] = {std::nan(""), 1e300};
    // The global fill colour is changed before the throw, so the checks below show that the frame
    // restores it, the handle size and the tool's canvas pointer even when a drawing is cut short.
    ToolKindSetDraw(ttMarker, [](PImgBuffer, int32_t, int32_t, TCanvas &, double, bool) {
        BufPxlFillColor = 0x123456; // the drawing stops halfway
        throw ERangeError();
    });
    ImgToolsDrawAll(&Buff, 0, 0, 0, 4.0, &Img.Canvas(), true, false, false, false);
    EXPECT_EQ(Order(), (std::vector<int32_t>{A, C}));
    EXPECT_EQ(ToolHandleSize, 7);
    EXPECT_EQ(BufPxlFillColor, BufPxlFillColorDefault);
    EXPECT_EQ(ImgToolGet(&Buff, 0, Bad)->BufPxl.bpCanvas, nullptr);
}

// ---- scale bar length ----

class ScaleBarLength : public ::testing::Test {
protected:
    void SetUp() override
    {
        // 1000 pixels wide, so the bar may take up to 750.
        tImg &S = Buff.ImgArr.emplace_back();
        ASSERT_TRUE(ArrCreate(S.hImgZ, 1000, 50, 1, itWord));
    }
    void TearDown() override
    {
        ArrFree(Buff.ImgArr[0].hImgZ);
    }
    tImgBuff Buff;
    testutil::TKeep<int32_t> FKeepUnit{DefMetricUnit};
};

TEST_F(ScaleBarLength, RoundsToNiceLengthsWithinThreeQuartersOfTheWidth)
{
    DefMetricUnit = 0; // pixels: metric length = pixels
    struct {
        int32_t Request;
        double Length;
        int32_t Pixels;
    } const Cases[] = {
        {800, 500, 500}, // 1000 is nearest, then halved under 750
        {300, 250, 250}, {700, 500, 500}, {90, 100, 100}, {1, 1, 1},
    };
    for (const auto &C : Cases) {
        double L = 0;
        int32_t P = C.Request;
        // P goes in as the wished length in pixels and comes back as the length of the rounded
        // bar; L receives the metric length.
        ToolScaleBarLength(&Buff, 0, L, P);
        EXPECT_EQ(L, C.Length) << C.Request;
        EXPECT_EQ(P, C.Pixels) << C.Request;
    }
}

TEST_F(ScaleBarLength, CalibratedImage)
{
    DefMetricUnit = 3;                       // nm
    ImgSetPixelSizeX(&Buff, 0, 2e-6);        // 2 nm per pixel
    ImgSetPixelSizeY(&Buff, 0, 2e-6);
    double L = 0;
    int32_t P = 100; // 200 nm
    // 100 pixels are 200 nm, for which 250 is the nearest nice length, and 250 / 2 = 125 pixels.
    // Three quarters of the width are 1500 nm, so nothing is halved.
    ToolScaleBarLength(&Buff, 0, L, P);
    EXPECT_EQ(L, 250);
    EXPECT_EQ(P, 125);

    double Kept = 7;
    int32_t Px = 9;
    ToolScaleBarLength(&Buff, 4, Kept, Px);
    EXPECT_EQ(Kept, 7) << "invalid index: untouched";
    EXPECT_EQ(Px, 9);
}

} // namespace
