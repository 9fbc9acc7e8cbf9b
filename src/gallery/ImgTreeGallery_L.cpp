/*
 * Keeps a gallery in memory: entries filed under folder paths written with backslashes, the folder
 * nodes with their comments, and the text rules the views sort and label by. FItems owns the
 * entries and FTreeList the folder nodes, while the sorted indexes and the selection hold plain
 * pointers into them. An entry therefore leaves the indexes and the selection before it is freed,
 * and leaves the indexes before its path changes. Folder operations come in pairs: the plain one
 * changes the tree alone, the one ending in Items also re-files or removes the entries. Previews
 * and file data are fetched on request through the two callbacks.
 */
#include "gallery/ImgTreeGallery_L.h"

#include "services/LanguageTranslator_L.h"

#include <QtCore/QCollator>
#include <QtCore/QLocale>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr int32_t GlrLargeGlyphSize = 128;
constexpr int32_t GlrSmallGlyphSize = 32;

// Steps through the non-empty folder names of a tree path.
struct TGlrPathParts {
    QStringView S;
    qsizetype Pos = 0;
    // From has to be the start of a folder name, otherwise the first part delivered is only the
    // tail of one.
    TGlrPathParts(QStringView Text, qsizetype From = 0)
        : S(Text)
        , Pos(From)
    {
    }
    bool Next(QStringView &Part)
    {
        while (Pos < S.size()) {
            qsizetype E = S.indexOf(u'\\', Pos);
            if (E < 0)
                E = S.size();
            const QStringView P = S.mid(Pos, E - Pos);
            // After the last name this is one past the end of the text, which the loop condition
            // takes as finished.
            Pos = E + 1;
            if (!P.isEmpty()) {
                Part = P;
                return true;
            }
        }
        return false;
    }
};

const QCollator &GlrCollator()
{
    // One collator per thread, built at first use, so no lock is needed. It keeps the default
    // locale of that moment; a default set later does not reach a thread that already has its
    // collator.
    static thread_local const QCollator C = [] {
        QCollator R{QLocale()};
        R.setCaseSensitivity(Qt::CaseInsensitive);
        return R;
    }();
    return C;
}

// The collator's order of two texts. Under the C locale it is the plain
// case-blind order of the code units; otherwise the texts' sort keys, kept
// per text (folder names repeat in every comparison of a tree).
class TGlrCollation {
public:
    // Returns a negative, zero or positive number. With A empty and B not, the first test gives 0
    // - 1 = -1. Zero can also mean two different spellings, since case is ignored.
    int Compare(QStringView A, QStringView B)
    {
        // The collator puts an empty text first, even before ignorable ones.
        if (A.isEmpty() || B.isEmpty())
            return int(B.isEmpty()) - int(A.isEmpty());
        const QCollator &C = GlrCollator();
        if (FIsC)
            return A.compare(B, Qt::CaseInsensitive);
        // Emptied before either key is fetched. Clearing inside Key could destroy the first key
        // while the second is being made.
        if (FKeys.size() > 8192)
            FKeys.clear();
        // Both references hold although the second call may insert: an unordered_map does not move
        // its elements when it grows.
        return Key(C, A).compare(Key(C, B));
    }

private:
    const QCollatorSortKey &Key(const QCollator &C, QStringView S)
    {
        // Looked up without copying the text; stored with a copy.
        const QString Probe = QString::fromRawData(S.data(), S.size());
        // The probe only borrows the caller's characters, so it serves for the search alone.
        // Stored as a key it would dangle once the caller's text is gone.
        auto It = FKeys.find(Probe);
        if (It == FKeys.end())
            It = FKeys.emplace(S.toString(), C.sortKey(S.toString())).first;
        return It->second;
    }
    const bool FIsC = GlrCollator().locale().language() == QLocale::C;
    std::unordered_map<QString, QCollatorSortKey> FKeys;
};

TGlrCollation &GlrCollation()
{
    static thread_local TGlrCollation C;
    return C;
}

QImage GlrWhiteGlyph(int32_t Size)
{
    QImage Bmp(Size, Size, QImage::Format_RGB32);
    Bmp.fill(Qt::white);
    return Bmp;
}

// The stored glyph, or a white square of Size and false.
bool GlrGetGlyph(const QImage &Stored, QImage &Bmp, int32_t Size)
{
    // A null image stands for no preview yet. The caller still gets something drawable and learns
    // the difference from the result.
    if (Stored.isNull()) {
        Bmp = GlrWhiteGlyph(Size);
        return false;
    }
    Bmp = Stored;
    return true;
}

// Counts control characters and the plain space as blank. An empty text is blank too, as all_of
// holds for an empty range.
bool GlrIsBlank(const QString &S)
{
    return std::all_of(S.cbegin(), S.cend(), [](QChar C) { return C.unicode() <= 0x20; });
}

} // namespace

// ---- tree paths ----

QStringList GallerySplitTreePath(QStringView Path)
{
    QStringList R;
    TGlrPathParts P{Path};
    QStringView Part;
    while (P.Next(Part))
        R.append(Part.toString());
    return R;
}

int32_t GallerySplitTreePath(QStringView Path, QStringList &List)
{
    List = GallerySplitTreePath(Path);
    return int32_t(List.size());
}

QString GalleryNormTreePath(QStringView Path)
{
    return GallerySplitTreePath(Path).join(QLatin1Char('\\'));
}

