#pragma once
// The program-wide buffers and the event servers of a running program, made
// fresh for each test, with the queue to look at what the handlers posted.
#include "MessageCatcher.h"
#include "app/Main_U.h"
#include "app/ProgMain.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagewindow/ImageWindowInit.h"
#include "services/EventProc_L.h"

#include <gtest/gtest.h>

#include <algorithm>

class MainRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        MainTimerGuard = false; // a shut-down elsewhere sets it for good
        EvtInit();
        ImgWndRegisterClients(); // first, as the program's start registers them
        ProgCreateBuffers();
        MainRegisterServers();
    }
    void TearDown() override
    {
        Drain();
        ProgFreeBuffers();
        MainFreePrintObject();
        EvtInit();
        ProgIsStarting = false;
        MainMsgTarget = nullptr;
    }
    static void Drain()
    {
        for (int K = 0; K < 20 && EvtQueueCount() > 0; ++K)
            EvtDispatch();
    }
    static void Clear()
    {
        Drain();
        ASSERT_EQ(EvtQueueCount(), 0);
    }
    // How many queued events have this id, buffer and image.
    static int Queued(intptr_t Id, const tImgBuff *B, intptr_t Index)
    {
        const tMsgBuffEP Q = EvtQueueItems();
        return int(std::count_if(Q.begin(), Q.end(), [&](const tMessageEP &M) {
            return M.EventID == Id && M.nPrm1 == EvtBufPrm(B) && M.nPrm2 == Index;
        }));
    }
    static int QueuedId(intptr_t Id)
    {
        const tMsgBuffEP Q = EvtQueueItems();
        return int(std::count_if(Q.begin(), Q.end(), [&](const tMessageEP &M) { return M.EventID == Id; }));
    }
    // The buffer channel's two clients in their order, as on the window channel.
    static bool Buf(intptr_t Id, PImgBuffer B, intptr_t I, intptr_t P3 = 0, intptr_t P4 = 0, double F5 = 0,
                    double F6 = 0)
    {
        const bool Own = ImgWndBufferEvent(Id, EvtBufPrm(B), I, P3, P4, F5, F6, 0);
        return MainBufferEvent(Id, EvtBufPrm(B), I, P3, P4, F5, F6, 0) && Own;
    }
    // The window channel's two clients in their order: the windows' own, then
    // the program's handler.
    static bool Wnd(intptr_t Id, PImgBuffer B, intptr_t I, intptr_t P3 = 0)
    {
        const bool Own = ImgWndEvent(Id, EvtBufPrm(B), I, P3, 0, 0, 0, 0);
        return MainWindowEvent(Id, EvtBufPrm(B), I, P3, 0, 0, 0, 0) && Own;
    }
    static bool Cmd(intptr_t Id, PImgBuffer B, intptr_t I, intptr_t P3 = 0, double F5 = 0, double F6 = 0)
    {
        return MainCommand(Id, EvtBufPrm(B), I, P3, 0, F5, F6, 0);
    }

    testutil::TMessageCatcher Catcher;
    PImgBuffer B = &MainImgBuff;
};
