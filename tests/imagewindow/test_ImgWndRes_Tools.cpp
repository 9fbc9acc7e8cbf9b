// The tool menus of image windows: which types have one, the states they
// show with and without an active tool, the rectangle sizes with the custom
// size dialog, and the tools files, read and written by Python's struct.
#include "DialogDriver.h"
#include "ImgWndTestEnv.h"
#include "PythonRun.h"
#include "TestFiles.h"
#include "ToolRecord.h"

#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/Img_L.h"
#include "imagebuffer/ImgZoom_L.h"
#include "imagewindow/CustomModes_F.h"
#include "imagewindow/ImgWndRes_F.h"
#include "imagewindow/PolygnGroup_U.h"
#include "imagewindow/SelectPalette_F.h"
#include "toolkinds/ImgToolMode_L.h"
#include "toolkinds/ToolKindsInit.h"
#include "tools/ImgTool_L.h"

#include <QtCore/QFile>
#include <QtGui/QAction>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

using namespace testutil;

namespace imgwndrestoolstest {

class ImgWndResTools : public ImgWndFixture {
protected:
    void SetUp() override
    {
        ImgWndFixture::SetUp();
        ToolKindsInit();
        *ImgToolStateGet() = tImgToolState{};
        F = ImgWndResFormGet();
        B = Make(QStringLiteral("TOOLMENU"), 1, 100, 80);
        ImgSetCurrentBuffer(B, 0);
        SavedSizes = RectCustomSizes;
        Events.Delivered();
    }
    void TearDown() override
    {
        RectCustomSizes = SavedSizes;
        ToolSyncEnabled = false;
        ImgSetCurrentBuffer(nullptr, 0);
        ImgToolModelDone();
        ImgToolModelInit();
        ImgWndFixture::TearDown();
    }
    QAction *Item(const char *Name)
    {
        QAction *A = F->Item(QLatin1String(Name));
        EXPECT_NE(A, nullptr) << Name;
        return A;
    }
    static void Prepare(QMenu *M) { Q_EMIT M->aboutToShow(); }
    int32_t NewTool(int32_t Type, std::vector<TDoublePoint> Points = {})
    {
        const int32_t T = ImgToolCreate(B, 0, Type, -1);
        EXPECT_GE(T, 0);
        TToolImg &R = ToolRecOf(B, 0, T);
        if (!Points.empty())
            R.DblCoord = std::move(Points);
        R.Visible = -1;
        ImgToolActivate(B, 0, T);
        return T;
    }
    int32_t Count(int32_t Type)
    {
        int32_t N = 0;
        ImgToolCount(B, 0, Type, -1, N);
        return N;
    }

