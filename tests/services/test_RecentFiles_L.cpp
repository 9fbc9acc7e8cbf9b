// Recent-file lists: the registry values behind them, their order, the menus
// of lists that share a key, clicks, and the stored path form.
#include "TestUtil.h"
#include "services/RecentFiles_L.h"

#include <QtCore/QFile>
#include <QtCore/QUuid>
#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <gtest/gtest.h>

namespace {

// Drives recent-file lists through stored registry entries and Qt menus. Each fixture test builds
// its lists on a registry key and a folder of its own, adds paths with AddRecentFile, then
// compares two views of the result: Stored reads the entries by number, and Shown reads the
// visible menu captions. The two can differ, because an entry whose file is missing stays stored
// but is hidden in the menu, which is why MakeFile puts real files on disk.
class RecentFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fresh key per test keeps entries of an earlier test or run out of the counts.
        ProgKey = "Software\\RecentTest" + QUuid::createUuid().toString(QUuid::Id128);
        Folder = testutil::MakeTempFolder("recent");
    }
    // A file that exists.
    QString MakeFile(const QString &Name)
    {
        const QString Path = Folder + "/" + Name;
        QFile F(Path);
        // EXPECT, not ASSERT: a fatal assertion returns without a value, which does not compile in
        // a function that returns QString.
        EXPECT_TRUE(F.open(QIODevice::WriteOnly));
        return Path;
    }
    // The values "1".."10" as stored, empty for a missing one.
    QStringList Stored(tRecentFilesList &L)
    {
        QStringList Out;
        // The result has ten elements whatever the count, so callers cut it with mid() and a gap
        // shows as "" in its place.
        for (int k = 1; k <= 10; ++k)
            Out << L.GetRecentFile(k);
        return Out;
    }
    // The captions of the shown items of a menu, placeholder included.
    static QStringList Shown(const QMenu &M)
    {
        QStringList Out;
        for (const QAction *A : M.actions())
            if (A->isVisible())
                Out << A->text();
        return Out;
    }
    QString ProgKey, Folder;
};

TEST(RecentFilesPath, DriveColonLosesOneBackslashAndAmpersandsShow)
{
    // In the literals "\\\\" is two backslashes. Only the pair after the colon shrinks to one; the
    // pair before a.tif stays.
    EXPECT_EQ(RecentReducePath("C:\\\\Images\\\\a.tif"), "C:\\Images\\\\a.tif");
    EXPECT_EQ(RecentReducePath("/data/x:\\\\y"), "/data/x:\\y");
    EXPECT_EQ(RecentReducePath("/data/plain.tif"), "/data/plain.tif");
    EXPECT_EQ(RecentItemCaption(1, "C:\\Images\\a.tif"), "1.C:\\Images\\a.tif");
    // Qt menus take a single & as the mnemonic mark, so the caption doubles it.
    EXPECT_EQ(RecentItemCaption(10, "/x/R&D.tif"), "10./x/R&&D.tif");
}

TEST_F(RecentFilesTest, TwoMenusOnOneKeyShowTheNewestTenOfEleven)
{
    tRecentFilesList Main(ProgKey, "Main"), Buffers(ProgKey, "Main");
    QMenu Sub, Popup;
    Main.SetRecentMenu(&Sub);
    Buffers.SetRecentPopupMenu(&Popup);
    // Ten entry items plus the placeholder; the count holds while the list is empty, since unused
    // items are only hidden.
    ASSERT_EQ(Sub.actions().size(), 11);
    EXPECT_EQ(Shown(Sub), QStringList{"<empty>"});
    EXPECT_FALSE(Sub.actions()[0]->isEnabled());

    QStringList Files;
    for (int i = 1; i <= 11; ++i)
        Files << MakeFile(QString("f%1.tif").arg(i));
    for (const QString &F : Files)
        Main.AddRecentFile(F);

    QStringList Expected, Captions;
    for (int k = 1; k <= 10; ++k) {
        // Files is zero-based and oldest first: k = 1 gives index 10 (f11), k = 10 gives index 1
        // (f2). f1 at index 0 has dropped out.
        Expected << Files[11 - k];
        Captions << RecentItemCaption(k, Files[11 - k]);
    }
    EXPECT_EQ(Stored(Main), Expected);
    EXPECT_EQ(Main.Count(), 10);
    EXPECT_EQ(Main.GetRecentFile(11), "");
    EXPECT_EQ(Shown(Sub), Captions);
    // The popup shows the change at its next refresh; another key sees nothing.
    Buffers.UpdatePopupMenuRecent();
    EXPECT_EQ(Shown(Popup), Captions);
    tRecentFilesList Gallery(ProgKey, "ImgGallery");
    EXPECT_EQ(Gallery.Count(), 0);
    EXPECT_EQ(Main.RegKey(), ProgKey + "\\RecentFiles\\Main");
}

