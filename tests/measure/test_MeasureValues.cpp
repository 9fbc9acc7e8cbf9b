// The measured values of a tool as one report row, and the pixels counted
// under it.
#include "EventRecorder.h"
#include "TestBuffers.h"

#include "core/Array_L.h"
#include "core/Metric_H.h"
#include "imagebuffer/ImgMetric_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ShapeStat_L.h"
#include "measure/MeasuringParamSelect_U.h"
#include "tools/ImgTool_L.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testutil;

namespace {

// Works on one 100 x 100 image whose pixel sum is known: 9900 pixels of 1 and 100 of 3 make 10200.
// With unit 0 and two digits, lengths come out in pixels and results are rounded to hundredths,
// which is where expected values such as 6.28 come from.
class MeasureValues : public ::testing::Test {
protected:
    void SetUp() override
    {
        Events.Attach();
        MeasureInitParamTable();
        SavedUnit = DefMetricUnit;
        SavedDigits = DigitsPrecision;
        DefMetricUnit = 0;
        DigitsPrecision = 2;
        B = Buffers.New(QStringLiteral("MEAS"), 1, 100, 100, itWord);
        // Every pixel 1, one row of 3 at y = 60.
        const int32_t H = ImgGetDataHandle(B, 0);
        // The write session has to stay open as long as P is used; it ends with this function.
        TArrSession S(H, ArrSessionWrite);
        auto *P = static_cast<uint16_t *>(ArrGetData(H));
        // The pixels lie row by row, so i / 100 is y: indexes 6000 to 6099 are the row at y = 60.
        for (int32_t i = 0; i < 100 * 100; ++i)
            P[i] = i / 100 == 60 ? 3 : 1;
    }
    void TearDown() override
    {
        DefMetricUnit = SavedUnit;
        DigitsPrecision = SavedDigits;
        // The statistics table is global, and the Cursor test fills it. Emptying it keeps those
        // sums out of later tests.
        MeasureStatTable = {};
        MeasureInitParamTable();
        Events.Delivered();
    }

    // Creates a tool on image 0 and sets its points in the order given. P0 and P1 are the tool's
    // parameters 0 and 1; a zero means "not given" and leaves the value the tool was created with.
    int32_t Tool(int32_t Type, std::initializer_list<TDoublePoint> Points, double P0 = 0, double P1 = 0)
    {
        const int32_t T = ImgToolCreate(B, 0, Type, -1);
        EXPECT_GE(T, 0);
        int32_t k = 0;
        for (const TDoublePoint &P : Points)
            ImgToolSetDblPoint(B, 0, T, k++, P.X, P.Y);
        if (P0 != 0)
            ImgToolSetParam(B, 0, T, 0, P0);
        if (P1 != 0)
            ImgToolSetParam(B, 0, T, 1, P1);
        return T;
    }
    const TToolTypeRec &Summary() const
    {
        return MeasureParams.ToolTypeRec.at(size_t(MeasureFindToolType(MeasureSummaryType)));
    }
    // The tool's row over the summary columns, by caption key.
    std::map<QString, QVariant> Row(int32_t Type, int32_t T, bool WithStat = false)
    {
        // The row needs one cell per summary column before it is filled. Cells that do not apply
        // to the tool read as empty text, which the tests rely on. With WithStat the values also
        // go into MeasureStatTable.
        TMeasureRow R(Summary().Param.size());
        MeasureToolValues(B, 0, R, Summary(), Type, T, WithStat);
        std::map<QString, QVariant> M;
        // Keying by caption lets the tests name a column without knowing its position.
        for (size_t i = 0; i < R.size(); ++i)
            M[Summary().Param[i].strNameParam] = R[i];
        return M;
    }

