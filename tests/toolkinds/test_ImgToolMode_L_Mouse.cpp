// The dispatch of the tool kinds and the mouse frame: pick distances by zoom,
// types without a kind, which tool a press reaches and in what order, the
// creation step, selection moves, segment picks, cursor codes and events.
#include "EventRecorder.h"
#include "TestBuffers.h"
#include "TestUtil.h"
#include "ToolRecord.h"
#include "toolkinds/ImgToolMode_L.h"

#include "core/Array_L.h"
#include "core/Errors_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "services/Mouse_L.h"
#include "tools/ImgTool_L.h"
#include "tools/ToolKind_L.h"

#include <QtCore/QBuffer>

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace testutil;

namespace {

// What the stand-in kinds saw.
struct TSeen {
    // Copied inside the hit test, since the distance is back at 7 once the caller returns.
    std::vector<int32_t> Picks;                  // ToolPickDistance in each hit test
    std::vector<std::pair<int32_t, int32_t>> Edits; // (type, mouse event) of each MouseEdit
    std::vector<int32_t> Cursors;                // types whose SetCursor ran
    std::vector<int32_t> Keys;                   // types whose KeyDown ran
    // A test sets this to choose which closing steps the frame runs after an edit.
    uint32_t Steps = 0;                          // what every MouseEdit answers
};
// Global because the fakes are plain functions with no access to the fixture.
TSeen Seen;
// Hit place answered per tool type; a type not in the map misses.
std::map<int32_t, int32_t> HitPlaces;

// The pick distance is noted before the lookup, so a miss is recorded too. A miss leaves Place as
// it was, and the answer depends on the tool's type alone, not on the mouse point.
bool FakeHit(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t, int32_t, TCanvas *, int32_t &Place)
{
    Seen.Picks.push_back(ToolPickDistance);
    const auto It = HitPlaces.find(ImgToolGetType(Buff, Index, Tool));
    if (It == HitPlaces.end())
        return false;
    Place = It->second;
    return true;
}

// Changes no tool and leaves the bool alone; what a test sees moved or selected was therefore done
// by the frame and not by a kind.
uint32_t FakeEdit(PImgBuffer Buff, tImgToolState &S, int32_t, bool &)
{
    Seen.Edits.emplace_back(ImgToolGetType(Buff, S.hMouseImg, S.MouseToolInd), S.MouseEvent);
    return Seen.Steps;
}

void FakeCursor(PImgBuffer, tImgToolState &S) { Seen.Cursors.push_back(S.MouseToolType); }

bool FakeKey(PImgBuffer Buff, int32_t Index, int32_t Tool, uint16_t, bool, bool, bool)
{
    Seen.Keys.push_back(ImgToolGetType(Buff, Index, Tool));
    return true;
}

// One 64 x 48 byte image without a window, with the registered kinds swapped for the fakes. The
// tests drive the frame through the global mouse state and read back Seen, the tools and the
// recorded events.
class ToolFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        Events.Attach();
        Buff = Buffers.New(QStringLiteral("FRAME"), 1, 64, 48, itByte);
        ImgToolStateInit();
        *ImgToolStateGet() = tImgToolState{};
        // The mouse state is shared by the whole program. It starts blank and is then put over
        // image 0, the image the tests work on.
        ImgToolStateGet()->hMouseImg = 0;
        Saved.clear();
        for (int32_t T = 0; T < ToolTypeCount; ++T) {
            const TToolKind *K = ToolKindFind(T);
            // The flag remembers whether the type had a kind at all, so that TearDown can
            // unregister the type instead of registering an empty record.
            Saved.emplace_back(K != nullptr, K ? *K : TToolKind{});
        }
        // Every kind answers through the stand-ins; the creation steps and
        // rules of the real records stay.
        for (int32_t T = 0; T < ToolTypeCount; ++T) {
            // Starts from a copy of the real record and replaces just the members below. Types
            // without a kind are skipped and stay without one.
            TToolKind K = Saved[size_t(T)].second;
            if (!Saved[size_t(T)].first)
                continue;
            K.HitTest = FakeHit;
            K.MouseEdit = FakeEdit;
            // These two get no cursor function, which the cursor test needs to see the default
            // cursor chosen for them.
            K.SetCursor = T == ttCursor || T == ttStripe ? nullptr : FakeCursor;
            K.KeyDown = FakeKey;
            // There is no window to give a canvas, so these two types cannot be hit unless a test
            // registers them again with the flag off.
            K.HitNeedsCanvas = T == ttMetric || T == ttMarker;
            ToolKindRegister(T, K);
        }
        Seen = {};
        HitPlaces.clear();
        SetZoom(1);
        MouseSetCursor(crDefault);
        // Discards the events caused by the setup, so a test sees those of its own actions.
        Events.Delivered();
    }
    // The kind table is global: each type gets back its saved record, or none if it had none.
    void TearDown() override
    {
        for (int32_t T = 0; T < ToolTypeCount; ++T) {
            if (Saved[size_t(T)].first)
                ToolKindRegister(T, Saved[size_t(T)].second);
            else
                ToolKindUnregister(T);
        }
        ImgToolModelDone();
        ImgToolModelInit();
        MouseSetCursor(crDefault);
    }
    void SetZoom(double Z)
    {
        Buff->bIsZoomImgByWnd = true;
        Buff->ImgArr[0].OprHdrImg.ImgZoomVal = Z;
    }
    int32_t New(int32_t Type, bool Visible = true)
    {
        const int32_t T = ImgToolCreate(Buff, 0, Type, 0);
        // Names the type in the failure message before the next line can end the test.
        EXPECT_GE(T, 0) << Type;
        ToolRecOf(Buff, 0, T); // one not made ends the test here
        ImgToolSetVisible(Buff, 0, T, Visible);
        return T;
    }
    // The image's one Cursor tool, made when it has none.
    int32_t CursorTool()
    {
        int32_t C = -1;
        return ImgToolFindNext(Buff, 0, ttCursor, -1, C) ? C : ImgToolCreate(Buff, 0, ttCursor, 0);
    }
    // A line of the current type under the mouse at (5, 5), found as a
    // hover finds it; the image's Cursor hidden.
    int32_t LineUnderMouse()
    {
        const int32_t L = New(ttLine);
        ImgToolSetCurrType(Buff, 0, ttLine, -1);
        // The Cursor is hidden so that it does not take part in the press on the line.
        ImgToolSetVisible(Buff, 0, CursorTool(), false);
        HitPlaces = {{ttLine, 10}};
        tImgToolState &S = *ImgToolStateGet();
        S.MouseImgX = 5;
        S.MouseImgY = 5;
        // The hover writes the tool and the hit place into the mouse state, and a following press
        // acts on these.
        ToolMouseHover(Buff);
        return L;
    }
    // The window's part of a press, a move or a release at a window point.
    void Mouse(int32_t Event, int32_t X, int32_t Y, uint16_t Shift = ssLeft)
    {
        tImgToolState &S = *ImgToolStateGet();
        S.MouseEvent = Event;
        S.MouseImgX = X;
        S.MouseImgY = Y;
        S.KeyShiftState = Shift;
        S.MouseButton = mbLeft;
        // The pressed flag and the current type and group must be set before the handler runs, as
        // it reads them from the state.
        if (Event == mePress) {
            S.MousePressed = true;
            ImgToolGetCurrTypeGroup(Buff, 0, S.MouseToolType, S.MousePlgnGrp);
        }
        ToolMouseHandler(Buff);
        // Reset after the handler, which still has to see the release event with the button held.
        if (Event == meRelease) {
            S.MousePressed = false;
            S.MouseEvent = meIdle;
        }
    }

    TEventRecorder Events;
    TTestBuffers Buffers{Events};
    PImgBuffer Buff = nullptr;
    std::vector<std::pair<bool, TToolKind>> Saved;
};

