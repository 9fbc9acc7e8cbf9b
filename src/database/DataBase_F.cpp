// The database window: its making, actions, menus, the opening and closing
// of catalogues and its layout. The tree, the file list and the details are
// in DataBase_F_Tree.cpp, DataBase_F_Files.cpp and DataBase_F_Details.cpp.
#include "database/DataBase_F.h"

#include "core/Config_H.h"
#include "core/ProgOptions_H.h"
#include "database/CustomerFieldsList_F.h"
#include "database/DataBaseCfg_L.h"
#include "database/DataBase_U.h"
#include "database/FilterDB_F.h"
#include "services/FileDlgWin_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Msg_L.h"
#include "services/RecentFiles_L.h"
#include "services/Resource_F.h"
#include "services/Service_L_Ctrl.h"
#include "services/WndFunc_L.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QTimer>
#include <QtGui/QDrag>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QShowEvent>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QTreeWidget>

// The pointer becomes null by itself when the window is destroyed, which is how DBShowForm knows
// to make a new one.
QPointer<TDataBaseForm> DataBaseForm;
// The hooks may be left unset; ProgKey and Busy are tested before they are called.
TDbWindowHooks DbWindowHooks;

namespace {

const QString DbFormSection = QStringLiteral("DataBaseForm");

// The file list: drags the selected stored files out as a file list, copy only.
class TDbFileList : public QListWidget {
public:
    // The form is referred to, not owned.
    explicit TDbFileList(TDataBaseForm *Form) : FForm(Form) {}
    QStringList mimeTypes() const override { return {QStringLiteral("text/uri-list")}; }
    QMimeData *mimeData(const QList<QListWidgetItem *> &) const override { return FForm->DragData(); }
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction; }

protected:
    void startDrag(Qt::DropActions) override
    {
        // Without data no drag begins. Otherwise the QDrag object takes ownership of the data.
        QMimeData *Data = FForm->DragData();
        if (!Data)
            return;
        auto *Drag = new QDrag(this);
        Drag->setMimeData(Data);
        // exec runs an event loop of its own until the drop or its cancelling, so the flag marks
        // the time a drag from this very list is under way.
        FForm->FDragStarted = true;
        Drag->exec(Qt::CopyAction, Qt::CopyAction);
        FForm->FDragStarted = false;
    }

private:
    TDataBaseForm *FForm;
};

QIcon DbSortSign(bool Ascending)
{
    // Draws a triangle on a transparent ground, pointing up for ascending and down for descending.
    QPixmap P(16, 16);
    P.fill(Qt::transparent);
    QPainter G(&P);
    G.setRenderHint(QPainter::Antialiasing);
    G.setBrush(Qt::black);
    const QPolygon Up({QPoint(8, 3), QPoint(14, 12), QPoint(2, 12)});
    const QPolygon Down({QPoint(2, 4), QPoint(14, 4), QPoint(8, 13)});
    G.drawPolygon(Ascending ? Up : Down);
    return QIcon(P);
}

// ImageIndex is 0 for ascending, 1 for descending and -1 for no mark. Icon visibility is set
// explicitly because some platforms hide menu icons by default.
void SetSortMark(QAction *A, int32_t ImageIndex)
{
    A->setProperty("ImageIndex", ImageIndex);
    A->setIcon(ImageIndex < 0 ? QIcon() : DbSortSign(ImageIndex == 0));
    A->setIconVisibleInMenu(ImageIndex >= 0);
}

} // namespace

// Looks the text up in the window's own section of the translations, whose name is also the
// window's object name.
QString DbFormTr(const QString &Text) { return LngTranslate(Text, DbFormSection); }

// ---------------------------------------------------------------------------
// keys

bool TDataBaseForm::eventFilter(QObject *Watched, QEvent *Event)
{
    // Keys act on release, and releases made by auto-repeat are passed over, so holding Delete
    // down removes one thing and not a series.
    if (Event->type() != QEvent::KeyRelease)
        return QMainWindow::eventFilter(Watched, Event);
    const auto *K = static_cast<QKeyEvent *>(Event);
    // An editor open on a label takes its keys itself: they never come here.
    if (K->isAutoRepeat())
        return QMainWindow::eventFilter(Watched, Event);
    if (K->key() == Qt::Key_Delete) {
        // The focused widget decides what Delete means: the tree a folder, the file list a file,
        // the details a field. Triggering a disabled action does nothing, so a read-only catalogue
        // keeps its content.
        QAction *Act = Watched == tvFolders ? actDeleteFolder : Watched == lvFolderItems ? actDeleteFile : actDeleteField;
        if (Act)
            Act->trigger();
        return true;
    }
    // F5 rereads the folders when pressed in the tree; elsewhere it goes on to the base class.
    if (K->key() == Qt::Key_F5 && Watched == tvFolders) {
        UpdateFoldersTree();
        return true;
    }
    return QMainWindow::eventFilter(Watched, Event);
}

// ---------------------------------------------------------------------------
// creation

