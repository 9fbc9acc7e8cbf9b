/*
 * Checks the file helpers against real files in a temporary folder, from handles, block transfers
 * and text lines to folder listings, replacing saves and starting programs. The fixture writes
 * input files and opens handles, and it records those handles so that the teardown can close them.
 * The transfer piece size is state of the whole process and is set back after each test of the
 * fixture. The replacing saves write to a work file beside the target, which takes the target's
 * name only on commit. The picture tests at the end need no folder: they build headers and streams
 * in memory.
 */
#include "TestUtil.h"
#include "core/Errors_L.h"
#include "core/File_L.h"

#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QImage>
#include <QtGui/QPicture>

#include <chrono>
#include <csignal>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <ctime>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utime.h>

namespace {
// Handles from OpenRead and Create belong to the fixture. A test that closes one itself must also
// take it out of FOpen, or TearDown would close the same number again, perhaps after the system
// has given it to another file.
class FileTest : public ::testing::Test {
protected:
    void SetUp() override { FDir = testutil::MakeTempFolder("file"); }
    void TearDown() override
    {
        for (THandle H : FOpen)
            FileCloseHandle(H);
        // A piece size set by a test outlives it, so it is set back here to keep tiny pieces out
        // of later tests.
        FileSetPieceSize(0);
    }
    QString Path(const QString &Name) const { return FDir + "/" + Name; }
    // Writes a fixture file with raw bytes.
    QString Fixture(const QString &Name, const QByteArray &Bytes) const
    {
        // F closes when it leaves scope, so the bytes have reached the file before the caller
        // opens it by name.
        QFile F(Path(Name));
        EXPECT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(Bytes);
        return Path(Name);
    }
    THandle OpenRead(const QString &Name)
    {
        THandle H = 0;
        // A fatal assertion returns without a value and cannot stand in a function that returns
        // one. A failed open is therefore reported, but the handle is still recorded and returned.
        EXPECT_TRUE(FileOpenRead(Name, H));
        FOpen.push_back(H);
        return H;
    }
    THandle Create(const QString &Name)
    {
        THandle H = 0;
        EXPECT_TRUE(FileCreateRW(Name, H));
        FOpen.push_back(H);
        return H;
    }
    static QByteArray ReadAll(const QString &Name)
    {
        QFile F(Name);
        // A file that cannot be opened gives the same empty bytes as an empty file; only a
        // comparison with non-empty bytes also proves that the file is there.
        return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
    }
    QString FDir;
    std::vector<THandle> FOpen;
};

TEST_F(FileTest, OpenersFailWithAnInvalidHandle)
{
    using Opener = bool (*)(const QString &, THandle &);
    const Opener Openers[] = {FileCreateRW, FileOpenRW, FileOpenRead};
    for (Opener Open : Openers) {
        THandle H = 0;
        EXPECT_FALSE(Open(QString(), H));
        EXPECT_EQ(H, FileInvalidHandle);
        // The first failure left the invalid value in H, which would satisfy the next check even
        // if the opener wrote nothing.
        H = 0;
        EXPECT_FALSE(Open(FDir, H)); // a folder
        EXPECT_EQ(H, FileInvalidHandle);
    }
    THandle H = 0;
    // FileCreateRW is left out of this part because it would make the missing file.
    EXPECT_FALSE(FileOpenRW(Path("missing"), H));
    EXPECT_EQ(H, FileInvalidHandle);
    EXPECT_FALSE(FileOpenRead(Path("missing"), H));
    EXPECT_FALSE(FileCloseHandle(FileInvalidHandle));
    EXPECT_EQ(FileGetPos(FileInvalidHandle), -1);
    EXPECT_EQ(FileSizeOfHandle(FileInvalidHandle), 0);
}

TEST_F(FileTest, BlocksPositionsAndTruncation)
{
    const QString Name = Path("data.bin");
    THandle H = Create(Name);
    const char Text[] = "0123456789";
    // A transfer of zero bytes counts as a failure, for writing here and for reading below.
    EXPECT_FALSE(FileWriteBlock(0, Text, H));
    ASSERT_TRUE(FileWriteBlock(10, Text, H));
    EXPECT_EQ(FileGetPos(H), 10);
    EXPECT_EQ(FileSizeOfHandle(H), 10);
    EXPECT_EQ(FileSizeOfName(Name), 10);

    ASSERT_TRUE(FileSetPos(2, H));
    char Buf[8] = {};
    ASSERT_TRUE(FileReadBlock(3, Buf, H));
    EXPECT_EQ(QByteArray(Buf, 3), "234");
    // The read of 3 bytes from position 2 ended at 5, so stepping back by 2 gives 3.
    ASSERT_TRUE(FileSetPosRel(-2, H));
    EXPECT_EQ(FileGetPos(H), 3);
    EXPECT_FALSE(FileReadBlock(0, Buf, H));
    EXPECT_FALSE(FileReadBlock(8, Buf, H)); // only 7 left
    EXPECT_FALSE(FileSetPos(-1, H));

    // Positioned transfers leave the file position alone.
    ASSERT_TRUE(FileSetPos(1, H));
    // Four bytes at offset 8 cover 8 to 11, so the file grows from 10 to 12 bytes.
    ASSERT_TRUE(FileWriteBlockAt(8, 4, "WXYZ", H));
    ASSERT_TRUE(FileReadBlockAt(0, 2, Buf, H));
    EXPECT_EQ(QByteArray(Buf, 2), "01");
    EXPECT_EQ(FileGetPos(H), 1);
    EXPECT_EQ(FileSizeOfHandle(H), 12);

    // Truncation also moves the position to the cut, here forward from 1 to 4. The bytes that stay
    // are the first four written, since the overwrite began at 8.
    ASSERT_TRUE(FileTruncateAt(4, H));
    EXPECT_EQ(FileSizeOfHandle(H), 4);
    EXPECT_EQ(FileGetPos(H), 4);
    EXPECT_TRUE(FileCloseHandle(H));
    // H is closed already. The handles opened further down are closed by hand and never enter the
    // list.
    FOpen.clear();
    EXPECT_EQ(ReadAll(Name), "0123");

    // Opening for read/write keeps the contents; create truncates.
    ASSERT_TRUE(FileOpenRW(Name, H));
    EXPECT_EQ(FileSizeOfHandle(H), 4);
    FileCloseHandle(H);
    ASSERT_TRUE(FileCreateRW(Name, H));
    EXPECT_EQ(FileSizeOfHandle(H), 0);
    FileCloseHandle(H);
    EXPECT_EQ(FileSizeOfName(Path("missing")), 0);
    EXPECT_EQ(FileSizeOfName(FDir), 0);
}

// Transfers larger than one platform call go in pieces; a small piece size
// stands in for the 4 GiB pieces.
TEST_F(FileTest, TransfersSplitIntoPieces)
{
    FileSetPieceSize(7);
    QByteArray Data(1000, '\0');
    // 31 is odd, so the pattern repeats only every 256 bytes, and a piece that lands 7 bytes off
    // or is written twice gives different data.
    for (int i = 0; i < Data.size(); ++i)
        Data[i] = char(i * 31);
    THandle H = Create(Path("pieces.bin"));
    // 1000 bytes make 142 pieces of 7 and a last one of 6, so a short final piece is covered too.
    ASSERT_TRUE(FileWriteBlock(uint64_t(Data.size()), Data.constData(), H));
    QByteArray Back(Data.size(), '\0');
    ASSERT_TRUE(FileSetPos(0, H));
    ASSERT_TRUE(FileReadBlock(uint64_t(Back.size()), Back.data(), H));
    EXPECT_EQ(Back, Data);
    // A positioned read has to move its own offset from piece to piece: 300 bytes from 500 on take
    // 42 pieces of 7 and one of 6.
    ASSERT_TRUE(FileReadBlockAt(500, 300, Back.data(), H));
    EXPECT_EQ(Back.left(300), Data.mid(500, 300));
}

TEST_F(FileTest, AnsiStringsRoundTrip)
{
    const QString Name = Path("str.bin");
    THandle H = Create(Name);
    ASSERT_TRUE(FileWriteAnsiStr("ab\xE9", H));
    ASSERT_TRUE(FileWriteAnsiStr(QByteArray(), H));
    // Each string is a 32-bit length, low byte first, and then its characters: 4 + 3 bytes for the
    // first and 4 for the empty one. The size 11 is passed because the literal contains zeros, at
    // which a plain C string would end.
    EXPECT_EQ(ReadAll(Name), QByteArray("\x03\0\0\0ab\xE9\0\0\0\0", 11));

    ASSERT_TRUE(FileSetPos(0, H));
    QByteArray S = "x";
    ASSERT_TRUE(FileReadAnsiStr(S, H));
    EXPECT_EQ(S, "ab\xE9");
    // S still holds the first string here, so the empty result shows that a zero length clears it.
    ASSERT_TRUE(FileReadAnsiStr(S, H));
    EXPECT_TRUE(S.isEmpty());
    EXPECT_FALSE(FileReadAnsiStr(S, H)); // no length left
}

// A stored length is bounded by what the file holds: a corrupt length reads
// the characters that are there and reports false, without allocating it.
TEST_F(FileTest, AnsiStringLengthBeyondTheFileIsRejected)
{
    struct Case {
        QByteArray Bytes;
        bool Ok;
        QByteArray Want;
    };
    // The first length is 0x7FFFFFF0 with 3 characters behind it, the second is 5 with 4 behind
    // it, and the third matches exactly. The last file is too short to hold a length at all. The
    // literals are split before "abc" because those letters are hex digits and would be taken into
    // the escape in front of them.
    const Case Cases[] = {
        {QByteArray("\xF0\xFF\xFF\x7F"
                    "abc",
                    7),
         false, "abc"},
        {QByteArray("\x05\0\0\0abcd", 8), false, "abcd"},
        {QByteArray("\x04\0\0\0abcd", 8), true, "abcd"},
        {QByteArray("\xFF\xFF\xFF\xFF"
                    "abc",
                    7),
         true, ""}, // negative: empty
        {QByteArray("\x01\0", 2), false, ""},
    };
    int n = 0;
    for (const Case &C : Cases) {
        THandle H = OpenRead(Fixture(QString("s%1.bin").arg(n++), C.Bytes));
        QByteArray S;
        EXPECT_EQ(FileReadAnsiStr(S, H), C.Ok) << C.Bytes.toHex().constData();
        EXPECT_EQ(S, C.Want);
        // The capacity shows what was really allocated; a buffer sized by the first case's length
        // would take nearly 2 GiB.
        EXPECT_LT(S.capacity(), 1024);
    }
}

TEST_F(FileTest, AnsiLinesOfAnyLength)
{
    const QByteArray Long300(300, 'q');
    const QByteArray Long100k(100000, 'z');
    // Only the line feed ends a line. Carriage returns are dropped wherever they stand, so "x\ry"
    // comes back as "xy", and the last line needs no line end. The two line feeds after "def"
    // enclose an empty line, which still counts as read.
    const QString Name = Fixture("lines.txt", "abc\r\ndef\n\n" + Long300 + "\r\n" + Long100k + "\nx\ry");
    THandle H = OpenRead(Name);
    const QByteArray Want[] = {"abc", "def", "", Long300, Long100k, "xy"};
    QByteArray S;
    for (const QByteArray &W : Want) {
        ASSERT_TRUE(FileReadAnsiLine(S, H));
        EXPECT_EQ(S.size(), W.size());
        EXPECT_EQ(S, W);
    }
    // The end of the file also gives an empty S, so only the result tells it from an empty line.
    EXPECT_FALSE(FileReadAnsiLine(S, H));
    EXPECT_TRUE(S.isEmpty());

    // The file is left just after the line: block reads continue there.
    ASSERT_TRUE(FileSetPos(0, H));
    ASSERT_TRUE(FileReadAnsiLine(S, H));
    // "abc\r\n" takes 5 bytes. A reader that fetches more than the line has to set the position
    // back to this point.
    EXPECT_EQ(FileGetPos(H), 5);
    char C3[3];
    ASSERT_TRUE(FileReadBlock(3, C3, H));
    EXPECT_EQ(QByteArray(C3, 3), "def");
}

TEST_F(FileTest, AnsiLinesFromTheTextsExample)
{
    THandle H = OpenRead(Fixture("abc.txt", "abc\r\ndef"));
    QByteArray S;
    EXPECT_TRUE(FileReadAnsiLine(S, H));
    EXPECT_EQ(S, "abc");
    EXPECT_TRUE(FileReadAnsiLine(S, H));
    EXPECT_EQ(S, "def");
    EXPECT_FALSE(FileReadAnsiLine(S, H));
    EXPECT_EQ(S, "");
}

TEST_F(FileTest, WideLines)
{
    // U+0A0D is stored as the bytes 0D 0A, which look like a line end in 8-bit text. It must come
    // back as a character, so line ends have to be sought in whole 16-bit units.
    const QString Text = QString("ab\r\n") + QChar(0x03BB) + QChar(0x0A0D) + "\n" + QString(400, 'w') + "\nend";
    QByteArray Bytes;
    for (QChar C : Text) {
        Bytes.append(char(C.unicode() & 0xFF));
        Bytes.append(char(C.unicode() >> 8));
    }
    Bytes.append('\x01'); // a stray odd byte at the end is no character
    THandle H = OpenRead(Fixture("wide.txt", Bytes));
    const QString Want[] = {"ab", QString(QChar(0x03BB)) + QChar(0x0A0D), QString(400, 'w'), "end"};
    QString S;
    for (const QString &W : Want) {
        ASSERT_TRUE(FileReadTextLineW(S, H));
        EXPECT_EQ(S, W);
    }
    EXPECT_FALSE(FileReadTextLineW(S, H));
}

TEST_F(FileTest, WriteAnsiLineEndsWithCrLf)
{
    const QString Name = Path("out.txt");
    THandle H = Create(Name);
    ASSERT_TRUE(FileWriteAnsiLine("Hello", H));
    ASSERT_TRUE(FileWriteAnsiLine(QByteArray(), H));
    // H is still open here, so the written bytes must have reached the system without waiting for
    // a close.
    EXPECT_EQ(ReadAll(Name), "Hello\r\n\r\n");
}

TEST_F(FileTest, DosDateTimeOfTheLastWrite)
{
    const QString Name = Fixture("dated.txt", "x");
    struct tm T = {};
    T.tm_year = 2021 - 1900;
    T.tm_mon = 2; // March
    T.tm_mday = 4;
    T.tm_hour = 5;
    T.tm_min = 6;
    T.tm_sec = 9; // odd: DOS keeps two-second steps
    // With -1, mktime works out whether daylight saving applies. The expected values are in local
    // time, so a wrong setting could shift them by an hour.
    T.tm_isdst = -1;
    const time_t When = mktime(&T);
    utimbuf Times{When, When};
    ASSERT_EQ(utime(QFile::encodeName(Name).constData(), &Times), 0);

    // The year since 1980 starts at bit 9, the month at bit 5 and the day at bit 0: 41, 3 and 4
    // give 0x5264. The time has hours from bit 11, minutes from bit 5 and half the seconds below,
    // so 9 seconds are stored as 4 and read back as 8.
    const uint32_t Date = (2021u - 1980) << 9 | 3u << 5 | 4u;
    const uint32_t Time = 5u << 11 | 6u << 5 | 4u;
    EXPECT_EQ(uint32_t(FileGetDosDateTime(Name)), Date << 16 | Time);
    const TDateTime Want = PlatDateTimeFromQt(QDateTime(QDate(2021, 3, 4), QTime(5, 6, 8)));
    EXPECT_NEAR(FileDateTimeOfName(Name), Want, 1e-9);

    EXPECT_EQ(FileGetDosDateTime(Path("missing")), -1);
    EXPECT_EQ(FileGetDosDateTime(FDir), -1);
    EXPECT_EQ(FileDateTimeOfName(Path("missing")), 0.0);

    // Before 1980 no DOS date exists.
    utimbuf Old{86400, 86400};
    ASSERT_EQ(utime(QFile::encodeName(Name).constData(), &Old), 0);
    EXPECT_EQ(FileGetDosDateTime(Name), -1);
}

TEST_F(FileTest, PresenceAttributesAndDelete)
{
    const QString Plain = Fixture("plain.txt", "x");
    const QString Dot = Fixture(".hidden", "x");
    const QString ReadOnly = Fixture("ro.txt", "x");
    QFile::setPermissions(ReadOnly, QFileDevice::ReadOwner);
    const QString Link = Path("link");
    ASSERT_TRUE(QFile::link(Plain, Link));
    QDir(FDir).mkdir("sub");

    struct Case {
        QString Name;
        bool Present;
        int32_t Attr;
    };
    // A link counts as present when it leads to a file, yet its attribute describes the link
    // itself. A folder has an attribute but is not present as a file. -1 stands for a name with
    // nothing behind it and must not be tested as a set of flags.
    const Case Cases[] = {
        {Plain, true, faNormal},       {Dot, true, faHidden},         {ReadOnly, true, faReadOnly},
        {Link, true, faSymLink},       {Path("sub"), false, faDirectory}, {Path("missing"), false, -1},
        {QString(), false, -1},
    };
    for (const Case &C : Cases) {
        EXPECT_EQ(FilePresent(C.Name), C.Present) << C.Name.toStdString();
        EXPECT_EQ(FileGetAttr(C.Name), C.Attr) << C.Name.toStdString();
    }

    EXPECT_TRUE(FileDelete(Plain));
    EXPECT_FALSE(FilePresent(Plain));
    EXPECT_FALSE(FileDelete(Plain));
    // Folders are refused even when empty, as this one is.
    EXPECT_FALSE(FileDelete(Path("sub")));
}

TEST_F(FileTest, ListFolderGoesOneLevelDown)
{
    QDir D(FDir);
    D.mkpath("sub/deep");
    D.mkpath("empty");
    for (const char *N : {"b.txt", "a.txt", "sub/c.txt", "sub/deep/d.txt", ".e"})
        Fixture(N, "x");

    // The entry put in beforehand shows that names are added to the list, not put in its place.
    QStringList List("kept");
    ASSERT_TRUE(FileListFolder(FDir, List, false));
    EXPECT_EQ(List, QStringList({"kept", Path(".e"), Path("a.txt"), Path("b.txt")}));

    List.clear();
    // The names are compared as text, so the slash at the end of the folder must not turn into a
    // double slash. sub/deep/d.txt lies two levels down and stays out.
    ASSERT_TRUE(FileListFolder(FDir + "/", List, true));
    EXPECT_EQ(List, QStringList({Path(".e"), Path("a.txt"), Path("b.txt"), Path("sub/c.txt")}));

    EXPECT_FALSE(FileListFolder(Path("missing"), List, true));
    EXPECT_FALSE(FileListFolder(Path("a.txt"), List, true));
}

TEST_F(FileTest, CurrentFolder)
{
    // The current folder belongs to the whole process, so it is remembered here and put back at
    // the end for the tests that follow.
    const QString Before = FileGetCurrentDir();
    ASSERT_FALSE(Before.isEmpty());
    ASSERT_TRUE(FileSetCurrentDir(FDir));
    // The system reports this folder with its links resolved, so the expected path is resolved as
    // well.
    EXPECT_EQ(FileGetCurrentDir(), QFileInfo(FDir).canonicalFilePath());
    EXPECT_FALSE(FileSetCurrentDir(Path("missing")));
    ASSERT_TRUE(FileSetCurrentDir(Before));
}

// The name keeps its old content until the new bytes are all written; a save
// that cannot be made leaves nothing behind and says why.
TEST_F(FileTest, AtomicSaveReplacesOnlyWhenWritten)
{
    const QString Name = Fixture("doc.xml", "old");
    QByteArray SeenBefore;
    // The callback runs before the name changes over, so it still reads the old file under that
    // name. When the save fails, as below, it does not run at all.
    EXPECT_TRUE(FileSaveAtomic(Name, "new content", nullptr, [&] {
        QFile F(Name);
        EXPECT_TRUE(F.open(QIODevice::ReadOnly));
        SeenBefore = F.readAll();
    }));
    EXPECT_EQ(SeenBefore, "old");
    QFile F(Name);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    EXPECT_EQ(F.readAll(), "new content");

    const QString Missing = Path("no such folder/doc.xml");
    QString Error;
    bool Ran = false;
    EXPECT_FALSE(FileSaveAtomic(Missing, "x", &Error, [&] { Ran = true; }));
    EXPECT_FALSE(Error.isEmpty());
    EXPECT_FALSE(Ran);
    EXPECT_FALSE(QFileInfo::exists(Missing));
    // The raising form turns the same failure into an exception. Only the start of its text is
    // compared, so the reason after the carriage return may vary.
    try {
        FileSaveAtomicOrRaise(Missing, "x");
        ADD_FAILURE() << "no exception";
    } catch (const EPictoraError &E) {
        const QString Msg = QString::fromStdString(E.what());
        EXPECT_TRUE(Msg.startsWith("Can not save file \"" + Missing + "\"\r")) << E.what();
    }
}

namespace {
// Opens the work file, writes Data and stops at the first step that fails. The flush is needed
// because F closes on return, where a late write error could no longer reach the result. Nothing
// is committed here: the caller does that, or lets Out go and the target keeps its content.
bool PutReplacing(TFileReplace &Out, const QByteArray &Data)
{
    QFile F;
    return Out.Open(F) && F.write(Data) == Data.size() && F.flush();
}
} // namespace

// A replacing write goes beside the file a link names and takes its place
// with its rights only when committed; dropped, nothing of it stays.
TEST_F(FileTest, ReplacingWriteKeepsRightsFollowsLinksAndLeavesNothingWhenDropped)
{
    QDir(FDir).mkdir("real");
    const QString Real = Fixture("real/img.bmp", "old");
    // These rights are 0640, while a new file under the common umask 022 gets 0644, so equal
    // rights afterwards show that they were carried over.
    const QFile::Permissions Rights = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(Real, Rights));
    const QString Link = Path("link.bmp");
    ASSERT_TRUE(QFile::link(Real, Link));
    const QStringList Before = QDir(FDir).entryList(QDir::Files | QDir::Hidden | QDir::System);

