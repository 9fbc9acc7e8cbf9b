// The crash report: the user is told, everything that helps to understand
// the failure is packed into one zip beside the exception log, and mailing
// it and a restart are offered. Also the small zip writer it packs with.
#include "app/Main_U.h"

#include "app/Config_U.h"
#include "app/ProgMain.h"
#include "app/Settings_U.h"
#include "core/ByteStream_L.h"
#include "core/Config_H.h"
#include "core/Service_L.h"
#include "core/Timer_L.h"
#include "platform/FormatSettings.h"
#include "services/EventProc_L.h"
#include "services/Except_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Log_L.h"
#include "services/Mouse_L.h"
#include "services/Msg_L.h"
#include "services/ProgVersion_L.h"
#include "services/WaitMsg_F.h"
#include "services/WndFunc_L.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtGui/QGuiApplication>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>

#include <unistd.h>
#include <zlib.h>

#include <cstdlib>

// Reports an exception to the user and gathers evidence about it into one zip. MainCrashReport
// logs and shows the message, then collects a screenshot, system details, settings, the exception
// log and a process dump beside that log. MainZipFiles packs them, and the pieces are deleted only
// after it succeeds. The small helpers write the little-endian fields, the raw deflate data and
// the time stamps that the zip format needs. Finally the user is asked about mailing and
// restarting, through hooks when they are set.
std::function<bool(const QString &ZipName)> MainAskSendReportHook;
// When set, the hook's answer replaces the question to the user.
std::function<bool()> MainAskRestartHook;

