/*
 * Builds the gallery window and ties its actions, menus, splitters and drop target to a gallery
 * addressed by the pair iGallery and tpGallery. Handlers look the gallery up through Manager()
 * when they run and do nothing, or fall back, when it gives null. The constructor creates the
 * actions first, because the menus and tool bars fetch them by name; WireViews then connects the
 * gallery's own tree and list, and UnwireViews drops those connections again. Changes flow back
 * through ActionsUpdate, which sets checks and enabled states from the manager. The event filter
 * turns key, mouse, tool tip and resize events of the watched widgets into calls to the same
 * methods.
 */
#include "gallery/ImgTreeGalleryForm_F.h"

#include "imagebuffer/BmpReplace_L.h"

#include "core/Service_L.h"
#include "gallery/ImgTreeGallery_L_View.h"
#include "gallery/ImgTreeGallery_U.h"
#include "services/LanguageTranslator_L.h"
#include "core/Events_H.h"
#include "core/ProgOptions_H.h"
#include "platform/Messages.h"
#include "services/Msg_L.h"
#include "services/Drag_L.h"
#include "services/RecentFiles_L.h"

#include <QtGui/QActionGroup>
#include <QtWidgets/QApplication>
#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

namespace {

// Folder names are edited bare; the counter comes back with the new name.
class TGlrNodeNameDelegate : public QStyledItemDelegate {
public:
    // The tree becomes the delegate's parent, so the delegate dies with the tree unless
    // UnwireViews deletes it earlier.
    TGlrNodeNameDelegate(TImgTreeGalleryForm *Form, QTreeWidget *Tree)
        : QStyledItemDelegate(Tree)
        , FForm(Form)
        , FTree(Tree)
    {
    }
    // Sets the editor's "text" property instead of casting to a certain editor class. The name
    // comes from GalleryNodeNameRole, not from the text the tree shows.
    void setEditorData(QWidget *Editor, const QModelIndex &Index) const override
    {
        Editor->setProperty("text", Index.data(GalleryNodeNameRole).toString());
    }
    // The model is left unwritten here: FolderEdited decides whether the new name is accepted and
    // stores it itself. The node is the tree's current item, which is why FolderRename makes its
    // node current before it opens the editor.
    void setModelData(QWidget *Editor, QAbstractItemModel *, const QModelIndex &) const override
    {
        FForm->FolderEdited(FTree->currentItem(), Editor->property("text").toString());
    }

private:
    TImgTreeGalleryForm *FForm;
    QTreeWidget *FTree;
};

// Sample texts that serve to measure the status panels. The constructor puts each into its label,
// takes the width where it needs one, and clears the label again.
const char *const GlrStatusSamples[5] = {"Num/Tot: 888/888", "Selected: 88888", "Size: [20480x20480]", "Bits: 32",
                                         "File:"};

} // namespace

TImgTreeGalleryForm::TImgTreeGalleryForm(QWidget *Parent)
    : QMainWindow(Parent)
{
    setWindowTitle(QStringLiteral("Gallery"));
    // Only the font family changes; the point size is carried over from the font the window
    // already has.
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
    // 201 and 530 add up to 731, the window width set above. The stretch factor lets the list take
    // the extra width when the window grows, while the tree keeps its own.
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
    // Here the upper part, tree and list, takes the extra height, so the comment panel keeps its
    // size when the window grows.
    Splitter2->setSizes({253, 100});
    Splitter2->setStretchFactor(0, 1);
    setCentralWidget(Splitter2);

    for (int I = 0; I < 5; ++I) {
        StatusPanels[I] = new QLabel(QString::fromLatin1(GlrStatusSamples[I]), this);
        StatusPanels[I]->setObjectName(QStringLiteral("StatusPanel%1").arg(I));
        // The first three panels get a fixed width, the sample's plus two wide letters as margin,
        // so they don't jump as their numbers change. The fourth follows its text, and the last
        // one stretches over the rest.
        if (I < 3)
            StatusPanels[I]->setFixedWidth(
                StatusPanels[I]->fontMetrics().horizontalAdvance(StatusPanels[I]->text() + QStringLiteral("WW")));
        statusBar()->addWidget(StatusPanels[I], I == 4 ? 1 : 0);
        StatusPanels[I]->clear();
    }
    // This order is required: BuildMenus looks up by name the actions that BuildActions registers,
    // and ActionList2Update works on three of them.
    BuildActions();
    BuildMenus();
    pnlCommentParent->installEventFilter(this);
    ActionList2Update();

    FDropImages = new TDropTarget();
    FDropImages->setParent(this);
    FDropImages->AddSupportFormat(CF_UNICODETEXT, [this](const TDragMedium &M) {
        GalleryDropText(iGallery, tpGallery, DragMediumToText(M));
    });
    // FDropPos is in screen coordinates and is written by eventFilter on DragMove and Drop. The
    // filter has to run before the drop target, or this handler would use the position of an
    // earlier event.
    FDropImages->AddSupportFormat(CF_HDROP, [this](const TDragMedium &M) {
        GalleryDropFiles(iGallery, tpGallery, DragMediumToFiles(M), FDropPos);
    });
    // The point arrives in window coordinates and is passed on in screen coordinates. A result of
    // 0 means the drag is accepted.
    FDropImages->OnDragOver = [this](Qt::KeyboardModifiers Keys, QPoint Pt) {
        return GalleryDragOver(iGallery, tpGallery, Keys, mapToGlobal(Pt)) == 0;
    };
    FDropImages->Register(this);
    // Installed after the drop target: sees each drag event first.
    installEventFilter(this);
}

TImgTreeGalleryForm::~TImgTreeGalleryForm()
{
    // Only the registration is undone here; the drop target is a child of the window, and Qt
    // deletes it with the other children.
    if (FDropImages)
        FDropImages->Revoke();
}

QString TImgTreeGalleryForm::Tr(const QString &Text) const { return LngTranslate(Text, objectName()); }

