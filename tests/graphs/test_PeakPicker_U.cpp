// Peak picking: a two-peak fixture found, measured and fitted; rows that move
// cursor and stripe, the cursor that selects its row; the no-peak search
// that lists no row; levels typed with either separator or taken
// from the viewer; precision; the table below a printed graph.
#include "graphs/PeakPicker_U.h"

#include "core/Array_L.h"
#include "core/Metric_H.h"
#include "graphs/CustomGraphViewer_L.h"
#include "graphs/PeakPicker_F.h"
#include "graphs/SpcDataBuffer_L.h"
#include "graphs/SpcMath_U.h"
#include "MessageCatcher.h"
#include "PythonRun.h"
#include "ReportCatcher.h"
#include "print/PrintPreview_U.h"
#include "print/Spreadsheet_L.h"
#include "print/TxtBuff_L.h"

#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTableWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

class PeakPickerTest : public ::testing::Test {
protected:
    // 200 points at X = 0.5 i: Gauss peaks of height 10 at points 60 and 140
    // (sigma 6 points) on a base of 1, or flat.
    void Make(bool Flat = false)
    {
        b = SpcDataBuffCreate(1, 0, 0, BDT_FLOAT64);
        SpcDataBuffSetClbrMode(b, SDB_CM_MULTI);
        int32_t s = -1;
        ASSERT_TRUE(SpcDataBuffAllocSpc(b, 0, s, 200));
        const int32_t Y = SpcDataBuffGetArr(b, 0, 0, SDB_KIND_Y), X = SpcDataBuffGetArr(b, 0, 0, SDB_KIND_X);
        const TArrSession SY(Y, ArrSessionWrite), SX(X, ArrSessionWrite);
        for (int32_t i = 0; i < 200; ++i) {
            const double G = 10 * std::exp(-0.5 * std::pow((i - 60) / 6.0, 2)) +
                             10 * std::exp(-0.5 * std::pow((i - 140) / 6.0, 2));
            ArrPutDouble(Y, i, Flat ? 1 : 1 + G);
            ArrPutDouble(X, i, 0.5 * i);
        }
    }
    void TearDown() override
    {
        PeakPickerWndDone();
        // The peaks graph's window outlives its handle, as every spectra window.
        delete GraphViewerGetForm(PeakViewerGetHandle());
        PeakPickerDone();
        PeakPickerWndInit();
        if (SpcDataBuffIsValid(b))
            SpcDataBuffFree(b);
    }
    int32_t b = -1;
};

