#pragma once
// System services of the program: start-up of the service library, file
// searches, ruler ticks and nice values, command-line and date-time texts.
#include "platform/FormatSettings.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>
#include <functional>

// Sets the program-wide values the library owns (the long time format
// "hh:nn:ss:zzz", so every time text carries milliseconds).
void ServiceInit();

// ---------------------------------------------------------------------------
// File search. All run on the calling thread and append to the list; none
// clears it. Folder paths end with "/" where the searches build them. Entries
// of each folder are taken in name order, case-insensitive.

// Called for each file found; answering false stops the search.
using TSvcFindCallback = std::function<bool(int32_t Index, const QString &Folder)>;

// The platform's file-mask matching: case-insensitive, "*" and "?" wildcards;
// a mask ending in ".*" also matches names without a dot ("*.*" matches every
// name) and one ending in "." matches only names without a dot.
bool SvcMatchesFileMask(const QString &Name, const QString &Mask);

// Every file below Folder as full paths, depth first; symbolic links (to files
// or folders) are skipped. False for a null list or a missing folder.
bool SvcFindFilesRecursive(const QString &Folder, QStringList *List);

// The files matching the file-name part of PathMask ("*.*" when it has none)
// in its folder, as paths relative to that folder. With Recurse, files of
// sub-folders (not followed through links) come before those of the folder
// holding them. Callback gets the running index from 0 and the folder being
// searched. False when the callback stopped the search.
bool SvcFindFilesByMask(const QString &PathMask, QStringList &List, bool Recurse,
                        const TSvcFindCallback &Callback = {});

// The files of the folder of FileName matching any mask of Masks (every file
// when Masks is null or empty), as paths relative to that folder or, with
// FullPath, as full paths. Callback gets the count of files found so far
// (from 1) and the path found. Linked folders are followed, each folder at
// most once. False when the callback stopped the search.
bool SvcFindFilesByMasks(const QString &FileName, const QStringList *Masks, QStringList *List,
                         bool Recurse, const TSvcFindCallback &Callback = {},
                         bool FullPath = false);

// ---------------------------------------------------------------------------
// Ruler ticks and nice values.

// The Index-th tick (from 0) above Min on a grid of 1, 2 or 5 units of a power
// of ten chosen from the width of the range. False when Min >= Max or the
// range is not finite.
bool SvcRulerTick(double Min, double Max, int32_t Index, double &Tick);

// How many consecutive ticks from Index 0 lie strictly between Min and Max.
int32_t SvcRulerTickCount(double Min, double Max);

// The nearest value to X among a power of ten, the next one, their halves and
// 2.5 times the power (1 for X < 1).
int64_t SvcNiceValue(int64_t X);

// ---------------------------------------------------------------------------
// Texts.

// Splits the next parameter off a zero-terminated command line: leading blanks,
// control characters and empty "" pairs are skipped, double quotes group text
// with blanks and are dropped. Returns the position just after the parameter.
const char16_t *SvcNextParam(const char16_t *Text, QString &Param);

// The date (short date format) and the time (long time format) of DateTime,
// or of the current moment when DateTime is 0, as ANSI texts.
void SvcDateTimeToStrs(TDateTime DateTime, QByteArray &DateText, QByteArray &TimeText);

// Ends the library: releases the report lines.
void ServiceDone();

// ---------------------------------------------------------------------------
// Folder access, user and registry services. None shows a message: failures
// are results (false, 0 or an empty string) unless noted.

// Access rights as the program has always counted them.
enum : uint32_t {
    SvcRightWriteData = 0x2,      // a file may be added to the folder
    SvcRightAllAccess = 0x1F01FF, // everything
};

// Relative ids of the built-in groups that SvcIsGroupMember knows.
enum : int32_t {
    SvcRidAdmins = 544,
    SvcRidUsers = 545,
    SvcRidGuests = 546,
    SvcRidPowerUsers = 547,
};

bool SvcIsWinNT();
// Whether the user belongs to the group standing in for the built-in group
// Rid. Administrators: effective uid 0 or member of "sudo" or "wheel"; Power
// Users: member of "adm"; Users: everyone; any other id: false.
bool SvcIsGroupMember(int32_t Rid);
bool SvcIsAdmin();
bool SvcIsPowerUser();
// The name of the effective user; empty when the user has no account entry.
QString SvcGetUserName();
// The names of the user's groups, primary group first (a group without a name
// as its number). False, with Groups untouched, when the user is unknown.
bool SvcGetUserGroups(QStringList &Groups);

