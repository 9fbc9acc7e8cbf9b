#pragma once
// The views of a gallery: the folder tree, the entry list (one item model in
// a detail grid or an icon view, drawn by one delegate), the two comment
// views; the viewer binding them to a tTreeGallery, and the manager that owns
// one open gallery with its views.
#include "gallery/ImgTreeGallery_L.h"

#include <QtCore/QAbstractTableModel>
#include <QtCore/QPointer>
#include <QtGui/QIcon>
#include <QtWidgets/QListView>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QWidget>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QStackedLayout;
class tGalleryViewer;

// ---- tree nodes ----
// A node keeps its folder's name (the gallery's name for the root) apart
// from its caption, which carries the counter.
constexpr int GalleryNodeNameRole = Qt::UserRole + 1;
// 0 the gallery, 1 a folder (2 shows a selected folder).
constexpr int GalleryNodeImageRole = Qt::UserRole + 2;

QString GalleryNodeName(const QTreeWidgetItem *Node);
// The folder path of a node: empty for the root (its name WithRoot) and none.
QString GalleryNodeTreePath(const QTreeWidgetItem *Node, bool WithRoot);
// The first child whose name is Name (the gallery's comparison), or null.
QTreeWidgetItem *GalleryFindChildNode(QTreeWidgetItem *Node, const QString &Name);

// The name editor open in a view, or null.
QWidget *GalleryOpenEditor(const QAbstractItemView *View);

// ---- the entry list ----
class TGalleryListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int ItemRole = Qt::UserRole + 1;
    struct TRow {
        tGalleryItem *Item = nullptr;
        TGalleryRowTexts Texts;
    };
    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex &Parent = {}) const override;
    int columnCount(const QModelIndex &Parent = {}) const override;
    QVariant data(const QModelIndex &Index, int Role) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;
    Qt::ItemFlags flags(const QModelIndex &Index) const override;
    // A name typed into the first column goes to OnNameEdited.
    bool setData(const QModelIndex &Index, const QVariant &Value, int Role) override;
    bool NamesEditable = false;
    std::function<void(int Row, const QString &Text)> OnNameEdited;
    // Sorts by GalleryListCompare with Param; rows keep their selection.
    void SortBy(int32_t Param);
    void SetRows(std::vector<TRow> Rows);
    // Row R shows its entry's name again.
    void RefreshName(int R);
    void ClearItems();
    const TRow &Row(int R) const { return FRows.at(size_t(R)); }
    tGalleryItem *Item(int R) const { return R >= 0 && R < int(FRows.size()) ? FRows[size_t(R)].Item : nullptr; }

private:
    std::vector<TRow> FRows;
};

class TGalleryItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TGalleryItemDelegate(tGalleryViewer *Viewer, QObject *Parent = nullptr)
        : QStyledItemDelegate(Parent)
        , FViewer(Viewer)
    {
    }
    void paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override;
    QSize sizeHint(const QStyleOptionViewItem &Option, const QModelIndex &Index) const override;
    // The row's texts drawn into the reused bitmap; what was drawn last (tests).
    mutable QString LastDrawnName;

private:
    tGalleryViewer *FViewer;
    mutable QImage FBuffBmp;
    mutable QImage FTmpGlyph;
};

// The list: a detail grid (style 3) or large icons (style 0) on one model and
// one selection.
class TGalleryListView : public QWidget {
    Q_OBJECT
public:
    static constexpr int StyleIcon = 0;
    static constexpr int StyleReport = 3;
    explicit TGalleryListView(QWidget *Parent = nullptr);
    TGalleryListModel *Model() const { return FModel; }
    QTreeView *Details() const { return FDetails; }
    QListView *Icons() const { return FIcons; }
    QAbstractItemView *Current() const;
    int ViewStyle() const { return FStyle; }
    void SetViewStyle(int Style);
    // The focused row, -1 for none.
    int ItemIndex() const;
    void SetItemIndex(int Row);
    int SelectedCount() const;
    bool IsSelected(int Row) const;
    void SetSelected(int Row, bool On);
    void SelectAll();
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool On)
    {
        FReadOnly = On;
        FModel->NamesEditable = !On;
    }
    // Opens the name editor of Row (false when names are read-only).
    bool EditName(int Row);
    // The open name editor, or null.
    QWidget *NameEditor() const;
    void SetDelegate(QAbstractItemDelegate *Delegate);

