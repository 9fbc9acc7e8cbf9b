// Measurement labels and number labels of the tools: their texts in the
// image's units, where their boxes go, how see-through a box is, which
// labels a pass draws, and that a tool no canvas can show is left out.
#include "EventRecorder.h"
#include "TestBuffers.h"
#include "ToolRecord.h"

#include "core/Array_L.h"
#include "core/Metric_H.h"
#include "imagebuffer/BufPxl_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/ImgMetric_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagebuffer/ImgZoom_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "toolkinds/ToolLabel_L.h"
#include "toolkinds/ToolLine_L.h"
#include "toolkinds/ToolLnStripe_L.h"
#include "toolkinds/ToolStripe_L.h"
#include "tools/ImgTool_L.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace testutil;

namespace {

class ToolLabels : public ::testing::Test {
protected:
    void SetUp() override
    {
        Events.Attach();
        ToolLineInit();
        ToolLnStripeInit();
        ToolStripeInit();
        SavedUnit = DefMetricUnit;
        SavedDigits = DigitsPrecision;
        SavedLevel = BufPxlLabelTransparency;
        SavedHandle = ToolHandleSize;
        B = Buffers.New(QStringLiteral("LABELS"), 1, 200, 100, itWord);
        B->ImgArr[0].DataHdrImg.ZoomCoeffImg = 1;
        TToolLegendViewProps &V = B->ToolLegendViewProps;
        V.bIsPaintToolLegend = true;
        V.bIsPaintToolLen = true;
        V.bIsPaintToolArea = false;
        V.bIsPaintToolSum = false;
        V.bIsPaintToolPrmName = false;
        V.bIsPaintToolLegUns = false;
        ImgBuffSetToolLegendBkgColor(B, 0x00FFFF00);
        ImgBuffSetToolLegendFontColor(B, 0);
        ImgBuffSetToolLegendFontSize(B, 12);
        Img.SetSize(200, 100);
        Img.Image().fill(Qt::black);
    }
    void TearDown() override
    {
        DefMetricUnit = SavedUnit;
        DigitsPrecision = SavedDigits;
        BufPxlLabelTransparency = SavedLevel;
        ToolHandleSize = SavedHandle;
        PolygnGroupIsSelectedHook = nullptr;
    }
    // Micrometres of PerPixel each on both axes.
    void Metric(double PerPixel)
    {
        DefMetricUnit = 2;
        ASSERT_TRUE(ImgSetUnitX(B, 0, 2));
        ASSERT_TRUE(ImgSetUnitY(B, 0, 2));
        ImgSetPixelSizeX(B, 0, PerPixel / 1000);
        ImgSetPixelSizeY(B, 0, PerPixel / 1000);
    }
    int32_t Line(TDoublePoint P, TDoublePoint Q)
    {
        const int32_t T = ImgToolCreate(B, 0, ttLine, 0);
        EXPECT_GE(T, 0);
        TToolImg &R = ToolRecOf(B, 0, T);
        R.DblCoord = {P, Q, Q};
        R.Params = {10, 0, 0, DoublePointDistance(P, Q)};
        R.Visible = 1;
        return T;
    }
    TToolImg &Rec(int32_t T) { return ToolRecOf(B, 0, T); }
    QString Legend(int32_t T)
    {
        ToolMeasureText(B, 0, T);
        return Rec(T).TxtLegend;
    }
    TColor Px(int32_t X, int32_t Y) { return Img.Canvas().Pixel(X, Y); }

