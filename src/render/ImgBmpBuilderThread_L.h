#pragma once
// The renderer on worker threads: the output rows cut into bands of at least
// 128 rows, one band per worker of the thread table, each band rendered by
// the renderer's own row kernels into its own counts, merged in band order.
#include "render/DrawImg_L.h"

#include <cstdint>

// One band of a rendering.
struct tImgBuildThreadParams {
    tImgRenderJob *FJob = nullptr;
    TRect FBmpRect{}; // output columns and rows of the band, inclusive
    tImgRenderPart FPart;
};

// Bands for H output rows on Processors processors: as many as processors
// while every band keeps more than 127 rows, at least one.
int32_t ImgBmpBandCount(int32_t H, int32_t Processors);
// The rows of one band into its part; on a worker or on the calling thread.
void ImgBmpBuildBand(tImgBuildThreadParams &P);
// The thread table's routine: the band of its slot's parameter.
uint32_t ImgBmpBandWorker(uintptr_t Slot);
// As ImgRenderSingle, with the bands on workers; afterwards posts window
// event 2030 for the image.
bool ImgRenderThreaded(PImgBuffer ImgBuff, int32_t Index, void *Target, const tImgRenderTarget &Ops, TRect Rect,
                       int32_t &Zoom, bool FillAlpha, bool Threshold, int32_t OverlayAlpha, bool BuildHistogram);
