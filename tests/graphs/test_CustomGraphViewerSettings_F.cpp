// "Graph Properties": rows and pages, a change stored in the configuration
// of the viewer's kind and applied to every viewer of that kind, the colour
// rows of the two colour modes and the values kept in range.
#include "graphs/CustomGraphViewerSettings_F.h"
#include "graphs/CustomGraphViewer_L.h"
#include "graphs/SpectraViewer_F.h"
#include "services/PropEditor.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QTreeWidget>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Four viewers of three kinds: two of kind 0, to see a change reach a viewer other than the one
// selected, and one each of kinds 1 and 2, to see where it must stop.
class GraphSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings window goes before the viewers it refers to, and the viewers are started
        // afresh so that settings changed by one test are not met by the next.
        GraphSettingsFree();
        GraphViewerDone();
        GraphViewerInit();
        Tools1 = NewViewer(0, 2);
        Tools2 = NewViewer(0, 2);
        Buffer = NewViewer(1, 2);
        // This viewer has a single cursor, which the colour page test uses to check that the row
        // for a second one is hidden.
        Peaks = NewViewer(2, 1);
    }
    void TearDown() override
    {
        GraphSettingsFree();
        // Also the windows of handles a test closed: closing keeps the window.
        for (const QPointer<QWidget> &F : Forms)
            delete F.data();
        GraphViewerDone();
    }
    int32_t NewViewer(int32_t Kind, int32_t Cursors)
    {
        const int32_t h = GraphViewerAlloc();
        EXPECT_TRUE(GraphViewerOpenForm(h));
        // The form is noted while the handle is still open; after a test closes the handle, this
        // list is the way left to reach the window.
        Forms.emplace_back(GraphViewerGetForm(h));
        GraphViewerSetViewerType(h, Kind);
        GraphViewerSetNumCursor(h, Cursors);
        GraphViewerSetActiveCursor(h, 0);
        TGraphViewerConfig C;
        // The kind is not the slot number: kind 0 uses slot 1, and kind 1 writes slots 0 and 2.
        // The mapping must therefore be asked for and not replaced by Kind.
        GraphViewerConfigGet(GraphSettingsReadSlot(Kind), C);
        GraphViewerApplyConfig(h, C);
        return h;
    }
    TGraphViewerSettingsForm *Show(int32_t h)
    {
        GraphSettingsShow(h);
        TGraphViewerSettingsForm *F = GraphSettingsForm();
        EXPECT_NE(F, nullptr);
        return F;
    }
    std::vector<QPointer<QWidget>> Forms;
    int32_t Tools1 = -1, Tools2 = -1, Buffer = -1, Peaks = -1;
};

