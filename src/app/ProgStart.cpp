// The start of the program before any form exists: the monitor parameter,
// the folders it writes to, the global settings and the language.
#include "app/ProgMain.h"

#include "app/Config_U.h"
#include "app/Main_U.h"
#include "app/Settings_U.h"
#include "core/Array_L.h"
#include "core/Config_H.h"
#include "core/Service_L.h"
#include "platform/FormatSettings.h"
#include "platform/SpecialFolders.h"
#include "services/About_F.h"
#include "services/ChmHelp_L.h"
#include "services/Except_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/ProgVersion_L.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <algorithm>

int32_t ProgMonitorInd = -1;
QString ProgExeFileName;
QString ProgExeFolder;
TDateTime ProgStartTime = 0;
std::function<void(const QString &Text)> ProgErrorBoxHook;

namespace {

void ProgShowError(const QString &Text)
{
    if (ProgErrorBoxHook)
        ProgErrorBoxHook(Text);
}

QString ProgSub(const QString &Folder, const char *Sub)
{
    return CfgFolderJoin(Folder, QString::fromLatin1(Sub));
}

// The folder can take the settings: writable, with "pctv_Settings/Pictora.xml".
bool ProgHoldsSettings(const QString &Folder)
{
    // The file name is appended without a separator, so the joined folder path has to end with a
    // slash.
    const QString Settings = ProgSub(Folder, CfgSettingsSubFolder);
    // The right to write is asked silently, because a folder that fails here is only one candidate
    // and the caller goes on to the next.
    return ProgCanWriteFolder(Folder, false) && QFileInfo(Settings).isDir() &&
           QFileInfo::exists(Settings + QLatin1String(SettingsFileName));
}

} // namespace

// The last switch wins even when its number is unreadable: "/mon:1" followed by "/mon:x" gives -1.
// With a MonitorCount of 2, "/mon:5" gives 2 and "/mon:-7" gives -1.
int32_t ProgParseMonitor(const QStringList &Args, int32_t MonitorCount)
{
    int32_t Ind = -1;
    bool Seen = false;
    for (const QString &A : Args) {
        // Only a parameter that is the switch itself: a path may hold "/mon:" too.
        if (!A.startsWith(QLatin1String("/mon:")))
            continue;
        bool Ok = false;
        const int32_t V = A.mid(5).toInt(&Ok);
        Ind = Ok ? V : -1;
        Seen = true;
    }
    if (!Seen)
        return -1;
    // std::clamp needs a lower bound that is not above the upper one, so a count below -1 is
    // raised to -1 first.
    return std::clamp(Ind, -1, std::max(MonitorCount, -1));
}

bool ProgForceFolder(const QString &Folder)
{
    // An empty name is refused before Qt sees it and is reported like a folder that could not be
    // made.
    if (!Folder.isEmpty() && (QFileInfo(Folder).isDir() || QDir().mkpath(Folder)))
        return true;
    ProgShowError(QStringLiteral("Pictora has failed to create folder %1.").arg(Folder));
    return false;
}

bool ProgCanWriteFolder(const QString &Folder, bool Ask)
{
    // The folder must exist already. SvcCanWriteFolder is asked only when the rights do not
    // include writing data, and either answer is enough.
    bool Ok = QFileInfo(Folder).isDir() &&
              ((SvcGetFolderRights(Folder) & SvcRightWriteData) != 0 || SvcCanWriteFolder(Folder));
    if (!Ok && Ask)
        ProgShowError(ProgWritePermissionText(Folder));
    return Ok;
}

QString ProgWritePermissionText(const QString &Folder)
{
    return QStringLiteral("You have not WRITE PERMISSIONS for folder\r\"%1.\"\rThey are needed for Pictora.\r"
                          "Program will be closed.\r\rPlease contact your administrator!")
        .arg(Folder);
}

