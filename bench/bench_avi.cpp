// An uncompressed movie of 100 frames of 2048 x 2048 (12 MiB each) against a
// plain write of the same bytes, in the same folder and the same run. Wall
// time: the files go through the page cache like any save.
#include "files/AVICompression.h"
#include "imagebuffer/Canvas_L.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include "BenchFolder.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int32_t kAviSide = 2048;
constexpr int32_t kAviFrames = 100;

TBitmap &AviBenchFrame()
{
    static TBitmap *B = [] {
        auto *Bmp = new TBitmap;
        Bmp->SetPixelFormat(pf24bit);
        Bmp->SetSize(kAviSide, kAviSide);
        for (int32_t Y = 0; Y < kAviSide; ++Y) {
            uint8_t *Row = Bmp->ScanLine(Y);
            for (int32_t X = 0; X < kAviSide * 3; ++X)
                Row[X] = uint8_t(X ^ Y);
        }
        return Bmp;
    }();
    return *B;
}

void BM_AviWriteUncompressed(benchmark::State &State)
{
    TBitmap &B = AviBenchFrame();
    const QString Name = BenchFolder("avi") + "movie.avi";
    for (auto _ : State) {
        TAVIFileOptions O;
        AviOptionsInit(O, kAviSide, kAviSide);
        O.Compress = false;
        TAVICompressor C;
        if (C.Open(Name, O) != 0)
            State.SkipWithError("open");
        for (int32_t F = 0; F < kAviFrames; ++F)
            if (C.WriteFrame(B) != 0)
                State.SkipWithError("frame");
        if (C.Close() != 0)
            State.SkipWithError("close");
    }
    QFile::remove(Name);
    State.SetBytesProcessed(State.iterations() * int64_t(kAviFrames) * kAviSide * kAviSide * 3);
}
BENCHMARK(BM_AviWriteUncompressed)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same bytes written plainly, frame by frame.
void BM_AviPlainWrite(benchmark::State &State)
{
    TBitmap &B = AviBenchFrame();
    const QString Name = BenchFolder("avi") + "plain.bin";
    QByteArray Frame(int64_t(kAviSide) * kAviSide * 3, '\0');
    for (int32_t Y = 0; Y < kAviSide; ++Y)
        std::memcpy(Frame.data() + int64_t(Y) * kAviSide * 3, B.ScanLine(Y), size_t(kAviSide) * 3);
    for (auto _ : State) {
        QFile F(Name);
        if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate))
            State.SkipWithError("open");
        for (int32_t I = 0; I < kAviFrames; ++I)
            if (F.write(Frame) != Frame.size())
                State.SkipWithError("write");
        F.close();
    }
    QFile::remove(Name);
    State.SetBytesProcessed(State.iterations() * int64_t(kAviFrames) * Frame.size());
}
BENCHMARK(BM_AviPlainWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
