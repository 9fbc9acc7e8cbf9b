#pragma once
// The program-wide print margins and printed items, and the print object's
// settings file of each configuration.
#include <QtCore/QString>
#include <cstdint>

class TPrintObject;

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
// Takes the program's print object's settings from FileToLoad below Root;
// false when the file or its "PrintPreview" element does not exist (the
// settings stay) or there is no print object.
bool PrintRestoreSettings(const QString &FileToLoad, const QString &Root);

// The settings file of one print object: margins, window places, every
// field's check and font, the object size decrement and the six comments,
// below Root//"PrintPreview" ("PrintPreview" the document element when Root
// is empty or the file is new).
bool PrintReadSettingsFile(TPrintObject &P, const QString &FileToLoad, const QString &Root);
// Raises the settings document's error when the file cannot be written.
void PrintWriteSettingsFile(const TPrintObject &P, const QString &FileToSave, const QString &Root);

void PrintSettingsInit();
void PrintSettingsDone();
