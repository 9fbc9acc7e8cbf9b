#pragma once
// The global settings file "Pictora.xml": the configuration list's length,
// names and active index, file-dialog state, the display defaults of new
// buffers, the graph-viewer configurations, the language, the font-height
// correction, the tool colours and user icons, and values only carried from
// one run to the next. Main thread only.
#include "core/ProgOptions_H.h"
#include "core/Type_H.h"

#include <QtCore/QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct TImageList;
class TPrmInspect;
class TXMLConfig;

inline constexpr char SettingsFileName[] = "Pictora.xml";
// Most configurations the file may ask for; a larger count is cut to it.
inline constexpr int32_t CfgCountMax = 256;
// Most entries taken from one list of the file (buffers, sizes, colours, icons).
inline constexpr int32_t SettingsListMax = 4096;

// The configured dictionary language; empty before the file is read, which
// counts as "English".
extern QString ProgLanguage;
// The user's configuration icons (24 x 24); empty in a program without the
// shared resources. Set by the program block.
extern std::function<TImageList *()> SettingsUserIconsHook;

// Reads Folder + "Pictora.xml" (Folder ends with "/") into the program-wide
// values. False, nothing changed, when there is no file or no "Pictora" root.
// Never applies a configuration: the count and names are set, the active
// index clamped, and applying is left to the caller. A second read in one
// run replaces the lists it fills and sets the font-height correction to the
// stored value.
bool SettingsLoad(const QString &Folder);
// The same for a loaded document.
bool SettingsReadDocument(const TXMLConfig &Doc);
// The four graph window configurations of "GraphViewer", each value kept
// when absent and held within its range.
void SettingsReadGraphViewers(const TXMLConfig &Doc);
// Rebuilds Folder + "Pictora.xml" from the program-wide values, the previous
// file kept as its backup. Raises the settings document's save error.
void SettingsSave(const QString &Folder);

// ---- updates of the settings folder's file at exit ----
// Each update needs an existing, writable "Pictora.xml" that parses with the
// root "Pictora"; anything else is left untouched. Saving raises the
// document's error.

// Watch lists: the default image name and the language; the scale-bar and
// tool-legend settings of the active buffer. Made only when the settings
// folder is writable; a second tool watch raises "Tool parameters inspector
// already started!".
extern std::unique_ptr<TPrmInspect> ImgBuffDefaultsWatcher;
extern std::unique_ptr<TPrmInspect> ToolPropsWatcher;
void SettingsWatchImgBuffDefaults();
void SettingsWatchToolProps();
// The translated texts of the changed tool properties, each once, joined by ", ".
QString SettingsChangedToolProps();
// Write the watched values when any changed (the tool properties after the
// user agrees) and discard the watch list.
void SettingsSaveImgBuffDefaults();
void SettingsSaveToolProps();
// Puts the active configuration and the file-dialog values into the file of Folder.
void SettingsSaveFileDlg(const QString &Folder);

void SettingsUInit();
void SettingsUDone();
