// The line, line stripe and stripe kinds: what a point hits, what a drag and
// the arrow keys do to them, and what they draw.
#include "EventRecorder.h"
#include "TestBuffers.h"
#include "ToolRecord.h"
#include "ToolEditDriver.h"

#include "core/Array_L.h"
#include "graphs/CustomGraphViewer_L.h"
#include "imagebuffer/BufPxl_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "render/Palette_L.h"
#include "services/Service_L_Ctrl.h"
#include "toolkinds/ImgToolMode_L.h"
#include "toolkinds/ToolLine_L.h"
#include "toolkinds/ToolLnStripe_L.h"
#include "toolkinds/ToolStripe_L.h"
#include "tools/ImgTool_L.h"

#include <QtCore/QObject>

#include <QtCore/QSet>
#include <gtest/gtest.h>

#include <cmath>

using namespace testutil;

namespace {

// Checks the line, stripe and line stripe tools on a 200 x 100 byte image by comparing hit codes,
// edited coordinates and drawn pixels with numbers worked out by hand. A test builds a tool record
// with Make, then calls the kind's hit, mouse, key or draw code on it and reads the same record
// back through Rec. Mouse and key edits are given the part of the tool directly, so they do not
// depend on a hit test having run first. The tool state, the pick distance and the keyboard hook
// are globals, so SetUp and TearDown bracket each test to keep its settings from reaching the next
// one.
constexpr uint16_t Left = 37, Up = 38, Right = 39, Down = 40;

// Fixture for all the tests below. Their expected numbers rest on its image size, its pick
// distance of 7 and the layout Make gives a record, so changing any of these means working out the
// numbers again.
class LineKinds : public ::testing::Test {
protected:
    void SetUp() override
    {
        Events.Attach();
        // Other tests of this program swap the kinds' drawing out.
        ToolLineInit();
        ToolLnStripeInit();
        ToolStripeInit();
        // A copy of the whole state, taken before the fields below are changed, so that TearDown
        // can put it back in one assignment.
        Saved = *ImgToolStateGet();
        SavedPick = ToolPickDistance;
        // The hit tests' edge points come from this value: with rows 20 and 40, for example, y 13
        // and 47 are the last that still hit a row, and 48 misses.
        ToolPickDistance = 7;
        B = Buffers.New(QStringLiteral("LINES"), 1, 200, 100, itByte);
        B->nToolsHistoryMaxSize = 50;
        B->ImgArr[0].DataHdrImg.ZoomCoeffImg = 1;
        B->ImgArr[0].OprHdrImg.ZoomImgSign = 0;
        tImgToolState &S = *ImgToolStateGet();
        // Two marks on a line. With 1 the second mark no longer answers a hit, as LineHitPlaces
        // shows.
        S.NumLnToolCurs = 2;
        // -1 leaves the direction of a new line free; the creation test sets 1 to hold it
        // horizontal.
        S.LineType = -1;
        S.LineStripeType = -1;
    }
    void TearDown() override
    {
        // Cleared here because a test may end with Ctrl still reported as held, which would change
        // the hits and drags of later tests.
        SvcKeyboardModifiersHook = nullptr;
        *ImgToolStateGet() = Saved;
        ToolPickDistance = SavedPick;
        if (Viewer >= 0)
            GraphViewerClose(Viewer);
    }

