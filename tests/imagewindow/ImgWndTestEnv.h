#pragma once
// Image windows on an event recorder, with the windows' own clients on the
// window and command channels.
#include "EventRecorder.h"
#include "TestBuffers.h"

#include "core/Array_L.h"
#include "imagebuffer/DynBitmap_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagewindow/ImageWindowInit.h"
#include "imagewindow/ImgWnd_F.h"
#include "imagewindow/ImgWnd_U.h"
#include "render/DrawImg_L.h"
#include "services/EventProc_L.h"

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace testutil {

// Shows an image's window and waits out its first size: the window takes it
// as the start of a size drag and, a quarter second on, fits an image zoomed
// by the window to it. The zoom the test set is then put back, so that a
// loaded machine cannot change it in the middle of a test.
inline bool ShowWindowSettled(PImgBuffer B, int32_t Index)
{
    const double Zoom = B->ImgArr[size_t(Index)].OprHdrImg.ImgZoomVal;
    if (!ImgWndShow(B, Index, true))
        return false;
    // Waits for the refit itself, not for its delay: a loaded machine delivers
    // the shown window's size changes late and restarts the delay.
    if (TImgWnd *W = ImgGetWnd(B, Index); !W || !QTest::qWaitForWindowExposed(W))
        return false;
    for (int Calm = 0, Tries = 0; Calm < 3 && Tries < 400; ++Tries) {
        const TImgWnd *W = ImgGetWnd(B, Index);
        Calm = W && W->SizeChangePending() ? 0 : Calm + 1;
        QTest::qWait(50);
    }
    B->ImgArr[size_t(Index)].OprHdrImg.ImgZoomVal = Zoom;
    QCoreApplication::processEvents();
    return true;
}

// Every window left open, for the check that none is.
inline int CountImageWindows()
{
    int N = 0;
    for (QWidget *W : QApplication::topLevelWidgets())
        if (dynamic_cast<TImgWnd *>(W))
            ++N;
    return N;
}

class ImgWndFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Events.Attach();
        // A test that emptied the channels took the windows' clients with them.
        ImgWndRegisterClients();
        SavedActive = ActImgBuff;
    }
    void TearDown() override
    {
        ActImgBuff = SavedActive;
        Buffers.Clear();
        Deliver();
        EXPECT_EQ(CountImageWindows(), 0);
    }

    // Delivers events until none waits, with Qt's own in between.
    void Deliver()
    {
        for (int i = 0; i < 20 && EvtQueueCount() > 0; ++i) {
            QCoreApplication::processEvents();
            EvtDispatch();
        }
        QCoreApplication::processEvents();
    }

    // Count images of W x H bytes, value F(x, y), range 0..255.
    // One window per image, every image at 100%, range 0..255 kept.
    PImgBuffer Make(const QString &Name, int32_t Count, int32_t W, int32_t H,
                    const std::function<uint8_t(int32_t, int32_t)> &F = {})
    {
        PImgBuffer B = Buffers.New(Name, Count, W, H, itByte);
        B->flgSingleForm = 0;
        B->ContrastMode = 0; // the display range stays as set here
        for (int32_t I = 0; I < Count; ++I) {
            tImg &Img = B->ImgArr[size_t(I)];
            Img.DataHdrImg.visZmin = 0;
            Img.DataHdrImg.visZmax = 255;
            Img.DataHdrImg.NumBits = 8;
            Img.OprHdrImg.ZoomImgSign = 0;
            Img.DataHdrImg.ZoomCoeffImg = 1;
            if (!F)
                continue;
            const TArrSession S(Img.hImgZ, ArrSessionWrite);
            for (int32_t y = 0; y < H; ++y) {
                auto *L = static_cast<uint8_t *>(ArrGetLine(Img.hImgZ, y));
                for (int32_t x = 0; x < W; ++x)
                    L[x] = F(x, y);
            }
        }
        Events.Delivered();
        return B;
    }

    TEventRecorder Events;
    TTestBuffers Buffers{Events};
    PImgBuffer SavedActive = nullptr;
};

} // namespace testutil
