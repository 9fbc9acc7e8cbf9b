/*
 * Shows one dialog in two roles: a splash while the program starts and a modal about box later.
 * ShowAboutForm creates the form or reuses the one AboutForm points to; closing it deletes it,
 * which clears that pointer. The constructor lays out the widgets, then FormCreate fills in the
 * texts, has them translated and makes room for them. Working out the version label also sets the
 * program's global version number and text. A click closes the form, and the two links open an
 * address as well, but clicks do nothing while the start hook reports that the program is
 * starting.
 */
#include "services/About_F.h"

#include "core/Format_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Service_L_Ctrl.h"

#include <QtCore/QLocale>
#include <QtGui/QDesktopServices>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QStackedWidget>

#include <algorithm>
#include <limits>

// Stays in force when the program file gives no version information or a version too large for the
// number; 1000 is then shown as 1.
uint32_t ProgVersionNum = 1000;
QString ProgVersionText;
std::function<bool()> AboutIsStartingHook;
std::function<bool(const QUrl &Url)> AboutOpenUrlHook;
// Becomes null by itself when the form is destroyed, so a test of it tells whether a form exists.
QPointer<TAboutForm> AboutForm;

const char *const AboutWebAddress = "https://www.vantrel.example/pictora-viewer";
const char *const AboutSupportMail = "support@vantrel.example";
const char *const AboutLegalNotice = "Copyright \u00A9 2009-2025 Vantrel. All rights reserved.";
const char *const AboutRevision = "20616";

namespace {

const char *const kProductName = "Pictora Viewer";
// Pointer size in bytes times 8, so a 64-bit build shows x64.
constexpr int kPointerBits = QT_POINTER_SIZE * 8;

// The hook is tested first because calling an empty std::function throws; without a hook the
// program counts as started.
bool ProgIsStarting() { return AboutIsStartingHook && AboutIsStartingHook(); }

// A hook replaces the desktop call altogether, and its answer is passed on as the result.
bool OpenUrl(const QUrl &Url)
{
    return AboutOpenUrlHook ? AboutOpenUrlHook(Url) : QDesktopServices::openUrl(Url);
}

// Sizes are in pixels, not points, because the labels are placed at fixed pixel positions.
QFont PixelFont(const QString &Family, int Pixels)
{
    QFont F(Family);
    F.setPixelSize(Pixels);
    return F;
}

QLabel *NewLabel(QWidget *Parent, const char *Name, const QString &Text, const QRect &Place,
                 const QFont &Font)
{
    QLabel *L = new QLabel(Text, Parent);
    L->setObjectName(QString::fromLatin1(Name));
    L->setFont(Font);
    L->setGeometry(Place);
    return L;
}

QFrame *NewShape(QWidget *Parent, const char *Name, const QRect &Place, const char *Fill)
{
    QFrame *S = new QFrame(Parent);
    S->setObjectName(QString::fromLatin1(Name));
    S->setGeometry(Place);
    // The selector names this one frame. QLabel derives from QFrame, so a plain QFrame rule would
    // also draw the border and fill on the labels placed inside. The object name set above must
    // therefore match.
    S->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid #808080; "
                                    "border-radius: 8px; }")
                         .arg(QString::fromLatin1(Name), QString::fromLatin1(Fill)));
    return S;
}

} // namespace

// The logo's picture: a lens over an image frame.
QPixmap AboutLogoPicture()
{
    QPixmap P(64, 64);
    // A new pixmap holds undefined pixels, so it is cleared before drawing.
    P.fill(Qt::transparent);
    QPainter G(&P);
    G.setRenderHint(QPainter::Antialiasing);
    G.setPen(QPen(Qt::white, 3));
    G.drawRect(6, 14, 40, 40);
    // Set after the frame is drawn, so only the lens is filled; its alpha of 160 lets the frame
    // show through.
    G.setBrush(QColor(120, 180, 255, 160));
    G.drawEllipse(QPoint(38, 26), 16, 16);
    G.drawLine(49, 37, 60, 48);
    return P;
}

// Besides returning the label it sets ProgVersionText and, when the number fits, ProgVersionNum.
// With a null Info both keep their values and the label is made from ProgVersionNum.
QString AboutApplyVersion(const TFileVersionInfo *Info)
{
    QString Label = QStringLiteral(" ");
    if (Info) {
        const int32_t A = Info->iMajorVer, B = Info->iMinorVer, C = Info->iRelease,
                      D = Info->iBuildNum;
        ProgVersionText = Format(QStringLiteral("ver. %d.%d.%d.%d (x%d)"), A, B, C, D, kPointerBits);
        // The number is compared with configuration files and kept in the
        // registry as a signed 32-bit value: a version beyond it is not taken.
        bool Ok = false;
        const qulonglong N = Format(QStringLiteral("%d%.2d%.3d%.4d"), A, B, C, D).toULongLong(&Ok);
        if (Ok && N <= qulonglong(std::numeric_limits<int32_t>::max()))
            ProgVersionNum = uint32_t(N);
        Label += Format(QStringLiteral("%d.%d.%d.%d"), A, B, C, D);
    } else {
        // Dividing by 1000.0 rather than 1000 keeps the fraction: 1250 is shown as 1.25 in the
        // locale's form.
        Label += FloatToStr(ProgVersionNum / 1000.0);
    }
    return Label + Format(QStringLiteral(" (x%d)"), kPointerBits);
}

