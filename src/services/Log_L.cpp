/*
 * Sends log lines as fixed-size datagrams over a local socket to a monitor program. A line gets
 * the indent of its traced procedure, is split until each piece fits a record, and is then packed
 * and sent. The trace keeps a stack of entered procedures under its own lock, while the log lock
 * covers the line writing and the socket changes made through StartLog, Create and Destroy.
 * FStarted gates the line writers, and a failed send clears it and closes the socket. Qt's
 * messages join the same path through an installed handler, which also hands them to the capture
 * object of the current thread.
 */
#include "services/Log_L.h"

#include "core/Errors_L.h"
#include "platform/SpecialFolders.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

TLogger Logger;

namespace {

// A monitor that stops reading for this long is treated as gone.
constexpr int kSendTimeoutMs = 2000;
constexpr int kMonitorStartWaitMs = 5000;

// A datagram socket connected to the receiver at Path; -1 when nobody has
// created it.
int ConnectMailSlot(const QString &Path)
{
    const QByteArray P = QFile::encodeName(Path);
    sockaddr_un Addr{};
    Addr.sun_family = AF_UNIX;
    // The path must leave room for its closing zero, which the zeroed Addr supplies; a longer one
    // is refused instead of being cut to another name.
    if (P.isEmpty() || size_t(P.size()) >= sizeof Addr.sun_path)
        return -1;
    std::memcpy(Addr.sun_path, P.constData(), size_t(P.size()));
    const int Fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (Fd < 0)
        return -1;
    // The timeout is split into whole seconds and microseconds: 2000 ms gives 2 and 0. Without it
    // a full receive queue could block the logging thread for good.
    timeval Tv{kSendTimeoutMs / 1000, (kSendTimeoutMs % 1000) * 1000};
    ::setsockopt(Fd, SOL_SOCKET, SO_SNDTIMEO, &Tv, sizeof Tv);
    if (::connect(Fd, reinterpret_cast<const sockaddr *>(&Addr), sizeof Addr) != 0) {
        ::close(Fd);
        return -1;
    }
    return Fd;
}

bool IsHigh(char16_t C) { return C >= 0xD800 && C <= 0xDBFF; }
bool IsLow(char16_t C) { return C >= 0xDC00 && C <= 0xDFFF; }

// Cuts Text into chunks of at most N code units whose UTF-8 forms fit the
// record, N falling from 112 until every chunk fits. A chunk never ends
// between the two halves of a surrogate pair.
QStringList ChunkText(const QString &Text)
{
    const qsizetype Len = Text.size();
    // UTF-8 bytes up to each code unit, so a chunk's size is one subtraction.
    std::vector<qsizetype> Pre(size_t(Len) + 1, 0);
    const qsizetype LoneSurrogate = QString(QChar(0xD800)).toUtf8().size();
    for (qsizetype I = 0; I < Len; ++I) {
        const char16_t C = Text[I].unicode();
        qsizetype B;
        if (C < 0x80)
            B = 1;
        else if (C < 0x800)
            B = 2;
        else if (IsHigh(C) && I + 1 < Len && IsLow(Text[I + 1].unicode()))
            B = 4;
        else if (IsLow(C) && I > 0 && IsHigh(Text[I - 1].unicode()))
            B = 0; // counted with its high half
        else if (IsHigh(C) || IsLow(C))
            B = LoneSurrogate;
        else
            B = 3;
        // For a plain letter followed by a surrogate pair Pre becomes 0, 1, 5, 5, so the pair's
        // four bytes are charged at its high half.
        Pre[size_t(I) + 1] = Pre[size_t(I)] + B;
    }
    // Cuts the text at N units a chunk and gives false at the first chunk over the byte limit; the
    // next try clears what was collected so far.
    auto Cut = [&](qsizetype N, std::vector<std::pair<qsizetype, qsizetype>> &Chunks) {
        Chunks.clear();
        qsizetype Pos = 0;
        while (Pos < Len) {
            qsizetype End = std::min(Pos + N, Len);
            if (End < Len && IsHigh(Text[End - 1].unicode()) && IsLow(Text[End].unicode()))
                --End;
            // With N at 1 the step back before a pair leaves an empty chunk; taking both halves
            // keeps Pos moving and the pair whole.
            if (End == Pos)
                End = std::min(Pos + 2, Len);
            if (Pre[size_t(End)] - Pre[size_t(Pos)] > LogMonTextMax)
                return false;
            Chunks.emplace_back(Pos, End - Pos);
            Pos = End;
        }
        return true;
    };
    // 200 letters of two bytes each settle at N = 56, since 57 letters need 114 bytes and the
    // limit is 113; the chunks hold 56, 56, 56 and 32 letters.
    std::vector<std::pair<qsizetype, qsizetype>> Chunks;
    // One code unit (or one pair) always fits, so the search ends.
    for (qsizetype N = LogMonTextMax - 1; N > 0; --N)
        if (Cut(N, Chunks))
            break;
    QStringList R;
    R.reserve(qsizetype(Chunks.size()));
    for (const auto &[Pos, N] : Chunks)
        R << Text.mid(Pos, N);
    return R;
}

} // namespace

