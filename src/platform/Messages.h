#pragma once
// The program's window messages as Qt events: message number N is the event
// type QEvent::User + N, carrying the two message parameters. A window handles
// a message in its event() (or an event filter) by testing PlatIsMessage.
#include <QtCore/QEvent>
#include <cstdint>

class QObject;

class TWndMessageEvent : public QEvent {
public:
    TWndMessageEvent(int32_t Msg, int64_t WParam, int64_t LParam);
    int32_t Msg() const { return FMsg; }
    int64_t WParam() const { return FWParam; }
    int64_t LParam() const { return FLParam; }

private:
    int32_t FMsg;
    int64_t FWParam;
    int64_t FLParam;
};

// Message numbers must keep the type below QEvent::MaxUser.
constexpr int32_t PlatMessageMax = QEvent::MaxUser - QEvent::User;

QEvent::Type PlatMessageType(int32_t Msg);
// The message number of a window-message event, -1 for any other event.
int32_t PlatMessageOf(const QEvent *Event);
bool PlatIsMessage(const QEvent *Event, int32_t Msg);

// Queues the message for Target; it is handled when the event loop reaches it.
// False for a null target or a number out of range.
bool PlatPostMessage(QObject *Target, int32_t Msg, int64_t WParam = 0, int64_t LParam = 0);
// Handles the message now; the result is what Target's event handling returned.
bool PlatSendMessage(QObject *Target, int32_t Msg, int64_t WParam = 0, int64_t LParam = 0);