    TEventRecorder Events;
    TTestBuffers Buffers{Events};
    PImgBuffer B = nullptr;
    TBitmap Img;
    int32_t SavedUnit = 0, SavedDigits = 2, SavedLevel = 1, SavedHandle = 7;
};

TEST_F(ToolLabels, LineLengthInTheImageUnitsWithNamesAndUnits)
{
    struct TCase {
        bool Metric, Names, Units;
        const char *Text;
    };
    const TCase Cases[] = {
        {true, false, false, "12.35"},
        {true, true, true, "Len=12.35 \u00b5m"},
        {true, true, false, "Len=12.35"},
        {false, false, false, "12"},
        {false, true, true, "Len=12 pixels"},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Text);
        if (C.Metric)
            Metric(1.0);
        else {
            DefMetricUnit = 0;
            ImgSetUnitX(B, 0, 0);
            ImgSetUnitY(B, 0, 0);
        }
        B->ToolLegendViewProps.bIsPaintToolPrmName = C.Names;
        B->ToolLegendViewProps.bIsPaintToolLegUns = C.Units;
        const int32_t T = Line({10, 10}, {10 + 12.3456, 10});
        // The length of whole pixels: the ends are read rounded.
        Rec(T).DblCoord[1] = {22, 10};
        ImgSetPixelSizeX(B, 0, C.Metric ? 12.3456 / 12 / 1000 : 1);
        ImgSetPixelSizeY(B, 0, C.Metric ? 12.3456 / 12 / 1000 : 1);
        EXPECT_EQ(Legend(T), QString::fromUtf8(C.Text));
        ImgToolDelete(B, 0, T, true, false);
    }
}

TEST_F(ToolLabels, LineStripeAndStripeTextsWithAreaAndSum)
{
    DefMetricUnit = 0;
    B->ToolLegendViewProps.bIsPaintToolPrmName = true;
    B->ToolLegendViewProps.bIsPaintToolLegUns = true;
    B->ToolLegendViewProps.bIsPaintToolArea = true;
    B->ToolLegendViewProps.bIsPaintToolSum = true;
    const int32_t S = ImgToolCreate(B, 0, ttLineStripe, 0);
    Rec(S).DblCoord = {{10, 10}, {50, 10}, {50, 10}};
    Rec(S).Params = {5, 0, 0, 40};
    EXPECT_EQ(Legend(S), QStringLiteral("WxH=40 x 10 pixels\rArea=400 pixels^2\rSum=0"));
    const int32_t R = ImgToolCreate(B, 0, ttStripe, 0);
    Rec(R).DblCoord = {{20, 29}};
    EXPECT_EQ(Legend(R), QStringLiteral("H=9 pixels\rArea=1800 pixels^2\rSum=0"));
    // A line has no area line, only its sum.
    const int32_t L = Line({0, 0}, {30, 40});
    EXPECT_EQ(Legend(L), QStringLiteral("Len=50 pixels\rSum=0"));
    // Nothing at all while the buffer shows no labels: the text stays.
    B->ToolLegendViewProps.bIsPaintToolLegend = false;
    Rec(L).TxtLegend = QStringLiteral("kept");
    EXPECT_EQ(Legend(L), QStringLiteral("kept"));
}

