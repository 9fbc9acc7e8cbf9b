// The place every window opens at: whole inside the work area below the main
// bar, windows without a place at the free origin, a stored place above the
// screen brought down, modal dialogs above the stay-on-top windows.
#include "services/Service_L_Ctrl.h"
#include "services/WndFunc_L.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

const QString GuidPlace = "{0A0A0A0A-1111-2222-3333-444444444444}";

std::string RectText(const QRect &R)
{
    return QStringLiteral("%1,%2 %3x%4").arg(R.x()).arg(R.y()).arg(R.width()).arg(R.height()).toStdString();
}

class WndPlaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WndDone();
        WndInit();
        Screen = QGuiApplication::primaryScreen()->availableGeometry();
        // The main bar across the top of the screen.
        Bar = std::make_unique<QWidget>();
        Bar->setGeometry(Screen.left(), Screen.top(), Screen.width(), 80);
        Bar->setProperty(SvcKeepPlace, true);
        Bar->show();
        // Its frame, borders included, across the screen's top.
        Bar->resize(Screen.width() - (Bar->frameGeometry().width() - Bar->width()), 80);
        Bar->move(Screen.topLeft());
        SvcInstanceWindow = Bar.get();
        Area = QRect(Screen.left(), Bar->frameGeometry().bottom() + 1, Screen.width(),
                     Screen.bottom() - Bar->frameGeometry().bottom());
        SavedOrigin = WndFreeOrigin;
        WndFreeOrigin = Area.topLeft() + QPoint(250, 0);
        WndPlacementInstall();
    }
    void TearDown() override
    {
        WndPlacementUninstall();
        WndFreeOrigin = SavedOrigin;
        SvcInstanceWindow = nullptr;
        Bar.reset();
        WndDone();
        WndInit();
    }
    // An image window at R: its tool bars ("Bars", the top 35 px) kept clear.
    static void ShowImage(QWidget &Image, const QRect &R)
    {
        auto *Bars = new QWidget(&Image);
        Bars->setObjectName("Bars");
        Bars->setGeometry(0, 0, R.width(), 35);
        Image.setProperty(WndPropKeepClear, QStringLiteral("Bars"));
        Image.setGeometry(R);
        Image.show();
    }
    QRect Screen, Area;
    QPoint SavedOrigin;
    std::unique_ptr<QWidget> Bar;
};

}

TEST(WndPlaceRule, AFrameMovesAsLittleAsItTakesToLieWhole)
{
    const QRect A(100, 50, 800, 600);
    struct TCase {
        const char *Name;
        QRect Frame;
        QPoint Expected;
    } Cases[] = {
        {"inside", QRect(200, 100, 300, 200), QPoint(200, 100)},
        {"past the right and bottom", QRect(700, 500, 300, 200), QPoint(600, 450)},
        {"above and left", QRect(-40, -300, 300, 200), QPoint(100, 50)},
        {"taller than the area", QRect(300, 400, 300, 900), QPoint(300, 50)},
        {"larger both ways", QRect(500, 500, 1000, 900), QPoint(100, 50)},
    };
    for (const TCase &C : Cases) {
        const QRect R = WndKeepWhole(C.Frame, A);
        EXPECT_EQ(R.topLeft(), C.Expected) << C.Name;
        EXPECT_EQ(R.size(), C.Frame.size()) << C.Name;
    }
}

TEST_F(WndPlaceTest, TheWorkAreaStartsBelowTheBarOnlyWhileTheBarShows)
{
    EXPECT_EQ(WndWorkArea(QRect(400, 400, 50, 50)), Area);
    Bar->hide();
    EXPECT_EQ(WndWorkArea(QRect(400, 400, 50, 50)), Screen);
    // A bar moved down the screen is no bar along its top.
    Bar->move(Screen.left(), Screen.center().y());
    Bar->show();
    EXPECT_EQ(WndWorkArea(QRect(400, 400, 50, 50)), Screen);
}

// Sized to the screen before its frame came, the bar's frame would stick out
// by its borders: it is narrowed and moved to lie whole on the screen.
TEST_F(WndPlaceTest, TheBarsFrameLiesWholeOnItsScreen)
{
    Bar->setGeometry(Screen.left(), Screen.top(), Screen.width(), 80);
    ASSERT_GT(Bar->frameGeometry().width(), Screen.width()) << "the platform frames no window";
    QCoreApplication::processEvents();
    EXPECT_EQ(Bar->frameGeometry().left(), Screen.left());
    EXPECT_EQ(Bar->frameGeometry().top(), Screen.top());
    EXPECT_EQ(Bar->frameGeometry().width(), Screen.width());
}

