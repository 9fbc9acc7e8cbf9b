// Value columns of the table viewer: typed access, texts, counts.
#include "core/Errors_L.h"
#include "graphs/TableArrayViewer_H.h"

#include <gtest/gtest.h>

namespace {

TEST(TableArrayViewer, ColumnsByType)
{
    TDataArray D;
    D.nDataType = TavDouble;
    D.SetValueCount(3);
    EXPECT_EQ(D.GetValueCount(), 3);
    EXPECT_TRUE(D.IntegerArray.empty());
    D.SetValue(0, 2.5);
    D.SetValue(1, 3.0);
    D.SetValue(2, 1.23456);
    struct Case {
        int32_t Index;
        const char *Text;
    };
    for (const Case &C : {Case{0, "2.5"}, Case{1, "3"}, Case{2, "1.235"}}) {
        QString T;
        D.GetStrValue(C.Index, T);
        EXPECT_EQ(T, QString::fromLatin1(C.Text));
    }
    // Typed access ignores the type; an index outside its array is a range
    // error that changes nothing.
    D.IntegerArray = {-7};
    D.nDataType = TavInt32;
    QString T = QStringLiteral("kept");
    D.GetStrValue(0, T);
    EXPECT_EQ(T, QStringLiteral("-7"));
    EXPECT_THROW(D.SetValue(1, int32_t(4)), ERangeError);
    EXPECT_THROW(D.GetStrValue(5, T), ERangeError);
    EXPECT_EQ(T, QStringLiteral("-7"));
    double V = 0;
    D.GetValue(0, V);
    EXPECT_EQ(V, 2.5);
    EXPECT_THROW(D.SetValue(-1, 1.0), ERangeError);
    D.nDataType = TavText;
    D.SetValueCount(2);
    D.SetValue(1, QStringLiteral("Fe"));
    D.GetStrValue(1, T);
    EXPECT_EQ(T, QStringLiteral("Fe"));
    // Another type: no count, and texts stay as they were.
    D.nDataType = 0;
    EXPECT_EQ(D.GetValueCount(), 0);
    D.SetValueCount(9);
    EXPECT_EQ(D.StringArray.size(), 2u);
    D.GetStrValue(0, T);
    EXPECT_EQ(T, QStringLiteral("Fe"));
}

} // namespace
