// Swap files and the swap pool: data blocks of arrays without open sessions
// are written to files in ArrSwapFolder and dropped from memory when tracked
// memory runs short, and read back by the next session. A pool of known files
// ("SwapPool.xml") lets later arrays, and later runs, reuse files of fitting size.
#include "core/Array_L.h"

#include "core/CritSect_L.h"
#include "core/Errors_L.h"
#include "core/File_L.h"
#include "core/Format_L.h"
#include "core/Memory_L.h"
#include "core/String_L.h"
#include "core/XmlDepth_L.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtCore/QtEndian>
#include <QtXml/QDomDocument>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

// Called by ArrSwapOutOldest after a block has been written and its file closed, but before the
// block is freed. At that moment nFileID is set and the data is still in memory.
TArrSwapInfoHook ArrSwapInfoHook;
// Serves two limits: the number of daily history items ArrSwapNoteUse keeps for a file, and the
// age in days past which ArrSwapPoolPurge deletes an unused file.
int32_t ArrSwapKeepDays = 7;
// Modification time of the pool file as found by ArrSwapPoolLoad. It stays 0 until a load finds
// one, so ArrSwapPoolSave is then free to write.
TDateTime ArrSwapPoolFileTime = 0;
// Handles ordered by last access, oldest first. ArrSortSwapCandidates rebuilds the list from
// nothing on each call, so it is only a snapshot.
std::vector<int32_t> ArrSwapCandidates;
// Guards ArrSwapPool. ArrSwapPickFile holds it while calling ArrSwapPoolFind and ArrSwapPoolSave,
// which take it again, so the same thread must be able to enter it twice.
int32_t ArrSwapPickLock = -1;
// Held while a data block is copied to or from its file, so that one block transfer runs at a
// time.
std::recursive_mutex ArrSwapFileLock;

namespace {

// A TDateTime counts days, so a millisecond is one 86400000th of 1.0.
constexpr double OneMs = 1.0 / 86400000.0;

QByteArray ArrPathBytes(const QString &Path) { return QFile::encodeName(Path); }

// Swap files hold image data of the user: nobody else may read them.
void ArrMakePrivate(const QString &Path) { ::chmod(ArrPathBytes(Path).constData(), 0600); }

// The swap folder exists (created private to the user when missing).
bool ArrSwapEnsureFolder()
{
    // An empty ArrSwapFolder means that no folder has been set; without this check the file names
    // would resolve against the working directory.
    if (ArrSwapFolder.isEmpty())
        return false;
    // A folder that already exists keeps its permissions; only one made here is set to 0700.
    if (QFileInfo(ArrSwapFolder).isDir())
        return true;
    if (!QDir().mkpath(ArrSwapFolder))
        return false;
    ::chmod(ArrPathBytes(ArrSwapFolder).constData(), 0700);
    return true;
}

// A name that stays inside the swap folder: names come from callers and from
// "SwapPool.xml", and the purge deletes and truncates by them.
bool ArrSwapNameIsSafe(const QString &Name)
{
    return !Name.isEmpty() && !Name.contains(QChar('/')) && !Name.contains(QChar(0)) &&
           Name != QLatin1String(".") && Name != QLatin1String("..");
}

// Free bytes for an unprivileged user on the swap folder's file system; the
// creation itself reports failure when the folder cannot be examined.
uint64_t ArrSwapFreeSpace()
{
    struct statvfs S {};
    if (::statvfs(ArrPathBytes(ArrSwapFolder).constData(), &S) != 0)
        return ~uint64_t(0);
    // f_bavail counts blocks of f_frsize bytes. Both are widened before the multiplication so that
    // a large disk cannot overflow a 32-bit product.
    return uint64_t(S.f_bavail) * uint64_t(S.f_frsize);
}

// Layout: signature in bytes 0 to 7, then LenX at 8, LenY at 12 and the item type at 16, each four
// bytes in little-endian order whatever the host. The data block starts at ArrSwapHeaderSize.
void ArrSwapMakeHeader(uint8_t (&Hdr)[ArrSwapHeaderSize], int32_t LenX, int32_t LenY, int32_t ItemType)
{
    std::memcpy(Hdr, ArrSwapSignature, 8);
    qToLittleEndian<qint32>(LenX, Hdr + 8);
    qToLittleEndian<qint32>(LenY, Hdr + 12);
    qToLittleEndian<qint32>(ItemType, Hdr + 16);
}

// A generated name that neither the pool nor the folder knows yet; picks in
// the same millisecond (or under a fixed clock) move on by a millisecond.
QString ArrSwapUniqueName(TDateTime Now)
{
    // The name has a resolution of one millisecond, so each step gives a new one. A million steps
    // cover about 17 minutes; if all those names are taken the result is empty, and
    // ArrSwapPickFile then returns -1.
    for (int i = 0; i < 1000000; ++i, Now += OneMs) {
        const QString Name = ArrSwapMakeName(Now);
        if (ArrSwapPoolFind(Name) < 0 && !QFileInfo::exists(ArrSwapFolder + Name))
            return Name;
    }
    return QString();
}

// The whole part of a TDateTime is the day: 45000.2 and 45000.9 are the same day, 45001.0 is the
// next.
bool ArrSameDay(TDateTime A, TDateTime B) { return std::floor(A) == std::floor(B); }

// Keeps one history item per day, holding the largest data size of that day and the time of the
// last use. ArrSwapPoolPurge reads the last item for the file's age and all sizes for its length.
void ArrSwapNoteUse(tSwapFileInfo &E, int64_t DataSize, TDateTime Now)
{
    std::vector<tSwapHistoryItem> &Hst = E.FileHistory;
    if (Hst.empty()) {
        Hst.push_back({0, Now});
    } else if (!ArrSameDay(Hst.back().dDateTime, Now)) {
        // At most ArrSwapKeepDays items: the oldest make room.
        const size_t Keep = size_t(std::max(ArrSwapKeepDays, 1));
        // Room is made before the new item goes in: with a limit of 7 and seven items, one is
        // erased and the push makes seven again. Keep is at least 1, so a limit of 0 or less still
        // leaves today's item.
        while (!Hst.empty() && Hst.size() >= Keep)
            Hst.erase(Hst.begin());
        Hst.push_back({0, Now});
    }
    // A new item starts at size 0 and so takes DataSize at once; a smaller use later on the same
    // day does not lower the value.
    if (Hst.back().nMaxDataSize < DataSize)
        Hst.back().nMaxDataSize = DataSize;
    Hst.back().dDateTime = Now;
}

QString ArrSwapPoolPath() { return ArrSwapFolder + QLatin1String(ArrSwapPoolFileName); }

QString ArrSwapEntryName(int32_t FileID)
{
    // The name is returned as a copy made under the lock, because another pick may grow the vector
    // and move its entries. An index of -1 or beyond the pool gives an empty string, which callers
    // treat as failure.
    TCritSectGuard Guard(ArrSwapPickLock);
    if (FileID < 0 || size_t(FileID) >= ArrSwapPool.size())
        return QString();
    return ArrSwapPool[size_t(FileID)].stName;
}

} // namespace

