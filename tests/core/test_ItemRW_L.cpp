/*
 * Tests reading and writing one item of an image line through the THeaderRW header, which carries
 * the line address, item size, item count, value address and conversion procedure. The checked
 * procedures test the index against the count and report through ResRW; the unchecked ones leave
 * ResRW alone and throw only when the byte offset is out of bounds. A fixture supplies small lines
 * at odd addresses, and a spy conversion records addresses without touching memory. The last test
 * runs the zero item through the filled cells of the conversion table.
 */
#include "core/CopyVar_L.h"
#include "core/Errors_L.h"
#include "core/ItemRW_L.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A read line of five Word items read as Double, and a write line of five Byte
// items written from the same Double value; both lines start at odd addresses.
class ItemRWLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        const uint16_t Words[5] = {0, 100, 300, 65535, 7};
        // Copied as bytes because the line starts at an odd address, where a direct uint16_t store
        // would be misaligned.
        std::memcpy(ReadBuf + 1, Words, sizeof Words);
        // 0xEE marks untouched bytes. The write line covers bytes 1 to 5, so bytes 0, 6 and 7
        // serve as guards around it.
        std::memset(WriteBuf, 0xEE, sizeof WriteBuf);
        H.pRowRead = ReadBuf + 1;
        H.iNumItemsRead = 5;
        H.iSizeItemRead = 2;
        // Points into H itself, so a copy of the header would still deliver its values to the
        // original.
        H.pReadVal = &H.valF64;
        // The table is indexed by destination first, then source: Word to Double here, Double to
        // Byte for the write line.
        H.ProcReadItemToVal = CopyVarTable[itFloat64][itWord];
        H.pRowWrite = WriteBuf + 1;
        H.iNumItemsWrite = 5;
        H.iSizeItemWrite = 1;
        H.pWriteVal = &H.valF64;
        H.ProcWriteValToItem = CopyVarTable[itByte][itFloat64];
    }

    bool WriteLineUnchanged() const
    {
        for (uint8_t B : WriteBuf)
            if (B != 0xEE)
                return false;
        return true;
    }

    alignas(8) uint8_t ReadBuf[16] = {};
    alignas(8) uint8_t WriteBuf[8];
    THeaderRW H;
};

// Remembers the addresses a conversion was called with, touching nothing.
const void *g_SpyDst = nullptr;
const void *g_SpySrc = nullptr;
// Shared by the tests and not reset by the fixture, so a test has to clear it before counting
// calls.
int g_SpyCalls = 0;

void Spy(void *Dst, const void *Src)
{
    g_SpyDst = Dst;
    g_SpySrc = Src;
    ++g_SpyCalls;
}

} // namespace

TEST_F(ItemRWLine, ReadsConvertItemXAndOnlyTheCheckedReadSetsResRW)
{
    H.ResRW = false;
    ItemReadUnchecked(2, H);
    EXPECT_EQ(H.valF64, 300.0);
    EXPECT_FALSE(H.ResRW);

    ItemReadChecked(3, H);
    EXPECT_EQ(H.valF64, 65535.0);
    EXPECT_TRUE(H.ResRW);
    ItemReadUnchecked(4, H);
    EXPECT_EQ(H.valF64, 7.0);
    EXPECT_TRUE(H.ResRW);
}

TEST_F(ItemRWLine, ReadsOutsideTheLineGiveTheZeroValue)
{
    // The extreme indices would overflow a 32-bit offset, so the range test has to come before any
    // address is computed.
    for (int32_t X : {-1, 5, INT32_MIN, INT32_MAX}) {
        H.valF64 = 99;
        H.ResRW = true;
        ItemReadChecked(X, H);
        EXPECT_EQ(H.valF64, 0.0) << X;
        EXPECT_FALSE(H.ResRW) << X;
    }

    H.pRowRead = nullptr;
    H.valF64 = 99;
    ItemReadChecked(1, H);
    EXPECT_EQ(H.valF64, 0.0);
    EXPECT_FALSE(H.ResRW);

    H.valF64 = 99;
    H.ResRW = true;
    ItemReadUnchecked(-3, H); // no line: the zero item, not a range error
    EXPECT_EQ(H.valF64, 0.0);
    EXPECT_TRUE(H.ResRW);
}

TEST_F(ItemRWLine, WritesConvertTheValueIntoItemX)
{
    // Item 2 lies at byte 1 + 2 = 3. Storing 300.7 in a Byte saturates at 255, while 41.9 below
    // loses its fraction and gives 41.
    H.valF64 = 300.7;
    H.ResRW = false;
    ItemWriteUnchecked(2, H);
    EXPECT_EQ(WriteBuf[3], 255);
    EXPECT_FALSE(H.ResRW);

    H.valF64 = 41.9;
    ItemWriteChecked(4, H);
    EXPECT_TRUE(H.ResRW);
    EXPECT_EQ(WriteBuf[5], 41);
    EXPECT_EQ(WriteBuf[0], 0xEE);
    EXPECT_EQ(WriteBuf[6], 0xEE);
}

TEST_F(ItemRWLine, WritesOutsideTheLineOrWithoutOneWriteNothing)
{
    H.valF64 = 12;
    for (int32_t X : {-1, 5, INT32_MIN, INT32_MAX}) {
        H.ResRW = true;
        ItemWriteChecked(X, H);
        EXPECT_FALSE(H.ResRW) << X;
    }
    EXPECT_TRUE(WriteLineUnchanged());

    H.pRowWrite = nullptr;
    // With no line the conversion must not run at all, which the spy proves by its call count of
    // 0.
    H.ProcWriteValToItem = &Spy;
    g_SpyCalls = 0;
    H.ResRW = true;
    ItemWriteUnchecked(-7, H);
    ItemWriteUnchecked(1, H);
    EXPECT_TRUE(H.ResRW);
    ItemWriteChecked(1, H);
    EXPECT_FALSE(H.ResRW);
    EXPECT_EQ(g_SpyCalls, 0);
}

