/*
 * Keeps a stacking order of the program's windows, hands a second start's command line to the
 * running instance, and serves buttons, edits, sliders and file properties. SvcCtrlInit installs
 * an application-wide event filter that moves a window to the front of Stack when it is shown or
 * activated; raising and restacking update the same list, and AllWindows completes it with windows
 * not tracked yet. For the single instance, SvcActivateInstance sends a request over a local
 * socket, and the server made by SvcInstanceListen passes it to ServeRequest, which brings a
 * window up and calls the command line hook. SvcCtrlDone ends both the tracking and the server.
 */
#include "services/Service_L_Ctrl.h"

#include "core/Format_L.h"
#include "core/MatFun_L.h"
#include "core/Number_L.h"
#include "platform/Messages.h"
#include "platform/SpecialFolders.h"
#include "platform/WindowStack.h"
#include "services/LanguageTranslator_L.h"
#include "services/WndFunc_L.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QMimeDatabase>
#include <QtCore/QSignalBlocker>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QFontDatabase>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>
#include <iterator>
#include <cmath>
#include <unistd.h>

// When set, it answers for the keyboard in the three key tests below; SvcCtrlDone clears it.
std::function<Qt::KeyboardModifiers()> SvcKeyboardModifiersHook;
// Recolours an image in place. While it is null, ReplaceInGlyph leaves icons as they are.
TSvcReplaceColor SvcReplaceColorHook = nullptr;
// The window BringUp prefers. The pointer turns null when the window is destroyed, and the front
// of SvcWindowStack is taken instead.
QPointer<QWidget> SvcInstanceWindow;
std::function<void(const QString &CmdLine)> SvcInstanceCmdLineHook;

namespace {

// ---- stacking order of the program's windows ----

bool IsProgramWindow(const QWidget *W)
{
    if (W == nullptr || !W->isWindow())
        return false;
    // Menus and tool tips are windows to Qt as well; let in, they would go to the front of Stack
    // each time they are shown.
    switch (W->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::Desktop:
    case Qt::ForeignWindow:
        return false;
    default:
        return true;
    }
}

// Topmost first.
std::vector<QPointer<QWidget>> Stack;

void Prune()
{
    std::erase_if(Stack, [](const QPointer<QWidget> &P) { return P.isNull(); });
}

// The old entry is erased before the new one goes in, so a window stands in Stack once: A, B, C
// with C moved becomes C, A, B. Child widgets, which the event filter passes too, are turned away.
void MoveToTop(QWidget *W)
{
    if (!IsProgramWindow(W))
        return;
    std::erase_if(Stack, [W](const QPointer<QWidget> &P) { return P.isNull() || P == W; });
    Stack.insert(Stack.begin(), W);
}

// raise() sends neither Show nor WindowActivate, so the event filter does not notice it and the
// list must be updated here.
void RaiseForm(QWidget *W)
{
    W->raise();
    MoveToTop(W);
}

// A window appears on top of the others when it is shown and when it becomes
// the active one.
class TWindowWatch : public QObject {
protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        // The filter sees the events of all kinds of objects, so the widget test has to come
        // before the cast.
        if ((Event->type() == QEvent::Show || Event->type() == QEvent::WindowActivate) && Watched->isWidgetType())
            MoveToTop(static_cast<QWidget *>(Watched));
        return false;
    }
};

TWindowWatch *Watch = nullptr;

// ---- single instance ----

QLocalServer *InstanceServer = nullptr;
// These 9 bytes open every request; SvcParseInstanceRequest refuses anything that begins
// otherwise.
const QByteArray ActivateRequest = "activate\n";

void BringUp()
{
    QWidget *W = SvcInstanceWindow;
    if (W == nullptr) {
        const std::vector<QWidget *> All = SvcWindowStack();
        if (All.empty())
            return;
        W = All.front();
    }
    SvcBringUpForm(W);
}

