#pragma once
// A hand-made buffer of a few small image slots, with recording clients on
// its two event channels, for the tool-model tests.
#include "core/Array_L.h"
#include "core/Img_H.h"
#include "services/EventProc_L.h"
#include "tools/ImgTool_L.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

struct TToolEvent {
    bool Window = false; // window channel, else buffer channel
    intptr_t Id = 0, P1 = 0, P2 = 0, P3 = 0, P4 = 0;
    bool operator==(const TToolEvent &) const = default;
};

class ToolFixture : public ::testing::Test {
public:
    tImgBuff Buff;
    std::vector<TToolEvent> Sent; // events delivered at once (EvtSend)

    void SetUp() override
    {
        ImgToolStateInit();
        ToolSyncEnabled = false;
        Buff.NameBuff = QStringLiteral("TOOLS");
        Buff.nToolsHistoryMaxSize = 100;
        Buff.BufferServerID = Channel("ToolTestBuffer", false);
        Buff.WindowServerID = Channel("ToolTestWindow", true);
        EvtDispatch();
        Sent.clear();
        Recorder() = &Sent;
    }

    void TearDown() override
    {
        Recorder() = nullptr;
        EvtDispatch();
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
    TToolImg &Tool(int32_t I, int32_t T) { return *List(I).at(size_t(T)); }

    int32_t Create(int32_t I, int32_t Type, int32_t Sub = -1)
    {
        return ImgToolCreate(&Buff, I, Type, Sub);
    }

    // The events waiting on this buffer's channels, in order.
    std::vector<TToolEvent> Posted() const
    {
        std::vector<TToolEvent> R;
        for (const tMessageEP &M : EvtQueueItems())
            if (M.hServerEP == Buff.BufferServerID || M.hServerEP == Buff.WindowServerID)
                R.push_back({M.hServerEP == Buff.WindowServerID, M.EventID, M.nPrm1, M.nPrm2,
                             M.nPrm3, M.nPrm4});
        return R;
    }
    std::vector<intptr_t> PostedIds() const
    {
        std::vector<intptr_t> R;
        for (const TToolEvent &E : Posted())
            R.push_back(E.Id);
        return R;
    }
    void ClearEvents()
    {
        EvtDispatch();
        Sent.clear();
    }
    intptr_t B() const { return reinterpret_cast<intptr_t>(&Buff); }

private:
    static std::vector<TToolEvent> *&Recorder()
    {
        static std::vector<TToolEvent> *R = nullptr;
        return R;
    }

    // A channel that keeps every event apart (no collapsing) and records what
    // is sent on it.
    static intptr_t Channel(const char *Name, bool Window)
    {
        const intptr_t H = EvtRegisterServer(QString::fromLatin1(Name));
        EvtSetParamMask(H, EvtMaskPrm1 | EvtMaskPrm2 | EvtMaskPrm3 | EvtMaskPrm4);
        if (EvtFindClient(H, QStringLiteral("ToolTest")) < 0)
            EvtRegisterClient(H, QStringLiteral("ToolTest"),
                              [Window](intptr_t Id, intptr_t P1, intptr_t P2, intptr_t P3,
                                       intptr_t P4, double, double, uint32_t) {
                                  if (Recorder() && !EvtIsDispatchBusy())
                                      Recorder()->push_back({Window, Id, P1, P2, P3, P4});
                                  return true;
                              });
        return H;
    }
};

inline double Dist(const TDoublePoint &A, const TDoublePoint &B)
{
    return std::hypot(A.X - B.X, A.Y - B.Y);
}
