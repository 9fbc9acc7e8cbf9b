// The steps of the program's run that the main form calls: the deferred
// start-up, the main timer's tick and the shut-down. Each holds the least the
// window needs until the program-event layer gives it its whole work.
#include "app/Main_U.h"

#include "core/Events_H.h"
#include "services/EventProc_L.h"
#include "services/WndFunc_L.h"

void MainDeferredStartUp()
{
    // The menus follow the service view first, then the start-up visibility.
    WndPostToAll(MainMsgBroadcast, 10, 0);
    WndPostToAll(MainMsgBroadcast, 13, 0);
}

void MainTimerTick()
{
    EvtDispatch();
}

void MainShutDown() {}
