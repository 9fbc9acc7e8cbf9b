#pragma once
// A string list whose IndexOf and IndexOfName answer from hash tables, for
// phrase tables that are filled once and then looked up many times.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// One entry of a bucket chain.
struct THashItem {
    std::unique_ptr<THashItem> Next;
    QString Key; // stored as given: no case folding at this level
    int32_t Value = 0;
};

// Chained bucket hash from strings to integers. Keys are not unique: the
// newest entry of a key is found first.
class TWideStringHash {
public:
    // Size buckets, fixed for the life of the hash (at least one).
    explicit TWideStringHash(uint32_t Size);
    virtual ~TWideStringHash();
    TWideStringHash(const TWideStringHash &) = delete;
    TWideStringHash &operator=(const TWideStringHash &) = delete;

    // Puts a new entry in front of the key's chain, without looking for an
    // equal key.
    void Add(const QString &Key, int32_t Value);
    // Frees every entry; the bucket count stays.
    void Clear();
    // Sets the value of the first entry of Key; false when there is none.
    bool Modify(const QString &Key, int32_t Value);
    // Unlinks and frees the first entry of Key, if any.
    void Remove(const QString &Key);
    // The value of the first entry of Key, or -1.
    int32_t ValueOf(const QString &Key);

    // h := rotate-left(h, 2) xor code unit, over the key's UTF-16 code units.
    virtual uint32_t HashOf(const QString &Key) const;

    uint32_t BucketCount() const { return uint32_t(Buckets.size()); }

protected:
    // The link (a bucket head or an entry's Next) that refers to the first
    // entry of Key; it holds null when there is none.
    std::unique_ptr<THashItem> &Find(const QString &Key);

    std::vector<std::unique_ptr<THashItem>> Buckets;
};

// A string list with objects, a CaseSensitive setting, update blocks and a
// change event, plus two lazily rebuilt hashes: whole lines, and names (the
// text before the first "="). For duplicate lines or names the lookups answer
// the last index. Without CaseSensitive only the ASCII letters are folded.
// An index outside the list makes a call do nothing (and return false, an
// empty text or null).
class TWideHashedStringList {
public:
    TWideHashedStringList();
    virtual ~TWideHashedStringList();
    TWideHashedStringList(const TWideHashedStringList &) = delete;
    TWideHashedStringList &operator=(const TWideHashedStringList &) = delete;

    int32_t Count() const { return int32_t(FStrings.size()); }
    QString Strings(int32_t Index) const;
    bool SetStrings(int32_t Index, const QString &S);
    void *Objects(int32_t Index) const;
    bool SetObjects(int32_t Index, void *Obj);
    const QStringList &Lines() const { return FStrings; }

    int32_t Add(const QString &S);
    int32_t AddObject(const QString &S, void *Obj);
    bool Insert(int32_t Index, const QString &S);
    bool InsertObject(int32_t Index, const QString &S, void *Obj);
    bool Delete(int32_t Index);
    void Clear();
    bool Exchange(int32_t Index1, int32_t Index2);
    // Ascending order by code units, folding case when not CaseSensitive.
    void Sort();

    void BeginUpdate();
    void EndUpdate();
    int32_t UpdateCount() const { return FUpdateCount; }

    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool Value);

    // Fired by Changed when no update block is open.
    std::function<void(TWideHashedStringList &)> OnChange;

    // The last index holding S, -1 when none.
    virtual int32_t IndexOf(const QString &S);
    // The last index of a line "Name=...", -1 when none.
    virtual int32_t IndexOfName(const QString &Name);

protected:
    // Called after every change of the lines or their objects and at the end
    // of an update block.
    virtual void Changed();

private:
    QString HashKey(const QString &S) const;

    QStringList FStrings;
    std::vector<void *> FObjects;
    bool FCaseSensitive = false;
    int32_t FUpdateCount = 0;

    std::unique_ptr<TWideStringHash> FValueHash;
    std::unique_ptr<TWideStringHash> FNameHash;
    bool FValueHashValid = false;
    bool FNameHashValid = false;
};
