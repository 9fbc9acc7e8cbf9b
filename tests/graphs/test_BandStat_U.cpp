// Stripe statistics: values 1..5 under a stripe, edges that miss points or
// run past the values, horizontal stripes, edges typed in calibrated X and
// snapped, the band line, the table cut from the grid's text, and the window
// following the viewer only while it shows.
#include "graphs/BandStat_U.h"

#include "core/Array_L.h"
#include "core/Type_H.h"
#include "graphs/BandStat_F.h"
#include "graphs/SpcDataBuffer_L.h"
#include "print/Spreadsheet_L.h"
#include "print/TxtBuff_L.h"
#include "PythonRun.h"
#include "ReportCatcher.h"
#include "services/PropEditor.h"

#include <QtCore/QProcess>

#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

class BandStatTest : public ::testing::Test {
protected:
    // 20 values (1..5 at points 10..14, 0 elsewhere), calibrated X 100 + 2i,
    // drawn at plotted X = i over GraphPoints points.
    void Make(int32_t GraphPoints = 20)
    {
        b = SpcDataBuffCreate(1, 0, 0, BDT_FLOAT64);
        SpcDataBuffSetClbrMode(b, SDB_CM_MULTI);
        int32_t s = -1;
        ASSERT_TRUE(SpcDataBuffAllocSpc(b, 0, s, 20));
        {
            const int32_t Y = SpcDataBuffGetArr(b, 0, 0, SDB_KIND_Y), X = SpcDataBuffGetArr(b, 0, 0, SDB_KIND_X);
            const TArrSession SY(Y, ArrSessionWrite), SX(X, ArrSessionWrite);
            for (int32_t i = 0; i < 20; ++i) {
                ArrPutDouble(Y, i, i >= 10 && i <= 14 ? i - 9 : 0);
                ArrPutDouble(X, i, 100 + 2 * i);
            }
        }
        w = GraphViewerAlloc();
        TGraphOwnerProcs *P = GraphViewerOwnerProcs(w);
        const int32_t hb = b;
        P->GetActBuff = [hb](int32_t) { return hb; };
        P->GetActPkg = [](int32_t) { return 0; };
        P->GetActSpc = [](int32_t) { return 0; };
        TSpcToGraphPrm G;
        G.stName = QStringLiteral("curve");
        for (int32_t i = 0; i < GraphPoints; ++i) {
            TViewerPoint Pt;
            Pt.dX = i;
            Pt.dY = 0;
            G.PointsArr.push_back(Pt);
        }
        G.nStyle = GvStyleFastLine;
        ASSERT_TRUE(GraphViewerPutSpc(w, G));
        BandStatViewer = w;
    }
    void Stripe(double Min, double Max, int32_t Orientation = 0, const QString &Caption = QStringLiteral("S1"))
    {
        GraphViewerAddStripe(w, Min, Max, Caption, tArrPal{}, Orientation);
        TCustomGraphViewer *V = GraphViewerGet(w);
        V->SetActiveStripe(V->GetNumStripes() - 1);
    }
    double StripeMin() const { return GraphViewerGetStripeMin(w, GraphViewerGet(w)->nActStripe); }
    double StripeMax() const { return GraphViewerGetStripeMax(w, GraphViewerGet(w)->nActStripe); }
    void TearDown() override
    {
        BandStatFree();
        // The table sent to the text editor shows its window: a window left
        // open would take the offscreen cursor's moves meant for other tests.
        TxtBuffDone();
        BandStatViewer = -1;
        if (GraphViewerIsValid(w))
            GraphViewerClose(w);
        if (SpcDataBuffIsValid(b))
            SpcDataBuffFree(b);
    }
    int32_t b = -1, w = -1;
};

TEST_F(BandStatTest, ValuesUnderTheStripe)
{
    Make();
    Stripe(10, 14);
    TBandStat S;
    ASSERT_TRUE(BandStatCompute(S));
    EXPECT_EQ(S.NumPoints, 5);
    EXPECT_DOUBLE_EQ(S.Min, 1);
    EXPECT_DOUBLE_EQ(S.Max, 5);
    EXPECT_DOUBLE_EQ(S.Sum, 15);
    EXPECT_DOUBLE_EQ(S.Mean, 3);
    EXPECT_DOUBLE_EQ(S.Dispersion, 2);
    EXPECT_DOUBLE_EQ(S.StdDev, std::sqrt(2.0));
    // All three edges in calibrated X.
    EXPECT_DOUBLE_EQ(S.Left, 120);
    EXPECT_DOUBLE_EQ(S.Right, 128);
    EXPECT_DOUBLE_EQ(S.Center, 124);
}

