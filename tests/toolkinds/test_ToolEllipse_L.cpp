// The Ellipse kind: what a point hits (handles, the bounding stripe, Ctrl's
// stripe codes, a locked centre), what drags and keys do at each part, the
// half-width that never reaches 0, bound edits undone whole, and what it
// draws; then drawn by drag and by two clicks in an image window.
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
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "services/Mouse_L.h"
#include "services/Service_L_Ctrl.h"
#include "toolkinds/ImgToolMode_L.h"
#include "toolkinds/ToolEllipse_L.h"
#include "toolkinds/ToolLabel_L.h"
#include "tools/ImgTool_L.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace testutil;

// Named: the unity build puts the other kinds' tests in this unit.
namespace ellipsetest {

constexpr uint16_t Left = 37, Up = 38, Right = 39, Down = 40;

TDoublePoint P(double X, double Y) { return {X, Y}; }

void ExpectNear(const TDoublePoint &A, const TDoublePoint &E, double Tol = 1e-9)
{
    EXPECT_NEAR(A.X, E.X, Tol);
    EXPECT_NEAR(A.Y, E.Y, Tol);
}

class EllipseKind : public ::testing::Test {
protected:
    void SetUp() override
    {
        Events.Attach();
        ToolEllipseInit();
        Saved = *ImgToolStateGet();
        SavedPick = ToolPickDistance;
        ToolPickDistance = 7;
        B = Buffers.New(QStringLiteral("ELLIPSES"), 1, 200, 100, itByte);
        B->nToolsHistoryMaxSize = 50;
        B->ImgArr[0].DataHdrImg.ZoomCoeffImg = 1;
        B->ImgArr[0].OprHdrImg.ZoomImgSign = 0;
        B->ImgArr[0].OprHdrImg.bIsSizeEllipseEnable = 1;
    }
    void TearDown() override
    {
        SvcKeyboardModifiersHook = nullptr;
        *ImgToolStateGet() = Saved;
        ToolPickDistance = SavedPick;
    }

    // An ellipse on the axis A-B with half-width W, able to move, turn and
    // resize.
    int32_t Make(TDoublePoint A, TDoublePoint E, double W)
    {
        const int32_t T = ImgToolCreate(B, 0, ttEllipse, 0);
        EXPECT_GE(T, 0);
        TToolImg &R = Rec(T);
        R.DblCoord = {A, E, E};
        R.Params = {W, 0, 0, DoublePointDistance(A, E)};
        R.OldPoint1 = A;
        R.OldPoint2 = E;
        R.Enable = 1;
        R.bCanMove = R.bCanRotate = R.bCanResizeLength = R.bCanResizeWidth = -1;
        R.Select = 0;
        return T;
    }
    TToolImg &Rec(int32_t T) { return ToolRecOf(B, 0, T); }
    int32_t Hit(int32_t T, int32_t X, int32_t Y)
    {
        int32_t H = 0;
        return ToolEllipseHitTest(B, 0, T, X, Y, nullptr, H) ? H : -1;
    }
    bool Key(int32_t T, uint16_t K, bool Shift = false) { return ToolEllipseKeyDown(B, 0, T, K, false, Shift, false); }
    TToolEditDriver M() const { return {B, 0, ToolEllipseMouseEdit}; }
    void Mods(Qt::KeyboardModifiers K)
    {
        SvcKeyboardModifiersHook = [K] { return K; };
    }
    // The image centre-locked about its middle (100, 50).
    void LockCentre()
    {
        B->ImgArr[0].FileHdrImg.Flags |= fhiFFTCentred;
        B->bCenterLocked = true;
    }

