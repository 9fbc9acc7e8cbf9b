// The print object's fields, objects and page count as the image printing
// fills them.
#include "print/PrintPreview_U.h"

#include <gtest/gtest.h>

namespace {

TEST(PrintObject, FieldsAndColumns)
{
    TPrintObject P;
    ASSERT_EQ(P.FieldsNum(), 3);
    EXPECT_EQ(P.GetFieldName(0), "Title");
    EXPECT_EQ(P.GetFieldName(1), "Date and Time");
    EXPECT_EQ(P.GetFieldName(2), "Comments");
    EXPECT_EQ(P.GetFieldFont(0).pointSize(), 20);
    EXPECT_EQ(P.GetFieldFont(1).pointSize(), 12);
    P.SetFieldChecked(2, false);
    P.SetField(3, 2, "old comment field text");
    // A new field goes in just before the comments, which stay last. A lands at 2 and moves the
    // comments to 3; B lands at 3 and moves them to 4. Their text and check mark move along.
    EXPECT_EQ(P.AddField("A", 0), 2);
    EXPECT_EQ(P.AddField("B", 7), 3);
    EXPECT_EQ(P.FieldsNum(), 5);
    EXPECT_EQ(P.GetFieldName(4), "Comments");
    EXPECT_FALSE(P.GetFieldChecked(4)); // the comments field keeps its check
    EXPECT_TRUE(P.GetFieldChecked(2));
    for (int32_t K = 0; K < 6; ++K) {
        // A new field starts as a single space, not empty, for all six objects.
        EXPECT_EQ(P.GetField(K, 2), " ");
        EXPECT_EQ(P.GetField(K, 3), " ");
    }
    EXPECT_EQ(P.GetField(3, 4), "old comment field text");
    EXPECT_EQ(P.GetFieldIndex("title"), 0);
    EXPECT_EQ(P.GetFieldIndex("nothing"), -1);
    for (const char *N : {"C", "D", "E"})
        P.AddField(N, 0);
    // Fields 2 to 6 are split in two columns, the first taking the odd one; title, date and
    // comments belong to neither.
    ASSERT_EQ(P.Groups()[0], (std::vector<int32_t>{2, 3, 4}));
    EXPECT_EQ(P.Groups()[1], (std::vector<int32_t>{5, 6}));
    for (int32_t F = 3; F <= 6; ++F)
        P.SetFieldChecked(F, false);
    // Unchecked fields drop out and the one left stands in the first column.
    EXPECT_EQ(P.Groups()[0], (std::vector<int32_t>{2}));
    EXPECT_TRUE(P.Groups()[1].empty());
}

TEST(PrintObject, IndexesOutsideChangeNothing)
{
    TPrintObject P;
    // Objects are numbered 0 to 5, so 6 and -1 are both just outside.
    P.SetField(6, 0, "x");
    P.SetComment(-1, "x");
    P.SetPrintObj(0, nullptr);
    EXPECT_EQ(P.GetField(7, 0), "");
    EXPECT_EQ(P.GetUserData(6), nullptr);
    EXPECT_FALSE(P.GetFieldChecked(99));
    EXPECT_EQ(P.GetPrintObj(6), nullptr);
}

TEST(PrintObject, ObjNumAndPreview)
{
    TPrintObject P;
    // Counts are clamped to 1 through 6.
    P.SetObjNum(0);
    EXPECT_EQ(P.ObjNum(), 1);
    P.SetObjNum(9);
    EXPECT_EQ(P.ObjNum(), 6);
    int Data = 0;
    // Data lives on the stack: the object may hold the pointer but must not free it.
    P.SetUserData(2, &Data);
    P.SetComment(2, "note");
    P.ShowPreview(false);
    EXPECT_TRUE(P.Visible());
    P.HidePreview();
    EXPECT_FALSE(P.Visible());
    // Hiding the preview clears comments and user data, so they must be set again before the next
    // showing.
    EXPECT_EQ(P.GetComment(2), "");
    EXPECT_EQ(P.GetUserData(2), nullptr);
}

} // namespace
