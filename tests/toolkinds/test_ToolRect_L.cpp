// The Rectangle kind: what a point hits in the rectangle's own frame, what
// drags at each handle and the keys do to it, the click size, and what it
// draws; then drawn, edited and undone by mouse events in an image window.
#include "../imagewindow/ImgWndTestEnv.h"
#include "EventRecorder.h"
#include "LitPixels.h"
#include "TestBuffers.h"
#include "ToolEditDriver.h"
#include "ToolMouseDriver.h"
#include "ToolRecord.h"

#include "imagebuffer/BufPxl_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgView_L.h"
#include "services/Mouse_L.h"
#include "services/Service_L_Ctrl.h"
#include "toolkinds/ImgToolMode_L.h"
#include "toolkinds/ToolKindShared_L.h"
#include "toolkinds/ToolLabel_L.h"
#include "toolkinds/ToolRect_L.h"
#include "tools/ImgTool_L.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

using namespace testutil;

// Named: the unity build puts the other kinds' tests in this unit.
namespace recttest {

constexpr uint16_t Left = 37, Up = 38, Right = 39, Down = 40, Plus = 107, Minus = 109;
constexpr double Pi = std::numbers::pi;

TDoublePoint P(double X, double Y) { return {X, Y}; }

TDoublePoint Own(TDoublePoint Q, double Th)
{
    DoublePointRotate(Q, -Th);
    return Q;
}

TDoublePoint Back(TDoublePoint Q, double Th)
{
    DoublePointRotate(Q, Th);
    return Q;
}

class RectKind : public ::testing::Test {
protected:
    void SetUp() override
    {
        Events.Attach();
        ToolRectInit();
        Saved = *ImgToolStateGet();
        SavedPick = ToolPickDistance;
        SavedLast = ImgToolLastRectSize;
        ToolPickDistance = 7;
        B = Buffers.New(QStringLiteral("RECTS"), 1, 200, 100, itByte);
        B->nToolsHistoryMaxSize = 50;
        B->ImgArr[0].DataHdrImg.ZoomCoeffImg = 1;
        B->ImgArr[0].OprHdrImg.ZoomImgSign = 0;
        B->ImgArr[0].OprHdrImg.bIsSizeRectEnable = 1;
    }
    void TearDown() override
    {
        SvcKeyboardModifiersHook = nullptr;
        *ImgToolStateGet() = Saved;
        ToolPickDistance = SavedPick;
        ImgToolLastRectSize = SavedLast;
    }

    // A rectangle with corners P0, P1 (image points) turned by Th, able to
    // move, turn and resize.
    int32_t Make(TDoublePoint P0, TDoublePoint P1, double Th = 0)
    {
        const int32_t T = ImgToolCreate(B, 0, ttRectangle, 0);
        EXPECT_GE(T, 0);
        TToolImg &R = Rec(T);
        R.DblCoord = {P0, P1, {0, 0}, {0, 0}};
        R.RotAngle = Th;
        const TDoublePoint A = Own(P0, Th), C = Own(P1, Th);
        R.Params = {C.X - A.X, C.Y - A.Y, 0, 0};
        R.Enable = 1;
        R.bCanMove = R.bCanRotate = R.bCanResizeLength = R.bCanResizeWidth = -1;
        R.Select = 0;
        return T;
    }
    // The rectangle from own-frame corners A (top-left) and C.
    int32_t MakeOwn(TDoublePoint A, TDoublePoint C, double Th) { return Make(Back(A, Th), Back(C, Th), Th); }
    TToolImg &Rec(int32_t T) { return ToolRecOf(B, 0, T); }
    int32_t Hit(int32_t T, int32_t X, int32_t Y)
    {
        int32_t H = 0;
        return ToolRectHitTest(B, 0, T, X, Y, nullptr, H) ? H : -1;
    }
    bool Key(int32_t T, uint16_t K, bool Shift = false, bool Alt = false)
    {
        return ToolRectKeyDown(B, 0, T, K, false, Shift, Alt);
    }

