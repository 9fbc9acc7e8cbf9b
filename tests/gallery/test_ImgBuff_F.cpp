#include "gallery/ImgBuff_F.h"

#include "GalleryFixture.h"
#include "../imagewindow/ImgWndTestEnv.h"

#include "core/ProgOptions_H.h"
#include "core/Service_L.h"
#include "gallery/ImgBuffCalc_F.h"
#include "gallery/ImgBuffWnd_L.h"
#include "gallery/ImgBuff_U.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgZoom_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "platform/FormatSettings.h"
#include "platform/Messages.h"
#include "services/Hint_L.h"
#include "services/WndFunc_L.h"

#include <QtCore/QMimeData>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtGui/QDropEvent>
#include <QtGui/QCursor>
#include <QtGui/QImage>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

namespace {

using testutil::TMessageCatcher;

class BuffersFormTest : public testutil::TBuffersWndTest {
public:
    void SetUp() override
    {
        TBuffersWndTest::SetUp();
        SavedSwitches = ImgBuffWndSwitches;
        SavedBase = NewImgBaseName;
    }
    void TearDown() override
    {
        ImgBuffFormDone();
        ImgBuffWndSwitches = SavedSwitches;
        NewImgBaseName = SavedBase;
        ProgServiceView = false;
        Buffers.Clear([](PImgBuffer B) {
            for (int32_t I = 0; I < ImgBuffGetCount(B); ++I)
                ImgWndDestroy(B, I);
        });
        TBuffersWndTest::TearDown();
    }
    TImgBuffForm *Open(PImgBuffer B)
    {
        ActImgBuff = B;
        TImgBuffForm *F = ImgBuffCreateForm();
        F->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(F));
        Events.Delivered();
        return F;
    }
    static QPoint ItemCentre(TImgBuffForm *F, int32_t I)
    {
        return F->ImgList->visualItemRect(F->ImgList->item(I)).center();
    }
    // Enter, move and drop on the list's viewport at Pos, as a desktop drag
    // delivers them.
    static void DropOnList(TImgBuffForm *F, QMimeData &Mime, QPoint Pos, Qt::KeyboardModifiers Mods = {})
    {
        QWidget *V = F->ImgList->viewport();
        QDragEnterEvent Enter(Pos, Qt::CopyAction, &Mime, Qt::LeftButton, Mods);
        QApplication::sendEvent(V, &Enter);
        QDragMoveEvent Move(Pos, Qt::CopyAction, &Mime, Qt::LeftButton, Mods);
        QApplication::sendEvent(V, &Move);
        QDropEvent Drop(QPointF(Pos), Qt::CopyAction, &Mime, Qt::LeftButton, Mods);
        QApplication::sendEvent(V, &Drop);
    }
    std::vector<testutil::TRecEvent> BufEvents(intptr_t Id)
    {
        std::vector<testutil::TRecEvent> R;
        for (const auto &E : Events.Delivered())
            if (!E.Window && E.Id == Id)
                R.push_back(E);
        return R;
    }

    TImgBuffWndSwitches SavedSwitches;
    QString SavedBase;
};

