/*
 * Turns exceptions that nobody caught into a log report and a message. While tracking is on, the
 * throw hook stores each throw's stack in a ring of the throwing thread; FindThrow later matches a
 * caught exception to that ring, so the lookup must run on the same thread. ExceptGuardedNotify
 * and ExceptGuardThread catch what event handlers and thread bodies let out and hand it to Report,
 * which has ExceptDialog collect the details, write the log and tell the user. ExceptInit must
 * come first, since creating the dialog installs the handlers and starts tracking; ExceptDone
 * reverses both.
 */
#include "services/Except_L.h"

#include "core/Service_L.h"
#include "platform/CodePage.h"
#include "platform/SpecialFolders.h"
#include "services/Mouse_L.h"
#include "services/Msg_L.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSysInfo>
#include <QtCore/QThread>
#include <QtGui/QClipboard>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>
#include <sys/utsname.h>
#include <unistd.h>

// ---------------------------------------------------------------------------
// Exception tracking: every throw of the process passes through __cxa_throw.
// Defining it here puts this one in front of the run-time library's, so the
// stack can be taken while the thrower is still on it; the throw itself is
// then left to the library's own function.

namespace {

// A deeper stack loses its outermost callers, because the list is filled from the thrower
// outwards.
constexpr int kMaxFrames = 48;
constexpr int kThrowRing = 8;

// One throw as the hook saw it. Obj serves only for comparing addresses: the object may be
// destroyed by the time the record is read, so it must not be dereferenced.
struct TThrowRecord {
    const void *Obj;
    const std::type_info *Type;
    void *Address;
    TDateTime Time;
    unsigned Generation;
    int Count;
    void *Frames[kMaxFrames];
};

// Plain data only, so that no thread-local constructor runs inside a throw.
thread_local TThrowRecord t_throws[kThrowRing];
// Counts this thread's throws; modulo kThrowRing it gives the slot. The ninth throw finds 8 here,
// so it overwrites slot 0, the oldest record.
thread_local unsigned t_throwNext;
// Set while this thread records a throw. An exception raised by the recording itself then goes
// straight to the library's function instead of entering RecordThrow again.
thread_local bool t_inThrowHook;

std::atomic<bool> g_tracking{false};
// Changes whenever tracking starts or stops: older records describe throws
// whose objects may be gone, and their addresses taken again.
std::atomic<unsigned> g_generation{0};

// Must keep a frame of its own: the fallback below drops two frames, one for this function and one
// for the hook.
__attribute__((noinline)) void RecordThrow(void *Obj, std::type_info *Type, void *Address)
{
    if (t_inThrowHook)
        return;
    // Reset however this ends (a clock that fails to allocate throws too).
    struct TBusy {
        TBusy() { t_inThrowHook = true; }
        ~TBusy() { t_inThrowHook = false; }
    } Busy;
    // The slot is claimed and marked invalid before it is filled. If a later step throws,
    // FindThrow passes over the half-written record.
    TThrowRecord &R = t_throws[t_throwNext % kThrowRing];
    ++t_throwNext;
    R.Generation = ~0u; // matches nothing until complete
    R.Obj = Obj;
    R.Type = Type;
    R.Address = Address;
    R.Time = PlatNow();
    void *Frames[kMaxFrames + 2];
    const int N = backtrace(Frames, kMaxFrames + 2);
    // The list starts in the thrower: drop this function and the throw hook.
    int First = 0;
    // Address is the hook's return address, which lies in the throwing function, and backtrace
    // lists the same value for that frame. With RecordThrow, the hook and then Address in the
    // list, First stops at 2.
    while (First < N && Frames[First] != Address)
        ++First;
    // Without a match the first two frames are taken for this function and the hook. With N at 2
    // or less, First equals N and the record ends up with no frames.
    if (First == N)
        First = std::min(N, 2);
    R.Count = 0;
    for (int i = First; i < N && R.Count < kMaxFrames; ++i)
        R.Frames[R.Count++] = Frames[i];
    // Written last, as this makes the record valid. The next start or stop of tracking raises
    // g_generation and so invalidates all records of all threads at once, without touching their
    // rings.
    R.Generation = g_generation.load(std::memory_order_relaxed);
}

using TRealThrow = void (*)(void *, std::type_info *, void (*)(void *));

// RTLD_NEXT skips the definition in this module and finds the library's. The lookup runs once;
// ExceptInstallHandlers triggers it early, so that tracked throws find it done.
TRealThrow RealThrow()
{
    static const TRealThrow Real = reinterpret_cast<TRealThrow>(dlsym(RTLD_NEXT, "__cxa_throw"));
    return Real;
}

} // namespace

