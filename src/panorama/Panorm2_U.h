#pragma once
// The scheme-based align engine: every tile is reduced to the zoom levels of
// the current scheme, its overlap stripes are measured, a merge chain grows
// from the best-textured edge, and each link's shift is searched by the
// smallest mean squared difference from the coarsest level down to full
// size, on worker threads; the shifts become the tiles' mount shifts, and
// gray steps at the seams can be levelled. No window: the run reports its
// progress to a driver, which may cancel it. Main thread, apart from the
// workers of the pool.
#include "panorama/Panorm2_H.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

// ---- overlap contrast and merge search -----------------------------------------
// "No edge" in ContrastSum, and the start of a maximum search.
inline constexpr double PnrmNoEdge = -1.7e308;

// The item's four stripe contrasts on level nLevelForFindContrast of the
// current scheme; ContrastSum := four times PnrmNoEdge. Raises "Unknown
// Contrast Calculation Type" for another calculation type.
void PanormCalcContrast(PPnrmItem Item);
// The root tile (column, row) of the strongest edge of PnrmItems; (-1, -1)
// when no tile has one.
TPoint PanormFindStartTile();
// The greedy chain over PnrmItems' ContrastSum from Start, each master joined
// before its slaves; false with an empty chain for a start of -1.
bool PanormBuildChain(TPoint Start, std::vector<TContrastChainItem> &Chain);
// How deep across the seam the coarsest window reaches into a side of Len
// pixels: the typed overlap and a quarter of it more, for tiles of a stage
// overlap a little more than asked for. Along the seam it reaches the typed
// overlap.
int32_t PanormCoarseReach(int32_t Len);
// One level of a link's search (side codes 0 left .. 3 bottom, the side of
// the master on which the slave lies). PrevZoom -1: the coarse window from
// PanormCoarseReach, else 2r + 1 candidates around Shift scaled by PrevZoom / Zoom.
// Shift ends as the origin of the right (lower) image in the left (upper)
// one's pixels; Coeff, Area and RawShift are set on the coarse call only.
// Overlaps are clipped to both images; a level on which no candidate scores
// leaves Shift unscaled.
void PanormFindMerge(int32_t hMaster, int32_t hSlave, int32_t Side, int32_t Zoom, TPoint &Shift, int32_t &PrevZoom,
                     double &Coeff, int32_t &Area, TPoint &RawShift);

// ---- level images and pre-filter -------------------------------------------------
// Dst(x, y) := Src(F x, F y) (Resample) or the undivided sum of the F x F
// block there (Sum), for x < W div F, y < H div F, converted to Dst's item
// type. False, writing nothing, for F < 1, an invalid array or a Dst too
// small. The rows are split over up to Workers workers (0: as many as the
// machine has); the result is the same on any number.
bool PanormReduceResample(int32_t Src, int32_t Dst, int32_t Factor, int32_t Workers = 0);
bool PanormReduceSum(int32_t Src, int32_t Dst, int32_t Factor, int32_t Workers = 0);
// Moving average of (2 Radius + 1)^2 items in place, every mean over the
// items inside the array. False, unchanged, for an array not of Double
// items or another filter.
bool PanormPreFilter(int32_t Handle, int32_t Filter, int32_t Radius);

// ---- workers -----------------------------------------------------------------------
// Finished units of the running step; workers add to it.
extern std::atomic<int64_t> PnrmWorkDone;
// -1 once the user cancelled the running align, else 0.
extern int32_t PnrmCancelled;
// -1 while an align runs from its level buffers on.
extern int32_t PnrmAligning;
// The Cancel handler of the align's progress.
void PanormCancelAlign();

// T: ThreadsCountMax when 0 or more, else the processor count; at most the
// processor count and TileTotal div 2.
int32_t PanormAlignWorkerCount(int32_t TileTotal);
// Unit k goes to list k mod T.
std::vector<std::vector<int32_t>> PanormDealUnits(int32_t Units, int32_t T);

// The units of the threaded steps, alike on a worker and on the main thread.
// Next() runs after each filter pass or level and gives false to stop.
bool PanormFilterUnit(TPnrmItem &Item, const std::vector<TPnrmFilter> &Filters, int32_t Radius,
                      const std::function<bool()> &Next);
bool PanormMergeUnit(TContrastChainItem &Link, const std::function<bool()> &Next);
// The item's levels 1 .. of the current scheme, each from its source level,
// the rows of a level split over up to Workers workers (0: the machine's).
// Raises "Not enough memory" when a level cannot be made.
bool PanormReduceUnit(TPnrmItem &Item, int32_t Workers, const std::function<bool()> &Next);
[[noreturn]] void PanormNoMemory();