TEST_F(BuffersFormTest, StandsAtTheLeftBelowTheMainWindowAndOnlyItsWidthChanges)
{
    const int32_t SavedLeft = ImgWndDefaultLeft, SavedTop = ImgWndDefaultTop;
    PImgBuffer B = Make(4, 3, 2, itWord);
    // The main window ends 50 pixels into the work area.
    const QRect Area = QGuiApplication::primaryScreen()->availableGeometry();
    ImgWndDefaultTop = Area.top() + 50;
    TImgBuffForm *F = Open(B);
    EXPECT_EQ(F->frameGeometry().left(), Area.left());
    EXPECT_EQ(F->frameGeometry().top(), Area.top() + 50);
    EXPECT_EQ(F->frameGeometry().bottom(), Area.bottom());
    EXPECT_EQ(F->minimumSize(), QSize(355, 468));
    EXPECT_EQ(F->windowTitle(), QStringLiteral("Buffers"));
    EXPECT_EQ(F->ImgList->count(), 4);
    EXPECT_EQ(B->ImgList.data(), F->ImgList);
    // Image windows open right of it, below the main window.
    EXPECT_EQ(ImgWndDefaultLeft, F->frameGeometry().right() + 1);
    B->flgSingleForm = false;
    ASSERT_TRUE(ImgWndShow(B, 1, true));
    ASSERT_TRUE(ImgWndShow(B, 2, true));
    QWidget *W1 = ImgWndGetForm(B, 1), *W2 = ImgWndGetForm(B, 2);
    ASSERT_NE(W1, W2);
    EXPECT_EQ(W1->frameGeometry().topLeft(), QPoint(ImgWndDefaultLeft, Area.top() + 50));
    W2->move(W2->pos() + QPoint(30, 20));
    const QPoint Moved = W2->pos();

    // A new width holds, and image windows still where they opened follow
    // it; a new height or position does not.
    F->setGeometry(F->x() + 40, F->y() + 30, 420, 300);
    EXPECT_TRUE(QTest::qWaitFor([&] { return F->width() == 420; }, 3000)) << F->width();
    EXPECT_EQ(F->frameGeometry().left(), Area.left());
    EXPECT_EQ(F->frameGeometry().top(), Area.top() + 50);
    EXPECT_EQ(F->frameGeometry().bottom(), Area.bottom());
    EXPECT_EQ(ImgWndDefaultLeft, F->frameGeometry().right() + 1);
    EXPECT_EQ(W1->frameGeometry().topLeft(), QPoint(ImgWndDefaultLeft, Area.top() + 50));
    EXPECT_EQ(W2->pos(), Moved);

    // A taller main window moves it down; one reaching too low leaves it
    // its minimum height on the work area.
    for (const int32_t Below : {120, Area.height() - 100}) {
        ImgWndDefaultTop = Area.top() + Below;
        ImgBuffFormPlace();
        const int32_t Frame = F->frameGeometry().height() - F->height();
        EXPECT_EQ(F->frameGeometry().top(), std::min(Area.top() + Below, Area.bottom() + 1 - Frame - F->minimumHeight()))
            << Below;
        EXPECT_EQ(F->frameGeometry().bottom(), Area.bottom()) << Below;
        EXPECT_EQ(F->width(), 420) << Below;
    }
    ImgWndDefaultLeft = SavedLeft;
    ImgWndDefaultTop = SavedTop;

    // Registered under its GUID; closing needs the service view.
    bool Found = false;
    for (const auto &T : WndTables)
        for (const auto &E : T)
            Found = Found || E.stGUID == QLatin1String(ImgBuffFormGUID);
    EXPECT_TRUE(Found);
    F->close();
    EXPECT_TRUE(F->isVisible());
    ProgServiceView = true;
    PlatSendMessage(F, MainMsgBroadcast, 10);
    F->close();
    EXPECT_FALSE(F->isVisible());
}

// A window the stored layout shows is shown once as it is made: changing its
// frame's buttons after that hid and showed it again, and the window manager,
// still mapping it, left it unmapped (no Buffers window after a restart).
TEST_F(BuffersFormTest, AWindowTheLayoutShowsIsNotHiddenOnTheWay)
{
    for (const bool Service : {false, true}) {
        ProgServiceView = Service;
        const std::vector<TArrWnd> Saved = WndTables;
        if (WndTables.empty())
            WndSetSlotCount(WndSlotCount);
        tWndHdr E;
        E.stFormName = QStringLiteral("ImgBuffForm");
        E.stGUID = QString::fromLatin1(ImgBuffFormGUID);
        E.nLeft = 0;
        E.nTop = 132;
        E.nWidth = 355;
        E.nHeight = 600;
        E.bVisible = 1;
        WndTables[size_t(WndActiveSlot)].push_back(E);
        struct THides : QObject {
            int32_t N = 0;
            bool eventFilter(QObject *O, QEvent *Ev) override
            {
                if (Ev->type() == QEvent::Hide && O->objectName() == QLatin1String("ImgBuffForm"))
                    ++N;
                return false;
            }
        } Hides;
        qApp->installEventFilter(&Hides);
        TImgBuffForm *F = ImgBuffCreateForm();
        qApp->removeEventFilter(&Hides);
        EXPECT_TRUE(F->isVisible()) << Service;
        EXPECT_EQ(Hides.N, 0) << Service;
        EXPECT_EQ(F->windowFlags().testFlag(Qt::WindowCloseButtonHint), Service);
        ImgBuffFormDone();
        WndTables = Saved;
    }
}