// Creates an action and registers it in FActions under its object name, the key by which Action()
// finds it later. Slot may be left out; the caller then connects the returned action itself, as is
// done for the handlers written as lambdas.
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
    // Adding the action to the window itself keeps its shortcut working when no menu or tool bar
    // holds it, as with "actRenaming" and "actRemove".
    addAction(A);
    if (Slot)
        connect(A, &QAction::triggered, this, Slot);
    FActions.insert(A->objectName(), A);
    return A;
}

// Without a Parent the menu goes into the menu bar. The name is set on the menu and on its action,
// because ApplyAtlasMode walks the menu bar's actions and tells them apart by object name.
QMenu *TImgTreeGalleryForm::AddMenu(QMenu *Parent, const char *Name, const char *Caption)
{
    QMenu *M = Parent ? Parent->addMenu(QString::fromUtf8(Caption)) : menuBar()->addMenu(QString::fromUtf8(Caption));
    M->setObjectName(QString::fromLatin1(Name));
    M->menuAction()->setObjectName(QString::fromLatin1(Name));
    FMenus.insert(M->objectName(), M);
    return M;
}

// The handlers hang on triggered, which setChecked does not emit. ActionsUpdate and the Set...
// methods can therefore correct a check mark without running the handler again.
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
            &QAction::triggered, this, [this] {
                if (Manager() && GalleryAskExport(iGallery, tpGallery, GalleryGetFullFileName(iGallery, tpGallery)))
                    GalleryAddRecent(GalleryGetFullFileName(iGallery, tpGallery));
            });
    AddAction("actGalleryExit", "Exit", "Close window", QKeySequence(Qt::CTRL | Qt::Key_Q), &F::actGalleryExitExecute);
    connect(AddAction("actImgAdd", "Add", "Add Image to Gallery", QKeySequence(Qt::Key_Insert)), &QAction::triggered,
            this, [this] { GalleryAddImagesDlg(iGallery, tpGallery, GallerySelectedPath(iGallery, tpGallery)); });
    connect(AddAction("actImgRemove", "Remove", "Remove Image from Gallery", {}), &QAction::triggered, this,
            [this] { RemoveImages(true); });
    AddAction("actSelectAll", "Select All", nullptr, QKeySequence(Qt::CTRL | Qt::Key_A));
    // Does nothing while a folder or image name is being edited, so Ctrl+A doesn't change the
    // list's selection behind an open editor.
    connect(Action("actSelectAll"), &QAction::triggered, this, [this] {
        if (tGalleryManager *M = Manager(); M && !TreeEditorOpen() && !ListEditorOpen())
            M->ListView()->SelectAll();
    });
    connect(AddAction("actImgRename", "Rename", nullptr, {}), &QAction::triggered, this, [this] {
        if (tGalleryManager *M = Manager(); M && !M->ReadOnly)
            M->ListView()->EditName(M->ListView()->ItemIndex());
    });
    connect(AddAction("actImgFinder", "Image Finder", "Show Image Finder Window", QKeySequence(Qt::CTRL | Qt::Key_F)),
            &QAction::triggered, this, [this] {
                if (Manager())
                    GalleryShowFinder(iGallery, tpGallery);
            });
    connect(AddAction("actExplore", "Browse", nullptr, QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_O)),
            &QAction::triggered, this, [this] { GalleryExploreItem(iGallery, tpGallery, GetActImageIndex()); });
    connect(AddAction("actImgInfo", "Show Info", "Show Image info", QKeySequence(Qt::ALT | Qt::Key_Return)),
            &QAction::triggered, this, [this] {
                if (Manager())
                    GalleryShowActiveInfo(iGallery, tpGallery);
            });
    AddAction("actLoadByClick", "Show by single click", nullptr, {})->setCheckable(true);
    connect(AddAction("actBuffGetActImg", "Get Image(s)", "Get Active Image (or Selected Images) from Buffer", {}),
            &QAction::triggered, this, [this] { GalleryAddActiveImages(iGallery, tpGallery, true); });
    QAction *Load = AddAction("actBuffLoadToActImg", "Load Image(s)", "Load Image to Buffer", {}, &F::LoadToActImg);
    Load->setVisible(false);
    // ApplyAtlasMode shows the popup's actions again when it leaves atlas mode. This property
    // makes it pass over the ones that must stay hidden even then.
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
                // F2 is shared by both views, and the focus decides which rename runs. It goes
                // through trigger(), which does nothing for a disabled action, so the read-only
                // state set in ActionsUpdate counts here too.
                tGalleryManager *M = Manager();
                if (!M)
                    return;
                if (M->ListView()->Current()->hasFocus())
                    Action(QStringLiteral("actImgRename"))->trigger();
                else if (M->TreeView()->hasFocus())
                    Action(QStringLiteral("actFolderRename"))->trigger();
            });
    connect(AddAction("actRemove", "Delete", nullptr, QKeySequence(Qt::Key_Delete)), &QAction::triggered, this,
            [this] {
                // The focus picks what is deleted: the folder in the tree or the selected images
                // in the list. With a name editor open the action ends at once, so no folder or
                // image goes while a name is being typed.
                tGalleryManager *M = Manager();
                if (!M || TreeEditorOpen() || ListEditorOpen())
                    return;
                if (M->TreeView()->hasFocus())
                    Action(QStringLiteral("actFolderDelete"))->trigger();
                else if (M->ListView()->Current()->hasFocus() && M->ListView()->SelectedCount() > 0)
                    RemoveImages(false);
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
    // A QActionGroup is exclusive by default, so checking one of the two view styles unchecks the
    // other.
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
            FocusFirstItem();
        }
    });
    QAction *CEdit = AddAction("actCommentEdit", "Edit comment", "Begin edit of comment", {});
    CEdit->setCheckable(true);
    connect(CEdit, &QAction::triggered, this, [this] {
        if (Manager() && !GalleryCommentIsEditing(iGallery, tpGallery))
            GalleryCommentEdit(iGallery, tpGallery);
        // A click flips the check mark by itself, even when an edit is already running. The update
        // sets it back to what the manager reports, so a second click during an edit leaves the
        // button checked.
        ActionsUpdate();
    });
    connect(AddAction("actCommentSave", "Store comment", "Store comment", {}), &QAction::triggered, this, [this] {
        if (!Manager() || !GalleryCommentIsEditing(iGallery, tpGallery))
            return;
        // An unchanged comment ends its edit by way of cancel, so the save runs only when there is
        // something new to store.
        if (GalleryCommentIsChanged(iGallery, tpGallery))
            GalleryCommentSave(iGallery, tpGallery);
        else
            GalleryCommentCancel(iGallery, tpGallery);
    });
    connect(AddAction("actCommentCancel", "Cancel comment", "Cancel edit comment", {}), &QAction::triggered, this,
            [this] { GalleryCommentCancel(iGallery, tpGallery); });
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
    // The tool bars show glyphs, their texts as hints; the desktop style's
    // own pictures where one says the same.
    const struct {
        const char *Name;
        QStyle::StandardPixmap Glyph;
    } Glyphs[] = {
        {"actGalleryNew", QStyle::SP_FileIcon},
        {"actGalleryLoad", QStyle::SP_DialogOpenButton},
        {"actGallerySave", QStyle::SP_DialogSaveButton},
        {"actImgAdd", QStyle::SP_FileDialogNewFolder},
        {"actBuffGetActImg", QStyle::SP_ArrowDown},
        {"actImgFinder", QStyle::SP_FileDialogContentsView},
        {"actImgInfo", QStyle::SP_MessageBoxInformation},
        {"actImgRemove", QStyle::SP_TrashIcon},
        {"actCommentSave", QStyle::SP_DialogApplyButton},
        {"actCommentCancel", QStyle::SP_DialogCancelButton},
    };
    // An action that already has an icon keeps it. "actCommentEdit" has no row in the table
    // because ActionList2Update paints its picture to match the edit state.
    for (const auto &G : Glyphs)
        if (QAction *Act = A(G.Name); Act && Act->icon().isNull())
            Act->setIcon(style()->standardIcon(G.Glyph, nullptr, this));

    QMenu *File = AddMenu(nullptr, "mnuFile", "File");
    File->addActions({A("actGalleryNew"), A("actGalleryLoad"), A("actGalleryClose")});
    File->addSeparator();
    File->addActions({A("actGallerySave"), A("actGallerySaveAs"), A("actExportGallery")});
    File->addSeparator();
    AddMenu(File, "mnuReopen", "Reopen");
    // Binds the list again before each opening, because another window may have taken the shared
    // recent list since the last time.
    connect(File, &QMenu::aboutToShow, this, [this] { BindRecentMenu(); });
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
    // Hidden by its menu action. ApplyAtlasMode skips this menu by name, so leaving atlas mode
    // does not bring it up.
    Spc->menuAction()->setVisible(false);

    pmnListView = new QMenu(this);
    pmnListView->setObjectName(QStringLiteral("pmnListView"));
    pmnListView->addActions({A("actOpen"), A("actBuffLoadToActImg"), A("actImgAdd"), A("actImgRemove"),
                             A("actSelectAll")});
    pmnListView->addSeparator();
    pmnListView->addAction(A("actImgRename"));
    pmnListView->addSeparator();
    QMenu *Image1 = pmnListView->addMenu(QStringLiteral("Image"));
    // The name goes on the submenu's action, since that is what the popup's actions() returns.
    // ApplyAtlasMode uses the names "Image1", "View2" and "N4" to keep these entries visible.
    Image1->menuAction()->setObjectName(QStringLiteral("Image1"));
    Image1->addAction(A("actLoadByClick"));
    QMenu *View2 = pmnListView->addMenu(QStringLiteral("View"));
    View2->menuAction()->setObjectName(QStringLiteral("View2"));
    View2->addActions({A("actViewLargeIcons"), A("actViewDetails")});
    pmnListView->addSeparator()->setObjectName(QStringLiteral("N4"));
    pmnListView->addAction(A("actImgInfo"));
    pmnListView->addAction(A("actExplore"));
    // The object name is already the key in FActions, so a separate property marks this entry as
    // one that stays in the list popup in atlas mode.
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

