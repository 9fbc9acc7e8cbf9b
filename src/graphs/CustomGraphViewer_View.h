#pragma once
// The chart that draws a graph viewer: one series per graph in its style,
// axis labels computed by the viewer, the viewer's overlays painted under
// and over the series, the readout line under the plot, and the mouse and
// keys passed to the viewer's handle.
#include <QtCharts/QChartView>

#include <cstdint>
#include <utility>

class QGraphicsSimpleTextItem;

class TGraphChartView : public QChartView {
    Q_OBJECT
public:
    TGraphChartView(int32_t iWnd, QWidget *Parent);
    int32_t Handle() const { return FWnd; }
    // The readout line under the plot.
    QString FootText() const;

    // Series, axes and the plot rectangle from the viewer; asked for by name.
    Q_INVOKABLE void UpdateFromViewer();
    // The readout line under the plot (the sub-foot) shown or not.
    void SetFootVisible(bool Visible) { FFootVisible = Visible; }
    bool FootVisible() const { return FFootVisible; }

protected:
    void drawBackground(QPainter *Painter, const QRectF &Rect) override;
    void drawForeground(QPainter *Painter, const QRectF &Rect) override;
    void resizeEvent(QResizeEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;
    void wheelEvent(QWheelEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void enterEvent(QEnterEvent *Event) override;
    void leaveEvent(QEvent *Event) override;

private:
    void SyncPlotRect();
    void UpdateAxes();
    // Pixels the bottom axis' labels reach past the view's right edge;
    // negative when they all stand inside it.
    double LabelOverflow() const;
    int32_t FWnd;
    std::pair<double, int32_t> FMarginScale{0, -1};
    bool FFitting = false;
    QGraphicsSimpleTextItem *FFoot = nullptr;
    bool FFootVisible = true;
};

// Builds the chart of viewer iWnd filling Parent and attaches Form; nothing
// for an invalid handle or one that has a window already.
bool GraphViewerOpenForm(int32_t iWnd, QWidget *Form, QWidget *Parent);
// The chart of a viewer, nullptr when none.
TGraphChartView *GraphViewerGetChartView(int32_t iWnd);
