/*
 * Shows tool tip texts in one shared window with its own timing. An application-wide event filter
 * finds the nearest control up the parents with a tool tip, waits out the pause and calls
 * ShowHintOf, which sets HintControl and has THintEx size, shape and place itself. HintActivate
 * takes the same way without the pause; it works without HintInstall too, but then no timer hides
 * the hint. HintControl stays set after the hint is hidden, so HintShownFor also checks that the
 * window is visible.
 */
#include "services/Hint_L.h"

#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>

QPointer<QWidget> HintControl;

namespace {

QPointer<THintEx> GHintWindow;

QFont BoldFont(QFont F)
{
    F.setBold(true);
    return F;
}

void HideHint()
{
    if (GHintWindow)
        GHintWindow->hide();
}

// Control's hint, as it says now, in the hint window below the cursor; false
// when there is none to show.
bool ShowHintOf(QWidget *Control)
{
    QString Text;
    if (Control != nullptr && Control->isVisible())
        Text = HintLines(HintShortPart(Control->toolTip()));
    if (Text.isEmpty()) {
        HideHint();
        return false;
    }
    // ActivateHint returns at once while HintControl is null, so this has to come first.
    HintControl = Control;
    THintEx *H = HintWindow();
    const QPoint At = QCursor::pos() + QPoint(0, 20);
    const QFontMetrics FM(BoldFont(H->font()));
    // Two lines of text hold one line feed, so the count is one more than the feeds; ActivateHint
    // adds the margins to this height.
    const int32_t Lines = static_cast<int32_t>(Text.count(QLatin1Char('\n'))) + 1;
    H->ActivateHint(QRect(At, QSize(1, FM.height() * Lines)), Text);
    return true;
}

// Shows hints after the program's pause instead of the toolkit's tool tips.
class TTmpObj : public QObject {
public:
    TTmpObj()
    {
        FShowTimer.setSingleShot(true);
        FShowTimer.setInterval(HintPause);
        connect(&FShowTimer, &QTimer::timeout, this, [this] { ShowPending(); });
        FHideTimer.setSingleShot(true);
        FHideTimer.setInterval(HintHidePause);
        connect(&FHideTimer, &QTimer::timeout, this, [] { HideHint(); });
    }

    // Only notes the control; the hint itself is left as it is.
    void OnAppShowHint(QWidget *Control) { HintControl = Control; }

