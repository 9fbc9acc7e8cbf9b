/*
 * Checks the view settings kept on an image buffer, the events their setters raise, and the
 * microscope-information block that belongs to the current buffer. The fixture wires a hand-made
 * buffer of three images to an event recorder, so a test calls a setter and then reads back the
 * field, the events sent at once and the events that waited in the queue. Sent events have to be
 * taken before the queue is delivered, because both end up in the same recorder. Several tests
 * switch one setting on at a time and read its whole group, which shows two settings sharing a
 * field. The block's state is global rather than part of the buffer, so it is saved and reset
 * around each test.
 */
#include "imagebuffer/ImgView_L.h"

#include "EventRecorder.h"

#include "app/Main_U.h"
#include "core/Array_L.h"
#include "core/Errors_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "print/TxtBuff_F.h"
#include "services/EventProc_L.h"
#include "services/XMLConfig_L.h"
#include "tools/ImgTool_L.h"

#include <gtest/gtest.h>

#include <QtWidgets/QPlainTextEdit>

#include <functional>
#include <ostream>
#include <vector>

namespace {

using testutil::OnWnd;
using TEvt = testutil::TRecEvent;

// A hand-made buffer of three images on fresh buffer and window channels, with
// one client on each channel that records what it is given.
class ImgView : public ::testing::Test {
protected:
    // The event service is restarted before the recorder attaches, so it hears nothing left over
    // from an earlier test. The buffer gets its name and its three images before it is connected
    // to the recorder.
    void SetUp() override
    {
        EvtDone();
        EvtInit();
        Events.Attach();
        B.NameBuff = QStringLiteral("BUFFER1");
        B.ImgArr.resize(3);
        Events.Connect(B);
        // Image 1 is active and the single-window flag is set (-1), so a ruler change is expected
        // to send its event for image 1 alone. The ruler test clears the flag later to reach all
        // three images.
        B.iActImg = 1;
        B.flgSingleForm = -1;
        // These globals outlive the fixture, so their values are kept here and put back in
        // TearDown.
        SavedView = MicroscopeInfoView;
        SavedAct = ActImgBuff;
        SavedGlrName = GlrImgBuff.NameBuff;
        ImgViewDone();
        ImgViewInit();
    }
    // Tests may leave ActImgBuff pointing at B, which is destroyed with the fixture right after
    // this. Restoring the old pointer keeps later tests from following a dead one. The last Done
    // and Init pair clears the block state a test has switched on.
    void TearDown() override
    {
        EvtDone();
        EvtInit();
        MicroscopeInfoView = SavedView;
        ActImgBuff = SavedAct;
        GlrImgBuff.NameBuff = SavedGlrName;
        ImgViewDone();
        ImgViewInit();
    }

    // What the clients were given at once since the last look.
    std::vector<TEvt> Sent() { return Events.Take(); }
    // What waits in the queue, delivered to the clients now.
    std::vector<TEvt> Posted()
    {
        // Takes the events sent at once first and fails if there are any, so whatever is recorded
        // after the dispatch can only come from the queue. A test that expects both kinds must
        // therefore call Sent() before Posted().
        std::vector<TEvt> Before = Sent();
        EXPECT_TRUE(Before.empty()) << "sent events left unchecked";
        EvtDispatch();
        return Sent();
    }
    // Drops what the fixture's own set-up raised.
    void Forget()
    {
        // Creating tools raises events of its own; taking and dropping them here keeps them out of
        // the exact lists compared later.
        Events.Delivered();
    }
    // Events carry the buffer as an integer in their first parameter, so the expected records need
    // its address in that form.
    intptr_t P() const { return reinterpret_cast<intptr_t>(&B); }

    // Declared before Events, and so destroyed after it: the recorder never outlives the buffer it
    // is connected to.
    tImgBuff B;
    testutil::TEventRecorder Events;
    TMicroscopeInfoView SavedView;
    PImgBuffer SavedAct = nullptr;
    QString SavedGlrName;
};

} // namespace

// ---------------------------------------------------------------------------
// Events

TEST_F(ImgView, WindowRequestsArePostedOnTheWindowChannel)
{
    // Both calls only queue. The empty Sent() below proves that nothing goes out at once, and the
    // queue then yields the two requests in call order, each with its own image index.
    EXPECT_TRUE(ImgWndPostRefresh(&B, 2));
    EXPECT_TRUE(ImgWndPostUpdate(&B, 1));
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(Posted(),
              (std::vector<TEvt>{OnWnd({2014, P(), 2, 0, 0}), OnWnd({2029, P(), 1, 0, 0})}));
}

TEST_F(ImgView, OverlayEventIsSentAndGivesTheClientsAnswer)
{
    // This event goes out immediately and its return value is the client's answer. The recorder
    // agrees by default; with Answer set to false the same call has to return false. The two flags
    // travel as 1 or 0 and the last argument unchanged.
    EXPECT_TRUE(ImgSendOverlayEvent(&B, 1, true, 7));
    EXPECT_EQ(Sent(), (std::vector<TEvt>{{1029, P(), 1, 1, 7}}));
    Events.Answer = false;
    EXPECT_FALSE(ImgSendOverlayEvent(&B, 2, false, 0));
    EXPECT_EQ(Sent(), (std::vector<TEvt>{{1029, P(), 2, 0, 0}}));
    EXPECT_TRUE(Posted().empty());
}

