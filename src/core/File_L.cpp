/*
 * Wraps Linux file calls behind THandle values and Qt strings, and replaces files so that the old
 * content stays until the new one is written. Block reads and writes go through Transfer, which
 * moves the full count or fails; line reading has its own routine, ReadLineRaw. A replacing save
 * has a fixed order: FileReplaceWorkName names a work file beside the target, FileReplaceCreate
 * opens and locks it, the caller writes, and FileReplaceFinish renames or removes it. TFileReplace
 * carries the names and handle through these steps, while FileSaveAtomic uses QSaveFile for data
 * already in memory.
 */
#include "core/File_L.h"

#include "core/Errors_L.h"
#include "core/Format_L.h"

#include <QtCore/QDate>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QSaveFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {
constexpr uint64_t DefaultPiece = 4294967295u;
// Atomic because it is shared by all threads; Transfer reads it once per call, so a change does
// not affect a transfer under way.
std::atomic<uint64_t> FilePiece{DefaultPiece};
// What one platform call may move at most (Linux moves up to ~2 GiB).
constexpr uint64_t MaxCall = 0x40000000;

// A handle outside the range of int becomes -1 instead of being cut down to some other, possibly
// open, descriptor.
int Fd(THandle H) { return H < 0 || H > INT_MAX ? -1 : int(H); }

QByteArray Encode(const QString &Name) { return QFile::encodeName(Name); }

bool OpenAs(const QString &Name, int Flags, THandle &H)
{
    // Set first, so that H is invalid after every failure below.
    H = FileInvalidHandle;
    if (Name.isEmpty())
        return false;
    const QByteArray Path = Encode(Name);
    int F;
    // O_CLOEXEC keeps the descriptor out of programs started later. The mode 0666 matters only
    // when a file is created, and the process's umask narrows it.
    do
        F = ::open(Path.constData(), Flags | O_CLOEXEC, 0666);
    while (F < 0 && errno == EINTR);
    if (F < 0)
        return false;
    // A folder opens read-only on POSIX, but it is no file.
    struct stat St;
    if (::fstat(F, &St) != 0 || S_ISDIR(St.st_mode)) {
        ::close(F);
        return false;
    }
    H = F;
    return true;
}

// Moves Count bytes, piece by piece, continuing short transfers. At is the
// file position for positioned transfers, or -1 for the current position.
template <bool Write>
bool Transfer(uint64_t Count, void *Buffer, THandle H, int64_t At)
{
    const int F = Fd(H);
    // A count of zero is a failure here, so callers with possibly empty data must test for that
    // themselves.
    if (F < 0 || Count == 0 || !Buffer)
        return false;
    uint8_t *P = static_cast<uint8_t *>(Buffer);
    const uint64_t Piece = FilePiece;
    uint64_t Left = Count;
    while (Left > 0) {
        // With the default piece, 5 GiB splits into 4294967295 and 1073741825 bytes. If no call
        // falls short, the first piece takes three calls of 1 GiB and one of 1073741823 bytes, the
        // second one of 1 GiB and one of a single byte.
        uint64_t PieceLeft = std::min(Left, Piece);
        while (PieceLeft > 0) {
            const size_t N = size_t(std::min(PieceLeft, MaxCall));
            ssize_t R;
            if constexpr (Write)
                R = At < 0 ? ::write(F, P, N) : ::pwrite(F, P, N, At);
            else
                R = At < 0 ? ::read(F, P, N) : ::pread(F, P, N, At);
            if (R < 0 && errno == EINTR)
                continue;
            // Zero from a read means the end of the file. The bytes moved so far stay in the
            // buffer or the file, and the caller learns only that the count was not reached.
            if (R <= 0)
                return false;
            P += R;
            PieceLeft -= uint64_t(R);
            Left -= uint64_t(R);
            // Positioned calls leave the file position alone, so the offset is advanced here.
            if (At >= 0)
                At += R;
        }
    }
    return true;
}