    {
        TFileReplace Out(Link);
        ASSERT_TRUE(Out.Valid());
        // The work name comes from the link's target, not from the link. Standing in the target's
        // folder keeps both on one file system, which a rename needs.
        EXPECT_EQ(Out.WorkName(), QFileInfo(Real).canonicalPath() + "/.img.bmp.part");
        ASSERT_TRUE(PutReplacing(Out, "half"));
    } // dropped
    EXPECT_EQ(ReadAll(Real), "old");
    EXPECT_FALSE(QFile::exists(FDir + "/real/.img.bmp.part"));

    {
        TFileReplace Out(Link);
        ASSERT_TRUE(PutReplacing(Out, "new"));
        EXPECT_TRUE(Out.Commit());
    }
    EXPECT_EQ(ReadAll(Real), "new");
    EXPECT_TRUE(QFileInfo(Link).isSymLink());
    // Rights is 0x6040: 0x4000 and 0x2000 for the owner and 0x0040 for the group.
    EXPECT_EQ(QFileInfo(Real).permissions() & 0x7077, Rights); // not the user bits: they repeat owner or other
    EXPECT_EQ(QDir(FDir).entryList(QDir::Files | QDir::Hidden | QDir::System), Before);
    EXPECT_TRUE(QDir(FDir + "/real").entryList(QDir::Files | QDir::Hidden).contains("img.bmp"));
    EXPECT_EQ(QDir(FDir + "/real").entryList(QDir::Files | QDir::Hidden).size(), 1);