TEST_F(BuffersFormTest, ToolBarAndMenusPostTheirBufferEvents)
{
    PImgBuffer B = Make(3, 3, 2, itWord);
    ImgBuffActivate(B, 1, 0);
    TImgBuffForm *F = Open(B);
    const auto Item = [F](QMenu *M, const char *Name) { return M->findChild<QAction *>(QString::fromLatin1(Name)); };
    using R = testutil::TRecEvent;
    std::vector<R> Got;
    // Delivered one by one: the queue keeps only the last of equal events.
    const auto Take = [&] {
        for (const R &E : Events.Delivered())
            if (!E.Window && (E.Id == EvtBufPrint || E.Id == EvtBufSave || E.Id == EvtBufSaveSeries ||
                              E.Id == EvtBufSaveMovie))
                Got.push_back(E);
    };
    F->btnPrintImg->click();
    Take();
    F->btnSaveImg->click();
    Take();
    for (const char *N : {"mniSaveGroup", "mniSaveSeries", "mniSaveMovie", "mniExport"}) {
        Item(F->pmSaveSelImg, N)->trigger();
        Take();
    }
    const intptr_t Bp = reinterpret_cast<intptr_t>(B);
    const std::vector<R> Want = {{EvtBufPrint, Bp, -1, 1, 1}, {EvtBufSave, Bp, 1, 0},   {EvtBufSave, Bp, -1, -1},
                                 {EvtBufSaveSeries, Bp, 0},   {EvtBufSaveMovie, Bp, 0}, {EvtBufSave, Bp, 1, -2}};
    EXPECT_EQ(Got, Want);

    // Select All marks everything and tells; Lock/Unlock works on the marks.
    Item(F->PopMenuBuffImg, "mniSelectAll")->trigger();
    EXPECT_EQ(Marks(B), (std::set<int32_t>{0, 1, 2}));
    EXPECT_EQ(BufEvents(EvtBufSelectionChanged).size(), 1u);
    ImgSetLocked(B, 2, true);
    QTest::mouseClick(F->btnLockImg, Qt::LeftButton);
    EXPECT_FALSE(ImgIsLocked(B, 2));
    EXPECT_FALSE(ImgIsLocked(B, 0));

    // Arranging in one-window mode is refused.
    TMessageCatcher Catch;
    B->flgSingleForm = 1;
    Item(F->PopMenuBuffImg, "mniShowAllTile")->trigger();
    EXPECT_EQ(Catch.Messages, QStringList{QStringLiteral("Multiwindowing mode need!")});
    B->flgSingleForm = 0;

    // Converting a scope with a locked image converts nothing.
    ImgSetLocked(B, 0, true);
    Item(F->PopMenuBuffImg, "mniSelectAll")->trigger();
    F->ConvertImages(itFloat64);
    EXPECT_EQ(Type(B, 1), itWord);
    EXPECT_TRUE(Catch.Messages.contains(QStringLiteral("Unlock the image to convert!")));
}

// The window-mode button switches the buffer and shows the mode it is in;
// the layout buttons are there only with a window per image.
TEST_F(BuffersFormTest, WindowModeButtonShowsTheMode)
{
    PImgBuffer B = Make(3, 3, 2, itWord);
    ImgBuffSetSingleWindow(B, false);
    TImgBuffForm *F = Open(B);
    ASSERT_FALSE(F->btnSingleImgWnd->isChecked());
    ASSERT_FALSE(F->btnShowAllTile->isHidden());
    for (const bool Single : {true, false}) {
        F->btnSingleImgWnd->click();
        Events.Delivered();
        EXPECT_EQ(B->flgSingleForm != 0, Single);
        EXPECT_EQ(F->btnSingleImgWnd->isChecked(), Single);
        EXPECT_EQ(F->btnShowAllTile->isHidden(), Single);
        EXPECT_EQ(F->btnShowAllCascade->isHidden(), Single);
    }
}

// The image list's menu carries the panel items: checked as the panels
// show, each sends its panel event with the state asked for.
TEST_F(BuffersFormTest, ImageListMenuSwitchesThePanels)
{
    PImgBuffer B = Make(3, 3, 2, itWord);
    TImgBuffForm *F = Open(B);
    ImgBuffWndSwitches.PreviewBtnVisible = true;
    ImgBuffWndSwitches.HistogVisible = false;
    ImgBuffWndSwitches.NameVisible = true;
    ImgBuffWndSwitches.CalcVisible = false;
    emit F->PopMenuBuffImg->aboutToShow();
    struct TCase {
        const char *Name;
        intptr_t Event;
        bool Checked;
    };
    const TCase Cases[] = {{"mniPanelPreview", EvtBufPanelPreview, true},
                           {"mniPanelHistogram", EvtBufPanelHistogram, false},
                           {"mniPanelName", EvtBufPanelDefaultName, true},
                           {"mniPanelCalculator", EvtBufPanelCalculator, false}};
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        const QList<QAction *> In = F->PopMenuBuffImg->actions();
        const auto It = std::find_if(In.begin(), In.end(), [&](QAction *X) { return X->objectName() == C.Name; });
        ASSERT_NE(It, In.end());
        QAction *A = *It;
        EXPECT_TRUE(A->isVisible());
        EXPECT_EQ(A->isChecked(), C.Checked);
        Events.Delivered();
        A->trigger();
        const auto Sent = BufEvents(C.Event);
        ASSERT_EQ(Sent.size(), 1u);
        EXPECT_EQ(Sent[0].P2, C.Checked ? 0 : 1);
    }
}

