// The scale bar kind: its layout in the corners and where dragged, its
// label, the styles it draws, what a point hits and what a drag does to the
// scale bars of every image of the buffer.
#include "EventRecorder.h"
#include "TestBuffers.h"
#include "TestUtil.h"
#include "ToolRecord.h"

#include "core/Array_L.h"
#include "core/Metric_H.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgMetric_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgZoom_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "toolkinds/ToolKindsInit.h"
#include "toolkinds/ToolMetric_L.h"
#include "tools/ImgTool_L.h"

#include <gtest/gtest.h>

#include <vector>

using namespace testutil;

namespace {

// Checks the scale bar by asking the kind for its layout, by drawing it and by feeding it mouse
// events, on a buffer of two images that each hold a bar with the same known points. Layout()
// gives the rectangles that drawing and hit testing are compared with. Mouse() fills the global
// tool state and passes one event to the kind, always for the first image, so changes seen on the
// second come from the kind itself. A drag starts with Press(), which sets the point that movement
// is measured from. The global state is saved before each test and put back after it.
class ScaleBarKind : public ::testing::Test {
protected:
    void SetUp() override
    {
        Events.Attach();
        ToolKindsInit();
        Saved = *ImgToolStateGet();
        *ImgToolStateGet() = tImgToolState{};
        B = Buffers.New(QStringLiteral("SCALE"), 2, 1000, 800, itByte);
        for (int32_t i = 0; i < 2; ++i) {
            B->ImgArr[size_t(i)].DataHdrImg.ZoomCoeffImg = 1;
            B->ImgArr[size_t(i)].OprHdrImg.ZoomImgSign = 0;
            // A new buffer may already hold a scale bar; another is created just when none is
            // found, so the tests work on the bar the kind itself finds.
            Tools.push_back(ImgToolFindMetric(B, i));
            if (Tools.back() < 0)
                Tools.back() = ImgToolCreate(B, i, ttMetric, 0);
            TToolImg &T = Rec(i);
            // In order: the anchor in 100000ths of the image's range; the length step in X; the
            // segment count and the style; a point whose X one test raises to 12; the margin and
            // the inset.
            T.DblCoord = {{0, 0}, {20, 0}, {5, 0}, {3, 0}, {2, 3}};
            // The place code: 1 is top left, 3 bottom left, 5 bottom right, 7 top right, and 0 a
            // free place taken from the anchor.
            T.Params[0] = 1;
            // The orientation, 0 to 3; 1 and 3 are vertical.
            T.FlagsTool = 0;
            T.FontSize = 9;
            T.Color = clWhite;
            T.FontColor = clWhite;
            T.BkgColor = clNone;
            T.Visible = -1;
        }
        // One pixel is enough, as this canvas serves to measure text and is not drawn on.
        Scratch.SetSize(1, 1);
    }
    void TearDown() override { *ImgToolStateGet() = Saved; }

