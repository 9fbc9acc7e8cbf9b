#pragma once
// A fresh folder with a catalogue file name in it, the sqlite3 tool as the
// independent reader and Python's sqlite3 and hashlib as the independent
// writer of catalogues; the commands' hooks answered by the test.
#include "EventRecorder.h"
#include "PythonRun.h"
#include "TestBuffers.h"
#include "TestFiles.h"
#include "TestUtil.h"

#include "database/DataBase_L.h"
#include "database/DataBase_U.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <gtest/gtest.h>

namespace testutil {

// Runs sqlite3 on File with Sql; its output, "|" between columns.
inline QString Sqlite3(const QString &File, const QString &Sql)
{
    QProcess P;
    P.start(QStringLiteral("sqlite3"), {File, Sql});
    EXPECT_TRUE(P.waitForFinished(30000));
    EXPECT_EQ(P.exitCode(), 0) << P.readAllStandardError().toStdString();
    return QString::fromUtf8(P.readAllStandardOutput()).trimmed();
}

inline bool HaveSqlite3() { return !QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty(); }

// Builds a catalogue as another program would: the four tables (ServiceTable
// and its LastBackup column only when asked), a password check when a
// password is given, and the rows of a Python literal:
// folders [(id, parent, name)], files [(id, folder, path, name)], attach
// [(id, file, name)]. Arguments: file, password, service ("full", "old",
// "none"), folders, files, attach, tables to leave out (comma list).
inline const char *const PyMakeCatalogue = R"(
import sqlite3, hashlib, os, sys, ast
path, pw, service = sys.argv[1], sys.argv[2], sys.argv[3]
folders, files, attach = (ast.literal_eval(a) for a in sys.argv[4:7])
skip = sys.argv[7].split(',') if len(sys.argv) > 7 else []
db = sqlite3.connect(path)
c = db.cursor()
if 'FoldersTable' not in skip:
    c.execute('CREATE TABLE FoldersTable (ID INTEGER PRIMARY KEY AUTOINCREMENT, Created DATETIME, Modified DATETIME, ParentFolder INT, Name NVARCHAR(255), Comments NVARCHAR(255))')
c.execute('CREATE TABLE FilesTable (ID INTEGER PRIMARY KEY AUTOINCREMENT, FolderID INT, Added DATETIME, Path NVARCHAR(255), Name NVARCHAR(255), Comments NVARCHAR(255))')
c.execute('CREATE TABLE AttachTable (ID INTEGER PRIMARY KEY AUTOINCREMENT, FileID INT, Name NVARCHAR(255))')
if service == 'full':
    c.execute('CREATE TABLE ServiceTable (ID INTEGER PRIMARY KEY AUTOINCREMENT, LastBackup DATETIME)')
elif service == 'old':
    c.execute('CREATE TABLE ServiceTable (ID INTEGER PRIMARY KEY AUTOINCREMENT)')
if pw:
    salt = os.urandom(16)
    check = hashlib.pbkdf2_hmac('sha256', pw.encode('utf-8'), salt, 1000, 32)
    c.execute('CREATE TABLE ProtectionTable (ID INTEGER PRIMARY KEY AUTOINCREMENT, Salt BLOB, Rounds INT, "Check" BLOB)')
    c.execute('INSERT INTO ProtectionTable (Salt, Rounds, "Check") VALUES (?, ?, ?)', (salt, 1000, check))
for f in folders:
    if 'FoldersTable' not in skip:
        c.execute('INSERT INTO FoldersTable (ID, ParentFolder, Name, Created) VALUES (?, ?, ?, ?)', (f[0], f[1], f[2], '2024-03-15T10:00:00.000'))
for f in files:
    c.execute('INSERT INTO FilesTable (ID, FolderID, Path, Name, Added) VALUES (?, ?, ?, ?, ?)', (*f, '2024-03-15T10:00:00.000'))
for a in attach:
    c.execute('INSERT INTO AttachTable (ID, FileID, Name) VALUES (?, ?, ?)', a)
db.commit()
os.makedirs(os.path.splitext(path)[0], exist_ok=True)
)";

class TDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Dir = MakeTempFolder("db") + "/";
        DbFile = Dir + "Lab.db";
        Files = Dir + "Lab/";
        Src = Dir + "src/";
        QDir().mkpath(Src);
    }
    // A source file of Data named Name.
    QString Source(const QString &Name, const QByteArray &Data)
    {
        const QString F = Src + Name;
        QDir().mkpath(QFileInfo(F).absolutePath());
        WriteFileBytes(F, Data);
        return F;
    }
    // A catalogue made by DbCreateCatalogue and opened in Db.
    void Create(const QString &Password = {})
    {
        QString Error;
        ASSERT_TRUE(TDataBase::DbCreateCatalogue(DbFile, Password, &Error)) << Error.toStdString();
        Db.AskPassword = [Password](QString &P) {
            P = Password;
            return true;
        };
        ASSERT_TRUE(Db.OpenDatabase(DbFile)) << Db.FLastError.toStdString();
    }
    QString Rows(const QString &Sql) { return Sqlite3(DbFile, Sql); }
    // Body(Protected) on a plain catalogue, then on one protected by "pw",
    // each made and opened in Db in a new folder. Whole: the test's own set-up
    // runs anew too, not only the folder's; a fatal failure ends the test.
    template <class TBody> void ForPlainAndProtected(TBody &&Body, bool Whole = false)
    {
        for (const bool Protected : {false, true}) {
            SCOPED_TRACE(Protected ? "protected" : "plain");
            if (Whole) {
                TearDown();
                SetUp();
            } else {
                TDbTest::SetUp();
            }
            Create(Protected ? "pw" : "");
            if (HasFatalFailure())
                return;
            Body(Protected);
            if (HasFatalFailure())
                return;
        }
    }

    QString Dir, DbFile, Files, Src;
    TDataBase Db;
};

// The commands' boxes noted in Errors, the series question answered by
// Series and its counts noted in Asked; buffers of images and spectra at hand.
class TDbCmdTest : public TDbTest {
protected:
    void SetUp() override
    {
        TDbTest::SetUp();
        FEvents.Attach({.RecordWindow = false});
        DbCmdHooks.Error = [this](const QStringList &Lines, const QString &) {
            Errors << Lines.join(' ');
            return true;
        };
        DbCmdHooks.AskSeries = [this](int32_t Count, bool) {
            Asked << Count;
            return Series;
        };
    }
    void TearDown() override { DbCmdHooks = {}; }

    TEventRecorder FEvents;
    TTestBuffers FBuffs{FEvents};
    QStringList Errors;
    QList<int32_t> Asked;
    bool Series = false;
};

} // namespace testutil
