// The end of a run: every settings file into the settings folder, the
// shut-down in its order, and the restore point of the settings.
#include "app/Main_U.h"

#include "app/Config_U.h"
#include "app/ProgMain.h"
#include "app/Settings_U.h"
#include "core/Array_L.h"
#include "core/Config_H.h"
#include "core/Service_L.h"
#include "files/ImgFile_L.h"
#include "services/EventProc_L.h"
#include "services/Except_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/LastSession_L.h"
#include "services/Log_L.h"
#include "services/Mouse_L.h"
#include "services/Msg_L.h"
#include "services/WndFunc_L.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <memory>

// Stores, retires and brings back the program's settings. MainStoreSettingsFiles writes the files
// into the current settings folder or, for the defaults, into the restore-point folder, whose
// files it leaves read-only. MainCreateRestorePoint and MainRestoreDefaults copy whole trees
// between those two folders through CopyTree, in opposite directions. MainShutDown stores first
// and frees afterwards, so the settings are saved while the buffers, recent lists and session
// still exist. A failed store there is reported and does not stop the rest of the shut-down.
extern std::unique_ptr<TLastSession> MainSession;

// Each writer gets the target folder and the 1-based number of the active configuration, and runs
// after the built-in files are written. Empty entries are skipped.
std::vector<std::function<void(const QString &Folder, int32_t Number)>> MainExtraSettingsWriters;

