/*
 * Exercises a registry kept in a file: a key is opened or created, values pass through it, and
 * then a second TPlatRegKey, the free functions or the file's raw bytes show what was stored. Each
 * test works below key paths of its own, so what one leaves behind does not disturb another. Tests
 * that read the raw file close the key first.
 */
#include "TestUtil.h"
#include "platform/Registry.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <gtest/gtest.h>
#include <limits>
#include <unistd.h>

TEST(Registry, KeysAreMadeOnlyWhenAskedWithTheKeysAboveThem)
{
    const QString Key = "Software\\RegTest\\Made\\Deep";
    TPlatRegKey R;
    EXPECT_FALSE(PlatRegKeyExists(Key));
    // Without the create flag a missing key makes Open fail and leaves the object closed.
    EXPECT_FALSE(R.Open(Key, false));
    EXPECT_FALSE(R.IsOpen());

    ASSERT_TRUE(R.Open(Key, true));
    R.Close();
    EXPECT_TRUE(PlatRegKeyExists(Key));
    // Only the deepest key was asked for; the one above it came into being along the way.
    EXPECT_TRUE(PlatRegKeyExists("Software\\RegTest\\Made"));
    EXPECT_TRUE(PlatRegKeyExists("\\Software\\RegTest\\\\Made\\")); // stray separators
    EXPECT_TRUE(R.Open(Key, false));
    EXPECT_FALSE(R.ValueExists("Anything"));

    EXPECT_TRUE(PlatRegCreateKey("Software\\RegTest\\Other"));
    EXPECT_TRUE(PlatRegKeyExists("Software\\RegTest\\Other"));
    EXPECT_FALSE(PlatRegKeyExists("Software\\RegTest\\Missing"));
}

TEST(Registry, ValuesRoundTripThroughTheFile)
{
    const QString Key = "Software\\RegTest\\Values";
    // Outer spaces, comma, quotes, equals sign, brackets and non-ASCII letters could all be
    // mangled by a text file with name=value lines, so they must survive exactly.
    const QString Text = QString::fromUtf8(" a,b \"q\" = [x] \xC3\xBC\xE2\x82\xAC ");
    {
        // The block ends the writer's life before the reader opens the key, so nothing is read
        // back through the object that wrote it.
        TPlatRegKey W;
        ASSERT_TRUE(W.Open(Key, true));
        EXPECT_TRUE(W.WriteInt32("Min", std::numeric_limits<int32_t>::min()));
        EXPECT_TRUE(W.WriteInt32("Max", std::numeric_limits<int32_t>::max()));
        EXPECT_TRUE(W.WriteInt32("Zero", 0));
        EXPECT_TRUE(W.WriteString("Text", Text));
        EXPECT_TRUE(W.WriteString("Empty", ""));
        // 3000000000 is above the 32-bit maximum of 2147483647, and "12abc" only begins with a
        // number; neither may be read as an integer, not even in part.
        EXPECT_TRUE(W.WriteString("Big", "3000000000"));
        EXPECT_TRUE(W.WriteString("Word", "12abc"));
    }
    TPlatRegKey R;
    ASSERT_TRUE(R.Open(Key, false));
    int32_t I = 99;
    EXPECT_TRUE(R.ReadInt32("Min", I));
    EXPECT_EQ(I, std::numeric_limits<int32_t>::min());
    EXPECT_TRUE(R.ReadInt32("Max", I));
    EXPECT_EQ(I, std::numeric_limits<int32_t>::max());
    EXPECT_TRUE(R.ReadInt32("Zero", I));
    EXPECT_EQ(I, 0);
    QString S;
    EXPECT_TRUE(R.ReadString("Text", S));
    EXPECT_EQ(S, Text);
    EXPECT_TRUE(R.ReadString("Empty", S));
    EXPECT_EQ(S, "");
    EXPECT_TRUE(R.ValueExists("Empty"));
    EXPECT_TRUE(R.ReadString("Max", S)); // an integer reads as its text
    EXPECT_EQ(S, "2147483647");

    // Values that are no 32-bit integer, and missing ones, leave I alone.
    I = 7;
    for (const char *Name : {"Big", "Word", "Text", "Empty", "Missing"}) {
        EXPECT_FALSE(R.ReadInt32(Name, I)) << Name;
        EXPECT_EQ(I, 7);
    }
    EXPECT_FALSE(R.ReadString("Missing", S));

    // Values belong to their key alone.
    TPlatRegKey Sub;
    ASSERT_TRUE(Sub.Open(Key + "\\Sub", true));
    EXPECT_FALSE(Sub.ValueExists("Min"));
}

TEST(Registry, NamesCompareWithoutCaseAndKeepTheirFirstSpelling)
{
    TPlatRegKey W;
    ASSERT_TRUE(W.Open("Software\\CaseTest\\Pictora Viewer", true));
    ASSERT_TRUE(W.WriteInt32("LastVersionRun", 1));
    W.Close();

    TPlatRegKey R;
    ASSERT_TRUE(R.Open("SOFTWARE\\casetest\\PICTORA viewer", false));
    EXPECT_TRUE(R.ValueExists("lastversionrun"));
    // Writing under another spelling updates the existing entry. A second entry would show up as
    // LASTVERSIONRUN in the file check below.
    EXPECT_TRUE(R.WriteInt32("LASTVERSIONRUN", 2));
    int32_t V = 0;
    EXPECT_TRUE(R.ReadInt32("LastVersionRun", V));
    EXPECT_EQ(V, 2);
    // Only Sub is new here; the keys above it are found regardless of case and must not be stored
    // again as CASETEST.
    EXPECT_TRUE(PlatRegCreateKey("software\\CASETEST\\Pictora Viewer\\Sub"));
    R.Close();

    // The class ignores case, so only the raw file can show which spelling was kept.
    QFile F(PlatRegistryFileName());
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    const QByteArray Text = F.readAll();
    // A space in a key name is written to the file as %20.
    EXPECT_TRUE(Text.contains("CaseTest\\Pictora%20Viewer\\LastVersionRun=2")) << Text.constData();
    EXPECT_FALSE(Text.contains("LASTVERSIONRUN"));
    EXPECT_FALSE(Text.contains("casetest"));
    EXPECT_FALSE(Text.contains("CASETEST"));
}

