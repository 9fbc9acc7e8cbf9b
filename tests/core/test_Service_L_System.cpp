/*
 * Exercises the system services: version lookup, process list, memory reports, driver query, error
 * texts and start-up values. The process tests redirect the global SvcProcFolder to a temporary
 * tree, write small stat, status and meminfo files there, and compare the formatted lines with
 * figures worked out from those inputs. Two further tests run against the live system and can
 * check little more than this program's own entry and the number of lines. SvcProcFolder,
 * SvcOpenGLQueryHook and SvcReportLines are shared by the whole process, so a test that changes
 * one must put it back.
 */
#include "TestUtil.h"
#include "core/Service_L.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

// ---------------------------------------------------------------------------
// Version information and build date

TEST(SvcVersion, OnlyTheRunningProgramCarriesAVersion)
{
    const QString Own = QCoreApplication::applicationFilePath();
    TFileVersionInfo Info;
    // The program's own path must succeed, and the text version must be the four numeric parts
    // joined by dots, so both forms have to come from the same values.
    ASSERT_TRUE(SvcGetFileVersionInfo(Own, Info));
    EXPECT_GE(Info.iMajorVer, 0);
    EXPECT_EQ(Info.stFileVersion, QString("%1.%2.%3.%4")
                                      .arg(Info.iMajorVer)
                                      .arg(Info.iMinorVer)
                                      .arg(Info.iRelease)
                                      .arg(Info.iBuildNum));
    EXPECT_EQ(Info.stProductName, "Pictora Viewer");
    EXPECT_EQ(Info.wLanguage, 0x0409);
    EXPECT_EQ(Info.wCodePage, 1200);
    // The same file through a link is still the program.
    const QString Link = testutil::MakeTempFolder("ver") + "/link";
    ASSERT_TRUE(QFile::link(Own, Link));
    EXPECT_TRUE(SvcGetFileVersionInfo(Link, Info));

    const QString Other = testutil::MakeTempFolder("ver") + "/other.exe";
    QFile F(Other);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write("MZ");
    F.close();
    for (const QString &Name : {Other, QString("/bin/sh"), QString(), QString("/no/such/file"),
                                QFileInfo(Own).fileName() + ".missing"}) {
        // The record starts with stale values to show that a failed lookup resets it; a caller
        // that ignores the result then sees zeros and empty texts, not the previous file's data.
        TFileVersionInfo Junk;
        Junk.iMajorVer = 5;
        Junk.bDll = true;
        Junk.stComments = "old";
        EXPECT_FALSE(SvcGetFileVersionInfo(Name, Junk)) << Name.toStdString();
        EXPECT_EQ(Junk.iMajorVer, 0);
        EXPECT_FALSE(Junk.bDll);
        EXPECT_TRUE(Junk.stComments.isEmpty());
    }
}

TEST(SvcVersion, BuildDateIsAWholeSecondOfThisCentury)
{
    // The conversion to Qt must give zero milliseconds, so a build date carrying a fraction of a
    // second, or one rounded badly in TDateTime, fails here.
    const TDateTime D = SvcGetBuildDate();
    const QDateTime Q = PlatDateTimeToQt(D);
    EXPECT_GE(Q.date().year(), 2020);
    EXPECT_LT(Q.date().year(), 2100);
    EXPECT_EQ(Q.time().msec(), 0);
}

// ---------------------------------------------------------------------------
// Processes and memory, over a hand-made process folder

class SvcProcTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Saved = SvcProcFolder;
        // The trailing slash matters: Put and the tests form paths by plain concatenation, so
        // without it "1/stat" would land beside the folder instead of inside it.
        Root = testutil::MakeTempFolder("proc") + "/";
        SvcProcFolder = Root;
    }
    void TearDown() override { SvcProcFolder = Saved; }

    // Creates the missing parent folders first, so a test can name "42/stat" directly. The file is
    // closed when F goes out of scope, which puts the text on disk before the service reads it. A
    // failed ASSERT_TRUE leaves this helper only, not the calling test.
    void Put(const QString &Rel, const QByteArray &Text)
    {
        QDir().mkpath(QFileInfo(Root + Rel).absolutePath());
        QFile F(Root + Rel);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(Text);
    }
    // A stat line with the fields the list reads; the rest are plausible.
    void PutStat(int Pid, const char *Comm, int Ppid, int MinFlt, int MajFlt, int Prio, int Threads)
    {
        // The marker order fixes which field the service sees: %3 is the parent, %4 and %5 the
        // minor and major faults, %6 the priority and %7 the thread count. The constants between
        // them hold the positions, so removing one shifts all later fields.
        Put(QString("%1/stat").arg(Pid), QString("%1 (%2) S %3 1 1 0 -1 4194560 %4 0 %5 0 10 20 0 0 %6 0 %7 "
                                                 "0 5 170000000 3000 18446744073709551615\n")
                                             .arg(Pid)
                                             .arg(Comm)
                                             .arg(Ppid)
                                             .arg(MinFlt)
                                             .arg(MajFlt)
                                             .arg(Prio)
                                             .arg(Threads)
                                             .toUtf8());
    }
    void PutStatus(int Pid, int PeakKb, int SizeKb, int HwmKb, int RssKb)
    {
        // The four sizes are in kB, while the memory report prints bytes: an RssKb of 10240
        // appears there as 10485760. The process list keeps K.
        Put(QString("%1/status").arg(Pid), QString("Name:\tx\nState:\tS (sleeping)\nVmPeak:\t%1 kB\nVmSize:\t%2 kB\n"
                                                   "VmHWM:\t%3 kB\nVmRSS:\t%4 kB\nThreads:\t1\n")
                                               .arg(PeakKb)
                                               .arg(SizeKb)
                                               .arg(HwmKb)
                                               .arg(RssKb)
                                               .toUtf8());
    }
    void PutMemInfo()
    {
        // MemFree and MemAvailable differ on purpose, so a report that reads the wrong one shows
        // the wrong load and available memory.
        Put("meminfo", "MemTotal:        1000 kB\nMemFree:          100 kB\nMemAvailable:     250 kB\n"
                       "Buffers:           10 kB\nSwapTotal:        500 kB\nSwapFree:         400 kB\n");
        // The 1024 kB of the calling process are what the report takes off the total virtual size
        // to get the available one.
        Put("self/status", "Name:\tme\nVmSize:\t1024 kB\n");
    }

    QString Saved;
    QString Root;
};

TEST_F(SvcProcTest, ProcessListLinesInProcessIdOrder)
{
    PutStat(1, "init", 0, 5000, 70, 20, 1);
    PutStatus(1, 200000, 163840, 12000, 10240);
    ASSERT_TRUE(QFile::link("/usr/lib/fake/init-bin", Root + "1/exe")); // a dangling link still names the file
    // The name itself holds a parenthesis and blanks, so the fields after it can be found only
    // from the last ")". Splitting at the first one would misread parent 1, priority 39 and 12
    // threads.
    PutStat(42, "a) (b c", 1, 0, 0, 39, 12); // no status: memory unreadable
    PutStat(300, "test", 1, 0, 0, 20, 3);
    PutStatus(300, 4, 4, 4, 4);
    // This link leads to the running program, the one file with version information, so this row
    // shows a product name where the others say "(no description)".
    ASSERT_TRUE(QFile::link(QCoreApplication::applicationFilePath(), Root + "300/exe"));
    QDir().mkpath(Root + "77"); // ended while the list was taken
    QDir().mkpath(Root + "sys");
    PutMemInfo(); // "self" is no process

    // With false the rows are added after "kept"; the second call passes true and must drop both
    // that entry and the earlier rows, leaving Expected without its first element.
    QStringList List{"kept"};
    ASSERT_TRUE(SvcListProcesses(&List, false));
    const QString Own = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QStringList Expected{
        "kept",
        "    1     0     1  20      10240 K     163840 K   init-bin \t\t(no description) \t\t\t",
        "   42     1    12  39          0 K          0 K   a) (b c \t\t(no description) \t\t\t",
        "  300     1     3  20          4 K          4 K   " + Own + " \t\tPictora Viewer \t\t\t",
    };
    EXPECT_EQ(List, Expected);

    ASSERT_TRUE(SvcListProcesses(&List, true));
    EXPECT_EQ(List, Expected.mid(1));
    EXPECT_FALSE(SvcListProcesses(nullptr, true));
}

