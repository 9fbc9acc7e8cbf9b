#pragma once
// The catalogue's commands as the window runs them: opening, adding files,
// buffer images and spectra, deleting. Questions and messages go through
// DbCmdHooks, which the window fills; an empty hook falls back to the
// program's message boxes.
#include "core/Img_H.h"
#include "database/DataBase_L.h"

#include <QtCore/QStringList>

#include <cstdint>
#include <functional>

struct TDbCmdHooks {
    // An error box; true when confirmed.
    std::function<bool(const QStringList &Lines, const QString &Details)> Error;
    // A yes/no question; true for yes.
    std::function<bool(const QStringList &Lines)> Confirm;
    // Several items of a buffer: true adds them as one series.
    std::function<bool(int32_t Count, bool Spectra)> AskSeries;
    // A batch of Count items shows Done; false cancels the batch. Count 0 ends it.
    std::function<bool(int32_t Done, int32_t Count)> Progress;
    // The user fields to delete: Fields lists them all; true with the
    // chosen ones left in it.
    std::function<bool(QStringList &Fields)> ChooseFields;
};
extern TDbCmdHooks DbCmdHooks;
// The error hook, or the program's box when it is empty.
bool DbCmdError(const QStringList &Lines, const QString &Details = {});

// FoldersTable's user fields (the columns besides the fixed six), in table
// order; empty when no catalogue is open.
QStringList DbUserFieldNames(const TDataBase &Db);

// A new empty catalogue at Chosen (".db" added when it has another or no
// extension); an existing file is refused with a message, never replaced.
// The catalogue's path, empty when none was made.
QString DbNewCatalogueCommand(const QString &Chosen);

// Opens Path in Db; on failure the box "Can not open database file" with the
// path and the reason (none when the password was not given).
bool DbOpenCommand(TDataBase &Db, const QString &Path);
// Stores the files in the folder as one batch; names the files that could
// not be stored.
bool DbAddFilesCommand(TDataBase &Db, int32_t FolderID, const QStringList &Files);
// Asks, then deletes the folder with everything under it.
bool DbDeleteFolderCommand(TDataBase &Db, int32_t FolderID, const QString &Caption);
// Asks, then deletes the files (each id once; Name is what the question
// shows for a single file). KeepStored leaves the stored copies.
bool DbDeleteFilesCommand(TDataBase &Db, const std::vector<int32_t> &IDs, const QString &Name, bool KeepStored);

// Writes image Index of Buff (AsSeries: the buffer's selected images as one
// series named after it) into the folder's directory under a free name and
// catalogues it; false when writing or cataloguing failed (nothing stays).
bool SaveBufferImageToFolder(TDataBase &Db, int32_t FolderID, PImgBuffer Buff, int32_t Index, bool AsSeries);
// The same for a spectrum (AsSeries: the package's selected spectra in one file).
bool SaveSpectrumToFolder(TDataBase &Db, int32_t FolderID, int32_t Handle, int32_t Package, int32_t Spectrum,
                          bool AsSeries);
// Files dropped on the file list: each stored in the folder in its own
// command, so that Cancel (offered from 2 names) keeps what was added
// before; false when the drop is refused (read-only, no folder, no name).
bool DbDropFiles(TDataBase &Db, int32_t FolderID, const QStringList &Files);
// Text dropped on the file list: a reference to images of a buffer (written
// one by one, empty ones skipped, or as one series of exactly those images,
// named after the first) or to spectra of a package; false when the drop is
// refused (read-only, no folder, neither reference).
bool DbDropText(TDataBase &Db, int32_t FolderID, const QString &Text);
// Files dropped on the documents list: attached to the file; false when refused.
bool DbDropAttachFiles(TDataBase &Db, int32_t FileID, const QStringList &Files);

// Image from Buffer: the active image, or the selected non-empty images one by
// one or as one series.
bool DbInsertBufferImages(TDataBase &Db, int32_t FolderID, PImgBuffer Buff);
// Spectra From Buffer on the graph buffer's active package.
bool DbInsertBufferSpectra(TDataBase &Db, int32_t FolderID);
