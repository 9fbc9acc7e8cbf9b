// The data-array table, the life of an array, access sessions and item access.
#include "core/Array_L.h"
#include "core/Errors_L.h"
#include "core/Memory_L.h"
#include "TestArray.h"
#include "TestUtil.h"

#include <QtCore/QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// A day count with the time as its fraction, so .5 is noon. SessionProtocol adds whole numbers to
// it, which gives every step a day of its own.
constexpr TDateTime kT0 = 45366.5; // 2024-03-15 12:00

// Every test starts from an empty manager and a fixed clock.
class ArrayTest : public ::testing::Test {
protected:
    // The table is torn down before it is set up, so handles start at 0 and the table length at 0
    // whatever an earlier test left; several tests below rely on both numbers.
    void SetUp() override
    {
        ArrDone();
        ArrInit();
        PlatSetFixedNow(kT0);
    }
    // The memory limit is reset here as well as in the tests, because a failed ASSERT leaves a
    // test early and would otherwise carry its limit into the next one.
    void TearDown() override
    {
        ArrDone();
        ArrInit();
        MemResetLimit();
        PlatSetFixedNow(0);
    }
    // Passes item size 0, so the size comes from the type. Raw items need an explicit size and are
    // made with ArrCreate directly. A refused creation gives -1 and a failed expectation.
    static int32_t Make(int32_t X, int32_t Y, int32_t Z, int32_t Type)
    {
        int32_t h = -1;
        EXPECT_TRUE(ArrCreate(h, X, Y, Z, Type, 0));
        return h;
    }
    static bool AllBytes(int32_t h, uint8_t V)
    {
        const auto *P = static_cast<const uint8_t *>(ArrGetData(h));
        const int64_t N = ArrGetDataSize(h);
        for (int64_t i = 0; i < N; ++i)
            if (P[i] != V)
                return false;
        return P != nullptr;
    }
};

// Message of the EPictoraError that F throws, or "" when it throws none.
template <class F> std::string ErrorText(F &&Fn)
{
    // An exception of an unrelated type is not caught here and fails the calling test, so an empty
    // result means that Fn returned normally.
    try {
        Fn();
    } catch (const EPictoraError &E) {
        return E.what();
    }
    return std::string();
}

// ---- table and life ----------------------------------------------------------

TEST_F(ArrayTest, CreateTakesSizesFromTheRegistryAndClampsDimensions)
{
    // Dimensions below 1 become 1, and a known type overrides the given size: itFloat64 with size
    // 3 still gets 8 bytes. A raw type folds its size into a negative type, so itRaw with 7 is
    // stored as -7, and type -5 with size 0 has 5-byte items. Raw without a size, itNone and an
    // unknown type are refused.
    struct Case {
        int32_t X, Y, Z, Type, Size;
        bool Ok;
        int32_t ExpType, ExpSize, EX, EY, EZ;
    } const Cases[] = {
        {0, -5, 0, itWord, 0, true, itWord, 2, 1, 1, 1},
        {3, 4, 2, itRaw, 7, true, -7, 7, 3, 4, 2},
        {3, 4, 1, itFloat64, 3, true, itFloat64, 8, 3, 4, 1},
        {3, 4, 1, -5, 0, true, -5, 5, 3, 4, 1},
        {3, 4, 1, itRaw, 0, false, 0, 0, 0, 0, 0},
        {3, 4, 1, itNone, 4, false, 0, 0, 0, 0, 0},
        {3, 4, 1, 99, 4, false, 0, 0, 0, 0, 0},
        {INT32_MAX, INT32_MAX, INT32_MAX, itFloat64, 0, false, 0, 0, 0, 0, 0}, // size overflows
    };
    for (const Case &C : Cases) {
        // The odd start value proves that a refused creation writes -1 into the handle and does
        // not just leave it alone.
        int32_t h = 1234;
        EXPECT_EQ(ArrCreate(h, C.X, C.Y, C.Z, C.Type, C.Size), C.Ok) << C.Type << " " << C.Size;
        if (!C.Ok) {
            EXPECT_EQ(h, -1);
            continue;
        }
        EXPECT_EQ(ArrGetItemType(h), C.ExpType);
        EXPECT_EQ(ArrGetItemSize(h), C.ExpSize);
        int32_t X, Y, Z;
        EXPECT_TRUE(ArrGetDims(h, X, Y, Z));
        EXPECT_EQ(X, C.EX);
        EXPECT_EQ(Y, C.EY);
        EXPECT_EQ(Z, C.EZ);
        const TArrayHeader &H = ArrTable[h];
        EXPECT_TRUE(H.bRangeChecking && H.bIsEmpty && H.bCanBeSwapped);
        EXPECT_EQ(H.nSwapType, 2);
        EXPECT_EQ(H.nFileID, -1);
        EXPECT_FALSE(H.WasModified);
        EXPECT_EQ(H.LastAccessTime, kT0);
        EXPECT_EQ(ArrGetData(h), nullptr); // the first session allocates
        // default cursor
        EXPECT_EQ(H.dwFillOrder, 123u);
        EXPECT_EQ(H.ipCurPos, TItemPos{});
        EXPECT_EQ(H.ipIncVector, (TItemPos{1, 1, 1}));
        EXPECT_EQ(H.dwOvrflMethod, (std::array<uint32_t, 3>{1, 1, 1}));
        EXPECT_FALSE(H.bAccumulate);
    }
}

TEST_F(ArrayTest, HandlesAreReusedLowestFirst)
{
    const int32_t a = Make(2, 2, 1, itByte), b = Make(2, 2, 1, itByte), c = Make(2, 2, 1, itByte);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 2);
    ArrFree(b);
    EXPECT_FALSE(ArrIsValid(b));
    // Handle 1 is the gap left by b, so it is taken before the unused handle 3.
    EXPECT_EQ(Make(5, 5, 1, itWord), 1);
    EXPECT_EQ(ArrGetWidth(1), 5); // the header was zero-filled and set anew
}

