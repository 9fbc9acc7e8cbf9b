#pragma once
// Graph viewer handles: every graph window of the program is a graph viewer
// addressed by its slot index in one program-wide table. A handle is valid
// while its slot is handed out; callers never keep a pointer to a viewer.
#include "graphs/GraphViewer_L.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <vector>

class QObject;
class QPainter;
class QPicture;
class QRect;
class QWidget;

// The window part of a slot.
struct TCustomGraphForm {
    // Not owned; null when none. Held as an object so that this table stays
    // free of widgets; the window's "visible" property tells whether it shows.
    QPointer<QObject> Form;
    QString Caption;
    bool bMarkersCtrlVis = false;
    bool bCopyToBufferCtrlVis = false;
    bool PeaksCtrlVis = false;
    bool StripesCtrlVis = false;
    bool OverlayCtrlVis = false;
};

// What the owner of a viewer answers and does for it; each empty until set.
struct TGraphOwnerProcs {
    std::function<int32_t(int32_t iWnd)> GetActBuff, GetActPkg, GetActSpc, GetSmoothIterationCount;
    std::function<void(int32_t iWnd)> UpdateGraphs, ActivateForm, ChangeActiveMarker;
    std::function<void(int32_t iWnd, bool FitX, bool FitY, bool Third)> UpdateGraphsView;
    std::function<void(int32_t iWnd, int32_t Count)> SetSmoothIterationCount;
    std::function<void(int32_t iWnd, bool Visible)> SetOverlaySpcVisible;
    std::function<bool(int32_t iWnd)> GetOverlaySpcVisible;
};

// One graph viewer slot: the parts this step needs.
struct TCustomGraphWnd {
    TCustomGraphForm GraphForm;
    TCustomGraphViewer Viewer;
    TGraphOwnerProcs Procs;
    int32_t nSearchMarkerType = 0;
    bool bUsed = false;
    void *pBuff = nullptr; // the owner's data; never dereferenced here
};

bool GraphViewerIsValid(int32_t iWnd);
int32_t GraphViewerCount();
// The slot of a handle, nullptr for an invalid one; good until the next
// GraphViewerAlloc.
TCustomGraphWnd *GraphViewerGetSlot(int32_t iWnd);
// A handle for a new viewer: the first unused slot, else a new one.
int32_t GraphViewerAlloc();
// Releases the slot (the window is not freed).
void GraphViewerClose(int32_t iWnd);
// Attaches or detaches the viewer's window; the window part is reset.
void GraphViewerAttachForm(int32_t iWnd, QObject *Form);
void GraphViewerDetachForm(int32_t iWnd);
bool GraphViewerHasForm(int32_t iWnd);
// Whether the viewer's window is showing; false for an invalid handle.
bool GraphViewerIsFormVisible(int32_t iWnd);
// Sets the viewer's cursor count (cursors start hidden) and one cursor's
// visibility; nothing for an invalid handle or cursor.
void GraphViewerSetCursorCount(int32_t iWnd, int32_t Count);
void GraphViewerSetCursorVisible(int32_t iWnd, int32_t iCursor, bool Visible);
// Whether the handle is valid, the viewer has that cursor and it is visible.
bool GraphViewerIsCursorVisible(int32_t iWnd, int32_t iCursor);
// The same for the spectrum window of an image buffer (tImgBuff.nSpcWnd).
bool SpcWndIsCursorVisible(int32_t Viewer, int32_t CursorIndex);

// The viewer of a handle, nullptr for an invalid one. The pointer is good
// until the next GraphViewerAlloc.
TCustomGraphViewer *GraphViewerGet(int32_t iWnd);
// Kinds of viewer: 0 tools, 1 buffer, 2 peaks, 3 EFTEM, 4 colouring,
// 5 brightness and contrast, 6 particles.
void GraphViewerSetViewerType(int32_t iWnd, int32_t Type);
// -1 for an invalid handle.
int32_t GraphViewerGetViewerType(int32_t iWnd);
void GraphViewerSetCaption(int32_t iWnd, const QString &Caption);
// True when a window of kind Type may open now: every showing window of a
// kind that excludes it is named in a message and makes it false.
bool GraphViewerCheckSingleWnd(int32_t Type);
void GraphViewerWarnOpenTwice(int32_t Type);

