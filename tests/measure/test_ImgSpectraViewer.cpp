// The tools graph of a buffer: its curves follow the active profile tool,
// its cursors move the tool, and its window keeps its place.
#include "SpcImgFixture.h"

#include "core/Array_L.h"
#include "core/Format_L.h"
#include "core/Metric_H.h"
#include "graphs/CustomGraphViewer_L.h"
#include "graphs/CustomGraphViewer_View.h"
#include "graphs/PeakPicker_F.h"
#include "graphs/PeakPicker_U.h"
#include "graphs/SpcDataBuffer_L.h"
#include "graphs/SpcMath_U.h"
#include "graphs/SpectraViewer_F.h"
#include "imagebuffer/ImgProp_L.h"
#include "measure/ImgSpectraViewer_U.h"
#include "measure/Measuring_U.h"
#include "measure/SpcImg_U.h"
#include "services/WndFunc_L.h"
#include "tools/ImgTool_L.h"

#include <QtCharts/QChart>
#include <QtCharts/QXYSeries>
#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using namespace testutil;

namespace {

class SpcImgViewer : public SpcImgFixture {
protected:
    void TearDown() override
    {
        Buffers.Clear([](PImgBuffer B) {
            if (QWidget *F = GraphViewerGetForm(B->nSpcWnd))
                delete F;
            GraphViewerClose(B->nSpcWnd);
        });
        SpcImgFixture::TearDown();
    }

    // Count W x H images; pixel (x, y) of image i holds x + 10 y + 1000 i.
    PImgBuffer Grey(const QString &Name, int32_t Count, int32_t W, int32_t H)
    {
        PImgBuffer B = Spectra(Name, Count, W, H, itWord);
        for (int32_t i = 0; i < Count; ++i) {
            const int32_t D = ImgGetDataHandle(B, i);
            TArrSession S(D, ArrSessionWrite);
            auto *P = static_cast<uint16_t *>(ArrGetData(D));
            for (int32_t y = 0; y < H; ++y)
                for (int32_t x = 0; x < W; ++x)
                    P[y * W + x] = uint16_t(x + 10 * y + 1000 * i);
        }
        return B;
    }
    // A Line of the image, made the active tool of the current type.
    int32_t Line(PImgBuffer B, int32_t I, TDoublePoint P0, TDoublePoint P1)
    {
        const int32_t T = ImgToolCreate(B, I, ttLine, -1);
        EXPECT_GE(T, 0);
        ImgToolSetDblPoint(B, I, T, 0, P0.X, P0.Y);
        ImgToolSetDblPoint(B, I, T, 1, P1.X, P1.Y);
        ImgToolSetDblPoint(B, I, T, 2, P1.X, P1.Y);
        ImgToolActivate(B, I, T);
        ImgSlot(B, I).OprHdrImg.CurrTypeTool = ttLine;
        return T;
    }
    // "N Peaks" clicked in the tools graph of B's image 0, its graph shown
    // for the active tool first.
    static void ClickPeaks(PImgBuffer B)
    {
        SpcImgAddTool(B, 0);
        auto *Form = qobject_cast<TSpectraForm *>(GraphViewerGetForm(B->nSpcWnd));
        ASSERT_NE(Form, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form));
        QWidget *Button = Form->tlbFile->widgetForAction(Form->btnPeaks);
        ASSERT_NE(Button, nullptr);
        ASSERT_TRUE(Button->isVisible());
        QTest::mouseClick(Button, Qt::LeftButton);
    }
    static std::vector<double> GraphY(int32_t h, int32_t g)
    {
        std::vector<double> V;
        GraphViewerGetGraphYValues(V, h, g);
        return V;
    }
    static std::vector<double> GraphX(int32_t h, int32_t g)
    {
        std::vector<double> V;
        GraphViewerGetGraphXValues(V, h, g);
        return V;
    }

};

