// The circle, double circle and sector kinds: what a point hits, how they
// are created in their stages, what drags and keys do to them, and what
// they draw.
#include "EventRecorder.h"
#include "TestBuffers.h"
#include "ToolRecord.h"

#include "imagebuffer/BufPxl_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgMetric_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "services/Mouse_L.h"
#include "services/Service_L_Ctrl.h"
#include "toolkinds/ImgToolMode_L.h"
#include "toolkinds/ToolCircle_L.h"
#include "toolkinds/ToolDblCircle_L.h"
#include "toolkinds/ToolLabel_L.h"
#include "toolkinds/ToolSector_L.h"
#include "tools/ImgTool_L.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace testutil;

namespace circletest {

// Windows virtual-key codes, in the form the key handlers take them.
constexpr uint16_t Left = 37, Up = 38, Right = 39, Down = 40, PadPlus = 107, PadMinus = 109;
constexpr double Pi = std::numbers::pi;

TDoublePoint P(double X, double Y) { return {X, Y}; }

// The default tolerance of a hundredth of a pixel absorbs rounding from the trigonometry; a test
// passes a wider one where the point may lie off by more.
void ExpectNear(const TDoublePoint &A, const TDoublePoint &E, double Tol = 0.01)
{
    EXPECT_NEAR(A.X, E.X, Tol);
    EXPECT_NEAR(A.Y, E.Y, Tol);
}

// Offers two ways in. Hit, Event and Drag call a kind's own functions directly with a chosen hit
// place, while Begin and Frame go through the mouse handler, which picks the tool and its mode
// itself. Both work on the global mouse state, so it is saved, reset and restored around each
// test.
class CircleKinds : public ::testing::Test {
protected:
    void SetUp() override
    {
        Events.Attach();
        // Other tests of this program swap the kinds out.
        ToolCircleInit();
        ToolDblCircleInit();
        ToolSectorInit();
        Saved = *ImgToolStateGet();
        *ImgToolStateGet() = tImgToolState{};
        SavedPick = ToolPickDistance;
        SavedRadius = ImgToolLastCircleRadius;
        // With zoom 1 set below this is 7 image pixels. The hit cases are built on it: for a rim
        // at x = 120, x = 127 still hits and 128 misses.
        ToolPickDistance = 7;
        // The radius a circle gets when it is made by a click alone; creations overwrite it, hence
        // the saved copy.
        ImgToolLastCircleRadius = 10;
        B = Buffers.New(QStringLiteral("CIRCLES"), 1, 200, 100, itByte);
        // Leaves room in the undo history, so that HistoryLength can show one more entry for each
        // finished creation.
        B->nToolsHistoryMaxSize = 50;
        B->ImgArr[0].DataHdrImg.ZoomCoeffImg = 1;
        B->ImgArr[0].OprHdrImg.ZoomImgSign = 0;
        // Takes out the events of the buffer's creation, so that a test counts only its own.
        Events.Delivered();
    }
    void TearDown() override
    {
        // The hook is global and would go on faking the Ctrl key for later tests.
        SvcKeyboardModifiersHook = nullptr;
        *ImgToolStateGet() = Saved;
        ToolPickDistance = SavedPick;
        ImgToolLastCircleRadius = SavedRadius;
        // Arming a creation without a window shows the drag cursor.
        MouseSetDefault();
    }

    // Creates a tool and then overwrites its geometry, so a test starts from exact points without
    // the mouse. Params must match the points; they are not computed here.
    int32_t Make(int32_t Type, std::vector<TDoublePoint> Pts, std::array<double, 4> Params, int32_t Sub = 0)
    {
        const int32_t T = ImgToolCreate(B, 0, Type, Sub);
        EXPECT_GE(T, 0);
        TToolImg &R = ToolRecOf(B, 0, T);
        R.DblCoord = std::move(Pts);
        R.Params = Params;
        R.SubType = Sub;
        R.Enable = 1;
        // Allows every kind of edit; -1 serves as true in these flags.
        R.bCanMove = R.bCanRotate = R.bCanResizeLength = R.bCanResizeWidth = -1;
        R.Select = 0;
        // A circle has only two points, so indexes 1 and 2 may be read only for the kinds with
        // three.
        if (R.DblCoord.size() >= 3) {
            R.OldPoint1 = R.DblCoord[1];
            R.OldPoint2 = R.DblCoord[2];
        }
        return T;
    }
    // The second point is the one on the rim to the right of the centre, and Params[0] holds the
    // radius.
    int32_t Circle(double X, double Y, double R) { return Make(ttCircle, {P(X, Y), P(X + R, Y)}, {R, 0, 0, 0}); }
    // A double circle whose circles pass through Q1 and Q2.
    int32_t Dbl(TDoublePoint C, TDoublePoint Q1, TDoublePoint Q2, int32_t Sub)
    {
        // Params holds both radii and, in the last place, the opening angle. For centre (100, 50)
        // and points (120, 50) and (100, 10) that is 20, 40, 0 and pi / 2.
        return Make(ttDblCircle, {C, Q1, Q2},
                    {DoublePointDistance(C, Q1), DoublePointDistance(C, Q2), 0, DoubleAngleAtVertex(C, Q1, Q2)},
                    Sub);
    }
    int32_t Sector(TDoublePoint C, TDoublePoint E1, TDoublePoint E2)
    {
        // Unlike the double circle, a sector keeps its angle in Params[2], after the lengths of
        // the two arms.
        const int32_t T = Make(ttSector, {C, E1, E2},
                               {DoublePointDistance(C, E1), DoublePointDistance(C, E2), DoubleAngleAtVertex(C, E1, E2), 0});
        TToolImg &R = Rec(T);
        // The line through each ray, index 0 for ray 1 and 1 for ray 2. An undone edit has to
        // bring these back together with the points.
        GeoLineCoeffs(C.X, C.Y, E1.X, E1.Y, R.LineCoeffA[0], R.LineCoeffB[0]);
        GeoLineCoeffs(C.X, C.Y, E2.X, E2.Y, R.LineCoeffA[1], R.LineCoeffB[1]);
        return T;
    }
    TToolImg &Rec(int32_t T) { return ToolRecOf(B, 0, T); }
    int32_t Mode()
    {
        int32_t M = 0, T = 0, S = 0;
        ImgGetToolMode(B, 0, M, T, S);
        return M;
    }
    void Lock(bool Locked)
    {
        // The flag is set for either argument and not cleared again, so Lock(false) gives an image
        // that has the centre flag but no lock.
        B->ImgArr[0].FileHdrImg.Flags |= fhiFFTCentred;
        B->bCenterLocked = Locked ? 1 : 0;
    }

    using THitFn = bool (*)(PImgBuffer, int32_t, int32_t, int32_t, int32_t, TCanvas *, int32_t &);
    // Gives -1 for a miss. This keeps a miss apart from place 0, which is a hit on a part that the
    // locked centre holds in place.
    int32_t Hit(THitFn Fn, int32_t Tool, int32_t X, int32_t Y)
    {
        int32_t H = 0;
        return Fn(B, 0, Tool, X, Y, nullptr, H) ? H : -1;
    }