// ---------------------------------------------------------------------------

TLogger::TLogger() = default;

TLogger::TLogger(const QString &MailSlotName) { Create(MailSlotName); }

// Closes the socket without a stop record; StopLog must run first if the monitor is to get one.
TLogger::~TLogger() { CloseMailSlot(); }

void TLogger::Create(const QString &MailSlotName)
{
    std::lock_guard P(FProcCritSection);
    std::lock_guard L(FLogCritSection);
    CloseMailSlot();
    FStarted = false;
    // Set after the close, which leaves MailSlotInvalid behind when a socket was open. An empty
    // name then keeps MailSlotNone, and StartMonitor launches nothing.
    FMailSlot = MailSlotNone;
    FMailSlotName = MailSlotName;
    FMsgSeparator = QStringLiteral(" | ");
    FIdentStrSuffix = QStringLiteral(" ");
    FIdentString.clear();
    FProcIdent = -1;
    FProcListSeek = -1;
    FProcList.clear();
    OpenMailSlot();
}

void TLogger::Destroy()
{
    std::lock_guard P(FProcCritSection);
    std::lock_guard L(FLogCritSection);
    FStarted = false;
    CloseMailSlot();
}

void TLogger::CloseMailSlot()
{
    // The exchange lets just one caller obtain an open descriptor, so it is not closed twice. A
    // negative value is put back, which keeps "before any open" apart from "failed".
    const int Fd = FMailSlot.exchange(MailSlotInvalid);
    if (Fd >= 0)
        ::close(Fd);
    else
        FMailSlot = Fd;
}

QString TLogger::MailSlotPath(const QString &MailSlotName)
{
    if (MailSlotName.startsWith(QLatin1Char('/')))
        return MailSlotName;
    // The larger of the two positions is the last separator of either kind, so "\\.\mailslot\Demo"
    // gives "Demo". Without a separator both are -1 and the whole name is used.
    const qsizetype Sep = std::max(MailSlotName.lastIndexOf(QLatin1Char('\\')),
                                   MailSlotName.lastIndexOf(QLatin1Char('/')));
    return PlatGetSpecialFolder(TSpecialFolder::Runtime) + MailSlotName.mid(Sep + 1);
}

void TLogger::OpenMailSlot()
{
    if (FMailSlotName.isEmpty())
        return;
    CloseMailSlot();
    const int Fd = ConnectMailSlot(MailSlotPath(FMailSlotName));
    FMailSlot = Fd >= 0 ? Fd : MailSlotInvalid;
    FStarted = Fd >= 0;
}