// Looks the gallery up at each call instead of keeping a pointer, so a gallery that can no longer
// be found shows up as null. Callers must test the result.
tGalleryManager *TImgTreeGalleryForm::Manager() const
{
    tGalleryManager *M = nullptr;
    return GalleryGetManager(iGallery, tpGallery, M) ? M : nullptr;
}

// Without a selection the root stands in. The result is still null when there is no manager or the
// tree is empty, so callers have to test it.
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

// Refills the list for the selected folder, or for the root when none is selected, and brings the
// actions in line afterwards. Whatever changes the tree or the folder shown ends with this call.
void TImgTreeGalleryForm::ShowSelectedFolder()
{
    if (tGalleryManager *M = Manager())
        M->FillListView(GalleryNodeTreePath(SelectedNode(), false));
    ActionsUpdate();
}

// Connects the gallery's tree, list and popups to the window. It unwires first, so calling it
// again does not leave a handler connected twice; the connections are kept in FWired for that
// purpose.
void TImgTreeGalleryForm::WireViews()
{
    UnwireViews();
    tGalleryManager *M = Manager();
    if (!M)
        return;
    QTreeWidget *T = M->TreeView();
    T->setContextMenuPolicy(Qt::CustomContextMenu);
    // Clicks and keys don't start an edit in the tree by themselves. FolderRename opens the editor
    // explicitly, which these triggers do not prevent.
    T->setEditTriggers(QAbstractItemView::NoEditTriggers);
    T->setItemDelegate(new TGlrNodeNameDelegate(this, T));
    FWired << connect(T, &QTreeWidget::itemSelectionChanged, this, [this, T] {
        if (T->hasFocus())
            FLastActiveControl = T;
        // The list and status are renewed under the wait cursor, which is taken off before the
        // comment is handled. GalleryCommentAskStore has to come before GalleryShowComment, or the
        // new node's comment would be shown before an edited one is settled.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ShowSelectedFolder();
        GalleryUpdateStatus(iGallery, tpGallery);
        QApplication::restoreOverrideCursor();
        GalleryCommentAskStore(iGallery, tpGallery);
        GalleryShowComment(iGallery, tpGallery);
    });
    // A click on the node already selected changes no selection, so the handler above stays
    // silent. This one still brings the node's comment back, for instance after an entry of the
    // list was shown.
    FWired << connect(T, &QTreeWidget::itemClicked, this, [this, T] {
        FLastActiveControl = T;
        GalleryShowComment(iGallery, tpGallery);
    });
    // The root stays open.
    FWired << connect(T, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem *N) {
        if (!N->parent())
            N->setExpanded(true);
    });
    T->installEventFilter(this);
    T->viewport()->installEventFilter(this);
    // A right click on a node makes it current first, so the popup acts on the node under the
    // mouse; on empty space the selection stays. ActionsUpdate must run before the three
    // setEnabled calls below, since it would overwrite them.
    FWired << connect(T, &QWidget::customContextMenuRequested, this, [this, T](const QPoint &P) {
        if (QTreeWidgetItem *N = T->itemAt(P))
            T->setCurrentItem(N);
        ActionsUpdate();
        // The popup offers a sibling and removal only below the root.
        tGalleryManager *M = Manager();
        QTreeWidgetItem *Node = SelectedNode();
        if (!M || !Node)
            return;
        Node->setSelected(true);
        const bool Ro = M->ReadOnly;
        Action(QStringLiteral("actFolderNew"))->setEnabled(Node->parent() && !Ro);
        Action(QStringLiteral("actFolderDelete"))->setEnabled(Node->parent() && !Ro);
        Action(QStringLiteral("actFolderRename"))->setEnabled(!Ro);
        ppmnTree->popup(T->viewport()->mapToGlobal(P));
    });
    // Undoes the popup's own enabled states: on the root it turned "New Folder" off, which the
    // Folder menu still offers. The zero timer waits for the event loop, so the chosen action runs
    // before the states change.
    FWired << connect(ppmnTree, &QMenu::aboutToHide, this, [this] { QTimer::singleShot(0, this, [this] { ActionsUpdate(); }); });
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
    FWired << connect(L->Details()->selectionModel(), &QItemSelectionModel::currentChanged, this, [this, L] {
        const int I = L->ItemIndex();
        // A current entry that isn't selected is ignored, so the status and comment follow only
        // entries the user has really picked.
        if (I < 0 || !L->IsSelected(I))
            return;
        if (L->Current()->hasFocus())
            FLastActiveControl = L->Current();
        GalleryUpdateStatus(iGallery, tpGallery);
        // An edited comment is settled first. Only then is LastIndSelTreeNode reset and the new
        // entry's comment shown; the other way round the edit would be settled after the views had
        // moved on.
        GalleryCommentAskStore(iGallery, tpGallery);
        if (tGalleryManager *M = Manager())
            M->LastIndSelTreeNode = -1;
        GalleryShowComment(iGallery, tpGallery);
    });
    for (QAbstractItemView *V : {static_cast<QAbstractItemView *>(L->Details()), static_cast<QAbstractItemView *>(L->Icons())}) {
        FWired << connect(V, &QAbstractItemView::clicked, this, [this, V] {
            // Coming from the tree, the comment views show the entry's now.
            if (FLastActiveControl != V) {
                FLastActiveControl = V;
                if (tGalleryManager *M = Manager(); M && !M->EditComment) {
                    M->LastIndSelTreeNode = -1;
                    GalleryShowComment(iGallery, tpGallery);
                }
            }
            if (Action(QStringLiteral("actLoadByClick"))->isChecked())
                LoadToActImg();
        });
        FWired << connect(V, &QAbstractItemView::doubleClicked, this, [this] { LoadToActImg(); });
        // Filters are not part of FWired and need not be: installing the same filter again on an
        // object moves it to the front and does not call it twice.
        V->installEventFilter(this);
        V->viewport()->installEventFilter(this);
    }
    // This is a plain callback, not a connection. Assigning it replaces the former one, so wiring
    // again leaves a single handler.
    L->Model()->OnNameEdited = [this](int Row, const QString &Text) { ListNameEdited(Row, Text); };
}

