#include "gallery/ImgTreeGalleryForm_F.h"

#include "core/Service_L.h"
#include "gallery/ImgTreeGallery_L_View.h"
#include "gallery/ImgTreeGallery_U.h"
#include "services/LanguageTranslator_L.h"
#include "services/Msg_L.h"

#include <QtGui/QActionGroup>
#include <QtWidgets/QApplication>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

namespace {

// Folder names are edited bare; the counter comes back with the new name.
class TGlrNodeNameDelegate : public QStyledItemDelegate {
public:
    TGlrNodeNameDelegate(TImgTreeGalleryForm *Form, QTreeWidget *Tree)
        : QStyledItemDelegate(Tree)
        , FForm(Form)
        , FTree(Tree)
    {
    }
    void setEditorData(QWidget *Editor, const QModelIndex &Index) const override
    {
        Editor->setProperty("text", Index.data(GalleryNodeNameRole).toString());
    }
    void setModelData(QWidget *Editor, QAbstractItemModel *, const QModelIndex &) const override
    {
        FForm->FolderEdited(FTree->currentItem(), Editor->property("text").toString());
    }

private:
    TImgTreeGalleryForm *FForm;
    QTreeWidget *FTree;
};

const char *const GlrStatusSamples[5] = {"Num/Tot: 888/888", "Selected: 88888", "Size: [20480x20480]", "Bits: 32",
                                         "File:"};

} // namespace

TImgTreeGalleryForm::TImgTreeGalleryForm(QWidget *Parent)
    : QMainWindow(Parent)
{
    setWindowTitle(QStringLiteral("Gallery"));
    QFont F(QStringLiteral("Arial"));
    F.setPointSize(font().pointSize());
    setFont(F);
    resize(731, 377);

    Splitter2 = new QSplitter(Qt::Vertical, this);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter2->setChildrenCollapsible(false);
    pnlListTreeParent = new QWidget(Splitter2);
    pnlListTreeParent->setObjectName(QStringLiteral("pnlListTreeParent"));
    pnlListTreeParent->setMinimumHeight(140);
    auto *Lt = new QVBoxLayout(pnlListTreeParent);
    Lt->setContentsMargins(0, 0, 0, 0);
    Splitter1 = new QSplitter(Qt::Horizontal, pnlListTreeParent);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Lt->addWidget(Splitter1);
    pnlTreeParent = new QWidget(Splitter1);
    pnlTreeParent->setObjectName(QStringLiteral("pnlTreeParent"));
    pnlListViewParent = new QWidget(Splitter1);
    pnlListViewParent->setObjectName(QStringLiteral("pnlListViewParent"));
    Splitter1->setSizes({201, 530});
    Splitter1->setStretchFactor(1, 1);
    pnlCommentParent = new QWidget(Splitter2);
    pnlCommentParent->setObjectName(QStringLiteral("pnlCommentParent"));
    pnlCommentParent->setMinimumHeight(60);
    auto *Lc = new QVBoxLayout(pnlCommentParent);
    Lc->setContentsMargins(0, 0, 0, 0);
    Lc->setSpacing(0);
    tbComment = new QToolBar(pnlCommentParent);
    tbComment->setObjectName(QStringLiteral("tbComment"));
    Lc->addWidget(tbComment);
    Splitter2->setSizes({253, 100});
    Splitter2->setStretchFactor(0, 1);
    setCentralWidget(Splitter2);

    for (int I = 0; I < 5; ++I) {
        StatusPanels[I] = new QLabel(QString::fromLatin1(GlrStatusSamples[I]), this);
        StatusPanels[I]->setObjectName(QStringLiteral("StatusPanel%1").arg(I));
        if (I < 3)
            StatusPanels[I]->setFixedWidth(
                StatusPanels[I]->fontMetrics().horizontalAdvance(StatusPanels[I]->text() + QStringLiteral("WW")));
        statusBar()->addWidget(StatusPanels[I], I == 4 ? 1 : 0);
        StatusPanels[I]->clear();
    }
    BuildActions();
    BuildMenus();
}

TImgTreeGalleryForm::~TImgTreeGalleryForm() = default;

QString TImgTreeGalleryForm::Tr(const QString &Text) const { return LngTranslate(Text, objectName()); }

