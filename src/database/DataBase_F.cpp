#include "database/DataBase_F.h"

#include "core/Config_H.h"
#include "core/Metric_H.h"
#include "core/ProgOptions_H.h"
#include "core/String_L.h"
#include "database/CustomerFieldsList_F.h"
#include "database/DataBaseCfg_L.h"
#include "database/DataBase_U.h"
#include "database/FilterDB_F.h"
#include "files/ImgFile_L.h"
#include "files/ImgImport_L.h"
#include "gallery/FileFinder_U.h"
#include "gallery/ImgInfo_U.h"
#include "graphs/SpcBuff_U.h"
#include "graphs/SpcFileFormat_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "platform/FormatSettings.h"
#include "print/Spreadsheet_L.h"
#include "services/FileDlgWin_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Msg_L.h"
#include "services/PrgrsBar_L.h"
#include "services/RecentFiles_L.h"
#include "services/Resource_F.h"
#include "tools/ImgTool_L.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtGui/QDrag>
#include <QtGui/QPainter>
#include <QtGui/QKeyEvent>
#include <QtGui/QShowEvent>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlRecord>
#include <QtWidgets/QFileIconProvider>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QTreeWidget>

QPointer<TDataBaseForm> DataBaseForm;
TDbWindowHooks DbWindowHooks;

namespace {

constexpr int32_t DbThumbSize = 128;
constexpr int32_t DbMarkSize = 24;
constexpr int32_t DbProgressRows = 100;
const QString DbFormSection = QStringLiteral("DataBaseForm");

QString Tr(const QString &Text) { return LngTranslate(Text, DbFormSection); }

// The file list: drags the selected stored files out as a file list, copy only.
class TDbFileList : public QListWidget {
public:
    explicit TDbFileList(TDataBaseForm *Form) : FForm(Form) {}
    QStringList mimeTypes() const override { return {QStringLiteral("text/uri-list")}; }
    QMimeData *mimeData(const QList<QListWidgetItem *> &) const override { return FForm->DragData(); }
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction; }

protected:
    void startDrag(Qt::DropActions) override
    {
        QMimeData *Data = FForm->DragData();
        if (!Data)
            return;
        auto *Drag = new QDrag(this);
        Drag->setMimeData(Data);
        FForm->FDragStarted = true;
        Drag->exec(Qt::CopyAction, Qt::CopyAction);
        FForm->FDragStarted = false;
    }

private:
    TDataBaseForm *FForm;
};

QImage DbThumbnail(const QString &File, int32_t Page)
{
    QImage Thumb;
    FileSearchPreview(File, DbThumbSize, Thumb, Page);
    return Thumb;
}

// The desktop's picture of a file that is no image, centred.
QImage DbShellThumb(const QString &File)
{
    QImage Img(DbThumbSize, DbThumbSize, QImage::Format_RGB32);
    Img.fill(Qt::white);
    const QIcon Icon = QFileIconProvider().icon(QFileInfo(File));
    const QPixmap P = Icon.pixmap(64, 64);
    if (!P.isNull()) {
        QPainter G(&Img);
        G.drawPixmap((DbThumbSize - P.width()) / 2, (DbThumbSize - P.height()) / 2, P);
    }
    return Img;
}

// Picture 0: a stored file that is missing.
QImage DbMissingThumb()
{
    QImage Img(DbThumbSize, DbThumbSize, QImage::Format_RGB32);
    Img.fill(QColor(0xE0, 0xE0, 0xE0));
    QPainter G(&Img);
    G.setPen(QPen(QColor(0xB0, 0x30, 0x30), 6));
    G.drawLine(32, 32, 96, 96);
    G.drawLine(96, 32, 32, 96);
    return Img;
}

QImage DbFolderThumb()
{
    QImage Img(DbThumbSize, DbThumbSize, QImage::Format_RGB32);
    Img.fill(Qt::white);
    const QPixmap P = QFileIconProvider().icon(QFileIconProvider::Folder).pixmap(64, 64);
    QPainter G(&Img);
    if (!P.isNull())
        G.drawPixmap((DbThumbSize - P.width()) / 2, (DbThumbSize - P.height()) / 2, P);
    else
        G.fillRect(32, 40, 64, 48, QColor(0xE8, 0xC0, 0x60));
    return Img;
}

// Marks of the tool bar's list: 12 documents attached, 13 a page of a series.
QImage DbMark(int32_t Index)
{
    QImage M(DbMarkSize, DbMarkSize, QImage::Format_ARGB32);
    M.fill(Qt::transparent);
    QPainter G(&M);
    G.setPen(QPen(Qt::black, 1));
    if (Index == 12) {
        G.setBrush(QColor(0xFF, 0xE0, 0x40));
        G.drawRect(4, 2, 15, 19);
        G.drawLine(7, 8, 16, 8);
        G.drawLine(7, 12, 16, 12);
        G.drawLine(7, 16, 13, 16);
    } else {
        G.setBrush(QColor(0x40, 0x90, 0xFF));
        G.drawRect(8, 2, 13, 13);
        G.drawRect(5, 5, 13, 13);
        G.drawRect(2, 8, 13, 13);
    }
    return M;
}

QImage DbWaitingThumb()
{
    QImage Img(DbThumbSize, DbThumbSize, QImage::Format_RGB32);
    Img.fill(QColor(0xF4, 0xF4, 0xF4));
    return Img;
}

// The picture of a stored file's page: its preview, else the desktop's icon.
QImage DbEntryThumb(const QString &File, int32_t Page)
{
    QImage Thumb = DbThumbnail(File, Page);
    return Thumb.isNull() ? DbShellThumb(File) : Thumb;
}

// The picture with the marks of documents (top right) and of a series page (top left).
QIcon DbEntryIcon(const TFileData &F, const QImage &Thumb)
{
    static const QImage MarkDocs = DbMark(12), MarkSerie = DbMark(13);
    QImage Pic = Thumb.convertToFormat(QImage::Format_RGB32);
    if (F.HasDocuments || F.PartOfSerie) {
        QPainter G(&Pic);
        if (F.HasDocuments)
            G.drawImage(Pic.width() - DbMarkSize, 0, MarkDocs);
        if (F.PartOfSerie)
            G.drawImage(0, 0, MarkSerie);
    }
    return QIcon(QPixmap::fromImage(Pic));
}

