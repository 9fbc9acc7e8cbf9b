#pragma once
// The open galleries of the program: up to four slots, each one gallery
// (a tGalleryManager) with its window, addressed as (Number 0..3, Kind 0..1);
// and the gallery image buffer "GLR", whose image Number shows the entry
// chosen in gallery Number. Every operation first checks its slot and does
// nothing (false, null, "" or -1) for an invalid or empty one.
#include "core/Img_H.h"
#include "gallery/ImgTreeGallery_H.h"

#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVector>

#include <array>
#include <cstdint>
#include <functional>

class QWidget;
class tGalleryManager;
class TImgTreeGalleryForm;
class tRecentFilesList;
class TXMLConfig;
class QUrl;
struct tSaveImgInfo;

// The window GUIDs, one per Number.
extern const std::array<const char *, GalleryNumberCount> GalleryWndGUIDs;

// Empties the slots and makes "GLR": one image of 512 x 512, item type 2.
void GalleryInit();
// Frees every slot (each modified gallery offered for saving), then "GLR".
void GalleryDoneAll();

bool GalleryGetManager(int32_t Number, int32_t Kind, tGalleryManager *&Manager);
bool GalleryGetForm(int32_t Number, int32_t Kind, QWidget *&Form);
// The gallery window of the slot, or null.
TImgTreeGalleryForm *GalleryFormOf(int32_t Number, int32_t Kind);

// The Gallery menu's "New" (Open false) and "Open": the Number used, or -1.
int32_t GalleryNewOrOpen(int32_t Kind, bool Open);
// Opens a gallery file into a slot of Kind 0; true when it was read.
bool GalleryOpenFile(const QString &FileName, bool AsAtlas);

void GalleryCreateWnd(int32_t Number, int32_t Kind);
void GalleryShowWnd(int32_t Number, int32_t Kind);
void GalleryFocusWnd(int32_t Number, int32_t Kind);
bool GalleryIsWndVisible(int32_t Number, int32_t Kind);
// Empties the gallery after asking to save a modified one; false (nothing
// cleared) when the user chose to save and the save failed.
bool GalleryClear(int32_t Number, int32_t Kind);
void GalleryFree(int32_t Number, int32_t Kind);

int32_t GalleryGetActive();
void GallerySetActive(int32_t Number);
int32_t GalleryGetCount(int32_t Number, int32_t Kind);
QString GalleryGetFullFileName(int32_t Number, int32_t Kind);
// The part of the file name after the last "\", "/" or ":".
QString GalleryGetFileName(int32_t Number, int32_t Kind);
// True for an invalid or empty slot.
bool GalleryIsReadOnly(int32_t Number, int32_t Kind);
void GallerySetAtlasMode(int32_t Number, int32_t Kind, bool Value);
bool GalleryGetAtlasMode(int32_t Number, int32_t Kind);
void GalleryApplyAtlasMode(int32_t Number, int32_t Kind);
// 0 large icons, 3 details.
void GallerySetViewStyle(int32_t Number, int32_t Kind, int32_t Style);
void GallerySetTreeVisible(int32_t Number, int32_t Kind, bool Visible);
void GallerySetCommentVisible(int32_t Number, int32_t Kind, bool Visible);
void GallerySetShowExt(int32_t Number, int32_t Kind, bool Show);

// The galleries folder: the documents folder + "Gallery/".
QString GalleriesFolder();
// The layout file of configuration CfgIndex, -1 the active one (of the atlas
// when AsAtlas).
QString GalleryLayoutFile(bool AsAtlas, int32_t CfgIndex = -1);

// The recent gallery files shared by the windows and the main menu; empty
// until the program sets it.
extern std::function<tRecentFilesList *()> GalleryRecentFilesHook;
// A gallery file on top of the list: by its name when it lies in the
// galleries folder, else with its folder.
void GalleryAddRecent(const QString &FileName);

