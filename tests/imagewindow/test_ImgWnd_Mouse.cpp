// Mouse and keys on an offscreen image window, sent as Qt's own events to
// its image area and to the window: tools are drawn and moved, the zoom band
// zooms, a drag on empty ground scrolls, the right button ends a polygon,
// and the zoom keys, the wheel, Escape and Tab do what the window promises.
#include "ImgWndTestEnv.h"
#include "../toolkinds/ToolMouseDriver.h"

#include "imagebuffer/ImgView_L.h"
#include "platform/KeyCodes.h"
#include "services/Service_L_Ctrl.h"
#include "toolkinds/ImgToolModeRes_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "toolkinds/ToolKindsInit.h"
#include "tools/ImgTool_L.h"

#include <QtCore/QTimer>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>

#include <memory>

using namespace testutil;

namespace imgwndmousetest {

class ImgWndMouse : public ImgWndFixture {
protected:
    void SetUp() override
    {
        ImgWndFixture::SetUp();
        ToolKindsInit();
        *ImgToolStateGet() = tImgToolState{};
        ImgToolStateGet()->LineType = -1;
        ImgToolStateGet()->PolylineType = 1;
        ImgToolStateGet()->DblCirType = -1;
        SvcKeyboardModifiersHook = [this] { return HeldKeys; };
        B = Make(QStringLiteral("MOUSE"), 2, 400, 300, [](int32_t x, int32_t y) { return uint8_t((x + y) & 0xFF); });
        ASSERT_TRUE(ImgWndShow(B, 0, true));
        Deliver();
        W = ImgGetWnd(B, 0);
        ASSERT_NE(W, nullptr);
        Driver = std::make_unique<TToolMouseDriver>(B, 0);
        Events.Delivered();
    }
    void TearDown() override
    {
        Driver.reset();
        SvcKeyboardModifiersHook = nullptr;
        ImgToolModelDone();
        ImgToolModelInit();
        ImgWndFixture::TearDown();
    }
    int32_t Mode(int32_t Index = 0)
    {
        int32_t M = 0, T = -1, S = -1;
        ImgGetToolMode(B, Index, M, T, S);
        return M;
    }
    int32_t Last(int32_t Type, int32_t Index = 0)
    {
        int32_t T = -1, Found = -1;
        while (ImgToolFindNext(B, Index, Type, -1, T))
            Found = T;
        return Found;
    }
    std::vector<TDoublePoint> Points(int32_t Tool) { return ImgToolGet(B, 0, Tool)->DblCoord; }
    // Ids of what was sent or posted since the last call (posted ones delivered).
    std::vector<intptr_t> Ids() { return EventIds(Events.Delivered()); }
    static bool Has(const std::vector<intptr_t> &Ids, intptr_t Id)
    {
        return std::find(Ids.begin(), Ids.end(), Id) != Ids.end();
    }
    // Whether the tools got key Vk (window event 2113 with it).
    bool ToolsGotKey(uint16_t Vk)
    {
        const std::vector<TRecEvent> Log = Events.Delivered();
        Last2015 = std::any_of(Log.begin(), Log.end(), [](const TRecEvent &E) { return E.Id == EvtWndResized; });
        return std::any_of(Log.begin(), Log.end(),
                           [Vk](const TRecEvent &E) { return E.Id == EvtWndKeyDown && E.P3 == Vk; });
    }
    bool Last2015 = false;
    void Key(int K, Qt::KeyboardModifiers Mods = Qt::NoModifier)
    {
        HeldKeys = Mods & ~Qt::KeypadModifier;
        QTest::keyClick(W, Qt::Key(K), Mods);
        HeldKeys = Qt::NoModifier;
    }
    void Click(QPoint P, Qt::MouseButton Button = Qt::LeftButton)
    {
        Driver->Press(P, Qt::NoModifier, Button);
        Driver->Release(P, Qt::NoModifier, Button);
    }

