#pragma once
// The program block: start-up and end of every layer, and the services that
// lower layers reach through hooks.
#include "platform/FormatSettings.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>
#include <functional>

// Set while the program starts, until its deferred start-up has finished.
extern bool ProgIsStarting;

// Starts the core, the services and the folders of subsystems 3 and up in
// dependency order and installs the cross-layer hooks. Needs the
// application object. The program and the test environments call it once.
void ProgInit();
// Removes the hooks and ends every layer in reverse order.
void ProgDone();
// The folders of subsystems 3 and up, in dependency order (the last step of
// ProgInit, the first of ProgDone).
void ProgInitFolders();
void ProgDoneFolders();

// Handles the events waiting for the application and returns, so that long
// work on the main thread keeps the windows alive.
void ProgProcessMessages();

// Every hook through which a lower layer calls a higher one, set in one place
// (ProgInit calls it before any form exists); ProgRemoveHooks empties them.
void ProgInstallHooks();
void ProgRemoveHooks();

// The graphics driver's strings for the crash report; false without a
// context (as on the offscreen platform).
bool ProgOpenGLQuery(QString &Renderer, QString &Vendor, QString &Version, QString &Extensions);

// ---- start-up before any form exists ----
extern int32_t ProgMonitorInd; // from "/mon:", -1 when absent or no number
extern QString ProgExeFileName;
extern QString ProgExeFolder;  // ends with "/"
extern TDateTime ProgStartTime; // when the folders were ready
// Shows a start-up failure in the "Error" box; empty: nothing is shown.
extern std::function<void(const QString &Text)> ProgErrorBoxHook;

// The monitor index of the last parameter that starts with "/mon:" (-1 when
// none or no number), clamped to -1..MonitorCount.
int32_t ProgParseMonitor(const QStringList &Args, int32_t MonitorCount);
// True when the folder exists or was made with its parents; otherwise tells
// "Pictora has failed to create folder %s.".
bool ProgForceFolder(const QString &Folder);
// Whether the user may write into the existing folder; with Ask a refusal
// is told with ProgWritePermissionText.
bool ProgCanWriteFolder(const QString &Folder, bool Ask);
QString ProgWritePermissionText(const QString &Folder);

// Where the start looks: the common application-data and documents folders
// and the program file.
struct TProgStartPlaces {
    QString CommonAppData;
    QString Documents;
    QString ExeFile;
};
// Chooses, makes and checks the data, settings, log, swap and documents
// folders. 0, or the exit code of the step that failed (30, 40, 41, 50, 51,
// 60, 61).
int32_t ProgPrepareFolders(const TProgStartPlaces &Places);
// The start-up steps up to the forms: monitor, folders, global settings,
// language, configuration defaults. 0 or the exit code.
int32_t ProgStartSteps(const QStringList &Args, int32_t MonitorCount, const TProgStartPlaces &Places);

// ---- the run ----
// After the loop: after a normal end (LoopCode 0), the run counter of this
// version. Returns LoopCode.
int32_t ProgExitSteps(int32_t LoopCode);
// For a process that passed the start-up steps: the window, the deferred
// start-up message (posted once, after the window exists), the loop and the
// exit steps. Returns the exit code.
int32_t ProgRunLoop();
// The program once the application object exists: a second start ends with
// 10, then the start-up steps and the run. Returns the process exit code.
int ProgMain(const QStringList &Args);