TEST_F(ImgView, ScaleBarSwitchStaysOffForTheGalleryButItsToolsFollow)
{
    // Gives the gallery a known name, so that a case can make B count as the gallery just by
    // renaming it. The cases use "glr" and "Glr" to show that letter case does not matter.
    GlrImgBuff.NameBuff = QStringLiteral("GLR");
    // One metric tool per image, so the visibility by type has something to act on in all three.
    for (int32_t I = 0; I < 3; ++I)
        ASSERT_GE(ImgToolCreate(&B, I, ttMetric, 0), 0);
    Forget();
    // On is what the caller asks for, Switch what the buffer reports afterwards. They differ only
    // for {"glr", true, false}: the gallery refuses the switch while its metric tools still become
    // visible.
    struct Case {
        const char *Name;
        bool On, Switch;
    };
    for (const Case &C : {Case{"BUFFER1", true, true}, Case{"BUFFER1", false, false},
                          Case{"glr", true, false}, Case{"Glr", false, false}}) {
        SCOPED_TRACE(testing::Message() << C.Name << " " << C.On);
        B.NameBuff = QLatin1String(C.Name);
        ImgBuffSetScaleVisible(&B, C.On);
        EXPECT_EQ(ImgBuffIsScaleVisible(&B), C.Switch);
        for (int32_t I = 0; I < 3; ++I)
            EXPECT_EQ(ImgToolIsTypeVisible(&B, I, ttMetric, -1), C.On) << I;
        // No window is shown, so only the buffer hears of it.
        EXPECT_TRUE(Sent().empty());
        // The event carries the requested state, not the stored one: for "glr" switched on it
        // holds 1 although the switch reads false.
        EXPECT_EQ(Posted(), (std::vector<TEvt>{{1028, P(), 0, C.On ? 1 : 0, 0}}));
    }
}

TEST_F(ImgView, RulerChangesTellTheWindowsOfTheBuffer)
{
    // In single-window mode the event to the buffer names the active image, 1. The window update
    // that is queued carries index 0 for a visibility change, but index 1 for the colour change
    // below.
    ImgBuffSetRulerVisible(&B, true);
    EXPECT_TRUE(B.RulerViewProps.RulerVisible);
    EXPECT_EQ(Sent(), (std::vector<TEvt>{{1019, P(), 1, 0, 0}}));
    EXPECT_EQ(Posted(), (std::vector<TEvt>{OnWnd({2029, P(), 0, 0, 0})}));

    ImgBuffSetRulerColor(&B, 0x123456);
    EXPECT_EQ(B.RulerViewProps.RulerColor, 0x123456);
    EXPECT_EQ(Sent(), (std::vector<TEvt>{{1019, P(), 1, 0, 0}}));
    EXPECT_EQ(Posted(), (std::vector<TEvt>{OnWnd({2029, P(), 1, 0, 0})}));

    // One window per image: every image hears of it.
    B.flgSingleForm = 0;
    // Without the single-window flag both setters address images 0, 1 and 2. The vectors are
    // compared in order, so the images must also be visited by rising index.
    const std::vector<TEvt> SentAll = {
        {1019, P(), 0, 0, 0}, {1019, P(), 1, 0, 0}, {1019, P(), 2, 0, 0}};
    const std::vector<TEvt> PostedAll = {
        OnWnd({2029, P(), 0, 0, 0}), OnWnd({2029, P(), 1, 0, 0}), OnWnd({2029, P(), 2, 0, 0})};
    ImgBuffSetRulerVisible(&B, false);
    EXPECT_FALSE(B.RulerViewProps.RulerVisible);
    EXPECT_EQ(Sent(), SentAll);
    EXPECT_EQ(Posted(), PostedAll);
    ImgBuffSetRulerColor(&B, 0xFF);
    EXPECT_EQ(Sent(), SentAll);
    EXPECT_EQ(Posted(), PostedAll);
}

TEST_F(ImgView, ImageLegendSwitchShowsAndHidesTheLegendTools)
{
    for (int32_t I = 0; I < 3; ++I)
        ASSERT_GE(ImgToolCreate(&B, I, ttLegend, 0), 0);
    Forget();
    // On comes first, so the second pass really has visible tools to hide.
    for (bool On : {true, false}) {
        ImgBuffSetImgLegendVis(&B, On);
        EXPECT_EQ(ImgBuffGetImgLegendVis(&B), On);
        for (int32_t I = 0; I < 3; ++I)
            EXPECT_EQ(ImgToolIsTypeVisible(&B, I, ttLegend, -1), On) << I;
        // Without shown windows nothing is asked to redraw.
        EXPECT_TRUE(Sent().empty());
        EXPECT_TRUE(Posted().empty());
    }
}

// ---------------------------------------------------------------------------
// Buffer settings