// ---- gallery files ----
// Writes the slot's gallery to FileName (empty: its own file). On success
// the gallery is named after the file and no longer modified; a failed
// write shows the error box, returns false and keeps it modified.
bool GalleryWriteFile(int32_t Number, int32_t Kind, const QString &FileName, bool Relative);
// Replaces the slot's gallery by a gallery file (a bare name lies in the
// galleries folder). A file that is missing is refused silently, one that
// cannot be read with the error box; either way the gallery stays as it was.
bool GalleryReadFile(int32_t Number, int32_t Kind, const QString &FileName, bool AsAtlas);
// Adds the images of a file list to the folder selected in the slot's tree.
bool GalleryLoadOldFile(int32_t Number, int32_t Kind, const QString &FileName);
// A name without a folder names a file of the galleries folder.
QString GalleryResolveFileName(const QString &FileName);
// Saves to FileName when that file exists, else under a name asked for (a
// chosen name stores full paths); true when written. A failed write changes
// neither the gallery's name nor its path storage.
bool GallerySave(int32_t Number, int32_t Kind, const QString &FileName);
// Asks for a gallery file and reads it into the slot, after the slot's
// gallery was closed (offered for saving); true when read.
bool GalleryAskOpen(int32_t Number, int32_t Kind);
// The gallery dialog on Folder with the two preview handlers, for saving or
// opening: the chosen file's full path, empty when cancelled.
QString GalleryAskNameInDialog(const QString &Folder, bool Save);
// The file-name questions of Save As and Open: the gallery dialog on the
// galleries folder; tests replace them. Empty is a cancel.
extern std::function<QString(const QString &Folder)> GalleryAskSaveNameHook;
extern std::function<QString(const QString &Folder)> GalleryAskOpenNameHook;

// The gallery dialog's handlers: the details and image list of a gallery
// file, and the preview of one image (own TIFF previews only for ".TIF" and
// ".TIFF" as written). Both do nothing without the dialog.
bool GalleryPreviewFile(const QString &FileName);
bool GalleryPreviewImage(const QString &FileName);
// The date format of the details: the short date, the time and, on a
// 12-hour clock, "AM/PM".
QString GalleryPreviewDateFormat(bool TwelveHour);
// Whether the locale shows a 12-hour clock; tests replace it.
extern std::function<bool()> GalleryTwelveHourHook;

// ---- export ----
// Writes a copy of the gallery to FileName whose images are copies in
// "Images/" beside it (numbered sub-folders 1, 2 ... for names met before;
// with KeepFolders one folder per gallery folder), referred to by relative
// paths. The gallery itself does not change. False, told, when a copy or
// the file could not be written (no gallery file is written after a failed
// copy).
bool GalleryExportFile(int32_t Number, int32_t Kind, const QString &FileName, bool KeepFolders);
// Asks for the target and exports; false when cancelled or failed.
bool GalleryAskExport(int32_t Number, int32_t Kind, const QString &FileName);
// The export's file question (galleries folder, gallery name); tests replace
// it. Empty is a cancel.
extern std::function<QString(const QString &Folder, const QString &Name)> GalleryAskExportNameHook;

// ---- the layout file ("GlrConfig_%d.xml") ----
// Writes the layout of every open gallery window of Kind 0 and of the "GLR"
// image windows into FileName; other nodes of an existing file stay. Throws
// the settings document's error when it cannot be saved.
void GallerySaveLayout(const QString &FileName);
// Number -1: each node "Glr_" + n from gallery n; else every node from that
// one gallery.
void GalleryWriteLayoutFile(const QString &FileName, int32_t Kind, int32_t Number);
// Applies the file's node of Number to the slot's window, kept on the
// screens. False (nothing changed) without the file or its root.
bool GalleryLoadLayout(const QString &FileName, int32_t Number, int32_t Kind);
// Applies the file's "Wnd" + Number to the "GLR" image window of Number.
bool GalleryLoadGlrWndLayout(const QString &FileName, int32_t Number, int32_t Kind);
// The node-level halves on an open settings document.
void GalleryWriteLayout(TXMLConfig &Cfg, const QString &Path, int32_t Number, int32_t Kind);
void GalleryReadLayout(const TXMLConfig &Cfg, const QString &Path, int32_t Number, int32_t Kind);
void GalleryWriteGlrWndLayout(TXMLConfig &Cfg, const QString &RootPath);
void GalleryReadGlrWndLayout(const TXMLConfig &Cfg, const QString &RootPath, int32_t Number, int32_t Kind);
// Every open gallery window and its "GLR" window take the layout of
// configuration CfgIndex (an atlas its own file).
void GalleryApplyLayouts(int32_t CfgIndex);

