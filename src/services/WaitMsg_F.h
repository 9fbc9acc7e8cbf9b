#pragma once
// The wait panel: a message, an optional number below it, an optional bar
// (counting or busy) and an optional Cancel button. Borderless, on top.
#include "services/WaitMsg_L.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

class TWaitMsgForm : public QWidget {
    Q_OBJECT
public:
    explicit TWaitMsgForm(QWidget *Parent = nullptr);

    static void ShowWaitMsg(const QString &stWaitMessage);

    QFrame *panWaitMsgForm;
    QLabel *panWaitMsg;
    QLabel *labCurr;
    QWidget *Panel1;
    QProgressBar *ProgressBar;
    QPushButton *btnCancel;

    // Widens the panel (never narrows it) when the text does not fit, then
    // shows it and paints at once.
    void SetWaitMessage(const QString &Text);
    void SetCanCancel(bool Value);
    bool NeedCancel() const { return FNeedCancel; }
    bool ShowProgress() const { return FShowProgress; }
    void SetShowProgress(bool Value);
    bool ShowProgressValue() const { return FShowProgressValue; }
    void SetShowProgressValue(bool Value);
    // Busy bars have no speed on this desktop: the value is kept only.
    int ProgressSpeed() const { return FProgressSpeed; }
    void SetProgressSpeed(int Value);
    void SetProgressMin(int Value);
    void SetProgressMax(int Value);
    // With the number shown: the value below the maximum, else "0".
    void SetProgressPosition(int Value);
    // 2 a busy bar, any other value a counting bar.
    void SetProgressStyle(int Value);
    // One step on; past the maximum the bar starts again at its minimum.
    void UpdateProgress(bool bProcMsg);

    void btnCancelClick();

protected:
    void showEvent(QShowEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    void ApplyRange();
    // Places the panels for the window's size: the message above, the number
    // and the strip with the bar and the button at the bottom.
    void Arrange();

    int FMin = 0;
    int FMax = 100;
    bool FNeedCancel = false;
    bool FShowProgress = false;
    bool FShowProgressValue = false;
    int FProgressSpeed = 30;
    int FProgressStyle = 2;
    int FPosition = 0;
    bool FPlaced = false;
    int FBarRightMargin = 74; // the strip's width beyond the bar
};

extern QPointer<TWaitMsgForm> WaitMsgForm;
