#include "services/WndFunc_L.h"

#include "platform/Messages.h"
#include "services/LanguageTranslator_L.h"
#include "services/Msg_L.h"
#include "services/ScaleFormUtils_L.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QWidget>
#include <algorithm>
#include <utility>

std::vector<TArrWnd> WndTables;
std::vector<std::vector<TWndStackTarget>> WndStackOrders;
std::function<QString(const QWidget *)> WndStackKeyHook;
int32_t WndSlotCount = WndDefaultSlotCount;
int32_t WndActiveSlot = 0;

namespace {

struct TConflict {
    const char *GUID;
    const char *ExcludedBy[2];
    const char *Title;
};

// Three windows that exclude one another.
const TConflict Conflicts[] = {
    {"{5DFBB9C4-08C8-4FDF-B1E3-3F24C7B4EEE1}",
     {"{A14C2D48-72EC-497E-A9D8-F1BCA74C4D3F}", "{ADE5D132-4192-4BAD-AC71-BFA44D1B702A}"},
     "<$EFTEM$>"},
    {"{A14C2D48-72EC-497E-A9D8-F1BCA74C4D3F}",
     {"{5DFBB9C4-08C8-4FDF-B1E3-3F24C7B4EEE1}", "{ADE5D132-4192-4BAD-AC71-BFA44D1B702A}"},
     "<$Analyze Particles$>"},
    {"{ADE5D132-4192-4BAD-AC71-BFA44D1B702A}",
     {"{A14C2D48-72EC-497E-A9D8-F1BCA74C4D3F}", "{5DFBB9C4-08C8-4FDF-B1E3-3F24C7B4EEE1}"},
     "<$Panorama$>"},
};

const TConflict *FindConflict(const QString &GUID)
{
    for (const TConflict &C : Conflicts)
        if (GUID.compare(QLatin1String(C.GUID), Qt::CaseInsensitive) == 0)
            return &C;
    return nullptr;
}

bool ValidSlot(int32_t Slot)
{
    return Slot >= 0 && size_t(Slot) < WndTables.size();
}

// -1 stands for the active slot.
int32_t ResolveSlot(int32_t Slot)
{
    return Slot == -1 ? WndActiveSlot : Slot;
}

bool ValidEntry(int32_t Slot, int32_t Index)
{
    return ValidSlot(Slot) && Index >= 0 && size_t(Index) < WndTables[size_t(Slot)].size();
}

tWndHdr &Entry(int32_t Slot, int32_t Index)
{
    return WndTables[size_t(Slot)][size_t(Index)];
}

void EnsureTables()
{
    if (WndTables.empty())
        WndSetSlotCount(WndSlotCount);
}

bool HintIs(const QWidget *Form, const char *Option, Qt::CaseSensitivity Cs)
{
    return WndFormHint(Form).compare(QLatin1String(Option), Cs) == 0;
}

bool NotStore(const QWidget *Form) { return HintIs(Form, "not store", Qt::CaseSensitive); }
bool NotRestore(const QWidget *Form) { return HintIs(Form, "not restore", Qt::CaseInsensitive); }
bool PositionOnly(const QWidget *Form) { return HintIs(Form, "position only", Qt::CaseInsensitive); }

QAbstractScrollArea *FormScrollArea(QWidget *Form)
{
    if (auto *A = qobject_cast<QAbstractScrollArea *>(Form))
        return A;
    if (auto *M = qobject_cast<QMainWindow *>(Form))
        return qobject_cast<QAbstractScrollArea *>(M->centralWidget());
    return nullptr;
}

int32_t ScrollPos(QWidget *Form, Qt::Orientation O)
{
    QAbstractScrollArea *A = FormScrollArea(Form);
    if (A == nullptr)
        return 0;
    return O == Qt::Horizontal ? A->horizontalScrollBar()->value() : A->verticalScrollBar()->value();
}

void SetScrollPos(QWidget *Form, Qt::Orientation O, int32_t Pos)
{
    if (QAbstractScrollArea *A = FormScrollArea(Form))
        (O == Qt::Horizontal ? A->horizontalScrollBar() : A->verticalScrollBar())->setValue(Pos);
}

int32_t FormState(const QWidget *Form)
{
    const Qt::WindowStates S = Form->windowState();
    if (S & Qt::WindowMinimized)
        return WndStateMinimized;
    if (S & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return WndStateMaximized;
    return WndStateNormal;
}

void SetFormState(QWidget *Form, int32_t State)
{
    Qt::WindowStates S = Form->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized |
                                                 Qt::WindowFullScreen);
    if (State == WndStateMinimized)
        S |= Qt::WindowMinimized;
    else if (State == WndStateMaximized)
        S |= Qt::WindowMaximized;
    Form->setWindowState(S);
}

// The place of the form as a normal window: where its frame starts, and the
// size of its client area (a maximised form keeps the place it returns to).
// Placed by the frame, a window's title bar lands where it was.
QRect FormRect(const QWidget *Form)
{
    const QRect G = Form->geometry();
    const QRect N = Form->normalGeometry();
    const QRect R = N.isValid() ? N : G;
    return QRect(R.topLeft() + (Form->frameGeometry().topLeft() - G.topLeft()), R.size());
}

// Placement, state and visibility of the form into the entry.
void ReadForm(tWndHdr &E, QWidget *Form)
{
    const QRect R = FormRect(Form);
    E.nLeft = R.left();
    E.nTop = R.top();
    E.nWidth = R.width();
    E.nHeight = R.height();
    E.nTag = WndFormTag(Form);
    E.nHorzScrollBarPos = ScrollPos(Form, Qt::Horizontal);
    E.nVertScrollBarPos = ScrollPos(Form, Qt::Vertical);
    E.nWindowState = FormState(Form);
    E.bVisible = Form->isVisible() ? 1 : 0;
}

// Whether enough of the window shows on a screen to take hold of it.
bool ShowsOnAScreen(const QRect &R)
{
    const auto Screens = QGuiApplication::screens();
    return std::any_of(Screens.begin(), Screens.end(), [&](const QScreen *S) {
        const QRect I = R.intersected(S->availableGeometry());
        return !I.isEmpty() && I.width() >= std::min(R.width(), 50) &&
               I.height() >= std::min(R.height(), 20);
    });
}

// Where a window stored at (Left, Top) goes: beyond the width of the desktop
// it comes back by that width, and if that still leaves it off every present
// screen (another monitor set-up) it is moved into the primary screen.
QPoint PlaceOnScreen(int32_t Left, int32_t Top, QSize Size)
{
    const QScreen *Primary = QGuiApplication::primaryScreen();
    if (Primary == nullptr)
        return {Left, Top};
    const int32_t DesktopWidth = Primary->virtualGeometry().width();
    QPoint P(Left < DesktopWidth ? Left : Left - DesktopWidth, Top);
    const QSize S(std::max(Size.width(), 1), std::max(Size.height(), 1));
    if (ShowsOnAScreen(QRect(P, S)))
        return P;
    const QRect A = Primary->availableGeometry();
    P.setX(std::max(A.left(), std::min(P.x(), A.right() + 1 - S.width())));
    P.setY(std::max(A.top(), std::min(P.y(), A.bottom() + 1 - S.height())));
    return P;
}

// The title bar must be reachable: a frame that starts above the work area
// of the screen it shows on comes down to its top. (The bar's own place
// comes this way too: no cut below the bar here.)
QPoint TitleOnScreen(QPoint P, QSize Size)
{
    const QRect A = WndScreenArea(QRect(P, Size.expandedTo(QSize(1, 1))));
    if (!A.isEmpty() && P.y() < A.top())
        P.setY(A.top());
    return P;
}

// Sets the stored place; the size only for sizeable forms. An entry without
// a stored placement leaves the form where it was created.
void PlaceForm(QWidget *Form, const tWndHdr &E, int32_t Slot, int32_t Index)
{
    if (!WndHasPlacement(Slot, Index))
        return;
    const bool Sizeable = WndFormIsSizeable(Form);
    const QSize Size = Sizeable ? QSize(E.nWidth, E.nHeight) : FormRect(Form).size();
    // The frame's own size is known once the window has been shown.
    const QSize Outer = Size + (Form->frameGeometry().size() - Form->geometry().size());
    const QPoint P = TitleOnScreen(PlaceOnScreen(E.nLeft, E.nTop, Outer), Outer);
    Form->resize(Size);
    // Back exactly where it was left; whole on the work area below the bar
    // at once when it shows, else as it shows.
    WndMoveFrame(Form, P);
    if (Form->isVisible())
        WndKeepOnScreen(Form);
}

} // namespace