TEST_F(BandStatTest, EdgesOffPointsOrPastTheValuesStayInside)
{
    const struct {
        int32_t GraphPoints;
        double Min, Max;
        int32_t Points;
        double Sum;
    } Cases[] = {
        {20, 12, 12, 1, 3},       // one point: dispersion 0
        {20, 9.6, 12.4, 3, 6},    // edges between points go to the nearest
        {20, -5, 100, 20, 15},    // past both ends of the graph
        {30, 12, 29, 8, 12},      // a graph longer than the values
    };
    for (const auto &C : Cases) {
        TearDown();
        Make(C.GraphPoints);
        Stripe(C.Min, C.Max);
        TBandStat S;
        ASSERT_TRUE(BandStatCompute(S)) << C.Min;
        EXPECT_EQ(S.NumPoints, C.Points) << C.Min;
        EXPECT_DOUBLE_EQ(S.Sum, C.Sum) << C.Min;
        if (C.Points == 1) {
            EXPECT_EQ(S.Dispersion, 0);
            EXPECT_EQ(S.StdDev, 0);
        }
    }
}

TEST_F(BandStatTest, NothingWithoutAVerticalStripeOrSpectrum)
{
    Make();
    TBandStat S;
    EXPECT_FALSE(BandStatCompute(S)); // no stripe
    Stripe(1, 3, 1);
    EXPECT_FALSE(BandStatCompute(S)); // horizontal
    EXPECT_EQ(S.NumPoints, 0);
    EXPECT_EQ(S.Sum, 0);
    BandStatViewer = -1;
    EXPECT_FALSE(BandStatCompute(S));
}

TEST_F(BandStatTest, TypedEdgesSnapInCalibratedX)
{
    Make();
    Stripe(10, 14);
    // 121 lies midway between 120 and 122: the higher point.
    ASSERT_TRUE(BandStatEditRow(QStringLiteral("band.stat.LEFT"), 121));
    EXPECT_DOUBLE_EQ(StripeMin(), 11);
    EXPECT_DOUBLE_EQ(StripeMax(), 14);
    ASSERT_TRUE(BandStatEditRow(QStringLiteral("Band.Stat.Right"), 131.2));
    EXPECT_DOUBLE_EQ(StripeMax(), 16);
    // The centre moves both edges: (122 + 132) / 2 = 127 to 107.
    ASSERT_TRUE(BandStatEditRow(QStringLiteral("Band.Stat.Center"), 107));
    EXPECT_DOUBLE_EQ(StripeMin(), 1);
    EXPECT_DOUBLE_EQ(StripeMax(), 6);
    // Outside the X range nothing moves.
    EXPECT_FALSE(BandStatEditRow(QStringLiteral("Band.Stat.Left"), 50));
    EXPECT_FALSE(BandStatEditRow(QStringLiteral("Band.Stat.Center"), 500));
    EXPECT_DOUBLE_EQ(StripeMin(), 1);
    EXPECT_DOUBLE_EQ(StripeMax(), 6);
}

TEST_F(BandStatTest, BandLineNamesTheCaptionOnlyAmongSeveral)
{
    Make();
    Stripe(1, 2, 0, QStringLiteral("First"));
    EXPECT_EQ(BandStatBandName(w), QStringLiteral("Vertical Stripe"));
    Stripe(5, 6, 1, QStringLiteral("Second"));
    GraphViewerGet(w)->arrStripes[1].Caption = QStringLiteral("Second");
    EXPECT_EQ(BandStatBandName(w), QStringLiteral("Horizontal Stripe Second"));
    EXPECT_EQ(BandStatCaption(w), QStringLiteral("Stripe statistics : curve"));
}

TEST(BandStatTable, TabRunsMakeCells)
{
    TStrGridTable T;
    ASSERT_TRUE(BandStatTextToTable(QStringLiteral("Title"),
                                    QStringLiteral("Left\t\t\t1.5\rSum\t\t\t15\t\tcts\r\tIn\t\t\t2\r"), T));
    ASSERT_EQ(T.nLenY, 4);
    ASSERT_EQ(T.nLenX, 3);
    EXPECT_EQ(T.StrArray[0][0], QStringLiteral("Title"));
    EXPECT_EQ(T.StrArray[0][1], QStringLiteral("Left"));
    EXPECT_EQ(T.StrArray[1][1], QStringLiteral("1.5"));
    EXPECT_EQ(T.StrArray[2][2], QStringLiteral("cts"));
    EXPECT_EQ(T.StrArray[0][3], QStringLiteral("In"));
    EXPECT_EQ(T.ParamsArr, (std::vector<int32_t>{1, 2, 2, 2}));
}