namespace __cxxabiv1 {
// Throws come here with tracking off too, and then cost little more than one atomic load. The
// return address has to be taken in this frame, because inside RecordThrow it would point into the
// hook and not into the thrower.
extern "C" void __cxa_throw(void *Obj, std::type_info *Type, void (*Dest)(void *))
{
    if (g_tracking.load(std::memory_order_relaxed))
        RecordThrow(Obj, Type, __builtin_return_address(0));
    const TRealThrow Real = RealThrow();
    // A throw may not return to its caller, and without the library's function nothing can raise
    // the exception, so the process ends here.
    if (!Real)
        std::abort();
    Real(Obj, Type, Dest);
    __builtin_unreachable();
}
} // namespace __cxxabiv1

// ---------------------------------------------------------------------------

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kNotAvailable = QStringLiteral("n/a");

// When demangling fails, the name is returned as it came. The buffer is allocated with malloc,
// hence free, which also accepts the null of a failure.
QString Demangle(const char *Name)
{
    if (!Name)
        return {};
    int Status = 0;
    char *D = abi::__cxa_demangle(Name, nullptr, nullptr, &Status);
    const QString R = QString::fromUtf8(Status == 0 && D ? D : Name);
    std::free(D);
    return R;
}

// MinDigits pads but does not cut: 0x2A gives 0000002A with 8 and 2A with 1.
QString Hex(uintptr_t V, int MinDigits)
{
    return QString::number(qulonglong(V), 16).toUpper().rightJustified(MinDigits, QLatin1Char('0'));
}

QString PointerText(const void *P) { return Hex(reinterpret_cast<uintptr_t>(P), int(sizeof(void *) * 2)); }

// Removes blanks and control characters at the end, as the log wants its lines.
QString TrimRight(const QString &S)
{
    qsizetype n = S.size();
    while (n > 0 && S.at(n - 1).unicode() <= ' ')
        --n;
    return S.left(n);
}