TEST_F(ItemRWLine, UncheckedOffsetsStayBelowTwoToTheThirty)
{
    H.ProcReadItemToVal = &Spy;
    H.ProcWriteValToItem = &Spy;
    // The limit applies to index times size: (2^27 - 1) * 8 = 2^30 - 8 passes and 2^27 * 8 = 2^30
    // throws. Index -1 with size 0 would give offset 0, yet it is still refused for being
    // negative.
    struct {
        int32_t X, Size;
        bool Ok;
    } const Cases[] = {
        {(1 << 30) - 1, 1, true}, {1 << 30, 1, false},       {(1 << 27) - 1, 8, true},
        {1 << 27, 8, false},      {INT32_MAX, 24, false},    {INT32_MAX, 1, false},
        {-1, 2, false},           {-1, 0, false},            {0, 24, true},
    };
    for (const auto &C : Cases) {
        H.iSizeItemRead = C.Size;
        H.iSizeItemWrite = C.Size;
        g_SpyCalls = 0;
        g_SpySrc = g_SpyDst = nullptr;
        if (C.Ok) {
            // The spy never dereferences the address it is given.
            ItemReadUnchecked(C.X, H);
            // Compared as integers, because the address lies far outside ReadBuf.
            EXPECT_EQ(uintptr_t(g_SpySrc) - uintptr_t(H.pRowRead), uintptr_t(C.X) * C.Size);
            ItemWriteUnchecked(C.X, H);
            EXPECT_EQ(uintptr_t(g_SpyDst) - uintptr_t(H.pRowWrite), uintptr_t(C.X) * C.Size);
            EXPECT_EQ(g_SpyCalls, 2);
        } else {
            EXPECT_THROW(ItemReadUnchecked(C.X, H), ERangeError) << C.X << " x " << C.Size;
            EXPECT_THROW(ItemWriteUnchecked(C.X, H), ERangeError) << C.X << " x " << C.Size;
            EXPECT_EQ(g_SpyCalls, 0);
        }
    }
}

TEST(ItemRW, OddSizedItemsAreAddressedByIndex)
{
    // RGB24 items at an odd address, read as RGBF32 values.
    alignas(8) uint8_t Line[1 + 4 * 3];
    // Byte i holds 10 * i, so item 2 starts at byte 2 * 3 = 6 and its channels b, g, r read 60,
    // 70, 80.
    for (int i = 0; i < 12; ++i)
        Line[1 + i] = uint8_t(10 * i);
    THeaderRW H;
    H.pRowRead = Line + 1;
    H.iNumItemsRead = 4;
    H.iSizeItemRead = 3;
    H.pReadVal = &H.valRGBF32;
    H.ProcReadItemToVal = CopyVarTable[itRGBF32][itRGB24];
    ItemReadChecked(2, H);
    EXPECT_TRUE(H.ResRW);
    EXPECT_EQ(float(H.valRGBF32.b), 60.0f);
    EXPECT_EQ(float(H.valRGBF32.g), 70.0f);
    EXPECT_EQ(float(H.valRGBF32.r), 80.0f);
}

TEST(ItemRW, ProcSelectPicksTheCheckedOrUncheckedProcedure)
{
    TProcRW P = nullptr;
    ItemReadProcSelect(true, P);
    EXPECT_EQ(P, &ItemReadChecked);
    ItemReadProcSelect(false, P);
    EXPECT_EQ(P, &ItemReadUnchecked);
    ItemWriteProcSelect(true, P);
    EXPECT_EQ(P, &ItemWriteChecked);
    ItemWriteProcSelect(false, P);
    EXPECT_EQ(P, &ItemWriteUnchecked);
}

TEST(ItemRW, ZeroItemIsAZeroSourceForEveryCell)
{
    for (uint8_t B : ZeroItem)
        ASSERT_EQ(B, 0);
    for (int32_t D = 0; D < TypeCodeCount; ++D)
        for (int32_t S = 0; S < TypeCodeCount; ++S) {
            const TCopyVarProc P = CopyVarTable[D][S];
            // A null cell marks a pair of types without a conversion.
            if (!P)
                continue;
            if (D == itText8) {
                // The text starts non-empty, so an empty result proves that the conversion
                // assigned it.
                QByteArray T("x");
                P(&T, ZeroItem);
                EXPECT_TRUE(T.isEmpty()) << "[" << D << "][" << S << "]";
            } else if (D == itText16) {
                QString T("x");
                P(&T, ZeroItem);
                EXPECT_TRUE(T.isEmpty()) << "[" << D << "][" << S << "]";
            } else {
                // A raw destination has no size of its own and takes that of the source. The 0xEE
                // filling exposes any of the N bytes that is left unwritten.
                const int64_t N = TypeGetSize(D == itRaw ? S : D);
                alignas(16) uint8_t Out[32];
                std::memset(Out, 0xEE, sizeof Out);
                P(Out, ZeroItem);
                for (int64_t i = 0; i < N; ++i)
                    ASSERT_EQ(Out[i], 0) << "[" << D << "][" << S << "] byte " << i;
            }
        }
}
