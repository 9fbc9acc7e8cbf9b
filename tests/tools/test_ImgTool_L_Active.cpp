/*
 * Checks what a user does with tools on an image: stepping to another one, drawing and ending it,
 * deleting it, editing the points of a Polyline, changing the order, and switching flags in bulk.
 * Many of the calls take no tool index and find their tool through the current type, so tests
 * choose it with ImgToolSetCurrTypeGroup first. Drawing also depends on the tool mode of the image
 * and on the IsCreating mark of the tool, which tests set by hand to stand in for an unfinished
 * drawing. Results are read from the records, and notices from Posted() and Sent, where their
 * order matters.
 */
#include "tools/ImgTool_L.h"

#include "MessageBoxDriver.h"
#include "MessageCatcher.h"
#include "ToolFixture.h"
#include "core/Metric_H.h"
#include "core/ProgOptions_H.h"
#include "imagebuffer/ImgMetric_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagewindow/ImgWnd_U.h"

namespace {

std::vector<TDoublePoint> PolyPts(std::initializer_list<TDoublePoint> L) { return L; }

// One row for the tests that insert or delete a Polyline point. A row with an empty After
// describes a refused call, which must leave both the points and the event queue alone.
struct TPointCase {
    const char *Name;
    std::vector<TDoublePoint> Points;
    // Act goes to iActPoint and may lie outside the points on purpose. ShowMode goes to nShowMode,
    // where 1 is the segment display.
    int32_t Act, ShowMode;
    std::vector<TDoublePoint> After; // empty: unchanged
    int32_t ActAfter;
};

class ToolActive : public ToolFixture {
public:
    // A fresh image with a broken Polyline set up as the case says; the
    // events so far delivered. Returns the tool, Img the image.
    int32_t PolylineOf(const TPointCase &C, int32_t &Img)
    {
        // The case gets a fresh image, so its history of steps starts empty and the size checked
        // afterwards counts this one edit.
        Buff.ImgArr.clear();
        Img = AddImage(40, 30);
        const int32_t T = Create(Img, ttPolyline, 0);
        Tool(Img, T).DblCoord = C.Points;
        Tool(Img, T).iActPoint = C.Act;
        Tool(Img, T).nShowMode = C.ShowMode;
        // Creation posts events of its own. They are dropped so that an empty queue proves a
        // refused edit.
        ClearEvents();
        return T;
    }
};

// ---------------------------------------------------------------------------
// Stepping the active tool, creation for the user and its end

TEST_F(ToolActive, StepsWrapThroughTheToolsOfTheCurrentType)
{
    const int32_t I = AddImage(40, 30);
    // Lines at 1, 4 and 6 among other tools.
    for (int32_t T : {ttRectangle, ttLine, ttCircle, ttCircle, ttLine, ttCircle, ttLine})
        Create(I, T);
    ImgToolSetCurrTypeGroup(&Buff, I, ttLine, -1);
    ImgToolActivate(&Buff, I, 6);
    // Index 6 is the last Line, so the step goes round to the first, at 1. The other types in
    // between are not visited.
    ImgToolActivateNext(&Buff, I);
    EXPECT_NE(Tool(I, 1).Active, 0);
    EXPECT_EQ(Tool(I, 6).Active, 0);
    ImgToolActivatePrev(&Buff, I);
    EXPECT_NE(Tool(I, 6).Active, 0);
    // From 6 back to 4, past the Circle at 5.
    ImgToolActivatePrev(&Buff, I);
    EXPECT_NE(Tool(I, 4).Active, 0);
    // One tool of the type: nothing moves, nothing is posted.
    ImgToolSetCurrTypeGroup(&Buff, I, ttRectangle, -1);
    ClearEvents();
    ImgToolActivateNext(&Buff, I);
    EXPECT_TRUE(Posted().empty());
}

TEST_F(ToolActive, CreateNewShowsActivatesAndArmsCreation)
{
    const int32_t I = AddImage(40, 30);
    Create(I, ttLine);
    ImgToolSetCurrTypeGroup(&Buff, I, ttLine, -1);
    ClearEvents();
    // With -1 for both the type and the sub-type, the new tool takes those current on the image.
    const int32_t T = ImgToolCreateNew(&Buff, I, -1, -1);
    ASSERT_EQ(T, 1);
    EXPECT_NE(Tool(I, 0).Visible, 0); // the whole type is shown
    EXPECT_NE(Tool(I, 1).Visible, 0);
    EXPECT_NE(Tool(I, 1).Active, 0);
    EXPECT_EQ(Tool(I, 0).Active, 0);
    int32_t Mode = 0, Type = 0, Sub = 0;
    // The call arms the creation and does not start it: the mode is the waiting one, and the type
    // to draw is kept with it.
    ImgGetToolMode(&Buff, I, Mode, Type, Sub);
    EXPECT_EQ(Mode, tmCreateWait);
    EXPECT_EQ(Type, ttLine);
    const std::vector<intptr_t> Ids = PostedIds();
    // Creation and showing post further events around these two, so they are looked for and the
    // queue is not compared as a whole.
    EXPECT_NE(std::find(Ids.begin(), Ids.end(), intptr_t(EvtWndToolModeChanged)), Ids.end());
    EXPECT_NE(std::find(Ids.begin(), Ids.end(), intptr_t(EvtBufToolsChanged)), Ids.end());
    // Refused creation: -1 and the mode stays.
    Create(I, ttCursor);
    // The Cursor exists already and may not repeat, and the refusal is passed on as -1.
    EXPECT_EQ(ImgToolCreateNew(&Buff, I, ttCursor, -1), -1);
}

TEST_F(ToolActive, PolygonsTakeTheirGroupAndItsColour)
{
    const int32_t I = AddImage(40, 30);
    // A Polygon asked for with group 2 and a Polyline of the current group.
    // (Polygons of fewer than two points are freed by the next creation.)
    const int32_t P = Create(I, ttPolygon, 2);
    Tool(I, P).DblCoord = PolyPts({{1, 1}, {5, 5}});
    // The last argument of Create means the group for a Polygon, so it is stored in GroupIndex and
    // leaves SubType at 0.
    EXPECT_EQ(Tool(I, P).GroupIndex, 2);
    EXPECT_EQ(Tool(I, P).SubType, 0); // the kind: chosen while drawing
    EXPECT_EQ(Tool(I, P).Color, 0x0000FFu);
    ImgToolSetCurrTypeGroup(&Buff, I, ttPolygon, 5);
    // No group is passed, so the current group 5, set one line above, is used together with its
    // colour.
    const int32_t L = ImgToolCreateNew(&Buff, I, ttPolyline, -1);
    EXPECT_EQ(Tool(I, L).GroupIndex, 5);
    EXPECT_EQ(Tool(I, L).Color, 0xFFFF00u);
    // Two points keep this Polyline from being freed when the next tool is created.
    Tool(I, L).DblCoord = PolyPts({{1, 1}, {5, 5}});
    EXPECT_EQ(Tool(I, Create(I, ttPolygon, 9)).Color, 0x00FFFFu); // no such group

    // Showing a group compares the group, not the kind.
    Tool(I, P).SubType = 5; // a kind number equal to the other group
    // The Polygon has group 2 and kind 5. Had the kind been compared, this call would have shown
    // it.
    ImgToolSetTypeVisible(&Buff, I, ttPolygon, 5, true);
    EXPECT_EQ(Tool(I, P).Visible, 0);
    ImgToolSetTypeVisible(&Buff, I, ttPolygon, 2, true);
    EXPECT_NE(Tool(I, P).Visible, 0);
    EXPECT_TRUE(ImgToolIsTypeVisible(&Buff, I, ttPolygon, 2));
}

// One unfinished drawing and what is left of it when creation ends.
struct TEndCase {
    const char *Name;
    int32_t Type;
    int32_t Points;
    // For a Polyline 0 is the broken kind and 1 the flexible one, which decides whether the last
    // point is dropped.
    int32_t NewSub; // the image's new sub-type
    int32_t Left;   // points left, -1 when deleted
};

// Ending creation drops the last point of a Polygon or broken Polyline: 4 points become 3, while 2
// become 1, too few, and the tool is deleted. A flexible Polyline keeps its points. Other types,
// such as Line and Circle, have no valid half-drawn form and are removed.
TEST_F(ToolActive, EndingCreationFinishesPolygonsAndRemovesTheRest)
{
    const std::vector<TEndCase> Cases = {
        {"polygon of 2: one real point", ttPolygon, 2, 0, -1},
        {"polygon of 4 keeps 3", ttPolygon, 4, 0, 3},
        {"flexible polyline keeps both", ttPolyline, 2, 1, 2},
        {"broken polyline of 2 goes", ttPolyline, 2, 0, -1},
        {"half-drawn line goes", ttLine, 3, -1, -1},
        {"half-drawn circle goes", ttCircle, 2, -1, -1},
    };
    for (const TEndCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        Buff.ImgArr.clear();
        const int32_t I = AddImage(40, 30);
        // The Cursor stays whatever happens to the drawn tool, so the list has 1 entry after a
        // deletion and 2 otherwise.
        Create(I, ttCursor);
        const int32_t T = Create(I, C.Type, C.Type == ttPolyline ? 0 : -1);
        // Brings the tool to the number of points in the row. Points it already has are kept, and
        // only added ones get (3, 4).
        Tool(I, T).DblCoord.resize(size_t(C.Points), TDoublePoint{3, 4});
        // The mark on the tool and the mode of the image set below are both needed. The next test
        // shows that the mode alone does not count as an unfinished drawing.
        Tool(I, T).IsCreating = true;
        ImgToolSetCurrTypeGroup(&Buff, I, C.Type, -1);
        // The kind is passed on here as the new sub-type of the image, while the tool itself was
        // created as broken.
        ImgSetToolMode(&Buff, I, tmCreating, -1, C.NewSub);
        ClearEvents();
        EXPECT_TRUE(ImgToolEndCreate(&Buff, I, true));
        int32_t Mode = -1, NT = 0, NS = 0;
        ImgGetToolMode(&Buff, I, Mode, NT, NS);
        // The mode goes back to none whether the tool was kept or deleted.
        EXPECT_EQ(Mode, tmNone);
        if (C.Left < 0) {
            EXPECT_EQ(List(I).size(), 1u);
        } else {
            ASSERT_EQ(List(I).size(), 2u);
            EXPECT_EQ(Tool(I, T).DblCoord.size(), size_t(C.Left));
            EXPECT_FALSE(Tool(I, T).IsCreating);
        }
        // Sent at once: the end of creation, then the redraw.
        ASSERT_GE(Sent.size(), 2u);
        // Counted from the end, because a deletion may send notices of its own before these two.
        EXPECT_EQ(Sent[Sent.size() - 2], OnWnd({EvtWndToolCreateEnded, B(), I, 0, 0}));
        EXPECT_EQ(Sent.back(), OnWnd({EvtWndRender, B(), I, 0, 0}));
    }
}

TEST_F(ToolActive, EndingCreationWithoutAnUnfinishedToolOnlyResetsTheMode)
{
    const int32_t I = AddImage(40, 30);
    Create(I, ttLine);
    ImgToolSetCurrTypeGroup(&Buff, I, ttLine, -1);
    // The waiting mode means that creation is armed but no tool has been started, so there is
    // nothing to finish or remove.
    ImgSetToolMode(&Buff, I, tmCreateWait, ttLine, -1);
    EXPECT_FALSE(ImgToolEndCreate(&Buff, I, true));
    int32_t Mode = -1, NT = 0, NS = 0;
    ImgGetToolMode(&Buff, I, Mode, NT, NS);
    // The false answer tells that no drawing was ended, yet the mode has been reset all the same.
    EXPECT_EQ(Mode, tmNone);
    EXPECT_EQ(List(I).size(), 1u);
    ImgSetToolMode(&Buff, I, tmCreating, -1, -1); // drawing, but the tool is not creating
    EXPECT_FALSE(ImgToolEndCreate(&Buff, I, true));
    EXPECT_EQ(List(I).size(), 1u);
    // Neither call ended a drawing, so no end of creation and no redraw was announced.
    EXPECT_TRUE(Sent.empty());
    EXPECT_FALSE(ImgToolEndCreate(&Buff, 7, true));
}

TEST_F(ToolActive, DeleteActiveRemovesTheActiveToolOfTheCurrentType)
{
    const int32_t I = AddImage(40, 30);
    Create(I, ttCursor);
    // Polygons of fewer than two points are freed by the next creation.
    Tool(I, Create(I, ttPolygon, 0)).DblCoord = PolyPts({{1, 1}, {5, 5}, {9, 1}});
    const int32_t P2 = Create(I, ttPolygon, 0);
    // Three points make a complete Polygon, so it is deleted for being active and not for being
    // too short.
    Tool(I, P2).DblCoord = PolyPts({{1, 1}, {5, 5}, {9, 1}});
    ImgToolSetCurrTypeGroup(&Buff, I, ttPolygon, -1);
    ClearEvents();
    ImgToolDeleteActive(&Buff, I);
    // The entry itself is gone, unlike a free slot, so the remaining Polygon is the last of two.
    ASSERT_EQ(List(I).size(), 2u);
    EXPECT_EQ(Tool(I, 1).TypeTool, ttPolygon);
    const std::vector<TToolEvent> Posts = Posted();
    // The change notice still names the index the tool had, although no tool stands there any
    // more. A receiver must check it before use.
    const std::vector<TToolEvent> Want = {{EvtBufToolChanged, B(), I, P2, 0},
                                         OnWnd({EvtWndRender, B(), I, 0, 0})};
    // Only the last two posts are compared, as the deletion may post others before them.
    EXPECT_EQ(std::vector<TToolEvent>(Posts.end() - 2, Posts.end()), Want);
    EXPECT_EQ(Sent.back(), OnWnd({EvtWndToolCreateEnded, B(), I, 0, 0}));

    // A Line being drawn: its creation ends and nothing more is deleted.
    Create(I, ttLine);
    const int32_t L = Create(I, ttLine);
    // Marks the second, active Line as unfinished. The first one is complete and must survive.
    Tool(I, L).IsCreating = true;
    ImgToolSetCurrTypeGroup(&Buff, I, ttLine, -1);
    ImgSetToolMode(&Buff, I, tmCreating, -1, -1);
    ImgToolDeleteActive(&Buff, I);
    int32_t N = 0;
    ImgToolCount(&Buff, I, ttLine, -1, N);
    // One of two Lines is left. If the call had gone on to delete the active tool after ending the
    // creation, the count would be 0.
    EXPECT_EQ(N, 1);
    // Without a current type nothing happens.
    ImgToolSetCurrTypeGroup(&Buff, I, -1, -1);
    ClearEvents();
    ImgToolDeleteActive(&Buff, I);
    EXPECT_TRUE(Posted().empty());
}

// ---------------------------------------------------------------------------
// Points of a broken Polyline

TEST_F(ToolActive, InsertingSplitsTheActiveSegment)
{
    // An L-shaped line with two segments of length 10, whose midpoints are (5, 0) and (10, 5).
    const std::vector<TDoublePoint> Three = {{0, 0}, {10, 0}, {10, 10}};
    const std::vector<TPointCase> Cases = {
        {"last point: the segment before it", Three, 2, 0, {{0, 0}, {10, 0}, {10, 5}, {10, 10}}, 2},
        {"first point", Three, 0, 0, {{0, 0}, {5, 0}, {10, 0}, {10, 10}}, 1},
        {"segment display", Three, 1, 1, {{0, 0}, {10, 0}, {10, 5}, {10, 10}}, 2},
        // Faults: nothing past the array is read, nothing changes.
        {"segment display at the last point", Three, 2, 1, {}, 2},
        {"active point beyond the points", Three, 7, 0, {}, 7},
        {"negative active point", Three, -3, 0, {}, -3},
        {"two points only", {{0, 0}, {4, 0}}, 1, 0, {}, 1},
    };
    for (const TPointCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        int32_t I = -1;
        const int32_t T = PolylineOf(C, I);
        // The new point is the middle of a segment. At point 2, the last, the segment before it is
        // split: (10, 0) and (10, 10) give (10, 5), placed at index 2. At point 0 the segment
        // after it gives (5, 0) at index 1. The segment display at 1 means the segment from point
        // 1 to point 2, so at the last point there is none to split. In each accepted case the new
        // point becomes the active one.
        ImgToolPolylineInsertPoint(&Buff, I, T);
        EXPECT_EQ(Tool(I, T).DblCoord, C.After.empty() ? C.Points : C.After);
        EXPECT_EQ(Tool(I, T).iActPoint, C.ActAfter);
        // A refused insertion must not redraw or announce anything, and the checks below hold only
        // for an accepted one.
        if (C.After.empty()) {
            EXPECT_TRUE(Posted().empty());
            continue;
        }
        // The display returns to points, since it is now the new point and not a segment that is
        // active.
        EXPECT_EQ(Tool(I, T).nShowMode, 0);
        const std::vector<intptr_t> Want = {EvtWndToolsKeyed,    EvtBufImgDataChanged, EvtBufMagnifierRefresh,
                                            EvtBufToolChanging, EvtBufToolChanged,    EvtBufToolsChanged};
        // The order is part of the check: a receiver gets the changing notice before the changed
        // one, and the notice for the whole list last.
        EXPECT_EQ(PostedIds(), Want);
        // One insertion makes one step in the history.
        EXPECT_EQ(Opr(I).ToolsHistory.HistoryBuff.size(), 1u);
    }
}

TEST_F(ToolActive, DeletingRemovesTheActivePointAfterTheQuestion)
{
    const std::vector<TDoublePoint> Four = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const std::vector<TPointCase> Cases = {
        {"last point", Four, 3, 0, {{0, 0}, {10, 0}, {10, 10}}, 2},
        {"first point", Four, 0, 0, {{10, 0}, {10, 10}, {0, 10}}, 0},
        {"segment display", Four, 1, 1, {}, 1},
        {"active point beyond the points", Four, 4, 0, {}, 4},
        {"negative active point", Four, -1, 0, {}, -1},
        {"two points only", {{0, 0}, {4, 0}}, 1, 0, {}, 1},
    };
    for (const TPointCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        int32_t I = -1;
        const int32_t T = PolylineOf(C, I);
        // After the last of four points is deleted, the active index goes from 3 to 2 and stays
        // inside the array. After the first, it stays 0 and so means the point that followed. The
        // return value is true exactly for the rows that list points to be left.
        EXPECT_EQ(ImgToolDeleteActivePoint(&Buff, I, T, false), !C.After.empty());
        EXPECT_EQ(Tool(I, T).DblCoord, C.After.empty() ? C.Points : C.After);
        EXPECT_EQ(Tool(I, T).iActPoint, C.ActAfter);
        EXPECT_EQ(Posted().empty(), C.After.empty());
    }

    // Asked first, even of a tool that has no point to lose; No keeps all.
    const int32_t I = AddImage(40, 30);
    const int32_t T = Create(I, ttPolyline, 0);
    Tool(I, T).DblCoord = Four;
    Tool(I, T).iActPoint = 1;
    {
        // While it lives, the catcher records the question in place of a dialog, and the deletion
        // goes on as if No had been chosen. The block ends before the part that answers a real
        // message box.
        testutil::TMessageCatcher Catch;
        EXPECT_FALSE(ImgToolDeleteActivePoint(&Buff, I, T, true));
        EXPECT_EQ(Catch.Messages, QStringList{"Do you want to delete active point?"});
        EXPECT_EQ(Tool(I, T).DblCoord.size(), 4u);
        const int32_t R = Create(I, ttRectangle);
        EXPECT_FALSE(ImgToolDeleteActivePoint(&Buff, I, R, true));
        // The Rectangle has no active point to delete, but its question was still asked, which
        // makes two.
        EXPECT_EQ(Catch.Messages.size(), 2);
    }
    QString Caption, Text;
    // Has to come before the deletion, which waits in the message box until it is answered. The
    // text is read after that call for the same reason.
    testutil::ReadAndCloseMessageBoxNow(Caption, Text); // the first button: Yes
    EXPECT_TRUE(ImgToolDeleteActivePoint(&Buff, I, T, true));
    EXPECT_EQ(Text, "Do you want to delete active point?");
    EXPECT_EQ(Tool(I, T).DblCoord.size(), 3u);
}

// ---------------------------------------------------------------------------
// Drawing order

TEST_F(ToolActive, FrontAndBackMoveOneToolAndKeepTheOthersInOrder)
{
    // The five tools get the ids 1 to 5 in order of creation, so the list of ids shows how the
    // tools moved.
    const int32_t I = AddImage(40, 30);
    for (int k = 0; k < 5; ++k)
        Create(I, ttRectangle);
    auto Ids = [&] {
        std::vector<uint32_t> R;
        for (const TToolImgPtr &E : List(I))
            R.push_back(E->ToolUID);
        return R;
    };
    int32_t T = 3;
    // The front is index 0. The index is passed by reference and follows the tool, so the caller
    // can go on using it.
    ImgToolBringToFront(&Buff, I, T);
    EXPECT_EQ(T, 0);
    // Id 4 was taken out of index 3 and put first. The others move up by one and are not swapped
    // with it.
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{4, 1, 2, 3, 5}));
    T = 1;
    ImgToolSendToBack(&Buff, I, T);
    EXPECT_EQ(T, 4);
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{4, 2, 3, 5, 1}));
    T = 9;
    ImgToolBringToFront(&Buff, I, T);
    // An index outside the list changes neither the order nor the caller's variable.
    EXPECT_EQ(T, 9);
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{4, 2, 3, 5, 1}));
}

