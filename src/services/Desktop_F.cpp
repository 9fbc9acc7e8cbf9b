/*
 * Puts frameless windows below all others and keeps track of them in DesktopForms.
 * DesktopCreateBackdrops reads the screens, lets DesktopPlaces turn them into rectangles and shows
 * a form on each; DesktopDone deletes the forms. The list holds guarded pointers, so a form
 * destroyed elsewhere becomes null there instead of dangling.
 */
#include "services/Desktop_F.h"

#include "services/About_F.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QLabel>

std::vector<QPointer<TDesktopForm>> DesktopForms;

TDesktopForm::TDesktopForm(QWidget *Parent)
    : QWidget(Parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("DesktopForm"));
    // The window registry keeps no placement for this form.
    setProperty("Hint", QStringLiteral("not store"));
    setEnabled(false);
    QPalette Pal = palette();
    Pal.setColor(QPalette::Window, Pal.color(QPalette::Dark));
    setPalette(Pal);
    setAutoFillBackground(true);
    ImageLogo = new QLabel(this);
    ImageLogo->setObjectName(QStringLiteral("ImageLogo"));
    ImageLogo->resize(137, 113);
    ImageLogo->setAlignment(Qt::AlignCenter);
    ImageLogo->setPixmap(AboutLogoPicture().scaled(ImageLogo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    ImageLogo->setEnabled(false);
}

void TDesktopForm::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    // In a form of 1920 by 1080 the logo of 137 by 113 lands at (1783, 967).
    ImageLogo->move(width() - ImageLogo->width(), height() - ImageLogo->height());
}

bool DesktopIsBackdrop(const QWidget *Wnd)
{
    // A destroyed form leaves a null entry in the list, which would compare equal to a null Wnd.
    if (!Wnd)
        return false;
    for (const QPointer<TDesktopForm> &F : DesktopForms)
        if (F == Wnd)
            return true;
    return false;
}

int DesktopMonitorCountArg(const QStringList &Args)
{
    for (const QString &A : Args)
        if (A.startsWith(QStringLiteral("/mon:"), Qt::CaseInsensitive)) {
            // "/mon:2" gives 2; "/mon:0", "/mon:65" and "/mon:x" give -1. The first such argument
            // decides, even when its number is bad.
            bool Ok = false;
            const int N = A.mid(5).toInt(&Ok);
            return Ok && N >= 1 && N <= 64 ? N : -1;
        }
    return -1;
}

std::vector<QRect> DesktopPlaces(int Count, const QList<QRect> &Monitors, const QList<QRect> &WorkAreas, int Primary)
{
    std::vector<QRect> Places;
    // Also catches the -1 that indexOf gives when the primary screen is not in the list.
    if (Count < 1 || Monitors.isEmpty() || WorkAreas.size() != Monitors.size() || Primary < 0 ||
        Primary >= Monitors.size())
        return Places;
    if (Count == 1)
        return {WorkAreas[Primary]};
    // With Count 2, three monitors and Primary 1, the places are the whole of monitor 0 and the
    // work area of monitor 1.
    for (int i = 0; i < Count && i < Monitors.size(); ++i)
        Places.push_back(i == Primary ? WorkAreas[i] : Monitors[i]);
    return Places;
}

void DesktopCreateBackdrops(int Count)
{
    // The old set goes first, so that a second call replaces the backdrops instead of adding to
    // them.
    DesktopDone();
    if (QGuiApplication::platformName().startsWith(QStringLiteral("wayland")))
        return;
    const QList<QScreen *> Screens = QGuiApplication::screens();
    QList<QRect> Monitors, Work;
    for (const QScreen *S : Screens) {
        Monitors << S->geometry();
        Work << S->availableGeometry();
    }
    const int Primary = int(Screens.indexOf(QGuiApplication::primaryScreen()));
    for (const QRect &R : DesktopPlaces(Count < 0 ? int(Screens.size()) : Count, Monitors, Work, Primary)) {
        auto *F = new TDesktopForm();
        F->setGeometry(R);
        F->show();
        DesktopForms.emplace_back(F);
    }
}

void DesktopDone()
{
    // An entry whose form is already gone yields null, and deleting null does nothing.
    for (const QPointer<TDesktopForm> &F : DesktopForms)
        delete F.data();
    DesktopForms.clear();
}