    TEventRecorder Events;
    TTestBuffers Buffers{Events};
    PImgBuffer B = nullptr;
    tImgToolState Saved;
    int32_t SavedPick = 0;
};

TEST_F(EllipseKind, HitPlacesHandlesBeforeTheStripe)
{
    // Axis 40,50 .. 140,50, half-width 40: Q2 at 90,10, Q6 at 90,90; the
    // stripe from y 10 to 90.
    const int32_t E = Make(P(40, 50), P(140, 50), 40);
    const struct {
        int32_t X, Y, Code;
    } Cases[] = {
        {140, 50, 5}, {133, 52, 5}, {40, 50, 1},  {55, 50, 1},   {90, 88, 6},  {92, 12, 2},
        {60, 12, 7},  {120, 88, 7}, {142, 70, 4}, {38, 75, 8},   {90, 52, 10}, {90, 65, 10},
        {30, 99, -1}, {150, 50, -1},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(Hit(E, C.X, C.Y), C.Code) << C.X << "," << C.Y;

    // On a short axis B's zone wins where both reach.
    const int32_t S = Make(P(40, 50), P(50, 50), 10);
    EXPECT_EQ(Hit(S, 45, 50), 5);
    EXPECT_EQ(Hit(S, 33, 50), 1);

    // With Ctrl the stripe's own codes answer.
    Mods(Qt::ControlModifier);
    EXPECT_EQ(Hit(E, 90, 10), 2);   // the tangent at Q2
    EXPECT_EQ(Hit(E, 140, 10), 3);  // the stripe's corner past B
    EXPECT_EQ(Hit(E, 90, 52), 10);
    Mods(Qt::NoModifier);

    // A locked centre: minor ends resize, short sides answer nothing.
    LockCentre();
    EXPECT_EQ(Hit(E, 90, 88), 7);
    EXPECT_EQ(Hit(E, 142, 70), 0);

    // Size switch off: every part moves the whole.
    B->ImgArr[0].OprHdrImg.bIsSizeEllipseEnable = 0;
    EXPECT_EQ(Hit(E, 140, 50), 10);
    EXPECT_EQ(Hit(E, 60, 12), 10);
}

TEST_F(EllipseKind, EndDragFollowsWhatTheEllipseMayDo)
{
    const double L = std::hypot(100, 30);
    const struct {
        bool Rotate, Resize;
        TDoublePoint End;
    } Cases[] = {
        {true, false, P(40 + 100 * 100 / L, 50 + 100 * 30 / L)},
        {false, true, P(40 + L, 50)},
        {true, true, P(140, 80)},
        {false, false, P(140, 50)},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Rotate << C.Resize);
        const int32_t E = Make(P(40, 50), P(140, 50), 20);
        Rec(E).bCanRotate = C.Rotate ? -1 : 0;
        Rec(E).bCanResizeLength = Rec(E).bCanResizeWidth = C.Resize ? -1 : 0;
        M().Drag(E, 5, {140, 50}, {140, 80});
        ExpectNear(Rec(E).DblCoord[0], P(40, 50));
        ExpectNear(Rec(E).DblCoord[1], P(std::nearbyint(C.End.X), std::nearbyint(C.End.Y)));
    }
    // Alt at an end drags the short side: the length from the other end,
    // the direction kept, never below 2.
    const int32_t E = Make(P(40, 50), P(140, 50), 20);
    Mods(Qt::AltModifier);
    M().Drag(E, 5, {140, 50}, {120, 70});
    ExpectNear(Rec(E).DblCoord[1], P(120, 50));
    M().Drag(E, 5, {120, 50}, {41, 20});
    ExpectNear(Rec(E).DblCoord[1], P(42, 50));
    Mods(Qt::NoModifier);
    M().Drag(E, 8, {40, 60}, {43, 60});
    ExpectNear(Rec(E).DblCoord[0], P(40, 50));
}

TEST_F(EllipseKind, WidthAndMinorTurnAndTheLeastHalfWidth)
{
    const int32_t E = Make(P(60, 50), P(120, 50), 20);
    M().Drag(E, 7, {90, 30}, {90, 15});
    EXPECT_NEAR(Rec(E).Params[0], 35, 1e-9);
    EXPECT_NEAR(ImgToolStateGet()->EllipseWidth, 35, 1e-9);
    // Onto the axis: the half-width keeps 1, so a turn still has a direction.
    M().Drag(E, 7, {90, 15}, {90, 50});
    EXPECT_EQ(Rec(E).Params[0], 1);
    // The grabbed minor end points at the mouse; A and B keep their sides.
    Rec(E).Params[0] = 20;
    M().Drag(E, 2, {90, 30}, {130, 50});
    ExpectNear(Rec(E).DblCoord[0], P(90, 20));
    ExpectNear(Rec(E).DblCoord[1], P(90, 80));
    Rec(E).bCanRotate = 0;
    M().Drag(E, 6, {70, 50}, {90, 10});
    ExpectNear(Rec(E).DblCoord[0], P(90, 20));
}

TEST_F(EllipseKind, LockedCentreKeepsTheEllipseOnIt)
{
    LockCentre();
    const int32_t E = Make(P(60, 50), P(140, 50), 20);
    M().Drag(E, 5, {140, 50}, {150, 50});
    ExpectNear(Rec(E).DblCoord[0], P(50, 50));
    ExpectNear(Rec(E).DblCoord[1], P(150, 50));
    // The body turns about the centre at the length of the press.
    M().Drag(E, 5, {150, 50}, {130, 50});
    ExpectNear(Rec(E).DblCoord[0], P(70, 50));
    M().Drag(E, 10, {120, 50}, {100, 80});
    ExpectNear(Rec(E).DblCoord[0], P(100, 20));
    ExpectNear(Rec(E).DblCoord[1], P(100, 80));
}

TEST_F(EllipseKind, BoundEditLeavingTheImageIsUndoneWhole)
{
    B->bIsToolsBound = true;
    const int32_t E = Make(P(40, 50), P(140, 50), 20);
    M().Drag(E, 7, {90, 70}, {90, 99});
    EXPECT_NEAR(Rec(E).Params[0], 49, 1e-9);
    Rec(E).Params[1] = 30;
    M().Drag(E, 7, {90, 99}, {90, 120});
    EXPECT_NEAR(Rec(E).Params[0], 49, 1e-9);
    EXPECT_NEAR(Rec(E).Params[1], 30, 1e-9);
    ExpectNear(Rec(E).DblCoord[1], P(140, 50));
    // A key that would do the same answers false and keeps it.
    Rec(E).Hitplace = hpEllipseLongSide;
    EXPECT_FALSE(Key(E, Down));
    EXPECT_NEAR(Rec(E).Params[0], 49, 1e-9);
}

TEST_F(EllipseKind, CreatedByDragOrByTwoClicks)
{
    const int32_t E = Make(P(30, 30), P(30, 30), 20);
    Rec(E).IsCreating = true;
    ImgSetToolMode(B, 0, tmCreating, ttEllipse, -1);
    M().Create(E, {30, 30}, {90, 60});
    ExpectNear(Rec(E).DblCoord[1], P(90, 60));
    EXPECT_FALSE(Rec(E).IsCreating);
    int32_t Mode = 0, NT = 0, NS = 0;
    ImgGetToolMode(B, 0, Mode, NT, NS);
    EXPECT_EQ(Mode, tmCreateWait);
    EXPECT_EQ(NT, ttEllipse);

    // A click leaves it in creation (recorded all the same); a second click
    // sets B.
    const int32_t K = Make(P(50, 50), P(50, 50), 20);
    Rec(K).IsCreating = true;
    B->ImgArr[0].OprHdrImg.ToolsHistory = {};
    M().Create(K, {50, 50}, {51, 50});
    EXPECT_TRUE(Rec(K).IsCreating);
    EXPECT_FALSE(B->ImgArr[0].OprHdrImg.ToolsHistory.HistoryBuff.empty());
    M().Event(K, 5, 1, {120, 80}, 2);
    EXPECT_FALSE(Rec(K).IsCreating);
    ExpectNear(Rec(K).DblCoord[1], P(120, 80));
    EXPECT_NEAR(Rec(K).Params[3], std::hypot(70, 30), 1e-9);
}

TEST_F(EllipseKind, ArrowKeysAtEachPart)
{
    // Short side across A on a horizontal axis: Left lengthens at A, Right
    // shortens; B stays.
    const int32_t E = Make(P(40, 50), P(140, 50), 20);
    Rec(E).Hitplace = hpEllipseSideA;
    EXPECT_TRUE(Key(E, Left));
    ExpectNear(Rec(E).DblCoord[0], P(39, 50));
    EXPECT_TRUE(Key(E, Right));
    EXPECT_TRUE(Key(E, Right));
    ExpectNear(Rec(E).DblCoord[0], P(41, 50));
    ExpectNear(Rec(E).DblCoord[1], P(140, 50));
    ExpectNear(Rec(E).DblCoord[2], P(140, 50));

    // The half-width steps and stops at 1.
    Rec(E).Hitplace = hpEllipseLongSide;
    Rec(E).Params[0] = 2;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Key(E, Up));
    EXPECT_EQ(Rec(E).Params[0], 1);
    EXPECT_TRUE(Key(E, Down));
    EXPECT_EQ(Rec(E).Params[0], 2);

