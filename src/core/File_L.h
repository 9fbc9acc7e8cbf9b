#pragma once
// Boolean-result wrappers of the file calls on raw handles (POSIX file
// descriptors). Operations never raise for platform failures: they return
// false, 0 or -1.
#include "platform/FormatSettings.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>
#include <functional>

class QFile;
class QIODevice;
class QImage;
class QPicture;

using THandle = intptr_t;
constexpr THandle FileInvalidHandle = -1;

// Attribute bits of FileGetAttr.
enum : int32_t {
    faReadOnly = 0x01,
    faHidden = 0x02,
    faDirectory = 0x10,
    faNormal = 0x80,
    faSymLink = 0x400,
};

// Create or truncate, open existing for read/write, open existing for reading.
// H is FileInvalidHandle on failure.
bool FileCreateRW(const QString &Name, THandle &H);
bool FileOpenRW(const QString &Name, THandle &H);
bool FileOpenRead(const QString &Name, THandle &H);
bool FileCloseHandle(THandle H);
int64_t FileSizeOfHandle(THandle H);
int64_t FileSizeOfName(const QString &Name);
bool FileSetPos(int64_t Pos, THandle H);
bool FileSetPosRel(int64_t Delta, THandle H);
int64_t FileGetPos(THandle H);
bool FileTruncateAt(int64_t Pos, THandle H);
// Reserves the disk blocks of the next Count bytes from the current position
// and of all bytes before it (the file grows to their end), so that writing
// them later allocates nothing. False only when the disk or the user's share cannot hold them; a
// file system that keeps no reservations is written as before.
bool FileReserve(int64_t Count, THandle H);

// Move exactly Count bytes at the current position; Count 0 gives false.
bool FileWriteBlock(uint64_t Count, const void *Buffer, THandle H);
bool FileReadBlock(uint64_t Count, void *Buffer, THandle H);
// The same at a given position, leaving the file position alone (safe for
// several threads sharing a handle).
bool FileWriteBlockAt(uint64_t Pos, uint64_t Count, const void *Buffer, THandle H);
bool FileReadBlockAt(uint64_t Pos, uint64_t Count, void *Buffer, THandle H);
// Test seam: the largest transfer of one platform call (0 restores the default).
void FileSetPieceSize(uint64_t Size);

// Int32 little-endian length, then the characters.
bool FileWriteAnsiStr(const QByteArray &S, THandle H);
// A length beyond the end of the file reads what is there and gives false.
bool FileReadAnsiStr(QByteArray &S, THandle H);
// The characters, then CR LF.
bool FileWriteAnsiLine(const QByteArray &S, THandle H);
// One line of any length: CR is dropped, LF ends the line. False at the end of
// the file when nothing was read.
bool FileReadAnsiLine(QByteArray &S, THandle H);
bool FileReadTextLineW(QString &S, THandle H);

// The last-write time in local time as a DOS date-time; -1 for a missing file,
// a folder or a time a DOS date cannot hold.
int32_t FileGetDosDateTime(const QString &Name);
// 0 when FileGetDosDateTime gives -1.
TDateTime FileDateTimeOfName(const QString &Name);
TDateTime FileDosDateTimeToDateTime(int32_t Dos);

QString FileGetCurrentDir();
bool FileSetCurrentDir(const QString &Name);
// True for an existing entry that is not a folder.
bool FilePresent(const QString &Name);
// faXxx bits, -1 for a missing entry.
int32_t FileGetAttr(const QString &Name);
bool FileDelete(const QString &Name);
// Adds the full path of every file of Folder, in name order; with Recurse also
// those of its direct sub-folders (one level). False when the folder is missing.
bool FileListFolder(const QString &Folder, QStringList &List, bool Recurse);

// Starts a program (AppName, or the first word of CmdLine when AppName is
// empty) with the arguments of CmdLine, in the current folder, and returns
// once it has started; it keeps running on its own.
bool FileRunAndWait(const QString &AppName, const QString &CmdLine);

