// Burning tools and the scale bar into an image's pixels and taking them out
// again: the kinds and the scale bar are stand-ins set here, drawing through
// the tool's context and the canvas as the real ones will.
#include "toolkinds/ImgToolMode_L.h"

#include "EventRecorder.h"
#include "TestBuffers.h"
#include "TestScaleBar.h"
#include "TestUtil.h"
#include "ToolRecord.h"

#include "core/Array_L.h"
#include "imagebuffer/BufPxl_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "tools/ImgTool_L.h"
#include "toolkinds/ToolKindsInit.h"
#include "imagebuffer/ImgZoom_L.h"

#include <QtCore/QByteArray>
#include <QtCore/QCryptographicHash>
#include <QtGui/QFont>
#include <QtGui/QFontInfo>
#include <gtest/gtest.h>

#include <iostream>

#include <set>
#include <utility>
#include <vector>

using namespace testutil;

namespace {

// Line kind: from point 0 to point 1 in the pen colour.
void LineKind(PImgBuffer B, int32_t I, int32_t Tool, TCanvas &, double, bool)
{
    // Draws through the tool's own BufPxl and ignores the canvas parameter, so the line lands in
    // the image's items while a burn is running. The pointer from ImgToolGet is dereferenced
    // unchecked: a kind relies on being called with a valid tool index.
    TToolImg &T = *ImgToolGet(B, I, Tool);
    const TPoint P = ToolGetPoint(T, 0), Q = ToolGetPoint(T, 1);
    BufPxlLine(T.BufPxl, P.X, P.Y, Q.X, Q.Y, false, true);
}

// Rectangle kind: point 0 to point 1, filled.
void RectKind(PImgBuffer B, int32_t I, int32_t Tool, TCanvas &, double, bool)
{
    TToolImg &T = *ImgToolGet(B, I, Tool);
    // The filled shape also gets an outline around it, so the items hit reach one past the two
    // points on each side. The overlap test allows for that margin.
    BufPxlRectPts(T.BufPxl, ToolGetPoint(T, 0), ToolGetPoint(T, 1), true);
}

// Remembers the canvas size a kind was given.
std::pair<int32_t, int32_t> SeenCanvas;
// Paints nothing. It leaves the size in a global because a draw function has no return value
// through which a test could learn what it was given.
void CanvasKind(PImgBuffer, int32_t, int32_t, TCanvas &C, double, bool) { SeenCanvas = {C.Width(), C.Height()}; }

// The stand-in scale bar: a box at ScaleBox (inclusive); its upper two rows
// a white bar, the rest black text.
TRect ScaleBox{4, 5, 13, 8};
bool ScaleLayout(PImgBuffer, int32_t, int32_t, double, TCanvas &, TRect &Box, TRect &Bar, TRect &Text, int32_t &Len,
                 bool)
{
    // Bar and text share the one box, since ScaleDraw splits the rows itself. Len counts columns
    // inclusively: 13 - 4 + 1 = 10.
    Box = Bar = Text = ScaleBox;
    Len = ScaleBox.Right - ScaleBox.Left + 1;
    return true;
}
void ScaleDraw(PImgBuffer, int32_t, double, TCanvas &C, const TRect &, bool)
{
    // Works from ScaleBox and not from the rectangle passed in, so layout and drawing agree only
    // while ScaleBox stays unchanged between the two calls.
    const TRect &R = ScaleBox;
    C.Brush.Color = clWhite;
    // FillRect leaves out the right and bottom edges, while ScaleBox includes them, hence the + 1.
    // With the default box, rows 5 and 6 become white and rows 7 and 8 black, in columns 4 to 13.
    C.FillRect(TRect{R.Left, R.Top, R.Right + 1, R.Top + 2});
    C.Brush.Color = clBlack;
    C.FillRect(TRect{R.Left, R.Top + 2, R.Right + 1, R.Bottom + 1});
}

QByteArray Pixels(int32_t H)
{
    // The data pointer is used inside the session only. QByteArray makes its own copy of the
    // bytes, so the result stays a true snapshot when the array is written later.
    TArrSession S(H, ArrSessionRead);
    return QByteArray(static_cast<const char *>(ArrGetData(H)), qsizetype(ArrGetDataSize(H)));
}

// Items that differ between two pixel copies of an array of W-wide lines.
std::set<std::pair<int32_t, int32_t>> Changed(const QByteArray &A, const QByteArray &B, int32_t W, int32_t ItemSize)
{
    // Byte offsets become item coordinates, and the set merges several differing bytes of one
    // item. With 2-byte items and W = 20, byte 127 is in item 63, which is x = 3, y = 3. This
    // takes the lines to follow each other without padding. Only the length common to both copies
    // is compared, so a difference in size goes unreported.
    std::set<std::pair<int32_t, int32_t>> R;
    for (qsizetype k = 0; k < A.size() && k < B.size(); ++k)
        if (A[k] != B[k]) {
            const int32_t Item = int32_t(k / ItemSize);
            R.insert({Item % W, Item / W});
        }
    return R;
}

constexpr int32_t ImageTypes[] = {itByte, itWord, itFloat32, itFloat64, itRGB24, itRGB48, itRGBF32};

// Runs the burn with the small draw functions above in place of the real kinds, so the expected
// items can be worked out by hand. They are registered in global tables and hooks, which is why
// SetUp and TearDown have to mirror each other.
class ToolBurn : public ::testing::Test {
protected:
    void SetUp() override
    {
        FEvents.Attach({.RecordWindow = false});
        ToolKindSetDraw(ttLine, LineKind);
        ToolKindSetDraw(ttRectangle, RectKind);
        ToolKindSetDraw(ttPolygon, LineKind);
        ToolMetricLayoutHook = ScaleLayout;
        ToolMetricDrawHook = ScaleDraw;
        // ScaleBox is a global that one of the tests changes, so each test starts by putting the
        // default back.
        ScaleBox = TRect{4, 5, 13, 8};
    }
    void TearDown() override
    {
        // These registrations outlive the fixture and would reach later tests in the same process.
        // ttMarker is listed although SetUp doesn't set it, because one test registers a kind for
        // it.
        for (int32_t T : {ttLine, ttRectangle, ttPolygon, ttMarker})
            ToolKindSetDraw(T, nullptr);
        ToolMetricLayoutHook = nullptr;
        ToolMetricDrawHook = nullptr;
        // The test that sets this hook lets it read a local variable of the test body, which is
        // gone by now, so the hook must not stay in place.
        PolygnGroupIsSelectedHook = nullptr;
    }
    // One W x H image of Type, its items a byte pattern, MinZ 100, MaxZ 200,
    // no tools.
    void Make(int32_t Type, int32_t W = 20, int32_t H = 16)
    {
        B = FBuffs.New("BURN", 1, W, H, Type);
        // A fatal assertion ends just this helper, not the test that called it. Callers therefore
        // wrap Make in ASSERT_NO_FATAL_FAILURE, or they would go on with an unusable buffer.
        ASSERT_EQ(ImgBuffGetCount(B), 1);
        B->ImgArr[0].OprHdrImg.ToolImgArr.clear(); // no scale bar either
        Data = ImgGetDataHandle(B, 0);
        {
            TArrSession S(Data, ArrSessionWrite);
            auto *P = static_cast<uint8_t *>(ArrGetData(Data));
            // The pattern starts 1, 8, 15, 0x3F, 29 and so varies from item to item, which lets a
            // value restored to the wrong place show up.
            for (int64_t k = 0; k < ArrGetDataSize(Data); ++k)
                P[k] = uint8_t(k % 4 == 3 ? 0x3F : k * 7 + 1); // floats stay finite
        }
        // The range is set by hand and not taken from the byte pattern. Where a colour is mapped
        // into it, white becomes 200 and black 100, whatever the items hold.
        ImgSetMinMaxMean(B, 0, 100, 200, 150, 0);
        ImgSetStatDefined(B, 0, true);
    }
    int32_t Tool(int32_t Type, TPoint P, TPoint Q, TColor Color, bool Visible = true)
    {
        // The returned index also sets the drawing order among visible tools: one created later is
        // burnt over an earlier one.
        const int32_t T = ImgToolCreate(B, 0, Type, 0);
        TToolImg &R = ToolRecOf(B, 0, T);
        ToolSetPointCount(R, 2);
        ToolSetPoint(R, 0, P);
        ToolSetPoint(R, 1, Q);
        R.Color = Color;
        ImgToolSetVisible(B, 0, T, Visible);
        return T;
    }
    TRGBF32 At(int32_t X, int32_t Y)
    {
        TArrSession S(Data, ArrSessionRead);
        TRGBF32 V{};
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value. After a failed read the zeros of V are returned.
        EXPECT_TRUE(ArrGetRGBF32XY(Data, X, Y, V));
        return V;
    }
    double GreyAt(int32_t X, int32_t Y)
    {
        TArrSession S(Data, ArrSessionRead);
        double V = 0;
        EXPECT_TRUE(ArrGetDoubleXY(Data, X, Y, V));
        return V;
    }

