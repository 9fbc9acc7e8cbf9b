/*
 * Keeps named values as raw bytes in an array whose slots 0 to FSeek are in use and whose rest is
 * spare. The typed Add and Get overloads only choose a type code and a size; PutValue and GetValue
 * do the copying, and both find the slot through IndexOf. The type code stored with the bytes
 * decides whether a later read succeeds.
 */
#include "services/StorageVal_L.h"

#include "core/Type_H.h"

#include <cstring>

TStorageVal::TStorageVal() = default;

TStorageVal::~TStorageVal()
{
    Clear();
}

void TStorageVal::Clear()
{
    // Swapping with a temporary releases the memory as well, which clear() alone need not do.
    TItems().swap(FVals);
    FSeek = -1;
}

int32_t TStorageVal::IndexOf(const QString &Name) const
{
    // A linear search that stops at FSeek, since the slots above it hold no values yet.
    for (int32_t i = 0; i <= FSeek; ++i)
        if (FVals[size_t(i)].stName.compare(Name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// A known name keeps its slot, and its type may change. Size must not exceed the 8 bytes of a
// slot; the callers pass 1, 4 or 8.
void TStorageVal::PutValue(const QString &Name, int32_t nType, const void *P, size_t Size)
{
    int32_t i = IndexOf(Name);
    if (i < 0) {
        i = ++FSeek;
        // The first name makes FSeek 0 with capacity 0, so the array grows to 10; the eleventh
        // makes it 10 and the array grows to 20.
        if (FSeek >= Capacity())
            FVals.resize(FVals.size() + GrowBy);
        FVals[size_t(i)].stName = Name;
    }
    TItem &It = FVals[size_t(i)];
    // Clear the whole slot so no byte of an earlier, wider value survives.
    std::memset(It.Value, 0, sizeof(It.Value));
    std::memcpy(It.Value, P, Size);
    It.nType = nType;
}

bool TStorageVal::GetValue(const QString &Name, int32_t nType, void *P, size_t Size) const
{
    const int32_t i = IndexOf(Name);
    // Leaves before the copy, so the caller's variable keeps its value when the name is missing or
    // the type differs.
    if (i < 0 || FVals[size_t(i)].nType != nType)
        return false;
    std::memcpy(P, FVals[size_t(i)].Value, Size);
    return true;
}

void TStorageVal::Add(int32_t Value, const QString &Name)
{
    PutValue(Name, itInt32, &Value, sizeof(Value));
}

void TStorageVal::Add(uint32_t Value, const QString &Name)
{
    PutValue(Name, itWord32, &Value, sizeof(Value));
}

void TStorageVal::Add(bool Value, const QString &Name)
{
    // Stored as one byte of 0 or 1, so the stored form does not depend on the size of bool.
    const uint8_t B = Value ? 1 : 0;
    PutValue(Name, itBool8, &B, 1);
}

void TStorageVal::Add(double Value, const QString &Name)
{
    PutValue(Name, itFloat64, &Value, sizeof(Value));
}

void TStorageVal::AddLongBool(int32_t Value, const QString &Name)
{
    PutValue(Name, itBool32, &Value, sizeof(Value));
}

bool TStorageVal::Get(int32_t &Value, const QString &Name) const
{
    return GetValue(Name, itInt32, &Value, sizeof(Value));
}

bool TStorageVal::Get(uint32_t &Value, const QString &Name) const
{
    return GetValue(Name, itWord32, &Value, sizeof(Value));
}

bool TStorageVal::Get(bool &Value, const QString &Name) const
{
    // Read through a byte, so that Value is written only after the lookup has succeeded.
    uint8_t B = 0;
    if (!GetValue(Name, itBool8, &B, 1))
        return false;
    Value = B != 0;
    return true;
}

bool TStorageVal::Get(double &Value, const QString &Name) const
{
    return GetValue(Name, itFloat64, &Value, sizeof(Value));
}

bool TStorageVal::GetLongBool(int32_t &Value, const QString &Name) const
{
    return GetValue(Name, itBool32, &Value, sizeof(Value));
}
