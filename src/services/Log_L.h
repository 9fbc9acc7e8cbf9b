#pragma once
// The log client: diagnostic lines sent to the log monitor as 128-byte
// records (MailLog_H.h). When no monitor runs nothing is sent, and the first
// failed write stops the logger for the rest of the run. Any thread may log;
// the two locks are always taken trace lock first, then log lock.
#include "core/Format_L.h"
#include "services/MailLog_H.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <atomic>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <vector>

// A procedure of the nesting trace.
struct TProcInfo {
    QString Name;
    QString Ident; // the indent at its entry
};

class TLogger {
public:
    // The handle values besides an open socket.
    static constexpr int MailSlotNone = -2;    // before any open
    static constexpr int MailSlotInvalid = -1; // opening or a write failed

    // A stopped logger without a mailslot.
    TLogger();
    explicit TLogger(const QString &MailSlotName);
    ~TLogger();
    TLogger(const TLogger &) = delete;
    TLogger &operator=(const TLogger &) = delete;

    // Starts over with MailSlotName: closes what is open, resets the trace
    // and tries once to open the mailslot.
    void Create(const QString &MailSlotName);
    // Closes the mailslot; the logger is stopped afterwards.
    void Destroy();

    // The socket path standing for a mailslot name: the name's last part in
    // the runtime folder; an absolute path stays as it is.
    static QString MailSlotPath(const QString &MailSlotName);

    // One line of type Normal, or of AType. The overloads with Args format
    // Line first (Format_L.h). Nothing happens while not started.
    void AddLineToLog(const QString &stLine, uint16_t hMsg);
    template <std::integral T>
    void AddLineToLog(const QString &stLine, T AType, uint16_t hMsg)
    {
        WriteLine(stLine, -1, int32_t(AType), hMsg);
    }
    void AddLineToLog(const QString &stLine, std::initializer_list<TFormatArg> Args, uint16_t hMsg);
    void AddLineToLog(const QString &stLine, std::initializer_list<TFormatArg> Args, int32_t AType,
                      uint16_t hMsg);
    void AddStringsToLog(const QStringList &stLines, int32_t AType, uint16_t hMsg);
    // Sends stMsg as one line; no call stack is added.
    void AddCallStackToLog(const QString &stMsg, int32_t nIgnoreLevel, int32_t AType,
                           uint16_t hMsg);
    // MsgBody as the text bytes of one record, without splitting; a body
    // longer than the text field is cut at 113 bytes on a character boundary.
    // A failed write stops the logger.
    void AddMsgToLog(const QByteArray &MsgBody, int32_t AType, uint16_t hMsg);
    void Flush() {}

    // Procedure-nesting trace: each entered procedure indents the lines
    // written under it by one blank.
    int32_t ProcEnter(const QString &stProcName, uint16_t hMsg);
    void ProcExit(const QString &stProcName, uint16_t hMsg);
    void ProcMessage(const QString &stProcName, const QString &stMessage, uint16_t hMsg);
    template <std::integral T>
    void ProcMessage(const QString &stProcName, const QString &stMessage, T AType, uint16_t hMsg)
    {
        ProcMessageLine(stProcName, stMessage, int32_t(AType), hMsg);
    }
    void ProcMessage(const QString &stProcName, const QString &stMessage,
                     std::initializer_list<TFormatArg> Args, uint16_t hMsg);
    void ProcMessage(const QString &stProcName, const QString &stMessage,
                     std::initializer_list<TFormatArg> Args, int32_t AType, uint16_t hMsg);
    // The current nesting depth, -1 outside any traced procedure.
    int32_t ProcIdent() const;

    // When stopped: starts the monitor program if opening failed, then tries
    // to open the mailslot again.
    void StartLog();
    // Sends the stop record and marks the logger stopped.
    void StopLog();

    bool Started() const { return FStarted.load(); }
    QString MailServerName() const { return FMailServerName; }
    void SetMailServerName(const QString &Value) { FMailServerName = Value; }
    QString MailServerCmdLine() const { return FMailServerCmdLine; }
    void SetMailServerCmdLine(const QString &Value) { FMailServerCmdLine = Value; }
    QString MsgSeparator() const { return FMsgSeparator; }
    void SetMsgSeparator(const QString &Value) { FMsgSeparator = Value; }
    // Control lines for the monitor.
    void SetAddonFile(const QString &Value);
    QString FileLog() const { return FFileLog; }
    void SetFileLog(const QString &Value);
    QString PackageName() const { return FPackageName; }
    void SetPackageName(const QString &Value);

private:
    void WriteLine(const QString &Line, int32_t ProcIndex, int32_t AType, uint16_t hMsg);
    void WriteLineFmt(const QString &Line, std::initializer_list<TFormatArg> Args,
                      int32_t ProcIndex, int32_t AType, uint16_t hMsg);
    bool SendText(const QString &Text, int32_t AType, uint16_t hMsg);
    bool SendRecord(const char *Bytes, qsizetype Len, int32_t AType, uint16_t hMsg);
    // Called with the log lock held.
    void StopAfterFailure();
    int32_t FindProc(const QString &Name) const;
    void ProcMessageLine(const QString &stProcName, const QString &stMessage, int32_t AType,
                         uint16_t hMsg);
    void OpenMailSlot();
    void StartMonitor();
    void CloseMailSlot();

    std::atomic<int> FMailSlot{MailSlotNone};
    QString FMailSlotName;
    std::atomic<bool> FStarted{false};
    std::recursive_mutex FLogCritSection;
    mutable std::recursive_mutex FProcCritSection;
    QString FMsgSeparator = QStringLiteral(" | ");
    int32_t FProcIdent = -1;
    QString FIdentStrSuffix = QStringLiteral(" ");
    QString FIdentString;
    int32_t FProcListSeek = -1;
    std::vector<TProcInfo> FProcList;
    QString FMailServerName;
    QString FMailServerCmdLine;
    QString FFileLog;
    QString FPackageName;
};

// The program's logger. Stopped until LogInit opens the monitor's mailslot.
extern TLogger Logger;

// Messages of Qt and of the libraries under it (image plug-ins, codecs) go to
// the log instead of stderr: LogInit installs the handler, LogDone takes it
// away. A handler that was there before (a test framework's) still gets
// every message; a fatal message still ends the program.
void LogInstallQtMessageHandler();
void LogRemoveQtMessageHandler();

// While one lives, the Qt messages of its thread are also kept in it: a
// reader asks afterwards what the library under it complained of.
class TLogQtCapture {
public:
    TLogQtCapture();
    ~TLogQtCapture();
    TLogQtCapture(const TLogQtCapture &) = delete;
    TLogQtCapture &operator=(const TLogQtCapture &) = delete;
    const QStringList &Lines() const { return FLines; }
    bool Contains(const QString &Text) const;
    void Add(const QString &Line) { FLines << Line; }

private:
    QStringList FLines;
    TLogQtCapture *FOuter = nullptr;
};

// Opens the global logger on LogMonMailSlotName with the monitor program
// "Pictora_L.exe /silent"; LogDone sends the stop record and closes it.
void LogInit();
void LogDone();