    // FBuffs is constructed from FEvents, so FEvents must be declared first. Members are built in
    // this order and destroyed in reverse.
    TEventRecorder FEvents;
    TTestBuffers FBuffs{FEvents};
    PImgBuffer B = nullptr;
    int32_t Data = -1;
};

TEST_F(ToolBurn, OverlappingToolsBurnWhereDrawnAndComeOutExactly)
{
    for (const int32_t Type : ImageTypes) {
        SCOPED_TRACE(Type);
        ASSERT_NO_FATAL_FAILURE(Make(Type));
        // 8-bit colour takes the colour's bytes; the others map it into
        // [MinZ, MaxZ], 16-bit colour channel by channel.
        const bool Colour = Type == itRGB24;
        // A white line across a black one, and a filled rectangle over both.
        Tool(ttLine, {2, 3}, {10, 3}, clWhite);
        // Crosses the white line at (5, 3). Being created later, it has to win there, which is
        // what the check for black at that item relies on.
        Tool(ttLine, {5, 0}, {5, 12}, clBlack);
        Tool(ttRectangle, {8, 2}, {12, 6}, clWhite);
        const QByteArray Before = Pixels(Data);

        ImgToolsBurn(B, 0, Type);
        // An item counts as hit only when its value changed, so one that already held the burnt
        // value would be missed.
        const auto Hit = Changed(Before, Pixels(Data), 20, ArrGetItemSize(Data));
        std::set<std::pair<int32_t, int32_t>> Lines;
        // The white line runs on to x = 10, but from column 7 the rectangle with its outline
        // covers it. Items further right are accounted for by the rectangle.
        for (int32_t x = 2; x <= 7; ++x)
            Lines.insert({x, 3});
        for (int32_t y = 0; y <= 12; ++y)
            Lines.insert({5, y});
        for (const auto &P : Lines)
            EXPECT_TRUE(Hit.count(P)) << P.first << "," << P.second;
        // The loop before proves that the lines were drawn. This one proves the reverse, that
        // nothing outside the lines and the rectangle was touched. The rectangle 8..12 by 2..6
        // grows by its outline to 7..13 by 1..7.
        for (const auto &[X, Y] : Hit) {
            // A filled shape is burnt with its outline around it.
            const bool InRect = X >= 7 && X <= 13 && Y >= 1 && Y <= 7;
            EXPECT_TRUE(Lines.count({X, Y}) || InRect) << "drawn nowhere else: " << X << "," << Y;
        }
        // For itRGB24 the colour's bytes go in unchanged, giving 255 and 0. The other types give
        // 200 and 100. The checks below read a different channel at different items, so a mix-up
        // of channels has a chance to show.
        const float White = Colour ? 255.f : 200.f, Black = Colour ? 0.f : 100.f;
        EXPECT_FLOAT_EQ(At(3, 3).r, White) << "into [MinZ, MaxZ]";
        EXPECT_FLOAT_EQ(At(5, 9).g, Black);
        EXPECT_FLOAT_EQ(At(5, 3).b, Black) << "the later tool is on top";
        EXPECT_FLOAT_EQ(At(10, 4).r, White) << "filled";

        // Item (5, 3) was burnt twice, first white and then black. The comparison holds only if
        // the value from before both burns ends up there, not the white that the second tool
        // found.
        ImgToolsUnburn(B, 0);
        EXPECT_EQ(Pixels(Data), Before) << "every former item back, also under two tools";
        // Nothing saved by the burn may be left over, or this call would write old values a second
        // time.
        ImgToolsUnburn(B, 0);
        EXPECT_EQ(Pixels(Data), Before) << "a second unburn changes nothing";
        // The next round creates a buffer under the same name, so this one has to go first.
        FBuffs.Clear();
    }
}

TEST_F(ToolBurn, EveryToolIsBurntAndRestoredHoweverMany)
{
    ASSERT_NO_FATAL_FAILURE(Make(itWord, 50, 60));
    // One single-item line for each of the 50 * 60 = 3000 items: tool 127 sits at (27, 2). No two
    // tools overlap.
    for (int32_t i = 0; i < 3000; ++i)
        Tool(ttLine, {i % 50, i / 50}, {i % 50, i / 50}, clWhite);
    const QByteArray Before = Pixels(Data);
    ImgToolsBurn(B, 0, itWord);
    int32_t Burnt = 0;
    // Counting the value 200 is valid because no word of the pattern holds it beforehand. A high
    // byte of 0 occurs only next to a low byte of 249, and every second word has the high byte
    // 0x3F.
    for (int32_t i = 0; i < 3000; ++i)
        Burnt += GreyAt(i % 50, i / 50) == 200;
    EXPECT_EQ(Burnt, 3000);
    ImgToolsUnburn(B, 0);
    EXPECT_EQ(Pixels(Data), Before);
}

TEST_F(ToolBurn, HiddenToolsOnlyWhenShownInTheBackground)
{
    bool GroupSelected = false;
    static bool *Selected = nullptr;
    // The lambda captures nothing, so it reaches the local variable through a static pointer. The
    // assignment is separate from the initialisation, which runs once per process: when the test
    // is repeated, the pointer must take the new address.
    Selected = &GroupSelected;
    PolygnGroupIsSelectedHook = [](int32_t) { return *Selected; };
    // Background matters for hidden tools, as the first two rows show. A polygon needs its group
    // selected as well, whether it is visible or hidden.
    struct TCase {
        int32_t Type;
        bool Visible, Background, Group, Burnt;
    } const Cases[] = {
        {ttLine, false, false, false, false},
        {ttLine, false, true, false, true},
        {ttPolygon, false, true, false, false},
        {ttPolygon, false, true, true, true},
        {ttPolygon, true, false, false, false}, // not drawn either
        {ttPolygon, true, false, true, true},
        {ttLine, true, false, false, true},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Type << C.Visible << C.Background << C.Group);
        ASSERT_NO_FATAL_FAILURE(Make(itByte));
        GroupSelected = C.Group;
        ImgSetToolBkgVisible(B, 0, C.Type, C.Background);
        Tool(C.Type, {1, 1}, {6, 1}, clWhite, C.Visible);
        const QByteArray Before = Pixels(Data);
        ImgToolsBurn(B, 0, itByte);
        EXPECT_EQ(Pixels(Data) != Before, C.Burnt);
        ImgToolsUnburn(B, 0);
        EXPECT_EQ(Pixels(Data), Before);
        FBuffs.Clear();
    }

