/*
 * Keeps the state of an interactive graph view and turns mouse and key input into changes of it.
 * Pixels and axis values are converted through PlotRect and the visible range, which nearly all
 * other steps rely on. DefineMousePlace finds the zone under the mouse, OnMouseDown picks a mode
 * from that zone, OnMouseMove carries the mode out and OnMouseUp ends it, so the zone must be
 * current before a press. Cursors and stripes snap to the points or break points of the active
 * graph and report changes through callbacks. Painting is left to the attached view, for which the
 * functions at the end thin out long point lists.
 */
#include "graphs/GraphViewer_L.h"

#include "core/String_L.h"
#include "graphs/CustomGraphViewer_L.h"
#include "services/LanguageTranslator_L.h"

#include <QtCore/QMetaObject>
#include <QtCore/QObject>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr double kEdge = 5; // pixels of a stripe's edge regions

// The active graph counts as shown even when its own flag hides it, so the extents below include
// it.
bool GraphShown(const TCustomGraphViewer &V, size_t i) { return V.GraphArr[i].bVisible || int32_t(i) == V.nActGraph; }

// Over the graphs that are shown and give a value: the first value starts,
// Better decides; 0 when none gives one.
template <class TValue, class TBetter>
double OverShownGraphs(const TCustomGraphViewer &V, TValue Value, TBetter Better)
{
    std::optional<double> R;
    for (size_t i = 0; i < V.GraphArr.size(); ++i) {
        if (!GraphShown(V, i))
            continue;
        const std::optional<double> X = Value(V.GraphArr[i]);
        // A graph without a value is passed over instead of counting as 0: with one graph starting
        // at 200 and one without points, the lowest X is 200. The 0 is returned only if no shown
        // graph gives a value.
        if (X && (!R || Better(*X, *R)))
            R = X;
    }
    return R.value_or(0);
}

// The lowest or highest Y of the points inside [MinX, MaxX]; none when no
// point lies there.
std::optional<double> LocalY(const TViewerGraph &G, double MinX, double MaxX, bool Max)
{
    std::optional<double> R;
    for (const TViewerPoint &P : G.Points) {
        if (P.dX < MinX)
            continue;
        // Stopping here relies on dX rising along the list. Were the points unsorted, later ones
        // inside the window would be missed, and FirstX and LastX would no longer give the
        // extremes.
        if (P.dX > MaxX)
            break;
        if (!R || (Max ? P.dY > *R : P.dY < *R))
            R = P.dY;
    }
    return R;
}

std::optional<double> FirstX(const TViewerGraph &G)
{
    return G.Points.empty() ? std::nullopt : std::optional<double>(G.Points.front().dX);
}

std::optional<double> LastX(const TViewerGraph &G)
{
    return G.Points.empty() ? std::nullopt : std::optional<double>(G.Points.back().dX);
}

// The nearest of the values to X (ties take the higher index); -1 outside
// them. At(k) gives value k of Count.
template <class TAt>
int32_t NearestIndex(size_t Count, TAt At, double X)
{
    // The values must be in rising order, as the first and last are taken for the range. This test
    // also keeps At from being called for an empty list.
    if (Count == 0 || X < At(0) || X > At(Count - 1))
        return -1;
    if (Count == 1)
        return 0;
    size_t j = 1;
    // Walks to the first value not below X, stopping at the last index, and then compares it with
    // its left neighbour. For 10, 20, 30 and X = 24, j becomes 2 and 20 wins with a distance of 4
    // against 6, so 1 is returned; X = 25 is a tie and gives 2.
    while (j < Count - 1 && X > At(j))
        ++j;
    return std::abs(X - At(j - 1)) < std::abs(At(j) - X) ? int32_t(j - 1) : int32_t(j);
}

bool Uniform(const TViewerPointArr &P)
{
    if (P.size() < 3)
        return true;
    // Every later step is measured against the first one and may differ by a ratio of about a
    // tenth. Steps of 1 and 1.05 pass (0.048 off), 1 and 1.2 do not (0.167 off). Absolute values
    // let falling data pass as well, and the negated comparison makes a result that is not a
    // number fail.
    const double Step0 = std::abs(P[1].dClbrX - P[0].dClbrX);
    for (size_t k = 1; k + 1 < P.size(); ++k) {
        const double Step = std::abs(P[k + 1].dClbrX - P[k].dClbrX);
        if (Step == 0 || !(std::abs(Step0 / Step - 1) <= 0.1))
            return false;
    }
    return true;
}

// Whether P lies in the rectangle, right and bottom edges included.
bool In(const QRectF &R, const QPointF &P)
{
    return P.x() >= R.left() && P.x() <= R.right() && P.y() >= R.top() && P.y() <= R.bottom();
}

// The clamp comes before the cast because a negative count would wrap to a large uint8_t.
QString ShortText(double X, int32_t Digits) { return StrFloatToShortText(X, uint8_t(std::clamp(Digits, 0, 15))); }

} // namespace

bool GraphStyleIsKnown(int32_t Style) { return (Style >= GvStyleLine && Style <= GvStyleFastLine) || Style == GvStylePie; }

void TCustomGraphViewer::SetDefaultViewerParameters()
{
    // The assignment below replaces the whole object, including graphs, cursors, stripes and
    // callbacks. Only the five values saved here survive, as they belong to the window and its
    // current layout, so a new member of that kind has to be saved and put back too.
    const int32_t State = nMouseState, Handle = iHandle;
    const QPointer<QObject> Keep = View;
    const QRectF Plot = PlotRect;
    const QSizeF Size = ViewSize;
    *this = TCustomGraphViewer();
    nMouseState = State;
    iHandle = Handle;
    View = Keep;
    PlotRect = Plot;
    ViewSize = Size;
}

double TCustomGraphViewer::ValueX(double Px) const
{
    const double W = PlotRect.width();
    // A linear map from the plot's width to the visible range. With the plot starting at 50 and
    // 400 wide, and a range of 0 to 200, pixel 150 gives 100 / 400 * 200 = 50. A plot without
    // width gives the range start instead of a division by zero.
    return W > 0 ? dVisMinX + (Px - PlotRect.left()) / W * (dVisMaxX - dVisMinX) : dVisMinX;
}

double TCustomGraphViewer::ValueY(double Py) const
{
    const double H = PlotRect.height();
    // Pixel rows grow downwards while values grow upwards, so the distance is taken from the
    // bottom edge: with the bottom at 300, a height of 200 and a range of 0 to 10, row 250 is 2.5.
    return H > 0 ? dVisMinY + (PlotRect.bottom() - Py) / H * (dVisMaxY - dVisMinY) : dVisMinY;
}

double TCustomGraphViewer::PixelX(double X) const
{
    const double D = dVisMaxX - dVisMinX;
    // The inverse of ValueX. The result is not limited to the plot: a value outside the visible
    // range lands outside PlotRect, and callers that need it inside clamp it themselves.
    return D != 0 ? PlotRect.left() + (X - dVisMinX) / D * PlotRect.width() : PlotRect.left();
}

double TCustomGraphViewer::PixelY(double Y) const
{
    const double D = dVisMaxY - dVisMinY;
    return D != 0 ? PlotRect.bottom() - (Y - dVisMinY) / D * PlotRect.height() : PlotRect.bottom();
}

// ---------------------------------------------------------------------------
// Graphs.

void TCustomGraphViewer::SetNumGraph(int32_t n)
{
    n = std::max(n, 0);
    // Shrinking makes the last remaining graph active, even if the former active one is still
    // there; with n = 0 that yields -1, the value for no graph. Growing leaves the choice alone.
    if (n < GetNumGraph())
        nActGraph = n - 1;
    GraphArr.resize(size_t(n));
}

bool TCustomGraphViewer::AddGraphToViewer(TSpcToGraphPrm Prm)
{
    // A style without a series would leave a graph that cannot be drawn.
    if (!GraphStyleIsKnown(Prm.nStyle))
        return false;
    TViewerGraph G;
    G.nGUID = Prm.nGUID;
    G.stName = Prm.stName;
    G.stComment = Prm.stComment;
    G.nStyle = Prm.nStyle;
    G.clColor = Prm.Color;
    G.bSingleColor = Prm.bSingleColor;
    G.Points = std::move(Prm.PointsArr);
    G.bClbrMonotone = Uniform(G.Points);
    // Unevenly spaced points are placed by their index: calibrated values 500, 501 and 505 get dX
    // 0, 1 and 2. dClbrX keeps the real value, from which the axis labels and the cursor readout
    // are taken.
    if (!G.bClbrMonotone)
        for (size_t i = 0; i < G.Points.size(); ++i)
            G.Points[i].dX = double(i);
    // Break points are copied only after dX has its final values, since cursors and stripes snap
    // to them and are then looked up among the points by exact comparison.
    G.BreakPoints.reserve(G.Points.size());
    for (const TViewerPoint &P : G.Points)
        G.BreakPoints.push_back(P.dX);
    GraphArr.push_back(std::move(G));
    nActGraph = int32_t(GraphArr.size()) - 1;
    stUnitX = Prm.stUnitX;
    stUnitY = Prm.stUnitY;
    // A graph without points is added and made active all the same; just the result tells the
    // caller that it holds nothing to draw.
    return !GraphArr.back().Points.empty();
}