TEST_F(SpcImgViewer, GuidsByBufferName)
{
    const struct {
        const char *Name;
        const char *Guid;
    } Cases[] = {{"BUFFER1", SpcImgGuidBuffer1}, {"roi", SpcImgGuidROI}, {"Search", SpcImgGuidSearch},
                 {"FFT", SpcImgGuidFFT}, {"FFTX", ""}, {"OTHER", ""}};
    for (const auto &C : Cases) {
        tImgBuff B;
        B.NameBuff = QString::fromLatin1(C.Name);
        EXPECT_EQ(SpcImgViewerGUID(&B), QString::fromLatin1(C.Guid)) << C.Name;
    }
}

// The plot title numbers a tool as the Measurement window and the window's
// caption do, among the tools of its type from 1, whatever tools of other
// types stand before it in the image's list.
TEST_F(SpcImgViewer, ThePlotTitleNumbersTheToolAsTheMeasurementWindow)
{
    PImgBuffer B = Grey(QStringLiteral("TITLE"), 1, 40, 30);
    for (int32_t k = 0; k < 13; ++k)
        ASSERT_GE(ImgToolCreate(B, 0, ttRectangle, -1), 0);
    ASSERT_GE(Line(B, 0, {1, 1}, {30, 20}), 13);
    SpcImgAddTool(B, 0);
    const int32_t h = B->nSpcWnd;
    TMeasureActive M;
    MeasureActiveValues(B, 0, false, M);
    EXPECT_TRUE(M.Title.endsWith(QStringLiteral("Line [1]"))) << M.Title.toStdString();
    EXPECT_TRUE(GraphViewerGetForm(h)->windowTitle().contains(QStringLiteral("Line1")));
    TGraphChartView *View = GraphViewerGetChartView(h);
    ASSERT_NE(View, nullptr);
    const QString Title = View->chart()->title();
    EXPECT_TRUE(Title.contains(QStringLiteral("Line [1],"))) << Title.toStdString();
    // A second line is number 2 everywhere.
    Line(B, 0, {2, 2}, {20, 25});
    SpcImgAddTool(B, 0);
    MeasureActiveValues(B, 0, false, M);
    EXPECT_TRUE(M.Title.endsWith(QStringLiteral("Line [2]"))) << M.Title.toStdString();
    EXPECT_TRUE(View->chart()->title().contains(QStringLiteral("Line [2],"))) << View->chart()->title().toStdString();
}

TEST_F(SpcImgViewer, LineOpensGraphToolsWithItsProfileAndFollowsIt)
{
    PImgBuffer B = Grey(QStringLiteral("LINES"), 1, 7, 5);
    const int32_t T = Line(B, 0, {1, 1}, {5, 3});
    SpcImgAddTool(B, 0);
    const int32_t h = B->nSpcWnd;
    ASSERT_TRUE(SpcImgViewerVisible(h));
    QWidget *Form = GraphViewerGetForm(h);
    ASSERT_NE(Form, nullptr);
    EXPECT_TRUE(Form->windowTitle().startsWith(QStringLiteral("Graph TOOLS : LINES 1 (I) Line")))
        << Form->windowTitle().toStdString();
    ASSERT_EQ(GraphViewerGetNumGraph(h), 1);
    EXPECT_EQ(GraphY(h, 0), (std::vector<double>{11, 22, 23, 34}));
    const double L = std::sqrt(20.0);
    const std::vector<double> X = GraphX(h, 0);
    ASSERT_EQ(X.size(), 4u);
    EXPECT_NEAR(X[3], L, 1e-9);
    // The chart shows the same points.
    TGraphChartView *View = GraphViewerGetChartView(h);
    ASSERT_NE(View, nullptr);
    ASSERT_FALSE(View->chart()->series().isEmpty());
    const auto *S = qobject_cast<QXYSeries *>(View->chart()->series().first());
    ASSERT_NE(S, nullptr);
    EXPECT_EQ(S->count(), 4);

    // The end point moves (what 1007 does while the graph shows).
    ImgToolSetDblPoint(B, 0, T, 1, 1, 4);
    ImgToolSetDblPoint(B, 0, T, 2, 1, 4);
    SpcImgUpdateTool(B, 0);
    EXPECT_EQ(GraphY(h, 0), (std::vector<double>{11, 21, 31}));
    // A second SpcImgCreateViewer keeps the viewer.
    SpcImgCreateViewer(B);
    EXPECT_EQ(B->nSpcWnd, h);
}

