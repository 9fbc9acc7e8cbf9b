#pragma once
// One graph viewer: its graphs (curves of points with break points that
// cursors and stripes snap to), one cursor, vertical and horizontal stripes,
// the visible range, and what the mouse does with them. Coordinates passed
// in are chart pixels; the view that draws the viewer keeps PlotRect, the
// pixel rectangle of the plot area, up to date, and the viewer converts
// between pixels and values through it and the visible range. Widget-free:
// the view is reached as an object that is asked to redraw.
#include "core/Colors_L.h"
#include "core/Type_H.h"

#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <cstdint>
#include <functional>
#include <vector>

class QObject;
class QPainter;

struct TViewerPoint {
    double dX = 0;
    double dY = 0;
    double dClbrX = 0;
    TColor Color = 0;
    int32_t nMarkerType = 0; // 0 none, 1 peak, 2 marker (circle), 16 edge
    QString stMarkerText{};
    bool bMarkerBounded = false; // the text is kept inside the plot band
    // How far synchronising moved the point; drawn at dX - dShiftX.
    double dShiftX = 0;
    double dShiftY = 0;
};
using TViewerPointArr = std::vector<TViewerPoint>;

// Drawing styles of a graph.
enum : int32_t {
    GvStyleLine = 0,
    GvStyleBar = 1,
    GvStyleHorizBar = 2,
    GvStyleArea = 3,
    GvStylePoint = 4,
    GvStyleFastLine = 5,
    GvStylePie = 10,
};
bool GraphStyleIsKnown(int32_t Style);

struct TViewerGraph {
    QUuid nGUID;
    QString stName;
    QString stComment;
    TViewerPointArr Points;
    std::vector<double> BreakPoints;
    int32_t nStyle = 0; // GvStyle...
    TColor clColor = 0;
    bool bSingleColor = true;
    bool bVisible = true;
    bool bClbrMonotone = true;
    // Drawn as stairs: each value held until the next point (line kinds).
    bool bStairs = false;
};

struct TViewerCursor {
    double dX = 0;
    double dY = 0;
    TColor clColor = 0;
    // Shape: 1 horizontal line and a short vertical mark, 2 vertical line and
    // a short horizontal mark, 3 cross-hair, 4 small cross; others nothing.
    int32_t nType = 0;
    int32_t nStyle = 0; // pen: 0 solid, 1 dashed, 2 dotted
    bool bVisible = false;
};

struct TViewerStripe {
    double dMin = 0;
    double dMax = 0;
    double dWidth = 0;
    QString Caption;
    QRectF TextRect; // caption box of the last drawing, view pixels
    tArrPal Palette{};
    bool bVisible = true;
    int32_t nOrientation = 0; // 0 vertical (an X interval), 1 horizontal
};

// A graph to put into a viewer.
struct TSpcToGraphPrm {
    QUuid nGUID;
    QString stName;
    QString stComment;
    QString stUnitX;
    QString stUnitY;
    TViewerPointArr PointsArr;
    int32_t nAddMode = 0; // 1: the viewer is cleared first; 2: replaces graphs of the name
    int32_t nStyle = 0;
    TColor Color = 0;
    bool bSingleColor = true;
    bool bStyleStairs = false;
    bool bFitXByGraph = true;
    bool bFitYByGraph = true;
    bool bRepaint = true;
};

// Mouse callbacks of the viewer's owner, called with the viewer's handle.
using TProcMouseEvent = std::function<void(int32_t iWnd)>;
using TProcKeyDownEvent = std::function<void(int32_t iWnd, uint16_t Key, uint32_t Shift)>;
using TProcActivateStripe = std::function<void(int32_t iWnd)>;
using TProcSetCursorPos = std::function<void(const QUuid &SpcGUID, int32_t Pos)>;
using TProcMoveCursor = std::function<void(int32_t iWnd)>;

// Buttons and keys of a press, as bits. A press is told by its whole set:
// Alt or Meta with the left button is none of the known ones.
enum : uint32_t {
    GvShift = 1,
    GvAlt = 2,
    GvCtrl = 4,
    GvLeft = 8,
    GvRight = 16,
    GvMiddle = 32,
    GvMeta = 128,
};