// The values the labels read, in pixels (a pixel image: one unit a pixel).
TEST_F(ToolLabels, MeasuredValuesByType)
{
    DefMetricUnit = 0;
    const double Pi = 3.141592653589793;
    struct TCase {
        int32_t Type;
        std::vector<TDoublePoint> Pts;
        double P0, P1;
        double Length, Thickness, Area, R1, R2;
    };
    const TCase Cases[] = {
        {ttLine, {{0, 0}, {30, 40}, {30, 40}}, 0, 0, 50, 0, 0, 0, 0},
        {ttRectangle, {{10, 10}, {40, 30}}, 30, 20, 30, 20, 600, 0, 0},
        {ttCircle, {{50, 50}}, 10, 0, 0, 0, 100 * Pi, 10, 0},
        {ttDblCircle, {{50, 50}}, 10, 20, 0, 0, 300 * Pi, 10, 20},
        {ttEllipse, {{0, 0}, {40, 0}}, 10, 0, 20, 10, 200 * Pi, 0, 0},
        {ttLineStripe, {{0, 0}, {40, 0}, {40, 0}}, 5, 0, 40, 10, 400, 0, 0},
        {ttStripe, {{20, 29}}, 0, 0, 0, 9, 1800, 0, 0},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Type);
        const int32_t T = ImgToolCreate(B, 0, C.Type, 0);
        ASSERT_GE(T, 0);
        Rec(T).DblCoord = C.Pts;
        Rec(T).Params = {C.P0, C.P1, 0, 0};
        Rec(T).RotAngle = 0;
        tInfoTool I;
        ASSERT_TRUE(ImgToolGetInfo(B, 0, T, false, I));
        EXPECT_NEAR(I.ToolLength, C.Length, 1e-9);
        EXPECT_NEAR(I.ToolThickness, C.Thickness, 1e-9);
        EXPECT_NEAR(I.ToolArea, C.Area, 1e-6);
        EXPECT_NEAR(I.ToolDeltaX_R1, C.R1, 1e-9);
        EXPECT_NEAR(I.ToolDeltaY_R2, C.R2, 1e-9);
        // Parameters no number can hold leave the readout empty.
        Rec(T).Params[0] = std::numeric_limits<double>::infinity();
        ASSERT_TRUE(ImgToolGetInfo(B, 0, T, false, I));
        EXPECT_EQ(I.ToolArea, 0);
        EXPECT_EQ(I.ToolLength, 0);
        ImgToolDelete(B, 0, T, true, false);
    }
    tInfoTool I;
    EXPECT_TRUE(ImgToolGetInfo(B, 0, 999, true, I));
    EXPECT_EQ(I.ToolLength, 0);
}

TEST_F(ToolLabels, ReciprocalUnitOnFftAndCentredImages)
{
    Metric(1.0);
    EXPECT_EQ(ToolLabelLengthUnit(B, 0), QString::fromUtf8("\u00b5m"));
    B->ImgArr[0].FileHdrImg.Flags |= fhiFFTCentred;
    EXPECT_EQ(ToolLabelLengthUnit(B, 0), QString::fromUtf8("1/\u00b5m"));
    B->ImgArr[0].FileHdrImg.Flags &= ~fhiFFTCentred;
    B->ImgArr[0].FileHdrImg.Flags |= fhiFFT;
    EXPECT_EQ(ToolLabelLengthUnit(B, 0), QString::fromUtf8("1/\u00b5m"));
}

TEST_F(ToolLabels, TransparencyLevels)
{
    const int32_t Want[] = {0, 84, 170, 255};
    for (int32_t L = 0; L < 4; ++L)
        EXPECT_EQ(ToolLabelTransparency(L), Want[L]) << L;
}

