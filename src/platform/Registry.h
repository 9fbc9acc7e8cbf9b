#pragma once
// Stand-in for the current user's registry: one INI file in the user's
// configuration folder (below PICTORA_ROOT when that is set), private to the
// user. Key paths are written as in the registry, with "\" between the parts
// ("Software\Vantrel\Pictora Viewer"). As in the registry, key and value names
// compare without regard to case and keep the spelling they were first
// written with. Nothing here raises: failures are results.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>
#include <memory>

class QSettings;
class QVariant;

// One open key. Changes are written out by every Write call.
class TPlatRegKey {
public:
    TPlatRegKey();
    ~TPlatRegKey();
    TPlatRegKey(const TPlatRegKey &) = delete;
    TPlatRegKey &operator=(const TPlatRegKey &) = delete;

    // Opens Key; a missing key fails unless Create is set, which makes it and
    // the keys above it. False also for a key path with "/" in a part.
    bool Open(const QString &Key, bool Create);
    void Close();
    bool IsOpen() const { return FSettings != nullptr; }

    // Value names must be non-empty and hold neither "/" nor "\".
    bool ValueExists(const QString &Name) const;
    // False when the value is missing or is no decimal 32-bit integer.
    bool ReadInt32(const QString &Name, int32_t &Value) const;
    // False when the value is missing.
    bool ReadString(const QString &Name, QString &Value) const;
    // False when the key is not open, the name is not allowed or the file
    // cannot be written.
    bool WriteInt32(const QString &Name, int32_t Value);
    bool WriteString(const QString &Name, const QString &Value);
    // False when the value is missing or the file cannot be written. The key
    // stays when its last value goes.
    bool DeleteValue(const QString &Name);
    // Gives the value NewName the data of OldName and deletes OldName; false,
    // with nothing changed, when OldName is missing or NewName exists.
    bool RenameValue(const QString &OldName, const QString &NewName);
    // The names of the key's values (not of its sub-keys), in no set order.
    QStringList GetValueNames() const;

private:
    bool Write(const QString &Name, const QVariant &Value);
    QString Stored(const QString &Name) const;

    std::unique_ptr<QSettings> FSettings;
};

bool PlatRegKeyExists(const QString &Key);
// Makes Key (and the keys above it) unless it exists; false when it cannot.
bool PlatRegCreateKey(const QString &Key);
// The file that holds the values.
QString PlatRegistryFileName();
// Points Qt's own per-user settings (the file dialog's history and places)
// at the folder of the registry file, so that the program stores nothing
// outside its folders. Called at start-up before any dialog runs.
void PlatSettingsPlaceInit();
