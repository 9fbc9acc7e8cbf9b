/*
 * Tests the service helpers that touch the system: folder rights, file attributes, special
 * folders, the user's groups and a run counter kept in the registry. The file tests set Unix mode
 * bits on temporary files and compare what the helpers report, or what they leave behind, with
 * those bits. Checks that depend on denied access run without superuser rights, since mode bits do
 * not hold a superuser back. The counter tests write and read back in sequence, so each step
 * builds on the values stored before it.
 */
#include "TestUtil.h"
#include "core/Errors_L.h"
#include "core/Service_L.h"
#include "platform/Registry.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <gtest/gtest.h>
#include <grp.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsSuperuser() { return ::geteuid() == 0; }

// Returns the path so that a test can create a file and name it in one expression. The path comes
// back even when the file could not be opened.
QString WriteFile(const QString &Path, const QByteArray &Data)
{
    QFile F(Path);
    if (F.open(QIODevice::WriteOnly))
        F.write(Data);
    return Path;
}

// The mask keeps the permission bits and the set-id and sticky bits but drops the file type. A
// path that cannot be read gives 0, which differs from every mode the tests expect.
mode_t ServiceFoldersModeOf(const QString &Path)
{
    struct stat St;
    return ::stat(QFile::encodeName(Path).constData(), &St) == 0 ? St.st_mode & 07777 : 0;
}

void SetMode(const QString &Path, mode_t Mode) { ::chmod(QFile::encodeName(Path).constData(), Mode); }

} // namespace

// ---------------------------------------------------------------------------
// Folder rights and the write test

TEST(SvcFolders, WriteTestKeepsAFileOfTheOldTestNameAndLeavesNothingBehind)
{
    const QString Folder = testutil::MakeTempFolder("write");
    // A write test that used this fixed name would overwrite or delete the user's file, so its
    // content is compared afterwards.
    WriteFile(Folder + "/abc.tmp", "the user's own data");
    EXPECT_TRUE(SvcCanWriteFolder(Folder));
    EXPECT_TRUE(SvcCanWriteFolder(Folder + "/"));

    QFile Own(Folder + "/abc.tmp");
    ASSERT_TRUE(Own.open(QIODevice::ReadOnly));
    EXPECT_EQ(Own.readAll(), "the user's own data");
    // Hidden entries are included, so a probe file left behind under a dotted name would be
    // noticed too.
    EXPECT_EQ(QDir(Folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"abc.tmp"});
}

TEST(SvcFolders, MissingFoldersAndFilesAreNeitherWritableNorHaveRights)
{
    const QString Folder = testutil::MakeTempFolder("missing");
    const QString File = WriteFile(Folder + "/plain.txt", "x");
    // An empty path, a missing folder and a plain file in place of a folder must all be refused in
    // the same way.
    for (const QString &Path : {QString(), Folder + "/nope", File}) {
        EXPECT_FALSE(SvcCanWriteFolder(Path)) << Path.toStdString();
        EXPECT_EQ(SvcGetFolderRights(Path), 0u) << Path.toStdString();
    }
}

TEST(SvcFolders, RightsFollowWhatTheUserMayDo)
{
    const QString Own = testutil::MakeTempFolder("rights");
    EXPECT_EQ(SvcGetFolderRights(Own), SvcRightAllAccess);
    testutil::RunUnprivileged([] {
        const QString Folder = testutil::MakeTempFolder("rights");
        EXPECT_EQ(SvcGetFolderRights(Folder), SvcRightAllAccess);
        struct Case {
            mode_t Mode;
            bool Writable;
            bool Readable;
        };
        // Creating an entry in a folder needs both the write and the enter bit. So 0300 is
        // writable, while 0200 is not although its write bit is set, and 0500 can be read and
        // entered but not written.
        for (const Case &C : {Case{0500, false, true}, Case{0300, true, false}, Case{0200, false, false},
                              Case{0000, false, false}}) {
            SetMode(Folder, C.Mode);
            const uint32_t R = SvcGetFolderRights(Folder);
            const bool CanWrite = SvcCanWriteFolder(Folder);
            // The mode is put back before the checks, so every round starts from an accessible
            // folder and the last one leaves it usable.
            SetMode(Folder, 0700);
            EXPECT_EQ((R & SvcRightWriteData) != 0, C.Writable) << std::oct << C.Mode;
            EXPECT_EQ(CanWrite, C.Writable) << std::oct << C.Mode;
            EXPECT_EQ((R & 0x1) != 0, C.Readable) << std::oct << C.Mode;
            EXPECT_NE(R, SvcRightAllAccess);
        }
    });
}