// Graphs. PutSpc: true when a graph was added or replaced; an added graph
// fits the viewer's extent and, with bRepaint, the view is updated.
bool GraphViewerPutSpc(int32_t iWnd, const TSpcToGraphPrm &Prm);
// The same, taking the points over.
bool GraphViewerPutSpc(int32_t iWnd, TSpcToGraphPrm &&Prm);
void GraphViewerClear(int32_t iWnd);
int32_t GraphViewerGetNumGraph(int32_t iWnd);
void GraphViewerGetGraphXValues(std::vector<double> &Values, int32_t iWnd, int32_t Graph);
void GraphViewerGetGraphYValues(std::vector<double> &Values, int32_t iWnd, int32_t Graph);
void GraphViewerSetBreakPointValues(int32_t iWnd, int32_t Graph, const std::vector<double> &Values);
QString GraphViewerGetUnitX(int32_t iWnd);
QString GraphViewerGetUnitY(int32_t iWnd);
void GraphViewerSetUnitX(int32_t iWnd, const QString &Unit);
void GraphViewerSetUnitY(int32_t iWnd, const QString &Unit);
int32_t GraphViewerGetMouseMode(int32_t iWnd);

// Stripes; nothing (or 0) for an invalid stripe.
int32_t GraphViewerGetNumStripes(int32_t iWnd);
void GraphViewerAddStripe(int32_t iWnd, double Min, double Max, const QString &Caption, const tArrPal &Table,
                          int32_t Orientation);
double GraphViewerGetStripeMin(int32_t iWnd, int32_t Stripe);
double GraphViewerGetStripeMax(int32_t iWnd, int32_t Stripe);
void GraphViewerSetStripeMin(int32_t iWnd, int32_t Stripe, double Value);
void GraphViewerSetStripeMax(int32_t iWnd, int32_t Stripe, double Value);

// Visible range and refresh.
double GraphViewerGetVisibleMinX(int32_t iWnd);
double GraphViewerGetVisibleMaxX(int32_t iWnd);
void GraphViewerSetVisibleMinX(int32_t iWnd, double Value);
void GraphViewerSetVisibleMaxX(int32_t iWnd, double Value);
void GraphViewerUpdate(int32_t iWnd, bool UpdateCursor);
void GraphViewerRepaint(int32_t iWnd);

// Owner callbacks.
void GraphViewerSetProcOnMouseDown(int32_t iWnd, TProcMouseEvent Proc);
void GraphViewerSetProcOnMouseMove(int32_t iWnd, TProcMouseEvent Proc);
void GraphViewerSetProcOnMouseUp(int32_t iWnd, TProcMouseEvent Proc);
void GraphViewerSetProcOnMouseEnter(int32_t iWnd, TProcMouseEvent Proc);
void GraphViewerSetProcOnMouseLeave(int32_t iWnd, TProcMouseEvent Proc);

// The chart's events, routed to the viewer and then to its owner's
// callbacks (mouse up: the owner first, so that it still sees the drag); the
// view is redrawn after. The double click uses the position of the press.
void GraphViewerRouteMouseDown(int32_t iWnd, const QPointF &P, uint32_t Shift);
void GraphViewerRouteMouseMove(int32_t iWnd, const QPointF &P);
void GraphViewerRouteMouseUp(int32_t iWnd);
void GraphViewerRouteMouseEnter(int32_t iWnd);
void GraphViewerRouteMouseLeave(int32_t iWnd);
void GraphViewerRouteWheel(int32_t iWnd, const QPointF &P, bool Up);
void GraphViewerRouteDblClick(int32_t iWnd);
void GraphViewerRouteKeyDown(int32_t iWnd, uint16_t Key, uint32_t Shift);