    TEventRecorder Events;
    TTestBuffers Buffers{Events};
    PImgBuffer B = nullptr;
    tImgToolState Saved;
    int32_t SavedPick = 0;
    std::array<double, 3> SavedLast{};
    TToolEditDriver M() const { return {B, 0, ToolRectMouseEdit}; }
};

void ExpectNear(const TDoublePoint &A, const TDoublePoint &E, double Tol = 1e-9)
{
    EXPECT_NEAR(A.X, E.X, Tol);
    EXPECT_NEAR(A.Y, E.Y, Tol);
}

TEST_F(RectKind, HitPlacesInTheOwnFrame)
{
    // 20,20 .. 120,70: the right band is tested before the bottom, top and left.
    const int32_t R = Make(P(20, 20), P(120, 70));
    const struct {
        int32_t X, Y, Code;
    } Cases[] = {{20, 20, 1}, {15, 45, 2},  {20, 70, 3},  {70, 75, 4},  {120, 70, 5}, {125, 45, 6},
                 {120, 20, 7}, {70, 14, 8}, {70, 45, 9},  {12, 45, -1}, {70, 78, -1}, {127, 20, 7}};
    for (const auto &C : Cases)
        EXPECT_EQ(Hit(R, C.X, C.Y), C.Code) << C.X << "," << C.Y;

    // Turned by 90 degrees the left side (x' = -90) lies along image y = 90.
    const int32_t T = MakeOwn(P(-90, 20), P(-30, 60), Pi / 2);
    ExpectNear(Rec(T).DblCoord[0], P(20, 90), 1e-6);
    EXPECT_EQ(Hit(T, 40, 92), 2);
    EXPECT_EQ(Hit(T, 40, 28), 6);
    EXPECT_EQ(Hit(T, 40, 60), 9);

    // Narrower than 2t: no inside, the middle answers the right band.
    const int32_t N = Make(P(50, 20), P(60, 70));
    EXPECT_EQ(Hit(N, 55, 45), 6);
    // A rectangle of size 0 answers a band code all about it.
    const int32_t Z = Make(P(150, 50), P(150, 50));
    EXPECT_EQ(Hit(Z, 150, 50), 7);

    // Size switch off: every part moves the whole.
    B->ImgArr[0].OprHdrImg.bIsSizeRectEnable = 0;
    EXPECT_EQ(Hit(R, 20, 20), 9);
    EXPECT_EQ(Hit(R, 70, 45), 9);
    EXPECT_EQ(Hit(R, 12, 45), -1);
}

TEST_F(RectKind, DragAtEachHandleMovesItsSidesInTheOwnFrame)
{
    // Own frame L 20, T 20, R 120, B 70; the mouse at own point m.
    const TDoublePoint m{40, 30};
    const struct {
        int32_t Pos;
        TDoublePoint A, C; // own-frame corners after the drag
    } Cases[] = {
        {1, P(40, 30), P(120, 70)}, {2, P(40, 20), P(120, 70)}, {3, P(40, 20), P(120, 30)},
        {4, P(20, 20), P(120, 30)}, {5, P(20, 20), P(40, 30)},  {6, P(20, 20), P(40, 70)},
        {7, P(20, 30), P(40, 70)},  {8, P(20, 30), P(120, 70)},
    };
    for (const double Th : {0.0, 0.5}) {
        // Turned, the rectangle sits inside the image.
        const TDoublePoint Shift = Th == 0 ? P(0, 0) : P(-40, 40);
        for (const auto &C : Cases) {
            SCOPED_TRACE(testing::Message() << "theta " << Th << " place " << C.Pos);
            const int32_t R = MakeOwn(P(20 + Shift.X, 20 + Shift.Y), P(120 + Shift.X, 70 + Shift.Y), Th);
            const TPoint From = ToolRoundPoint(Rec(R).DblCoord[0]);
            const TPoint To = ToolRoundPoint(Back(P(m.X + Shift.X, m.Y + Shift.Y), Th));
            M().Drag(R, C.Pos, From, To);
            // Stored corners are whole pixels; turned, they move by up to 0.71.
            const double Tol = Th == 0 ? 1e-9 : 1.5;
            const TDoublePoint A = Own(Rec(R).DblCoord[0], Th), E = Own(Rec(R).DblCoord[1], Th);
            ExpectNear(A, P(C.A.X + Shift.X, C.A.Y + Shift.Y), Tol);
            ExpectNear(E, P(C.C.X + Shift.X, C.C.Y + Shift.Y), Tol);
            EXPECT_NEAR(Rec(R).Params[0], C.C.X - C.A.X, Tol);
            EXPECT_NEAR(Rec(R).Params[1], C.C.Y - C.A.Y, Tol);
            EXPECT_EQ(Rec(R).RotAngle, Th);
        }
    }
}

TEST_F(RectKind, LeftSideOfAQuarterTurnMovesAlongImageY)
{
    const int32_t T = MakeOwn(P(-90, 20), P(-30, 60), Pi / 2);
    M().Drag(T, 2, {40, 90}, {40, 80});
    ExpectNear(Rec(T).DblCoord[0], P(20, 80));
    ExpectNear(Rec(T).DblCoord[1], P(60, 30));
    EXPECT_NEAR(Rec(T).Params[0], 50, 1e-9);
    // The keys at the same side step along it too.
    Rec(T).Hitplace = hpRectLeft;
    ASSERT_TRUE(Key(T, Right));
    ExpectNear(Rec(T).DblCoord[0], P(20, 79));
    EXPECT_NEAR(Rec(T).Params[0], 49, 1e-9);
}

TEST_F(RectKind, ShiftMovesSelectionMovesAltTurnsAboutTheFirstCorner)
{
    const int32_t R = Make(P(50, 40), P(90, 60));
    M().Drag(R, 1, {50, 40}, {55, 43}, ssShift | ssLeft);
    ExpectNear(Rec(R).DblCoord[0], P(55, 43));
    ExpectNear(Rec(R).DblCoord[1], P(95, 63));

    // Alt at C1: the diagonal points at the mouse, P0 stays.
    const int32_t T = Make(P(50, 40), P(90, 40));
    Rec(T).Params = {40, 0, 0, 0};
    M().Drag(T, 5, {90, 40}, {50, 80}, ssAlt | ssLeft);
    ExpectNear(Rec(T).DblCoord[0], P(50, 40));
    ExpectNear(Rec(T).DblCoord[1], P(50, 80));
    EXPECT_NEAR(Rec(T).RotAngle, 3 * Pi / 2, 1e-9); // clockwise on screen
    // Past a full turn the angle comes back into 0 .. 2 pi.
    M().Drag(T, 5, {50, 80}, {10, 40}, ssAlt | ssLeft);
    ExpectNear(Rec(T).DblCoord[1], P(10, 40));
    EXPECT_NEAR(Rec(T).RotAngle, Pi, 1e-9);

    // A selected rectangle moves with the selection from any part.
    const int32_t S = Make(P(120, 20), P(150, 40));
    Rec(S).Select = 1;
    Rec(S).Visible = 1;
    M().Drag(S, 5, {150, 40}, {160, 50});
    ExpectNear(Rec(S).DblCoord[0], P(130, 30));
    ExpectNear(Rec(S).DblCoord[1], P(160, 50));
}

TEST_F(RectKind, CreatedByDragOrClickAndNormalised)
{
    // Dragged up and left: P0 becomes the top-left corner, W and H positive.
    const int32_t R = Make(P(100, 60), P(100, 60));
    Rec(R).IsCreating = true;
    ImgSetToolMode(B, 0, tmCreating, ttRectangle, -1);
    M().Create(R, {100, 60}, {40, 20});
    ExpectNear(Rec(R).DblCoord[0], P(40, 20));
    ExpectNear(Rec(R).DblCoord[1], P(100, 60));
    EXPECT_EQ(Rec(R).Params[0], 60);
    EXPECT_EQ(Rec(R).Params[1], 40);
    EXPECT_FALSE(Rec(R).IsCreating);
    EXPECT_EQ(Hit(R, 40, 20), 1);
    int32_t Mode = 0, NT = 0, NS = 0;
    ImgGetToolMode(B, 0, Mode, NT, NS);
    EXPECT_EQ(Mode, tmCreateWait);
    EXPECT_EQ(NT, ttRectangle);
    EXPECT_FALSE(B->ImgArr[0].OprHdrImg.ToolsHistory.HistoryBuff.empty());

    // A click (at most one pixel of drag) takes the last size: 10 x 10 at start.
    ImgToolLastRectSize = {10, 10, 0};
    const int32_t C = Make(P(150, 50), P(150, 50));
    M().Create(C, {150, 50}, {151, 51});
    ExpectNear(Rec(C).DblCoord[0], P(146, 46));
    ExpectNear(Rec(C).DblCoord[1], P(156, 56));
    EXPECT_EQ(Rec(C).Params[0], 10);

    // After a 40 x 20 rectangle turned by 0.5 was dragged, a click makes one
    // of that size and angle about the click.
    const int32_t T = MakeOwn(P(0, 40), P(40, 60), 0.5);
    Rec(T).Params = {40, 20, 0, 0};
    M().Drag(T, 9, ToolRoundPoint(Rec(T).DblCoord[0]), ToolRoundPoint(Rec(T).DblCoord[0]));
    const int32_t K = Make(P(100, 50), P(100, 50));
    M().Create(K, {100, 50}, {100, 50});
    EXPECT_EQ(Rec(K).RotAngle, 0.5);
    EXPECT_EQ(Rec(K).Params[0], 40);
    EXPECT_EQ(Rec(K).Params[1], 20);
    const TDoublePoint A = Own(Rec(K).DblCoord[0], 0.5), E = Own(Rec(K).DblCoord[1], 0.5);
    EXPECT_NEAR(E.X - A.X, 40, 1.5);
    EXPECT_NEAR(E.Y - A.Y, 20, 1.5);
    ExpectNear(P((Rec(K).DblCoord[0].X + Rec(K).DblCoord[1].X) / 2, (Rec(K).DblCoord[0].Y + Rec(K).DblCoord[1].Y) / 2),
               P(100, 50), 1);
}

TEST_F(RectKind, ArrowKeysAtEachPlaceAndTheSizeSteps)
{
    const struct {
        int32_t Place;
        uint16_t Key;
        TDoublePoint P0, P1;
        double W, H;
    } Cases[] = {
        {1, Left, P(19, 20), P(120, 70), 101, 50}, {2, Up, P(20, 20), P(120, 70), 100, 50},
        {2, Right, P(21, 20), P(120, 70), 99, 50}, {3, Down, P(20, 20), P(120, 71), 100, 51},
        {4, Up, P(20, 20), P(120, 69), 100, 49},   {5, Right, P(20, 20), P(121, 70), 101, 50},
        {6, Down, P(20, 20), P(120, 70), 100, 50}, {7, Up, P(20, 19), P(120, 70), 100, 51},
        {8, Down, P(20, 21), P(120, 70), 100, 49}, {9, Left, P(19, 20), P(119, 70), 100, 50},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(testing::Message() << "place " << C.Place);
        const int32_t R = Make(P(20, 20), P(120, 70));
        Rec(R).Hitplace = C.Place;
        EXPECT_TRUE(Key(R, C.Key));
        ExpectNear(Rec(R).DblCoord[0], C.P0);
        ExpectNear(Rec(R).DblCoord[1], C.P1);
        EXPECT_EQ(Rec(R).Params[0], C.W);
        EXPECT_EQ(Rec(R).Params[1], C.H);
    }
    // Shift moves the whole rectangle from any place.
    const int32_t S = Make(P(20, 20), P(120, 70));
    Rec(S).Hitplace = hpRectBottomRight;
    EXPECT_TRUE(Key(S, Down, true));
    ExpectNear(Rec(S).DblCoord[0], P(20, 21));

    // + and - step P1 by (1, 1), never past P0, and W and H follow.
    const int32_t K = Make(P(20, 20), P(22, 21));
    EXPECT_TRUE(Key(K, Plus));
    ExpectNear(Rec(K).DblCoord[1], P(23, 22));
    EXPECT_EQ(Rec(K).Params[0], 3);
    EXPECT_EQ(Rec(K).Params[1], 2);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Key(K, Minus));
    ExpectNear(Rec(K).DblCoord[1], P(20, 20));
    EXPECT_EQ(Rec(K).Params[0], 0);
    EXPECT_EQ(Rec(K).Params[1], 0);
    // A side drag after the keys starts from the size they left.
    Rec(K).DblCoord[1] = P(30, 30);
    Rec(K).Params = {10, 10, 0, 0};
    EXPECT_TRUE(Key(K, Plus));
    M().Drag(K, 6, {31, 25}, {41, 25});
    ExpectNear(Rec(K).DblCoord[1], P(41, 31));
    EXPECT_EQ(Rec(K).Params[0], 21);