// Measurement > Graph with Line chosen and no line drawn: the graph opens
// with no curve; the line drawn then brings its curve.
TEST_F(SpcImgViewer, WithNoToolOfTheTypeTheGraphOpensEmptyUntilOneIsDrawn)
{
    PImgBuffer B = Grey(QStringLiteral("NONE"), 1, 30, 10);
    ImgSlot(B, 0).OprHdrImg.CurrTypeTool = ttLine;
    SpcImgAddTool(B, 0);
    const int32_t h = B->nSpcWnd;
    ASSERT_TRUE(SpcImgViewerVisible(h));
    EXPECT_EQ(GraphViewerGetNumGraph(h), 0);
    EXPECT_EQ(SpcImgBindingCount(B), 0);
    EXPECT_EQ(GraphViewerGetForm(h)->windowTitle(), QStringLiteral("Graph TOOLS : "));
    // The line drawn (what 1007 does while the graph shows).
    Line(B, 0, {0, 2}, {20, 2});
    SpcImgUpdateTool(B, 0);
    ASSERT_EQ(GraphViewerGetNumGraph(h), 1);
    EXPECT_EQ(GraphY(h, 0).size(), 20u);
    EXPECT_EQ(GraphViewerGetForm(h)->windowTitle(), QStringLiteral("Graph TOOLS : NONE 1 (I) Line1"));
}

TEST_F(SpcImgViewer, ColourImageGivesFourCurvesAndGreyOne)
{
    PImgBuffer B = Spectra(QStringLiteral("MIX"), 2, 6, 4, itRGB24);
    ImgSlot(B, 0).DataHdrImg.IndexPalette = ImgPaletteRGB;
    ImgSlot(B, 1).DataHdrImg.IndexPalette = 0; // shown as grey
    Line(B, 0, {0, 1}, {5, 1});
    Line(B, 1, {0, 2}, {4, 2});
    ImgBuffActivate(B, 0, 0);
    SpcImgAddTool(B, 0);
    const int32_t h = B->nSpcWnd;
    ASSERT_EQ(GraphViewerGetNumGraph(h), 4);
    const char *Letters[] = {"I", "R", "G", "B"};
    const int32_t Colours[] = {0, 0x0000FF, 0x008000, 0xFF0000};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(SpcDataBuffGetSpcName(B->SpcBuff, 0, i), Format(QStringLiteral("MIX 1 (%s) Line1"), Letters[i]));
        EXPECT_EQ(SpcDataBuffGetSpcColor(B->SpcBuff, 0, i), Colours[i]);
        EXPECT_EQ(B->SpcArrayBuffHdr[size_t(i)].ColorChannel, i);
    }
    // The graph list shows the four.
    auto *Form = qobject_cast<TSpectraForm *>(GraphViewerGetForm(h));
    ASSERT_NE(Form, nullptr);
    EXPECT_EQ(Form->chklstGraphList->count(), 4);
    EXPECT_FALSE(Form->pnlGraphList->isHidden());
    // A grey image of the same buffer: one curve.
    ImgBuffActivate(B, 1, 0);
    ASSERT_EQ(ImgBuffGetActive(B), 1);
    ASSERT_EQ(SpcImgCurveCount(B, 1), 1);
    SpcImgUpdate(B);
    EXPECT_EQ(SpcImgBindingCount(B), 1);
    EXPECT_EQ(GraphViewerGetNumGraph(h), 1);
    EXPECT_EQ(SpcDataBuffGetSpcCount(B->SpcBuff, 0), 1);
    EXPECT_EQ(GraphY(h, 0).size(), 4u);
    EXPECT_TRUE(Form->pnlGraphList->isHidden());
}

