/*
 * Checks the byte writer and reader against each other and against fixed byte patterns. A writer
 * appends numbers to a byte array, and a reader walks such an array with a position and a failure
 * flag that outlasts the read that set it. Because each read depends on where the previous one
 * stopped, values must be read in the order and widths they were written. The later tests cover
 * refused counts, empty spans, big-endian input, number arrays and length-prefixed text fields.
 */
#include "core/ByteStream_L.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {
// Takes ints so that values above 127, such as 0xAB, can stand in a braced list without a
// narrowing error. Each one is then cut to a single byte.
QByteArray ByteStreamBytes(std::initializer_list<int> L)
{
    QByteArray A;
    for (int B : L)
        A.append(static_cast<char>(B));
    return A;
}
} // namespace

TEST(ByteStream, WriterLaysOutLittleEndianAndReaderReadsItBack)
{
    QByteArray Buf;
    TByteWriter W(Buf);
    W.WriteU8(0xAB);
    W.WriteI16(-2);
    W.WriteU16(0x1234);
    W.WriteI32(-0x12345678);
    W.WriteU32(0xDEADBEEF);
    W.WriteI64(-3);
    W.WriteF32(1.5f);
    W.WriteF64(-0.25);
    W.WriteBool8(true);
    // The second argument is the number stored for true, so this one fills four bytes with 0xFF.
    W.WriteBool32(true, -1);
    W.WriteBool32(false);
    // The target is a total length, not an amount to add: the fields above end at 42, so two bytes
    // are appended.
    W.PadTo(44);
    ASSERT_EQ(Buf.size(), 44);
    EXPECT_EQ(Buf.left(5), ByteStreamBytes({0xAB, 0xFE, 0xFF, 0x34, 0x12}));
    // The I32 starts at 5, after 1 + 2 + 2 bytes. -0x12345678 is 0xEDCBA988 in two's complement,
    // stored lowest byte first.
    EXPECT_EQ(Buf.mid(5, 4), ByteStreamBytes({0x88, 0xA9, 0xCB, 0xED}));
    EXPECT_EQ(Buf.mid(9, 4), ByteStreamBytes({0xEF, 0xBE, 0xAD, 0xDE}));
    EXPECT_EQ(Buf.mid(21, 4), ByteStreamBytes({0x00, 0x00, 0xC0, 0x3F})); // 1.5f
    EXPECT_EQ(Buf.mid(33, 5), ByteStreamBytes({0x01, 0xFF, 0xFF, 0xFF, 0xFF}));

    TByteReader R(Buf);
    uint8_t U8 = 0;
    int16_t I16 = 0;
    uint16_t U16 = 0;
    int32_t I32 = 0;
    uint32_t U32 = 0;
    int64_t I64 = 0;
    float F32 = 0;
    double F64 = 0;
    bool B1 = false, B2 = false, B3 = false;
    // The chain follows the writing order and stops at the first failure, leaving later variables
    // at their start values.
    EXPECT_TRUE(R.ReadU8(U8) && R.ReadI16(I16) && R.ReadU16(U16) && R.ReadI32(I32) && R.ReadU32(U32)
                && R.ReadI64(I64) && R.ReadF32(F32) && R.ReadF64(F64) && R.ReadBool8(B1)
                && R.ReadBool32(B2) && R.ReadBool32(B3));
    EXPECT_EQ(U8, 0xAB);
    EXPECT_EQ(I16, -2);
    EXPECT_EQ(U16, 0x1234);
    EXPECT_EQ(I32, -0x12345678);
    EXPECT_EQ(U32, 0xDEADBEEFu);
    EXPECT_EQ(I64, -3);
    EXPECT_EQ(F32, 1.5f);
    EXPECT_EQ(F64, -0.25);
    EXPECT_TRUE(B1);
    EXPECT_TRUE(B2);
    EXPECT_FALSE(B3);
    // 1 + 2 + 2 + 4 + 4 + 8 + 4 + 8 + 1 + 4 + 4 = 42, which leaves the two padding bytes unread.
    EXPECT_EQ(R.Pos(), 42);
    EXPECT_EQ(R.Left(), 2);
    EXPECT_TRUE(R.Ok());
}

