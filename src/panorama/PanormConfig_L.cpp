#include "panorama/PanormConfig_L.h"

#include <QtCore/QFileInfo>

QString PanormConfigFile;

bool PanormLoadConfig(const QString &FileName)
{
    PanormConfigFile = FileName;
    return QFileInfo::exists(FileName);
}
