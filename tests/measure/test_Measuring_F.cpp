// The Measurement window offscreen: the main window's command shows it with
// the active Line's rows, typed values move the Line, the Statistics group
// counts the pixels when it is opened, and the Summary page lists the tools of
// the selected images.
#include "EventRecorder.h"
#include "PdfText.h"
#include "TestUtil.h"
#include "PythonRun.h"
#include "TestBuffers.h"

#include "app/Main_U.h"
#include "core/Array_L.h"
#include "core/Events_H.h"
#include "core/Metric_H.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgMetric_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "measure/MeasureParams_L.h"
#include "measure/Measuring_F.h"
#include "platform/Messages.h"
#include "print/Spreadsheet_L.h"
#include "print/TxtBuff_L.h"
#include "services/PropEditor.h"
#include "services/Service_L_Ctrl.h"
#include "services/VarEditBox.h"
#include "tools/ImgTool_L.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QScopeGuard>
#include <QtCore/QStandardPaths>
#include <QtGui/QClipboard>
#include <QtPrintSupport/QPrinter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QTreeWidget>
#include <gtest/gtest.h>

#include <map>

using namespace testutil;

namespace {

// Delivers the posted events first and then lets Qt process what is pending, so that work the
// window put off is done before a test looks at it.
void Pump()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Each test gets three calibrated images and one Line on the first, running from (10, 10) to (13,
// 14) and so 5 nm long. Tests change tools through the buffer or with real keys and clicks, then
// read the window back through its grid, its tables or the files it writes.
class MeasuringWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        Events.Attach();
        SavedUnit = DefMetricUnit;
        SavedBuff = ActImgBuff;
        SavedByColor = MeasureParams.bSummaryByColor;
        B = Buffers.New(QStringLiteral("MEAS"), 3, 100, 80, itWord);
        ActImgBuff = B;
        // One flag per tool type, all on, so no type is left out of the window; the export test
        // narrows this to three types.
        B->VisBtnToolsWnd.fill(true);
        for (int32_t i = 0; i < 3; ++i) {
            const int32_t H = ImgGetDataHandle(B, i);
            TArrSession S(H, ArrSessionWrite);
            auto *P = static_cast<uint16_t *>(ArrGetData(H));
            // Image i holds the value i + 2 throughout, so sums on the first image are twice the
            // pixel count.
            for (int32_t k = 0; k < 100 * 80; ++k)
                P[k] = uint16_t(i + 2);
        }
        // 1 nm per pixel.
        DefMetricUnit = 3;
        // At 1e-6 in unit 3 a pixel is 1 nm, so lengths in nm have the same numbers as the pixel
        // coordinates.
        for (int32_t i = 0; i < 3; ++i) {
            ImgSetUnitX(B, i, 3);
            ImgSetPixelSizeX(B, i, 1e-6);
            ImgSetPixelSizeY(B, i, 1e-6);
        }
        Line = Tool(0, ttLine, {{10, 10}, {13, 14}});
    }
    void TearDown() override
    {
        // The window is taken down first, while the rows and the active image it shows are still
        // in place.
        MeasuringFormDone();
        MeasureRowList.clear();
        DefMetricUnit = SavedUnit;
        ActImgBuff = SavedBuff;
        MeasureParams.bSummaryByColor = SavedByColor;
        MeasureInitParamTable();
        Events.Delivered();
    }

