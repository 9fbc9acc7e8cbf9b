#include "print/PrintSettings_L.h"

#include <QtCore/QFileInfo>

TPrintSettings PrintSettings;
QString PrintSettingsFile;

bool PrintRestoreSettings(const QString &FileToLoad, const QString &Root)
{
    Q_UNUSED(Root);
    PrintSettingsFile = FileToLoad;
    return QFileInfo::exists(FileToLoad);
}

void PrintSettingsInit()
{
    PrintSettings = TPrintSettings();
    PrintSettingsFile.clear();
}

void PrintSettingsDone()
{
    PrintSettingsInit();
}
