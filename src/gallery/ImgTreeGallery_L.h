#pragma once
// The gallery model: references to image files filed in a tree of folders.
//
// A folder is named by its tree path, the folder names from the top down
// joined by "\"; the empty path is the top level. Every order, identity and
// sub-folder test of tree paths goes through one comparison: folder name by
// folder name, under the user's locale, ignoring case (so "Grid\Row 1" and
// "grid\ROW 1" are one folder, and "grid\Row 1" lies below "Grid").
#include "gallery/ImgTreeGallery_H.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QStringView>
#include <QtGui/QImage>

#include <cstdint>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// ---- tree paths ----
// The components of a path in order; doubled, leading and trailing "\" give
// no empty component.
QStringList GallerySplitTreePath(QStringView Path);
int32_t GallerySplitTreePath(QStringView Path, QStringList &List);
// The components joined by single "\".
QString GalleryNormTreePath(QStringView Path);
QString GalleryNormTreePath(const QString &Path);
// The text after the last "\" or ":"; the parent part is the text up to and
// including that character (empty for a top-level path).
QString GalleryPathName(const QString &Path);
QString GalleryPathParent(const QString &Path);
// Locale order of two texts, ignoring case: <0, 0, >0.
int GalleryTextCompare(QStringView A, QStringView B);
// Order of two tree paths, folder name by folder name; a path comes right
// before the paths below it.
int GalleryPathCompare(QStringView A, QStringView B);
inline bool GalleryPathSame(QStringView A, QStringView B) { return GalleryPathCompare(A, B) == 0; }
// Whether Path lies below Parent (every path lies below the empty one).
bool GalleryPathIsBelow(QStringView Path, QStringView Parent);
// Path with its leading folders that name Parent replaced by NewParent; Path
// lies below Parent or is the same folder.
QString GalleryPathReplaceParent(QStringView Path, QStringView Parent, const QString &NewParent);
// Order of texts comparing character codes after folding a-z to upper case.
int GalleryAsciiCompare(QStringView A, QStringView B);

struct TGalleryPathLess {
    using is_transparent = void;
    bool operator()(QStringView A, QStringView B) const { return GalleryPathCompare(A, B) < 0; }
};

// One image entry.
class tGalleryItem {
public:
    tGalleryItem() = default;
    virtual ~tGalleryItem() = default;

    // Copies everything but the file comment.
    void Assign(const tGalleryItem &Src);

    // The stored preview; without one a white square of 128 (32) and false.
    bool GetLargeGlyph(QImage &Bmp) const;
    void SetLargeGlyph(const QImage &Bmp);
    bool GetSmallGlyph(QImage &Bmp) const;
    void SetSmallGlyph(const QImage &Bmp);
    bool HasGlyphs() const { return !FLargeGlyph.isNull() && !FSmallGlyph.isNull(); }

    const QString &NameImg() const { return FNameImg; }
    // A blank name (spaces and control characters only) stores the file-name
    // part of FileName instead.
    void SetNameImg(const QString &Value);

    QString SizeImg;
    QString FileName;
    QString BitsPerPixel;
    QString LenSeries;
    // Read only: the gallery files the entry under it (tTreeGallery re-keys).
    const QString &TreePath() const { return FTreePath; }
    bool Selected = false;
    bool IsImage = true;
    // The file was not there when the gallery was read.
    bool Missing = false;
    QString Comment;
    QString FileComment;

private:
    friend class tTreeGallery;
    QImage FLargeGlyph;
    QImage FSmallGlyph;
    QString FNameImg;
    QString FTreePath;
};

// One folder.
class tGalleryTreeItem {
public:
    tGalleryTreeItem(const QString &_treePath, const QString &_comment) : Comment(_comment), TreePath(_treePath) {}
    void Assign(const tGalleryTreeItem &Src)
    {
        Comment = Src.Comment;
        TreePath = Src.TreePath;
    }
    QString Comment;
    QString TreePath;
};

// One gallery: its entries (owned), its folders in the order they were
// added, two indexes and the selection of the last SelectByTreePath.
class tTreeGallery {
public:
    tTreeGallery();
    virtual ~tTreeGallery();
    tTreeGallery(const tTreeGallery &) = delete;
    tTreeGallery &operator=(const tTreeGallery &) = delete;