TEST_F(PeakPickerTest, TwoPeaksAreFoundMeasuredAndListed)
{
    Make();
    PeakPickerOpen(b, 0, 0);
    EXPECT_DOUBLE_EQ(PeakPickerGetMinLevel(), 1);
    const std::vector<TPeakInfo> &P = PeakPickerPeaks();
    ASSERT_EQ(P.size(), 2u);
    EXPECT_NEAR(P[0].PeakParams.dbWaveLen, 30, 0.5);
    EXPECT_NEAR(P[1].PeakParams.dbWaveLen, 70, 0.5);
    for (const TPeakInfo &I : P) {
        EXPECT_LT(I.dPeakLeft, I.PeakParams.dbWaveLen);
        EXPECT_GT(I.dPeakRight, I.PeakParams.dbWaveLen);
        EXPECT_GT(I.PeakParams.dbHeight, 5);
        // A Gauss peak fits the Gauss profile well.
        EXPECT_GT(I.dPeakGauss, 0.9);
    }
    ASSERT_TRUE(PeakPickerForm);
    QTableWidget *G = PeakPickerForm->sgPeakList;
    ASSERT_EQ(G->rowCount(), 3);
    EXPECT_EQ(G->item(0, 1)->text(), QStringLiteral("Peak"));
    EXPECT_EQ(G->item(2, 0)->text(), QStringLiteral("2"));

    // Row 2 moves the cursor onto the second peak and the stripe to its edges.
    const int32_t v = PeakViewerGetHandle();
    ASSERT_TRUE(GraphViewerIsValid(v));
    EXPECT_EQ(GraphViewerGetNumGraph(v), 4);
    // The source is the active graph at first; a graph made active stays so.
    EXPECT_EQ(GraphViewerGetActiveGraph(v), 0);
    GraphViewerSetActiveGraph(v, 2);
    GraphViewerUpdateGraphs(v);
    EXPECT_EQ(GraphViewerGetActiveGraph(v), 2);
    GraphViewerSetActiveGraph(v, 0);
    GraphViewerAddStripe(v, 1, 2, QStringLiteral("s"), tArrPal{}, 0);
    GraphViewerGet(v)->SetActiveStripe(0);
    G->setCurrentCell(2, 0);
    EXPECT_EQ(GraphViewerGetCursorPosIndex(v, GraphViewerGetActiveCursor(v)), P[1].nPeakPos);
    EXPECT_DOUBLE_EQ(GraphViewerGetStripeMin(v, 0), P[1].dPeakLeft);
    EXPECT_DOUBLE_EQ(GraphViewerGetStripeMax(v, 0), P[1].dPeakRight);
    // The cursor on the first peak selects row 1.
    GraphViewerSetCursorPosByIndex(v, 0, P[0].nPeakPos);
    GraphViewerChangeActiveMarker(v);
    EXPECT_EQ(G->currentRow(), 1);
    EXPECT_EQ(PeakPickerFindPeakAt(PeakPickerGetBuffer(), 0, 0, 0), -1);

    // Precision 4.
    PeakDigitsPrec = 4;
    PeakPickerForm->PeakPickerFillTable();
    EXPECT_LE(G->item(1, 1)->text().section(QLatin1Char('.'), 1).size(), 4);
    PeakDigitsPrec = 2;
}

// The list's exports through the window's buttons: the workbook's one sheet
// "Peaks" holds the header the list shows over the peaks as numbers, and a
// later search with none leaves none of the earlier rows; the word
// processor's document (read by unrtf) then has the header alone.
TEST_F(PeakPickerTest, TheListGoesOutWithItsHeaderAndNumbers)
{
    testutil::TReportCatcher Caught;
    QStringList &Books = Caught.Books, &Docs = Caught.Docs;
    struct TEditorGone {
        ~TEditorGone() { TxtBuffDone(); }
    } EditorGone;
    const auto Sheet = [&Books] {
        return QString::fromUtf8(testutil::PythonRun(testutil::PyWorkbookTypes, {Books.last()}))
            .split('\n', Qt::SkipEmptyParts);
    };

    Make();
    PeakPickerOpen(b, 0, 0);
    ASSERT_EQ(PeakPickerPeaks().size(), 2u);
    QTableWidget *G = PeakPickerForm->sgPeakList;
    PeakPickerForm->btnCopyToExcel->setEnabled(true);
    PeakPickerForm->btnCopyToExcel->trigger();
    ASSERT_FALSE(Books.isEmpty());
    QStringList Got = Sheet();
    EXPECT_EQ(Got.value(0), "sheets Peaks");
    const QString Cols = QStringLiteral("ABCDEFGHIJ");
    for (int c = 0; c < 10; ++c) {
        EXPECT_TRUE(Got.contains(Cols[c] + QStringLiteral("1:s=") + G->item(0, c)->text()))
            << c << " in " << Got.join(' ').toStdString();
        for (int r = 1; r <= 2; ++r)
            EXPECT_TRUE(Got.contains(QStringLiteral("%1%2:n=%3").arg(Cols[c]).arg(r + 1).arg(
                QString::number(G->item(r, c)->text().toDouble(), 'g', 15))))
                << c << "," << r << " in " << Got.join(' ').toStdString();
    }

    SpcDataBuffFree(b);
    Make(true);
    PeakPickerOpen(b, 0, 0);
    ASSERT_EQ(G->rowCount(), 1);
    PeakPickerForm->btnCopyToExcel->trigger();
    Got = Sheet();
    EXPECT_TRUE(Got.contains("B1:s=Peak")) << Got.join(' ').toStdString();
    for (const QString &C : Got)
        EXPECT_FALSE(C.contains(QRegularExpression("^[A-J][23]:")))
            << "a row of the earlier search: " << C.toStdString();

    PeakPickerForm->btnCopyToWord->setEnabled(true);
    PeakPickerForm->btnCopyToWord->trigger();
    ASSERT_EQ(Docs.size(), 1);
    QProcess U;
    U.start("unrtf", {"--text", Docs[0]});
    ASSERT_TRUE(U.waitForFinished(20000));
    const QString Text = QString::fromUtf8(U.readAllStandardOutput());
    for (const char *W : {"Peaks", "Half W", "Integral", "Lorenz"})
        EXPECT_TRUE(Text.contains(W)) << W << " in " << Text.toStdString();
    // The header alone: no row of a peak nobody found.
    EXPECT_FALSE(Text.mid(Text.indexOf("Mix")).contains(QRegularExpression("[0-9]"))) << Text.toStdString();
}

