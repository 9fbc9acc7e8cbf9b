#pragma once
// The sampling step of a displayed image: how many pixels apart the shown
// pixels lie, so that histograms of shown images are sampled as displayed.
// The image-window side installs the routine; empty until then.
#include "core/Img_H.h"

#include <cstdint>
#include <functional>

// (buffer, index, out step) -> false with step 1 when the image has no shown
// area.
using TImgSampleStepHook = std::function<bool(PImgBuffer Buff, int32_t Index, int32_t &Step)>;
extern TImgSampleStepHook ImgSampleStepHook;

// The step through the hook: 1 when the hook is empty or fails.
int32_t ImgSampleStep(PImgBuffer Buff, int32_t Index);
