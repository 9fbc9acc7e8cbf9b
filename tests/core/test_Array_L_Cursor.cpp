// The item cursor of an array and the axis shifts.
#include "core/Array_L.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

// The tests share the global ArrTable. ArrDone followed by ArrInit, before and after each test,
// keeps handles and headers of one test out of the next.
class ArrCursorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ArrDone();
        ArrInit();
    }
    void TearDown() override
    {
        ArrDone();
        ArrInit();
    }
    // An array with data in memory and a write session left open.
    static int32_t Make(int32_t X, int32_t Y, int32_t Z, int32_t Type)
    {
        int32_t h = -1;
        EXPECT_TRUE(ArrCreate(h, X, Y, Z, Type, 0));
        // Without a session the array has no data block and ArrGetData has nothing to hand out.
        // ShiftYAndZMoveLinesAndPlanes creates an array that way at its end, and ArrShiftX refuses
        // it.
        ArrOpenSession(h, ArrSessionWrite);
        return h;
    }
    static int32_t MakeInts(std::vector<int32_t> Values, int32_t X, int32_t Y = 1, int32_t Z = 1)
    {
        const int32_t h = Make(X, Y, Z, itInt32);
        // Values must hold exactly X * Y * Z items: the length copied comes from Values, not from
        // the array.
        std::memcpy(ArrGetData(h), Values.data(), Values.size() * 4);
        return h;
    }
    static std::vector<int32_t> Ints(int32_t h)
    {
        // ArrGetDataSize counts bytes, so the division by 4 fits itInt32 arrays only.
        std::vector<int32_t> V(size_t(ArrGetDataSize(h) / 4));
        std::memcpy(V.data(), ArrGetData(h), V.size() * 4);
        return V;
    }
    // Walks the stored position in place, N positions.
    static std::vector<TItemPos> Walk(int32_t h, int N)
    {
        TArrayHeader &H = ArrTable[h];
        std::vector<TItemPos> Seen;
        for (int i = 0; i < N; ++i) {
            // ipCurPos is input and output at once, so each step starts where the last one ended.
            // Straight after ArrSetCursor the first call yields the start itself, so N entries
            // then stand for N - 1 moves; a later Walk makes N moves.
            EXPECT_TRUE(H.fncNextItemPosIterator(h, H.ipCurPos, H.ipCurPos));
            Seen.push_back(H.ipCurPos);
        }
        return Seen;
    }
};

TEST_F(ArrCursorTest, NewArraysWrapInRasterOrder)
{
    int32_t h = -1;
    ASSERT_TRUE(ArrCreate(h, 3, 2, 1, itByte, 0));
    const TArrayHeader &H = ArrTable[h];
    EXPECT_EQ(H.ipCurPos, TItemPos{});
    // The last position is the size less one on each axis: 3 x 2 x 1 gives (2, 1, 0).
    EXPECT_EQ(H.ipLastPos, (TItemPos{2, 1, 0}));
    // The decimal digits name the axes, 1 for X, 2 for Y and 3 for Z, with the fastest one
    // leftmost. So 123 is raster order and 213 runs down the columns first.
    EXPECT_EQ(H.dwFillOrder, 123u);
    EXPECT_EQ(H.dwOvrflMethod, (std::array<uint32_t, 3>{1, 1, 1}));
    EXPECT_EQ(H.ipIncVector, (TItemPos{1, 1, 1}));
    EXPECT_FALSE(H.bAccumulate);
    EXPECT_FALSE(H.bIsFirstPoint);
    EXPECT_EQ(H.fncNextItemPosIterator, &ArrNextItemPos);
}

