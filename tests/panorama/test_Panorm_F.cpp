// The panorama window offscreen: Place, Align and Stitch through its
// buttons on tiles cut from one texture, the overlap edit and up-down, the
// zoom buttons and keys, panning, Shift-drag, Ctrl and Alt clicks, the
// active tile's up-downs, the hidden correction bars, the expert items and a
// close that forgets the placement.
#include "panorama/Panorm_F.h"

#include "KnownPanorama.h"
#include "MessageBoxDriver.h"
#include "MessageCatcher.h"
#include "PanoramaTestBuffer.h"

#include "core/Events_H.h"
#include "core/Img_H.h"
#include "core/Service_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/Img_L.h"
#include "panorama/Panorm2_U.h"
#include "panorama/PanormConfig_L.h"
#include "panorama/Panorm_U.h"
#include "panorama/PanormStitch_L.h"
#include "panorama/PanormTiles_L.h"
#include "platform/Messages.h"
#include "services/EventProc_L.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

#include <functional>

namespace {

using testutil::TKnownPanorama;
using testutil::TMessageCatcher;
using testutil::TPanoramaBuffer;

// Pixels of every image: a ramp (an image without them counts as empty).
const testutil::TTileFill FormRamp = [](int32_t I, int32_t X, int32_t Y) { return (I * 17 + X + Y) % 200; };

class PanormFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Panorm2Init();
        PanormConfigDefaults();
        SavedService = ProgServiceView;
        PanormShowForm(true, true);
        F = PanoramForm;
        ASSERT_TRUE(F);
        F->resize(900, 600);
    }
    void TearDown() override
    {
        PanormFormDone();
        ProgServiceView = SavedService;
        PanormConfigDefaults();
        Panorm2Init();
        PnrmItems.clear();
        PnrmCurTile = PnrmPairTile = -1;
        EvtDispatch();
    }
    void Mouse(QEvent::Type Type, QPoint At, Qt::MouseButtons Buttons, Qt::KeyboardModifiers Keys)
    {
        QWidget *W = F->pbxAlphaPanorm;
        const Qt::MouseButton B = Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent E(Type, QPointF(At), QPointF(W->mapToGlobal(At)), B, Buttons, Keys);
        QApplication::sendEvent(W, &E);
    }
    // Place through the window's grid up-downs and button.
    void PlaceGrid(int32_t Nx, int32_t Ny)
    {
        F->btnNxImg->setValue(Nx);
        F->btnNyImg->setValue(Ny);
        F->btnPlacePnrm->click();
    }
    static TPoint Shift(int32_t I)
    {
        TPoint P;
        ImgGetMountShift(ActImgBuff, I, P.X, P.Y);
        return P;
    }
    // The view point of the tile's centre, in paint-box pixels.
    static QPoint Centre(int32_t Tile)
    {
        TRect B;
        PanormGetViewBounds(B);
        const TPnrmTileRect &R = PnrmTileRects[size_t(Tile)];
        return {R.Left + R.Width / 2 - B.Left, R.Top + R.Height / 2 - B.Top};
    }
    QPointer<TPanoramForm> F;
    bool SavedService = false;
};

TEST_F(PanormFormTest, OpensAsTheRegisteredPanoramaWindow)
{
    EXPECT_TRUE(F->isVisible());
    EXPECT_TRUE(PanormIsVisible());
    EXPECT_EQ(F->minimumSize(), QSize(820, 479));
    EXPECT_EQ(F->property("HelpContext").toInt(), 10700);
    EXPECT_EQ(QString::fromLatin1(PanormGUID), QString("{ADE5D132-4192-4BAD-AC71-BFA44D1B702A}"));
    EXPECT_EQ(F->stActImgDx->text(), QString("X:"));
    EXPECT_EQ(F->stIndActImg->text(), QString("Index:"));
    // The schemes, the current one checked.
    ASSERT_EQ(F->mniSchemes->actions().size(), 3);
    EXPECT_TRUE(F->mniSchemes->actions()[1]->isChecked());

    ProgServiceView = false;
    PlatSendMessage(F, MainMsgBroadcast, 10, 0);
    EXPECT_FALSE(F->mniUseOldAling->isVisible());
    EXPECT_FALSE(F->mniChronometer->isVisible());
    ProgServiceView = true;
    PlatSendMessage(F, MainMsgBroadcast, 10, 0);
    EXPECT_TRUE(F->mniUseOldAling->isVisible());
    EXPECT_TRUE(F->mniShowAlignChain->isVisible());
    // Old mechanism items replace the schemes while it is chosen.
    F->mniUseOldAling->setChecked(true);
    F->AlignMenuOpening();
    EXPECT_TRUE(F->mniBadSuperposition->isVisible());
    EXPECT_FALSE(F->mniSchemes->menuAction()->isVisible());
}

