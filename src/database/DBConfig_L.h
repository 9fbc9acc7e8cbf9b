#pragma once
// The database window's settings file ("Database.xml"): the variables of
// DataBaseCfg_L and DBSettings_L, and the window's layout while it exists.
#include <QtCore/QString>

#include <cstdint>
#include <functional>

// What the file takes from the window when it is written.
struct TDbWindowState {
    bool Visible = false;
    int32_t Left = -1, Top = -1, Width = -1, Height = -1;
    int32_t TreeWidth = -1;
    bool PanelVisible = true;
    int32_t PanelHeight = -1;
    bool ListVisible = true;
    // The details list's height when both lists show, else the remembered one.
    int32_t ListHeight = -1;
    bool AttachedDocsVisible = true;
};

// The window as the settings file sees it; set while the window exists.
class IDbConfigWindow {
public:
    virtual ~IDbConfigWindow() = default;
    virtual TDbWindowState CurrentState() const = 0;
    virtual void SetBounds(int32_t Left, int32_t Top, int32_t Width, int32_t Height) = 0;
    // The view variables onto the panels.
    virtual void ApplyViewConfig() = 0;
    // The folder tree sorted again and the selected folder shown again.
    virtual void SortingChanged() = 0;
};
extern IDbConfigWindow *DBConfigWindow;
// Creates the window when needed and shows it (the window's module).
extern std::function<void()> DBShowFormHook;

// The settings file last asked for ("" none).
extern QString DBConfigFile;
// Reads the settings from FileName; false when it is missing or has no
// "Database" root (the settings stay). A value that is no number or Boolean
// keeps what it was; the rest is still read.
bool DBLoadConfig(const QString &FileName);
// Writes the whole file while the window exists; otherwise only DefType and
// PromptDays are set in an existing file. Raises EPictoraError when the file
// cannot be written.
void DBSaveConfig(const QString &FileName);
// The sort state back into DBConfigFileName (while the window exists);
// false when nothing was written.
bool DBSaveSorting();
