#pragma once
// Statistics over axis-parallel rectangles of two-dimensional data arrays:
// the full statistics record of a region, sampled extremes and sums,
// histograms, extremes, sum, mean, standard deviation and centre of mass, and
// the incremental accumulator that the shape statistics feed pixel by pixel.
//
// Regions taller than 1536 rows are split into bands of rows on worker threads
// (StatNumWorkers). Every band keeps its own partial result and the partial
// results are merged in a fixed order, with integer data summed exactly, so
// the results never depend on the number of workers, bit for bit.
//
// Rectangles are X, Y (first column and row) and W, H (columns and rows), clipped
// to the array by ArrClipRect. Only the first plane of an array is read. Grey
// arrays are read as doubles; colour arrays (RGB24, RGB48, RGBF32) per channel,
// with the grey value 0.3 R + 0.59 G + 0.11 B in the main fields. An array
// without data reads as zeros where a result needs pixels, and histograms of it
// count nothing. Every operation opens its own read session; calls on
// different threads share no state.
#include "core/Type_H.h"
#include "imagebuffer/Thread_L.h"

#include <cstdint>
#include <vector>

// Clipping: a negative X with W > 0 shortens W by the overhang (rejecting the
// rectangle when nothing is left) and becomes 0; likewise Y and H. X or Y past
// the last column or row rejects it. W or H of 0 or less runs to the right or
// bottom edge; a rectangle reaching past an edge is cut there. False when
// nothing of the rectangle lies inside (also for an invalid handle).
bool ArrClipRect(int32_t Handle, int32_t &X, int32_t &Y, int32_t &W, int32_t &H);

// The number of workers for a region of Rows rows (sampled rows): 1 up to 1536,
// 2 up to 3072, else the number of logical processors (SvcSystemInfo), never
// more than Rows.
int32_t StatNumWorkers(int32_t Rows);
// Bands for counting a W x H region: the workers, and never fewer than keep
// each band's 32-bit counts from wrapping on a region of one value.
int32_t StatNumBands(int32_t W, int32_t H);

// Full statistics of the rectangle. A rejected rectangle leaves Stat as it was.
// Num = W * H; extremes at the first pixel (in row order) holding them; Xcm and
// Ycm are value-weighted offsets from the rectangle's corner (the plain weighted
// sums when Sum is exactly 0); Vari is the population variance about the mean,
// exact for integer items; Rms its square root. NaN values are passed over by
// the extremes. The accumulator fields accVari, accXcm, accYcm are left alone.
void StatArrRect(int32_t Handle, TStatPrmImg &Stat, int32_t X, int32_t Y, int32_t W, int32_t H);

// Count, extremes and sum of every Step-th pixel in both directions (Step < 1
// counts as 1), W div Step by H div Step samples. Min, Max and Sum are 0 for a
// rejected rectangle (Num then is left as it was), for an array without data
// and when there is no sample.
void ArrStatSampled(int32_t Handle, int32_t &Num, double &Min, double &Max, double &Sum, int32_t X,
                    int32_t Y, int32_t W, int32_t H, int32_t Step);
// Extremes of a row, a column, or both, leaving out Margin pixels at each end
// when 2 * Margin is less than the length.
void ArrRowMinMax(int32_t Handle, int32_t Row, int32_t Margin, double &Min, double &Max);
void ArrColMinMax(int32_t Handle, int32_t Col, int32_t Margin, double &Min, double &Max);
void ArrCrossMinMax(int32_t Handle, int32_t Col, int32_t Row, int32_t Margin, double &Min,
                    double &Max);
// Extremes of a rectangle; 0, 0 when it is rejected.
void ArrMinMaxRect(int32_t Handle, double &Min, double &Max, int32_t X, int32_t Y, int32_t W,
                   int32_t H);
// Extremes over the three channel values (read as singles) of a rectangle of a
// colour array. Negative X or Y become 0 and the rectangle is cut at the array's
// edges; 0, 0 when nothing of it lies inside.
void ArrRGBMinMax(int32_t Handle, double &Min, double &Max, int32_t X, int32_t Y, int32_t W,
                  int32_t H);
// 0 for a rejected rectangle.
double ArrSumRect(int32_t Handle, int32_t X, int32_t Y, int32_t W, int32_t H);
double ArrMeanRect(int32_t Handle, int32_t X, int32_t Y, int32_t W, int32_t H);
// Standard deviation about Mean; a Mean of exactly ArrMeanUnknown stands for
// the mean of the rectangle.
constexpr double ArrMeanUnknown = -1000000.0;
double ArrStdDevRect(int32_t Handle, double Mean, int32_t X, int32_t Y, int32_t W, int32_t H);
// Value-weighted centre relative to the rectangle's corner, with the safe
// arithmetic of MatFun_L (0, 0 when the values sum to about 0). Byte, Word,
// Int16, Word32, Int32, Single, Double and Extended give their value, the colour
// types their grey value, other types 0. A rejected rectangle gives 0, 0; an
// array without data gives X, Y.
void ArrCentreOfMass(int32_t Handle, double &Xc, double &Yc, int32_t X, int32_t Y, int32_t W,
                     int32_t H);