// The table length counts headers, both used and free, so it changes only when a creation finds no
// free header.
TEST_F(ArrayTest, TableGrowsBy200ThenByAFifthUpToTheCap)
{
    EXPECT_EQ(ArrTableLength, 0);
    Make(1, 1, 1, itByte);
    EXPECT_EQ(ArrTableLength, 200);
    for (int i = 1; i < 200; ++i)
        Make(1, 1, 1, itByte);
    EXPECT_EQ(ArrTableLength, 200);
    Make(1, 1, 1, itByte); // the 201st live array
    EXPECT_EQ(ArrTableLength, 240);

    // From 4 the table grows by 200 to 204, while from 200 it grows by a fifth: 200 + 40 = 240,
    // then 240 + 48 = 288. From 8000000 a fifth more would be 9600000, which is cut to the cap of
    // 8947847. At the cap there is nothing left to grow, and the answer is -1.
    struct {
        int32_t From, To;
    } const Steps[] = {{0, 200},         {4, 204},         {200, 240},        {240, 288},
                       {8000000, 8947847}, {8947846, 8947847}, {8947847, -1}};
    for (const auto &S : Steps)
        EXPECT_EQ(ArrTableGrowLength(S.From), S.To) << S.From;

    // Lengths outside 0 to the cap are refused, and the table keeps its 240 headers.
    EXPECT_FALSE(ArrTableSetLength(-1));
    EXPECT_FALSE(ArrTableSetLength(8947848));
    EXPECT_EQ(ArrTableLength, 240);
}

TEST_F(ArrayTest, TableAtTheCapHasAFreeHeaderAtItsEndAndShrinksBack)
{
    const int32_t h = Make(3, 3, 1, itByte);
    ASSERT_TRUE(ArrTableSetLength(TArrTable::MaxLength));
    EXPECT_EQ(ArrTableLength, TArrTable::MaxLength);
    EXPECT_TRUE(ArrIsValid(h));
    // Handle 0 is live, so the lowest free one is 1 even in a table of the greatest length.
    EXPECT_EQ(ArrFindFreeHandle(), 1);
    ArrFreeAll();
    EXPECT_EQ(ArrTableLength, 0);
    // The table is now empty, so the handle is beyond its end and the validity check must not read
    // a header there.
    EXPECT_FALSE(ArrIsValid(h));
}

TEST_F(ArrayTest, InvalidHandlesGiveZeroesAndChangeNothing)
{
    const int32_t h = Make(4, 4, 1, itWord);
    ArrFree(h);
    // Three ways to be invalid: below the table, a freed header inside it, and an index past its
    // 200 headers.
    for (const int32_t Bad : {-1, h, 5000}) {
        // The nines show that a failed ArrGetDims still zeroes its outputs, so a caller that
        // ignores the result does not work with stale sizes.
        int32_t X = 9, Y = 9, Z = 9;
        EXPECT_FALSE(ArrGetDims(Bad, X, Y, Z));
        EXPECT_EQ(X + Y + Z, 0);
        EXPECT_TRUE(ArrIsEmpty(Bad));
        EXPECT_EQ(ArrGetWidth(Bad), 0);
        EXPECT_EQ(ArrGetDataSize(Bad), 0);
        EXPECT_EQ(ArrGetData(Bad), nullptr);
        EXPECT_FALSE(ArrSetTags(Bad, 1, 2));
        EXPECT_FALSE(ArrOpenSession(Bad, ArrSessionWrite));
        EXPECT_FALSE(ArrCloseSession(Bad, ArrSessionWrite));
        EXPECT_FALSE(ArrResize(Bad, 2, 2, 2));
        EXPECT_FALSE(ArrClear(Bad));
        EXPECT_EQ(ArrGetLine(Bad, 0), nullptr);
    }
    // ArrInBounds raises for a handle outside the table instead of returning false, unlike the
    // calls above.
    EXPECT_THROW(ArrInBounds(-1, 0, 0), ERangeError);
    EXPECT_THROW(ArrInBounds(5000, 0, 0), ERangeError);
    EXPECT_TRUE(ArrInBounds(h, 3, 3)); // no validity check: the freed header keeps its extent
}

TEST_F(ArrayTest, ResizeCallsHandlersOnlyOnChangeAndAllocatesNothingWithoutData)
{
    std::vector<std::pair<int32_t, void *>> Calls;
    ArrRegisterResizeHandler(nullptr); // skipped
    // The handler receives the array's handle and its user pointer, which lets the test see both
    // that it ran and for which array.
    EXPECT_EQ(ArrRegisterResizeHandler([&](int32_t h, void *P) { Calls.push_back({h, P}); }), 1);
    const int32_t h = Make(4, 3, 1, itWord);
    void *Params = std::malloc(16);
    ArrSetUserParams(h, Params);

    EXPECT_TRUE(ArrResize(h, 4, 3, 0)); // 0 becomes 1: unchanged
    EXPECT_TRUE(Calls.empty());
    EXPECT_TRUE(ArrResize(h, 8, 2, 1));
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0], std::make_pair(h, Params));
    EXPECT_EQ(ArrGetData(h), nullptr);
    // The size is worked out from the header, 8 x 2 items of 2 bytes, and says nothing about
    // whether a block exists; ArrGetData is what tells that.
    EXPECT_EQ(ArrGetDataSize(h), 8 * 2 * 2);
}

TEST_F(ArrayTest, ReshapeChangesTypeOrDimensionsAndDropsContents)
{
    const int32_t h = Make(3, 2, 1, itInt32);
    ASSERT_TRUE(ArrOpenSession(h, ArrSessionWrite));
    ArrFillDouble(h, 7);
    // A dimension of -1 keeps the present one, so this changes the type alone. Both types have
    // 4-byte items, yet the block is still cleared: the zero bytes checked below could not be left
    // over from the sevens.
    EXPECT_TRUE(ArrReshape(h, -1, -1, -1, itFloat32, 0));
    EXPECT_EQ(ArrGetItemType(h), itFloat32);
    EXPECT_EQ(ArrGetItemSize(h), 4);
    EXPECT_EQ(ArrGetWidth(h), 3);
    EXPECT_TRUE(AllBytes(h, 0));
    // A height of 0 also keeps the present one here, unlike in ArrResize, where 0 becomes 1. The
    // result is 5 x 2 items of 3 bytes, 30 bytes in all.
    EXPECT_TRUE(ArrReshape(h, 5, 0, 0, itRaw, 3)); // raw stays type 1 here
    EXPECT_EQ(ArrGetItemType(h), itRaw);
    EXPECT_EQ(ArrGetItemSize(h), 3);
    EXPECT_EQ(ArrGetDataSize(h), 5 * 2 * 3);
    EXPECT_FALSE(ArrReshape(h, -1, -1, -1, 99, 0)); // no size for the type
    // The refused type leaves the previous item size in place.
    EXPECT_EQ(ArrGetItemSize(h), 3);
    ArrCloseSession(h, ArrSessionWrite);
}