TEST_F(ArrCursorTest, WalksFollowFillOrderAndOverflowMethods)
{
    struct Case {
        const char *Name;
        int32_t X, Y, Z, FillOrder;
        // Overflow method for X, Y and Z: 0 holds the axis at its edge, 1 wraps it to the other
        // end, 2 reflects it. In all three the next axis of the fill order is carried on. With
        // "hold", X would go from 2 to 3, stays at 2, and Y moves to 1.
        std::array<int32_t, 3> Ovrfl;
        // The first entry is the start, and the length sets how many steps are walked. In
        // "serpentine", stepping past (2, 0, 0) keeps X at 2, turns its step to -1 and carries Y,
        // giving (2, 1, 0); stepping below X = 0 turns it again while Y wraps to 0.
        std::vector<TItemPos> Expected;
    } const Cases[] = {
        {"raster", 3, 2, 1, 123, {1, 1, 1},
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {0, 0, 0}}},
        {"serpentine", 3, 2, 1, 123, {2, 1, 1},
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}}},
        {"hold", 3, 2, 1, 123, {0, 1, 1}, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 0, 0}}},
        {"X only", 3, 2, 1, 1, {1, 1, 1}, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 0}}},
        {"columns", 2, 2, 1, 213, {1, 1, 1}, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}}},
        {"planes first", 1, 2, 2, 321, {1, 1, 1}, {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 1, 1}, {0, 0, 0}}},
        {"X then Z", 2, 2, 2, 132, {1, 1, 1}, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 0}}},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        const int32_t h = Make(C.X, C.Y, C.Z, itByte);
        ASSERT_TRUE(ArrSetCursor(h, 0, 0, 0, C.FillOrder, C.Ovrfl[0], C.Ovrfl[1], C.Ovrfl[2], true));
        EXPECT_TRUE(ArrTable[h].bAccumulate);
        EXPECT_EQ(Walk(h, int(C.Expected.size())), C.Expected);
    }
    // Reflection turns the X step and turns it back.
    const int32_t h = Make(3, 2, 1, itByte);
    ArrSetCursor(h, 0, 0, 0, 123, 2, 1, 1, false);
    // Four positions end at (2, 1, 0), just after the first turn. The three that follow pass (1,
    // 1, 0) and (0, 1, 0) and end at (0, 0, 0), just after the second.
    Walk(h, 4);
    EXPECT_EQ(ArrTable[h].ipIncVector.iX, -1);
    Walk(h, 3);
    EXPECT_EQ(ArrTable[h].ipIncVector.iX, 1);
}

TEST_F(ArrCursorTest, TheFirstCallDeliversTheStart)
{
    const int32_t h = Make(4, 3, 1, itByte);
    ASSERT_TRUE(ArrSetCursor(h, 1, 2, 0, 21, 1, 1, 1, false));
    TArrayHeader &H = ArrTable[h];
    // Order 21 names Y and then X. Z is not in it, so its step is 0.
    EXPECT_EQ(H.ipIncVector, (TItemPos{1, 1, 0}));
    // A value outside the array, so an output left unwritten would show.
    TItemPos Next{9, 9, 9};
    EXPECT_TRUE(ArrNextItemPos(h, H.ipCurPos, Next));
    EXPECT_EQ(Next, (TItemPos{1, 2, 0}));
    EXPECT_TRUE(H.bIsFirstPoint);
    // Computed from the stored position, which the call leaves alone.
    EXPECT_TRUE(ArrNextItemPos(h, H.ipCurPos, Next));
    EXPECT_EQ(Next, (TItemPos{2, 0, 0}));
    EXPECT_EQ(H.ipCurPos, (TItemPos{1, 2, 0}));
    // X = 4 lies outside a width of 4, and the iterator refuses to step from there.
    EXPECT_FALSE(ArrNextItemPos(h, TItemPos{4, 0, 0}, Next));
}