    EXPECT_FALSE(Key(K, 65)); // not a key of the rectangle
}

TEST_F(RectKind, KeysTurnAtTheCornerAndAreRefusedWhereTheyMayNot)
{
    // Alt at C1 turns about P0.
    const int32_t T = Make(P(50, 50), P(90, 50));
    Rec(T).Params = {40, 0, 0, 0};
    Rec(T).Hitplace = hpRectBottomRight;
    EXPECT_TRUE(Key(T, Up, false, true));
    EXPECT_NEAR(Rec(T).RotAngle, std::atan2(1.0, 40.0), 1e-9);
    EXPECT_NEAR(DoublePointDistance(Rec(T).DblCoord[0], Rec(T).DblCoord[1]), 40, 0.6);

    // Tools-bound: a key that takes a corner out answers false and keeps all.
    B->bIsToolsBound = true;
    const int32_t R = MakeOwn(P(0, 10), P(40, 30), 0);
    Rec(R).RotAngle = 0.25; // turned as stored, with its size
    Rec(R).Params = {41, 21, 0, 0};
    Rec(R).Hitplace = hpRectTopLeft;
    EXPECT_FALSE(Key(R, Left));
    ExpectNear(Rec(R).DblCoord[0], P(0, 10));
    EXPECT_EQ(Rec(R).Params[0], 41);
    EXPECT_EQ(Rec(R).Params[1], 21);
    EXPECT_EQ(Rec(R).RotAngle, 0.25);
    const int32_t G = Make(P(150, 80), P(199, 99));
    EXPECT_FALSE(Key(G, Plus));
    ExpectNear(Rec(G).DblCoord[1], P(199, 99));
    B->bIsToolsBound = false;

    // Size switch off: nothing changes an unselected rectangle.
    B->ImgArr[0].OprHdrImg.bIsSizeRectEnable = 0;
    const int32_t N = Make(P(20, 20), P(40, 40));
    for (int32_t Place : {1, 5, 9}) {
        Rec(N).Hitplace = Place;
        EXPECT_FALSE(Key(N, Right));
        EXPECT_FALSE(Key(N, Plus));
    }
    ExpectNear(Rec(N).DblCoord[1], P(40, 40));
}