// One worker's share of a step.
struct TPnrmWorkList {
    enum TKind { Filter, Reduce, Contrast, Merge } Kind = Filter;
    std::vector<PPnrmItem> Items;
    std::vector<PContrastChainItem> Links;
    std::vector<TPnrmFilter> Filters;
    int32_t Radius = 0;
};
// The workers of one step, each on a slot of the thread table. The
// destructor stops (between units) and frees every worker.
class TPanormPool {
public:
    TPanormPool() = default;
    ~TPanormPool();
    TPanormPool(const TPanormPool &) = delete;
    TPanormPool &operator=(const TPanormPool &) = delete;
    // One worker per list; a list whose worker cannot start runs here.
    void Start(std::vector<TPnrmWorkList> Lists);
    // Until every worker has finished, Poll between short waits. False when
    // PnrmCancelled was set (the workers are stopped); a worker's failure
    // stops the others and is raised.
    bool Wait(const std::function<void()> &Poll);
    // Stop requests, then waits for and frees every worker.
    void Stop();

private:
    std::vector<TPnrmWorkList> FLists;
    std::vector<int32_t> FSlots;
};

// ---- gray-level correction -----------------------------------------------------
// Overlap of every placed image with its grid neighbours (MergeStripeWidth
// by side) from the panorama positions; the correction lines are emptied.
void PanormCalcMergeStripes();
// Correction values at the seams by PnrmGrayLevelCalcType; the debug log
// (PnrmGrayDebugLog) is emptied first.
void PanormGrayCoeffs(bool ShowProgress);
void PanormGrayCoeffsCentralLine(bool ShowProgress);
void PanormGrayCoeffsStripe(bool ShowProgress);
void PanormGrayCoeffsBorderLine(bool ShowProgress);
// Adds to every pixel of every placed image the line between its two
// seams' corrections: by rows, or by columns when Vertical. Raises "Unknown
// calculation type!" for another method.
void PanormGrayLeveling(bool Vertical);
// No placed image is an unsaved acquisition.
bool PanormTilesSaved();
// Asks when tiles are unsaved acquisitions, then values, rows, values,
// columns.
void PanormGrayLevelAll();
QString PanormDrawOrderText();
QString PanormDrawOrderGridText();

// ---- placement along the chain --------------------------------------------------
// Mount shifts of the chain's slaves from their masters' and the found
// shifts (tiles of W x H), a log line per link in PnrmAlignLog, the drawing
// order of each pair checked. A link whose tiles do not match where the
// shift lays them (PanormMatchQuality) goes to PnrmPoorLinks, and its slave
// keeps its Placed position against its master (Placed: the mount shifts
// before the align, by tile); then the chain's first master keeps its placed
// position too, so that tiles no link could place stay where they were.
void PanormPlaceAlongChain(int32_t W, int32_t H, const std::vector<TPoint> &Placed = {});

// ---- zoom-level buffers ----------------------------------------------------------
// Level l's size: the tile's divided by the level's factor.
std::vector<TPoint> PanormLevelSizes(TPoint Size0, const TPnrmScheme &Scheme);
// 9 when the scheme filters or sums, else the tiles' type with Single
// raised to Double.
int32_t PanormLevelItemType(const TPnrmScheme &Scheme, int32_t TileType);
// The level a level is reduced from, and by which factor.
void PanormLevelSource(const TPnrmScheme &Scheme, int32_t Level, int32_t &Source, int32_t &Factor);
// Makes the own level buffers First .. Sizes.size() - 1 of TileTotal
// swappable images of Type; Made after each. Level 0's images are empty;
// those of the levels from 1 on hold uncleared blocks, for the reduction
// writes every item before anything reads one. False when a buffer or a block
// cannot be made.
bool PanormMakeLevelBuffers(int32_t First, const std::vector<TPoint> &Sizes, int32_t TileTotal, int32_t Type,
                            const std::function<void()> &Made);
// Destroys the own level buffers ("PNRMBUFF" and the level) and empties
// PnrmLevelImages.
void PanormFreeLevelBuffers();

// ---- the run -------------------------------------------------------------------------
// What the align tells its driver. Progress runs 0..100; the driver may call
// PanormCancelAlign from it.
class IPanormAlignDriver {
public:
    virtual ~IPanormAlignDriver() = default;
    // Step: the step of the run that reports (11 buffers .. 22 placement).
    virtual void Progress(int32_t Position, int32_t Step) = 0;
};

enum class TPanormAlignResult { Done, Refused, Cancelled };

// Why the current scheme, Overlapping and the placement cannot be aligned;
// empty when they can.
QString PanormAlignRefusal();
// Aligns the placed tiles of the active buffer with the current scheme. A
// refusal changes nothing and leaves its reason in Reason. Cancel and a
// failure (raised again after the clean-up, a worker's included) give the
// tiles back their mount shifts, drawing order and corrections of the start.
// The level buffers and workers are gone on every way out.
TPanormAlignResult PanormAlignRun(IPanormAlignDriver *Driver, QString &Reason);
