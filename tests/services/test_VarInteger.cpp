// The value-change protocol of integer rows and the operations an integer
// row leaves to its descendants.
#include "VarTestClient.h"
#include "services/VarInteger.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(VarInteger, ClientIsToldOnlyOfRealChangesBeforeAndAfter)
{
    auto Row = std::make_shared<TVarInteger>("Count", "nCount");
    auto Client = std::make_shared<TRecordingClient>();
    Row->InitEvents(Client);

    Row->SetVariableVal(0); // the value it already has
    EXPECT_TRUE(Client->Calls.empty());

    Row->SetVariableVal(-12);
    ASSERT_EQ(Client->Calls.size(), 2u);
    EXPECT_EQ(Client->Calls[0].What, "Before");
    EXPECT_EQ(Client->Calls[0].Value, 0);
    EXPECT_EQ(Client->Calls[1].What, "After");
    EXPECT_EQ(Client->Calls[1].Value, -12);
    EXPECT_EQ(Client->Calls[0].Row, Row.get());
    EXPECT_EQ(Client->Calls[1].Row, Row.get());
    EXPECT_EQ(Row->ToString(), "-12");
    EXPECT_EQ(Row->ToDisplayStr(), "-12");

    Row->SetVariableVal(-12);
    EXPECT_EQ(Client->Calls.size(), 2u);

    Row->InitEvents(nullptr);
    Row->SetVariableVal(5);
    EXPECT_EQ(Client->Calls.size(), 2u);
    EXPECT_EQ(Row->GetVariableVal(), 5);
}

// The client holds the row only through what it is handed: the row it gets
// is the one the grid holds, and it keeps the row alive while it holds it.
TEST(VarInteger, RowHandedToClientIsCountedReference)
{
    struct TKeeper : IOnValueChange {
        PVariable Kept;
        void BeforeValueChange(const PVariable &) override {}
        void AfterValueChange(const PVariable &pVar) override { Kept = pVar; }
    };
    auto Client = std::make_shared<TKeeper>();
    std::weak_ptr<TVarInteger> Weak;
    {
        auto Row = std::make_shared<TVarInteger>("a", "b");
        Weak = Row;
        Row->InitEvents(Client);
        Row->SetVariableVal(3);
    }
    ASSERT_FALSE(Weak.expired());
    EXPECT_EQ(Client->Kept->ToString(), "3");
    Client->Kept.reset();
    EXPECT_TRUE(Weak.expired());
}

TEST(VarInteger, EditorOperationsAreLeftToDescendants)
{
    auto Row = std::make_shared<TVarInteger>("a", "b");
    EXPECT_THROW(Row->ShowEditor(nullptr, 1, 1), EAbstractError);
    EXPECT_THROW(Row->HideEditor(), EAbstractError);
    EXPECT_THROW(Row->DrawValue(nullptr, 1, 1, nullptr), EAbstractError);
    EXPECT_THROW(Row->PropKeyPress(QChar('x')), EAbstractError);
    EXPECT_THROW(Row->PropMouseDown(1, 1), EAbstractError);
    EXPECT_THROW(Row->ChangeFieldName("c"), EAbstractError);
}

} // namespace
