/*
 * Watches callers' variables for changes. The AddPrm overloads record a variable's address with a
 * snapshot, and IsModified compares the present content with it. Plain values are kept as bytes,
 * so RestoreAllPrms can write them back; strings and memory blocks are kept as size and MD5
 * digest, so they can be compared but not restored. AddItem renews the snapshot when an address is
 * already listed. Since the address is used again later, a variable must still exist at each check
 * or restore.
 */
#include "services/PrmInspect_L.h"

#include "core/Errors_L.h"
#include "core/Format_L.h"
#include "core/Type_H.h"
#include "services/HashData_L.h"

#include <cstring>

namespace {

// For the three kinds excluded here the snapshot is the digest, and btValue holds nothing to write
// back.
bool HasValueCopy(int32_t nType)
{
    return nType != itPtr32 && nType != itText16 && nType != itText8;
}

QString CutInfo(const QString &S)
{
    // PrmModified compares names with this shortened text.
    if (S.size() <= PrmInfoMaxLen)
        return S;
    qsizetype N = PrmInfoMaxLen;
    if (S.at(N - 1).isHighSurrogate())
        --N; // never keep half a surrogate pair
    return S.left(N);
}

QString DigestOf(const QString &S)
{
    // Two bytes for each UTF-16 unit: "abc" is hashed as 6 bytes.
    return HashDataMd5Hex(S.constData(), int64_t(S.size()) * 2);
}

QString DigestOf(const QByteArray &S)
{
    return HashDataMd5Hex(S.constData(), S.size());
}

} // namespace

TPrmInspect::TPrmInspect() = default;
TPrmInspect::~TPrmInspect() = default;

int32_t TPrmInspect::AddValue(void *P, int32_t nType, int32_t nSize, const QString &stPrmInfo)
{
    TPrmItem Item;
    Item.pPrm = P;
    Item.nType = nType;
    Item.nSize = nSize;
    Item.stInfo = CutInfo(stPrmInfo);
    // nSize must not exceed the size of btValue. The overloads below pass 1, 4 or 8, or the size
    // of intptr_t.
    std::memcpy(Item.btValue, P, size_t(nSize));
    return AddItem(Item);
}

int32_t TPrmInspect::AddPrm(bool &V, const QString &stPrmInfo)
{
    return AddValue(&V, itByte, 1, stPrmInfo);
}

int32_t TPrmInspect::AddPrm(uint8_t &V, const QString &stPrmInfo)
{
    return AddValue(&V, itByte, 1, stPrmInfo);
}

int32_t TPrmInspect::AddPrm(int32_t &V, const QString &stPrmInfo)
{
    return AddValue(&V, itInt32, 4, stPrmInfo);
}

int32_t TPrmInspect::AddPrmLongBool(int32_t &V, const QString &stPrmInfo)
{
    // Recorded under another type than a plain int32_t, so adding the same variable through both
    // methods makes AddItem throw.
    return AddValue(&V, itWord32, 4, stPrmInfo);
}

int32_t TPrmInspect::AddPrm(intptr_t &V, const QString &stPrmInfo)
{
    // The type says 32 bits, but comparing and restoring go by nSize, so all 8 bytes count on a
    // 64-bit system.
    return AddValue(&V, itInt32, int32_t(sizeof(V)), stPrmInfo);
}

int32_t TPrmInspect::AddPrm(float &V, const QString &stPrmInfo)
{
    return AddValue(&V, itFloat32, 4, stPrmInfo);
}

int32_t TPrmInspect::AddPrm(double &V, const QString &stPrmInfo)
{
    return AddValue(&V, itFloat64, 8, stPrmInfo);
}

int32_t TPrmInspect::AddPrm(QString &V, const QString &stPrmInfo)
{
    TPrmItem Item;
    // The address of the string object, not of its characters, so the text is still found after
    // the string has reallocated.
    Item.pPrm = &V;
    Item.nType = itText16;
    Item.nSize = int64_t(V.size()) * 2;
    Item.stInfo = CutInfo(stPrmInfo);
    Item.stMd5 = DigestOf(V);
    // Without a digest nothing is added, and an earlier entry for this variable stays as it was.
    if (Item.stMd5.isEmpty())
        return -1;
    return AddItem(Item);
}

int32_t TPrmInspect::AddPrm(QByteArray &V, const QString &stPrmInfo)
{
    TPrmItem Item;
    Item.pPrm = &V;
    Item.nType = itText8;
    Item.nSize = V.size();
    Item.stInfo = CutInfo(stPrmInfo);
    Item.stMd5 = DigestOf(V);
    if (Item.stMd5.isEmpty())
        return -1;
    return AddItem(Item);
}

int32_t TPrmInspect::AddPrm(void *pPrm, int32_t nPrmSize, const QString &stPrmInfo)
{
    TPrmItem Item;
    Item.pPrm = pPrm;
    Item.nType = itPtr32;
    Item.nSize = nPrmSize;
    Item.stInfo = CutInfo(stPrmInfo);
    // The block must be readable for nPrmSize bytes, now and at each later check.
    Item.stMd5 = HashDataMd5Hex(pPrm, nPrmSize);
    if (Item.stMd5.isEmpty())
        return -1;
    return AddItem(Item);
}

