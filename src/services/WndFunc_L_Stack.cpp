// How the program's windows stack: the desktop's own rule. The window the
// user clicks or activates comes to the front, by whatever route, and so does
// a window the user opens or brings up again (SvcBringUpForm); the program
// raises no other window, so an image window the user works in is never
// covered behind the user's back. Windows kept on top stay in the window
// manager's band above the others. The program's tool windows are plain
// windows: window managers keep a tool window above every window of its
// program, the image windows' tool bars included. A layout stores the order
// of its shown windows, and applying it stacks them so again, bottom to top,
// as a pager would (SvcRestackForm): a window mapped without the keyboard
// may not raise itself, and the keyboard stays where the user is. A start
// shows its windows without the keyboard and stacks them once it has shown
// all it opens itself.
// Bringing up a window the user asks for is an activation: a raise alone of
// a window of a program without the keyboard is ignored.
#include "services/WndFunc_L.h"

#include "services/Service_L_Ctrl.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QVariant>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <algorithm>
#include <chrono>
#include <utility>

namespace {

// The image window activated last.
QPointer<QWidget> StackWorkWindow;
// The windows a layout brought back, bottom to top, until they are stacked.
std::vector<TWndStackTarget> StackRestored;
// A start is still showing the windows it opens itself.
bool StackHeld = false;
// Each stacking waited for starts its own timer: an older one stops.
int32_t StackGeneration = 0;
// Past this (steady ms) the layout's windows are stacked as far as the window
// manager has mapped them: a guard, should a hold never be released or a
// window never be mapped.
qint64 StackDeadline = 0;
constexpr qint64 StackHoldMs = 120000;
constexpr qint64 StackMapMs = 15000;
// Once the user presses a key or a button, what he shows or activates stays
// above the layout's order, the last one on top: a window of the order only
// when he activated it (the start shows those too).
bool StackUserActed = false;
struct TStackUserWindow {
    QPointer<QWidget> Form;
    bool Activated = false;
};
std::vector<TStackUserWindow> StackUserWindows;
// Windows the start showed without the keyboard, to be shown with it again.
std::vector<QPointer<QWidget>> StackQuietWindows;

void StackNoteUserWindow(QWidget *Form, bool Activated)
{
    if (!StackUserActed || (!StackHeld && StackRestored.empty()))
        return;
    const auto Old = std::find_if(StackUserWindows.begin(), StackUserWindows.end(),
                                  [Form](const TStackUserWindow &U) { return U.Form == Form; });
    if (Old != StackUserWindows.end()) {
        Activated = Activated || Old->Activated;
        StackUserWindows.erase(Old);
    }
    StackUserWindows.push_back({Form, Activated});
}

class TStackInputFilter : public QObject {
public:
    bool eventFilter(QObject *, QEvent *Event) override
    {
        switch (Event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
            if (Event->spontaneous() && (StackHeld || !StackRestored.empty()) && !StackUserActed) {
                StackUserActed = true;
                if (QWidget *A = QApplication::activeWindow())
                    StackNoteUserWindow(A, true);
            }
            break;
        default:
            break;
        }
        return false;
    }
};

QPointer<TStackInputFilter> StackInputFilter;

void StackWatchInput()
{
    if (StackInputFilter == nullptr && qApp != nullptr) {
        StackInputFilter = new TStackInputFilter;
        StackInputFilter->setParent(qApp);
        qApp->installEventFilter(StackInputFilter);
    }
}

qint64 StackNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool StackOffscreen() { return QGuiApplication::platformName() == QLatin1String("offscreen"); }

// Whether a window is one that the layout's order names.
bool StackIsTarget(const QWidget *W)
{
    std::vector<QWidget *> Taken;
    return std::any_of(StackRestored.begin(), StackRestored.end(),
                       [&](const TWndStackTarget &T) { return WndStackTargetForm(T, Taken) == W; });
}

// The toolkit keeps the choice on the native window too (the window
// manager reads it at each map): both are set back.
void StackShowQuietly(QWidget *W, bool Quiet)
{
    W->setAttribute(Qt::WA_ShowWithoutActivating, Quiet);
    if (QWindow *H = W->windowHandle())
        H->setProperty("_q_showWithoutActivating", Quiet ? QVariant(true) : QVariant());
}

void StackLoudAgain()
{
    for (const QPointer<QWidget> &W : std::exchange(StackQuietWindows, {}))
        if (W != nullptr)
            StackShowQuietly(W, false);
}

} // namespace

void WndSetWorkWindow(QWidget *Form) { StackWorkWindow = Form; }

