// Polygon scan conversion: the spans of the fixtures, the choice between the
// two variants and the iterator.
#include "imagebuffer/Geometry_L.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <utility>
#include <vector>

namespace {

using TSpans = std::vector<std::pair<int32_t, int32_t>>;
// Rows with at least one span, each with its spans in order.
using TRows = std::map<int32_t, TSpans>;

TRows Iterate(tPlgnObj *Obj)
{
    TRows Rows;
    PlgnObjReset(Obj);
    int32_t Y, X1, X2;
    while (PlgnObjNextLine(Obj, Y))
        while (PlgnObjNextSpan(Obj, X1, X2))
            Rows[Y].emplace_back(X1, X2);
    return Rows;
}

// Creates, iterates and frees; Ok tells whether the polygon gave any crossing.
TRows Scan(const std::vector<TPoint> &Pts, bool *Ok = nullptr)
{
    tPlgnObj *Obj = nullptr;
    const bool Res = PlgnObjCreate(Obj, Pts, int32_t(Pts.size()) - 1);
    if (Ok)
        *Ok = Res;
    if (!Res) {
        EXPECT_EQ(Obj, nullptr);
        return {};
    }
    TRows Rows = Iterate(Obj);
    PlgnObjFree(Obj);
    EXPECT_EQ(Obj, nullptr);
    return Rows;
}

void Variant(const std::vector<TPoint> &Pts, bool Upper, int32_t &Used, int32_t &Crossings)
{
    tPlgnObj *Obj = nullptr;
    PlgnObjBuild(Obj, Pts, int32_t(Pts.size()) - 1, Upper, Used, Crossings);
    ASSERT_NE(Obj, nullptr);
    PlgnObjFree(Obj);
}

} // namespace

TEST(GeometryPolygon, RectangleKeepsTheUpperVariant)
{
    const std::vector<TPoint> Pts = {{0, 0}, {10, 0}, {10, 5}, {0, 5}};
    for (bool Upper : {true, false}) {
        int32_t Used = 0, Crossings = 0;
        Variant(Pts, Upper, Used, Crossings);
        EXPECT_EQ(Used, 6);
        EXPECT_EQ(Crossings, 50);
    }
    TRows Rows = Scan(Pts);
    TSpans Top;
    for (int32_t X = 0; X <= 10; ++X)
        Top.emplace_back(X, X); // the horizontal edge leaves touching pairs apart
    TRows Expected{{0, Top}};
    for (int32_t Y = 1; Y <= 5; ++Y)
        Expected[Y] = {{0, 10}};
    EXPECT_EQ(Rows, Expected);
}

TEST(GeometryPolygon, DiamondSpans)
{
    const std::vector<TPoint> Pts = {{5, 0}, {10, 5}, {5, 10}, {0, 5}};
    for (bool Upper : {true, false}) {
        int32_t Used = 0, Crossings = 0;
        Variant(Pts, Upper, Used, Crossings);
        EXPECT_EQ(Used, 10);
        EXPECT_EQ(Crossings, 20);
    }
    const TRows Expected{{0, {{4, 5}}}, {1, {{3, 6}}}, {2, {{2, 7}}}, {3, {{1, 8}}},
                         {4, {{0, 9}}}, {5, {{0, 9}}}, {6, {{1, 8}}}, {7, {{2, 7}}},
                         {8, {{3, 6}}}, {9, {{4, 5}}}};
    EXPECT_EQ(Scan(Pts), Expected); // row 10 has no span

    // Left of and above the origin the midpoints floor, not truncate.
    std::vector<TPoint> Moved = Pts;
    PolygonOffset(Moved, 3, -20, -30);
    TRows MovedExpected;
    for (const auto &[Y, Spans] : Expected)
        for (const auto &[X1, X2] : Spans)
            MovedExpected[Y - 30].emplace_back(X1 - 20, X2 - 20);
    EXPECT_EQ(Scan(Moved), MovedExpected);
}

TEST(GeometryPolygon, TwoPointPolygon)
{
    const TRows Expected{{0, {{0, 0}, {1, 1}}}, {1, {{1, 2}, {3, 3}}}, {2, {{3, 4}}}};
    EXPECT_EQ(Scan({{0, 0}, {4, 2}}), Expected);
}