QString GalleryNormTreePath(const QString &Path)
{
    // Most paths arrive in normal form, and returning the same QString shares its data instead of
    // splitting and joining. Only a leading, trailing or doubled separator takes the longer way.
    const bool Norm = !Path.startsWith(u'\\') && !Path.endsWith(u'\\') && !Path.contains(QStringLiteral("\\\\"));
    return Norm ? Path : GalleryNormTreePath(QStringView(Path));
}

QString GalleryPathName(const QString &Path)
{
    // Without a separator the maximum is -1, so mid(0) returns the whole text. C:a.png gives a.png
    // because the colon counts as well.
    const qsizetype I = std::max({Path.lastIndexOf(u'\\'), Path.lastIndexOf(u'/'), Path.lastIndexOf(u':')});
    return Path.mid(I + 1);
}

QString GalleryPathParent(const QString &Path)
{
    const qsizetype I = std::max({Path.lastIndexOf(u'\\'), Path.lastIndexOf(u'/'), Path.lastIndexOf(u':')});
    // The separator stays at the end, so parent and name put together give the path again. Without
    // a separator the parent is empty.
    return Path.left(I + 1);
}

int GalleryTextCompare(QStringView A, QStringView B)
{
    // Spares the sort keys for identical texts. The result is reduced to -1, 0 or 1, and 0 does
    // not prove that the texts are identical.
    if (A == B)
        return 0;
    const int C = GlrCollation().Compare(A, B);
    return (C > 0) - (C < 0);
}

// Compares folder by folder instead of as one text, which puts a folder directly before everything
// below it. Selecting and collecting a subtree as one run of the index rests on this order.
int GalleryPathCompare(QStringView A, QStringView B)
{
    // Identical leading folders are equal: start at the folder where the
    // texts first differ.
    const qsizetype N = std::min(A.size(), B.size());
    qsizetype Start = 0;
    while (Start < N && A[Start] == B[Start])
        ++Start;
    if (Start == A.size() && Start == B.size())
        return 0;
    // The texts may part in the middle of a name, so this goes back to the start of that name. For
    // A\Bc and A\Bd they differ at 3, Start returns to 2, and Bc is compared with Bd.
    while (Start > 0 && A[Start - 1] != u'\\')
        --Start;
    TGlrPathParts Pa{A, Start}, Pb{B, Start};
    QStringView Na, Nb;
    for (;;) {
        const bool Ha = Pa.Next(Na);
        const bool Hb = Pb.Next(Nb);
        // The path that runs out first is the smaller one: A against A\B compares A with A, then
        // finds only the second going on and returns -1.
        if (!Ha || !Hb)
            return Ha ? 1 : (Hb ? -1 : 0);
        if (const int C = GalleryTextCompare(Na, Nb))
            return C;
    }
}

// Strictly below: a path is not below itself. An empty Parent has no names to match, so every path
// with at least one name is below it.
bool GalleryPathIsBelow(QStringView Path, QStringView Parent)
{
    TGlrPathParts Pp{Parent}, Ps{Path};
    QStringView Np, Ns;
    while (Pp.Next(Np))
        if (!Ps.Next(Ns) || GalleryTextCompare(Np, Ns) != 0)
            return false;
    return Ps.Next(Ns);
}

// Drops as many leading names as Parent has without comparing them, so the caller must know that
// Path is Parent or lies below it. A\B\C with Parent A\B and NewParent X gives X\C; Path equal to
// Parent gives NewParent.
QString GalleryPathReplaceParent(QStringView Path, QStringView Parent, const QString &NewParent)
{
    TGlrPathParts Pp{Parent}, Ps{Path};
    QStringView N;
    while (Pp.Next(N))
        Ps.Next(N);
    QStringList Rest;
    // An empty first element would put a separator in front of the joined path.
    if (!NewParent.isEmpty())
        Rest.append(NewParent);
    while (Ps.Next(N))
        Rest.append(N.toString());
    return Rest.join(QLatin1Char('\\'));
}

int GalleryAsciiCompare(QStringView A, QStringView B)
{
    // Folds only a to z, without regard to the locale, so the order does not depend on language
    // settings. Digits compare by code, which puts 10 before 9.
    const auto Up = [](char16_t C) { return char16_t(C >= u'a' && C <= u'z' ? C - 32 : C); };
    const qsizetype N = std::min(A.size(), B.size());
    for (qsizetype I = 0; I < N; ++I) {
        const char16_t Ca = Up(A[I].unicode()), Cb = Up(B[I].unicode());
        if (Ca != Cb)
            return Ca < Cb ? -1 : 1;
    }
    return (A.size() > B.size()) - (A.size() < B.size());
}

QString GalleryNoName() { return LngTranslate(QStringLiteral("<$noname$>")); }

// ---- tGalleryItem ----

void tGalleryItem::Assign(const tGalleryItem &Src)
{
    FLargeGlyph = Src.FLargeGlyph;
    FSmallGlyph = Src.FSmallGlyph;
    FNameImg = Src.FNameImg;
    SizeImg = Src.SizeImg;
    FileName = Src.FileName;
    BitsPerPixel = Src.BitsPerPixel;
    LenSeries = Src.LenSeries;
    FTreePath = Src.FTreePath;
    Selected = Src.Selected;
    IsImage = Src.IsImage;
    Missing = Src.Missing;
    Comment = Src.Comment;
}