TEST(SvcFolders, GrantingEveryoneWidensNothing)
{
    const QString Folder = testutil::MakeTempFolder("grant");
    const QString File = WriteFile(Folder + "/settings.xml", "<a/>");
    SetMode(File, 0600);
    // Reports success although the mode stays 0600 below. The result tells that the file is there,
    // not that its rights have changed.
    EXPECT_TRUE(SvcGrantEveryone(File));
    EXPECT_TRUE(SvcGrantEveryoneIfExists(File));
    EXPECT_EQ(ServiceFoldersModeOf(File), mode_t(0600));
    EXPECT_FALSE(SvcGrantEveryone(Folder + "/missing.xml"));
    EXPECT_FALSE(SvcGrantEveryoneIfExists(Folder + "/missing.xml"));
    EXPECT_FALSE(SvcGrantEveryoneIfExists(""));
}

TEST(SvcFolders, AddingAttributes)
{
    const QString Folder = testutil::MakeTempFolder("attr");
    const QString File = WriteFile(Folder + "/f.dat", "x");
    const QString Swap = Folder + "/Swap";
    QDir().mkpath(Swap);
    SetMode(File, 0664);
    SetMode(Swap, 0700);

    // Hidden and system change nothing; read-only takes every write bit of a file.
    EXPECT_TRUE(SvcAddFileAttributes(File, SvcAttrHidden | SvcAttrSystem));
    EXPECT_EQ(ServiceFoldersModeOf(File), mode_t(0664));
    EXPECT_TRUE(SvcAddFileAttributes(File, SvcAttrReadOnly));
    // From 0664 the write bits of owner and group are gone and the read bits remain, which gives
    // 0444.
    EXPECT_EQ(ServiceFoldersModeOf(File), mode_t(0444));

    // The swap folder gets all three at start-up and must stay usable.
    EXPECT_TRUE(SvcAddFileAttributes(Swap, SvcAttrReadOnly | SvcAttrHidden | SvcAttrSystem));
    // On a folder the read-only flag must leave the mode alone. Taking the write bit away would
    // stop the program from creating files in it.
    EXPECT_EQ(ServiceFoldersModeOf(Swap), mode_t(0700));
    EXPECT_TRUE(SvcCanWriteFolder(Swap));

    EXPECT_FALSE(SvcAddFileAttributes(Folder + "/missing", SvcAttrReadOnly));
    EXPECT_FALSE(SvcAddFileAttributes("", SvcAttrHidden));
}

TEST(SvcFolders, SpecialFoldersLiveBelowTheRoot)
{
    // The closing slash keeps a sibling folder whose name merely begins like the root from passing
    // the prefix check.
    const QString Root = QDir(testutil::RootFolder()).absolutePath() + "/";
    const QString Common = SvcGetCommonAppDataFolder();
    const QString Docs = SvcGetDocumentsFolder();
    const QString Temp = SvcGetTempPath();
    for (const QString &F : {Common, Docs, Temp}) {
        EXPECT_TRUE(F.startsWith(Root)) << F.toStdString();
        EXPECT_TRUE(QFileInfo(F).isDir()) << F.toStdString();
    }
    // The callers append "/Pictora/" and the like to the first two.
    EXPECT_FALSE(Common.endsWith('/'));
    EXPECT_FALSE(Docs.endsWith('/'));
    EXPECT_TRUE(Temp.endsWith('/'));
    EXPECT_NE(Common, Docs);
}

// ---------------------------------------------------------------------------
// User and groups

TEST(SvcUser, NameGroupsAndMembership)
{
    EXPECT_TRUE(SvcIsWinNT());
    EXPECT_FALSE(SvcGetUserName().isEmpty());

    // Unlike the file searches, this call replaces the content of the list, so the old entry must
    // be gone.
    QStringList Groups{"stale"};
    ASSERT_TRUE(SvcGetUserGroups(Groups));
    ASSERT_FALSE(Groups.isEmpty());
    EXPECT_FALSE(Groups.contains("stale"));
    // removeDuplicates returns how many entries it took out, so 0 means that no group was listed
    // twice.
    EXPECT_EQ(Groups.removeDuplicates(), 0);
    const group *Primary = ::getgrgid(::getegid());
    // A group id may have no entry in the group database. getgrgid then returns null and there is
    // no name to look for.
    if (Primary) {
        EXPECT_TRUE(Groups.contains(QString::fromLocal8Bit(Primary->gr_name)));
    }

    EXPECT_TRUE(SvcIsGroupMember(SvcRidUsers));
    EXPECT_FALSE(SvcIsGroupMember(SvcRidGuests));
    EXPECT_FALSE(SvcIsGroupMember(0));
    if (IsSuperuser()) {
        EXPECT_TRUE(SvcIsAdmin());
    }
    EXPECT_EQ(SvcIsAdminUser, SvcIsAdmin()); // set at start-up
}

// ---------------------------------------------------------------------------
// Run record