    // Creates a tool and makes it the one the window reports: its type becomes the image's current
    // type, and the tool is activated and made visible. The last call on an image therefore
    // decides its active tool. An empty point list keeps the points the tool was created with.
    int32_t Tool(int32_t Img, int32_t Type, std::initializer_list<TDoublePoint> Points)
    {
        const int32_t T = ImgToolCreate(B, Img, Type, -1);
        int32_t k = 0;
        for (const TDoublePoint &P : Points)
            ImgToolSetDblPoint(B, Img, T, k++, P.X, P.Y);
        ImgSlot(B, Img).OprHdrImg.CurrTypeTool = Type;
        ImgToolActivate(B, Img, T);
        ImgToolSetVisible(B, Img, T, true);
        return T;
    }
    // Opens the window the way the program does, through the main window's command, and pumps so
    // that the rows are there on return. G(), RowOf and the helpers that read the page need this
    // call first, as they use MeasuringForm directly.
    TMeasuringForm &Show()
    {
        EXPECT_TRUE(MainCommand(EvtCmdShowMeasurement, EvtBufPrm(B), ttLine, -1, 0, 0, 0, 0));
        Pump();
        EXPECT_TRUE(MeasuringForm && MeasuringForm->isVisible());
        return *MeasuringForm;
    }
    QTableWidget *G() const { return MeasuringForm->Grid()->Grid(); }
    // Goes from the identifier to the position in the variable list and from there to the grid
    // row, since group headings and closed groups make the two differ. Returns -1 for an unknown
    // identifier.
    int32_t RowOf(const QString &Ident) const
    {
        const TPropEditor &PE = *MeasuringForm->Grid();
        for (int32_t i = 0; i < PE.VarList().Count(); ++i)
            if (PE.VarList().Get(i)->GetIdent() == Ident)
                return PE.Tree().GetGridID(i);
        return -1;
    }
    // Types Text into the value cell of row Ident with real keys.
    void TypeInto(const QString &Ident, const QString &Text)
    {
        // The ASSERTs leave just this helper, not the test that called it.
        const int32_t R = RowOf(Ident);
        ASSERT_GE(R, 0) << Ident.toStdString();
        // The cell must be scrolled into view, or the click computed from its rectangle would miss
        // the viewport.
        G()->scrollTo(G()->model()->index(R, 1));
        QTest::mouseClick(G()->viewport(), Qt::LeftButton, {}, G()->visualRect(G()->model()->index(R, 1)).center());
        // The variable has an editor once its cell is clicked, so it is fetched after the click.
        auto Var = std::dynamic_pointer_cast<TVarDouble>(MeasuringForm->Grid()->GetObjVariable(Ident));
        ASSERT_TRUE(Var && Var->Editor());
        // Selecting all makes the keys replace the old value instead of adding to it; Return then
        // commits the new one.
        Var->Editor()->selectAll();
        QTest::keyClicks(Var->Editor(), Text);
        QTest::keyClick(Var->Editor(), Qt::Key_Return);
        Pump();
    }
    // The report of the page as rows of cells.
    std::vector<QStringList> ActiveRows()
    {
        TStrGridTable T;
        EXPECT_TRUE(MeasureBuildActiveTable(T));
        std::vector<QStringList> Rows(size_t(T.nLenY));
        // The table is stored column first, so the indexes swap here to give rows.
        for (int32_t r = 0; r < T.nLenY; ++r)
            for (int32_t c = 0; c < T.nLenX; ++c)
                Rows[size_t(r)] << T.StrArray[size_t(c)][size_t(r)];
        return Rows;
    }
    // Returns the first row whose first cell is Caption, or an empty list. Reading value(1) of an
    // empty list gives an empty text, so a missing row fails a comparison and does not crash.
    QStringList RowNamed(const QString &Caption)
    {
        for (const QStringList &R : ActiveRows())
            if (R.value(0) == Caption)
                return R;
        return {};
    }
    // The clipboard's text read by Python's csv: each row's cells joined by '|'.
    static QStringList ClipboardRows()
    {
        // Going through a separate csv reader checks the tabs and the quoting as another program
        // would see them. Empty lines are dropped.
        return QString::fromUtf8(PythonRun("import csv, sys\nfor r in csv.reader(sys.stdin, delimiter='\\t'): "
                                           "print('|'.join(r))",
                                           {}, QApplication::clipboard()->text().toUtf8()))
            .split('\n', Qt::SkipEmptyParts);
    }
    // The page shown sent to the spreadsheet: the workbook it wrote.
    static QString SendToSpreadsheet()
    {
        // The two hooks stand in for an installed spreadsheet program: one says it is there, the
        // other takes the path of the file to open. The result is empty if no file was opened.
        const auto SavedInstalled = ExcelInstalledHook;
        const auto SavedOpen = ExcelOpenFileHook;
        QString Opened;
        ExcelInstalledHook = [] { return true; };
        ExcelOpenFileHook = [&Opened](const QString &File) {
            Opened = File;
            return true;
        };
        // The action is disabled where no spreadsheet is installed, and a disabled action ignores
        // trigger().
        MeasuringForm->actSendToExcel->setEnabled(true);
        MeasuringForm->actSendToExcel->trigger();
        ExcelQuit();
        // The open hook refers to the local Opened, so it must be replaced before this function
        // returns.
        ExcelInstalledHook = SavedInstalled;
        ExcelOpenFileHook = SavedOpen;
        return Opened;
    }
    TDoublePoint P(int32_t Img, int32_t T, int32_t k)
    {
        TDoublePoint R;
        ImgToolGetDblPoint(B, Img, T, k, R);
        return R;
    }

    TEventRecorder Events;
    TTestBuffers Buffers{Events};
    PImgBuffer B = nullptr;
    PImgBuffer SavedBuff = nullptr;
    int32_t SavedUnit = 0;
    bool SavedByColor = false;
    int32_t Line = -1;
};

