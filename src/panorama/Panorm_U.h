#pragma once
// The panorama window's logic without widgets: the view's geometry and
// texts, the check every tile command runs first, the placement from the
// window, the align by the current scheme driven with progress and Cancel,
// the old align, the equalisation, the correction of one tile, and the
// painting of the view into a bitmap. The window itself (Panorm_F) installs
// PanormWindow while it exists. Main thread only.
#include "core/Type_H.h"

#include <QtCore/QString>
#include <QtGui/QFont>
#include <QtGui/QImage>

#include <cstdint>
#include <functional>

// What the logic asks of the window while it exists.
class IPanormWindow {
public:
    virtual ~IPanormWindow() = default;
    virtual bool IsShown() const = 0;
    // Repaints Tile on the next paint, -1 every tile.
    virtual void Redraw(int32_t Tile) = 0;
    virtual void UpdateStatus(bool WithGrid) = 0;
    virtual void UpdateCaption() = 0;
    virtual void UpdateScrollRange() = 0;
    virtual void ShowWindow(bool Show, bool Refresh) = 0;
    virtual void SetGrayLevelingEnabled(bool Enabled) = 0;
};
// The window, null while there is none.
extern IPanormWindow *PanormWindow;

// Switches of the window that the settings file does not keep.
extern bool PnrmChronometer, PnrmPlaneShading, PnrmResetOnPlace, PnrmAutoMode;
extern int32_t PnrmMedianMinMax;  // 32-bit Boolean
extern int32_t PnrmShowNumbers;   // 32-bit Boolean, on at start
inline constexpr int32_t PanormMinOverlap = 0;
// The smallest side of a tile image the checks accept.
inline constexpr int32_t PanormMinTileSide = 16;

// ---- the view ------------------------------------------------------------------------
// Tile's rectangle in view pixels: from the image's stored panorama position
// (KeepPosition) or from its cell plus its mount shift, which is then stored
// as the position.
void PanormSetTileRect(int32_t Tile, bool KeepPosition);
// Union of the tiles' rectangles (inclusive edges; (0, 0, -1, -1) without
// tiles); true when wider and higher than one pixel.
bool PanormGetViewBounds(TRect &Bounds);
// The view's scroll range: the bounds' size, (10, 10) without.
TPoint PanormScrollSize();
QString PanormCaption();
struct TPanormStatusTexts {
    QString X, Y, Index, Bounds;
};
TPanormStatusTexts PanormStatusTexts();
// The topmost tile whose rectangle holds the view point.
bool PanormTileAt(int32_t &Tile, int32_t X, int32_t Y);
void PanormRebuildView(bool KeepPositions);
void PanormUpdateStatus(bool WithGrid);
void PanormRedraw(int32_t Tile);
bool PanormIsVisible();
// The tile of the image becomes the active tile (its label drawn again).
void PanormSelectImage(int32_t ImgIndex);
// An image of the buffer changed: its range, signature and (for cleared
// statistics) statistics again, its tile repainted.
void PanormUpdateImage(int32_t ImgIndex);
// The next zoom code in or out; Zoom itself at the end of the scale.
int32_t PanormZoomNext(int32_t Zoom, bool In);
// The longest leading part of Text that is an integer; Default when none.
int32_t PanormLeadingInt(const QString &Text, int32_t Default);

// ---- commands --------------------------------------------------------------------------
// Whether the placement still fits the active buffer; on failure the
// acquisition switch is cleared, panorama event 4 posted and "Gray Leveling"
// disabled.
bool PanormCheck(bool ShowMsg, bool UpdateChanged, bool CheckSize);
// Place from the window: false (nothing changed) when the buffer cannot give
// an Nx x Ny placement. The tile of the buffer's active image becomes the
// active tile.
bool PanormPlaceFromWindow(int32_t Nx, int32_t Ny, bool DoReset);
// Shifts and corrections reset, the view rebuilt.
void PanormResetPlacement();
// The active tile's x shift := the median of its column's, its y shift :=
// the median of its row's; nothing without an active tile.
void PanormFixActiveAlign();
// The active tile moved by a view-pixel delta.
void PanormMoveActiveTile(int32_t DX, int32_t DY);
// "5.042 sec", "2 min 3.007 sec".
QString PanormAlignTimeText(int64_t Ms);
// "hh:mm:ss.zzz".
QString PanormClockText(int64_t Ms);
// Called with every progress of the align (tests cancel through it).
extern std::function<void(int32_t Position, int32_t Step)> PanormAlignProgressHook;
// The align by the current scheme behind the progress window, then the
// gray leveling, equalisation and stitch that are switched on. Cancel or a
// failure leave the tiles as they were before it. Tiles that still hold
// what the last align's automatic gray leveling wrote are aligned and
// levelled from their pixels before it, so an align never depends on an
// earlier one.
void PanormAlignByScheme();
// Frees the tiles' pixels kept from before the last automatic gray leveling.
void PanormForgetUnlevelled();
// The older align: the band from the overlap, the pair or the whole grid.
void PanormAlignOld();
// After an align with pairs that did not match, the question whether to
// stitch anyway; true without one.
bool PanormStitchConfirmed();
// Median range (when switched on), the tiles' equalisation, the view.
void PanormEqualizeView();

// ---- painting ---------------------------------------------------------------------------
// The view's window (Left, Top, Width, Height in view pixels, relative to
// the bounds) snapped to whole image pixels.
TRect PanormSnapWindow(int32_t Left, int32_t Top, int32_t Width, int32_t Height);
// Paints the window of the view into Back (sized to it): every tile when
// Alpha or Tile is -1, else Tile alone; Window is the snapped window, Back's
// content outside the tiles the window colour. ShowImages false draws gray
// tiles. Labels and the chain as switched. Font: the labels' font.
void PanormPaintInto(QImage &Back, const TRect &Window, bool Alpha, int32_t Tile, bool ShowImages,
                     uint32_t WindowColour, const QFont &Font);
// A rectangle of the tile's image rendered through the panorama range
// moved by its corrections; the image's own range is kept.
bool PanormDrawTileImage(int32_t Tile, QImage &Target, const TRect &Source, int32_t Zoom);