// Qt marks a twelve-hour format with AP or ap, as in h:mm AP, while a format such as HH:mm has no
// such letter.
bool AboutLocaleTwelveHour()
{
    const QString F = QLocale::system().timeFormat(QLocale::ShortFormat);
    return F.contains('a', Qt::CaseInsensitive);
}

QString AboutBuildText(TDateTime BuildDate, bool TwelveHourClock, const QString &Section)
{
    // The hour h counts to 12 only with this designator in the format: 15:07 appears as 3:07 PM
    // with it and as 15:07 without. Minutes are nn, since m stands for the month.
    const QString Designator = TwelveHourClock ? QStringLiteral("AM/PM") : QString();
    const QString Fmt =
        QStringLiteral(" %1 h:nn %2").arg(FormatSettings.ShortDateFormat, Designator);
    return LngTranslate(QStringLiteral("<$Build$>"), Section) +
           PlatFormatDateTime(Fmt, BuildDate) + QStringLiteral(" rev.") +
           QString::fromLatin1(AboutRevision);
}

// ---------------------------------------------------------------------------

TAboutForm::TAboutForm(QWidget *Parent)
    : QDialog(Parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowStaysOnTopHint)
{
    // FormCreate passes this name on as the section for translating the build text, so it has to
    // be set before that call.
    setObjectName(QStringLiteral("AboutForm"));
    // Closing destroys the form, so it must be created with new and not used after it has been
    // closed.
    setAttribute(Qt::WA_DeleteOnClose);
    // The window registry keeps no placement for this form.
    setProperty("Hint", QStringLiteral("not store"));
    QFont F = font();
    F.setPixelSize(13);
    setFont(F);
    // Only a starting size: FitTexts may make the form higher.
    setFixedSize(410, 271);

    const QFont Arial13 = PixelFont(QStringLiteral("Arial"), 13);
    const QFont Arial15 = PixelFont(QStringLiteral("Arial"), 15);

    // The logo page.
    ProgNotebook = new QStackedWidget(this);
    ProgNotebook->setObjectName(QStringLiteral("ProgNotebook"));
    ProgNotebook->setGeometry(0, 0, 410, 105);
    QWidget *Page = new QWidget;
    Page->setObjectName(QStringLiteral("Default"));
    ProgNotebook->addWidget(Page);
    Shape1 = NewShape(Page, "Shape1", QRect(6, 6, 398, 93), "#1f3a68");
    Image2 = new QLabel(Page);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(20, 20, 64, 64);
    Image2->setPixmap(AboutLogoPicture());
    QFont Big = PixelFont(QStringLiteral("Arial"), 34);
    Big.setBold(true);
    Label1 = NewLabel(Page, "Label1", QStringLiteral("Pictora"), QRect(100, 14, 180, 42), Big);
    Label2 = NewLabel(Page, "Label2", QStringLiteral("Viewer"), QRect(100, 56, 180, 28),
                      PixelFont(QStringLiteral("Arial"), 24));
    Label7 = NewLabel(Page, "Label7", QStringLiteral("Vantrel"), QRect(300, 66, 96, 20), Arial15);
    Label7->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // These three stand on the dark shape and need light text.
    for (QLabel *L : {Label1, Label2, Label7}) {
        QPalette P = L->palette();
        P.setColor(QPalette::WindowText, Qt::white);
        L->setPalette(P);
    }
    // Empty labels two pixels high, which appear as lines through the black background given
    // below.
    StaticText2 = NewLabel(Page, "StaticText2", QString(), QRect(100, 55, 180, 2), Arial13);
    StaticText3 = NewLabel(Page, "StaticText3", QString(), QRect(300, 86, 96, 2), Arial13);
    for (QLabel *Bar : {StaticText2, StaticText3})
        Bar->setStyleSheet(QStringLiteral("background: black;"));
    ProgNotebook->setCurrentIndex(0);

    Label3 = NewLabel(this, "Label3", QStringLiteral("Version"), QRect(3, 134, 49, 19), Arial13);
    lblVersion = NewLabel(this, "lblVersion", QString(), QRect(51, 134, 148, 19), Arial13);
    lblVersion->setToolTip(QStringLiteral("VIEWER"));

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Raised);
    Bevel1->setGeometry(-2, 176, 408, 7);

    labBuildComment =
        NewLabel(this, "labBuildComment", QString(), QRect(2, 184, 406, 17), Arial15);
    labBuildComment->setAlignment(Qt::AlignCenter);
    QPalette Blue = labBuildComment->palette();
    Blue.setColor(QPalette::WindowText, Qt::blue);
    labBuildComment->setPalette(Blue);

    Shape3 = NewShape(this, "Shape3", QRect(288, 210, 119, 25), "white");
    // Placed relative to the shape and one pixel inside it on each side (117 by 23 in 119 by 25),
    // so that the border stays visible.
    labMailUS = NewLabel(Shape3, "labMailUS", QStringLiteral("E-mail"), QRect(1, 1, 117, 23),
                         Arial15);
    labBuildDate = NewLabel(this, "labBuildDate", QString(), QRect(2, 218, 284, 19), Arial13);
    Shape2 = NewShape(this, "Shape2", QRect(288, 238, 119, 25), "white");
    URLlab = NewLabel(Shape2, "URLlab", QStringLiteral("WWW"), QRect(1, 1, 117, 23), Arial15);
    URLlab->setToolTip(QString::fromLatin1(AboutWebAddress));
    for (QLabel *Link : {labMailUS, URLlab}) {
        Link->setAlignment(Qt::AlignCenter);
        Link->setCursor(Qt::PointingHandCursor);
        // A plain QLabel has no click signal; eventFilter handles the clicks and the change of
        // colour under the mouse.
        Link->installEventFilter(this);
    }

    labNotice = NewLabel(this, "labNotice", QString(), QRect(2, 241, 261, 22), Arial13);
    labNotice->setWordWrap(true);

    // Everything else closes the form when clicked (mousePressEvent); these do not.
    for (QWidget *W : {static_cast<QWidget *>(labBuildComment), static_cast<QWidget *>(labBuildDate),
                       static_cast<QWidget *>(Bevel1), static_cast<QWidget *>(Shape2),
                       static_cast<QWidget *>(Shape3)})
        W->setAttribute(Qt::WA_NoMousePropagation);

    // Must stay last, as it writes to labels made above.
    FormCreate();
}

