#pragma once
// A stack for saving and restoring values, which can check that a value is
// popped into the variable it was pushed from.
#include "core/Errors_L.h"

#include <QtCore/QString>

#include <cstdint>
#include <vector>

template <typename T>
struct TStackItem {
    QString stName; // the address of the variable pushed from, hexadecimal
    T Value{};
};

// The class name the stack's messages give.
template <typename T>
struct TStackTypeName;
template <>
struct TStackTypeName<bool> {
    static constexpr const char *Name = "TStack<System.Boolean>";
};
template <>
struct TStackTypeName<int32_t> {
    static constexpr const char *Name = "TStack<System.Integer>";
};

// At least eight upper-case hexadecimal digits of an address.
QString StackAddressText(const void *Address);

template <typename T>
class TStack {
public:
    bool Validate = false;

    int Seek() const { return FSeek; }
    int Capacity() const { return int(FStackItems.size()); }

    // The top is Value, remembered with the address of the variable.
    void Push(const T &Value)
    {
        ++FSeek;
        if (FSeek >= Capacity())
            FStackItems.resize(FStackItems.size() + 10);
        FStackItems[size_t(FSeek)] = {StackAddressText(&Value), Value};
    }
    // Throws "Stack (<class>) is empty." on an empty stack and, with
    // Validate, "Value to pop not valid." when Value is not the variable
    // the top was pushed from; the stack is unchanged then.
    void Pop(T &Value)
    {
        if (FSeek < 0)
            throw EPictoraError(QStringLiteral("Stack (%1) is empty.")
                                    .arg(QLatin1String(TStackTypeName<T>::Name))
                                    .toStdString());
        if (Validate &&
            StackAddressText(&Value).compare(FStackItems[size_t(FSeek)].stName, Qt::CaseInsensitive) != 0)
            throw EPictoraError("Value to pop not valid.");
        Value = FStackItems[size_t(FSeek)].Value;
        --FSeek;
    }
    void Clear()
    {
        FStackItems.clear();
        FSeek = -1;
    }
    // The values from the bottom to the top.
    std::vector<T> Frame() const
    {
        std::vector<T> F;
        for (int i = 0; i <= FSeek; ++i)
            F.push_back(FStackItems[size_t(i)].Value);
        return F;
    }

private:
    int FSeek = -1;
    std::vector<TStackItem<T>> FStackItems;
};

// The program-wide stacks; nothing uses them yet.
extern TStack<bool> *StackBoolean;
extern TStack<int32_t> *StackInteger;
void StackInit();
void StackDone();
