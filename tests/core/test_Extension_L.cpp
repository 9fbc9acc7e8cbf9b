// Extension-block containers: the stream format, loads that must not trust
// the counts they read, and copies between the containers of image headers.
#include "core/ByteStream_L.h"
#include "core/Extension_L.h"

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

namespace {

// A library of type 111 whose objects are texts; it counts its calls.
struct tExtTestLib {
    static inline std::vector<QByteArray> Calls;
    static bool Create(void *&O)
    {
        O = new QByteArray("new");
        return true;
    }
    static bool Copy(void *&O, void *S)
    {
        O = new QByteArray(*static_cast<QByteArray *>(S));
        return true;
    }
    static bool Delete(void *&O)
    {
        Calls.push_back("delete " + *static_cast<QByteArray *>(O));
        delete static_cast<QByteArray *>(O);
        O = nullptr;
        return true;
    }
    static bool Load(void *, TByteReader &) { return true; }
    static bool Save(void *O, QByteArray &S, const tCopyParams &P)
    {
        S += *static_cast<QByteArray *>(O);
        if (P.IsCopyRect)
            S += "@rect";
        return true;
    }
    static bool Form(void *) { return true; }
    static bool Shown() { return true; }
    static bool Event(int32_t Id, int32_t, int32_t, int32_t, int32_t, double, double)
    {
        Calls.push_back("event " + QByteArray::number(Id));
        return Id == 1005;
    }
    static bool Close()
    {
        Calls.push_back("close");
        return true;
    }
    static tExtFunctions Record(int32_t Type)
    {
        return {Type, Create, Copy, Delete, Load, Save, Form, Form, Shown, Event, Close};
    }
};

// The program's registry for one test, emptied again afterwards.
class ExtensionLibraries : public ::testing::Test {
protected:
    void SetUp() override { tExtTestLib::Calls.clear(); }
    void TearDown() override { ExtUnregisterLibs(); }
};

TEST_F(ExtensionLibraries, RegistryRules)
{
    EXPECT_FALSE(ExtIsFormShown(111));
    EXPECT_FALSE(ExtClientEvent(nullptr, 111, 1005, 0, 0, 0, 0, 0, 0));
    bool Already = true;
    tExtFunctions Partial = tExtTestLib::Record(111);
    Partial.CloseFormExt = nullptr;
    EXPECT_FALSE(ExtManager->RegisterExtLib(Partial, Already));
    EXPECT_FALSE(Already);
    EXPECT_EQ(ExtGetLibrary(111), nullptr);
    EXPECT_TRUE(ExtManager->RegisterExtLib(tExtTestLib::Record(111), Already));
    EXPECT_TRUE(ExtManager->RegisterExtLib(tExtTestLib::Record(7), Already));
    EXPECT_FALSE(ExtManager->RegisterExtLib(tExtTestLib::Record(111), Already));
    EXPECT_TRUE(Already);
    ASSERT_NE(ExtGetLibrary(111), nullptr);
    EXPECT_EQ(ExtGetLibrary(111)->ExtType, 111);
    EXPECT_TRUE(ExtIsFormShown(111));
    EXPECT_TRUE(ExtClientEvent(nullptr, 111, 1005, 1, 2, 3, 4, 5, 6));
    EXPECT_FALSE(ExtClientEvent(nullptr, 111, 1006, 1, 2, 3, 4, 5, 6));
    ExtCloseLibs();
    EXPECT_EQ(tExtTestLib::Calls, (std::vector<QByteArray>{"event 1005", "event 1006", "close", "close"}));
    ExtUnregisterLibs();
    EXPECT_EQ(ExtGetLibrary(111), nullptr);
    EXPECT_FALSE(ExtIsFormShown(111));
}

TEST_F(ExtensionLibraries, LiveObjectsGoThroughTheirLibrary)
{
    bool Already = false;
    ASSERT_TRUE(ExtManager->RegisterExtLib(tExtTestLib::Record(111), Already));
    PExtContainer C = Loaded(Stream({{111, 4, "stored"}, {2, 0, "plain"}}));
    tExtension *E = C->GetExtensionTyped(111);
    ASSERT_NE(E, nullptr);
    E->Data.clear();
    tExtTestLib::Create(E->ExtObject);
    *static_cast<QByteArray *>(E->ExtObject) = "live";

    // Saved: the library's bytes; the object stays the block's content.
    QByteArray Out;
    EXPECT_TRUE(ExtContainerSave(C, Out, {}));
    EXPECT_EQ(Out, Stream({{111, 4, "live"}, {2, 0, "plain"}}));
    EXPECT_TRUE(E->Data.isEmpty());
    EXPECT_NE(E->ExtObject, nullptr);

    // A copy holds bytes, written with the copy's parameters, and no object.
    PExtContainer D;
    ExtContainerCreate(D);
    tCopyParams Rect;
    Rect.IsCopyRect = 1;
    ExtContainerCopy(D, C, Rect);
    EXPECT_EQ(D->GetExtension(0)->Data, "live@rect");
    EXPECT_EQ(D->GetExtension(0)->ExtObject, nullptr);

    EXPECT_TRUE(C->ZCompress(111));
    EXPECT_EQ(E->Data, "live");
    EXPECT_FALSE(C->ZCompress(2)); // no object
    EXPECT_TRUE(C->DestroyObj(111));
    EXPECT_EQ(E->ExtObject, nullptr);
    EXPECT_EQ(tExtTestLib::Calls, (std::vector<QByteArray>{"delete live"}));

    // Clearing deletes the objects that are left.
    tExtTestLib::Create(E->ExtObject);
    ExtContainerFree(C);
    EXPECT_EQ(tExtTestLib::Calls.back(), "delete new");
}

} // namespace
