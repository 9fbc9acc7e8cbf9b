// The buffer-wide tool-button and panel switches: what they store, which
// windows they synchronise and the window events they post.
#include "EventRecorder.h"
#include "TestBuffers.h"
#include "imagewindow/ImgWndSwitches_U.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace {

using testutil::OnWnd;
using testutil::TRecEvent;

// The window channel's part of a log: the buffer events that the windows'
// reactions post are not the switches' own.
std::vector<TRecEvent> WindowEvents(const std::vector<TRecEvent> &Log)
{
    std::vector<TRecEvent> R;
    // Copying keeps the log's order, so comparing the result with an expected list also checks the
    // sequence of posting.
    std::copy_if(Log.begin(), Log.end(), std::back_inserter(R), [](const TRecEvent &E) { return E.Window; });
    return R;
}

// Swaps the two global hooks for recorders: a sync request appends its image index to Synced and a
// panel apply raises Applied, so the tests see the switches' calls without real windows.
class ImgWndSwitches : public ::testing::Test {
protected:
    void SetUp() override
    {
        Rec.Attach();
        Buff = Buffers.New("SW", 3, 8, 6, itWord);
        Buff->VisBtnToolsWnd.fill(false);
        // The result is dropped on purpose: this drains the events of making the buffer, so later
        // reads hold only what a test caused.
        Rec.Delivered();
        SavedSync = ImgWndSyncToolButtonsHook;
        SavedApply = ImgBuffApplyPanelsHook;
        ImgWndSyncToolButtonsHook = [this](PImgBuffer B, int32_t I) {
            Synced.push_back(I);
            EXPECT_EQ(B, Buff);
        };
        ImgBuffApplyPanelsHook = [this](PImgBuffer) { ++Applied; };
    }
    void TearDown() override
    {
        // The installed lambdas capture this fixture, so the globals must be restored before it is
        // destroyed.
        ImgWndSyncToolButtonsHook = SavedSync;
        ImgBuffApplyPanelsHook = SavedApply;
    }

    std::function<void(PImgBuffer, int32_t)> SavedSync;
    std::function<void(PImgBuffer)> SavedApply;

    testutil::TEventRecorder Rec;
    // Built from Rec, so it must stay declared after it; destruction then also ends Buffers first.
    testutil::TTestBuffers Buffers{Rec};
    PImgBuffer Buff = nullptr;
    std::vector<int32_t> Synced;
    int32_t Applied = 0;
};

TEST_F(ImgWndSwitches, ToolButtonsStoreTheSlotAndSyncTheActiveImageOfASingleWindowBuffer)
{
    Buff->flgSingleForm = 1;
    // The last of three images, not 0, so a sync that ignored the active index would show up in
    // Synced.
    Buff->iActImg = 2;
    ImgWndShowToolButton(Buff, 1);
    ImgWndShowToolButton(Buff, 14);
    EXPECT_TRUE(Buff->VisBtnToolsWnd[1]);
    EXPECT_TRUE(Buff->VisBtnToolsWnd[14]);
    EXPECT_EQ(Synced, (std::vector<int32_t>{2, 2}));

    // Stripe and Grid are never shown; hiding them still works; types
    // outside the slots touch nothing.
    Synced.clear();
    // Set directly, because the show calls refuse these types and the hide below needs a true slot
    // to clear.
    Buff->VisBtnToolsWnd[3] = Buff->VisBtnToolsWnd[16] = true;
    for (int32_t T : {3, 16})
        ImgWndShowToolButton(Buff, T);
    EXPECT_TRUE(Synced.empty());
    ImgWndHideToolButton(Buff, 16);
    EXPECT_FALSE(Buff->VisBtnToolsWnd[16]);
    for (int32_t T : {-1, ToolTypeCount}) {
        ImgWndShowToolButton(Buff, T);
        ImgWndHideToolButton(Buff, T);
    }
    ImgWndHideToolButton(Buff, 1);
    EXPECT_FALSE(Buff->VisBtnToolsWnd[1]);
    // Since the clear, only hiding 16 and hiding 1 have synced, each adding a 2; the refused and
    // out-of-range calls added nothing.
    EXPECT_EQ(Synced, (std::vector<int32_t>{2, 2}));
    EXPECT_TRUE(Rec.Delivered().empty()) << "tool buttons post nothing";
}

TEST_F(ImgWndSwitches, ToolButtonsOfAMultiWindowBufferSyncOnlyVisibleWindows)
{
    Buff->flgSingleForm = 0;
    ImgWndShowToolButton(Buff, 5); // no image has a window here
    EXPECT_TRUE(Buff->VisBtnToolsWnd[5]);
    EXPECT_TRUE(Synced.empty());
}

TEST_F(ImgWndSwitches, PanelsStoreApplyAndPostTheirEvents)
{
    const intptr_t B = EvtBufPrm(Buff);
    struct TCase {
        void (*Set)(PImgBuffer, bool);
        bool tImgBuff::*Switch;
        intptr_t Event;
    };
    for (const TCase &C : {TCase{ImgBuffSetModePanelVisible, &tImgBuff::bVisibleModeToolPanel, 2111},
                           TCase{ImgBuffSetBottomPanelVisible, &tImgBuff::bVisibleBotPanel, 2112}}) {
        for (bool V : {true, false}) {
            Applied = 0;
            C.Set(Buff, V);
            EXPECT_EQ(Buff->*C.Switch, V);
            EXPECT_EQ(Applied, 1);
            // The switch's own event comes first, then one 2015 per image with its index 0 to 2;
            // both values of V post the same list.
            const std::vector<TRecEvent> Expected{OnWnd({C.Event, B, 0}), OnWnd({2015, B, 0}),
                                                  OnWnd({2015, B, 1}), OnWnd({2015, B, 2})};
            EXPECT_EQ(WindowEvents(Rec.Delivered()), Expected);
        }
    }
    ImgBuffSetModePanelVisible(nullptr, true); // nothing to store
    EXPECT_TRUE(WindowEvents(Rec.Delivered()).empty());
}

} // namespace