TEST_F(MeasuringWindow, TheCommandShowsTheLineAndTypedLengthsMoveIt)
{
    TMeasuringForm &F = Show();
    // A closed group lists no rows, so Length and X1 can be read only with their groups open.
    F.Grid()->OpenAllGroup();
    EXPECT_EQ(F.windowTitle(), "Measurement: MEAS [1] - " + ImgGetName(B, 0));
    EXPECT_EQ(F.stNameTool->text(), "MEAS " + ImgGetName(B, 0) + " " + ImgToolTypeName(ttLine) + " [1]");
    EXPECT_TRUE(F.Grid()->IsShowMode("Measure.Length"));
    EXPECT_FALSE(F.Grid()->IsShowMode("Measure.Radius"));
    EXPECT_EQ(RowNamed("Length"), (QStringList{"Length", "5", "nm"}));
    EXPECT_EQ(RowNamed("X1"), (QStringList{"X1", "13", "nm"}));
    EXPECT_EQ(ActiveRows().at(0).value(0), "Measurement of " + F.stNameTool->text());

    Events.Delivered();
    // Length 0 is a valid entry: the second end moves onto the first.
    TypeInto("Measure.Length", "0");
    EXPECT_EQ(P(0, Line, 1), P(0, Line, 0)) << "length 0 puts P1 on P0";
    // The edit must queue a tools-changed event addressed to no window in particular, so that each
    // listener learns of it.
    bool Announced = false;
    for (const TRecEvent &E : Events.Queued())
        Announced |= E.Id == EvtBufToolsChanged && E.P2 == 0 && !E.Window;
    EXPECT_TRUE(Announced) << "the tool lists and windows follow";

    // The second Line makes sure that the edit goes to the active tool and not to the newest one.
    // The first Line is then set to run from (10, 10) to (20, 10), length 10.
    Tool(0, ttLine, {}); // a second Line, made active below
    ImgToolActivate(B, 0, Line);
    ImgToolSetDblPoint(B, 0, Line, 1, 20, 10);
    MeasureUpdateActive();
    EXPECT_EQ(RowNamed("Length").value(1), "10");
    TypeInto("Measure.Length", "1000000000");
    // A refused value must leave both the tool and the cell as they were; checking one alone would
    // miss a page that shows a length the tool does not have.
    EXPECT_EQ(P(0, Line, 1), TDoublePoint(20, 10)) << "1e9 is refused";
    EXPECT_EQ(RowNamed("Length").value(1), "10") << "and the old value shown again";
}

// A round Blob has one radius: its B row shows only for the oval sub-type.
TEST_F(MeasuringWindow, ABlobShowsItsSecondRadiusByItsSubType)
{
    TMeasuringForm &F = Show();
    const int32_t Blob = Tool(0, ttBlob, {{40, 40}, {50, 40}, {40, 45}});
    // Going back to 0 checks that the row is hidden again, not just that it can appear.
    for (const int32_t Sub : {0, 1, 0}) {
        ImgToolSetSubType(B, 0, Blob, Sub);
        MeasureUpdateEditor();
        EXPECT_EQ(F.Grid()->IsShowMode("Measure.B"), Sub != 0) << Sub;
    }
    // Changing the current type is enough here; the editor takes its rows from that type without
    // another tool being activated.
    ImgSlot(B, 0).OprHdrImg.CurrTypeTool = ttLine;
    MeasureUpdateEditor();
    EXPECT_FALSE(F.Grid()->IsShowMode("Measure.B")) << "a Line has no B row";
}

TEST_F(MeasuringWindow, OpeningStatisticsCountsThePixels)
{
    TMeasuringForm &F = Show();
    EXPECT_TRUE(RowNamed("Sum").isEmpty()) << "a closed group lists no rows";
    TPropEditor &PE = *F.Grid();
    // The group's identifier gives its index in the table, and that gives the grid row of its
    // heading.
    const int32_t Row = PE.Tree().GetGrigIDByTableIndex(PE.Tree().GetTableIndexByGroupIdent("Measure.Stat"));
    ASSERT_GE(Row, 0);
    G()->setCurrentCell(Row, 0);
    G()->setFocus();
    // Return on a heading opens the group, and the pixels are counted as part of that.
    QTest::keyClick(G(), Qt::Key_Return);
    Pump();
    EXPECT_TRUE(PE.IsGroupOpened("Measure.Stat"));
    EXPECT_EQ(MeasureStatOpen, -1);
    // The line from (10, 10) to (13, 14) covers 5 pixels of 2.
    EXPECT_EQ(RowNamed("Sum").value(1), "10");
    // The sum 10 over 5 pixels gives the mean 2.
    EXPECT_EQ(RowNamed("Mean").value(1), "2");
    EXPECT_EQ(RowNamed("Sum Quota").value(2), "%");
}

