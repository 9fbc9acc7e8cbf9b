#pragma once
// The database window's settings file.
#include <QtCore/QString>

// The settings file last asked for ("" none).
extern QString DBConfigFile;
// Reads the database window settings from FileName; false when it does not
// exist (the settings stay).
bool DBLoadConfig(const QString &FileName);