TEST_F(PanormFormTest, PlaceAlignAndStitchThroughTheButtons)
{
    TMessageCatcher Msgs;
    PnrmSelectScheme(1);
    TKnownPanorama K(3, 3);
    PanormReset();
    PlaceGrid(3, 3);
    ASSERT_EQ(PnrmTileCount, 9);
    EXPECT_EQ(NxPnrm, 3);
    EXPECT_FALSE(F->windowTitle().isEmpty());
    EXPECT_EQ(F->windowTitle(), QString("Panorama [zoom: -4]"));

    F->btnMount->click();
    K.ExpectFound("the window's align");
    EXPECT_EQ(PnrmAlignLog.size(), 8);
    EXPECT_FALSE(ProgIsBusy);

    const int32_t Before = ImgBuffGetCount(K.P.Buff);
    TRect Full, Crop;
    ASSERT_TRUE(PanormGetBounds(Full, Crop));
    DoCroppingOnStitch = true;
    F->btnBuildPnrmImage->click();
    ASSERT_EQ(ImgBuffGetCount(K.P.Buff), Before + 1);
    int32_t W = 0, H = 0;
    ImgGetSize(K.P.Buff, Before, W, H);
    EXPECT_EQ(std::pair(W, H), std::pair(Crop.Right - Crop.Left, Crop.Bottom - Crop.Top));
    EXPECT_TRUE(Msgs.Messages.isEmpty()) << Msgs.Messages.join(';').toStdString();

    // A grid the buffer cannot fill: the previous one stays shown.
    F->btnNxImg->setValue(5);
    F->btnPlacePnrm->click();
    EXPECT_EQ(F->btnNxImg->value(), 3);
    EXPECT_EQ(Msgs.Messages.size(), 1);
}

// Four tiles of 256 x 256 cut from a gradient with a little smooth texture,
// overlapping by 81 pixels. An align at 10 % cannot find that overlap (it
// says so, and the tiles stay as placed), and its automatic gray leveling
// then "removes" steps at false seams from the tiles; an align at 30 % after it must still find the cuts and level the
// tiles exactly as a first align at 30 % does, and a cancelled align or the
// user's own change of a tile in between must not undo what they should keep.
TEST_F(PanormFormTest, AnAlignDependsOnNoEarlierOne)
{
    TMessageCatcher Msgs;
    const TPoint Cuts[4] = {{0, 0}, {175, 0}, {0, 175}, {175, 175}};
    const auto Cut = [&](int32_t I, int32_t X, int32_t Y) {
        X += Cuts[I].X, Y += Cuts[I].Y;
        return std::round(500 + 2 * X + Y + 300 * testutil::SmoothTexture(X, Y));
    };
    TPanoramaBuffer P(4, 256, 256, Cut);
    ASSERT_TRUE(AutoGrayLeveling);
    // Placed afresh, so that the tiles lie by the overlap before each align:
    // at 10 % they stay there, at false seams.
    const auto Align = [&](int32_t Percent) {
        F->mniResetPlacement->trigger();
        F->btnNxImg->setValue(2);
        F->btnNyImg->setValue(2);
        F->btnPlacePnrm->click();
        F->edPercentPnrm->setText(QString::number(Percent));
        QTest::keyClick(F->edPercentPnrm, Qt::Key_Return);
        F->btnMount->click();
    };
    // Every tile's position against tile 0's, and its pixels.
    const auto Placed = [&] {
        std::vector<TPoint> R;
        for (int32_t I = 1; I < 4; ++I)
            R.push_back({Shift(I).X - Shift(0).X + I % 2 * 256, Shift(I).Y - Shift(0).Y + I / 2 * 256});
        return R;
    };
    const auto Pixels = [&](int32_t I) {
        std::vector<double> V;
        for (int32_t Y = 0; Y < 256; ++Y)
            for (int32_t X = 0; X < 256; ++X)
                V.push_back(P.Pixel(I, X, Y));
        return V;
    };
    const std::vector<TPoint> AtCuts{{175, 0}, {0, 175}, {175, 175}};

    Align(30);
    ASSERT_EQ(Placed(), AtCuts);
    std::vector<std::vector<double>> First;
    for (int32_t I = 0; I < 4; ++I)
        First.push_back(Pixels(I));

    for (int32_t Earlier = 1; Earlier <= 2; ++Earlier) {
        Align(10);
        ASSERT_NE(Placed(), AtCuts) << "the fixture's align at 10 %";
        Align(30);
        EXPECT_EQ(Placed(), AtCuts) << Earlier << " earlier aligns at 10 %";
        for (int32_t I = 0; I < 4; ++I)
            EXPECT_EQ(Pixels(I), First[size_t(I)]) << "tile " << I;
    }
    const int32_t Before = ImgBuffGetCount(P.Buff);
    F->btnBuildPnrmImage->click();
    int32_t W = 0, H = 0;
    ImgGetSize(P.Buff, Before, W, H);
    EXPECT_EQ(std::pair(W, H), std::pair(431, 431));

    // A cancelled align leaves the tiles as the align at 10 % levelled them,
    // and the next align still starts from before that leveling.
    Align(10);
    const std::vector<TPoint> Wrong = Placed();
    const std::vector<double> Levelled = Pixels(1);
    PanormAlignProgressHook = [](int32_t, int32_t Step) {
        if (Step == 18)
            PanormCancelAlign();
    };
    F->btnMount->click();
    PanormAlignProgressHook = nullptr;
    EXPECT_EQ(Placed(), Wrong);
    EXPECT_EQ(Pixels(1), Levelled);
    Align(30);
    EXPECT_EQ(Placed(), AtCuts);
    EXPECT_EQ(Pixels(1), First[1]);

    // Without the leveling, the tiles come back as they were cut, but a
    // tile the user changed since keeps the change.
    Align(10);
    AutoGrayLeveling = 0;
    P.FillImage(1, [&](int32_t X, int32_t Y) { return Cut(1, X, Y) + 1; });
    Align(30);
    EXPECT_EQ(Placed(), AtCuts);
    for (int32_t I = 0; I < 4; ++I) {
        std::vector<double> Want;
        for (int32_t Y = 0; Y < 256; ++Y)
            for (int32_t X = 0; X < 256; ++X)
                Want.push_back(Cut(I, X, Y) + (I == 1 ? 1 : 0));
        EXPECT_EQ(Pixels(I), Want) << "tile " << I;
    }
    // Only the aligns at 10 % spoke: of the pairs they could not match.
    ASSERT_FALSE(Msgs.Messages.isEmpty());
    for (const QString &M : Msgs.Messages)
        EXPECT_TRUE(M.startsWith("These neighbouring tiles do not match")) << M.toStdString();
}

