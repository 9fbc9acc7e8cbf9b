// The Cursor tool in an image window, driven by mouse events on the paint
// box: moving it, sizing the magnifier square at its edges and corners,
// keeping it on the image, its four display types, its keys; and the cursor
// shapes the tool frame sets on the window.
#include "../imagewindow/ImgWndTestEnv.h"
#include "ToolMouseDriver.h"

#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/ImgView_L.h"
#include "services/Mouse_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "tools/ImgTool_L.h"

#include <QtWidgets/QWidget>

#include <memory>

using namespace testutil;

namespace {

class CursorTool : public ImgWndFixture {
protected:
    void SetUp() override
    {
        ImgWndFixture::SetUp();
        *ImgToolStateGet() = tImgToolState{};
        B = Make(QStringLiteral("CURSOR"), 1, 64, 48);
        ASSERT_TRUE(ShowWindowSettled(B, 0));
        ImgToolSetCurrType(B, 0, ttCursor, -1);
        ASSERT_TRUE(ImgToolFindNext(B, 0, ttCursor, -1, C));
        ImgToolSetVisible(B, 0, C, true);
        Place(30, 20, 20);
        Driver = std::make_unique<TToolMouseDriver>(B, 0);
        ASSERT_NE(Driver->Box(), nullptr);
        Deliver();
        Events.Take();
    }
    void TearDown() override
    {
        Driver.reset();
        if (B)
            ImgWndSetMagnifier(B, 0, nullptr);
        Magnifier.reset();
        ImgToolModelDone();
        ImgToolModelInit();
        ImgWndFixture::TearDown();
    }
    void Place(int32_t X, int32_t Y, double R)
    {
        ImgToolSetPoint(B, 0, C, 0, TPoint{X, Y});
        ImgToolSetParam(B, 0, C, 0, R);
    }
    void ShowMagnifier()
    {
        Magnifier = std::make_unique<QWidget>();
        Magnifier->show();
        ImgWndSetMagnifier(B, 0, Magnifier.get());
        ASSERT_TRUE(ImgWndMagnifierVisible(B, 0));
    }
    TPoint Pos() const { return ImgToolGetPoint(B, 0, C, 0); }
    double R() const { return ImgToolGetParam(B, 0, C, 0); }
    int32_t Released()
    {
        int32_t N = 0;
        for (const TRecEvent &E : Events.Delivered())
            N += E.Window && E.Id == EvtWndToolReleased;
        return N;
    }

