#pragma once
// The table of plug-ins. Nothing fills or reads it yet.
#include <QtCore/QString>

#include <functional>
#include <vector>

using tPluginFunc = std::function<void(bool ShowMsg)>;

struct tPluginInfo {
    QString PluginName;
    tPluginFunc LoadCallBack;
    tPluginFunc UnLoadCallBack;
    tPluginFunc HideCallBack;
    bool IsLoaded = false;
};

extern std::vector<tPluginInfo> PluginTable;
void PluginDone();
