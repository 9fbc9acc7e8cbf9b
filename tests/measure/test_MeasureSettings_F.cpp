// The Measurement settings window: the parameters of the measured tool type,
// the report options, and the selection a configuration brings.
#include "measure/MeasureParams_L.h"
#include "measure/MeasureSettings_F.h"

#include "core/Img_H.h"
#include "services/WndFunc_L.h"
#include "tools/ImgTool_L.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {

// Each test starts from a freshly initialised parameter table with the Line as the active tool
// type and no active image, so the window is driven by the table alone. Tests change the table or
// the window and check how far the change reaches.
class MeasureSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        MeasureInitParamTable();
        SavedBuff = ActImgBuff;
        ActImgBuff = nullptr;
        // Counts the refreshes the window asks for; the Apply test expects exactly one for a click
        // on Apply and none for an Ok without changes.
        MeasureWindowRefreshHook = [this] { ++Refreshed; };
        MeasureParams.nActiveToolType = ttLine;
    }
    void TearDown() override
    {
        // The window goes first, so it is no longer there when the table it shows is initialised
        // again.
        MeasureSettingsDone();
        MeasureInitParamTable();
        ActImgBuff = SavedBuff;
    }
    TMeasureSettingsForm &Shown()
    {
        MeasureShowSettings();
        EXPECT_TRUE(MeasureSettingsExists() && MeasureSettingsForm->isVisible());
        return *MeasureSettingsForm;
    }
    // Puts text and mark into one string, "Angle-" for an unchecked Angle, so that a single
    // comparison covers names, order and marks.
    static QStringList Items(const TMeasureSettingsForm &F)
    {
        QStringList L;
        for (int i = 0; i < F.clbMeasureSettingsList->count(); ++i)
            L << F.clbMeasureSettingsList->item(i)->text() +
                     (F.clbMeasureSettingsList->item(i)->checkState() == Qt::Checked ? "+" : "-");
        return L;
    }
    // Returns null when no item has exactly this text. The tests use the result unchecked, so they
    // must ask for a listed parameter.
    static QListWidgetItem *Item(const TMeasureSettingsForm &F, const QString &Text)
    {
        const auto L = F.clbMeasureSettingsList->findItems(Text, Qt::MatchExactly);
        return L.isEmpty() ? nullptr : L.first();
    }
    // Reads the mark in the Line's own row of the table, which is separate from the summary mark
    // that MeasureGetSummaryParam returns. Key must be a parameter of the Line, as the index found
    // is used unchecked.
    bool LineSelects(const char *Key) const
    {
        const int32_t R = MeasureFindToolType(ttLine);
        return MeasureParams.ToolTypeRec[size_t(R)].Param[size_t(MeasureFindParam(R, Key))].bSelectParam;
    }

    PImgBuffer SavedBuff = nullptr;
    int Refreshed = 0;
};

TEST_F(MeasureSettings, ListsTheMeasuredTypesVisibleParameters)
{
    // The Polygon's own parameters are not on the reported images.
    const int32_t S = MeasureFindToolType(24);
    // Min is hidden in this row, not in the Line's, and yet the Line's list below goes from Angle
    // straight to Max.
    for (TParam &P : MeasureParams.ToolTypeRec[size_t(S)].Param)
        P.bVisibleParam = P.strNameParam != "<$Min$>";
    MeasureSetSummaryParam("<$Angle$>", false);
    MeasureSetCopyCaptions(true);
    TMeasureSettingsForm &F = Shown();
    EXPECT_EQ(Items(F), (QStringList{"Image+", "Tool+", "N+", "Units+", "X0+", "Y0+", "X1+", "Y1+", "DX+",
                                     "DY+", "Length+", "Angle-", "Max+", "Mean+", "Sum+", "RMS+",
                                     "Area Quota+", "Sum Quota+"}));
    EXPECT_EQ(F.windowTitle(), "Table: " + ImgToolTypeName(ttLine));
    EXPECT_TRUE(F.cbCopyCaption->isChecked());
    EXPECT_FALSE(F.chkShowStatistic->isChecked());
    EXPECT_FALSE(F.btnApply->isEnabled());

    // A type without a row keeps the list; the options follow the table.
    MeasureParams.nActiveToolType = ttMetric;
    MeasureSetCalcStatistic(true);
    // The list still has the 18 entries of the Line, while the statistics box takes the value just
    // set in the table.
    MeasureRefreshSettings();
    EXPECT_EQ(F.clbMeasureSettingsList->count(), 18);
    EXPECT_TRUE(F.chkShowStatistic->isChecked());
}