TEST_F(ToolFrame, PickDistanceFollowsZoomAndComesBack)
{
    const int32_t L = New(ttLine);
    HitPlaces[ttLine] = 5;
    struct {
        double Zoom;
        int32_t Pick;
    } const Cases[] = {{0.5, 14}, {1, 7}, {2, 4}, {3, 3}, {4, 3}};
    // The distance is 7 divided by the zoom in whole pixels, but at least 3: 7 / 0.5 = 14, 7 / 2 =
    // 3.5 gives 4, and 7 / 4 = 1.75 is raised to 3. That keeps the reach about the same on the
    // screen.
    for (const auto &C : Cases) {
        SetZoom(C.Zoom);
        Seen.Picks.clear();
        int32_t Tool = -1;
        EXPECT_TRUE(ToolHitTestType(Buff, 0, ttLine, 10, 10, Tool)) << C.Zoom;
        EXPECT_EQ(Tool, L);
        EXPECT_EQ(ImgToolStateGet()->MouseToolPos, 5);
        EXPECT_EQ(Seen.Picks, std::vector<int32_t>{C.Pick}) << C.Zoom;
        EXPECT_EQ(ToolPickDistance, 7);
    }
    HitPlaces.clear();
    // Starts at 0, a valid index, so the -1 below shows that a miss overwrites it.
    int32_t Tool = 0;
    EXPECT_FALSE(ToolHitTestType(Buff, 0, ttLine, 10, 10, Tool));
    EXPECT_EQ(Tool, -1);
    EXPECT_EQ(ImgToolStateGet()->MouseToolPos, -1);
    EXPECT_EQ(ToolPickDistance, 7);
}

// A tool whose numbers leave the pixel range makes its kind's hit test
// raise: it is not under the mouse, and the walk goes on to the next tool.
int32_t RaisingTool = -1;

TEST_F(ToolFrame, AToolWhoseHitTestRaisesIsSkipped)
{
    const int32_t Broken = New(ttLine), Sound = New(ttLine);
    RaisingTool = Broken;
    // The other members keep their defaults, so the line kind has nothing but a hit test here.
    // TearDown brings the saved record back.
    ToolKindRegister(ttLine, {.HitTest = [](PImgBuffer, int32_t, int32_t Tool, int32_t, int32_t, TCanvas *,
                                            int32_t &Place) -> bool {
                                  if (Tool == RaisingTool)
                                      throw ERangeError();
                                  Place = 5;
                                  return true;
                              }});
    // At zoom 2 the distance is 4 during the walk, so the check for 7 below proves that it is
    // restored even though a hit test raised.
    SetZoom(2);
    int32_t Tool = -1;
    EXPECT_TRUE(ToolHitTestType(Buff, 0, ttLine, 10, 10, Tool));
    EXPECT_EQ(Tool, Sound);
    EXPECT_EQ(ImgToolStateGet()->MouseToolPos, 5);
    EXPECT_EQ(ToolPickDistance, 7);
    int32_t Place = -1;
    // Asked directly about the broken tool, the dispatch turns the exception into a plain miss and
    // still sets the place.
    EXPECT_FALSE(ToolKindHitTest(Buff, 0, Broken, 10, 10, Place));
    EXPECT_EQ(Place, hpNone);
}