// ---- data blocks ------------------------------------------------------------------

bool ArrAllocData(int32_t Handle, uint64_t Size, bool Zeroed)
{
    TArrayHeader *H = ArrHeaderOf(Handle);
    if (!H)
        return false;
    // Overwriting a pointer that is still set would lose the old block, so this counts as a
    // caller's error and raises instead of returning false.
    if (H->pArrData)
        throw EPictoraError(ArrErrNonEmptyPointer);
    const auto New = Zeroed ? MemNewZeroed : MemNew;
    void *P = nullptr;
    bool Ok = New(P, Size);
    // One retry after other arrays have been swapped out. This array cannot be among them, since
    // its pArrData is still null and candidates need a block in memory.
    if (!Ok && ArrSwapOutOldest(Size))
        Ok = New(P, Size);
    if (Ok) {
        H->pArrData = P;
        // Stays false after the block is swapped out. ArrSetCanBeSwapped relies on this: no block
        // but not empty means that the data is only in the file.
        H->bIsEmpty = false;
    }
    return Ok;
}

bool ArrFreeData(int32_t Handle)
{
    TArrayHeader *H = ArrHeaderOf(Handle);
    if (!H)
        return false;
    // bIsEmpty is left as it is, so an array whose block was dropped after a swap-out still counts
    // as having data.
    return MemFree(H->pArrData);
}

// ---- swap-out ---------------------------------------------------------------------

void ArrSortSwapCandidates()
{
    ArrSwapCandidates.clear();
    const int32_t Len = ArrTableLength;
    for (int32_t i = 0; i < Len; ++i) {
        // An array with an open session is left out because its user may be working on the block.
        // One without a block has nothing to give back.
        const TArrayHeader *H = ArrTable.Find(i);
        if (H && H->bUsed && H->bCanBeSwapped && H->pArrData && !H->AnySessionOpened())
            ArrSwapCandidates.push_back(i);
    }
    // Stable, so arrays with the same access time stay in handle order.
    std::stable_sort(ArrSwapCandidates.begin(), ArrSwapCandidates.end(), [](int32_t A, int32_t B) {
        return ArrTable.Find(A)->LastAccessTime < ArrTable.Find(B)->LastAccessTime;
    });
}

