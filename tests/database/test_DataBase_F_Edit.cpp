// The database window's commands offscreen: deleting, a new catalogue, the
// settings dialog, renaming stored files, folder values and folder fields,
// attaching and detaching documents; sqlite3 reads what they left.
#include "database/CustomerFieldsList_F.h"
#include "database/DataBaseCfg_L.h"
#include "database/DataBase_F.h"
#include "database/DataBase_U.h"
#include "database/SettingsDB_F.h"
#include "files/FileFormat_L.h"
#include "services/FileDlgWin_L.h"
#include "services/Resource_F.h"

#include "services/RecentFiles_L.h"

#include "DbFixture.h"
#include "FileDialogDriver.h"

#include <QtTest/QTest>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

using namespace testutil;

namespace {

// The tests run the window's commands without a user: hooks in DbCmdHooks take the place of the
// message boxes, and callbacks armed beforehand operate the dialogs. A test that needs folders or
// files makes them through the fixture's own Db and then calls Show, which closes that connection
// and opens the same file in the window. Errors, Questions and Shown collect what the window
// reported, and Answer decides what it is told. The outcome is checked in the tables, on disk and
// in the panes.
class DbEditTest : public TDbTest {
protected:
    void SetUp() override
    {
        TDbTest::SetUp();
        // Also run between the catalogue kinds of one test.
        Errors.clear(), Questions.clear(), Shown.clear();
        // The lines of a message are joined with spaces, so one message is one entry and the
        // number of entries is the number of messages.
        DbCmdHooks.Error = [this](const QStringList &Lines, const QString &) {
            Errors << Lines.join(' ');
            return true;
        };
        // Answer is read when the question comes, so a test can change it between two commands
        // without setting the hook again.
        DbCmdHooks.Confirm = [this](const QStringList &Lines) {
            Questions << Lines.join(' ');
            return Answer;
        };
        // Steps with a Count of 0 are not noted, and the batch is never cancelled from here.
        DbCmdHooks.Progress = [this](int32_t Done, int32_t Count) {
            if (Count > 0)
                Shown << QString("%1/%2").arg(Done).arg(Count);
            return true;
        };
    }
    void TearDown() override
    {
        // The hooks hold a pointer to this test object, so they are dropped before the window is
        // deleted and before the object itself goes.
        DbCmdHooks = {};
        delete DataBaseForm.data();
        DataBaseCfgInit();
    }
    TDataBaseForm &Show()
    {
        Db.CloseDatabase();
        DBShowForm();
        // The window has a Db of its own, so the fixture's password answer must be handed over
        // before a protected catalogue is opened.
        DataBaseForm->Db.AskPassword = Db.AskPassword;
        EXPECT_TRUE(DataBaseForm->OpenDatabase(DbFile));
        return *DataBaseForm;
    }
    // The tree node of folder Name (depth first).
    QTreeWidgetItem *Node(const QString &Name)
    {
        // The first match wins, and a parent comes before its children, so a subfolder with its
        // parent's name is not found this way. Without a match the result is null.
        QTreeWidgetItemIterator It(DataBaseForm->tvFolders);
        for (; *It; ++It)
            if ((*It)->text(0) == Name)
                return *It;
        return nullptr;
    }
    void Choose(const QString &Folder)
    {
        QTreeWidgetItem *N = Node(Folder);
        // The assertion leaves only Choose; the calling test goes on with whatever folder was
        // current.
        ASSERT_TRUE(N) << Folder.toStdString();
        DataBaseForm->tvFolders->setCurrentItem(N);
    }
    // Selects the file list items with these captions, the first current.
    void SelectFiles(const QStringList &Captions)
    {
        QListWidget *L = DataBaseForm->lvFolderItems;
        L->clearSelection();
        for (int I = 0; I < L->count(); ++I)
            if (Captions.contains(L->item(I)->text())) {
                // Depending on the list's selection mode, making an item current can replace the
                // selection made so far. The caption given first should therefore also stand first
                // in the list. Captions that are not listed are passed over.
                if (L->item(I)->text() == Captions.first())
                    L->setCurrentItem(L->item(I));
                L->item(I)->setSelected(true);
            }
    }
    QString Details(const QString &Caption)
    {
        for (int I = 0; I < DataBaseForm->lvDetails->topLevelItemCount(); ++I)
            if (DataBaseForm->lvDetails->topLevelItem(I)->text(0) == Caption)
                return DataBaseForm->lvDetails->topLevelItem(I)->text(1);
        // A marker that differs from an empty string, so a missing row can be told from a row
        // without a value.
        return "<none>";
    }
    QStringList Captions()
    {
        QStringList R;
        for (int I = 0; I < DataBaseForm->lvDetails->topLevelItemCount(); ++I)
            R << DataBaseForm->lvDetails->topLevelItem(I)->text(0);
        return R;
    }
    QStringList Errors, Questions, Shown;
    bool Answer = true;
};

TEST_F(DbEditTest, DeleteFilesAsksThenRemovesRowsDocumentsAndCopies)
{
    // The body runs once for a plain and once for a password-protected catalogue; SetUp clears the
    // notes in between.
    ForPlainAndProtected([&](const bool Protected) {
        const int32_t A = Db.AddSubFolderToFolder(0, "A");
        QStringList Src;
        // The files are f00 to f13. Deleting one and then two leaves 14 - 1 - 2 = 11, just enough
        // for the last deletion to pass the limit of 10 above which progress shows.
        for (int K = 0; K < 14; ++K)
            Src << Source(QString("f%1.txt").arg(K, 2, 10, QChar('0')), "data");
        const TAddResult R = Db.AddFilesToFolder(A, Src);
        ASSERT_TRUE(R.Committed);
        ASSERT_TRUE(Db.AttachDocuments(R.IDs[0], {Source("note.pdf", "pdf")}).Committed);
        // In a protected catalogue the stored copy carries a further .cf suffix, while an attached
        // document keeps its plain name in both kinds.
        const QString Ext = Protected ? ".cf" : "";
        ASSERT_TRUE(QFile::exists(Files + "A/f00.txt" + Ext));
        ASSERT_TRUE(QFile::exists(Files + "A/f00/note.pdf"));
        TDataBaseForm &W = Show();
        W.actDeleteFileExecute(); // nothing chosen: nothing asked
        Choose("A");
        EXPECT_TRUE(Questions.isEmpty());

        // No: nothing changes.
        SelectFiles({"f00"});
        Answer = false;
        // With false the stored copies are deleted along with the rows; with true only the rows
        // go.
        W.DeleteSelectedFiles(false);
        EXPECT_EQ(Questions, QStringList({"Are you sure to delete file \"f00\"? You can not undo this action!"}));
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM FilesTable"), "14");
        Answer = true;
        W.DeleteSelectedFiles(false);
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM FilesTable WHERE Name = 'f00'"), "0");
        // The attached document belonged to f00, so its row has to go with the file's row.
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM AttachTable"), "0");
        EXPECT_FALSE(QFile::exists(Files + "A/f00.txt" + Ext));
        EXPECT_FALSE(QFile::exists(Files + "A/f00/note.pdf"));
        EXPECT_EQ(W.lvFolderItems->count(), 13);

        // Ctrl keeps the stored copies; two files are asked about by number.
        Questions.clear();
        SelectFiles({"f01", "f02"});
        W.DeleteSelectedFiles(true);
        EXPECT_EQ(Questions, QStringList({"Are you sure to delete 2 files? You can not undo this action!"}));
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM FilesTable"), "11");
        EXPECT_TRUE(QFile::exists(Files + "A/f01.txt" + Ext));
        // Two files stay under the limit, so no step was reported up to here.
        EXPECT_TRUE(Shown.isEmpty());

        // Over 10 files the progress shows.
        W.lvFolderItems->selectAll();
        W.DeleteSelectedFiles(false);
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM FilesTable"), "0");
        // One step for each file, the last one saying that all are done.
        EXPECT_EQ(Shown.size(), 11);
        EXPECT_EQ(Shown.last(), "11/11");
        EXPECT_FALSE(QFile::exists(Files + "A/f13.txt" + Ext));
        EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
    }, true);
}

TEST_F(DbEditTest, DeleteFolderTakesItsTree)
{
    Create();
    const int32_t A = Db.AddSubFolderToFolder(0, "A");
    const int32_t A1 = Db.AddSubFolderToFolder(A, "A1");
    Db.AddSubFolderToFolder(0, "B");
    // The file lies one level below the folder to be deleted, so the deletion has to reach through
    // the subfolder.
    ASSERT_TRUE(Db.AddFilesToFolder(A1, {Source("x.txt", "x")}).Committed);
    TDataBaseForm &W = Show();
    W.tvFolders->setCurrentItem(W.tvFolders->topLevelItem(0));
    W.actDeleteFolderExecute(); // never the top
    EXPECT_TRUE(Questions.isEmpty());
    Choose("A");
    W.actDeleteFolderExecute();
    EXPECT_EQ(Questions, QStringList({"Are you sure to delete folder \"A\"? You can not undo this action!"}));
    EXPECT_EQ(Rows("SELECT Name FROM FoldersTable"), "B");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM FilesTable"), "0");
    // QFileInfo::exists also answers for directories, so this shows that the folder itself is gone
    // from disk and not just its files.
    EXPECT_FALSE(QFileInfo::exists(Files + "A"));
    // The current folder no longer exists, so the selection falls back to the catalogue's top,
    // under which only B remains.
    EXPECT_EQ(W.tvFolders->currentItem(), W.tvFolders->topLevelItem(0));
    EXPECT_EQ(W.tvFolders->topLevelItem(0)->childCount(), 1);
}

// Delete in the tree, the file list and the details runs that pane's delete
// command; F5 in the tree sorts it again.
TEST_F(DbEditTest, DeleteAndF5KeysOfThePanes)
{
    Create();
    const int32_t A = Db.AddSubFolderToFolder(0, "A");
    Db.AddSubFolderToFolder(0, "B");
    ASSERT_TRUE(Db.AddFilesToFolder(A, {Source("x.txt", "x")}).Committed);
    TDataBaseForm &W = Show();
    Choose("A");
    SelectFiles({"x"});
    struct TCase {
        QWidget *Pane;
        QAction *Act;
    };
    for (const TCase &C : {TCase{W.lvFolderItems, W.actDeleteFile}, TCase{W.lvDetails, W.actDeleteField},
                           TCase{W.tvFolders, W.actDeleteFolder}}) {
        SCOPED_TRACE(C.Pane->objectName().toStdString());
        int Runs = 0;
        // Counting the action's own signal shows which command the key ran, even where that
        // command asks nothing.
        const QMetaObject::Connection Seen = QObject::connect(C.Act, &QAction::triggered, [&Runs] { ++Runs; });
        // Every question is declined, so the file and folder are still there for the next pane.
        Answer = false;
        QTest::keyClick(C.Pane, Qt::Key_Delete);
        EXPECT_EQ(Runs, 1);
        // Runs lives for one round only and is captured by reference, so the connection must not
        // outlast it.
        QObject::disconnect(Seen);
    }
    // Three commands ran but only two asked; the one for fields added no question.
    EXPECT_EQ(Questions.size(), 2) << Questions.join('\n').toStdString(); // the file and the folder
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM FilesTable"), "1");

    // The tree out of order comes back sorted.
    FolderSortField = "Name";
    FolderSortAscending = true;
    QTreeWidgetItem *Top = W.tvFolders->topLevelItem(0);
    ASSERT_EQ(Top->childCount(), 2);
    // The child is taken out before it is put back, so A, B becomes B, A. Only the tree changes,
    // not the database.
    Top->insertChild(0, Top->takeChild(1));
    ASSERT_EQ(Top->child(0)->text(0), "B");
    QTest::keyClick(W.tvFolders, Qt::Key_F5);
    EXPECT_EQ(Top->child(0)->text(0), "A");
    EXPECT_EQ(Top->child(1)->text(0), "B");
}

TEST_F(DbEditTest, NewFolderBesideNewSubFolderUnder)
{
    Create();
    TDataBaseForm &W = Show();
    W.actNewFolderExecute(); // the top chosen: a top-level folder
    W.actNewFolderExecute(); // beside the new one
    // The name New Folder is taken beside it, so the second one is numbered.
    EXPECT_EQ(W.tvFolders->currentItem()->text(0), "New Folder1");
    Choose("New Folder");
    W.actNewSubFolderExecute();
    // Each row reads folder<parent. A top-level folder has no parent row, so the LEFT JOIN keeps
    // it and IFNULL leaves the part after the sign empty. The third row shows that a subfolder may
    // share its parent's name, as numbering looks at neighbours only.
    EXPECT_EQ(Rows("SELECT f.Name || '<' || IFNULL(p.Name, '') FROM FoldersTable f LEFT JOIN FoldersTable p ON "
                   "p.ID = f.ParentFolder ORDER BY f.ID"),
              "New Folder<\nNew Folder1<\nNew Folder<New Folder");
    EXPECT_EQ(W.tvFolders->currentItem()->parent()->text(0), "New Folder");

    // Files go into folders only: with the catalogue's top chosen, adding
    // from files says so and opens no dialog.
    W.tvFolders->setCurrentItem(W.tvFolders->topLevelItem(0));
    // Triggering a disabled action does nothing, so four messages also prove that all four actions
    // are enabled here.
    for (QAction *A : {W.actInsertFileImageToFolder, W.actInsertDocumentToFolder, W.actInsertFileToFolder,
                       W.actInsertSpectraFromFile})
        A->trigger();
    EXPECT_EQ(Errors, QStringList(4, "Choose the folder to add files to."));
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM FilesTable"), "0");
}

TEST_F(DbEditTest, TheInsertDialogsOfferTheImageAndSpectrumTypes)
{
    // The checks read the file with the sqlite3 program, so the test is skipped rather than failed
    // where that is not installed.
    if (!HaveSqlite3())
        GTEST_SKIP() << "sqlite3 missing";
    Create();
    Db.AddSubFolderToFolder(0, "A");
    const QString Photo = Source("photo.tif", "pixels");
    TDataBaseForm &W = Show();
    Choose("A");
    TOpenDialogVo *D = ResourceModuleNeeded()->OpenDialogVo;
    ASSERT_TRUE(D);
    QStringList Filters;
    // The callback has to be armed before the action is triggered, because the action returns only
    // after the dialog has closed. Filters is therefore filled by the time it is compared.
    OnFileDialog(D, [&](QFileDialog &Dlg) {
        Filters = Dlg.nameFilters();
        TypeNameAndAccept(Dlg, Photo);
    });
    W.actInsertFileImageToFolder->trigger();
    // The image types are the open dialog's own list, in its order.
    const QStringList Table = FileFormats().OpenFilter().split('|', Qt::SkipEmptyParts);
    ASSERT_EQ(Filters.size(), Table.size() / 2) << Filters.join('\n').toStdString();
    for (qsizetype I = 0; I < Filters.size(); ++I)
        EXPECT_TRUE(Filters[I].startsWith(Table[2 * I].simplified() + " (")) << Filters[I].toStdString();
    EXPECT_EQ(Rows("SELECT Name FROM FilesTable"), "photo");

    OnFileDialog(D, [&](QFileDialog &Dlg) {
        Filters = Dlg.nameFilters();
        // Only the offered types matter here, so the dialog is closed without choosing a file.
        Dlg.reject();
    });
    W.actInsertSpectraFromFile->trigger();
    const QString Spectra = Filters.join('\n');
    for (const char *Type : {"Spectrum files", "ASCII files", "Electron Energy Loss Spectrum files"})
        EXPECT_TRUE(Spectra.contains(Type)) << Spectra.toStdString();
    EXPECT_FALSE(Spectra.contains("csv")) << Spectra.toStdString();
}

TEST_F(DbEditTest, NewDatabaseMakesACatalogueAndNeverReplacesAFile)
{
    if (!HaveSqlite3())
        GTEST_SKIP() << "sqlite3 missing";
    // The window is shown without Show, since no catalogue exists yet that it could open.
    DBShowForm();
    TSaveDialogVo *D = ResourceModuleNeeded()->SaveDialogVo;
    ASSERT_TRUE(D);
    OnFileDialog(D, [&](QFileDialog &Dlg) {
        EXPECT_TRUE(Dlg.nameFilters().join(';').contains("*.db"));
        // The name is typed without an extension; the file made is Fresh.db.
        TypeNameAndAccept(Dlg, Dir + "Fresh");
    });
    DataBaseForm->actNewDBExecute();
    const QString Made = Dir + "Fresh.db";
    ASSERT_TRUE(QFile::exists(Made)) << Errors.join('\n').toStdString();
    EXPECT_TRUE(DataBaseForm->Db.IsOpen());
    EXPECT_EQ(DataBaseForm->windowTitle(), "DataBase [Fresh]");
    EXPECT_EQ(DataBaseForm->tvFolders->topLevelItem(0)->childCount(), 0);
    // Listed for Reopen; taken off again so that no later window reopens it.
    EXPECT_EQ(DataBaseForm->FRecentFiles->GetRecentFile(1), Made);
    DataBaseForm->FRecentFiles->DelRecentFile(1);
    // The stored files get a directory beside the catalogue, named like it but without the
    // extension.
    EXPECT_TRUE(QFileInfo(Dir + "Fresh").isDir());
    // Reading with a separate program shows what really reached the file. The name filter leaves
    // out SQLite's own tables, such as sqlite_sequence.
    EXPECT_EQ(Sqlite3(Made, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' "
                            "ORDER BY name"),
              "AttachTable\nFilesTable\nFoldersTable\nServiceTable");
    EXPECT_EQ(Sqlite3(Made, "SELECT group_concat(name) FROM pragma_table_info('FoldersTable')"),
              "ID,Created,Modified,ParentFolder,Name,Comments");

    // An existing file is refused and left as it was.
    WriteFileBytes(Dir + "Taken.db", "not a catalogue");
    OnFileDialog(D, [&](QFileDialog &Dlg) { TypeNameAndAccept(Dlg, Dir + "Taken.db"); });
    DataBaseForm->actNewDBExecute();
    EXPECT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors.value(0).startsWith("File \"" + Dir + "Taken.db\" already exists")) << Errors.join('\n').toStdString();
    EXPECT_EQ(ReadFileBytes(Dir + "Taken.db"), QByteArray("not a catalogue"));
    // After the refusal the window keeps the catalogue it had open.
    EXPECT_EQ(DataBaseForm->Db.FFileDB, Made);
}