    // Clears entries, folders and selection; the root folder comes back
    // unless clearAll. The name returns to the default; IsModified stays.
    void Clear(bool clearAll);

    int32_t Count() const { return int32_t(FItems.size()); }
    int32_t SelCount() const { return int32_t(FSelItems.size()); }
    // Positions 0 .. Count - 1 (SelCount - 1); others throw std::out_of_range.
    tGalleryItem *Item(int32_t Index) const { return FItems.at(size_t(Index)).get(); }
    tGalleryItem *SelItem(int32_t Index) const { return FSelItems.at(size_t(Index)); }
    tGalleryItem *GetGalleryItem(int32_t Index) const { return Item(Index); }
    tGalleryItem *GetSelGalleryItem(int32_t Index) const { return SelItem(Index); }

    const QString &FileName() const { return FGlrFileName; }
    void SetFileName(const QString &Value) { FGlrFileName = Value; }
    // The file-name part of FileName without folder and extension.
    QString GalleryName() const;
    bool IsModified() const { return FIsModified; }
    void SetIsModified(bool Value) { FIsModified = Value; }
    bool IsRelativePath() const { return FIsRelativePath; }
    void SetIsRelativePath(bool Value) { FIsRelativePath = Value; }

    tOnLoadPreviewGlyps OnLoadGlyphs;
    tOnLoadFileInfo OnLoadFileInfo;

    // ---- entries ----
    // Position in the entry list of the entry filed under treePath with
    // that file name, or -1.
    int32_t IndexOf(const QString &fileName, const QString &treePath) const;
    tGalleryItem *GetItem(const QString &fileName, const QString &treePath) const;
    // The new entry, or null when the file is filed in that folder already.
    // The folder and every ancestor join the folders.
    tGalleryItem *Add(const QString &fileName, const QString &imageName, const QString &treePath);
    // Appends an entry made elsewhere; its position. Folders are not touched.
    int32_t Add(std::unique_ptr<tGalleryItem> Item);
    bool Delete(int32_t Index);
    bool Delete(const QString &fileName, const QString &treePath);
    // Refile (copy) an entry of this gallery into destTreePath; false when it
    // is not ours or the folder holds that file already.
    bool Move(tGalleryItem *srcItem, const QString &destTreePath);
    bool Copy(tGalleryItem *srcItem, const QString &destTreePath);

    // Selects the entries filed under treePath (and below it with
    // IncludeChild), in index order; their number.
    int32_t SelectByTreePath(const QString &treePath, bool IncludeChild);
    // Position in the by-folder index of the first entry of path S, or when
    // there is none the position where it would stand (the last one past the
    // end); -1 for an empty index.
    int32_t FindFirstByTreePath(const QString &S) const;
    // The by-folder index's folder keys in order (tests, checks).
    QStringList SortedTreePathKeys() const;

    // ---- folders ----
    int32_t TreePathCount() const { return int32_t(FTreeList.size()); }
    QStringList TreePaths() const;
    const QString &TreePathAt(int32_t Index) const { return FTreeList.at(size_t(Index))->TreePath; }
    tGalleryTreeItem *TreeItemAt(int32_t Index) const { return FTreeList.at(size_t(Index)).get(); }
    bool PathExists(QStringView treePath) const { return FTreeIndex.find(treePath) != FTreeIndex.end(); }
    bool PathExists(const QString &treePath) const { return PathExists(QStringView(treePath)); }
    // The folder's record, or null.
    tGalleryTreeItem *GetTreePathItem(const QString &Path) const;
    // Comment of the folder at a position; outside the list empty / ignored.
    QString GetTreeComment(int32_t Index) const;
    void SetTreeComment(int32_t Index, const QString &Value);

    // Position of the new folder, -1 when it exists. Ancestors are not added.
    int32_t AddNewTreePath(const QString &newTreePath, const QString &newComment);
    // The folder list alone: entries are refiled by the *Items operations.
    // Each refuses (false) a missing folder or a target that exists; a move
    // also refuses a new parent that is the folder itself or lies below it.
    bool MoveTreePath(const QString &movedPath, const QString &newRootPath);
    bool RenameTreePath(QString &treePath, const QString &newNodeName);
    void DeleteTreePath(const QString &delPath);

