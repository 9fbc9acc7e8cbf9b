#pragma once
// A panorama test's active buffer: Count images of W x H (Word unless told)
// filled from a function of (image, x, y), made the current buffer for the
// test's life, with the engine's tables reset before and after.
#include "EventRecorder.h"
#include "TestBuffers.h"

#include "core/Array_L.h"
#include "core/Img_H.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "panorama/Panorm_H.h"
#include "panorama/Panorm_U.h"
#include "panorama/PanormTiles_L.h"

#include <functional>

namespace testutil {

using TTileFill = std::function<double(int32_t Image, int32_t X, int32_t Y)>;

class TPanoramaBuffer {
public:
    TPanoramaBuffer(int32_t Count, int32_t W, int32_t H, const TTileFill &Fill = {}, int32_t Type = itWord)
        : FSavedAct(ActImgBuff), FBuffs(FEvents)
    {
        FEvents.Attach({.RecordWindow = false});
        PanormInit();
        Buff = FBuffs.New(QStringLiteral("PNRM"), Count, W, H, Type);
        ActImgBuff = Buff;
        if (Fill)
            for (int32_t I = 0; I < Count; ++I)
                FillImage(I, [&](int32_t X, int32_t Y) { return Fill(I, X, Y); });
    }
    ~TPanoramaBuffer()
    {
        PanormReset();
        PanormInit();
        ActImgBuff = FSavedAct;
        FEvents.Delivered();
    }
    TPanoramaBuffer(const TPanoramaBuffer &) = delete;
    TPanoramaBuffer &operator=(const TPanoramaBuffer &) = delete;

    // Every pixel of image I from F; its statistics follow.
    void FillImage(int32_t I, const std::function<double(int32_t, int32_t)> &F)
    {
        const int32_t H = ImgGetDataHandle(Buff, I);
        {
            const TArrSession S(H, ArrSessionWrite);
            for (int32_t Y = 0; Y < ArrGetHeight(H); ++Y)
                for (int32_t X = 0; X < ArrGetWidth(H); ++X)
                    ArrPutDoubleXY(H, X, Y, F(X, Y));
        }
        ImgSetStatDefined(Buff, I, false);
        ImgUpdateStat(Buff, I);
    }
    double Pixel(int32_t I, int32_t X, int32_t Y) const
    {
        const int32_t H = ImgGetDataHandle(Buff, I);
        const TArrSession S(H, ArrSessionRead);
        double V = 0;
        ArrGetDoubleXY(H, X, Y, V);
        return V;
    }

    PImgBuffer Buff = nullptr;
    TEventRecorder FEvents;

private:
    PImgBuffer FSavedAct;
    TTestBuffers FBuffs;
};

// Every placed tile's position (cell origin plus mount shift) stored in its
// image, as the panorama window lays the tiles out.
inline void LayOutTiles()
{
    for (int32_t T = 0; T < PnrmTileCount; ++T)
        PanormSetTileRect(T, false);
}

} // namespace testutil
