// The graph buffer window offscreen: items drawn as pinned (read from the
// list's pixels), clicks on the check box and the colour mark, the rename
// box committing to the spectrum it began on, the save commands posted,
// dropped files opened in order, and the "Graph BUFFER" viewer.
#include "graphs/SpcBuff_F.h"

#include "DialogDriver.h"
#include "MessageCatcher.h"
#include "core/Events_H.h"
#include "graphs/BuffSpectraViewer_U.h"
#include "graphs/CustomGraphViewer_L.h"
#include "graphs/PeakPicker_U.h"
#include "graphs/SpcBuff_U.h"
#include "graphs/SpcDataBuffer_L.h"
#include "gallery/ImgBuffWnd_L.h"
#include "graphs/SpcFile_L.h"
#include "graphs/SpectraViewer_F.h"
#include "services/EventProc_L.h"
#include "services/WndFunc_L.h"

#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtGui/QDropEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolBar>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Each test starts from the same three-spectrum buffer shown in a real window, acts through mouse,
// key, drag or menu events or the buffer's own calls, and then compares buffer, list and viewer
// with each other. The buffer, window and viewer live in global module state, so the fixture ends
// them on both sides of a test. Spectra are addressed by position: 0 is alpha.spt, 1 is beta, 2 is
// gamma.txt, and whatever a test adds starts at 3.
class SpcBuffWndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears what an earlier test in the same process may have left; a leftover spectrum would
        // shift the indexes 0 to 2 that the tests rely on.
        SpcBuffWndDone();
        SpcBuffViewerDone();
        SpcBuffDone();
        W = SpcBuffWndCreate();
        W->show();
        h = SpcBuffGetHandle();
        for (const char *N : {"alpha.spt", "beta", "gamma.txt"}) {
            const std::vector<double> X{0, 1, 2, 3}, Y{1, 4, 2, 3};
            ASSERT_TRUE(SpcBuffAddCurve(-1, -1, X, Y, QString::fromLatin1(N), {}, {}, {}));
        }
        // Lets pending layout and paint events run, so that item rectangles and pixels are settled
        // before a test reads them.
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The form has to be deleted between these calls: it is looked up through the viewer's
        // handle, which must still be there to ask.
        SpcBuffWndDone();
        // The graph buffer's spectra window outlives its handle.
        delete GraphViewerGetForm(SpcBuffViewerGetHandle());
        SpcBuffViewerDone();
        SpcBuffDone();
    }
    // In viewport coordinates, the same origin that ListPixels grabs from and Click aims at, so
    // one offset serves for reading and for clicking.
    QRect ItemRect(int i) const { return W->lstSpcList->visualRect(W->lstSpcList->model()->index(i, 0)); }
    QImage ListPixels() const { return W->lstSpcList->viewport()->grab().toImage(); }
    void Click(int i, QPoint At, Qt::KeyboardModifiers Mods = {})
    {
        // At counts from the item's top left corner, not from the list's.
        QTest::mouseClick(W->lstSpcList->viewport(), Qt::LeftButton, Mods, ItemRect(i).topLeft() + At);
    }
    QPointer<TSpcBuffWnd> W;
    int32_t h = -1;
};

