#pragma once
// A balloon note with title, icon and text whose tip points at a control. It
// can hide itself after a delay, show itself after a delay, and offer a close
// button.
#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QTimer>

class QWidget;

// Title icons (Icon is used modulo 4).
enum : int32_t {
    BalloonIconNone = 0,
    BalloonIconInfo = 1,
    BalloonIconWarning = 2,
    BalloonIconError = 3,
};

// Default time until a shown balloon hides itself, in milliseconds.
constexpr int32_t BalloonDefaultDelay = 5000;

class TToolTipVo : public QObject {
public:
    explicit TToolTipVo(QObject *Owner = nullptr);
    ~TToolTipVo() override;

    // The balloon window while it exists.
    QPointer<QWidget> FToolTipWnd;
    QString FTitle;
    QString FDescription;
    int32_t FIcon = 0;
    QTimer FTimer;
    int32_t FDelay = BalloonDefaultDelay;
    bool FVisible = false;
    int32_t FPosition = 0;
    QPoint FPoint{-1, -1};
    bool FAllowClose = true;
    QPointer<QWidget> FDelayControl;

    void SetTitle(const QString &Value) { FTitle = Value; }
    void SetDescription(const QString &Value) { FDescription = Value; }
    void SetIcon(int32_t Value) { FIcon = Value; }
    // Milliseconds until a shown balloon hides itself; 0 keeps it. A running
    // count starts again from now.
    void SetDelay(int32_t ADelay);
    // Horizontal offset of the tip from the control's client origin when no
    // point is set.
    void SetPosition(int32_t Value) { FPosition = Value; }
    // Tip in the control's client coordinates; (-1, -1) = not set.
    void SetPoint(const QPoint &Value) { FPoint = Value; }
    void SetAllowClose(bool Value) { FAllowClose = Value; }

    int32_t Delay() const { return FDelay; }
    bool Visible() const { return FVisible; }
    QWidget *ToolTipWnd() const;

    // Shows the balloon at AControl, replacing any balloon shown before.
    void Show(QWidget *AControl);
    // Shows the balloon at AControl after ADelayForShow ms (nothing when the
    // delay is not positive or there is no control).
    void ShowDelayed(QWidget *AControl, int32_t ADelayForShow);
    void Hide();
    // Passes a mouse event on to the balloon while it is shown.
    void InvokeMessage(QEvent *Message);

    // Where the tip points for AControl, in global coordinates.
    QPoint TipPosition(QWidget *AControl) const;

    void TimerTick();

private:
    void DestroyWnd();
};
