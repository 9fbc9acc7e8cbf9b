#pragma once
// Range palettes: initialisation, scheme presets, building the short palettes
// and alpha tables, clearing statistics and copying. The record is
// tRangePalette of core/RangePalette_H.h.
#include "core/RangePalette_H.h"

#include <cstdint>

// False for nullptr; otherwise resets the palette to type PalType, global and
// active range 0..255 and one grey sub-range, and returns true.
bool RangePalInit(tRangePalette *Pal, int32_t PalType);
bool RangePalInit(tRangePalette &Pal, int32_t PalType);
// Sub-range defaults; statistics and tables are left alone.
void RangePalItemInit(tRangePalleteItem &Item);
// Applies a scheme preset 0..3 (other values unfix the limits only).
void RangePalSetScheme(tRangePalette &Pal, int32_t Scheme);
// Rebuilds ActMin, ActMax and every short palette and alpha table.
void RangePalRebuild(tRangePalette &Pal);
void RangePalItemBuild(double GlobalMin, double GlobalMax, tRangePalleteItem &Item);
void RangePalBuildGradient(int32_t GradMin, int32_t GradMax, const TRGB24 &Base, tShortPalette &Pal);
void RangePalBuildSingleShade(int32_t GradMin, const TRGB24 &Base, tShortPalette &Pal);
void RangePalBuildPosGradient(double GlobalMin, double GlobalMax, double MinValue, double MaxValue,
                              int32_t GradMin, const TRGB24 &Base, tShortPalette &Pal);
// Alphas must lie in 0..255: anything else throws ERangeError.
void RangePalBuildAlpha(int32_t MinAlpha, int32_t MaxAlpha, tShortAlpha &Alpha);
// Zeroes the statistics (Tds kept) and the histogram counts and marks.
void RangePalClearStats(tRangePalette &Pal);
// Copies a palette completely; a source without sub-ranges initialises the
// target with type -1. InPercents and ActRange stay the target's.
void RangePalCopy(const tRangePalette &Src, tRangePalette &Dest);