// Mouse modes.
enum : int32_t {
    GvModeNone = -1,
    GvModeCursor = 0,
    GvModeStripeMove = 1,
    GvModeStripeLeft = 2,
    GvModeStripeRight = 3,
    GvModeStripeTop = 4,
    GvModeStripeBottom = 5,
    GvModePan = 6,
    GvModeWheel = 7,
    GvModeZoomBox = 9,
    GvModeVisMinX = 10,
    GvModeVisMaxX = 11,
    GvModeVisMinY = 12,
    GvModeVisMaxY = 13,
    GvModeShiftX = 14,
    GvModeShiftY = 15,
};

// Mouse places.
enum : int32_t {
    GvPlaceNone = -1,
    GvPlacePlot = 0,
    GvPlaceColorRanges = 2,
    GvPlaceBelowXLeft = 3,
    GvPlaceBelowXRight = 4,
    GvPlaceLeftOfYUpper = 5,
    GvPlaceLeftOfYLower = 6,
};

// Text width and height of the drawing font, for layouts computed without a
// painter.
using TTextSize = std::function<QSizeF(const QString &Text)>;

struct TCustomGraphViewer {
    // Extent, visible range, zoom box being dragged.
    double dMinX = 0, dMaxX = 0, dMinY = 0, dMaxY = 0;
    double dVisMinX = 0, dVisMaxX = 0, dVisMinY = 0, dVisMaxY = 0;
    double dZoomMinX = 0, dZoomMaxX = 0, dZoomMinY = 0, dZoomMaxY = 0;
    int32_t nMouseMode = GvModeNone;
    int32_t nMousePlace = GvPlaceNone;
    int32_t nMouseState = 0;
    QPointF nMousePos;
    int32_t nActColorRange = -1;
    int32_t nActGraph = -1;
    std::vector<TViewerGraph> GraphArr;
    int32_t nActCursor = -1;
    std::vector<TViewerCursor> CursorArr;
    int32_t nActStripe = -1;
    std::vector<TViewerStripe> arrStripes;

    // Settings.
    int32_t nViewerType = -1;
    QString stCaption;
    QString stUnitX, stUnitY;
    int32_t nPrecisionAxisX = 3, nPrecisionAxisY = 3, nPrecisionCursorX = 3, nPrecisionCursorY = 3;
    int32_t nOverlayFontSize = 20;
    bool bChangeableVisibleMinMax = false;
    bool bVisibleTitle = false;
    bool bVisibleMarkers = false;
    bool bVisibleGraphList = false;
    bool bVisibleColorRanges = false;
    bool bVisibleSmoothingPanel = true;
    bool bVisibleView3D = true;
    bool bGraphDragging = false;
    bool bGraphFittingToMinY = false;
    bool bGraphFittingToMaxY = false;
    bool bGraphSynchronizableByX = false;
    bool bGraphSynchronizableByY = false;
    bool bGraphBringToFront = false; // stripes under (true) or over the graphs
    int32_t nGraphColorMode = 1;     // 0 palette colours, 1 each graph its own
    int32_t nActivePalette = 0;
    int32_t nActiveGraphColorIndex = 2;
    int32_t nPassiveGraphColorIndex = 0;
    bool bVisibleCursorInfo = false;
    bool bStripeLimitedMovement = false;
    bool bVisibleStripeInfo = false;
    bool bVisibleStripes = false;
    bool bVisibleStripeCaption = false;
    bool bLockedStripesWidth = false;
    int32_t nStripeMode = -1; // 1 ordered (no overlaps), others free
    int32_t nMarkerTextSize = 9;
    TColor nMarkerTextColor = 0xFF00FF;
    int32_t nMarkerTextAngle = 90;
    QString stMarkerTextFont = QStringLiteral("Arial");
    // The chart's depth view: the graphs stand one behind another, graph i
    // of n shifted i * Height3D / n up and right, before a back wall.
    bool bView3D = false;
    bool bView3DWalls = false;
    int32_t nChart3DPercent = 15;
    // The depth in pixels: the percent of the plot height.
    int32_t Height3D() const;

    // Pixel rectangle of the plot area and size of the whole chart, kept by
    // the view.
    QRectF PlotRect;
    QSizeF ViewSize;
    // The view that draws this viewer; asked to redraw by name
    // ("UpdateFromViewer").
    QPointer<QObject> View;
    // The handle the callbacks receive; kept by the handle table.
    int32_t iHandle = -1;

