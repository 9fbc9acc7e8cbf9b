// The water mark: its fitted font in every mode, its hit places, its drags
// and its lines.
#include "TextKindFixture.h"

#include "imagebuffer/BufPxl_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "toolkinds/ToolWaterMark_L.h"

#include <algorithm>
#include <cmath>

using namespace testutil;

namespace {

TEST_F(TextKinds, TheFittedFontIsTheLargestThatFitsAtLeastOne)
{
    TCanvas C(&Img);
    const QString Text = QStringLiteral("Pictora\nwater mark");
    for (const auto &[W, H] : {std::pair{400, 400}, std::pair{300, 60}, std::pair{37, 400}, std::pair{5, 3}}) {
        QSize Last;
        const int32_t S = ToolWaterMarkFitSize(C, Text, W, H, Last);
        // The plain walk from size 1 up.
        int32_t Walk = 1;
        for (;; ++Walk) {
            C.Font.Height = -int32_t(std::nearbyint(Walk * 96.0 / 72.0));
            const QSize Z = C.TextBlockSize(Text);
            if (!(Z.width() + 1 < W && Z.height() + 1 < H))
                break;
        }
        EXPECT_EQ(S, std::max(Walk - 1, 1)) << W << "x" << H;
    }
}

TEST_F(TextKinds, TheWaterMarkFillsItsStripeInEveryMode)
{
    B->WaterMarkText = QStringLiteral("AB\r\n\r\nCD");
    B->WaterMarkFontColor = clWhite;
    const int32_t T = Tool(ttWaterMark);
    TToolImg &R = *ImgToolGet(B, 0, T);
    R.FontColor = clWhite;
    struct {
        TWaterMarkMode Mode;
        TPoint A, B;
    } const Cases[] = {{wmLeftToRight, {50, 150}, {350, 150}},
                       {wmBottomToUp, {200, 280}, {200, 20}},
                       {wmTopToDown, {200, 20}, {200, 280}},
                       {wmFree, {60, 250}, {340, 50}}};
    for (const auto &C : Cases) {
        SCOPED_TRACE(int(C.Mode));
        B->WaterMarkMode = C.Mode;
        R.DblCoord = {TDoublePoint(C.A), TDoublePoint(C.B)};
        R.Params[0] = 40;
        Img.fill(Qt::black);
        Draw(T);
        EXPECT_GT(B->WaterMarkFontSize, 5);
        EXPECT_EQ(R.szTxt.H > 0, true);
        // Everything lies in the stripe's bounds (and the handles' in the free mode).
        int32_t Lit = 0;
        const int32_t L = std::min(C.A.X, C.B.X) - 45, Rt = std::max(C.A.X, C.B.X) + 45;
        const int32_t Tp = std::min(C.A.Y, C.B.Y) - 45, Bt = std::max(C.A.Y, C.B.Y) + 45;
        for (int32_t y = 0; y < 300; ++y)
            for (int32_t x = 0; x < 400; ++x)
                if (Img.pixel(x, y) != qRgb(0, 0, 0)) {
                    ++Lit;
                    EXPECT_TRUE(x >= L && x <= Rt && y >= Tp && y <= Bt) << x << "," << y;
                }
        EXPECT_GT(Lit, 200);
    }
    // At zoom 2 the stored size stays about the same.
    B->WaterMarkMode = wmLeftToRight;
    R.DblCoord = {{50, 150}, {350, 150}};
    Draw(T);
    const int32_t At1 = B->WaterMarkFontSize;
    QImage Big(800, 600, QImage::Format_RGB32);
    TCanvas C2(&Big);
    ToolKindDraw(B, 0, T, &C2, 2.0, true, false, false, false);
    EXPECT_NEAR(B->WaterMarkFontSize, At1, 2);

    // A text of line breaks only paints no line; an empty one nothing at all.
    for (const QString &Text : {QStringLiteral("\r\n\r\n"), QString()}) {
        B->WaterMarkText = Text;
        Img.fill(Qt::black);
        Draw(T);
        int32_t Lit = 0;
        for (int32_t x = 60; x < 340; ++x)
            Lit += Img.pixel(x, 150) != qRgb(0, 0, 0);
        EXPECT_EQ(Lit, 0);
    }
}

TEST_F(TextKinds, WaterMarkEndsSidesAndBodyAreHitAndDragged)
{
    const int32_t T = Tool(ttWaterMark), Other = Tool(ttWaterMark, 1);
    TToolImg &R = *ImgToolGet(B, 0, T);
    R.DblCoord = {{100, 150}, {300, 150}};
    R.Params[0] = 20;
    R.LineCoeffA[0] = 0;
    R.LineCoeffB[0] = 150;
    TKeep<int32_t> Pick{ToolPickDistance, 5};
    B->WaterMarkMode = wmLeftToRight;
    EXPECT_EQ(Hit(T, 100, 150), 8);
    EXPECT_EQ(Hit(T, 300, 150), 4);
    EXPECT_EQ(Hit(T, 200, 130), 6);
    EXPECT_EQ(Hit(T, 200, 170), 2);
    EXPECT_EQ(Hit(T, 200, 150), 10);
    EXPECT_EQ(Hit(T, 200, 160), 10);
    EXPECT_EQ(Hit(T, 200, 100), -1);
    B->WaterMarkMode = wmFree;
    EXPECT_EQ(Hit(T, 100, 150), 1);
    EXPECT_EQ(Hit(T, 300, 150), 5);

    // The start of a fixed-mode axis slides along it.
    B->WaterMarkMode = wmLeftToRight;
    Mouse(T, 8, 1, {100, 150});
    Mouse(T, 8, 2, {60, 170});
    // At the mouse's distance from the far end (240.8), on the axis.
    EXPECT_EQ(ToolGetPoint(R, 0), (TPoint{59, 150}));
    // A free end follows the mouse.
    B->WaterMarkMode = wmFree;
    Mouse(T, 1, 1, {59, 150});
    Mouse(T, 1, 2, {70, 120});
    EXPECT_EQ(ToolGetPoint(R, 0), (TPoint{70, 120}));
    EXPECT_EQ(B->WaterMarkAxisPos[0], (TPoint{70, 120}));
    EXPECT_EQ(ToolGetPoint(*ImgToolGet(B, 1, Other), 0), (TPoint{70, 120})) << "on every image";
    // A side sets the half height to the mouse's distance from the axis.
    R.DblCoord = {{100, 150}, {300, 150}};
    Mouse(T, 6, 1, {200, 130});
    Mouse(T, 6, 2, {200, 120});
    EXPECT_DOUBLE_EQ(R.Params[0], 30);
    EXPECT_DOUBLE_EQ(B->WaterMarkRectHeight, 30);
    // The body moves the whole water mark; Shift with an end does too.
    Mouse(T, 10, 1, {200, 150});
    Mouse(T, 10, 2, {210, 145});
    EXPECT_EQ(ToolGetPoint(R, 0), (TPoint{110, 145}));
    EXPECT_EQ(ToolGetPoint(R, 1), (TPoint{310, 145}));
    Mouse(T, 5, 1, {310, 145}, ssShift | ssLeft);
    Mouse(T, 5, 2, {315, 145}, ssShift | ssLeft);
    EXPECT_EQ(ToolGetPoint(R, 0), (TPoint{115, 145}));
    // The release records the tools for undo.
    Mouse(T, 10, 3, {215, 145});
    const auto Ids = EventIds(Events.Delivered());
    EXPECT_NE(std::find(Ids.begin(), Ids.end(), intptr_t(EvtWndToolReleased)), Ids.end());
}

} // namespace