TEST_F(SpcImgViewer, DraggingCursorZeroMovesAVerticalCursor)
{
    PImgBuffer B = Grey(QStringLiteral("CURS"), 1, 60, 80);
    int32_t T = -1;
    ASSERT_TRUE(ImgToolFindNext(B, 0, ttCursor, -1, T));
    ImgToolSetDblPoint(B, 0, T, 0, 10, 5);
    ImgToolSetFlags(B, 0, T, 2);
    ImgToolActivate(B, 0, T);
    ImgSlot(B, 0).OprHdrImg.CurrTypeTool = ttCursor;
    SpcImgAddTool(B, 0);
    const int32_t h = B->nSpcWnd;
    ASSERT_EQ(GraphY(h, 0).size(), 80u);
    // The graph cursor starts at the tool's row.
    EXPECT_EQ(GraphViewerGetCursorPosIndex(h, 0), 5);
    // The curve is named by the cursor's direction, not by an ordinal.
    EXPECT_TRUE(SpcImgCurveName(B, B->SpcArrayBuffHdr[0]).endsWith(QLatin1String("V")))
        << SpcImgCurveName(B, B->SpcArrayBuffHdr[0]).toStdString();
    QWidget *Form = GraphViewerGetForm(h);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form));
    TGraphChartView *View = GraphViewerGetChartView(h);
    const TCustomGraphViewer *V = GraphViewerGet(h);
    ASSERT_TRUE(View && V && V->PlotRect.width() > 10);
    const QPoint At(int(std::lround(V->PixelX(40))), int(V->PlotRect.center().y()));
    QTest::mousePress(View->viewport(), Qt::LeftButton, {}, At);
    QTest::mouseRelease(View->viewport(), Qt::LeftButton, {}, At);
    EXPECT_EQ(GraphViewerGetCursorPosIndex(h, 0), 40);
    TDoublePoint P;
    ASSERT_TRUE(ImgToolGetDblPoint(B, 0, T, 0, P));
    EXPECT_EQ(P.Y, 40);
    EXPECT_EQ(P.X, 10);
}

TEST_F(SpcImgViewer, LineMarkersFollowTheCursorsUnlessTooShort)
{
    PImgBuffer B = Grey(QStringLiteral("MARKS"), 1, 30, 10);
    const int32_t T = Line(B, 0, {0, 2}, {20, 2});
    SpcImgAddTool(B, 0);
    const int32_t h = B->nSpcWnd;
    ASSERT_EQ(GraphY(h, 0).size(), 20u);
    GraphViewerSetActiveCursor(h, 1);
    GraphViewerSetCursorPosByIndex(h, 1, 19);
    EXPECT_DOUBLE_EQ(ImgToolGetParam(B, 0, T, 2), 20.0);
    EXPECT_EQ(ImgToolGetHitplace(B, 0, T), 6);
    // The marker steps come back as cursor positions.
    ImgToolSetParam(B, 0, T, 1, 7);
    SpcImgCursorsFromTool(h);
    EXPECT_EQ(GraphViewerGetCursorPosIndex(h, 0), 7);
    EXPECT_EQ(GraphViewerGetCursorPosIndex(h, 1), 19);
    // A line of one pixel: the cursors change nothing.
    ImgToolSetDblPoint(B, 0, T, 1, 1, 2);
    ImgToolSetDblPoint(B, 0, T, 2, 1, 2);
    SpcImgUpdate(B);
    ImgToolSetParam(B, 0, T, 1, 0.5);
    GraphViewerSetActiveCursor(h, 0);
    GraphViewerSetCursorPosByIndex(h, 0, 0);
    EXPECT_DOUBLE_EQ(ImgToolGetParam(B, 0, T, 1), 0.5);
}