    // End B moves; Shift moves the whole; a minor end turns it a step.
    Rec(E).Hitplace = hpEllipseEndB;
    EXPECT_TRUE(Key(E, Down));
    ExpectNear(Rec(E).DblCoord[1], P(140, 51));
    EXPECT_TRUE(Key(E, Left, true));
    ExpectNear(Rec(E).DblCoord[0], P(40, 50));
    Rec(E).Hitplace = hpEllipseMinorQ6;
    Rec(E).Params[0] = 20;
    EXPECT_TRUE(Key(E, Right));
    const TDoublePoint A = Rec(E).DblCoord[0], Z = Rec(E).DblCoord[1];
    EXPECT_LT(Z.Y - A.Y, 0); // Q6 (below) went right: B rose
    EXPECT_NEAR(DoublePointDistance(A, Z), 99, 1.5);

    // Size switch off: true without a change unless Shift.
    B->ImgArr[0].OprHdrImg.bIsSizeEllipseEnable = 0;
    const TDoublePoint Kept = Rec(E).DblCoord[1];
    Rec(E).Hitplace = hpEllipseEndB;
    EXPECT_TRUE(Key(E, Down));
    ExpectNear(Rec(E).DblCoord[1], Kept);
    EXPECT_FALSE(Key(E, 65));
}

