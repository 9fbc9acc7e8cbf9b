#pragma once
// The program's exceptions. Protocol errors of the data layer carry fixed texts
// ("Access session for READ/WRITE was NOT OPENED!") in EPictoraError; numeric
// failures that are run-time errors (range, overflow, invalid operation) have
// their own classes.
#include <stdexcept>
#include <string>

class EPictoraError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A value outside the range of its destination (a rounded coordinate beyond
// int32, an index past the end).
class ERangeError : public EPictoraError {
public:
    ERangeError() : EPictoraError("Range check error") {}
    using EPictoraError::EPictoraError;
};

// An integer operation whose result cannot be represented.
class EIntOverflow : public EPictoraError {
public:
    EIntOverflow() : EPictoraError("Integer overflow") {}
    using EPictoraError::EPictoraError;
};

// A floating-point operation on a value that is not a number.
class EInvalidOp : public EPictoraError {
public:
    EInvalidOp() : EPictoraError("Invalid floating point operation") {}
    using EPictoraError::EPictoraError;
};

// An integer division by zero, raised where the program means to raise one.
class EDivByZero : public EPictoraError {
public:
    EDivByZero() : EPictoraError("Division by zero") {}
    using EPictoraError::EPictoraError;
};