bool tGalleryItem::GetLargeGlyph(QImage &Bmp) const { return GlrGetGlyph(FLargeGlyph, Bmp, GlrLargeGlyphSize); }

// A deep copy, so the entry does not depend on pixels the caller may reuse or free.
void tGalleryItem::SetLargeGlyph(const QImage &Bmp) { FLargeGlyph = Bmp.copy(); }

bool tGalleryItem::GetSmallGlyph(QImage &Bmp) const { return GlrGetGlyph(FSmallGlyph, Bmp, GlrSmallGlyphSize); }

void tGalleryItem::SetSmallGlyph(const QImage &Bmp) { FSmallGlyph = Bmp.copy(); }

void tGalleryItem::SetNameImg(const QString &Value)
{
    // A blank name falls back to the file's own name. FileName therefore has to be set first, as
    // Add does.
    FNameImg = GlrIsBlank(Value) ? GalleryPathName(FileName) : Value;
}

// ---- tTreeGallery ----

bool tTreeGallery::TFullLess::operator()(const TFullKey &A, const TFullKey &B) const
{
    if (const int C = GalleryPathCompare(A.TreePath, B.TreePath))
        return C < 0;
    // File names are the file system's: exact.
    return A.FileName < B.FileName;
}

tTreeGallery::tTreeGallery()
    : FGlrFileName(GalleryNoName())
{
    // The root is a folder node with an empty path.
    AppendTreePath(QString(), QString());
}

tTreeGallery::~tTreeGallery() = default;

void tTreeGallery::Clear(bool clearAll)
{
    FGlrFileName = GalleryNoName();
    // The selection and the indexes point to entries, so they are emptied before FItems and
    // FTreeList free what they own.
    FSelItems.clear();
    FFullNames.clear();
    FSortByTreePath.clear();
    FLastByPath.reset();
    FKnownFolder.clear();
    FItems.clear();
    FTreeIndex.clear();
    FTreeList.clear();
    // With clearAll even the root is left out. Assign wants this because the source's folder list
    // brings its own nodes.
    if (!clearAll)
        AppendTreePath(QString(), QString());
}

QString tTreeGallery::GalleryName() const
{
    QString N = GalleryPathName(FGlrFileName);
    const qsizetype Dot = N.lastIndexOf(u'.');
    if (Dot >= 0)
        N.truncate(Dot);
    return N;
}

// Does not look for an existing node; callers check first. The nodes live on the heap, so the
// pointers in the index survive growth of the vector.
void tTreeGallery::AppendTreePath(const QString &Path, const QString &Comment)
{
    FTreeList.push_back(std::make_unique<tGalleryTreeItem>(Path, Comment));
    FTreeIndex.emplace(Path, FTreeList.back().get());
}

void tTreeGallery::RebuildTreeIndex()
{
    // The remembered folder may have been renamed or removed. Kept, it would make the next Add
    // skip creating the folder nodes it needs.
    FKnownFolder.clear();
    FTreeIndex.clear();
    for (const auto &T : FTreeList)
        FTreeIndex.emplace(T->TreePath, T.get());
}

// The keys come from the entry's present folder and file name. Both must stay as they are until
// UnindexItem, which searches by the same values.
void tTreeGallery::IndexItem(tGalleryItem *Item)
{
    // Before the equal keys: equal keys stand newest first.
    TFullKey K{Item->FTreePath, Item->FileName};
    // The std::move is only a cast, so lower_bound still reads an intact K; the key is moved out
    // when the node is built.
    FFullNames.emplace_hint(FFullNames.lower_bound(K), std::move(K), Item);
    IndexByPath(Item);
}

void tTreeGallery::IndexByPath(tGalleryItem *Item)
{
    // Equal keys stand newest first: the entry goes before the first one of
    // its folder. Entries come folder by folder, so that is mostly the entry
    // indexed last.
    const QString &P = Item->FTreePath;
    // The exact comparison is cheap and saves a search while entries of one folder arrive in a
    // row. The remembered entry is the first of its folder, since each new one goes in front of
    // it.
    const auto Hint = FLastByPath && (*FLastByPath)->first == P ? *FLastByPath : FSortByTreePath.lower_bound(P);
    FLastByPath = FSortByTreePath.emplace_hint(Hint, P, Item);
}

void tTreeGallery::UnindexItem(tGalleryItem *Item)
{
    // Several entries may share a key, so the right one is told by its pointer.
    auto [F, Fe] = FFullNames.equal_range(TFullKey{Item->FTreePath, Item->FileName});
    for (; F != Fe; ++F)
        if (F->second == Item) {
            FFullNames.erase(F);
            break;
        }
    auto [P, Pe] = FSortByTreePath.equal_range(Item->FTreePath);
    for (; P != Pe; ++P)
        if (P->second == Item) {
            // The remembered iterator may be the one about to be erased, and using it as a hint
            // afterwards would be invalid.
            FLastByPath.reset();
            FSortByTreePath.erase(P);
            break;
        }
}

void tTreeGallery::ReKeyItem(tGalleryItem *Item, const QString &NewPath)
{
    // The order matters: after the path has changed the old index entries could no longer be found
    // by key.
    UnindexItem(Item);
    Item->FTreePath = NewPath;
    IndexItem(Item);
}

