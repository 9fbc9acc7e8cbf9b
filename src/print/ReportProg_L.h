#pragma once
// The separate report program: started from the program's own folder and fed
// through the clipboard. Its window cannot be reached from here, so no
// message gets to it.
#include <QtCore/QString>
#include <cstdint>
#include <functional>

inline const char *const ReportProgExeName = "ReportVo.EXE";
inline const char *const ReportProgTitle = "ReportVo";
// The message the text window sends after copying its text: the first user
// message number and 10.
constexpr int32_t ReportProgMessage = 1024 + 10;

// The folder the program is looked for in (ending with "/"); the start-up
// sets it to the program's own folder. Empty: nothing is started.
extern std::function<QString()> ReportProgFolderHook;

// Starts the report program; true once it runs.
bool ReportProgStart();
// The same; hWnd stays 0, no window being reachable.
bool ReportProgStartEx(intptr_t &hWnd);
// Starts the program; the message cannot be posted to it, so false.
bool ReportProgPostMessage(int32_t Msg, intptr_t WParam, intptr_t LParam);