// The box lies on the side of the first point away from the second, measured
// with the same font metrics, and is shifted back into the zoomed image.
TEST_F(ToolLabels, BoxPlacedAwayFromTheToolAndKeptInside)
{
    const int32_t T = Line({100, 50}, {150, 80});
    ToolMeasureText(B, 0, T);
    TCanvas &C = Img.Canvas();
    TToolLabelBox Box;
    ASSERT_TRUE(ToolDrawLabelBox(B, 0, T, 1.0, C, false, {100, 50}, {150, 80}, 0, 0, Box, false));
    const QSize Sz = C.TextBlockSize(Rec(T).TxtLegend);
    const int32_t W = Sz.width() + 1, H = Sz.height();
    EXPECT_EQ(Box.FontSize, 12);
    EXPECT_EQ(Box.TopLeft, (TPoint{100 - W, 50 - H}));
    EXPECT_EQ(Box.BottomRight, (TPoint{100, 50}));
    struct TCase {
        TPoint B;
        TPoint TopLeft;
    };
    const TCase Sides[] = {
        {{150, 20}, {100 - W, 50}}, // right, above
        {{50, 80}, {100, 50 - H}},  // left, below
        {{50, 20}, {100, 50}},      // left, above
    };
    for (const TCase &S : Sides) {
        ASSERT_TRUE(ToolDrawLabelBox(B, 0, T, 1.0, C, false, {100, 50}, S.B, 0, 0, Box, false));
        EXPECT_EQ(Box.TopLeft, S.TopLeft);
    }
    ASSERT_TRUE(ToolDrawLabelBox(B, 0, T, 1.0, C, false, {100, 50}, {150, 80}, 0, 0, Box, true));
    EXPECT_EQ(Box.TopLeft, (TPoint{100, 50 - H - 3}));
    // Near the top-left corner the box moves back inside (0, 0)..(199, 99).
    ASSERT_TRUE(ToolDrawLabelBox(B, 0, T, 1.0, C, false, {2, 2}, {50, 50}, 0, 0, Box, false));
    EXPECT_EQ(Box.TopLeft, (TPoint{0, 0}));
    // At zoom 2 the image is 398 x 198 window pixels.
    ASSERT_TRUE(ToolDrawLabelBox(B, 0, T, 2.0, C, false, {396, 196}, {0, 0}, 0, 0, Box, false));
    EXPECT_EQ(Box.BottomRight, (TPoint{398, 198}));
    // The scaled font follows the tool's size over the zoom, within 5..46.
    Rec(T).FontSize = 20;
    B->ImgArr[0].DataHdrImg.ZoomCoeffImg = 2;
    ASSERT_TRUE(ToolDrawLabelBox(B, 0, T, 2.0, C, true, {100, 50}, {150, 80}, 0, 0, Box, false));
    EXPECT_EQ(Box.FontSize, int32_t(std::nearbyint(20 / ImgGetZoomFactor(B, 0))));
}

// Level 0 draws a solid box, 1 and 2 blend it over the image, 3 the text
// alone; the box is sampled at its corner, away from the glyphs.
TEST_F(ToolLabels, BoxSeeThroughByLevel)
{
    const int32_t T = Line({150, 80}, {190, 95});
    Rec(T).Visible = 1;
    struct TCase {
        int32_t Level;
        TColor Corner;
    };
    // Background black, box colour $FFFF00 (cyan in 0x00BBGGRR).
    const TCase Cases[] = {{0, 0x00FFFF00}, {1, 0x00ABAB00}, {2, 0x00555500}, {3, 0}};
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Level);
        Img.Image().fill(Qt::black);
        BufPxlLabelTransparency = C.Level;
        ImgToolsDrawAll(B, 0, 0, 0, 1.0, &Img.Canvas(), true, false, false, false);
        const QSize Sz = Img.Canvas().TextBlockSize(Rec(T).TxtLegend);
        const TPoint TL{150 - Sz.width() - 1, 80 - Sz.height()};
        const TColor Got = Px(TL.X, TL.Y);
        for (int32_t Shift : {0, 8, 16})
            EXPECT_NEAR(double((Got >> Shift) & 0xFF), double((C.Corner >> Shift) & 0xFF), 2.0);
        EXPECT_EQ(Img.Canvas().Brush.Style, bsClear);
    }
}

