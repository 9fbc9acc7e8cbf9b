// The database window offscreen on catalogues DbCreateCatalogue made: its
// menus and their enabling, opening through the menu and the recent list,
// the reopen after showing, the sort menus, the folder tree, a folder's files
// (series pages of own TIFFs), opening and dragging stored files, the fields
// dialog and the rules of the details list.
#include "database/CustomerFieldsList_F.h"
#include "database/DataBaseCfg_L.h"
#include "database/DataBase_F.h"
#include "database/DataBase_U.h"

#include "core/Array_L.h"
#include "files/ImgFile_L.h"
#include "gallery/ImgInfo_F.h"
#include "gallery/ImgInfo_U.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "platform/FormatSettings.h"
#include "services/PropEditor.h"
#include "services/RecentFiles_L.h"
#include "services/Resource_F.h"

#include "DbFixture.h"
#include "EventRecorder.h"
#include "FileDialogDriver.h"
#include "TestBuffers.h"

#include <QtCore/QMimeData>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtSql/QSqlQuery>
#include <QtTest/QTest>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include <sys/stat.h>

using namespace testutil;

namespace {

// Runs the real window with its outside contacts replaced: error boxes are collected in Errors,
// and addresses meant for the desktop in Opened. The inherited Db prepares a catalogue and is
// closed before the window opens the same file through its own Db.
class DbFormTest : public TDbTest {
protected:
    void SetUp() override
    {
        TDbTest::SetUp();
        // The window hooks are saved before any is replaced, so TearDown can put them back.
        // ForPlainAndProtected renews only the base set-up by default and so does not come here
        // again, where it would save the test's own hook as the original.
        FSavedHooks = DbWindowHooks;
        FEvents.Attach({.RecordWindow = false});
        DbCmdHooks.Error = [this](const QStringList &Lines, const QString &) {
            Errors << Lines.join(' ');
            return true;
        };
        // The address is noted before the answer is given, so a test that lets the desktop refuse
        // still sees what was handed over.
        DbWindowHooks.OpenUrl = [this](const QUrl &Url) {
            Opened << Url.toLocalFile();
            return UrlOpens;
        };
        // No catalogue of another test reopens behind this one's back.
        tRecentFilesList L(DbWindowHooks.ProgKey ? DbWindowHooks.ProgKey() : QString(), "Database");
        // Recent files count from 1 and the rest move up, so deleting the first until none is left
        // empties the list. An entry left over would be reopened by the timer when the window is
        // shown.
        while (L.Count() > 0)
            L.DelRecentFile(1);
    }
    // The window goes first, while the hooks it may call are still in place. Those hooks capture
    // this fixture and must not outlive it.
    void TearDown() override
    {
        DataBaseFormDone();
        DataBaseCfgInit();
        DbCmdHooks = {};
        DbWindowHooks = FSavedHooks;
        ActImgBuff = FSavedAct;
    }
    // DataBaseForm is a guarded pointer to the one window, so the result is good only until
    // DataBaseFormDone. The check is not fatal because a fatal one cannot stand in a function that
    // returns a value.
    TDataBaseForm *Show()
    {
        DBShowForm();
        EXPECT_TRUE(DataBaseForm);
        return DataBaseForm.data();
    }
    // An own TIFF of Pages Word images of 7 x 5 (a series when more than
    // one) named Name_1, Name_2 ..., exposures 1500, 3000 ... by page.
    QString Series(const QString &Name, int32_t Pages)
    {
        // The running number gives each buffer a name of its own, S1, S2 and so on, within one
        // test.
        PImgBuffer B = FBuffs.New("S" + QString::number(++FBuffNo), Pages, 7, 5, itWord);
        for (int32_t K = 0; K < Pages; ++K) {
            ArrSetEmpty(B->ImgArr[size_t(K)].hImgZ, false);
            ImgSetNameText(B, K, QStringLiteral("%1_%2").arg(Name).arg(K + 1));
            // The exposure differs from page to page, so a test can tell which page's header it
            // was given.
            B->ImgArr[size_t(K)].DataHdrImg.DataExposure = 1500 * (K + 1);
            ImgSetSelected(B, K, true);
        }
        const QString File = Src + Name + ".tif";
        bool Ok = false;
        // Several pages go through the series writer and a single one through the ordinary save. A
        // single image is therefore listed under its file name, "Single", not under the image name
        // "Single_1".
        if (Pages > 1)
            Ok = ImgFileSaveSeries(B, File, false);
        else {
            tSaveImgInfo Info;
            ImgFileInitSaveInfo(Info);
            Info.FileNameImg = File;
            Info.iFilter = 2;
            Ok = ImgFileSaveAs(B, 0, Info, false);
        }
        EXPECT_TRUE(Ok) << Name.toStdString();
        return File;
    }
    // The list's captions in order.
    static QStringList Captions(QListWidget *L)
    {
        QStringList C;
        for (int I = 0; I < L->count(); ++I)
            C << L->item(I)->text();
        return C;
    }
    // Gives each top row as "caption=value". It hides the base fixture's Rows, which runs a query,
    // so that one can be reached here only as TDbTest::Rows.
    static QStringList Rows(QTreeWidget *T)
    {
        QStringList R;
        for (int I = 0; I < T->topLevelItemCount(); ++I)
            R << T->topLevelItem(I)->text(0) + "=" + T->topLevelItem(I)->text(1);
        return R;
    }
    // Looks through the whole tree and takes the first node with exactly this text, or null when
    // there is none. The database node is found by the catalogue's base name, such as "Lab".
    static QTreeWidgetItem *Node(TDataBaseForm *F, const QString &Text)
    {
        const auto Found = F->tvFolders->findItems(Text, Qt::MatchExactly | Qt::MatchRecursive);
        return Found.isEmpty() ? nullptr : Found[0];
    }
    // Waits until Done holds, pumping events (a failure after 10 s).
    static bool WaitFor(const std::function<bool()> &Done)
    {
        // Up to 2000 rounds of 5 ms make the 10 seconds. Events must run in between, since the
        // timers of the window do their work only then.
        for (int I = 0; I < 2000 && !Done(); ++I)
            QTest::qWait(5);
        return Done();
    }

