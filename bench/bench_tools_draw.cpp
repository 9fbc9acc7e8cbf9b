// Drawing the tools of an image: one ImgToolsDrawAll of 1000 lines with their
// numbers and length labels (the sum off) on a 2048 x 2048 RGB32 back
// buffer, against QPainter drawing the same segments, octagons (the handle
// marks), boxes and texts on it in the same run. A drag repaints per mouse
// move, so the counter "ToolsPerPainter" should stay at most 3.
#include "BenchApplication.h"
#include "core/Array_L.h"
#include "core/CoreInit.h"
#include "imagebuffer/Canvas_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "toolkinds/ToolKindsInit.h"
#include "tools/ImgTool_L.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPolygon>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>

namespace {

constexpr int32_t kSide = 2048;
constexpr int32_t kLines = 1000;

struct TDrawBench {
    tImgBuff Buff;
    TBitmap Bmp;
    std::vector<std::pair<QPoint, QPoint>> Segs;

    TDrawBench()
    {
        static const bool Started = [] {
            BenchApplication(); // texts need fonts
            CoreInit();
            ImgToolModelInit();
            ToolKindsInit();
            return true;
        }();
        (void)Started;
        Buff.NameBuff = QStringLiteral("BENCHDRAW");
        Buff.BufferServerID = -1;
        Buff.WindowServerID = -1;
        Buff.ToolLegendViewProps.bIsPaintToolLegend = true;
        Buff.ToolLegendViewProps.bIsPaintToolLen = true;
        Buff.ToolLegendViewProps.bIsPaintToolSum = false;
        tImg &I = Buff.ImgArr.emplace_back();
        ArrCreate(I.hImgZ, kSide, kSide, 1, itByte);
        I.OprHdrImg.ColorToolTypes.fill(0x00FF00);
        I.OprHdrImg.LabelVisible.fill(-1);
        std::mt19937 Rng(7);
        std::uniform_int_distribution<int32_t> U(10, kSide - 10);
        for (int32_t i = 0; i < kLines; ++i) {
            const int32_t T = ImgToolCreate(&Buff, 0, ttLine, -1);
            TToolImg &R = *ImgToolGet(&Buff, 0, T);
            const QPoint A(U(Rng), U(Rng)), B(U(Rng), U(Rng));
            R.DblCoord = {{double(A.x()), double(A.y())}, {double(B.x()), double(B.y())}, {double(B.x()), double(B.y())}};
            R.Visible = 1;
            Segs.emplace_back(A, B);
        }
        Bmp.SetSize(kSide, kSide);
    }
    ~TDrawBench() { ArrFree(Buff.ImgArr[0].hImgZ); }

    double Tools()
    {
        const auto T0 = std::chrono::steady_clock::now();
        ImgToolsDrawAll(&Buff, 0, 0, 0, 1.0, &Bmp.Canvas(), true, false, false, false);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - T0).count();
    }

    // What a line shows, drawn straight with QPainter: the segment, two end
    // ticks, an octagon, a label box and its text.
    double Painter()
    {
        QImage &Img = Bmp.Image();
        const auto T0 = std::chrono::steady_clock::now();
        QPainter P(&Img);
        P.setPen(QColor(0, 255, 0));
        int32_t N = 0;
        for (const auto &[A, B] : Segs) {
            P.drawLine(A, B);
            P.drawLine(A + QPoint(0, -7), A + QPoint(0, 7));
            P.drawLine(B + QPoint(0, -7), B + QPoint(0, 7));
            QPolygon Oct;
            for (int k = 0; k < 8; ++k)
                Oct << A + QPoint(int(std::lround(4 * std::cos(k * M_PI / 4))), int(std::lround(4 * std::sin(k * M_PI / 4))));
            P.drawPolygon(Oct);
            const QRect Box(B + QPoint(4, 4), QSize(80, 16));
            P.fillRect(Box, Qt::black);
            P.drawRect(Box);
            P.drawText(Box, Qt::AlignCenter, QStringLiteral("Len=%1 px").arg(++N));
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - T0).count();
    }
};

void BM_ToolsDrawLines(benchmark::State &State)
{
    TDrawBench B;
    double Tools = 0, Painter = 0;
    for (auto _ : State) {
        Painter += B.Painter();
        const double S = B.Tools();
        Tools += S;
        State.SetIterationTime(S);
    }
    State.counters["ToolsPerPainter"] = Painter > 0 ? Tools / Painter : 0;
    State.SetItemsProcessed(State.iterations() * kLines);
}
BENCHMARK(BM_ToolsDrawLines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
