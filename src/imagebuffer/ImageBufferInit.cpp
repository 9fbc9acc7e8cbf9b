/*
 * Brings up five image modules one after another and ends them in exactly the reverse order, so
 * each stops before those started ahead of it.
 */
#include "imagebuffer/ImageBufferInit.h"

#include "imagebuffer/BufPxl_L.h"
#include "imagebuffer/DynBitmap_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagebuffer/ImgView_L.h"

void ImageBufferInit()
{
    GraphResInit();
    BufPxlInit();
    ImgBuffInit();
    ImgRangeInit();
    ImgViewInit();
}

void ImageBufferDone()
{
    ImgViewDone();
    ImgRangeDone();
    ImgBuffDone();
    BufPxlDone();
    GraphResDone();
}
