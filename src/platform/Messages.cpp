/*
 * Carries numbered window messages through Qt's event system, either queued or delivered at once.
 * Both senders check target and number, then wrap the message in a TWndMessageEvent, which
 * receivers recognise by its class.
 */
#include "platform/Messages.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>

namespace {
bool ValidMessage(int32_t Msg)
{
    return Msg >= 0 && Msg <= PlatMessageMax;
}
} // namespace

TWndMessageEvent::TWndMessageEvent(int32_t Msg, int64_t WParam, int64_t LParam)
    : QEvent(PlatMessageType(Msg)), FMsg(Msg), FWParam(WParam), FLParam(LParam)
{
}

QEvent::Type PlatMessageType(int32_t Msg)
{
    return QEvent::Type(QEvent::User + Msg);
}

int32_t PlatMessageOf(const QEvent *Event)
{
    if (Event == nullptr || Event->type() < QEvent::User || Event->type() > QEvent::MaxUser)
        return -1;
    // Other user events of the program are not window messages.
    if (const auto *M = dynamic_cast<const TWndMessageEvent *>(Event))
        return M->Msg();
    return -1;
}

bool PlatIsMessage(const QEvent *Event, int32_t Msg)
{
    // Without the range check a Msg of -1 would match every event that is not a window message.
    return ValidMessage(Msg) && PlatMessageOf(Event) == Msg;
}

bool PlatPostMessage(QObject *Target, int32_t Msg, int64_t WParam, int64_t LParam)
{
    if (Target == nullptr || !ValidMessage(Msg))
        return false;
    // The event queue takes ownership and deletes the event after delivery, so it must come from
    // the heap.
    QCoreApplication::postEvent(Target, new TWndMessageEvent(Msg, WParam, LParam));
    return true;
}

bool PlatSendMessage(QObject *Target, int32_t Msg, int64_t WParam, int64_t LParam)
{
    if (Target == nullptr || !ValidMessage(Msg))
        return false;
    // sendEvent does not take ownership and returns after handling, so a local event is enough.
    TWndMessageEvent E(Msg, WParam, LParam);
    return QCoreApplication::sendEvent(Target, &E);
}