// A Sum beyond the digits the page shows whole shows with an exponent; sent
// to the spreadsheet it is a number cell of the same digits, as are the
// values beside it.
TEST_F(MeasuringWindow, ASumShownWithAnExponentIsANumberInTheWorkbook)
{
    {
        // The inner block ends the write session before the window reads the pixels.
        const int32_t H = ImgGetDataHandle(B, 0);
        TArrSession S(H, ArrSessionWrite);
        auto *P = static_cast<uint16_t *>(ArrGetData(H));
        for (int32_t k = 0; k < 100 * 80; ++k)
            P[k] = 60001;
    }
    TMeasuringForm &F = Show();
    // The Rectangle from (0, 0) to (99, 79) covers all 8000 pixels, so the sum is 60001 x 8000 =
    // 480008000.
    Tool(0, ttRectangle, {{0, 0}, {99, 79}});
    // The window was opened on the Line; this makes it take the new Rectangle.
    MeasureUpdateActive();
    TPropEditor &PE = *F.Grid();
    G()->setCurrentCell(PE.Tree().GetGrigIDByTableIndex(PE.Tree().GetTableIndexByGroupIdent("Measure.Stat")), 0);
    G()->setFocus();
    QTest::keyClick(G(), Qt::Key_Return);
    Pump();
    const QString Sum = RowNamed("Sum").value(1);
    // The test makes sense only if the page really shows an exponent, so it stops here otherwise.
    ASSERT_TRUE(Sum.contains('E')) << Sum.toStdString();
    const QString Book = SendToSpreadsheet();
    ASSERT_FALSE(Book.isEmpty());
    const QStringList Types =
        QString::fromUtf8(PythonRun(PyWorkbookTypes, {Book})).split('\n', Qt::SkipEmptyParts);
    const qsizetype At = Types.indexOf(QRegularExpression("^A[0-9]+:s=Sum$"));
    ASSERT_GE(At, 0) << Types.join(' ').toStdString();
    // A line reads like "A12:s=Sum"; the part between the column letter and the colon, "12", is
    // the row in which the value must stand in column B.
    const QString Row = Types[At].mid(1, Types[At].indexOf(':') - 1);
    // The cell holds the number 480008000, and the exponent is left to its number format. A text
    // such as 4.80008E+8 would not match.
    EXPECT_TRUE(Types.contains("B" + Row + ":n=" + QString::number(60001.0 * 8000, 'g', 15) + " 0.00000E-0"))
        << Sum.toStdString() << " in " << Types.join(' ').toStdString();
    // Each pixel is 60001, so mean and maximum are too; they are short enough to be plain numbers
    // without a format of their own.
    for (const char *Name : {"Mean", "Max"}) {
        const qsizetype R = Types.indexOf(QRegularExpression(QStringLiteral("^A[0-9]+:s=%1$").arg(Name)));
        ASSERT_GE(R, 0) << Name;
        EXPECT_TRUE(Types.contains("B" + Types[R].mid(1, Types[R].indexOf(':') - 1) + ":n=60001")) << Name;
    }
}

TEST_F(MeasuringWindow, TheSummaryListsTheSelectedImagesInOrderAndByColour)
{
    // The third image gets its tool before the second, so a list in order of creation would fail
    // the order check below.
    Tool(2, ttRectangle, {{10, 10}, {19, 19}});
    Tool(1, ttCircle, {{50, 40}});
    ImgToolSetParam(B, 1, ImgToolGetCurrIndex(B, 1), 0, 5);
    for (int32_t i = 0; i < 3; ++i)
        ImgSetSelected(B, i, true);
    TMeasuringForm &F = Show();
    // The Summary page has to be in front; switching to it and pumping fills the list and changes
    // the title from one image to the selection.
    F.pgMeasure->setCurrentWidget(F.tsSummary);
    Pump();
    EXPECT_EQ(F.windowTitle(), "Measurement: MEAS [Selected images (3)]");
    QTreeWidget *L = F.lvSummary;
    ASSERT_GE(L->columnCount(), 3);
    EXPECT_EQ(L->headerItem()->text(0), "Image");
    EXPECT_EQ(L->headerItem()->text(1), "Tool");
    // Every visible tool (the Cursor each image has too), image by image.
    QStringList Images;
    for (int i = 0; i < L->topLevelItemCount(); ++i)
        Images << L->topLevelItem(i)->text(0);
    QStringList Sorted = Images;
    // Sorts by where each name first appears. The result equals the list only if the rows of each
    // image stand together: a, b, a would sort to a, a, b and differ.
    std::stable_sort(Sorted.begin(), Sorted.end(), [&](const QString &A, const QString &C) {
        return Images.indexOf(A) < Images.indexOf(C);
    });
    EXPECT_EQ(Images, Sorted);
    EXPECT_EQ(Images.first(), ImgGetName(B, 0));
    EXPECT_EQ(Images.last(), ImgGetName(B, 2));
    QStringList Tools;
    for (int i = 0; i < L->topLevelItemCount(); ++i)
        Tools << L->topLevelItem(i)->text(1);
    EXPECT_TRUE(Tools.contains(ImgToolTypeName(ttLine)));
    EXPECT_TRUE(Tools.contains(ImgToolTypeName(ttCircle)));
    EXPECT_TRUE(Tools.contains(ImgToolTypeName(ttRectangle)));

    // Ctrl+C copies the summary table: Python's csv reads one row per tool.
    QApplication::clipboard()->clear();
    L->setFocus();
    QTest::keyClick(L, Qt::Key_C, Qt::ControlModifier);
    Pump();
    const QString Text = QApplication::clipboard()->text();
    const QStringList Csv = ClipboardRows();
    int32_t ToolRows = 0;
    // Adds one for each row that names one of the three types. The heading and the Cursor rows add
    // nothing, so the total must be 3.
    for (const QString &R : Csv)
        ToolRows += R.contains(ImgToolTypeName(ttRectangle)) || R.contains(ImgToolTypeName(ttCircle)) ||
                    R.contains(ImgToolTypeName(ttLine));
    EXPECT_EQ(ToolRows, 3) << Text.toStdString();

    // By colour: one item per colour of the area tools, counted.
    F.chbxSummaryByColor->click();
    Pump();
    EXPECT_TRUE(MeasureParams.bSummaryByColor);
    ASSERT_EQ(L->columnCount(), 4);
    int32_t Counted = 0;
    // The third column holds the count per colour. Its total does not depend on whether the two
    // area tools share a colour.
    for (int i = 0; i < L->topLevelItemCount(); ++i)
        Counted += L->topLevelItem(i)->text(2).toInt();
    EXPECT_EQ(Counted, 2) << "the Rectangle and the Circle; a Line is not counted";
}

