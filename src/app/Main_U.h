#pragma once
// The main window's program-wide values, its steps of the program's run and
// the handlers of the event channels. The option values the model reads live
// in core/ProgOptions_H.h; MainUInit gives them and every value here its
// start value.
#include "core/Config_H.h"
#include "core/Img_H.h"
#include "core/ProgOptions_H.h"

#include <QtCore/QByteArray>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <vector>

class QDateTime;
class tRecentFilesList;

// The program's registry key under the current user (no trailing "\").
extern QString ProgRegKey;

// The main window's panels and controls shown. Applying a switch to a panel
// that this program does not have changes nothing but the switch.
struct TMainPanelSwitches {
    bool MagnifTool = false;
    bool HighVoltage = false;
    bool TEMMode = false;
    bool Resolution = false;
    bool WhiteBalance = false;
    bool GammaCorrectn = false;
    bool ColorBalance = false;
    bool Rule = false;
    bool ScanTool = false;
    bool RoiTool = false;
    bool RunScanTool = false;
    bool ExpTool = false;
    bool AutoExpTool = false;
    bool CorrectnTool = false;
    bool AccumulnTool = false;
    bool FFTTool = false;
    bool ConfignTool = false;
    bool NegTool = false;
    bool TimeLapse = false;
    bool BeamBlankerCtrl = false;
    bool ScriptBtnPanel = false;
};
extern TMainPanelSwitches MainPanels;

// ---- the main window's program-wide values ----
// The main form: target of the program's posted window messages (2048...).
extern QPointer<QObject> MainMsgTarget;
// The taskbar's button message; this platform has none, so it stays 0.
extern int32_t MainTaskbarMsg;
// The main form's height; other windows are placed below it.
extern int32_t MainFormHeight;
// 0 until a close was accepted, then -1.
extern int32_t MainCloseAccepted;
// The command text a second start handed over; command 3236 opens what it names.
extern QString ProgPendingCmdLine;

// The text of a hand-over record: UTF-16 (little-endian) up to its first zero
// character, never beyond the record's bytes (an odd last byte is dropped).
QString MainCopyDataText(const QByteArray &Data);

// ---- steps of the program's run that the main form calls ----
// The deferred start-up, on message 2048 (the form then clears ProgIsStarting).
void MainDeferredStartUp();
// One tick of the 10-ms main timer.
void MainTimerTick();
// The shut-down after an accepted close: timer work stopped, settings stored
// and written, program-wide objects freed.
void MainShutDown();

// The program-wide tool display defaults (scale, rulers, tool legend,
// magnifier readouts) given to the active buffer at start-up; every image
// window of the buffer then redraws its overlays.
void MainApplyImgViewDefaults();
// The Settings dialog's image-window view items are checked as the active
// buffer shows its tool buttons and panels; nothing without the dialog.
void MainSyncSettingsViewChecks();

// Saving for the close sequence, each true on success: image Index of the
// buffer through the save-as dialog, the buffer as one series file, its
// selected images each to its own file. An empty hook saves nothing (false).
extern std::function<bool(tImgBuff &Buff, int32_t Index)> MainSaveImageAsHook;
extern std::function<bool(tImgBuff &Buff)> MainSaveSeriesHook;
extern std::function<bool(tImgBuff &Buff)> MainSaveGroupHook;
// Stops and joins the panorama workers before a shut-down that ProgIsBusy
// would have refused; empty while nothing can stop them.
extern std::function<void()> MainStopWorkersHook;
// Ends the process at once with Code (a close after an accepted close).
extern void (*MainHaltHook)(int Code);

void MainUInit();
void MainUDone();

// ===========================================================================
// The running program: the handlers of the event channels, the deferred
// start-up, the main timer, the shut-down and the crash report. Main thread.

// Ids of the program-wide servers besides CommonServerID (core/Events_H.h;
// the buffer and window channels live in every buffer); -1 until
// MainRegisterServers.
extern intptr_t PanoramaServerID;
extern intptr_t FileFinderServerID;
// The user's logon name, read at the end of the deferred start-up.
extern QString MainUserLogonName;
// Set while a tick runs; the shut-down sets it for good.
extern bool MainTimerGuard;

// ---- channel handlers (client callbacks) ----
bool MainBufferEvent(intptr_t EventID, intptr_t nPrm1, intptr_t nPrm2, intptr_t nPrm3, intptr_t nPrm4,
                     double fPrm5, double fPrm6, uint32_t Ticket);