TEST_F(ToolFrame, FirstVisibleToolOfTheTypeIsFound)
{
    const int32_t Hidden = New(ttCircle, false);
    const int32_t A = New(ttCircle), B = New(ttCircle);
    (void)B;
    // All three circles would answer a hit, so visibility and list order alone decide between
    // them.
    HitPlaces[ttCircle] = 9;
    int32_t Tool = -1;
    ASSERT_TRUE(ToolHitTestType(Buff, 0, ttCircle, 5, 5, Tool));
    EXPECT_EQ(Tool, A);
    EXPECT_NE(Tool, Hidden);
}

TEST_F(ToolFrame, TypesWithoutKindAndKindsThatNeedAWindow)
{
    const int32_t T = New(ttLine);
    // Each type tried here has a hit place, so a miss can come only from the dispatch and not from
    // the fake.
    HitPlaces = {{14, 1}, {15, 1}, {17, 1}, {18, 1}, {ttMetric, 1}};
    for (int32_t Type : {14, 15, 17, 18}) {
        // The line's type number is overwritten in its record to get a tool whose type has no
        // kind.
        ToolRecOf(Buff, 0, T).TypeTool = Type;
        int32_t Place = -5;
        EXPECT_FALSE(ToolKindHitTest(Buff, 0, T, 1, 1, Place)) << Type;
        EXPECT_EQ(Place, hpNone);
        EXPECT_FALSE(ToolKindKeyDown(Buff, 0, T, 37, false, false, false)) << Type;
        // The drag cursor is set first; finding the default afterwards shows that the call changed
        // it.
        MouseSetDrag();
        tImgToolState S;
        S.MouseToolType = Type;
        ToolKindSetCursor(Buff, 0, S);
        EXPECT_EQ(MouseScreenCursor(), crDefault) << Type;
    }
    const int32_t M = ImgToolFindMetric(Buff, 0);
    ASSERT_GE(M, 0);
    int32_t Place = 0;
    // The fake would report a hit for this type, but its kind asks for a canvas and the hit test
    // is not run.
    EXPECT_FALSE(ToolKindHitTest(Buff, 0, M, 1, 1, Place)); // no window, no canvas
    EXPECT_FALSE(ToolKindHitTest(Buff, 0, -1, 1, 1, Place));
    EXPECT_TRUE(Seen.Keys.empty());
}

TEST_F(ToolFrame, CursorAndKeysReachTheKindOfTheType)
{
    const int32_t L = New(ttLine);
    EXPECT_TRUE(ToolKindKeyDown(Buff, 0, L, 37, false, false, false));
    EXPECT_EQ(Seen.Keys, std::vector<int32_t>{ttLine});
    tImgToolState S;
    // One state is reused with the type changed, so the order of Seen.Cursors must match this list
    // exactly.
    for (int32_t Type : {ttMetric, ttLegend, ttLine, ttLineStripe, ttRectangle, ttPolygon, ttPolyline, ttEllipse,
                         ttMarker, ttCircle, ttDblCircle, ttSector, ttBlob, ttGrid, ttColorGrid, ttWaterMark}) {
        S.MouseToolType = Type;
        ToolKindSetCursor(Buff, 0, S);
    }
    EXPECT_EQ(Seen.Cursors, (std::vector<int32_t>{ttMetric, ttLegend, ttLine, ttLineStripe, ttRectangle, ttPolygon,
                                                  ttPolyline, ttEllipse, ttMarker, ttCircle, ttDblCircle, ttSector,
                                                  ttBlob, ttGrid, ttColorGrid, ttWaterMark}));
    Seen.Cursors.clear();
    S.MouseToolType = ttLine;
    ToolKindSetCursor(Buff, 1, S); // creating: the cursor stays
    EXPECT_TRUE(Seen.Cursors.empty());
    // Kinds without a cursor function: the dispatch falls back to the default cursor.
    for (int32_t Type : {ttCursor, ttStripe}) {
        MouseSetDrag();
        S.MouseToolType = Type;
        ToolKindSetCursor(Buff, 0, S);
        EXPECT_EQ(MouseScreenCursor(), crDefault) << Type;
    }
}

TEST_F(ToolFrame, HandlePoints)
{
    const int32_t S = New(ttStripe);
    // A stripe keeps its two borders in one point, 12 as X and 30 as Y. Its handles therefore come
    // out at (0, 12) and (0, 30).
    ImgToolSetDblPoint(Buff, 0, S, 0, 12, 30);
    const int32_t L = New(ttLine);
    ImgToolSetDblPoint(Buff, 0, L, 0, 10, 10);
    ImgToolSetDblPoint(Buff, 0, L, 1, 30, 10);
    // Parameter 1 is a distance from the first end: place 2 lies at 10 + 5 = 15 on this level
    // line. Place 10 is the middle, (10 + 30) / 2 = 20.
    ImgToolSetParam(Buff, 0, L, 1, 5);
    struct {
        int32_t Tool, Place;
        TPoint P;
    } const Cases[] = {{S, 1, {0, 12}}, {S, 5, {0, 30}}, {S, 3, {0, 0}},   {L, 5, {30, 10}},
                       {L, 10, {20, 10}}, {L, 2, {15, 10}}, {L, 7, {10, 10}}, {-1, 1, {0, 0}}};
    for (const auto &C : Cases) {
        int32_t X = -1, Y = -1;
        ToolGetHandlePoint(Buff, 0, C.Tool, X, Y, C.Place);
        EXPECT_EQ(TPoint({X, Y}), C.P) << C.Tool << " " << C.Place;
    }
}

