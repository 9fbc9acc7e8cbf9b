/*
 * Looks up zoom codes in an ascending table, steps between them and turns them into factors, texts
 * and divisors. The factor, text and step lookups all end in ZoomCodeIndex, so a code outside the
 * table falls back to the default entry instead of indexing past the arrays. The divisor functions
 * work by arithmetic alone. The image accessors go through ImgSlot and store a code as given.
 */
#include "imagebuffer/ImgZoom_L.h"

#include "core/Array_L.h"
#include "core/Errors_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"

#include <algorithm>
#include <climits>

int32_t ZoomCodeIndex(int32_t Code)
{
    const auto It = std::find(ImgZoomSteps.begin(), ImgZoomSteps.end(), Code);
    if (It == ImgZoomSteps.end())
        return ImgZoomDefIndex;
    return int32_t(It - ImgZoomSteps.begin());
}

double ZoomCodeToFactor(int32_t Code) { return ImgZoomCoeffs[ZoomCodeIndex(Code)]; }

QString ZoomCodeToText(int32_t Code) { return ImgZoomPercentNames[ZoomCodeIndex(Code)]; }

int32_t ZoomStepIndex(int32_t Code, int32_t Direction)
{
    if (Direction == 0)
        return ZoomCodeIndex(Code);
    int32_t Target = -1; // not a code: looks up as the default
    if (Direction > 0) {
        // Scans down for the largest step not above Code and takes the one after it. Starting at
        // the last but one keeps the top code in place: 24 finds 23 and gives 24, while 0 finds -2
        // and gives 1.
        for (int32_t N = ImgZoomCount - 2; N >= 0; --N)
            if (ImgZoomSteps[N] <= Code) {
                Target = ImgZoomSteps[N + 1];
                break;
            }
    } else {
        for (int32_t I = 1; I < ImgZoomCount; ++I)
            if (ImgZoomSteps[I] >= Code) {
                Target = ImgZoomSteps[I - 1];
                break;
            }
    }
    return ZoomCodeIndex(Target);
}

int32_t ImgGetZoom(PImgBuffer Buff, int32_t Index)
{
    return ImgSlot(Buff, Index).DataHdrImg.ZoomCoeffImg;
}

void ImgSetZoom(PImgBuffer Buff, int32_t Index, int32_t Code)
{
    ImgSlot(Buff, Index).DataHdrImg.ZoomCoeffImg = Code;
}

void ImgSetZoomFactor(PImgBuffer Buff, int32_t Index, double Value)
{
    ImgSlot(Buff, Index).OprHdrImg.ImgZoomVal = Value;
}

double ImgGetZoomFactor(PImgBuffer Buff, int32_t Index)
{
    const tImg &Img = ImgSlot(Buff, Index);
    if (ImgBuffGetZoomByWnd(Buff))
        return Img.OprHdrImg.ImgZoomVal;
    return ZoomCodeToFactor(Img.DataHdrImg.ZoomCoeffImg);
}

double ImgGetZoomCodeFactor(PImgBuffer Buff, int32_t Index)
{
    return ZoomCodeToFactor(ImgSlot(Buff, Index).DataHdrImg.ZoomCoeffImg);
}

void ZoomDivisor(int32_t Code, int32_t &Divisor)
{
    // INT32_MIN has no positive counterpart in 32 bits, so negating it would overflow.
    if (Code == INT32_MIN)
        throw EIntOverflow();
    Divisor = Code < 0 ? -Code : 1;
}

void ArrGetSizeZoomed(int32_t Handle, int32_t Code, int32_t &Width, int32_t &Height)
{
    int32_t D = 1;
    ZoomDivisor(Code, D);
    ArrGetSize(Handle, Width, Height);
    Width /= D;
    Height /= D;
}

void ZoomReduceToLimit(int32_t Width, int32_t Height, int32_t &NewWidth, int32_t &NewHeight,
                       int32_t &Code)
{
    NewWidth = Width;
    NewHeight = Height;
    Code = 1;
    const int32_t M = std::max(Width, Height);
    if (M <= ZoomReduceLimit)
        return;
    // M div D <= Limit  <=>  D > M / (Limit + 1).
    const int32_t D = std::max(2, M / (ZoomReduceLimit + 1) + 1);
    // A side of 8193 gives D = 2 and 4096 pixels; 8194 gives D = 3 and 2731.
    Code = -D;
    NewWidth = std::max(1, Width / D);
    NewHeight = std::max(1, Height / D);
}
