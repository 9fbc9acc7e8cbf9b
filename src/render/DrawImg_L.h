#pragma once
// The image renderer: a rectangle of one image of a buffer becomes 32-bit
// pixels (bytes b, g, r, a) through the image's display range and palette,
// gamma tables and colour balance, point-sampled by the zoom's divisor,
// optionally under a threshold overlay coloured by the image's range palette
// and optionally counting the shown grey levels into HistogVis.
//
// Every rendering cuts its rows into bands (one band on one processor) and
// renders each band by the same row kernels. Counts go to per-band partials
// (for items of at most 16 bits, counts of each item value, from which the
// histograms and exact statistics follow); running statistics of other items
// go to per-row partials merged in row order. So the result never depends on
// the number of bands. Entry points run on the main thread.
#include "core/Array_L.h"
#include "core/Convert_L.h"
#include "core/Img_H.h"
#include "core/ItemTraits_L.h"
#include "core/Type_H.h"

#include <array>
#include <cstdint>
#include <vector>

class TBitmap;
class TCanvas;

// The operations of one kind of render target; Target is the object (a
// TBitmap, or a dynamic-bitmap handle carried in the pointer).
struct tImgRenderTarget {
    // W x H at 32 bits per pixel; false when the target refuses.
    bool (*SetSize)(void *Target, int32_t W, int32_t H);
    // Row Row's pixels; nullptr when refused.
    uint8_t *(*ScanLine)(void *Target, int32_t Row);
    TCanvas *(*DC)(void *Target);
    // The whole target in ImgRenderClearColor.
    void (*Clear)(void *Target);
};
extern const tImgRenderTarget BmpTarget;
extern const tImgRenderTarget DynBmpTarget;

// What a target shows when the image's pixels cannot be read.
constexpr uint32_t ImgRenderClearColor = 0x1FFFFFFF;

// Renders Rect (inclusive image pixels; four -1: the whole image; it may lie
// partly or wholly outside) at zoom code Zoom, which a source wider or higher
// than 8192 pixels lowers (the caller keeps the new code). Codes 0 and above
// render at full resolution. FillAlpha: each pixel's alpha is its grey level
// (else 255). Threshold: the overlay blended with OverlayAlpha (0..255).
// BuildHistogram: HistogVis counts the shown grey levels. False for a missing
// target, an invalid index, an OverlayAlpha outside 0..255, a target that
// cannot be sized, or pixels that cannot be read (the target then shows
// ImgRenderClearColor).
bool ImgRenderToBitmap(PImgBuffer ImgBuff, int32_t Index, TBitmap *Bitmap, TRect Rect, int32_t &Zoom,
                       bool FillAlpha, bool Threshold, int32_t OverlayAlpha, bool BuildHistogram);
// The same into a dynamic bitmap; false at once for the handle -1.
bool ImgRenderToDynBmp(PImgBuffer ImgBuff, int32_t Index, int32_t Handle, TRect Rect, int32_t &Zoom,
                       bool FillAlpha, bool Threshold, int32_t OverlayAlpha, bool BuildHistogram);
// On the calling thread alone.
bool ImgRenderSingle(PImgBuffer ImgBuff, int32_t Index, void *Target, const tImgRenderTarget &Ops, TRect Rect,
                     int32_t &Zoom, bool FillAlpha, bool Threshold, int32_t OverlayAlpha, bool BuildHistogram);

// The render code of a shown area W x H (inclusive sizes) at zoom code Zoom:
// an area wider or higher than 8192 pixels forces a reduction.
int32_t ImgWndRenderCode(int32_t Zoom, int32_t W, int32_t H);

// How strongly an image is reduced on screen: divisor 1 and false for an
// index outside the buffer or an image without a window; otherwise the
// reduction of the render code of the window's shown area. The program block
// installs it into ImgSampleStepHook.
bool ImgWndRenderDivisor(PImgBuffer Buff, int32_t Index, int32_t &Divisor);

// The overlay of the last threshold rendering (nullptr before the first).
const TBitmap *ImgRenderOverlay();

// Module start and end: the shared overlay bitmap is freed at the end.
void DrawImgInit();
void DrawImgDone();

// ---- one rendering, shared by the single-thread and the band paths ----

struct tImgRenderJob;

// The counts one band gathers; merged after all bands have ended.
struct tImgRenderPart {
    std::array<int32_t, 256> HistogVis{};
    std::vector<int32_t> PalHist; // the range palette's bins, when it counts
    // Items with tables: how often each item value was seen; the histograms
    // and statistics follow from these counts after the bands.
    std::vector<uint32_t> ValueCounts;
};

// Output row Row from the source line Line, columns C0 .. C1 - 1 (those whose
// source column lies inside the image).
using TImgRowKernel = void (*)(const tImgRenderJob &J, tImgRenderPart &P, int32_t Row, const uint8_t *Line,
                               int32_t C0, int32_t C1);