// Drops the connections made by WireViews, also the one on the window's own ppmnTree, which would
// otherwise pile up with each wiring. Manager() is asked only after that, so the connections go
// even if the gallery is already gone.
void TImgTreeGalleryForm::UnwireViews()
{
    for (const QMetaObject::Connection &C : std::as_const(FWired))
        disconnect(C);
    FWired.clear();
    if (tGalleryManager *M = Manager()) {
        QTreeWidget *T = M->TreeView();
        // A view does not own its delegate, so setting another would not free the old one. It is
        // deleted while the tree still returns it, and the pointer is cleared right after.
        delete T->itemDelegate();
        T->setItemDelegate(nullptr);
        T->setContextMenuPolicy(Qt::DefaultContextMenu);
    }
}

void TImgTreeGalleryForm::SetTreeVisible(bool Value)
{
    // The wish is kept in a field of its own because isVisible() is false for each panel of a
    // hidden window. ActionsUpdate takes the check mark from here.
    FTreeVisible = Value;
    pnlTreeParent->setVisible(Value);
    if (QAction *A = Action(QStringLiteral("actFolderVisible")))
        A->setChecked(Value);
}

namespace {

// Gives the first part First pixels and the second what remains of the present total. Sizes of 253
// and 100 with First 200 become 200 and 153. Before the first layout the sizes may add up to 0,
// and the splitter's own extent is used. The second part gets at least 1, even when First exceeds
// the total.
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
    // Remembered besides being applied, because SetCommentVisible uses this height when it shows
    // the comment panel again.
    FListTreeParentHeight = Value;
    GlrFormSplit(Splitter2, Value);
}


