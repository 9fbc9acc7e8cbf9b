#include "graphs/CustomGraphViewer_View.h"

#include "graphs/CustomGraphViewer_L.h"
#include "imagebuffer/Canvas_L.h"

#include <QtCharts/QAreaSeries>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QScatterSeries>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QGraphicsLayout>
#include <QtWidgets/QGraphicsSimpleTextItem>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

uint32_t ShiftOf(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Mods)
{
    uint32_t S = 0;
    if (Mods & Qt::ShiftModifier)
        S |= GvShift;
    if (Mods & Qt::AltModifier)
        S |= GvAlt;
    if (Mods & Qt::ControlModifier)
        S |= GvCtrl;
    if (Mods & Qt::MetaModifier)
        S |= GvMeta;
    if (Buttons & Qt::LeftButton)
        S |= GvLeft;
    if (Buttons & Qt::RightButton)
        S |= GvRight;
    if (Buttons & Qt::MiddleButton)
        S |= GvMiddle;
    return S;
}

// Pie slices beyond this many would be thinner than a pixel on a pie of
// any size a window holds (and each costs the chart a drawn item).
constexpr size_t kMaxSlices = 1024;

bool Finite(const TViewerPoint &P) { return std::isfinite(P.dX - P.dShiftX) && std::isfinite(P.dY - P.dShiftY); }
QPointF Plotted(const TViewerPoint &P) { return QPointF(P.dX - P.dShiftX, P.dY - P.dShiftY); }

// Half the width of a bar: 0.4 of the smallest step between points.
double BarHalf(const TViewerPointArr &Pts, bool AlongY)
{
    double Step = HUGE_VAL;
    for (size_t k = 1; k < Pts.size(); ++k) {
        const double D = std::abs(AlongY ? Pts[k].dY - Pts[k - 1].dY : Pts[k].dX - Pts[k - 1].dX);
        if (D > 0 && std::isfinite(D))
            Step = std::min(Step, D);
    }
    return std::isfinite(Step) ? Step * 0.4 : 0.4;
}

// Each value held until the next point's X.
QList<QPointF> Stairs(const std::vector<QPointF> &D)
{
    QList<QPointF> R;
    R.reserve(qsizetype(D.size() * 2));
    for (size_t k = 0; k < D.size(); ++k) {
        if (k > 0)
            R << QPointF(D[k].x(), D[k - 1].y());
        R << D[k];
    }
    return R;
}

// Where the colours of a graph's points change along [Lo, Hi] of the axis
// of the points, as gradient stops (fractions from Lo; from Hi for Y, which
// runs downwards on screen). A point's colour reaches halfway to its
// neighbours, or Half either side of it (a bar's own width).
QGradientStops PointColorStops(const TViewerGraph &G, bool Horiz, double Half, double Lo, double Hi)
{
    std::vector<std::pair<double, QColor>> Pts;
    for (const TViewerPoint &P : G.Points)
        if (Finite(P))
            Pts.emplace_back(Horiz ? Plotted(P).y() : Plotted(P).x(), TColorToQColor(P.Color));
    const double Span = Hi - Lo;
    const auto Frac = [&](double V) {
        const double F = Span > 0 ? (V - Lo) / Span : 0;
        return std::clamp(Horiz ? 1 - F : F, 0.0, 1.0);
    };
    const auto Mid = [&](size_t k) { return (Pts[k - 1].first + Pts[k].first) / 2; };
    QGradientStops Stops;
    for (size_t k0 = 0, k = 1; k <= Pts.size(); ++k) {
        if (k < Pts.size() && Pts[k].second == Pts[k0].second)
            continue;
        const double From = k0 == 0 ? Lo : Half > 0 ? Pts[k0].first - Half : Mid(k0);
        const double To = k == Pts.size() ? Hi : Half > 0 ? Pts[k - 1].first + Half : Mid(k);
        Stops << QGradientStop(Frac(From), Pts[k0].second) << QGradientStop(Frac(To), Pts[k0].second);
        k0 = k;
    }
    std::stable_sort(Stops.begin(), Stops.end(),
                     [](const QGradientStop &A, const QGradientStop &B) { return A.first < B.first; });
    // A gradient keeps one colour per position: a hard edge needs two.
    for (qsizetype k = 1; k < Stops.size(); ++k)
        Stops[k].first = std::min(std::max(Stops[k].first, Stops[k - 1].first + 1e-7), 1.0);
    return Stops;
}