TEST_F(BandStatTest, WindowFollowsTheViewerOnlyWhileShown)
{
    Make();
    Stripe(10, 14);
    BandStatViewer = -1;
    BandStatUpdate(w); // hidden: nothing
    EXPECT_EQ(BandStatViewer, -1);
    BandStatShow();
    BandStatUpdate(w);
    EXPECT_EQ(BandStatViewer, w);
    ASSERT_TRUE(BandStatForm);
    EXPECT_EQ(BandStatForm->Props->GetInteger(QStringLiteral("Band.Stat.NumPoints"), -1), 5);
    EXPECT_DOUBLE_EQ(BandStatForm->Props->GetDouble(QStringLiteral("Band.Stat.Mean"), -1), 3);
    EXPECT_DOUBLE_EQ(BandStatForm->Props->GetDouble(QStringLiteral("Band.Stat.Center"), -1), 124);
    EXPECT_EQ(BandStatForm->stBandName->text(), QStringLiteral("Vertical Stripe"));
    EXPECT_EQ(BandStatForm->windowTitle(), QStringLiteral("Stripe statistics : curve"));
    TStrGridTable T;
    ASSERT_TRUE(BandStatGetTable(T));
    EXPECT_EQ(T.StrArray[0][0], QStringLiteral("Stripe statistics : curve"));
    EXPECT_EQ(T.nLenY, 11);
    BandStatForm->actSendToTxtEditor->trigger();
    EXPECT_EQ(TxtBuffLastTable.nLenY, 11);
    BandStatForm->hide();
    const int32_t Other = GraphViewerAlloc();
    BandStatUpdate(Other);
    EXPECT_EQ(BandStatViewer, w);
    GraphViewerClose(Other);
}

// The window's Send to Excel and Send to Word: the statistics under their
// title, each value named by its row (the table has no caption row of the
// grid's columns), the values as numbers on the workbook's one sheet. The
// desktop is handed the workbook once, filled: it used to get it empty
// first, and keeps showing a file it has open.
TEST_F(BandStatTest, TheWindowsExportsNameEachValueAndStoreNumbers)
{
    testutil::TReportCatcher Caught;
    QStringList &Books = Caught.Books, &Docs = Caught.Docs;
    Make();
    Stripe(10, 14);
    BandStatShow();
    BandStatUpdate(w);
    ASSERT_TRUE(BandStatForm);
    BandStatForm->actSendToExcel->setEnabled(true);
    BandStatForm->actSendToExcel->trigger();
    ASSERT_EQ(Books.size(), 1);
    const QStringList Got =
        QString::fromUtf8(testutil::PythonRun(testutil::PyWorkbookTypes, {Books[0]})).split('\n', Qt::SkipEmptyParts);
    const auto Has = [&Got](const QString &Prefix) {
        return std::any_of(Got.begin(), Got.end(), [&Prefix](const QString &C) { return C.startsWith(Prefix); });
    };
    EXPECT_EQ(Got.value(0), "sheets Sheet1");
    EXPECT_TRUE(Got.contains("A1:s=Statistics of Vertical Stripe")) << Got.join(' ').toStdString();
    for (const char *Cell : {"A2:s=Left", "B2:n=120", "A4:s=Center", "B4:n=124", "A5:s=Num points", "B5:n=5",
                             "A9:s=Sum", "B9:n=15", "A11:s=RMS", "B11:n=1.41"})
        EXPECT_TRUE(Has(QString::fromLatin1(Cell))) << Cell << " in " << Got.join(' ').toStdString();

    BandStatForm->actSendToWord->setEnabled(true);
    BandStatForm->actSendToWord->trigger();
    ASSERT_EQ(Docs.size(), 1);
    QProcess U;
    U.start("unrtf", {"--text", Docs[0]});
    ASSERT_TRUE(U.waitForFinished(20000));
    const QString Text = QString::fromUtf8(U.readAllStandardOutput());
    for (const char *W : {"Stripe statistics : curve", "Left", "120", "Num points", "Sum", "15"})
        EXPECT_TRUE(Text.contains(W)) << W << " in " << Text.toStdString();
    EXPECT_LT(Text.indexOf("Num points"), Text.indexOf("Sum")) << Text.toStdString();
}

} // namespace