// A file written in the place of another takes that place only once it is
// whole: the writer writes a hidden ".<name>.part" beside the file (the file
// a chain of links ends at, also a missing one, not the link), which then
// replaces it with its access rights. A write that fails leaves the old file
// as it was and no work file behind.
// The work file's name for Target, and in Dest the file it is to replace;
// empty when Target exists but is no file that may be written.
QString FileReplaceWorkName(const QString &Target, QString *Dest = nullptr);
// Makes the work file fresh, never through what stands at its name: a link
// or a file left by a writer that is gone is removed first. H holds it for
// this writer; false (and nothing removed) while another writer holds it.
bool FileReplaceCreate(const QString &Work, THandle &H);
// Puts Work, made by FileReplaceCreate as H, in Dest's place (Keep), or
// removes it; closes H. True when it took the place.
bool FileReplaceFinish(const QString &Work, const QString &Dest, bool Keep, THandle H);

// The same for one writer's scope: the work file goes unless Commit placed it.
class TFileReplace {
public:
    explicit TFileReplace(const QString &Target) : FWork(FileReplaceWorkName(Target, &FDest)) {}
    ~TFileReplace() { Drop(); }
    TFileReplace(const TFileReplace &) = delete;
    TFileReplace &operator=(const TFileReplace &) = delete;
    // False when Target may not be replaced: nothing should be written then.
    bool Valid() const { return !FWork.isEmpty(); }
    const QString &WorkName() const { return FWork; }
    // Makes the work file (once); Handle() is then its handle.
    bool Create();
    THandle Handle() const { return FHandle; }
    // Creates the work file and reserves its first Count bytes (FileReserve).
    bool Reserve(int64_t Count);
    // Creates the work file and opens F on it for writing.
    bool Open(QFile &F);
    bool Commit();
    void Drop();

private:
    QString FDest;
    QString FWork;
    THandle FHandle = FileInvalidHandle;
};

// While one lives, every TFileReplace of this thread runs Step on its whole
// work file (with the file it is to replace) before the work file takes its
// place; a false from Step fails the write. For a flow that adds to what a
// writer it calls has written.
class TFileReplaceStep {
public:
    using TStep = std::function<bool(const QString &Work, const QString &Dest)>;
    explicit TFileReplaceStep(TStep Step);
    ~TFileReplaceStep();
    TFileReplaceStep(const TFileReplaceStep &) = delete;
    TFileReplaceStep &operator=(const TFileReplaceStep &) = delete;
    static bool Run(const QString &Work, const QString &Dest);

private:
    TStep FStep;
    TFileReplaceStep *FOuter;
};

// Replaces the file Name by Data in one step: the bytes go to a temporary file
// beside it, which takes the name only once they are all written. On failure
// the old file is untouched, the result is false and Error (when given) holds
// the reason. BeforeReplace, when set, runs once the bytes are written and
// before the old file is replaced.
bool FileSaveAtomic(const QString &Name, const QByteArray &Data, QString *Error = nullptr,
                    const std::function<void()> &BeforeReplace = {});
// The same, raising EPictoraError "Can not save file "<Name>"", CR and the
// reason, on failure.
void FileSaveAtomicOrRaise(const QString &Name, const QByteArray &Data,
                           const std::function<void()> &BeforeReplace = {});

// Pictures stored after a prefix of two 16-bit words, the width and height
// of what was stored (a 0 when nothing follows): a BMP file, or a metafile
// (enhanced, or placeable Windows). The picture's own header gives its length.
constexpr int64_t FilePictureHeadSize = 64;
// The length of the stored picture whose first bytes are Head (up to
// FilePictureHeadSize of them); -1 when they are not the header of one.
int64_t FilePictureLength(const QByteArray &Head, bool Metafile);
// The bytes a stored picture takes with its prefix (4 for an empty prefix),
// from Stored, its first bytes (the prefix and up to FilePictureHeadSize
// more); -1 when they are too few, its end is unknown or lies beyond Left,
// the bytes from the prefix on.
int64_t FileStoredPictureLength(const QByteArray &Stored, bool Metafile, int64_t Left);
// Reads a stored bitmap at File's position. False when the prefix cannot be
// read or holds a 0, when the picture's header is bad or runs past the end,
// or when its pixels do not decode. Passed, when given, tells whether File
// now stands after what was stored (an empty prefix included), so that what
// follows can still be read.
bool FileReadBitmap(QImage &Bmp, QIODevice &File, bool *Passed = nullptr);
// Reads a stored metafile; an empty prefix clears Mf (true). The bytes are
// kept as they are, for they cannot be drawn here, so that they are written
// back unchanged. False as FileReadBitmap.
bool FileReadMetafile(QPicture &Mf, QIODevice &File, bool *Passed = nullptr);
