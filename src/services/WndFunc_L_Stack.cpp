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
std::vector<TWndStackTarget> StackRestored;
// Whether the wait holds for each of them: a window of the registry that the
// layout did not show comes back only when the user asks for it (a graph
// left open at the exit), so only the keyed ones, which show by their own
// route (the start's images, the Database window), are waited for.
std::vector<bool> StackAwaited;
// Each layout applied starts its own wait: an older wait's timer stops.
int32_t StackGeneration = 0;
// Past this (steady ms) the layout's windows are stacked as far as they show.
qint64 StackDeadline = 0;
// Generous: a loaded machine may take long to open the images of a start.
constexpr qint64 StackWaitMs = 30000;
constexpr qint64 StackQuietMs = 700;
// Windows it names that have not shown by then, after the start has shown
// nothing for this long, are not waited for: an image of the last session
// that the start does not open, a window that does not come back by itself.
constexpr qint64 StackDoneMs = 1500;
// When a window last showed or became active (ms of the steady clock).
qint64 StackLastShown = 0;
// Once the user presses a key or a button while a layout waits, windows it
// names that have not shown are not waited for, and what the user shows or
// activates from then on, last first, stays above the layout's order.
bool StackUserActed = false;
std::vector<QPointer<QWidget>> StackUserWindows;

void StackNoteUserWindow(QWidget *Form)
{
    if (!StackUserActed || StackRestored.empty())
        return;
    std::erase(StackUserWindows, QPointer<QWidget>(Form));
    StackUserWindows.emplace_back(Form);
}

class TStackInputFilter : public QObject {
public:
    bool eventFilter(QObject *, QEvent *Event) override
    {
        switch (Event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
            if (Event->spontaneous() && !StackRestored.empty() && !StackUserActed) {
                StackUserActed = true;
                if (QWidget *A = QApplication::activeWindow())
                    StackNoteUserWindow(A);
            }
            break;
        default:
            break;
        }
        return false;
    }
};

QPointer<TStackInputFilter> StackInputFilter;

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
    StackNoteUserWindow(Form);
    // What the user opened belongs in front; window managers map a new
    // window there when it takes the focus, and this asks for the others.
    StackLastShown = StackNowMs();
    if (!StackOffscreen())
        Form->raise();
}

void WndStackActivated(QWidget *Form)
{
    StackNoteUserWindow(Form);
    StackLastShown = StackNowMs();
    if (StackIsImageWindow(Form))
        WndSetWorkWindow(Form);
}

namespace {

// The layout's windows that show now, bottom to top; All: every one does.
std::vector<QWidget *> StackRestoredForms(bool &All)
{
    std::vector<QWidget *> Forms;
    All = true;
    for (size_t I = 0; I < StackRestored.size(); ++I) {
        QWidget *W = WndStackTargetForm(StackRestored[I], Forms);
        if (W != nullptr)
            Forms.push_back(W);
        else if (I < StackAwaited.size() && StackAwaited[I])
            All = false;
    }
    return Forms;
}

} // namespace

void WndStackRestored(const std::vector<TWndStackTarget> &BottomToTop)
{
    StackRestored = BottomToTop;
    StackAwaited.clear();
    std::vector<QWidget *> Taken;
    for (const TWndStackTarget &T : BottomToTop) {
        QWidget *W = WndStackTargetForm(T, Taken);
        if (W != nullptr)
            Taken.push_back(W);
        StackAwaited.push_back(W != nullptr || !T.Key.isEmpty());
    }
    StackUserActed = false;
    StackUserWindows.clear();
    // The apply has just shown the layout's windows.
    StackLastShown = StackNowMs();
    if (StackInputFilter == nullptr && qApp != nullptr && !BottomToTop.empty()) {
        StackInputFilter = new TStackInputFilter;
        StackInputFilter->setParent(qApp);
        qApp->installEventFilter(StackInputFilter);
    }
    ++StackGeneration;
    StackDeadline = StackNowMs() + StackWaitMs;
    bool All = false;
    for (QWidget *W : StackRestoredForms(All))
        SvcRaiseForm(W);
    WndStackSettle();
}

bool WndStackPending() { return !StackRestored.empty(); }

void WndStackSettle()
{
    if (StackRestored.empty())
        return;
    // Windows the layout names may show later by their own route (forms that
    // reopen themselves, the images of the start), and windows raised before
    // the window manager has mapped them may still be stacked by its own rule
    // for new windows. So the order is made once every one of them shows, the
    // window manager has mapped every shown window and none has shown or been
    // activated for a while; at the deadline, with those showing then.
    bool All = false;
    const std::vector<QWidget *> Forms = StackRestoredForms(All);
    const bool Offscreen = StackOffscreen();
    const std::vector<QWidget *> Shown = WndShownWindows();
    const bool Mapped = Offscreen || std::all_of(Shown.begin(), Shown.end(), [](const QWidget *W) {
                            return W->testAttribute(Qt::WA_Mapped);
                        });
    const bool Quiet = Offscreen || StackNowMs() - StackLastShown >= StackQuietMs;
    // Not under an open menu: the activations would close it.
    const bool NoMenu = QApplication::activePopupWidget() == nullptr;
    const bool Done = All || StackUserActed || StackNowMs() - StackLastShown >= StackDoneMs;
    if (!(Done && Mapped && Quiet && NoMenu) && StackNowMs() < StackDeadline) {
        const int32_t Generation = StackGeneration;
        QTimer::singleShot(100, qApp, [Generation] {
            if (Generation == StackGeneration)
                WndStackSettle();
        });
        return;
    }
    StackRestored.clear();
    std::vector<QWidget *> Chain = Forms;
    for (const QPointer<QWidget> &W : std::exchange(StackUserWindows, {}))
        if (W != nullptr && W->isVisible()) {
            std::erase(Chain, W.data());
            Chain.push_back(W);
        }
    StackUserActed = false;
    delete StackInputFilter.data();
    // Window managers honour a raise of a window that is not the active one
    // only as an activation: each is activated in turn, bottom to top.
    for (QWidget *W : Chain) {
        SvcRaiseForm(W);
        if (!Offscreen)
            W->activateWindow();
    }
}
