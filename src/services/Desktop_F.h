#pragma once
// Backdrops: one borderless, disabled window per monitor behind the
// program's windows, showing the logo in its bottom right corner. A desktop
// that keeps no window below the others (Wayland) gets none.
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <vector>

class QLabel;

class TDesktopForm : public QWidget {
    Q_OBJECT
public:
    explicit TDesktopForm(QWidget *Parent = nullptr);
    QLabel *ImageLogo;

protected:
    void resizeEvent(QResizeEvent *Event) override;
};

extern std::vector<QPointer<TDesktopForm>> DesktopForms;

bool DesktopIsBackdrop(const QWidget *Wnd);
// The count given with "/mon:<n>" (1..64) on the command line; -1 without.
int DesktopMonitorCountArg(const QStringList &Args);
// Where Count backdrops go: one fills the primary monitor's work area; of
// several, the one of the primary's index does, and each other covers the
// whole of the monitor of its index (a count beyond the monitors gets no
// more backdrops).
std::vector<QRect> DesktopPlaces(int Count, const QList<QRect> &Monitors, const QList<QRect> &WorkAreas,
                                 int Primary);
// Creates the backdrops for Count monitors (-1: the screens' count).
void DesktopCreateBackdrops(int Count);
void DesktopDone();