// The index finds the entry, then a walk through FItems finds its position, so the cost grows with
// the gallery; GetItem avoids the walk. The path need not be in normal form, as the comparison
// skips empty names.
int32_t tTreeGallery::IndexOf(const QString &fileName, const QString &treePath) const
{
    const auto It = FFullNames.find(TFullKey{treePath, fileName});
    if (It == FFullNames.end())
        return -1;
    for (size_t I = 0; I < FItems.size(); ++I)
        if (FItems[I].get() == It->second)
            return int32_t(I);
    return -1;
}

tGalleryItem *tTreeGallery::GetItem(const QString &fileName, const QString &treePath) const
{
    const auto It = FFullNames.find(TFullKey{treePath, fileName});
    return It == FFullNames.end() ? nullptr : It->second;
}

tGalleryItem *tTreeGallery::Add(const QString &fileName, const QString &imageName, const QString &treePath)
{
    const QString Path = GalleryNormTreePath(treePath);
    TFullKey Key{Path, fileName};
    // One search serves twice: it finds an entry with the same folder and file name, and otherwise
    // is the place for the insertion below. Adding folder nodes in between does not disturb this
    // iterator.
    const auto Full = FFullNames.lower_bound(Key);
    if (Full != FFullNames.end() && !FFullNames.key_comp()(Key, Full->first))
        return nullptr;
    auto Owned = std::make_unique<tGalleryItem>();
    tGalleryItem *Item = Owned.get();
    Item->FTreePath = Path;
    Item->FileName = fileName;
    Item->SetNameImg(imageName);
    Item->LenSeries = QStringLiteral("1");
    FItems.push_back(std::move(Owned));
    // The folder first, then its missing ancestors from the top down; the
    // folder of the entry before was seen to be there with them.
    if (Path != FKnownFolder) {
        // For A\B\C in an empty tree the nodes are added in the order A\B\C, A, A\B.
        if (!PathExists(Path))
            AppendTreePath(Path, QString());
        for (qsizetype Pos = Path.indexOf(u'\\'); Pos >= 0; Pos = Path.indexOf(u'\\', Pos + 1))
            if (const QStringView Prefix = QStringView(Path).left(Pos); !PathExists(Prefix))
                AppendTreePath(Prefix.toString(), QString());
        FKnownFolder = Path;
    }
    // Before the equal keys: equal keys stand newest first.
    FFullNames.emplace_hint(Full, std::move(Key), Item);
    IndexByPath(Item);
    FIsModified = true;
    return Item;
}

// Takes ownership and files the entry as it is. It neither looks for a duplicate nor adds folder
// nodes, and the path should already be in normal form. Returns the new position, or -1 for null.
int32_t tTreeGallery::Add(std::unique_ptr<tGalleryItem> Item)
{
    if (!Item)
        return -1;
    IndexItem(Item.get());
    FItems.push_back(std::move(Item));
    FIsModified = true;
    return int32_t(FItems.size()) - 1;
}

bool tTreeGallery::Delete(int32_t Index)
{
    // Also catches the -1 of IndexOf, so deleting by an unknown name simply returns false.
    if (Index < 0 || Index >= Count())
        return false;
    tGalleryItem *Item = FItems[size_t(Index)].get();
    // Reads the entry's path and name, so it has to run before the entry is freed.
    UnindexItem(Item);
    // The selection must not keep a freed entry.
    FSelItems.erase(std::remove(FSelItems.begin(), FSelItems.end(), Item), FSelItems.end());
    FItems.erase(FItems.begin() + Index);
    FIsModified = true;
    return true;
}

bool tTreeGallery::Delete(const QString &fileName, const QString &treePath)
{
    return Delete(IndexOf(fileName, treePath));
}

bool tTreeGallery::Move(tGalleryItem *srcItem, const QString &destTreePath)
{
    if (!srcItem)
        return false;
    bool Ours = false;
    // Confirms by pointer that the entry is filed here; an equal name and folder alone would not
    // do.
    for (auto [F, Fe] = FFullNames.equal_range(TFullKey{srcItem->FTreePath, srcItem->FileName}); F != Fe; ++F)
        Ours = Ours || F->second == srcItem;
    // Refuses a destination that already holds this file name. That includes the entry's present
    // folder, where the lookup finds the entry itself.
    if (!Ours || GetItem(srcItem->FileName, destTreePath))
        return false;
    ReKeyItem(srcItem, GalleryNormTreePath(destTreePath));
    FIsModified = true;
    return true;
}

bool tTreeGallery::Copy(tGalleryItem *srcItem, const QString &destTreePath)
{
    // The source must be the very entry the lookup returns for its key, and the destination must
    // not hold that file name yet.
    if (!srcItem || GetItem(srcItem->FileName, srcItem->FTreePath) != srcItem ||
        GetItem(srcItem->FileName, destTreePath))
        return false;
    auto Item = std::make_unique<tGalleryItem>();
    Item->Assign(*srcItem);
    // Set before Add, which files the entry by this path.
    Item->FTreePath = GalleryNormTreePath(destTreePath);
    Add(std::move(Item));
    return true;
}

int32_t tTreeGallery::SelectByTreePath(const QString &treePath, bool IncludeChild)
{
    // Replaces the previous selection. The new one follows the order of the path index, not that
    // of FItems.
    FSelItems.clear();
    auto It = FSortByTreePath.lower_bound(treePath);
    for (; It != FSortByTreePath.end() && GalleryPathSame(It->first, treePath); ++It)
        FSelItems.push_back(It->second);
    // A folder's sub-folders stand right after it in the index.
    if (IncludeChild)
        for (; It != FSortByTreePath.end() && GalleryPathIsBelow(It->first, treePath); ++It)
            FSelItems.push_back(It->second);
    return SelCount();
}