void TImgTreeGalleryForm::SetLayoutSizes(QSize Window, int32_t ListTreeHeight, int32_t CurCommentHeight,
                                         int32_t TreeWidth)
{
    // Stored before resize(), since a resizeEvent can run inside that call and needs the values.
    // ApplyPanels is called as well because a window that already has this size gets no resize
    // event.
    FPendingPanels = TPendingPanels{Window, ListTreeHeight, CurCommentHeight, TreeWidth};
    resize(Window);
    ApplyPanels();
}

void TImgTreeGalleryForm::ApplyPanels()
{
    if (!FPendingPanels)
        return;
    // Copied before the reset below, which destroys the stored values. The window counts as
    // arrived at the requested size after limits: asking for a width of 100 with a minimum of 300
    // is met at 300.
    const TPendingPanels P = *FPendingPanels;
    // Until the window has its size the splitters would share out the
    // difference, a few pixels off each time.
    if (size() == P.Window.expandedTo(minimumSize()).boundedTo(maximumSize()))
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
    // A shown window's size is the window manager's answer, even where it
    // is not the size asked for: the user's later resizes are the user's.
    if (isVisible())
        FPendingPanels.reset();
}

void TImgTreeGalleryForm::SetCommentVisible(bool Value)
{
    // The height is taken only on the change from shown to hidden. A second call to hide would
    // otherwise replace it with the height the upper part has once it fills the window.
    if (!Value && FCommentVisible)
        FListTreeParentHeight = pnlListTreeParent->height();
    FCommentVisible = Value;
    if (Value) {
        pnlCommentParent->show();
        // The handle takes its share of the height first. With a height of 377, a handle of 5 and
        // a stored 253, the comment gets 119; with a stored 350 only 22 would remain, and it gets
        // 60, its minimum.
        const int Total = Splitter2->height() - Splitter2->handleWidth();
        Splitter2->setSizes({FListTreeParentHeight, std::max(60, Total - FListTreeParentHeight)});
    } else {
        pnlCommentParent->hide();
    }
    if (QAction *A = Action(QStringLiteral("actShowComment")))
        A->setChecked(Value);
}

// Brings check marks and enabled states in line with the manager and the visibility fields, then
// does the same for the comment tool bar. Call it after a change of selection, read-only state or
// view style. Without a manager the actions stay as they are.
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
    // The tree popup has a single submenu, "New", so the search needs no name.
    if (QMenu *New = ppmnTree->findChild<QMenu *>())
        New->setEnabled(!Ro);
    const QTreeWidgetItem *Node = SelectedNode();
    // The root has no parent and cannot be removed, so removal needs more than the read-only test
    // in the loop above.
    Action(QStringLiteral("actFolderDelete"))->setEnabled(Node && Node->parent() && !Ro);
    M->ListView()->SetReadOnly(Ro || M->AtlasMode);
    ActionList2Update();
}

namespace {

// The comment-edit glyph: a silver page with a dark frame and lines.
QImage GlrCommentGlyph()
{
    QImage G(24, 24, QImage::Format_ARGB32);
    G.fill(Qt::transparent);
    QPainter P(&G);
    P.fillRect(4, 2, 16, 20, QColor(0xC0, 0xC0, 0xC0));
    P.setPen(QColor(0x40, 0x40, 0x40));
    // With a pen one pixel wide, a rectangle of 15 by 19 covers 16 by 20 pixels, so the frame lies
    // exactly on the edge of the filled page. The lines below fall on rows 7, 11, 15 and 19.
    P.drawRect(4, 2, 15, 19);
    for (int y = 7; y < 20; y += 4)
        P.drawLine(7, y, 16, y);
    return G;
}

} // namespace

void TImgTreeGalleryForm::ActionList2Update()
{
    tGalleryManager *M = Manager();
    if (!M)
        return;
    QAction *Edit = Action(QStringLiteral("actCommentEdit"));
    QAction *Save = Action(QStringLiteral("actCommentSave"));
    QAction *Cancel = Action(QStringLiteral("actCommentCancel"));
    if (M->ReadOnly) {
        for (QAction *A : {Edit, Save, Cancel})
            A->setEnabled(false);
        Edit->setChecked(false);
    } else {
        const QAbstractItemView *L = M->ListView()->Current();
        // With the focus in the list, a comment can be edited only when an entry is current and
        // selected. With the focus elsewhere the action stays enabled.
        Edit->setEnabled(L->hasFocus() ? M->ListView()->ItemIndex() >= 0 && M->SelectedCount() > 0 : true);
        Save->setEnabled(M->EditComment);
        Cancel->setEnabled(M->EditComment);
        Edit->setChecked(M->EditComment);
    }
    // The tag is 1 during an edit and 2 otherwise. The picture is painted only when the tag
    // changes, as this method runs at each selection change.
    const int Tag = Edit->isChecked() ? 1 : 2;
    if (Tag != FCommentGlyphTag) {
        FCommentGlyphTag = Tag;
        QImage G = GlrCommentGlyph();
        // Silver turns lime while the edit is on.
        if (Tag == 1)
            BmpReplaceColor(0xC0C0C0, 0x00FF00, &G);
        Edit->setIcon(QIcon(QPixmap::fromImage(G)));
        Edit->setProperty("GlyphTag", Tag);
    }
}

void TImgTreeGalleryForm::RemoveImages(bool Checks)
{
    tGalleryManager *M = Manager();
    if (!M || M->ListView()->SelectedCount() == 0)
        return;
    if (Checks && (M->ReadOnly || M->AtlasMode))
        return;
    if (!MsgConfirm({Tr(QStringLiteral("<$Delete selected item(s)?$>"))}, Tr(QStringLiteral("<$Gallery$>"))))
        return;
    // An edited comment of an entry that goes is settled first.
    GalleryCommentAskStore(iGallery, tpGallery);
    // The wait cursor goes on after the question and the comment step, and covers the removal
    // alone.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    GalleryRemoveSelected(iGallery, tpGallery);
    QApplication::restoreOverrideCursor();
    ActionsUpdate();
}