TEST_F(RectKind, ReleaseRecordsAndReportsButNotWhenDisabled)
{
    const int32_t R = Make(P(20, 20), P(60, 50));
    const auto &History = B->ImgArr[0].OprHdrImg.ToolsHistory.HistoryBuff;
    const size_t Before = History.size();
    Events.Take();
    M().Drag(R, 9, {30, 30}, {35, 30});
    EXPECT_GT(History.size(), Before);
    const size_t After = History.size();
    int32_t Released = 0;
    const auto CountReleased = [&] {
        for (const TRecEvent &E : Events.Delivered())
            Released += E.Window && E.Id == EvtWndToolReleased;
    };
    CountReleased();
    EXPECT_EQ(Released, 1);
    Rec(R).Enable = 0;
    M().Drag(R, 9, {40, 30}, {50, 30});
    ExpectNear(Rec(R).DblCoord[0], P(25, 20));
    EXPECT_EQ(History.size(), After);
    CountReleased();
    EXPECT_EQ(Released, 1);
}

TEST_F(RectKind, BoundDragIsLimitedAndOversizeIsCentred)
{
    B->bIsToolsBound = true;
    const int32_t R = Make(P(20, 20), P(60, 50));
    M().Drag(R, 9, {30, 30}, {300, 30});
    ExpectNear(Rec(R).DblCoord[1], P(199, 50));
    // Corner dragged beyond the image: the corner is kept to the image.
    const int32_t C = Make(P(10, 10), P(50, 50));
    Rec(C).IsCreating = true;
    M().Create(C, {50, 50}, {260, 150}, false);
    ExpectNear(Rec(C).DblCoord[1], P(199, 99));
}

