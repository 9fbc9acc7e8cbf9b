// The line reader/writer over arrays and the whole-array copies.
#include "core/Array_L.h"
#include "core/Convert_L.h"
#include "core/CopyVar_L.h"
#include "core/Errors_L.h"
#include "core/File_L.h"
#include "core/ItemTraits_L.h"
#include "TestArray.h"
#include "TestUtil.h"

#include <QtCore/QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Packs the values as they lie in memory. T fixes the item width, so it must match the array's
// item type: Of<float>({4, 5, 6}) makes 12 bytes.
template <class T> Bytes Of(std::initializer_list<T> Values)
{
    Bytes B(Values.size() * sizeof(T));
    std::memcpy(B.data(), Values.begin(), B.size());
    return B;
}

// Item i is First + i * Step, cut back to T. Small types wrap round: Ramp<uint8_t>(700, 7) holds
// 252 at item 36 and 3 at item 37.
template <class T> Bytes Ramp(int32_t N, T Step = T(1), T First = T(0))
{
    std::vector<T> V(static_cast<size_t>(N));
    for (int32_t i = 0; i < N; ++i)
        V[size_t(i)] = T(First + T(i) * Step);
    Bytes B(V.size() * sizeof(T));
    std::memcpy(B.data(), V.data(), B.size());
    return B;
}

// Index counts items of T, not bytes. The copy avoids reading a T through a byte pointer that may
// not be aligned for it.
template <class T> T At(const Bytes &B, size_t Index)
{
    T V;
    std::memcpy(&V, B.data() + Index * sizeof(T), sizeof(T));
    return V;
}

// Returns the message of an EPictoraError, or an empty string when Fn raises nothing. Other
// exceptions pass through and fail the test.
std::string ArrayRWErrorText(const std::function<void()> &Fn)
{
    try {
        Fn();
    } catch (const EPictoraError &E) {
        return E.what();
    }
    return std::string();
}

class ArrRWTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ArrDone();
        ArrInit();
    }
    void TearDown() override
    {
        // The piece size outlives a test, and ReadFromFileReadsTheBlockInPieces sets it to 256.
        // Resetting it here also works when an ASSERT leaves that test early.
        ArrSetReadFilePiece(0);
        ArrDone();
        ArrInit();
    }
    // Size is the item size in bytes. It is given for itRaw, whose code implies none; the other
    // types pass 0.
    static int32_t Make(int32_t X, int32_t Y, int32_t Z, int32_t Type, int32_t Size = 0)
    {
        int32_t h = -1;
        EXPECT_TRUE(ArrCreate(h, X, Y, Z, Type, Size));
        return h;
    }
    // An array holding Data in item order, no session left open.
    static int32_t MakeWith(int32_t X, int32_t Y, int32_t Z, int32_t Type, const Bytes &Data)
    {
        const int32_t h = Make(X, Y, Z, Type);
        EXPECT_EQ(int64_t(Data.size()), ArrGetDataSize(h));
        // The data block can be written only between opening and closing a session. Closing it
        // again lets tests expect a session count of zero afterwards.
        ArrOpenSession(h, ArrSessionWrite);
        std::memcpy(ArrGetData(h), Data.data(), Data.size());
        ArrCloseSession(h, ArrSessionWrite);
        return h;
    }
    static Bytes Data(int32_t h)
    {
        ArrOpenSession(h, ArrSessionRead);
        const auto *P = static_cast<const uint8_t *>(ArrGetData(h));
        // An array that has no data gives an empty vector, so a comparison with expected bytes
        // fails instead of reading through a null pointer.
        Bytes B = P ? Bytes(P, P + ArrGetDataSize(h)) : Bytes();
        ArrCloseSession(h, ArrSessionRead);
        return B;
    }
    // Sum of the three session counters. Zero after a call means that whatever it opened was
    // closed again, also when it failed.
    static int64_t Sessions(int32_t h)
    {
        const TArrayHeader &H = ArrTable[h];
        return H.NumReadSessions + H.NumWriteSessions + H.NumPointerSessions;
    }
};

// ---- the reader/writer -------------------------------------------------------

TEST_F(ArrRWTest, OpenRWReadsAndWritesItemsAsTheValueType)
{
    const int32_t h = MakeWith(8, 2, 1, itWord, Ramp<uint16_t>(16, 10));
    THeaderRW Hdr;
    // One header serves both directions here: reading converts a Word into valF64, and writing
    // converts valF64 back into a Word. Both sides share that one value.
    ASSERT_TRUE(ArrOpenRW(h, ArrSessionRead | ArrSessionWrite, itFloat64, Hdr));
    EXPECT_EQ(ArrTable[h].NumReadSessions, 1);
    EXPECT_EQ(ArrTable[h].NumWriteSessions, 1);
    EXPECT_EQ(Hdr.pVal, static_cast<void *>(&Hdr.valF64));
    EXPECT_EQ(Hdr.iTypeVal, itFloat64);

    EXPECT_TRUE(ArrHdrReadItem(Hdr, 5));
    EXPECT_EQ(Hdr.valF64, 50.0);
    EXPECT_TRUE(ArrHdrReadItemAt(Hdr, 2, 1));
    EXPECT_EQ(Hdr.valF64, 100.0);
    // The table truncates.
    Hdr.valF64 = 7.9;
    EXPECT_TRUE(ArrHdrWriteItemAt(Hdr, 3, 1));
    // Checked access outside the line: a zero value and false.
    EXPECT_FALSE(ArrHdrReadItem(Hdr, 8));
    EXPECT_EQ(Hdr.valF64, 0.0);
    EXPECT_FALSE(ArrHdrReadItem(Hdr, -1));
    EXPECT_FALSE(ArrHdrSetReadLine(Hdr, 2));
    EXPECT_FALSE(ArrHdrReadItem(Hdr, 0));
    EXPECT_TRUE(ArrCloseRW(h, ArrSessionRead | ArrSessionWrite));
    EXPECT_EQ(Sessions(h), 0);
    EXPECT_EQ(At<uint16_t>(Data(h), 11), 7);

    // With neither read nor write asked for there is nothing to prepare: the call succeeds and
    // opens no session.
    EXPECT_TRUE(ArrOpenRW(h, 0, itFloat64, Hdr));
    EXPECT_EQ(Sessions(h), 0);
}

TEST_F(ArrRWTest, FailedPreparationLeavesNoSessionOpen)
{
    // Three ways for the preparation to fail: a value type outside the conversion table, an item
    // type outside it, and a type within it that has no conversion. The first two raise and the
    // third returns false, and in each the session count must return to zero.
    const int32_t hWord = Make(4, 1, 1, itWord);
    const int32_t hRaw = Make(4, 1, 1, itRaw, 3);
    const int32_t hRGB32 = Make(4, 1, 1, itRGB32);
    THeaderRW Hdr;
    // Types outside the table are a range error; the session opened for it is closed.
    EXPECT_THROW(ArrOpenRW(hWord, ArrSessionRead, 31, Hdr), ERangeError);
    EXPECT_EQ(Sessions(hWord), 0);
    EXPECT_THROW(ArrOpenRW(hRaw, ArrSessionRead | ArrSessionWrite, itByte, Hdr), ERangeError);
    EXPECT_EQ(Sessions(hRaw), 0);
    // RGB32 has no conversion at all: false, and the side touches nothing.
    EXPECT_FALSE(ArrOpenRW(hRGB32, ArrSessionRead | ArrSessionWrite, itFloat64, Hdr));
    EXPECT_EQ(Sessions(hRGB32), 0);
    // The header of the failed call can still be handed to a read, which returns false.
    EXPECT_FALSE(ArrHdrReadItem(Hdr, 0));
    EXPECT_FALSE(ArrOpenRW(1000, ArrSessionRead, itByte, Hdr));
    // Preparing a side needs a session.
    EXPECT_EQ(ArrayRWErrorText([&] { ArrHdrOpenRead(hWord, itByte, Hdr, 0, 0); }), ArrErrNotOpenedRW);
}