    TImgWndResForm *F = nullptr;
    PImgBuffer B = nullptr;
    TDynPointArr SavedSizes;
};

TEST_F(ImgWndResTools, EveryToolKindWithAMenuHasItsOwn)
{
    const std::map<int32_t, const char *> Menus = {
        {0, "pmnCursor"},  {1, "pmnLine"},     {2, "pmnRect"},      {3, "pmnStripe"},    {4, "pmnPolylgone"},
        {5, "pmnMarker"},  {6, "pmnDblCircle"}, {7, "pmnBlob"},     {9, "pmnLineStripe"}, {10, "pmnCircle"},
        {11, "pmnSector"}, {12, "pmnEllipse"}, {13, "pmnPolyline"}, {16, "pmnAfineGrid"}, {19, "pmnColorGrid"}};
    for (int32_t T = 0; T < ToolTypeCount; ++T) {
        QMenu *M = F->ToolTypeMenus[size_t(T)];
        if (Menus.count(T)) {
            ASSERT_NE(M, nullptr) << T;
            EXPECT_EQ(M->objectName(), QLatin1String(Menus.at(T)));
            EXPECT_FALSE(M->actions().isEmpty());
        } else {
            EXPECT_EQ(M, nullptr) << T;
        }
    }
    // A popup for a type without a menu shows nothing.
    ImgWndResPopupToolMenu(B, 0, ttMetric, 10, 10);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(ImgWndResTools, ToolMenusShowTheActiveToolsPermissionsAndTheSharedSwitches)
{
    QMenu *Line = F->ToolTypeMenus[ttLine];
    // Without an active line all three are checked.
    for (const char *N : {"mnEnabledLine", "mnResizeLineEnable", "mnRotateLineEnable"})
        Item(N)->setChecked(false);
    ImgToolStateGet()->MousePressed = true;
    Prepare(Line);
    for (const char *N : {"mnEnabledLine", "mnResizeLineEnable", "mnRotateLineEnable"})
        EXPECT_TRUE(Item(N)->isChecked()) << N;
    EXPECT_FALSE(ImgToolStateGet()->MousePressed);

    const int32_t T = NewTool(ttLine, {{10, 10}, {50, 40}});
    ImgToolGet(B, 0, T)->bCanRotate = 0;
    ImgToolGet(B, 0, T)->Enable = 0;
    Prepare(Line);
    EXPECT_FALSE(Item("mnEnabledLine")->isChecked());
    EXPECT_TRUE(Item("mnResizeLineEnable")->isChecked());
    EXPECT_FALSE(Item("mnRotateLineEnable")->isChecked());
    // "Rotate" gives the tool its check.
    Item("mnRotateLineEnable")->trigger();
    EXPECT_NE(ImgToolGet(B, 0, T)->bCanRotate, 0);

    // "Synch" is one switch for every menu.
    ToolSyncEnabled = false;
    Item("mniSyncLine")->trigger();
    EXPECT_TRUE(ToolSyncEnabled);
    Prepare(F->ToolTypeMenus[ttCircle]);
    EXPECT_TRUE(Item("mniSyncCircle")->isChecked());

    // The Cursor's menu leaves the mouse state alone.
    ImgToolStateGet()->MousePressed = true;
    Prepare(F->ToolTypeMenus[ttCursor]);
    EXPECT_TRUE(ImgToolStateGet()->MousePressed);

    // The legend items change the buffer's switches.
    B->ToolLegendViewProps.bIsPaintToolArea = false;
    Item("Showarea4")->trigger();
    EXPECT_TRUE(B->ToolLegendViewProps.bIsPaintToolArea);
    Prepare(F->ToolTypeMenus[ttRectangle]);
    EXPECT_TRUE(Item("Showarea4")->isChecked());
}

TEST_F(ImgWndResTools, DeleteAsksNothingAndLineTypeIsRemembered)
{
    NewTool(ttLine, {{10, 10}, {50, 40}});
    ASSERT_EQ(Count(ttLine), 1);
    B->ImgArr[0].OprHdrImg.CurrTypeTool = ttLine;
    Item("mnSelDel1")->trigger();
    EXPECT_EQ(Count(ttLine), 0);

    ImgToolStateGet()->LineType = 1;
    Item("mnLineFree")->trigger();
    EXPECT_EQ(ImgToolStateGet()->LineType, -1);
    Prepare(F->Menu(QStringLiteral("mnuLineType")));
    EXPECT_TRUE(Item("mnLineFree")->isChecked());
    EXPECT_FALSE(Item("mnLineHorz")->isChecked());
}

TEST_F(ImgWndResTools, RectangleSizesAndCustomSizes)
{
    // 128 pixels on a 100 x 80 image is the whole image.
    const int32_t R = NewTool(ttRectangle, {{10, 10}, {20, 20}});
    Item("N128x1281")->trigger();
    EXPECT_EQ(ImgToolGet(B, 0, R)->DblCoord[0], (TDoublePoint{0, 0}));
    EXPECT_EQ(ImgToolGet(B, 0, R)->DblCoord[1], (TDoublePoint{99, 79}));

    // "Add" is preset with the active rectangle and tops "Custom" once.
    ImgToolGet(B, 0, R)->DblCoord = {{10, 10}, {29, 19}};
    RectCustomSizes.clear();
    QMenu *Custom = F->Menu(QStringLiteral("mniCustomRect"));
    const int32_t Before = int32_t(Custom->actions().size());
    QString Preset;
    auto Answer = [&](TCustomModesForm &D) {
        Preset = D.ledWidth->text() + "x" + D.ledHeight->text();
        D.ledHeight->setText(QStringLiteral("12"));
        D.btnOk->click();
    };
    WhenShown<TCustomModesForm>([] { return CustomModesForm.data(); }, Answer);
    Item("mniAddCustomRect")->trigger();
    EXPECT_EQ(Preset, QStringLiteral("20x10"));
    ASSERT_EQ(RectCustomSizes.size(), 1u);
    EXPECT_EQ(RectCustomSizes[0], (TPoint{20, 12}));
    ASSERT_EQ(Custom->actions().size(), Before + 1);
    EXPECT_EQ(Custom->actions().first()->text(), QStringLiteral("20 x 12 pixels"));
    // The same size again adds nothing.
    WhenShown<TCustomModesForm>([] { return CustomModesForm.data(); }, Answer);
    Item("mniAddCustomRect")->trigger();
    EXPECT_EQ(RectCustomSizes.size(), 1u);
    EXPECT_EQ(Custom->actions().size(), Before + 1);

    // The custom item gives the rectangle that size, centred.
    Custom->actions().first()->trigger();
    EXPECT_EQ(ImgToolGet(B, 0, R)->DblCoord[0], (TDoublePoint{40, 34}));
    EXPECT_EQ(ImgToolGet(B, 0, R)->DblCoord[1], (TDoublePoint{59, 45}));

    // Tags 0..127 name custom sizes: a 129th could not be told from a
    // square, so the list stops at 128.
    for (int32_t K = 1; K < RectCustomSizesMax; ++K)
        EXPECT_TRUE(ImgWndResAddCustomSize(30 + K, 5));
    EXPECT_FALSE(ImgWndResAddCustomSize(7, 7));
    EXPECT_EQ(int32_t(RectCustomSizes.size()), RectCustomSizesMax);
    EXPECT_EQ(Custom->actions().first()->text(), QStringLiteral("157 x 5 pixels"));
}

// A custom size with a side beyond the image's smaller side covers the whole
// image, like a square beyond it; a smaller one is centred.
TEST_F(ImgWndResTools, CustomSizesBeyondTheImageCoverIt)
{
    const int32_t R = NewTool(ttRectangle, {{10, 10}, {20, 20}});
    RectCustomSizes = {TPoint{150, 20}, TPoint{20, 150}, TPoint{60, 40}, TPoint{80, 80}, TPoint{81, 10}};
    const struct {
        int32_t Code;
        TDoublePoint P0, P1;
        double W, H;
    } Cases[] = {
        {0, {0, 0}, {99, 79}, 100, 80},  {1, {0, 0}, {99, 79}, 100, 80},   {2, {20, 20}, {79, 59}, 60, 40},
        {3, {10, 0}, {89, 79}, 80, 80},  {4, {0, 0}, {99, 79}, 100, 80},   {200, {0, 0}, {99, 79}, 100, 80},
        {-2, {25, 15}, {74, 64}, 50, 50},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Code);
        ImgToolGet(B, 0, R)->DblCoord = {{10, 10}, {20, 20}};
        ASSERT_TRUE(ImgWndRectSetSize(B, 0, R, C.Code));
        const TToolImg &T = *ImgToolGet(B, 0, R);
        EXPECT_EQ(T.DblCoord[0], C.P0);
        EXPECT_EQ(T.DblCoord[1], C.P1);
        EXPECT_EQ(T.Params[0], C.W);
        EXPECT_EQ(T.Params[1], C.H);
    }
}

// Every position keeps the extent (point 1 - point 0); a middle position
// puts point 0 at (size - extent) div 2 on its axis.
TEST_F(ImgWndResTools, RectanglePositionsKeepTheExtent)
{
    const int32_t R = NewTool(ttRectangle);
    const struct {
        const char *Item;
        TDoublePoint Even, Odd; // point 0 for the extents 20 x 10 and 19 x 9 on 100 x 80
    } Cases[] = {
        {"mniRectLeftTop", {0, 0}, {0, 0}},          {"mniRectLeftCenter", {0, 35}, {0, 35}},
        {"mniRectLeftBottom", {0, 69}, {0, 70}},     {"mniRectBottomCenter", {40, 69}, {40, 70}},
        {"mniRectRightBottom", {79, 69}, {80, 70}},  {"mniRectRightCenter", {79, 35}, {80, 35}},
        {"mniRectRightTop", {79, 0}, {80, 0}},       {"mniRectTopCenter", {40, 0}, {40, 0}},
        {"mniRectCenter", {40, 35}, {40, 35}},
    };
    for (const auto &C : Cases)
        for (const bool Even : {true, false}) {
            SCOPED_TRACE(testing::Message() << C.Item << (Even ? " even" : " odd"));
            const TDoublePoint Ext = Even ? TDoublePoint{20, 10} : TDoublePoint{19, 9};
            ImgToolGet(B, 0, R)->DblCoord = {{7, 3}, {7 + Ext.X, 3 + Ext.Y}};
            Item(C.Item)->trigger();
            const TDoublePoint Want = Even ? C.Even : C.Odd;
            EXPECT_EQ(ImgToolGet(B, 0, R)->DblCoord[0], Want);
            EXPECT_EQ(ImgToolGet(B, 0, R)->DblCoord[1], (TDoublePoint{Want.X + Ext.X, Want.Y + Ext.Y}));
        }
}

TEST_F(ImgWndResTools, TheCustomSizeDialogTakesWholeNumbersOnly)
{
    TCustomModesForm *D = CustomModesFormGet();
    D->ledWidth->clear();
    QTest::keyClicks(D->ledWidth, QStringLiteral("1a2"));
    EXPECT_EQ(D->ledWidth->text(), QStringLiteral("12"));
    // An empty height or one beyond the integer range keeps it open.
    for (const char *H : {"", "3000000000"}) {
        bool Open = false;
        WhenShown<TCustomModesForm>([] { return CustomModesForm.data(); }, [&](TCustomModesForm &Dlg) {
            Dlg.ledWidth->setText(QStringLiteral("12"));
            Dlg.ledHeight->setText(QLatin1String(H));
            Dlg.btnOk->click();
            Open = Dlg.isVisible();
            Dlg.btnCancel->click();
        });
        EXPECT_EQ(ShowCustomModesForm(), 2);
        EXPECT_TRUE(Open) << H;
    }
}

TEST_F(ImgWndResTools, ToolsFilesOfOneTypeAreReadAndWrittenByAnotherProgram)
{
    const QString Dir = MakeTempFolder("toolsmenu") + "/";
    NewTool(ttPolygon, {{10, 10}, {40, 10}, {40, 30}});
    NewTool(ttLine, {{1, 1}, {20, 20}});
    NewTool(ttPolygon, {{50, 50}, {60, 50}, {60, 60}, {50, 60}});
    // The chosen name keeps its case; ".tls" joins any other extension.
    EXPECT_EQ(ImgWndResToolsFileName(Dir + "Mixed.TLS"), Dir + "Mixed.TLS");
    EXPECT_EQ(ImgWndResToolsFileName(Dir + "Mixed"), Dir + "Mixed.tls");
    EXPECT_EQ(ImgWndResToolsFileName(Dir + "Mixed.txt"), Dir + "Mixed.tls");
    ASSERT_TRUE(ImgWndResSaveToolsOfTypeTo(B, 0, ttPolygon, Dir + "Polys"));
    EXPECT_FALSE(QFile::exists(Dir + "POLYS.TLS"));
    EXPECT_EQ(PythonRun(PyToolsFileTypes, {Dir + "Polys.tls"}).trimmed(), QByteArray("TOOLIMG003 4 4 True"));
    // No tool of the type: nothing written.
    EXPECT_FALSE(ImgWndResSaveToolsOfTypeTo(B, 0, ttMarker, Dir + "None.tls"));
    EXPECT_FALSE(QFile::exists(Dir + "None.tls"));

    // Polygons load from its file, the line stays out; twice gives twice.
    PythonRun(PyToolsFileWriter, {Dir + "theirs.tls"});
    const int32_t Polys = Count(ttPolygon), Lines = Count(ttLine);
    ASSERT_TRUE(ImgWndResLoadToolsOfTypeFrom(B, 0, ttPolygon, Dir + "theirs.tls"));
    EXPECT_EQ(Count(ttPolygon), Polys + 2);
    EXPECT_EQ(Count(ttLine), Lines);
    ImgWndResLoadToolsOfTypeFrom(B, 0, ttPolygon, Dir + "theirs.tls");
    EXPECT_EQ(Count(ttPolygon), Polys + 4);
    EXPECT_FALSE(ImgWndResLoadToolsOfTypeFrom(B, 0, ttPolygon, Dir + "missing.tls"));
}

// Polygons saved on a larger image come into a smaller one where they can
// be seen: one wholly beyond the edge is brought in with its shape, one that
// reaches in stays where it was, and the image's own polygons are not touched.
// A tool wholly beyond the edge comes to the centre; one that reaches beyond
// it moves in as far as it takes; one larger than the image shrinks to fit.
// The image's own tools stay.
TEST_F(ImgWndResTools, ToolsLoadedFromALargerImageLandInsideTheImage)
{
    const QString Dir = MakeTempFolder("toolsinside") + "/";
    const std::vector<TDoublePoint> Beyond = {{160, 20}, {200, 20}, {200, 60}};
    const std::vector<TDoublePoint> Reaching = {{90, 10}, {130, 10}, {130, 30}};
    const std::vector<TDoublePoint> Larger = {{-20, 5}, {180, 5}, {180, 45}};
    const std::vector<TDoublePoint> Own = {{300, 300}, {310, 300}, {310, 310}};
    std::vector<int32_t> Made;
    for (const auto *P : {&Beyond, &Reaching, &Larger})
        Made.push_back(NewTool(ttPolygon, *P));
    ASSERT_TRUE(ImgWndResSaveToolsOfTypeTo(B, 0, ttPolygon, Dir + "big.tls"));
    for (auto It = Made.rbegin(); It != Made.rend(); ++It)
        ImgToolDelete(B, 0, *It, It + 1 == Made.rend(), false);
    const int32_t Kept = NewTool(ttPolygon, Own);
    ASSERT_TRUE(ImgWndResLoadToolsOfTypeFrom(B, 0, ttPolygon, Dir + "big.tls"));
    ASSERT_EQ(Count(ttPolygon), 4);
    EXPECT_EQ(ImgToolGet(B, 0, Kept)->DblCoord, TDynDoublePointArr(Own.begin(), Own.end()));
    int32_t CX = 0, CY = 0, W = 0, H = 0;
    ImgGetCenter(B, 0, CX, CY);
    ImgGetSize(B, 0, W, H);
    std::vector<TDynDoublePointArr> Loaded;
    for (int32_t T = -1; ImgToolFindNext(B, 0, ttPolygon, -1, T);)
        if (T != Kept)
            Loaded.push_back(ImgToolGet(B, 0, T)->DblCoord);
    ASSERT_EQ(Loaded.size(), 3u);
    // Centred, then moved in where the centre left it a row beyond the edge.
    const double DX = CX - Beyond[0].X, DY = std::min(CY - Beyond[0].Y, H - 1 - Beyond[2].Y);
    EXPECT_EQ(Loaded[0], (TDynDoublePointArr{{Beyond[0].X + DX, Beyond[0].Y + DY},
                                             {Beyond[1].X + DX, Beyond[1].Y + DY},
                                             {Beyond[2].X + DX, Beyond[2].Y + DY}}));
    const double In = W - 1 - Reaching[1].X;
    EXPECT_EQ(Loaded[1], (TDynDoublePointArr{{Reaching[0].X + In, Reaching[0].Y},
                                             {Reaching[1].X + In, Reaching[1].Y},
                                             {Reaching[2].X + In, Reaching[2].Y}}));
    for (const TDynDoublePointArr &L : Loaded)
        for (const TDoublePoint &P : L)
            EXPECT_TRUE(P.X >= 0 && P.X <= W - 1 && P.Y >= 0 && P.Y <= H - 1) << P.X << "," << P.Y;
    // Shrunk with its shape: five times as wide as high.
    const TDynDoublePointArr &S = Loaded[2];
    EXPECT_NEAR((S[1].X - S[0].X) / (S[2].Y - S[1].Y), 5.0, 0.3);
}

// Fragments: Copy keeps image 0's rectangle; Paste gives image 1's
// rectangle the copied size and puts the pixels at its top left; Paste
// stretch fits them into a larger one. Without a copy nothing happens.
TEST_F(ImgWndResTools, FragmentsCopyTheSizeAndThePixelsOfATool)
{
    PImgBuffer G = Make(QStringLiteral("FRAGS"), 2, 64, 48, [](int32_t x, int32_t y) { return uint8_t(x + 4 * y); });
    auto Fill = [&](int32_t I, const std::function<uint8_t(int32_t, int32_t)> &Fn) {
        const TArrSession S(G->ImgArr[size_t(I)].hImgZ, ArrSessionWrite);
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 64; ++x)
                static_cast<uint8_t *>(ArrGetLine(G->ImgArr[size_t(I)].hImgZ, y))[x] = Fn(x, y);
    };
    auto Pixel = [&](int32_t I, int32_t x, int32_t y) {
        const TArrSession S(G->ImgArr[size_t(I)].hImgZ, ArrSessionRead);
        return int(static_cast<const uint8_t *>(ArrGetLine(G->ImgArr[size_t(I)].hImgZ, y))[x]);
    };
    auto Rect = [&](int32_t I, TDoublePoint A, TDoublePoint Z) {
        const int32_t T = ImgToolCreate(G, I, ttRectangle, -1);
        ImgToolGet(G, I, T)->DblCoord = {A, Z};
        ImgToolGet(G, I, T)->Visible = -1;
        ImgToolActivate(G, I, T);
        ImgToolSetCurrType(G, I, ttRectangle, -1);
        return T;
    };
    auto Bounds = [&](int32_t I, int32_t T) {
        TRect R{0, 0, 0, 0};
        ImgToolGetBoundRect(G, I, T, R);
        return R;
    };
    Fill(1, [](int32_t, int32_t) { return uint8_t(0); });
    ToolCopyForget();
    const int32_t Dst = Rect(1, {30, 20}, {33, 23});
    const TRect Before = Bounds(1, Dst);
    ImgSetCurrentBuffer(G, 1);
    Item("Setsizerect1")->trigger();
    Item("PasteImg")->trigger();
    EXPECT_EQ(Bounds(1, Dst), Before);
    EXPECT_EQ(Pixel(1, 31, 21), 0);

