/*
 * Builds small images with known pixel values, runs ImgBuffStatReport on their buffer and compares
 * the resulting table, read from the global TxtBuffLastTable, cell by cell. One reported image
 * gives a table with quantities as rows and value sets as columns, while several selected images
 * turn it round, with quantities as columns. The fixture empties the table before each test, fixes
 * the number of digits, and puts the global unit and digit settings back afterwards. Set-up calls
 * the base class first and tear-down calls it last.
 */
#include "gallery/ImgBuff_U.h"

#include "GalleryFixture.h"

#include "core/Metric_H.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgMetric_L.h"
#include "print/TxtBuff_L.h"

#include <gtest/gtest.h>

namespace {

class StatReportTest : public testutil::TBuffersWndTest {
public:
    void SetUp() override
    {
        TBuffersWndTest::SetUp();
        // The table is global, so a report that wrote nothing would otherwise be judged by the
        // cells of the test before it.
        TxtBuffLastTable = TStrGridTable();
        SavedUnit = DefMetricUnit;
        SavedDigits = DigitsPrecision;
        DigitsPrecision = 2;
    }
    void TearDown() override
    {
        DefMetricUnit = SavedUnit;
        DigitsPrecision = SavedDigits;
        TxtBuffDone();
        TBuffersWndTest::TearDown();
    }
    // A column of the last table, row by row.
    static QStringList Column(int32_t C)
    {
        // The array is indexed by column first and row second, and at() throws on a missing column
        // instead of reading past the end.
        const TStrGridArrayD1 &Cells = TxtBuffLastTable.StrArray.at(size_t(C));
        return QStringList(Cells.begin(), Cells.end());
    }
    // 4 x 3 Word: 10 y + x + 1, so 1 at (0, 0), 24 at (3, 2), sum 150, mean 12.5.
    void Ramp(PImgBuffer B, int32_t I)
    {
        Fill(B, I, 4, 3, itWord, [](int32_t x, int32_t y) { return 10 * y + x + 1; });
    }
    int32_t SavedUnit = 0, SavedDigits = 2;
};

TEST_F(StatReportTest, AMonochromeImageGivesTwoColumnsInMetricUnitsAndKeepsItsValues)
{
    PImgBuffer B = Make(2, 4, 3, itWord);
    Ramp(B, 1);
    ImgSetNameText(B, 1, QStringLiteral("Ref"));
    ImgSetPixelSizeX(B, 1, 0.5);
    ImgSetPixelSizeY(B, 1, 0.25);
    DefMetricUnit = 1; // mm
    ImgBuffActivate(B, 1, 0);
    // Takes the events of the set-up out of the way, so that the status event looked for at the
    // end comes from the report.
    Events.Delivered();

    ImgBuffStatReport(B);
    const TStrGridTable &T = TxtBuffLastTable;
    ASSERT_EQ(T.nLenX, 2);
    ASSERT_EQ(T.nLenY, 13);
    // ParamsArr holds the number of cells used in each row: one for the title, two for each of the
    // twelve quantities.
    EXPECT_EQ(T.ParamsArr, (std::vector<int32_t>{1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}));
    EXPECT_TRUE(T.RowColors.empty());
    EXPECT_EQ(Column(0), (QStringList{"Statistics Ref", " Min", " Max", " Xmin", " Ymin", " Xmax", " Ymax",
                                      " Sum", " Mean", " Variance", " RMS", " Xmass_center", " Ymass_center"}));
    const QStringList V = Column(1);
    // Positions are metric: the maximum lies at pixel (3, 2), so 3 * 0.5 gives 1.5 and 2 * 0.25
    // gives 0.5.
    EXPECT_EQ(V.mid(1, 8), (QStringList{"1", "24", QString::number(ImgPixelToMetricX(B, 1, 0, 1)),
                                        QString::number(ImgPixelToMetricY(B, 1, 0, 1)), "1.5", "0.5", "150",
                                        "12.5"}));
    double Min = 0, Max = 0, Mean = 0;
    ImgGetMinMaxMean(B, 1, Min, Max, Mean);
    EXPECT_EQ(Max, 24);
    EXPECT_EQ(Mean, 12.5);
    const std::vector<intptr_t> Ids = PostedFor(B, 1);
    EXPECT_NE(std::find(Ids.begin(), Ids.end(), EvtBufStatusChanged), Ids.end());
}

TEST_F(StatReportTest, AColourImageGivesIntensityAndChannelColumns)
{
    PImgBuffer B = Make(1, 2, 2, itRGB24);
    // The three channels are equal, so the intensity has the same maximum as each of them, 101 at
    // x = 1.
    Fill(B, 0, 2, 2, itRGB24, [](int32_t x, int32_t) { return 100 + x; });
    ImgSetPaletteIndex(B, 0, ImgPaletteRGB);
    ImgBuffStatReport(B);
    const TStrGridTable &T = TxtBuffLastTable;
    ASSERT_EQ(T.nLenX, 5);
    // The row of set names below the title makes 14 rows and moves Min to row 2 and Max to row 3.
    ASSERT_EQ(T.nLenY, 14);
    EXPECT_EQ(T.ParamsArr[0], 1);
    EXPECT_EQ(T.ParamsArr[13], 5);
    EXPECT_EQ((QStringList{Column(1)[1], Column(2)[1], Column(3)[1], Column(4)[1]}),
              (QStringList{"I", "R", "G", "B"}));
    EXPECT_EQ(Column(0)[2], QStringLiteral(" Min"));
    for (int32_t C = 1; C <= 4; ++C)
        EXPECT_EQ(Column(C)[3], QStringLiteral("101")) << C; // Max of every set
}

TEST_F(StatReportTest, SelectedImagesGoSideBySideAColourOneInFourRows)
{
    PImgBuffer B = Make(5, 4, 3, itWord);
    for (int32_t I : {0, 2, 3})
        Ramp(B, I);
    Fill(B, 4, 4, 3, itRGB24, [](int32_t, int32_t) { return 9; });
    ImgSetPaletteIndex(B, 4, ImgPaletteRGB);
    ImgSetNameText(B, 4, QStringLiteral("Col"));
    for (int32_t I : {0, 2, 3, 4})
        ImgSetSelected(B, I, true);
    ImgBuffStatReport(B);
    const TStrGridTable &T = TxtBuffLastTable;
    ASSERT_EQ(T.nLenX, 13);
    // Four rows for the colour image, two heading rows and one row for each monochrome image.
    ASSERT_EQ(T.nLenY, 4 + 2 + 3);
    EXPECT_EQ(T.ParamsArr, (std::vector<int32_t>{1, 13, 13, 13, 13, 13, 13, 13, 13}));
    EXPECT_EQ(Column(0)[0], QStringLiteral("Statistics"));
    EXPECT_TRUE(Column(0)[1].isEmpty());
    EXPECT_EQ(Column(12)[1], QStringLiteral(" Ymass_center"));
    // Labels count from one, so image 0 is "1." and image 3 is "4.".
    EXPECT_TRUE(Column(0)[2].startsWith(QStringLiteral("1. ")));
    EXPECT_TRUE(Column(0)[4].startsWith(QStringLiteral("4. ")));
    EXPECT_EQ(Column(0).mid(5), (QStringList{"5. Col (I)", "5. Col (R)", "5. Col (G)", "5. Col (B)"}));
    // Column 0 holds the labels and Min starts at column 1, which puts Sum in column 7.
    EXPECT_EQ(Column(7)[2], QStringLiteral("150"));
    EXPECT_EQ(Column(2)[8], QStringLiteral("9"));
}

TEST_F(StatReportTest, OneSelectedImageReportsTheActiveOne)
{
    PImgBuffer B = Make(3, 4, 3, itWord);
    Ramp(B, 0);
    Fill(B, 2, 2, 2, itWord, [](int32_t, int32_t) { return 5; });
    ImgSetNameText(B, 0, QStringLiteral("Act"));
    ImgBuffActivate(B, 0, 0);
    // A single selected image does not displace the active one: the maximum stays 24 from image 0,
    // not 5 from image 2.
    ImgSetSelected(B, 2, true);
    ImgBuffStatReport(B);
    EXPECT_EQ(TxtBuffLastTable.nLenX, 2);
    EXPECT_EQ(Column(0)[0], QStringLiteral("Statistics Act"));
    EXPECT_EQ(Column(1)[2], QStringLiteral("24"));
}

} // namespace
