#pragma once
// Answers the program's message box (MsgForm) in offscreen tests.
#include "DialogDriver.h"
#include "services/MsgForm.h"

#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include <functional>

namespace testutil {

using TMessageBoxAction = std::function<void(TMessagesForm &)>;

// Runs Action on the box as soon as its modal loop runs: for a call that
// shows the box at once.
inline void OnMessageBoxNow(TMessageBoxAction Action)
{
    QTimer::singleShot(0, [Action] {
        ASSERT_TRUE(MessagesForm && MessagesForm->isVisible());
        Action(*MessagesForm);
    });
}

// For a call that shows the box at once: reads the box's caption and text
// and closes it with its first button. Caption and Text must outlive the call.
inline void ReadAndCloseMessageBoxNow(QString &Caption, QString &Text)
{
    MsgCreateForm();
    OnMessageBoxNow([&Caption, &Text](TMessagesForm &F) {
        Caption = F.windowTitle();
        Text = F.lblMsg->text();
        F.btnMsg1->click();
    });
}

// Runs Action on the box once it shows, however late (see WhenShown).
inline QPointer<QTimer> OnMessageBox(TMessageBoxAction Action, bool Optional = false)
{
    return WhenShown<TMessagesForm>([] { return MessagesForm.data(); }, Action, Optional);
}

// For its life, answers every box that shows with its first button (or,
// while Buttons holds answers, with the next of them: 1 the first button,
// 2 the second) and collects the boxes' texts.
class TMessageBoxCollector {
public:
    TMessageBoxCollector()
    {
        MsgCreateForm();
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            if (MessagesForm && MessagesForm->isVisible()) {
                Texts << MessagesForm->lblMsg->text();
                const int B = Buttons.isEmpty() ? 1 : Buttons.takeFirst();
                (B == 2 ? MessagesForm->btnMsg2 : MessagesForm->btnMsg1)->click();
            }
        });
        FTimer.start();
    }
    QStringList Texts;
    QList<int> Buttons;

private:
    QTimer FTimer;
};

} // namespace testutil