// Lines split at CR, LF or CR LF; a final line break makes no empty line, an
// empty text is one empty line.
QStringList SplitLines(const QString &Text)
{
    if (Text.isEmpty())
        return QStringList{QString()};
    QStringList Lines;
    qsizetype Start = 0;
    const qsizetype N = Text.size();
    for (qsizetype i = 0; i < N; ++i) {
        // For "a", CR LF, LF, "b" the CR ends "a" and its LF is skipped, the second LF ends an
        // empty line, and "b" is added after the loop: three lines.
        const QChar C = Text.at(i);
        if (C != QLatin1Char('\r') && C != QLatin1Char('\n'))
            continue;
        Lines.append(Text.mid(Start, i - Start));
        if (C == QLatin1Char('\r') && i + 1 < N && Text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        Start = i + 1;
    }
    if (Start < N)
        Lines.append(Text.mid(Start));
    return Lines;
}

// The main thread is the one the application object lives in. Without an application object the
// answer is false on every thread, which keeps the callers away from widgets and screens.
bool OnMainThread()
{
    const QCoreApplication *App = QCoreApplication::instance();
    return App && QThread::currentThread() == App->thread();
}

QString DateTimeText(TDateTime Value)
{
    return PlatFormatDateTime(
        FormatSettings.ShortDateFormat + QLatin1Char(' ') + FormatSettings.LongTimeFormat, Value);
}

// ---------------------------------------------------------------------------
// System information.

QString SystemLine()
{
    utsname U{};
    const bool HaveUname = uname(&U) == 0;
    const QString Bits = QSysInfo::currentCpuArchitecture().contains(QLatin1String("64"))
                             ? QStringLiteral("64-bits")
                             : QStringLiteral("32-bits");
    if (!HaveUname)
        return ExceptSystemLine(QSysInfo::prettyProductName(), kNotAvailable, Bits, QString(), kNotAvailable);
    return ExceptSystemLine(QSysInfo::prettyProductName(), QString::fromLatin1(U.sysname), Bits,
                            QString::fromLatin1(U.release), QString::fromLatin1(U.version));
}

QString DisplayLine()
{
    // The screen is asked only on the main thread of a GUI application; a console application or
    // another thread gets the n/a line.
    const QScreen *S = OnMainThread() && qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                           ? QGuiApplication::primaryScreen()
                           : nullptr;
    if (!S)
        return QStringLiteral("Display  : n/a");
    return QStringLiteral("Display  : %1x%2 pixels, %3 bpp")
        .arg(S->geometry().width())
        .arg(S->geometry().height())
        .arg(S->depth());
}

// A file that cannot be opened gives an empty text, which ExceptProcessorLine turns into n/a
// entries.
QString ReadProcFile(const QString &Name)
{
    QFile F(SvcProcFolder + Name);
    if (!F.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(F.readAll());
}

// Called by dl_iterate_phdr for each loaded object. Returning 0 continues the walk, so an object
// that is skipped does not end the list.
int ModuleCallback(dl_phdr_info *Info, size_t, void *Data)
{
    auto *List = static_cast<std::vector<TExceptModule> *>(Data);
    uintptr_t Lowest = UINTPTR_MAX;
    for (int i = 0; i < Info->dlpi_phnum; ++i)
        if (Info->dlpi_phdr[i].p_type == PT_LOAD)
            Lowest = std::min<uintptr_t>(Lowest, Info->dlpi_phdr[i].p_vaddr);
    if (Lowest == UINTPTR_MAX)
        return 0;
    // The lowest loadable address, rounded down to a page, is the base the file was linked for,
    // and dlpi_addr is the shift applied at loading. With a lowest address of 0x400123,
    // 0x1000-byte pages and shift 0, both bases are 0x400000; a library linked at 0 gets the shift
    // itself as its base.
    const uintptr_t Page = uintptr_t(sysconf(_SC_PAGESIZE));
    Lowest &= ~(Page - 1);
    TExceptModule M;
    M.PreferredBase = Lowest;
    M.Base = Info->dlpi_addr + Lowest;
    M.Path = QString::fromLocal8Bit(Info->dlpi_name ? Info->dlpi_name : "");
    if (M.Path.isEmpty() && List->empty())
        // The program itself comes first and has no name in the list.
        M.Path = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    if (M.Path.isEmpty())
        return 0;
    List->push_back(M);
    return 0;
}

// The recent throws of this thread, matched to E by its object and type. An
// object that is not polymorphic cannot tell its address here: only the
// latest throw is taken for it, when its type matches.
bool FindThrow(std::exception_ptr E, TExceptStackList &List)
{
    if (!E)
        return false;
    const std::type_info *Type = nullptr;
    const void *Obj = nullptr;
    // Rethrowing gives access to the object and type behind the pointer. It does not go through
    // __cxa_throw, so it adds no record to the ring that is searched next.
    try {
        std::rethrow_exception(E);
    } catch (const std::exception &Ex) {
        Type = abi::__cxa_current_exception_type();
        // The cast to void yields the start of the complete object, which is the address the hook
        // received. The address of Ex may differ from it when std::exception is a base further
        // inside the object.
        Obj = dynamic_cast<const void *>(&Ex);
    } catch (...) {
        Type = abi::__cxa_current_exception_type();
    }
    const unsigned Count = std::min<unsigned>(t_throwNext, Obj ? kThrowRing : 1);
    // Newest first, so that when an object's address was used again the latest throw wins. With
    // t_throwNext at 9, k = 1 reads slot 0 and k = 2 reads slot 7.
    for (unsigned k = 1; k <= Count; ++k) {
        const TThrowRecord &R = t_throws[(t_throwNext - k) % kThrowRing];
        // The types are compared by value, not by pointer, since shared libraries may each hold
        // their own type_info for one type.
        if (R.Generation != g_generation || !R.Type || !Type || *R.Type != *Type || (Obj && R.Obj != Obj))
            continue;
        List.TimeStamp = R.Time;
        List.Address = R.Address;
        List.Frames.assign(R.Frames, R.Frames + R.Count);
        return true;
    }
    return false;
}

bool g_handlerInstalled = false;
bool g_reporting = false;
// The terminate handler that was in place before ours: ExceptTerminateHandler goes on to it, and
// ExceptRemoveHandlers puts it back.
std::terminate_handler g_prevTerminate = nullptr;

void DefaultStandardMessage(const QString &Message)
{
    // A message box needs a QApplication and its thread; otherwise the text goes to the Qt log.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()) || !OnMainThread()) {
        qCritical("%s", qPrintable(Message));
        return;
    }
    QMessageBox::critical(nullptr, QCoreApplication::applicationName(), Message);
}

// An exception that escaped the event loop.
void HandleEscaped(QObject *Receiver, std::exception_ptr E)
{
    if (g_handlerInstalled)
        TExceptionDialog::ExceptionHandler(Receiver, E);
    else
        ExceptShowStandardMessage(E);
}

} // namespace

// ---------------------------------------------------------------------------