TEST(GeometryPolygon, DegenerateLists)
{
    bool Ok = true;
    Scan({}, &Ok);
    EXPECT_FALSE(Ok);
    Scan({{3, 4}}, &Ok);
    EXPECT_FALSE(Ok);

    // Equal points leave pairs of crossings: one pixel.
    EXPECT_EQ(Scan({{3, 4}, {3, 4}, {3, 4}}, &Ok), (TRows{{4, {{3, 3}}}}));
    EXPECT_TRUE(Ok);

    // Repeating the first point at the end changes nothing.
    const std::vector<TPoint> Open = {{2, 1}, {9, 3}, {6, 8}, {1, 6}};
    std::vector<TPoint> Closed = Open;
    Closed.push_back(Open.front());
    EXPECT_EQ(Scan(Open), Scan(Closed));

    // The high index limits the points read.
    tPlgnObj *Obj = nullptr;
    EXPECT_THROW(PlgnObjCreate(Obj, Open, 4), ERangeError);
    EXPECT_EQ(Obj, nullptr);
    EXPECT_TRUE(PlgnObjCreate(Obj, Closed, 3));
    EXPECT_EQ(Iterate(Obj), Scan(Open));
    PlgnObjFree(Obj);
}

TEST(GeometryPolygon, ConcaveNotchStaysOpen)
{
    // A U: the notch x 4..6, rows 4..9 is outside.
    const TRows Rows = Scan({{0, 0}, {10, 0}, {10, 10}, {7, 10}, {7, 3}, {3, 3}, {3, 10}, {0, 10}});
    for (int32_t Y = 4; Y <= 9; ++Y)
        EXPECT_EQ(Rows.at(Y), (TSpans{{0, 3}, {7, 10}})) << "row " << Y;
    for (int32_t Y = 1; Y <= 2; ++Y)
        EXPECT_EQ(Rows.at(Y), (TSpans{{0, 10}})) << "row " << Y;
}

TEST(GeometryPolygon, IteratorEndsAndIgnoresAnOddCrossing)
{
    tPlgnObj *Obj = nullptr;
    ASSERT_TRUE(PlgnObjCreate(Obj, std::vector<TPoint>{{5, 0}, {10, 5}, {5, 10}, {0, 5}}, 3));
    const TRows First = Iterate(Obj);
    EXPECT_EQ(Iterate(Obj), First); // a reset iterates again
    int32_t Y = 0, X1, X2;
    EXPECT_FALSE(PlgnObjNextLine(Obj, Y));
    EXPECT_FALSE(PlgnObjNextLine(Obj, Y));
    EXPECT_FALSE(PlgnObjNextSpan(Obj, X1, X2));
    PlgnObjFree(Obj);
    PlgnObjFree(Obj); // null: nothing

    // A line of three crossings gives one span; touching spans merge, spans
    // one apart do not.
    tPlgnObj Hand;
    Hand.BoundR = TRect{0, 7, 20, 8};
    Hand.NumLines = 2;
    Hand.IntrLines = {{0.0f, 2.5f, 9.0f}, {0.0f, 2.0f, 2.5f, 4.0f, 5.0f, 6.0f}};
    Hand.LenIntrLines = {3, 6};
    EXPECT_EQ(Iterate(&Hand), (TRows{{7, {{0, 2}}}, {8, {{0, 4}, {5, 6}}}}));
}

TEST(GeometryPolygon, RowWindowKeepsTheSpansAndTheChoiceOfTheWholePolygon)
{
    std::mt19937 Rng(7);
    std::uniform_int_distribution<int32_t> Count(1, 9);
    for (int Round = 0; Round < 600; ++Round) {
        // Small polygons meet every case of an edge; larger ones steep and
        // flat edges that enter the window far from their ends.
        std::uniform_int_distribution<int32_t> Coord(Round < 300 ? -20 : -3000, Round < 300 ? 20 : 3000);
        std::vector<TPoint> Pts(size_t(Count(Rng)));
        for (TPoint &P : Pts)
            P = TPoint{Coord(Rng), Coord(Rng)};
        const int32_t H = int32_t(Pts.size()) - 1;
        SCOPED_TRACE(Round);
        // The rows in use follow from the bounds; the stored lines say the same.
        for (bool Upper : {true, false}) {
            tPlgnObj *Obj = nullptr;
            int32_t Used = 0, Crossings = 0;
            PlgnObjBuild(Obj, Pts, H, Upper, Used, Crossings);
            int32_t Lines = 0, Sum = 0;
            for (const int32_t N : Obj->LenIntrLines) {
                Lines += N > 0;
                Sum += N;
            }
            EXPECT_EQ(Used, Lines);
            EXPECT_EQ(Crossings, Sum);
            PlgnObjFree(Obj);
        }
        const TRows All = Scan(Pts);
        const int32_t First = Coord(Rng) / (Round < 300 ? 1 : 20), Last = First + Count(Rng) * 3;
        tPlgnObj *Obj = nullptr;
        if (!PlgnObjCreate(Obj, Pts, H, First, Last)) {
            EXPECT_TRUE(All.empty());
            continue;
        }
        TRows Expected;
        for (const auto &[Y, Spans] : All)
            if (Y >= First && Y <= Last)
                Expected[Y] = Spans;
        EXPECT_EQ(Iterate(Obj), Expected);
        PlgnObjFree(Obj);
    }
    // A polygon two billion rows tall, asked for a hundred of them, at once.
    const std::vector<TPoint> Tall = {{0, -1000000000}, {9, -1000000000}, {9, 1000000000}, {0, 1000000000}};
    tPlgnObj *Obj = nullptr;
    ASSERT_TRUE(PlgnObjCreate(Obj, Tall, 3, 0, 99));
    const TRows Rows = Iterate(Obj);
    PlgnObjFree(Obj);
    ASSERT_EQ(Rows.size(), 100u);
    EXPECT_EQ(Rows.begin()->second, (TSpans{{0, 9}}));
}