    TProcMouseEvent pProcOnMouseDownExt, pProcOnMouseMoveExt, pProcOnMouseUpExt, pProcOnMouseWheelUpExt,
        pProcOnMouseWheelDownExt, pProcOnMouseDblClickExt, pProcOnMouseEnter, pProcOnMouseLeave;
    TProcKeyDownEvent pProcOnMouseKeyDownExt;
    TProcActivateStripe pProcActivateStripe;
    TProcSetCursorPos pProcSetCursorPos;
    TProcMoveCursor pProcMoveCursor;

    // Everything back to the start values (callbacks, graphs, stripes...);
    // the handle, the view and the mouse state stay.
    void SetDefaultViewerParameters();

    // Pixels and values.
    double ValueX(double Px) const;
    double ValueY(double Py) const;
    double PixelX(double X) const;
    double PixelY(double Y) const;
    // Plot margins: the top one leaves room for the colour-range band.
    int32_t TopMargin() const { return bVisibleColorRanges ? 50 : 5; }
    static constexpr int32_t SideMargin = 5;

    // Graphs.
    bool IsValidGraph(int32_t i) const { return i >= 0 && i < int32_t(GraphArr.size()); }
    int32_t GetNumGraph() const { return int32_t(GraphArr.size()); }
    // Fewer graphs: the active one becomes the last kept.
    void SetNumGraph(int32_t n);
    // False for an unknown style (nothing is added) or a graph without points
    // (it stays in the list).
    // The points are taken over (moved from an rvalue).
    bool AddGraphToViewer(TSpcToGraphPrm Prm);
    bool ReplaceGraphToViewer(const TSpcToGraphPrm &Prm);
    void ClearGraphs();
    // Extents of one graph; 0 for a graph without points.
    double GetGraphMinX(int32_t i) const;
    double GetGraphMaxX(int32_t i) const;
    double GetGraphMinY(int32_t i) const;
    double GetGraphMaxY(int32_t i) const;
    // Over the graphs that are visible or active and have points (in the
    // window, for the local ones); 0 when none has.
    double GetAllGraphsMinX() const;
    double GetAllGraphsMaxX() const;
    double GetAllGraphsMinY() const;
    double GetAllGraphsMaxY() const;
    double GetAllGraphsLocalMinY(double MinX, double MaxX) const;
    double GetAllGraphsLocalMaxY(double MinX, double MaxX) const;
    // Index of the first point whose X is exactly X, -1 when none.
    int32_t GetPointIndexByX(int32_t i, double X) const;
    // Nearest point X index of graph i, -1 outside its X values (ties take
    // the higher index).
    int32_t GetNearestValueXIndex(int32_t i, double X) const;
    // V: the nearest point X, or X itself outside them (false).
    bool SnapToValueX(int32_t i, double X, double &V) const;
    int32_t GetNearestBreakPointIndex(int32_t i, double X) const;
    // The nearest break point of graph i, or X itself outside them.
    double SnapToBreakPoint(int32_t i, double X) const;
    // While the view is dragged the graphs other than the active one keep
    // their place on the screen (unless synchronised); Restore undoes it.
    void SynchronizeGraphs(double ShiftX, double ShiftY);
    void RestoreSynchronizedGraphs();
    // The colour a graph is drawn in, by the colour mode.
    TColor GetGraphDrawColor(int32_t i) const;

    // Plot rectangle and the mouse zones next to the axes (3 to 6).
    QRectF GetGraphRect() const { return PlotRect; }
    QRectF GetMetricScaleRect(int32_t Type) const;
    // Axis label texts: "0." and a "#" per decimal.
    static QString AxisLabelFormat(int32_t Precision);
    // The labels of the bottom (or left) axis over Pixels: round steps of
    // the visible range in short text, or, on the bottom axis of a graph
    // whose calibration is not even, the calibrated X of every n-th point.
    // With TextWidth (a label's width in pixels), the step of bottom labels
    // grows to the next round one until each fits its share of the axis.
    struct TAxisLabel {
        double dValue;
        QString stText;
    };
    std::vector<TAxisLabel> GetAxisLabels(bool Bottom, double Pixels,
                                          const std::function<double(const QString &)> &TextWidth = {}) const;

    // Cursors.
    bool IsValidCursor(int32_t c) const { return c >= 0 && c < int32_t(CursorArr.size()); }
    void SetNumCursor(int32_t n);
    int32_t GetNumVisibleCursors() const;
    // Puts cursor c on point i of the active graph (clamped), then tells the
    // owner; nothing without points.
    void SetCursorPosByIndex(int32_t c, int32_t i);
    // The active graph's point exactly under cursor c, -1 when none.
    int32_t GetCursorPosIndex(int32_t c) const;
    void MoveActiveCursorToPixel(double Px);