TEST_F(SpcBuffWndTest, ItemsShowMarksBackgroundsAndTexts)
{
    // Gives each item its own state: 0 selected, 1 plain, 2 active because it was added last.
    SpcBuffSetSelected(h, 0, 0, true);
    // Red is the low byte of the colour value, so 0x000000FF has to come out as Qt::red in the
    // mark.
    SpcBuffSetSpcColor(h, 0, 1, 0x000000FF); // red
    ASSERT_EQ(SpcBuffGetActiveSpc(), 2);
    ASSERT_GE(ItemRect(0).height(), 2 * 16 + 5);
    const QImage Img = ListPixels();
    // Widget coordinates index the image directly, which holds at a device pixel ratio of 1. The
    // offset (2, 1) is near the corner, where only the background shows.
    const auto At = [&](int i, int x, int y) { return QColor(Img.pixel(ItemRect(i).topLeft() + QPoint(x, y))); };
    EXPECT_EQ(At(0, 2, 1), QColor(0xC0, 0xC0, 0xC0)); // selected
    EXPECT_EQ(At(1, 2, 1), QColor(Qt::white));
    EXPECT_EQ(At(2, 2, 1), W->lstSpcList->palette().color(QPalette::Highlight)); // active
    EXPECT_EQ(At(1, 56, 11), QColor(Qt::red));    // colour mark
    EXPECT_EQ(At(1, 49, 11), QColor(Qt::black)); // its black ring
    // Item 2 is still the active one, so this checks that the locked background wins over the
    // highlight. Img is a snapshot from before the lock, hence the new grab.
    SpcBuffSetLocked(h, 0, 2, true);
    EXPECT_EQ(QColor(ListPixels().pixel(ItemRect(2).topLeft() + QPoint(2, 1))), QColor(0xC0, 0x00, 0xFF));
}

TEST_F(SpcBuffWndTest, CheckBoxAndColourMarkAnswerClicks)
{
    // The click does two things: it flips the check and moves the active spectrum from 2 to 0.
    Click(0, SpcBuffCheckRect().center());
    EXPECT_TRUE(SpcBuffIsSpcChecked(h, 0, 0));
    EXPECT_EQ(SpcBuffGetActiveSpc(), 0);
    // A locked spectrum's check still flips; its colour mark opens nothing.
    SpcBuffSetLocked(h, 0, 1, true);
    Click(1, SpcBuffCheckRect().center());
    EXPECT_TRUE(SpcBuffIsSpcChecked(h, 0, 1));
    const TColor Before = TColor(SpcDataBuffGetSpcColor(h, 0, 1));
    Click(1, QPoint(55, 10));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(TColor(SpcDataBuffGetSpcColor(h, 0, 1)), Before);
    // An unlocked one takes the colour picked in the dialog.
    testutil::WhenShown<QColorDialog>([this] { return W->dlgColorSpc; },
                                      [](QColorDialog &D) {
                                          // Must be armed before the click below that opens the
                                          // dialog. Pure green is expected back as 0x0000FF00, the
                                          // middle byte of the colour value.
                                          D.setCurrentColor(QColor(0, 255, 0));
                                          D.accept();
                                      });
    Click(2, QPoint(55, 10));
    EXPECT_EQ(TColor(SpcDataBuffGetSpcColor(h, 0, 2)), 0x0000FF00u);
}

TEST_F(SpcBuffWndTest, RenameCommitsToTheSpectrumItBeganOn)
{
    SpcBuffSetActiveSpc(h, 0, 0);
    W->SpcBuffBeginRename();
    ASSERT_TRUE(W->edtRename->isVisible());
    // The box leaves out the extension and the commit puts it back: "alpha.spt" is edited as
    // "alpha", and "first" is stored as "first.spt".
    EXPECT_EQ(W->edtRename->text(), QStringLiteral("alpha"));
    EXPECT_EQ(W->edtRename->x(), W->lstSpcList->x() + ItemRect(0).left() + 68);
    // The list moves on before the commit.
    QTest::keyClick(W->lstSpcList, Qt::Key_Down);
    // The active spectrum is now 1 while the box still belongs to 0. A commit that asked for the
    // active spectrum would rename "beta".
    EXPECT_EQ(SpcBuffGetActiveSpc(), 1);
    W->edtRename->setText(QStringLiteral("first"));
    QTest::keyClick(W->edtRename, Qt::Key_Return);
    EXPECT_FALSE(W->edtRename->isVisible());
    EXPECT_EQ(SpcDataBuffGetSpcName(h, 0, 0), QStringLiteral("first.spt"));
    EXPECT_EQ(SpcDataBuffGetSpcName(h, 0, 1), QStringLiteral("beta"));
    // Locked spectra offer no rename.
    SpcBuffSetLocked(h, 0, 1, true);
    // Spectrum 1 is the active one since the key press, so the lock on it is what keeps the box
    // closed.
    W->SpcBuffBeginRename();
    EXPECT_FALSE(W->edtRename->isVisible());
}