TEST_F(ToolFrame, PickSegmentOfAPolygon)
{
    const int32_t P = New(ttPolygon);
    // Subtype 1 is a polygon with segments; the end of the test switches to 0 to show the
    // difference.
    ImgToolSetSubType(Buff, 0, P, 1);
    ImgToolSetDblPoints(Buff, 0, P, {{10, 10}, {40, 10}, {40, 40}, {10, 40}});
    struct {
        int32_t X, Y, Point, Segment;
    } const Cases[] = {
        {10, 25, 3, 1}, // the closing segment: the last point with the segment flag
        {25, 11, 0, 1}, // along the first segment
        {41, 11, 1, 0}, // the second point
        {11, 39, 3, 0}, // the last point, as the end of the third segment
    };
    // The pick is left in the tool itself, with iActPoint as the point and nShowMode as the
    // segment flag, and the point is also copied to the mouse state. A point wins over a segment
    // when both are near, as at (41, 11).
    for (const auto &C : Cases) {
        EXPECT_TRUE(ToolPickSegment(Buff, 0, P, C.X, C.Y)) << C.X << "," << C.Y;
        EXPECT_EQ(ImgToolGet(Buff, 0, P)->iActPoint, C.Point) << C.X << "," << C.Y;
        EXPECT_EQ(ImgToolGet(Buff, 0, P)->nShowMode, C.Segment) << C.X << "," << C.Y;
        EXPECT_EQ(ImgToolStateGet()->PolylinePntNum, C.Point);
    }
    // The middle of the square is 15 pixels from every side, beyond the pick distance of 7.
    EXPECT_FALSE(ToolPickSegment(Buff, 0, P, 25, 25));
    ImgToolSetSubType(Buff, 0, P, 0); // a free polygon has no segments to pick
    EXPECT_FALSE(ToolPickSegment(Buff, 0, P, 10, 25));
}

TEST_F(ToolFrame, SelectedGroupStopsAtTheBorder)
{
    const int32_t A = New(ttCircle), B = New(ttCircle), C = New(ttCircle);
    ImgToolSetDblPoint(Buff, 0, A, 0, 20, 20);
    ImgToolSetDblPoint(Buff, 0, B, 0, 40, 20);
    ImgToolSetDblPoint(Buff, 0, C, 0, 10, 10);
    for (int32_t T : {A, B, C})
        ImgToolSetParam(Buff, 0, T, 0, 5);
    ImgToolToggleSelect(Buff, 0, A);
    ImgToolToggleSelect(Buff, 0, B);
    // The selection moves as one block. The right edge of B is at 40 + 5 = 45 and may reach 63, so
    // the 100 asked for is cut to 18 for both circles: 20 becomes 38 and 40 becomes 58. The two
    // directions are limited apart, so the -3 goes through whole.
    EXPECT_TRUE(ToolLimitSelMove(Buff, 0, A, 100, -3));
    TRect R;
    ImgToolGetBoundRect(Buff, 0, B, R);
    EXPECT_EQ(R.Right, 63); // w - 1
    EXPECT_EQ(ImgToolGet(Buff, 0, A)->DblCoord[0], (TDoublePoint{38, 17}));
    EXPECT_EQ(ImgToolGet(Buff, 0, B)->DblCoord[0], (TDoublePoint{58, 17}));
    EXPECT_EQ(ImgToolGet(Buff, 0, C)->DblCoord[0], (TDoublePoint{10, 10})); // not selected
    // A move led by a tool outside the selection is refused.
    EXPECT_FALSE(ToolLimitSelMove(Buff, 0, C, 1, 1));
    Buff->bIsFFTMode = true; // a locked centre
    EXPECT_FALSE(ToolLimitSelMove(Buff, 0, A, -1, 0));
    // The same position as before: the refused move left the selected circle in place.
    EXPECT_EQ(ImgToolGet(Buff, 0, A)->DblCoord[0], (TDoublePoint{38, 17}));
}

TEST_F(ToolFrame, ScaleBarTakesThePressWithoutAnEdit)
{
    // The fixture lets this kind ask for a canvas, which would keep it from being hit here. A copy
    // of the record is registered with that flag off.
    ToolKindRegister(ttMetric, [] {
        TToolKind K = *ToolKindFind(ttMetric);
        K.HitNeedsCanvas = false;
        return K;
    }());
    const int32_t M = ImgToolFindMetric(Buff, 0);
    ImgToolSetVisible(Buff, 0, M, true);
    ImgToolSetCurrType(Buff, 0, ttLine, -1);
    New(ttLine);
    // Both types answer a hit at the press point, so the result shows that the scale bar is asked
    // before the current type.
    HitPlaces = {{ttMetric, 9}, {ttLine, 5}};
    Mouse(mePress, 10, 10);
    EXPECT_EQ(ImgToolStateGet()->MouseToolType, ttMetric);
    EXPECT_EQ(ImgToolStateGet()->MouseToolInd, M);
    // The press only captures the mouse; the kind's edit first runs with the move that follows.
    EXPECT_TRUE(ImgToolStateGet()->MouseCaptureMode);
    EXPECT_TRUE(Seen.Edits.empty());
    Mouse(meMove, 12, 10);
    EXPECT_EQ(Seen.Edits, (std::vector<std::pair<int32_t, int32_t>>{{ttMetric, 2}}));
}

