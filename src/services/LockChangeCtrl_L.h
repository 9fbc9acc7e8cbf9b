#pragma once
// Setting a control's state from code fires the same signals as the user's
// action. Bracketing the change with CtrlLockChange and CtrlUnlockChange
// keeps the control's signals back meanwhile: lock, change, unlock.
//
// Handled: list, table, tree and list views (and their item widgets), check
// boxes, line edits, spin boxes, combo boxes and sliders. Other controls (a
// radio button, a text editor) are left alone.
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <vector>

class QWidget;

// One control's signal state as it was before a lock.
struct tLockCtrlItem {
    QPointer<QObject> FControl;
    bool FBlocked = false;
};

// The kept states; exists only while at least one is kept.
class tListCtrlItems {
public:
    void StoreProc(QObject *Control, bool Blocked);
    // The state kept last for Control, removed; false when none is kept.
    bool ReStoreProc(QObject *Control, bool &Blocked);
    bool IsEmpty() const { return FListLock.empty(); }
    int Count() const { return int(FListLock.size()); }

private:
    std::vector<tLockCtrlItem> FListLock;
};

extern tListCtrlItems *CtrlLockStore;

// Whether Control is of a class the lock handles.
bool CtrlLockHandles(const QWidget *Control);
void CtrlLockChange(QWidget *Control);
// Gives back the state kept last for Control, so locks of one control nest;
// a control with nothing kept is left as it is.
void CtrlUnlockChange(QWidget *Control);
void CtrlLockDone();