    const int32_t Copied = Rect(0, {4, 6}, {13, 10});
    ImgSetCurrentBuffer(G, 0);
    Item("CopyImg")->trigger();
    ImgSetCurrentBuffer(G, 1);
    Item("PasteImg")->trigger();
    const TRect Src = Bounds(0, Copied), Now = Bounds(1, Dst);
    EXPECT_EQ(Now.Left, Before.Left);
    EXPECT_EQ(Now.Top, Before.Top);
    EXPECT_EQ(Now.Right - Now.Left, Src.Right - Src.Left);
    EXPECT_EQ(Now.Bottom - Now.Top, Src.Bottom - Src.Top);
    for (const TPoint D : {TPoint{1, 1}, TPoint{5, 2}, TPoint{8, 3}})
        EXPECT_EQ(Pixel(1, Now.Left + D.X, Now.Top + D.Y), Pixel(0, Src.Left + D.X, Src.Top + D.Y)) << D.X;
    EXPECT_EQ(Pixel(1, Now.Right + 3, Now.Top + 1), 0);

    // Halves of 100 and 200 fitted into a rectangle twice the size.
    Fill(0, [](int32_t x, int32_t) { return uint8_t(x < 9 ? 100 : 200); });
    Fill(1, [](int32_t, int32_t) { return uint8_t(0); });
    ImgToolGet(G, 1, Dst)->DblCoord = {{0, 0}, {19, 9}};
    Item("SizeStretch1")->trigger();
    EXPECT_EQ(Pixel(1, 2, 4), 100);
    EXPECT_EQ(Pixel(1, 17, 4), 200);
    EXPECT_EQ(Pixel(1, 30, 4), 0);
}