// The user's effective rights on a folder: 0 for a missing folder or none;
// SvcRightAllAccess when the user may read, write and enter it; bit
// SvcRightWriteData only when files can be added.
uint32_t SvcGetFolderRights(const QString &Folder);
// Whether a file can be created in Folder: a file of a fresh unique name is
// created and removed again; no other file of the folder is touched.
bool SvcCanWriteFolder(const QString &Folder);
// True for an existing file or folder, false for a missing one.
bool SvcGrantEveryone(const QString &FileName);
bool SvcGrantEveryoneIfExists(const QString &FileName);

// The user's temporary folder, ending with "/".
QString SvcGetTempPath();
// The common application data and documents folders, without a final "/",
// created when missing.
QString SvcGetCommonAppDataFolder();
QString SvcGetDocumentsFolder();

// Attribute bits of SvcAddFileAttributes.
enum : uint32_t {
    SvcAttrReadOnly = 0x1,
    SvcAttrHidden = 0x2,
    SvcAttrSystem = 0x4,
};
// Adds attributes to a file or folder. Read-only takes the write permissions
// from a file; a folder stays writable (the read-only mark never kept files
// out of a folder). Hidden and system have no counterpart and change nothing.
// False for a missing path.
bool SvcAddFileAttributes(const QString &Path, uint32_t Attributes);

// The run record under the current user's key Key: value Name and the count
// Name + "Count" of writes of the same value in a row. A missing key or value
// reads as 0. A negative Name raises ERangeError.
uint32_t SvcRegReadRunCount(const QString &Key, const QString &Name, int32_t &Count);
// A Value above the largest int32 raises ERangeError, a count that would
// pass it EIntOverflow; nothing is written then.
void SvcRegWriteRunCount(const QString &Key, const QString &Name, uint32_t Value);
uint32_t SvcReadLastVersionRun(const QString &Key, int32_t &Count);
void SvcWriteLastVersionRun(const QString &Key, uint32_t Value);

// ---------------------------------------------------------------------------
// System reports and version information.

struct TFileVersionInfo {
    int32_t iMajorVer = 0;
    int32_t iMinorVer = 0;
    int32_t iRelease = 0;
    int32_t iBuildNum = 0;
    bool bDebugBuild = false;
    bool bSpecialBuild = false;
    bool bPrivateBuild = false;
    bool bPreRelease = false;
    bool bDll = false;
    uint16_t wLanguage = 0;
    uint16_t wCodePage = 0;
    uint32_t dwFileOS = 0;
    QString stCompanyName;
    QString stFileDescription;
    QString stFileVersion;
    QString stInternalName;
    QString stLegalCopyright;
    QString stLegalTrademarks;
    QString stOriginalFilename;
    QString stProductName;
    QString stProductVersion;
    QString stComments;
};

// Memory counters of one process, in bytes. Working set: resident memory;
// page-file use: the virtual size. The pool quotas have no counterpart and
// stay 0.
struct TSvcMemoryCounters {
    uint32_t PageFaultCount = 0;
    uint64_t PeakWorkingSetSize = 0;
    uint64_t WorkingSetSize = 0;
    uint64_t QuotaPeakPagedPoolUsage = 0;
    uint64_t QuotaPagedPoolUsage = 0;
    uint64_t QuotaPeakNonPagedPoolUsage = 0;
    uint64_t QuotaNonPagedPoolUsage = 0;
    uint64_t PagefileUsage = 0;
    uint64_t PeakPagefileUsage = 0;
};

// What the program knows of the machine, read once at start-up.
struct TSystemInfo {
    uint16_t wProcessorArchitecture = 0; // 0 x86, 5 ARM, 9 x64, 12 ARM64, 0xFFFF other
    uint32_t dwPageSize = 0;
    uint32_t dwNumberOfProcessors = 0; // logical processors, at least 1
    uint32_t dwAllocationGranularity = 0;
};

// The machine's processors and memory pages.
TSystemInfo SvcGetSystemInfo();

// Lines the crash report collects.
extern QStringList SvcReportLines;
// Program-wide run state the main window reads: set while the panorama
// stitching runs (no close then); non-zero when the program is to start itself
// again after closing; the service view switch (Ctrl+Shift+S).
extern bool ProgIsBusy;
extern int32_t ProgRestartRequested;
extern bool ProgServiceView;
extern TSystemInfo SvcSystemInfo;
// The number of processors of SvcSystemInfo, at least 1.
uint32_t SvcProcessorCount();
// Whether the user counted as an administrator at start-up.
extern bool SvcIsAdminUser;
// The process information folder, ending with "/" ("/proc/"); tests point it
// at a folder of their own.
extern QString SvcProcFolder;

