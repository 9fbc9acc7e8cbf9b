#pragma once
// Peak picking on one spectrum: a copy (the source) and its smoothed twin in
// the picker's own spectra buffer, peaks found in ranges of the smoothed
// values, each measured and fitted with Gauss and Lorentz profiles.
#include "graphs/MathD1_L.h"

#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <vector>

struct TPeakInfo {
    TPeakParams PeakParams;
    int32_t nPeakPos = 0;
    int32_t nPeakLeft = 0;
    int32_t nPeakRight = 0;
    double dPeakLeft = 0;
    double dPeakRight = 0;
    double dPeakGauss = 0;
    double dPeakLorenz = 0;
    double dPeakGL = 0;
};

// A point index range of the source, nMax excluded.
struct TPeakRange {
    int32_t nMin = 0, nMax = 0;
};
using TPeakRangeArr = std::vector<TPeakRange>;

// Search modes.
enum : int32_t { PeakModeSpectra = 0, PeakModeVisible = 1, PeakModeStripe = 2, PeakModeAllStripes = 3 };

void PeakPickerInit();
void PeakPickerDone();
int32_t PeakPickerGetBuffer();
// Copies the spectrum as the source (its markers cleared, the peaks of the
// old one dropped) and sizes the others; the levels become the source's
// value range. False for a missing spectrum.
bool PeakPickerSetSource(int32_t hBuff, int32_t nPkg, int32_t nSpc);
bool PeakPickerSmooth();
// Searches (keeping a complete marker set of the source unless the smoothing
// changed), measures and publishes. False when nothing was found: the peaks
// are then empty, and the table shows its row of zeros. A mode without a
// range changes nothing (false too).
bool PeakPickerFindPeaks(int32_t nMode);
bool PeakPickerHasMarkers();
// The ranges of a mode in source points, every bound the point nearest to
// its X, clamped into the source.
void PeakViewerGetRanges(int32_t nMode, TPeakRangeArr &Ranges);
int32_t PeakPickerFindPeakAt(int32_t hBuff, int32_t nPkg, int32_t nSpc, int32_t nPoint);
void PeakPickerSelectPeak(int32_t k);
void PeakPickerOpen(int32_t hBuff, int32_t nPkg, int32_t nSpc);

const std::vector<TPeakInfo> &PeakPickerPeaks();
void PeakPickerSetLevels(double Min, double Max);
double PeakPickerGetMinLevel();
double PeakPickerGetMaxLevel();
void PeakPickerSetMode(int32_t Mode);
int32_t PeakPickerGetMode();
void PeakPickerSetSmoothPasses(int32_t n);
int32_t PeakPickerGetSmoothPasses();
// The viewer's smoothing count: a fresh search with that many passes.
void PeakPickerSetSmoothCount(int32_t n);

// The nine result values of a peak in the table's column order.
std::vector<double> PeakPickerRowValues(const TPeakInfo &P);

inline constexpr const char *PeakPickerGUID = "{2D677CA6-2B05-4EB1-BA01-B399E7EF7135}";
inline constexpr const char *PeakViewerGUID = "{79270121-6702-4652-9C6B-041851525FA8}";

// The "Graph PEAKS" viewer (its handle, -1 before) and its window; the
// window's table refresh and level boxes are set by the picker window.
int32_t PeakViewerGetHandle();
void PeakViewerShow();
// The active graph's value at the active cursor; 0 when it has no point.
double PeakViewerGetCursorValue();
// The level stripe (the active stripe when horizontal, else the first
// horizontal one) and its bounds; false when there is none.
bool PeakViewerGetLevelStripeMin(double &d);
bool PeakViewerGetLevelStripeMax(double &d);
// The level a level box takes from the viewer: the level stripe's bound,
// else the cursor's value.
double PeakPickerLevelFromCursor(bool Max);
extern std::function<void()> PeakPickerTableHook;
// The picker window's form file: its creator registered, and the window freed.
void PeakPickerWndInit();
void PeakPickerWndDone();
// Makes the window; with Show, also brings it up over the "Graph PEAKS"
// window (the first time beside it, unless a place was stored) and paints it.
extern std::function<void(bool Show)> PeakPickerWindowHook;
// Makes table row k + 1 current without selecting the peak again.
extern std::function<void(int32_t k)> PeakPickerSelectRowHook;