int32_t tTreeGallery::FindFirstByTreePath(const QString &S) const
{
    const auto N = int32_t(FSortByTreePath.size());
    if (N == 0)
        return -1;
    // A position in the same order as SortedTreePathKeys, where a folder appears once for each of
    // its entries. A path behind the last key gets the last position: with three keys, 3 becomes
    // 2. The result alone does not prove that the folder has entries.
    const auto Pos = int32_t(std::distance(FSortByTreePath.begin(), FSortByTreePath.lower_bound(S)));
    return std::min(Pos, N - 1);
}

QStringList tTreeGallery::SortedTreePathKeys() const
{
    QStringList R;
    for (const auto &E : FSortByTreePath)
        R.append(E.first);
    return R;
}

// Returns the entries of the folder and of everything below it. Being a separate list, it can be
// walked while the entries are re-filed, which would upset a walk through the index itself.
std::vector<tGalleryItem *> tTreeGallery::ItemsOfFolder(const QString &Path) const
{
    std::vector<tGalleryItem *> R;
    for (auto It = FSortByTreePath.lower_bound(Path);
         It != FSortByTreePath.end() && (GalleryPathSame(It->first, Path) || GalleryPathIsBelow(It->first, Path));
         ++It)
        R.push_back(It->second);
    return R;
}

// ---- folders ----

QStringList tTreeGallery::TreePaths() const
{
    QStringList R;
    for (const auto &T : FTreeList)
        R.append(T->TreePath);
    return R;
}

tGalleryTreeItem *tTreeGallery::GetTreePathItem(const QString &Path) const
{
    const auto It = FTreeIndex.find(Path);
    return It == FTreeIndex.end() ? nullptr : It->second;
}

QString tTreeGallery::GetTreeComment(int32_t Index) const
{
    return Index >= 0 && Index < TreePathCount() ? FTreeList[size_t(Index)]->Comment : QString();
}

void tTreeGallery::SetTreeComment(int32_t Index, const QString &Value)
{
    if (Index >= 0 && Index < TreePathCount())
        FTreeList[size_t(Index)]->Comment = Value;
}

// Adds just this one node and no missing ancestors, unlike adding an entry. Returns its position
// at the end of the list, or -1 when the folder exists.
int32_t tTreeGallery::AddNewTreePath(const QString &newTreePath, const QString &newComment)
{
    const QString Path = GalleryNormTreePath(newTreePath);
    if (PathExists(Path))
        return -1;
    AppendTreePath(Path, newComment);
    FIsModified = true;
    return TreePathCount() - 1;
}

QString tTreeGallery::MovedPath(const QString &movedPath, const QString &newRootPath) const
{
    // The folder keeps the name it was stored with.
    const tGalleryTreeItem *T = GetTreePathItem(movedPath);
    const QStringList Moved = GallerySplitTreePath(T ? T->TreePath : movedPath);
    const QString Root = GalleryNormTreePath(newRootPath);
    const QString Name = Moved.isEmpty() ? QString() : Moved.last();
    // Moving A\B to X gives X\B; moving it to the root gives B without a leading separator.
    return Root.isEmpty() ? Name : Root + QLatin1Char('\\') + Name;
}

bool tTreeGallery::RefuseFolderTarget(const QString &From, const QString &To) const
{
    // The root stays; a folder cannot stand twice.
    return GallerySplitTreePath(From).isEmpty() || !PathExists(From) || PathExists(To);
}

bool tTreeGallery::MoveTreePath(const QString &movedPath, const QString &newRootPath)
{
    // Worked out while the tree is unchanged, because the stored name is looked up there.
    const QString N = MovedPath(movedPath, newRootPath);
    // A folder cannot go into itself or its own subtree: A moved into A\B would become A\B\A,
    // below a parent that moves along with it. Moving to the present parent is refused as well,
    // since the target path then exists.
    if (RefuseFolderTarget(movedPath, N) || GalleryPathSame(newRootPath, movedPath) ||
        GalleryPathIsBelow(newRootPath, movedPath))
        return false;
    for (const auto &T : FTreeList)
        if (GalleryPathSame(T->TreePath, movedPath) || GalleryPathIsBelow(T->TreePath, movedPath))
            T->TreePath = GalleryPathReplaceParent(T->TreePath, movedPath, N);
    // The nodes carry new paths but the index still has the old keys, so lookups would go wrong
    // until it is rebuilt.
    RebuildTreeIndex();
    FIsModified = true;
    return true;
}

bool tTreeGallery::RenameTreePath(QString &treePath, const QString &newNodeName)
{
    const tGalleryTreeItem *T = GetTreePathItem(treePath);
    QStringList Parts = GallerySplitTreePath(T ? T->TreePath : treePath);
    // A separator in the name would change the folder's depth instead of its name.
    if (Parts.isEmpty() || GlrIsBlank(newNodeName) || newNodeName.contains(u'\\'))
        return false;
    Parts.last() = newNodeName;
    const QString N = Parts.join(QLatin1Char('\\'));
    if (RefuseFolderTarget(treePath, N))
        return false;
    for (const auto &T : FTreeList)
        if (GalleryPathSame(T->TreePath, treePath) || GalleryPathIsBelow(T->TreePath, treePath))
            T->TreePath = GalleryPathReplaceParent(T->TreePath, treePath, N);
    RebuildTreeIndex();
    // Only now, since the loop above compares every node with the old path. The caller gets the
    // new path back.
    treePath = N;
    FIsModified = true;
    return true;
}