// Runs once for a new connection and again at each readyRead, and parses everything gathered so
// far from the start. An incomplete request is only stored; a finished or refused one ends the
// connection.
void ServeRequest(QLocalSocket *Socket)
{
    // Bytes arrive in pieces; what came so far waits on the socket.
    QByteArray Got = Socket->property("PctvRequest").toByteArray();
    // The read is limited so that the gathered bytes never pass SvcInstanceTextMax + 64. The
    // longest valid request needs 9 + 4 bytes besides its text, so it fits.
    Got += Socket->read(SvcInstanceTextMax + 64 - Got.size());
    QString CmdLine;
    switch (SvcParseInstanceRequest(Got, CmdLine)) {
    case TSvcRequest::Incomplete:
        if (Got.size() < SvcInstanceTextMax + 64) {
            Socket->setProperty("PctvRequest", Got);
            return;
        }
        break;
    case TSvcRequest::Done:
        BringUp();
        if (!CmdLine.isEmpty() && SvcInstanceCmdLineHook)
            SvcInstanceCmdLineHook(CmdLine);
        break;
    case TSvcRequest::Refused:
        break;
    }
    Socket->setProperty("PctvRequest", QByteArray());
    // The disconnected signal that follows makes the socket delete itself, as connected in
    // SvcInstanceListen.
    Socket->disconnectFromServer();
}

// ---- sliders ----

bool UserDrags(const QAbstractSlider *Bar)
{
    return Bar->isSliderDown() || QWidget::mouseGrabber() == Bar;
}

// Shows a position computed by the program. Signals are blocked so that the change does not come
// back as if the user had made it, and a bar being dragged is left alone, or its handle would jump
// away from the mouse.
void SetQuietly(QAbstractSlider *Bar, int32_t Position)
{
    if (Bar == nullptr || Bar->value() == Position || UserDrags(Bar))
        return;
    const QSignalBlocker Quiet(Bar);
    Bar->setValue(Position);
}

// ---- glyphs ----

QColor ColorOf(uint32_t C)
{
    // Red sits in the lowest byte: 0x0000FF is red and 0xFF0000 is blue. The top byte is ignored.
    return QColor(int(C & 0xFF), int((C >> 8) & 0xFF), int((C >> 16) & 0xFF));
}

void ReplaceInGlyph(QAbstractButton *Button, uint32_t OldColor, uint32_t NewColor)
{
    if (Button->icon().isNull() || SvcReplaceColorHook == nullptr)
        return;
    // The icon is rendered at the button's icon size and at a pixel ratio of 1, so what is set
    // back holds that one picture.
    QImage Glyph = Button->icon().pixmap(Button->iconSize(), 1.0).toImage();
    SvcReplaceColorHook(OldColor, NewColor, &Glyph);
    Button->setIcon(QIcon(QPixmap::fromImage(Glyph)));
}

// ---- controls ----

void DisableChildren(QWidget *Control)
{
    for (QObject *O : Control->children()) {
        if (!O->isWidgetType())
            continue;
        auto *W = static_cast<QWidget *>(O);
        // A dialog owned by the control is among its children too, but as a window of its own it
        // keeps its state.
        if (W->isWindow())
            continue;
        // A child disabled explicitly stays so when its parent is enabled again; EnableAll
        // therefore has to visit each one.
        W->setEnabled(false);
        DisableChildren(W);
    }
}

void EnableAll(QWidget *Control)
{
    // Qt does not enable a child while its parent is disabled, so going from the top down lets
    // each call take effect at once.
    Control->setEnabled(true);
    for (QObject *O : Control->children())
        if (O->isWidgetType() && !static_cast<QWidget *>(O)->isWindow())
            EnableAll(static_cast<QWidget *>(O));
}

// Every program window, tracked or not: the tracked ones in their order,
// then those shown before the tracking started.
std::vector<QWidget *> AllWindows()
{
    // Callers use the returned pointers without a null test, so destroyed windows must go first.
    // The result is a copy: Stack may be reordered while a caller walks through it.
    Prune();
    std::vector<QWidget *> R;
    for (const QPointer<QWidget> &P : Stack)
        R.push_back(P);
    for (QWidget *W : QApplication::topLevelWidgets())
        if (IsProgramWindow(W) && std::find(R.begin(), R.end(), W) == R.end())
            R.push_back(W);
    return R;
}

} // namespace

// Needs the application object, and does nothing when the filter is already installed.
void SvcCtrlInit()
{
    if (Watch == nullptr && QCoreApplication::instance() != nullptr) {
        Watch = new TWindowWatch();
        QCoreApplication::instance()->installEventFilter(Watch);
    }
}

void SvcCtrlDone()
{
    SvcInstanceStop();
    // Deleting the filter also takes it off the application, so no later event can refill Stack.
    delete Watch;
    Watch = nullptr;
    Stack.clear();
    SvcKeyboardModifiersHook = nullptr;
    SvcInstanceWindow = nullptr;
}

// ---------------------------------------------------------------------------

