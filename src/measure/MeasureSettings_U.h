#pragma once
// The Measurement settings window's procedures (the form is
// MeasureSettings_F): which parameters the reports take and the report
// options, and the consistency step after a configuration was applied.
#include <QtCore/QString>
#include <functional>

class QWidget;

inline const char *const MeasureSettingsGUID = "{250717E9-56B2-4860-A309-7E7947B50040}";

// Refreshes the Measurement window's pages after the settings changed; empty
// while there is no such window.
extern std::function<void()> MeasureWindowRefreshHook;

// Creates the window (registered under its GUID, placed as stored) when
// needed, and shows it.
void MeasureShowSettings();
void MeasureHideSettings();
void MeasureSettingsSetTopmost(bool OnTop);
bool MeasureSettingsExists();
// The creator the window registry calls.
QWidget *MeasureSettingsCreate();
// Refills the window from the parameter table; nothing without the window.
void MeasureRefreshSettings();
// Takes the window's marks and options into the table and refreshes the
// Measurement window.
void MeasureApplySettings();
// After a configuration was applied: every row follows the summary's
// selection (all selected when none is), the window shows it, and it is
// applied.
void MeasureCheckSummaryParams();

// Module start (registers the creator) and end (frees the window).
void MeasureSettingsInit();
void MeasureSettingsDone();
