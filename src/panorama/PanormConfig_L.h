#pragma once
// The panorama settings file of each configuration.
#include <QtCore/QString>

// The settings file last asked for ("" none).
extern QString PanormConfigFile;
// Reads the panorama settings from FileName when it exists; false (the
// settings stay) when it does not.
bool PanormLoadConfig(const QString &FileName);
