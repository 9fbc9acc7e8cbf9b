/*
 * Holds the plug-in table; PluginDone empties it without calling any callback.
 */
#include "services/PluginMngr_L.h"

std::vector<tPluginInfo> PluginTable;

void PluginDone() { PluginTable.clear(); }
