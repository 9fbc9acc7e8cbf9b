// Folder access, user and registry services of the service library.
#include "core/Errors_L.h"
#include "core/Service_L.h"
#include "platform/Registry.h"
#include "platform/SpecialFolders.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <limits>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Parts of the full mask that a partial POSIX permission grants: listing and
// reading attributes, entering, and adding or removing entries.
constexpr uint32_t kReadRights = 0x1 | 0x8 | 0x80 | 0x20000 | 0x100000;
constexpr uint32_t kTraverseRight = 0x20;
constexpr uint32_t kWriteRights = SvcRightWriteData | 0x4 | 0x10 | 0x40 | 0x100;

bool IsFolder(const QString &Path) { return !Path.isEmpty() && QFileInfo(Path).isDir(); }

QString WithSlash(const QString &Path) { return Path.endsWith(QLatin1Char('/')) ? Path : Path + QLatin1Char('/'); }

QString WithoutSlash(QString Path)
{
    while (Path.size() > 1 && Path.endsWith(QLatin1Char('/')))
        Path.chop(1);
    return Path;
}

bool LookUpUser(uid_t Uid, QByteArray &Name, gid_t &Gid)
{
    long Size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> Buf(size_t(Size > 0 ? Size : 16384));
    passwd Pw;
    passwd *Found = nullptr;
    while (::getpwuid_r(Uid, &Pw, Buf.data(), Buf.size(), &Found) == ERANGE)
        Buf.resize(Buf.size() * 2);
    if (!Found)
        return false;
    Name = Found->pw_name;
    Gid = Found->pw_gid;
    return true;
}

bool GroupIdOf(const char *Name, gid_t &Gid)
{
    std::vector<char> Buf(16384);
    group Gr;
    group *Found = nullptr;
    while (::getgrnam_r(Name, &Gr, Buf.data(), Buf.size(), &Found) == ERANGE)
        Buf.resize(Buf.size() * 2);
    if (!Found)
        return false;
    Gid = Found->gr_gid;
    return true;
}

QString GroupName(gid_t Gid)
{
    std::vector<char> Buf(16384);
    group Gr;
    group *Found = nullptr;
    while (::getgrgid_r(Gid, &Gr, Buf.data(), Buf.size(), &Found) == ERANGE)
        Buf.resize(Buf.size() * 2);
    return Found ? QString::fromLocal8Bit(Found->gr_name) : QString::number(Gid);
}

// Membership as the running process holds it (like a token's groups), not as
// the group database would give it after a new login.
bool ProcessInGroup(const char *Name)
{
    gid_t Gid;
    if (!GroupIdOf(Name, Gid))
        return false;
    if (::getegid() == Gid)
        return true;
    const int N = ::getgroups(0, nullptr);
    if (N <= 0)
        return false;
    std::vector<gid_t> Ids(static_cast<size_t>(N));
    const int Got = ::getgroups(N, Ids.data());
    return Got > 0 && std::find(Ids.begin(), Ids.begin() + Got, Gid) != Ids.begin() + Got;
}

} // namespace

bool SvcIsWinNT() { return true; }

bool SvcIsGroupMember(int32_t Rid)
{
    // Only groups that give full control of the machine count as
    // administrators; "adm" (system logs, more than a plain user and less than
    // an administrator) is the nearest to power users.
    switch (Rid) {
    case SvcRidAdmins: return ::geteuid() == 0 || ProcessInGroup("sudo") || ProcessInGroup("wheel");
    case SvcRidPowerUsers: return ProcessInGroup("adm");
    case SvcRidUsers: return true;
    default: return false;
    }
}

bool SvcIsAdmin() { return SvcIsGroupMember(SvcRidAdmins); }

bool SvcIsPowerUser() { return SvcIsGroupMember(SvcRidPowerUsers); }

QString SvcGetUserName()
{
    QByteArray Name;
    gid_t Gid;
    return LookUpUser(::geteuid(), Name, Gid) ? QString::fromLocal8Bit(Name) : QString();
}

bool SvcGetUserGroups(QStringList &Groups)
{
    QByteArray Name;
    gid_t Primary;
    if (!LookUpUser(::geteuid(), Name, Primary))
        return false;
    std::vector<gid_t> Ids(64);
    int N;
    for (;;) {
        const int Cap = int(Ids.size());
        N = Cap;
        if (::getgrouplist(Name.constData(), Primary, Ids.data(), &N) >= 0)
            break;
        Ids.resize(size_t(std::max(N, Cap * 2))); // N now says how many are needed
    }
    QStringList R;
    for (int I = 0; I < N; ++I) {
        const QString G = GroupName(Ids[size_t(I)]);
        if (!R.contains(G))
            R.append(G);
    }
    Groups = R;
    return true;
}