// ---- start and end ----

void WndInit()
{
    WndTables.clear();
    WndStackOrders.clear();
    WndSlotCount = WndDefaultSlotCount;
    WndActiveSlot = 0;
    // No layout's windows wait to be stacked any more.
    WndStackReset();
}

void WndDone()
{
    WndInit();
}

// ---- form values ----

QString WndFormHint(const QWidget *Form)
{
    if (Form == nullptr)
        return {};
    const QVariant V = Form->property("Hint");
    return V.isValid() ? V.toString() : Form->toolTip();
}

void WndSetFormHint(QWidget *Form, const QString &Hint)
{
    if (Form != nullptr)
        Form->setProperty("Hint", Hint);
}

int32_t WndFormTag(const QWidget *Form)
{
    return Form == nullptr ? 0 : Form->property("Tag").toInt();
}

void WndSetFormTag(QWidget *Form, int32_t Tag)
{
    if (Form != nullptr)
        Form->setProperty("Tag", Tag);
}

bool WndFormIsSizeable(const QWidget *Form)
{
    if (Form == nullptr || (Form->windowFlags() & Qt::MSWindowsFixedSizeDialogHint))
        return false;
    return Form->minimumSize() != Form->maximumSize();
}

// ---- lookups ----

QString WndNormalizeFormName(const QString &Name)
{
    QString S = Name;
    S.remove(QLatin1Char(' '));
    S = S.toUpper();
    const qsizetype Colon = S.indexOf(QLatin1Char(':'));
    if (Colon >= 0)
        S.truncate(Colon);
    const qsizetype Bracket = S.indexOf(QLatin1Char('['));
    if (Bracket >= 0)
        S.truncate(Bracket);
    return S;
}