TEST_F(ImgView, EachBooleanSettingHasItsOwnField)
{
    // Pairs a setter with the getter that must see it, so settings with different signatures can
    // be run through one loop.
    struct Setting {
        const char *Name;
        std::function<void(bool)> Set;
        std::function<bool()> Get;
    };
    // A local pointer lets the [=] lambdas below copy just the address; they all still work on the
    // one buffer B.
    PImgBuffer Bp = &B;
    // The three paint values are read only together, so K picks one: 0 length, 1 area, 2 sum.
    auto Values = [Bp](int K) {
        bool V[3];
        ImgBuffGetPaintToolValues(Bp, V[0], V[1], V[2]);
        return V[K];
    };
    // Reads all three values, changes one and writes all three back. Writing without reading first
    // would overwrite the other two and spoil the one-at-a-time check below.
    auto SetValue = [Bp](int K, bool On) {
        bool V[3];
        ImgBuffGetPaintToolValues(Bp, V[0], V[1], V[2]);
        V[K] = On;
        ImgBuffSetPaintToolValues(Bp, V[0], V[1], V[2]);
    };
    const std::vector<Setting> Settings = {
        {"MagnCursor", [=](bool V) { ImgBuffSetMagnCursorVis(Bp, V); },
         [=] { return ImgBuffGetMagnCursorVis(Bp); }},
        {"MagnRect", [=](bool V) { ImgBuffSetMagnRectVis(Bp, V); },
         [=] { return ImgBuffGetMagnRectVis(Bp); }},
        {"MagnWidth", [=](bool V) { ImgBuffSetMagnWidthVis(Bp, V); },
         [=] { return ImgBuffGetMagnWidthVis(Bp); }},
        {"Scale", [=](bool V) { ImgBuffSetScaleVisible(Bp, V); },
         [=] { return ImgBuffIsScaleVisible(Bp); }},
        {"BurnScale", [=](bool V) { ImgBuffSetBurnScale(Bp, V); },
         [=] { return ImgBuffGetBurnScale(Bp); }},
        {"BurnTools", [=](bool V) { ImgBuffSetBurnTools(Bp, V); },
         [=] { return ImgBuffGetBurnTools(Bp); }},
        {"BurnMicInfo", [=](bool V) { ImgBuffSetBurnMicInfo(Bp, V); },
         [=] { return ImgBuffGetBurnMicInfo(Bp); }},
        {"ImgLegend", [=](bool V) { ImgBuffSetImgLegendVis(Bp, V); },
         [=] { return ImgBuffGetImgLegendVis(Bp); }},
        {"PaintLegend", [=](bool V) { ImgBuffSetPaintToolLegend(Bp, V); },
         [=] { return ImgBuffGetPaintToolLegend(Bp); }},
        {"PrmName", [=](bool V) { ImgBuffSetPaintToolPrmName(Bp, V); },
         [=] {
             bool V = false;
             ImgBuffGetPaintToolPrmName(Bp, V);
             return V;
         }},
        {"Len", [=](bool V) { SetValue(0, V); }, [=] { return Values(0); }},
        {"Area", [=](bool V) { SetValue(1, V); }, [=] { return Values(1); }},
        {"Sum", [=](bool V) { SetValue(2, V); }, [=] { return Values(2); }},
        {"LegUns", [=](bool V) { ImgBuffSetPaintToolLegUns(Bp, V); },
         [=] { return ImgBuffGetPaintToolLegUns(Bp); }},
        {"WideParam", [=](bool V) { ImgBuffSetPaintToolWideParam(Bp, V); },
         [=] { return ImgBuffGetPaintToolWideParam(Bp); }},
        {"ModeToolPanel", [=](bool V) { ImgBuffSetModeToolPanelVis(Bp, V); },
         [=] { return ImgBuffGetModeToolPanelVis(Bp); }},
        {"BotPanel", [=](bool V) { ImgBuffSetBotPanelVis(Bp, V); },
         [=] { return ImgBuffGetBotPanelVis(Bp); }},
        {"ZoomByWnd", [=](bool V) { ImgBuffSetZoomByWnd(Bp, V); },
         [=] { return ImgBuffGetZoomByWnd(Bp); }},
        {"Threshold", [=](bool V) { ImgBuffSetThresholdMode(Bp, V); },
         [=] { return ImgBuffIsThresholdMode(Bp); }},
        {"PnlFile", [=](bool V) { ImgBuffSetPnlFileVis(Bp, V); },
         [=] { return Bp->bIsPnlFileVis; }},
    };
    // Clears everything first, so the result does not depend on the values a new buffer starts
    // with.
    for (const Setting &S : Settings)
        S.Set(false);
    // With S as the only setting on, each getter must return true exactly when it belongs to S;
    // the addresses of the list elements decide that. If two settings shared a field, setting one
    // would turn on the other's getter and the message would name both. S goes off again before
    // the next round.
    for (const Setting &S : Settings) {
        S.Set(true);
        for (const Setting &T : Settings)
            EXPECT_EQ(T.Get(), &S == &T) << "set " << S.Name << ", read " << T.Name;
        S.Set(false);
    }
    // 32-bit Booleans are stored as -1.
    ImgBuffSetMagnRectVis(&B, true);
    ImgBuffSetThresholdMode(&B, true);
    EXPECT_EQ(B.MagnifierViewProps.MagnCoordRectVis, -1);
    EXPECT_EQ(B.bIsThresholdMode, -1);

    // Read-only ones read their own field.
    B.bIsToolsBound = true;
    // The two panel flags get opposite values, so a getter that read the other one's field would
    // fail.
    B.bVisibleToolPanel = true;
    B.bVisibleSearchPanel = false;
    B.hGlyphImg = 7;
    bool Bound = false;
    EXPECT_TRUE(ImgBuffGetToolsBound(&B, Bound));
    EXPECT_TRUE(Bound);
    EXPECT_TRUE(ImgBuffIsToolsBound(&B));
    EXPECT_TRUE(ImgBuffGetToolPanelVis(&B));
    EXPECT_FALSE(ImgBuffGetSearchPanelVis(&B));
    EXPECT_EQ(ImgBuffGetGlyphImg(&B), 7);
}

TEST_F(ImgView, FontColourAndTextSettingsHaveTheirOwnFields)
{
    // Everything is written before anything is read, with a different value within each kind. A
    // setter that landed in a neighbour's field would overwrite or leave a value that the reads
    // below notice.
    EXPECT_TRUE(ImgBuffSetWaterMarkText(&B, "wm"));
    EXPECT_TRUE(ImgBuffSetWaterMarkFontName(&B, "wmfont"));
    EXPECT_TRUE(ImgBuffSetWaterMarkFontSize(&B, 1));
    EXPECT_TRUE(ImgBuffSetWaterMarkFontColor(&B, 2));
    EXPECT_TRUE(ImgBuffSetWaterMarkFontStyle(&B, fsItalic));
    EXPECT_TRUE(ImgBuffSetToolLegendFontColor(&B, 3));
    EXPECT_TRUE(ImgBuffSetToolLegendBkgColor(&B, 4));
    EXPECT_TRUE(ImgBuffSetToolLegendFontSize(&B, 5));
    EXPECT_TRUE(ImgBuffSetToolLegendFontName(&B, "tlfont"));
    EXPECT_TRUE(ImgBuffSetToolLegendFontStyle(&B, fsBold));
    EXPECT_TRUE(ImgBuffSetImgLegendFontColor(&B, 6));
    EXPECT_TRUE(ImgBuffSetImgLegendBkgColor(&B, 7));
    EXPECT_TRUE(ImgBuffSetImgLegendFontSize(&B, 8));
    EXPECT_TRUE(ImgBuffSetImgLegendFontName(&B, "ilfont"));
    EXPECT_TRUE(ImgBuffSetImgLegendFontStyle(&B, fsUnderline));
    ImgBuffSetImgLegendPrmsMask(&B, 9);
    ImgBuffSetImgLegendPosition(&B, TPoint{10, 11});
    ImgBuffSetWaterMarkAxis(&B, TPoint{1, 2}, TPoint{3, 4}, 12.5);

    EXPECT_EQ(ImgBuffGetWaterMarkText(&B), "wm");
    EXPECT_EQ(ImgBuffGetWaterMarkFontName(&B), "wmfont");
    EXPECT_EQ(ImgBuffGetWaterMarkFontSize(&B), 1);
    EXPECT_EQ(ImgBuffGetWaterMarkFontColor(&B), 2);
    EXPECT_EQ(B.WaterMarkFontStyle, fsItalic);
    EXPECT_EQ(ImgBuffGetToolLegendFontColor(&B), 3);
    EXPECT_EQ(ImgBuffGetToolLegendBkgColor(&B), 4);
    EXPECT_EQ(ImgBuffGetToolLegendFontSize(&B), 5);
    EXPECT_EQ(ImgBuffGetToolLegendFontName(&B), "tlfont");
    EXPECT_EQ(ImgBuffGetToolLegendFontStyle(&B), fsBold);
    EXPECT_EQ(ImgBuffGetImgLegendFontColor(&B), 6u);
    EXPECT_EQ(ImgBuffGetImgLegendBkgColor(&B), 7u);
    EXPECT_EQ(ImgBuffGetImgLegendFontSize(&B), 8);
    EXPECT_EQ(ImgBuffGetImgLegendFontName(&B), "ilfont");
    EXPECT_EQ(ImgBuffGetImgLegendFontStyle(&B), fsUnderline);
    EXPECT_EQ(B.ImgLegendPrmsMask, 9);
    EXPECT_EQ(B.ImgLegendPosition, (TPoint{10, 11}));
    EXPECT_EQ(B.WaterMarkAxisPos[0], (TPoint{1, 2}));
    EXPECT_EQ(B.WaterMarkAxisPos[1], (TPoint{3, 4}));
    EXPECT_EQ(B.WaterMarkRectHeight, 12.5);
    // None of these setters raises an event; a caller that wants a redraw has to ask for it.
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(Posted().empty());
}

