/*
 * Starts the services one after another and ends them again, each through free functions of its
 * own. ServicesDone is not a plain mirror of ServicesInit: the desktop, plug-ins, control locks,
 * wait messages, progress bars, data module and text extents are ended here without a start call
 * here, and the system message hook goes early. Logging starts before the translator and ends
 * after it, because the translator's messages are passed to it.
 */
#include "services/ServicesInit.h"

#include "services/ChmHelp_L.h"
#include "services/DataModule.h"
#include "services/EventProc_L.h"
#include "services/Except_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/LockChangeCtrl_L.h"
#include "services/Log_L.h"
#include "services/MailLog_H.h"
#include "services/Mouse_L.h"
#include "services/PluginMngr_L.h"
#include "services/Stack_L.h"
#include "services/HookSysMsg_F.h"
#include "services/Desktop_F.h"
#include "services/PrgrsBar_L.h"
#include "services/ScaleFormUtils_L.h"
#include "services/Service_L_Ctrl.h"
#include "services/TEM_H.h"
#include "services/TextExtent_L.h"
#include "services/WaitMsg_L.h"
#include "services/WndFunc_L.h"

void ServicesInit()
{
    TEMInit();
    StackInit();
    HookSysMsgInit();
    LogInit();
    EvtInit();
    LngInit();
    // The lambda captures nothing and reaches the global Logger at each call, so it is set only
    // once LogInit has run.
    LngLogHook = [](const QString &Msg) { Logger.AddLineToLog(Msg, LogLineType::Warning, 0); };
    MouseInit();
    ExceptInit();
    HelpInstall();
    ScaleInit();
    WndInit();
    SvcCtrlInit();
}

void ServicesDone()
{
    DesktopDone();
    HookSysMsgDone();
    PluginDone();
    StackDone();
    CtrlLockDone();
    WaitMsgDone();
    PrgrsDone();
    DataModDone();
    SvcCtrlDone();
    WndDone();
    TextExtentDone();
    ScaleDone();
    HelpUninstall();
    ExceptDone();
    MouseDone();
    // Cut before LngDone and LogDone, so that no late message of the translator reaches a log that
    // has ended.
    LngLogHook = nullptr;
    LngDone();
    EvtDone();
    LogDone();
    TEMDone();
}