namespace {
template <typename Field>
bool FindLast(int32_t Slot, const QString &Text, int32_t &Index, Field F)
{
    if (!ValidSlot(Slot) || Text.isEmpty())
        return false;
    const TArrWnd &T = WndTables[size_t(Slot)];
    for (size_t i = T.size(); i-- > 0;)
        if (F(T[i]).compare(Text, Qt::CaseInsensitive) == 0) {
            Index = int32_t(i);
            return true;
        }
    return false;
}
} // namespace

bool WndFindByName(int32_t Slot, const QString &Name, int32_t &Index)
{
    return FindLast(Slot, Name, Index, [](const tWndHdr &E) -> const QString & { return E.stFormName; });
}

bool WndFindByGUID(int32_t Slot, const QString &GUID, int32_t &Index)
{
    return FindLast(Slot, GUID, Index, [](const tWndHdr &E) -> const QString & { return E.stGUID; });
}

bool WndHasPlacement(int32_t Slot, int32_t Index)
{
    if (!ValidEntry(Slot, Index))
        return false;
    const tWndHdr &E = Entry(Slot, Index);
    return int64_t(E.nWidth) + E.nHeight > 0;
}

// The entry of the slot for a window of this name and GUID: by name, else by
// GUID when that entry has no form yet; a second window of a kind whose
// entry has a form gets a new entry that can create it as well.
int32_t WndBindEntry(int32_t Slot, const QString &Name, const QString &GUID)
{
    TArrWnd &T = WndTables[size_t(Slot)];
    int32_t Index = -1;
    // Not the entry of another window that shares the name (graph windows of
    // one form class, told apart by their GUIDs): it would take that one's
    // place and entry.
    if (WndFindByName(Slot, Name, Index)) {
        const QString &Other = T[size_t(Index)].stGUID;
        if (GUID.isEmpty() || Other.isEmpty() || Other.compare(GUID, Qt::CaseInsensitive) == 0)
            return Index;
    }
    if (WndFindByGUID(Slot, GUID, Index)) {
        if (!T[size_t(Index)].pForm)
            return Index;
        tWndHdr Twin;
        Twin.pCreateFormFunc = T[size_t(Index)].pCreateFormFunc;
        T.push_back(std::move(Twin));
        return int32_t(T.size() - 1);
    }
    T.emplace_back();
    return int32_t(T.size() - 1);
}

// ---- registration ----

void WndSetSlotCount(int32_t N)
{
    WndSlotCount = std::max(N, 0);
    WndTables.resize(size_t(WndSlotCount));
    WndStackOrders.resize(size_t(WndSlotCount));
}

void WndRegisterInSlot(int32_t Slot, QWidget *Form, const QString &GUID)
{
    if (Form == nullptr || !ValidSlot(Slot))
        return;
    const int32_t Index = WndBindEntry(Slot, WndNormalizeFormName(Form->objectName()), GUID);
    tWndHdr &E = Entry(Slot, Index);
    E.pForm = Form;
    E.stFormName = Form->objectName();
    E.stGUID = GUID;
    if (WndHasPlacement(Slot, Index)) {
        Form->setProperty(WndPropFreePlace, QVariant());
        return; // the stored values win
    }
    ReadForm(E, Form);
}