    // Control's hint now, not after the pause; the pause and the count to
    // hiding start from here as if the mouse had rested.
    void ShowNow(QWidget *Control)
    {
        FShowTimer.stop();
        FPending = Control;
        if (ShowHintOf(Control))
            FHideTimer.start();
    }

protected:
    // Sees the events of the whole application. Only a widget's ToolTip event is swallowed; the
    // others are watched and passed on.
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        auto *W = qobject_cast<QWidget *>(Watched);
        switch (Event->type()) {
        case QEvent::ToolTip:
            return W != nullptr; // our own window shows it
        case QEvent::Enter:
        case QEvent::MouseMove:
            if (W != nullptr && W != GHintWindow) {
                QWidget *Owner = HintOwner(W);
                // Moves within the same owner change nothing, so the pause runs from entering it,
                // and a hint hidden by FHideTimer doesn't come back until FPending has changed.
                if (Owner != FPending) {
                    HideHint();
                    FPending = Owner;
                    if (Owner != nullptr)
                        FShowTimer.start();
                    else
                        FShowTimer.stop();
                }
            }
            break;
        case QEvent::Leave:
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::Wheel:
            // A click, key or wheel turn sent to any widget but the hint window ends the hint, a
            // Leave only when it comes from the pending control itself. With FPending cleared, the
            // next mouse move over a control with a hint starts the pause again.
            if (W != nullptr && W != GHintWindow && (W == FPending || Event->type() != QEvent::Leave)) {
                FShowTimer.stop();
                FPending = nullptr;
                HideHint();
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    QTimer FShowTimer;
    QTimer FHideTimer;
    QPointer<QWidget> FPending;

    // The nearest control up the parents that has a hint.
    static QWidget *HintOwner(QWidget *W)
    {
        for (; W != nullptr; W = W->isWindow() ? nullptr : W->parentWidget())
            if (!W->toolTip().isEmpty())
                return W;
        return nullptr;
    }

    void ShowPending()
    {
        // FPending turns null if the control is destroyed during the pause. Starting FHideTimer
        // while it runs restarts it, so the time left from an earlier hint doesn't shorten this
        // one.
        if (FPending && ShowHintOf(FPending))
            FHideTimer.start();
    }
};

TTmpObj *GTmpObj = nullptr;

} // namespace

THintEx::THintEx(QWidget *Parent)
    : QWidget(Parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("THintEx"));
    // Keeps the active window active, so typing goes on where it was while a hint appears.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFont(BoldFont(QApplication::font("QTipLabel")));
    QPalette Pal = palette();
    Pal.setColor(QPalette::Window, Pal.color(QPalette::ToolTipBase));
    setPalette(Pal);
    setAutoFillBackground(true);
}

QString HintShortPart(const QString &Hint)
{
    const qsizetype Bar = Hint.indexOf(QLatin1Char('|'));
    return Bar < 0 ? Hint : Hint.left(Bar);
}

QString HintLines(QString Hint)
{
    Hint.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    Hint.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return Hint;
}

int32_t THintEx::GetMaxSubStringLen(const QString &stSubString) const
{
    if (stSubString.isEmpty())
        return 0;
    const QFontMetrics FM(BoldFont(font()));
    QString S = stSubString;
    S.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    S.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    int32_t Max = 0;
    for (const QString &Line : S.split(QLatin1Char('\n')))
        Max = std::max<int32_t>(Max, FM.horizontalAdvance(Line));
    return Max;
}

// Moves Bounds without resizing it. With a monitor from x 0 to 1920 and another to its right, a
// hint at x 1900 that is 100 wide spans the edge at 1920 and goes to 1820. The monitors are looked
// at only if the hint does not pass the desktop's right end, and the first edge found decides.
QPoint HintPlace(const QRect &Bounds, const QRect &Desktop, const QList<QRect> &Monitors)
{
    int32_t Left = Bounds.left();
    int32_t Top = Bounds.top();
    const int32_t W = Bounds.width();
    const int32_t H = Bounds.height();
    const int32_t DeskRight = Desktop.x() + Desktop.width();
    const int32_t DeskBottom = Desktop.y() + Desktop.height();
    if (Top + H > DeskBottom)
        Top = DeskBottom - H;
    if (Left + W > DeskRight) {
        Left = DeskRight - W;
    } else if (Monitors.size() > 1) {
        for (const QRect &M : Monitors) {
            const int32_t Edge = M.x() + M.width();
            if (Left <= Edge && Edge < Left + W) {
                Left = Edge - W;
                break;
            }
        }
    }
    // Comes last, so that the top left corner stays on the desktop when the hint is larger than
    // it.
    Left = std::max(Left, Desktop.x());
    Top = std::max(Top, Desktop.y());
    return QPoint(Left, Top);
}

void THintEx::ActivateHint(QRect Rect, const QString &AHint)
{
    if (!HintControl)
        return;
    // A hint shown already takes the new one in place rather than going
    // first: a window that goes hands the window under the mouse an Enter on
    // some platforms, and that takes the new hint away again.
    QString Text = HintLines(HintShortPart(HintControl->toolTip()));
    if (Text.isEmpty())
        Text = HintLines(AHint);
    const int32_t W = GetMaxSubStringLen(Text);
    Rect.setRight(Rect.left() + W + HintExtraWidth - 1); // QRect's right is inclusive
    // The window's shape starts 10 pixels down, so moving the top up by 10 keeps the visible part
    // at the requested top. In all the height grows by 24: a text 15 high gets a window of 39.
    Rect.setTop(Rect.top() - 10);
    Rect.setBottom(Rect.bottom() + 10);
    setGeometry(Rect);
    FCaption = Text;
    Rect.setBottom(Rect.bottom() + 4);
    resize(Rect.size());
    QPainterPath Path;
    // The right and bottom edges of the shape meet those of the window; apart from the corners,
    // only a strip at the left and top is cut off.
    Path.addRoundedRect(QRectF(HintRegionInset, HintRegionInset, width() - HintRegionInset,
                               height() - HintRegionInset),
                        HintCorner / 2.0, HintCorner / 2.0);
    FRegion = QRegion(Path.toFillPolygon().toPolygon());
    setMask(FRegion);

    QList<QRect> Monitors;
    for (QScreen *S : QGuiApplication::screens())
        Monitors << S->geometry();
    QScreen *Primary = QGuiApplication::primaryScreen();
    const QRect Desktop = Primary != nullptr ? Primary->virtualGeometry() : QRect(0, 0, 1 << 16, 1 << 16);
    move(HintPlace(geometry(), Desktop, Monitors));
    show();
    raise();
    update();
}

void THintEx::paintEvent(QPaintEvent *)
{
    QPainter P(this);
    // The text area ends 4 pixels above the window's bottom, which is the extra height
    // ActivateHint adds last.
    QRect R = rect().adjusted(8, 15, 0, -4);
    P.setPen(QPen(palette().color(QPalette::ToolTipText), 1));
    P.setBrush(palette().color(QPalette::ToolTipBase));
    P.drawRoundedRect(QRect(QPoint(9, 9), R.bottomRight()), HintCorner / 2.0, HintCorner / 2.0);
    R.setTop(R.top() - 1);
    P.setFont(BoldFont(font()));
    // No mnemonic flag: an ampersand is drawn as it stands.
    P.drawText(R, Qt::AlignCenter | Qt::TextWordWrap, FCaption);
}

THintEx *HintWindow()
{
    if (!GHintWindow)
        GHintWindow = new THintEx;
    return GHintWindow;
}

void HintActivate(QWidget *Control)
{
    if (GTmpObj != nullptr)
        GTmpObj->ShowNow(Control);
    else
        ShowHintOf(Control);
}

void HintHide() { HideHint(); }

QWidget *HintShownFor() { return GHintWindow && GHintWindow->isVisible() ? HintControl.data() : nullptr; }

void HintInstall()
{
    if (GTmpObj != nullptr)
        return;
    GTmpObj = new TTmpObj;
    qApp->installEventFilter(GTmpObj);
}

void HintUninstall()
{
    if (GTmpObj != nullptr) {
        qApp->removeEventFilter(GTmpObj);
        delete GTmpObj;
        GTmpObj = nullptr;
    }
    delete GHintWindow.data();
    HintControl = nullptr;
}