// ---------------------------------------------------------------------------
// Water mark direction

TEST_F(ImgView, WaterMarkModeTurnsTheAxisAroundItsMiddle)
{
    // P1 and P2 are the axis before the change, Q1 and Q2 after it. The order of the points
    // matters, because the direction runs from the first to the second.
    struct Case {
        TPoint P1, P2;
        TWaterMarkMode From, To;
        TPoint Q1, Q2;
    };
    // The middle and the length are kept. From (100, 50) to (300, 50) the middle is (200, 50) and
    // half the length is 100, so bottom-to-up runs from y = 150 to y = -50; y grows downwards. For
    // (0, 0) to (30, 40) the length is 50 and the middle (15, 20), which gives x from -10 to 40.
    // For the odd length 5, half is 2.5 and becomes 3, and the far end is 3 - 5 = -2, so the
    // length is still 5.
    const Case Cases[] = {
        {{100, 50}, {300, 50}, wmLeftToRight, wmBottomToUp, {200, 150}, {200, -50}},
        {{200, 150}, {200, -50}, wmBottomToUp, wmTopToDown, {200, -50}, {200, 150}},
        {{200, -50}, {200, 150}, wmTopToDown, wmBottomToUp, {200, 150}, {200, -50}},
        {{100, 50}, {300, 50}, wmLeftToRight, wmTopToDown, {200, -50}, {200, 150}},
        {{0, 0}, {30, 40}, wmFree, wmLeftToRight, {-10, 20}, {40, 20}},
        {{0, 0}, {30, 40}, wmFree, wmTopToDown, {15, -5}, {15, 45}},
        // Half the odd length rounds away from zero.
        {{0, 0}, {5, 0}, wmFree, wmBottomToUp, {2, 3}, {2, -2}},
        {{7, 9}, {7, 9}, wmFree, wmLeftToRight, {7, 9}, {7, 9}},
        // Free keeps the axis.
        {{0, 0}, {30, 40}, wmLeftToRight, wmFree, {0, 0}, {30, 40}},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(testing::Message() << C.P1.X << "," << C.P1.Y << " " << C.P2.X << "," << C.P2.Y
                                        << " to " << int(C.To));
        // The setter turns the axis it finds in the buffer, so axis and old mode are set anew for
        // each case instead of carrying over the last result.
        B.WaterMarkAxisPos = {C.P1, C.P2};
        B.WaterMarkMode = C.From;
        ImgBuffSetWaterMarkMode(&B, C.To);
        EXPECT_EQ(B.WaterMarkMode, C.To);
        EXPECT_EQ(B.WaterMarkAxisPos[0], C.Q1);
        EXPECT_EQ(B.WaterMarkAxisPos[1], C.Q2);
    }
    // A buffer without images has no tool to fit; the axis still turns.
    tImgBuff Empty;
    Empty.WaterMarkAxisPos = {TPoint{100, 50}, TPoint{300, 50}};
    ImgBuffSetWaterMarkMode(&Empty, wmBottomToUp);
    EXPECT_EQ(Empty.WaterMarkAxisPos[0], (TPoint{200, 150}));
    EXPECT_EQ(Empty.WaterMarkMode, wmBottomToUp);
}

TEST_F(ImgView, WaterMarkModeFitsTheActiveToolAndCopiesItToTheOthers)
{
    int32_t Tools[3];
    for (int32_t I = 0; I < 3; ++I)
        ASSERT_GE(Tools[I] = ImgToolCreate(&B, I, ttWaterMark, 0), 0);
    // Unbound tools may leave the image, so the end at y = -50 is kept as computed.
    B.bIsToolsBound = false;
    B.WaterMarkAxisPos = {TPoint{100, 50}, TPoint{300, 50}};
    B.WaterMarkMode = wmLeftToRight;

    ImgBuffSetWaterMarkMode(&B, wmBottomToUp);
    // Only image 1 is active, yet the tools of images 0 and 2 must hold the same two points.
    for (int32_t I = 0; I < 3; ++I) {
        SCOPED_TRACE(I);
        TDoublePoint Q0, Q1;
        ASSERT_TRUE(ImgToolGetDblPoint(&B, I, Tools[I], 0, Q0));
        ASSERT_TRUE(ImgToolGetDblPoint(&B, I, Tools[I], 1, Q1));
        EXPECT_EQ(Q0.X, 200);
        EXPECT_EQ(Q0.Y, 150);
        EXPECT_EQ(Q1.X, 200);
        EXPECT_EQ(Q1.Y, -50);
    }
    // A vertical axis has no slope: the coefficients describe x = 200.
    EXPECT_EQ(ImgToolGetLineCoeffA(&B, 1, Tools[1], 0), 0.0);
    EXPECT_EQ(ImgToolGetLineCoeffB(&B, 1, Tools[1], 0), 200.0);

    // Turning back around the same middle (200, 50) restores the first axis, (100, 50) to (300,
    // 50). The line is now y = 50, so slope 0 and offset 50.
    ImgBuffSetWaterMarkMode(&B, wmLeftToRight);
    EXPECT_EQ(ImgToolGetLineCoeffA(&B, 1, Tools[1], 0), 0.0);
    EXPECT_EQ(ImgToolGetLineCoeffB(&B, 1, Tools[1], 0), 50.0);
    TDoublePoint Q0;
    ASSERT_TRUE(ImgToolGetDblPoint(&B, 2, Tools[2], 0, Q0));
    EXPECT_EQ(Q0.X, 100);
    EXPECT_EQ(Q0.Y, 50);
}

