#include "imagebuffer/Img_L.h"

#include "core/Array_L.h"
#include "core/Colors_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagebuffer/ImgView_L.h"

#include <QtGui/QImage>

#include <limits>

namespace {
// The image keeps its own array, which carries its swap name, its tags and
// its reference back to the image: the new pixels New are copied into it.
// Should that copy fail, New itself takes the array's place, so that the
// pixels survive.
void EmInfoTakeData(tImg &Img, int32_t New)
{
    if (ArrAssign(Img.hImgZ, New)) {
        ArrFree(New);
    } else {
        ArrFree(Img.hImgZ);
        Img.hImgZ = New;
    }
    ArrGetSize(Img.hImgZ, Img.DataHdrImg.Xsize, Img.DataHdrImg.Ysize);
}
} // namespace

bool ImgBurnEmInfo(PImgBuffer Buff, int32_t Index, int32_t &StripHeight)
{
    StripHeight = 0;
    if (!ImgIndexValid(Buff, Index))
        return false;
    tImg &Img = Buff->ImgArr[size_t(Index)];
    int32_t W = 0, H = 0;
    if (!ArrGetSize(Img.hImgZ, W, H) || W <= 0 || H <= 0)
        return false;
    TBitmap Strip;
    Strip.SetSize(W, EmInfoCommentHeight);
    if (!ImgWndHooks.EmInfoDraw || !ImgWndHooks.EmInfoDraw(Buff, Index, Strip, 1.0, clWhite, clBlack) ||
        Strip.Height() <= 0)
        return false;
    const int32_t SH = Strip.Height();
    if (SH > std::numeric_limits<int32_t>::max() - H)
        return false;
    int32_t New = -1;
    if (!ArrCreate(New, W, H + SH, 1, ArrGetItemType(Img.hImgZ), ArrGetItemSize(Img.hImgZ)))
        return false;
    double Min = 0, Max = 0, Mean = 0;
    ImgGetMinMaxMean(Buff, Index, Min, Max, Mean);
    {
        const TArrSession S(New, ArrSessionWrite);
        ArrFillInt(New, 0);
    }
    ArrCopyRect(New, Img.hImgZ, 0, 0, 0, 0, W, H);
    {
        const TArrSession S(New, ArrSessionWrite);
        for (int32_t y = 0; y < SH; ++y)
            for (int32_t x = 0; x < W; ++x) {
                const QRgb P = Strip.Image().pixel(x, y);
                const int32_t Grey = (30 * qRed(P) + 59 * qGreen(P) + 11 * qBlue(P)) / 100;
                ArrPutDoubleXY(New, x, H + y, Min + (Max - Min) / 255.0 * Grey);
            }
    }
    EmInfoTakeData(Img, New);
    StripHeight = SH;
    return true;
}

bool ImgRemoveBottomRows(PImgBuffer Buff, int32_t Index, int32_t Count)
{
    if (!ImgIndexValid(Buff, Index))
        return false;
    tImg &Img = Buff->ImgArr[size_t(Index)];
    int32_t W = 0, H = 0;
    // Removing every row (or more) would leave the image without data.
    if (!ArrGetSize(Img.hImgZ, W, H) || Count < 1 || Count >= H)
        return false;
    int32_t New = -1;
    if (!ArrCreate(New, W, H - Count, 1, ArrGetItemType(Img.hImgZ), ArrGetItemSize(Img.hImgZ)))
        return false;
    ArrCopyRect(New, Img.hImgZ, 0, 0, 0, 0, W, H - Count);
    EmInfoTakeData(Img, New);
    return true;
}