// The order in which a window manager stacks top-level windows: a window
// shown or raised goes on top.
class TStackOrder : public QObject {
public:
    TStackOrder() { qApp->installEventFilter(this); }
    ~TStackOrder() override { qApp->removeEventFilter(this); }
    // True when A was put on top after B last was.
    bool Above(const QWidget *A, const QWidget *B) const
    {
        const auto a = std::find(Order.begin(), Order.end(), A), b = std::find(Order.begin(), Order.end(), B);
        return a != Order.end() && b != Order.end() && a > b;
    }

protected:
    bool eventFilter(QObject *O, QEvent *E) override
    {
        if ((E->type() == QEvent::Show || E->type() == QEvent::ZOrderChange) && O->isWidgetType() &&
            static_cast<QWidget *>(O)->isWindow()) {
            Order.erase(std::remove(Order.begin(), Order.end(), O), Order.end());
            Order.push_back(O);
        }
        return false;
    }

private:
    std::vector<const QObject *> Order;
};

// The table is what the user works in: it comes up over the "Graph PEAKS"
// window, on every opening, and at first beside it where the screen has room.
TEST_F(PeakPickerTest, TableComesUpOverTheGraphAndBesideIt)
{
    Make();
    TStackOrder Stack;
    PeakPickerOpen(b, 0, 0);
    ASSERT_TRUE(PeakPickerForm);
    QWidget *Graph = GraphViewerGetForm(PeakViewerGetHandle());
    ASSERT_TRUE(Graph);
    EXPECT_TRUE(PeakPickerForm->isVisible());
    EXPECT_TRUE(Graph->isVisible());
    EXPECT_TRUE(Stack.Above(PeakPickerForm, Graph));
    const QRect Table = PeakPickerForm->frameGeometry(), Plot = Graph->frameGeometry();
    const QRect Screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize Beside(Table.width() + Plot.width(), std::max(Table.height(), Plot.height())),
        Below(std::max(Table.width(), Plot.width()), Table.height() + Plot.height());
    if (Beside.boundedTo(Screen.size()) == Beside || Below.boundedTo(Screen.size()) == Below) {
        EXPECT_FALSE(Table.intersects(Plot));
    }

    // Opened again while both show, on another spectrum: the table again.
    Graph->raise();
    ASSERT_FALSE(Stack.Above(PeakPickerForm, Graph));
    PeakPickerOpen(b, 0, 0);
    EXPECT_TRUE(Stack.Above(PeakPickerForm, Graph));
    // A spectrum that does not exist brings nothing up.
    Graph->raise();
    PeakPickerOpen(b, 0, 5);
    EXPECT_FALSE(Stack.Above(PeakPickerForm, Graph));
}

// A search that finds no peak marks none and lists none: the header alone.
TEST_F(PeakPickerTest, SearchWithoutPeaksListsNoRow)
{
    Make();
    PeakPickerOpen(b, 0, 0);
    ASSERT_EQ(PeakPickerPeaks().size(), 2u);
    SpcDataBuffFree(b);
    Make(true);
    PeakPickerOpen(b, 0, 0);
    EXPECT_TRUE(PeakPickerPeaks().empty());
    EXPECT_TRUE(SpcMathListFlags(PeakPickerGetBuffer(), 0, 0, 0, SpcDataBuffGetSpcLen(PeakPickerGetBuffer(), 0, 0),
                                 SpcMrkAll)
                    .empty());
    QTableWidget *G = PeakPickerForm->sgPeakList;
    ASSERT_EQ(G->rowCount(), 1);
    EXPECT_EQ(G->item(0, 1)->text(), QStringLiteral("Peak"));
}