TEST_F(DbEditTest, SettingsDialogKeepsTheBackupPathOnCancel)
{
    // The path is a global setting that the dialog copies into its field; it may change only when
    // the dialog ends with OK.
    BackupPath = "/old";
    // Armed before the call below, which returns only once the dialog has been closed.
    WhenTopLevelShown<TSettingsDBForm>([](TSettingsDBForm &F) {
        EXPECT_EQ(F.windowTitle(), "Database settings");
        EXPECT_EQ(F.ledBackupPath->text(), "/old");
        F.ledBackupPath->setText("/new");
        F.btnCancel->click();
    });
    EXPECT_FALSE(DBSettingsExecute());
    EXPECT_EQ(BackupPath, "/old");
    WhenTopLevelShown<TSettingsDBForm>([](TSettingsDBForm &F) {
        F.ledBackupPath->setText("/new");
        F.btnOk->click();
    });
    EXPECT_TRUE(DBSettingsExecute());
    EXPECT_EQ(BackupPath, "/new");

    // Browse starts in the typed folder, else in the initial one.
    TFolderDialog *Fd = ResourceModuleNeeded()->FolderDialog;
    ASSERT_TRUE(Fd);
    // The form outlives its run, so the browse button can be tried on it directly without showing
    // the dialog again.
    TSettingsDBForm &F = *SettingsDBForm;
    // First round: the field holds Dir, and browsing starts there. Second round: the field is
    // empty, so the folder given to SetInitilalDir, here Src, is used.
    for (const bool Typed : {true, false}) {
        F.ledBackupPath->setText(Typed ? Dir : QString());
        F.SetInitilalDir(Src);
        QString Seen;
        WhenShown<QFileDialog>([Fd] { return Fd->DialogHandle(); },
                               [&Seen](QFileDialog &Dlg) {
                                   // Qt returns the path without a closing slash, while Dir and
                                   // Src end with one.
                                   Seen = Dlg.directory().absolutePath() + "/";
                                   Dlg.reject();
                               });
        F.btnBackupBrowseClick();
        EXPECT_EQ(Seen, Typed ? Dir : Src);
    }
}