signals:
    void ColumnClicked(int Column);

private:
    TGalleryListModel *FModel;
    QTreeView *FDetails;
    QListView *FIcons;
    QStackedLayout *FStack;
    int FStyle = StyleReport;
    bool FReadOnly = false;
};

// A rich-text comment view whose first characters may be protected.
class TGalleryCommentView : public QTextEdit {
    Q_OBJECT
public:
    explicit TGalleryCommentView(QWidget *Parent = nullptr);
    // Asked with the start and end of a change; false refuses it.
    std::function<bool(int Start, int End)> OnProtectChange;

protected:
    void keyPressEvent(QKeyEvent *Event) override;
    void insertFromMimeData(const QMimeData *Source) override;
    void contextMenuEvent(QContextMenuEvent *Event) override;

private:
    bool Allowed(int Start, int End) const { return !OnProtectChange || OnProtectChange(Start, End); }
};

// ---- the viewer ----
class tGalleryViewer {
public:
    tGalleryViewer();
    virtual ~tGalleryViewer();

    // Any control may be null; only those given are set up.
    void Attach(QTreeWidget *TreeView, TGalleryListView *ListView, TGalleryCommentView *CurCommentView,
                TGalleryCommentView *PrntCommentView, QSplitter *SplitComment, QWidget *PnlComment);
    void Detach();

    void AddToTreeView(const QString &newTP);
    void FillTree(QTreeWidget *TreeView, tTreeGallery *Gallery);
    void FillList(TGalleryListView *ListView, const QString &treePath, tTreeGallery *Gallery, bool IncludeChild);
    // The column click: sorts the list and shows the arrow.
    void ListViewColumnClick(int Column);
    bool CommentProtectChange(int Start, int End) const;

    // A node with its name and counter, image index 1 (0 for the root).
    QTreeWidgetItem *AddNode(QTreeWidgetItem *Parent, const QString &Name, int32_t Count, int ImageIndex);
    void SetNodeCaption(QTreeWidgetItem *Node, const QString &Name, int32_t Count);

    tTreeGallery *TreeGallery() const { return FTreeGallery; }
    QTreeWidget *TreeView() const { return FTreeView; }
    TGalleryListView *ListView() const { return FListView; }
    TGalleryItemDelegate *Delegate() const { return FDelegate.get(); }

    bool ShowCounter = true;
    int32_t EditLockLen = 0;
    bool ShowExt = false;
    std::array<bool, 5> bColArrangeArr{};
    int32_t nActColArrange = -1;
    // Gallery, folder, open folder.
    std::array<QIcon, 3> NodeIcons;

private:
    QPointer<QTreeWidget> FTreeView;
    QPointer<TGalleryListView> FListView;
    QPointer<TGalleryCommentView> FCommentCurView;
    QPointer<TGalleryCommentView> FCommentPrntView;
    QPointer<QSplitter> FCommentSplitter;
    QPointer<QWidget> FCommentPnl;
    std::unique_ptr<TGalleryItemDelegate> FDelegate;
    tTreeGallery *FTreeGallery = nullptr;
    QMetaObject::Connection FColumnClick;
};

// ---- the manager: one open gallery ----
class tGalleryManager {
public:
    tGalleryManager();
    virtual ~tGalleryManager();
    tGalleryManager(const tGalleryManager &) = delete;
    tGalleryManager &operator=(const tGalleryManager &) = delete;

    QTreeWidget *TreeView() const { return FTreeView; }
    TGalleryListView *ListView() const { return FListView; }
    TGalleryCommentView *CommentCurView() const { return FCommentCurView; }
    TGalleryCommentView *CommentPrntView() const { return FCommentPrntView; }
    QSplitter *CommentSplitter() const { return FCommentSplit; }
    QWidget *CommentPnl() const { return FCommentPnl; }
    QWidget *Container() const { return FContainer; }
    tGalleryViewer *GalleryViewer() const { return FGalleryView.get(); }
    tTreeGallery *TreeGallery() const { return FTreeGallery.get(); }
    bool Attached() const { return FContainer != nullptr; }