TEST_F(SpcBuffWndTest, ShiftDownFlipsTheItemLeft)
{
    SpcBuffSetActiveSpc(h, 0, 0);
    // Only the item being left changes: 0 becomes selected, while 1 becomes active and current but
    // stays unselected.
    QTest::keyClick(W->lstSpcList, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_TRUE(SpcBuffIsSpcSelected(h, 0, 0));
    EXPECT_FALSE(SpcBuffIsSpcSelected(h, 0, 1));
    EXPECT_EQ(SpcBuffGetActiveSpc(), 1);
    EXPECT_EQ(W->lstSpcList->currentRow(), 1);
}

TEST_F(SpcBuffWndTest, SaveCommandsArePostedWithoutParameters)
{
    intptr_t Server = EvtFindServer(QString::fromLatin1(EvtNameCommonServer));
    // A negative answer means no such server yet. Another part of the process may have registered
    // it already, so it is registered only when absent.
    if (Server < 0)
        Server = EvtRegisterServer(QString::fromLatin1(EvtNameCommonServer));
    ASSERT_GE(Server, 0);
    // Empties the queue first, so that the events counted below come from the triggers alone.
    while (EvtQueueCount() > 0)
        EvtDispatch();
    W->btnSaveSpc->trigger();
    std::vector<intptr_t> Ids;
    for (QAction *A : W->pmSaveSelSpc->actions())
        if (A->menu())
            for (QAction *S : A->menu()->actions())
                S->trigger();
    // The queue is read, not dispatched, so no save handler runs. Events of other servers are
    // skipped.
    for (const tMessageEP &M : EvtQueueItems()) {
        if (M.hServerEP != Server)
            continue;
        Ids.push_back(M.EventID);
        // The OR of the four is zero only if each one is zero.
        EXPECT_EQ(M.nPrm1 | M.nPrm2 | M.nPrm3 | M.nPrm4, 0);
        EXPECT_EQ(M.fPrm5, 0);
        EXPECT_EQ(M.fPrm6, 0);
    }
    // Compared as a sequence: a missing, doubled or reordered command fails as well as a wrong
    // one.
    EXPECT_EQ(Ids, (std::vector<intptr_t>{3220, 3221, 3222}));
}

TEST_F(SpcBuffWndTest, DroppedFilesOpenInOrder)
{
    QTemporaryDir Dir;
    // The names are not in alphabetical order, so opening them sorted would show. The capital TXT
    // checks that the extension's case does not matter.
    const QString Spt = Dir.filePath("c.spt"), Txt = Dir.filePath("a.TXT"), Msa = Dir.filePath("b.msa");
    const int32_t Two[] = {0, 1};
    ASSERT_TRUE(SpcFileWrite(Spt, h, 0, 1, Two));
    // These writers return -1 on success, unlike SpcFileWrite, whose result is tested as true.
    ASSERT_EQ(SpcBuffWriteTxt(Txt, h, 0, 2), -1);
    ASSERT_EQ(SpcBuffWriteMsa(Msa, h, 0, 2), -1);
    QMimeData Mime;
    Mime.setUrls({QUrl::fromLocalFile(Spt), QUrl::fromLocalFile(Txt), QUrl::fromLocalFile(Msa)});
    QWidget *Target = W->lstSpcList;
    const QPoint P(10, 10);
    // Enter and move precede the drop, the sequence a widget gets in a real drag.
    QDragEnterEvent Enter(P, Qt::CopyAction, &Mime, Qt::LeftButton, {});
    QApplication::sendEvent(Target, &Enter);
    QDragMoveEvent Move(P, Qt::CopyAction, &Mime, Qt::LeftButton, {});
    QApplication::sendEvent(Target, &Move);
    QDropEvent Drop(P, Qt::CopyAction, &Mime, Qt::LeftButton, {});
    testutil::TMessageCatcher Msgs;
    QApplication::sendEvent(Target, &Drop);
    // The MSA file is offered but not read: the user is told.
    EXPECT_EQ(Msgs.Messages, QStringList{"Can not open spectra|" + Msa});
    // 3 from the fixture, 2 from c.spt and 1 from a.TXT; b.msa adds none.
    ASSERT_EQ(SpcBuffGetSpcCount(h, 0), 6);
    QStringList Names;
    for (int32_t i = 3; i < 6; ++i)
        Names << SpcDataBuffGetSpcName(h, 0, i);
    // Names come from the file, not from the spectra written to it: the second spectrum of c.spt
    // becomes "c_1.spt", not "beta".
    EXPECT_EQ(Names, (QStringList{"c.spt", "c_1.spt", "a.TXT"}));
    EXPECT_EQ(SpcBuffGetActiveSpc(), 5);
    EXPECT_EQ(W->lstSpcList->count(), 6);
    EXPECT_EQ(W->lstSpcList->currentRow(), 5);
}

TEST_F(SpcBuffWndTest, ViewerShowsCheckedAndActiveInDescendingOrder)
{
    // 0 and 2 are checked and 1 is only active, so the viewer must show the union of both kinds.
    SpcBuffSetChecked(h, 0, 0, true, false);
    SpcBuffSetChecked(h, 0, 2, true, false);
    SpcBuffSetActiveSpc(h, 0, 1);
    // Aimed right of the item's centre, away from the colour mark near x = 55, which answers
    // clicks itself.
    QTest::mouseDClick(W->lstSpcList->viewport(), Qt::LeftButton, {}, ItemRect(1).center() + QPoint(40, 0));
    const int32_t v = SpcBuffViewerGetHandle();
    ASSERT_TRUE(GraphViewerIsValid(v));
    EXPECT_TRUE(GraphViewerIsFormVisible(v));
    EXPECT_EQ(GraphViewerGetCaption(v), QStringLiteral("Graph BUFFER"));
    ASSERT_EQ(GraphViewerGetNumGraph(v), 3);
    EXPECT_EQ(GraphViewerGetGraphName(v, 0), QStringLiteral("gamma.txt"));
    EXPECT_EQ(GraphViewerGetGraphName(v, 1), QStringLiteral("beta"));
    EXPECT_EQ(GraphViewerGetGraphName(v, 2), QStringLiteral("alpha.spt"));
    // Graph i shows spectrum 2 - i here, so the active spectrum 1 is graph 1.
    EXPECT_EQ(GraphViewerGetActiveGraph(v), 1);
    EXPECT_EQ(GraphViewerGet(v)->GraphArr[0].nStyle, GvStyleFastLine);
    // None checked: only the active spectrum; an empty buffer clears the viewer.
    SpcBuffSetCheckedAll(h, 0, false);
    // The viewer follows changes of the buffer by itself; nothing shows it again in between.
    EXPECT_EQ(GraphViewerGetNumGraph(v), 1);
    SpcBuffDeleteAll(h, 0);
    EXPECT_EQ(GraphViewerGetNumGraph(v), 0);
    EXPECT_EQ(W->lstSpcList->count(), 0);
}

// "N Peaks" stands in the "Graph BUFFER" window and opens the picker on the
// active spectrum; the picker's own graph has none. Each window goes with
// the end of its module.
TEST_F(SpcBuffWndTest, PeaksButtonOpensThePickerOnTheActiveSpectrum)
{
    std::vector<double> X, Y;
    for (int i = 0; i < 60; ++i) {
        X.push_back(i);
        // A Gauss peak of height 9 on a base of 1, centred at 30 with sigma 3 (2 * 3 * 3 = 18): Y
        // is 10 at i = 30 and about 6.46 at i = 33.
        Y.push_back(1 + 9 * std::exp(-(i - 30) * (i - 30) / 18.0));
    }
    ASSERT_TRUE(SpcBuffAddCurve(-1, -1, X, Y, QStringLiteral("peak"), {}, {}, {}));
    // The new curve is the fourth, after the fixture's three.
    SpcBuffSetActiveSpc(h, 0, 3);
    SpcBuffViewerShow();
    TSpectraForm *Form = SpectraFormOf(SpcBuffViewerGetHandle());
    ASSERT_NE(Form, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form));
    QWidget *Button = Form->tlbFile->widgetForAction(Form->btnPeaks);
    ASSERT_NE(Button, nullptr);
    ASSERT_TRUE(Button->isVisible());
    EXPECT_EQ(Form->btnPeaks->toolTip(), QStringLiteral("N Peaks"));
    QTest::mouseClick(Button, Qt::LeftButton);
    // The "Graph PEAKS" source is that spectrum, and its peak is listed.
    std::vector<double> Source;
    GraphViewerGetGraphYValues(Source, PeakViewerGetHandle(), 0);
    // Exact equality: the picker's source graph holds the values unsmoothed and unrounded.
    EXPECT_EQ(Source, Y);
    EXPECT_EQ(PeakPickerPeaks().size(), 1u);
    TSpectraForm *Peaks = SpectraFormOf(PeakViewerGetHandle());
    ASSERT_NE(Peaks, nullptr);
    EXPECT_TRUE(Peaks->isVisible());
    EXPECT_FALSE(Peaks->btnPeaks->isVisible());

    // Guarded pointers, taken while both windows live: they turn null on destruction, where the
    // plain Form and Peaks would dangle.
    const QPointer<QWidget> BufferGraph = Form, PeaksGraph = Peaks;
    PeakPickerWndDone();
    PeakPickerDone();
    EXPECT_TRUE(PeaksGraph.isNull());
    // Starts the picker's window module again for the tests that follow in this process.
    PeakPickerWndInit();
    SpcBuffViewerDone();
    EXPECT_TRUE(BufferGraph.isNull());
}

