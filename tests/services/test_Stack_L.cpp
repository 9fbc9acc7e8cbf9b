// The stack: growth by ten, order, the frame, the empty and the validation
// errors that leave the stack as it was.
#include "services/Stack_L.h"

#include <gtest/gtest.h>

namespace {

TEST(Stack, ElevenValuesGrowTheCapacityToTwentyAndComeBackReversed)
{
    // Seek gives the index of the top value: -1 when empty, 10 after eleven pushes. The eleventh
    // push no longer fits in ten slots, so the capacity steps to 20.
    TStack<int32_t> S;
    EXPECT_EQ(S.Seek(), -1);
    for (int32_t i = 1; i <= 11; ++i)
        S.Push(i);
    EXPECT_EQ(S.Seek(), 10);
    EXPECT_EQ(S.Capacity(), 20);
    EXPECT_EQ(S.Frame(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    for (int32_t i = 11; i >= 1; --i) {
        int32_t V = 0;
        S.Pop(V);
        EXPECT_EQ(V, i);
    }
    EXPECT_EQ(S.Seek(), -1);
    EXPECT_EQ(S.Capacity(), 20) << "the capacity never shrinks";
    EXPECT_TRUE(S.Frame().empty());
}

TEST(Stack, EmptyAndWrongVariableAreRefusedAndChangeNothing)
{
    TStack<bool> S;
    bool B = true;
    try {
        S.Pop(B);
        FAIL() << "no exception";
    } catch (const EPictoraError &E) {
        EXPECT_STREQ(E.what(), "Stack (TStack<System.Boolean>) is empty.");
    }
    TStack<int32_t> I;
    int32_t Saved = 5, Other = 0;
    EXPECT_THROW(I.Pop(Other), EPictoraError);
    // With Validate on, Pop accepts just the variable whose value was pushed. Other is a different
    // variable, so the call throws before anything moves: Seek stays 0 and Other stays 0.
    I.Validate = true;
    I.Push(Saved);
    try {
        I.Pop(Other);
        FAIL() << "no exception";
    } catch (const EPictoraError &E) {
        EXPECT_STREQ(E.what(), "Value to pop not valid.");
    }
    EXPECT_EQ(I.Seek(), 0);
    EXPECT_EQ(Other, 0);
    // Changed after the push, so that reading 5 afterwards proves the value came from the stack.
    Saved = 9;
    I.Pop(Saved);
    EXPECT_EQ(Saved, 5);
    // Without validation any variable takes the value.
    I.Validate = false;
    I.Push(Saved);
    I.Pop(Other);
    EXPECT_EQ(Other, 5);
    // 0xAB is padded with zeros to eight upper-case hex digits.
    EXPECT_EQ(StackAddressText(reinterpret_cast<const void *>(uintptr_t(0xAB))), "000000AB");
}

} // namespace