// The display settings of one kind of graph viewer. The two graph colours
// are colour values looked up in the active palette, not positions.
struct TGraphViewerConfig {
    int32_t nCursorStyle = 3;
    int32_t nCursorLineStyle = 0;
    int32_t nPrecisionAxisX = 3;
    int32_t nPrecisionAxisY = 3;
    int32_t nPrecisionCursorX = 3;
    int32_t nPrecisionCursorY = 3;
    int32_t nGraphColorMode = 1;
    int32_t nCursor1Color = 0x0000FF;
    int32_t nCursor2Color = 0xFF0000;
    int32_t nActivePalette = 0;
    // Colours 0 and 2 of the "Standart" palette, so that palette mode does
    // not draw every graph in black.
    int32_t nPassiveGraphColorIndex = 0x404040;
    int32_t nActiveGraphColorIndex = 0x1C81F5;
    int32_t nMarkerTextSize = 9;
    int32_t nMarkerTextColor = 0xFF00FF;
    int32_t nMarkerTextAngle = 90;
    QString stMarkerTextFont = QStringLiteral("Arial");
    int32_t nOverlayFontSize = 20;
};
// The four kinds: buffer, tools, EFTEM, peaks.
inline constexpr int32_t GraphViewerConfigCount = 4;
// Precisions and font sizes, typed or read, stay within these: a label
// format is built of as many characters as the precision.
inline constexpr int32_t GraphPrecisionMax = 255;
inline constexpr int32_t GraphFontSizeMax = 200;
void GraphViewerConfigClamp(TGraphViewerConfig &Cfg);
void GraphViewerConfigDefault(TGraphViewerConfig &Cfg);
// Kind Index's settings; the defaults outside 0..3, where setting does nothing.
TGraphViewerConfig GraphViewerGetConfig(int32_t Index);
void GraphViewerSetConfig(int32_t Index, const TGraphViewerConfig &Config);
// False and Cfg untouched outside 0..3.
bool GraphViewerConfigGet(int32_t Index, TGraphViewerConfig &Cfg);

// Named graph colours and the palettes of them: the one "Standart" palette
// of the graph colour mode, and the "System" colours offered for cursors.
struct TGraphColor {
    QString stName;
    TColor Color = 0;
};
using TGraphColors = std::vector<TGraphColor>;
int32_t GraphPaletteCount();
// False for an index outside the lists (Name is emptied first).
bool GraphPaletteGetColors(int32_t iPalette, TGraphColors &Colors);
bool GraphPaletteGetName(int32_t iPalette, QString &Name);
bool GraphPaletteGetColor(int32_t iPalette, int32_t iColor, TColor &Color);
bool GraphPaletteGetColorName(int32_t iPalette, int32_t iColor, QString &Name);
// Position of the first entry of that colour, -1 when none.
int32_t GraphPaletteFindColor(int32_t iPalette, TColor Color);
TGraphColors GraphPaletteGetSystemColors();

// ---------------------------------------------------------------------------
// Handle operations of the graph windows of tools. Each does nothing (or
// answers 0, -1, false, nullptr) for an invalid handle.

// The owner's data, never dereferenced here.
void GraphViewerSetCustomParams(int32_t iWnd, void *Params);
void *GraphViewerGetCustomParams(int32_t iWnd);

// A new spectra window around the viewer (a viewer with a window keeps it).
bool GraphViewerOpenForm(int32_t iWnd);
// The viewer's window as a widget; nullptr when it has none.
QWidget *GraphViewerGetForm(int32_t iWnd);
void GraphViewerShowForm(int32_t iWnd);
// Frees the "Graph Properties" window, which the graph windows share
// (module end).
void GraphSettingsFree();