// Reads one line of Unit-byte characters starting at the current position:
// CR is dropped, LF ends the line; the file is left after the last character
// consumed. Raw gets the line's bytes. False when nothing could be read.
bool ReadLineRaw(THandle H, int Unit, QByteArray &Raw)
{
    Raw.clear();
    const int F = Fd(H);
    if (F < 0)
        return false;
    // The start is needed because the loop reads ahead with pread and sets the position once at
    // the end. A pipe cannot seek and fails here.
    const off_t Start = ::lseek(F, 0, SEEK_CUR);
    if (Start < 0)
        return false;
    char Buf[8192];
    off_t Used = 0;
    bool Any = false;
    bool Ended = false;
    while (!Ended) {
        ssize_t R;
        do
            R = ::pread(F, Buf, sizeof Buf, Start + Used);
        while (R < 0 && errno == EINTR);
        // Only whole characters are used: with Unit 2 and 7 bytes read, 6 count and the odd byte
        // is read again in the next round. A lone byte at the end of the file gives 0 and ends the
        // loop.
        const ssize_t Usable = R > 0 ? R - R % Unit : 0;
        if (Usable == 0)
            break;
        ssize_t RunStart = 0;
        ssize_t i = 0;
        for (; i < Usable; i += Unit) {
            const unsigned C = Unit == 1 ? uint8_t(Buf[i])
                                         : unsigned(uint8_t(Buf[i])) | unsigned(uint8_t(Buf[i + 1])) << 8;
            if (C == 13 || C == 10) {
                // Bytes are copied in runs between CR and LF. For "ab", CR, LF, "cd" the CR adds
                // "ab", the LF adds an empty run, and i ends at 4, where the next line begins.
                Raw.append(Buf + RunStart, i - RunStart);
                RunStart = i + Unit;
                if (C == 10) {
                    i += Unit;
                    Ended = true;
                    break;
                }
            }
        }
        if (!Ended)
            Raw.append(Buf + RunStart, Usable - RunStart);
        // Counts consumed bytes, not line content, so an empty line still returns true and differs
        // from the end of the file.
        Any = Any || i > 0;
        Used += i;
    }
    ::lseek(F, Start + Used, SEEK_SET);
    return Any;
}

// Writes the lowest byte first whatever the machine's byte order: 300 becomes 2C 01 00 00.
void AppendLE32(QByteArray &B, int32_t V)
{
    const uint32_t U = uint32_t(V);
    for (int i = 0; i < 4; ++i)
        B.append(char((U >> (8 * i)) & 0xFF));
}
} // namespace

bool FileCreateRW(const QString &Name, THandle &H) { return OpenAs(Name, O_RDWR | O_CREAT | O_TRUNC, H); }

bool FileOpenRW(const QString &Name, THandle &H) { return OpenAs(Name, O_RDWR, H); }

bool FileOpenRead(const QString &Name, THandle &H) { return OpenAs(Name, O_RDONLY, H); }

bool FileCloseHandle(THandle H)
{
    const int F = Fd(H);
    // Linux releases the descriptor even when close is interrupted: no retry.
    return F >= 0 && ::close(F) == 0;
}

// An error also gives 0, so the result does not tell a bad handle from an empty file.
int64_t FileSizeOfHandle(THandle H)
{
    struct stat St;
    const int F = Fd(H);
    if (F < 0 || ::fstat(F, &St) != 0)
        return 0;
    return int64_t(St.st_size);
}

int64_t FileSizeOfName(const QString &Name)
{
    struct stat St;
    if (Name.isEmpty() || ::stat(Encode(Name).constData(), &St) != 0 || S_ISDIR(St.st_mode))
        return 0;
    return int64_t(St.st_size);
}

bool FileSetPos(int64_t Pos, THandle H)
{
    const int F = Fd(H);
    return F >= 0 && ::lseek(F, off_t(Pos), SEEK_SET) >= 0;
}

bool FileSetPosRel(int64_t Delta, THandle H)
{
    const int F = Fd(H);
    return F >= 0 && ::lseek(F, off_t(Delta), SEEK_CUR) >= 0;
}

int64_t FileGetPos(THandle H)
{
    const int F = Fd(H);
    if (F < 0)
        return -1;
    const off_t P = ::lseek(F, 0, SEEK_CUR);
    return P < 0 ? -1 : int64_t(P);
}

bool FileTruncateAt(int64_t Pos, THandle H)
{
    // Leaves the position at Pos, where the file now ends. A Pos beyond the old end makes the file
    // longer, and a negative one fails in the seek.
    if (!FileSetPos(Pos, H))
        return false;
    int R;
    do
        R = ::ftruncate(Fd(H), off_t(Pos));
    while (R != 0 && errno == EINTR);
    return R == 0;
}

