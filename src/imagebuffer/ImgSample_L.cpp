/*
 * Forwards step queries to the installed hook, treating results below 1 as failure.
 */
#include "imagebuffer/ImgSample_L.h"

TImgSampleStepHook ImgSampleStepHook;

int32_t ImgSampleStep(PImgBuffer Buff, int32_t Index)
{
    int32_t Step = 1;
    if (!ImgSampleStepHook || !ImgSampleStepHook(Buff, Index, Step) || Step < 1)
        return 1;
    return Step;
}
