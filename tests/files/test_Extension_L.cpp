// Extension-block containers: the stream format, loads that must not trust
// the counts they read, and copies between the containers of image headers.
#include "core/ByteStream_L.h"
#include "files/Extension_L.h"

#include <gtest/gtest.h>

namespace {

// A container stream of blocks (type, zip version, bytes).
QByteArray Stream(std::initializer_list<std::tuple<int32_t, uint32_t, QByteArray>> Blocks, int32_t Count = -1)
{
    QByteArray D;
    TByteWriter W(D);
    W.WriteU32(ExtContainerSignature);
    W.WriteU32(ExtContainerVersion);
    W.WriteI32(Count >= 0 ? Count : int32_t(Blocks.size()));
    for (const auto &[T, Z, B] : Blocks) {
        W.WriteI32(T);
        W.WriteU32(Z);
        W.WriteU32(uint32_t(B.size()));
        W.WriteBytes(B.constData(), B.size());
    }
    return D;
}

PExtContainer Loaded(const QByteArray &Bytes)
{
    PExtContainer C;
    ExtContainerCreate(C);
    TByteReader R(Bytes);
    EXPECT_TRUE(ExtContainerLoad(C, R));
    return C;
}

TEST(Extension, EmptyContainerIsTwelveBytes)
{
    PExtContainer C;
    ExtContainerCreate(C);
    ASSERT_TRUE(C);
    QByteArray D;
    EXPECT_TRUE(ExtContainerSave(C, D, {}));
    EXPECT_EQ(D, QByteArray::fromHex("51E761E906200210" "00000000"));
}

TEST(Extension, LoadedBlocksSaveToTheSameBytes)
{
    const QByteArray In = Stream({{111, 3, "abc"}, {7, 0, QByteArray(300, 'x')}});
    PExtContainer C = Loaded(In);
    ASSERT_EQ(C->Count(), 2);
    EXPECT_EQ(C->GetExtensionTyped(7)->Data.size(), 300);
    EXPECT_EQ(C->GetExtension(0)->ZipVers, 3u);
    EXPECT_EQ(C->GetExtension(2), nullptr);
    QByteArray Out("prefix");
    EXPECT_TRUE(ExtContainerSave(C, Out, {}));
    EXPECT_EQ(Out, "prefix" + In);
}

TEST(Extension, RefusedStreamsLeaveContainerAndPosition)
{
    PExtContainer C = Loaded(Stream({{1, 0, "keep"}}));
    const QByteArray Cases[] = {
        QByteArray(11, '\0'),
        QByteArray::fromHex("00000000" "06200210" "00000000"),
    };
    for (const QByteArray &Bad : Cases) {
        TByteReader R(Bad);
        EXPECT_FALSE(ExtContainerLoad(C, R));
        EXPECT_EQ(R.Pos(), 0);
        EXPECT_EQ(C->Count(), 1);
    }
    TByteReader R(Cases[0]);
    EXPECT_FALSE(ExtContainerLoad(nullptr, R));
}

TEST(Extension, CountsFromTheStreamAreNotTrusted)
{
    // A block count far beyond the data, and a byte count past the end:
    // the load stops there, keeps what it read and allocates nothing more.
    QByteArray Huge = Stream({{1, 0, "ab"}}, 0x7FFFFFFF);
    QByteArray Short = Stream({{1, 0, "ab"}, {2, 0, "cdef"}});
    Short.chop(2);
    for (const QByteArray &Bad : {Huge, Short}) {
        PExtContainer C;
        ExtContainerCreate(C);
        TByteReader R(Bad);
        EXPECT_FALSE(C->LoadFromStream(R));
        ASSERT_EQ(C->Count(), 1);
        EXPECT_EQ(C->GetExtension(0)->Data, "ab");
    }
}

TEST(Extension, BlocksWithoutBytesAreLeftOutAndCounted)
{
    PExtContainer C = Loaded(Stream({{1, 0, ""}, {2, 5, "z"}}));
    ASSERT_EQ(C->Count(), 2);
    QByteArray Out;
    C->SaveToStream(Out, {});
    EXPECT_EQ(Out, Stream({{2, 5, "z"}}));
}

TEST(Extension, CopiesBetweenHeaders)
{
    PExtContainer Src = Loaded(Stream({{1, 0, "a"}, {2, 0, "b"}, {3, 0, "c"}}));
    PExtContainer Dst = Loaded(Stream({{9, 0, "old"}}));
    ExtContainerCopy(Dst, Src, {});
    ASSERT_EQ(Dst->Count(), 3);
    EXPECT_EQ(Dst->GetExtension(2)->Data, "c");
    // The copy is its own: clearing the source leaves it.
    ExtContainerClear(Src);
    EXPECT_EQ(Src->Count(), 0);
    EXPECT_EQ(Dst->Count(), 3);

    // Without a source the destination is emptied; without a destination
    // nothing happens.
    ExtContainerCopy(Dst, nullptr, {});
    EXPECT_EQ(Dst->Count(), 0);
    ExtContainerCopy(nullptr, Src, {});
    ExtContainerClear(nullptr);
}

TEST(Extension, CopyOntoTheSharedContainerKeepsItsBlocks)
{
    // A plain header copy shares the container; copying the headers' blocks
    // onto each other must not clear the one both hold.
    TDataHdrImg A;
    ExtContainerCreate(A.Extension);
    const QByteArray Bytes = Stream({{5, 0, "data"}});
    TByteReader R(Bytes);
    A.Extension->LoadFromStream(R);
    TDataHdrImg B = A;
    ExtContainerCopy(B.Extension, A.Extension, {});
    ASSERT_EQ(A.Extension->Count(), 1);
    EXPECT_EQ(A.Extension->GetExtension(0)->Data, "data");

    // Freeing one header's reference leaves the other's.
    ExtContainerFree(B.Extension);
    EXPECT_EQ(B.Extension, nullptr);
    EXPECT_EQ(A.Extension->Count(), 1);
}

} // namespace