TEST_F(ArrRWTest, OpenCopyClosesTheSourceWhenTheDestinationFails)
{
    const int32_t Src = MakeWith(3, 1, 1, itWord, Of<uint16_t>({4, 5, 6}));
    const int32_t RGB32 = Make(3, 1, 1, itRGB32);
    THeaderRW Hdr;
    // The destination handle does not exist. The source could be opened, so its session has to be
    // closed again before the call returns false.
    EXPECT_FALSE(ArrOpenCopy(777, Src, itWord, Hdr));
    EXPECT_EQ(Sessions(Src), 0);
    // Here the destination exists but has no conversion from Word, so both arrays have a session
    // to give back.
    EXPECT_FALSE(ArrOpenCopy(RGB32, Src, itWord, Hdr));
    EXPECT_EQ(Sessions(Src), 0);
    EXPECT_EQ(Sessions(RGB32), 0);

    const int32_t Dst = Make(3, 1, 1, itFloat32);
    ASSERT_TRUE(ArrOpenCopy(Dst, Src, itFloat32, Hdr));
    EXPECT_EQ(ArrTable[Src].NumReadSessions, 1);
    EXPECT_EQ(ArrTable[Dst].NumWriteSessions, 1);
    // The header's value links the two sides: the read fills it from Src and the write stores it
    // into Dst, so the read has to come first for each x.
    for (int32_t x = 0; x < 3; ++x) {
        ArrHdrReadItem(Hdr, x);
        ArrHdrWriteItem(Hdr, x);
    }
    ArrCloseCopy(Dst, Src);
    EXPECT_EQ(Sessions(Src) + Sessions(Dst), 0);
    EXPECT_EQ(Data(Dst), Of<float>({4, 5, 6}));

    // An array may be source and destination at once. It then has one read and one write session,
    // and ArrCloseCopy must release both.
    ASSERT_TRUE(ArrOpenCopy(Src, Src, itWord, Hdr));
    EXPECT_EQ(ArrTable[Src].NumReadSessions + ArrTable[Src].NumWriteSessions, 2);
    ArrCloseCopy(Src, Src);
    EXPECT_EQ(Sessions(Src), 0);
}

TEST_F(ArrRWTest, RGBAsBGRBelongsToOneWriteSideOnly)
{
    const int32_t h = Make(2, 1, 1, itRGB24);
    // ArrHdrOpenWrite opens no session itself and raises without one, so the session is opened
    // here and serves all the headers below, on both threads too.
    ArrOpenSession(h, ArrSessionWrite);
    THeaderRW Swapped, Plain;
    // The last argument makes this header treat the RGB24 items as BGR24. The choice is kept in
    // the header, so a second header on the same array is not affected.
    ASSERT_TRUE(ArrHdrOpenWrite(h, itRGB24, Swapped, 0, 0, true));
    ASSERT_TRUE(ArrHdrOpenWrite(h, itRGB24, Plain, 0, 0));
    EXPECT_EQ(Swapped.iTypeItemWrite, itBGR24);
    EXPECT_EQ(Plain.iTypeItemWrite, itRGB24);
    Swapped.valRGB24 = CnvMakeRGB24(1, 2, 3);
    Plain.valRGB24 = CnvMakeRGB24(1, 2, 3);
    ArrHdrWriteItem(Swapped, 0);
    ArrHdrWriteItem(Plain, 1);
    const auto *P = static_cast<const uint8_t *>(ArrGetData(h));
    // The same colour (1, 2, 3) was written twice. The swapped side stores the bytes 1, 2, 3 and
    // the plain side stores 3, 2, 1.
    EXPECT_EQ(Bytes(P, P + 6), (Bytes{1, 2, 3, 3, 2, 1}));

    // Set-ups on two threads at once never see each other's choice.
    std::atomic<int> Wrong{0};
    // Each pass sets up a header of its own on the shared array and checks that the item type
    // matches the swap it asked for. A choice kept in shared state would show up as a type that
    // belongs to the other thread.
    const auto Prepare = [&](bool Swap) {
        for (int i = 0; i < 2000; ++i) {
            THeaderRW Hdr;
            ArrHdrOpenWrite(h, itRGB24, Hdr, 0, 0, Swap);
            if (Hdr.iTypeItemWrite != (Swap ? itBGR24 : itRGB24))
                ++Wrong;
        }
    };
    std::thread A(Prepare, true), B(Prepare, false);
    // Both threads use h and Wrong, so they have to end before the count is read and the session
    // is closed.
    A.join();
    B.join();
    EXPECT_EQ(Wrong, 0);
    ArrCloseSession(h, ArrSessionWrite);
}

// ---- ArrCopyData and friends ---------------------------------------------------

struct TCopyCase {
    const char *Name;
    int32_t SrcType, DstType;
    // Both hold the items of a 2 x 2 array in memory order, so Src needs four items of SrcType and
    // Expected four of DstType.
    Bytes Src, Expected; // 2 x 2 items
};

TEST_F(ArrRWTest, CopyDataConvertsLikeTheItemTable)
{
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    // Expected values follow the cells of CopyVarTable: fractions are cut off and values out of
    // range stop at the nearest limit. Single 2.7, -1 and 300 become Byte 2, 0 and 255. Colour to
    // grey is a weighted sum: {30, 20, 10} gives 18, where the plain mean would be 20. Grey to
    // colour repeats one value in all three channels, so Word 300 becomes {255, 255, 255}.
    const TCopyCase Cases[] = {
        {"SingleToByte", itFloat32, itByte, Of<float>({2.7f, -1, 300, 254.99f}), Of<uint8_t>({2, 0, 255, 254})},
        // The table truncates where the run conversion would round.
        {"SingleToWord", itFloat32, itWord, Of<float>({2.7f, 65535.9f, -3, 1.5f}), Of<uint16_t>({2, 65535, 0, 1})},
        // ... and clamps where it would keep the low bits.
        {"Int32ToByte", itInt32, itByte, Of<int32_t>({300, -5, 7, 255}), Of<uint8_t>({255, 0, 7, 255})},
        {"Word32ToInt32", itWord32, itInt32, Of<uint32_t>({3000000000u, 1, 0, 7}),
         Of<int32_t>({2147483647, 1, 0, 7})},
        {"WordToSingle", itWord, itFloat32, Of<uint16_t>({0, 1, 65535, 40000}), Of<float>({0, 1, 65535, 40000})},
        {"DoubleToInt64", itFloat64, itInt64, Of<double>({-2.9, 5e9, 1, 0}), Of<int64_t>({-2, 5000000000, 1, 0})},
        {"RGBF32ToRGB48", itRGBF32, itRGB48,
         Of<TRGBF32>({{2.6f, 0, 70000}, {1, 1, 1}, {0, 0, 0}, {-3, 9.9f, 4}}),
         Of<TRGB48>({{2, 0, 65535}, {1, 1, 1}, {0, 0, 0}, {0, 9, 4}})},
        {"RGB24ToByte", itRGB24, itByte, Of<TRGB24>({{30, 20, 10}, {255, 255, 255}, {0, 0, 0}, {0, 0, 1}}),
         Of<uint8_t>({18, 255, 0, 0})},
        {"WordToRGB24", itWord, itRGB24, Of<uint16_t>({3, 300, 0, 255}),
         Of<TRGB24>({{3, 3, 3}, {255, 255, 255}, {0, 0, 0}, {255, 255, 255}})},
    };
    for (const TCopyCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        const int32_t Src = MakeWith(2, 2, 1, C.SrcType, C.Src);
        const int32_t Dst = Make(2, 2, 1, C.DstType);
        EXPECT_TRUE(ArrCopyData(Dst, Src));
        EXPECT_EQ(Data(Dst), C.Expected);
        EXPECT_EQ(Sessions(Src) + Sessions(Dst), 0);
    }
    // A NaN cannot become an integer: false, with the items before it copied.
    for (const int32_t DstType : {itByte, itWord}) {
        // The NaN is item 2, so items 0 and 1 are converted before the copy stops.
        const int32_t Src = MakeWith(2, 2, 1, itFloat32, Of<float>({1, 2, NaN, 4}));
        const int32_t Dst = Make(2, 2, 1, DstType);
        EXPECT_FALSE(ArrCopyData(Dst, Src));
        // Starts at -1, so a failed read cannot pass for the expected 2.
        double V = -1;
        ArrOpenSession(Dst, ArrSessionRead);
        ArrGetDouble(Dst, 1, V);
        ArrCloseSession(Dst, ArrSessionRead);
        EXPECT_EQ(V, 2.0);
        // A failed copy must close the sessions of both arrays too.
        EXPECT_EQ(Sessions(Src) + Sessions(Dst), 0);
    }
}