namespace {

// Low byte first, as zip requires: 0x0800 is written as 00 08. Bits above the lower 16 are
// dropped.
void PutU16(QByteArray &B, uint32_t V)
{
    B.append(char(V & 0xFF));
    B.append(char((V >> 8) & 0xFF));
}

// The low half goes first, so 0x04034b50 is written as 50 4B 03 04, which begins with the letters
// PK.
void PutU32(QByteArray &B, uint32_t V)
{
    PutU16(B, V & 0xFFFF);
    PutU16(B, V >> 16);
}

// Raw deflate of a whole file.
bool Deflate(const QByteArray &In, QByteArray &Out)
{
    z_stream Z{};
    // The negative window size makes zlib leave out its own header and checksum; zip entries hold
    // the bare deflate stream.
    if (deflateInit2(&Z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    // deflateBound gives the largest size the output can need, so a single call with Z_FINISH can
    // complete the stream.
    Out.resize(qsizetype(deflateBound(&Z, uLong(In.size()))));
    Z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(In.constData()));
    Z.avail_in = uInt(In.size());
    Z.next_out = reinterpret_cast<Bytef *>(Out.data());
    Z.avail_out = uInt(Out.size());
    const int Rc = deflate(&Z, Z_FINISH);
    // total_out has to be read before deflateEnd; it cuts the buffer down from the upper bound to
    // the real size.
    Out.resize(qsizetype(Z.total_out));
    deflateEnd(&Z);
    return Rc == Z_STREAM_END;
}

// MS-DOS time and date of a local time.
void DosStamp(const QDateTime &T, uint32_t &Time, uint32_t &Date)
{
    // Seconds are stored in steps of two: 13:45:30 gives 13 * 2048 + 45 * 32 + 15 = 28079. Years
    // count from 1980, so 2024-03-15 gives 44 * 512 + 3 * 32 + 15 = 22639; an earlier year is
    // stored as 1980.
    const QDate D = T.date();
    const QTime C = T.time();
    Time = uint32_t(C.hour() << 11 | C.minute() << 5 | C.second() / 2);
    Date = uint32_t(std::max(0, D.year() - 1980) << 9 | D.month() << 5 | D.day());
}

// The ".dmp" of this platform: the process's status and memory map.
bool WriteProcessDump(const QString &FileName)
{
    QFile F(FileName);
    if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    for (const char *Part : {"status", "maps"}) {
        QFile P(SvcProcFolder + QStringLiteral("self/") + QLatin1String(Part));
        F.write("***** /proc/self/");
        F.write(Part);
        F.write(" *****\n");
        // The read is limited to 16 MiB per part. If a part cannot be opened, its heading remains
        // with nothing below it.
        if (P.open(QIODevice::ReadOnly))
            F.write(P.read(16 * 1024 * 1024));
    }
    return true;
}

// Tries it by creating a file, which also catches cases that permission flags do not show, such as
// a read-only file system. The test file is removed again.
bool FolderWritable(const QString &Folder)
{
    QFile T(QDir(Folder).filePath(QStringLiteral("~report_test.tmp")));
    const bool Ok = T.open(QIODevice::WriteOnly);
    if (Ok) {
        T.close();
        T.remove();
    }
    return Ok;
}

// The hook takes over both the question and the sending; the mail below is prepared only when no
// hook is set and the user agrees.
bool AskSendReport(const QString &ZipName)
{
    if (MainAskSendReportHook)
        return MainAskSendReportHook(ZipName);
    const bool Yes = MsgConfirmPrm({LngTranslate(QStringLiteral("<$Are you want to send report to application developers?$>"))},
                                   {LngTranslate(QStringLiteral("<$Send details of the error to make the program better$>")),
                                    LngTranslate(QStringLiteral("<$At another time$>"))},
                                   {});
    if (Yes)
        SvcSendMail(QByteArrayLiteral("Pictora support"), QByteArrayLiteral("support@pictora.invalid"),
                    QByteArrayLiteral("Exception report"), QByteArray(), {ZipName});
    return Yes;
}

bool AskRestart()
{
    if (MainAskRestartHook)
        return MainAskRestartHook();
    return MsgConfirmPrm({LngTranslate(QStringLiteral("<$Restart program now?$>"))},
                         {LngTranslate(QStringLiteral("<$Restart now$>")),
                          LngTranslate(QStringLiteral("<$I will restart later$>"))},
                         {});
}

} // namespace

// Writes one local header and data block per file, then the central directory, then the end
// record. QSaveFile collects all this under a temporary name, so any early return leaves an
// existing zip of that name unchanged.
bool MainZipFiles(const QString &ZipName, const QStringList &Files)
{
    QSaveFile Zip(ZipName);
    if (!Zip.open(QIODevice::WriteOnly))
        return false;
    // The directory grows alongside the entries but is written after them, since it needs the
    // offset of every one.
    QByteArray Central;
    uint32_t Offset = 0;
    uint32_t Count = 0;
    for (const QString &Name : Files) {
        QFile F(Name);
        // Sizes and offsets of this zip are 32 bits.
        if (!F.open(QIODevice::ReadOnly) || F.size() >= 0x7FFFFFFF)
            return false;
        const QByteArray Data = F.readAll();
        QByteArray Packed;
        if (!Deflate(Data, Packed))
            return false;
        // Only the bare file name is stored, without its folder, so everything unpacks into one
        // place.
        const QByteArray Stored = QFileInfo(Name).fileName().toUtf8();
        // Zip wants the checksum of the uncompressed data, not of the packed bytes.
        const uint32_t Crc = uint32_t(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(Data.constData()),
                                            uInt(Data.size())));
        uint32_t Time = 0, Date = 0;
        DosStamp(QFileInfo(Name).lastModified(), Time, Date);
        // 30 is the fixed size of a local header. The sum is made in 64 bits, as in 32 bits it
        // could wrap round and pass the test. The entry count must fit the 16-bit fields of the
        // end record.
        if (uint64_t(Offset) + 30 + uint64_t(Stored.size()) + uint64_t(Packed.size()) > 0xFFFFFFF0u || Count >= 0xFFFF)
            return false;
        QByteArray Local;
        PutU32(Local, 0x04034b50);
        PutU16(Local, 20);      // version needed
        PutU16(Local, 0x0800);  // names in UTF-8
        PutU16(Local, 8);       // deflate
        PutU16(Local, Time);
        PutU16(Local, Date);
        PutU32(Local, Crc);
        PutU32(Local, uint32_t(Packed.size()));
        PutU32(Local, uint32_t(Data.size()));
        PutU16(Local, uint32_t(Stored.size()));
        PutU16(Local, 0);
        Local.append(Stored);
        // A short write, for example on a full disk, ends the whole zip and not just this entry.
        if (Zip.write(Local) != Local.size() || Zip.write(Packed) != Packed.size())
            return false;
        PutU32(Central, 0x02014b50);
        PutU16(Central, 0x0314); // made by: Unix, 2.0
        PutU16(Central, 20);
        PutU16(Central, 0x0800);
        PutU16(Central, 8);
        PutU16(Central, Time);
        PutU16(Central, Date);
        PutU32(Central, Crc);
        PutU32(Central, uint32_t(Packed.size()));
        PutU32(Central, uint32_t(Data.size()));
        PutU16(Central, uint32_t(Stored.size()));
        PutU16(Central, 0); // extra
        PutU16(Central, 0); // comment
        PutU16(Central, 0); // disk
        PutU16(Central, 0); // internal attributes
        // The upper half holds the Unix mode, a regular file with permissions 0644, which fits the
        // Unix mark in the version field above.
        PutU32(Central, 0100644u << 16);
        PutU32(Central, Offset);
        Central.append(Stored);
        // Advanced only after the directory entry has recorded where this file starts. A first
        // entry with an 11-byte name and 500 packed bytes puts the next at 30 + 11 + 500 = 541.
        Offset += uint32_t(Local.size() + Packed.size());
        ++Count;
    }
    // Offset now points just behind the last entry, which is where the central directory begins.
    QByteArray End;
    PutU32(End, 0x06054b50);
    PutU16(End, 0);
    PutU16(End, 0);
    PutU16(End, Count);
    PutU16(End, Count);
    PutU32(End, uint32_t(Central.size()));
    PutU32(End, Offset);
    PutU16(End, 0);
    if (Zip.write(Central) != Central.size() || Zip.write(End) != End.size())
        return false;
    // Only the commit puts the finished file under its real name; its failure is the result as
    // well.
    return Zip.commit();
}

