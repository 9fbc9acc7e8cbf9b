// The palette editor: curve values, point limits, adding, deleting and
// nudging points, the chart's series, mouse clicks and drags on the chart,
// and Save / Save as.
#include "DialogDriver.h"
#include "MessageBoxDriver.h"
#include "TestUtil.h"

#include "core/Config_H.h"
#include "imagewindow/LUTSelect_U.h"
#include "imagewindow/PaletteEdit_F.h"
#include "imagewindow/PaletteEdit_U.h"
#include "render/Palette_L.h"
#include "services/MsgForm.h"

#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

#include <deque>

namespace {

std::vector<std::pair<int, int>> PointsOf(int c)
{
    std::vector<std::pair<int, int>> R;
    for (const tRefPoint &P : PalEdPalette.arrRefPoints[size_t(c)].arrPoints)
        R.emplace_back(P.x, P.y);
    return R;
}

class PaletteEditTest : public testing::Test {
protected:
    void SetUp() override
    {
        FSavedDoc = ProgDocFolder;
        ProgDocFolder = testutil::MakeTempFolder(QStringLiteral("ped")) + QStringLiteral("/");
        PalListBuild();
    }
    void TearDown() override
    {
        PalEdDone();
        LutDone();
        PalListDone();
        ProgDocFolder = FSavedDoc;
    }
    // The chart-view pixel of a value pair.
    QPoint Pixel(double X, double Y) const
    {
        TPaletteEditForm *F = PaletteEditForm;
        return F->chtPalette->mapFromScene(F->Chart->mapToScene(F->ValueToChart(X, Y)));
    }

private:
    QString FSavedDoc;
};

TEST_F(PaletteEditTest, PointsAndCurveValues)
{
    PalEdOpen(0); // Grey
    ASSERT_TRUE(PaletteEditForm);
    EXPECT_EQ(PaletteEditForm->windowTitle(), QStringLiteral("Palette Editor"));

    // A click on the red curve where no point is: the cursor sits on the curve;
    // Add Point inserts it and the table stays grey.
    PalEdSeriesClicked(0, -1, 100.3);
    EXPECT_EQ(PalEdCursorIndex, 100);
    EXPECT_EQ(PalEdCursorValue, 100);
    PaletteEditForm->mniAddPoint->trigger();
    EXPECT_EQ(PointsOf(0), (std::vector<std::pair<int, int>>{{0, 0}, {100, 100}, {255, 255}}));
    EXPECT_TRUE(PalTablesEqual(PalEdPalette.ArrPal, PalList[0].ArrPal));

    // Dragging the inner point is held between its neighbours; an end point
    // keeps its index.
    PalEdSeriesClicked(0, 1, 100);
    EXPECT_TRUE(PalEdDragging);
    PalEdMouseMove(-30, 50);
    EXPECT_EQ(PointsOf(0)[1], (std::pair<int, int>(1, 50)));
    PalEdMouseMove(400, 300);
    EXPECT_EQ(PointsOf(0)[1], (std::pair<int, int>(254, 255)));
    PalEdMouseUp();
    PalEdSeriesClicked(0, 0, 0);
    PalEdMouseMove(80, 40);
    PalEdMouseUp();
    EXPECT_EQ(PointsOf(0)[0], (std::pair<int, int>(0, 40)));
    EXPECT_EQ(PalEdPalette.ArrPal[0].R, 40);

    // Delete Point at the ends does nothing.
    PalEdDeletePoint(0, 0);
    PalEdDeletePoint(0, 255);
    EXPECT_EQ(PointsOf(0).size(), 3u);
    PalEdDeletePoint(0, 254);
    EXPECT_EQ(PointsOf(0).size(), 2u);

    // The cursor index stays inside 0..255.
    PalEdPointSelected = false;
    PalEdCursorIndex = 0;
    PaletteEditForm->udIndex[1]->click();
    EXPECT_EQ(PalEdCursorIndex, 0);

    // udG where green has no point: the first step creates a point on the
    // curve, the second raises it.
    PalEdCursorIndex = 60;
    PaletteEditForm->udG[0]->click();
    EXPECT_EQ(PalEdChannel, 1);
    EXPECT_EQ(PointsOf(1), (std::vector<std::pair<int, int>>{{0, 0}, {60, 60}, {255, 255}}));
    PaletteEditForm->udG[0]->click();
    EXPECT_EQ(PointsOf(1)[1], (std::pair<int, int>(60, 61)));
    EXPECT_EQ(PalEdPalette.ArrPal[60].G, 61);
    EXPECT_EQ(PaletteEditForm->edtG->text(), QStringLiteral("61"));
    // With the point selected, udIndex moves the point.
    PaletteEditForm->udIndex[0]->click();
    EXPECT_EQ(PointsOf(1)[1], (std::pair<int, int>(61, 61)));

    // Readout and table agree off the integer slopes.
    PalEdPalette.arrRefPoints[2].arrPoints = {{0, 0}, {255, 100}};
    PalApplyRefPoints(2, PalEdPalette);
    EXPECT_EQ(PalEdCurveValue(2, 128), 50);
    EXPECT_EQ(PalEdPalette.ArrPal[128].B, 50);

    // A channel without points shows its table and takes a first point.
    PalEdPalette.arrRefPoints[2].arrPoints.clear();
    EXPECT_EQ(PalEdCurveValue(2, 128), 50);
    PalEdAddPoint(2, 10, 20);
    EXPECT_EQ(PointsOf(2), (std::vector<std::pair<int, int>>{{10, 20}}));
    EXPECT_EQ(PalEdCurveValue(2, 200), 20);
}

TEST_F(PaletteEditTest, SeriesFollowTheActiveChannel)
{
    PalEdOpen(3);
    TPaletteEditForm *F = PaletteEditForm;
    struct Case {
        int Channel;
        std::array<int, 3> Edited, Reference;
    };
    for (const Case &C : {Case{0, {7, 6, 5}, {2, 1, 0}}, Case{1, {6, 7, 5}, {1, 2, 0}}, Case{2, {5, 6, 7}, {0, 1, 2}}}) {
        PalEdSelectChannel(C.Channel);
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(PalEdEditedSeries(c), C.Edited[size_t(c)]);
            EXPECT_EQ(PalEdReferenceSeries(c), C.Reference[size_t(c)]);
        }
        EXPECT_EQ(F->Series[7]->name(), (QStringList{"RED", "GREEN", "BLUE"}[C.Channel]));
    }
    PalEdSelectChannel(0);
    EXPECT_EQ(F->Series[7]->color(), QColor(255, 0, 0));
    EXPECT_EQ(F->Series[6]->color(), QColor(0, 128, 0));
    EXPECT_EQ(F->Series[5]->color(), QColor(0, 0, 255));
    EXPECT_EQ(F->Series[7]->count(), 6); // Rainbow's red points
    EXPECT_FALSE(F->Series[0]->isVisible());
    F->btnVisRefPalette->click();
    EXPECT_TRUE(F->Series[2]->isVisible());
    EXPECT_EQ(F->Series[2]->count(), 6);
}

