#pragma once
// Catches the program's messages for one test: the message box counts as
// busy, so every message is refused (answered as no choice: false, "no to
// all") and handed to the refused hook, which records its lines joined by "|".
// No window shows.
#include "services/Msg_L.h"

#include <QtCore/QStringList>

namespace testutil {

class TMessageCatcher {
public:
    TMessageCatcher()
    {
        MsgBusy = true;
        MsgRefusedHook = [this](int32_t, const QStringList &Lines, const QString &) {
            Messages.append(Lines.join(QLatin1Char('|')));
        };
    }
    ~TMessageCatcher()
    {
        MsgBusy = false;
        MsgRefusedHook = nullptr;
    }
    TMessageCatcher(const TMessageCatcher &) = delete;
    TMessageCatcher &operator=(const TMessageCatcher &) = delete;

    QStringList Messages;
};

} // namespace testutil