    // Background tools go first: a visible tool earlier in the list still
    // ends on top.
    ASSERT_NO_FATAL_FAILURE(Make(itByte));
    // The hidden black line is later in the list but counts as a background tool, so the visible
    // white line is burnt after it. Going by list order alone, item (3, 1) would end as 100 and
    // not 200.
    ImgSetToolBkgVisible(B, 0, ttLine, true);
    Tool(ttLine, {1, 1}, {6, 1}, clWhite);
    Tool(ttLine, {1, 1}, {6, 1}, clBlack, false);
    ImgToolsBurn(B, 0, itByte);
    EXPECT_EQ(GreyAt(3, 1), 200);
    ImgToolsUnburn(B, 0);
}

TEST_F(ToolBurn, AScratchCanvasThatDoesNotStayInTheToolEvenWithAWindow)
{
    ASSERT_NO_FATAL_FAILURE(Make(itWord));
    ToolKindSetDraw(ttMarker, CanvasKind);
    // A size the burn does not produce, so the comparison with 1 x 1 fails if the kind is never
    // called.
    SeenCanvas = {0, 0};
    const int32_t T = Tool(ttMarker, {0, 0}, {0, 0}, clWhite);
    ImgToolsBurn(B, 0, itWord);
    EXPECT_EQ(SeenCanvas, (std::pair<int32_t, int32_t>{1, 1}));
    // The tool must not go on pointing to the canvas that was lent to it for the burn, as later
    // drawing goes through the same BufPxl.
    EXPECT_EQ(ImgToolGet(B, 0, T)->BufPxl.bpCanvas, nullptr);
    EXPECT_FALSE(ImgToolGet(B, 0, T)->BufPxl.BurnPxl) << "back in canvas mode";
    ImgToolsUnburn(B, 0);

    // With a window too: nothing a kind paints reaches the window.
    ASSERT_TRUE(ImgWndCreate(B, 0));
    // Without a window canvas the second burn would merely repeat the first, so this is a fatal
    // check.
    ASSERT_TRUE(ImgWndGetCanvas(B, 0));
    // Clears the 1 x 1 left by the first burn, which would otherwise pass for a result of the
    // second.
    SeenCanvas = {-1, -1};
    ImgToolsBurn(B, 0, itWord);
    EXPECT_EQ(SeenCanvas, (std::pair<int32_t, int32_t>{1, 1}));
    ImgToolsUnburn(B, 0);
    ImgWndDestroy(B, 0);
}