TEST_F(ArrRWTest, CopyDataOfOneTypeCopiesEveryPlaneAndKeepsRangeChecking)
{
    // 18 items from -20 up to 31 fill three planes of 3 x 2, so a copy that stops after the first
    // plane leaves 12 items wrong.
    const Bytes Values = Ramp<int32_t>(18, 3, -20);
    const int32_t Src = MakeWith(3, 2, 3, itInt32, Values);
    const int32_t Dst = Make(3, 2, 3, itInt32);
    // The two arrays start with different settings. After the copy each must have its own back, so
    // a copy that left checking on or off in both would be caught.
    ArrSetRangeChecking(Dst, false);
    EXPECT_TRUE(ArrCopyData(Dst, Src));
    EXPECT_EQ(Data(Dst), Values);
    EXPECT_TRUE(ArrGetRangeChecking(Src));
    EXPECT_FALSE(ArrGetRangeChecking(Dst));

    // Raw items of one size, and a stored type 1 taking items of its size.
    const Bytes Raw = Ramp<uint8_t>(5 * 2 * 3);
    int32_t RawSrc = -1, RawDst = -1;
    ArrCreate(RawSrc, 5, 2, 1, itRaw, 3);
    ArrCreate(RawDst, 5, 2, 1, itRaw, 3);
    ArrOpenSession(RawSrc, ArrSessionWrite);
    std::memcpy(ArrGetData(RawSrc), Raw.data(), Raw.size());
    ArrCloseSession(RawSrc, ArrSessionWrite);
    EXPECT_TRUE(ArrCopyData(RawDst, RawSrc));
    EXPECT_EQ(Data(RawDst), Raw);
    const int32_t Typed = Make(3, 6, 1, itWord);
    // Typed keeps 3 x 6 items but they are now raw and 4 bytes wide, the size of an Int32. Src has
    // 3 x 2 x 3 items, which is also six lines of three, so its bytes arrive unchanged although
    // shape and type code differ.
    ASSERT_TRUE(ArrReshape(Typed, 3, 6, 1, itRaw, 4));
    EXPECT_TRUE(ArrCopyData(Typed, Src));
    EXPECT_EQ(Data(Typed), Values);
}

