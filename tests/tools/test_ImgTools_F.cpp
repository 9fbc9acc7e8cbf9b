// The view settings of a buffer's tools and the Tools Properties window over
// them, on offscreen image windows.
#include "../imagewindow/ImgWndTestEnv.h"
#include "FileDialogDriver.h"
#include "MessageCatcher.h"
#include "TestScaleBar.h"
#include "ToolRecord.h"

#include "imagebuffer/BufPxl_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "core/ProgOptions_H.h"
#include "services/PropEditor.h"
#include "services/Resource_F.h"
#include "services/VarColor.h"
#include "services/VariableImpl.h"
#include "tools/ImgTool_L.h"
#include "tools/ImgTools_F.h"
#include "tools/ImgTools_U.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTreeWidget>

using namespace testutil;

namespace {

// The tests call the tool view setters directly or through rows of the properties form, then
// compare what the buffer, its scale bar tools and the program-wide options hold. The fixture
// copies those options before a test and writes them back afterwards, because they outlive it.
// Shown gives buffers with windows and an emptied event queue, so PostedWnd reports only what the
// test itself posts. Edit passes a row change through the form's own handlers, the path on which a
// setting gets stored. The last test needs neither window nor form and stands outside the fixture.
class ToolsProps : public ImgWndFixture {
protected:
    void SetUp() override
    {
        ImgWndFixture::SetUp();
        SavedWnd = WndImgBuff;
        Fill = BufPxlTranslucentFill;
        Thick = IsThickTools;
        FillT = BufPxlFillTransparency;
        LabelT = BufPxlLabelTransparency;
        Status = ImgStatusView;
        Bound = DefToolsBound;
    }
    void TearDown() override
    {
        // The form goes first, while WndImgBuff and the options still have the test's values. A
        // test that did not open it has a null pointer here, and deleting null does nothing.
        delete ImgToolsForm.data();
        WndImgBuff = SavedWnd;
        BufPxlTranslucentFill = Fill;
        IsThickTools = Thick;
        BufPxlFillTransparency = FillT;
        BufPxlLabelTransparency = LabelT;
        ImgStatusView = Status;
        DefToolsBound = Bound;
        // The base class is torn down last, the reverse of SetUp, so the environment it provides
        // still stands while the options are written back.
        ImgWndFixture::TearDown();
    }
    // Count images with windows, each with a Metric tool; the first window
    // activated.
    PImgBuffer Shown(const QString &Name, int32_t Count = 1)
    {
        PImgBuffer B = Make(Name, Count, 40, 30);
        for (int32_t I = 0; I < Count; ++I) {
            // A tool is created only where the search finds none, so an image that already has a
            // Metric tool does not get a second one.
            if (ImgToolFindMetric(B, I) < 0)
                ImgToolCreate(B, I, ttMetric, -1);
            ImgWndShow(B, I, true);
        }
        // What the new windows have queued is handled before the activation, and the activation's
        // own events after it. The queue record is emptied last, so a later check for an empty
        // queue or an exact list starts from nothing.
        Deliver();
        ImgWndActivate(B, 0);
        Deliver();
        Events.Delivered();
        return B;
    }
    // Collects P2, the image index, of the queued events that name a window and have the given Id,
    // in queue order. Three redraws for images 0 to 2 give {0, 1, 2}; a repeated event would show
    // up as a repeated index.
    std::vector<intptr_t> PostedWnd(intptr_t Id) const
    {
        std::vector<intptr_t> R;
        for (const TRecEvent &E : Events.Queued())
            if (E.Window && E.Id == Id)
                R.push_back(E.P2);
        return R;
    }
    // The scale bar of image I; one that is not there ends the test.
    static TToolImg &Bar(PImgBuffer B, int32_t I) { return ToolRecOf(B, I, ImgToolFindMetric(B, I)); }
    // Asks for the form at each use, so a test need not open it beforehand. Edit relies on getting
    // the same form every time: it takes a variable from one call and hands it to the form of the
    // next.
    TImgToolsForm &Form()
    {
        ImgToolsCreateForm();
        return *ImgToolsForm;
    }
    // A row changed as the user changes it: the value set, then the form told.
    void Edit(const QString &Ident, const std::function<void(TPropEditor &)> &Set)
    {
        // The editor is looked up by the row's name, since the rows are spread over several grids.
        // A failed ASSERT leaves only this function, not the test that called it, so the checks
        // after the call still run.
        TPropEditor *P = Form().GridOf(Ident);
        ASSERT_NE(P, nullptr) << Ident.toStdString();
        Set(*P);
        const PVariable V = P->GetObjVariable(Ident);
        ASSERT_TRUE(V) << Ident.toStdString();
        // Status bar rows have a handler of their own, chosen by the prefix of the name. Setting
        // the value changes only the row; the handler carries it on to the setting.
        if (Ident.startsWith(QLatin1String("ImgStatus.")))
            Form().AfterImgStatusChange(V);
        else
            Form().AfterValueChange(V);
    }