TEST_F(ToolBurn, ScaleBarBurntAsGreyAndRestored)
{
    for (const int32_t Type : ImageTypes) {
        if (Type == itRGBF32)
            continue; // no grey value for it
        SCOPED_TRACE(Type);
        ASSERT_NO_FATAL_FAILURE(Make(Type));
        ImgToolCreate(B, 0, ttMetric, 0);
        const QByteArray Before = Pixels(Data);
        // Starts at 1 x 1 and is resized by the save. The box 4..13 by 5..8 grows to 3..14 by
        // 4..9, hence 12 x 6 items. Its item type must match the image's.
        TArrOwner Save(1, 1, 1, Type);
        TRect Rect;
        ASSERT_TRUE(ImgScaleBarSavePixels(B, 0, Rect, Save.Handle(), true));
        EXPECT_EQ(Rect, (TRect{3, 4, 14, 9})) << "one pixel wider on every side";
        EXPECT_EQ(ArrGetWidth(Save.Handle()), 12);
        EXPECT_EQ(ArrGetHeight(Save.Handle()), 6);

        // The pixels have to be saved before this call, since the restore below works from that
        // copy.
        ImgScaleBarBurn(B, 0, true);
        const auto Hit = Changed(Before, Pixels(Data), 20, ArrGetItemSize(Data));
        for (const auto &[X, Y] : Hit)
            EXPECT_TRUE(X >= 4 && X <= 13 && Y >= 5 && Y <= 8) << X << "," << Y;
        // Holds for itRGB24 too, where a tool's white is burnt as 255: the scale bar goes in as a
        // grey value within the range. (4, 5) and (13, 6) are opposite corners of the white rows,
        // and (8, 8) lies in the last black row.
        EXPECT_DOUBLE_EQ(GreyAt(4, 5), 200) << "white is MaxZ";
        EXPECT_DOUBLE_EQ(GreyAt(13, 6), 200);
        EXPECT_DOUBLE_EQ(GreyAt(8, 8), 100) << "black is MinZ";

        ImgScaleBarRestorePixels(B, 0, Rect, Save.Handle());
        EXPECT_EQ(Pixels(Data), Before);
        FBuffs.Clear();
    }
}