bool TCustomGraphViewer::ReplaceGraphToViewer(const TSpcToGraphPrm &Prm)
{
    bool Any = false;
    for (TViewerGraph &G : GraphArr) {
        // Each graph whose name matches, ignoring case, takes the new data, which is why the
        // points are copied and not moved. Identifier, style and colour stay as they were, and the
        // active graph does not change.
        if (G.stName.compare(Prm.stName, Qt::CaseInsensitive) != 0)
            continue;
        G.stComment = Prm.stComment;
        G.Points = Prm.PointsArr;
        // The break points have to follow the new points, or snapping would return positions that
        // no longer belong to any point.
        G.BreakPoints.clear();
        for (const TViewerPoint &P : G.Points)
            G.BreakPoints.push_back(P.dX);
        stUnitX = Prm.stUnitX;
        stUnitY = Prm.stUnitY;
        Any = true;
    }
    return Any;
}

void TCustomGraphViewer::ClearGraphs()
{
    GraphArr.clear();
    nActGraph = -1;
}

double TCustomGraphViewer::GetGraphMinX(int32_t i) const
{
    return IsValidGraph(i) ? FirstX(GraphArr[size_t(i)]).value_or(0) : 0;
}

double TCustomGraphViewer::GetGraphMaxX(int32_t i) const
{
    return IsValidGraph(i) ? LastX(GraphArr[size_t(i)]).value_or(0) : 0;
}

double TCustomGraphViewer::GetGraphMinY(int32_t i) const
{
    // The infinite bounds turn the window search into a search over all points. Unlike the
    // functions for all graphs, this one does not ask whether the graph is shown.
    return IsValidGraph(i) ? LocalY(GraphArr[size_t(i)], -HUGE_VAL, HUGE_VAL, false).value_or(0) : 0;
}

double TCustomGraphViewer::GetGraphMaxY(int32_t i) const
{
    return IsValidGraph(i) ? LocalY(GraphArr[size_t(i)], -HUGE_VAL, HUGE_VAL, true).value_or(0) : 0;
}

double TCustomGraphViewer::GetAllGraphsMinX() const { return OverShownGraphs(*this, FirstX, std::less<double>()); }

double TCustomGraphViewer::GetAllGraphsMaxX() const { return OverShownGraphs(*this, LastX, std::greater<double>()); }

double TCustomGraphViewer::GetAllGraphsMinY() const
{
    return GetAllGraphsLocalMinY(-HUGE_VAL, HUGE_VAL);
}

double TCustomGraphViewer::GetAllGraphsMaxY() const
{
    return GetAllGraphsLocalMaxY(-HUGE_VAL, HUGE_VAL);
}

double TCustomGraphViewer::GetAllGraphsLocalMinY(double MinX, double MaxX) const
{
    return OverShownGraphs(*this, [=](const TViewerGraph &G) { return LocalY(G, MinX, MaxX, false); },
                           std::less<double>());
}

double TCustomGraphViewer::GetAllGraphsLocalMaxY(double MinX, double MaxX) const
{
    return OverShownGraphs(*this, [=](const TViewerGraph &G) { return LocalY(G, MinX, MaxX, true); },
                           std::greater<double>());
}

int32_t TCustomGraphViewer::GetPointIndexByX(int32_t i, double X) const
{
    if (!IsValidGraph(i))
        return -1;
    const TViewerPointArr &P = GraphArr[size_t(i)].Points;
    for (size_t k = 0; k < P.size(); ++k)
        if (P[k].dX == X)
            return int32_t(k);
    return -1;
}

int32_t TCustomGraphViewer::GetNearestValueXIndex(int32_t i, double X) const
{
    if (!IsValidGraph(i))
        return -1;
    const TViewerPointArr &P = GraphArr[size_t(i)].Points;
    return NearestIndex(P.size(), [&](size_t k) { return P[k].dX; }, X);
}

bool TCustomGraphViewer::SnapToValueX(int32_t i, double X, double &V) const
{
    const int32_t k = GetNearestValueXIndex(i, X);
    // Outside the graph V still gets a usable value, X itself, and the result tells the two cases
    // apart. SnapToBreakPoint has the same fallback but does not report it.
    V = k >= 0 ? GraphArr[size_t(i)].Points[size_t(k)].dX : X;
    return k >= 0;
}

int32_t TCustomGraphViewer::GetNearestBreakPointIndex(int32_t i, double X) const
{
    if (!IsValidGraph(i))
        return -1;
    const std::vector<double> &B = GraphArr[size_t(i)].BreakPoints;
    return NearestIndex(B.size(), [&](size_t k) { return B[k]; }, X);
}

double TCustomGraphViewer::SnapToBreakPoint(int32_t i, double X) const
{
    const int32_t k = GetNearestBreakPointIndex(i, X);
    return k >= 0 ? GraphArr[size_t(i)].BreakPoints[size_t(k)] : X;
}

void TCustomGraphViewer::SynchronizeGraphs(double ShiftX, double ShiftY)
{
    // A set flag means the other graphs move along with the active one, so no shift is stored for
    // them. With both Y limits fitted automatically, the Y range does not follow the drag and a Y
    // shift would have nothing to balance.
    const bool ByY = !bGraphSynchronizableByY && !(bGraphFittingToMinY && bGraphFittingToMaxY);
    for (size_t i = 0; i < GraphArr.size(); ++i) {
        if (!GraphArr[i].bVisible || int32_t(i) == nActGraph)
            continue;
        for (TViewerPoint &P : GraphArr[i].Points) {
            // While panning, the visible range moves by -ShiftX and this adds ShiftX, which is
            // subtracted again when points are prepared for drawing. The two cancel, so the graph
            // stands still on screen while the active one moves. Shifts add up over successive
            // moves until RestoreSynchronizedGraphs clears them.
            if (!bGraphSynchronizableByX)
                P.dShiftX += ShiftX;
            if (ByY)
                P.dShiftY += ShiftY;
        }
    }
}

void TCustomGraphViewer::RestoreSynchronizedGraphs()
{
    for (TViewerGraph &G : GraphArr)
        if (G.bVisible)
            for (TViewerPoint &P : G.Points)
                P.dShiftX = P.dShiftY = 0;
}

TColor TCustomGraphViewer::GetGraphDrawColor(int32_t i) const
{
    if (!IsValidGraph(i))
        return 0;
    // Any mode other than 0 uses the graph's own colour. Mode 0 takes one of two palette entries,
    // depending on whether the graph is the active one.
    if (nGraphColorMode != 0)
        return GraphArr[size_t(i)].clColor;
    TColor C = 0;
    // A palette or colour the list does not hold draws black.
    if (!GraphPaletteGetColor(nActivePalette, i == nActGraph ? nActiveGraphColorIndex : nPassiveGraphColorIndex, C))
        C = 0;
    return C;
}

QRectF TCustomGraphViewer::GetMetricScaleRect(int32_t Type) const
{
    const double L = PlotRect.left(), B = PlotRect.bottom(), W = PlotRect.width(), H = PlotRect.height();
    // Each axis has a band 50 pixels deep, split at a whole pixel into two halves: 3 and 4 lie
    // below the plot, 5 and 6 to its left, with 5 above 6. The halves share their border, and
    // DefineMousePlace settles it by taking the lower number.
    const double HalfW = std::nearbyint(W / 2), HalfH = std::nearbyint(H / 2);
    switch (Type) {
    case 3:
        return QRectF(QPointF(L, B), QPointF(L + HalfW, B + 50));
    case 4:
        return QRectF(QPointF(L + HalfW, B), QPointF(L + W, B + 50));
    case 5:
        return QRectF(QPointF(L - 50, B - H), QPointF(L, B - HalfH));
    case 6:
        return QRectF(QPointF(L - 50, B - HalfH), QPointF(L, B));
    default:
        return {};
    }
}

QString TCustomGraphViewer::AxisLabelFormat(int32_t Precision)
{
    return QStringLiteral("0.") + QString(std::clamp(Precision, 0, 15), QLatin1Char('#'));
}

