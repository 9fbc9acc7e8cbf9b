#include "toolkinds/ImgToolMode_L.h"

#include "core/Array_L.h"
#include "tools/ImgTool_L.h"

#include <gtest/gtest.h>

namespace {

class ToolKinds : public ::testing::Test {
protected:
    tImgBuff Buff;
    int32_t I = 0;

    void SetUp() override
    {
        Buff.nToolsHistoryMaxSize = 100;
        tImg &S = Buff.ImgArr.emplace_back();
        ASSERT_TRUE(ArrCreate(S.hImgZ, 100, 80, 1, itWord));
        S.OprHdrImg.ColorToolTypes.fill(0x00FF00);
    }
    void TearDown() override { ArrFree(Buff.ImgArr[0].hImgZ); }

    tToolHistory &History() { return Buff.ImgArr[0].OprHdrImg.ToolsHistory; }
    tToolImgArr &List() { return Buff.ImgArr[0].OprHdrImg.ToolImgArr; }
    // Pushes a state told apart by its number of Lines.
    void PushLines(int32_t N)
    {
        while (static_cast<int32_t>(List().size()) < N)
            ImgToolCreate(&Buff, I, ttLine, -1);
        while (static_cast<int32_t>(List().size()) > N)
            List().pop_back();
        ToolHistoryPush(&Buff, I);
    }
    size_t Lines() { return List().size(); }
};

TEST_F(ToolKinds, UndoAndRedoStepThroughTheSnapshots)
{
    PushLines(1);
    EXPECT_EQ(History().HistoryBuff.size(), 1u);
    EXPECT_EQ(History().nActBufItem, 0);
    ToolHistoryUndo(&Buff, I); // nothing before the first
    EXPECT_EQ(History().nActBufItem, 0);

    PushLines(2);
    PushLines(3);
    ToolHistoryUndo(&Buff, I);
    EXPECT_EQ(Lines(), 2u); // a shorter list is restored at its own length
    ToolHistoryRedo(&Buff, I);
    EXPECT_EQ(Lines(), 3u);
    ToolHistoryRedo(&Buff, I);
    EXPECT_EQ(History().nActBufItem, 2);

    // A snapshot is a copy: later edits do not reach it.
    List()[0]->DblCoord[0] = {1, 1};
    ToolHistoryUndo(&Buff, I);
    ToolHistoryRedo(&Buff, I);
    EXPECT_NE(List()[0]->DblCoord[0], TDoublePoint(1, 1));

    // Pushing after two undos drops the redo part.
    ToolHistoryUndo(&Buff, I);
    ToolHistoryUndo(&Buff, I);
    PushLines(5);
    EXPECT_EQ(History().HistoryBuff.size(), 2u);
    EXPECT_EQ(History().nActBufItem, 1);
    ToolHistoryUndo(&Buff, I);
    EXPECT_EQ(Lines(), 1u);
    ToolHistoryUndo(&Buff, 4); // an invalid image: nothing
}

TEST_F(ToolKinds, TheHistoryKeepsItsNewestSnapshotsWithinTheLimit)
{
    Buff.nToolsHistoryMaxSize = 3;
    for (int32_t N = 1; N <= 4; ++N)
        PushLines(N);
    EXPECT_EQ(History().HistoryBuff.size(), 3u);
    EXPECT_EQ(History().nActBufItem, 2);
    EXPECT_EQ(History().HistoryBuff[0].arrImgTools.size(), 2u);

    // Undo on a full history, then push: no access past the list.
    ToolHistoryUndo(&Buff, I);
    PushLines(6);
    EXPECT_EQ(History().HistoryBuff.size(), 3u);
    EXPECT_EQ(History().HistoryBuff[2].arrImgTools.size(), 6u);

    // A lowered limit trims the old snapshots on the next push; a limit of 0
    // still keeps the one being pushed.
    Buff.nToolsHistoryMaxSize = 0;
    PushLines(7);
    ASSERT_EQ(History().HistoryBuff.size(), 1u);
    EXPECT_EQ(History().nActBufItem, 0);
    EXPECT_EQ(History().HistoryBuff[0].arrImgTools.size(), 7u);
}

// A lowered limit applied to the current buffer: the newest snapshots stay,
// the current one moves with them and never below the first.
TEST_F(ToolKinds, ApplyingTheLimitCutsEveryHistoryOfTheCurrentBuffer)
{
    for (int32_t N = 1; N <= 5; ++N)
        PushLines(N);
    ToolHistoryUndo(&Buff, I);
    ToolHistoryUndo(&Buff, I); // at the third snapshot
    Buff.nToolsHistoryMaxSize = 2;
    const PImgBuffer Saved = ActImgBuff;
    ActImgBuff = &Buff;
    ToolHistoryApplyMaxSize();
    ASSERT_EQ(History().HistoryBuff.size(), 2u);
    EXPECT_EQ(History().HistoryBuff[0].arrImgTools.size(), 4u);
    EXPECT_EQ(History().HistoryBuff[1].arrImgTools.size(), 5u);
    EXPECT_EQ(History().nActBufItem, 0);
    Buff.nToolsHistoryMaxSize = 5;
    ToolHistoryApplyMaxSize();
    EXPECT_EQ(History().HistoryBuff.size(), 2u);
    ActImgBuff = Saved;
}

TEST_F(ToolKinds, MovesAreLimitedOnlyInToolsBoundMode)
{
    const int32_t T = ImgToolCreate(&Buff, I, ttCircle, -1);
    ASSERT_GE(T, 0);
    TToolImg &C = *List()[size_t(T)];
    C.DblCoord[0] = {80, 40};
    C.Params[0] = 10; // bounds 70..90 across, image 100 wide

    int32_t DX = 30, DY = -5;
    EXPECT_FALSE(ToolLimitMoveBound(&Buff, I, T, DX, DY));
    EXPECT_EQ(DX, 30);

    Buff.bIsToolsBound = true;
    EXPECT_TRUE(ToolLimitMoveBound(&Buff, I, T, DX, DY));
    EXPECT_EQ(DX, 9); // right edge onto column 99
    EXPECT_EQ(DY, -5);
    DX = -100;
    DY = 100;
    ToolLimitMoveBound(&Buff, I, T, DX, DY);
    EXPECT_EQ(DX, -70);
    EXPECT_EQ(DY, 29);

    // The scale bar has no bounding rectangle.
    const int32_t M = ImgToolCreate(&Buff, I, ttMetric, -1);
    DX = 500;
    EXPECT_FALSE(ToolLimitMoveBound(&Buff, I, M, DX, DY));
    EXPECT_EQ(DX, 500);
}

} // namespace
