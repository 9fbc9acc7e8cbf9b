#pragma once
// A table of value columns bound to a graph: named columns of doubles,
// integers or texts, each read-only or editable, and the record that ties
// such a table to its window, a graph viewer and a spectrum.
#include "core/Type_H.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <cstdint>
#include <functional>
#include <vector>

class QObject;

// Column types: the item types Int32, Double and text.
inline constexpr int32_t TavInt32 = itInt32;
inline constexpr int32_t TavDouble = itFloat64;
inline constexpr int32_t TavText = itPAnsiChar;

struct TDataArrayValue {
    int32_t nDataType = 0;
    double DoubleValue = 0;
    int32_t IntegerValue = 0;
    QString StringValue;
};

// One column. The typed accessors throw ERangeError for an index outside
// their array and change nothing; they ignore nDataType.
struct TDataArray {
    int32_t nDataType = 0;
    std::vector<double> DoubleArray;
    std::vector<int32_t> IntegerArray;
    std::vector<QString> StringArray;

    void SetValue(int32_t ValueIndex, double Value);
    void SetValue(int32_t ValueIndex, int32_t Value);
    void SetValue(int32_t ValueIndex, const QString &Value);
    void GetValue(int32_t ValueIndex, double &Value) const;
    void GetValue(int32_t ValueIndex, int32_t &Value) const;
    void GetValue(int32_t ValueIndex, QString &Value) const;
    // The value as text by the column's type (doubles with at most three
    // decimals, trailing zeros cut); another type leaves Value as it was.
    void GetStrValue(int32_t ValueIndex, QString &Value) const;
    // Length of the array of the column's type; other types: nothing, 0.
    void SetValueCount(int32_t nCount);
    int32_t GetValueCount() const;
};

struct TVisualArray {
    QString stCaption;
    bool bReadOnly = false;
    TDataArray DataArray;
};
using TVisualArrays = std::vector<TVisualArray>;

using TProcSetPos = std::function<void(int32_t iWnd, int32_t iPos)>;
using TProcSetValue = std::function<void(int32_t iWnd, const QString &stValueCaption, const TDataArrayValue &Value)>;

struct TTableArrayViewer {
    QPointer<QObject> Form;
    QString stCaption;
    bool bBusy = false;
    int32_t iGraphViewer = -1;
    QUuid nSpcGUID;
    TVisualArrays VisualArrays;
    TProcSetPos pProcSetPos;
    TProcSetValue pProcSetValue;
};
