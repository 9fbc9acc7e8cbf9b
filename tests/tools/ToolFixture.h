#pragma once
// A hand-made buffer of a few small image slots, with recording clients on
// its two event channels, for the tool-model tests.
#include "EventRecorder.h"
#include "core/Array_L.h"
#include "core/Img_H.h"
#include "services/EventProc_L.h"
#include "tools/ImgTool_L.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

using testutil::OnWnd;
using TToolEvent = testutil::TRecEvent;

class ToolFixture : public ::testing::Test {
public:
    tImgBuff Buff;
    // Channels that keep every event apart (no collapsing); only what is sent
    // outside a delivery is recorded.
    testutil::TEventRecorder Events;
    std::vector<TToolEvent> &Sent = Events.Log; // events delivered at once (EvtSend)

    void SetUp() override
    {
        ImgToolStateInit();
        ToolSyncEnabled = false;
        Buff.NameBuff = QStringLiteral("TOOLS");
        Buff.nToolsHistoryMaxSize = 100;
        const uint16_t Apart = EvtMaskPrm1 | EvtMaskPrm2 | EvtMaskPrm3 | EvtMaskPrm4;
        Events.Attach({.BufferName = QStringLiteral("ToolTestBuffer"),
                       .WindowName = QStringLiteral("ToolTestWindow"),
                       .BufferMask = Apart,
                       .WindowMask = Apart,
                       .RecordDispatched = false});
        Events.Connect(Buff);
    }

    void TearDown() override
    {
        Events.Delivered();
        for (tImg &I : Buff.ImgArr)
            if (I.hImgZ >= 0)
                ArrFree(I.hImgZ);
    }

    // Appends an image slot of W x H 16-bit pixels with the tool defaults a
    // new image has; returns its index.
    int32_t AddImage(int32_t W, int32_t H)
    {
        tImg &I = Buff.ImgArr.emplace_back();
        EXPECT_TRUE(ArrCreate(I.hImgZ, W, H, 1, itWord));
        I.OprHdrImg.ColorToolTypes.fill(0x00FF00);
        I.OprHdrImg.PlgnMarkerPos = 11;
        I.OprHdrImg.CurrTypeTool = 0;
        return static_cast<int32_t>(Buff.ImgArr.size()) - 1;
    }

public:
    tOprHdrImg &Opr(int32_t I) { return Buff.ImgArr.at(size_t(I)).OprHdrImg; }
    tToolImgArr &List(int32_t I) { return Opr(I).ToolImgArr; }
    // An entry that holds no tool ends the test, as at() does for one past
    // the list, where a null record would end the whole program.
    TToolImg &Tool(int32_t I, int32_t T)
    {
        const TToolImgPtr &E = List(I).at(size_t(T));
        if (!E)
            throw std::out_of_range("no tool in entry " + std::to_string(T) + " of image " + std::to_string(I));
        return *E;
    }

    int32_t Create(int32_t I, int32_t Type, int32_t Sub = -1)
    {
        return ImgToolCreate(&Buff, I, Type, Sub);
    }

    // The events waiting on this buffer's channels, in order.
    std::vector<TToolEvent> Posted() const { return Events.Queued(); }
    std::vector<intptr_t> PostedIds() const { return testutil::EventIds(Posted()); }
    void ClearEvents()
    {
        EvtDispatch();
        Sent.clear();
    }
    intptr_t B() const { return reinterpret_cast<intptr_t>(&Buff); }
};

inline double Dist(const TDoublePoint &A, const TDoublePoint &B)
{
    return std::hypot(A.X - B.X, A.Y - B.Y);
}
