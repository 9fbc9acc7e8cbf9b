#pragma once
// A buffer of small images on recorded channels, for the tests of the
// Buffers window's logic.
#include "EventRecorder.h"
#include "MessageCatcher.h"
#include "TestBuffers.h"

#include "core/Array_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagebuffer/Img_L.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

namespace testutil {

class TBuffersWndTest : public ::testing::Test {
public:
    void SetUp() override
    {
        Events.Attach();
        SavedAct = ActImgBuff;
    }
    void TearDown() override
    {
        ActImgBuff = SavedAct;
        Buffers.Clear();
        Events.Delivered();
    }
    // Count images of W x H and Type; the buffer becomes the current one.
    PImgBuffer Make(int32_t Count, int32_t W, int32_t H, int32_t Type)
    {
        PImgBuffer B = Buffers.New(QStringLiteral("BUFTEST"), Count, W, H, Type);
        ActImgBuff = B;
        Events.Delivered();
        return B;
    }
    // Image I becomes W x H of Type with the value F(x, y) in every channel.
    static void Fill(PImgBuffer B, int32_t I, int32_t W, int32_t H, int32_t Type,
                     const std::function<double(int32_t, int32_t)> &F)
    {
        ASSERT_TRUE(ImgSetSize(B, I, W, H, Type));
        const int32_t Hd = ImgGetDataHandle(B, I);
        {
            const TArrSession S(Hd, ArrSessionWrite);
            for (int32_t y = 0; y < H; ++y)
                for (int32_t x = 0; x < W; ++x)
                    ArrPutDoubleXY(Hd, x, y, F(x, y));
        }
        ImgSetStatDefined(B, I, false);
        ImgSetHistDefined(B, I, false);
        ImgUpdateStat(B, I);
    }
    static double Value(PImgBuffer B, int32_t I, int32_t x, int32_t y)
    {
        double V = -1;
        const int32_t Hd = ImgGetDataHandle(B, I);
        const TArrSession S(Hd, ArrSessionRead);
        ArrGetDoubleXY(Hd, x, y, V);
        return V;
    }
    static TRGBF32 Colour(PImgBuffer B, int32_t I, int32_t x, int32_t y)
    {
        TRGBF32 C{-1, -1, -1};
        const int32_t Hd = ImgGetDataHandle(B, I);
        const TArrSession S(Hd, ArrSessionRead);
        ArrGetRGBF32XY(Hd, x, y, C);
        return C;
    }
    // The marked images.
    static std::set<int32_t> Marks(PImgBuffer B)
    {
        std::set<int32_t> R;
        for (int32_t i = 0; i < ImgBuffGetCount(B); ++i)
            if (ImgIsSelected(B, i))
                R.insert(i);
        return R;
    }
    static int32_t Type(PImgBuffer B, int32_t I) { return ArrGetItemType(ImgGetDataHandle(B, I)); }
    // The ids of the buffer events posted for image I, in order.
    std::vector<intptr_t> PostedFor(PImgBuffer B, int32_t I)
    {
        std::vector<intptr_t> R;
        for (const TRecEvent &E : Events.Delivered())
            if (!E.Window && E.P1 == reinterpret_cast<intptr_t>(B) && E.P2 == I)
                R.push_back(E.Id);
        return R;
    }

    TEventRecorder Events;
    TTestBuffers Buffers{Events};
    PImgBuffer SavedAct = nullptr;
};

} // namespace testutil
