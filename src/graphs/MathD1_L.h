#pragma once
// Measures over runs of one-dimensional data arrays, addressed by handle and
// item index: sums, means, extremes, standard deviation, correlation, first
// differences, the maxima and valleys of a difference signal, the parameters
// of a peak between two edges, trial Gauss and Lorentz profiles and a moving
// average. Items are read and written as Double whatever their type; reads
// outside an array give 0 and writes outside it are skipped. Each measure
// holds its own sessions, but for those given views. Main thread only: the last peak measured is one
// state of the program, which the Gauss and Lorentz trial reads.
#include "core/Array_L.h"

#include <array>
#include <cstdint>

// Widths at the seven levels: 0 (the edges), 0.1 ... 0.5 (half height), 0.68.
using TPeakWidths = std::array<double, 7>;
extern const TPeakWidths MathD1PeakLevels;
constexpr int32_t MathD1HalfLevel = 5;

struct TPeakParams {
    double dbPosInd = 0;   // point position: middle of the half-height crossings
    double dbWaveLen = 0;  // the same in X
    double dbHeight = 0;   // net height, or the raw value at the peak point
    double dbIntegral = 0; // net or raw sum between the edges
    TPeakWidths PixelWidth{};
    TPeakWidths WL_Width{};
};

// The items of a one-dimensional array as Doubles, under a session held by
// the view. Only Single and Double arrays are read; another type, an invalid
// handle or one without data reads as width 0.
class TD1View {
public:
    explicit TD1View(int32_t Handle, uint8_t Flags = ArrSessionRead);
    int32_t Width() const { return FWidth; }
    int32_t ItemType() const { return FType; }
    void *Data() const { return FData; }
    double At(int64_t i) const
    {
        if (i < 0 || i >= FWidth)
            return 0.0;
        return FType == itFloat64 ? static_cast<const double *>(FData)[i]
                                  : double(static_cast<const float *>(FData)[i]);
    }
    bool Put(int64_t i, double V) const;

private:
    TArrSession FSession;
    void *FData = nullptr;
    int32_t FWidth = 0;
    int32_t FType = 0;
};

// Count <= 0 takes the whole array.
void MathD1FitRange(int32_t h, int32_t &Start, int32_t &Count);
// Items First..Last; 0 when either lies outside the array or Last < First.
double MathD1SumBetween(int32_t h, int32_t First, int32_t Last);
double MathD1Mean(int32_t h, int32_t Start, int32_t Count);
void MathD1MinMaxSum(int32_t h, double &Min, double &Max, double &Sum, int32_t Start, int32_t Count);
// Population standard deviation.
double MathD1StdDev(int32_t h, int32_t Start, int32_t Count);
// 0 when either run is constant.
double MathD1Correlation(int32_t hA, int32_t hB, int32_t StartA, int32_t StartB, int32_t Count);
// Dst[DstStart+k] = Src[SrcStart+k] - Src[SrcStart+k-1] for k >= 1; the
// first item is not written.
void MathD1Diff(int32_t hDst, int32_t hSrc, int32_t DstStart, int32_t SrcStart, int32_t Count);

