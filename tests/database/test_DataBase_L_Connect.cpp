// The catalogue file: what DbCreateCatalogue writes, what opens, protection,
// read-only use, and the enciphered stored copies.
#include "database/DataBaseCrypt_L.h"

#include "DbFixture.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <sys/stat.h>

using namespace testutil;

namespace {

// Follows a catalogue from its creation through opening to the enciphered copies it stores.
// CatalogueTest makes catalogue files with DbCreateCatalogue, with a Python script or from raw
// bytes, and checks what OpenDatabase does with each. A refused file must leave the database
// closed and a reason in FLastError, except where the user cancelled the password. StoredCryptTest
// works on protected catalogues and compares their copies with openssl in both directions, so that
// an error made alike in enciphering and deciphering would still show. Tests that need an outside
// tool are skipped where it is missing.
class CatalogueTest : public TDbTest {};

TEST_F(CatalogueTest, CreatedCatalogueHasTheSchemaAndOpens)
{
    if (!HaveSqlite3())
        GTEST_SKIP() << "sqlite3 missing";
    Create();
    EXPECT_TRUE(QFileInfo(Files).isDir());
    const QString Schema = Rows(".schema");
    // SQLite keeps the text of each CREATE statement, so the schema can be searched for the very
    // constants the catalogue is made from.
    for (const char *Sql : {DbCreateFoldersTbl, DbCreateFilesTbl, DbCreateAttachTbl, DbCreateServiceTbl})
        EXPECT_TRUE(Schema.contains(QString::fromLatin1(Sql))) << Sql;
    // These are the columns by which subfolders, the files of a folder and the documents of a file
    // are looked up.
    for (const char *Index : {"ON [FoldersTable] ([ParentFolder])", "ON [FilesTable] ([FolderID])",
                              "ON [AttachTable] ([FileID])"})
        EXPECT_TRUE(Schema.contains(QString::fromLatin1(Index))) << Index;
    EXPECT_FALSE(Schema.contains("ProtectionTable"));
    EXPECT_EQ(Rows("PRAGMA integrity_check"), "ok");
    // WAL mode would be recorded in the file itself and would show here. With "delete" no journal
    // is left beside the catalogue between transactions.
    EXPECT_EQ(Rows("PRAGMA journal_mode"), "delete");
    EXPECT_FALSE(Db.FReadOnly);
    EXPECT_FALSE(Db.FPasswordProtected);
    EXPECT_EQ(Db.FPathToDBFiles, Files);

    // Never over an existing file.
    QString Error;
    // DbFile exists since Create above, so this call must fail and say why.
    EXPECT_FALSE(TDataBase::DbCreateCatalogue(DbFile, {}, &Error));
    EXPECT_FALSE(Error.isEmpty());
}

TEST_F(CatalogueTest, CatalogueOfAnotherProgramOpensAndIsBroughtUpToDate)
{
    if (!HaveSqlite3())
        GTEST_SKIP() << "sqlite3 missing";
    // Service picks the form in which the script writes the service table, and Skip names a table
    // to leave out. A different or absent service table can be put right on opening, a missing
    // FoldersTable cannot.
    const struct {
        const char *Service;
        const char *Skip;
        bool Opens;
    } Cases[] = {{"full", "", true}, {"old", "", true}, {"none", "", true}, {"full", "FoldersTable", false}};
    int K = 0;
    for (const auto &C : Cases) {
        SCOPED_TRACE(std::string(C.Service) + " " + C.Skip);
        // Each case gets its own file, so none opens a catalogue that an earlier case has already
        // brought up to date.
        const QString File = Dir + QStringLiteral("other%1.db").arg(K++);
        PythonRun(PyMakeCatalogue, {File, "", C.Service, "[(1, 0, 'A')]", "[]", "[]", C.Skip});
        TDataBase D;
        EXPECT_EQ(D.OpenDatabase(File), C.Opens) << D.FLastError.toStdString();
        if (!C.Opens) {
            EXPECT_FALSE(D.FLastError.isEmpty());
            EXPECT_FALSE(D.IsOpen());
            continue;
        }
        // Closed first, so that the outside tool reads the finished file.
        D.CloseDatabase();
        // Whatever form the table had before, it ends with exactly these two columns.
        EXPECT_EQ(Sqlite3(File, "SELECT name FROM pragma_table_info('ServiceTable')"), "ID\nLastBackup");
    }
}

TEST_F(CatalogueTest, BrokenFilesAreRefusedWithAReason)
{
    // The last case carries the right signature and then junk, so a check of the signature alone
    // would let it through. The explicit length of 16 keeps the zero byte that ends the signature.
    const struct {
        const char *Name;
        QByteArray Bytes;
    } Cases[] = {{"empty.db", {}}, {"text.db", "not a catalogue at all, just some text\n"},
                 {"header.db", QByteArray("SQLite format 3\0", 16) + QByteArray(200, '\x7f')}};
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        WriteFileBytes(Dir + C.Name, C.Bytes);
        TDataBase D;
        EXPECT_FALSE(D.OpenDatabase(Dir + C.Name));
        EXPECT_FALSE(D.FLastError.isEmpty());
        EXPECT_FALSE(D.IsOpen());
    }
    TDataBase D;
    // SQLite by default creates a file that is missing, so this refusal does not come about by
    // itself.
    EXPECT_FALSE(D.OpenDatabase(Dir + "missing.db"));
    EXPECT_FALSE(D.FLastError.isEmpty());
}