TEST_F(WndPlaceTest, WindowsOpenWholeBelowTheBar)
{
    // Larger than the work area and sizeable: it shrinks to it.
    QWidget Large;
    Large.setGeometry(Screen.left() + 100, Screen.top(), Screen.width() + 300, Screen.height() + 200);
    Large.show();
    EXPECT_TRUE(Area.contains(Large.frameGeometry())) << RectText(Large.frameGeometry());

    // Of fixed size and larger: its title bar stays reachable.
    QWidget Fixed;
    Fixed.setFixedSize(Screen.width() + 100, Screen.height());
    Fixed.move(Screen.left() + 50, Screen.top() - 40);
    Fixed.show();
    EXPECT_EQ(Fixed.frameGeometry().topLeft(), Area.topLeft());

    // Over the bar and past the bottom.
    QWidget Low;
    Low.setGeometry(Screen.left() + 200, Screen.bottom() - 50, 300, 200);
    Low.show();
    EXPECT_TRUE(Area.contains(Low.frameGeometry()));
    EXPECT_EQ(Low.geometry().left(), Screen.left() + 200) << "moved up only";

    // Never placed: at the free origin (with the others gone, whose title
    // bars it would cover).
    for (QWidget *W : {&Large, &Fixed, &Low})
        W->hide();
    QWidget Unplaced;
    Unplaced.resize(200, 150);
    Unplaced.show();
    EXPECT_EQ(Unplaced.frameGeometry().topLeft(), WndFreeOrigin);
}

// Windows without a place open beside the image window, clear of each other,
// and never over the strip a shown window keeps clear (an image window's tool
// bars); with no room beside it, below it; with no room anywhere, where they
// cover least of it.
TEST_F(WndPlaceTest, WindowsWithoutAPlaceOpenBesideTheImageWindowClearOfItsToolBars)
{
    QWidget Image;
    ShowImage(Image, QRect(WndFreeOrigin, QSize(300, 300)));
    const auto StripOf = [&Image] {
        const QRect F = Image.frameGeometry();
        return QRect(F.topLeft(), QPoint(F.right(), Image.geometry().top() + 34));
    };

    QWidget First, Second, Third;
    for (QWidget *W : {&First, &Second, &Third})
        W->resize(200, 150);
    First.show();
    Second.show();
    const QRect F1 = First.frameGeometry(), F2 = Second.frameGeometry();
    EXPECT_TRUE(Area.contains(F1));
    EXPECT_EQ(F1.top(), Image.frameGeometry().top()) << "beside the image window, level with it";
    EXPECT_EQ(F1.left(), Image.frameGeometry().right() + 1);
    EXPECT_FALSE(F2.intersects(F1)) << RectText(F2) << " over " << RectText(F1);
    EXPECT_FALSE(F2.intersects(Image.frameGeometry())) << RectText(F2);
    // With the others gone, the next takes the first place again.
    Second.hide();
    First.hide();
    Third.show();
    EXPECT_EQ(Third.frameGeometry().topLeft(), F1.topLeft());

    // No room on its right: below it.
    Third.hide();
    Image.setGeometry(QRect(WndFreeOrigin, QSize(Area.right() - WndFreeOrigin.x() - 20, 300)));
    QWidget Fourth;
    Fourth.resize(200, 150);
    Fourth.show();
    EXPECT_EQ(Fourth.frameGeometry().top(), Image.frameGeometry().bottom() + 1) << RectText(Fourth.frameGeometry());

    // No room anywhere: over the image window's lower right, never its bars,
    // and never exactly on the window shown before it.
    Fourth.hide();
    Image.setGeometry(Area.adjusted(0, 0, -50, -40));
    QWidget Fifth, Sixth;
    for (QWidget *W : {&Fifth, &Sixth}) {
        W->resize(200, 150);
        W->show();
        const QRect R = W->frameGeometry();
        EXPECT_TRUE(Area.contains(R)) << RectText(R);
        EXPECT_FALSE(R.intersects(StripOf())) << RectText(R);
    }
    const QRect Covered = Fifth.frameGeometry().intersected(Image.frameGeometry());
    const QSize Outer = Fifth.frameGeometry().size();
    const QRect IF = Image.frameGeometry();
    EXPECT_EQ(Covered.width() * Covered.height(),
              (Outer.width() - (Area.right() - IF.right())) * (Outer.height() - (Area.bottom() - IF.bottom())))
        << RectText(Fifth.frameGeometry()) << ": the least";
    EXPECT_FALSE(Sixth.frameGeometry().intersects(Fifth.frameGeometry())) << RectText(Sixth.frameGeometry());

    // The image window the user works in wins over any other shown one.
    Fifth.hide();
    Sixth.hide();
    QWidget Other;
    Other.setProperty(WndPropKeepClear, QStringLiteral("Bars"));
    Other.setGeometry(QRect(Area.topLeft(), QSize(150, 150)));
    Image.setGeometry(QRect(WndFreeOrigin + QPoint(100, 100), QSize(200, 200)));
    Other.show();
    WndSetWorkWindow(&Image);
    QWidget Seventh;
    Seventh.resize(200, 150);
    Seventh.show();
    EXPECT_EQ(Seventh.frameGeometry().topLeft(),
              QPoint(Image.frameGeometry().right() + 1, Image.frameGeometry().top()));
}