// A failed allocation must not leave a header that claims data it does not have.
TEST_F(ArrayTest, ResizeWithoutMemoryLeavesAnEmptyArrayOfTheOldShape)
{
    const int32_t h = Make(64, 64, 1, itWord);
    ASSERT_TRUE(ArrOpenSession(h, ArrSessionWrite));
    ArrFillInt(h, 9);
    // Leaves room for 1024 bytes more, far below the 32 MiB that 4096 x 4096 words need, so the
    // resize is bound to fail.
    MemSetLimit(MemInUse + 1024);
    EXPECT_FALSE(ArrResize(h, 4096, 4096, 1));
    EXPECT_EQ(ArrGetWidth(h), 64);
    EXPECT_EQ(ArrGetData(h), nullptr);
    EXPECT_TRUE(ArrIsEmpty(h));
    // The write session is still open, so a line without data gives null and does not raise the
    // error for a missing session.
    EXPECT_EQ(ArrGetLine(h, 0), nullptr);
    EXPECT_EQ(ArrGetLine(h, 63), nullptr);
    MemResetLimit();
    // Closing must succeed without a block too, otherwise the session would stay counted after a
    // failed resize.
    EXPECT_TRUE(ArrCloseSession(h, ArrSessionWrite));
    ASSERT_TRUE(ArrOpenSession(h, ArrSessionWrite)); // a new block, zero-filled
    EXPECT_TRUE(AllBytes(h, 0));
    ArrCloseSession(h, ArrSessionWrite);
}

TEST_F(ArrayTest, HeaderAccessors)
{
    const int32_t h = Make(5, 4, 3, itRGB48);
    int32_t W, Hh;
    EXPECT_TRUE(ArrGetSize(h, W, Hh));
    // Folds two results into one number, 5 * 10 + 4, so a swapped width and height would show as
    // 45.
    EXPECT_EQ(W * 10 + Hh, 54);
    uint64_t Count = 0;
    EXPECT_TRUE(ArrGetItemCount(h, Count));
    EXPECT_EQ(Count, 60u);
    // 5 x 4 x 3 items of 6 bytes each. ArrSameDims below compares this array with one of bytes, so
    // it looks at the extent and not at the item type.
    EXPECT_EQ(ArrGetDataSize(h), 360);
    EXPECT_TRUE(ArrIsRGB(h));
    const int32_t g = Make(5, 4, 3, itByte);
    EXPECT_TRUE(ArrSameDims(h, g));
    EXPECT_TRUE(ArrInBounds(h, 4, 3));
    EXPECT_FALSE(ArrInBounds(h, 5, 0));
    bool Old = false;
    EXPECT_TRUE(ArrExchangeRangeChecking(h, false, Old));
    EXPECT_TRUE(Old);
    EXPECT_FALSE(ArrGetRangeChecking(h));
    int32_t c = -1;
    EXPECT_TRUE(ArrCreateLike(c, h));
    EXPECT_TRUE(ArrSameDims(c, h));
    EXPECT_EQ(ArrGetItemType(c), itRGB48);
    int32_t r = -1, rl = -1;
    ASSERT_TRUE(ArrCreate(r, 2, 2, 1, itRaw, 5));
    EXPECT_TRUE(ArrCreateLike(rl, r));
    // The copy of a raw array keeps the size inside its type, as ArrCreate stored it: raw with 5
    // bytes is -5.
    EXPECT_EQ(ArrGetItemType(rl), -5);
    EXPECT_FALSE(ArrCreateLike(rl, -1));
    EXPECT_EQ(rl, -1);

    // One entry per value for byte and word channels and 65536 for the floating-point types. Zero
    // means that the type has no histogram, which holds for itInt32, itBGR24 and itRaw.
    struct {
        int32_t Type, Len;
    } const Hist[] = {{itByte, 256},    {itRGB24, 256},  {itWord, 65536}, {itFloat32, 65536},
                      {itFloat64, 65536}, {itRGB48, 65536}, {itRGBF32, 65536}, {itInt32, 0},
                      {itBGR24, 0},       {itRaw, 0}};
    for (const auto &C : Hist)
        EXPECT_EQ(ArrTypeHistSize(C.Type), C.Len) << C.Type;
}

// ---- sessions --------------------------------------------------------------------

TEST_F(ArrayTest, SessionProtocol)
{
    // Flags are bits: 1 read, 2 write, 4 pointer, and 3 opens or closes a read and a write
    // together. Each kind has its own counter, and the array counts as released when all three are
    // zero. WasModified is set by the first write close, not by the open, and stays set.
    const int32_t h = Make(4, 3, 1, itWord);
    const TArrayHeader &H = ArrTable[h];
    struct Step {
        bool Open;
        uint8_t Flags;
        int64_t R, W, P;
        bool Empty, Modified, HasData;
        int LastStamp; // step whose time LastAccessTime holds; -1: creation
    } const Steps[] = {
        {true, 1, 1, 0, 0, true, false, false, -1},  // a read on a new array allocates nothing
        {false, 1, 0, 0, 0, true, false, false, 1},  // the last close stamps
        {true, 2, 0, 1, 0, false, false, true, 1},   // a write allocates
        {true, 2, 0, 2, 0, false, false, true, 1},   // nests
        {false, 2, 0, 1, 0, false, true, true, 1},   // still open: no stamp
        {true, 4, 0, 1, 1, false, true, true, 1},
        {false, 2, 0, 0, 1, false, true, true, 1},   // the pointer session holds it
        {false, 4, 0, 0, 0, false, true, true, 7},
        {false, 1, 0, 0, 0, false, true, true, 8},   // closing what is not open is no error
        {true, 3, 1, 1, 0, false, true, true, 8},
        {false, 3, 0, 0, 0, false, true, true, 10},
    };
    for (int i = 0; i < int(std::size(Steps)); ++i) {
        const Step &S = Steps[i];
        // Step i runs at kT0 + i + 1, so a LastStamp of 7 stands for kT0 + 8. A step that must not
        // stamp is caught because the time has moved on by a day.
        PlatSetFixedNow(kT0 + i + 1);
        EXPECT_TRUE(S.Open ? ArrOpenSession(h, S.Flags) : ArrCloseSession(h, S.Flags)) << i;
        EXPECT_EQ(H.NumReadSessions, S.R) << i;
        EXPECT_EQ(H.NumWriteSessions, S.W) << i;
        EXPECT_EQ(H.NumPointerSessions, S.P) << i;
        EXPECT_EQ(bool(H.bReadSessionOpened), S.R > 0) << i;
        EXPECT_EQ(bool(H.bWriteSessionOpened), S.W > 0) << i;
        EXPECT_EQ(bool(H.bPointerSessionOpened), S.P > 0) << i;
        EXPECT_EQ(ArrIsEmpty(h), S.Empty) << i;
        EXPECT_EQ(H.WasModified, S.Modified) << i;
        EXPECT_EQ(ArrGetData(h) != nullptr, S.HasData) << i;
        // The time changes on a close that leaves no session open, including one that had nothing
        // to close, as step 8 shows.
        EXPECT_EQ(H.LastAccessTime, S.LastStamp < 0 ? kT0 : kT0 + S.LastStamp + 1) << i;
    }
}