    // Must be declared before FBuffs, which is constructed with a reference to it and destroyed
    // before it.
    TEventRecorder FEvents;
    TTestBuffers FBuffs{FEvents};
    int FBuffNo = 0;
    TDbWindowHooks FSavedHooks;
    // Taken when the fixture is constructed, before a test can make a buffer of its own the active
    // one.
    PImgBuffer FSavedAct = ActImgBuff;
    QStringList Errors, Opened;
    bool UrlOpens = true;
};

TEST_F(DbFormTest, ShowsTheSortedTreeAFoldersFilesAndItsFields)
{
    Create();
    const int32_t A = Db.AddSubFolderToFolder(0, "Alpha");
    const int32_t B = Db.AddSubFolderToFolder(0, "beta");
    Db.AddSubFolderToFolder(A, "Grids");
    // "Image 10" is added first, so the order found below must come from the sorting by trailing
    // numbers and not from the ids.
    const TAddResult R = Db.AddFilesToFolder(B, {Source("Image 10.txt", "x"), Source("Image 2.txt", "y")});
    ASSERT_TRUE(R.Committed);
    Db.CloseDatabase();

    DataBaseCfgInit();
    // The sorting is set before the window exists, the way a settings file does it, so the first
    // fill of the tree already has to follow it.
    FolderSortField = "Name";
    FolderSortAscending = false;
    FileSortIndex = ffName;
    DBShowForm();
    ASSERT_TRUE(DataBaseForm);
    EXPECT_EQ(DBConfigWindow, DataBaseForm.data());
    ASSERT_TRUE(DataBaseForm->OpenDatabase(DbFile));
    EXPECT_EQ(DataBaseForm->windowTitle(), "DataBase [Lab]");

    QTreeWidget *T = DataBaseForm->tvFolders;
    // The tree has one root, the database itself, and the folders of the catalogue hang below it.
    ASSERT_EQ(T->topLevelItemCount(), 1);
    QTreeWidgetItem *Top = T->topLevelItem(0);
    ASSERT_EQ(Top->childCount(), 2);
    EXPECT_EQ(Top->child(0)->text(0), "beta");
    EXPECT_EQ(Top->child(1)->text(0), "Alpha");
    EXPECT_EQ(Top->child(1)->child(0)->text(0), "Grids");
    // The database node lists the top folders.
    EXPECT_EQ(DataBaseForm->lvFolderItems->count(), 2);

    // Choosing a node fills the file list and the details at once, so nothing has to be waited
    // for.
    T->setCurrentItem(Top->child(0));
    QListWidget *L = DataBaseForm->lvFolderItems;
    ASSERT_EQ(L->count(), 2);
    EXPECT_EQ(L->item(0)->text(), "Image 2");
    EXPECT_EQ(L->item(1)->text(), "Image 10");
    const QStringList Fields = Rows(DataBaseForm->lvDetails);
    EXPECT_TRUE(Fields.contains("Name=beta")) << Fields.join(';').toStdString();
    EXPECT_TRUE(Fields.contains("Files Count=2")) << Fields.join(';').toStdString();

    // The other direction, from the settings: the tree follows at once.
    FolderSortAscending = true;
    // The globals alone change nothing on the screen; this call makes the window read them again.
    DataBaseForm->SortingChanged();
    EXPECT_EQ(Top->child(0)->text(0), "Alpha");
    // The nodes change places, but the folder that was chosen stays chosen.
    EXPECT_EQ(T->currentItem()->text(0), "beta");
}

TEST_F(DbFormTest, EveryCommandIsAnActionInTheMenusEnabledByTheOpenCatalogue)
{
    Create();
    Db.AddSubFolderToFolder(0, "A");
    Db.CloseDatabase();
    TDataBaseForm *F = Show();
    // One row per command: the member that holds the action, its object name, its caption and
    // whether it changes the catalogue. False under Editing does not promise that the action is
    // always enabled; it only keeps the row out of the editing rule in Check.
    const struct {
        QAction *TDataBaseForm::*Act;
        const char *Name, *Caption;
        bool Editing;
    } Table[] = {
        {&TDataBaseForm::actNewDB, "actNewDB", "New Database", false},
        {&TDataBaseForm::actOpenDB, "actOpenDB", "Open Database", false},
        {&TDataBaseForm::actCloseDB, "actCloseDB", "Close Database", false},
        {&TDataBaseForm::actSetPassword, "actSetPassword", "Set Password", true},
        {&TDataBaseForm::actBackupStore, "actBackupStore", "Store", true},
        {&TDataBaseForm::actBackupRestore, "actBackupRestore", "Restore", true},
        {&TDataBaseForm::actSettings, "actSettings", "Settings", false},
        {&TDataBaseForm::actNewFolder, "actNewFolder", "New Folder", true},
        {&TDataBaseForm::actNewSubFolder, "actNewSubFolder", "New SubFolder", true},
        {&TDataBaseForm::actRenameFolder, "actRenameFolder", "Rename", true},
        {&TDataBaseForm::actDeleteFolder, "actDeleteFolder", "Delete Folder", true},
        {&TDataBaseForm::actDeleteFile, "actDeleteFile", "Delete File", true},
        {&TDataBaseForm::actInsertFileImageToFolder, "actInsertFileImageToFolder", "Image from File", true},
        {&TDataBaseForm::actInsertBufferImageToFolder, "actInsertBufferImageToFolder", "Image from Buffer", true},
        {&TDataBaseForm::actInsertSpectraFromFile, "actInsertSpectraFromFile", "Spectra From File", false},
        {&TDataBaseForm::actInsertSpecraFromBuffer, "actInsertSpecraFromBuffer", "Spectra From Buffer", false},
        {&TDataBaseForm::actInsertDocumentToFolder, "actInsertDocumentToFolder", "Document", true},
        {&TDataBaseForm::actInsertFileToFolder, "actInsertFileToFolder", "File", true},
        {&TDataBaseForm::actAddNewField, "actAddNewField", "Add Field", true},
        {&TDataBaseForm::actRenameField, "actRenameField", "Rename Field", true},
        {&TDataBaseForm::actEditField, "actEditField", "Edit Value", true},
        {&TDataBaseForm::actDeleteField, "actDeleteField", "Delete Fields", true},
        {&TDataBaseForm::actAttachAdd, "actAttachAdd", "Attach Document", true},
        {&TDataBaseForm::actAttachRemove, "actAttachRemove", "Detach Document", true},
        {&TDataBaseForm::actFilter, "actFilter", "Filter", false},
        {&TDataBaseForm::actSearch, "actSearch", "Search", true},
        {&TDataBaseForm::actInfo, "actInfo", "Show Image Info", false},
        {&TDataBaseForm::actViewFields, "actViewFields", "Fields", false},
        {&TDataBaseForm::actViewDocuments, "actViewDocuments", "Documents", false},
    };
    QStringList Bar;
    for (QAction *M : F->menuBar()->actions())
        Bar << M->text();
    EXPECT_EQ(Bar, QStringList({"Database", "Folder", "Insert", "Folder Field", "View"}));
    EXPECT_EQ(F->property("HelpContext").toInt(), 11800);
    // Every action sits in a menu; only the three empty ones are hidden.
    QList<QAction *> InMenus;
    // Collects the entries of the menu bar's menus and of the context menus alike, since a command
    // may sit in either.
    for (QMenu *M : F->findChildren<QMenu *>())
        InMenus += M->actions();
    for (const auto &C : Table) {
        QAction *A = F->*C.Act;
        ASSERT_TRUE(A) << C.Name;
        EXPECT_EQ(A->objectName(), C.Name);
        EXPECT_EQ(A->text(), C.Caption);
        EXPECT_TRUE(InMenus.contains(A)) << C.Name;
        // Set Password and the two Backup commands are hidden; the Backup menu's own name plays no
        // part here.
        const bool Hidden = QString(C.Name) == "actSetPassword" || QString(C.Name).startsWith("actBackup");
        EXPECT_EQ(A->isVisible(), !Hidden) << C.Name;
    }
    const QStringList Menus = {"mnuReopen", "mnuFolder", "mnuInsert", "mnuFolderField", "mnuBackup",
                               "pmFolders", "pmFile",    "pmFolderField", "pmFileField", "pmAttach"};
    for (const QString &M : Menus)
        EXPECT_TRUE(F->findChild<QMenu *>(M)) << M.toStdString();

    // The order of the branches matters. Hidden actions come first because all three are marked as
    // editing, yet read as disabled even in a writable catalogue. The attach commands are marked
    // too, but they also need a chosen file, so they must be caught before the general rule.
    auto Check = [&](bool Connected, bool Editable) {
        for (const auto &C : Table) {
            const QString N = C.Name;
            // A hidden action reads as disabled.
            if (!(F->*C.Act)->isVisible()) {
                EXPECT_FALSE((F->*C.Act)->isEnabled()) << C.Name;
            } else if (N == "actCloseDB" || N == "actInfo" || N == "actFilter") {
                EXPECT_EQ((F->*C.Act)->isEnabled(), Connected) << C.Name;
            } else if (N.startsWith("actAttach")) {
                EXPECT_FALSE((F->*C.Act)->isEnabled()) << C.Name << ": no file chosen";
            } else if (C.Editing) {
                EXPECT_EQ((F->*C.Act)->isEnabled(), Editable) << C.Name;
            }
        }
        EXPECT_TRUE(F->actNewDB->isEnabled());
        EXPECT_TRUE(F->actOpenDB->isEnabled());
        EXPECT_EQ(F->ppmSortFilesBy->isEnabled(), Connected);
    };
    EXPECT_EQ(F->windowTitle(), "DataBase");
    Check(false, false);
    ASSERT_TRUE(F->OpenDatabase(DbFile));
    // The folder's view turns Show Image Info off until a file is chosen.
    F->UpdateCaptionAndActions();
    Check(true, true);
    F->actCloseDB->trigger();
    EXPECT_EQ(F->windowTitle(), "DataBase");
    // Closing empties the tree down to its root, so no node of the old catalogue can be clicked.
    EXPECT_EQ(F->tvFolders->topLevelItemCount(), 0);
    Check(false, false);

    // The window goes at the program's end.
    DataBaseFormDone();
    EXPECT_FALSE(DataBaseForm);
}

TEST_F(DbFormTest, AReadOnlyCatalogueSaysSoAndOffersNoEditing)
{
    // File modes do not hold back the superuser, so the body runs without those rights; otherwise
    // the folder below would still be writable.
    RunUnprivileged([&] {
        const QString Ro = MakeTempFolder("ro") + "/";
        ASSERT_TRUE(TDataBase::DbCreateCatalogue(Ro + "Shelf.db", {}));
        // The mode 0555 lets the folder be read and entered but nothing be created in it. It can
        // be set only after the catalogue was made there, and SQLite needs to create a journal
        // beside the database before it can change it.
        ASSERT_EQ(chmod(QFile::encodeName(Ro).constData(), 0555), 0);
        TDataBaseForm *F = Show();
        ASSERT_TRUE(F->OpenDatabase(Ro + "Shelf.db")) << Errors.join('\n').toStdString();
        EXPECT_EQ(F->windowTitle(), "DataBase [Shelf - READONLY]");
        // Search is off here together with the editing commands, while Filter below stays on.
        for (QAction *A : {F->actNewFolder, F->actDeleteFolder, F->actDeleteFile, F->actAddNewField,
                           F->actInsertFileImageToFolder, F->actAttachAdd, F->actSearch})
            EXPECT_FALSE(A->isEnabled()) << A->objectName().toStdString();
        EXPECT_TRUE(F->actNewDB->isEnabled());
        EXPECT_TRUE(F->actFilter->isEnabled());
        EXPECT_EQ(F->lvFolderItems->editTriggers(), QAbstractItemView::NoEditTriggers);
        // These rules are free functions that ask the open window for its catalogue, so they
        // answer no for everything in a read-only one, even for Name, which could be edited
        // otherwise.
        EXPECT_FALSE(CanEditFieldValue("Name", TDbDetailsSource::FolderDetails));
        EXPECT_FALSE(CanRenameField("Grid", TDbDetailsSource::FolderDetails));
        // The window is closed before the folder's rights come back, so it never sees the folder
        // become writable; with 0755 the temporary folder can be removed again.
        DataBaseFormDone();
        chmod(QFile::encodeName(Ro).constData(), 0755);
    });
}

TEST_F(DbFormTest, OpenDatabaseAsksInTheDialogAndKeepsTheRecentList)
{
    Create();
    Db.AddSubFolderToFolder(0, "A");
    Db.CloseDatabase();
    WriteFileBytes(Dir + "Not a catalogue.db", "no SQLite here");
    TDataBaseForm *F = Show();
    TOpenDialogVo *D = ResourceModuleNeeded()->OpenDialogVo;
    QString Title, Filters;
    // The answer must be prepared before the command is triggered, because the command does not
    // return until the dialog is closed.
    OnFileDialog(D, [&](QFileDialog &W) {
        Title = W.windowTitle();
        Filters = W.nameFilters().join(';');
        TypeNameAndAccept(W, DbFile);
    });
    F->actOpenDB->trigger();
    EXPECT_EQ(Title, "Open database");
    EXPECT_TRUE(Filters.contains("Database files (*.db)")) << Filters.toStdString();
    ASSERT_TRUE(F->Db.IsOpen());
    EXPECT_EQ(F->windowTitle(), "DataBase [Lab]");
    // The list counts from 1, and the catalogue opened last stands there.
    EXPECT_EQ(F->FRecentFiles->GetRecentFile(1), DbFile);
    // The folder is kept with its closing slash, as Dir is written.
    EXPECT_EQ(F->FLastOpenedDBPath, Dir);

    // A file that is no catalogue: the box, nothing open, not listed.
    OnFileDialog(D, [&](QFileDialog &W) { TypeNameAndAccept(W, Dir + "Not a catalogue.db"); });
    F->actOpenDB->trigger();
    // The catalogue that was open before is closed as well: a failed opening does not go back to
    // it.
    EXPECT_FALSE(F->Db.IsOpen());
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors[0].startsWith("Can not open database file " + Dir + "Not a catalogue.db"));
    // The refused file was not added, so the list still holds only Lab.db.
    EXPECT_EQ(F->FRecentFiles->Count(), 1);