TEST_F(ToolActive, WithSynchronisationTheActiveToolOfOtherImagesMovesToo)
{
    const int32_t A = AddImage(40, 30), B2 = AddImage(40, 30), C = AddImage(40, 30);
    for (int32_t I : {A, B2})
        for (int32_t T : {ttCursor, ttLine, ttLine})
            Create(I, T);
    Create(C, ttCursor);
    Create(C, ttRectangle);
    ToolSyncEnabled = true;
    int32_t T = 2;
    // Index 2 is the active Line of this image. On the other images the tool to move is looked up
    // by type and activity, not by index.
    ImgToolBringToFront(&Buff, A, T);
    // B2's active Line (its last) goes first; C has no Line and keeps order.
    EXPECT_EQ(Tool(B2, 0).TypeTool, ttLine);
    EXPECT_NE(Tool(B2, 0).Active, 0);
    // The Cursor slid from 0 to 1, so the Line was moved in front of it and did not change places
    // with it.
    EXPECT_EQ(Tool(B2, 1).TypeTool, ttCursor);
    EXPECT_EQ(Tool(C, 0).TypeTool, ttCursor);
    // Only checked images follow when some are checked.
    Opr(C).Selected = -1;
    T = 0;
    ImgToolSendToBack(&Buff, A, T);
    EXPECT_EQ(T, 2);
    // This image is not checked while another one is, so the second move passes it by and its Line
    // stays in front.
    EXPECT_EQ(Tool(B2, 0).TypeTool, ttLine);
}

