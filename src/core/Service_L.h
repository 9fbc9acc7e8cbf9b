#pragma once
// System services of the program: start-up of the service library, file
// searches, ruler ticks and nice values, command-line and date-time texts.
#include "platform/FormatSettings.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>
#include <functional>

// Sets the program-wide values the library owns (the long time format
// "hh:nn:ss:zzz", so every time text carries milliseconds).
void ServiceInit();

// ---------------------------------------------------------------------------
// File search. All run on the calling thread and append to the list; none
// clears it. Folder paths end with "/" where the searches build them. Entries
// of each folder are taken in name order, case-insensitive.

// Called for each file found; answering false stops the search.
using TSvcFindCallback = std::function<bool(int32_t Index, const QString &Folder)>;

// The platform's file-mask matching: case-insensitive, "*" and "?" wildcards;
// a mask ending in ".*" also matches names without a dot ("*.*" matches every
// name) and one ending in "." matches only names without a dot.
bool SvcMatchesFileMask(const QString &Name, const QString &Mask);

// Every file below Folder as full paths, depth first; symbolic links (to files
// or folders) are skipped. False for a null list or a missing folder.
bool SvcFindFilesRecursive(const QString &Folder, QStringList *List);

// The files matching the file-name part of PathMask ("*.*" when it has none)
// in its folder, as paths relative to that folder. With Recurse, files of
// sub-folders (not followed through links) come before those of the folder
// holding them. Callback gets the running index from 0 and the folder being
// searched. False when the callback stopped the search.
bool SvcFindFilesByMask(const QString &PathMask, QStringList &List, bool Recurse,
                        const TSvcFindCallback &Callback = {});

// The files of the folder of FileName matching any mask of Masks (every file
// when Masks is null or empty), as paths relative to that folder or, with
// FullPath, as full paths. Callback gets the count of files found so far
// (from 1) and the path found. Linked folders are followed, each folder at
// most once. False when the callback stopped the search.
bool SvcFindFilesByMasks(const QString &FileName, const QStringList *Masks, QStringList *List,
                         bool Recurse, const TSvcFindCallback &Callback = {},
                         bool FullPath = false);

// ---------------------------------------------------------------------------
// Ruler ticks and nice values.

// The Index-th tick (from 0) above Min on a grid of 1, 2 or 5 units of a power
// of ten chosen from the width of the range. False when Min >= Max or the
// range is not finite.
bool SvcRulerTick(double Min, double Max, int32_t Index, double &Tick);

// How many consecutive ticks from Index 0 lie strictly between Min and Max.
int32_t SvcRulerTickCount(double Min, double Max);

// The nearest value to X among a power of ten, the next one, their halves and
// 2.5 times the power (1 for X < 1).
int64_t SvcNiceValue(int64_t X);

// ---------------------------------------------------------------------------
// Texts.

// Splits the next parameter off a zero-terminated command line: leading blanks,
// control characters and empty "" pairs are skipped, double quotes group text
// with blanks and are dropped. Returns the position just after the parameter.
const char16_t *SvcNextParam(const char16_t *Text, QString &Param);

// The date (short date format) and the time (long time format) of DateTime,
// or of the current moment when DateTime is 0, as ANSI texts.
void SvcDateTimeToStrs(TDateTime DateTime, QByteArray &DateText, QByteArray &TimeText);