struct tImgRenderJob {
    PImgBuffer Buff = nullptr;
    int32_t Index = 0;
    tImg *Img = nullptr;
    int32_t hImgZ = -1;
    int32_t ItemType = 0;
    int32_t ImgW = 0, ImgH = 0; // the pixel array
    bool HasData = false;
    TRect Rect{};  // source rectangle, inclusive
    int32_t Div = 1;
    int32_t W = 0, H = 0; // output size
    bool Mono = true;
    bool FillAlpha = false;
    bool Threshold = false;
    bool BuildHistogram = false;
    int32_t OverlayAlpha = 255;
    // Display range and corrections.
    float visZmin = 0;
    float Zrange = 0;
    bool EmptyRange = true;
    double BitsCoeff = 1;
    bool Gamma = false;
    const std::array<std::array<float, 256>, ImgGammaChannels> *GammaY = nullptr;
    double FactorR = 0.3, FactorG = 0.59, FactorB = 0.11;
    // ImgPal entries as pixels without alpha.
    std::array<uint32_t, 256> Pal32{};
    // Threshold: the image's range palette; PalCounts when it keeps a
    // histogram (type 0), then statistics per output row and sub-range.
    tRangePalette *RangePal = nullptr;
    bool PalCounts = false;
    int32_t NumSubs = 0;
    // Running statistics per output row and sub-range, for items without
    // tables. Bands write their own rows.
    mutable std::vector<tPalStatItem> RowStats;
    // Row pointers of the target and the overlay, taken on the main thread.
    std::vector<uint8_t *> Rows;
    std::vector<uint8_t *> OverlayRows;
    // Per-value tables of small integer items (index: item - LutFirst).
    int32_t LutFirst = 0;
    std::vector<uint32_t> LutPixel; // with Threshold: under the overlay
    std::vector<uint8_t> LutGrey;
    std::vector<uint32_t> LutOverlay; // 0: not coloured
    std::vector<int16_t> LutBin;      // palette histogram bin
    std::vector<int16_t> LutRange;    // sub-range, -1 none
    TImgRowKernel Kernel = nullptr;
    // Closed and restored by ImgRenderFinish and ImgRenderAbandon.
    TArrSession Session;
    bool OldRangeChecking = true;
};

// Steps before the rows: geometry, target size, palette, overlay, tables,
// the read session. Render false: nothing to render (Result tells whether
// that is a success).
struct tImgRenderPrep {
    bool Render = false;
    bool Result = false;
    bool Cleared = false; // the pixels could not be read
};
tImgRenderPrep ImgRenderPrepare(tImgRenderJob &J, PImgBuffer ImgBuff, int32_t Index, void *Target,
                                const tImgRenderTarget &Ops, TRect Rect, int32_t &Zoom, bool FillAlpha,
                                bool Threshold, int32_t OverlayAlpha, bool BuildHistogram);
// Picks the row kernel of the job's item type and builds its per-value tables.
void ImgRenderSelectKernel(tImgRenderJob &J);
// Rows Row0 .. Row0 + Rows - 1 of the output into P.
void ImgRenderRows(const tImgRenderJob &J, tImgRenderPart &P, int32_t Row0, int32_t Rows);
// A part sized for the job.
tImgRenderPart ImgRenderNewPart(const tImgRenderJob &J);
// Merges the parts in order, closes the read session and restores range
// checking.
void ImgRenderFinish(tImgRenderJob &J, std::vector<tImgRenderPart> &Parts);
// Closes what ImgRenderPrepare opened when the rows could not be rendered.
void ImgRenderAbandon(tImgRenderJob &J);

// Overlay pixel O over target pixel T: each byte o s + t (1 - a s / 255) with
// s = Alpha / 255 (0..255) and a the overlay's alpha, truncated and limited to
// 255; computed over the common denominator 255 * 255, so exactly. An overlay
// pixel 0 leaves the target as it is.
inline uint32_t ImgBlendPixel(uint32_t T, uint32_t O, uint32_t Alpha)
{
    constexpr uint32_t Den = 255 * 255;
    const uint32_t Keep = Den - (O >> 24) * Alpha;
    uint32_t R = 0;
    for (int k = 0; k < 32; k += 8) {
        const uint32_t V = (((O >> k) & 0xFF) * Alpha * 255 + ((T >> k) & 0xFF) * Keep) / Den;
        R |= (V < 255 ? V : 255) << k;
    }
    return R;
}
// One row of N pixels.
void ImgBlendOverlayRow(uint8_t *Target, const uint8_t *Overlay, int32_t N, int32_t Alpha);

// ---- items as the renderer and the preview read them ----

using TRenderItems = TItemSet<itByte, itWord, itInt16, itWord32, itInt32, itInt64, itFloat32, itFloat64,
                              itFloat80, itRGB24, itRGB48, itRGBF32>;

// A colour item's channels in single precision, a grey item's value (limited
// to single precision) in all three.
template <class T> inline void RenderItemColour(const T &V, double &R, double &G, double &B)
{
    if constexpr (ItemIsColour<T>) {
        R = float(V.r);
        G = float(V.g);
        B = float(V.b);
    } else {
        R = G = B = CnvSatSingle(double(V));
    }
}

// A channel value as a byte: 0 below 0 and for a NaN, 255 from 255 up, else
// truncated.
inline uint32_t RenderByteTrunc(double V) { return V >= 255 ? 255 : V > 0 ? uint32_t(V) : 0; }