    // The Reopen menu opens the listed one.
    ASSERT_GE(F->mnuReopen->actions().size(), 2);
    // The entry at index 0 is not the recent file; the listed files begin at index 1.
    QAction *Entry = F->mnuReopen->actions()[1];
    EXPECT_TRUE(Entry->isVisible());
    EXPECT_TRUE(Entry->text().endsWith("Lab.db")) << Entry->text().toStdString();
    F->CloseDatabase();
    Entry->trigger();
    EXPECT_TRUE(F->Db.IsOpen());
    EXPECT_EQ(F->Db.FFileDB, DbFile);
}

TEST_F(DbFormTest, ShowingReopensTheNewestCatalogueOnceTheProgramIsIdle)
{
    Create();
    Db.AddSubFolderToFolder(0, "A");
    Db.CloseDatabase();
    int32_t Asked = 0;
    bool Busy = true;
    // The comma counts each question and then answers it, so the test can see that the window asks
    // again while it is told to wait.
    DbWindowHooks.Busy = [&] { return ++Asked, Busy; };
    // Nothing listed: nothing armed.
    TDataBaseForm *F = Show();
    EXPECT_FALSE(F->FTimerEvent);
    F->hide();
    // The entry is added while the window is hidden, because the list is looked at when the window
    // is shown.
    F->FRecentFiles->AddRecentFile(DbFile);
    F->show();
    ASSERT_TRUE(F->FTimerEvent);
    // While the program starts or applies a configuration the reopen waits.
    ASSERT_TRUE(WaitFor([&] { return Asked >= 2; }));
    EXPECT_FALSE(F->Db.IsOpen());
    Busy = false;
    ASSERT_TRUE(WaitFor([&] { return F->Db.IsOpen(); }));
    // The timer has to stop after the opening, or it would open the same catalogue again.
    EXPECT_FALSE(F->FTimerEvent);
    EXPECT_EQ(F->tvFolders->topLevelItemCount(), 1);
    // Hiding closes it; showing again opens it again.
    F->hide();
    // Hiding releases the file, and the recent list then serves to find it again on the next show.
    EXPECT_FALSE(F->Db.IsOpen());
    F->show();
    ASSERT_TRUE(WaitFor([&] { return F->Db.IsOpen(); }));
}