TEST_F(RectKind, DrawsOutlineHandlesAndTheGrabbedSide)
{
    const bool Fill = BufPxlTranslucentFill;
    BufPxlTranslucentFill = false;
    TBitmap Bmp;
    Bmp.SetSize(200, 100);
    const int32_t R = Make(P(40, 20), P(140, 70));
    Rec(R).Visible = 1;
    Rec(R).Color = 0x0000FF00;
    const auto Draw = [&] {
        Bmp.Canvas().Brush.Color = 0;
        Bmp.Canvas().FillRect({0, 0, 200, 100});
        ImgToolsDrawAll(B, 0, 0, 0, 1.0, &Bmp.Canvas(), false, false, false, false);
    };
    Draw();
    const QImage &Img = Bmp.Image();
    const auto Px = [&](int X, int Y) { return Img.pixel(X, Y) & 0xFFFFFF; };
    const uint32_t Green = 0x00FF00, Red = 0xFF0000;
    EXPECT_EQ(Px(90, 20), Green);  // top side
    EXPECT_EQ(Px(140, 45), Green); // right side
    EXPECT_EQ(Px(33, 20), Green);  // the circle of radius m = 7 about P0
    EXPECT_EQ(Px(147, 66), Green); // the square about P1
    EXPECT_EQ(Px(90, 38), Green);  // the open cross about the centre
    EXPECT_EQ(Px(90, 45), 0u);
    EXPECT_EQ(Px(90, 40), Green);

    // The active rectangle of the current type marks its grabbed side.
    ImgToolActivate(B, 0, R);
    ImgToolSetCurrType(B, 0, ttRectangle, -1);
    Rec(R).Hitplace = hpRectRight;
    Draw();
    EXPECT_EQ(Px(140, 45), Red);
    EXPECT_EQ(Px(90, 20), Green);
    EXPECT_EQ(Px(90, 38), Red);
    BufPxlTranslucentFill = Fill;
}