    using TEditFn = uint32_t (*)(PImgBuffer, tImgToolState &, int32_t, bool &);
    // One mouse event at image point Pt in tool mode Mode; the capture
    // point follows as the mouse frame keeps it.
    void Event(TEditFn Fn, int32_t Tool, int32_t Pos, int32_t Ev, TPoint Pt, int32_t Mode = 0, uint16_t Shift = ssLeft)
    {
        // Events are 1 for a press, 2 for a move and 3 for a release.
        tImgToolState &S = *ImgToolStateGet();
        S.hMouseImg = 0;
        S.MouseToolInd = Tool;
        // Taken from the record, so the state agrees with the tool whichever kind is being driven.
        S.MouseToolType = Rec(Tool).TypeTool;
        // A negative Pos keeps the place from the event before, including one the edit function
        // has changed itself in mid-drag.
        if (Pos >= 0)
            S.MouseToolPos = Pos;
        S.MouseEvent = Ev;
        S.MouseButton = mbLeft;
        S.MousePressed = Ev != 3;
        S.MouseCaptureMode = Mode == 0;
        S.KeyShiftState = Shift;
        S.MouseImgX = Pt.X;
        S.MouseImgY = Pt.Y;
        bool Keep = false;
        // The edit runs first and its result goes to the shared tail, so the steps common to the
        // kinds are part of the test too.
        ToolMouseEditTail(B, S, 0, Tool, Fn(B, S, Mode, Keep));
        // Moved on only after the edit, which needs the previous point to work out how far the
        // mouse has gone.
        S.MouseCaptureX = Pt.X;
        S.MouseCaptureY = Pt.Y;
    }
    void Drag(TEditFn Fn, int32_t Tool, int32_t Pos, TPoint From, TPoint To, uint16_t Shift = ssLeft)
    {
        // The capture point starts at From, so the press itself moves nothing and the whole way
        // lies in the single move event.
        ImgToolStateGet()->MouseCaptureX = From.X;
        ImgToolStateGet()->MouseCaptureY = From.Y;
        Event(Fn, Tool, Pos, 1, From, 0, Shift);
        // The place goes in with the press only; the move and the release pass -1 and use what the
        // press left.
        Event(Fn, Tool, -1, 2, To, 0, Shift);
        Event(Fn, Tool, -1, 3, To, 0, Shift);
    }
    void Ctrl(bool Down)
    {
        // Stands in for the real keyboard and stays in force until the next call or TearDown,
        // across several events.
        SvcKeyboardModifiersHook = [Down] { return Down ? Qt::ControlModifier : Qt::NoModifier; };
    }
    // Creation begins as the mouse frame begins it: the press makes the
    // tool of the armed type at the point.
    int32_t Begin(int32_t Type, TPoint At, int32_t Sub = -1)
    {
        // The type is made current and then armed; the press that follows creates the tool.
        ImgToolSetCurrType(B, 0, Type, Sub);
        ImgSetToolMode(B, 0, tmCreateWait, Type, Sub);
        tImgToolState &S = *ImgToolStateGet();
        S.hMouseImg = 0;
        S.MouseToolType = Type;
        S.MouseEvent = mePress;
        S.MousePressed = true;
        S.MouseButton = mbLeft;
        S.KeyShiftState = ssLeft;
        S.MouseImgX = At.X;
        S.MouseImgY = At.Y;
        EXPECT_TRUE(ToolMouseHandler(B));
        // The index the handler stored for the tool it has just made.
        return S.MouseToolInd;
    }
    // Mouse events through the frame, as the window sends them.
    void Frame(int32_t Ev, TPoint At)
    {
        // Sets only what changes from event to event; the tool, button and shift state stay as
        // Begin left them. It therefore needs a Begin before it.
        tImgToolState &S = *ImgToolStateGet();
        S.MouseEvent = Ev;
        S.MousePressed = Ev != 3;
        S.MouseImgX = At.X;
        S.MouseImgY = At.Y;
        ToolMouseHandler(B);
        if (Ev == 3)
            S.MousePressed = false;
    }
    int32_t HistoryLength() const { return int32_t(B->ImgArr[0].OprHdrImg.ToolsHistory.HistoryBuff.size()); }

    // The image of the circular tools drawn at Zoom on black; the image's
    // other tools are hidden.
    QImage Drawn(double Zoom = 1)
    {
        // The array can hold empty entries, hence the null check.
        for (auto &T : B->ImgArr[0].OprHdrImg.ToolImgArr)
            if (T && T->TypeTool != ttCircle && T->TypeTool != ttDblCircle && T->TypeTool != ttSector)
                T->Visible = 0;
        Bmp.SetSize(int32_t(200 * Zoom), int32_t(100 * Zoom));
        Bmp.Canvas().Brush.Color = 0;
        Bmp.Canvas().Brush.Style = bsSolid; // a label leaves it clear
        // The bitmap is reused between calls, so the last drawing has to be painted over.
        Bmp.Canvas().FillRect({0, 0, Bmp.Width(), Bmp.Height()});
        // The first flag after the canvas is the one that differs from the call in Labelled, which
        // passes true to get labels.
        ImgToolsDrawAll(B, 0, 0, 0, Zoom, &Bmp.Canvas(), false, false, false, false);
        return Bmp.Image();
    }
    // The mask drops the alpha byte, which would make even opaque black count as lit.
    static bool Lit(const QImage &I, int X, int Y) { return (I.pixel(X, Y) & 0xFFFFFF) != 0; }
    // Lit within a pixel of (X, Y): where a rasterised curve passes.
    static bool LitNear(const QImage &I, int X, int Y)
    {
        // Looks at a 3 by 3 block, so (X, Y) must lie at least one pixel inside the image.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (Lit(I, X + dx, Y + dy))
                    return true;
        return false;
    }