// Settings.
void GraphViewerSetVisibleTitle(int32_t iWnd, bool Value);
void GraphViewerSetPrecisionAxisX(int32_t iWnd, int32_t Value);
void GraphViewerSetPrecisionAxisY(int32_t iWnd, int32_t Value);
void GraphViewerSetPrecisionCursorX(int32_t iWnd, int32_t Value);
void GraphViewerSetPrecisionCursorY(int32_t iWnd, int32_t Value);
void GraphViewerSetOverlayFontSize(int32_t iWnd, int32_t Value);
void GraphViewerSetVisibleCursorInfo(int32_t iWnd, bool Value);
void GraphViewerSetCursorInfoVisible(int32_t iWnd, bool Value);
void GraphViewerSetGraphListVisible(int32_t iWnd, bool Value);
bool GraphViewerIsGraphListVisible(int32_t iWnd);
void GraphViewerSetColorRangesVisible(int32_t iWnd, bool Value);
void GraphViewerSetMarkersCtrlVisible(int32_t iWnd, bool Value);
void GraphViewerSetCopyToBufferCtrlVisible(int32_t iWnd, bool Value);
void GraphViewerSetPeaksCtrlVisible(int32_t iWnd, bool Value);
void GraphViewerSetStripesCtrlVisible(int32_t iWnd, bool Value);
void GraphViewerSetOverlayCtrlVisible(int32_t iWnd, bool Value);
// The window part of a slot; nullptr for an invalid handle.
const TCustomGraphForm *GraphViewerGetFormPart(int32_t iWnd);
void GraphViewerSetSmoothingVisible(int32_t iWnd, bool Value);
void GraphViewerSetView3DVisible(int32_t iWnd, bool Value);
void GraphViewerSetChangeableVisibleMinMax(int32_t iWnd, bool Value);
void GraphViewerSetGraphBringToFront(int32_t iWnd, bool Value);
void GraphViewerSetShowStripeCaptions(int32_t iWnd, bool Value);
void GraphViewerSetMarkersVisible(int32_t iWnd, bool Value);
void GraphViewerSetSearchMarkerType(int32_t iWnd, int32_t Value);
void GraphViewerSetNumCursor(int32_t iWnd, int32_t Count);
void GraphViewerSetActiveCursor(int32_t iWnd, int32_t Cursor);
int32_t GraphViewerGetActiveCursor(int32_t iWnd);
void GraphViewerSetStripeMode(int32_t iWnd, int32_t Value);
void GraphViewerSetShowStripes(int32_t iWnd, bool Value);
void GraphViewerSetVisibleStripeInfo(int32_t iWnd, bool Value);
void GraphViewerSetStripeLimitedMovement(int32_t iWnd, bool Value);
void GraphViewerSetGraphColorMode(int32_t iWnd, int32_t Value);
// Ignored outside 0 .. GraphPaletteCount() - 1.
void GraphViewerSetActivePalette(int32_t iWnd, int32_t Value);
void GraphViewerSetPassiveGraphColorIndex(int32_t iWnd, int32_t Value);
void GraphViewerSetActiveGraphColorIndex(int32_t iWnd, int32_t Value);
void GraphViewerSetMarkerTextSize(int32_t iWnd, int32_t Value);
void GraphViewerSetMarkerTextColor(int32_t iWnd, int32_t Value);
void GraphViewerSetMarkerTextAngle(int32_t iWnd, int32_t Value);
void GraphViewerSetMarkerTextFont(int32_t iWnd, const QString &Value);
// The record's settings on the viewer, then a repaint.
void GraphViewerApplyConfig(int32_t iWnd, const TGraphViewerConfig &Config);

// Cursors. SetCursorPosByIndex puts cursor c on point i of the active graph
// and tells the owner (its move-cursor routine).
void GraphViewerSetCursorPosByIndex(int32_t iWnd, int32_t Cursor, int32_t Index);
int32_t GraphViewerGetCursorPosIndex(int32_t iWnd, int32_t Cursor);
void GraphViewerSetCursorColor(int32_t iWnd, int32_t Cursor, int32_t Color);
void GraphViewerSetCursorStyle(int32_t iWnd, int32_t Cursor, int32_t Style);
void GraphViewerSetCursorLineStyle(int32_t iWnd, int32_t Cursor, int32_t Style);

// Owner callbacks.
void GraphViewerSetProcOnMouseWheelUp(int32_t iWnd, TProcMouseEvent Proc);
void GraphViewerSetProcOnMouseWheelDown(int32_t iWnd, TProcMouseEvent Proc);
void GraphViewerSetProcOnDblClick(int32_t iWnd, TProcMouseEvent Proc);
void GraphViewerSetProcOnKeyDown(int32_t iWnd, TProcKeyDownEvent Proc);
void GraphViewerSetProcActivateStripe(int32_t iWnd, TProcActivateStripe Proc);
void GraphViewerSetProcMoveCursor(int32_t iWnd, TProcMoveCursor Proc);
void GraphViewerSetProcSetCursorPos(int32_t iWnd, TProcSetCursorPos Proc);
// The owner's part of a slot, to set its routines; nullptr for an invalid handle.
TGraphOwnerProcs *GraphViewerOwnerProcs(int32_t iWnd);