TEST_F(ToolActive, TabFindsTheNextShownButtonInTheBufferOrder)
{
    const int32_t I = AddImage(40, 30);
    // The array holds the type of the button at each position. Filling it with its own indices
    // puts the buttons in the order of the type codes.
    std::iota(Buff.OrderBtnToolsWnd.begin(), Buff.OrderBtnToolsWnd.end(), 0);
    std::swap(Buff.OrderBtnToolsWnd[1], Buff.OrderBtnToolsWnd[5]); // Marker before Line
    int32_t Type = 77;
    // The search needs the buttons of a window. Without one it answers false and does not write to
    // Type.
    EXPECT_FALSE(ImgToolNextTypeInOrder(&Buff, I, Type)); // no window
    EXPECT_EQ(Type, 77);
    // The window shows the buttons of the types its buffer offers.
    const bool Single = MainCfgSettings.SingleToolButtonWndMode;
    // This setting belongs to the whole program. It is switched off for the creation of the window
    // and put back right after it.
    MainCfgSettings.SingleToolButtonWndMode = false;
    // Only three buttons are shown, so the search also has to pass over the hidden ones between
    // Marker and Line.
    Buff.VisBtnToolsWnd.fill(false);
    for (int32_t T : {ttLine, ttMarker, ttCircle})
        Buff.VisBtnToolsWnd[size_t(T)] = true;
    ASSERT_TRUE(ImgWndCreate(&Buff, I));
    MainCfgSettings.SingleToolButtonWndMode = Single;
    ImgToolSetCurrTypeGroup(&Buff, I, ttMarker, -1);
    ASSERT_TRUE(ImgToolNextTypeInOrder(&Buff, I, Type));
    EXPECT_EQ(Type, ttLine); // entry 5, after the Marker at 1
    ImgToolSetCurrTypeGroup(&Buff, I, ttCircle, -1);
    ASSERT_TRUE(ImgToolNextTypeInOrder(&Buff, I, Type));
    // No shown button follows the Circle, so the search starts again at the front and finds the
    // Marker.
    EXPECT_EQ(Type, ttMarker); // wrapped
    ImgWndDestroy(&Buff, I);
}

