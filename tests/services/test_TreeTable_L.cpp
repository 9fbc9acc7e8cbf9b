// The display table of the property grid and the group sign's geometry.
#include "services/TreeTable_L.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <gtest/gtest.h>

namespace {

// Grid rows of list indexes 0 .. n - 1, -1 where not displayed.
std::vector<int32_t> GridRowsOf(const TTreeTable &T, int32_t n)
{
    std::vector<int32_t> R;
    for (int32_t i = 0; i < n; ++i)
        R.push_back(T.GetGridID(i));
    return R;
}

TEST(TreeTable, NewGroupStartsClosedAndFieldsFollowTheFieldBefore)
{
    TTreeTable T;
    ASSERT_TRUE(T.Add(0, "Group A", "A"));
    EXPECT_EQ(T.GetCount(), 2);
    EXPECT_EQ(T.GetRowCount(), 1);
    EXPECT_TRUE(T.IsGroup(1));
    EXPECT_FALSE(T.IsOpened(1));
    EXPECT_TRUE(T.IsReadOnly(1));
    EXPECT_EQ(T.GetListID(1), -1);
    EXPECT_EQ(T.GetGridID(0), -1);

    T.Add(1, "", "A"); // closed group: not displayed
    EXPECT_EQ(GridRowsOf(T, 2), (std::vector<int32_t>{-1, -1}));
    T.OpenGroup("A");
    T.Add(2, "", "A"); // after a displayed field: displayed, right after it
    T.Add(3, "", "");  // outside groups: at the end, displayed
    T.Add(4, "ignored", "a"); // another letter case is another group
    EXPECT_EQ(GridRowsOf(T, 5), (std::vector<int32_t>{2, 3, 4, 5, -1}));
    EXPECT_EQ(T.GetTableIndexByListID(2), 4);
    EXPECT_EQ(T.GetGroupIdent(6), "a");
    EXPECT_TRUE(T.IsGroupField(2));
    EXPECT_FALSE(T.IsGroupField(5));
    // Another field of A goes in behind A's last field, ahead of field 3.
    T.Add(5, "", "A");
    EXPECT_EQ(GridRowsOf(T, 6), (std::vector<int32_t>{2, 3, 4, 6, -1, 5}));

    T.Clear();
    EXPECT_EQ(T.GetCount(), 0);
    EXPECT_EQ(T.GetRowCount(), 0);
    T.Add(0, "", "");
    EXPECT_EQ(T.GetGridID(0), 1);
}

TEST(TreeTable, HideFieldsAndGroups)
{
    TTreeTable T;
    T.Add(0, "A", "A");
    T.Add(1, "", "A");
    T.Add(2, "", "");
    T.SetHide(1, true); // hidden in a closed group
    T.OpenGroup("A");
    EXPECT_EQ(GridRowsOf(T, 3), (std::vector<int32_t>{2, -1, 3}));
    EXPECT_FALSE(T.IsShow(1));
    T.SetHide(1, false);
    EXPECT_EQ(GridRowsOf(T, 3), (std::vector<int32_t>{2, 3, 4}));

    T.SetHideGroup("A", true);
    EXPECT_EQ(GridRowsOf(T, 3), (std::vector<int32_t>{-1, -1, 1}));
    EXPECT_FALSE(T.IsGroupOpened("A"));
    T.OpenGroup("A"); // header not displayed: open, nothing shown
    EXPECT_EQ(T.GetRowCount(), 1);
    T.SetHideGroup("A", false);
    EXPECT_TRUE(T.IsGroupOpened("A"));
    EXPECT_EQ(GridRowsOf(T, 3), (std::vector<int32_t>{2, 3, 4}));

    T.SetReadOnly(-1, true); // -1 is no list index: the header stays as it is
    T.SetReadOnly(0, true);
    EXPECT_TRUE(T.IsReadOnly(2));
    EXPECT_FALSE(T.IsReadOnly(4));
    T.CloseGroupRow(1);
    EXPECT_EQ(T.GetRowCount(), 2);
    T.OpenGroupRow(1, "B"); // another group's ident: nothing
    EXPECT_FALSE(T.IsGroupOpened("A"));
    T.RenameGroup("A", "Renamed");
    EXPECT_EQ(T.Entry(1).GroupName, "Renamed");
}

TEST(TreeTable, MinusOneMatchesNothing)
{
    TTreeTable T;
    T.Add(0, "A", "A");
    T.Add(1, "", "A"); // not displayed: Grid_ID -1
    EXPECT_EQ(T.GetListID(-1), -1);
    EXPECT_EQ(T.GetTableIndexByGrigID(-1), -1);
    EXPECT_EQ(T.GetTableIndexByListID(-1), -1);
    EXPECT_FALSE(T.IsReadOnly(-1));
    EXPECT_FALSE(T.IsGroupField(-1));
    EXPECT_FALSE(T.IsFieldShow(-1));
    EXPECT_EQ(T.GetGroupIdent(-1), QString());
    EXPECT_EQ(T.Entry(0).List_ID, -1);
    EXPECT_EQ(T.Entry(4).List_ID, -1);
}

TEST(TreeTable, FullTableRefusesWholeEntries)
{
    TTreeTable T;
    for (int32_t i = 0; i < TreeTableCapacity - 1; ++i)
        ASSERT_TRUE(T.Add(i, "", ""));
    // A new group needs two entries: refused, nothing changed.
    EXPECT_FALSE(T.Add(999, "G", "G"));
    EXPECT_EQ(T.GetCount(), TreeTableCapacity - 1);
    EXPECT_TRUE(T.Add(999, "", ""));
    EXPECT_FALSE(T.Add(1000, "", ""));
    EXPECT_FALSE(T.AddRow(0, 1000, 0, -1, "", ""));
    EXPECT_EQ(T.GetCount(), TreeTableCapacity);
    EXPECT_EQ(T.GetRowCount(), TreeTableCapacity);
    EXPECT_EQ(T.GetGridID(999), TreeTableCapacity);
}

TEST(TreeSign, GeometryAndHitEdges)
{
    TTreeSign S(0xFFFFFF, 0, 9, 2);
    const QRect Cell(10, 20, 100, 19); // height 19: top = 20 + 9 - 4
    EXPECT_TRUE(S.IsClickSign(Cell, 12, 25));
    EXPECT_EQ(S.Left(), 12);
    EXPECT_EQ(S.Top(), 25);
    EXPECT_TRUE(S.IsClickSign(Cell, 21, 34));
    EXPECT_FALSE(S.IsClickSign(Cell, 22, 30));
    EXPECT_FALSE(S.IsClickSign(Cell, 15, 35));
    EXPECT_FALSE(S.IsClickSign(Cell, 11, 30));
    EXPECT_FALSE(S.IsClickSign(QRect(), 12, 25));

    QImage Img(40, 40, QImage::Format_RGB32);
    Img.fill(Qt::red);
    {
        QPainter P(&Img);
        S.DrawPlus(&P, QRect(0, 0, 30, 19));
    }
    // Square 2..10 x 5..13: black outline, white inside, strokes through 6,9.
    EXPECT_EQ(Img.pixel(2, 5), qRgb(0, 0, 0));
    EXPECT_EQ(Img.pixel(10, 13), qRgb(0, 0, 0));
    EXPECT_EQ(Img.pixel(11, 13), qRgb(255, 0, 0));
    EXPECT_EQ(Img.pixel(3, 6), qRgb(255, 255, 255));
    EXPECT_EQ(Img.pixel(4, 9), qRgb(0, 0, 0));  // horizontal stroke
    EXPECT_EQ(Img.pixel(6, 7), qRgb(0, 0, 0));  // vertical stroke
    EXPECT_EQ(Img.pixel(9, 9), qRgb(255, 255, 255)); // strokes end before 7
    {
        QPainter P(&Img);
        S.DrawMinus(&P, QRect(0, 0, 30, 19));
    }
    EXPECT_EQ(Img.pixel(6, 7), qRgb(255, 255, 255));
    EXPECT_EQ(Img.pixel(4, 9), qRgb(0, 0, 0));
}

} // namespace