QAction *TImgTreeGalleryForm::AddAction(const char *Name, const char *Caption, const char *Hint,
                                        const QKeySequence &Key, void (TImgTreeGalleryForm::*Slot)())
{
    auto *A = new QAction(QString::fromUtf8(Caption), this);
    A->setObjectName(QString::fromLatin1(Name));
    if (Hint)
        A->setToolTip(QString::fromUtf8(Hint));
    if (!Key.isEmpty()) {
        A->setShortcut(Key);
        A->setShortcutContext(Qt::WindowShortcut);
    }
    addAction(A);
    if (Slot)
        connect(A, &QAction::triggered, this, Slot);
    FActions.insert(A->objectName(), A);
    return A;
}

QMenu *TImgTreeGalleryForm::AddMenu(QMenu *Parent, const char *Name, const char *Caption)
{
    QMenu *M = Parent ? Parent->addMenu(QString::fromUtf8(Caption)) : menuBar()->addMenu(QString::fromUtf8(Caption));
    M->setObjectName(QString::fromLatin1(Name));
    M->menuAction()->setObjectName(QString::fromLatin1(Name));
    FMenus.insert(M->objectName(), M);
    return M;
}

void TImgTreeGalleryForm::BuildActions()
{
    using F = TImgTreeGalleryForm;
    AddAction("actGalleryNew", "New", "New Gallery", QKeySequence(Qt::CTRL | Qt::Key_N), &F::actGalleryNewExecute);
    AddAction("actGalleryLoad", "Load...", "Open Gallery", QKeySequence(Qt::CTRL | Qt::Key_O),
              &F::actGalleryLoadExecute);
    AddAction("actGalleryClose", "Close", "Close Gallery", QKeySequence(Qt::CTRL | Qt::Key_W),
              &F::actGalleryCloseExecute);
    AddAction("actGallerySave", "Save", "Save Gallery", QKeySequence(Qt::CTRL | Qt::Key_S),
              &F::actGallerySaveExecute);
    AddAction("actGallerySaveAs", "Save As...", "Save Gallery As...", {}, &F::actGallerySaveAsExecute);
    connect(AddAction("actExportGallery", "Export to...", "Export gallery with images to...", {}),
            &QAction::triggered, this,
            [this] { GalleryAskExport(iGallery, tpGallery, GalleryGetFullFileName(iGallery, tpGallery)); });
    AddAction("actGalleryExit", "Exit", "Close window", QKeySequence(Qt::CTRL | Qt::Key_Q), &F::actGalleryExitExecute);
    connect(AddAction("actImgAdd", "Add", "Add Image to Gallery", QKeySequence(Qt::Key_Insert)), &QAction::triggered,
            this, [this] { GalleryAddImagesDlg(iGallery, tpGallery, GallerySelectedPath(iGallery, tpGallery)); });
    connect(AddAction("actImgRemove", "Remove", "Remove Image from Gallery", {}), &QAction::triggered, this, [this] {
        if (!MsgConfirm({Tr(QStringLiteral("<$Delete selected item(s)?$>"))}))
            return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        GalleryRemoveSelected(iGallery, tpGallery);
        QApplication::restoreOverrideCursor();
    });
    AddAction("actSelectAll", "Select All", nullptr, QKeySequence(Qt::CTRL | Qt::Key_A));
    connect(Action("actSelectAll"), &QAction::triggered, this, [this] {
        if (tGalleryManager *M = Manager())
            M->ListView()->SelectAll();
    });
    AddAction("actImgRename", "Rename", nullptr, {});
    AddAction("actImgFinder", "Image Finder", "Show Image Finder Window", QKeySequence(Qt::CTRL | Qt::Key_F));
    connect(AddAction("actExplore", "Browse", nullptr, QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_O)),
            &QAction::triggered, this, [this] { GalleryExploreItem(iGallery, tpGallery, GetActImageIndex()); });
    AddAction("actImgInfo", "Show Info", "Show Image info", QKeySequence(Qt::ALT | Qt::Key_Return));
    AddAction("actLoadByClick", "Show by single click", nullptr, {})->setCheckable(true);
    connect(AddAction("actBuffGetActImg", "Get Image(s)", "Get Active Image (or Selected Images) from Buffer", {}),
            &QAction::triggered, this, [this] { GalleryAddActiveImages(iGallery, tpGallery, true); });
    QAction *Load = AddAction("actBuffLoadToActImg", "Load Image(s)", "Load Image to Buffer", {});
    Load->setVisible(false);
    Load->setProperty("AlwaysHidden", true);
    QAction *Open = AddAction("actOpen", "Open", nullptr, {});
    Open->setVisible(false);
    Open->setEnabled(false);
    Open->setProperty("AlwaysHidden", true);
    connect(AddAction("actFolderNewChild", "New Child Folder", "Add new child folder", {}), &QAction::triggered, this,
            [this] { FolderNew(true); });
    connect(AddAction("actFolderNew", "New Folder", "Add new folder on the same level", {}), &QAction::triggered,
            this, [this] { FolderNew(false); });
    connect(AddAction("actFolderDelete", "Remove", nullptr, {}), &QAction::triggered, this,
            [this] { FolderDelete(true); });
    connect(AddAction("actFolderRename", "Rename", nullptr, {}), &QAction::triggered, this, [this] { FolderRename(); });
    connect(AddAction("actRenaming", "Renaming", nullptr, QKeySequence(Qt::Key_F2)), &QAction::triggered, this,
            [this] {
                if (tGalleryManager *M = Manager(); M && M->TreeView()->hasFocus())
                    FolderRename();
            });
    connect(AddAction("actRemove", "Delete", nullptr, QKeySequence(Qt::Key_Delete)), &QAction::triggered, this,
            [this] {
                if (tGalleryManager *M = Manager(); M && M->TreeView()->hasFocus())
                    FolderDelete(true);
            });
    AddAction("actFolderCanDrag", "Enable moving folder", nullptr, {})->setCheckable(true);
    QAction *TreeVis = AddAction("actFolderVisible", "Show gallery tree", nullptr, {});
    TreeVis->setCheckable(true);
    connect(TreeVis, &QAction::triggered, this, [this](bool On) { SetTreeVisible(On); });
    QAction *Sub = AddAction("actShowSubFoldersChilds", "Show items in subfolders", "Show child in sub folders", {});
    Sub->setCheckable(true);
    connect(Sub, &QAction::triggered, this, [this](bool On) {
        if (tGalleryManager *M = Manager()) {
            M->ShowChild = On;
            M->RecalcTreeNodeNums(QString(), true);
            ShowSelectedFolder();
        }
    });
    QAction *Counter = AddAction("actShowCounter", "Show counter", nullptr, {});
    Counter->setCheckable(true);
    Counter->setChecked(true);
    Counter->setVisible(false);
    Counter->setProperty("AlwaysHidden", true);
    connect(Counter, &QAction::triggered, this, [this](bool On) {
        if (tGalleryManager *M = Manager()) {
            M->GalleryViewer()->ShowCounter = On;
            M->RecalcTreeNodeNums(QString(), true);
        }
    });
    QAction *Comment = AddAction("actShowComment", "Show comment", "Show comment field", {});
    Comment->setCheckable(true);
    connect(Comment, &QAction::triggered, this, [this](bool On) { SetCommentVisible(On); });
    QAction *Ext = AddAction("actShowImgExt", "View image type", nullptr, {});
    Ext->setCheckable(true);
    connect(Ext, &QAction::triggered, this, [this](bool On) { GallerySetShowExt(iGallery, tpGallery, On); });
    auto *Styles = new QActionGroup(this);
    QAction *Large = AddAction("actViewLargeIcons", "Large Icons", "View As large icons", {});
    QAction *Details = AddAction("actViewDetails", "Details", "View as detail grid", {});
    for (QAction *A : {Large, Details}) {
        A->setCheckable(true);
        Styles->addAction(A);
    }
    connect(Large, &QAction::triggered, this, [this] { GallerySetViewStyle(iGallery, tpGallery, 0); });
    connect(Details, &QAction::triggered, this, [this] { GallerySetViewStyle(iGallery, tpGallery, 3); });
    QAction *Ro = AddAction("actReadOnly", "Read Only", nullptr, {});
    Ro->setCheckable(true);
    connect(Ro, &QAction::triggered, this, [this](bool On) {
        if (tGalleryManager *M = Manager()) {
            M->ReadOnly = On;
            ActionsUpdate();
        }
    });
    AddAction("actCommentEdit", "Edit comment", "Begin edit of comment", {})->setCheckable(true);
    AddAction("actCommentSave", "Store comment", "Store comment", {});
    AddAction("actCommentCancel", "Cancel comment", "Cancel edit comment", {});
}

