// The eight polygon groups and the operations on an image's polygons.
#include "ImgWndTestEnv.h"
#include "ToolRecord.h"

#include "imagebuffer/ImgView_L.h"
#include "imagewindow/PolygnGroup_U.h"
#include "toolkinds/ImgToolMode_L.h"
#include "toolkinds/ToolKindsInit.h"
#include "tools/ImgTool_L.h"

using namespace testutil;

namespace polygngrouptest {

// Only the message id is compared, so a match says nothing about which image or buffer the event
// was for.
bool HasId(const std::vector<TRecEvent> &L, intptr_t Id)
{
    return std::any_of(L.begin(), L.end(), [Id](const TRecEvent &E) { return E.Id == Id; });
}

// Each test gets a fresh one-image buffer B of 100 by 80 with the tool kinds registered; the
// helpers all work on its image 0.
class PolygnGroup : public ImgWndFixture {
protected:
    void SetUp() override
    {
        ImgWndFixture::SetUp();
        ToolKindsInit();
        B = Make(QStringLiteral("POLYG"), 1, 100, 80);
        // Making the buffer may post events; reading them here empties the list, so a test sees
        // only what its own calls post.
        Events.Delivered();
    }
    void TearDown() override
    {
        // The tool model is torn down and set up again so that tools and kinds from this test do
        // not carry over into the next.
        ImgToolModelDone();
        ImgToolModelInit();
        ImgWndFixture::TearDown();
    }
    // Makes a polygon with exactly the given points by writing them straight into the tool record,
    // and returns its index for later ImgToolGet calls.
    int32_t Polygon(std::vector<TDoublePoint> Points)
    {
        const int32_t T = ImgToolCreate(B, 0, ttPolygon, -1);
        EXPECT_GE(T, 0);
        TToolImg &R = ToolRecOf(B, 0, T);
        R.DblCoord = std::move(Points);
        R.Visible = -1;
        return T;
    }
    // The length of the undo history of image 0's tools; tests compare it before and after a call.
    size_t Snapshots() const { return B->ImgArr[0].OprHdrImg.ToolsHistory.HistoryBuff.size(); }
    int32_t Count(int32_t Type)
    {
        int32_t N = 0;
        ImgToolCount(B, 0, Type, -1, N);
        return N;
    }
    PImgBuffer B = nullptr;
};

TEST_F(PolygnGroup, EightGroupsAndNoneBeyond)
{
    ASSERT_EQ(PolygnGroupCount(), 8);
    for (int32_t G = 0; G < 8; ++G) {
        EXPECT_EQ(PolygnGroupName(G), QStringLiteral("Polygon %1").arg(G + 1));
        EXPECT_EQ(PolygnGroupColor(G), ToolGroupColors[size_t(G)]);
        EXPECT_TRUE(PolygnGroupIsSelected(G));
        EXPECT_EQ(PolygnGroupIndexOf(G), G);
    }
    // 8 and -1 lie just outside the valid range 0..7 on either side.
    for (int32_t H : {8, -1}) {
        EXPECT_EQ(PolygnGroupColor(H), 0xFFFFu);
        EXPECT_FALSE(PolygnGroupIsSelected(H));
        EXPECT_EQ(PolygnGroupIndexOf(H), -1);
        EXPECT_EQ(PolygnGroupFind(H), nullptr);
        EXPECT_TRUE(PolygnGroupName(H).isEmpty());
        // Starting from 5 shows that a failed lookup still writes -1 to its output.
        int32_t Handle = 5;
        EXPECT_FALSE(PolygnGroupHandleAt(H, Handle));
        EXPECT_EQ(Handle, -1);
    }
}

TEST_F(PolygnGroup, FormChangesOnlyOtherKindsAndAlwaysKeepsAnUndoStep)
{
    const int32_t P = Polygon({{10, 10}, {30, 12}, {32, 30}, {12, 28}});
    ImgToolActivate(B, 0, P);
    const size_t Before = Snapshots();
    PolygnSetFormRect(B, 0, true);
    EXPECT_EQ(ImgToolGet(B, 0, P)->FlagsTool, 3);
    EXPECT_EQ(Snapshots(), Before + 1);
    // Reading the events also clears them, so the check after the second call cannot see this one.
    EXPECT_TRUE(HasId(Events.Delivered(), EvtWndRender));
    // The same kind again: nothing changes, nothing is posted, one snapshot.
    const TDynDoublePointArr Square = ImgToolGet(B, 0, P)->DblCoord;
    PolygnSetFormRect(B, 0, true);
    EXPECT_EQ(ImgToolGet(B, 0, P)->DblCoord, Square);
    EXPECT_FALSE(HasId(Events.Delivered(), EvtWndRender));
    EXPECT_EQ(Snapshots(), Before + 2);
}

TEST_F(PolygnGroup, BoundingFiguresOfPolygons)
{
    // No polygon: nothing made, nothing posted.
    Events.Delivered();
    EXPECT_FALSE(PolygnConvertSelected(B, 0, ttRectangle));
    EXPECT_TRUE(Events.Delivered().empty());

    // All points in one place: a circle of radius 0 there.
    const int32_t P = Polygon({{40, 30}, {40, 30}, {40, 30}});
    ImgToolActivate(B, 0, P);
    // Counted beforehand, so the check is for exactly one more circle, whatever the image already
    // held.
    const int32_t Circles = Count(ttCircle);
    ASSERT_TRUE(PolygnConvertSelected(B, 0, ttCircle));
    ASSERT_EQ(Count(ttCircle), Circles + 1);
    int32_t C = -1;
    // The empty body is intended: the condition itself moves C on until a circle centred on the
    // polygon's single place is found or none is left.
    while (ImgToolFindNext(B, 0, ttCircle, -1, C) && ImgToolGet(B, 0, C)->DblCoord[0] != TDoublePoint{40, 30}) {
    }
    ASSERT_GE(C, 0);
    EXPECT_EQ(ImgToolGet(B, 0, C)->Params[0], 0.0);
    // A rectangle bounds the selected ones, right and bottom one less; the
    // polygon stays.
    ImgToolGet(B, 0, P)->Select = false;
    const int32_t Q = Polygon({{10, 10}, {30, 12}, {25, 40}});
    ImgToolGet(B, 0, Q)->Select = true;
    ASSERT_TRUE(PolygnConvertSelected(B, 0, ttRectangle));
    int32_t R = -1, Last = -1;
    // Last keeps the index of the last rectangle found, because the loop ends on a call that fails
    // and R need not hold a hit after it.
    while (ImgToolFindNext(B, 0, ttRectangle, -1, R))
        Last = R;
    R = Last;
    ASSERT_GE(R, 0);
    EXPECT_EQ(ImgToolGet(B, 0, R)->DblCoord[0], (TDoublePoint{10, 10}));
    // Q spans x 10..30 and y 10..40, hence 30 - 1 and 40 - 1. Had the deselected P at (40, 30)
    // been counted, the right edge would be 39.
    EXPECT_EQ(ImgToolGet(B, 0, R)->DblCoord[1], (TDoublePoint{29, 39}));
    EXPECT_NE(ImgToolGet(B, 0, Q), nullptr);
    EXPECT_TRUE(ImgGetBkgVisTools(B, 0));
}

} // namespace polygngrouptest