// "Palette..." chooses the active stripe's segment palette and turns its
// use on; the segment and colour items tell the window channel (2122, 2108)
// and an angle unit the tools' listeners.
TEST_F(ImgWndResTools, SegmentPaletteAndTheTellingOfColourAndAngleChanges)
{
    const int32_t S = NewTool(ttLineStripe, {{10, 10}, {60, 10}, {60, 30}});
    TToolImg &R = *ImgToolGet(B, 0, S);
    R.nSegmentsPalette = 1;
    R.bUseSegmentsPalette = false;
    WhenTopLevelShown<TSelectPaletteForm>([](TSelectPaletteForm &D) { D.btnCancel->click(); });
    Item("mniPalette")->trigger();
    EXPECT_EQ(R.nSegmentsPalette, 1);
    EXPECT_FALSE(R.bUseSegmentsPalette);
    Events.Delivered();
    WhenTopLevelShown<TSelectPaletteForm>([](TSelectPaletteForm &D) {
        EXPECT_EQ(D.lstSelectPalette->currentRow(), 1);
        QListWidget *L = D.lstSelectPalette;
        QTest::mouseClick(L->viewport(), Qt::LeftButton, {}, L->visualItemRect(L->item(3)).center());
        D.btnOk->click();
    });
    Item("mniPalette")->trigger();
    EXPECT_EQ(R.nSegmentsPalette, 3);
    EXPECT_TRUE(R.bUseSegmentsPalette);
    const auto Told = [&](intptr_t Id, intptr_t P3) {
        const auto Q = Events.Delivered();
        return std::count(Q.begin(), Q.end(), TRecEvent{Id, EvtBufPrm(B), 0, P3, 0, 0, 0, true});
    };
    EXPECT_EQ(Told(EvtWndToolColors, ttLineStripe), 1);
    Item("mniUsePalette")->setChecked(false);
    Item("mniUsePalette")->trigger();
    EXPECT_EQ(Told(EvtWndToolColors, ttLineStripe), 1);

    NewTool(ttGrid);
    Item("N3Red1")->trigger();
    EXPECT_EQ(Told(EvtWndGridColors, ttGrid), 1);

    Item("mnAngleDegLine")->trigger();
    const auto Q = Events.Delivered();
    EXPECT_EQ(std::count(Q.begin(), Q.end(), TRecEvent{EvtBufToolsChanged, EvtBufPrm(B), 0, 0, 0, 0, 0, false}), 1);
}

