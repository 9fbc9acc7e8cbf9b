#pragma once
// Display range, data range, whole-image statistics and histograms of the
// images of a buffer, and the buffer's contrast mode that decides how the
// display range follows the data.
//
// The display range (visZmin, visZmax) is what the renderer spreads over the
// palette; the data range (rngZMin, rngZMax) is the wider interval of the
// histogram and the range controls. Statistics are measured once and cached
// (bIsStatDefined) until the pixels change; whoever changes pixels clears the
// flag and calls ImgUpdateStat. Main thread only.
//
// Index rule: operations marked "checked" give their stated default for an
// invalid index (ImgIndexValid); the others expect an index inside the slot
// array and raise ERangeError outside it.
#include "core/Img_H.h"
#include "core/RangePalette_H.h"
#include "core/Type_H.h"

#include <QtCore/QString>
#include <cstdint>
#include <vector>

class TBitmap;

// Contrast modes (tImgBuff::ContrastMode). 10..19 are one-shot steps: a caller
// writes one, updates the image and writes the previous mode back.
enum : int32_t {
    cmNone = 0, cmRange = 1, cmMinMax = 2, cmZeroMax = 3, cmMagnifier = 4, cmCursor = 5,
    cmColumn = 6, cmLine = 7, cmManual = 8, cmTool = 9,
    cmVisLowDown = 10, cmVisLowUp = 11, cmVisHighDown = 12, cmVisHighUp = 13,
    cmVisShiftDown = 14, cmVisShiftUp = 15,
    cmRngLowDown = 16, cmRngLowUp = 17, cmRngHighDown = 18, cmRngHighUp = 19
};
constexpr int32_t ContrastModeCount = 20;
// "None", "Range", "Min/Max", "0/Max", "Magnifier", "Cursor", "Column",
// "Line", "Manual", "Tool" for modes 0..9; empty for the steps and others.
QString ImgContrastModeCaption(int32_t Mode);
// The cursor type a contrast mode gives the Cursor tool; -1 leaves it alone.
int32_t ImgBuffContrastCursorType(int32_t Mode, int32_t LastCursorType);

// ---------------------------------------------------------------------------
// Ranges and stored values.

void ImgGetVisRange(PImgBuffer Buff, int32_t Index, double &Min, double &Max);
// Stored as singles.
void ImgSetVisRange(PImgBuffer Buff, int32_t Index, double Min, double Max);
// Checked: 0 and 255 for an invalid index.
void ImgGetRangeZ(PImgBuffer Buff, int32_t Index, double &Min, double &Max);
// Checked: nothing for an invalid index.
void ImgSetRangeZ(PImgBuffer Buff, int32_t Index, double Min, double Max);
// MinZ, MaxZ, MeanZ.
void ImgGetMinMaxMean(PImgBuffer Buff, int32_t Index, double &Min, double &Max, double &Mean);
// MinZ, MaxZ, MeanZ as singles and SumZ.
void ImgSetMinMaxMean(PImgBuffer Buff, int32_t Index, double Min, double Max, double Mean,
                      double Sum);
// Checked: nothing for an invalid index.
void ImgGetStat(PImgBuffer Buff, int32_t Index, TStatPrmImg &Stat);
void ImgSetStat(PImgBuffer Buff, int32_t Index, const TStatPrmImg &Stat);
// Checked: false, or nothing, for an invalid index.
bool ImgIsStatDefined(PImgBuffer Buff, int32_t Index);
void ImgSetStatDefined(PImgBuffer Buff, int32_t Index, bool Value);
bool ImgIsHistDefined(PImgBuffer Buff, int32_t Index);
void ImgSetHistDefined(PImgBuffer Buff, int32_t Index, bool Value);
// Checked: the range palette's ActRange, -1 for an invalid index.
int32_t ImgGetActRange(PImgBuffer Buff, int32_t Index);
// Clears bHistogMinMaxReady.
void ImgResetHistogMinMax(PImgBuffer Buff, int32_t Index);
// Checked: the image's own range palette (not a copy); false for an invalid index.
bool ImgGetRangePalette(PImgBuffer Buff, int32_t Index, tRangePalette *&Palette);
void ImgBuffSetRepaintHistog(PImgBuffer Buff, bool Value);
bool ImgBuffGetRepaintHistog(PImgBuffer Buff);
// The tool editors set it when a tool or the cursor moved; every
// ImgUpdateDisplayRange clears it. Setting it also refreshes the list preview
// when the image list shows previews.
void ImgSetChanged(PImgBuffer Buff, int32_t Index, bool Value);
bool ImgIsChanged(PImgBuffer Buff, int32_t Index);

// ---------------------------------------------------------------------------
// Statistics and histograms.