std::vector<TCustomGraphViewer::TAxisLabel>
TCustomGraphViewer::GetAxisLabels(bool Bottom, double Pixels, const std::function<double(const QString &)> &TextWidth) const
{
    std::vector<TAxisLabel> R;
    const double Lo = Bottom ? dVisMinX : dVisMinY, Hi = Bottom ? dVisMaxX : dVisMinY + (dVisMaxY - dVisMinY);
    const double Span = Hi - Lo;
    // Rejects reversed, empty and non-numeric ranges. The span is tested as well, because two
    // finite ends can lie so far apart that their difference overflows.
    if (!std::isfinite(Lo) || !std::isfinite(Hi) || !(Span > 0) || !std::isfinite(Span))
        return R;
    // About one label per 80 pixels across, one per 30 up.
    const double Want = std::clamp(Pixels / (Bottom ? 80.0 : 30.0), 2.0, 50.0);
    const double Raw = Span / Want;
    double Mag = std::pow(10.0, std::floor(std::log10(Raw)));
    const double F = Raw / Mag;
    // Rounds the raw step up to 1, 2, 5 or 10 times a power of ten. A span of 730 over 800 pixels
    // wants 10 labels, so the raw step is 73, Mag is 10 and F is 7.3; Nice becomes 10 and is
    // rewritten as 1 * 100, a step of 100.
    double Nice = F <= 1 ? 1 : F <= 2 ? 2 : F <= 5 ? 5 : 10;
    if (Nice == 10) {
        Nice = 1;
        Mag *= 10;
    }
    // Set when the active graph places its points by index. Positions along the axis are then
    // indexes, and the text has to come from the calibrated value of the point there.
    const TViewerGraph *G = Bottom && IsValidGraph(nActGraph) && !GraphArr[size_t(nActGraph)].bClbrMonotone
                                ? &GraphArr[size_t(nActGraph)]
                                : nullptr;
    const int32_t Prec = Bottom ? nPrecisionAxisX : nPrecisionAxisY;
    const auto Build = [&](double Step) {
        R.clear();
        // Labels sit on multiples of the step inside the range, each computed as k * Step so that
        // rounding errors do not add up. With a range of 130 to 860 and a step of 100, k runs from
        // 2 to 8.
        const double First = std::ceil(Lo / Step), Last = std::floor(Hi / Step);
        // A guard against endless label lists; the negated form also stops on a count that is not
        // a number. R has been cleared by then, so the axis simply gets no labels.
        if (!(Last - First < 200))
            return;
        for (double k = First; k <= Last; ++k) {
            const double V = k * Step;
            QString T;
            if (G) {
                // The visible range may reach beyond the graph, and there is no point to read at
                // such an index.
                if (V < 0 || V >= double(G->Points.size()))
                    continue;
                T = ShortText(G->Points[size_t(V)].dClbrX, Prec);
            } else
                T = ShortText(V, Prec);
            // Labels are the axis' keys: a text that repeats is left out.
            if (std::none_of(R.begin(), R.end(), [&](const TAxisLabel &L) { return L.stText == T; }))
                R.push_back({V, T});
        }
    };
    // The chart gives each label an equal share of the axis, less padding,
    // and cuts a longer one short.
    const auto Crowded = [&] {
        // With 11 labels on 800 pixels the share is 800 / 12 - 12, about 54.7 pixels, and one
        // wider text is enough to call the axis crowded.
        const double Share = Pixels / double(R.size() + 1) - 12;
        return std::any_of(R.begin(), R.end(), [&](const TAxisLabel &L) { return TextWidth(L.stText) > Share; });
    };
    for (int32_t Tries = 0;; ++Tries) {
        double Step = Nice * Mag;
        // Point indexes: whole steps only.
        if (G)
            Step = std::max(1.0, std::ceil(Step));
        Build(Step);
        // Only the horizontal axis is thinned out, and only when the caller supplies a way to
        // measure text. Fewer than two labels cannot crowd each other, and the limit on tries ends
        // the loop even if a label never fits.
        if (!Bottom || !TextWidth || R.size() < 2 || Tries == 30 || !Crowded())
            break;
        // Goes to the next coarser step in the series 1, 2, 5, 10: after 5 it returns to 1 and Mag
        // grows tenfold. This depends on Nice never being 10 here, which the rewriting above
        // ensures.
        Nice = Nice == 1 ? 2 : Nice == 2 ? 5 : 1;
        if (Nice == 1)
            Mag *= 10;
    }
    return R;
}

// ---------------------------------------------------------------------------
// Cursors.

void TCustomGraphViewer::SetNumCursor(int32_t n) { CursorArr.resize(size_t(std::max(n, 0))); }

int32_t TCustomGraphViewer::GetNumVisibleCursors() const
{
    return int32_t(std::count_if(CursorArr.begin(), CursorArr.end(), [](const TViewerCursor &C) { return C.bVisible; }));
}

void TCustomGraphViewer::SetCursorPosByIndex(int32_t c, int32_t i)
{
    if (!IsValidGraph(nActGraph) || !IsValidCursor(c))
        return;
    const TViewerGraph &G = GraphArr[size_t(nActGraph)];
    // Without points there is no point to put the cursor on.
    if (G.Points.empty())
        return;
    // An index beyond either end puts the cursor on the nearest end point, so callers may step
    // without checking.
    i = std::clamp(i, 0, int32_t(G.Points.size()) - 1);
    CursorArr[size_t(c)].dX = G.Points[size_t(i)].dX;
    CursorArr[size_t(c)].dY = G.Points[size_t(i)].dY;
    // Taken before the callbacks run: they may change the graph list, after which G would no
    // longer be a valid reference. The cursor is already in its new place when they are called.
    const QUuid Guid = G.nGUID;
    // A copy: the owner may change the viewer's callbacks.
    if (const TProcSetCursorPos Proc = pProcSetCursorPos)
        Proc(Guid, i);
    if (const TProcMoveCursor Proc = pProcMoveCursor)
        Proc(iHandle);
}

int32_t TCustomGraphViewer::GetCursorPosIndex(int32_t c) const
{
    // The cursor stores values and no index, so its point is found again by dX in the active
    // graph. A cursor that stands beside the points gives -1.
    return IsValidCursor(c) ? GetPointIndexByX(nActGraph, CursorArr[size_t(c)].dX) : -1;
}

void TCustomGraphViewer::MoveActiveCursorToPixel(double Px)
{
    if (!IsValidCursor(nActCursor) || !IsValidGraph(nActGraph))
        return;
    const double X = ValueX(Px);
    const TViewerGraph &G = GraphArr[size_t(nActGraph)];
    const int32_t b = GetNearestBreakPointIndex(nActGraph, X);
    TViewerCursor &C = CursorArr[size_t(nActCursor)];
    if (b >= 0) {
        C.dX = G.BreakPoints[size_t(b)];
        const int32_t k = GetPointIndexByX(nActGraph, C.dX);
        // A break point that matches no point still takes the cursor, with 0 for its height.
        C.dY = k >= 0 ? G.Points[size_t(k)].dY : 0;
    } else if (!bStripeLimitedMovement) {
        // Beyond the ends of the graph the cursor follows the mouse freely, unless movement is
        // limited. In that case it keeps its place and no callback runs.
        C.dX = X;
        C.dY = 0;
    } else
        return;
    const QUuid Guid = G.nGUID;
    if (const TProcSetCursorPos Proc = pProcSetCursorPos)
        Proc(Guid, GetCursorPosIndex(nActCursor));
    if (const TProcMoveCursor Proc = pProcMoveCursor)
        Proc(iHandle);
}

// ---------------------------------------------------------------------------
// Stripes.

int32_t TCustomGraphViewer::GetNumVisibleStripes() const
{
    return int32_t(
        std::count_if(arrStripes.begin(), arrStripes.end(), [](const TViewerStripe &S) { return S.bVisible; }));
}

void TCustomGraphViewer::SetNumStripes(int32_t n)
{
    n = std::max(n, 0);
    // The active index is only pulled down to the last stripe, or to -1 when none is left. In
    // contrast to DeleteStripe, the activation callback is not called.
    if (nActStripe > n - 1)
        nActStripe = n - 1;
    arrStripes.resize(size_t(n));
}

void TCustomGraphViewer::SetActiveStripe(int32_t s)
{
    // The index is stored unchecked, with -1 for no stripe, and the callback runs even if the
    // index is the same as before. It should therefore be called once the stripe list is in its
    // final state.
    nActStripe = s;
    if (const TProcActivateStripe Proc = pProcActivateStripe)
        Proc(iHandle);
}

namespace {
// The first free number among the captions of stripes of this orientation.
QString DefaultStripeCaption(const std::vector<TViewerStripe> &St, int32_t Orientation)
{
    const auto Used = [&](const QString &T) {
        return std::any_of(St.begin(), St.end(), [&](const TViewerStripe &S) {
            return S.nOrientation == Orientation && S.Caption.compare(T, Qt::CaseInsensitive) == 0;
        });
    };
    // AddStripe calls this with the new stripe already in the list, whose caption is empty or
    // repeats another one. So n stripes carry at most n - 1 different captions, and one of the
    // numbers 1 to n is free. With captions 1 and 3 in use, the new stripe gets 2.
    for (size_t i = 0; i < St.size(); ++i) {
        const QString T = QString::number(i + 1);
        const bool Candidate = St[i].nOrientation != Orientation || St[i].Caption.compare(T, Qt::CaseInsensitive) != 0;
        if (Candidate && !Used(T))
            return T;
    }
    return QString::number(St.size());
}
} // namespace

