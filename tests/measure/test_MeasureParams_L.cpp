// The measurement parameter table: rows per tool type, the summary and the
// selection kept by caption key.
#include "measure/MeasureParams_L.h"

#include "core/Errors_L.h"
#include "tools/ImgTool_L.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// MeasureParams is one global table that the tests below change, so it is rebuilt before each test
// and again afterwards. No test then sees selections left by another.
class ParamTable : public ::testing::Test {
protected:
    void SetUp() override { MeasureInitParamTable(); }
    void TearDown() override { MeasureInitParamTable(); }
    // Lists a tool type's parameter keys in row order. The type is first turned into a row index.
    // An unknown type gives -1, which becomes a huge size_t, so at() throws instead of reading
    // outside the table.
    static QStringList Keys(int32_t Type)
    {
        QStringList K;
        for (const TParam &P : MeasureParams.ToolTypeRec.at(size_t(MeasureFindToolType(Type))).Param)
            K << P.strNameParam;
        return K;
    }
};

TEST_F(ParamTable, RowsInOrderWithTheirParameterCounts)
{
    // Each pair is a tool type and its number of parameters, in row order. Type numbers have gaps,
    // so a row index is not a type: type 9 sits in row 8 and type 24 in row 15.
    const std::vector<std::pair<int32_t, size_t>> Rows = {
        {0, 7},   {1, 19},  {2, 20},  {3, 15},  {4, 21},  {5, 7},   {6, 20},  {7, 10},
        {9, 21},  {10, 19}, {11, 23}, {12, 21}, {13, 21}, {16, 11}, {19, 13}, {24, 61}};
    // The loop indexes both lists with the same i, so a different size has to stop the test here.
    ASSERT_EQ(MeasureParams.ToolTypeRec.size(), Rows.size());
    for (size_t i = 0; i < Rows.size(); ++i) {
        const TToolTypeRec &R = MeasureParams.ToolTypeRec[i];
        EXPECT_EQ(R.nIndToolType, Rows[i].first);
        EXPECT_EQ(R.Param.size(), Rows[i].second) << R.nIndToolType;
        EXPECT_FALSE(R.bVisibleToolType);
        for (size_t p = 0; p < R.Param.size(); ++p) {
            // A parameter's stored index equals its position in the row, which lets the result of
            // MeasureFindParam be used directly as an index into Param.
            EXPECT_EQ(R.Param[p].nIndParam, int32_t(p));
            EXPECT_TRUE(R.Param[p].bSelectParam && R.Param[p].bVisibleParam);
            EXPECT_NE(R.Param[p].strNameParam, "<$Style$>");
        }
        // Type 24 is the summary row. It stands for no single tool, so its name stays empty.
        EXPECT_EQ(R.strNameToolType, R.nIndToolType == 24 ? QString() : ImgToolTypeName(R.nIndToolType));
    }
    // Numbers in the gaps between the types, and -1, have no row.
    for (const int32_t T : {8, 14, 15, 17, 18, 20, 21, 25, -1})
        EXPECT_EQ(MeasureFindToolType(T), -1) << T;
    EXPECT_FALSE(MeasureParams.bCalcStatistic);
    EXPECT_TRUE(MeasureParams.bCopyCaptions) << "exports name their columns unless the user turns it off";
    EXPECT_EQ(MeasureParams.nActiveToolType, 0);
}