TDataBaseForm::TDataBaseForm(QWidget *Parent) : QMainWindow(Parent)
{
    // Shown again by its own settings, not by the layout, which keeps only its
    // place in the stacking order.
    setProperty(WndPropStackKey, QStringLiteral("DataBase"));
    setObjectName(DbFormSection);
    setProperty("HelpContext", 11800);
    tvFolders = new QTreeWidget;
    tvFolders->setObjectName(QStringLiteral("tvFolders"));
    tvFolders->setHeaderHidden(true);
    tvFolders->setIndentation(27);
    tvFolders->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *FileList = new TDbFileList(this);
    lvFolderItems = FileList;
    lvFolderItems->setObjectName(QStringLiteral("lvFolderItems"));
    lvFolderItems->setViewMode(QListView::IconMode);
    lvFolderItems->setIconSize(QSize(DbThumbSize, DbThumbSize));
    lvFolderItems->setResizeMode(QListView::Adjust);
    lvFolderItems->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvFolderItems->setMovement(QListView::Static);
    // setMovement(Static) switches dragging off, so this has to come after it.
    lvFolderItems->setDragEnabled(true);
    lvFolderItems->setDragDropMode(QAbstractItemView::DragOnly);
    lvFolderItems->setDefaultDropAction(Qt::CopyAction);
    lvFolderItems->setContextMenuPolicy(Qt::CustomContextMenu);
    lvDetails = new QTreeWidget;
    lvDetails->setObjectName(QStringLiteral("lvDetails"));
    lvDetails->setColumnCount(2);
    lvDetails->setRootIsDecorated(false);
    lvDetails->setHeaderLabels(
        {DbFormTr(QStringLiteral("<$Folder Field$>")), DbFormTr(QStringLiteral("<$Field Value$>"))});
    lvDetails->header()->setMinimumSectionSize(125);
    lvDetails->setColumnWidth(0, 125);
    lvAttachedDocs = new QListWidget;
    lvAttachedDocs->setObjectName(QStringLiteral("lvAttachedDocs"));
    lvAttachedDocs->setViewMode(QListView::IconMode);
    lvAttachedDocs->setIconSize(QSize(48, 48));
    lvAttachedDocs->setContextMenuPolicy(Qt::CustomContextMenu);
    // The splitters are nested: the tree stands left of everything, the file list above the
    // details panel, and inside that panel the fields above the attached documents.
    splHorzComments = new QSplitter(Qt::Vertical);
    splHorzComments->setObjectName(QStringLiteral("splHorzComments"));
    splHorzComments->addWidget(lvDetails);
    splHorzComments->addWidget(lvAttachedDocs);
    // The panel is the inner splitter itself under a second name: hiding one hides the other.
    pnlDetails = splHorzComments;
    splHorz = new QSplitter(Qt::Vertical);
    splHorz->addWidget(lvFolderItems);
    splHorz->addWidget(pnlDetails);
    splVert = new QSplitter(Qt::Horizontal);
    splVert->addWidget(tvFolders);
    splVert->addWidget(splHorz);
    // The right side takes the extra width when the window grows, so the tree keeps its own.
    splVert->setStretchFactor(1, 1);
    setCentralWidget(splVert);
    resize(900, 640);

    // The order matters: the menus insert the actions, and the file sort menu fills a submenu made
    // by BuildMenus. FileFields must hold its start values by now.
    BuildActions();
    BuildMenus();
    BuildFileSortMenu();
    // Keys typed in these three widgets pass through eventFilter first.
    for (QWidget *W : {static_cast<QWidget *>(tvFolders), static_cast<QWidget *>(lvFolderItems),
                       static_cast<QWidget *>(lvDetails)})
        W->installEventFilter(this);

    connect(tvFolders, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *Node, QTreeWidgetItem *) { UpdateFolderView(Node); });
    // A click on the folder that is already current raises no change signal. This handler brings
    // the folder's fields back after a file's details were shown.
    connect(tvFolders, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *Node, int) {
        FDetailsSource = TDbDetailsSource::FolderDetails;
        if (Node && Node == tvFolders->currentItem() && Node->data(0, DbFolderRole).toInt() > 0)
            ShowFolderFields(Node->data(0, DbFolderRole).toInt());
    });
    connect(tvFolders, &QWidget::customContextMenuRequested, this, [this](const QPoint &At) {
        pmFoldersPopup();
        pmFolders->popup(tvFolders->viewport()->mapToGlobal(At));
    });
    // The current entry is null when the list becomes empty. An entry without file data is a
    // folder shown in the list, and its fields are shown instead.
    connect(lvFolderItems, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *Item, QListWidgetItem *) {
        if (!Item)
            return;
        if (const TFileData *F = ItemData(Item)) {
            FDetailsSource = TDbDetailsSource::FileDetails;
            ShowFileFields(*F);
        }
        else
            ShowFolderFields(Item->data(DbFolderRole).toInt());
    });
    connect(lvFolderItems, &QListWidget::itemDoubleClicked, this, [this] { lvFolderItemsDblClick(); });
    connect(lvFolderItems, &QWidget::customContextMenuRequested, this, [this](const QPoint &At) {
        pmFilePopup();
        pmFile->popup(lvFolderItems->viewport()->mapToGlobal(At));
    });
    connect(lvAttachedDocs, &QListWidget::itemDoubleClicked, this, [this] { lvAttachedDocsDblClick(); });
    // Attaching and detaching depend on the selection in two lists, so changes in either one
    // update the actions.
    connect(lvFolderItems, &QListWidget::itemSelectionChanged, this, [this] { UpdateAttachActions(); });
    connect(lvAttachedDocs, &QListWidget::itemSelectionChanged, this, [this] { UpdateAttachActions(); });
    connect(lvAttachedDocs, &QListWidget::currentItemChanged, this, [this] { UpdateAttachActions(); });
    connect(lvAttachedDocs, &QWidget::customContextMenuRequested, this, [this](const QPoint &At) {
        UpdateAttachActions();
        pmAttach->popup(lvAttachedDocs->viewport()->mapToGlobal(At));
    });

    // The catalogues are SQLite files: the driver is the provider.
    FOleJetPresent = TDataBase::DriverAvailable();
    actNewDB->setEnabled(FOleJetPresent);
    actOpenDB->setEnabled(FOleJetPresent);
    mnuReopen->setEnabled(FOleJetPresent);
    // A password prompt that was set beforehand is kept.
    if (!Db.AskPassword)
        Db.AskPassword = [](QString &Password) {
            Password.clear();
            return MsgPassword(Password, DbFormTr(QStringLiteral("<$Enter password$>")));
        };

    // The list has no parent object, so the destructor deletes it. It keeps up to 10 entries.
    FRecentFiles = new tRecentFilesList(DbWindowHooks.ProgKey ? DbWindowHooks.ProgKey() : QString(),
                                        QStringLiteral("Database"), 10);
    FRecentFiles->SetRecentMenu(mnuReopen);
    FRecentFiles->OnSelectFile = [this](const QString &File, bool &MoveUp) { ReopenRecentDatabase(File, MoveUp); };
    tmrThumbs = new QTimer(this);
    // With an interval of 0 the timer fires when no other events wait, so thumbnails are made
    // between the user's actions without blocking the window.
    tmrThumbs->setInterval(0);
    connect(tmrThumbs, &QTimer::timeout, this, [this] { MakeThumbs(); });
    tmrService = new QTimer(this);
    // Drives the postponed step held in FTimerEvent, trying again every half second while the
    // timer runs.
    tmrService->setInterval(500);
    connect(tmrService, &QTimer::timeout, this, [this] { tmrServiceTimer(); });

    FLastOpenedPath = FileDlgPathToImages;
    FLastOpenedDBPath = ProgDocFolder + QStringLiteral("Database/");
    // With no documents folder the path would be relative, and the directory would appear wherever
    // the program was started.
    if (!ProgDocFolder.isEmpty())
        QDir().mkpath(FLastOpenedDBPath);
    // One missing value is enough to leave the size set above.
    if (DBWndLeft != -1 && DBWndTop != -1 && DBWndWidth != -1 && DBWndHeight != -1)
        SetBounds(DBWndLeft, DBWndTop, DBWndWidth, DBWndHeight);
    // Sizes and visibility come before the actions' state, and both need the widgets, actions and
    // menus made above.
    ApplyViewConfig();
    UpdateCaptionAndActions();
    RegisterDropTargets();
    ConnectEditing();
    // The window makes itself known last, when its widgets, menus and layout exist.
    DBConfigWindow = this;
}