// ---- adding and removing images ----
// The extensions (upper case, no dot) of the image open filter lists.
QStringList GallerySupportedExts();
// A file whose extension is one of those exactly (any case).
bool GalleryIsSupportedFile(const QString &FileName);
// The gallery folder of a file lying in Dir, found below the disk folder
// Folder: only the leading folder text is taken away. NameTaken puts
// Folder's own files at the top; otherwise Folder's name is the first level.
// Below Prefix when one is given.
QString GalleryFolderTreePath(const QString &Folder, const QString &Dir, bool NameTaken, const QString &Prefix);
// Whether an image name can name a file inside a folder: not empty, no "/",
// not "." or "..".
bool GalleryNameIsFileName(const QString &Name);

// Files into a gallery folder; the gallery is not copied into.
void GalleryAddFile(int32_t Number, int32_t Kind, const QString &FileName, const QString &ImageName,
                    const QString &TreePath, const QString &FileComment, bool SelectPath);
// A disk folder's supported files (and its sub-folders' with Recurse); an
// empty unnamed gallery takes the folder's name when RenameNew.
void GalleryAddFolder(int32_t Number, int32_t Kind, const QString &Folder, const QString &TreePathPrefix,
                      bool Recurse, bool RenameNew);
// The image open dialog's files into TreePath.
void GalleryAddImagesDlg(int32_t Number, int32_t Kind, const QString &TreePath);
// The active image of the current buffer, with WithSelected its marked ones.
void GalleryAddActiveImages(int32_t Number, int32_t Kind, bool WithSelected);
void GalleryAddBufferImages(int32_t Number, int32_t Kind, PImgBuffer Buffer, bool WithSelected);
// Dropped images of one buffer into TreePath; unsaved ones are saved first.
void GalleryAddDroppedImages(int32_t Number, int32_t Kind, PImgBuffer Buffer, const QVector<int32_t> &Indexes,
                             const QString &TreePath);
// A dropped text: image references go into the drop target's folder (the
// selected one without a target). False, as every drop handler.
bool GalleryDropText(int32_t Number, int32_t Kind, const QString &Text);
// ---- drag and drop ----
// The drag text of a gallery folder, and the folder of such a text (only
// with the prefix at its first character).
QString GalleryNodeDragText(const QString &TreePath);
bool GalleryParseNodeDragText(const QString &Text, QString &TreePath);
bool GalleryFolderDragRunning();
// The drop target's answer while dragging over the window at the screen
// point Global: 1 for a read-only gallery or an empty slot, else 0; the
// tree's node under the point is marked as the drop target.
int32_t GalleryDragOver(int32_t Number, int32_t Kind, Qt::KeyboardModifiers Keys, QPoint Global);
// A dropped folder text: the folder moves under the marked node, only in
// the window whose tree it was dragged from; the mark goes.
void GalleryMoveDroppedFolder(int32_t Number, int32_t Kind, const QString &Dragged);
// A dropped file list (Global the drop's screen point): entries dragged
// from this window's list move (copied with Ctrl) to the marked or selected
// folder; other files and disk folders are added. Over the tree without a
// marked node nothing is added. False, as every drop handler.
bool GalleryDropFiles(int32_t Number, int32_t Kind, const QStringList &Names, QPoint Global);
// Mouse moves of the list and the tree: past the drag distance with the
// left button the selected entries (the selected folder with its text) are
// dragged. True when a drag ran.
bool GalleryListDragStart(int32_t Number, int32_t Kind, Qt::MouseButtons Buttons, QPoint Pos, bool &Dragging,
                          QPoint &StartPos);
bool GalleryTreeDragStart(int32_t Number, int32_t Kind, Qt::MouseButtons Buttons, QPoint Pos, QPoint &StartPos);
// Runs the desktop's drag (DragRun); tests deliver the drop from it.
class TDataObject;
class TDropSource;
extern std::function<Qt::DropAction(QObject *Source, const TDataObject &Data, TDropSource &Src)> GalleryDragRunHook;

// Removes the selected entries; with Ctrl and Shift held their files are
// deleted from the disk after a question naming them, and an entry whose
// file could not be deleted stays (the failures are told).
void GalleryRemoveSelected(int32_t Number, int32_t Kind);

// The questions of adding; tests replace them. Empty answers cancel.
// The open dialog's files.
extern std::function<QStringList(const QString &Filter)> GalleryAskImagesHook;
// The save dialog for one image: true when it was saved (Info.FileNameImg
// then names the file).
extern std::function<bool(PImgBuffer Buffer, int32_t Index, tSaveImgInfo &Info)> GallerySaveImageAsHook;
// Folder and format for several images: false when cancelled.
extern std::function<bool(int32_t &Filter, int32_t &Quality, int32_t &Last, QString &Folder, QString &Ext)>
    GalleryAskSaveFormatHook;

