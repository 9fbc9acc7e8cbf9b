// The Brightness & Contrast window, offscreen: the histogram of the active
// image with its display range as a band, the limit fields and sliders, the
// commands it sends and posts, the range buttons, the graph buffer copy, and
// the contrast mode given back when it hides.
#include "EventRecorder.h"
#include "LayoutEntry.h"
#include "TestBuffers.h"
#include "TestUtil.h"

#include "app/Main_U.h"
#include "core/Array_L.h"
#include "core/Config_H.h"
#include "graphs/CustomGraphViewer_L.h"
#include "graphs/CustomGraphViewer_View.h"
#include "graphs/SpcBuff_U.h"
#include "graphs/SpcDataBuffer_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagewindow/BrightnessAndContrast_F.h"
#include "imagewindow/BrightnessAndContrast_U.h"
#include "imagewindow/ImageWindowInit.h"
#include "services/WndFunc_L.h"

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSlider>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

#include <numeric>

namespace {

struct TCommand {
    intptr_t Id, Buff, Image, P3;
    double Lo, Hi;
};

class BCTest : public testing::Test {
protected:
    void SetUp() override
    {
        FSavedAct = ActImgBuff;
        FSavedCommon = CommonServerID;
        Rec.Attach();
        CommonServerID = EvtRegisterServer(QStringLiteral("COMMON_SERVER"));
        EvtSetParamMask(CommonServerID, 0);
        if (EvtFindClient(CommonServerID, QStringLiteral("BCTest")) < 0)
            EvtRegisterClient(CommonServerID, QStringLiteral("BCTest"),
                              [](intptr_t Id, intptr_t P1, intptr_t P2, intptr_t P3, intptr_t, double F5, double F6,
                                 uint32_t) {
                                  Commands().push_back({Id, P1, P2, P3, F5, F6});
                                  return true;
                              });
        Commands().clear();
        Img = Buffs.New(QStringLiteral("BC"), 2, 16, 8, itWord);
        ActImgBuff = Img;
        Img->iActImg = 0;
        Img->ContrastMode = cmRange;
        // 128 pixels, 0 .. 4064 in steps of 32.
        const int32_t H = ImgGetDataHandle(Img, 0);
        ASSERT_TRUE(ArrOpenSession(H, ArrSessionWrite));
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 16; ++x)
                ArrPutDoubleXY(H, x, y, (y * 16 + x) * 32);
        ArrCloseSession(H, ArrSessionWrite);
        ImgSetStatDefined(Img, 0, false);
        ImgUpdateStat(Img, 0);
        ImgSetRangeZ(Img, 0, 0, 4095);
        ImgSetVisRange(Img, 0, 0, 4095);
        Rec.Delivered();
    }
    void TearDown() override
    {
        BCDone();
        SpcBuffDone();
        Rec.Delivered();
        Commands().clear();
        ActImgBuff = FSavedAct;
        CommonServerID = FSavedCommon;
    }
    static std::vector<TCommand> &Commands()
    {
        static std::vector<TCommand> C;
        return C;
    }
    // The commands delivered so far, emptied.
    std::vector<TCommand> TakeCommands()
    {
        EvtDispatch();
        std::vector<TCommand> R;
        R.swap(Commands());
        return R;
    }
    void Enter(QLineEdit *E, const QString &Text)
    {
        E->setText(Text);
        QTest::keyClick(E, Qt::Key_Return);
    }
    TCustomGraphViewer &Viewer() { return *GraphViewerGet(BCViewer); }

    testutil::TEventRecorder Rec;
    testutil::TTestBuffers Buffs{Rec};
    PImgBuffer Img = nullptr;

private:
    PImgBuffer FSavedAct = nullptr;
    intptr_t FSavedCommon = -1;
};