TEST_F(DbFormTest, SortMenusListTheKeysAndMarkTheChosenOne)
{
    Create();
    const int32_t A = Db.AddSubFolderToFolder(0, "A");
    Db.AddSubFolderToFolder(0, "B");
    Db.Exec("ALTER TABLE FoldersTable ADD [Grid] VARCHAR(255)");
    ASSERT_TRUE(Db.AddFilesToFolder(A, {Source("x.txt", "x")}).Committed);
    Db.CloseDatabase();
    FolderSortField = "name"; // as a settings file may spell it
    TDataBaseForm *F = Show();
    ASSERT_TRUE(F->OpenDatabase(DbFile));
    QStringList Keys, Texts;
    for (QAction *I : F->ppmSortFoldersBy->actions())
        Keys << I->data().toString(), Texts << I->text();
    // The table's own columns come first, the added Grid among them, and the file count last. The
    // count is no column of the table, so its key and its caption differ.
    EXPECT_EQ(Keys, QStringList({"Created", "Modified", "Name", "Comments", "Grid", "FilesCount"}));
    EXPECT_EQ(Texts, QStringList({"Created", "Modified", "Name", "Comments", "Grid", "Files Count"}));
    // Reads the mark of each entry: -1 for none, 0 for ascending and 1 for descending. Separators
    // are left out, so positions after one are lower by one than in the menu itself.
    auto Marks = [](QMenu *M) {
        QList<int> R;
        for (QAction *I : M->actions())
            if (!I->isSeparator())
                R << I->property("ImageIndex").toInt();
        return R;
    };
    // The marks are set when the menu is about to open, so this has to be called before they are
    // read.
    F->pmFoldersPopup();
    EXPECT_EQ(Marks(F->ppmSortFoldersBy), QList<int>({-1, -1, 0, -1, -1, -1}));
    // Another spelling sets the key anew, keeping the direction; the same key turns it.
    QAction *ByName = F->ppmSortFoldersBy->actions()[2];
    // The stored "name" and the entry's "Name" differ in spelling, so this first click counts as a
    // new key and leaves the direction ascending. The second click finds the same key and turns
    // it.
    ByName->trigger();
    EXPECT_EQ(FolderSortField, "Name");
    EXPECT_TRUE(FolderSortAscending);
    ByName->trigger();
    EXPECT_FALSE(FolderSortAscending);
    EXPECT_EQ(Node(F, "Lab")->child(0)->text(0), "B");
    F->pmFoldersPopup();
    EXPECT_EQ(Marks(F->ppmSortFoldersBy), QList<int>({-1, -1, 1, -1, -1, -1}));
    // A new key keeps the direction, here descending, so A with its one file stands before B with
    // none.
    F->ppmSortFoldersBy->actions()[5]->trigger();
    EXPECT_EQ(FolderSortField, "FilesCount");
    EXPECT_FALSE(FolderSortAscending);
    EXPECT_EQ(Node(F, "Lab")->child(0)->text(0), "A");

    // Files: the fields, a separator and "No sorting"; unchecked fields hidden.
    const QList<QAction *> Items = F->ppmSortFilesBy->actions();
    // One entry per field, then the separator at ffCount and "No sorting" at ffCount + 1.
    ASSERT_EQ(Items.size(), ffCount + 2);
    EXPECT_TRUE(Items[ffCount]->isSeparator());
    EXPECT_EQ(Items[ffCount + 1]->text(), "No sorting");
    EXPECT_EQ(Items[ffCount + 1]->data().toInt(), -1);
    EXPECT_FALSE(Items[ffSpcMagn]->isVisible());
    EXPECT_FALSE(Items[ffTools]->isVisible());
    EXPECT_TRUE(Items[ffName]->isVisible());
    // On the database node, or with nothing selected, "Sort by" is off.
    F->pmFilePopup();
    EXPECT_FALSE(F->ppmSortFilesBy->isEnabled());
    F->tvFolders->setCurrentItem(Node(F, "A"));
    F->lvFolderItems->setCurrentRow(0);
    F->pmFilePopup();
    ASSERT_TRUE(F->ppmSortFilesBy->isEnabled());
    // The first click chooses the field and the second turns its direction, which leaves it
    // descending.
    Items[ffAdded]->trigger();
    Items[ffAdded]->trigger();
    EXPECT_EQ(FileSortIndex, ffAdded);
    EXPECT_FALSE(FileSortAscending);
    // A file is chosen again because the menu offers "Sort by" only while one is selected.
    F->lvFolderItems->setCurrentRow(0);
    F->pmFilePopup();
    // The separator is not among the marks, so there are ffCount + 1 of them and not ffCount + 2.
    // Only the chosen field has one, and 1 means descending.
    QList<int> Expected(ffCount + 1, -1);
    Expected[ffAdded] = 1;
    EXPECT_EQ(Marks(F->ppmSortFilesBy), Expected);
    Items[ffCount + 1]->trigger();
    EXPECT_EQ(FileSortIndex, -1);
    F->lvFolderItems->setCurrentRow(0);
    F->pmFilePopup();
    // With the sorting off no entry is marked, "No sorting" included.
    EXPECT_EQ(Marks(F->ppmSortFilesBy), QList<int>(ffCount + 1, -1));
}