void WndRegisterForm(QWidget *Form, const QString &GUID)
{
    if (Form == nullptr)
        return;
    EnsureTables();
    for (int32_t Slot = 0; size_t(Slot) < WndTables.size(); ++Slot)
        WndRegisterInSlot(Slot, Form, GUID);
}

void WndRegisterCreator(const TCreateForm &CreateFunc, const QString &GUID)
{
    EnsureTables();
    int32_t Index = -1;
    if (!ValidSlot(WndActiveSlot) || WndFindByGUID(WndActiveSlot, GUID, Index))
        return;
    // Per slot: a loaded entry of this GUID gets the creator; any other slot
    // gets a new entry. Entries of other windows are never cut or renamed.
    for (int32_t Slot = 0; size_t(Slot) < WndTables.size(); ++Slot) {
        if (WndFindByGUID(Slot, GUID, Index)) {
            if (!Entry(Slot, Index).pCreateFormFunc)
                Entry(Slot, Index).pCreateFormFunc = CreateFunc;
            continue;
        }
        tWndHdr E;
        E.pCreateFormFunc = CreateFunc;
        E.stGUID = GUID;
        WndTables[size_t(Slot)].push_back(std::move(E));
    }
}

void WndRestoreForm(QWidget *Form)
{
    if (Form == nullptr)
        return;
    ScaleApplyFontGrowth(Form);
    if (!ValidSlot(WndActiveSlot))
        return;
    const TArrWnd &T = WndTables[size_t(WndActiveSlot)];
    for (size_t i = 0; i < T.size(); ++i)
        if (T[i].pForm == Form) {
            WndApplyEntry(WndActiveSlot, int32_t(i));
            return;
        }
}

// ---- store and apply ----

void WndStoreEntry(int32_t Slot, int32_t Index)
{
    if (!ValidEntry(Slot, Index))
        return;
    tWndHdr &E = Entry(Slot, Index);
    if (E.pForm && !NotStore(E.pForm))
        ReadForm(E, E.pForm);
}

void WndStorePlacements(int32_t Slot)
{
    Slot = ResolveSlot(Slot);
    if (!ValidSlot(Slot))
        return;
    for (int32_t i = 0; size_t(i) < WndTables[size_t(Slot)].size(); ++i)
        WndStoreEntry(Slot, i);
    // The shown windows bottom to top: an entry of the registry by its index,
    // any other window by its key; a window known by neither has no place.
    std::vector<TWndStackTarget> &Order = WndStackOrders[size_t(Slot)];
    Order.clear();
    const TArrWnd &T = WndTables[size_t(Slot)];
    for (QWidget *W : WndShownWindows()) {
        const auto E = std::find_if(T.begin(), T.end(), [W](const tWndHdr &H) { return H.pForm == W; });
        if (E != T.end()) {
            if (!NotStore(W))
                Order.push_back({Slot, int32_t(E - T.begin()), QString()});
            continue;
        }
        const QString Key = WndStackKey(W);
        if (!Key.isEmpty())
            Order.push_back({-1, -1, Key});
    }
}

void WndApplyEntry(int32_t Slot, int32_t Index)
{
    if (!ValidEntry(Slot, Index))
        return;
    if (Entry(Slot, Index).bVisible != 0) {
        if (!Entry(Slot, Index).pForm && Entry(Slot, Index).pCreateFormFunc) {
            // The new form registers itself (and may add entries): look the
            // entry up again afterwards.
            const TCreateForm Create = Entry(Slot, Index).pCreateFormFunc;
            QWidget *Created = Create();
            if (!ValidEntry(Slot, Index))
                return;
            if (Created != nullptr)
                Entry(Slot, Index).pForm = Created;
        }
        const tWndHdr E = Entry(Slot, Index);
        QWidget *Form = E.pForm;
        if (Form == nullptr || NotRestore(Form))
            return;
        SetScrollPos(Form, Qt::Horizontal, E.nHorzScrollBarPos);
        SetScrollPos(Form, Qt::Vertical, E.nVertScrollBarPos);
        // The place before the state, so that a maximised window keeps the
        // place it returns to.
        PlaceForm(Form, E, Slot, Index);
        SetFormState(Form, E.nWindowState);
        if (!PositionOnly(Form))
            Form->show();
    } else {
        const tWndHdr E = Entry(Slot, Index);
        QWidget *Form = E.pForm;
        if (Form == nullptr || NotRestore(Form))
            return;
        PlaceForm(Form, E, Slot, Index);
        SetFormState(Form, E.nWindowState);
        SetScrollPos(Form, Qt::Horizontal, E.nHorzScrollBarPos);
        SetScrollPos(Form, Qt::Vertical, E.nVertScrollBarPos);
        Form->hide();
    }
}

