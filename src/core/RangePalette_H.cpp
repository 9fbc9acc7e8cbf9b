#include "core/RangePalette_H.h"

// The records carry no behaviour; these pin the sizes the palette and
// histogram code index by.
static_assert(std::tuple_size_v<tShortPalette> == RangePalSteps);
static_assert(std::tuple_size_v<tRangeHistgr> == RangeHistBins);
static_assert(std::tuple_size_v<tRangeHistgrBit> == RangeHistBins);
