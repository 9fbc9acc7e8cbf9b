#pragma once
// The program's hint window: bold text in a window with rounded corners, as
// wide as the hint's longest line, kept on the desktop. HintInstall puts it in
// place of the toolkit's own tool tips.
#include <QtCore/QPointer>
#include <QtGui/QRegion>
#include <QtWidgets/QWidget>

// Hint timing in milliseconds: the pause before a hint shows, and how long it
// stays.
constexpr int32_t HintPause = 100;
constexpr int32_t HintHidePause = 10000;
// Geometry: extra width beside the text, the corner ellipse and the inset of
// the rounded window region.
constexpr int32_t HintExtraWidth = 25;
constexpr int32_t HintCorner = 10;
constexpr int32_t HintRegionInset = 10;

class THintEx : public QWidget {
public:
    explicit THintEx(QWidget *Parent = nullptr);

    // The window's shape; empty when not shaped.
    QRegion FRegion;
    // The text drawn.
    QString FCaption;

    // Shows the hint of HintControl (AHint when that has no short part) near
    // Rect, in global coordinates. Nothing without a hint control.
    void ActivateHint(QRect Rect, const QString &AHint);
    // Width in pixels of the longest line of stSubString in the bold hint font.
    int32_t GetMaxSubStringLen(const QString &stSubString) const;

protected:
    void paintEvent(QPaintEvent *Event) override;
};

// Where a hint window of Bounds goes: onto the desktop, and not across the
// border between two monitors.
QPoint HintPlace(const QRect &Bounds, const QRect &Desktop, const QList<QRect> &Monitors);
// The short part of a hint: the text before the first "|".
QString HintShortPart(const QString &Hint);
// A hint's text as the hint window draws it: its line breaks (carriage
// returns, as translated texts carry them, with or without a line feed) are
// line feeds.
QString HintLines(QString Hint);

// The control whose hint is about to be shown.
extern QPointer<QWidget> HintControl;
// The program's one hint window (made on first use).
THintEx *HintWindow();
// Shows Control's hint at the cursor now, as the hint pause would (the
// application asked to show the hint): what the hint says at this moment, in
// the program's one hint window, in place of the hint shown before. An empty
// hint, or a hidden control, shows none.
void HintActivate(QWidget *Control);
// Hides the hint window.
void HintHide();
// The control whose hint the hint window shows; nullptr while it is hidden.
QWidget *HintShownFor();
// Replaces the toolkit's tool tips by THintEx, with the program's timing.
void HintInstall();
// Removes what HintInstall put in place and frees the hint window.
void HintUninstall();
