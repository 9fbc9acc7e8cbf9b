#include "database/DataBase_F.h"

#include "database/DataBaseCfg_L.h"
#include "database/FilterDB_F.h"
#include "files/ImgFile_L.h"
#include "gallery/FileFinder_U.h"
#include "services/LanguageTranslator_L.h"

#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtSql/QSqlRecord>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

QPointer<TDataBaseForm> DataBaseForm;

namespace {

constexpr int32_t DbThumbSize = 128;

QImage DbThumbnail(const QString &File, int32_t Page)
{
    QImage Thumb;
    FileSearchPreview(File, DbThumbSize, Thumb, Page);
    return Thumb;
}

} // namespace

TDataBaseForm::TDataBaseForm(QWidget *Parent) : QMainWindow(Parent)
{
    setObjectName(QStringLiteral("DataBaseForm"));
    tvFolders = new QTreeWidget;
    tvFolders->setObjectName(QStringLiteral("tvFolders"));
    tvFolders->setHeaderHidden(true);
    tvFolders->setIndentation(27);
    lvFolderItems = new QListWidget;
    lvFolderItems->setObjectName(QStringLiteral("lvFolderItems"));
    lvFolderItems->setViewMode(QListView::IconMode);
    lvFolderItems->setIconSize(QSize(DbThumbSize, DbThumbSize));
    lvFolderItems->setResizeMode(QListView::Adjust);
    lvFolderItems->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvFolderItems->setMovement(QListView::Static);
    lvDetails = new QTreeWidget;
    lvDetails->setObjectName(QStringLiteral("lvDetails"));
    lvDetails->setColumnCount(2);
    lvDetails->setRootIsDecorated(false);
    lvDetails->setHeaderLabels({LngTranslate(QStringLiteral("<$Field$>")), LngTranslate(QStringLiteral("<$Value$>"))});
    lvAttachedDocs = new QListWidget;
    lvAttachedDocs->setObjectName(QStringLiteral("lvAttachedDocs"));
    splHorzComments = new QSplitter(Qt::Vertical);
    splHorzComments->addWidget(lvDetails);
    splHorzComments->addWidget(lvAttachedDocs);
    pnlDetails = splHorzComments;
    splHorz = new QSplitter(Qt::Vertical);
    splHorz->addWidget(lvFolderItems);
    splHorz->addWidget(pnlDetails);
    splVert = new QSplitter(Qt::Horizontal);
    splVert->addWidget(tvFolders);
    splVert->addWidget(splHorz);
    setCentralWidget(splVert);
    resize(900, 640);

    connect(tvFolders, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *Node, QTreeWidgetItem *) { UpdateFolderView(Node); });
    connect(lvFolderItems, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *Item, QListWidgetItem *) {
        if (!Item)
            return;
        const int32_t FolderID = tvFolders->currentItem() ? tvFolders->currentItem()->data(0, DbFolderRole).toInt() : 0;
        const auto &Files = FolderFiles(FolderID);
        const int32_t I = Item->data(DbEntryRole).toInt();
        if (FolderID != 0 && I >= 0 && size_t(I) < Files.size())
            ShowFileFields(Files[size_t(I)]);
        else if (FolderID == 0)
            ShowFolderFields(Item->data(DbFolderRole).toInt());
    });
    if (DBWndLeft != -1 && DBWndTop != -1 && DBWndWidth != -1 && DBWndHeight != -1)
        SetBounds(DBWndLeft, DBWndTop, DBWndWidth, DBWndHeight);
    ApplyViewConfig();
    UpdateCaption();
    RegisterDropTargets();
    DBConfigWindow = this;
}

TDataBaseForm::~TDataBaseForm()
{
    DBSaveSorting();
    if (DBConfigWindow == this)
        DBConfigWindow = nullptr;
    CloseDatabase();
}

void TDataBaseForm::UpdateCaption()
{
    QString T = LngTranslate(QStringLiteral("<$DataBase$>"));
    if (Db.IsOpen())
        T += Db.FReadOnly ? QStringLiteral(" [%1 - %2]").arg(Db.FFileDB, LngTranslate(QStringLiteral("<$READONLY$>")))
                          : QStringLiteral(" [%1]").arg(Db.FFileDB);
    setWindowTitle(T);
}

