// Folders, stored files, documents and deletes of the catalogue: names that
// never collide, one transaction per command, paths kept inside the files
// folder.
#include "DbFixture.h"

#include <QtCore/QRegularExpression>
#include <QtSql/QSqlQuery>

using namespace testutil;

namespace {

// Runs the commands for folders, stored files and documents, and after each compares the rows with
// what lies on disk. Db is the state the steps of a test share: most tests start from an empty
// catalogue made by Create, the last two from one a Python script wrote with chosen rows. Where
// enciphering matters, ForPlainAndProtected runs the same steps for both kinds of catalogue, and
// the expected disk names gain ".cf" in the protected one. A path in the rows is relative to the
// files folder and never carries that suffix.
class StoreTest : public TDbTest {
protected:
    // Gives the first value of the first row, or -1 when there is no row, which cannot be taken
    // for a count.
    int32_t Count(const QString &Sql, const QVariantList &Values = {})
    {
        QSqlQuery Q = Db.Exec(Sql, Values);
        return Q.next() ? Q.value(0).toInt() : -1;
    }
    // Joins path and name, because they part ways on a collision: the path gets a number while the
    // name stays, as in "A/in[1].tif=in".
    QStringList Paths(int32_t Folder)
    {
        QStringList R;
        for (const TFileRow &F : Db.FolderFiles(Folder))
            R << F.Path + "=" + F.Name;
        return R;
    }
};

TEST_F(StoreTest, FolderNamesAreNumberedPerParent)
{
    Create();
    // An empty name asks for the default one.
    const int32_t A = Db.AddSubFolderToFolder(0, {});
    const int32_t B = Db.AddSubFolderToFolder(0, {});
    // A parent of -1 means the top, like 0, so the numbering goes on from A and B and gives "New
    // Folder2".
    const int32_t C = Db.AddSubFolderToFolder(-1, {});
    // Inside A nothing has that name yet, so the numbering starts afresh.
    const int32_t D = Db.AddSubFolderToFolder(A, {});
    ASSERT_GT(A, 0);
    const auto Name = [&](int32_t Id) {
        QSqlQuery Q = Db.Exec("SELECT Name FROM FoldersTable WHERE ID = ?", {Id});
        return Q.next() ? Q.value(0).toString() : QString();
    };
    EXPECT_EQ(QStringList({Name(A), Name(B), Name(C), Name(D)}),
              QStringList({"New Folder", "New Folder1", "New Folder2", "New Folder"}));
    // A name that is no single path part, or an unknown parent, is refused.
    for (const QString &Bad : {QString(".."), QString("a/b"), QString("a\\b")})
        EXPECT_EQ(Db.AddSubFolderToFolder(0, Bad), -1) << Bad.toStdString();
    // No folder has this ID. The answer is -1, as for a bad name.
    EXPECT_EQ(Db.AddSubFolderToFolder(999, "X"), -1);
    // A quote in a name is a value like any other.
    const int32_t Q = Db.AddSubFolderToFolder(A, "Say \"hi\" OR 1=1");
    ASSERT_GT(Q, 0);
    EXPECT_EQ(Db.GetFolderPath(Q), "New Folder/Say \"hi\" OR 1=1/");
    // The name is taken in A, so a 1 is added straight to its end and "1=1" becomes "1=11".
    EXPECT_EQ(Db.AddSubFolderToFolder(A, "Say \"hi\" OR 1=1"), Q + 1);
    EXPECT_EQ(Name(Q + 1), "Say \"hi\" OR 1=11");
}

TEST_F(StoreTest, StoredNamesNeverCollide)
{
    ForPlainAndProtected([&](const bool Protected) {
        const int32_t F = Db.AddSubFolderToFolder(0, "Samples");
        const int32_t G = Db.AddSubFolderToFolder(F, "Grids");
        const QString Photo = Source("photo.tif", "pixels");
        // The same source three times: the first copy keeps its name and the next two get [1] and
        // [2] before the extension.
        for (int K = 0; K < 3; ++K)
            ASSERT_TRUE(Db.AddFilesToFolder(G, {Photo}).Committed) << Db.FLastError.toStdString();
        EXPECT_EQ(Paths(G), QStringList({"Samples/Grids/photo.tif=photo", "Samples/Grids/photo[1].tif=photo",
                                         "Samples/Grids/photo[2].tif=photo"}));
        const QString Ext = Protected ? ".cf" : "";
        for (const char *N : {"photo.tif", "photo[1].tif", "photo[2].tif"})
            EXPECT_TRUE(QFileInfo(Files + "Samples/Grids/" + N + Ext).isFile()) << N;
        // Exactly three files, so no plain or half-made copy is left beside the stored ones.
        EXPECT_EQ(QDir(Files + "Samples/Grids").entryList(QDir::Files).size(), 3);
        // The time of adding is kept as ISO text down to the millisecond, which sorts by time when
        // sorted as text.
        EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}$")
                        .match(Db.FolderFiles(G).at(0).Added)
                        .hasMatch());
    });
}

