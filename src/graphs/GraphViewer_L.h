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
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <vector>

class QObject;

struct TViewerPoint {
    double dX = 0;
    double dY = 0;
    double dClbrX = 0;
    TColor Color = 0;
};
using TViewerPointArr = std::vector<TViewerPoint>;

struct TViewerGraph {
    QString stName;
    QString stComment;
    TViewerPointArr Points;
    std::vector<double> BreakPoints;
    int32_t nStyle = 0; // 0 line, 1 bar, 3 area, 4 points, 5 fast line
    TColor clColor = 0;
    bool bSingleColor = true;
    bool bVisible = true;
    bool bClbrMonotone = true;
};

struct TViewerCursor {
    double dX = 0;
    double dY = 0;
    TColor Color = 0x0000FF;
    int32_t nStyle = 0;
    int32_t nLineStyle = 0;
    bool bVisible = false;
};

struct TViewerStripe {
    double dMin = 0;
    double dMax = 0;
    double dWidth = 0;
    QString Caption;
    tArrPal Palette{};
    bool bVisible = true;
    int32_t nOrientation = 0; // 0 vertical (an X interval), 1 horizontal
};

// A graph to put into a viewer.
struct TSpcToGraphPrm {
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

// Buttons and keys of a press, as bits.
enum : uint32_t {
    GvShift = 1,
    GvCtrl = 4,
    GvLeft = 8,
    GvRight = 16,
    GvMiddle = 32,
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
};

struct TCustomGraphViewer {
    // Extent, visible range, zoom box being dragged.
    double dMinX = 0, dMaxX = 0, dMinY = 0, dMaxY = 0;
    double dVisMinX = 0, dVisMaxX = 0, dVisMinY = 0, dVisMaxY = 0;
    double dZoomMinX = 0, dZoomMaxX = 0, dZoomMinY = 0, dZoomMaxY = 0;
    int32_t nMouseMode = GvModeNone;
    int32_t nMousePlace = -1; // 0 plot, 3/4 below the X axis, 5/6 left of the Y axis, -1 elsewhere
    int32_t nMouseState = 0;
    QPointF nMousePos;
    int32_t nActGraph = -1;
    std::vector<TViewerGraph> GraphArr;
    int32_t nActCursor = -1;
    std::vector<TViewerCursor> CursorArr;
    int32_t nActStripe = -1;
    std::vector<TViewerStripe> arrStripes;

    // Settings.
    int32_t nViewerType = 0;
    QString stCaption;
    QString stUnitX, stUnitY;
    int32_t nPrecisionAxisX = 2, nPrecisionAxisY = 2, nPrecisionCursorX = 2, nPrecisionCursorY = 2;
    bool bVisibleTitle = true;
    bool bVisibleCursorInfo = false;
    bool bChangeableVisibleMinMax = true;
    bool bGraphFittingToMinY = false;
    bool bGraphFittingToMaxY = false;
    bool bGraphDragging = false;
    bool bVisibleStripes = true;
    bool bVisibleStripeInfo = false;
    bool bVisibleStripeCaption = false;
    bool bLockedStripesWidth = false;
    bool bStripeLimitedMovement = false;
    int32_t nStripeMode = -1;

    // Pixel rectangle of the plot area, kept by the view.
    QRectF PlotRect;
    // The view that draws this viewer; asked to redraw by name
    // ("UpdateFromViewer").
    QPointer<QObject> View;

    TProcMouseEvent pProcOnMouseDownExt, pProcOnMouseMoveExt, pProcOnMouseUpExt, pProcOnMouseWheelUpExt,
        pProcOnMouseWheelDownExt, pProcOnMouseDblClickExt, pProcOnMouseEnter, pProcOnMouseLeave;
    TProcKeyDownEvent pProcOnMouseKeyDownExt;

    // Everything back to the start values (callbacks, graphs, stripes...).
    void SetDefaultViewerParameters();

    // Pixels and values.
    double ValueX(double Px) const;
    double ValueY(double Py) const;
    double PixelX(double X) const;
    double PixelY(double Y) const;

    // Graphs.
    bool IsValidGraph(int32_t i) const { return i >= 0 && i < int32_t(GraphArr.size()); }
    bool AddGraphToViewer(const TSpcToGraphPrm &Prm);
    bool ReplaceGraphToViewer(const TSpcToGraphPrm &Prm);
    void ClearGraphs();
    double GetAllGraphsMinX() const;
    double GetAllGraphsMaxX() const;
    double GetAllGraphsMinY() const;
    double GetAllGraphsMaxY() const;
    double GetAllGraphsLocalMinY(double MinX, double MaxX) const;
    double GetAllGraphsLocalMaxY(double MinX, double MaxX) const;
    // Nearest point X index of graph i, -1 outside its X values (ties take
    // the higher index).
    int32_t GetNearestValueXIndex(int32_t i, double X) const;
    int32_t GetNearestBreakPointIndex(int32_t i, double X) const;
    // The nearest break point of graph i, or X itself outside them.
    double SnapToBreakPoint(int32_t i, double X) const;

    // Cursor.
    bool IsValidCursor(int32_t c) const { return c >= 0 && c < int32_t(CursorArr.size()); }
    void MoveActiveCursorToPixel(double Px);

    // Stripes.
    bool IsValidStripe(int32_t s) const { return s >= 0 && s < int32_t(arrStripes.size()); }
    void AddStripe(double Min, double Max, const QString &Caption, const tArrPal &Pal, int32_t Orientation);
    void SetStripeMin(int32_t s, double V);
    void SetStripeMax(int32_t s, double V);
    void MoveStripe(int32_t s, int32_t Mode, double Delta);
    // Regions: 0 base, 1 body, 2 left, 3 right, 4 top, 5 bottom edge.
    QRectF GetStripeRegionRect(int32_t s, int32_t Region) const;
    QRectF GetStripeVisibleRect(int32_t s) const;
    int32_t GetStripeIndexByMouse(const QPointF &P) const;
    int32_t DefineMouseModeOnStripe(const QPointF &P, int32_t s) const;
    int32_t DefineMouseMode(const QPointF &P, int32_t s) const;

    // Mouse.
    void DefineMousePlace(const QPointF &P);
    void OnMouseDown(const QPointF &P, uint32_t Shift);
    void OnMouseMove(const QPointF &P);
    void OnMouseUp();
    void OnMouseWheel(double Center, bool Up);
    void OnMouseDblClick();

    // Asks the view to draw the viewer again.
    void RepaintView() const;
};