// The fill of bars and areas whose points have their own colours: bands
// across the shape, whose extent the plot maps linearly.
QBrush PointColorFill(const TViewerGraph &G, const QList<QPointF> &Shape, bool Horiz, double Half)
{
    double Lo = HUGE_VAL, Hi = -HUGE_VAL;
    for (const QPointF &P : Shape) {
        Lo = std::min(Lo, Horiz ? P.y() : P.x());
        Hi = std::max(Hi, Horiz ? P.y() : P.x());
    }
    QLinearGradient Grad(0, 0, Horiz ? 0 : 1, Horiz ? 1 : 0);
    Grad.setCoordinateMode(QGradient::ObjectBoundingMode);
    Grad.setStops(PointColorStops(G, Horiz, Half, Lo, Hi));
    return QBrush(Grad);
}

// One series for a graph in its style; nullptr for a style without one.
QAbstractSeries *BuildSeries(const TCustomGraphViewer &V, int32_t i, const QRectF &Plot)
{
    const TViewerGraph &G = V.GraphArr[size_t(i)];
    const QColor Color = TColorToQColor(V.GetGraphDrawColor(i));
    QList<QPointF> Pts;
    switch (G.nStyle) {
    case GvStyleLine:
    case GvStyleFastLine: {
        // A column of pixels shows the extent of all its points.
        const std::vector<QPointF> D = GraphDecimateForPlot(G.Points, V.dVisMinX, V.dVisMaxX, Plot.left(), Plot.width());
        auto *Line = new QLineSeries;
        const QList<QPointF> Path = G.bStairs ? Stairs(D) : QList<QPointF>(D.begin(), D.end());
        Line->replace(Path);
        Line->setColor(Color);
        // The series colours points, not the segments between them, and draws
        // segment by segment: the pen carries the points' colours in bands
        // across the plot, whose left edge is the item's origin.
        if (!G.bSingleColor && !Path.isEmpty() && V.dVisMaxX > V.dVisMinX) {
            QLinearGradient Grad(0, 0, std::max(V.PlotRect.width(), 1.0), 0);
            Grad.setStops(PointColorStops(G, false, 0, V.dVisMinX, V.dVisMaxX));
            QPen Pen = Line->pen();
            Pen.setBrush(QBrush(Grad));
            Line->setPen(Pen);
        }
        return Line;
    }
    case GvStylePoint: {
        auto *Dots = new QScatterSeries;
        Dots->setMarkerSize(6);
        Dots->setBorderColor(Color);
        Dots->setColor(Color);
        Pts.reserve(qsizetype(G.Points.size()));
        for (const TViewerPoint &P : G.Points)
            if (Finite(P))
                Pts << Plotted(P);
        Dots->replace(Pts);
        // A point of its own colour has no border of the graph's.
        if (!G.bSingleColor)
            Dots->setBorderColor(Qt::transparent);
        if (!G.bSingleColor)
            for (qsizetype k = 0, j = 0; k < qsizetype(G.Points.size()); ++k)
                if (Finite(G.Points[size_t(k)]))
                    Dots->setPointConfiguration(int(j++), QXYSeries::PointConfiguration::Color,
                                                TColorToQColor(G.Points[size_t(k)].Color));
        return Dots;
    }
    case GvStyleBar:
    case GvStyleHorizBar:
    case GvStyleArea: {
        auto *Upper = new QLineSeries;
        auto *Lower = new QLineSeries;
        const bool Horiz = G.nStyle == GvStyleHorizBar;
        const double H = G.nStyle == GvStyleArea ? 0 : BarHalf(G.Points, Horiz);
        QList<QPointF> Base;
        for (const TViewerPoint &P : G.Points) {
            if (!Finite(P))
                continue;
            const QPointF Q = Plotted(P);
            if (G.nStyle == GvStyleArea) {
                if (G.bStairs && !Pts.isEmpty())
                    Pts << QPointF(Q.x(), Pts.back().y());
                Pts << Q;
            }
            else if (!Horiz)
                Pts << QPointF(Q.x() - H, 0) << QPointF(Q.x() - H, Q.y()) << QPointF(Q.x() + H, Q.y())
                    << QPointF(Q.x() + H, 0);
            else
                Pts << QPointF(0, Q.y() - H) << QPointF(Q.x(), Q.y() - H) << QPointF(Q.x(), Q.y() + H)
                    << QPointF(0, Q.y() + H);
        }
        // Areas and bars are filled down to zero (horizontal bars to X = 0).
        if (!Pts.isEmpty()) {
            if (Horiz)
                Base << QPointF(0, Pts.front().y()) << QPointF(0, Pts.back().y());
            else
                Base << QPointF(Pts.front().x(), 0) << QPointF(Pts.back().x(), 0);
        }
        Upper->replace(Pts);
        Lower->replace(Base);
        auto *Area = new QAreaSeries(Upper, Lower);
        // The chart deletes the series it holds, not an area's edges.
        Upper->setParent(Area);
        Lower->setParent(Area);
        Area->setColor(Color);
        Area->setBorderColor(Color);
        if (!G.bSingleColor && !Pts.isEmpty()) {
            const QBrush B = PointColorFill(G, Pts, Horiz, G.nStyle == GvStyleArea ? 0 : H);
            Area->setBrush(B);
            Area->setPen(QPen(B, 1));
        }
        return Area;
    }
    case GvStylePie: {
        auto *Pie = new QPieSeries;
        // The points past the last slice share one, so that every slice
        // keeps its true part of the whole.
        double Rest = 0;
        QColor RestColor = Color;
        size_t Left = 0;
        for (const TViewerPoint &P : G.Points) {
            if (!std::isfinite(P.dY))
                continue;
            const QColor C = G.bSingleColor ? Color : TColorToQColor(P.Color);
            if (size_t(Pie->count()) + 1 < kMaxSlices) {
                Pie->append(QString(), std::abs(P.dY))->setColor(C);
            } else {
                Rest += std::abs(P.dY);
                RestColor = ++Left == 1 ? C : Color;
            }
        }
        if (Left > 0)
            Pie->append(QString(), Rest)->setColor(RestColor);
        return Pie;
    }
    default:
        return nullptr;
    }
}