bool SvcIsCtrlDown()
{
    // Asks for the keys held now; keyboardModifiers() would give the state as of the last event
    // received.
    const Qt::KeyboardModifiers M =
        SvcKeyboardModifiersHook ? SvcKeyboardModifiersHook() : QGuiApplication::queryKeyboardModifiers();
    return M.testFlag(Qt::ControlModifier);
}

bool SvcIsShiftDown()
{
    const Qt::KeyboardModifiers M =
        SvcKeyboardModifiersHook ? SvcKeyboardModifiersHook() : QGuiApplication::queryKeyboardModifiers();
    return M.testFlag(Qt::ShiftModifier);
}

bool SvcIsAltDown()
{
    const Qt::KeyboardModifiers M =
        SvcKeyboardModifiersHook ? SvcKeyboardModifiersHook() : QGuiApplication::queryKeyboardModifiers();
    return M.testFlag(Qt::AltModifier);
}

// Steps from the text in the field, not from Value, which only receives the result. Text that is
// no number counts as Lo: with Lo 1, Hi 255 and Step 1, "abc" gives 2, and 250 with Step 10 gives
// 255. Without an Edit, Value stays as it was.
void SvcEditStepValue(QLineEdit *Edit, int32_t Lo, int32_t Hi, int32_t Step, int32_t &Value)
{
    if (Edit == nullptr)
        return;
    int32_t Typed = 0;
    if (!TryStrToInt(Edit->text().trimmed(), Typed))
        Typed = Lo;
    // In 64 bits, so that a step past the end of the type still clamps.
    int64_t V = int64_t(Typed) + Step;
    NumClampInt64(Lo, Hi, V);
    Value = int32_t(V);
    Edit->setText(QString::number(Value));
}

void SvcLabeledEditStepValue(QLineEdit *Edit, int32_t Lo, int32_t Hi, int32_t Step, int32_t &Value)
{
    SvcEditStepValue(Edit, Lo, Hi, Step, Value);
}

void SvcSetButtonColors(QAbstractButton *Button, uint32_t FontColor, uint32_t OldColor, uint32_t NewColor)
{
    if (Button == nullptr)
        return;
    QPalette Pal = Button->palette();
    Pal.setColor(QPalette::ButtonText, ColorOf(FontColor));
    Pal.setColor(QPalette::WindowText, ColorOf(FontColor));
    Button->setPalette(Pal);
    Button->update();
    ReplaceInGlyph(Button, OldColor, NewColor);
}

void SvcSetButtonGlyph(QAbstractButton *Button, const TImageList *ImageList, int32_t Index)
{
    // The sign is tested before the cast, as a negative Index would turn into a huge size_t.
    if (Button == nullptr || ImageList == nullptr || Index < 0 || size_t(Index) >= ImageList->Images.size())
        return;
    const QImage &Img = ImageList->Images[size_t(Index)];
    Button->setIcon(QIcon(QPixmap::fromImage(Img)));
    Button->setIconSize(Img.size());
    Button->update();
}

void SvcToggleButtonGlyph(QAbstractButton *Button, uint32_t ColorA, uint32_t ColorB, bool Flag)
{
    if (Button == nullptr)
        return;
    // Tag records which of the two colours the glyph has now; BtnSetToggleGlyph reads it to tell
    // whether a change is due.
    Button->setProperty("Tag", Flag ? 1 : 0);
    if (Flag)
        ReplaceInGlyph(Button, ColorA, ColorB);
    else
        ReplaceInGlyph(Button, ColorB, ColorA);
}

void BtnSetToggleGlyph(QAbstractButton *Button, uint32_t ColorA, uint32_t ColorB, bool Down)
{
    if (Button == nullptr)
        return;
    if (Button->isCheckable())
        Button->setChecked(Down);
    // The glyph is recoloured only when the state changes. A button without a Tag reads as 0 and
    // so counts as up, with its glyph in ColorA: Down = false merely writes the Tag, Down = true
    // recolours.
    if ((Button->property("Tag").toInt() == 1) == Down) {
        Button->setProperty("Tag", Down ? 1 : 0);
        return;
    }
    SvcToggleButtonGlyph(Button, ColorA, ColorB, Down);
}

// Flag applies to Control alone. Its children are disabled either way, so true leaves an enabled
// container with disabled contents.
void SvcDisableChildControls(QWidget *Control, bool Flag)
{
    if (Control == nullptr)
        return;
    Control->setEnabled(Flag);
    DisableChildren(Control);
}

