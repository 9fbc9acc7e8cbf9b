// The placing search over plain rectangles: its cost order pinned by cases of
// a few rectangles each, every case also with its list of shown windows in
// the other order, which must not change the place; and the rule for a place
// a window keeps.
#include "services/WndPlace_L.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

struct TPlaceCase {
    const char *Name;
    QRect Area;
    QSize Outer;
    QPoint Start;
    QRect Image;
    QVector<QRect> Clear;
    QVector<QRect> Shown;
    QPoint Expected;
    QVector<QRect> Titles{};
    QVector<QRect> OnTop{};
    int32_t Head = 0;
};

const TPlaceCase PlaceCases[] = {
    {"the cascade place, when it covers nothing", QRect(0, 0, 400, 300), QSize(100, 80), QPoint(30, 20), QRect(),
     {}, {QRect(200, 0, 100, 100)}, QPoint(30, 20)},
    // A covered part counts by its area: a strip of 1 x 22 costs less than a
    // square of 7 x 6, though its sides add up to more.
    {"a thin strip covered rather than a small square", QRect(0, 0, 31, 68), QSize(30, 28), QPoint(0, 0), QRect(),
     {}, {QRect(29, 33, 16, 29), QRect(6, 22, 7, 12)}, QPoint(0, 40)},
    // The image window's tool bar weighs above any cover of the image: the
    // window goes lower, over more of the image, to leave the bar clear.
    {"more of the image covered rather than its tool bar", QRect(0, 0, 58, 39), QSize(27, 24), QPoint(0, 0),
     QRect(24, 12, 34, 29), {QRect(24, 12, 34, 4)}, {}, QPoint(0, 15)},
    // Exactly on a window hides it whole however small it is: a place with
    // far more cover wins over the top-left of any shown window, whichever
    // one the list names last.
    {"never exactly on another window", QRect(0, 0, 300, 100), QSize(100, 100), QPoint(0, 0), QRect(), {},
     {QRect(200, 0, 10, 10), QRect(0, 0, 200, 100)}, QPoint(100, 0)},
    // Nothing free: beside the image on its right rather than over it.
    {"beside the image, right first", QRect(0, 0, 600, 400), QSize(100, 100), QPoint(0, 0), QRect(0, 0, 300, 300),
     {QRect(0, 0, 300, 30)}, {}, QPoint(300, 0)},
    {"below the image when its right has no room", QRect(0, 0, 350, 400), QSize(100, 100), QPoint(0, 0),
     QRect(0, 0, 300, 300), {QRect(0, 0, 300, 30)}, {}, QPoint(0, 300)},
    // A title bar is what the user drags a window by: the window goes over
    // far more of the other one to leave its title bar clear.
    {"another window's title bar left clear", QRect(0, 0, 200, 200), QSize(100, 100), QPoint(0, 0), QRect(), {},
     {QRect(0, 80, 200, 120)}, QPoint(0, 100), {QRect(0, 80, 200, 20)}},
    // A window kept on top is taken space, as a tool bar is: rather over the
    // image than under (or over) the magnifier beside it.
    {"over the image rather than a window kept on top", QRect(0, 0, 300, 200), QSize(100, 100), QPoint(0, 0),
     QRect(0, 0, 150, 200), {QRect(0, 0, 150, 30)}, {QRect(150, 0, 150, 200)}, QPoint(0, 30), {},
     {QRect(150, 0, 150, 200)}},
    // Its own head (title bar, tool bar) never under a window kept on top:
    // more of the rest of it goes under that window instead.
    {"its own title bar clear of a window kept on top", QRect(0, 0, 100, 200), QSize(100, 100), QPoint(0, 100),
     QRect(), {}, {QRect(0, 90, 100, 15)}, QPoint(0, 0), {}, {QRect(0, 90, 100, 15)}, 20},
    // Larger than the area: its title bar stays on the area.
    {"a frame larger than the area keeps its top-left inside", QRect(10, 20, 200, 100), QSize(300, 150),
     QPoint(50, 60), QRect(), {}, {}, QPoint(10, 20)},
    // Each key of the cost order decides one case, the keys after it
    // pointing elsewhere.
    {"right of the image before above it, though that is higher", QRect(0, 0, 300, 300), QSize(100, 100),
     QPoint(100, 100), QRect(100, 100, 100, 100), {}, {}, QPoint(200, 100)},
    {"next to the image rather than nearer the cascade place", QRect(0, 0, 400, 200), QSize(100, 100),
     QPoint(300, 0), QRect(0, 0, 100, 100), {}, {QRect(300, 0, 100, 100)}, QPoint(100, 0)},
    {"level with the image rather than nearer the cascade place", QRect(0, 0, 200, 200), QSize(100, 100),
     QPoint(90, 90), QRect(0, 0, 100, 100), {}, {}, QPoint(100, 0)},
    {"nearer the cascade place rather than further left", QRect(0, 0, 300, 100), QSize(100, 100), QPoint(150, 0),
     QRect(), {}, {QRect(100, 0, 100, 100)}, QPoint(200, 0)},
    // Equal in everything else: the list order would pick either.
    {"of two equal places the upper one", QRect(0, 0, 100, 500), QSize(100, 100), QPoint(0, 200), QRect(), {},
     {QRect(0, 0, 100, 100), QRect(0, 400, 100, 100), QRect(0, 200, 100, 100)}, QPoint(0, 100)},
    {"of two equal places on a level the left one", QRect(0, 0, 500, 100), QSize(100, 100), QPoint(200, 0),
     QRect(), {}, {QRect(0, 0, 100, 100), QRect(400, 0, 100, 100), QRect(200, 0, 100, 100)}, QPoint(100, 0)},
    {"the cascade place when free, though a place beside the image costs less", QRect(0, 0, 400, 400),
     QSize(100, 100), QPoint(0, 200), QRect(0, 0, 100, 100), {}, {}, QPoint(0, 200)},
    // Each kind of place tried is the only one to reach the cheapest place
    // of a case.
    {"straight below the cascade place", QRect(0, 0, 400, 300), QSize(100, 100), QPoint(150, 0), QRect(), {},
     {QRect(0, 0, 400, 100)}, QPoint(150, 100)},
    {"straight right of the cascade place", QRect(0, 0, 300, 400), QSize(100, 100), QPoint(0, 150), QRect(), {},
     {QRect(0, 0, 100, 400)}, QPoint(100, 150)},
    // A cascade place beyond the area's edge (a panel there) leaves the
    // nearest place on its edge.
    {"on the area's left edge", QRect(10, 10, 300, 200), QSize(100, 100), QPoint(0, 60), QRect(), {},
     {QRect(130, 10, 180, 200)}, QPoint(10, 60)},
    {"on the area's right edge", QRect(0, 10, 300, 200), QSize(100, 100), QPoint(210, 60), QRect(), {},
     {QRect(0, 10, 180, 200)}, QPoint(200, 60)},
    {"on the area's top edge", QRect(10, 10, 200, 300), QSize(100, 100), QPoint(60, 0), QRect(), {},
     {QRect(10, 130, 200, 180)}, QPoint(60, 10)},
    {"below the image, level with its left", QRect(0, 0, 200, 300), QSize(100, 100), QPoint(0, 0),
     QRect(50, 0, 100, 100), {}, {}, QPoint(50, 100)},
    {"above the image, level with its left", QRect(0, 0, 200, 300), QSize(100, 100), QPoint(0, 200),
     QRect(50, 200, 100, 100), {}, {}, QPoint(50, 100)},
    {"right of the image, level with its top", QRect(0, 0, 300, 200), QSize(100, 100), QPoint(20, 60),
     QRect(0, 50, 100, 100), {}, {}, QPoint(100, 50)},
    // A window filling the area is covered wherever the frame goes: just
    // below its tool bar, nearest the cascade place.
    {"just below another window's tool bar", QRect(0, 0, 200, 150), QSize(100, 100), QPoint(0, 0), QRect(),
     {QRect(0, 0, 200, 30)}, {QRect(0, 0, 200, 150)}, QPoint(0, 30)},
};

