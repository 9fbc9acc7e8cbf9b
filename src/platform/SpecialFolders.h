#pragma once
// Stand-in for the shell's special folders. When PICTORA_ROOT is set, every
// folder lives below it, so tests and CI never touch the real home folder.
#include <QtCore/QString>

enum class TSpecialFolder {
    CommonAppData, // machine-wide program data
    Documents,     // the user's documents
    AppData,       // the user's own program data
    Config,        // where the registry stand-in keeps its file
    Runtime,       // sockets and other per-session files
    Temp,
    Pictures,      // the user's pictures (the home folder when the desktop names none)
};

// The folder's absolute path, ending with "/". Created when missing.
QString PlatGetSpecialFolder(TSpecialFolder Folder);
// The folder of the running program, ending with "/".
QString PlatProgramFolder();
