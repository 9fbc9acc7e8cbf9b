// System reports and version information of the service library.
#include "core/Format_L.h"
#include "core/Service_L.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <algorithm>
#include <cstring>
#include <thread>
#include <unistd.h>
#include <vector>

// Written by the build into one generated source (see CMakeLists.txt).
extern const int32_t PictoraVersionMajor;
extern const int32_t PictoraVersionMinor;
extern const int32_t PictoraVersionRelease;
extern const int32_t PictoraVersionBuild;
extern const int64_t PictoraBuildEpoch; // seconds since 1970, UTC

QStringList SvcReportLines;
bool ProgIsBusy = false;
int32_t ProgRestartRequested = 0;
bool ProgServiceView = false;
TSystemInfo SvcSystemInfo;
bool SvcIsAdminUser = false;
// Put in front of names without adding a slash, so a replacement value must end in one.
QString SvcProcFolder = QStringLiteral("/proc/");
TSvcOpenGLQuery SvcOpenGLQueryHook;

// Empties the report lines and resets the state flags. SvcSystemInfo, SvcProcFolder and the OpenGL
// hook keep their values.
void ServiceDone()
{
    SvcReportLines = QStringList();
    SvcIsAdminUser = false;
    ProgIsBusy = false;
    ProgRestartRequested = 0;
    ProgServiceView = false;
}

uint32_t SvcProcessorCount() { return std::max(1u, SvcSystemInfo.dwNumberOfProcessors); }

// The architecture code follows the target the program was built for, not the machine it runs on.
// An unlisted target gets 0xFFFF.
TSystemInfo SvcGetSystemInfo()
{
    TSystemInfo I;
#if defined(__x86_64__)
    I.wProcessorArchitecture = 9;
#elif defined(__aarch64__)
    I.wProcessorArchitecture = 12;
#elif defined(__i386__)
    I.wProcessorArchitecture = 0;
#elif defined(__arm__)
    I.wProcessorArchitecture = 5;
#else
    I.wProcessorArchitecture = 0xFFFF;
#endif
    const long Page = ::sysconf(_SC_PAGESIZE);
    I.dwPageSize = uint32_t(Page > 0 ? Page : 4096);
    I.dwAllocationGranularity = I.dwPageSize; // mappings are placed at page bounds
    I.dwNumberOfProcessors = std::max(1u, std::thread::hardware_concurrency());
    return I;
}

// ---------------------------------------------------------------------------
// Version information

