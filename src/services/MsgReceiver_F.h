#pragma once
// The one hidden receiver through which every property grid tells its client
// of value changes and of groups the user opened or closed: the grid stores
// what is pending in its client record and posts a message; the receiver
// calls the client's hook when the message arrives. A client id is an index
// into the record table. Main thread only.
#include "services/VariableMain.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <deque>
#include <vector>

// Message numbers, WParam 0, LParam the client id.
constexpr int32_t EM_BEFOREVALUECHANGE = 1677;
constexpr int32_t EM_AFTERVALUECHANGE = 1678;
constexpr int32_t EM_GROUPOPEN = 1680;
constexpr int32_t EM_GROUPCLOSE = 1681;

// Pending items queue up, one per posted message, so changes made faster
// than the messages are handled are all told, in the order they were made.
struct TMsgClient {
    bool InUse = false;
    std::shared_ptr<IOnValueChange> FUserOnValueChange;
    std::shared_ptr<IOnGroupStateChange> FUserOnGroupStateChange;
    std::deque<PVariable> FBeforeVar;
    std::deque<PVariable> FAfterVar;
    std::deque<QString> FGroupOpen;
    std::deque<QString> FGroupClose;
};

class TPropEditorMsgRcvrForm : public QObject {
public:
    TPropEditorMsgRcvrForm();
    ~TPropEditorMsgRcvrForm() override;

    int32_t AddClient();
    // The record is cleared, hooks and pending calls with it, so nothing of a
    // gone grid's client is ever called. The last one frees the receiver.
    void UnregClient(int32_t ClientID);

    // Null (or empty) for an id not in use; setters ignore such ids. A getter
    // answers the oldest pending item; a setter queues one behind the others
    // (null or empty drops them all).
    std::shared_ptr<IOnValueChange> GetUserOnValueChange(int32_t ClientID) const;
    void SetUserOnValueChange(int32_t ClientID, const std::shared_ptr<IOnValueChange> &Value);
    std::shared_ptr<IOnGroupStateChange> GetUserOnGroupStateChange(int32_t ClientID) const;
    void SetUserOnGroupStateChange(int32_t ClientID, const std::shared_ptr<IOnGroupStateChange> &Value);
    PVariable GetBeforeVar(int32_t ClientID) const;
    void SetBeforeVar(int32_t ClientID, const PVariable &Value);
    PVariable GetAfterVar(int32_t ClientID) const;
    void SetAfterVar(int32_t ClientID, const PVariable &Value);
    QString GetGroupOpen(int32_t ClientID) const;
    void SetGroupOpen(int32_t ClientID, const QString &Value);
    QString GetGroupClose(int32_t ClientID) const;
    void SetGroupClose(int32_t ClientID, const QString &Value);

    int32_t ClientCount() const { return static_cast<int32_t>(MsgClients.size()); }

protected:
    bool event(QEvent *Event) override;

private:
    TMsgClient *Client(int32_t ClientID);
    const TMsgClient *Client(int32_t ClientID) const;
    void EMBeforeValueChange(int32_t ClientID);
    void EMAfterValueChange(int32_t ClientID);
    void EMGroupOpen(int32_t ClientID);
    void EMGroupClose(int32_t ClientID);

    std::vector<TMsgClient> MsgClients;
    int32_t FDelivering = 0;
};

// The receiver while any grid is registered, else null.
extern QPointer<TPropEditorMsgRcvrForm> PropEditorMsgRcvrForm;
// The receiver, made when there is none.
TPropEditorMsgRcvrForm *PropEditorMsgRcvrNeeded();
