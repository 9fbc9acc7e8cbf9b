#pragma once
// The wait panel shown while the main thread is busy, as procedures; the form
// is in WaitMsg_F.h.
#include <QtCore/QString>

// Creates the panel when it does not exist, sets the message, shows it and
// paints it at once.
void ShowWaitMsg(const QString &stWaitMessage);
void HideWaitMsg();
// True after the user clicked Cancel since the panel was last shown.
bool WaitMsgNeedCancel();
void WaitMsgDone();