TEST_F(ImgView, WaterMarkModeKeepsABoundToolInsideTheImage)
{
    int32_t H = -1;
    // A bound tool needs an image size to stay within, so image 1 gets a real array of 400 x 300.
    // Valid rows are 0 to 299.
    ASSERT_TRUE(ArrCreate(H, 400, 300, 1, itByte));
    B.ImgArr[1].hImgZ = H;
    const int32_t Tool = ImgToolCreate(&B, 1, ttWaterMark, 0);
    ASSERT_GE(Tool, 0);
    B.bIsToolsBound = true;
    B.WaterMarkAxisPos = {TPoint{100, 50}, TPoint{300, 50}};
    B.WaterMarkMode = wmLeftToRight;

    // Unbound the axis would run from (200, 150) up to (200, -50).
    ImgBuffSetWaterMarkMode(&B, wmBottomToUp);
    // The axis must be moved, not shortened: x stays 200 and the length stays 200. The exact place
    // is left open; moving it down by 50, to rows 200 and 0, is the smallest shift that passes.
    const TPoint A0 = B.WaterMarkAxisPos[0];
    const TPoint A1 = B.WaterMarkAxisPos[1];
    EXPECT_EQ(A0.X, 200);
    EXPECT_EQ(A1.X, 200);
    EXPECT_EQ(A0.Y - A1.Y, 200);
    EXPECT_GE(A1.Y, 0);
    EXPECT_LE(A0.Y, 299);
    TDoublePoint Q0, Q1;
    ASSERT_TRUE(ImgToolGetDblPoint(&B, 1, Tool, 0, Q0));
    ASSERT_TRUE(ImgToolGetDblPoint(&B, 1, Tool, 1, Q1));
    EXPECT_EQ(Q0, TDoublePoint(A0));
    EXPECT_EQ(Q1, TDoublePoint(A1));
    // The tool's saved points must follow as well, not just its current ones.
    const TToolImg *T = ImgToolGet(&B, 1, Tool);
    EXPECT_EQ(T->OldPoint1, TDoublePoint(A0));
    EXPECT_EQ(T->OldPoint2, TDoublePoint(A1));
    // The handle is taken out of the image before the array is freed, so B does not go on holding
    // a handle to freed data.
    B.ImgArr[1].hImgZ = -1;
    ArrFree(H);
}

// ---------------------------------------------------------------------------
// Image settings

TEST_F(ImgView, ToolBackgroundEntryOfTypeMinusOneNeverStaysOn)
{
    // The setter accepts -1 as a type but the entry must still read as off.
    ImgSetToolBkgVisible(&B, 1, -1, true);
    EXPECT_FALSE(ImgIsToolBkgVisible(&B, 1, -1));
    // Set it behind the accessors' back: the next setter clears it.
    B.ImgArr[1].OprHdrImg.CanBkgVisTools[0] = -1;
    ImgSetToolBkgVisible(&B, 1, 5, true);
    EXPECT_TRUE(ImgIsToolBkgVisible(&B, 1, 5));
    // The table is indexed by type + 1: type -1 sits in slot 0 and type 5 in slot 6. A set entry
    // holds -1, not 1.
    EXPECT_EQ(B.ImgArr[1].OprHdrImg.CanBkgVisTools[6], -1);
    EXPECT_FALSE(ImgIsToolBkgVisible(&B, 1, -1));
    // 21 is the highest valid type. Clearing type 5 must leave it on, and image 0 must not see it.
    ImgSetToolBkgVisible(&B, 1, 21, true);
    ImgSetToolBkgVisible(&B, 1, 5, false);
    EXPECT_FALSE(ImgIsToolBkgVisible(&B, 1, 5));
    EXPECT_TRUE(ImgIsToolBkgVisible(&B, 1, 21));
    EXPECT_FALSE(ImgIsToolBkgVisible(&B, 0, 21));

    // Colours cover types 0 to 21, both ends tested here. Unlike the background table they have no
    // entry for -1, so that type is a range error.
    ImgSetToolTypeColor(&B, 2, 0, 0x0000FF);
    ImgSetToolTypeColor(&B, 2, 21, 0xFF0000);
    EXPECT_EQ(ImgGetToolTypeColor(&B, 2, 0), 0x0000FFu);
    EXPECT_EQ(ImgGetToolTypeColor(&B, 2, 21), 0xFF0000u);
    EXPECT_EQ(ImgGetToolTypeColor(&B, 1, 0), 0u);
}

