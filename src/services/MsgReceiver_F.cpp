/*
 * Routes posted notifications to the hooks of registered clients through one shared QObject.
 * PropEditorMsgRcvrNeeded supplies the receiver, AddClient hands out an id, and the setters store
 * hooks and queue items under that id. When a message arrives, event turns its LParam back into
 * the id and picks the handler, which takes the oldest item and calls the hook. Hooks may call
 * back into the receiver, even to unregister the last client, so record pointers are not used
 * after a hook call and deletion is deferred during a delivery.
 */
#include "services/MsgReceiver_F.h"

#include "platform/Messages.h"

#include <utility>

// The QPointer turns null by itself when the receiver is destroyed by other means than
// UnregClient.
QPointer<TPropEditorMsgRcvrForm> PropEditorMsgRcvrForm;

TPropEditorMsgRcvrForm *PropEditorMsgRcvrNeeded()
{
    if (!PropEditorMsgRcvrForm)
        PropEditorMsgRcvrForm = new TPropEditorMsgRcvrForm();
    return PropEditorMsgRcvrForm;
}

TPropEditorMsgRcvrForm::TPropEditorMsgRcvrForm()
{
    setObjectName(QStringLiteral("PropEditorMsgRcvrForm"));
}

TPropEditorMsgRcvrForm::~TPropEditorMsgRcvrForm() = default;

// Slots freed by UnregClient are not reused, so an id stays bound to its client while others are
// registered: with ids 0, 1 and 2 given out and 1 released, the next id is 3.
int32_t TPropEditorMsgRcvrForm::AddClient()
{
    TMsgClient C;
    C.InUse = true;
    MsgClients.push_back(C);
    return static_cast<int32_t>(MsgClients.size()) - 1;
}

void TPropEditorMsgRcvrForm::UnregClient(int32_t ClientID)
{
    // Assigning a fresh record resets InUse and drops hooks and queues, but keeps the slot so that
    // the ids behind it do not shift.
    if (TMsgClient *C = Client(ClientID))
        *C = TMsgClient();
    for (const TMsgClient &C : MsgClients)
        if (C.InUse)
            return;
    // With the table empty, messages that still arrive before a deferred deletion find no client
    // and do nothing.
    MsgClients.clear();
    // Cleared now rather than on destruction: under deleteLater the object lives on for a while,
    // and PropEditorMsgRcvrNeeded must make a new receiver instead of returning this one.
    if (PropEditorMsgRcvrForm == this)
        PropEditorMsgRcvrForm = nullptr;
    // A hook being called may have destroyed the last grid.
    if (FDelivering > 0)
        deleteLater();
    else
        delete this;
}

// The pointer goes into the vector's storage, so it holds only until AddClient grows the table or
// UnregClient clears it. Look the id up again after anything that may do either.
TMsgClient *TPropEditorMsgRcvrForm::Client(int32_t ClientID)
{
    if (ClientID < 0 || ClientID >= ClientCount() || !MsgClients[size_t(ClientID)].InUse)
        return nullptr;
    return &MsgClients[size_t(ClientID)];
}

const TMsgClient *TPropEditorMsgRcvrForm::Client(int32_t ClientID) const
{
    // Casting const away is sound here because the other overload only reads; it is non-const just
    // for the pointer it returns.
    return const_cast<TPropEditorMsgRcvrForm *>(this)->Client(ClientID);
}

std::shared_ptr<IOnValueChange> TPropEditorMsgRcvrForm::GetUserOnValueChange(int32_t ClientID) const
{
    const TMsgClient *C = Client(ClientID);
    // The caller gets its own shared reference, which keeps the hook alive even if the client is
    // unregistered meanwhile.
    return C ? C->FUserOnValueChange : nullptr;
}

void TPropEditorMsgRcvrForm::SetUserOnValueChange(int32_t ClientID, const std::shared_ptr<IOnValueChange> &Value)
{
    if (TMsgClient *C = Client(ClientID))
        C->FUserOnValueChange = Value;
}