QIcon DbSortSign(bool Ascending)
{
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

void SetSortMark(QAction *A, int32_t ImageIndex)
{
    A->setProperty("ImageIndex", ImageIndex);
    A->setIcon(ImageIndex < 0 ? QIcon() : DbSortSign(ImageIndex == 0));
    A->setIconVisibleInMenu(ImageIndex >= 0);
}

// The extensions of a filter text ("text|*.A;*.B|..."): its masks less "*.*".
QStringList DbFilterExts(const QString &Filter)
{
    QStringList Exts;
    const QStringList Parts = Filter.split(QLatin1Char('|'));
    for (int I = 1; I < Parts.size(); I += 2)
        for (const QString &Mask : Parts[I].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString M = Mask.trimmed();
            if (M.startsWith(QLatin1String("*.")) && M != QLatin1String("*.*") && !M.contains(QLatin1Char('?')))
                Exts << M.mid(1).toUpper();
        }
    return Exts;
}

bool DbMatchesFilter(const QString &FileName, const QString &Filter)
{
    const QString Suffix = QFileInfo(FileName).suffix();
    return !Suffix.isEmpty() && DbFilterExts(Filter).contains(QLatin1Char('.') + Suffix.toUpper());
}

QString DbSupportedImages()
{
    static const char *const Parts[] = {
        "<$All supported files$> (*.*)|*.*|",
        "<$TIFF files$> (*.tif;*.tiff)|*.TIF;*.TIFF|",
        "<$Image Single$> (*.isg)|*.ISG|",
        "<$File Image Single$> (*.fis)|*.FIS|",
        "<$File Image Integer (16 bit)$>(*.fii)|*.FII|",
        "<$File Image Word (16 bit)$>(*.fiw)|*.FIW|",
        "<$Windows bitmap(*.bmp) as B/W$>|*.BMP|",
        "<$Import from WinSpec$> (*.spe)|*.SPE|",
        "<$Import from CCDView$> (*.psi)|*.PSI|",
        "<$Raw Image format$>  (*.rawvo)|*.RAWVO;|",
    };
    QString F;
    for (const char *P : Parts)
        F += Tr(QString::fromLatin1(P));
    return F + ImgImportGetOpenFilter();
}

QString DbSupportedSpectras()
{
    QString F;
    if (ExcelIsInstalled()) {
        const QString Ext = ExcelGetFileExt();
        F = Tr(QStringLiteral("<$Excel files$> (*.%1)|*.%1|")).arg(Ext);
    }
    return F + LngTranslate(QStringLiteral("<$Spectrum files$> (*.SPT)|*.SPT|")) +
           LngTranslate(QStringLiteral("<$ASCII files$> (*.TXT)|*.TXT|")) +
           LngTranslate(QStringLiteral("<$Electron Energy Loss Spectrum files$> (*.ELS)|*.ELS|"));
}

// The details' dates: the short date, then h:nn and AM/PM on a 12-hour clock.
QString DbDetailsDate(TDateTime Value)
{
    const bool H12 = FormatSettings.ShortTimeFormat.contains(QLatin1String("am/pm"), Qt::CaseInsensitive);
    const QString Format = QStringLiteral("%1 h:nn %2").arg(FormatSettings.ShortDateFormat,
                                                            H12 ? QStringLiteral("AM/PM") : QString());
    return PlatFormatDateTime(Format, Value);
}

QString DbDetailsDate(const QDateTime &Value)
{
    return Value.isValid() ? DbDetailsDate(PlatDateTimeFromQt(Value)) : QString();
}

QString DbDetailsDate(const QVariant &Value)
{
    double Ms = 0;
    return DbDateMs(Value, Ms) ? DbDetailsDate(QDateTime::fromMSecsSinceEpoch(qint64(Ms))) : QString();
}

// A file field's row label: the translated pattern with the field's name.
QString DbFieldLabel(int32_t Index)
{
    QString L = Tr(QStringLiteral("<$%s$>"));
    return L.replace(QLatin1String("%s"), FileFields[size_t(Index)].Name);
}

QString DbNumber(double V) { return StrFloatToText(V, 7, DigitsPrecision, true); }

} // namespace

// ---------------------------------------------------------------------------
// keys

bool TDataBaseForm::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() != QEvent::KeyRelease)
        return QMainWindow::eventFilter(Watched, Event);
    const auto *K = static_cast<QKeyEvent *>(Event);
    // An editor open on a label takes its keys itself: they never come here.
    if (K->isAutoRepeat())
        return QMainWindow::eventFilter(Watched, Event);
    if (K->key() == Qt::Key_Delete) {
        QAction *Act = Watched == tvFolders ? actDeleteFolder : Watched == lvFolderItems ? actDeleteFile : actDeleteField;
        if (Act)
            Act->trigger();
        return true;
    }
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
    lvFolderItems->setDragEnabled(true);
    lvFolderItems->setDragDropMode(QAbstractItemView::DragOnly);
    lvFolderItems->setDefaultDropAction(Qt::CopyAction);
    lvFolderItems->setContextMenuPolicy(Qt::CustomContextMenu);
    lvDetails = new QTreeWidget;
    lvDetails->setObjectName(QStringLiteral("lvDetails"));
    lvDetails->setColumnCount(2);
    lvDetails->setRootIsDecorated(false);
    lvDetails->setHeaderLabels({Tr(QStringLiteral("<$Folder Field$>")), Tr(QStringLiteral("<$Field Value$>"))});
    lvDetails->header()->setMinimumSectionSize(125);
    lvDetails->setColumnWidth(0, 125);
    lvAttachedDocs = new QListWidget;
    lvAttachedDocs->setObjectName(QStringLiteral("lvAttachedDocs"));
    lvAttachedDocs->setViewMode(QListView::IconMode);
    lvAttachedDocs->setIconSize(QSize(48, 48));
    lvAttachedDocs->setContextMenuPolicy(Qt::CustomContextMenu);
    splHorzComments = new QSplitter(Qt::Vertical);
    splHorzComments->setObjectName(QStringLiteral("splHorzComments"));
    splHorzComments->addWidget(lvDetails);
    splHorzComments->addWidget(lvAttachedDocs);
    pnlDetails = splHorzComments;
    splHorz = new QSplitter(Qt::Vertical);
    splHorz->addWidget(lvFolderItems);
    splHorz->addWidget(pnlDetails);
    splVert = new QSplitter(Qt::Horizontal);
    splVert->addWidget(tvFolders);
    splVert->addWidget(splHorz);
    splVert->setStretchFactor(1, 1);
    setCentralWidget(splVert);
    resize(900, 640);

    BuildActions();
    BuildMenus();
    BuildFileSortMenu();
    for (QWidget *W : {static_cast<QWidget *>(tvFolders), static_cast<QWidget *>(lvFolderItems),
                       static_cast<QWidget *>(lvDetails)})
        W->installEventFilter(this);

    connect(tvFolders, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *Node, QTreeWidgetItem *) { UpdateFolderView(Node); });
    connect(tvFolders, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *Node, int) {
        FDetailsSource = TDbDetailsSource::FolderDetails;
        if (Node && Node == tvFolders->currentItem() && Node->data(0, DbFolderRole).toInt() > 0)
            ShowFolderFields(Node->data(0, DbFolderRole).toInt());
    });
    connect(tvFolders, &QWidget::customContextMenuRequested, this, [this](const QPoint &At) {
        pmFoldersPopup();
        pmFolders->popup(tvFolders->viewport()->mapToGlobal(At));
    });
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
    connect(lvFolderItems, &QListWidget::itemSelectionChanged, this, [this] { UpdateAttachActions(); });
    connect(lvAttachedDocs, &QListWidget::itemSelectionChanged, this, [this] { UpdateAttachActions(); });
    connect(lvAttachedDocs, &QListWidget::currentItemChanged, this, [this] { UpdateAttachActions(); });
    connect(lvAttachedDocs, &QWidget::customContextMenuRequested, this, [this](const QPoint &At) {
        UpdateAttachActions();
        pmAttach->popup(lvAttachedDocs->viewport()->mapToGlobal(At));
    });

    // The catalogues are SQLite files: the driver is the provider.
    FOleJetPresent = QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"));
    actNewDB->setEnabled(FOleJetPresent);
    actOpenDB->setEnabled(FOleJetPresent);
    mnuReopen->setEnabled(FOleJetPresent);
    if (!Db.AskPassword)
        Db.AskPassword = [](QString &Password) {
            Password.clear();
            return MsgPassword(Password, Tr(QStringLiteral("<$Enter password$>")));
        };

    FRecentFiles = new tRecentFilesList(DbWindowHooks.ProgKey ? DbWindowHooks.ProgKey() : QString(),
                                        QStringLiteral("Database"), 10);
    FRecentFiles->SetRecentMenu(mnuReopen);
    FRecentFiles->OnSelectFile = [this](const QString &File, bool &MoveUp) { ReopenRecentDatabase(File, MoveUp); };
    tmrThumbs = new QTimer(this);
    tmrThumbs->setInterval(0);
    connect(tmrThumbs, &QTimer::timeout, this, [this] { MakeThumbs(); });
    tmrService = new QTimer(this);
    tmrService->setInterval(500);
    connect(tmrService, &QTimer::timeout, this, [this] { tmrServiceTimer(); });

    FLastOpenedPath = FileDlgPathToImages;
    FLastOpenedDBPath = ProgDocFolder + QStringLiteral("Database/");
    if (!ProgDocFolder.isEmpty())
        QDir().mkpath(FLastOpenedDBPath);
    if (DBWndLeft != -1 && DBWndTop != -1 && DBWndWidth != -1 && DBWndHeight != -1)
        SetBounds(DBWndLeft, DBWndTop, DBWndWidth, DBWndHeight);
    ApplyViewConfig();
    UpdateCaptionAndActions();
    RegisterDropTargets();
    ConnectEditing();
    DBConfigWindow = this;
}