void tTreeGallery::DeleteTreePath(const QString &delPath)
{
    // An empty path means the root, which is not deleted.
    if (GallerySplitTreePath(delPath).isEmpty())
        return;
    const auto Gone = [&delPath](const std::unique_ptr<tGalleryTreeItem> &T) {
        return GalleryPathSame(T->TreePath, delPath) || GalleryPathIsBelow(T->TreePath, delPath);
    };
    const auto Old = FTreeList.size();
    FTreeList.erase(std::remove_if(FTreeList.begin(), FTreeList.end(), Gone), FTreeList.end());
    if (FTreeList.size() != Old) {
        // The index still points to the nodes just freed, so it is rebuilt before anything can
        // look a folder up.
        RebuildTreeIndex();
        FIsModified = true;
    }
}

bool tTreeGallery::RenameTreePathItems(QString &treePath, const QString &newNodeName)
{
    // RenameTreePath overwrites treePath, and the old path is still needed to cut it off the
    // entries' paths.
    const QString Old = treePath;
    const std::vector<tGalleryItem *> Moving = ItemsOfFolder(Old);
    if (!RenameTreePath(treePath, newNodeName))
        return false;
    for (tGalleryItem *Item : Moving)
        ReKeyItem(Item, GalleryPathReplaceParent(Item->FTreePath, Old, treePath));
    return true;
}

bool tTreeGallery::MoveTreePathItems(const QString &movedPath, const QString &newRootPath)
{
    // If the folder move is refused, the entries have only been listed and nothing has changed.
    const std::vector<tGalleryItem *> Moving = ItemsOfFolder(movedPath);
    if (!MoveTreePath(movedPath, newRootPath))
        return false;
    const QString N = MovedPath(movedPath, newRootPath);
    for (tGalleryItem *Item : Moving)
        ReKeyItem(Item, GalleryPathReplaceParent(Item->FTreePath, movedPath, N));
    return true;
}

bool tTreeGallery::DeleteTreePathItems(const QString &delPath, bool bDelChilds)
{
    const std::vector<tGalleryItem *> Gone = ItemsOfFolder(delPath);
    if (!Gone.empty()) {
        // A set keeps the two filters below fast, as each remaining entry is tested once.
        const std::unordered_set<tGalleryItem *> Set(Gone.begin(), Gone.end());
        for (tGalleryItem *Item : Gone)
            UnindexItem(Item);
        const auto In = [&Set](tGalleryItem *I) { return Set.count(I) != 0; };
        // The pointers leave the selection while the entries still exist; the next step frees
        // them.
        FSelItems.erase(std::remove_if(FSelItems.begin(), FSelItems.end(), In), FSelItems.end());
        FItems.erase(std::remove_if(FItems.begin(), FItems.end(),
                                    [&In](const std::unique_ptr<tGalleryItem> &I) { return In(I.get()); }),
                     FItems.end());
        FIsModified = true;
    }
    // Entries of sub-folders are gone in either case. The flag decides only whether the folder
    // nodes are removed too.
    if (bDelChilds)
        DeleteTreePath(delPath);
    return true;
}

// Reduces the folder list to folders that directly hold entries, in the order their first entry
// stands in FItems. The root and parents holding only sub-folders drop out; comments of the kept
// folders stay.
void tTreeGallery::PackTreeNodes()
{
    std::vector<std::unique_ptr<tGalleryTreeItem>> Kept;
    std::map<QString, bool, TGalleryPathLess> Seen;
    for (const auto &Item : FItems) {
        const QString &P = Item->FTreePath;
        if (P.isEmpty() || !Seen.emplace(P, true).second)
            continue;
        if (const tGalleryTreeItem *T = GetTreePathItem(P))
            Kept.push_back(std::make_unique<tGalleryTreeItem>(T->TreePath, T->Comment));
    }
    // The old nodes must live until here, because GetTreePathItem reads path and comment from them
    // during the loop.
    FTreeList = std::move(Kept);
    RebuildTreeIndex();
}

void tTreeGallery::Assign(const tTreeGallery &Source)
{
    // Clearing would otherwise destroy the source itself.
    if (&Source == this)
        return;
    Clear(true);
    FGlrFileName = Source.FGlrFileName;
    FIsRelativePath = Source.FIsRelativePath;
    OnLoadGlyphs = Source.OnLoadGlyphs;
    OnLoadFileInfo = Source.OnLoadFileInfo;
    // Maps each source entry to its copy, so the indexes and the selection can be carried over to
    // the new pointers.
    std::unordered_map<const tGalleryItem *, tGalleryItem *> Copies;
    for (const auto &Src : Source.FItems) {
        auto Item = std::make_unique<tGalleryItem>();
        Item->Assign(*Src);
        // The entry's own Assign leaves this field out.
        Item->FileComment = Src->FileComment;
        Copies[Src.get()] = Item.get();
        FItems.push_back(std::move(Item));
    }
    // Same index order as the source, equal keys included.
    for (const auto &E : Source.FFullNames)
        FFullNames.emplace_hint(FFullNames.end(), E.first, Copies[E.second]);
    // The source is already sorted, so each entry goes at the end without a search, and equal keys
    // keep their order.
    for (const auto &E : Source.FSortByTreePath)
        FSortByTreePath.emplace_hint(FSortByTreePath.end(), E.first, Copies[E.second]);
    FLastByPath.reset();
    for (const tGalleryItem *S : Source.FSelItems)
        FSelItems.push_back(Copies[S]);
    for (const auto &T : Source.FTreeList)
        AppendTreePath(T->TreePath, T->Comment);
    FIsModified = true;
}