TEST_F(ArrCursorTest, ShiftMethodScrollsTheContents)
{
    const int32_t h = MakeInts({10, 20, 30, 40}, 4);
    // Method 3 on X, starting at the last item.
    ASSERT_TRUE(ArrSetCursor(h, 3, 0, 0, 1, 3, 1, 1, false));
    TArrayHeader &H = ArrTable[h];
    Walk(h, 1); // the start itself
    EXPECT_EQ(Walk(h, 1), (std::vector<TItemPos>{{3, 0, 0}}));
    // The step to X = 4 moves the contents one item towards X = 0 and puts the cursor back on 3.
    // The last item has no successor to take, so 40 stays there twice.
    EXPECT_EQ(Ints(h), (std::vector<int32_t>{20, 30, 40, 40}));
    EXPECT_EQ(H.ipIncVector.iX, 1);

    // A method the cursor does not know leaves it outside, and the walk stops.
    const int32_t g = Make(2, 1, 1, itByte);
    ArrSetCursor(g, 1, 0, 0, 123, 7, 1, 1, false);
    Walk(g, 1);
    TItemPos P = ArrTable[g].ipCurPos;
    EXPECT_TRUE(ArrNextItemPos(g, P, P));
    // The step that leaves the array still succeeds and delivers X = 2 in a line of 2; only the
    // next call, starting outside, returns false.
    EXPECT_EQ(P, (TItemPos{2, 0, 0}));
    EXPECT_FALSE(ArrNextItemPos(g, P, P));
    // P was a copy, so the stored position is still (1, 0, 0). The carry starts at 1 to show that
    // the result comes from the call.
    int32_t C = 1;
    EXPECT_FALSE(ArrOverflowX(g, C)); // inside: no carry
}

TEST_F(ArrCursorTest, SetCursorRejectsStartsOutsideAndUnknownOrders)
{
    const int32_t h = Make(3, 2, 2, itByte);
    EXPECT_FALSE(ArrSetCursor(h, -1, 0, 0, 123, 1, 1, 1, false));
    EXPECT_FALSE(ArrSetCursor(h, 3, 0, 0, 123, 1, 1, 1, false));
    EXPECT_FALSE(ArrSetCursor(h, 0, 0, 2, 123, 1, 1, 1, false));
    EXPECT_FALSE(ArrSetCursor(999, 0, 0, 0, 123, 1, 1, 1, false));
    // An unknown order stores the rest and keeps the steps.
    EXPECT_FALSE(ArrSetCursor(h, 1, 1, 1, 4, 0, 2, 3, true));
    const TArrayHeader &H = ArrTable[h];
    EXPECT_EQ(H.ipCurPos, (TItemPos{1, 1, 1}));
    EXPECT_EQ(H.dwFillOrder, 4u);
    EXPECT_EQ(H.dwOvrflMethod, (std::array<uint32_t, 3>{0, 2, 3}));
    // Digit 4 names no axis, so the steps stay as ArrCreate set them.
    EXPECT_EQ(H.ipIncVector, (TItemPos{1, 1, 1}));
    TItemPos Next;
    EXPECT_TRUE(ArrNextItemPos(h, H.ipCurPos, Next)); // the start still comes first
    // Moving on needs a usable fill order. The call fails and leaves Next as it was.
    EXPECT_FALSE(ArrNextItemPos(h, H.ipCurPos, Next));
    EXPECT_EQ(Next, (TItemPos{1, 1, 1}));
    EXPECT_TRUE(ArrPosInside(h, TItemPos{2, 1, 1}));
    EXPECT_FALSE(ArrPosInside(h, TItemPos{2, 2, 1}));
}

