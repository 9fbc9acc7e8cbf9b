#pragma once
// Program-wide settings of the image database that exist before its window:
// the type images are saved in when they go into the database and the days
// after which a backup is suggested. Main thread only.
#include <QtCore/QString>

#include <array>
#include <cstdint>

// Index 0..3 into DefaultSaveTypeNames.
extern int32_t DefaultSaveType;   // 1
extern int32_t BackupPromptDays;  // 30
// Marked texts, translated when shown.
inline const std::array<const char *, 4> DefaultSaveTypeNames = {
    "<$TIFF Monochrome( 8-bits)$>", "<$TIFF Monochrome(16-bits)$>", "<$TIFF Monochrome(32-bits)$>",
    "<$TIFF Monochrome(64-bits)$>"};

// The start values.
void DBSettingsInit();
