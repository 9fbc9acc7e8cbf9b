// Window and control services: modifier keys, stepping edit values, glyph
// colours, disabling panels, brightness and contrast bars, "Stay on top",
// centring and stacking the program's windows, the single-instance request
// and a file's properties.
#include "TestUtil.h"
#include "platform/Messages.h"
#include "services/Service_L_Ctrl.h"

#include <QtCore/QFile>
#include <QtCore/QUuid>
#include <QtGui/QAction>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtNetwork/QLocalServer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

// Checks the window and control services against real widgets, with hooks in place of the keyboard
// state and of the colour replacement. Service state is shared by the process, so SvcCtrlInit and
// SvcCtrlDone enclose each test. The value tests run tables of cases, while the window tests show
// several windows and then compare their order, flags and positions. The single-instance tests let
// one process play both the first and the second start, and the last test takes the request
// between them apart byte by byte.
class SvcCtrl : public ::testing::Test {
protected:
    void SetUp() override { SvcCtrlInit(); }
    void TearDown() override { SvcCtrlDone(); }
};

TEST_F(SvcCtrl, CtrlAndAltFollowKeyboardModifiers)
{
    struct Case {
        Qt::KeyboardModifiers Held;
        bool Ctrl, Alt;
    };
    const Case Cases[] = {
        {Qt::NoModifier, false, false},
        {Qt::ControlModifier, true, false},
        {Qt::AltModifier, false, true},
        {Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, true, true},
        {Qt::ShiftModifier | Qt::MetaModifier, false, false},
    };
    for (const Case &C : Cases) {
        // Set anew for each case, so both queries see the same held keys. Shift and Meta must not
        // count as either key.
        SvcKeyboardModifiersHook = [&] { return C.Held; };
        EXPECT_EQ(SvcIsCtrlDown(), C.Ctrl) << int(C.Held);
        EXPECT_EQ(SvcIsAltDown(), C.Alt) << int(C.Held);
    }
}

TEST_F(SvcCtrl, EditStepValueClampsAndTakesBadTextAsLowBound)
{
    struct Case {
        const char *Text;
        int32_t Lo, Hi, Step, Expected;
    };
    // The sum is clamped to the bounds: 7 + 5 = 12 gives 10 and 7 - 20 = -13 gives 0. "3.5" is no
    // whole number, so it steps from the low bound, -2 + 1 = -1. The last two rows would wrap
    // around if the sum were made in 32 bits.
    const Case Cases[] = {
        {"7", 0, 10, 5, 10},
        {"7", 0, 10, -20, 0},
        {"7", 0, 10, 2, 9},
        {" 4 ", 0, 10, 1, 5},
        {"abc", 5, 10, 1, 6}, // not a number: stepped from the low bound
        {"", 5, 10, 0, 5},
        {"3.5", -2, 10, 1, -1},
        {"2147483647", INT32_MIN, INT32_MAX, 10, INT32_MAX},
        {"-2147483648", INT32_MIN, INT32_MAX, -1, INT32_MIN},
    };
    QLineEdit Edit;
    for (const Case &C : Cases) {
        Edit.setText(QString::fromLatin1(C.Text));
        // A value no case expects, so a call that fails to write its result is noticed.
        int32_t Value = 12345;
        SvcEditStepValue(&Edit, C.Lo, C.Hi, C.Step, Value);
        EXPECT_EQ(Value, C.Expected) << C.Text;
        EXPECT_EQ(Edit.text(), QString::number(C.Expected)) << C.Text;
    }
    int32_t Value = 3;
    // Without an edit the value must be left as it was, not stepped to 4.
    SvcLabeledEditStepValue(nullptr, 0, 10, 1, Value);
    EXPECT_EQ(Value, 3);
}

// Replaces colours pixel by pixel, as the image library does.
void ReplacePixels(uint32_t OldColor, uint32_t NewColor, QImage *Bitmap)
{
    // The colours passed in hold red in the low byte and blue in the third, while qRgb puts red
    // above green and blue; 0x0000FF is thus red here. The comparison below masks off alpha.
    const auto Rgb = [](uint32_t C) { return qRgb(int(C & 0xFF), int((C >> 8) & 0xFF), int((C >> 16) & 0xFF)); };
    for (int Y = 0; Y < Bitmap->height(); ++Y)
        for (int X = 0; X < Bitmap->width(); ++X)
            if ((Bitmap->pixel(X, Y) & 0xFFFFFF) == (Rgb(OldColor) & 0xFFFFFF))
                Bitmap->setPixel(X, Y, Rgb(NewColor));
}