TEST_F(PaletteEditTest, MouseOnTheChartAndSave)
{
    tPalette Mine = PalList[0];
    Mine.stName = QStringLiteral("Mine");
    PalListAppend(Mine, true);
    PalEdOpen(7);
    TPaletteEditForm *F = PaletteEditForm;
    F->resize(700, 560);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(F));
    QWidget *V = F->chtPalette->viewport();

    // A click on the red line at index 100 puts the cursor there.
    QTest::mouseClick(V, Qt::LeftButton, {}, Pixel(100, 100));
    EXPECT_NEAR(PalEdCursorIndex, 100, 1);
    EXPECT_EQ(F->edtIndex->text(), QString::number(PalEdCursorIndex));
    EXPECT_EQ(F->edtR->text(), QString::number(PalEdCursorIndex));
    F->mniAddPoint->trigger();
    ASSERT_EQ(PointsOf(0).size(), 3u);
    const int X0 = PointsOf(0)[1].first;

    // Press on the point, drag, release: the point and the table follow.
    QTest::mousePress(V, Qt::LeftButton, {}, Pixel(X0, X0));
    EXPECT_TRUE(PalEdDragging);
    QTest::mouseMove(V, Pixel(150, 200));
    QTest::mouseRelease(V, Qt::LeftButton, {}, Pixel(150, 200));
    EXPECT_FALSE(PalEdDragging);
    ASSERT_EQ(PointsOf(0).size(), 3u);
    EXPECT_NEAR(PointsOf(0)[1].first, 150, 1);
    EXPECT_NEAR(PointsOf(0)[1].second, 200, 1);
    const int Red150 = PalEdPalette.ArrPal[150].R;
    EXPECT_NEAR(Red150, 200, 2);

    // Save replaces the list entry and its file after the question.
    {
        testutil::TMessageBoxCollector Boxes;
        F->btnApply->click();
        ASSERT_EQ(Boxes.Texts.size(), 1);
        EXPECT_EQ(Boxes.Texts[0], QStringLiteral("Do you want replace palette Mine by editing palette?"));
    }
    EXPECT_EQ(PalList[7].ArrPal[150].R, Red150);
    tPalette Back;
    ASSERT_TRUE(PalReadFile(PalLutFolder() + QStringLiteral("Mine.xml"), Back));
    EXPECT_EQ(Back.ArrPal[150].R, Red150);
}

TEST_F(PaletteEditTest, SaveAsAsksAgainForAnExistingName)
{
    PalEdOpen(1);
    std::deque<std::pair<bool, QString>> Answers{{true, "cold hot(STANDARD)"}, {false, {}}};
    QStringList Texts;
    QTimer T;
    T.setInterval(10);
    QObject::connect(&T, &QTimer::timeout, [&] {
        if (!MessagesForm || !MessagesForm->isVisible() || Answers.empty())
            return;
        auto [Ok, Value] = Answers.front();
        Answers.pop_front();
        Texts << MessagesForm->lblMsg->text();
        if (!Value.isNull())
            MessagesForm->cbbParameterValue[0]->setEditText(Value);
        (Ok ? MessagesForm->btnMsg1 : MessagesForm->btnMsg2)->click();
    });
    MsgCreateForm();
    T.start();
    PaletteEditForm->btnNewPalette->click();
    EXPECT_EQ(Texts, (QStringList{"Enter name of new palette",
                                  "Palette with such name is already exist. Please, enter new name of palette"}));
    EXPECT_EQ(PalListCount(), 7);

    Answers = {{true, "Fresh"}};
    PaletteEditForm->btnNewPalette->click();
    EXPECT_EQ(PalListFindName(QStringLiteral("Fresh")), 7);
    EXPECT_TRUE(QFileInfo::exists(PalLutFolder() + QStringLiteral("Fresh.xml")));
    EXPECT_TRUE(PalTablesEqual(PalList[7].ArrPal, PalList[1].ArrPal));
}

} // namespace
