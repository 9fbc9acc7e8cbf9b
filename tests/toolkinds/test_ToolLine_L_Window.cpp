// The line in an offscreen image window at zoom 1 and 2, driven by mouse
// events on its paint box: chosen, dragged out and read in micrometres in its
// label on the window's back buffer, made by two clicks, moved by its body,
// resized by its end, and stepped back and forth through the undo history.
#include "../imagewindow/ImgWndTestEnv.h"
#include "ToolMouseDriver.h"
#include "ToolRecord.h"

#include "core/Metric_H.h"
#include "imagebuffer/BufPxl_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/ImgMetric_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagebuffer/ImgZoom_L.h"
#include "toolkinds/ImgToolModeRes_F.h"
#include "toolkinds/ImgToolMode_L.h"
#include "toolkinds/ToolLine_L.h"
#include "tools/ImgTool_L.h"

#include <QtCore/QBuffer>

#include <memory>

using namespace testutil;

namespace linewindowtest {

class LineWindow : public ImgWndFixture, public ::testing::WithParamInterface<double> {
protected:
    void SetUp() override
    {
        ImgWndFixture::SetUp();
        ToolLineInit();
        *ImgToolStateGet() = tImgToolState{};
        ImgToolStateGet()->LineType = -1;
        SavedUnit = DefMetricUnit;
        SavedLevel = BufPxlLabelTransparency;
        BufPxlLabelTransparency = 0;
        DefMetricUnit = 2;
        B = Buffers.New(QStringLiteral("LINEWND"), 1, 1024, 768, itWord);
        B->flgSingleForm = 0;
        B->ContrastMode = 0;
        B->nToolsHistoryMaxSize = 50;
        tImg &I = B->ImgArr[0];
        I.DataHdrImg.visZmin = 0;
        I.DataHdrImg.visZmax = 65535;
        I.OprHdrImg.ZoomImgSign = 0;
        I.DataHdrImg.ZoomCoeffImg = 1;
        B->bIsZoomImgByWnd = true;
        I.OprHdrImg.ImgZoomVal = GetParam();
        ASSERT_TRUE(ImgSetUnitX(B, 0, 2));
        ASSERT_TRUE(ImgSetUnitY(B, 0, 2));
        ImgSetPixelSizeX(B, 0, 0.0005);
        ImgSetPixelSizeY(B, 0, 0.0005);
        TToolLegendViewProps &V = B->ToolLegendViewProps;
        V.bIsPaintToolLegend = true;
        V.bIsPaintToolLen = true;
        V.bIsPaintToolArea = false;
        V.bIsPaintToolSum = false;
        V.bIsPaintToolPrmName = true;
        V.bIsPaintToolLegUns = true;
        ImgBuffSetToolLegendBkgColor(B, 0x00FFFF00);
        Events.Delivered();
        ASSERT_TRUE(ShowWindowSettled(B, 0));
        Driver = std::make_unique<TToolMouseDriver>(B, 0);
        ASSERT_NE(Driver->Box(), nullptr);
        Deliver();
    }
    void TearDown() override
    {
        Driver.reset();
        DefMetricUnit = SavedUnit;
        BufPxlLabelTransparency = SavedLevel;
        ImgToolModelDone();
        ImgToolModelInit();
        ImgWndFixture::TearDown();
    }
    // The newest line, -1 when there is none.
    int32_t LastLine()
    {
        int32_t T = -1, Found = -1;
        while (ImgToolFindNext(B, 0, ttLine, -1, T))
            Found = T;
        return Found;
    }
    TToolImg &Rec(int32_t T) { return ToolRecOf(B, 0, T); }
    void Click(QPoint At)
    {
        Driver->Press(At);
        Driver->Release(At);
    }
    // Over the point first, as a user's mouse is, so the part under it is known.
    void DragTool(QPoint From, QPoint To)
    {
        QMouseEvent Hover(QEvent::MouseMove, QPointF(From), Driver->Box()->mapToGlobal(QPointF(From)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Driver->Box(), &Hover);
        Driver->Drag(From, {To});
    }
    QByteArray Stream()
    {
        QByteArray Bytes;
        QBuffer Dev(&Bytes);
        Dev.open(QIODevice::WriteOnly);
        int32_t N = 0;
        ImgToolWriteFile(B, 0, {}, Dev, N);
        return Bytes;
    }
    // The window repaints as its events ask; the tools are then drawn as the
    // window draws them onto its back buffer, here a bitmap of our own.
    TCanvas *Painted()
    {
        Deliver();
        ImgWndRedrawOverlay(B, 0);
        Shown.SetSize(640, 400);
        Shown.Image().fill(Qt::black);
        ImgToolsDrawAll(B, 0, 0, 0, ImgGetZoomFactor(B, 0), &Shown.Canvas(), true, true, false, false);
        return &Shown.Canvas();
    }

    PImgBuffer B = nullptr;
    std::unique_ptr<TToolMouseDriver> Driver;
    TBitmap Shown;
    int32_t SavedUnit = 0, SavedLevel = 1;
};

TEST_P(LineWindow, ChosenDraggedAndReadInMicrometres)
{
    const double Z = GetParam();
    ToolModeSelectType(B, 0, ttLine);
    int32_t Mode = 0, NewType = -1, NewSub = -1;
    ImgGetToolMode(B, 0, Mode, NewType, NewSub);
    EXPECT_EQ(Mode, tmCreateWait);
    EXPECT_EQ(NewType, ttLine);

    Driver->Drag({100, 100}, {{200, 100}, {300, 100}});
    const int32_t T = LastLine();
    ASSERT_GE(T, 0);
    EXPECT_FALSE(Rec(T).IsCreating);
    EXPECT_EQ(Rec(T).DblCoord[0], (TDoublePoint{100 / Z, 100 / Z}));
    EXPECT_EQ(Rec(T).DblCoord[1], (TDoublePoint{300 / Z, 100 / Z}));
    TCanvas *DC = Painted();
    ASSERT_NE(DC, nullptr);
    const QString Want = Z == 1 ? QString::fromUtf8("Len=100 \u00b5m") : QString::fromUtf8("Len=50 \u00b5m");
    EXPECT_EQ(Rec(T).TxtLegend, Want);
    // The label's box lies left of the start, below its row (the line runs
    // right, not down), measured in the legend font it was drawn with.
    TCanvas Probe(DC->Image());
    Probe.Font.Name = ImgBuffGetToolLegendFontName(B);
    Probe.Font.Height = -ImgBuffGetToolLegendFontSize(B);
    Probe.Font.Style = ImgBuffGetToolLegendFontStyle(B);
    const QSize Sz = Probe.TextBlockSize(Want);
    EXPECT_EQ(DC->Pixel(100 - Sz.width() - 1, 100), TColor(0x00FFFF00));
    EXPECT_EQ(DC->Pixel(100 - Sz.width() - 1, 100 + Sz.height() - 1), TColor(0x00FFFF00));
    EXPECT_NE(DC->Pixel(100 - Sz.width() - 1, 100 + Sz.height() + 1), TColor(0x00FFFF00));

    // Two clicks make another line; its label follows.
    Click({100, 300});
    Click({150, 300});
    const int32_t Second = LastLine();
    ASSERT_GE(Second, 0);
    ASSERT_NE(Second, T);
    EXPECT_FALSE(Rec(Second).IsCreating);
    EXPECT_EQ(Rec(Second).DblCoord[1], (TDoublePoint{std::floor(150 / Z), std::floor(300 / Z)}));
    Painted();
    EXPECT_EQ(Rec(Second).TxtLegend, Z == 1 ? QString::fromUtf8("Len=25 \u00b5m") : QString::fromUtf8("Len=12.5 \u00b5m"));
}

TEST_P(LineWindow, BodyMovesEndResizesAndUndoGivesTheStreamBack)
{
    const double Z = GetParam();
    ToolModeSelectType(B, 0, ttLine);
    Driver->Drag({100, 100}, {{300, 100}});
    const int32_t T = LastLine();
    ASSERT_GE(T, 0);
    ImgSetToolMode(B, 0, tmNone, -1, -1);
    const QByteArray Made = Stream();

    DragTool({200, 100}, {200, 140}); // the body
    EXPECT_EQ(Rec(T).DblCoord[0], (TDoublePoint{100 / Z, 140 / Z}));
    EXPECT_EQ(Rec(T).DblCoord[1], (TDoublePoint{300 / Z, 140 / Z}));
    const QByteArray Moved = Stream();

    DragTool({298, 140}, {338, 140}); // the end handle
    EXPECT_EQ(Rec(T).DblCoord[0], (TDoublePoint{100 / Z, 140 / Z}));
    EXPECT_EQ(Rec(T).DblCoord[1], (TDoublePoint{340 / Z, 140 / Z}));
    Painted();
    EXPECT_EQ(Rec(T).TxtLegend, Z == 1 ? QString::fromUtf8("Len=120 \u00b5m") : QString::fromUtf8("Len=60 \u00b5m"));
    const QByteArray Resized = Stream();
    EXPECT_NE(Moved, Made);
    EXPECT_NE(Resized, Moved);

    ToolHistoryUndo(B, 0);
    EXPECT_EQ(Stream(), Moved);
    ToolHistoryUndo(B, 0);
    EXPECT_EQ(Stream(), Made);
    ToolHistoryRedo(B, 0);
    EXPECT_EQ(Stream(), Moved);
    ToolHistoryRedo(B, 0);
    EXPECT_EQ(Stream(), Resized);
}

INSTANTIATE_TEST_SUITE_P(Zooms, LineWindow, ::testing::Values(1.0, 2.0));

} // namespace linewindowtest
