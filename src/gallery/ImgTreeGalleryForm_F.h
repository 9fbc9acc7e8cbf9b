#pragma once
// The window of one gallery slot: tool bar, folder tree beside the entry
// list, comment panel below them, five status panels. The slot logic
// attaches the slot's manager, whose views fill the three panels.
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtWidgets/QMainWindow>

#include <cstdint>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QToolBar;
class QTreeWidgetItem;

class TImgTreeGalleryForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TImgTreeGalleryForm(QWidget *Parent = nullptr);
    ~TImgTreeGalleryForm() override;

    int32_t iGallery = -1;
    int32_t tpGallery = -1;
    int32_t Tag = 0;
    QString PathToGalleries;

    QWidget *pnlListTreeParent = nullptr;
    QWidget *pnlTreeParent = nullptr;
    QWidget *pnlListViewParent = nullptr;
    QWidget *pnlCommentParent = nullptr;
    QSplitter *Splitter1 = nullptr; // tree | list
    QSplitter *Splitter2 = nullptr; // tree and list / comments
    QToolBar *ToolBar2 = nullptr;
    QToolBar *tbComment = nullptr;
    QMenu *ppmnTree = nullptr;
    QMenu *pmnListView = nullptr;
    QLabel *StatusPanels[5] = {};

    // The action or menu of that name; null for none.
    QAction *Action(const QString &Name) const { return FActions.value(Name); }
    QMenu *Menu(const QString &Name) const { return FMenus.value(Name); }

    bool TreeVisible() const { return FTreeVisible; }
    void SetTreeVisible(bool Value);
    bool CommentVisible() const { return FCommentVisible; }
    void SetCommentVisible(bool Value);
    int32_t ListTreeParentHeight() const { return FListTreeParentHeight; }
    // The list-and-tree panel's height, also the one it gets back when the
    // comment panel shows again.
    void SetListTreeParentHeight(int32_t Value);
    // The window's size with the panels' sizes inside it: the list-and-tree
    // panel's height, the current comment's height and the tree's width.
    // The panels are set again once the window has that size.
    void SetLayoutSizes(QSize Window, int32_t ListTreeHeight, int32_t CurCommentHeight, int32_t TreeWidth);

    // Enables and checks the actions by the gallery's state, then the
    // comment actions.
    void ActionsUpdate();
    void ActionList2Update();
    // The tree or the list, whichever was clicked or changed last.
    QPointer<QWidget> FLastActiveControl;
    bool FIsDragObj = false;
    QPoint FDragStartPos;
    class TDropTarget *FDropImages = nullptr;
    // An entry of the "Reopen" menu: the gallery (a bare name from the
    // galleries folder) replaces this window's after its own was closed.
    void OnSelectFile(const QString &File, bool &MoveUp);
    // The name editor of the tree or of the list is open.
    bool TreeEditorOpen() const;
    bool ListEditorOpen() const;
    // The list's first item becomes the focused one.
    void FocusFirstItem();
    // "Load Image(s)": Enter, a double click, a click in single-click mode.
    void LoadToActImg();
    // Delete removes entries or folders (off while a comment is edited).
    void SetRemoveShortcut(bool On);
    // The comment toolbar only in the service view (and not for an atlas).
    void ApplyServiceView();
    // Shows or hides the editing parts for an atlas.
    void ApplyAtlasMode(bool Atlas);
    // Index of the focused list item, -1 without a gallery or one.
    int32_t GetActImageIndex() const;

    // Wires the manager's tree and list to this window (after Attach).
    void WireViews();
    void UnwireViews();

    // The folder actions (also the tests' way in).
    void FolderNew(bool Child);
    void FolderDelete(bool Ask = true);
    void FolderRename();
    // The edited name of a folder node: true when the folder was renamed.
    // Blank keeps the name; a typed counter ("Data [3]") is dropped; the root
    // renames the gallery.
    bool FolderEdited(QTreeWidgetItem *Node, const QString &Edited);

protected:
    void closeEvent(QCloseEvent *Event) override;
    void showEvent(QShowEvent *Event) override;
    bool event(QEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void changeEvent(QEvent *Event) override;

private:
    QAction *AddAction(const char *Name, const char *Caption, const char *Hint, const QKeySequence &Key,
                       void (TImgTreeGalleryForm::*Slot)() = nullptr);
    QMenu *AddMenu(QMenu *Parent, const char *Name, const char *Caption);
    void BuildActions();
    void BuildMenus();
    class tGalleryManager *Manager() const;
    QTreeWidgetItem *SelectedNode() const;
    void ShowSelectedFolder();
    QString Tr(const QString &Text) const;

    void actGalleryNewExecute();
    void actGalleryCloseExecute();
    void actGallerySaveExecute();
    void actGallerySaveAsExecute();
    void actGalleryLoadExecute();
    void actGalleryExitExecute();

    QHash<QString, QAction *> FActions;
    QHash<QString, QMenu *> FMenus;
    bool FTreeVisible = true;
    bool FCommentVisible = true;
    int32_t FListTreeParentHeight = 253;
    QList<QMetaObject::Connection> FWired;
    struct TPendingPanels {
        QSize Window;
        int32_t ListTree = 0, CurComment = 0, Tree = 0;
    };
    std::optional<TPendingPanels> FPendingPanels;
    void ApplyPanels();
    void BindRecentMenu();
    void RemoveImages(bool Checks);
    void CommentPanelKeepVisible();
    void ListNameEdited(int Row, const QString &Text);
    bool KeyUp(class QKeyEvent *E);
    int FCommentGlyphTag = 0;
    QPoint FDropPos;
};