void TImgTreeGalleryForm::BuildMenus()
{
    const auto A = [this](const char *N) { return Action(QString::fromLatin1(N)); };
    ToolBar2 = addToolBar(QStringLiteral("ToolBar2"));
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    ToolBar2->setIconSize(QSize(32, 32));
    ToolBar2->addActions({A("actGalleryNew"), A("actGalleryLoad"), A("actGallerySave")});
    ToolBar2->addSeparator();
    ToolBar2->addActions({A("actImgAdd"), A("actBuffGetActImg"), A("actImgFinder")});
    ToolBar2->addSeparator();
    ToolBar2->addAction(A("actImgInfo"));
    ToolBar2->addAction(A("actImgRemove"));
    tbComment->addActions({A("actCommentEdit"), A("actCommentSave")});
    tbComment->addSeparator();
    tbComment->addAction(A("actCommentCancel"));

    QMenu *File = AddMenu(nullptr, "mnuFile", "File");
    File->addActions({A("actGalleryNew"), A("actGalleryLoad"), A("actGalleryClose")});
    File->addSeparator();
    File->addActions({A("actGallerySave"), A("actGallerySaveAs"), A("actExportGallery")});
    File->addSeparator();
    AddMenu(File, "mnuReopen", "Reopen");
    File->addSeparator();
    File->addAction(A("actGalleryExit"));
    AddMenu(nullptr, "mnuEdit", "Edit")->addActions({A("actReadOnly"), A("actFolderCanDrag")});
    QMenu *Folder = AddMenu(nullptr, "mnuFolder", "Folder");
    Folder->addActions({A("actFolderNewChild"), A("actFolderNew"), A("actFolderDelete")});
    Folder->addSeparator();
    Folder->addAction(A("actFolderRename"));
    QMenu *Image = AddMenu(nullptr, "mnuImage", "Image");
    Image->addActions({A("actImgAdd"), A("actImgRemove"), A("actSelectAll")});
    Image->addSeparator();
    Image->addAction(A("actImgRename"));
    Image->addSeparator();
    Image->addActions({A("actImgFinder"), A("actExplore")});
    Image->addSeparator();
    Image->addActions({A("actImgInfo"), A("actLoadByClick")});
    QMenu *View = AddMenu(nullptr, "mnuView", "View");
    View->addActions({A("actShowSubFoldersChilds"), A("actShowCounter"), A("actFolderVisible"), A("actShowComment"),
                      A("actShowImgExt")});
    View->addSeparator();
    View->addActions({A("actViewLargeIcons"), A("actViewDetails")});
    AddMenu(nullptr, "mnuBuffer", "Buffer")->addActions({A("actBuffGetActImg"), A("actBuffLoadToActImg")});
    QMenu *Spc = AddMenu(nullptr, "mmiSpectre", "Spectrums");
    Spc->addAction(QStringLiteral("Add"));
    Spc->addAction(QStringLiteral("Remove"));
    Spc->menuAction()->setVisible(false);

    pmnListView = new QMenu(this);
    pmnListView->setObjectName(QStringLiteral("pmnListView"));
    pmnListView->addActions({A("actOpen"), A("actBuffLoadToActImg"), A("actImgAdd"), A("actImgRemove"),
                             A("actSelectAll")});
    pmnListView->addSeparator();
    pmnListView->addAction(A("actImgRename"));
    pmnListView->addSeparator();
    QMenu *Image1 = pmnListView->addMenu(QStringLiteral("Image"));
    Image1->menuAction()->setObjectName(QStringLiteral("Image1"));
    Image1->addAction(A("actLoadByClick"));
    QMenu *View2 = pmnListView->addMenu(QStringLiteral("View"));
    View2->menuAction()->setObjectName(QStringLiteral("View2"));
    View2->addActions({A("actViewLargeIcons"), A("actViewDetails")});
    pmnListView->addSeparator()->setObjectName(QStringLiteral("N4"));
    pmnListView->addAction(A("actImgInfo"));
    pmnListView->addAction(A("actExplore"));
    A("actImgInfo")->setProperty("PopupName", QStringLiteral("ShowInfo1"));

    ppmnTree = new QMenu(this);
    ppmnTree->setObjectName(QStringLiteral("ppmnTree"));
    QMenu *New = ppmnTree->addMenu(QStringLiteral("New"));
    New->menuAction()->setObjectName(QStringLiteral("mnuTreeNew"));
    New->addActions({A("actFolderNewChild"), A("actFolderNew")});
    ppmnTree->addAction(A("actFolderDelete"));
    ppmnTree->addSeparator();
    ppmnTree->addAction(A("actFolderRename"));
}

