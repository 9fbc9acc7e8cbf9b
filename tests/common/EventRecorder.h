#pragma once
// A recording client on an image buffer's two event channels, for the tests
// of the code that posts and sends on them.
#include "core/Img_H.h"
#include "services/EventProc_L.h"

#include <QtCore/QString>

#include <cstdint>
#include <ostream>
#include <vector>

namespace testutil {

// One event as a client received it.
struct TRecEvent {
    intptr_t Id = 0, P1 = 0, P2 = 0, P3 = 0, P4 = 0;
    double F5 = 0, F6 = 0;
    bool Window = false; // received on the window channel
    bool operator==(const TRecEvent &) const = default;
};

inline void PrintTo(const TRecEvent &E, std::ostream *Os)
{
    *Os << "{" << (E.Window ? "wnd " : "buf ") << E.Id << ", " << E.P1 << ", " << E.P2 << ", "
        << E.P3 << ", " << E.P4 << ", " << E.F5 << ", " << E.F6 << "}";
}

// The same event, expected on the window channel.
inline TRecEvent OnWnd(TRecEvent E)
{
    E.Window = true;
    return E;
}

inline std::vector<intptr_t> EventIds(const std::vector<TRecEvent> &Events)
{
    std::vector<intptr_t> R;
    for (const TRecEvent &E : Events)
        R.push_back(E.Id);
    return R;
}

// Registers (or finds) two servers and one recording client on each. The
// clients outlive the recorder (a server keeps its clients); they record
// into the recorder that attached last, while it lives.
class TEventRecorder {
public:
    struct TOptions {
        QString BufferName = QString::fromLatin1(EvtNameBufferServer);
        QString WindowName = QString::fromLatin1(EvtNameWindowServer);
        uint16_t BufferMask = EvtMaskBufferWindow;
        uint16_t WindowMask = EvtMaskBufferWindow;
        bool RecordWindow = true;     // false: only the buffer channel is recorded
        bool RecordDispatched = true; // false: only what is sent outside a delivery
    };

    TEventRecorder() = default;
    TEventRecorder(const TEventRecorder &) = delete;
    TEventRecorder &operator=(const TEventRecorder &) = delete;
    ~TEventRecorder()
    {
        if (Current() == this)
            Current() = nullptr;
    }

    // Registers the channels and starts recording; what waited in their
    // queue before is delivered and forgotten.
    void Attach() { Attach(TOptions()); }
    void Attach(const TOptions &Options)
    {
        FOptions = Options;
        BufSrv = EvtRegisterServer(Options.BufferName);
        WndSrv = EvtRegisterServer(Options.WindowName);
        EvtSetParamMask(BufSrv, Options.BufferMask);
        EvtSetParamMask(WndSrv, Options.WindowMask);
        AddClient(BufSrv, false);
        if (Options.RecordWindow)
            AddClient(WndSrv, true);
        Current() = this;
        Delivered();
    }
    // Puts a buffer on the two channels.
    void Connect(tImgBuff &Buff) const
    {
        Buff.BufferServerID = BufSrv;
        Buff.WindowServerID = WndSrv;
    }

    // What the clients received so far (sent events, and posted ones that a
    // delivery reached), emptied.
    std::vector<TRecEvent> Take()
    {
        std::vector<TRecEvent> R;
        R.swap(Log);
        return R;
    }
    // Delivers the waiting events, then Take().
    std::vector<TRecEvent> Delivered()
    {
        EvtDispatch();
        return Take();
    }
    // The events waiting on the two channels, in order, left in the queue.
    std::vector<TRecEvent> Queued() const
    {
        std::vector<TRecEvent> R;
        for (const tMessageEP &M : EvtQueueItems())
            if (M.hServerEP == BufSrv || M.hServerEP == WndSrv)
                R.push_back({M.EventID, M.nPrm1, M.nPrm2, M.nPrm3, M.nPrm4, M.fPrm5, M.fPrm6,
                             M.hServerEP == WndSrv});
        return R;
    }

    intptr_t BufSrv = -1;
    intptr_t WndSrv = -1;
    bool Answer = true; // what the clients return
    std::vector<TRecEvent> Log;

private:
    static TEventRecorder *&Current()
    {
        static TEventRecorder *R = nullptr;
        return R;
    }

    static void AddClient(intptr_t Server, bool Window)
    {
        const QString Name = QStringLiteral("TestRecorder");
        if (EvtFindClient(Server, Name) >= 0)
            return;
        EvtRegisterClient(Server, Name,
                          [Window](intptr_t Id, intptr_t P1, intptr_t P2, intptr_t P3, intptr_t P4,
                                   double F5, double F6, uint32_t) {
                              TEventRecorder *R = Current();
                              if (!R || (Window && !R->FOptions.RecordWindow))
                                  return true;
                              if (R->FOptions.RecordDispatched || !EvtIsDispatchBusy())
                                  R->Log.push_back({Id, P1, P2, P3, P4, F5, F6, Window});
                              return R->Answer;
                          });
    }

    TOptions FOptions;
};

} // namespace testutil