void SvcEnableControls(QWidget *Control)
{
    if (Control != nullptr)
        EnableAll(Control);
}

void SvcCenterForms(bool OnlyVisible)
{
    const QScreen *Screen = QGuiApplication::primaryScreen();
    if (Screen == nullptr)
        return;
    const QRect S = Screen->availableGeometry();
    for (QWidget *W : AllWindows()) {
        if (OnlyVisible && !W->isVisible())
            continue;
        if (W->windowFlags().testFlag(Qt::FramelessWindowHint))
            continue;
        if (!W->property(SvcKeepPlace).toBool()) {
            // A window taller than the screen keeps its title bar reachable.
            const QRect F = W->frameGeometry();
            // move() places the frame, hence frameGeometry(). With 1920 x 1040 available at 0, 0,
            // a frame of 800 x 600 goes to 560, 220; one 1200 high would get y = -80 and is held
            // at 0.
            W->move(S.x() + (S.width() - F.width()) / 2, std::max(S.y(), S.y() + (S.height() - F.height()) / 2));
        }
        RaiseForm(W);
    }
}

void SvcBringFormsToFront()
{
    QWidget *Active = QApplication::activeWindow();
    std::vector<QWidget *> All = AllWindows();
    // Bottom first, so that each keeps its place among the others.
    for (auto It = All.rbegin(); It != All.rend(); ++It)
        if (*It != Active && (*It)->isVisible() && (*It)->isEnabled())
            RaiseForm(*It);
    // The active window was passed over in the loop and comes last, so that it ends above the
    // others.
    if (Active != nullptr)
        RaiseForm(Active);
}

// ---------------------------------------------------------------------------

QString SvcInstanceServerName(const QString &Caption)
{
    // Both starts must arrive at the same name on their own, so it is made only of what they
    // share. The zero characters keep the parts apart: "ab" with "c" and "a" with "bc" give
    // different keys.
    const QByteArray Key = (QCoreApplication::applicationName() + QChar(0) + Caption + QChar(0) +
                            QString::number(getuid()))
                               .toUtf8();
    const QByteArray Hash = QCryptographicHash::hash(Key, QCryptographicHash::Sha1).toHex().left(24);
    const QString Runtime = PlatGetSpecialFolder(TSpecialFolder::Runtime);
    const QString Name = Runtime + "pictora-" + QString::fromLatin1(Hash);
    // A local socket's path holds at most 107 bytes: past that nobody could
    // listen, so a deep runtime folder gives way to the system's own, the
    // name then telling folders apart too.
    if (QFile::encodeName(Name).size() <= SvcInstancePathMax)
        return Name;
    const QByteArray Deep =
        QCryptographicHash::hash(Key + QChar(0).toLatin1() + Runtime.toUtf8(), QCryptographicHash::Sha1).toHex().left(24);
    return "/tmp/pictora-" + QString::fromLatin1(Deep);
}

// Builds the bytes that SvcParseInstanceRequest reads: the fixed opening, the text's length in
// bytes as 4 bytes, lowest first, then each UTF-16 unit as low and high byte. "ab" gives the
// length 04 00 00 00 and the text 61 00 62 00, 17 bytes in all.
QByteArray SvcInstanceRequest(const QString &CmdLine)
{
    QByteArray R = ActivateRequest;
    // The limit counts bytes and a character takes two, so half of it is the longest text the
    // receiver accepts; the rest is cut off.
    const QString Text = CmdLine.left(SvcInstanceTextMax / 2);
    const uint32_t N = uint32_t(Text.size()) * 2;
    for (int Shift = 0; Shift < 32; Shift += 8)
        R.append(char((N >> Shift) & 0xFF));
    for (const QChar C : Text) {
        R.append(char(C.unicode() & 0xFF));
        R.append(char(C.unicode() >> 8));
    }
    return R;
}