    // Folder operations with their entries.
    bool RenameTreePathItems(QString &treePath, const QString &newNodeName);
    bool MoveTreePathItems(const QString &movedPath, const QString &newRootPath);
    bool DeleteTreePathItems(const QString &delPath, bool bDelChilds);

    // Keeps only the folders that directly hold entries.
    void PackTreeNodes();
    // Makes this gallery a copy of Source with entries of its own.
    void Assign(const tTreeGallery &Source);

    // Lazy previews and the file information, through the two callbacks.
    bool LoadItemGlyphs(tGalleryItem *Item);
    bool LoadItemFileInfo(tGalleryItem *Item);

private:
    struct TFullKey {
        QString TreePath;
        QString FileName;
    };
    struct TFullLess {
        bool operator()(const TFullKey &A, const TFullKey &B) const;
    };
    using TPathIndex = std::multimap<QString, tGalleryItem *, TGalleryPathLess>;
    using TFullIndex = std::multimap<TFullKey, tGalleryItem *, TFullLess>;

    void IndexItem(tGalleryItem *Item);
    void IndexByPath(tGalleryItem *Item);
    void UnindexItem(tGalleryItem *Item);
    void ReKeyItem(tGalleryItem *Item, const QString &NewPath);
    void AppendTreePath(const QString &Path, const QString &Comment);
    void RebuildTreeIndex();
    bool RefuseFolderTarget(const QString &From, const QString &To) const;
    QString MovedPath(const QString &movedPath, const QString &newRootPath) const;
    std::vector<tGalleryItem *> ItemsOfFolder(const QString &Path) const;

    QString FGlrFileName;
    bool FIsModified = false;
    bool FIsRelativePath = false;
    std::vector<std::unique_ptr<tGalleryItem>> FItems;
    std::vector<tGalleryItem *> FSelItems;
    std::vector<std::unique_ptr<tGalleryTreeItem>> FTreeList;
    std::map<QString, tGalleryTreeItem *, TGalleryPathLess> FTreeIndex;
    TFullIndex FFullNames;
    TPathIndex FSortByTreePath;
    // The by-folder entry indexed last (the first of its folder), while it is.
    std::optional<TPathIndex::iterator> FLastByPath;
    // A folder seen listed with its ancestors, until folders go or change.
    QString FKnownFolder;
    QImage FTmpLargeGlyph;
    QImage FTmpSmallGlyph;
};

// ---- texts of the views ----
// "Name [Count]", the bare name for 0; Total is not used.
QString GalleryNodeCaption(const QString &Name, int32_t Count, int32_t Total = 0);
// A caption without its counter: the text before the last "[" with trailing
// blanks cut, when at least two characters stand before it.
QString GalleryNodeName(const QString &Caption);
// The name an entry is drawn with: without its extension unless ShowExt.
QString GalleryDrawnName(const QString &NameImg, bool ShowExt);
// The five texts of a list row: name, size, bits, count, file.
using TGalleryRowTexts = std::array<QString, 5>;
// Column sort of two rows, Param = (column + 1) x direction: names and files
// in ASCII-blind order, sizes by width then height, bits and counts as numbers.
int GalleryListCompare(const TGalleryRowTexts &A, const TGalleryRowTexts &B, int32_t Param);
// The order of the entry list: names without folder and extension; names
// ending in digits after the same (case-blind) non-empty prefix by the value
// of those digits, any others by their text without regard to case.
int GalleryItemsCompare(QStringView CaptionA, QStringView CaptionB);
// Whether a change of a comment view starting at Start is allowed while its
// first EditLockLen characters are the protected header.
inline bool GalleryCommentChangeAllowed(int32_t EditLockLen, int32_t Start)
{
    return EditLockLen <= 0 || Start >= EditLockLen;
}

// A stored comment: each byte of its rich text as two upper-case hex
// digits, packed into one 16-bit character (first digit in the low byte).
QString GalleryCommentPack(const QByteArray &Rtf);
// The rich text back; false (Rtf empty) when a unit holds no two hex digits.
bool GalleryCommentUnpack(const QString &Stored, QByteArray &Rtf);

// The default gallery name, translated.
QString GalleryNoName();
