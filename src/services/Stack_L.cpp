/*
 * Creates and frees the two program-wide stacks and writes addresses in the form that TStack
 * stores and compares.
 */
#include "services/Stack_L.h"

TStack<bool> *StackBoolean = nullptr;
TStack<int32_t> *StackInteger = nullptr;

QString StackAddressText(const void *Address)
{
    // Eight is a minimum width: 0x1A2B gives "00001A2B", while a longer address keeps all its
    // digits.
    return QStringLiteral("%1").arg(quintptr(Address), 8, 16, QLatin1Char('0')).toUpper();
}

void StackInit()
{
    // A repeated start frees the earlier stacks first instead of leaking them.
    StackDone();
    StackBoolean = new TStack<bool>();
    StackInteger = new TStack<int32_t>();
}

void StackDone()
{
    delete StackBoolean;
    StackBoolean = nullptr;
    delete StackInteger;
    StackInteger = nullptr;
}