TEST_F(RectKind, LabelShowsSizeAndAreaBesideTheFirstCorner)
{
    TToolLegendViewProps &V = B->ToolLegendViewProps;
    V.bIsPaintToolLegend = V.bIsPaintToolLen = V.bIsPaintToolArea = V.bIsPaintToolPrmName = true;
    V.bIsPaintToolSum = V.bIsPaintToolLegUns = false;
    const int32_t R = Make(P(60, 40), P(140, 70));
    Rec(R).Visible = 1;
    TBitmap Bmp;
    Bmp.SetSize(200, 100);
    Bmp.Image().fill(Qt::black);
    ToolKindDrawLabel(B, 0, R, 1.0, 0, 0, &Bmp.Canvas(), false);
    EXPECT_EQ(Rec(R).TxtLegend, QStringLiteral("WxH=80 x 30\rArea=2400"));
    // The box is drawn about the top-left corner, not the top-right one.
    const auto Ink = LitCentroid(Bmp.Image());
    ASSERT_TRUE(Ink);
    EXPECT_LT(Ink->x(), 100);
}

// ---------------------------------------------------------------------------
// In an image window, through mouse events on its paint box.

class RectWindow : public ImgWndFixture {
protected:
    void SetUp() override
    {
        ImgWndFixture::SetUp();
        *ImgToolStateGet() = tImgToolState{};
        SavedLast = ImgToolLastRectSize;
        ImgToolLastRectSize = {10, 10, 0};
        B = Make(QStringLiteral("RECTWND"), 1, 160, 120);
        B->nToolsHistoryMaxSize = 50;
        B->ImgArr[0].OprHdrImg.bIsSizeRectEnable = 1;
        ASSERT_TRUE(ShowWindowSettled(B, 0));
        ImgToolSetCurrType(B, 0, ttRectangle, -1);
        Driver = std::make_unique<TToolMouseDriver>(B, 0);
        ASSERT_NE(Driver->Box(), nullptr);
        Deliver();
    }
    void TearDown() override
    {
        Driver.reset();
        ImgToolLastRectSize = SavedLast;
        ImgToolModelDone();
        ImgToolModelInit();
        ImgWndFixture::TearDown();
    }
    void SetZoom(double Z)
    {
        B->bIsZoomImgByWnd = true;
        B->ImgArr[0].OprHdrImg.ImgZoomVal = Z;
        Z_ = Z;
    }
    QPoint W(int32_t X, int32_t Y) const { return {int(X * Z_), int(Y * Z_)}; }
    // A move without a button, as the window sees it over the image.
    void Hover(QPoint P, Qt::KeyboardModifiers Mods = Qt::NoModifier)
    {
        QMouseEvent E(QEvent::MouseMove, QPointF(P), QPointF(Driver->Box()->mapToGlobal(P)), Qt::NoButton,
                      Qt::NoButton, Mods);
        QCoreApplication::sendEvent(Driver->Box(), &E);
    }
    std::vector<int32_t> Rects()
    {
        std::vector<int32_t> R;
        int32_t T = -1;
        while (ImgToolFindNext(B, 0, ttRectangle, -1, T))
            R.push_back(T);
        return R;
    }
    TDoublePoint Pt(int32_t T, int32_t K) { return ToolRecOf(B, 0, T).DblCoord.at(size_t(K)); }

