#include "graphs/CustomGraphViewer_View.h"

#include "graphs/CustomGraphViewer_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/PalBitmap_L.h"

#include <QtCharts/QAreaSeries>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

uint32_t ShiftOf(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Mods)
{
    uint32_t S = 0;
    if (Mods & Qt::ShiftModifier)
        S |= GvShift;
    if (Mods & Qt::ControlModifier)
        S |= GvCtrl;
    if (Buttons & Qt::LeftButton)
        S |= GvLeft;
    if (Buttons & Qt::RightButton)
        S |= GvRight;
    if (Buttons & Qt::MiddleButton)
        S |= GvMiddle;
    return S;
}

} // namespace

TGraphChartView::TGraphChartView(int32_t iWnd, QWidget *Parent) : QChartView(new QChart, Parent), FWnd(iWnd)
{
    setObjectName(QStringLiteral("GraphChartView"));
    setMouseTracking(true);
    setRenderHint(QPainter::Antialiasing, false);
    chart()->legend()->hide();
    chart()->setMargins(QMargins(5, 5, 5, 5));
    auto *X = new QValueAxis(chart());
    auto *Y = new QValueAxis(chart());
    X->setObjectName(QStringLiteral("AxisX"));
    Y->setObjectName(QStringLiteral("AxisY"));
    chart()->addAxis(X, Qt::AlignBottom);
    chart()->addAxis(Y, Qt::AlignLeft);
}

void TGraphChartView::UpdateFromViewer()
{
    const TCustomGraphViewer *V = GraphViewerGet(FWnd);
    if (!V)
        return;
    QChart *C = chart();
    C->removeAllSeries();
    QValueAxis *AX = qobject_cast<QValueAxis *>(C->axes(Qt::Horizontal).value(0));
    QValueAxis *AY = qobject_cast<QValueAxis *>(C->axes(Qt::Vertical).value(0));
    for (const TViewerGraph &G : V->GraphArr) {
        if (!G.bVisible)
            continue;
        auto *Line = new QLineSeries;
        QList<QPointF> Pts;
        Pts.reserve(qsizetype(G.Points.size()));
        for (const TViewerPoint &P : G.Points)
            Pts << QPointF(P.dX, P.dY);
        Line->replace(Pts);
        Line->setName(G.stName);
        QAbstractSeries *S = Line;
        // Bars and areas are filled down to zero.
        if (G.nStyle == 1 || G.nStyle == 3) {
            auto *Area = new QAreaSeries(Line);
            // The chart deletes the series it holds, not an area's edge.
            Line->setParent(Area);
            Area->setColor(TColorToQColor(G.clColor));
            Area->setBorderColor(TColorToQColor(G.clColor));
            Area->setName(G.stName);
            S = Area;
        } else
            Line->setColor(TColorToQColor(G.clColor));
        C->addSeries(S);
        S->attachAxis(AX);
        S->attachAxis(AY);
    }
    if (V->GraphArr.empty()) {
        AX->setRange(0, 0);
        AY->setRange(0, 0);
    } else {
        // An empty span (one point, or a flat graph such as the histogram of
        // a ramp) draws nothing: it is opened around its value.
        const auto Span = [](QValueAxis *A, double Lo, double Hi) {
            if (!(Hi > Lo)) {
                const double Pad = std::max(std::abs(Hi) * 0.1, 0.5);
                Lo -= Pad;
                Hi += Pad;
            }
            A->setRange(Lo, Hi);
        };
        Span(AX, V->dVisMinX, V->dVisMaxX);
        Span(AY, V->dVisMinY, V->dVisMaxY);
    }
    AX->setTitleText(V->stUnitX);
    AY->setTitleText(V->stUnitY);
    AX->setLabelFormat(QStringLiteral("%.") + QString::number(V->nPrecisionAxisX) + QStringLiteral("f"));
    AY->setLabelFormat(QStringLiteral("%.") + QString::number(V->nPrecisionAxisY) + QStringLiteral("f"));
    C->setTitle(V->bVisibleTitle ? V->stCaption : QString());
    SyncPlotRect();
    viewport()->update();
}

void TGraphChartView::SyncPlotRect()
{
    if (TCustomGraphViewer *V = GraphViewerGet(FWnd)) {
        const QRectF Scene = chart()->mapToScene(chart()->plotArea()).boundingRect();
        V->PlotRect = QRectF(mapFromScene(Scene.topLeft()), mapFromScene(Scene.bottomRight()));
    }
}

void TGraphChartView::drawForeground(QPainter *Painter, const QRectF &Rect)
{
    QChartView::drawForeground(Painter, Rect);
    const TCustomGraphViewer *V = GraphViewerGet(FWnd);
    if (!V || !V->bVisibleStripes || !V->IsValidGraph(V->nActGraph))
        return;
    Painter->save();
    // The painter draws in scene coordinates, the viewer works in view pixels.
    Painter->resetTransform();
    const auto Draw = [&](int32_t s) {
        const TViewerStripe &S = V->arrStripes[size_t(s)];
        if (!S.bVisible)
            return;
        const QRectF R = V->GetStripeVisibleRect(s);
        const QColor Border = s == V->nActStripe ? QColor(Qt::black) : QColor(0x80, 0x80, 0x80);
        // The palette across the band, 30 % transparent.
        QImage Bar(qMax(1, int(R.width())), qMax(1, int(R.height())), QImage::Format_RGB32);
        TCanvas Canvas(&Bar);
        PalDrawBar(S.Palette, TRect{0, 0, Bar.width(), Bar.height()}, Canvas, S.nOrientation == 0 ? 0 : 1);
        Painter->setOpacity(0.7);
        Painter->drawImage(R, Bar);
        Painter->setOpacity(1);
        Painter->setPen(Border);
        Painter->setBrush(Qt::NoBrush);
        Painter->drawRect(R);
        if (S.nOrientation == 0) {
            QPen Dash(Border);
            Dash.setStyle(Qt::DashLine);
            Painter->setPen(Dash);
            const double X = R.left() + R.width() / 2;
            Painter->drawLine(QPointF(X, R.top()), QPointF(X, R.bottom()));
        }
    };
    for (int32_t s = 0; s < int32_t(V->arrStripes.size()); ++s)
        if (s != V->nActStripe)
            Draw(s);
    if (V->IsValidStripe(V->nActStripe))
        Draw(V->nActStripe);
    Painter->restore();
}

void TGraphChartView::resizeEvent(QResizeEvent *Event)
{
    QChartView::resizeEvent(Event);
    SyncPlotRect();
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