// Drops blocks, least recently used first, until MemGetAvailable reports at least Needed bytes.
// False means the candidates ran out first; blocks dropped up to then stay dropped.
bool ArrSwapOutOldest(uint64_t Needed)
{
    // No session opens or closes while arrays are being dropped.
    TCritSectGuard Guard(ArrSessionLock);
    ArrSortSwapCandidates();
    // The loop walks a copy because the hook below may allocate array data, which can come back
    // into this function and rebuild the shared list.
    const std::vector<int32_t> Candidates = ArrSwapCandidates;
    for (const int32_t h : Candidates) {
        TArrayHeader &H = *ArrTable.Find(h);
        // Data without a current disk copy is written first; an array that has
        // no file at all has no disk copy either.
        if (H.WasModified || H.nFileID == -1) {
            try {
                if (!ArrSwapOpenFile(h))
                    continue;
            } catch (const std::exception &) {
                // No disk space or no file for this array is no reason to stop: a later candidate
                // may already have a current disk copy and need no writing.
                continue;
            }
            // After a failed write the block in memory is the only good copy, so it is kept and
            // the next candidate is tried.
            if (!ArrSwapWrite(h)) {
                ArrSwapCloseFile(h);
                continue;
            }
            ArrSwapCloseFile(h);
            if (ArrSwapInfoHook)
                ArrSwapInfoHook(h, H.wTag, H.lTag);
        }
        // Reached either after a successful write or directly, when the array was unmodified and
        // had a file, in which case the disk copy is already current.
        ArrFreeData(h);
        if (MemGetAvailable() >= Needed)
            return true;
    }
    return false;
}

// ---- picking a file -------------------------------------------------------------------

QString ArrSwapMakeName(TDateTime Now)
{
    const QDateTime DT = PlatDateTimeToQt(Now);
    const QDate D = DT.date();
    const QTime T = DT.time();
    // Two digits each for year, month, day, hour, minute and second and three for milliseconds: 15
    // digits. The prefix matters too, as ArrSwapPickFile offers only names containing it to arrays
    // without a preferred name.
    return QStringLiteral("SWAP_") +
           QString::asprintf("%02d%02d%02d%02d%02d%02d%03d", D.year() % 100, D.month(), D.day(), T.hour(),
                             T.minute(), T.second(), T.msec()) +
           QLatin1String(ArrSwapExt);
}