    // Copies taken in SetUp and written back in TearDown. A test that changes another program-wide
    // option needs a field here and a line in both methods, or must restore the option itself.
    PImgBuffer SavedWnd = nullptr;
    bool Fill = false, Thick = false, Bound = true;
    int32_t FillT = 0, LabelT = 0;
    TImgStatusView Status;
};

TEST_F(ToolsProps, ScaleSettersHoldTheirRanges)
{
    PImgBuffer B = Shown(QStringLiteral("RULES"), 2);
    const TScaleViewProps &S = B->ScaleViewProps;
    // Sizes from 4 to 48 are kept. Above that the size is cut to 48, but below it the result is 9
    // and not the lower limit: 3 and -5 both give 9, while 4 stays 4.
    struct {
        int32_t In, Stored;
    } const FontSizes[] = {{3, 9}, {4, 4}, {60, 48}, {-5, 9}};
    for (const auto &C : FontSizes) {
        ImgToolsSetScaleFontSize(B, C.In, false);
        EXPECT_EQ(S.ScaleFontSize, C.Stored) << C.In;
        // Read from the second image, to show that the setter reaches the tool of each image and
        // not just the buffer's record.
        EXPECT_EQ(Bar(B, 1).FontSize, C.Stored);
        ImgToolsSetImgLegendFontSize(B, C.In, false);
        EXPECT_EQ(B->ImgLegendFontSize, C.Stored) << C.In;
    }
    // Width is cut down to 20 and height raised to 3, while a thickness of 0 is valid and is
    // stored as it is.
    ImgToolsSetScaleWidth(B, 25, false);
    EXPECT_EQ(S.ScaleWidth, 20);
    EXPECT_EQ(ImgToolGetScaleWidth(B, 1), 20);
    ImgToolsSetScaleHeight(B, 2, false);
    EXPECT_EQ(S.ScaleHeight, 3);
    ImgToolsSetScaleThick(B, 0, false);
    EXPECT_EQ(ImgBuffGetScaleThick(B), 0);

    // Corner codes and their anchors; an unknown code keeps the anchor.
    ImgToolsSetScalePosition(B, 3, false);
    EXPECT_EQ(S.ScalePosition, 3);
    EXPECT_EQ((TPoint{S.ScalePosX, S.ScalePosY}), (TPoint{0, 10000}));
    EXPECT_EQ(ImgToolGetScalePosition(B, 1), 3);
    ImgToolsSetScalePosition(B, 7, false);
    EXPECT_EQ((TPoint{S.ScalePosX, S.ScalePosY}), (TPoint{10000, 0}));
    // 4 is not a corner code: the stored position becomes 0, while the anchor stays at the (10000,
    // 0) that code 7 gave just before.
    ImgToolsSetScalePosition(B, 4, false);
    EXPECT_EQ(S.ScalePosition, 0);
    EXPECT_EQ((TPoint{S.ScalePosX, S.ScalePosY}), (TPoint{10000, 0}));
    for (const auto &[Code, Choice] : {std::pair{1, 0}, {3, 1}, {7, 2}, {5, 3}, {4, 0}})
        EXPECT_EQ(ImgToolsScaleChoiceOfCode(Code), Choice) << Code;
    // For the four real corners this undoes the mapping above: 1, 3, 7, 5 stand for choices 0, 1,
    // 2, 3. A choice outside the list, such as -1 or 9, gives code 1.
    for (const auto &[Choice, Code] : {std::pair{-1, 1}, {0, 1}, {1, 3}, {2, 7}, {3, 5}, {9, 1}})
        EXPECT_EQ(ImgToolsScaleCodeOfChoice(Choice), Code) << Choice;

    // The argument is a percentage, so 150 is stored as 1.5. Zero gives 1.0, which keeps the text
    // from being scaled to nothing.
    ImgToolsSetScaleFontCoeff(B, 0);
    EXPECT_EQ(S.ScaleFontCoeff, 1.0);
    ImgToolsSetScaleFontCoeff(B, 150);
    EXPECT_EQ(S.ScaleFontCoeff, 1.5);
    // Label transparency is held within 0 to 3: 7 becomes 3 and -2 becomes 0.
    ImgToolsSetLabelTransparency(7, false);
    EXPECT_EQ(BufPxlLabelTransparency, 3);
    ImgToolsSetLabelTransparency(-2, false);
    EXPECT_EQ(BufPxlLabelTransparency, 0);
    // The setters above that take a redraw flag were passed false, so not one event may have been
    // queued.
    EXPECT_TRUE(Events.Queued().empty());
}

TEST_F(ToolsProps, RedrawsGoToTheImagesWithWindows)
{
    PImgBuffer B = Shown(QStringLiteral("REDRAW"), 3);
    ImgToolsSetScaleColor(B, 0x0000FF, true);
    // One redraw for each image with a window, in image order, although the colour was set once
    // for the whole buffer.
    EXPECT_EQ(PostedWnd(EvtWndRedrawTools), (std::vector<intptr_t>{0, 1, 2}));
    EXPECT_EQ(Bar(B, 2).Color, 0x0000FFu);

    // The program-wide options: an unchanged transparency posts nothing, an
    // unchanged thickness still redraws.
    ActImgBuff = B;
    // Drops the redraws of the colour change; otherwise they would still be in the queue when it
    // is checked for being empty.
    Events.Delivered();
    ImgToolsSetFillTransparency(ImgToolsGetFillTransparency(), true);
    EXPECT_TRUE(Events.Queued().empty());
    ImgToolsSetThickLines(ImgToolsGetThickLines(), true);
    EXPECT_EQ(PostedWnd(EvtWndRedrawTools), (std::vector<intptr_t>{0, 1, 2}));

    // One window for the buffer: its active image alone.
    PImgBuffer One = Make(QStringLiteral("ONEWND"), 3, 20, 10);
    ImgBuffSetSingleWindow(One, true);
    ImgWndShow(One, 0, true);
    ImgBuffSetActive(One, 0);
    Deliver();
    Events.Delivered();
    // The buffer has three images but a single window, so the request must come down to one event
    // instead of three.
    ImgToolsPostRedrawAll(One);
    EXPECT_EQ(PostedWnd(EvtWndRedrawTools).size(), 1u);
}

TEST_F(ToolsProps, BuffersWithoutImagesGiveFallbacks)
{
    // A buffer as constructed, with no images. The getters must answer with fixed fallbacks: -1
    // for the print mode, white for the ruler colour and false for the switches.
    tImgBuff Empty;
    EXPECT_EQ(ImgToolsGetPrintToolMode(&Empty), -1);
    EXPECT_EQ(ImgToolsGetRulerColor(&Empty), 0xFFFFFFu);
    EXPECT_FALSE(ImgToolsGetRulerVisible(&Empty));
    EXPECT_FALSE(ImgToolsGetMarkActTool(&Empty));
    ImgToolsSetRulerVisible(&Empty, true);
    EXPECT_FALSE(Empty.RulerViewProps.RulerVisible);
    // WndImgBuff naming a buffer without images: the setters change nothing.
    WndImgBuff = &Empty;
    // The values passed below differ from the stored ones, by 5 and by negation, so a setter that
    // wrote in spite of the missing image would be noticed.
    const int32_t Size = Empty.ToolLegendViewProps.ToolLegendFontSize;
    ImgToolsSetToolLegendFontSize(Size + 5, true);
    ImgToolsSetOverlayColor(0x123456);
    ImgToolsSetToolsBound(!Empty.bIsToolsBound);
    EXPECT_EQ(Empty.ToolLegendViewProps.ToolLegendFontSize, Size);
    EXPECT_EQ(ImgToolsGetToolLegendFontSize(), 14);
    // The form fills its rows with neutral values.
    Form();
    ImgToolsPropsFill();
    // The second arguments, 9 here and true below, differ from the expected answers, so a row that
    // merely gave them back would fail.
    EXPECT_EQ(Form().GridOf(QStringLiteral("Print.ToolMode"))->GetCustomEnumInd(QStringLiteral("Print.ToolMode"), 9),
              0);
    EXPECT_FALSE(Form().GridOf(QStringLiteral("Rulers.Visible"))->GetBoolean(QStringLiteral("Rulers.Visible"), true));
}

// Before any window holds an image (or after its images were freed), every
// row may still be edited: nothing changes and nothing fails.
TEST_F(ToolsProps, RowsWithoutAnImageChangeNothing)
{
    tImgBuff Empty;
    WndImgBuff = &Empty;
    TImgToolsForm &F = Form();
    // Copied after the form is created, so the comparison covers only what the row handlers do.
    const tImgBuff Before = Empty;
    // The handler is called without a new value being set, so each row hands on the value it
    // already shows. Rows with the EmInfo. prefix are passed over. Program-wide options that the
    // View rows write are put back by TearDown.
    for (TPropEditor *P : {F.FScaleProps.get(), F.FOverlayProps.get(), F.FViewProps.get(), F.FLegendProps.get(),
                           F.FMagnifierProps.get(), F.FRulersProps.get(), F.FPrintProps.get(),
                           F.FMicroscopeInfoProps.get()})
        for (int32_t I = 0; I < P->VarList().Count(); ++I)
            if (const PVariable V = P->VarList().Get(I); V && !V->GetIdent().startsWith(QLatin1String("EmInfo.")))
                F.AfterValueChange(V);
    EXPECT_EQ(Empty.ScaleViewProps.ScaleColor, Before.ScaleViewProps.ScaleColor);
    EXPECT_EQ(Empty.ScaleViewProps.bIsScaleVis, Before.ScaleViewProps.bIsScaleVis);
    EXPECT_EQ(Empty.ToolLegendViewProps.ToolLegendFontSize, Before.ToolLegendViewProps.ToolLegendFontSize);
    EXPECT_EQ(Empty.ToolLegendViewProps.bIsPaintToolLegend, Before.ToolLegendViewProps.bIsPaintToolLegend);
    EXPECT_EQ(Empty.RulerViewProps.RulerVisible, Before.RulerViewProps.RulerVisible);
    EXPECT_EQ(Empty.bIsToolsBound, Before.bIsToolsBound);
}

TEST_F(ToolsProps, FormLayoutAndPages)
{
    PImgBuffer B = Shown(QStringLiteral("LOOK"));
    (void)B;
    TImgToolsForm &F = Form();
    EXPECT_EQ(F.windowTitle(), QStringLiteral("Tools Properties"));
    EXPECT_EQ(F.minimumSize(), QSize(620, 359));
    EXPECT_EQ(F.HelpContext, 10416);
    ASSERT_EQ(F.tvToolsProps->topLevelItemCount(), 9);
    EXPECT_EQ(F.tvToolsProps->topLevelItem(6)->text(0), QStringLiteral("Print / Copy"));
    // The window opens on page 8, the last of the nine. Tree items and pages share one numbering,
    // so selecting item 1 below must bring up page 1; a new section has to be added at the same
    // place in both.
    EXPECT_EQ(F.ntbToolsProps->currentIndex(), 8);
    F.tvToolsProps->setCurrentItem(F.tvToolsProps->topLevelItem(1));
    EXPECT_EQ(F.ntbToolsProps->currentIndex(), 1);
    F.show();
    // Lets the events of the first showing run before visibility and column widths are read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(F.isVisible());
    for (TPropEditor *P : {F.FScaleProps.get(), F.FViewProps.get(), F.FLegendProps.get()})
        EXPECT_EQ(P->ColNameWidth(), F.FColNameWidth);
    // Without this the width comparison above would also hold if every width were zero.
    EXPECT_GT(F.FColNameWidth, 0);
    F.hide();
}

TEST_F(ToolsProps, RowsActAtOnce)
{
    PImgBuffer B = Shown(QStringLiteral("ROWS"), 2);
    Form();
    // Thickness shown + 1: entering 1 stores 0.
    Edit(QStringLiteral("Scale.Thick"), [](TPropEditor &P) { P.SetInteger(QStringLiteral("Scale.Thick"), 1); });
    EXPECT_EQ(B->ScaleViewProps.ScaleThick, 0);
    Edit(QStringLiteral("Scale.Position"), [](TPropEditor &P) { P.SetCustomEnumValue(QStringLiteral("Scale.Position"), 2); });
    // Choice 2 of the list is corner code 7, whose horizontal anchor is 10000. The next checks
    // follow the same edit on to the anchor and to the second image's tool.
    EXPECT_EQ(B->ScaleViewProps.ScalePosition, 7);
    EXPECT_EQ(B->ScaleViewProps.ScalePosX, 10000);
    EXPECT_EQ(ImgToolGetScalePosition(B, 1), 7);
    Edit(QStringLiteral("Scale.Color"), [](TPropEditor &P) { P.SetColor(QStringLiteral("Scale.Color"), 0x00FF00); });
    EXPECT_EQ(Bar(B, 1).Color, 0x00FF00u);
    EXPECT_FALSE(PostedWnd(EvtWndRedrawTools).empty());

    Edit(QStringLiteral("View.Thick"), [](TPropEditor &P) { P.SetBoolean(QStringLiteral("View.Thick"), true); });
    EXPECT_TRUE(IsThickTools);
    Edit(QStringLiteral("View.Filling.Transparent"),
         [](TPropEditor &P) { P.SetInteger(QStringLiteral("View.Filling.Transparent"), 40); });
    EXPECT_EQ(BufPxlFillTransparency, 40);

    // The area switch keeps size and sum as they were.
    ImgBuffSetPaintToolValues(B, true, false, true);
    // Before this edit size and sum are on and area is off. The buffer's function sets all three
    // flags together, so the row has to hand the other two back unchanged for all to be on
    // afterwards.
    Edit(QStringLiteral("Legend.AreaVisible"),
         [](TPropEditor &P) { P.SetBoolean(QStringLiteral("Legend.AreaVisible"), true); });
    bool Len = false, Area = false, Sum = false;
    ImgBuffGetPaintToolValues(B, Len, Area, Sum);
    EXPECT_TRUE(Len && Area && Sum);
    Edit(QStringLiteral("Legend.Font.Style.Italic"),
         [](TPropEditor &P) { P.SetBoolean(QStringLiteral("Legend.Font.Style.Italic"), true); });
    // Compared for equality, so a style already set alongside italic would fail here too.
    EXPECT_EQ(ImgBuffGetToolLegendFontStyle(B), fsItalic);

    Edit(QStringLiteral("Rulers.Visible"), [](TPropEditor &P) { P.SetBoolean(QStringLiteral("Rulers.Visible"), true); });
    EXPECT_TRUE(B->RulerViewProps.RulerVisible);
    Edit(QStringLiteral("Print.ToolMode"), [](TPropEditor &P) { P.SetCustomEnumValue(QStringLiteral("Print.ToolMode"), 2); });
    // Unlike the scale position, the print mode is stored as the choice's own index.
    EXPECT_EQ(B->ToolLegendViewProps.nToolPrintMode, 2);
    Edit(QStringLiteral("ImgStatus.ToolInfo"),
         [](TPropEditor &P) { P.SetBoolean(QStringLiteral("ImgStatus.ToolInfo"), true); });
    EXPECT_TRUE(ImgStatusView.ToolInfo);
}

// Every further row, edited as the user edits it, reaches what it names.
TEST_F(ToolsProps, EachRowReachesItsSetting)
{
    PImgBuffer B = Shown(QStringLiteral("EACH"), 2);
    ActImgBuff = B;
    Form();
    // The fixture does not keep the information panel's font, so this test saves it here and
    // restores it at the end.
    const QString SavedFont = EmInfoGetFontName();
    const int32_t SavedSize = EmInfoGetFontSize();
    const TScaleViewProps &S = B->ScaleViewProps;
    const TToolLegendViewProps &L = B->ToolLegendViewProps;
    const TMagnifierViewProps &M = B->MagnifierViewProps;
    enum TKind { Bool, Int, Colour, Choice };
    // One edit and its check: Kind selects the editor's setter, Value is what is entered, Stored
    // reads the setting back when called, and Want is the expected result. Everything is widened
    // to 64 bits so that switches, sizes and colours can share one comparison.
    struct TRow {
        const char *Ident;
        TKind Kind;
        int64_t Value;
        std::function<int64_t()> Stored;
        int64_t Want;
    };
    // The rows run in order on the same buffer and their effects add up, so a new row must not
    // depend on a default that an earlier one has changed. Where Stored reads image 1, it also
    // proves that the setting reached the second image.
    const TRow Rows[] = {
        {"Scale.Visible", Bool, 1, [&] { return int64_t(S.bIsScaleVis); }, 1},
        {"Scale.Orientation", Choice, 3, [&] { return int64_t(S.ScaleOrient); }, 3},
        {"Scale.Style", Choice, 0, [&] { return int64_t(ImgToolGetScaleStyle(B, 1)); }, 0},
        {"Scale.Width", Int, 7, [&] { return int64_t(ImgToolGetScaleWidth(B, 1)); }, 7},
        {"Scale.Height", Int, 40, [&] { return int64_t(S.ScaleHeight); }, 40},
        {"Scale.Font.Size", Int, 20, [&] { return int64_t(Bar(B, 1).FontSize); }, 20},
        {"Scale.Font.Color", Colour, 0x00FF00, [&] { return int64_t(S.ScaleFontColor); }, 0x00FF00},
        {"Scale.Background.Color", Colour, 0xFF0000, [&] { return int64_t(S.ScaleBkgrColor); }, 0xFF0000},
        {"Scale.BarBkgVis", Bool, 0, [&] { return int64_t(S.ScaleBarBkgVis); }, 0},
        {"Scale.TxtBkgVis", Bool, 0, [&] { return int64_t(S.ScaleTxtBkgVis); }, 0},
        {"Overlay.Color", Colour, 0xFF00FF, [&] { return int64_t(ImgGetOverlayColor(B, 0)); }, 0xFF00FF},
        {"View.Filling.OnOff", Bool, 0, [] { return int64_t(BufPxlTranslucentFill); }, 0},
        {"View.BoundMode", Bool, 0, [&] { return int64_t(B->bIsToolsBound); }, 0},
        {"Legend.Show", Bool, 0, [&] { return int64_t(L.bIsPaintToolLegend); }, 0},
        {"Legend.PrmNameVisible", Bool, 0, [&] { return int64_t(L.bIsPaintToolPrmName); }, 0},
        {"Legend.SizeVisible", Bool, 0, [&] { return int64_t(L.bIsPaintToolLen); }, 0},
        {"Legend.SumVisible", Bool, 0, [&] { return int64_t(L.bIsPaintToolSum); }, 0},
        {"Legend.Unit.Visible", Bool, 0, [&] { return int64_t(L.bIsPaintToolLegUns); }, 0},
        {"Legend.Background.Color", Colour, 0x0000FF, [&] { return int64_t(L.ToolLegendBkgColor); }, 0x0000FF},
        {"Legend.Transparent", Int, 3, [] { return int64_t(BufPxlLabelTransparency); }, 3},
        {"Legend.Font.Size", Int, 30, [&] { return int64_t(L.ToolLegendFontSize); }, 30},
        {"Legend.Font.Color", Colour, 0x808000, [&] { return int64_t(L.ToolLegendFontColor); }, 0x808000},
        {"Magnifier.Width.Visible", Bool, 0, [&] { return int64_t(M.MagnWidthVis); }, 0},
        {"Magnifier.Coord.Rect.Visible", Bool, 0, [&] { return int64_t(M.MagnCoordRectVis); }, 0},
        {"Magnifier.Coord.Cursor.Visible", Bool, 0, [&] { return int64_t(M.MagnCoordCursorVis); }, 0},
        {"Rulers.Color", Colour, 0x123456, [&] { return int64_t(B->RulerViewProps.RulerColor); }, 0x123456},
        {"Print.MarkActiveTool", Bool, 1, [&] { return int64_t(L.bIsMarkActTool); }, 1},
        {"EmInfo.Font.Size", Int, 17, [] { return int64_t(EmInfoGetFontSize()); }, 17},
        {"ImgStatus.Magn", Bool, 1, [] { return int64_t(ImgStatusView.Magn); }, 1},
        {"ImgStatus.HV", Bool, 1, [] { return int64_t(ImgStatusView.HighVoltage); }, 1},
        {"ImgStatus.EnergyLoss", Bool, 1, [] { return int64_t(ImgStatusView.EnergyLoss); }, 1},
    };
    for (const TRow &R : Rows) {
        const QString Id = QLatin1String(R.Ident);
        // The lambda may capture Id and R by reference because Edit calls it before returning.
        Edit(Id, [&](TPropEditor &P) {
            switch (R.Kind) {
            case Bool: P.SetBoolean(Id, R.Value != 0); break;
            case Int: P.SetInteger(Id, int32_t(R.Value)); break;
            case Colour: P.SetColor(Id, TColor(R.Value)); break;
            case Choice: P.SetCustomEnumValue(Id, int32_t(R.Value)); break;
            }
        });
        EXPECT_EQ(R.Stored(), R.Want) << R.Ident;
    }
    // Bar and text backgrounds are stored as 32-bit Booleans: -1 for on.
    Edit(QStringLiteral("Scale.BarBkgVis"), [](TPropEditor &P) { P.SetBoolean(QStringLiteral("Scale.BarBkgVis"), true); });
    // The table above left this at 0, so the edit has to change it. The exact -1 matters, as a
    // plain conversion of true would store 1.
    EXPECT_EQ(S.ScaleBarBkgVis, -1);
    EmInfoSetFontName(SavedFont);
    EmInfoSetFontSize(SavedSize);
}

TEST_F(ToolsProps, TheLastInformationItemStaysOn)
{
    Shown(QStringLiteral("EMINFO"));
    const TEmInfoSettings Saved = EmInfoGetSettings();
    TEmInfoSettings Only = Saved;
    // Starts from a default view and then sets three items by hand. The count asserted below makes
    // sure that only the magnification is left on, without which the refusal under test would not
    // come up.
    Only.View = TMicroscopeInfoView{};
    EmInfoSetSettings(Only);
    EmInfoSetShowMagn(nullptr, 0, true);
    EmInfoSetShowOperator(nullptr, 0, false);
    EmInfoSetShowSpecimen(nullptr, 0, false);
    ASSERT_EQ(EmInfoCountShown(), 1);
    Form();
    // Switching off the only item shown is refused. The setting stays on, and the row must go back
    // to true rather than keep the false just entered.
    Edit(QStringLiteral("EmInfo.ShowMagn"), [](TPropEditor &P) { P.SetBoolean(QStringLiteral("EmInfo.ShowMagn"), false); });
    EXPECT_TRUE(EmInfoGetShowMagn());
    EXPECT_TRUE(Form().GridOf(QStringLiteral("EmInfo.ShowMagn"))->GetBoolean(QStringLiteral("EmInfo.ShowMagn"), false));
    // Text typed into the picture row never names a picture.
    EmInfoSetLogoName(QStringLiteral("ours"));
    Edit(QStringLiteral("EmInfo.Logo.Picture"),
         [](TPropEditor &P) { P.SetString(QStringLiteral("EmInfo.Logo.Picture"), QStringLiteral("typed")); });
    EXPECT_EQ(EmInfoGetLogoName(), QStringLiteral("ours"));
    EXPECT_EQ(Form().GridOf(QStringLiteral("EmInfo.Logo.Picture"))->GetString(QStringLiteral("EmInfo.Logo.Picture"), {}),
              QStringLiteral("ours"));
    // Clearing it removes the logo: a white square.
    Edit(QStringLiteral("EmInfo.Logo.Picture"),
         [](TPropEditor &P) { P.SetString(QStringLiteral("EmInfo.Logo.Picture"), QString()); });
    EXPECT_TRUE(EmInfoGetLogoName().isEmpty());
    EXPECT_EQ(EmInfoLogo.pixelColor(10, 10), QColor(Qt::white));
    // The panel switch follows the current buffer only: asked on for another
    // buffer's window, it stays off and the row says so.
    PImgBuffer Mine = WndImgBuff;
    ActImgBuff = Mine;
    // ImgBuffIsActive is read as the state of the panel: the same value goes back through
    // ImgBuffSetTemImgVisible at the end.
    const bool WasShown = ImgBuffIsActive(Mine);
    ImgBuffSetTemImgVisible(Mine, false);
    // Now the current buffer and the buffer of the active window differ: ActImgBuff names the new
    // one, while WndImgBuff is still Mine.
    ActImgBuff = Make(QStringLiteral("CURRENT"), 1, 8, 8);
    Edit(QStringLiteral("EmInfo.Show"), [](TPropEditor &P) { P.SetBoolean(QStringLiteral("EmInfo.Show"), true); });
    ActImgBuff = Mine;
    EXPECT_FALSE(ImgBuffIsActive(Mine));
    EXPECT_FALSE(Form().FMicroscopeInfoProps->GetBoolean(QStringLiteral("EmInfo.Show"), true));
    // The same edit again with Mine as the current buffer. Only ActImgBuff has changed since the
    // refused attempt, so that alone decides whether the switch works.
    Edit(QStringLiteral("EmInfo.Show"), [](TPropEditor &P) { P.SetBoolean(QStringLiteral("EmInfo.Show"), true); });
    EXPECT_TRUE(ImgBuffIsActive(Mine));
    EXPECT_TRUE(Form().FMicroscopeInfoProps->GetBoolean(QStringLiteral("EmInfo.Show"), false));
    ImgBuffSetTemImgVisible(Mine, WasShown);
    EmInfoSetSettings(Saved);
    EmInfoLogo = QImage();
}

TEST_F(ToolsProps, FillShowsTheStoredValuesOfTheActiveWindow)
{
    PImgBuffer A = Shown(QStringLiteral("FILLA"));
    PImgBuffer Bb = Shown(QStringLiteral("FILLB"));
    Form();
    // The Metric tool selected: the row still shows its own colour.
    TToolImg &Mt = Bar(Bb, 0);
    Mt.Color = 0x0000FF;
    Mt.Select = -1;
    // The form already exists, so it shows these values only after a refill. FILLB was activated
    // last and is the source: thickness 2 appears as 3. After FILLA is activated, its 4 appears as
    // 5.
    Bb->ScaleViewProps.ScaleThick = 2;
    A->ScaleViewProps.ScaleThick = 4;
    ImgToolsPropsFill();
    TPropEditor &S = *Form().FScaleProps;
    EXPECT_EQ(S.GetColor(QStringLiteral("Scale.Color"), 0), 0x0000FFu);
    EXPECT_EQ(S.GetInteger(QStringLiteral("Scale.Thick"), 0), 3);
    ImgWndActivate(A, 0);
    ImgToolsPropsFill();
    EXPECT_EQ(S.GetInteger(QStringLiteral("Scale.Thick"), 0), 5);
    // The width row shows what is stored.
    ImgToolsSetScaleWidth(A, 25, false);
    // No refill is called in between, so the row must already show the 20 that was stored and not
    // the 25 asked for.
    EXPECT_EQ(S.GetInteger(QStringLiteral("Scale.Width"), 0), 20);
}

// The scale bar's colour chosen in the window as a user does: the active
// window shows the bar in the new colour once the redraw arrives.
TEST_F(ToolsProps, AChosenColourReachesTheActiveWindow)
{
    const QString Name = QStringLiteral("ToolsRedrawAnswer");
    // Registered only if the name is not yet known, so a repeated run in one process does not add
    // a second handler. The lambda captures nothing and may outlive the test, and it checks that
    // the buffer is still live before drawing, as an event can arrive after its buffer has gone.
    if (EvtFindClient(Events.WndSrv, Name) < 0)
        EvtRegisterClient(Events.WndSrv, Name,
                          [](intptr_t Id, intptr_t P1, intptr_t P2, intptr_t, intptr_t, double, double, uint32_t) {
                              // The program's handler answers a tool-layer redraw with 2029.
                              if (Id == EvtWndRedrawTools && ImgBuffLive(P1))
                                  ImgWndRedrawOverlay(EvtPrmBuf(P1), int32_t(P2));
                              return true;
                          });
    PImgBuffer B = Make(QStringLiteral("SHOWN"), 2, 200, 150);
    for (int32_t I = 0; I < 2; ++I) {
        TestScaleBar(B, I);
        ImgWndShow(B, I, true);
    }
    Deliver();
    ImgWndActivate(B, 0);
    Deliver();
    // Counts the pure red pixels on the canvas of image 0. A missing canvas counts as 0, so the
    // first check does not prove there is one; the later check for more than 20 does.
    const auto Reds = [&] {
        const QImage *C = ImgWndGetCanvas(B, 0) ? ImgWndGetCanvas(B, 0)->Image() : nullptr;
        int32_t N = 0;
        for (int32_t y = 0; C && y < C->height(); ++y)
            for (int32_t x = 0; x < C->width(); ++x)
                N += C->pixelColor(x, y) == QColor(Qt::red);
        return N;
    };
    ASSERT_EQ(Reds(), 0);

    TImgToolsForm &F = Form();
    F.show();
    QCoreApplication::processEvents();
    F.tvToolsProps->setCurrentItem(F.tvToolsProps->topLevelItem(1));
    ASSERT_EQ(F.ntbToolsProps->currentIndex(), 1);
    TPropEditor &S = *F.FScaleProps;
    // The row starts out white, so the red found later can only come from the pick below.
    EXPECT_EQ(S.GetColor(QStringLiteral("Scale.Color"), 0), clWhite);
    // A click on the value opens the colour list; "Red" picked from it.
    QTableWidget *G = S.Grid();
    int32_t Row = -1;
    // The grid is searched by the text in the name column, because the row number depends on the
    // layout of the page.
    for (int32_t R = 0; R < G->rowCount(); ++R)
        if (G->item(R, 0) && G->item(R, 0)->text() == QStringLiteral("Color"))
            Row = R;
    ASSERT_GE(Row, 0);
    // The centre of the value cell. visualRect gives viewport coordinates, which is why the click
    // goes to the viewport and not to the table itself.
    const QPoint At = G->visualRect(G->model()->index(Row, 1)).center();
    QTest::mouseClick(G->viewport(), Qt::LeftButton, {}, At);
    auto Col = std::dynamic_pointer_cast<TVarColor>(S.GetObjVariable(QStringLiteral("Scale.Color")));
    // The editor has to exist once the cell has been clicked; the rest of the test works on its
    // list.
    ASSERT_TRUE(Col && Col->Editor());
    QComboBox *Box = Col->Editor();
    Box->showPopup();
    // Qt's combo box popup ignores a mouse release that comes within the double-click interval
    // after it opens, so an immediate click would pick nothing.
    QTest::qWait(QApplication::doubleClickInterval() + 20);
    QAbstractItemView *View = Box->view();
    const QPoint Pick = View->visualRect(View->model()->index(Box->findText(QStringLiteral("Red")), 0)).center();
    // The move comes first so that the entry under the pointer is the current one when the button
    // is released.
    QTest::mouseMove(View->viewport(), Pick);
    QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, Pick);
    // Runs whatever the click left waiting, so the choice has passed through the form before the
    // buffer is read.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    // Stored on the buffer and on every image's scale bar, then drawn.
    EXPECT_EQ(B->ScaleViewProps.ScaleColor, clRed);
    for (int32_t I = 0; I < 2; ++I)
        EXPECT_EQ(Bar(B, I).Color, clRed) << I;
    // Up to here the colour is only stored and the redraw still queued. Delivering it calls the
    // handler registered above, which draws the overlay.
    Deliver();
    EXPECT_GT(Reds(), 20);
    F.hide();
}