    TEventRecorder Events;
    TTestBuffers Buffers{Events};
    PImgBuffer B = nullptr;
    tImgToolState Saved;
    int32_t SavedPick = 0;
    double SavedRadius = 10;
    TBitmap Bmp;
};

// ---------------------------------------------------------------------------
// Circle

TEST_F(CircleKinds, CircleHitPlaces)
{
    // The centre lies at x = 100 and the rim at x = 120. At x = 112 the rim is 8 away, more than
    // the pick distance of 7, so the inside answers with place 1.
    const int32_t C = Circle(100, 50, 20);
    const struct {
        int32_t X, Y, Place;
    } Cases[] = {
        {127, 50, 2},  // exactly t outside the rim
        {113, 50, 2},  // exactly t inside the rim
        {128, 50, -1}, // beyond
        {107, 50, 1},  // t from the centre, inside the radius
        {100, 50, 1},
        {112, 50, 1},
    };
    for (const auto &Cs : Cases)
        EXPECT_EQ(Hit(ToolCircleHitTest, C, Cs.X, Cs.Y), Cs.Place) << Cs.X;
    // A circle smaller than the pick distance: the rim wins, its middle moves.
    const int32_t S = Circle(30, 30, 2);
    EXPECT_EQ(Hit(ToolCircleHitTest, S, 30, 30), 2);
    // 10 from the centre and so 8 outside a rim of radius 2: just out of reach.
    EXPECT_EQ(Hit(ToolCircleHitTest, S, 30, 40), -1);
    // Ctrl and disabled resizing make the rim a move.
    Ctrl(true);
    EXPECT_EQ(Hit(ToolCircleHitTest, C, 120, 50), 1);
    Ctrl(false);
    ImgSetSizeCircleEnable(B, 0, false);
    EXPECT_EQ(Hit(ToolCircleHitTest, C, 120, 50), 1);
    ImgSetSizeCircleEnable(B, 0, true);
    Lock(true);
    // The tool is still hit, but with place 0, so nothing is grabbed that could move it.
    EXPECT_EQ(Hit(ToolCircleHitTest, C, 100, 50), 0);
    EXPECT_EQ(Hit(ToolCircleHitTest, C, 120, 50), 2);
}

TEST_F(CircleKinds, CircleCreatedByDragAndByClick)
{
    // The history grows by one for a whole creation, not for each mouse move.
    const int32_t Before = HistoryLength();
    const int32_t C = Begin(ttCircle, {50, 50});
    ASSERT_EQ(Rec(C).TypeTool, ttCircle);
    EXPECT_EQ(Mode(), 2);
    Frame(2, {51, 51}); // a shake of the hand is no size yet
    EXPECT_EQ(ImgToolLastCircleRadius, 10);
    Frame(2, {80, 90});
    // From (50, 50) to (80, 90) is 30 across and 40 down, which gives 50. This also becomes the
    // radius for the next click.
    EXPECT_NEAR(Rec(C).Params[0], 50, 1e-9);
    EXPECT_EQ(ImgToolLastCircleRadius, 50);
    Frame(3, {80, 90});
    EXPECT_FALSE(Rec(C).IsCreating);
    EXPECT_EQ(Mode(), 1); // ready for the next circle
    EXPECT_EQ(HistoryLength(), Before + 1);

    // A click that wanders by one pixel is no drag, so this circle takes the radius of 50 from the
    // one before.
    const int32_t K = Begin(ttCircle, {150, 40});
    ASSERT_NE(K, C);
    Frame(3, {151, 40});
    EXPECT_NEAR(Rec(K).Params[0], 50, 1e-9);
    ExpectNear(Rec(K).DblCoord[1], P(200, 40)); // to the right of the centre
    EXPECT_EQ(HistoryLength(), Before + 2);
}

TEST_F(CircleKinds, CircleOnACentreLockedImageIsMadeByOnePress)
{
    Lock(true);
    const int32_t C = Begin(ttCircle, {130, 50});
    // The press settles both centre and radius, so the mode is already back to waiting for the
    // next circle.
    EXPECT_EQ(Mode(), 1);
    // The press at x = 130 does not become the centre. The circle sits on the middle of the 200 by
    // 100 image, and the distance of 30 from there is the radius.
    ExpectNear(Rec(C).DblCoord[0], P(100, 50));
    EXPECT_NEAR(Rec(C).Params[0], 30, 1e-9);
    Frame(3, {130, 50});
    EXPECT_FALSE(Rec(C).IsCreating);
}

TEST_F(CircleKinds, CircleBoundCreationKeepsTheRadiusInsideTheImage)
{
    // In the first case the mouse asks for a radius of 55, but the centre is only 5 from the left
    // side, so 5 is kept.
    B->bIsToolsBound = true;
    const struct {
        TPoint C, To;
        double R;
    } Cases[] = {
        {{5, 50}, {60, 50}, 5},    // the left side
        {{100, 95}, {100, 20}, 5}, // the bottom (H - y)
        {{0, 50}, {60, 50}, 1},    // clamped to the side, then up to 1 again
        {{0, 0}, {60, 50}, 0},     // the upper limit wins below 1
    };
    for (const auto &Cs : Cases) {
        const int32_t C = Begin(ttCircle, Cs.C);
        Frame(2, Cs.To);
        // Read before the release: the limit already holds while the mouse is being dragged.
        EXPECT_NEAR(Rec(C).Params[0], Cs.R, 1e-9) << Cs.C.X << "," << Cs.C.Y;
        Frame(3, Cs.To);
    }
}

TEST_F(CircleKinds, CircleDragsMoveAndResizeIt)
{
    const int32_t C = Circle(100, 50, 20);
    // Moves by the way the mouse went, 10 right and 5 up, and not to the mouse position.
    Drag(ToolCircleMouseEdit, C, 1, {100, 50}, {110, 45});
    ExpectNear(Rec(C).DblCoord[0], P(110, 45));
    ExpectNear(Rec(C).DblCoord[1], P(110, 45)); // the press point, carried along
    Drag(ToolCircleMouseEdit, C, 2, {130, 45}, {110, 75});
    // A resize takes the distance from the centre to the mouse: from (110, 45) to (110, 75) is 30.
    EXPECT_NEAR(Rec(C).Params[0], 30, 1e-9);
    Drag(ToolCircleMouseEdit, C, 2, {140, 45}, {110, 45}); // onto the centre
    EXPECT_EQ(Rec(C).Params[0], 1);
    // Shift with the rim grabbed moves it.
    Drag(ToolCircleMouseEdit, C, 2, {111, 45}, {121, 45}, ssShift | ssLeft);
    ExpectNear(Rec(C).DblCoord[0], P(120, 45));
    EXPECT_EQ(Rec(C).Params[0], 1);
    // A centre-locked image holds the centre; the rim still resizes.
    Lock(true);
    Drag(ToolCircleMouseEdit, C, 1, {120, 45}, {150, 45});
    ExpectNear(Rec(C).DblCoord[0], P(120, 45));
    // Resizing needs no move of the centre, so the lock lets it through: 85 - 45 = 40.
    Drag(ToolCircleMouseEdit, C, 2, {121, 45}, {120, 85});
    EXPECT_NEAR(Rec(C).Params[0], 40, 1e-9);
}

TEST_F(CircleKinds, CircleBoundMoveStopsAtTheSides)
{
    B->bIsToolsBound = true;
    const int32_t C = Circle(100, 50, 20);
    Drag(ToolCircleMouseEdit, C, 1, {100, 50}, {100, 95});
    // The rim stops on the last row of the image: 99 - 20 = 79.
    ExpectNear(Rec(C).DblCoord[0], P(100, 79));
    Drag(ToolCircleMouseEdit, C, 2, {120, 79}, {100, 10});
    // The resize limit counts from the height and not from the last row: 100 - 79 = 21, although
    // the mouse asks for 69.
    EXPECT_NEAR(Rec(C).Params[0], 21, 1e-9); // H - y
}

TEST_F(CircleKinds, CircleKeys)
{
    // The steps build on one another, each key changing the radius by one: 2, 3, 4, 5, 4, 3, 2, 1.
    const int32_t C = Circle(100, 50, 2);
    Rec(C).Hitplace = hpCircleRim;
    const struct {
        uint16_t Key;
        double R;
    } Steps[] = {{Right, 3}, {Up, 4}, {PadPlus, 5}, {Left, 4}, {Down, 3}, {PadMinus, 2}, {Down, 1}};
    for (const auto &S : Steps) {
        EXPECT_TRUE(ToolCircleKeyDown(B, 0, C, S.Key, false, false, false)) << S.Key;
        EXPECT_EQ(Rec(C).Params[0], S.R) << S.Key;
    }
    // At the smallest radius the key changes nothing, and the handler says so by returning false.
    EXPECT_FALSE(ToolCircleKeyDown(B, 0, C, Left, false, false, false)); // never 0
    EXPECT_EQ(Rec(C).Params[0], 1);
    EXPECT_FALSE(ToolCircleKeyDown(B, 0, C, 65, false, false, false));

    Rec(C).Hitplace = hpCircleCentre;
    EXPECT_TRUE(ToolCircleKeyDown(B, 0, C, Left, false, false, false));
    ExpectNear(Rec(C).DblCoord[0], P(99, 50));
    // The plus key only resizes, so it has no effect while the centre is the grabbed part.
    EXPECT_FALSE(ToolCircleKeyDown(B, 0, C, PadPlus, false, false, false));

    // Bound: neither the centre nor the grown rim may leave the image.
    B->bIsToolsBound = true;
    // Touches the left side exactly (10 - 10 = 0), so one step left or one pixel more of radius
    // would cross it.
    const int32_t E = Circle(10, 50, 10);
    Rec(E).Hitplace = 1;
    EXPECT_FALSE(ToolCircleKeyDown(B, 0, E, Left, false, false, false));
    ExpectNear(Rec(E).DblCoord[0], P(10, 50));
    Rec(E).Hitplace = 2;
    EXPECT_FALSE(ToolCircleKeyDown(B, 0, E, Right, false, false, false));
    EXPECT_TRUE(ToolCircleKeyDown(B, 0, E, PadMinus, false, false, false));
    EXPECT_EQ(Rec(E).Params[0], 9);
}

TEST_F(CircleKinds, ReleaseOnACentreFlagImageSetsTheCentre)
{
    const int32_t C = Circle(100, 50, 20);
    const int32_t D = Dbl(P(60, 30), P(70, 30), P(60, 10), 0);
    Drag(ToolCircleMouseEdit, C, 1, {100, 50}, {130, 40});
    // The image lacks the centre flag so far, so the release leaves its centre alone.
    EXPECT_EQ(B->ImgArr[0].DataHdrImg.nCenterDX, 0);
    Lock(false); // the flag, without the lock
    Drag(ToolCircleMouseEdit, C, 1, {130, 40}, {140, 30});
    // The offset counts from the middle of the image, (100, 50): the circle ends at (140, 30),
    // which gives 40 and -20.
    EXPECT_EQ(B->ImgArr[0].DataHdrImg.nCenterDX, 40);
    EXPECT_EQ(B->ImgArr[0].DataHdrImg.nCenterDY, -20);
    // Place 9 is the centre of a double circle, so its release sets the image centre in the same
    // way.
    Drag(ToolDblCircleMouseEdit, D, 9, {60, 30}, {50, 40});
    EXPECT_EQ(B->ImgArr[0].DataHdrImg.nCenterDX, -50);
    EXPECT_EQ(B->ImgArr[0].DataHdrImg.nCenterDY, -10);
}

TEST_F(CircleKinds, CircleEventsAfterEveryMouseEvent)
{
    const int32_t C = Circle(100, 50, 20);
    // Set by hand because Event is called without Drag, which would otherwise place the capture
    // point.
    ImgToolStateGet()->MouseCaptureX = 100;
    ImgToolStateGet()->MouseCaptureY = 50;
    const int32_t Evs[] = {1, 2, 3};
    for (int32_t Ev : Evs) {
        Event(ToolCircleMouseEdit, C, 1, Ev, {105, 50});
        int32_t Changed = 0, Released = 0;
        // Each call hands over the events since the call before, so the counts belong to this one
        // mouse event.
        for (const TRecEvent &E : Events.Delivered()) {
            Changed += !E.Window && E.Id == EvtBufToolsChanged;
            // The release is reported to the window together with the tool's type and index.
            if (E.Window && E.Id == EvtWndToolReleased) {
                ++Released;
                EXPECT_EQ(E.P3, ttCircle);
                EXPECT_EQ(E.P4, C);
            }
        }
        EXPECT_EQ(Changed, 1) << Ev;
        EXPECT_EQ(Released, Ev == 3 ? 1 : 0) << Ev;
    }
}

TEST_F(CircleKinds, CircleDrawsAnOpenCrossAndItsRim)
{
    const bool Fill = BufPxlTranslucentFill;
    // A translucent fill would light up the inside, where the checks expect black. The switch is
    // global and is put back at the end.
    BufPxlTranslucentFill = false;
    const int32_t C = Circle(100, 50, 20);
    Rec(C).Visible = 1;
    Rec(C).Color = 0x0000FF00;
    QImage I = Drawn();
    EXPECT_TRUE(Lit(I, 80, 50));
    EXPECT_TRUE(Lit(I, 100, 30));
    EXPECT_TRUE(Lit(I, 93, 50));  // the cross, L = 7
    EXPECT_FALSE(Lit(I, 100, 50)); // open in the middle
    // 10 left of the centre, between the cross arm, which ends at 7, and the rim at 20.
    EXPECT_FALSE(Lit(I, 90, 50));
    I = Drawn(2);
    // At zoom 2 the left end of the rim, (80, 50), is drawn at (160, 100).
    EXPECT_TRUE(Lit(I, 160, 100));
    // A radius of 0 from a file is shown as 20 and kept so.
    Rec(C).Params[0] = 0;
    I = Drawn();
    EXPECT_TRUE(Lit(I, 120, 50));
    // Drawing writes the replacement radius into the record, so it is more than a matter of
    // display.
    EXPECT_EQ(Rec(C).Params[0], 20);
    BufPxlTranslucentFill = Fill;
}

// ---------------------------------------------------------------------------
// Double circle

TEST_F(CircleKinds, DoubleCircleHitPlaces)
{
    // At 30 from the centre a point is 10 from either rim and lies in the ring (10). At 11 it is 9
    // from the inner rim and out of reach of the centre, which is a miss.
    const int32_t C = Dbl(P(100, 50), P(120, 50), P(100, 10), 0); // radii 20 and 40
    const struct {
        int32_t X, Y, Place;
    } Concentric[] = {
        {105, 50, 9}, {122, 50, 1}, {100, 88, 2}, {130, 50, 10}, {100, 80, 10}, {100, 35, 1}, {150, 50, -1}, {111, 50, -1},
    };
    for (const auto &Cs : Concentric)
        EXPECT_EQ(Hit(ToolDblCircleHitTest, C, Cs.X, Cs.Y), Cs.Place) << Cs.X << "," << Cs.Y;

    // Ring sector: ray 1 to the right, ray 2 up; the sweep from ray 2 to ray 1
    // with growing angle is the upper-right quarter.
    const int32_t S = Dbl(P(100, 50), P(120, 50), P(100, 10), 1);
    // Here the inside reaches down to the centre: (108, 42) is only 11 away and yet gives 10.
    // (130, 20) lies in the right quarter but 42 from the centre, past the outer radius of 40.
    const struct {
        int32_t X, Y, Place;
    } Sector[] = {
        {100, 50, 9},  {120, 52, 7},  {100, 17, 6},  {100, 10, 6}, {135, 51, 4}, {100, 25, 5},
        {115, 35, 10}, {108, 42, 10}, {85, 65, -1},  {130, 20, -1},
    };
    for (const auto &Cs : Sector)
        EXPECT_EQ(Hit(ToolDblCircleHitTest, S, Cs.X, Cs.Y), Cs.Place) << Cs.X << "," << Cs.Y;
    // Coinciding rays enclose nothing.
    const int32_t N = Dbl(P(100, 50), P(120, 50), P(140, 50), 1);
    EXPECT_EQ(Hit(ToolDblCircleHitTest, N, 110, 40), -1);
    ImgSetSizeDblCircleEnable(B, 0, false);
    // With resizing off, the end of a ray and the ring both turn into the centre place, so a drag
    // there moves the whole tool.
    EXPECT_EQ(Hit(ToolDblCircleHitTest, S, 120, 52), 9);
    EXPECT_EQ(Hit(ToolDblCircleHitTest, C, 130, 50), 9);
    Lock(true);
    EXPECT_EQ(Hit(ToolDblCircleHitTest, C, 101, 50), 0);
}

TEST_F(CircleKinds, DoubleCircleCreatedInTwoStagesInBothForms)
{
    for (const int32_t Form : {0, 1}) {
        // The form of a new double circle comes from this setting, as Begin passes no subtype.
        ImgToolStateGet()->DblCirType = Form;
        const int32_t D = Begin(ttDblCircle, {100, 50});
        ASSERT_EQ(Rec(D).TypeTool, ttDblCircle);
        EXPECT_EQ(Rec(D).SubType, Form);
        Frame(2, {130, 50});
        ExpectNear(Rec(D).DblCoord[2], P(130, 50));
        EXPECT_EQ(Rec(D).Params[1], 30);
        Frame(3, {130, 50});
        // Letting go after a drag starts the second stage, in which the mouse shapes circle 2
        // only.
        EXPECT_EQ(Mode(), 3);
        // The part of circle 2 that the next moves drag: the end of ray 2 in the ring sector, the
        // rim in the concentric form.
        EXPECT_EQ(Rec(D).Hitplace, Form == 1 ? 6 : 2);
        Frame(2, {100, 10});
        EXPECT_EQ(Rec(D).Params[0], 30);
        EXPECT_EQ(Rec(D).Params[1], 40);
        EXPECT_NEAR(Rec(D).Params[3], Pi / 2, 1e-9);
        // Taken in the middle of the creation, so the one entry checked below comes from finishing
        // it.
        const int32_t Before = HistoryLength();
        Frame(1, {100, 10});
        Frame(3, {100, 10});
        EXPECT_FALSE(Rec(D).IsCreating);
        // Goes back to the centre, so the last part dragged does not stay the grabbed one.
        EXPECT_EQ(Rec(D).Hitplace, hpDblCircleCentre);
        EXPECT_EQ(Mode(), 1);
        EXPECT_EQ(HistoryLength(), Before + 1);
        // A finished creation leaves the kind armed, so it is disarmed before the next form
        // begins.
        ImgSetToolMode(B, 0, tmNone, -1, -1);
    }
    // Click, release, click: both circles through the second click, then the
    // mouse drags circle 2 until the next press.
    ImgToolStateGet()->DblCirType = 0;
    const int32_t D = Begin(ttDblCircle, {50, 50});
    Frame(3, {50, 50});
    // A release without a drag keeps the first stage open; the second click gives the radius
    // instead.
    EXPECT_EQ(Mode(), 2);
    Frame(1, {70, 50});
    EXPECT_EQ(Mode(), 3);
    EXPECT_EQ(Rec(D).Params[0], 20);
    EXPECT_EQ(Rec(D).Params[1], 20);
    Frame(3, {70, 50});
    ImgToolStateGet()->MousePressed = false;
    Frame(2, {50, 85});
    EXPECT_EQ(Rec(D).Params[0], 20);
    // Circle 2 follows the mouse, 85 - 50 = 35, while circle 1 keeps its 20.
    EXPECT_EQ(Rec(D).Params[1], 35);
}

TEST_F(CircleKinds, DoubleCircleDrags)
{
    const int32_t C = Dbl(P(100, 50), P(120, 50), P(100, 10), 0);
    Drag(ToolDblCircleMouseEdit, C, 1, {120, 50}, {100, 20});
    EXPECT_EQ(Rec(C).Params[0], 30);
    // Only the distance counts in the concentric form. The mouse went straight up, yet the point
    // stays on its own ray to the right.
    ExpectNear(Rec(C).DblCoord[1], P(130, 50));
    Drag(ToolDblCircleMouseEdit, C, 2, {100, 10}, {100, 45});
    // Circle 2 may become smaller than circle 1, here 5 against 30; nothing swaps or limits them.
    EXPECT_EQ(Rec(C).Params[1], 5);
    Drag(ToolDblCircleMouseEdit, C, 9, {100, 50}, {90, 55});
    ExpectNear(Rec(C).DblCoord[0], P(90, 55));
    ExpectNear(Rec(C).DblCoord[1], P(120, 55));

    // Ring sector: ray 1 turns all, ray 2 the opening alone.
    const int32_t S = Dbl(P(100, 50), P(120, 50), P(100, 10), 1);
    // Ray 1 turns from right to down and takes ray 2 along from up to right. Both radii and the
    // opening stay the same.
    Drag(ToolDblCircleMouseEdit, S, 4, {135, 50}, {100, 90}); // ray 1 down
    ExpectNear(Rec(S).DblCoord[1], P(100, 70));
    ExpectNear(Rec(S).DblCoord[2], P(140, 50));
    EXPECT_NEAR(Rec(S).Params[3], Pi / 2, 1e-9);
    Drag(ToolDblCircleMouseEdit, S, 5, {130, 50}, {60, 50}); // ray 2 to the left
    ExpectNear(Rec(S).DblCoord[2], P(60, 50));
    // The opening runs from ray 2 to ray 1 by way of up and right: from left to down that is three
    // quarters of a turn.
    EXPECT_NEAR(Rec(S).Params[3], 3 * Pi / 2, 1e-9);
}

TEST_F(CircleKinds, DoubleCircleBoundDragOutIsUndone)
{
    B->bIsToolsBound = true;
    const int32_t C = Dbl(P(100, 50), P(120, 50), P(100, 10), 0);
    Drag(ToolDblCircleMouseEdit, C, 2, {100, 10}, {100, 1});
    // A radius of 49 about y = 50 covers the rows 1 to 99 and just fits.
    EXPECT_EQ(Rec(C).Params[1], 49);
    Drag(ToolDblCircleMouseEdit, C, 2, {100, 1}, {100, -10});
    // An edit that would leave the image is dropped as a whole, so the last radius that fitted
    // stays. The circle kind cuts the radius down to its limit instead.
    EXPECT_EQ(Rec(C).Params[1], 49);
    ExpectNear(Rec(C).DblCoord[2], P(100, 1));
    Rec(C).Hitplace = 2;
    // A radius of 50 would reach row 100, one past the last.
    EXPECT_FALSE(ToolDblCircleKeyDown(B, 0, C, Right, false, false, false));
    EXPECT_EQ(Rec(C).Params[1], 49);
}

TEST_F(CircleKinds, DoubleCircleKeys)
{
    const int32_t C = Dbl(P(100, 50), P(102, 50), P(100, 10), 0);
    Rec(C).Hitplace = 1;
    EXPECT_TRUE(ToolDblCircleKeyDown(B, 0, C, Right, false, false, false));
    EXPECT_EQ(Rec(C).Params[0], 3);
    // The point on the circle moves out with the radius, so the two stay in step.
    ExpectNear(Rec(C).DblCoord[1], P(103, 50));
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(ToolDblCircleKeyDown(B, 0, C, Down, false, false, false));
    EXPECT_FALSE(ToolDblCircleKeyDown(B, 0, C, Left, false, false, false)); // never 0
    EXPECT_EQ(Rec(C).Params[0], 1);
    // The plus and minus keys do nothing for this kind, though they resize a plain circle.
    EXPECT_FALSE(ToolDblCircleKeyDown(B, 0, C, PadPlus, false, false, false));
    EXPECT_FALSE(ToolDblCircleKeyDown(B, 0, C, PadMinus, false, false, false));
    EXPECT_EQ(Rec(C).Params[0], 1);
    // Shift moves the whole tool even with a rim grabbed.
    EXPECT_TRUE(ToolDblCircleKeyDown(B, 0, C, Right, false, true, false));
    ExpectNear(Rec(C).DblCoord[0], P(101, 50));
    ExpectNear(Rec(C).DblCoord[2], P(101, 10));
}

// ---------------------------------------------------------------------------
// Sector

TEST_F(CircleKinds, SectorHitPlaces)
{
    // Ray 1 to the right (40), ray 2 up (30): the upper-right quarter.
    const int32_t S = Sector(P(100, 50), P(140, 50), P(100, 20));
    // The inside ends at the shorter arm: (125, 30) is 32 from the centre, past ray 2's length of
    // 30, and misses although ray 1 is 40 long. (100, 12) is 8 beyond the end of ray 2 and misses
    // too.
    const struct {
        int32_t X, Y, Place;
    } Cases[] = {
        {103, 52, 1}, {140, 53, 2}, {100, 27, 3}, {100, 33, 3}, {125, 51, 4},
        {101, 35, 5}, {115, 38, 10}, {125, 30, -1}, {80, 70, -1}, {100, 12, -1},
    };
    for (const auto &Cs : Cases)
        EXPECT_EQ(Hit(ToolSectorHitTest, S, Cs.X, Cs.Y), Cs.Place) << Cs.X << "," << Cs.Y;
    const int32_t N = Sector(P(100, 50), P(140, 50), P(130, 50));
    // Two rays in one direction have no inside to hit.
    EXPECT_EQ(Hit(ToolSectorHitTest, N, 110, 40), -1);
    ImgSetSizeSectorEnable(B, 0, false);
    // With resizing off, the end of a ray and even the centre answer as the inside, so a drag
    // there moves the whole sector.
    EXPECT_EQ(Hit(ToolSectorHitTest, S, 140, 53), 10);
    EXPECT_EQ(Hit(ToolSectorHitTest, S, 103, 52), 10);
    ImgSetSizeSectorEnable(B, 0, true);
    Lock(true);
    EXPECT_EQ(Hit(ToolSectorHitTest, S, 103, 52), 0);
}

TEST_F(CircleKinds, SectorCreatedInTwoStages)
{
    const int32_t S = Begin(ttSector, {100, 50});
    ASSERT_EQ(Rec(S).TypeTool, ttSector);
    Frame(3, {100, 50}); // a click keeps the first stage
    EXPECT_EQ(Mode(), 2);
    Frame(2, {140, 50});
    ExpectNear(Rec(S).DblCoord[1], P(140, 50));
    // During the first stage the end of ray 2 waits at the centre; only the release below puts it
    // on ray 1.
    ExpectNear(Rec(S).DblCoord[2], P(100, 50));
    EXPECT_EQ(Rec(S).Params[0], 40);
    Frame(3, {140, 50});
    EXPECT_EQ(Mode(), 3);
    ExpectNear(Rec(S).DblCoord[2], P(140, 50));
    ImgToolStateGet()->MousePressed = false;
    Frame(2, {100, 20});
    ExpectNear(Rec(S).DblCoord[2], P(100, 20));
    const int32_t Before = HistoryLength();
    Frame(1, {100, 20});
    // The second press ends the creation at once, without waiting for its release.
    EXPECT_FALSE(Rec(S).IsCreating);
    EXPECT_EQ(Mode(), 1);
    EXPECT_EQ(Rec(S).Params[1], 30);
    EXPECT_NEAR(Rec(S).Params[2], Pi / 2, 1e-9);
    EXPECT_EQ(HistoryLength(), Before + 1);
    Frame(3, {100, 20});
}

TEST_F(CircleKinds, SectorDragsAtEachPart)
{
    // A is the expected opening, with -1 where it is not checked. For place 4, ray 1 turns from
    // right to down, so its end lands 40 below the centre and the end of ray 2, 30 long, turns
    // with it from up to right.
    const struct {
        int32_t Pos;
        TPoint From, To;
        TDoublePoint P0, P1, P2;
        double A;
    } Cases[] = {
        {1, {100, 50}, {110, 50}, P(110, 50), P(140, 50), P(100, 20), -1},
        {2, {140, 50}, {140, 60}, P(100, 50), P(140, 60), P(100, 20), Pi / 2 + std::atan2(10, 40)},
        {3, {100, 20}, {90, 20}, P(100, 50), P(140, 50), P(90, 20), -1},
        {4, {120, 50}, {100, 90}, P(100, 50), P(100, 90), P(130, 50), Pi / 2},
        {5, {100, 30}, {60, 50}, P(100, 50), P(140, 50), P(70, 50), Pi},
        {10, {110, 40}, {115, 45}, P(105, 55), P(145, 55), P(105, 25), Pi / 2},
    };
    for (const auto &Cs : Cases) {
        // A new sector for each row, so that no drag starts from the result of another.
        const int32_t S = Sector(P(100, 50), P(140, 50), P(100, 20));
        Drag(ToolSectorMouseEdit, S, Cs.Pos, Cs.From, Cs.To);
        SCOPED_TRACE(Cs.Pos);
        ExpectNear(Rec(S).DblCoord[0], Cs.P0);
        ExpectNear(Rec(S).DblCoord[1], Cs.P1);
        ExpectNear(Rec(S).DblCoord[2], Cs.P2);
        if (Cs.A >= 0) {
            EXPECT_NEAR(Rec(S).Params[2], Cs.A, 1e-6);
        }
        // Both arm lengths must follow the points, also after a turn, which moves the ends but not
        // their distance from the centre.
        EXPECT_NEAR(Rec(S).Params[0], DoublePointDistance(Cs.P0, Cs.P1), 1e-6);
        EXPECT_NEAR(Rec(S).Params[1], DoublePointDistance(Cs.P0, Cs.P2), 1e-6);
    }
}

TEST_F(CircleKinds, SectorCtrlSlidesAnEndAlongItsRayEvenWhenVertical)
{
    // Ray 2 is vertical: a stored slope cannot describe it.
    const int32_t S = Sector(P(100, 50), P(140, 50), P(100, 20));
    Ctrl(true);
    ImgToolStateGet()->MouseCaptureX = 100;
    ImgToolStateGet()->MouseCaptureY = 20;
    Event(ToolSectorMouseEdit, S, 3, 1, {100, 20});
    Event(ToolSectorMouseEdit, S, -1, 2, {110, 10});
    // The grabbed place has changed from 3 to 80, the sliding one. It is kept from event to event,
    // which is why the slide goes on after Ctrl is let go.
    EXPECT_EQ(ImgToolStateGet()->MouseToolPos, 80);
    // The mouse gives only the distance, hypot(10, 40) or about 41.2, and the ray gives the
    // direction, so the end moves straight up to y = 8.8.
    ExpectNear(Rec(S).DblCoord[2], P(100, 50 - std::hypot(10, 40)));
    // Ctrl let go in mid-drag: still a slide.
    Ctrl(false);
    Event(ToolSectorMouseEdit, S, -1, 2, {90, 5});
    ExpectNear(Rec(S).DblCoord[2], P(100, 50 - std::hypot(10, 45)));
    Event(ToolSectorMouseEdit, S, -1, 3, {90, 5});

    // Ray 1 turned by keys (which leave the stored slope): the slide follows
    // the ray as it is now.
    Rec(S).Hitplace = 4;
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(ToolSectorKeyDown(B, 0, S, Down, false, false, false));
    // Copies, because the drag below changes the record they come from.
    const TDoublePoint P0 = Rec(S).DblCoord[0], E = Rec(S).DblCoord[1];
    const double Dir = GeoVectorAngle(E.X - P0.X, E.Y - P0.Y);
    Ctrl(true);
    // Rounding the end to whole pixels shifts the drag a little, which does no harm: only the
    // direction is compared afterwards.
    Drag(ToolSectorMouseEdit, S, 2, {int32_t(E.X), int32_t(E.Y)}, {int32_t(E.X) - 5, int32_t(E.Y) - 2});
    const TDoublePoint F = Rec(S).DblCoord[1];
    EXPECT_NEAR(GeoVectorAngle(F.X - P0.X, F.Y - P0.Y), Dir, 1e-6);
}

TEST_F(CircleKinds, SectorOnACentreLockedImage)
{
    Lock(true);
    const int32_t S = Sector(P(100, 50), P(140, 50), P(100, 20));
    // A Shift-drag on a ray turns both arms about the fixed centre.
    Drag(ToolSectorMouseEdit, S, 4, {130, 50}, {100, 80}, ssShift | ssLeft);
    ExpectNear(Rec(S).DblCoord[0], P(100, 50));
    // Ray 1 turns down with its length of 40 kept, although the mouse stopped 30 below the centre.
    ExpectNear(Rec(S).DblCoord[1], P(100, 90));
    ExpectNear(Rec(S).DblCoord[2], P(130, 50));
    EXPECT_NEAR(Rec(S).Params[0], 40, 1e-9);
    EXPECT_NEAR(Rec(S).Params[1], 30, 1e-9);
    // Shift + arrow moves only the ends.
    EXPECT_TRUE(ToolSectorKeyDown(B, 0, S, Right, false, true, false));
    ExpectNear(Rec(S).DblCoord[0], P(100, 50));
    ExpectNear(Rec(S).DblCoord[1], P(101, 90));
}

TEST_F(CircleKinds, SectorBoundEditsLeavingTheImageAreUndoneOrRefused)
{
    B->bIsToolsBound = true;
    const int32_t S = Sector(P(100, 50), P(160, 50), P(100, 20));
    // A copy of the whole record, as the undo has to restore more than the dragged end.
    const TToolImg Before = Rec(S);
    // Ray 1 is 60 long, so pointing down it would end at row 110. Both ends, the values and the
    // line coefficients must come back, since turning ray 1 changes them all.
    Drag(ToolSectorMouseEdit, S, 4, {120, 50}, {100, 99}); // ray 1 (60) down, past the bottom
    ExpectNear(Rec(S).DblCoord[1], Before.DblCoord[1]);
    ExpectNear(Rec(S).DblCoord[2], Before.DblCoord[2]);
    EXPECT_EQ(Rec(S).Params, Before.Params);
    EXPECT_EQ(Rec(S).LineCoeffA, Before.LineCoeffA);
    // The end of ray 2 already lies on row 0, so a step up would take it out of the image.
    const int32_t E = Sector(P(100, 50), P(140, 50), P(100, 0));
    Rec(E).Hitplace = 10;
    EXPECT_FALSE(ToolSectorKeyDown(B, 0, E, Up, false, false, false));
    ExpectNear(Rec(E).DblCoord[2], P(100, 0));
}

TEST_F(CircleKinds, SectorKeys)
{
    const int32_t S = Sector(P(100, 50), P(140, 50), P(100, 20));
    // The arrows act on the grabbed part alone: the centre (1) moves while both ends stay, whereas
    // the inside (10) carries all three points.
    const struct {
        int32_t Place;
        uint16_t Key;
        TDoublePoint P0, P1, P2;
    } Cases[] = {
        {1, Left, P(99, 50), P(140, 50), P(100, 20)},
        {2, Right, P(100, 50), P(141, 50), P(100, 20)},
        {2, Down, P(100, 50), P(140, 50), P(100, 20)}, // the stepped point is as far: the end stays
        {3, Up, P(100, 50), P(140, 50), P(100, 19)},
        {10, Down, P(100, 51), P(140, 51), P(100, 21)},
    };
    for (const auto &Cs : Cases) {
        const int32_t T = Sector(P(100, 50), P(140, 50), P(100, 20));
        Rec(T).Hitplace = Cs.Place;
        // The key counts as handled even in the row where the end stays in place.
        EXPECT_TRUE(ToolSectorKeyDown(B, 0, T, Cs.Key, false, false, false));
        SCOPED_TRACE(Cs.Place);
        ExpectNear(Rec(T).DblCoord[0], Cs.P0);
        // The wider tolerance leaves room for the row where the end is only nudged off its ray.
        ExpectNear(Rec(T).DblCoord[1], Cs.P1, 0.5);
        ExpectNear(Rec(T).DblCoord[2], Cs.P2);
    }
    EXPECT_FALSE(ToolSectorKeyDown(B, 0, S, PadPlus, false, false, false));
}

TEST_F(CircleKinds, SectorDrawsRaysBarsAndArcAndAFullCircleForOneRay)
{
    const bool Fill = BufPxlTranslucentFill;
    BufPxlTranslucentFill = false;
    const int32_t S = Sector(P(100, 50), P(140, 50), P(100, 20));
    Rec(S).Visible = 1;
    Rec(S).Color = 0x0000FF00;
    QImage I = Drawn();
    EXPECT_TRUE(Lit(I, 130, 50));  // ray 1
    EXPECT_TRUE(Lit(I, 100, 25));  // ray 2
    // The end of ray 1 is at (140, 50), so a pixel 6 above it belongs to the cross bar and not to
    // the ray.
    EXPECT_TRUE(Lit(I, 140, 44));  // the bar across ray 1's end
    // A radius of 30 at 45 degrees is 21 in each direction, hence (121, 29).
    EXPECT_TRUE(LitNear(I, 121, 29)); // the arc at the shorter arm (30), up and right
    EXPECT_FALSE(LitNear(I, 79, 71)); // no arc below left
    // Only the point is moved onto ray 1 and the stored angle is left as it was, so the full
    // circle shows that drawing goes by the points.
    Rec(S).DblCoord[2] = P(130, 50);
    I = Drawn();
    EXPECT_TRUE(LitNear(I, 79, 71)); // one ray: the whole circle
    BufPxlTranslucentFill = Fill;
}

// ---------------------------------------------------------------------------

TEST_F(CircleKinds, DoubleCircleDrawsBothFormsAndItsCross)
{
    const bool Fill = BufPxlTranslucentFill;
    BufPxlTranslucentFill = false;
    const int32_t C = Dbl(P(100, 50), P(120, 50), P(100, 10), 0);
    Rec(C).Visible = 1;
    Rec(C).Color = 0x0000FF00;
    QImage I = Drawn();
    EXPECT_TRUE(Lit(I, 80, 50));
    EXPECT_TRUE(Lit(I, 60, 50));
    EXPECT_TRUE(Lit(I, 93, 50));
    EXPECT_FALSE(Lit(I, 100, 50));
    Rec(C).SubType = 1;
    I = Drawn();
    // Lies 30 from the centre, between the two radii of 20 and 40.
    EXPECT_TRUE(Lit(I, 130, 50));  // ray 1 drawn to the outer radius
    // The outer radius of 40 at 45 degrees is 28 in each direction; the opposite point (72, 78)
    // lies outside the opening.
    EXPECT_TRUE(LitNear(I, 128, 22)); // the outer arc, upper right
    EXPECT_FALSE(LitNear(I, 72, 78)); // nothing lower left
    BufPxlTranslucentFill = Fill;
}

// ---------------------------------------------------------------------------
// Labels

class CircleLabels : public CircleKinds {
protected:
    void SetUp() override
    {
        // Runs first because it makes the buffer whose label settings are changed below.
        CircleKinds::SetUp();
        SavedUnit = DefMetricUnit;
        SavedLevel = BufPxlLabelTransparency;
        TToolLegendViewProps &V = B->ToolLegendViewProps;
        V.bIsPaintToolLegend = true;
        V.bIsPaintToolLen = true;
        V.bIsPaintToolArea = true;
        V.bIsPaintToolSum = false;
        V.bIsPaintToolPrmName = true;
        V.bIsPaintToolLegUns = true;
        ImgBuffSetToolLegendBkgColor(B, Box);
        ImgBuffSetToolLegendFontColor(B, 0);
        ImgBuffSetToolLegendFontSize(B, 10);
        // Without transparency the box keeps its exact colour, which Where needs to find it.
        BufPxlLabelTransparency = 0; // a solid box
        // Half a micrometre a pixel.
        DefMetricUnit = 2;
        ImgSetUnitX(B, 0, 2);
        ImgSetUnitY(B, 0, 2);
        // With this size a length of 20 pixels reads as 10 in the label texts.
        ImgSetPixelSizeX(B, 0, 0.5 / 1000);
        ImgSetPixelSizeY(B, 0, 0.5 / 1000);
    }
    void TearDown() override
    {
        DefMetricUnit = SavedUnit;
        BufPxlLabelTransparency = SavedLevel;
        // Last, after the settings of this class are back: the reverse order of SetUp.
        CircleKinds::TearDown();
    }
    QString Legend(int32_t T)
    {
        // Measuring writes the text into the record, from which it is then read.
        ToolMeasureText(B, 0, T);
        return Rec(T).TxtLegend;
    }
    // The tool alone, with its label.
    QImage Labelled(int32_t T)
    {
        // Every tool is hidden first, so a colour found in the picture can only come from tool T.
        for (auto &U : B->ImgArr[0].OprHdrImg.ToolImgArr)
            if (U)
                U->Visible = 0;
        Rec(T).Visible = 1;
        Rec(T).Color = 0x0000FF00;
        Bmp.SetSize(200, 100);
        Bmp.Canvas().Brush.Color = 0;
        Bmp.Canvas().Brush.Style = bsSolid; // a label leaves it clear
        Bmp.Canvas().FillRect({0, 0, 200, 100});
        ImgToolsDrawAll(B, 0, 0, 0, 1.0, &Bmp.Canvas(), true, false, false, false);
        return Bmp.Image();
    }
    // The bounds of the pixels of one colour.
    static QRect Where(const QImage &I, TColor Color)
    {
        // Starts as a null rectangle, which gives way to the first pixel united with it; it is
        // still empty if the colour does not occur.
        QRect R;
        for (int Y = 0; Y < I.height(); ++Y)
            for (int X = 0; X < I.width(); ++X) {
                const QRgb Q = I.pixel(X, Y);
                // Rebuilds the colour with red in the low byte, the reverse of the order in a
                // QRgb.
                if (TColor(qRed(Q) | qGreen(Q) << 8 | qBlue(Q) << 16) == Color)
                    R |= QRect(X, Y, 1, 1);
            }
        return R;
    }