class WndPlaceSearchCases : public ::testing::TestWithParam<TPlaceCase> {};

TEST_P(WndPlaceSearchCases, ThePlaceFollowsTheCostOrderWhateverTheListOrder)
{
    const TPlaceCase &C = GetParam();
    TWndPlaceQuery Q;
    Q.Area = C.Area;
    Q.Outer = C.Outer;
    Q.Start = C.Start;
    Q.Image = C.Image;
    Q.Clear = C.Clear;
    Q.Shown = C.Shown;
    Q.Titles = C.Titles;
    Q.OnTop = C.OnTop;
    Q.Head = C.Head;
    EXPECT_EQ(WndPlaceSearch(Q), C.Expected) << C.Name;
    std::reverse(Q.Shown.begin(), Q.Shown.end());
    std::reverse(Q.Clear.begin(), Q.Clear.end());
    std::reverse(Q.Titles.begin(), Q.Titles.end());
    std::reverse(Q.OnTop.begin(), Q.OnTop.end());
    EXPECT_EQ(WndPlaceSearch(Q), C.Expected) << C.Name << ", lists reversed";
}

INSTANTIATE_TEST_SUITE_P(Table, WndPlaceSearchCases, ::testing::ValuesIn(PlaceCases),
                         [](const ::testing::TestParamInfo<TPlaceCase> &I) {
                             return "Case" + std::to_string(I.index);
                         });

