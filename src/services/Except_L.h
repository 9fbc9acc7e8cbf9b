#pragma once
// Exceptions that escape to the event loop end here: a text report (the
// exception, its stack at the throw, system, processor and display, the loaded
// modules, the chain of focused widgets) is appended to a time-stamped
// exception log, then handed to the crash-report procedure that start-up
// installs in ExceptReportHook, or shown in the error box without one. No
// window of its own. Main thread only, but for the hand-over helpers of
// worker threads (ExceptGuardThread).
//
// Start-up wires it: ExceptInit() right after the swap folder, then
// ExceptReportHook and ExceptDialog->SimpleLog().SetLogFileDir(Logs folder);
// the application object routes events through ExceptGuardedNotify (or is a
// TExceptApplication, ExceptApp_L.h).
#include "platform/FormatSettings.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QFile;
class QObject;
class QWidget;

// ---------------------------------------------------------------------------
// The exception log: plain ANSI text, CR LF line ends, trailing blanks cut.

class TSimpleExceptionLog {
public:
    // File name ALogFileName, or a new name (MakeLogFileName) when empty.
    explicit TSimpleExceptionLog(const QString &ALogFileName = {});
    ~TSimpleExceptionLog();
    TSimpleExceptionLog(const TSimpleExceptionLog &) = delete;
    TSimpleExceptionLog &operator=(const TSimpleExceptionLog &) = delete;

    // Opens (creating) the file for appending; LogWasEmpty tells whether it
    // had no content. Already open: LogWasEmpty becomes false.
    void OpenLog();
    void CloseLog();
    // When open: Text split at CR, LF or CR LF, each line written as Indent
    // blanks + the line without trailing blanks + CR LF.
    void Write(const QString &Text, int32_t Indent = 0);
    void Write(const QStringList &Strings, int32_t Indent = 0);
    // Opens the log and writes the head of one entry: an empty line when the
    // file has content, a line of W "=", "= " + the date and time padded to
    // W - 4 + " =", and W "=" again. W is 100 for 0, else at least 20.
    void WriteStamp(int32_t SeparatorLen = 0);
    // A new name "except_YYMMDD_HHMMSS.txt" from the current time (minutes
    // after the hours), in LogFileDir when that is an existing folder, else in
    // the program's folder (the temporary folder when that is not writable).
    // An open log is closed first.
    void MakeLogFileName();

    QString LogFileDir() const { return FLogFileDir; }
    // Ignored unless Value is an existing folder; stored with a final "/" and
    // the file name made anew.
    void SetLogFileDir(const QString &Value);
    QString LogFileName() const { return FLogFileName; }
    bool LogOpen() const;
    bool LogWasEmpty() const { return FLogWasEmpty; }

private:
    std::unique_ptr<QFile> FLogFileHandle;
    QString FLogFileName;
    QString FLogFileDir;
    bool FLogWasEmpty = false;
};

// ---------------------------------------------------------------------------
// What is known of an exception besides the object itself.

// The stack at the throw, recorded while exception tracking runs.
struct TExceptStackList {
    TDateTime TimeStamp = 0;    // when it was thrown
    void *Address = nullptr;    // the return address into the code that threw
    std::vector<void *> Frames; // innermost first, starting in the thrower
};

// An exception that ended a worker thread, handed to the main thread.
struct TExceptThreadInfo {
    QString Description; // "name [thread id]"
    std::exception_ptr E;
    bool HasStack = false;
    TExceptStackList Stack;
};

// The demangled class name of the exception object ("EPictoraError",
// "std::out_of_range"); empty for a null pointer.
QString ExceptClassName(std::exception_ptr E);
// what() of a standard exception, the text of a thrown string, else empty.
QString ExceptMessage(std::exception_ptr E);
// The stack recorded for E on the calling thread (one of its latest throws).
bool ExceptStackListOf(std::exception_ptr E, TExceptStackList &List);
// One line per frame: "[address] function + $offset"; a frame without a
// symbol names its module file and the offset into it instead.
QStringList ExceptStackLines(const TExceptStackList &List);

// A module of the process: where it is loaded and where it asked to be.
struct TExceptModule {
    uintptr_t Base = 0;
    uintptr_t PreferredBase = 0;
    QString Path;
};
std::vector<TExceptModule> ExceptModuleList();
// "[base] path" and its version line(s); the version line starts with
// "<preferred base> " when the module was moved, else with 11 blanks.
QStringList ExceptModuleLines(const TExceptModule &Module);
// The processor line from the system's processor information (cpuinfo text).
QString ExceptProcessorLine(const QString &CpuInfo);
// The system line from the product name, the kernel's type, release and
// version and the word size text.
QString ExceptSystemLine(const QString &Name, const QString &Type, const QString &Bits, const QString &Release,
                         const QString &Version);