TEST_F(CatalogueTest, PasswordIsAskedOnlyWhenProtectedAndAWrongOneRefused)
{
    // The accent matters: "sesame" below must be refused, so the password may not be reduced to
    // plain letters on the way.
    PythonRun(PyMakeCatalogue, {DbFile, "sésame", "full", "[(1, 0, 'A')]", "[]", "[]"});
    PythonRun(PyMakeCatalogue, {Dir + "open.db", "", "full", "[]", "[]", "[]"});
    const struct {
        const char *Typed; // nullptr: cancelled
        bool Opens;
        bool Reason;
    } Cases[] = {{"sésame", true, false}, {"sesame", false, true}, {"", false, true}, {nullptr, false, false}};
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Typed ? C.Typed : "(cancelled)");
        TDataBase D;
        int Asked = 0;
        D.AskPassword = [&](QString &P) {
            ++Asked;
            // Returning false is how the hook reports a cancel.
            if (!C.Typed)
                return false;
            P = QString::fromUtf8(C.Typed);
            return true;
        };
        EXPECT_EQ(D.OpenDatabase(DbFile), C.Opens);
        // One question per attempt: a wrong password ends the opening and is not asked for again.
        EXPECT_EQ(Asked, 1);
        EXPECT_EQ(D.FPasswordProtected, C.Opens);
        // A cancel leaves no error text, since the user chose it. A wrong or empty password leaves
        // a reason.
        EXPECT_EQ(!D.FLastError.isEmpty(), C.Reason) << D.FLastError.toStdString();
        if (C.Opens) {
            EXPECT_EQ(D.FPassword, QString::fromUtf8("sésame"));
        }
    }
    TDataBase D;
    int Asked = 0;
    // Counts the call and then cancels, so a needless question would show both in the count and as
    // a failed opening.
    D.AskPassword = [&](QString &) { return ++Asked, false; };
    EXPECT_TRUE(D.OpenDatabase(Dir + "open.db"));
    EXPECT_EQ(Asked, 0);
}

TEST_F(CatalogueTest, ReadOnlyFolderIsUsedThroughAPrivateCopy)
{
    // Root may write in spite of the permission bits, so the check means something only for an
    // ordinary user.
    RunUnprivileged([&] {
        const QString Ro = MakeTempFolder("ro") + "/";
        ASSERT_TRUE(TDataBase::DbCreateCatalogue(Ro + "Lab.db", {}));
        // The file stays writable but its folder does not, and SQLite needs to create its journal
        // beside the file.
        ASSERT_EQ(chmod(QFile::encodeName(Ro).constData(), 0555), 0);
        TDataBase D;
        ASSERT_TRUE(D.OpenDatabase(Ro + "Lab.db")) << D.FLastError.toStdString();
        EXPECT_TRUE(D.FReadOnly);
        const QString Copy = D.FUserTempDir + "Lab.db";
        EXPECT_TRUE(QFileInfo(Copy).isFile());
        // In Qt's permission flags the two low hex digits are the group's and the others' rights,
        // so the mask demands that both have none.
        EXPECT_EQ(QFileInfo(D.FUserTempDir).permissions() & 0x0077, 0) << "the private folder is the user's alone";
        EXPECT_FALSE(D.FUserTempDir.startsWith(Ro));
        EXPECT_EQ(D.AddSubFolderToFolder(0, "X"), -1);
        EXPECT_FALSE(D.FLastError.isEmpty());
        D.CloseDatabase();
        // The private copy lasts as long as the catalogue is open.
        EXPECT_FALSE(QFileInfo::exists(Copy));
        // The write permission comes back so that the folder can be cleared away.
        chmod(QFile::encodeName(Ro).constData(), 0755);
    });
}

// ".cf" copies: the key is the SHA-1 of the ANSI password, 5 bytes and 11
// zero bytes, RC4 over the whole file.
class StoredCryptTest : public TDbTest {};