bool TImgTreeGalleryForm::TreeEditorOpen() const
{
    tGalleryManager *M = Manager();
    return M && GalleryOpenEditor(M->TreeView()) != nullptr;
}

bool TImgTreeGalleryForm::ListEditorOpen() const
{
    tGalleryManager *M = Manager();
    return M && M->ListView()->NameEditor() != nullptr;
}

// Makes the first entry current, if there is one. The focus moves only in a shown window; a hidden
// one just gets its current entry.
void TImgTreeGalleryForm::FocusFirstItem()
{
    tGalleryManager *M = Manager();
    if (!M || M->ListView()->Model()->rowCount() == 0)
        return;
    M->ListView()->SetItemIndex(0);
    if (isVisible())
        M->ListView()->Current()->setFocus();
}

void TImgTreeGalleryForm::LoadToActImg()
{
    tGalleryManager *M = Manager();
    if (!M)
        return;
    // Enter in the comment editor starts a new line.
    if (M->EditComment && M->CommentCurView()->hasFocus()) {
        // textCursor() returns a copy, but the insertion changes the document itself, so the
        // cursor need not be set back.
        M->CommentCurView()->textCursor().insertBlock();
        return;
    }
    const int32_t Index = GetActImageIndex();
    if (GalleryItemIsImage(iGallery, tpGallery, Index))
        GalleryLoadToGlr(iGallery, tpGallery, Index);
    else
        GalleryOpenItem(iGallery, tpGallery, Index);
}

void TImgTreeGalleryForm::BindRecentMenu()
{
    tRecentFilesList *L = GalleryRecentFilesHook ? GalleryRecentFilesHook() : nullptr;
    QMenu *Reopen = Menu(QStringLiteral("mnuReopen"));
    if (!L || !Reopen)
        return;
    // Set once and then left alone, since the same list serves the other windows too.
    if (!L->ResolvePath)
        L->ResolvePath = GalleryResolveFileName;
    // One list for the main window and every gallery window: its popup menu
    // is the one of the window whose menu opened last.
    L->OnSelectPopupFile = [Self = QPointer<TImgTreeGalleryForm>(this)](const QString &File, bool &MoveUp) {
        if (Self)
            Self->OnSelectFile(File, MoveUp);
        else
            MoveUp = false;
    };
    L->SetRecentPopupMenu(Reopen);
}

// Opens a recent gallery after the present one has been cleared. MoveUp starts as false and takes
// the result of the read, so an entry that failed to open or was stopped by GalleryClear does not
// move up in the list.
void TImgTreeGalleryForm::OnSelectFile(const QString &File, bool &MoveUp)
{
    MoveUp = false;
    if (!Manager() || !GalleryClear(iGallery, tpGallery))
        return;
    // A bare name is looked for in the galleries folder: "a.glr" gets PathToGalleries in front,
    // while "/x/a.glr" is used as it is.
    const QString Name = File.contains(u'/') ? File : PathToGalleries + File;
    MoveUp = GalleryReadFile(iGallery, tpGallery, Name, false);
    FocusFirstItem();
}

void TImgTreeGalleryForm::SetRemoveShortcut(bool On)
{
    // An empty key sequence takes the Delete key off the action without disabling it, so the key
    // can serve another purpose meanwhile.
    Action(QStringLiteral("actRemove"))->setShortcut(On ? QKeySequence(Qt::Key_Delete) : QKeySequence());
}

void TImgTreeGalleryForm::ApplyServiceView()
{
    tGalleryManager *M = Manager();
    // Uses the same condition as ApplyAtlasMode; change both together, or the tool bar would
    // depend on which of the two ran last.
    tbComment->setVisible(ProgServiceView && !(M && M->AtlasMode));
}

void TImgTreeGalleryForm::showEvent(QShowEvent *Event)
{
    QMainWindow::showEvent(Event);
    BindRecentMenu();
    ApplyServiceView();
}

bool TImgTreeGalleryForm::event(QEvent *Event)
{
    if (PlatIsMessage(Event, MainMsgBroadcast)) {
        // Only a WParam of 10 updates the view, but each such broadcast ends here and is not
        // passed on to QMainWindow.
        if (static_cast<TWndMessageEvent *>(Event)->WParam() == 10)
            ApplyServiceView();
        return true;
    }
    return QMainWindow::event(Event);
}

// Gives the lower comment view room when the comment panel shrinks. It runs from the panel's
// resize event and can cause another one by resizing Splitter2, so each step reads the sizes
// afresh instead of relying on earlier ones.
void TImgTreeGalleryForm::CommentPanelKeepVisible()
{
    tGalleryManager *M = Manager();
    if (!M || !pnlCommentParent->isVisible())
        return;
    QSplitter *Cs = M->CommentSplitter();
    TGalleryCommentView *Cur = M->CommentCurView(), *Prnt = M->CommentPrntView();
    if (!Cs || !Cur || !Prnt)
        return;
    const int MinPnl = pnlCommentParent->minimumHeight();
    const int MinPrnt = std::max(Prnt->minimumSizeHint().height(), Prnt->minimumHeight());
    // Steps of 20 pixels, as long as the gallery's comment is squeezed and
    // a step can still give it room.
    for (int Step = 0; Step < 100; ++Step) {
        const QList<int> C = Cs->sizes();
        const QList<int> W = Splitter2->sizes();
        if (C.size() < 2 || W.size() < 2)
            return;
        // A hidden upper view counts as height 0. The lower one then has the panel to itself and
        // is measured against the panel's minimum instead of its own.
        const int CurH = Cur->isVisible() ? C[0] : 0, PrntH = C[1];
        const int Floor = Cur->isVisible() ? MinPrnt : MinPnl;
        if (PrntH - 5 > Floor)
            return;
        // Room comes from the upper comment view first. With 100 and 30 pixels and both minimums
        // at 60, the first step gives 80 and 50, the second 60 and 70; then 65 exceeds 60 and the
        // loop ends.
        if (Cur->isVisible() && PrntH + CurH - 5 > MinPnl && CurH > 20) {
            Cs->setSizes({CurH - 20, PrntH + 20});
        } else if (W[0] - 20 >= pnlListTreeParent->minimumHeight()) {
            // When the upper comment view has nothing left to give, the tree and list pay, but
            // never below their minimum of 140: a height of 160 may still shrink to 140, one of
            // 159 may not.
            Splitter2->setSizes({W[0] - 20, W[1] + 20});
            Cs->setSizes({CurH, PrntH + 20});
        } else {
            return;
        }
    }
}