std::shared_ptr<IOnGroupStateChange> TPropEditorMsgRcvrForm::GetUserOnGroupStateChange(int32_t ClientID) const
{
    const TMsgClient *C = Client(ClientID);
    return C ? C->FUserOnGroupStateChange : nullptr;
}

void TPropEditorMsgRcvrForm::SetUserOnGroupStateChange(int32_t ClientID,
                                                       const std::shared_ptr<IOnGroupStateChange> &Value)
{
    if (TMsgClient *C = Client(ClientID))
        C->FUserOnGroupStateChange = Value;
}

namespace {
// The oldest pending item, or an empty one.
template <class T> T RcvrFront(const std::deque<T> *Q)
{
    return Q && !Q->empty() ? Q->front() : T();
}

// Queues V behind the pending items; an empty V drops them all.
template <class T> void RcvrQueue(std::deque<T> *Q, const T &V, bool Empty)
{
    // A null queue is how the setters pass on an id that is not in use.
    if (!Q)
        return;
    // The caller works out Empty, since the test differs by type: a null pointer for variables,
    // isEmpty for strings. Queueing A, then B, leaves A at the front; an empty value after that
    // removes both.
    if (Empty)
        Q->clear();
    else
        Q->push_back(V);
}
} // namespace

PVariable TPropEditorMsgRcvrForm::GetBeforeVar(int32_t ClientID) const
{
    const TMsgClient *C = Client(ClientID);
    return RcvrFront(C ? &C->FBeforeVar : nullptr);
}

void TPropEditorMsgRcvrForm::SetBeforeVar(int32_t ClientID, const PVariable &Value)
{
    TMsgClient *C = Client(ClientID);
    RcvrQueue(C ? &C->FBeforeVar : nullptr, Value, !Value);
}

PVariable TPropEditorMsgRcvrForm::GetAfterVar(int32_t ClientID) const
{
    const TMsgClient *C = Client(ClientID);
    return RcvrFront(C ? &C->FAfterVar : nullptr);
}

void TPropEditorMsgRcvrForm::SetAfterVar(int32_t ClientID, const PVariable &Value)
{
    TMsgClient *C = Client(ClientID);
    RcvrQueue(C ? &C->FAfterVar : nullptr, Value, !Value);
}

QString TPropEditorMsgRcvrForm::GetGroupOpen(int32_t ClientID) const
{
    const TMsgClient *C = Client(ClientID);
    return RcvrFront(C ? &C->FGroupOpen : nullptr);
}

void TPropEditorMsgRcvrForm::SetGroupOpen(int32_t ClientID, const QString &Value)
{
    TMsgClient *C = Client(ClientID);
    RcvrQueue(C ? &C->FGroupOpen : nullptr, Value, Value.isEmpty());
}

QString TPropEditorMsgRcvrForm::GetGroupClose(int32_t ClientID) const
{
    const TMsgClient *C = Client(ClientID);
    return RcvrFront(C ? &C->FGroupClose : nullptr);
}

void TPropEditorMsgRcvrForm::SetGroupClose(int32_t ClientID, const QString &Value)
{
    TMsgClient *C = Client(ClientID);
    RcvrQueue(C ? &C->FGroupClose : nullptr, Value, Value.isEmpty());
}

namespace {
// Holds the receiver's delivery count up while a hook runs.
struct TRcvrDelivery {
    // The count is held by reference, so the receiver must outlive the guard. That is why
    // UnregClient does not delete at once while the count is above zero.
    explicit TRcvrDelivery(int32_t &Count) : FCount(Count) { ++FCount; }
    ~TRcvrDelivery() { --FCount; }
    int32_t &FCount;
};
} // namespace

namespace {
// The oldest pending item, taken out.
template <class T> T RcvrTakeFront(std::deque<T> &Q)
{
    // Q must not be empty, as front and pop_front are undefined then; the handlers check this
    // first.
    T V = std::move(Q.front());
    Q.pop_front();
    return V;
}
} // namespace