TEST_F(StoreTest, FileAtItsStoredPlaceIsRecordedOnceThenCopied)
{
    Create();
    const int32_t F = Db.AddSubFolderToFolder(0, "A");
    QDir().mkpath(Files + "A");
    // The file already lies where its stored copy would go.
    WriteFileBytes(Files + "A/in.tif", "data");
    ASSERT_TRUE(Db.AddFilesToFolder(F, {Files + "A/in.tif"}).Committed);
    // The first call gave this path a row, so the second must make a copy under a free name.
    ASSERT_TRUE(Db.AddFilesToFolder(F, {Files + "A/in.tif"}).Committed);
    EXPECT_EQ(Paths(F), QStringList({"A/in.tif=in", "A/in[1].tif=in"}));
    EXPECT_EQ(ReadFileBytes(Files + "A/in[1].tif"), "data");
}

TEST_F(StoreTest, FailedCopiesAreNamedAndACancelledBatchLeavesNothing)
{
    Create();
    const int32_t F = Db.AddSubFolderToFolder(0, "A");
    const QString Good = Source("good.txt", "g");
    // A missing file and a directory stand on either side of a good file: neither may stop the
    // batch, and both are reported in the order given.
    TAddResult Res = Db.AddFilesToFolder(F, {Src + "missing.txt", Good, Src});
    EXPECT_TRUE(Res.Committed);
    EXPECT_EQ(Res.Failed, QStringList({Src + "missing.txt", Src}));
    EXPECT_FALSE(Res.Error.isEmpty());
    EXPECT_EQ(Paths(F), QStringList({"A/good.txt=good"}));

    // Kept so that the cancelled batch below can be shown to leave the folder's own row untouched
    // as well.
    const QString Modified = [&] {
        QSqlQuery Q = Db.Exec("SELECT Modified FROM FoldersTable WHERE ID = ?", {F});
        return Q.next() ? Q.value(0).toString() : QString();
    }();
    // The callback returns false once two files are done. By then copies of one.txt and two.txt
    // may lie on disk, and a rollback of the rows would not remove them, so the directory is
    // checked too.
    Res = Db.AddFilesToFolder(F, {Source("one.txt", "1"), Source("two.txt", "2"), Source("three.txt", "3")},
                              [](int32_t Done) { return Done < 2; });
    EXPECT_FALSE(Res.Committed);
    EXPECT_TRUE(Res.Cancelled);
    EXPECT_EQ(Paths(F), QStringList({"A/good.txt=good"}));
    EXPECT_EQ(QDir(Files + "A").entryList(QDir::Files), QStringList({"good.txt"}));
    QSqlQuery Q = Db.Exec("SELECT Modified FROM FoldersTable WHERE ID = ?", {F});
    ASSERT_TRUE(Q.next());
    EXPECT_EQ(Q.value(0).toString(), Modified);
    // Into no folder, or the top: refused, nothing made.
    for (int32_t Bad : {0, 999}) {
        Res = Db.AddFilesToFolder(Bad, {Good});
        EXPECT_FALSE(Res.Committed);
        EXPECT_FALSE(Res.Error.isEmpty());
    }
    // Only good.txt from the first batch has a row.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM FilesTable"), 1);
}