TEST_F(ParamTable, RowsHoldTheirOwnParametersAfterTheCommonOnes)
{
    EXPECT_EQ(Keys(ttCursor), (QStringList{"<$Image$>", "<$Tool$>", "<$N$>", "<$Units$>", "<$X$>",
                                           "<$Y$>", "<$Intensity$>"}));
    // mid(4, 5) skips the four leading keys, which the Cursor row above spells out, and takes the
    // next five.
    EXPECT_EQ(Keys(ttDblCircle).mid(4, 5), (QStringList{"<$Angle$>", "<$Radius$> 1", "<$Radius$> 2",
                                                         "<$Circuit$> 1", "<$Circuit$> 2"}));
    // Line has 19 parameters, so everything from index 12 on is the last seven.
    EXPECT_EQ(Keys(ttLine).mid(12), (QStringList{"<$Min$>", "<$Max$>", "<$Mean$>", "<$Sum$>",
                                                 "<$RMS$>", "<$Area Quota$>", "<$Sum Quota$>"}));
    const QStringList S = Keys(24);
    EXPECT_EQ(S.mid(4, 10), (QStringList{"<$DX$>", "<$DY$>", "<$X$>", "<$Y$>", "<$X$>0", "<$Y$>0",
                                         "<$X$>1", "<$Y$>1", "<$X$>2", "<$Y$>2"}));
    EXPECT_EQ(S[26], "<$Circuit$>");
    EXPECT_EQ(S[53], "<$Active$>");
    // The summary holds every parameter of every row, and the configuration
    // keys name each of its parameters once.
    const std::set<QString> Summary(S.begin(), S.end());
    // The summary row has 61 entries, so a set of 61 proves that no key occurs twice in it.
    // Selection by key depends on that.
    EXPECT_EQ(Summary.size(), 61u);
    for (const TToolTypeRec &R : MeasureParams.ToolTypeRec)
        for (const TParam &P : R.Param)
            EXPECT_TRUE(Summary.count(P.strNameParam)) << P.strNameParam.toStdString();
    std::set<QString> Cfg;
    for (const char *K : MeasureSummaryKeys)
        Cfg.insert(QString::fromLatin1(K));
    EXPECT_EQ(Cfg, Summary);
}

TEST_F(ParamTable, LookupsAndTheSummarySelection)
{
    const int32_t Line = MeasureFindToolType(ttLine);
    // MeasureFindParam takes a row index and an exact key, so a different case finds nothing, and
    // a row outside the table gives -1.
    EXPECT_EQ(MeasureFindParam(Line, "<$Length$>"), 10);
    EXPECT_EQ(MeasureFindParam(Line, "<$length$>"), -1);
    EXPECT_EQ(MeasureFindParam(99, "<$Length$>"), -1);
    // MeasureFindParamText takes the tool type, not the row index, and a plain text without the
    // key's markup. Case does not matter: "LENGTH" gives 10, the same index as the key above.
    EXPECT_EQ(MeasureFindParamText(ttLine, "LENGTH"), 10);
    EXPECT_EQ(MeasureFindParamText(ttLine, "X0"), 4);
    EXPECT_EQ(MeasureFindParamText(ttMetric, "X0"), -1);
    EXPECT_EQ(MeasureGetParamName(Line, 10), "<$Length$>");
    // The Line row's indices run from 0 to 18, so 19 is the first one past the end and yields an
    // empty name.
    EXPECT_EQ(MeasureGetParamName(Line, 19), "");
    EXPECT_FALSE(MeasureParamExists(-1, 0));
    EXPECT_FALSE(MeasureParamIndexValid(Line, -1));
    // A bad parameter index only returns false, but a bad row index throws.
    EXPECT_THROW(MeasureParamIndexValid(99, 0), ERangeError);

    // Setting reports whether the key exists. Reading an unknown key also gives false, so there
    // false alone does not tell an unselected key from a missing one.
    EXPECT_FALSE(MeasureSetSummaryParam("<$Nothing$>", false));
    EXPECT_TRUE(MeasureSetSummaryParam("<$Length$>", false));
    EXPECT_FALSE(MeasureGetSummaryParam("<$Length$>"));
    EXPECT_TRUE(MeasureGetSummaryParam("<$X$>0"));
    EXPECT_FALSE(MeasureGetSummaryParam("<$Nothing$>"));

    // The rows follow the summary by key.
    MeasureSelectFromSummary();
    // Each row is searched for its own index of the key, because the same parameter need not have
    // the same position in different rows.
    for (const int32_t T : {ttLine, ttLineStripe, ttPolyline}) {
        const int32_t R = MeasureFindToolType(T);
        EXPECT_FALSE(MeasureParams.ToolTypeRec[size_t(R)].Param[size_t(MeasureFindParam(R, "<$Length$>"))].bSelectParam) << T;
    }
    // None selected: all are.
    for (const char *K : MeasureSummaryKeys)
        MeasureSetSummaryParam(QString::fromLatin1(K), false);
    // An empty selection would leave a report without columns, so this call selects the summary's
    // own parameters again as well.
    MeasureSelectFromSummary();
    for (const char *K : MeasureSummaryKeys)
        EXPECT_TRUE(MeasureGetSummaryParam(QString::fromLatin1(K))) << K;
}

} // namespace