void TCustomGraphViewer::AddStripe(double Min, double Max, const QString &Caption, const tArrPal &Pal,
                                   int32_t Orientation)
{
    const bool Ordered = nStripeMode == 1;
    // In ordered mode a new stripe is dropped without notice when one of its ends falls on a shown
    // stripe, borders included: next to 100 to 200, a stripe from 200 to 250 is refused.
    if (Ordered)
        for (const TViewerStripe &S : arrStripes)
            if (S.bVisible && ((Min >= S.dMin && Min <= S.dMax) || (Max >= S.dMin && Max <= S.dMax)))
                return;
    int32_t k = int32_t(arrStripes.size());
    if (Ordered) {
        // Keeps the list sorted by dMin by inserting behind the last stripe that starts at or
        // before Min. MoveStripe relies on this order when it takes s - 1 and s + 1 for the
        // neighbours.
        k = 0;
        for (size_t i = 0; i < arrStripes.size(); ++i)
            if (arrStripes[i].dMin <= Min)
                k = int32_t(i) + 1;
    }
    // Stripes after k move up a place, and slot k starts as a copy of its
    // left neighbour (of the stripe it displaces at the front): with
    // captions hidden that caption stays.
    QString Kept;
    if (size_t(k) < arrStripes.size())
        Kept = arrStripes[size_t(std::max(k - 1, 0))].Caption;
    arrStripes.insert(arrStripes.begin() + k, TViewerStripe());
    arrStripes[size_t(k)].Caption = Kept;
    // A stripe stays inside the extent of its own axis.
    const double A = Orientation == 1 ? dMinY : dMinX, B = Orientation == 1 ? dMaxY : dMaxX;
    // std::clamp needs its bounds in order, so a reversed extent is turned round first.
    const double Lo = std::min(A, B), Hi = std::max(A, B);
    // The reference is taken only after the insertion, which may move the whole vector to other
    // memory.
    TViewerStripe &S = arrStripes[size_t(k)];
    S.Palette = Pal;
    S.bVisible = true;
    S.nOrientation = Orientation;
    SetStripeMin(k, std::clamp(Min, Lo, Hi));
    SetStripeMax(k, std::clamp(Max, Lo, Hi));
    if (bVisibleStripeCaption)
        arrStripes[size_t(k)].Caption = Caption.isEmpty() ? DefaultStripeCaption(arrStripes, Orientation) : Caption;
    // Activating comes last so that the callback sees the stripe with its limits and caption in
    // place.
    SetActiveStripe(k);
}

void TCustomGraphViewer::AddStripeByMode(int32_t AddMode, const QString &Caption, const tArrPal &Pal,
                                         int32_t Orientation)
{
    if (!IsValidGraph(nActGraph))
        return;
    const int32_t g = nActGraph;
    const TViewerGraph &G = GraphArr[size_t(g)];
    if (G.Points.empty())
        return;
    const int32_t a = nActStripe;
    // Beside the active stripe needs one that is shown.
    if (GetNumVisibleStripes() == 0 || !IsValidStripe(a))
        AddMode = 0;
    if (Orientation == 0) {
        // The stripe is centred in the part of the graph that is shown.
        const double First = G.Points.front().dX, Last = G.Points.back().dX;
        // The part that is both covered by the graph and visible; a new stripe aims at a quarter
        // of it. For points 1 apart from 0 to 1000 and a view of 200 to 600, W is 100 and the
        // edges around the centre snap to 350 and 450.
        const double Lo = std::max(dVisMinX, First), Hi = std::min(dVisMaxX, Last);
        const double W = (Hi - Lo) / 4;
        const auto Snap = [&](double X, double Outside) {
            double V;
            return SnapToValueX(g, X, V) ? V : Outside;
        };
        double Left, Right;
        if (AddMode == 1) {
            // The new stripe ends where the active one begins. It reaches up to W to the left, but
            // not past the neighbouring stripe or the visible edge, whichever is nearer.
            Right = arrStripes[size_t(a)].dMin;
            Left = Snap(std::max(GetStripeLeftLimitX(a), Right - W), First);
        } else if (AddMode == 2) {
            Left = arrStripes[size_t(a)].dMax;
            Right = Snap(std::min(GetStripeRightLimitX(a), Left + W), Last);
        } else {
            const double C = Lo + (Hi - Lo) / 2;
            Left = Snap(C - W / 2, First);
            Right = Snap(C + W / 2, Last);
        }
        const int32_t ia = GetPointIndexByX(g, Left), ib = GetPointIndexByX(g, Right);
        // Both edges move in by one point, so the 350 to 450 of a centred stripe becomes 351 to
        // 449 and one placed beside another does not touch it. At least three steps between the
        // edges are needed for two different points to remain after that.
        if (ia >= 0 && ib >= 0 && ib - ia >= 3)
            AddStripe(G.Points[size_t(ia + 1)].dX, G.Points[size_t(ib - 1)].dX, Caption, Pal, 0);
    } else if (Orientation == 1) {
        // Y values are not tied to points, so there is no snapping here: the limits are merely
        // kept inside the visible range, and a stripe without height is not added.
        const double Lo = std::max(dVisMinY, GetGraphMinY(g)), Hi = std::min(dVisMaxY, GetGraphMaxY(g));
        const double W = (Hi - Lo) / 4;
        const auto Clamp = [&](double Y) { return std::clamp(Y, std::min(dVisMinY, dVisMaxY), std::max(dVisMinY, dVisMaxY)); };
        double Lower, Upper;
        if (AddMode == 1) {
            Upper = arrStripes[size_t(a)].dMin;
            Lower = Clamp(std::max(GetStripeLowLimitY(a), Upper - W));
        } else if (AddMode == 2) {
            Lower = arrStripes[size_t(a)].dMax;
            Upper = Clamp(std::min(GetStripeHighLimitY(a), Lower + W));
        } else {
            const double C = Lo + (Hi - Lo) / 2;
            Lower = C - W / 2;
            Upper = C + W / 2;
        }
        if (Lower < Upper)
            AddStripe(Lower, Upper, Caption, Pal, 1);
    }
}

void TCustomGraphViewer::DeleteStripe(int32_t s)
{
    if (!IsValidStripe(s))
        return;
    arrStripes.erase(arrStripes.begin() + s);
    const int32_t Last = int32_t(arrStripes.size()) - 1;
    // If the active index is still in range it is kept, and it then names whichever stripe moved
    // into that place. Otherwise the last stripe becomes active, or -1 when the list is empty.
    if (nActStripe < 0 || nActStripe > Last)
        SetActiveStripe(Last);
}

void TCustomGraphViewer::DeleteAllStripes()
{
    // Going through DeleteStripe makes sure the activation callback runs with -1 after the last
    // one is gone. The count is fixed at the start and the front stripe is removed each time.
    for (size_t n = arrStripes.size(); n > 0; --n)
        DeleteStripe(0);
}

void TCustomGraphViewer::SetStripeMin(int32_t s, double V)
{
    if (IsValidStripe(s)) {
        arrStripes[size_t(s)].dMin = V;
        // dWidth is kept equal to dMax - dMin by both setters, which is why the limits should be
        // changed through them. Between the two calls it may be briefly out of proportion, even
        // negative.
        arrStripes[size_t(s)].dWidth = arrStripes[size_t(s)].dMax - V;
    }
}

void TCustomGraphViewer::SetStripeMax(int32_t s, double V)
{
    if (IsValidStripe(s)) {
        arrStripes[size_t(s)].dMax = V;
        arrStripes[size_t(s)].dWidth = V - arrStripes[size_t(s)].dMin;
    }
}

double TCustomGraphViewer::GetStripeCenter(int32_t s) const
{
    return IsValidStripe(s) ? arrStripes[size_t(s)].dMin + (arrStripes[size_t(s)].dMax - arrStripes[size_t(s)].dMin) / 2
                            : 0;
}