    // Takes an image index, not a tool index, and needs that image's entry in Tools to exist
    // already.
    TToolImg &Rec(int32_t I) { return ToolRecOf(B, I, Tools.at(size_t(I))); }
    void SetZoom(double Z)
    {
        // The coefficient is kept at 1 or more and the sign gives the direction: zoom 3 is stored
        // as 3 with sign 0, zoom 0.5 as 2 with sign 1.
        for (auto &I : B->ImgArr) {
            I.DataHdrImg.ZoomCoeffImg = Z >= 1 ? Z : 1 / Z;
            I.OprHdrImg.ZoomImgSign = Z >= 1 ? 0 : 1;
        }
        ASSERT_DOUBLE_EQ(ImgGetZoomFactor(B, 0), Z);
    }
    struct TLayout {
        TRect Box, Bar, Text;
        // The bar's length in pixels with its end pixel included, so a bar of 1000 pixels gives
        // 1001.
        int32_t Len = 0;
    };
    // More than a query: the layout also writes the record, namely the anchor of a corner place,
    // the label in WideParam and the step when it is out of range. The zoom is the argument,
    // whatever zoom the image itself has.
    TLayout Layout(double Zoom, int32_t I = 0)
    {
        TLayout L;
        EXPECT_TRUE(ToolMetricLayoutOn(B, I, Tools[size_t(I)], Zoom, Scratch.Canvas(), L.Box, L.Bar, L.Text, L.Len,
                                       false));
        return L;
    }
    // One mouse event of a drag of the first image's scale bar, through the kind.
    void Mouse(int32_t Pos, int32_t Ev, TPoint Window)
    {
        tImgToolState &S = *ImgToolStateGet();
        S.hMouseImg = 0;
        S.MouseToolInd = Tools[0];
        S.MouseToolType = ttMetric;
        S.MouseToolPos = Pos;
        S.MouseEvent = Ev;
        S.MouseButton = mbLeft;
        S.MousePressed = Ev != 3;
        S.MouseCaptureMode = true;
        S.MouseImgX = Window.X;
        S.MouseImgY = Window.Y;
        bool Keep = false;
        ToolMetricMouseEdit(B, S, tmNone, Keep);
        // Moves the reference point to this event, in image pixels, after the edit has used the
        // old one, so that the next move is measured from here.
        ScaleDivXY(ImgGetZoomFactor(B, 0), Window.X, Window.Y, S.MouseCaptureX, S.MouseCaptureY);
    }
    void Press(int32_t Pos, TPoint Window)
    {
        tImgToolState &S = *ImgToolStateGet();
        // Set before the event is sent, so the press itself sees no movement from an earlier drag.
        ScaleDivXY(ImgGetZoomFactor(B, 0), Window.X, Window.Y, S.MouseCaptureX, S.MouseCaptureY);
        Mouse(Pos, 1, Window);
    }