TDataBaseForm::~TDataBaseForm()
{
    DBSaveSorting();
    if (DBConfigWindow == this)
        DBConfigWindow = nullptr;
    CloseDatabase();
    delete FRecentFiles;
}

void TDataBaseForm::BuildActions()
{
    auto Add = [this](QAction *&A, const char *Name, const char *Caption, void (TDataBaseForm::*Slot)()) {
        A = new QAction(Tr(QString::fromLatin1(Caption)), this);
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
    actViewFields->setCheckable(true);
    actViewDocuments->setCheckable(true);
    // Empty in this edition: nothing to offer.
    actSetPassword->setVisible(false);
    actBackupStore->setVisible(false);
    actBackupRestore->setVisible(false);
    actOpenDB->setShortcut(QKeySequence::Open);
    actFilter->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    for (QAction *A : {actOpenDB, actFilter})
        A->setShortcutContext(Qt::WindowShortcut);
}

void TDataBaseForm::BuildMenus()
{
    auto Menu = [this](QMenu *Parent, const char *Name, const char *Caption) {
        QMenu *M = Parent ? Parent->addMenu(Tr(QString::fromLatin1(Caption)))
                          : menuBar()->addMenu(Tr(QString::fromLatin1(Caption)));
        M->setObjectName(QString::fromLatin1(Name));
        return M;
    };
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
    Db->addAction(Tr(QStringLiteral("Close")), this, &QWidget::close)->setObjectName(QStringLiteral("mniClose"));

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
    mniFileFields = View->addAction(Tr(QStringLiteral("File Fields...")), this, &TDataBaseForm::mniFileFieldsClick);
    mniFileFields->setObjectName(QStringLiteral("mniFileFields"));

    QToolBar *Bar = addToolBar(Tr(QStringLiteral("Database")));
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
    pmFolders->addMenu(Insert)->setObjectName(QStringLiteral("ppmInsert"));
    pmFolders->addMenu(Field)->setObjectName(QStringLiteral("ppmField"));
    pmFolders->addSeparator();
    ppmSortFoldersBy = Menu(pmFolders, "ppmSortFoldersBy", "Sort By");
    pmFolders->addAction(actFilter);

    pmFile = new QMenu(this);
    pmFile->setObjectName(QStringLiteral("pmFile"));
    ppmRenameData = pmFile->addAction(Tr(QStringLiteral("Rename")));
    ppmRenameData->setObjectName(QStringLiteral("ppmRenameData"));
    connect(ppmRenameData, &QAction::triggered, this, [this] {
        if (QListWidgetItem *It = lvFolderItems->currentItem())
            lvFolderItems->editItem(It);
    });
    ppmDeleteFile = pmFile->addAction(Tr(QStringLiteral("Delete File")));
    ppmDeleteFile->setObjectName(QStringLiteral("ppmDeleteFile"));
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
        const bool FolderShown = FDetailsSource == TDbDetailsSource::FolderDetails && SelectedFolderID() > 0;
        const bool FolderItem = lvFolderItems->currentItem() && !ItemData(lvFolderItems->currentItem()) &&
                                FFilesShowFoldersNow;
        if (FolderShown || FolderItem)
            pmFolderField->popup(Global);
        else if (FDetailsSource == TDbDetailsSource::FileDetails && Sel) {
            const QTreeWidgetItem *Row = lvDetails->itemAt(At);
            if (Row && Row->text(0) == Tr(QStringLiteral("<$Name$>")))
                pmFileField->popup(Global);
        }
    });
    connect(lvDetails, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *Row, QTreeWidgetItem *) {
        actEditField->setEnabled(Row && CanEditFieldValue(Row->text(0), FDetailsSource));
        actRenameField->setEnabled(Row && CanRenameField(Row->text(0), FDetailsSource));
    });
}

// ---------------------------------------------------------------------------
// sort menus

void TDataBaseForm::BuildFolderSortMenu()
{
    ppmSortFoldersBy->clear();
    if (!Db.IsOpen())
        return;
    QStringList Columns;
    const QSqlRecord R = Db.Db().record(QStringLiteral("FoldersTable"));
    for (int C = 0; C < R.count(); ++C)
        Columns << R.fieldName(C);
    auto Add = [this](const QString &Caption, const QString &Key) {
        QAction *A = ppmSortFoldersBy->addAction(Tr(QStringLiteral("<$%1$>").arg(Caption)));
        A->setData(Key);
        SetSortMark(A, -1);
        connect(A, &QAction::triggered, this, [this, A] { ppmSortByFoldersClick(A); });
    };
    for (const QString &C : Columns)
        if (C.compare(QLatin1String("ID"), Qt::CaseInsensitive) != 0 &&
            C.compare(QLatin1String("ParentFolder"), Qt::CaseInsensitive) != 0)
            Add(C, C);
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
    for (size_t I = 0; I < FileFields.size(); ++I)
        Add(Tr(QStringLiteral("<$%1$>").arg(FileFields[I].Name)), int32_t(I));
    if (!FileFields.empty()) {
        ppmSortFilesBy->addSeparator();
        Add(Tr(QStringLiteral("<$No sorting$>")), -1);
    }
    UpdateSortFilesMenu();
}

void TDataBaseForm::UpdateSortFilesMenu()
{
    const QList<QAction *> Items = ppmSortFilesBy->actions();
    for (int I = 0; I < Items.size() && size_t(I) < FileFields.size(); ++I)
        Items[I]->setVisible(FileFields[size_t(I)].Checked);
}

void TDataBaseForm::pmFoldersPopup()
{
    if (!ppmSortFoldersBy->isEnabled())
        return;
    for (QAction *A : ppmSortFoldersBy->actions())
        SetSortMark(A, A->data().toString().compare(FolderSortField, Qt::CaseInsensitive) == 0 &&
                               !FolderSortField.isEmpty()
                           ? (FolderSortAscending ? 0 : 1)
                           : -1);
}

