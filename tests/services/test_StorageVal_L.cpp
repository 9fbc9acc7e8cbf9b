#include "services/StorageVal_L.h"

#include <gtest/gtest.h>

TEST(StorageVal, StoresAndFindsByNameIgnoringCase)
{
    TStorageVal S;
    EXPECT_EQ(S.Count(), 0);
    S.Add(true, "Bkg0");
    S.Add(int32_t(-7), "Ffc0");
    S.Add(uint32_t(4000000000u), "Card");
    S.Add(2.5, "Dbl");
    S.AddLongBool(-1, "LB");

    bool B = false;
    EXPECT_TRUE(S.Get(B, "Bkg0"));
    EXPECT_TRUE(B);
    B = false;
    EXPECT_TRUE(S.Get(B, "BKG0"));
    EXPECT_TRUE(B);
    int32_t I = 0;
    EXPECT_TRUE(S.Get(I, "ffc0"));
    EXPECT_EQ(I, -7);
    uint32_t C = 0;
    EXPECT_TRUE(S.Get(C, "Card"));
    EXPECT_EQ(C, 4000000000u);
    double D = 0;
    EXPECT_TRUE(S.Get(D, "Dbl"));
    EXPECT_EQ(D, 2.5);
    int32_t L = 0;
    EXPECT_TRUE(S.GetLongBool(L, "LB"));
    EXPECT_EQ(L, -1);

    I = 99;
    EXPECT_FALSE(S.Get(I, "Bkg1"));
    EXPECT_EQ(I, 99);

    S.Add(false, "bkg0"); // same name in other case: replaced, not added
    EXPECT_EQ(S.Count(), 5);
    EXPECT_TRUE(S.Get(B, "Bkg0"));
    EXPECT_FALSE(B);
}

// A value read back as another type used to come back as the stored bytes
// reinterpreted (a Boolean read as Integer, the low half of a Double...).
TEST(StorageVal, ReadingAsAnotherTypeFindsNothing)
{
    TStorageVal S;
    S.Add(3.0, "X");
    S.Add(true, "X"); // the same slot, now a Boolean: nothing of the Double survives
    int32_t I = 42;
    EXPECT_FALSE(S.Get(I, "X"));
    EXPECT_EQ(I, 42);
    double D = 1;
    EXPECT_FALSE(S.Get(D, "X"));
    EXPECT_EQ(D, 1);
    int32_t L = 5;
    EXPECT_FALSE(S.GetLongBool(L, "X"));
    EXPECT_EQ(L, 5);
    uint32_t C = 6;
    S.Add(int32_t(-1), "Y");
    EXPECT_FALSE(S.Get(C, "Y"));
    EXPECT_EQ(C, 6u);
    bool B = false;
    EXPECT_TRUE(S.Get(B, "X"));
    EXPECT_TRUE(B);
}

TEST(StorageVal, GrowsByTenAndClears)
{
    TStorageVal S;
    for (int i = 0; i < 10; ++i)
        S.Add(i, QString("Bkg%1").arg(i));
    EXPECT_EQ(S.Capacity(), 10);
    S.Add(10, "Bkg10");
    EXPECT_EQ(S.Capacity(), 20);
    EXPECT_EQ(S.Count(), 11);
    int32_t V = -1;
    EXPECT_TRUE(S.Get(V, "Bkg3"));
    EXPECT_EQ(V, 3);

    S.Clear();
    EXPECT_EQ(S.Count(), 0);
    EXPECT_EQ(S.Capacity(), 0);
    EXPECT_FALSE(S.Get(V, "Bkg3"));
    S.Add(7, "Bkg3");
    EXPECT_TRUE(S.Get(V, "Bkg3"));
    EXPECT_EQ(V, 7);
}
