/*
 * Keeps a list of text lines with a pointer beside each, and answers lookups by whole line or by
 * name from chained hash tables that map a text to its line index. Edits end in Changed, which
 * marks both tables stale; the next IndexOf or IndexOfName rebuilds its own table in one pass, so
 * a run of edits without lookups costs one rebuild per table at most. Lines and pointers are
 * parallel arrays, so an edit has to keep their length and order equal. Case is folded by the list
 * before a key reaches the hash, so stored and sought keys must both pass through HashKey.
 */
#include "core/HashStrLst_L.h"

#include <algorithm>
#include <numeric>

namespace {

// The bucket count does not grow with the list: 2560 lines give chains of about 10 entries on
// average.
constexpr uint32_t kListHashSize = 256;

// Invariant upper case: only a-z change.
QString AsciiUpper(const QString &S)
{
    // R shares its data with S until the loop below detaches it, so the caller's text is not
    // altered.
    QString R = S;
    for (QChar &c : R)
        if (c >= 'a' && c <= 'z')
            c = QChar(c.unicode() - ('a' - 'A'));
    return R;
}

// Leaves an empty table either way: the first lookup creates it, later rebuilds reuse its bucket
// array.
void Rebuild(std::unique_ptr<TWideStringHash> &Hash)
{
    if (Hash)
        Hash->Clear();
    else
        Hash = std::make_unique<TWideStringHash>(kListHashSize);
}

} // namespace

// ---- TWideStringHash ----

TWideStringHash::TWideStringHash(uint32_t Size) : Buckets(std::max<uint32_t>(Size, 1)) {}

TWideStringHash::~TWideStringHash()
{
    // Without this the bucket vector would free each chain through its owners, with one nested
    // call per entry.
    Clear();
}

void TWideStringHash::Add(const QString &Key, int32_t Value)
{
    auto &Head = Buckets[HashOf(Key) % uint32_t(Buckets.size())];
    auto Item = std::make_unique<THashItem>();
    Item->Key = Key;
    Item->Value = Value;
    // The old head moves into the new entry first; overwriting Head before that would free the
    // whole chain.
    Item->Next = std::move(Head);
    Head = std::move(Item);
}

void TWideStringHash::Clear()
{
    // Unlink one entry at a time: freeing a long chain through its owners
    // would recurse once per entry.
    for (auto &Head : Buckets)
        while (Head)
            Head = std::move(Head->Next);
}

// Returning the link instead of the entry lets Remove splice an entry out without tracking its
// predecessor.
std::unique_ptr<THashItem> &TWideStringHash::Find(const QString &Key)
{
    std::unique_ptr<THashItem> *Link = &Buckets[HashOf(Key) % uint32_t(Buckets.size())];
    while (*Link && (*Link)->Key != Key)
        Link = &(*Link)->Next;
    return *Link;
}

bool TWideStringHash::Modify(const QString &Key, int32_t Value)
{
    auto &Link = Find(Key);
    if (!Link)
        return false;
    Link->Value = Value;
    return true;
}

void TWideStringHash::Remove(const QString &Key)
{
    auto &Link = Find(Key);
    // The move detaches the successor before the found entry is freed, so the rest of the chain
    // survives.
    if (Link)
        Link = std::move(Link->Next);
}

int32_t TWideStringHash::ValueOf(const QString &Key)
{
    const auto &Link = Find(Key);
    // A stored -1 would look like a missing key; the list stores only indexes from 0 up.
    return Link ? Link->Value : -1;
}

uint32_t TWideStringHash::HashOf(const QString &Key) const
{
    // "AB" gives 0x41, then 0x104 xor 0x42 = 0x146, which is bucket 70 of 256; an empty key hashes
    // to 0.
    uint32_t h = 0;
    for (const QChar c : Key)
        h = ((h << 2) | (h >> 30)) ^ c.unicode();
    return h;
}

// ---- TWideHashedStringList ----

TWideHashedStringList::TWideHashedStringList() = default;

TWideHashedStringList::~TWideHashedStringList() = default;

QString TWideHashedStringList::Strings(int32_t Index) const
{
    return (Index >= 0 && Index < Count()) ? FStrings[Index] : QString();
}

bool TWideHashedStringList::SetStrings(int32_t Index, const QString &S)
{
    if (Index < 0 || Index >= Count())
        return false;
    FStrings[Index] = S;
    Changed();
    return true;
}

void *TWideHashedStringList::Objects(int32_t Index) const
{
    return (Index >= 0 && Index < Count()) ? FObjects[size_t(Index)] : nullptr;
}

bool TWideHashedStringList::SetObjects(int32_t Index, void *Obj)
{
    if (Index < 0 || Index >= Count())
        return false;
    FObjects[size_t(Index)] = Obj;
    // The pointers are not part of either table, but the shared route through Changed marks them
    // stale here too.
    Changed();
    return true;
}