// Detail blocks of the report.
enum : uint32_t {
    ExceptDetailStack = 1,
    ExceptDetailSystem = 2,
    ExceptDetailModules = 4,
    ExceptDetailControls = 8,
    ExceptDetailFrames = 16, // the handler frames: this platform has none to list
};

// ---------------------------------------------------------------------------
// The handler and its report.

class TExceptionDialog {
public:
    // Creates the log (default name in the program folder) and installs the
    // handlers.
    TExceptionDialog();
    virtual ~TExceptionDialog();
    TExceptionDialog(const TExceptionDialog &) = delete;
    TExceptionDialog &operator=(const TExceptionDialog &) = delete;

    // The application's exception event (uses ExceptDialog). While a report is
    // in progress, E gets the standard exception message instead, and so does
    // an exception raised by the report or the crash-report procedure.
    static void ExceptionHandler(QObject *Sender, std::exception_ptr E);
    // The same for the exception of a worker thread, on the main thread.
    static void ExceptionThreadHandler(const TExceptThreadInfo &Thread);

    // Builds the report, appends it to a new log entry and hands E on to
    // ExceptReportHook, or shows its message in the error box "Exception".
    void ShowException(std::exception_ptr E, const TExceptThreadInfo *Thread = nullptr);
    // The report without handing it on (used when the program is ending).
    void WriteReport(std::exception_ptr E, const TExceptThreadInfo *Thread = nullptr);
    QString ReportAsText() const;
    void CopyReportToClipboard() const;

    TSimpleExceptionLog &SimpleLog() { return *FSimpleLog; }
    const QStringList &DetailsList() const { return FDetailsList; }
    bool IsMainThread() const { return FIsMainThead; }

    virtual int32_t ReportLineWidth() const { return 100; }
    virtual QChar ReportBlockChar() const { return QLatin1Char('-'); }

protected:
    // The detail blocks after the first lines: AddDetails(15).
    virtual void BuildDetails();
    // Blocks in the order stack (1), frames (16), system (2), modules (4),
    // active controls (8), each when asked for and its data exist, each
    // closed by a separator.
    void AddDetails(uint32_t Flags);
    void AddBlockSeparator();

private:
    void PrepareReport(std::exception_ptr E, const TExceptThreadInfo *Thread);
    void MakeReport();
    void WriteReportToLog();

    bool FIsMainThead = true;
    QPointer<QWidget> FLastActiveControl;
    std::unique_ptr<TSimpleExceptionLog> FSimpleLog;
    QStringList FDetailsList;
    QString FExceptInfo;
    // The stack of the exception being reported.
    bool FHasStack = false;
    TExceptStackList FStack;
};

// The one instance, from ExceptInit to ExceptDone.
extern TExceptionDialog *ExceptDialog;
void ExceptInit();
void ExceptDone();

// The crash-report procedure of the program block; empty until start-up sets
// it. Called after the report is in the log; reads ExceptDialog->ReportAsText().
using TExceptReportHook = std::function<void(std::exception_ptr E)>;
extern TExceptReportHook ExceptReportHook;

// Trace text of the program: image code appends lines; the next report
// appends it after "***** Addon Exception info *****" and clears it.
extern QString ExceptAddonText;

// The standard exception message: the default shows a plain critical message
// box with the message. Tests replace it.
using TExceptStandardMessage = std::function<void(const QString &Message)>;
extern TExceptStandardMessage ExceptStandardMessageHook;
void ExceptShowStandardMessage(std::exception_ptr E);

// Starts exception tracking (a stack list recorded at every throw), routes
// escaped event-loop exceptions to ExceptionHandler and installs the
// terminate handler; ExceptRemoveHandlers undoes all three.
void ExceptInstallHandlers();
void ExceptRemoveHandlers();
bool ExceptTracking();

// For the application's event delivery: runs Deliver and hands an exception
// escaping it to the application's exception event (the standard message when
// no handler is installed); the result is then false. Never lets one through.
bool ExceptGuardedNotify(QObject *Receiver, const std::function<bool()> &Deliver);

// Runs Body of a worker thread; an exception escaping it is handed to the main
// thread's ExceptionThreadHandler (queued when called off the main thread)
// with its stack and "Name [thread id]". False when Body raised.
bool ExceptGuardThread(const QString &Name, const std::function<void()> &Body);

// The terminate handler ExceptInstallHandlers installs: writes the report of
// the exception in flight (if any) to the log, then ends the program as the
// previous handler would.
[[noreturn]] void ExceptTerminateHandler();