TEST(ByteStream, ReadPastTheEndFailsStickyAndZeroesTheValue)
{
    const QByteArray Buf = ByteStreamBytes({1, 2, 3});
    TByteReader R(Buf);
    int32_t V = 77;
    EXPECT_FALSE(R.ReadI32(V));
    EXPECT_EQ(V, 0);
    EXPECT_TRUE(R.Failed());
    // Three bytes cannot fill a four-byte number, and the refused read consumes none of them.
    EXPECT_EQ(R.Pos(), 0);
    // Once failed, even a read that would fit fails: one check at the end suffices.
    uint8_t B = 9;
    EXPECT_FALSE(R.ReadU8(B));
    EXPECT_EQ(B, 0);
}

TEST(ByteStream, CountsAreCheckedBeforeAnyAllocation)
{
    const QByteArray Buf = ByteStreamBytes({1, 2, 3, 4});
    struct Case {
        int64_t N;
        bool Ok;
    };
    // The four bytes may be taken whole or not at all. INT64_MAX acts like a corrupt length, which
    // must be refused before memory is requested for it.
    for (const Case C : {Case{4, true}, Case{0, true}, Case{5, false}, Case{-1, false},
                         Case{INT64_MAX, false}}) {
        TByteReader R(Buf);
        // Starts non-empty so that a refused block is seen to clear the old content.
        QByteArray Out("x");
        EXPECT_EQ(R.ReadBlock(Out, C.N), C.Ok) << C.N;
        EXPECT_EQ(Out.size(), C.Ok ? C.N : 0) << C.N;
        TByteReader R2(Buf);
        EXPECT_EQ(R2.Skip(C.N), C.Ok) << C.N;
        // Bytes taken in place are the reader's own, and only whole.
        TByteReader R3(Buf);
        // Success hands out a pointer into Buf rather than a copy, so it is usable only while Buf
        // lives unchanged.
        EXPECT_EQ(R3.TakeInPlace(C.N), C.Ok ? reinterpret_cast<const uint8_t *>(Buf.constData()) : nullptr)
            << C.N;
        EXPECT_EQ(R3.Pos(), C.Ok ? C.N : 0) << C.N;
        EXPECT_EQ(R3.Failed(), !C.Ok) << C.N;
    }
    TByteReader R(Buf);
    // Has only asks: the two refusals below leave the stream usable, as the Seek after them shows.
    EXPECT_TRUE(R.Has(4));
    EXPECT_FALSE(R.Has(5));
    EXPECT_FALSE(R.Has(-1));
    // The end itself is a valid position; one byte further fails the stream.
    EXPECT_TRUE(R.Seek(4));
    EXPECT_EQ(R.Left(), 0);
    EXPECT_FALSE(R.Seek(5));
    EXPECT_TRUE(R.Failed());
}

TEST(ByteStream, Bool32TreatsAnyNonZeroAsTrue)
{
    // The first four bytes form 0x80000000, where only the top bit is set, so testing the low byte
    // alone would give false.
    const QByteArray Buf = ByteStreamBytes({0, 0, 0, 0x80, 0, 0, 0, 0, 2});
    TByteReader R(Buf);
    bool A = false, B = true, C = false;
    EXPECT_TRUE(R.ReadBool32(A) && R.ReadBool32(B) && R.ReadBool8(C));
    EXPECT_TRUE(A);
    EXPECT_FALSE(B);
    EXPECT_TRUE(C);
}

TEST(ByteStream, EmptyOrNullSpanReadsNothing)
{
    // A null pointer overrides the claimed length of 10, so nothing is ever read through it.
    TByteReader R(nullptr, 10);
    EXPECT_EQ(R.Size(), 0);
    uint8_t B;
    EXPECT_FALSE(R.ReadU8(B));
    TByteReader D;
    EXPECT_FALSE(D.Skip(1));
}

