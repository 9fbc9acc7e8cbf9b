#pragma once
// The main window: a bar across the top of the desktop with the main menu,
// the tool panels on one or two rows and, at its right edge, the
// configuration box. It owns the 10-ms main timer, handles the program's own
// window messages (2048, 3024, 3072, 1124), the hot keys, the Window menu and
// the close sequence.
#include "core/Img_H.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QMainWindow>

#include <functional>

class QAction;
class QComboBox;
class QMenu;
class QMenuBar;
class QTimer;
class QToolButton;
class TConfigForm;

// The window registry's GUID of the main window.
inline constexpr char MainFormGUID[] = "{3924FC14-2044-4BFB-8D67-26583D8B4CF1}";

// Row height of the tool panels for the primary monitor's pixels per inch.
int32_t MainRowHeight(double Ppi);

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget *Parent = nullptr);
    ~TMainForm() override;

    // ---- components ----
    QMenuBar *MainMenu1 = nullptr;
    QWidget *pnlRows = nullptr;      // the client area: the two tool-bar rows
    QWidget *pnlMain = nullptr;      // first row
    QWidget *pnlExpSlider = nullptr; // second row, shown only when it holds panels
    QWidget *pnlRight = nullptr;
    QWidget *pnlConfigPanel = nullptr;
    QComboBox *cmbxConfig = nullptr;
    QWidget *pnlFile = nullptr;
    QToolButton *btnDatabase = nullptr;
    QTimer *Timer = nullptr;
    QMenu *ExpPopMenu = nullptr;
    QMenu *PopUpMenuHighVolt = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QMenu *ppmFFT = nullptr;

    // The tool panels in layout order (rebuilt by MainLayoutToolPanels).
    QList<QWidget *> ToolBarLine1PanelsList;
    // The forms listed in the Window menu, in menu order.
    QList<QPointer<QWidget>> FMenuWndList;

    // A menu item (or a menu's own item) by its name; null when absent.
    QAction *Item(const QString &Name) const;
    QMenu *Menu(const QString &Name) const;

    // ---- layout ----
    void MainLayoutToolPanels();
    void MainFitHeight();
    // Across the top of the primary screen's work area, placed by its frame.
    void MainPlaceBar();
    int32_t RowHeight() const { return FRowHeight; }
    void MainUpdateHardwareMenu();
    void MainCheckToolTypeMenu();
    // Buffer events 1068 and 1069: the calibration holds the magnification.
    void MainEnableMagnBox(bool Enabled);
    // Exposure list steps of the (hidden) exposure box.
    void MainExpStepDown();
    void MainExpStepUp();

    // ---- menus ----
    void MainApplyServiceView();
    void MainApplyMenuVisibility();
    void MainBuildWindowMenu();
    void MainShowNextWindow();
    void ShowAllVisibleWindows();
    void MainSetExpMenuItems(bool ListItems, bool UnitItems);
    static void MainSyncMenuItems(QMenu *Target, QMenu *Source);
    // Fills an empty Target with items that run Source's, level by level.
    void MainMirrorMenu(QMenu *Target, QMenu *Source);

    // ---- messages and keys ----
    void MainOnProgMessage(int64_t WParam);
    // A hand-over record from another process (the sender's window id first).
    void MainOnCopyData(int64_t Sender, const QByteArray &Data);
    // The hot keys of a key press; true when one applied.
    bool MainHotKey(int Key, Qt::KeyboardModifiers Mods);
    // Runs Proc on the main thread when the event loop reaches it.
    static bool MainPostCall(std::function<void()> Proc);

    // ---- configurations ----
    void ChangeActCfg(int32_t BoxIndex);
    void MainShowConfigPanel(int32_t iCfg);
    // Folds the configuration panel away when it is shown.
    void MainCollapseConfigPanel();
    // Shows or hides the configuration box (the switch "Configurations").
    void MainSetConfigPanelVisible(bool Visible, bool Relayout);
    // The check of Hardware > TWAIN > "Show source".
    void MainMarkTwainItem(bool On);

    // ---- close ----
    // The close sequence; true when the window may close.
    bool MainCloseQuery();
    // The close sequence with nobody to answer (the desktop stops the
    // program): no message box shows, what the close stores is stored. While
    // the start-up or a work holds the close off it is tried again, for a few
    // seconds at most.
    void MainStopUnattended();

protected:
    bool event(QEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;
    void showEvent(QShowEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void moveEvent(QMoveEvent *Event) override;

private:
    // Image windows and the Buffers window start below this window's frame.
    void PlaceBelowBar();
    void CreatePanels();
    void CreateMenus();
    // Alt + a letter opens each menu of the bar.
    void SetMenuMnemonics();
    void CreateMeasureMenu(QMenu *M);
    void FillLanguageMenu();
    void PlaceRows();
    QAction *AddItem(QMenu *M, const char *Name, const char *Caption,
                     std::function<void()> OnClick = {}, const QKeySequence &Key = {});
    QMenu *AddMenu(QMenu *Parent, const char *Name, const char *Caption);
    QAction *AddSeparator(QMenu *M, const char *Name = nullptr);
    void SetShown(const char *Name, bool Shown);
    static bool HasShownItem(const QMenu *M);
    void ShowMenuIfItems(const char *Name);
    void ApplyMeasureItems();
    void GalleryMenuPopup();
    void BufferMenuPopup();
    void ScaleMenuPopup();
    void LanguageClick(QAction *A);
    void WindowMenuItemClick(QWidget *Form);
    bool SaveScannedImages(tImgBuff &B);
    int32_t FStopTries = 0;

    int32_t FRowHeight = 44;
    QWidget *FFilePanel = nullptr;
    const QEvent *FLastKeyEvent = nullptr;
    int FLastKey = 0;
    Qt::KeyboardModifiers FLastMods;
    QPointer<QWidget> FLastKeyWidget;
};

// How FFT images follow the scan: 0 "Handy", 1 "Live".
extern int32_t FftViewMode;

// The one main form; null before the program creates it and after it is gone.
extern QPointer<TMainForm> MainForm;

// Gallery slot i (0..3) for the Gallery menu: false when its window is not
// visible; else its file name and entry count. Empty: no gallery windows.
extern std::function<bool(int32_t Slot, QString &Name, int32_t &Count)> MainGallerySlotHook;
// The Buffers window's image-list popup, filled as for a right click (showing
// the Buffers window first); empty or null: the Buffer menu is left alone.
extern std::function<QMenu *()> MainBuffersPopupHook;
// Opens the Settings dialog with all groups; empty until that dialog exists.
extern std::function<void()> MainShowSettingsHook;
// Checks or unchecks "Configurations" in the Settings dialog's main-view list.
extern std::function<void(bool Checked)> MainConfigPanelViewHook;
// Starts the program again (the restart after a close); tests replace it.
extern std::function<bool(const QString &Program, const QStringList &Args)> MainStartDetachedHook;