// Reserves a pool file for one array and returns its index in ArrSwapPool, which the caller keeps
// as nFileID. A usable preferred name is matched by name alone; otherwise the closest fit among
// free generated files is taken, or a new file is made. Returns -1 on failure, but throws when the
// disk lacks space.
int32_t ArrSwapPickFile(int32_t LenX, int32_t LenY, int32_t LenZ, int32_t ItemType, const QString &PrefName,
                        int32_t ItemSize)
{
    TCritSectGuard Guard(ArrSwapPickLock);
    // A positive ItemSize takes precedence over the size of the type. Lengths below 1 count as 1:
    // 512 by 512 by 0 items of 2 bytes need 524288 bytes plus the header.
    const int64_t Size = ItemSize > 0 ? ItemSize : TypeGetSize(ItemType);
    // Every plane counts: the whole block goes into the file.
    const int64_t Needed =
        ArrCheckedSize(std::max(LenX, 1), std::max(LenY, 1), std::max(LenZ, 1), Size) + ArrSwapHeaderSize;

    // An unusable preferred name is not an error; the array is then served like one without a
    // name.
    QString Pref = ArrSwapNameIsSafe(PrefName) ? PrefName : QString();
    // A file that a live array holds is never shared: a second array of the
    // same preferred name gets a pool file of its own.
    for (const tSwapFileInfo &E : ArrSwapPool)
        if (!Pref.isEmpty() && E.bUsed && E.stName.compare(Pref, Qt::CaseInsensitive) == 0) {
            Pref.clear();
            break;
        }

    int32_t Chosen = -1;
    int64_t ChosenDiff = 0;
    for (size_t i = 0; i < ArrSwapPool.size(); ++i) {
        const tSwapFileInfo &E = ArrSwapPool[i];
        if (E.bUsed)
            continue;
        if (!Pref.isEmpty()) {
            if (E.stName.compare(Pref, Qt::CaseInsensitive) == 0) {
                Chosen = int32_t(i);
                break;
            }
        } else if (E.stName.contains(QLatin1String("SWAP_"))) {
            // Best fit: with 1000 bytes needed and files of 900, 1600 and 1200, the first is too
            // small, the second is taken with 600 spare, and the third replaces it with 200 spare.
            // An exact fit ends the search.
            const int64_t Diff = FileSizeOfName(ArrSwapFolder + E.stName) - Needed;
            if (Diff == 0) {
                Chosen = int32_t(i);
                break;
            }
            if (Diff > 0 && (Chosen < 0 || Diff < ChosenDiff)) {
                Chosen = int32_t(i);
                ChosenDiff = Diff;
            }
        }
    }
    // The choice is checked once more, since a match by name was made without looking at the size.
    // A generated file with more than 1.5 times the needed size to spare is left for a larger
    // array: for 1000 bytes, a file of 2500 is still used and one of 2600 is not. A named file is
    // kept however large it is.
    if (Chosen >= 0) {
        const QString Path = ArrSwapFolder + ArrSwapPool[size_t(Chosen)].stName;
        const int64_t Diff = FileSizeOfName(Path) - Needed;
        if (Diff < 0)
            FileDelete(Path); // too small or missing: made anew below
        else if (Pref.isEmpty() && double(Diff) / double(Needed) > 1.5)
            Chosen = -1;
    }
    bool Appended = false;
    if (Chosen < 0) {
        tSwapFileInfo E;
        E.stName = Pref.isEmpty() ? ArrSwapUniqueName(PlatNow()) : Pref;
        if (E.stName.isEmpty())
            return -1;
        ArrSwapPool.push_back(E);
        Chosen = int32_t(ArrSwapPool.size()) - 1;
        Appended = true;
    }
    // Undoes only an entry added by this call, which is still the last one because the lock is
    // held. A reused entry stays in the pool after a failure, so the indexes held by other arrays
    // do not move.
    const auto DropAppended = [&] {
        if (Appended)
            ArrSwapPool.pop_back();
    };

    uint8_t Hdr[ArrSwapHeaderSize];
    ArrSwapMakeHeader(Hdr, LenX, LenY, ItemType);
    const QString Path = ArrSwapFolder + ArrSwapPool[size_t(Chosen)].stName;
    bool Ok = false;
    THandle F = FileInvalidHandle;
    if (FilePresent(Path)) {
        // An existing file keeps its length (and its data, for a restore).
        if (FileOpenRW(Path, F)) {
            Ok = FileWriteBlockAt(0, ArrSwapHeaderSize, Hdr, F);
            // The close stands first in the expression so that it also runs after a failed write;
            // the same order is used for a new file below.
            Ok = FileCloseHandle(F) && Ok;
        }
    } else {
        if (!ArrSwapEnsureFolder()) {
            DropAppended();
            return -1;
        }
        // Checked before the file is created, so a full disk leaves nothing behind. The exception
        // passes through ArrSwapOpenFile to its caller.
        if (ArrSwapFreeSpace() < uint64_t(Needed)) {
            DropAppended();
            throw EPictoraError(ArrErrNoDiskSpace);
        }
        if (FileCreateRW(Path, F)) {
            // Permissions are narrowed while the file is still empty, before any image data can
            // reach it.
            ArrMakePrivate(Path);
            const uint8_t Zero = 0;
            Ok = FileWriteBlockAt(0, ArrSwapHeaderSize, Hdr, F);
            // The full length at once, so that the data never finds the disk full.
            if (Ok && Needed > ArrSwapHeaderSize)
                Ok = FileWriteBlockAt(uint64_t(Needed - 1), 1, &Zero, F);
            Ok = FileCloseHandle(F) && Ok;
            if (!Ok)
                FileDelete(Path);
        }
    }
    if (!Ok) {
        DropAppended();
        return -1;
    }
    // The reference is taken only here, after the push_back that may have moved the entries. The
    // entry is marked as used only once its file is ready.
    tSwapFileInfo &E = ArrSwapPool[size_t(Chosen)];
    E.bUsed = true;
    // The history holds the data size without the header; ArrSwapPoolPurge adds the header back
    // when it sets the file length.
    ArrSwapNoteUse(E, Needed - ArrSwapHeaderSize, PlatNow());
    // The result is ignored on purpose of the pick: the file is usable in this run even when the
    // pool list cannot be saved.
    ArrSwapPoolSave();
    return Chosen;
}