tGalleryManager *TImgTreeGalleryForm::Manager() const
{
    tGalleryManager *M = nullptr;
    return GalleryGetManager(iGallery, tpGallery, M) ? M : nullptr;
}

QTreeWidgetItem *TImgTreeGalleryForm::SelectedNode() const
{
    tGalleryManager *M = Manager();
    if (!M)
        return nullptr;
    const QList<QTreeWidgetItem *> Sel = M->TreeView()->selectedItems();
    return Sel.isEmpty() ? M->TreeView()->topLevelItem(0) : Sel.first();
}

int32_t TImgTreeGalleryForm::GetActImageIndex() const
{
    tGalleryManager *M = Manager();
    return M ? M->ActiveIndex() : -1;
}

void TImgTreeGalleryForm::ShowSelectedFolder()
{
    if (tGalleryManager *M = Manager())
        M->FillListView(GalleryNodeTreePath(SelectedNode(), false));
    ActionsUpdate();
}

void TImgTreeGalleryForm::WireViews()
{
    UnwireViews();
    tGalleryManager *M = Manager();
    if (!M)
        return;
    QTreeWidget *T = M->TreeView();
    T->setContextMenuPolicy(Qt::CustomContextMenu);
    T->setEditTriggers(QAbstractItemView::NoEditTriggers);
    T->setItemDelegate(new TGlrNodeNameDelegate(this, T));
    FWired << connect(T, &QTreeWidget::itemSelectionChanged, this, [this] { ShowSelectedFolder(); });
    FWired << connect(T, &QWidget::customContextMenuRequested, this, [this, T](const QPoint &P) {
        if (QTreeWidgetItem *N = T->itemAt(P))
            T->setCurrentItem(N);
        ActionsUpdate();
        ppmnTree->popup(T->viewport()->mapToGlobal(P));
    });
    TGalleryListView *L = M->ListView();
    for (QAbstractItemView *V : {static_cast<QAbstractItemView *>(L->Details()), static_cast<QAbstractItemView *>(L->Icons())}) {
        V->setContextMenuPolicy(Qt::CustomContextMenu);
        FWired << connect(V, &QWidget::customContextMenuRequested, this,
                          [this, V](const QPoint &P) { pmnListView->popup(V->viewport()->mapToGlobal(P)); });
    }
    FWired << connect(L->Details()->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        ActionsUpdate();
        GalleryUpdateStatus(iGallery, tpGallery);
    });
    FWired << connect(L->Details()->selectionModel(), &QItemSelectionModel::currentChanged, this,
                      [this] { GalleryUpdateStatus(iGallery, tpGallery); });
}