    // A tool of the type from P to Q (a stripe: rows P.Y, Q.Y), able to
    // move, turn and resize.
    int32_t Make(int32_t Type, TDoublePoint P, TDoublePoint Q, double Width = 10)
    {
        const int32_t T = ImgToolCreate(B, 0, Type, 0);
        EXPECT_GE(T, 0);
        TToolImg &R = ToolRecOf(B, 0, T);
        if (Type == ttStripe) {
            // A stripe keeps both rows in one point: X is the first row and Y the second. The x
            // values of P and Q are dropped.
            R.DblCoord = {{P.Y, Q.Y}};
        } else {
            // The third point repeats the end, and edits are expected to keep the two equal.
            R.DblCoord = {P, Q, Q};
            // In order: the distance from the axis to each long side (so half the full width), the
            // places of the two marks measured from the start, and the length. An axis on row 50
            // with Width 10 has its sides on rows 40 and 60.
            R.Params = {Width, 0, 0, DoublePointDistance(P, Q)};
            R.OldPoint1 = P;
            R.OldPoint2 = Q;
        }
        R.Enable = 1;
        // These flags count as set when not zero; -1 is the set value used here and 0 the cleared
        // one.
        R.bCanMove = R.bCanRotate = R.bCanResizeLength = R.bCanResizeWidth = -1;
        R.Select = 0;
        return T;
    }
    TToolImg &Rec(int32_t T) { return ToolRecOf(B, 0, T); }
    // A green, shown stripe of four parts from (40, 50) to (140, 50) over
    // Bmp, 200 x 100 filled with Ground.
    int32_t SegmentedStripe(TBitmap &Bmp, TColor Ground)
    {
        Bmp.SetSize(200, 100);
        Bmp.Canvas().Brush.Color = Ground;
        Bmp.Canvas().FillRect({0, 0, 200, 100});
        const int32_t L = Make(ttLineStripe, {40, 50}, {140, 50}, 10);
        // Four parts of a 100 pixel axis are 25 pixels each, so the inner ticks fall at x 65, 90
        // and 115.
        Rec(L).NumSegments = 4;
        Rec(L).Visible = 1;
        Rec(L).Color = 0x0000FF00;
        return L;
    }

    // A visible spectrum window, its cursor 1 shown with Second.
    void ShowSpectrum(bool Second)
    {
        // Kept in the fixture so that TearDown closes the viewer; while it is still -1 there is
        // nothing to close.
        Viewer = GraphViewerAlloc();
        GraphViewerAttachForm(Viewer, &Form);
        Form.setProperty("visible", true);
        GraphViewerSetCursorCount(Viewer, 2);
        GraphViewerSetCursorVisible(Viewer, 1, Second);
        B->nSpcWnd = Viewer;
    }

    // Folds the two results of a hit function into one number: the place code on a hit, -1 on a
    // miss. It passes no canvas and works on image 0.
    static int32_t Hit(bool (*Fn)(PImgBuffer, int32_t, int32_t, int32_t, int32_t, TCanvas *, int32_t &), PImgBuffer B,
                       int32_t Tool, int32_t X, int32_t Y)
    {
        int32_t H = 0;
        return Fn(B, 0, Tool, X, Y, nullptr, H) ? H : -1;
    }

    using TEditFn = TToolEditDriver::TEditFn;
    // One mouse event at image point P in tool mode Mode.
    void Event(TEditFn Fn, int32_t Tool, int32_t Pos, int32_t Ev, TPoint P, int32_t Mode = 0, uint16_t Shift = 8)
    {
        TToolEditDriver(B, 0, Fn).Event(Tool, Pos, Ev, P, Mode, Shift);
    }
    void Drag(TEditFn Fn, int32_t Tool, int32_t Pos, TPoint From, TPoint To, uint16_t Shift = 8)
    {
        TToolEditDriver(B, 0, Fn).Drag(Tool, Pos, From, To, Shift);
    }
    void Ctrl(bool Down)
    {
        // Down is captured by value, since the hook is called long after this function has
        // returned.
        SvcKeyboardModifiersHook = [Down] { return Down ? Qt::ControlModifier : Qt::NoModifier; };
    }