bool FileReserve(int64_t Count, THandle H)
{
    const int F = Fd(H);
    const int64_t At = FileGetPos(H);
    if (F < 0 || At < 0 || Count < 0)
        return false;
    if (Count == 0)
        return true;
    // At + Count below would overflow otherwise.
    if (Count > INT64_MAX - At)
        return false;
    // fallocate itself rather than posix_fallocate: where the file system
    // keeps no reservations, the library would write a byte into every block
    // first, which costs more than the reservation saves. From the file's
    // start: bytes written before still waiting for their blocks would make
    // a rename over an older file write the whole new file out first.
    int R;
    // Mode 0 also raises the file's size: at position 100 with Count 1000 the file becomes at
    // least 1100 bytes long. A caller that writes less has to cut the rest off, for example with
    // FileTruncateAt.
    do
        R = ::fallocate(F, 0, 0, off_t(At + Count));
    while (R != 0 && errno == EINTR);
    // Reserving is only a help, so a file system that does not support it counts as success. Only
    // a full disk, a size over the limit or an exhausted quota fails, as the writes would meet the
    // same obstacle.
    return R == 0 || (errno != ENOSPC && errno != EFBIG && errno != EDQUOT);
}

bool FileWriteBlock(uint64_t Count, const void *Buffer, THandle H)
{
    // Casting const away is sound because the writing form of Transfer only reads from the buffer.
    return Transfer<true>(Count, const_cast<void *>(Buffer), H, -1);
}

bool FileReadBlock(uint64_t Count, void *Buffer, THandle H) { return Transfer<false>(Count, Buffer, H, -1); }

bool FileWriteBlockAt(uint64_t Pos, uint64_t Count, const void *Buffer, THandle H)
{
    // A larger Pos would turn negative in the conversion, and Transfer takes a negative At as the
    // current position.
    return Pos <= uint64_t(INT64_MAX) && Transfer<true>(Count, const_cast<void *>(Buffer), H, int64_t(Pos));
}

bool FileReadBlockAt(uint64_t Pos, uint64_t Count, void *Buffer, THandle H)
{
    return Pos <= uint64_t(INT64_MAX) && Transfer<false>(Count, Buffer, H, int64_t(Pos));
}

// Zero restores the default. A piece of 0 would keep Transfer looping forever without moving a
// byte.
void FileSetPieceSize(uint64_t Size) { FilePiece = Size == 0 ? DefaultPiece : Size; }

bool FileWriteAnsiStr(const QByteArray &S, THandle H)
{
    // The length is stored as a signed 32-bit number in front of the bytes.
    if (S.size() > INT32_MAX)
        return false;
    QByteArray B;
    B.reserve(4 + S.size());
    // Length and bytes go out in one block; an empty string is written as four zero bytes and so
    // never reaches Transfer with a count of 0.
    AppendLE32(B, int32_t(S.size()));
    B.append(S);
    return FileWriteBlock(uint64_t(B.size()), B.constData(), H);
}

bool FileReadAnsiStr(QByteArray &S, THandle H)
{
    S.clear();
    uint8_t L[4];
    if (!FileReadBlock(4, L, H))
        return false;
    const int32_t Len = int32_t(uint32_t(L[0]) | uint32_t(L[1]) << 8 | uint32_t(L[2]) << 16 | uint32_t(L[3]) << 24);
    // A stored length of zero or below reads as an empty string and succeeds.
    if (Len <= 0)
        return true;
    // The stored length is not trusted: never take more than the file holds.
    const int64_t Left = std::max<int64_t>(FileSizeOfHandle(H) - FileGetPos(H), 0);
    const int64_t N = std::min<int64_t>(Len, Left);
    if (N > 0) {
        S.resize(qsizetype(N));
        if (!FileReadBlock(uint64_t(N), S.data(), H)) {
            S.clear();
            return false;
        }
    }
    // With a stored length of 100 and 60 bytes left, S receives the 60 bytes and the result is
    // false.
    return N == Len;
}

bool FileWriteAnsiLine(const QByteArray &S, THandle H)
{
    QByteArray B = S;
    B.append("\r\n", 2);
    return FileWriteBlock(uint64_t(B.size()), B.constData(), H);
}

bool FileReadAnsiLine(QByteArray &S, THandle H) { return ReadLineRaw(H, 1, S); }