// The owner's update routines (nothing when not set).
void GraphViewerUpdateGraphs(int32_t iWnd);
void GraphViewerUpdateGraphsView(int32_t iWnd, bool FitX, bool FitY, bool Third);

// Graphs.
// The points of a spectrum: X, values and markers; false, with no points, when
// the spectrum lacks one of its arrays.
bool GraphViewerSpcToPoints(int32_t hBuff, int32_t iPkg, int32_t iSpc, TViewerPointArr &Points);
int32_t GraphViewerGetActiveGraph(int32_t iWnd);
void GraphViewerSetActiveGraph(int32_t iWnd, int32_t Graph);
int32_t GraphViewerGetGraphPointCount(int32_t iWnd, int32_t Graph);
// The whole and visible ranges on the asked axes from all graphs; no repaint.
void GraphViewerFitVisible(int32_t iWnd, bool FitX, bool FitY);
// The whole range from all graphs on both axes, the visible one on the asked
// axes; nothing when Graph is not a graph of the viewer.
void GraphViewerFitToAllGraphs(int32_t iWnd, int32_t Graph, bool FitX, bool FitY);
// Stairs for every line, fast line, area and point graph; bars and pies are
// left alone. No repaint.
void GraphViewerSetStairs(int32_t iWnd, bool Stairs);
// Pixel unit names become "Pixels" on X; count and pixel names "Counts" on
// Y; "<$$>" or nothing becomes empty; others stay (any letter case, the
// translations too).
void GraphViewerNormalizeUnits(QString &UnitX, QString &UnitY);
int32_t GraphViewerGetMousePlace(int32_t iWnd);

// The window's refresh methods, called on its form by name; nothing for a
// viewer without a window or a form without that method.
void GraphViewerUpdateViewInfo(int32_t iWnd);
void GraphViewerUpdateUnitInfo(int32_t iWnd);
void GraphViewerUpdateColorRangePanel(int32_t iWnd);
void GraphViewerUpdateFormGraphList(int32_t iWnd);
void GraphViewerUpdateFormCaption(int32_t iWnd);
void GraphViewerUpdateFormControlsVisibility(int32_t iWnd);
void GraphViewerUpdateFormToolBar(int32_t iWnd);
void GraphViewerUpdateFormSmoothing(int32_t iWnd);
void GraphViewerUpdateFormMarkerPanel(int32_t iWnd);

// ---------------------------------------------------------------------------
// Output. The copies for print and overlay draw a chart of their own, laid
// out at the asked size in their look, so the window's chart never changes;
// the viewer's cursors, stripes, readout and 3-D switch are put back after.

// The viewer state a copy changes and restores.
struct TCustomGraphViewerOptions {
    bool ViewWallsVisible = false;
    bool ViewCursorInfoVis = false;
    bool View3D = false;
    std::vector<bool> CursorVis;
    std::vector<bool> StripeVis;
};
bool GraphViewerGetViewerOptions(int32_t iWnd, TCustomGraphViewerOptions &Options);
void GraphViewerSetViewerOptions(int32_t iWnd, const TCustomGraphViewerOptions &Options);

// The chart in overlay look (no axes but the bottom one in GraphColor, no
// grid, cursors, stripes or readout, a transparent background), laid out at
// Rect's size and drawn at the display's scale into Picture, whose bounding
// rectangle is Rect's size. DrawGrid changes nothing: copies have no grid.
// False for a viewer without a chart.
bool GraphViewerCopyToMetafile(int32_t iWnd, const QRect &Rect, QPicture *Picture, bool DrawGrid,
                               TColor GraphColor, bool UseGraphColor);
// The same drawn onto Painter with its top-left corner at (0, 0).
bool GraphViewerCopyToCanvas(int32_t iWnd, const QRect &Rect, QPainter &Painter, bool DrawGrid = false,
                             TColor GraphColor = 0, bool UseGraphColor = false);
