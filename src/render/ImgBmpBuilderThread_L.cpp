/*
 * Cuts one rendering job into horizontal bands, runs them on the thread table and merges the
 * results. ImgRenderThreaded prepares the job once; the bands share it by pointer while each fills
 * its own part, so the parts can be merged only after ThreadRunBands has returned.
 */
#include "render/ImgBmpBuilderThread_L.h"

#include "imagebuffer/Thread_L.h"
#include "services/EventProc_L.h"

#include <span>
#include <vector>

int32_t ImgBmpBandCount(int32_t H, int32_t Processors)
{
    int32_t N = std::max(Processors, 1);
    // 300 rows on 8 processors end at 2 bands: 300 / 3 is 100, still too few, while 300 / 2 is
    // 150.
    while (N > 1 && H / N <= 127)
        --N;
    return N;
}

void ImgBmpBuildBand(tImgBuildThreadParams &P)
{
    ImgRenderRows(*P.FJob, P.FPart, P.FBmpRect.Top, P.FBmpRect.Bottom - P.FBmpRect.Top + 1);
}

uint32_t ImgBmpBandWorker(uintptr_t Slot)
{
    if (auto *P = static_cast<tImgBuildThreadParams *>(ThreadGetParam(int32_t(Slot))))
        ImgBmpBuildBand(*P);
    return 1;
}

bool ImgRenderThreaded(PImgBuffer ImgBuff, int32_t Index, void *Target, const tImgRenderTarget &Ops, TRect Rect,
                       int32_t &Zoom, bool FillAlpha, bool Threshold, int32_t OverlayAlpha, bool BuildHistogram)
{
    tImgRenderJob J;
    const tImgRenderPrep Prep = ImgRenderPrepare(J, ImgBuff, Index, Target, Ops, Rect, Zoom, FillAlpha, Threshold,
                                                 OverlayAlpha, BuildHistogram);
    if (Prep.Render) {
        const int32_t N = ImgBmpBandCount(J.H, ThreadWorkerCount());
        std::vector<tImgBuildThreadParams> Bands(static_cast<size_t>(N));
        for (int32_t k = 0; k < N; ++k) {
            const TBand B = ThreadBand(J.H, N, k);
            Bands[size_t(k)] = {&J, TRect{0, B.First, J.W - 1, B.First + B.Count - 1}, ImgRenderNewPart(J)};
        }
        // An exception ends the job through ImgRenderAbandon instead of ImgRenderFinish and still
        // reaches the caller.
        try {
            ThreadRunBands<tImgBuildThreadParams>(Bands, &ImgBmpBandWorker, &ImgBmpBuildBand);
        } catch (...) {
            ImgRenderAbandon(J);
            throw;
        }
        std::vector<tImgRenderPart> Parts;
        Parts.reserve(Bands.size());
        for (tImgBuildThreadParams &B : Bands)
            Parts.push_back(std::move(B.FPart));
        ImgRenderFinish(J, Parts);
    }
    // A preparation that reports Cleared without Render posts the event too, although no band ran.
    if (Prep.Render || Prep.Cleared)
        EvtPostWnd(ImgBuff, EvtWndRendered, Index);
    return Prep.Result;
}
