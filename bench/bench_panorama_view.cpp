// The panorama window's view over 3 x 3 Word tiles of 1024 x 1024 at zoom
// -2: a paint with nothing changed (it puts the kept drawing on the screen),
// the drawing of every visible tile anew after a change, and beside them a
// plain blit of a picture the size of the view window.
#include "BenchApplication.h"
#include "app/ProgMain.h"
#include "core/Array_L.h"
#include "core/CoreInit.h"
#include "core/Memory_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "panorama/PanormConfig_L.h"
#include "panorama/PanormTiles_L.h"
#include "panorama/Panorm_F.h"
#include "panorama/Panorm_H.h"

#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <benchmark/benchmark.h>

namespace {

constexpr int32_t kTile = 1024, kGrid = 3;

tImgBuff &ViewTiles()
{
    static tImgBuff B;
    static const bool Made = [] {
        BenchApplication();
        CoreInit();
        ProgInstallHooks();
        ProgInitFolders();
        MemLimit = ~uint64_t(0);
        ImgBuffCreate(&B, kGrid * kGrid, kTile, kTile, QStringLiteral("BENCHVIEW"), itWord, false);
        B.BufferServerID = -1; // nobody listens
        B.WindowServerID = -1;
        for (int32_t T = 0; T < kGrid * kGrid; ++T) {
            const int32_t H = B.ImgArr[size_t(T)].hImgZ;
            ArrOpenSession(H, ArrSessionWrite);
            for (int32_t Y = 0; Y < kTile; ++Y) {
                auto *L = static_cast<uint16_t *>(ArrGetLine(H, Y));
                for (int32_t X = 0; X < kTile; ++X)
                    L[X] = uint16_t(1000 + T * 300 + (X ^ Y) % 1000);
            }
            ArrCloseSession(H, ArrSessionWrite);
            ArrOpenSession(H, ArrSessionRead); // kept in memory
        }
        return true;
    }();
    (void)Made;
    return B;
}

// The window shown with the tiles placed and drawn once.
TPanoramForm &ViewForm()
{
    tImgBuff &B = ViewTiles();
    if (ActImgBuff != &B || !PanoramForm || PnrmTileCount != kGrid * kGrid) {
        ActImgBuff = &B;
        PanormInit();
        PanormConfigDefaults();
        ZoomPnrm = -2;
        PanormShowForm(true, true);
        PanoramForm->resize(1200, 900);
        PanormPlaceFromWindow(kGrid, kGrid, false);
        QApplication::processEvents();
    }
    return *PanoramForm;
}

QSize ViewSize(TPanoramForm &F)
{
    return F.scrbxAlphaPanorm->viewport()->size();
}

void BM_PanoramaViewPaintUnchanged(benchmark::State &State)
{
    TPanoramForm &F = ViewForm();
    for (auto _ : State)
        F.pbxAlphaPanorm->repaint();
    const QSize S = ViewSize(F);
    State.SetBytesProcessed(int64_t(State.iterations()) * S.width() * S.height() * 4);
}

void BM_PanoramaViewDrawAfterChange(benchmark::State &State)
{
    TPanoramForm &F = ViewForm();
    for (auto _ : State) {
        F.Redraw(-1);
        F.RenderView();
        F.pbxAlphaPanorm->repaint();
    }
    const QSize S = ViewSize(F);
    State.SetBytesProcessed(int64_t(State.iterations()) * S.width() * S.height() * 4);
}

void BM_PanoramaViewBlit(benchmark::State &State)
{
    TPanoramForm &F = ViewForm();
    const QSize S = ViewSize(F);
    QImage Src(S, QImage::Format_ARGB32_Premultiplied), Dst(S, QImage::Format_ARGB32_Premultiplied);
    Src.fill(Qt::gray);
    for (auto _ : State) {
        QPainter P(&Dst);
        P.drawImage(0, 0, Src);
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * S.width() * S.height() * 4);
}

} // namespace

BENCHMARK(BM_PanoramaViewBlit)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PanoramaViewPaintUnchanged)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PanoramaViewDrawAfterChange)->Unit(benchmark::kMillisecond)->UseRealTime();