TEST_F(SvcProcTest, MemoryReportOfAProcessAndTheMachine)
{
    PutStat(1, "init", 0, 5000, 70, 20, 1);
    PutStatus(1, 200000, 163840, 12000, 10240);
    PutMemInfo();

    TSvcMemoryCounters C;
    ASSERT_TRUE(SvcGetProcessMemory(1, C));
    // Minor and major faults are added: 5000 + 70.
    EXPECT_EQ(C.PageFaultCount, 5070u);

    QStringList List{"before"};
    ASSERT_TRUE(SvcMemoryReport(1, List));
    // One earlier entry, nine process lines, the dashed separator and eight machine lines make 19.
    ASSERT_EQ(List.size(), 1 + 9 + 1 + 8);
    // Machine figures follow from PutMemInfo: load is (1000 - 250) * 100 / 1000 = 75, total
    // pagefile is (1000 + 500) * 1024 = 1536000, and available pagefile is (250 + 400) * 1024 =
    // 665600. Memory and swap are thus counted together in the pagefile lines.
    const QStringList Head{
        "before",
        "Memory Usage               :     10485760",
        "VM Size                    :    167772160",
        "Peak Memory Usage          :     12288000",
        "Peak VM Size               :    204800000",
        "PageFault Count            :         5070",
        "QuotaPeakPagedPool Usage   :            0",
        "QuotaPagedPool Usage       :            0",
        "QuotaPeakNonPagedPool Usage:            0",
        "QuotaNonPagedPool Usage    :            0",
        "-----------------------------------------",
        "Memory Load                :           75",
        "Total Phys                 :      1024000",
        "Available Phys             :       256000",
        "Total pagefile             :      1536000",
        "Avail pagefile             :       665600",
    };
    EXPECT_EQ(List.mid(0, Head.size()), Head);
    // The total depends on the machine, so it is read back from the line and used to predict the
    // next one. Labels fill 27 columns and ": " two more, hence the number begins at offset 29.
    const qlonglong Total = List[16].mid(29).trimmed().toLongLong();
    EXPECT_TRUE(List[16].startsWith("Total virtual              : "));
    EXPECT_GT(Total, 0);
    EXPECT_EQ(List[17], QString("Avail virtual              : %1").arg(Total - 1048576, 12));
    EXPECT_EQ(List[18], "Avail extended virtual     :            0");
}

TEST_F(SvcProcTest, MemoryReportStopsWhereTheCountersFail)
{
    PutStat(1, "init", 0, 1, 0, 20, 1);
    PutStatus(1, 8, 8, 8, 8);
    QStringList List;
    EXPECT_FALSE(SvcMemoryReport(1, List)); // no machine status
    // The nine process lines stay in the list although the call fails, and no separator follows
    // them.
    EXPECT_EQ(List.size(), 9);

    List.clear();
    TSvcMemoryCounters C;
    // Process 2 has no folder at all, so the report fails before adding its first line.
    EXPECT_FALSE(SvcGetProcessMemory(2, C));
    EXPECT_FALSE(SvcMemoryReport(2, List));
    EXPECT_TRUE(List.isEmpty());
}