    // A new file; what may not be replaced gives no work file at all.
    {
        TFileReplace Out(Path("fresh.bmp"));
        ASSERT_TRUE(PutReplacing(Out, "x"));
        EXPECT_TRUE(Out.Commit());
    }
    EXPECT_EQ(ReadAll(Path("fresh.bmp")), "x");
    EXPECT_TRUE(FileReplaceWorkName(FDir + "/real").isEmpty());
    EXPECT_TRUE(FileReplaceWorkName(QString()).isEmpty());
    // Root may write to a file whatever its permission bits say, so the read-only case has to run
    // without those rights. The file is made inside the call because only its owner may then
    // change its permissions. The first check shows that the later refusal comes from the rights
    // alone.
    testutil::RunUnprivileged([] {
        const QString Own = testutil::MakeTempFolder("replace") + "/own.bmp";
        QFile F(Own);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.close();
        EXPECT_FALSE(FileReplaceWorkName(Own).isEmpty());
        ASSERT_TRUE(QFile::setPermissions(Own, QFile::ReadOwner));
        EXPECT_TRUE(FileReplaceWorkName(Own).isEmpty());
    });
}

// Whatever stands at the work file's name is never written through, and a
// writer never takes over or removes another's work file.
TEST_F(FileTest, ReplacingWriteMakesItsWorkFileFresh)
{
    const QString Target = Fixture("x.bmp", "old");
    const QString Work = Path(".x.bmp.part");
    const QString Victim = Fixture("victim.txt", "precious");

    // A planted link, and a file left by a writer that is gone.
    ASSERT_TRUE(QFile::link(Victim, Work));
    {
        TFileReplace Out(Target);
        ASSERT_TRUE(PutReplacing(Out, "new"));
        EXPECT_TRUE(Out.Commit());
    }
    EXPECT_EQ(ReadAll(Victim), "precious");
    EXPECT_EQ(ReadAll(Target), "new");
    // A work file reused without being emptied would keep the tail of these 33 characters behind
    // the 5 of "newer".
    Fixture(".x.bmp.part", "left over, longer than what comes");
    {
        TFileReplace Out(Target);
        ASSERT_TRUE(PutReplacing(Out, "newer"));
        EXPECT_TRUE(Out.Commit());
    }
    EXPECT_EQ(ReadAll(Target), "newer");

    // Two writers aimed at one file: the second gets no work file and, failing,
    // leaves the first one's alone.
    {
        TFileReplace First(Target);
        ASSERT_TRUE(PutReplacing(First, "first"));
        {
            // Second goes out of scope before First commits. If its cleanup removed the file at
            // the shared work name, First would have nothing left to put in place.
            TFileReplace Second(Target);
            EXPECT_FALSE(PutReplacing(Second, "second"));
        }
        EXPECT_TRUE(First.Commit());
    }
    EXPECT_EQ(ReadAll(Target), "first");
    EXPECT_FALSE(QFile::exists(Work));
}