// The logo row's Set button: a 512 x 256 picture chosen in the open dialog
// becomes the panel's logo, halved and centred on white.
TEST_F(ToolsProps, TheSetButtonMakesAPictureTheLogo)
{
    Shown(QStringLiteral("LOGO"));
    const QString Dir = MakeTempFolder(QStringLiteral("logo"));
    QImage Pic(512, 256, QImage::Format_Grayscale8);
    Pic.fill(0);
    // Each row's right half, bytes 256 to 511, becomes grey 200 while the left half stays black,
    // so the two sides can be told apart in the logo.
    for (int32_t y = 0; y < 256; ++y)
        std::fill_n(Pic.scanLine(y) + 256, 256, uint8_t(200));
    ASSERT_TRUE(Pic.save(Dir + QStringLiteral("/pic.png")));
    // Remembers whether the temporary buffer was made here, so that one which already existed is
    // not destroyed at the end.
    const bool MadeTmp = TmpImgBuff.ImgArr.empty();
    if (MadeTmp) {
        ASSERT_TRUE(ImgBuffCreate(&TmpImgBuff, 1, 32, 32, QStringLiteral("TMP"), itByte, false));
    }
    const QString SavedPath = FileDlgPathToImages;
    FileDlgPathToImages = Dir + QStringLiteral("/");
    TOpenDialogVo *D = ResourceModuleNeeded()->OpenDialogVo;
    // Clears any file name left from earlier use, so the dialog starts empty and the typed name
    // stands alone.
    D->SetFileName(QString());
    // The driver has to be in place before the click, as it answers the dialog which the click
    // opens.
    filedlgdriver::OnDialog(*D, [](QFileDialog &W) { filedlgdriver::TypeAndAccept(W, QStringLiteral("pic.png")); });
    Form().LogoPictureSetClick();

    // The logo is named after the file without its extension.
    EXPECT_EQ(EmInfoGetLogoName(), QStringLiteral("pic"));
    EXPECT_EQ(Form().FMicroscopeInfoProps->GetString(QStringLiteral("EmInfo.Logo.Picture"), {}), QStringLiteral("pic"));
    // Halving 512 x 256 gives 256 x 128, which leaves (256 - 128) / 2 = 64 white rows above and
    // below. The picture covers rows 64 to 191, so the checks sit on both sides of each edge.
    ASSERT_EQ(EmInfoLogo.size(), QSize(256, 256));
    EXPECT_EQ(EmInfoLogo.pixelColor(10, 63), QColor(Qt::white));
    EXPECT_EQ(EmInfoLogo.pixelColor(10, 64), QColor(Qt::black));
    EXPECT_EQ(EmInfoLogo.pixelColor(10, 191), QColor(Qt::black));
    EXPECT_EQ(EmInfoLogo.pixelColor(10, 192), QColor(Qt::white));
    // Column 200 comes from about column 400 of the picture, in the grey half, so it must not be
    // black.
    EXPECT_NE(EmInfoLogo.pixelColor(200, 128), QColor(Qt::black));
    // Cancelled: the logo stays.
    filedlgdriver::OnDialog(*D, [](QFileDialog &W) { W.reject(); });
    Form().LogoPictureSetClick();
    EXPECT_EQ(EmInfoGetLogoName(), QStringLiteral("pic"));
    EXPECT_EQ(EmInfoLogo.pixelColor(10, 64), QColor(Qt::black));

    FileDlgPathToImages = SavedPath;
    if (MadeTmp)
        ImgBuffDestroy(&TmpImgBuff);
    // Name and image are kept separately, so both are cleared for the tests that follow.
    EmInfoSetLogoName(QString());
    EmInfoLogo = QImage();
}

TEST(ToolsLogo, APictureIsFittedIntoTheWhiteSquare)
{
    QImage Pic(512, 256, QImage::Format_RGB32);
    Pic.fill(Qt::red);
    const QImage L = ImgToolsLogoFit(Pic);
    ASSERT_EQ(L.size(), QSize(256, 256));
    EXPECT_EQ(L.pixelColor(128, 63), QColor(Qt::white));
    // The scaled picture is exactly as wide as the square, so red reaches columns 0 and 255, with
    // white only above row 64 and below row 191.
    EXPECT_EQ(L.pixelColor(0, 64), QColor(Qt::red));
    EXPECT_EQ(L.pixelColor(255, 191), QColor(Qt::red));
    EXPECT_EQ(L.pixelColor(128, 192), QColor(Qt::white));
    // A null picture still gives a white square rather than a null image.
    EXPECT_EQ(ImgToolsLogoFit(QImage()).pixelColor(5, 5), QColor(Qt::white));
}

} // namespace