QString ExceptClassName(std::exception_ptr E)
{
    // Works for types outside std::exception too: a thrown 5 gives "int". An exception that is not
    // a C++ one has no type here and gives an empty name.
    if (!E)
        return {};
    try {
        std::rethrow_exception(E);
    } catch (...) {
        const std::type_info *T = abi::__cxa_current_exception_type();
        return T ? Demangle(T->name()) : QString();
    }
}

// Only the types caught here carry a text; a thrown int, for example, gives an empty string.
// Callers that add a full stop then show just ".".
QString ExceptMessage(std::exception_ptr E)
{
    if (!E)
        return {};
    try {
        std::rethrow_exception(E);
    } catch (const std::exception &Ex) {
        return QString::fromUtf8(Ex.what());
    } catch (const QString &S) {
        return S;
    } catch (const std::string &S) {
        return QString::fromStdString(S);
    } catch (const char *S) {
        return QString::fromUtf8(S);
    } catch (...) {
        return {};
    }
}

// Call it on the thread that threw, before eight further throws there push the record out of the
// ring.
bool ExceptStackListOf(std::exception_ptr E, TExceptStackList &List) { return FindThrow(E, List); }

QStringList ExceptStackLines(const TExceptStackList &List)
{
    QStringList Lines;
    for (void *A : List.Frames) {
        QString Line = QLatin1Char('[') + PointerText(A) + QStringLiteral("] ");
        Dl_info I{};
        // A return address may lie past the end of a call at the end of a
        // function: look up the byte before it.
        const void *Q = static_cast<const char *>(A) - 1;
        if (dladdr(Q, &I) && I.dli_sname && I.dli_saddr)
            Line += Demangle(I.dli_sname) + QStringLiteral(" + $") +
                    Hex(uintptr_t(A) - uintptr_t(I.dli_saddr), 1);
        else if (I.dli_fname && I.dli_fbase)
            Line += QFileInfo(QString::fromLocal8Bit(I.dli_fname)).fileName() + QStringLiteral(" + $") +
                    Hex(uintptr_t(A) - uintptr_t(I.dli_fbase), 1);
        else
            Line += QStringLiteral("??");
        Lines.append(Line);
    }
    return Lines;
}

std::vector<TExceptModule> ExceptModuleList()
{
    std::vector<TExceptModule> List;
    dl_iterate_phdr(ModuleCallback, &List);
    return List;
}

QStringList ExceptModuleLines(const TExceptModule &Module)
{
    QStringList Lines;
    Lines.append(QLatin1Char('[') + Hex(Module.Base, 8) + QStringLiteral("] ") + Module.Path);
    // The prefix shows the linked base when the module was loaded elsewhere. Otherwise it is 11
    // blanks, the width of an eight-digit base with its brackets and blank, so that the texts line
    // up.
    const QString Prefix = Module.PreferredBase != Module.Base
                               ? QLatin1Char('<') + Hex(Module.PreferredBase, 8) + QStringLiteral("> ")
                               : QString(11, QLatin1Char(' '));
    TFileVersionInfo V;
    if (SvcGetFileVersionInfo(Module.Path, V)) {
        Lines.append(Prefix +
                     QStringLiteral("%1.%2.%3.%4 - ")
                         .arg(V.iMajorVer)
                         .arg(V.iMinorVer)
                         .arg(V.iRelease)
                         .arg(V.iBuildNum) +
                     V.stFileVersion);
        if (!V.stFileDescription.isEmpty())
            Lines.append(QString(11, QLatin1Char(' ')) + V.stFileDescription);
    } else {
        Lines.append(Prefix + QStringLiteral("(no version info)"));
    }
    return Lines;
}