// A reservation gives the next bytes their blocks without moving the
// position; one the user's file-size limit cannot hold fails, as a full disk.
TEST_F(FileTest, ReservingTheWorkFilesBlocks)
{
    const QString Target = Path("r.tif");
    TFileReplace Out(Target);
    ASSERT_TRUE(Out.Create());
    const THandle H = Out.Handle();
    ASSERT_TRUE(FileWriteBlock(10, "0123456789", H));
    constexpr int64_t Count = 3 << 20;
    // The range starts at the current position, so the file becomes 10 + 3145728 bytes long while
    // the position stays at 10.
    ASSERT_TRUE(FileReserve(Count, H));
    EXPECT_EQ(FileGetPos(H), 10);
    struct stat St {};
    ASSERT_EQ(::fstat(int(H), &St), 0);
    EXPECT_EQ(St.st_size, 10 + Count);
    // st_blocks counts units of 512 bytes on Linux, whatever the block size of the file system. A
    // file that was only made longer, with a hole in it, has the right size but fails here.
    EXPECT_GE(int64_t(St.st_blocks) * 512, Count);
    EXPECT_TRUE(FileReserve(0, H));
    EXPECT_FALSE(FileReserve(-1, H));
    EXPECT_FALSE(FileReserve(4, FileInvalidHandle));

    rlimit Old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &Old), 0);
    rlimit Small = Old;
    // Only the soft limit is lowered. A process may raise that again up to its hard limit, so the
    // old value can be restored without special rights.
    Small.rlim_cur = 1 << 20;
    // Growing a file past the limit sends SIGXFSZ, which ends the process by default; when it is
    // ignored, the call returns an error instead.
    const auto Signal = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_TRUE(FileSetPos(10 + Count, H));
    if (setrlimit(RLIMIT_FSIZE, &Small) == 0) {
        // The range would start at 3145738, already past the limit of 1048576. A fatal assertion
        // here would leave the test with the limit still lowered for everything after it.
        EXPECT_FALSE(FileReserve(Count, H));
        setrlimit(RLIMIT_FSIZE, &Old);
    }
    std::signal(SIGXFSZ, Signal);
    Out.Drop();
    EXPECT_FALSE(QFile::exists(Target));
}