    // Declared before Buffers, which is built with a reference to it; members are destroyed in
    // reverse order, so the recorder outlives the buffers.
    TEventRecorder Events;
    TTestBuffers Buffers{Events};
    PImgBuffer B = nullptr;
    tImgToolState Saved;
    int32_t SavedPick = 0;
    int32_t Viewer = -1;
    QObject Form;
};

TDoublePoint P(double X, double Y) { return {X, Y}; }

void ExpectNear(const TDoublePoint &A, const TDoublePoint &E, double Tol = 0.01)
{
    EXPECT_NEAR(A.X, E.X, Tol);
    EXPECT_NEAR(A.Y, E.Y, Tol);
}

// ---------------------------------------------------------------------------
// Line

TEST_F(LineKinds, LineHitPlaces)
{
    // Marks are distances from the start, so 30 and 60 put them at x 50 and 80.
    const int32_t L = Make(ttLine, P(20, 50), P(120, 50));
    Rec(L).Params[1] = 30;
    Rec(L).Params[2] = 60;
    // The end zone (t about the point t inside the end) is tested first.
    EXPECT_EQ(Hit(ToolLineHitTest, B, L, 120, 50), 5);
    EXPECT_EQ(Hit(ToolLineHitTest, B, L, 106, 50), 5);
    EXPECT_EQ(Hit(ToolLineHitTest, B, L, 20, 50), 1);
    EXPECT_EQ(Hit(ToolLineHitTest, B, L, 35, 50), 1); // 2.2 t
    // Three pixels off the axis is within the pick distance of 7; the next point is ten off and
    // misses.
    EXPECT_EQ(Hit(ToolLineHitTest, B, L, 70, 53), 10);
    EXPECT_EQ(Hit(ToolLineHitTest, B, L, 70, 60), -1);
    // The marks answer only while the spectrum window shows.
    EXPECT_EQ(Hit(ToolLineHitTest, B, L, 50, 50), 10);
    ShowSpectrum(false);
    EXPECT_EQ(Hit(ToolLineHitTest, B, L, 50, 50), 2);
    EXPECT_EQ(Hit(ToolLineHitTest, B, L, 80, 51), 6);
    // With a single mark in use, the place of the second falls through to the body code 10.
    ImgToolStateGet()->NumLnToolCurs = 1;
    EXPECT_EQ(Hit(ToolLineHitTest, B, L, 80, 51), 10);
    // Locked sizes drag the whole line.
    B->ImgArr[0].OprHdrImg.bIsSizeLineEnable = 0;
    EXPECT_EQ(Hit(ToolLineHitTest, B, L, 120, 50), 10);
    EXPECT_EQ(Hit(ToolLineHitTest, B, L, 50, 50), 10);
}

// The mouse ends at (120, 80), which is (100, 30) from the start and about 104.4 away. Turning
// only keeps the length of 100 in that direction, ending near (115.8, 78.7). Resizing only keeps
// the direction and takes the new length, ending near (124.4, 50). With both the end follows the
// mouse, and with neither the whole line moves down by 30.
TEST_F(LineKinds, LineEndDragFollowsWhatTheLineMayDo)
{
    const struct {
        bool Rotate, Resize;
        TDoublePoint P0, P1;
    } Cases[] = {
        {true, false, P(20, 50), P(20 + 100 * 100 / std::hypot(100, 30), 50 + 100 * 30 / std::hypot(100, 30))},
        {false, true, P(20, 50), P(20 + std::hypot(100, 30), 50)},
        {true, true, P(20, 50), P(120, 80)},
        {false, false, P(20, 80), P(120, 80)},
    };
    for (const auto &C : Cases) {
        const int32_t L = Make(ttLine, P(20, 50), P(120, 50));
        Rec(L).bCanRotate = C.Rotate ? -1 : 0;
        Rec(L).bCanResizeLength = Rec(L).bCanResizeWidth = C.Resize ? -1 : 0;
        Drag(ToolLineMouseEdit, L, 5, {120, 50}, {120, 80});
        SCOPED_TRACE(testing::Message() << C.Rotate << C.Resize);
        ExpectNear(Rec(L).DblCoord[0], C.P0);
        ExpectNear(Rec(L).DblCoord[1], C.P1);
        ExpectNear(Rec(L).DblCoord[2], C.P1);
    }
}

// The two drags meet the bound differently. An end pulled to row 130 leaves the line as it was,
// while a body asked to move down by 100 goes the 49 rows that bring it to the last row, 99.
TEST_F(LineKinds, LineBoundEndDragIsDroppedWholeAndBodyIsLimited)
{
    B->bIsToolsBound = true;
    const int32_t L = Make(ttLine, P(20, 50), P(120, 50));
    Drag(ToolLineMouseEdit, L, 5, {120, 50}, {120, 130});
    ExpectNear(Rec(L).DblCoord[1], P(120, 50));
    Drag(ToolLineMouseEdit, L, 10, {70, 50}, {70, 150});
    ExpectNear(Rec(L).DblCoord[0], P(20, 99));
    ExpectNear(Rec(L).DblCoord[1], P(120, 99));
}

TEST_F(LineKinds, CtrlLengthDragSlidesAlongTheLineAsItIsNow)
{
    // Vertical: a stored slope of 0 would lay the end across the line.
    const int32_t V = Make(ttLine, P(50, 10), P(50, 90));
    Ctrl(true);
    Drag(ToolLineMouseEdit, V, 5, {50, 90}, {60, 70});
    ExpectNear(Rec(V).DblCoord[0], P(50, 10));
    EXPECT_NEAR(Rec(V).DblCoord[1].X, 50, 1e-9);
    // The mouse at (60, 70) is about 60.8 from the start, so the end lies at y 70.8 and x does not
    // move.
    EXPECT_NEAR(Rec(V).DblCoord[1].Y, 10 + std::hypot(10, 60), 1e-9); // the mouse's distance

    // Turned by keys (which keep the stored slope): the end stays on the turn.
    Ctrl(false);
    const int32_t L = Make(ttLine, P(20, 50), P(120, 50));
    // Stores the coefficients of the line while it is still level, so that they are out of date
    // once the keys have turned it.
    GeoLineCoeffs(20, 50, 120, 50, Rec(L).LineCoeffA[0], Rec(L).LineCoeffB[0]);
    Rec(L).bCanResizeLength = Rec(L).bCanResizeWidth = 0; // turn only
    // Key handlers act on the part named by Hitplace, which a mouse event would otherwise have
    // set.
    Rec(L).Hitplace = hpLineEnd;
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(ToolLineKeyDown(B, 0, L, Down, false, false, false));
    const TDoublePoint End = Rec(L).DblCoord[1];
    Ctrl(true);
    Drag(ToolLineMouseEdit, L, 5, {int32_t(End.X), int32_t(End.Y)}, {int32_t(End.X) + 3, int32_t(End.Y) + 1});
    const TDoublePoint P0 = Rec(L).DblCoord[0], P1 = Rec(L).DblCoord[1];
    // Only the direction is checked, measured from the start at (20, 50), which turning the end
    // leaves in place.
    EXPECT_NEAR(GeoVectorAngle(P1.X - P0.X, P1.Y - P0.Y), GeoVectorAngle(End.X - 20, End.Y - 50), 1e-6);
}

TEST_F(LineKinds, MarksSlideAlongAndStayWithinTheLine)
{
    ShowSpectrum(true);
    const int32_t L = Make(ttLine, P(20, 50), P(120, 50));
    Rec(L).Params[1] = 30;
    // The mouse is 20 rows below the line, but only the distance along it counts: x 80 gives 60,
    // not the slanted 63.2.
    Drag(ToolLineMouseEdit, L, 2, {50, 50}, {80, 70});
    EXPECT_NEAR(Rec(L).Params[1], 60, 1e-9);
    // x 190 would be 170 along a line of 100, so the mark stops at the end.
    Drag(ToolLineMouseEdit, L, 2, {80, 50}, {190, 50});
    EXPECT_NEAR(Rec(L).Params[1], 100, 1e-9);
    // Keys step a mark; shortening the line pulls it in.
    Rec(L).Hitplace = hpLineMark1;
    ASSERT_TRUE(ToolLineKeyDown(B, 0, L, Up, false, false, false));
    EXPECT_NEAR(Rec(L).Params[1], 99, 1e-9);
    Rec(L).Hitplace = hpLineEnd;
    // With turning off, each Left shortens the line by one pixel. Ten of them bring it to 90, and
    // the mark that stood at 99 must follow.
    Rec(L).bCanRotate = 0;
    for (int i = 0; i < 10; ++i)
        ToolLineKeyDown(B, 0, L, Left, false, false, false);
    EXPECT_NEAR(Rec(L).Params[1], 90, 1e-9);
}

TEST_F(LineKinds, LineCreatedByDragOrByTwoClicks)
{
    const int32_t L = Make(ttLine, P(30, 30), P(30, 30));
    Rec(L).IsCreating = true;
    ImgSetToolMode(B, 0, tmCreating, ttLine, -1);
    ImgToolStateGet()->LineType = 1; // horizontal
    // The capture point is set by hand because the first event sent is a move, with no press
    // before it to record one.
    ImgToolStateGet()->MouseCaptureX = 30;
    ImgToolStateGet()->MouseCaptureY = 30;
    Event(ToolLineMouseEdit, L, 5, 2, {90, 60}, 2);
    // Held horizontal, the end takes the mouse's x of 90 and keeps row 30.
    ExpectNear(Rec(L).DblCoord[1], P(90, 30));
    Event(ToolLineMouseEdit, L, 5, 3, {90, 60}, 2);
    EXPECT_FALSE(Rec(L).IsCreating);
    int32_t M = 0, T = 0, S = 0;
    ImgGetToolMode(B, 0, M, T, S);
    EXPECT_EQ(M, tmCreateWait); // the next press starts another line
    EXPECT_EQ(T, ttLine);
    EXPECT_FALSE(B->ImgArr[0].OprHdrImg.ToolsHistory.HistoryBuff.empty());

    // A click without a drag leaves the line in creation; a second sets its end.
    ImgToolStateGet()->LineType = -1;
    const int32_t K = Make(ttLine, P(40, 40), P(40, 40));
    Rec(K).IsCreating = true;
    // A release at the start point has drawn no line yet, so creation stays open for the second
    // press.
    Event(ToolLineMouseEdit, K, 5, 3, {40, 40}, 2);
    EXPECT_TRUE(Rec(K).IsCreating);
    Event(ToolLineMouseEdit, K, 5, 1, {100, 80}, 2);
    EXPECT_FALSE(Rec(K).IsCreating);
    ExpectNear(Rec(K).DblCoord[1], P(100, 80));
    EXPECT_NEAR(Rec(K).Params[3], std::hypot(60, 40), 1e-9);
}

TEST_F(LineKinds, LineKeysRefuseToLeaveTheBoundImage)
{
    B->bIsToolsBound = true;
    const int32_t L = Make(ttLine, P(0, 50), P(120, 50));
    Rec(L).Hitplace = hpLineBody;
    // The line already starts in column 0. The refused step returns false and leaves the
    // coordinates alone, whereas the step to the right is taken.
    EXPECT_FALSE(ToolLineKeyDown(B, 0, L, Left, false, false, false));
    ExpectNear(Rec(L).DblCoord[0], P(0, 50));
    EXPECT_TRUE(ToolLineKeyDown(B, 0, L, Right, false, false, false));
    ExpectNear(Rec(L).DblCoord[0], P(1, 50));
    EXPECT_FALSE(ToolLineKeyDown(B, 0, L, 65, false, false, false)); // not an arrow
}

TEST_F(LineKinds, LineDrawsItsSegmentTicksAndMarks)
{
    ShowSpectrum(true);
    TBitmap Bmp;
    Bmp.SetSize(200, 100);
    Bmp.Canvas().Brush.Color = 0;
    Bmp.Canvas().FillRect({0, 0, 200, 100});
    const int32_t L = Make(ttLine, P(20, 50), P(120, 50));
    Rec(L).Params[1] = 50;
    Rec(L).Visible = 1;
    Rec(L).Color = 0x0000FF00;
    ImgToolsDrawAll(B, 0, 0, 0, 1.0, &Bmp.Canvas(), false, false, false, false);
    const QImage &Img = Bmp.Image();
    // Masks off the alpha byte, which would make even a black pixel count as lit.
    const auto Lit = [&](int X, int Y) { return (Img.pixel(X, Y) & 0xFFFFFF) != 0; };
    EXPECT_TRUE(Lit(70, 50));   // the segment
    EXPECT_TRUE(Lit(20, 45));   // the start tick (m = 7)
    EXPECT_TRUE(Lit(120, 56));
    EXPECT_FALSE(Lit(20, 40));  // no guides while nothing is dragged
    EXPECT_TRUE(Lit(70, 47));   // the mark's circle (r = 3)
}

// ---------------------------------------------------------------------------
// Stripe

TEST_F(LineKinds, StripeHitsRowsAndBand)
{
    const int32_t S = Make(ttStripe, P(0, 20), P(0, 40));
    EXPECT_EQ(Hit(ToolStripeHitTest, B, S, 5, 13), 1);
    // The zones reach 7 rows either side of a row: 13 to 27 for the first and 33 to 47 for the
    // second. Between them, as on row 30, the band answers 9.
    EXPECT_EQ(Hit(ToolStripeHitTest, B, S, 5, 27), 1); // the first row wins
    EXPECT_EQ(Hit(ToolStripeHitTest, B, S, 5, 33), 5);
    EXPECT_EQ(Hit(ToolStripeHitTest, B, S, 5, 47), 5);
    EXPECT_EQ(Hit(ToolStripeHitTest, B, S, 199, 30), 9); // x plays no part
    EXPECT_EQ(Hit(ToolStripeHitTest, B, S, 5, 48), -1);
    const int32_t N = Make(ttStripe, P(0, 20), P(0, 60));
    EXPECT_EQ(Hit(ToolStripeHitTest, B, N, 5, 40), 9);
}

TEST_F(LineKinds, StripeDragsRowsAndOrdersThemAtRelease)
{
    const int32_t S = Make(ttStripe, P(0, 20), P(0, 40));
    ImgToolStateGet()->MouseCaptureX = 5;
    ImgToolStateGet()->MouseCaptureY = 20;
    Event(ToolStripeMouseEdit, S, 1, 1, {5, 20});
    Event(ToolStripeMouseEdit, S, 1, 2, {5, 70});
    EXPECT_EQ(Rec(S).Hitplace, hpStripeMovedRow1);
    ExpectNear(Rec(S).DblCoord[0], P(70, 40)); // crossed while dragged
    // Until the release, row 1 may stand below row 2, as the pair (70, 40) shows; the release
    // sorts it to (40, 70).
    Event(ToolStripeMouseEdit, S, 1, 3, {5, 70});
    ExpectNear(Rec(S).DblCoord[0], P(40, 70));
    // With Shift at the press a row drags the whole band.
    Drag(ToolStripeMouseEdit, S, 5, {5, 70}, {5, 60}, 1 | 8);
    ExpectNear(Rec(S).DblCoord[0], P(30, 60));
    EXPECT_EQ(Rec(S).Hitplace, hpStripeMovedBand);
}

TEST_F(LineKinds, StripeKeys)
{
    B->bIsToolsBound = true;
    const int32_t S = Make(ttStripe, P(0, 0), P(0, 1));
    EXPECT_TRUE(ToolStripeKeyDown(B, 0, S, Left, false, false, false));
    // The refused narrowing still returns true, unlike the refused move at the top edge further
    // down, which returns false.
    ExpectNear(Rec(S).DblCoord[0], P(0, 1)); // at least one row
    EXPECT_TRUE(ToolStripeKeyDown(B, 0, S, Right, false, false, false));
    ExpectNear(Rec(S).DblCoord[0], P(0, 2));
    EXPECT_FALSE(ToolStripeKeyDown(B, 0, S, Up, false, false, false));
    ExpectNear(Rec(S).DblCoord[0], P(0, 2));
    EXPECT_TRUE(ToolStripeKeyDown(B, 0, S, Down, false, false, false));
    ExpectNear(Rec(S).DblCoord[0], P(1, 3));
}

// ---------------------------------------------------------------------------
// Line stripe

TEST_F(LineKinds, LineStripeHitPlacesWithAndWithoutCtrl)
{
    // The sides lie on rows 40 and 60. Row 70 is ten beyond the lower one and so misses.
    const int32_t L = Make(ttLineStripe, P(40, 50), P(140, 50), 10);
    EXPECT_EQ(Hit(ToolLnStripeHitTest, B, L, 140, 50), 5);
    EXPECT_EQ(Hit(ToolLnStripeHitTest, B, L, 40, 50), 1);
    EXPECT_EQ(Hit(ToolLnStripeHitTest, B, L, 90, 40), 6); // the -w side (above)
    EXPECT_EQ(Hit(ToolLnStripeHitTest, B, L, 90, 60), 2);
    EXPECT_EQ(Hit(ToolLnStripeHitTest, B, L, 90, 51), 10);
    EXPECT_EQ(Hit(ToolLnStripeHitTest, B, L, 90, 70), -1);
    // With Ctrl the ends and sides step aside for the band's own codes.
    Ctrl(true);
    // Each corner of the band has its own code while Ctrl is held. Codes 1 and 5 name corners
    // here, though without Ctrl they name the two ends of the axis.
    EXPECT_EQ(Hit(ToolLnStripeHitTest, B, L, 140, 40), 3);
    EXPECT_EQ(Hit(ToolLnStripeHitTest, B, L, 40, 60), 7);
    EXPECT_EQ(Hit(ToolLnStripeHitTest, B, L, 40, 40), 1);
    EXPECT_EQ(Hit(ToolLnStripeHitTest, B, L, 140, 60), 5);
}

TEST_F(LineKinds, LineStripeWidthAndCaps)
{
    const int32_t L = Make(ttLineStripe, P(40, 50), P(140, 50), 10);
    // The new width is the distance from the axis on row 50 to the mouse on row 75. The shared
    // tool state is given it as well.
    Drag(ToolLnStripeMouseEdit, L, 2, {90, 60}, {90, 75});
    EXPECT_NEAR(Rec(L).Params[0], 25, 1e-9);
    EXPECT_NEAR(ImgToolStateGet()->LnStripeWidth, 25, 1e-9);
    // The cap slides its end along the axis to the mouse's distance.
    Drag(ToolLnStripeMouseEdit, L, 4, {140, 50}, {110, 70});
    ExpectNear(Rec(L).DblCoord[1], P(40 + std::hypot(70, 20), 50));
    Rec(L).bCanResizeLength = 0;
    // With the length locked the end stays near x 112.8, where the drag before left it.
    Drag(ToolLnStripeMouseEdit, L, 4, {140, 50}, {180, 50});
    ExpectNear(Rec(L).DblCoord[1], P(40 + std::hypot(70, 20), 50));
}

TEST_F(LineKinds, LineStripeWidthKeysStopAtZero)
{
    const int32_t L = Make(ttLineStripe, P(40, 50), P(140, 50), 2);
    Rec(L).Hitplace = hpLnStripeSide1;
    // Two presses take the width from 2 to 0; the other three change nothing but still return
    // true.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(ToolLnStripeKeyDown(B, 0, L, Up, false, false, false));
    EXPECT_EQ(Rec(L).Params[0], 0);
    EXPECT_TRUE(ToolLnStripeKeyDown(B, 0, L, Down, false, false, false));
    EXPECT_EQ(Rec(L).Params[0], 1);
}

TEST_F(LineKinds, LineStripeEditThatLeavesTheBoundImageIsUndone)
{
    B->bIsToolsBound = true;
    const int32_t L = Make(ttLineStripe, P(40, 50), P(140, 50), 10);
    Drag(ToolLnStripeMouseEdit, L, 2, {90, 60}, {90, 95});
    EXPECT_NEAR(Rec(L).Params[0], 45, 1e-9);
    // A width of 49 puts the sides on rows 1 and 99, the widest that fits around row 50. Row 120
    // would need 70, so that drag changes nothing rather than stopping at the edge.
    Drag(ToolLnStripeMouseEdit, L, 2, {90, 95}, {90, 99});
    EXPECT_NEAR(Rec(L).Params[0], 49, 1e-9);
    Drag(ToolLnStripeMouseEdit, L, 2, {90, 99}, {90, 120});
    EXPECT_NEAR(Rec(L).Params[0], 49, 1e-9);
    Rec(L).Hitplace = hpLnStripeSide2;
    EXPECT_FALSE(ToolLnStripeKeyDown(B, 0, L, Down, false, false, false));
    EXPECT_NEAR(Rec(L).Params[0], 49, 1e-9);
}

TEST_F(LineKinds, LineStripeNewMarksSitAtTheThirds)
{
    const int32_t L = Make(ttLineStripe, P(30, 30), P(30, 30), 5);
    Rec(L).IsCreating = true;
    ImgToolStateGet()->MouseCaptureX = 30;
    ImgToolStateGet()->MouseCaptureY = 30;
    // The stripe is now 90 long, which puts the marks at 30 and 60.
    Event(ToolLnStripeMouseEdit, L, 5, 2, {120, 30}, 2);
    EXPECT_NEAR(Rec(L).Params[1], 30, 1e-9);
    EXPECT_NEAR(Rec(L).Params[2], 60, 1e-9);
    // A stripe not yet dragged out is still recorded in the history.
    const int32_t K = Make(ttLineStripe, P(50, 50), P(50, 50), 5);
    Rec(K).IsCreating = true;
    // Emptied first, so that an entry found afterwards can only come from the release below.
    B->ImgArr[0].OprHdrImg.ToolsHistory = {};
    Event(ToolLnStripeMouseEdit, K, 5, 3, {50, 50}, 2);
    EXPECT_TRUE(Rec(K).IsCreating);
    EXPECT_FALSE(B->ImgArr[0].OprHdrImg.ToolsHistory.HistoryBuff.empty());
}

TEST_F(LineKinds, LineStripeDrawsSegmentTicks)
{
    const bool Fill = BufPxlTranslucentFill;
    BufPxlTranslucentFill = false; // no tint between the ticks
    TBitmap Bmp;
    const int32_t L = SegmentedStripe(Bmp, 0);
    ImgToolsDrawAll(B, 0, 0, 0, 1.0, &Bmp.Canvas(), false, false, false, false);
    const QImage &Img = Bmp.Image();
    const auto Lit = [&](int X, int Y) { return (Img.pixel(X, Y) & 0x00FF00) != 0; };
    // Row 45 lies between the axis on 50 and the side on 40, so only a tick can light it; x 77
    // falls between two ticks.
    for (int X : {65, 90, 115})
        EXPECT_TRUE(Lit(X, 45)) << X;
    EXPECT_FALSE(Lit(77, 45));
    EXPECT_TRUE(Lit(90, 40)); // a long side
    // A count from a file beyond the axis's pixels ticks every pixel once.
    Rec(L).NumSegments = 2000000000;
    // Drawn over the first picture without clearing it. x 77 was dark there, so light in that
    // column comes from this drawing.
    ImgToolsDrawAll(B, 0, 0, 0, 1.0, &Bmp.Canvas(), false, false, false, false);
    EXPECT_TRUE(Lit(77, 45));
    BufPxlTranslucentFill = Fill;
}

// With its palette in use, each of the axis's parts takes the palette's
// colour, first entry to last; the ticks keep the tool's colour.
TEST_F(LineKinds, LineStripeAxisTakesItsSegmentPalette)
{
    const bool Fill = BufPxlTranslucentFill;
    BufPxlTranslucentFill = false;
    if (!PalListBuilt)
        PalListBuild();
    const auto Rgb = [](const tColorEntry &E) { return qRgb(E.R, E.G, E.B); };
    // A palette whose four colours differ from each other and the ground.
    int32_t Pick = -1;
    tArrPal Pal{};
    // Stops at the first palette that fits, which leaves that palette's table in Pal for the
    // comparisons below.
    for (int32_t i = 0; i < PalListCount() && Pick < 0; ++i) {
        PalListGetTable(i, Pal);
        // Four parts spread over 256 entries take every 85th: 0, 85, 170 and 255. The fifth colour
        // is the ground, so a set of five means that no two are alike.
        const QList<QRgb> C{Rgb(Pal[0]), Rgb(Pal[85]), Rgb(Pal[170]), Rgb(Pal[255]), qRgb(0x80, 0x80, 0x80)};
        if (QSet<QRgb>(C.begin(), C.end()).size() == 5)
            Pick = i;
    }
    ASSERT_GE(Pick, 0);
    TBitmap Bmp;
    const int32_t L = SegmentedStripe(Bmp, 0x808080);
    Rec(L).nSegmentsPalette = Pick;
    Rec(L).bUseSegmentsPalette = true;
    ImgToolsDrawAll(B, 0, 0, 0, 1.0, &Bmp.Canvas(), false, false, false, false);
    const QImage &Img = Bmp.Image();
    // About the middle of each 25 pixel part, clear of the ticks: the first part runs from 40 to
    // 65, so x 52.
    const int Xs[] = {52, 77, 102, 127};
    const int Entries[] = {0, 85, 170, 255};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(Img.pixel(Xs[k], 50) & 0xFFFFFF, Rgb(Pal[size_t(Entries[k])]) & 0xFFFFFF) << k;
    EXPECT_EQ(Img.pixel(90, 45) & 0xFFFFFF, 0x00FF00u); // a tick
    // Not in use: the axis in the tool's colour.
    Rec(L).bUseSegmentsPalette = false;
    // Drawn on the same bitmap, so the tool's colour has to replace the palette's at x 52.
    ImgToolsDrawAll(B, 0, 0, 0, 1.0, &Bmp.Canvas(), false, false, false, false);
    EXPECT_EQ(Bmp.Image().pixel(52, 50) & 0xFFFFFF, 0x00FF00u);
    BufPxlTranslucentFill = Fill;
}

} // namespace