TEST_F(MeasuringWindow, WhileTheProgramIsBusyTheSummaryOnlyMarksItsRows)
{
    TMeasuringForm &F = Show();
    F.pgMeasure->setCurrentWidget(F.tsSummary);
    Pump();
    // Lists everything once while the program is idle, so that Before is a settled state to
    // compare with.
    MeasureUpdateSummary(false);
    QTreeWidget *L = F.lvSummary;
    // Flattens all cells, row by row, so any changed text or added row shows as a difference.
    const auto Texts = [L] {
        QStringList T;
        for (int i = 0; i < L->topLevelItemCount(); ++i)
            for (int c = 0; c < L->columnCount(); ++c)
                T << L->topLevelItem(i)->text(c);
        return T;
    };
    const QStringList Before = Texts();
    const int N = L->topLevelItemCount();
    // An ASSERT can leave the test early; the guard clears the flag even then, or the tests that
    // follow would run as if busy.
    const auto Idle = qScopeGuard([] { ImgBusyFlag = 0; });

    ImgBusyFlag = 1;
    // A moved Line and a new Rectangle: the Line's row is marked, nothing is listed.
    ImgToolSetDblPoint(B, 0, Line, 1, 40, 50);
    MeasureUpdateToolRow(B, 0, Line);
    const int32_t Rect = Tool(0, ttRectangle, {{10, 10}, {19, 19}});
    MeasureUpdateToolRow(B, 0, Rect);
    // Even a direct request to refresh the whole summary must leave the list alone while the flag
    // is set.
    MeasureUpdateSummary(true);
    EXPECT_EQ(Texts(), Before);
    // Rows are looked up by the tool's UID and not by its index in the image. A result below 0
    // means there is no row.
    const int32_t Row = MeasureFindRow(B, 0, int32_t(ImgToolGetUID(B, 0, Line)));
    ASSERT_GE(Row, 0);
    // The mark is what remains of the change: the row still shows the old length, and bNeedUpdate
    // says it is out of date.
    EXPECT_TRUE(MeasureRowList[size_t(Row)].bNeedUpdate);
    EXPECT_TRUE(MeasureRowList[size_t(Row)].bVisTool);
    EXPECT_LT(MeasureFindRow(B, 0, int32_t(ImgToolGetUID(B, 0, Rect))), 0);

    // Busy no more: the next refresh lists both as they are now.
    ImgBusyFlag = 0;
    MeasureUpdateSummary(false);
    // One more item for the Rectangle. The Line keeps its row, now with its new length and without
    // the mark.
    EXPECT_EQ(L->topLevelItemCount(), N + 1);
    EXPECT_NE(Texts(), Before);
    EXPECT_FALSE(MeasureRowList[size_t(MeasureFindRow(B, 0, int32_t(ImgToolGetUID(B, 0, Line))))].bNeedUpdate);
}