    PImgBuffer B = nullptr;
    std::unique_ptr<TToolMouseDriver> Driver;
    std::array<double, 3> SavedLast{};
    double Z_ = 1;
};

TEST_F(RectWindow, DrawnByDragAndClickThenEditedAndUndoneAtZoomOneAndTwo)
{
    for (const double Z : {1.0, 2.0}) {
        SCOPED_TRACE(Z);
        ImgToolListSetLength(B, 0, 0);
        B->ImgArr[0].OprHdrImg.ToolsHistory = {};
        ImgToolLastRectSize = {10, 10, 0};
        SetZoom(Z);
        const size_t Before = Rects().size();
        ToolStartCreate(B, 0, ttRectangle);
        Driver->Drag(W(20, 30), {W(50, 40), W(80, 70)});
        ASSERT_EQ(Rects().size(), Before + 1);
        const int32_t R = Rects().back();
        ExpectNear(Pt(R, 0), P(20, 30));
        ExpectNear(Pt(R, 1), P(80, 70));
        EXPECT_EQ(ImgToolGet(B, 0, R)->Params[0], 60);

        // Still armed: a click makes one about it of the size of the
        // rectangle the mouse passed over last, the 60 x 40 one.
        Driver->Press(W(120, 60));
        Driver->Release(W(120, 60));
        ASSERT_EQ(Rects().size(), Before + 2);
        const int32_t C = Rects().back();
        ExpectNear(Pt(C, 0), P(90, 40));
        ExpectNear(Pt(C, 1), P(150, 80));
        ImgSetToolMode(B, 0, tmNone, -1, -1);

        // The right side of the first, hovered and dragged.
        ImgToolActivate(B, 0, R);
        Hover(W(80, 50));
        EXPECT_EQ(ImgWndGetMouseCursor(B, 0), crSizeWE);
        Driver->Drag(W(80, 50), {W(90, 45)});
        ExpectNear(Pt(R, 1), P(90, 70));
        EXPECT_EQ(ImgToolGet(B, 0, R)->Params[0], 70);

        // Undo takes the drag back, redo brings it again.
        ToolHistoryUndo(B, 0);
        ExpectNear(Pt(R, 1), P(80, 70));
        ToolHistoryRedo(B, 0);
        ExpectNear(Pt(R, 1), P(90, 70));
    }
}

TEST_F(RectWindow, CursorsOverTheParts)
{
    ImgToolLastRectSize = {10, 10, 0};
    ToolStartCreate(B, 0, ttRectangle);
    Driver->Drag(W(20, 20), {W(100, 80)});
    ImgSetToolMode(B, 0, tmNone, -1, -1);
    const struct {
        int32_t X, Y;
        int16_t Cursor;
    } Cases[] = {{20, 20, crSizeNWSE}, {20, 50, crSizeWE},  {20, 80, crSizeNESW}, {60, 80, crSizeNS},
                 {100, 80, crSizeNWSE}, {100, 50, crSizeWE}, {100, 20, crSizeNESW}, {60, 20, crSizeNS},
                 {60, 50, crMove}};
    for (const auto &C : Cases) {
        Hover(W(C.X, C.Y));
        EXPECT_EQ(ImgWndGetMouseCursor(B, 0), C.Cursor) << C.X << "," << C.Y;
    }
    // Alt over the far corner: the turn cursor.
    Hover(W(100, 80), Qt::AltModifier);
    EXPECT_EQ(ImgWndGetMouseCursor(B, 0), crRotate);
}

} // namespace recttest