// A window that keeps its place (its frame at Start, Outer, its head Head
// tall): whether the place is taken, for a plain window, one kept on top and
// an image window.
struct TKeptCase {
    const char *Name;
    QRect Frame;
    QRect Image;
    QVector<QRect> Clear;
    QVector<QRect> Shown;
    QVector<QRect> Titles;
    QVector<QRect> OnTop;
    bool Plain, KeptOnTop, ImageWindow;
};

const TKeptCase KeptCases[] = {
    {"a free place", QRect(0, 0, 100, 100), QRect(300, 0, 100, 100), {QRect(300, 0, 100, 30)},
     {QRect(100, 200, 50, 50)}, {QRect(100, 200, 50, 10)}, {}, false, false, false},
    {"exactly on a shown window", QRect(100, 200, 100, 100), QRect(), {}, {QRect(100, 200, 50, 50)}, {}, {}, true,
     true, true},
    {"exactly on the work image", QRect(300, 0, 100, 100), QRect(300, 0, 100, 100), {QRect(300, 0, 100, 30)}, {},
     {}, {}, true, true, true},
    {"over another window's title bar", QRect(0, 0, 100, 100), QRect(), {}, {QRect(50, 90, 100, 100)},
     {QRect(50, 90, 100, 10)}, {}, true, true, false},
    // An image window's tool bars: the user's Undo and Redo.
    {"over an image window's tool bar", QRect(0, 0, 100, 100), QRect(), {QRect(80, 50, 200, 30)},
     {QRect(80, 50, 200, 200)}, {}, {}, true, true, false},
    {"its head under a window kept on top", QRect(0, 0, 100, 100), QRect(), {}, {QRect(90, 0, 50, 50)}, {},
     {QRect(90, 0, 50, 50)}, true, false, true},
    {"below its head under a window kept on top", QRect(0, 0, 100, 100), QRect(), {}, {QRect(50, 50, 100, 100)},
     {QRect(50, 50, 100, 10)}, {QRect(50, 50, 100, 100)}, false, true, false},
};

class WndPlaceKeptCases : public ::testing::TestWithParam<TKeptCase> {};

TEST_P(WndPlaceKeptCases, AKeptPlaceIsTakenWhereItHidesWhatTheUserNeeds)
{
    const TKeptCase &C = GetParam();
    TWndPlaceQuery Q;
    Q.Area = QRect(0, 0, 1000, 1000);
    Q.Outer = C.Frame.size();
    Q.Start = C.Frame.topLeft();
    Q.Head = 20;
    Q.Image = C.Image;
    Q.Clear = C.Clear;
    Q.Shown = C.Shown;
    Q.Titles = C.Titles;
    Q.OnTop = C.OnTop;
    EXPECT_EQ(WndPlaceKeptTaken(Q, false, false), C.Plain) << C.Name << ", a plain window";
    EXPECT_EQ(WndPlaceKeptTaken(Q, true, false), C.KeptOnTop) << C.Name << ", a window kept on top";
    EXPECT_EQ(WndPlaceKeptTaken(Q, false, true), C.ImageWindow) << C.Name << ", an image window";
}

INSTANTIATE_TEST_SUITE_P(Table, WndPlaceKeptCases, ::testing::ValuesIn(KeptCases),
                         [](const ::testing::TestParamInfo<TKeptCase> &I) {
                             return "Case" + std::to_string(I.index);
                         });

} // namespace
