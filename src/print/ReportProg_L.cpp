/*
 * Starts the separate report program from the folder the hook supplies; the other entry points all
 * go through ReportProgStartEx.
 */
#include "print/ReportProg_L.h"

#include "core/Service_L.h"

std::function<QString()> ReportProgFolderHook;

bool ReportProgStartEx(intptr_t &hWnd)
{
    // Zeroed first, so the caller has a defined handle even when no folder is known.
    hWnd = 0;
    const QString Folder = ReportProgFolderHook ? ReportProgFolderHook() : QString();
    if (Folder.isEmpty())
        return false;
    return ProcessStartAndActivate(Folder + QString::fromLatin1(ReportProgExeName), QString::fromLatin1(ReportProgTitle),
                                   QString(), hWnd);
}

bool ReportProgStart()
{
    intptr_t W = 0;
    return ReportProgStartEx(W);
}

bool ReportProgPostMessage(int32_t Msg, intptr_t WParam, intptr_t LParam)
{
    Q_UNUSED(Msg);
    Q_UNUSED(WParam);
    Q_UNUSED(LParam);
    intptr_t W = 0;
    ReportProgStartEx(W);
    return false;
}