// The chart as it shows, on the clipboard as a scalable picture (SVG under
// "image/svg+xml") and as an image.
void GraphViewerCopyToClipboard(int32_t iWnd);
void GraphViewerCopyChart(int32_t iWnd);
// The visible graphs as columns of the spreadsheet: the k-th visible graph
// in columns 2k + 1 and 2k + 2, its name in row 1, "X" and "Y" in row 2 and
// its points from row 3.
void GraphViewerCopyToExcel(int32_t iWnd);
// The chart as an object of the print page: added after those there while
// the preview shows, else the first and only one. A seventh object is
// refused with a message; without a printer nothing is printed.
void GraphViewerPrint(int32_t iWnd);
void GraphViewerPrintObject(int32_t iWnd, bool AddToCurr);
// Whether a printer is installed (empty: the system is asked); set by the
// program's start.
extern std::function<bool()> GraphViewerPrinterInstalledHook;

// While the band statistics window shows, makes iWnd the viewer it reads
// and has it recompute the statistics of that viewer's active stripe.
void BandStatUpdate(int32_t iWnd);

// ---------------------------------------------------------------------------
// Further forwarders; each answers the stated default for an invalid handle
// (and, where an index is taken, for an invalid graph, stripe or cursor).
bool GraphViewerIsGraphDragging(int32_t iWnd);
bool GraphViewerIsGraphFittingToMinY(int32_t iWnd);
bool GraphViewerIsGraphFittingToMaxY(int32_t iWnd);
bool GraphViewerIsGraphSynchronizableByX(int32_t iWnd);
bool GraphViewerIsGraphSynchronizableByY(int32_t iWnd);
bool GraphViewerIsShowStripes(int32_t iWnd);
bool GraphViewerIsMarkersVisible(int32_t iWnd);
bool GraphViewerIsSmoothingVisible(int32_t iWnd);
bool GraphViewerIsView3DVisible(int32_t iWnd);
int32_t GraphViewerGetActiveStripe(int32_t iWnd);
void GraphViewerDeleteStripe(int32_t iWnd, int32_t Stripe);
void GraphViewerDeleteAllStripes(int32_t iWnd);
// The placement form: 0 centred, 1 before and 2 after the active stripe.
void GraphViewerAddStripe(int32_t iWnd, int32_t AddMode, const QString &Caption, const tArrPal &Table,
                          int32_t Orientation);
bool GraphViewerIsValidGraph(int32_t iWnd, int32_t Graph);
bool GraphViewerIsGraphVisible(int32_t iWnd, int32_t Graph);
void GraphViewerSetGraphVisible(int32_t iWnd, int32_t Graph, bool Visible);
QString GraphViewerGetGraphName(int32_t iWnd, int32_t Graph);
// The text the plot's title shows while the graph is the active one.
void GraphViewerSetGraphComment(int32_t iWnd, int32_t Graph, const QString &Comment);
TColor GraphViewerGetGraphColor(int32_t iWnd, int32_t Graph); // 0
int32_t GraphViewerGetNumCursor(int32_t iWnd);
bool GraphViewerIsValidCursor(int32_t iWnd, int32_t Cursor);
TColor GraphViewerGetCursorColor(int32_t iWnd, int32_t Cursor);     // 255
int32_t GraphViewerGetCursorStyle(int32_t iWnd, int32_t Cursor);    // -1
int32_t GraphViewerGetCursorLineStyle(int32_t iWnd, int32_t Cursor); // -1
int32_t GraphViewerGetMarkerTextSize(int32_t iWnd);                  // -1
TColor GraphViewerGetMarkerTextColor(int32_t iWnd);                  // 0
int32_t GraphViewerGetMarkerTextAngle(int32_t iWnd);                 // 90
QString GraphViewerGetMarkerTextFont(int32_t iWnd);                  // "Arial"
int32_t GraphViewerGetSearchMarkerType(int32_t iWnd);                // -1
int32_t GraphViewerGetPrecisionAxisX(int32_t iWnd);                  // 0
int32_t GraphViewerGetPrecisionAxisY(int32_t iWnd);
int32_t GraphViewerGetPrecisionCursorX(int32_t iWnd);
int32_t GraphViewerGetPrecisionCursorY(int32_t iWnd);
int32_t GraphViewerGetOverlayFontSize(int32_t iWnd);                 // 0
int32_t GraphViewerGetActivePalette(int32_t iWnd);                   // -1
int32_t GraphViewerGetGraphColorMode(int32_t iWnd);                  // -1
int32_t GraphViewerGetActiveGraphColorIndex(int32_t iWnd);           // -1
int32_t GraphViewerGetPassiveGraphColorIndex(int32_t iWnd);          // -1
QString GraphViewerGetCaption(int32_t iWnd);
bool GraphViewerIsMarkersCtrlVisible(int32_t iWnd);
// Always false: the window never offers the copy to the graph buffer.
bool GraphViewerIsCopyToBufferCtrlVisible(int32_t iWnd);
bool GraphViewerIsPeaksCtrlVisible(int32_t iWnd);
bool GraphViewerIsStripesCtrlVisible(int32_t iWnd);
bool GraphViewerIsOverlayCtrlVisible(int32_t iWnd);