TEST_F(StoreTest, DocumentsGoToTheFilesOwnAttachmentDirectory)
{
    Create();
    const int32_t F = Db.AddSubFolderToFolder(0, "Samples");
    // Two stored files named photo share the attachment directory photo.
    const TAddResult Res = Db.AddFilesToFolder(F, {Source("photo.tif", "1"), Source("x/photo.tif", "2")});
    ASSERT_EQ(Res.IDs.size(), 2u);
    const QString Report = Source("report.pdf", "pdf");
    // Documents are numbered without brackets, unlike stored files: the second report becomes
    // report1.pdf.
    EXPECT_EQ(Db.AttachDocuments(Res.IDs[0], {Report, Report}).Stored, QStringList({"report.pdf", "report1.pdf"}));
    // The number goes on from the other file's documents, because the names have to be unique
    // within the shared directory.
    EXPECT_EQ(Db.AttachDocuments(Res.IDs[1], {Report}).Stored, QStringList({"report2.pdf"}));
    EXPECT_EQ(QDir(Files + "Samples/photo").entryList(QDir::Files),
              QStringList({"report.pdf", "report1.pdf", "report2.pdf"}));
    ASSERT_EQ(Db.Attachments(Res.IDs[1]).size(), 1u);
    // Already in place: recorded without a copy.
    const TAddResult Again = Db.AttachDocuments(Res.IDs[1], {Files + "Samples/photo/report.pdf"});
    EXPECT_EQ(Again.Stored, QStringList({"report3.pdf"})) << "a name another file's row holds is taken";

    // Detaching removes the document only; a stored file of that name stays.
    ASSERT_TRUE(Db.AddFilesToFolder(F, {Source("doc.txt", "stored")}).Committed);
    // The attached doc.txt lies in Samples/photo and the stored one in Samples. Removing by name
    // in the wrong directory would take the stored file.
    const int32_t Doc = Db.AttachDocuments(Res.IDs[0], {Source("y/doc.txt", "attached")}).IDs.at(0);
    ASSERT_TRUE(Db.DetachDocument(Doc));
    EXPECT_FALSE(QFileInfo::exists(Files + "Samples/photo/doc.txt"));
    EXPECT_EQ(ReadFileBytes(Files + "Samples/doc.txt"), "stored");
}