// Each two-ended kind's graph cursors carry its own handles, both ways.
TEST_F(SpcImgViewer, TheGraphCursorsCarryTheKindsOwnHandles)
{
    const struct {
        int32_t Type, First, Second;
    } Cases[] = {{ttLine, 2, 6}, {ttLineStripe, 3, 7}};
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Type);
        PImgBuffer B = Grey(QStringLiteral("HND"), 1, 30, 10);
        const int32_t T = ImgToolCreate(B, 0, C.Type, -1);
        ASSERT_GE(T, 0);
        for (const int32_t k : {0, 1, 2})
            ImgToolSetDblPoint(B, 0, T, k, k ? 20 : 0, 2);
        ImgToolActivate(B, 0, T);
        ImgSlot(B, 0).OprHdrImg.CurrTypeTool = C.Type;
        SpcImgAddTool(B, 0);
        const int32_t h = B->nSpcWnd;
        ASSERT_GE(GraphY(h, 0).size(), 2u);
        GraphViewerSetActiveCursor(h, 1);
        GraphViewerSetCursorPosByIndex(h, 1, 10);
        EXPECT_EQ(ImgToolGetHitplace(B, 0, T), C.Second);
        GraphViewerSetActiveCursor(h, 0);
        GraphViewerSetCursorPosByIndex(h, 0, 3);
        EXPECT_EQ(ImgToolGetHitplace(B, 0, T), C.First);
        ImgToolSetHitplace(B, 0, T, C.Second);
        SpcImgCursorsFromTool(h);
        EXPECT_EQ(GraphViewerGetActiveCursor(h), 1);
        ImgToolSetHitplace(B, 0, T, C.First);
        SpcImgCursorsFromTool(h);
        EXPECT_EQ(GraphViewerGetActiveCursor(h), 0);
    }
}

TEST_F(SpcImgViewer, RemovedToolRebindsOrDropsItsCurvesOfItsImageOnly)
{
    PImgBuffer B = Grey(QStringLiteral("RM"), 2, 8, 6);
    const int32_t First = Line(B, 0, {0, 1}, {6, 1});
    const int32_t Second = Line(B, 0, {0, 3}, {6, 3});
    // A copy elsewhere keeps the same id.
    int32_t Copy = -1;
    ASSERT_TRUE(ImgToolCopyToImage(B, 0, Second, 1, Copy));
    ImgBuffActivate(B, 0, 0);
    SpcImgAddTool(B, 0);
    ASSERT_EQ(SpcImgBindingCount(B), 1);
    const uint32_t SecondId = ImgToolGetUID(B, 0, Second);
    EXPECT_EQ(B->SpcArrayBuffHdr[0].ToolsUID, SecondId);
    // The copy's id is the same, but it is another image's tool.
    const uint32_t CopyId = ImgToolGetUID(B, 1, Copy);
    SpcImgRemoveTool(B, 1, CopyId);
    ASSERT_EQ(SpcImgBindingCount(B), 1);
    EXPECT_EQ(B->SpcArrayBuffHdr[0].ToolsUID, SecondId);
    EXPECT_EQ(B->SpcArrayBuffHdr[0].iImg, 0);
    // Its own image: the curve moves to the other Line, then goes.
    SpcImgRemoveTool(B, 0, SecondId);
    ASSERT_EQ(SpcImgBindingCount(B), 1);
    EXPECT_EQ(B->SpcArrayBuffHdr[0].ToolsUID, ImgToolGetUID(B, 0, First));
    ImgToolDelete(B, 0, Second, true, false);
    SpcImgRemoveTool(B, 0, ImgToolGetUID(B, 0, ImgToolFindByUID(B, 0, B->SpcArrayBuffHdr[0].ToolsUID)));
    EXPECT_EQ(SpcImgBindingCount(B), 0);
}