TAboutForm::~TAboutForm() = default;

// The order matters: texts are set first, then translated, and only then measured by FitTexts.
void TAboutForm::FormCreate()
{
    setWindowTitle(LngTranslateFmt(QStringLiteral("<$About %s$>"),
                                   {QString::fromLatin1(kProductName)}));
    labNotice->setText(QString::fromUtf8(AboutLegalNotice));
    ProgNotebook->setCurrentIndex(0);

    TFileVersionInfo Info;
    const bool Known = SvcGetFileVersionInfo(QCoreApplication::applicationFilePath(), Info);
    // Without version information the null pointer makes the label fall back on ProgVersionNum.
    lblVersion->setText(AboutApplyVersion(Known ? &Info : nullptr));
    labBuildComment->clear();

    labBuildDate->setText(AboutBuildText(SvcGetBuildDate(), AboutLocaleTwelveHour(), objectName()));
    LngTranslateControl(this);
    FitTexts();
    // Always on top by its window flags; a new window opens above the others.
}

void TAboutForm::FitTexts()
{
    // Fonts and translations differ from the design's: each text gets the
    // room it needs instead of being cut or drawn over its neighbour.
    Label3->resize(std::max(Label3->width(), Label3->sizeHint().width()), Label3->height());
    // Follows the real edge of the caption. With Label3 at x 3 and 49 wide, right() is 51, as Qt
    // counts the last pixel inside, and the version starts at 53.
    lblVersion->setGeometry(Label3->geometry().right() + 2, lblVersion->y(),
                            std::max(lblVersion->width(), lblVersion->sizeHint().width()), lblVersion->height());
    labBuildComment->resize(labBuildComment->width(),
                            std::max(labBuildComment->height(), labBuildComment->sizeHint().height()));
    // The left column beside the two link boxes.
    const int Column = Shape3->x() - 4;
    // Wrapping has to be on before heightForWidth is asked, or it would measure unwrapped text.
    // Column is 288 - 4 = 284 here.
    labBuildDate->setWordWrap(true);
    labBuildDate->setGeometry(2, labBuildDate->y(), Column, std::max(19, labBuildDate->heightForWidth(Column)));
    // Hangs below the build date, so a date that wraps to two lines pushes the notice down instead
    // of running into it.
    labNotice->setGeometry(2, labBuildDate->geometry().bottom() + 4, Column,
                           std::max(22, labNotice->heightForWidth(Column)));
    // With the design's heights the notice asks for 261 + 8 = 269 and the lower link box for 262 +
    // 8 = 270, so 271 stands. A notice 38 pixels high starting at 240 ends at 277 and makes the
    // form 285 high.
    setFixedSize(width(), std::max({271, labNotice->geometry().bottom() + 8, Shape2->geometry().bottom() + 8}));
}