TEST_F(ToolBurn, ScaleBarAtTheImageCornerSavesWhatExists)
{
    ASSERT_NO_FATAL_FAILURE(Make(itByte));
    ImgToolCreate(B, 0, ttMetric, 0);
    ScaleBox = TRect{0, 0, 5, 3};
    const QByteArray Before = Pixels(Data);
    TArrOwner Save(1, 1, 1, itByte);
    TRect Rect;
    ASSERT_TRUE(ImgScaleBarSavePixels(B, 0, Rect, Save.Handle(), true));
    // The margin reaches column and row -1, and the rectangle reports it unclipped. The restore
    // has to map the saved items back with that offset and leave out those outside the image.
    EXPECT_EQ(Rect, (TRect{-1, -1, 6, 4}));
    ImgScaleBarBurn(B, 0, true);
    EXPECT_NE(Pixels(Data), Before);
    ImgScaleBarRestorePixels(B, 0, Rect, Save.Handle());
    EXPECT_EQ(Pixels(Data), Before);

    // A layout larger than the image keeps what lies in the image.
    ScaleBox = TRect{0, 0, 5000, 3};
    ASSERT_TRUE(ImgScaleBarSavePixels(B, 0, Rect, Save.Handle(), true));
    // The right edge would be 5001 but is cut to 20, one past the last column 19. The other sides
    // keep their one-pixel margin.
    EXPECT_EQ(Rect, (TRect{-1, -1, 20, 4}));
    ImgScaleBarBurn(B, 0, true);
    EXPECT_NE(Pixels(Data), Before);
    ImgScaleBarRestorePixels(B, 0, Rect, Save.Handle());
    EXPECT_EQ(Pixels(Data), Before);
}

TEST_F(ToolBurn, WithoutScaleBarNothingIsSavedBurntOrRestored)
{
    ASSERT_NO_FATAL_FAILURE(Make(itWord));
    const QByteArray Before = Pixels(Data);
    TArrOwner Save(1, 1, 1, itWord);
    // Starts with non-zero values, so the check below shows that a refused save resets the
    // rectangle instead of leaving it as it was.
    TRect Rect{1, 2, 3, 4};
    EXPECT_FALSE(ImgScaleBarSavePixels(B, 0, Rect, Save.Handle(), true));
    EXPECT_EQ(Rect, (TRect{0, 0, 0, 0}));
    ImgScaleBarBurn(B, 0, true);
    // Read as an inclusive box, the zero rectangle would still name item (0, 0). The comparison
    // after it shows that this item isn't overwritten from the save array.
    ImgScaleBarRestorePixels(B, 0, Rect, Save.Handle());
    EXPECT_EQ(Pixels(Data), Before);

    // A save array of another item type is refused rather than misread.
    ImgToolCreate(B, 0, ttMetric, 0);
    TArrOwner Bytes(1, 1, 1, itByte);
    EXPECT_FALSE(ImgScaleBarSavePixels(B, 0, Rect, Bytes.Handle(), true));
    EXPECT_EQ(Rect, (TRect{0, 0, 0, 0}));
}


// ---- the real kinds ----

class BurnKinds : public ::testing::Test {
protected:
    void SetUp() override
    {
        FEvents.Attach({.RecordWindow = false});
        // Called for each test, because the ToolBurn tests leave the draw functions and hooks they
        // used set to null in the same process.
        ToolKindsInit();
        B = FBuffs.New("KINDS", 1, 160, 120, itWord);
        Data = ImgGetDataHandle(B, 0);
        {
            TArrSession S(Data, ArrSessionWrite);
            // The values lie between 1000 and 1499 and differ between neighbours: (20, 60) holds
            // 1000 + 920 % 500 = 1420.
            for (int32_t y = 0; y < 120; ++y)
                for (int32_t x = 0; x < 160; ++x)
                    ArrPutDoubleXY(Data, x, y, 1000 + (x * 7 + y * 13) % 500);
        }
        B->ImgArr[0].DataHdrImg.ZoomCoeffImg = 1;
        B->ImgArr[0].OprHdrImg.ZoomImgSign = 0;
    }
    int32_t Line(TPoint P, TPoint Q)
    {
        const int32_t T = ImgToolCreate(B, 0, ttLine, 0);
        TToolImg &R = ToolRecOf(B, 0, T);
        // The real line kind is given three points. The third is set equal to the end point.
        R.DblCoord = {TDoublePoint(P), TDoublePoint(Q), TDoublePoint(Q)};
        R.Color = clWhite;
        ImgToolSetVisible(B, 0, T, true);
        return T;
    }
    // Burns, notes the changed items and takes the burn out again, so several calls can share one
    // Before. The width of 160 and the item size of 2 belong to the buffer made in SetUp.
    std::set<std::pair<int32_t, int32_t>> BurntBy(const QByteArray &Before)
    {
        ImgToolsBurn(B, 0, itWord);
        const auto Hit = Changed(Before, Pixels(Data), 160, 2);
        ImgToolsUnburn(B, 0);
        EXPECT_EQ(Pixels(Data), Before);
        return Hit;
    }