// Checked. Measures the whole image unless its statistics are valid: StatPrm,
// the data range, MinZ, MaxZ, MeanZ, SumZ; posts EvtBufStatusChanged. Every
// image that holds data keeps its statistics until they are cleared, an
// all-zero image included. Nothing when the read session is refused.
void ImgUpdateStat(PImgBuffer Buff, int32_t Index);
// Checked. NumBits := the smallest n of 8..16 with maximum <= 2^n - 1, so that
// 0 .. 2^NumBits - 1 holds the maximum; 16 when none does. Unchanged when the
// read session is refused.
void ImgDetectNumBits(PImgBuffer Buff, int32_t Index);
// The range of contrast mode "Range": 0 .. 2^NumBits - 1 of an integer image,
// NumBits detected first when unknown; a float image has no bit depth and
// gives its own minimum and maximum. False, with Lo and Hi left, when neither
// is known.
bool ImgBitDepthRange(PImgBuffer Buff, int32_t Index, double &Lo, double &Hi);
// HistogWhole over [Min, Max] (the top value counts in bin 255), sampled every
// Step pixels (-1: the display step of ImgSampleStepHook). Built only for a
// valid index whose histogram is not valid and whose statistics are; then
// bIsHistDefined is set and the step used returned, else 1.
int32_t ImgBuildHistogram(PImgBuffer Buff, int32_t Index, double Min, double Max, int32_t Step);
// Checked. HistogVis over the display range: bin round(255 (v - visZmin) /
// range), clamped to 0..255 (colour images by their grey value); a range
// below 1e-8 counts as 1 and an inverted one puts every pixel into bin 127.
// Nothing for an image that has neither statistics nor a non-zero MaxZ/SumZ.
void ImgBuildVisHistogram(PImgBuffer Buff, int32_t Index);
// An image without a window gets HistogVis built here (false); an image with
// a window builds its own (true).
bool ImgEnsureVisHistogram(PImgBuffer Buff, int32_t Index);
// The minimum-to-maximum range: thin tails trimmed and the "MinMax_Min" and
// "MinMax_Max" percentages cut off when the image holds data, Min <> Max and
// the two percentages are not both 0 and sum below 100. In every case the
// data range becomes (Min, Max) and the histogram is rebuilt over it; returns
// what ImgBuildHistogram returned.
int32_t ImgAutoRange(PImgBuffer Buff, int32_t Index, double &Min, double &Max);
// The zero-to-maximum range with "ZeroMax_Zero" and "ZeroMax_Max": Min
// becomes 0 and only the top is trimmed; otherwise as ImgAutoRange.
int32_t ImgZeroMaxRange(PImgBuffer Buff, int32_t Index, double &Min, double &Max);

// Steps of the automatic ranges, over HistogWhole; Step gives the number of
// sampled pixels n = (width div Step) (height div Step).
// Fewer than 0.1 % of n in bins 0..13, or in bins 242..255.
bool ImgHistLowTailThin(PImgBuffer Buff, int32_t Index, int32_t Step);
bool ImgHistHighTailThin(PImgBuffer Buff, int32_t Index, int32_t Step);
// Moves the ends inward past thin tails, rebuilding the histogram each pass.
// The range never widens or turns over, and the loop ends when a pass changes
// nothing or the range falls below 256e-9.
void ImgRangeTrimTails(PImgBuffer Buff, int32_t Index, double &Min, double &Max, int32_t Step);
// The top end alone, with histograms of step 1.
void ImgRangeTrimTop(PImgBuffer Buff, int32_t Index, double &Min, double &Max, int32_t Step);
// Cuts the given percentages of n off both ends of the current HistogWhole.
void ImgRangeCutMinMax(PImgBuffer Buff, int32_t Index, double &Min, double &Max, int32_t Step);
void ImgRangeCutZeroMax(PImgBuffer Buff, int32_t Index, double &Min, double &Max, int32_t Step);

// ---------------------------------------------------------------------------
// Display range by the contrast mode.

// Checked. Brings the display range (and where the mode says so the data
// range, MinZ, MaxZ) up to date by the buffer's contrast mode; Force resets
// the cursor- and tool-bound modes to the whole image first and makes modes 2
// and 3 measure again. Clears bIsImgChanged. The image windows call it before
// every repaint unless the mode is 0 or 8.
void ImgUpdateDisplayRange(PImgBuffer Buff, int32_t Index, bool Force);
// Sets the buffer's contrast mode (Index -1: the active image) and posts
// EvtBufContrastModeSet, then 1013 for every mode but 0 and
// EvtBufMagnifierContrast for mode 4. A change of mode invalidates the image's
// histogram. The display range is not recomputed here. A call made while
// another runs returns at once.
void ImgBuffSetContrastMode(PImgBuffer Buff, int32_t Mode, int32_t Index);

// Checked. Brings the statistics up to date and renders the whole image into
// its PreviewBmp over the range of the statistics, reduced by its width div
// 128; the image's own display range is left as it was.
void ImgPreviewFromStat(PImgBuffer Buff, int32_t Index);
// The renderer drawing Rect of an image into Bmp at zoom code Zoom, as the
// preview asks for it (the caller keeps a lowered code); empty until the
// program block installs it, and the preview is then left as it was.
extern bool (*ImgPreviewRenderHook)(PImgBuffer Buff, int32_t Index, TBitmap &Bmp, TRect Rect, int32_t &Zoom);
// Median of MinZ and of MaxZ over the listed images (the upper middle entry
// for an even count); 0, 0 for an empty list.
void ImgMedianMinMax(PImgBuffer Buff, const std::vector<int32_t> &Indices, double &MedianMin,
                     double &MedianMax);

// Module start and end: the contrast-mode guard.
void ImgRangeInit();
void ImgRangeDone();