TEST_F(DbFormTest, SeriesPagesGetNumberedCaptionsAndTheMarks)
{
    if (QStandardPaths::findExecutable("convert").isEmpty())
        GTEST_SKIP() << "ImageMagick's convert writes the other program's TIFFs";
    Create();
    const int32_t A = Db.AddSubFolderToFolder(0, "A");
    // The three lengths need one, two and three digits for their largest page number.
    const int32_t Pages[] = {3, 12, 150};
    // Own series keep each page's name; another program's pages are numbered
    // with as many digits as the largest number needs.
    QStringList Sources = {Series("Single", 1)};
    // Expected grows along with Sources, file by file and page by page, because the whole list is
    // compared at the end.
    QStringList Expected = {"Single"};
    for (const int32_t P : Pages) {
        const QString Own = "Own" + QString::number(P);
        Sources << Series(Own, P);
        for (int32_t K = 1; K <= P; ++K)
            Expected << QStringLiteral("%1_%2").arg(Own).arg(K);
    }
    for (const int32_t P : Pages) {
        const QString Name = "Sample" + QString::number(P);
        QStringList Args = {"-size", "7x5"};
        // Each xc: argument makes one page of a plain grey, and the shade starts again after 100
        // pages.
        for (int32_t K = 0; K < P; ++K)
            Args << QStringLiteral("xc:gray%1").arg(K % 100);
        Args << Src + Name + ".tif";
        ASSERT_EQ(QProcess::execute("convert", Args), 0);
        Sources << Src + Name + ".tif";
        // The width follows from the number of pages: "Sample3 1", "Sample12 01" and "Sample150
        // 001".
        const int W = P > 100 ? 3 : (P > 10 ? 2 : 1);
        for (int32_t K = 1; K <= P; ++K)
            Expected << QStringLiteral("%1 %2").arg(Name).arg(K, W, 10, QLatin1Char('0'));
    }
    const TAddResult R = Db.AddFilesToFolder(A, Sources);
    ASSERT_TRUE(R.Committed);
    // Ids are given per file and not per page: one single image, three own series and three
    // foreign ones make seven.
    ASSERT_EQ(R.IDs.size(), 7u);
    // The first id belongs to "Single", so that entry alone gets the mark for documents.
    ASSERT_TRUE(Db.AttachDocuments(R.IDs[0], {Source("notes.pdf", "%PDF")}).Committed);
    Db.CloseDatabase();

    TDataBaseForm *F = Show();
    ASSERT_TRUE(F->OpenDatabase(DbFile));
    F->tvFolders->setCurrentItem(Node(F, "A"));
    EXPECT_EQ(Captions(F->lvFolderItems), Expected);
    // The pictures come after the list, from the top.
    ASSERT_TRUE(WaitFor([F] { return !F->ThumbsPending(); }));
    // Marks: documents at the top right, series pages at the top left.
    const QImage Single = F->lvFolderItems->item(0)->icon().pixmap(128, 128).toImage();
    const QImage Page = F->lvFolderItems->item(1)->icon().pixmap(128, 128).toImage();
    // Before the foreign files stand the single image and the own series, 1 + 3 + 12 + 150 = 166
    // entries, so index 166 is the first page of Sample3.
    const QImage Foreign = F->lvFolderItems->item(1 + 3 + 12 + 150)->icon().pixmap(128, 128).toImage();
    ASSERT_EQ(Single.size(), QSize(128, 128));
    // A corner counts as marked when its pixel differs from the one at the centre of the 128 by
    // 128 icon.
    auto Marked = [](const QImage &I, int X, int Y) { return I.pixelColor(X, Y) != I.pixelColor(64, 64); };
    EXPECT_TRUE(Marked(Single, 128 - 12, 10));
    EXPECT_FALSE(Marked(Single, 10, 10));
    EXPECT_TRUE(Marked(Page, 10, 10));
    EXPECT_FALSE(Marked(Page, 128 - 6, 10));
    EXPECT_TRUE(Marked(Foreign, 10, 10));
    const TFileData *P = F->ItemData(F->lvFolderItems->item(1));
    ASSERT_TRUE(P);
    EXPECT_TRUE(P->PartOfSerie);
    // Pages count from 0 in the data and from 1 in the captions: row 1 is "Own3_1".
    EXPECT_EQ(P->Page, 0);

    // A page's fields: its own exposure in whole seconds of milliseconds.
    F->lvFolderItems->setCurrentRow(2);
    // Row 2 is the second page of Own3. Its header holds 1500 * 2 = 3000, which is shown as 3, so
    // the stored unit is a thousandth of the one shown.
    const QStringList Fields = Rows(F->lvDetails);
    EXPECT_TRUE(Fields.contains("File Name=Own3")) << Fields.join(';').toStdString();
    EXPECT_TRUE(Fields.contains("Exposure, ms=3")) << Fields.join(';').toStdString();
}

// A 16-bit series another program wrote: each page's own picture, not the
// first page's and not an empty one.
TEST_F(DbFormTest, AnotherProgramsSeriesShowsEachPagesPicture)
{
    if (QStandardPaths::findExecutable("convert").isEmpty())
        GTEST_SKIP() << "ImageMagick's convert writes the other program's TIFFs";
    Create();
    const int32_t A = Db.AddSubFolderToFolder(0, "A");
    // Bright at the top; bright at the bottom; bright at the right.
    ASSERT_EQ(QProcess::execute("convert", {"(", "-size", "40x20", "gradient:", ")", "(", "-size", "40x20",
                                            "gradient:black-white", ")", "(", "-size", "20x40", "gradient:", "-rotate",
                                            "90", ")", "-colorspace", "gray", "-depth", "16", Src + "Run.tif"}),
              0);
    // The three pages are told apart by where they are bright, so a picture taken from the wrong
    // page fails the check below.
    ASSERT_TRUE(Db.AddFilesToFolder(A, {Src + "Run.tif"}).Committed);
    Db.CloseDatabase();
    TDataBaseForm *F = Show();
    ASSERT_TRUE(F->OpenDatabase(DbFile));
    F->tvFolders->setCurrentItem(Node(F, "A"));
    ASSERT_EQ(Captions(F->lvFolderItems), QStringList({"Run 1", "Run 2", "Run 3"}));
    ASSERT_TRUE(WaitFor([F] { return !F->ThumbsPending(); }));
    // Both points of a pair lie 44 pixels from the centre, on opposite sides. The third page was
    // made upright and turned by 90 degrees, which brings its bright top to the right.
    const struct {
        QPoint Bright, Dark;
    } Pages[] = {{{64, 20}, {64, 108}}, {{64, 108}, {64, 20}}, {{108, 64}, {20, 64}}};
    for (int Row = 0; Row < 3; ++Row) {
        SCOPED_TRACE(Row);
        const QImage I = F->lvFolderItems->item(Row)->icon().pixmap(128, 128).toImage();
        ASSERT_EQ(I.size(), QSize(128, 128));
        // The two points must be more than 100 of 255 grey levels apart, which an empty or evenly
        // grey picture cannot reach.
        EXPECT_GT(qGray(I.pixel(Pages[Row].Bright)), qGray(I.pixel(Pages[Row].Dark)) + 100);
    }
}

// Plain PNGs another program wrote: the data type follows the bits of a
// sample, not of a pixel, and an alpha channel adds none.
TEST_F(DbFormTest, ForeignPngsShowTheirDataType)
{
    Create();
    const int32_t A = Db.AddSubFolderToFolder(0, "A");
    // The colour types are those of the PNG format: 0 is grey, 2 is RGB and 6 is RGB with alpha. A
    // pixel of rgba8.png has 32 bits and one of rgb16.png 48, yet both are expected as RGB24.
    const struct {
        const char *Name;
        int Depth, ColourType;
        const char *Type;
    } Cases[] = {{"rgb8.png", 8, 2, "RGB24"},
                 // Opened with 8 bits a channel, as the data type says.
                 {"rgb16.png", 16, 2, "RGB24"},
                 {"grey8.png", 8, 0, "Monochrome( 8-bits)"},
                 {"rgba8.png", 8, 6, "RGB24"}};
    QStringList Files;
    for (const auto &C : Cases) {
        // The script writes the file chunk by chunk and needs only zlib. A row of rgb16.png takes
        // 64 * 3 * 16 / 8 = 384 bytes, and a zero byte before each row tells that it is not
        // filtered.
        PythonRun("import struct, sys, zlib\n"
                  "w, h, depth, kind = 64, 48, int(sys.argv[2]), int(sys.argv[3])\n"
                  "row = bytes(w * {0: 1, 2: 3, 6: 4}[kind] * depth // 8)\n"
                  "def chunk(t, d):\n"
                  "    return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))\n"
                  "png = b'\\x89PNG\\r\\n\\x1a\\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, depth, kind, 0, 0, 0))\n"
                  "png += chunk(b'IDAT', zlib.compress(b''.join(b'\\0' + row for _ in range(h)))) + chunk(b'IEND', b'')\n"
                  "open(sys.argv[1], 'wb').write(png)\n",
                  {Src + C.Name, QString::number(C.Depth), QString::number(C.ColourType)});
        Files << Src + C.Name;
    }
    ASSERT_TRUE(Db.AddFilesToFolder(A, Files).Committed);
    Db.CloseDatabase();
    TDataBaseForm *F = Show();
    ASSERT_TRUE(F->OpenDatabase(DbFile));
    F->tvFolders->setCurrentItem(Node(F, "A"));
    const QStringList Items = Captions(F->lvFolderItems);
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        // The row is looked up by the name without its extension, so the test does not depend on
        // the order of the list.
        const int Row = int(Items.indexOf(QFileInfo(C.Name).completeBaseName()));
        ASSERT_GE(Row, 0) << Items.join(';').toStdString();
        F->lvFolderItems->setCurrentRow(Row);
        const QStringList Fields = Rows(F->lvDetails);
        EXPECT_TRUE(Fields.contains(QStringLiteral("Data type=") + C.Type)) << Fields.join(';').toStdString();
    }
}