QWidget *WndWorkWindow(const QWidget *Except)
{
    if (StackWorkWindow != nullptr && StackWorkWindow != Except && StackWorkWindow->isVisible())
        return StackWorkWindow;
    for (QWidget *O : QApplication::topLevelWidgets())
        if (O != Except && O->isVisible() && WndIsImageWindow(O))
            return O;
    return nullptr;
}

std::vector<QWidget *> WndShownWindows()
{
    std::vector<QWidget *> R;
    for (QWidget *W : SvcWindowStack())
        if (W->isVisible())
            R.push_back(W);
    std::reverse(R.begin(), R.end());
    return R;
}

void WndStackShowing(QWidget *Form)
{
    // What shows while the start holds the stacking stays off the keyboard,
    // so that keys typed as soon as the main window shows go where the user
    // sends them; a window he opens meanwhile comes up when the start is
    // over. Dialogs take the keyboard as ever.
    if (Form->windowModality() != Qt::NonModal || Form->testAttribute(Qt::WA_ShowWithoutActivating) ||
        !WndStackStartsOwn(Form))
        return;
    StackShowQuietly(Form, true);
    StackQuietWindows.emplace_back(Form);
}

void WndStackShown(QWidget *Form)
{
    StackNoteUserWindow(Form, false);
    // What the user opened belongs in front; window managers map a new
    // window there when it takes the focus, and this asks for the others.
    if (!StackOffscreen() && !StackHeld)
        Form->raise();
}

void WndStackActivated(QWidget *Form)
{
    StackNoteUserWindow(Form, true);
    if (WndIsImageWindow(Form))
        WndSetWorkWindow(Form);
}

void WndStackRestored(const std::vector<TWndStackTarget> &BottomToTop)
{
    StackRestored = BottomToTop;
    if (!StackHeld) {
        StackUserActed = false;
        StackUserWindows.clear();
    }
    if (!BottomToTop.empty())
        StackWatchInput();
    ++StackGeneration;
    StackDeadline = StackNowMs() + (StackHeld ? StackHoldMs : StackMapMs);
    WndStackSettle();
}

void WndStackHold()
{
    StackHeld = true;
    StackUserActed = false;
    StackUserWindows.clear();
    StackWatchInput();
    StackDeadline = StackNowMs() + StackHoldMs;
}

void WndStackRelease()
{
    if (!StackHeld)
        return;
    StackHeld = false;
    ++StackGeneration;
    StackDeadline = StackNowMs() + StackMapMs;
    WndStackSettle();
}

bool WndStackHeld() { return StackHeld; }

bool WndStackStartsOwn(const QWidget *Form) { return StackHeld && Form != nullptr; }

bool WndStackPending() { return StackHeld || !StackRestored.empty(); }

void WndStackReset()
{
    StackRestored.clear();
    StackHeld = false;
    StackUserActed = false;
    StackUserWindows.clear();
    StackLoudAgain();
    ++StackGeneration;
    delete StackInputFilter.data();
}

void WndStackSettle()
{
    const bool Late = StackNowMs() >= StackDeadline;
    if (StackHeld && Late)
        StackHeld = false;
    if (StackHeld)
        return; // WndStackRelease comes back here
    if (StackRestored.empty()) {
        WndStackReset();
        return;
    }
    // The windows of the order that show now; one that has not shown by now
    // does not come back by itself. A window raised before the window manager
    // has mapped it may still be stacked by its rule for new windows: the
    // order waits for the mapping.
    std::vector<QWidget *> Chain;
    for (const TWndStackTarget &T : StackRestored)
        if (QWidget *W = WndStackTargetForm(T, Chain))
            Chain.push_back(W);
    // What the user opened during the start comes up over the order, and the
    // last of it takes the keyboard it would have taken at once.
    QWidget *Opened = nullptr;
    for (const TStackUserWindow &U : StackUserWindows) {
        QWidget *W = U.Form;
        if (W == nullptr || !W->isVisible() || (!U.Activated && StackIsTarget(W)))
            continue;
        std::erase(Chain, W);
        Chain.push_back(W);
        Opened = U.Activated ? nullptr : W;
    }
    const bool Mapped = StackOffscreen() || std::all_of(Chain.begin(), Chain.end(), [](const QWidget *W) {
                            return W->testAttribute(Qt::WA_Mapped) || W->isMinimized();
                        });
    if (!Mapped && !Late) {
        const int32_t Generation = StackGeneration;
        QTimer::singleShot(50, qApp, [Generation] {
            if (Generation == StackGeneration)
                WndStackSettle();
        });
        return;
    }
    // Put on top in turn, not activated: the keyboard stays where the user
    // is, and an open menu stays open.
    const QPointer<QWidget> Keys = Opened;
    WndStackReset();
    for (QWidget *W : Chain)
        SvcRestackForm(W);
    if (Keys != nullptr && !StackOffscreen())
        Keys->activateWindow();
}