// Tells whether Bytes hold a whole request, may still become one, or cannot. CmdLine is written
// only with Done, and bytes after the text are ignored.
TSvcRequest SvcParseInstanceRequest(const QByteArray &Bytes, QString &CmdLine)
{
    const qsizetype Head = ActivateRequest.size();
    // A short piece is compared the other way round: "acti" may still grow into the opening and
    // waits, "hello" is refused at once. No bytes at all count as incomplete, which ServeRequest
    // meets when a connection is new.
    if (Bytes.size() < Head)
        return ActivateRequest.startsWith(Bytes) ? TSvcRequest::Incomplete : TSvcRequest::Refused;
    if (!Bytes.startsWith(ActivateRequest))
        return TSvcRequest::Refused;
    if (Bytes.size() < Head + 4)
        return TSvcRequest::Incomplete;
    const auto *P = reinterpret_cast<const uint8_t *>(Bytes.constData()) + Head;
    const uint32_t N = uint32_t(P[0]) | uint32_t(P[1]) << 8 | uint32_t(P[2]) << 16 | uint32_t(P[3]) << 24;
    // Tested before waiting for the text, so a length that is too large or odd is refused without
    // reading further.
    if (N > uint32_t(SvcInstanceTextMax) || N % 2 != 0)
        return TSvcRequest::Refused;
    if (Bytes.size() - Head - 4 < qsizetype(N))
        return TSvcRequest::Incomplete;
    QString Text(qsizetype(N / 2), Qt::Uninitialized);
    // P points at the length, so the text begins at P[4]. Joining single bytes gives the same
    // result whatever the machine's byte order.
    for (uint32_t I = 0; I < N / 2; ++I)
        Text[qsizetype(I)] = QChar(char16_t(P[4 + 2 * I] | P[5 + 2 * I] << 8));
    CmdLine = Text;
    return TSvcRequest::Done;
}

// Blocks for up to a second to connect and another to write. False means that no instance answered
// or that the request was not written; true does not tell that the other side has acted on it.
bool SvcActivateInstance(const QString &Caption, const QString &CmdLine)
{
    QLocalSocket Socket;
    Socket.connectToServer(SvcInstanceServerName(Caption));
    if (!Socket.waitForConnected(1000))
        return false;
    Socket.write(SvcInstanceRequest(CmdLine));
    const bool Sent = Socket.waitForBytesWritten(1000);
    Socket.disconnectFromServer();
    return Sent;
}

bool SvcInstanceListen(const QString &Caption)
{
    // A server of this process must be gone before the probe, which would otherwise reach it and
    // report another instance.
    SvcInstanceStop();
    const QString Name = SvcInstanceServerName(Caption);
    // A socket file left by an ended process refuses the connection, so only a live listener gives
    // true.
    const auto Answers = [&Name] {
        QLocalSocket Probe;
        Probe.connectToServer(Name);
        return Probe.waitForConnected(500);
    };
    if (Answers())
        return false;
    auto *Server = new QLocalServer();
    Server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!Server->listen(Name)) {
        // An instance started at the same moment may have just taken it;
        // otherwise the socket is what an ended instance left.
        if (Answers()) {
            delete Server;
            return false;
        }
        // Only after the second probe has failed: removing the socket of a live instance would
        // leave it unreachable for later starts.
        QLocalServer::removeServer(Name);
        if (!Server->listen(Name)) {
            delete Server;
            return false;
        }
    }
    QObject::connect(Server, &QLocalServer::newConnection, Server, [Server] {
        // One signal may stand for several waiting connections, so all are taken.
        while (QLocalSocket *Socket = Server->nextPendingConnection()) {
            QObject::connect(Socket, &QLocalSocket::disconnected, Socket, &QObject::deleteLater);
            QObject::connect(Socket, &QLocalSocket::readyRead, Socket, [Socket] { ServeRequest(Socket); });
            // Bytes that came before readyRead was connected may raise no further signal, so the
            // socket is read once by hand.
            ServeRequest(Socket);
        }
    });
    InstanceServer = Server;
    return true;
}

void SvcInstanceStop()
{
    // The sockets handed out are children of the server and go with it.
    delete InstanceServer;
    InstanceServer = nullptr;
}

// ---------------------------------------------------------------------------

namespace {

constexpr int32_t BarMiddle = 100;

// NaN pixels, or ranges wider than a double holds, give nothing to place a
// bar by.
bool RangesUsable(double DataMin, double DataMax, double Lo, double Hi)
{
    return std::isfinite(DataMax - DataMin) && std::isfinite(Hi - Lo);
}

} // namespace

// Places the middle of Lo and Hi between the data's ends on a scale that falls from 200 to 0. With
// data 0 to 1000 and a window of 200 to 400, the middle 300 lies 30 percent along and gives 140.
int32_t SvcBrightnessPosition(double DataMin, double DataMax, double Lo, double Hi)
{
    if (!RangesUsable(DataMin, DataMax, Lo, Hi))
        return BarMiddle;
    return MathInterpClampedInt(DataMin, DataMax, (Lo + Hi) / 2, 200, 0);
}