TEST_F(DbFormTest, FoldersOfMoreThanAHundredFilesShowTheirProgress)
{
    Create();
    const int32_t A = Db.AddSubFolderToFolder(0, "Big");
    const int32_t B = Db.AddSubFolderToFolder(0, "Small");
    QStringList Many, Few;
    // With 101 and 100 files the two folders stand on either side of the limit.
    for (int I = 0; I < 101; ++I)
        Many << Source(QStringLiteral("m%1.txt").arg(I), "m");
    for (int I = 0; I < 100; ++I)
        Few << Source(QStringLiteral("f%1.txt").arg(I), "f");
    ASSERT_TRUE(Db.AddFilesToFolder(A, Many).Committed);
    ASSERT_TRUE(Db.AddFilesToFolder(B, Few).Committed);
    Db.CloseDatabase();
    QList<QPair<int, int>> Steps;
    // The hook is set before the window loads anything, so a call made too early would show up in
    // Steps as well.
    DbCmdHooks.Progress = [&](int32_t Done, int32_t Count) {
        Steps << qMakePair(int(Done), int(Count));
        return true;
    };
    TDataBaseForm *F = Show();
    ASSERT_TRUE(F->OpenDatabase(DbFile));
    F->tvFolders->setCurrentItem(Node(F, "Small"));
    // Exactly 100 files are still loaded without any report.
    EXPECT_TRUE(Steps.isEmpty());
    EXPECT_EQ(F->lvFolderItems->count(), 100);
    F->tvFolders->setCurrentItem(Node(F, "Big"));
    // The 103 calls are the start (0, 101), one for each of the 101 files, and a closing (0, 0)
    // that ends the display. The last file's call is therefore at index 101.
    ASSERT_EQ(Steps.size(), 103);
    EXPECT_EQ(Steps.front(), qMakePair(0, 101));
    EXPECT_EQ(Steps[101], qMakePair(101, 101));
    EXPECT_EQ(Steps.back(), qMakePair(0, 0));
    // Shown again from what was read: no second load.
    F->tvFolders->setCurrentItem(Node(F, "Small"));
    F->tvFolders->setCurrentItem(Node(F, "Big"));
    EXPECT_EQ(Steps.size(), 103);
}

TEST_F(DbFormTest, DoubleClickOpensImagesIntoTheBufferAndDocumentsOnTheDesktop)
{
    // The body runs twice, each time on a new folder and catalogue. It has to close the window and
    // clear the buffers itself at its end, since TearDown comes only after both rounds.
    ForPlainAndProtected([&](const bool Protected) {
        const int32_t A = Db.AddSubFolderToFolder(0, "A");
        const TAddResult R = Db.AddFilesToFolder(A, {Series("Run", 3), Source("report.pdf", "%PDF-1.4")});
        ASSERT_TRUE(R.Committed);
        Db.CloseDatabase();
        PImgBuffer Buff = FBuffs.New("BUFFER1", 1, 32, 32, itByte);
        // Opened images go into the active buffer, which starts with one image of 32 x 32 so that
        // replaced content can be recognised.
        ActImgBuff = Buff;
        Opened.clear();
        Errors.clear();
        TDataBaseForm *F = Show();
        // The window has a catalogue object of its own, and the answer given to the fixture's Db
        // does not reach it.
        F->Db.AskPassword = [](QString &P) { return P = "pw", true; };
        ASSERT_TRUE(F->OpenDatabase(DbFile));
        // From the database node's list a folder is chosen in the tree.
        F->lvFolderItems->setCurrentRow(0);
        // On a folder a double click moves the tree to it, which fills the list with its files.
        F->lvFolderItemsDblClick();
        ASSERT_EQ(F->SelectedFolderID(), A);
        ASSERT_EQ(Captions(F->lvFolderItems), QStringList({"Run_1", "Run_2", "Run_3", "report"}));
        // The series into the buffer from the active image on.
        F->lvFolderItems->setCurrentRow(1);
        F->lvFolderItemsDblClick();
        // Row 1 is only the second page, but the whole series is loaded from its first page on. It
        // begins at the active image, so the buffer's one old image is overwritten and two are
        // added: three, not four.
        ASSERT_EQ(ImgBuffGetCount(Buff), 3);
        for (int32_t K = 0; K < 3; ++K) {
            // A width of 7 in place of 32 shows that the old image has really been replaced.
            EXPECT_EQ(Buff->ImgArr[size_t(K)].DataHdrImg.Xsize, 7);
            EXPECT_EQ(Buff->ImgArr[size_t(K)].DataHdrImg.DataExposure, 1500 * (K + 1));
            EXPECT_EQ(ImgGetName(Buff, K), QStringLiteral("Run_%1").arg(K + 1));
            const QString Folder = Buff->ImgArr[size_t(K)].OprHdrImg.FilePath;
            const QString Disk = Buff->ImgArr[size_t(K)].OprHdrImg.DiskFileName;
            if (Protected) {
                EXPECT_TRUE(Folder.isEmpty()) << "a deciphered copy is no place to save to: " << Folder.toStdString();
                // Deleted with the catalogue: a later save must not name it in the header.
                EXPECT_TRUE(Disk.isEmpty()) << Disk.toStdString();
            } else {
                // Canonical paths are compared because the temporary folder may be reached through
                // a symbolic link.
                EXPECT_EQ(QDir(Folder).canonicalPath(), QDir(Files + "A").canonicalPath());
                EXPECT_EQ(QFileInfo(Disk).canonicalPath(), QDir(Files + "A").canonicalPath());
            }
        }
        // Anything else goes to the desktop; a refusal is reported.
        F->lvFolderItems->setCurrentRow(3);
        UrlOpens = false;
        F->lvFolderItemsDblClick();
        ASSERT_EQ(Opened.size(), 1);
        EXPECT_TRUE(Opened[0].endsWith("report.pdf"));
        // In both rounds the desktop gets the plain content, although the protected catalogue does
        // not store it that way.
        EXPECT_EQ(ReadFileBytes(Opened[0]), "%PDF-1.4");
        ASSERT_EQ(Errors.size(), 1);
        EXPECT_TRUE(Errors[0].startsWith("Can not open file"));
        UrlOpens = true;
        if (Protected) {
            // The plain copy lives in the private folder until the catalogue closes.
            EXPECT_FALSE(Opened[0].startsWith(Files));
            EXPECT_TRUE(QFileInfo::exists(Opened[0]));
            F->CloseDatabase();
            // Closing the catalogue removes the deciphered copy, so the path given to the desktop
            // holds only as long as the catalogue is open.
            EXPECT_FALSE(QFileInfo::exists(Opened[0]));
            EXPECT_TRUE(QDir::current().exists()) << "the current folder went with the private one";
        }
        // The window must be gone before the buffers are cleared and before the next round makes a
        // new catalogue at the start of its own set-up.
        DataBaseFormDone();
        FBuffs.Clear();
    });
}