TDataBaseForm::~TDataBaseForm()
{
    DBSaveSorting();
    // Withdrawn before the parts are taken down; the test leaves another window's registration
    // alone. The child widgets still exist during CloseDatabase, as the base class removes them
    // later.
    if (DBConfigWindow == this)
        DBConfigWindow = nullptr;
    CloseDatabase();
    delete FRecentFiles;
}

void TDataBaseForm::BuildActions()
{
    // Makes an action, stores it in the given member and connects it to its method. Adding it to
    // the window lets its shortcut work without a menu being open.
    auto Add = [this](QAction *&A, const char *Name, const char *Caption, void (TDataBaseForm::*Slot)()) {
        A = new QAction(DbFormTr(QString::fromLatin1(Caption)), this);
        A->setObjectName(QString::fromLatin1(Name));
        addAction(A);
        connect(A, &QAction::triggered, this, Slot);
    };
    using F = TDataBaseForm;
    Add(actNewDB, "actNewDB", "New Database", &F::actNewDBExecute);
    Add(actOpenDB, "actOpenDB", "Open Database", &F::actOpenDBExecute);
    Add(actCloseDB, "actCloseDB", "Close Database", &F::actCloseDBExecute);
    Add(actSetPassword, "actSetPassword", "Set Password", &F::actSetPasswordExecute);
    Add(actBackupStore, "actBackupStore", "Store", &F::actBackupStoreExecute);
    Add(actBackupRestore, "actBackupRestore", "Restore", &F::actBackupRestoreExecute);
    Add(actSettings, "actSettings", "Settings", &F::actSettingsExecute);
    Add(actNewFolder, "actNewFolder", "New Folder", &F::actNewFolderExecute);
    Add(actNewSubFolder, "actNewSubFolder", "New SubFolder", &F::actNewSubFolderExecute);
    Add(actRenameFolder, "actRenameFolder", "Rename", &F::actRenameFolderExecute);
    Add(actDeleteFolder, "actDeleteFolder", "Delete Folder", &F::actDeleteFolderExecute);
    Add(actDeleteFile, "actDeleteFile", "Delete File", &F::actDeleteFileExecute);
    Add(actInsertFileImageToFolder, "actInsertFileImageToFolder", "Image from File",
        &F::actInsertFileImageToFolderExecute);
    Add(actInsertBufferImageToFolder, "actInsertBufferImageToFolder", "Image from Buffer",
        &F::actInsertBufferImageToFolderExecute);
    Add(actInsertSpectraFromFile, "actInsertSpectraFromFile", "Spectra From File",
        &F::actInsertSpectraFromFileExecute);
    Add(actInsertSpecraFromBuffer, "actInsertSpecraFromBuffer", "Spectra From Buffer",
        &F::actInsertSpecraFromBufferExecute);
    Add(actInsertDocumentToFolder, "actInsertDocumentToFolder", "Document", &F::actInsertDocumentToFolderExecute);
    Add(actInsertFileToFolder, "actInsertFileToFolder", "File", &F::actInsertFileToFolderExecute);
    Add(actAddNewField, "actAddNewField", "Add Field", &F::actAddNewFieldExecute);
    Add(actRenameField, "actRenameField", "Rename Field", &F::actRenameFieldExecute);
    Add(actEditField, "actEditField", "Edit Value", &F::actEditFieldExecute);
    Add(actDeleteField, "actDeleteField", "Delete Fields", &F::actDeleteFieldExecute);
    Add(actAttachAdd, "actAttachAdd", "Attach Document", &F::actAttachAddExecute);
    Add(actAttachRemove, "actAttachRemove", "Detach Document", &F::actAttachRemoveExecute);
    Add(actFilter, "actFilter", "Filter", &F::actFilterExecute);
    Add(actSearch, "actSearch", "Search", &F::actSearchExecute);
    Add(actInfo, "actInfo", "Show Image Info", &F::actInfoExecute);
    Add(actViewFields, "actViewFields", "Fields", &F::actViewFieldsExecute);
    Add(actViewDocuments, "actViewDocuments", "Documents", &F::actViewDocumentsExecute);
    // These two show a check mark, which SetFieldsVisible and SetAttachedDocsVisible set from the
    // real visibility.
    actViewFields->setCheckable(true);
    actViewDocuments->setCheckable(true);
    // Empty in this edition: nothing to offer.
    actSetPassword->setVisible(false);
    actBackupStore->setVisible(false);
    actBackupRestore->setVisible(false);
    actOpenDB->setShortcut(QKeySequence::Open);
    actFilter->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    // The keys react while this window is the active one, so another window can use the same
    // combinations.
    for (QAction *A : {actOpenDB, actFilter})
        A->setShortcutContext(Qt::WindowShortcut);
}

