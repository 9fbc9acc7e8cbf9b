/*
 * Keeps a registry-like tree of keys and named values in one INI file through QSettings, with each
 * key a nested group. A key path is split at its backslashes, matched level by level against the
 * spellings already stored, and then looked up or created. TPlatRegKey keeps a QSettings
 * positioned in the opened group, and its value methods work only between a successful Open and
 * Close. Changes first make sure the file exists with its restricted mode, then sync at once and
 * report the QSettings status.
 */
#include "platform/Registry.h"

#include "platform/SpecialFolders.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtCore/QStringList>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

namespace {

// A key with no values of its own still has to exist: it holds this entry,
// which no value name can take.
const QString kKeyMark = QStringLiteral(".");

// "Software\Vantrel\Pictora Viewer" -> "Software/Vantrel/Pictora Viewer";
// false for a part that holds "/", which the file would split.
bool PartsOfKey(const QString &Key, QStringList &Parts)
{
    // Leading, trailing and doubled backslashes leave no parts, and an empty key gives an empty
    // list, which stands for the root.
    Parts = Key.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    for (const QString &P : std::as_const(Parts))
        if (P.contains(QLatin1Char('/')))
            return false;
    return true;
}

// Names compare without regard to case, as in the registry: an existing
// entry keeps the spelling it was first written with.
QString Existing(const QStringList &Names, const QString &Name)
{
    for (const QString &N : Names)
        if (N.compare(Name, Qt::CaseInsensitive) == 0)
            return N;
    return Name;
}

// Goes down one level at a time because childGroups lists only the direct children of the current
// group. With Software/Vantrel stored, "SOFTWARE\vantrel\New" resolves to "Software/Vantrel/New":
// a part not found keeps the caller's spelling, and so do the parts below it.
QString ResolveGroup(QSettings &S, const QStringList &Parts)
{
    QString Group;
    for (const QString &P : Parts) {
        S.beginGroup(Group);
        const QStringList Children = S.childGroups();
        S.endGroup();
        Group = Group.isEmpty() ? Existing(Children, P) : Group + QLatin1Char('/') + Existing(Children, P);
    }
    return Group;
}

bool ValidName(const QString &Name)
{
    // A slash in a name would address an entry in a subgroup instead of this key.
    return !Name.isEmpty() && Name != kKeyMark && !Name.contains(QLatin1Char('/')) &&
           !Name.contains(QLatin1Char('\\'));
}

// Creates the file for the user alone before QSettings first writes it (its
// later writes keep the mode), so other local users can neither read nor
// change the values.
void PrepareFolder(const QString &Folder)
{
    // Only a folder created here gets the owner-only mode; an existing one keeps its permissions.
    if (!QDir(Folder).exists()) {
        QDir().mkpath(Folder);
        QFile::setPermissions(Folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

void PrepareFile(const QString &FileName)
{
    PrepareFolder(QFileInfo(FileName).absolutePath());
    // O_EXCL makes the call fail when the file is already there, so its contents and mode stay
    // untouched. Other failures are not reported here either.
    const int Fd = ::open(QFile::encodeName(FileName).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (Fd >= 0)
        ::close(Fd);
}

std::unique_ptr<QSettings> OpenFile()
{
    return std::make_unique<QSettings>(PlatRegistryFileName(), QSettings::IniFormat);
}

bool GroupExists(QSettings &S, const QString &Group)
{
    if (Group.isEmpty())
        return true;
    S.beginGroup(Group);
    // QSettings knows a group only through its entries, so a group holding neither values nor
    // subgroups does not exist. The key mark counts as an entry here.
    const bool Exists = !S.childKeys().isEmpty() || !S.childGroups().isEmpty();
    S.endGroup();
    return Exists;
}

bool CreateGroup(QSettings &S, const QString &Group)
{
    if (GroupExists(S, Group))
        return true;
    PrepareFile(S.fileName());
    // Marking the deepest group is enough, since its parents then exist through their subgroups.
    // The root never gets here because GroupExists accepts it.
    S.setValue(Group + QLatin1Char('/') + kKeyMark, true);
    S.sync();
    return S.status() == QSettings::NoError;
}

} // namespace

QString PlatRegistryFileName()
{
    return PlatGetSpecialFolder(TSpecialFolder::Config) + QStringLiteral("Pictora/Registry.ini");
}

// QSettings::setPath does not affect objects that already exist, so this has to run before those
// that should use the folder are constructed. OpenFile passes a full file name and does not depend
// on it.
void PlatSettingsPlaceInit()
{
    const QString Folder = QFileInfo(PlatRegistryFileName()).absolutePath();
    PrepareFolder(Folder);
    // On Linux both formats share their paths; both are set all the same.
    for (const QSettings::Format F : {QSettings::NativeFormat, QSettings::IniFormat})
        for (const QSettings::Scope S : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(F, S, Folder);
}

TPlatRegKey::TPlatRegKey() = default;
TPlatRegKey::~TPlatRegKey() = default;

bool TPlatRegKey::Open(const QString &Key, bool Create)
{
    // Closing first means that a failed Open leaves no key open, not the previous one.
    Close();
    QStringList Parts;
    if (!PartsOfKey(Key, Parts))
        return false;
    std::unique_ptr<QSettings> S = OpenFile();
    const QString Group = ResolveGroup(*S, Parts);
    if (!(Create ? CreateGroup(*S, Group) : GroupExists(*S, Group)))
        return false;
    if (!Group.isEmpty())
        S->beginGroup(Group);
    // Handed over only after every check has passed, so a non-null FSettings means an open key
    // whose group is already entered; value names are relative to it.
    FSettings = std::move(S);
    return true;
}

void TPlatRegKey::Close() { FSettings.reset(); }

bool TPlatRegKey::ValueExists(const QString &Name) const
{
    return FSettings && ValidName(Name) && FSettings->contains(Stored(Name));
}

// Needs an open key, as it dereferences FSettings; callers test that first, directly or through
// ValueExists.
QString TPlatRegKey::Stored(const QString &Name) const { return Existing(FSettings->childKeys(), Name); }

bool TPlatRegKey::ReadInt32(const QString &Name, int32_t &Value) const
{
    if (!ValueExists(Name))
        return false;
    const QVariant V = FSettings->value(Stored(Name));
    // Numbers loaded from the INI file arrive as strings, while one set in this process may still
    // be an int. Other types, such as a list, are refused.
    if (V.typeId() != QMetaType::QString && V.typeId() != QMetaType::Int)
        return false;
    bool Ok = false;
    const qlonglong N = V.typeId() == QMetaType::Int ? V.toInt(&Ok) : V.toString().toLongLong(&Ok, 10);
    // Parsing in 64 bits lets 2147483648 be recognised and refused instead of wrapping to a
    // negative number. Value is left unchanged on failure.
    if (!Ok || N < std::numeric_limits<int32_t>::min() || N > std::numeric_limits<int32_t>::max())
        return false;
    Value = int32_t(N);
    return true;
}

bool TPlatRegKey::ReadString(const QString &Name, QString &Value) const
{
    if (!ValueExists(Name))
        return false;
    const QVariant V = FSettings->value(Stored(Name));
    // A hand-edited text with unquoted commas comes back as a list.
    Value = V.typeId() == QMetaType::QStringList ? V.toStringList().join(QLatin1Char(',')) : V.toString();
    return true;
}

bool TPlatRegKey::WriteInt32(const QString &Name, int32_t Value) { return Write(Name, QVariant(int(Value))); }

bool TPlatRegKey::WriteString(const QString &Name, const QString &Value) { return Write(Name, QVariant(Value)); }

bool TPlatRegKey::Write(const QString &Name, const QVariant &Value)
{
    if (!FSettings || !ValidName(Name))
        return false;
    // Should the file be absent by now, it is created again with the restricted mode before sync
    // writes to it.
    PrepareFile(FSettings->fileName());
    FSettings->setValue(Stored(Name), Value);
    FSettings->sync();
    return FSettings->status() == QSettings::NoError;
}

bool TPlatRegKey::DeleteValue(const QString &Name)
{
    if (!ValueExists(Name))
        return false;
    PrepareFile(FSettings->fileName());
    FSettings->remove(Stored(Name));
    // Removing the last entry would make the key itself vanish, so the mark takes its place.
    if (FSettings->childKeys().isEmpty() && FSettings->childGroups().isEmpty())
        FSettings->setValue(kKeyMark, true);
    FSettings->sync();
    return FSettings->status() == QSettings::NoError;
}

bool TPlatRegKey::RenameValue(const QString &OldName, const QString &NewName)
{
    // The new name must be free without regard to case, so renaming "Size" to "SIZE" is refused as
    // well.
    if (!ValueExists(OldName) || !ValidName(NewName) || ValueExists(NewName))
        return false;
    const QVariant V = FSettings->value(Stored(OldName));
    PrepareFile(FSettings->fileName());
    FSettings->remove(Stored(OldName));
    // NewName can be used as given, since the check above found no stored spelling of it.
    FSettings->setValue(NewName, V);
    FSettings->sync();
    return FSettings->status() == QSettings::NoError;
}

// Leaves out the key mark, so a key without values gives an empty list, as a closed key does.
QStringList TPlatRegKey::GetValueNames() const
{
    QStringList Names;
    if (!FSettings)
        return Names;
    for (const QString &N : FSettings->childKeys())
        if (N != kKeyMark)
            Names << N;
    return Names;
}

bool PlatRegKeyExists(const QString &Key)
{
    QStringList Parts;
    if (!PartsOfKey(Key, Parts))
        return false;
    // A missing file reads as an empty tree: only the root key exists then, and asking creates
    // nothing.
    const std::unique_ptr<QSettings> S = OpenFile();
    return GroupExists(*S, ResolveGroup(*S, Parts));
}

bool PlatRegCreateKey(const QString &Key)
{
    QStringList Parts;
    if (!PartsOfKey(Key, Parts))
        return false;
    const std::unique_ptr<QSettings> S = OpenFile();
    // Also true when the key already existed; nothing is written in that case.
    return CreateGroup(*S, ResolveGroup(*S, Parts));
}