TEST_F(DbFormTest, ShowImageInfoShowsTheStoredHeadersReadOnly)
{
    ForPlainAndProtected([&](bool) {
        const int32_t A = Db.AddSubFolderToFolder(0, "A");
        ASSERT_TRUE(Db.AddFilesToFolder(A, {Series("Run", 2)}).Committed);
        Db.CloseDatabase();
        ActImgBuff = FBuffs.New("BUFFER1", 1, 32, 32, itByte);
        // The info window is made and removed in each round, so the second one does not begin with
        // what the first one showed.
        ImgInfoInit();
        TDataBaseForm *F = Show();
        F->Db.AskPassword = [](QString &P) { return P = "pw", true; };
        ASSERT_TRUE(F->OpenDatabase(DbFile));
        F->lvFolderItems->setCurrentRow(0);
        F->lvFolderItemsDblClick();
        ASSERT_EQ(F->SelectedFolderID(), A);
        // Nothing selected: nothing shown.
        F->lvFolderItems->clearSelection();
        // The command goes by the selection, and without one it leaves the info window closed.
        F->actInfo->trigger();
        EXPECT_FALSE(ImgInfoIsVisible());
        F->lvFolderItems->setCurrentRow(1);
        F->actInfo->trigger();
        ASSERT_TRUE(ImgInfoIsVisible());
        TPropEditor &Grid = *ImgInfoForm->FImgInfoPropEditor;
        // The 7 comes from the stored page. The active buffer's image is 32 wide, so the window is
        // not showing that one.
        EXPECT_EQ(Grid.GetString("ImgInfo.General.Width", "<none>"), "7");
        // What is shown belongs to the catalogue and not to a buffer, so it cannot be edited
        // there.
        EXPECT_FALSE(ImgInfoEditable);
        // While the window shows, choosing another file shows its headers.
        F->lvFolderItems->setCurrentRow(0);
        EXPECT_EQ(Grid.GetString("ImgInfo.General.Width", "<none>"), "7");
        // A protected file is named as stored, not as its deciphered twin.
        EXPECT_EQ(Grid.GetString("ImgInfo.Name", ""), "Run.tif");
        DataBaseFormDone();
        ImgInfoDone();
        FBuffs.Clear();
    });
}

TEST_F(DbFormTest, TheTypeTestMatchesWholeExtensions)
{
    // "ti" and "IF" are pieces of known extensions, and "a." has an empty one; a search inside a
    // joined list of extensions would accept them. Case does not matter, and a .txt file counts as
    // a spectrum.
    const struct {
        const char *Name;
        bool Image, Spectrum;
    } Cases[] = {
        {"a.tif", true, false}, {"a.TIFF", true, false}, {"a.fiw", true, false}, {"a.rawvo", true, false},
        {"a.ti", false, false}, {"a.IF", false, false},  {"noext", false, false}, {"a.spt", false, true},
        {"a.ELS", false, true}, {"a.txt", false, true},  {"a.pdf", false, false}, {"a.", false, false},
    };
    for (const auto &C : Cases) {
        EXPECT_EQ(DbIsSupportedImageFile(C.Name), C.Image) << C.Name;
        EXPECT_EQ(DbIsSupportedSpectrumFile(C.Name), C.Spectrum) << C.Name;
    }
}

TEST_F(DbFormTest, FilesDragOutOnceEachAsAFileList)
{
    ForPlainAndProtected([&](const bool Protected) {
        const int32_t A = Db.AddSubFolderToFolder(0, "A");
        ASSERT_TRUE(Db.AddFilesToFolder(A, {Series("Run", 3), Source("b.txt", "b")}).Committed);
        Db.CloseDatabase();
        TDataBaseForm *F = Show();
        F->Db.AskPassword = [](QString &P) { return P = "pw", true; };
        ASSERT_TRUE(F->OpenDatabase(DbFile));
        EXPECT_EQ(F->DragData(), nullptr) << "the database node's folders are not files";
        F->tvFolders->setCurrentItem(Node(F, "A"));
        // Four entries are selected, the three pages of Run and b.txt, but the pages share one
        // file, so two paths are expected.
        F->lvFolderItems->selectAll();
        // The caller owns the data that DragData returns, and the pointer may be null.
        std::unique_ptr<QMimeData> Data(F->DragData());
        if (Protected) {
            // A protected catalogue offers nothing to drag, so no stored file leaves it as it lies
            // on the disk.
            EXPECT_FALSE(Data);
        } else {
            ASSERT_TRUE(Data);
            EXPECT_TRUE(Data->hasFormat("text/uri-list"));
            QStringList Paths;
            for (const QUrl &U : Data->urls())
                Paths << U.toLocalFile();
            EXPECT_EQ(Paths, QStringList({Files + "A/Run.tif", Files + "A/b.txt"}));
            // The default action is to copy, so a drop elsewhere does not take the file out of the
            // catalogue.
            EXPECT_EQ(F->lvFolderItems->defaultDropAction(), Qt::CopyAction);
        }
        DataBaseFormDone();
    });
}

TEST_F(DbFormTest, TheFieldsDialogChoosesTheFileFields)
{
    // The same dialog serves both uses in this test, so the window's command further down has to
    // set the list, the caption and the rule for the button anew.
    TCustomerFieldsForm *D = CustomerFieldsFormNeeded();
    // As Delete Fields uses it: nothing checked, Delete off until one is.
    D->FillFieldList(QStringList({"Grid", "Stain", "Lot"}));
    D->SetButtonOkCaption("Delete");
    // With this on, the button is enabled only while at least one field is checked.
    D->SetUpdateOkState(true);
    QStringList Chosen;
    // The steps are prepared first because UserSelect does not return before the dialog is closed.
    WhenShown<TCustomerFieldsForm>([D] { return D; }, [&](TCustomerFieldsForm &W) {
        EXPECT_FALSE(W.btnOkDelete->isEnabled());
        // The last field is checked before the first, yet the answer below comes in the order of
        // the list: Grid, Lot.
        W.chlstFields->item(2)->setCheckState(Qt::Checked);
        W.chlstFields->item(0)->setCheckState(Qt::Checked);
        EXPECT_TRUE(W.btnOkDelete->isEnabled());
        W.btnOkDelete->click();
    });
    ASSERT_TRUE(D->UserSelect());
    D->GetSelectedFields(Chosen);
    EXPECT_EQ(Chosen, QStringList({"Grid", "Lot"}));

    // The file fields: Ok stays on; unchecking the sort key ends the sorting.
    TDataBaseForm *F = Show();
    FileSortIndex = ffName;
    WhenShown<TCustomerFieldsForm>([D] { return D; }, [&](TCustomerFieldsForm &W) {
        // The caption "Delete" from the first use must not remain, and the list now holds the file
        // fields.
        EXPECT_EQ(W.btnOkDelete->text(), "Ok");
        EXPECT_EQ(W.chlstFields->count(), ffCount);
        EXPECT_EQ(W.chlstFields->item(ffTools)->checkState(), Qt::Unchecked);
        W.chlstFields->item(ffName)->setCheckState(Qt::Unchecked);
        W.chlstFields->item(ffTools)->setCheckState(Qt::Checked);
        W.chlstFields->item(ffName)->setCheckState(Qt::Unchecked);
        EXPECT_TRUE(W.btnOkDelete->isEnabled());
        W.btnOkDelete->click();
    });
    F->mniFileFieldsClick();
    EXPECT_FALSE(FileFields[ffName].Checked);
    EXPECT_TRUE(FileFields[ffTools].Checked);
    // Files cannot stay sorted by a field that is no longer shown, so unchecking the key ends the
    // sorting.
    EXPECT_EQ(FileSortIndex, -1);
    EXPECT_FALSE(F->ppmSortFilesBy->actions()[ffName]->isVisible());
    EXPECT_TRUE(F->ppmSortFilesBy->actions()[ffTools]->isVisible());
    // Cancel keeps them.
    WhenShown<TCustomerFieldsForm>([D] { return D; }, [](TCustomerFieldsForm &W) {
        W.chlstFields->item(ffName)->setCheckState(Qt::Checked);
        // The box was changed in the dialog only; the settings are written when it is accepted.
        W.btnCancel->click();
    });
    F->mniFileFieldsClick();
    EXPECT_FALSE(FileFields[ffName].Checked);
}

