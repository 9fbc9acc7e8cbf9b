#pragma once
// A small store of named values of fixed size (per-item switches such as
// "Bkg%d" and "Ffc%d"). Names are matched without regard to letter case.
// Each value keeps its type: reading it back as another type finds nothing,
// as if the name were not stored, instead of reinterpreting its bytes.
#include <QtCore/QString>
#include <cstdint>
#include <vector>

class TStorageVal {
public:
    struct TItem {
        QString stName;
        uint8_t Value[8] = {};
        int32_t nType = 0; // item type code of the value
    };
    using TItems = std::vector<TItem>;

    // The array grows by this many items at a time.
    static constexpr int32_t GrowBy = 10;

    TStorageVal();
    ~TStorageVal();

    // Forgets all values and frees the array.
    void Clear();

    // Stores the value under Name, replacing any value (of any type) stored
    // there before.
    void Add(int32_t Value, const QString &Name);   // Integer
    void Add(uint32_t Value, const QString &Name);  // Cardinal
    void Add(bool Value, const QString &Name);
    void Add(double Value, const QString &Name);
    void AddLongBool(int32_t Value, const QString &Name);

    // True and Value set when Name holds a value of that type; otherwise
    // false and Value untouched.
    bool Get(int32_t &Value, const QString &Name) const;
    bool Get(uint32_t &Value, const QString &Name) const;
    bool Get(bool &Value, const QString &Name) const;
    bool Get(double &Value, const QString &Name) const;
    bool GetLongBool(int32_t &Value, const QString &Name) const;

    // Position of Name among the values in use, or -1.
    int32_t IndexOf(const QString &Name) const;
    int32_t Count() const { return FSeek + 1; }
    int32_t Capacity() const { return int32_t(FVals.size()); }

private:
    void PutValue(const QString &Name, int32_t nType, const void *P, size_t Size);
    bool GetValue(const QString &Name, int32_t nType, void *P, size_t Size) const;

    int32_t FSeek = -1;
    TItems FVals;
};