TEST_F(ImgWndResTools, ARightClickOnAToolOpensItsKindsMenu)
{
    ASSERT_TRUE(ImgWndShow(B, 0, true));
    Deliver();
    TImgWnd *W = ImgGetWnd(B, 0);
    ASSERT_NE(W, nullptr);
    const int32_t T = NewTool(ttLine);
    ASSERT_GE(T, 0);
    ImgWndActivateTool(B, 0, ttLine, -1, false);
    ImgToolActivate(B, 0, T);
    ImgWndRepaint(B, 0);
    Deliver();
    QWidget *Shown = nullptr;
    QTimer::singleShot(0, [&] {
        Shown = QApplication::activePopupWidget();
        if (Shown)
            Shown->close();
    });
    // The window may show the small image enlarged.
    const double Z = ImgGetZoomFactor(B, 0);
    const auto &P = ImgToolGet(B, 0, T)->DblCoord;
    const QPoint Mid(int((P[0].X + P[1].X) / 2 * Z), int((P[0].Y + P[1].Y) / 2 * Z));
    QTest::mouseClick(W->PntBoxImg, Qt::RightButton, Qt::NoModifier, Mid);
    for (int i = 0; i < 20 && !Shown; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(Shown, F->ToolTypeMenus[ttLine]);
    EXPECT_EQ(ImgToolStateGet()->MousePressed, false);
}

} // namespace imgwndrestoolstest