TEST_F(DbEditTest, RenamingMovesTheCopyThenTheRowAndRefusesBadNames)
{
    ForPlainAndProtected([&](const bool Protected) {
        const int32_t S = Db.AddSubFolderToFolder(0, "Samples");
        // The file c is there to be the taken name; its stored copy must survive the attempt to
        // rename a to it.
        const TAddResult R = Db.AddFilesToFolder(S, {Source("a.tif", "aaaa"), Source("c.tif", "cccc")});
        ASSERT_TRUE(R.Committed);
        ASSERT_TRUE(Db.AttachDocuments(R.IDs[0], {Source("note.pdf", "pdf")}).Committed);
        const QString Ext = Protected ? ".cf" : "";
        TDataBaseForm &W = Show();
        Choose("Samples");
        SelectFiles({"a"});
        // In turn: empty, the parent directory, a separator, a path leading out of the folder, a
        // name already in use and a leading space. Each refusal adds one message, so the taken
        // name is at index 4.
        for (const char *Bad : {"", "..", "x/y", "../up", "c", " b"}) {
            EXPECT_FALSE(W.RenameStoredFile(Bad)) << Bad;
        }
        EXPECT_EQ(Errors.size(), 6);
        EXPECT_EQ(Errors.value(4), "Can not rename file to \"c\"");
        EXPECT_EQ(Rows("SELECT Path, Name FROM FilesTable ORDER BY ID"), "Samples/a.tif|a\nSamples/c.tif|c");
        EXPECT_TRUE(QFile::exists(Files + "Samples/c.tif" + Ext));

        // The dot belongs to the new name and is not taken for an extension: a.tif becomes
        // b.v2.tif.
        ASSERT_TRUE(W.RenameStoredFile("b.v2"));
        EXPECT_EQ(Rows("SELECT Path, Name FROM FilesTable ORDER BY ID"), "Samples/b.v2.tif|b.v2\nSamples/c.tif|c");
        EXPECT_FALSE(QFile::exists(Files + "Samples/a.tif" + Ext));
        EXPECT_TRUE(QFile::exists(Files + "Samples/b.v2.tif" + Ext));
        // The documents follow the new name.
        EXPECT_TRUE(QFile::exists(Files + "Samples/b.v2/note.pdf"));
        // The row's link goes by ID, so the document is still found although its directory was
        // renamed.
        EXPECT_EQ(W.Db.Attachments(R.IDs[0]).size(), 1u);
        EXPECT_EQ(W.lvFolderItems->currentItem()->text(), "b.v2");

        // A caption typed in the file list renames the same way.
        SelectFiles({"b.v2"});
        W.lvFolderItems->editItem(W.lvFolderItems->currentItem());
        // The list creates its line edit only while a caption is being edited, so it is looked up
        // after editItem.
        auto *Ed = W.lvFolderItems->findChild<QLineEdit *>();
        ASSERT_TRUE(Ed);
        Ed->setText("e");
        QTest::keyClick(Ed, Qt::Key_Return);
        const QString Renamed = "SELECT Path FROM FilesTable WHERE ID = " + QString::number(R.IDs[0]);
        // The rename may run only when events are processed, so the row is polled for up to five
        // seconds. The check is then repeated so that a failure prints the path found.
        EXPECT_TRUE(QTest::qWaitFor([&] { return Rows(Renamed) == QString("Samples/e.tif"); }, 5000));
        EXPECT_EQ(Rows(Renamed), QString("Samples/e.tif"));
        EXPECT_TRUE(QFile::exists(Files + "Samples/e.tif" + Ext));

        // A copy that can not be moved leaves the row alone.
        QFile::remove(Files + "Samples/c.tif" + Ext);
        SelectFiles({"c"});
        EXPECT_FALSE(W.RenameStoredFile("d"));
        EXPECT_EQ(Rows("SELECT Path FROM FilesTable WHERE ID = " + QString::number(R.IDs[1])), "Samples/c.tif");
    }, true);
}

