#pragma once
// The drawing context of the tools (tBufPxl, record in core/BufPxl_H.h): it
// paints on a canvas with the canvas's own pen and brush, or burns into the
// data array of an image. A burn saves every item before overwriting it, so
// that BufPxlRestore puts the array back exactly as it was.
//
// Modes: canvas mode by default; save mode while SavePxl is set (canvas pixels
// are recorded before they are painted); burn mode from BufPxlBeginBurn to
// BufPxlEndBurn. The pen colour of bpCanvas is the drawing colour in every
// mode (black when the context has no canvas).
//
// Burning writes only items of the array's first plane that lie inside its
// width and height, whatever the coordinates and whatever the array's range
// checking; an entry outside is still saved, and its restore is skipped the
// same way. Points of a line that lie more than one pixel outside the target
// are not visited at all, so a shape far off the image costs nothing.
//
// Main thread only: the drawing options and the shared fill bitmaps are
// module variables without a lock.
#include "core/BufPxl_H.h"
#include "core/Type_H.h"
#include "imagebuffer/Canvas_L.h"

#include <QtCore/QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

class TXMLConfig;
class QImage;

// ---- drawing options, shared by every context -------------------------------

// Closed shapes get a semi-transparent fill on a canvas. Setting "IsFillTools".
extern bool BufPxlTranslucentFill;
// Percent of the background kept under that fill. Setting "FillToolsTransparency".
extern int32_t BufPxlFillTransparency;
// Lines and outlines get a border in ThickToolsColor. Setting "IsThickTools".
extern bool IsThickTools;
// Colour of the fill; the tool drawing sets it per tool and puts it back.
extern TColor BufPxlFillColor;
extern TColor ThickToolsColor;
// Transparency level 0..3 of tool labels.
extern int32_t BufPxlLabelTransparency;

// The start values of the options.
constexpr bool DefIsFillTools = true;
constexpr int32_t DefFillToolsTransparency = 75;
constexpr bool DefIsThickTools = false;
constexpr TColor BufPxlFillColorDefault = 0x0000FFFF; // yellow
constexpr TColor DefThickToolsColor = 0;         // black
constexpr int32_t DefLegendTransparency = 1;

struct tBufPxlOptions {
    TColor ThickToolsColor = DefThickToolsColor;
    bool IsThickTools = DefIsThickTools;
    TColor FillToolsColor = BufPxlFillColorDefault;
    bool IsFillTools = DefIsFillTools;
    int32_t LegendTransparency = DefLegendTransparency;
};

void BufPxlGetOptions(tBufPxlOptions &Options);
// Clamped to 0..3.
void BufPxlSetLabelTransparency(int32_t V);
// The three stored options, each an element's text below Root (the global
// settings file keeps them in its "ImageBuffer" section). A missing
// "IsFillTools" reads as true, a missing "IsThickTools" as false, a missing
// "FillToolsTransparency" keeps the present value; the transparency is
// clamped to 0..100. False when any of the three was missing or unreadable.
bool BufPxlReadOptions(const TXMLConfig &Cfg, const QString &Root);
bool BufPxlWriteOptions(TXMLConfig &Cfg, const QString &Root);

// Module start-up and end: the options take their start values; the shared
// fill bitmaps are freed. A second call of either does nothing.
void BufPxlInit();
void BufPxlDone();

// ---- the context -----------------------------------------------------------

// No canvas, one saved-pixel entry allocated, nothing saved, PaintPxl on,
// canvas mode.
void BufPxlInit(tBufPxl &Bp);
void BufPxlDone(tBufPxl &Bp);
void BufPxlSetCanvas(tBufPxl &Bp, TCanvas *Canvas);
// Forgets the saved pixels; the entries stay allocated for the next drawing.
void BufPxlForget(tBufPxl &Bp);

// Blocks of a burn's keep: from MemHugeBlockSize on mapped on their own,
// 2 MiB aligned and advised to take huge pages (first writes to fresh small
// pages cost far more than the items written); smaller ones from the heap.
// Freed mapped blocks go to the memory module's cache, where the next burn
// finds them (MemReleaseCached gives them back).
void *BufPxlKeepAlloc(size_t Bytes);
void BufPxlKeepFree(void *P, size_t Bytes);
// Gives back the pages of a mapped block past its first Used bytes; they
// read as zero afterwards. Nothing for a heap block.
void BufPxlKeepTrim(void *P, size_t Used, size_t Bytes);