// The owner's answers: the spectrum the viewer shows (-1 each without them).
int32_t GraphViewerGetActBuff(int32_t iWnd);
int32_t GraphViewerGetActPkg(int32_t iWnd);
int32_t GraphViewerGetActSpc(int32_t iWnd);
void GraphViewerChangeActiveMarker(int32_t iWnd);
void GraphViewerFormSetSmoothIterationCount(int32_t iWnd, int32_t Count);
int32_t GraphViewerFormGetSmoothIterationCount(int32_t iWnd);
void GraphViewerSetOverlaySpcVisible(int32_t iWnd, bool Visible);
bool GraphViewerGetOverlaySpcVisible(int32_t iWnd);

// ---------------------------------------------------------------------------
// Window actions: switches, markers at the cursor point, smoothing, 3-D.
void GraphViewerToggleFittingToMinY(int32_t iWnd);
void GraphViewerToggleFittingToMaxY(int32_t iWnd);
void GraphViewerToggleGraphDragging(int32_t iWnd);
void GraphViewerToggleSynchronizableByX(int32_t iWnd);
void GraphViewerToggleSynchronizableByY(int32_t iWnd);
// Kind 0 clears the point's item, 1 peak, 2 marker, 16 edge.
void GraphViewerToggleMarker(int32_t iWnd, int32_t Kind);
void GraphViewerClearMarker(int32_t iWnd);
void GraphViewerClearAllMarkers(int32_t iWnd);
void GraphViewerSetMarkerText(int32_t iWnd, const QString &Text);
QString GraphViewerGetMarkerText(int32_t iWnd);
// Direction 0 left, 1 right; the cursor stays when no marker of the search
// mask exists.
void GraphViewerGoToNextMarker(int32_t iWnd, int32_t Direction);
void GraphViewerSetSmoothIterationCount(int32_t iWnd, int32_t Count);
int32_t GraphViewerGetSmoothIterationCount(int32_t iWnd);
void GraphViewerToggleView3D(int32_t iWnd);
bool GraphViewerIsView3D(int32_t iWnd);
// Keeps the depth of the 3-D view near a third of the chart's parent height
// whatever the number of graphs; the target is shared by all viewers.
void GraphViewerFitDepth(int32_t iWnd);
void GraphViewerShowStripeStatistic(int32_t iWnd, bool Show);
void GraphViewerOpenPeakPicker(int32_t iWnd);
// Set by the band statistics and the peak picker when they exist.
extern std::function<void(int32_t iWnd)> GraphViewerBandStatShowHook;
extern std::function<void(int32_t hBuff, int32_t iPkg, int32_t iSpc)> GraphViewerPeakPickerOpenHook;
// The shared depth values of the 3-D view, for tests: target pixels and the
// graph count of the last fitting.
void GraphViewerDepthState(int32_t &Target, int32_t &LastCount);
// Forgets them (module end).
void GraphViewerActionsReset();

// Module start and end: GraphViewerDone empties the table.
void GraphViewerInit();
void GraphViewerDone();