TEST_F(ImgView, OutOfRangeIndexesAndToolTypes)
{
    // Unchecked accessors refuse with a range error instead of touching memory.
    EXPECT_THROW(ImgSetToolBkgVisible(&B, 1, 22, true), ERangeError);
    EXPECT_THROW(ImgIsToolBkgVisible(&B, 1, -2), ERangeError);
    EXPECT_THROW(ImgGetToolTypeColor(&B, 1, -1), ERangeError);
    EXPECT_THROW(ImgSetToolTypeColor(&B, 1, 22, 0), ERangeError);
    EXPECT_THROW(ImgSetToolBkgVisible(&B, 3, 0, true), ERangeError);
    EXPECT_THROW(ImgGetBkgVisTools(&B, -1), ERangeError);
    EXPECT_THROW(ImgSetSizeEllipseEnable(&B, 3, true), ERangeError);

    // Checked ones give their defaults.
    for (int32_t Bad : {-1, 3}) {
        // Starts from a junk non-null pointer, which is never dereferenced, to show that a refused
        // call sets the result to null instead of leaving it alone.
        tToolTBButtons *Btn = reinterpret_cast<tToolTBButtons *>(1);
        EXPECT_FALSE(ImgGetToolModeBtn(&B, Bad, Btn));
        EXPECT_EQ(Btn, nullptr);
        EXPECT_EQ(ImgGetOverlayColor(&B, Bad), 0x1FFFFFFFu);
        EXPECT_FALSE(ImgSetOverlayColor(&B, Bad, 5));
    }
    EXPECT_EQ(ImgGetOverlayColor(nullptr, 0), 0x1FFFFFFFu);

    tToolTBButtons *Btn = nullptr;
    EXPECT_TRUE(ImgGetToolModeBtn(&B, 2, Btn));
    // The result points into the image itself, not at a copy, so changes made through it reach the
    // buffer.
    EXPECT_EQ(Btn, &B.ImgArr[2].OprHdrImg.ToolModeBtn);
    EXPECT_TRUE(ImgSetOverlayColor(&B, 2, 0x00AA00));
    EXPECT_EQ(ImgGetOverlayColor(&B, 2), 0x00AA00u);
    // An untouched image reads 0, which is distinct from the 0x1FFFFFFF given for a bad index or a
    // null buffer.
    EXPECT_EQ(ImgGetOverlayColor(&B, 1), 0u);
}

TEST_F(ImgView, EachResizeSwitchHasItsOwnField)
{
    using TGet = bool (*)(PImgBuffer, int32_t);
    using TSet = void (*)(PImgBuffer, int32_t, bool);
    // Getter first, setter second; the loop below relies on that order through first and second.
    const std::pair<TGet, TSet> Pairs[] = {
        {ImgIsSizeRectEnable, ImgSetSizeRectEnable},
        {ImgIsSizeCircleEnable, ImgSetSizeCircleEnable},
        {ImgIsSizeLineEnable, ImgSetSizeLineEnable},
        {ImgIsSizeLnStripeEnable, ImgSetSizeLnStripeEnable},
        {ImgIsSizePolygonEnable, ImgSetSizePolygonEnable},
        {ImgIsSizePolylineEnable, ImgSetSizePolylineEnable},
        {ImgIsSizeSectorEnable, ImgSetSizeSectorEnable},
        {ImgIsSizeDblCircleEnable, ImgSetSizeDblCircleEnable},
        {ImgIsSizeEllipseEnable, ImgSetSizeEllipseEnable},
    };
    // With switch K on, only getter K may return true, and only for image 1; image 0 has to stay
    // off throughout.
    for (size_t K = 0; K < std::size(Pairs); ++K) {
        Pairs[K].second(&B, 1, true);
        for (size_t J = 0; J < std::size(Pairs); ++J) {
            EXPECT_EQ(Pairs[J].first(&B, 1), J == K) << K << " " << J;
            EXPECT_FALSE(Pairs[J].first(&B, 0));
        }
        Pairs[K].second(&B, 1, false);
    }
    ImgSetSizeRectEnable(&B, 2, true);
    EXPECT_EQ(B.ImgArr[2].OprHdrImg.bIsSizeRectEnable, -1);
    ImgSetBkgVisTools(&B, 2, true);
    EXPECT_TRUE(ImgGetBkgVisTools(&B, 2));
    EXPECT_FALSE(ImgGetBkgVisTools(&B, 1));
}

// ---------------------------------------------------------------------------
// Spectrum window

TEST_F(ImgView, SpectrumWindowTests)
{
    B.nSpcWnd = -1;
    EXPECT_FALSE(ImgBuffSpcWndVisible(&B));
    // A number that is not -1 is not enough: it must also belong to a window that is shown.
    B.nSpcWnd = 12345;
    EXPECT_FALSE(ImgBuffSpcWndVisible(&B));
    EXPECT_FALSE(ImgSpcPreviewActive());
}

// ---------------------------------------------------------------------------
// Microscope-information block

TEST_F(ImgView, MicroscopeInfoStartsHiddenInArial10)
{
    // The block switch takes effect only for the current buffer, so B has to become current before
    // it is switched on.
    ActImgBuff = &B;
    ImgBuffSetTemImgVisible(&B, true);
    EmInfoSetLogoName(QStringLiteral("x"));
    ImgViewInit(); // a second start changes nothing
    EXPECT_TRUE(ImgBuffIsActive(&B));
    EXPECT_EQ(EmInfoGetLogoName(), "x");

    // Only a Done followed by an Init resets the logo name and the block switch; Init alone kept
    // both above.
    ImgViewDone();
    ImgViewInit();
    MicroscopeInfoView = TMicroscopeInfoView{}; // the core's start state
    EXPECT_EQ(EmInfoGetFontName(), "Arial");
    EXPECT_EQ(EmInfoGetFontSize(), 10);
    EXPECT_FALSE(EmInfoGetShowImgName() || EmInfoGetShowOperator() || EmInfoGetShowSpecimen() ||
                 EmInfoGetShowMicName() || EmInfoGetShowDate() || EmInfoGetShowTime() ||
                 EmInfoGetShowMagn() || EmInfoGetShowHighVoltage() || EmInfoGetShowEnergyLoss() ||
                 EmInfoGetShowMetricLine() || EmInfoGetShowComment() || EmInfoGetShowLogo());
    EXPECT_TRUE(EmInfoGetLogoName().isEmpty());
    // B is still the current buffer here, so false can only come from the switch having been
    // reset.
    EXPECT_FALSE(ImgBuffIsActive(&B));
    EXPECT_EQ(EmInfoCountShown(), 0);
    EXPECT_FALSE(EmInfoAnyShown());
}

