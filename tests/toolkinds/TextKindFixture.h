#pragma once
// Two 400 x 300 images for the tests of the kinds that write text (legend,
// water mark): tools of a type made visible, drawings on a black picture,
// mouse events and hit tests through the kind's own operations.
#include "EventRecorder.h"
#include "ToolEditDriver.h"
#include "TestBuffers.h"
#include "TestUtil.h"
#include "ToolRecord.h"

#include "core/Metric_H.h"
#include "imagebuffer/Canvas_L.h"
#include "services/Service_L_Ctrl.h"
#include "toolkinds/ImgToolMode_L.h"
#include "toolkinds/ToolKindsInit.h"
#include "tools/ImgTool_L.h"
#include "tools/ToolKind_L.h"

#include <QtGui/QImage>
#include <gtest/gtest.h>

namespace testutil {

class TextKinds : public ::testing::Test {
protected:
    void SetUp() override
    {
        Events.Attach();
        ToolKindsInit();
        Saved = *ImgToolStateGet();
        *ImgToolStateGet() = tImgToolState{};
        B = Buffers.New(QStringLiteral("TEXTS"), 2, 400, 300, itByte);
        for (auto &I : B->ImgArr) {
            I.DataHdrImg.ZoomCoeffImg = 1;
            I.OprHdrImg.ZoomImgSign = 0;
        }
        Img = QImage(400, 300, QImage::Format_RGB32);
        Img.fill(Qt::black);
    }
    void TearDown() override
    {
        SvcKeyboardModifiersHook = nullptr;
        *ImgToolStateGet() = Saved;
    }
    int32_t Tool(int32_t Type, int32_t I = 0)
    {
        int32_t T = -1;
        if (!ImgToolFindNext(B, I, Type, -1, T))
            T = ImgToolCreate(B, I, Type, 0);
        EXPECT_GE(T, 0);
        ToolRecOf(B, I, T).Visible = -1;
        return T;
    }
    void Draw(int32_t T, double Zoom = 1)
    {
        TCanvas C(&Img);
        ToolKindDraw(B, 0, T, &C, Zoom, true, false, false, false);
    }
    // One mouse event of a drag of tool T of image 0 at window point P,
    // through the kind's MouseEdit.
    void Mouse(int32_t T, int32_t Pos, int32_t Ev, TPoint P, uint16_t Shift = ssLeft)
    {
        const TToolKind *K = ToolKindFind(ToolRecOf(B, 0, T).TypeTool);
        ASSERT_TRUE(K && K->MouseEdit);
        TToolEditDriver(B, 0, K->MouseEdit).Event(T, Pos, Ev, P, 0, Shift);
    }
    int32_t Hit(int32_t T, int32_t X, int32_t Y)
    {
        int32_t H = -1;
        const TToolKind *K = ToolKindFind(ToolRecOf(B, 0, T).TypeTool);
        if (!K || !K->HitTest) {
            ADD_FAILURE() << "no hit test for tool " << T;
            return -1;
        }
        return K->HitTest(B, 0, T, X, Y, nullptr, H) ? H : -1;
    }

    TEventRecorder Events;
    TTestBuffers Buffers{Events};
    PImgBuffer B = nullptr;
    QImage Img;
    tImgToolState Saved;
    TKeep<int32_t> KeepUnit{DefMetricUnit, 0};
    TKeep<int32_t> KeepDigits{DigitsPrecision, 2};
};

} // namespace testutil