bool tTreeGallery::LoadItemGlyphs(tGalleryItem *Item)
{
    if (!Item || !OnLoadGlyphs || Item->HasGlyphs())
        return true;
    // The callback receives white images of the requested sizes instead of the remains of an
    // earlier entry.
    FTmpLargeGlyph = GlrWhiteGlyph(GlrLargeGlyphSize);
    FTmpSmallGlyph = GlrWhiteGlyph(GlrSmallGlyphSize);
    tGlrFileInfo Info;
    // When the callback reports failure nothing is taken over and the entry keeps what it had.
    if (OnLoadGlyphs(Item->FileName, FTmpLargeGlyph, FTmpSmallGlyph, GlrLargeGlyphSize, GlrSmallGlyphSize, Info)) {
        Item->SetLargeGlyph(FTmpLargeGlyph);
        Item->SetSmallGlyph(FTmpSmallGlyph);
        Item->IsImage = Info.IsImage;
        Item->FileComment = Info.FileComment;
        if (Info.IsImage) {
            Item->BitsPerPixel = QString::number(Info.BitsPerPixel);
            // GalleryListCompare reads this form back: one character before the width, an x
            // between, one character after the height.
            Item->SizeImg = QStringLiteral("[%1x%2]").arg(Info.ImgSizeX).arg(Info.ImgSizeY);
            Item->LenSeries = QString::number(Info.SeriesLen);
        } else {
            Item->BitsPerPixel.clear();
            Item->SizeImg.clear();
            Item->LenSeries.clear();
        }
    }
    return true;
}

bool tTreeGallery::LoadItemFileInfo(tGalleryItem *Item)
{
    if (!Item)
        return false;
    // Cleared first, so a failed read leaves empty texts and not those of an earlier read.
    Item->BitsPerPixel.clear();
    Item->LenSeries.clear();
    Item->SizeImg.clear();
    int32_t Len = 0, W = 0, H = 0, Bits = 0;
    if (!OnLoadFileInfo || !OnLoadFileInfo(Item->FileName, Len, W, H, Bits))
        return false;
    Item->BitsPerPixel = QString::number(Bits);
    Item->LenSeries = QString::number(Len);
    Item->SizeImg = QStringLiteral("[%1x%2]").arg(W).arg(H);
    return true;
}

// ---- texts of the views ----

QString GalleryNodeCaption(const QString &Name, int32_t Count, int32_t)
{
    // Scans with 5 becomes Scans [5]; a count of zero leaves the name bare.
    return Count != 0 ? QStringLiteral("%1 [%2]").arg(Name).arg(Count) : Name;
}

QString GalleryNodeName(const QString &Caption)
{
    const qsizetype I = Caption.lastIndexOf(u'[');
    // Before a count there must be at least one character of name and a space. A [3] has its
    // bracket at 2 and gives A, while a caption starting with a bracket is returned whole.
    if (I < 2)
        return Caption;
    QString R = Caption.left(I);
    while (!R.isEmpty() && R.back().unicode() <= 0x20)
        R.chop(1);
    return R;
}

QString GalleryDrawnName(const QString &NameImg, bool ShowExt)
{
    if (ShowExt)
        return NameImg;
    const qsizetype Dot = NameImg.lastIndexOf(u'.');
    const qsizetype Sep = std::max({NameImg.lastIndexOf(u'\\'), NameImg.lastIndexOf(u'/'), NameImg.lastIndexOf(u':')});
    // A dot counts only behind the last separator: in v1.2\scan the dot is at 2 and the separator
    // at 4, so nothing is cut.
    return Dot > Sep ? NameImg.left(Dot) : NameImg;
}

namespace {
// The leading digits of a text as a number; 0 for none.
int64_t GlrLeadingInt(QStringView S)
{
    int64_t V = 0;
    for (const QChar C : S) {
        // Stops once the value exceeds 2 to the 40th, so the next multiplication by ten cannot
        // overflow and differences of two results fit as well.
        if (C < u'0' || C > u'9' || V > (int64_t(1) << 40))
            break;
        V = V * 10 + (C.unicode() - u'0');
    }
    return V;
}

int GlrSign(int64_t V) { return (V > 0) - (V < 0); }
} // namespace

