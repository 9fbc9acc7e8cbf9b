// A noisy curve of 1M points in a 1024 x 600 graph viewer, offscreen: put
// and redraw, and redraw after a pan; beside a bare chart fed the same
// points (replace and render), the baseline. The decimation of the curve to
// its pixel columns beside a plain pass over the same points (lowest and
// highest Y). Run with QT_QPA_PLATFORM=offscreen.
#include "BenchApplication.h"
#include "graphs/CustomGraphViewer_L.h"
#include "graphs/CustomGraphViewer_View.h"

#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

namespace {

constexpr int32_t kPoints = 1000000;
constexpr int32_t kWidth = 1024, kHeight = 600;

void StartGui()
{
    static const bool Started = [] {
        BenchApplication();
        GraphViewerInit();
        return true;
    }();
    (void)Started;
}

const TViewerPointArr &Curve()
{
    static const TViewerPointArr P = [] {
        TViewerPointArr R(kPoints);
        std::mt19937 Rng(7);
        std::normal_distribution<double> Noise(0, 1);
        for (int32_t i = 0; i < kPoints; ++i) {
            R[size_t(i)].dX = R[size_t(i)].dClbrX = i * 0.001;
            R[size_t(i)].dY = std::sin(i * 1e-5) * 20 + Noise(Rng);
        }
        return R;
    }();
    return P;
}

// One graph viewer in a window of its own.
struct TViewerWindow {
    int32_t Handle = GraphViewerAlloc();
    std::unique_ptr<QWidget> Form = std::make_unique<QWidget>();
    TViewerWindow()
    {
        Form->resize(kWidth, kHeight);
        GraphViewerGet(Handle)->SetDefaultViewerParameters();
        GraphViewerOpenForm(Handle, Form.get(), nullptr);
        Form->show();
        QApplication::processEvents();
    }
    ~TViewerWindow() { GraphViewerClose(Handle); }
    // The owner's points, handed over to the viewer.
    static TSpcToGraphPrm Points()
    {
        TSpcToGraphPrm P;
        P.PointsArr = Curve();
        P.nAddMode = 1;
        P.Color = 0x0000FF;
        return P;
    }
    void Put(TSpcToGraphPrm &&P) { GraphViewerPutSpc(Handle, std::move(P)); }
};

void Render(QWidget *W, QImage &Into)
{
    QPainter P(&Into);
    W->render(&P);
}

void BM_GraphViewerPutRedraw(benchmark::State &State)
{
    StartGui();
    TViewerWindow W;
    W.Put(TViewerWindow::Points());
    QImage Into(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : State) {
        // Building the owner's points is not the viewer's work.
        State.PauseTiming();
        TSpcToGraphPrm P = TViewerWindow::Points();
        State.ResumeTiming();
        W.Put(std::move(P));
        Render(GraphViewerGetChartView(W.Handle), Into);
    }
    State.SetItemsProcessed(State.iterations() * kPoints);
}
BENCHMARK(BM_GraphViewerPutRedraw)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GraphViewerPanRedraw(benchmark::State &State)
{
    StartGui();
    TViewerWindow W;
    W.Put(TViewerWindow::Points());
    QImage Into(kWidth, kHeight, QImage::Format_RGB32);
    TCustomGraphViewer *V = GraphViewerGet(W.Handle);
    double Shift = 1;
    for (auto _ : State) {
        V->dVisMinX += Shift;
        V->dVisMaxX += Shift;
        Shift = -Shift;
        V->RepaintView();
        Render(GraphViewerGetChartView(W.Handle), Into);
    }
    State.SetItemsProcessed(State.iterations() * kPoints);
}
BENCHMARK(BM_GraphViewerPanRedraw)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: a chart of the same size given every point.
void BM_BareChartReplaceRender(benchmark::State &State)
{
    StartGui();
    QList<QPointF> Pts;
    Pts.reserve(kPoints);
    for (const TViewerPoint &P : Curve())
        Pts << QPointF(P.dX, P.dY);
    auto *Chart = new QChart;
    auto *Line = new QLineSeries;
    Chart->addSeries(Line);
    auto *X = new QValueAxis, *Y = new QValueAxis;
    Chart->addAxis(X, Qt::AlignBottom);
    Chart->addAxis(Y, Qt::AlignLeft);
    Line->attachAxis(X);
    Line->attachAxis(Y);
    X->setRange(0, kPoints * 0.001);
    Y->setRange(-25, 25);
    QChartView View(Chart);
    View.resize(kWidth, kHeight);
    View.show();
    QApplication::processEvents();
    QImage Into(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : State) {
        Line->replace(Pts);
        Render(&View, Into);
    }
    State.SetItemsProcessed(State.iterations() * kPoints);
}
BENCHMARK(BM_BareChartReplaceRender)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_GraphDecimate(benchmark::State &State)
{
    const TViewerPointArr &P = Curve();
    for (auto _ : State)
        benchmark::DoNotOptimize(GraphDecimate(P, 0, kPoints * 0.001, 1000));
    State.SetBytesProcessed(State.iterations() * int64_t(P.size()) * int64_t(sizeof(TViewerPoint)));
}
BENCHMARK(BM_GraphDecimate)->Unit(benchmark::kMillisecond);

// A plain pass over the same points: their lowest and highest Y.
void BM_PlainPassMinMax(benchmark::State &State)
{
    const TViewerPointArr &P = Curve();
    for (auto _ : State) {
        double Lo = HUGE_VAL, Hi = -HUGE_VAL;
        for (const TViewerPoint &Q : P) {
            Lo = std::min(Lo, Q.dY);
            Hi = std::max(Hi, Q.dY);
        }
        benchmark::DoNotOptimize(Lo);
        benchmark::DoNotOptimize(Hi);
    }
    State.SetBytesProcessed(State.iterations() * int64_t(P.size()) * int64_t(sizeof(TViewerPoint)));
}
BENCHMARK(BM_PlainPassMinMax)->Unit(benchmark::kMillisecond);

} // namespace