void WndActivateSlot(int32_t Slot)
{
    Slot = ResolveSlot(Slot);
    if (!ValidSlot(Slot))
        return;
    WndActiveSlot = Slot;
    // Created forms may add entries while the slot is applied.
    for (int32_t i = 0; ValidEntry(Slot, i); ++i)
        WndApplyEntry(Slot, i);
    // Then stacked as they were stored, bottom to top, with the windows that
    // show later by their own route.
    const std::vector<TWndStackTarget> BottomToTop = WndRestoredOrder(Slot);
    if (!BottomToTop.empty())
        WndStackRestored(BottomToTop);
}

std::vector<TWndStackTarget> WndRestoredOrder(int32_t Slot)
{
    Slot = ResolveSlot(Slot);
    if (!ValidSlot(Slot) || size_t(Slot) >= WndStackOrders.size())
        return {};
    std::vector<TWndStackTarget> R;
    for (const TWndStackTarget &O : WndStackOrders[size_t(Slot)]) {
        if (O.Key.isEmpty()) {
            if (O.Slot != Slot || !ValidEntry(Slot, O.Index))
                continue;
            const tWndHdr &E = Entry(Slot, O.Index);
            // A window the apply leaves alone shows only by its own route, if ever.
            const bool Skipped = E.pForm && (NotRestore(E.pForm) || PositionOnly(E.pForm));
            if (E.bVisible == 0 || Skipped)
                continue;
        }
        R.push_back(O);
    }
    return R;
}

QWidget *WndStackTargetForm(const TWndStackTarget &T, const std::vector<QWidget *> &Taken)
{
    const auto Free = [&Taken](QWidget *W) {
        return W != nullptr && W->isVisible() && std::find(Taken.begin(), Taken.end(), W) == Taken.end();
    };
    if (T.Key.isEmpty()) {
        QWidget *W = ValidEntry(T.Slot, T.Index) ? Entry(T.Slot, T.Index).pForm.data() : nullptr;
        return Free(W) ? W : nullptr;
    }
    for (QWidget *W : QApplication::topLevelWidgets())
        if (Free(W) && WndStackKey(W) == T.Key)
            return W;
    return nullptr;
}

QString WndStackKey(const QWidget *W)
{
    const QString Own = W->property(WndPropStackKey).toString();
    return !Own.isEmpty() || !WndStackKeyHook ? Own : WndStackKeyHook(W);
}

void WndPostToAll(int32_t Msg, int64_t WParam, int64_t LParam)
{
    if (WParam < 0 || !ValidSlot(WndActiveSlot))
        return;
    for (const tWndHdr &E : WndTables[size_t(WndActiveSlot)])
        if (E.pForm)
            PlatPostMessage(E.pForm, Msg, WParam, LParam);
}

// ---- conflicts ----

int32_t WndConflictCount(const QString &GUID)
{
    return FindConflict(GUID) != nullptr ? 2 : 0;
}

QString WndConflictGUID(const QString &GUID, int32_t I)
{
    const TConflict *C = FindConflict(GUID);
    if (C == nullptr || I < 0 || I > 1)
        return {};
    return QLatin1String(C->ExcludedBy[I]);
}

void WndShowConflictMessage(const QString &GUID)
{
    const TConflict *C = FindConflict(GUID);
    if (C == nullptr)
        return;
    const QString Title = LngTranslate(QLatin1String(C->Title));
    MsgInformation({LngTranslateFmt(QStringLiteral("<$Please, close window \"%s\" and try again.$>"),
                                    {Title})});
}

int32_t WndCheckConflicts(const QString &GUID, bool ShowMsg)
{
    int32_t Result = -1;
    for (int32_t i = 0; i < WndConflictCount(GUID); ++i) {
        const QString Other = WndConflictGUID(GUID, i);
        int32_t Index = -1;
        if (!WndFindByGUID(WndActiveSlot, Other, Index))
            continue;
        const QWidget *Form = Entry(WndActiveSlot, Index).pForm;
        if (Form != nullptr && Form->isVisible()) {
            if (ShowMsg)
                WndShowConflictMessage(Other);
            Result = 0;
        }
    }
    return Result;
}