bool MainWindowEvent(intptr_t EventID, intptr_t nPrm1, intptr_t nPrm2, intptr_t nPrm3, intptr_t nPrm4,
                     double fPrm5, double fPrm6, uint32_t Ticket);
bool MainCommand(intptr_t EventID, intptr_t nPrm1, intptr_t nPrm2, intptr_t nPrm3, intptr_t nPrm4,
                 double fPrm5, double fPrm6, uint32_t Ticket);
bool MainPanoramaEvent(intptr_t EventID, intptr_t nPrm1, intptr_t nPrm2, intptr_t nPrm3, intptr_t nPrm4,
                       double fPrm5, double fPrm6, uint32_t Ticket);
bool MainFileFinderEvent(intptr_t EventID, intptr_t nPrm1, intptr_t nPrm2, intptr_t nPrm3,
                         intptr_t nPrm4, double fPrm5, double fPrm6, uint32_t Ticket);
// The servers, their masks and their one client each, the ids copied into
// "TMP" and "GLR", and the print object. A second call changes nothing.
void MainRegisterServers();

// 2112: the "<$Handy$>" item of the Buffers window's contrast box follows
// the bottom panel.
void MainContrastBoxItems(QStringList &Items, int32_t &Selected, bool PanelVisible);

// Posts command Id on the command channel.
bool MainPostCommand(int32_t Id, intptr_t nPrm1 = 0, intptr_t nPrm2 = 0, intptr_t nPrm3 = 0,
                     intptr_t nPrm4 = 0, double fPrm5 = 0, double fPrm6 = 0);
// 3026: the program keeps the caption text (MainPendingCaption) and the
// command applies it; false when the command could not be posted.
bool MainPostCaption(const QString &Caption);
extern QString MainPendingCaption;
// What the main window's caption became through 3026 (empty before).
extern QString MainCaptionText;

// ---- display-range arithmetic of the commands ----
// Brightness (3028) and contrast (3029) at position V 0..200 for display
// range Lo..Hi inside data range ZMin..ZMax: false when the new range is
// empty or turned over (the image is then left alone).
bool MainBrightnessRange(double V, double ZMin, double ZMax, double &Lo, double &Hi);
bool MainContrastRange(double V, double ZMin, double ZMax, double &Lo, double &Hi);
// 3031: 0..2^n - 1 for 1 <= n <= 53, the stored Min..Max for n <= 0 or a
// depth no double counts exactly.
void MainBitDepthRange(int32_t NumBits, double StoredMin, double StoredMax, double &Lo, double &Hi);

// ---- the command line of a second start ----
// Tokens as a command line splits them: blanks and controls separate, double
// quotes group and are removed, an empty "" is skipped.
QStringList MainSplitCmdLine(const QString &Text);
// Arguments quoted so that MainSplitCmdLine gives them back (a double quote
// inside an argument cannot be carried and is dropped).
QString MainJoinCmdLine(const QStringList &Args);
// Arguments as the program takes them: an argument that is none of the
// options ("/mon:", "/restart", "/dir:", "/file:") but names a file, as a
// file manager's "Open with" passes it, becomes "/file:" with its absolute
// path (relative to WorkDir).
QStringList MainPlainPathsAsFiles(const QStringList &Args, const QString &WorkDir);
// Keeps the text for 3236 and posts it.
void MainHandOver(const QString &CmdLine);
// Opens one file into the active buffer's active image (FILES_LIST_IS_READY:
// the list MainFilesToOpen). Empty until the image files set it.
extern std::function<bool(PImgBuffer Buff, int32_t Index, const QString &FileName)> MainOpenImageHook;
extern QStringList MainFilesToOpen;

// ---- the session marker ----
// 3235's decision, given the text of "LastStart" and whether restore data
// that new exist: the restore when AutoRestore (when present) is "True" in
// any case, else the user's answer.
struct TSessionCheck {
    bool HasLastStart = false;
    double LastStart = 0;
};
// Whether the restore data of the images are at least as new as Time, and
// the restore itself: the image files' own; tests replace them.
extern std::function<bool(double Time)> MainHasRestoreDataHook;
extern std::function<void(double Time)> MainRestoreImagesHook;
// Parses a date-time number written with either decimal separator.
bool MainParseSessionTime(const QString &Text, double &Value);