bool FileReadTextLineW(QString &S, THandle H)
{
    QByteArray Raw;
    const bool Ok = ReadLineRaw(H, 2, Raw);
    // ReadLineRaw delivers whole 2-byte characters here, so the halving loses nothing.
    S.resize(Raw.size() / 2);
    // The low byte comes first: 41 00 gives the letter A.
    for (qsizetype i = 0; i < S.size(); ++i)
        S[i] = QChar(char16_t(uint8_t(Raw[2 * i]) | uint8_t(Raw[2 * i + 1]) << 8));
    return Ok;
}

int32_t FileGetDosDateTime(const QString &Name)
{
    struct stat St;
    if (Name.isEmpty() || ::stat(Encode(Name).constData(), &St) != 0 || S_ISDIR(St.st_mode))
        return -1;
    struct tm T;
    const time_t Mt = St.st_mtime;
    if (!localtime_r(&Mt, &T))
        return -1;
    const int Year = T.tm_year + 1900;
    // The year gets seven bits counted from 1980, which ends at 2107.
    if (Year < 1980 || Year > 2107)
        return -1;
    // For 15 March 2024, 14:30:46, the date is 44, 3 and 15 packed to 0x586F and the time 14, 30
    // and 23 packed to 0x73D7, together 0x586F73D7. Seconds are halved, so odd ones are rounded
    // down. From 2044 on the result is negative, yet -1 stays free for errors because no month is
    // 15.
    const uint32_t Date = uint32_t(Year - 1980) << 9 | uint32_t(T.tm_mon + 1) << 5 | uint32_t(T.tm_mday);
    const uint32_t Time = uint32_t(T.tm_hour) << 11 | uint32_t(T.tm_min) << 5 | uint32_t(T.tm_sec / 2);
    return int32_t(Date << 16 | Time);
}

TDateTime FileDosDateTimeToDateTime(int32_t Dos)
{
    const uint32_t U = uint32_t(Dos);
    const QDate D(int(U >> 25) + 1980, int(U >> 21 & 15), int(U >> 16 & 31));
    const int Hour = int(U >> 11 & 31), Min = int(U >> 5 & 63), Sec = int(U & 31) * 2;
    // The bit fields can hold values that no clock shows, such as 30 for the halved seconds, so
    // they are checked as well as the date.
    if (Dos == -1 || !D.isValid() || Hour > 23 || Min > 59 || Sec > 59)
        return 0;
    // The whole part counts days from 30 December 1899 and the fraction is the share of the day:
    // 0x586F73D7 gives 45366 plus 52246 / 86400, about 45366.6047.
    const qint64 Days = QDate(1899, 12, 30).daysTo(D);
    return double(Days) + double(Hour * 3600 + Min * 60 + Sec) / 86400.0;
}

TDateTime FileDateTimeOfName(const QString &Name) { return FileDosDateTimeToDateTime(FileGetDosDateTime(Name)); }

QString FileGetCurrentDir()
{
    std::vector<char> Buf(4096);
    while (!::getcwd(Buf.data(), Buf.size())) {
        // Only a buffer that is too small is worth another try; the doubling stops once the buffer
        // has passed 1 MiB.
        if (errno != ERANGE || Buf.size() > (1u << 20))
            return QString();
        Buf.resize(Buf.size() * 2);
    }
    return QFile::decodeName(Buf.data());
}

bool FileSetCurrentDir(const QString &Name) { return !Name.isEmpty() && ::chdir(Encode(Name).constData()) == 0; }

// Links are followed, so a dangling link is not present, and neither is a folder.
bool FilePresent(const QString &Name)
{
    struct stat St;
    return !Name.isEmpty() && ::stat(Encode(Name).constData(), &St) == 0 && !S_ISDIR(St.st_mode);
}

int32_t FileGetAttr(const QString &Name)
{
    struct stat Lst, St;
    if (Name.isEmpty())
        return -1;
    const QByteArray Path = Encode(Name);
    if (::lstat(Path.constData(), &Lst) != 0)
        return -1;
    int32_t A = 0;
    // A link carries faSymLink together with the attributes of what it leads to.
    if (S_ISLNK(Lst.st_mode)) {
        A |= faSymLink;
        if (::stat(Path.constData(), &St) != 0)
            St = Lst; // dangling link
    } else
        St = Lst;
    if (S_ISDIR(St.st_mode))
        A |= faDirectory;
    // Looks at the owner's write bit alone, not at whether the current user may write.
    if (!(St.st_mode & S_IWUSR))
        A |= faReadOnly;
    if (QFileInfo(Name).fileName().startsWith('.'))
        A |= faHidden;
    return A == 0 ? faNormal : A;
}