TEST_F(ToolLabels, NumbersInWhiteOctagonsRedBoldForTheActiveTool)
{
    ImgSetLabelVisible(B, 0, ttLine, true);
    const int32_t A = Line({20, 50}, {60, 50});
    const int32_t Second = Line({100, 20}, {140, 20});
    Rec(A).Active = 0;
    Rec(Second).Active = 1;
    ImgToolSetCurrType(B, 0, ttLine, 0);
    B->ToolLegendViewProps.bIsPaintToolLegend = false;
    ImgToolsDrawAll(B, 0, 0, 0, 1.0, &Img.Canvas(), true, false, false, false);
    auto BoxOf = [&](int32_t T) {
        TRect R;
        TCanvas Probe(&Img.Image());
        Probe.Font.Height = -std::max(Rec(T).FontSize, 5);
        Probe.Font.Style = Rec(T).Active ? fsBold : 0;
        EXPECT_TRUE(ToolNumberRectTwoPoint(B, 0, T, 1.0, Probe, R));
        return R;
    };
    auto Reds = [&](const TRect &R) {
        int32_t N = 0;
        for (int32_t Y = R.Top; Y < R.Bottom; ++Y)
            for (int32_t X = R.Left; X < R.Right; ++X) {
                const TColor C = Px(X, Y);
                N += (C & 0xFF) > 150 && ((C >> 8) & 0xFF) < 90 && ((C >> 16) & 0xFF) < 90;
            }
        return N;
    };
    const TRect RA = BoxOf(A), RB = BoxOf(Second);
    // Past the end of the segment, the box of "999" in the tool's font.
    EXPECT_GT(RA.Left, 60);
    EXPECT_EQ(Px((RA.Left + RA.Right) / 2, RA.Top + 1), clWhite);
    EXPECT_EQ(Px((RB.Left + RB.Right) / 2, RB.Top + 1), clWhite);
    EXPECT_EQ(Reds(RA), 0);
    EXPECT_GT(Reds(RB), 0);
    // Hidden numbers of the type: no octagon.
    Img.Image().fill(Qt::black);
    ImgSetLabelVisible(B, 0, ttLine, false);
    ImgToolsDrawAll(B, 0, 0, 0, 1.0, &Img.Canvas(), true, false, false, false);
    EXPECT_EQ(Px((RA.Left + RA.Right) / 2, RA.Top + 1), clBlack);
}

TEST_F(ToolLabels, NumberBoxesOfTheOtherPlaces)
{
    TCanvas Probe(&Img.Image());
    Probe.Font.Height = -12;
    const QSize Sz = Probe.TextBlockSize(QStringLiteral("999"));
    ToolHandleSize = 7;
    const int32_t T = ImgToolCreate(B, 0, ttRectangle, 0);
    Rec(T).DblCoord = {{10, 20}, {31, 41}};
    TRect R;
    ASSERT_TRUE(ToolNumberRectRect(B, 0, T, 2.0, Probe, R));
    // Middle of (20, 40) and (62, 82), moved by 14 + 2 right and up.
    EXPECT_EQ(R, (TRect{41 + 16, 61 - 16, 41 + 16 + Sz.width(), 61 - 16 + Sz.height() + 2}));
    ASSERT_TRUE(ToolNumberRectCenter(B, 0, T, 1.0, Probe, R));
    EXPECT_EQ(R.Left, 10 + 9);
    EXPECT_EQ(R.Top, 20 - 9);
    // A horizontal segment: the box starts the diagonal of "999" past its end.
    ASSERT_TRUE(ToolNumberRectLine(B, 0, T, {0, 50}, {40, 50}, 1.0, Probe, R));
    const int32_t D = int32_t(std::nearbyint(std::hypot(Sz.width(), Sz.height())));
    EXPECT_EQ(R.Left, 40 + D);
    EXPECT_EQ(R.Top, 50 - Sz.height() / 2);
    Rec(T).DblCoord.resize(1);
    EXPECT_FALSE(ToolNumberRectTwoPoint(B, 0, T, 1.0, Probe, R));
    EXPECT_EQ(ToolNumberLetter(ttMarker), 0);
    EXPECT_EQ(ToolNumberLetter(ttLineStripe), u'T');
}

