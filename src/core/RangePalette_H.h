#pragma once
// Range palettes: the value range of an image cut into sub-ranges, each with
// its own 256-step colour and opacity table, and a 1000-bin histogram that
// helps choose the limits. Plain records; building the tables, mapping values
// and storing palettes belong to the image windows.
#include "core/Type_H.h"

#include <array>
#include <cstdint>
#include <vector>

constexpr int32_t RangePalSteps = 256;
constexpr int32_t RangeHistBins = 1000;

// One end of a sub-range.
struct tRangePalValue {
    double Value = 0;    // the limit
    int32_t Alpha = 0;   // opacity at the limit
    bool IsFixed = false; // the limit does not follow the data
};

// Colour gradient of a sub-range.
struct tColorGradItem {
    TRGB24 ColorMin{}; // colour at the lower end
    TRGB24 ColorMax{}; // colour at the upper end
    int32_t GradMin = 0;
    int32_t GradMax = 0;
};

using tShortPalette = std::array<TRGB24, RangePalSteps>;
using tShortAlpha = std::array<uint8_t, RangePalSteps>;
static_assert(sizeof(tShortPalette) == 768 && sizeof(tShortAlpha) == 256);

// Statistics of the values inside one sub-range, kept as running sums so they
// never need a second pass over the data.
struct tPalStatItem {
    int32_t Num = 0;
    double Min = 0;
    double Max = 0;
    double Sum = 0;
    double Avg = 0; // mean
    double Dsp = 0; // standard deviation: sqrt(Tds / (Num - 1))
    double Tds = 0; // sum of the squared deviations from the mean
    double Ssp = 0; // running sum of the deviations from the mean
};

// One sub-range.
struct tRangePalleteItem {
    tRangePalValue MinVal;
    tRangePalValue MaxVal;
    int32_t Enabled = 0; // Boolean32
    int32_t ColorMode = 0;
    tColorGradItem ColorGrad;
    tShortPalette ShortPal{};
    tShortAlpha ShortAlpha{};
    tPalStatItem StatInfo;
};
using tRangePalleteItems = std::vector<tRangePalleteItem>;

using tRangeHistgr = std::array<int32_t, RangeHistBins>;
using tRangeHistgrBit = std::array<bool, RangeHistBins>;

struct tRangeHistogram {
    int32_t HistMin = 0; // the histogram covers the bins HistMin..HistMax
    int32_t HistMax = 0;
    tRangeHistgr HistArr{};  // counts
    tRangeHistgrBit HistBit{}; // a mark per bin
};

struct tRangePalette {
    int32_t nPalType = 0;
    int32_t IsIntValues = 0; // Boolean32
    double GlobalMin = 0;    // data range the palette covers
    double GlobalMax = 0;
    double ActMin = 0;       // limits in use
    double ActMax = 0;
    int32_t PalRngMode = 0;
    int32_t PalScheme = 0;
    int32_t PalDatMode = 0;
    int32_t InPercents = 0; // Boolean32: limits in percent of the data range
    tRangePalleteItems SubItems;
    int32_t ActRange = 0; // index of the active sub-range
    tRangeHistogram Histogram;
};
using ptRangePalette = tRangePalette *;
