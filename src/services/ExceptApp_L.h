#pragma once
// An application object whose event delivery is guarded by
// ExceptGuardedNotify: no exception leaves an event handler.
#include <QtWidgets/QApplication>

class TExceptApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *Receiver, QEvent *Event) override;
};