TEST_F(ArrRWTest, CopyDataGoesByLineNumber)
{
    // 2 x 8 into 8 x 2: lines 0 and 1 arrive at the start of Dst's lines, then
    // Dst has no line 2.
    const int32_t Tall = MakeWith(2, 8, 1, itWord, Ramp<uint16_t>(16, 1, 1));
    // Wide has had no session yet, so its data block is new and the items that no line reaches
    // read as zero.
    const int32_t Wide = Make(8, 2, 1, itWord);
    EXPECT_FALSE(ArrCopyData(Wide, Tall));
    Bytes Expected = Of<uint16_t>({1, 2, 0, 0, 0, 0, 0, 0, 3, 4, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(Data(Wide), Expected);
    EXPECT_EQ(Sessions(Tall) + Sessions(Wide), 0);

    // A line longer than what is left of Dst is not written past its end.
    const int32_t Long = MakeWith(8, 1, 1, itWord, Ramp<uint16_t>(8, 1, 1));
    const int32_t Small = MakeWith(2, 2, 1, itWord, Of<uint16_t>({9, 9, 9, 9}));
    // Long's single line has 8 items and Small holds only 4. The line is refused as a whole, so
    // not even the first four items change.
    EXPECT_FALSE(ArrCopyData(Small, Long));
    EXPECT_EQ(Data(Small), Of<uint16_t>({9, 9, 9, 9}));
    // ... while a line that runs on into Dst's later lines stays inside it.
    const int32_t Square = Make(4, 2, 1, itWord);
    // The same line starts at item 0 of a 4 x 2 array and its 8 items fill both lines exactly.
    EXPECT_TRUE(ArrCopyData(Square, Long));
    EXPECT_EQ(Data(Square), Ramp<uint16_t>(8, 1, 1));

    // An empty source copies nothing and succeeds; a pair without conversion fails.
    const int32_t Empty = Make(2, 2, 1, itWord);
    // Empty was created without a session and so has no data. That counts as success, and Small
    // keeps its nines.
    EXPECT_TRUE(ArrCopyData(Small, Empty));
    EXPECT_EQ(Data(Small), Of<uint16_t>({9, 9, 9, 9}));
    // 16 bytes are four RGB32 items. The array does hold data, so the refusal comes from the
    // missing conversion to Word.
    const int32_t RGB32 = MakeWith(2, 2, 1, itRGB32, Bytes(16, 1));
    EXPECT_FALSE(ArrCopyData(Small, RGB32));
    EXPECT_EQ(Sessions(Small) + Sessions(RGB32), 0);
    EXPECT_FALSE(ArrCopyData(Small, 999));
}

TEST_F(ArrRWTest, CopySameCountNeedsEqualItemCounts)
{
    const int32_t Src = MakeWith(4, 4, 1, itByte, Ramp<uint8_t>(16));
    // 4 x 4 and 2 x 8 are both 16 items, which is enough although the shapes differ; 4 x 5 is 20
    // and is refused.
    EXPECT_TRUE(ArrCopySameCount(Make(2, 8, 1, itByte), Src));
    EXPECT_FALSE(ArrCopySameCount(Make(4, 5, 1, itByte), Src));
    const int32_t Flat = Make(16, 1, 1, itFloat64);
    // Equal counts also allow a change of type: the 16 bytes arrive as doubles.
    EXPECT_TRUE(ArrCopySameCount(Flat, MakeWith(16, 1, 1, itByte, Ramp<uint8_t>(16))));
    EXPECT_EQ(Data(Flat), Ramp<double>(16));
    EXPECT_FALSE(ArrCopySameCount(Flat, 999));
}

TEST_F(ArrRWTest, CopyItemsMovesRunsAlsoWithinOneArray)
{
    const int32_t h = MakeWith(10, 1, 1, itInt32, Ramp<int32_t>(10));
    ArrOpenSession(h, ArrSessionWrite);
    // The arguments are destination, its first item, source, its first item and the count. Items 0
    // to 4 go to places 2 to 6. A plain copy from the front would overwrite items 2 to 4 before
    // reading them and repeat 0, 1 throughout.
    EXPECT_TRUE(ArrCopyItems(h, 2, h, 0, 5)); // overlapping, forwards
    EXPECT_EQ(Bytes(static_cast<uint8_t *>(ArrGetData(h)), static_cast<uint8_t *>(ArrGetData(h)) + 40),
              Of<int32_t>({0, 1, 0, 1, 2, 3, 4, 7, 8, 9}));
    // Now items 3 to 9, which are {1, 2, 3, 4, 7, 8, 9}, move to the front. The last three places
    // are not written and keep 7, 8, 9.
    EXPECT_TRUE(ArrCopyItems(h, 0, h, 3, 7)); // overlapping, backwards
    EXPECT_TRUE(ArrCopyItems(h, 4, h, 4, 3)); // onto itself
    EXPECT_EQ(Bytes(static_cast<uint8_t *>(ArrGetData(h)), static_cast<uint8_t *>(ArrGetData(h)) + 40),
              Of<int32_t>({1, 2, 3, 4, 7, 8, 9, 7, 8, 9}));
    // Bounds of either array, and a negative count.
    EXPECT_FALSE(ArrCopyItems(h, 6, h, 0, 5));
    // 6 + 5 = 11 passes the end of 10 items, whether on the destination side as above or on the
    // source side here.
    EXPECT_FALSE(ArrCopyItems(h, 0, h, 6, 5));
    EXPECT_FALSE(ArrCopyItems(h, -1, h, 0, 1));
    // A negative count raises a range error, while a run outside the array only returns false.
    EXPECT_THROW(ArrCopyItems(h, 0, h, 0, -1), ERangeError);
    EXPECT_FALSE(ArrCopyItems(h, 0, 999, 0, 1));
    ArrCloseSession(h, ArrSessionWrite);

    // Between arrays of two types, converting; an array without data fails.
    const int32_t Word = MakeWith(4, 1, 1, itWord, Of<uint16_t>({5, 6, 7, 8}));
    const int32_t Dbl = Make(3, 1, 1, itFloat64);
    EXPECT_FALSE(ArrCopyItems(Dbl, 0, Word, 1, 2)); // Dbl holds no data yet
    ArrOpenSession(Word, ArrSessionRead);
    ArrOpenSession(Dbl, ArrSessionWrite);
    // Words 6 and 7 become doubles at places 1 and 2. Place 0 is not part of the run and keeps the
    // zero of the new block.
    EXPECT_TRUE(ArrCopyItems(Dbl, 1, Word, 1, 2));
    EXPECT_EQ(Bytes(static_cast<uint8_t *>(ArrGetData(Dbl)), static_cast<uint8_t *>(ArrGetData(Dbl)) + 24),
              Of<double>({0, 6, 7}));
    ArrCloseSession(Word, ArrSessionRead);
    ArrCloseSession(Dbl, ArrSessionWrite);
}

TEST_F(ArrRWTest, AssignTakesShapeAndTypeOfTheSource)
{
    const int32_t Src = MakeWith(3, 2, 1, itWord, Ramp<uint16_t>(6, 7));
    // Other differs from Src in both shape and type, so the assignment has to replace both and its
    // 100 old bytes.
    const int32_t Other = MakeWith(5, 5, 1, itFloat32, Bytes(100, 1));
    EXPECT_TRUE(ArrAssign(Other, Src));
    EXPECT_TRUE(ArrSameDims(Other, Src));
    EXPECT_EQ(ArrGetItemType(Other), itWord);
    EXPECT_EQ(Data(Other), Ramp<uint16_t>(6, 7));
    // The type matches already but 1 x 9 x 2 does not, so only the shape has to change: 18 items
    // become 6.
    const int32_t Same = Make(1, 9, 2, itWord);
    EXPECT_TRUE(ArrAssign(Same, Src));
    EXPECT_EQ(Data(Same), Ramp<uint16_t>(6, 7));
    // Assigning an array to itself succeeds, while an unknown destination handle returns false.
    EXPECT_TRUE(ArrAssign(Src, Src));
    EXPECT_FALSE(ArrAssign(999, Src));
}

// ---- rectangles --------------------------------------------------------------

TEST_F(ArrRWTest, CopyRectOfNoSizeCopiesTheWholeSource)
{
    const int32_t Src = MakeWith(4, 3, 1, itWord, Ramp<uint16_t>(12, 1, 1));
    const int32_t SameType = Make(2, 2, 2, itWord);
    // After the two handles come the destination corner, the source corner, the width and the
    // height. A width of 0 makes the corners irrelevant: SameType takes the source's 4 x 3 x 1
    // shape and all of its items.
    ArrCopyRect(SameType, Src, 5, 5, 7, 7, 0, 3);
    int32_t X, Y, Z;
    ArrGetDims(SameType, X, Y, Z);
    EXPECT_EQ((std::array<int32_t, 3>{X, Y, Z}), (std::array<int32_t, 3>{4, 3, 1}));
    EXPECT_EQ(Data(SameType), Ramp<uint16_t>(12, 1, 1));
    const int32_t Converted = Make(1, 1, 1, itFloat64);
    // A height below zero has the same effect as a size of 0, even with a width of 4. The
    // destination takes the shape but keeps its own item type, so the items are converted.
    ArrCopyRect(Converted, Src, 0, 0, 0, 0, 4, -1);
    EXPECT_EQ(Data(Converted), Ramp<double>(12, 1, 1));
    EXPECT_TRUE(ArrGetRangeChecking(Src) && ArrGetRangeChecking(Converted));

    // A deeper source of the type gives its first plane.
    const int32_t Deep = MakeWith(2, 2, 2, itByte, Ramp<uint8_t>(8, 1, 1));
    const int32_t Flat = Make(1, 1, 1, itByte);
    // Deep has two planes of 2 x 2. Flat ends with four bytes, the first plane, so the
    // whole-source copy works on a single plane.
    ArrCopyRect(Flat, Deep, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(Data(Flat), Of<uint8_t>({1, 2, 3, 4}));
}

TEST_F(ArrRWTest, CopyRectClipsToSourceAndDestination)
{
    // Src item (x, y) holds y * 100 + x + 1.
    std::vector<uint16_t> V(100 * 100);
    // The largest value is 10000, so each source item is unique and stays clear of the 0xFFFF that
    // marks untouched destination items.
    for (size_t i = 0; i < V.size(); ++i)
        V[i] = uint16_t(i + 1);
    Bytes SrcBytes(V.size() * 2);
    std::memcpy(SrcBytes.data(), V.data(), SrcBytes.size());
    const int32_t Src = MakeWith(100, 100, 1, itWord, SrcBytes);
    // The copy reaches past the edge of Src, and its range checking is off beforehand. The result
    // must be clipped all the same, and the setting must still be off afterwards.
    ArrSetRangeChecking(Src, false);
    const int32_t Dst = MakeWith(20, 20, 1, itWord, Bytes(800, 0xFF));

    // 10 x 10 at (95, 95): the 5 x 5 that exist, zero items in the rest.
    ArrCopyRect(Dst, Src, 2, 3, 95, 95, 10, 10);
    const Bytes Out = Data(Dst);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 20; ++x) {
            // Position inside the rectangle, whose corner lies at (2, 3) in Dst.
            const int32_t i = x - 2, j = y - 3;
            uint16_t Want = 0xFFFF;
            if (i >= 0 && i < 10 && j >= 0 && j < 10)
                Want = i < 5 && j < 5 ? uint16_t((95 + j) * 100 + 95 + i + 1) : 0;
            ASSERT_EQ(At<uint16_t>(Out, size_t(y * 20 + x)), Want) << x << "," << y;
        }
    EXPECT_FALSE(ArrGetRangeChecking(Src));
    EXPECT_TRUE(ArrGetRangeChecking(Dst));

    // Sticking out of a Dst whose range checking is off writes only inside it.
    const int32_t Small = MakeWith(4, 4, 2, itWord, Bytes(64, 0xFF));
    ArrSetRangeChecking(Small, false);
    // The rectangle is 5 x 3 and starts at (2, -1) in a 4 x 4 plane. Its first row and its last
    // three columns fall outside, which leaves columns 2 and 3 of rows 0 and 1.
    ArrCopyRect(Small, Src, 2, -1, 0, 0, 5, 3);
    const Bytes S = Data(Small);
    for (int32_t i = 0; i < 32; ++i) {
        const int32_t x = i % 4, y = i / 4;
        // Row 0 of Small gets source row 1 because the row above it was cut off, so (2, 0) holds
        // 101. Items from 16 on belong to the second plane, which the copy leaves alone.
        const uint16_t Want = (i < 16 && x >= 2 && y <= 1) ? uint16_t((y + 1) * 100 + (x - 2) + 1) : 0xFFFF;
        EXPECT_EQ(At<uint16_t>(S, size_t(i)), Want) << i;
    }
    EXPECT_FALSE(ArrGetRangeChecking(Small));
    EXPECT_EQ(Sessions(Src) + Sessions(Dst) + Sessions(Small), 0);

    // An inner rectangle, converting.
    const int32_t Singles = Make(2, 2, 1, itFloat32);
    ArrCopyRect(Singles, Src, 0, 0, 1, 1, 2, 2);
    // Source (1, 1) holds 1 * 100 + 1 + 1 = 102, and the next row starts 100 higher.
    EXPECT_EQ(Data(Singles), Of<float>({102, 103, 202, 203}));
}

// A whole copy into a destination larger than the caches (written past them)
// gives the table's result for every item, with an odd width.
TEST_F(ArrRWTest, LargeConvertingCopyGivesTheCellResult)
{
    // The height is computed per type so that each destination exceeds 17 MiB. For Float64 it is
    // 17825792 / (1373 * 8) + 1 = 1623 rows.
    constexpr int32_t W = 1373;
    for (const int32_t DstType : {itFloat64, itFloat32, itRGB24}) {
        SCOPED_TRACE(DstType);
        // Every destination above the 16 MiB from which it is written past the caches.
        const int32_t H = int32_t((int64_t(17) << 20) / (int64_t(W) * TypeGetSize(DstType)) + 1);
        // The seed is the type code, so a run that fails can be repeated with the same items.
        std::mt19937 Rng{uint32_t(DstType)};
        Bytes Items(size_t(W) * H * 2);
        for (uint8_t &B : Items)
            B = uint8_t(Rng());
        const int32_t Src = MakeWith(W, H, 1, itWord, Items);
        const int32_t Dst = Make(W, H, 1, DstType);
        ASSERT_TRUE(ArrCopyData(Dst, Src));
        const size_t DS = size_t(TypeGetSize(DstType));
        const Bytes Got = Data(Dst);
        Bytes Want(Got.size());
        // The reference result converts each item by itself through its table cell, with no run or
        // line involved.
        for (size_t i = 0; i < size_t(W) * H; ++i)
            CopyVarTable[size_t(DstType)][itWord](Want.data() + i * DS, Items.data() + i * 2);
        // Comparing to a bool keeps a failure from printing millions of bytes.
        EXPECT_TRUE(Got == Want);
        // Freed within the loop, so the large arrays of the three types do not pile up in memory.
        ArrFree(Src);
        ArrFree(Dst);
    }
}

// A rectangle copy moves its rows in pieces sized by the value type (a few
// thousand items): rows of several pieces, not starting at column 0, give
// the table's result, and the items around the rectangle stay.
TEST_F(ArrRWTest, ConvertingRectCopyInPiecesGivesTheCellResult)
{
    // The rectangle leaves out column 0, so its rows have 4100 items: more than one piece, with a
    // short one at the end.
    constexpr int32_t W = 4101, H = 3;
    std::mt19937 Rng{5};
    Bytes Items(size_t(W) * H * 2);
    for (uint8_t &B : Items)
        B = uint8_t(Rng());
    const int32_t Src = MakeWith(W, H, 1, itWord, Items);
    for (const int32_t DstType : {itFloat64, itFloat32, itRGB24}) {
        SCOPED_TRACE(DstType);
        const size_t DS = size_t(TypeGetSize(DstType));
        // The 0x77 fill marks items that must not change. The expected bytes below start from the
        // same fill, so one comparison covers the rectangle and its surroundings.
        const int32_t Dst = MakeWith(W, H, 1, DstType, Bytes(size_t(W) * H * DS, 0x77));
        ArrCopyRect(Dst, Src, 1, 1, 1, 1, W - 1, H - 1);
        Bytes Want(size_t(W) * H * DS, 0x77);
        // Column 0 and row 0 lie outside the rectangle. Source and destination corners are both
        // (1, 1), so an item has the same index in both arrays.
        for (size_t i = 0; i < size_t(W) * H; ++i)
            if (i % W != 0 && i / W != 0)
                CopyVarTable[size_t(DstType)][itWord](Want.data() + i * DS, Items.data() + i * 2);
        EXPECT_TRUE(Data(Dst) == Want);
        EXPECT_EQ(Sessions(Dst), 0);
        ArrFree(Dst);
    }
    ArrFree(Src);
}

// A conversion that raises part-way through a rectangle leaves what the copy
// item by item leaves: every item before the one that raised is written, in
// the piece that raised too, and nothing from it on.
TEST_F(ArrRWTest, CopyRectThatRaisesWritesEveryItemBeforeTheRaise)
{
    constexpr int32_t W = 4101, H = 3; // rows of two pieces
    std::vector<double> V(size_t(W) * H);
    // Values run up to 299, so some of them are clamped to 255 on the way to Byte.
    for (size_t i = 0; i < V.size(); ++i)
        V[i] = double(i % 300);
    // Two places for the NaN. The first index is row 1, column 18, in the first piece of the
    // rectangle's first row. The second is row 2, column 4099, which is item 4098 of its row and
    // so lies in the short second piece.
    for (const size_t NaNAt : {size_t(W) + 1 + 17, size_t(2 * W) + 4096 + 3}) {
        SCOPED_TRACE(NaNAt);
        std::vector<double> D = V;
        D[NaNAt] = std::numeric_limits<double>::quiet_NaN();
        Bytes SrcBytes(D.size() * 8);
        std::memcpy(SrcBytes.data(), D.data(), SrcBytes.size());
        const int32_t Src = MakeWith(W, H, 1, itFloat64, SrcBytes);
        const int32_t Dst = MakeWith(W, H, 1, itByte, Bytes(size_t(W) * H, 0x77));
        // All but the first column and row, so that the rectangle is not the whole array.
        EXPECT_THROW(ArrCopyRect(Dst, Src, 1, 1, 1, 1, W - 1, H - 1), EInvalidOp);
        // ArrCopyRect lets EInvalidOp out to the caller, where ArrCopyData answers a NaN with
        // false. What was written before the raise stays in Dst.
        const Bytes Got = Data(Dst);
        for (size_t i = 0; i < Got.size(); ++i) {
            const bool Inside = i % W != 0 && i / W != 0;
            // Items in row order before the NaN must be converted. From the NaN on, and outside
            // the rectangle, the fill must still be there.
            const uint8_t Want = Inside && i < NaNAt ? CnvDoubleToByte(D[i]) : 0x77;
            ASSERT_EQ(Got[i], Want) << i;
        }
        // The sessions must be closed even though the copy left through an exception.
        EXPECT_EQ(Sessions(Src) + Sessions(Dst), 0);
    }
}

// Int16 arrays convert through the table like the other integers: rectangles,
// whole copies and gathered runs into and out of them.
TEST_F(ArrRWTest, Int16ArraysCopyLikeTheOtherIntegers)
{
    const int32_t Shorts = MakeWith(3, 2, 1, itInt16, Of<int16_t>({-32768, -1, 0, 1, 300, 32767}));
    const int32_t Part = MakeWith(2, 2, 1, itInt16, Of<int16_t>({9, 9, 9, 9}));
    // The rectangle starts at column 1 of a 3 x 2 source and takes columns 1 and 2 of both rows:
    // -1, 0 and 300, 32767.
    ArrCopyRect(Part, Shorts, 0, 0, 1, 0, 2, 2);
    EXPECT_EQ(Data(Part), Of<int16_t>({-1, 0, 300, 32767}));

    const int32_t Doubles = MakeWith(2, 2, 1, itFloat64, Of<double>({-7.9, 1e9, -40000, 12.5}));
    ArrCopyRect(Part, Doubles, 0, 0, 0, 0, 2, 2);
    // Doubles lose their fraction towards zero, so -7.9 becomes -7, and values out of range stop
    // at 32767 and -32768.
    EXPECT_EQ(Data(Part), Of<int16_t>({-7, 32767, -32768, 12}));

    const int32_t Singles = Make(3, 2, 1, itFloat32);
    EXPECT_TRUE(ArrCopyData(Singles, Shorts));
    EXPECT_EQ(Data(Singles), Of<float>({-32768, -1, 0, 1, 300, 32767}));
    const int32_t Words = MakeWith(2, 2, 1, itWord, Of<uint16_t>({0, 40000, 7, 32767}));
    EXPECT_TRUE(ArrCopyData(Part, Words));
    // Word 40000 does not fit a signed 16-bit item and stops at 32767; it must not turn negative.
    EXPECT_EQ(Data(Part), Of<int16_t>({0, 32767, 7, 32767}));
    const int32_t Bytes8 = Make(3, 2, 1, itByte);
    EXPECT_TRUE(ArrCopyData(Bytes8, Shorts));
    EXPECT_EQ(Data(Bytes8), Of<uint8_t>({0, 0, 0, 1, 255, 255}));

    const int32_t Run = Make(4, 1, 1, itInt16);
    ArrOpenSession(Words, ArrSessionRead);
    ArrOpenSession(Run, ArrSessionWrite);
    // Index is the first source item to take. Words 1 to 3 are 40000, 7 and 32767, so the run
    // holds 32767, 7, 32767, and its fourth item stays zero.
    int64_t Index = 1, Copied = 0;
    ArrCopyRunToStart(Run, Words, 3, Index, Copied);
    ArrCloseSession(Words, ArrSessionRead);
    ArrCloseSession(Run, ArrSessionWrite);
    EXPECT_EQ(Copied, 3);
    EXPECT_EQ(Data(Run), Of<int16_t>({32767, 7, 32767, 0}));
    // Single pixels read as doubles, signed.
    const int32_t Longs = MakeWith(2, 1, 1, itInt64, Of<int64_t>({-5000000000, 3}));
    // The limits of Int16 at both corners of the array, and an Int64 value too large for 32 bits,
    // which would come out wrong if it passed through an Int32.
    for (const auto &[Handle, X, Y, Want] : {std::tuple{Shorts, 0, 0, -32768.0}, std::tuple{Shorts, 2, 1, 32767.0},
                                               std::tuple{Longs, 0, 0, -5e9}, std::tuple{Longs, 1, 0, 3.0}}) {
        double V = 0;
        ArrOpenSession(Handle, ArrSessionRead);
        EXPECT_TRUE(ArrGetDoubleXY(Handle, X, Y, V));
        ArrCloseSession(Handle, ArrSessionRead);
        EXPECT_EQ(V, Want);
    }
    EXPECT_EQ(Sessions(Shorts) + Sessions(Part) + Sessions(Singles) + Sessions(Words) + Sessions(Run), 0);
}

// ---- runs and files --------------------------------------------------------------

TEST_F(ArrRWTest, CopyRunToStartGathersAcrossRows)
{
    // Each item holds its own index, so an expected run can be written as a ramp that starts at
    // Index.
    const int32_t Src = MakeWith(100, 5, 1, itWord, Ramp<uint16_t>(500));
    const int32_t Dst = Make(100, 1, 1, itWord);
    const int32_t Dbl = Make(30, 1, 1, itFloat64);
    ArrOpenSession(Src, ArrSessionRead);
    ArrOpenSession(Dst, ArrSessionWrite);
    ArrOpenSession(Dbl, ArrSessionWrite);
    // ArrCopyRunToStart takes Index as the first source item and moves it on, so a caller can
    // continue from there. The run 250 to 349 starts in the middle of row 2 and ends in the middle
    // of row 3.
    int64_t Index = 250, Copied = -1;
    ArrCopyRunToStart(Dst, Src, 100, Index, Copied);
    EXPECT_EQ(Index, 350);
    EXPECT_EQ(Copied, 100);
    const auto *P = static_cast<const uint8_t *>(ArrGetData(Dst));
    EXPECT_EQ(Bytes(P, P + 200), Ramp<uint16_t>(100, 1, 250));

    // The rows run out: the index moves to the end asked for.
    Index = 450;
    ArrCopyRunToStart(Dst, Src, 100, Index, Copied);
    EXPECT_EQ(Copied, 50);
    // Only items 450 to 499 exist, so 50 are copied, but the index still advances by the 100 asked
    // for and ends at 550. Copied, not the index, tells how many items arrived.
    EXPECT_EQ(Index, 550);
    // Dst is full: the index stops at the first item left behind.
    Index = 90;
    ArrCopyRunToStart(Dbl, Src, 100, Index, Copied);
    EXPECT_EQ(Copied, 30);
    // Dst has room for 30 items, so the index stops at 90 + 30 = 120 and not at 190. The run also
    // crosses the row border at item 100.
    EXPECT_EQ(Index, 120);
    const auto *D = static_cast<const uint8_t *>(ArrGetData(Dbl));
    EXPECT_EQ(Bytes(D, D + 240), Ramp<double>(30, 1, 90));
    // All three sessions are closed here, so that the call after them finds arrays without a
    // session and raises.
    ArrCloseSession(Src, ArrSessionRead);
    ArrCloseSession(Dst, ArrSessionWrite);
    ArrCloseSession(Dbl, ArrSessionWrite);
    EXPECT_EQ(ArrayRWErrorText([&] { ArrCopyRunToStart(Dst, Src, 1, Index, Copied); }), ArrErrNotOpenedRW);
}

TEST_F(ArrRWTest, CopyRunToStartStoresRGBAsBGR)
{
    const int32_t Src = MakeWith(2, 1, 1, itRGB24, Of<TRGB24>({{1, 2, 3}, {4, 5, 6}}));
    const int32_t Dst = Make(2, 1, 1, itRGB24);
    const int32_t Deep = Make(2, 1, 1, itRGB48);
    ArrOpenSession(Src, ArrSessionRead);
    ArrOpenSession(Dst, ArrSessionWrite);
    ArrOpenSession(Deep, ArrSessionWrite);
    int64_t Index = 0, Copied = 0;
    ArrCopyRunToStart(Dst, Src, 2, Index, Copied);
    EXPECT_EQ(Copied, 2);
    const auto *P = static_cast<const uint8_t *>(ArrGetData(Dst));
    // The first and third channel of each item change places on the way, without an argument
    // asking for it.
    EXPECT_EQ(Bytes(P, P + 6), (Bytes{3, 2, 1, 6, 5, 4}));
    // Starts at the second item. {4, 5, 6} arrives as {6, 5, 4}, so the swap also applies when the
    // channels are widened to 16 bits.
    Index = 1;
    ArrCopyRunToStart(Deep, Src, 1, Index, Copied);
    const auto *Q = static_cast<const uint8_t *>(ArrGetData(Deep));
    EXPECT_EQ(Bytes(Q, Q + 6), Of<uint16_t>({6, 5, 4}));
    ArrCloseSession(Src, ArrSessionRead);
    ArrCloseSession(Dst, ArrSessionWrite);
    ArrCloseSession(Deep, ArrSessionWrite);
}

TEST_F(ArrRWTest, ReadFromFileReadsTheBlockInPieces)
{
    const QString Name = testutil::MakeTempFolder("readfile") + "/data.bin";
    // 700 bytes for an array that holds 600, so the file has more than is wanted at first and too
    // little for a second read.
    const Bytes Content = Ramp<uint8_t>(700, 7);
    {
        QFile F(Name);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(reinterpret_cast<const char *>(Content.data()), qint64(Content.size()));
    }
    ArrSetReadFilePiece(256); // 600 bytes come in pieces of 256, 256 and 88
    const int32_t h = Make(20, 10, 3, itByte);
    // The array has no session yet, so there is no block to read into and the call returns false.
    EXPECT_FALSE(ArrReadFromFile(h, FileInvalidHandle)); // no data block yet
    ArrOpenSession(h, ArrSessionWrite);
    THandle F = FileInvalidHandle;
    ASSERT_TRUE(FileOpenRead(Name, F));
    EXPECT_TRUE(ArrReadFromFile(h, F));
    // The position shows that the bytes after the array's own were not consumed. The next read
    // starts here and finds 100 bytes where its first piece wants 256.
    EXPECT_EQ(FileGetPos(F), 600); // only what the array holds
    const auto *P = static_cast<const uint8_t *>(ArrGetData(h));
    EXPECT_EQ(Bytes(P, P + 600), Bytes(Content.begin(), Content.begin() + 600));
    // 100 bytes are left: the first piece is short.
    EXPECT_FALSE(ArrReadFromFile(h, F));
    FileCloseHandle(F);
    ArrCloseSession(h, ArrSessionWrite);
    EXPECT_FALSE(ArrReadFromFile(999, F));
}

// ---- the faster run in converting copies --------------------------------------

// Items of type T made from random bits plus the values where rules differ.
Bytes SampleItems(int32_t Type)
{
    // A fixed seed, so each call for a type returns the same items and a failing item number can
    // be found again.
    std::mt19937_64 Rng(12345);
    Bytes B;
    // Appends the bytes of V as they are, so the type of the argument decides the item width. That
    // is why the calls below cast to the exact item type.
    const auto Add = [&](const auto &V) {
        const auto *P = reinterpret_cast<const uint8_t *>(&V);
        B.insert(B.end(), P, P + sizeof V);
    };
    const double Inf = std::numeric_limits<double>::infinity(), NaN = std::numeric_limits<double>::quiet_NaN();
    // Halves tell truncating from rounding. The values around 255, 65535 and the 32-bit limits
    // test clamping. 1e-46 and 1e-300 vanish in a Single, 1e-40 becomes a denormal there, and
    // 3.5e38 is above its largest value.
    const double Special[] = {0, -0.0, 0.5, 1.5, 2.5, -0.5, -1, 254.5, 255, 255.5, 256, 65535, 65535.5, 65536,
                              2147483647.5, 4294967295.5, 1e10, -1e10, 1e-46, 1e-40, 1e-300, 3.4e38, 3.5e38,
                              -3.5e38, 1.7e308, std::numeric_limits<double>::max(), Inf, -Inf, NaN};
    // The types of 8 and 16 bits are covered completely. Wider ones get chosen edge values or
    // random items, or both.
    switch (Type) {
    case itByte:
        for (int i = 0; i < 256; ++i)
            Add(uint8_t(i));
        break;
    case itWord:
        for (int i = 0; i < 65536; ++i)
            Add(uint16_t(i));
        break;
    case itInt16:
        for (int i = -32768; i < 32768; ++i)
            Add(int16_t(i));
        break;
    case itWord32:
    case itInt32:
        // 16777217 is 2^24 + 1, the first whole number a Single cannot hold. 2147483647 and
        // 2147483648 lie on either side of the sign bit, where Int32 and Word32 read the same
        // bytes differently.
        for (uint32_t V : {0u, 1u, 255u, 256u, 65535u, 65536u, 16777217u, 2147483647u, 2147483648u, 4294967295u})
            Add(V);
        for (int i = 0; i < 4000; ++i)
            Add(uint32_t(Rng()));
        break;
    case itFloat32:
        for (const double V : Special)
            Add(float(V));
        // Random bits reach NaNs, infinities and denormals as well as huge values. The second loop
        // stays near the Byte and Word ranges, where conversions give more than the two limits.
        for (int i = 0; i < 4000; ++i)
            Add(std::bit_cast<float>(uint32_t(Rng())));
        for (int i = 0; i < 4000; ++i)
            Add(float(std::uniform_real_distribution<double>(-10, 70000)(Rng)));
        break;
    case itFloat64:
    case itFloat80:
        // Both type codes get 8-byte doubles, which fits Float80 only while its items have that
        // size too.
        for (const double V : Special)
            Add(V);
        for (int i = 0; i < 4000; ++i)
            Add(std::bit_cast<double>(Rng()));
        for (int i = 0; i < 4000; ++i)
            Add(std::uniform_real_distribution<double>(-10, 70000)(Rng));
        break;
    case itRGB24:
        for (int i = 0; i < 4000; ++i)
            Add(TRGB24{uint8_t(Rng()), uint8_t(Rng()), uint8_t(Rng())});
        Add(TRGB24{255, 255, 255});
        break;
    case itRGB48:
        for (int i = 0; i < 4000; ++i)
            Add(TRGB48{uint16_t(Rng()), uint16_t(Rng()), uint16_t(Rng())});
        Add(TRGB48{65535, 65535, 65535});
        break;
    case itRGBF32:
        for (const double V : Special)
            Add(TRGBF32{float(V), 1, float(-V)});
        for (int i = 0; i < 4000; ++i) {
            std::uniform_real_distribution<float> D(-20, 70000);
            Add(TRGBF32{D(Rng), D(Rng), D(Rng)});
        }
        break;
    // A type without a case yields no items. ListedPairsGiveExactlyTheTableResult asserts that
    // there are some, so a newly listed source type fails there until it gets samples here.
    default: break;
    }
    return B;
}

// A NaN's sign and payload carry no value, and compilers may propagate either
// operand's NaN out of the grey sum: two NaN items are the same item.
bool SameItemBytes(int32_t Type, const Bytes &A, const Bytes &B)
{
    if (A == B)
        return true;
    // The argument only carries the type to read the bytes as. The lengths are limited to the
    // vectors' sizes, so a short vector is not read past its end.
    auto BothNaN = [&](auto Zero) {
        decltype(Zero) X = Zero, Y = Zero;
        std::memcpy(&X, A.data(), std::min(sizeof X, A.size()));
        std::memcpy(&Y, B.data(), std::min(sizeof Y, B.size()));
        return std::isnan(X) && std::isnan(Y);
    };
    switch (Type) {
    case itFloat32: return BothNaN(TItemOf<itFloat32>::type(0));
    case itFloat64: return BothNaN(TItemOf<itFloat64>::type(0));
    case itFloat80: return BothNaN(TItemOf<itFloat80>::type(0));
    // Types not named here have to match byte for byte, RGBF32 channels included.
    default: return false;
    }
}

// Checks what ArrRunMatchesCopyVar promises: for each pair it lists, ArrConvertRun must give what
// the table cell gives. Each pair is tested twice, first with runs of a single item, which also
// compares failures, and then with the convertible items in one long run.
void ListedPairsGiveExactlyTheTableResult()
{
    // Word into Single is the common converting copy.
    EXPECT_TRUE(ArrRunMatchesCopyVar(itFloat32, itWord));
    int32_t Pairs = 0;
    // Tries the full square of type codes, so a pair added to the list is tested without a change
    // here.
    for (int32_t D = 0; D < TypeCodeCount; ++D)
        for (int32_t S = 0; S < TypeCodeCount; ++S) {
            if (!ArrRunMatchesCopyVar(D, S))
                continue;
            SCOPED_TRACE(testing::Message() << "dst " << D << " src " << S);
            ++Pairs;
            const TCopyVarProc Cell = CopyVarTable[size_t(D)][size_t(S)];
            ASSERT_NE(Cell, nullptr);
            const size_t DS = size_t(TypeGetSize(D)), SS = size_t(TypeGetSize(S));
            const Bytes Items = SampleItems(S);
            ASSERT_FALSE(Items.empty());
            std::vector<Bytes> Cells;
            Bytes Kept; // the items the cell converts
            for (size_t Off = 0; Off < Items.size(); Off += SS) {
                // Both outputs start with the same fill. When a conversion raises, the comparison
                // below therefore also shows that the two leave the same bytes behind.
                Bytes ByCell(DS, 0xAB), ByRun(DS, 0xAB);
                bool Raised = false;
                try {
                    Cell(ByCell.data(), Items.data() + Off);
                } catch (const EPictoraError &) {
                    Raised = true;
                }
                const bool Ran = ArrConvertRun(ByRun.data(), 0, D, Items.data() + Off, 0, S, 1);
                // The two report failure differently: the cell raises and the run returns false.
                // They must do so for the same items.
                ASSERT_EQ(Ran, !Raised) << "item " << Off / SS;
                ASSERT_TRUE(SameItemBytes(D, ByCell, ByRun)) << "item " << Off / SS;
                // An item that raises would stop the long run below, so only the convertible ones
                // go into Kept, with their results in Cells.
                if (Raised)
                    continue;
                Cells.push_back(ByCell);
                Kept.insert(Kept.end(), Items.begin() + ptrdiff_t(Off), Items.begin() + ptrdiff_t(Off + SS));
            }
            // All items the cell converts in one run from an odd address, as
            // the whole-line kernels see them.
            Bytes Src(1 + Kept.size()), Run(1 + Cells.size() * DS + 1, 0xAB);
            std::memcpy(Src.data() + 1, Kept.data(), Kept.size());
            ASSERT_TRUE(ArrConvertRun(Run.data() + 1, 0, D, Src.data() + 1, 0, S, uint32_t(Cells.size())));
            // One byte more than the run needs was allocated. It must still hold the fill, or the
            // run wrote past its end.
            EXPECT_EQ(Run.back(), 0xAB);
            for (size_t i = 0; i < Cells.size(); ++i)
                ASSERT_TRUE(SameItemBytes(D, Cells[i], Bytes(Run.begin() + 1 + ptrdiff_t(i * DS),
                                                              Run.begin() + 1 + ptrdiff_t((i + 1) * DS))))
                    << "item " << i << " of a run";
        }
    // An empty list would pass the loops without testing anything, so a minimum number of pairs is
    // required.
    EXPECT_GT(Pairs, 30);
}

TEST(ArrRunMatchesCopyVar, ListedPairsGiveExactlyTheTableResult)
{
    // The same checks run once for each vector width, since the kernels behind ArrConvertRun may
    // differ between them.
    testutil::ForBothVectorWidths(&ListedPairsGiveExactlyTheTableResult);
}


// Runs of items as values of one type, compared item by item with NaN items equal.
bool SameRun(int32_t Type, const Bytes &A, const Bytes &B)
{
    // Both vectors must hold whole items of Type. Different lengths count as different before any
    // item is read.
    const size_t Size = size_t(TypeGetSize(Type));
    if (A.size() != B.size())
        return false;
    for (size_t Off = 0; Off < A.size(); Off += Size)
        if (!SameItemBytes(Type, Bytes(A.begin() + ptrdiff_t(Off), A.begin() + ptrdiff_t(Off + Size)),
                           Bytes(B.begin() + ptrdiff_t(Off), B.begin() + ptrdiff_t(Off + Size))))
            return false;
    return true;
}

// Each type here is used as value and as item, so it needs a case in SampleItems: the number of
// samples becomes the width of the line.
constexpr int32_t RunTypes[] = {itByte,    itWord,    itWord32, itInt32, itFloat32,
                                itFloat64, itFloat80, itRGB24,  itRGB48, itRGBF32};

// What a run of item reads or writes left, and whether it raised.
struct TRunOutcome {
    // Values is what a read delivered, Items is the whole array after a write, and Value is what
    // the header held after the last read. X and Res are the header's item index and result flag.
    Bytes Values, Items, Value;
    int32_t X = 0;
    bool Res = false, Raised = false;
};

// Reading and writing runs give what the same items one by one give: for
// every value and item type, runs inside a line (taking the run conversion
// where it is exact) and runs reaching past a checked line (zero items read,
// nothing written outside). A NaN into an integer raises in both.
TEST_F(ArrRWTest, ReadAndWriteRunsMatchItemByItem)
{
    for (const int32_t V : RunTypes)
        for (const int32_t T : RunTypes) {
            // Both directions are needed, since each pair is read as well as written.
            if (!CopyVarTable[size_t(V)][size_t(T)] || !CopyVarTable[size_t(T)][size_t(V)])
                continue;
            SCOPED_TRACE(testing::Message() << "value " << V << " item " << T);
            const size_t VS = size_t(TypeGetSize(V)), TS = size_t(TypeGetSize(T));
            const Bytes Items = SampleItems(T), Values = SampleItems(V);
            const auto W = int32_t(Items.size() / TS);
            // A write takes its values from the samples of V, which may be fewer than the items in
            // the line.
            const auto NV = int32_t(std::min<size_t>(Values.size() / VS, size_t(W)));
            const int32_t h = MakeWith(W, 1, 1, T, Items);
            // A whole line, a run inside it, a run of 9 that starts 7 items before the end and so
            // passes it by two, and a run that starts two items before the line.
            const struct {
                int32_t X, N;
            } Runs[] = {{0, W}, {3, W - 5}, {W - 7, 9}, {-2, 5}};
            for (const auto &R : Runs)
                for (const bool Check : {true, false}) {
                    if (!Check && (R.X < 0 || R.X + R.N > W))
                        continue; // unchecked items outside a line are the caller's fault
                    SCOPED_TRACE(testing::Message() << "run " << R.X << "+" << R.N << " checked " << Check);
                    ArrSetRangeChecking(h, Check);
                    // Reading.
                    TRunOutcome Got[2];
                    // Way 0 uses the run call and way 1 the item calls, each on a fresh header, so
                    // neither sees state left by the other.
                    for (int Way = 0; Way < 2; ++Way) {
                        THeaderRW Hdr;
                        ASSERT_TRUE(ArrOpenRW(h, ArrSessionRead, V, Hdr));
                        TRunOutcome &O = Got[Way];
                        // The fill shows values that one way delivers and the other leaves out.
                        O.Values.assign(size_t(R.N) * VS, 0xCD);
                        try {
                            if (Way == 0)
                                ArrHdrReadRun(Hdr, R.X, R.N, O.Values.data());
                            else
                                for (int32_t i = 0; i < R.N; ++i) {
                                    ArrHdrReadItem(Hdr, R.X + i);
                                    std::memcpy(O.Values.data() + size_t(i) * VS, Hdr.pReadVal, VS);
                                }
                        } catch (const EPictoraError &) {
                            O.Raised = true;
                        }
                        // A run has to leave the header as single reads do, with the last value in
                        // it, because later code may read the header and not the buffer.
                        O.Value.assign(static_cast<uint8_t *>(Hdr.pReadVal), static_cast<uint8_t *>(Hdr.pReadVal) + VS);
                        O.X = Hdr.xItemRead;
                        O.Res = Hdr.ResRW;
                        ArrCloseRW(h, ArrSessionRead);
                    }
                    ASSERT_EQ(Got[0].Raised, Got[1].Raised);
                    // After a raise the buffers may differ, since a run need not stop at the same
                    // item; that both raised is all that is compared.
                    if (!Got[0].Raised) {
                        ASSERT_TRUE(SameRun(V, Got[0].Values, Got[1].Values));
                        EXPECT_TRUE(SameRun(V, Got[0].Value, Got[1].Value));
                        EXPECT_EQ(Got[0].X, Got[1].X);
                        EXPECT_EQ(Got[0].Res, Got[1].Res);
                    }
                    // Writing the sample values.
                    const int32_t N = std::min(R.N, NV);
                    for (int Way = 0; Way < 2; ++Way) {
                        // Writing changes the array, so each way gets its own. The 0x5A fill shows
                        // items that were not written.
                        const int32_t d = MakeWith(W, 1, 1, T, Bytes(Items.size(), 0x5A));
                        ArrSetRangeChecking(d, Check);
                        THeaderRW Hdr;
                        ASSERT_TRUE(ArrOpenRW(d, ArrSessionWrite, V, Hdr));
                        TRunOutcome &O = Got[Way];
                        // Got still holds the outcome of the reading pass, so the flag has to be
                        // cleared before the writes.
                        O.Raised = false;
                        try {
                            if (Way == 0)
                                ArrHdrWriteRun(Hdr, R.X, N, Values.data());
                            else
                                for (int32_t i = 0; i < N; ++i) {
                                    std::memcpy(Hdr.pWriteVal, Values.data() + size_t(i) * VS, VS);
                                    ArrHdrWriteItem(Hdr, R.X + i);
                                }
                        } catch (const EPictoraError &) {
                            O.Raised = true;
                        }
                        O.X = Hdr.xItemWrite;
                        O.Res = Hdr.ResRW;
                        ArrCloseRW(d, ArrSessionWrite);
                        O.Items = Data(d);
                        ArrFree(d);
                    }
                    ASSERT_EQ(Got[0].Raised, Got[1].Raised);
                    // Compared after a raise too: a write that fails part-way must leave the same
                    // items written and the same ones untouched in both ways.
                    ASSERT_TRUE(SameRun(T, Got[0].Items, Got[1].Items));
                    if (!Got[0].Raised) {
                        EXPECT_EQ(Got[0].X, Got[1].X);
                        EXPECT_EQ(Got[0].Res, Got[1].Res);
                    }
                }
            ArrFree(h);
        }
    // Text values and empty runs are refused before anything is touched.
    const int32_t h = MakeWith(4, 1, 1, itWord, Ramp<uint16_t>(4));
    THeaderRW Hdr;
    ASSERT_TRUE(ArrOpenRW(h, ArrSessionRead, itFloat64, Hdr));
    double Out[4] = {};
    // A run of no items returns false.
    EXPECT_FALSE(ArrHdrReadRun(Hdr, 0, 0, Out));
    // INT32_MAX - 1 + 3 does not fit 32 bits. The run must raise instead of letting the end wrap
    // to a negative index.
    EXPECT_THROW(ArrHdrReadRun(Hdr, INT32_MAX - 1, 3, Out), ERangeError);
    EXPECT_TRUE(ArrHdrReadRun(Hdr, 1, 3, Out));
    // Items 1 to 3 were read, so the last is 3. The header's own value follows the run and holds
    // it as well.
    EXPECT_EQ(Out[2], 3.0);
    EXPECT_EQ(Hdr.valF64, 3.0);
    // Turns the prepared read side into one with text values, to reach the refusal without an
    // array of text. Out[0] is set to -1 so that a write into the buffer would show.
    Hdr.iTypeReadVal = itText16;
    Out[0] = -1;
    EXPECT_FALSE(ArrHdrReadRun(Hdr, 0, 1, Out));
    EXPECT_EQ(Out[0], -1.0);
    ArrCloseRW(h, ArrSessionRead);
}

// Converting rectangle copies and gathered runs of more than one piece of
// items give the table's result item by item.
TEST_F(ArrRWTest, ConvertingCopiesInRunsGiveTheCellResult)
{
    // Narrowing, widening, colour to grey, and Float64 to itself, which needs no conversion. The
    // rows are a little longer than one piece.
    const struct {
        int32_t Dst, Src;
    } Pairs[] = {{itByte, itWord}, {itFloat64, itWord}, {itByte, itRGB24}, {itFloat32, itFloat64},
                 {itWord, itFloat64}, {itFloat64, itFloat64}};
    constexpr int32_t W = 4099, H = 3;
    for (const auto &P : Pairs) {
        SCOPED_TRACE(testing::Message() << P.Dst << " from " << P.Src);
        const size_t DS = size_t(TypeGetSize(P.Dst)), SS = size_t(TypeGetSize(P.Src));
        const Bytes Sample = SampleItems(P.Src);
        Bytes Items(size_t(W) * H * SS);
        // Repeats the samples until the array is full. The sample length is a multiple of the item
        // size, so items stay whole across each repeat.
        for (size_t i = 0; i < Items.size(); ++i)
            Items[i] = Sample[i % Sample.size()];
        // NaNs are kept only when the destination is Float64. For the others they become zero,
        // since a raise would end the copy before there is anything to compare.
        if (P.Dst != itFloat64)
            for (size_t Off = 0; Off < Items.size(); Off += SS) // no NaN into the integers
                if (P.Src == itFloat64 && std::isnan(At<double>(Items, Off / SS)))
                    std::memset(Items.data() + Off, 0, SS);
        const int32_t Src = MakeWith(W, H, 1, P.Src, Items);
        Bytes Want(size_t(W) * H * DS);
        // The expected items are computed once for the full array, cell by cell. The rectangle and
        // the gathered run are both checked against parts of it.
        for (size_t i = 0; i < size_t(W) * H; ++i)
            CopyVarTable[size_t(P.Dst)][size_t(P.Src)](Want.data() + i * DS, Items.data() + i * SS);
        // The rectangle of all but the first column and row.
        const int32_t Dst = MakeWith(W, H, 1, P.Dst, Bytes(Want.size(), 0x77));
        ArrCopyRect(Dst, Src, 1, 1, 1, 1, W - 1, H - 1);
        const Bytes Got = Data(Dst);
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x) {
                const size_t Off = size_t(y * W + x) * DS;
                const Bytes G(Got.begin() + ptrdiff_t(Off), Got.begin() + ptrdiff_t(Off + DS));
                // Column 0 and row 0 are outside the rectangle and must keep the fill.
                const Bytes E = x && y ? Bytes(Want.begin() + ptrdiff_t(Off), Want.begin() + ptrdiff_t(Off + DS))
                                       : Bytes(DS, 0x77);
                ASSERT_TRUE(SameItemBytes(P.Dst, G, E)) << x << "," << y;
            }
        // Gathered from the middle of the first row on, across the rows.
        const int32_t Run = Make(W * H, 1, 1, P.Dst);
        ArrOpenSession(Src, ArrSessionRead);
        ArrOpenSession(Run, ArrSessionWrite);
        // From item 5 on there are 4099 * 3 - 5 = 12292 items, over three rows. They arrive at the
        // start of Run, so item 0 there belongs with item 5 of Want.
        int64_t Index = 5, Copied = 0;
        ArrCopyRunToStart(Run, Src, int64_t(W) * H - 5, Index, Copied);
        EXPECT_EQ(Copied, int64_t(W) * H - 5);
        const auto *R = static_cast<const uint8_t *>(ArrGetData(Run));
        EXPECT_TRUE(SameRun(P.Dst, Bytes(R, R + size_t(Copied) * DS), Bytes(Want.begin() + ptrdiff_t(5 * DS), Want.end())));
        ArrCloseSession(Src, ArrSessionRead);
        ArrCloseSession(Run, ArrSessionWrite);
    }
}

} // namespace