uint32_t SvcGetFolderRights(const QString &Folder)
{
    if (!IsFolder(Folder))
        return 0;
    const QByteArray P = QFile::encodeName(Folder);
    const auto Can = [&](int Mode) { return ::faccessat(AT_FDCWD, P.constData(), Mode, AT_EACCESS) == 0; };
    const bool R = Can(R_OK), W = Can(W_OK), X = Can(X_OK);
    uint32_t Rights = 0;
    if (R && W && X)
        Rights = SvcRightAllAccess;
    else {
        if (R)
            Rights |= kReadRights;
        if (X)
            Rights |= kTraverseRight;
        if (W && X) // adding an entry needs both
            Rights |= kWriteRights;
    }
    // Some network file systems answer the permission query wrongly; a file
    // that can really be created settles it.
    if (Rights == 0 && SvcCanWriteFolder(Folder))
        return SvcRightWriteData;
    return Rights;
}

bool SvcCanWriteFolder(const QString &Folder)
{
    if (!IsFolder(Folder))
        return false;
    // A fixed test name would replace and delete a user's own file of that
    // name; a fresh exclusive name touches nothing but itself.
    QTemporaryFile Probe(WithSlash(Folder) + QStringLiteral("abc_XXXXXX.tmp"));
    return Probe.open();
}

bool SvcGrantEveryone(const QString &FileName)
{
    // Files shared with every local user would let any of them read or change
    // settings and image data: the file keeps the user's own permissions.
    return !FileName.isEmpty() && QFileInfo::exists(FileName);
}

bool SvcGrantEveryoneIfExists(const QString &FileName)
{
    return !FileName.isEmpty() && QFileInfo::exists(FileName) && SvcGrantEveryone(FileName);
}

QString SvcGetTempPath() { return PlatGetSpecialFolder(TSpecialFolder::Temp); }

QString SvcGetCommonAppDataFolder() { return WithoutSlash(PlatGetSpecialFolder(TSpecialFolder::CommonAppData)); }

QString SvcGetDocumentsFolder() { return WithoutSlash(PlatGetSpecialFolder(TSpecialFolder::Documents)); }

bool SvcAddFileAttributes(const QString &Path, uint32_t Attributes)
{
    if (Path.isEmpty())
        return false;
    const QByteArray P = QFile::encodeName(Path);
    struct stat St;
    if (::stat(P.constData(), &St) != 0)
        return false;
    if ((Attributes & SvcAttrReadOnly) && !S_ISDIR(St.st_mode))
        return ::chmod(P.constData(), St.st_mode & 07777 & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    return true;
}

// ---------------------------------------------------------------------------
// Run record

uint32_t SvcRegReadRunCount(const QString &Key, const QString &Name, int32_t &Count)
{
    Count = 0;
    TPlatRegKey Reg;
    if (!Reg.Open(Key, false))
        return 0;
    uint32_t Result = 0;
    int32_t V;
    if (Reg.ReadInt32(Name, V)) {
        if (V < 0)
            throw ERangeError();
        Result = uint32_t(V);
    }
    if (Reg.ReadInt32(Name + QStringLiteral("Count"), V))
        Count = V;
    return Result;
}

void SvcRegWriteRunCount(const QString &Key, const QString &Name, uint32_t Value)
{
    constexpr int32_t Max = std::numeric_limits<int32_t>::max();
    if (Value > uint32_t(Max))
        throw ERangeError();
    TPlatRegKey Reg;
    if (!Reg.Open(Key, true))
        return;
    const QString CountName = Name + QStringLiteral("Count");
    int32_t Old, Count;
    if (Reg.ReadInt32(Name, Old) && Old == int32_t(Value)) {
        if (!Reg.ReadInt32(CountName, Count))
            Count = 0;
        if (Count == Max)
            throw EIntOverflow();
        Reg.WriteInt32(CountName, Count + 1);
    } else {
        Reg.WriteInt32(Name, int32_t(Value));
        Reg.WriteInt32(CountName, 1);
    }
}

uint32_t SvcReadLastVersionRun(const QString &Key, int32_t &Count)
{
    return SvcRegReadRunCount(Key, QStringLiteral("LastVersionRun"), Count);
}

void SvcWriteLastVersionRun(const QString &Key, uint32_t Value)
{
    SvcRegWriteRunCount(Key, QStringLiteral("LastVersionRun"), Value);
}