void TDataBaseForm::BuildMenus()
{
    // A null Parent puts the menu on the menu bar.
    auto Menu = [this](QMenu *Parent, const char *Name, const char *Caption) {
        QMenu *M = Parent ? Parent->addMenu(DbFormTr(QString::fromLatin1(Caption)))
                          : menuBar()->addMenu(DbFormTr(QString::fromLatin1(Caption)));
        M->setObjectName(QString::fromLatin1(Name));
        return M;
    };
    // Inside this method Db is the menu and hides the member Db, the catalogue.
    QMenu *Db = Menu(nullptr, "mnuDatabase", "Database");
    Db->addAction(actNewDB);
    Db->addAction(actOpenDB);
    mnuReopen = Menu(Db, "mnuReopen", "Reopen");
    Db->addAction(actCloseDB);
    Db->addSeparator();
    Db->addAction(actSetPassword);
    QMenu *Backup = Menu(Db, "mnuBackup", "Backup");
    Backup->addAction(actBackupStore);
    Backup->addAction(actBackupRestore);
    Backup->addAction(actSettings);
    Db->addSeparator();
    Db->addAction(DbFormTr(QStringLiteral("Close")), this, &QWidget::close)->setObjectName(QStringLiteral("mniClose"));

    QMenu *Folder = Menu(nullptr, "mnuFolder", "Folder");
    for (QAction *A : {actNewFolder, actNewSubFolder, actRenameFolder, actDeleteFolder})
        Folder->addAction(A);
    Folder->addSeparator();
    Folder->addAction(actDeleteFile);
    Folder->addSeparator();
    Folder->addAction(actFilter);
    Folder->addAction(actSearch);

    QMenu *Insert = Menu(nullptr, "mnuInsert", "Insert");
    for (QAction *A : {actInsertFileImageToFolder, actInsertBufferImageToFolder, actInsertSpectraFromFile,
                       actInsertSpecraFromBuffer, actInsertDocumentToFolder, actInsertFileToFolder})
        Insert->addAction(A);
    Insert->addSeparator();
    Insert->addAction(actAttachAdd);
    Insert->addAction(actAttachRemove);

    QMenu *Field = Menu(nullptr, "mnuFolderField", "Folder Field");
    for (QAction *A : {actAddNewField, actRenameField, actEditField, actDeleteField})
        Field->addAction(A);

    QMenu *View = Menu(nullptr, "mnuView", "View");
    View->addAction(actViewFields);
    View->addAction(actViewDocuments);
    View->addSeparator();
    View->addAction(actInfo);
    mniFileFields =
        View->addAction(DbFormTr(QStringLiteral("File Fields...")), this, &TDataBaseForm::mniFileFieldsClick);
    mniFileFields->setObjectName(QStringLiteral("mniFileFields"));

    QToolBar *Bar = addToolBar(DbFormTr(QStringLiteral("Database")));
    Bar->setObjectName(QStringLiteral("tbDatabase"));
    Bar->addAction(actOpenDB);
    Bar->addAction(actCloseDB);
    Bar->addSeparator();
    Bar->addAction(actNewFolder);
    Bar->addAction(actNewSubFolder);
    Bar->addAction(actDeleteFolder);
    Bar->addSeparator();
    Bar->addAction(actInsertFileImageToFolder);
    Bar->addAction(actInsertFileToFolder);
    Bar->addAction(actDeleteFile);
    Bar->addSeparator();
    Bar->addAction(actFilter);
    Bar->addAction(actInfo);

    pmFolders = new QMenu(this);
    pmFolders->setObjectName(QStringLiteral("pmFolders"));
    for (QAction *A : {actNewFolder, actNewSubFolder, actRenameFolder, actDeleteFolder})
        pmFolders->addAction(A);
    pmFolders->addSeparator();
    // The popup shares the menu bar's Insert and Folder Field menus. addMenu returns the menu's
    // own action, so a change to it, the object name included, shows in both places.
    pmFolders->addMenu(Insert)->setObjectName(QStringLiteral("ppmInsert"));
    pmFolders->addMenu(Field)->setObjectName(QStringLiteral("ppmField"));
    pmFolders->addSeparator();
    ppmSortFoldersBy = Menu(pmFolders, "ppmSortFoldersBy", "Sort By");
    pmFolders->addAction(actFilter);

    pmFile = new QMenu(this);
    pmFile->setObjectName(QStringLiteral("pmFile"));
    ppmRenameData = pmFile->addAction(DbFormTr(QStringLiteral("Rename")));
    ppmRenameData->setObjectName(QStringLiteral("ppmRenameData"));
    connect(ppmRenameData, &QAction::triggered, this, [this] {
        // Renaming opens the editor on the entry itself, so there must be a current one.
        if (QListWidgetItem *It = lvFolderItems->currentItem())
            lvFolderItems->editItem(It);
    });
    ppmDeleteFile = pmFile->addAction(DbFormTr(QStringLiteral("Delete File")));
    ppmDeleteFile->setObjectName(QStringLiteral("ppmDeleteFile"));
    // A separate action, because pmFilePopup enables it by the selection, while actDeleteFile
    // follows the state of the catalogue. It passes the click on, and nothing happens if that one
    // is disabled.
    connect(ppmDeleteFile, &QAction::triggered, actDeleteFile, &QAction::trigger);
    pmFile->addAction(actInfo);
    pmFile->addAction(actAttachAdd);
    pmFile->addSeparator();
    ppmSortFilesBy = Menu(pmFile, "ppmSortFilesBy", "Sort by");
    pmFile->addAction(mniFileFields);

    pmFolderField = new QMenu(this);
    pmFolderField->setObjectName(QStringLiteral("pmFolderField"));
    for (QAction *A : {actAddNewField, actRenameField, actEditField, actDeleteField})
        pmFolderField->addAction(A);
    pmFileField = new QMenu(this);
    pmFileField->setObjectName(QStringLiteral("pmFileField"));
    pmFileField->addAction(actEditField);
    pmAttach = new QMenu(this);
    pmAttach->setObjectName(QStringLiteral("pmAttach"));
    pmAttach->addAction(actAttachAdd);
    pmAttach->addAction(actAttachRemove);
    lvDetails->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lvDetails, &QWidget::customContextMenuRequested, this, [this](const QPoint &At) {
        const QPoint Global = lvDetails->viewport()->mapToGlobal(At);
        const TFileData *Sel = SelectedFile();
        // The details can belong to a folder in the tree, a folder entry in the file list, or a
        // file. The first two get the field menu.
        const bool FolderShown = FDetailsSource == TDbDetailsSource::FolderDetails && SelectedFolderID() > 0;
        const bool FolderItem = lvFolderItems->currentItem() && !ItemData(lvFolderItems->currentItem()) &&
                                FFilesShowFoldersNow;
        if (FolderShown || FolderItem)
            pmFolderField->popup(Global);
        else if (FDetailsSource == TDbDetailsSource::FileDetails && Sel) {
            const QTreeWidgetItem *Row = lvDetails->itemAt(At);
            // For a file just the Name row has a menu. The row is recognised by its translated
            // caption, so this text must be the same as the one the details are filled with.
            if (Row && Row->text(0) == DbFormTr(QStringLiteral("<$Name$>")))
                pmFileField->popup(Global);
        }
    });
    connect(lvDetails, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *Row, QTreeWidgetItem *) {
        // With no current row both actions are off; otherwise the field's name and the kind of
        // details decide.
        actEditField->setEnabled(Row && CanEditFieldValue(Row->text(0), FDetailsSource));
        actRenameField->setEnabled(Row && CanRenameField(Row->text(0), FDetailsSource));
    });
}

