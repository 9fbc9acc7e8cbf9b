#pragma once
// Named event channels between the image code and the windows. Producers post
// events to a server; the main form's 10-ms timer delivers the queue to the
// server's clients. Everything here runs on the main thread and takes no locks.
#include "core/Events_H.h"

#include <QtCore/QString>

#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <vector>

// One event; plain values only.
struct tMessageEP {
    intptr_t hServerEP = 0;
    intptr_t EventID = 0;
    intptr_t nPrm1 = 0;
    intptr_t nPrm2 = 0;
    intptr_t nPrm3 = 0;
    intptr_t nPrm4 = 0;
    double fPrm5 = 0;
    double fPrm6 = 0;
    uint32_t dwTicket = 0; // millisecond tick of posting, or the caller's stamp
};
using tMsgBuffEP = std::vector<tMessageEP>;

// A client's callback; the server id is not passed.
using tEventFunc = std::function<bool(intptr_t EventID, intptr_t nPrm1, intptr_t nPrm2,
                                      intptr_t nPrm3, intptr_t nPrm4, double fPrm5,
                                      double fPrm6, uint32_t Ticket)>;
using tHelpFunc = std::function<QString(intptr_t EventID)>;
using TServerEventInfoFunc = std::function<QString(intptr_t EventID)>;

struct tClientEP {
    QString NameClientEP;
    tEventFunc EventFunc; // an empty callback is skipped
    std::vector<int32_t> PermitMsgEP;
    std::vector<int32_t> PostMsgEP;
};

// Bits of tServerEP::wPrmMask: a set bit makes that parameter part of an
// event's identity when queued events collapse. Bits 6-15 mean nothing.
enum : uint16_t {
    EvtMaskPrm1 = 0x01,
    EvtMaskPrm2 = 0x02,
    EvtMaskPrm3 = 0x04,
    EvtMaskPrm4 = 0x08,
    EvtMaskPrm5 = 0x10,
    EvtMaskPrm6 = 0x20,
};

struct tServerEP {
    QString NameServerEP;
    uint16_t wPrmMask = 0;
    // A deque, so that a callback registering clients never moves the
    // callback that is running.
    std::deque<tClientEP> ClientsEP;
    tHelpFunc HelpFunc;
    TServerEventInfoFunc EventInfoFunc;
    bool bIsServerBusy = false;
    std::vector<int32_t> ExcludeFilterEvent;
    std::vector<int32_t> IncludeFilterEvent; // empty: every event id passes
    bool bIsCollapseEventsEP = true;
};

// The program's servers and their one client.
inline const char *const EvtNameCommonServer = "COMMON_SERVER";
inline const char *const EvtNameBufferServer = "ImgBufferServer";
inline const char *const EvtNameWindowServer = "IMGWND_SERVER";
inline const char *const EvtNamePanoramaServer = "Panorama_ServerEP";
inline const char *const EvtNameFileFinderServer = "FileFinderEventServer";
inline const char *const EvtNameAppClient = "Pictora__View_App";
// The buffer and window servers collapse by nPrm1 and nPrm2.
inline constexpr uint16_t EvtMaskBufferWindow = EvtMaskPrm1 | EvtMaskPrm2;

inline constexpr int32_t EvtQueueMax = 64000;    // events that may wait
inline constexpr int32_t EvtTimerIntervalMs = 10; // the main form's delivery timer
inline constexpr int32_t EvtWaitDispatchTimeoutMs = 2000;

// Module start and end: EvtInit resets the unit to its start state, EvtDone
// releases the server table and both queues.
void EvtInit();
void EvtDone();
// Kept for the program's start-up sequence; they do nothing.
void EvtInitialize();
void EvtFinalize();

// Server ids are indexes into the server table; an invalid id gives false/-1.
intptr_t EvtFindServer(const QString &Name);
intptr_t EvtRegisterServer(const QString &Name);
bool EvtSetParamMask(intptr_t hServer, uint16_t Mask);
bool EvtSetExcludeFilter(intptr_t hServer, const std::vector<int32_t> &EventIDs);
bool EvtSetIncludeFilter(intptr_t hServer, const std::vector<int32_t> &EventIDs);
int32_t EvtFindClient(intptr_t hServer, const QString &Name);
int32_t EvtRegisterClient(intptr_t hServer, const QString &ClientName, tEventFunc Callback);
int32_t EvtRegisterClientByName(const QString &ServerName, const QString &ClientName,
                                tEventFunc Callback);