// ---- what the window shows ----
void GalleryFillTree(int32_t Number, int32_t Kind);
// TreePath '' stands for the selected folder: counters recounted, the list
// shows the folder's entries.
void GallerySelectPath(int32_t Number, int32_t Kind, const QString &TreePath);
QString GallerySelectedPath(int32_t Number, int32_t Kind);
// The file of list item Index when that item is selected, else ''.
QString GalleryItemFileName(int32_t Number, int32_t Kind, int32_t Index);
bool GalleryItemIsImage(int32_t Number, int32_t Kind, int32_t Index);
// The selected folder node; the entry of the list's selected focused item.
class QTreeWidgetItem;
class tGalleryItem;
QTreeWidgetItem *GallerySelectedNode(int32_t Number, int32_t Kind);
tGalleryItem *GallerySelectedEntry(int32_t Number, int32_t Kind);
// Status panels and caption, then the entry's information.
void GalleryUpdateStatus(int32_t Number, int32_t Kind);
// The entry's file into the image information window (when it exists) and
// its long comment under the gallery's comment; the window's rows read-only.
void GalleryShowItemInfo(int32_t Number, int32_t Kind, const tGalleryItem *Item);
// "Show Info": the information window shows the focused image entry.
void GalleryShowActiveInfo(int32_t Number, int32_t Kind);
// "Image Finder": the finder's results come into this gallery.
void GalleryShowFinder(int32_t Number, int32_t Kind);
void GalleryRefresh(int32_t Number, int32_t Kind);
// Opens FileName into the first unlocked image of Buffer from its active one
// on (a new 64 x 64 image at the end when all are locked); with PrepareNext
// the image after it becomes active (made when needed). The image loaded, or
// -1 when nothing was.
int32_t GalleryBufferLoadFile(PImgBuffer Buffer, const QString &FileName, bool PrepareNext);
// The selected list item Index (-1: the focused one) into "GLR" beside
// gallery Number, its window made, placed and shown. True when loaded.
bool GalleryLoadToGlr(int32_t Number, int32_t Kind, int32_t Index);
// The desktop shows the folder of the selected item Index, or opens its file
// with the file's handler; a file the desktop would run is refused.
bool GalleryExploreItem(int32_t Number, int32_t Kind, int32_t Index);
bool GalleryOpenItem(int32_t Number, int32_t Kind, int32_t Index);
// Hands a URL to the desktop; tests replace it.
extern std::function<bool(const QUrl &Url)> GalleryOpenUrlHook;

// ---- comments ----
// Refills the comment views for the chosen folder or entry.
void GalleryShowComment(int32_t Number, int32_t Kind);
// Begins editing the comment of the selected entry (or, after the tree was
// used, of the selected folder).
void GalleryCommentEdit(int32_t Number, int32_t Kind);
// Stores the edited comment into its entry or folder, found again by its
// paths; false (edit running) when it is gone or the text cannot be made.
bool GalleryCommentSave(int32_t Number, int32_t Kind);
void GalleryCommentCancel(int32_t Number, int32_t Kind);
bool GalleryCommentIsEditing(int32_t Number, int32_t Kind);
// The edited text differs from what it was when the edit began.
bool GalleryCommentIsChanged(int32_t Number, int32_t Kind);
// The stored form of the edited comment without its header and trailing
// breaks and spaces; "" for no text.
bool GalleryCommentGetText(int32_t Number, int32_t Kind, QString &Text);
// Before the chosen entry or folder changes: a changed comment is stored
// after a question, an unchanged one given up. True.
bool GalleryCommentAskStore(int32_t Number, int32_t Kind);
// The two loaders given to every gallery.
bool GalleryLoadPreviewGlyps(const QString &FileName, QImage &LargeGlyph, QImage &SmallGlyph, int32_t LargeGlyphSize,
                             int32_t SmallGlyphSize, tGlrFileInfo &GlrFInfo);
bool GalleryLoadFileInfo(const QString &FileName, int32_t &nSeriesLen, int32_t &nImgWidth, int32_t &nImgHeight,
                         int32_t &nBitsPerPixel);