TEST_F(SpcImgViewer, AllToolsGoneMoveCurvesToANeighbour)
{
    PImgBuffer B = Grey(QStringLiteral("NB"), 3, 8, 6);
    for (int32_t i = 0; i < 3; ++i)
        Line(B, i, {0, 1}, {6, 1});
    const auto Bound = [&](int32_t Img) {
        TSpcBuffHdr Bd;
        Bd.iImg = Img;
        B->SpcArrayBuffHdr = {Bd};
    };
    Bound(2);
    SpcImgRemoveTool(B, 2, -1);
    EXPECT_EQ(B->SpcArrayBuffHdr[0].iImg, 1);
    Bound(1);
    SpcImgRemoveTool(B, 1, -1);
    EXPECT_EQ(B->SpcArrayBuffHdr[0].iImg, 2);
    EXPECT_EQ(B->SpcArrayBuffHdr[0].ToolsUID, ImgToolGetUID(B, 2, ImgToolGetCurrIndex(B, 2)));
    // Exchanged images carry their curves along.
    SpcImgSwapTools(B, 0, 2);
    EXPECT_EQ(B->SpcArrayBuffHdr[0].iImg, 0);
}

TEST_F(SpcImgViewer, DeletingABindingKeepsTheSpectraInPlace)
{
    PImgBuffer B = Spectra(QStringLiteral("DEL"), 1, 6, 4, itRGB24);
    ImgSlot(B, 0).DataHdrImg.IndexPalette = ImgPaletteRGB;
    Line(B, 0, {0, 1}, {5, 1});
    SpcImgAddTool(B, 0);
    ASSERT_EQ(SpcImgBindingCount(B), 4);
    EXPECT_TRUE(SpcImgDeleteBinding(B, 0));
    ASSERT_EQ(SpcImgBindingCount(B), 3);
    EXPECT_EQ(SpcDataBuffGetSpcCount(B->SpcBuff, 0), 3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(B->SpcArrayBuffHdr[size_t(i)].hSpc, i);
        EXPECT_EQ(B->SpcArrayBuffHdr[size_t(i)].ColorChannel, i + 1);
    }
    EXPECT_FALSE(SpcImgDeleteBinding(B, 3));
}

TEST_F(SpcImgViewer, SpcToolDocumentOfATool)
{
    PImgBuffer B = Grey(QStringLiteral("XML"), 1, 8, 6);
    const int32_t T = Line(B, 0, {0, 1}, {6, 1});
    const uint32_t Id = ImgToolGetUID(B, 0, T);
    EXPECT_EQ(SpcImgToolsToXml(B, 0, Id), QStringLiteral("<?xml version=\"1.0\"?>\n"));
    SpcImgAddTool(B, 0);
    const QString Xml = SpcImgToolsToXml(B, 0, Id);
    EXPECT_TRUE(Xml.contains(QStringLiteral("<SpcTool>"))) << Xml.toStdString();
    EXPECT_TRUE(Xml.contains(QStringLiteral("<spc_0 Collection=\"0\" Color=\"0\" ColorChannel=\"0\"/>")))
        << Xml.toStdString();
}

// "N Peaks" in the tools graph opens the picker on the profile shown.
TEST_F(SpcImgViewer, PeaksButtonOpensThePickerOnTheProfile)
{
    const int32_t W = 80;
    PImgBuffer B = Spectra(QStringLiteral("PEAKS"), 1, W, 3, itWord);
    {
        const int32_t D = ImgGetDataHandle(B, 0);
        TArrSession S(D, ArrSessionWrite);
        auto *P = static_cast<uint16_t *>(ArrGetData(D));
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < W; ++x)
                P[y * W + x] = uint16_t(100 + std::lround(900 * std::exp(-(x - 40) * (x - 40) / 32.0)));
    }
    Line(B, 0, {0, 1}, {W - 1, 1});
    ClickPeaks(B);
    if (HasFatalFailure())
        return;
    const int32_t h = B->nSpcWnd;
    const int32_t v = PeakViewerGetHandle();
    EXPECT_EQ(GraphY(v, 0), GraphY(h, 0));
    ASSERT_EQ(PeakPickerPeaks().size(), 1u);
    EXPECT_NEAR(PeakPickerPeaks()[0].PeakParams.dbHeight, 900, 20);
    PeakPickerWndDone();
    PeakPickerDone();
    PeakPickerWndInit();
}