// ---------------------------------------------------------------------------
// sort menus

void TDataBaseForm::BuildFolderSortMenu()
{
    // Rebuilt for each catalogue, because the user's own columns are offered too. Without an open
    // one the menu stays empty.
    ppmSortFoldersBy->clear();
    if (!Db.IsOpen())
        return;
    const QStringList Columns = Db.FolderColumns();
    auto Add = [this](const QString &Caption, const QString &Key) {
        QAction *A = ppmSortFoldersBy->addAction(DbFormTr(QStringLiteral("<$%1$>").arg(Caption)));
        // The raw column name is kept beside the translated caption, as this is what goes into
        // FolderSortField.
        A->setData(Key);
        SetSortMark(A, -1);
        connect(A, &QAction::triggered, this, [this, A] { ppmSortByFoldersClick(A); });
    };
    // The two columns left out serve the tree's structure and mean nothing to the user as an
    // order.
    for (const QString &C : Columns)
        if (C.compare(QLatin1String("ID"), Qt::CaseInsensitive) != 0 &&
            C.compare(QLatin1String("ParentFolder"), Qt::CaseInsensitive) != 0)
            Add(C, C);
    // Not a column of the table: DbFolderSortKeys knows this key and counts the files.
    Add(QStringLiteral("Files Count"), QStringLiteral("FilesCount"));
}

