// The measurement labels of tools on shown image windows: switching them
// (popup Legend items, Tools Properties' Legend page) redraws every window at
// once, not only at its next repaint for some other cause.
#include "ImgWndTestEnv.h"

#include "imagebuffer/BufPxl_L.h"
#include "imagebuffer/ImgView_L.h"
#include "toolkinds/ToolKindsInit.h"
#include "tools/ImgTool_L.h"

using namespace testutil;

namespace imgwndlabelstest {

// Yellow as 0x00BBGGRR: nothing else on the black image is.
constexpr uint32_t LabelBox = 0x0000FFFF;

class ImgWndLabels : public ImgWndFixture {
protected:
    void SetUp() override
    {
        ImgWndFixture::SetUp();
        ToolKindsInit();
        SavedLevel = BufPxlLabelTransparency;
        BufPxlLabelTransparency = 0; // an opaque box
        B = Make(QStringLiteral("LABELS"), 2, 200, 150);
        TToolLegendViewProps &V = B->ToolLegendViewProps;
        V.bIsPaintToolLegend = true;
        V.bIsPaintToolLen = V.bIsPaintToolArea = V.bIsPaintToolSum = false;
        V.ToolLegendBkgColor = int32_t(LabelBox);
        for (int32_t I = 0; I < 2; ++I) {
            const int32_t T = ImgToolCreate(B, I, ttLine, -1);
            ASSERT_GE(T, 0);
            ImgToolGet(B, I, T)->DblCoord = {{120, 100}, {180, 100}};
            ImgToolGet(B, I, T)->Visible = -1;
            ImgToolActivate(B, I, T);
            B->ImgArr[size_t(I)].OprHdrImg.CurrTypeTool = ttLine;
            ASSERT_TRUE(ShowWindowSettled(B, I));
        }
        Deliver();
    }
    void TearDown() override
    {
        BufPxlLabelTransparency = SavedLevel;
        ImgToolModelDone();
        ImgToolModelInit();
        ImgWndFixture::TearDown();
    }
    // Pixels of the label's box on what window I shows.
    int LabelPixels(int32_t I)
    {
        const QImage &F = ImgGetWnd(B, I)->PntBoxImg->Frame();
        const QRgb Want = qRgb(0xFF, 0xFF, 0x00);
        int N = 0;
        for (int y = 0; y < F.height(); ++y)
            for (int x = 0; x < F.width(); ++x)
                N += (F.pixel(x, y) & 0xFFFFFF) == (Want & 0xFFFFFF);
        return N;
    }

    PImgBuffer B = nullptr;
    int32_t SavedLevel = 1;
};

TEST_F(ImgWndLabels, EverySwitchRedrawsEveryShownWindowAtOnce)
{
    for (int32_t I = 0; I < 2; ++I)
        ASSERT_EQ(LabelPixels(I), 0) << "no value is switched on yet";
    struct TStep {
        const char *What;
        std::function<void()> Switch;
        bool Shown;
    };
    const TStep Steps[] = {
        {"size on", [&] { ImgWndSetLegendItems(B, true, false, false); }, true},
        {"labels off", [&] { ImgWndSetLegendVisible(B, false); }, false},
        {"labels on", [&] { ImgWndSetLegendVisible(B, true); }, true},
        {"size off, sum on", [&] { ImgWndSetLegendItems(B, false, false, true); }, true},
        {"sum off", [&] { ImgWndSetLegendItems(B, false, false, false); }, false},
        {"area on (a line has none)", [&] { ImgWndSetLegendItems(B, false, true, false); }, false},
        {"units on with size", [&] {
             ImgWndSetLegendItems(B, true, false, false);
             ImgWndSetLegendUnits(B, true);
         }, true},
    };
    for (const TStep &S : Steps) {
        S.Switch();
        Deliver();
        for (int32_t I = 0; I < 2; ++I)
            EXPECT_EQ(LabelPixels(I) > 0, S.Shown) << S.What << ", window " << I;
    }
    // One overlay redraw per shown window, then the Tools Properties grids
    // are filled again.
    Events.Take();
    ImgWndSetLegendPrmNames(B, false);
    std::vector<TRecEvent> Wnd;
    for (const TRecEvent &E : Events.Queued())
        if (E.Window)
            Wnd.push_back(E);
    const intptr_t P = EvtBufPrm(B);
    EXPECT_EQ(Wnd, (std::vector<TRecEvent>{OnWnd({EvtWndRedrawOverlay, P, 0}), OnWnd({EvtWndRedrawOverlay, P, 1}),
                                           OnWnd({EvtWndToolModeBar, P, B->iActImg})}));
}

} // namespace imgwndlabelstest