// "Visible Area" on a spectrum just opened is the whole new curve, not the
// part of the last spectrum that the graph was zoomed to.
TEST_F(PeakPickerTest, VisibleAreaOfANewSpectrumIsAllOfIt)
{
    Make();
    PeakPickerOpen(b, 0, 0);
    ASSERT_EQ(PeakPickerPeaks().size(), 2u);
    // The same peaks at X 1000 on: a profile in other units.
    int32_t s = -1;
    ASSERT_TRUE(SpcDataBuffCopySpc(b, 0, s, b, 0, 0));
    {
        const int32_t X = SpcDataBuffGetArr(b, 0, s, SDB_KIND_X);
        const TArrSession S(X, ArrSessionWrite);
        for (int32_t i = 0; i < 200; ++i)
            ArrPutDouble(X, i, 1000 + 0.5 * i);
    }
    const int32_t v = PeakViewerGetHandle();
    PeakPickerSetMode(PeakModeVisible);
    GraphViewerSetVisibleMinX(v, 10);
    GraphViewerSetVisibleMaxX(v, 20);
    PeakPickerOpen(b, 0, s);
    const std::vector<TPeakInfo> &P = PeakPickerPeaks();
    ASSERT_EQ(P.size(), 2u);
    EXPECT_NEAR(P[0].PeakParams.dbWaveLen, 1030, 0.5);
    EXPECT_NEAR(P[1].PeakParams.dbWaveLen, 1070, 0.5);
    EXPECT_EQ(GraphViewerGetVisibleMinX(v), 1000);
    EXPECT_EQ(GraphViewerGetVisibleMaxX(v), 1099.5);
}

// A mode without a range (all stripes, none drawn) searches nothing: rows,
// peaks, markers and trial curves stay, whether the levels or the smoothing
// changed (a changed smoothing is still drawn). A new spectrum drops the old
// spectrum's rows.
TEST_F(PeakPickerTest, ModeWithoutRangeKeepsTheResults)
{
    Make();
    PeakPickerOpen(b, 0, 0);
    ASSERT_EQ(PeakPickerPeaks().size(), 2u);
    QTableWidget *G = PeakPickerForm->sgPeakList;
    const int32_t pb = PeakPickerGetBuffer(), v = PeakViewerGetHandle();
    const auto Cells = [G] {
        QStringList T;
        for (int r = 0; r < G->rowCount(); ++r)
            for (int c = 0; c < G->columnCount(); ++c)
                T << (G->item(r, c) ? G->item(r, c)->text() : QString());
        return T.join(QLatin1Char('|')).toStdString();
    };
    const auto Values = [pb](int32_t Spc) {
        const TD1View V(SpcDataBuffGetArr(pb, 0, Spc, SDB_KIND_Y));
        std::vector<double> R;
        for (int32_t i = 0; i < V.Width(); ++i)
            R.push_back(V.At(i));
        return R;
    };
    const std::string Rows = Cells();
    const std::vector<int32_t> Marks = SpcMathListFlags(pb, 0, 0, 0, 200, SpcMrkAll);
    const std::vector<double> Gauss = Values(2), Lorentz = Values(3);
    const int32_t Second = PeakPickerPeaks()[1].nPeakPos;
    ASSERT_FALSE(Marks.empty());

    PeakPickerSetMode(PeakModeAllStripes);
    const std::vector<std::pair<const char *, std::function<void()>>> Searches = {
        {"levels as shown", [] { PeakPickerForm->PeakPickerApplyLevels(); }},
        {"new maximum", [] {
             PeakPickerForm->MaxLevelEdit->setText(QStringLiteral("5"));
             PeakPickerForm->PeakPickerApplyLevels();
         }},
        {"new smoothing", [] { PeakPickerSetSmoothCount(4); }},
    };
    for (const auto &[Name, Search] : Searches) {
        SCOPED_TRACE(Name);
        Search();
        EXPECT_EQ(Cells(), Rows);
        EXPECT_EQ(PeakPickerPeaks().size(), 2u);
        EXPECT_EQ(SpcMathListFlags(pb, 0, 0, 0, 200, SpcMrkAll), Marks);
        EXPECT_EQ(Values(2), Gauss);
        EXPECT_EQ(Values(3), Lorentz);
    }
    // The viewer draws the smoothing asked for, and the rows still select.
    const std::vector<double> Smooth = Values(1);
    const TViewerPointArr &Drawn = GraphViewerGet(v)->GraphArr[1].Points;
    ASSERT_EQ(Drawn.size(), Smooth.size());
    for (size_t i = 0; i < Smooth.size(); ++i)
        ASSERT_EQ(Drawn[i].dY, Smooth[i]) << i;
    G->setCurrentCell(2, 0);
    EXPECT_EQ(GraphViewerGetCursorPosIndex(v, GraphViewerGetActiveCursor(v)), Second);

    // Another spectrum opened in this mode: no rows of the last one.
    PeakPickerOpen(b, 0, 0);
    EXPECT_TRUE(PeakPickerPeaks().empty());
    EXPECT_EQ(G->rowCount(), 1);
    // With a stripe over the second peak the search runs again.
    GraphViewerAddStripe(v, 60, 80, QStringLiteral("s"), tArrPal{}, 0);
    PeakPickerForm->PeakPickerApplyLevels();
    ASSERT_EQ(PeakPickerPeaks().size(), 1u);
    EXPECT_NEAR(PeakPickerPeaks()[0].PeakParams.dbWaveLen, 70, 0.5);
}