template <class T>
struct TBurnKeepAlloc {
    using value_type = T;
    TBurnKeepAlloc() = default;
    template <class U>
    TBurnKeepAlloc(const TBurnKeepAlloc<U> &) noexcept {}
    T *allocate(size_t n) { return static_cast<T *>(BufPxlKeepAlloc(n * sizeof(T))); }
    void deallocate(T *P, size_t n) noexcept { BufPxlKeepFree(P, n * sizeof(T)); }
    // A grown vector is written over at once: its new elements are left
    // unset rather than zeroed first.
    template <class U>
    void construct(U *P) noexcept
    {
        ::new (static_cast<void *>(P)) U;
    }
    template <class U, class... A>
    void construct(U *P, A &&...Args)
    {
        ::new (static_cast<void *>(P)) U(std::forward<A>(Args)...);
    }
    template <class U>
    bool operator==(const TBurnKeepAlloc<U> &) const noexcept { return true; }
};

// A growing block of plain items in blocks of BufPxlKeepAlloc, its new
// items left unset. A writer may fill the room past its end through data()
// and take it in with SetSize, so that a hot loop holds its place in a
// register instead of the block's fields.
template <class T>
class TKeepBuf {
public:
    using value_type = T;
    TKeepBuf() = default;
    TKeepBuf(TKeepBuf &&O) noexcept
        : FData(std::exchange(O.FData, nullptr)), FSize(std::exchange(O.FSize, 0)), FCap(std::exchange(O.FCap, 0))
    {
    }
    TKeepBuf &operator=(TKeepBuf &&O) noexcept
    {
        if (this != &O) {
            Free();
            FData = std::exchange(O.FData, nullptr);
            FSize = std::exchange(O.FSize, 0);
            FCap = std::exchange(O.FCap, 0);
        }
        return *this;
    }
    TKeepBuf(const TKeepBuf &) = delete;
    TKeepBuf &operator=(const TKeepBuf &) = delete;
    ~TKeepBuf() { Free(); }

    T *data() noexcept { return FData; }
    const T *data() const noexcept { return FData; }
    size_t size() const noexcept { return FSize; }
    size_t capacity() const noexcept { return FCap; }
    bool empty() const noexcept { return FSize == 0; }
    T &operator[](size_t i) noexcept { return FData[i]; }
    const T &operator[](size_t i) const noexcept { return FData[i]; }
    const T *begin() const noexcept { return FData; }
    const T *end() const noexcept { return FData + FSize; }

    void reserve(size_t N)
    {
        if (N > FCap)
            Move(N);
    }
    void push_back(T V)
    {
        if (FSize == FCap)
            Move(std::max<size_t>(16, FCap * 2));
        FData[FSize++] = V;
    }
    // Grown items are unset: the caller writes them.
    void resize(size_t N)
    {
        reserve(N);
        FSize = N;
    }
    // The first N items (N at most the capacity) are the contents.
    void SetSize(size_t N) noexcept { FSize = N; }
    void shrink_to_fit()
    {
        if (FCap == FSize)
            return;
        if (FSize == 0)
            Free();
        else
            Move(FSize);
    }

private:
    T *FData = nullptr;
    size_t FSize = 0;
    size_t FCap = 0;

    void Move(size_t Cap)
    {
        T *P = static_cast<T *>(BufPxlKeepAlloc(Cap * sizeof(T)));
        if (FSize)
            std::memcpy(P, FData, FSize * sizeof(T));
        const size_t Size = FSize;
        Free();
        FData = P;
        FSize = Size;
        FCap = Cap;
    }
    void Free() noexcept
    {
        if (FData)
            BufPxlKeepFree(FData, FCap * sizeof(T));
        FData = nullptr;
        FSize = FCap = 0;
    }
};

// What a burn through many contexts overwrote: every item of the array once,
// as it was before its first write, with its place; items outside the array
// are not kept. BufPxlRestoreSaved puts them back.
//
// Kept as runs of neighbours in a row, each one word of Where, its items in
// Items one after another. A short word (top bit clear) holds X in bits
// 0..23, Y in 24..47 and the count less one in 48..62; a long word (top bit
// set) holds X in bits 0..30 and Y in 32..62, with bit 31 set when a word
// with the count follows. Never more than 8 bytes per item besides the item.
struct TBurnKeep {
    using TWhere = TKeepBuf<uint64_t>;
    using TItems = TKeepBuf<uint8_t>;
    static constexpr uint64_t LongRun = uint64_t(1) << 63;
    static constexpr uint64_t CountFollows = uint64_t(1) << 31;
    static constexpr uint64_t ShortLimit = uint64_t(1) << 24; // X and Y of a short word stay below
    static constexpr uint64_t ShortCount = uint64_t(1) << 15; // its count at most
    // The short word of a run: X, Y below ShortLimit, 1 <= N <= ShortCount.
    static constexpr uint64_t ShortWord(uint64_t X, uint64_t Y, uint64_t N) { return X | Y << 24 | (N - 1) << 48; }
    // The piece being filled, reserved whole for PieceItems items; a full
    // piece is moved to Pieces, so a growing burn never copies what it kept.
    TWhere Where;
    TItems Items;
    struct TPiece {
        TWhere Where;
        TItems Items;
    };
    // At most MaxPieceItems, and no more than the array holds (set by
    // BufPxlBeginBurn): a small image keeps into one small piece.
    static constexpr size_t MaxPieceItems = size_t(1) << 21;
    size_t PieceItems = MaxPieceItems;
    std::vector<TPiece> Pieces;
    std::vector<uint64_t, TBurnKeepAlloc<uint64_t>> Seen; // a bit per item of plane 0 while burning
    // The last run of Where starts at word LastAt and ends before (LastEndX,
    // LastY): a run kept right after it on the same row grows it. Not while
    // LastY is -1.
    int32_t LastY = -1;
    int32_t LastEndX = -1;
    size_t LastAt = 0;
};

