#pragma once
// The scale bar tool: the length rule its bar and the microscope strip's
// scale line share.
#include "core/Img_H.h"

#include <cstdint>

void ToolMetricInit();

// Pixels in: a requested bar length in image pixels. Out: Length, a round
// metric length in the default unit (1, 2.5, 5 or 10 times a power of ten
// as a whole number, halved until the bar is at most 3/4 of the image
// width), and Pixels, its length in image pixels. Nothing for an invalid
// index.
void ToolScaleBarLength(PImgBuffer Buff, int32_t Index, double &Length, int32_t &Pixels);
