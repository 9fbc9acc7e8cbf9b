// How the program's windows stack: the desktop's own rule. The window the
// user clicks or activates comes to the front, by whatever route, and so does
// a window the user opens or brings up again (SvcBringUpForm); the program
// raises no other window, so an image window the user works in is never
// covered behind the user's back. Windows kept on top stay in the window
// manager's band above the others. The program's tool windows are plain
// windows: window managers keep a tool window above every window of its
// program, the image windows' tool bars included. A layout stores the order
// of its shown windows, and applying it stacks them so again, bottom to top.
// Window managers ignore a raise of a window that is not the active one, so
// bringing a window up is an activation.
#include "services/WndFunc_L.h"

#include "services/Service_L_Ctrl.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <algorithm>
#include <chrono>
#include <utility>

namespace {

// The image window activated last.
QPointer<QWidget> StackWorkWindow;
// The windows a layout brought back, bottom to top, until they are stacked.
std::vector<QPointer<QWidget>> StackRestored;
// When a window last showed or became active (ms of the steady clock).
qint64 StackLastShown = 0;

qint64 StackNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool StackIsImageWindow(const QWidget *W) { return !W->property(WndPropKeepClear).toString().isEmpty(); }

bool StackOffscreen() { return QGuiApplication::platformName() == QLatin1String("offscreen"); }

} // namespace

void WndSetWorkWindow(QWidget *Form) { StackWorkWindow = Form; }

QWidget *WndWorkWindow(const QWidget *Except)
{
    if (StackWorkWindow != nullptr && StackWorkWindow != Except && StackWorkWindow->isVisible())
        return StackWorkWindow;
    for (QWidget *O : QApplication::topLevelWidgets())
        if (O != Except && O->isVisible() && StackIsImageWindow(O))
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

void WndStackShown(QWidget *Form)
{
    // What the user opened belongs in front; window managers map a new
    // window there when it takes the focus, and this asks for the others.
    StackLastShown = StackNowMs();
    if (!StackOffscreen())
        Form->raise();
}

void WndStackActivated(QWidget *Form)
{
    StackLastShown = StackNowMs();
    if (StackIsImageWindow(Form))
        WndSetWorkWindow(Form);
}

void WndStackRestored(const std::vector<QWidget *> &BottomToTop)
{
    StackRestored.assign(BottomToTop.begin(), BottomToTop.end());
    for (QWidget *W : BottomToTop)
        if (W->isVisible())
            SvcRaiseForm(W);
    WndStackSettle();
}

void WndStackSettle(int32_t Tries)
{
    if (StackOffscreen()) {
        StackRestored.clear();
        return;
    }
    // Raised before the window manager has mapped them, windows may still be
    // stacked by its own rule for new windows (a loaded machine), and the
    // start shows some of them itself later. Once every shown window is
    // mapped and no window has shown or been activated for a while, the
    // windows of the layout are stacked again as they were left, over the
    // image windows opened with them.
    const std::vector<QWidget *> Shown = WndShownWindows();
    const bool Mapped = std::all_of(Shown.begin(), Shown.end(),
                                    [](const QWidget *W) { return W->testAttribute(Qt::WA_Mapped); });
    if ((!Mapped || StackNowMs() - StackLastShown < 700) && Tries > 1) {
        QTimer::singleShot(100, qApp, [Tries] { WndStackSettle(Tries - 1); });
        return;
    }
    // Window managers honour a raise of a window that is not the active one
    // only as an activation: each is activated in turn, bottom to top.
    for (const QPointer<QWidget> &W : std::exchange(StackRestored, {}))
        if (W != nullptr && W->isVisible()) {
            SvcRaiseForm(W);
            W->activateWindow();
        }
}