TEST_F(BuffersFormTest, WindowKeysLeaveTextFieldsAloneAndTheWheelStopsAtTheEnds)
{
    PImgBuffer B = Make(3, 3, 2, itWord);
    TImgBuffForm *F = Open(B);
    ImgBuffWndSwitches.NameVisible = true;
    F->ApplyPanels();
    F->ImgList->setFocus();
    QTest::keyClick(F->ImgList, Qt::Key_C, Qt::ControlModifier);
    const auto Copies = BufEvents(EvtBufCopyToClipboard);
    ASSERT_EQ(Copies.size(), 1u);
    EXPECT_EQ(Copies[0].P3, 1);
    // In the name field the keys stay with the text.
    F->edDefImageName->setText(QStringLiteral("abc"));
    F->edDefImageName->selectAll();
    QTest::keyClick(F->edDefImageName, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(BufEvents(EvtBufCopyToClipboard).empty());
    QTest::keyClick(F->edDefImageName, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(F->edDefImageName->text(), QStringLiteral("abc"));

    const auto Wheel = [F](int Delta) {
        QWheelEvent W(QPointF(10, 10), F->ImgList->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, Delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(F->ImgList->viewport(), &W);
    };
    ImgBuffActivate(B, 0, 0);
    Wheel(120);
    EXPECT_EQ(ImgBuffGetActive(B), 0);
    Wheel(-120);
    EXPECT_EQ(ImgBuffGetActive(B), 1);
    Wheel(-120);
    Wheel(-120);
    EXPECT_EQ(ImgBuffGetActive(B), 2);
}

TEST_F(BuffersFormTest, ClicksActivateAndMarkItems)
{
    PImgBuffer B = Make(6, 3, 2, itWord);
    TImgBuffForm *F = Open(B);
    QWidget *V = F->ImgList->viewport();
    QTest::mouseClick(V, Qt::LeftButton, Qt::NoModifier, ItemCentre(F, 4));
    EXPECT_EQ(ImgBuffGetActive(B), 4);
    EXPECT_TRUE(Marks(B).empty());
    QTest::mouseClick(V, Qt::LeftButton, Qt::ShiftModifier, ItemCentre(F, 1));
    EXPECT_EQ(Marks(B), (std::set<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(BufEvents(EvtBufSelectionChanged).size(), 1u);
    QTest::mouseClick(V, Qt::LeftButton, Qt::ControlModifier, ItemCentre(F, 2));
    EXPECT_EQ(Marks(B), (std::set<int32_t>{1, 3, 4}));
    QTest::mouseClick(V, Qt::LeftButton, Qt::NoModifier, ItemCentre(F, 5));
    EXPECT_TRUE(Marks(B).empty());
    EXPECT_EQ(ImgBuffGetActive(B), 5);
    // Keys: Ctrl+Down moves the active image down; Ctrl+A marks all.
    ImgBuffActivate(B, 1, 0);
    ImgSetNameText(B, 1, QStringLiteral("moving"));
    QTest::keyClick(F->ImgList, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(ImgGetName(B, 2), QStringLiteral("moving"));
    QTest::keyClick(F->ImgList, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Marks(B).size(), 6u);
}

// The first double-click on a row shows that row's window, on any row and
// whatever was clicked before; the row becomes the active image.
TEST_F(BuffersFormTest, TheFirstDoubleClickOnARowShowsItsWindow)
{
    PImgBuffer B = Make(4, 3, 2, itWord);
    B->flgSingleForm = 0;
    TImgBuffForm *F = Open(B);
    QWidget *V = F->ImgList->viewport();
    for (const int32_t Row : {2, 0, 3}) {
        QTest::mouseClick(V, Qt::LeftButton, Qt::NoModifier, ItemCentre(F, 1));
        ASSERT_FALSE(ImgWndIsVisible(B, Row));
        QTest::mouseDClick(V, Qt::LeftButton, Qt::NoModifier, ItemCentre(F, Row));
        EXPECT_TRUE(ImgWndIsVisible(B, Row)) << Row;
        EXPECT_EQ(ImgBuffGetActive(B), Row);
    }
}

// The program's tool-tip windows on the screen, and the text of its hint
// window while it shows.
int32_t TipWindowsShown()
{
    int32_t N = 0;
    for (const QWidget *W : QApplication::topLevelWidgets())
        N += W->isVisible() && W->windowType() == Qt::ToolTip;
    return N;
}
QString HintShown() { return HintShownFor() ? HintWindow()->FCaption : QString(); }
QString RowHint(PImgBuffer B, int32_t Row) { return HintLines(ImgListItemHint(B, Row)); }

// The hint over a row tells of the image in that row now, in the program's
// one hint window, a line each for name, exposure and bits: on the way onto
// the row and resting there, filled with another image under the resting
// mouse or while the mouse was away, and on the next row after its time.
TEST_F(BuffersFormTest, OneHintTellsOfTheImageTheRowUnderTheMouseHoldsNow)
{
    HintInstall();
    const auto Uninstall = qScopeGuard([] { HintUninstall(); });
    PImgBuffer B = Make(6, 3, 2, itWord);
    TImgBuffForm *F = Open(B);
    QWidget *V = F->ImgList->viewport();
    // The mouse comes onto a row from the left and rests past the hint pause.
    const auto RestOn = [&](int32_t Row) {
        const QPoint At = ItemCentre(F, Row);
        for (int32_t X = 4; X <= At.x(); X += std::max(1, At.x() / 4)) {
            QCursor::setPos(V->mapToGlobal(QPoint(X, At.y())));
            QTest::mouseMove(V, QPoint(X, At.y()));
        }
        QTest::qWait(HintPause * 3);
    };
    RestOn(4);
    EXPECT_EQ(TipWindowsShown(), 1);
    EXPECT_EQ(HintShown(), RowHint(B, 4));
    ASSERT_TRUE(HintShown().startsWith(ImgGetName(B, 4) + QLatin1Char('\n')));
    EXPECT_EQ(HintShown().count(QLatin1Char('\n')), 2);
    RestOn(1);
    EXPECT_EQ(TipWindowsShown(), 1);
    EXPECT_EQ(HintShown(), RowHint(B, 1));

    // Another image put into row 1 under the resting mouse.
    ImgSetName(B, 1, QStringLiteral("/data/other.tif"));
    Events.Delivered();
    ImgBuffUpdateListBox(B);
    QApplication::processEvents();
    EXPECT_TRUE(HintShown().startsWith(QStringLiteral("other"))) << HintShown().toStdString();
    EXPECT_EQ(TipWindowsShown(), 1);

    // The mouse leaves the list; row 1 gets another image; the mouse comes
    // back onto it.
    QWidget *Outside = F->pnlImgBuffCaption;
    QCursor::setPos(Outside->mapToGlobal(QPoint(2, 2)));
    QTest::mouseMove(Outside, QPoint(2, 2));
    EXPECT_EQ(TipWindowsShown(), 0);
    ImgSetName(B, 1, QStringLiteral("/data/third.tif"));
    Events.Delivered();
    ImgBuffUpdateListBox(B);
    QApplication::processEvents();
    RestOn(1);
    EXPECT_EQ(TipWindowsShown(), 1);
    EXPECT_EQ(HintShown(), RowHint(B, 1));
    EXPECT_TRUE(HintShown().startsWith(QStringLiteral("third"))) << HintShown().toStdString();

    // The hint's time up, the mouse moving on to another row shows that
    // row's.
    HintHide();
    RestOn(2);
    EXPECT_EQ(HintShown(), RowHint(B, 2));
    EXPECT_EQ(TipWindowsShown(), 1);
}

TEST_F(BuffersFormTest, DroppedImagesAndFilesLandWhereTheListSays)
{
    PImgBuffer B = Make(4, 3, 2, itWord);
    PImgBuffer Src = Buffers.New(QStringLiteral("SRC"), 3, 3, 2, itWord);
    for (int32_t i = 0; i < 3; ++i)
        Fill(Src, i, 3, 2, itWord, [i](int32_t, int32_t) { return 10 + i; });
    TImgBuffForm *F = Open(B);
    QMimeData Text;
    Text.setText(ImgRefWrite(Src, {0, 1, 2}));
    // Three images on the second-to-last item: two are copied.
    DropOnList(F, Text, ItemCentre(F, 2));
    EXPECT_EQ(Value(B, 2, 0, 0), 10);
    EXPECT_EQ(Value(B, 3, 0, 0), 11);
    EXPECT_EQ(BufEvents(EvtBufImgReplaced).size(), 2u);

    // Files dropped below the items open from the last image on.
    QTemporaryDir Dir;
    const QString File = Dir.filePath(QStringLiteral("drop.bmp"));
    QImage Img(7, 5, QImage::Format_RGB32);
    Img.fill(Qt::gray);
    ASSERT_TRUE(Img.save(File));
    QMimeData Files;
    Files.setUrls({QUrl::fromLocalFile(File)});
    const QRect Last = F->ImgList->visualItemRect(F->ImgList->item(3));
    const QPoint Below(Last.center().x(), Last.bottom() + 20);
    ASSERT_LT(Below.y(), F->ImgList->viewport()->height());
    DropOnList(F, Files, Below);
    int32_t W = 0, H = 0;
    ImgGetSize(B, 3, W, H);
    EXPECT_EQ(QSize(W, H), QSize(7, 5));
    EXPECT_EQ(ImgBuffGetCount(B), 4);

    // A reference dropped on a calculator field writes its first image.
    QMimeData Ref;
    Ref.setText(ImgRefWrite(Src, {2, 1}));
    ImgBuffWndSwitches.CalcVisible = true;
    F->ApplyPanels();
    QDropEvent Drop(QPointF(2, 2), Qt::CopyAction, &Ref, Qt::LeftButton, Qt::NoModifier);
    QDragEnterEvent Enter(QPoint(2, 2), Qt::CopyAction, &Ref, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(F->pnlCalc->ledResult, &Enter);
    QApplication::sendEvent(F->pnlCalc->ledResult, &Drop);
    EXPECT_EQ(F->pnlCalc->ledResult->value(), 3);
}

TEST_F(BuffersFormTest, RenameEditorKeepsARefusedTextAndRenamesTheMarkedImages)
{
    PImgBuffer B = Make(5, 3, 2, itWord);
    TImgBuffForm *F = Open(B);
    for (int32_t i : {1, 3, 4})
        ImgSetSelected(B, i, true);
    ImgSetLocked(B, 3, true);
    ImgSetNameText(B, 3, QStringLiteral("kept"));
    F->ImgList->setFocus();
    QTest::keyClick(F->ImgList, Qt::Key_F2);
    ASSERT_TRUE(F->edInplaceRename->isVisible());
    EXPECT_EQ(F->FRenameMode, irmMarked);
    EXPECT_EQ(F->edInplaceRename->selectedText(), ImgGetName(B, ImgBuffGetActive(B)));
    F->edInplaceRename->setText(QStringLiteral("Cell#x"));
    QTest::keyClick(F->edInplaceRename, Qt::Key_Return);
    EXPECT_TRUE(F->edInplaceRename->isVisible());
    EXPECT_EQ(F->edInplaceRename->text(), QStringLiteral("Cell#x"));
    F->edInplaceRename->setText(QStringLiteral("Cell#7"));
    QTest::keyClick(F->edInplaceRename, Qt::Key_Return);
    EXPECT_FALSE(F->edInplaceRename->isVisible());
    EXPECT_EQ(ImgGetName(B, 1), QStringLiteral("Cell7"));
    EXPECT_EQ(ImgGetName(B, 3), QStringLiteral("kept"));
    EXPECT_EQ(ImgGetName(B, 4), QStringLiteral("Cell8"));

    // Mode 2: Down with a forbidden character stores nothing and stays.
    ImgBuffSetSelectedFrom(B, false, 0);
    ImgBuffActivate(B, 0, 0);
    QTest::keyClick(F->ImgList, Qt::Key_F2);
    ASSERT_EQ(F->FRenameMode, irmActive);
    F->edInplaceRename->setText(QStringLiteral("a|b"));
    QTest::keyClick(F->edInplaceRename, Qt::Key_Down);
    EXPECT_EQ(ImgBuffGetActive(B), 0);
    EXPECT_NE(ImgGetName(B, 0), QStringLiteral("a|b"));
    EXPECT_EQ(F->edInplaceRename->text(), QStringLiteral("a|b"));
    F->edInplaceRename->setText(QStringLiteral("first"));
    QTest::keyClick(F->edInplaceRename, Qt::Key_Down);
    EXPECT_EQ(ImgGetName(B, 0), QStringLiteral("first"));
    EXPECT_EQ(ImgBuffGetActive(B), 1);
    EXPECT_TRUE(F->edInplaceRename->isVisible());
    QTest::keyClick(F->edInplaceRename, Qt::Key_Escape);
    EXPECT_FALSE(F->edInplaceRename->isVisible());
}

// Counts the paints a widget gets.
class TPaintCount : public QObject {
public:
    int Count = 0;
    bool eventFilter(QObject *, QEvent *E) override
    {
        Count += E->type() == QEvent::Paint;
        return false;
    }
};

// The histogram sets its picture and range texts from its own paint: a
// setting that asks for another paint keeps the idle window repainting.
TEST_F(BuffersFormTest, HistogramPaintsOnceForAChangeAndThenRests)
{
    ImgBuffWndSwitches.HistogVisible = true;
    ImgBuffWndSwitches.PercentVisible = true;
    ImgBuffWndSwitches.MinMaxHistVisible = true;
    PImgBuffer B = Make(2, 64, 8, itByte);
    Fill(B, 0, 64, 8, itByte, [](int32_t x, int32_t) { return 4 * x; });
    TImgBuffForm *F = Open(B);
    TPaintCount Paints;
    F->PntBoxHstImg->installEventFilter(&Paints);
    // Rounds of the event loop: a request for a paint is served within them.
    const auto Rounds = [](int32_t N) {
        for (int32_t i = 0; i < N; ++i)
            QTest::qWait(2);
    };
    const auto PaintsThenRests = [&](const char *What) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return Paints.Count > 0; })) << What;
        Rounds(10);
        Paints.Count = 0;
        Rounds(25);
        EXPECT_EQ(Paints.Count, 0) << What;
    };
    ImgBuffRepaintHistogram();
    PaintsThenRests("shown");
    EXPECT_FALSE(F->PntBoxHstImg->pixmap().isNull());

    // A range set by the histogram's steps shows at once.
    ImgBuffHistogAction(B, cmNone, true, 16, 200);
    PaintsThenRests("new range");
    EXPECT_EQ(F->edHistogImgMin->text(), QStringLiteral("16"));
    EXPECT_EQ(F->edHistogImgMax->text(), QStringLiteral("200"));
}

// As the window shows it: the fullest inner bin reaches the top and the
// others stand in proportion on the box's background; a flat histogram (a
// gradient's) fills the box.
TEST_F(BuffersFormTest, TheHistogramBoxShowsItsBinsToTheFullest)
{
    ImgBuffWndSwitches.HistogVisible = true;
    PImgBuffer B = Make(2, 64, 8, itByte);
    TImgBuffForm *F = Open(B);
    auto &Bins = ImgSlot(B, ImgBuffGetActive(B)).OprHdrImg.HistogVis;
    const auto Shown = [&] {
        F->PntBoxHstImg->setPixmap(QPixmap());
        ImgBuffRepaintHistogram();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !F->PntBoxHstImg->pixmap().isNull(); }));
        QTest::qWait(20);
        return F->PntBoxHstImg->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    Bins.fill(2);
    QImage Img = Shown();
    ASSERT_FALSE(Img.isNull());
    const int32_t W = Img.width(), H = Img.height();
    int64_t Dark = 0;
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
            Dark += qGray(Img.pixel(x, y)) < 64;
    EXPECT_GT(Dark, int64_t(W) * H * 9 / 10) << "a flat histogram fills the box";
    // The left half's bins at half the fullest: half as high.
    for (size_t b = 1; b < 128; ++b)
        Bins[b] = 1;
    Img = Shown();
    EXPECT_GT(qGray(Img.pixel(W / 4, H / 4)), 128);
    EXPECT_LT(qGray(Img.pixel(W / 4, H * 3 / 4)), 64);
    EXPECT_LT(qGray(Img.pixel(W * 3 / 4, H / 4)), 64);
}

TEST_F(BuffersFormTest, ValueModeAddsATypedCommaNumber)
{
    PImgBuffer B = Make(2, 2, 2, itWord);
    Fill(B, 0, 2, 2, itWord, [](int32_t, int32_t) { return 10; });
    const QChar Saved = FormatSettings.DecimalSeparator;
    FormatSettings.DecimalSeparator = QLatin1Char('.');
    ImgBuffWndSwitches.CalcVisible = true;
    TImgBuffForm *F = Open(B);
    TImgBuffCalcPanel *C = F->pnlCalc;
    QTest::mouseClick(C->chbxEnableCalcValues, Qt::LeftButton);
    C->ledArg2Value->clear();
    QTest::keyClicks(C->ledArg2Value, QStringLiteral("2,5"));
    // Ctrl+V in the value field is the field's own paste, not the window's.
    QTest::keyClick(C->ledArg2Value, Qt::Key_V, Qt::ControlModifier);
    C->ledResult->setValue(2);
    QTest::mouseClick(C->Buttons[icoAdd], Qt::LeftButton);
    EXPECT_EQ(Value(B, 1, 1, 1), 12.5);
    FormatSettings.DecimalSeparator = Saved;
}

} // namespace