TEST_F(BCTest, HistogramBandTextsAndSliders)
{
    BCShowForm();
    ASSERT_TRUE(BCFormIsShowing());
    int32_t Entry = -1;
    EXPECT_TRUE(WndFindByGUID(WndActiveSlot, QString::fromLatin1(BCFormGUID), Entry));
    EXPECT_EQ(BCForm->property("HelpContext").toInt(), 10302);
    EXPECT_EQ(GraphViewerGetViewerType(BCViewer), 5);
    EXPECT_EQ(BCForm->windowTitle(), QStringLiteral("Brightness & Contrast: BC [1] - ") + ImgGetName(Img, 0));

    std::vector<double> X, Y;
    GraphViewerGetGraphXValues(X, BCViewer, 0);
    GraphViewerGetGraphYValues(Y, BCViewer, 0);
    ASSERT_EQ(X.size(), 256u);
    EXPECT_DOUBLE_EQ(X[1], 4095.0 / 256);
    EXPECT_EQ(std::accumulate(Y.begin(), Y.end(), 0.0), 128);
    EXPECT_EQ(Viewer().GraphArr[0].clColor, BCGraphColor);
    EXPECT_EQ(Viewer().GraphArr[0].BreakPoints, X);
    ASSERT_EQ(GraphViewerGetNumStripes(BCViewer), 1);
    EXPECT_EQ(Viewer().arrStripes[0].Palette[0].R, 255);
    EXPECT_EQ(Viewer().arrStripes[0].Palette[0].G, 255);
    EXPECT_EQ(Viewer().arrStripes[0].Palette[0].B, 0);
    EXPECT_EQ(GraphViewerGetStripeMin(BCViewer, 0), 0);
    EXPECT_EQ(GraphViewerGetStripeMax(BCViewer, 0), 4095);

    // Display range equal to the data range: contrast 0, brightness 100.
    EXPECT_EQ(BCForm->trbContrast->value(), 0);
    EXPECT_EQ(BCForm->trbBrightness->value(), 100);
    EXPECT_EQ(BCForm->edContrastMin->text(), QStringLiteral("0"));
    EXPECT_EQ(BCForm->edContrastMid->text(), QStringLiteral("2047.5"));
    EXPECT_EQ(BCForm->edContarstMax->text(), QStringLiteral("4095"));

    // 1/256 of the data range: contrast 200; centred on the minimum: brightness 200.
    ImgSetVisRange(Img, 0, -4095.0 / 512, 4095.0 / 512);
    BCUpdateForImage(Img, 0);
    EXPECT_EQ(BCForm->trbContrast->value(), 200);
    EXPECT_EQ(BCForm->trbBrightness->value(), 200);
    EXPECT_DOUBLE_EQ(GraphViewerGetStripeMax(BCViewer, 0), 4095.0 / 512);
    EXPECT_EQ(BCForm->edContarstMax->text(), QStringLiteral("7.998"));
    EXPECT_TRUE(TakeCommands().empty()); // setting the sliders posts nothing

    // An image without data clears the graph and adds no band.
    BCDone();
    ImgSetVisRange(Img, 1, 0, 1);
    Img->iActImg = 1;
    ASSERT_TRUE(ImgIsEmpty(Img, 1));
    BCShowForm();
    EXPECT_EQ(GraphViewerGetNumGraph(BCViewer), 0);
    EXPECT_EQ(GraphViewerGetNumStripes(BCViewer), 0);
}

TEST_F(BCTest, CommandsFromSlidersFieldsAndTheBand)
{
    BCShowForm();
    TakeCommands();
    BCForm->trbBrightness->setValue(150);
    BCForm->trbContrast->setValue(30);
    EXPECT_TRUE(Commands().empty()); // posted, not sent
    auto C = TakeCommands();
    ASSERT_EQ(C.size(), 2u);
    EXPECT_EQ(C[0].Id, EvtCmdBrightness);
    EXPECT_EQ(C[0].Buff, EvtBufPrm(Img));
    EXPECT_EQ(C[0].Image, -1);
    EXPECT_EQ(C[0].P3, 150);
    EXPECT_EQ(C[1].Id, EvtCmdContrast);
    EXPECT_EQ(C[1].P3, 30);

    struct Case {
        bool Upper;
        const char *Text;
        double Lo, Hi;
    };
    const Case Cases[] = {
        {false, "100", 100, 4095},  {false, "5000", 0, 4095}, // above the upper limit: unchanged
        {true, "3000", 0, 3000},    {true, "-1", 0, 4095},    {true, "abc", 0, 4095},
        {false, "1e2", 100, 4095},
    };
    for (const Case &K : Cases) {
        Enter(K.Upper ? BCForm->edContarstMax : BCForm->edContrastMin, QString::fromLatin1(K.Text));
        // Sent at once.
        ASSERT_EQ(Commands().size(), 1u) << K.Text;
        EXPECT_EQ(Commands()[0].Id, EvtCmdSetRange);
        EXPECT_EQ(Commands()[0].Image, -1);
        EXPECT_EQ(Commands()[0].Lo, K.Lo) << K.Text;
        EXPECT_EQ(Commands()[0].Hi, K.Hi) << K.Text;
        Commands().clear();
    }
    // Only number keys pass; both separators give the program's own.
    {
        testutil::UseDecimalSeparator Comma(QLatin1Char(','));
        BCForm->edContrastMin->clear();
        QTest::keyClicks(BCForm->edContrastMin, QStringLiteral("1x.5E3"));
        EXPECT_EQ(BCForm->edContrastMin->text(), QStringLiteral("1,5E3"));
    }

    // Dragging the band sends its new range when the mouse is released.
    ImgSetVisRange(Img, 0, 1000, 2000);
    BCUpdateRange();
    TGraphChartView *View = GraphViewerGetChartView(BCViewer);
    ASSERT_TRUE(View);
    BCForm->resize(600, 420);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(BCForm));
    View->UpdateFromViewer();
    const TCustomGraphViewer &V = Viewer();
    const int y = int(V.PlotRect.center().y());
    const QPoint From(int(V.PixelX(1500)), y), To(int(V.PixelX(2000)), y);
    QTest::mousePress(View->viewport(), Qt::LeftButton, {}, From);
    EXPECT_TRUE(BCMouseBusy);
    QTest::mouseMove(View->viewport(), To);
    QTest::mouseRelease(View->viewport(), Qt::LeftButton, {}, To);
    EXPECT_FALSE(BCMouseBusy);
    ASSERT_EQ(Commands().size(), 1u);
    EXPECT_EQ(Commands()[0].Id, EvtCmdSetRange);
    EXPECT_NEAR(Commands()[0].Lo, 1500, 40);
    EXPECT_NEAR(Commands()[0].Hi - Commands()[0].Lo, 1000, 40);
}