    // Stripes.
    bool IsValidStripe(int32_t s) const { return s >= 0 && s < int32_t(arrStripes.size()); }
    int32_t GetNumStripes() const { return int32_t(arrStripes.size()); }
    int32_t GetNumVisibleStripes() const;
    void SetNumStripes(int32_t n);
    // Stores the index and tells the owner, even when it did not change.
    void SetActiveStripe(int32_t s);
    // By limits; in ordered mode a limit inside a visible stripe refuses it.
    void AddStripe(double Min, double Max, const QString &Caption, const tArrPal &Pal, int32_t Orientation);
    // By placement: 0 centred in the view, 1 before and 2 after the active
    // stripe.
    void AddStripeByMode(int32_t AddMode, const QString &Caption, const tArrPal &Pal, int32_t Orientation);
    void DeleteStripe(int32_t s);
    void DeleteAllStripes();
    void SetStripeMin(int32_t s, double V);
    void SetStripeMax(int32_t s, double V);
    double GetStripeCenter(int32_t s) const;
    void MoveStripe(int32_t s, int32_t Mode, double Delta);
    double GetStripeLeftLimitX(int32_t s) const;
    double GetStripeRightLimitX(int32_t s) const;
    double GetStripeLowLimitY(int32_t s) const;
    double GetStripeHighLimitY(int32_t s) const;
    // Regions: 0 base, 1 body, 2 left, 3 right, 4 top, 5 bottom edge.
    QRectF GetStripeRegionRect(int32_t s, int32_t Region) const;
    QRectF GetStripeVisibleRect(int32_t s) const;
    int32_t GetStripeIndexByMouse(const QPointF &P) const;
    int32_t DefineMouseModeOnStripe(const QPointF &P, int32_t s) const;
    int32_t DefineMouseMode(const QPointF &P, int32_t s) const;
    // Lays out the caption boxes (TextRect) of the visible stripes.
    void UpdateStripeCaptions(const TTextSize &Size);

    // Colour ranges: a band 32 pixels high ending 10 pixels above the plot.
    QRectF GetColorRangesRect() const;
    QRectF GetColorRangeRect(int32_t s) const;
    int32_t GetColorRangeIndexByMouse(const QPointF &P) const;

    // The line under the chart: cursor and stripe readouts.
    QString GetViewInfo() const;

    // Mouse and keys.
    void DefineMousePlace(const QPointF &P);
    void OnMouseDown(const QPointF &P, uint32_t Shift);
    void OnMouseMove(const QPointF &P);
    void OnMouseUp();
    void OnMouseWheel(double Center, bool Up);
    void OnMouseDblClick();
    void OnKeyDown(uint16_t Key);

    // Overlays on the drawn chart, in view pixels: before the series (the
    // stripes when graphs are brought to front) and after them.
    void BeforeDrawGraph(QPainter &P) const;
    void AfterDrawGraph(QPainter &P);

    // The mouse pointer's shape over P (a Qt::CursorShape): hands over what
    // moves, sizing arrows over axes and stripe edges; -1 keeps the shape.
    int32_t MouseCursorShape(const QPointF &P) const;

    // Asks the view to draw the viewer again; with UpdateCursor the active
    // cursor is put again on its point, which refreshes its Y.
    void UpdateViewer(bool UpdateCursor);
    void RepaintView() const;
};

// While a configuration is applied the viewers are not redrawn (their
// settings change one by one); set by the program's start.
extern std::function<bool()> GraphViewerConfigApplyingHook;

// The points of a line in the visible X range decimated for Columns pixel
// columns: per column the first, lowest, highest and last point, in order,
// so that every column's extent is that of all its points. Points are drawn
// at X - dShiftX, Y - dShiftY; points that are not finite are left out.
std::vector<QPointF> GraphDecimate(const TViewerPointArr &Points, double VisMinX, double VisMaxX, int32_t Columns);
// The same for a plot whose X range spans PlotWidth pixels from PlotLeft
// (fractions allowed): columns fall on the device's whole pixel columns, so
// each pixel column of the drawn line keeps the extent of the full line.
std::vector<QPointF> GraphDecimateForPlot(const TViewerPointArr &Points, double VisMinX, double VisMaxX,
                                          double PlotLeft, double PlotWidth);