namespace {

// The panel takes its texts and picture only while it paints (a paint that
// asked for another never ended): a range step must ask for that paint.
TEST_F(BuffersFormTest, TheHistogramPanelShowsARangeSetByAStep)
{
    ImgBuffWndSwitches.HistogVisible = true;
    PImgBuffer B = Make(1, 64, 64, itWord);
    TImgBuffForm *F = Open(B);
    // The first paint fills the texts: the step below must bring a paint of its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !F->edHistogImgMax->text().isEmpty(); }, 5000));
    QCoreApplication::processEvents();
    ASSERT_NE(F->edHistogImgMax->text(), QStringLiteral("3000"));
    ImgBuffHistogAction(B, 0, true, 1000, 3000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return F->edHistogImgMax->text() == QStringLiteral("3000"); }, 3000))
        << F->edHistogImgMax->text().toStdString();
    EXPECT_EQ(F->edHistogImgMin->text(), QStringLiteral("1000"));
    EXPECT_EQ(F->stHistogImgCenter->text(), QStringLiteral("2000"));
}

// A buffer starts in mode 5 (Cursor) without an event: a new window must not
// show its first item, "None", for it.
TEST_F(BuffersFormTest, ANewWindowShowsTheBuffersContrastMode)
{
    PImgBuffer B = Make(1, 8, 8, itWord);
    ASSERT_EQ(B->ContrastMode, 5);
    EXPECT_EQ(Open(B)->cmbxContrastImg->currentIndex(), 5);
    ImgBuffFormDone();
    B->ContrastMode = 2;
    EXPECT_EQ(Open(B)->cmbxContrastImg->currentIndex(), 2);
}

