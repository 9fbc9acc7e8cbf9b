#pragma once
// The open galleries of the program: up to four slots, each one gallery
// (a tGalleryManager) with its window, addressed as (Number 0..3, Kind 0..1);
// and the gallery image buffer "GLR", whose image Number shows the entry
// chosen in gallery Number. Every operation first checks its slot and does
// nothing (false, null, "" or -1) for an invalid or empty one.
#include "gallery/ImgTreeGallery_H.h"

#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <functional>

class QWidget;
class tGalleryManager;
class tRecentFilesList;

// The window GUIDs, one per Number.
extern const std::array<const char *, GalleryNumberCount> GalleryWndGUIDs;

// Empties the slots and makes "GLR": one image of 512 x 512, item type 2.
void GalleryInit();
// Frees every slot (each modified gallery offered for saving), then "GLR".
void GalleryDoneAll();

bool GalleryGetManager(int32_t Number, int32_t Kind, tGalleryManager *&Manager);
bool GalleryGetForm(int32_t Number, int32_t Kind, QWidget *&Form);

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
// The layout file of the active configuration (of the atlas when AsAtlas).
QString GalleryLayoutFile(bool AsAtlas);

// The recent gallery files shared by the windows and the main menu; empty
// until the program sets it.
extern std::function<tRecentFilesList *()> GalleryRecentFilesHook;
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
// Saves under FileName, or under a name asked for when it is empty (a
// chosen name stores full paths); true when written.
bool GallerySave(int32_t Number, int32_t Kind, const QString &FileName);
// Asks for a gallery file and reads it into the slot.
bool GalleryAskOpen(int32_t Number, int32_t Kind);
// The file-name questions of Save As and Open; tests replace them. An
// empty answer is a cancel.
extern std::function<QString(const QString &Folder)> GalleryAskSaveNameHook;
extern std::function<QString(const QString &Folder)> GalleryAskOpenNameHook;

// Layouts and comments: each answers false and changes nothing until its
// code exists.
bool GalleryLoadLayout(const QString &FileName, int32_t Number, int32_t Kind);
bool GalleryCommentAskStore(int32_t Number, int32_t Kind);
// The two loaders given to every gallery.
bool GalleryLoadPreviewGlyps(const QString &FileName, QImage &LargeGlyph, QImage &SmallGlyph, int32_t LargeGlyphSize,
                             int32_t SmallGlyphSize, tGlrFileInfo &GlrFInfo);
bool GalleryLoadFileInfo(const QString &FileName, int32_t &nSeriesLen, int32_t &nImgWidth, int32_t &nImgHeight,
                         int32_t &nBitsPerPixel);