TEST_F(ArrayTest, LineAccessNeedsAReadOrWriteSession)
{
    const int32_t h = Make(4, 3, 1, itWord);
    EXPECT_EQ(ErrorText([&] { ArrGetLine(h, 0); }), ArrErrNotOpenedRW);
    // A pointer session gives access to the block as a whole. Line and item calls still refuse it,
    // so code that uses them has to open for reading or writing.
    ASSERT_TRUE(ArrOpenSession(h, ArrSessionPointer)); // does not count
    EXPECT_EQ(ErrorText([&] { ArrGetLine(h, 0); }), "Access session for READ/WRITE was NOT OPENED!");
    void *P;
    int32_t T;
    EXPECT_EQ(ErrorText([&] { ArrItemAddress(h, P, T, 0, 0, 0); }), ArrErrNotOpenedRW);
    int32_t V;
    EXPECT_EQ(ErrorText([&] { ArrGetInt(h, 0, V); }), ArrErrNotOpenedRW);
    EXPECT_EQ(ErrorText([&] { ArrPutWordXY(h, 0, 0, 1); }), ArrErrNotOpenedRW);
    EXPECT_EQ(ErrorText([&] { ArrFillInt(h, 1); }), "Access session for WRITE was NOT OPENED!");
    ASSERT_TRUE(ArrOpenSession(h, ArrSessionRead));
    // A read session satisfies line access but not a fill, and the message changes to the one that
    // names only WRITE.
    EXPECT_EQ(ErrorText([&] { ArrFillDouble(h, 1); }), ArrErrNotOpenedW);
    EXPECT_NE(ArrGetLine(h, 0), nullptr);
    EXPECT_THROW(ArrItemAddress(-1, P, T, 0, 0, 0), ERangeError);
}

TEST_F(ArrayTest, LineAddressesStayInsideTheBlock)
{
    // A line is 5 words, so 10 bytes, and the block holds 4 x 3 = 12 lines.
    const int32_t h = Make(5, 4, 3, itWord);
    ASSERT_TRUE(ArrOpenSession(h, ArrSessionWrite));
    auto *Base = static_cast<uint8_t *>(ArrGetData(h));
    EXPECT_EQ(ArrGetLine(h, 0), Base);
    EXPECT_EQ(ArrGetLine(h, 3), Base + 3 * 10);
    EXPECT_EQ(ArrGetLine(h, 4), nullptr); // range checking on: one plane
    EXPECT_EQ(ArrGetLine(h, -1), nullptr);
    // Without range checking, lines are counted through all planes, so 4 to 11 become valid. The
    // block's end is still respected: 12, -1 and INT32_MAX give null. The last would also overflow
    // a 32-bit byte offset.
    ArrSetRangeChecking(h, false);
    EXPECT_EQ(ArrGetLine(h, 4), Base + 4 * 10); // first line of plane 1
    EXPECT_EQ(ArrGetLine(h, 11), Base + 11 * 10);
    EXPECT_EQ(ArrGetLine(h, 12), nullptr); // past the last plane
    EXPECT_EQ(ArrGetLine(h, -1), nullptr);
    EXPECT_EQ(ArrGetLine(h, INT32_MAX), nullptr);
    ArrCloseSession(h, ArrSessionWrite);
}

TEST_F(ArrayTest, ItemAddressing)
{
    const int32_t h = Make(5, 4, 3, itInt32);
    ASSERT_TRUE(ArrOpenSession(h, ArrSessionWrite));
    auto *Base = static_cast<uint8_t *>(ArrGetData(h));
    void *P = nullptr;
    int32_t T = 0;
    EXPECT_TRUE(ArrItemAddress(h, P, T, 1, 2, 1));
    // The item index is X + Y * width + Z * width * height, here 1 + 10 + 20 = 31, times 4 bytes.
    EXPECT_EQ(P, Base + (1 + 2 * 5 + 1 * 20) * 4);
    EXPECT_EQ(T, itInt32);
    EXPECT_FALSE(ArrItemAddress(h, P, T, 5, 0, 0));
    EXPECT_FALSE(ArrItemAddress(h, P, T, 0, 0, 3));

    ArrSetRangeChecking(h, false);
    // With checking off, a Y or Z of -1 adds nothing to the index, so X alone can run through the
    // block: (17, -1, 0) is item 17, and (3, 2, 2) is 3 + 10 + 40 = 53. The block has 60 items, so
    // index 60 is refused however it is reached: by X = 60, Y = 12 or Z = 3. A negative X is
    // refused as well.
    struct {
        int32_t X, Y, Z;
        int64_t Item; // -1: refused
    } const Unchecked[] = {
        {17, -1, 0, 17},  {59, -1, -1, 59}, {3, 2, -1, 13}, {3, 2, 2, 53},
        {60, -1, 0, -1},  {-1, -1, 0, -1},  {0, 12, -1, -1}, {0, 0, 3, -1},
    };
    for (const auto &C : Unchecked) {
        P = nullptr;
        EXPECT_EQ(ArrItemAddress(h, P, T, C.X, C.Y, C.Z), C.Item >= 0) << C.X << "," << C.Y << "," << C.Z;
        if (C.Item >= 0) {
            EXPECT_EQ(P, Base + C.Item * 4);
        }
    }
    ArrCloseSession(h, ArrSessionWrite);
}