void TDataBaseForm::pmFilePopup()
{
    QListWidgetItem *Cur = lvFolderItems->currentItem();
    const bool Selected = Cur && Cur->isSelected();
    const TFileData *F = Selected ? ItemData(Cur) : nullptr;
    const bool Writable = Db.IsOpen() && !Db.FReadOnly;
    ppmRenameData->setEnabled(Selected && Writable && !(F && F->PartOfSerie));
    ppmDeleteFile->setEnabled(Selected && Writable);
    ppmSortFilesBy->setEnabled(Db.IsOpen() && Selected && SelectedFolderID() > 0);
    ppmSortFilesBy->menuAction()->setEnabled(ppmSortFilesBy->isEnabled());
    if (!ppmSortFilesBy->isEnabled())
        return;
    for (QAction *A : ppmSortFilesBy->actions()) {
        if (A->isSeparator())
            continue;
        const int32_t Tag = A->data().toInt();
        SetSortMark(A, Tag != -1 && Tag == FileSortIndex ? (FileSortAscending ? 0 : 1) : -1);
    }
}

void TDataBaseForm::ppmSortByFoldersClick(QAction *Item)
{
    const QString Key = Item->data().toString();
    if (Key == FolderSortField)
        FolderSortAscending = !FolderSortAscending;
    FolderSortField = Key;
    UpdateFoldersTree();
}

void TDataBaseForm::mnuSortByFileClick(QAction *Item)
{
    const int32_t Tag = Item->data().toInt();
    if (Tag == FileSortIndex)
        FileSortAscending = !FileSortAscending;
    else
        FileSortIndex = Tag;
    if (QTreeWidgetItem *Node = tvFolders->currentItem())
        UpdateFolderView(Node);
}

void TDataBaseForm::mniFileFieldsClick()
{
    TCustomerFieldsForm *D = CustomerFieldsFormNeeded();
    D->FillFieldList(FileFields);
    D->SetButtonOkCaption(QStringLiteral("Ok"));
    D->SetUpdateOkState(false);
    if (!D->UserSelect())
        return;
    D->GetFields(FileFields);
    UpdateSortFilesMenu();
    if (FileSortIndex < 0 || size_t(FileSortIndex) >= FileFields.size() || !FileFields[size_t(FileSortIndex)].Checked)
        FileSortIndex = -1;
    if (const TFileData *F = SelectedFile())
        ShowFileFields(*F);
}

// ---------------------------------------------------------------------------
// caption, actions, opening

void TDataBaseForm::UpdateCaptionAndActions()
{
    QString T = LngTranslate(QStringLiteral("<$DataBase$>"));
    if (!Db.FFileDB.isEmpty()) {
        const QString Name = QFileInfo(Db.FFileDB).completeBaseName();
        T += Db.FReadOnly ? QStringLiteral(" [%1 - %2]").arg(Name, Tr(QStringLiteral("<$READONLY$>")))
                          : QStringLiteral(" [%1]").arg(Name);
    }
    setWindowTitle(T);
    const bool Connected = Db.IsOpen();
    const bool Editable = Connected && !Db.FReadOnly;
    for (QAction *A : {actCloseDB, actInfo, actFilter})
        A->setEnabled(Connected);
    for (QAction *A : {actNewFolder, actNewSubFolder, actRenameFolder, actDeleteFolder, actDeleteFile, actSetPassword,
                       actBackupStore, actBackupRestore, actAddNewField, actEditField, actRenameField, actDeleteField,
                       actInsertFileImageToFolder, actInsertBufferImageToFolder, actInsertDocumentToFolder,
                       actInsertFileToFolder, actSearch})
        A->setEnabled(Editable);
    UpdateAttachActions();
    lvFolderItems->setEditTriggers(Editable ? QAbstractItemView::EditKeyPressed : QAbstractItemView::NoEditTriggers);
    ppmSortFilesBy->setEnabled(Connected);
    ppmSortFoldersBy->setEnabled(Connected);
}

bool TDataBaseForm::OpenDatabase(const QString &Path)
{
    CloseDatabase();
    if (!FOleJetPresent)
        return false;
    const bool Ok = DbOpenCommand(Db, Path);
    if (Ok) {
        FLastOpenedDBPath = QFileInfo(Db.FFileDB).absolutePath() + QLatin1Char('/');
        UpdateCaptionAndActions();
        BuildFolderSortMenu();
        FillTree();
        DBFilterChangeDatabase();
    }
    UpdateCaptionAndActions();
    return Ok;
}

void TDataBaseForm::CloseDatabase()
{
    DBFilterHide();
    tmrThumbs->stop();
    FThumbRows.clear();
    FThumbNext = 0;
    tvFolders->clear();
    lvFolderItems->clear();
    lvDetails->clear();
    lvAttachedDocs->clear();
    FFolderFiles.clear();
    FThumbs.clear();
    if (Db.IsOpen() || !Db.FFileDB.isEmpty())
        Db.CloseDatabase();
    UpdateCaptionAndActions();
}

void TDataBaseForm::ReopenRecentDatabase(const QString &recentFile, bool &moveMenuUp)
{
    moveMenuUp = true;
    CloseDatabase();
    OpenDatabase(recentFile);
}

void TDataBaseForm::actOpenDBExecute()
{
    TResourceModule *R = ResourceModuleNeeded();
    TOpenDialogVo *D = R ? R->OpenDialogVo : nullptr;
    if (!D)
        return;
    D->SetTitle(Tr(QStringLiteral("<$Open database$>")));
    D->SetFilter(Tr(QStringLiteral("<$Database files$> (*.db)|*.db|")));
    D->SetInitialDir(FLastOpenedDBPath);
    D->SetFileName(QString());
    D->SetOptions(D->Options() & ~ofAllowMultiSelect);
    const tOnFileDlgSelect FormerSelect = D->OnFileSelect;
    D->OnFileSelect = nullptr;
    const bool Chosen = D->Execute();
    D->OnFileSelect = FormerSelect;
    if (!Chosen || D->FileName().isEmpty())
        return;
    const QString File = D->FileName();
    CloseDatabase();
    if (OpenDatabase(File))
        FRecentFiles->AddRecentFile(File);
}

void TDataBaseForm::actCloseDBExecute() { CloseDatabase(); }

void TDataBaseForm::actViewFieldsExecute() { SetFieldsVisible(!lvDetails->isVisibleTo(this)); }

void TDataBaseForm::actViewDocumentsExecute() { SetAttachedDocsVisible(!lvAttachedDocs->isVisibleTo(this)); }