void TDataBaseForm::BuildFileSortMenu()
{
    ppmSortFilesBy->clear();
    auto Add = [this](const QString &Caption, int32_t Tag) {
        QAction *A = ppmSortFilesBy->addAction(Caption);
        A->setData(Tag);
        SetSortMark(A, -1);
        connect(A, &QAction::triggered, this, [this, A] { mnuSortByFileClick(A); });
    };
    // The fields go in first and without gaps, because UpdateSortFilesMenu takes a menu position
    // for a field index. The separator and the -1 entry must stay behind them.
    for (size_t I = 0; I < FileFields.size(); ++I)
        Add(DbFormTr(QStringLiteral("<$%1$>").arg(FileFields[I].Name)), int32_t(I));
    if (!FileFields.empty()) {
        ppmSortFilesBy->addSeparator();
        Add(DbFormTr(QStringLiteral("<$No sorting$>")), -1);
    }
    UpdateSortFilesMenu();
}

void TDataBaseForm::UpdateSortFilesMenu()
{
    const QList<QAction *> Items = ppmSortFilesBy->actions();
    // Unchecked fields are hidden, not removed, so that positions and indexes keep matching. The
    // loop ends before the separator.
    for (int I = 0; I < Items.size() && size_t(I) < FileFields.size(); ++I)
        Items[I]->setVisible(FileFields[size_t(I)].Checked);
}

void TDataBaseForm::pmFoldersPopup()
{
    if (!ppmSortFoldersBy->isEnabled())
        return;
    // Marks are set when the menu opens, so a field loaded from the settings is shown as well. An
    // empty sort field marks no entry.
    for (QAction *A : ppmSortFoldersBy->actions())
        SetSortMark(A, A->data().toString().compare(FolderSortField, Qt::CaseInsensitive) == 0 &&
                               !FolderSortField.isEmpty()
                           ? (FolderSortAscending ? 0 : 1)
                           : -1);
}

void TDataBaseForm::pmFilePopup()
{
    QListWidgetItem *Cur = lvFolderItems->currentItem();
    // The current entry can be unselected, for instance after a Ctrl+click; the commands need it
    // to be both.
    const bool Selected = Cur && Cur->isSelected();
    const TFileData *F = Selected ? ItemData(Cur) : nullptr;
    const bool Writable = Db.IsOpen() && !Db.FReadOnly;
    // A page of a series can not be renamed by itself. For a folder entry F is null and renaming
    // is allowed.
    ppmRenameData->setEnabled(Selected && Writable && !(F && F->PartOfSerie));
    ppmDeleteFile->setEnabled(Selected && Writable);
    // Sorting is offered inside a stored folder, whose id is above 0.
    ppmSortFilesBy->setEnabled(Db.IsOpen() && Selected && SelectedFolderID() > 0);
    ppmSortFilesBy->menuAction()->setEnabled(ppmSortFilesBy->isEnabled());
    if (!ppmSortFilesBy->isEnabled())
        return;
    for (QAction *A : ppmSortFilesBy->actions()) {
        if (A->isSeparator())
            continue;
        const int32_t Tag = A->data().toInt();
        // The "No sorting" entry carries -1 and gets no mark.
        SetSortMark(A, Tag != -1 && Tag == FileSortIndex ? (FileSortAscending ? 0 : 1) : -1);
    }
}

void TDataBaseForm::ppmSortByFoldersClick(QAction *Item)
{
    const QString Key = Item->data().toString();
    // Choosing the same field again turns the direction, and another field takes over the present
    // one: from Name ascending, Name gives descending, and Created after that is descending too.
    if (Key == FolderSortField)
        FolderSortAscending = !FolderSortAscending;
    FolderSortField = Key;
    // The new order becomes visible by filling the tree again.
    UpdateFoldersTree();
}

void TDataBaseForm::mnuSortByFileClick(QAction *Item)
{
    const int32_t Tag = Item->data().toInt();
    if (Tag == FileSortIndex)
        FileSortAscending = !FileSortAscending;
    else
        FileSortIndex = Tag;
    // Showing the current folder again applies the new order; with no folder there is nothing to
    // sort.
    if (QTreeWidgetItem *Node = tvFolders->currentItem())
        UpdateFolderView(Node);
}

void TDataBaseForm::mniFileFieldsClick()
{
    TCustomerFieldsForm *D = CustomerFieldsFormNeeded();
    // The dialog may have been used before, so its list, button caption and state are set on each
    // call. Cancelling leaves FileFields as it was.
    D->FillFieldList(FileFields);
    D->SetButtonOkCaption(QStringLiteral("Ok"));
    D->SetUpdateOkState(false);
    if (!D->UserSelect())
        return;
    D->GetFields(FileFields);
    UpdateSortFilesMenu();
    // A field that is no longer checked can not stay the sort key, since its menu entry is hidden
    // and the user could not see what sorts the list.
    if (FileSortIndex < 0 || size_t(FileSortIndex) >= FileFields.size() || !FileFields[size_t(FileSortIndex)].Checked)
        FileSortIndex = -1;
    // The details follow the new choice at once when a file is selected.
    if (const TFileData *F = SelectedFile())
        ShowFileFields(*F);
}

// ---------------------------------------------------------------------------
// caption, actions, opening