// Removes a link itself, not its target, and fails on a folder.
bool FileDelete(const QString &Name) { return !Name.isEmpty() && ::unlink(Encode(Name).constData()) == 0; }

bool FileListFolder(const QString &Folder, QStringList &List, bool Recurse)
{
    if (Folder.isEmpty() || !QFileInfo(Folder).isDir())
        return false;
    QString Base = Folder;
    if (!Base.endsWith('/'))
        Base += '/';
    QStringList Names = QDir(Base).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                             QDir::Unsorted);
    // The folder is read unsorted, so sorting here makes the order of the list repeatable. Paths
    // are appended to List, which is not cleared first.
    std::sort(Names.begin(), Names.end());
    for (const QString &N : std::as_const(Names)) {
        const QString Path = Base + N;
        if (QFileInfo(Path).isDir()) {
            if (Recurse)
                FileListFolder(Path, List, false);
        } else
            List.append(Path);
    }
    return true;
}

bool FileRunAndWait(const QString &AppName, const QString &CmdLine)
{
    QStringList Args = QProcess::splitCommand(CmdLine);
    QString Program = AppName;
    if (Program.isEmpty()) {
        if (Args.isEmpty())
            return false;
        // Without AppName the first word of the command line is the program. With AppName
        // "/opt/view" and the command line "view a.png", the file names match, so only "a.png" is
        // passed on.
        Program = Args.takeFirst();
    } else if (!Args.isEmpty() && (Args.first() == AppName || QFileInfo(Args.first()).fileName() == QFileInfo(AppName).fileName()))
        Args.removeFirst(); // the command line repeats the program name
    // The program runs detached: true means that it was started and says nothing about its end or
    // exit code.
    return QProcess::startDetached(Program, Args, FileGetCurrentDir());
}

QString FileReplaceWorkName(const QString &Target, QString *Dest)
{
    if (Target.isEmpty())
        return QString();
    // A link, even one to a missing file, keeps standing: its end is replaced.
    QString End = QFileInfo(Target).absoluteFilePath();
    // Follows a chain of at most 40 links, so a ring of links ends too; whatever is still a link
    // afterwards is refused below.
    for (int Depth = 0; Depth < 40 && QFileInfo(End).isSymLink(); ++Depth)
        End = QFileInfo(End).symLinkTarget();
    const QFileInfo T(End);
    // A target that exists must be a writable regular file, while a missing one is accepted. Dest
    // is left untouched on refusal.
    if (T.isSymLink() || (T.exists() && (!T.isFile() || !T.isWritable())))
        return QString();
    if (Dest)
        *Dest = End;
    // The work file lies in the target's folder, so the final rename stays within one file system:
    // "/d/a.png" gives "/d/.a.png.part".
    return T.absolutePath() + QLatin1String("/.") + T.fileName() + QLatin1String(".part");
}