TEST_F(MeasuringWindow, TheSummaryGoesToTheClipboardAndTheSpreadsheetAsThePageShowsIt)
{
    Tool(1, ttCircle, {{50, 40}});
    ImgToolSetParam(B, 1, ImgToolGetCurrIndex(B, 1), 0, 5);
    const int32_t R = Tool(2, ttRectangle, {{10, 10}, {19, 19}});
    // Parameters 0 and 1 set to 10 give the area 100. The Circle above with 5 gives 25 pi = 78.54,
    // and the Line below runs from (0, 0) to (6, 8), length 10.
    ImgToolSetParam(B, 2, R, 0, 10);
    ImgToolSetParam(B, 2, R, 1, 10);
    Tool(2, ttLine, {{0, 0}, {6, 8}});
    // The page and the reports both take the Lines, Rectangles and Circles.
    B->VisBtnToolsWnd.fill(false);
    for (int32_t i = 0; i < 3; ++i) {
        ImgSetSelected(B, i, true);
        ImgSetBkgVisTools(B, i, true);
        for (const int32_t T : {ttLine, ttRectangle, ttCircle}) {
            ImgSetToolBkgVisible(B, i, T, true);
            B->VisBtnToolsWnd[size_t(T)] = true;
        }
        // Each image has a Cursor, which would add three rows to the four expected.
        ImgSetToolBkgVisible(B, i, ttCursor, false);
    }
    // Clearing all the keys first leaves exactly the five columns named next, whatever the
    // defaults are.
    for (const char *K : MeasureSummaryKeys)
        MeasureSetSummaryParam(QString::fromLatin1(K), false);
    for (const char *K : {"<$Image$>", "<$Tool$>", "<$N$>", "<$Length$>", "<$Area$>"})
        MeasureSetSummaryParam(QString::fromLatin1(K), true);
    // With captions copied, the exports start with the same heading line as the page; with the
    // statistics off, no further lines follow the tools.
    MeasureSetCopyCaptions(true);
    MeasureSetCalcStatistic(false);

    TMeasuringForm &F = Show();
    F.pgMeasure->setCurrentWidget(F.tsSummary);
    Pump();
    QTreeWidget *L = F.lvSummary;
    ASSERT_EQ(L->columnCount(), 5);
    ASSERT_EQ(L->topLevelItemCount(), 4);
    // Page holds the heading and the items as lines joined by '|'. Clipboard and workbook are
    // brought to the same form, so all three compare as text.
    QStringList Page;
    QStringList Cells;
    for (int c = 0; c < L->columnCount(); ++c)
        Cells << L->headerItem()->text(c);
    Page << Cells.join('|');
    for (int i = 0; i < L->topLevelItemCount(); ++i) {
        Cells.clear();
        for (int c = 0; c < L->columnCount(); ++c)
            Cells << L->topLevelItem(i)->text(c);
        Page << Cells.join('|');
    }
    const QString N0 = ImgGetName(B, 0), N1 = ImgGetName(B, 1), N2 = ImgGetName(B, 2);
    // A Line has no area: its cell stays empty.
    const QStringList Expected = {"Image|Tool|N|Length|Area", N0 + "|" + ImgToolTypeName(ttLine) + "|1|5|",
                                  N1 + "|" + ImgToolTypeName(ttCircle) + "|1||78.54",
                                  N2 + "|" + ImgToolTypeName(ttLine) + "|1|10|",
                                  N2 + "|" + ImgToolTypeName(ttRectangle) + "|1||100"};
    // In the third image the Line comes before the Rectangle although it was created after it:
    // within an image, the order is not that of creation.
    EXPECT_EQ(Page.join('\n').toStdString(), Expected.join('\n').toStdString());

    // Ctrl+C: Python's csv reads the page's rows.
    QApplication::clipboard()->clear();
    L->setFocus();
    QTest::keyClick(L, Qt::Key_C, Qt::ControlModifier);
    Pump();
    const QStringList Csv = ClipboardRows();
    EXPECT_EQ(Csv.join('\n').toStdString(), Page.join('\n').toStdString());

    // The spreadsheet: zipfile and xml.etree read the same rows.
    const QString Book = SendToSpreadsheet();
    ASSERT_FALSE(Book.isEmpty());
    // The map is ordered by row number, so the rows come out in sheet order whatever order the
    // cells are read in.
    std::map<int, QStringList> Sheet;
    for (const QString &Cell : QString::fromUtf8(PythonRun(PyWorkbookCells, {Book})).split('\n', Qt::SkipEmptyParts)) {
        const qsizetype Eq = Cell.indexOf('=');
        // A cell line needs at least a letter and a digit before the '=', as in "A1=Image";
        // anything shorter is no cell.
        if (Eq < 2)
            continue;
        QStringList &Row = Sheet[Cell.mid(1, Eq - 1).toInt()];
        // Empty cells may be absent from the output. Padding the row to the page's width keeps its
        // separators, so a Line without an area still ends in '|'.
        while (Row.size() < L->columnCount())
            Row << QString();
        // The column comes from a single letter, A being 0, which is enough for the five columns
        // here.
        Row[Cell[0].unicode() - 'A'] = Cell.mid(Eq + 1);
    }
    QStringList Workbook;
    for (const auto &[R, Row] : Sheet)
        Workbook << Row.join('|');
    EXPECT_EQ(Workbook.join('\n').toStdString(), Page.join('\n').toStdString());
    // On the workbook's one sheet, the names as texts and the values as
    // numbers a spreadsheet can sum.
    const QStringList Types =
        QString::fromUtf8(PythonRun(PyWorkbookTypes, {Book})).split('\n', Qt::SkipEmptyParts);
    // The second part of each entry tells the type: s is a text and n a number. Row 1 is the
    // heading, so the first Line is in row 2.
    for (const char *Cell : {"sheets Sheet1", "A1:s=Image", "C1:s=N", "E1:s=Area", "C2:n=1", "D2:n=5",
                             "E3:n=78.54", "D4:n=10", "E5:n=100"})
        EXPECT_TRUE(Types.contains(QString::fromLatin1(Cell))) << Cell << " in " << Types.join(' ').toStdString();
}