void TCustomGraphViewer::MoveStripe(int32_t s, int32_t Mode, double Delta)
{
    if (!IsValidGraph(nActGraph) || !IsValidStripe(s) || Delta == 0)
        return;
    TViewerStripe &S = arrStripes[size_t(s)];
    double Lo = S.dMin, Hi = S.dMax;
    const std::vector<double> &Bp = GraphArr[size_t(nActGraph)].BreakPoints;
    // Lo and Hi are worked out first and stored only at the end, so S.dWidth stays the width
    // before the move throughout. The edge modes for left and right take the cursor's position, so
    // the cursor must be moved before this is called.
    const double CursorX = IsValidCursor(nActCursor) ? CursorArr[size_t(nActCursor)].dX : 0;
    if (Mode == GvModeStripeMove && S.nOrientation == 0) {
        Lo = SnapToBreakPoint(nActGraph, Lo + Delta);
        Hi = SnapToBreakPoint(nActGraph, Lo + S.dWidth);
        if (bStripeLimitedMovement && !Bp.empty()) {
            // A stripe pushed past the right end is set back against it at its old width. With
            // break points every 10 from 0 to 100, a stripe of 70 to 90 moved by 20 first becomes
            // 90 to 110, and then 80 to 100.
            if (Bp.front() <= Lo && Bp.back() < Hi) {
                Hi = Bp.back();
                Lo = SnapToBreakPoint(nActGraph, Hi - S.dWidth);
            } else if (Lo < Bp.front()) {
                Lo = Bp.front();
                Hi = SnapToBreakPoint(nActGraph, Lo + S.dWidth);
            }
        }
    } else if (Mode == GvModeStripeMove) {
        // For these stripes Delta is a distance in pixels, not in axis units. Both edges go to
        // pixels, shift by whole pixels and come back, which keeps the height on screen.
        const double d = std::nearbyint(Delta);
        Lo = ValueY(PixelY(Lo) + d);
        Hi = ValueY(PixelY(Hi) + d);
    } else if (Mode >= GvModeStripeLeft && Mode <= GvModeStripeBottom) {
        if (Mode == GvModeStripeLeft)
            Lo = CursorX;
        else if (Mode == GvModeStripeRight)
            Hi = CursorX;
        else if (Mode == GvModeStripeTop)
            Hi = ValueY(nMousePos.y());
        else
            Lo = ValueY(nMousePos.y());
        // An edge dragged across the opposite one changes roles with it, so the minimum stays the
        // lower value.
        if (Lo > Hi)
            std::swap(Lo, Hi);
    }
    if (nStripeMode == 1) {
        // Neighbours stop the stripe one break point before their edge; with
        // no break point near a neighbour, the extent does.
        double Left = dMinX, Right = dMaxX;
        if (IsValidStripe(s - 1)) {
            const int32_t k = GetNearestBreakPointIndex(nActGraph, arrStripes[size_t(s - 1)].dMax);
            // The limit is the break point just after the one nearest to the neighbour's edge,
            // held to the last index. With break points every 10 and a neighbour ending at 50,
            // this stripe may start at 60.
            if (k >= 0)
                Left = Bp[size_t(std::min(k + 1, int32_t(Bp.size()) - 1))];
        }
        if (IsValidStripe(s + 1)) {
            const int32_t k = GetNearestBreakPointIndex(nActGraph, arrStripes[size_t(s + 1)].dMin);
            if (k >= 0)
                Right = Bp[size_t(std::max(k - 1, 0))];
        }
        const double W = S.dWidth;
        if (Lo < Left) {
            // A stripe being moved keeps its width and shifts as a whole, while one being resized
            // just has the offending edge cut back.
            Lo = Left;
            if (Mode == GvModeStripeMove)
                Hi = Lo + W;
        }
        if (Right < Hi) {
            Hi = Right;
            if (Mode == GvModeStripeMove)
                Lo = Hi - W;
        }
    }
    SetStripeMin(s, Lo);
    SetStripeMax(s, Hi);
}

namespace {
// The nearest stripe edge before (Below) or after stripe s, or Start.
double StripeNeighbourEdge(const TCustomGraphViewer &V, int32_t s, double Start, bool Below)
{
    double R = Start;
    if (!V.IsValidStripe(s))
        return R;
    const TViewerStripe &S = V.arrStripes[size_t(s)];
    for (const TViewerStripe &K : V.arrStripes) {
        // Only stripes lying wholly on the asked side count, and the closest one wins. With
        // stripes 10 to 20 and 30 to 40 and s at 50 to 60, a start of 0 rises to 20 and then to
        // 40. If there is none, Start, the visible edge, remains.
        if (Below && K.dMax > R && K.dMax <= S.dMin)
            R = K.dMax;
        else if (!Below && K.dMin < R && K.dMin >= S.dMax)
            R = K.dMin;
    }
    return R;
}
} // namespace

double TCustomGraphViewer::GetStripeLeftLimitX(int32_t s) const { return StripeNeighbourEdge(*this, s, dVisMinX, true); }

double TCustomGraphViewer::GetStripeRightLimitX(int32_t s) const
{
    return StripeNeighbourEdge(*this, s, dVisMaxX, false);
}

double TCustomGraphViewer::GetStripeLowLimitY(int32_t s) const { return StripeNeighbourEdge(*this, s, dVisMinY, true); }

double TCustomGraphViewer::GetStripeHighLimitY(int32_t s) const
{
    return StripeNeighbourEdge(*this, s, dVisMaxY, false);
}

QRectF TCustomGraphViewer::GetStripeRegionRect(int32_t s, int32_t Region) const
{
    if (!IsValidStripe(s))
        return {};
    const TViewerStripe &S = arrStripes[size_t(s)];
    double L, T, R, B;
    if (S.nOrientation == 0) {
        // The rectangle is widened by a pixel to each side in X, so even a very thin stripe can be
        // hit. Region 0 is all of it, 1 the part between the edge zones, 2 and 3 the left and
        // right edges, 4 and 5 the top and bottom.
        L = PixelX(S.dMin) - 1;
        R = PixelX(S.dMax) + 1;
        T = PixelY(dVisMaxY) + 1;
        B = PixelY(dVisMinY);
    } else {
        L = PixelX(dVisMinX) - 1;
        R = PixelX(dVisMaxX) + 1;
        T = PixelY(S.dMax) + 1;
        B = PixelY(S.dMin);
    }
    switch (Region) {
    case 0:
        break;
    case 1:
        if (S.nOrientation == 0) {
            // On a rectangle less than ten pixels across, L passes R and no point is found inside.
            // Such a stripe has no part left for moving and answers by its edge zones.
            L += kEdge;
            R -= kEdge;
        } else {
            T += kEdge;
            B -= kEdge;
        }
        break;
    case 2:
        R = L + kEdge;
        break;
    case 3:
        L = R - kEdge;
        break;
    case 4:
        B = T + kEdge;
        break;
    case 5:
        T = B - kEdge;
        break;
    default:
        return {};
    }
    return QRectF(QPointF(L, T), QPointF(R, B));
}

QRectF TCustomGraphViewer::GetStripeVisibleRect(int32_t s) const
{
    if (!IsValidStripe(s))
        return {};
    const TViewerStripe &S = arrStripes[size_t(s)];
    const QRectF &P = PlotRect;
    // Clamping by comparisons: a value that is not a number goes to the edge.
    const auto Keep = [](double V, double Lo, double Hi) { return V > Lo ? (V < Hi ? V : Hi) : Lo; };
    // A stripe that lies partly outside is cut at the plot's border, and one wholly outside
    // shrinks to zero width on that border, not to a rectangle off the plot.
    if (S.nOrientation == 0)
        return QRectF(QPointF(Keep(PixelX(S.dMin), P.left(), P.right()), P.top()),
                      QPointF(Keep(PixelX(S.dMax), P.left(), P.right()), P.bottom()));
    return QRectF(QPointF(P.left(), Keep(PixelY(S.dMax), P.top(), P.bottom())),
                  QPointF(P.right(), Keep(PixelY(S.dMin), P.top(), P.bottom())));
}

namespace {
bool OnStripe(const TCustomGraphViewer &V, int32_t s, const QPointF &P)
{
    const bool Vertical = V.arrStripes[size_t(s)].nOrientation == 0;
    return In(V.GetStripeRegionRect(s, 1), P) || In(V.GetStripeRegionRect(s, Vertical ? 2 : 4), P) ||
           In(V.GetStripeRegionRect(s, Vertical ? 3 : 5), P);
}
} // namespace

int32_t TCustomGraphViewer::GetStripeIndexByMouse(const QPointF &P) const
{
    // Caption boxes come first, which lets a stripe hidden under others be picked by its caption.
    // Boxes not laid out yet are skipped, because an empty rectangle would still contain the point
    // 0, 0.
    for (size_t s = 0; s < arrStripes.size(); ++s)
        if (arrStripes[s].bVisible && !arrStripes[s].TextRect.isNull() && In(arrStripes[s].TextRect, P))
            return int32_t(s);
    // Where stripes overlap, the active one keeps the mouse; otherwise the lowest index wins.
    if (IsValidStripe(nActStripe) && arrStripes[size_t(nActStripe)].bVisible && OnStripe(*this, nActStripe, P))
        return nActStripe;
    for (size_t s = 0; s < arrStripes.size(); ++s)
        if (arrStripes[s].bVisible && OnStripe(*this, int32_t(s), P))
            return int32_t(s);
    return -1;
}

