#pragma once
// Spectrum operations over the spectra data buffers: the marker flags of a
// point and the searches over them, the peak search that marks peaks and
// their edges, measuring and fitting a marked peak, repeated moving averages
// and X at a fractional point. A spectrum is (buffer, package, spectrum).
// Main thread only.
#include "graphs/MathD1_L.h"

#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <vector>

// Flag operations on one marker item. The caller holds a read and write
// session on the marker array; false when the item cannot be read or written.
bool SpcMathSetPeak(int32_t h, int32_t p, int32_t s, int32_t i, bool On);
bool SpcMathIsPeak(int32_t h, int32_t p, int32_t s, int32_t i);
bool SpcMathSetMarker(int32_t h, int32_t p, int32_t s, int32_t i, bool On);
bool SpcMathIsMarker(int32_t h, int32_t p, int32_t s, int32_t i);
bool SpcMathSetEdge(int32_t h, int32_t p, int32_t s, int32_t i, bool On);
bool SpcMathIsEdge(int32_t h, int32_t p, int32_t s, int32_t i);
// Sets the inscription flag and the text, cut to 16 single-byte characters
// (an empty text sets the flag too).
bool SpcMathSetInscription(int32_t h, int32_t p, int32_t s, int32_t i, const QString &Text);
// Empty and false unless the inscription flag is set.
bool SpcMathGetInscription(int32_t h, int32_t p, int32_t s, int32_t i, QString &Text);
bool SpcMathHasInscription(int32_t h, int32_t p, int32_t s, int32_t i);
bool SpcMathClearItem(int32_t h, int32_t p, int32_t s, int32_t i);
bool SpcMathClearItems(int32_t h, int32_t p, int32_t s);

// Searches over the flags (Mask 0: all four); a point index or -1. Indexes
// outside the marker array read as plain points.
int32_t SpcMathPrevEdge(int32_t h, int32_t p, int32_t s, int32_t From);
int32_t SpcMathNextEdge(int32_t h, int32_t p, int32_t s, int32_t From);
int32_t SpcMathNextFlag(int32_t h, int32_t p, int32_t s, int32_t From, uint8_t Mask);
// The points From <= i < To whose item carries a flag of Mask (0: any), in
// order, read in one pass.
std::vector<int32_t> SpcMathListFlags(int32_t h, int32_t p, int32_t s, int32_t From, int32_t To, uint8_t Mask);
int32_t SpcMathPrevFlag(int32_t h, int32_t p, int32_t s, int32_t From, uint8_t Mask);
// The nearest flagged point other than At; a tie goes to the earlier one.
int32_t SpcMathNearestFlag(int32_t h, int32_t p, int32_t s, int32_t At, uint8_t Mask);

// Marks the peaks of points From..To-1 (clamped into the spectrum) whose
// values lie in MinValue..MaxValue, with their edges; flags already present
// stay. False for fewer than 3 points.
bool SpcMathFindPeaks(int32_t h, int32_t p, int32_t s, int32_t From, int32_t To, double MaxValue, double MinValue);
// The same, the peaks found in the values of spectrum s marked on spectrum
// sMarks of the package (as long as s).
bool SpcMathFindPeaksOn(int32_t h, int32_t p, int32_t s, int32_t sMarks, int32_t From, int32_t To, double MaxValue,
                        double MinValue);
// Measures the marked peak at Peak between its nearest edges.
bool SpcMathPeakParams(int32_t h, int32_t p, int32_t s, int32_t Peak, bool Net, TPeakParams &Params);
// Measures the marked peak and writes its Gauss and Lorentz profiles into
// spectra sGauss and sLorentz of package pF of buffer hF (all three of one
// length), with their correlations with the data.
bool SpcMathFitPeak(int32_t h, int32_t p, int32_t s, int32_t hF, int32_t pF, int32_t sGauss, int32_t sLorentz,
                    int32_t Peak, double &CorrG, double &CorrL, double &CorrMix);
// A marked peak measured over its net values and fitted, as SpcMathPeakParams
// and SpcMathFitPeak give it; Params.dbWaveLen is the X at dbPosInd. EdgeL and
// EdgeR are the nearest edges at or before and at or after the peak point.
struct TSpcPeakFit {
    TPeakParams Params;
    double CorrG = 0, CorrL = 0, CorrMix = 0;
    int32_t EdgeL = -1, EdgeR = -1;
    double XL = 0, XR = 0;
};
// Measures and fits the peaks Peaks of spectrum s in order, writing their
// profiles as SpcMathFitPeak does, under one session per array for them all,
// and gives Fitted each peak k (of Peaks) that neither refuses.
void SpcMathFitPeaks(int32_t h, int32_t p, int32_t s, int32_t hF, int32_t pF, int32_t sGauss, int32_t sLorentz,
                     const std::vector<int32_t> &Peaks,
                     const std::function<void(size_t k, const TSpcPeakFit &Fit)> &Fitted);
// Passes moving averages of Width points (odd) of n source values into the
// destination values; Passes <= 0 copies them. Smooth false keeps each pass's
// difference from its average instead.
bool SpcMathSmoothRange(int32_t dh, int32_t dp, int32_t ds, int32_t DstIndex, int32_t sh, int32_t sp, int32_t ss,
                        int32_t SrcIndex, int32_t n, int32_t Passes, int32_t Width, bool Smooth);
// The whole values array; false when the lengths differ.
bool SpcMathSmooth(int32_t dh, int32_t dp, int32_t ds, int32_t sh, int32_t sp, int32_t ss, int32_t Passes,
                   int32_t Width, bool Smooth);
// X calibration at a fractional point, interpolated between its neighbours.
double SpcMathXAt(int32_t h, int32_t p, int32_t s, double Pos);

// Recomputes a filtered spectrum's values from the copy kept when filtering
// began: nPasses moving averages of nWidth points (0 passes: the copy).
bool SpcDataBuffFilterApply(int32_t h, int32_t p, int32_t s);