void TDataBaseForm::UpdateCaptionAndActions()
{
    QString T = LngTranslate(QStringLiteral("<$DataBase$>"));
    if (!Db.FFileDB.isEmpty()) {
        // completeBaseName cuts just the last extension: "cells.v2.db" is shown as "cells.v2".
        const QString Name = QFileInfo(Db.FFileDB).completeBaseName();
        // Both parts are put in by one arg call, so a "%2" within the file name is not taken for a
        // placeholder.
        T += Db.FReadOnly ? QStringLiteral(" [%1 - %2]").arg(Name, DbFormTr(QStringLiteral("<$READONLY$>")))
                          : QStringLiteral(" [%1]").arg(Name);
    }
    setWindowTitle(T);
    // Two levels: looking at a catalogue needs an open one, changing it also needs one that is not
    // read-only.
    const bool Connected = Db.IsOpen();
    const bool Editable = Connected && !Db.FReadOnly;
    for (QAction *A : {actCloseDB, actInfo, actFilter})
        A->setEnabled(Connected);
    for (QAction *A : {actNewFolder, actNewSubFolder, actRenameFolder, actDeleteFolder, actDeleteFile, actSetPassword,
                       actBackupStore, actBackupRestore, actAddNewField, actEditField, actRenameField, actDeleteField,
                       actInsertFileImageToFolder, actInsertBufferImageToFolder, actInsertDocumentToFolder,
                       actInsertFileToFolder, actSearch})
        A->setEnabled(Editable);
    // The attach actions depend on the selection too and are worked out separately.
    UpdateAttachActions();
    // Editing a label in place is a change as well, so a read-only catalogue does not start it.
    lvFolderItems->setEditTriggers(Editable ? QAbstractItemView::EditKeyPressed : QAbstractItemView::NoEditTriggers);
    ppmSortFilesBy->setEnabled(Connected);
    ppmSortFoldersBy->setEnabled(Connected);
}

bool TDataBaseForm::OpenDatabase(const QString &Path)
{
    // The former catalogue is closed before the new one is tried, so a failed opening leaves the
    // window empty.
    CloseDatabase();
    if (!FOleJetPresent)
        return false;
    const bool Ok = DbOpenCommand(Db, Path);
    if (Ok) {
        // Taken from the opened catalogue, so the next file dialog starts in its folder.
        FLastOpenedDBPath = QFileInfo(Db.FFileDB).absolutePath() + QLatin1Char('/');
        UpdateCaptionAndActions();
        // The sort menu reads its columns from the catalogue, so it has to be open.
        BuildFolderSortMenu();
        FillTree();
        DBFilterChangeDatabase();
    }
    // Reached after a failure as well, so caption and actions tell the real state.
    UpdateCaptionAndActions();
    return Ok;
}

void TDataBaseForm::CloseDatabase()
{
    DBFilterHide();
    // The timer stops before its row list is emptied, so MakeThumbs does not run for entries that
    // are going away.
    tmrThumbs->stop();
    FThumbRows.clear();
    FThumbNext = 0;
    // The widgets are emptied before FFolderFiles, so no entry stays on screen after its record is
    // gone.
    tvFolders->clear();
    lvFolderItems->clear();
    lvDetails->clear();
    lvAttachedDocs->clear();
    FFolderFiles.clear();
    FThumbs.clear();
    // A file name without an open connection counts too, because the caption shows a name whenever
    // FFileDB is not empty.
    if (Db.IsOpen() || !Db.FFileDB.isEmpty())
        Db.CloseDatabase();
    UpdateCaptionAndActions();
}

void TDataBaseForm::ReopenRecentDatabase(const QString &recentFile, bool &moveMenuUp)
{
    // The entry is reported for moving up before the opening is tried, so its outcome plays no
    // part.
    moveMenuUp = true;
    CloseDatabase();
    OpenDatabase(recentFile);
}

void TDataBaseForm::actOpenDBExecute()
{
    TResourceModule *R = ResourceModuleNeeded();
    // The dialog is shared through the resource module; without it the command does nothing.
    TOpenDialogVo *D = R ? R->OpenDialogVo : nullptr;
    if (!D)
        return;
    D->SetTitle(DbFormTr(QStringLiteral("<$Open database$>")));
    D->SetFilter(DbFormTr(QStringLiteral("<$Database files$> (*.db)|*.db|")));
    D->SetInitialDir(FLastOpenedDBPath);
    D->SetFileName(QString());
    D->SetOptions(D->Options() & ~ofAllowMultiSelect);
    // Another user's selection handler must not react to catalogues picked here, so it is taken
    // off for the run and put back before anything can return.
    const tOnFileDlgSelect FormerSelect = D->OnFileSelect;
    D->OnFileSelect = nullptr;
    const bool Chosen = D->Execute();
    D->OnFileSelect = FormerSelect;
    if (!Chosen || D->FileName().isEmpty())
        return;
    // The name is copied, which makes it independent of what happens to the shared dialog later.
    const QString File = D->FileName();
    CloseDatabase();
    // A file that failed to open does not enter the recent list.
    if (OpenDatabase(File))
        FRecentFiles->AddRecentFile(File);
}

void TDataBaseForm::actCloseDBExecute() { CloseDatabase(); }

// isVisibleTo leaves out whether the window itself is shown, so the switch works from the part's
// own state.
void TDataBaseForm::actViewFieldsExecute() { SetFieldsVisible(!lvDetails->isVisibleTo(this)); }

void TDataBaseForm::actViewDocumentsExecute() { SetAttachedDocsVisible(!lvAttachedDocs->isVisibleTo(this)); }

