#pragma once
// The About window: the program's name, version, build date and the maker's
// links. It is also the splash window while the program starts. Creating it
// sets the program-wide version number and version text.
#include "core/Service_L.h"
#include "services/ProgVersion_L.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtGui/QPixmap>
#include <QtWidgets/QDialog>
#include <cstdint>
#include <functional>

class QFrame;
class QLabel;
class QStackedWidget;

// Whether the program is still starting: the splash cannot be clicked away
// then. The program block sets it; unset means started.
extern std::function<bool()> AboutIsStartingHook;
// Opens a web or mail link in the desktop's program; tests replace it.
extern std::function<bool(const QUrl &Url)> AboutOpenUrlHook;

// The maker's links and the product's legal notice.
extern const char *const AboutWebAddress;
extern const char *const AboutSupportMail;
extern const char *const AboutLegalNotice;
// Source revision shown after the build date.
extern const char *const AboutRevision;

// Sets ProgVersionText and ProgVersionNum from the program's version (Info
// null: the version could not be read, both stay as they are) and returns the
// text of the version label: " 1.2.5.63 (x64)", or " 1 (x64)" from
// ProgVersionNum / 1000 when unread. A version too large for the number
// leaves ProgVersionNum unchanged.
QString AboutApplyVersion(const TFileVersionInfo *Info);
// The build label: Build (translated in Section), then the build date with the
// short date format, the time as "h:nn" and, on a 12-hour clock, "AM/PM",
// then " rev." and the revision.
QString AboutBuildText(TDateTime BuildDate, bool TwelveHourClock, const QString &Section);
// Whether the user's locale writes times on the 12-hour clock.
bool AboutLocaleTwelveHour();
// The program's logo, 64 x 64 pixels.
QPixmap AboutLogoPicture();

class TAboutForm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget *Parent = nullptr);
    ~TAboutForm() override;

    // Creates the form when it does not exist. Modal: with a close icon, shown
    // modally unless it already shows. Modeless (the splash): no border icons,
    // shown and painted at once.
    static void ShowAboutForm(bool bModal);
    static void CloseAboutForm();
    static bool AboutVisible();
    // Paints the form at once (the splash while start-up blocks the loop).
    static void UpdateForm();

    QStackedWidget *ProgNotebook;
    QFrame *Shape1;
    QLabel *Image2;
    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label7;
    QLabel *StaticText2;
    QLabel *StaticText3;
    QLabel *Label3;
    QLabel *lblVersion;
    QFrame *Bevel1;
    QLabel *labBuildComment;
    QFrame *Shape3;
    QLabel *labMailUS;
    QLabel *labBuildDate;
    QFrame *Shape2;
    QLabel *URLlab;
    QLabel *labNotice;

protected:
    void mousePressEvent(QMouseEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void FormCreate();
    // Places the lower texts by the room they need; the form grows below.
    void FitTexts();
    void FormClick();
    void URLlabClick();
    void labMailUSClick();
    void SetLinkColor(QLabel *Link, const QColor &Color);
};

// The one About form, cleared when it is destroyed.
extern QPointer<TAboutForm> AboutForm;