TEST_F(PanormFormTest, OverlapEditAndItsUpDown)
{
    const std::pair<const char *, int32_t> Cases[] = {{"12abc", 12}, {"abc", 0}, {"45", 30}, {"7", 7}};
    for (const auto &[Text, V] : Cases) {
        F->edPercentPnrm->setText(QString::fromLatin1(Text));
        QTest::keyClick(F->edPercentPnrm, Qt::Key_Return);
        EXPECT_EQ(Overlapping, V) << Text;
        EXPECT_EQ(F->edPercentPnrm->text(), QString::number(V)) << Text;
        EXPECT_EQ(F->sbPercentUpDn->value(), V) << Text;
    }
    F->sbPercentUpDn->setValue(30);
    F->sbPercentUpDn->stepUp();
    EXPECT_EQ(F->sbPercentUpDn->value(), 30);
    EXPECT_EQ(Overlapping, 30);
    F->sbPercentUpDn->stepDown();
    EXPECT_EQ(Overlapping, 29);
    EXPECT_EQ(F->edPercentPnrm->text(), QString("29"));
    F->cbxPlaceOrder->setCurrentIndex(3);
    emit F->cbxPlaceOrder->activated(3);
    EXPECT_EQ(PnrmPlaceOrder, 3);
}

TEST_F(PanormFormTest, ZoomButtonsAndKeysStepThroughTheScale)
{
    TMessageCatcher Msgs;
    TPanoramaBuffer P(4, 300, 200, FormRamp);
    PlaceGrid(2, 2);
    ZoomPnrm = -2;
    F->btnZoomIn->click();
    EXPECT_EQ(ZoomPnrm, 1);
    EXPECT_EQ(F->windowTitle(), QString("Panorama [zoom: +1]"));
    QTest::keyClick(F, Qt::Key_Plus);
    EXPECT_EQ(ZoomPnrm, 2);
    EXPECT_EQ(F->scrbxAlphaPanorm->horizontalScrollBar()->singleStep(), 2);
    QTest::keyClick(F, Qt::Key_Minus);
    QTest::keyClick(F, Qt::Key_Minus);
    EXPECT_EQ(ZoomPnrm, -2);
    ZoomPnrm = 32;
    F->btnZoomIn->click();
    EXPECT_EQ(ZoomPnrm, 32);
    ZoomPnrm = -32;
    F->btnZoomOut->click();
    EXPECT_EQ(ZoomPnrm, -32);
}

