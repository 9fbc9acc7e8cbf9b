/*
 * Checks the toolbar button tags, the default button layout of the tool types and the start values
 * of the tool editing state. A tag packs a configuration and a button number into one integer, and
 * the layout checks read the numbers back by splitting the tags that ToolModeBtnSetDefaults
 * stored. The layout cases start from a freshly filled set of buttons, while the editing state is
 * shared and is put back at the end.
 */
#include "tools/ImgTool_L.h"

#include "core/Errors_L.h"
#include "services/LanguageTranslator_L.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(ToolModeButtons, TagsJoinAndSplitConfigurationAndNumber)
{
    // The configuration is stored one higher: (9 + 1) * 10000 + 201 = 100201. That keeps tag 0
    // free, which splits into configuration -1.
    EXPECT_EQ(ToolModeBtnMakeTag(9, 201), 100201);
    int32_t Cfg = 0, Num = 0;
    ToolModeBtnSplitTag(100201, Cfg, Num);
    EXPECT_EQ(Cfg, 9);
    EXPECT_EQ(Num, 201);
    ToolModeBtnSplitTag(0, Cfg, Num);
    EXPECT_EQ(Cfg, -1);
    EXPECT_EQ(Num, 0);
    // 2147483647 / 10000 is 214748, and (214748 + 1) * 10000 = 2147490000 no longer fits an
    // int32_t.
    EXPECT_THROW(ToolModeBtnMakeTag(std::numeric_limits<int32_t>::max() / 10000, 0), EIntOverflow);
}

class ToolModeDefaults : public ::testing::Test {
protected:
    tToolTBButtons B;
    void SetUp() override
    {
        // A value other than 0 shows that setting the defaults also resets the active tool.
        B.ActiveTool = 7;
        ToolModeBtnSetDefaults(B);
    }
    const tTBButtonCfgArr &Cfg(int32_t T) const { return B.ConfigList[size_t(T)]; }
    // Checks on the way that the configuration half of the tag is the tool type it was read from.
    int32_t Number(int32_t T, int32_t Place) const
    {
        int32_t C = 0, N = 0;
        ToolModeBtnSplitTag(Cfg(T).TBButtons[size_t(Place)].UITag, C, N);
        EXPECT_EQ(C, T);
        return N;
    }
    int32_t VisibleCount(int32_t T) const
    {
        int32_t K = 0;
        for (const tTBButtonCfg &Btn : Cfg(T).TBButtons)
            K += Btn.IsVisible != 0;
        return K;
    }
};

TEST_F(ToolModeDefaults, LineHasCommonPlacesThenLabelLegendColourResize)
{
    EXPECT_EQ(B.ActiveTool, 0);
    EXPECT_EQ(ToolModeCommonBtnCount, 5);
    const std::vector<int32_t> Numbers = {1, 2, 3, 4, 17, 0, 150, 16, 15, 10};
    for (size_t p = 0; p < Numbers.size(); ++p)
        EXPECT_EQ(Number(ttLine, int32_t(p)), Numbers[p]) << p;
    const tTBButtonCfgArr &L = Cfg(ttLine);
    EXPECT_EQ(L.TBButtons[0].IsVisible, 0); // Select is hidden
    EXPECT_NE(L.TBButtons[1].IsDnEnable, 0);  // New can stay down
    EXPECT_NE(L.TBButtons[5].IsVisible, 0);   // a visible spacer
    EXPECT_EQ(L.TBButtons[5].UpImgIndex, 14);
    EXPECT_EQ(L.nLabelBtnInd, 6);
    EXPECT_EQ(L.nLegendBtnInd, 7);
    EXPECT_EQ(L.nColorBtnInd, 8);
    EXPECT_EQ(L.nReSizeBtnInd, 9);
    // Places 0 to 9 are filled, so the next button goes to place 10.
    EXPECT_EQ(L.nNextBtnToAdd, 10);
    // Hints are stored translated.
    EXPECT_EQ(L.TBButtons[6].UpHint.toString(), LngTranslate(QStringLiteral("<$Label$>")));
    EXPECT_EQ(L.TBButtons[7].UpHint.toString(), LngTranslate(QStringLiteral("<$Legend$>")));
    EXPECT_EQ(L.TBButtons[7].DownHint, L.TBButtons[7].UpHint);
    EXPECT_EQ(L.TBButtons[7].DnImgIndex, 80); // down image defaults to the up one
    // Ten places less the hidden Select; the spacer counts as visible.
    EXPECT_EQ(VisibleCount(ttLine), 9);
}

TEST_F(ToolModeDefaults, SpecialConfigurations)
{
    // The Cursor's first place is its type button; Metric shows nothing.
    EXPECT_EQ(Number(ttCursor, 0), 105);
    EXPECT_EQ(VisibleCount(ttMetric), 0);
    for (int32_t T : {14, 15, 17})
        EXPECT_EQ(VisibleCount(T), 0) << T;
    EXPECT_EQ(VisibleCount(ttLegend), 4);

    const tTBButtonCfgArr &CG = Cfg(ttColorGrid);
    EXPECT_EQ(CG.TBButtons[1].IsVisible, 0);
    EXPECT_EQ(CG.TBButtons[2].IsVisible, 0);
    EXPECT_NE(CG.TBButtons[3].IsVisible, 0);
    EXPECT_NE(CG.TBButtons[4].IsVisible, 0);
    EXPECT_EQ(CG.TBButtons[5].IsVisible, 0);
    EXPECT_EQ(Number(ttColorGrid, 6), 1101);
    EXPECT_NE(CG.TBButtons[6].IsDown, 0);
    EXPECT_EQ(CG.TBButtons[1].IsDnEnable, 0);

    EXPECT_EQ(Cfg(ttPolygon).TBButtons[6].IsAllowUp, 0);
    EXPECT_EQ(Number(ttAnalyzeParticles, 0), 1001);
    // Place 11 holds 1010 where counting on from 1001 at place 0 would give 1012, so a number
    // cannot be worked out from its place.
    EXPECT_EQ(Number(ttAnalyzeParticles, 11), 1010);
    EXPECT_EQ(Cfg(ttAnalyzeParticles).TBButtons[12].IsVisible, 0);
    EXPECT_EQ(Cfg(ttDblCircle).nSectorModeBtnInd, 12);
    EXPECT_EQ(Cfg(ttBlob).TBButtons[8].IsDnEnable, 0);
}

TEST(ToolEditingState, StartValues)
{
    ImgToolStateInit();
    // S refers to the live state, so the line type set below shows through it without another
    // call.
    const tImgToolState &S = *ImgToolStateGet();
    EXPECT_EQ(S.DefCursorType, 1);
    EXPECT_EQ(S.LineType, -1);
    EXPECT_EQ(S.LineStripeType, -1);
    EXPECT_EQ(S.MouseToolInd, -1);
    EXPECT_EQ(S.NumLnToolCurs, 2);
    EXPECT_EQ(S.LnStripeWidth, 20.0);
    EXPECT_EQ(S.ZoomRectCursor, 5);
    EXPECT_TRUE(S.CursorCaptureMode);
    EXPECT_EQ(S.MarkerFontName, "Arial");
    ImgToolStateSetLineType(2);
    EXPECT_EQ(S.LineType, 2);
    ImgToolStateInit();
}

} // namespace