// ---- one array's file ---------------------------------------------------------------

bool ArrSwapOpenFile(int32_t Handle)
{
    TArrayHeader *H = ArrHeaderOf(Handle);
    if (!H)
        return false;
    if (H->FileOpened)
        return true;
    if (!ArrSwapEnsureFolder())
        return false;
    // The first open picks a file; later opens reuse the same index until ArrSwapForgetFile clears
    // it, so the data is found again where it was written.
    if (H->nFileID == -1) {
        const int32_t Id =
            ArrSwapPickFile(H->nLenX, H->nLenY, H->nLenZ, H->ArrType, H->PrefNameFile, H->nArrItemSize);
        // Failing to get a file raises, while the other failures here return false. Callers
        // therefore need both a catch and a check of the result.
        if (Id == -1)
            throw EPictoraError(ArrErrNoCacheFile);
        H->nFileID = Id;
    }
    const QString Name = ArrSwapEntryName(H->nFileID);
    if (Name.isEmpty())
        return false;
    THandle F = FileInvalidHandle;
    H->FileOpened = FileOpenRW(ArrSwapFolder + Name, F);
    H->hArrFile = H->FileOpened ? F : -1;
    return H->FileOpened;
}

bool ArrSwapCloseFile(int32_t Handle)
{
    TArrayHeader *H = ArrHeaderOf(Handle);
    if (!H)
        return false;
    // Closing a file that is not open succeeds, so clean-up paths can call this without checking
    // first.
    if (!H->FileOpened)
        return true;
    if (!FileCloseHandle(H->hArrFile))
        return false;
    H->hArrFile = -1;
    H->FileOpened = false;
    return true;
}

bool ArrSwapWrite(int32_t Handle)
{
    TArrayHeader *H = ArrHeaderOf(Handle);
    if (!H || !H->FileOpened || !H->pArrData)
        return false;
    std::lock_guard<std::recursive_mutex> Lock(ArrSwapFileLock);
    const int64_t Size = ArrCalcDataSize(Handle);
    if (!FileWriteBlockAt(ArrSwapHeaderSize, uint64_t(Size), H->pArrData, H->hArrFile))
        return false;
    // Cleared only after the whole block was written. From then on ArrSwapOutOldest may drop the
    // block without writing it again.
    H->WasModified = false;
    return true;
}

bool ArrSwapRead(int32_t Handle)
{
    TArrayHeader *H = ArrHeaderOf(Handle);
    // The block must already be allocated with ArrAllocData, and the file opened; this only fills
    // the memory.
    if (!H || !H->FileOpened || !H->pArrData)
        return false;
    std::lock_guard<std::recursive_mutex> Lock(ArrSwapFileLock);
    const int64_t Size = ArrCalcDataSize(Handle);
    if (!FileReadBlockAt(ArrSwapHeaderSize, uint64_t(Size), H->pArrData, H->hArrFile))
        return false;
    // Memory and file now hold the same data, so another swap-out needs no write unless the array
    // is changed.
    H->WasModified = false;
    return true;
}

// Gives the array's file back to the pool. The swap file and its history stay, so ArrSwapPickFile
// can hand it to another array, but the array can no longer read its data from there.
void ArrSwapForgetFile(int32_t Handle)
{
    TArrayHeader *H = ArrHeaderOf(Handle);
    if (!H)
        return;
    ArrSwapCloseFile(Handle);
    const int32_t Id = H->nFileID;
    H->nFileID = -1;
    if (Id < 0)
        return;
    TCritSectGuard Guard(ArrSwapPickLock);
    if (size_t(Id) >= ArrSwapPool.size())
        return;
    tSwapFileInfo &E = ArrSwapPool[size_t(Id)];
    E.bUsed = false;
    // The side file described this array's data, which the file no longer holds.
    if (!ArrSwapFolder.isEmpty() && !E.stName.isEmpty())
        QFile::remove(ArrSwapFolder + E.stName + QLatin1String(".AINFO"));
}

// ---- swap policy of one array -------------------------------------------------------