    TEventRecorder FEvents;
    TTestBuffers FBuffs{FEvents};
    PImgBuffer B = nullptr;
    int32_t Data = -1;
};

TEST_F(BurnKinds, NumbersAreBurntIntoThePixelsAndNeverReachTheWindow)
{
    Line({20, 60}, {120, 60});
    ASSERT_TRUE(ImgWndCreate(B, 0));
    TCanvas *Wnd = ImgWndGetCanvas(B, 0);
    ASSERT_TRUE(Wnd && Wnd->Image());
    Wnd->Image()->fill(Qt::black);
    // An independent copy of the window's content. The window is filled with black first so that
    // both burns are compared against a known picture.
    const QImage Screen = Wnd->Image()->copy();
    const QByteArray Before = Pixels(Data);

    ImgSetLabelVisible(B, 0, ttLine, false);
    const auto Plain = BurntBy(Before);
    ImgSetLabelVisible(B, 0, ttLine, true);
    const auto Numbered = BurntBy(Before);
    EXPECT_FALSE(Plain.empty());
    // The two burns differ in label visibility alone, so the extra items come from the number. The
    // margin of 20 keeps a few stray items from passing for it.
    EXPECT_GT(Numbered.size(), Plain.size() + 20) << "the number's box is in the pixels";
    for (const auto &P : Plain)
        EXPECT_TRUE(Numbered.count(P));
    EXPECT_EQ(*Wnd->Image(), Screen) << "nothing drawn on the window";
    ImgWndDestroy(B, 0);
}

TEST_F(BurnKinds, TheLegendIsBurntInsideItsBoxWithTheBoxWhenItHasOne)
{
    B->ImgLegendPrmsMask = 1 | 8;
    B->ImgLegendFontSize = 10;
    B->ImgLegendFontColor = clWhite;
    B->ImgArr[0].DataHdrImg.MagnName = QStringLiteral("50k");
    int32_t T = -1;
    // The new buffer may already hold a legend, so one is created only when the search from the
    // start of the list finds none.
    if (!ImgToolFindNext(B, 0, ttLegend, -1, T))
        T = ImgToolCreate(B, 0, ttLegend, 0);
    TToolImg &R = ToolRecOf(B, 0, T);
    // The second point is deliberately too close to the first. The burn has to work out the real
    // size of the box and write its corner back into the tool.
    R.DblCoord = {{30, 40}, {31, 41}};
    ImgToolSetVisible(B, 0, T, true);
    const QByteArray Before = Pixels(Data);
    size_t Sizes[2] = {};
    for (const bool Box : {false, true}) {
        SCOPED_TRACE(Box);
        B->ImgLegendBkgColor = Box ? 0x404040 : clNone;
        const auto Hit = BurntBy(Before);
        // Read after the burn, because point 1 is the corner the burn has just set. An x above 50
        // proves that it moved from the initial 31.
        const TPoint P1 = ToolGetPoint(R, 1);
        ASSERT_GT(P1.X, 50);
        for (const auto &[X, Y] : Hit)
            EXPECT_TRUE(X >= 30 && X <= P1.X && Y >= 40 && Y <= P1.Y) << X << "," << Y;
        Sizes[Box] = Hit.size();
        if (Box) {
            // Asks for nine tenths of the area. With a corner at (90, 70) that would be 60 * 30 *
            // 9 / 10 = 1620 items.
            EXPECT_GT(Hit.size(), size_t((P1.X - 30) * (P1.Y - 40) * 9 / 10)) << "the whole box";
        }
    }
    EXPECT_GT(Sizes[0], 20u) << "the text alone";
    EXPECT_LT(Sizes[0] * 2, Sizes[1]);
}

