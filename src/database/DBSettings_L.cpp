/*
 * Holds two database settings and puts both back to their start values.
 */
#include "database/DBSettings_L.h"

int32_t DefaultSaveType = 1;
int32_t BackupPromptDays = 30;

void DBSettingsInit()
{
    DefaultSaveType = 1;
    BackupPromptDays = 30;
}
