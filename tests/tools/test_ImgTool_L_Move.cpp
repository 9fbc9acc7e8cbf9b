#include "tools/ImgTool_L.h"

#include "ToolFixture.h"
#include "toolkinds/ImgToolMode_L.h"

#include <limits>
#include <numbers>

namespace {

class ToolMove : public ToolFixture {
public:
    int32_t I = -1;
    void SetUp() override
    {
        ToolFixture::SetUp();
        I = AddImage(100, 100);
    }
    // A tool of Type whose points and parameters are then set by hand.
    int32_t Put(int32_t Type, std::vector<TDoublePoint> Pts, std::array<double, 4> Params = {})
    {
        const int32_t T = Create(I, Type);
        Tool(I, T).DblCoord = std::move(Pts);
        Tool(I, T).Params = Params;
        return T;
    }
    TDoublePoint Pt(int32_t T, size_t K) { return Tool(I, T).DblCoord.at(K); }
};

struct TLimit {
    int32_t DX, DY;
    bool LX, LY;
};

TLimit Limit(ToolMove &F, int32_t T, int32_t DX, int32_t DY)
{
    TLimit R{DX, DY, true, true};
    EXPECT_TRUE(ImgToolLimitMove(&F.Buff, F.I, T, R.DX, R.DY, R.LX, R.LY));
    return R;
}

TEST_F(ToolMove, BoundModeKeepsTheReferencePointsInside)
{
    const int32_t L = Put(ttLine, {{10, 10}, {50, 20}, {50, 20}});
    // Outside bound mode nothing is limited.
    TLimit R = Limit(*this, L, -30, 0);
    EXPECT_EQ(R.DX, -30);
    EXPECT_FALSE(R.LX || R.LY);

    Buff.bIsToolsBound = true;
    R = Limit(*this, L, -30, 0);
    EXPECT_EQ(R.DX, -10);
    EXPECT_EQ(R.DY, 0);
    R = Limit(*this, L, 70, 5);
    EXPECT_EQ(R.DX, 49);
    EXPECT_EQ(R.DY, 5);
    EXPECT_FALSE(R.LX || R.LY);

    // A turned Rectangle stops at its turned corners, not at its stored points.
    const int32_t Q = Put(ttRectangle, {{40, 30}, {40, 70}});
    Tool(I, Q).RotAngle = std::numbers::pi / 4;
    TDoublePoint C1, C2, C3, C4;
    ImgToolRectGetCorners(Tool(I, Q), C1, C2, C3, C4);
    const int32_t Right = std::max({RoundToInt32(C1.X), RoundToInt32(C2.X), RoundToInt32(C3.X),
                                    RoundToInt32(C4.X)});
    ASSERT_GT(Right, 40);
    EXPECT_EQ(Limit(*this, Q, 200, 0).DX, 99 - Right);

    // Types without reference points move freely.
    const int32_t C = Put(ttCursor, {{50, 50}});
    EXPECT_EQ(Limit(*this, C, 500, 0).DX, 500);
    // A tool beyond the pixel range cannot be limited: the move stays.
    const int32_t P = Put(ttPolygon, {{std::numeric_limits<double>::quiet_NaN(), 5}, {1e300, 1}, {3, 4}});
    EXPECT_EQ(Limit(*this, P, 7, 8).DX, 7);
}

TEST_F(ToolMove, TooWideIsCentredAndThenClamped)
{
    Buff.bIsToolsBound = true;
    const int32_t P = Put(ttPolygon, {{-25, 10}, {125, 10}, {50, 40}});
    const TLimit R = Limit(*this, P, 3, 2);
    EXPECT_TRUE(R.LX);
    EXPECT_FALSE(R.LY);
    EXPECT_EQ(R.DX, 0); // Round(49.5 - 50) halves to even
    EXPECT_EQ(R.DY, 2);
    ImgToolMoveBy(&Buff, I, P, 3, 2);
    EXPECT_EQ(Pt(P, 0), TDoublePoint(0, 12));
    EXPECT_EQ(Pt(P, 1), TDoublePoint(99, 12));
    EXPECT_EQ(Pt(P, 2), TDoublePoint(50, 42));

    // The kinds' drag limit takes the bounding rectangle first, then the
    // reference points: the wide polygon ends centred, not flush left.
    int32_t DX = 40, DY = 0;
    const int32_t W = Put(ttPolygon, {{-30, 10}, {130, 10}, {50, 40}});
    EXPECT_TRUE(ToolLimitMoveBound(&Buff, I, W, DX, DY));
    EXPECT_EQ(DX, 0); // Round(49.5 - 50)
    DX = -40;
    const int32_t W2 = Put(ttPolygon, {{-10, 10}, {150, 10}, {50, 40}});
    EXPECT_TRUE(ToolLimitMoveBound(&Buff, I, W2, DX, DY));
    EXPECT_EQ(DX, -20); // Round(49.5 - 70)
}

TEST_F(ToolMove, MovesPerType)
{
    // A Cursor moves without bound mode too, onto whole pixels.
    const int32_t C = Put(ttCursor, {{10.4, 20.6}});
    ImgToolMoveBy(&Buff, I, C, 5, -5);
    EXPECT_EQ(Pt(C, 0), TDoublePoint(15, 16));

    // A Line's third point follows its second.
    const int32_t L = Put(ttLine, {{10, 10}, {50, 20}, {0, 0}});
    ImgToolMoveBy(&Buff, I, L, 3, 4);
    EXPECT_EQ(Pt(L, 0), TDoublePoint(13, 14));
    EXPECT_EQ(Pt(L, 1), TDoublePoint(53, 24));
    EXPECT_EQ(Pt(L, 2), TDoublePoint(53, 24));

    // A Stripe moves its rows by dy alone; bound mode stops it at the bottom.
    Buff.bIsToolsBound = true;
    const int32_t S = Put(ttStripe, {{20, 40}});
    ImgToolMoveBy(&Buff, I, S, 5, 100);
    EXPECT_EQ(Pt(S, 0), TDoublePoint(79, 99));

    Buff.bIsToolsBound = false;

    // MoveTo puts the top-left of the bounds on the point.
    const int32_t M = Put(ttCircle, {{50, 50}}, {10});
    ImgToolMoveTo(&Buff, I, M, 0, 0);
    EXPECT_EQ(Pt(M, 0), TDoublePoint(10, 10));
    // A Sector moves all its points unrounded.
    const int32_t Z = Put(ttSector, {{10.5, 10}, {20, 10}, {10, 20.25}});
    ImgToolMoveBy(&Buff, I, Z, 1, 1);
    EXPECT_EQ(Pt(Z, 0), TDoublePoint(11.5, 11));
    EXPECT_EQ(Pt(Z, 2), TDoublePoint(11, 21.25));
}

TEST_F(ToolMove, ColorGridNodesFollowAMove)
{
    const int32_t G = Create(I, ttColorGrid);
    ASSERT_GE(G, 0);
    TToolImg &T = Tool(I, G);
    T.ColorPoints->ClrPoints[3].Visible = true;
    ImgToolMoveBy(&Buff, I, G, 10, 20);
    EXPECT_EQ(T.DblCoord[0], TDoublePoint(10, 20));
    // 99 / 4 = 24.75: node 1 is column 2, row 1.
    EXPECT_EQ(T.ColorPoints->ClrPoints[1].Point, (TPoint{10 + 25, 20}));
    EXPECT_TRUE(T.ColorPoints->ClrPoints[3].Visible);
    EXPECT_EQ(T.ColorPoints->ClrPoints.size(), 25u);
}

TEST_F(ToolMove, SizeAndScale)
{
    const int32_t Q = Put(ttRectangle, {{10, 10}, {29, 19}, {0, 0}, {0, 0}});
    ImgToolSetSize(&Buff, I, Q, 40, 30);
    EXPECT_EQ(Pt(Q, 0), TDoublePoint(10, 10));
    EXPECT_EQ(Pt(Q, 1), TDoublePoint(49, 39));
    // Sizes that would be no size at all change nothing.
    ImgToolSetSize(&Buff, I, Q, 0, 30);
    EXPECT_EQ(Pt(Q, 1), TDoublePoint(49, 39));

    const int32_t C = Put(ttCircle, {{50, 50}}, {10});
    ImgToolScaleBy(&Buff, I, C, 2, 0.5);
    EXPECT_DOUBLE_EQ(Tool(I, C).Params[0], 5);

    const int32_t L = Put(ttLine, {{10, 10}, {50, 20}, {50, 20}});
    ImgToolScaleBy(&Buff, I, L, 2, 2);
    EXPECT_EQ(Pt(L, 1), TDoublePoint(50, 20));

    // The half-width follows the scaling once.
    const int32_t S = Put(ttLineStripe, {{0, 0}, {10, 0}, {10, 0}}, {3});
    ImgToolScaleBy(&Buff, I, S, 2, 2);
    EXPECT_EQ(Pt(S, 0), TDoublePoint(0, 0));
    EXPECT_EQ(Pt(S, 1), TDoublePoint(20, 0));
    EXPECT_DOUBLE_EQ(Tool(I, S).Params[0], 6);

    // A Polygon scales about the top-left of its bounds.
    const int32_t P = Put(ttPolygon, {{10, 10}, {20, 10}, {10, 30}});
    ImgToolScaleBy(&Buff, I, P, 2, 0.5);
    EXPECT_EQ(Pt(P, 1), TDoublePoint(30, 10));
    EXPECT_EQ(Pt(P, 2), TDoublePoint(10, 20));

    const int32_t D = Put(ttDblCircle, {{50, 50}, {60, 50}, {50, 60}}, {10, 20});
    Tool(I, D).SubType = -1;
    ImgToolScaleBy(&Buff, I, D, 3, 1.5);
    EXPECT_DOUBLE_EQ(Tool(I, D).Params[0], 15);
    EXPECT_DOUBLE_EQ(Tool(I, D).Params[1], 30);
}

} // namespace