namespace {

QString OwnExecutable()
{
    // applicationFilePath needs the application object; before that exists, the kernel's link to
    // the running program is read instead.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}

bool IsOwnExecutable(const QString &FileName)
{
    const QString Path = QFileInfo(FileName).canonicalFilePath();
    // canonicalFilePath resolves links and is empty for a missing file. Without the isEmpty test,
    // two paths that both fail to resolve would compare equal and pass as the own program.
    return !Path.isEmpty() && Path == QFileInfo(OwnExecutable()).canonicalFilePath();
}

} // namespace

// Answers for the running program's own file, from the build constants. For another file the
// result is false and Info holds its default values, since it is reset before the check;
// SvcListProcesses relies on that reset.
bool SvcGetFileVersionInfo(const QString &FileName, TFileVersionInfo &Info)
{
    Info = TFileVersionInfo();
    if (FileName.isEmpty() || !IsOwnExecutable(FileName))
        return false;
    Info.iMajorVer = PictoraVersionMajor;
    Info.iMinorVer = PictoraVersionMinor;
    Info.iRelease = PictoraVersionRelease;
    Info.iBuildNum = PictoraVersionBuild;
#ifndef NDEBUG
    Info.bDebugBuild = true;
#endif
    Info.wLanguage = 0x0409; // English (United States), UTF-16 texts
    Info.wCodePage = 1200;
    const QString Version = QStringLiteral("%1.%2.%3.%4")
                                .arg(Info.iMajorVer)
                                .arg(Info.iMinorVer)
                                .arg(Info.iRelease)
                                .arg(Info.iBuildNum);
    Info.stCompanyName = QStringLiteral("Vantrel");
    Info.stFileDescription = QStringLiteral("Pictora Viewer");
    Info.stProductName = QStringLiteral("Pictora Viewer");
    Info.stFileVersion = Version;
    Info.stProductVersion = Version;
    Info.stInternalName = QStringLiteral("pictora-viewer");
    Info.stOriginalFilename = QStringLiteral("pictora-viewer");
    return true;
}

TDateTime SvcGetBuildDate() { return PlatDateTimeFromQt(QDateTime::fromSecsSinceEpoch(PictoraBuildEpoch)); }

// ---------------------------------------------------------------------------
// Processes and memory

namespace {

QByteArray ReadProcFile(const QString &Name)
{
    QFile F(SvcProcFolder + Name);
    if (!F.open(QIODevice::ReadOnly))
        return {};
    return F.readAll(); // the files report size 0: read to the end
}

struct TProcStat {
    QString Comm;
    int64_t Ppid = 0;
    int64_t MinFlt = 0;
    int64_t MajFlt = 0;
    int64_t Priority = 0;
    int64_t Threads = 0;
};

// "pid (comm) state ppid ...": the name may hold blanks and parentheses, so
// the fields are counted from the last ")".
bool ReadProcStat(uint32_t Pid, TProcStat &St)
{
    const QByteArray Text = ReadProcFile(QString::number(Pid) + QStringLiteral("/stat"));
    // For "42 (a) b) S 7 ..." the first "(" and the last ")" enclose the name "a) b". Text without
    // such a pair, including the empty text of a vanished process, fails here before St is
    // touched.
    const qsizetype Open = Text.indexOf('('), Close = Text.lastIndexOf(')');
    if (Open < 0 || Close < Open)
        return false;
    St.Comm = QString::fromLocal8Bit(Text.mid(Open + 1, Close - Open - 1));
    // simplified drops the leading blank, so F[0] is the state letter and F[1] the parent's id.
    // F[I] is thus field I + 3 of the kernel's numbering from 1: F[7] is field 10, the minor
    // faults.
    const QList<QByteArray> F = Text.mid(Close + 1).simplified().split(' ');
    const auto Field = [&](qsizetype I) { return I < F.size() ? F[I].toLongLong() : 0; };
    St.Ppid = Field(1);
    St.MinFlt = Field(7);
    St.MajFlt = Field(9);
    St.Priority = Field(15);
    St.Threads = Field(17);
    return true;
}

// The "Key:  value kB" lines of a status or meminfo file, in bytes.
std::vector<std::pair<QByteArray, uint64_t>> ReadKbLines(const QString &Name, bool &Ok)
{
    const QByteArray Text = ReadProcFile(Name);
    // Ok tells whether the file had text, not whether a line matched: a kernel thread's status has
    // no Vm lines but still succeeds.
    Ok = !Text.isEmpty();
    std::vector<std::pair<QByteArray, uint64_t>> R;
    for (const QByteArray &Line : Text.split('\n')) {
        const qsizetype Colon = Line.indexOf(':');
        if (Colon <= 0)
            continue;
        // Runs of blanks and tabs shrink to one blank, so "VmRSS:   1234 kB" splits into "1234"
        // and "kB" and is stored as 1234 * 1024 = 1263616.
        const QList<QByteArray> Parts = Line.mid(Colon + 1).simplified().split(' ');
        bool Num = false;
        const uint64_t V = Parts.value(0).toULongLong(&Num);
        // Lines without the unit, such as "Threads: 4", are plain counts and must not be scaled to
        // bytes.
        if (Num && Parts.value(1) == "kB")
            R.emplace_back(Line.left(Colon), V * 1024);
    }
    return R;
}

// Keys match exactly. A missing key gives 0, so callers that must tell it from a real 0 pass
// Found.
uint64_t Lookup(const std::vector<std::pair<QByteArray, uint64_t>> &Lines, const char *Key, bool *Found = nullptr)
{
    for (const auto &[K, V] : Lines)
        if (K == Key) {
            if (Found)
                *Found = true;
            return V;
        }
    if (Found)
        *Found = false;
    return 0;
}

// The program file of a process from its link when that can be read (other
// users' processes hide it); else the kernel's short name stands for it.
QString ExePath(uint32_t Pid, const QString &Comm)
{
    const QString Target = QFile::symLinkTarget(SvcProcFolder + QString::number(Pid) + QStringLiteral("/exe"));
    return Target.isEmpty() ? Comm : Target;
}

struct TMemoryStatus {
    uint64_t MemoryLoad = 0; // percent of physical memory in use
    uint64_t TotalPhys = 0, AvailPhys = 0;
    uint64_t TotalPageFile = 0, AvailPageFile = 0; // memory and swap together
    uint64_t TotalVirtual = 0, AvailVirtual = 0;   // the process's address space
    uint64_t AvailExtendedVirtual = 0;
};

// The largest user address space of a process.
constexpr uint64_t kUserAddressSpace =
#if defined(__aarch64__)
    uint64_t(1) << 48;
#else
    // A 64-bit process gets 2^47 less one page of 4096 bytes, 140737488351232; a 32-bit one gets 3
    // GiB, 3221225472.
    sizeof(void *) == 8 ? (uint64_t(1) << 47) - 4096 : uint64_t(3) << 30;
#endif

// Combines system-wide figures from meminfo with the address space use of the calling process. A
// missing or zero MemTotal fails, since it is the divisor for MemoryLoad; missing swap values
// count as 0.
bool ReadMemoryStatus(TMemoryStatus &M)
{
    bool Ok, Found;
    const auto Info = ReadKbLines(QStringLiteral("meminfo"), Ok);
    M.TotalPhys = Lookup(Info, "MemTotal", &Found);
    if (!Ok || !Found || M.TotalPhys == 0)
        return false;
    M.AvailPhys = Lookup(Info, "MemAvailable", &Found);
    if (!Found) // kernels before 3.14
        M.AvailPhys = Lookup(Info, "MemFree") + Lookup(Info, "Buffers") + Lookup(Info, "Cached");
    // The cap keeps the unsigned subtraction below from wrapping, and so MemoryLoad within 0 to
    // 100: 8 GiB in total with 2 GiB available gives 75.
    M.AvailPhys = std::min(M.AvailPhys, M.TotalPhys);
    M.MemoryLoad = (M.TotalPhys - M.AvailPhys) * 100 / M.TotalPhys;
    M.TotalPageFile = M.TotalPhys + Lookup(Info, "SwapTotal");
    M.AvailPageFile = M.AvailPhys + Lookup(Info, "SwapFree");
    M.TotalVirtual = kUserAddressSpace;
    // This second Ok is not tested: when self/status cannot be read, VmSize counts as 0 and the
    // whole address space is reported as available.
    const auto Own = ReadKbLines(QStringLiteral("self/status"), Ok);
    M.AvailVirtual = M.TotalVirtual - std::min(M.TotalVirtual, Lookup(Own, "VmSize"));
    return true;
}

} // namespace

// Fills the counters from the status file, with VmSize as the page file usage, and adds the page
// faults from the stat file. Counters stays untouched on false, because it is reset after the
// status file has been read.
bool SvcGetProcessMemory(uint32_t ProcessId, TSvcMemoryCounters &Counters)
{
    bool Ok;
    const auto Status = ReadKbLines(QString::number(ProcessId) + QStringLiteral("/status"), Ok);
    if (!Ok)
        return false;
    Counters = TSvcMemoryCounters();
    Counters.WorkingSetSize = Lookup(Status, "VmRSS");
    Counters.PeakWorkingSetSize = Lookup(Status, "VmHWM");
    Counters.PagefileUsage = Lookup(Status, "VmSize");
    Counters.PeakPagefileUsage = Lookup(Status, "VmPeak");
    TProcStat St;
    // The process may end between the two reads; the fault count then stays at its default and the
    // call still succeeds. Larger sums keep their low 32 bits.
    if (ReadProcStat(ProcessId, St))
        Counters.PageFaultCount = uint32_t(St.MinFlt + St.MajFlt);
    return true;
}

bool SvcListProcesses(QStringList *List, bool Clear)
{
    if (!List)
        return false;
    if (Clear)
        List->clear();
    std::vector<uint32_t> Pids;
    for (const QString &Name : QDir(SvcProcFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool Ok = false;
        const uint32_t Pid = Name.toUInt(&Ok);
        // toUInt also accepts a leading sign, so the first character is tested too; Ok ensures
        // that there is one.
        if (Ok && Name.front().isDigit())
            Pids.push_back(Pid);
    }
    // entryList sorts by name, which puts "10" before "9".
    std::sort(Pids.begin(), Pids.end());
    for (const uint32_t Pid : Pids) {
        TProcStat St;
        if (!ReadProcStat(Pid, St))
            continue; // ended meanwhile
        TSvcMemoryCounters C;
        if (!SvcGetProcessMemory(Pid, C))
            C = TSvcMemoryCounters();
        // The full path finds the version of the file itself, wherever the
        // current folder is; the list shows the file name.
        const QString Path = ExePath(Pid, St.Comm);
        const QString Name = QFileInfo(Path).fileName();
        TFileVersionInfo V;
        SvcGetFileVersionInfo(Path, V);
        const QString Description =
            V.stFileDescription.isEmpty() ? QStringLiteral("(no description)") : V.stFileDescription;
        List->append(Format(QStringLiteral("%5d %5d %5d %3d %10d K %10d K   %s %s%s %s%s"), Pid, St.Ppid,
                            St.Threads, St.Priority, C.WorkingSetSize / 1024, C.PagefileUsage / 1024, Name,
                            QStringLiteral("\t\t"), Description, QStringLiteral("\t\t\t"), V.stLegalCopyright));
    }
    return true;
}

// Appends the process figures, a rule and the system figures. When the system part cannot be read,
// the result is false but the nine process lines are already in List.
bool SvcMemoryReport(uint32_t ProcessId, QStringList &List)
{
    TSvcMemoryCounters C;
    if (!SvcGetProcessMemory(ProcessId, C))
        return false;
    const auto Line = [&](const char *Fmt, uint64_t V) { List.append(Format(QString::fromLatin1(Fmt), V)); };
    Line("Memory Usage               : %12d", C.WorkingSetSize);
    Line("VM Size                    : %12d", C.PagefileUsage);
    Line("Peak Memory Usage          : %12d", C.PeakWorkingSetSize);
    Line("Peak VM Size               : %12d", C.PeakPagefileUsage);
    Line("PageFault Count            : %12d", C.PageFaultCount);
    Line("QuotaPeakPagedPool Usage   : %12d", C.QuotaPeakPagedPoolUsage);
    Line("QuotaPagedPool Usage       : %12d", C.QuotaPagedPoolUsage);
    Line("QuotaPeakNonPagedPool Usage: %12d", C.QuotaPeakNonPagedPoolUsage);
    Line("QuotaNonPagedPool Usage    : %12d", C.QuotaNonPagedPoolUsage);
    TMemoryStatus M;
    if (!ReadMemoryStatus(M))
        return false;
    List.append(QStringLiteral("-----------------------------------------"));
    Line("Memory Load                : %12d", M.MemoryLoad);
    Line("Total Phys                 : %12d", M.TotalPhys);
    Line("Available Phys             : %12d", M.AvailPhys);
    Line("Total pagefile             : %12d", M.TotalPageFile);
    Line("Avail pagefile             : %12d", M.AvailPageFile);
    Line("Total virtual              : %12d", M.TotalVirtual);
    Line("Avail virtual              : %12d", M.AvailVirtual);
    Line("Avail extended virtual     : %12d", M.AvailExtendedVirtual);
    return true;
}

bool SvcOwnMemoryReport(QStringList &List) { return SvcMemoryReport(uint32_t(::getpid()), List); }

// ---------------------------------------------------------------------------
// Graphics driver and error texts

bool SvcOpenGLReport(QStringList *List, bool Clear)
{
    if (!List)
        return false;
    if (Clear)
        List->clear();
    QString Renderer, Vendor, Version, Extensions;
    // An unset hook is not called, and a hook that fails gets the same line; List then holds this
    // message although the result is false.
    if (!SvcOpenGLQueryHook || !SvcOpenGLQueryHook(Renderer, Vendor, Version, Extensions)) {
        List->append(QStringLiteral("OpenGL: no driver query available"));
        return false;
    }
    List->append(QStringLiteral("OpenGL renderer:") + Renderer);
    List->append(QStringLiteral("OpenGL vendor  :") + Vendor);
    List->append(QStringLiteral("OpenGL version :") + Version);
    List->append(QStringLiteral("OpenGL extensions:") + Extensions);
    return true;
}

QString SvcSysErrorText(int32_t Code)
{
    // strerror invents "Unknown error N" for numbers it does not know; the
    // description table says whether there is a real text.
    if (!::strerrordesc_np(Code))
        return {};
    char Buf[256];
    // The GNU strerror_r may return a pointer to a constant text and leave Buf unused, so its
    // result is read, not Buf.
    return QString::fromLocal8Bit(::strerror_r(Code, Buf, sizeof Buf)).left(255);
}

// Starts a program detached from this one. AppName has to be the absolute path of an existing
// executable file; hWnd is 0 on return whether or not the start succeeds.
bool ProcessStartAndActivate(const QString &AppName, const QString &WindowTitle, const QString &CmdLine,
                             intptr_t &hWnd)
{
    Q_UNUSED(WindowTitle);
    hWnd = 0;
    const QFileInfo I(AppName);
    if (AppName.isEmpty() || !I.isAbsolute() || !I.isFile() || !I.isExecutable())
        return false;
    QProcess P;
    P.setProgram(I.absoluteFilePath());
    // Splits at blanks, with double quotes keeping a part together: -a "b c" gives -a and b c. No
    // shell takes part, so wildcards and variables stay as written.
    P.setArguments(QProcess::splitCommand(CmdLine));
    P.setWorkingDirectory(QDir::currentPath());
    P.setStandardInputFile(QProcess::nullDevice());
    // Reports a failed exec at once; the child is not waited for.
    return P.startDetached();
}