    // Stands before Buffers, which is given a reference to it: members are built in this order and
    // destroyed in reverse, so the recorder outlives the buffers.
    TEventRecorder Events;
    TTestBuffers Buffers{Events};
    PImgBuffer B = nullptr;
    std::vector<int32_t> Tools;
    TBitmap Scratch;
    tImgToolState Saved;
    TKeep<int32_t> KeepUnit{DefMetricUnit, 0};
    TKeep<int32_t> KeepDigits{DigitsPrecision, 2};
};

TEST_F(ScaleBarKind, CornersPlaceTheBoxAtTheMarginInEveryOrientation)
{
    // Margin 2, inset 3: the box (grown by the inset) ends three pixels
    // inside the last column and row.
    for (int32_t Orient = 0; Orient < 4; ++Orient) {
        Rec(0).FlagsTool = Orient;
        for (const auto &[Code, Right, Bottom] :
             {std::tuple{1, false, false}, {3, false, true}, {5, true, true}, {7, true, false}}) {
            Rec(0).Params[0] = Code;
            const TLayout L = Layout(1);
            if (Right)
                EXPECT_EQ(L.Box.Right, 996) << Orient << " " << Code;
            else
                EXPECT_EQ(L.Box.Left, 2) << Orient << " " << Code;
            if (Bottom)
                EXPECT_EQ(L.Box.Bottom, 796) << Orient << " " << Code;
            else
                EXPECT_EQ(L.Box.Top, 2) << Orient << " " << Code;
            // The layout has written the corner back into the anchor, as 0 or the full 100000 on
            // each axis.
            const TDoublePoint A = Rec(0).DblCoord[0];
            EXPECT_EQ(A.X, Right ? 100000 : 0);
            EXPECT_EQ(A.Y, Bottom ? 100000 : 0);
            // The long side follows the bar.
            const bool Vert = Orient == 1 || Orient == 3;
            // The label runs along the bar in every orientation, so the longer of the two sets the
            // long side; 6 is the inset of 3 at both ends.
            EXPECT_EQ(Vert ? RectHeight(L.Box) : RectWidth(L.Box), std::max(L.Len, Scratch.Canvas().TextWidth(Rec(0).WideParam)) + 6);
        }
    }
}

TEST_F(ScaleBarKind, LengthStepAndLabelFollowTheCalibration)
{
    // 0.5 µm a pixel on 2048 pixels: step 20 asks for 1638 pixels, 819 µm,
    // rounded to 1000 µm (2000 pixels), halved to 500 µm within 3/4 of the width.
    PImgBuffer W = Buffers.New(QStringLiteral("WIDE"), 1, 2048, 64, itWord);
    int32_t T = ImgToolFindMetric(W, 0);
    if (T < 0)
        T = ImgToolCreate(W, 0, ttMetric, 0);
    TToolImg &R = ToolRecOf(W, 0, T);
    R.DblCoord = {{0, 0}, {25, 0}, {5, 0}, {3, 0}, {2, 3}};
    // Pixel sizes are in millimetres: 5e-4 is 0.5 µm.
    ImgSetPixelSizeX(W, 0, 5e-4);
    ImgSetPixelSizeY(W, 0, 5e-4);
    // Unit 2 labels in micrometres and unit 3 in nanometres.
    DefMetricUnit = 2;
    TRect Box, Bar, Text;
    int32_t Len = 0;
    ASSERT_TRUE(ToolMetricLayoutOn(W, 0, T, 1, Scratch.Canvas(), Box, Bar, Text, Len, false));
    EXPECT_EQ(R.DblCoord[1].X, 20) << "the step is clamped and kept";
    EXPECT_EQ(Len, 1001);
    EXPECT_EQ(R.WideParam, QStringLiteral("500  \u00B5m"));

    ImgSetPixelSizeX(W, 0, 1e-6); // 1 nm a pixel: 0.5 µm and 500 nm
    ImgSetPixelSizeY(W, 0, 1e-6);
    // 983 nm rounds to 1000 nm, which is 1000 pixels. That is within 3/4 of the width, 1536
    // pixels, so it is not halved.
    R.DblCoord[1].X = 12; // 983 pixels ask for 983 nm
    ASSERT_TRUE(ToolMetricLayoutOn(W, 0, T, 1, Scratch.Canvas(), Box, Bar, Text, Len, false));
    EXPECT_EQ(R.WideParam, QStringLiteral("1  \u00B5m"));
    DefMetricUnit = 3;
    // The bar stands for the same length as before; the unit changes just its label.
    ASSERT_TRUE(ToolMetricLayoutOn(W, 0, T, 1, Scratch.Canvas(), Box, Bar, Text, Len, false));
    EXPECT_EQ(R.WideParam, QStringLiteral("1000  nm"));
}

TEST_F(ScaleBarKind, AboveZoomOneTheBarSnapsToImagePixelsOnlyWhenBothAxesMove)
{
    // Margin 2, inset 3 at zoom 3: the bar's corner (5, 5) moves to (3, 3)
    // before the final shift by (-1, -1), and the box with it.
    const TLayout L = Layout(3);
    EXPECT_EQ(L.Box.Left, 0);
    EXPECT_EQ(L.Box.Top, 0);
    // The snap by -2 takes the box from 2 to 0 and the bar from 5 to 3; the last shift by -1
    // applies to the bar alone and gives 2.
    EXPECT_EQ(L.Bar.Left, 2);
    EXPECT_EQ(L.Bar.Top, 2);

    // Margin 1; a free place whose bar top (303) is on the grid already:
    // the left edge would move by -1, but nothing moves.
    Rec(0).DblCoord[4].X = 1;
    Rec(0).Params[0] = 0;
    // 2397 is 799 x 3, the range of the rows at zoom 3.
    Rec(0).DblCoord[0] = {0, 12516}; // 12516 x 2397 / 100000 = 300
    const TLayout F = Layout(3);
    // An anchor at X 0 is still held off the edge by the margin of 1. The bar then lies at 1 + 3 -
    // 1 = 3 across and 300 + 3 - 1 = 302 down.
    EXPECT_EQ(F.Box.Left, 1);
    EXPECT_EQ(F.Box.Top, 300);
    EXPECT_EQ(F.Bar.Left, 3);
    EXPECT_EQ(F.Bar.Top, 302);
}

// Runs of pixels that are not black along a row or a column of Img.
int32_t Runs(const QImage &Img, bool Row, int32_t At, int32_t From, int32_t To)
{
    int32_t N = 0;
    bool In = false;
    for (int32_t i = From; i <= To; ++i) {
        const QRgb P = Row ? Img.pixel(i, At) : Img.pixel(At, i);
        const bool Lit = (P & 0xFFFFFF) != 0;
        // Counts each step from black to lit, so a run that already starts at From counts too, and
        // lit pixels of different colours side by side are one run.
        N += Lit && !In;
        In = Lit;
    }
    return N;
}

TEST_F(ScaleBarKind, StylesDrawTheirSegmentsAndTicksInEveryOrientation)
{
    // Five segments: the checkered style shows three filled ones, the
    // ticks style six ticks, across the middle of the bar.
    B->ScaleViewProps.ScaleThick = 1;
    // The label is black on black here, so it adds no runs to those of the white bar.
    Rec(0).FontColor = clBlack;
    Rec(0).DblCoord[3].X = 12;
    for (int32_t Orient = 0; Orient < 4; ++Orient) {
        for (const auto &[Style, Expect] : {std::pair{0, 3}, std::pair{1, 6}}) {
            Rec(0).FlagsTool = Orient;
            Rec(0).DblCoord[2] = {5, double(Style)};
            QImage Img(1000, 800, QImage::Format_RGB32);
            Img.fill(Qt::black);
            TCanvas C(&Img);
            ToolMetricDrawOn(B, 0, 1, C, TRect{-1, -1, -1, -1}, false);
            const TLayout L = Layout(1);
            // The scan follows the long side through the middle of the bar's thickness: a column
            // for orientations 1 and 3, a row for 0 and 2.
            const bool Vert = Orient == 1 || Orient == 3;
            if (Vert)
                EXPECT_EQ(Runs(Img, false, (L.Bar.Left + L.Bar.Right) / 2, L.Bar.Top, L.Bar.Top + L.Len), Expect)
                    << Orient << " style " << Style;
            else
                EXPECT_EQ(Runs(Img, true, (L.Bar.Top + L.Bar.Bottom) / 2, L.Bar.Left, L.Bar.Left + L.Len), Expect)
                    << Orient << " style " << Style;
        }
    }
}

TEST_F(ScaleBarKind, EverythingDrawnLiesInTheBoxForEveryStyleOrientationPlaceAndZoom)
{
    // A coloured background makes the box's own fill count when it spills over, and it cannot be
    // mistaken for the white of the bar.
    Rec(0).BkgColor = 0x0000FF;
    for (const double Z : {1.0, 3.0})
        for (int32_t Orient = 0; Orient < 4; ++Orient)
            for (int32_t Style = 0; Style < 4; ++Style)
                for (const int32_t Code : {1, 3, 5, 7, 0}) {
                    Rec(0).FlagsTool = Orient;
                    Rec(0).DblCoord[2] = {5, double(Style)};
                    Rec(0).Params[0] = Code;
                    // The corner codes before this one have overwritten the anchor, so the free
                    // place is set anew.
                    if (Code == 0)
                        Rec(0).DblCoord[0] = {40000, 60000};
                    // The image has the zoomed size; at 1000 x 800 a bar in a far corner would be
                    // clipped away at zoom 3.
                    QImage Img(int32_t(1000 * Z), int32_t(800 * Z), QImage::Format_RGB32);
                    Img.fill(Qt::black);
                    TCanvas C(&Img);
                    ToolMetricDrawOn(B, 0, Z, C, TRect{-1, -1, -1, -1}, false);
                    const TLayout L = Layout(Z);
                    const QRect Box(L.Box.Left, L.Box.Top, RectWidth(L.Box), RectHeight(L.Box));
                    int64_t Outside = 0, Bar = 0;
                    for (int32_t y = 0; y < Img.height(); ++y) {
                        const QRgb *Line = reinterpret_cast<const QRgb *>(Img.constScanLine(y));
                        for (int32_t x = 0; x < Img.width(); ++x) {
                            if ((Line[x] & 0xFFFFFF) == 0)
                                continue;
                            Outside += !Box.contains(x, y);
                            Bar += (Line[x] & 0xFFFFFF) == 0xFFFFFF;
                        }
                    }
                    EXPECT_EQ(Outside, 0) << Z << " " << Orient << " " << Style << " " << Code;
                    // An empty drawing would pass the check above, so some white of the bar or its
                    // label must be there.
                    EXPECT_GT(Bar, 0) << Z << " " << Orient << " " << Style << " " << Code;
                }
}

TEST_F(ScaleBarKind, NothingIsDrawnOrHitOnAnFftOrCentredImageOrWithTooFewPoints)
{
    // True when the point is either painted or hit, so a false result rules out both. The point
    // (10, 10) lies in the box of the top left corner, which starts at 2.
    const auto Drawn = [&] {
        QImage Img(1000, 800, QImage::Format_RGB32);
        Img.fill(Qt::black);
        TCanvas C(&Img);
        ToolMetricDrawOn(B, 0, 1, C, TRect{-1, -1, -1, -1}, false);
        int32_t H = 0;
        const bool Hit = ToolMetricHitTest(B, 0, Tools[0], 10, 10, &Scratch.Canvas(), H);
        return Img.pixel(10, 10) != qRgb(0, 0, 0) || Hit;
    };
    EXPECT_TRUE(Drawn());
    for (const int32_t Flag : {fhiFFT, fhiFFTCentred}) {
        B->ImgArr[0].FileHdrImg.Flags |= Flag;
        EXPECT_FALSE(Drawn()) << Flag;
        B->ImgArr[0].FileHdrImg.Flags &= ~Flag;
    }
    // The fifth point holds the margin and the inset, without which there is no layout.
    Rec(0).DblCoord.resize(4);
    EXPECT_FALSE(Drawn());
}

TEST_F(ScaleBarKind, EndsAndBoxAreHitByOrientation)
{
    // Gives the code of the part hit: 9 for the box, 2 left, 6 right, 8 top and 4 bottom end, -1
    // for a miss.
    const auto Hit = [&](int32_t X, int32_t Y) {
        int32_t H = -1;
        return ToolMetricHitTest(B, 0, Tools[0], X, Y, &Scratch.Canvas(), H) ? H : -1;
    };
    Rec(0).Params[0] = 0;
    Rec(0).DblCoord[0] = {50000, 50000};
    for (const double Z : {1.0, 3.0}) {
        // The hit test takes no zoom argument and uses the image's own, which must therefore match
        // the zoom given to Layout().
        SetZoom(Z);
        for (int32_t Orient = 0; Orient < 4; ++Orient) {
            Rec(0).FlagsTool = Orient;
            const TLayout L = Layout(Z);
            // Hits are asked in image pixels, so the division drops the remainder: at zoom 3
            // window column 500 becomes 166, which is 498 again. The ends must be hit in spite of
            // that.
            const auto At = [&](int32_t X, int32_t Y) { return Hit(int32_t(X / Z), int32_t(Y / Z)); };
            const int32_t MX = (L.Box.Left + L.Box.Right) / 2, MY = (L.Box.Top + L.Box.Bottom) / 2;
            const bool Vert = Orient == 1 || Orient == 3;
            EXPECT_EQ(At(MX, MY), 9);
            EXPECT_EQ(At(L.Box.Left, MY), Vert ? 9 : 2) << Z << " " << Orient;
            EXPECT_EQ(At(L.Box.Right, MY), Vert ? 9 : 6) << Z << " " << Orient;
            EXPECT_EQ(At(MX, L.Box.Top), Vert ? 8 : 9) << Z << " " << Orient;
            EXPECT_EQ(At(MX, L.Box.Bottom), Vert ? 4 : 9) << Z << " " << Orient;
            EXPECT_EQ(At(L.Box.Right + 40, MY), -1);
        }
    }
}

TEST_F(ScaleBarKind, DraggingTheBoxMovesItOnEveryImageAndLeavesTheCorner)
{
    SetZoom(1);
    Press(9, {10, 10});
    // The move of (333, 111) is added to the anchor at 0, not to the box's drawn edge at the
    // margin of 2.
    Mouse(9, 2, {10 + 333, 10 + 111});
    const TDoublePoint A = Rec(0).DblCoord[0];
    EXPECT_EQ(A.X, 33333); // 333 x 100000 / 999, rounded
    EXPECT_EQ(A.Y, 13892); // 111 x 100000 / 799
    // The place must turn free, or the next layout would put the bar back into its corner.
    EXPECT_EQ(Rec(0).Params[0], 0);
    EXPECT_EQ(Rec(1).DblCoord[0].X, A.X);
    EXPECT_EQ(Rec(1).DblCoord[0].Y, A.Y);
    EXPECT_EQ(Rec(1).Params[0], 0);
    EXPECT_EQ(B->ScaleViewProps.ScalePosX, 33333);
    EXPECT_EQ(B->ScaleViewProps.ScalePosition, 0);
    // Far beyond the image the anchor stays at its limit.
    Mouse(9, 2, {5000, -5000});
    EXPECT_EQ(Rec(0).DblCoord[0].X, 100000);
    EXPECT_EQ(Rec(0).DblCoord[0].Y, 0);
}

TEST_F(ScaleBarKind, DraggingAnEndSetsTheStepOnEveryImageFromTheOtherEnd)
{
    SetZoom(1);
    // Unit 40 pixels. The right end: the step is the distance from the box's
    // left edge (2) in units.
    Rec(0).DblCoord[1].X = 5;
    Press(6, {200, 10});
    // 287 - 2 = 285 pixels from the left edge, or 7.1 units of 40, give step 7. The unit is the
    // image width of 1000 divided by 25.
    Mouse(6, 2, {2 + 40 * 7 + 5, 10});
    EXPECT_EQ(Rec(0).DblCoord[1].X, 7);
    EXPECT_EQ(Rec(1).DblCoord[1].X, 7);
    EXPECT_EQ(B->ScaleViewProps.ScaleWidth, 7);
    // Onto the left edge: step 0 becomes 1; a unit past it changes nothing.
    Mouse(6, 2, {2, 10});
    EXPECT_EQ(Rec(0).DblCoord[1].X, 1);
    Mouse(6, 2, {0, 10});
    EXPECT_EQ(Rec(0).DblCoord[1].X, 1);

    // A bar in the bottom-right corner dragged at its left end: every move
    // of the drag measures from the box's right edge.
    Rec(0).Params[0] = 5;
    Rec(0).DblCoord[1].X = 3;
    // Taken once before the drag; its right edge stays valid for every move because the corner
    // place holds that edge at 996.
    const TLayout L = Layout(1);
    Press(2, {L.Box.Left, L.Box.Top});
    for (const int32_t Step : {6, 9, 4}) {
        // The extra 10 pixels fall within a unit: for step 6 the distance is 250, or 6.25 units,
        // which gives 6.
        Mouse(2, 2, {L.Box.Right - 40 * Step - 10, L.Box.Top});
        EXPECT_EQ(Rec(0).DblCoord[1].X, Step);
        EXPECT_EQ(Rec(1).DblCoord[1].X, Step);
        EXPECT_EQ(Layout(1).Box.Right, 996);
    }

    // A vertical bar: the top end measures from the bottom edge.
    Rec(0).FlagsTool = 1;
    const TLayout V = Layout(1);
    Press(8, {V.Box.Left, V.Box.Top});
    // 443 pixels are 11.07 units of 40: a vertical bar too counts in units of the image's width,
    // not of its height.
    Mouse(8, 2, {V.Box.Left, V.Box.Bottom - 40 * 11 - 3});
    EXPECT_EQ(Rec(0).DblCoord[1].X, 11);
}

TEST_F(ScaleBarKind, ANarrowImageCountsItsLengthUnitAsOnePixel)
{
    PImgBuffer N = Buffers.New(QStringLiteral("NARROW"), 1, 1, 12, itByte);
    N->ImgArr[0].DataHdrImg.ZoomCoeffImg = 1;
    int32_t T = ImgToolFindMetric(N, 0);
    if (T < 0)
        T = ImgToolCreate(N, 0, ttMetric, 0);
    TToolImg &R = ToolRecOf(N, 0, T);
    R.DblCoord = {{50000, 50000}, {3, 0}, {5, 0}, {3, 0}, {2, 3}};
    R.Params[0] = 0;
    // The state is filled by hand because Mouse() is tied to the fixture's own buffer and bar.
    tImgToolState &S = *ImgToolStateGet();
    S.hMouseImg = 0;
    S.MouseToolInd = T;
    S.MouseToolType = ttMetric;
    S.MouseEvent = meMove;
    S.MouseCaptureMode = true;
    S.MouseCaptureX = S.MouseCaptureY = 0;
    S.MouseImgX = 30;
    S.MouseImgY = 5;
    bool Keep = false;
    S.MouseToolPos = hpMetricBox; // a one-pixel-wide image has no range to move in
    ToolMetricMouseEdit(N, S, tmNone, Keep);
    EXPECT_EQ(R.DblCoord[0].X, 50000);
    // One pixel of width divided by 25 would leave a unit of zero to divide by; counted as one
    // pixel, it gives a step that must stay within 1 to 20.
    S.MouseToolPos = hpMetricRight;
    ToolMetricMouseEdit(N, S, tmNone, Keep);
    EXPECT_GE(R.DblCoord[1].X, 1);
    EXPECT_LE(R.DblCoord[1].X, 20);
}

} // namespace
