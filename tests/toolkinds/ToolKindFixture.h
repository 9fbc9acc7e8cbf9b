#pragma once
// A small image without a window for the tests of one tool kind: tools made
// with the points given, hit tests and mouse events through the kind's own
// operations, and the events they raise.
#include "EventRecorder.h"
#include "TestBuffers.h"
#include "ToolEditDriver.h"
#include "ToolRecord.h"

#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgZoom_L.h"
#include "services/Mouse_L.h"
#include "services/Service_L_Ctrl.h"
#include "toolkinds/ImgToolMode_L.h"
#include "toolkinds/ToolKindsInit.h"
#include "tools/ImgTool_L.h"
#include "tools/ToolKind_L.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace testutil {

class TToolKindFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Events.Attach();
        // Other tests of this program swap the kinds' drawing out.
        ToolKindsInit();
        Saved = *ImgToolStateGet();
        *ImgToolStateGet() = tImgToolState{};
        SavedPick = ToolPickDistance;
        ToolPickDistance = 7;
        B = Buffers.New(QStringLiteral("KINDS"), 1, 200, 100, itByte);
        B->nToolsHistoryMaxSize = 50;
        tOprHdrImg &O = B->ImgArr[0].OprHdrImg;
        B->ImgArr[0].DataHdrImg.ZoomCoeffImg = 1;
        O.ZoomImgSign = 0;
        O.bIsSizePolygonEnable = 1;
        O.bIsSizePolylineEnable = 1;
    }
    void TearDown() override
    {
        SvcKeyboardModifiersHook = nullptr;
        // Creation without a window sets the screen's cursor.
        MouseSetDefault();
        *ImgToolStateGet() = Saved;
        ToolPickDistance = SavedPick;
    }

    // A visible, enabled, unselected tool that may move, turn and resize.
    int32_t Make(int32_t Type, int32_t Sub, std::initializer_list<TDoublePoint> Pts)
    {
        const int32_t T = ImgToolCreate(B, 0, Type, 0);
        EXPECT_GE(T, 0);
        TToolImg &R = ToolRecOf(B, 0, T);
        R.DblCoord = Pts;
        R.SubType = Sub;
        R.Enable = 1;
        R.Visible = 1;
        R.bCanMove = R.bCanRotate = R.bCanResizeLength = R.bCanResizeWidth = -1;
        R.Select = 0;
        R.iActPoint = 0;
        R.nShowMode = 0;
        return T;
    }
    TToolImg &Rec(int32_t T) { return ToolRecOf(B, 0, T); }

    // The kind's hit place at an image point, -1 for no hit.
    int32_t Hit(int32_t Tool, int32_t X, int32_t Y)
    {
        int32_t H = 0;
        const TToolKind *K = ToolKindFind(Rec(Tool).TypeTool);
        return K && K->HitTest && K->HitTest(B, 0, Tool, X, Y, nullptr, H) ? H : -1;
    }

    // One mouse event at window point Pt in tool mode Mode, through the
    // kind's MouseEdit and the end it asks for; the capture point follows as
    // the mouse frame keeps it.
    void Event(int32_t Tool, int32_t Pos, int32_t Ev, TPoint Pt, int32_t Mode = 0, uint16_t Shift = ssLeft)
    {
        Editor(Tool).Event(Tool, Pos, Ev, Pt, Mode, Shift);
    }
    void Drag(int32_t Tool, int32_t Pos, TPoint From, TPoint To, uint16_t Shift = ssLeft)
    {
        Editor(Tool).Drag(Tool, Pos, From, To, Shift);
    }
    TToolEditDriver Editor(int32_t Tool)
    {
        const TToolKind *K = ToolKindFind(Rec(Tool).TypeTool);
        return {B, 0, K ? K->MouseEdit : nullptr};
    }
    // A key on the focused image, its current type as the key's type.
    bool Key(uint16_t K, bool Ctrl = false, bool Shift = false, bool Down = true)
    {
        int32_t Curr = -1;
        ImgToolGetCurrType(B, 0, Curr);
        return ToolKeyProcess(B, 0, K, Curr, Down, Ctrl, Shift, false);
    }
    std::vector<intptr_t> Ids() { return EventIds(Events.Delivered()); }
    static bool Has(const std::vector<intptr_t> &V, intptr_t Id)
    {
        return std::find(V.begin(), V.end(), Id) != V.end();
    }
    void Modifiers(Qt::KeyboardModifiers M)
    {
        SvcKeyboardModifiersHook = [M] { return M; };
    }

    TEventRecorder Events;
    TTestBuffers Buffers{Events};
    PImgBuffer B = nullptr;
    tImgToolState Saved;
    int32_t SavedPick = 0;
};

inline TDoublePoint Dp(double X, double Y) { return {X, Y}; }

inline void ExpectPoints(const TToolImg &T, std::initializer_list<TDoublePoint> E)
{
    ASSERT_EQ(T.DblCoord.size(), E.size());
    size_t i = 0;
    for (const TDoublePoint &Q : E) {
        EXPECT_DOUBLE_EQ(T.DblCoord[i].X, Q.X) << i;
        EXPECT_DOUBLE_EQ(T.DblCoord[i].Y, Q.Y) << i;
        ++i;
    }
}

} // namespace testutil