// Each handler takes its pending item out before the call, so it is gone
// even when the hook throws. The hook is held for the call: a hook that
// unregisters its client does not pull itself away.
void TPropEditorMsgRcvrForm::EMBeforeValueChange(int32_t ClientID)
{
    TMsgClient *C = Client(ClientID);
    // The queue can be empty although a message was posted, because a null passed to SetBeforeVar
    // drops the items but not the messages. All checks come before the take, so an item without a
    // hook stays queued.
    if (C == nullptr || C->FBeforeVar.empty() || !C->FUserOnValueChange)
        return;
    const PVariable Var = RcvrTakeFront(C->FBeforeVar);
    const std::shared_ptr<IOnValueChange> Hook = C->FUserOnValueChange;
    // C may dangle once the hook runs, since the hook can add or remove clients; only the local
    // copies are used from here on.
    Hook->BeforeValueChange(Var);
}

void TPropEditorMsgRcvrForm::EMAfterValueChange(int32_t ClientID)
{
    TMsgClient *C = Client(ClientID);
    if (C == nullptr || C->FAfterVar.empty() || !C->FUserOnValueChange)
        return;
    const PVariable Var = RcvrTakeFront(C->FAfterVar);
    const std::shared_ptr<IOnValueChange> Hook = C->FUserOnValueChange;
    Hook->AfterValueChange(Var);
}

void TPropEditorMsgRcvrForm::EMGroupOpen(int32_t ClientID)
{
    TMsgClient *C = Client(ClientID);
    if (C == nullptr || C->FGroupOpen.empty() || !C->FUserOnGroupStateChange)
        return;
    // Ident is a local value, so it stays valid for OpenGroup even if the hook unregisters the
    // client and its queue is cleared.
    const QString Ident = RcvrTakeFront(C->FGroupOpen);
    const std::shared_ptr<IOnGroupStateChange> Hook = C->FUserOnGroupStateChange;
    Hook->OpenGroup(Ident);
}

void TPropEditorMsgRcvrForm::EMGroupClose(int32_t ClientID)
{
    TMsgClient *C = Client(ClientID);
    if (C == nullptr || C->FGroupClose.empty() || !C->FUserOnGroupStateChange)
        return;
    const QString Ident = RcvrTakeFront(C->FGroupClose);
    const std::shared_ptr<IOnGroupStateChange> Hook = C->FUserOnGroupStateChange;
    Hook->CloseGroup(Ident);
}

bool TPropEditorMsgRcvrForm::event(QEvent *Event)
{
    // Events with a negative result go to QObject::event, which among other things carries out the
    // deletion requested by deleteLater.
    const int32_t Msg = PlatMessageOf(Event);
    if (Msg < 0)
        return QObject::event(Event);
    const auto *M = static_cast<const TWndMessageEvent *>(Event);
    // The range is checked before narrowing: 4294967296 would otherwise become 0 and reach client
    // 0. Such a message counts as handled and is dropped.
    if (M->LParam() < 0 || M->LParam() > INT32_MAX)
        return true;
    const auto Id = static_cast<int32_t>(M->LParam());
    // A count rather than a flag, because a hook that runs its own event loop can cause a nested
    // delivery: the count goes to 2 and back to 1, so the outer call still holds off deletion. The
    // destructor lowers it even when a hook throws.
    TRcvrDelivery Guard(FDelivering);
    switch (Msg) {
    case EM_BEFOREVALUECHANGE:
        EMBeforeValueChange(Id);
        return true;
    case EM_AFTERVALUECHANGE:
        EMAfterValueChange(Id);
        return true;
    case EM_GROUPOPEN:
        EMGroupOpen(Id);
        return true;
    case EM_GROUPCLOSE:
        EMGroupClose(Id);
        return true;
    default:
        return QObject::event(Event);
    }
}