bool FileReplaceCreate(const QString &Work, THandle &H)
{
    H = FileInvalidHandle;
    if (Work.isEmpty())
        return false;
    const QByteArray P = Encode(Work);
    // The first round may find a work file left by a writer that is gone and remove it; the second
    // then creates a new one.
    for (int Try = 0; Try < 2; ++Try) {
        int F;
        do
            F = ::open(P.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        while (F < 0 && errno == EINTR);
        if (F >= 0) {
            // The lock tells other writers that this work file is in use.
            ::flock(F, LOCK_EX | LOCK_NB);
            H = F;
            return true;
        }
        if (errno != EEXIST)
            return false;
        // O_NOFOLLOW keeps a link under this name from being opened through, and O_NONBLOCK keeps
        // a named pipe from stalling the call.
        const int Old = ::open(P.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (Old >= 0) {
            // A lock disappears when its holder closes the file or ends, so failing to get it is
            // taken as a sign of a writer still at work.
            const bool Held = ::flock(Old, LOCK_EX | LOCK_NB) != 0;
            ::close(Old);
            if (Held)
                return false;
        }
        // ENOENT means the file has vanished in the meantime, which serves the next round just as
        // well.
        if (::unlink(P.constData()) != 0 && errno != ENOENT)
            return false;
    }
    return false;
}

bool FileReplaceFinish(const QString &Work, const QString &Dest, bool Keep, THandle H)
{
    const int F = Fd(H);
    if (Work.isEmpty() || F < 0)
        return false;
    const QByteArray W = Encode(Work);
    bool Placed = false;
    // Placed while still held, so that no other writer can have taken the
    // name over in between.
    if (Keep && !Dest.isEmpty()) {
        struct stat Old;
        // An existing target's permission bits are carried over, since the rename puts a newly
        // created file in its place.
        if (::stat(Encode(Dest).constData(), &Old) == 0)
            ::fchmod(F, Old.st_mode & 07777);
        Placed = std::rename(W.constData(), Encode(Dest).constData()) == 0;
    }
    // Reached when the caller did not want to keep the file or the rename failed, so no work file
    // stays behind.
    if (!Placed)
        ::unlink(W.constData());
    // The close stands first so that it runs whether or not the file was placed. If it fails after
    // the rename, the result is false although the new file already has the target's name.
    return FileCloseHandle(H) && Placed;
}

bool TFileReplace::Create()
{
    // An open work file is kept, so Reserve and Open can both call this in any order without
    // starting over.
    return FHandle != FileInvalidHandle || (Valid() && FileReplaceCreate(FWork, FHandle));
}

bool TFileReplace::Reserve(int64_t Count) { return Create() && FileReserve(Count, FHandle); }

bool TFileReplace::Open(QFile &F)
{
    // F only borrows the descriptor, which Commit and Drop close. F buffers its writes, so it must
    // be flushed or closed before Commit.
    return Create() && F.open(int(FHandle), QIODevice::WriteOnly, QFileDevice::DontCloseHandle);
}

namespace {
// The innermost step of the current thread; other threads do not see it.
thread_local TFileReplaceStep *ReplaceStep = nullptr;
}

// Steps form a stack through FOuter, so they must be destroyed on the same thread in the reverse
// order of their creation.
TFileReplaceStep::TFileReplaceStep(TStep Step) : FStep(std::move(Step)), FOuter(ReplaceStep) { ReplaceStep = this; }

TFileReplaceStep::~TFileReplaceStep() { ReplaceStep = FOuter; }

bool TFileReplaceStep::Run(const QString &Work, const QString &Dest)
{
    // Only the innermost step is asked, not the outer ones. Without a step, or with an empty one,
    // the answer is true.
    return !ReplaceStep || !ReplaceStep->FStep || ReplaceStep->FStep(Work, Dest);
}

bool TFileReplace::Commit()
{
    // The step runs after the writing and before the rename; when it returns false, the work file
    // is removed and the target stays as it was.
    const bool Keep = FHandle != FileInvalidHandle && TFileReplaceStep::Run(FWork, FDest);
    const bool Placed = FileReplaceFinish(FWork, FDest, Keep, FHandle);
    FHandle = FileInvalidHandle;
    // With the name empty, a second Commit or a later Drop finds nothing to do in
    // FileReplaceFinish.
    FWork.clear();
    return Placed;
}

void TFileReplace::Drop()
{
    FileReplaceFinish(FWork, FDest, false, FHandle);
    FHandle = FileInvalidHandle;
    FWork.clear();
}

bool FileSaveAtomic(const QString &Name, const QByteArray &Data, QString *Error,
                    const std::function<void()> &BeforeReplace)
{
    // QSaveFile writes to a temporary file and puts it in place of Name only in commit; without a
    // commit its destructor discards the data.
    QSaveFile F(Name);
    // Flushed here so that a write error shows before BeforeReplace runs, which is called only
    // when the data has gone out.
    const bool Written = F.open(QIODevice::WriteOnly) && F.write(Data) == Data.size() && F.flush();
    if (Written && BeforeReplace)
        BeforeReplace();
    if (Written && F.commit())
        return true;
    if (Error)
        *Error = F.errorString();
    return false;
}

void FileSaveAtomicOrRaise(const QString &Name, const QByteArray &Data,
                           const std::function<void()> &BeforeReplace)
{
    QString Reason;
    // The message has two parts with a CR between them: the file's name, then the reason reported
    // by QSaveFile.
    if (!FileSaveAtomic(Name, Data, &Reason, BeforeReplace))
        throw EPictoraError((Format("Can not save file \"%s\"", Name) + QChar(13) + Reason).toStdString());
}