TEST_F(DbEditTest, ValuesAreEditedInPlaceAndEmptyIsNull)
{
    if (!HaveSqlite3())
        GTEST_SKIP() << "sqlite3 missing";
    Create();
    const int32_t A = Db.AddSubFolderToFolder(0, "A");
    // The field is added before the window opens the catalogue, so that it is there when the
    // details are filled.
    Db.Exec("ALTER TABLE FoldersTable ADD [Lab] VARCHAR(255)");
    // A fixed old date makes any later change of Modified visible without comparing times.
    Db.Exec("UPDATE FoldersTable SET Modified = '2020-01-01T00:00:00.000'");
    TDataBaseForm &W = Show();
    Choose("A");
    // Edits a value as a user would, from choosing the row to pressing Return. A failed assertion
    // inside ends only this one edit.
    const auto Edit = [&](const QString &Caption, const QString &Text) {
        QTreeWidgetItem *Row = nullptr;
        for (int I = 0; I < W.lvDetails->topLevelItemCount(); ++I)
            if (W.lvDetails->topLevelItem(I)->text(0) == Caption)
                Row = W.lvDetails->topLevelItem(I);
        ASSERT_TRUE(Row) << Caption.toStdString();
        W.lvDetails->setCurrentItem(Row);
        W.actEditFieldExecute();
        // The editor may not exist before the first edit, so the pointer is checked before its
        // visibility.
        ASSERT_TRUE(W.edListSubItem && W.edListSubItem->isVisible());
        const QRect Cell = W.lvDetails->visualItemRect(Row);
        EXPECT_EQ(W.edListSubItem->y(), Cell.top() + 2);
        // The old text is deleted with a key of its own, because typing an empty Text sends no
        // keys and would leave it in place.
        W.edListSubItem->selectAll();
        QTest::keyClick(W.edListSubItem, Qt::Key_Backspace);
        QTest::keyClicks(W.edListSubItem, Text);
        QTest::keyClick(W.edListSubItem, Qt::Key_Return);
        EXPECT_FALSE(W.edListSubItem->isVisible());
    };
    // Quotes, bracket, apostrophe and percent sign would upset SQL or text formatting if the value
    // were pasted into a statement.
    Edit("Lab", "say \"hi\" ]'%");
    EXPECT_EQ(Sqlite3(DbFile, "SELECT Lab FROM FoldersTable"), "say \"hi\" ]'%");
    EXPECT_EQ(Details("Lab"), "say \"hi\" ]'%");
    EXPECT_NE(Sqlite3(DbFile, "SELECT Modified FROM FoldersTable"), "2020-01-01T00:00:00.000");
    Edit("Lab", "");
    // Clearing the value stores NULL and not an empty string, hence the test with IS NULL.
    EXPECT_EQ(Sqlite3(DbFile, "SELECT Lab IS NULL FROM FoldersTable"), "1");
    // Escape leaves the value.
    W.BeginDetailValueEdit();
    QTest::keyClicks(W.edListSubItem, "zzz");
    QTest::keyClick(W.edListSubItem, Qt::Key_Escape);
    EXPECT_EQ(Sqlite3(DbFile, "SELECT Lab IS NULL FROM FoldersTable"), "1");
    // The folder keeps its name in this edition.
    W.StoreDetailValue("Name", "B");
    EXPECT_EQ(Sqlite3(DbFile, "SELECT Name FROM FoldersTable"), "A");
    // The caption in the details is Comment, but the column is called Comments; storing has to
    // translate between them.
    W.StoreDetailValue("Comment", "by hand");
    EXPECT_EQ(Sqlite3(DbFile, "SELECT Comments FROM FoldersTable WHERE ID = " + QString::number(A)), "by hand");
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

TEST_F(DbEditTest, FieldsAreAddedRenamedLastAndDeleted)
{
    if (!HaveSqlite3())
        GTEST_SKIP() << "sqlite3 missing";
    Create();
    Db.AddSubFolderToFolder(0, "A");
    Db.AddSubFolderToFolder(0, "B");
    TDataBaseForm &W = Show();
    Choose("A");
    // The same command three times gives three different columns, the later ones numbered 1 and 2.
    for (int K = 0; K < 3; ++K)
        W.actAddNewFieldExecute();
    const QString Cols = "SELECT group_concat(name, '|') FROM pragma_table_info('FoldersTable')";
    EXPECT_EQ(Sqlite3(DbFile, Cols), "ID|Created|Modified|ParentFolder|Name|Comments|New Field|New Field1|New Field2");
    EXPECT_EQ(Sqlite3(DbFile, "SELECT type FROM pragma_table_info('FoldersTable') WHERE name = 'New Field'"),
              "VARCHAR(255)");
    Db.CloseDatabase();
    // Every folder gets a value of its own, v_A and v_B, so the rename can be checked for folders
    // other than the chosen one. No column is called v_, so SQLite takes it as text. Without the
    // commit, Python would discard the change.
    PythonRun("import sqlite3, sys\n"
              "db = sqlite3.connect(sys.argv[1])\n"
              "db.execute('UPDATE FoldersTable SET \"New Field\" = \"v_\" || Name')\n"
              "db.commit()\n",
              {DbFile});

    // Renamed: the values kept for every folder, the field now last.
    EXPECT_TRUE(W.RenameField("New Field", "Grid] 'size'"));
    EXPECT_EQ(Sqlite3(DbFile, Cols), "ID|Created|Modified|ParentFolder|Name|Comments|New Field1|New Field2|"
                                     "Grid] 'size'");
    EXPECT_EQ(Sqlite3(DbFile, "SELECT \"Grid] 'size'\" FROM FoldersTable ORDER BY ID"), "v_A\nv_B");
    EXPECT_EQ(Details("Grid] 'size'"), "v_A") << Captions().join('|').toStdString();
    // A taken name, in any case, is refused and nothing changes.
    EXPECT_FALSE(W.RenameField("New Field1", "new field2"));
    EXPECT_EQ(Errors, QStringList({"Field \"new field2\" already exits"}));
    // A built-in field is refused without a message, which is why the next refusal is at index 1
    // of Errors and not 2.
    EXPECT_FALSE(W.RenameField("Name", "Title"));
    // The driver drops double quotes from column names: such a name is refused.
    EXPECT_FALSE(W.RenameField("New Field1", "say \"x\""));
    EXPECT_EQ(Errors.value(1), "Illegal characters in text \"say \"x\"\"");
    EXPECT_EQ(Sqlite3(DbFile, Cols), "ID|Created|Modified|ParentFolder|Name|Comments|New Field1|New Field2|"
                                     "Grid] 'size'");

    // Deleted: only the chosen user fields; the list offered holds user fields only.
    QStringList Offered;
    // The list comes in with the fields on offer and goes out with the ones chosen; returning true
    // confirms the deletion.
    DbCmdHooks.ChooseFields = [&](QStringList &Fields) {
        Offered = Fields;
        Fields = {"New Field2", "Grid] 'size'"};
        return true;
    };
    W.actDeleteFieldExecute();
    EXPECT_EQ(Offered, QStringList({"New Field1", "New Field2", "Grid] 'size'"}));
    EXPECT_EQ(Sqlite3(DbFile, Cols), "ID|Created|Modified|ParentFolder|Name|Comments|New Field1");
    EXPECT_EQ(Details("Grid] 'size'"), "<none>");

    // Without the hook the fields list asks; Delete waits for a check.
    DbCmdHooks.ChooseFields = {};
    // The number 2 is free again after the deletion, so this makes New Field2 once more and the
    // dialog has two fields to list.
    W.actAddNewFieldExecute();
    WhenTopLevelShown<TCustomerFieldsForm>([](TCustomerFieldsForm &D) {
        EXPECT_EQ(D.btnOkDelete->text(), "Detele");
        EXPECT_FALSE(D.btnOkDelete->isEnabled());
        ASSERT_EQ(D.chlstFields->count(), 2);
        // Item 1 is the field just added, so New Field1 is the one that must be left at the end.
        D.chlstFields->item(1)->setCheckState(Qt::Checked);
        EXPECT_TRUE(D.btnOkDelete->isEnabled());
        D.btnOkDelete->click();
    });
    W.actDeleteFieldExecute();
    EXPECT_EQ(Sqlite3(DbFile, Cols), "ID|Created|Modified|ParentFolder|Name|Comments|New Field1");
}

TEST_F(DbEditTest, DocumentsAreAttachedFromTheDialogAndDetachedWithTheirFiles)
{
    if (!HaveSqlite3())
        GTEST_SKIP() << "sqlite3 missing";
    ForPlainAndProtected([&](bool) {
        const int32_t A = Db.AddSubFolderToFolder(0, "A");
        ASSERT_TRUE(Db.AddFilesToFolder(A, {Source("photo.tif", "pixels"), Source("other.txt", "o")}).Committed);
        // These are only written to the source folder for the dialogs to find. The two reports
        // share a name but differ in content, so a mix-up would show.
        Source("report.pdf", "%PDF one");
        Source("notes.txt", "plain notes");
        Source("y/report.pdf", "%PDF two");
        TDataBaseForm &W = Show();
        TOpenDialogVo *D = ResourceModuleNeeded()->OpenDialogVo;
        ASSERT_TRUE(D);
        // Two digits, attach then detach: 10 means that a document can be attached but none is
        // chosen to be removed.
        const auto Enabled = [&] {
            return QString("%1%2").arg(int(W.actAttachAdd->isEnabled())).arg(int(W.actAttachRemove->isEnabled()));
        };
        const auto Docs = [&] {
            return Rows("SELECT a.Name FROM AttachTable a JOIN FilesTable f ON f.ID = a.FileID "
                        "WHERE f.Name = 'photo' ORDER BY a.ID");
        };
        const auto Listed = [&] {
            QStringList R;
            for (int I = 0; I < W.lvAttachedDocs->count(); ++I)
                R << W.lvAttachedDocs->item(I)->text();
            return R.join(' ');
        };
        // The same folder can be reached through a symbolic link, as temporary folders are on some
        // systems, so paths are compared after resolving links.
        const auto Canonical = [](const QString &P) { return QDir(P).canonicalPath(); };
        const QString Old = "2020-01-01T00:00:00.000";
        const auto Modified = [&] { return Rows("SELECT Modified FROM FoldersTable"); };

        // A file entry takes documents; the top's list holds folders.
        EXPECT_EQ(Enabled(), "00");
        W.lvFolderItems->setCurrentRow(0);
        // Row 0 is a folder at this level, and documents can be attached to files only.
        EXPECT_EQ(Enabled(), "00");
        Choose("A");
        EXPECT_EQ(Enabled(), "00");
        SelectFiles({"photo"});
        EXPECT_EQ(Enabled(), "10");

        // The attach dialog starts in this folder, and each accepted dialog leaves its own folder
        // here for the next one.
        W.FLastOpenedPath = Src;
        W.Db.Exec("UPDATE FoldersTable SET Modified = ?", {Old});
        QString Title, Start;
        OnFileDialog(D, [&](QFileDialog &Dlg) {
            Title = Dlg.windowTitle();
            Start = Dlg.directory().absolutePath();
            // Qt's file dialog takes several names at once when each stands in quotes.
            TypeNameAndAccept(Dlg, "\"report.pdf\" \"notes.txt\"");
        });
        W.actAttachAdd->trigger();
        EXPECT_EQ(Title, "Attach document");
        EXPECT_EQ(Canonical(Start), Canonical(Src));
        EXPECT_EQ(Docs(), "report.pdf\nnotes.txt");
        // Plain copies, also under a password.
        EXPECT_EQ(ReadFileBytes(Files + "A/photo/report.pdf"), "%PDF one");
        EXPECT_EQ(ReadFileBytes(Files + "A/photo/notes.txt"), "plain notes");
        // Attaching moves the folder's date forward, unlike detaching further down.
        EXPECT_NE(Modified(), Old);
        // The same entry stays chosen, its documents listed anew.
        ASSERT_TRUE(W.lvFolderItems->currentItem());
        EXPECT_EQ(W.lvFolderItems->currentItem()->text(), "photo");
        EXPECT_TRUE(W.lvFolderItems->currentItem()->isSelected());
        // The list shows the documents without their extensions.
        EXPECT_EQ(Listed(), "report notes");

        // A report of the same name from elsewhere is numbered; the dialog
        // starts where the last one ended and moves on.
        OnFileDialog(D, [&](QFileDialog &Dlg) {
            Start = Dlg.directory().absolutePath();
            TypeNameAndAccept(Dlg, Src + "y/report.pdf");
        });
        W.actAttachAdd->trigger();
        EXPECT_EQ(Canonical(Start), Canonical(Src));
        // The number goes before the extension, and the first report is not overwritten.
        EXPECT_EQ(Docs(), "report.pdf\nnotes.txt\nreport1.pdf");
        EXPECT_EQ(ReadFileBytes(Files + "A/photo/report1.pdf"), "%PDF two");
        EXPECT_EQ(Canonical(W.FLastOpenedPath), Canonical(Src + "y"));
        OnFileDialog(D, [](QFileDialog &Dlg) { Dlg.reject(); });
        W.actAttachAdd->trigger();
        EXPECT_EQ(Docs(), "report.pdf\nnotes.txt\nreport1.pdf");

        // Detach: the row and its document go, the folder keeps its date;
        // a document already gone is no matter.
        W.Db.Exec("UPDATE FoldersTable SET Modified = ?", {Old});
        W.lvAttachedDocs->setCurrentRow(0);
        EXPECT_EQ(Enabled(), "11");
        W.actAttachRemove->trigger();
        EXPECT_EQ(Docs(), "notes.txt\nreport1.pdf");
        EXPECT_FALSE(QFile::exists(Files + "A/photo/report.pdf"));
        EXPECT_TRUE(QFile::exists(Files + "A/photo/report1.pdf"));
        EXPECT_EQ(Modified(), Old);
        EXPECT_EQ(W.lvFolderItems->currentItem()->text(), "photo");
        EXPECT_EQ(Listed(), "notes report1");
        EXPECT_EQ(Enabled(), "10");
        // Removing the document beforehand makes the next detach meet a missing file; the row
        // still has to go. Row 0 is notes.txt by now.
        QFile::remove(Files + "A/photo/notes.txt");
        W.lvAttachedDocs->setCurrentRow(0);
        W.actAttachRemove->trigger();
        EXPECT_EQ(Docs(), "report1.pdf");

        // The insert dialogs start in the same folder.
        OnFileDialog(D, [&](QFileDialog &Dlg) {
            Start = Dlg.directory().absolutePath();
            // The bare name is looked up in the folder where the dialog starts, so this is the
            // report in y.
            TypeNameAndAccept(Dlg, "report.pdf");
        });
        W.actInsertFileToFolder->trigger();
        EXPECT_EQ(Canonical(Start), Canonical(Src + "y"));
        // It becomes a stored file in its own right, not an attached document, and needs no number
        // because documents lie in photo's own directory.
        EXPECT_EQ(Rows("SELECT Path FROM FilesTable ORDER BY ID"), "A/photo.tif\nA/other.txt\nA/report.pdf");

        W.lvFolderItems->clearSelection();
        // The actions follow the selection, so clearing it disables both again.
        EXPECT_EQ(Enabled(), "00");
        EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
    }, true);
}

} // namespace