TEST_F(MeasureSettings, ApplyTakesTheMarksIntoTheSummaryOnly)
{
    TMeasureSettingsForm &F = Shown();
    Item(F, "Length")->setCheckState(Qt::Unchecked);
    F.chkShowStatistic->click();
    EXPECT_TRUE(F.btnApply->isEnabled());
    F.btnApply->click();
    EXPECT_FALSE(F.btnApply->isEnabled());
    EXPECT_FALSE(MeasureGetSummaryParam("<$Length$>"));
    EXPECT_TRUE(MeasureGetCalcStatistic());
    EXPECT_TRUE(LineSelects("<$Length$>")) << "rows follow at the next configuration";
    EXPECT_EQ(Refreshed, 1);

    // Ok without a change does not apply: a value set meanwhile stays.
    MeasureSetSummaryParam("<$Length$>", true);
    // The table now says true while the window still shows Length unchecked. If Ok applied
    // regardless, it would write false back and refresh a second time.
    F.btnOk->click();
    EXPECT_TRUE(MeasureGetSummaryParam("<$Length$>"));
    EXPECT_FALSE(F.isVisible());
    EXPECT_EQ(Refreshed, 1);

    // The popup's Uncheck All, then Invert All.
    F.show();
    // Unchecking first gives the inversion a known start: all items off must become all on,
    // whatever marks the steps above left.
    F.mniUncheckAll->trigger();
    F.mniInvertAll->trigger();
    EXPECT_TRUE(F.btnApply->isEnabled());
    for (int i = 0; i < F.clbMeasureSettingsList->count(); ++i)
        EXPECT_EQ(F.clbMeasureSettingsList->item(i)->checkState(), Qt::Checked);
}

TEST_F(MeasureSettings, AConfigurationAppliedIsNotUndoneByTheWindow)
{
    TMeasureSettingsForm &F = Shown();
    // Length has to start checked, or the Unchecked expected below would prove nothing.
    ASSERT_EQ(Item(F, "Length")->checkState(), Qt::Checked);
    // What applying a configuration does: its values, then the check.
    MeasureSetSummaryParam("<$Length$>", false);
    MeasureSetCopyCaptions(true);
    // The check carries the summary marks on to the rows of the tool types and to the open window.
    // Apply alone, in the test above, leaves the Line's row as it was.
    MeasureCheckSummaryParams();
    EXPECT_FALSE(MeasureGetSummaryParam("<$Length$>"));
    EXPECT_TRUE(MeasureGetCopyCaptions());
    EXPECT_EQ(Item(F, "Length")->checkState(), Qt::Unchecked);
    for (const int32_t T : {ttLine, ttLineStripe, ttPolyline}) {
        const int32_t R = MeasureFindToolType(T);
        EXPECT_FALSE(MeasureParams.ToolTypeRec[size_t(R)].Param[size_t(MeasureFindParam(R, "<$Length$>"))].bSelectParam);
    }

    // A configuration that selects nothing ends with everything selected.
    for (const char *K : MeasureSummaryKeys)
        MeasureSetSummaryParam(QString::fromLatin1(K), false);
    // With each summary key off there would be no column left to report, so the check turns all of
    // them on again.
    MeasureCheckSummaryParams();
    for (const char *K : MeasureSummaryKeys)
        EXPECT_TRUE(MeasureGetSummaryParam(QString::fromLatin1(K))) << K;
}

} // namespace