TEST_F(BuffersFormTest, ProgramEventStepsReachTheWindow)
{
    PImgBuffer B = Make(3, 2, 2, itWord);
    TImgBuffForm *F = Open(B);
    // 1000: the calculator's fields reach the new last image.
    ASSERT_TRUE(ImgBuffSetSize(B, 5, 2, 2, false, false));
    ImgBuffFormImageCount(B);
    EXPECT_EQ(F->pnlCalc->ledResult->maximum(), 5);
    // 1014: the contrast box shows the buffer's mode, a step mode as 5.
    B->ContrastMode = 3;
    ImgBuffFormShowContrastMode(B);
    EXPECT_EQ(F->cmbxContrastImg->currentIndex(), 3);
    B->ContrastMode = 12;
    ImgBuffFormShowContrastMode(B);
    EXPECT_EQ(F->cmbxContrastImg->currentIndex(), 5);
    // 2112: the ten designed items stay as they are.
    ImgBuffFormHandyEntry(true);
    EXPECT_EQ(F->cmbxContrastImg->count(), 10);
    // 1020: the name field shows the default name.
    NewImgBaseName = QStringLiteral("Sample#0");
    ImgBuffFormShowDefImageName();
    EXPECT_EQ(F->edDefImageName->text(), QStringLiteral("Sample#0"));
    // The calculator's decoration is the function sign.
    bool Sign = false;
    for (QLabel *L : F->pnlCalc->findChildren<QLabel *>())
        Sign = Sign || L->text() == QStringLiteral("\u0192(");
    EXPECT_TRUE(Sign);
}

