// How the program's windows stack: the desktop's own rule. The window the
// user clicks or activates comes to the front, by whatever route, and so does
// a window the user opens or brings up again (SvcBringUpForm); the program
// raises no other window, so an image window the user works in is never
// covered behind the user's back. Windows kept on top stay in the window
// manager's band above the others. A layout stores the order of its shown
// windows, and applying it stacks them so again, bottom to top.
#include "services/WndFunc_L.h"

#include "services/Service_L_Ctrl.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <algorithm>

namespace {

// The image window activated last.
QPointer<QWidget> StackWorkWindow;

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
    // A window manager may map a window that does not take the focus under
    // the focused one; what the user opened belongs in front.
    if (!StackOffscreen())
        Form->raise();
}

void WndStackActivated(QWidget *Form)
{
    if (StackIsImageWindow(Form))
        WndSetWorkWindow(Form);
}

void WndStackSettle(int32_t Tries)
{
    if (StackOffscreen())
        return;
    // Raised before the window manager has mapped them, windows may still be
    // stacked by its own rule for new windows (a loaded machine): once every
    // shown window is mapped, the order the program knows is put again.
    const std::vector<QWidget *> Shown = WndShownWindows();
    const bool Mapped = std::all_of(Shown.begin(), Shown.end(),
                                    [](const QWidget *W) { return W->testAttribute(Qt::WA_Mapped); });
    if (!Mapped && Tries > 1) {
        QTimer::singleShot(100, qApp, [Tries] { WndStackSettle(Tries - 1); });
        return;
    }
    for (QWidget *W : Shown)
        W->raise();
}