void TImgTreeGalleryForm::UnwireViews()
{
    for (const QMetaObject::Connection &C : std::as_const(FWired))
        disconnect(C);
    FWired.clear();
    if (tGalleryManager *M = Manager()) {
        QTreeWidget *T = M->TreeView();
        delete T->itemDelegate();
        T->setItemDelegate(nullptr);
        T->setContextMenuPolicy(Qt::DefaultContextMenu);
    }
}

void TImgTreeGalleryForm::SetTreeVisible(bool Value)
{
    FTreeVisible = Value;
    pnlTreeParent->setVisible(Value);
    if (QAction *A = Action(QStringLiteral("actFolderVisible")))
        A->setChecked(Value);
}

namespace {

void GlrFormSplit(QSplitter *S, int32_t First)
{
    if (!S)
        return;
    int Total = 0;
    for (const int V : S->sizes())
        Total += V;
    if (Total <= 0)
        Total = S->orientation() == Qt::Vertical ? S->height() : S->width();
    S->setSizes({First, std::max(1, Total - First)});
}

} // namespace

void TImgTreeGalleryForm::SetListTreeParentHeight(int32_t Value)
{
    FListTreeParentHeight = Value;
    GlrFormSplit(Splitter2, Value);
}


void TImgTreeGalleryForm::SetLayoutSizes(QSize Window, int32_t ListTreeHeight, int32_t CurCommentHeight,
                                         int32_t TreeWidth)
{
    FPendingPanels = TPendingPanels{Window, ListTreeHeight, CurCommentHeight, TreeWidth};
    resize(Window);
    ApplyPanels();
}