// ---- deferred start-up and main timer ----
// The backdrops through the desktop forms (none offscreen unless a monitor
// count was given); the shut-down empties them.
void MainCreateBackdrops();
void MainFreeBackdrops();
// Code that changes an image's pixels outside the windows calls this hook
// (set by the start-up to MainImgChanged): the window renders again and its
// status texts follow.
extern std::function<void(PImgBuffer Buff, int32_t Index)> MainImgChangedHook;
void MainImgChanged(PImgBuffer Buff, int32_t Index);
// After an image's display range was set: the window renders again and the
// magnifier, the range views and the list item follow. Windows show a new
// range only through this, whether or not they are active.
void MainRangeChanged(PImgBuffer Buff, int32_t Index);
// Loads a file into the active buffer's active image, for the galleries;
// set with the program-wide buffers. False when nothing was loaded.
extern std::function<bool(const QString &FileName)> MainLoadImageFileHook;
// The recent-file lists "Main" (File > Reopen, opens into the active image)
// and "ImgGallery" (the galleries' Reopen), bound to the main form's menus;
// null before the start-up made them and after the shut-down.
void MainCreateRecentLists();
void MainFreeRecentLists();
// Adds File to the recent-file list while the list exists.
void MainAddRecentFile(const QString &File);
tRecentFilesList *MainRecentFiles();
tRecentFilesList *MainRecentGalleries();
// Film mode: the image that follows Active (selected images first).
int32_t MainFilmNextIndex(PImgBuffer Buff);
// The frame period in ms: 1000 / FPS, or 1000 / 18 when 1 / FPS is below
// 1.5e-45.
double MainFilmPeriodMs(double FramesPerSecond);
// Deletes sub-folders and files of Root + "Logs/" made more than 10 whole
// days before Now.
void MainCleanLogs(const QString &Root, const QDateTime &Now);
// Whether the N windows right above the application's are all backdrops
// (Kinds: true for a backdrop, topmost first; AppPos the application's
// place or -1). Never reads outside the list.
bool MainBackdropsInPlace(const std::vector<bool> &Kinds, int32_t AppPos, int32_t N);

// ---- shut-down and settings files ----
// Writes every settings file of the table into the settings folder (the
// restore point with AsDefault). False when the folder was not writable.
bool MainStoreSettingsFiles(bool AsDefault);
// The table's writers beyond the configurations, window layout and global
// settings (panorama, gallery, database, print): empty until they exist.
extern std::vector<std::function<void(const QString &Folder, int32_t Number)>> MainExtraSettingsWriters;
// "Store Default Settings" / "Restore Default Settings".
bool MainCreateRestorePoint();
bool MainRestoreDefaults();

// ---- crash report ----
void MainCrashReport(std::exception_ptr E);
// A zip of Files (stored under their plain names, deflated) written through a
// temporary file; false when any file could not be read or the zip written.
bool MainZipFiles(const QString &ZipName, const QStringList &Files);
// Answers of the crash report's questions; tests replace them.
extern std::function<bool(const QString &ZipName)> MainAskSendReportHook;
extern std::function<bool()> MainAskRestartHook;

// ---- program-wide buffers and image printing ----
void ProgCreateBuffers();
void ProgFreeBuffers();
// Creates the print object with its 16 image fields once.
void MainCreatePrintObject();
void MainFreePrintObject();
// The field indexes of the 16 image fields, in their order.
extern std::array<int32_t, 16> MainPrintFieldIndex;
// One object of the print page: its image and the places of the snapshot.
struct TPrintSlot {
    PImgBuffer ImgBuff = nullptr;
    int32_t ImgIndex = 0;
    bool WithTools = false;
    TRect WholeRect;
    TRect ImgRect;
};
extern std::array<TPrintSlot, 6> MainPrintSlots;
// Whether a printer is installed; empty: the system is asked.
extern std::function<bool()> MainPrinterInstalledHook;
// The hook's answer, else whether the system knows a printer.
bool MainPrinterInstalled();
// The colour-balance spectra buffer (-1 none).
extern int32_t MainColorBalanceSpc;
// A display value as the fields print it: 0 decimals for a range wider
// than 100, else 5, trailing zeros cut.
QString MainPrintValueText(double V, double RangeWidth);
// Title, date, the 16 fields and the comment of image I as object K.
void MainFillPrintFields(PImgBuffer B, int32_t I, int32_t K);
// 1041: up to six images into the print preview; false when nothing went.
bool MainPrintImages(PImgBuffer B, int32_t I, int32_t Ask, int32_t Tools);