QImage Glyph(const QToolButton &B)
{
    // A pixel ratio of 1 keeps the size independent of the screen, and the common format lets
    // whole images be compared with ==.
    return B.icon().pixmap(B.iconSize(), 1.0).toImage().convertToFormat(QImage::Format_RGB32);
}

TEST_F(SvcCtrl, ToggledGlyphComesBackAndColorsAreReplaced)
{
    const uint32_t Red = 0x0000FF, Blue = 0xFF0000, Black = 0x000000;
    TImageList List;
    List.Width = 4;
    List.Height = 4;
    QImage Img(4, 4, QImage::Format_RGB32);
    Img.fill(Qt::white);
    Img.setPixel(1, 1, qRgb(255, 0, 0));
    // The second red pixel lies off the diagonal, so a glyph with rows and columns swapped would
    // be noticed.
    Img.setPixel(2, 3, qRgb(255, 0, 0));
    List.Images = {Img};

    QToolButton B;
    SvcSetButtonGlyph(&B, &List, 0);
    const QImage Original = Glyph(B);
    ASSERT_EQ(Original.pixel(1, 1), qRgb(255, 0, 0));

    SvcReplaceColorHook = ReplacePixels;
    // The Tag property records the state, 1 while toggled and 0 once back. The glyph is compared
    // as a whole with the original afterwards, so the white pixels must have survived both
    // replacements too.
    SvcToggleButtonGlyph(&B, Red, Blue, true);
    EXPECT_EQ(B.property("Tag").toInt(), 1);
    EXPECT_EQ(Glyph(B).pixel(2, 3), qRgb(0, 0, 255));
    SvcToggleButtonGlyph(&B, Red, Blue, false);
    EXPECT_EQ(B.property("Tag").toInt(), 0);
    EXPECT_EQ(Glyph(B), Original);

    // The first colour goes to the button's text; in the glyph the second is replaced by the
    // third, so red turns black.
    SvcSetButtonColors(&B, Blue, Red, Black);
    EXPECT_EQ(B.palette().color(QPalette::ButtonText), QColor(0, 0, 255));
    EXPECT_EQ(Glyph(B).pixel(1, 1), qRgb(0, 0, 0));

    // Without a replacement the glyph stays; nothing for missing things.
    SvcReplaceColorHook = nullptr;
    SvcToggleButtonGlyph(&B, Black, Red, true);
    EXPECT_EQ(Glyph(B).pixel(1, 1), qRgb(0, 0, 0));
    // The list holds one image, so index 1 is past its end. This call, the missing list and the
    // missing button must all leave the glyph black at (1, 1).
    SvcSetButtonGlyph(&B, &List, 1);
    SvcSetButtonGlyph(&B, nullptr, 0);
    SvcSetButtonColors(nullptr, 0, 0, 0);
    EXPECT_EQ(Glyph(B).pixel(1, 1), qRgb(0, 0, 0));
}

TEST_F(SvcCtrl, DisableChildControlsReachesEveryDepthAndEnableUndoesIt)
{
    QWidget Panel;
    auto *Group = new QGroupBox(&Panel);
    // Nested in the group box, to have a control below the first level.
    auto *Edit = new QLineEdit(Group);
    auto *Button = new QPushButton(&Panel);
    auto *Child = new QDialog(&Panel); // a window of its own

    // With true the panel itself stays enabled and only what lies on it is disabled; with false,
    // further down, the panel itself is disabled. SvcEnableControls has to undo both.
    SvcDisableChildControls(&Panel, true);
    EXPECT_TRUE(Panel.isEnabled());
    for (QWidget *W : {static_cast<QWidget *>(Group), static_cast<QWidget *>(Edit), static_cast<QWidget *>(Button)})
        EXPECT_FALSE(W->isEnabled()) << W->metaObject()->className();
    EXPECT_TRUE(Child->isEnabled());

    SvcEnableControls(&Panel);
    for (QWidget *W : {static_cast<QWidget *>(Group), static_cast<QWidget *>(Edit), static_cast<QWidget *>(Button)})
        EXPECT_TRUE(W->isEnabled());

    SvcDisableChildControls(&Panel, false);
    EXPECT_FALSE(Panel.isEnabled());
    SvcEnableControls(&Panel);
    // Qt reports a widget as enabled only if its parents within the window are too, so this covers
    // the panel and the group as well.
    EXPECT_TRUE(Edit->isEnabled());
}