TEST(SvcRunCount, CountsWritesOfTheSameValueInARow)
{
    const QString Key = "Software\\Vantrel\\Pictora Viewer";
    // Starts at -1 so that the 0 below must have been written by the call.
    int32_t Count = -1;
    EXPECT_EQ(SvcReadLastVersionRun(Key, Count), 0u);
    EXPECT_EQ(Count, 0);

    struct Step {
        uint32_t Write;
        uint32_t Value;
        int32_t Count;
    };
    // Only the last value is remembered. Writing 120 three times counts to 3, 121 starts again at
    // 1, and going back to 120 also gives 1. Zero is counted like any other value, although a
    // missing record reads as 0 as well.
    for (const Step &S : {Step{120, 120, 1}, Step{120, 120, 2}, Step{120, 120, 3}, Step{121, 121, 1},
                          Step{120, 120, 1}, Step{0, 0, 1}, Step{0, 0, 2}}) {
        SvcWriteLastVersionRun(Key, S.Write);
        EXPECT_EQ(SvcReadLastVersionRun(Key, Count), S.Value);
        EXPECT_EQ(Count, S.Count) << "after writing " << S.Write;
    }

    TPlatRegKey R;
    ASSERT_TRUE(R.Open(Key, false));
    int32_t V = 0;
    EXPECT_TRUE(R.ReadInt32("LastVersionRun", V));
    // The count is stored under the name of the value with "Count" added. It holds 2 after the two
    // writes of 0.
    EXPECT_TRUE(R.ReadInt32("LastVersionRunCount", V));
    EXPECT_EQ(V, 2);
}

TEST(SvcRunCount, MissingKeyOrValuesReadAsZero)
{
    int32_t Count = -1;
    EXPECT_EQ(SvcRegReadRunCount("Software\\RunTest\\Nowhere", "Run", Count), 0u);
    EXPECT_EQ(Count, 0);
    EXPECT_FALSE(PlatRegKeyExists("Software\\RunTest\\Nowhere")); // reading makes no key

    // A count without its value, and a value without its count.
    ASSERT_TRUE(PlatRegCreateKey("Software\\RunTest\\Half"));
    TPlatRegKey W;
    ASSERT_TRUE(W.Open("Software\\RunTest\\Half", false));
    W.WriteInt32("ACount", 4);
    W.WriteInt32("B", 9);
    Count = -1;
    EXPECT_EQ(SvcRegReadRunCount("Software\\RunTest\\Half", "A", Count), 0u);
    // Value and count are read independently: the count comes through as 4 even though its value
    // is missing and reads as 0.
    EXPECT_EQ(Count, 4);
    EXPECT_EQ(SvcRegReadRunCount("Software\\RunTest\\Half", "B", Count), 9u);
    EXPECT_EQ(Count, 0);
    // Writing B again counts from 1 when the count is missing.
    SvcRegWriteRunCount("Software\\RunTest\\Half", "B", 9);
    SvcRegReadRunCount("Software\\RunTest\\Half", "B", Count);
    EXPECT_EQ(Count, 1);
}

TEST(SvcRunCount, OutOfRangeValuesRaiseAndWriteNothing)
{
    const QString Key = "Software\\RunTest\\Range";
    constexpr int32_t Max = std::numeric_limits<int32_t>::max();
    int32_t Count;

    // The store holds signed 32-bit numbers, so 2147483648 does not fit. The range check comes
    // before the key is created, as the next line shows.
    EXPECT_THROW(SvcRegWriteRunCount(Key, "V", uint32_t(Max) + 1), ERangeError);
    EXPECT_FALSE(PlatRegKeyExists(Key));
    SvcRegWriteRunCount(Key, "V", uint32_t(Max)); // the largest value is fine
    EXPECT_EQ(SvcRegReadRunCount(Key, "V", Count), uint32_t(Max));

    TPlatRegKey W;
    ASSERT_TRUE(W.Open(Key, false));
    W.WriteInt32("VCount", Max);
    // The same value is written again while its count is already 2147483647, so adding one would
    // overflow. The exception must come before anything is stored, and both numbers read back
    // unchanged.
    EXPECT_THROW(SvcRegWriteRunCount(Key, "V", uint32_t(Max)), EIntOverflow);
    EXPECT_EQ(SvcRegReadRunCount(Key, "V", Count), uint32_t(Max));
    EXPECT_EQ(Count, Max);

    W.WriteInt32("N", -5);
    // A negative number cannot be returned as unsigned. It raises an error instead of turning into
    // 4294967291.
    EXPECT_THROW(SvcRegReadRunCount(Key, "N", Count), ERangeError);
    // Writing over a negative value replaces it.
    SvcRegWriteRunCount(Key, "N", 5);
    EXPECT_EQ(SvcRegReadRunCount(Key, "N", Count), 5u);
    EXPECT_EQ(Count, 1);
}