TEST_F(StoreTest, RenamingOneOfTwoFilesOfANameTakesOnlyItsOwnDocuments)
{
    Create();
    const int32_t F = Db.AddSubFolderToFolder(0, "Samples");
    const TAddResult Res = Db.AddFilesToFolder(F, {Source("photo.tif", "1"), Source("x/photo.tif", "2")});
    ASSERT_EQ(Res.IDs.size(), 2u);
    const int32_t A = Res.IDs[0], B = Res.IDs[1];
    const QString Report = Source("report.pdf", "pdf");
    ASSERT_EQ(Db.AttachDocuments(A, {Report, Source("notes.txt", "n")}).Stored, QStringList({"report.pdf", "notes.txt"}));
    // A already holds report.pdf in the shared directory, so B's copy gets the number.
    ASSERT_EQ(Db.AttachDocuments(B, {Report}).Stored, QStringList({"report1.pdf"}));
    // A row of another program's making: B names A's notes too.
    Db.Exec("INSERT INTO AttachTable (FileID, Name) VALUES (?, 'notes.txt')", {B});
    const auto OnDisk = [&](const QString &Dir) { return QDir(Files + "Samples/" + Dir).entryList(QDir::Files); };

    ASSERT_TRUE(Db.RenameStoredFile(A, "first")) << Db.FLastError.toStdString();
    // A takes its report along. Both files have a row for notes.txt, so it has to be in the new
    // directory and also stay in the old one for B.
    EXPECT_EQ(OnDisk("first"), QStringList({"notes.txt", "report.pdf"}));
    EXPECT_EQ(OnDisk("photo"), QStringList({"notes.txt", "report1.pdf"}));
    // Alone in it now, B takes the whole directory.
    ASSERT_TRUE(Db.RenameStoredFile(B, "second")) << Db.FLastError.toStdString();
    EXPECT_EQ(OnDisk("second"), QStringList({"notes.txt", "report1.pdf"}));
    // The last user has left, so the old directory must not stay behind empty.
    EXPECT_FALSE(QFileInfo::exists(Files + "Samples/photo"));
    // After both renames each document row must still lead to a file in the directory of its own
    // stored file.
    for (const int32_t Id : {A, B}) {
        TFileRow Row;
        ASSERT_TRUE(Db.FileRow(Id, Row));
        for (const TAttachRow &Doc : Db.Attachments(Id))
            EXPECT_TRUE(QFileInfo(Db.AttachmentDir(Row) + Doc.Name).isFile()) << Id << " " << Doc.Name.toStdString();
    }
}

TEST_F(StoreTest, DeletingAFolderTakesAllUnderItInOneCommand)
{
    ForPlainAndProtected([&](const bool Protected) {
        const int32_t A = Db.AddSubFolderToFolder(0, "A");
        const int32_t A1 = Db.AddSubFolderToFolder(A, "A1");
        const int32_t A11 = Db.AddSubFolderToFolder(A1, "A11");
        const int32_t B = Db.AddSubFolderToFolder(0, "B");
        // Filled in the order A, A1, A11, B, so Ids[2] lies deepest in the tree to be deleted and
        // Ids[3] lies outside it.
        std::vector<int32_t> Ids;
        for (int32_t F : {A, A1, A11, B})
            Ids.push_back(Db.AddFilesToFolder(F, {Source("f.tif", "x")}).IDs.at(0));
        Db.AttachDocuments(Ids[2], {Source("note.txt", "n")});
        Db.AttachDocuments(Ids[3], {Source("note.txt", "n")});

        EXPECT_FALSE(Db.DeleteFolderTree(0)) << "the top is never deleted";
        ASSERT_TRUE(Db.DeleteFolderTree(A)) << Db.FLastError.toStdString();
        // B with its one file and one document is what remains in each of the three tables.
        EXPECT_EQ(Count("SELECT COUNT(*) FROM FoldersTable"), 1);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM FilesTable"), 1);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM AttachTable"), 1);
        EXPECT_FALSE(QFileInfo::exists(Files + "A"));
        EXPECT_TRUE(QFileInfo(Files + "B/f.tif" + (Protected ? ".cf" : "")).isFile());
        // No ".cf" here even in the protected run: documents are stored plain.
        EXPECT_TRUE(QFileInfo(Files + "B/f/note.txt").isFile());

        // Deleting files: documents, copy and row; with KeepStored the copy stays.
        const int32_t Second = Db.AddFilesToFolder(B, {Source("g.tif", "y")}).IDs.at(0);
        ASSERT_TRUE(Db.DeleteFiles({Ids[3]}, false));
        // True keeps the stored copy: the row of g.tif goes and its file stays.
        ASSERT_TRUE(Db.DeleteFiles({Second}, true));
        EXPECT_EQ(Count("SELECT COUNT(*) FROM FilesTable"), 0);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM AttachTable"), 0);
        EXPECT_FALSE(QFileInfo::exists(Files + "B/f/note.txt"));
        const QString Ext = Protected ? ".cf" : "";
        EXPECT_FALSE(QFileInfo::exists(Files + "B/f.tif" + Ext));
        EXPECT_TRUE(QFileInfo(Files + "B/g.tif" + Ext).isFile());
    });
}

