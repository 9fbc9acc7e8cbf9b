/*
 * Draws a gallery as a folder tree, a list of entries in row or icon form, and comment boxes, and
 * ties these to one gallery model. The viewer half fills and sorts widgets it does not own, while
 * the manager half creates the widgets and the gallery, puts them into the caller's panels and
 * takes them out again. Data runs from the gallery's current selection into rows that copy the
 * texts but keep raw entry pointers, so rows have to be emptied before entries go. Counting a
 * folder for its caption uses that same gallery selection and replaces it. Attach comes before
 * filling, and Detach undoes it.
 */
#include "gallery/ImgTreeGallery_L_View.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QTreeWidgetItemIterator>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <numeric>

namespace {

// An icon cell keeps a one pixel rim around its preview: 126 drawn inside 128.
constexpr int GlrIconCell = 128;
constexpr int GlrIconGlyph = 126;
constexpr int GlrSmallGlyph = 32;
const char *const GlrColumnCaptions[5] = {"Name", "Size", "Bits", "Count", "File"};
constexpr int GlrColumnWidths[4] = {210, 100, 50, 60};

// Climbs parent links to the top-level node; null gives null. The cast lets callers holding a
// const node share this one function.
QTreeWidgetItem *GlrRootOf(const QTreeWidgetItem *Node)
{
    auto *N = const_cast<QTreeWidgetItem *>(Node);
    while (N && N->parent())
        N = N->parent();
    return N;
}

// Folder nodes stand in the gallery's order of their captions.
class TGlrNode : public QTreeWidgetItem {
public:
    bool operator<(const QTreeWidgetItem &Other) const override
    {
        // Compares the whole visible caption, counter included, not the bare name kept in the
        // node's data.
        return GalleryTextCompare(text(0), Other.text(0)) < 0;
    }
};

// The view's own layout, made the first time: views fill their panels.
QVBoxLayout *GlrFillLayout(QWidget *Panel)
{
    // A panel attached a second time still has its layout, and that one is used again rather than
    // a second one made.
    if (auto *L = qobject_cast<QVBoxLayout *>(Panel->layout()))
        return L;
    auto *L = new QVBoxLayout(Panel);
    L->setContentsMargins(0, 0, 0, 0);
    L->setSpacing(0);
    return L;
}

} // namespace

// ---- tree nodes ----

QString GalleryNodeName(const QTreeWidgetItem *Node)
{
    if (!Node)
        return QString();
    // The name stored with the node wins, so a folder really called "Set [3]" keeps its brackets.
    // Only a node without stored data has its caption cut.
    const QVariant V = Node->data(0, GalleryNodeNameRole);
    return V.isValid() ? V.toString() : GalleryNodeName(Node->text(0));
}

QString GalleryNodeTreePath(const QTreeWidgetItem *Node, bool WithRoot)
{
    if (!Node)
        return QString();
    // Collects names from the node upwards, stopping short of the top node, which stands for the
    // gallery and not for a folder. For "Row 1" in "Grid" under root "Main" the result is
    // "Grid\Row 1", or "Main\Grid\Row 1" with WithRoot. The root itself gives the empty path,
    // which is the gallery's top level.
    const QTreeWidgetItem *Root = GlrRootOf(Node);
    QStringList Names;
    for (const QTreeWidgetItem *N = Node; N && N != Root; N = N->parent())
        Names.prepend(GalleryNodeName(N));
    if (WithRoot)
        Names.prepend(GalleryNodeName(Root));
    return Names.join(QLatin1Char('\\'));
}

QTreeWidgetItem *GalleryFindChildNode(QTreeWidgetItem *Node, const QString &Name)
{
    if (!Node)
        return nullptr;
    // Looks at direct children only, by bare name, so a counter in the caption does not disturb
    // the match. The comparison is the one tree paths use, which keeps nodes and folders in step
    // on case.
    for (int I = 0; I < Node->childCount(); ++I)
        if (GalleryTextCompare(GalleryNodeName(Node->child(I)), Name) == 0)
            return Node->child(I);
    return nullptr;
}

namespace {

// Bottom-up stable merge sort: runs of width 1, 2, 4 and so on are merged pairwise into Buf, and
// the two vectors then swap. Five elements take three passes: pairs, then four and one, then all
// five. A comparison that contradicts itself can spoil the order but cannot lead outside a run.
template <class T, class Less>
void GlrMergeSort(std::vector<T> &V, Less L)
{
    std::vector<T> Buf(V.size());
    for (size_t W = 1; W < V.size(); W *= 2) {
        for (size_t Lo = 0; Lo < V.size(); Lo += 2 * W) {
            // Both ends are clamped to the size, so a last run without a partner is merged with an
            // empty one. It still has to be moved into Buf, because the swap makes Buf the whole
            // new content.
            const size_t Mid = std::min(Lo + W, V.size()), Hi = std::min(Lo + 2 * W, V.size());
            std::merge(std::make_move_iterator(V.begin() + ptrdiff_t(Lo)), std::make_move_iterator(V.begin() + ptrdiff_t(Mid)),
                       std::make_move_iterator(V.begin() + ptrdiff_t(Mid)), std::make_move_iterator(V.begin() + ptrdiff_t(Hi)),
                       Buf.begin() + ptrdiff_t(Lo), L);
        }
        V.swap(Buf);
    }
}

} // namespace

// ---- TGalleryListModel ----

int TGalleryListModel::rowCount(const QModelIndex &Parent) const
{
    // The table is flat: a valid parent is a row, and rows have no children.
    return Parent.isValid() ? 0 : int(FRows.size());
}