// Moves a built series by (Dx, Dy) in values: a graph standing behind the
// front one in the depth view.
void ShiftSeries(QAbstractSeries *S, double Dx, double Dy)
{
    const auto Move = [Dx, Dy](QXYSeries *XY) {
        if (!XY)
            return;
        QList<QPointF> P = XY->points();
        for (QPointF &Q : P)
            Q += QPointF(Dx, Dy);
        XY->replace(P);
    };
    if (auto *Area = qobject_cast<QAreaSeries *>(S)) {
        Move(Area->upperSeries());
        Move(Area->lowerSeries());
    } else {
        Move(qobject_cast<QXYSeries *>(S));
    }
}

// An axis range Qt can draw: finite, and an empty span opened around its
// value (one point, or a flat graph such as the histogram of a ramp).
void SetSpan(QValueAxis *A, double Lo, double Hi)
{
    if (!std::isfinite(Lo) || !std::isfinite(Hi)) {
        Lo = 0;
        Hi = 1;
    }
    if (!(Hi > Lo)) {
        const double Pad = std::max(std::abs(Hi) * 0.1, 0.5);
        Lo -= Pad;
        Hi += Pad;
    }
    A->setRange(Lo, Hi);
}

} // namespace

TGraphChartView::TGraphChartView(int32_t iWnd, QWidget *Parent) : QChartView(new QChart, Parent), FWnd(iWnd)
{
    setObjectName(QStringLiteral("GraphChartView"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setRenderHint(QPainter::Antialiasing, false);
    // The view paints the background itself, with the stripes that lie under
    // the graphs.
    chart()->setBackgroundVisible(false);
    chart()->setPlotAreaBackgroundVisible(false);
    setBackgroundBrush(Qt::white);
    chart()->legend()->hide();
    chart()->setMargins(QMargins(5, 5, 5, 5));
    auto *X = new QCategoryAxis(chart());
    auto *Y = new QCategoryAxis(chart());
    X->setObjectName(QStringLiteral("AxisX"));
    Y->setObjectName(QStringLiteral("AxisY"));
    for (QCategoryAxis *A : {X, Y}) {
        A->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        QFont F = A->titleFont();
        F.setPointSize(10);
        F.setBold(true);
        A->setTitleFont(F);
    }
    chart()->addAxis(X, Qt::AlignBottom);
    chart()->addAxis(Y, Qt::AlignLeft);
    FFoot = new QGraphicsSimpleTextItem(chart());
}

QString TGraphChartView::FootText() const { return FFoot->text(); }

void TGraphChartView::UpdateFromViewer()
{
    const TCustomGraphViewer *V = GraphViewerGet(FWnd);
    if (!V)
        return;
    QChart *C = chart();
    C->removeAllSeries();
    auto *AX = qobject_cast<QCategoryAxis *>(C->axes(Qt::Horizontal).value(0));
    auto *AY = qobject_cast<QCategoryAxis *>(C->axes(Qt::Vertical).value(0));
    // The plot in the viewport's pixels, fractions kept: lines are decimated
    // to its whole pixel columns.
    const QRectF Plot = viewportTransform().mapRect(chart()->mapToScene(chart()->plotArea()).boundingRect());
    const int32_t n = V->GetNumGraph();
    const double Depth = V->bView3D && n > 1 ? V->Height3D() : 0;
    for (int32_t i = 0; i < n; ++i) {
        const TViewerGraph &G = V->GraphArr[size_t(i)];
        // Graph i of n stands i * depth / n up and to the right, often by part
        // of a pixel: its decimation columns move with it.
        const double Px = Depth * i / n;
        const bool Shifted = Depth > 0 && V->PlotRect.width() > 0 && V->PlotRect.height() > 0;
        QAbstractSeries *S = BuildSeries(*V, i, Plot.translated(Shifted ? Px * Plot.width() / V->PlotRect.width() : 0, 0));
        if (!S)
            continue;
        if (Shifted) {
            ShiftSeries(S, Px * (V->dVisMaxX - V->dVisMinX) / V->PlotRect.width(),
                        Px * (V->dVisMaxY - V->dVisMinY) / V->PlotRect.height());
        }
        S->setName(G.stName);
        S->setProperty("GraphIndex", i);
        C->addSeries(S);
        if (G.nStyle != GvStylePie) {
            S->attachAxis(AX);
            S->attachAxis(AY);
        }
        // Hidden graphs keep their legend entry, to be shown again.
        S->setVisible(G.bVisible || i == V->nActGraph);
    }
    if (V->GraphArr.empty()) {
        AX->setRange(0, 0);
        AY->setRange(0, 0);
    } else {
        SetSpan(AX, V->dVisMinX, V->dVisMaxX);
        SetSpan(AY, V->dVisMinY, V->dVisMaxY);
    }
    AX->setTitleText(V->stUnitX);
    AY->setTitleText(V->stUnitY);
    C->legend()->setVisible(V->bVisibleGraphList && V->GetNumGraph() > 1);
    // A click on a graph's legend entry shows or hides the graph.
    for (QLegendMarker *M : C->legend()->markers()) {
        const int32_t i = M->series()->property("GraphIndex").toInt();
        const bool Shown = V->GraphArr[size_t(i)].bVisible;
        M->setVisible(true);
        M->setLabelBrush(Shown ? QBrush(Qt::black) : QBrush(Qt::gray));
        connect(M, &QLegendMarker::clicked, this, [this, i] {
            TCustomGraphViewer *W = GraphViewerGet(FWnd);
            if (W && W->IsValidGraph(i)) {
                W->GraphArr[size_t(i)].bVisible = !W->GraphArr[size_t(i)].bVisible;
                W->UpdateViewer(false);
            }
        });
    }
    C->setTitle(V->bVisibleTitle && V->IsValidGraph(V->nActGraph) ? V->GraphArr[size_t(V->nActGraph)].stComment
                                                                  : QString());
    FFoot->setText(V->GetViewInfo());
    FFoot->setVisible(FFootVisible);
    const int32_t Foot = FFootVisible ? int32_t(std::ceil(QFontMetricsF(FFoot->font()).height())) + 2 : 0;
    // A zoom or a new precision starts the room for the last label afresh;
    // a pan keeps it, so the plot does not change width as labels pass.
    const std::pair<double, int32_t> Scale{V->dVisMaxX - V->dVisMinX, V->nPrecisionAxisX};
    int32_t Right = C->margins().right();
    if (Scale != FMarginScale) {
        FMarginScale = Scale;
        Right = TCustomGraphViewer::SideMargin;
    }
    C->setMargins(QMargins(TCustomGraphViewer::SideMargin, V->TopMargin(), Right,
                           TCustomGraphViewer::SideMargin + Foot));
    // The plot's place is needed now, not at the next event loop.
    if (QGraphicsLayout *L = C->layout())
        L->activate();
    FFoot->setPos(TCustomGraphViewer::SideMargin, std::max(0.0, C->size().height() - Foot));
    SyncPlotRect();
    UpdateAxes();
    // The last bottom label is centred on its value at the plot's right end:
    // the right margin grows until the label stands whole in the view. It
    // only grows until the next resize or zoom, so a narrower plot whose
    // labels no longer need the room does not flip back and forth. The
    // series follow the new plot's pixel columns.
    const int32_t Fit = std::min(Right + int32_t(std::ceil(LabelOverflow())),
                                 std::max(int32_t(TCustomGraphViewer::SideMargin), viewport()->width() / 4));
    if (Fit > Right && !FFitting) {
        QMargins M = C->margins();
        M.setRight(Fit);
        C->setMargins(M);
        FFitting = true;
        UpdateFromViewer();
        FFitting = false;
        return;
    }
    viewport()->update();
}

double TGraphChartView::LabelOverflow() const
{
    const TCustomGraphViewer *V = GraphViewerGet(FWnd);
    auto *AX = qobject_cast<QCategoryAxis *>(chart()->axes(Qt::Horizontal).value(0));
    const double Span = V ? V->dVisMaxX - V->dVisMinX : 0;
    double Reach = -std::numeric_limits<double>::infinity();
    if (!AX || !(Span > 0) || !std::isfinite(Span) || !(V->PlotRect.width() > 0))
        return 0;
    const QFontMetricsF Metrics(AX->labelsFont());
    for (const QString &T : AX->categoriesLabels()) {
        const double X = V->PlotRect.left() + (AX->endValue(T) - V->dVisMinX) / Span * V->PlotRect.width();
        // A pixel beyond the text: antialiased glyphs reach a little past it.
        Reach = std::max(Reach, X + Metrics.horizontalAdvance(T) / 2 + 1);
    }
    return std::isfinite(Reach) ? Reach - viewport()->width() : 0;
}

void TGraphChartView::UpdateAxes()
{
    const TCustomGraphViewer *V = GraphViewerGet(FWnd);
    if (!V)
        return;
    auto *AX = qobject_cast<QCategoryAxis *>(chart()->axes(Qt::Horizontal).value(0));
    auto *AY = qobject_cast<QCategoryAxis *>(chart()->axes(Qt::Vertical).value(0));
    const auto Fill = [](QCategoryAxis *A, const std::vector<TCustomGraphViewer::TAxisLabel> &L) {
        for (const QString &T : A->categoriesLabels())
            A->remove(T);
        for (const TCustomGraphViewer::TAxisLabel &Label : L)
            A->append(Label.stText, Label.dValue);
    };
    if (V->GraphArr.empty()) {
        Fill(AX, {});
        Fill(AY, {});
        return;
    }
    const QFontMetricsF Metrics(AX->labelsFont());
    Fill(AX, V->GetAxisLabels(true, V->PlotRect.width(), [&](const QString &T) { return Metrics.horizontalAdvance(T); }));
    Fill(AY, V->GetAxisLabels(false, V->PlotRect.height()));
    // Categories widen the axis to their last value; the range is the
    // viewer's.
    SetSpan(AX, V->dVisMinX, V->dVisMaxX);
    SetSpan(AY, V->dVisMinY, V->dVisMaxY);
}

void TGraphChartView::SyncPlotRect()
{
    if (TCustomGraphViewer *V = GraphViewerGet(FWnd)) {
        const QRectF Scene = chart()->mapToScene(chart()->plotArea()).boundingRect();
        V->PlotRect = QRectF(mapFromScene(Scene.topLeft()), mapFromScene(Scene.bottomRight()));
        V->ViewSize = QSizeF(viewport()->size());
    }
}

void TGraphChartView::drawBackground(QPainter *Painter, const QRectF &Rect)
{
    QChartView::drawBackground(Painter, Rect);
    const TCustomGraphViewer *V = GraphViewerGet(FWnd);
    if (!V)
        return;
    Painter->save();
    // The painter draws in scene coordinates, the viewer works in view pixels.
    Painter->resetTransform();
    if (V->bView3D && V->bView3DWalls) {
        const double D = V->Height3D();
        Painter->setPen(QPen(QColor(128, 128, 128), 1));
        Painter->setBrush(Qt::NoBrush);
        Painter->drawRect(V->PlotRect.translated(D, -D));
    }
    V->BeforeDrawGraph(*Painter);
    Painter->restore();
}

void TGraphChartView::drawForeground(QPainter *Painter, const QRectF &Rect)
{
    QChartView::drawForeground(Painter, Rect);
    TCustomGraphViewer *V = GraphViewerGet(FWnd);
    if (!V)
        return;
    SyncPlotRect();
    Painter->save();
    Painter->resetTransform();
    Painter->setFont(font());
    V->AfterDrawGraph(*Painter);
    Painter->restore();
}

void TGraphChartView::resizeEvent(QResizeEvent *Event)
{
    QChartView::resizeEvent(Event);
    QMargins M = chart()->margins();
    M.setRight(TCustomGraphViewer::SideMargin);
    chart()->setMargins(M);
    SyncPlotRect();
    // New pixel columns: the decimation and the labels follow.
    UpdateFromViewer();
}

void TGraphChartView::mousePressEvent(QMouseEvent *Event)
{
    SyncPlotRect();
    GraphViewerRouteMouseDown(FWnd, Event->position(), ShiftOf(Event->button(), Event->modifiers()));
    Event->accept();
}

void TGraphChartView::mouseMoveEvent(QMouseEvent *Event)
{
    GraphViewerRouteMouseMove(FWnd, Event->position());
    if (const TCustomGraphViewer *V = GraphViewerGet(FWnd))
        if (const int32_t Shape = V->MouseCursorShape(Event->position()); Shape >= 0)
            viewport()->setCursor(Qt::CursorShape(Shape));
    Event->accept();
}

void TGraphChartView::mouseReleaseEvent(QMouseEvent *Event)
{
    GraphViewerRouteMouseUp(FWnd);
    Event->accept();
}

void TGraphChartView::mouseDoubleClickEvent(QMouseEvent *Event)
{
    GraphViewerRouteDblClick(FWnd);
    Event->accept();
}

void TGraphChartView::wheelEvent(QWheelEvent *Event)
{
    GraphViewerRouteWheel(FWnd, Event->position(), Event->angleDelta().y() > 0);
    Event->accept();
}

void TGraphChartView::keyPressEvent(QKeyEvent *Event)
{
    // The key codes the owners know: the arrows 37 to 40.
    uint16_t Key = uint16_t(Event->key());
    switch (Event->key()) {
    case Qt::Key_Left:
        Key = 37;
        break;
    case Qt::Key_Up:
        Key = 38;
        break;
    case Qt::Key_Right:
        Key = 39;
        break;
    case Qt::Key_Down:
        Key = 40;
        break;
    default:
        break;
    }
    GraphViewerRouteKeyDown(FWnd, Key, ShiftOf(Qt::NoButton, Event->modifiers()));
    Event->accept();
}

void TGraphChartView::enterEvent(QEnterEvent *Event)
{
    QChartView::enterEvent(Event);
    GraphViewerRouteMouseEnter(FWnd);
}

void TGraphChartView::leaveEvent(QEvent *Event)
{
    QChartView::leaveEvent(Event);
    GraphViewerRouteMouseLeave(FWnd);
}

bool GraphViewerOpenForm(int32_t iWnd, QWidget *Form, QWidget *Parent)
{
    if (!GraphViewerIsValid(iWnd) || GraphViewerHasForm(iWnd) || !Form)
        return false;
    GraphViewerAttachForm(iWnd, Form);
    QWidget *Place = Parent ? Parent : Form;
    auto *View = new TGraphChartView(iWnd, Place);
    if (!Place->layout()) {
        auto *L = new QVBoxLayout(Place);
        L->setContentsMargins(0, 0, 0, 0);
    }
    Place->layout()->addWidget(View);
    GraphViewerGet(iWnd)->View = View;
    View->UpdateFromViewer();
    return true;
}

TGraphChartView *GraphViewerGetChartView(int32_t iWnd)
{
    const TCustomGraphViewer *V = GraphViewerGet(iWnd);
    return V ? qobject_cast<TGraphChartView *>(V->View.data()) : nullptr;
}