namespace {

// The columns C0..C1 a row's spans cover, as runs that neither touch nor
// overlap: windows may split or join spans outside, never change coverage.
TRows Covered(const TRows &Rows, int32_t C0, int32_t C1)
{
    TRows Out;
    for (const auto &[Y, Spans] : Rows)
        for (auto [A, B] : Spans) {
            A = std::max(A, C0);
            B = std::min(B, C1);
            if (A > B)
                continue;
            TSpans &R = Out[Y];
            if (!R.empty() && A <= R.back().second + 1)
                R.back().second = std::max(R.back().second, B);
            else
                R.emplace_back(A, B);
        }
    return Out;
}

} // namespace

TEST(GeometryPolygon, ColumnWindowKeepsTheSpansWithinIt)
{
    std::mt19937 Rng(11);
    std::uniform_int_distribution<int32_t> Count(1, 9);
    for (int Round = 0; Round < 600; ++Round) {
        std::uniform_int_distribution<int32_t> Coord(Round < 300 ? -20 : -3000, Round < 300 ? 20 : 3000);
        std::vector<TPoint> Pts(size_t(Count(Rng)));
        for (TPoint &P : Pts)
            P = TPoint{Coord(Rng), Coord(Rng)};
        const int32_t H = int32_t(Pts.size()) - 1;
        SCOPED_TRACE(Round);
        const int32_t Scale = Round < 300 ? 1 : 20;
        const int32_t R0 = Coord(Rng) / Scale, R1 = R0 + Count(Rng) * 3;
        const int32_t C0 = Coord(Rng) / Scale, C1 = C0 + Count(Rng) * 3;
        TRows Expected;
        for (const auto &[Y, Spans] : Scan(Pts))
            if (Y >= R0 && Y <= R1)
                Expected[Y] = Spans;
        tPlgnObj *Obj = nullptr;
        if (!PlgnObjCreate(Obj, Pts, H, R0, R1, C0, C1)) {
            EXPECT_TRUE(Expected.empty());
            continue;
        }
        EXPECT_EQ(Covered(Iterate(Obj), C0, C1), Covered(Expected, C0, C1));
        PlgnObjFree(Obj);
    }
}

TEST(GeometryPolygon, EdgesBillionsOfColumnsLongCostOnlyTheWindow)
{
    // A sliver along a few rows and a shallow wedge, both crossing a
    // 100 by 100 window from two billion columns away.
    struct TCase {
        std::vector<TPoint> Pts;
        int32_t FullFirst, FullLast; // rows covered across the window
    };
    const TCase Cases[] = {
        {{{-2000000000, 10}, {2000000000, 10}, {2000000000, 12}, {-2000000000, 13}}, 10, 12},
        {{{-2000000000, 0}, {2000000000, 90}, {2000000000, 99}, {-2000000000, 5}}, 46, 51},
    };
    for (const TCase &C : Cases) {
        tPlgnObj *Obj = nullptr;
        ASSERT_TRUE(PlgnObjCreate(Obj, C.Pts, 3, 0, 99, 0, 99));
        size_t Stored = 0;
        for (const auto &Line : Obj->IntrLines)
            Stored += Line.size();
        EXPECT_LT(Stored, 1000u);
        const TRows Rows = Covered(Iterate(Obj), 0, 99);
        PlgnObjFree(Obj);
        for (int32_t Y = C.FullFirst; Y <= C.FullLast; ++Y) {
            ASSERT_TRUE(Rows.count(Y)) << "row " << Y;
            EXPECT_EQ(Rows.at(Y), (TSpans{{0, 99}})) << "row " << Y;
        }
        EXPECT_GE(Rows.begin()->first, C.FullFirst - 1);
        EXPECT_LE(Rows.rbegin()->first, C.FullLast + 1);
    }
}
