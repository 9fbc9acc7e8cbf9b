#pragma once
// The program-wide print margins and printed items, and the print object's
// settings file of each configuration.
#include <QtCore/QString>
#include <cstdint>

struct TPrintSettings {
    int32_t LeftMargin = 0;
    int32_t RightMargin = 0;
    int32_t TopMargin = 0;
    int32_t BottomMargin = 0;
    bool Title = true;
    bool DateTime = true;
    bool CommInfo = true;
    bool SpecInfo = true;
    bool SpecInfo2 = true;
    bool Comments = true;
};
extern TPrintSettings PrintSettings;

// The settings file the print object was last asked for ("" none).
extern QString PrintSettingsFile;
// Takes the print object's settings from FileToLoad below Root; false when
// the file does not exist (the settings stay).
bool PrintRestoreSettings(const QString &FileToLoad, const QString &Root);

void PrintSettingsInit();
void PrintSettingsDone();