int32_t TCustomGraphViewer::DefineMouseModeOnStripe(const QPointF &P, int32_t s) const
{
    if (!IsValidStripe(s))
        return -1;
    if (In(GetStripeRegionRect(s, 1), P))
        return GvModeStripeMove;
    const int32_t O = arrStripes[size_t(s)].nOrientation;
    int32_t Mode = -1;
    if (O == 0)
        Mode = In(GetStripeRegionRect(s, 2), P) ? 2 : In(GetStripeRegionRect(s, 3), P) ? 3 : -1;
    else if (O == 1)
        Mode = In(GetStripeRegionRect(s, 4), P) ? 4 : In(GetStripeRegionRect(s, 5), P) ? 5 : -1;
    // With locked widths an edge cannot be dragged, so grabbing it moves the whole stripe. A miss
    // stays -1.
    return Mode > 0 && bLockedStripesWidth ? GvModeStripeMove : Mode;
}

int32_t TCustomGraphViewer::DefineMouseMode(const QPointF &P, int32_t s) const
{
    if (!bVisibleStripes)
        return -1;
    // For a given shown stripe the answer is final, even if it is -1. The search through all
    // stripes is only for callers that have no such stripe.
    if (IsValidStripe(s) && arrStripes[size_t(s)].bVisible)
        return DefineMouseModeOnStripe(P, s);
    for (size_t i = 0; i < arrStripes.size(); ++i)
        if (arrStripes[i].bVisible)
            if (const int32_t M = DefineMouseModeOnStripe(P, int32_t(i)); M != -1)
                return M;
    return -1;
}

void TCustomGraphViewer::UpdateStripeCaptions(const TTextSize &Size)
{
    // Overlapping stripes of one orientation stack their boxes, in the order
    // of their indexes as texts.
    QStringList Sets[2];
    for (size_t i = 0; i < arrStripes.size(); ++i) {
        const TViewerStripe &A = arrStripes[i];
        if (!A.bVisible || (A.nOrientation != 0 && A.nOrientation != 1))
            continue;
        QStringList &Set = Sets[A.nOrientation];
        if (Set.contains(QString::number(i)))
            continue;
        for (size_t j = 0; j < arrStripes.size(); ++j) {
            const TViewerStripe &B = arrStripes[j];
            if (j == i || !B.bVisible || B.nOrientation != A.nOrientation)
                continue;
            // Stripes that merely touch do not overlap. The first partner found is enough, as any
            // further one is added on its own turn. There is one set for each orientation, so
            // separate groups of overlapping stripes share a single stack.
            if (A.dMax > B.dMin && A.dMin < B.dMax) {
                for (const size_t k : {i, j})
                    if (!Set.contains(QString::number(k)))
                        Set << QString::number(k);
                break;
            }
        }
    }
    // The indexes are sorted as text, so "10" comes before "2" once there are more than ten
    // stripes.
    for (QStringList &Set : Sets)
        if (Set.size() > 1)
            Set.sort();
    const auto R = [](double V) { return std::nearbyint(V); };
    for (size_t s = 0; s < arrStripes.size(); ++s) {
        TViewerStripe &S = arrStripes[s];
        if (!S.bVisible)
            continue;
        const QRectF r = GetStripeVisibleRect(int32_t(s));
        const double th = Size(S.Caption.isEmpty() ? QString::number(s + 1) : S.Caption).height();
        const QStringList &Set = Sets[S.nOrientation == 1 ? 1 : 0];
        const int32_t p = int32_t(Set.indexOf(QString::number(s))), n = int32_t(Set.size());
        QRectF Box;
        if (S.nOrientation == 0) {
            const double h = th + 4;
            double Top = r.top() + R(r.height() / 2) - R(h / 2);
            if (p >= 0) {
                // The height of the stack: n boxes with gaps of 5 between them, centred in the
                // stripe. For a text height of 12, h is 16; three boxes take 58 pixels, and in a
                // stripe 300 high they start at 121, 142 and 163 below its top.
                const double T = n * (h + 5) - 5;
                Top = r.top() + R(r.height() / 2 - T / 2) + p * (h + 5);
            }
            Box = QRectF(r.left(), Top, r.width(), h);
        } else {
            // For these stripes the stack runs sideways: the text height gives the width of the
            // box, which spans the full height of the stripe.
            const double w = th + 4;
            double Left = r.left() + R(r.width() / 2) - R(w / 2);
            if (p >= 0) {
                const double T = n * (w + 5) - 5;
                Left = r.left() + R(r.width() / 2 - T / 2) + p * (w + 5);
            }
            Box = QRectF(Left, r.top(), w, r.height());
        }
        S.TextRect = Box;
    }
}

// ---------------------------------------------------------------------------
// Colour ranges.

QRectF TCustomGraphViewer::GetColorRangesRect() const
{
    const QRectF &G = PlotRect;
    // A band 32 pixels high that ends 10 pixels above the plot: with the plot's top at 60 it
    // covers 18 to 50.
    return QRectF(QPointF(G.left(), G.top() - 42), QPointF(G.right(), G.top() - 10));
}

QRectF TCustomGraphViewer::GetColorRangeRect(int32_t s) const
{
    if (!IsValidStripe(s))
        return {};
    const QRectF V = GetStripeVisibleRect(s), Band = GetColorRangesRect();
    return QRectF(QPointF(V.left(), Band.top()), QPointF(V.right(), Band.bottom()));
}

int32_t TCustomGraphViewer::GetColorRangeIndexByMouse(const QPointF &P) const
{
    for (size_t s = 0; s < arrStripes.size(); ++s)
        if (arrStripes[s].bVisible && In(GetColorRangeRect(int32_t(s)), P))
            return int32_t(s);
    // Inside the band but on no stripe the result is 0, the first range, whereas -1 is kept for
    // points outside the band.
    return In(GetColorRangesRect(), P) ? 0 : -1;
}

// ---------------------------------------------------------------------------
// Readout.

QString TCustomGraphViewer::GetViewInfo() const
{
    QString Cursor, Stripe;
    const bool Graph = IsValidGraph(nActGraph);
    if (Graph && bVisibleCursorInfo && IsValidCursor(nActCursor) && CursorArr[size_t(nActCursor)].bVisible &&
        !(stUnitX.isEmpty() && stUnitY.isEmpty())) {
        Cursor = LngTranslate(QStringLiteral("<$Cursor$>")) + QStringLiteral(" (");
        if (!stUnitX.isEmpty()) {
            // The readout shows the calibrated value, because dX may be a mere index. A cursor
            // that stands on no point shows 0 for X.
            const int32_t k = GetCursorPosIndex(nActCursor);
            Cursor += LngTranslate(QStringLiteral("<$") + stUnitX + QStringLiteral("$>")) + QLatin1Char(':') +
                      (k >= 0 ? ShortText(GraphArr[size_t(nActGraph)].Points[size_t(k)].dClbrX, nPrecisionCursorX)
                              : QStringLiteral("0"));
        }
        if (!stUnitY.isEmpty())
            Cursor += QLatin1Char(' ') + LngTranslate(QStringLiteral("<$") + stUnitY + QStringLiteral("$>")) +
                      QLatin1Char(':') + ShortText(CursorArr[size_t(nActCursor)].dY, nPrecisionCursorY);
        Cursor += QStringLiteral(") ");
    }
    if (Graph && bVisibleStripes && bVisibleStripeInfo && IsValidStripe(nActStripe) &&
        arrStripes[size_t(nActStripe)].bVisible) {
        const TViewerStripe &S = arrStripes[size_t(nActStripe)];
        const bool Vertical = S.nOrientation == 0;
        const auto T = [](const char *W) { return LngTranslate(QString::fromLatin1(W)); };
        const auto N = [&](double V) { return ShortText(V, nPrecisionAxisX); };
        Stripe = T("<$Stripe$>") + QString::number(nActStripe + 1) + QStringLiteral(" (") +
                 T(Vertical ? "<$Left$>" : "<$Top$>") + QLatin1Char(':') + N(S.dMin) + QLatin1Char(' ') +
                 T("<$Center$>") + QLatin1Char(':') + N(GetStripeCenter(nActStripe)) + QLatin1Char(' ') +
                 T(Vertical ? "<$Right$>" : "<$Bottom$>") + QLatin1Char(':') + N(S.dMax) + QLatin1Char(' ') +
                 T("<$Width$>") + QLatin1Char(':') + N(std::abs(S.dMax - S.dMin)) + QStringLiteral(") ");
    }
    return Cursor + Stripe;
}

// ---------------------------------------------------------------------------
// Mouse and keys.

void TCustomGraphViewer::DefineMousePlace(const QPointF &P)
{
    // The zones are tested in order, so a point on a shared border goes to the first that holds
    // it. The axis zones use the numbers 3 to 6 both as a rectangle type and as a place.
    if (In(GetColorRangesRect(), P))
        nMousePlace = GvPlaceColorRanges;
    else if (In(PlotRect, P))
        nMousePlace = GvPlacePlot;
    else {
        nMousePlace = GvPlaceNone;
        for (int32_t t = 3; t <= 6; ++t)
            if (In(GetMetricScaleRect(t), P)) {
                nMousePlace = t;
                break;
            }
    }
}