void TDataBaseForm::showEvent(QShowEvent *Event)
{
    QMainWindow::showEvent(Event);
    if (Event->spontaneous())
        return;
    if (FRecentFiles->Count() >= 1) {
        FTimerEvent = [this](QObject *) {
            if (DbWindowHooks.Busy && DbWindowHooks.Busy())
                return;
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
        tmrService->stop();
        FTimerEvent = nullptr;
        CloseDatabase();
    }
}

void TDataBaseForm::tmrServiceTimer()
{
    if (FTimerEvent) {
        const auto Ev = FTimerEvent;
        Ev(tmrService);
    }
}

// ---------------------------------------------------------------------------
// tree

void TDataBaseForm::FillTree(bool SelectFiltered)
{
    tvFolders->clear();
    FFolderFiles.clear();
    FThumbs.clear();
    const std::vector<TFolderNode> Nodes = Db.BuildFolderTree();
    std::vector<QTreeWidgetItem *> Items;
    for (const TFolderNode &N : Nodes) {
        QTreeWidgetItem *P = N.Parent >= 0 && size_t(N.Parent) < Items.size() ? Items[size_t(N.Parent)] : nullptr;
        auto *It = P ? new QTreeWidgetItem(P) : new QTreeWidgetItem(tvFolders);
        It->setText(0, N.FolderID != 0 ? N.Name
                                       : QFileInfo(Db.FFileDB).completeBaseName() +
                                             (Db.FFiltered ? LngTranslate(QStringLiteral(" <$[Filtered]$>"), objectName())
                                                           : QString()));
        It->setData(0, DbFolderRole, N.FolderID);
        It->setFlags(It->flags() | (N.FolderID != 0 && !Db.FReadOnly ? Qt::ItemIsEditable : Qt::NoItemFlags));
        Items.push_back(It);
    }
    if (tvFolders->topLevelItemCount() > 0) {
        SortLevel(tvFolders->topLevelItem(0));
        tvFolders->topLevelItem(0)->setExpanded(true);
        const int32_t Chosen = Db.SelectAfterRebuild(Nodes, SelectFiltered);
        QTreeWidgetItem *Sel = size_t(Chosen) < Items.size() ? Items[size_t(Chosen)] : tvFolders->topLevelItem(0);
        tvFolders->setCurrentItem(Sel);
        Sel->setExpanded(true);
    }
}

void TDataBaseForm::SortLevel(QTreeWidgetItem *Parent)
{
    if (!FolderSortField.isEmpty() && Parent->childCount() > 1) {
        std::vector<TDbFolderEntry> Level;
        for (int I = 0; I < Parent->childCount(); ++I)
            Level.push_back({Parent->child(I)->data(0, DbFolderRole).toInt(), Parent->child(I)->text(0)});
        const std::vector<size_t> Order = DbSortOrder(DbFolderSortKeys(Db, FolderSortField, Level), FolderSortAscending);
        QList<QTreeWidgetItem *> Kids = Parent->takeChildren();
        QList<QTreeWidgetItem *> Sorted;
        for (size_t I : Order)
            Sorted << Kids[int(I)];
        Parent->addChildren(Sorted);
    }
    for (int I = 0; I < Parent->childCount(); ++I)
        SortLevel(Parent->child(I));
}

void TDataBaseForm::UpdateFoldersTree()
{
    if (!Db.IsOpen() || tvFolders->topLevelItemCount() == 0)
        return;
    QTreeWidgetItem *Cur = tvFolders->currentItem();
    const QSignalBlocker Block(tvFolders);
    SortLevel(tvFolders->topLevelItem(0));
    if (Cur)
        tvFolders->setCurrentItem(Cur);
    UpdateFolderView(tvFolders->currentItem());
}

int32_t TDataBaseForm::SelectedFolderID() const
{
    const QTreeWidgetItem *Node = tvFolders->currentItem();
    return Node ? Node->data(0, DbFolderRole).toInt() : -1;
}

// ---------------------------------------------------------------------------
// file list

const std::vector<TFileData> &TDataBaseForm::FolderFiles(int32_t FolderID)
{
    auto Found = FFolderFiles.find(FolderID);
    if (Found != FFolderFiles.end())
        return Found->second;
    std::vector<TFileData> &List = FFolderFiles[FolderID];
    const std::vector<TFileRow> Rows = Db.FolderFiles(FolderID);
    const int32_t RowCount = int32_t(Rows.size());
    const bool Progress = RowCount > DbProgressRows;
    struct TProgressEnd {
        bool On;
        ~TProgressEnd()
        {
            if (!On)
                return;
            if (DbCmdHooks.Progress)
                DbCmdHooks.Progress(0, 0);
            else
                PrgrsHide();
        }
    } ProgressEnd{Progress};
    if (Progress) {
        if (DbCmdHooks.Progress)
            DbCmdHooks.Progress(0, RowCount);
        else {
            PrgrsShow(-1, -1, Tr(QStringLiteral("<$Loading files info$>")), false, {}, false);
            PrgrsUpdate(0, RowCount, true);
        }
    }
    int32_t Done = 0;
    for (const TFileRow &Row : Rows) {
        const QString Plain = Db.ReadableStored(Row.Path);
        TFileData Base;
        Base.FileID = Row.ID;
        Base.FolderID = Row.FolderID;
        Base.Path = Row.Path;
        Base.Caption = Row.Name.isEmpty() ? QFileInfo(Row.Path).completeBaseName() : Row.Name;
        Base.FileName = Base.Caption;
        Base.HasAdded = DbDateMs(Row.Added, Base.dtAdded);
        Base.Missing = Plain.isEmpty();
        Base.HasDocuments = !Base.Missing && !Db.Attachments(Row.ID).empty();
        // The file layer's count is checked against what the file holds.
        const int32_t Images = Plain.isEmpty() ? 0 : ImgFileGetImageCount(Plain);
        int32_t Pages = std::max(1, Images);
        if (Images <= 0 && !Plain.isEmpty() && QFileInfo(Plain).suffix().compare(QLatin1String("SPT"), Qt::CaseInsensitive) == 0)
            Pages = std::max(1, SpcFileCountSpectra(Plain));
        int32_t W = 1;
        for (int32_t C = Pages; C > 10; C /= 10)
            ++W;
        for (int32_t J = 0; J < Pages; ++J) {
            TFileData F = Base;
            F.Page = J;
            F.Tag = int32_t(List.size());
            F.PartOfSerie = Pages > 1;
            if (!Plain.isEmpty() && Images > 0) {
                auto D = std::make_shared<TDataHdrImg>();
                auto H = std::make_shared<TFileHdrImg>();
                int32_t Count = 0;
                // The tools are read when a file's Tools row is asked for.
                if (ImgFileReadHeader(Plain, Count, *H, *D, nullptr, J)) {
                    F.DataHdr = D;
                    F.FileHdr = H;
                }
            }
            // A deciphered copy is there now only: its pictures are made at
            // once; a plain catalogue's when the list shows them.
            if (!Plain.isEmpty() && Db.FPasswordProtected)
                FThumbs[{Row.ID, J}] = DbEntryThumb(Plain, J);
            if (Pages > 1)
                F.Caption = F.DataHdr && !F.DataHdr->LastFileName.isEmpty()
                                ? QFileInfo(F.DataHdr->LastFileName).completeBaseName()
                                : Base.Caption + QStringLiteral(" %1").arg(J + 1, W, 10, QLatin1Char('0'));
            List.push_back(std::move(F));
        }
        Db.ReleaseReadable(Plain);
        ++Done;
        if (Progress) {
            if (DbCmdHooks.Progress)
                DbCmdHooks.Progress(Done, RowCount);
            else
                PrgrsUpdate(Done, RowCount, true);
        }
    }
    return List;
}

const TFileData *TDataBaseForm::ItemData(const QListWidgetItem *Item) const
{
    if (!Item || FFilesShowFoldersNow)
        return nullptr;
    const auto Found = FFolderFiles.find(SelectedFolderID());
    const int32_t I = Item->data(DbEntryRole).toInt();
    if (Found == FFolderFiles.end() || I < 0 || size_t(I) >= Found->second.size())
        return nullptr;
    return &Found->second[size_t(I)];
}

const TFileData *TDataBaseForm::SelectedFile() const
{
    QListWidgetItem *Cur = lvFolderItems->currentItem();
    return Cur && Cur->isSelected() ? ItemData(Cur) : nullptr;
}

void TDataBaseForm::UpdateFolderView(QTreeWidgetItem *Node)
{
    tmrThumbs->stop();
    FThumbRows.clear();
    FThumbNext = 0;
    actAttachAdd->setEnabled(false);
    actAttachRemove->setEnabled(false);
    actInfo->setEnabled(false);
    lvFolderItems->clear();
    lvDetails->clear();
    lvAttachedDocs->clear();
    if (!Node || !Db.IsOpen())
        return;
    Node->setExpanded(true);
    const int32_t FolderID = Node->data(0, DbFolderRole).toInt();
    if (FolderID <= 0) {
        FFilesShowFoldersNow = true;
        ShowDatabaseFields();
        return;
    }
    FFilesShowFoldersNow = false;
    ShowFolderFields(FolderID);
    const std::vector<TFileData> &Files = FolderFiles(FolderID);
    std::vector<const TFileData *> Order;
    for (const TFileData &F : Files)
        Order.push_back(&F);
    DbSortFiles(Order);
    static const QImage Missing = DbMissingThumb();
    static const QIcon Waiting = QIcon(QPixmap::fromImage(DbWaitingThumb()));
    const QSignalBlocker Block(lvFolderItems);
    for (const TFileData *F : Order) {
        auto *It = new QListWidgetItem(F->Caption, lvFolderItems);
        It->setData(DbEntryRole, F->Tag);
        It->setData(DbFolderRole, F->FolderID);
        It->setFlags(It->flags() | Qt::ItemIsEditable);
        const auto Thumb = FThumbs.find({F->FileID, F->Page});
        if (F->Missing || (Thumb != FThumbs.end() && Thumb->second.isNull()))
            It->setIcon(QIcon(QPixmap::fromImage(Missing)));
        else if (Thumb != FThumbs.end())
            It->setIcon(DbEntryIcon(*F, Thumb->second));
        else {
            It->setIcon(Waiting);
            FThumbRows.push_back(lvFolderItems->count() - 1);
        }
    }
    if (!FThumbRows.empty())
        tmrThumbs->start();
}

void TDataBaseForm::MakeThumbs()
{
    // A few at a time, from the top: the window answers in between.
    constexpr size_t Batch = 8;
    size_t Done = 0;
    while (FThumbNext < FThumbRows.size() && Done < Batch) {
        QListWidgetItem *It = lvFolderItems->item(FThumbRows[FThumbNext++]);
        const TFileData *F = ItemData(It);
        if (!F)
            continue;
        const QString Stored = Db.StoredCopyOf(F->Path);
        const QImage Thumb = Stored.isEmpty() ? QImage() : DbEntryThumb(Stored, F->Page);
        FThumbs[{F->FileID, F->Page}] = Thumb;
        It->setIcon(Thumb.isNull() ? QIcon(QPixmap::fromImage(DbMissingThumb())) : DbEntryIcon(*F, Thumb));
        ++Done;
    }
    if (FThumbNext >= FThumbRows.size()) {
        tmrThumbs->stop();
        FThumbRows.clear();
        FThumbNext = 0;
    }
}

void TDataBaseForm::lvFolderItemsDblClick()
{
    if (tvFolders->topLevelItemCount() == 0)
        return;
    QListWidgetItem *Cur = lvFolderItems->currentItem();
    if (!FFilesShowFoldersNow && SelectedFolderID() > 0) {
        const TFileData *F = ItemData(Cur);
        if (!F)
            return;
        const QString Plain = Db.ReadableStored(F->Path);
        if (Plain.isEmpty())
            return;
        OpenStored(Plain);
        return;
    }
    if (!Cur || Cur->data(DbFolderRole).toInt() == -1)
        return;
    const int32_t Wanted = Cur->data(DbFolderRole).toInt();
    for (QTreeWidgetItemIterator It(tvFolders); *It; ++It)
        if ((*It)->data(0, DbFolderRole).toInt() == Wanted && Wanted > 0) {
            tvFolders->setCurrentItem(*It);
            return;
        }
}

// Opens a readable copy: an image into the active image, a spectrum into the
// graph buffer, anything else on the desktop. A deciphered copy stays in the
// private folder until the catalogue closes, and the image gets no file name,
// so that Save cannot write the plain pixels there.
void TDataBaseForm::OpenStored(const QString &Path)
{
    const bool Private = Db.FPasswordProtected;
    if (DbIsSupportedImageFile(Path)) {
        PImgBuffer B = ActImgBuff;
        if (!B)
            return;
        const int32_t Index = std::max(0, ImgBuffGetActive(B));
        // The opener makes the file's folder the current one: not the private
        // folder, which goes with the catalogue.
        const QString Current = QDir::currentPath();
        const bool Opened = ImgFileOpen(B, Index, Path, true, 0, !Private);
        if (!Private || !Opened)
            return;
        QDir::setCurrent(Current);
        // Every page read from the private copy forgets where it came from,
        // its file name too: the copy is deleted with the catalogue, and a
        // later save would write its path into the image's header.
        const QString Dir = QDir(QFileInfo(Path).absolutePath()).canonicalPath();
        for (int32_t K = 0; K < ImgBuffGetCount(B); ++K) {
            tOprHdrImg &Opr = B->ImgArr[size_t(K)].OprHdrImg;
            if (!Opr.FilePath.isEmpty() && QDir(Opr.FilePath).canonicalPath() == Dir) {
                const QString Name = ImgGetName(B, K);
                ImgClearName(B, K);
                ImgSetNameText(B, K, Name);
                Opr.DiskFileName.clear();
            }
        }
    } else if (DbIsSupportedSpectrumFile(Path)) {
        SpcBuffOpenFile(SpcBuffGetHandle(), SpcBuffGetActivePkg(), -1, Path);
    } else {
        const auto Open = DbWindowHooks.OpenUrl ? DbWindowHooks.OpenUrl
                                                : [](const QUrl &U) { return QDesktopServices::openUrl(U); };
        if (!Open(QUrl::fromLocalFile(Path)))
            DbCmdError({Tr(QStringLiteral("<$Can not open file$>")), Path});
    }
}

QMimeData *TDataBaseForm::DragData() const
{
    if (!Db.IsOpen() || Db.FPasswordProtected || FFilesShowFoldersNow)
        return nullptr;
    std::vector<int32_t> IDs;
    QList<QUrl> Urls;
    for (int I = 0; I < lvFolderItems->count(); ++I) {
        const QListWidgetItem *It = lvFolderItems->item(I);
        const TFileData *F = It->isSelected() ? ItemData(It) : nullptr;
        if (!F || std::find(IDs.begin(), IDs.end(), F->FileID) != IDs.end())
            continue;
        IDs.push_back(F->FileID);
        const QString Path = Db.StoredCopyOf(F->Path);
        if (!Path.isEmpty())
            Urls << QUrl::fromLocalFile(Path);
    }
    if (Urls.isEmpty())
        return nullptr;
    auto *Data = new QMimeData;
    Data->setUrls(Urls);
    return Data;
}

void TDataBaseForm::lvAttachedDocsDblClick()
{
    const QListWidgetItem *Doc = lvAttachedDocs->currentItem();
    const TFileData *F = SelectedFile();
    if (!Doc || !F)
        return;
    TFileRow Row;
    if (!Db.FileRow(F->FileID, Row))
        return;
    // Only the file's own attachment folder: a document beside the stored
    // file may be another file's.
    const QString Dir = Db.AttachmentDir(Row);
    const QString Name = Doc->data(DbDocNameRole).toString();
    if (Dir.isEmpty() || !DbPlainName(Name))
        return;
    const QString Path = Dir + Name;
    if (DbIsSupportedImageFile(Path)) {
        if (PImgBuffer B = ActImgBuff)
            ImgFileOpen(B, std::max(0, ImgBuffGetActive(B)), Path);
        return;
    }
    const auto Open = DbWindowHooks.OpenUrl ? DbWindowHooks.OpenUrl
                                            : [](const QUrl &U) { return QDesktopServices::openUrl(U); };
    if (!Open(QUrl::fromLocalFile(Path)))
        DbCmdError({Tr(QStringLiteral("<$Can not open file$>")), Path});
}

bool DbIsSupportedImageFile(const QString &FileName)
{
    static const QString Filter = DbSupportedImages();
    return DbMatchesFilter(FileName, Filter);
}

bool DbIsSupportedSpectrumFile(const QString &FileName)
{
    static const QString Filter = DbSupportedSpectras();
    return DbMatchesFilter(FileName, Filter);
}

// ---------------------------------------------------------------------------
// details

void TDataBaseForm::ShowDatabaseFields()
{
    lvDetails->clear();
    lvDetails->headerItem()->setText(0, Tr(QStringLiteral("<$Database Field$>")));
    const QFileInfo Fi(Db.FFileDB);
    auto Add = [this](const char *Label, const QString &Value) {
        new QTreeWidgetItem(lvDetails, {Tr(QString::fromLatin1(Label)), Value});
    };
    Add("<$File Name$>", Fi.fileName());
    Add("<$Path$>", Fi.absolutePath());
    Add("<$Created$>", DbDetailsDate(Fi.birthTime().isValid() ? Fi.birthTime() : Fi.lastModified()));
    Add("<$Modified$>", DbDetailsDate(Fi.lastModified()));
    Add("<$Protected$>", LngTranslate(Db.FPasswordProtected ? QStringLiteral("<$Yes$>") : QStringLiteral("<$No$>")));
    const QSignalBlocker Block(lvFolderItems);
    lvFolderItems->clear();
    static const QImage Folder = DbFolderThumb();
    QTreeWidgetItem *Top = tvFolders->topLevelItemCount() > 0 ? tvFolders->topLevelItem(0) : nullptr;
    for (int I = 0; Top && I < Top->childCount(); ++I) {
        auto *It = new QListWidgetItem(QIcon(QPixmap::fromImage(Folder)), Top->child(I)->text(0), lvFolderItems);
        It->setData(DbFolderRole, Top->child(I)->data(0, DbFolderRole));
        It->setData(DbEntryRole, -1);
    }
    actEditField->setEnabled(false);
    actRenameField->setEnabled(false);
}

void TDataBaseForm::ShowFolderFields(int32_t FolderID)
{
    lvDetails->clear();
    lvDetails->headerItem()->setText(0, Tr(QStringLiteral("<$Folder Field$>")));
    QSqlQuery Q = Db.Exec(QStringLiteral("SELECT * FROM FoldersTable WHERE [ID] = ?"), {FolderID});
    if (!Q.next())
        return;
    const QSqlRecord R = Q.record();
    auto Value = [&](const char *Column) {
        const int I = FieldIndexOf(R, QString::fromLatin1(Column));
        return I < 0 ? QVariant() : Q.value(I);
    };
    auto Add = [this](const QString &Label, const QString &V) { new QTreeWidgetItem(lvDetails, {Label, V}); };
    Add(Tr(QStringLiteral("<$Name$>")), Value("Name").toString());
    Add(Tr(QStringLiteral("<$Created$>")), DbDetailsDate(Value("Created")));
    Add(Tr(QStringLiteral("<$Modified$>")), DbDetailsDate(Value("Modified")));
    Add(Tr(QStringLiteral("<$Comment$>")), Value("Comments").toString());
    QSqlQuery Count = Db.Exec(QStringLiteral("SELECT COUNT(*) FROM FilesTable WHERE [FolderID] = ?"), {FolderID});
    Add(Tr(QStringLiteral("<$Files Count$>")), QString::number(Count.next() ? Count.value(0).toInt() : 0));
    static const QStringList Fixed = {QStringLiteral("ID"),   QStringLiteral("Created"), QStringLiteral("Modified"),
                                      QStringLiteral("ParentFolder"), QStringLiteral("Name"),
                                      QStringLiteral("Comments")};
    for (int C = 0; C < R.count(); ++C)
        if (!Fixed.contains(R.fieldName(C), Qt::CaseInsensitive))
            Add(R.fieldName(C), Q.value(C).isNull() ? QString() : Q.value(C).toString());
}

void TDataBaseForm::ShowFileFields(const TFileData &File)
{
    lvDetails->clear();
    lvAttachedDocs->clear();
    lvDetails->headerItem()->setText(0, Tr(QStringLiteral("<$File Field$>")));
    auto Checked = [](int32_t Index) {
        return Index < int32_t(FileFields.size()) && FileFields[size_t(Index)].Checked;
    };
    auto Add = [this](const QString &Label, const QString &V) { new QTreeWidgetItem(lvDetails, {Label, V}); };
    auto AddField = [&](int32_t Index, const QString &V) {
        if (Checked(Index))
            Add(DbFieldLabel(Index), V);
    };
    const QString StoredName = QFileInfo(File.Path).completeBaseName();
    if (File.PartOfSerie && Checked(ffFileName))
        Add(Tr(QStringLiteral("<$File Name$>")), StoredName);
    TFileRow Row;
    const bool HaveRow = Db.FileRow(File.FileID, Row);
    if (Checked(ffName))
        Add(Tr(QStringLiteral("<$Name$>")), HaveRow && !Row.Name.isEmpty() ? Row.Name : StoredName);
    if (Checked(ffAdded))
        Add(Tr(QStringLiteral("<$Added$>")), HaveRow ? DbDetailsDate(QVariant(Row.Added)) : QString());
    QSqlQuery Q = Db.Exec(QStringLiteral("SELECT * FROM FilesTable WHERE [ID] = ?"), {File.FileID});
    if (Q.next()) {
        static const QStringList Fixed = {QStringLiteral("ID"),   QStringLiteral("FolderID"), QStringLiteral("Added"),
                                          QStringLiteral("Path"), QStringLiteral("Name"),     QStringLiteral("Comments")};
        const QSqlRecord R = Q.record();
        for (int C = 0; C < R.count(); ++C)
            if (!Fixed.contains(R.fieldName(C), Qt::CaseInsensitive))
                Add(R.fieldName(C), Q.value(C).isNull() ? QString() : Q.value(C).toString());
    }
    const bool Headers = File.DataHdr && File.FileHdr;
    if (Checked(ffCreated)) {
        QString V;
        if (!File.Missing) {
            if (Headers)
                V = DbDetailsDate(TDateTime(File.DataHdr->DateTime));
            else {
                const QString Stored = Db.StoredCopyOf(File.Path);
                const QFileInfo Fi(Stored);
                V = DbDetailsDate(Fi.birthTime().isValid() ? Fi.birthTime() : Fi.lastModified());
            }
        }
        AddField(ffCreated, V);
    }
    if (Headers) {
        const TDataHdrImg &H = *File.DataHdr;
        AddField(ffMagnification, DbNumber(H.EMSMagnification));
        AddField(ffExposure, QString::number(int64_t(H.DataExposure) / 1000));
        AddField(ffHighVoltage, DbNumber(H.EMSHightVoltage / 1000.0));
        AddField(ffEnergy, DbNumber(H.EMSEnergy));
        AddField(ffSpcMagn, DbNumber(H.EMSSpcMagn));
        AddField(ffDataType, ImgDataTypeName(H, *File.FileHdr));
        if (Checked(ffSize)) {
            double W = 0, Ht = 0;
            ImageSizeInUnits(H, DefMetricUnit, W, Ht);
            Add(DbFieldLabel(ffSize) + QStringLiteral(", ") + LngTranslate(MetricLengthUnitText(DefMetricUnit)),
                DbNumber(W) + QStringLiteral(" x ") + DbNumber(Ht));
        }
        AddField(ffComment, DbFileComment(H));
        AddField(ffAuthor, H.AuthorCreator);
        if (Checked(ffTools)) {
            int32_t Counts[ToolTypeCount] = {};
            int32_t Total = 0;
            std::vector<int32_t> Types;
            if (const QString Plain = Db.ReadableStored(File.Path); !Plain.isEmpty()) {
                TDataHdrImg D;
                TFileHdrImg Fh;
                tOprHdrImg Opr;
                int32_t Count = 0;
                if (ImgFileReadHeader(Plain, Count, Fh, D, &Opr, File.Page))
                    for (const TToolImgPtr &T : Opr.ToolImgArr)
                        if (T)
                            Types.push_back(T->TypeTool);
                Db.ReleaseReadable(Plain);
            }
            for (int32_t T : Types)
                if (T >= 0 && T < ToolTypeCount) {
                    ++Counts[T];
                    if (T != 0 && T != 8 && T != 20 && T != 21)
                        ++Total;
                }
            AddField(ffTools, QString::number(Total));
            for (int32_t K = 1; K < ToolTypeCount; ++K)
                if (K != 8 && K != 20 && K != 21 && Counts[K] > 0)
                    Add(QStringLiteral("  ") + ImgToolTypeName(K), QString::number(Counts[K]));
        }
    }
    if (HaveRow) {
        for (const TAttachRow &A : Db.Attachments(File.FileID)) {
            auto *It = new QListWidgetItem(QFileInfo(A.Name).completeBaseName(), lvAttachedDocs);
            It->setData(DbDocNameRole, A.Name);
            It->setData(DbDocIDRole, A.ID);
            const QString Dir = Db.AttachmentDir(Row);
            if (!Dir.isEmpty())
                It->setIcon(QFileIconProvider().icon(QFileInfo(Dir + A.Name)));
        }
    }
    UpdateAttachActions();
    actInfo->setEnabled(true);
    if (ImgInfoIsVisible())
        ShowStoredImageInfo(File);
}

// ---------------------------------------------------------------------------
// layout

TDbWindowState TDataBaseForm::CurrentState() const
{
    TDbWindowState S;
    S.Visible = isVisible();
    S.Left = x(), S.Top = y(), S.Width = width(), S.Height = height();
    S.TreeWidth = tvFolders->width();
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
    if (Width > 0 && Height > 0 && Width <= 100000 && Height <= 100000)
        setGeometry(Left, Top, Width, Height);
}

void TDataBaseForm::SetFieldsVisible(bool bNewVisible)
{
    lvDetails->setVisible(bNewVisible);
    pnlDetails->setVisible(bNewVisible || lvAttachedDocs->isVisibleTo(this));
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
    if (TreeWidth > 0)
        splVert->setSizes({TreeWidth, std::max(1, width() - TreeWidth)});
    SetFieldsVisible(ListVisible);
    SetAttachedDocsVisible(AttachedDocsVisible);
    pnlDetails->setVisible(PanelVisible && (ListVisible || AttachedDocsVisible));
    if (PanelHeight > 0)
        splHorz->setSizes({std::max(1, height() - PanelHeight), PanelHeight});
    if (ListHeight > 0 && ListVisible && AttachedDocsVisible)
        splHorzComments->setSizes({ListHeight, std::max(1, pnlDetails->height() - ListHeight)});
    UpdateSortFilesMenu();
}

// ---------------------------------------------------------------------------
// the rules of the details list

bool IsFixedFieldCaption(const QString &Caption, TDbDetailsSource DataSet)
{
    static const char *const FolderFields[] = {"ID", "Created", "Modified", "Comment", "ParentFolder", "Name",
                                               "Files Count"};
    static const char *const FileFieldNames[] = {"ID", "FolderID", "Added", "Path", "Name", "Comment"};
    if (DataSet == TDbDetailsSource::FolderDetails) {
        for (const char *N : FolderFields)
            if (Caption.compare(QLatin1String(N), Qt::CaseInsensitive) == 0)
                return true;
    } else {
        for (const char *N : FileFieldNames)
            if (Caption.compare(QLatin1String(N), Qt::CaseInsensitive) == 0)
                return true;
    }
    static const char *const Props[] = {"<$File Name$>",    "<$Path$>",         "<$Created$>",     "<$Modified$>",
                                        "<$Protected$>",    "<$Date & time$>",  "<$Magnification$>",
                                        "<$High Voltage$>", "<$Energy loss$>",  "<$Spc. magn.$>",  "<$Data type$>",
                                        "<$Comment$>",      "<$Author$>"};
    for (const char *P : Props)
        if (Caption.compare(Tr(QString::fromLatin1(P)), Qt::CaseInsensitive) == 0)
            return true;
    return Caption.startsWith(Tr(QStringLiteral("<$Size$>")));
}

bool CanRenameField(const QString &Caption, TDbDetailsSource DataSet)
{
    const TDataBaseForm *F = DataBaseForm.data();
    return F && F->Db.IsOpen() && !F->Db.FReadOnly && !IsFixedFieldCaption(Caption, DataSet);
}

bool CanEditFieldValue(const QString &Caption, TDbDetailsSource DataSet)
{
    const TDataBaseForm *F = DataBaseForm.data();
    if (!F || !F->Db.IsOpen() || F->Db.FReadOnly)
        return false;
    bool Result = !IsFixedFieldCaption(Caption, DataSet);
    if (!Result)
        Result = Caption == Tr(QStringLiteral("<$Name$>")) ||
                 (Caption == Tr(QStringLiteral("<$Comment$>")) && DataSet == TDbDetailsSource::FolderDetails);
    if (Result)
        if (const TFileData *File = F->SelectedFile(); File && File->PartOfSerie)
            Result = false;
    return Result;
}

// ---------------------------------------------------------------------------

void DBShowForm()
{
    if (!DataBaseForm)
        DataBaseForm = new TDataBaseForm;
    if (DataBaseForm->isMinimized())
        DataBaseForm->showNormal();
    DataBaseForm->show();
    DataBaseForm->raise();
}

void DataBaseFormDone()
{
    delete DataBaseForm.data();
    delete CustomerFieldsForm.data();
}