TEST_F(ImgView, ShownItemsAreCountedWithoutTheLogo)
{
    using TSet = void (*)(PImgBuffer, int32_t, bool);
    using TGet = bool (*)(PImgBuffer, int32_t);
    // Counted says whether the item adds to the number of shown items, Any whether it alone makes
    // the block count as showing something. The comment is counted but does not satisfy Any; the
    // logo does neither.
    struct Item {
        const char *Name;
        TSet Set;
        TGet Get;
        bool Counted, Any;
    };
    const Item Items[] = {
        {"ImgName", EmInfoSetShowImgName, EmInfoGetShowImgName, true, true},
        {"Operator", EmInfoSetShowOperator, EmInfoGetShowOperator, true, true},
        {"Specimen", EmInfoSetShowSpecimen, EmInfoGetShowSpecimen, true, true},
        {"MicName", EmInfoSetShowMicName, EmInfoGetShowMicName, true, true},
        {"Date", EmInfoSetShowDate, EmInfoGetShowDate, true, true},
        {"Time", EmInfoSetShowTime, EmInfoGetShowTime, true, true},
        {"Magn", EmInfoSetShowMagn, EmInfoGetShowMagn, true, true},
        {"HighVoltage", EmInfoSetShowHighVoltage, EmInfoGetShowHighVoltage, true, true},
        {"EnergyLoss", EmInfoSetShowEnergyLoss, EmInfoGetShowEnergyLoss, true, true},
        {"MetricLine", EmInfoSetShowMetricLine, EmInfoGetShowMetricLine, true, true},
        {"Comment", EmInfoSetShowComment, EmInfoGetShowComment, true, false},
        {"Logo", EmInfoSetShowLogo, EmInfoGetShowLogo, false, false},
    };
    MicroscopeInfoView = TMicroscopeInfoView{};
    for (const Item &I : Items) {
        SCOPED_TRACE(I.Name);
        // The buffer and index are ignored.
        I.Set(&B, 99, true);
        for (const Item &J : Items)
            EXPECT_EQ(J.Get(nullptr, -5), &I == &J) << J.Name;
        EXPECT_EQ(EmInfoCountShown(), I.Counted ? 1 : 0);
        EXPECT_EQ(EmInfoAnyShown(), I.Any);
        I.Set(nullptr, 0, false);
    }
    for (const Item &I : Items)
        I.Set(nullptr, 0, true);
    // Twelve items are on, and the logo is left out of the count.
    EXPECT_EQ(EmInfoCountShown(), 11);
    EXPECT_TRUE(EmInfoAnyShown());
}

TEST_F(ImgView, BlockSwitchBelongsToTheCurrentBuffer)
{
    tImgBuff Current;
    Current.NameBuff = QStringLiteral("buffer1");
    tImgBuff Other;
    Other.NameBuff = QStringLiteral("TMP");
    ActImgBuff = &Current;

    // Other does not bear the current buffer's name, so neither this call nor the one that
    // switches it off below has any effect.
    ImgBuffSetTemImgVisible(&Other, true);
    EXPECT_FALSE(ImgBuffIsActive(&B));
    ImgBuffSetTemImgVisible(&B, true); // "BUFFER1": the same name in another case
    EXPECT_TRUE(ImgBuffIsActive(&B));
    EXPECT_TRUE(ImgBuffIsActive(&Current));
    EXPECT_FALSE(ImgBuffIsActive(&Other));
    ImgBuffSetTemImgVisible(&Other, false);
    EXPECT_TRUE(ImgBuffIsActive(&B));
    // The switch is shared by all buffers of the current name, so turning it off through Current
    // turns it off for B too.
    ImgBuffSetTemImgVisible(&Current, false);
    EXPECT_FALSE(ImgBuffIsActive(&B));

    ActImgBuff = nullptr;
    ImgBuffSetTemImgVisible(&B, true);
    EXPECT_FALSE(ImgBuffIsActive(&B));
}

namespace {
const QString Root = QStringLiteral("Configuration");
const QString Tem = QStringLiteral("Configuration//TEM");

// Starts from the default block, so nothing but the twelve show flags differs from the start
// state.
void TurnAllOn()
{
    MicroscopeInfoView = TMicroscopeInfoView{};
    for (auto Set : {EmInfoSetShowImgName, EmInfoSetShowOperator, EmInfoSetShowSpecimen,
                     EmInfoSetShowMicName, EmInfoSetShowDate, EmInfoSetShowTime, EmInfoSetShowMagn,
                     EmInfoSetShowHighVoltage, EmInfoSetShowEnergyLoss, EmInfoSetShowMetricLine,
                     EmInfoSetShowComment, EmInfoSetShowLogo})
        Set(nullptr, 0, true);
}
} // namespace