// The steps build on each other: the data folder is needed to choose the settings root, the logs
// go below that root and the swap folder goes below the data folder. ProgExeFolder must be set
// before the call. The first step that fails ends the function, and folders made until then stay.
int32_t ProgPrepareFolders(const TProgStartPlaces &Places)
{
    if (!ProgCanWriteFolder(Places.CommonAppData, true))
        return 30;
    ProgDataFolder = CfgMakeDataFolder(Places.CommonAppData);
    if (!ProgForceFolder(ProgDataFolder))
        return 40;
    ProgSettingsRoot.clear();
    // The data folder goes first. The program's own folder is taken only when it is writable and
    // already holds a settings file.
    if (ProgHoldsSettings(ProgDataFolder))
        ProgSettingsRoot = ProgDataFolder;
    else if (ProgHoldsSettings(ProgExeFolder))
        ProgSettingsRoot = ProgExeFolder;
    if (ProgSettingsRoot.isEmpty()) {
        // Neither folder holds settings, as on a first start, so the data folder is used. Its
        // write permission is tested again, this time with a message for the user.
        ProgSettingsRoot = ProgDataFolder;
        if (!ProgCanWriteFolder(ProgSettingsRoot, true))
            return 41;
    }
    ProgDocFolder = CfgMakeDocFolder(Places.Documents);
    ProgSettingsFolder = CfgMakeSettingsFolder(ProgSettingsRoot);
    // A failure here is told to the user but does not end the start, unlike the log and swap
    // folders below.
    ProgForceFolder(ProgSettingsFolder);
    const QString Logs = ProgSub(ProgSettingsRoot, "Logs/");
    if (!ProgForceFolder(Logs))
        return 50;
    if (!ProgCanWriteFolder(Logs, true))
        return 51;
    const QString Swap = ProgSub(ProgDataFolder, "Swap/");
    // A folder under one of the older names becomes the swap folder, but only while no swap folder
    // exists. If both are present, "Cashe/" is renamed and "Cache/" then stays where it is. When
    // no rename succeeds, the next step makes an empty folder.
    for (const char *Old : {"Cashe/", "Cache/"}) {
        const QString From = ProgSub(ProgDataFolder, Old);
        if (QFileInfo(From).isDir() && !QFileInfo::exists(Swap))
            QDir().rename(From.chopped(1), Swap.chopped(1));
    }
    if (!ProgForceFolder(Swap))
        return 60;
    if (!ProgCanWriteFolder(Swap, true))
        return 61;
    SvcAddFileAttributes(Swap, SvcAttrReadOnly | SvcAttrHidden | SvcAttrSystem);
    // The pool is loaded and purged, in this order, only when the array layer accepts the folder.
    // A refusal does not fail the start.
    if (ArrSetSwapFolder(Swap)) {
        ArrSwapPoolLoad();
        ArrSwapPoolPurge();
    }
    ProgStartTime = PlatNow();
    return 0;
}

int32_t ProgStartSteps(const QStringList &Args, int32_t MonitorCount, const TProgStartPlaces &Places)
{
    ProgMonitorInd = ProgParseMonitor(Args, MonitorCount);
    ProgIsStarting = true;
    HelpSystem.HelpFile = QStringLiteral("Pictora.chm");
    ProgExeFileName = Places.ExeFile;
    // What this start names is opened by the deferred start-up's 3236.
    ProgPendingCmdLine =
        MainJoinCmdLine(QStringList{Places.ExeFile} + MainPlainPathsAsFiles(Args, QDir::currentPath()));
    // Must be set before ProgPrepareFolders, which tries this folder as the settings root.
    ProgExeFolder = Places.ExeFile.isEmpty() ? QString() : CfgFolderJoin(QFileInfo(Places.ExeFile).absolutePath(), QString());
    ProgVersionNum = 1000;
    // Read the version now, not with the About form: what is written before
    // that form exists names the version too.
    TFileVersionInfo Info;
    if (SvcGetFileVersionInfo(QCoreApplication::applicationFilePath(), Info))
        AboutApplyVersion(&Info);
    // A failed folder step ends the start here, before the exception handlers, the settings and
    // the language are set up.
    if (const int32_t Code = ProgPrepareFolders(Places))
        return Code;
    ExceptInstallHandlers();
    // The log folder lies below the settings root, which is known only after the folders were
    // prepared.
    if (ExceptDialog)
        ExceptDialog->SimpleLog().SetLogFileDir(ProgSub(ProgSettingsRoot, "Logs/"));
    // Until the settings name the folder last used.
    FileDlgPathToImages = PlatGetSpecialFolder(TSpecialFolder::Pictures);
    ProgForceFolder(ProgSub(ProgDocFolder, "Gallery/"));
    SettingsLoad(ProgSettingsFolder);

    LngFilePattern = QStringLiteral("Pictora_%s.dic");
    LngDefaultFile = QStringLiteral("Pictora.dic");
    const QString LngFolder = ProgSub(ProgExeFolder, "Language/");
    LngLoadLanguages(LngFolder);
    const QString &Lang = ProgLanguage;
    // English needs no phrase file. The phrases are loaded by the last test, so the help file
    // changes only when they were really loaded: a language code "de" gives "Pictora de.chm". In
    // all other cases "Pictora.chm" stays.
    if (!Lang.isEmpty() && Lang.compare(QLatin1String("English"), Qt::CaseInsensitive) != 0 &&
        LngLanguageExists(Lang) && LngLoadPhrases(LngFolder, Lang)) {
        const QString Code = LngGetLanguageCode(Lang);
        if (!Code.isEmpty())
            HelpSystem.HelpFile = QStringLiteral("Pictora %1.chm").arg(Code);
    }
    CfgInitAll(-1);
    return 0;
}