// The pure green frame's bounds in a grab of the preview box.
QRect GreenFrame(const QImage &Img)
{
    QRect R;
    for (int y = 0; y < Img.height(); ++y)
        for (int x = 0; x < Img.width(); ++x)
            if ((Img.pixel(x, y) & 0xFFFFFF) == 0x00FF00u)
                R |= QRect(x, y, 1, 1);
    return R;
}

TEST_F(BuffersFormTest, ThePreviewFramesTheWindowsViewAndAClickMovesIt)
{
    ImgWndRegisterClients();
    ImgBuffWndSwitches.PreviewBtnVisible = true;
    PImgBuffer B = Make(1, 400, 400, itByte);
    Fill(B, 0, 400, 400, itByte, [](int32_t x, int32_t y) { return (x + y) % 200; });
    ImgSetZoom(B, 0, 2);
    ASSERT_TRUE(testutil::ShowWindowSettled(B, 0));
    ImgWndPlace(B, 0);
    ImgWndSetSize(B, 0, 250, 250);
    // The repaint posted after the resize brings the scroll bars' ranges to
    // the new size; the program's timer would deliver it within a tick.
    QApplication::processEvents();
    Events.Delivered();
    ImgWndCenterOn(B, 0, 100, 100);
    TImgBuffForm *F = Open(B);
    ImgUpdatePreview(B, 0);
    Events.Delivered();

    const QImage Shown = F->pbGlyphImgBox->grab().toImage();
    std::set<QRgb> Colours;
    for (int y = 0; y < Shown.height(); y += 4)
        for (int x = 0; x < Shown.width(); x += 4)
            Colours.insert(Shown.pixel(x, y));
    EXPECT_GT(Colours.size(), 20u);
    const QRect Before = GreenFrame(Shown);
    ASSERT_FALSE(Before.isNull());
    EXPECT_LT(Before.width(), 100);
    // Inside the frame the picture shows through its tint.
    std::set<QRgb> Inside;
    for (int y = Before.top() + 2; y < Before.bottom() - 1; ++y)
        for (int x = Before.left() + 2; x < Before.right() - 1; ++x)
            Inside.insert(Shown.pixel(x, y));
    EXPECT_GT(Inside.size(), 10u);
    EXPECT_NEAR(Before.center().x(), 100 / (400.0 / 128), 6);

    // Scrolling the window repaints the box with the frame moved.
    TPaintCount Paints;
    F->pbGlyphImgBox->installEventFilter(&Paints);
    ImgWndCenterOn(B, 0, 300, 250);
    Events.Delivered();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Paints.Count > 0; }));
    const QRect After = GreenFrame(F->pbGlyphImgBox->grab().toImage());
    EXPECT_NEAR(After.center().x(), 300 / (400.0 / 128), 6);
    EXPECT_NEAR(After.center().y(), 250 / (400.0 / 128), 6);
    // Each edge of the view is rounded to whole pixels on its own, so the
    // frame may gain or lose a pixel as it moves, never more.
    EXPECT_NEAR(After.width(), Before.width(), 1);
    EXPECT_NEAR(After.height(), Before.height(), 1);

    // Over the frame's corner the panel shows a sizing cursor.
    QTest::mouseMove(F->pbGlyphImgBox, After.bottomRight());
    EXPECT_EQ(F->pnlPreview->cursor().shape(), Qt::SizeFDiagCursor);
    // A click centres the window on the image point under it.
    QTest::mouseClick(F->pbGlyphImgBox, Qt::LeftButton, {}, QPoint(40, 90));
    Events.Delivered();
    TRect V;
    ImgWndGetVisibleRect(B, 0, V);
    EXPECT_NEAR((V.Left + V.Right) / 2.0, 40 * 400.0 / 128, 10);
    EXPECT_NEAR((V.Top + V.Bottom) / 2.0, 90 * 400.0 / 128, 10);
    EXPECT_EQ(F->pnlPreview->cursor().shape(), Qt::ArrowCursor);
}

} // namespace