TEST_F(ArrayTest, ItemAccessorsConvertAndReadOutsideAsZero)
{
    const int32_t h = Make(4, 3, 1, itWord);
    ASSERT_TRUE(ArrOpenSession(h, ArrSessionWrite));
    // Values are converted to the item type on the way in: a fraction is rounded, and values
    // outside 0 to 65535 are held at the nearer end, so -5 is stored as 0 and 1e9 as 65535.
    EXPECT_TRUE(ArrPutDouble(h, 1, 300.5));
    EXPECT_TRUE(ArrPutInt(h, 2, -5));
    EXPECT_TRUE(ArrPutWordXY(h, 3, 2, 65535));
    EXPECT_TRUE(ArrPutSingleXY(h, 0, 1, 1e9f));
    int32_t I = 0;
    double D = 1;
    float F = 0;
    EXPECT_TRUE(ArrGetInt(h, 1, I));
    EXPECT_EQ(I, 300); // halves to even
    EXPECT_TRUE(ArrGetDouble(h, 2, D));
    EXPECT_EQ(D, 0); // saturated
    EXPECT_TRUE(ArrGetSingleXY(h, 3, 2, F));
    EXPECT_EQ(F, 65535.f);
    EXPECT_TRUE(ArrGetDoubleXY(h, 0, 1, D));
    EXPECT_EQ(D, 65535);

    // The start value differs from zero so that the read has to write its output. Reading outside
    // succeeds with zero, while writing outside returns false.
    D = 7;
    EXPECT_TRUE(ArrGetDouble(h, 4, D)); // outside: zero and true
    EXPECT_EQ(D, 0);
    EXPECT_FALSE(ArrPutDouble(h, 4, 1));
    TRGBF32 C{1, 2, 3};
    EXPECT_TRUE(ArrGetRGBF32XY(h, 9, 9, C));
    EXPECT_EQ(C.r + C.g + C.b, 0);

    // Item (2, 2) of a 4-wide array has index 2 + 2 * 4 = 10, the same item that the
    // one-dimensional form reaches below once checking is off.
    uint16_t Raw = 0xABCD, Back = 0;
    EXPECT_TRUE(ArrPutItemXY(h, 2, 2, &Raw));
    EXPECT_TRUE(ArrGetItemXY(h, 2, 2, &Back));
    EXPECT_EQ(Back, 0xABCD);
    Back = 1;
    EXPECT_TRUE(ArrGetItem(h, 10, &Back)); // one-dimensional forms stay on line 0
    EXPECT_EQ(Back, 0);
    ArrSetRangeChecking(h, false);
    EXPECT_TRUE(ArrGetItem(h, 10, &Back)); // unchecked: item 10 of the block
    EXPECT_EQ(Back, 0xABCD);
    ArrSetRangeChecking(h, true);
    Back = 1;
    EXPECT_TRUE(ArrGetItemXY(h, -1, 0, &Back));
    EXPECT_EQ(Back, 0);
    uint64_t N = 5;
    // Index 0 is inside the array, so the refusal comes from the word type. The read of index 20
    // lies outside and gives zero and true like the other reads.
    EXPECT_FALSE(ArrPutNativeUInt(h, 0, 1)); // NativeUInt items only
    EXPECT_TRUE(ArrGetNativeUInt(h, 20, N));
    EXPECT_EQ(N, 0u);
    ArrCloseSession(h, ArrSessionWrite);

    const int32_t n = Make(2, 1, 1, itNativeUInt);
    ASSERT_TRUE(ArrOpenSession(n, ArrSessionWrite));
    // The value needs more than 32 bits, so a path that narrows it would be noticed.
    EXPECT_TRUE(ArrPutNativeUInt(n, 1, 0x123456789ull));
    EXPECT_TRUE(ArrGetNativeUInt(n, 1, N));
    EXPECT_EQ(N, 0x123456789ull);
    ArrCloseSession(n, ArrSessionWrite);
}

TEST_F(ArrayTest, RawRGBStoreNeverWritesPastTheBlock)
{
    const int32_t h = Make(4, 2, 1, itByte);
    ASSERT_TRUE(ArrOpenSession(h, ArrSessionWrite));
    const TRGB24 C{1, 2, 3};
    EXPECT_TRUE(ArrPutRGB24RawXY(h, 1, 1, C));
    const auto *P = static_cast<const uint8_t *>(ArrGetData(h));
    EXPECT_EQ(P[5] * 100 + P[6] * 10 + P[7], 123);
    // The block has 8 bytes. A colour at (1, 1) fills bytes 5 to 7 and just fits; at (2, 1) it
    // would need byte 8, and at (3, 1) bytes 8 and 9. Nothing is written in part: the whole store
    // is refused.
    EXPECT_FALSE(ArrPutRGB24RawXY(h, 2, 1, C)); // two bytes would leave the block
    EXPECT_FALSE(ArrPutRGB24RawXY(h, 3, 1, C));
    const int32_t c = Make(2, 1, 1, itRGB24);
    ASSERT_TRUE(ArrOpenSession(c, ArrSessionWrite));
    EXPECT_TRUE(ArrPutRGB24RawXY(c, 1, 0, C));
    TRGBF32 F{};
    EXPECT_TRUE(ArrGetRGBF32XY(c, 1, 0, F));
    // The colour's first byte is blue, so {1, 2, 3} reads back as b = 1, g = 2, r = 3.
    EXPECT_EQ(F.b * 100 + F.g * 10 + F.r, 123);
    ArrCloseSession(c, ArrSessionWrite);
    ArrCloseSession(h, ArrSessionWrite);
}

TEST_F(ArrayTest, FillsCoverEveryPlaneAndKeepRangeChecking)
{
    // Every pairing of the two flags is tried, since a fill must reach all 300 items in each of
    // them and must leave range checking as it found it.
    for (const bool Swappable : {true, false})
        for (const bool Checking : {true, false}) {
            const int32_t h = Make(10, 10, 3, itFloat64);
            ArrSetCanBeSwapped(h, Swappable);
            ArrSetRangeChecking(h, Checking);
            ASSERT_TRUE(ArrOpenSession(h, ArrSessionWrite));
            EXPECT_TRUE(ArrFillInt(h, 255));
            const auto *D = static_cast<const double *>(ArrGetData(h));
            EXPECT_EQ(std::count(D, D + 300, 255.0), 300);
            const double Item = -2.5;
            EXPECT_TRUE(ArrFill(h, &Item));
            EXPECT_EQ(std::count(D, D + 300, -2.5), 300);
            EXPECT_EQ(ArrGetRangeChecking(h), Checking);
            ArrCloseSession(h, ArrSessionWrite);
            ArrFree(h);
        }
    const int32_t c = Make(3, 2, 2, itRGB48);
    ASSERT_TRUE(ArrOpenSession(c, ArrSessionWrite));
    EXPECT_TRUE(ArrFillRGBF32(c, TRGBF32{1, 2, 70000}));
    const auto *P = static_cast<const TRGB48 *>(ArrGetData(c));
    // Item 11 is the last of 3 x 2 x 2, so it shows that the second plane was filled. The red
    // value 70000 is held at 65535.
    EXPECT_EQ(P[11].b, 1);
    EXPECT_EQ(P[11].r, 65535);
    EXPECT_TRUE(ArrFillRGB48(c, TRGB48{4, 5, 6}));
    EXPECT_EQ(P[0].g, 5);
    ArrCloseSession(c, ArrSessionWrite);
}

