// The marker in an offscreen image window at zoom 1 and 2, driven by mouse
// events on its paint box: created by a drag that places its text box,
// dragged by its box, its pointer and its anchor, and hit over the whole box
// it draws.
#include "../imagewindow/ImgWndTestEnv.h"
#include "ToolMouseDriver.h"
#include "ToolRecord.h"

#include "imagebuffer/ImgView_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "toolkinds/ToolMarker_L.h"
#include "tools/ImgTool_L.h"

#include <memory>

using namespace testutil;

namespace markerwindowtest {

class MarkerWindow : public ImgWndFixture, public ::testing::WithParamInterface<double> {
protected:
    void SetUp() override
    {
        ImgWndFixture::SetUp();
        ToolMarkerInit();
        tImgToolState &S = *ImgToolStateGet();
        S = tImgToolState{};
        S.MarkerFontSize = 10;
        S.MarkerPntVisible = true;
        S.MarkerTextVisible = true;
        S.MarkerPntWidth = 1;
        S.MarkerColor = 0x00FFFF;
        B = Make(QStringLiteral("MARKERS"), 1, 200, 150);
        B->nToolsHistoryMaxSize = 50;
        B->bIsZoomImgByWnd = true;
        B->ImgArr[0].OprHdrImg.ImgZoomVal = GetParam();
        ASSERT_TRUE(ShowWindowSettled(B, 0));
        Driver = std::make_unique<TToolMouseDriver>(B, 0);
        ASSERT_NE(Driver->Box(), nullptr);
        Deliver();
    }
    void TearDown() override
    {
        Driver.reset();
        ImgToolModelDone();
        ImgToolModelInit();
        ImgWndFixture::TearDown();
    }
    QPoint W(double X, double Y) const { return {int(X * GetParam()), int(Y * GetParam())}; }
    // The newest marker, -1 when there is none.
    int32_t Last()
    {
        int32_t T = -1, Found = -1;
        while (ImgToolFindNext(B, 0, ttMarker, -1, T))
            Found = T;
        return Found;
    }
    // A marker with its anchor at A, its box centred at A + Off and Text.
    int32_t Place(TDoublePoint A, TDoublePoint Off, const QString &Text, bool TextVis = true)
    {
        const int32_t T = ImgToolCreate(B, 0, ttMarker, 0);
        TToolImg &M = ToolRecOf(B, 0, T);
        M.DblCoord = {A, {18, 0}, Off};
        M.WideParam = M.TxtParam = Text;
        M.MarkerParams.bTextVis = TextVis;
        M.MarkerParams.bPntrVis = true;
        M.Visible = -1;
        ImgToolSetCurrType(B, 0, ttMarker, -1);
        ImgSetToolMode(B, 0, tmNone, -1, -1);
        return T;
    }
    // The hit place under a window point, as the hover finds it (-1: none).
    int32_t HitAt(QPoint P)
    {
        Driver->Hover(P);
        const tImgToolState &S = *ImgToolStateGet();
        return S.MouseToolInd >= 0 ? S.MouseToolPos : -1;
    }
    void DragTool(QPoint From, QPoint To, Qt::KeyboardModifiers Mods = Qt::NoModifier)
    {
        Driver->Press(From, Mods);
        Driver->DragTo(To, Mods);
        Driver->Release(To, Mods);
    }

    PImgBuffer B = nullptr;
    std::unique_ptr<TToolMouseDriver> Driver;
};

TEST_P(MarkerWindow, DragPlacesTheBoxAndCreationStaysArmed)
{
    ImgToolSetCurrType(B, 0, ttMarker, -1);
    ToolStartCreate(B, 0, ttMarker);
    Driver->Drag(W(50, 60), {W(70, 60), W(90, 80)});
    const TToolImg *M = ImgToolGet(B, 0, Last());
    ASSERT_NE(M, nullptr);
    ASSERT_GE(M->DblCoord.size(), 3u);
    EXPECT_EQ(M->DblCoord[0], (TDoublePoint{50, 60}));
    EXPECT_EQ(M->DblCoord[2], (TDoublePoint{40, 20}));
    EXPECT_FALSE(M->IsCreating);
    EXPECT_EQ(M->Color, 0x00FFFFu);
    int32_t Mode = 0, NT = -1, NS = -1;
    ImgGetToolMode(B, 0, Mode, NT, NS);
    EXPECT_EQ(Mode, tmCreateWait);
    EXPECT_EQ(NT, ttMarker);

    // The next press places another one.
    Driver->Drag(W(20, 20), {W(20, 20)});
    int32_t N = 0;
    ImgToolCount(B, 0, ttMarker, -1, N);
    EXPECT_EQ(N, 2);
    ToolHistoryUndo(B, 0);
    ImgToolCount(B, 0, ttMarker, -1, N);
    EXPECT_EQ(N, 1);
}

TEST_P(MarkerWindow, DraggedByBoxPointerAndAnchor)
{
    const QPoint Nudge(2, -4); // window pixels into the flag above the anchor
    const struct {
        const char *Name;
        bool TextVis;
        QPoint From;
        QPoint To;
        Qt::KeyboardModifiers Mods;
        TDoublePoint Anchor, Off;
    } Cases[] = {
        {"box alone", true, W(110, 90), W(120, 95), Qt::NoModifier, {50, 60}, {70, 35}},
        {"box with Shift moves all", true, W(110, 90), W(120, 95), Qt::ShiftModifier, {60, 65}, {60, 30}},
        {"pointer moves all", true, W(80, 75), W(85, 80), Qt::NoModifier, {55, 65}, {60, 30}},
        {"anchor alone, box stays", false, W(50, 60) + Nudge, W(60, 66) + Nudge, Qt::NoModifier, {60, 66}, {50, 24}},
        {"anchor stops at the edge", false, W(50, 60) + Nudge, W(-40, 60) + Nudge, Qt::NoModifier, {0, 60}, {110, 30}},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        const int32_t T = Place({50, 60}, {60, 30}, QStringLiteral("AB"), C.TextVis);
        Deliver();
        DragTool(C.From, C.To, C.Mods);
        const TToolImg &M = ToolRecOf(B, 0, T);
        EXPECT_EQ(M.DblCoord[0], C.Anchor);
        EXPECT_EQ(M.DblCoord[2], C.Off);
        ImgToolDelete(B, 0, T, true, false);
    }
}

// The box is hit where it is drawn: measured in the font of the zoom.
TEST_P(MarkerWindow, BoxIsHitWhereItIsDrawn)
{
    const int32_t T = Place({40, 70}, {60, 0}, QStringLiteral("MMMMMMMMMMMM"));
    EvtPostWnd(B, EvtWndRender, 0);
    Deliver();
    const TToolImg &M = ToolRecOf(B, 0, T);
    ASSERT_GT(M.szTxt.W, 40);
    const QPoint C = W(100, 70);
    EXPECT_EQ(HitAt(C), 9);
    EXPECT_EQ(HitAt(C + QPoint(M.szTxt.W / 2 - 2, 0)), 9);
    EXPECT_EQ(HitAt(C - QPoint(M.szTxt.W / 2 - 2, 0)), 9);
    EXPECT_NE(HitAt(C + QPoint(M.szTxt.W / 2 + 12, 0)), 9);
}

INSTANTIATE_TEST_SUITE_P(Zooms, MarkerWindow, ::testing::Values(1.0, 2.0));

} // namespace markerwindowtest
