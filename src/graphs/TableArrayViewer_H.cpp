/*
 * Bounds-checked access to one table column, whose values sit in one of three separate vectors.
 * The typed setters and getters choose the vector by the C++ type of their argument, while
 * GetStrValue and the two count methods choose it by nDataType. A column therefore needs its type
 * first, then SetValueCount, before a value can be stored through an index.
 */
#include "graphs/TableArrayViewer_H.h"

#include "core/Errors_L.h"
#include "core/String_L.h"

#include <algorithm>

namespace {
template <class T> T &Item(std::vector<T> &A, int32_t i)
{
    // The sign is tested first, since the cast would turn -1 into a huge index.
    if (i < 0 || size_t(i) >= A.size())
        throw ERangeError();
    return A[size_t(i)];
}
template <class T> const T &Item(const std::vector<T> &A, int32_t i)
{
    if (i < 0 || size_t(i) >= A.size())
        throw ERangeError();
    return A[size_t(i)];
}
} // namespace

void TDataArray::SetValue(int32_t ValueIndex, double Value) { Item(DoubleArray, ValueIndex) = Value; }
void TDataArray::SetValue(int32_t ValueIndex, int32_t Value) { Item(IntegerArray, ValueIndex) = Value; }
void TDataArray::SetValue(int32_t ValueIndex, const QString &Value) { Item(StringArray, ValueIndex) = Value; }
void TDataArray::GetValue(int32_t ValueIndex, double &Value) const { Value = Item(DoubleArray, ValueIndex); }
void TDataArray::GetValue(int32_t ValueIndex, int32_t &Value) const { Value = Item(IntegerArray, ValueIndex); }
void TDataArray::GetValue(int32_t ValueIndex, QString &Value) const { Value = Item(StringArray, ValueIndex); }

void TDataArray::GetStrValue(int32_t ValueIndex, QString &Value) const
{
    switch (nDataType) {
    case TavInt32:
        Value = QString::number(Item(IntegerArray, ValueIndex));
        break;
    case TavDouble:
        Value = StrFloatToShortText(Item(DoubleArray, ValueIndex), 3);
        break;
    case TavText:
        Value = Item(StringArray, ValueIndex);
        break;
    default:
        break;
    }
}

void TDataArray::SetValueCount(int32_t nCount)
{
    // A negative count empties the column. Growing appends zeros or empty texts, and values below
    // the new length are kept.
    const size_t n = size_t(std::max(nCount, 0));
    // Vectors of the other types keep their contents and length.
    if (nDataType == TavInt32)
        IntegerArray.resize(n);
    else if (nDataType == TavDouble)
        DoubleArray.resize(n);
    else if (nDataType == TavText)
        StringArray.resize(n);
}

int32_t TDataArray::GetValueCount() const
{
    switch (nDataType) {
    case TavInt32:
        return int32_t(IntegerArray.size());
    case TavDouble:
        return int32_t(DoubleArray.size());
    case TavText:
        return int32_t(StringArray.size());
    default:
        return 0;
    }
}