bool TDataBaseForm::OpenDatabase(const QString &Path)
{
    CloseDatabase();
    const bool Ok = Db.OpenDatabase(Path);
    if (Ok) {
        FillTree();
        DBFilterChangeDatabase();
    }
    UpdateCaption();
    return Ok;
}

void TDataBaseForm::CloseDatabase()
{
    DBFilterHide();
    tvFolders->clear();
    lvFolderItems->clear();
    lvDetails->clear();
    lvAttachedDocs->clear();
    FFolderFiles.clear();
    FThumbs.clear();
    if (Db.IsOpen())
        Db.CloseDatabase();
}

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

const std::vector<TFileData> &TDataBaseForm::FolderFiles(int32_t FolderID)
{
    auto Found = FFolderFiles.find(FolderID);
    if (Found != FFolderFiles.end())
        return Found->second;
    std::vector<TFileData> &List = FFolderFiles[FolderID];
    for (const TFileRow &Row : Db.FolderFiles(FolderID)) {
        const QString Plain = Db.ReadableStored(Row.Path);
        TFileData Base;
        Base.FileID = Row.ID;
        Base.FolderID = Row.FolderID;
        Base.Path = Row.Path;
        Base.Caption = Row.Name.isEmpty() ? QFileInfo(Row.Path).completeBaseName() : Row.Name;
        Base.FileName = Base.Caption;
        Base.HasAdded = DbDateMs(Row.Added, Base.dtAdded);
        Base.Missing = Plain.isEmpty();
        Base.HasDocuments = !Db.Attachments(Row.ID).empty();
        // The file layer's count is checked against what the file holds.
        const int32_t Pages = Plain.isEmpty() ? 1 : std::max(1, ImgFileGetImageCount(Plain));
        int32_t W = 1;
        for (int32_t C = Pages; C > 10; C /= 10)
            ++W;
        for (int32_t J = 0; J < Pages; ++J) {
            TFileData F = Base;
            F.Page = J;
            F.Tag = int32_t(List.size());
            F.PartOfSerie = Pages > 1;
            if (!Plain.isEmpty()) {
                auto D = std::make_shared<TDataHdrImg>();
                auto H = std::make_shared<TFileHdrImg>();
                int32_t Count = 0;
                if (ImgFileReadHeader(Plain, Count, *H, *D, nullptr, J)) {
                    F.DataHdr = D;
                    F.FileHdr = H;
                }
                FThumbs[{Row.ID, J}] = DbThumbnail(Plain, J);
            }
            if (Pages > 1)
                F.Caption = F.DataHdr && !F.DataHdr->LastFileName.isEmpty()
                                ? QFileInfo(F.DataHdr->LastFileName).completeBaseName()
                                : Base.Caption + QStringLiteral(" %1").arg(J + 1, W, 10, QLatin1Char('0'));
            List.push_back(std::move(F));
        }
        Db.ReleaseReadable(Plain);
    }
    return List;
}

void TDataBaseForm::UpdateFolderView(QTreeWidgetItem *Node)
{
    lvFolderItems->clear();
    lvDetails->clear();
    lvAttachedDocs->clear();
    if (!Node || !Db.IsOpen())
        return;
    const int32_t FolderID = Node->data(0, DbFolderRole).toInt();
    if (FolderID == 0) {
        for (int I = 0; I < Node->childCount(); ++I) {
            auto *It = new QListWidgetItem(Node->child(I)->text(0), lvFolderItems);
            It->setData(DbFolderRole, Node->child(I)->data(0, DbFolderRole));
            It->setData(DbEntryRole, -1);
        }
        ShowDatabaseFields();
        return;
    }
    const std::vector<TFileData> &Files = FolderFiles(FolderID);
    std::vector<const TFileData *> Order;
    for (const TFileData &F : Files)
        Order.push_back(&F);
    DbSortFiles(Order);
    for (const TFileData *F : Order) {
        auto *It = new QListWidgetItem(F->Caption, lvFolderItems);
        It->setData(DbEntryRole, F->Tag);
        QImage Thumb = FThumbs[{F->FileID, F->Page}];
        if (!Thumb.isNull())
            It->setIcon(QIcon(QPixmap::fromImage(Thumb)));
    }
    ShowFolderFields(FolderID);
}