TEST_F(SvcCtrl, SliderPositionsOfBrightnessAndContrast)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        double DataMin, DataMax, Lo, Hi;
        int32_t Brightness, Contrast;
    };
    // The expected figures fit bars of 0 to 200. Brightness is 200 * (1 - (centre - DataMin) /
    // range): centre 950 of 0..1000 gives 200 * 0.05 = 10. Contrast is 200 * (range - width) /
    // (range - range / 256): width 100 gives 200 * 900 / 996.09 = 180.7, so 181. Results are held
    // within the bar, and without usable numbers both bars go to the middle, 100.
    const Case Cases[] = {
        {0, 1000, 0, 1000, 100, 0},
        {0, 1000, 900, 1000, 10, 181},  // centre 950; width 100
        {0, 1000, 500, 503, 100, 200},  // width 3, below 1000/256
        {0, 1000, -300, 100, 200, 120}, // centre below the data: brightest
        {0, 1000, 1000, 1400, 0, 120},  // centre above the data
        {0, 1000, 0, 500, 150, 100},
        {-500, 500, -250, 250, 100, 100},
        {0, 400, 2, 4, 199, 200},              // 198.5: halves away from zero
        {0, 65535, 0, 255.99609375, 200, 200}, // exactly 1/256 of the range
        {7, 7, 7, 7, 200, 200},                // no data range
        // Nothing to place the bars by: NaN pixels, widths beyond a double.
        {kNaN, kNaN, kNaN, kNaN, 100, 100},
        {0, 1000, kNaN, kNaN, 100, 100},
        {kNaN, kNaN, 0, 1000, 100, 100},
        {0, 1000, -kInf, kInf, 100, 100},
        {-1e308, 1e308, -1e308, 1e308, 100, 100},
        {-1e308, 1e308, 0, 10, 100, 100},
        // Finite widths whose products with the bar span overflow.
        {-8e307, 8e307, -1, 1, 100, 200},
        {-8e307, 8e307, -8e307, 8e307, 100, 0},
        {0, 1e308, 0, 5e307, 150, 100},
    };
    // Both positions are checked for each row, because an input that is harmless for one may
    // overflow in the other.
    for (const Case &C : Cases) {
        EXPECT_EQ(SvcBrightnessPosition(C.DataMin, C.DataMax, C.Lo, C.Hi), C.Brightness)
            << C.DataMin << ".." << C.DataMax << " shown " << C.Lo << ".." << C.Hi;
        EXPECT_EQ(SvcContrastPosition(C.DataMin, C.DataMax, C.Lo, C.Hi), C.Contrast)
            << C.DataMin << ".." << C.DataMax << " shown " << C.Lo << ".." << C.Hi;
    }
}

TEST_F(SvcCtrl, BarsAreSetWithoutFiringAndNeverWhileDragged)
{
    QSlider Track;
    QScrollBar Scroll;
    int Fired = 0;
    for (QAbstractSlider *Bar : {static_cast<QAbstractSlider *>(&Track), static_cast<QAbstractSlider *>(&Scroll)}) {
        Bar->setRange(0, 200);
        // 50 is none of the positions expected below. It is set before the signal is connected, so
        // it does not count as a firing.
        Bar->setValue(50);
        QObject::connect(Bar, &QAbstractSlider::valueChanged, [&] { ++Fired; });
    }
    // Data 0..1000 shown as 900..1000 belongs at 10, and 500..503 at full contrast, 200, as in the
    // table of positions above.
    SvcTrackBarSetBrightness(&Track, 0, 1000, 900, 1000);
    SvcScrollBarSetBrightness(&Scroll, 0, 1000, 900, 1000);
    EXPECT_EQ(Track.value(), 10);
    EXPECT_EQ(Scroll.value(), 10);
    SvcTrackBarSetContrast(&Track, 0, 1000, 500, 503);
    SvcScrollBarSetContrast(&Scroll, 0, 1000, 500, 503);
    EXPECT_EQ(Track.value(), 200);
    EXPECT_EQ(Scroll.value(), 200);
    // Four calls have moved the bars by now, and none of them may look like a move by the user.
    EXPECT_EQ(Fired, 0);

    Track.setSliderDown(true);
    // The full range belongs at 0, but a bar held down keeps its 200. Releasing it does not catch
    // up by itself; the same call has to come again.
    SvcTrackBarSetContrast(&Track, 0, 1000, 0, 1000);
    EXPECT_EQ(Track.value(), 200);
    Track.setSliderDown(false);
    SvcTrackBarSetContrast(&Track, 0, 1000, 0, 1000);
    EXPECT_EQ(Track.value(), 0);
    SvcTrackBarSetContrast(nullptr, 0, 1000, 0, 1000);
}