void TDataBaseForm::showEvent(QShowEvent *Event)
{
    QMainWindow::showEvent(Event);
    // A spontaneous event comes from the window system, such as restoring a minimised window,
    // whose catalogue is still open.
    if (Event->spontaneous())
        return;
    if (FRecentFiles->Count() >= 1) {
        // The last catalogue is opened from the timer, after the window had time to appear. While
        // the program is busy the step stays in place and is tried again at the next tick.
        FTimerEvent = [this](QObject *) {
            if (DbWindowHooks.Busy && DbWindowHooks.Busy())
                return;
            // Timer and step are cleared before opening, so a slow opening or a message box shown
            // by it can not start the step a second time.
            tmrService->stop();
            FTimerEvent = nullptr;
            const QString File = FRecentFiles->GetRecentFile(1);
            if (!File.isEmpty())
                OpenDatabase(File);
        };
        tmrService->start();
    }
}

void TDataBaseForm::hideEvent(QHideEvent *Event)
{
    QMainWindow::hideEvent(Event);
    // A minimised window keeps its catalogue.
    if (!Event->spontaneous()) {
        // A reopening still waiting is dropped, otherwise it would open a catalogue in a hidden
        // window.
        tmrService->stop();
        FTimerEvent = nullptr;
        CloseDatabase();
    }
}

void TDataBaseForm::tmrServiceTimer()
{
    if (FTimerEvent) {
        // The step sets FTimerEvent to null while it runs, which would destroy the function being
        // executed. The copy keeps it alive until it returns.
        const auto Ev = FTimerEvent;
        Ev(tmrService);
    }
}

// ---------------------------------------------------------------------------
// layout

TDbWindowState TDataBaseForm::CurrentState() const
{
    TDbWindowState S;
    S.Visible = isVisible();
    // The position is that of the frame and the size that of the client area, the pair SetBounds
    // takes back.
    S.Left = x(), S.Top = y(), S.Width = width(), S.Height = height();
    S.TreeWidth = tvFolders->width();
    // Visibility of the parts is asked relative to the window, so a hidden window still reports
    // its layout correctly.
    S.PanelVisible = pnlDetails->isVisibleTo(this);
    S.PanelHeight = pnlDetails->height();
    S.ListVisible = lvDetails->isVisibleTo(this);
    S.ListHeight = lvDetails->height();
    S.AttachedDocsVisible = lvAttachedDocs->isVisibleTo(this);
    return S;
}

void TDataBaseForm::SetBounds(int32_t Left, int32_t Top, int32_t Width, int32_t Height)
{
    // A size no screen can take is the file's fault: the window keeps its own.
    // Left and Top are where the frame was (x(), y()): the client put there
    // brought the window back a title bar's height higher at every start.
    if (Width > 0 && Height > 0 && Width <= 100000 && Height <= 100000) {
        resize(Width, Height);
        WndMoveFrame(this, QPoint(Left, Top));
    }
}

void TDataBaseForm::SetFieldsVisible(bool bNewVisible)
{
    lvDetails->setVisible(bNewVisible);
    // The panel stays as long as one of its two parts is shown; with both gone it would be an
    // empty strip.
    pnlDetails->setVisible(bNewVisible || lvAttachedDocs->isVisibleTo(this));
    // Read after the panel has been set, because isVisibleTo also looks at the parents in between.
    actViewFields->setChecked(lvDetails->isVisibleTo(this));
}

void TDataBaseForm::SetAttachedDocsVisible(bool bNewVisible)
{
    lvAttachedDocs->setVisible(bNewVisible);
    pnlDetails->setVisible(bNewVisible || lvDetails->isVisibleTo(this));
    actViewDocuments->setChecked(lvAttachedDocs->isVisibleTo(this));
}

void TDataBaseForm::ApplyViewConfig()
{
    // A window 900 wide with a tree of 250 is divided into 250 and 650. The lower limit of 1 keeps
    // the other side from zero or less when the stored width exceeds the window.
    if (TreeWidth > 0)
        splVert->setSizes({TreeWidth, std::max(1, width() - TreeWidth)});
    SetFieldsVisible(ListVisible);
    SetAttachedDocsVisible(AttachedDocsVisible);
    // Must follow the two calls above: each shows the panel when a part is visible and would undo
    // a stored hidden panel.
    pnlDetails->setVisible(PanelVisible && (ListVisible || AttachedDocsVisible));
    // The stored height belongs to the lower part: 200 in a window 640 high leaves 440 for the
    // file list.
    if (PanelHeight > 0)
        splHorz->setSizes({std::max(1, height() - PanelHeight), PanelHeight});
    // Dividing the panel makes sense with both parts shown; a single part fills it.
    if (ListHeight > 0 && ListVisible && AttachedDocsVisible)
        splHorzComments->setSizes({ListHeight, std::max(1, pnlDetails->height() - ListHeight)});
    UpdateSortFilesMenu();
}

// ---------------------------------------------------------------------------

void DBShowForm()
{
    // The window is made at the first call and again if it has been destroyed since.
    if (!DataBaseForm)
        DataBaseForm = new TDataBaseForm;
    // A minimised window is restored first, then brought to the front.
    if (DataBaseForm->isMinimized())
        DataBaseForm->showNormal();
    SvcBringUpForm(DataBaseForm);
}

void DataBaseFormDone()
{
    // The main window goes first, because its destructor closes the catalogue and so calls
    // DBFilterHide while the filter window still exists. Deleting a null pointer is harmless, so
    // windows that were not made need no test.
    delete DataBaseForm.data();
    delete CustomerFieldsForm.data();
    // The Filter window it opens has no parent: it ends with this one.
    delete FilterDBForm.data();
}