namespace {

QString DefaultFolder() { return CfgFolderJoin(ProgSettingsRoot, QStringLiteral("pctv_Default")); }

// The list is complete before a caller changes anything, so removing or adding files does not
// disturb the iteration. Hidden and system files are included; the folders themselves are not
// listed.
QStringList FilesBelow(const QString &Folder)
{
    QStringList Files;
    QDirIterator It(Folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (It.hasNext())
        Files.append(It.next());
    return Files;
}

// Switching on clears write for owner, user, group and others, but switching off gives it back to
// owner and user only. A file with mode 0664 becomes 0444 and then 0644.
void SetReadOnly(const QString &File, bool On)
{
    QFile::Permissions P = QFile::permissions(File);
    const QFile::Permissions Write = QFile::WriteOwner | QFile::WriteUser;
    QFile::setPermissions(File, On ? (P & ~(Write | QFile::WriteGroup | QFile::WriteOther)) : (P | Write));
}

void SetAllReadOnly(const QString &Folder, bool On)
{
    for (const QString &F : FilesBelow(Folder))
        SetReadOnly(F, On);
}

// Copies every file below From to the same place below To; read-only copies
// with ReadOnly. False when any file could not be copied.
bool CopyTree(const QString &From, const QString &To, bool ReadOnly)
{
    bool Ok = true;
    const QDir Src(From);
    for (const QString &F : FilesBelow(From)) {
        // The path relative to From is kept: a file sub/a.xml below From lands at sub/a.xml below
        // To, and its folder is made first.
        const QString Dest = QDir(To).filePath(Src.relativeFilePath(F));
        QDir().mkpath(QFileInfo(Dest).absolutePath());
        // QFile::copy does not overwrite, so an existing destination has to go first, with its
        // write permission given back beforehand.
        if (QFileInfo::exists(Dest)) {
            SetReadOnly(Dest, false);
            QFile::remove(Dest);
        }
        if (!QFile::copy(F, Dest)) {
            // One failed file does not end the copying; the others are still tried and the result
            // tells of the failure.
            Ok = false;
            continue;
        }
        SetReadOnly(Dest, ReadOnly);
    }
    return Ok;
}

// A store that failed at the end of a run: logged and told, and the run
// goes on ending.
void ReportStoreFailure(std::exception_ptr E)
{
    // The text is taken once for both the log and the message; the log is used only if it has been
    // started.
    const QString Text = EvtExceptionText(E);
    if (Logger.Started())
        Logger.AddLineToLog(QStringLiteral("Settings were not stored: %1").arg(Text), 1, 0);
    MsgError({LngTranslate(QStringLiteral("<$Settings were not stored!$>")), Text});
}

} // namespace

bool MainStoreSettingsFiles(bool AsDefault)
{
    MouseSetHourGlass();
    const QString Folder = AsDefault ? DefaultFolder() : ProgSettingsFolder;
    // The restore point's files are kept read-only between stores, so they must be made writable
    // before they are overwritten below.
    if (AsDefault && QFileInfo(Folder).isDir())
        SetAllReadOnly(Folder, false);
    QDir().mkpath(Folder);
    bool Ok = ProgCanWriteFolder(Folder, false);
    if (!Ok) {
        MsgError({LngTranslate(QStringLiteral("<$You have not rights for store settings!$>"))});
    } else {
        // File numbers are 1-based while CfgActInd is 0-based: index 0 writes PCT_WND_1.xml.
        const int32_t N = CfgActInd + 1;
        try {
            CfgSaveAll(Folder);
            WndSavePlacements(Folder + QStringLiteral("PCT_WND_%1.xml").arg(N), WndActiveSlot);
            SettingsSave(Folder);
            for (const auto &Write : MainExtraSettingsWriters)
                if (Write)
                    Write(Folder, N);
        } catch (...) {
            // A failing writer must not leave the restore point writable or the hourglass showing,
            // so both are put back before the exception goes on to the caller.
            if (AsDefault)
                SetAllReadOnly(Folder, true);
            MouseSetDefault();
            throw;
        }
        if (AsDefault)
            SetAllReadOnly(Folder, true);
    }
    MouseSetDefault();
    return Ok;
}

void MainShutDown()
{
    // Set before anything is stored or freed, and not reset here.
    MainTimerGuard = true;
    // Without a settings folder the start-up never got far enough to have
    // anything to store.
    if (ProgSettingsFolder.isEmpty()) {
    } else if (!QFileInfo(ProgSettingsFolder).isDir() && !QDir().mkpath(ProgSettingsFolder)) {
        MsgError({LngTranslate(QStringLiteral("<$Can not create directory for store configuration!$>"))});
    } else {
        try {
            CfgStoreActive(true, false);
        } catch (...) {
            ReportStoreFailure(std::current_exception());
        }
    }
    // If the target is not a widget, Main is null and every visible top-level window is hidden.
    QWidget *Main = qobject_cast<QWidget *>(MainMsgTarget.data());
    for (QWidget *W : QApplication::topLevelWidgets())
        if (W != Main && W->isVisible())
            W->hide();
    // A separate try block, so that a failure of the configuration store above does not keep these
    // settings from being saved.
    try {
        SettingsSaveImgBuffDefaults();
        SettingsSaveToolProps();
        SettingsSaveFileDlg(ProgSettingsFolder);
    } catch (...) {
        ReportStoreFailure(std::current_exception());
    }
    MainFreePrintObject();
    ProgFreeBuffers();
    MainFreeRecentLists();
    ProgMonitorInd = 0;
    MainFreeBackdrops();
    if (MainSession) {
        // The session is stopped while its object still exists; only then is it destroyed.
        MainSession->StopSession();
        MainSession.reset();
    }
    ArrSwapPoolSave();
    ArrSwapInfoHook = nullptr;
    ImgFileClearRestoreData();
}

bool MainCreateRestorePoint()
{
    // The new restore point is complete before the old one goes.
    const QString Target = DefaultFolder();
    const QString Temp = CfgFolderJoin(ProgSettingsRoot, QStringLiteral("pctv_Default.new"));
    MouseSetHourGlass();
    // A leftover of an earlier attempt would mix its files into the new restore point.
    if (QFileInfo::exists(Temp)) {
        SetAllReadOnly(Temp, false);
        QDir(Temp).removeRecursively();
    }
    QDir().mkpath(Temp);
    const bool Copied = CopyTree(ProgSettingsFolder, Temp, true);
    bool Ok = false;
    if (Copied) {
        if (QFileInfo::exists(Target)) {
            SetAllReadOnly(Target, false);
            QDir(Target).removeRecursively();
        }
        // Both names end in a separator, which chopped(1) removes so that the rename gets plain
        // folder names.
        Ok = QDir().rename(Temp.chopped(1), Target.chopped(1));
    }
    if (!Ok) {
        SetAllReadOnly(Temp, false);
        QDir(Temp).removeRecursively();
        MsgError({LngTranslate(QStringLiteral("<$Default settings were not stored!$>"))});
    }
    MouseSetDefault();
    return Ok;
}

bool MainRestoreDefaults()
{
    const QString From = DefaultFolder();
    if (!QFileInfo(From).isDir()) {
        MsgError({LngTranslate(QStringLiteral("<$Restore point not exists.$>"))});
        return false;
    }
    MouseSetHourGlass();
    // A restore point without files is refused before the current settings folder is switched.
    if (FilesBelow(From).isEmpty()) {
        MouseSetDefault();
        MsgError({LngTranslate(QStringLiteral("<$Default settings are not exist.$>"))});
        return false;
    }
    ProgSettingsFolder = CfgMakeSettingsFolder(ProgSettingsRoot);
    QDir().mkpath(ProgSettingsFolder);
    // The copies are made writable, although their sources are read-only, so that later stores can
    // overwrite them.
    CopyTree(From, ProgSettingsFolder, false);
    // The active configuration index is kept across the load, so the user stays on the same
    // configuration number.
    const int32_t Act = CfgActInd;
    SettingsLoad(ProgSettingsFolder);
    CfgActInd = Act;
    // The older PCT_WND.CFG is read only when no placements could be loaded from the numbered XML
    // files.
    if (!WndLoadPlacements(ProgSettingsFolder + QStringLiteral("PCT_WND_%d.xml")))
        WndReadLegacyPlacements(ProgSettingsFolder + QStringLiteral("PCT_WND.CFG"));
    if (CfgLoadAll(ProgSettingsFolder)) {
        CfgFillBox();
        CfgApply(CfgActInd);
    }
    MainSyncSettingsViewChecks();
    ProgServiceView = false;
    WndPostToAll(MainMsgBroadcast, 10, 0);
    MouseSetDefault();
    return true;
}
