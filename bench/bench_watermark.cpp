// Fitting the water mark's font: two lines fitted to a stripe of about 400
// pixels at every drawing, against one measurement of the text at the size
// found, in the same run. Goal: counter "FitPerMeasure" at most 12.
#include "BenchApplication.h"
#include "imagebuffer/Canvas_L.h"
#include "toolkinds/ToolKindShared_L.h"
#include "toolkinds/ToolWaterMark_L.h"

#include <QtGui/QImage>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

void BM_WaterMarkFit(benchmark::State &State)
{
    BenchApplication(); // texts need fonts
    QImage Img(16, 16, QImage::Format_RGB32);
    TCanvas C(&Img);
    const QString Text = QStringLiteral("Pictora Viewer\nwater mark");
    double Fit = 0, Measure = 0;
    int32_t Size = 0;
    for (auto _ : State) {
        QSize Last;
        const auto T0 = std::chrono::steady_clock::now();
        Size = ToolWaterMarkFitSize(C, Text, 1400, 400, Last);
        const auto T1 = std::chrono::steady_clock::now();
        ToolSetFontPoints(C, Size);
        benchmark::DoNotOptimize(C.TextBlockSize(Text));
        const auto T2 = std::chrono::steady_clock::now();
        Fit += std::chrono::duration<double>(T1 - T0).count();
        Measure += std::chrono::duration<double>(T2 - T1).count();
        State.SetIterationTime(std::chrono::duration<double>(T1 - T0).count());
    }
    State.counters["FitPerMeasure"] = Measure > 0 ? Fit / Measure : 0;
    State.counters["Size"] = Size;
}
BENCHMARK(BM_WaterMarkFit)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace
