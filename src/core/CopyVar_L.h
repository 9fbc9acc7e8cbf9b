#pragma once
// Conversion of one item of any supported type into one item of another, as a
// table of small procedures indexed [destination code][source code]. The line
// reader/writer picks a cell once per line set-up and then pays one indirect
// call per item. Every conversion truncates toward zero and saturates at the
// destination's limits; a NaN going to an integer (or integer-colour)
// destination throws EInvalidOp and leaves the destination untouched.
#include "core/Type_H.h"

#include <array>
#include <cstdint>

using TCopyVarTable = std::array<std::array<TCopyVarProc, TypeCodeCount>, TypeCodeCount>;

// [destination][source]; an empty cell (nullptr) means the pair has no
// conversion and must never be called. Read-only after CopyVarInit().
extern TCopyVarTable CopyVarTable;

// The RGB channel value that stands for HSV value 1.0.
constexpr double HSVScale = 255.0;

// Enters the procedure of the pair into CopyVarTable (codes 0..30; any other
// code is ignored). A pair without a procedure leaves its cell empty.
void CopyVarSelect(int32_t Dst, int32_t Src);
// Empties every cell and enters every pair.
void CopyVarFillTable();

// Element arithmetic on doubles (a divisor of exactly 0 gives 0) and on int64
// (overflow throws EIntOverflow; division truncates, a divisor of 0 gives 0).
using TArithF64Proc = void (*)(double &Result, const double &A, const double &B);
using TArithI64Proc = void (*)(int64_t &Result, const int64_t &A, const int64_t &B);
extern TArithF64Proc CopyVarAddF64, CopyVarSubF64, CopyVarMulF64, CopyVarDivF64;
extern TArithI64Proc CopyVarAddI64, CopyVarSubI64, CopyVarMulI64, CopyVarDivI64;

// Fills the table and sets the arithmetic procedures; CopyVarDone empties them.
void CopyVarInit();
void CopyVarDone();