int32_t TWideHashedStringList::Add(const QString &S)
{
    return AddObject(S, nullptr);
}

int32_t TWideHashedStringList::AddObject(const QString &S, void *Obj)
{
    const int32_t Index = Count();
    InsertObject(Index, S, Obj);
    return Index;
}

bool TWideHashedStringList::Insert(int32_t Index, const QString &S)
{
    return InsertObject(Index, S, nullptr);
}

bool TWideHashedStringList::InsertObject(int32_t Index, const QString &S, void *Obj)
{
    // Index may equal Count, which appends; AddObject relies on this.
    if (Index < 0 || Index > Count())
        return false;
    FStrings.insert(Index, S);
    FObjects.insert(FObjects.begin() + Index, Obj);
    Changed();
    return true;
}

bool TWideHashedStringList::Delete(int32_t Index)
{
    if (Index < 0 || Index >= Count())
        return false;
    FStrings.removeAt(Index);
    FObjects.erase(FObjects.begin() + Index);
    Changed();
    return true;
}

void TWideHashedStringList::Clear()
{
    if (FStrings.isEmpty())
        return;
    FStrings.clear();
    FObjects.clear();
    Changed();
}

bool TWideHashedStringList::Exchange(int32_t Index1, int32_t Index2)
{
    if (Index1 < 0 || Index1 >= Count() || Index2 < 0 || Index2 >= Count())
        return false;
    FStrings.swapItemsAt(Index1, Index2);
    std::swap(FObjects[size_t(Index1)], FObjects[size_t(Index2)]);
    Changed();
    return true;
}

void TWideHashedStringList::Sort()
{
    if (Count() < 2)
        return;
    // Qt folds letters beyond ASCII here, while HashKey does not, so lines that sort as equal can
    // still be different lookup keys.
    const Qt::CaseSensitivity Cs = FCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    std::vector<int32_t> Order(static_cast<size_t>(Count()));
    std::iota(Order.begin(), Order.end(), 0);
    // Indexes are sorted instead of lines, so one order can be applied to both arrays. Equal lines
    // keep their sequence: "b", "A", "a" without case gives the order 1, 2, 0.
    std::stable_sort(Order.begin(), Order.end(), [&](int32_t a, int32_t b) {
        return QString::compare(FStrings[a], FStrings[b], Cs) < 0;
    });
    QStringList Strings;
    std::vector<void *> Objects;
    Strings.reserve(Count());
    Objects.reserve(size_t(Count()));
    for (const int32_t i : Order) {
        Strings.append(FStrings[i]);
        Objects.push_back(FObjects[size_t(i)]);
    }
    FStrings = std::move(Strings);
    FObjects = std::move(Objects);
    Changed();
}

void TWideHashedStringList::BeginUpdate()
{
    ++FUpdateCount;
}

void TWideHashedStringList::EndUpdate()
{
    // A call without an open block is ignored, so the count never drops below zero here.
    if (FUpdateCount == 0)
        return;
    if (--FUpdateCount == 0)
        Changed();
}

void TWideHashedStringList::SetCaseSensitive(bool Value)
{
    if (Value == FCaseSensitive)
        return;
    FCaseSensitive = Value;
    // The keys were folded (or not) for the old setting.
    FValueHashValid = false;
    FNameHashValid = false;
}

void TWideHashedStringList::Changed()
{
    // Invalid before the event fires, so that a handler looking a line up
    // already sees the change.
    FValueHashValid = false;
    FNameHashValid = false;
    // An open block holds back only the event; the tables are already stale, so lookups inside the
    // block see the edits.
    if (FUpdateCount == 0 && OnChange)
        OnChange(*this);
}

QString TWideHashedStringList::HashKey(const QString &S) const
{
    return FCaseSensitive ? S : AsciiUpper(S);
}

int32_t TWideHashedStringList::IndexOf(const QString &S)
{
    if (!FValueHashValid) {
        Rebuild(FValueHash);
        // The ascending order matters: Add puts new entries in front, so for "a", "b", "a" the
        // lookup of "a" finds index 2.
        for (int32_t i = 0; i < Count(); ++i)
            FValueHash->Add(HashKey(FStrings[i]), i);
        FValueHashValid = true;
    }
    return FValueHash->ValueOf(HashKey(S));
}

int32_t TWideHashedStringList::IndexOfName(const QString &Name)
{
    if (!FNameHashValid) {
        Rebuild(FNameHash);
        for (int32_t i = 0; i < Count(); ++i) {
            // "a=b=c" is stored under "a" and "=x" under the empty name; a line without "=" gets
            // no entry.
            const qsizetype p = FStrings[i].indexOf('=');
            if (p >= 0)
                FNameHash->Add(HashKey(FStrings[i].left(p)), i);
        }
        FNameHashValid = true;
    }
    return FNameHash->ValueOf(HashKey(Name));
}