    bool ShowChild = false;
    bool ReadOnly = true;
    bool EditComment = false;
    bool AtlasMode = false;
    int32_t LastLvlSelTreeNode = -1;
    int32_t LastIndSelTreeNode = -1;
    // The plain text last loaded into the gallery's comment view.
    QString LastComment;
    // The comment being edited, found again by its paths when stored: 0 none,
    // 1 an entry (file and folder), 2 a folder.
    int32_t EditKind = 0;
    QString EditFileName, EditTreePath;
    // The stored form of the edited comment as its edit began.
    QString EditBaseline;
    // The folder marked as drop target while something is dragged over the
    // tree.
    bool HasDropTarget = false;
    QString DropTargetPath;

    bool IsModified() const { return FTreeGallery->IsModified(); }
    void SetIsModified(bool Value) { FTreeGallery->SetIsModified(Value); }
    int32_t NumImgGallery() const { return FTreeGallery->Count(); }
    QString FileName() const { return FTreeGallery->FileName(); }
    void SetFileName(const QString &Value) { FTreeGallery->SetFileName(Value); }
    tGalleryItem *ActiveItem() const;
    int32_t ActiveIndex() const;
    int32_t SelectedCount() const;
    bool ShowGalleryTree() const;
    void SetShowGalleryTree(bool Value);
    tGalleryItem *GetItem(const QString &fileName, const QString &treePath) const
    {
        return FTreeGallery->GetItem(fileName, treePath);
    }

    // Places the views into the window's panels.
    void Attach(QWidget *placeCtrl, QWidget *parentTreeView, QWidget *parentListView, QWidget *parentComment,
                const tOnLoadPreviewGlyps &fLoadPreviewGlyps, const tOnLoadFileInfo &fOnLoadFileInfo);
    // Takes the views out again; the gallery is emptied to its root.
    void Detach();

    void FillTreeView();
    void FillListView(const QString &treePath);
    void Clear(bool clearAll);

    bool PathExists(const QString &treePath) const { return FTreeGallery->PathExists(treePath); }
    bool AddNewTreePath(const QString &newTreePath, const QString &newComment)
    {
        return FTreeGallery->AddNewTreePath(newTreePath, newComment) >= 0;
    }
    // A child folder of curNode named newFolder, or newFolder1, 2...; its
    // name, path and node come back.
    bool AddNewChildFolder(QTreeWidgetItem *curNode, QString &newFolder, QString &newTreePath,
                           QTreeWidgetItem *&newNode);
    void RenameGallery(const QString &newGalleryName, bool IsShortName);
    void RecalcTreeNodeNums(const QString &treePath, bool bReclacAll);

    bool Move(tGalleryItem *srcItem, const QString &destTreePath) { return FTreeGallery->Move(srcItem, destTreePath); }
    bool Copy(tGalleryItem *srcItem, const QString &destTreePath) { return FTreeGallery->Copy(srcItem, destTreePath); }
    bool Delete(tGalleryItem *srcItem);
    bool RenameTreePathItems(QString &treePath, const QString &newNodeName);
    bool MoveTreePathItems(const QString &movedPath, const QString &newRootPath);
    bool DeleteTreePathItems(const QString &delPath, bool bDelChilds);

private:
    void ForgetViewData();

    QPointer<QTreeWidget> FTreeView;
    QPointer<TGalleryListView> FListView;
    QPointer<TGalleryCommentView> FCommentCurView;
    QPointer<TGalleryCommentView> FCommentPrntView;
    QPointer<QSplitter> FCommentSplit;
    QPointer<QWidget> FCommentPnl;
    QPointer<QWidget> FContainer;
    std::unique_ptr<tGalleryViewer> FGalleryView;
    std::unique_ptr<tTreeGallery> FTreeGallery;
};