// ---------------------------------------------------------------------------
// Bulk visibility, selection and enabling; whole records; readout

TEST_F(ToolActive, SelectAllSkipsProtectedAndHiddenTools)
{
    // Indices 0 to 3 are the protected types, 4 a Line, 5 a Rectangle and 6 a Line that is freed
    // below.
    const int32_t I = AddImage(40, 30);
    for (int32_t T : {ttCursor, ttMetric, ttLegend, ttWaterMark, ttLine, ttRectangle, ttLine})
        Create(I, T);
    ImgToolDelete(&Buff, I, 6, false, false); // a free slot
    ImgToolSetAllVisible(&Buff, I, true);
    for (const TToolImgPtr &E : List(I))
        EXPECT_NE(E->Visible, 0);
    // Hidden again after everything was shown, so the Rectangle is left out for being hidden and
    // not for its type.
    Tool(I, 5).Visible = 0;
    ImgToolSelectAll(&Buff, I, true);
    std::vector<int32_t> Sel;
    for (const TToolImgPtr &E : List(I))
        Sel.push_back(E->Select != 0);
    // Only the Line at 4 is left: 0 to 3 are protected, 5 is hidden and 6 is a free slot, which is
    // left out even though it was marked visible.
    EXPECT_EQ(Sel, (std::vector<int32_t>{0, 0, 0, 0, 1, 0, 0}));
    ImgToolSelectAll(&Buff, I, false);
    EXPECT_EQ(Tool(I, 4).Select, 0);
}