void TCustomGraphViewer::OnMouseDown(const QPointF &P, uint32_t Shift)
{
    nMousePos = P;
    if (!IsValidGraph(nActGraph))
        return;
    // These are exact matches: the left button with another modifier held counts as neither Left
    // nor ShiftLeft.
    const bool Left = Shift == GvLeft, ShiftLeft = Shift == (GvShift | GvLeft), Right = Shift == GvRight;
    switch (nMousePlace) {
    case GvPlacePlot:
        if (Shift == (GvCtrl | GvLeft)) {
            if (bChangeableVisibleMinMax) {
                // The zoom box starts without size at the pressed point and is opened up by the
                // moves that follow.
                dZoomMinX = dZoomMaxX = ValueX(P.x());
                dZoomMinY = dZoomMaxY = ValueY(P.y());
                nMouseMode = GvModeZoomBox;
            }
        } else if (Left && !bGraphDragging) {
            nMouseMode = GvModeCursor;
            if (bVisibleStripes) {
                const int32_t s = GetStripeIndexByMouse(P);
                if (IsValidStripe(s) && arrStripes[size_t(s)].bVisible) {
                    // A press on a stripe replaces the cursor mode with the one for the part that
                    // was hit, and makes that stripe active so that the moves know which one to
                    // change.
                    nMouseMode = DefineMouseMode(P, s);
                    SetActiveStripe(s);
                }
            }
            // The cursor jumps to the mouse even when a stripe is grabbed, since dragging measures
            // from the cursor's snapped place. This branch needs bGraphDragging off; with it on, a
            // plain left press pans instead.
            MoveActiveCursorToPixel(P.x());
        } else if (Left || ShiftLeft || Right)
            nMouseMode = GvModePan;
        break;
    case GvPlaceColorRanges:
        nActColorRange = GetColorRangeIndexByMouse(P);
        break;
    case GvPlaceBelowXLeft:
    case GvPlaceBelowXRight:
        if (bChangeableVisibleMinMax)
            nMouseMode = Right || ShiftLeft ? GvModeShiftX : nMousePlace == 3 ? GvModeVisMinX : GvModeVisMaxX;
        break;
    case GvPlaceLeftOfYUpper:
    case GvPlaceLeftOfYLower:
        if (bChangeableVisibleMinMax)
            nMouseMode = Right || ShiftLeft ? GvModeShiftY : nMousePlace == 5 ? GvModeVisMaxY : GvModeVisMinY;
        break;
    default:
        break;
    }
}

void TCustomGraphViewer::OnMouseMove(const QPointF &P)
{
    if (!IsValidGraph(nActGraph))
        return;
    DefineMousePlace(P);
    // Both differences are taken in axis units with the range as it is now, before any branch
    // changes it. They are measured from nMousePos, so each branch that consumes them moves
    // nMousePos on.
    const double dx = ValueX(P.x()) - ValueX(nMousePos.x());
    const double dy = ValueY(P.y()) - ValueY(nMousePos.y());
    nMouseState = dx != 0 || dy != 0 ? 1 : 0;
    if (nMouseState == 0)
        return;
    const auto FollowY = [&] {
        // Must run after the X range has changed, as a fitted limit is searched in the new window.
        // A limit that is not fitted follows the mouse.
        dVisMinY = bGraphFittingToMinY ? GetAllGraphsLocalMinY(dVisMinX, dVisMaxX) : dVisMinY - dy;
        dVisMaxY = bGraphFittingToMaxY ? GetAllGraphsLocalMaxY(dVisMinX, dVisMaxX) : dVisMaxY - dy;
    };
    const bool StripeShown =
        bVisibleStripes && IsValidStripe(nActStripe) && arrStripes[size_t(nActStripe)].bVisible;
    if (nMousePlace == GvPlacePlot) {
        if (nMouseMode == GvModeCursor)
            MoveActiveCursorToPixel(P.x());
        else if (nMouseMode >= GvModeStripeMove && nMouseMode <= GvModeStripeBottom) {
            const bool Usable = StripeShown && (!bLockedStripesWidth || nMouseMode == GvModeStripeMove);
            if (Usable && arrStripes[size_t(nActStripe)].nOrientation == 0) {
                // The stripe moves by the distance between two snapped cursor positions, not by
                // the raw mouse movement. With break points 10 apart, a small drag that leaves the
                // cursor on its point gives a difference of 0 and MoveStripe does nothing.
                const double Old = IsValidCursor(nActCursor) ? CursorArr[size_t(nActCursor)].dX : ValueX(nMousePos.x());
                MoveActiveCursorToPixel(P.x());
                const double New = IsValidCursor(nActCursor) ? CursorArr[size_t(nActCursor)].dX : ValueX(P.x());
                MoveStripe(nActStripe, nMouseMode, New - Old);
            } else if (Usable) {
                MoveActiveCursorToPixel(P.x());
                const QPointF Before = nMousePos;
                // Set before the call because MoveStripe reads nMousePos when a top or bottom edge
                // is dragged. The old position is kept aside for the distance.
                nMousePos = P;
                MoveStripe(nActStripe, nMouseMode, P.y() - Before.y());
            }
            nMousePos = P;
        } else if (nMouseMode == GvModePan && bChangeableVisibleMinMax) {
            nMousePos = P;
            // The cursor is placed while the old range still holds; after the range has moved, the
            // same pixel would mean another value.
            MoveActiveCursorToPixel(P.x());
            dVisMinX -= dx;
            dVisMaxX -= dx;
            FollowY();
            SynchronizeGraphs(dx, dy);
            if (StripeShown)
                MoveStripe(nActStripe, GvModePan, dx);
        } else if (nMouseMode == GvModeZoomBox) {
            nMousePos = P;
            const double x = ValueX(P.x()), y = ValueY(P.y());
            // Each branch leaves the minimum no higher than the maximum, in whichever direction
            // the mouse goes, so OnMouseUp can take the box over without sorting it.
            if (x > dZoomMinX)
                dZoomMaxX = x;
            else if (x < dZoomMinX)
                dZoomMinX = x;
            if (y < dZoomMaxY)
                dZoomMinY = y;
            else if (y > dZoomMaxY)
                dZoomMaxY = y;
        }
    } else if (nMousePlace == GvPlaceColorRanges) {
        nMousePos = P;
    } else if ((nMousePlace == 3 || nMousePlace == 4) && bChangeableVisibleMinMax) {
        nMousePos = P;
        // Mode and place must agree: a drag begun in one half of the axis stops changing its limit
        // once the mouse enters the other half. Shifting both limits works in either.
        if (nMouseMode == GvModeVisMinX && nMousePlace == 3)
            dVisMinX -= dx;
        else if (nMouseMode == GvModeVisMaxX && nMousePlace == 4)
            dVisMaxX -= dx;
        else if (nMouseMode == GvModeShiftX) {
            dVisMinX -= dx;
            dVisMaxX -= dx;
        }
        if (nMouseMode == GvModeVisMinX || nMouseMode == GvModeVisMaxX || nMouseMode == GvModeShiftX)
            FollowY();
    } else if (nMousePlace == 5 && bChangeableVisibleMinMax && !bGraphFittingToMaxY) {
        nMousePos = P;
        if (nMouseMode == GvModeVisMaxY || nMouseMode == GvModeShiftY)
            dVisMaxY -= dy;
        if (nMouseMode == GvModeShiftY)
            dVisMinY -= dy;
    } else if (nMousePlace == 6 && bChangeableVisibleMinMax && !bGraphFittingToMinY) {
        nMousePos = P;
        if (nMouseMode == GvModeVisMinY || nMouseMode == GvModeShiftY)
            dVisMinY -= dy;
        if (nMouseMode == GvModeShiftY)
            dVisMaxY -= dy;
    }
}

void TCustomGraphViewer::OnMouseUp()
{
    if (nMouseMode == GvModeZoomBox) {
        // A click without a drag would zoom into a box of no size.
        const double W = std::abs(PixelX(dZoomMaxX) - PixelX(dZoomMinX));
        const double H = std::abs(PixelY(dZoomMaxY) - PixelY(dZoomMinY));
        if (W >= 3 && H >= 3) {
            // Fitting is switched off, since otherwise the next move of the X range would replace
            // the Y limits just chosen.
            bGraphFittingToMinY = bGraphFittingToMaxY = false;
            dVisMinX = dZoomMinX;
            dVisMaxX = dZoomMaxX;
            dVisMinY = dZoomMinY;
            dVisMaxY = dZoomMaxY;
        }
    }
    // Ending the mode here keeps later moves without a button from continuing the drag, and a
    // double click is only accepted in this state.
    nMouseMode = GvModeNone;
}