// Histogram of every Step-th pixel into NumBins bins over the range from Min
// to Max: a value v goes into bin trunc((v - Min) / d), d = (Max - Min) /
// NumBins, when that quotient lies in 0 .. NumBins (exclusive), so Max itself,
// values below Min and NaN are not counted. Counts (NumBins counts) is zeroed
// first; nothing happens for Min = Max, a rejected rectangle, NumBins < 1 or
// nullptr Counts. Counts saturate at 2147483647.
void ArrHistogram(int32_t Handle, double Min, double Max, int32_t *Counts, int32_t Step,
                  int32_t NumBins, int32_t X, int32_t Y, int32_t W, int32_t H);
// StatArrRect of the whole array and the count of every value (Counts[v -
// First], First the item type's lowest value; what ArrHistogram gives with
// one bin per value and Step 1) in one pass over the pixels, bit for bit the
// same. Byte, Word and Int16 arrays with data only; false, with nothing
// changed, for any other.
bool StatArrValueCounts(int32_t Handle, TStatPrmImg &Stat, std::vector<int32_t> &Counts,
                        int32_t &First);
// 256-bin histogram scaled to 0..255: bin round(255 (v - Min) / (Max - Min)),
// ties to even, values beyond the ends in bin 0 or 255, NaN not counted. A
// range of 1e-8 or less counts every pixel in bin 127. Negative X, Y become 0,
// negative W, H the array's size; a rectangle reaching past the array leaves
// Counts untouched.
void ArrHistogram256(int32_t Handle, double Min, double Max, int32_t *Counts, int32_t X, int32_t Y,
                     int32_t W, int32_t H);

// ---- accumulators -------------------------------------------------------------
// Every field but accVari, accXcm and accYcm becomes 0.
void StatPrmClear(TStatPrm &Stat);
// The grey part and R, G, B by StatPrmClear, and ItIsRGB false.
void StatPrmImgClear(TStatPrmImg &Stat);
// One pixel at offset (X, Y) from the corner (X0, Y0) of a rectangle: Sum and
// the weighted sums in Xcm, Ycm; a new extreme takes the pixel's position.
void StatAccumPixel(int32_t X0, int32_t Y0, int32_t X, int32_t Y, double Value, TStatPrm &Stat);
// Xcm and Ycm divided by Sum when it is not 0; Mean := Sum / Num.
void StatFinishSums(TStatPrm &Stat);
// Vari += (Value - Mean)^2.
void StatAddSquaredDev(double Value, TStatPrm &Stat);
// The running accumulator: every field follows from the values taken in so
// far (a record with Num 0 starts afresh); the variance from running sums.
void StatAddValue(int32_t X, int32_t Y, double Value, TStatPrm &Stat);
using TStatTransform = double (*)(double);
// Takes the reader's current value (valF64, or valRGBF32 when Stat.ItIsRGB: the
// grey value is then stored into valF64 and the channels go to R, G, B).
// Transform (nullptr: identity) applies to what is taken in, not to the grey
// value of a colour pixel.
void StatAddPixel(int32_t X, int32_t Y, THeaderRW &Reader, TStatPrmImg &Stat,
                  TStatTransform Transform = nullptr);

// Exact sums of a run of N >= 1 samples: sum, sum of squares, sum weighted by
// each sample's offset from the run's start, extremes.
struct TRunSums {
    int64_t S = 0, S2 = 0;
    __int128 SX = 0;
    int32_t Min = 0, Max = 0;
};
TRunSums StatRunSums(const uint8_t *P, int32_t N);
TRunSums StatRunSums(const uint16_t *P, int32_t N);

// ---- worker routines ------------------------------------------------------------
// Work item of one band of StatArrRect and ArrStatSampled: pixels (nX + j nStep,
// nY + i nStep) for i < H, j < W. What the band computes lives in Work.
struct TStatBandWork;
struct TStatInfoThread {
    int32_t nX = 0, nY = 0, W = 0, H = 0, nStep = 1;
    THeaderRW Pxl;       // the band's own reader, for item types without a kernel
    TStatPrmImg StatPrm; // the band's extremes
    int32_t Row0 = 0;    // the band's first (sampled) row within the rectangle
    TStatBandWork *Work = nullptr;
};
// Work item of one band of ArrHistogram.
struct THistBandWork;
struct THistogInfoThread {
    int32_t nX = 0, nY = 0, W = 0, H = 0, nSize = 0, nStep = 1;
    double min = 0, max = 0;
    std::vector<int32_t> Histog; // nSize counts and one for values outside
    THeaderRW Pxl;
    THistBandWork *Work = nullptr;
};
// Each takes its slot index, runs its band and returns 0.
uint32_t StatBandPass1(uintptr_t Slot);
uint32_t StatBandPass2(uintptr_t Slot);
uint32_t StatBandPass1RGB(uintptr_t Slot);
uint32_t StatBandPass2RGB(uintptr_t Slot);
uint32_t HistBandWorker(uintptr_t Slot);
