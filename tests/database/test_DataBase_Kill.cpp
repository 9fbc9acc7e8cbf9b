// A program killed in the middle of a command leaves the catalogue whole:
// the batch is there completely or not at all, and no row lacks its copy.
// The test runs itself as the child (DbKillChild.Run) and kills it with
// SIGKILL once it reports where it stands.
#include "DbFixture.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtSql/QSqlQuery>

#include <csignal>
#include <cstdio>
#include <unistd.h>

using namespace testutil;

namespace {

constexpr int32_t KillBatch = 2000;
const char *const KillEnv = "PICTORA_DB_KILL_CHILD";

// Reports Text to the parent and waits to be killed.
[[noreturn]] void StopHere(const char *Text)
{
    std::printf("%s\n", Text);
    std::fflush(stdout);
    for (;;)
        pause();
}

// The child: the mode, the catalogue and the source folder come in KillEnv.
TEST(DbKillChild, Run)
{
    const QStringList Args = qEnvironmentVariable(KillEnv).split('|');
    if (Args.size() != 3)
        GTEST_SKIP() << "run by DbKillTest only";
    const QString Mode = Args[0];
    TDataBase Db;
    ASSERT_TRUE(Db.OpenDatabase(Args[1]));
    if (Mode == "add-middle" || Mode == "add-commit") {
        QStringList Files;
        for (const QString &N : QDir(Args[2]).entryList(QDir::Files, QDir::Name))
            Files << Args[2] + "/" + N;
        if (Mode == "add-commit")
            Db.AfterCommitHook = [] { StopHere("COMMITTED"); };
        Db.AddFilesToFolder(1, Files, [&](int32_t Done) {
            if (Mode == "add-middle" && Done == KillBatch / 2)
                StopHere("MIDDLE");
            return true;
        });
    } else {
        std::vector<int32_t> Ids;
        QSqlQuery Q = Db.Exec("SELECT ID FROM FilesTable");
        while (Q.next())
            Ids.push_back(Q.value(0).toInt());
        if (Mode == "delete-commit") {
            Db.AfterCommitHook = [] { StopHere("COMMITTED"); };
            Db.DeleteFolderTree(1);
        } else
            Db.DeleteFiles(Ids, false, [&](int32_t Done) {
                if (Done == KillBatch / 2)
                    StopHere("MIDDLE");
                return true;
            });
    }
    StopHere("DONE");
}

class DbKillTest : public TDbTest {
protected:
    // Runs the child in Mode until it reports Expected, then kills it.
    void RunAndKill(const QString &Mode, const QByteArray &Expected)
    {
        QProcess P;
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.insert(KillEnv, Mode + "|" + DbFile + "|" + Src.chopped(1));
        P.setProcessEnvironment(Env);
        P.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=DbKillChild.Run"});
        ASSERT_TRUE(P.waitForStarted());
        QByteArray Out;
        while (!Out.contains(Expected) && P.state() == QProcess::Running) {
            P.waitForReadyRead(1000);
            Out += P.readAllStandardOutput();
        }
        ASSERT_TRUE(Out.contains(Expected)) << Out.toStdString() << P.readAllStandardError().toStdString();
        ::kill(pid_t(P.processId()), SIGKILL);
        P.waitForFinished();
        Db.CloseDatabase();
    }
    void Fill()
    {
        for (int32_t K = 0; K < KillBatch; ++K)
            Source(QStringLiteral("f%1.txt").arg(K, 4, 10, QChar('0')), QByteArray::number(K));
    }
    // Rows in FilesTable, after every row was checked to have its copy.
    int32_t RowsWithCopies()
    {
        EXPECT_EQ(Rows("PRAGMA integrity_check"), "ok");
        const QStringList Paths = Rows("SELECT Path FROM FilesTable").split('\n', Qt::SkipEmptyParts);
        int32_t Missing = 0;
        for (const QString &P : Paths)
            Missing += !QFileInfo(Files + P).isFile();
        EXPECT_EQ(Missing, 0);
        return int32_t(Paths.size());
    }
};

TEST_F(DbKillTest, KilledAddLeavesTheBatchAbsentOrWhole)
{
    if (!HaveSqlite3())
        GTEST_SKIP() << "sqlite3 missing";
    Create();
    ASSERT_EQ(Db.AddSubFolderToFolder(0, "A"), 1);
    Fill();
    RunAndKill("add-middle", "MIDDLE");
    EXPECT_EQ(RowsWithCopies(), 0);
    RunAndKill("add-commit", "COMMITTED");
    EXPECT_EQ(RowsWithCopies(), KillBatch);
    // The catalogue opens and takes the next command.
    ASSERT_TRUE(Db.OpenDatabase(DbFile));
    EXPECT_TRUE(Db.AddFilesToFolder(1, {Src + "f0000.txt"}).Committed);
}

TEST_F(DbKillTest, KilledDeleteLeavesEveryRowWithItsCopy)
{
    if (!HaveSqlite3())
        GTEST_SKIP() << "sqlite3 missing";
    Create();
    ASSERT_EQ(Db.AddSubFolderToFolder(0, "A"), 1);
    Fill();
    QStringList All;
    for (const QString &N : QDir(Src).entryList(QDir::Files, QDir::Name))
        All << Src + N;
    ASSERT_TRUE(Db.AddFilesToFolder(1, All).Committed);
    RunAndKill("delete-middle", "MIDDLE");
    EXPECT_EQ(RowsWithCopies(), KillBatch);
    RunAndKill("delete-commit", "COMMITTED");
    EXPECT_EQ(RowsWithCopies(), 0);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM FoldersTable"), "0");
}

} // namespace