TEST_F(PeakPickerTest, LevelBoxesTakeNumbersWithEitherSeparator)
{
    Make();
    PeakPickerOpen(b, 0, 0);
    QLineEdit *E = PeakPickerForm->MinLevelEdit;
    E->clear();
    QTest::keyClicks(E, QStringLiteral("-a1,5x"));
    EXPECT_EQ(E->text(), QStringLiteral("1,5"));
    PeakPickerForm->MaxLevelEdit->setText(QStringLiteral("20.5"));
    PeakPickerForm->PeakPickerApplyLevels();
    EXPECT_DOUBLE_EQ(PeakPickerGetMinLevel(), 1.5);
    EXPECT_DOUBLE_EQ(PeakPickerGetMaxLevel(), 20.5);
    // A text that is no number changes nothing.
    PeakPickerForm->MinLevelEdit->setText(QStringLiteral(","));
    PeakPickerForm->PeakPickerApplyLevels();
    EXPECT_DOUBLE_EQ(PeakPickerGetMinLevel(), 1.5);
}

// Find Peaks keeps the user's marker edits while the levels stay, also where
// the boxes show them rounded, and marks anew when they change (it used to
// keep the old markers whatever was typed).
TEST_F(PeakPickerTest, FindPeaksMarksAnewOnlyWhenTheLevelsChange)
{
    Make();
    struct TDigitsBack {
        int32_t Was = DigitsPrecision;
        ~TDigitsBack() { DigitsPrecision = Was; }
    } DigitsBack;
    DigitsPrecision = 0;
    PeakPickerOpen(b, 0, 0);
    QLineEdit *Max = PeakPickerForm->MaxLevelEdit;
    Max->setText(QStringLiteral("11.4"));
    PeakPickerForm->PeakPickerApplyLevels();
    ASSERT_EQ(PeakPickerPeaks().size(), 2u);
    EXPECT_EQ(Max->text(), QStringLiteral("11"));
    const int32_t v = PeakViewerGetHandle();
    GraphViewerSetActiveGraph(v, 0);
    GraphViewerSetCursorPosByIndex(v, GraphViewerGetActiveCursor(v), PeakPickerPeaks()[1].nPeakPos);
    GraphViewerClearMarker(v);
    PeakPickerForm->PeakPickerApplyLevels();
    EXPECT_EQ(PeakPickerPeaks().size(), 1u) << "the edit is kept while the levels stay";
    EXPECT_DOUBLE_EQ(PeakPickerGetMaxLevel(), 11.4);
    // Both peaks stand at 11: a maximum of 5 leaves none, then both return.
    Max->setText(QStringLiteral("5"));
    PeakPickerForm->PeakPickerApplyLevels();
    EXPECT_TRUE(PeakPickerPeaks().empty());
    Max->setText(QStringLiteral("12"));
    PeakPickerForm->PeakPickerApplyLevels();
    EXPECT_EQ(PeakPickerPeaks().size(), 2u);
}