TEST_F(StoreTest, ACatalogueAnotherProgramMadeTakesEveryCommand)
{
    if (!HaveSqlite3())
        GTEST_SKIP() << "sqlite3 missing";
    // A protected catalogue with the old service table, two nested folders and one file row that
    // has no file on disk.
    PythonRun(PyMakeCatalogue, {DbFile, "pw", "old", "[(1, 0, 'Samples'), (2, 1, 'Grids')]",
                                "[(1, 2, 'Samples/Grids/photo.tif', 'photo')]", "[]"});
    // Must be set before OpenDatabase, which asks for the password while it opens.
    Db.AskPassword = [](QString &P) {
        P = "pw";
        return true;
    };
    ASSERT_TRUE(Db.OpenDatabase(DbFile)) << Db.FLastError.toStdString();
    ASSERT_TRUE(Db.FPasswordProtected);
    // Its row names photo.tif, whose copy is missing: the name is still taken.
    const TAddResult Res = Db.AddFilesToFolder(2, {Source("photo.tif", "p"), Source("spectrum.spt", "s")});
    ASSERT_TRUE(Res.Committed);
    EXPECT_EQ(Res.Stored, QStringList({"Samples/Grids/photo[1].tif", "Samples/Grids/spectrum.spt"}));
    ASSERT_EQ(Db.AttachDocuments(Res.IDs[0], {Source("report.pdf", "r")}).Stored, QStringList({"report.pdf"}));
    // The LEFT JOIN keeps files without documents, and these end in an empty last column.
    EXPECT_EQ(Rows("SELECT f.Path, f.Name, a.Name FROM FilesTable f LEFT JOIN AttachTable a ON a.FileID = f.ID "
                   "ORDER BY f.ID"),
              "Samples/Grids/photo.tif|photo|\nSamples/Grids/photo[1].tif|photo|report.pdf\n"
              "Samples/Grids/spectrum.spt|spectrum|");
    EXPECT_TRUE(QFileInfo(Files + "Samples/Grids/photo/report.pdf").isFile());
    ASSERT_TRUE(Db.DeleteFolderTree(1));
    // Three counts joined as text, so "000" means that all three tables are empty.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM FilesTable") + Rows("SELECT COUNT(*) FROM AttachTable") +
                  Rows("SELECT COUNT(*) FROM FoldersTable"),
              "000");
    EXPECT_EQ(Rows("PRAGMA integrity_check"), "ok");
    EXPECT_FALSE(QFileInfo::exists(Files + "Samples"));
}

