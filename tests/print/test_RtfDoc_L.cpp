// The RTF document of a text table.
#include "print/RtfDoc_L.h"

#include "core/Errors_L.h"

#include <gtest/gtest.h>

namespace {

TStrGridTable Grid(const std::vector<QStringList> &Rows, int32_t Cols)
{
    TStrGridTable T;
    T.nLenX = Cols;
    T.nLenY = int32_t(Rows.size());
    T.StrArray.assign(size_t(Cols), TStrGridArrayD1(Rows.size()));
    for (size_t r = 0; r < Rows.size(); ++r) {
        T.ParamsArr.push_back(int32_t(Rows[r].size()));
        for (int c = 0; c < Rows[r].size(); ++c)
            T.StrArray[size_t(c)][r] = Rows[r][c];
    }
    return T;
}

// Widths as the pinned example measures them.
int32_t Width(const QString &S)
{
    if (S.startsWith("title"))
        return 200;
    return S.startsWith("a") ? 60 : 40;
}

TEST(RtfTableDocument, ColumnsWidenForAWideTitleRow)
{
    TRtfTableFont F;
    F.Size = 22;
    const QString D = RtfTableDocument(Grid({{"title"}, {"a", "b"}}, 2), F, Width, 96);
    EXPECT_TRUE(D.startsWith("{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049{\\fonttbl{\\f0\\froman\\fcharset204 Arial;}}\\fs22\\viewkind4\\uc1\\Par\\trowd\\trgaph66"));
    EXPECT_TRUE(D.contains("\\clwWidth3060\\cellx3050\\intbl title\\cell\\row"));
    EXPECT_TRUE(D.contains("\\clwWidth1835\\cellx1825"));
    EXPECT_TRUE(D.endsWith("\\clwWidth3060\\cellx3050\\intbl a\\cell b\\cell\\row\\Pard}"));

    const QString Plain = RtfTableDocument(Grid({{"a", "b"}}, 2), F, Width, 96);
    EXPECT_TRUE(Plain.contains("\\cellx900") && Plain.contains("\\cellx1500"));
}

TEST(RtfTableDocument, EscapesColoursAndRefusals)
{
    TStrGridTable T = Grid({{"a{b}\\c", "\u00C5"}}, 2);
    T.RowColors = {0x0000FF};
    TRtfTableFont F;
    F.Bold = F.Italic = true;
    const QString D = RtfTableDocument(T, F, Width, 96);
    EXPECT_TRUE(D.contains("{\\colortbl;\\red255\\green0\\blue0;}"));
    EXPECT_TRUE(D.contains("\\highlight1\\i\\b a\\{b\\}\\\\c\\cell\\i\\b \\u197?\\cell\\highlight0\\row"));
    // The document is plain ASCII whatever the texts.
    for (const QChar C : D)
        EXPECT_LT(C.unicode(), 128);

    EXPECT_EQ(RtfTableDocument(Grid({}, 0), F, Width, 96),
              "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049{\\fonttbl{\\f0\\froman\\fcharset204 Arial;}}\\fs20\\viewkind4\\uc1\\Par\\Pard}");
    TStrGridTable Bad = Grid({{"a", "b"}}, 2);
    Bad.ParamsArr[0] = 3;
    EXPECT_THROW(RtfTableDocument(Bad, F, Width, 96), ERangeError);
    Bad = Grid({{"a", "b"}}, 2);
    Bad.StrArray[1].clear();
    EXPECT_THROW(RtfTableDocument(Bad, F, Width, 96), ERangeError);
}

} // namespace