TEST_F(MeasuringWindow, ToolBarMenuAndStayOnTop)
{
    TMeasuringForm &F = Show();
    // Without the test hooks, the action follows whether a spreadsheet is really installed, so
    // this holds on either kind of machine.
    EXPECT_EQ(F.actSendToExcel->isEnabled(), ExcelIsInstalled());
    EXPECT_TRUE(F.actCopyToClipbrd->isEnabled());
    // The menu text names what the next click will do, so it says "Show" while the bar is hidden.
    F.Showtoolbar1->trigger();
    EXPECT_FALSE(F.ToolBar1->isVisibleTo(&F));
    EXPECT_EQ(F.Showtoolbar1->text(), "Show tool bar");
    F.Showtoolbar1->trigger();
    EXPECT_TRUE(F.ToolBar1->isVisibleTo(&F));
    EXPECT_EQ(F.Showtoolbar1->text(), "Hide tool bar");
    EXPECT_FALSE(F.OnTop());
    // Stay on top is a command of the window's system menu, so it is sent as a system command and
    // not as a menu action.
    ASSERT_TRUE(PlatSendMessage(&F, WM_SYSCOMMAND, SvcStayOnTopCmd, 0));
    EXPECT_TRUE(F.OnTop());
    F.close();
    // Closing hides the window and leaves the form in existence, which is why F can still be
    // asked.
    EXPECT_FALSE(F.isVisible());
}

} // namespace

