#pragma once
// Answers modal windows in offscreen tests. A modal window runs its own event
// loop inside the call under test, so the answer is given from a timer of that
// loop, as a user would give it. Every window acted on is closed with a
// failure when it is still open 5 s later, so that a failing test cannot hang
// the run.
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <type_traits>

namespace testutil {

// Notes that a window was hidden; lives as the window's child.
class THideWatch : public QObject {
public:
    explicit THideWatch(QWidget *W) : QObject(W) { W->installEventFilter(this); }
    bool Hidden = false;

protected:
    bool eventFilter(QObject *, QEvent *E) override
    {
        if (E->type() == QEvent::Hide)
            Hidden = true;
        return false;
    }
};

// Runs Action once a window that Find returns is visible (polled every 5 ms
// for 5 s). A window that never shows is a failure unless Optional; then the
// caller deletes the returned watcher when it is no longer wanted.
template <class TWin>
QPointer<QTimer> WhenShown(std::function<TWin *()> Find, std::function<void(TWin &)> Action,
                           bool Optional = false)
{
    auto *T = new QTimer;
    T->setInterval(5);
    int Tries = 0;
    QObject::connect(T, &QTimer::timeout, [T, Find, Action, Tries, Optional]() mutable {
        TWin *W = Find();
        if (!W || !W->isVisible()) {
            if (++Tries > 1000) {
                T->stop();
                T->deleteLater();
                if (!Optional) {
                    ADD_FAILURE() << "window did not show";
                    if (QWidget *M = QApplication::activeModalWidget())
                        M->close();
                }
            }
            return;
        }
        T->stop();
        T->deleteLater();
        const QPointer<TWin> Guard(W);
        // A window shown again later (a shared message box, by another test)
        // is not the showing acted on: only one never hidden since counts.
        const QPointer<THideWatch> Hides(new THideWatch(W));
        Action(*W);
        QTimer::singleShot(5000, [Guard, Hides] {
            const bool Hidden = !Hides || Hides->Hidden;
            delete Hides.data();
            if (Guard && Guard->isVisible() && !Hidden) {
                ADD_FAILURE() << "window left open";
                if constexpr (std::is_base_of_v<QDialog, TWin>)
                    Guard->reject();
                else
                    Guard->close();
            }
        });
    });
    T->start();
    return T;
}

// The first visible top-level window of type T, or nullptr.
template <class T>
T *VisibleTopLevel()
{
    for (QWidget *W : QApplication::topLevelWidgets())
        if (auto *D = qobject_cast<T *>(W); D != nullptr && D->isVisible())
            return D;
    return nullptr;
}

// Runs Action on the first top-level window of type T that shows.
template <class T>
QPointer<QTimer> WhenTopLevelShown(std::function<void(T &)> Action, bool Optional = false)
{
    return WhenShown<T>([] { return VisibleTopLevel<T>(); }, Action, Optional);
}

} // namespace testutil