// The run whose words start at At (before End): its place and count, At
// moved past its words. False, At left, when its count word is missing.
inline bool BufPxlKeptRun(const uint64_t *&At, const uint64_t *End, uint64_t &X, uint64_t &Y, uint64_t &N)
{
    const uint64_t W = *At;
    if (!(W & TBurnKeep::LongRun)) {
        X = W & (TBurnKeep::ShortLimit - 1);
        Y = (W >> 24) & (TBurnKeep::ShortLimit - 1);
        N = (W >> 48) + 1;
        ++At;
        return true;
    }
    X = W & 0x7FFFFFFF;
    Y = (W >> 32) & 0x7FFFFFFF;
    N = 1;
    if (W & TBurnKeep::CountFollows) {
        if (End - At < 2)
            return false;
        N = At[1];
        ++At;
    }
    ++At;
    return true;
}

// Calls Run(X, Y, Count, Items) for each run of kept places, in the order kept;
// Items points at the run's first item, of ItemSize bytes each. Stops at a
// run that Items does not hold whole.
template <class TRun>
void BufPxlKeptRuns(const TBurnKeep::TWhere &Where, const TBurnKeep::TItems &Items, size_t ItemSize,
                    TRun &&Run)
{
    if (ItemSize == 0)
        return;
    const uint64_t *At = Where.data(), *const End = At + Where.size();
    const uint8_t *From = Items.data();
    size_t Left = Items.size();
    while (At != End) {
        uint64_t X, Y, N;
        if (!BufPxlKeptRun(At, End, X, Y, N) || N > Left / ItemSize)
            return;
        Run(int32_t(X), int32_t(Y), size_t(N), From);
        From += size_t(N) * ItemSize;
        Left -= size_t(N) * ItemSize;
    }
}

// The piece being filled moved to Pieces, its unused room given back.
void BufPxlKeepClose(TBurnKeep &Keep);
// The bytes a piece holds for its items and places: a heap block's
// capacity, a trimmed mapped block's items (its pages round that up by less
// than a page).
size_t BufPxlKeptBytes(const TBurnKeep::TPiece &Piece);
// The items a piece holds.
size_t BufPxlKeptItems(const TBurnKeep::TPiece &Piece, size_t ItemSize);

// Enters burn mode on array H for an output of item type DstType, mapping
// colour levels 0..255 onto Min..Max. False, the context left as it was, for
// an invalid handle and for an item type whose items cannot be saved and put
// back exactly (only the numeric and colour types are burned). With Keep the
// overwritten items go there instead of into the context.
bool BufPxlBeginBurn(tBufPxl &Bp, int32_t H, int32_t DstType, double Min, double Max,
                     TBurnKeep *Keep = nullptr);
// Leaves burn mode; the saved pixels stay for BufPxlRestore.
void BufPxlEndBurn(tBufPxl &Bp);
// Writes the saved items back into H, last saved first, and forgets them. The
// caller holds a read and write session on H.
void BufPxlRestore(tBufPxl &Bp, int32_t H);

// Writes the items of a burn's keep back into H (each item is kept once, so
// in any order).
void BufPxlRestoreSaved(int32_t H, const TBurnKeep::TWhere &Where, const TBurnKeep::TItems &Items);
void BufPxlRestoreSaved(int32_t H, const std::vector<TBurnKeep::TPiece> &Pieces);

// The item value a colour is burned as, by the context's ArrType: 8-bit
// colour arrays take the bytes unscaled; RGB48 and RGBF32 map each channel
// 0..255 onto MinVal..MaxVal; every other type maps the grey value that way into all
// three channels.
void BufPxlColorToValue(TRGBF32 &V, const tBufPxl &Bp, TColor Color);