// The bytes written before a reservation get their blocks with it: none is
// left waiting for one (a rename over an older file would write such a file
// out first). Seen through the file system's extent map where it has one.
TEST_F(FileTest, ReservationAlsoPlacesTheBytesWrittenBefore)
{
    TFileReplace Out(Path("h.tif"));
    ASSERT_TRUE(Out.Create());
    const THandle H = Out.Handle();
    // With blocks of 4096 bytes, 40000 ends inside the tenth block, so the written bytes and the
    // reserved range meet within one block.
    const QByteArray Head(40000, 'h');
    ASSERT_TRUE(FileWriteBlock(uint64_t(Head.size()), Head.constData(), H));
    constexpr int64_t Count = 1 << 20;
    ASSERT_TRUE(FileReserve(Count, H));
    EXPECT_EQ(FileGetPos(H), Head.size());

    constexpr uint32_t Slots = 32;
    // The extent records follow the fiemap header directly, so one buffer holds both. Its zeros
    // leave the start at 0 and the flags empty. Asking for a sync would first write out waiting
    // data and so hide the state that is tested here.
    std::vector<uint8_t> Raw(sizeof(fiemap) + Slots * sizeof(fiemap_extent), 0);
    auto *Map = reinterpret_cast<fiemap *>(Raw.data());
    Map->fm_length = ~uint64_t(0);
    Map->fm_extent_count = Slots;
    if (::ioctl(int(H), FS_IOC_FIEMAP, Map) != 0)
        GTEST_SKIP() << "no extent map here";
    ASSERT_GT(Map->fm_mapped_extents, 0u);
    EXPECT_EQ(Map->fm_extents[0].fe_logical, 0u);
    uint64_t End = 0;
    for (uint32_t k = 0; k < Map->fm_mapped_extents; ++k) {
        const fiemap_extent &E = Map->fm_extents[k];
        // This flag marks data that is held in memory and has no place on the disk yet.
        EXPECT_EQ(E.fe_flags & FIEMAP_EXTENT_DELALLOC, 0u) << "extent " << k;
        End = std::max<uint64_t>(End, E.fe_logical + E.fe_length);
    }
    // The last extent has to reach 40000 + 1048576 = 1088576, so the map covers the reservation as
    // well as the head.
    EXPECT_GE(End, uint64_t(Head.size() + Count));
}