// The size of Param is the column counted from 1 and its sign the direction, negative for
// descending. A column outside 1 to 5 makes all rows equal.
int GalleryListCompare(const TGalleryRowTexts &A, const TGalleryRowTexts &B, int32_t Param)
{
    const int D = Param < 0 ? -1 : 1;
    const int32_t K = Param < 0 ? -Param : Param;
    int R = 0;
    if (K == 1) {
        R = GalleryAsciiCompare(A[0], B[0]);
    } else if (K == 2) {
        // "[W x H]": the width after the first character up to "x", the height
        // after it without the closing character.
        const auto Size = [](const QString &S, int64_t &W, int64_t &H) {
            const qsizetype X = S.indexOf(u'x');
            // For [640x480] the x is at 4: the width comes from the 3 characters after the
            // bracket, the height from 9 - 4 - 2 = 3 characters after the x. Without an x the
            // height is 0.
            W = GlrLeadingInt(QStringView(S).mid(std::min<qsizetype>(1, S.size()), X < 0 ? -1 : X - 1));
            H = X < 0 ? 0 : GlrLeadingInt(QStringView(S).mid(X + 1, std::max<qsizetype>(0, S.size() - X - 2)));
        };
        int64_t Wa, Ha, Wb, Hb;
        Size(A[1], Wa, Ha);
        Size(B[1], Wb, Hb);
        // The height decides only between equal widths.
        R = Wa != Wb ? GlrSign(Wa - Wb) : GlrSign(Ha - Hb);
    } else if (K == 3 || K == 4) {
        // Compared as numbers, so 8 comes before 16. A text without leading digits counts as 0.
        R = GlrSign(GlrLeadingInt(A[size_t(K - 1)]) - GlrLeadingInt(B[size_t(K - 1)]));
    } else if (K >= 1 && K <= 5) {
        R = GalleryAsciiCompare(A[size_t(K - 1)], B[size_t(K - 1)]);
    }
    return D * R;
}

namespace {

// The name a list item sorts by: no folder, no extension.
QStringView GlrSortName(QStringView Caption)
{
    const qsizetype Sep = std::max(Caption.lastIndexOf(u'\\'), Caption.lastIndexOf(u'/'));
    // Cuts the folder first, so a dot in a folder name is not taken for the extension.
    QStringView N = Caption.mid(Sep + 1);
    const qsizetype Dot = N.lastIndexOf(u'.');
    return Dot >= 0 ? N.left(Dot) : N;
}

// The trailing run of digits 0-9 of Name; empty without one.
QStringView GlrTrailingDigits(QStringView Name)
{
    qsizetype I = Name.size();
    while (I > 0 && Name[I - 1] >= u'0' && Name[I - 1] <= u'9')
        --I;
    return Name.mid(I);
}

} // namespace

// Sorts numbered names by their number: img9 and img10 share the prefix img, and 9 has fewer
// digits than 10, so img9 comes first. Names made of digits alone, or with different prefixes, are
// compared as texts.
int GalleryItemsCompare(QStringView CaptionA, QStringView CaptionB)
{
    const QStringView A = GlrSortName(CaptionA), B = GlrSortName(CaptionB);
    const QStringView Da = GlrTrailingDigits(A), Db = GlrTrailingDigits(B);
    const QStringView Pa = A.left(A.size() - Da.size()), Pb = B.left(B.size() - Db.size());
    if (!Da.isEmpty() && !Db.isEmpty() && !Pa.isEmpty() && GalleryTextCompare(Pa, Pb) == 0) {
        // Any length of digits: without leading zeros, longer is larger.
        const auto Strip = [](QStringView D) {
            qsizetype I = 0;
            // The last digit is kept, so 000 becomes 0 and not an empty text. As a result img007
            // and img7 compare as equal.
            while (I < D.size() - 1 && D[I] == u'0')
                ++I;
            return D.mid(I);
        };
        const QStringView Na = Strip(Da), Nb = Strip(Db);
        if (Na.size() != Nb.size())
            return Na.size() < Nb.size() ? -1 : 1;
        // With equal lengths the order of the digit characters is the order of the numbers, so no
        // conversion can overflow.
        const int C = Na.compare(Nb);
        return (C > 0) - (C < 0);
    }
    return GalleryTextCompare(A, B);
}

QString GalleryCommentPack(const QByteArray &Rtf)
{
    static const char Hex[] = "0123456789ABCDEF";
    QString S(Rtf.size(), Qt::Uninitialized);
    for (qsizetype I = 0; I < Rtf.size(); ++I) {
        // Without the cast a byte above 127 could be negative where char is signed, and would
        // index outside the digit table.
        const uint8_t B = uint8_t(Rtf[I]);
        // One character holds both digits of a byte, the high one in its lower half. The byte 0x7B
        // gives 7 (0x37) and B (0x42), stored as 0x4237, so the text has as many characters as
        // there were bytes.
        S[I] = QChar(char16_t(uint8_t(Hex[B >> 4]) | (uint16_t(uint8_t(Hex[B & 15])) << 8)));
    }
    return S;
}

// The inverse of GalleryCommentPack: 0x4237 gives 7 and 11, and 7 * 16 + 11 = 123 = 0x7B.
// Lower-case digits are accepted too, and an empty text yields empty data and true.
bool GalleryCommentUnpack(const QString &Stored, QByteArray &Rtf)
{
    const auto Digit = [](unsigned C) -> int {
        if (C >= '0' && C <= '9')
            return int(C - '0');
        if (C >= 'A' && C <= 'F')
            return int(C - 'A' + 10);
        if (C >= 'a' && C <= 'f')
            return int(C - 'a' + 10);
        return -1;
    };
    Rtf.clear();
    Rtf.reserve(Stored.size());
    for (const QChar C : Stored) {
        const int Hi = Digit(C.unicode() & 0xFF), Lo = Digit(C.unicode() >> 8);
        if (Hi < 0 || Lo < 0) {
            // One bad digit rejects the whole text, so the caller does not receive half a comment.
            Rtf.clear();
            return false;
        }
        Rtf += char(Hi * 16 + Lo);
    }
    return true;
}
