// The place every window opens at: whole inside the work area of its screen,
// below the main bar, in front; modal dialogs above the stay-on-top windows.
#include "services/WndFunc_L.h"

#include "services/Service_L_Ctrl.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QWidget>
#include <algorithm>
#include <cstdlib>
#include <tuple>
#include <utility>
#include <vector>

QPoint WndFreeOrigin;

namespace {

// The last window opened at a free place, and the origin it was opened for:
// the next one for that origin opens a step from it.
QPointer<QWidget> PlaceCascadeLast;
QPoint PlaceCascadeOrigin;

// Set once a window has opened: a later show keeps the place the user gave it.
const char PlacePropOpened[] = "WndOpened";
// A modal dialog lifted above the stay-on-top windows while it shows.
const char PlacePropLifted[] = "WndLiftedModal";
// Where a window not yet framed was asked to put its frame.
const char PlacePropFrameAt[] = "WndFrameAt";

// The screen holding most of R, else the primary one.
const QScreen *PlaceScreenOf(const QRect &R)
{
    const QScreen *Best = nullptr;
    int64_t Most = 0;
    for (const QScreen *S : QGuiApplication::screens()) {
        const QRect I = R.intersected(S->geometry());
        const int64_t Area = I.isEmpty() ? 0 : int64_t(I.width()) * I.height();
        if (Area > Most) {
            Most = Area;
            Best = S;
        }
    }
    return Best != nullptr ? Best : QGuiApplication::primaryScreen();
}

// The main bar: it keeps its own place, but lies whole on its screen too.
bool PlaceIsBar(const QWidget *W)
{
    return W != nullptr && W == SvcInstanceWindow.data() && W->isWindow() &&
           !(W->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

bool PlaceFrameless(const QWidget *W)
{
    return W->windowFlags().testFlag(Qt::FramelessWindowHint);
}

// Windows the rule places.
bool PlaceApplies(const QWidget *W)
{
    if (W == nullptr || !W->isWindow() || W == SvcInstanceWindow.data())
        return false;
    switch (W->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
    case Qt::ForeignWindow:
        return false;
    default:
        break;
    }
    if (W->windowFlags().testFlag(Qt::WindowStaysOnBottomHint) || W->property(SvcKeepPlace).toBool())
        return false;
    return !(W->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

QMargins PlaceKnownMargins(const QWidget *W)
{
    const QRect G = W->geometry(), F = W->frameGeometry();
    return QMargins(G.left() - F.left(), G.top() - F.top(), F.right() - G.right(), F.bottom() - G.bottom());
}

bool PlaceFrameKnown(const QWidget *W) { return W->frameGeometry() != W->geometry(); }

// Until the window manager has framed a created window, the toolkit puts its
// client where the frame should go, and the title bar lands above that place.
void PlaceFrameAtPos(QWidget *W)
{
    if (!PlaceFrameKnown(W) && !PlaceFrameless(W) && W->testAttribute(Qt::WA_WState_Created))
        if (QWindow *H = W->windowHandle()) {
            H->setFramePosition(W->pos());
            W->setProperty(PlacePropFrameAt, W->pos());
        }
}

// A frame asked for at P whose client lands at P instead goes where it was
// asked for: a resize before the framing asks the manager to place the client,
// and the manager may read that request after it framed the window. So does
// one whose title bar is off the top of its screen: under load a new window
// was seen to land with its client at the screen's origin. A frame elsewhere
// is where the user dragged it, part off the screen or not, and stays there.
bool PlaceFrameAstray(const QWidget *W, QPoint P)
{
    const QRect F = W->frameGeometry();
    if (F.topLeft() == P)
        return false;
    if (W->geometry().topLeft() == P)
        return true;
    const QRect Screen = WndScreenArea(F);
    return !Screen.isEmpty() && F.top() < Screen.top() && Screen.contains(QRect(P, F.size()));
}

void PlaceFrameCheck(QWidget *W)
{
    const QVariant At = W->property(PlacePropFrameAt);
    if (!At.isValid() || !W->isVisible() || !PlaceFrameKnown(W))
        return;
    const QPoint P = At.toPoint();
    if (!PlaceFrameAstray(W, P))
        return;
    // Not from within the toolkit's own geometry handling.
    QTimer::singleShot(0, W, [W, P] {
        if (W->isVisible() && PlaceFrameAstray(W, P))
            W->move(P);
    });
}

// A client that stays where it was mapped gets no event when its frame
// comes, nor does a late request of the toolkit: looked at for a while (the
// offscreen platform frames nothing).
void PlaceWatchFraming(QWidget *W, int32_t Tries = 40)
{
    if (!W->property(PlacePropFrameAt).isValid() || QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    QTimer::singleShot(50, W, [W, Tries] {
        PlaceFrameCheck(W);
        // Its own frame, once known, may be larger than the one it was
        // placed with; a frame the user has moved is his.
        if (W->isVisible() && PlaceFrameKnown(W) &&
            W->frameGeometry().topLeft() == W->property(PlacePropFrameAt).toPoint())
            WndKeepOnScreen(W);
        if (Tries > 1 && W->isVisible())
            PlaceWatchFraming(W, Tries - 1);
        else
            W->setProperty(PlacePropFrameAt, QVariant());
    });
}

// How far a window's head reaches below its frame's top: its title bar, and
// an image window's tool bars (down to the child named by WndPropKeepClear).
int32_t PlaceHeadHeight(const QWidget *W, const QMargins &M)
{
    int32_t H = M.top();
    const QString Name = W->property(WndPropKeepClear).toString();
    const QWidget *C = Name.isEmpty() ? nullptr : W->findChild<QWidget *>(Name);
    if (C != nullptr && C->isVisibleTo(W))
        H = std::max(H, M.top() + C->mapTo(W, QPoint(0, C->height())).y());
    return H;
}

QRect PlaceHeadOf(const QWidget *W)
{
    const QRect F = W->frameGeometry();
    return QRect(F.topLeft(), QSize(F.width(), PlaceHeadHeight(W, PlaceKnownMargins(W))));
}

// A shown window's title bar: none before the window manager framed it.
QRect PlaceTitleOf(const QWidget *W)
{
    const QRect F = W->frameGeometry();
    return PlaceFrameKnown(W) ? QRect(F.topLeft(), QSize(F.width(), PlaceKnownMargins(W).top())) : QRect();
}

bool PlaceIsOnTop(const QWidget *W)
{
    return W->windowFlags().testFlag(Qt::WindowStaysOnTopHint) && W->windowType() != Qt::ToolTip &&
           W->windowType() != Qt::Popup;
}

// The strips of the shown windows that others must leave clear: from the top
// of the frame to the bottom of the child named by WndPropKeepClear.
QVector<QRect> PlaceKeepClear(const QWidget *Except)
{
    QVector<QRect> R;
    for (const QWidget *O : QApplication::topLevelWidgets())
        if (O != Except && O->isVisible() && WndIsImageWindow(O))
            if (const QRect H = PlaceHeadOf(O); !H.isEmpty())
                R << H;
    return R;
}

// The shown framed windows the rule places, other than W.
std::vector<const QWidget *> PlaceOthers(const QWidget *W)
{
    std::vector<const QWidget *> R;
    for (const QWidget *O : WndShownWindows())
        if (O != W && PlaceApplies(O) && !PlaceFrameless(O))
            R.push_back(O);
    return R;
}

// The rectangles the placing rules weigh for Form's frame at Start: the work
// image (the image window the user works in, unless Avoid names the window
// it belongs beside) and what the other shown windows need kept reachable.
TWndPlaceQuery PlaceQueryFor(const QWidget *Form, QPoint Start, const QRect &Avoid)
{
    const QMargins M = WndFrameMargins(Form);
    TWndPlaceQuery Q;
    Q.Outer = Form->size().grownBy(M);
    Q.Area = WndWorkArea(QRect(Start, Q.Outer));
    Q.Step = std::max(M.top(), 20) + 4;
    Q.Start = Start;
    const QWidget *Img = Avoid.isValid() ? nullptr : WndWorkWindow(Form);
    Q.Image = Img != nullptr ? Img->frameGeometry() : Avoid;
    Q.Clear = PlaceKeepClear(Form);
    Q.Head = PlaceHeadHeight(Form, M);
    for (const QWidget *O : PlaceOthers(Form)) {
        if (O != Img)
            Q.Shown << O->frameGeometry();
        // An image window's title bar is in its kept-clear strip already.
        if (!WndIsImageWindow(O) && !PlaceTitleOf(O).isEmpty())
            Q.Titles << PlaceTitleOf(O);
        if (PlaceIsOnTop(O))
            Q.OnTop << O->frameGeometry();
    }
    return Q;
}

// Where a window without a place of its own puts its frame (WndPlaceSearch):
// at Origin, or a step from the last window opened this way while that one
// shows; else beside Avoid (the window it belongs to, by default the image
// window the user works in).
QPoint PlaceNewFrame(QWidget *Form, QPoint Origin, const QRect &Avoid)
{
    TWndPlaceQuery Q = PlaceQueryFor(Form, Origin, Avoid);
    if (Q.Area.isEmpty())
        return Origin;
    if (PlaceCascadeLast != nullptr && PlaceCascadeLast != Form && PlaceCascadeLast->isVisible() &&
        PlaceCascadeOrigin == Origin) {
        const QPoint Next = PlaceCascadeLast->frameGeometry().topLeft() + QPoint(Q.Step, Q.Step);
        if (Q.Area.contains(QRect(Next, Q.Outer)))
            Q.Start = Next;
    }
    PlaceCascadeLast = Form;
    PlaceCascadeOrigin = Origin;
    return WndPlaceSearch(Q);
}

// Whether a stay-on-top window of the program other than W shows.
bool PlaceOnTopShows(const QWidget *W)
{
    const auto All = QApplication::topLevelWidgets();
    return std::any_of(All.begin(), All.end(),
                       [W](const QWidget *O) { return O != W && O->isVisible() && PlaceIsOnTop(O); });
}

void PlaceLiftModal(QWidget *W)
{
    QWindow *H = W->windowHandle();
    if (H == nullptr || W->windowModality() == Qt::NonModal ||
        W->windowFlags().testFlag(Qt::WindowStaysOnTopHint) || !PlaceOnTopShows(W))
        return;
    H->setFlag(Qt::WindowStaysOnTopHint, true);
    W->setProperty(PlacePropLifted, true);
}

void PlaceLowerModal(QWidget *W)
{
    if (!W->property(PlacePropLifted).toBool())
        return;
    W->setProperty(PlacePropLifted, QVariant());
    if (QWindow *H = W->windowHandle())
        H->setFlag(Qt::WindowStaysOnTopHint, false);
}

// A dialog nobody placed: centred over the window it belongs to (else the
// active one, else the bar) by its frame, here rather than by the toolkit,
// which would place the client and so put the title bar above the place.
void PlaceDialog(QDialog *D)
{
    const QWidget *Over = D->parentWidget() != nullptr ? D->parentWidget()->window() : QApplication::activeWindow();
    if (Over == nullptr || Over == D || !Over->isVisible())
        Over = SvcInstanceWindow;
    const QSize Outer = D->size().grownBy(WndFrameMargins(D));
    QRect Centre(QPoint(0, 0), Outer);
    if (Over != nullptr && Over != D && Over->isVisible())
        Centre.moveCenter(Over->frameGeometry().center());
    else
        Centre.moveCenter(WndScreenArea(Centre).center());
    D->move(WndKeepWhole(Centre, WndWorkArea(Centre)).topLeft());
}

// Whether the place W has would hide what the user needs of a shown window,
// or leave its own head under a window kept on top (WndPlaceKeptTaken).
// At At: its pos() (its frame's top-left) and its size().
bool PlaceKeptTaken(const QWidget *W, const QRect &At)
{
    TWndPlaceQuery Q = PlaceQueryFor(W, At.topLeft(), QRect());
    Q.Outer = At.size().grownBy(WndFrameMargins(W));
    return WndPlaceKeptTaken(Q, PlaceIsOnTop(W), WndIsImageWindow(W));
}

bool PlaceKeptTaken(const QWidget *W) { return PlaceKeptTaken(W, QRect(W->pos(), W->size())); }

void PlaceOnShow(QWidget *W)
{
    if (!W->property(PlacePropOpened).toBool()) {
        W->setProperty(PlacePropOpened, true);
        // A window nobody placed opens where new windows belong (one that
        // only took back its own first place stands at the origin, over the
        // bar); dialogs not placed come centred by the toolkit.
        auto *D = qobject_cast<QDialog *>(W);
        const QVariantList Free = W->property(WndPropFreePlace).toList();
        W->setProperty(WndPropFreePlace, QVariant());
        if (PlaceFrameless(W))
            ;
        else if (Free.size() == 3 && W->pos() == Free[0].toPoint()) {
            // Placed when it was made; what shows now decides.
            const QRect Avoid = Free[2].toRect();
            W->move(PlaceNewFrame(W, Free[1].toPoint(), Avoid.isValid() && !WndWorkWindow(W) ? Avoid : QRect()));
        }
        else if (D != nullptr && !W->testAttribute(Qt::WA_Moved) && W->windowModality() != Qt::NonModal)
            PlaceDialog(D);
        else if (D != nullptr && !W->testAttribute(Qt::WA_Moved))
            W->move(PlaceNewFrame(W, WndFreeOrigin, QRect()));
        else if (!W->testAttribute(Qt::WA_Moved) || W->pos() == QPoint(0, 0))
            W->move(PlaceNewFrame(W, WndFreeOrigin, QRect()));
    }
    // Never exactly on another shown window, whatever place it kept: it would
    // hide that one whole; nor over what the user needs of the others.
    if (!PlaceFrameless(W) && W->windowModality() == Qt::NonModal && PlaceKeptTaken(W))
        W->move(PlaceNewFrame(W, W->pos(), QRect()));
    WndKeepOnScreen(W);
    PlaceFrameAtPos(W);
}

// The window each shown modal dialog was opened from.
std::vector<std::pair<QPointer<QWidget>, QPointer<QWidget>>> PlaceOpeners;

// A modal dialog belongs to the window it was opened from: its parent's, else
// the active one. Made transient for that window rather than for the whole
// program, it is not kept above the program's other windows, and window
// managers give the keyboard back to that window when it closes.
void PlaceTieModal(QWidget *W)
{
    if (W->windowModality() == Qt::NonModal)
        return;
    std::erase_if(PlaceOpeners, [W](const auto &P) { return P.first == nullptr || P.first == W; });
    QWidget *Opener = W->parentWidget() != nullptr ? W->parentWidget()->window() : nullptr;
    if (Opener == nullptr || !Opener->isVisible())
        Opener = QApplication::activeWindow();
    if (Opener == nullptr || Opener == W || !Opener->isVisible())
        return;
    PlaceOpeners.emplace_back(W, Opener);
    QWindow *H = W->windowHandle();
    if (H != nullptr && W->parentWidget() == nullptr && Opener->windowHandle() != nullptr)
        H->setTransientParent(Opener->windowHandle());
}

// Some window managers give the keyboard to the topmost window when a dialog
// closes, a window kept on top above all: it goes back to the opener, once the
// manager is done, unless another dialog has taken it meanwhile.
void PlaceBackToOpener(QWidget *W)
{
    const auto It = std::find_if(PlaceOpeners.begin(), PlaceOpeners.end(), [W](const auto &P) { return P.first == W; });
    if (It == PlaceOpeners.end())
        return;
    const QPointer<QWidget> Opener = It->second;
    PlaceOpeners.erase(It);
    if (Opener == nullptr)
        return;
    QTimer::singleShot(0, Opener, [Opener] {
        const QWidget *Modal = QApplication::activeModalWidget();
        if (Opener->isVisible() && !Opener->isMinimized() && (Modal == nullptr || Modal == Opener) &&
            QApplication::activePopupWidget() == nullptr && QApplication::activeWindow() != Opener)
            // Asked of the window itself: the toolkit may still count the
            // closed dialog's focus as its own.
            if (QWindow *H = Opener->windowHandle())
                H->requestActivate();
    });
}

class TPlaceFilter : public QObject {
public:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (!Watched->isWidgetType())
            return false;
        auto *W = static_cast<QWidget *>(Watched);
        if (!W->isWindow())
            return false;
        switch (Event->type()) {
        case QEvent::Show:
            if (PlaceApplies(W)) {
                PlaceOnShow(W);
                WndStackShowing(W);
            }
            PlaceLiftModal(W);
            PlaceTieModal(W);
            break;
        case QEvent::ShowToParent:
            // After the window's own show handler, which may have placed it.
            if (PlaceApplies(W) || PlaceIsBar(W)) {
                WndKeepOnScreen(W);
                PlaceFrameAtPos(W);
                PlaceWatchFraming(W);
            }
            if (PlaceApplies(W))
                WndStackShown(W);
            break;
        case QEvent::WindowActivate:
            WndStackActivated(W);
            break;
        case QEvent::Move:
            PlaceFrameCheck(W);
            // The bar's frame may come late, and with borders wider than
            // the ones it was sized for.
            if (PlaceIsBar(W) && W->isVisible() && PlaceFrameKnown(W))
                QTimer::singleShot(0, W, [W] {
                    if (W->isVisible())
                        WndKeepOnScreen(W);
                });
            break;
        case QEvent::Resize: {
            PlaceFrameCheck(W);
            // A shown window that grew (a zoom, a form that grows once
            // shown) stays whole on the work area and, grown by the program
            // rather than by the user's drag, off what others need reachable.
            if (!W->isVisible() || !(PlaceApplies(W) || PlaceIsBar(W)))
                break;
            const QRect Before(W->pos(), static_cast<QResizeEvent *>(Event)->oldSize());
            const bool ByProgram = !Event->spontaneous() && Before.isValid();
            QTimer::singleShot(0, W, [W, Before, ByProgram] {
                if (!W->isVisible())
                    return;
                if (ByProgram && W->pos() == Before.topLeft())
                    WndKeepPlaceClear(W, Before);
                WndKeepOnScreen(W);
            });
            break;
        }
        case QEvent::Hide:
            PlaceLowerModal(W);
            PlaceBackToOpener(W);
            W->setProperty(PlacePropFrameAt, QVariant());
            break;
        default:
            break;
        }
        return false;
    }
};

QPointer<TPlaceFilter> PlaceFilter;

} // namespace

bool WndIsImageWindow(const QWidget *W) { return !W->property(WndPropKeepClear).toString().isEmpty(); }

QRect WndScreenArea(const QRect &Frame)
{
    const QScreen *S = PlaceScreenOf(Frame);
    return S != nullptr ? S->availableGeometry() : QRect();
}

QRect WndWorkArea(const QRect &Frame)
{
    QRect A = WndScreenArea(Frame);
    if (A.isEmpty())
        return A;
    const QWidget *Bar = SvcInstanceWindow;
    if (Bar != nullptr && Bar->isVisible() && !Bar->isMinimized()) {
        const QRect B = Bar->frameGeometry();
        // Only a bar along the top of this screen, leaving room below it.
        if (B.intersects(A) && B.top() < A.top() + B.height() && B.bottom() + 1 < A.top() + A.height() / 2)
            A.setTop(std::max(A.top(), B.bottom() + 1));
    }
    return A;
}

QMargins WndFrameMargins(const QWidget *Form)
{
    if (Form == nullptr || !Form->isWindow() || PlaceFrameless(Form))
        return {};
    if (PlaceFrameKnown(Form))
        return PlaceKnownMargins(Form);
    const QWidget *Bar = SvcInstanceWindow;
    if (Bar != nullptr && Bar != Form && Bar->isVisible() && PlaceFrameKnown(Bar))
        return PlaceKnownMargins(Bar);
    return {};
}

void WndKeepOnScreen(QWidget *Form)
{
    const bool Bar = PlaceIsBar(Form);
    if (!Bar && !PlaceApplies(Form))
        return;
    const QMargins M = WndFrameMargins(Form);
    // A top-level window's position is that of its frame.
    QRect Frame(Form->pos(), Form->size().grownBy(M));
    QRect Area;
    if (PlaceFrameless(Form) || Bar) {
        // Frameless panels hang from controls, the bar's among them.
        Area = WndScreenArea(Frame);
    } else {
        Area = WndWorkArea(Frame);
    }
    if (Area.isEmpty())
        return;
    // The bar spans the screen: its frame, whatever the borders, too.
    if ((Bar || WndFormIsSizeable(Form)) && (Frame.width() > Area.width() || Frame.height() > Area.height())) {
        const QSize C =
            Form->size().boundedTo(Area.size().shrunkBy(M)).expandedTo(Form->minimumSize()).expandedTo(QSize(1, 1));
        if (C != Form->size()) {
            Form->resize(C);
            Frame.setSize(C.grownBy(M));
        }
    }
    const QPoint To = WndKeepWhole(Frame, Area).topLeft();
    if (To != Form->pos())
        WndMoveFrame(Form, To);
}

void WndKeepPlaceClear(QWidget *Form, const QRect &Before)
{
    if (Form == nullptr || !Form->isWindow() || !Form->isVisible() || !PlaceApplies(Form) || PlaceFrameless(Form) ||
        Form->windowModality() != Qt::NonModal)
        return;
    // Where it already was against the rule, the user put it so.
    if (PlaceKeptTaken(Form) && !PlaceKeptTaken(Form, Before))
        WndMoveFrame(Form, PlaceNewFrame(Form, Form->pos(), QRect()));
}

void WndPlaceNewForm(QWidget *Form, QPoint Origin, const QRect &Avoid)
{
    if (Form == nullptr)
        return;
    Form->move(PlaceNewFrame(Form, Origin, Avoid));
    if (!Form->isVisible() && !Form->property(PlacePropOpened).toBool())
        Form->setProperty(WndPropFreePlace, QVariantList{Form->pos(), Origin, Avoid});
}

void WndMoveFrame(QWidget *Form, QPoint P)
{
    if (Form == nullptr)
        return;
    Form->move(P);
    PlaceFrameAtPos(Form);
}

void WndPlacementInstall()
{
    if (PlaceFilter != nullptr || qApp == nullptr)
        return;
    PlaceFilter = new TPlaceFilter;
    PlaceFilter->setParent(qApp);
    qApp->installEventFilter(PlaceFilter);
}

void WndPlacementUninstall()
{
    PlaceCascadeLast = nullptr;
    WndSetWorkWindow(nullptr);
    delete PlaceFilter.data();
}