// The first maximum of the signal whose differences D holds: the point
// before the first fall after a rise, the later middle of a flat top.
bool MathD1FindMax(int32_t hD, int32_t &Pos, int32_t Start, int32_t Count);
// The same over differences D(i) that the caller gives for every index i
// (0 outside its run), so a search can take them straight from its values.
template <class TDiff> bool MathD1FindMaxBy(const TDiff &D, int32_t &Pos, int32_t Start, int32_t Count)
{
    if (Count < 3)
        return false;
    int32_t i = 1;
    while (i < Count && !(D(int64_t(Start) + i) > 0))
        ++i;
    if (i >= Count - 2)
        return false;
    int32_t k = i;
    for (int32_t j = i + 1; j < Count; ++j) {
        const double v = D(int64_t(Start) + j);
        if (v == 0 && k == i)
            k = j;
        else if (v > 0)
            k = i; // a level run the rise goes on from is a step, not the top
        else if (v < 0) {
            Pos = k == i ? Start + j - 1 : Start + k + (j - 1 - k) / 2;
            return true;
        }
    }
    return false;
}
template <class TDiff>
bool MathD1FindValleysBy(const TDiff &D, int32_t Width, int32_t Peak, int32_t &Left, int32_t &Right)
{
    Left = 0;
    Right = Width - 1;
    if (Width < 3 || Peak <= 0 || Peak >= Width)
        return false;
    // A level run the peak stands on is its top, not a valley: each side's
    // search starts where that run ends.
    int32_t k = Peak - 1;
    if (D(Peak) == 0)
        while (k >= 1 && D(k) == 0)
            --k;
    for (; k >= 1; --k)
        if (D(k) <= 0) {
            Left = k;
            break;
        }
    k = Peak + 1;
    while (k < Width && D(k) == 0)
        ++k;
    for (; k < Width; ++k)
        if (D(k) >= 0) {
            Right = k - 1;
            break;
        }
    // Valleys that do not stand either side of the peak bound nothing.
    return Left < Peak && Right > Peak;
}
bool MathD1FindMaxIn(const double *D, int32_t Width, int32_t &Pos, int32_t Start, int32_t Count);
// The valleys around the maximum at Peak: the last non-rise before it and the
// point before the first non-fall after it, past the level top the peak
// stands on. False when they do not bound it.
bool MathD1FindValleys(int32_t hD, int32_t Peak, int32_t &Left, int32_t &Right);
bool MathD1FindValleysIn(const double *D, int32_t Width, int32_t Peak, int32_t &Left, int32_t &Right);

// The peak at Peak between the edge points Left and Right over a straight
// baseline. A level without both crossings has width 0; without them at half
// height the position is the peak point and its X.
bool MathD1PeakParams(int32_t hY, int32_t hX, int32_t Left, int32_t Peak, int32_t Right, bool Net,
                      TPeakParams &Params);
// The same over views the caller holds (one session each for many peaks).
bool MathD1PeakParams(const TD1View &Y, const TD1View &X, int32_t Left, int32_t Peak, int32_t Right, bool Net,
                      TPeakParams &Params);
// Gauss and Lorentz profiles of the last measured peak's net height and half
// width over Left..Right, and their correlations with hY; CorrMix takes
// Lorentz in the flanks and Gauss in the core.
bool MathD1FitGaussLorentz(int32_t hY, int32_t hG, int32_t hL, int32_t Left, int32_t Peak, int32_t Right,
                           double &CorrG, double &CorrL, double &CorrMix);
// The same over views the caller holds, G and L open for writing.
bool MathD1FitGaussLorentz(const TD1View &Y, const TD1View &G, const TD1View &L, int32_t Left, int32_t Peak,
                           int32_t Right, double &CorrG, double &CorrL, double &CorrMix);
// MathD1PeakParams (net) and then MathD1FitGaussLorentz, with the same
// results, sharing what both work out.
bool MathD1MeasureFit(const TD1View &Y, const TD1View &X, const TD1View &G, const TD1View &L, int32_t Left,
                      int32_t Peak, int32_t Right, TPeakParams &Params, double &CorrG, double &CorrL, double &CorrMix);
// Moving average of 2*HalfWidth+1 points (shrinking at both ends) of Count
// source items into the destination, or the source minus it. Count <= 0
// takes the whole source; fewer than 3 items fail. The destination may be the
// source at the same start (one pass in place).
bool MathD1Smooth(int32_t hDst, int32_t hSrc, int32_t HalfWidth, bool Smooth, int32_t DstStart, int32_t SrcStart,
                  int32_t Count);
// Passes (at least 1) of MathD1Smooth: the first from the source, every later
// one over the destination's run in place, with the same results; a run of
// width 3 inside both arrays is read and written once for all of them.
bool MathD1SmoothPasses(int32_t hDst, int32_t hSrc, int32_t HalfWidth, bool Smooth, int32_t DstStart,
                        int32_t SrcStart, int32_t Count, int32_t Passes);
// Forgets the last peak and frees the scratch space (program end, tests).
void MathD1Done();