    TEventRecorder Events;
    TTestBuffers Buffers{Events};
    PImgBuffer B = nullptr;
    int32_t SavedUnit = 0, SavedDigits = 2;
};

TEST(MeasureRound, HalvesAwayFromZero)
{
    // A half goes away from zero on both sides; rounding halves to even would give 2 and -2 here.
    EXPECT_EQ(MeasureRoundTo(2.5, 0), 3);
    EXPECT_EQ(MeasureRoundTo(-2.5, 0), -3);
    EXPECT_EQ(MeasureRoundTo(-1.4, 0), -1);
    EXPECT_DOUBLE_EQ(MeasureRoundTo(3.14159, 2), 3.14);
    EXPECT_DOUBLE_EQ(MeasureRoundTo(-3.14159, 3), -3.142);
    // Negative digits round to the left of the decimal point: -2 means hundreds, so 1234.5 becomes
    // 1200.
    EXPECT_DOUBLE_EQ(MeasureRoundTo(1234.5, -2), 1200);
    // 1e300 is far beyond any 64-bit integer, so it must come back unchanged rather than pass
    // through one.
    EXPECT_EQ(MeasureRoundTo(1e300, 2), 1e300);
    EXPECT_TRUE(std::isnan(MeasureRoundTo(NAN, 2)));
}

TEST_F(MeasureValues, LineAndCircleColumns)
{
    // Drawn from either end, the line must give the same positive DX 3 and DY 4, hence length 5.
    // The first line stays on the image, so the second one has N 2.
    for (const bool Reversed : {false, true}) {
        const TDoublePoint A{10, 20}, E{13, 24};
        const int32_t T = Tool(ttLine, {Reversed ? E : A, Reversed ? A : E});
        auto M = Row(ttLine, T);
        EXPECT_EQ(M["<$DX$>"].toDouble(), 3);
        EXPECT_EQ(M["<$DY$>"].toDouble(), 4);
        EXPECT_EQ(M["<$Length$>"].toDouble(), 5);
        EXPECT_EQ(M["<$Image$>"].toString(), ImgGetName(B, 0));
        EXPECT_EQ(M["<$N$>"].toInt(), Reversed ? 2 : 1);
        EXPECT_EQ(M["<$Units$>"].toString(), "pixels");
        EXPECT_EQ(M["<$Min$>"].toDouble(), 1);
        EXPECT_EQ(M["<$Sum$>"].toDouble(), 5); // both ends
        EXPECT_EQ(M["<$Radius$>"].toString(), "") << "a Line has no radius";
    }
    const int32_t C = Tool(ttCircle, {{50, 50}}, 1);
    auto M = Row(ttCircle, C);
    // With radius 1 the unrounded values are 2, 2 pi = 6.283, 4 pi = 12.566 and 4/3 pi = 4.189.
    EXPECT_DOUBLE_EQ(M["<$Diameter$>"].toDouble(), 2);
    EXPECT_DOUBLE_EQ(M["<$Circuit$>"].toDouble(), 6.28);
    EXPECT_DOUBLE_EQ(M["<$Surface Area$>"].toDouble(), 12.57);
    EXPECT_DOUBLE_EQ(M["<$Volume Solid$>"].toDouble(), 4.19);
    // Each circumference of a Double Circle from its own radius.
    const int32_t D = Tool(ttDblCircle, {{50, 50}, {51, 50}, {50, 47}}, 1, 3);
    M = Row(ttDblCircle, D);
    // The radii are 1 and 3, so the circumferences are 2 pi = 6.28 and 6 pi = 18.85.
    EXPECT_DOUBLE_EQ(M["<$Circuit$> 1"].toDouble(), 6.28);
    EXPECT_DOUBLE_EQ(M["<$Circuit$> 2"].toDouble(), 18.85);
}

TEST_F(MeasureValues, ACursorLeavesOtherColumnsEmptyAndOutOfTheStatistics)
{
    const int32_t L = Tool(ttLine, {{10, 10}, {13, 10}});
    int32_t Cur = -1;
    // The test creates no Cursor: the image already has one.
    ASSERT_TRUE(ImgToolFindNext(B, 0, ttCursor, -1, Cur));
    const size_t C = Summary().Param.size();
    // Both arrays need an entry for each column before the rows are computed with statistics.
    MeasureStatTable.dStatArr.assign(C, {});
    MeasureStatTable.bCalcStat.assign(C, true);
    auto Line = Row(ttLine, L, true);
    auto Cursor = Row(ttCursor, Cur, true);
    EXPECT_EQ(Cursor["<$Length$>"].toString(), "");
    EXPECT_EQ(Cursor["<$Tool$>"].toString(), ImgToolTypeName(ttCursor));
    EXPECT_TRUE(Cursor["<$X$>"].isValid() && !Cursor["<$X$>"].toString().isEmpty());
    const int32_t Length = MeasureFindParam(MeasureFindToolType(24), "<$Length$>");
    double Sum, Mean, Min, Max;
    ASSERT_TRUE(MeasureColumnStat(Length, Sum, Mean, Min, Max));
    // The Cursor has no length: it does not halve the mean.
    EXPECT_EQ(Sum, 3);
    // The sum 3 is divided by the one row that has a length; counting the Cursor too would give
    // 1.5.
    EXPECT_EQ(Mean, 3);
    EXPECT_EQ(Min, 3);
    // Column C is one past the last. The call reports failure and sets Sum to 0 instead of leaving
    // the 3 from before.
    EXPECT_FALSE(MeasureColumnStat(int32_t(C), Sum, Mean, Min, Max));
    EXPECT_EQ(Sum, 0);
}

TEST_F(MeasureValues, APolygonKeepsItsMetricPointsUnrounded)
{
    ImgSetUnitX(B, 0, 3);
    ImgSetUnitY(B, 0, 3);
    ImgSetPixelSizeX(B, 0, 1e-6 / 3); // a third of a nanometre
    ImgSetPixelSizeY(B, 0, 1e-6 / 3);
    DefMetricUnit = 3;
    const int32_t P = Tool(ttPolygon, {{10, 10}, {40, 10}, {40, 40}});
    const int32_t L = Tool(ttLine, {{10, 10}, {40, 40}});
    // X is 10 pixels of a third of a nanometre, 3.3333 nm. The Polygon keeps that value, while the
    // Line gives 3.33.
    const double X = Row(ttPolygon, P)["<$X$>0"].toDouble();
    EXPECT_NE(X, MeasureRound(X));
    const double LX = Row(ttLine, L)["<$X$>0"].toDouble();
    EXPECT_EQ(LX, MeasureRound(LX));
    // Rounding to two digits moves a value by at most 0.005, so 0.006 accepts the rounding and
    // little else.
    EXPECT_NEAR(X, LX, 0.006);
}

TEST_F(MeasureValues, RegionsAndQuotas)
{
    // A Stripe holds its two rows in its first point: the full-width band.
    const int32_t S = Tool(ttStripe, {{20, 10}});
    tInfoTool In;
    ImgToolGetInfo(B, 0, S, false, In);
    TStatPrmImg St;
    ASSERT_TRUE(MeasureToolRegion(B, 0, ttStripe, S, In, true, St));
    // Rows 10 to 20 are 11 rows with both ends counted, each 100 pixels wide.
    EXPECT_EQ(St.Num, 11u * 100);

    // A turned Rectangle counts its quadrilateral, not its bounding box.
    const int32_t R = Tool(ttRectangle, {{30, 50}, {70, 50}});
    ImgToolSetRotAngle(B, 0, R, std::numbers::pi / 4);
    ImgToolGetInfo(B, 0, R, false, In);
    ASSERT_TRUE(MeasureToolRegion(B, 0, ttRectangle, R, In, true, St));
    const TPoint Q[4] = {{In.ToolX1, In.ToolY1}, {In.ToolX4, In.ToolY4}, {In.ToolX2, In.ToolY2},
                         {In.ToolX3, In.ToolY3}};
    // The corner order does not matter here, as just the extremes are taken; the + 1 counts the
    // pixels at both edges.
    const int32_t Box = (std::max({Q[0].X, Q[1].X, Q[2].X, Q[3].X}) - std::min({Q[0].X, Q[1].X, Q[2].X, Q[3].X}) + 1) *
                        (std::max({Q[0].Y, Q[1].Y, Q[2].Y, Q[3].Y}) - std::min({Q[0].Y, Q[1].Y, Q[2].Y, Q[3].Y}) + 1);
    // A rectangle at 45 degrees covers at most half of its bounding box, so 0.75 leaves room for
    // the pixels along the edges and still fails if the whole box is counted.
    EXPECT_LT(double(St.Num), 0.75 * Box);
    EXPECT_GT(St.Num, 0u);
    // The tool's own readout counts the same pixels.
    tInfoTool WithStat;
    ImgToolGetInfo(B, 0, R, true, WithStat);
    EXPECT_EQ(WithStat.ToolSum, St.Sum);

    // A 10 x 10 Rectangle on the 100 x 100 image: Area Quota 1, also calibrated.
    const int32_t Sq = Tool(ttRectangle, {{0, 0}, {10, 10}}, 10, 10);
    // 10 x 10 of 100 x 100 pixels is 1 percent. The calibration below scales tool and image alike,
    // so the quota must not move.
    EXPECT_DOUBLE_EQ(Row(ttRectangle, Sq)["<$Area Quota$>"].toDouble(), 1);
    ImgSetUnitX(B, 0, 3);
    ImgSetPixelSizeX(B, 0, 2e-6);
    ImgSetPixelSizeY(B, 0, 2e-6);
    EXPECT_DOUBLE_EQ(Row(ttRectangle, Sq)["<$Area Quota$>"].toDouble(), 1);
    // The band at y = 60 holds 300 of the image's 10200.
    const int32_t Band = Tool(ttStripe, {{60, 60}});
    // 100 pixels of 3 make 300, and 300 / 10200 is 2.94 percent.
    EXPECT_DOUBLE_EQ(Row(ttStripe, Band)["<$Sum Quota$>"].toDouble(), 2.94);
}

} // namespace