QString ExceptSystemLine(const QString &Name, const QString &Type, const QString &Bits, const QString &Release,
                         const QString &Version)
{
    // "6.1.0-18-amd64": major, minor and patch level of the kernel.
    QString Num[3] = {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
    const QStringList Parts = Release.split(QLatin1Char('.'));
    for (int i = 0; i < 3 && i < Parts.size(); ++i) {
        // Only the leading digits of a part count, and a missing part or one without digits stays
        // 0: "5.15-rc1" gives version 5.15, build 0.
        qsizetype k = 0;
        while (k < Parts[i].size() && Parts[i].at(k).isDigit())
            ++k;
        Num[i] = QString::number(Parts[i].left(k).toInt());
    }
    // One pass: a "%" in a name stays as it is.
    return QStringLiteral("System   : %1 %2 (%3), Version: %4.%5, Build: %6, \"%7\"")
        .arg(Name, Type, Bits, Num[0], Num[1], Num[2], Version);
}

QString ExceptProcessorLine(const QString &CpuInfo)
{
    // The first processor's block: "key<tab>: value" lines.
    QString Vendor, Name, Mhz, Flags, Fdiv;
    for (const QString &L : CpuInfo.split(QLatin1Char('\n'))) {
        // A blank line ends the first processor's block; the blocks of the other processors are
        // not read.
        if (L.trimmed().isEmpty())
            break;
        const qsizetype Colon = L.indexOf(QLatin1Char(':'));
        if (Colon < 0)
            continue;
        const QString Key = L.left(Colon).trimmed();
        const QString Value = L.mid(Colon + 1).trimmed();
        if (Key == QLatin1String("vendor_id"))
            Vendor = Value;
        else if (Key == QLatin1String("model name"))
            Name = Value;
        else if (Key == QLatin1String("cpu MHz"))
            Mhz = Value;
        else if (Key == QLatin1String("flags"))
            Flags = Value;
        else if (Key == QLatin1String("fdiv_bug"))
            Fdiv = Value;
    }
    // "3600.123" becomes 3600; a missing or unreadable value fails the conversion and shows n/a.
    bool Ok = false;
    const double F = Mhz.toDouble(&Ok);
    const QString MhzText = Ok ? QString::number(std::llround(F)) : kNotAvailable;
    // Compared as whole words, so a flag such as "mmxext" does not count as mmx.
    const bool Mmx = Flags.split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(QLatin1String("mmx"));
    return QStringLiteral("Processor: %1, %2, %3 MHz %4%5")
        .arg(Vendor.isEmpty() ? kNotAvailable : Vendor, Name.isEmpty() ? kNotAvailable : Name, MhzText,
             Mmx ? QStringLiteral("MMX") : QString(),
             Fdiv == QLatin1String("yes") ? QStringLiteral(" [FDIV Bug]") : QString());
}

// ---------------------------------------------------------------------------
// TSimpleExceptionLog

TSimpleExceptionLog::TSimpleExceptionLog(const QString &ALogFileName)
{
    // Only the name is settled here; no file is created until OpenLog.
    if (ALogFileName.isEmpty())
        MakeLogFileName();
    else
        FLogFileName = ALogFileName;
}

TSimpleExceptionLog::~TSimpleExceptionLog() { CloseLog(); }

bool TSimpleExceptionLog::LogOpen() const { return FLogFileHandle && FLogFileHandle->isOpen(); }

// FLogWasEmpty tells WriteStamp whether a blank line must set the new entry apart. A log that is
// already open counts as not empty. If the file cannot be opened, no handle is kept and the
// following writes do nothing.
void TSimpleExceptionLog::OpenLog()
{
    if (LogOpen()) {
        FLogWasEmpty = false;
        return;
    }
    auto F = std::make_unique<QFile>(FLogFileName);
    if (!F->open(QIODevice::WriteOnly | QIODevice::Append)) {
        FLogWasEmpty = false;
        return;
    }
    FLogWasEmpty = F->size() == 0;
    FLogFileHandle = std::move(F);
}

void TSimpleExceptionLog::CloseLog()
{
    if (!LogOpen())
        return;
    FLogFileHandle->close();
    FLogFileHandle.reset();
    FLogWasEmpty = false;
}

void TSimpleExceptionLog::Write(const QString &Text, int32_t Indent)
{
    if (!LogOpen())
        return;
    const QString Blanks(std::max(Indent, 0), QLatin1Char(' '));
    QByteArray Out;
    // Each line is indented and trimmed separately. An empty text still writes one line break,
    // which WriteStamp uses for its blank line.
    for (const QString &L : SplitLines(Text))
        Out += PlatStringToAnsi(Blanks + TrimRight(L)) + "\r\n";
    FLogFileHandle->write(Out);
    // Hands the text to the system at once, so that it does not sit in this process's buffer if
    // the process ends next.
    FLogFileHandle->flush();
}

void TSimpleExceptionLog::Write(const QStringList &Strings, int32_t Indent)
{
    for (const QString &S : Strings)
        Write(S, Indent);
}

// Opens the log if needed and leaves it open for the text that follows; closing is up to the
// caller. Length 0 means 100, and other values are raised to at least 20.
void TSimpleExceptionLog::WriteStamp(int32_t SeparatorLen)
{
    const int32_t W = SeparatorLen == 0 ? 100 : std::max(SeparatorLen, 20);
    OpenLog();
    const QString Line(W, QLatin1Char('='));
    if (!FLogWasEmpty)
        Write(QString());
    Write(Line);
    // The "= " and " =" take 4 places: at width 20 the date is padded to 16. A longer date is not
    // cut and makes this line wider than the rules.
    Write(QStringLiteral("= ") + DateTimeText(PlatNow()).leftJustified(W - 4) + QStringLiteral(" ="));
    Write(Line);
}

// The name changes only once a second, so two reports within the same second share a file, the
// later one appended. Dir is joined without a slash and must end in one, which SetLogFileDir
// ensures for its folder.
void TSimpleExceptionLog::MakeLogFileName()
{
    CloseLog();
    QString Dir =
        !FLogFileDir.isEmpty() && QFileInfo(FLogFileDir).isDir() ? FLogFileDir : PlatProgramFolder();
    // A program installed system-wide cannot write beside itself.
    if (!QFileInfo(Dir).isWritable())
        Dir = PlatGetSpecialFolder(TSpecialFolder::Temp);
    FLogFileName = Dir + QStringLiteral("except_") +
                   PlatFormatDateTime(QStringLiteral("yymmdd_hhnnss"), PlatNow()) + QStringLiteral(".txt");
}

// An empty or missing folder is ignored and the current name stays. An accepted one renews the
// name, which closes an open log.
void TSimpleExceptionLog::SetLogFileDir(const QString &Value)
{
    if (Value.isEmpty() || !QFileInfo(Value).isDir())
        return;
    FLogFileDir = Value.endsWith(QLatin1Char('/')) ? Value : Value + QLatin1Char('/');
    MakeLogFileName();
}

// ---------------------------------------------------------------------------
// TExceptionDialog

TExceptionDialog *ExceptDialog = nullptr;
TExceptReportHook ExceptReportHook;
QString ExceptAddonText;
TExceptStandardMessage ExceptStandardMessageHook = DefaultStandardMessage;

TExceptionDialog::TExceptionDialog() : FSimpleLog(std::make_unique<TSimpleExceptionLog>())
{
    ExceptInstallHandlers();
}

TExceptionDialog::~TExceptionDialog() { ExceptRemoveHandlers(); }

namespace {
// One report at a time: an exception while one is in progress, and one that
// the report or the crash-report procedure raises, get the standard message.
void Report(std::exception_ptr E, const TExceptThreadInfo *Thread)
{
    // ExceptDialog is null before ExceptInit and after ExceptDone.
    if (!ExceptDialog || g_reporting) {
        ExceptShowStandardMessage(E);
        return;
    }
    g_reporting = true;
    std::exception_ptr Inner;
    try {
        ExceptDialog->ShowException(E, Thread);
    } catch (...) {
        Inner = std::current_exception();
    }
    // Shown with g_reporting still set: a message box runs an event loop of its own, and an
    // exception from there must not start a second report.
    if (Inner)
        ExceptShowStandardMessage(Inner);
    g_reporting = false;
}
} // namespace

void TExceptionDialog::ExceptionHandler(QObject *, std::exception_ptr E) { Report(E, nullptr); }

void TExceptionDialog::ExceptionThreadHandler(const TExceptThreadInfo &Thread) { Report(Thread.E, &Thread); }

// Replaces everything left from the previous report and must run before MakeReport, whose detail
// blocks read these fields.
void TExceptionDialog::PrepareReport(std::exception_ptr E, const TExceptThreadInfo *Thread)
{
    FSimpleLog->MakeLogFileName();
    FDetailsList.clear();
    FIsMainThead = OnMainThread();
    FLastActiveControl = FIsMainThead && qobject_cast<QApplication *>(QCoreApplication::instance())
                             ? QApplication::focusWidget()
                             : nullptr;
    const QString Message = ExceptMessage(E);
    // The heading gets a full stop and CR LF breaks, so "Bad", LF, "file" becomes "Bad", CR LF,
    // "file."; the details below keep the message unchanged.
    FExceptInfo = Message.endsWith(QLatin1Char('.')) ? Message : Message + QLatin1Char('.');
    FExceptInfo = SplitLines(FExceptInfo).join(kCrLf);

    FStack = TExceptStackList();
    // An exception from ExceptGuardThread brings its stack along, because the ring of the
    // reporting thread may know nothing of that throw.
    if (Thread) {
        FHasStack = Thread->HasStack;
        FStack = Thread->Stack;
    } else {
        FHasStack = ExceptStackListOf(E, FStack);
    }

    FDetailsList.append(QStringLiteral("Exception class: ") + ExceptClassName(E));
    FDetailsList.append(QStringLiteral("Exception message: ") + Message);
    if (Thread)
        FDetailsList.append(QStringLiteral("Thread: ") + Thread->Description);
    else if (FHasStack)
        FDetailsList.append(QStringLiteral("Exception address: ") + PointerText(FStack.Address));
    else
        // Only throws seen while tracking runs carry their address.
        FDetailsList.append(QStringLiteral("Exception address: n/a"));
    AddBlockSeparator();
}

void TExceptionDialog::MakeReport()
{
    TCursorChangeHelper::Ref HourGlass;
    // The cursor belongs to the user interface and is touched only from the main thread; HourGlass
    // holds the helper until the report is written.
    if (FIsMainThead)
        HourGlass = MouseHourGlass();
    BuildDetails();
    // The program's trace goes with this report only.
    if (!ExceptAddonText.isEmpty()) {
        FDetailsList.append(QStringLiteral("***** Addon Exception info *****"));
        FDetailsList.append(SplitLines(ExceptAddonText));
        ExceptAddonText.clear();
    }
    WriteReportToLog();
}

void TExceptionDialog::WriteReportToLog()
{
    // Closes the log even when building or writing the text throws.
    struct TCloser {
        TSimpleExceptionLog &Log;
        ~TCloser() { Log.CloseLog(); }
    } Closer{*FSimpleLog};
    FSimpleLog->WriteStamp(ReportLineWidth());
    FSimpleLog->Write(ReportAsText(), 0);
}

// Writes the log and shows nothing, which is all ExceptTerminateHandler asks for; ShowException
// adds the message.
void TExceptionDialog::WriteReport(std::exception_ptr E, const TExceptThreadInfo *Thread)
{
    PrepareReport(E, Thread);
    MakeReport();
}

void TExceptionDialog::ShowException(std::exception_ptr E, const TExceptThreadInfo *Thread)
{
    // The log comes first, so the report is already written if the hook or the message box fails.
    // What they throw ends up in Report.
    WriteReport(E, Thread);
    if (ExceptReportHook)
        ExceptReportHook(E);
    else
        MsgError(QStringList{ExceptMessage(E)}, QStringLiteral("Exception"));
}

// One text for log and clipboard: the message, a blank line, then the details.
QString TExceptionDialog::ReportAsText() const
{
    QString R = FExceptInfo;
    if (!R.endsWith(kCrLf))
        R += kCrLf;
    R += kCrLf;
    for (const QString &D : FDetailsList)
        R += D + kCrLf;
    return R;
}

void TExceptionDialog::CopyReportToClipboard() const
{
    if (QClipboard *C = QGuiApplication::clipboard())
        C->setText(ReportAsText());
}

void TExceptionDialog::BuildDetails()
{
    AddDetails(ExceptDetailStack | ExceptDetailSystem | ExceptDetailModules | ExceptDetailControls);
}

void TExceptionDialog::AddBlockSeparator()
{
    FDetailsList.append(QString(ReportLineWidth(), ReportBlockChar()));
}

void TExceptionDialog::AddDetails(uint32_t Flags)
{
    // A block appears only if its flag is set and it has something to show; each one closes with
    // its own separator.
    if ((Flags & ExceptDetailStack) && FHasStack) {
        FDetailsList.append(QStringLiteral("Stack list, generated ") + DateTimeText(FStack.TimeStamp));
        FDetailsList.append(ExceptStackLines(FStack));
        AddBlockSeparator();
    }
    // ExceptDetailFrames: the handler frames of a thread cannot be listed here.
    if (Flags & ExceptDetailSystem) {
        FDetailsList.append(SystemLine());
        FDetailsList.append(ExceptProcessorLine(ReadProcFile(QStringLiteral("cpuinfo"))));
        FDetailsList.append(DisplayLine());
        FDetailsList.append(QStringLiteral("Computer Name: ") + QSysInfo::machineHostName());
        AddBlockSeparator();
    }
    if (Flags & ExceptDetailModules) {
        const std::vector<TExceptModule> Modules = ExceptModuleList();
        if (!Modules.empty()) {
            FDetailsList.append(QStringLiteral("List of loaded modules:"));
            for (const TExceptModule &M : Modules)
                FDetailsList.append(ExceptModuleLines(M));
            AddBlockSeparator();
        }
    }
    if ((Flags & ExceptDetailControls) && FLastActiveControl) {
        FDetailsList.append(QStringLiteral("Active Controls hiearchy:"));
        // Runs from the focused widget outwards: a button on a panel in a dialog gives three
        // lines, the button first. PrepareReport leaves the pointer null off the main thread, so
        // no widget is touched there.
        for (QWidget *W = FLastActiveControl; W; W = W->parentWidget())
            FDetailsList.append(QStringLiteral("%1 \"%2\"")
                                    .arg(QString::fromLatin1(W->metaObject()->className()), W->objectName()));
        AddBlockSeparator();
    }
}

// ---------------------------------------------------------------------------

void ExceptInit()
{
    if (!ExceptDialog)
        ExceptDialog = new TExceptionDialog;
}

void ExceptDone()
{
    // The destructor removes the handlers. The null set afterwards sends later exceptions to the
    // standard message.
    delete ExceptDialog;
    ExceptDialog = nullptr;
}

void ExceptShowStandardMessage(std::exception_ptr E)
{
    QString Message = ExceptMessage(E);
    if (!Message.endsWith(QLatin1Char('.')))
        Message += QLatin1Char('.');
    // An exception from the hook stops here and the message goes to the Qt log instead; with an
    // empty hook nothing is shown.
    try {
        if (ExceptStandardMessageHook)
            ExceptStandardMessageHook(Message);
    } catch (...) {
        qCritical("%s", qPrintable(Message));
    }
}

void ExceptInstallHandlers()
{
    // The first stack walk loads the unwinder; do it now, not inside a throw.
    void *Warm[2];
    backtrace(Warm, 2);
    RealThrow();
    ++g_generation;
    g_tracking = true;
    g_handlerInstalled = true;
    const std::terminate_handler Prev = std::set_terminate(ExceptTerminateHandler);
    // On a repeated install Prev is our own handler. Saving it would make ExceptTerminateHandler
    // call itself without end.
    if (Prev != ExceptTerminateHandler)
        g_prevTerminate = Prev;
}

void ExceptRemoveHandlers()
{
    g_tracking = false;
    ++g_generation;
    g_handlerInstalled = false;
    // A handler that was set over ours stays in place. If it still calls ours, that one finds no
    // predecessor and aborts.
    if (std::get_terminate() == ExceptTerminateHandler)
        std::set_terminate(g_prevTerminate);
    g_prevTerminate = nullptr;
}

bool ExceptTracking() { return g_tracking; }

bool ExceptGuardedNotify(QObject *Receiver, const std::function<bool()> &Deliver)
{
    // E is reported after the catch block has ended, so the exception is no longer being handled
    // while a message box runs its event loop. False then tells Qt that the event was not handled.
    std::exception_ptr E;
    try {
        return Deliver();
    } catch (...) {
        E = std::current_exception();
    }
    try {
        HandleEscaped(Receiver, E);
    } catch (...) {
        // Nothing may leave the event delivery.
    }
    return false;
}

bool ExceptGuardThread(const QString &Name, const std::function<void()> &Body)
{
    std::exception_ptr E;
    try {
        Body();
        return true;
    } catch (...) {
        E = std::current_exception();
    }
    TExceptThreadInfo Info;
    Info.Description = QStringLiteral("%1 [%2]").arg(Name, QString::number(qlonglong(gettid())));
    Info.E = E;
    // Looked up here because the ring belongs to the throwing thread; Info carries the stack over
    // to the main thread.
    Info.HasStack = ExceptStackListOf(E, Info.Stack);
    QCoreApplication *App = QCoreApplication::instance();
    if (!App) {
        qCritical("%s: %s", qPrintable(Info.Description), qPrintable(ExceptMessage(E)));
    } else if (OnMainThread()) {
        TExceptionDialog::ExceptionThreadHandler(Info);
    } else {
        // The thread does not wait for the report. The copied Info holds the exception_ptr, which
        // keeps the exception alive until the main thread's event loop runs the call.
        QMetaObject::invokeMethod(
            App, [Info] { TExceptionDialog::ExceptionThreadHandler(Info); }, Qt::QueuedConnection);
    }
    return false;
}

void ExceptTerminateHandler()
{
    static std::atomic<bool> Once{false};
    // Only the first call writes a report, so a terminate raised by the reporting itself goes
    // straight on to the end of the process.
    if (!Once.exchange(true)) {
        // Null when std::terminate was called with no exception being handled; then there is
        // nothing to report.
        const std::exception_ptr E = std::current_exception();
        if (E && ExceptDialog) {
            try {
                ExceptDialog->WriteReport(E);
            } catch (...) {
            }
        }
    }
    // Reached abort means there was no earlier handler or it returned, and a terminate handler may
    // not return.
    if (g_prevTerminate)
        g_prevTerminate();
    std::abort();
}