void TDataBaseForm::ShowDatabaseFields()
{
    lvDetails->clear();
    auto Add = [this](const QString &Name, const QString &Value) {
        new QTreeWidgetItem(lvDetails, {LngTranslate(QStringLiteral("<$%1$>").arg(Name)), Value});
    };
    Add(QStringLiteral("File"), Db.FFileDB);
    Add(QStringLiteral("Read only"), LngTranslate(Db.FReadOnly ? QStringLiteral("<$Yes$>") : QStringLiteral("<$No$>")));
}

void TDataBaseForm::ShowFolderFields(int32_t FolderID)
{
    lvDetails->clear();
    QSqlQuery Q = Db.Exec(QStringLiteral("SELECT * FROM FoldersTable WHERE [ID] = ?"), {FolderID});
    if (!Q.next())
        return;
    const QSqlRecord R = Q.record();
    for (int C = 0; C < R.count(); ++C) {
        const QString N = R.fieldName(C);
        if (N.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0 ||
            N.compare(QLatin1String("ParentFolder"), Qt::CaseInsensitive) == 0)
            continue;
        // A user field's caption is its column's name, never translated.
        const QString Caption = DbIsFixedFolderColumn(N) ? LngTranslate(QStringLiteral("<$%1$>").arg(N)) : N;
        new QTreeWidgetItem(lvDetails, {Caption, Q.value(C).toString()});
    }
    QSqlQuery Count = Db.Exec(QStringLiteral("SELECT COUNT(*) FROM FilesTable WHERE [FolderID] = ?"), {FolderID});
    new QTreeWidgetItem(lvDetails, {LngTranslate(QStringLiteral("<$Files Count$>")),
                                    QString::number(Count.next() ? Count.value(0).toInt() : 0)});
}

void TDataBaseForm::ShowFileFields(const TFileData &File)
{
    lvDetails->clear();
    lvAttachedDocs->clear();
    auto Add = [this](int32_t Index, const QString &Value) {
        if (Index < int32_t(FileFields.size()) && FileFields[size_t(Index)].Checked)
            new QTreeWidgetItem(lvDetails, {LngTranslate(QStringLiteral("<$%1$>").arg(FileFields[size_t(Index)].Name)), Value});
    };
    Add(ffFileName, QFileInfo(File.Path).fileName());
    Add(ffName, File.Caption);
    if (File.DataHdr) {
        const TDataHdrImg &H = *File.DataHdr;
        Add(ffExposure, QString::number(H.DataExposure));
        Add(ffHighVoltage, QString::number(H.EMSHightVoltage));
        Add(ffComment, DbFileComment(H));
    }
    for (const TAttachRow &A : Db.Attachments(File.FileID))
        new QListWidgetItem(A.Name, lvAttachedDocs);
}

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

void TDataBaseForm::ApplyViewConfig()
{
    if (TreeWidth > 0)
        splVert->setSizes({TreeWidth, std::max(1, width() - TreeWidth)});
    lvDetails->setVisible(ListVisible);
    lvAttachedDocs->setVisible(AttachedDocsVisible);
    pnlDetails->setVisible(PanelVisible && (ListVisible || AttachedDocsVisible));
    if (PanelHeight > 0)
        splHorz->setSizes({std::max(1, height() - PanelHeight), PanelHeight});
    if (ListHeight > 0 && ListVisible && AttachedDocsVisible)
        splHorzComments->setSizes({ListHeight, std::max(1, pnlDetails->height() - ListHeight)});
}

void DBShowForm()
{
    if (!DataBaseForm)
        DataBaseForm = new TDataBaseForm;
    if (DataBaseForm->isMinimized())
        DataBaseForm->showNormal();
    DataBaseForm->show();
}