// The peak table of a profile through the tools graph's "N Peaks": one row
// per peak the Graph PEAKS window marks, at its point, with a width, a
// height and an integral; flat tops (disks of one value, a step up and down)
// included. A line across two disks of 60000 on a ramp of 2000..22000
// (16-bit, row 512 from x 300 to 1750), and a profile with a step up at 60
// and down at 220.
TEST_F(SpcImgViewer, PeaksOfFlatToppedProfilesAreListedAsTheGraphMarksThem)
{
    struct TCase {
        const char *Name;
        int32_t W, H, Row, X0, X1;
        std::function<uint16_t(int32_t, int32_t)> Pixel;
        std::vector<double> At; // peak positions along the line, pixels
        double MinHeight;
    };
    const auto Disks = [](int32_t x, int32_t y) {
        for (const int32_t Cx : {512, 1590})
            if ((x - Cx) * (x - Cx) + (y - 512) * (y - 512) <= 120 * 120)
                return uint16_t(60000);
        return uint16_t(std::lround(2000 + 20000.0 * x / 2047));
    };
    const auto Step = [](int32_t x, int32_t) { return uint16_t(x >= 60 && x < 220 ? 5000 : 1000); };
    const TCase Cases[] = {{"two disks on a ramp", 2048, 1024, 512, 300, 1750, Disks, {212, 1290}, 30000},
                           {"a step up and down", 300, 3, 1, 0, 299, Step, {139.5}, 3000}};
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        PImgBuffer B = Spectra(QStringLiteral("PEAKS"), 1, C.W, C.H, itWord);
        {
            const int32_t D = ImgGetDataHandle(B, 0);
            TArrSession S(D, ArrSessionWrite);
            auto *P = static_cast<uint16_t *>(ArrGetData(D));
            for (int32_t y = 0; y < C.H; ++y)
                for (int32_t x = 0; x < C.W; ++x)
                    P[size_t(y) * size_t(C.W) + size_t(x)] = C.Pixel(x, y);
        }
        Line(B, 0, {double(C.X0), double(C.Row)}, {double(C.X1), double(C.Row)});
        ClickPeaks(B);
        if (HasFatalFailure())
            return;

        const int32_t pb = PeakPickerGetBuffer();
        const std::vector<int32_t> Marked =
            SpcMathListFlags(pb, 0, 0, 0, SpcDataBuffGetSpcLen(pb, 0, 0), SpcMrkPeak);
        const std::vector<TPeakInfo> &P = PeakPickerPeaks();
        ASSERT_EQ(P.size(), C.At.size());
        ASSERT_EQ(Marked.size(), P.size()) << "the graph marks what the table lists";
        ASSERT_NE(PeakPickerForm, nullptr);
        QTableWidget *G = PeakPickerForm->sgPeakList;
        ASSERT_EQ(G->rowCount(), int(P.size()) + 1);
        for (size_t k = 0; k < P.size(); ++k) {
            const TPeakInfo &I = P[k];
            EXPECT_EQ(I.nPeakPos, Marked[k]) << k;
            EXPECT_NEAR(I.PeakParams.dbWaveLen, C.At[k], 2) << k;
            EXPECT_LT(I.dPeakLeft, I.PeakParams.dbWaveLen - 50) << k;
            EXPECT_GT(I.dPeakRight, I.PeakParams.dbWaveLen + 50) << k;
            EXPECT_GT(I.PeakParams.WL_Width[5], 100) << k;
            EXPECT_GT(I.PeakParams.dbHeight, C.MinHeight) << k;
            EXPECT_GT(I.PeakParams.dbIntegral, I.PeakParams.dbHeight * 100) << k;
            // The row shows them: Peak, Half W, Height, Integral; Left and
            // Right apart.
            for (int c = 1; c <= 4; ++c)
                EXPECT_NE(G->item(int(k) + 1, c)->text(), QStringLiteral("0")) << k << " column " << c;
            EXPECT_NE(G->item(int(k) + 1, 5)->text(), G->item(int(k) + 1, 6)->text()) << k;
        }
        PeakPickerWndDone();
        PeakPickerDone();
        PeakPickerWndInit();
    }
}

