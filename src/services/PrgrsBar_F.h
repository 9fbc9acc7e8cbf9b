#pragma once
// The progress window: a bar between the current and the maximum count, an
// optional Cancel button and an optional elapsed-time label. Driven by the
// procedures of PrgrsBar_L.h.
#include "services/PrgrsBar_L.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

class TPrgrsBarForm : public QWidget {
    Q_OBJECT
public:
    explicit TPrgrsBarForm(QWidget *Parent = nullptr);

    QProgressBar *ProgressBar;
    QLabel *stCurNum;
    QLabel *stMaxNum;
    QPushButton *btnCancel;
    QLabel *labProgressText;
    TFuncCancel funcCancel;
    bool FShowTime = false;
    QElapsedTimer FStartTime;

    // The bar's position as last set (the bar itself refuses values beyond
    // its range).
    int32_t FPosition = 0;
    // The last numbers written into the count fields.
    int32_t FCurShown = 0;
    int32_t FMaxShown = 0;

    void btnCancelClick();
    // Taskbar progress off, bar at its minimum, label hidden, window hidden.
    void HideProgress();

protected:
    void keyPressEvent(QKeyEvent *Event) override;
};

// The window, once made by the first PrgrsShow.
extern QPointer<TPrgrsBarForm> PrgrsBarForm;