TEST(ByteStream, BigEndianModeTurnsNumbersButNotBytes)
{
    // Read high byte first: 0x1234, then 0x0000002A = 42, then 0x3F800000 = 1.0f, then two
    // characters kept in their order.
    const uint8_t Data[] = {0x12, 0x34, 0x00, 0x00, 0x00, 0x2A, 0x3F, 0x80, 0x00, 0x00, 'M', 'M'};
    TByteReader R(Data, sizeof Data);
    R.SetBigEndian(true);
    uint16_t W = 0;
    uint32_t L = 0;
    float F = 0;
    char Tag[2] = {};
    EXPECT_TRUE(R.ReadU16(W));
    EXPECT_TRUE(R.ReadU32(L));
    EXPECT_TRUE(R.ReadF32(F));
    EXPECT_TRUE(R.ReadBytes(Tag, 2));
    EXPECT_EQ(W, 0x1234);
    EXPECT_EQ(L, 42u);
    EXPECT_EQ(F, 1.0f);
    EXPECT_EQ(Tag[0], 'M');
    // A short read stays zero, not a turned partial value.
    EXPECT_FALSE(R.ReadU16(W));
    EXPECT_EQ(W, 0);
}

TEST(ByteStream, ArrayOfNumbersIsCheckedWholeAndTurnedPerItem)
{
    // Three four-byte items. The last, 0 0 1 0, is 65536 with the low byte first and 256 with the
    // high byte first.
    const uint8_t Data[] = {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 1, 0};
    struct Case {
        int64_t Count;
        bool BigEndian, Ok;
        std::vector<int32_t> Want;
    };
    for (const Case &C : {Case{3, false, true, {1, -1, 65536}}, Case{3, true, true, {16777216, -1, 256}},
                          Case{0, false, true, {}}, Case{4, false, false, {0, 0, 0, 0}},
                          Case{-1, false, false, {}}}) {
        TByteReader R(Data, sizeof Data);
        R.SetBigEndian(C.BigEndian);
        // Sized by Want, so the refused count of 4 still has room for the four zeros written in
        // place of the sevens.
        std::vector<int32_t> Got(C.Want.size(), 7);
        EXPECT_EQ(R.ReadI32Array(Got.data(), C.Count), C.Ok) << C.Count;
        EXPECT_EQ(Got, C.Want) << C.Count;
        // A refused count moves nothing and fails the stream.
        EXPECT_EQ(R.Pos(), C.Ok ? 4 * C.Count : 0) << C.Count;
        EXPECT_EQ(R.Failed(), !C.Ok) << C.Count;
    }
}

TEST(ByteStream, ShortStringKeepsItsCharactersAndPassesTheWholeField)
{
    // A 1 + 4 byte field, then one byte that must be the next read.
    struct Case {
        QByteArray Bytes;
        bool Ok;
        QByteArray Want;
    };
    // The first byte is the text length, and four character bytes follow whatever it says. With
    // length 2 the result is "ab", yet x and y are passed over too.
    for (const Case &C : {Case{ByteStreamBytes({2, 'a', 'b', 'x', 'y', 9}), true, "ab"},
                          Case{ByteStreamBytes({0, 'a', 'b', 'x', 'y', 9}), true, ""},
                          // A length byte beyond the field is cut to it.
                          Case{ByteStreamBytes({200, 'a', 'b', 'x', 'y', 9}), true, "abxy"},
                          // A field cut short reads nothing and fails.
                          Case{ByteStreamBytes({2, 'a', 'b'}), false, ""}}) {
        TByteReader R(C.Bytes);
        QByteArray Got = "old";
        EXPECT_EQ(R.ReadShortStr(Got, 4), C.Ok) << C.Bytes.toHex().constData();
        EXPECT_EQ(Got, C.Want) << C.Bytes.toHex().constData();
        // Reading 9 shows that exactly five bytes were consumed. After a failed field this read
        // fails as well and gives zero.
        uint8_t Next = 0;
        EXPECT_EQ(R.ReadU8(Next), C.Ok);
        EXPECT_EQ(Next, C.Ok ? 9 : 0);
    }
}