int TGalleryListModel::columnCount(const QModelIndex &Parent) const { return Parent.isValid() ? 0 : 5; }

QVariant TGalleryListModel::data(const QModelIndex &Index, int Role) const
{
    if (!Index.isValid() || Index.row() >= rowCount())
        return {};
    const TRow &R = FRows[size_t(Index.row())];
    switch (Role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // An editor asks for the edit role and so opens with the full stored name, even where the
        // delegate draws it without its extension.
        return R.Texts[size_t(Index.column())];
    case Qt::TextAlignmentRole:
        return int(Index.column() == 3 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    case ItemRole:
        // The entry travels as an untyped pointer and stays owned by the gallery; whoever reads
        // this role has to cast it back to tGalleryItem.
        return QVariant::fromValue(static_cast<void *>(R.Item));
    default:
        return {};
    }
}

QVariant TGalleryListModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal || Section < 0 || Section >= 5)
        return {};
    if (Role == Qt::DisplayRole)
        return QString::fromLatin1(GlrColumnCaptions[Section]);
    if (Role == Qt::TextAlignmentRole)
        return int(Section == 3 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags TGalleryListModel::flags(const QModelIndex &Index) const
{
    if (!Index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags F = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // Without the editable flag a view refuses to open an editor, so NamesEditable switches
    // renaming off for both views at once.
    return NamesEditable && Index.column() == 0 ? F | Qt::ItemIsEditable : F;
}

bool TGalleryListModel::setData(const QModelIndex &Index, const QVariant &Value, int Role)
{
    if (Role != Qt::EditRole || !Index.isValid() || Index.column() != 0 || !NamesEditable ||
        Index.row() >= rowCount())
        return false;
    // The row text is not written here. The new name goes to the callback, and the row shows it
    // once RefreshName has copied it from the entry.
    if (OnNameEdited)
        OnNameEdited(Index.row(), Value.toString());
    return true;
}

void TGalleryListModel::SortBy(int32_t Param)
{
    // Has to be sent before any row moves: the views answer it by saving selection and current row
    // as persistent indexes, which are remapped below. A model reset would lose both.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> Order(FRows.size());
    std::iota(Order.begin(), Order.end(), 0);
    // Sorts row numbers instead of rows, so that the old position of each row is still known
    // afterwards. Equal rows keep their present order, so sorting by bits after sorting by name
    // leaves names ordered within equal bits.
    std::stable_sort(Order.begin(), Order.end(), [this, Param](int A, int B) {
        return GalleryListCompare(FRows[size_t(A)].Texts, FRows[size_t(B)].Texts, Param) < 0;
    });
    std::vector<TRow> Sorted;
    Sorted.reserve(FRows.size());
    std::vector<int> NewRow(FRows.size());
    for (size_t I = 0; I < Order.size(); ++I) {
        Sorted.push_back(FRows[size_t(Order[I])]);
        // Order maps new to old and NewRow is its inverse: Order {2, 0, 1} gives NewRow {1, 2, 0},
        // so old row 2 is now row 0.
        NewRow[size_t(Order[I])] = int(I);
    }
    FRows = std::move(Sorted);
    // These indexes still carry old row numbers, which is what NewRow is looked up by. The list is
    // read only now because the views add to it while handling the first signal.
    const QModelIndexList Old = persistentIndexList();
    QModelIndexList New;
    for (const QModelIndex &I : Old)
        New.append(index(NewRow[size_t(I.row())], I.column()));
    changePersistentIndexList(Old, New);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TGalleryListModel::SetRows(std::vector<TRow> Rows)
{
    // A reset makes the views drop selection, current row and open editors, so a caller that wants
    // rows selected has to select them after this call.
    beginResetModel();
    FRows = std::move(Rows);
    endResetModel();
}

// Rows hold plain pointers to entries, so this has to run before the gallery deletes them.
void TGalleryListModel::ClearItems() { SetRows({}); }

void TGalleryListModel::RefreshName(int R)
{
    if (R < 0 || R >= rowCount() || !FRows[size_t(R)].Item)
        return;
    // Only the name is copied again; the other four texts stay as they were when the row was made.
    // The whole row is reported as changed, and its place in the sort order is not revised.
    FRows[size_t(R)].Texts[0] = FRows[size_t(R)].Item->NameImg();
    emit dataChanged(index(R, 0), index(R, columnCount() - 1));
}

// ---- TGalleryItemDelegate ----

QSize TGalleryItemDelegate::sizeHint(const QStyleOptionViewItem &Option, const QModelIndex &Index) const
{
    // An icon cell leaves room for two lines of text under the preview: with a font height of 15
    // it is 140 wide and 128 + 4 + 30 + 4 = 166 high. A list row is at least 34 high, so the 32
    // pixel preview fits.
    const int Fh = Option.fontMetrics.height();
    if (qobject_cast<const QListView *>(Option.widget))
        return {GlrIconCell + 12, GlrIconCell + 4 + 2 * Fh + 4};
    return {QStyledItemDelegate::sizeHint(Option, Index).width(), std::max(GlrSmallGlyph + 2, Fh + 4)};
}

void TGalleryItemDelegate::paint(QPainter *Painter, const QStyleOptionViewItem &Option,
                                 const QModelIndex &Index) const
{
    // Each cell is composed in an off-screen image and copied over in one step, which avoids
    // flicker. The work area is one pixel lower than the cell, hence the minimum height of 2.
    const auto *Model = qobject_cast<const TGalleryListModel *>(Index.model());
    const QRect B = Option.rect;
    if (!Model || B.width() < 1 || B.height() < 2)
        return;
    const bool Icon = qobject_cast<const QListView *>(Option.widget) != nullptr;
    const int W = B.width(), H = B.height() - 1;
    // The buffer only grows, each dimension on its own, so alternating cell sizes do not
    // reallocate it. It may therefore be larger than the cell and hold remains of earlier ones;
    // the fill below covers the part in use.
    if (FBuffBmp.width() < W || FBuffBmp.height() < H)
        FBuffBmp = QImage(std::max(W, FBuffBmp.width()), std::max(H, FBuffBmp.height()), QImage::Format_RGB32);
    const bool Sel = Option.state & QStyle::State_Selected;
    const bool Focus = Option.state & QStyle::State_HasFocus;
    const bool Active = Option.widget && Option.widget->hasFocus();
    const QPalette &Pal = Option.palette;
    // A view without keyboard focus shows its selection in button colours, so the user can tell
    // which view the keys go to.
    const QColor Hi = Active ? Pal.color(QPalette::Highlight) : Pal.color(QPalette::Button);
    const QColor HiText = Active ? Pal.color(QPalette::HighlightedText) : Pal.color(QPalette::ButtonText);
    const int Column = Index.column();
    tGalleryItem *Item = Model->Item(Index.row());

    QPainter Q(&FBuffBmp);
    Q.setFont(Option.font);
    Q.fillRect(0, 0, W, H, Sel || Focus ? Hi : QColor(Qt::white));
    QRect L(0, 0, W, H), I;
    if (Icon) {
        // In a cell 140 wide the preview starts at (140 - 126) / 2 = 7, and the text area begins
        // at y = 130.
        I = QRect((W - GlrIconGlyph) / 2, 1, GlrIconGlyph, GlrIconGlyph);
        L = QRect(2, GlrIconCell + 2, W - 4, H - GlrIconCell - 2);
    } else if (Column == 0) {
        I = QRect(2, (H - GlrSmallGlyph) / 2, GlrSmallGlyph, GlrSmallGlyph);
        // The preview covers x 2 to 33, so the name starts at 37 and takes the rest of the column.
        L = QRect(I.right() + 4, 0, W - I.right() - 4, H);
    }
    QString Text;
    if (Item && Column == 0) {
        // Previews are requested when a cell is painted, so entries never scrolled into sight cost
        // nothing. The result can be ignored: without a preview the getters below supply a white
        // square.
        if (tTreeGallery *G = FViewer ? FViewer->TreeGallery() : nullptr)
            G->LoadItemGlyphs(Item);
        if (Icon)
            Item->GetLargeGlyph(FTmpGlyph);
        else
            Item->GetSmallGlyph(FTmpGlyph);
        Q.drawImage(I, FTmpGlyph);
        if (!Icon) {
            Q.setPen(Pal.color(QPalette::Mid));
            // A one pixel pen draws on the right and bottom edges outside the rectangle, so it is
            // shrunk by one to keep the frame on the preview.
            Q.drawRect(I.adjusted(0, 0, -1, -1));
        }
        Text = GalleryDrawnName(Item->NameImg(), FViewer && FViewer->ShowExt);
        LastDrawnName = Text;
    } else if (Item) {
        Text = QLatin1Char(' ') + Model->Row(Index.row()).Texts[size_t(Column)];
    }
    Q.setPen(Sel || Focus ? HiText : QColor(Qt::black));
    const QFontMetrics Fm(Option.font);
    if (Icon) {
        // A name that fits on one line is centred; a longer one wraps from the left. It is elided
        // to two line widths less an average character: with a text area of 136 and a character
        // width of 6, that is 266 pixels.
        const int Flags = Qt::TextWordWrap | Qt::AlignTop |
                          (Fm.horizontalAdvance(Text) < L.width() ? Qt::AlignHCenter : Qt::AlignLeft);
        Q.drawText(L, Flags, Fm.elidedText(Text, Qt::ElideRight, 2 * L.width() - Fm.averageCharWidth()));
    } else {
        const int Align = Column == 3 ? Qt::AlignHCenter : Qt::AlignLeft;
        Q.drawText(L, Align | Qt::AlignVCenter | Qt::TextSingleLine, Fm.elidedText(Text, Qt::ElideRight, L.width()));
        Q.setPen(Pal.color(QPalette::Button));
        // Separates the columns; the gap between rows comes from the cell's last pixel line, which
        // is left unpainted.
        Q.drawLine(W - 1, 0, W - 1, H - 1);
    }
    // In the row view only the name column draws the focus frame, although the other columns take
    // the highlight colour too.
    if (Focus && (Icon || Column == 0)) {
        QStyleOptionFocusRect F;
        F.rect = QRect(0, 0, W, Icon ? H - 1 : H);
        F.palette = Pal;
        QApplication::style()->drawPrimitive(QStyle::PE_FrameFocusRect, &F, &Q);
    }
    // The buffer's painter has to finish before the buffer serves as a source image.
    Q.end();
    Painter->drawImage(B.topLeft(), FBuffBmp, QRect(0, 0, W, H));
}

// ---- TGalleryListView ----

TGalleryListView::TGalleryListView(QWidget *Parent)
    : QWidget(Parent)
    , FModel(new TGalleryListModel(this))
    , FDetails(new QTreeView(this))
    , FIcons(new QListView(this))
    , FStack(new QStackedLayout(this))
{
    FStack->setContentsMargins(0, 0, 0, 0);
    FDetails->setRootIsDecorated(false);
    FDetails->setItemsExpandable(false);
    FDetails->setUniformRowHeights(true);
    FDetails->setAllColumnsShowFocus(true);
    FDetails->setModel(FModel);
    FIcons->setModel(FModel);
    // Both views share one selection model, so selected and current rows survive a change of style
    // and the methods below can ask the details view alone. This has to follow both setModel
    // calls, since setModel gives a view a new selection model and a shared one must belong to the
    // same model.
    FIcons->setSelectionModel(FDetails->selectionModel());
    FIcons->setViewMode(QListView::IconMode);
    FIcons->setResizeMode(QListView::Adjust);
    FIcons->setMovement(QListView::Static);
    FIcons->setUniformItemSizes(true);
    for (QAbstractItemView *V : {static_cast<QAbstractItemView *>(FDetails), static_cast<QAbstractItemView *>(FIcons)}) {
        V->setSelectionMode(QAbstractItemView::ExtendedSelection);
        V->setSelectionBehavior(QAbstractItemView::SelectRows);
        // No click or key opens an editor by itself; editing starts through EditName.
        V->setEditTriggers(QAbstractItemView::NoEditTriggers);
        FStack->addWidget(V);
    }
    QHeaderView *Hd = FDetails->header();
    Hd->setSectionsClickable(true);
    Hd->setStretchLastSection(true);
    Hd->setSortIndicatorShown(false);
    // Four widths for five columns: the last one stretches over what remains.
    for (int C = 0; C < 4; ++C)
        Hd->resizeSection(C, GlrColumnWidths[C]);
    connect(Hd, &QHeaderView::sectionClicked, this, &TGalleryListView::ColumnClicked);
    FStack->setCurrentWidget(FDetails);
}

QAbstractItemView *TGalleryListView::Current() const
{
    return FStyle == StyleIcon ? static_cast<QAbstractItemView *>(FIcons) : FDetails;
}

void TGalleryListView::SetViewStyle(int Style)
{
    // Any value other than StyleIcon counts as the report style.
    FStyle = Style == StyleIcon ? StyleIcon : StyleReport;
    FStack->setCurrentWidget(Current());
    Current()->viewport()->update();
}

int TGalleryListView::ItemIndex() const
{
    const QModelIndex I = FDetails->selectionModel()->currentIndex();
    return I.isValid() ? I.row() : -1;
}

void TGalleryListView::SetItemIndex(int Row)
{
    // Moves the current row without touching the selection; SetSelected is the separate step for
    // that.
    FDetails->selectionModel()->setCurrentIndex(FModel->index(Row, 0), QItemSelectionModel::NoUpdate);
}

// Counts rows, not cells: a selected row has five selected cells but counts once.
int TGalleryListView::SelectedCount() const { return int(FDetails->selectionModel()->selectedRows().size()); }

bool TGalleryListView::IsSelected(int Row) const
{
    return FDetails->selectionModel()->isRowSelected(Row, {});
}

void TGalleryListView::SetSelected(int Row, bool On)
{
    // The Rows flag extends the change to all columns; a row selected in one cell only would not
    // be counted by SelectedCount.
    FDetails->selectionModel()->select(FModel->index(Row, 0), (On ? QItemSelectionModel::Select
                                                                   : QItemSelectionModel::Deselect) |
                                                                   QItemSelectionModel::Rows);
}

void TGalleryListView::SelectAll() { FDetails->selectAll(); }

bool TGalleryListView::EditName(int Row)
{
    if (FReadOnly || Row < 0 || Row >= FModel->rowCount())
        return false;
    QAbstractItemView *V = Current();
    const QModelIndex I = FModel->index(Row, 0);
    V->setCurrentIndex(I);
    V->edit(I);
    // Opening an editor reports no result, so success is read from whether one is showing. With
    // NamesEditable off the view opens none and the answer is false.
    return NameEditor() != nullptr;
}

QWidget *TGalleryListView::NameEditor() const { return GalleryOpenEditor(Current()); }

QWidget *GalleryOpenEditor(const QAbstractItemView *View)
{
    // Editors are the viewport's line edits while they show.
    if (!View)
        return nullptr;
    for (QLineEdit *E : View->viewport()->findChildren<QLineEdit *>(Qt::FindDirectChildrenOnly))
        if (!E->isHidden())
            return E;
    return nullptr;
}

void TGalleryListView::SetDelegate(QAbstractItemDelegate *Delegate)
{
    // Views do not take ownership of a delegate, so it has to outlive them or be replaced by null
    // first, as the viewer's Detach does.
    FDetails->setItemDelegate(Delegate);
    FIcons->setItemDelegate(Delegate);
}

// ---- TGalleryCommentView ----

TGalleryCommentView::TGalleryCommentView(QWidget *Parent)
    : QTextEdit(Parent)
{
    setAcceptRichText(true);
    setLineWrapMode(QTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setMinimumHeight(50);
}

void TGalleryCommentView::keyPressEvent(QKeyEvent *Event)
{
    const QTextCursor C = textCursor();
    int Start = C.selectionStart();
    const int End = C.selectionEnd();
    const bool Back = Event->key() == Qt::Key_Backspace;
    // Keys that would alter the text. Return and Enter are listed by name because the text they
    // carry is not printable; control combinations count only as cut or paste.
    const bool Edits = Back || Event->key() == Qt::Key_Delete || Event->matches(QKeySequence::Cut) ||
                       Event->matches(QKeySequence::Paste) || Event->key() == Qt::Key_Return ||
                       Event->key() == Qt::Key_Enter ||
                       (!Event->text().isEmpty() && Event->text().at(0).isPrint() &&
                        !(Event->modifiers() & Qt::ControlModifier));
    // Backspace without a selection changes the character before the caret. With a header of 10
    // characters and the caret at 10 the start becomes 9 and the key is refused, while typing at
    // 10 is allowed.
    if (Back && !C.hasSelection())
        Start = std::max(0, Start - 1);
    if (Edits && !isReadOnly() && !Allowed(Start, End)) {
        // Accepting the event without passing it on swallows the key; otherwise it would travel on
        // to the parent widget.
        Event->accept();
        return;
    }
    // Ctrl+B, Ctrl+I and Ctrl+U switch bold, italic and underline of what is
    // typed or selected next.
    if (!isReadOnly() && (Event->modifiers() & Qt::ControlModifier) && !(Event->modifiers() & Qt::AltModifier) &&
        (Event->key() == Qt::Key_B || Event->key() == Qt::Key_I || Event->key() == Qt::Key_U) &&
        Allowed(Start, End)) {
        // The format carries just the one property being switched, so merging it leaves font, size
        // and the other styles of the selection as they are.
        QTextCharFormat F;
        const QTextCharFormat Now = C.charFormat();
        if (Event->key() == Qt::Key_B)
            F.setFontWeight(Now.fontWeight() >= QFont::Bold ? QFont::Normal : QFont::Bold);
        else if (Event->key() == Qt::Key_I)
            F.setFontItalic(!Now.fontItalic());
        else
            F.setFontUnderline(!Now.fontUnderline());
        mergeCurrentCharFormat(F);
        Event->accept();
        return;
    }
    QTextEdit::keyPressEvent(Event);
}

void TGalleryCommentView::insertFromMimeData(const QMimeData *Source)
{
    const QTextCursor C = textCursor();
    // Pasting from the menu and dropping text arrive here without passing the key handler, so the
    // header needs its own check. The start of the selection counts because the inserted text
    // replaces it.
    if (Allowed(C.selectionStart(), C.selectionEnd()))
        QTextEdit::insertFromMimeData(Source);
}

void TGalleryCommentView::contextMenuEvent(QContextMenuEvent *Event)
{
    // The caller owns the standard menu. Its entries are recognised by the object names Qt gives
    // them, which do not change with the language as their captions do.
    std::unique_ptr<QMenu> Menu(createStandardContextMenu(Event->pos()));
    const QTextCursor C = textCursor();
    if (!Allowed(C.selectionStart(), C.selectionEnd()))
        for (QAction *A : Menu->actions())
            if (A->objectName() == QLatin1String("edit-cut") || A->objectName() == QLatin1String("edit-paste") ||
                A->objectName() == QLatin1String("edit-delete") || A->objectName() == QLatin1String("edit-undo") ||
                A->objectName() == QLatin1String("edit-redo"))
                A->setEnabled(false);
    Menu->exec(Event->globalPos());
}

// ---- tGalleryViewer ----

tGalleryViewer::tGalleryViewer()
    : FDelegate(std::make_unique<TGalleryItemDelegate>(this))
{
    // The order matters: AddNode takes 0 for the gallery root, 1 for a closed folder and 2 for the
    // open folder of a selected node.
    QStyle *S = QApplication::style();
    NodeIcons = {S->standardIcon(QStyle::SP_DriveHDIcon), S->standardIcon(QStyle::SP_DirClosedIcon),
                 S->standardIcon(QStyle::SP_DirOpenIcon)};
}

// The attached views hold callbacks to this object and a pointer to its delegate, and both have to
// be withdrawn before it goes.
tGalleryViewer::~tGalleryViewer() { Detach(); }

void tGalleryViewer::Attach(QTreeWidget *TreeView, TGalleryListView *ListView, TGalleryCommentView *CurCommentView,
                            TGalleryCommentView *PrntCommentView, QSplitter *SplitComment, QWidget *PnlComment)
{
    // Releases the former views first; otherwise their column clicks and comment checks would go
    // on reaching this viewer.
    Detach();
    EditLockLen = 0;
    FTreeView = TreeView;
    FListView = ListView;
    FCommentCurView = CurCommentView;
    FCommentPrntView = PrntCommentView;
    FCommentSplitter = SplitComment;
    FCommentPnl = PnlComment;
    if (ListView) {
        ListView->SetDelegate(FDelegate.get());
        ListView->Details()->header()->setSortIndicatorShown(false);
        ListView->setVisible(true);
        // The handler is tied to no receiver object, so Qt cannot end the connection when the
        // viewer dies. The handle is kept for Detach to do it.
        FColumnClick = QObject::connect(ListView, &TGalleryListView::ColumnClicked,
                                        [this](int C) { ListViewColumnClick(C); });
        // Fresh views start with every column set to ascending and none active.
        bColArrangeArr.fill(false);
        nActColArrange = -1;
    }
    if (TreeView) {
        TreeView->setHeaderHidden(true);
        TreeView->setColumnCount(1);
        TreeView->setRootIsDecorated(false);
        TreeView->setSelectionMode(QAbstractItemView::SingleSelection);
        TreeView->setSortingEnabled(true);
        TreeView->sortByColumn(0, Qt::AscendingOrder);
    }
    for (TGalleryCommentView *V : {CurCommentView, PrntCommentView})
        if (V)
            V->OnProtectChange = [this](int Start, int End) { return CommentProtectChange(Start, End); };
    if (SplitComment) {
        SplitComment->setOrientation(Qt::Vertical);
        SplitComment->setChildrenCollapsible(false);
    }
}

void tGalleryViewer::Detach()
{
    if (FListView) {
        QObject::disconnect(FColumnClick);
        FListView->SetDelegate(nullptr);
    }
    for (TGalleryCommentView *V : {FCommentCurView.data(), FCommentPrntView.data()})
        if (V)
            V->OnProtectChange = nullptr;
    FTreeView = nullptr;
    FListView = nullptr;
    FCommentCurView = nullptr;
    FCommentPrntView = nullptr;
    FCommentSplitter = nullptr;
    FCommentPnl = nullptr;
}

void tGalleryViewer::SetNodeCaption(QTreeWidgetItem *Node, const QString &Name, int32_t Count)
{
    const QString Caption = ShowCounter ? GalleryNodeCaption(Name, Count) : Name;
    // The bare name is stored apart from the caption, so "Grid [4]" still yields "Grid" for paths
    // and look-ups.
    Node->setData(0, GalleryNodeNameRole, Name);
    if (Node->text(0) != Caption)
        Node->setText(0, Caption);
}

QTreeWidgetItem *tGalleryViewer::AddNode(QTreeWidgetItem *Parent, const QString &Name, int32_t Count,
                                         int ImageIndex)
{
    auto *Node = new TGlrNode();
    SetNodeCaption(Node, Name, Count);
    Node->setData(0, GalleryNodeImageRole, ImageIndex);
    QIcon Icon = NodeIcons[size_t(ImageIndex == 0 ? 0 : 1)];
    // Qt picks this pixmap for the selected state, so the folder appears open without any code
    // following the selection.
    if (ImageIndex != 0)
        Icon.addPixmap(NodeIcons[2].pixmap(16), QIcon::Selected);
    Node->setIcon(0, Icon);
    if (Parent)
        Parent->addChild(Node);
    else if (FTreeView)
        FTreeView->addTopLevelItem(Node);
    // A node given neither a parent nor a tree view belongs to nobody but the caller.
    return Node;
}

void tGalleryViewer::AddToTreeView(const QString &newTP)
{
    const QStringList Parts = GallerySplitTreePath(newTP);
    QTreeWidgetItem *Node = FTreeView ? FTreeView->topLevelItem(0) : nullptr;
    if (Parts.isEmpty() || !Node)
        return;
    // Walks down from the root and creates what is absent: for "A\B\C" with "A" present, B and C
    // are added with a count of 0. Only the tree widget changes here, not the gallery, and without
    // a root node nothing happens.
    for (const QString &P : Parts) {
        QTreeWidgetItem *Child = GalleryFindChildNode(Node, P);
        Node = Child ? Child : AddNode(Node, P, 0, 1);
    }
}

void tGalleryViewer::FillTree(QTreeWidget *TreeView, tTreeGallery *Gallery)
{
    FTreeGallery = Gallery;
    if (!TreeView || !Gallery)
        return;
    const bool Sorted = TreeView->isSortingEnabled();
    // Sorting is off while nodes go in, so the tree is ordered once at the end and not after each
    // insertion. The root is appended, so the caller has to empty the tree first.
    TreeView->setSortingEnabled(false);
    auto *Root = new TGlrNode();
    TreeView->addTopLevelItem(Root);
    // The count takes in only entries directly in the folder. Getting it replaces the gallery's
    // selection, so nothing may rely on an earlier SelectByTreePath after this method.
    SetNodeCaption(Root, Gallery->GalleryName(), ShowCounter ? Gallery->SelectByTreePath(QString(), false) : 0);
    Root->setData(0, GalleryNodeImageRole, 0);
    Root->setIcon(0, NodeIcons[0]);
    for (int32_t I = 0; I < Gallery->TreePathCount(); ++I) {
        QTreeWidgetItem *Node = Root;
        QString Prefix;
        for (const QString &P : GallerySplitTreePath(Gallery->TreePathAt(I))) {
            // A folder can be listed without its ancestors, so each level is found or created on
            // the way. "Grid\Row 1" visits "Grid" and then "Grid\Row 1", and a new node is counted
            // under the prefix reached so far.
            Prefix = Prefix.isEmpty() ? P : Prefix + QLatin1Char('\\') + P;
            QTreeWidgetItem *Child = GalleryFindChildNode(Node, P);
            Node = Child ? Child
                         : AddNode(Node, P, ShowCounter ? Gallery->SelectByTreePath(Prefix, false) : 0, 1);
        }
    }
    TreeView->setSortingEnabled(Sorted);
    if (Sorted)
        TreeView->sortByColumn(0, Qt::AscendingOrder);
    Root->setExpanded(true);
}

void tGalleryViewer::FillList(TGalleryListView *ListView, const QString &treePath, tTreeGallery *Gallery,
                              bool IncludeChild)
{
    FTreeGallery = Gallery;
    if (!ListView || !Gallery)
        return;
    Gallery->SelectByTreePath(treePath, IncludeChild);
    std::vector<TGalleryListModel::TRow> Rows;
    Rows.reserve(size_t(Gallery->SelCount()));
    for (int32_t I = 0; I < Gallery->SelCount(); ++I) {
        tGalleryItem *Item = Gallery->SelItem(I);
        // Has to come before the row is built, because the row copies the texts this call may fill
        // in.
        Gallery->LoadItemFileInfo(Item);
        Rows.push_back({Item, {Item->NameImg(), Item->SizeImg, Item->BitsPerPixel, Item->LenSeries, Item->FileName}});
    }
    // A filled list stands in the list's order. Mixed numeric and text
    // comparisons need not be transitive: a merge sort stays in bounds.
    GlrMergeSort(Rows, [](const TGalleryListModel::TRow &A, const TGalleryListModel::TRow &B) {
        // Such a circle is "a2" before "a10" by number, "a10" before "a1b" by text, and "a1b"
        // before "a2" by text. Entries that compare equal keep the order of the gallery's
        // selection.
        return GalleryItemsCompare(A.Texts[0], B.Texts[0]) < 0;
    });
    ListView->Model()->SetRows(std::move(Rows));
    // Setting the rows cleared the view's selection, so it is restored here from the flags the
    // entries carry.
    for (int R = 0; R < ListView->Model()->rowCount(); ++R)
        if (ListView->Model()->Item(R)->Selected)
            ListView->SetSelected(R, true);
}

void tGalleryViewer::ListViewColumnClick(int Column)
{
    if (!FListView || Column < 0 || Column >= 5)
        return;
    // Only a repeated click on the active column reverses it, and each column remembers its
    // direction. Clicking 1, 1, 0, 1 sorts by 2, -2, 1, -2.
    if (Column == nActColArrange)
        bColArrangeArr[size_t(Column)] = !bColArrangeArr[size_t(Column)];
    else
        nActColArrange = Column;
    const int D = bColArrangeArr[size_t(Column)] ? -1 : 1;
    // One is added so that column 0 can carry a sign too: -1 is the name column descending.
    FListView->Model()->SortBy((Column + 1) * D);
    QHeaderView *Hd = FListView->Details()->header();
    Hd->setSortIndicatorShown(true);
    Hd->setSortIndicator(Column, D < 0 ? Qt::DescendingOrder : Qt::AscendingOrder);
}

bool tGalleryViewer::CommentProtectChange(int Start, int) const
{
    // The start alone decides, since a range that begins behind the header cannot reach back into
    // it.
    return GalleryCommentChangeAllowed(EditLockLen, Start);
}

// ---- tGalleryManager ----

tGalleryManager::tGalleryManager()
    : FTreeView(new QTreeWidget())
    , FListView(new TGalleryListView())
    , FCommentCurView(new TGalleryCommentView())
    , FCommentPrntView(new TGalleryCommentView())
    , FCommentSplit(new QSplitter(Qt::Vertical))
    , FGalleryView(std::make_unique<tGalleryViewer>())
    , FTreeGallery(std::make_unique<tTreeGallery>())
{
    // The splitter becomes the parent of both comment views and deletes them with itself.
    FCommentSplit->addWidget(FCommentCurView);
    FCommentSplit->addWidget(FCommentPrntView);
    FCommentCurView->hide();
}

tGalleryManager::~tGalleryManager()
{
    // Detach takes the widgets out of the caller's panels, leaving them without a parent, so they
    // are deleted by hand here. The viewer goes first, after giving up its hold on them.
    Detach();
    FGalleryView.reset();
    delete FTreeView.data();
    delete FListView.data();
    delete FCommentSplit.data(); // and the comment views in it
}

void tGalleryManager::Attach(QWidget *placeCtrl, QWidget *parentTreeView, QWidget *parentListView,
                             QWidget *parentComment, const tOnLoadPreviewGlyps &fLoadPreviewGlyps,
                             const tOnLoadFileInfo &fOnLoadFileInfo)
{
    FContainer = placeCtrl;
    if (parentTreeView && FTreeView) {
        // Adding to the layout makes the panel the widget's parent. The explicit show is needed
        // because Detach hides the widgets.
        GlrFillLayout(parentTreeView)->addWidget(FTreeView);
        FTreeView->setFont(parentTreeView->font());
        FTreeView->show();
    }
    if (parentListView && FListView) {
        GlrFillLayout(parentListView)->addWidget(FListView);
        FListView->setFont(parentListView->font());
        FListView->show();
    }
    FCommentPnl = parentComment;
    if (parentComment && FCommentSplit) {
        GlrFillLayout(parentComment)->addWidget(FCommentSplit);
        FCommentCurView->hide();
        FCommentPrntView->show();
        FCommentSplit->show();
    }
    FGalleryView->Attach(FTreeView, FListView, FCommentCurView, FCommentPrntView, FCommentSplit, parentComment);
    FTreeGallery->OnLoadGlyphs = fLoadPreviewGlyps;
    FTreeGallery->OnLoadFileInfo = fOnLoadFileInfo;
    LastLvlSelTreeNode = -1;
    LastIndSelTreeNode = -1;
}

void tGalleryManager::ForgetViewData()
{
    if (FListView)
        FListView->Model()->ClearItems();
}

void tGalleryManager::Detach()
{
    // The rows go first: clearing the gallery at the end deletes the entries they point to.
    ForgetViewData();
    FGalleryView->Detach();
    for (QWidget *W : {static_cast<QWidget *>(FTreeView.data()), static_cast<QWidget *>(FListView.data()),
                       static_cast<QWidget *>(FCommentSplit.data())})
        if (W && W->parentWidget()) {
            W->hide();
            // Without a parent the widget no longer dies with the panel and can be attached again.
            // It is hidden beforehand because a parentless widget is a window of its own.
            W->setParent(nullptr);
        }
    FContainer = nullptr;
    FCommentPnl = nullptr;
    FTreeGallery->Clear(false);
}

tGalleryItem *tGalleryManager::ActiveItem() const
{
    return FListView ? FListView->Model()->Item(FListView->ItemIndex()) : nullptr;
}

int32_t tGalleryManager::ActiveIndex() const { return FListView ? FListView->ItemIndex() : -1; }

int32_t tGalleryManager::SelectedCount() const { return FListView ? FListView->SelectedCount() : 0; }

// Tests the tree's own hidden flag and not its visibility, so the answer holds while the
// surrounding window is not shown.
bool tGalleryManager::ShowGalleryTree() const { return FTreeView && !FTreeView->isHidden(); }

void tGalleryManager::SetShowGalleryTree(bool Value)
{
    if (FTreeView && ShowGalleryTree() != Value)
        FTreeView->setVisible(Value);
}

void tGalleryManager::FillTreeView()
{
    if (!FTreeView)
        return;
    FTreeView->setUpdatesEnabled(false);
    // FillTree appends a new root, so the old nodes have to go first. Updates are off meanwhile to
    // spare the user the half-built tree.
    FTreeView->clear();
    FGalleryView->FillTree(FTreeView, FTreeGallery.get());
    FTreeView->setUpdatesEnabled(true);
}

void tGalleryManager::FillListView(const QString &treePath)
{
    FGalleryView->FillList(FListView, treePath, FTreeGallery.get(), ShowChild);
}

void tGalleryManager::Clear(bool clearAll)
{
    // Again rows before entries. The modified flag is reset separately at the end because the
    // gallery's Clear leaves it alone.
    ForgetViewData();
    FTreeGallery->Clear(clearAll);
    for (TGalleryCommentView *V : {FCommentCurView.data(), FCommentPrntView.data()})
        if (V)
            V->clear();
    AtlasMode = false;
    FTreeGallery->SetIsModified(false);
}

bool tGalleryManager::AddNewChildFolder(QTreeWidgetItem *curNode, QString &newFolder, QString &newTreePath,
                                        QTreeWidgetItem *&newNode)
{
    newNode = nullptr;
    const QString Parent = GalleryNodeTreePath(curNode, false);
    const QString Base = newFolder;
    const auto Form = [&] { newTreePath = Parent.isEmpty() ? newFolder : Parent + QLatin1Char('\\') + newFolder; };
    Form();
    // Numbers are put after the original name, not after the last attempt: with "Row" and "Row1"
    // taken the result is "Row2", not "Row12". Both reference parameters hand the final name and
    // path back to the caller.
    for (int I = 1; PathExists(newTreePath); ++I) {
        newFolder = Base + QString::number(I);
        Form();
    }
    if (!AddNewTreePath(newTreePath, QString()))
        return false;
    // The node is made only after the folder has been accepted, so a refusal leaves the tree
    // unchanged and newNode null.
    newNode = FGalleryView->AddNode(curNode, newFolder, 0, curNode ? 1 : 0);
    return true;
}

void tGalleryManager::RenameGallery(const QString &newGalleryName, bool IsShortName)
{
    QString NewFile = newGalleryName;
    if (IsShortName) {
        const QString Cur = FileName();
        // Sep is -1 for a name without folder, which makes Folder empty. A dot counts as an
        // extension only behind the last separator: in "D:/Pics.old/Main" the dot stands at 7 and
        // the separator at 11, so there is none.
        const qsizetype Sep = std::max(Cur.lastIndexOf(u'/'), Cur.lastIndexOf(u'\\'));
        const QString Folder = Cur.left(Sep + 1);
        const bool HasExt = Cur.lastIndexOf(u'.') > Sep;
        QString Bare = newGalleryName;
        const qsizetype Dot = Bare.lastIndexOf(u'.');
        // Cuts the ending the user typed, so "New.v2" becomes "New". The standard extension is
        // then added only if the current file name has one.
        if (Dot > std::max(Bare.lastIndexOf(u'/'), Bare.lastIndexOf(u'\\')))
            Bare.truncate(Dot);
        NewFile = Folder + Bare + (HasExt ? QString::fromLatin1(GlrFileExt) : QString());
    }
    SetFileName(NewFile);
    // The stored name has to change before the recount, which builds the new caption from it. The
    // empty path passed there is the root's.
    if (FTreeView && FTreeView->topLevelItemCount() > 0)
        FTreeView->topLevelItem(0)->setData(0, GalleryNodeNameRole, FTreeGallery->GalleryName());
    RecalcTreeNodeNums(QString(), false);
}

void tGalleryManager::RecalcTreeNodeNums(const QString &treePath, bool bReclacAll)
{
    if (!FTreeView)
        return;
    // Visits the nodes top down and stops at the first match unless all are wanted. Each count
    // replaces the gallery's selection, so the list's rows are no longer mirrored there
    // afterwards.
    for (QTreeWidgetItemIterator It(FTreeView); *It; ++It) {
        QTreeWidgetItem *Node = *It;
        const QString Path = GalleryNodeTreePath(Node, false);
        if (!bReclacAll && !GalleryPathSame(Path, treePath))
            continue;
        FGalleryView->SetNodeCaption(Node, GalleryNodeName(Node), FTreeGallery->SelectByTreePath(Path, false));
        if (!bReclacAll)
            break;
    }
}

bool tGalleryManager::Delete(tGalleryItem *srcItem)
{
    // The entry is found again by its file name and folder, not by its address. The list rows are
    // not touched here and go on holding the pointer until the list is refilled.
    return srcItem && FTreeGallery->Delete(srcItem->FileName, srcItem->TreePath());
}

bool tGalleryManager::RenameTreePathItems(QString &treePath, const QString &newNodeName)
{
    // Changes the gallery only; captions and rows already on screen stay as they are, as with the
    // move and delete calls below. treePath is passed by reference, so the caller's variable may
    // be changed.
    return FTreeGallery->RenameTreePathItems(treePath, newNodeName);
}

bool tGalleryManager::MoveTreePathItems(const QString &movedPath, const QString &newRootPath)
{
    return FTreeGallery->MoveTreePathItems(movedPath, newRootPath);
}

bool tGalleryManager::DeleteTreePathItems(const QString &delPath, bool bDelChilds)
{
    return FTreeGallery->DeleteTreePathItems(delPath, bDelChilds);
}