// Hidden tools of types shown in the background come first, then the shown
// ones; the scale bar never.
TEST_F(ToolLabels, DrawLabelsPassesInOrder)
{
    static std::vector<int32_t> Seen;
    Seen.clear();
    TToolKind K = *ToolKindFind(ttLine);
    K.DrawLabel = [](PImgBuffer, int32_t, int32_t Tool, double, int32_t, int32_t, TCanvas &, bool) {
        Seen.push_back(Tool);
    };
    ToolKindRegister(ttLine, K);
    // A scale bar with a label routine: its record keeps it out of the passes.
    TToolKind M;
    M.DrawLabel = K.DrawLabel;
    M.OwnPasses = true;
    ToolKindRegister(ttMetric, M);
    const int32_t Shown = Line({0, 0}, {10, 10});
    const int32_t Hidden = Line({0, 0}, {10, 10});
    Rec(Hidden).Visible = 0;
    const int32_t Other = Line({0, 0}, {10, 10});
    Rec(Other).Visible = 0;
    const int32_t Bar = ImgToolCreate(B, 0, ttMetric, 0);
    if (Bar >= 0)
        Rec(Bar).Visible = 1;
    ImgSetToolBkgVisible(B, 0, ttLine, true);
    ImgSetBkgVisTools(B, 0, true);
    ImgToolsDrawLabels(B, 0, 0, 0, 1.0, &Img.Canvas(), false);
    EXPECT_EQ(Seen, (std::vector<int32_t>{Hidden, Other, Shown}));
    Seen.clear();
    ImgSetBkgVisTools(B, 0, false);
    ImgToolsDrawLabels(B, 0, 0, 0, 1.0, &Img.Canvas(), false);
    EXPECT_EQ(Seen, (std::vector<int32_t>{Shown}));
    ToolKindUnregister(ttMetric);
    ToolLineInit();
}

// A tool whose points no canvas can hold is left out of every pass; the
// others are drawn and the shared settings come back.
TEST_F(ToolLabels, ToolBeyondTheCanvasIsSkipped)
{
    const int32_t Bad = Line({0, 0}, {std::numeric_limits<double>::quiet_NaN(), 5});
    const int32_t Far = Line({0, 0}, {1e12, 5});
    const int32_t Good = Line({150, 80}, {190, 95});
    (void)Bad;
    (void)Far;
    BufPxlLabelTransparency = 0;
    ImgToolsDrawAll(B, 0, 0, 0, 1.0, &Img.Canvas(), true, false, false, false);
    EXPECT_EQ(ToolHandleSize, SavedHandle);
    EXPECT_EQ(BufPxlFillColor, BufPxlFillColorDefault);
    const QSize Sz = Img.Canvas().TextBlockSize(Rec(Good).TxtLegend);
    EXPECT_EQ(Px(150 - Sz.width() - 1, 80 - Sz.height()), TColor(0x00FFFF00));
    Img.Image().fill(Qt::black);
    ImgToolsDrawLabels(B, 0, 0, 0, 1.0, &Img.Canvas(), false);
    EXPECT_EQ(Px(150 - Sz.width() - 1, 80 - Sz.height()), TColor(0x00FFFF00));
}

// Text far outside the canvas, or in a font no window can show, costs
// nothing and leaves the canvas alone.
TEST_F(ToolLabels, DrawTextComposesOnlyTheVisiblePart)
{
    tBufPxl Ctx;
    BufPxlInit(Ctx);
    TCanvas &C = Img.Canvas();
    Ctx.bpCanvas = &C;
    C.Brush.Color = clWhite;
    C.Brush.Style = bsSolid;
    C.Font.Height = -12;
    ToolDrawText(B, 0, Ctx, 2'000'000'000, 2'000'000'000, QStringLiteral("Len=1\rArea=2"), 84);
    ToolDrawText(B, 0, Ctx, -2'000'000'000, 10, QStringLiteral("Len=1"), 0);
    EXPECT_EQ(Px(0, 10), clBlack);
    const int32_t T = Line({10, 10}, {60, 60});
    Rec(T).FontSize = std::numeric_limits<int32_t>::max();
    ImgSetLabelVisible(B, 0, ttLine, true);
    ImgToolsDrawAll(B, 0, 0, 0, 1.0, &C, true, false, false, false);
    EXPECT_EQ(ToolHandleSize, SavedHandle);
    // Lines of a label: the block is as tall as its lines.
    const QSize One = C.TextBlockSize(QStringLiteral("Len=1"));
    const QSize Two = C.TextBlockSize(QStringLiteral("Len=1\rArea=2"));
    EXPECT_EQ(Two.height(), 2 * One.height());
    BufPxlDone(Ctx);
}

} // namespace
