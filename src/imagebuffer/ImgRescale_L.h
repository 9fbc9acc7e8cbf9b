#pragma once
// Linear mapping of an array's values from its own range onto a target range.
#include <cstdint>

// Every value v of Source goes to Dest as (v - min) / (max - min) * (Hi - Lo)
// + Lo, min and max taken over Source, converted to Dest's item type. Dest may
// be Source and must be at least as wide and high. False, changing nothing,
// when Lo and Hi are both 0 or the arrays cannot be read or written. A source
// without a range (all values equal) becomes Lo everywhere.
bool ImgRescaleValues(int32_t Dest, int32_t Source, double Lo, double Hi);