TEST_F(ToolActive, ToggleEnableFollowsTheActiveToolOverTheSelection)
{
    const int32_t I = AddImage(40, 30);
    for (int32_t T : {ttLine, ttLine, ttLine, ttRectangle, ttLine})
        Create(I, T);
    // The Line made last would be active otherwise. Index 0 is chosen so that the tool that leads
    // the toggle is known.
    ImgToolActivate(&Buff, I, 0);
    ImgToolToggleEnable(&Buff, I, ttLine); // unselected: itself alone
    EXPECT_EQ(Tool(I, 0).Enable, 0);
    EXPECT_EQ(Tool(I, 1).Enable, 1);
    // The selection reaches across types and leaves out the Line at 4, so both limits of the
    // toggle can be seen.
    for (int32_t k : {0, 1, 2, 3})
        Tool(I, k).Select = -1;
    ImgToolToggleEnable(&Buff, I, ttLine);
    EXPECT_EQ(Tool(I, 0).Enable, 1);
    EXPECT_EQ(Tool(I, 1).Enable, 1);
    // All three selected Lines are on now, so this toggle turns them off together.
    ImgToolToggleEnable(&Buff, I, ttLine);
    for (int32_t k : {0, 1, 2})
        EXPECT_EQ(Tool(I, k).Enable, 0) << k;
    EXPECT_EQ(Tool(I, 3).Enable, 1); // another type
    EXPECT_EQ(Tool(I, 4).Enable, 1); // not selected
    ImgToolToggleEnable(&Buff, I, ttCircle); // none of the type: nothing
}