TEST_F(DbFormTest, TheDetailsRulesDecideWhatMayBeRenamedOrEdited)
{
    Create();
    const int32_t A = Db.AddSubFolderToFolder(0, "A");
    ASSERT_TRUE(Db.AddFilesToFolder(A, {Series("Run", 2), Source("b.txt", "b")}).Committed);
    Db.Exec("ALTER TABLE FoldersTable ADD [Grid] VARCHAR(255)");
    Db.Exec("ALTER TABLE FoldersTable ADD [Size of grid] VARCHAR(255)");
    // The date is fixed by hand, with an afternoon time, so that the 12-hour and 24-hour formats
    // below give different texts.
    Db.Exec("UPDATE FoldersTable SET [Created] = '2021-03-03T14:05:00.000', [Grid] = 'G7' WHERE ID = ?", {A});
    Db.CloseDatabase();
    using S = TDbDetailsSource;
    const struct {
        const char *Caption;
        S Set;
        bool Fixed;
    } Fixed[] = {
        {"Name", S::FolderDetails, true},  {"files count", S::FolderDetails, true}, {"Path", S::FolderDetails, true},
        {"Comment", S::FileDetails, true}, {"Added", S::FileDetails, true},         {"Grid", S::FolderDetails, false},
        {"Size of grid", S::FolderDetails, true}, {"size of grid", S::FolderDetails, false},
    };
    // This question needs neither a window nor a catalogue, so it is asked before the first one is
    // shown. The name "files count" matches in spite of its case.
    for (const auto &C : Fixed)
        EXPECT_EQ(IsFixedFieldCaption(C.Caption, C.Set), C.Fixed) << C.Caption;
    // Without a window, or without a catalogue, nothing may change.
    EXPECT_FALSE(CanRenameField("Grid", S::FolderDetails));
    TDataBaseForm *F = Show();
    // The window exists by now, but without an open catalogue the answer is still no.
    EXPECT_FALSE(CanEditFieldValue("Grid", S::FolderDetails));
    ASSERT_TRUE(F->OpenDatabase(DbFile));
    F->tvFolders->setCurrentItem(Node(F, "A"));
    // A column the user added may be renamed and edited. Name is fixed as a field but its value
    // may change, for folders as for files. Comment can be edited for a folder only, and Path not
    // at all.
    const struct {
        const char *Caption;
        S Set;
        bool Rename, Edit;
    } Rules[] = {
        {"Grid", S::FolderDetails, true, true},     {"Name", S::FolderDetails, false, true},
        {"Comment", S::FolderDetails, false, true}, {"Comment", S::FileDetails, false, false},
        {"Name", S::FileDetails, false, true},      {"Path", S::FileDetails, false, false},
    };
    for (const auto &C : Rules) {
        EXPECT_EQ(CanRenameField(C.Caption, C.Set), C.Rename) << C.Caption;
        EXPECT_EQ(CanEditFieldValue(C.Caption, C.Set), C.Edit) << C.Caption;
    }
    // A page of a series: its values are the file's, edited nowhere.
    F->lvFolderItems->setCurrentRow(0);
    // Rows 0 and 1 are the two pages of Run and row 2 is b.txt, so the same question is answered
    // differently once the chosen file changes.
    EXPECT_FALSE(CanEditFieldValue("Name", S::FileDetails));
    F->lvFolderItems->setCurrentRow(2);
    EXPECT_TRUE(CanEditFieldValue("Name", S::FileDetails));

    // A folder's rows: the five fixed ones, then its own columns; dates as the settings write them.
    const TFormatSettings Saved = FormatSettings;
    // FormatSettings is a global of the whole program; the copy made above is put back at the end
    // of the test.
    FormatSettings.ShortDateFormat = "m/d/yyyy";
    FormatSettings.DateSeparator = '/';
    FormatSettings.ShortTimeFormat = "h:nn am/pm";
    F->ShowFolderFields(A);
    QStringList R = Rows(F->lvDetails);
    // Five fixed rows and the two added columns, Grid and Size of grid, make seven.
    ASSERT_EQ(R.size(), 7) << R.join(';').toStdString();
    EXPECT_EQ(R[0], "Name=A");
    // Single letters give numbers without leading zeros, and with am/pm in the format 14:05
    // becomes 2:05 PM.
    EXPECT_EQ(R[1], "Created=3/3/2021 2:05 PM");
    // Files are counted, not pages: Run.tif with its two pages and b.txt make two.
    EXPECT_EQ(R[4], "Files Count=2");
    EXPECT_EQ(R[5], "Grid=G7");
    // This column was never filled, and its row is shown all the same with an empty value.
    EXPECT_EQ(R[6], "Size of grid=");
    FormatSettings.ShortDateFormat = "dd.mm.yyyy";
    FormatSettings.DateSeparator = '.';
    FormatSettings.ShortTimeFormat = "hh:nn";
    F->ShowFolderFields(A);
    // The doubled letters pad to two digits. The value ends in a blank here, where the format has
    // no am/pm part.
    EXPECT_EQ(Rows(F->lvDetails)[1], "Created=03.03.2021 14:05 ");
    FormatSettings = Saved;
}

} // namespace

namespace {

// The place the window stores is its frame's: it comes back there, not a
// title bar's height higher at every start.
TEST_F(DbFormTest, TheWindowComesBackWhereItsFrameWasLeft)
{
    TDataBaseForm *F = Show();
    ASSERT_TRUE(F);
    // The position is taken from the part of the screen free of panels, and the offset keeps the
    // frame well inside it.
    const QRect Avail = QGuiApplication::primaryScreen()->availableGeometry();
    F->move(Avail.topLeft() + QPoint(300, 200));
    // The move is carried out through events, so the state is read only after they have been
    // handled.
    QCoreApplication::processEvents();
    const TDbWindowState S = F->CurrentState();
    // The old window is removed and its place put into the settings by hand, as a load of the
    // settings file at the next start would do.
    DataBaseFormDone();
    DBWndLeft = S.Left, DBWndTop = S.Top, DBWndWidth = S.Width, DBWndHeight = S.Height;
    TDataBaseForm *G = Show();
    ASSERT_TRUE(G);
    // The position is compared for the frame but the size for the content, as the state stores
    // them. Taking the content's corner for the frame's would shift the window by the height of
    // its title bar.
    EXPECT_EQ(G->frameGeometry().topLeft(), QPoint(S.Left, S.Top));
    EXPECT_EQ(G->size(), QSize(S.Width, S.Height));
}

} // namespace