    // Differs from the black background and text, the green tool and the white arc, so its pixels
    // mark the label box alone.
    static constexpr TColor Box = 0x00FFFF00;
    int32_t SavedUnit = 0, SavedLevel = 1;
};

TEST_F(CircleLabels, TextsNameTheirValuesInTheImageUnits)
{
    const int32_t C = Circle(100, 50, 20);
    const int32_t D = Dbl(P(100, 50), P(120, 50), P(100, 10), 0);
    const int32_t R = Dbl(P(100, 50), P(120, 50), P(100, 10), 1);
    const int32_t S = Sector(P(100, 50), P(140, 50), P(100, 20));
    const QString Um = QString::fromUtf8("\u00b5m");
    EXPECT_TRUE(Legend(C).startsWith(QStringLiteral("R=10 ") + Um)) << Legend(C).toStdString();
    // The radius is 20 pixels of half a micrometre, so 10, and the area pi times 100.
    EXPECT_TRUE(Legend(C).contains(QStringLiteral("314.16"))); // pi 10 x 10
    EXPECT_TRUE(Legend(D).startsWith(QStringLiteral("R1xR2=10 x 20 ") + Um)) << Legend(D).toStdString();
    EXPECT_FALSE(Legend(D).contains(QStringLiteral("Angle=")));
    // The ring sector adds its angle on a line of its own, which the concentric form lacks.
    EXPECT_TRUE(Legend(R).contains(QStringLiteral("\rAngle=90 deg"))) << Legend(R).toStdString();
    EXPECT_TRUE(Legend(S).startsWith(QStringLiteral("Angle=90 deg"))) << Legend(S).toStdString();
    // The area goes by the shorter arm: 30 pixels are 15 micrometres, and a quarter of 225 pi is
    // 176.71.
    EXPECT_TRUE(Legend(S).contains(QStringLiteral("176.71"))); // a quarter of pi 15 x 15
}

TEST_F(CircleLabels, BoxesBesideTheCentreAndTheRingSectorsAngleMark)
{
    // Circle and sector: at the centre, away from the rim point or the end
    // of ray 1 on the right.
    for (const int32_t T : {Circle(100, 50, 20), Sector(P(100, 50), P(140, 50), P(100, 20))}) {
        // The local name hides the function, so the call has to be qualified.
        const QRect Where = CircleLabels::Where(Labelled(T), Box);
        ASSERT_FALSE(Where.isEmpty()) << Rec(T).TypeTool;
        EXPECT_LE(Where.right(), 100) << Rec(T).TypeTool;
        // Together with the next check this puts the box level with the centre at y = 50, give or
        // take 6.
        EXPECT_GE(Where.bottom(), 44) << Rec(T).TypeTool;
        EXPECT_LE(Where.top(), 56) << Rec(T).TypeTool;
    }
    // Concentric double circle: above the outer circle (radius 40).
    const int32_t D = Dbl(P(100, 70), P(120, 70), P(100, 30), 0);
    QRect W = Where(Labelled(D), Box);
    ASSERT_FALSE(W.isEmpty());
    EXPECT_LE(W.right(), 90);
    // The top of the outer circle is at 70 - 40 = 30, and the box has to span that row.
    EXPECT_LE(W.top(), 30);
    EXPECT_GE(W.bottom(), 30);
    // Ring sector: above its centre by twice the handle, with a dotted white
    // arc from ray 1 (right) round to ray 2 (up) inside that distance.
    const int32_t R = Dbl(P(100, 70), P(120, 70), P(100, 30), 1);
    // Kept in a variable because it is searched twice, for the box and for the white arc.
    const QImage I = Labelled(R);
    W = Where(I, Box);
    ASSERT_FALSE(W.isEmpty());
    EXPECT_LE(W.right(), 90);
    // Twice the pick distance of 7 is 14.
    EXPECT_LE(W.top(), 70 - 14);
    const QRect Arc = Where(I, 0x00FFFFFF);
    ASSERT_FALSE(Arc.isEmpty());
    // The four bounds keep the arc within about 15 pixels to the right of the centre and above it,
    // the quarter the sector opens to.
    EXPECT_GE(Arc.left(), 99);
    EXPECT_LE(Arc.right(), 115);
    EXPECT_GE(Arc.top(), 70 - 15);
    EXPECT_LE(Arc.bottom(), 71);
    // No label without a value or the extra line switched on.
    B->ToolLegendViewProps.bIsPaintToolLen = B->ToolLegendViewProps.bIsPaintToolArea = false;
    B->ToolLegendViewProps.bIsPaintToolWideParam = false;
    EXPECT_TRUE(Where(Labelled(R), Box).isEmpty());
    // The arc that marks the angle belongs to the label and goes away with it.
    EXPECT_TRUE(Where(Labelled(R), 0x00FFFFFF).isEmpty());
    // The extra line alone is reason enough for a label.
    B->ToolLegendViewProps.bIsPaintToolWideParam = true;
    Rec(R).WideParam = QStringLiteral("Ring A");
    EXPECT_FALSE(Where(Labelled(R), Box).isEmpty());
    // The extra line comes last in the text.
    EXPECT_TRUE(Rec(R).TxtLegend.endsWith(QStringLiteral("Ring A")));
}

} // namespace circletest