bool ArrSetCanBeSwapped(int32_t Handle, bool Value)
{
    // ArrSwapOutOldest takes the same lock, so no block can be dropped between the checks and the
    // change of the flag.
    TCritSectGuard Guard(ArrSessionLock);
    TArrayHeader *H = ArrHeaderOf(Handle);
    if (!H)
        return false;
    if (Value && !H->bCanBeSwapped) {
        // Make the disk copy current; when no file can be had, the next
        // swap-out tries again.
        if (H->pArrData) {
            try {
                if (ArrSwapOpenFile(Handle)) {
                    ArrSwapWrite(Handle);
                    ArrSwapCloseFile(Handle);
                }
            } catch (const std::exception &) {
            }
        }
    } else if (!Value && H->bCanBeSwapped && H->nFileID != -1) {
        // The order matters: allocate, open, read, and only then forget the file. Forgetting it
        // first would free it for reuse while it holds the only copy.
        if (!H->pArrData && !H->bIsEmpty) {
            // The data lives only in the file: bring it back before the file
            // is forgotten.
            if (!ArrAllocData(Handle, uint64_t(ArrCalcDataSize(Handle))))
                return false;
            bool Ok = false;
            try {
                Ok = ArrSwapOpenFile(Handle) && ArrSwapRead(Handle);
            } catch (const std::exception &) {
            }
            // The half-finished block is freed again, so the array goes back to living only in its
            // file. The flag and nFileID are unchanged and the call can be repeated.
            if (!Ok) {
                ArrSwapCloseFile(Handle);
                ArrFreeData(Handle);
                return false;
            }
        }
        ArrSwapCloseFile(Handle);
        ArrSwapForgetFile(Handle);
    }
    H->bCanBeSwapped = Value;
    return true;
}

bool ArrGetCanBeSwapped(int32_t Handle, bool &Value)
{
    const TArrayHeader *H = ArrHeaderOf(Handle);
    if (!H)
        return false;
    Value = H->bCanBeSwapped;
    return true;
}

bool ArrSetSwapType(int32_t Handle, int32_t Value)
{
    TArrayHeader *H = ArrHeaderOf(Handle);
    if (!H)
        return false;
    H->nSwapType = Value;
    return true;
}

bool ArrSetSwapFileName(int32_t Handle, const QString &Name)
{
    // The name is only stored here. It takes effect at the next pick, so an array that already has
    // a file keeps that one until it is forgotten. A name without the extension gets it appended.
    TArrayHeader *H = ArrHeaderOf(Handle);
    if (!H)
        return false;
    // An empty name asks for a generated one, not for a file called ".RAWVO".
    if (Name.isEmpty() || Name.contains(QLatin1String(ArrSwapExt)))
        H->PrefNameFile = Name;
    else
        H->PrefNameFile = Name + QLatin1String(ArrSwapExt);
    return true;
}

void ArrSetSwapKeepDays(int32_t Days) { ArrSwapKeepDays = Days; }

int32_t ArrGetSwapKeepDays() { return ArrSwapKeepDays; }

bool ArrSetSwapFolder(const QString &Folder)
{
    if (Folder.isEmpty())
        return false;
    // Made absolute so that a later change of the working directory does not move the swap folder.
    QString Abs = QDir::cleanPath(QFileInfo(Folder).absoluteFilePath());
    if (!QDir().mkpath(Abs))
        return false;
    const QByteArray P = ArrPathBytes(Abs);
    ::chmod(P.constData(), 0700);
    // Tested after the permissions were set. On any failure ArrSwapFolder keeps its former value,
    // because it is assigned only at the end.
    if (::access(P.constData(), R_OK | W_OK | X_OK) != 0)
        return false;
    // File names are appended directly to ArrSwapFolder throughout, so it has to end with a slash.
    // The root folder already does.
    if (!Abs.endsWith('/'))
        Abs += '/';
    ArrSwapFolder = Abs;
    return true;
}

// ---- the pool file --------------------------------------------------------------------

int32_t ArrSwapPoolFind(const QString &Name)
{
    TCritSectGuard Guard(ArrSwapPickLock);
    for (size_t i = 0; i < ArrSwapPool.size(); ++i)
        if (ArrSwapPool[i].stName.compare(Name, Qt::CaseInsensitive) == 0)
            return int32_t(i);
    return -1;
}