// A profile searched after another spectrum: the Graph PEAKS window shows
// none of that spectrum's trial curves, and the table only this profile's.
TEST_F(SpcImgViewer, PeaksOfAProfileAfterAnotherSpectrumShowNothingOfIt)
{
    const int32_t Other = SpcDataBuffCreate(1, 1, 30, BDT_FLOAT64);
    {
        const TArrSession Y(SpcDataBuffGetArr(Other, 0, 0, SDB_KIND_Y), ArrSessionWrite);
        const TArrSession X(SpcDataBuffGetArr(Other, 0, 0, SDB_KIND_X), ArrSessionWrite);
        for (int32_t i = 0; i < 30; ++i) {
            SpcDataBuffPutSingle(Other, 0, 0, SDB_KIND_Y, i, float(5 + 50 * std::exp(-(i - 10) * (i - 10) / 8.0)));
            SpcDataBuffPutX(Other, 0, 0, i, float(i));
        }
    }
    PeakPickerOpen(Other, 0, 0);
    ASSERT_EQ(PeakPickerPeaks().size(), 1u);
    // A ramp: no peak.
    PImgBuffer B = Grey(QStringLiteral("RAMP"), 1, 40, 3);
    Line(B, 0, {0, 1}, {39, 1});
    ClickPeaks(B);
    if (HasFatalFailure())
        return;
    const int32_t v = PeakViewerGetHandle();
    EXPECT_EQ(GraphY(v, 0), GraphY(B->nSpcWnd, 0));
    EXPECT_TRUE(PeakPickerPeaks().empty());
    ASSERT_NE(PeakPickerForm, nullptr);
    EXPECT_EQ(PeakPickerForm->sgPeakList->rowCount(), 1);
    for (int32_t g : {2, 3}) {
        const std::vector<double> Y = GraphY(v, g);
        EXPECT_EQ(Y.size(), GraphY(v, 0).size()) << g;
        EXPECT_TRUE(std::all_of(Y.begin(), Y.end(), [](double y) { return y == 0; })) << g;
    }
    PeakPickerWndDone();
    PeakPickerDone();
    PeakPickerWndInit();
    SpcDataBuffFree(Other);
}

TEST_F(SpcImgViewer, WindowReturnsToItsStoredPlace)
{
    PImgBuffer B = Grey(QStringLiteral("BUFFER1"), 1, 8, 6);
    Line(B, 0, {0, 1}, {6, 1});
    SpcImgAddTool(B, 0);
    QWidget *Form = GraphViewerGetForm(B->nSpcWnd);
    ASSERT_NE(Form, nullptr);
    Form->setGeometry(123, 145, 720, 330);
    WndStorePlacements(-1);
    const QString File = QDir(QDir::tempPath()).filePath(QStringLiteral("PCT_WND_%d.xml"));
    WndSavePlacements(FormatFileNumber(File, WndActiveSlot + 1), WndActiveSlot);
    // The window goes; a new one is placed where the stored layout says.
    delete Form;
    GraphViewerClose(B->nSpcWnd);
    B->nSpcWnd = -1;
    ASSERT_TRUE(WndLoadPlacements(File));
    SpcImgCreateViewer(B);
    Form = GraphViewerGetForm(B->nSpcWnd);
    ASSERT_NE(Form, nullptr);
    EXPECT_EQ(Form->geometry().topLeft(), QPoint(123, 145));
}

} // namespace