// A limit typed and left by a click into the other field or by Tab counts
// as on Enter: the user's route of a low and then a high limit keeps both.
TEST_F(BCTest, ATypedLimitCountsWhenTheFieldIsLeft)
{
    BCShowForm();
    BCForm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(BCForm));
    TakeCommands();
    // What the command handler does with a sent range.
    const auto Apply = [this] {
        ASSERT_EQ(Commands().size(), 1u);
        EXPECT_EQ(Commands()[0].Id, EvtCmdSetRange);
        ImgSetVisRange(Img, 0, Commands()[0].Lo, Commands()[0].Hi);
        Commands().clear();
        BCUpdateRange();
    };
    const auto TypeInto = [](QLineEdit *E, const QString &Text) {
        QTest::mouseClick(E, Qt::LeftButton);
        ASSERT_TRUE(E->hasFocus());
        E->selectAll();
        QTest::keyClicks(E, Text);
    };
    TypeInto(BCForm->edContrastMin, QStringLiteral("1000"));
    EXPECT_TRUE(Commands().empty());
    TypeInto(BCForm->edContarstMax, QStringLiteral("3000"));
    Apply();
    EXPECT_EQ(Commands().size(), 0u);
    QTest::keyClick(BCForm->edContarstMax, Qt::Key_Return);
    ASSERT_EQ(Commands().size(), 1u);
    EXPECT_EQ(Commands()[0].Lo, 1000);
    EXPECT_EQ(Commands()[0].Hi, 3000);
    Apply();
    EXPECT_EQ(BCForm->edContrastMin->text(), QStringLiteral("1000"));
    EXPECT_EQ(BCForm->edContrastMid->text(), QStringLiteral("2000"));
    EXPECT_EQ(BCForm->edContarstMax->text(), QStringLiteral("3000"));

    // Tab leaves the field as well; leaving it after Enter, or untouched,
    // sends nothing more.
    BCForm->edContarstMax->selectAll();
    QTest::keyClicks(BCForm->edContarstMax, QStringLiteral("2500"));
    QTest::keyClick(BCForm->edContarstMax, Qt::Key_Tab);
    EXPECT_FALSE(BCForm->edContarstMax->hasFocus());
    ASSERT_EQ(Commands().size(), 1u);
    EXPECT_EQ(Commands()[0].Hi, 2500);
    Apply();
    QTest::mouseClick(BCForm->edContrastMin, Qt::LeftButton);
    QTest::mouseClick(BCForm->edContarstMax, Qt::LeftButton);
    QTest::keyClick(BCForm->edContarstMax, Qt::Key_Return);
    QTest::mouseClick(BCForm->edContrastMin, Qt::LeftButton);
    ASSERT_EQ(Commands().size(), 1u); // the Enter alone
    EXPECT_EQ(Commands()[0].Hi, 2500);
}