bool ArrSwapPoolSave()
{
    TCritSectGuard Guard(ArrSwapPickLock);
    if (ArrSwapFolder.isEmpty())
        return false;
    // A pool file from a later time than ours is left alone.
    if (ArrSwapPoolFileTime > PlatNow())
        return true;
    QDomDocument Doc;
    Doc.appendChild(Doc.createProcessingInstruction(QStringLiteral("xml"),
                                                    QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QDomElement Root = Doc.createElement(QStringLiteral("Swap"));
    Doc.appendChild(Root);
    QDomElement Pool = Doc.createElement(QStringLiteral("Pool"));
    // ArrSwapPoolLoadText rejects a pool without this attribute. Whether an entry is in use is not
    // written, since that concerns only the arrays of the running program.
    Pool.setAttribute(QStringLiteral("Length"), QString::number(ArrSwapPool.size()));
    Root.appendChild(Pool);
    for (const tSwapFileInfo &E : ArrSwapPool) {
        QDomElement File = Doc.createElement(QStringLiteral("File"));
        File.setAttribute(QStringLiteral("Name"), E.stName);
        QDomElement Hist = Doc.createElement(QStringLiteral("History"));
        Hist.setAttribute(QStringLiteral("Length"), QString::number(E.FileHistory.size()));
        for (const tSwapHistoryItem &I : E.FileHistory) {
            QDomElement Item = Doc.createElement(QStringLiteral("Item"));
            Item.setAttribute(QStringLiteral("DateTime"), FloatToStr(I.dDateTime));
            Item.setAttribute(QStringLiteral("MaxDataSize"), QString::number(qint64(I.nMaxDataSize)));
            Hist.appendChild(Item);
        }
        File.appendChild(Hist);
        Pool.appendChild(File);
    }
    if (!ArrSwapEnsureFolder())
        return false;
    const QString Path = ArrSwapPoolPath();
    if (!FileSaveAtomic(Path, Doc.toByteArray(2)))
        return false;
    ArrMakePrivate(Path);
    return true;
}

// Notes the file's time before reading it, so ArrSwapPoolSave can compare that time with the clock
// even if the file cannot be opened. The entries are added to the pool, not put in its place.
void ArrSwapPoolLoad()
{
    TCritSectGuard Guard(ArrSwapPickLock);
    if (ArrSwapFolder.isEmpty())
        return;
    const QString Path = ArrSwapPoolPath();
    const QFileInfo Info(Path);
    if (!Info.isFile())
        return;
    // Local time, like every time of the pool.
    ArrSwapPoolFileTime = PlatDateTimeFromQt(Info.lastModified().toLocalTime());
    QFile F(Path);
    if (!F.open(QIODevice::ReadOnly))
        return;
    ArrSwapPoolLoadText(F.readAll());
}

// Merges the text into the pool. For a name that is already known, the entry in memory wins, and
// of repeated names in the text the first one wins. Text that does not parse or has another root
// leaves the pool unchanged.
void ArrSwapPoolLoadText(const QByteArray &Data)
{
    TCritSectGuard Guard(ArrSwapPickLock);
    QDomDocument Doc;
    if (!XmlSetContentChecked(Doc, Data))
        return;
    const QDomElement Root = Doc.documentElement();
    if (Root.tagName().compare(QLatin1String("Swap"), Qt::CaseInsensitive) != 0)
        return;
    const QDomElement Pool = Root.firstChildElement(QStringLiteral("Pool"));
    if (Pool.isNull() || !Pool.hasAttribute(QStringLiteral("Length")))
        return;
    // Names already in the pool, case-folded: a damaged file of many entries
    // must not cost a search of the whole pool per entry.
    QSet<QString> Known;
    for (const tSwapFileInfo &E : ArrSwapPool)
        Known.insert(E.stName.toCaseFolded());
    for (QDomElement E = Pool.firstChildElement(QStringLiteral("File")); !E.isNull();
         E = E.nextSiblingElement(QStringLiteral("File"))) {
        const QString Name = E.attribute(QStringLiteral("Name"));
        if (!Name.isEmpty() && !ArrSwapNameIsSafe(Name))
            continue;
        const QString Key = Name.toCaseFolded();
        if (Known.contains(Key))
            continue;
        Known.insert(Key);
        tSwapFileInfo Entry;
        Entry.stName = Name;
        const QDomElement Hist = E.firstChildElement(QStringLiteral("History"));
        if (!Hist.isNull()) {
            // Length says how many items are meant; only items that are there count.
            bool LenOk = false;
            qint64 Len = Hist.attribute(QStringLiteral("Length")).toLongLong(&LenOk);
            if (!LenOk || Len < 0)
                Len = 0;
            for (QDomElement It = Hist.firstChildElement(); !It.isNull(); It = It.nextSiblingElement()) {
                // A length of 3 with five items keeps the first three, and a length of 5 with two
                // items gives two. A length that is 0, negative or unreadable sets no limit.
                if (Len > 0 && qint64(Entry.FileHistory.size()) >= Len)
                    break;
                tSwapHistoryItem Item;
                Item.nMaxDataSize = It.attribute(QStringLiteral("MaxDataSize")).toLongLong();
                QString DT = It.attribute(QStringLiteral("DateTime"));
                StrFixDecimalSeparator(DT);
                double V = 0;
                if (TryStrToFloat(DT, V))
                    Item.dDateTime = V;
                Entry.FileHistory.push_back(Item);
            }
        }
        ArrSwapPool.push_back(Entry);
    }
}

// Removes unused files that are too old, missing or without history, and sets the length of the
// others to their recorded need. Entries held by live arrays are left as they are.
void ArrSwapPoolPurge()
{
    TCritSectGuard Guard(ArrSwapPickLock);
    if (ArrSwapPool.empty())
        return;
    const TDateTime Now = PlatNow();
    for (tSwapFileInfo &E : ArrSwapPool) {
        if (E.bUsed || E.stName.isEmpty())
            continue;
        const QString Path = ArrSwapFolder + E.stName;
        bool Drop = false;
        if (E.FileHistory.empty()) {
            // No record of any use: nothing says the file is worth keeping.
            FileDelete(Path);
            Drop = true;
        } else {
            // The absolute value makes a last use that lies far in the future, as after the clock
            // was set back, count as old too.
            const double Span = std::fabs(Now - E.FileHistory.back().dDateTime);
            // Half a millisecond is added so that 8 days stored as slightly less than 8.0 still
            // count as 8. With a limit of 7, a file last used 7.9 days ago stays and one of 8 days
            // goes.
            const int64_t Days = int64_t(std::trunc(Span + OneMs / 2));
            if (Days > ArrSwapKeepDays) {
                FileDelete(Path);
                Drop = true;
            } else if (!FilePresent(Path)) {
                Drop = true;
            } else {
                // The largest size still in the history decides the length. Once the day of a 50
                // MB use has dropped out and 10 MB is the largest left, the file shrinks to 10 MB
                // plus the header.
                int64_t Max = 0;
                for (const tSwapHistoryItem &I : E.FileHistory)
                    Max = std::max(Max, I.nMaxDataSize);
                QFile::resize(Path, Max + ArrSwapHeaderSize);
            }
        }
        if (Drop) {
            // The empty name marks the entry for the erase below, which runs after the loop so
            // that the iteration is not disturbed. Nameless entries from a loaded pool file go the
            // same way.
            E.stName.clear();
            E.FileHistory.clear();
        }
    }
    ArrSwapPool.erase(std::remove_if(ArrSwapPool.begin(), ArrSwapPool.end(),
                                     [](const tSwapFileInfo &E) { return E.stName.isEmpty(); }),
                      ArrSwapPool.end());
    // An old list that could not be replaced would still name files deleted above, so it is
    // removed.
    if (!ArrSwapPoolSave())
        QFile::remove(ArrSwapPoolPath());
}

// ---- side files and clean-up ------------------------------------------------------------

bool ArrWriteInfoFile(int32_t Handle, const void *Data, int32_t Size)
{
    const TArrayHeader *H = ArrHeaderOf(Handle);
    if (!H || !Data || Size <= 0)
        return false;
    // The side file takes its name from the swap file, so the array must already have one; with
    // nFileID at -1 the name is empty and the call fails. ArrSwapForgetFile deletes the side file
    // by the same suffix.
    const QString Name = ArrSwapEntryName(H->nFileID);
    if (Name.isEmpty() || !ArrSwapEnsureFolder())
        return false;
    const QString Path = ArrSwapFolder + Name + QLatin1String(".AINFO");
    THandle F = FileInvalidHandle;
    if (!FileCreateRW(Path, F))
        return false;
    ArrMakePrivate(Path);
    bool Ok = FileWriteBlock(uint64_t(Size), Data, F);
    Ok = FileCloseHandle(F) && Ok;
    return Ok;
}

void ArrCacheCleanup()
{
    if (ArrSwapFolder.isEmpty())
        return;
    const QDir D(ArrSwapFolder);
    const QStringList Names = D.entryList(QDir::Files | QDir::Hidden | QDir::System);
    // Swap files and side files ending in ".AINFO" do not match: the test for ".INFO" includes the
    // dot. The names were listed beforehand, so removing files does not affect the loop.
    for (const QString &N : Names)
        if (N.endsWith(QLatin1String(".CSH"), Qt::CaseSensitive) ||
            N.endsWith(QLatin1String(".INFO"), Qt::CaseSensitive))
            QFile::remove(D.filePath(N));
}