// Logging and the message come first, because they need neither the dialog object nor a writable
// folder. If either of those is lacking, the function ends there without a package and without the
// questions.
void MainCrashReport(std::exception_ptr E)
{
    const QString Message = EvtExceptionText(E);
    if (Logger.Started())
        Logger.AddLineToLog(Message, 1, 0);
    // The detailed report text is added only in service view; otherwise the user sees just the
    // message.
    MsgError({Message}, QStringLiteral("Exception"),
             ProgServiceView && ExceptDialog ? ExceptDialog->ReportAsText() : QString());
    if (ExceptDialog == nullptr) {
        MouseSetDefault();
        return;
    }
    TSimpleExceptionLog &Log = ExceptDialog->SimpleLog();
    const QString LogName = Log.LogFileName();
    const QString LogsFolder = QFileInfo(LogName).absolutePath();
    if (!FolderWritable(LogsFolder)) {
        MouseSetDefault();
        return;
    }
    // The pieces share the log's name: /logs/run.1.log gives the base /logs/run.1, as only the
    // last suffix is removed.
    const QString Base = QFileInfo(LogName).absolutePath() + QLatin1Char('/') + QFileInfo(LogName).completeBaseName();
    QStringList Lines;
    QStringList Files;
    TimerDelay(1000, true);

    // The screen is grabbed before the wait message appears, so that message does not cover it. A
    // missing screen or failed save only leaves the picture out.
    if (QScreen *S = QGuiApplication::primaryScreen()) {
        const QPixmap Shot = S->grabWindow(0);
        if (!Shot.isNull() && Shot.save(Base + QStringLiteral(".png"), "PNG"))
            Files.append(Base + QStringLiteral(".png"));
    }
    ShowWaitMsg(LngTranslate(QStringLiteral("<$Generating report...$>")));
    if (WaitMsgForm)
        WaitMsgForm->SetCanCancel(false);

    Lines.append(QStringLiteral("Pictora Viewer ") + ProgVersionText);
    Lines.append(QStringLiteral("Started at ") + PlatFormatDateTime(FormatSettings.ShortDateFormat + QLatin1Char(' ') + FormatSettings.LongTimeFormat, ProgStartTime));
    // Times are counted in days, so the formatted text shows just the part below a day: 2.5 gives
    // 12 hours and the addition "(+2 days)".
    const double Up = PlatNow() - ProgStartTime;
    Lines.append(QStringLiteral("Up time ") + PlatFormatDateTime(FormatSettings.LongTimeFormat, Up) +
                 (Up >= 1 ? QStringLiteral(" (+%1 days)").arg(int64_t(Up)) : QString()));
    const tConfigProg *Cfg = CfgActive();
    Lines.append(QStringLiteral("Configuration: %1 (%2 of %3)")
                     .arg(Cfg ? CfgGetName(CfgActInd) : QString())
                     .arg(CfgActInd + 1)
                     .arg(CfgCount));
    Lines.append(QStringLiteral("\r\n***** Video info *****"));
    SvcOpenGLReport(&Lines, false);
    Lines.append(QStringLiteral("\r\n***** Tasks list *****"));
    Lines.append(QStringLiteral("  PID  Prnt Thrds Pri     MemUsage      VM Size   Name         Description"));
    SvcListProcesses(&Lines, false);
    Lines.append(QStringLiteral("\r\n***** Memory details *****"));
    SvcOwnMemoryReport(Lines);
    // The lines are written and the log is closed before it is packed further down, so the zip
    // contains them.
    Log.OpenLog();
    Log.Write(Lines);
    Log.CloseLog();
    Lines.clear();

    if (ActImgBuff) {
        QFile Set(Base + QStringLiteral(".set"));
        if (Set.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            Set.write(ActImgBuff->ToXML().toUtf8());
            Set.close();
            Files.append(Set.fileName());
        }
    }
    // The savers and the names below append directly to this text, so it needs its closing slash.
    const QString LogsDir = LogsFolder + QLatin1Char('/');
    try {
        SettingsSave(LogsDir);
        CfgSaveAll(LogsDir);
        WndSavePlacements(LogsDir + QStringLiteral("PCT_WND_%1.xml").arg(CfgActInd + 1), WndActiveSlot);
    } catch (...) {
        // The package is made without what could not be written.
    }
    // Checked one by one, because an exception above may have left only some of them written. The
    // numbers are 1-based, as in the normal settings folder.
    for (const QString &Name : {QStringLiteral("Pictora.xml"), QStringLiteral("PctCfg_%1.xml").arg(CfgActInd + 1),
                                QStringLiteral("PCT_WND_%1.xml").arg(CfgActInd + 1)})
        if (QFileInfo::exists(LogsDir + Name))
            Files.append(LogsDir + Name);
    // Added without a check: if the log cannot be opened, MainZipFiles fails and all pieces stay
    // on disk.
    Files.append(LogName);
    if (WriteProcessDump(Base + QStringLiteral(".dmp")))
        Files.append(Base + QStringLiteral(".dmp"));
    if (QFileInfo::exists(LogsDir + QStringLiteral("ArraysDump.txt")))
        Files.append(LogsDir + QStringLiteral("ArraysDump.txt"));

    const QString ZipName = Base + QStringLiteral(".zip");
    // The pieces go only once the zip holding them is complete.
    if (MainZipFiles(ZipName, Files)) {
        // This removes the exception log and the settings copies in the logs folder too; they then
        // exist only inside the zip.
        for (const QString &F : Files)
            QFile::remove(F);
        if (Logger.Started())
            Logger.SetAddonFile(ZipName);
    }
    HideWaitMsg();

    // The five seconds of waiting follow only a yes, before the restart question appears.
    if (AskSendReport(ZipName))
        TimerDelay(5000, true);
    if (AskRestart()) {
        // The request is set before the program is told to end, so that the closing code can
        // already see it.
        ProgRestartRequested = 1;
        // During the start the program is ended through the halt hook; afterwards the main window
        // is closed in the normal way.
        if (ProgIsStarting) {
            MainHaltHook(100);
        } else if (auto *Form = qobject_cast<QWidget *>(MainMsgTarget.data())) {
            Form->close(); // its close starts the program again
        }
    } else {
        MsgWarning({LngTranslate(QStringLiteral("<$It is necessary restart software for correct work!$>"))});
    }
    MouseSetDefault();
}
