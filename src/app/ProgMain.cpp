#include "app/ProgMain.h"

#include "core/Timer_L.h"

#include <QtCore/QCoreApplication>

void ProgProcessMessages()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void ProgInstallHooks()
{
    TimerIdleHook = ProgProcessMessages;
}