// The histogram shows as a light blue area under the band, also when every
// bin holds the same count (a ramp image): the graph needs a height to show.
TEST_F(BCTest, HistogramCurveShowsInTheGraph)
{
    const struct {
        const char *What;
        int32_t Step; // value step between neighbouring pixels
    } Cases[] = {
        {"flat", 16},  // one pixel in every bin of 0..4096
        {"varied", 5}, // most pixels in the low bins
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.What);
        BCDone();
        PImgBuffer Img = Buffs.New(QStringLiteral("Hist"), 1, 16, 16, itWord);
        ActImgBuff = Img;
        Img->iActImg = 0;
        Img->ContrastMode = cmRange;
        const int32_t H = ImgGetDataHandle(Img, 0);
        ASSERT_TRUE(ArrOpenSession(H, ArrSessionWrite));
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x)
                ArrPutDoubleXY(H, x, y, (y * 16 + x) * C.Step + 8);
        ArrCloseSession(H, ArrSessionWrite);
        ImgSetStatDefined(Img, 0, false);
        ImgUpdateStat(Img, 0);
        ImgSetRangeZ(Img, 0, 0, 4096);
        // A narrow band, so that most of the graph lies outside it.
        ImgSetVisRange(Img, 0, 3500, 3600);
        BCShowForm();
        BCForm->resize(600, 420);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(BCForm));
        TGraphChartView *View = GraphViewerGetChartView(BCViewer);
        ASSERT_TRUE(View);
        std::vector<double> Y;
        GraphViewerGetGraphYValues(Y, BCViewer, 0);
        ASSERT_EQ(Y.size(), 256u);
        EXPECT_EQ(std::accumulate(Y.begin(), Y.end(), 0.0), 256);
        const QImage Shot = View->grab().toImage();
        const QRect Plot = Viewer().PlotRect.toRect().intersected(Shot.rect());
        ASSERT_FALSE(Plot.isEmpty());
        const QColor Curve(130, 155, 254);
        int64_t Blue = 0;
        for (int32_t y = Plot.top(); y <= Plot.bottom(); ++y)
            for (int32_t x = Plot.left(); x <= Plot.right(); ++x) {
                const QColor P = Shot.pixelColor(x, y);
                if (std::abs(P.red() - Curve.red()) < 20 && std::abs(P.green() - Curve.green()) < 20 &&
                    std::abs(P.blue() - Curve.blue()) < 20)
                    ++Blue;
            }
        EXPECT_GT(Blue, int64_t(Plot.width()) * Plot.height() / 50)
            << Blue << " histogram pixels in a plot of " << Plot.width() << "x" << Plot.height();
    }
}

TEST_F(BCTest, RangeButtonsCopyAndHiding)
{
    Img->ContrastMode = cmMinMax;
    BCShowForm();
    EXPECT_EQ(BCSavedContrastMode, cmMinMax);

    // Full range of a 12-bit image.
    ImgSetRangeZ(Img, 0, 0, 1000);
    ImgSetNumBits(Img, 0, 12);
    BCForm->btnFullRange->click();
    double Lo = 0, Hi = 0;
    ImgGetRangeZ(Img, 0, Lo, Hi);
    EXPECT_EQ(Lo, 0);
    EXPECT_EQ(Hi, 4095);
    std::vector<double> X;
    GraphViewerGetGraphXValues(X, BCViewer, 0);
    EXPECT_DOUBLE_EQ(X[255], 4095.0 * 255 / 256);
    EXPECT_EQ(GraphViewerGetVisibleMaxX(BCViewer), 4095);
    // Beyond 31 bits the top still comes out right.
    ImgSetNumBits(Img, 0, 40);
    BCSetDataRange(1);
    ImgGetRangeZ(Img, 0, Lo, Hi);
    EXPECT_EQ(Hi, 1099511627775.0);

    // "Copy To Graph" adds the histogram to the graph buffer.
    BCForm->btnCopyToGraph->click();
    const int32_t H = SpcBuffGetHandle(), Pkg = SpcBuffGetActivePkg();
    ASSERT_EQ(SpcDataBuffGetSpcCount(H, Pkg), 1);
    TSpcHdr Hdr;
    ASSERT_TRUE(SpcDataBuffGetSpcHdr(H, Pkg, 0, Hdr));
    EXPECT_EQ(Hdr.stName, QByteArray("Histogram"));
    EXPECT_EQ(Hdr.stUnitX, QByteArray("Pixels"));
    EXPECT_EQ(Hdr.stUnitY, QByteArray("Intensity"));
    EXPECT_EQ(SpcDataBuffGetSpcLen(H, Pkg, 0), 256);

    // Hiding gives back the contrast mode, not the display range.
    Img->ContrastMode = 8;
    ImgSetVisRange(Img, 0, 10, 20);
    BCCloseForm();
    EXPECT_FALSE(BCFormIsShowing());
    EXPECT_EQ(Img->ContrastMode, cmMinMax);
    double VLo = 0, VHi = 0;
    ImgGetVisRange(Img, 0, VLo, VHi);
    EXPECT_EQ(VLo, 10);
    EXPECT_EQ(VHi, 20);
}

// Left shown at the exit, the window comes back at the next start: the
// layout read at the start names it shown and the registry makes it.
TEST_F(BCTest, ALayoutNamingTheWindowShownBringsItBack)
{
    ImageWindowInit();
    const testutil::TShownInLayout Shown(BCFormGUID, QRect(70, 80, 500, 420));
    ASSERT_GE(Shown.Entry, 0) << "the start registers the window for a layout to bring back";
    WndActivateSlot(WndActiveSlot);
    EXPECT_TRUE(BCFormIsShowing());
}

} // namespace