// Takes over a name typed in the list. The row is mapped to its item through the model, which may
// have none for it; then nothing changes. Marking the gallery modified comes last, after the item
// and its display are renewed.
void TImgTreeGalleryForm::ListNameEdited(int Row, const QString &Text)
{
    tGalleryManager *M = Manager();
    if (!M || M->ReadOnly || M->AtlasMode)
        return;
    TGalleryListView *L = M->ListView();
    tGalleryItem *Item = L->Model()->Item(Row);
    if (!Item)
        return;
    Item->SetNameImg(Text.trimmed());
    L->Model()->RefreshName(Row);
    L->Current()->viewport()->update();
    L->SetSelected(Row, true);
    M->SetIsModified(true);
}

// Handles a released key for the tree or list. True tells eventFilter to swallow the event, false
// lets the view have it. With the focus in the tree only Space means something, and the list part
// below is not reached.
bool TImgTreeGalleryForm::KeyUp(QKeyEvent *E)
{
    tGalleryManager *M = Manager();
    if (!M)
        return false;
    const int K = E->key();
    if (M->TreeView()->hasFocus() && M->TreeView()->currentItem()) {
        if (!TreeEditorOpen() && K == Qt::Key_Space) {
            Action(QStringLiteral("actFolderRename"))->trigger();
            return true;
        }
        return false;
    }
    TGalleryListView *L = M->ListView();
    if (!L->Current()->hasFocus() || L->SelectedCount() == 0 || ListEditorOpen())
        return false;
    const bool Single = Action(QStringLiteral("actLoadByClick"))->isChecked();
    switch (K) {
    case Qt::Key_Space:
        Action(QStringLiteral("actImgRename"))->trigger();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // In single-click mode Enter loads nothing but is still swallowed, so the key has no
        // second meaning there.
        if (!Single)
            LoadToActImg();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        // Moving through the list shows each image in single-click mode.
        if (Single)
            LoadToActImg();
        return Single;
    default:
        return false;
    }
}

bool TImgTreeGalleryForm::eventFilter(QObject *Watched, QEvent *Event)
{
    // Does not return, so the panel still gets its resize event.
    if (Watched == pnlCommentParent && Event->type() == QEvent::Resize)
        CommentPanelKeepVisible();
    // Releases sent by auto-repeat are skipped, so holding a key acts once. The cast limits this
    // to the views; viewports are watched too but are not item views.
    if (Event->type() == QEvent::KeyRelease && !static_cast<QKeyEvent *>(Event)->isAutoRepeat() &&
        qobject_cast<QAbstractItemView *>(Watched) && KeyUp(static_cast<QKeyEvent *>(Event)))
        return true;
    // The press is swallowed so the view does not act on it before the release does. With a name
    // editor open it passes, as Enter and Space then belong to the text.
    if (Event->type() == QEvent::KeyPress && qobject_cast<QAbstractItemView *>(Watched)) {
        const auto *K = static_cast<QKeyEvent *>(Event);
        // Enter loads on release; Space renames on release.
        if (K->key() == Qt::Key_Return || K->key() == Qt::Key_Enter || K->key() == Qt::Key_Space)
            if (!TreeEditorOpen() && !ListEditorOpen())
                return true;
    }
    if (Watched == this && (Event->type() == QEvent::DragMove || Event->type() == QEvent::Drop))
        FDropPos = mapToGlobal(static_cast<QDropEvent *>(Event)->position().toPoint());
    if (Event->type() == QEvent::ToolTip) {
        tGalleryManager *M = Manager();
        if (M && (Watched == M->ListView()->Details()->viewport() || Watched == M->ListView()->Icons()->viewport())) {
            // The full path of a selected entry; nothing for others.
            const auto *He = static_cast<QHelpEvent *>(Event);
            // The position in a tool tip event is relative to the viewport, which is what indexAt
            // expects.
            const QModelIndex I = M->ListView()->Current()->indexAt(He->pos());
            const QString Tip = I.isValid() ? GalleryItemFileName(iGallery, tpGallery, I.row()) : QString();
            if (Tip.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(He->globalPos(), Tip, static_cast<QWidget *>(Watched));
            return true;
        }
    }
    if (Event->type() == QEvent::MouseButtonPress) {
        const auto *Me = static_cast<QMouseEvent *>(Event);
        // The start point is in the coordinates of the widget pressed, the same as the positions
        // in the MouseMove branch, so the drag checks can compare the two directly.
        if (Me->button() == Qt::LeftButton)
            FDragStartPos = Me->position().toPoint();
    }
    if (Event->type() == QEvent::MouseMove) {
        tGalleryManager *M = Manager();
        const auto *Me = static_cast<QMouseEvent *>(Event);
        const QPoint P = Me->position().toPoint();
        if (M && Watched == M->TreeView()->viewport()) {
            // Folders can be dragged only while "actFolderCanDrag" is checked; images need no such
            // permission. If no drag starts, the move goes on to the view as usual.
            if (Action(QStringLiteral("actFolderCanDrag"))->isChecked() &&
                GalleryTreeDragStart(iGallery, tpGallery, Me->buttons(), P, FDragStartPos))
                return true;
        } else if (M && (Watched == M->ListView()->Details()->viewport() ||
                         Watched == M->ListView()->Icons()->viewport())) {
            if (GalleryListDragStart(iGallery, tpGallery, Me->buttons(), P, FIsDragObj, FDragStartPos))
                return true;
        }
    }
    return QMainWindow::eventFilter(Watched, Event);
}

// Hides the menus, popup entries and main tool bar for atlas mode, or shows them again. Visibility
// belongs to the action, so one hidden through a popup is gone from the menus and tool bars that
// share it.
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
    // Loading by click is switched on for atlas mode; leaving the mode does not touch the check
    // mark.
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
    // A child goes below the selected folder, or below the root without a selection. A sibling
    // goes below the selected folder's parent; the root has none, so with the root selected the
    // new folder becomes its child.
    QTreeWidgetItem *Parent = Child ? (Sel ? Sel : First) : (Sel && Sel->parent() ? Sel->parent() : First);
    QString Name = Tr(QStringLiteral("<$New folder$>")), Path;
    QTreeWidgetItem *Node = nullptr;
    if (!M->AddNewChildFolder(Parent, Name, Path, Node))
        return;
    // A new child is made visible by opening its parent, and the selection stays. A new sibling
    // becomes the current node, which refills the list through the selection handler.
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
    // An edited comment in the folder is settled before the folder goes.
    GalleryCommentAskStore(iGallery, tpGallery);
    // The path is read while the node is still in the tree, since it is needed to delete the
    // entries. An empty path stops the removal before anything is touched.
    const QString Path = GalleryNodeTreePath(Node, false);
    if (Path.isEmpty())
        return;
    M->DeleteTreePathItems(Path, true);
    // Deleting the item takes it and its children out of the tree. Node is invalid from here on,
    // so ShowSelectedFolder asks for the selection anew.
    delete Node;
    M->RecalcTreeNodeNums(QString(), true);
    ShowSelectedFolder();
}