namespace {


TEST_F(MeasuringWindow, TheActivePageGoesToEveryTarget)
{
    // The hooks are global, so the values found here are put back once the last target is done.
    const auto SavedWord = TxtBuffWordInstalledHook;
    const auto SavedOpen = TxtBuffOpenDocumentHook;
    const auto SavedPrinter = TxtBuffPrinterHook;
    TMeasuringForm &F = Show();
    TPropEditor &PE = *F.Grid();
    // Sets one group open and one closed, since the clipboard and the spreadsheet differ in how
    // they treat a closed group.
    PE.OpenGroup("Measure.Coordinates");
    PE.CloseGroup("Measure.Dimension");

    // The clipboard, read by Python's csv: the title, the open group's
    // heading and rows, no heading of a closed group.
    QApplication::clipboard()->clear();
    G()->setFocus();
    // Ctrl+Insert copies from the grid, which must have the focus to get the key.
    QTest::keyClick(G(), Qt::Key_Insert, Qt::ControlModifier);
    Pump();
    const QStringList Rows = ClipboardRows();
    // The rows are indexed directly below, so a short result has to end the test here.
    ASSERT_GE(Rows.size(), 3);
    // The title and the headings fill one cell.
    EXPECT_EQ(Rows[0], "Measurement of " + F.stNameTool->text());
    EXPECT_EQ(Rows[1], "Coordinates");
    EXPECT_TRUE(Rows.contains("X1|13|nm"));
    EXPECT_FALSE(Rows.contains("Dimensions")) << "a closed group's heading is left out";
    // Ctrl with Shift copies nothing here.
    QApplication::clipboard()->clear();
    QTest::keyClick(G(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    Pump();
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());

    // The word processor's RTF, read by unrtf.
    QStringList Docs;
    // As for the spreadsheet, the hooks play the installed program and collect the document's
    // path, so no word processor starts.
    TxtBuffWordInstalledHook = [] { return true; };
    TxtBuffOpenDocumentHook = [&Docs](const QString &File) {
        Docs << File;
        return true;
    };
    F.actSendToWord->setEnabled(true);
    F.actSendToWord->trigger();
    ASSERT_EQ(Docs.size(), 1);
    QProcess U;
    // A separate converter reads the file, so the RTF has to be well formed enough for another
    // program, not just contain the words.
    U.start("unrtf", {"--text", Docs[0]});
    ASSERT_TRUE(U.waitForFinished(20000));
    const QString Text = QString::fromUtf8(U.readAllStandardOutput());
    for (const char *W : {"Measurement of", "Coordinates", "X1", "13", "nm"})
        EXPECT_TRUE(Text.contains(W)) << W << " in " << Text.toStdString();
    EXPECT_TRUE(F.actSendToWord->isEnabled()) << "enabled again after the work";

    // The spreadsheet keeps the headings of closed groups too.
    const QString Book = SendToSpreadsheet();
    ASSERT_FALSE(Book.isEmpty());
    const QStringList Cells =
        QString::fromUtf8(PythonRun(PyWorkbookCells, {Book, "last"})).split('\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(Cells.contains("A1=Measurement of " + F.stNameTool->text())) << Cells.join(' ').toStdString();
    // The heading of the closed Dimensions group follows the title directly, where the clipboard
    // text had Coordinates.
    EXPECT_TRUE(Cells.contains("A2=Dimensions")) << Cells.join(' ').toStdString();
    EXPECT_TRUE(Cells.contains("A3=Coordinates") || Cells.contains("A4=Coordinates") ||
                Cells.contains("A5=Coordinates"))
        << Cells.join(' ').toStdString();
    // Its one sheet holds the values as numbers, each beside its name.
    const QStringList Types =
        QString::fromUtf8(PythonRun(PyWorkbookTypes, {Book})).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(Types.value(0), "sheets Sheet1");
    // The row of X1 depends on what stands above it, so it is found by its name, and its value and
    // unit are then looked for in columns B and C of the same row.
    const qsizetype X1 = Types.indexOf(QRegularExpression("^A[0-9]+:s=X1$"));
    ASSERT_GE(X1, 0) << Types.join(' ').toStdString();
    const QString X1Row = Types[X1].mid(1, Types[X1].indexOf(':') - 1);
    EXPECT_TRUE(Types.contains("B" + X1Row + ":n=13")) << Types.join(' ').toStdString();
    EXPECT_TRUE(Types.contains("C" + X1Row + ":s=nm")) << Types.join(' ').toStdString();

    // The printer, as a PDF file in a folder of its own, read by pdftotext.
    const QString Pdf = testutil::MakeTempFolder("print") + "/active.pdf";
    // The hook turns the printer into a PDF writer and returns true so that printing goes ahead;
    // no real printer is used.
    TxtBuffPrinterHook = [&Pdf](QPrinter &P) {
        P.setOutputFormat(QPrinter::PdfFormat);
        P.setOutputFileName(Pdf);
        return true;
    };
    F.actSendToPrint->trigger();
    ASSERT_TRUE(QFile::exists(Pdf));
    const QString Page = testutil::PdfText(Pdf);
    for (const char *W : {"Measurement of", "Coordinates", "X1", "13", "nm"})
        EXPECT_TRUE(Page.contains(W)) << W << " in " << Page.toStdString();
    TxtBuffPrinterHook = SavedPrinter;
    TxtBuffWordInstalledHook = SavedWord;
    TxtBuffOpenDocumentHook = SavedOpen;
}

} // namespace

// Deleting the last tool of the current type leaves the page without a tool:
// no title and none of that type's rows or values.
TEST_F(MeasuringWindow, TheActivePageShowsNoToolOnceTheLastIsDeleted)
{
    TMeasuringForm &F = Show();
    // Two Circles, the second active, so the title ends in [2] and the deletion has a remaining
    // tool to move to before none is left.
    const int32_t First = Tool(0, ttCircle, {{40, 40}});
    ImgToolSetParam(B, 0, First, 0, 5);
    const int32_t Second = Tool(0, ttCircle, {{60, 40}});
    ImgToolSetParam(B, 0, Second, 0, 5);
    MeasureUpdateActive();
    MeasureUpdateEditor();
    EXPECT_EQ(F.stNameTool->text(), "MEAS " + ImgGetName(B, 0) + " " + ImgToolTypeName(ttCircle) + " [2]");
    EXPECT_TRUE(F.Grid()->IsShowMode("Measure.Radius"));

    for (const int32_t T : {Second, First}) {
        int32_t K = -1;
        // The active Circle is searched again each time, as a deletion can change the indexes.
        // That the second search succeeds shows that the remaining Circle became active.
        ASSERT_TRUE(ImgToolFindActive(B, 0, ttCircle, -1, K));
        ASSERT_TRUE(ImgToolDelete(B, 0, K, true, true)) << T;
        Pump();
        MeasureUpdateActive();
    }
    // The Line from the setup is still on this image. An empty title shows that the page stays
    // with the current type and does not switch to a tool of another.
    EXPECT_EQ(F.stNameTool->text(), "");
    EXPECT_FALSE(F.Grid()->IsShowMode("Measure.Radius"));
    for (const QStringList &R : ActiveRows())
        EXPECT_NE(R.value(0), "Radius");
}

// An image without a calibration of its own lists its lengths in pixels
// while the program's unit is nm, and its neighbour at 1 nm a pixel in nm.
TEST_F(MeasuringWindow, AnUncalibratedImageMeasuresInPixels)
{
    // The unit nm from the setup stays; a pixel size of 1 alone is what makes the image count as
    // uncalibrated.
    ImgSetPixelSizeX(B, 1, 1);
    ImgSetPixelSizeY(B, 1, 1);
    Tool(1, ttLine, {{10, 10}, {13, 14}});
    // The second image is made active before the window opens, so the page starts with its Line.
    ImgBuffSetActive(B, 1);
    TMeasuringForm &F = Show();
    F.Grid()->OpenAllGroup();
    MeasureUpdateActive();
    EXPECT_EQ(RowNamed("Length"), (QStringList{"Length", "5", "pixels"}));
    EXPECT_EQ(RowNamed("X1"), (QStringList{"X1", "13", "pixels"}));
    // Both Lines have the same points, so going back to the first image must change the unit and
    // leave the number at 5.
    ImgBuffSetActive(B, 0);
    MeasureUpdateActive();
    EXPECT_EQ(RowNamed("Length"), (QStringList{"Length", "5", "nm"}));
}