// A window that handles its window-menu commands as the program's forms do.
class TOnTopForm : public QWidget {
public:
    // The window holds the state itself and hands it to SvcToggleStayOnTop, which flips it.
    bool OnTop = false;
    int Commands = 0;

protected:
    bool event(QEvent *E) override
    {
        // PlatIsMessage has to match before the cast, since other events are not of that class.
        // Each WM_SYSCOMMAND is reported as handled, even one with another command, and does not
        // reach QWidget.
        if (PlatIsMessage(E, WM_SYSCOMMAND)) {
            const auto *M = static_cast<const TWndMessageEvent *>(E);
            if (M->WParam() == SvcStayOnTopCmd) {
                ++Commands;
                SvcToggleStayOnTop(this, OnTop);
            }
            return true;
        }
        return QWidget::event(E);
    }
};

TEST_F(SvcCtrl, StayOnTopItemTogglesWindowWithoutMovingIt)
{
    TOnTopForm Form;
    Form.setObjectName("TextForm");
    Form.setGeometry(50, 60, 200, 100);
    Form.show();
    // Taken after show, when the position is settled. Qt hides a window whose flags are changed,
    // so visibility and position are checked after each toggle.
    const QPoint Pos = Form.pos();

    SvcAddStayOnTopMenu(&Form);
    SvcAddStayOnTopMenu(&Form); // once only
    QAction *Item = SvcStayOnTopAction(&Form);
    ASSERT_NE(Item, nullptr);
    // One separator and one item, although the menu was asked for twice.
    ASSERT_EQ(Form.actions().size(), 2);
    EXPECT_TRUE(Form.actions()[0]->isSeparator());
    EXPECT_EQ(Item->text(), "Stay on top");
    // With this policy Qt builds the context menu from the widget's own actions.
    EXPECT_EQ(Form.contextMenuPolicy(), Qt::ActionsContextMenu);

    // The item does not toggle the window directly: it comes back to the form as a WM_SYSCOMMAND,
    // which is what Commands counts.
    Item->trigger();
    EXPECT_EQ(Form.Commands, 1);
    EXPECT_TRUE(Form.OnTop);
    EXPECT_TRUE(Form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(Item->isChecked());
    EXPECT_TRUE(Form.isVisible());
    EXPECT_EQ(Form.pos(), Pos);

    Item->trigger();
    EXPECT_FALSE(Form.OnTop);
    EXPECT_FALSE(Form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(Item->isChecked());
    EXPECT_TRUE(Form.isVisible());
    EXPECT_EQ(Form.pos(), Pos);
}

// A window made anew with other flags (a close box, kept on top) stays where
// it lay among the others, unless it had the keyboard: then it keeps it, in
// front. (The offscreen platform activates every window it shows, so the
// program's own stacking tells.)
TEST_F(SvcCtrl, NewFlagsLeaveTheStackingAndTheKeyboardAsTheyWere)
{
    QWidget Form, Other;
    Form.setGeometry(50, 60, 200, 100);
    Other.setGeometry(300, 60, 200, 100);
    Form.show();
    Other.show();
    // The stack is listed from the top, so the window found first is the upper one.
    const auto FormOnTop = [&] {
        const std::vector<QWidget *> S = SvcWindowStack();
        return std::find(S.begin(), S.end(), &Form) < std::find(S.begin(), S.end(), &Other);
    };
    // CustomizeWindowHint switches off the default title bar buttons, so the close box depends on
    // its own flag alone.
    const Qt::WindowFlags Plain = Form.windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

    // First case: the form has the keyboard but lies under the other window. After the change of
    // flags it has to come out in front.
    Form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
    SvcRestackForm(&Other); // over it, the keyboard left where it is
    ASSERT_FALSE(FormOnTop());
    SvcSetWindowFlags(&Form, Plain | Qt::WindowCloseButtonHint);
    // Activation and restacking may arrive through the event loop after the call, so they get time
    // to happen before the order is judged.
    QTest::qWait(200);
    EXPECT_TRUE(FormOnTop()) << "the window with the keyboard went back under the other";

    // Second case: the other window is active and on top, and the form must stay beneath it
    // although it is shown anew.
    Other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Other));
    ASSERT_FALSE(FormOnTop());
    SvcSetWindowFlags(&Form, Plain);
    QTest::qWait(200);
    EXPECT_FALSE(FormOnTop()) << "a window made anew came up over the one the user works in";
    EXPECT_TRUE(Form.isVisible());
}