void TImgTreeGalleryForm::FolderRename()
{
    tGalleryManager *M = Manager();
    QTreeWidgetItem *Node = SelectedNode();
    if (!M || M->ReadOnly || M->AtlasMode || !Node)
        return;
    // Tree items are not editable by default, and editItem would open nothing without this flag.
    // The node must also be current, because the delegate hands the tree's current item to
    // FolderEdited.
    Node->setFlags(Node->flags() | Qt::ItemIsEditable);
    M->TreeView()->setCurrentItem(Node);
    M->TreeView()->editItem(Node);
}

// Takes the text of the tree's editor. False means nothing was renamed: no manager, read-only, an
// empty text, an unchanged name, or a name refused by RenameTreePathItems.
bool TImgTreeGalleryForm::FolderEdited(QTreeWidgetItem *Node, const QString &Edited)
{
    tGalleryManager *M = Manager();
    if (!M || M->ReadOnly || !Node || Edited.trimmed().isEmpty())
        return false;
    // A typed counter is not part of the name.
    const QString NewName = GalleryNodeName(Edited.trimmed());
    // The root stands for the gallery itself, so its new name goes to the gallery and no folder
    // paths are renamed.
    if (!Node->parent()) {
        M->RenameGallery(NewName, true);
        M->SetIsModified(true);
        M->RecalcTreeNodeNums(QString(), true);
        GalleryUpdateStatus(iGallery, tpGallery);
        return true;
    }
    QString Path = GalleryNodeTreePath(Node, false);
    // Only an identical name counts as unchanged: "abc" to "Abc" is still passed on to be renamed.
    if (GalleryTextCompare(GalleryNodeName(Node), NewName) == 0 && GalleryNodeName(Node) == NewName)
        return false;
    if (!M->RenameTreePathItems(Path, NewName))
        return false;
    // The node takes its new name only after the stored paths were renamed, so a refusal leaves
    // the tree as it was. The siblings are sorted after the node's name and counter are renewed,
    // so the new name decides its place.
    Node->setData(0, GalleryNodeNameRole, NewName);
    M->RecalcTreeNodeNums(QString(), true);
    if (Node->parent())
        Node->parent()->sortChildren(0, Qt::AscendingOrder);
    ShowSelectedFolder();
    return true;
}

void TImgTreeGalleryForm::actGalleryNewExecute()
{
    // A false from GalleryClear ends the command before the atlas mode or the comment is touched.
    if (!Manager() || !GalleryClear(iGallery, tpGallery))
        return;
    GallerySetAtlasMode(iGallery, tpGallery, false);
    GalleryApplyAtlasMode(iGallery, tpGallery);
    GalleryShowComment(iGallery, tpGallery);
}

void TImgTreeGalleryForm::actGalleryCloseExecute()
{
    if (Manager())
        GalleryClear(iGallery, tpGallery);
}

void TImgTreeGalleryForm::actGallerySaveExecute()
{
    if (Manager() && GallerySave(iGallery, tpGallery, GalleryGetFullFileName(iGallery, tpGallery)))
        GalleryAddRecent(GalleryGetFullFileName(iGallery, tpGallery));
}

void TImgTreeGalleryForm::actGallerySaveAsExecute()
{
    if (Manager() && GallerySave(iGallery, tpGallery, QString()))
        GalleryAddRecent(GalleryGetFullFileName(iGallery, tpGallery));
}

void TImgTreeGalleryForm::actGalleryLoadExecute()
{
    if (!Manager() || !GalleryAskOpen(iGallery, tpGallery))
        return;
    GalleryAddRecent(GalleryGetFullFileName(iGallery, tpGallery));
    GalleryShowComment(iGallery, tpGallery);
    FocusFirstItem();
}

void TImgTreeGalleryForm::actGalleryExitExecute()
{
    // close() leads to closeEvent, which clears once more; by then the gallery has already been
    // emptied here.
    if (Manager() && GalleryClear(iGallery, tpGallery))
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
    // ActivationChange also comes when the window loses the focus. The isActiveWindow test keeps
    // only the gain, so the gallery of the window left behind does not make itself active again.
    if (Event->type() == QEvent::ActivationChange && isActiveWindow() && Manager()) {
        GallerySetActive(iGallery);
        ActionsUpdate();
    }
    QMainWindow::changeEvent(Event);
}