// A modal dialog nobody placed opens centred over the window it belongs to.
TEST_F(WndPlaceTest, AModalDialogWithoutAPlaceOpensCentredOverItsWindow)
{
    QWidget Owner;
    Owner.setGeometry(Area.left() + 300, Area.top() + 200, 600, 400);
    Owner.show();
    QDialog D(&Owner);
    D.setWindowModality(Qt::WindowModal);
    D.resize(200, 100);
    D.show();
    EXPECT_EQ(D.frameGeometry().center(), Owner.frameGeometry().center()) << RectText(D.frameGeometry());
}

TEST_F(WndPlaceTest, AStoredPlaceAboveTheScreenComesDownBelowTheBar)
{
    auto F = std::make_unique<QWidget>();
    F->setObjectName("StoredAbove");
    F->setGeometry(Area.left() + 400, Area.top() + 100, 300, 200);
    WndRegisterForm(F.get(), GuidPlace);
    int32_t Index = -1;
    ASSERT_TRUE(WndFindByGUID(0, GuidPlace, Index));
    tWndHdr &E = WndTables[0][size_t(Index)];
    E.nLeft = Area.left() + 400;
    E.nTop = Screen.top() - 500;
    E.bVisible = 1;
    WndActivateSlot(0);
    ASSERT_TRUE(F->isVisible());
    EXPECT_TRUE(Area.contains(F->frameGeometry())) << RectText(F->frameGeometry());
    EXPECT_EQ(F->frameGeometry().left(), Area.left() + 400);

    // Where the user then puts it, it opens again.
    const QPoint Moved = Area.topLeft() + QPoint(300, 150);
    F->move(Moved);
    F->hide();
    F->show();
    EXPECT_EQ(F->frameGeometry().topLeft(), Moved);
}

// A stored place exactly on a shown window would hide that one whole: the
// window opens by the placing rule instead, and the other stays where it is.
TEST_F(WndPlaceTest, AStoredPlaceExactlyOnAShownWindowIsPlacedAnew)
{
    const QPoint At = Area.topLeft() + QPoint(400, 100);
    QWidget Shown;
    Shown.resize(300, 200);
    Shown.move(At);
    Shown.show();
    ASSERT_EQ(Shown.frameGeometry().topLeft(), At);
    QWidget Stored;
    Stored.resize(300, 200);
    Stored.move(At);
    Stored.show();
    EXPECT_NE(Stored.frameGeometry().topLeft(), At);
    EXPECT_TRUE(Area.contains(Stored.frameGeometry())) << RectText(Stored.frameGeometry());
    EXPECT_EQ(Shown.frameGeometry().topLeft(), At);
}

// A window shown again at a kept place now over the work image's tool bars
// is placed anew; one clear of them stays put.
TEST_F(WndPlaceTest, AKeptPlaceOverTheWorkImagesToolBarsIsPlacedAnew)
{
    QWidget Image;
    ShowImage(Image, QRect(WndFreeOrigin, QSize(300, 200)));
    WndSetWorkWindow(&Image);
    const QRect Strip(Image.frameGeometry().topLeft(), QSize(300, 35));

    QWidget Next;
    Next.resize(200, 150);
    Next.show();
    // Kept places: shown again where they were left.
    const QPoint Clear = Area.bottomRight() - QPoint(250, 200);
    for (const QPoint At : {Strip.topLeft() + QPoint(100, 10), Clear}) {
        Next.hide();
        Next.move(At);
        Next.show();
        if (At == Clear)
            EXPECT_EQ(Next.frameGeometry().topLeft(), Clear) << "a kept place clear of all stays";
        else
            EXPECT_FALSE(Next.frameGeometry().intersects(Strip)) << RectText(Next.frameGeometry());
    }
}

TEST_F(WndPlaceTest, ADialogWithoutAPlaceOpensWholeBelowTheBar)
{
    QDialog D;
    D.resize(Screen.width() / 2, Screen.height() - 40);
    D.show();
    EXPECT_TRUE(Area.contains(D.frameGeometry())) << RectText(D.frameGeometry());
}

