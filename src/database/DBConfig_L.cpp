#include "database/DBConfig_L.h"

#include <QtCore/QFileInfo>

QString DBConfigFile;

bool DBLoadConfig(const QString &FileName)
{
    DBConfigFile = FileName;
    return QFileInfo::exists(FileName);
}