TEST_F(RecentFilesTest, KnownPathMovesUpAndOtherCaseIsAnotherFile)
{
    tRecentFilesList L(ProgKey, "Main");
    const QString A = MakeFile("a.tif"), B = MakeFile("b.tif"), C = MakeFile("c.tif"), UpperC = MakeFile("C.tif");
    for (const QString &F : {A, B, C})
        L.AddRecentFile(F);
    // The order was C, B, A, so A moves from 3 to 1 and leaves no second copy.
    L.AddRecentFile(A); // entry 3
    EXPECT_EQ(Stored(L).mid(0, 4), (QStringList{A, C, B, ""}));
    L.AddRecentFile(UpperC);
    EXPECT_EQ(Stored(L).mid(0, 5), (QStringList{UpperC, A, C, B, ""}));
    // An empty path adds nothing.
    L.AddRecentFile("");
    EXPECT_EQ(L.Count(), 4);

    L.DelRecentFile(A);
    EXPECT_EQ(Stored(L).mid(0, 4), (QStringList{UpperC, C, B, ""}));
    L.DelRecentFile(1);
    EXPECT_EQ(Stored(L).mid(0, 3), (QStringList{C, B, ""}));
    L.DelRecentFile(7); // nothing there
    EXPECT_EQ(L.Count(), 2);
}

TEST_F(RecentFilesTest, AGapInTheNamesLosesNoEntry)
{
    const QString A = MakeFile("a.tif"), B = MakeFile("b.tif"), N = MakeFile("new.tif");
    {
        TPlatRegKey R;
        ASSERT_TRUE(R.Open(ProgKey + "\\RecentFiles\\Main", true));
        R.WriteString("1", A);
        // Value "2" is left out to make the gap.
        R.WriteString("3", B);
    }
    tRecentFilesList L(ProgKey, "Main");
    L.AddRecentFile(N);
    QStringList All = Stored(L);
    // Only survival and order are checked, not the numbers the entries end up with.
    All.removeAll("");
    EXPECT_EQ(All, (QStringList{N, A, B}));
}

TEST_F(RecentFilesTest, MissingFilesAreHiddenAndClicksGoToTheHandler)
{
    tRecentFilesList L(ProgKey, "Database");
    QMenu Sub;
    L.SetRecentMenu(&Sub);
    const QString Gone = Folder + "/gone.tif", A = MakeFile("a.tif"), B = MakeFile("b.tif");
    L.AddRecentFile(Gone);
    EXPECT_EQ(Shown(Sub), QStringList{"<empty>"});

    L.AddRecentFile(A);
    L.AddRecentFile(B); // B, A, Gone
    EXPECT_EQ(Shown(Sub), (QStringList{RecentItemCaption(1, B), RecentItemCaption(2, A)}));

    QStringList Picked;
    bool Move = false;
    L.OnSelectFile = [&](const QString &F, bool &moveMenuUp) {
        Picked << F;
        // The flag arrives true; what the handler writes back decides whether the picked entry
        // moves to the top.
        EXPECT_TRUE(moveMenuUp);
        moveMenuUp = Move;
    };
    L.GetRecentMenuItem(2)->trigger();
    EXPECT_EQ(Picked, QStringList{A});
    EXPECT_EQ(L.GetRecentFile(1), B) << "the handler kept the order";
    Move = true;
    // A is still item 2, because the first click left the order alone.
    L.GetRecentMenuItem(2)->trigger();
    EXPECT_EQ(Stored(L).mid(0, 3), (QStringList{A, B, Gone}));
    EXPECT_EQ(L.GetRecentMenuItem(11), nullptr);
}

TEST_F(RecentFilesTest, MonitorLivesWithTheListsAndMenusLoseTheirItems)
{
    // Declared outside the block so that it outlives the lists and can be inspected after they are
    // gone.
    QMenu Sub;
    {
        tRecentFilesList L1(ProgKey, "Main");
        {
            tRecentFilesList L2(ProgKey, "Main");
            ASSERT_NE(RegRecentMonitor, nullptr);
            EXPECT_EQ(RegRecentMonitor->Count(), 2);
        }
        EXPECT_EQ(RegRecentMonitor->Count(), 1);
        L1.SetRecentMenu(&Sub);
        EXPECT_EQ(Sub.actions().size(), 11);
        QMenu Other;
        L1.SetRecentMenu(&Other);
        EXPECT_TRUE(Sub.actions().isEmpty()) << "the menu bound before is emptied";
        // Binding back to Sub releases Other, which is destroyed before L1 at the end of the
        // block.
        L1.SetRecentMenu(&Sub);
    }
    EXPECT_EQ(RegRecentMonitor, nullptr);
    EXPECT_TRUE(Sub.actions().isEmpty());
}

} // namespace