TEST_F(ToolActive, WholeRecordsAreCopiedOutAndInWithTheirOwnNodes)
{
    const int32_t I = AddImage(40, 30);
    const int32_t G = Create(I, ttColorGrid);
    TToolImg R;
    ASSERT_TRUE(ImgToolGetRec(&Buff, I, G, R));
    EXPECT_EQ(R.DblCoord, Tool(I, G).DblCoord);
    ASSERT_TRUE(R.ColorPoints);
    // The colour points are held through a pointer, so copying the record alone would leave both
    // sharing them. The copy must have its own, or the edit below would reach the tool in the
    // list.
    EXPECT_NE(R.ColorPoints, Tool(I, G).ColorPoints);
    R.ColorPoints->ClrPoints[0].Visible = true;
    R.TxtParam = QStringLiteral("x");
    EXPECT_FALSE(Tool(I, G).ColorPoints->ClrPoints[0].Visible);
    const int32_t L = Create(I, ttLine);
    ASSERT_TRUE(ImgToolSetRec(&Buff, I, L, R));
    // The whole record is replaced, the type included, so the Line is a colour grid from now on.
    EXPECT_EQ(Tool(I, L).TypeTool, ttColorGrid);
    EXPECT_EQ(Tool(I, L).TxtParam, "x");
    EXPECT_NE(Tool(I, L).ColorPoints, R.ColorPoints);
    EXPECT_TRUE(Tool(I, L).ColorPoints->ClrPoints[0].Visible);
    // The list has two tools, so index 5 is refused in both directions.
    EXPECT_FALSE(ImgToolGetRec(&Buff, I, 5, R));
    EXPECT_FALSE(ImgToolSetRec(&Buff, I, 5, R));
}