TEST_F(GraphSettingsTest, WindowPagesAndRows)
{
    TGraphViewerSettingsForm *F = Show(Tools1);
    EXPECT_EQ(F->windowTitle(), "Graph Properties");
    EXPECT_EQ(F->property("HelpContext").toInt(), 10503);
    ASSERT_EQ(F->tvSettings->topLevelItemCount(), 4);
    const char *Pages[] = {"View", "Color", "Precision", "Overlay"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(F->tvSettings->topLevelItem(i)->text(0), Pages[i]);
    EXPECT_EQ(F->FViewProperties->GetInteger(QStringLiteral("View.Marker.TextAngle"), -1), 90);
    EXPECT_EQ(F->FViewProperties->GetCustomEnumInd(QStringLiteral("View.Cursor.Type"), -1), 3);
    // The View rows are read straight after opening, but the other pages are selected before their
    // rows are read.
    F->SelectPage(QStringLiteral("Precision"));
    EXPECT_EQ(F->FPrecisionProperties->GetInteger(QStringLiteral("Precision.Axis.X"), -1), 3);
    F->SelectPage(QStringLiteral("Overlay"));
    EXPECT_EQ(F->FOverlayProperties->GetInteger(QStringLiteral("Overlay.Font.Size"), -1), 20);
}

TEST_F(GraphSettingsTest, AngleOfToolsGraphsIsClampedStoredAndAppliedToTheKind)
{
    // A value unlike both the default of 90 and the ones set below, so any spill over to the other
    // kind would be seen.
    GraphViewerSetMarkerTextAngle(Buffer, 45);
    TGraphViewerSettingsForm *F = Show(Tools1);
    F->FViewProperties->SetInteger(QStringLiteral("View.Marker.TextAngle"), 120);
    // Setting the row alone is not the whole edit. The test calls this handler itself, and it
    // limits the value, stores it and passes it on: 120 becomes 90 in slot 1 and in both viewers
    // of the kind.
    F->AfterValueChange(QStringLiteral("View.Marker.TextAngle"));
    EXPECT_EQ(GraphViewerGetConfig(1).nMarkerTextAngle, 90);
    EXPECT_EQ(GraphViewerGetMarkerTextAngle(Tools1), 90);
    EXPECT_EQ(GraphViewerGetMarkerTextAngle(Tools2), 90);
    EXPECT_EQ(GraphViewerGetMarkerTextAngle(Buffer), 45) << "the graph buffer keeps its own";

    // The limit equals the default, so the first step alone could pass with nothing applied. A
    // value inside the range shows that edits really arrive.
    F->FViewProperties->SetInteger(QStringLiteral("View.Marker.TextAngle"), 30);
    F->AfterValueChange(QStringLiteral("View.Marker.TextAngle"));
    EXPECT_EQ(GraphViewerGetMarkerTextAngle(Tools2), 30);
}

TEST_F(GraphSettingsTest, PrecisionOfTheGraphBufferWritesItsTwoSlotsAndIsBounded)
{
    TGraphViewerSettingsForm *F = Show(Buffer);
    F->SelectPage(QStringLiteral("Precision"));
    F->FPrecisionProperties->SetInteger(QStringLiteral("Precision.Axis.X"), 5);
    F->AfterValueChange(QStringLiteral("Precision.Axis.X"));
    // One edit in a viewer of kind 1 goes to both of its slots, while slot 1 and the viewer that
    // uses it keep 3.
    EXPECT_EQ(GraphViewerGetConfig(0).nPrecisionAxisX, 5);
    EXPECT_EQ(GraphViewerGetConfig(2).nPrecisionAxisX, 5);
    EXPECT_EQ(GraphViewerGetConfig(1).nPrecisionAxisX, 3);
    EXPECT_EQ(GraphViewerGetPrecisionAxisX(Buffer), 5);
    EXPECT_EQ(GraphViewerGetPrecisionAxisX(Tools1), 3);

    // A precision of 10^8 would build a label format of 10^8 characters.
    F->FPrecisionProperties->SetInteger(QStringLiteral("Precision.Axis.X"), 100000000);
    F->AfterValueChange(QStringLiteral("Precision.Axis.X"));
    EXPECT_EQ(GraphViewerGetConfig(0).nPrecisionAxisX, GraphPrecisionMax);
    EXPECT_EQ(GraphViewerGetPrecisionAxisX(Buffer), GraphPrecisionMax);
    F->SelectPage(QStringLiteral("Overlay"));
    // The lower bound works in the same way: a font size of -4 is applied as 1.
    F->FOverlayProperties->SetInteger(QStringLiteral("Overlay.Font.Size"), -4);
    F->AfterValueChange(QStringLiteral("Overlay.Font.Size"));
    EXPECT_EQ(GraphViewerGetOverlayFontSize(Buffer), 1);
}

TEST_F(GraphSettingsTest, ColourPageOfPeaksAndOfOneCursor)
{
    TGraphViewerSettingsForm *F = Show(Peaks);
    F->SelectPage(QStringLiteral("Color"));
    // The reference stays in use after another viewer is selected, so SelectWnd must refill this
    // same editor and not replace it.
    TPropEditor &P = *F->FColorProperties;
    EXPECT_FALSE(P.GetPropEditorValuesAsText().contains(QStringLiteral("Color Mode"))) << "graph group hidden";
    EXPECT_TRUE(P.IsShowMode(QStringLiteral("Color.Cursor 1")));
    EXPECT_FALSE(P.IsShowMode(QStringLiteral("Color.Cursor 2"))) << "one cursor";

    F->SelectWnd(Tools1);
    EXPECT_TRUE(P.GetPropEditorValuesAsText().contains(QStringLiteral("Color Mode")));
    EXPECT_TRUE(P.IsShowMode(QStringLiteral("Color.Cursor 2")));
    // Rows count cursors from 1 and the viewer counts them from 0, so the row "Cursor 2" sets
    // cursor index 1. The colour is then read from the other viewer of the kind.
    P.SetColor(QStringLiteral("Color.Cursor 2"), 0x00FFFF);
    F->AfterValueChange(QStringLiteral("Color.Cursor 2"));
    EXPECT_EQ(GraphViewerGetCursorColor(Tools2, 1), TColor(0x00FFFF));
}

TEST_F(GraphSettingsTest, TwoColourModeTakesPaletteColoursAsIndexes)
{
    TGraphViewerSettingsForm *F = Show(Tools1);
    F->SelectPage(QStringLiteral("Color"));
    TPropEditor &P = *F->FColorProperties;
    // Mode 0 leaves one palette row visible, and the rows are rearranged by the handler called
    // next, not by setting the value.
    P.SetCustomEnumValue(QStringLiteral("Color.Graph.PaletteMode"), 0);
    F->AfterValueChange(QStringLiteral("Color.Graph.PaletteMode"));
    ASSERT_EQ(GraphViewerGetGraphColorMode(Tools2), 0);
    EXPECT_TRUE(P.IsShowMode(QStringLiteral("Color.Graph.PaletteColor1")));
    EXPECT_FALSE(P.IsShowMode(QStringLiteral("Color.Graph.PaletteColor2")));

    TColor Third = 0;
    // The colour is taken from the palette itself, so its index is known. The viewer keeps the
    // index 3 and not the colour, which is why a colour outside the palette ends as -1.
    ASSERT_TRUE(GraphPaletteGetColor(0, 3, Third));
    P.SetColor(QStringLiteral("Color.Graph.PaletteColor1"), Third);
    F->AfterValueChange(QStringLiteral("Color.Graph.PaletteColor1"));
    EXPECT_EQ(GraphViewerGetActiveGraphColorIndex(Tools1), 3);
    EXPECT_EQ(GraphViewerGetActiveGraphColorIndex(Tools2), 3);
    P.SetColor(QStringLiteral("Color.Graph.PaletteColor1"), 0x123456);
    F->AfterValueChange(QStringLiteral("Color.Graph.PaletteColor1"));
    EXPECT_EQ(GraphViewerGetActiveGraphColorIndex(Tools2), -1) << "a colour the palette lacks";

    // Back in mode 1 the rows are the palette's colours, read-only.
    P.SetCustomEnumValue(QStringLiteral("Color.Graph.PaletteMode"), 1);
    F->AfterValueChange(QStringLiteral("Color.Graph.PaletteMode"));
    TColor Fifth = 0;
    ASSERT_TRUE(GraphPaletteGetColor(0, 5, Fifth));
    EXPECT_TRUE(P.IsShowMode(QStringLiteral("Color.Graph.PaletteColor5")));
    EXPECT_EQ(P.GetColor(QStringLiteral("Color.Graph.PaletteColor5"), 0), Fifth);
}

TEST_F(GraphSettingsTest, ViewerOfNoKindIsIgnoredAndActivationSwitchesTheViewer)
{
    TGraphViewerSettingsForm *F = Show(Tools1);
    // A copy taken before the edit, since the stored configuration could otherwise change along
    // with what it is compared to.
    const TGraphViewerConfig Before = GraphViewerGetConfig(1);
    GraphViewerClose(Tools2);
    // A closed handle has no kind and so no slot to write. The edit that follows must be dropped
    // and not fall back on the viewer selected before, which is still open.
    F->SelectWnd(Tools2);
    F->FViewProperties->SetInteger(QStringLiteral("View.Marker.TextSize"), 33);
    F->AfterValueChange(QStringLiteral("View.Marker.TextSize"));
    EXPECT_EQ(GraphViewerGetConfig(1).nMarkerTextSize, Before.nMarkerTextSize);
    EXPECT_NE(GraphViewerGetMarkerTextSize(Tools1), 33);

    // The size is set on the viewer directly and not through the configuration, so finding 17 in
    // the row shows that rows are filled from the viewer's own state.
    GraphViewerSetMarkerTextSize(Buffer, 17);
    GraphSettingsSelectWnd(Buffer);
    EXPECT_EQ(F->CurrentWnd(), Buffer);
    EXPECT_EQ(F->FViewProperties->GetInteger(QStringLiteral("View.Marker.TextSize"), -1), 17);
    F->hide();
    // While visible, the window followed the activated viewer. Once hidden it ignores the same
    // call, so its current viewer stays Buffer.
    GraphSettingsSelectWnd(Tools1);
    EXPECT_EQ(F->CurrentWnd(), Buffer) << "a hidden window keeps its viewer";
}

} // namespace