// One pixel in the context's mode. In burn mode the caller holds a read and
// write session on hBurnImg; WriteClr is the value written.
void BufPxlPutPixel(tBufPxl &Bp, int32_t X, int32_t Y);
// Burns the pixels of Surf (ARGB32) that are at least half opaque, each in
// its colour, with the surface's corner at (Left, Top); WriteClr ends as the
// last one's value. Nothing outside burn mode.
void BufPxlBurnSurface(tBufPxl &Bp, int32_t Left, int32_t Top, const QImage &Surf);
// A line with both end points. On a canvas the canvas draws it with its pen
// (thick tools first lay a border under it); Halo and Core matter only when
// burning: Halo burns a white band 3 pixels wide, Core the 1-pixel line, in
// the pen colour when both the output and the array are colour types and in
// black otherwise after a halo, in the pen colour when drawn alone. In save
// mode the line's pixels are saved (and painted with PaintPxl).
void BufPxlLine(tBufPxl &Bp, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, bool Halo, bool Core);
void BufPxlLineTo(tBufPxl &Bp, const TPoint &P1, const TPoint &P2);

// ---- shapes ----------------------------------------------------------------
// Point lists are passed with their high index H (H + 1 points; -1 is empty);
// H past the end of the list throws ERangeError. On a canvas each shape puts
// the canvas's pen and brush back as they were; burning reduces every shape to
// burned lines.

// The closed polygon: its tinted interior (BufPxlTranslucentFill, not when burning; with
// FillOnly nothing more), then, burning, its edges (or, Filled, its spans and
// the canvas steps that follow), then the thick border (IsThickTools), then
// the outline with pen width Width, filled with the brush when Filled.
void BufPxlPolygon(tBufPxl &Bp, std::span<const TPoint> Pts, int32_t H, bool Filled, bool FillOnly,
                   int32_t Width);
// The same with a cheaper tint: the interior is and-ed with BufPxlFillColor.
void BufPxlPolygonMask(tBufPxl &Bp, std::span<const TPoint> Pts, int32_t H, bool Filled,
                       int32_t Width);
// The open polyline; with HalfWidth > 0 a tinted stripe of that half-width
// around every segment and the stripes' outlines. The last point is drawn
// moved back by EndShift (the caller's list is left alone); burning ignores it.
void BufPxlPolylineEx(tBufPxl &Bp, std::span<const TPoint> Pts, int32_t H, int32_t HalfWidth,
                      bool FillOnly, const TPoint &EndShift);
void BufPxlPolyline(tBufPxl &Bp, std::span<const TPoint> Pts, int32_t H, int32_t HalfWidth,
                    bool FillOnly);
void BufPxlRect(tBufPxl &Bp, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, bool Filled);
void BufPxlRectPts(tBufPxl &Bp, const TPoint &P1, const TPoint &P2, bool Filled);
void BufPxlQuad(tBufPxl &Bp, const TPoint &P1, const TPoint &P2, const TPoint &P3,
                const TPoint &P4);
// The rasterised circle as a polygon; Fill stands for BufPxlTranslucentFill during the
// call. Nothing for R < 0.
void BufPxlCircle(tBufPxl &Bp, int32_t CX, int32_t CY, int32_t R, bool Fill);
// The elliptic arc of GeoEllipseArcPoints, closed as a polygon.
void BufPxlArc(tBufPxl &Bp, int32_t CX, int32_t CY, int32_t RX, int32_t RY, double A0, double A1,
               double Rot);
// The elliptic sector from A0 to A1: tinted as a pie, then drawn as the arc,
// with the two radii when WithRadii.
void BufPxlSector(tBufPxl &Bp, int32_t CX, int32_t CY, int32_t RX, int32_t RY, double A0,
                  double A1, bool WithRadii, bool Filled);
// The area between two circles; drawn only when Filled or BufPxlTranslucentFill.
void BufPxlRing(tBufPxl &Bp, int32_t CX, int32_t CY, int32_t R1, int32_t R2, bool Filled);
// The ring sector between radii R1 and R2 (either order) and angles A0..A1:
// its tint, then both arcs.
void BufPxlRingSector(tBufPxl &Bp, int32_t CX, int32_t CY, int32_t R1, int32_t R2, double A0,
                      double A1);
// The arrow head at Q pointing away from P, s = Round(Size * 1.3) long
// (its base 2s/3 wide); Q then moves back to the base's middle so that the
// caller's line ends there. Nothing, Q unchanged, when the head would have no
// width.
void BufPxlArrowHead(tBufPxl &Bp, const TPoint &P, TPoint &Q, int32_t Size, bool AsPolygon,
                     bool Filled);

// ---- shared by the module's sources ----------------------------------------
void BufPxlFreeFillBitmaps();