TEST_F(WndPlaceTest, AModalDialogGoesAboveTheStayOnTopWindowsWhileItShows)
{
    QWidget OnTop(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    OnTop.setGeometry(Area.left() + 50, Area.top() + 50, 200, 100);
    OnTop.show();

    QDialog Modeless;
    Modeless.show();
    ASSERT_NE(Modeless.windowHandle(), nullptr);
    EXPECT_FALSE(Modeless.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    Modeless.hide();

    QDialog Modal;
    Modal.setWindowModality(Qt::ApplicationModal);
    Modal.show();
    ASSERT_NE(Modal.windowHandle(), nullptr);
    EXPECT_TRUE(Modal.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(Modal.windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << "the form's own style is kept";
    Modal.hide();
    EXPECT_FALSE(Modal.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));

    // With no stay-on-top window about, a modal dialog stays as it is.
    OnTop.hide();
    Modal.show();
    EXPECT_FALSE(Modal.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    Modal.hide();
}

// A modal dialog or message box belongs to the window it was opened from,
// whatever is kept on top: transient for it while it shows, and that window
// has the keyboard again once it closes; also when the opener is the form
// kept on top, or a dialog itself.
TEST_F(WndPlaceTest, AClosedDialogGivesTheKeyboardBackToItsOpener)
{
    QWidget OnTop(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    OnTop.setGeometry(Area.left() + 400, Area.top() + 50, 200, 100);
    QWidget Opener;
    Opener.setGeometry(Area.left() + 50, Area.top() + 50, 300, 200);
    Opener.show();
    OnTop.show();
    for (QWidget *From : {&Opener, &OnTop}) {
        From->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(From));
        QDialog Outer; // no parent: opened from the active window
        Outer.setWindowModality(Qt::ApplicationModal);
        QWindow *SeenParent = nullptr;
        QPointer<QWidget> ActiveAfterInner;
        QTimer::singleShot(0, &Outer, [&] {
            SeenParent = Outer.windowHandle()->transientParent();
            Outer.activateWindow(); // as the user's click in it does
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &Outer; }, 2000));
            QMessageBox Inner(QMessageBox::Question, "Q", "Sure?", QMessageBox::Yes | QMessageBox::No);
            QTimer::singleShot(0, &Inner, [&Inner] { Inner.done(QMessageBox::Yes); });
            Inner.exec();
            QTest::qWait(50);
            ActiveAfterInner = QApplication::activeWindow();
            Outer.accept();
        });
        Outer.exec();
        EXPECT_EQ(SeenParent, From->windowHandle());
        EXPECT_EQ(ActiveAfterInner, &Outer) << "the message box's opener is the dialog";
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == From; }, 2000))
            << "the keyboard did not come back";
    }
}

// An image window grown by its zoom, its tool bars now under a window kept on
// top, is placed anew where they are clear; one the user left so already
// stays where he put it.
TEST_F(WndPlaceTest, AWindowGrownUnderAWindowKeptOnTopIsPlacedAnew)
{
    QWidget OnTop(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    OnTop.setGeometry(Area.left() + 600, Area.top() + 10, 150, 150);
    OnTop.show();
    QWidget Image;
    ShowImage(Image, QRect(Area.topLeft() + QPoint(100, 10), QSize(300, 200)));
    const QRect OnTopFrame = OnTop.frameGeometry();
    const auto Bars = [&Image] {
        return QRect(Image.frameGeometry().topLeft(), QSize(Image.frameGeometry().width(), 35));
    };
    ASSERT_FALSE(Bars().intersects(OnTopFrame));

    Image.resize(550, 300);
    QCoreApplication::processEvents();
    EXPECT_FALSE(Bars().intersects(OnTopFrame)) << RectText(Image.frameGeometry());
    EXPECT_TRUE(Area.contains(Image.frameGeometry())) << RectText(Image.frameGeometry());

    // Left under it by the user, it grows where it is.
    Image.move(OnTopFrame.topLeft() - QPoint(100, 0));
    const QPoint Put = Image.pos();
    Image.resize(260, 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(Image.pos(), Put);
}

// A form that grows once shown (its contents laid out late, as under load)
// from a free place over an image window's tool bars is placed anew.
TEST_F(WndPlaceTest, AFormThatGrowsOverAnImageWindowsToolBarsIsPlacedAnew)
{
    QWidget Image;
    ShowImage(Image, QRect(Area.topLeft() + QPoint(400, 10), QSize(300, 300)));
    QWidget Form;
    Form.setGeometry(QRect(Image.pos() - QPoint(320, 0), QSize(300, 200)));
    Form.show();
    QCoreApplication::processEvents();
    const QRect Bars(Image.frameGeometry().topLeft(), QSize(Image.frameGeometry().width(), 35));
    ASSERT_FALSE(Form.frameGeometry().intersects(Bars)) << RectText(Form.frameGeometry());

    Form.resize(400, 250);
    QCoreApplication::processEvents();
    EXPECT_FALSE(Form.frameGeometry().intersects(Bars)) << RectText(Form.frameGeometry());
    EXPECT_TRUE(Area.contains(Form.frameGeometry())) << RectText(Form.frameGeometry());
}
