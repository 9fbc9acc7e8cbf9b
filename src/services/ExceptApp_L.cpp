/*
 * Sends each Qt event through ExceptGuardedNotify; a throwing handler yields false.
 */
#include "services/ExceptApp_L.h"

#include "services/Except_L.h"

bool TExceptApplication::notify(QObject *Receiver, QEvent *Event)
{
    return ExceptGuardedNotify(Receiver, [&] { return QApplication::notify(Receiver, Event); });
}