TEST_F(BurnKinds, TheWaterMarkIsBurntInsideItsStripeAlongItsAxis)
{
    B->WaterMarkText = QStringLiteral("MARK\r\nTWO");
    B->WaterMarkFontColor = clWhite;
    int32_t T = -1;
    if (!ImgToolFindNext(B, 0, ttWaterMark, -1, T))
        T = ImgToolCreate(B, 0, ttWaterMark, 0);
    TToolImg &R = ToolRecOf(B, 0, T);
    R.FontColor = clWhite;
    // The stripe reaches 20 to each side of its axis, and the bounds below allow one more for the
    // edge.
    R.Params[0] = 20;
    ImgToolSetVisible(B, 0, T, true);
    const QByteArray Before = Pixels(Data);
    const TKeep<bool> NoFill{BufPxlTranslucentFill, false};
    // Across the image and down it: the text stays in the stripe's bounds.
    for (const auto &[P, Q] : {std::pair{TPoint{20, 60}, TPoint{140, 60}}, std::pair{TPoint{80, 10}, TPoint{80, 110}}}) {
        R.DblCoord = {TDoublePoint(P), TDoublePoint(Q)};
        // The mode has to agree with the direction of the two points, so it is derived from them.
        B->WaterMarkMode = P.Y == Q.Y ? wmLeftToRight : wmTopToDown;
        const auto Hit = BurntBy(Before);
        EXPECT_GT(Hit.size(), 60u);
        // The limits bite across the axis: rows 39 to 81 for the first stripe, columns 59 to 101
        // for the second. Lengthwise they reach beyond the 160 x 120 image and exclude nothing.
        for (const auto &[X, Y] : Hit)
            EXPECT_TRUE(X >= std::min(P.X, Q.X) - 21 && X <= std::max(P.X, Q.X) + 21 &&
                        Y >= std::min(P.Y, Q.Y) - 21 && Y <= std::max(P.Y, Q.Y) + 21)
                << X << "," << Y;
    }
}

TEST_F(BurnKinds, TheScaleBarIsKeptWhereItIsBurntAtEveryZoomAlsoWithARepaintBetween)
{
    TestScaleBar(B, 0, 5, 8);
    Line({10, 10}, {100, 10});
    const QByteArray Before = Pixels(Data);
    for (const auto &[Coeff, Sign] : {std::pair{1.0, 0}, std::pair{4.0, 1}, std::pair{3.0, 0}}) {
        SCOPED_TRACE(Coeff * (Sign ? -1 : 1));
        B->ImgArr[0].DataHdrImg.ZoomCoeffImg = Coeff;
        B->ImgArr[0].OprHdrImg.ZoomImgSign = Sign;
        ImgToolsBurn(B, 0, itWord);
        // Taken with the tools already burnt, so the comparison below shows the scale bar's items
        // alone and not those of the line.
        const QByteArray Tools = Pixels(Data);
        TArrOwner Save(1, 1, 1, itWord);
        TRect Rect;
        ASSERT_TRUE(ImgScaleBarSavePixels(B, 0, Rect, Save.Handle(), true));
        ImgScaleBarBurn(B, 0, true);
        const auto Hit = Changed(Tools, Pixels(Data), 160, 2);
        EXPECT_FALSE(Hit.empty());
        for (const auto &[X, Y] : Hit)
            EXPECT_TRUE(X >= Rect.Left && X <= Rect.Right && Y >= Rect.Top && Y <= Rect.Bottom) << X << "," << Y;
        // A repaint of the window meanwhile changes nothing in the pixels.
        QImage Shown(160, 120, QImage::Format_RGB32);
        TCanvas C(&Shown);
        ImgToolsDrawAll(B, 0, 0, 0, ImgGetZoomFactor(B, 0), &C, true, true, false, false);
        // The two burns are taken out in reverse order. The saved pixels were copied with the
        // tools in them, so restoring them after the unburn could put tool pixels back into the
        // image.
        ImgScaleBarRestorePixels(B, 0, Rect, Save.Handle());
        ImgToolsUnburn(B, 0);
        EXPECT_EQ(Pixels(Data), Before);
    }
}

