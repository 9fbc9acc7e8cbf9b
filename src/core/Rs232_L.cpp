#include "core/Rs232_L.h"

#include <climits>
#include <unistd.h>

std::vector<tCommHdr> CommPorts;

static void CloseEvent(tCommOverlap &Overlap)
{
    if (Overlap.hEvent >= 0)
        ::close(Overlap.hEvent);
    Overlap.hEvent = CommInvalidEvent;
}

void CommPortsClose()
{
    for (tCommHdr &Port : CommPorts) {
        // The port itself is closed too: marking it invalid alone would keep
        // the device busy for other programs.
        if (Port.CommHandle != CommInvalidHandle && Port.CommHandle <= uint64_t(INT_MAX))
            ::close(int(Port.CommHandle));
        Port.CommHandle = CommInvalidHandle;
        CloseEvent(Port.ROverlap);
        CloseEvent(Port.WOverlap);
    }
    CommPorts.clear();
    CommPorts.shrink_to_fit();
}

void Rs232Init()
{
    CommPortsClose();
}

void Rs232Done()
{
    CommPortsClose();
}