TEST_F(PanormFormTest, PanDragPairAndExchangeWithTheMouse)
{
    TMessageCatcher Msgs;
    TPanoramaBuffer P(4, 300, 300, FormRamp);
    F->btnNxImg->setValue(2);
    F->btnNyImg->setValue(2);
    Overlapping = 0;
    F->btnPlacePnrm->click();
    ZoomPnrm = 1;
    F->btnZoomIn->click(); // 2: 1200 x 1200 view pixels, scroll bars shown
    ASSERT_EQ(ZoomPnrm, 2);
    QApplication::processEvents();
    QScrollBar *H = F->scrbxAlphaPanorm->horizontalScrollBar();
    ASSERT_GT(H->maximum(), 0);

    // Panning: the picture follows the mouse.
    H->setValue(100);
    Mouse(QEvent::MouseButtonPress, {300, 100}, Qt::LeftButton, Qt::NoModifier);
    Mouse(QEvent::MouseMove, {280, 100}, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(H->value(), 120);
    Mouse(QEvent::MouseButtonRelease, {280, 100}, Qt::NoButton, Qt::NoModifier);
    H->setValue(0);
    F->scrbxAlphaPanorm->verticalScrollBar()->setValue(0);

    // Shift-drag at zoom 2: two view pixels make one image pixel, the odd
    // one carried to the next move.
    const QPoint C0 = Centre(0);
    const TPoint S0 = Shift(PnrmTileImg[0]);
    Mouse(QEvent::MouseButtonPress, C0, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(F->FDragItem, 0);
    Mouse(QEvent::MouseMove, C0 + QPoint(1, 0), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(Shift(PnrmTileImg[0]), S0); // within the drag threshold
    const int32_t Past = QApplication::startDragDistance() + 2;
    Mouse(QEvent::MouseMove, C0 + QPoint(Past, 0), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(Shift(PnrmTileImg[0]), (TPoint{S0.X + Past / 2, S0.Y}));
    Mouse(QEvent::MouseMove, C0 + QPoint(Past + 5, 0), Qt::LeftButton, Qt::ShiftModifier);
    Mouse(QEvent::MouseMove, C0 + QPoint(Past + 5, 1), Qt::LeftButton, Qt::ShiftModifier);
    Mouse(QEvent::MouseButtonRelease, C0 + QPoint(Past + 5, 1), Qt::NoButton, Qt::ShiftModifier);
    EXPECT_EQ(Shift(PnrmTileImg[0]), (TPoint{S0.X + (Past + 5) / 2, S0.Y}));
    EXPECT_EQ(F->FDragItem, -1);

    // Ctrl: a grid neighbour of the active tile pairs, a diagonal clears.
    PnrmCurTile = 0;
    Mouse(QEvent::MouseButtonPress, Centre(1), Qt::LeftButton, Qt::ControlModifier);
    Mouse(QEvent::MouseButtonRelease, Centre(1), Qt::NoButton, Qt::ControlModifier);
    EXPECT_EQ(PnrmPairTile, 1);
    Mouse(QEvent::MouseButtonPress, Centre(3), Qt::LeftButton, Qt::ControlModifier);
    Mouse(QEvent::MouseButtonRelease, Centre(3), Qt::NoButton, Qt::ControlModifier);
    EXPECT_EQ(PnrmPairTile, -1);

    // Alt: the tiles exchange their images, the shifts stay with the cells.
    const TPoint Cell0 = Shift(PnrmTileImg[0]), Cell3 = Shift(PnrmTileImg[3]);
    const int32_t I0 = PnrmTileImg[0], I3 = PnrmTileImg[3];
    Mouse(QEvent::MouseButtonPress, Centre(3), Qt::LeftButton, Qt::AltModifier);
    Mouse(QEvent::MouseButtonRelease, Centre(3), Qt::NoButton, Qt::AltModifier);
    EXPECT_EQ(std::pair(PnrmTileImg[0], PnrmTileImg[3]), std::pair(I3, I0));
    EXPECT_EQ(Shift(PnrmTileImg[0]), Cell0);
    EXPECT_EQ(Shift(PnrmTileImg[3]), Cell3);
    EXPECT_EQ(PnrmCurTile, 3);

    // The hint names the image under the cursor.
    Mouse(QEvent::MouseMove, Centre(1), Qt::NoButton, Qt::NoModifier);
    EXPECT_EQ(F->pbxAlphaPanorm->toolTip(), QString::number(PnrmTileImg[1] + 1));
    EXPECT_TRUE(Msgs.Messages.isEmpty()) << Msgs.Messages.join(';').toStdString();
}

TEST_F(PanormFormTest, APaintShowsTheLastDrawingAndChecksNothing)
{
    TMessageCatcher Msgs;
    TPanoramaBuffer P(2, 200, 100, FormRamp);
    PlaceGrid(2, 1);
    PanormSetRange(0, 200);
    PanormRedraw(-1);
    QApplication::processEvents(); // the view is drawn after the request
    QWidget *Box = F->pbxAlphaPanorm;
    const QPoint At = Centre(0) - QPoint(15, 8); // clear of the label
    const QRgb Ramp = Box->grab().toImage().pixel(At);

    // New pixels nobody was told of: a paint shows the drawing it has.
    P.FillImage(PnrmTileImg[0], [](int32_t, int32_t) { return 200.0; });
    Box->repaint();
    EXPECT_EQ(Box->grab().toImage().pixel(At), Ramp);
    // Told of them, the view draws that tile again.
    PanormUpdateImage(PnrmTileImg[0]);
    QApplication::processEvents();
    const QRgb Bright = Box->grab().toImage().pixel(At);
    EXPECT_NE(Bright, Ramp);

    // A buffer that no longer fits the placement: painting neither checks
    // it nor tells anyone; the next drawing shows grey tiles.
    EvtDispatch();
    AcceptOnScan = true;
    P.Buff->ImgArr[1].OprHdrImg.FilePath = QStringLiteral("/elsewhere");
    for (int32_t K = 0; K < 3; ++K)
        Box->repaint();
    EXPECT_EQ(Box->grab().toImage().pixel(At), Bright);
    EXPECT_TRUE(AcceptOnScan);
    for (const tMessageEP &M : EvtQueueItems())
        EXPECT_NE(M.EventID, EvtPanIgnored);
    PanormRedraw(-1);
    QApplication::processEvents();
    EXPECT_EQ(Box->grab().toImage().pixel(At), qRgb(128, 128, 128));
    EXPECT_FALSE(AcceptOnScan);
    EXPECT_TRUE(Msgs.Messages.isEmpty()) << Msgs.Messages.join(';').toStdString();
}

TEST_F(PanormFormTest, UpDownsMoveTheActiveTileAndStayAtZero)
{
    TMessageCatcher Msgs;
    TPanoramaBuffer P(2, 100, 100, FormRamp);
    PlaceGrid(2, 1);
    PnrmCurTile = 1;
    const TPoint S = Shift(PnrmTileImg[1]);
    ZoomPnrm = -4;
    F->btnActImgDx->stepUp();
    EXPECT_EQ(Shift(PnrmTileImg[1]), (TPoint{S.X + 4, S.Y}));
    EXPECT_EQ(F->btnActImgDx->value(), 0);
    F->btnActImgDy->stepDown();
    EXPECT_EQ(Shift(PnrmTileImg[1]), (TPoint{S.X + 4, S.Y - 4}));
    EXPECT_EQ(F->btnActImgDy->value(), 0);
    ZoomPnrm = 4;
    F->btnActImgDx->stepUp();
    EXPECT_EQ(Shift(PnrmTileImg[1]), (TPoint{S.X + 4, S.Y - 4}));
    EXPECT_EQ(F->stActImgDx->text(), QString("X:%1").arg(100 + S.X + 4));

    // Page Up sends the active tile to the back, Page Down brings it forward.
    QTest::keyClick(F, Qt::Key_PageUp);
    EXPECT_EQ(PnrmDrawOrder[0], 1);
    QTest::keyClick(F, Qt::Key_PageDown);
    EXPECT_EQ(PnrmDrawOrder[1], 1);
    EXPECT_TRUE(Msgs.Messages.isEmpty()) << Msgs.Messages.join(';').toStdString();
}

// The hidden correction bars: every line, page or thumb-release step moves
// the active tile's corrections (both ends, the high end, the low end), the
// bar springs back to its middle and the view is rebuilt.
TEST_F(PanormFormTest, HiddenBarsStepTheActiveTilesCorrections)
{
    TMessageCatcher Msgs;
    TPanoramaBuffer P(2, 100, 100, FormRamp);
    PlaceGrid(2, 1);
    ASSERT_EQ(PnrmTileCount, 2);
    PnrmCurTile = 1;
    const auto Corr = [](int32_t Tile) {
        double L = 0, H = 0;
        PanormGetTileCorr(Tile, L, H);
        return std::pair(L, H);
    };
    using A = QAbstractSlider;
    const double Page = F->scbrSaturation->pageStep();
    struct TCase {
        QScrollBar *Bar;
        std::function<void(QScrollBar *)> Step;
        double Low, High;
    };
    const auto Action = [](A::SliderAction Act) { return [Act](QScrollBar *B) { B->triggerAction(Act); }; };
    // A drag counts once, where the thumb is let go.
    const auto Drag = [](QScrollBar *B) {
        B->setSliderDown(true);
        B->setSliderPosition(103);
        B->setSliderPosition(107);
        B->setSliderDown(false);
    };
    const TCase Cases[] = {
        {F->scbrSaturation, Action(A::SliderSingleStepAdd), 1, 1},
        {F->scbrSaturation, Action(A::SliderPageStepSub), -Page, -Page},
        {F->scbrSaturation, Drag, 7, 7},
        {F->ScrollBar2, Action(A::SliderSingleStepSub), 0, -1},
        {F->ScrollBar2, Action(A::SliderPageStepAdd), 0, Page},
        {F->ScrollBar2, Drag, 0, 7},
        {F->ScrollBar3, Action(A::SliderSingleStepAdd), 1, 0},
        {F->ScrollBar3, Action(A::SliderPageStepSub), -Page, 0},
        {F->ScrollBar3, Drag, 7, 0},
    };
    int32_t Zoom = -4;
    for (const TCase &C : Cases) {
        const QString Name = C.Bar->objectName() + QString(" to %1, %2").arg(C.Low).arg(C.High);
        const auto [L0, H0] = Corr(1);
        const auto Other = Corr(0);
        // A zoom the window has not shown yet: only a rebuild puts it in the caption.
        ZoomPnrm = Zoom = Zoom == -2 ? -4 : -2;
        ASSERT_NE(F->windowTitle(), PanormCaption());
        C.Step(C.Bar);
        EXPECT_EQ(Corr(1), std::pair(L0 + C.Low, H0 + C.High)) << Name.toStdString();
        EXPECT_EQ(Corr(0), Other) << Name.toStdString();
        EXPECT_EQ(C.Bar->value(), 100) << Name.toStdString();
        EXPECT_EQ(C.Bar->sliderPosition(), 100) << Name.toStdString();
        EXPECT_EQ(F->windowTitle(), PanormCaption()) << Name.toStdString();
    }
    // Without an active tile no tile changes (-1 would be every tile).
    PnrmCurTile = -1;
    const auto Before0 = Corr(0), Before1 = Corr(1);
    F->scbrSaturation->triggerAction(A::SliderSingleStepAdd);
    EXPECT_EQ(Corr(0), Before0);
    EXPECT_EQ(Corr(1), Before1);
    EXPECT_EQ(F->scbrSaturation->value(), 100);

    for (QWidget *W : std::initializer_list<QWidget *>{F->scbrSaturation, F->Panel1, F->ScrollBar2, F->ScrollBar3})
        EXPECT_FALSE(W->isVisible()) << W->objectName().toStdString();
    EXPECT_EQ(F->scbrSaturation->orientation(), Qt::Vertical);
    EXPECT_EQ(std::pair(F->ScrollBar3->minimum(), F->ScrollBar3->maximum()), std::pair(50, 150));

    // The high end's bar takes half the panel, at least 10 pixels.
    for (const auto &[PanelH, BarH] : {std::pair(300, 150), std::pair(16, 10)}) {
        F->Panel1->resize(20, PanelH);
        QResizeEvent E(F->size(), F->size());
        QApplication::sendEvent(F, &E);
        EXPECT_EQ(F->ScrollBar2->height(), BarH) << PanelH;
    }
    EXPECT_TRUE(Msgs.Messages.isEmpty()) << Msgs.Messages.join(';').toStdString();
}

TEST_F(PanormFormTest, ClosingForgetsThePlacement)
{
    TMessageCatcher Msgs;
    TPanoramaBuffer P(2, 50, 50, FormRamp);
    PlaceGrid(2, 1);
    ASSERT_EQ(PnrmTileCount, 2);
    F->grab(); // paints once
    F->close();
    EXPECT_FALSE(F->isVisible());
    EXPECT_EQ(PnrmTileCount, 0);
    PanormShowForm(true, false);
    EXPECT_TRUE(F->isVisible());
    EXPECT_EQ(PnrmTileCount, 0);
    // Settings written now say the window shows.
    EXPECT_TRUE(PanormWindow->IsShown());
}


// Nx x Ny tiles of 512 x 512 cut every Step pixels from one source, in the
// images after two of other sizes and before a third, the tiles selected.
struct TOverlapTiles {
    static constexpr int32_t Side = 512, First = 2;
    TOverlapTiles(int32_t Nx, int32_t Ny, int32_t Step) : Nx(Nx), Ny(Ny), Step(Step), P(Nx * Ny + 3, Side, Side)
    {
        const TPoint Others[3] = {{320, 240}, {64, 48}, {100, 80}};
        for (int32_t K = 0; K < 3; ++K) {
            const int32_t I = K < 2 ? K : First + Nx * Ny;
            ImgSetSize(P.Buff, I, Others[K].X, Others[K].Y, itWord);
            P.FillImage(I, [](int32_t X, int32_t Y) { return X + Y; });
        }
        for (int32_t T = 0; T < Nx * Ny; ++T) {
            P.FillImage(First + T, [&](int32_t X, int32_t Y) { return testutil::SourceValue(Cut(T).X + X, Cut(T).Y + Y); });
            ImgSetSelected(P.Buff, First + T, true);
        }
    }
    TPoint Cut(int32_t T) const { return {T % Nx * Step, T / Nx * Step}; }
    TPoint Size() const { return {Side + (Nx - 1) * Step, Side + (Ny - 1) * Step}; }
    // Every tile's panorama position against tile 0's.
    std::vector<TPoint> Positions() const
    {
        std::vector<TPoint> R;
        int32_t X0 = 0, Y0 = 0;
        ImgGetMountShift(P.Buff, First, X0, Y0);
        for (int32_t T = 0; T < Nx * Ny; ++T) {
            int32_t X = 0, Y = 0, CX = 0, CY = 0;
            ImgGetMountShift(P.Buff, First + T, X, Y);
            PanormCellOrigin(T % Nx, T / Nx, CX, CY);
            R.push_back({X - X0 + CX, Y - Y0 + CY});
        }
        return R;
    }
    std::vector<TPoint> Cuts() const
    {
        std::vector<TPoint> R;
        for (int32_t T = 0; T < Nx * Ny; ++T)
            R.push_back(Cut(T));
        return R;
    }
    std::vector<TPoint> Shifts() const
    {
        std::vector<TPoint> R;
        for (int32_t T = 0; T < Nx * Ny; ++T)
            R.push_back(Shift(First + T));
        return R;
    }
    static TPoint Shift(int32_t I)
    {
        TPoint S;
        ImgGetMountShift(ActImgBuff, I, S.X, S.Y);
        return S;
    }
    int32_t Nx, Ny, Step;
    TPanoramaBuffer P;
};

// Tiles overlap a little more than the overlap typed into the window: an
// align finds them to the pixel while the true overlap lies within the typed
// one and a quarter of it more, and the stitch gives the source back. Beyond
// that, the align names the pairs that do not match, leaves them where Place
// put them, and Stitch asks first.
TEST_F(PanormFormTest, TilesOverlappingMoreThanTypedAreFoundOrNamed)
{
    struct TGrid {
        int32_t Nx, Ny;
    };
    // True overlaps of 20, 25, 31.6 and 37 % of 512.
    const int32_t Steps[] = {410, 384, 350, 323};
    for (const TGrid G : {TGrid{2, 2}, TGrid{3, 2}, TGrid{1, 3}})
        for (const int32_t Typed : {10, 20, 30})
            for (const int32_t Step : Steps) {
                const double True = 100.0 * (TOverlapTiles::Side - Step) / TOverlapTiles::Side;
                const QString Case = QString("%1 x %2, typed %3, true %4 %").arg(G.Nx).arg(G.Ny).arg(Typed).arg(True);
                SCOPED_TRACE(Case.toStdString());
                TMessageCatcher Msgs;
                TOverlapTiles K(G.Nx, G.Ny, Step);
                F->edPercentPnrm->setText(QString::number(Typed));
                QTest::keyClick(F->edPercentPnrm, Qt::Key_Return);
                PlaceGrid(G.Nx, G.Ny);
                ASSERT_EQ(PnrmTileCount, G.Nx * G.Ny);
                const std::vector<TPoint> Placed = K.Shifts();
                F->btnMount->click();
                const int32_t Before = ImgBuffGetCount(K.P.Buff);
                // One grey range for every tile and the panorama: the stitch
                // copies the values as they are.
                for (int32_t T = 0; T < PnrmTileCount; ++T)
                    PanormSetTileRange(T, 0, 4000);
                PanormSetRange(0, 4000);
                F->btnBuildPnrmImage->click();
                if (True <= Typed * 1.25) {
                    EXPECT_EQ(K.Positions(), K.Cuts());
                    EXPECT_TRUE(Msgs.Messages.isEmpty()) << Msgs.Messages.join(';').toStdString();
                    ASSERT_EQ(ImgBuffGetCount(K.P.Buff), Before + 1);
                    int32_t W = 0, H = 0;
                    ImgGetSize(K.P.Buff, Before, W, H);
                    ASSERT_EQ(TPoint({W, H}), K.Size());
                    int32_t Wrong = 0;
                    for (int32_t Y = 0; Y < H; Y += 3)
                        for (int32_t X = 0; X < W; X += 3)
                            Wrong += K.P.Pixel(Before, X, Y) != testutil::SourceValue(X, Y);
                    EXPECT_EQ(Wrong, 0);
                } else {
                    EXPECT_EQ(K.Shifts(), Placed);
                    // The align's message names pairs, the stitch asks: the
                    // catcher answers no.
                    ASSERT_EQ(Msgs.Messages.size(), 2) << Msgs.Messages.join(';').toStdString();
                    EXPECT_EQ(Msgs.Messages[0].count(" and image "), G.Nx * G.Ny - 1) << Msgs.Messages[0].toStdString();
                    EXPECT_TRUE(Msgs.Messages[1].endsWith("Stitch anyway?")) << Msgs.Messages[1].toStdString();
                    EXPECT_EQ(ImgBuffGetCount(K.P.Buff), Before);
                }
            }
}

// Tiles that overlap by 45 % with 30 typed, and two unrelated tiles: the
// align names the pairs with their quality and the tiles stay as placed; the
// stitch asks, and stitches only when told to.
TEST_F(PanormFormTest, PairsThatCannotBeMatchedAreNamed)
{
    TMessageCatcher Msgs;
    {
        TOverlapTiles K(2, 2, 282);
        F->edPercentPnrm->setText("30");
        QTest::keyClick(F->edPercentPnrm, Qt::Key_Return);
        PlaceGrid(2, 2);
        const std::vector<TPoint> Placed = K.Shifts();
        F->btnMount->click();
        EXPECT_EQ(K.Shifts(), Placed);
        ASSERT_EQ(Msgs.Messages.size(), 1);
        EXPECT_EQ(Msgs.Messages[0].count(" and image "), 3) << Msgs.Messages[0].toStdString();
        EXPECT_TRUE(Msgs.Messages[0].contains("quality")) << Msgs.Messages[0].toStdString();
    }
    Msgs.Messages.clear();
    TOverlapTiles K(2, 1, 400);
    // The second tile from far away in the texture.
    K.P.FillImage(TOverlapTiles::First + 1, [](int32_t X, int32_t Y) { return testutil::SourceValue(X + 5000, Y + 7000); });
    PlaceGrid(2, 1);
    const std::vector<TPoint> Placed = K.Shifts();
    F->btnMount->click();
    EXPECT_EQ(K.Shifts(), Placed);
    ASSERT_EQ(Msgs.Messages.size(), 1);
    EXPECT_TRUE(Msgs.Messages[0].contains(QRegularExpression("Image [34] and image [34]: quality [0-9]"))) << Msgs.Messages[0].toStdString();
    const int32_t Before = ImgBuffGetCount(K.P.Buff);
    F->btnBuildPnrmImage->click();
    EXPECT_EQ(ImgBuffGetCount(K.P.Buff), Before);
    ASSERT_EQ(Msgs.Messages.size(), 2);
    // Told to, it stitches the tiles as they lie.
    {
        MsgBusy = false;
        testutil::TMessageBoxCollector Boxes;
        F->btnBuildPnrmImage->click();
        MsgBusy = true;
        ASSERT_EQ(Boxes.Texts.size(), 1);
        EXPECT_TRUE(Boxes.Texts[0].contains("Stitch anyway?")) << Boxes.Texts[0].toStdString();
    }
    EXPECT_EQ(ImgBuffGetCount(K.P.Buff), Before + 1);
    // A new placement asks no more.
    PlaceGrid(2, 1);
    EXPECT_TRUE(PanormStitchConfirmed());
}

} // namespace