void TLogger::StartMonitor()
{
    // Launching is reserved for a failed open or write: a socket still open after StopLog, or no
    // open attempted yet, skips it.
    if (FMailSlot != MailSlotInvalid || FMailServerName.isEmpty())
        return;
    const QString Folder = PlatProgramFolder();
    const QString Program = QDir(Folder).filePath(FMailServerName);
    if (!QProcess::startDetached(Program, QProcess::splitCommand(FMailServerCmdLine), Folder))
        return;
    // The monitor is ready once its socket takes a connection.
    const QString Path = MailSlotPath(FMailSlotName);
    const auto Deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kMonitorStartWaitMs);
    while (std::chrono::steady_clock::now() < Deadline) {
        // This connection is a probe and is closed again; StartLog opens the lasting one
        // afterwards. The log lock stays held during the wait, which ends after about five seconds
        // even if no monitor answers.
        const int Fd = ConnectMailSlot(Path);
        if (Fd >= 0) {
            ::close(Fd);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void TLogger::StartLog()
{
    std::lock_guard L(FLogCritSection);
    // Tested under the lock, so that of two threads starting the log the second finds it started
    // and launches no further monitor.
    if (FStarted)
        return;
    StartMonitor();
    OpenMailSlot();
}

void TLogger::StopLog()
{
    if (!FStarted)
        return;
    std::lock_guard L(FLogCritSection);
    // Sent while FStarted is still set, as WriteLine drops everything once it is cleared. The log
    // lock is recursive, so WriteLine can take it again. After a successful send the socket stays
    // open until Destroy or the next open.
    WriteLine(QString(), -1, LogLineType::Stop, 0);
    FStarted = false;
}

// ---------------------------------------------------------------------------
// Sending

bool TLogger::SendRecord(const char *Bytes, qsizetype Len, int32_t AType, uint16_t hMsg)
{
    uint8_t Rec[LogMonRecordSize];
    LogMonRecordPack(Rec, PlatNow(), AType, reinterpret_cast<const uint8_t *>(Bytes),
                     Len > 0 ? size_t(Len) : 0, hMsg);
    // Read once, so the test and the send use the same descriptor value even if FMailSlot changes
    // in between.
    const int Fd = FMailSlot;
    if (Fd < 0)
        return false;
    ssize_t N;
    // MSG_NOSIGNAL turns a vanished receiver into an error return instead of a SIGPIPE, which
    // would end the program. An interrupted call is repeated; a timeout is not and counts as
    // failure.
    do
        N = ::send(Fd, Rec, sizeof Rec, MSG_NOSIGNAL);
    while (N < 0 && errno == EINTR);
    return N == ssize_t(sizeof Rec);
}

bool TLogger::SendText(const QString &Text, int32_t AType, uint16_t hMsg)
{
    const QByteArray U = Text.toUtf8();
    return SendRecord(U.constData(), U.size(), AType, hMsg);
}

void TLogger::StopAfterFailure()
{
    FStarted = false;
    CloseMailSlot();
}

void TLogger::WriteLine(const QString &Line, int32_t ProcIndex, int32_t AType, uint16_t hMsg)
{
    // The first test spares a stopped logger the lock; the second is needed because another
    // thread's failed send may have stopped it while this one waited.
    if (!FStarted)
        return;
    std::lock_guard L(FLogCritSection);
    if (!FStarted)
        return;
    QString Text;
    // An index of -1 or one beyond the list means no indent.
    if (ProcIndex >= 0 && size_t(ProcIndex) < FProcList.size())
        Text = FProcList[size_t(ProcIndex)].Ident;
    Text += Line;

    QStringList Pieces;
    if (Text.toUtf8().size() <= LogMonTextMax) {
        Pieces << Text;
    } else {
        // Several lines that each fit go one record per line; anything else
        // is cut as a whole.
        qsizetype Count = 0;
        QStringList Lines;
        qsizetype Start = 0;
        for (qsizetype I = 0; I <= Text.size(); ++I) {
            if (I < Text.size() && Text[I] != QLatin1Char('\r') && Text[I] != QLatin1Char('\n'))
                continue;
            if (I > Start) {
                const QString Piece = Text.mid(Start, I - Start);
                if (Piece.toUtf8().size() > LogMonTextMax) {
                    // One line that is too long rejects the split: a zero count sends the whole
                    // text, breaks included, to ChunkText. A single fitting line with trailing
                    // breaks goes there too.
                    Count = 0;
                    break;
                }
                Lines << Piece;
                ++Count;
            }
            Start = I + 1;
        }
        Pieces = Count > 1 ? Lines : ChunkText(Text);
    }
    for (const QString &Piece : Pieces) {
        if (!SendText(Piece, AType, hMsg)) {
            // The rest of the pieces are dropped, since the socket is closed from here on.
            StopAfterFailure();
            return;
        }
    }
}

void TLogger::WriteLineFmt(const QString &Line, std::initializer_list<TFormatArg> Args,
                           int32_t ProcIndex, int32_t AType, uint16_t hMsg)
{
    if (!FStarted)
        return;
    QString Text;
    try {
        Text = FormatArgs(Line, Args);
    } catch (const EPictoraError &) {
        // A bad format is the caller's slip; the line still says what it can.
        Text = Line;
    }
    WriteLine(Text, ProcIndex, AType, hMsg);
}

void TLogger::AddLineToLog(const QString &stLine, uint16_t hMsg)
{
    WriteLine(stLine, -1, LogLineType::Normal, hMsg);
}

void TLogger::AddLineToLog(const QString &stLine, std::initializer_list<TFormatArg> Args,
                           uint16_t hMsg)
{
    WriteLineFmt(stLine, Args, -1, LogLineType::Normal, hMsg);
}

void TLogger::AddLineToLog(const QString &stLine, std::initializer_list<TFormatArg> Args,
                           int32_t AType, uint16_t hMsg)
{
    WriteLineFmt(stLine, Args, -1, AType, hMsg);
}

void TLogger::AddStringsToLog(const QStringList &stLines, int32_t AType, uint16_t hMsg)
{
    for (const QString &S : stLines)
        WriteLine(S, -1, AType, hMsg);
}

void TLogger::AddCallStackToLog(const QString &stMsg, int32_t, int32_t AType, uint16_t hMsg)
{
    WriteLine(stMsg, -1, AType, hMsg);
}

void TLogger::AddMsgToLog(const QByteArray &MsgBody, int32_t AType, uint16_t hMsg)
{
    // The text field holds 113 bytes and its closing zero; a longer body is
    // cut before the character that would cross that line.
    qsizetype N = MsgBody.size();
    if (N > LogMonTextMax) {
        N = LogMonTextMax;
        // Steps back while the first byte cut off is a UTF-8 continuation byte, at most three
        // times as a character has up to four bytes. With a three-byte character at 112 to 114, N
        // goes from 113 to 112 and the character is left out whole.
        for (int Back = 0; Back < 3 && N > 0 && (uint8_t(MsgBody[N]) & 0xC0) == 0x80; ++Back)
            --N;
    }
    std::lock_guard L(FLogCritSection);
    if (!SendRecord(MsgBody.constData(), N, AType, hMsg))
        StopAfterFailure();
}

void TLogger::SetAddonFile(const QString &Value)
{
    WriteLine(Value, -1, LogLineType::AddonFile, 0);
}

void TLogger::SetFileLog(const QString &Value)
{
    // The value is kept even when the logger is stopped, but the control line is then not sent,
    // and starting the log later does not send it again.
    FFileLog = Value;
    WriteLine(Value, -1, LogLineType::FileLog, 0);
}

void TLogger::SetPackageName(const QString &Value)
{
    FPackageName = Value;
    WriteLine(Value, -1, LogLineType::PackageName, 0);
}

// ---------------------------------------------------------------------------
// Procedure-nesting trace

int32_t TLogger::FindProc(const QString &Name) const
{
    // Searching from the end finds the innermost entry of a recursive procedure. Without a match
    // the result is the last slot of the list, or -1 when the list is empty.
    for (qsizetype I = qsizetype(FProcList.size()) - 1; I >= 0; --I)
        if (QString::compare(FProcList[size_t(I)].Name, Name, Qt::CaseInsensitive) == 0)
            return int32_t(I);
    return int32_t(FProcList.size()) - 1;
}

int32_t TLogger::ProcIdent() const
{
    std::lock_guard P(FProcCritSection);
    return FProcIdent;
}

int32_t TLogger::ProcEnter(const QString &stProcName, uint16_t hMsg)
{
    if (!FStarted)
        return -1;
    std::lock_guard P(FProcCritSection);
    ++FProcIdent;
    // The outermost procedure has depth 0 and no indent; the next one gets one blank.
    if (FProcIdent > 0)
        FIdentString += FIdentStrSuffix;
    ++FProcListSeek;
    // The list grows ahead of need: slot 0 makes it 10 long and slot 10 makes it 20. Slots are
    // reused after an exit, so the size says nothing about the depth.
    if (size_t(FProcListSeek) >= FProcList.size())
        FProcList.resize(size_t(FProcListSeek) + 10);
    FProcList[size_t(FProcListSeek)] = {stProcName, FIdentString};
    WriteLine(stProcName + QStringLiteral(" ---->"), FProcListSeek, LogLineType::Normal, hMsg);
    return FProcListSeek;
}

void TLogger::ProcExit(const QString &stProcName, uint16_t hMsg)
{
    if (!FStarted)
        return;
    std::lock_guard P(FProcCritSection);
    // Written before the depth drops, so the exit line gets the indent stored at the entry.
    WriteLine(stProcName + QStringLiteral(" <---- "), FindProc(stProcName), LogLineType::Normal,
              hMsg);
    // An exit without an entry must not walk the trace below its start.
    if (FProcListSeek < 0)
        return;
    --FProcIdent;
    if (FProcIdent <= 0)
        FIdentString.clear();
    else
        FIdentString.truncate(FProcIdent);
    if (size_t(FProcListSeek) < FProcList.size())
        FProcList[size_t(FProcListSeek)].Name.clear();
    --FProcListSeek;
}

void TLogger::ProcMessageLine(const QString &stProcName, const QString &stMessage, int32_t AType,
                              uint16_t hMsg)
{
    if (!FStarted)
        return;
    std::lock_guard P(FProcCritSection);
    // An empty name means the procedure entered last; outside any procedure the index is -1, which
    // gives neither name nor indent.
    const int32_t Index = stProcName.isEmpty() ? FProcListSeek : FindProc(stProcName);
    const QString Name = Index >= 0 ? FProcList[size_t(Index)].Name : QString();
    WriteLine(Name + QStringLiteral(" : ") + stMessage, Index, AType, hMsg);
}

void TLogger::ProcMessage(const QString &stProcName, const QString &stMessage, uint16_t hMsg)
{
    ProcMessageLine(stProcName, stMessage, LogLineType::Normal, hMsg);
}

void TLogger::ProcMessage(const QString &stProcName, const QString &stMessage,
                          std::initializer_list<TFormatArg> Args, uint16_t hMsg)
{
    ProcMessage(stProcName, stMessage, Args, LogLineType::Normal, hMsg);
}

void TLogger::ProcMessage(const QString &stProcName, const QString &stMessage,
                          std::initializer_list<TFormatArg> Args, int32_t AType, uint16_t hMsg)
{
    // Spares the formatting when nothing would be sent.
    if (!FStarted)
        return;
    QString Text;
    try {
        Text = FormatArgs(stMessage, Args);
    } catch (const EPictoraError &) {
        Text = stMessage;
    }
    ProcMessageLine(stProcName, Text, AType, hMsg);
}

// ---------------------------------------------------------------------------

namespace {
QtMessageHandler LogPrevQtHandler = nullptr;
bool LogQtHandlerInstalled = false;
// The innermost capture of this thread; FOuter links it to the one around it, so captures must end
// in reverse order on the thread that made them.
thread_local TLogQtCapture *LogQtCaptureTop = nullptr;

void LogQtMessage(QtMsgType Type, const QMessageLogContext &Context, const QString &Msg)
{
    // Kept even when the logger is stopped. An outer capture does not get the lines an inner one
    // takes.
    if (LogQtCaptureTop)
        LogQtCaptureTop->Add(Msg);
    const int32_t Line = Type == QtFatalMsg || Type == QtCriticalMsg ? LogLineType::Error
                         : Type == QtWarningMsg                      ? LogLineType::Warning
                                                                     : LogLineType::Information;
    Logger.AddLineToLog(Msg, Line, 0);
    if (LogPrevQtHandler)
        LogPrevQtHandler(Type, Context, Msg);
}
} // namespace

TLogQtCapture::TLogQtCapture() : FOuter(LogQtCaptureTop)
{
    // Makes a capture work before LogInit too; the destructor leaves the handler installed.
    LogInstallQtMessageHandler();
    LogQtCaptureTop = this;
}
TLogQtCapture::~TLogQtCapture() { LogQtCaptureTop = FOuter; }

bool TLogQtCapture::Contains(const QString &Text) const
{
    return std::any_of(FLines.begin(), FLines.end(), [&](const QString &L) { return L.contains(Text); });
}

void LogInstallQtMessageHandler()
{
    // A second installation would make LogQtMessage its own previous handler, and each message
    // would then call it without end.
    if (LogQtHandlerInstalled)
        return;
    // Qt hands out its own default handler as the previous one: that one,
    // which writes to stderr, is not called on.
    LogPrevQtHandler = qInstallMessageHandler(nullptr);
    const QtMessageHandler Default = qInstallMessageHandler(LogQtMessage);
    if (LogPrevQtHandler == Default)
        LogPrevQtHandler = nullptr;
    LogQtHandlerInstalled = true;
}

void LogRemoveQtMessageHandler()
{
    if (!LogQtHandlerInstalled)
        return;
    // A null previous handler makes Qt go back to its default one.
    qInstallMessageHandler(LogPrevQtHandler);
    LogPrevQtHandler = nullptr;
    LogQtHandlerInstalled = false;
}

void LogInit()
{
    LogInstallQtMessageHandler();
    // Create tries the socket once and launches nothing; the program name and command line set
    // below are used when StartLog has to start the monitor.
    Logger.Create(QString::fromLatin1(LogMonMailSlotName));
    Logger.SetMailServerName(QStringLiteral("Pictora_L.exe"));
    Logger.SetMailServerCmdLine(QStringLiteral("/silent"));
}

void LogDone()
{
    // The handler goes first so that later Qt messages no longer reach the logger. StopLog must
    // come before Destroy, which clears FStarted and closes the socket the stop record needs.
    LogRemoveQtMessageHandler();
    Logger.StopLog();
    Logger.Destroy();
}
