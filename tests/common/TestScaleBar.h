#pragma once
// The image's scale-bar tool (made when it has none) as a white bar with a
// white label on black, of step 20, thickness Thick, in corner Corner.
#include "ToolRecord.h"
#include "core/Colors_L.h"
#include "tools/ImgTool_L.h"

#include <gtest/gtest.h>

namespace testutil {

inline TToolImg &TestScaleBar(PImgBuffer B, int32_t I, int32_t Corner = 5, double Thick = 6)
{
    int32_t M = ImgToolFindMetric(B, I);
    if (M < 0)
        M = ImgToolCreate(B, I, ttMetric, 0);
    EXPECT_GE(M, 0);
    TToolImg &R = ToolRecOf(B, I, M);
    R.DblCoord = {{0, 0}, {20, 0}, {5, 1}, {Thick, 0}, {2, 3}};
    R.Params[0] = Corner;
    R.Color = clWhite;
    R.FontColor = clWhite;
    R.BkgColor = clBlack;
    R.FontSize = 9;
    R.Visible = -1;
    return R;
}

} // namespace testutil