TEST_F(ArrayTest, ClearFreesOrZeroesTheData)
{
    const int32_t h = Make(8, 8, 2, itInt32);
    ASSERT_TRUE(ArrOpenSession(h, ArrSessionWrite));
    ArrFillInt(h, 3);
    ArrCloseSession(h, ArrSessionWrite);

    ASSERT_TRUE(ArrOpenSession(h, ArrSessionRead)); // only a read session
    // With no write session open, the block is given up instead of zeroed. The session itself
    // stays open, which is why ArrGetLine returns null and does not raise.
    EXPECT_TRUE(ArrClear(h));
    EXPECT_EQ(ArrGetData(h), nullptr);
    EXPECT_TRUE(ArrIsEmpty(h));
    EXPECT_EQ(ArrGetLine(h, 0), nullptr);
    ArrCloseSession(h, ArrSessionRead);

    ASSERT_TRUE(ArrOpenSession(h, ArrSessionWrite));
    EXPECT_TRUE(AllBytes(h, 0)); // the new block is zero-filled
    ArrFillInt(h, 3);
    EXPECT_TRUE(ArrClear(h)); // a write session: zeroed in place
    EXPECT_TRUE(AllBytes(h, 0));
    ArrCloseSession(h, ArrSessionWrite);

    // Clearing in place is a fill and needs a write session: a pointer
    // session alone raises and leaves the data as it was.
    ASSERT_TRUE(ArrOpenSession(h, ArrSessionPointer));
    std::memset(ArrGetData(h), 0x5A, size_t(ArrGetDataSize(h)));
    EXPECT_EQ(ErrorText([&] { ArrClear(h); }), "Access session for WRITE was NOT OPENED!");
    EXPECT_TRUE(AllBytes(h, 0x5A));
    ArrCloseSession(h, ArrSessionPointer);
}

// A block given uncleared is the array's at once: a session neither replaces
// nor clears it, and asking again keeps it. Without memory nothing changes.
TEST_F(ArrayTest, UnclearedBlockIsKeptBySessions)
{
    EXPECT_FALSE(ArrAllocUncleared(-1));
    const int32_t Big = Make(1024, 1024, 1, itFloat64);
    // The 8 MiB array cannot fit into 4096 more bytes. The failed request must leave the array
    // usable, because the loop below asks for the same block again without the limit.
    MemSetLimit(MemInUse + 4096);
    EXPECT_FALSE(ArrAllocUncleared(Big));
    EXPECT_EQ(ArrGetData(Big), nullptr);
    EXPECT_TRUE(ArrIsEmpty(Big));
    MemResetLimit();

    // A small block of 8192 bytes and a large one of 8 MiB go through the same steps.
    for (const int32_t h : {Make(64, 64, 1, itWord), Big}) {
        ASSERT_TRUE(ArrAllocUncleared(h));
        void *P = ArrGetData(h);
        ASSERT_NE(P, nullptr);
        EXPECT_FALSE(ArrIsEmpty(h));
        // A nonzero pattern makes both faults visible: a cleared block would hold zeroes, and a
        // replaced one would have another address.
        std::memset(P, 0x5A, size_t(ArrGetDataSize(h)));
        ASSERT_TRUE(ArrOpenSession(h, ArrSessionWrite));
        EXPECT_EQ(ArrGetData(h), P);
        EXPECT_TRUE(AllBytes(h, 0x5A));
        ArrCloseSession(h, ArrSessionWrite);
        EXPECT_TRUE(ArrAllocUncleared(h));
        EXPECT_EQ(ArrGetData(h), P);
        EXPECT_TRUE(AllBytes(h, 0x5A));
    }
}

