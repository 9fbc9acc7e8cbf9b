/*
 * Turns changes of a watched folder into a callback. The watcher posts WM_DEVICECHANGE to the
 * form, event() hands it to OnDeviceChange, and that calls HookDeviceChangeProc if one is set.
 */
#include "services/HookSysMsg_F.h"

#include "platform/Messages.h"

#include <QtCore/QFileSystemWatcher>

std::function<void(int32_t)> HookDeviceChangeProc;
QPointer<THookSysMsgForm> HookSysMsgForm;

THookSysMsgForm::THookSysMsgForm(const QString &DevFolder)
{
    setObjectName(QStringLiteral("HookSysMsgForm"));
    setWindowTitle(QStringLiteral("HookSysMsg"));
    if (!DevFolder.isEmpty()) {
        FWatcher = new QFileSystemWatcher(this);
        FWatcher->addPath(DevFolder);
        connect(FWatcher, &QFileSystemWatcher::directoryChanged, this,
                [this] { PlatPostMessage(this, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0); });
    }
}

void THookSysMsgForm::OnDeviceChange(int64_t WParam)
{
    // Other values of the message are dropped, yet event() still reports it as handled.
    if (WParam == DBT_DEVNODES_CHANGED && HookDeviceChangeProc)
        HookDeviceChangeProc(0);
}

bool THookSysMsgForm::event(QEvent *Event)
{
    if (PlatIsMessage(Event, WM_DEVICECHANGE)) {
        OnDeviceChange(static_cast<TWndMessageEvent *>(Event)->WParam());
        return true;
    }
    return QWidget::event(Event);
}

void HookSysMsgInit()
{
    if (!HookSysMsgForm)
        HookSysMsgForm = new THookSysMsgForm();
}

void HookSysMsgDone()
{
    // The watcher is a child of the form and goes with it, so no folder change is noticed after
    // this.
    delete HookSysMsgForm.data();
    HookDeviceChangeProc = nullptr;
}
