#pragma once
// What the measuring windows do per tool type is their own business, not
// the kind's: each keeps it as a small table of (type, value) rows.
#include "tools/ImgTool_L.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

template <typename V>
struct TMeasureKindRow {
    int32_t Type;
    V Value;
};

// The value of the type's row; Default for a type without one.
template <typename V, size_t N>
V MeasureByKind(const TMeasureKindRow<V> (&Rows)[N], int32_t Type, V Default = V{})
{
    for (const TMeasureKindRow<V> &R : Rows)
        if (R.Type == Type)
            return R.Value;
    return Default;
}

// The type is one of the listed ones.
template <size_t N>
bool MeasureKindIn(const int32_t (&Types)[N], int32_t Type)
{
    return std::find(std::begin(Types), std::end(Types), Type) != std::end(Types);
}

// The kinds whose profile runs along one image row or column, the tool's
// flags saying which: the graph follows it with one cursor and the curve's
// name ends in the direction's letter.
inline constexpr int32_t MeasureAxisProfileKinds[] = {ttCursor};