// Lines (one crossing two edges, one over another), a rectangle, their
// numbers and lengths, the legend in its box and a water mark, on each item
// type a burn is made for: the burnt pixels are pinned, and the unburn gives
// back every byte. Text is rendered by the machine's fonts; the sums were
// taken with DejaVu Sans.
class BurnScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        FEvents.Attach({.RecordWindow = false});
        ToolKindsInit();
    }
    // Builds the same scene for one item type, checks the exact restore itself, and returns a
    // fingerprint of the burnt pixels. A caller that ignores the result still gets the restore
    // check.
    std::string Burn(int32_t Type)
    {
        PImgBuffer B = FBuffs.New("SCENE", 1, 240, 180, Type);
        tImg &I = B->ImgArr[0];
        I.DataHdrImg.ZoomCoeffImg = 1;
        I.OprHdrImg.ZoomImgSign = 0;
        I.OprHdrImg.ColorToolTypes.fill(0xFFFFFF);
        I.OprHdrImg.LabelVisible.fill(-1);
        I.DataHdrImg.MagnName = QStringLiteral("40k");
        const int32_t Data = ImgGetDataHandle(B, 0);
        {
            TArrSession S(Data, ArrSessionWrite);
            auto *P = static_cast<uint8_t *>(ArrGetData(Data));
            for (int64_t k = 0; k < ArrGetDataSize(Data); ++k)
                P[k] = uint8_t(k % 4 == 3 ? 0x3F : k * 7 + 1); // floats stay finite
        }
        ImgSetMinMaxMean(B, 0, 100, 200, 150, 0);
        ImgSetStatDefined(B, 0, true);
        B->ToolLegendViewProps.bIsPaintToolLegend = true;
        B->ToolLegendViewProps.bIsPaintToolLen = true;
        // The third line starts at x = -30 and ends at 250 in an image 240 wide, so both ends lie
        // outside. The last one has equal end points and so a length of zero.
        const std::pair<TDoublePoint, TDoublePoint> Lines[] = {
            {{10, 20}, {200, 150}}, {{11, 20}, {201, 151}}, {{-30, 100}, {250, 90}}, {{120, 5}, {125, 175}}, {{60, 60}, {60, 60}}};
        for (const auto &[P, Q] : Lines) {
            const int32_t T = ImgToolCreate(B, 0, ttLine, 0);
            ImgToolGet(B, 0, T)->DblCoord = {P, Q, Q};
            ImgToolSetVisible(B, 0, T, true);
        }
        const int32_t Rect = ImgToolCreate(B, 0, ttRectangle, 0);
        ImgToolGet(B, 0, Rect)->DblCoord = {{150, 30}, {220, 70}};
        ImgToolSetVisible(B, 0, Rect, true);
        B->ImgLegendPrmsMask = 1 | 4 | 8;
        B->ImgLegendFontSize = 10;
        B->ImgLegendBkgColor = 0x202020;
        B->ImgLegendFontColor = clWhite;
        B->WaterMarkText = QStringLiteral("MARK\r\nTWO");
        B->WaterMarkFontColor = clWhite;
        for (const int32_t Kind : {ttLegend, ttWaterMark}) {
            int32_t T = -1;
            if (!ImgToolFindNext(B, 0, Kind, -1, T))
                T = ImgToolCreate(B, 0, Kind, 0);
            TToolImg &R = ToolRecOf(B, 0, T);
            R.FontColor = clWhite;
            if (Kind == ttLegend) {
                // As with the second point in the legend test, these corners are only a start from
                // which the burn sizes the box.
                R.DblCoord = {{5, 5}, {6, 6}};
            } else {
                R.DblCoord = {{20, 120}, {220, 120}};
                R.Params[0] = 30;
            }
            ImgToolSetVisible(B, 0, T, true);
        }
        const QByteArray Before = Pixels(Data);
        ImgToolsBurn(B, 0, Type);
        // Copied between burn and unburn, as the array holds its original bytes again afterwards.
        const QByteArray Burnt = Pixels(Data);
        ImgToolsUnburn(B, 0);
        EXPECT_EQ(Pixels(Data), Before);
        FBuffs.Clear();
        // The first 16 of the 32 hex digits, the length of the sums in the table below. The hash
        // serves as a fingerprint: one changed byte gives another value.
        return QCryptographicHash::hash(Burnt, QCryptographicHash::Md5).toHex().left(16).toStdString();
    }

    TEventRecorder FEvents;
    TTestBuffers FBuffs{FEvents};
};

TEST_F(BurnScene, BurntPixelsArePinnedOnEveryTypeAndComeOutExactly)
{
    // Texts are drawn in "Arial", which the fonts the build installs give as
    // Liberation Sans; with another font only the exact restore is checked,
    // and the test says so.
    const QString Arial = QFontInfo(QFont(QStringLiteral("Arial"))).family();
    const bool PinnedFont = Arial == QStringLiteral("Liberation Sans");
    const std::pair<int32_t, const char *> Sums[] = {
        {itWord, "fed24d0669a62eef"}, {itByte, "b99b65cbbb03c18b"}, {itRGB24, "150345342bf473e3"}, {itFloat32, "9b70bc6b0e10d3ad"}};
    for (const auto &[Type, Sum] : Sums) {
        SCOPED_TRACE(Type);
        // Runs with any font, because the check for the exact restore inside Burn does not depend
        // on how the text looks.
        const std::string Got = Burn(Type);
        if (PinnedFont) {
            EXPECT_EQ(Got, Sum);
        }
    }
    // Skipping comes after the loop so that the restore has been checked on each type by then. A
    // skip at the top would lose those checks too.
    if (!PinnedFont)
        GTEST_SKIP() << "burnt pixels not compared: \"Arial\" is " << Arial.toStdString()
                     << ", not Liberation Sans (fonts-liberation)";
}

} // namespace