void TImgTreeGalleryForm::ApplyPanels()
{
    if (!FPendingPanels)
        return;
    const TPendingPanels P = *FPendingPanels;
    // Until the window has its size the splitters would share out the
    // difference, a few pixels off each time.
    if (size() == P.Window)
        FPendingPanels.reset();
    SetListTreeParentHeight(P.ListTree);
    if (tGalleryManager *M = Manager())
        GlrFormSplit(M->CommentSplitter(), P.CurComment);
    GlrFormSplit(Splitter1, P.Tree);
}

void TImgTreeGalleryForm::resizeEvent(QResizeEvent *Event)
{
    QMainWindow::resizeEvent(Event);
    ApplyPanels();
}

void TImgTreeGalleryForm::SetCommentVisible(bool Value)
{
    if (!Value && FCommentVisible)
        FListTreeParentHeight = pnlListTreeParent->height();
    FCommentVisible = Value;
    if (Value) {
        pnlCommentParent->show();
        const int Total = Splitter2->height();
        Splitter2->setSizes({FListTreeParentHeight, std::max(60, Total - FListTreeParentHeight)});
    } else {
        pnlCommentParent->hide();
    }
    if (QAction *A = Action(QStringLiteral("actShowComment")))
        A->setChecked(Value);
}

void TImgTreeGalleryForm::ActionsUpdate()
{
    tGalleryManager *M = Manager();
    if (!M)
        return;
    const bool Ro = M->ReadOnly;
    Action(QStringLiteral("actViewLargeIcons"))->setChecked(M->ListView()->ViewStyle() == TGalleryListView::StyleIcon);
    Action(QStringLiteral("actViewDetails"))->setChecked(M->ListView()->ViewStyle() == TGalleryListView::StyleReport);
    Action(QStringLiteral("actReadOnly"))->setChecked(Ro);
    Action(QStringLiteral("actFolderVisible"))->setChecked(FTreeVisible);
    Action(QStringLiteral("actShowComment"))->setChecked(FCommentVisible);
    Action(QStringLiteral("actShowImgExt"))->setChecked(M->GalleryViewer()->ShowExt);
    for (const char *N : {"actBuffGetActImg", "actImgFinder", "actImgAdd", "actImgRemove", "actFolderNewChild",
                          "actFolderNew", "actFolderCanDrag", "actFolderRename", "actImgRename"})
        Action(QString::fromLatin1(N))->setEnabled(!Ro);
    if (QMenu *New = ppmnTree->findChild<QMenu *>())
        New->setEnabled(!Ro);
    const QTreeWidgetItem *Node = SelectedNode();
    Action(QStringLiteral("actFolderDelete"))->setEnabled(Node && Node->parent() && !Ro);
    M->ListView()->SetReadOnly(Ro);
    // The tree's popup offers a sibling only below the root.
    if (ppmnTree->isVisible())
        Action(QStringLiteral("actFolderNew"))->setEnabled(Node && Node->parent() && !Ro);
}

void TImgTreeGalleryForm::ApplyAtlasMode(bool Atlas)
{
    const auto Show = [Atlas](QAction *A) {
        if (!A->property("AlwaysHidden").toBool())
            A->setVisible(!Atlas);
    };
    for (QAction *A : ppmnTree->actions())
        Show(A);
    for (QAction *A : menuBar()->actions())
        if (A->objectName() != QLatin1String("mmiSpectre"))
            Show(A);
    ToolBar2->setVisible(!Atlas);
    for (QAction *A : pmnListView->actions())
        if (A->objectName() != QLatin1String("N4") && A->objectName() != QLatin1String("View2") &&
            A->objectName() != QLatin1String("Image1") && A->property("PopupName").toString() != QLatin1String("ShowInfo1"))
            Show(A);
    tbComment->setVisible(ProgServiceView && !Atlas);
    if (Atlas)
        Action(QStringLiteral("actLoadByClick"))->setChecked(true);
}