// The program's windows of one test, with the windows other tests may have
// left open taken out.
std::vector<QWidget *> Only(const std::vector<TWndInfo> &List, std::initializer_list<QWidget *> Ours)
{
    // The order of the list is kept, so a comparison with the result checks the stacking too.
    std::vector<QWidget *> R;
    for (const TWndInfo &I : List)
        if (std::find(Ours.begin(), Ours.end(), I.WndHandle.data()) != Ours.end())
            R.push_back(I.WndHandle);
    return R;
}

TEST_F(SvcCtrl, ProcessWindowsListedTopmostFirst)
{
    QWidget A, B, C, Hidden, OnTop;
    A.setWindowTitle("A");
    // Shown in this order, so C ends up above B and B above A. Hidden was shown last and keeps the
    // top place even after it is hidden.
    for (QWidget *W : {&A, &B, &C, &Hidden})
        W->show();
    Hidden.hide();
    std::vector<TWndInfo> List;

    // True asks for visible windows only. The start window B does not move to the front of the
    // list; it stays in its place in the stack.
    SvcListProcessWindows(&B, true, List);
    EXPECT_EQ(Only(List, {&A, &B, &C, &Hidden}), (std::vector<QWidget *>{&C, &B, &A}));

    // The start window is listed even when hidden; others hidden are not.
    SvcListProcessWindows(&Hidden, true, List);
    EXPECT_EQ(Only(List, {&A, &B, &C, &Hidden}), (std::vector<QWidget *>{&Hidden, &C, &B, &A}));
    // With false the hidden window is listed although the start window is another one.
    SvcListProcessWindows(&B, false, List);
    EXPECT_EQ(Only(List, {&A, &B, &C, &Hidden}), (std::vector<QWidget *>{&Hidden, &C, &B, &A}));

    // Bringing the windows to front keeps their order and puts the active
    // one on top; a window that stays on top stays above them all.
    A.activateWindow();
    // activateWindow only asks the platform for activation; setActiveWindow makes Qt treat the
    // window as active at once, before the order is read.
    QApplication::setActiveWindow(&A);
    SvcBringFormsToFront();
    SvcListProcessWindows(&A, true, List);
    EXPECT_EQ(Only(List, {&A, &B, &C}), (std::vector<QWidget *>{&A, &C, &B}));
    // Set before the first show, so the window is created with the flag. B is activated after it
    // and still has to be listed below it.
    OnTop.setWindowFlag(Qt::WindowStaysOnTopHint);
    OnTop.show();
    B.show();
    B.activateWindow();
    QApplication::setActiveWindow(&B);
    SvcListProcessWindows(&C, true, List);
    EXPECT_EQ(Only(List, {&A, &B, &C, &OnTop}), (std::vector<QWidget *>{&OnTop, &B, &A, &C}));

    TWndInfo Info;
    SvcGetWndInfo(&A, Info);
    EXPECT_EQ(Info.Title, "A");
    EXPECT_EQ(Info.ClassName, "QWidget");
    EXPECT_EQ(Info.Visible, 1);
}

TEST_F(SvcCtrl, CenterFormsOnPrimaryScreen)
{
    const QRect S = QGuiApplication::primaryScreen()->geometry();
    QWidget Shown, Hidden, Frameless;
    Shown.setGeometry(10, 10, 300, 201);
    Hidden.setGeometry(10, 10, 100, 100);
    // A frameless window is left where it is in both calls below, whether hidden windows are
    // included or not.
    Frameless.setWindowFlag(Qt::FramelessWindowHint);
    Frameless.setGeometry(10, 10, 100, 100);
    Shown.show();
    Frameless.show();

    // True limits centring to visible windows, so the hidden one moves only with the second call.
    SvcCenterForms(true);
    // The frame is centred, title bar and borders included, not just the area inside it.
    const QRect F = Shown.frameGeometry();
    EXPECT_EQ(F.x(), S.x() + (S.width() - F.width()) / 2);
    EXPECT_EQ(F.y(), S.y() + (S.height() - F.height()) / 2);
    EXPECT_EQ(Hidden.pos(), QPoint(10, 10));
    EXPECT_EQ(Frameless.pos(), QPoint(10, 10));

    SvcCenterForms(false);
    EXPECT_EQ(Hidden.pos(), QPoint(S.x() + (S.width() - 100) / 2, S.y() + (S.height() - 100) / 2));
    EXPECT_EQ(Frameless.pos(), QPoint(10, 10));
}