void TCustomGraphViewer::OnMouseWheel(double Center, bool Up)
{
    if (nMousePlace != GvPlacePlot || !bChangeableVisibleMinMax || !IsValidGraph(nActGraph))
        return;
    const size_t n = GraphArr[size_t(nActGraph)].Points.size();
    // Without points there is nothing to step by.
    if (n == 0)
        return;
    nMouseMode = GvModeWheel;
    // Each side moves by its distance from Center divided by the number of points, so Center keeps
    // its relative place. For a range of 0 to 100, 50 points and Center at 20, zooming in moves
    // the edges by 0.4 and 1.6 to 0.4 and 98.4, and 20 stays a fifth of the way along.
    const double a = std::abs(Center - dVisMinX) / double(n), b = std::abs(dVisMaxX - Center) / double(n);
    dVisMinX += Up ? a : -a;
    dVisMaxX += Up ? -b : b;
}

void TCustomGraphViewer::OnMouseDblClick()
{
    if (nMousePlace != GvPlacePlot || nMouseMode != GvModeNone)
        return;
    // The extents below are taken from unshifted values, so the shifts must go for the graphs to
    // fill the view that results.
    RestoreSynchronizedGraphs();
    dVisMinX = GetAllGraphsMinX();
    dVisMaxX = GetAllGraphsMaxX();
    dVisMinY = GetAllGraphsMinY();
    dVisMaxY = GetAllGraphsMaxY();
}

void TCustomGraphViewer::OnKeyDown(uint16_t Key)
{
    const int32_t Step = Key == 37 ? -1 : Key == 39 ? 1 : 0;
    if (Step == 0 || !IsValidGraph(nActGraph) || !IsValidCursor(nActCursor))
        return;
    const int32_t n = int32_t(GraphArr[size_t(nActGraph)].Points.size());
    if (n == 0)
        return;
    // A cursor that is on no point has index -1, so either key brings it to the first point. At
    // the ends of the graph it stays where it is.
    SetCursorPosByIndex(nActCursor, std::clamp(GetCursorPosIndex(nActCursor) + Step, 0, n - 1));
}

int32_t TCustomGraphViewer::MouseCursorShape(const QPointF &P) const
{
    switch (nMousePlace) {
    case GvPlaceColorRanges:
        return -1;
    case GvPlaceBelowXLeft:
    case GvPlaceBelowXRight:
        return bChangeableVisibleMinMax ? (nMouseMode == GvModeShiftX ? Qt::OpenHandCursor : Qt::SizeHorCursor) : -1;
    case GvPlaceLeftOfYUpper:
    case GvPlaceLeftOfYLower:
        return bChangeableVisibleMinMax ? (nMouseMode == GvModeShiftY ? Qt::OpenHandCursor : Qt::SizeVerCursor) : -1;
    case GvPlacePlot:
        break;
    default:
        return Qt::ArrowCursor;
    }
    if ((bGraphDragging || nMouseMode == GvModePan) && bChangeableVisibleMinMax)
        return Qt::OpenHandCursor;
    // The stripe under the mouse decides the shape. When no stripe is hit the index is -1, and -1
    // also stands for no particular shape in the result.
    switch (DefineMouseMode(P, GetStripeIndexByMouse(P))) {
    case GvModeStripeMove:
        return Qt::OpenHandCursor;
    case GvModeStripeLeft:
    case GvModeStripeRight:
        return bLockedStripesWidth ? -1 : int32_t(Qt::SplitHCursor);
    case GvModeStripeTop:
    case GvModeStripeBottom:
        return Qt::SplitVCursor;
    default:
        return -1;
    }
}

void TCustomGraphViewer::UpdateViewer(bool UpdateCursor)
{
    if (UpdateCursor && !GraphArr.empty())
        if (const int32_t k = GetCursorPosIndex(nActCursor); k != -1)
            SetCursorPosByIndex(nActCursor, k);
    RepaintView();
}

int32_t TCustomGraphViewer::Height3D() const
{
    return int32_t(std::nearbyint(nChart3DPercent * PlotRect.height() / 100.0));
}

std::function<bool()> GraphViewerConfigApplyingHook;

void TCustomGraphViewer::RepaintView() const
{
    // While the hook returns true no repaint is requested, so a caller changing many settings can
    // hold the view back and has to repaint afterwards.
    if (GraphViewerConfigApplyingHook && GraphViewerConfigApplyingHook())
        return;
    // The pointer turns null when the view is destroyed, so this does nothing then. The method is
    // looked up by name at run time, and a renamed one would not be noticed by the compiler. The
    // direct connection runs it before this returns.
    if (View)
        QMetaObject::invokeMethod(View.data(), "UpdateFromViewer", Qt::DirectConnection);
}

// ---------------------------------------------------------------------------
// Decimation.

std::vector<QPointF> GraphDecimate(const TViewerPointArr &Points, double VisMinX, double VisMaxX, int32_t Columns)
{
    std::vector<QPointF> Out;
    Columns = std::max(Columns, 1);
    const double Span = VisMaxX - VisMinX;
    // Without a usable range every point is its own column.
    const bool Binned = std::isfinite(Span) && Span > 0;
    const double Scale = Binned ? Columns / Span : 0;
    // A range so narrow that its columns per unit overflow: the point's share
    // of the range is taken first, so its start is column 0, not 0 * inf.
    const bool Narrow = !std::isfinite(Scale);
    // A column yields at most four points, and the columns left and right of the range add eight
    // more. Skipped points only make the result shorter.
    Out.reserve(size_t(std::min<size_t>(Points.size(), size_t(Columns) * 4 + 8)));
    int64_t Col = INT64_MIN;
    size_t First = 0, Lo = 0, Hi = 0, Last = 0;
    bool Open = false;
    const auto At = [&](size_t k) { return QPointF(Points[k].dX - Points[k].dShiftX, Points[k].dY - Points[k].dShiftY); };
    const auto Flush = [&] {
        if (!Open)
            return;
        Out.push_back(At(First));
        // The points of a column go out in their original order and none twice. For points 4 to 9
        // with the highest at 5 and the lowest at 7, the result is 4, 5, 7, 9, which keeps the
        // peaks and joins up with the neighbouring columns.
        const size_t A = std::min(Lo, Hi), B = std::max(Lo, Hi);
        if (A != First)
            Out.push_back(At(A));
        if (B != A && B != First)
            Out.push_back(At(B));
        if (Last != B && Last != First)
            Out.push_back(At(Last));
        Open = false;
    };
    for (size_t k = 0; k < Points.size(); ++k) {
        const double X = Points[k].dX - Points[k].dShiftX, Y = Points[k].dY - Points[k].dShiftY;
        // Values that are not finite are dropped, as one of them could neither be put in a column
        // nor compared; the points around the gap become neighbours.
        if (!std::isfinite(X) || !std::isfinite(Y))
            continue;
        int64_t C;
        if (!Binned)
            C = int64_t(k);
        else {
            // Points left and right of the range share one column each; in
            // the range truncation is the floor, without a library call.
            const double F = Narrow ? (X - VisMinX) / Span * Columns : (X - VisMinX) * Scale;
            // The limits are tested before the conversion, because a double too large for int64_t
            // must not be cast. For a range of 0 to 1000 in 500 columns, X = 333 gives 166.5 and
            // so column 166. Keeping the outer points lets lines run on to the edges of the plot.
            C = F < 0 ? -1 : F >= Columns ? Columns : int64_t(F);
        }
        // A new column closes the one before. Only neighbouring points are gathered, so a line
        // that turns back opens the same column again and the order of the points is kept.
        if (C != Col || !Open) {
            Flush();
            Col = C;
            First = Lo = Hi = Last = k;
            Open = true;
            continue;
        }
        if (Y < Points[Lo].dY - Points[Lo].dShiftY)
            Lo = k;
        if (Y > Points[Hi].dY - Points[Hi].dShiftY)
            Hi = k;
        Last = k;
    }
    // The last column has no successor to close it. With nothing open this adds nothing.
    Flush();
    return Out;
}

std::vector<QPointF> GraphDecimateForPlot(const TViewerPointArr &Points, double VisMinX, double VisMaxX,
                                          double PlotLeft, double PlotWidth)
{
    const double Span = VisMaxX - VisMinX;
    // Without a usable plot or range the columns cannot be matched to pixels. The negated
    // comparisons catch values that are not numbers too, and the upper limit keeps the column
    // count from overflowing its type.
    if (!(PlotWidth >= 1 && PlotWidth <= 16384) || !(std::abs(PlotLeft) <= 16384) || !std::isfinite(Span) ||
        Span <= 0)
        return GraphDecimate(Points, VisMinX, VisMaxX, PlotWidth > 16384 ? 16384 : 1);
    // The columns widened to the whole pixels the plot touches.
    const double First = std::floor(PlotLeft), Last = std::ceil(PlotLeft + PlotWidth);
    // Widening the range by the same pixels keeps a column exactly one pixel wide. A plot at 50.5
    // and 400 wide covers pixels 50 to 451; with a span of 800, a pixel is 2 units, the range
    // grows by 1 at each end, and 802 units fall into 401 columns.
    const double PerPixel = Span / PlotWidth;
    return GraphDecimate(Points, VisMinX + (First - PlotLeft) * PerPixel, VisMinX + (Last - PlotLeft) * PerPixel,
                         int32_t(Last - First));
}
