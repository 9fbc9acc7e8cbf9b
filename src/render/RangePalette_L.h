#pragma once
// Range palettes: initialisation, scheme presets, building the short palettes
// and alpha tables, the two lookups, clearing statistics and copying, and the
// palette as an XML document. The record is tRangePalette of
// core/RangePalette_H.h.
#include "core/RangePalette_H.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <cstdint>

class TXMLConfig;

// A looked-up colour: bytes b, g, r, a in memory, the layout of one pixel of
// a 32-bit bitmap (a QRgb on this little-endian platform).
using tRangePalPixel = uint32_t;
inline tRangePalPixel RangePalPixel(const TRGB24 &C, uint32_t Alpha)
{
    return uint32_t(C.b) | uint32_t(C.g) << 8 | uint32_t(C.r) << 16 | Alpha << 24;
}

// The most sub-ranges a document may bring.
constexpr int32_t RangePalMaxSubItems = 256;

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

// By nPalType: 0 RangePalLookupStat, 1 and -1 RangePalLookup, others false.
bool RangePalMapValue(tRangePalette &Pal, double X, tRangePalPixel &Pixel, bool DoStats);
// Pixel := 0; the first enabled sub-range of 1.. holding X, else sub-range 0
// when it holds X (enabled or not), gives the colour. Read-only.
bool RangePalLookup(const tRangePalette &Pal, double X, tRangePalPixel &Pixel);
// Counts X in the histogram, colours it from the first sub-range holding it
// when that one colours (RangePalRangeColours) and, with DoStats, adds X to
// its statistics. Index: that sub-range, -1 when none. A NaN is neither
// counted nor coloured. Pixel is left as it was when nothing colours.
bool RangePalLookupStat(tRangePalette &Pal, double X, tRangePalPixel &Pixel, int32_t &Index,
                        bool DoStats);

// The pieces of RangePalLookupStat, for callers that keep their own counts.
// Histogram bin 0..999 of X over the global range; -1 for a NaN.
int32_t RangePalHistBin(const tRangePalette &Pal, double X);
// The first sub-range with MinVal <= X <= MaxVal, -1 when none.
int32_t RangePalFindRange(const tRangePalette &Pal, double X);
// Whether sub-range Index colours in RangePalLookupStat: enabled, and the
// middle one under scheme 3.
bool RangePalRangeColours(const tRangePalette &Pal, int32_t Index);
// The table entry of X inside the sub-range, with its alpha.
tRangePalPixel RangePalItemPixel(const tRangePalleteItem &Item, double X);
// One more value into running statistics.
void RangePalStatAdd(tPalStatItem &S, double X);
// The statistics of N > 0 values from their exact sum and sum of squared
// deviations from the mean.
tPalStatItem RangePalStatOf(int32_t N, double Min, double Max, double Sum, double Tds);
// The statistics of a later run of values added to those of an earlier one.
void RangePalStatMerge(tPalStatItem &Into, const tPalStatItem &Later);

// Text + "_" + Number.
QString RangePalIndexedName(const QString &Text, int32_t Number);

// ---- documents ----
// Writes the element layout under "Range_Pal_Ver2" (palette type included);
// false only for nullptr.
bool RangePalWriteXML(const tRangePalette &Pal, TXMLConfig *Doc);
// The attribute layout under "Range_Pal" (SubPath: an element between the
// root and "NN_ROOT_PAL_ITEMS"; " " for none). Reads into a fresh record and
// copies it into Pal on success. False, Pal unchanged, for another layout, no
// sub-ranges, more than RangePalMaxSubItems, an alpha, grade or colour byte
// outside 0..255 or a limit that is not a finite number.
bool RangePalReadXMLAttr(tRangePalette &Pal, const QString &SubPath, const TXMLConfig &Doc);
// The element layout under "Range_Pal_Ver2" or "Range_Pal", read into Pal
// itself; tables are taken as stored. False for another layout, a count
// outside 1..RangePalMaxSubItems, a missing or malformed value of a sub-range,
// an alpha, grade or colour outside 0..255, a limit that is not a finite
// number, or a table entry that is not an integer in 0..255; Pal may then be
// partly read.
bool RangePalReadXMLVer2(tRangePalette &Pal, const TXMLConfig &Doc);
// The palette as the bytes of its document.
QByteArray RangePalSaveToBytes(const tRangePalette &Pal);
// Bytes of a document of any layout into Pal (InPercents included); false,
// Pal unchanged, when they hold no readable palette.
bool RangePalLoadFromBytes(tRangePalette &Pal, const QByteArray &Data);
