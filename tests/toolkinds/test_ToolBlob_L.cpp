// The blob kind: the parts of a circle or ellipse pair a point hits, drags
// that resize, turn and move the pair with its mirror, and a blob read from
// a file with too few centres.
#include "ToolKindFixture.h"

#include "imagebuffer/BufPxl_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "toolkinds/ToolBlob_L.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace testutil;

namespace {

class BlobKind : public TToolKindFixture {
protected:
    void SetUp() override
    {
        TToolKindFixture::SetUp();
        B = Buffers.New(QStringLiteral("BLOBS"), 1, 400, 400, itByte);
        B->ImgArr[0].DataHdrImg.ZoomCoeffImg = 1;
        B->ImgArr[0].OprHdrImg.ZoomImgSign = 0;
    }
    int32_t Pair(int32_t Sub, double R0, double R1 = -1)
    {
        const int32_t T = Make(ttBlob, Sub, {Dp(100, 100), Dp(300, 300)});
        Rec(T).Params[0] = R0;
        Rec(T).Params[1] = R1 < 0 ? R0 : R1;
        Rec(T).RotAngle = 0;
        return T;
    }
};

TEST_F(BlobKind, CircleHitPlaces)
{
    const int32_t T = Pair(0, 20);
    const struct {
        int32_t X, Y, Place;
    } Cases[] = {
        {125, 100, 1},  // within t outside the rim
        {110, 100, 2},  // inside
        {128, 100, -1}, // beyond t
        {290, 300, 6},
        {320, 300, 7},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(Hit(T, C.X, C.Y), C.Place) << C.X << "," << C.Y;
    Modifiers(Qt::ControlModifier);
    EXPECT_EQ(Hit(T, 125, 100), 2);
    Modifiers(Qt::NoModifier);
    // Half-way between overlapping circles belongs to circle 1.
    Rec(T).DblCoord = {Dp(190, 200), Dp(210, 200)};
    EXPECT_EQ(Hit(T, 200, 200), 6);
    Rec(T).DblCoord = {Dp(100, 100), Dp(300, 300)};
    // A small circle: near the centre the press moves it.
    Rec(T).Params[0] = 8;
    EXPECT_EQ(Hit(T, 105, 100), 2);
}

TEST_F(BlobKind, EllipseHitPlacesAndAMissingSecondAxis)
{
    const int32_t T = Pair(1, 30, 0);
    EXPECT_EQ(Hit(T, 130, 100), 1);
    // The second axis from a file is 0: it takes the first, in the record too.
    EXPECT_DOUBLE_EQ(Rec(T).Params[1], 30);
    EXPECT_EQ(Hit(T, 100, 130), 3);
    EXPECT_EQ(Hit(T, 300, 270), 9);
    EXPECT_EQ(Hit(T, 100, 100), 5);
    EXPECT_EQ(Hit(T, 310, 310), 10);
    EXPECT_EQ(Hit(T, 200, 200), -1);
}

TEST_F(BlobKind, DragsMoveThePairMirroredAboutOneCentre)
{
    const int32_t T = Pair(0, 20);
    Drag(T, 2, {100, 100}, {110, 100});
    ExpectPoints(Rec(T), {Dp(110, 100), Dp(290, 300)});
    // The image centre with its offsets mirrors drags and releases alike:
    // the pair does not jump when the mouse lets go.
    B->ImgArr[0].DataHdrImg.nCenterDX = 10;
    int32_t CX = 0, CY = 0;
    ImgGetCenter(B, 0, CX, CY);
    Event(T, 6, 1, {290, 300});
    Event(T, 6, 2, {291, 300});
    const TDoublePoint Moved0 = Rec(T).DblCoord[0];
    EXPECT_DOUBLE_EQ(Moved0.X + Rec(T).DblCoord[1].X, 2.0 * CX);
    Event(T, 6, 3, {291, 300});
    EXPECT_DOUBLE_EQ(Rec(T).DblCoord[0].X, Moved0.X);
    // The rim sets the radius of both.
    const int32_t X0 = int32_t(Rec(T).DblCoord[0].X);
    Drag(T, 1, {X0 + 20, 100}, {X0 + 30, 100});
    EXPECT_DOUBLE_EQ(Rec(T).Params[0], 30);
    EXPECT_DOUBLE_EQ(Rec(T).Params[1], 30);
}

TEST_F(BlobKind, EllipseAxisDragsTurnUnlessAltIsHeld)
{
    const int32_t T = Pair(1, 30, 20);
    Drag(T, 1, {130, 100}, {100, 60});
    EXPECT_NEAR(Rec(T).RotAngle, std::numbers::pi / 2, 1e-9);
    EXPECT_DOUBLE_EQ(Rec(T).Params[0], 40);
    Rec(T).RotAngle = 0;
    Drag(T, 3, {100, 120}, {100, 50});
    EXPECT_NEAR(Rec(T).RotAngle, 0, 1e-9);
    EXPECT_DOUBLE_EQ(Rec(T).Params[1], 50);
    Modifiers(Qt::AltModifier);
    Drag(T, 1, {140, 100}, {100, 40});
    EXPECT_NEAR(Rec(T).RotAngle, 0, 1e-9);
    EXPECT_DOUBLE_EQ(Rec(T).Params[0], 60);
    // Ctrl moves the pair instead.
    Modifiers(Qt::ControlModifier);
    Drag(T, 1, {160, 100}, {165, 100});
    ExpectPoints(Rec(T), {Dp(105, 100), Dp(295, 300)});
}

TEST_F(BlobKind, ANewBlobTakesItsRadiusFromADragBeyondTenPixels)
{
    const int32_t T = Pair(0, 20);
    ImgToolStateGet()->MouseCaptureX = 100;
    ImgToolStateGet()->MouseCaptureY = 100;
    Event(T, 5, 2, {105, 100}, 2);
    EXPECT_DOUBLE_EQ(Rec(T).Params[0], 20);
    Event(T, 5, 2, {130, 100}, 2);
    EXPECT_DOUBLE_EQ(Rec(T).Params[0], 30);
    Rec(T).IsCreating = true;
    Event(T, 5, 3, {130, 100}, 2);
    EXPECT_FALSE(Rec(T).IsCreating);
    int32_t Mode = 0, NT = -1, NS = -1;
    ImgGetToolMode(B, 0, Mode, NT, NS);
    EXPECT_EQ(Mode, tmCreateWait);
    EXPECT_EQ(NT, ttBlob);
}

TEST_F(BlobKind, ABlobWithOneCentreIsLeftAlone)
{
    const int32_t T = Make(ttBlob, 0, {Dp(100, 100)});
    Rec(T).Params[0] = 20;
    EXPECT_EQ(Hit(T, 100, 100), -1);
    Drag(T, 2, {100, 100}, {120, 100});
    ExpectPoints(Rec(T), {Dp(100, 100)});
    TBitmap Bmp;
    Bmp.SetPixelFormat(pf32bit);
    Bmp.SetSize(64, 64);
    ImgToolsDrawAll(B, 0, 0, 0, 1.0, &Bmp.Canvas(), true, true, false, false);
}

TEST_F(BlobKind, HandlesOfAnActiveEllipsePair)
{
    // Radius 3 at zoom 1, 5 at zoom 10 (the handle size is at least one image pixel).
    const int32_t T = Pair(1, 4, 4);
    const bool Tint = BufPxlTranslucentFill;
    ImgToolSetCurrType(B, 0, ttBlob, -1);
    ImgToolActivate(B, 0, T);
    for (const auto &[Zoom, R] : {std::pair{1.0, 3}, std::pair{10.0, 5}}) {
        TBitmap Bmp;
        Bmp.SetPixelFormat(pf32bit);
        Bmp.SetSize(int32_t(140 * Zoom), int32_t(140 * Zoom));
        Bmp.Canvas().Brush = TCanvasBrush{clBlack, bsSolid};
        Bmp.Canvas().FillRect({0, 0, Bmp.Width(), Bmp.Height()});
        BufPxlTranslucentFill = false;
        ToolKindDraw(B, 0, T, &Bmp.Canvas(), Zoom, true, false, false, false);
        // The handle at axis end (a, 0) of ellipse 0 is a red circle of radius R.
        const int32_t X = int32_t(104 * Zoom), Y = int32_t(100 * Zoom);
        const QImage &I = *Bmp.Canvas().Image();
        EXPECT_EQ(I.pixel(X + R, Y) & 0xFFFFFF, 0xFF0000u) << Zoom;
        EXPECT_EQ(I.pixel(X + R + 2, Y) & 0xFFFFFF, 0u) << Zoom;
    }
    BufPxlTranslucentFill = Tint;
}

} // namespace