int32_t TPrmInspect::AddItem(TPrmItem &Item)
{
    // The list keeps its order, so positions handed out earlier stay valid.
    for (size_t i = 0; i < FPrmList.size(); ++i) {
        TPrmItem &Old = FPrmList[i];
        // The address identifies an entry, so a variable is listed once however often it is added.
        if (Old.pPrm != Item.pPrm)
            continue;
        // The message shows the low 32 bits of the address: 0x7F001234ABCD appears as 1234ABCD.
        if (Old.nType != Item.nType)
            throw EPictoraError(Format("Type mismatch for pointer $%s",
                                       QString::number(uint32_t(quintptr(Item.pPrm)), 16)
                                           .toUpper()
                                           .rightJustified(8, QLatin1Char('0')))
                                    .toStdString());
        // A new snapshot of every kind; the first info text stays.
        Old.nSize = Item.nSize;
        std::memcpy(Old.btValue, Item.btValue, sizeof(Old.btValue));
        Old.stMd5 = Item.stMd5;
        return int32_t(i);
    }
    FPrmList.push_back(std::move(Item));
    return int32_t(FPrmList.size()) - 1;
}

bool TPrmInspect::IsModified(const TPrmItem &Item) const
{
    switch (Item.nType) {
    case itPtr32: {
        const QString D = HashDataMd5Hex(Item.pPrm, Item.nSize);
        // A digest that cannot be made counts as no change.
        return !D.isEmpty() && D.compare(Item.stMd5, Qt::CaseInsensitive) != 0;
    }
    case itText16: {
        const QString &S = *static_cast<const QString *>(Item.pPrm);
        // A different length settles the matter without hashing.
        if (int64_t(S.size()) * 2 != Item.nSize)
            return true;
        const QString D = DigestOf(S);
        return !D.isEmpty() && D.compare(Item.stMd5, Qt::CaseInsensitive) != 0;
    }
    case itText8: {
        const QByteArray &S = *static_cast<const QByteArray *>(Item.pPrm);
        if (int64_t(S.size()) != Item.nSize)
            return true;
        const QString D = DigestOf(S);
        return !D.isEmpty() && D.compare(Item.stMd5, Qt::CaseInsensitive) != 0;
    }
    default:
        if (Item.nSize < 0 || Item.nSize > PrmValueSize)
            throw EPictoraError(Format("Prm:Type=%d, size=%d, info=%s", Item.nType,
                                       Item.nSize, Item.stInfo)
                                    .toStdString());
        // Compares bytes, not numbers: a change from 0.0 to -0.0 counts as modified, while a NaN
        // with the same bits does not.
        return std::memcmp(Item.pPrm, Item.btValue, size_t(Item.nSize)) != 0;
    }
}

bool TPrmInspect::IsAnyPrmModified() const
{
    for (const TPrmItem &Item : FPrmList)
        if (IsModified(Item))
            return true;
    return false;
}

bool TPrmInspect::PrmModified(const QString &stPrmInfo) const
{
    // Entries without an info text cannot be asked for by name; IsAnyPrmModified still checks
    // them.
    if (stPrmInfo.isEmpty())
        return false;
    // The first entry with this name decides, even if a later one has the same name.
    for (const TPrmItem &Item : FPrmList)
        if (Item.stInfo.compare(stPrmInfo, Qt::CaseInsensitive) == 0)
            return IsModified(Item);
    return false;
}

bool TPrmInspect::GetFirstModifiedPrm(QString &stPrmInfo)
{
    FCurrModified = 0;
    return GetNextModifiedPrm(stPrmInfo);
}

bool TPrmInspect::GetNextModifiedPrm(QString &stPrmInfo)
{
    // FCurrModified is the next index to examine. With five entries of which 1 and 3 changed, the
    // first call gives 1 and moves to 2, the second gives 3 and moves to 4, and the third returns
    // false and leaves 5. On false, stPrmInfo is unchanged.
    if (FCurrModified < 0 || FCurrModified >= Count())
        return false;
    for (int32_t i = FCurrModified; i < Count(); ++i) {
        if (IsModified(FPrmList[size_t(i)])) {
            stPrmInfo = FPrmList[size_t(i)].stInfo;
            FCurrModified = i + 1;
            return true;
        }
    }
    FCurrModified = Count();
    return false;
}

void TPrmInspect::RestoreAllPrms()
{
    // Strings must be left out: copying raw bytes over a QString would destroy its internal
    // pointers. The snapshots stay, so a later restore returns to the same values.
    for (const TPrmItem &Item : FPrmList)
        if (HasValueCopy(Item.nType) && Item.nSize > 0 && Item.nSize <= PrmValueSize)
            std::memcpy(Item.pPrm, Item.btValue, size_t(Item.nSize));
}

QString TPrmInspect::PrmInfo(int32_t Index) const
{
    // Also covers the -1 that a failed AddPrm returns.
    if (Index < 0 || Index >= Count())
        return QString();
    return FPrmList[size_t(Index)].stInfo;
}