// Queues an event; a waiting event of the same server, event id and masked
// parameters is removed, so the new one stands at the end. Ticket 0 takes
// the current tick. False when refused (posting disabled, invalid server,
// filtered, EvtQueueMax events waiting).
bool EvtPost(intptr_t hServer, intptr_t EventID, intptr_t nPrm1 = 0, intptr_t nPrm2 = 0,
             intptr_t nPrm3 = 0, intptr_t nPrm4 = 0, double fPrm5 = 0, double fPrm6 = 0,
             uint32_t Ticket = 0);
// Calls every client now and returns the AND of their answers (false without
// clients). A server already inside a send refuses with false. A client's
// exception passes to the caller.
bool EvtSend(intptr_t hServer, intptr_t EventID, intptr_t nPrm1 = 0, intptr_t nPrm2 = 0,
             intptr_t nPrm3 = 0, intptr_t nPrm4 = 0, double fPrm5 = 0, double fPrm6 = 0,
             uint32_t Ticket = 0);

// The channels of an image buffer (BufferServerID, WindowServerID), with the
// buffer as nPrm1 and the image index as nPrm2.
struct tImgBuff;
bool EvtPostBuf(tImgBuff *Buff, TBufEvent EventID, intptr_t Index = 0, intptr_t nPrm3 = 0,
                intptr_t nPrm4 = 0, double fPrm5 = 0, double fPrm6 = 0);
bool EvtSendBuf(tImgBuff *Buff, TBufEvent EventID, intptr_t Index = 0, intptr_t nPrm3 = 0,
                intptr_t nPrm4 = 0, double fPrm5 = 0, double fPrm6 = 0);
bool EvtPostWnd(tImgBuff *Buff, TWndEvent EventID, intptr_t Index = 0, intptr_t nPrm3 = 0,
                intptr_t nPrm4 = 0, double fPrm5 = 0, double fPrm6 = 0);
bool EvtSendWnd(tImgBuff *Buff, TWndEvent EventID, intptr_t Index = 0, intptr_t nPrm3 = 0,
                intptr_t nPrm4 = 0, double fPrm5 = 0, double fPrm6 = 0);
// A buffer as an event parameter, and back in a receiver.
inline intptr_t EvtBufPrm(const tImgBuff *Buff) { return reinterpret_cast<intptr_t>(Buff); }
inline tImgBuff *EvtPrmBuf(intptr_t Prm) { return reinterpret_cast<tImgBuff *>(Prm); }
// Two 32-bit values as one parameter (the first in the low half), and back:
// a rectangle travels by value in two of them.
static_assert(sizeof(intptr_t) >= 8, "a parameter holds two 32-bit values");
inline intptr_t EvtPairPrm(int32_t Low, int32_t High)
{
    return static_cast<intptr_t>(uint64_t(uint32_t(Low)) | uint64_t(uint32_t(High)) << 32);
}
inline int32_t EvtPrmLow(intptr_t Prm) { return int32_t(uint32_t(uint64_t(Prm))); }
inline int32_t EvtPrmHigh(intptr_t Prm) { return int32_t(uint32_t(uint64_t(Prm) >> 32)); }

// Delivers the waiting events in order; the main form's timer calls it every
// EvtTimerIntervalMs. Events posted meanwhile wait for the next delivery.
// Each event leaves the queue before it is sent, and an exception of a client
// is reported through EvtExceptionHook and ends only that event's send, so
// nothing is delivered twice and nothing escapes into the timer handler.
void EvtDispatch();
// Runs TimerIdleHook until the next delivery has started. False when none
// started within TimeoutMs, or at once when called from inside a delivery
// (none can start there).
bool EvtWaitDispatch(int32_t TimeoutMs = EvtWaitDispatchTimeoutMs);
void EvtDisable();
void EvtEnable();

// Reports an exception that a client raised during a delivery. Empty: the
// report goes to the Qt warning log.
using TEvtExceptionHook = std::function<void(const tMessageEP &Msg, std::exception_ptr Error)>;
extern TEvtExceptionHook EvtExceptionHook;
// The message of an exception, for reports.
QString EvtExceptionText(std::exception_ptr Error);

// Read-only views of the unit state.
bool EvtIsPostingEnabled();
bool EvtIsDispatchBusy();
int32_t EvtServerCount();
const tServerEP *EvtGetServer(intptr_t hServer); // nullptr for an invalid id
int32_t EvtQueueCount();                          // events waiting for delivery
tMsgBuffEP EvtQueueItems();                       // the waiting events in order