TEST_F(ToolActive, ReadoutIsStoredWithTheDefaultUnitAndAnnounced)
{
    const int32_t I = AddImage(40, 30);
    // A reference into the data of the image, so the checks below see what the call stored there.
    tInfoTool &D = Opr(I).InfoToolCoord;
    // These two are filled in beforehand because the call must leave them alone. A plain copy of
    // the whole readout would replace 4 by 77.
    D.ToolX4 = 4;
    D.ToolSum = 9;
    tInfoTool In;
    In.ToolCoordInf = QStringLiteral("x=1");
    In.ToolX1 = 1;
    In.ToolSegm2Len = 2.5;
    In.ToolX4 = 77;
    In.ToolMetricX1 = 0.25;
    In.ToolMetricY1 = 0.5;
    // The default unit is shared by the whole program, so it is kept here and put back after the
    // second call.
    const int32_t KeepUnit = DefMetricUnit;
    DefMetricUnit = 3;
    // The image's own unit: pixels until it is calibrated.
    ImgToolSetInfo(&Buff, I, In);
    // The image has no pixel size yet, so the default unit 3 is not used.
    EXPECT_EQ(D.ToolUnitName, MetricLengthUnitText(0));
    // Both directions get a size, after which the image counts as calibrated and the default unit
    // applies.
    ImgSetPixelSizeX(&Buff, I, 1e-6);
    ImgSetPixelSizeY(&Buff, I, 1e-6);
    ImgToolSetInfo(&Buff, I, In);
    DefMetricUnit = KeepUnit;
    EXPECT_EQ(D.ToolUnitName, MetricLengthUnitText(3));
    EXPECT_EQ(D.ToolCoordInf, "x=1");
    EXPECT_EQ(D.ToolX1, 1);
    EXPECT_EQ(D.ToolSegm2Len, 2.5);
    EXPECT_EQ(D.ToolX4, 4); // kept
    EXPECT_EQ(D.ToolSum, 9);
    // The notice carries the metric position of the readout, 0.25 and 0.5, and the two calls leave
    // a single one in the queue.
    const std::vector<TToolEvent> Want = {{EvtBufStatusChanged, B(), I, 0, 0, 0.25, 0.5}};
    EXPECT_EQ(Posted(), Want);
}

TEST(ToolTypeList, MembershipUpToTheHighestIndex)
{
    const int32_t L[] = {1, 5, 9};
    // The second argument is the highest index to look at and not a count: 2 takes in all three
    // entries, 1 stops before the 9, and -1 looks at none.
    EXPECT_TRUE(ToolTypeInList(L, 2, 9));
    EXPECT_FALSE(ToolTypeInList(L, 1, 9));
    EXPECT_FALSE(ToolTypeInList(L, -1, 1));
    // An index past the end is held to the size of the list, so 40 searches the three entries and
    // reads nothing beyond them. The empty list below is covered by the same rule.
    EXPECT_TRUE(ToolTypeInList(L, 40, 9));
    EXPECT_FALSE(ToolTypeInList({}, 0, 0));
}

} // namespace