    PImgBuffer B = nullptr;
    TImgWnd *W = nullptr;
    std::unique_ptr<TToolMouseDriver> Driver;
    Qt::KeyboardModifiers HeldKeys = Qt::NoModifier;
};

TEST_F(ImgWndMouse, ALineIsDrawnAndMovedByTheMouse)
{
    ToolModeSelectType(B, 0, ttLine);
    ASSERT_EQ(Mode(), 1);
    Events.Delivered();
    Driver->Drag({50, 60}, {{100, 60}, {150, 60}});
    const int32_t T = Last(ttLine);
    ASSERT_GE(T, 0);
    EXPECT_FALSE(ImgToolGet(B, 0, T)->IsCreating);
    EXPECT_EQ(Points(T)[0], (TDoublePoint{50, 60}));
    EXPECT_EQ(Points(T)[1], (TDoublePoint{150, 60}));
    const std::vector<TRecEvent> Log = Events.Delivered();
    // The press carries its point and button, a move the point before it.
    const auto Down = std::find_if(Log.begin(), Log.end(), [](const TRecEvent &E) { return E.Id == EvtWndMouseDown; });
    ASSERT_NE(Down, Log.end());
    EXPECT_EQ(std::make_tuple(Down->P3, Down->P4, Down->F5), std::make_tuple(intptr_t(50), intptr_t(60), 0.0));
    const auto Move = std::find_if(Log.begin(), Log.end(), [](const TRecEvent &E) { return E.Id == EvtWndMouseMove && E.P3 == 150; });
    ASSERT_NE(Move, Log.end());
    EXPECT_EQ(std::make_pair(Move->F5, Move->F6), std::make_pair(100.0, 60.0));
    EXPECT_TRUE(Has(EventIds(Log), EvtWndMouseUp));

    // Still armed for the next line: a right click disarms, opening nothing.
    EXPECT_EQ(Mode(), 1);
    Click({300, 250}, Qt::RightButton);
    EXPECT_EQ(Mode(), 0);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // Grabbed by its body and moved down.
    Driver->Drag({100, 60}, {{100, 70}, {100, 90}});
    EXPECT_EQ(Last(ttLine), T);
    EXPECT_EQ(Points(T)[0], (TDoublePoint{50, 90}));
    EXPECT_EQ(Points(T)[1], (TDoublePoint{150, 90}));
}

TEST_F(ImgWndMouse, AZoomBandDrawnRightToLeftZoomsToIt)
{
    ImgToolStateGet()->ZoomRectMode = true;
    Driver->Press({300, 200});
    Driver->DragTo({200, 150});
    EXPECT_TRUE(Has(Ids(), EvtWndRender));
    Driver->DragTo({100, 100});
    Driver->Release({100, 100});
    const tImgToolState &S = *ImgToolStateGet();
    EXPECT_EQ(S.MouseZoomRect, (TRect{100, 100, 300, 200}));
    EXPECT_FALSE(S.ZoomRectMode);
    const std::vector<intptr_t> Got = Ids();
    EXPECT_TRUE(Has(Got, EvtWndZoomRect));
    EXPECT_FALSE(Has(Got, EvtWndMouseUp));
    ImgWndZoomToRect(B, 0, S.MouseZoomRect);
    EXPECT_GT(B->ImgArr[0].DataHdrImg.ZoomCoeffImg, 1);
}

TEST_F(ImgWndMouse, ADragOnEmptyGroundScrollsByWholeSteps)
{
    ImgSetZoomOne(B, 0, 4);
    Deliver();
    ASSERT_TRUE(W->HorzBarShown() && W->VertBarShown());
    ImgWndActivateTool(B, 0, ttLine, -1, false);
    const int32_t HS = W->GetScrollBoxImgHorzInc(), VS = W->GetScrollBoxImgVertInc();
    ASSERT_GT(HS, 1);
    int32_t H0 = 0, V0 = 0;
    W->GetScrollBoxPosition(H0, V0);
    Driver->Press({150, 120});
    Driver->DragTo({150 - 2 * HS - 1, 120 - VS - 2});
    Driver->Release({150 - 2 * HS - 1, 120 - VS - 2});
    int32_t H1 = 0, V1 = 0;
    W->GetScrollBoxPosition(H1, V1);
    EXPECT_EQ(H1 - H0, 2 * HS);
    EXPECT_EQ(V1 - V0, VS);
    EXPECT_EQ(Last(ttLine), -1);

    // The same drag on a line moves the line.
    ToolStartCreate(B, 0, ttLine);
    Driver->Drag({150, 150}, {{250, 150}});
    const int32_t T = Last(ttLine);
    ASSERT_GE(T, 0);
    Click({20, 20}, Qt::RightButton);
    W->GetScrollBoxPosition(H0, V0);
    const std::vector<TDoublePoint> Before = Points(T);
    Driver->Drag({200, 150}, {{200, 170}, {200, 190}});
    W->GetScrollBoxPosition(H1, V1);
    EXPECT_EQ(std::make_pair(H1, V1), std::make_pair(H0, V0));
    EXPECT_NE(Points(T), Before);
}

TEST_F(ImgWndMouse, ZoomKeysWheelTabAndEscapeFollowTheKeyTable)
{
    ImgWndActivateTool(B, 0, ttCursor, -1, false);
    Events.Delivered();
    // Cursor current, no magnifier: the pad's plus zooms in and reaches no tool.
    const int32_t Zoom0 = B->ImgArr[0].DataHdrImg.ZoomCoeffImg;
    Key(Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_FALSE(ToolsGotKey(VkAdd));
    EXPECT_TRUE(Last2015);
    EXPECT_GT(B->ImgArr[0].DataHdrImg.ZoomCoeffImg, Zoom0);
    Key(Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_FALSE(ToolsGotKey(VkSubtract));
    EXPECT_TRUE(Last2015);
    // The main block's plus (typed with Shift), "=" and minus zoom as the pad's.
    for (const auto &[K, Mods, Vk] : {std::tuple{Qt::Key_Plus, Qt::KeyboardModifiers(Qt::ShiftModifier), VkAdd},
                                      {Qt::Key_Equal, Qt::KeyboardModifiers(Qt::NoModifier), VkAdd},
                                      {Qt::Key_Minus, Qt::KeyboardModifiers(Qt::NoModifier), VkSubtract}}) {
        Key(K, Mods);
        EXPECT_FALSE(ToolsGotKey(Vk)) << K;
        EXPECT_TRUE(Last2015) << K;
    }

    // Another type current: plus goes to the tools, unless Ctrl is held.
    ImgWndActivateTool(B, 0, ttLine, -1, false);
    Events.Delivered();
    Key(Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_TRUE(ToolsGotKey(VkAdd));
    EXPECT_FALSE(Last2015);
    Key(Qt::Key_Plus, Qt::KeypadModifier | Qt::ControlModifier);
    EXPECT_FALSE(ToolsGotKey(VkAdd));
    EXPECT_TRUE(Last2015);

    // The pad's star fits the zoom.
    Key(Qt::Key_Asterisk, Qt::KeypadModifier);
    const std::vector<intptr_t> Got = Ids();
    EXPECT_TRUE(Has(Got, EvtBufImgDataChanged));
    EXPECT_TRUE(Has(Got, EvtWndKeyDown));

    // Tab asks for the Buffers window; Ctrl+C copies.
    Key(Qt::Key_Tab);
    EXPECT_TRUE(Has(Ids(), EvtBufShowBuffers));
    Key(Qt::Key_C, Qt::ControlModifier);
    const std::vector<TRecEvent> Copy = Events.Delivered();
    EXPECT_TRUE(std::any_of(Copy.begin(), Copy.end(),
                            [](const TRecEvent &E) { return E.Id == EvtBufCopyToClipboard && E.P3 == 1; }));

    // The wheel steps the zoom out and in, the buffer's zoom to window off.
    B->bIsZoomImgByWnd = true;
    const int32_t Zoom1 = B->ImgArr[0].DataHdrImg.ZoomCoeffImg;
    QWheelEvent Down(QPointF(50, 50), W->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(W, &Down);
    EXPECT_FALSE(B->bIsZoomImgByWnd);
    EXPECT_LT(B->ImgArr[0].DataHdrImg.ZoomCoeffImg, Zoom1);
    EXPECT_TRUE(Has(Ids(), EvtWndResized));

    // Escape ends a line half drawn (Tab above stepped the type on).
    ImgWndActivateTool(B, 0, ttLine, -1, false);
    ToolStartCreate(B, 0, ttLine);
    Driver->Press({40, 40});
    Driver->DragTo({80, 50});
    ASSERT_EQ(Mode(), 2);
    Key(Qt::Key_Escape);
    EXPECT_EQ(Mode(), 0);
    EXPECT_FALSE(ImgToolStateGet()->MousePressed);
    const int32_t T = Last(ttLine);
    EXPECT_TRUE(T < 0 || !ImgToolGet(B, 0, T)->IsCreating);
}

TEST_F(ImgWndMouse, ARightClickEndsAPolygonWithoutAMenuAndOpensOneElsewhere)
{
    ImgToolStateGet()->PolygoneType = 1;
    ToolModeSelectType(B, 0, ttPolygon);
    ASSERT_EQ(Mode(), 1);
    Click({50, 50});
    Click({150, 60});
    Click({120, 150});
    ASSERT_GE(Mode(), 2);
    Click({120, 150}, Qt::RightButton);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(Mode(), 0);
    const int32_t G = Last(ttPolygon);
    ASSERT_GE(G, 0);
    EXPECT_FALSE(ImgToolGet(B, 0, G)->IsCreating);
    EXPECT_GE(Points(G).size(), 3u);

    // Away from every tool the image's menu opens.
    Click({380, 280}, Qt::RightButton);
    QWidget *Popup = QApplication::activePopupWidget();
    EXPECT_EQ(Popup, W->GetPntBoxImgPopupMenu());
    if (Popup)
        Popup->close();
}

TEST_F(ImgWndMouse, AFreehandPolygonLeavesTheImageReadyForTheNext)
{
    ImgToolStateGet()->PolygoneType = 0;
    ToolModeSelectType(B, 0, ttPolygon);
    Driver->Drag({50, 50}, {{100, 50}, {120, 90}, {80, 120}, {50, 100}});
    const int32_t G = Last(ttPolygon);
    ASSERT_GE(G, 0);
    EXPECT_FALSE(ImgToolGet(B, 0, G)->IsCreating);
    EXPECT_EQ(Mode(), 1);
    Driver->Drag({200, 150}, {{250, 150}, {260, 200}, {210, 210}});
    EXPECT_GT(Last(ttPolygon), G);
}

// A click without a drag in a freehand type leaves no tool, nothing in
// creation: a right click disarms the type as after any drawn tool, and the
// next one opens the image's menu.
TEST_F(ImgWndMouse, AFreehandClickWithoutADragLeavesNoTool)
{
    ImgToolStateGet()->PolygoneType = 0;
    ImgToolStateGet()->PolylineType = 1;
    for (const int32_t Type : {ttPolygon, ttPolyline}) {
        ToolModeSelectType(B, 0, Type);
        ASSERT_EQ(Mode(), 1) << Type;
        // A drag draws one and leaves the type armed for the next.
        Driver->Drag({50, 50}, {{100, 50}, {120, 90}, {80, 120}});
        const int32_t Drawn = Last(Type);
        ASSERT_GE(Drawn, 0) << Type;
        ASSERT_EQ(Mode(), 1) << Type;
        Click({60, 200});
        EXPECT_EQ(Last(Type), Drawn) << Type;
        EXPECT_EQ(Mode(), 1) << Type;
        Click({380, 280}, Qt::RightButton);
        EXPECT_EQ(Mode(), 0) << Type;
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << Type;
        Click({380, 280}, Qt::RightButton);
        QWidget *Popup = QApplication::activePopupWidget();
        EXPECT_EQ(Popup, W->GetPntBoxImgPopupMenu()) << Type;
        if (Popup)
            Popup->close();
    }
}

// A freehand drag straight across or straight down draws a tool as a
// slanted one does; a click in between draws none.
TEST_F(ImgWndMouse, AFreehandDragStraightAcrossOrDownMakesATool)
{
    ImgToolStateGet()->PolygoneType = 0;
    ImgToolStateGet()->PolylineType = 1;
    struct TDrag {
        const char *Way;
        QPoint From;
        std::vector<QPoint> Path;
    };
    const TDrag Drags[] = {{"across", {40, 60}, {{90, 60}, {140, 60}, {200, 60}}},
                           {"down", {250, 40}, {{250, 90}, {250, 150}, {250, 220}}}};
    for (const int32_t Type : {ttPolygon, ttPolyline}) {
        ToolModeSelectType(B, 0, Type);
        for (const TDrag &D : Drags) {
            int32_t Before = 0;
            ImgToolCount(B, 0, Type, -1, Before);
            Driver->Press(D.From);
            for (const QPoint &P : D.Path)
                Driver->DragTo(P);
            Driver->Release(D.Path.back());
            int32_t After = 0;
            ImgToolCount(B, 0, Type, -1, After);
            ASSERT_EQ(After, Before + 1) << Type << " " << D.Way;
            const int32_t T = Last(Type);
            EXPECT_FALSE(ImgToolGet(B, 0, T)->IsCreating) << Type << " " << D.Way;
            const std::vector<TDoublePoint> P = Points(T);
            ASSERT_GE(P.size(), 2u) << Type << " " << D.Way;
            EXPECT_EQ(P.front(), (TDoublePoint{double(D.From.x()), double(D.From.y())})) << Type << " " << D.Way;
            const bool Across = D.From.y() == D.Path.back().y();
            for (const TDoublePoint &Q : P)
                EXPECT_EQ(Across ? Q.Y : Q.X, Across ? D.From.y() : D.From.x()) << Type << " " << D.Way;
            EXPECT_EQ(Mode(), 1) << Type << " " << D.Way;
            Click({350, 250});
            ImgToolCount(B, 0, Type, -1, Before);
            EXPECT_EQ(Before, After) << Type << " " << D.Way << ": a click";
        }
        Click({380, 280}, Qt::RightButton);
    }
}

TEST_F(ImgWndMouse, APressUsesThePressedImagesToolModeNotTheLastHovered)
{
    ASSERT_TRUE(ImgWndShow(B, 1, true));
    Deliver();
    TToolMouseDriver Other(B, 1);
    ImgToolStateGet()->PolygoneType = 0;
    ToolModeSelectType(B, 0, ttPolygon);
    ImgWndActivateTool(B, 1, ttPolygon, -1, false);
    ASSERT_EQ(Mode(0), 1);
    ASSERT_EQ(Mode(1), 0);
    Other.Hover({30, 30});
    // Straight onto image 0, with no move over it first.
    QTest::mousePress(Driver->Box(), Qt::LeftButton, Qt::NoModifier, QPoint(60, 60));
    EXPECT_EQ(Mode(0), 2);
    Driver->DragTo({120, 60});
    Driver->DragTo({120, 120});
    Driver->Release({120, 120});
    EXPECT_GE(Last(ttPolygon, 0), 0);
    EXPECT_EQ(Last(ttPolygon, 1), -1);
}

TEST_F(ImgWndMouse, ARightClickOnTheCursorsCrossOpensItsMenuElsewhereTheImageMenu)
{
    ImgWndActivateTool(B, 0, ttCursor, -1, false);
    int32_t C = -1;
    ASSERT_TRUE(ImgToolFindNext(B, 0, ttCursor, -1, C));
    ASSERT_TRUE(ImgToolSetPoint(B, 0, C, 0, TPoint{100, 80}));
    std::vector<int32_t> ToolMenus;
    const auto SavedHook = ImgWndToolPopupHook;
    ImgWndToolPopupHook = [&](PImgBuffer, int32_t, int32_t Type, int32_t, int32_t) { ToolMenus.push_back(Type); };
    struct TCase {
        int32_t Display; // Large, Small, Vert, Horz
        QPoint At;
        bool OnCross;
    };
    for (const TCase &K : {TCase{0, {100, 80}, true}, TCase{0, {300, 82}, true}, TCase{0, {98, 250}, true},
                           TCase{0, {300, 250}, false}, TCase{1, {108, 80}, true}, TCase{1, {300, 80}, false},
                           TCase{2, {101, 250}, true}, TCase{2, {300, 80}, false}, TCase{3, {300, 80}, true},
                           TCase{3, {100, 250}, false}}) {
        ImgToolGet(B, 0, C)->FlagsTool = K.Display;
        ToolMenus.clear();
        Click(K.At, Qt::RightButton);
        QWidget *Popup = QApplication::activePopupWidget();
        if (K.OnCross)
            EXPECT_EQ(ToolMenus, std::vector<int32_t>{ttCursor}) << K.Display << " " << K.At.x() << "," << K.At.y();
        else {
            EXPECT_TRUE(ToolMenus.empty()) << K.Display << " " << K.At.x() << "," << K.At.y();
            EXPECT_EQ(Popup, W->GetPntBoxImgPopupMenu()) << K.Display << " " << K.At.x() << "," << K.At.y();
        }
        if (Popup)
            Popup->close();
    }
    ImgWndToolPopupHook = SavedHook;
    // The right clicks left the cursor where it was.
    EXPECT_EQ(ImgToolGetPoint(B, 0, C, 0), (TPoint{100, 80}));
}

} // namespace imgwndmousetest