// Only the running program carries version information on this platform: for
// its own executable the version and build of this build, for any other file
// false with Info cleared.
bool SvcGetFileVersionInfo(const QString &FileName, TFileVersionInfo &Info);
// The build date of the program (local time).
TDateTime SvcGetBuildDate();

// One line per running process, in process-id order. False for a null list.
bool SvcListProcesses(QStringList *List, bool Clear);
bool SvcGetProcessMemory(uint32_t ProcessId, TSvcMemoryCounters &Counters);
// Nine lines of the process's counters, then the machine's memory lines; false
// (and no lines) when the process cannot be read, false with only the nine
// lines when the machine's memory cannot be.
bool SvcMemoryReport(uint32_t ProcessId, QStringList &List);
bool SvcOwnMemoryReport(QStringList &List);

// Starts AppName (an absolute path to an executable file; a bare or relative
// name is refused, so that nothing planted in the current folder runs) with
// the blank-separated arguments of CmdLine, detached, in the current
// directory. True once the program runs; the start is not waited for beyond
// the exec. The windows of other programs cannot be reached from here, so
// WindowTitle is not looked for and hWnd stays 0.
bool ProcessStartAndActivate(const QString &AppName, const QString &WindowTitle, const QString &CmdLine,
                             intptr_t &hWnd);

// The driver strings come from the GUI layer, which can make a context; empty
// until it sets the hook.
using TSvcOpenGLQuery =
    std::function<bool(QString &Renderer, QString &Vendor, QString &Version, QString &Extensions)>;
extern TSvcOpenGLQuery SvcOpenGLQueryHook;
// The four driver lines; without a query (or when it fails) one line saying so
// and false. False for a null list.
bool SvcOpenGLReport(QStringList *List, bool Clear);

// The system's message for an error number (errno), at most 255 characters;
// empty for a number the system does not know.
QString SvcSysErrorText(int32_t Code);

// ---------------------------------------------------------------------------
// Mail thread: hands one mail with attachments to the desktop's mail client
// on a thread of its own, so the caller never waits for the client.

// The mail client: a program name looked up on the search path, or a path.
// It is called as "xdg-email" is: --utf8, --subject, --body, one --attach per
// file, then a mailto: address.
extern QString SvcMailClientName;

// Told on the main thread when a mail could not be handed to a mail client:
// Text says so and names where the attachments stay; Files are the
// attachments that exist. Without a hook the text goes to the warning output.
using TSvcMailNoticeHook = std::function<void(const QString &Text, const QStringList &Files)>;
extern TSvcMailNoticeHook SvcMailNoticeHook;

class TSendMailThread {
public:
    static constexpr int32_t MaxAttachments = 10;

    TSendMailThread() = default;
    virtual ~TSendMailThread() = default;
    TSendMailThread(const TSendMailThread &) = delete;
    TSendMailThread &operator=(const TSendMailThread &) = delete;

    QByteArray FRecipName; // ANSI; may be empty (the client shows the address)
    QByteArray FEmail;     // ANSI
    QByteArray FSubject;   // ANSI
    QByteArray FBody;      // ANSI; may be empty
    QStringList FFilesAttachList;

    // Runs Execute on a new thread; the object deletes itself when Execute
    // ends. False (and the object deleted) when no thread could be made.
    bool Start();
    // The attachments that go with the mail: the paths naming existing files,
    // in order, at most MaxAttachments, as absolute paths.
    QStringList AttachedFiles() const;
    // The mail client's arguments for this mail with Files attached.
    QStringList MailArguments(const QStringList &Files) const;

protected:
    // Hands the mail to the client and waits for the client to take it.
    virtual void Execute();
};

// False when Email is empty (no thread is made) or no thread could be
// started; otherwise starts a mail thread with copies of the texts and paths
// and returns true. The result says the thread was started, not that the mail
// was sent.
bool SvcSendMail(const QByteArray &RecipName, const QByteArray &Email, const QByteArray &Subject,
                 const QByteArray &Body, const QStringList &Attachments);
// How many mail threads are still running.
int32_t SvcMailRunning();
// Module start and end: after SvcMailDone no notice is delivered any more.
void SvcMailInit();
void SvcMailDone();

// ---------------------------------------------------------------------------
// Message pump: keeps windows alive during long work on the main thread.

// Calls TimerIdleHook (the program's message processing, Timer_L) when it is
// set; otherwise does nothing.
void SvcProcessMessages();