// Here the width of the window counts: the full data range gives 0 and a 256th of it or less gives
// 200. With data 0 to 256, a width of 256 gives 0 and a width of 1 gives 200.
int32_t SvcContrastPosition(double DataMin, double DataMax, double Lo, double Hi)
{
    if (!RangesUsable(DataMin, DataMax, Lo, Hi))
        return BarMiddle;
    return MathInterpClampedInt((DataMax - DataMin) / 256, DataMax - DataMin, Hi - Lo, 200, 0);
}

void SvcScrollBarSetBrightness(QScrollBar *Bar, double DataMin, double DataMax, double Lo, double Hi)
{
    SetQuietly(Bar, SvcBrightnessPosition(DataMin, DataMax, Lo, Hi));
}

void SvcTrackBarSetBrightness(QSlider *Bar, double DataMin, double DataMax, double Lo, double Hi)
{
    SetQuietly(Bar, SvcBrightnessPosition(DataMin, DataMax, Lo, Hi));
}

void SvcScrollBarSetContrast(QScrollBar *Bar, double DataMin, double DataMax, double Lo, double Hi)
{
    SetQuietly(Bar, SvcContrastPosition(DataMin, DataMax, Lo, Hi));
}

void SvcTrackBarSetContrast(QSlider *Bar, double DataMin, double DataMax, double Lo, double Hi)
{
    SetQuietly(Bar, SvcContrastPosition(DataMin, DataMax, Lo, Hi));
}

// ---------------------------------------------------------------------------

QAction *SvcStayOnTopAction(const QWidget *Form)
{
    if (Form == nullptr)
        return nullptr;
    // The item is found by the command number in its data, as its text depends on the language.
    for (QAction *A : Form->actions())
        if (A->data().toInt() == SvcStayOnTopCmd)
            return A;
    return nullptr;
}

