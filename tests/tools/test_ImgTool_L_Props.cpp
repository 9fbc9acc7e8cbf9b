#include "tools/ImgTool_L.h"

#include "ToolFixture.h"
#include "print/TxtBuff_F.h"

#include <QtWidgets/QPlainTextEdit>

namespace {

using ToolProps = ToolFixture;

TEST_F(ToolProps, InvalidToolsGiveTheDocumentedDefaults)
{
    const int32_t I = AddImage(8, 8);
    EXPECT_EQ(ImgToolGetPntrWidth(&Buff, I, 3), 1);
    EXPECT_FALSE(ImgToolGetPntrVis(&Buff, I, 3));
    EXPECT_FALSE(ImgToolSetTextVis(&Buff, I, 3, true));
    EXPECT_EQ(ImgToolGetFlags(&Buff, 4, 0), 0);
    EXPECT_FALSE(ImgToolSetDblPoint(&Buff, I, 0, 0, 1, 1));
    const int32_t T = Create(I, ttMarker);
    EXPECT_FALSE(ImgToolSetParam(&Buff, I, T, 4, 1.0));
    EXPECT_EQ(ImgToolGetParam(&Buff, I, T, -1), 0);
    EXPECT_FALSE(ImgToolSetLineCoeffA(&Buff, I, T, 2, 1.0));
    EXPECT_FALSE(ImgToolSetDblPoint(&Buff, I, T, 3, 1, 1)); // beyond its three points
}

TEST_F(ToolProps, MarkerLookAccessorsReachTheirOwnField)
{
    const int32_t I = AddImage(8, 8);
    const int32_t T = Create(I, ttMarker);
    EXPECT_TRUE(ImgToolSetPntrVis(&Buff, I, T, true));
    EXPECT_TRUE(ImgToolSetPntrFill(&Buff, I, T, true));
    EXPECT_TRUE(ImgToolSetPntrWidth(&Buff, I, T, 3));
    EXPECT_TRUE(ImgToolSetTextVis(&Buff, I, T, true));
    EXPECT_EQ(Tool(I, T).MarkerParams, (TMarkerToolParams{true, true, 3, false, true}));
    EXPECT_TRUE(ImgToolSetBorderVis(&Buff, I, T, true));
    EXPECT_TRUE(ImgToolGetBorderVis(&Buff, I, T));
    EXPECT_EQ(ImgToolGetPntrWidth(&Buff, I, T), 3);
}

TEST_F(ToolProps, OnlyRealChangesDropTheCachedLegendTexts)
{
    const int32_t I = AddImage(8, 8);
    const int32_t T = Create(I, ttCircle);
    TToolImg &C = Tool(I, T);
    auto Cached = [&] { return !C.TxtLegLen.isEmpty(); };
    auto Fill = [&] { C.TxtLegLen = C.TxtLegArea = C.TxtLegSum = QStringLiteral("x"); };

    Fill();
    C.Params[0] = 10.0;
    ImgToolSetParam(&Buff, I, T, 0, 10.05);
    EXPECT_TRUE(Cached());
    ImgToolSetParam(&Buff, I, T, 0, 10.2);
    EXPECT_FALSE(Cached());
    EXPECT_EQ(C.Params[0], 10.2);

    Fill();
    const TDoublePoint P = C.DblCoord[0];
    ImgToolSetDblPoint(&Buff, I, T, 0, P.X, P.Y);
    EXPECT_TRUE(Cached());
    ImgToolSetDblPoint(&Buff, I, T, 0, 10.4, 20.5);
    EXPECT_FALSE(Cached());
    EXPECT_EQ(C.DblCoord[0], TDoublePoint(10.4, 20.5)); // the fractions stay

    Fill();
    ImgToolClearLegendCache(&Buff, I, -1);
    EXPECT_FALSE(Cached());
}

TEST_F(ToolProps, ActiveRectangleCornersAreRounded)
{
    const int32_t I = AddImage(40, 30);
    int32_t T = 5;
    TPoint P1{1, 1}, P2{1, 1};
    EXPECT_FALSE(ImgToolGetActiveRect(&Buff, I, T, P1, P2));
    EXPECT_EQ(T, -1);
    EXPECT_EQ(P1, (TPoint{0, 0}));
    const int32_t R = Create(I, ttRectangle);
    ASSERT_TRUE(ImgToolGetActiveRect(&Buff, I, T, P1, P2));
    EXPECT_EQ(T, R);
    EXPECT_EQ(P1, (TPoint{10, 8})); // 7.5 rounds to even
    EXPECT_EQ(P2, (TPoint{30, 22}));
}

TEST_F(ToolProps, ScaleSettingsGoIntoTheMetricTool)
{
    const int32_t I = AddImage(40, 30);
    const int32_t M = Create(I, ttMetric);
    TScaleViewProps &S = Buff.ScaleViewProps;
    S = TScaleViewProps{};
    S.bIsScaleVis = true;
    S.ScalePosX = 40;
    S.ScalePosY = 450;
    S.ScaleWidth = 7;
    S.ScaleStyle = 2;
    S.ScaleHeight = 9;
    S.ScaleOrient = 1;
    S.ScalePosition = 4;
    S.ScaleBkgrColor = 0x010203;
    ImgToolApplyScaleProps(&Buff, I);
    const TToolImg &T = Tool(I, M);
    const TDynDoublePointArr Want = {{40, 450}, {7, 20}, {5, 2}, {9, 0}, {2, 3}};
    EXPECT_EQ(T.DblCoord, Want);
    EXPECT_EQ(T.Params[0], 4);
    EXPECT_EQ(T.FlagsTool, 1);
    EXPECT_EQ(T.BkgColor, 0x010203u);
    EXPECT_NE(T.Visible, 0);
    S.bIsScaleVis = false;
    ImgToolApplyScaleProps(&Buff, I);
    EXPECT_EQ(T.Visible, 0);
    ImgToolApplyScaleProps(&Buff, AddImage(4, 4)); // no Metric: nothing
}

TEST_F(ToolProps, MovedLegendFollowsOnEveryImage)
{
    const int32_t A = AddImage(40, 30), Bi = AddImage(40, 30), C = AddImage(40, 30);
    for (int32_t I : {A, Bi, C})
        Create(I, ttLegend);
    Tool(Bi, 0).Visible = -1;
    Tool(C, 0).Visible = 0;
    Tool(C, 0).Color = 0x111111;
    Tool(A, 0).DblCoord = {{12.4, 7.6}, {50, 60}};
    Tool(A, 0).Params = {1, 2, 3, 4};
    ClearEvents();
    EXPECT_TRUE(ImgToolSyncTypeToAll(&Buff, A, ttLegend));
    EXPECT_EQ(Buff.ImgLegendPosition, (TPoint{12, 8}));
    for (int32_t I : {Bi, C}) {
        EXPECT_EQ(Tool(I, 0).DblCoord, Tool(A, 0).DblCoord);
        EXPECT_EQ(Tool(I, 0).Params, Tool(A, 0).Params);
    }
    EXPECT_EQ(Tool(C, 0).Color, 0x111111u);
    // No window shows the images; the visible legend's image is told, the
    // hidden one's is not.
    const std::vector<TToolEvent> Want = {{EvtBufToolChanging, B(), Bi, -1, 0},
                                         {EvtBufToolChanged, B(), Bi, -1, 0}};
    EXPECT_EQ(Posted(), Want);

    // A water mark keeps the remembered legend place where it is.
    for (int32_t I : {A, Bi})
        Create(I, ttWaterMark);
    Tool(A, 1).DblCoord = {{1, 2}, {3, 4}};
    ImgToolSyncTypeToAll(&Buff, A, ttWaterMark);
    EXPECT_EQ(Buff.ImgLegendPosition, (TPoint{12, 8}));
    EXPECT_EQ(Tool(Bi, 1).DblCoord[1], TDoublePoint(3, 4));
}

TEST_F(ToolProps, ReadoutLineGoesToTheTextWindow)
{
    const int32_t I = AddImage(8, 8);
    Opr(I).InfoToolCoord.ToolUnitName = QStringLiteral("nm");
    Opr(I).InfoToolCoord.ToolCoordInf = QStringLiteral("Line L:5");
    TxtBuffClearOnAdd = true;
    TxtBuffAddLine(QStringLiteral("older"));
    ImgToolInfoToTextBuffer(&Buff, I);
    ASSERT_TRUE(TxtEditorForm);
    EXPECT_EQ(TxtEditorForm->TextBuffREdit->toPlainText(), "<nm> Line L:5");
    EXPECT_TRUE(TxtEditorForm->isVisible());
    TxtBuffDone();
}

} // namespace