TEST_F(ArrCursorTest, ShiftXMovesItemsWithinEachLine)
{
    const int32_t h = MakeInts({1, 2, 3, 4, 5, 6, 7, 8}, 4, 2);
    EXPECT_TRUE(ArrShiftX(h, 1));
    // A positive shift moves items towards higher X, and the places it vacates keep their old
    // items: {1, 2, 3, 4} becomes {1, 1, 2, 3}.
    EXPECT_EQ(Ints(h), (std::vector<int32_t>{1, 1, 2, 3, 5, 5, 6, 7}));
    EXPECT_TRUE(ArrShiftX(h, -2));
    EXPECT_EQ(Ints(h), (std::vector<int32_t>{2, 3, 2, 3, 6, 7, 6, 7}));
    // A shift of zero, or of a whole line or more, is refused and changes nothing.
    for (const int32_t Shift : {0, 4, -4})
        EXPECT_FALSE(ArrShiftX(h, Shift));
    EXPECT_EQ(Ints(h), (std::vector<int32_t>{2, 3, 2, 3, 6, 7, 6, 7}));

    // Item sizes 1, 2, 8 and a stored raw type; other types stay put.
    const int32_t b = Make(3, 1, 1, itByte);
    std::memcpy(ArrGetData(b), "abc", 3);
    EXPECT_TRUE(ArrShiftX(b, 1));
    EXPECT_EQ(std::memcmp(ArrGetData(b), "aab", 3), 0);
    const int32_t d = Make(3, 1, 1, itFloat64);
    const double Dv[3] = {1.5, 2.5, 3.5};
    std::memcpy(ArrGetData(d), Dv, sizeof Dv);
    EXPECT_TRUE(ArrShiftX(d, -1));
    EXPECT_EQ(static_cast<double *>(ArrGetData(d))[1], 3.5);
    const int32_t r = Make(3, 1, 1, itWord);
    // Reshaping gives the Word array raw items of 3 bytes, so a shift by one moves "abc" as a
    // unit.
    ASSERT_TRUE(ArrReshape(r, 3, 1, 1, itRaw, 3));
    std::memcpy(ArrGetData(r), "abcdefghi", 9);
    EXPECT_TRUE(ArrShiftX(r, 1));
    EXPECT_EQ(std::memcmp(ArrGetData(r), "abcabcdef", 9), 0);
    // The refusal goes by type and not by size: Int64 items are as wide as the Float64 ones moved
    // above.
    for (const int32_t Type : {itInt64, itRGB24, itBool8}) {
        const int32_t t = Make(2, 2, 1, Type);
        std::vector<uint8_t> Before(size_t(ArrGetDataSize(t)));
        for (size_t i = 0; i < Before.size(); ++i)
            Before[i] = uint8_t(i + 1);
        std::memcpy(ArrGetData(t), Before.data(), Before.size());
        EXPECT_FALSE(ArrShiftX(t, 1)) << Type;
        EXPECT_EQ(std::memcmp(ArrGetData(t), Before.data(), Before.size()), 0);
        // Whole lines move whatever the type.
        EXPECT_TRUE(ArrShiftY(t, 1)) << Type;
        // Two lines, so half the bytes make one line. After the shift the second line equals the
        // first as it was.
        const size_t Line = Before.size() / 2;
        EXPECT_EQ(std::memcmp(static_cast<uint8_t *>(ArrGetData(t)) + Line, Before.data(), Line), 0);
    }
}

TEST_F(ArrCursorTest, ShiftYAndZMoveLinesAndPlanes)
{
    // 1 x 3 x 2: lines within each plane, then the planes.
    const int32_t h = MakeInts({1, 2, 3, 4, 5, 6}, 1, 3, 2);
    EXPECT_TRUE(ArrShiftY(h, 1));
    EXPECT_EQ(Ints(h), (std::vector<int32_t>{1, 1, 2, 4, 4, 5}));
    EXPECT_TRUE(ArrShiftY(h, -2));
    // Each plane shifts by itself: {1, 1, 2} becomes {2, 1, 2} and {4, 4, 5} becomes {5, 4, 5}; no
    // line crosses into the other plane.
    EXPECT_EQ(Ints(h), (std::vector<int32_t>{2, 1, 2, 5, 4, 5}));
    EXPECT_FALSE(ArrShiftY(h, 3));
    EXPECT_TRUE(ArrShiftZ(h, -1));
    // The second plane moves over the first and also stays where it was.
    EXPECT_EQ(Ints(h), (std::vector<int32_t>{5, 4, 5, 5, 4, 5}));
    EXPECT_FALSE(ArrShiftZ(h, 2));
    EXPECT_FALSE(ArrShiftZ(h, 0));
    const int32_t Flat = MakeInts({1, 2}, 2);
    EXPECT_FALSE(ArrShiftY(Flat, 1));
    EXPECT_FALSE(ArrShiftZ(Flat, 1));
    EXPECT_FALSE(ArrShiftX(999, 1));
    // No data in memory: nothing to move.
    int32_t n = -1;
    ArrCreate(n, 4, 1, 1, itInt32, 0);
    EXPECT_FALSE(ArrShiftX(n, 1));
}

} // namespace