TEST(Registry, NamesTheFileWouldSplitAreRefused)
{
    TPlatRegKey R;
    ASSERT_TRUE(R.Open("Software\\RegTest\\Names", true));
    // The empty name, the dot reserved as the mark of a key, and names holding either slash are
    // refused for writing and never reported as existing.
    for (const QString &Name : {QString(""), QString("."), QString("a/b"), QString("a\\b")}) {
        EXPECT_FALSE(R.WriteInt32(Name, 1)) << Name.toStdString();
        EXPECT_FALSE(R.WriteString(Name, "x")) << Name.toStdString();
        EXPECT_FALSE(R.ValueExists(Name)) << Name.toStdString();
    }
    // The mark that keeps an empty key alive is no value.
    EXPECT_FALSE(R.ValueExists("."));
    EXPECT_FALSE(R.Open("Software\\Reg/Test", true));
    EXPECT_FALSE(PlatRegCreateKey("Software\\Reg/Test"));
}

TEST(Registry, FileLivesBelowTheRootAndIsPrivate)
{
    const QString File = PlatRegistryFileName();
    EXPECT_TRUE(File.startsWith(QDir(testutil::RootFolder()).absolutePath() + "/Config/"));
    TPlatRegKey W;
    ASSERT_TRUE(W.Open("Software\\Vantrel\\Pictora Viewer", true));
    ASSERT_TRUE(W.WriteInt32("LastVersionRun", 120));
    W.Close();

    QFile F(File);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    const QByteArray Text = F.readAll();
    EXPECT_TRUE(Text.contains("LastVersionRun=120")) << Text.constData();
    // The mask keeps the owner, group and other bits and drops Qt's separate bits for the current
    // user. The file must be readable and writable by its owner alone; its folder also needs the
    // owner's execute bit to be entered.
    EXPECT_EQ(F.permissions() & 0x7077, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(QFile::permissions(QFileInfo(File).absolutePath()) & 0x7077,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(Registry, WriteToAnUnwritableFileFails)
{
    // Root may write to a file whatever its mode says, so the failure can only be seen without
    // those rights.
    testutil::RunUnprivileged([] {
        TPlatRegKey W;
        ASSERT_TRUE(W.Open("Software\\RegTest\\ReadOnly", true));
        const QString File = PlatRegistryFileName();
        ASSERT_TRUE(QFileInfo(File).isFile());
        const QFile::Permissions Saved = QFile::permissions(File);
        // The mode changes after Open has succeeded, so it is the write itself that must report
        // the failure. The result is kept until the old mode is back.
        QFile::setPermissions(File, QFile::ReadOwner);
        const bool Written = W.WriteInt32("V", 1);
        QFile::setPermissions(File, Saved);
        EXPECT_FALSE(Written);
    });
}

TEST(Registry, ValuesAreListedRenamedAndDeletedAndTheKeyStays)
{
    const QString Key = "Software\\RegTest\\Edit";
    TPlatRegKey W;
    ASSERT_TRUE(W.Open(Key, true));
    EXPECT_TRUE(W.GetValueNames().isEmpty()); // the key's own mark is no value
    ASSERT_TRUE(W.WriteString("1", "a"));
    ASSERT_TRUE(W.WriteString("2", "b"));
    QStringList Names = W.GetValueNames();
    // Sorting keeps the test independent of the order in which names are listed.
    Names.sort();
    EXPECT_EQ(Names, QStringList({"1", "2"}));

    EXPECT_FALSE(W.RenameValue("1", "2")) << "an existing name is not overwritten";
    // Renaming also fails when the old name is missing or the new one holds a separator. None of
    // the refused calls may change the values, as the next steps still use them.
    EXPECT_FALSE(W.RenameValue("9", "3"));
    EXPECT_FALSE(W.RenameValue("1", "a/b"));
    EXPECT_TRUE(W.RenameValue("2", "3"));
    QString S;
    EXPECT_FALSE(W.ValueExists("2"));
    EXPECT_TRUE(W.ReadString("3", S));
    EXPECT_EQ(S, "b");

    // "2" went away with the rename to "3", so there is nothing left to delete and the call
    // reports it.
    EXPECT_FALSE(W.DeleteValue("2"));
    EXPECT_TRUE(W.DeleteValue("1"));
    EXPECT_TRUE(W.DeleteValue("3"));
    EXPECT_TRUE(W.GetValueNames().isEmpty());
    W.Close();
    // A key without values is still a key, in a new reader too.
    EXPECT_TRUE(PlatRegKeyExists(Key));
    TPlatRegKey R;
    ASSERT_TRUE(R.Open(Key, false));
    EXPECT_TRUE(R.GetValueNames().isEmpty());
}