void TImgTreeGalleryForm::FolderNew(bool Child)
{
    tGalleryManager *M = Manager();
    if (!M || M->ReadOnly)
        return;
    QTreeWidgetItem *Sel = nullptr;
    if (const QList<QTreeWidgetItem *> S = M->TreeView()->selectedItems(); !S.isEmpty())
        Sel = S.first();
    QTreeWidgetItem *First = M->TreeView()->topLevelItem(0);
    QTreeWidgetItem *Parent = Child ? (Sel ? Sel : First) : (Sel && Sel->parent() ? Sel->parent() : First);
    QString Name = Tr(QStringLiteral("<$New folder$>")), Path;
    QTreeWidgetItem *Node = nullptr;
    if (!M->AddNewChildFolder(Parent, Name, Path, Node))
        return;
    if (Child && Parent)
        Parent->setExpanded(true);
    else if (Node)
        M->TreeView()->setCurrentItem(Node);
    ActionsUpdate();
}

void TImgTreeGalleryForm::FolderDelete(bool Ask)
{
    tGalleryManager *M = Manager();
    QTreeWidgetItem *Node = SelectedNode();
    if (!M || M->ReadOnly || !Node || !Node->parent())
        return;
    if (Ask && !MsgConfirm({Tr(QStringLiteral("<$Delete folder?$>")),
                            Tr(QStringLiteral("<$All subfolders will be deleted also!$>"))},
                           Tr(QStringLiteral("<$Gallery$>"))))
        return;
    const QString Path = GalleryNodeTreePath(Node, false);
    if (Path.isEmpty())
        return;
    M->DeleteTreePathItems(Path, true);
    delete Node;
    M->RecalcTreeNodeNums(QString(), true);
    ShowSelectedFolder();
}

void TImgTreeGalleryForm::FolderRename()
{
    tGalleryManager *M = Manager();
    QTreeWidgetItem *Node = SelectedNode();
    if (!M || M->ReadOnly || !Node || !Node->parent())
        return;
    Node->setFlags(Node->flags() | Qt::ItemIsEditable);
    M->TreeView()->setCurrentItem(Node);
    M->TreeView()->editItem(Node);
}

bool TImgTreeGalleryForm::FolderEdited(QTreeWidgetItem *Node, const QString &NewName)
{
    tGalleryManager *M = Manager();
    if (!M || M->ReadOnly || !Node || !Node->parent())
        return false;
    QString Path = GalleryNodeTreePath(Node, false);
    if (GalleryTextCompare(GalleryNodeName(Node), NewName) == 0 && GalleryNodeName(Node) == NewName)
        return false;
    if (!M->RenameTreePathItems(Path, NewName))
        return false;
    Node->setData(0, GalleryNodeNameRole, NewName);
    M->RecalcTreeNodeNums(QString(), true);
    if (Node->parent())
        Node->parent()->sortChildren(0, Qt::AscendingOrder);
    ShowSelectedFolder();
    return true;
}

void TImgTreeGalleryForm::actGalleryNewExecute()
{
    if (!Manager() || !GalleryClear(iGallery, tpGallery))
        return;
    GallerySetAtlasMode(iGallery, tpGallery, false);
    GalleryApplyAtlasMode(iGallery, tpGallery);
}

void TImgTreeGalleryForm::actGalleryCloseExecute()
{
    if (Manager())
        GalleryClear(iGallery, tpGallery);
}

void TImgTreeGalleryForm::actGallerySaveExecute()
{
    if (Manager() && GallerySave(iGallery, tpGallery, GalleryGetFullFileName(iGallery, tpGallery)))
        GalleryAddRecent(GalleryGetFileName(iGallery, tpGallery));
}

void TImgTreeGalleryForm::actGallerySaveAsExecute()
{
    if (Manager() && GallerySave(iGallery, tpGallery, QString()))
        GalleryAddRecent(GalleryGetFileName(iGallery, tpGallery));
}

void TImgTreeGalleryForm::actGalleryLoadExecute()
{
    if (Manager() && GalleryAskOpen(iGallery, tpGallery))
        GalleryAddRecent(GalleryGetFileName(iGallery, tpGallery));
}

void TImgTreeGalleryForm::actGalleryExitExecute()
{
    if (Manager())
        close();
}

void TImgTreeGalleryForm::closeEvent(QCloseEvent *Event)
{
    // An emptied gallery's window is only hidden; a failed save keeps it open.
    if (Manager() && !GalleryClear(iGallery, tpGallery)) {
        Event->ignore();
        return;
    }
    Event->accept();
}

void TImgTreeGalleryForm::changeEvent(QEvent *Event)
{
    if (Event->type() == QEvent::ActivationChange && isActiveWindow() && Manager()) {
        GallerySetActive(iGallery);
        ActionsUpdate();
    }
    QMainWindow::changeEvent(Event);
}