// A failed open gives back what it took, and releases the session lock.
TEST_F(ArrayTest, OpenWithoutMemoryRollsBackAndDumpsTheTable)
{
    const QString Logs = testutil::MakeTempFolder("logs") + "/";
    ProgLogsFolder = Logs;
    const int32_t h = Make(1024, 1024, 4, itFloat64);
    const int32_t other = Make(4, 4, 1, itByte);
    MemSetLimit(MemInUse + 4096);
    // Both flags are asked for at once, so a failure in the write part also has to take back the
    // read part.
    EXPECT_EQ(ErrorText([&] { ArrOpenSession(h, ArrSessionRead | ArrSessionWrite); }),
              "Access session for WRITE: NOT ENOUGH MEMORY!");
    const TArrayHeader &H = ArrTable[h];
    EXPECT_EQ(H.NumReadSessions + H.NumWriteSessions + H.NumPointerSessions, 0);
    EXPECT_FALSE(H.AnySessionOpened());
    EXPECT_TRUE(ArrIsEmpty(h));
    EXPECT_TRUE(QFile::exists(Logs + "ArraysDump.txt"));

    // The second open runs on another thread because a lock left held might still let its own
    // thread through. The time limit turns a blocked open into a failed assertion.
    auto Other = std::async(std::launch::async, [&] {
        const bool Ok = ArrOpenSession(other, ArrSessionWrite);
        ArrCloseSession(other, ArrSessionWrite);
        return Ok;
    });
    ASSERT_EQ(Other.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(Other.get());
}

TEST_F(ArrayTest, DumpTableWritesTheHeaderLines)
{
    EXPECT_FALSE(ArrDumpTable()); // no Logs folder yet
    ProgLogsFolder = testutil::MakeTempFolder("dump") + "/";
    const int32_t a = Make(7, 5, 1, itWord);
    const int32_t b = Make(2, 3, 1, itByte);
    ArrSetSwapFileName(a, "IMG_00001");
    ASSERT_TRUE(ArrOpenSession(a, ArrSessionRead));
    // The freed header keeps its place in the dump and is listed as unused, so positions in the
    // file match handles.
    ArrFree(b);
    ASSERT_TRUE(ArrDumpTable());
    QFile F(ProgLogsFolder + "ArraysDump.txt");
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    const QStringList L = QString::fromUtf8(F.readAll()).split('\n');
    const QStringList First = {"Array [0] ---->", "Used    : True",     "Size    : 7 x 5", "pData   : $00000000",
                               "ItemSize: 2",     "Sessions: R=1, W=0", "CanSwap : True",  "SwapType: 2",
                               "Empty   : True",  "FileName: IMG_00001.RAWVO", "FileOpen: False",
                               "Array [0] <----", "-------  -------"};
    EXPECT_EQ(L.mid(0, 13), First);
    EXPECT_EQ(L[13], "Array [1] ---->");
    EXPECT_EQ(L[14], "Used    : False");
    // Each of the 200 headers takes 13 lines, and split adds one empty string after the last line
    // break, 2601 in all.
    EXPECT_EQ(L.size(), 200 * 13 + 1); // every header of the table, and a final line break
    ArrCloseSession(a, ArrSessionRead);

    ASSERT_TRUE(ArrOpenSession(a, ArrSessionWrite));
    ASSERT_TRUE(ArrDumpTable());
    F.seek(0);
    const QString Text = QString::fromUtf8(F.readAll());
    // The address is in upper-case hexadecimal, padded with zeroes to at least 8 digits; a longer
    // one is written in full.
    EXPECT_TRUE(Text.contains(
        "pData   : $" + QString::number(quintptr(ArrGetData(a)), 16).toUpper().rightJustified(8, '0') + "\n"));
    ArrCloseSession(a, ArrSessionWrite);
}

// Worker threads read lines while the main thread creates arrays and grows the table.
TEST_F(ArrayTest, LinesStayReadableWhileTheTableGrows)
{
    const int32_t h = Make(256, 64, 1, itWord);
    // The session is opened before the workers start and closed after they have joined, so the
    // block stays in place throughout and the table is the one thing that changes under them.
    ASSERT_TRUE(ArrOpenSession(h, ArrSessionWrite));
    ArrFillInt(h, 77);
    std::atomic<bool> Stop{false};
    std::atomic<int64_t> Bad{0};
    std::vector<std::thread> Workers;
    for (int t = 0; t < 2; ++t)
        Workers.emplace_back([&] {
            while (!Stop)
                for (int32_t y = 0; y < 64; ++y) {
                    const auto *L = static_cast<const uint16_t *>(ArrGetLine(h, y));
                    // The first and last items of the 256-wide line are read, so both ends of the
                    // returned address are checked.
                    if (!L || L[0] != 77 || L[255] != 77)
                        ++Bad;
                }
        });
    // Growing by a fifth from 200 headers, the table has to be enlarged many times on the way to
    // 5001 live arrays, which gives the readers many chances to meet a change.
    for (int i = 0; i < 5000; ++i)
        Make(1, 1, 1, itByte);
    Stop = true;
    for (auto &W : Workers)
        W.join();
    EXPECT_EQ(Bad, 0);
    EXPECT_GE(ArrTableLength, 5001);
    ArrCloseSession(h, ArrSessionWrite);
}

// ---- sessions and arrays held for a scope -----------------------------------

int64_t ReadCount(int32_t h) { return ArrTable[h].NumReadSessions; }
int64_t WriteCount(int32_t h) { return ArrTable[h].NumWriteSessions; }

TEST_F(ArrayTest, SessionClosesOnceAndOnlyWhatItOpened)
{
    TArrOwner A(4, 3, 1, itWord);
    ASSERT_TRUE(ArrOpenSession(A.Handle(), ArrSessionRead)); // another reader's
    {
        // Adds one read and one write to the read already open. When the scope ends, just these
        // two are taken back, so the count falls from 2 to 1 and not to 0.
        const TArrSession S(A.Handle(), ArrSessionRead | ArrSessionWrite);
        EXPECT_TRUE(S.Opened());
        EXPECT_EQ(ReadCount(A.Handle()), 2);
        EXPECT_EQ(WriteCount(A.Handle()), 1);
    }
    EXPECT_EQ(ReadCount(A.Handle()), 1);
    EXPECT_EQ(WriteCount(A.Handle()), 0);

    // A refused open closes nothing when it ends.
    {
        const TArrSession Bad(-5, ArrSessionRead);
        EXPECT_FALSE(Bad.Opened());
    }
    EXPECT_EQ(ReadCount(A.Handle()), 1);

    // An explicit close is the only one.
    TArrSession S(A.Handle(), ArrSessionWrite);
    // Close clears the object's hold, so the second call and the destructor have nothing to do. A
    // repeated close on the array itself would take away a session that belongs to someone else.
    EXPECT_TRUE(S.Close());
    EXPECT_FALSE(S.Opened());
    EXPECT_TRUE(S.Close());
    EXPECT_EQ(WriteCount(A.Handle()), 0);
    EXPECT_EQ(ReadCount(A.Handle()), 1);
    ArrCloseSession(A.Handle(), ArrSessionRead);
}

TEST_F(ArrayTest, AdoptTakesOverASessionOpenedElsewhere)
{
    TArrOwner A(4, 3, 1, itWord), B(4, 3, 1, itByte);
    {
        TArrSession S;
        ASSERT_TRUE(ArrOpenSession(A.Handle(), ArrSessionRead));
        // Adopt takes the duty to close without opening again, so the count stays at 1. The
        // session must already be open with the same flags.
        S.Adopt(A.Handle(), ArrSessionRead);
        EXPECT_EQ(ReadCount(A.Handle()), 1);
        // Adopting another closes the first.
        ASSERT_TRUE(ArrOpenSession(B.Handle(), ArrSessionWrite));
        S.Adopt(B.Handle(), ArrSessionWrite);
        EXPECT_EQ(ReadCount(A.Handle()), 0);
        EXPECT_EQ(WriteCount(B.Handle()), 1);
    }
    EXPECT_EQ(WriteCount(B.Handle()), 0);
}

// A write close that cannot write the swap file raises on the normal path and
// is dropped by the destructor, which runs while another exception unwinds;
// either way the session is closed.
TEST_F(ArrayTest, FailedWriteCloseRaisesOnlyOnTheNormalPath)
{
    testutil::TBlockedSwap Swap;
    TArrOwner A(8, 8, 1, itWord);
    Swap.Block(A.Handle());

    TArrSession S(A.Handle(), ArrSessionWrite);
    ASSERT_TRUE(S.Opened());
    EXPECT_EQ(ErrorText([&] { S.Close(); }), "Can not get cache file!");
    // The object lets go even though Close raised, so its destructor does not try the same close
    // again.
    EXPECT_FALSE(S.Opened());
    EXPECT_FALSE(ArrTable[A.Handle()].AnySessionOpened());

    // Held is destroyed while the exception travels outward. A second exception leaving the
    // destructor would end the program, so the test passes only if the swap error is swallowed and
    // the original error arrives.
    EXPECT_THROW(
        {
            const TArrSession Held(A.Handle(), ArrSessionWrite);
            throw std::runtime_error("work failed");
        },
        std::runtime_error);
    EXPECT_FALSE(ArrTable[A.Handle()].AnySessionOpened());
}

TEST_F(ArrayTest, SessionSetMergesFlagsAndClosesEveryOne)
{
    testutil::TBlockedSwap Swap;
    TArrOwner A(4, 3, 1, itWord), B(4, 3, 1, itWord), D(4, 3, 1, itWord);
    {
        TArrSessions S;
        // The list is opened for reading and the last argument for writing. A appears twice in the
        // list and once as the target, yet ends with one read and one write.
        ASSERT_TRUE(S.Open({A.Handle(), B.Handle(), A.Handle()}, A.Handle()));
        EXPECT_EQ(ReadCount(A.Handle()), 1);
        EXPECT_EQ(WriteCount(A.Handle()), 1);
        EXPECT_EQ(ReadCount(B.Handle()), 1);
    }
    EXPECT_FALSE(ArrTable[A.Handle()].AnySessionOpened());
    EXPECT_FALSE(ArrTable[B.Handle()].AnySessionOpened());

    // A refused array: what was opened before stays held until the end.
    {
        TArrSessions S;
        // Opening stops at the refused handle: A was already open by then, and D has not been
        // reached. The set still owns A's session and gives it back at the end of the scope.
        EXPECT_FALSE(S.Open({A.Handle(), -3}, D.Handle()));
        EXPECT_EQ(ReadCount(A.Handle()), 1);
        EXPECT_EQ(WriteCount(D.Handle()), 0);
    }
    EXPECT_EQ(ReadCount(A.Handle()), 0);

    // A failing close: the others still close, then the failure is raised.
    Swap.Block(D.Handle());
    TArrSessions S;
    ASSERT_TRUE(S.Open({A.Handle(), B.Handle()}, D.Handle()));
    // D's close fails, but A and B must not stay open because of it, so the error is raised after
    // all three have been closed.
    EXPECT_EQ(ErrorText([&] { S.Close(); }), "Can not get cache file!");
    for (const int32_t h : {A.Handle(), B.Handle(), D.Handle()})
        EXPECT_FALSE(ArrTable[h].AnySessionOpened()) << h;
}

TEST_F(ArrayTest, OwnerFreesItsArrayUnlessReleased)
{
    int32_t Kept = -1, Freed = -1;
    {
        TArrOwner A(3, 2, 1, itByte);
        ASSERT_TRUE(ArrIsValid(A.Handle()));
        Freed = A.Handle();
        TArrOwner B;
        EXPECT_EQ(B.Handle(), -1);
        ASSERT_TRUE(B.Create(5, 1, 1, itFloat32));
        // Release hands the array to the caller, who has to free it, as the test does with Kept
        // below.
        Kept = B.Release();
        EXPECT_EQ(B.Handle(), -1);
    }
    EXPECT_FALSE(ArrIsValid(Freed));
    EXPECT_TRUE(ArrIsValid(Kept));
    EXPECT_EQ(ArrGetItemType(Kept), itFloat32);
    ArrFree(Kept);

    // A second Create frees the first array.
    TArrOwner C(2, 2, 1, itByte);
    const int32_t First = C.Handle();
    ASSERT_TRUE(C.Create(2, 2, 1, itWord));
    // The lowest free handle is reused, so the new array may carry the old number. The first array
    // counts as gone if the number was taken over or is no longer valid.
    EXPECT_TRUE(First == C.Handle() || !ArrIsValid(First));
    EXPECT_EQ(ArrGetItemType(C.Handle()), itWord);
}

// Blocks change places only between arrays of one shape and type, each held
// by exactly one write session: a pointer another session holds must stay.
TEST_F(ArrayTest, ExchangeDataSwapsBlocksOnlyBetweenLoneWriteSessions)
{
    // Wide has the same 12 items in another shape, and Other has items of the same size but
    // another type. Equal byte counts are therefore not enough for an exchange.
    TArrOwner A(4, 3, 1, itWord), B(4, 3, 1, itWord), Wide(3, 4, 1, itWord), Other(4, 3, 1, itInt16);
    for (const int32_t h : {A.Handle(), B.Handle(), Wide.Handle(), Other.Handle()})
        ASSERT_TRUE(ArrOpenSession(h, ArrSessionWrite));
    ArrFillInt(A.Handle(), 1);
    ArrFillInt(B.Handle(), 2);
    void *const PA = ArrGetData(A.Handle());
    void *const PB = ArrGetData(B.Handle());

    EXPECT_FALSE(ArrExchangeData(A.Handle(), A.Handle()));
    EXPECT_FALSE(ArrExchangeData(A.Handle(), Wide.Handle()));
    EXPECT_FALSE(ArrExchangeData(A.Handle(), Other.Handle()));
    EXPECT_FALSE(ArrExchangeData(A.Handle(), -1));
    // B now has a read session besides its write session, and whoever holds it may keep line
    // addresses into the block. The exchange is refused until that session closes.
    ASSERT_TRUE(ArrOpenSession(B.Handle(), ArrSessionRead));
    EXPECT_FALSE(ArrExchangeData(A.Handle(), B.Handle()));
    ArrCloseSession(B.Handle(), ArrSessionRead);
    EXPECT_EQ(ArrGetData(A.Handle()), PA);

    ASSERT_TRUE(ArrExchangeData(A.Handle(), B.Handle()));
    EXPECT_EQ(ArrGetData(A.Handle()), PB);
    EXPECT_EQ(ArrGetData(B.Handle()), PA);
    // Reads the last item through a line address, which shows that line access follows the
    // exchanged block: the 2 was filled into B.
    EXPECT_EQ(static_cast<const uint16_t *>(ArrGetLine(A.Handle(), 2))[3], 2);
    for (const int32_t h : {A.Handle(), B.Handle(), Wide.Handle(), Other.Handle()})
        ArrCloseSession(h, ArrSessionWrite);
    EXPECT_TRUE(ArrTable[A.Handle()].WasModified);
    EXPECT_FALSE(ArrExchangeData(A.Handle(), B.Handle())); // no session now
}

} // namespace