TEST_F(StoredCryptTest, OpensslDeciphersOurCopiesAndWeReadThemBack)
{
    if (QStandardPaths::findExecutable("openssl").isEmpty())
        GTEST_SKIP() << "openssl missing";
    // The password has letters outside ASCII on purpose: ü is one byte in cp1252 and two in UTF-8,
    // so a wrong encoding gives another key.
    Create(QString::fromUtf8("Grüße"));
    const int32_t Folder = Db.AddSubFolderToFolder(0, "Samples");
    // Over a block of the streamed cipher, so the stream goes on across blocks.
    QByteArray Data(3 * 1024 * 1024 + 17, '\0');
    // The product repeats every 256 bytes. The shifted part changes every 512, which keeps the
    // data from being one short pattern.
    for (qsizetype K = 0; K < Data.size(); ++K)
        Data[K] = char((K * 131) ^ (K >> 9));
    const TAddResult Res = Db.AddFilesToFolder(Folder, {Source("big.bin", Data)});
    ASSERT_TRUE(Res.Committed);
    const QString Plain = Files + "Samples/big.bin";
    EXPECT_FALSE(QFileInfo::exists(Plain)) << "no plain copy in a protected catalogue";
    ASSERT_TRUE(QFileInfo(Plain + ".cf").isFile());
    // RC4 adds no header and no padding, so the length stays the same to the byte.
    EXPECT_EQ(QFileInfo(Plain + ".cf").size(), Data.size());

    // The key is worked out a second time in Python, independently of CryptKeyFromPassword: 5
    // digest bytes and 11 zero bytes make 16, or 32 hex digits.
    const QString Key = QString::fromLatin1(PythonRun(R"(
import hashlib, sys
print((hashlib.sha1(sys.argv[1].encode('cp1252')).digest()[:5] + bytes(11)).hex())
)",
                                                      {QString::fromUtf8("Grüße")})
                                                .trimmed());
    EXPECT_EQ(Key, QString::fromLatin1(CryptKeyFromPassword(CryptPasswordBytes(QString::fromUtf8("Grüße"))).toHex()));
    QProcess P;
    // RC4 is in the legacy provider, and once one provider is named the default one must be named
    // as well.
    P.start("openssl", {"enc", "-d", "-rc4", "-provider", "legacy", "-provider", "default", "-nosalt", "-K", Key,
                        "-in", Plain + ".cf", "-out", Dir + "openssl.bin"});
    ASSERT_TRUE(P.waitForFinished(60000));
    if (P.exitCode() != 0 && P.readAllStandardError().contains("legacy"))
        GTEST_SKIP() << "openssl without the legacy provider";
    ASSERT_EQ(P.exitCode(), 0);
    EXPECT_EQ(ReadFileBytes(Dir + "openssl.bin"), Data);

    // A copy openssl enciphered reads back through ours.
    const QByteArray Other = "a file enciphered by another tool";
    WriteFileBytes(Dir + "other.bin", Other);
    QProcess E;
    E.start("openssl", {"enc", "-e", "-rc4", "-provider", "legacy", "-provider", "default", "-nosalt", "-K", Key,
                        "-in", Dir + "other.bin", "-out", Files + "Samples/other.bin.cf"});
    ASSERT_TRUE(E.waitForFinished(60000));
    // The file was put there without a row, so this works from the path alone. The path is given
    // without ".cf".
    const QString Readable = Db.ReadableStored("Samples/other.bin");
    ASSERT_FALSE(Readable.isEmpty());
    EXPECT_FALSE(Readable.startsWith(Files)) << "deciphered copies stay out of the files folder";
    EXPECT_EQ(ReadFileBytes(Readable), Other);
    Db.ReleaseReadable(Readable);
    EXPECT_FALSE(QFileInfo::exists(Readable));
}

TEST_F(StoredCryptTest, NothingIsEncipheredWithoutPasswordOrData)
{
    uint8_t Buf[4] = {1, 2, 3, 4};
    const char Pw[] = "pw";
    // No password length, no data and a null password are each refused.
    EXPECT_FALSE(CryptBufferWithPassword(true, Pw, 0, Buf, nullptr, 4, CALG_SHA1));
    EXPECT_FALSE(CryptBufferWithPassword(true, Pw, 2, Buf, nullptr, 0, CALG_SHA1));
    EXPECT_FALSE(CryptBufferWithPassword(true, nullptr, 2, Buf, nullptr, 4, CALG_SHA1));
    uint8_t Out[4] = {};
    // With a destination the result goes to Out. With nullptr, as in the next call, the buffer is
    // changed in place.
    ASSERT_TRUE(CryptBufferWithPassword(true, Pw, 2, Buf, Out, 4, CALG_SHA1));
    EXPECT_EQ(Buf[0], 1) << "the source stays when a destination is given";
    ASSERT_TRUE(CryptBufferWithPassword(false, Pw, 2, Out, nullptr, 4, CALG_SHA1));
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(Out), 4), QByteArray("\1\2\3\4", 4));

    // An empty file stays plain in a protected catalogue, and is read as it is.
    Create("pw");
    const int32_t Folder = Db.AddSubFolderToFolder(0, "A");
    ASSERT_TRUE(Db.AddFilesToFolder(Folder, {Source("empty.txt", {})}).Committed);
    EXPECT_TRUE(QFileInfo(Files + "A/empty.txt").isFile());
    EXPECT_FALSE(QFileInfo::exists(Files + "A/empty.txt.cf"));
    // No deciphered copy is needed here, so the stored path itself comes back.
    EXPECT_EQ(Db.ReadableStored("A/empty.txt"), Files + "A/empty.txt");
    EXPECT_FALSE(EncryptStoredFile(Files + "A/empty.txt", "pw"));
}

} // namespace