TEST_F(PeakPickerTest, StripeBoundsAreNearestPointsInsideTheSource)
{
    Make();
    PeakPickerOpen(b, 0, 0);
    const int32_t v = PeakViewerGetHandle();
    GraphViewerAddStripe(v, -40, 30.2, QStringLiteral("s"), tArrPal{}, 0);
    GraphViewerGet(v)->SetActiveStripe(0);
    TPeakRangeArr R;
    PeakViewerGetRanges(PeakModeStripe, R);
    ASSERT_EQ(R.size(), 1u);
    EXPECT_EQ(R[0].nMin, 0);
    EXPECT_EQ(R[0].nMax, 60);
    PeakViewerGetRanges(PeakModeSpectra, R);
    EXPECT_EQ(R[0].nMax, 200);
    PeakViewerGetRanges(7, R);
    EXPECT_TRUE(R.empty());
}

TEST_F(PeakPickerTest, LevelButtonsTakeTheLevelStripeElseTheCursor)
{
    Make();
    PeakPickerOpen(b, 0, 0);
    const int32_t v = PeakViewerGetHandle();
    GraphViewerSetActiveGraph(v, 0);
    GraphViewerSetCursorPosByIndex(v, 0, 60);
    const auto Press = [](QLineEdit *E) {
        for (QAction *A : E->actions())
            if (A->objectName().startsWith(QLatin1String("btnSet")))
                A->trigger();
    };
    QLineEdit *Min = PeakPickerForm->MinLevelEdit, *Max = PeakPickerForm->MaxLevelEdit;
    Press(Min);
    EXPECT_EQ(Min->text(), QStringLiteral("11.00"));
    // A vertical stripe is no level stripe; a horizontal one is, active or not.
    GraphViewerAddStripe(v, 10, 20, QStringLiteral("x"), tArrPal{}, 0);
    GraphViewerAddStripe(v, 2.5, 7.25, QStringLiteral("y"), tArrPal{}, 1);
    GraphViewerGet(v)->SetActiveStripe(0);
    Press(Min);
    Press(Max);
    EXPECT_EQ(Min->text(), QStringLiteral("2.50"));
    EXPECT_EQ(Max->text(), QStringLiteral("7.25"));
}

TEST_F(PeakPickerTest, PrintAddsTheTableToAPreviewOfOneGraph)
{
    Make();
    PeakPickerOpen(b, 0, 0);
    PrintObject = std::make_unique<TPrintObject>();
    GraphViewerPrinterInstalledHook = [] { return true; };
    testutil::TMessageCatcher Catcher;
    PeakPickerForm->btnSendToPrint->trigger();
    const int32_t v = PeakViewerGetHandle();
    GraphViewerPrintObject(v, false);
    PeakPickerForm->btnSendToPrint->trigger();
    const TStrGridTable *T = PrintObject->GetStrGridTable(0);
    ASSERT_NE(T, nullptr);
    EXPECT_EQ(T->StrArray[0][0], QStringLiteral("Peaks"));
    EXPECT_EQ(T->nLenY, 4);
    EXPECT_EQ(T->StrArray[1][1], QStringLiteral("Peak"));
    GraphViewerPrintObject(v, true);
    PeakPickerForm->btnSendToPrint->trigger();
    EXPECT_EQ(Catcher.Messages, (QStringList{"PrintPreview for peaks not found!",
                                             "Peaks List must be applied to single graph!"}));
    PrintObject->HidePreview();
    PrintObject.reset();
    GraphViewerPrinterInstalledHook = nullptr;
}

} // namespace