TEST_F(ToolFrame, WaterMarkWinsOverTheLegend)
{
    int32_t L = -1, W = -1;
    ImgToolFindNext(Buff, 0, ttLegend, -1, L);
    if (!ImgToolFindNext(Buff, 0, ttWaterMark, -1, W))
        W = ImgToolCreate(Buff, 0, ttWaterMark, 0);
    ASSERT_GE(L, 0);
    ASSERT_GE(W, 0);
    ImgToolSetVisible(Buff, 0, L, true);
    ImgToolSetVisible(Buff, 0, W, true);
    ImgToolSetCurrType(Buff, 0, ttLine, -1);
    HitPlaces = {{ttLegend, 9}, {ttWaterMark, 9}};
    // Half zoom makes the two pick distances differ, 7 against 7 / 0.5 = 14, so the record tells
    // which test used which.
    SetZoom(0.5);
    Mouse(mePress, 10, 10);
    EXPECT_EQ(ImgToolStateGet()->MouseToolType, ttWaterMark);
    EXPECT_EQ(ImgToolStateGet()->MouseToolInd, W);
    // The legend is tested at the plain pick distance, the water mark at
    // the zoomed one.
    EXPECT_EQ(Seen.Picks, (std::vector<int32_t>{7, 14}));
    EXPECT_EQ(Seen.Edits, (std::vector<std::pair<int32_t, int32_t>>{{ttWaterMark, 1}}));
    // With the water mark out of the way the same press falls through to the legend, which shows
    // that the legend was reachable all along.
    HitPlaces.erase(ttWaterMark);
    Mouse(meRelease, 10, 10);
    Seen.Edits.clear();
    Mouse(mePress, 10, 10);
    EXPECT_EQ(ImgToolStateGet()->MouseToolInd, L);
    EXPECT_EQ(Seen.Edits, (std::vector<std::pair<int32_t, int32_t>>{{ttLegend, 1}}));
}

TEST_F(ToolFrame, CtrlClickTogglesSelectionOnceAndDoesNotDrag)
{
    // The rule belongs to the frame and has to hold for each of these kinds alike.
    for (int32_t Type : {ttBlob, ttLine, ttStripe}) {
        const int32_t T = New(Type);
        ImgToolSetCurrType(Buff, 0, Type, -1);
        tImgToolState &S = *ImgToolStateGet();
        HitPlaces = {{Type, 9}};
        S.MouseImgX = 5;
        S.MouseImgY = 5;
        // The press acts on the tool the hover found, so the hover must come first.
        ToolMouseHover(Buff);
        ASSERT_EQ(S.MouseToolInd, T) << Type;
        Mouse(mePress, 5, 5, ssCtrl | ssLeft);
        EXPECT_TRUE(ImgToolGetSelect(Buff, 0, T)) << Type;
        // Without capture the following moves drag nothing. The hit place is still stored in the
        // tool.
        EXPECT_FALSE(S.MouseCaptureMode) << Type;
        EXPECT_EQ(ImgToolGet(Buff, 0, T)->Hitplace, 9);
        Mouse(meRelease, 5, 5);
        // A plain press on the same tool captures the mouse and makes the tool active.
        Mouse(mePress, 5, 5, ssLeft);
        EXPECT_TRUE(S.MouseCaptureMode) << Type;
        EXPECT_TRUE(ImgToolGetActive(Buff, 0, T)) << Type;
        Mouse(meRelease, 5, 5);
    }
}

// Click one circle, Ctrl+click another: the second joins the selection every
// time, also when a selection was left behind (an Undo brings back the one of
// its snapshot). A plain press on a selected tool keeps the selection whole.
TEST_F(ToolFrame, APlainPressOutsideTheSelectionStartsItAnew)
{
    const int32_t A = New(ttCircle), B = New(ttCircle), C = New(ttCircle);
    ImgToolSetCurrType(Buff, 0, ttCircle, -1);
    HitPlaces = {{ttCircle, 2}};
    tImgToolState &S = *ImgToolStateGet();
    const auto Click = [&](int32_t Tool, uint16_t Shift) {
        // The index is set by hand because every circle answers a hit here, and a real hover would
        // always find A.
        S.MouseToolInd = Tool; // as the hover over it found it
        Mouse(mePress, 5, 5, Shift);
        Mouse(meRelease, 5, 5, Shift);
    };
    const auto Selected = [&] {
        std::vector<int32_t> R;
        for (int32_t T : {A, B, C})
            if (ImgToolGetSelect(Buff, 0, T))
                R.push_back(T);
        return R;
    };
    for (const bool LeftSelected : {false, true}) {
        ImgToolSelectAll(Buff, 0, false);
        // In the second round B is already selected. If the plain press on A did not clear that,
        // the Ctrl+click on B would switch it off instead of adding it.
        if (LeftSelected)
            ImgToolToggleSelect(Buff, 0, B);
        Click(A, ssLeft);
        EXPECT_TRUE(ImgToolGetActive(Buff, 0, A));
        EXPECT_TRUE(Selected().empty()) << LeftSelected;
        Click(B, ssCtrl | ssLeft);
        EXPECT_EQ(Selected(), (std::vector<int32_t>{B})) << LeftSelected;
        Click(C, ssCtrl | ssLeft);
        EXPECT_EQ(Selected(), (std::vector<int32_t>{B, C})) << LeftSelected;
    }
    // B belongs to the selection, so the press makes it active and leaves C selected too.
    Click(B, ssLeft);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{B, C}));
    EXPECT_TRUE(ImgToolGetActive(Buff, 0, B));
    // Shift with the press has the kinds' own meanings: the selection stays.
    Click(A, ssShift | ssLeft);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{B, C}));
}