TEST_F(SpcBuffWndTest, VisibilityAndHeightComeBackWithTheConfiguration)
{
    W->resize(W->width(), 300);
    // Lets the resize take effect before the placement is stored.
    QApplication::processEvents();
    WndStorePlacements(-1);
    EXPECT_TRUE(ImgBuffWndSwitches.GraphBufferVisible);
    W->hide();
    // Both visibility and height now differ from what was stored, so the activation has to bring
    // back each of them: shown, and 300 instead of 200.
    W->resize(W->width(), 200);
    EXPECT_FALSE(ImgBuffWndSwitches.GraphBufferVisible);
    WndActivateSlot(WndActiveSlot);
    EXPECT_TRUE(W->isVisible());
    EXPECT_EQ(W->height(), 300);
    EXPECT_TRUE(ImgBuffWndSwitches.GraphBufferVisible);
    // Stored hidden, it stays hidden; spectra arriving bring it up.
    SpcBuffWndSetVisible(false);
    // Stores over the first placement, so activating the same slot now has a hidden window to
    // restore.
    WndStorePlacements(-1);
    WndActivateSlot(WndActiveSlot);
    EXPECT_FALSE(W->isVisible());
    ASSERT_TRUE(SpcBuffAddCurve(-1, -1, {0, 1}, {2, 3}, QStringLiteral("delta"), {}, {}, {}));
    EXPECT_TRUE(W->isVisible());
    EXPECT_TRUE(ImgBuffWndSwitches.GraphBufferVisible);
}

} // namespace