    PImgBuffer B = nullptr;
    int32_t C = -1;
    std::unique_ptr<TToolMouseDriver> Driver;
    std::unique_ptr<QWidget> Magnifier;
};

TEST_F(CursorTool, WithoutMagnifierAPressMovesItAndADragDragsIt)
{
    Driver->Press({5, 7});
    EXPECT_EQ(Pos(), (TPoint{5, 7}));
    Driver->Release({5, 7});
    EXPECT_EQ(Released(), 1);
    Driver->Drag({10, 10}, {{12, 11}, {200, -50}}); // past the border
    EXPECT_EQ(Pos(), (TPoint{63, 0}));
    EXPECT_EQ(R(), 20);
    EXPECT_EQ(Released(), 1);
}

TEST_F(CursorTool, EdgesAndCornersOfTheMagnifierSquareSizeIt)
{
    ShowMagnifier();
    struct {
        QPoint Press, To;
        double R;
    } const Cases[] = {
        {{51, 20}, {35, 20}, 5},  // right edge (x + r + 1), 5 pixels right of the cursor
        {{51, 20}, {30, 26}, 1},  // onto the cursor's own column: never 0
        {{51, -1}, {42, 17}, 3},  // top-right corner to dx 12, dy -3
        {{30, 41}, {30, 36}, 16}, // bottom edge
    };
    for (const auto &Cs : Cases) {
        Place(30, 20, 20);
        Driver->Drag(Cs.Press, {Cs.To});
        EXPECT_EQ(Pos(), (TPoint{30, 20})) << Cs.Press.x() << "," << Cs.Press.y();
        EXPECT_EQ(R(), Cs.R) << Cs.Press.x() << "," << Cs.Press.y();
    }
    // Inside the square the press moves the cursor.
    Place(30, 20, 20);
    Driver->Press({33, 22});
    EXPECT_EQ(Pos(), (TPoint{33, 22}));
    Driver->Release({33, 22});
}

TEST_F(CursorTool, AtZoomTwoTheWindowPointIsHalved)
{
    B->bIsZoomImgByWnd = true;
    B->ImgArr[0].OprHdrImg.ImgZoomVal = 2;
    Driver->Press({21, 31});
    EXPECT_EQ(Pos(), (TPoint{10, 15}));
    Driver->Release({21, 31});
}

TEST_F(CursorTool, KeysStepItAndSizeItWithinLimits)
{
    B->bIsToolsBound = false;
    struct {
        TPoint At;
        double R0;
        uint16_t Key;
        TPoint Pos;
        double R;
    } const Cases[] = {
        {{30, 20}, 20, 37, {29, 20}, 20}, {{30, 20}, 20, 40, {30, 21}, 20}, {{30, 20}, 1, 109, {30, 20}, 1},
        {{30, 20}, 64, 107, {30, 20}, 64}, {{30, 20}, 5, 107, {30, 20}, 6},
        {{63, 20}, 5, 39, {31, 23}, 20}, // off the right border: back to the middle
    };
    for (const auto &Cs : Cases) {
        Place(Cs.At.X, Cs.At.Y, Cs.R0);
        EXPECT_TRUE(ToolKindKeyDown(B, 0, C, Cs.Key, false, false, false));
        EXPECT_EQ(Pos(), Cs.Pos) << Cs.Key;
        EXPECT_EQ(R(), Cs.R) << Cs.Key;
    }
    B->bIsToolsBound = true; // bound: the step is taken as it is
    Place(63, 20, 5);
    ToolKindKeyDown(B, 0, C, 39, false, false, false);
    EXPECT_EQ(Pos(), (TPoint{64, 20}));
}

TEST_F(CursorTool, DisplayTypesAndAnUnknownOne)
{
    TBitmap Bmp;
    Bmp.SetPixelFormat(pf32bit);
    Bmp.SetSize(64, 48);
    auto Lit = [&](int32_t X, int32_t Y) { return Bmp.Canvas().Pixel(X, Y) == 0x0000FF; };
    ImgToolSetColor(B, 0, C, 0x0000FF);
    struct {
        int32_t Flags;
        bool FarRow, FarColumn, Tick;
    } const Cases[] = {{0, true, true, false}, {1, false, false, true}, {2, false, true, true},
                       {3, true, false, true}, {7, true, true, false}};
    for (const auto &Cs : Cases) {
        Bmp.Canvas().Brush.Color = 0;
        Bmp.Canvas().FillRect(TRect{0, 0, 64, 48});
        ImgToolSetFlags(B, 0, C, Cs.Flags);
        Place(30, 20, 20);
        ToolKindDraw(B, 0, C, &Bmp.Canvas(), 1, true, false, false, false);
        EXPECT_EQ(Lit(2, 20), Cs.FarRow) << Cs.Flags;
        EXPECT_EQ(Lit(30, 45), Cs.FarColumn) << Cs.Flags;
        // Ticks and the small cross reach 10 window pixels either side.
        EXPECT_TRUE(Lit(30 + 9, 20) && Lit(30, 20 + 9)) << Cs.Flags;
        if (Cs.Tick && !Cs.FarRow) {
            EXPECT_FALSE(Lit(30 + 11, 20)) << Cs.Flags;
        }
    }
    EXPECT_EQ(ImgToolGetFlags(B, 0, C), 0); // the unknown type reads as the large cross
    EXPECT_EQ(ImgToolGet(B, 0, C)->BufPxl.bpCanvas, nullptr);
}

TEST_F(CursorTool, TheWindowShowsTheCursorOfACode)
{
    struct {
        int32_t Code;
        int16_t Cursor;
    } const Cases[] = {{1, crPencil},    {3, crPencil},    {4, crMove},         {5, crRotate},
                       {6, crHSplit},    {7, crVSplit},    {8, crRotate2},      {100, crSizeAll},
                       {101, crSizeNS},  {102, crSizeWE},  {103, crSizeNESW},   {104, crSizeNWSE},
                       {105, crToolMove}, {200, crCheckPoint}, {99, crCheckPoint}, {0, crDefault}};
    for (const auto &Cs : Cases) {
        ToolSetCursor(B, 0, Cs.Code);
        EXPECT_EQ(ImgWndGetMouseCursor(B, 0), Cs.Cursor) << Cs.Code;
    }
    ToolSetCursor(B, 0, 5);
    EXPECT_EQ(Driver->Box()->cursor().pixmap().cacheKey(), MouseCursor(crRotate).pixmap().cacheKey());
    EXPECT_EQ(MouseScreenCursor(), crDefault); // the screen cursor is left alone
}

} // namespace
