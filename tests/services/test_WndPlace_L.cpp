// The placing search over plain rectangles: its cost order pinned by cases of
// a few rectangles each, every case also with its list of shown windows in
// the other order, which must not change the place.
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

} // namespace