// A link to a file not there yet stays a link: the file it names is made.
TEST_F(FileTest, ReplacingWriteThroughADanglingLinkMakesTheFileItNames)
{
    QDir(FDir).mkdir("real");
    const QString Link = Path("link.bmp");
    ASSERT_TRUE(QFile::link(FDir + "/real/img.bmp", Link));
    // chain.bmp leads to link.bmp, and that to a file which does not exist. Both steps have to be
    // followed before the work file is named, or the commit would replace a link with a file.
    ASSERT_TRUE(QFile::link(Link, Path("chain.bmp")));
    {
        TFileReplace Out(Path("chain.bmp"));
        ASSERT_TRUE(PutReplacing(Out, "made"));
        EXPECT_TRUE(Out.Commit());
    }
    EXPECT_TRUE(QFileInfo(Link).isSymLink());
    EXPECT_TRUE(QFileInfo(Path("chain.bmp")).isSymLink());
    EXPECT_EQ(ReadAll(FDir + "/real/img.bmp"), "made");
    EXPECT_EQ(QDir(FDir + "/real").entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(FileTest, RunStartsAProgram)
{
    const QString Mark = Path("ran.txt");
    // The program may be named by the command line alone or given as a path of its own. In the
    // second form the command line still begins with the program's name, so the real arguments
    // start at its second word.
    ASSERT_TRUE(FileRunAndWait(QString(), "sh -c \"echo hi > '" + Mark + "'\""));
    ASSERT_TRUE(FileRunAndWait("/bin/sh", "sh -c \"echo hi > '" + Mark + ".2'\""));
    // Up to 500 waits of 10 ms allow 5 seconds for both files, so the test does not depend on the
    // shells having finished when the calls return.
    for (int i = 0; i < 500 && !(QFile::exists(Mark) && QFile::exists(Mark + ".2")); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(QFile::exists(Mark));
    EXPECT_TRUE(QFile::exists(Mark + ".2"));
    EXPECT_FALSE(FileRunAndWait(Path("no-such-program"), QString()));
    EXPECT_FALSE(FileRunAndWait(QString(), QString()));
}
} // namespace

namespace {

// ---------------------------------------------------------------------------
// Pictures stored after a 4-byte prefix

QByteArray Le32(uint32_t V) { return QByteArray(reinterpret_cast<const char *>(&V), 4); }
// Like Le32, this copies the value as it lies in memory, so the low byte comes first only on a
// little-endian machine.
QByteArray Le16(uint16_t V) { return QByteArray(reinterpret_cast<const char *>(&V), 2); }

// A BMP head: file header and an info header of InfoSize bytes.
QByteArray BmpHead(uint32_t OffBits, uint32_t InfoSize, int32_t W, int32_t H, uint16_t Bits,
                   uint32_t Compression = 0, uint32_t SizeImage = 0)
{
    // The file header takes 14 bytes. An InfoSize of 12 selects the short form with 16-bit sizes,
    // 26 bytes in all. For other values 40 bytes of info header are written whatever InfoSize
    // says, so the head ends at 54, where pixels without a palette begin.
    QByteArray B = "BM" + Le32(0) + Le32(0) + Le32(OffBits) + Le32(InfoSize);
    if (InfoSize == 12)
        return B + Le16(uint16_t(W)) + Le16(uint16_t(H)) + Le16(1) + Le16(Bits);
    // A negative height keeps its bit pattern through the cast, which is how a BMP marks rows
    // stored from the top down.
    return B + Le32(uint32_t(W)) + Le32(uint32_t(H)) + Le16(1) + Le16(Bits) + Le32(Compression) +
           Le32(SizeImage) + QByteArray(16, 0);
}

TEST(FilePicture, LengthsFromThePicturesOwnHeaders)
{
    // The first part is 4 + 18 = 22 bytes. The length in the header after it counts 16-bit words,
    // so 40 stands for 80 bytes and the whole is 102 long.
    const QByteArray Wmf = Le32(0x9AC6CDD7) + QByteArray(18, 0) + Le16(1) + Le16(9) + Le16(0x300) + Le32(40);
    // The total length, 500, lies at offset 4 + 4 + 32 + 4 + 4 = 48. One case below overwrites it
    // there with 40, which is less than the header's own 88.
    QByteArray Emf = Le32(1) + Le32(88) + QByteArray(32, 0) + Le32(0x464D4520) + Le32(0x10000) + Le32(500);
    struct TCase {
        const char *What;
        QByteArray Head;
        bool Metafile;
        int64_t Length;
    };
    // Rows are rounded up to 4 bytes: 5 pixels of 24 bits take 15, so 16, and three rows make 48.
    // A negative height counts by its absolute value. Run-length data has no computable size, so
    // the stored one is used and 0 gives -1. The huge case comes to 2^37 bytes, which 32-bit
    // arithmetic would wrap to 0.
    const std::vector<TCase> Cases = {
        {"24-bit rows padded to 4 bytes", BmpHead(54, 40, 5, 3, 24), false, 54 + 16 * 3},
        {"top-down", BmpHead(54, 40, 5, -3, 24), false, 54 + 16 * 3},
        {"8-bit with its palette", BmpHead(54 + 1024, 40, 3, 2, 8), false, 1078 + 4 * 2},
        {"core header", BmpHead(26, 12, 8, 8, 1), false, 26 + 4 * 8},
        {"run lengths by their size", BmpHead(54, 40, 100, 100, 8, 1, 77), false, 54 + 77},
        {"run lengths without a size", BmpHead(54, 40, 100, 100, 8, 1, 0), false, -1},
        {"unknown compression", BmpHead(54, 40, 5, 3, 24, 4, 10), false, -1},
        {"odd bit depth", BmpHead(54, 40, 5, 3, 7), false, -1},
        {"no width", BmpHead(54, 40, 0, 3, 24), false, -1},
        {"larger than any thumbnail", BmpHead(54, 40, 1 << 20, 1 << 20, 1), false, -1},
        {"pixels inside the header", BmpHead(20, 40, 5, 3, 24), false, -1},
        {"not a BMP", "XM" + BmpHead(54, 40, 5, 3, 24).mid(2), false, -1},
        {"cut head", BmpHead(54, 40, 5, 3, 24).left(20), false, -1},
        {"enhanced metafile", Emf, true, 500},
        {"enhanced metafile shorter than its header", QByteArray(Emf).replace(48, 4, Le32(40)), true, -1},
        {"placeable metafile in words", Wmf, true, 22 + 80},
        {"a BMP is no metafile", BmpHead(54, 40, 5, 3, 24), true, -1},
    };
    for (const TCase &C : Cases)
        EXPECT_EQ(FilePictureLength(C.Head, C.Metafile), C.Length) << C.What;

    // A BMP that Qt writes is measured to its last byte.
    QImage Img(7, 5, QImage::Format_RGB32);
    Img.fill(Qt::red);
    QByteArray Bmp;
    QBuffer Dev(&Bmp);
    Dev.open(QIODevice::WriteOnly);
    ASSERT_TRUE(Img.save(&Dev, "BMP"));
    // Only the head is passed in, so the length must come from the header fields and not from the
    // amount of data.
    EXPECT_EQ(FilePictureLength(Bmp.left(FilePictureHeadSize), false), Bmp.size());
}

TEST(FilePicture, StoredBitmapsAndMetafilesAreReadAndEmptyPrefixesPassed)
{
    QImage Img(7, 5, QImage::Format_RGB32);
    Img.fill(qRgb(10, 20, 30));
    QByteArray Bmp;
    QBuffer Out(&Bmp);
    Out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(Img.save(&Out, "BMP"));
    // The fields written here end at byte 52, and the filling brings the picture to the 96 bytes
    // it states.
    const QByteArray Emf = Le32(1) + Le32(88) + QByteArray(32, 0) + Le32(0x464D4520) + Le32(0x10000) + Le32(96) +
                           QByteArray(96 - 52, 7);
    // Two 16-bit numbers precede each picture, and where both are zero no picture follows. The
    // text at the end shows that the last read stops exactly at the metafile's end.
    QByteArray File = Le16(7) + Le16(5) + Bmp + Le32(0) + Le16(3) + Le16(4) + Emf + "tail";
    QBuffer Dev(&File);
    Dev.open(QIODevice::ReadOnly);
    QImage Read;
    // Passed says whether the stream now stands behind the entry. It is needed beside the result,
    // because an empty bitmap entry returns false just as a failed read does.
    bool Passed = false;
    ASSERT_TRUE(FileReadBitmap(Read, Dev, &Passed));
    EXPECT_TRUE(Passed);
    EXPECT_EQ(Read.pixel(6, 4), qRgb(10, 20, 30));
    // An empty prefix: nothing to read, but the file goes on after it.
    EXPECT_FALSE(FileReadBitmap(Read, Dev, &Passed));
    EXPECT_TRUE(Passed);
    EXPECT_EQ(Dev.pos(), 4 + Bmp.size() + 4);
    QPicture Pic;
    ASSERT_TRUE(FileReadMetafile(Pic, Dev, &Passed));
    EXPECT_EQ(QByteArray(Pic.data(), Pic.size()), Emf);
    EXPECT_EQ(Dev.read(4), QByteArray("tail"));

    // An empty metafile prefix clears the picture; a metafile running past
    // the end is not read and leaves the position where it was.
    QByteArray Empty = Le32(0) + Le16(3) + Le16(4) + Emf.left(60);
    QBuffer E(&Empty);
    E.open(QIODevice::ReadOnly);
    // Here an empty prefix counts as success, while FileReadBitmap returns false for one.
    ASSERT_TRUE(FileReadMetafile(Pic, E));
    EXPECT_EQ(Pic.size(), 0u);
    // The metafile states 96 bytes but only 60 are there. The position returns to 4, in front of
    // this picture's prefix and not merely behind it.
    EXPECT_FALSE(FileReadMetafile(Pic, E, &Passed));
    EXPECT_FALSE(Passed);
    EXPECT_EQ(E.pos(), 4);
}

} // namespace
