#pragma once
// What the measuring windows do per tool type is their own business, not
// the kind's: each keeps it as a small table of (type, value) rows, and
// tells its rows to the kinds' table test (MeasureKindTables).
#include "tools/ImgTool_L.h"
#include "tools/ToolKind_L.h"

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

// The tables of kinds of this folder's files (TToolKindTable), one function
// a file, and all of them together with the list above.
void MeasuringKindTables(TToolKindTables &Out);
void MeasuringEditKindTables(TToolKindTables &Out);
void MeasuringSummaryKindTables(TToolKindTables &Out);
void MeasuringFormKindTables(TToolKindTables &Out);
void MeasuringParamSelectKindTables(TToolKindTables &Out);
void SpcImgKindTables(TToolKindTables &Out);
void SpcImgProfileKindTables(TToolKindTables &Out);
inline TToolKindTables MeasureKindTables()
{
    TToolKindTables Out{{"measure/MeasureKinds_U.h MeasureAxisProfileKinds", ToolKindTypesOf(MeasureAxisProfileKinds)}};
    MeasuringKindTables(Out);
    MeasuringEditKindTables(Out);
    MeasuringSummaryKindTables(Out);
    MeasuringFormKindTables(Out);
    MeasuringParamSelectKindTables(Out);
    SpcImgKindTables(Out);
    SpcImgProfileKindTables(Out);
    return Out;
}