TEST(SvcProcesses, TheRunningSystemListsThisProgram)
{
    QStringList List;
    ASSERT_TRUE(SvcListProcesses(&List, true));
    // The id is padded to five columns and followed by a blank, so a match at the line start
    // cannot be a longer id or a parent id.
    const QString Own = QString("%1 ").arg(::getpid(), 5);
    bool Found = false;
    for (const QString &L : List)
        if (L.startsWith(Own)) {
            Found = true;
            EXPECT_TRUE(L.contains("\t\tPictora Viewer \t\t\t")) << L.toStdString();
        }
    EXPECT_TRUE(Found);

    QStringList Report;
    ASSERT_TRUE(SvcOwnMemoryReport(Report));
    EXPECT_EQ(Report.size(), 18);
    EXPECT_GT(Report[0].mid(29).trimmed().toLongLong(), 0);
}

// ---------------------------------------------------------------------------
// Graphics driver, error texts and start-up values

TEST(SvcOpenGL, ReportsTheQueryOrItsAbsence)
{
    EXPECT_FALSE(SvcOpenGLReport(nullptr, true));

    QStringList List{"old"};
    SvcOpenGLQueryHook = {};
    // Without a hook the call fails but still leaves an explanatory line; "old" is gone because
    // the second argument asks for clearing.
    EXPECT_FALSE(SvcOpenGLReport(&List, true));
    EXPECT_EQ(List, QStringList{"OpenGL: no driver query available"});

    SvcOpenGLQueryHook = [](QString &R, QString &Ve, QString &V, QString &E) {
        R = "Soft";
        Ve = "Maker";
        V = "4.5";
        E = "GL_A GL_B";
        return true;
    };
    List = QStringList{"old"};
    EXPECT_TRUE(SvcOpenGLReport(&List, false));
    EXPECT_EQ(List, (QStringList{"old", "OpenGL renderer:Soft", "OpenGL vendor  :Maker", "OpenGL version :4.5",
                                 "OpenGL extensions:GL_A GL_B"}));

    SvcOpenGLQueryHook = [](QString &, QString &, QString &, QString &) { return false; };
    EXPECT_FALSE(SvcOpenGLReport(&List, true));
    EXPECT_EQ(List.size(), 1);
    // The hook is global, so it is emptied again for whatever test runs next.
    SvcOpenGLQueryHook = {};
}

TEST(SvcErrors, SystemTextsForKnownNumbersOnly)
{
    for (int Code : {ENOENT, EACCES, ENOSPC}) {
        const QString T = SvcSysErrorText(Code);
        EXPECT_EQ(T, QString::fromLocal8Bit(std::strerror(Code)));
        EXPECT_FALSE(T.isEmpty());
        EXPECT_LE(T.size(), 255);
    }
    // The C library would return an "Unknown error" text for such numbers; the service must return
    // an empty string instead.
    for (int Code : {-1, 4000, 100000})
        EXPECT_TRUE(SvcSysErrorText(Code).isEmpty()) << Code;
}

TEST(SvcStartUp, SystemValuesAndReportLines)
{
    // hardware_concurrency may return 0 when the count is unknown, so the expected value has a
    // floor of 1.
    EXPECT_EQ(SvcSystemInfo.dwNumberOfProcessors, std::max(1u, std::thread::hardware_concurrency()));
    EXPECT_EQ(SvcSystemInfo.dwPageSize, uint32_t(::sysconf(_SC_PAGESIZE)));
    EXPECT_EQ(SvcSystemInfo.dwAllocationGranularity, SvcSystemInfo.dwPageSize);

    SvcReportLines.append("line");
    // Done must empty the lines, and Init must follow it so that later tests find the start-up
    // values in place.
    ServiceDone();
    EXPECT_TRUE(SvcReportLines.isEmpty());
    ServiceInit();
    EXPECT_TRUE(SvcReportLines.isEmpty());
    EXPECT_GE(SvcSystemInfo.dwNumberOfProcessors, 1u);
    EXPECT_EQ(FormatSettings.LongTimeFormat, "hh:nn:ss:zzz");
}