// The main bar stays where it belongs; a window taller than the screen keeps
// its title bar on it.
TEST_F(SvcCtrl, CenterFormsKeepsTheBarAndEveryTitleBarOnTheScreen)
{
    const QRect S = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget Bar, Tall;
    Bar.setProperty(SvcKeepPlace, true);
    Bar.setGeometry(S.x() + 3, S.y() + 4, 300, 60);
    // 300 pixels taller than the usable screen: plain centring would put its top about 150 pixels
    // above the edge.
    Tall.setGeometry(20, 20, 200, S.height() + 300);
    Bar.show();
    Tall.show();
    // Read after show, because the frame may not be known before that.
    const QPoint BarAt = Bar.frameGeometry().topLeft();
    SvcCenterForms(true);
    EXPECT_EQ(Bar.frameGeometry().topLeft(), BarAt);
    EXPECT_EQ(Tall.frameGeometry().top(), S.top());
}

TEST_F(SvcCtrl, SecondStartBringsFirstInstanceUp)
{
    // A fresh identifier keeps other runs and running programs from answering this caption.
    const QString Caption = "Pictora Test " + QUuid::createUuid().toString(QUuid::WithoutBraces);
    EXPECT_FALSE(SvcActivateInstance(Caption)); // nobody listens yet

    // A socket left behind by an ended instance does not stop the next one.
    {
        // A plain file under the server's name stands in for the leftover socket. It would block
        // listening under that name unless SvcInstanceListen clears it away.
        QFile Stale(SvcInstanceServerName(Caption));
        ASSERT_TRUE(Stale.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(SvcInstanceListen(Caption));

    QWidget Main;
    Main.show();
    // Minimized, so that a successful request has something visible to undo.
    Main.showMinimized();
    SvcInstanceWindow = &Main;
    // The caption is compared with case, and the application name counts too: a program under
    // another name must not find this instance.
    EXPECT_FALSE(SvcActivateInstance(Caption.toUpper()));
    const QString App = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(App + "-other");
    EXPECT_FALSE(SvcActivateInstance(Caption));
    QCoreApplication::setApplicationName(App);

    EXPECT_TRUE(SvcActivateInstance(Caption));
    // The request reaches the listening side through the event loop of this same process, so the
    // test has to keep it running, for at most 5 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Main.isMinimized(); }, 5000));
    EXPECT_TRUE(Main.isVisible());

    // While another instance listens, this one cannot take its place.
    SvcInstanceStop();
    QLocalServer Other;
    ASSERT_TRUE(Other.listen(SvcInstanceServerName(Caption)));
    // The name is taken here by a live server, not by a leftover file, so it must not be cleared
    // away this time.
    EXPECT_FALSE(SvcInstanceListen(Caption));
}

TEST_F(SvcCtrl, ADeepRuntimeFolderStillGivesASocketToListenOn)
{
    const QString Caption = "Pictora Test " + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QByteArray Root = qgetenv("PICTORA_ROOT");
    // Adds folder names of 60 and 30 letters to the root, too long for an ordinary socket path
    // under it.
    const QString Deep = QDir(QString::fromLocal8Bit(Root)).filePath(QString(60, 'd') + "/" + QString(30, 'e'));
    // Comes before the variable is changed, so a failure here leaves the root as it was for other
    // tests.
    ASSERT_TRUE(QDir().mkpath(Deep + "/Runtime"));
    qputenv("PICTORA_ROOT", QFile::encodeName(Deep));
    const QString Name = SvcInstanceServerName(Caption);
    // The two roots differ only in their last letter. Different names show that shortening the
    // path does not make two program folders share one socket.
    qputenv("PICTORA_ROOT", QFile::encodeName(Deep + "x"));
    const QString Other = SvcInstanceServerName(Caption);
    const bool Listens = SvcInstanceListen(Caption);
    // Put back before the checks, so the tests that follow do not run in the deep folder.
    qputenv("PICTORA_ROOT", Root);
    // Measured on the encoded name, because a socket path is limited in bytes, not in characters.
    EXPECT_LE(QFile::encodeName(Name).size(), SvcInstancePathMax);
    EXPECT_NE(Name, Other);
    EXPECT_TRUE(Listens);
    SvcInstanceStop();
}

TEST_F(SvcCtrl, FilePropertiesWindow)
{
    QWidget Owner;
    EXPECT_FALSE(SvcShowFileProperties(&Owner, testutil::RootFolder() + "/missing.txt"));
    EXPECT_FALSE(SvcShowFileProperties(&Owner, QString()));
    const QString Name = testutil::MakeTempFolder("props") + "/image.tif";
    {
        // The inner block closes the file, so its 1234 bytes are written out before the window
        // asks about it.
        QFile F(Name);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(QByteArray(1234, 'x'));
    }
    EXPECT_TRUE(SvcShowFileProperties(&Owner, Name));
    // Found among the owner's children, so the dialog is deleted together with the owner. It is
    // still visible after the call, which therefore does not wait for it to be closed.
    auto *Dlg = Owner.findChild<QDialog *>("FilePropertiesDialog");
    ASSERT_NE(Dlg, nullptr);
    EXPECT_TRUE(Dlg->isVisible());
    EXPECT_TRUE(Dlg->windowTitle().endsWith("image.tif"));
}

} // namespace

namespace {

// The request a second start sends: read back whole, never past its count.
TEST(SvcInstanceRequest, ParseRoundTripAndRefusals)
{
    // A letter outside ASCII and a quoted path with a space must both survive the trip.
    const QString Text = "/usr/bin/pictora-viewer \"/file:/tmp/ä b.tif\"";
    const QByteArray R = SvcInstanceRequest(Text);
    QString Got;
    EXPECT_EQ(SvcParseInstanceRequest(R, Got), TSvcRequest::Done);
    EXPECT_EQ(Got, Text);
    // Every shorter prefix waits for more.
    for (qsizetype N = 0; N < R.size(); ++N)
        EXPECT_EQ(SvcParseInstanceRequest(R.left(N), Got), TSvcRequest::Incomplete) << N;
    // Builds a request by hand: the word and a line feed, the count in four bytes with the lowest
    // first, then whatever text follows. The count need not agree with that text.
    const auto WithCount = [](uint32_t N, const QByteArray &Tail) {
        QByteArray B = "activate\n";
        for (int S = 0; S < 32; S += 8)
            B.append(char((N >> S) & 0xFF));
        return B + Tail;
    };
    // Shows that a refused request leaves the caller's text untouched.
    Got = "kept";
    // The count is in bytes and a character takes two, so an odd count is refused even though all
    // 3 bytes are there.
    EXPECT_EQ(SvcParseInstanceRequest(WithCount(3, "abc"), Got), TSvcRequest::Refused);
    // Even, but far above the cap; read as a signed number it would be -16.
    EXPECT_EQ(SvcParseInstanceRequest(WithCount(0xFFFFFFF0u, "ab"), Got), TSvcRequest::Refused);
    // The smallest even count above the cap. It is refused at once instead of being reported as
    // incomplete, so the reader does not wait for text it would not accept.
    EXPECT_EQ(SvcParseInstanceRequest(WithCount(SvcInstanceTextMax + 2, "ab"), Got), TSvcRequest::Refused);
    EXPECT_EQ(SvcParseInstanceRequest("deactivate\n", Got), TSvcRequest::Refused);
    EXPECT_EQ(Got, "kept");
    // A count of zero is a complete request and empties the text.
    EXPECT_EQ(SvcParseInstanceRequest(WithCount(0, ""), Got), TSvcRequest::Done);
    EXPECT_TRUE(Got.isEmpty());
    // Too long a command line is cut to the cap, not refused.
    EXPECT_EQ(SvcParseInstanceRequest(SvcInstanceRequest(QString(SvcInstanceTextMax, 'x')), Got), TSvcRequest::Done);
    // The cap is in bytes, so half as many characters remain.
    EXPECT_EQ(Got.size(), SvcInstanceTextMax / 2);
}

} // namespace