TEST_F(ImgView, MicroscopeInfoIsStoredUnderTheTemNode)
{
    TXMLConfig Cfg;
    ASSERT_TRUE(Cfg.NewConfig(QStringLiteral("Pictora")));
    TurnAllOn();
    // One item is off, to show that a false is written out as well instead of being skipped.
    EmInfoSetShowDate(nullptr, 0, false);
    EmInfoSetFontName(QStringLiteral("Courier New"));
    EmInfoSetFontSize(14);
    EmInfoSetLogoName(QStringLiteral("logo.bmp"));
    ActImgBuff = &B;
    ImgBuffSetTemImgVisible(&B, true);
    ASSERT_TRUE(EmInfoWriteXML(Cfg, QStringLiteral("Pictora//") + Root));

    const QString Path = QStringLiteral("Pictora//") + Tem;
    TDynStringArr Names;
    ASSERT_TRUE(Cfg.GetSubRoots(Path, Names, false));
    // The names are compared in order. Operator and specimen are missing because they are not
    // stored, although both are on here.
    EXPECT_EQ(
        QStringList(Names.begin(), Names.end()),
        QStringList({"VisibleTEMimg", "IsHVVisible", "IsImgNameVisible", "IsMicNameVisible",
                     "IsDateVisible", "IsTimeVisible", "IsMagnVisible", "IsEnergyVisible",
                     "IsMetricLineVisible", "IsCommentVisible", "Logo", "FontName", "FontSize"}));
    struct Entry {
        const char *Name;
        const char *Text;
    };
    for (const Entry &E : {Entry{"VisibleTEMimg", "true"}, Entry{"IsHVVisible", "true"},
                           Entry{"IsDateVisible", "false"}, Entry{"IsCommentVisible", "true"},
                           Entry{"FontName", "Courier New"}, Entry{"FontSize", "14"}}) {
        QString Text;
        EXPECT_TRUE(Cfg.GetData(Path, QLatin1String(E.Name), QString(), Text, QString())) << E.Name;
        EXPECT_EQ(Text, QLatin1String(E.Text)) << E.Name;
    }
    // The logo is one node with two named values, its visibility and its file name.
    QString LogoVis, LogoName;
    EXPECT_TRUE(Cfg.GetData(Path, "Logo", "Visible", LogoVis, QString()));
    EXPECT_TRUE(Cfg.GetData(Path, "Logo", "Name", LogoName, QString()));
    EXPECT_EQ(LogoVis, "true");
    EXPECT_EQ(LogoName, "logo.bmp");

    // Read back into the start state: all that is stored returns, operator
    // and specimen stay as they were.
    MicroscopeInfoView = TMicroscopeInfoView{};
    ImgViewDone();
    ImgViewInit();
    ASSERT_TRUE(EmInfoReadXML(Cfg, QStringLiteral("Pictora//") + Root));
    EXPECT_TRUE(ImgBuffIsActive(&B));
    EXPECT_TRUE(EmInfoGetShowImgName() && EmInfoGetShowMicName() && EmInfoGetShowTime() &&
                EmInfoGetShowMagn() && EmInfoGetShowHighVoltage() && EmInfoGetShowEnergyLoss() &&
                EmInfoGetShowMetricLine() && EmInfoGetShowComment() && EmInfoGetShowLogo());
    EXPECT_FALSE(EmInfoGetShowDate());
    EXPECT_FALSE(EmInfoGetShowOperator());
    EXPECT_FALSE(EmInfoGetShowSpecimen());
    EXPECT_EQ(EmInfoGetFontName(), "Courier New");
    EXPECT_EQ(EmInfoGetFontSize(), 14);
    EXPECT_EQ(EmInfoGetLogoName(), "logo.bmp");
}

TEST_F(ImgView, ReadingKeepsWhatTheNodeDoesNotHold)
{
    TXMLConfig Cfg;
    ASSERT_TRUE(Cfg.NewConfig(QStringLiteral("Configuration")));
    TurnAllOn();
    EmInfoSetFontName(QStringLiteral("Courier"));
    // No node: nothing changes.
    EXPECT_FALSE(EmInfoReadXML(Cfg, Root));
    EXPECT_TRUE(EmInfoGetShowTime());

    // A valid false is taken over, while "perhaps" is no Boolean and "big" no number. The last two
    // leave the flag on and the size at 10, and the read still returns true.
    ASSERT_TRUE(Cfg.PutData(Tem, "IsTimeVisible", "", false, true));
    ASSERT_TRUE(Cfg.PutData(Tem, "IsMagnVisible", "", "perhaps", true));
    ASSERT_TRUE(Cfg.PutData(Tem, "FontSize", "", "big", true));
    EXPECT_TRUE(EmInfoReadXML(Cfg, Root));
    EXPECT_FALSE(EmInfoGetShowTime());
    EXPECT_TRUE(EmInfoGetShowMagn());
    EXPECT_TRUE(EmInfoGetShowDate());
    EXPECT_TRUE(EmInfoGetShowLogo());
    EXPECT_EQ(EmInfoGetFontName(), "Courier");
    EXPECT_EQ(EmInfoGetFontSize(), 10);
}

TEST_F(ImgView, WritingLeavesTheLogoPictureAlone)
{
    TXMLConfig Cfg;
    ASSERT_TRUE(Cfg.NewConfig(QStringLiteral("Configuration")));
    // The node's own content stands for the picture data. Writing the settings adds the file name
    // to the same node and must not replace that content.
    ASSERT_TRUE(Cfg.PutData(Tem, "Logo", "", "0A0B", true));
    EmInfoSetLogoName(QStringLiteral("x.png"));
    ASSERT_TRUE(EmInfoWriteXML(Cfg, Root));
    QString Bytes, Name;
    EXPECT_TRUE(Cfg.GetData(Tem, "Logo", "", Bytes, QString()));
    EXPECT_TRUE(Cfg.GetData(Tem, "Logo", "Name", Name, QString()));
    EXPECT_EQ(Bytes, "0A0B");
    EXPECT_EQ(Name, "x.png");
}

// ---------------------------------------------------------------------------
// Readout

TEST_F(ImgView, MicroscopeDataGoesToTheTextWindowAsOneLine)
{
    TDataHdrImg &H = B.ImgArr[1].DataHdrImg;
    H.EMSMagnification = 50000;
    H.EMSHightVoltage = 200000;
    H.EMSEnergy = 12.5f;
    QString Want;
    // The expected line is built from the same texts the image window shows, each followed by a
    // space, the last one too. The test thus checks the joining and not the number formats.
    for (int32_t K = 0; K <= 2; ++K) {
        QString T, Info;
        ImgWndInfoTexts(&B, 1, 0, K, T, Info);
        ASSERT_FALSE(Info.isEmpty()) << K;
        Want += Info + " ";
    }
    TxtBuffClear();
    TxtBuffAddLine(QStringLiteral("earlier"));
    // With false the line is added below the existing text, with true it replaces it.
    ImgMicInfoToTextBuffer(&B, 1, false);
    ASSERT_TRUE(TxtEditorForm);
    EXPECT_TRUE(TxtEditorForm->isVisible());
    EXPECT_EQ(TxtEditorForm->TextBuffREdit->toPlainText(), "earlier\n" + Want);
    ImgMicInfoToTextBuffer(&B, 1, true);
    EXPECT_EQ(TxtEditorForm->TextBuffREdit->toPlainText(), Want);
    // Image 3 does not exist: the call has to do nothing, not even clear the text it was asked to
    // replace.
    ImgMicInfoToTextBuffer(&B, 3, true);
    EXPECT_EQ(TxtEditorForm->TextBuffREdit->toPlainText(), Want);
    TxtEditorForm->hide();
}