TEST_F(StoreTest, RowsOfADamagedCatalogueNeverReachOutsideTheFilesFolder)
{
    // Names that are no plain path parts, a folder that is its own parent, a
    // loop of two, rows whose paths climb out or are empty, and a document
    // named like another file's stored copy.
    PythonRun(PyMakeCatalogue,
              {DbFile, "", "full",
               "[(1, 0, 'A'), (2, 1, '..'), (3, 3, 'Self'), (4, 5, 'L1'), (5, 4, 'L2'), (6, 0, ''), (7, 1, 'B')]",
               "[(1, 1, 'A/keep.tif', 'keep'), (2, 2, '../../outside.txt', 'outside'), (3, 1, '', 'empty'),"
               " (4, 7, 'A/B/twin.tif', 'twin'), (5, 1, 'A/twin.tif', 'twin')]",
               "[(1, 1, '../../outside.txt'), (2, 5, 'keep.tif')]"});
    // Stands for whatever lies outside the files folder. Its content is compared after the
    // deletes.
    WriteFileBytes(Dir + "outside.txt", "must stay");
    QDir().mkpath(Files + "A/B");
    WriteFileBytes(Files + "A/keep.tif", "keep");
    WriteFileBytes(Files + "A/B/twin.tif", "twin");
    WriteFileBytes(Files + "A/twin.tif", "twin");
    QDir().mkpath(Files + "A/twin");
    // The document of file 5. It has the same name as the stored A/keep.tif one directory higher,
    // and the delete of file 5 below must tell the two apart.
    WriteFileBytes(Files + "A/twin/keep.tif", "doc");
    ASSERT_TRUE(Db.OpenDatabase(DbFile)) << Db.FLastError.toStdString();

    QString P;
    // Folder 2 is named "..", 3 is its own parent, 4 and 5 are each other's parent and 6 has no
    // name. None of them gets a path, and the walk up the parents has to end in spite of the
    // loops.
    EXPECT_FALSE(Db.GetFolderPath(2, P));
    EXPECT_FALSE(Db.GetFolderPath(3, P));
    EXPECT_FALSE(Db.GetFolderPath(4, P));
    EXPECT_FALSE(Db.GetFolderPath(6, P));
    // One good folder shows that the damaged rows do not spoil the others.
    EXPECT_TRUE(Db.GetFolderPath(7, P));
    EXPECT_EQ(P, "A/B/");
    // Climbing paths, an empty path, an empty part between two slashes and an absolute path all
    // resolve to nothing.
    for (const char *Rel : {"../../outside.txt", "", "A//x", "/etc/passwd", "A/../../x"})
        EXPECT_TRUE(Db.ResolveStored(Rel).isEmpty()) << Rel;

    // The tree ends although parents loop.
    QStringList Tree;
    for (const TFolderNode &N : Db.BuildFolderTree())
        Tree << QString(N.Level, '-') + N.Name;
    // Self, L1 and L2 cannot be reached from the top and so do not appear. The folders named ".."
    // and "" are shown, the latter as a lone dash, so that they can still be chosen and deleted.
    EXPECT_EQ(Tree, QStringList({"Lab", "-A", "--..", "--B", "-"}));
    // A folder without a valid path has no directory, so nothing can be stored in it.
    EXPECT_FALSE(Db.AddFilesToFolder(2, {Source("a.txt", "a")}).Committed);

    // Deleting the empty-named folder and the one named ".." removes no directory.
    ASSERT_TRUE(Db.DeleteFolderTree(6));
    ASSERT_TRUE(Db.DeleteFolderTree(2));
    EXPECT_TRUE(QFileInfo(Files + "A/keep.tif").isFile());
    EXPECT_EQ(ReadFileBytes(Dir + "outside.txt"), "must stay");
    // A document named like a stored file beside its file is not that file.
    ASSERT_TRUE(Db.DeleteFiles({5}, false));
    EXPECT_TRUE(QFileInfo(Files + "A/keep.tif").isFile());
    EXPECT_FALSE(QFileInfo::exists(Files + "A/twin/keep.tif"));
    EXPECT_FALSE(QFileInfo::exists(Files + "A/twin.tif"));
    // The row with the empty path deletes nothing on disk.
    ASSERT_TRUE(Db.DeleteFiles({3}, false));
    EXPECT_TRUE(QFileInfo(Files).isDir());
    // Deleting B keeps its twin's folder content only as far as rows use it.
    ASSERT_TRUE(Db.DeleteFolderTree(7));
    // B's directory goes with twin.tif in it, while its parent A still holds the copy of file 1.
    EXPECT_FALSE(QFileInfo::exists(Files + "A/B"));
    EXPECT_TRUE(QFileInfo(Files + "A/keep.tif").isFile());
    Db.CloseDatabase();
    // Only this last check needs the tool, so the test is not skipped as a whole without it.
    if (HaveSqlite3()) {
        EXPECT_EQ(Rows("PRAGMA integrity_check"), "ok");
    }
}

} // namespace