TEST_F(ToolFrame, CreationTakesTheCentreOfALockedImage)
{
    // The image is marked as centred and the buffer's lock is on; the creation then starts from
    // the image centre, 64 / 2 and 48 / 2.
    Buff->ImgArr[0].FileHdrImg.Flags |= fhiFFTCentred;
    Buff->bCenterLocked = 1;
    int32_t CX = 0, CY = 0;
    ImgGetCenter(Buff, 0, CX, CY);
    ASSERT_EQ((TPoint{CX, CY}), (TPoint{32, 24}));
    tImgToolState &S = *ImgToolStateGet();
    struct {
        int32_t Type, Mode;
    } const Cases[] = {{ttCircle, 1}, {ttLineStripe, 1}, {ttMarker, 2}, {ttLine, 1}, {ttSector, 3}};
    for (const auto &C : Cases) {
        ImgToolSetCurrType(Buff, 0, C.Type, -1);
        ToolStartCreate(Buff, 0, C.Type);
        // The press lies 30 and 40 pixels from the centre, so its distance is exactly 50, the
        // number the circle and line stripe checks below rest on.
        Mouse(mePress, 32 + 30, 24 + 40);
        const int32_t T = S.MouseToolInd;
        ASSERT_EQ(ImgToolGetType(Buff, 0, T), C.Type);
        const TToolImg &R = *ImgToolGet(Buff, 0, T);
        int32_t Mode = -1, NewType = -1, NewSub = -1;
        ImgGetToolMode(Buff, 0, Mode, NewType, NewSub);
        EXPECT_EQ(Mode, C.Mode) << C.Type;
        EXPECT_TRUE(R.IsCreating);
        EXPECT_TRUE(R.Visible);
        EXPECT_EQ(S.MouseToolPos, hpNewToolEnd);
        // The marker is the exception: it goes where the mouse is pressed, not to the centre.
        const TDoublePoint First = C.Type == ttMarker ? TDoublePoint{62, 64} : TDoublePoint{32, 24};
        EXPECT_EQ(R.DblCoord[0], First) << C.Type;
        if (C.Type == ttCircle) {
            EXPECT_DOUBLE_EQ(R.Params[0], 50);
        }
        if (C.Type == ttLineStripe) {
            // The distance of 50 is spread over three parameters in equal steps, at one third, two
            // thirds and the whole.
            EXPECT_DOUBLE_EQ(R.Params[1], 50.0 / 3);
            EXPECT_DOUBLE_EQ(R.Params[2], 100.0 / 3);
            EXPECT_DOUBLE_EQ(R.Params[3], 50);
        }
        if (C.Type == ttLine || C.Type == ttSector) {
            EXPECT_EQ(R.DblCoord[1], (TDoublePoint{62, 64}));
        }
        Mouse(meRelease, 62, 64);
        // Ends the creation, so that the next kind does not start within the steps of this one.
        ImgSetToolMode(Buff, 0, tmNone, -1, -1);
    }
}

TEST_F(ToolFrame, CreationOfAPlainImageAndItsFailure)
{
    tImgToolState &S = *ImgToolStateGet();
    ImgToolSetCurrType(Buff, 0, ttRectangle, -1);
    ToolStartCreate(Buff, 0, ttRectangle);
    EXPECT_EQ(MouseScreenCursor(), crDrag); // no window: the creation cursor is the drag cursor
    SetZoom(2);
    // Window points are divided by the zoom and cut down to whole pixels: 21 / 2 = 10.5 gives 10
    // and 11 / 2 = 5.5 gives 5.
    Mouse(mePress, 21, 11);
    const int32_t R = S.MouseToolInd;
    ASSERT_EQ(ImgToolGetType(Buff, 0, R), ttRectangle);
    EXPECT_EQ(ImgToolGet(Buff, 0, R)->DblCoord[0], (TDoublePoint{10, 5}));
    // The rectangle starts without size, both corners at the press; the edit that follows in the
    // same press gets to shape it.
    EXPECT_EQ(ImgToolGet(Buff, 0, R)->DblCoord[1], (TDoublePoint{10, 5}));
    EXPECT_EQ(Seen.Edits, (std::vector<std::pair<int32_t, int32_t>>{{ttRectangle, 1}}));
    Mouse(meRelease, 21, 11);
    // A second scale bar cannot be made: creation ends.
    ImgToolSetCurrType(Buff, 0, ttLine, -1);
    // The waiting state is set directly, because the image already has its scale bar. The press
    // then cannot make the tool, and the mode must not stay waiting.
    ImgSetToolMode(Buff, 0, tmCreateWait, ttMetric, -1);
    Mouse(mePress, 4, 4);
    int32_t Mode = -1, NewType = -1, NewSub = -1;
    ImgGetToolMode(Buff, 0, Mode, NewType, NewSub);
    EXPECT_EQ(Mode, tmNone);
}