void SvcAddStayOnTopMenu(QWidget *Form)
{
    if (Form == nullptr || SvcStayOnTopAction(Form) != nullptr)
        return;
    auto *Sep = new QAction(Form);
    Sep->setSeparator(true);
    Form->addAction(Sep);
    auto *Item = new QAction(LngTranslate("<$Stay on top$>", Form->objectName()), Form);
    Item->setData(SvcStayOnTopCmd);
    Item->setCheckable(true);
    // The check follows the window, not the click.
    QObject::connect(Item, &QAction::triggered, Form, [Form, Item] {
        // Qt has already flipped the check when triggered arrives, so it is set back to the
        // window's real state; SvcToggleStayOnTop sets it anew when the flag changes.
        Item->setChecked(Form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        PlatSendMessage(Form, WM_SYSCOMMAND, SvcStayOnTopCmd, 0);
    });
    Form->addAction(Item);
    // A form with another policy keeps its own way of showing a menu.
    if (Form->contextMenuPolicy() == Qt::DefaultContextMenu)
        Form->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void SvcToggleStayOnTop(QWidget *Form, bool &OnTop)
{
    OnTop = !OnTop;
    if (Form == nullptr)
        return;
    // The flag is flipped only when it differs from OnTop, so the XOR always ends at the wanted
    // state. OnTop itself changes even without a Form.
    if (Form->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != OnTop)
        SvcSetWindowFlags(Form, Form->windowFlags() ^ Qt::WindowStaysOnTopHint);
    if (QAction *Item = SvcStayOnTopAction(Form))
        Item->setChecked(OnTop);
}

namespace {

bool OnTopOf(const QWidget *W) { return W->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

// A window mapped anew comes up on top: it goes back under the window it lay
// under, once the window manager has it (a request before that is lost).
void RestackUnder(const QPointer<QWidget> &Form, const QPointer<QWidget> &Over, int32_t Tries)
{
    if (Form == nullptr || Over == nullptr || !Form->isVisible() || !Over->isVisible() ||
        OnTopOf(Form) != OnTopOf(Over))
        return;
    // 100 tries at 20 ms wait about two seconds; after that the request is made anyway. The timer
    // dies with Form, and both windows are tested again on each round.
    if (!Form->testAttribute(Qt::WA_Mapped) && Tries > 0) {
        QTimer::singleShot(20, Form, [Form, Over, Tries] { RestackUnder(Form, Over, Tries - 1); });
        return;
    }
    if (!PlatRestackUnder(Form->winId(), Over->winId())) {
        // No such request: what lay above it comes up again, in its order.
        const std::vector<QWidget *> All = AllWindows();
        const auto At = std::find(All.begin(), All.end(), Form.data());
        for (auto It = std::make_reverse_iterator(At); It != All.rend(); ++It)
            if ((*It)->isVisible() && OnTopOf(*It) == OnTopOf(Form))
                RaiseForm(*It);
    }
    // The list must follow the screen: Form, Over, C becomes Over, Form, C. Form is erased before
    // the search, since erasing would invalidate the position found. If Over is not in Stack, Form
    // goes to the end.
    std::erase_if(Stack, [&Form](const QPointer<QWidget> &P) { return P.isNull() || P == Form; });
    const auto Under = std::find(Stack.begin(), Stack.end(), Over);
    Stack.insert(Under == Stack.end() ? Stack.end() : Under + 1, Form);
}

} // namespace

// Changing the flags hides a shown window, so its position, activity and place in the stack are
// read beforehand and restored afterwards. A hidden window gets just the flags and its position.
void SvcSetWindowFlags(QWidget *Form, Qt::WindowFlags Flags)
{
    if (Form == nullptr || Form->windowFlags() == Flags)
        return;
    const bool Visible = Form->isVisible();
    const bool Active = Visible && QApplication::activeWindow() == Form;
    const QPoint Pos = Form->pos();
    const bool NoActivate = Form->testAttribute(Qt::WA_ShowWithoutActivating);
    // The shown window it lies under.
    QPointer<QWidget> Over;
    // Going from the top down, the last visible window met before Form is the one directly above
    // it. With none above, Over stays null and RestackUnder returns at once.
    for (QWidget *W : AllWindows()) {
        if (W == Form)
            break;
        if (W->isVisible())
            Over = W;
    }
    Form->setWindowFlags(Flags);
    Form->move(Pos);
    if (!Visible)
        return;
    // Mapped anew, a window takes the focus under most window managers.
    Form->setAttribute(Qt::WA_ShowWithoutActivating, true);
    Form->show();
    Form->setAttribute(Qt::WA_ShowWithoutActivating, NoActivate);
    if (Active)
        Form->activateWindow();
    else
        RestackUnder(Form, Over, 100);
}

// ---------------------------------------------------------------------------

void SvcListFonts(QStringList &List)
{
    // Families are appended; what List already holds stays.
    for (const QString &F : QFontDatabase::families())
        if (!QFontDatabase::isPrivateFamily(F) && QFontDatabase::isSmoothlyScalable(F))
            List.append(F);
}

// Returns as soon as the dialog is shown, without waiting for it; the dialog deletes itself when
// closed. False means an empty name or a file that does not exist.
bool SvcShowFileProperties(QWidget *Owner, const QString &FileName)
{
    const QFileInfo Info(FileName);
    if (FileName.isEmpty() || !Info.exists())
        return false;
    const QString Section = QStringLiteral("SvcFileProperties");
    auto *Dlg = new QDialog(Owner);
    Dlg->setAttribute(Qt::WA_DeleteOnClose);
    Dlg->setObjectName(QStringLiteral("FilePropertiesDialog"));
    Dlg->setWindowTitle(LngTranslate("<$Properties$>", Section) + ": " + Info.fileName());
    auto *Form = new QFormLayout();
    const QLocale Loc;
    auto Row = [&](const char *Label, const QString &Value) {
        auto *V = new QLabel(Value);
        V->setTextInteractionFlags(Qt::TextSelectableByMouse);
        Form->addRow(LngTranslate(QString::fromLatin1(Label), Section), V);
    };
    Row("<$Name$>", Info.fileName());
    Row("<$Folder$>", QDir::toNativeSeparators(Info.absolutePath()));
    Row("<$Type$>", Info.isDir() ? LngTranslate("<$Folder$>", Section) : QMimeDatabase().mimeTypeForFile(Info).comment());
    if (!Info.isDir())
        Row("<$Size$>", Loc.formattedDataSize(Info.size()) + " (" + Loc.toString(Info.size()) + ")");
    Row("<$Modified$>", Loc.toString(Info.lastModified(), QLocale::LongFormat));
    Row("<$Accessed$>", Loc.toString(Info.lastRead(), QLocale::LongFormat));
    QString Rights;
    // These are the rights of the user running the program, not the file's mode bits for owner,
    // group and others.
    Rights += Info.isReadable() ? "r" : "-";
    Rights += Info.isWritable() ? "w" : "-";
    Rights += Info.isExecutable() ? "x" : "-";
    Row("<$Owner$>", Info.owner() + " / " + Info.group());
    Row("<$Permissions$>", Rights);
    auto *Buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    // The Close button has the reject role, so its click arrives as rejected.
    QObject::connect(Buttons, &QDialogButtonBox::rejected, Dlg, &QDialog::close);
    auto *Box = new QVBoxLayout(Dlg);
    // Until here the form layout has no owner; adding it to Box gives it and its labels to the
    // dialog.
    Box->addLayout(Form);
    Box->addWidget(Buttons);
    Dlg->show();
    return true;
}

// ---------------------------------------------------------------------------

void SvcBringUpForm(QWidget *Form)
{
    if (Form == nullptr)
        return;
    // Minimized windows come back as they were before; a maximized one stays
    // maximized.
    if (Form->windowState() & Qt::WindowMinimized)
        Form->setWindowState(Form->windowState() & ~Qt::WindowMinimized);
    Form->show();
    // What the start brings up itself waits for the layout's order, and the
    // keyboard stays with the window the user has.
    if (WndStackStartsOwn(Form))
        return;
    RaiseForm(Form);
    Form->activateWindow();
}

void SvcRaiseForm(QWidget *Form)
{
    if (Form != nullptr)
        RaiseForm(Form);
}

// Brings a visible window to the top without showing or activating it, unlike SvcBringUpForm.
// raise() serves where the platform request fails, and Stack is updated in both cases.
void SvcRestackForm(QWidget *Form)
{
    if (Form == nullptr || !Form->isVisible())
        return;
    if (!PlatRestackOnTop(Form->winId()))
        Form->raise();
    MoveToTop(Form);
}

std::vector<QWidget *> SvcWindowStack()
{
    std::vector<QWidget *> All = AllWindows();
    // Windows that stay on top lie above the ordinary ones whatever was raised last. The partition
    // is stable, so each group keeps its order: A, T, B with T staying on top gives T, A, B.
    std::stable_partition(All.begin(), All.end(),
                          [](const QWidget *W) { return W->windowFlags().testFlag(Qt::WindowStaysOnTopHint); });
    return All;
}

void SvcGetWndInfo(QWidget *Wnd, TWndInfo &Info)
{
    // Cleared first, so a null Wnd gives an empty record and not the caller's old values.
    Info = TWndInfo();
    if (Wnd == nullptr)
        return;
    Info.WndHandle = Wnd;
    Info.Title = Wnd->windowTitle().left(255);
    Info.ClassName = QString::fromLatin1(Wnd->metaObject()->className()).left(255);
    Info.Visible = Wnd->isVisible() ? 1 : 0;
}

// Appends the windows above or below Wnd, nearest first and without Wnd itself. In the order A, B,
// C, D with Wnd = C, GW_HWNDPREV adds B, A and GW_HWNDNEXT adds D. An unknown window or direction
// leaves List unchanged.
void SvcCollectProcessWindows(int32_t Direction, QWidget *Wnd, bool OnlyVisible, std::vector<TWndInfo> &List)
{
    if (Direction != GW_HWNDNEXT && Direction != GW_HWNDPREV)
        return;
    const std::vector<QWidget *> All = SvcWindowStack();
    const auto It = std::find(All.begin(), All.end(), Wnd);
    if (It == All.end())
        return;
    auto Add = [&](QWidget *W) {
        if (OnlyVisible && !W->isVisible())
            return;
        TWndInfo Info;
        SvcGetWndInfo(W, Info);
        List.push_back(Info);
    };
    if (Direction == GW_HWNDNEXT)
        for (auto I = It + 1; I != All.end(); ++I)
            Add(*I);
    else
        for (auto I = std::make_reverse_iterator(It); I != All.rend(); ++I)
            Add(*I);
}

void SvcListProcessWindows(QWidget *Wnd, bool OnlyVisible, std::vector<TWndInfo> &List)
{
    List.clear();
    std::vector<TWndInfo> Above;
    SvcCollectProcessWindows(GW_HWNDPREV, Wnd, OnlyVisible, Above);
    // Above runs from the nearest window upwards, so it goes in reversed and List reads from the
    // topmost down.
    List.insert(List.end(), Above.rbegin(), Above.rend());
    TWndInfo Self;
    SvcGetWndInfo(Wnd, Self);
    // Wnd is listed even when it is hidden and OnlyVisible is set.
    List.push_back(Self);
    SvcCollectProcessWindows(GW_HWNDNEXT, Wnd, OnlyVisible, List);
}
