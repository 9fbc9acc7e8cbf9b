/*
 * Holds back a widget's signals by noting its blocked flag on a shared list and then blocking it;
 * the unlock takes the newest note for that widget off the list and sets the flag back to it. The
 * list is made at the first lock and deleted once empty. Nested locks therefore unwind in reverse,
 * and the outermost unlock restores the flag the widget began with. The list has no mutex and
 * widgets belong to the GUI thread, so call these functions there.
 */
#include "services/LockChangeCtrl_L.h"

#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QAbstractSlider>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

tListCtrlItems *CtrlLockStore = nullptr;

void tListCtrlItems::StoreProc(QObject *Control, bool Blocked) { FListLock.push_back({Control, Blocked}); }

bool tListCtrlItems::ReStoreProc(QObject *Control, bool &Blocked)
{
    // Entries of controls that are gone are of no use any more.
    std::erase_if(FListLock, [](const tLockCtrlItem &I) { return I.FControl.isNull(); });
    for (auto It = FListLock.rbegin(); It != FListLock.rend(); ++It)
        if (It->FControl == Control) {
            Blocked = It->FBlocked;
            // A reverse iterator's base lies one past its element, so one further step gives the
            // forward iterator that erase needs.
            FListLock.erase(std::next(It).base());
            return true;
        }
    return false;
}

bool CtrlLockHandles(const QWidget *Control)
{
    return qobject_cast<const QAbstractItemView *>(Control) || qobject_cast<const QCheckBox *>(Control) ||
           qobject_cast<const QLineEdit *>(Control) || qobject_cast<const QAbstractSpinBox *>(Control) ||
           qobject_cast<const QComboBox *>(Control) || qobject_cast<const QAbstractSlider *>(Control);
}

namespace {
void FreeStoreWhenEmpty()
{
    if (CtrlLockStore && CtrlLockStore->IsEmpty()) {
        delete CtrlLockStore;
        CtrlLockStore = nullptr;
    }
}
} // namespace

void CtrlLockChange(QWidget *Control)
{
    if (!Control || !CtrlLockHandles(Control))
        return;
    if (!CtrlLockStore)
        CtrlLockStore = new tListCtrlItems();
    CtrlLockStore->StoreProc(Control, Control->signalsBlocked());
    Control->blockSignals(true);
    // A view's selection model signals on its own.
    if (auto *View = qobject_cast<QAbstractItemView *>(Control); View && View->selectionModel()) {
        // The model's flag is noted separately because it may already have been blocked when the
        // view was not.
        CtrlLockStore->StoreProc(View->selectionModel(), View->selectionModel()->signalsBlocked());
        View->selectionModel()->blockSignals(true);
    }
}

void CtrlUnlockChange(QWidget *Control)
{
    if (Control && CtrlLockStore && CtrlLockHandles(Control)) {
        bool Blocked = false;
        if (auto *View = qobject_cast<QAbstractItemView *>(Control); View && View->selectionModel())
            if (CtrlLockStore->ReStoreProc(View->selectionModel(), Blocked))
                View->selectionModel()->blockSignals(Blocked);
        if (CtrlLockStore->ReStoreProc(Control, Blocked))
            Control->blockSignals(Blocked);
    }
    FreeStoreWhenEmpty();
}

void CtrlLockDone()
{
    delete CtrlLockStore;
    CtrlLockStore = nullptr;
}