// A polygon is made press by press, which the new images of a running series
// would cut: in a one-window buffer it is not started then; other kinds are.
TEST_F(ToolFrame, NoPolygonIsStartedWhileASeriesRunsInOneWindow)
{
    tImgToolState &S = *ImgToolStateGet();
    const auto SavedHook = ToolAcqSeriesRunningHook;
    // Static, so the lambda below can read it without a capture.
    static bool Running;
    Running = true;
    ToolAcqSeriesRunningHook = [] { return Running; };
    Buff->flgSingleForm = 1;
    // Gives the type of the tool the state points to after the press, then ends the creation so
    // each call starts from the normal mode.
    const auto Press = [&](int32_t Type) {
        ImgToolSetCurrType(Buff, 0, Type, -1);
        ToolStartCreate(Buff, 0, Type);
        Mouse(mePress, 21, 11);
        const int32_t Made = ImgToolGetType(Buff, 0, S.MouseToolInd);
        Mouse(meRelease, 21, 11);
        ImgSetToolMode(Buff, 0, tmNone, -1, -1);
        return Made;
    };
    // Tested as not a polygon, since the state may point to no tool or to another one when nothing
    // is made.
    EXPECT_NE(Press(ttPolygon), ttPolygon);
    int32_t Mode = -1, NewType = -1, NewSub = -1;
    ImgGetToolMode(Buff, 0, Mode, NewType, NewSub);
    EXPECT_EQ(Mode, tmNone);
    EXPECT_EQ(Press(ttRectangle), ttRectangle);
    // From here each condition is lifted alone: first the single window, then the running series.
    // Either one is enough to allow the polygon.
    Buff->flgSingleForm = 0;
    EXPECT_EQ(Press(ttPolygon), ttPolygon);
    Buff->flgSingleForm = 1;
    Running = false;
    EXPECT_EQ(Press(ttPolygon), ttPolygon);
    // The hook is a global, so the one found at the start goes back.
    ToolAcqSeriesRunningHook = SavedHook;
}

TEST_F(ToolFrame, EventsOfADrag)
{
    const int32_t L = LineUnderMouse();
    ASSERT_EQ(ImgToolStateGet()->MouseToolInd, L);
    // Drops the events of the hover, so those below come from the drag alone.
    Events.Delivered();
    Mouse(mePress, 5, 5);
    Mouse(meMove, 6, 5);
    Mouse(meMove, 7, 5);
    Mouse(meRelease, 7, 5);
    // Taken before Delivered is called, so the dragging events are counted among what was sent by
    // then. The redraw and the render are looked for in what Delivered gives.
    const auto Sent = Events.Take();
    int32_t Dragging = 0;
    for (const TRecEvent &E : Sent)
        Dragging += E.Id == EvtWndToolDragging;
    // Two moves give two events; the press and the release add none.
    EXPECT_EQ(Dragging, 2); // sent at once on every move
    const auto Ids = EventIds(Events.Delivered());
    EXPECT_NE(std::find(Ids.begin(), Ids.end(), EvtWndRedrawOverlay), Ids.end());
    EXPECT_NE(std::find(Ids.begin(), Ids.end(), EvtWndRender), Ids.end());
    // The drag also marks the image as changed.
    EXPECT_TRUE(Buff->ImgArr[0].OprHdrImg.bIsImgChanged);
}

TEST_F(ToolFrame, AnEditEndsWithTheStepsItAnswersInTheirOrder)
{
    const int32_t L = LineUnderMouse();
    ASSERT_EQ(ImgToolStateGet()->MouseToolInd, L);
    // The closing steps in the order in which their events must come out.
    const std::vector<intptr_t> All = {EvtWndToolReleased, EvtWndRedrawOverlay, EvtBufToolChanging, EvtBufToolChanged,
                                       EvtBufToolsChanged};
    int32_t ReleasedType = -1, ReleasedTool = -1;
    // Keeps the closing events in their order, drops all others, and notes the tool type and index
    // that the release event carries.
    const auto Ends = [&] {
        std::vector<intptr_t> V;
        for (const TRecEvent &E : Events.Delivered()) {
            if (std::find(All.begin(), All.end(), E.Id) != All.end())
                V.push_back(E.Id);
            if (E.Id == EvtWndToolReleased) {
                ReleasedType = int32_t(E.P3);
                ReleasedTool = int32_t(E.P4);
            }
        }
        return V;
    };
    // Each edit now asks for every closing step.
    Seen.Steps = tmeAll;
    Mouse(1, 5, 5);
    Events.Delivered();
    Mouse(2, 6, 5);
    // The expected list leaves out the first entry, the release.
    EXPECT_EQ(Ends(), std::vector<intptr_t>(All.begin() + 1, All.end())) << "a move has no release to tell";
    Mouse(3, 6, 5);
    EXPECT_EQ(Ends(), All);
    EXPECT_EQ(ReleasedType, ttLine);
    EXPECT_EQ(ReleasedTool, L);
    // An edit that ends on its own gets none of the steps.
    Seen.Steps = 0;
    Mouse(1, 5, 5);
    // Clears what the press caused, so that the next check sees the move and the release alone.
    Events.Delivered();
    Mouse(2, 6, 5);
    Mouse(3, 6, 5);
    EXPECT_TRUE(Ends().empty());
}

