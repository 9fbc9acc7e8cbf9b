// Writing and replace-reading a tools file of 10,000 Polygons of 20 points,
// each against a plain QFile write or read of the same bytes in the same
// iteration; the counters "WritePerPlain" and "ReadPerPlain" are the ratios
// (the goal is at most 8 each).
#include "BenchFolder.h"
#include "BenchToolModel.h"

#include <QtCore/QFile>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

constexpr int32_t kPolygons = 10000;
constexpr int32_t kPoints = 20;

double SecondsSince(std::chrono::steady_clock::time_point T0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - T0).count();
}

// One buffer whose image 0 holds the polygons, and two files in the same bench folder, so tools
// and plain bytes go to the same place.
struct TFileBench {
    tImgBuff Buff;
    QString Path = BenchFolder("toolsfile") + "polygons.tls";
    QString PlainPath = BenchFolder("toolsfile") + "plain.bin";
    TFileBench()
    {
        tImg &I = BenchToolImage(Buff, QStringLiteral("BENCHTLS"), 512, 512, itWord);
        I.OprHdrImg.CurrTypeTool = ttPolygon; // Polygons read back stay visible
        tToolImgArr &L = I.OprHdrImg.ToolImgArr;
        for (int32_t K = 0; K < kPolygons; ++K) {
            TToolImg T;
            ToolRecInit(T);
            T.TypeTool = ttPolygon;
            T.Visible = -1;
            T.Tag = QStringLiteral("p%1").arg(K);
            // Both coordinates wrap at 512 and so stay inside the image: polygon 500, point 19
            // gives x = 633 % 512 = 121 and y = 1519 % 512 = 495.
            for (int32_t P = 0; P < kPoints; ++P)
                T.DblCoord.emplace_back((K + P * 7) % 512, (K * 3 + P) % 512);
            L.emplace_back(T);
        }
    }
    ~TFileBench() { ArrFree(Buff.ImgArr[0].hImgZ); }
};

// The QFile that Work declares is closed as Work returns, so flushing and closing count in the
// time, for the tools file and the plain file alike.
double Timed(const auto &Work)
{
    const auto T0 = std::chrono::steady_clock::now();
    Work();
    return SecondsSince(T0);
}

void BM_ToolsFileWriteRead(benchmark::State &State)
{
    TFileBench B;
    bool Ok = true;
    // Ok stands last in the chain, so the write runs even after an earlier failure, while one
    // failure keeps Ok false to the end.
    const auto WriteTools = [&] {
        QFile F(B.Path);
        int32_t N = 0;
        Ok = F.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
             ImgToolWriteFile(&B.Buff, 0, {}, F, N) && Ok;
    };
    const auto ReadTools = [&] {
        QFile F(B.Path);
        Ok = F.open(QIODevice::ReadOnly) && ImgToolReadFile(&B.Buff, 0, {}, false, F) && Ok;
    };
    // An untimed write comes first: the plain write needs the bytes of a finished tools file.
    WriteTools();
    QByteArray Bytes;
    {
        QFile F(B.Path);
        F.open(QIODevice::ReadOnly);
        Bytes = F.readAll();
    }
    const auto WritePlain = [&] {
        QFile F(B.PlainPath);
        F.open(QIODevice::WriteOnly | QIODevice::Truncate);
        F.write(Bytes);
    };
    const auto ReadPlain = [&] {
        QFile F(B.PlainPath);
        F.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(F.readAll());
    };
    double Write = 0, Read = 0, PlainWrite = 0, PlainRead = 0;
    for (auto _ : State) {
        // The tools write must precede the tools read, which loads the file just written; from the
        // second round on, the write stores the list that the previous read left in the buffer.
        const double W = Timed(WriteTools);
        PlainWrite += Timed(WritePlain);
        const double R = Timed(ReadTools);
        PlainRead += Timed(ReadPlain);
        Write += W;
        Read += R;
        State.SetIterationTime(W + R);
    }
    if (!Ok)
        State.SkipWithError("the tools file was not written and read whole");
    State.counters["WritePerPlain"] = PlainWrite > 0 ? Write / PlainWrite : 0;
    State.counters["ReadPerPlain"] = PlainRead > 0 ? Read / PlainRead : 0;
    // The totals are seconds over all rounds, so 0.5 s in 5 rounds gives 100 ms; the floor of 1
    // keeps the division defined when no round ran.
    const double Runs = double(std::max<benchmark::IterationCount>(State.iterations(), 1));
    State.counters["ReadMs"] = 1000 * Read / Runs;
    State.counters["PlainReadMs"] = 1000 * PlainRead / Runs;
    State.counters["WriteMs"] = 1000 * Write / Runs;
    State.counters["PlainWriteMs"] = 1000 * PlainWrite / Runs;
    State.counters["Bytes"] = double(Bytes.size());
    State.SetItemsProcessed(State.iterations() * kPolygons);
}
BENCHMARK(BM_ToolsFileWriteRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The replace-read alone, over and over: the one to profile.
void BM_ToolsFileReplaceRead(benchmark::State &State)
{
    TFileBench B;
    {
        // The block closes this file before the loop opens it again, so the first read finds it
        // flushed.
        QFile F(B.Path);
        int32_t N = 0;
        if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate) || !ImgToolWriteFile(&B.Buff, 0, {}, F, N))
            State.SkipWithError("the tools file was not written");
    }
    for (auto _ : State) {
        QFile F(B.Path);
        if (!F.open(QIODevice::ReadOnly) || !ImgToolReadFile(&B.Buff, 0, {}, false, F))
            State.SkipWithError("the tools file was not read whole");
    }
    State.SetItemsProcessed(State.iterations() * kPolygons);
}
// No manual time here: the library's own timer covers opening, reading and closing, and the
// library picks the number of rounds.
BENCHMARK(BM_ToolsFileReplaceRead)->Unit(benchmark::kMillisecond);

} // namespace