TEST_F(EllipseKind, DrawsTheTurnedOutlineAxesAndHandles)
{
    const bool Fill = BufPxlTranslucentFill;
    BufPxlTranslucentFill = false;
    TBitmap Bmp;
    Bmp.SetSize(200, 100);
    Bmp.Canvas().Brush.Color = 0;
    Bmp.Canvas().FillRect({0, 0, 200, 100});
    // Axis from 60,20 to 140,80 (length 100), half-width 10.
    const int32_t E = Make(P(60, 20), P(140, 80), 10);
    Rec(E).Visible = 1;
    Rec(E).Color = 0x0000FF00;
    ImgToolsDrawAll(B, 0, 0, 0, 1.0, &Bmp.Canvas(), false, false, false, false);
    const QImage &Img = Bmp.Image();
    const auto Lit = [&](int X, int Y) {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if ((Img.pixel(X + dx, Y + dy) & 0x00FF00) != 0)
                    return true;
        return false;
    };
    EXPECT_TRUE(Lit(100, 50));  // the axes cross
    EXPECT_TRUE(Lit(115, 72));  // the outline at 60 degrees from the axis
    EXPECT_FALSE(Lit(115, 28)); // not its mirror image
    EXPECT_TRUE(Lit(94, 58));   // the minor axis out to Q6
    EXPECT_FALSE(Lit(60, 80));
    BufPxlTranslucentFill = Fill;
}

TEST_F(EllipseKind, LabelShowsAxesAndAreaBesideEndA)
{
    TToolLegendViewProps &V = B->ToolLegendViewProps;
    V.bIsPaintToolLegend = V.bIsPaintToolLen = V.bIsPaintToolArea = V.bIsPaintToolPrmName = true;
    V.bIsPaintToolSum = V.bIsPaintToolLegUns = false;
    const int32_t E = Make(P(100, 50), P(180, 50), 20);
    Rec(E).Visible = 1;
    TBitmap Bmp;
    Bmp.SetSize(200, 100);
    Bmp.Image().fill(Qt::black);
    ToolKindDrawLabel(B, 0, E, 1.0, 0, 0, &Bmp.Canvas(), false);
    // The semi-axes and pi a b.
    EXPECT_EQ(Rec(E).TxtLegend, QStringLiteral("AxB=40 x 20\rArea=2513"));
    // The box is drawn about end A, not about end B.
    const auto Ink = LitCentroid(Bmp.Image());
    ASSERT_TRUE(Ink);
    EXPECT_LT(Ink->x(), 140);
}

// ---------------------------------------------------------------------------
// In an image window, through mouse events on its paint box.

class EllipseWindow : public ImgWndFixture {
protected:
    void SetUp() override
    {
        ImgWndFixture::SetUp();
        *ImgToolStateGet() = tImgToolState{};
        ImgToolStateGet()->EllipseWidth = 20;
        B = Make(QStringLiteral("ELLWND"), 1, 160, 120);
        B->nToolsHistoryMaxSize = 50;
        B->ImgArr[0].OprHdrImg.bIsSizeEllipseEnable = 1;
        ASSERT_TRUE(ShowWindowSettled(B, 0));
        ImgToolSetCurrType(B, 0, ttEllipse, -1);
        Driver = std::make_unique<TToolMouseDriver>(B, 0);
        ASSERT_NE(Driver->Box(), nullptr);
        Deliver();
    }
    void TearDown() override
    {
        Driver.reset();
        ImgToolModelDone();
        ImgToolModelInit();
        ImgWndFixture::TearDown();
    }
    // The newest ellipse, -1 when there is none.
    int32_t Last()
    {
        int32_t T = -1, L = -1;
        while (ImgToolFindNext(B, 0, ttEllipse, -1, T))
            L = T;
        return L;
    }
    TDoublePoint Pt(int32_t T, int32_t K) { return ToolRecOf(B, 0, T).DblCoord.at(size_t(K)); }

    PImgBuffer B = nullptr;
    std::unique_ptr<TToolMouseDriver> Driver;
};

TEST_F(EllipseWindow, DrawnByDragAndTwoClicksThenEditedAndUndoneAtZoomOneAndTwo)
{
    for (const double Z : {1.0, 2.0}) {
        SCOPED_TRACE(Z);
        ImgToolListSetLength(B, 0, 0);
        B->ImgArr[0].OprHdrImg.ToolsHistory = {};
        B->bIsZoomImgByWnd = true;
        B->ImgArr[0].OprHdrImg.ImgZoomVal = Z;
        const auto W = [&](int32_t X, int32_t Y) { return QPoint(int(X * Z), int(Y * Z)); };

        ToolStartCreate(B, 0, ttEllipse);
        Driver->Drag(W(20, 60), {W(60, 60), W(100, 60)});
        const int32_t E = Last();
        ASSERT_GE(E, 0);
        ExpectNear(Pt(E, 0), P(20, 60));
        ExpectNear(Pt(E, 1), P(100, 60));
        EXPECT_EQ(ImgToolGet(B, 0, E)->Params[0], 20);

        // Two clicks: the first leaves it open, the second sets its end.
        Driver->Press(W(30, 90));
        Driver->Release(W(30, 90));
        const int32_t K = Last();
        ASSERT_GE(K, 0);
        ASSERT_NE(K, E);
        EXPECT_TRUE(ImgToolGet(B, 0, K)->IsCreating);
        Driver->Press(W(130, 90));
        Driver->Release(W(130, 90));
        EXPECT_FALSE(ImgToolGet(B, 0, K)->IsCreating);
        ExpectNear(Pt(K, 1), P(130, 90));
        ImgSetToolMode(B, 0, tmNone, -1, -1);

        // Over end B of the first: the point-move cursor; dragged, it follows.
        ImgToolActivate(B, 0, E);
        QMouseEvent Over(QEvent::MouseMove, QPointF(W(100, 60)), QPointF(Driver->Box()->mapToGlobal(W(100, 60))),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Driver->Box(), &Over);
        EXPECT_EQ(ImgWndGetMouseCursor(B, 0), crToolMove);
        Driver->Drag(W(100, 60), {W(110, 50)});
        ExpectNear(Pt(E, 1), P(110, 50));

        ToolHistoryUndo(B, 0);
        ExpectNear(Pt(E, 1), P(100, 60));
        ToolHistoryRedo(B, 0);
        ExpectNear(Pt(E, 1), P(110, 50));
    }
}

} // namespace ellipsetest