TEST_F(ToolFrame, CursorFollowsADragWithCursorCapture)
{
    const int32_t L = New(ttLine);
    const int32_t C = CursorTool();
    ASSERT_GE(C, 0);
    ImgToolSetVisible(Buff, 0, C, true);
    ImgToolSetCurrType(Buff, 0, ttLine, -1);
    HitPlaces = {{ttLine, 10}};
    tImgToolState &S = *ImgToolStateGet();
    S.CursorCaptureMode = true;
    // The line is put under the mouse by hand, with no hover, because the visible Cursor is part
    // of this test.
    S.MouseToolInd = L;
    S.MouseToolPos = 10;
    Mouse(mePress, 5, 5);
    Events.Delivered();
    Mouse(meMove, 90, 7); // beyond the right border
    // The Cursor is held inside the image, at 64 - 1 = 63, while the capture point below keeps the
    // mouse's real position of 90.
    EXPECT_EQ(ImgToolGet(Buff, 0, C)->DblCoord[0], (TDoublePoint{63, 7}));
    EXPECT_EQ(S.MouseCaptureX, 90);
    const auto Ids = EventIds(Events.Delivered());
    EXPECT_NE(std::find(Ids.begin(), Ids.end(), EvtBufMagnifierRefresh), Ids.end());
}

TEST_F(ToolFrame, HoverOverNothingGivesTheDefaultCursor)
{
    New(ttLine);
    ImgToolSetCurrType(Buff, 0, ttLine, -1);
    // Starts from another cursor, so that the default found below must have been set by the hover.
    MouseSetDrag();
    tImgToolState &S = *ImgToolStateGet();
    ToolMouseHover(Buff);
    EXPECT_EQ(MouseScreenCursor(), crDefault);
    HitPlaces = {{ttLine, 5}};
    ToolMouseHover(Buff);
    EXPECT_EQ(Seen.Cursors, std::vector<int32_t>{ttLine});
    EXPECT_EQ(S.MouseToolPos, 5);
    // Without a button or a creation under way the handler reports that it did nothing.
    EXPECT_FALSE(ToolMouseHandler(Buff)); // no button, normal mode
}

TEST_F(ToolFrame, UndoAndRedoGiveBackTheStreamOfTheList)
{
    // Writes the tool list as a file would hold it. Comparing these bytes covers everything that
    // is written and not just single members.
    auto Stream = [&] {
        QByteArray Bytes;
        QBuffer Dev(&Bytes);
        Dev.open(QIODevice::WriteOnly);
        int32_t Written = 0;
        ImgToolWriteFile(Buff, 0, {}, Dev, Written);
        return Bytes;
    };
    const int32_t L = New(ttLine);
    // A snapshot is pushed after each change, never before it. The newest one is thus the present
    // state, and the first Undo goes to the one before.
    ToolHistoryPush(Buff, 0);
    const QByteArray B0 = Stream();
    ImgToolSetDblPoint(Buff, 0, L, 1, 40, 30);
    ToolHistoryPush(Buff, 0);
    const QByteArray B1 = Stream();
    New(ttCircle); // a longer list
    ToolHistoryPush(Buff, 0);
    const QByteArray B2 = Stream();
    // If two states gave the same bytes, the comparisons below would pass even when Undo did
    // nothing.
    ASSERT_NE(B0, B1);
    ASSERT_NE(B1, B2);
    // This step has to shorten the list again, and the two Redos have to bring the circle back.
    ToolHistoryUndo(Buff, 0);
    EXPECT_EQ(Stream(), B1);
    ToolHistoryUndo(Buff, 0);
    EXPECT_EQ(Stream(), B0);
    ToolHistoryRedo(Buff, 0);
    ToolHistoryRedo(Buff, 0);
    EXPECT_EQ(Stream(), B2);
    ToolHistoryRedo(Buff, 0); // at the last snapshot: nothing
    EXPECT_EQ(Stream(), B2);
}

TEST_F(ToolFrame, CursorCodesWithoutAWindow)
{
    struct {
        int32_t Code;
        int16_t Screen;
    } const Cases[] = {{1, crDrag}, {2, crDrag}, {3, crDrag}, {4, crDrag},  {5, crDefault},
                       {6, crDefault}, {8, crDefault}, {100, crDefault}, {200, crDefault}, {0, crDefault}};
    for (const auto &C : Cases) {
        // The hand cursor is set before every code, so a code that left the cursor alone would be
        // noticed.
        MouseSetCursor(crHandPoint);
        ToolSetCursor(Buff, 0, C.Code);
        EXPECT_EQ(MouseScreenCursor(), C.Screen) << C.Code;
    }
    MouseSetCursor(crHandPoint);
    // A code outside the known ones keeps the cursor, unlike 0, which gives the default.
    ToolSetCursor(Buff, 0, 99);
    EXPECT_EQ(MouseScreenCursor(), crHandPoint);
}

} // namespace