// With bModal it waits in exec until the form is closed, except when a form is already on screen;
// without it the call returns at once and the form stays up as the splash.
void TAboutForm::ShowAboutForm(bool bModal)
{
    if (!AboutForm) {
        QWidget *Owner = nullptr;
        // The first main window found becomes the owner; with none the form is created without a
        // parent.
        for (QWidget *W : QApplication::topLevelWidgets())
            if (qobject_cast<QMainWindow *>(W)) {
                Owner = W;
                break;
            }
        AboutForm = new TAboutForm(Owner);
        // Done only on creation, so a form that is already up keeps its place. The size is known
        // here because the constructor has fixed it.
        if (const QScreen *S = QGuiApplication::primaryScreen())
            AboutForm->move(S->availableGeometry().center() -
                            QPoint(AboutForm->width() / 2, AboutForm->height() / 2));
    }
    TAboutForm *F = AboutForm;
    const Qt::WindowFlags Base =
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint;
    if (bModal) {
        // A modal form already on screen is being run by an earlier call, and exec must not be
        // entered a second time.
        if (F->isVisible() && F->isModal())
            return;
        // Must be read before setWindowFlags, which hides a visible window.
        const bool Shown = F->isVisible();
        F->setWindowFlags(Base | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        if (Shown) {
            // The splash stays what it is, now with a close icon.
            F->show();
            return;
        }
        // The form deletes itself when exec ends, so F must not be used after this line.
        F->exec();
    } else {
        // Changing the flags of a shown window would hide it (and end a modal
        // one); a form already up just comes to the front.
        if (F->isVisible()) {
            SvcBringUpForm(F);
        } else {
            F->setWindowFlags(Base);
            F->show();
        }
        // Paints at once instead of waiting for the event loop, which may not be running yet while
        // the program starts.
        F->repaint();
    }
}

void TAboutForm::CloseAboutForm()
{
    if (AboutForm)
        AboutForm->close();
}

bool TAboutForm::AboutVisible() { return AboutForm && AboutForm->isVisible(); }

// Lets long work redraw the splash without returning to the event loop; does nothing when no form
// exists.
void TAboutForm::UpdateForm()
{
    if (AboutForm)
        AboutForm->repaint();
}

void TAboutForm::FormClick()
{
    // The splash cannot be clicked away while the program starts.
    if (ProgIsStarting())
        return;
    close();
}

void TAboutForm::URLlabClick()
{
    if (ProgIsStarting())
        return;
    // Closed first, since a form that stays on top could cover the browser. What follows uses no
    // member of the form, which is about to delete itself.
    close();
    OpenUrl(QUrl(QString::fromLatin1(AboutWebAddress)));
}

void TAboutForm::labMailUSClick()
{
    if (ProgIsStarting())
        return;
    close();
    // The mailto scheme hands the address to the user's mail program.
    OpenUrl(QUrl(QStringLiteral("mailto:%1").arg(QString::fromLatin1(AboutSupportMail))));
}

void TAboutForm::SetLinkColor(QLabel *Link, const QColor &Color)
{
    QPalette P = Link->palette();
    P.setColor(QPalette::WindowText, Color);
    Link->setPalette(P);
}

// Also receives presses on child labels that do not handle them, which is why a click on the logo
// closes the form. The base call after closing is possible because the deletion is deferred.
void TAboutForm::mousePressEvent(QMouseEvent *Event)
{
    if (Event->button() == Qt::LeftButton)
        FormClick();
    QDialog::mousePressEvent(Event);
}

bool TAboutForm::eventFilter(QObject *Watched, QEvent *Event)
{
    // Null for objects other than the two links; their events go straight to the base class.
    QLabel *Link = Watched == URLlab ? URLlab : Watched == labMailUS ? labMailUS : nullptr;
    if (Link) {
        switch (Event->type()) {
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent *>(Event)->button() == Qt::LeftButton) {
                if (Link == URLlab)
                    URLlabClick();
                else
                    labMailUSClick();
            }
            // Ends the press here for every button. Passed on, it could reach the form's own
            // mousePressEvent.
            return true;
        case QEvent::Enter:
            SetLinkColor(Link, Qt::blue);
            break;
        case QEvent::Leave:
            // Taken from the application's palette, because the label's own one holds the blue set
            // on entering.
            SetLinkColor(Link, QApplication::palette().color(QPalette::WindowText));
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}
