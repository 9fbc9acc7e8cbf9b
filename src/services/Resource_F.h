#pragma once
// The shared resources of the program's forms: glyph image lists that many
// windows draw from. One program-wide instance, made on first use and kept
// until the program ends.
#include "services/ScaleFormUtils_L.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <functional>

class QFileDialog;
class QLabel;
class QPushButton;
class QIcon;
class TOpenDialogVo;
class TSaveDialogVo;

// What the folder browser lets the user choose; only ShowPath (the status line
// with the shortened path) and OnlyFileSystem change anything here, as every
// item of the browser is a folder of the file system.
enum class TBrowseInfoFlags { OnlyComputers, OnlyPrinters, OnlyDomains, OnlyAncestors, OnlyFileSystem, ShowPath };
using TBrowseInfoFlagSet = uint32_t;
constexpr TBrowseInfoFlagSet BrowseFlag(TBrowseInfoFlags F) { return 1u << static_cast<int>(F); }

// Shortens Path to at most MaxL characters: the root, "...", and as many of
// the last levels as fit. Both "\\" and "/" delimit levels.
QString MakeDisplayPath(const QString &Path, int32_t MaxL);

// The program's folder browser: a New Folder button, a preselected folder, a
// status line with the shortened path of the selection and a log line for
// every chosen folder.
class TFolderDialog : public QObject {
public:
    explicit TFolderDialog(QObject *AOwner = nullptr);

    // The browser while it is open.
    QPointer<QFileDialog> FDialogHandle;
    QPointer<QPushButton> FNewFolderHandle;
    QPointer<QLabel> FStatusLabel;
    QString FLabelCaption;
    QPointer<QWidget> FParentHandle;
    QString FFolder;
    QString FSelectedFolder;
    TBrowseInfoFlagSet FFlags = BrowseFlag(TBrowseInfoFlags::ShowPath);
    bool FNewFolderVisible = true;
    bool FNewFolderEnabled = true;
    QString FNewFolderCaption;
    int32_t FNewFolderWidth = 100;
    bool FValidPath = true;
    std::function<void(TFolderDialog *, QFileDialog *)> FOnInitialized;
    std::function<void(TFolderDialog *, QFileDialog *, const QString &)> FOnSelectionChanged;

    QString Folder() const { return FFolder; }
    void SetFolder(const QString &Value) { FFolder = Value; }
    QString SelectedFolder() const { return FSelectedFolder; }
    // Selects Path in the open browser.
    void SetSelectedFolder(const QString &Path);
    void SetNewFolderVisible(bool Value);
    void SetNewFolderEnabled(bool Value);
    // Width at 96 pixels per inch; 100 when not positive.
    void SetNewFolderWidth(int32_t Value);
    int32_t NewFolderWidth() const { return FNewFolderWidth; }
    void SetNewFolderCaption(const QString &Value);
    QString NewFolderCaption() const { return FNewFolderCaption; }
    void SetFlags(TBrowseInfoFlagSet Value) { FFlags = Value; }
    QFileDialog *DialogHandle() const { return FDialogHandle; }
    QPushButton *NewFolderHandle() const { return FNewFolderHandle; }
    void Loaded();

    // Runs the browser; true when a folder was chosen (it is then Folder).
    bool Execute();
    // Asks for a name and makes the folder (all missing levels) inside the
    // selected one, which it then becomes.
    void NewFolderClick();

private:
    void SelectionChanged(const QString &Path);
    void UpdateNewFolderButton();
};

// Positions in ilBufferIconsList16.
enum : int32_t {
    BufIconNoData = 0,
    BufIconColour = 1,
    BufIconMono = 2,
    BufIconFFT = 3,
    BufIconCentred = 4,
    BufIconOwnTools = 5,
    BufIconCount = 6,
};

// Positions in ilOutlineGlyphList24 and ilOutlineGlyphListWnd24; the icons
// they show are named in Glyphs.tsv.
enum : int32_t {
    GlyphCfgAdd = 0,
    GlyphCfgDelete = 1,
    GlyphSettingsShow = 2,
    GlyphSettingsHide = 3,
    GlyphCfgStore = 4,
    GlyphDatabase = 5,
    GlyphSaveImage = 28,
    GlyphOpenImage = 30,
    GlyphPrint = 31,
    GlyphLockImage = 33,
    GlyphClearImage = 34,
    GlyphFilmOff = 38,
    GlyphFilmOn = 39,
    GlyphExchange = 93,
    GlyphCopy = 36,
    GlyphSpreadsheet = 51,
    GlyphWordProcessor = 52,
    GlyphWordPad = 53,
    GlyphTextEditor = 54,
};
enum : int32_t {
    GlyphWndInfo = 0,
    GlyphWndMagnifier = 1,
    GlyphWndKeepInside = 2,
    GlyphWndUndo = 3,
    GlyphWndRedo = 4,
    GlyphWndIndexes = 5,
    GlyphWndZoomOut = 6,
    GlyphWndZoomIn = 7,
    GlyphWndCursor = 8,
    GlyphWndToolsList = 9,
    // The tool-type buttons of image windows from here, in their bar's order.
    GlyphWndToolTypeFirst = 10,
    GlyphWndAddToolColor = 25,
    GlyphWndIndexesOff = 26,
};

class TResourceModule : public QObject {
public:
    explicit TResourceModule(QObject *Owner = nullptr);
    ~TResourceModule() override;

    // 16 x 16 state glyphs of the images in a buffer list, in the order of
    // the BufIcon positions; grown by the screen's density where forms are
    // scaled.
    TImageList ilBufferIconsList16;
    // Glyph lists of tool bars, menus and buffer lists; those Glyphs.tsv
    // names are filled from the icons the build took from the icon theme.
    TImageList GlyphList16, GlyphList20, GlyphListCfg, GlyphList29, GlyphListPeak, ilBuffer,
        ilBuffer100, GlyphList29Disabled, ilOutlineGlyphList32, ilOutlineGlyphList24,
        GlyphListCfg24, ilOutlineGlyphListWnd24, ilOutlineGlyphListDisabled24,
        ilBufferIconList24;
    // Images of GlyphListCfg24 before the user's own icons were appended.
    int32_t FInitCfgImgNum = 0;
    int32_t InitCfgImgNum() const { return FInitCfgImgNum; }
    TFolderDialog *FolderDialog = nullptr;
    TOpenDialogVo *OpenDialogVo = nullptr;
    TSaveDialogVo *SaveDialogVo = nullptr;

    // Puts GlyphListCfg24 back to its own icons followed by the user's.
    void ResetGlyphCfg();

    // Only where forms are scaled.
    TScaleMonitor *FScaleMonitor = nullptr;

    void DataModuleCreate();
    void DataModuleDestroy();
};

// The shared colour dialog (Qt's own, not the desktop's): preset with Color
// (0x00BBGGRR); true with the choice in Color on OK.
bool ResColorDialogExecute(uint32_t &Color);

// Configuration icons (24 x 24) the user added; appended to GlyphListCfg24.
extern TImageList *CfgUserGlyphs;

// The program's one instance; null until ResourceModuleNeeded makes it.
extern TResourceModule *ResourceModule;
// ResourceModule, made first when it is null.
TResourceModule *ResourceModuleNeeded();
// Frees ResourceModule (program end, tests).
void ResourceModuleDone();
// Fills List (its size set) with the icons Glyphs.tsv names for ListName; a
// position the table leaves out stays transparent.
void GlyphListLoad(const char *ListName, TImageList &List);
// Image Index of List as an icon; none outside the list or for a position
// the table leaves out.
QIcon GlyphListIcon(const TImageList &List, int32_t Index);
